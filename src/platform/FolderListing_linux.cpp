#include "FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

bool ListFolder(const std::string& dir, std::vector<std::string>& names, TSystemError& error) {
  names.clear();
  std::unique_ptr<DIR, int (*)(DIR*)> handle(opendir(dir.c_str()), closedir);
  if (!handle) {
    error = errno;
    // A missing folder counts as an empty one, so this gives true although error holds ENOENT.
    return errno == ENOENT;
  }
  for (;;) {
    // readdir returns null both at the end and on failure; errno, cleared before each call, is
    // what tells them apart.
    errno = 0;
    const dirent* entry = readdir(handle.get());
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  // Taken before closedir runs at the return, since that may change errno.
  error = errno;
  return error == 0;
}

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// The first sixteen bytes of a name as CompareFileNames orders them, the first highest: names
// whose keys differ are in the order of their keys. A short name ends in zeros, which no name
// holds.
using TFileNameKey = std::pair<std::uint64_t, std::uint64_t>;

TFileNameKey FileNameKey(std::string_view name) {
  std::uint64_t words[2] = {};
  for (std::size_t i = 0; i < 16; ++i) {
    const auto byte = i < name.size() ? static_cast<unsigned char>(LowerAscii(name[i])) : 0u;
    words[i / 8] = (words[i / 8] << 8) | byte;
  }
  return {words[0], words[1]};
}

} // namespace

int CompareFileNames(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Compared unsigned, so the bytes of non-ASCII UTF-8 letters sort after ASCII even where char
    // is signed.
    const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
    const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // With the common part equal, the shorter name goes first: "run" before "run1".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

TFileNameOrder FileNameOrder(const std::vector<std::string>& names) {
  // Most names are told apart by their keys, which lie side by side in memory, unlike the names.
  std::vector<std::pair<TFileNameKey, std::size_t>> keyed;
  keyed.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) keyed.emplace_back(FileNameKey(names[i]), i);
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    const int compared = CompareFileNames(names[a.second], names[b.second]);
    return compared != 0 ? compared < 0 : names[a.second] < names[b.second];
  });
  TFileNameOrder order;
  order.Places.reserve(keyed.size());
  order.StartsRun.reserve(keyed.size());
  for (std::size_t p = 0; p < keyed.size(); ++p) {
    order.Places.push_back(keyed[p].second);
    // A key holds only the first bytes: names of one key may still differ after them.
    order.StartsRun.push_back(p == 0 || keyed[p].first != keyed[p - 1].first ||
                              CompareFileNames(names[keyed[p - 1].second], names[keyed[p].second]) != 0);
  }
  return order;
}

bool SameFileName(std::string_view a, std::string_view b) { return a == b; }

std::vector<std::string> ListSubfolders(const std::string& dir) {
  std::vector<std::string> names;
  TSystemError error = 0;
  ListFolder(dir, names, error);
  std::erase_if(names, [&](const std::string& name) {
    struct stat info {};
    // stat follows links, so a link to a folder is kept and a broken one is dropped.
    return name.front() == '.' || ::stat((dir + '/' + name).c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
  });
  return names;
}

bool CanEnterFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string FullFolderPath(const std::string& path) {
  std::vector<std::string> parts;
  std::istringstream names(path.starts_with('/') ? path : CurrentFolder() + '/' + path);
  for (std::string name; std::getline(names, name, '/');) {
    // Only the text counts: "/a/../b" gives "/b" even when a is a link, and ".." at the root drops
    // nothing.
    if (name == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!name.empty() && name != ".") {
      parts.push_back(name);
    }
  }
  std::string full;
  for (const std::string& part : parts) full += '/' + part;
  return full.empty() ? "/" : full;
}

std::size_t RootLength(std::string_view path) { return path.starts_with('/') ? 1 : 0; }

std::string CurrentFolder() {
  // Given null and 0, getcwd allocates a buffer of the needed size, which free must release.
  std::unique_ptr<char, void (*)(void*)> folder(::getcwd(nullptr, 0), std::free);
  return folder ? std::string(folder.get()) : "/";
}

namespace {

// A mount point as the mount table spells it: space, tab, newline and backslash as octal escapes.
std::string UnescapedMountPoint(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    // "/mnt/my\040disk" gives "/mnt/my disk": octal 040 is 32, a space. Skipping 3 here and 1 in
    // the loop passes the whole escape.
    if (field[i] == '\\' && i + 3 < field.size() && std::all_of(&field[i + 1], &field[i + 4], isOctal)) {
      text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

bool InKernelTree(const std::string& path) {
  // The prefix must end at a path boundary: "/dev" and "/dev/shm" match, "/devices" does not.
  for (const std::string_view tree : {"/proc", "/sys", "/dev"})
    if (path.starts_with(tree) && (path.size() == tree.size() || path[tree.size()] == '/')) return true;
  return false;
}

} // namespace

std::vector<TDrive> ListDrives() {
  // The root is always there, even where the mount table cannot be read.
  std::vector<std::string> roots{"/"};
  std::ifstream table("/proc/self/mounts");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string device, field;
    if (!(fields >> device >> field)) continue;
    const std::string root = UnescapedMountPoint(field);
    // Bind mounts of single files (containers) are no drives.
    if (InKernelTree(root) || !IsFolder(root) || std::find(roots.begin(), roots.end(), root) != roots.end()) continue;
    roots.push_back(root);
  }
  // "/" is a prefix of the other mount points, so it stays first.
  std::sort(roots.begin(), roots.end());
  std::vector<TDrive> drives;
  for (const std::string& root : roots) drives.push_back({root, root});
  return drives;
}

std::string DriveCurrentFolder(const std::string& root) { return root; }
