/*
 * Translates the dialog's list indices and fields into the run's options; an unselected list,
 * index -1, falls through to comma or double quote.
 */
#include "DialogOptionsUnit.h"

#include <utility>

bool CommaSeparatedFor(std::int32_t pauseIndex) { return pauseIndex != 0; }

char QuoteCharFor(std::int32_t quotedIndex) {
  switch (quotedIndex) {
  case 0: return '\'';
  // A zero character, not an empty string, carries the no-quoting choice.
  case 2: return 0;
  default: return '"';
  }
}

TAnalysisOptions MakeAnalysisOptions(const TDialogState& state, std::string outputFile) {
  TAnalysisOptions options;
  options.ResultDir = state.Dir;
  options.OutputFile = std::move(outputFile);
  options.CommaSeparated = CommaSeparatedFor(state.Pause);
  options.QuoteChar = QuoteCharFor(state.Quoted);
  options.OutDate = state.OutDate;
  options.ColumnOrder = state.ColumnOrder;
  return options;
}
