// The main dialog on the Windows API: folder and drive, output options, the column-order list
// with its drag and drop, the analysis run with its progress in the status bar, and the About
// box. The rules live in TMainDialog, TRunView, TFolderModel and the layout table; this window
// only shows its controls and turns their messages into calls on them. The form owns its controls.
#pragma once

#include "FormsUnit_win.h"

#include <commctrl.h>
#include <commdlg.h>

#include <functional>
#include <string>
#include <vector>

#include "AboutUnit_win.h"
#include "CompletionBoxUnit_win.h"
#include "FolderListUnit_win.h"
#include "MainDialogUnit.h"
#include "OrderDragUnit.h"

class TMainForm final : public TDialogView {
public:
  // Creates the window, hidden, and loads the settings.
  TMainForm();
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  HWND Handle() const { return Window; }
  // Shows the window, centred since its creation, with the focus in the folder list.
  void Show();
  // True for a message that the window's keyboard handling (Tab, Enter) has taken.
  bool PreTranslate(MSG& message);

  TDialogState ReadState() const override;
  void ApplyState(const TDialogState& state) override;
  bool ExecuteSaveDialog(const std::string& folder, std::string& fileName) override;
  void ShowError(std::string_view title, std::string_view text) override;
  TCompletionChoice ShowCompletion(std::string_view title, std::string_view text) override;
  // What an analysis run reports to: this window, through the dialog's rules.
  TRunView& RunProgress() { return Dialog.RunView(); }

  void EnableControl(TDialogControl control, bool enabled) override;
  void SetStatusText(const std::string& text) override;
  void RepaintAndHandleMessages() override;
  void ShowFolders() override;

  // The modal windows; tests put their answers here.
  std::function<BOOL(OPENFILENAMEW&)> RunSaveDialog = [](OPENFILENAMEW& dialog) { return GetSaveFileNameW(&dialog); };
  std::function<int(HWND, const wchar_t*, const wchar_t*, UINT)> RunMessageBox = MessageBoxW;
  std::function<TCompletionChoice(TCompletionBox&)> ShowCompletionBox = [](TCompletionBox& box) {
    return box.ShowModal();
  };

  TDirectoryListBox m_DirListBox;
  TDriveComboBox m_DrvCmb;
  HWND m_AnalysisBtn = nullptr;
  HWND m_StatusBar = nullptr;
  HWND m_ExitBtn = nullptr;
  HWND m_CSVPauseCmbBox = nullptr;
  HWND m_CSVQuotedCmbBox = nullptr;
  HWND m_AboutButton = nullptr;
  HWND m_OutOrderListBox = nullptr;
  HWND m_DateCheckBox = nullptr;
  TAboutDialogBox m_AboutDlg;

  void OnAnalysisExecute();
  void OnExitExecute();
  void OnAAboutExecute();

  // The column order shown, CP932 names top to bottom.
  const std::vector<std::string>& ColumnOrder() const { return Order; }

private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK OrderListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnOrderMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(int id, int code);
  void CreateControls();
  HWND CreateControl(const TControlLayout& row);
  // The native control that stands for control.
  HWND ControlWindow(TDialogControl control) const;
  // Places every control at its 96-DPI position scaled to dpi, with the font for dpi.
  void Layout(UINT dpi);
  void FillOrderList(const std::vector<std::string>& order);

  // The order list's drag, as the gesture rules it: the press, the mark following the pointer,
  // the list shown in the order of the drop, and the end, which takes a shown mark away.
  void OnOrderStartDrag(TPoint press);
  void OnOrderDragOver(TPoint point);
  void OnOrderDragDrop(const TOrderDragGesture::TRelease& drop);
  void EndOrderDrag(bool eraseMark);
  int SelectedOrderItem() const;
  std::vector<TRect> OrderItemRects() const;
  TRect OrderClientRect() const;

  HWND Window = nullptr;
  TFont Font;
  TMainDialog Dialog{*this};
  std::vector<std::string> Order;
  TOrderDragGesture OrderGesture;
};

// Runs the application's message loop until the main window is gone; the exit code.
int RunMessageLoop(TMainForm& form);
