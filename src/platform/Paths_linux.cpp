#include "Paths.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::size_t FileNameStart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string ExecutablePath(const char* argv0) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return self.string();
  return std::filesystem::absolute(argv0 != nullptr ? argv0 : "", error).string();
}

std::string UserSettingsFolder() {
  std::string config;
  const char* xdgConfig = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG base-directory rules say.
  if (xdgConfig != nullptr && xdgConfig[0] == '/') config = xdgConfig;
  else if (home != nullptr && home[0] != '\0') config = JoinPath(home, ".config");
  else return {};
  ::mkdir(config.c_str(), 0700);
  return config;
}
