// The start before any window: the two paths from the executable's, and the stale log file.
#include <gtest/gtest.h>

#include <filesystem>

#include "../analysis/ResultFileFixtures.h"
#include "DebugUnit.h"
#include "Morvik_Function_Unit.h"
#include "ProgramStartUnit.h"

namespace {

TEST(ProgramStart, PathsFromTheExecutableAndTheLogFileDeleted) {
  fx::TTempDir dir;
  const std::string executable = dir / "tool.exe";
  fx::WriteBytes(dir / "tool.Log", "stale");
  StartUnits(executable);
  EXPECT_EQ(IniFileName, dir / "tool.Ini");
  EXPECT_EQ(LogFileName, dir / "tool.Log");
  EXPECT_FALSE(std::filesystem::exists(LogFileName));

  // A folder of that name is no log file and stays.
  std::filesystem::create_directory(LogFileName);
  StartUnits(executable);
  EXPECT_TRUE(std::filesystem::is_directory(LogFileName));
}

} // namespace
