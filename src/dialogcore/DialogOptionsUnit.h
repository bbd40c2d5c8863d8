// The main dialog's choices as plain values: the items of the separator and quote lists, what
// their selected indices mean for the run, and the run's options made from the dialog's state.
// Front ends show these items and hand their selections back as item indices.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "AnalysisRunUnit.h"
#include "DialogTexts.h"
#include "DelimitedOutput.h"

// Items of the separator list (m_CSVPauseCmbBox) and the quote list (m_CSVQuotedCmbBox), CP932.
inline constexpr std::array<std::string_view, 2> PauseItems = {cp932::TabSeparated, cp932::CommaSeparated};
inline constexpr std::array<std::string_view, 3> QuotedItems = {cp932::SingleQuote, cp932::DoubleQuote, cp932::NoQuote};

// What the dialog shows, as the settings file keeps it. A list index of -1 means no item is
// selected. Paths are native.
struct TDialogState {
  std::string Dir;        // the folder list's folder
  std::int32_t Pause = 1; // comma
  std::int32_t Quoted = 1; // double quote
  std::string SaveDir;    // the save dialog's initial folder; empty: none
  bool OutDate = false;
  std::vector<std::string> ColumnOrder = ColumnNames(); // CP932 names, top to bottom
};

// Index 0 is tab; any other, none selected included, is comma.
bool CommaSeparatedFor(std::int32_t pauseIndex);
// Index 0 is the single quote, 2 no quoting; any other is the double quote.
char QuoteCharFor(std::int32_t quotedIndex);

TAnalysisOptions MakeAnalysisOptions(const TDialogState& state, std::string outputFile);
