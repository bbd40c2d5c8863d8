// The start before any window: the two paths from the executable's, the stale log file, and
// where the settings file lives.
#include <gtest/gtest.h>

#include <filesystem>

#include "../analysis/ResultFileFixtures.h"
#include "../platform/EnvironmentValue.h"
#include "DebugUnit.h"
#include "Morvik_Function_Unit.h"
#include "Paths.h"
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

// The user's settings folder moved into the test's folder, through the variable that names it
// on each system.
class SettingsFile : public ::testing::Test {
protected:
  fx::TTempDir Dir;
#ifdef _WIN32
  fx::TEnvironmentValue Home{"APPDATA", Dir / "config"};
  std::string UserFile = JoinPath(Dir / "config", "brelm-unlock\\tool.Ini");
#else
  fx::TEnvironmentValue Home{"XDG_CONFIG_HOME", Dir / "config"};
  std::string UserFile = Dir / "config/tool.Ini";
#endif
};

TEST_F(SettingsFile, BesideTheExecutableWheneverItIsThere) {
  struct TCase {
    const char* Name;
    bool FileBeside;
    bool FolderWritable;
    bool Beside; // else in the user's folder
  };
  const TCase cases[] = {
      {"a folder that takes files", false, true, true},
      {"a file in a folder that takes files", true, true, true},
      {"a file on a read-only share", true, false, true},
      {"no file on a read-only share", false, false, false},
  };
  const std::string executable = Dir / "tool.exe", beside = Dir / "tool.Ini";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(fx::PathOf(beside));
    if (c.FileBeside) fx::WriteBytes(beside, "[BASIC]\r\n");
    std::string asked;
    const std::string path = SettingsFilePath(executable, [&](const std::string& folder) {
      asked = folder;
      return c.FolderWritable;
    });
    EXPECT_EQ(path, c.Beside ? beside : UserFile);
    if (!c.FileBeside) {
      EXPECT_EQ(asked, Dir.Native());
    }
  }
}

TEST_F(SettingsFile, FolderThatCannotTakeFilesSendsItToTheUsersFolder) {
  // A folder that does not exist takes no file, whoever runs the test.
  EXPECT_EQ(SettingsFilePath(JoinPath(Dir / "missing", "tool.exe")), UserFile);
  EXPECT_TRUE(std::filesystem::is_directory(fx::PathOf(UserFile.substr(0, FileNameStart(UserFile)))));
  EXPECT_EQ(SettingsFilePath(Dir / "tool.exe"), Dir / "tool.Ini");
}

} // namespace
