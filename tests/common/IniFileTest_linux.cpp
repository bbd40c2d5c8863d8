// The settings file on Linux: file modes, links, pipes and the configuration folder.
#include "IniFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "../analysis/ResultFileFixtures.h"
#include "BrelmErrors.h"

namespace {

TEST(IniFileTest, UpdateKeepsThePermissionsOfTheFile) {
  fx::TTempDir dir;
  const std::string path = dir / "tool.Ini";
  fx::WriteBytes(path, "[BASIC]\r\n");
  for (const mode_t mode : {0640u, 0604u}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    TIniFile ini(path);
    ini.WriteString("BASIC", "DIR", "x");
    ini.UpdateFile();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, mode);
  }
}

TEST(IniFileTest, NewFileTakesTheModeTheFileMaskAllows) {
  for (const mode_t mask : {022u, 077u}) {
    SCOPED_TRACE(mask);
    fx::TTempDir dir;
    const mode_t saved = ::umask(mask);
    TIniFile ini(dir / "tool.Ini");
    ini.WriteString("BASIC", "DIR", "x");
    ini.UpdateFile();
    ::umask(saved);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "tool.Ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
  }
}

TEST(IniFileTest, SettingsFileThatIsALinkStaysALink) {
  fx::TTempDir dir;
  std::filesystem::create_directory(dir / "real");
  const std::string target = dir / "real/tool.Ini";
  fx::WriteBytes(target, "[BASIC]\r\nDIR=a\r\n");
  const std::string link = dir / "tool.Ini";
  std::filesystem::create_symlink("real/tool.Ini", link);
  TIniFile ini(link);
  ini.WriteString("BASIC", "DIR", "b");
  ini.UpdateFile();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(fx::ReadBytes(target), "[BASIC]\r\nDIR=b\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"), std::filesystem::directory_iterator()), 1)
      << "no temporary file is left behind";
}

TEST(IniFileTest, SettingsFileThatIsAPipeIsNeitherWaitedOnNorReplaced) {
  fx::TTempDir dir;
  const std::string path = dir / "tool.Ini";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  TIniFile ini(path); // would wait for a writer if the pipe were opened as a file
  ini.WriteString("BASIC", "DIR", "x");
  EXPECT_THROW(ini.UpdateFile(), EInOutError);
  struct stat info {};
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

class SettingsFilePathTest : public ::testing::Test {
protected:
  void SetUp() override {
    Save("XDG_CONFIG_HOME", SavedXdg);
    Save("HOME", SavedHome);
  }
  void TearDown() override {
    Restore("XDG_CONFIG_HOME", SavedXdg);
    Restore("HOME", SavedHome);
  }

  fx::TTempDir Dir;

private:
  static void Save(const char* name, std::optional<std::string>& saved) {
    if (const char* value = std::getenv(name)) saved = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& saved) {
    if (saved) ::setenv(name, saved->c_str(), 1);
    else ::unsetenv(name);
  }
  std::optional<std::string> SavedXdg, SavedHome;
};

TEST_F(SettingsFilePathTest, BesideAWritableExecutable) {
  EXPECT_EQ(SettingsFilePath(Dir / "brelm-unlock"), Dir / "brelm-unlock.Ini");
  EXPECT_EQ(SettingsFilePath(Dir / "tool.exe"), Dir / "tool.Ini");
}

TEST_F(SettingsFilePathTest, ConfigurationFolderWhenTheExecutableFolderIsNotWritable) {
  const std::string config = Dir / "config";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(SettingsFilePath("/nonexistent-folder/brelm-unlock"), config + "/brelm-unlock.Ini");
  EXPECT_TRUE(std::filesystem::is_directory(config));
}

TEST_F(SettingsFilePathTest, RelativeXdgConfigHomeIsIgnored) {
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  ::setenv("HOME", Dir.Path().c_str(), 1);
  EXPECT_EQ(SettingsFilePath("/nonexistent-folder/brelm-unlock"), Dir / ".config/brelm-unlock.Ini");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsFilePath("/nonexistent-folder/brelm-unlock"), Dir / ".config/brelm-unlock.Ini");
}

} // namespace
