// Listing a folder's entries and ordering their names as the system's file dialogs do.
#pragma once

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

// Whether two names in one folder name the same entry: the same bytes on Linux, the same but
// for letter case on Windows.
bool SameFileName(std::string_view a, std::string_view b);
