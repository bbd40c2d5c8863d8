// The settings file on Linux: file modes, links, pipes and folders that take no new file.
#include "IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <cstdlib>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../analysis/ResultFileFixtures.h"
#include "BrelmErrors.h"
#include "FileSystem.h"

namespace {

TEST(IniFileTest, UpdateKeepsThePermissionsOfTheFile) {
  fx::TTempDir dir;
  const std::string path = dir / "tool.Ini";
  fx::WriteBytes(path, "[BASIC]\r\n");
  // Neither mode is what a new file gets under the usual masks 022 (0644) and 077 (0600), so a
  // file replaced without copying its mode would show.
  for (const mode_t mode : {0640u, 0604u}) {
    SCOPED_TRACE(mode);
    // chmod sets the bits exactly, whereas a mode given at creation would pass through the file
    // mask.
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
    // The mask belongs to the whole process. It is put back before the assertion below, which
    // leaves the test when it fails.
    const mode_t saved = ::umask(mask);
    TIniFile ini(dir / "tool.Ini");
    ini.WriteString("BASIC", "DIR", "x");
    ini.UpdateFile();
    ::umask(saved);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "tool.Ini").c_str(), &info), 0);
    // Mask 022 gives 0644 and mask 077 gives 0600.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
  }
}

TEST(IniFileTest, SettingsFileThatIsALinkStaysALink) {
  fx::TTempDir dir;
  std::filesystem::create_directory(dir / "real");
  const std::string target = dir / "real/tool.Ini";
  fx::WriteBytes(target, "[BASIC]\r\nDIR=a\r\n");
  const std::string link = dir / "tool.Ini";
  // A relative target is resolved from the link's own folder, not from the working directory.
  std::filesystem::create_symlink("real/tool.Ini", link);
  TIniFile ini(link);
  ini.WriteString("BASIC", "DIR", "b");
  ini.UpdateFile();
  // Renaming a new file onto the link's path would replace the link and leave the target with its
  // old value; this check and the next catch both.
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
  // lstat looks at the path itself, so the check sees whatever now stands there.
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// Root may make files in any folder, so the settings are saved by user "nobody", who may write
// the file but not its folder (a program's own folder, as often as not).
TEST(IniFileTest, WritableSettingsFileInAFolderThatTakesNoNewFileIsSaved) {
  if (::geteuid() != 0) GTEST_SKIP() << "setting up the folder for user nobody needs root";
  fx::TTempDir dir;
  const std::string folder = dir / "program", cache = dir / "cache";
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory(cache);
  // 65534 is the user and group given to nobody here. The cache folder and the settings file
  // change hands, but the program folder stays root's.
  ASSERT_EQ(::chown(cache.c_str(), 65534, 65534), 0);
  const std::string path = folder + "/brelm-unlock.Ini";
  fx::WriteBytes(path, "[BASIC]\r\nDIR=a\r\n");
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  const std::string newFile = folder + "/new.Ini";
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  // Exit codes of the child, whose test failures would not reach the parent's results.
  enum : int { Saved = 0, NotSaved = 1, NewFileMade = 2, WrongMessage = 3, NotNobody = 77 };
  // Giving up root cannot be undone, so only a child does it. It inherits XDG_CACHE_HOME, set just
  // before.
  const pid_t child = ::fork();
  if (child == 0) {
    // The groups go first, because after setuid the process no longer has the right to change
    // them. _exit skips destructors and exit handlers, so the child does not remove the temporary
    // folder that the parent still checks.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(NotNobody);
    try {
      TIniFile ini(path);
      ini.WriteString("BASIC", "DIR", "b");
      ini.UpdateFile();
    } catch (const EInOutError&) {
      ::_exit(NotSaved);
    }
    // A new file there is refused, and the message names the folder and the system's reason.
    try {
      TIniFile ini(newFile);
      ini.WriteString("BASIC", "DIR", "b");
      ini.UpdateFile();
    } catch (const EInOutError& error) {
      // The folder is named with its closing slash, between the verb and the system's reason.
      const std::string expected = newFile + " \xE3\x82\x92\xE4\xBD\x9C\xE6\x88\x90\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93: " // を作成できません
                                   "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80\xE3\x83\xBC " + // フォルダー
                                   folder + "/: " + SystemErrorText(EACCES);
      ::_exit(error.what() == expected ? Saved : WrongMessage);
    }
    ::_exit(NewFileMade);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::unsetenv("XDG_CACHE_HOME");
  // False when a signal ended the child, in which case the exit code means nothing.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == NotNobody) GTEST_SKIP() << "cannot change to user nobody";
  EXPECT_EQ(WEXITSTATUS(status), Saved);
  EXPECT_EQ(fx::ReadBytes(path), "[BASIC]\r\nDIR=b\r\n");
  // Only the settings file may remain: no temporary file and no new.Ini.
  EXPECT_EQ(fx::NamesIn(folder), std::vector<std::string>{"brelm-unlock.Ini"});
}

} // namespace
