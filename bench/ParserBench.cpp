// The parsers on generated input. Each call consumes its text, so every iteration works on a
// fresh copy; for the long lines the copy is kept out of the measured time.
#include <benchmark/benchmark.h>

#include "BenchData.h"
#include "BrelmLibraryUnit.h"

namespace {

void BM_ParseUnlockBoxes(benchmark::State& state) {
  const TGeneratedLine& line = EventLine(static_cast<std::size_t>(state.range(0)));
  TBrelmUnlockBoxList boxes;
  // One parse first, so that the timed ones find the list and the text at their full size:
  // otherwise the fewer iterations of the longer line bear more of the growing.
  std::string text = line.Text;
  ParseUnlockBoxes(text, boxes);
  for (auto _ : state) {
    state.PauseTiming();
    text = line.Text;
    state.ResumeTiming();
    ParseUnlockBoxes(text, boxes);
  }
  if (boxes.size() != line.Stats.Events) state.SkipWithError("the parser did not read every generated event");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.Text.size()));
  state.counters["events"] = static_cast<double>(line.Stats.Events);
}
// N and 2N: BenchMain prints their time ratio.
BENCHMARK(BM_ParseUnlockBoxes)->Arg(10'000'000)->Arg(20'000'000)->Unit(benchmark::kMillisecond);

// A short line of a few events, as most narrative lines are.
void BM_ParseUnlockBoxesShortLine(benchmark::State& state) {
  const TGeneratedLine& line = EventLine(4000);
  TBrelmUnlockBoxList boxes;
  std::string text;
  for (auto _ : state) {
    text = line.Text;
    ParseUnlockBoxes(text, boxes);
  }
  if (boxes.size() != line.Stats.Events) state.SkipWithError("the parser did not read every generated event");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.Text.size()));
}
BENCHMARK(BM_ParseUnlockBoxesShortLine);

void BM_ParseCharaStatus(benchmark::State& state) {
  const std::string table = GenerateStatusTable(11);
  TBrelmChara chara;
  std::string text;
  bool complete = true;
  for (auto _ : state) {
    text = table;
    complete = ParseCharaStatus(text, chara) && complete;
  }
  if (!complete) state.SkipWithError("the status table did not parse");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(table.size()));
}
BENCHMARK(BM_ParseCharaStatus);

} // namespace
