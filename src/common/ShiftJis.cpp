#include "ShiftJis.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ShiftJisScan.h"

namespace sjis {

namespace {

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

// The first place at or after from where the text holds upper, comparing the text's bytes in
// upper case where folds(k) is true for the pattern byte k. upper is upper case there.
template <typename TFolds>
std::size_t FindFolded(std::string_view text, std::string_view upper, TFolds folds, std::size_t from) {
  if (upper.empty()) return npos;
  const std::size_t last = upper.size() - 1;
  return detail::FindCandidate<true>(text, upper.size(), detail::TestFor(upper[0], folds(0)),
                                     detail::TestFor(upper[last], folds(last)), from, [&](std::size_t at) {
                                       for (std::size_t k = 0; k < upper.size(); ++k)
                                         if ((folds(k) ? AsciiUpper(text[at + k]) : text[at + k]) != upper[k])
                                           return false;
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
    // Bit k stands for byte end - 16 + k, so the highest set bit is the last match: with end 40
    // and mask 0b100100 the result is 40 - 16 + 6 - 1 = 29.
    if (mask != 0) return end - 16 + static_cast<std::size_t>(std::bit_width(mask)) - 1;
  }
#endif
  while (end > 0)
    if (text[--end] == byte) return end;
  return npos;
}

// In 0x83 0x41, place 1 has a run of one before it and lies inside a character; after 0x83 0x83,
// place 2 has a run of two and is a boundary.
bool IsCharBoundary(std::string_view text, std::size_t pos) {
  // The byte before a run of lead-capable bytes always ends a character, so the parity of
  // the run decides; runs are short in real text.
  std::size_t run = 0;
  while (run < pos && IsLeadByte(Byte(text[pos - run - 1]))) ++run;
  return run % 2 == 0;
}

std::size_t FindBytes(std::string_view text, std::string_view pattern, std::size_t from) {
  return detail::FindSpelling(text, pattern, from);
}

// The text is folded but the pattern is not, so a lower-case letter in upperPattern never matches.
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
  for (std::size_t i = NextFoldedLetter(Pattern); i != npos; i = NextFoldedLetter(Pattern, i + 1)) {
    FoldMask[i] = '\1';
    Upper[i] = AsciiUpper(Pattern[i]);
    Folds = true;
  }
  if (Pattern.size() > 8) return;
  for (std::size_t i = 0; i < Pattern.size(); ++i) {
    const std::uint64_t fold = FoldMask[i] != '\0' ? 0x20 : 0;
    // Byte i goes to bits 8 * i, as a little-endian load places it. For "Ab" with both letters
    // folded, LowerWord is 0x6261 and FoldBits 0x2020.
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
  // The load reads eight bytes even for a shorter pattern, so a place nearer the end of text is
  // compared by the loop below.
  if (!Pattern.empty() && Pattern.size() <= 8 && text.size() - at >= 8 && std::endian::native == std::endian::little) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    // A shift by 64 is undefined, hence the case for size 8; size 3 gives 0xFFFFFF.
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
  // The search runs on the unchanged text, so bytes that a removal brings together are not
  // matched: removing "ab" from "aabb" leaves "ab".
  for (; at != npos; at = search.FindIn(text, from)) {
    kept.append(text, from, at - from);
    from = at + pattern.size();
  }
  kept.append(text, from);
  text.swap(kept);
}

} // namespace sjis
