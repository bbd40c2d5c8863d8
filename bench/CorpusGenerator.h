// Synthetic result files for the benchmarks: CP932 HTML shaped like the game's own, with
// narrative and chest-opening events (see TCorpusShape), a calendar date, status sections and,
// in some files, a party invitation. Every byte follows from the seed, so two runs measure the same
// input. The statistics say what the engine should find, so a benchmark can check its result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Dense: long lines of events between long battle lines, an event every few hundred bytes.
// Sparse: a player's folder, mostly short lines of narrative and markup, and a few events.
// Many: a collector's folder, files as sparse as a player's but all small (20 to 40 kB).
enum class TCorpusShape { Dense, Sparse, Many };

struct TCorpusOptions {
  std::uint64_t Seed = 1;
  int FileCount = 2000;
  TCorpusShape Shape = TCorpusShape::Dense;
  std::size_t FileBytes = 500 * 1000; // dense: each file is about this long; sparse: at most; many: unused
  std::size_t EventLineBytes = 0;     // dense: 0, event lines of a few kilobytes; else each about this long
};

struct TCorpusStats {
  std::uint64_t Files = 0;
  std::uint64_t Bytes = 0;
  std::uint64_t Events = 0;     // events the scan takes, one output line each
  std::uint64_t ChestLines = 0; // lines holding the chest-opening sentence
  std::size_t LongestLine = 0;  // bytes, without the line end

  void Add(const TCorpusStats& other);
};

// The name of the corpus file with the given 0-based index.
std::string CorpusFileName(int index);

// The bytes of the corpus file with the given index; adds what it wrote to stats.
std::string GenerateResultFile(const TCorpusOptions& options, int index, TCorpusStats& stats);

// Writes the whole corpus into dir (created when missing) and returns what it wrote.
TCorpusStats WriteCorpus(const std::string& dir, const TCorpusOptions& options);

// One narrative line (no line end) of about the given length, made of events only.
std::string GenerateEventLine(std::uint64_t seed, std::size_t bytes, TCorpusStats& stats);

// The text that the scan gathers for one status section: its lines joined without line ends.
std::string GenerateStatusTable(std::uint64_t seed);
