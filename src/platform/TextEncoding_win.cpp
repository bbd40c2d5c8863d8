/*
 * Converts text by way of UTF-16: ToWide and FromWide each ask the Windows API for the length,
 * then fill a string of that size. The CP932 functions chain the two, and pass pure ASCII through
 * as it is because both encodings share those bytes. WidePath starts from the same UTF-16 text and
 * rewrites it as a full, prefixed path.
 */
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "TextEncoding.h"
#include "WideText_win.h"

namespace {

// Named, never the ANSI code page, so that the program behaves alike on every Windows.
constexpr UINT Cp932 = 932;

std::wstring ToWide(UINT codePage, DWORD flags, std::string_view text, bool& ok) {
  ok = true;
  // The API returns 0 for a zero length, which would look like a failure below, so empty text is
  // answered here with ok still true.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (length <= 0) {
    ok = false;
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
  return wide;
}

std::string FromWide(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // UTF-8 takes neither a default character nor the best-fit flag.
  const bool utf8 = codePage == CP_UTF8;
  // In CP932 a character without an exact counterpart becomes "?" and not a lookalike.
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* defaultChar = utf8 ? nullptr : "?";
  const int length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, defaultChar, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(), length, defaultChar, nullptr);
  return text;
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

} // namespace

std::wstring NativeToWide(std::string_view native) {
  bool ok = false;
  return ToWide(CP_UTF8, 0, native, ok);
}

std::string WideToNative(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }

std::wstring WidePath(const std::string& path) {
  std::wstring wide = NativeToWide(path);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  if (wide.starts_with(L"\\\\?\\") || wide.empty()) return wide;
  // This length counts the terminating zero and the second call's does not: for "C:\a" they are 5
  // and 4, so the resize drops the extra character.
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return wide;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  full.resize(written);
  // A device ("NUL", "CON", "COM1", a pipe) is named in the device space, and stays there; a
  // file reached through it ("\\.\C:\t\a.csv") is spelt as every other file.
  if (full.starts_with(L"\\\\.\\")) {
    // "\\.\NUL" leaves "NUL", which has no backslash and stays a device; "\\.\C:\t\a.csv" becomes
    // "\\?\C:\t\a.csv".
    const std::wstring_view inside = std::wstring_view(full).substr(4);
    const bool device = inside.find(L'\\') == std::wstring_view::npos ||
                        (inside.size() >= 5 && CompareStringOrdinal(inside.data(), 5, L"pipe\\", 5, TRUE) == CSTR_EQUAL);
    return device ? full : L"\\\\?\\" + full.substr(4);
  }
  // A share needs the UNC form: "\\srv\x\a" becomes "\\?\UNC\srv\x\a".
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

namespace encoding {

// On an invalid byte sequence it returns false and leaves out untouched.
bool AppendCp932AsUtf8(std::string_view cp932, std::string& out) {
  if (IsAscii(cp932)) {
    out += cp932;
    return true;
  }
  bool ok = false;
  const std::wstring wide = ToWide(Cp932, MB_ERR_INVALID_CHARS, cp932, ok);
  if (!ok) return false;
  out += FromWide(CP_UTF8, wide);
  return true;
}

std::string Utf8ToCp932(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  bool ok = false;
  return FromWide(Cp932, ToWide(CP_UTF8, 0, utf8, ok));
}

// Returns the number of bytes appended, which can be less than native holds.
std::size_t AppendNativeAsUtf8(std::string_view native, std::string& out) {
  const std::size_t length = Utf8Length(native);
  out += native.substr(0, length);
  return length;
}

std::string NativeToUtf8(std::string_view native) { return std::string(native); }
std::string Utf8ToNative(std::string_view utf8) { return std::string(utf8); }

} // namespace encoding
