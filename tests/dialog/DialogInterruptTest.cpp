// The built dialog takes an interruption as the command line does: a logout's SIGTERM first
// removes the temporary files of the replacements under way, then ends the program. Read from
// the running program's signal masks, as no run can be started from outside.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The mask of a "SigCgt:" or "SigIgn:" line of /proc/<pid>/status.
std::uint64_t SignalMask(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(name + ":")) return std::stoull(line.substr(name.size() + 1), nullptr, 16);
  return 0;
}

bool HasSignal(std::uint64_t mask, int signal) { return (mask >> (signal - 1)) & 1; }

TEST(DialogInterruptTest, TerminationIsCaughtForTheCleanUpAndStillEndsTheDialog) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "QT_DEBUG_PLUGINS=1"};
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = BRELM_DIALOG_PATH;
  char* argv[] = {program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, BRELM_DIALOG_PATH, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  ASSERT_EQ(spawned, 0);
  // Qt reports loading its platform plugin, which the application does after main's first lines.
  char first = 0;
  ASSERT_EQ(::read(pipeEnds[0], &first, 1), 1);
  const std::uint64_t caught = SignalMask(pid, "SigCgt"), ignored = SignalMask(pid, "SigIgn");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    EXPECT_TRUE(HasSignal(caught, signal));
  }
  // Past the size limit a write fails, and the run removes its temporary file.
  EXPECT_TRUE(HasSignal(ignored, SIGXFSZ));
  ::kill(pid, SIGTERM);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::close(pipeEnds[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

} // namespace
