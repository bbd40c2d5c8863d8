// The names of the chest openers that the result-file scan has collected, looked for in the
// lines of a status section as "<B>" name "</B>" by the case-insensitive search. A file can
// collect many thousands of names, so a line is searched for all of them in one walk, in time
// that grows with the line and not with the number of names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TCollectedNames {
public:
  // A name that differs from one already held only in the letter case of ASCII letters is
  // found in the same places, so it is held once.
  void Add(std::string_view name);

  // True when line holds "<B>", a held name and "</B>" in a row, starting on a character
  // boundary, with ASCII letters compared without regard to case.
  bool FoundIn(std::string_view line) const;

private:
  // A polynomial hash modulo two primes below 2^31, so that every product fits in 64 bits.
  struct THash {
    std::uint64_t H1 = 0, H2 = 0;
    THash Append(char c) const;
    THash Minus(const THash& earlier, std::size_t length) const; // of the bytes between
    std::uint64_t Key() const { return H1 << 32 | H2; }
  };

  // Every event adds its opener's name, and a file has few openers: names added before, as
  // given, are recognised without folding them again.
  struct TNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  std::unordered_set<std::string, TNameHash, std::equal_to<>> Added;
  // Most events come from the few openers of one party: the names added last are looked at
  // before the set.
  std::array<std::string, 4> Recent;
  std::size_t RecentCount = 0;

  std::unordered_map<std::uint64_t, std::vector<std::string>> ByHash; // case-folded names
  std::vector<std::size_t> CloseCounts; // distinct numbers of "</B>" inside the names, ascending
};
