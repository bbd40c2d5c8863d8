// The dialog's state in the settings file: the keys written, the values read back, and how
// absent, out-of-range and unparsable values and the column-order keys are taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "../analysis/ResultFileFixtures.h"
#include "DialogSettingsUnit.h"
#include "IniFile.h"
#include "Paths.h"
#include "TextEncoding.h"

namespace {

using Order = std::vector<int>;

// Turns catalogue indices, listed in output order, into the names that ColumnOrder holds. Indices
// are not checked, so they must lie within fx::Columns.
std::vector<std::string> Names(const Order& catalogueIndices) {
  std::vector<std::string> names;
  for (int column : catalogueIndices) names.emplace_back(fx::Columns[column]);
  return names;
}

// Each column at its own place. It can be passed both to Names, which takes columns by place, and
// to OrderLines, which takes places by column, because this order is its own inverse.
const Order Catalogue = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Builds the section as the file holds it: the key is the column and the value its place, the
// inverse of what Names takes. Names({3, 0, 1, 2, ...}) therefore matches OrderLines({1, 2, 3, 0,
// ...}), as column 0 stands at place 1 and column 3 at place 0. A shorter list leaves out the last
// keys.
std::string OrderLines(const Order& positions) {
  std::string lines = "[OUT_ORDER]\r\n";
  for (std::size_t column = 0; column < positions.size(); ++column)
    lines += std::to_string(column) + "=" + std::to_string(positions[column]) + "\r\n";
  return lines;
}

class DialogSettings : public ::testing::Test {
protected:
  // Replaces the whole file, so nothing from an earlier case is left over. The values in current
  // are what a missing or unusable key can fall back to.
  TDialogState Load(const std::string& content, const TDialogState& current = {}) {
    fx::WriteBytes(File, content);
    return LoadDialogState(TIniFile(File), current);
  }
  // Opens the file that is already there, so a second save in the same test works on the lines of
  // the first. UpdateFile has to come before a test looks at the bytes on disk.
  void Save(const TDialogState& state) {
    TIniFile ini(File);
    SaveDialogState(ini, state);
    ini.UpdateFile();
  }

  // Must stay above File, whose initializer uses it: members are initialized in the order they are
  // declared.
  fx::TTempDir Dir;
  std::string File = Dir / "brelm-unlock.Ini";
};

TEST_F(DialogSettings, WrittenFromScratchAndReadBack) {
  TDialogState state;
  state.Dir = Dir / "Reports";
  state.Pause = 0;
  state.Quoted = 2;
  state.SaveDir = Dir / "Out";
  state.OutDate = true;
  // The last column moves to the front and the others go down one place, so key 0 is written as 1,
  // key 10 as 11 and key 11 as 0.
  state.ColumnOrder = Names({11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Save(state);
  EXPECT_EQ(fx::ReadBytes(File), "[BASIC]\r\nDIR=" + NativeToCp932(state.Dir) + "\r\nPAUSE=0\r\nQUOTED=2\r\nSAVE_DIR=" +
                                     NativeToCp932(state.SaveDir) + "\r\nOUT_DATE=1\r\n" +
                                     OrderLines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}));

  // Loaded over a start state, which differs from the saved one in every field, so a match can
  // only come from the file.
  const TDialogState loaded = LoadDialogState(TIniFile(File), TDialogState());
  EXPECT_EQ(loaded.Dir, state.Dir);
  EXPECT_EQ(loaded.Pause, 0);
  EXPECT_EQ(loaded.Quoted, 2);
  EXPECT_EQ(loaded.SaveDir, state.SaveDir);
  EXPECT_TRUE(loaded.OutDate);
  EXPECT_EQ(loaded.ColumnOrder, state.ColumnOrder);
}

// Values equal to the defaults are written too, and an empty save folder still gets its key with
// nothing after the equals sign.
TEST_F(DialogSettings, StartStateWritesEveryKey) {
  TDialogState state;
  state.Dir = Dir.Path().string();
  Save(state);
  EXPECT_EQ(fx::ReadBytes(File), "[BASIC]\r\nDIR=" + NativeToCp932(state.Dir) +
                                     "\r\nPAUSE=1\r\nQUOTED=1\r\nSAVE_DIR=\r\nOUT_DATE=0\r\n" + OrderLines(Catalogue));
}

TEST_F(DialogSettings, NonAsciiFolderIsCp932InTheFile) {
  TDialogState state;
  state.Dir = JoinPath(Dir.Path().string(), "\xE7\xB5\x90\xE6\x9E\x9C"); // 結果 in UTF-8
  Save(state);
  // The bytes directly before the line end are the folder name in CP932, which also shows that no
  // separator follows it.
  EXPECT_NE(fx::ReadBytes(File).find("\x8C\x8B\x89\xCA\r\n"), std::string::npos);
  EXPECT_EQ(LoadDialogState(TIniFile(File), TDialogState()).Dir, state.Dir);
}

// Three outcomes are told apart. A missing key or a value that does not parse keeps the current
// value; a number outside the list becomes -1, no selection, as PAUSE=5 does; a number in range is
// taken, in decimal or in hexadecimal written as 0x1 or $0. For the date switch, any number tried
// other than 0 means true.
TEST_F(DialogSettings, BasicValues) {
  struct Case {
    const char* Name;
    std::string Lines;
    std::int32_t Pause;
    std::int32_t Quoted;
    bool OutDate;
  };
  const Case cases[] = {
      {"no keys", "", 0, 2, true},
      {"separator index out of range", "PAUSE=5", -1, 2, true},
      {"no separator selected", "PAUSE=-1", -1, 2, true},
      {"separator not a number", "PAUSE=abc", 0, 2, true},
      {"hexadecimal", "PAUSE=0x1\r\nQUOTED=$0", 1, 0, true},
      {"quote index out of range", "QUOTED=3", 0, -1, true},
      {"quote index below range", "QUOTED=-2", 0, -1, true},
      {"date switch 2 ticks the box", "OUT_DATE=2", 0, 2, true},
      {"date switch 0 clears it", "OUT_DATE=0", 0, 2, false},
      {"date switch yes does not parse", "OUT_DATE=yes", 0, 2, true},
      {"keys in any letter case", "pause=1\r\nOut_Date=0", 1, 2, false},
  };
  // Not the start values, so that a value kept can be told from a default.
  TDialogState current;
  current.Pause = 0;
  current.Quoted = 2;
  current.OutDate = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDialogState loaded = Load("[BASIC]\r\n" + c.Lines + "\r\n", current);
    EXPECT_EQ(loaded.Pause, c.Pause);
    EXPECT_EQ(loaded.Quoted, c.Quoted);
    EXPECT_EQ(loaded.OutDate, c.OutDate);
  }
}

