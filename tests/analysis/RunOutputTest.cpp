// The output of a run is the user's file: outputs that would overwrite or feed the result files
// are refused before anything is written, and runs that write one file at once leave the whole
// file of one of them.
#include "AnalysisRunUnit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DelimitedOutput.h"
#include "ResultFileFixtures.h"

namespace {

// Runs RunAnalysis over small result folders built with the fx helpers and checks which files
// exist afterwards and what they hold. The RunOutput fixture gives each test two new temporary
// folders, one for result files and one for outputs, plus options that the test completes before
// running. A refused run must raise EOutputRefused and leave both folders as they were; an
// accepted one returns, and the test reads its output back. TCountingProgress supplies the
// callbacks a run needs and counts the calls to EnableControls, so a count of zero shows that the
// run was turned away before it reached the controls.
class TCountingProgress final : public TAnalysisProgress {
public:
  void EnableControls(bool) override { ++ControlChanges; }
  void ShowStatus(const std::string&) override {}
  void PumpMessages() override {}
  void PlayBeep() override {}

  int ControlChanges = 0;
};

// The trailing space belongs to the message: the path follows it directly, and one test compares
// the whole text.
constexpr std::string_view OutputHead = "出力先 ";

class RunOutput : public testing::Test {
protected:
  // The members are constructed before this body runs, so both folders exist when the files are
  // written. Each file holds one event with TEvent's defaults, Alice's in rep_1.html and Bob's in
  // rep_2.html.
  RunOutput() {
    Options.ResultDir = Dir.Native();
    Options.ColumnOrder = ColumnNames();
    fx::WriteBytes(Dir / "rep_1.html", fx::EventText({.Name = std::string(fx::Alice)}) + "\n");
    fx::WriteBytes(Dir / "rep_2.html", fx::EventText({.Name = std::string(fx::Bob)}) + "\n");
  }

  fx::TTempDir Dir;
  // Kept apart from Dir so that a listing of either folder can be compared with an exact set of
  // names.
  fx::TTempDir Out;
  TAnalysisOptions Options;
};

TEST_F(RunOutput, OutputsThatWouldOverwriteOrFeedTheResultFilesAreRefused) {
  // The link gives rep_2.html a second name that shares nothing with the first, so comparing paths
  // cannot find the clash. It must exist before the names in Out are recorded below.
  std::filesystem::create_hard_link(fx::PathOf(Dir / "rep_2.html"), fx::PathOf(Out / "linked.csv"));
  struct Case {
    const char* name;
    std::string output;
    std::string report;
    std::string named; // a path the message names besides the output
  };
  const std::string elsewhere = Out / "o.csv";
  // Some of these files do not exist, such as rep_zzz.html: there the name alone must have the
  // output refused. The spelling through "../" works because both temporary folders have the same
  // parent, and its REP and HTM check that case makes no difference.
  std::vector<Case> cases = {
      {"the output is a result file", Dir / "rep_1.html", "", Dir / "rep_1.html"},
      {"the output is a hard link to a result file", Out / "linked.csv", "", Dir / "rep_2.html"},
      {"the output would be read as a result file", Dir / "rep_zzz.html", "", ""},
      {"the same, spelt through another folder", Out / ("../" + fx::NativeOf(fx::PathOf(Dir.Native()).filename()) +
                                                        "/REP_new.HTM"),
       "", ""},
      {"the report is a result file", elsewhere, Dir / "rep_1.html", Dir / "rep_1.html"},
      {"the report would be read as a result file", elsewhere, Dir / "rep_3.htm", ""},
      {"the report is the output", elsewhere, Out / "./o.csv", elsewhere},
  };
#ifdef _WIN32
  // Other spellings of one file that Windows opens: a name without its trailing dots and
  // spaces, and a path through the device space. And names Windows may open as a device.
  const std::string deviceSpace = "\\\\.\\";
  // Added for Windows alone, because elsewhere a trailing dot or space makes a different file
  // name. The message must still give the plain spelling of the file that is hit.
  cases.insert(cases.end(), {
      {"the report is the output with a trailing dot", elsewhere, elsewhere + ".", elsewhere},
      {"the report is the output with a trailing space", elsewhere, elsewhere + " ", elsewhere},
      {"the output through the device space is a result file", deviceSpace + (Dir / "rep_1.html"), "",
       Dir / "rep_1.html"},
      {"the report through the device space is the output", elsewhere, deviceSpace + elsewhere, elsewhere},
      {"the same, spelt with slashes", elsewhere, "//./" + elsewhere, elsewhere},
      {"the output is a device's name with an extension", Out / "COM1.csv", "", ""},
      {"the report is a device's name with an extension", elsewhere, Out / "aux.html", ""},
  });
#endif
  // Recorded once, before any case runs, so every case is held to the same untouched state.
  const std::string before1 = fx::ReadBytes(Dir / "rep_1.html"), before2 = fx::ReadBytes(Dir / "rep_2.html");
  const std::vector<std::string> outNames = fx::NamesIn(Out.Native());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Options is shared by the cases, so both fields are set each time; a report left over from an
    // earlier case could be what gets refused.
    Options.OutputFile = c.output;
    Options.ReportFile = c.report;
    TCountingProgress progress;
    try {
      RunAnalysis(Options, progress);
      // ADD_FAILURE does not leave the loop, so the checks on the files below still tell what the
      // run did.
      ADD_FAILURE() << "not refused";
    } catch (const EOutputRefused& error) {
      const std::string message = error.what();
      EXPECT_TRUE(message.starts_with(OutputHead)) << message;
      // Where a case has a report, the report is the one at fault, since its output path is
      // acceptable by itself.
      EXPECT_NE(message.find(c.report.empty() ? c.output : c.report), std::string::npos) << message;
      if (!c.named.empty()) {
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
      }
    }
    EXPECT_EQ(progress.ControlChanges, 0) << "no run happened";
    EXPECT_EQ(fx::ReadBytes(Dir / "rep_1.html"), before1);
    EXPECT_EQ(fx::ReadBytes(Dir / "rep_2.html"), before2);
    // The exact list also catches a newly made rep_zzz.html or a temporary file left behind.
    EXPECT_EQ(fx::NamesIn(Dir.Native()), (std::vector<std::string>{"rep_1.html", "rep_2.html"}));
    EXPECT_EQ(fx::NamesIn(Out.Native()), outNames);
  }
}

