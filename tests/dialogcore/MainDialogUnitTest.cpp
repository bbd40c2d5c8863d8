// The dialog's steps through a stand-in view: a whole analysis from the save dialog to the
// completion message, a cancelled save dialog, errors in the error box, and the settings
// loaded at creation and saved at closing.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "../analysis/ResultFileFixtures.h"
#include "../platform/EnvironmentValue.h"
#include "../platform/RecordingDesktop.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "MainDialogUnit.h"

#include "ResultCacheUnit.h"
#include "Morvik_Function_Unit.h"
#include "Paths.h"
#include "ResultCacheUnit.h"
#include "TextEncoding.h"

namespace {

// The boxes' texts, in UTF-8.
constexpr std::string_view Caption = "Brelm用開錠情報収集ダイアログ";
constexpr std::string_view Finished = "解析が終了しました。";
constexpr std::string_view LineTail = " 行目";
constexpr std::string_view CannotWrite = " に書き込めません";
// The system's codes for a file that may not be written, and for a folder read as a file.
#ifdef _WIN32
constexpr TSystemError AccessDenied = 5, FolderReadAsFile = 5;
#else
constexpr TSystemError AccessDenied = EACCES, FolderReadAsFile = EISDIR;
#endif
constexpr std::string_view Disarmed = "\x89\xF0\x8F\x9C"; // 解除

enum class TBox { Error, Completion };

struct TShownMessage {
  TBox Box;
  std::string Title;
  std::string Text;
};

// Plays the widgets: holds the state the controls would show, answers the save dialog with
// SaveAs (empty: cancel), the completion box with Choice, and logs every call.
class TFakeView final : public TDialogView {
public:
  TDialogState State;
  std::string SaveAs;
  TCompletionChoice Choice = TCompletionChoice::Close;
  std::vector<std::string> Calls;
  std::vector<TShownMessage> Messages;
  std::string SaveFolder;   // the folder the save dialog was last opened in
  std::string SaveProposed; // the name it last proposed
  const TMainDialog* Dialog = nullptr;
  bool RunningWhileDisabled = false;
  std::function<void()> OnMessages; // what the user does while the run handles messages

  // One entry for all the controls: the order is the run view's, tested on its own.
  void EnableControl(TDialogControl control, bool enabled) override {
    if (control != RunControlOrder.front()) return;
    Calls.push_back(enabled ? "enable" : "disable");
    if (!enabled) RunningWhileDisabled = Dialog != nullptr && Dialog->Running();
  }
  void SetStatusText(const std::string& text) override { Calls.push_back("status " + text); }
  void RepaintAndHandleMessages() override {
    if (OnMessages) OnMessages();
  }
  void ShowFolders() override {}
  TDialogState ReadState() const override { return State; }
  void ApplyState(const TDialogState& state) override {
    Calls.push_back("apply");
    State = state;
  }
  bool ExecuteSaveDialog(const std::string& folder, std::string& fileName) override {
    Calls.push_back("save dialog");
    SaveFolder = folder;
    SaveProposed = fileName;
    if (SaveAs.empty()) return false;
    fileName = SaveAs;
    return true;
  }
  void ShowError(std::string_view title, std::string_view text) override {
    Calls.push_back("error");
    Messages.push_back({TBox::Error, std::string(title), std::string(text)});
  }
  TCompletionChoice ShowCompletion(std::string_view title, std::string_view text) override {
    Calls.push_back("completion");
    Messages.push_back({TBox::Completion, std::string(title), std::string(text)});
    return Choice;
  }
};

std::string ResultFile(const std::string& level = "3", std::string_view trap = fx::Needle) {
  fx::TEvent event;
  event.Name = std::string(fx::Alice);
  event.Level = level;
  event.Trap = std::string(trap);
  return "<HTML><BODY>\n" + fx::DateLine("12", "3") + "\n" + fx::EventText(event) + "\n</BODY></HTML>\n";
}

class MainDialog : public ::testing::Test {
protected:
  MainDialog() {
    IniFileName = Dir / "brelm-unlock.Ini";
    std::filesystem::create_directory(Results);
    View.State.Dir = Results;
    View.Dialog = &Dialog;
  }
  ~MainDialog() override { IniFileName.clear(); }

  std::vector<std::string> CsvFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
      if (entry.path().extension() == ".csv") files.push_back(entry.path().string());
    return files;
  }

