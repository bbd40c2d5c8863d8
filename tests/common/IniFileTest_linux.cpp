// The settings file on Linux: file modes, links and pipes.
#include "IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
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

} // namespace
