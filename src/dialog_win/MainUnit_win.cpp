#include "MainUnit_win.h"

#include <commctrl.h>

#include <algorithm>

#include "Cp932Text.h"
#include "FileSystem.h"
#include "TextEncoding.h"
#include "WideText_win.h"

namespace {

constexpr const wchar_t* WindowClass = L"BrelmUnlockMainForm";
constexpr DWORD WindowStyle = WS_POPUP | WS_CAPTION; // a dialog frame without title-bar buttons
constexpr DWORD WindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

enum TControlId : int {
  DirListId = 100, DriveId, AnalysisId, ExitId, PauseId, QuotedId, AboutId, OrderListId, DateId, StatusId
};

// Layout at 96 DPI: left, top, width, height.
struct TPlace {
  int Left, Top, Width, Height;
};
constexpr TPlace DirListPlace{8, 35, 150, 290}, DrivePlace{10, 10, 150, 18}, AnalysisPlace{170, 11, 100, 20},
    ExitPlace{170, 35, 100, 20}, PausePlace{170, 65, 100, 20}, QuotedPlace{170, 90, 100, 20},
    OrderListPlace{170, 115, 100, 150}, DatePlace{170, 275, 100, 17}, AboutPlace{170, 300, 100, 20},
    StatusPlace{0, 331, 280, 19};
constexpr int ClientWidth = 280, ClientHeight = 350;

void Place(HWND control, UINT dpi, const TPlace& place, int extraHeight = 0) {
  PlaceChild(control, dpi, place.Left, place.Top, place.Width, place.Height + extraHeight);
}

void FillComboBox(HWND combo, const auto& items) {
  for (std::string_view item : items)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromCp932(item).c_str()));
}

