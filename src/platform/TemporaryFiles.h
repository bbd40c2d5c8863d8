// The temporary files of the replacements under way, shared by both systems' file code: their
// names, and the list that an interruption's handler removes. The handler may neither allocate
// nor lock, so the list is fixed slots.
#pragma once

#include <string>

#include "FileSystem.h"

// A name in folder (empty, or ending in a separator) that no file has, most likely. It starts
// with a dot, so that no result-file pattern takes it and file managers hide it.
std::string TemporaryName(const std::string& folder);

// True for the code of a file that was to be new and exists.
bool IsAlreadyExistsError(TSystemError error);

// Lists path for removal on an interruption: its slot, or -1 when every slot is taken or the
// path is too long to list.
int ArmCleanup(const std::string& path);
void DisarmCleanup(int slot);
// Calls remove on each path listed; safe in a signal handler when remove is.
void RemoveArmedTemporaries(void (*remove)(const char* path));
