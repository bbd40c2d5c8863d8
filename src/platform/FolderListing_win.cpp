#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "FolderListing.h"
#include "WideText_win.h"

bool ListFolder(const std::string& dir, std::vector<std::string>& names, TSystemError& error) {
  names.clear();
  WIN32_FIND_DATAW entry;
  // "results\" as typed (or completed by a shell) would give "results\\*", which Windows
  // rejects; a drive's root keeps its one separator.
  std::wstring pattern = WidePath(dir);
  while (pattern.size() > 1 && pattern.back() == L'\\' && pattern[pattern.size() - 2] != L':') pattern.pop_back();
  pattern += L"\\*";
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
  error = static_cast<TSystemError>(GetLastError());
  FindClose(search);
  return error == ERROR_NO_MORE_FILES;
}

int CompareFileNames(std::string_view a, std::string_view b) {
  const std::wstring x = NativeToWide(a), y = NativeToWide(b);
  const int order = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, x.data(), static_cast<int>(x.size()),
                                   y.data(), static_cast<int>(y.size()));
  return order - CSTR_EQUAL;
}

bool SameFileName(std::string_view a, std::string_view b) {
  const std::wstring x = NativeToWide(a), y = NativeToWide(b);
  return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
         CSTR_EQUAL;
}
