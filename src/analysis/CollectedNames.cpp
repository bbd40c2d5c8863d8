#include "CollectedNames.h"

#include <algorithm>

#include "ShiftJis.h"

namespace {

constexpr std::uint64_t Mod1 = 2147483647, Mod2 = 1000000007, Base1 = 257, Base2 = 263;
constexpr std::string_view CloseTag = "</B>";

// ASCII letters of single-byte characters in upper case, characters counted from the first
// byte: the form in which the case-insensitive search compares a text that starts there.
std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (sjis::IsLeadByte(static_cast<unsigned char>(folded[i])) && i + 1 < folded.size()) ++i;
    else folded[i] = sjis::AsciiUpper(folded[i]);
  }
  return folded;
}

std::uint64_t Power(std::uint64_t base, std::size_t exponent, std::uint64_t mod) {
  std::uint64_t result = 1;
  for (; exponent > 0; exponent >>= 1, base = base * base % mod)
    if (exponent & 1) result = result * base % mod;
  return result;
}

} // namespace

TCollectedNames::THash TCollectedNames::THash::Append(char c) const {
  const std::uint64_t b = static_cast<unsigned char>(c) + 1u;
  return {(H1 * Base1 + b) % Mod1, (H2 * Base2 + b) % Mod2};
}

TCollectedNames::THash TCollectedNames::THash::Minus(const THash& earlier, std::size_t length) const {
  return {(H1 + Mod1 - earlier.H1 * Power(Base1, length, Mod1) % Mod1) % Mod1,
          (H2 + Mod2 - earlier.H2 * Power(Base2, length, Mod2) % Mod2) % Mod2};
}

void TCollectedNames::Add(std::string_view name) {
  const auto recent = Recent.begin() + static_cast<std::ptrdiff_t>(std::min(RecentCount, Recent.size()));
  if (std::find(Recent.begin(), recent, name) != recent) return;
  Recent[RecentCount++ % Recent.size()] = name;
  if (Added.contains(name)) return;
  Added.emplace(name);
  std::string folded = FoldCase(name);
  THash hash;
  for (char c : folded) hash = hash.Append(c);
  std::vector<std::string>& sameHash = ByHash[hash.Key()];
  if (std::find(sameHash.begin(), sameHash.end(), folded) != sameHash.end()) return;
  std::size_t closes = 0;
  for (std::size_t at = folded.find(CloseTag); at != std::string::npos; at = folded.find(CloseTag, at + 1)) ++closes;
  const auto place = std::lower_bound(CloseCounts.begin(), CloseCounts.end(), closes);
  if (place == CloseCounts.end() || *place != closes) CloseCounts.insert(place, closes);
  sameHash.push_back(std::move(folded));
}

bool TCollectedNames::FoundIn(std::string_view line) const {
  // One walk of the line, folding it as the search compares it, keeps the hash of the folded
  // prefix where a name may begin (after a "<B>" on a character boundary) or end (before any
  // "</B>"). "</B>" cannot overlap itself, so a name holding k of them ends only at the
  // (k+1)-th "</B>" from its start: each "<B>" costs one probe per distinct k.
  struct TMark {
    std::size_t At;
    THash Prefix;
  };
  std::vector<TMark> opens, closes;
  THash prefix;
  std::size_t nextChar = 0, openEnd = std::string_view::npos;
  for (std::size_t i = 0;; ++i) {
    if (i == openEnd) opens.push_back({i, prefix});
    if (i == line.size()) break;
    if (line.substr(i, 2) == "</" && i + 3 < line.size() && sjis::AsciiUpper(line[i + 2]) == 'B' && line[i + 3] == '>')
      closes.push_back({i, prefix});
    char folded = line[i];
    if (i == nextChar) {
      if (sjis::IsLeadByte(static_cast<unsigned char>(folded)) && i + 1 < line.size()) {
        nextChar = i + 2;
      } else {
        folded = sjis::AsciiUpper(folded);
        nextChar = i + 1;
        if (folded == '<' && i + 2 < line.size() && sjis::AsciiUpper(line[i + 1]) == 'B' && line[i + 2] == '>')
          openEnd = i + 3;
      }
    }
    prefix = prefix.Append(folded);
  }

  std::size_t firstClose = 0;
  for (const TMark& open : opens) {
    while (firstClose < closes.size() && closes[firstClose].At < open.At) ++firstClose;
    for (std::size_t inside : CloseCounts) {
      if (firstClose + inside >= closes.size()) break;
      const TMark& close = closes[firstClose + inside];
      const auto sameHash = ByHash.find(close.Prefix.Minus(open.Prefix, close.At - open.At).Key());
      if (sameHash == ByHash.end()) continue;
      const std::string candidate = FoldCase(line.substr(open.At, close.At - open.At));
      if (std::find(sameHash->second.begin(), sameHash->second.end(), candidate) != sameHash->second.end()) return true;
    }
  }
  return false;
}
