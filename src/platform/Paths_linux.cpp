/*
 * Splits and joins paths at "/" alone, so the checks for Windows name forms are constants here.
 * The user's folders come from one shared lookup, which reads the environment anew on each call.
 * Its empty result, when neither variable is usable, is passed on to the caller.
 */
#include "Paths.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

std::string JoinPath(const std::string& dir, const std::string& name) {
  // An empty dir adds no separator, since "/" before the name would move it to the root.
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::size_t FileNameStart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // "a/b.csv" gives 2; "a/" also gives 2, its size, so the name taken from there is empty.
  return slash == std::string_view::npos ? 0 : slash + 1;
}

bool NamesAStream(std::string_view) { return false; }

std::string_view OpenedFileName(std::string_view path) { return path.substr(FileNameStart(path)); }

bool NamesDeviceWithExtension(std::string_view) { return false; }

std::string ExecutablePath(const char* argv0) {
  std::error_code error;
  // The link names the running file even when argv0 is a bare name found through PATH.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self.string();
  return std::filesystem::absolute(argv0 != nullptr ? argv0 : "", error).string();
}

namespace {

// The XDG base folder named by variable, else homeFallback under the home folder; created if
// missing. A relative value is invalid and ignored, as the XDG base-directory rules say.
std::string XdgBaseFolder(const char* variable, const char* homeFallback) {
  std::string folder;
  const char* xdg = std::getenv(variable);
  const char* home = std::getenv("HOME");
  if (xdg != nullptr && xdg[0] == '/') folder = xdg;
  else if (home != nullptr && home[0] != '\0') folder = JoinPath(home, homeFallback);
  else return {};
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

} // namespace

std::string UserSettingsFolder() { return XdgBaseFolder("XDG_CONFIG_HOME", ".config"); }

std::string UserCacheFolder() {
  // The base folder is made first, because mkdir makes one level only.
  const std::string cache = XdgBaseFolder("XDG_CACHE_HOME", ".cache");
  if (cache.empty()) return {};
  const std::string folder = JoinPath(cache, "brelm-unlock");
  ::mkdir(folder.c_str(), 0700);
  return folder;
}
