#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shlobj.h>

#include "Paths.h"
#include "WideText_win.h"

std::string JoinPath(const std::string& dir, const std::string& name) {
  // Windows drops a trailing dot or space when it makes a path whole, and would open another
  // file than the one listed ("rep_1.html " as "rep_1.html"): such a name goes after the
  // folder's whole path, which is taken as it is.
  if (!name.empty() && (name.back() == '.' || name.back() == ' ') && name != "." && name != "..") {
    std::string folder = WideToNative(WidePath(dir));
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder + name;
  }
  if (dir.empty() || dir.back() == '\\' || dir.back() == '/' || dir.back() == ':') return dir + name;
  return dir + "\\" + name;
}

std::size_t FileNameStart(std::string_view path) {
  // Native paths are UTF-8, where no byte of a character is a "\".
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

bool NamesAStream(std::string_view path) {
  for (const std::string_view prefix : {"\\\\?\\", "\\\\.\\", "//?/", "//./"})
    if (path.starts_with(prefix)) path.remove_prefix(prefix.size());
  const std::size_t colon = path.find(':');
  if (colon == std::string_view::npos) return false;
  const bool afterDriveLetter = colon == 1 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return !afterDriveLetter || path.find(':', colon + 1) != std::string_view::npos;
}

std::string_view OpenedFileName(std::string_view path) {
  std::string_view name = path.substr(FileNameStart(path));
  if (path.starts_with("\\\\?\\") || path.starts_with("//?/") || name == "." || name == "..") return name;
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return name;
}

bool NamesDeviceWithExtension(std::string_view path) {
  const std::string_view name = path.substr(FileNameStart(path));
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false; // "NUL", "COM1": the device, meant as one
  std::string stem(name.substr(0, dot));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' && stem[3] <= '9';
}

std::string ExecutablePath(const char*) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return WideToNative(path);
    }
    path.resize(path.size() * 2);
  }
}

namespace {

// The program's folder in the folder that the environment variable names, as the user's
// session sets it, else in the known folder id; created if missing; empty when there is none.
std::string ProgramFolderIn(const wchar_t* variable, REFKNOWNFOLDERID id) {
  std::wstring base(MAX_PATH, L'\0');
  DWORD length = GetEnvironmentVariableW(variable, base.data(), static_cast<DWORD>(base.size()));
  if (length >= base.size()) {
    base.resize(length);
    length = GetEnvironmentVariableW(variable, base.data(), static_cast<DWORD>(base.size()));
  }
  base.resize(length < base.size() ? length : 0);
  if (base.empty()) {
    wchar_t* known = nullptr;
    if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &known) != S_OK) return {};
    base = known;
    CoTaskMemFree(known);
  }
  CreateDirectoryW(WidePath(WideToNative(base)).c_str(), nullptr);
  const std::string folder = JoinPath(WideToNative(base), "brelm-unlock");
  CreateDirectoryW(WidePath(folder).c_str(), nullptr);
  return folder;
}

} // namespace

std::string UserSettingsFolder() { return ProgramFolderIn(L"APPDATA", FOLDERID_RoamingAppData); }

std::string UserCacheFolder() { return ProgramFolderIn(L"LOCALAPPDATA", FOLDERID_LocalAppData); }
