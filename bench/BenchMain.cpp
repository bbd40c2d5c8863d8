// The benchmark runner: Google Benchmark's console output, then the time ratio of the two
// ParseUnlockBoxes line lengths, which stays near their length ratio while parsing is linear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

#include "BenchData.h"

namespace {

class TScalingReporter : public benchmark::ConsoleReporter {
public:
  // Colours only on a terminal; a reporter of one's own does not get the library's choice.
  TScalingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0 ||
          run.run_name.function_name != "BM_ParseUnlockBoxes")
        continue;
      // Processor time, and with repetitions the fastest: the least disturbed by other work.
      const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      auto [place, added] = Seconds.try_emplace(std::stoull(run.run_name.args), seconds);
      if (!added) place->second = std::min(place->second, seconds);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatio() const {
    if (Seconds.size() != 2) return;
    const auto& [shortBytes, shortSeconds] = *Seconds.begin();
    const auto& [longBytes, longSeconds] = *Seconds.rbegin();
    std::printf("ParseUnlockBoxes scaling: %zu-byte line / %zu-byte line: CPU time ratio %.3f (length ratio %.3f)\n",
                static_cast<std::size_t>(longBytes), static_cast<std::size_t>(shortBytes), longSeconds / shortSeconds,
                static_cast<double>(longBytes) / static_cast<double>(shortBytes));
  }

private:
  std::map<unsigned long long, double> Seconds;
};

// Created on first use; main removes it.
std::optional<std::filesystem::path> Root;

const std::filesystem::path& TempRoot() {
  if (!Root) {
    Root = std::filesystem::temp_directory_path() / ("brelm-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(*Root);
  }
  return *Root;
}

} // namespace

const std::string& ScratchDir() {
  static const std::string dir = (TempRoot() / "scratch").string();
  std::filesystem::create_directories(dir);
  return dir;
}

const TGeneratedLine& EventLine(std::size_t bytes) {
  static std::map<std::size_t, TGeneratedLine> lines;
  auto [place, added] = lines.try_emplace(bytes);
  if (added) place->second.Text = GenerateEventLine(7, bytes, place->second.Stats);
  return place->second;
}

const TGeneratedCorpus& Corpus(int fileCount, std::size_t fileBytes) {
  static std::map<std::pair<int, std::size_t>, TGeneratedCorpus> corpora;
  auto [place, added] = corpora.try_emplace({fileCount, fileBytes});
  if (added) {
    TCorpusOptions options;
    options.FileCount = fileCount;
    options.FileBytes = fileBytes;
    place->second.Dir = (TempRoot() / ("corpus-" + std::to_string(fileCount) + "x" + std::to_string(fileBytes))).string();
    place->second.Stats = WriteCorpus(place->second.Dir, options);
  }
  return place->second;
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TScalingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  if (Root) std::filesystem::remove_all(*Root);
  return 0;
}
