// The result-file scan and the whole run over generated files in a temporary folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "AnalysisRunUnit.h"
#include "BenchData.h"
#include "DelimitedOutput.h"
#include "NoProgress.h"
#include "UnlockAnalysisUnit.h"

namespace {

void BM_AnalyzeResultFile(benchmark::State& state) {
  const TGeneratedCorpus& corpus = Corpus(1, 500'000);
  const std::string path = (std::filesystem::path(corpus.Dir) / CorpusFileName(0)).string();
  TUnlockAnalysisList records;
  // The list outlives the loop, yet its size must equal the events of one file afterwards: each
  // scan has to replace the records of the one before, not add to them.
  for (auto _ : state) AnalyzeResultFile(path, records);
  if (records.size() != corpus.Stats.Events) state.SkipWithError("the scan did not take every generated event");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.Stats.Bytes));
}
BENCHMARK(BM_AnalyzeResultFile)->Unit(benchmark::kMillisecond);

void BM_RunAnalysis(benchmark::State& state) {
  const TGeneratedCorpus& corpus = Corpus(20, 500'000);
  TAnalysisOptions options;
  options.ResultDir = corpus.Dir;
  options.OutputFile = (std::filesystem::path(ScratchDir()) / "run.csv").string();
  options.OutDate = true;
  options.ColumnOrder = ColumnNames();
  options.Jobs = static_cast<unsigned>(state.range(0));
  TNoProgress progress;
  // Every iteration is given the same output path, so the file read back below is the one left
  // after the last iteration.
  for (auto _ : state) RunAnalysis(options, progress);

  std::ifstream output(options.OutputFile, std::ios::binary);
  // Runs after the timed loop, so the counting is not measured. One line feed per event is
  // expected: a heading line, or output appended to that of an earlier iteration, would fail the
  // check.
  const auto lines = std::count(std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>(), '\n');
  if (static_cast<std::uint64_t>(lines) != corpus.Stats.Events)
    state.SkipWithError("the run did not write one line per generated event");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.Stats.Bytes));
}
// The argument is the number of threads; 0 is one per core.
BENCHMARK(BM_RunAnalysis)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
