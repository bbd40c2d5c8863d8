#include "MainUnit_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "DialogTexts.h"
#include "FileSystem.h"
#include "TextEncoding.h"
#include "WideText_win.h"

namespace {

constexpr const wchar_t* WindowClass = L"BrelmUnlockMainForm";
constexpr DWORD WindowStyle = WS_POPUP | WS_CAPTION; // a dialog frame without title-bar buttons
constexpr DWORD WindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// Starting at 100 keeps the controls clear of IDOK and IDCANCEL, which OnCommand treats apart.
// Being constexpr, it can stand in case labels.
constexpr int ControlId(TDialogControl control) { return 100 + static_cast<int>(control); }

// A drop-down list's height includes its open list, in pixels at 96 DPI.
int OpenListHeight(TDialogControl control) {
  // Layout adds this to the control's own height; at 144 DPI the drive list's 200 becomes 300.
  // Controls without a drop-down add nothing.
  switch (control) {
  case TDialogControl::Drive: return 200;
  case TDialogControl::Pause: return 2 * 16;
  case TDialogControl::Quoted: return 3 * 16;
  default: return 0;
  }
}

void FillComboBox(HWND combo, const auto& items) {
  // The order of adding fixes the indices that ReadState and ApplyState exchange with the combo
  // box.
  for (std::string_view item : items)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromCp932(item).c_str()));
}