  fx::TTempDir Dir;
  std::string Results = Dir / "results";
  fx::TPlainRecordingDesktop Desktop;
  TFakeView View;
  TMainDialog Dialog{View};
};

TEST_F(MainDialog, WholeRunWritesTheFileAndShowsTheCompletionMessage) {
  fx::WriteBytes(JoinPath(Results, "rep_1.html"), ResultFile());
  View.State.Pause = 0;
  View.State.Quoted = 2;
  View.State.OutDate = true;
  View.SaveAs = Dir / "out.csv";
  Dialog.OnAnalysisExecute();

  const std::string alice(fx::Alice), needle(fx::Needle), herb(fx::Herb);
  EXPECT_EQ(fx::ReadBytes(View.SaveAs), "rep_1.html\t" + alice + "\t0\t0\t0\t0\t3\t" + needle + "\t85\t" +
                                            std::string(Disarmed) + "\t" + herb + "\t1203\r\n");
  ASSERT_EQ(View.Messages.size(), 1u);
  EXPECT_EQ(View.Messages[0].Box, TBox::Completion);
  EXPECT_EQ(View.Messages[0].Title, Caption);
  EXPECT_EQ(View.Messages[0].Text, Finished);
  // Save dialog first, then the run, then the message, and the controls enabled at the end.
  ASSERT_GE(View.Calls.size(), 5u);
  EXPECT_EQ(View.Calls[0], "save dialog");
  EXPECT_EQ(View.Calls[1], "disable");
  EXPECT_EQ(View.Calls[View.Calls.size() - 3].rfind("status ", 0), 0u) << "the final status text stays";
  // One beep for the event whose opener has no status, one at the end.
  EXPECT_EQ(Desktop.Calls, (std::vector<std::string>{"beep", "beep"}));
  EXPECT_EQ(View.Calls[View.Calls.size() - 2], "completion");
  EXPECT_EQ(View.Calls.back(), "enable");
  EXPECT_TRUE(View.RunningWhileDisabled);
  EXPECT_FALSE(Dialog.Running());
  EXPECT_EQ(Dialog.SaveFileName(), View.SaveAs);
  EXPECT_TRUE(Desktop.Files.empty());
}

// The variable that names the user's cache folder on each system.
#ifdef _WIN32
constexpr const char* CacheVariable = "LOCALAPPDATA";
#else
constexpr const char* CacheVariable = "XDG_CACHE_HOME";
#endif

TEST_F(MainDialog, StatisticsChoiceOpensAReportOfTheRunJustMade) {
  const fx::TEnvironmentValue cache(CacheVariable, Dir / "cache");
  View.SaveAs = Dir / "out.csv";
  View.Choice = TCompletionChoice::ShowStatistics;
  const std::string needle = Cp932ToUtf8(fx::Needle), pebbles = Cp932ToUtf8(fx::Pebbles);

  fx::WriteBytes(JoinPath(Results, "rep_1.html"), ResultFile("3", fx::Needle));
  Dialog.OnAnalysisExecute();
  ASSERT_EQ(Desktop.Files.size(), 1u);
  const std::string report = Desktop.Files[0];
  EXPECT_EQ(report.substr(FileNameStart(report)), "disarm-report.html");
  EXPECT_EQ(report, JoinPath(JoinPath(Dir / "cache", "brelm-unlock"), "disarm-report.html"));
  std::string html = fx::ReadBytes(report);
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find(needle), std::string::npos);
  EXPECT_EQ(View.Messages.back().Box, TBox::Completion);
  EXPECT_EQ(View.Calls.back(), "enable");

  // The next run's report replaces it and holds that run's events only.
  fx::WriteBytes(JoinPath(Results, "rep_1.html"), ResultFile("3", fx::Pebbles));
  Dialog.OnAnalysisExecute();
  ASSERT_EQ(Desktop.Files, (std::vector<std::string>{report, report}));
  html = fx::ReadBytes(report);
  EXPECT_NE(html.find(pebbles), std::string::npos);
  EXPECT_EQ(html.find(needle), std::string::npos);
}

