// Where a path's last component starts and how folders and names join: each system's own
// separators. Where the user's settings and cache folders are.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../analysis/ResultFileFixtures.h"
#include "../platform/EnvironmentValue.h"
#include "FileSystem.h"
#include "Paths.h"

namespace {

// Checks how path text is split, joined and matched against device names, then where the user's
// folders lie. The text tests compare strings and create no files. On Windows the cache test asks
// for the real user's folder; elsewhere the folder tests set the environment variables for each
// row and point them into a temporary folder, so the results don't depend on who runs them.
struct TCase {
  const char* Path;
  std::size_t Start;
};

TEST(PathsTest, FileNameStart) {
  // The start is the index just past the last separator: the slash at index 12 of
  // "/home/player/out.csv" gives 13. A path that ends in a separator has an empty last name, so
  // "dir/" gives its full length, 4.
  const TCase common[] = {{"out.csv", 0}, {"/home/player/out.csv", 13}, {"dir/", 4}, {"", 0}};
  for (const TCase& c : common) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(FileNameStart(c.Path), c.Start);
  }
#ifdef _WIN32
  // Backslashes and a drive's colon separate too.
  const TCase own[] = {{"C:\\Game\\out.csv", 8}, {"C:out.csv", 2}, {"C:\\Game/sub\\x", 12}};
#else
  // A backslash is part of a name.
  const TCase own[] = {{"C:\\Game\\out.csv", 0}, {"a/b\\c", 2}};
#endif
  for (const TCase& c : own) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(FileNameStart(c.Path), c.Start);
  }
}

TEST(PathsTest, JoinPath) {
#ifdef _WIN32
  EXPECT_EQ(JoinPath("C:\\Game", "rep_1.html"), "C:\\Game\\rep_1.html");
  EXPECT_EQ(JoinPath("C:\\", "rep_1.html"), "C:\\rep_1.html");
  // No separator is added after a bare drive: "C:rep_1.html" is relative to that drive's current
  // folder, while "C:\rep_1.html" would name a file in its root.
  EXPECT_EQ(JoinPath("C:", "rep_1.html"), "C:rep_1.html");
#else
  EXPECT_EQ(JoinPath("/home/player", "rep_1.html"), "/home/player/rep_1.html");
  EXPECT_EQ(JoinPath("/", "rep_1.html"), "/rep_1.html");
#endif
  // An empty folder adds no separator, which would turn a relative name into one at the root.
  EXPECT_EQ(JoinPath("", "rep_1.html"), "rep_1.html");
}

TEST(PathsTest, OpenedFileNameIsTheNameTheSystemOpens) {
  struct TNameCase {
    const char* Path;
    const char* Name;
  };
#ifdef _WIN32
  // Windows drops the dots and spaces at the end, but not after "\\?\", which it takes as is.
  const TNameCase cases[] = {{"C:\\t\\same.csv.", "same.csv"}, {"same.csv . .", "same.csv"},
                             {"C:\\t\\same.csv", "same.csv"}, {"\\\\?\\C:\\t\\a.", "a."},
                             {"C:\\t\\..", ".."},           {"//./C:/t/b.csv.", "b.csv"}};
#else
  const TNameCase cases[] = {{"/t/same.csv.", "same.csv."}, {"same.csv ", "same.csv "}, {"/t/..", ".."}};
#endif
  for (const TNameCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(OpenedFileName(c.Path), c.Name);
  }
}