TRect AsRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT AsRECT(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
// With the mouse captured, a point left of or above the list is negative. The cast to short keeps
// -5 as -5, where the bare word would read 65531.
TPoint PointOf(LPARAM lParam) { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

} // namespace

TMainForm::TMainForm() {
  static const wchar_t* const windowClass = RegisterWindowClass(WindowClass, WindowProc);
  // Size and position are provisional until SizeAndCentre. Passing this lets WM_NCCREATE set
  // Window, which CreateControls needs as the parent.
  CreateWindowOrThrow(WindowExStyle, windowClass, WideFromCp932(cp932::DialogCaption).c_str(), WindowStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, DialogClientWidth, DialogClientHeight, nullptr, nullptr, this);
  CreateControls();
  Layout(GetDpiForWindow(Window));
  SizeAndCentre(Window, DialogClientWidth, DialogClientHeight);
  Dialog.FormCreate();
}

TMainForm::~TMainForm() {
  // Window is null here when WM_CLOSE has already destroyed it.
  if (Window != nullptr) DestroyWindow(Window);
}

void TMainForm::CreateControls() {
  // Tab follows the order of creation.
  for (const TControlLayout& row : DialogLayout) {
    const HWND control = CreateControl(row);
    if (row.TabStop) SetWindowLongPtrW(control, GWL_STYLE, GetWindowLongPtrW(control, GWL_STYLE) | WS_TABSTOP);
    if (!row.AccessibleName.empty()) NameControl(control, WideFromCp932(row.AccessibleName));
  }
  Dialog.Folders().Start();
  ApplyState(TDialogState()); // the selections at start; the folder list stays on its own
}

HWND TMainForm::CreateControl(const TControlLayout& row) {
  const int id = ControlId(row.Control);
  switch (row.Control) {
  case TDialogControl::DirList:
    m_DirListBox.Create(Window, id, Dialog.Folders(), row.LevelIndent);
    return m_DirListBox.Handle();
  case TDialogControl::Drive: m_DrvCmb.Create(Window, id, Dialog.Folders()); return m_DrvCmb.Handle();
  case TDialogControl::Analysis:
    return m_AnalysisBtn = CreateChild(Window, L"BUTTON", WideFromCp932(cp932::AnalysisCaption).c_str(),
                                        BS_PUSHBUTTON, id);
  case TDialogControl::Exit:
    return m_ExitBtn = CreateChild(Window, L"BUTTON", WideFromCp932(cp932::ExitCaption).c_str(), BS_PUSHBUTTON, id);
  case TDialogControl::Pause:
    m_CSVPauseCmbBox = CreateChild(Window, L"COMBOBOX", L"", WS_VSCROLL | CBS_DROPDOWNLIST, id);
    FillComboBox(m_CSVPauseCmbBox, PauseItems);
    return m_CSVPauseCmbBox;
  case TDialogControl::Quoted:
    m_CSVQuotedCmbBox = CreateChild(Window, L"COMBOBOX", L"", WS_VSCROLL | CBS_DROPDOWNLIST, id);
    FillComboBox(m_CSVQuotedCmbBox, QuotedItems);
    return m_CSVQuotedCmbBox;
  case TDialogControl::About:
    return m_AboutButton = CreateChild(Window, L"BUTTON", WideFromCp932(cp932::AboutCaption).c_str(),
                                        BS_PUSHBUTTON, id);
  case TDialogControl::OrderList:
    m_OutOrderListBox = CreateChild(Window, L"LISTBOX", L"", WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                                    id, WS_EX_CLIENTEDGE);
    SetWindowSubclass(m_OutOrderListBox, OrderListProc, 0, reinterpret_cast<DWORD_PTR>(this));
    return m_OutOrderListBox;
  case TDialogControl::Date:
    return m_DateCheckBox = CreateChild(Window, L"BUTTON", WideFromCp932(cp932::DateCaption).c_str(),
                                         BS_AUTOCHECKBOX, id);
  case TDialogControl::StatusBar:
    m_StatusBar = CreateChild(Window, STATUSCLASSNAMEW, L"", CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, id);
    SendMessageW(m_StatusBar, SB_SIMPLE, TRUE, 0);
    PaintInOneStep(m_StatusBar);
    return m_StatusBar;
  }
  std::abort(); // every control has its case
}

HWND TMainForm::ControlWindow(TDialogControl control) const {
  return GetDlgItem(Window, ControlId(control));
}

// Runs at construction and again at each change of DPI. Places are scaled from the table's 96-DPI
// values every time, so rounding does not add up over several changes.
void TMainForm::Layout(UINT dpi) {
  Font = CreateFormFont(dpi);
  SetFontOfAll(Window, Font.Get());
  // After the font, which sets the lists' item heights anew.
  for (const TControlLayout& row : DialogLayout) {
    const HWND control = ControlWindow(row.Control);
    const TPlace& place = row.Place;
    PlaceChild(control, dpi, place.Left, place.Top, place.Width, place.Height + OpenListHeight(row.Control));
    // A height of 0 in the table leaves the one that came from the font.
    if (row.ItemHeight > 0) SendMessageW(control, LB_SETITEMHEIGHT, 0, Scale(row.ItemHeight, dpi));
    if (row.VisibleItems > 0) SendMessageW(control, CB_SETMINVISIBLE, static_cast<WPARAM>(row.VisibleItems), 0);
  }
}

void TMainForm::Show() {
  ShowWindow(Window, SW_SHOW);
  SetFocus(m_DirListBox.Handle());
}

void TMainForm::FillOrderList(const std::vector<std::string>& order) {
  // Emptying the list loses its selection, so the index is kept across the refill. It is the
  // position that is restored, not the item; -1 selects nothing.
  const LRESULT selected = SendMessageW(m_OutOrderListBox, LB_GETCURSEL, 0, 0);
  Order = order;
  SendMessageW(m_OutOrderListBox, LB_RESETCONTENT, 0, 0);
  for (const std::string& name : Order)
    SendMessageW(m_OutOrderListBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromCp932(name).c_str()));
  SendMessageW(m_OutOrderListBox, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

TDialogState TMainForm::ReadState() const {
  TDialogState state;
  state.Dir = Dialog.Folders().Folder();
  // The index is -1 when nothing is selected.
  state.Pause = static_cast<std::int32_t>(SendMessageW(m_CSVPauseCmbBox, CB_GETCURSEL, 0, 0));
  state.Quoted = static_cast<std::int32_t>(SendMessageW(m_CSVQuotedCmbBox, CB_GETCURSEL, 0, 0));
  state.OutDate = SendMessageW(m_DateCheckBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
  // Taken from Order rather than the list box, so the names need no conversion back to CP932.
  state.ColumnOrder = Order;
  return state;
}

// The counterpart of ReadState, field for field. Setting selections by message sends no
// notifications, so OnCommand does not react to it.
void TMainForm::ApplyState(const TDialogState& state) {
  Dialog.Folders().Restore(state.Dir);
  SendMessageW(m_CSVPauseCmbBox, CB_SETCURSEL, static_cast<WPARAM>(state.Pause), 0);
  SendMessageW(m_CSVQuotedCmbBox, CB_SETCURSEL, static_cast<WPARAM>(state.Quoted), 0);
  SendMessageW(m_DateCheckBox, BM_SETCHECK, state.OutDate ? BST_CHECKED : BST_UNCHECKED, 0);
  FillOrderList(state.ColumnOrder);
}

bool TMainForm::ExecuteSaveDialog(const std::string& folder, std::string& fileName) {
  // Name and pattern, each ended by a null, and one more null after the last.
  std::wstring filter;
  // The loop writes the null after each name and pattern; the last extra one is the string's own
  // terminator, which c_str() supplies.
  for (const TFileFilter& entry : SaveDialogFilters)
    filter += WideFromCp932(entry.Name) + L'\0' + WideFromCp932(entry.Pattern) + L'\0';
  // These strings are named locals because the dialog structure holds only pointers to them until
  // the dialog returns.
  const std::wstring extension = WideFromCp932(SaveDialogExtension);
  const std::wstring title = WideFromCp932(cp932::SaveDialogTitle);
  const std::wstring initialDir = NativeToWide(folder);
  std::wstring file = NativeToWide(fileName);
  // One buffer serves both ways: the suggested name stands at its front and the chosen path
  // replaces it. A name of 5 characters is followed by 32763 nulls.
  file.resize(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = Window;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = extension.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_HIDEREADONLY |
                 OFN_ENABLESIZING;
  // On false, fileName stays as the caller gave it.
  if (!RunSaveDialog(dialog)) return false;
  // Through c_str() the conversion ends at the first null; the string itself is still 32768 long.
  fileName = WideToNative(file.c_str());
  return true;
}

void TMainForm::ShowError(std::string_view title, std::string_view text) {
  RunMessageBox(Window, NativeToWide(text).c_str(), NativeToWide(title).c_str(), MB_OK | MB_APPLMODAL | MB_ICONSTOP);
}

TCompletionChoice TMainForm::ShowCompletion(std::string_view title, std::string_view text) {
  // The box lives for this call only, and its destructor removes the window once the choice is
  // known.
  TCompletionBox box(Window, NativeToWide(title), NativeToWide(text));
  return ShowCompletionBox(box);
}

void TMainForm::EnableControl(TDialogControl control, bool enabled) { EnableWindow(ControlWindow(control), enabled); }

void TMainForm::SetStatusText(const std::string& text) {
  const std::wstring wide = NativeToWide(text);
  SendMessageW(m_StatusBar, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(wide.c_str()));
}

void TMainForm::RepaintAndHandleMessages() {
  // Only what is invalid, such as the status bar after a new text; repainting every control
  // cost Wine several milliseconds a pump.
  RedrawWindow(Window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (!PreTranslate(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

// True means the message is used up and must not be dispatched.
bool TMainForm::PreTranslate(MSG& message) {
  // Esc cancels a drag of the order list; the dialog manager would make it IDCANCEL first.
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && OrderGesture.IsDragging()) {
    // The argument is evaluated first, so the gesture is cancelled before the capture is released.
    EndOrderDrag(OrderGesture.Cancel());
    return true;
  }
  return IsDialogMessageW(Window, &message) != 0;
}

void TMainForm::OnAnalysisExecute() { Dialog.OnAnalysisExecute(); }

// Goes through WM_CLOSE so that the button gets the same answer from Dialog.Close() as any other
// way of closing.
void TMainForm::OnExitExecute() { SendMessageW(Window, WM_CLOSE, 0, 0); }

void TMainForm::OnAAboutExecute() {
  Dialog.RunGuarded([this] { m_AboutDlg.Execute(Window); });
}

void TMainForm::ShowFolders() {
  m_DirListBox.Show();
  m_DrvCmb.Show();
}

LRESULT CALLBACK TMainForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TMainForm* form = FormOfWindow(window, message, lParam, &TMainForm::Window);
  return form != nullptr ? form->OnMessage(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TMainForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
  case WM_DRAWITEM: {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // A drawing request from another control is answered without drawing.
    if (item.hwndItem == m_DirListBox.Handle()) m_DirListBox.DrawItem(item);
    return TRUE;
  }
  case WM_CLOSE:
    // When Dialog.Close() refuses, the window stays. Returning 0 in either case keeps the default
    // procedure from destroying it.
    if (Dialog.Close()) DestroyWindow(Window);
    return 0;
  // Ends RunMessageLoop, which returns this 0.
  case WM_DESTROY: PostQuitMessage(0); return 0;
  // A wParam of 0 means the session goes on after all, and nothing is done.
  case WM_ENDSESSION:
    // The session ends, and the system may end the process any time now. The run's temporary
    // files go first, then the process, so that no run commits a file marked for deletion.
    if (wParam) {
      RemoveTemporaryFilesNow();
      TerminateProcess(GetCurrentProcess(), 0);
    }
    return 0;
  case WM_DPICHANGED: {
    const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
    // Unlike the completion box, this form also takes the suggested size, since its client area
    // has a fixed design size that scales with the DPI.
    SetWindowPos(Window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Layout(HIWORD(wParam));
    return 0;
  }
  default: return DefWindowProcW(Window, message, wParam, lParam);
  }
}

// The same id arrives with different notification codes, so each case acts on its own code only.
void TMainForm::OnCommand(int id, int code) {
  switch (id) {
  case ControlId(TDialogControl::Analysis): if (code == BN_CLICKED) OnAnalysisExecute(); break;
  case ControlId(TDialogControl::Exit): if (code == BN_CLICKED) OnExitExecute(); break;
  case ControlId(TDialogControl::About): if (code == BN_CLICKED) OnAAboutExecute(); break;
  case ControlId(TDialogControl::DirList): if (code == LBN_DBLCLK) m_DirListBox.EnterSelected(); break;
  case ControlId(TDialogControl::Drive):
    if (code == CBN_SELCHANGE) m_DrvCmb.OnSelect();
    if (code == CBN_DROPDOWN) Dialog.Folders().ReadDrives(); // drives that came since
    break;
  // Enter with no default button: the folder list opens its folder; nothing else acts on it.
  case IDOK: if (GetFocus() == m_DirListBox.Handle()) m_DirListBox.EnterSelected(); break;
  default: break; // Esc (IDCANCEL) never closes the window
  }
}

LRESULT CALLBACK TMainForm::OrderListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR self) {
  // The subclass is removed with the list's last message, which still passes on to the list's own
  // procedure.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(list, OrderListProc, 0);
  return reinterpret_cast<TMainForm*>(self)->OnOrderMessage(message, wParam, lParam);
}

LRESULT TMainForm::OnOrderMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_LBUTTONDOWN: {
    // The press selects the item under it and may become a drag; the list's own tracking would
    // move the selection with the pointer.
    const LRESULT hit = SendMessageW(m_OutOrderListBox, LB_ITEMFROMPOINT, 0, lParam);
    if (HIWORD(hit) != 0) break;
    SetFocus(m_OutOrderListBox);
    SendMessageW(m_OutOrderListBox, LB_SETCURSEL, LOWORD(hit), 0);
    OnOrderStartDrag(PointOf(lParam));
    return 0;
  }
  case WM_MOUSEMOVE:
    if (!OrderGesture.IsActive()) break;
    OnOrderDragOver(PointOf(lParam));
    return 0;
  case WM_LBUTTONUP: {
    if (!OrderGesture.IsActive()) break;
    const TOrderDragGesture::TRelease release =
        OrderGesture.Release(OrderItemRects(), OrderClientRect(), PointOf(lParam), SelectedOrderItem());
    if (release.MoveTo >= 0) OnOrderDragDrop(release);
    EndOrderDrag(release.EraseMark);
    return 0;
  }
  case WM_CAPTURECHANGED:
    if (OrderGesture.IsActive() && reinterpret_cast<HWND>(lParam) != m_OutOrderListBox)
      EndOrderDrag(OrderGesture.Abandon());
    break;
  default: break;
  }
  return DefSubclassProc(m_OutOrderListBox, message, wParam, lParam);
}

// The rectangles are in client coordinates and stand at their items' indices. They are read afresh
// for each use, because scrolling shifts them.
std::vector<TRect> TMainForm::OrderItemRects() const {
  std::vector<TRect> items;
  const LRESULT count = SendMessageW(m_OutOrderListBox, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    RECT item{};
    SendMessageW(m_OutOrderListBox, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    items.push_back(AsRect(item));
  }
  return items;
}

TRect TMainForm::OrderClientRect() const {
  RECT client{};
  GetClientRect(m_OutOrderListBox, &client);
  return AsRect(client);
}

int TMainForm::SelectedOrderItem() const { return static_cast<int>(SendMessageW(m_OutOrderListBox, LB_GETCURSEL, 0, 0)); }

void TMainForm::OnOrderStartDrag(TPoint press) {
  OrderGesture.Press(press);
  // With the capture, moves and the release reach the list even when the pointer has left it.
  SetCapture(m_OutOrderListBox);
}

void TMainForm::OnOrderDragOver(TPoint point) {
  const TMarkChange change = OrderGesture.Move(OrderItemRects(), OrderClientRect(), point, SelectedOrderItem());
  // Most useful for small moves: with no mark to change, no device context is fetched.
  if (!change.Erase && !change.Draw) return;
  const HDC dc = GetDC(m_OutOrderListBox);
  // The focus rectangle inverts, so drawing the old mark again erases it.
  if (change.Erase) {
    const RECT erase = AsRECT(*change.Erase);
    DrawFocusRect(dc, &erase);
  }
  if (change.Draw) {
    const RECT draw = AsRECT(*change.Draw);
    DrawFocusRect(dc, &draw);
  }
  ReleaseDC(m_OutOrderListBox, dc);
}

void TMainForm::OnOrderDragDrop(const TOrderDragGesture::TRelease& drop) {
  std::vector<std::string> order = Order;
  drop.Reorder(order);
  FillOrderList(order);
  SendMessageW(m_OutOrderListBox, LB_SETCURSEL, static_cast<WPARAM>(drop.MoveTo), 0);
}

void TMainForm::EndOrderDrag(bool eraseMark) {
  // The capture may already belong to another window, as after WM_CAPTURECHANGED, and must not be
  // taken from it.
  if (GetCapture() == m_OutOrderListBox) ReleaseCapture();
  // A repaint takes the last mark away.
  if (eraseMark) InvalidateRect(m_OutOrderListBox, nullptr, TRUE);
}

int RunMessageLoop(TMainForm& form) {
  MSG message;
  // The loop ends on WM_QUIT, which gives 0, and on an error, which gives -1.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Once the window is destroyed its handle is null, and what is left in the queue is dispatched
    // directly until the quit arrives.
    if (form.Handle() != nullptr && form.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