TEST_F(MainDialog, RunsKeepTheirCacheInTheUsersCacheFolder) {
  const fx::TEnvironmentValue cache(CacheVariable, Dir / "cache");
  View.SaveAs = Dir / "out.csv";
  fx::WriteBytes(JoinPath(Results, "rep_1.html"), ResultFile());
  Dialog.OnAnalysisExecute();
  const std::string first = fx::ReadBytes(View.SaveAs);
  const std::string cacheFile = ResultCachePath(JoinPath(Dir / "cache", "brelm-unlock"), Results);
  EXPECT_TRUE(std::filesystem::exists(fx::PathOf(cacheFile)));

  // The file changed since: the next run reads it again and says so.
  fx::WriteBytes(JoinPath(Results, "rep_1.html"), ResultFile("3", fx::Pebbles));
  Dialog.OnAnalysisExecute();
  EXPECT_NE(fx::ReadBytes(View.SaveAs), first);
  EXPECT_NE(fx::ReadBytes(View.SaveAs).find(std::string(fx::Pebbles)), std::string::npos);
}

TEST_F(MainDialog, ReportThatCannotBeWrittenIsAnError) {
  // A file stands where the program's cache folder should be.
  fx::WriteBytes(Dir / "brelm-unlock", "");
  const fx::TEnvironmentValue cache(CacheVariable, Dir.Path().string());
  fx::WriteBytes(JoinPath(Results, "rep_1.html"), ResultFile());
  View.SaveAs = Dir / "out.csv";
  View.Choice = TCompletionChoice::ShowStatistics;
  Dialog.OnAnalysisExecute();

  EXPECT_TRUE(Desktop.Files.empty());
  ASSERT_EQ(View.Messages.size(), 2u);
  EXPECT_EQ(View.Messages[1].Box, TBox::Error);
  EXPECT_NE(View.Messages[1].Text.find(JoinPath(Dir / "brelm-unlock", "disarm-report.html")), std::string::npos);
  EXPECT_EQ(View.Calls.back(), "enable");
  // The run's own file is written all the same.
  EXPECT_FALSE(fx::ReadBytes(View.SaveAs).empty());
}

TEST_F(MainDialog, ReportThatNoProgramOpensIsAnErrorNamingIt) {
  const fx::TEnvironmentValue cache(CacheVariable, Dir / "cache");
  Desktop.OpensFiles = false;
  fx::WriteBytes(JoinPath(Results, "rep_1.html"), ResultFile());
  View.SaveAs = Dir / "out.csv";
  View.Choice = TCompletionChoice::ShowStatistics;
  Dialog.OnAnalysisExecute();

  ASSERT_EQ(Desktop.Files.size(), 1u);
  ASSERT_EQ(View.Messages.size(), 2u);
  EXPECT_EQ(View.Messages[1].Box, TBox::Error);
  EXPECT_NE(View.Messages[1].Text.find(NativeToUtf8(Desktop.Files[0])), std::string::npos) << View.Messages[1].Text;
  EXPECT_EQ(View.Calls.back(), "enable");
}

TEST_F(MainDialog, OptionsComeFromTheState) {
  fx::WriteBytes(JoinPath(Results, "rep_1.html"), ResultFile());
  struct Case {
    std::int32_t Pause;
    std::int32_t Quoted;
    std::string Head; // the line's first two fields
  };
  const std::string alice(fx::Alice);
  const Case cases[] = {
      {1, 1, "\"rep_1.html\",\"" + alice + "\","},
      {-1, 0, "'rep_1.html','" + alice + "',"},
      {0, -1, "\"rep_1.html\"\t\"" + alice + "\"\t"},
  };
  View.SaveAs = Dir / "out.csv";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Head);
    View.State.Pause = c.Pause;
    View.State.Quoted = c.Quoted;
    Dialog.OnAnalysisExecute();
    EXPECT_TRUE(fx::ReadBytes(View.SaveAs).starts_with(c.Head));
  }
}

TEST_F(MainDialog, CancelledSaveDialogEndsEverything) {
  fx::WriteBytes(JoinPath(Results, "rep_1.html"), ResultFile());
  Dialog.OnAnalysisExecute();
  EXPECT_EQ(View.Calls, std::vector<std::string>{"save dialog"});
  EXPECT_TRUE(CsvFiles().empty());
  EXPECT_TRUE(Dialog.SaveFileName().empty());
}

