// The settings file: a Windows profile (INI) file in Shift-JIS, read and written with the
// Windows profile functions' rules. Section and key names match without regard to ASCII letter
// case, values are trimmed and unquoted when read, and lines the program does not know stay as
// they are. Writes change the copy in memory; UpdateFile replaces the file with it as
// TFileReplacement does, so that a failed write leaves the old file or keeps the new one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FileSystem.h"

class TIniFile {
public:
  // fileName is a native path; the file need not exist. Its contents are read here.
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const { return Name; }

  // The key names of section, in file order; empty when the section does not exist.
  std::vector<std::string> ReadSection(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  // A value that is not an integer in the tool's syntax (TryParseInt) gives defaultValue.
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
  // Read as an integer: anything other than 0 is true.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // A key that exists is rewritten in place, a new key goes to the end of its section, a new
  // section to the end of the file. Raises std::invalid_argument for names or values holding
  // a line break.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // Writes what was written since the file was read, all of it at once. Raises EInOutError
  // "%s に書き込めません" when the file cannot be written, and when it exists but could not be
  // read: rewriting it would lose its contents.
  void UpdateFile() const;

private:
  // Reads the file into Lines; the system's code when it exists but cannot be read, else 0.
  TSystemError Load();
  std::size_t FindSection(std::string_view section) const;
  std::size_t SectionEnd(std::size_t header) const;
  std::size_t FindKey(std::size_t header, std::string_view key) const;

  std::string Name;
  std::vector<std::string> Lines; // without line ends
  TSystemError ReadError = 0; // a file not read is not written over
};
