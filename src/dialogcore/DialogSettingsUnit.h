// The dialog's state in the settings file: the "BASIC" keys and the column order of
// "OUT_ORDER", read when the dialog is created and written when it closes. Paths are CP932 in
// the file and native in TDialogState. The caller owns the TIniFile and writes it out.
#pragma once

#include <string>
#include <string_view>

#include "DialogOptionsUnit.h"

class TIniFile;

// current with what ini holds in its place. List indices the lists do not have become -1; an
// "OUT_ORDER" section that does not place each column once gives the catalogue order.
TDialogState LoadDialogState(const TIniFile& ini, const TDialogState& current);

// Writes every key of state into ini's copy in memory.
void SaveDialogState(TIniFile& ini, const TDialogState& state);

// folder without a trailing separator, unless that separator makes a root ("/", "C:\") or
// follows another one.
std::string WithoutTrailingSeparator(std::string folder);

// The folder part of a file's path, as WithoutTrailingSeparator leaves it; empty for a bare name.
std::string FolderOfFile(std::string_view fileName);