TEST_F(MainDialog, ErrorIsShownWithTheApplicationTitle) {
  fx::WriteBytes(JoinPath(Results, "rep_1.html"), ResultFile("abc"));
  View.SaveAs = Dir / "out.csv";
  Dialog.OnAnalysisExecute();
  ASSERT_EQ(View.Messages.size(), 1u);
  EXPECT_EQ(View.Messages[0].Box, TBox::Error);
  EXPECT_EQ(View.Messages[0].Title, Caption);
  EXPECT_EQ(View.Messages[0].Text, "'abc'" + Cp932ToUtf8(fx::NotAnInteger) + "\n\n" +
                                       NativeToUtf8(JoinPath(Results, "rep_1.html")) + " (3" + std::string(LineTail) + ")");
  // No completion message; the dialog is idle again and can run once more.
  EXPECT_EQ(View.Calls.back(), "enable");
  EXPECT_FALSE(Dialog.Running());
  fx::WriteBytes(JoinPath(Results, "rep_1.html"), ResultFile());
  Dialog.OnAnalysisExecute();
  ASSERT_EQ(View.Messages.size(), 2u);
  EXPECT_EQ(View.Messages[1].Text, Finished);
}

TEST_F(MainDialog, OutputThatCannotBeCreated) {
  // A name beyond CP932, which the message keeps.
  View.SaveAs = JoinPath(Dir / "missing_\xF0\x9F\x98\x80", "out.csv");
  Dialog.OnAnalysisExecute();
  ASSERT_EQ(View.Messages.size(), 1u);
  EXPECT_EQ(View.Messages[0].Box, TBox::Error);
  EXPECT_EQ(View.Messages[0].Title, Caption);
  // The message names the file once.
  const std::string& text = View.Messages[0].Text;
  const std::size_t named = text.find(NativeToUtf8(View.SaveAs));
  ASSERT_NE(named, std::string::npos) << text;
  EXPECT_EQ(text.find(NativeToUtf8(View.SaveAs), named + 1), std::string::npos);
  // The run never disabled the controls.
  EXPECT_EQ(View.Calls, (std::vector<std::string>{"save dialog", "error", "enable"}));
}

