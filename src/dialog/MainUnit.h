// The main dialog on Qt: folder and drive, output options, the column-order list with its drag
// and drop, and the status bar that shows the run's progress. The widgets and their events
// live here; the rules they follow (options, settings, the steps of a run, the run's view of
// the window, drop places, the layout, the folder list) are TMainDialog's, TRunView's,
// OrderDragUnit's, LayoutUnit's and TFolderModel's. The dialog owns its controls.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "FormsUnit.h"
#include "LayoutUnit.h"
#include "MainDialogUnit.h"
#include "OrderDragUnit.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QListWidget;
class QPushButton;
class QStatusBar;
class TAboutDialogBox;
class TDirectoryListBox;
class TDriveComboBox;

// The application's title: its task-bar entry and the title of its error boxes.
QString ApplicationTitle();

class TMainForm : public QWidget, public TDialogView {
  Q_OBJECT

public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // Shows the save dialog and the message boxes; tests put their answers here.
  TModalRunner ExecuteDialog = ExecModal;

  void EnableControl(TDialogControl control, bool enabled) override;
  void SetStatusText(const std::string& text) override;
  void RepaintAndHandleMessages() override;
  void ShowFolders() override;
  TDialogState ReadState() const override;
  void ApplyState(const TDialogState& state) override;
  bool ExecuteSaveDialog(const std::string& folder, std::string& fileName) override;
  void ShowError(std::string_view title, std::string_view text) override;
  TCompletionChoice ShowCompletion(std::string_view title, std::string_view text) override;
  // What an analysis run reports to: this window, through the dialog's rules.
  TRunView& RunProgress() { return m_Dialog.RunView(); }

  TDirectoryListBox* m_DirListBox;
  TDriveComboBox* m_DrvCmb;
  QActionGroup* m_ActionList;
  QAction* m_AnalysisAction;
  QPushButton* m_AnalysisBtn;
  QFileDialog* m_SaveDlg = nullptr; // while it is shown
  QStatusBar* m_StatusBar;
  QPushButton* m_ExitBtn;
  QAction* m_ExitAction;
  QComboBox* m_CSVPauseCmbBox;
  QComboBox* m_CSVQuotedCmbBox;
  QPushButton* m_AboutButton;
  QAction* m_AboutAction;
  QListWidget* m_OutOrderListBox;
  QCheckBox* m_DateCheckBox;
  TAboutDialogBox* m_AboutDlg;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void CreateControls();
  QAction* AddAction(const QString& name, const QString& caption, void (TMainForm::*handler)());
  QPushButton* AddButton(const QString& name, QAction* action);
  // Creates the control of row, unplaced.
  QWidget* CreateControl(const TControlLayout& row);

  void OnAnalysisExecute();
  void OnExitExecute();
  void OnAAboutExecute();
  // The order list's drag, as the gesture rules it: the press, the mark following the pointer,
  // and the list shown in the order of the drop.
  void OnOrderStartDrag(const QPoint& pos);
  void OnOrderDragOver(const QPoint& pos);
  void OnOrderDragDrop(const TOrderDragGesture::TRelease& drop);
  void FormCreate();

  void FillOrderList(const std::vector<std::string>& columnOrder);
  std::vector<std::string> ColumnOrder() const;
  void EndOrderDrag();

  TMainDialog m_Dialog{*this};
  std::array<QWidget*, DialogControlCount> m_Controls{}; // by TDialogControl
  QWidget* m_DropMarkView;           // the insertion mark, over the list's viewport
  TOrderDragGesture m_OrderGesture;
  bool m_Placed = false;             // centred on its first showing
};
