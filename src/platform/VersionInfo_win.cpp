/*
 * Reads a version text or a registry default through the Windows API, answering an empty string
 * when a step fails. Version texts arrive as UTF-16 and leave as CP932, while registry texts are
 * passed on in the bytes that the ANSI functions deliver.
 */
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>

#include "VersionInfo.h"
#include "WideText_win.h"

namespace {

// The texts of the program are CP932 whatever the system's code page.
std::string WideToCp932(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, "?", nullptr);
  // A failed measurement counts as length 0 and gives empty text.
  std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), size, text.data(), length, "?", nullptr);
  return text;
}

// The closing backslash belongs to the prefix, so what follows it is the subkey without a leading
// separator.
constexpr std::string_view UserRoot = "HKEY_CURRENT_USER\\";

} // namespace

std::string ReadVersionValue(const std::string& fileName, std::string_view translation, std::string_view key) {
  // The wide functions, so that a program in a folder of any name finds its own block.
  const std::wstring path = NativeToWide(fileName);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0 || key.empty()) return {};
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return {};
  // For the key "ProductName" this asks for "\StringFileInfo\041103A4\ProductName".
  const std::wstring query = L"\\StringFileInfo\\" + NativeToWide(translation) + L"\\" + NativeToWide(key);
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || value == nullptr || length == 0) return {};
  // The view points into block, so the text must be converted before block goes. The length can
  // include the terminating zero, which is cut off next.
  std::wstring_view text(static_cast<const wchar_t*>(value), length);
  if (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
  return WideToCp932(text);
}

std::string ReadUserRegistryDefault(std::string_view path) {
  // The length check comes first because the comparison reads as many characters as the prefix
  // has.
  if (path.size() < UserRoot.size() || CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.data(),
                                                      static_cast<int>(UserRoot.size()), UserRoot.data(),
                                                      static_cast<int>(UserRoot.size())) != CSTR_EQUAL)
    return {};
  const std::string subKey(path.substr(UserRoot.size()));
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  DWORD type = 0, size = 0;
  std::string value;
  if (RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
    value.resize(size);
    if (RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS)
      size = 0;
    // The second call may report fewer bytes than the first, and stored strings may or may not end
    // in zeros; both are evened out here.
    value.resize(size);
    while (!value.empty() && value.back() == '\0') value.pop_back();
  }
  RegCloseKey(key);
  return value;
}
