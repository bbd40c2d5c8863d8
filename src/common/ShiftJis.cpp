#include "ShiftJis.h"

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
  const void* hit = ::memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : npos;
}

std::size_t FindBytesUpper(std::string_view text, std::string_view upperPattern, std::size_t from) {
  if (upperPattern.empty()) return npos;
  for (std::size_t i = from; i + upperPattern.size() <= text.size(); ++i) {
    i = FindFirstByte(text, upperPattern[0], true, i);
    if (i == npos || i + upperPattern.size() > text.size()) return npos;
    std::size_t k = 1;
    while (k < upperPattern.size() && UpperTable[Byte(text[i + k])] == upperPattern[k]) ++k;
    if (k == upperPattern.size()) return i;
  }
  return npos;
}

std::size_t FindChar(std::string_view text, std::string_view pattern, std::size_t from) {
  for (std::size_t at = FindBytes(text, pattern, from); at != npos; at = FindBytes(text, pattern, at + 1))
    if (IsCharBoundary(text, at)) return at;
  return npos;
}

TCaselessPattern::TCaselessPattern(std::string_view pattern)
    : Pattern(pattern), FoldMask(pattern.size(), '\0') {
  // Trail bytes never fold, even where they look like letters.
  for (std::size_t i = 0; i < Pattern.size(); ++i) {
    if (IsLeadByte(Byte(Pattern[i])) && i + 1 < Pattern.size()) {
      ++i;
      continue;
    }
    FoldMask[i] = IsAsciiLetter(Pattern[i]) ? '\1' : '\0';
  }
}

std::size_t TCaselessPattern::FindIn(std::string_view text, std::size_t from) const {
  for (std::size_t at = FindMatch(text, from); at != npos; at = FindMatch(text, at + 1))
    if (IsCharBoundary(text, at)) return at;
  return npos;
}

std::size_t TCaselessPattern::FindMatch(std::string_view text, std::size_t from) const {
  if (Pattern.empty()) return npos;
  if (FoldMask.find('\1') == std::string::npos) return FindBytes(text, Pattern, from);
  for (std::size_t i = from; i + Pattern.size() <= text.size(); ++i) {
    i = FindFirstByte(text, Pattern[0], FoldMask[0] != '\0', i);
    if (i == npos || i + Pattern.size() > text.size()) return npos;
    std::size_t k = 1;
    while (k < Pattern.size() && (FoldMask[k] ? UpperTable[Byte(text[i + k])] == UpperTable[Byte(Pattern[k])]
                                              : text[i + k] == Pattern[k]))
      ++k;
    if (k == Pattern.size()) return i;
  }
  return npos;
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
