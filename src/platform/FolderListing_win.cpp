#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "FolderListing.h"
#include "WideText_win.h"

std::vector<std::string> ListFolder(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileExW((WidePath(dir) + L"\\*").c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(WideToNative(name));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return names;
}

int CompareFileNames(std::string_view a, std::string_view b) {
  const std::wstring x = NativeToWide(a), y = NativeToWide(b);
  const int order = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, x.data(), static_cast<int>(x.size()),
                                   y.data(), static_cast<int>(y.size()));
  return order - CSTR_EQUAL;
}
