#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "FolderListing.h"

#include <algorithm>
#include <numeric>

#include "WideText_win.h"

bool ListFolder(const std::string& dir, std::vector<std::string>& names, TSystemError& error) {
  names.clear();
  WIN32_FIND_DATAW entry;
  // "results\" as typed (or completed by a shell) would give "results\\*", which Windows
  // rejects; a drive's root keeps its one separator.
  std::wstring pattern = WidePath(dir);
  while (pattern.size() > 1 && pattern.back() == L'\\' && pattern[pattern.size() - 2] != L':') pattern.pop_back();
  pattern += L"\\*";
  // FindExInfoBasic leaves out the short 8.3 names, which are not used here.
  const HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    error = static_cast<TSystemError>(GetLastError());
    // An empty drive has not even "." to list.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  do {
    const std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(WideToNative(name));
  } while (FindNextFileW(search, &entry));
  // FindNextFileW fails at the end as well as on an error, so only ERROR_NO_MORE_FILES means a
  // complete list. The code is read before FindClose can change it.
  error = static_cast<TSystemError>(GetLastError());
  FindClose(search);
  return error == ERROR_NO_MORE_FILES;
}

int CompareFileNames(std::string_view a, std::string_view b) {
  const std::wstring x = NativeToWide(a), y = NativeToWide(b);
  const int order = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, x.data(), static_cast<int>(x.size()),
                                   y.data(), static_cast<int>(y.size()));
  // CompareStringW gives 1, 2 or 3 for less, equal or greater; taking away CSTR_EQUAL (2) makes
  // that -1, 0 or 1.
  return order - CSTR_EQUAL;
}

namespace {

// Appends the key by which name sorts: compared byte by byte, keys order names as
// CompareFileNames does. A name that has none (an empty one) gets an empty key.
void AppendSortKey(const std::string& name, std::string& keys) {
  constexpr DWORD Flags = LCMAP_SORTKEY | NORM_IGNORECASE;
  const std::wstring wide = NativeToWide(name);
  const int length = static_cast<int>(wide.size());
  if (length == 0) return;
  // A key is bytes, whatever the type of the buffer.
  const auto make = [&](std::size_t room) {
    const std::size_t start = keys.size();
    keys.resize(start + room);
    const int made = LCMapStringW(LOCALE_USER_DEFAULT, Flags, wide.data(), length,
                                  reinterpret_cast<LPWSTR>(keys.data() + start), static_cast<int>(room));
    keys.resize(start + static_cast<std::size_t>(std::max(made, 0)));
    return made > 0;
  };
  // Room enough for the keys of most names: asking for a key's size first makes the key twice.
  if (make(16 + 8 * static_cast<std::size_t>(length)) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return;
  const int size = LCMapStringW(LOCALE_USER_DEFAULT, Flags, wide.data(), length, nullptr, 0);
  if (size > 0) make(static_cast<std::size_t>(size));
}

} // namespace

TFileNameOrder FileNameOrder(const std::vector<std::string>& names) {
  // One key for each name, made once, instead of two names weighed anew at each of the many
  // comparisons. Keys also always compare the same way round, which a sort needs and which the
  // comparison of two odd enough texts does not promise.
  std::string keys;
  std::vector<std::size_t> starts;
  starts.reserve(names.size() + 1);
  for (const std::string& name : names) {
    starts.push_back(keys.size());
    AppendSortKey(name, keys);
  }
  starts.push_back(keys.size());
  const auto key = [&](std::size_t i) { return std::string_view(keys).substr(starts[i], starts[i + 1] - starts[i]); };
  TFileNameOrder order;
  order.Places.resize(names.size());
  std::iota(order.Places.begin(), order.Places.end(), std::size_t{0});
  std::sort(order.Places.begin(), order.Places.end(), [&](std::size_t a, std::size_t b) {
    const int compared = key(a).compare(key(b));
    return compared != 0 ? compared < 0 : names[a] < names[b];
  });
  // Two names compare equal exactly when their keys are the same: no name is weighed again.
  order.StartsRun.reserve(names.size());
  for (std::size_t p = 0; p < order.Places.size(); ++p)
    order.StartsRun.push_back(p == 0 || key(order.Places[p - 1]) != key(order.Places[p]));
  return order;
}

bool SameFileName(std::string_view a, std::string_view b) {
  const std::wstring x = NativeToWide(a), y = NativeToWide(b);
  // Ordinal comparison ignores case without the user's locale, so names that merely sort as equal
  // in CompareFileNames are not taken for the same entry.
  return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
         CSTR_EQUAL;
}

std::vector<std::string> ListSubfolders(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  std::wstring pattern = WidePath(dir);
  if (pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  const HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchLimitToDirectories, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = entry.cFileName;
    const DWORD attributes = entry.dwFileAttributes;
    // The search's limit to directories is only a hint that a file system may ignore, so each
    // entry's attributes are tested as well.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_HIDDEN) == 0 && name != L"." &&
        name != L"..")
      names.push_back(WideToNative(name));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return names;
}


std::size_t RootLength(std::string_view path) {
  const auto separator = [&](std::size_t i) { return i < path.size() && (path[i] == '\\' || path[i] == '/'); };
  // "C:\data" gives 3; "C:" and "C:data", which have no separator after the colon, give 2.
  if (path.size() >= 2 && path[1] == ':') return separator(2) ? 3 : 2;
  if (separator(0) && separator(1)) {
    // "\\server\share\": the share is the root.
    const std::size_t share = path.find_first_of("\\/", 2);
    // In "\\srv\pub\x" the separators after the server and the share are at 5 and 9, so the root
    // is 10 long. Without the second one, the whole path is the root.
    const std::size_t end = share == std::string_view::npos ? share : path.find_first_of("\\/", share + 1);
    return end == std::string_view::npos ? path.size() : end + 1;
  }
  return separator(0) ? 1 : 0;
}

namespace {

std::wstring FullWidePath(const std::wstring& path) {
  // Called with no buffer, it returns the size including the ending null; the call below returns
  // the length without it, so the resize cuts the null off.
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), length, full.data(), nullptr));
  return full;
}

} // namespace

