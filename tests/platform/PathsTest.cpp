// Where a path's last component starts and how folders and names join: each system's own
// separators.
#include <gtest/gtest.h>

#include <string>

#include "Paths.h"

namespace {

struct TCase {
  const char* Path;
  std::size_t Start;
};

TEST(PathsTest, FileNameStart) {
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
  EXPECT_EQ(JoinPath("C:", "rep_1.html"), "C:rep_1.html");
#else
  EXPECT_EQ(JoinPath("/home/player", "rep_1.html"), "/home/player/rep_1.html");
  EXPECT_EQ(JoinPath("/", "rep_1.html"), "/rep_1.html");
#endif
  EXPECT_EQ(JoinPath("", "rep_1.html"), "rep_1.html");
}

} // namespace
