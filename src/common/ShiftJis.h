// Searches over CP932 (Shift-JIS) byte strings. Positions are 0-based byte offsets into the
// text passed in; character boundaries are counted from the first byte of that text, so a
// caller that has cut its text passes the remaining part. Every search returns npos when the
// pattern does not occur. The vector scans that the hot paths use stand in ShiftJisScan.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace sjis {

inline constexpr std::size_t npos = std::string_view::npos;

// True for bytes that may start a double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The first single-byte ASCII letter of pattern at or after from (a character boundary), or
// npos: the bytes that the case-insensitive character search folds. Trail bytes never fold,
// even where they look like letters.
constexpr std::size_t NextFoldedLetter(std::string_view pattern, std::size_t from = 0) {
  for (std::size_t i = from; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < pattern.size()) ++i;
    else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return i;
  }
  return npos;
}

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

namespace detail {

// The bytes of one word at a and at b compared as one number.
template <typename TWord>
bool SameWord(const char* a, const char* b) {
  TWord x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y;
}

} // namespace detail

// True when text holds spelling at at. Spellings are short: a few word compares, the last two
// overlapping, without a call, beat memcmp.
inline bool SpeltAt(std::string_view text, std::size_t at, std::string_view spelling) {
  const std::size_t count = spelling.size();
  if (at > text.size() || text.size() - at < count) return false;
  const char* a = text.data() + at;
  const char* b = spelling.data();
  if (count >= 8) {
    for (std::size_t k = 0; k + 8 < count; k += 8)
      if (!detail::SameWord<std::uint64_t>(a + k, b + k)) return false;
    return detail::SameWord<std::uint64_t>(a + count - 8, b + count - 8);
  }
  if (count >= 4)
    return detail::SameWord<std::uint32_t>(a, b) && detail::SameWord<std::uint32_t>(a + count - 4, b + count - 4);
  if (count >= 2)
    return detail::SameWord<std::uint16_t>(a, b) && detail::SameWord<std::uint16_t>(a + count - 2, b + count - 2);
  return count == 0 || *a == *b;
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
  // A pattern of at most eight bytes as one word: the pattern with its letters in lower case,
  // and 0x20 at each letter. A text's word with those bits set equals it where the pattern
  // matches, since only a letter and its other case differ from each other in that bit alone.
  std::uint64_t LowerWord = 0, FoldBits = 0;
};

std::size_t FindCaseless(std::string_view text, std::string_view pattern, std::size_t from = 0);

// Deletes every case-insensitive occurrence of pattern, left to right, without overlapping;
// text brought together by a deletion is not looked at again.
void RemoveCaseless(std::string& text, std::string_view pattern);

} // namespace sjis
