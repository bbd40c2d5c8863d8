// Faults from outside the program: a full device, files that cannot be opened or read, a
// result folder that vanishes during a run, and result files with bytes or sizes that no game
// writes. Each ends in a clear error or a correct result, and no file is left open.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "../platform/BoundSocket_linux.h"
#include "AnalysisRunUnit.h"
#include "BrelmErrors.h"
#include "BrelmLibraryUnit.h"
#include "ResultFileFixtures.h"
#include "UnlockAnalysisUnit.h"
#include "TextEncoding.h"

namespace {

using fx::TEvent;

constexpr std::string_view CannotWrite = " に書き込めません";
constexpr std::string_view FinishedHead = "解析を終了し、「";

// A run that takes quadratic time over these inputs lasts hours; linear time takes seconds,
// even in a sanitizer build.
constexpr std::chrono::seconds LinearTimeBound{120};

std::size_t OpenFileCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string Event(const TEvent& e) { return fx::EventText(e); }

const TEvent AliceOpens{.Name = std::string(fx::Alice)};
const TEvent BobOpens{.Name = std::string(fx::Bob), .Level = "5", .Trap = std::string(fx::Pebbles), .Chance = "",
                      .Failed = true};

// The parts of a record that an event sets, one text, so that a failure shows both sides.
std::string Show(const TUnlockAnalysis& r) {
  return "[" + r.CharaName + "] " + std::to_string(r.BoxLevel) + " [" + r.TrapType + "] " +
         std::to_string(r.Probability) + " " + (r.Unlocked ? "unlocked" : "failed") + " [" + r.Contents + "]";
}
std::string Show(const TEvent& e) {
  TUnlockAnalysis r;
  r.CharaName = e.Name;
  r.BoxLevel = std::stoi(e.Level);
  r.TrapType = e.Trap;
  r.Probability = e.Chance.empty() ? PredictionHitProbability : std::stoi(e.Chance);
  r.Unlocked = !e.Failed;
  r.Contents = e.Item;
  return Show(r);
}

class TQuietProgress : public TAnalysisProgress {
public:
  void EnableControls(bool) override {}
  void ShowStatus(const std::string& text) override { LastStatus = text; }
  void PumpMessages() override {
    ++Pumps;
    if (OnPump) OnPump(Pumps);
  }
  void PlayBeep() override {}

  std::function<void(int)> OnPump; // called with the number of the pump, from 1
  std::string LastStatus;
  int Pumps = 0;
};

class FaultTest : public testing::Test {
protected:
  FaultTest() {
    Options.ResultDir = Dir.Path().string();
    Options.OutputFile = Out / "out.csv";
    Options.ColumnOrder.assign(std::begin(fx::Columns), std::end(fx::Columns));
  }

  std::string Put(std::string_view name, std::string_view content) {
    fx::WriteBytes(Dir / name, content);
    return Dir / name;
  }

  // What the run does as user "nobody", in a child process: root passes every permission check.
  enum TNobodyRun : int { Raised = 0, NotRaised = 1, WrongError = 2, StillPrivileged = 4, Lost = 5 };
  // Raised when the run raises EInOutError for file with the system's "permission denied".
  TNobodyRun RunAsNobody(const std::string& file) const {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(StillPrivileged);
      try {
        TQuietProgress progress;
        RunAnalysis(Options, progress);
        ::_exit(NotRaised);
      } catch (const EInOutError& error) {
        const bool named =
            error.FileName() == file && std::string(error.what()).find(std::strerror(EACCES)) != std::string::npos;
        ::_exit(named ? Raised : WrongError);
      }
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return Lost;
    return static_cast<TNobodyRun>(WEXITSTATUS(status));
  }

