#include "FolderListUnit_win.h"

#include <algorithm>

#include "WideText_win.h"

namespace {

std::wstring FullPath(const std::wstring& path) {
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), length, full.data(), nullptr));
  return full;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// path without a trailing separator, except after a drive's root.
std::wstring Trimmed(std::wstring path) {
  while (path.size() > DriveOf(path).size() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

std::vector<std::wstring> Subfolders(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  const std::wstring pattern = (folder.back() == L'\\' ? folder : folder + L'\\') + L'*';
  const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchLimitToDirectories,
                                         nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = entry.cFileName;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != L"." && name != L"..")
      names.emplace_back(name);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN;
  });
  return names;
}

void DrawFolder(HDC dc, int left, int top, int size, bool open, bool greyed) {
  // A small folder: a tab over a body, the open one lighter; in greys while the list is disabled.
  const COLORREF fill = greyed ? (open ? RGB(225, 225, 225) : RGB(200, 200, 200))
                               : (open ? RGB(255, 230, 140) : RGB(240, 200, 80));
  const TGdiHandle<HBRUSH> body(CreateSolidBrush(fill));
  const TGdiHandle<HPEN> edge(CreatePen(PS_SOLID, 1, greyed ? GetSysColor(COLOR_GRAYTEXT) : RGB(150, 110, 20)));
  const HGDIOBJ oldBrush = SelectObject(dc, body.Get());
  const HGDIOBJ oldPen = SelectObject(dc, edge.Get());
  const int tab = size / 3;
  Rectangle(dc, left, top + tab / 2, left + size / 2, top + tab + 1);
  Rectangle(dc, left, top + tab, left + size, top + size - 1);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

} // namespace

std::wstring DriveOf(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2) + L'\\';
  if (path.starts_with(L"\\\\")) {
    const std::size_t share = path.find(L'\\', 2);
    const std::size_t end = share == std::wstring::npos ? std::wstring::npos : path.find(L'\\', share + 1);
    return end == std::wstring::npos ? path + L'\\' : path.substr(0, end + 1);
  }
  return {};
}

void TDirectoryListBox::Create(HWND parent, int id) {
  Window = CreateChild(parent, L"LISTBOX", L"",
                         WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                             LBS_NOINTEGRALHEIGHT,
                         id, WS_EX_CLIENTEDGE);
  DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::wstring current(length, L'\0');
  current.resize(GetCurrentDirectoryW(length, current.data()));
  if (!SetDirectory(WideToNative(current))) SetDirectory(WideToNative(DriveOf(current)));
}

bool TDirectoryListBox::SetDirectory(const std::string& path) {
  const std::wstring full = Trimmed(FullPath(NativeToWide(path)));
  if (full.empty() || !IsFolder(full)) return false;
  Current = WideToNative(full);
  Chain.clear();
  const std::wstring drive = DriveOf(full);
  Chain.push_back(drive);
  for (std::size_t start = drive.size(); start < full.size();) {
    const std::size_t end = std::min(full.find(L'\\', start), full.size());
    if (end > start) Chain.push_back(full.substr(start, end - start));
    start = end + 1;
  }
  Fill();
  if (OnChange) OnChange();
  return true;
}

void TDirectoryListBox::Fill() {
  Entries.clear();
  for (std::size_t level = 0; level < Chain.size(); ++level)
    Entries.push_back({Chain[level], static_cast<int>(level), true});
  for (std::wstring& name : Subfolders(NativeToWide(Current)))
    Entries.push_back({std::move(name), static_cast<int>(Chain.size()), false});
  SendMessageW(Window, WM_SETREDRAW, FALSE, 0);
  SendMessageW(Window, LB_RESETCONTENT, 0, 0);
  for (const TEntry& entry : Entries)
    SendMessageW(Window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.Name.c_str()));
  SendMessageW(Window, LB_SETCURSEL, Chain.size() - 1, 0);
  SendMessageW(Window, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(Window, nullptr, TRUE);
}

void TDirectoryListBox::EnterSelected() {
  const LRESULT index = SendMessageW(Window, LB_GETCURSEL, 0, 0);
  if (index < 0 || static_cast<std::size_t>(index) >= Entries.size()) return;
  std::wstring path;
  if (static_cast<std::size_t>(index) < Chain.size()) {
    for (std::size_t level = 0; level <= static_cast<std::size_t>(index); ++level)
      path += level <= 1 ? Chain[level] : L'\\' + Chain[level];
  } else {
    const std::wstring current = NativeToWide(Current);
    path = (current.back() == L'\\' ? current : current + L'\\') + Entries[static_cast<std::size_t>(index)].Name;
  }
  if (Trimmed(path) != NativeToWide(Current)) SetDirectory(WideToNative(path));
}