TEST_F(MainDialog, FolderGoneSinceItWasShownIsAnErrorNamingItAndKeepsTheOutput) {
  fx::WriteBytes(JoinPath(Results, "rep_1.html"), ResultFile());
  View.SaveAs = Dir / "out.csv";
  fx::WriteBytes(View.SaveAs, "older\r\n");
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"renamed", [&] { std::filesystem::rename(fx::PathOf(Results), fx::PathOf(Dir / "renamed")); }},
      {"replaced by a file", [&] { fx::WriteBytes(Results, "x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    View.Messages.clear();
    View.Calls.clear();
    Dialog.OnAnalysisExecute();
    ASSERT_EQ(View.Messages.size(), 1u);
    EXPECT_EQ(View.Messages[0].Box, TBox::Error);
    EXPECT_EQ(View.Messages[0].Text.find(NativeToUtf8(Results)), 0u) << View.Messages[0].Text;
    EXPECT_EQ(View.Calls, (std::vector<std::string>{"save dialog", "error", "enable"}));
    EXPECT_EQ(fx::ReadBytes(View.SaveAs), "older\r\n");
    EXPECT_FALSE(Dialog.Running());
  }
}

TEST_F(MainDialog, OtherErrorsKeepTheirMessage) {
  Dialog.RunGuarded([] { throw std::invalid_argument("bad value"); });
  ASSERT_EQ(View.Messages.size(), 1u);
  EXPECT_EQ(View.Messages[0].Text, "bad value");
  EXPECT_EQ(View.Messages[0].Title, Caption);
  EXPECT_EQ(View.Calls.back(), "enable");
}

TEST_F(MainDialog, SaveDialogFolders) {
  // No settings and nothing confirmed: the dialog's own choice.
  Dialog.FormCreate();
  EXPECT_EQ(Dialog.SaveDialogFolder(), "");

  // From the settings, while the folder exists.
  const std::string stored = Dir / "stored";
  std::filesystem::create_directory(stored);
  fx::WriteBytes(IniFileName, "[BASIC]\r\nSAVE_DIR=" + NativeToCp932(stored) + "\r\n");
  Dialog.FormCreate();
  EXPECT_EQ(Dialog.SaveDialogFolder(), stored);

  // After a confirmed file, its folder, and the file itself is proposed.
  const std::string out = Dir / "out";
  std::filesystem::create_directory(out);
  View.SaveAs = JoinPath(out, "list.csv");
  Dialog.OnAnalysisExecute();
  View.SaveAs.clear();
  Dialog.OnAnalysisExecute();
  EXPECT_EQ(View.SaveFolder, out);
  EXPECT_EQ(View.SaveProposed, JoinPath(out, "list.csv"));

  // A folder that has gone is passed over.
  std::filesystem::remove_all(out);
  EXPECT_EQ(Dialog.SaveDialogFolder(), stored);
}

TEST_F(MainDialog, SettingsLoadedAtCreationAndSavedAtClosing) {
  Dialog.FormCreate();
  EXPECT_EQ(View.Calls, std::vector<std::string>{}); // no file: nothing applied

  View.State.Pause = 0;
  View.State.OutDate = true;
  View.SaveAs = JoinPath(Dir.Path().string(), "list.csv");
  Dialog.OnAnalysisExecute();
  Dialog.FormClose();
  const TIniFile saved(IniFileName);
  EXPECT_EQ(saved.ReadString("BASIC", "DIR", "-"), NativeToCp932(Results));
  EXPECT_EQ(saved.ReadString("BASIC", "SAVE_DIR", "-"), NativeToCp932(Dir.Path().string()));
  EXPECT_EQ(saved.ReadInteger("BASIC", "PAUSE", 9), 0);
  EXPECT_EQ(saved.ReadInteger("OUT_ORDER", "11", 99), 11);

  // A new dialog shows what was saved.
  TFakeView view;
  TMainDialog dialog(view);
  dialog.FormCreate();
  EXPECT_EQ(view.Calls, std::vector<std::string>{"apply"});
  EXPECT_EQ(view.State.Dir, Results);
  EXPECT_EQ(view.State.Pause, 0);
  EXPECT_TRUE(view.State.OutDate);
  EXPECT_EQ(view.State.ColumnOrder, ColumnNames());
  EXPECT_EQ(dialog.SaveDialogFolder(), Dir.Path().string());

  // Closed without a confirmed save dialog, the saved folder is empty.
  dialog.FormClose();
  EXPECT_EQ(TIniFile(IniFileName).ReadString("BASIC", "SAVE_DIR", "-"), "");
}

TEST_F(MainDialog, ClosingIsRefusedDuringARunThenSavesTheSettings) {
  fx::WriteBytes(JoinPath(Results, "rep_1.html"), ResultFile());
  View.SaveAs = Dir / "out.csv";
  std::vector<bool> closed;
  View.OnMessages = [&] { closed.push_back(Dialog.Close()); };
  Dialog.OnAnalysisExecute();
  ASSERT_FALSE(closed.empty());
  EXPECT_EQ(closed, std::vector<bool>(closed.size(), false));
  EXPECT_FALSE(std::filesystem::exists(IniFileName)) << "nothing saved during the run";
  ASSERT_EQ(View.Messages.size(), 1u);
  EXPECT_EQ(View.Messages[0].Box, TBox::Completion);

  View.OnMessages = nullptr;
  EXPECT_TRUE(Dialog.Close());
  EXPECT_EQ(TIniFile(IniFileName).ReadString("BASIC", "DIR", "-"), NativeToCp932(Results));
}

TEST_F(MainDialog, ReadOnlySettingsFileIsKeptAndNamedInTheBox) {
  fx::WriteBytes(IniFileName, "[BASIC]\r\nOUT_DATE=1\r\n");
  namespace fs = std::filesystem;
  const fs::path file = fx::PathOf(IniFileName);
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
#ifndef _WIN32
  if (::geteuid() == 0) GTEST_SKIP() << "root replaces read-only files";
#endif
  Dialog.FormCreate();
  EXPECT_TRUE(View.State.OutDate) << "read all the same";
  Dialog.FormClose();
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(View.Messages.size(), 1u);
  EXPECT_EQ(View.Messages[0].Box, TBox::Error);
  EXPECT_EQ(View.Messages[0].Text,
            NativeToUtf8(IniFileName) + std::string(CannotWrite) + ": " + NativeToUtf8(SystemErrorText(AccessDenied)));
  EXPECT_EQ(fx::ReadBytes(IniFileName), "[BASIC]\r\nOUT_DATE=1\r\n");
}

TEST_F(MainDialog, SettingsThatCannotBeWritten) {
  // A folder stands where the file should be written.
  std::filesystem::create_directory(IniFileName);
  Dialog.FormClose();
  ASSERT_EQ(View.Messages.size(), 1u);
  EXPECT_EQ(View.Messages[0].Box, TBox::Error);
  EXPECT_EQ(View.Messages[0].Title, Caption);
  EXPECT_EQ(View.Messages[0].Text,
            NativeToUtf8(IniFileName) + std::string(CannotWrite) + ": " + NativeToUtf8(SystemErrorText(FolderReadAsFile)));
}

} // namespace