// Among many result files, looked at on several threads, the message names the first result
// file in the run's order that is an output.
TEST_F(RunOutput, TheFirstResultFileThatIsAnOutputIsNamed) {
  for (int i = 3; i < 1200; ++i) fx::WriteBytes(Dir / ("rep_" + std::to_string(i) + ".html"), "");
  // The output is linked to the later file, rep_900.html, and the report to the earlier one,
  // rep_700.html. The message must therefore be about the report, even if a thread comes upon
  // rep_900.html first.
  std::filesystem::create_hard_link(fx::PathOf(Dir / "rep_900.html"), fx::PathOf(Out / "o.csv"));
  std::filesystem::create_hard_link(fx::PathOf(Dir / "rep_700.html"), fx::PathOf(Out / "report.html"));
  Options.OutputFile = Out / "o.csv";
  Options.ReportFile = Out / "report.html";
  for (const unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    Options.Jobs = jobs;
    TCountingProgress progress;
    try {
      RunAnalysis(Options, progress);
      ADD_FAILURE() << "not refused";
    } catch (const EOutputRefused& error) {
      EXPECT_EQ(error.what(), std::string(OutputHead) + (Out / "report.html") + " は結果ファイル " +
                                  (Dir / "rep_700.html") + " と同じファイルです");
    }
  }
}