  fx::TTempDir Dir;
  fx::TTempDir Out;
  TAnalysisOptions Options;
  TUnlockAnalysisList Records;
};

TEST_F(FaultTest, FullDeviceReportsTheWriteErrorAndLeavesNoFileOpen) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* name;
    int events;
  };
  const Case cases[] = {
      {"one line, written out when the file is closed", 1},
      {"enough lines to fill the write buffer during the run", 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string events;
    for (int i = 0; i < c.events; ++i) events += Event(AliceOpens) + "\n";
    Put("rep_1.html", events);
    Options.OutputFile = "/dev/full";
    TQuietProgress progress;
    const std::size_t openBefore = OpenFileCount();
    try {
      RunAnalysis(Options, progress);
      ADD_FAILURE() << "no input-output error";
    } catch (const EInOutError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.substr(0, 9), "/dev/full");
      EXPECT_NE(message.find(CannotWrite), std::string::npos) << message;
      EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos) << message;
      EXPECT_EQ(error.FileName(), "/dev/full");
    }
    EXPECT_EQ(OpenFileCount(), openBefore);
    // Nothing was saved, so nothing says it was.
    EXPECT_FALSE(progress.LastStatus.starts_with(FinishedHead)) << progress.LastStatus;
  }
}

TEST_F(FaultTest, ResultFileThatFailsToReadRaisesInOutErrorAndLeavesNoFileOpen) {
  // The first page of a process's memory is never mapped, so reading it fails, for root too.
  const std::string memoryPath = Dir / "rep_memory.html";
  std::filesystem::create_symlink("/proc/self/mem", memoryPath);

  const std::size_t openBefore = OpenFileCount();
  try {
    AnalyzeResultFile(memoryPath, Records);
    ADD_FAILURE() << "no input-output error from the scan";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.FileName(), memoryPath);
  }
  TBrelmCharaList statuses;
  try {
    ReadCharaStatus(memoryPath, &statuses, "", true);
    ADD_FAILURE() << "no input-output error from the status reader";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.FileName(), memoryPath);
  }
  EXPECT_EQ(OpenFileCount(), openBefore);
}

// Runs call in a child process that is killed after a few seconds; true when it returned in
// time and call returned true.
bool FinishesInTime(const std::function<bool()>& call) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(10);
    ::_exit(call() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FaultTest, EntriesThatAreNoRegularFilesArePassedOverWithoutWaiting) {
  const std::string fifo = Dir / "rep_5.html";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = Dir / "rep_z.html";
  std::filesystem::create_symlink("/dev/zero", zero);
  const std::string socketPath = Dir / "rep_socket.html";
  const fx::TBoundSocket boundSocket(socketPath);
  ASSERT_TRUE(boundSocket.IsBound());

  for (const std::string& path : {fifo, zero, socketPath}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(FinishesInTime([&] {
      TUnlockAnalysisList records;
      return AnalyzeResultFile(path, records) == 0 && records.empty();
    }));
    EXPECT_TRUE(FinishesInTime([&] {
      TBrelmCharaList statuses;
      return !ReadCharaStatus(path, &statuses, "", true);
    }));
  }
}

