// Reading one named section of an ELF file. The program's version information lives in a
// section of its own executable (see GetVersionString), so this stands in for the Windows
// version-information functions. Both ELF classes and byte orders are read.
#pragma once

#include <string>
#include <string_view>

// The bytes of the section named sectionName in the ELF file fileName. Empty when the file
// cannot be read, is no ELF file, has no such section, or the section lies (partly) outside
// the file or is larger than a version block can reasonably be (1 MiB).
std::string ReadElfSection(const std::string& fileName, std::string_view sectionName);