std::string FullFolderPath(const std::string& path) {
  // "C:\data\" is trimmed to "C:\data", while "C:\" is no longer than its root of 3 and keeps its
  // separator.
  std::string full = WideToNative(FullWidePath(NativeToWide(path)));
  while (full.size() > RootLength(full) && (full.back() == '\\' || full.back() == '/')) full.pop_back();
  return full;
}

// Checked as it will be entered, made whole from the path as given: WidePath turns "/" into "\"
// first, and Wine reads a leading "/" as its host's root.
bool CanEnterFolder(const std::string& path) { return !path.empty() && IsFolder(FullFolderPath(path)); }

std::string CurrentFolder() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::wstring current(length, L'\0');
  current.resize(GetCurrentDirectoryW(length, current.data()));
  return WideToNative(current);
}

std::vector<TDrive> ListDrives() {
  std::vector<TDrive> drives;
  const DWORD length = GetLogicalDriveStringsW(0, nullptr);
  std::wstring all(length, L'\0');
  // The list's final null is cut off, but each root keeps its own: two drives give "C:\", null,
  // "D:\", null, 8 characters. The loop then starts at 0 and 4 and stops at 8.
  all.resize(GetLogicalDriveStringsW(length, all.data()));
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t end = all.find(L'\0', start);
    const std::string root = WideToNative(all.substr(start, end - start));
    // "C:" as the system's own drive lists show it.
    drives.push_back({root, root.size() == 3 ? root.substr(0, 2) : root});
    start = end + 1;
  }
  return drives;
}

// "D:\" is cut to "D:" because the full form would only resolve to the root itself. A root without
// a drive letter, such as a share, comes back unchanged.
std::string DriveCurrentFolder(const std::string& root) {
  // A drive letter alone stands for that drive's current folder.
  return root.size() >= 2 && root[1] == ':' ? FullFolderPath(root.substr(0, 2)) : root;
}
