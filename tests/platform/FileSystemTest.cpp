// Files on every system: a file opened for reading tells the size it had when opened, which the
// line reader sizes its buffer by; a folder reaches its entries as their paths do; a file written
// through beside its writes comes out whole.
#include "FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../analysis/ResultFileFixtures.h"
#include "FolderListing.h"
#include "Paths.h"

namespace {

TEST(FileSystemTest, FileOpenedForReadingTellsItsSizeWhenOpened) {
  fx::TTempDir dir;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{300000}}) {
    SCOPED_TRACE(size);
    const std::string path = dir / ("rep_" + std::to_string(size) + ".html");
    fx::WriteBytes(path, std::string(size, 'x'));

    TFile read;
    ASSERT_TRUE(read.OpenForReading(path));
    EXPECT_EQ(read.SizeWhenOpened(), size);
    // A file that grows later does not change it, and a move takes it along.
    fx::WriteBytes(path, std::string(size + 10, 'y'));
    TFile moved(std::move(read));
    EXPECT_EQ(moved.SizeWhenOpened(), size);
    TFile assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.SizeWhenOpened(), size);
  }
}

// Two result files, one empty, and a folder named as a third.
void PutResultEntries(const fx::TTempDir& dir) {
  fx::WriteBytes(dir / "rep_1.html", "12345");
  fx::WriteBytes(dir / "rep_0.html", "");
  std::filesystem::create_directory(dir.Path() / "rep_2.html");
}

// A run reaches each result file through its folder: every answer is the one its path gives,
// also for a folder that is gone, where nothing is found.
TEST(FileSystemTest, AFolderReachesItsEntriesAsTheirPathsDo) {
  fx::TTempDir dir;
  PutResultEntries(dir);
  const std::string missingFolder = dir / "gone";
  for (const std::string& folderPath : {dir.Native(), missingFolder}) {
    const TFolder folder(folderPath);
    EXPECT_EQ(folder.Path(), folderPath);
    for (const std::string name : {"rep_1.html", "rep_0.html", "rep_2.html", "rep_3.html"}) {
      SCOPED_TRACE(folderPath + " " + name);
      const std::string path = JoinPath(folderPath, name);
      TFile byPath, byName;
      const bool opened = byPath.OpenForReading(path);
      ASSERT_EQ(byName.OpenForReading(folder, name), opened);
      EXPECT_EQ(byName.SizeWhenOpened(), byPath.SizeWhenOpened());
      if (!opened) {
        EXPECT_EQ(byName.LastError(), byPath.LastError());
      }
      EXPECT_EQ(folder.FileSizeOrZero(name), FileSizeOrZero(path));

      // A stamp holds the identity of whatever is there, a folder too.
      TFileIdentity ofPath;
      TFileStamp ofName;
      TSystemError nameError = 0, pathError = 0;
      const bool identified = IdentifyFile(path, ofPath, pathError);
      const bool stamped = folder.StampFile(name, ofName, nameError);
      EXPECT_EQ(stamped, identified && name != "rep_2.html");
      if (identified) {
        EXPECT_EQ(nameError, 0);
        EXPECT_EQ(ofName.Identity, ofPath);
      } else {
        EXPECT_EQ(nameError, pathError);
      }
    }
  }
  const TFolder folder(dir.Native());
  EXPECT_EQ(folder.FileSizeOrZero("rep_1.html"), 5u);
}

// A folder lists its entries as ListFolder does; the stamps its listing may have read on the way
// are each file's, and a file made since is stamped all the same.
TEST(FileSystemTest, AFolderListsItsEntriesAsListFolderDoes) {
  fx::TTempDir dir;
  PutResultEntries(dir);
  const std::string empty = dir / "empty";
  std::filesystem::create_directory(fx::PathOf(empty));
  const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
  for (const std::string& folderPath : {dir.Native(), dir.Native() + separator, empty, dir / "gone"}) {
    SCOPED_TRACE(folderPath);
    const TFolder folder(folderPath);
    std::vector<std::string> listed, expected;
    TSystemError listedError = 0, expectedError = 0;
    const bool read = folder.List(listed, listedError);
    ASSERT_EQ(read, ListFolder(folderPath, expected, expectedError));
    if (!read) {
      EXPECT_EQ(listedError, expectedError);
    }
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    if (!std::filesystem::exists(fx::PathOf(folderPath))) continue;

    fx::WriteBytes(JoinPath(folderPath, "rep_9.html"), "made after the listing");
    for (const std::string name : {"rep_0.html", "rep_1.html", "rep_2.html", "rep_9.html", "rep_3.html"}) {
      SCOPED_TRACE(name);
      const std::string path = JoinPath(folderPath, name);
      TFileStamp stamp;
      TFileIdentity identity;
      TSystemError error = 0, pathError = 0;
      const bool identified = IdentifyFile(path, identity, pathError);
      EXPECT_EQ(folder.StampFile(name, stamp, error), identified && name != "rep_2.html");
      if (identified) {
        EXPECT_EQ(stamp.Identity, identity);
        if (name != "rep_2.html") {
          EXPECT_EQ(stamp.Size, FileSizeOrZero(path));
        }
      } else {
        EXPECT_EQ(error, pathError);
      }
    }
    std::filesystem::remove(fx::PathOf(JoinPath(folderPath, "rep_9.html")));
  }
}