// The counterpart of the refusals: an exception from RunAnalysis is not caught here and fails the
// test.
TEST_F(RunOutput, OutputsBesideTheResultFilesUnderOtherNamesAreTaken) {
  struct Case {
    const char* name;
    std::string output;
    std::string report;
  };
  const Case cases[] = {
      {"a CSV file in the result folder", Dir / "out.csv", Dir / "report.html"},
      {"a name that only begins like a result file", Dir / "rep_out.csv", ""},
      {"a result file's name in another folder", Out / "rep_1.html", Out / "rep_2.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options.OutputFile = c.output;
    Options.ReportFile = c.report;
    TCountingProgress progress;
    RunAnalysis(Options, progress);
    // ReadBytes raises when the file is missing, so this checks that the output exists as well as
    // that it has content.
    EXPECT_FALSE(fx::ReadBytes(c.output).empty());
    std::filesystem::remove(fx::PathOf(c.output));
  }
}

TEST_F(RunOutput, TwoRunsWritingOneFileLeaveTheWholeFileOfOne) {
  // Many lines, so that both runs write for a while at the same time.
  fx::TTempDir otherDir;
  std::string aliceEvents, bobEvents;
  for (int i = 0; i < 20000; ++i) {
    aliceEvents += fx::EventText({.Name = std::string(fx::Alice)}) + "\n";
    bobEvents += fx::EventText({.Name = std::string(fx::Bob)}) + "\n";
  }
  fx::WriteBytes(Dir / "rep_1.html", aliceEvents);
  std::filesystem::remove(fx::PathOf(Dir / "rep_2.html"));
  fx::WriteBytes(otherDir / "rep_1.html", bobEvents);
  Options.OutputFile = Out / "shared.csv";
  // Copied after OutputFile is set, so the two runs differ in their result folder and share the
  // output path.
  TAnalysisOptions other = Options;
  other.ResultDir = otherDir.Native();

  std::string alone[2];
  for (int i = 0; i < 2; ++i) {
    TCountingProgress progress;
    RunAnalysis(i == 0 ? Options : other, progress);
    alone[i] = fx::ReadBytes(Options.OutputFile);
  }
  // If both runs wrote the same bytes, the comparison below could not tell a mixture from a whole
  // file.
  ASSERT_NE(alone[0], alone[1]);
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Whatever is found after this attempt was written by it, not by an earlier run.
    std::filesystem::remove(fx::PathOf(Options.OutputFile));
    std::string errors[2];
    // An exception that left a thread's function would end the program, so it is kept as text.
    // Each run writes its own element of errors, which is read after the join, so no lock is
    // needed.
    const auto run = [&](int i) {
      try {
        TCountingProgress progress;
        RunAnalysis(i == 0 ? Options : other, progress);
      } catch (const std::exception& error) {
        errors[i] = error.what();
      }
    };
    std::thread first(run, 0);
    run(1);
    first.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    const std::string together = fx::ReadBytes(Options.OutputFile);
    EXPECT_TRUE(together == alone[0] || together == alone[1]) << "a file of " << together.size() << " bytes";
    EXPECT_EQ(fx::NamesIn(Out.Native()), std::vector<std::string>{"shared.csv"});
  }
}

// The report and the output are written whole before either takes its place, and the caller's
// last word comes in between: what it raises leaves both old files as they were.
TEST_F(RunOutput, BothFilesArePutInPlaceOnlyOnceAllIsWritten) {
  Options.OutputFile = Out / "o.csv";
  Options.ReportFile = Out / "r.html";
  struct Case {
    const char* name;
    bool raises;
  };
  for (const Case& c : {Case{"the caller is content", false}, Case{"the caller raises", true}}) {
    SCOPED_TRACE(c.name);
    fx::WriteBytes(Options.OutputFile, "old output");
    fx::WriteBytes(Options.ReportFile, "old report");
    int calls = 0;
    Options.BeforeSaving = [&] {
      ++calls;
      // Reading the old texts here shows that neither file has been replaced by the time the
      // callback runs.
      EXPECT_EQ(fx::ReadBytes(Options.OutputFile), "old output");
      EXPECT_EQ(fx::ReadBytes(Options.ReportFile), "old report");
      if (c.raises) throw std::runtime_error("no summary");
    };
    TCountingProgress progress;
    try {
      RunAnalysis(Options, progress);
      EXPECT_FALSE(c.raises);
    } catch (const std::runtime_error& error) {
      EXPECT_TRUE(c.raises) << error.what();
    }
    EXPECT_EQ(calls, 1);
    const std::string output = fx::ReadBytes(Options.OutputFile), report = fx::ReadBytes(Options.ReportFile);
    if (c.raises) {
      EXPECT_EQ(output, "old output");
      EXPECT_EQ(report, "old report");
    } else {
      // The output keeps the Shift-JIS bytes of the name, so it is searched for fx::Alice, while
      // the report needs the UTF-8 spelling.
      EXPECT_NE(output.find(fx::Alice), std::string::npos) << output;
      // The run gathered the statistics of its report itself; the names are UTF-8 there.
      EXPECT_TRUE(report.starts_with("<!DOCTYPE html>")) << report.substr(0, 100);
      EXPECT_NE(report.find("\xE3\x82\xA2\xE3\x83\xAA\xE3\x82\xB9"), std::string::npos); // アリス
    }
    // Checked in both cases: a run that was broken off must also clear away what it had written so
    // far.
    EXPECT_EQ(fx::NamesIn(Out.Native()), (std::vector<std::string>{"o.csv", "r.html"}));
  }
}

} // namespace