TEST_F(FaultTest, RunPassesOverAPipeAndTakesALinkedPipeForAMissingFile) {
  Put("rep_1.html", Lines({Event(AliceOpens), fx::InvitationLine("rep_5.html")}));
  const std::string fifo = Dir / "rep_5.html";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(FinishesInTime([&] {
    TQuietProgress progress;
    RunAnalysis(Options, progress);
    return true;
  }));
  // The linked status is missing, so the status columns are zero.
  const std::string output = fx::ReadBytes(Options.OutputFile);
  EXPECT_EQ(output.find("\"rep_1.html\",\"" + std::string(fx::Alice) + "\",0,0,0,0,"), 0u) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

TEST_F(FaultTest, ResultFileWithoutReadPermissionRaisesInOutError) {
  const std::string path = Put("rep_1.html", Lines({Event(AliceOpens)}));
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // Root reads whatever the permission bits say, so the scan runs in a child process that
  // gives up root for "nobody" first; the folder must let that user reach the file.
  std::filesystem::permissions(Dir.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  enum : int { Raised = 0, NotRaised = 1, WrongFile = 2, FileLeftOpen = 3, StillPrivileged = 4 };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(StillPrivileged);
    const std::size_t openBefore = OpenFileCount();
    try {
      TUnlockAnalysisList records;
      AnalyzeResultFile(path, records);
      ::_exit(NotRaised);
    } catch (const EInOutError& error) {
      if (error.FileName() != path || std::string(error.what()).find(std::strerror(EACCES)) == std::string::npos)
        ::_exit(WrongFile);
      ::_exit(OpenFileCount() == openBefore ? Raised : FileLeftOpen);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == StillPrivileged) GTEST_SKIP() << "running as root and cannot change to user nobody";
  EXPECT_EQ(WEXITSTATUS(status), Raised);
}

TEST_F(FaultTest, FolderThatCannotBeListedFailsTheRunAndKeepsTheOldOutput) {
  Put("rep_1.html", Lines({Event(AliceOpens)}));
  fx::WriteBytes(Options.OutputFile, "old\r\n");
  // The output's folder must take new files from user "nobody" too.
  std::filesystem::permissions(Out.Path(), std::filesystem::perms::all);
  ::chmod(Options.OutputFile.c_str(), 0666);
  struct Case {
    const char* name;
    mode_t mode;
  };
  const Case cases[] = {{"entries reachable but not listable", 0711}, {"no access at all", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::chmod(Dir.Path().c_str(), c.mode), 0);
    const TNobodyRun run = RunAsNobody(Options.ResultDir);
    ::chmod(Dir.Path().c_str(), 0700);
    if (run == StillPrivileged) GTEST_SKIP() << "running as root and cannot change to user nobody";
    EXPECT_EQ(run, Raised);
    EXPECT_EQ(fx::ReadBytes(Options.OutputFile), "old\r\n");
    EXPECT_EQ(fx::NamesIn(Out.Native()), std::vector<std::string>{"out.csv"});
  }
}

TEST_F(FaultTest, ResultFileInAFolderThatCanBeListedButNotSearchedFailsTheRun) {
  const std::string path = Put("rep_1.html", Lines({Event(AliceOpens)}));
  fx::WriteBytes(Options.OutputFile, "old\r\n");
  std::filesystem::permissions(Out.Path(), std::filesystem::perms::all);
  ::chmod(Options.OutputFile.c_str(), 0666);
  // Others may read the names but reach no file through them.
  ASSERT_EQ(::chmod(Dir.Path().c_str(), 0744), 0);
  const TNobodyRun run = RunAsNobody(path);
  ::chmod(Dir.Path().c_str(), 0700);
  if (run == StillPrivileged) GTEST_SKIP() << "running as root and cannot change to user nobody";
  EXPECT_EQ(run, Raised);
  EXPECT_EQ(fx::ReadBytes(Options.OutputFile), "old\r\n");
}

TEST_F(FaultTest, LineTooLongForTheMemoryLeftNamesTheFileAndLine) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's allocator ends the process instead of raising std::bad_alloc";
#endif
  // 64 MiB on the second line, read under an address-space limit 48 MiB above what is in use.
  const std::string path = Put("rep_1.html", "<HTML>\n" + std::string(64u << 20, 'a'));
  struct Case {
    const char* name;
    std::function<void()> read;
  };
  const Case cases[] = {
      {"a result file",
       [&] {
         TUnlockAnalysisList records;
         AnalyzeResultFile(path, records);
       }},
      {"a linked status file",
       [&] {
         TBrelmCharaList charas;
         ReadCharaStatus(path, &charas, std::string(fx::Alice), false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enum : int { Named = 0, NotRaised = 1, WrongError = 2, OtherError = 3, NoLimit = 4 };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::ifstream statm("/proc/self/statm");
      std::uint64_t pages = 0;
      if (!(statm >> pages)) ::_exit(NoLimit);
      const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (48u << 20);
      const rlimit memory{limit, limit};
      if (::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(NoLimit);
      try {
        c.read();
        ::_exit(NotRaised);
      } catch (const EOutOfMemory& error) {
        const bool named = error.FileName() == path && error.LineNumber() == 2 &&
                           std::string(error.what()) == "\xE3\x83\xA1\xE3\x83\xA2\xE3\x83\xAA\xE3\x81\x8C"
                                                        "\xE8\xB6\xB3\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93"; // メモリが足りません
        ::_exit(named ? Named : WrongError);
      } catch (...) {
        ::_exit(OtherError);
      }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == NoLimit) GTEST_SKIP() << "the address space cannot be limited here";
    EXPECT_EQ(WEXITSTATUS(status), Named);
  }
}

TEST_F(FaultTest, RunWhereNoThreadCanStartIsMadeOnTheCallingThread) {
  for (int i = 0; i < 4; ++i) Put("rep_" + std::to_string(i) + ".html", Lines({Event(AliceOpens)}));
  std::filesystem::permissions(Out.Path(), std::filesystem::perms::all);
  std::filesystem::permissions(Dir.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
  Options.Jobs = 4;
  // The limit binds only a user other than root, who alone may then run this process.
  enum : int { Written = 0, Raised = 1, Unlimited = 2, StillPrivileged = 4 };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(StillPrivileged);
    const rlimit one{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &one) != 0) ::_exit(Unlimited);
    try {
      std::thread([] {}).join();
      ::_exit(Unlimited);
    } catch (const std::system_error&) {
    }
    try {
      TQuietProgress progress;
      RunAnalysis(Options, progress);
    } catch (const std::exception&) {
      ::_exit(Raised);
    }
    ::_exit(Written);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == StillPrivileged) GTEST_SKIP() << "running as root and cannot change to user nobody";
  if (WEXITSTATUS(status) == Unlimited) GTEST_SKIP() << "user nobody can start threads beyond the limit here";
  ASSERT_EQ(WEXITSTATUS(status), Written);
  const std::string output = fx::ReadBytes(Options.OutputFile);
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 4) << output;
}

TEST_F(FaultTest, ResultFolderThatIsNoFolderFailsTheRun) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    int error;
  };
  const Case cases[] = {
      {"a file", [](const std::string& path) { fx::WriteBytes(path, "x"); }, ENOTDIR},
      {"a link to itself", [](const std::string& path) { std::filesystem::create_symlink(path, path); }, ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options.ResultDir = Dir / c.name;
    c.make(Options.ResultDir);
    TQuietProgress progress;
    try {
      RunAnalysis(Options, progress);
      ADD_FAILURE() << "no input-output error";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.FileName(), Options.ResultDir);
      EXPECT_NE(std::string(error.what()).find(std::strerror(c.error)), std::string::npos) << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(Options.OutputFile));
  }
}