TRect AsRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT AsRECT(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
TPoint PointOf(LPARAM lParam) { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

} // namespace

TMainForm::TMainForm() {
  static const wchar_t* const windowClass = RegisterWindowClass(WindowClass, WindowProc);
  CreateWindowOrThrow(WindowExStyle, windowClass, WideFromCp932(cp932::DialogCaption).c_str(), WindowStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, ClientWidth, ClientHeight, nullptr, nullptr, this);
  CreateControls();
  Layout(GetDpiForWindow(Window));
  SizeAndCentre(Window, ClientWidth, ClientHeight);
  Dialog.FormCreate();
  m_DirListBoxChange();
}

TMainForm::~TMainForm() {
  if (Window != nullptr) DestroyWindow(Window);
}

void TMainForm::CreateControls() {
  // Created in tab order: folder list, drive, start, exit, separator, quote, About, order, date.
  // The list enters its start folder before the selector and the status bar exist.
  m_DirListBox.OnChange = [this] {
    if (m_DrvCmb.Handle() != nullptr) m_DrvCmb.FollowList();
    if (m_StatusBar != nullptr) m_DirListBoxChange();
  };
  m_DirListBox.Create(Window, DirListId, GetDpiForWindow(Window));
  m_DrvCmb.Create(Window, DriveId, m_DirListBox);
  m_AnalysisBtn = CreateChild(Window, L"BUTTON", WideFromCp932(cp932::AnalysisCaption).c_str(),
                              WS_TABSTOP | BS_PUSHBUTTON, AnalysisId);
  m_ExitBtn = CreateChild(Window, L"BUTTON", WideFromCp932(cp932::ExitCaption).c_str(), WS_TABSTOP | BS_PUSHBUTTON,
                          ExitId);
  m_CSVPauseCmbBox = CreateChild(Window, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, PauseId);
  FillComboBox(m_CSVPauseCmbBox, PauseItems);
  m_CSVQuotedCmbBox = CreateChild(Window, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, QuotedId);
  FillComboBox(m_CSVQuotedCmbBox, QuotedItems);
  m_AboutButton = CreateChild(Window, L"BUTTON", WideFromCp932(cp932::AboutCaption).c_str(),
                              WS_TABSTOP | BS_PUSHBUTTON, AboutId);
  m_OutOrderListBox = CreateChild(Window, L"LISTBOX", L"",
                                    WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, OrderListId,
                                    WS_EX_CLIENTEDGE);
  SetWindowSubclass(m_OutOrderListBox, OrderListProc, 0, reinterpret_cast<DWORD_PTR>(this));
  m_DateCheckBox = CreateChild(Window, L"BUTTON", WideFromCp932(cp932::DateCaption).c_str(),
                               WS_TABSTOP | BS_AUTOCHECKBOX, DateId);
  m_StatusBar = CreateChild(Window, STATUSCLASSNAMEW, L"", CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, StatusId);
  SendMessageW(m_StatusBar, SB_SIMPLE, TRUE, 0);
  PaintInOneStep(m_StatusBar);
  const std::pair<HWND, std::string_view> names[] = {
      {m_DirListBox.Handle(), cp932::FolderListName}, {m_DrvCmb.Handle(), cp932::DriveName},
      {m_CSVPauseCmbBox, cp932::SeparatorName},       {m_CSVQuotedCmbBox, cp932::QuoteName},
      {m_OutOrderListBox, cp932::OrderListName}};
  for (const auto& [control, name] : names) NameControl(control, WideFromCp932(name));
  ApplyState(TDialogState()); // the selections at start; the folder list stays on its own
}

void TMainForm::Layout(UINT dpi) {
  Place(m_DirListBox.Handle(), dpi, DirListPlace);
  m_DirListBox.SetItemHeight(dpi);
  // A drop-down list's height includes its open list.
  Place(m_DrvCmb.Handle(), dpi, DrivePlace, 200);
  Place(m_AnalysisBtn, dpi, AnalysisPlace);
  Place(m_ExitBtn, dpi, ExitPlace);
  Place(m_CSVPauseCmbBox, dpi, PausePlace, 2 * 16);
  SendMessageW(m_CSVPauseCmbBox, CB_SETMINVISIBLE, 2, 0);
  Place(m_CSVQuotedCmbBox, dpi, QuotedPlace, 3 * 16);
  Place(m_OutOrderListBox, dpi, OrderListPlace);
  SendMessageW(m_OutOrderListBox, LB_SETITEMHEIGHT, 0, Scale(12, dpi));
  Place(m_DateCheckBox, dpi, DatePlace);
  Place(m_AboutButton, dpi, AboutPlace);
  Place(m_StatusBar, dpi, StatusPlace);
  Font = CreateFormFont(dpi);
  SetFontOfAll(Window, Font.Get());
  // The font sets the lists' item heights anew.
  m_DirListBox.SetItemHeight(dpi);
  SendMessageW(m_OutOrderListBox, LB_SETITEMHEIGHT, 0, Scale(12, dpi));
}

void TMainForm::Show() {
  ShowWindow(Window, SW_SHOW);
  SetFocus(m_DirListBox.Handle());
}

void TMainForm::FillOrderList(const std::vector<std::string>& order) {
  const LRESULT selected = SendMessageW(m_OutOrderListBox, LB_GETCURSEL, 0, 0);
  Order = order;
  SendMessageW(m_OutOrderListBox, LB_RESETCONTENT, 0, 0);
  for (const std::string& name : Order)
    SendMessageW(m_OutOrderListBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromCp932(name).c_str()));
  SendMessageW(m_OutOrderListBox, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

TDialogState TMainForm::ReadState() const {
  TDialogState state;
  state.Dir = m_DirListBox.Directory();
  state.Pause = static_cast<std::int32_t>(SendMessageW(m_CSVPauseCmbBox, CB_GETCURSEL, 0, 0));
  state.Quoted = static_cast<std::int32_t>(SendMessageW(m_CSVQuotedCmbBox, CB_GETCURSEL, 0, 0));
  state.OutDate = SendMessageW(m_DateCheckBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
  state.ColumnOrder = Order;
  return state;
}

void TMainForm::ApplyState(const TDialogState& state) {
  if (!state.Dir.empty() && !m_DirListBox.SetDirectory(state.Dir)) m_DrvCmb.ChangeToDriveOf(state.Dir);
  SendMessageW(m_CSVPauseCmbBox, CB_SETCURSEL, static_cast<WPARAM>(state.Pause), 0);
  SendMessageW(m_CSVQuotedCmbBox, CB_SETCURSEL, static_cast<WPARAM>(state.Quoted), 0);
  SendMessageW(m_DateCheckBox, BM_SETCHECK, state.OutDate ? BST_CHECKED : BST_UNCHECKED, 0);
  FillOrderList(state.ColumnOrder);
}

bool TMainForm::ExecuteSaveDialog(const std::string& folder, std::string& fileName) {
  // Name and pattern, each ended by a null, and one more null after the last.
  std::wstring filter;
  for (const TFileFilter& entry : SaveDialogFilters)
    filter += WideFromCp932(entry.Name) + L'\0' + WideFromCp932(entry.Pattern) + L'\0';
  const std::wstring extension = WideFromCp932(SaveDialogExtension);
  const std::wstring title = WideFromCp932(cp932::SaveDialogTitle);
  const std::wstring initialDir = NativeToWide(folder);
  std::wstring file = NativeToWide(fileName);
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
  if (!RunSaveDialog(dialog)) return false;
  fileName = WideToNative(file.c_str());
  return true;
}

void TMainForm::ShowError(std::string_view title, std::string_view text) {
  RunMessageBox(Window, NativeToWide(text).c_str(), NativeToWide(title).c_str(), MB_OK | MB_APPLMODAL | MB_ICONSTOP);
}

TCompletionChoice TMainForm::ShowCompletion(std::string_view title, std::string_view text) {
  TCompletionBox box(Window, NativeToWide(title), NativeToWide(text));
  return ShowCompletionBox(box);
}

void TMainForm::EnableControl(TRunControl control, bool enabled) {
  HWND window = nullptr;
  switch (control) {
  case TRunControl::DirList: window = m_DirListBox.Handle(); break;
  case TRunControl::Drive: window = m_DrvCmb.Handle(); break;
  case TRunControl::Analysis: window = m_AnalysisBtn; break;
  case TRunControl::Exit: window = m_ExitBtn; break;
  case TRunControl::Quoted: window = m_CSVQuotedCmbBox; break;
  case TRunControl::Pause: window = m_CSVPauseCmbBox; break;
  case TRunControl::About: window = m_AboutButton; break;
  case TRunControl::OrderList: window = m_OutOrderListBox; break;
  case TRunControl::Date: window = m_DateCheckBox; break;
  }
  EnableWindow(window, enabled);
}

void TMainForm::SetStatusText(const std::string& text) {
  const std::wstring wide = NativeToWide(text);
  SendMessageW(m_StatusBar, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(wide.c_str()));
}

void TMainForm::RepaintAndHandleMessages() {
  RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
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

bool TMainForm::PreTranslate(MSG& message) {
  // Esc cancels a drag of the order list; the dialog manager would make it IDCANCEL first.
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && OrderGesture.IsDragging()) {
    EndOrderDrag(OrderGesture.Cancel());
    return true;
  }
  return IsDialogMessageW(Window, &message) != 0;
}

void TMainForm::OnAnalysisExecute() { Dialog.OnAnalysisExecute(); }

void TMainForm::OnExitExecute() { SendMessageW(Window, WM_CLOSE, 0, 0); }

void TMainForm::OnAAboutExecute() {
  Dialog.RunGuarded([this] { m_AboutDlg.Execute(Window); });
}

void TMainForm::m_DirListBoxChange() { Dialog.RunView().ShowFolder(m_DirListBox.Directory()); }

LRESULT CALLBACK TMainForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TMainForm* form = FormOfWindow(window, message, lParam, &TMainForm::Window);
  return form != nullptr ? form->OnMessage(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TMainForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
  case WM_DRAWITEM: {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item.hwndItem == m_DirListBox.Handle()) m_DirListBox.DrawItem(item);
    return TRUE;
  }
  case WM_CLOSE:
    if (Dialog.Close()) DestroyWindow(Window);
    return 0;
  case WM_DESTROY: PostQuitMessage(0); return 0;
  case WM_DPICHANGED: {
    const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
    SetWindowPos(Window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Layout(HIWORD(wParam));
    return 0;
  }
  default: return DefWindowProcW(Window, message, wParam, lParam);
  }
}

void TMainForm::OnCommand(int id, int code) {
  switch (id) {
  case AnalysisId: if (code == BN_CLICKED) OnAnalysisExecute(); break;
  case ExitId: if (code == BN_CLICKED) OnExitExecute(); break;
  case AboutId: if (code == BN_CLICKED) OnAAboutExecute(); break;
  case DirListId: if (code == LBN_DBLCLK) m_DirListBox.EnterSelected(); break;
  case DriveId: if (code == CBN_SELCHANGE) m_DrvCmb.OnSelect(); break;
  // Enter with no default button: the folder list opens its folder; nothing else acts on it.
  case IDOK: if (GetFocus() == m_DirListBox.Handle()) m_DirListBox.EnterSelected(); break;
  default: break; // Esc (IDCANCEL) never closes the window
  }
}

LRESULT CALLBACK TMainForm::OrderListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR self) {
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
    if (release.MoveTo >= 0) OnOrderDragDrop(release.MoveTo);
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
  SetCapture(m_OutOrderListBox);
}

void TMainForm::OnOrderDragOver(TPoint point) {
  const TMarkChange change = OrderGesture.Move(OrderItemRects(), OrderClientRect(), point, SelectedOrderItem());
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

void TMainForm::OnOrderDragDrop(int target) {
  const int selected = SelectedOrderItem();
  std::vector<std::string> order = Order;
  std::string moved = std::move(order[static_cast<std::size_t>(selected)]);
  order.erase(order.begin() + selected);
  order.insert(order.begin() + target, std::move(moved));
  FillOrderList(order);
  SendMessageW(m_OutOrderListBox, LB_SETCURSEL, static_cast<WPARAM>(target), 0);
}

void TMainForm::EndOrderDrag(bool eraseMark) {
  if (GetCapture() == m_OutOrderListBox) ReleaseCapture();
  // A repaint takes the last mark away.
  if (eraseMark) InvalidateRect(m_OutOrderListBox, nullptr, TRUE);
}

int RunMessageLoop(TMainForm& form) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (form.Handle() != nullptr && form.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
