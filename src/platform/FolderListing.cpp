/*
 * Reads a folder's entry names through readdir and sorts them by byte value, and joins a folder
 * and a name into one path.
 */
#include "FolderListing.h"

#include <algorithm>
#include <dirent.h>
#include <memory>

std::vector<std::string> ListFolder(const std::string& dir) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> handle(opendir(dir.c_str()), closedir);
  if (!handle) return names;
  while (const dirent* entry = readdir(handle.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// An empty dir adds no separator: "" and "a" give "a", not "/a".
std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}
