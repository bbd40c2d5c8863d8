// The main dialog's steps that need no toolkit: its state loaded at creation and saved at
// closing, an analysis from the save dialog to the completion message, and errors shown in the
// application's error box. A front end implements TDialogView with its widgets and owns a
// TMainDialog, which keeps the view for its lifetime and reports the run to it through its
// TRunView. The texts of the status bar and of the boxes are UTF-8, since they name files as
// the system does; the captions and column names are CP932.
#pragma once

#include <array>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "AnalysisRunUnit.h"
#include "DialogTexts.h"
#include "DialogOptionsUnit.h"
#include "DisarmStatisticsUnit.h"
#include "FolderModelUnit.h"
#include "RunViewUnit.h"

// The window's caption, which is also the application's title that error boxes carry.
inline constexpr std::string_view ApplicationTitleText = cp932::DialogCaption;

// An entry of the save dialog's filter list: its name (CP932) and the pattern of the names it shows.
struct TFileFilter {
  std::string_view Name;
  std::string_view Pattern;
};

#ifdef _WIN32
inline constexpr std::string_view AllFilesPattern = "*.*"; // names without a dot too
#else
inline constexpr std::string_view AllFilesPattern = "*";
#endif

// The save dialog's filters, the first selected, and the extension it adds to a name typed
// without one.
inline constexpr std::array<TFileFilter, 2> SaveDialogFilters = {{{cp932::CsvFiles, "*.csv"},
                                                                  {cp932::AllFiles, AllFilesPattern}}};
inline constexpr std::string_view SaveDialogExtension = "csv";

// The completion box's buttons: OK, the default, and "統計を表示".
enum class TCompletionChoice { Close, ShowStatistics };

// The widgets' side of the dialog, of the run and of the folder list.
class TDialogView : public TRunWindow, public TFolderView {
public:
  // What the controls show now; SaveDir is the dialog's, not the view's, and stays empty.
  virtual TDialogState ReadState() const = 0;
  // Shows state in the controls; the folder through Folders().Restore.
  virtual void ApplyState(const TDialogState& state) = 0;
  // Shows the save dialog modally in folder (empty: the dialog's own choice), proposing
  // fileName. True, with fileName the chosen native full path, when the user confirms.
  virtual bool ExecuteSaveDialog(const std::string& folder, std::string& fileName) = 0;
  // The modal error box: a stop icon and an OK button; returns when it is dismissed.
  virtual void ShowError(std::string_view title, std::string_view text) = 0;
  // The modal completion box: no icon, OK (the default; Enter and Esc choose it) and a second
  // button cp932::ShowStatistics. Returns the button chosen.
  virtual TCompletionChoice ShowCompletion(std::string_view title, std::string_view text) = 0;
};

class TMainDialog {
public:
  explicit TMainDialog(TDialogView& view) : View(view), Progress(view), FolderList(view, Progress) {}

  // Loads the settings file at IniFileName into the view, when there is one.
  void FormCreate();
  // Saves the view's state to IniFileName, replacing the file once.
  void FormClose();
  // The window is asked to close: refused (false) while a run is using it; otherwise the
  // settings are saved first.
  bool Close();
  // Save dialog, run, completion message; cancelling the save dialog ends everything. The run
  // gathers the disarm statistics, which the completion box offers to show as a report. A
  // folder that is gone since it was shown is an error, and the output stays as it was.
  void OnAnalysisExecute();
  // Runs handler; an error that ends it is shown in the error box, and the controls are
  // enabled again afterwards.
  void RunGuarded(const std::function<void()>& handler);

  // True while the run is going: the window must not close then.
  bool Running() const { return IsRunning; }
  // What the run reports to, and the status bar's texts.
  TRunView& RunView() { return Progress; }
  // The folder list and drive selector, which report their folder to the status bar.
  TFolderModel& Folders() { return FolderList; }
  const TFolderModel& Folders() const { return FolderList; }
  // The file confirmed last in the save dialog; empty before the first.
  const std::string& SaveFileName() const { return ConfirmedFile; }
  // The folder the save dialog opens in: that of the file confirmed last, else the one from
  // the settings, when they exist; else empty.
  std::string SaveDialogFolder() const;

private:
  // Writes the report to the user's cache folder, always to the same file so that reports
  // never pile up, and opens it with the desktop's browser.
  void ShowStatisticsReport(const TDisarmStatistics& statistics);

  TDialogView& View;
  TRunView Progress;
  TFolderModel FolderList;
  std::string ConfirmedFile;
  std::string SaveInitialDir; // from the settings
  bool IsRunning = false;
};

// The error box's text: the message, then the file and line it happened at unless the message
// names the file already.
std::string ErrorMessage(const std::exception& error);
