// Files on every system: a file opened for reading tells the size it had when opened, which the
// line reader sizes its buffer by.
#include "FileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "../analysis/ResultFileFixtures.h"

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

} // namespace