TEST_F(FaultTest, ResultFolderRemovedDuringTheRunEndsTheRunNormally) {
  struct Case {
    const char* name;
    int removeAtPump; // two entries are listed (two pumps), then one pump per line written
    std::string output;
  };
  const auto row = [](std::string_view name, std::string_view trap, std::string_view chance, std::string_view result,
                      std::string_view level) {
    return "\"rep_1.html\",\"" + std::string(name) + "\",0,0,0,0," + std::string(level) + ",\"" + std::string(trap) +
           "\"," + std::string(chance) + ",\"" + std::string(result) + "\",\"" + std::string(fx::Herb) + "\"\r\n";
  };
  const std::string disarmed = "\x89\xF0\x8F\x9C", failed = "\x8E\xB8\x94s"; // 解除, 失敗
  const Case cases[] = {
      {"while the folder is listed", 1, ""},
      {"after the first line is written",
       3,
       row(fx::Alice, fx::Needle, "85", disarmed, "3") +
           row(fx::Bob, fx::Pebbles, "\"" + std::string(fx::PredictionHit) + "\"", failed, "5")},
  };
  // Files read ahead on other threads may be read before the removal; one thread reads each
  // file just before its lines, which times the removal exactly.
  for (const unsigned jobs : {1u, 3u}) {
    Options.Jobs = jobs;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", jobs " + std::to_string(jobs));
      Put("rep_1.html", Lines({Event(AliceOpens), Event(BobOpens)}));
      Put("rep_2.html", Lines({Event(AliceOpens)}));
      TQuietProgress progress;
      progress.OnPump = [&](int pump) {
        if (pump == c.removeAtPump) std::filesystem::remove_all(Dir.Path());
      };
      const std::size_t openBefore = OpenFileCount();
      RunAnalysis(Options, progress);
      EXPECT_EQ(OpenFileCount(), openBefore);
      const std::string output = fx::ReadBytes(Options.OutputFile);
      if (jobs == 1) {
        EXPECT_EQ(output, c.output);
      } else {
        EXPECT_TRUE(output.starts_with(c.output)) << "the lines written before the removal come first";
      }
      EXPECT_TRUE(progress.LastStatus.starts_with(FinishedHead)) << progress.LastStatus;
      std::filesystem::create_directory(Dir.Path());
    }
  }
}

