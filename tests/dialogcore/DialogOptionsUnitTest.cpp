// The drop-down lists' items and what their selections mean for the run.
#include <gtest/gtest.h>

#include "DialogOptionsUnit.h"

namespace {

// The expected texts are CP932 bytes, not UTF-8. The second byte of a character may fall in the
// ASCII range, which is why plain ^, u, J and } stand between the escapes and must stay there.
TEST(DialogOptions, ItemTexts) {
  EXPECT_EQ(PauseItems[0], "\x83^\x83u\x8B\xE6\x90\xD8\x82\xE8");               // タブ区切り
  EXPECT_EQ(PauseItems[1], "\x83J\x83\x93\x83}\x8B\xE6\x90\xD8\x82\xE8");       // カンマ区切り
  EXPECT_EQ(QuotedItems[0], "\x83V\x83\x93\x83O\x83\x8B\x83N\x83I\x81[\x83g"); // シングルクオート
  EXPECT_EQ(QuotedItems[1], "\x83_\x83u\x83\x8B\x83N\x83I\x81[\x83g");         // ダブルクオート
  EXPECT_EQ(QuotedItems[2], "\x82\xC8\x82\xB5");                               // なし
}

// Both selections are indices into the item lists, and a new state already has the order filled in
// with the full catalogue rather than left empty.
TEST(DialogOptions, StartSelections) {
  const TDialogState start;
  EXPECT_EQ(start.Pause, 1);
  EXPECT_EQ(start.Quoted, 1);
  EXPECT_FALSE(start.OutDate);
  EXPECT_EQ(start.ColumnOrder, ColumnNames());
}

// Only index 0 turns the comma off. No selection (-1) and an index past the list (2) fall back to
// the comma, which is also the start selection.
TEST(DialogOptions, SeparatorIndex) {
  struct Case {
    std::int32_t Index;
    bool Comma;
  };
  const Case cases[] = {{0, false}, {1, true}, {-1, true}, {2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(CommaSeparatedFor(c.Index), c.Comma);
  }
}

// Index 2 gives a zero character, which stands for no quoting. Indices outside 0 to 2 give the
// double quote instead, so a lost selection does not switch quoting off.
TEST(DialogOptions, QuoteIndex) {
  struct Case {
    std::int32_t Index;
    char Quote;
  };
  const Case cases[] = {{0, '\''}, {1, '"'}, {2, 0}, {-1, '"'}, {3, '"'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(QuoteCharFor(c.Index), c.Quote);
  }
}

// What both dialogs show at start, before any settings are read.
TEST(DialogOptions, StartState) {
  const TDialogState start;
  EXPECT_EQ(start.Dir, "");
  EXPECT_EQ(start.Pause, 1);  // comma
  EXPECT_EQ(start.Quoted, 1); // double quote
  EXPECT_EQ(start.SaveDir, "");
  EXPECT_FALSE(start.OutDate);
  EXPECT_EQ(start.ColumnOrder, ColumnNames());
}

// Each field set here differs from its start value, so one that is not carried over shows up. The
// output file comes from the second argument and not from SaveDir.
TEST(DialogOptions, AnalysisOptionsFromTheState) {
  TDialogState state;
  state.Dir = "results";
  state.Pause = 0;
  state.Quoted = 2;
  state.SaveDir = "elsewhere";
  state.OutDate = true;
  // Both calls must refer to one and the same list, since iterators from two separate copies would
  // not form a range.
  state.ColumnOrder = {ColumnNames().rbegin(), ColumnNames().rend()};
  const TAnalysisOptions options = MakeAnalysisOptions(state, "out.csv");
  EXPECT_EQ(options.ResultDir, "results");
  EXPECT_EQ(options.OutputFile, "out.csv");
  EXPECT_FALSE(options.CommaSeparated);
  EXPECT_EQ(options.QuoteChar, 0);
  EXPECT_TRUE(options.OutDate);
  EXPECT_EQ(options.ColumnOrder, state.ColumnOrder);
  // The state has no field for the header or the encoding, so these two are the same whatever was
  // selected.
  EXPECT_FALSE(options.OutHeader);
  EXPECT_EQ(options.Encoding, TOutputEncoding::Cp932);
}

} // namespace