// The two folder keys are treated differently. An empty DIR keeps the current folder, while an
// empty SAVE_DIR is a real value and clears the save folder. Only the save folder loses a trailing
// separator on loading.
TEST_F(DialogSettings, Folders) {
  // The cast is needed because the preferred separator is a wide character on Windows.
  const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
  const std::string reports = Dir / "Reports";
  const std::string root = Dir.Path().root_path().string();
  struct Case {
    const char* Name;
    std::optional<std::string> Dir;     // nullopt: no key
    std::optional<std::string> SaveDir; // nullopt: no key
    std::string LoadedDir;
    std::string LoadedSaveDir;
  };
  const Case cases[] = {
      {"no keys", std::nullopt, std::nullopt, "current", "current save"},
      {"empty values", "", "", "current", ""},
      {"folders", reports, reports, reports, reports},
      {"trailing separator dropped from the save folder", reports + separator, reports + separator,
       reports + separator, reports},
      {"root stays whole", root, root, root, root},
  };
  TDialogState current;
  current.Dir = "current";
  current.SaveDir = "current save";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string lines = "[BASIC]\r\n";
    // A missing key writes no line at all, whereas an empty string writes the key without a value;
    // the first two cases depend on this difference.
    if (c.Dir) lines += "DIR=" + NativeToCp932(*c.Dir) + "\r\n";
    if (c.SaveDir) lines += "SAVE_DIR=" + NativeToCp932(*c.SaveDir) + "\r\n";
    const TDialogState loaded = Load(lines, current);
    EXPECT_EQ(loaded.Dir, c.LoadedDir);
    EXPECT_EQ(loaded.SaveDir, c.LoadedSaveDir);
  }
}