void TDirectoryListBox::DrawItem(const DRAWITEMSTRUCT& item) const {
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= Entries.size()) return;
  const TEntry& entry = Entries[item.itemID];
  // While a run has the list disabled it is drawn greyed, as the system draws its own controls.
  const bool greyed = (item.itemState & ODS_DISABLED) != 0 || !IsWindowEnabled(Window);
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const int background = !selected ? COLOR_WINDOW : greyed ? COLOR_BTNFACE : COLOR_HIGHLIGHT;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(background));
  const UINT dpi = GetDpiForWindow(Window);
  const int height = item.rcItem.bottom - item.rcItem.top;
  const int icon = Scale(12, dpi);
  const int left = item.rcItem.left + Scale(2 + 8 * entry.Level, dpi);
  DrawFolder(item.hDC, left, item.rcItem.top + (height - icon) / 2, icon, entry.Open, greyed);
  RECT text = item.rcItem;
  text.left = left + icon + Scale(4, dpi);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(greyed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawTextW(item.hDC, entry.Name.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &item.rcItem);
}

void TDriveComboBox::Create(HWND parent, int id, TDirectoryListBox& list) {
  List = &list;
  Window = CreateChild(parent, L"COMBOBOX", L"", WS_VSCROLL | CBS_DROPDOWNLIST, id);
  FillDrives();
  FollowList();
}

void TDriveComboBox::FillDrives() {
  Drives.clear();
  const DWORD length = GetLogicalDriveStringsW(0, nullptr);
  std::wstring all(length, L'\0');
  all.resize(GetLogicalDriveStringsW(length, all.data()));
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t end = all.find(L'\0', start);
    Drives.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  SendMessageW(Window, CB_RESETCONTENT, 0, 0);
  for (const std::wstring& drive : Drives) {
    const std::wstring shown = drive.size() == 3 ? drive.substr(0, 2) : drive;
    SendMessageW(Window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  }
}

void TDriveComboBox::FollowList() {
  const std::wstring drive = DriveOf(NativeToWide(List->Directory()));
  CurrentFolders[drive] = List->Directory();
  const auto find = [&] {
    return std::find_if(Drives.begin(), Drives.end(), [&](const std::wstring& d) {
      return CompareStringOrdinal(d.c_str(), -1, drive.c_str(), -1, TRUE) == CSTR_EQUAL;
    });
  };
  auto found = find();
  if (found == Drives.end()) {
    // A drive that came after the list was filled.
    FillDrives();
    found = find();
  }
  SendMessageW(Window, CB_SETCURSEL, found == Drives.end() ? static_cast<WPARAM>(-1) : found - Drives.begin(), 0);
}

void TDriveComboBox::OnSelect() {
  const LRESULT index = SendMessageW(Window, CB_GETCURSEL, 0, 0);
  if (index >= 0 && static_cast<std::size_t>(index) < Drives.size()) ShowDrive(Drives[static_cast<std::size_t>(index)]);
}

void TDriveComboBox::ChangeToDriveOf(const std::string& path) {
  const std::wstring drive = DriveOf(NativeToWide(path));
  if (drive.empty() || CompareStringOrdinal(drive.c_str(), -1, DriveOf(NativeToWide(List->Directory())).c_str(), -1,
                                            TRUE) == CSTR_EQUAL)
    return;
  for (const std::wstring& known : Drives)
    if (CompareStringOrdinal(known.c_str(), -1, drive.c_str(), -1, TRUE) == CSTR_EQUAL) return ShowDrive(known);
}

void TDriveComboBox::ShowDrive(const std::wstring& drive) {
  const auto remembered = CurrentFolders.find(drive);
  // The drive's own current folder, as the system keeps one for each drive.
  const std::string folder = remembered != CurrentFolders.end() ? remembered->second
                                                                : WideToNative(FullPath(drive.substr(0, 2)));
  if (!List->SetDirectory(folder) && !List->SetDirectory(WideToNative(drive))) FollowList();
}
