// The version information that an executable carries, and the user's registry defaults that
// the About box reads. On Linux the version block is an ELF section written at build time
// (cmake/BrelmVersionInfo.cmake) and the one registry key the program reads is answered from
// the desktop's sound theme; on Windows both are the system's own.
#pragma once

#include <string>
#include <string_view>

// The value of key in the string table translation ("041103A4") of fileName's version
// information, in CP932; empty when the file, the table or the key is missing.
std::string ReadVersionValue(const std::string& fileName, std::string_view translation, std::string_view key);

// The default value of a key of the current user's registry, path beginning with
// "HKEY_CURRENT_USER\"; empty when there is none. Nothing is created.
std::string ReadUserRegistryDefault(std::string_view path);