TEST(FileSystemTest, AStampTellsAFileWrittenAgainOrReplacedFromTheSameFile) {
  fx::TTempDir dir;
  fx::WriteBytes(dir / "rep_1.html", "12345");
  fx::WriteBytes(dir / "other.html", "abcde");
  std::filesystem::create_directory(dir.Path() / "rep_2.html");
  const auto stampOf = [&](const std::string& name, TFileStamp& stamp) {
    const TFolder folder(dir.Native()); // a folder read anew sees what changed since
    TSystemError error = 0;
    return folder.StampFile(name, stamp, error);
  };
  TFileStamp first, again;
  ASSERT_TRUE(stampOf("rep_1.html", first));
  ASSERT_TRUE(stampOf("rep_1.html", again));
  EXPECT_EQ(again, first);
  EXPECT_EQ(first.Size, 5u);
  TFileIdentity identity;
  TSystemError error = 0;
  ASSERT_TRUE(IdentifyFile(dir / "rep_1.html", identity, error));
  EXPECT_EQ(first.Identity, identity);

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"written again with another size", [&] { fx::WriteBytes(dir / "rep_1.html", "123456"); }},
      {"written again with the same size and time",
       [&] {
         const auto time = std::filesystem::last_write_time(fx::PathOf(dir / "rep_1.html"));
         fx::WriteBytes(dir / "rep_1.html", "54321");
         std::filesystem::last_write_time(fx::PathOf(dir / "rep_1.html"), time);
       }},
      {"replaced by another file of the same size and time",
       [&] {
         std::filesystem::last_write_time(fx::PathOf(dir / "other.html"),
                                          std::filesystem::last_write_time(fx::PathOf(dir / "rep_1.html")));
         std::filesystem::rename(fx::PathOf(dir / "other.html"), fx::PathOf(dir / "rep_1.html"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFileStamp before, after;
    ASSERT_TRUE(stampOf("rep_1.html", before));
    // Far enough apart for every clock that stamps files.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.change();
    ASSERT_TRUE(stampOf("rep_1.html", after));
    EXPECT_NE(after, before);
  }

  TFileStamp none;
  EXPECT_FALSE(stampOf("rep_2.html", none)) << "a folder";
  EXPECT_FALSE(stampOf("rep_3.html", none)) << "nothing";
}

// Bytes that differ from piece to piece, so that a piece lost or written twice shows.
std::string Piece(std::size_t index, std::size_t size) {
  std::string piece(size, static_cast<char>('a' + index % 26));
  piece.replace(0, std::to_string(index).size(), std::to_string(index));
  return piece;
}

TEST(FileSystemTest, WritesGoOnWhileWhatCameBeforeIsWrittenThrough) {
  fx::TTempDir dir;
  const std::string path = dir / "out.csv";
  TFile file;
  ASSERT_TRUE(file.CreateNew(path));
  std::string expected;
  for (std::size_t i = 0; i < 40; ++i) {
    expected += Piece(i, 100000);
    ASSERT_TRUE(file.WriteAll(Piece(i, 100000)));
#ifdef _WIN32
    EXPECT_FALSE(file.StartWriteBehind());
#else
    // One at a time: a start while one runs is refused, and none is lost when the file moves.
    if (i == 0) {
      EXPECT_TRUE(file.StartWriteBehind());
    }
    else file.StartWriteBehind();
#endif
    if (i == 20) {
      TFile moved(std::move(file));
      file = std::move(moved);
    }
  }
  ASSERT_TRUE(file.WriteThrough());
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(fx::ReadBytes(path), expected);
}

TEST(FileSystemTest, LargeReplacementComesWholeAndLeavesNothingBehind) {
  fx::TTempDir dir;
  const std::string path = dir / "out.csv";
  fx::WriteBytes(path, "old");
  TFileReplacement replacement;
  ASSERT_TRUE(replacement.Begin(path));
  std::string expected;
  for (std::size_t i = 0; i < 100; ++i) {
    expected += Piece(i, 1u << 18);
    ASSERT_TRUE(replacement.Write(Piece(i, 1u << 18)));
  }
  EXPECT_EQ(fx::ReadBytes(path), "old");
  ASSERT_TRUE(replacement.Commit());
  EXPECT_EQ(fx::ReadBytes(path), expected);
  EXPECT_EQ(fx::NamesIn(dir.Native()), std::vector<std::string>{"out.csv"});
}

} // namespace
