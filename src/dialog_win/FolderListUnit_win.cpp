#include "FolderListUnit_win.h"

#include "WideText_win.h"

namespace {

void DrawFolder(HDC dc, int left, int top, int size, bool open, bool greyed) {
  // A small folder: a tab over a body, the open one lighter; in greys while the list is disabled.
  const COLORREF fill = greyed ? (open ? RGB(225, 225, 225) : RGB(200, 200, 200))
                               : (open ? RGB(255, 230, 140) : RGB(240, 200, 80));
  const TGdiHandle<HBRUSH> body(CreateSolidBrush(fill));
  const TGdiHandle<HPEN> edge(CreatePen(PS_SOLID, 1, greyed ? GetSysColor(COLOR_GRAYTEXT) : RGB(150, 110, 20)));
  const HGDIOBJ oldBrush = SelectObject(dc, body.Get());
  const HGDIOBJ oldPen = SelectObject(dc, edge.Get());
  // For size 12, tab is 4: the tab covers rows 2 to 4 and the body rows 4 to 10, sharing one row
  // because Rectangle leaves out its bottom edge.
  const int tab = size / 3;
  Rectangle(dc, left, top + tab / 2, left + size / 2, top + tab + 1);
  Rectangle(dc, left, top + tab, left + size, top + size - 1);
  // The brush and pen must be out of the DC before their handles delete them.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

} // namespace

void TDirectoryListBox::Create(HWND parent, int id, TFolderModel& model, int levelIndent) {
  Model = &model;
  LevelIndent = levelIndent;
  Window = CreateChild(parent, L"LISTBOX", L"",
                       WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                           LBS_NOINTEGRALHEIGHT,
                       id, WS_EX_CLIENTEDGE);
}

void TDirectoryListBox::Show() {
  Names.clear();
  for (const TFolderItem& row : Model->Items()) Names.push_back(NativeToWide(row.Name));
  // Drawing is off during the refill, so the half-filled list does not flicker; the invalidation
  // below then paints it once.
  SendMessageW(Window, WM_SETREDRAW, FALSE, 0);
  SendMessageW(Window, LB_RESETCONTENT, 0, 0);
  for (const std::wstring& name : Names) SendMessageW(Window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  SendMessageW(Window, LB_SETCURSEL, Model->CurrentItem(), 0);
  SendMessageW(Window, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(Window, nullptr, TRUE);
}

void TDirectoryListBox::EnterSelected() {
  const LRESULT index = SendMessageW(Window, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL gives -1 when no row is selected.
  if (index >= 0) Model->EnterItem(static_cast<std::size_t>(index));
}

void TDirectoryListBox::DrawItem(const DRAWITEMSTRUCT& item) const {
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= Names.size()) return;
  const TFolderItem& entry = Model->Items()[item.itemID];
  // While a run has the list disabled it is drawn greyed, as the system draws its own controls.
  const bool greyed = (item.itemState & ODS_DISABLED) != 0 || !IsWindowEnabled(Window);
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const int background = !selected ? COLOR_WINDOW : greyed ? COLOR_BTNFACE : COLOR_HIGHLIGHT;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(background));
  const UINT dpi = GetDpiForWindow(Window);
  const int height = item.rcItem.bottom - item.rcItem.top;
  const int icon = Scale(12, dpi);
  const int left = item.rcItem.left + Scale(2 + LevelIndent * entry.Level, dpi);
  DrawFolder(item.hDC, left, item.rcItem.top + (height - icon) / 2, icon, entry.Open, greyed);
  RECT text = item.rcItem;
  text.left = left + icon + Scale(4, dpi);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(greyed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawTextW(item.hDC, Names[item.itemID].c_str(), -1, &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &item.rcItem);
}

void TDriveComboBox::Create(HWND parent, int id, TFolderModel& model) {
  Model = &model;
  Window = CreateChild(parent, L"COMBOBOX", L"", WS_VSCROLL | CBS_DROPDOWNLIST, id);
}

void TDriveComboBox::Show() {
  if (Model->DrivesChanged()) {
    SendMessageW(Window, CB_RESETCONTENT, 0, 0);
    for (const TDrive& drive : Model->Drives())
      SendMessageW(Window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(NativeToWide(drive.Name).c_str()));
  }
  SendMessageW(Window, CB_SETCURSEL, static_cast<WPARAM>(Model->DriveIndex()), 0);
}

void TDriveComboBox::OnSelect() {
  const LRESULT index = SendMessageW(Window, CB_GETCURSEL, 0, 0);
  if (index >= 0) Model->ChooseDrive(static_cast<std::size_t>(index));
}
