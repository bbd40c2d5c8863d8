/*
 * Takes the dialog from its settings at creation, through analyses, to saving them at closing.
 * Saving and analysing go through RunGuarded, which turns an exception into an error box and
 * leaves the running state. ConfirmedFile links the steps: it is the name proposed by the next
 * save dialog, the first choice for the folder that dialog opens in, and the source of the folder
 * saved at closing.
 */
#include "MainDialogUnit.h"

#include "BrelmErrors.h"
#include "Cp932Text.h"
#include "DesktopServices.h"
#include "DialogSettingsUnit.h"
#include "DisarmReportUnit.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "Morvik_Function_Unit.h"
#include "Paths.h"
#include "TextEncoding.h"

namespace {

// The folder shown may have gone since (renamed, deleted): the run would take it for a folder
// without result files and replace the output with an empty file.
void RequireFolder(const std::string& dir) {
  if (IsFolder(dir)) return;
  TFileIdentity identity;
  // Gives the exception a reason even when IdentifyFile supplies none.
  TSystemError error = MissingFolderError;
  IdentifyFile(dir, identity, error);
  throw EInOutError(EInOutError::TOperation::Open, dir, error);
}

} // namespace

void TMainDialog::FormCreate() {
  if (!IsRegularFile(IniFileName)) return;
  TDialogState current = View.ReadState();
  // ReadState leaves SaveDir empty, so the dialog's own value is put in before the state goes to
  // LoadDialogState.
  current.SaveDir = SaveInitialDir;
  const TDialogState loaded = LoadDialogState(TIniFile(IniFileName), current);
  SaveInitialDir = loaded.SaveDir;
  View.ApplyState(loaded);
}

void TMainDialog::FormClose() {
  RunGuarded([this] {
    TDialogState state = View.ReadState();
    // The folder of a file confirmed in this run of the program only.
    state.SaveDir = FolderOfFile(ConfirmedFile);
    TIniFile ini(IniFileName);
    SaveDialogState(ini, state);
    ini.UpdateFile();
  });
}

bool TMainDialog::Close() {
  if (IsRunning) return false;
  // RunGuarded keeps a failed save from leaving here: the user sees the error box, and the window
  // still closes.
  FormClose();
  return true;
}

void TMainDialog::OnAnalysisExecute() {
  RunGuarded([this] {
    const TDialogState state = View.ReadState();
    // A copy, so that cancelling the save dialog leaves ConfirmedFile as it was.
    std::string fileName = ConfirmedFile;
    if (!View.ExecuteSaveDialog(SaveDialogFolder(), fileName)) return;
    ConfirmedFile = fileName;
    TDisarmStatistics statistics;
    TAnalysisOptions options = MakeAnalysisOptions(state, fileName);
    options.Statistics = &statistics;
    options.CacheFolder = UserCacheFolder();
    RequireFolder(options.ResultDir);
    IsRunning = true;
    RunAnalysis(options, Progress);
    IsRunning = false;
    // Brings the run's last status text to the window before the modal box opens. The controls are
    // enabled only after the box and any report are done; if the report throws, RunGuarded enables
    // them.
    Progress.EndRun();
    if (View.ShowCompletion(Cp932ToUtf8(ApplicationTitleText), Cp932ToUtf8(cp932::AnalysisFinished)) == TCompletionChoice::ShowStatistics)
      ShowStatisticsReport(statistics);
    Progress.EnableControls(true);
  });
}

void TMainDialog::ShowStatisticsReport(const TDisarmStatistics& statistics) {
  const std::string folder = UserCacheFolder();
  const std::string path = JoinPath(folder, "disarm-report.html");
  if (folder.empty()) throw EInOutError(EInOutError::TOperation::Create, path, MissingFolderError);
  TFileReplacement report;
  // The first step that fails skips the others, and the exception takes its details from report.
  // The file is opened only after Commit has succeeded.
  if (!report.Begin(path) || !report.Write(DisarmReportHtml(statistics)) || !report.Commit())
    throw EInOutError(path, report);
  if (!DesktopServices().OpenFile(path))
    throw EInOutError(path, PathToUtf8(path) + Cp932ToUtf8(cp932::CannotOpen));
}

void TMainDialog::RunGuarded(const std::function<void()>& handler) {
  std::string message;
  try {
    handler();
    return;
  } catch (const std::exception& error) {
    message = ErrorMessage(error);
  }
  // Also reached by errors raised before a run began, as when the result folder is gone; the state
  // is then already idle.
  IsRunning = false;
  Progress.EndRun();
  View.ShowError(Cp932ToUtf8(ApplicationTitleText), message);
  Progress.EnableControls(true);
}

std::string TMainDialog::SaveDialogFolder() const {
  for (const std::string& folder : {FolderOfFile(ConfirmedFile), SaveInitialDir})
    if (!folder.empty() && IsFolder(folder)) return folder;
  return {};
}

std::string ErrorMessage(const std::exception& error) {
  const auto* brelmError = dynamic_cast<const EBrelmError*>(&error);
  // Other exceptions carry text in the native encoding, while an EBrelmError's text is used as
  // UTF-8 without conversion.
  if (brelmError == nullptr) return NativeToUtf8(error.what());
  std::string message = brelmError->what();
  const std::string file = PathToUtf8(brelmError->FileName());
  if (!file.empty() && message.find(file) == std::string::npos) {
    message += "\n\n" + file;
    // The line number goes with the appended file name, so a message that already names the file
    // gets neither.
    if (brelmError->LineNumber() > 0)
      message += " (" + std::to_string(brelmError->LineNumber()) + Cp932ToUtf8(cp932::LineNumberTail) + ")";
  }
  return message;
}
