// Files on Linux. Replacing a file keeps what the user had: its owner, group, mode, ACLs and
// extended attributes, its other names, the link that leads to it, and a file in a folder that
// takes no new file; a failed copy over the file keeps the new content. Interruptions: the
// clean-up handler takes only the signals that would end the program, so that what the caller
// ignores (nohup, trap '' INT) stays ignored, and the file size limit fails a write instead.
// Real files and folders; what needs root, another user, ACLs or a small file system is skipped
// with a message when missing.
#include "FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <functional>
#include <iterator>
#include <grp.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "../analysis/ResultFileFixtures.h"
#include "BoundSocket_linux.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;
constexpr uid_t OtherUser = 4321;

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// The value of an extended attribute, or "-" when the file has none of that name.
std::string Attribute(const std::string& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
  if (size < 0) return "-";
  value.resize(static_cast<std::size_t>(size));
  return value;
}

std::vector<std::string> TemporaryFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : fx::NamesIn(folder))
    if (name.starts_with(".brelm-unlock-")) names.push_back(name);
  return names;
}

bool RunCommand(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

// Unmounts what a test mounted, also when it fails part-way.
struct TMounted {
  std::string Path;
  ~TMounted() { ::umount(Path.c_str()); }
};

// Runs body as user "nobody" in a child process, whose exit code is body's; 77 when root
// cannot become that user.
int AsNobody(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(77);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(ReplacementTest, ReplacedFileKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  fx::TTempDir dir;
  const std::string path = dir / "out.csv";
  fx::WriteBytes(path, "old");
  ASSERT_EQ(::chown(path.c_str(), OtherUser, OtherUser), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  TFileReplacement replacement;
  ASSERT_TRUE(ReplaceFileContents(path, "new", replacement));
  const struct stat after = StatOf(path);
  EXPECT_EQ(after.st_uid, OtherUser);
  EXPECT_EQ(after.st_gid, OtherUser);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(fx::ReadBytes(path), "new");
  EXPECT_TRUE(TemporaryFilesIn(dir.Native()).empty());
}

TEST(ReplacementTest, FileOfAnotherUserIsWrittenInPlaceByOneWhoCannotGiveItAway) {
  if (::geteuid() != 0) GTEST_SKIP() << "setting up another user's file needs root";
  fx::TTempDir dir;
  // A folder where "nobody" may make files, and a file of another user that "nobody" may write
  // through its group.
  ASSERT_EQ(::chmod(dir.Native().c_str(), 0777), 0);
  const std::string path = dir / "out.csv";
  fx::WriteBytes(path, "old text, longer than the new");
  ASSERT_EQ(::chown(path.c_str(), OtherUser, Nobody), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
  const int result = AsNobody([&] {
    TFileReplacement replacement;
    return ReplaceFileContents(path, "new", replacement) ? 0 : 1;
  });
  if (result == 77) GTEST_SKIP() << "cannot change to user nobody";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(StatOf(path).st_uid, OtherUser);
  EXPECT_EQ(StatOf(path).st_gid, Nobody);
  EXPECT_EQ(fx::ReadBytes(path), "new");
  EXPECT_TRUE(TemporaryFilesIn(dir.Native()).empty());
}

TEST(ReplacementTest, ReplacedFileKeepsItsAclAndExtendedAttributes) {
  fx::TTempDir dir;
  const std::string path = dir / "out.csv";
  fx::WriteBytes(path, "old");
  if (!RunCommand("setfacl -m u:" + std::to_string(OtherUser) + ":rw '" + path + "'") ||
      !RunCommand("setfattr -n user.origin -v kept '" + path + "'"))
    GTEST_SKIP() << "setfacl or setfattr is missing, or the file system keeps no ACLs or user attributes";
  const std::string acl = Attribute(path, "system.posix_acl_access");
  ASSERT_NE(acl, "-");
  // A default ACL of the folder gives new files an ACL the other file must not gain.
  const std::string plain = dir / "plain.csv";
  fx::WriteBytes(plain, "old");
  ASSERT_TRUE(RunCommand("setfacl -d -m g:" + std::to_string(OtherUser) + ":rwx '" + dir.Native() + "'"));
  for (const std::string& file : {path, plain}) {
    TFileReplacement replacement;
    ASSERT_TRUE(ReplaceFileContents(file, "new", replacement));
    EXPECT_EQ(fx::ReadBytes(file), "new");
  }
  EXPECT_EQ(Attribute(path, "system.posix_acl_access"), acl);
  EXPECT_EQ(Attribute(path, "user.origin"), "kept");
  EXPECT_EQ(Attribute(plain, "system.posix_acl_access"), "-");
  EXPECT_TRUE(TemporaryFilesIn(dir.Native()).empty());
}

TEST(ReplacementTest, EveryNameOfAHardLinkedFileSeesTheNewText) {
  fx::TTempDir dir;
  const std::string path = dir / "out.csv", other = dir / "other.csv";
  fx::WriteBytes(path, "old text, longer than the new");
  fs::create_hard_link(path, other);
  const ino_t inode = StatOf(path).st_ino;
  TFileReplacement replacement;
  ASSERT_TRUE(ReplaceFileContents(path, "new", replacement));
  EXPECT_EQ(fx::ReadBytes(path), "new");
  EXPECT_EQ(fx::ReadBytes(other), "new");
  EXPECT_EQ(StatOf(path).st_ino, inode);
  EXPECT_EQ(StatOf(path).st_nlink, 2u);
  EXPECT_TRUE(TemporaryFilesIn(dir.Native()).empty());
}

TEST(ReplacementTest, DanglingLinkHasItsTargetCreatedAndStays) {
  fx::TTempDir dir;
  fs::create_directory(dir.Path() / "sub");
  struct Case {
    const char* Name;
    std::string Link;
    std::string Points; // what the link holds
    std::string Created;
  };
  const Case cases[] = {
      {"relative", dir / "r.html", "o2.csv", dir / "o2.csv"},
      {"through a second link", dir / "first.csv", "sub/second.csv", dir / "sub/made.csv"},
      {"absolute", dir / "abs.csv", dir / "sub/abs-target.csv", dir / "sub/abs-target.csv"},
  };
  fs::create_symlink("made.csv", dir.Path() / "sub/second.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::create_symlink(c.Points, c.Link);
    TFileReplacement replacement;
    ASSERT_TRUE(ReplaceFileContents(c.Link, "new", replacement));
    EXPECT_TRUE(fs::is_symlink(c.Link));
    EXPECT_EQ(fs::read_symlink(c.Link).string(), c.Points);
    EXPECT_EQ(fx::ReadBytes(c.Created), "new");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.Created)));
  }
  EXPECT_TRUE(TemporaryFilesIn(dir.Native()).empty());
}

TEST(ReplacementTest, LoopingLinkIsRefusedAndStays) {
  fx::TTempDir dir;
  const std::string self = dir / "self.csv", a = dir / "a.csv", b = dir / "b.csv";
  fs::create_symlink("self.csv", self);
  fs::create_symlink("b.csv", a);
  fs::create_symlink("a.csv", b);
  for (const std::string& path : {self, a}) {
    SCOPED_TRACE(path);
    TFileReplacement replacement;
    EXPECT_FALSE(replacement.Begin(path));
    EXPECT_EQ(replacement.LastError(), ELOOP);
    EXPECT_TRUE(fs::is_symlink(path));
  }
  std::string target;
  TSystemError error = 0;
  EXPECT_FALSE(FollowLinks(a, target, error));
  EXPECT_EQ(error, ELOOP);
  EXPECT_TRUE(TemporaryFilesIn(dir.Native()).empty());
}

// Root may make files in any folder, so the folder is one that user "nobody" may not write.
TEST(ReplacementTest, WritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "setting up the folder for user nobody needs root";
  fx::TTempDir dir;
  const std::string folder = dir / "locked", cache = dir / "cache";
  fs::create_directory(folder);
  fs::create_directory(cache);
  ASSERT_EQ(::chown(cache.c_str(), Nobody, Nobody), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const std::string path = folder + "/brelm-unlock.Ini";
  fx::WriteBytes(path, "old text, longer than the new");
  ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  enum : int { Saved = 0, NotSaved = 1, NewFileMade = 2, FolderNotNamed = 3 };
  const int result = AsNobody([&] {
    TFileReplacement replacement;
    if (!ReplaceFileContents(path, "new", replacement)) return int{NotSaved};
    // A new file cannot be made there, and the folder is what refuses it.
    TFileReplacement fresh;
    if (fresh.Begin(folder + "/new.csv")) return int{NewFileMade};
    return fresh.FailedFolder() == folder + "/" && fresh.LastError() == EACCES ? int{Saved} : int{FolderNotNamed};
  });
  ::unsetenv("XDG_CACHE_HOME");
  if (result == 77) GTEST_SKIP() << "cannot change to user nobody";
  EXPECT_EQ(result, Saved);
  EXPECT_EQ(fx::ReadBytes(path), "new");
  EXPECT_EQ(fx::NamesIn(folder), std::vector<std::string>{"brelm-unlock.Ini"});
  EXPECT_TRUE(fx::NamesIn(cache + "/brelm-unlock").empty());
}

// A file mounted on its own cannot be renamed over; it is written in place.
TEST(ReplacementTest, FileThatTheRenameCannotReplaceIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file needs root";
  fx::TTempDir dir;
  const std::string path = dir / "out.csv", source = dir / "mounted.csv";
  fx::WriteBytes(path, "old text, longer than the new");
  fx::WriteBytes(source, "old text, longer than the new");
  if (::mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot bind-mount a file here: " << std::strerror(errno);
  {
    const TMounted mounted{path};
    TFileReplacement replacement;
    ASSERT_TRUE(ReplaceFileContents(path, "new", replacement)) << SystemErrorText(replacement.LastError());
  }
  EXPECT_EQ(fx::ReadBytes(source), "new");
  EXPECT_EQ(TemporaryFilesIn(dir.Native()), std::vector<std::string>{});
}

TEST(ReplacementTest, CopyInPlaceThatFillsTheDiskKeepsTheNewContentAndNamesIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  fx::TTempDir dir;
  const std::string small = dir / "small";
  fs::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  const TMounted mounted{small};
  // A second name makes the file be written in place; the new content fits once beside the old.
  const std::string path = small + "/out.csv";
  fx::WriteBytes(path, std::string(100000, 'o'));
  fs::create_hard_link(path, small + "/other.csv");
  const std::string content(600000, 'n');
  TFileReplacement replacement;
  ASSERT_TRUE(replacement.Begin(path));
  ASSERT_TRUE(replacement.Write(content));
  EXPECT_FALSE(replacement.Commit());
  EXPECT_EQ(replacement.FailedStep(), TFileReplacement::TStep::CopyInPlace);
  EXPECT_EQ(replacement.LastError(), ENOSPC);
  const std::string kept = replacement.KeptFile();
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.substr(0, small.size() + 1), small + "/");
  EXPECT_EQ(fx::ReadBytes(kept), content);
  replacement.Discard();
  EXPECT_TRUE(fs::exists(kept)) << "the kept file is the user's now";
}

enum class TAction { Default, Ignored, Own, CleanUp };

void OwnHandler(int) {}

TAction ActionOf(int signal) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  if (current.sa_handler == SIG_DFL) return TAction::Default;
  if (current.sa_handler == SIG_IGN) return TAction::Ignored;
  return current.sa_handler == OwnHandler ? TAction::Own : TAction::CleanUp;
}

void SetAction(int signal, TAction action) {
  struct sigaction wanted {};
  wanted.sa_handler = action == TAction::Ignored ? SIG_IGN : action == TAction::Own ? OwnHandler : SIG_DFL;
  sigemptyset(&wanted.sa_mask);
  ::sigaction(signal, &wanted, nullptr);
}

// A pipe and a socket keep nothing written to them, as a device does; a link is judged by what
// it leads to.
TEST(FileSystemTest, SpecialFilesAreDevicesPipesAndSockets) {
  fx::TTempDir dir;
  const std::string file = dir / "file.txt", fifo = dir / "fifo", socketPath = dir / "socket";
  fx::WriteBytes(file, "x");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fx::TBoundSocket boundSocket(socketPath);
  ASSERT_TRUE(boundSocket.IsBound());
  const std::string linkToFifo = dir / "to-fifo", linkToFile = dir / "to-file";
  fs::create_symlink(fifo, linkToFifo);
  fs::create_symlink(file, linkToFile);
  struct TCase {
    std::string Path;
    bool Special;
  };
  const TCase cases[] = {{"/dev/null", true}, {fifo, true},        {socketPath, true},    {linkToFifo, true},
                         {file, false},       {linkToFile, false}, {dir.Native(), false}, {dir / "missing", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(IsSpecialFile(c.Path), c.Special);
  }
}

TEST(FileSystemTest, InterruptHandlerTakesOnlySignalsThatWouldEndTheProgram) {
  struct Case {
    const char* name;
    int signal;
    TAction before;
    TAction after;
  };
  const Case cases[] = {
      {"nohup", SIGHUP, TAction::Ignored, TAction::Ignored},
      {"trap '' INT", SIGINT, TAction::Ignored, TAction::Ignored},
      {"a parent ignoring SIGPIPE", SIGPIPE, TAction::Ignored, TAction::Ignored},
      {"trap '' TERM", SIGTERM, TAction::Ignored, TAction::Ignored},
      {"hang-up", SIGHUP, TAction::Default, TAction::CleanUp},
      {"Ctrl+C", SIGINT, TAction::Default, TAction::CleanUp},
      {"closed pipe", SIGPIPE, TAction::Default, TAction::CleanUp},
      {"kill", SIGTERM, TAction::Default, TAction::CleanUp},
      {"a handler of the program's own", SIGTERM, TAction::Own, TAction::Own},
      {"ulimit -f", SIGXFSZ, TAction::Default, TAction::Ignored},
      {"ulimit -f, caught", SIGXFSZ, TAction::Own, TAction::Own},
  };
  const int touched[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM, SIGXFSZ};
  struct sigaction saved[std::size(touched)];
  for (std::size_t i = 0; i < std::size(touched); ++i) ::sigaction(touched[i], nullptr, &saved[i]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int signal : touched) SetAction(signal, TAction::Default);
    SetAction(c.signal, c.before);
    RemoveTemporaryFilesOnInterrupt();
    EXPECT_EQ(ActionOf(c.signal), c.after);
  }
  for (std::size_t i = 0; i < std::size(touched); ++i) ::sigaction(touched[i], &saved[i], nullptr);
}

} // namespace
