// The main dialog: folder and drive, output options, the column-order list with its drag and
// drop, the analysis run with its progress in the status bar, and the settings, loaded when
// the dialog is created and saved when it closes. The dialog owns its controls; the run
// borrows it as TAnalysisProgress for its duration.
#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "AnalysisRunUnit.h"
#include "FormsUnit.h"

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
class TIniFile;

// The application's title: its task-bar entry and the title of its error boxes.
QString ApplicationTitle();

// Drag state of the column-order list, one for the program: the item at whose edge the
// insertion mark stands (-1: no mark yet in this drag), and the mark, in the coordinates of
// the list's viewport.
extern int DropIndex;
extern QRect DropMark;

class TMainForm : public QWidget, public TAnalysisProgress {
  Q_OBJECT

public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // Shows the save dialog and the message boxes; tests put their answers here.
  TModalRunner ExecuteDialog = ExecModal;

  void EnableControls(bool enabled) override;
  void ShowStatus(const std::string& text) override;
  void PumpMessages() override;
  void PlayBeep() override;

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
  enum class TOrderDrag { None, Pressed, Dragging, Cancelled };

  void CreateControls();
  QAction* AddAction(const QString& name, const QString& caption, void (TMainForm::*handler)());
  QPushButton* AddButton(const QString& name, QAction* action, const QRect& geometry);

  void OnAnalysisExecute();
  void OnExitExecute();
  void OnAAboutExecute();
  void m_DirListBoxChange();
  void OnOrderStartDrag();
  void OnOrderDragOver(QObject* sender, const QPoint& pos, bool& accept);
  void OnOrderDragDrop(QObject* sender, const QPoint& pos);
  void FormCreate();
  void FormClose();

  // Runs a handler so that no error reaches Qt's event loop: an error is shown in the
  // application's error box, and the dialog is idle again afterwards.
  void RunGuarded(const std::function<void()>& handler);
  bool ExecuteSaveDialog();
  // The folder the save dialog opens in: that of the file confirmed last, else the one from
  // the settings, else the current folder.
  QString SaveDialogFolder() const;
  void LoadSettings(const TIniFile& ini);
  void FillOrderList(const std::vector<std::size_t>& catalogueOrder);
  std::vector<std::string> ColumnOrder() const;
  void EndOrderDrag();

  QWidget* m_DropMarkView;           // the insertion mark, over the list's viewport
  TOrderDrag m_OrderDrag = TOrderDrag::None;
  QPoint m_OrderPressPos;
  QString m_SaveFileName;            // confirmed last in the save dialog
  QString m_SaveInitialDir;          // from the settings
  bool m_Running = false;
  bool m_Placed = false;             // centred on its first showing
  QElapsedTimer m_LastPump;          // PumpMessages last repainted and handled messages
};
