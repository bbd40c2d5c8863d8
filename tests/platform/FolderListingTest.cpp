// Folders as the folder list sees them on each system: roots, whole paths, the subfolders a
// file dialog shows, which paths can be entered, and the drives.
#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../analysis/ResultFileFixtures.h"
#include "FolderListing.h"
#include "Paths.h"

namespace {

// Runs the folder functions over tables of paths and expected answers, with separate path tables
// for Windows and the other systems because their roots and separators differ. The first two tests
// need no folder of their own, though a relative path takes in the process's current folder. The
// third builds a real temporary folder, and the last matches the current folder's root against the
// listed drives. A failed row reports its path and the remaining rows still run.
struct TPathCase {
  const char* Path;
  std::string Expected;
};

TEST(FolderListingTest, RootLength) {
  struct TCase {
    const char* Path;
    std::size_t Length;
  };
#ifdef _WIN32
  const TCase cases[] = {{"C:\\Game", 3}, {"c:/Game", 3}, {"C:", 2},  {"\\\\server\\share\\x", 15},
                         {"\\\\server\\share", 14}, {"\\Game", 1}, {"Game", 0}, {"", 0}};
#else
  const TCase cases[] = {{"/home/player", 1}, {"/", 1}, {"home", 0}, {"", 0}, {"C:\\Game", 0}};
#endif
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(RootLength(c.Path), c.Length);
  }
}

#ifndef _WIN32
// Linux orders names by their bytes with ASCII letters in small case; no other byte is folded,
// wherever in the name it stands, and a sort of names agrees.
TEST(FolderListingTest, NamesCompareByBytesWithAsciiCaseIgnored) {
  struct TCase {
    std::string_view A, B;
    int Sign;
  };
  const TCase cases[] = {
      {"rep_1.html", "rep_1.html", 0},
      {"REP_1.HTML", "rep_1.html", 0},
      {"rep_abcdefgH.html", "rep_abcdefgh.html", 0},
      {"rep_12.html", "rep_100.html", 1},
      {"rep_1.html", "rep_1.htmlx", -1},
      {"", "a", -1},
      {"rep_abcdefgZ", "rep_abcdefg_", 1}, // 'z' after '_', though 'Z' comes before it
      {"Z", "_", 1},
      {"@", "a", -1},
      {"[", "A", -1}, // the bytes around the capitals stay
      {"rep_abcdefgh[", "rep_abcdefghA", -1},
      {"\xC1", "\xE1", -1}, // 'A' and 'a' with the top bit: no letters
      {"rep_abcdefgh\xC1", "rep_abcdefgh\xE1", -1},
      {"\xC1", "a", 1},
      {"rep_\x82\x60.html", "rep_\x82\x81.html", -1}, // full-width A and a in CP932
      {"rep_00000000000000000001", "rep_00000000000000000002", -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " / " + std::string(c.B));
    const auto sign = [](int order) { return (order > 0) - (order < 0); };
    EXPECT_EQ(sign(CompareFileNames(c.A, c.B)), c.Sign);
    EXPECT_EQ(sign(CompareFileNames(c.B, c.A)), -c.Sign);
    // Names that compare equal are sorted by their bytes, in one run.
    const bool aFirst = c.Sign < 0 || (c.Sign == 0 && c.A <= c.B);
    const std::vector<std::size_t> aThenB = aFirst ? std::vector<std::size_t>{0, 1} : std::vector<std::size_t>{1, 0};
    const TFileNameOrder order = FileNameOrder({std::string(c.A), std::string(c.B)});
    EXPECT_EQ(order.Places, aThenB);
    EXPECT_EQ(order.StartsRun, (std::vector<bool>{true, c.Sign != 0}));
  }
}
#endif

// Names sorted as the system's file dialogs show them; those equal but for letter case stand in
// the order of their bytes, in one run.
TEST(FolderListingTest, FileNameOrder) {
  const std::vector<std::string> names = {"rep_2.html", "rep_1.html", "REP_1.html", "rep_10.html", "Rep_3.htm"};
  const TFileNameOrder order = FileNameOrder(names);
  EXPECT_EQ(order.Places, (std::vector<std::size_t>{2, 1, 3, 0, 4}));
  EXPECT_EQ(order.StartsRun, (std::vector<bool>{true, false, true, true, true}));
  const TFileNameOrder none = FileNameOrder({});
  EXPECT_TRUE(none.Places.empty());
  EXPECT_TRUE(none.StartsRun.empty());
}

