#include "MainDialogUnit.h"

#include "BrelmErrors.h"
#include "DialogSettingsUnit.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "Morvik_Function_Unit.h"
#include "TextEncoding.h"

void TMainDialog::FormCreate() {
  if (!IsRegularFile(IniFileName)) return;
  TDialogState current = View.ReadState();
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

void TMainDialog::OnAnalysisExecute() {
  RunGuarded([this] {
    const TDialogState state = View.ReadState();
    std::string fileName = ConfirmedFile;
    if (!View.ExecuteSaveDialog(SaveDialogFolder(), fileName)) return;
    ConfirmedFile = fileName;
    IsRunning = true;
    RunAnalysis(MakeAnalysisOptions(state, fileName), View);
    IsRunning = false;
    View.ShowMessage(TMessageIcon::None, ApplicationTitleText, cp932::AnalysisFinished);
    View.EnableControls(true);
  });
}

void TMainDialog::RunGuarded(const std::function<void()>& handler) {
  std::string message;
  try {
    handler();
    return;
  } catch (const std::exception& error) {
    message = ErrorMessage(error);
  }
  IsRunning = false;
  View.ShowMessage(TMessageIcon::Stop, ApplicationTitleText, message);
  View.EnableControls(true);
}

std::string TMainDialog::SaveDialogFolder() const {
  for (const std::string& folder : {FolderOfFile(ConfirmedFile), SaveInitialDir})
    if (!folder.empty() && IsFolder(folder)) return folder;
  return {};
}

std::string ErrorMessage(const std::exception& error) {
  const auto* brelmError = dynamic_cast<const EBrelmError*>(&error);
  if (brelmError == nullptr) return NativeToCp932(error.what());
  std::string message = brelmError->what();
  const std::string file = NativeToCp932(brelmError->FileName());
  if (!file.empty() && message.find(file) == std::string::npos) {
    message += "\n\n" + file;
    if (brelmError->LineNumber() > 0)
      message += " (" + std::to_string(brelmError->LineNumber()) + std::string(cp932::LineNumberTail) + ")";
  }
  return message;
}