TEST_F(FaultTest, InvalidShiftJisBytesAreCarriedAsTheyAre) {
  // Bytes that start no double-byte character, a lead byte with nothing after it, and a lead
  // byte that swallows the first byte of the chest sentence so that the line holds no event.
  const TEvent oddName{.Name = "\x80\xA0\xFD\xFE\xFF" "Al"};
  const TEvent leadBeforeTrapEnd{.Name = std::string(fx::Bob), .Trap = std::string(fx::Needle) + "\x83"};
  const std::string file = Lines({Event(oddName), "<P>\x83", Event(AliceOpens), "<P>\x8A" + std::string(fx::ChestOpened),
                                  Event(leadBeforeTrapEnd), "\xFF\xFE\x81"});
  ASSERT_EQ(AnalyzeResultFile(Put("rep_1.html", file), Records), 3);
  EXPECT_EQ(Show(Records[0]), Show(oddName));
  EXPECT_EQ(Show(Records[1]), Show(AliceOpens));
  EXPECT_EQ(Show(Records[2]), Show(leadBeforeTrapEnd));
}

TEST_F(FaultTest, NulBytesAreOrdinaryBytes) {
  const TEvent nulName{.Name = std::string("A\0l", 3), .Item = std::string("\0", 1) + std::string(fx::Herb)};
  const TEvent nulLevel{.Name = std::string(fx::Carol), .Level = std::string("3\0", 2)};
  const std::string file = Lines({Event(nulName), std::string(100, '\0'), Event(AliceOpens), Event(nulLevel)});
  const std::string path = Put("rep_1.html", file);
  const std::size_t openBefore = OpenFileCount();
  try {
    AnalyzeResultFile(path, Records);
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError& error) {
    // The whole message survives being shown as a C string.
    EXPECT_EQ(std::string(error.what()), Cp932ToUtf8("'3?'" + std::string(fx::NotAnInteger)));
    EXPECT_EQ(error.LineNumber(), 4);
  }
  EXPECT_EQ(OpenFileCount(), openBefore);
  ASSERT_EQ(Records.size(), 2u);
  EXPECT_EQ(Show(Records[0]), Show(nulName));
  EXPECT_EQ(Show(Records[1]), Show(AliceOpens));
}