// The folder comes without the separator before the file name, except where dropping it would
// change a root. With two separators in a row both stay, and a bare file name gives an empty
// folder.
TEST_F(DialogSettings, FolderOfTheConfirmedFile) {
  const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
  const std::string out = Dir / "Out";
  const std::string root = Dir.Path().root_path().string();
  struct Case {
    std::string File;
    std::string Folder;
  };
  const Case cases[] = {
      {JoinPath(out, "list.csv"), out},
      {root + "list.csv", root},
      {out + separator + separator + "list.csv", out + separator + separator},
      {"list.csv", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    EXPECT_EQ(FolderOfFile(c.File), c.Folder);
  }
  // The folder saved goes without its trailing separator, unless it is a root.
  TDialogState state;
  state.Dir = out + separator;
  Save(state);
  // The default "-" can't be mistaken for a saved folder, so a key that was not written would fail
  // here. The value read is still in CP932, hence the conversion on the expected side.
  EXPECT_EQ(TIniFile(File).ReadString("BASIC", "DIR", "-"), NativeToCp932(out));
  state.Dir = root;
  Save(state);
  EXPECT_EQ(TIniFile(File).ReadString("BASIC", "DIR", "-"), NativeToCp932(root));
}

// The keys count only if they put the twelve columns on twelve different places from 0 to 11. The
// one exception is the last column: with its key missing or -1 it goes to the end, provided the
// other eleven leave place 11 free. Anything else gives the catalogue order as a whole; no part of
// a faulty order is used.
TEST_F(DialogSettings, ColumnOrderKeys) {
  struct Case {
    const char* Name;
    std::string Section;
    Order Loaded;
  };
  const Case cases[] = {
      {"no section", "", Catalogue},
      {"section without keys", "[OUT_ORDER]\r\n", Catalogue},
      {"all twelve keys", OrderLines({11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {"date column moved to the top", OrderLines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}),
       {11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"keys 0 to 10 only: date column last", OrderLines({10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}),
       {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11}},
      {"last key -1: date column last", OrderLines({1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1}),
       {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"only unknown keys", "[OUT_ORDER]\r\nX=1\r\n", Catalogue},
      {"two columns at one position", OrderLines({0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), Catalogue},
      {"position outside 0 to 11", OrderLines({12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), Catalogue},
      {"-1 for a column other than the last", OrderLines({0, 1, 2, -1, 4, 5, 6, 7, 8, 9, 10, 11}), Catalogue},
      {"value not a number",
       "[OUT_ORDER]\r\n0=x\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n5=5\r\n6=6\r\n7=7\r\n8=8\r\n9=9\r\n10=10\r\n11=11\r\n", Catalogue},
      {"last key missing, its position taken", OrderLines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), Catalogue},
  };
  TDialogState current;
  // Differs from the catalogue and from each expected order, so falling back to the catalogue can
  // be told from keeping the current order, which happens in none of the cases.
  current.ColumnOrder = Names({5, 4, 3, 2, 1, 0, 6, 7, 8, 9, 10, 11});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Load("[BASIC]\r\nPAUSE=1\r\n" + c.Section, current).ColumnOrder, Names(c.Loaded));
  }
}

// Column 3 moves to the front, which pushes columns 0 to 2 down by one. In a new file the order
// section comes after [BASIC], so it can be checked at the end of the bytes.
TEST_F(DialogSettings, ColumnOrderSaved) {
  TDialogState state;
  state.ColumnOrder = Names({3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11});
  Save(state);
  EXPECT_TRUE(fx::ReadBytes(File).ends_with(OrderLines({1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11})));

  // An empty list writes no key and leaves those in the file as they were.
  state.ColumnOrder.clear();
  // Changed so that the check below proves the second save reached the file; otherwise the
  // unchanged order lines could mean that nothing was written. The default 9 there is neither the
  // old value nor the new one.
  state.Pause = 0;
  Save(state);
  EXPECT_TRUE(fx::ReadBytes(File).ends_with(OrderLines({1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11})));
  EXPECT_EQ(TIniFile(File).ReadInteger("BASIC", "PAUSE", 9), 0);
}

// Section and key names match in any letter case and keep the spelling found in the file, so
// out_date changes its value in place. Missing keys go after the last line of their section, ahead
// of the blank line that separates it from the next, and a missing section goes at the end of the
// file.
TEST_F(DialogSettings, UnknownLinesKept) {
  fx::WriteBytes(File, "; by hand\r\n[basic]\r\nEXTRA=keep me\r\nout_date=1\r\n\r\n[OTHER]\r\nA=1\r\n");
  TDialogState state;
  state.Dir = Dir.Path().string();
  Save(state);
  EXPECT_EQ(fx::ReadBytes(File), "; by hand\r\n[basic]\r\nEXTRA=keep me\r\nout_date=0\r\nDIR=" +
                                     NativeToCp932(state.Dir) + "\r\nPAUSE=1\r\nQUOTED=1\r\nSAVE_DIR=\r\n\r\n"
                                     "[OTHER]\r\nA=1\r\n" + OrderLines(Catalogue));
}

} // namespace
