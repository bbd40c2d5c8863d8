// Both executables as Explorer and Task Manager read them: every text of the version block,
// the description naming what each one is, a manifest with the versions of Windows it was made
// for and long paths, and an icon in every size they show.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WideText_win.h"

namespace {

// The text of key in the executable's "041103A4" table; empty when there is none.
std::wstring VersionText(const std::string& exe, const wchar_t* key) {
  const std::wstring path = NativeToWide(exe);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) return {};
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return {};
  void* value = nullptr;
  UINT length = 0;
  const std::wstring query = std::wstring(L"\\StringFileInfo\\041103A4\\") + key;
  if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return {};
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

// The executable's manifest, as the loader reads it.
std::string Manifest(const std::string& exe) {
  const HMODULE module = LoadLibraryExW(NativeToWide(exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return {};
  std::string text;
  if (const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    const HGLOBAL loaded = LoadResource(module, resource);
    text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, resource));
  }
  FreeLibrary(module);
  return text;
}

// The sizes, in pixels, of the executable's first icon, the one Explorer shows.
std::vector<int> IconSizes(const std::string& exe) {
  const HMODULE module = LoadLibraryExW(NativeToWide(exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return {};
  const wchar_t* first = nullptr;
  EnumResourceNamesW(
      module, MAKEINTRESOURCEW(14), // RT_GROUP_ICON
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
        *reinterpret_cast<const wchar_t**>(found) = name; // numbers only: no copy needed
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&first));
  std::vector<int> sizes;
  if (const HRSRC resource = first != nullptr ? FindResourceW(module, first, MAKEINTRESOURCEW(14)) : nullptr) {
    // The group: three words, then an entry of 14 bytes per picture, its width first (0: 256).
    const auto* group = static_cast<const unsigned char*>(LockResource(LoadResource(module, resource)));
    const int count = group[4] | group[5] << 8;
    for (int i = 0; i < count; ++i) sizes.push_back(group[6 + 14 * i] == 0 ? 256 : group[6 + 14 * i]);
  }
  FreeLibrary(module);
  return sizes;
}

struct TExecutable {
  const char* Path;
  std::wstring FileName;
  std::wstring Description;
};

const TExecutable Executables[] = {
    {CLI_EXE, L"brelm-unlock-cli.exe", L"Brelm\u958B\u9320\u60C5\u5831\u53CE\u96C6 \u30B3\u30DE\u30F3\u30C9\u30E9\u30A4\u30F3"},
    {DIALOG_EXE, L"brelm-unlock.exe", L"Brelm\u958B\u9320\u60C5\u5831\u53CE\u96C6\u30C0\u30A4\u30A2\u30ED\u30B0"},
};

TEST(VersionBlockTest, EveryTextThatWindowsShowsIsThere) {
  for (const TExecutable& exe : Executables) {
    SCOPED_TRACE(exe.Path);
    for (const wchar_t* key : {L"ProductName", L"FileVersion", L"LegalCopyright", L"Comments", L"ProductVersion",
                               L"CompanyName"}) {
      SCOPED_TRACE(WideToNative(key));
      EXPECT_NE(VersionText(exe.Path, key), L"");
    }
    EXPECT_EQ(VersionText(exe.Path, L"FileDescription"), exe.Description);
    EXPECT_EQ(VersionText(exe.Path, L"OriginalFilename"), exe.FileName);
    EXPECT_EQ(VersionText(exe.Path, L"InternalName") + L".exe", exe.FileName);
    EXPECT_EQ(VersionText(exe.Path, L"ProductVersion"), VersionText(exe.Path, L"FileVersion"));
  }
}

TEST(VersionBlockTest, ManifestNamesTheSupportedWindowsAndLongPaths) {
  for (const TExecutable& exe : Executables) {
    SCOPED_TRACE(exe.Path);
    const std::string manifest = Manifest(exe.Path);
    // Windows 10 and 11.
    EXPECT_NE(manifest.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"), std::string::npos);
    EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos);
    // The tool's text is CP932: the process keeps the system's code page.
    EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);
  }
}

TEST(VersionBlockTest, IconComesInEverySizeWindowsShows) {
  for (const TExecutable& exe : Executables) {
    SCOPED_TRACE(exe.Path);
    EXPECT_EQ(IconSizes(exe.Path), (std::vector<int>{16, 24, 32, 48, 256}));
  }
}

} // namespace