TEST_F(FaultTest, FiftyMegabyteLineIsScannedInLinearTime) {
  constexpr std::size_t Size = 50u << 20;
  struct Case {
    const char* name;
    std::string file;
    std::size_t records;
    std::int32_t eno; // of the last record
  };
  const std::string event = Event(AliceOpens);
  const auto repeat = [](std::string text, std::string_view piece) {
    while (text.size() + piece.size() <= Size) text += piece;
    return text;
  };
  // After one event: tag starts, lead bytes and case variants of every marker that the
  // parsers search for, none of them complete.
  const std::string fragments = "\x81\x81\x81<p<P<br<Font<FONT<td<b>\x95\xF3\x94\xA0\x82\xF0" "A\x83";
  // A status table on one line, padded with cells of font tags and "(Master)" that the status
  // parser strips before it reads the four rows at the end.
  const std::string padding = "<td><FONT color=red>x</font></td><Td>(master)</TD>";
  std::string events = repeat("", event);
  const std::size_t eventCount = events.size() / event.size();
  const Case cases[] = {
      {"events from end to end", std::move(events), eventCount, 0},
      {"one event, then fragments of markup", repeat(event, fragments), 1, 0},
      {"one event, then a status table on one line",
       Lines({event, "<A NAME=\"END1\">", "<B>" + std::string(fx::Alice) + "</B>"}) + repeat("<TABLE>", padding) +
           fx::StatusRows("12", "15", "4", "30") + "</TABLE>\n",
       1, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Put("rep_1.html", c.file);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(AnalyzeResultFile(path, Records), static_cast<std::int32_t>(c.records));
    EXPECT_LT(std::chrono::steady_clock::now() - start, LinearTimeBound);
    EXPECT_EQ(Show(Records.back()), Show(AliceOpens));
    EXPECT_EQ(Records.back().ENo, c.eno);
  }
}

TEST_F(FaultTest, EventsWhoseItemsAllRunToOneFarItemSentenceAreRefused) {
  // With no ">" anywhere, each event's item runs up to the one item sentence at the end of its
  // line: 13,000 events on 585 kB would hold 3.8 GB of items, and lines of 700 events 11 MB
  // each. Both end in an error long before memory runs out.
  const std::string event = std::string(fx::LevelMark) + "1" + std::string(fx::ChestOpened) +
                            std::string(fx::TrapEnd) + "xxx" + std::string(fx::PredictionHit);
  const auto line = [&](int events) {
    std::string text;
    for (int i = 0; i < events; ++i) text += event;
    return text + std::string(fx::ItemObtained);
  };
  struct Case {
    const char* name;
    std::string file;
    std::size_t kept; // records of the lines read before the error
  };
  std::string manyLines;
  for (int i = 0; i < 20; ++i) manyLines += line(700) + "\n";
  const Case cases[] = {
      {"one line", line(13000) + "\n", 0},
      {"lines within their own bound, together beyond the file's", manyLines, 1400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Put("rep_1.html", c.file);
    const std::size_t openBefore = OpenFileCount();
    try {
      AnalyzeResultFile(path, Records);
      ADD_FAILURE() << "no input-output error";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.FileName(), path);
      EXPECT_NE(std::string(error.what()).find(std::strerror(EFBIG)), std::string::npos) << error.what();
    }
    EXPECT_EQ(Records.size(), c.kept);
    EXPECT_EQ(OpenFileCount(), openBefore);
  }
}

TEST_F(FaultTest, HundredThousandEventsInOneFileAllGetTheirStatus) {
  constexpr int Events = 100000, Names = 100;
  std::string file = fx::DateLine("12", "3") + "\n";
  const auto name = [](int i) { return std::string(fx::Alice) + std::to_string(i); };
  for (int i = 0; i < Events; ++i) file += Event(TEvent{.Name = name(i % Names)}) + "\n";
  for (int i = 0; i < Names; ++i)
    file += fx::StatusSection("END" + std::to_string(i), name(i), std::to_string(1000 + i), "15", "4", "30");
  const std::string path = Put("rep_1.html", file);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(AnalyzeResultFile(path, Records), Events);
  EXPECT_LT(std::chrono::steady_clock::now() - start, LinearTimeBound);
  for (int i = 0; i < Events; i += 9973) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Records[i].CharaName, name(i % Names));
    EXPECT_EQ(Records[i].ENo, 1000 + i % Names);
    EXPECT_EQ(Records[i].Year * 100 + Records[i].Month, 1203);
  }
}

TEST_F(FaultTest, ManyOpenersAndALongStatusSectionAreScannedInLinearTime) {
  // Every line of a section before its table is searched for the collected names in bold; one
  // search per name and line took time openers times lines. Against the same file with a
  // single opener, many openers may cost a little more, not a multiple.
  constexpr int Events = 50000, BoldLines = 50000;
  const auto scan = [&](const std::function<std::string(int)>& opener) {
    std::string file;
    for (int i = 0; i < Events; ++i) file += Event(TEvent{.Name = opener(i)}) + "\n";
    // The table's name is the first in bold, on the anchor line, which is not searched.
    file += "<A NAME=\"END1\"><B>" + opener(7) + "</B>\n";
    for (int i = 0; i < BoldLines; ++i) file += "<B>" + std::string(fx::Bob) + "</B>\n";
    file += "<B>" + opener(7) + "</B>\n<TABLE>\n" + fx::StatusRows("77", "15", "4", "30") + "</TABLE>\n";
    const std::string path = Put("rep_1.html", file);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(AnalyzeResultFile(path, Records), Events);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(Records.at(7).ENo, 77);
    return elapsed;
  };
  const auto oneOpener = scan([](int) { return std::string("N7"); });
  const auto manyOpeners = scan([](int i) { return "N" + std::to_string(i); });
  EXPECT_EQ(Records.at(8).ENo, 0);
  EXPECT_LT(manyOpeners, 10 * oneOpener + std::chrono::seconds(1));
}

} // namespace
