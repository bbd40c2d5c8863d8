// Folders as the system shows them to a user: a folder's entries and subfolders, the drives, and
// names ordered as the system's file dialogs order them. Paths are native (UTF-8 on Windows).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "FileSystem.h"

// Gives the names (no folder) of every entry of dir except "." and "..", files and folders
// alike, in the order the file system reports them. A folder that does not exist has no
// entries; one that cannot be read gives false, with the system's error. Nothing is opened
// but the folder itself.
bool ListFolder(const std::string& dir, std::vector<std::string>& names, TSystemError& error);

// Orders two file names as text with letter case ignored (on Windows, by the user's locale):
// below 0, 0 or above 0.
int CompareFileNames(std::string_view a, std::string_view b);

// Names in the order of CompareFileNames: Places holds their places in names, names that
// compare equal in the order of their bytes; StartsRun tells, for each place, whether its name
// compares unequal to the one before it (true for the first). Each name is made ready for the
// comparison once, not at each of the many comparisons a sort of 100,000 names makes.
struct TFileNameOrder {
  std::vector<std::size_t> Places;
  std::vector<bool> StartsRun;
};
TFileNameOrder FileNameOrder(const std::vector<std::string>& names);

// Whether two names in one folder name the same entry: the same bytes on Linux, the same but
// for letter case on Windows.
bool SameFileName(std::string_view a, std::string_view b);

// The names of dir's subfolders that a file dialog shows (on Linux none starting with ".", on
// Windows none marked hidden), in the order the file system reports them; none when dir cannot
// be read.
std::vector<std::string> ListSubfolders(const std::string& dir);

// True when path names a folder whose entries the program may open.
bool CanEnterFolder(const std::string& path);

// path made absolute against the current folder, with "." and ".." taken by name and no
// trailing separator except a root's. path itself need not exist.
std::string FullFolderPath(const std::string& path);

// The length of the root that path starts with: "/" on Linux; "C:\" or "\\server\share\" on
// Windows; 0 when there is none.
std::size_t RootLength(std::string_view path);

// The process's current folder; on Linux the root when it has gone.
std::string CurrentFolder();

// A drive as the drive selector offers it: the root of its folders and the name shown.
struct TDrive {
  std::string Root;
  std::string Name;
  friend bool operator==(const TDrive&, const TDrive&) = default;
};

// The drives in their order: the logical drives on Windows; on Linux "/" and every mount point
// that is a folder, outside the kernel's own /proc, /sys and /dev.
std::vector<TDrive> ListDrives();

// The folder the system keeps as current on the drive at root (Windows keeps one for each
// drive); root itself on Linux.
std::string DriveCurrentFolder(const std::string& root);
