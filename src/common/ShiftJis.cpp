#include "ShiftJis.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sjis {
namespace {

constexpr std::array<bool, 256> LeadByteTable = [] {
  std::array<bool, 256> table{};
  for (int b = 0x81; b <= 0x9F; ++b) table[b] = true;
  for (int b = 0xE0; b <= 0xFC; ++b) table[b] = true;
  return table;
}();

constexpr std::array<char, 256> UpperTable = [] {
  std::array<char, 256> table{};
  for (int b = 0; b < 256; ++b)
    table[b] = static_cast<char>(b >= 'a' && b <= 'z' ? b - ('a' - 'A') : b);
  return table;
}();

// How far a byte search compares in place before it hands over to memmem. Most searches of
// the parsers end within a few bytes (the marker that follows the one just read), where
// memmem's set-up costs more than the whole search.
constexpr std::size_t NearBytes = 64;

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Candidate positions of a pattern's first byte; letters are looked for in both cases.
std::size_t FindFirstByte(std::string_view text, char first, bool folded, std::size_t from) {
  if (!folded || !IsAsciiLetter(first)) {
    const void* hit = std::memchr(text.data() + from, first, text.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : npos;
  }
  const char upper = UpperTable[Byte(first)];
  for (std::size_t i = from; i < text.size(); ++i)
    if (UpperTable[Byte(text[i])] == upper) return i;
  return npos;
}

// The first place at or after from where the text holds upper, comparing the text's bytes in
// upper case where folds(k) is true for the pattern byte k. upper is upper case there.
template <typename TFolds>
std::size_t FindFolded(std::string_view text, std::string_view upper, TFolds folds, std::size_t from) {
  if (upper.empty() || from > text.size() || text.size() - from < upper.size()) return npos;
  const std::size_t starts = text.size() - upper.size() + 1;
  for (std::size_t i = from; i < starts; ++i) {
    i = FindFirstByte(text, upper[0], folds(0), i);
    if (i == npos || i >= starts) return npos;
    std::size_t k = 1;
    while (k < upper.size() && (folds(k) ? UpperTable[Byte(text[i + k])] : text[i + k]) == upper[k]) ++k;
    if (k == upper.size()) return i;
  }
  return npos;
}

} // namespace

bool IsLeadByte(unsigned char byte) { return LeadByteTable[byte]; }

char AsciiUpper(char byte) { return UpperTable[Byte(byte)]; }

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

bool IsCharBoundary(std::string_view text, std::size_t pos) {
  // The byte before a run of lead-capable bytes always ends a character, so the parity of
  // the run decides; runs are short in real text.
  std::size_t run = 0;
  while (run < pos && IsLeadByte(Byte(text[pos - run - 1]))) ++run;
  return run % 2 == 0;
}

std::size_t FindBytes(std::string_view text, std::string_view pattern, std::size_t from) {
  if (pattern.empty() || from > text.size() || text.size() - from < pattern.size()) return npos;
  const std::size_t starts = text.size() - pattern.size() + 1;
  const std::size_t nearEnd = std::min(starts, from + NearBytes);
  for (std::size_t at = from; at < nearEnd; ++at)
    if (text[at] == pattern.front() && text[at + pattern.size() - 1] == pattern.back() &&
        text.substr(at, pattern.size()) == pattern)
      return at;
  if (nearEnd == starts) return npos;
  const void* hit = ::memmem(text.data() + nearEnd, text.size() - nearEnd, pattern.data(), pattern.size());
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : npos;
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
    Upper[i] = UpperTable[Byte(Pattern[i])];
    Folds = true;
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
  for (std::size_t k = 0; k < Pattern.size(); ++k)
    if ((FoldMask[k] != '\0' ? UpperTable[Byte(text[at + k])] : text[at + k]) != Upper[k]) return false;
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