// Names of many kinds, punctuation, letters with and without accents, full-width ones and
// Japanese among them: each sorted name compares as not above the next, equal ones go by their
// bytes, and a run starts exactly where a name compares unequal to the one before.
TEST(FolderListingTest, FileNameOrderAgreesWithTheComparison) {
  const std::vector<std::string> pieces = {"a",  "B",  "z",  "0",  "9",  "_",  ".",  "-",  "'",  "~",  " ",
                                           "(",  "[",  "é",  "É",  "ß",  "Ａ", "ａ", "１", "あ", "ア", "ｱ",
                                           "ー", "宝", "箱", "　", "ガ", "カ", "゛", "e\xcc\x81"};
  std::vector<std::string> names;
  std::uint32_t seed = 7;
  const auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 8; };
  for (int i = 0; i < 600; ++i) {
    std::string name = next() % 2 != 0 ? "rep_" : "REP_";
    for (std::uint32_t n = 1 + next() % 6; n > 0; --n) name += pieces[next() % pieces.size()];
    names.push_back(name + (next() % 3 != 0 ? ".html" : ".HTM"));
  }
  names.push_back("rep_a.html");
  names.push_back("REP_A.HTML");
  const TFileNameOrder order = FileNameOrder(names);
  ASSERT_EQ(order.Places.size(), names.size());
  ASSERT_EQ(order.StartsRun.size(), names.size());
  EXPECT_TRUE(order.StartsRun[0]);
  std::size_t runs = 1;
  for (std::size_t i = 1; i < order.Places.size(); ++i) {
    const std::string &before = names[order.Places[i - 1]], &after = names[order.Places[i]];
    SCOPED_TRACE(before + " / " + after);
    const int compared = CompareFileNames(before, after);
    EXPECT_LE(compared, 0);
    if (compared == 0) {
      EXPECT_LE(before, after);
    }
    EXPECT_EQ(order.StartsRun[i], compared != 0);
    runs += order.StartsRun[i] ? 1 : 0;
  }
  // rep_a.html and REP_A.HTML compare equal: fewer runs than names.
  EXPECT_LT(runs, names.size());
}

TEST(FolderListingTest, FullFolderPath) {
#ifdef _WIN32
  const TPathCase cases[] = {{"C:\\a\\.\\b\\..\\c\\", "C:\\a\\c"}, {"C:\\", "C:\\"}, {"C:/a/", "C:\\a"},
                             {"\\\\server\\share\\x\\", "\\\\server\\share\\x"}, {"x", JoinPath(CurrentFolder(), "x")}};
#else
  // "." and the final slash drop out and ".." cancels "b", which leaves "/a/c". At the root ".."
  // has nothing to cancel, so "/.." stays "/".
  const TPathCase cases[] = {{"/a/./b/../c/", "/a/c"}, {"/", "/"},     {"//a//b", "/a/b"},
                             {"/..", "/"},             {"/a/..", "/"}, {"x", JoinPath(CurrentFolder(), "x")}};
#endif
  for (const TPathCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(FullFolderPath(c.Path), c.Expected);
  }
}

TEST(FolderListingTest, SubfoldersAndWhatCanBeEntered) {
  const fx::TTempDir dir;
  for (const char* name : {"a", "\xE7\xB5\x90\xE6\x9E\x9C", "hidden"})
    std::filesystem::create_directory(dir.Path() / fx::PathOf(name));
  fx::WriteBytes(dir / "file.txt", "");
#ifdef _WIN32
  ASSERT_TRUE(SetFileAttributesW((dir.Path() / "hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));
#else
  // Here a leading dot hides a folder, where Windows needs the attribute.
  std::filesystem::rename(dir.Path() / "hidden", dir.Path() / ".hidden");
#endif
  std::vector<std::string> names = ListSubfolders(dir.Native());
  // Sorted because the test relies on no listing order. The file and the hidden folder must both
  // be absent.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "\xE7\xB5\x90\xE6\x9E\x9C"}));
  EXPECT_TRUE(ListSubfolders(dir / "gone").empty());

  const struct {
    std::string Path;
    bool CanEnter;
  } cases[] = {{dir / "a", true}, {dir / "\xE7\xB5\x90\xE6\x9E\x9C", true}, {dir / "file.txt", false},
               {dir / "gone", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(CanEnterFolder(c.Path), c.CanEnter);
  }
}

TEST(FolderListingTest, TheCurrentFolderLiesOnADrive) {
  const std::string current = CurrentFolder();
  // Cuts "/home/player" to "/" or "C:\Game" to "C:\", the form in which a drive gives its root.
  const std::string root = current.substr(0, RootLength(current));
  const std::vector<TDrive> drives = ListDrives();
  ASSERT_FALSE(drives.empty());
  EXPECT_TRUE(std::any_of(drives.begin(), drives.end(), [&](const TDrive& d) { return SameFileName(d.Root, root); }));
  for (const TDrive& drive : drives) {
    SCOPED_TRACE(drive.Root);
#ifdef _WIN32
    EXPECT_EQ(drive.Name, drive.Root.substr(0, 2)); // "C:" for "C:\"
#else
    EXPECT_EQ(drive.Name, drive.Root);
#endif
  }
}

} // namespace
