/*
 * Runs the column list parser and the progress display through tables of cases, each labelled with
 * SCOPED_TRACE so that a failure names its row. Parsed column lists are compared as names, while
 * the tables state them as catalogue indices, which a helper translates. Status output goes to a
 * string stream instead of a terminal, so carriage returns, erase sequences and line ends are
 * compared byte for byte.
 */
#include "CommandLine.h"

#include <clocale>
#include <gtest/gtest.h>
#include <sstream>

#include "DelimitedOutput.h"

namespace {

// The terminal's encoding is UTF-8 for these tests: on Linux the locale's, as for most
// terminals; on Windows always.
class CommandLineTest : public ::testing::Test {
protected:
#ifndef _WIN32
  // A C++ program starts in the "C" locale, so UTF-8 has to be selected before the first case
  // runs. A system without C.UTF-8 returns null here and fails the suite at once, instead of
  // giving puzzling text mismatches later.
  static void SetUpTestSuite() { ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr); }
  // The locale belongs to the whole process; going back to the startup value keeps it from leaking
  // into other suites.
  static void TearDownTestSuite() { std::setlocale(LC_ALL, "C"); }
#endif
};

// Keeps order and duplicates. An index outside the catalogue throws from at(), and so does a
// negative one, because the cast turns it into a huge value.
std::vector<std::string> Names(const std::vector<int>& indices) {
  std::vector<std::string> names;
  for (int index : indices) names.push_back(ColumnNames().at(static_cast<std::size_t>(index)));
  return names;
}

TEST_F(CommandLineTest, ColumnListsByIndexAndName) {
  struct Case {
    const char* name;
    std::string list;
    std::optional<std::vector<int>> expected; // catalogue indices; nothing for a rejected list
  };
  // An accepted list is either blank or a permutation of all these indices, so a new catalogue
  // column means extending this vector and the rows below.
  const std::vector<int> catalogue{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const Case cases[] = {
      {"empty list, no columns", "", std::vector<int>{}},
      {"blanks only, no columns", "  ", std::vector<int>{}},
      {"indices in catalogue order", "0,1,2,3,4,5,6,7,8,9,10,11", catalogue},
      {"indices reversed", "11,10,9,8,7,6,5,4,3,2,1,0", std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {"blanks around items", " 1 ,0,2,3,4,5,6,7,8,9,10, 11 ", std::vector<int>{1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"names in UTF-8",
       "\xE7\xB5\x90\xE6\x9E\x9C\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB,"       // 結果ファイル
       "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xA9\xE3\x82\xAF\xE3\x82\xBF\xE3\x83\xBC,ENo.,"  // キャラクター
       "\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB,\xE7\xBD\xA0\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB," // レベル,罠レベル
       "\xE5\x99\xA8\xE7\x94\xA8\xE3\x81\x95,\xE5\xAE\x9D\xE7\xAE\xB1\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB," // 器用さ,宝箱レベル
       "\xE7\xBD\xA0\xE7\xA8\xAE\xE5\x88\xA5,\xE8\xA7\xA3\xE9\x99\xA4\xE7\xA2\xBA\xE7\x8E\x87," // 罠種別,解除確率
       "\xE8\xA7\xA3\xE9\x99\xA4\xE6\x88\x90\xE5\x90\xA6,\xE4\xB8\xAD\xE8\xBA\xAB,"       // 解除成否,中身
       "\xE3\x82\xA2\xE6\x9A\xA6",                                                          // ア暦
       catalogue},
      {"names and indices mixed",
       "\xE3\x82\xA2\xE6\x9A\xA6,ENo.,0,1,3,4,5,6,7,8,9,10", // ア暦,ENo.,...
       std::vector<int>{11, 2, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"a column missing", "0,1,2,3,4,5,6,7,8,9,10", std::nullopt},
      {"a column twice", "0,0,2,3,4,5,6,7,8,9,10,11", std::nullopt},
      {"a thirteenth column", "0,1,2,3,4,5,6,7,8,9,10,11,11", std::nullopt},
      {"an index past the catalogue", "0,1,2,3,4,5,6,7,8,9,10,12", std::nullopt},
      {"a negative index", "-1,1,2,3,4,5,6,7,8,9,10,11", std::nullopt},
      {"an empty item", "0,,1,2,3,4,5,6,7,8,9,10,11", std::nullopt},
      {"a name not in the catalogue", "Foo,1,2,3,4,5,6,7,8,9,10,11", std::nullopt},
      {"a name in another letter case", "0,1,eno.,3,4,5,6,7,8,9,10,11", std::nullopt},
      {"an index with a fraction", "0,1.0,2,3,4,5,6,7,8,9,10,11", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::vector<std::string>> parsed = ParseColumnList(c.list);
    // Must be an ASSERT: it leaves the test on a mismatch, so *c.expected below is never read from
    // an empty optional.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed) {
      EXPECT_EQ(*parsed, Names(*c.expected));
    }
  }
}

TEST_F(CommandLineTest, StatusTextsPerMode) {
  const std::string listing = "ファイル";
  struct Case {
    const char* name;
    TStatusMode mode;
    int columns;
    std::vector<std::string> texts;
    std::string expected;
  };
  // In terminal mode \r returns to the line start and \x1b[K erases what a longer earlier text
  // left behind. With width 6, five columns are usable: two wide characters take four, a third
  // would need six, so the cut comes after the second, while "abcdefgh" keeps "abcde". Each
  // control byte becomes one "?", and the rest of an escape sequence stays as plain text.
  const Case cases[] = {
      {"quiet shows nothing", TStatusMode::Quiet, 80, {listing, "done"}, ""},
      {"lines: one line per text, in order", TStatusMode::Lines, 80, {listing, "done", "done"},
       listing + "\ndone\ndone\n"},
      {"terminal: redrawn in place, ended once", TStatusMode::Terminal, 80, {listing, "done"},
       "\r" + listing + "\x1b[K\rdone\x1b[K\n"},
      {"terminal of unknown width: nothing cut", TStatusMode::Terminal, 0, {"a long status text"},
       "\ra long status text\x1b[K\n"},
      // Six columns: five for the text, and wide characters are two columns each.
      {"terminal: cut to the width, by display columns", TStatusMode::Terminal, 6, {listing, "abcdefgh"},
       "\r\xE3\x83\x95\xE3\x82\xA1\x1b[K\rabcde\x1b[K\n"},
      {"control bytes from result files are defused", TStatusMode::Terminal, 80, {"Al\x1b[2Jice\nX"},
       "\rAl?[2Jice?X\x1b[K\n"},
      {"control bytes are defused on lines too", TStatusMode::Lines, 80, {"a\nb\rc"}, "a?b?c\n"},
      {"a tab moves the cursor only and stays", TStatusMode::Lines, 80, {"'\t3'"}, "'\t3'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream err;
    // A new stream and progress object per row, so no earlier text or finished state carries over.
    TCliProgress progress(err, c.mode, c.columns);
    for (const std::string& text : c.texts) {
      progress.ShowStatus(text);
      // No expected string has a trace of this call or of PlayBeep, so neither may write to the
      // stream.
      progress.PumpMessages();
    }
    progress.PlayBeep();
    progress.Finish();
    progress.Finish(); // a second end adds nothing
    EXPECT_EQ(err.str(), c.expected);
  }
}

} // namespace