TEST(PathsTest, NamesDeviceWithExtension) {
  struct TDeviceCase {
    const char* Path;
    bool Windows; // the answer on Windows; Linux has no such names
  };
  // Only the last component counts, so a folder named "aux" gives false. Its part before the first
  // dot, less any spaces at the end, must be a whole device name in either case: "com1.tar.gz"
  // matches by "com1", but "COM10.csv" doesn't match. A bare "NUL" has no extension and gives
  // false.
  const TDeviceCase cases[] = {
      {"COM1.csv", true},          {"C:\\t\\aux.html", true}, {"nul.csv", true},      {"LPT9.txt", true},
      {"CON .txt", true},          {"com1.tar.gz", true},       {"\\\\.\\C:\\t\\PRN.csv", true},
      {"NUL", false},              {"COM1", false},             {"COM10.csv", false},   {"COMPUTER.csv", false},
      {"console.csv", false},      {"C:\\aux\\out.csv", false}, {"/tmp/aux/out.csv", false},
  };
  for (const TDeviceCase& c : cases) {
    SCOPED_TRACE(c.Path);
#ifdef _WIN32
    EXPECT_EQ(NamesDeviceWithExtension(c.Path), c.Windows);
#else
    EXPECT_FALSE(NamesDeviceWithExtension(c.Path));
#endif
  }
}

#ifdef _WIN32
TEST(PathsTest, UserCacheFolderIsTheLocalOne) {
  const std::string folder = UserCacheFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.substr(FileNameStart(folder)), "brelm-unlock");
  EXPECT_TRUE(IsFolder(folder));
  // Reports stay on this machine: not in the roaming folder that holds the settings.
  EXPECT_NE(folder, UserSettingsFolder());
}
#else
TEST(PathsTest, UserCacheFolderFollowsTheXdgRules) {
  const fx::TTempDir dir;
  // Neither folder exists yet. Only the home folder is made below, so the first row needs the
  // function to create the xdg folder as well as the one inside it.
  const std::string xdg = dir / "xdg", home = dir / "home";
  struct TCase {
    const char* Name;
    std::optional<std::string> XdgCacheHome, Home;
    std::string Expected;
  };
  // A relative value would make the folder depend on the current one, so it counts as unset. With
  // no home to fall back on, the answer is empty.
  const TCase cases[] = {
      {"XDG_CACHE_HOME set", xdg, home, xdg + "/brelm-unlock"},
      {"XDG_CACHE_HOME unset", std::nullopt, home, home + "/.cache/brelm-unlock"},
      {"relative XDG_CACHE_HOME is ignored", std::string("cache"), home, home + "/.cache/brelm-unlock"},
      {"no home either", std::nullopt, std::nullopt, ""},
  };
  std::filesystem::create_directory(home);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both variables are set for each row, and the objects stay in scope until its checks are
    // done.
    const fx::TEnvironmentValue cache("XDG_CACHE_HOME", c.XdgCacheHome), homeValue("HOME", c.Home);
    EXPECT_EQ(UserCacheFolder(), c.Expected);
    // Created when missing, the base folder too.
    if (!c.Expected.empty()) {
      EXPECT_TRUE(IsFolder(c.Expected));
    }
  }
}

TEST(PathsTest, UserSettingsFolderFollowsTheXdgRules) {
  const fx::TTempDir dir;
  const std::string xdg = dir / "xdg", home = dir / "home";
  struct TCase {
    const char* Name;
    std::optional<std::string> XdgConfigHome, Home;
    std::string Expected;
  };
  // Unlike the cache folder, the answer is the base folder itself, with no program name added.
  const TCase cases[] = {
      {"XDG_CONFIG_HOME set", xdg, home, xdg},
      {"XDG_CONFIG_HOME unset", std::nullopt, home, home + "/.config"},
      {"relative XDG_CONFIG_HOME is ignored", std::string("relative/config"), home, home + "/.config"},
      {"no home either", std::nullopt, std::nullopt, ""},
  };
  std::filesystem::create_directory(home);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fx::TEnvironmentValue config("XDG_CONFIG_HOME", c.XdgConfigHome), homeValue("HOME", c.Home);
    EXPECT_EQ(UserSettingsFolder(), c.Expected);
    if (!c.Expected.empty()) {
      // The test never creates these folders, so this holds only if the call did. The third row
      // finds ".config" already there from the second.
      EXPECT_TRUE(IsFolder(c.Expected));
    }
  }
}
#endif

} // namespace
