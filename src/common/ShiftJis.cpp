#include "ShiftJis.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sjis {
namespace {

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The bytes that one byte of a pattern can match: exactly Value, or, for a letter compared
// without regard to case, Value and its upper-case form (Value is then lower case).
struct TByteTest {
  char Value;
  bool EitherCase;
};

TByteTest TestFor(char upper, bool folds) {
  if (folds && upper >= 'A' && upper <= 'Z') return {static_cast<char>(upper | 0x20), true};
  return {upper, false};
}

bool Passes(char c, TByteTest test) { return (test.EitherCase ? static_cast<char>(c | 0x20) : c) == test.Value; }

// The first start at or after from of a pattern of the given length whose first and last
// bytes pass their tests and that confirm(start) accepts. Every match passes both tests, so
// confirm sees every match; the tests only spare it most other places. Sixteen starts are
// tested at a time where the processor allows, which keeps the searches of long lines fast.
// Folds is false when neither test folds, which spares the plain byte search the folding.
template <bool Folds, typename TConfirm>
std::size_t FindCandidate(std::string_view text, std::size_t length, TByteTest first, TByteTest last, std::size_t from,
                          TConfirm confirm) {
  if (length == 0 || from > text.size() || text.size() - from < length) return npos;
  const char* data = text.data();
  const std::size_t starts = text.size() - length + 1;
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i firstValue = _mm_set1_epi8(first.Value), lastValue = _mm_set1_epi8(last.Value);
  for (; starts - at >= 16; at += 16) {
    __m128i firstBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    __m128i lastBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + length - 1));
    if constexpr (Folds) {
      firstBytes = _mm_or_si128(firstBytes, _mm_set1_epi8(first.EitherCase ? 0x20 : 0));
      lastBytes = _mm_or_si128(lastBytes, _mm_set1_epi8(last.EitherCase ? 0x20 : 0));
    }
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(firstBytes, firstValue), _mm_cmpeq_epi8(lastBytes, lastValue))));
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(mask));
      if (confirm(candidate)) return candidate;
    }
  }
#endif
  for (; at < starts; ++at)
    if (Passes(data[at], first) && Passes(data[at + length - 1], last) && confirm(at)) return at;
  return npos;
}

// The first place at or after from where the text holds upper, comparing the text's bytes in
// upper case where folds(k) is true for the pattern byte k. upper is upper case there.
template <typename TFolds>
std::size_t FindFolded(std::string_view text, std::string_view upper, TFolds folds, std::size_t from) {
  if (upper.empty()) return npos;
  const std::size_t last = upper.size() - 1;
  return FindCandidate<true>(text, upper.size(), TestFor(upper[0], folds(0)), TestFor(upper[last], folds(last)), from,
                       [&](std::size_t at) {
                         for (std::size_t k = 0; k < upper.size(); ++k)
                           if ((folds(k) ? AsciiUpper(text[at + k]) : text[at + k]) != upper[k]) return false;
                         return true;
                       });
}

} // namespace

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

std::size_t FindLastByte(std::string_view text, char byte) {
  std::size_t end = text.size();
#if defined(__SSE2__)
  const __m128i value = _mm_set1_epi8(byte);
  for (; end >= 16; end -= 16) {
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + end - 16)), value)));
    if (mask != 0) return end - 16 + static_cast<std::size_t>(std::bit_width(mask)) - 1;
  }
#endif
  while (end > 0)
    if (text[--end] == byte) return end;
  return npos;
}

bool IsCharBoundary(std::string_view text, std::size_t pos) {
  // The byte before a run of lead-capable bytes always ends a character, so the parity of
  // the run decides; runs are short in real text.
  std::size_t run = 0;
  while (run < pos && IsLeadByte(Byte(text[pos - run - 1]))) ++run;
  return run % 2 == 0;
}

std::size_t FindBytes(std::string_view text, std::string_view pattern, std::size_t from) {
  if (pattern.empty()) return npos;
  const std::size_t middle = pattern.size() < 2 ? 0 : pattern.size() - 2;
  return FindCandidate<false>(text, pattern.size(), {pattern.front(), false}, {pattern.back(), false}, from,
                              [&](std::size_t at) { return SpeltAt(text, at + 1, pattern.substr(1, middle)); });
}

std::size_t FindBytesUpper(std::string_view text, std::string_view upperPattern, std::size_t from) {
  return FindFolded(text, upperPattern, [](std::size_t) { return true; }, from);
}

std::size_t FindChar(std::string_view text, std::string_view pattern, std::size_t from) {
  for (std::size_t at = FindBytes(text, pattern, from); at != npos; at = FindBytes(text, pattern, at + 1))
    if (IsCharBoundary(text, at)) return at;
  return npos;
}

TCaselessPattern::TCaselessPattern(std::string_view pattern)
    : Pattern(pattern), FoldMask(pattern.size(), '\0'), Upper(pattern) {
  // Trail bytes never fold, even where they look like letters.
  for (std::size_t i = 0; i < Pattern.size(); ++i) {
    if (IsLeadByte(Byte(Pattern[i])) && i + 1 < Pattern.size()) {
      ++i;
      continue;
    }
    if (!IsAsciiLetter(Pattern[i])) continue;
    FoldMask[i] = '\1';
    Upper[i] = AsciiUpper(Pattern[i]);
    Folds = true;
  }
  if (Pattern.size() > 8) return;
  for (std::size_t i = 0; i < Pattern.size(); ++i) {
    const std::uint64_t fold = FoldMask[i] != '\0' ? 0x20 : 0;
    LowerWord |= (Byte(Upper[i]) | fold) << (8 * i);
    FoldBits |= fold << (8 * i);
  }
}

std::size_t TCaselessPattern::FindIn(std::string_view text, std::size_t from) const {
  for (std::size_t at = FindMatch(text, from); at != npos; at = FindMatch(text, at + 1))
    if (IsCharBoundary(text, at)) return at;
  return npos;
}

std::size_t TCaselessPattern::FindMatch(std::string_view text, std::size_t from) const {
  if (!Folds) return FindBytes(text, Pattern, from);
  return FindFolded(text, Upper, [this](std::size_t k) { return FoldMask[k] != '\0'; }, from);
}

bool TCaselessPattern::MatchesAt(std::string_view text, std::size_t at) const {
  if (at > text.size() || text.size() - at < Pattern.size()) return false;
  if (!Pattern.empty() && Pattern.size() <= 8 && text.size() - at >= 8 && std::endian::native == std::endian::little) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    const std::uint64_t kept = Pattern.size() == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * Pattern.size())) - 1;
    return ((word | FoldBits) & kept) == LowerWord;
  }
  for (std::size_t k = 0; k < Pattern.size(); ++k)
    if ((FoldMask[k] != '\0' ? AsciiUpper(text[at + k]) : text[at + k]) != Upper[k]) return false;
  return true;
}

std::size_t FindCaseless(std::string_view text, std::string_view pattern, std::size_t from) {
  return TCaselessPattern(pattern).FindIn(text, from);
}

void RemoveCaseless(std::string& text, std::string_view pattern) {
  const TCaselessPattern search(pattern);
  std::size_t at = search.FindIn(text);
  if (at == npos) return;
  std::string kept;
  kept.reserve(text.size());
  std::size_t from = 0;
  for (; at != npos; at = search.FindIn(text, from)) {
    kept.append(text, from, at - from);
    from = at + pattern.size();
  }
  kept.append(text, from);
  text.swap(kept);
}

} // namespace sjis
