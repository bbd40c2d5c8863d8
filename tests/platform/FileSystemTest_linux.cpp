// Interruptions on Linux: the clean-up handler takes only the signals that would end the
// program, so that what the caller ignores (nohup, trap '' INT) stays ignored, and the file size
// limit fails a write instead of ending the program.
#include <gtest/gtest.h>

#include <csignal>
#include <iterator>

#include "FileSystem.h"

namespace {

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
