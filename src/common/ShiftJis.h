// Searches over CP932 (Shift-JIS) byte strings. Positions are 0-based byte offsets into the
// text passed in; character boundaries are counted from the first byte of that text, so a
// caller that has cut its text passes the remaining part. Every search returns npos when the
// pattern does not occur.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sjis {

inline constexpr std::size_t npos = std::string_view::npos;

// True for bytes that may start a double-byte character (0x81-0x9F, 0xE0-0xFC).
inline bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// ASCII letters only; every other byte, trail bytes included, stays as it is.
inline char AsciiUpper(char byte) { return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - ('a' - 'A')) : byte; }
std::string AsciiUpper(std::string_view text);

// True when pos starts a character of text (pos == text.size() counts as a boundary).
bool IsCharBoundary(std::string_view text, std::size_t pos);

// The pattern's bytes exactly, at any byte. An empty pattern is never found.
std::size_t FindBytes(std::string_view text, std::string_view pattern, std::size_t from = 0);

// Like FindBytes, but ASCII letters of the text compare as their upper-case form; pattern
// must already be upper case. This is a byte search in an upper-cased copy, without the copy.
std::size_t FindBytesUpper(std::string_view text, std::string_view upperPattern, std::size_t from = 0);

// A byte search that accepts only matches starting on a character boundary.
std::size_t FindChar(std::string_view text, std::string_view pattern, std::size_t from = 0);

// The last place of byte in text.
std::size_t FindLastByte(std::string_view text, char byte);

// True when text holds spelling at at. Spellings are short: eight bytes at a time without a
// call beats memcmp.
inline bool SpeltAt(std::string_view text, std::size_t at, std::string_view spelling) {
  if (at > text.size() || text.size() - at < spelling.size()) return false;
  const char* a = text.data() + at;
  const char* b = spelling.data();
  std::size_t count = spelling.size();
  for (; count >= 8; a += 8, b += 8, count -= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
  }
  for (; count > 0; ++a, ++b, --count)
    if (*a != *b) return false;
  return true;
}

// Calls visit(at) for every place of byte in text, in ascending order: one pass instead of a
// search per place, sixteen bytes at a time where the processor allows. Those bytes are read
// before their visits: a visit may change bytes ahead of at, but not into or from byte.
template <typename TVisit>
void ForEachByte(std::string_view text, char byte, TVisit visit) {
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i value = _mm_set1_epi8(byte);
  for (; text.size() - at >= 16; at += 16) {
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at)), value)));
    for (; mask != 0; mask &= mask - 1) visit(at + static_cast<std::size_t>(std::countr_zero(mask)));
  }
#endif
  for (; at < text.size(); ++at)
    if (text[at] == byte) visit(at);
}

// A pattern for the case-insensitive character search: single-byte ASCII letters compare
// without regard to case, double-byte characters exactly. Build it once for repeated searches.
class TCaselessPattern {
public:
  explicit TCaselessPattern(std::string_view pattern);
  std::size_t FindIn(std::string_view text, std::size_t from = 0) const;
  // The same comparison at any byte, for callers that judge alignment themselves.
  std::size_t FindMatch(std::string_view text, std::size_t from = 0) const;
  // True when the comparison holds at position at, whatever the alignment.
  bool MatchesAt(std::string_view text, std::size_t at) const;

private:
  std::string Pattern;
  std::string FoldMask; // 1 where the pattern byte is a single-byte letter
  std::string Upper;    // the pattern with those letters in upper case
  bool Folds = false;   // the pattern has such a letter
};

std::size_t FindCaseless(std::string_view text, std::string_view pattern, std::size_t from = 0);

// Deletes every case-insensitive occurrence of pattern, left to right, without overlapping;
// text brought together by a deletion is not looked at again.
void RemoveCaseless(std::string& text, std::string_view pattern);

} // namespace sjis
