/*
 * Keeps a settings file in memory as its list of lines and answers reads and writes by searching
 * that list, so comments, blank lines and unknown entries survive a save. The constructor loads
 * the file; the Write methods change just the lines in memory, and nothing reaches the disk until
 * UpdateFile is called. Lookups go from FindSection to FindKey, which stays within the range that
 * SectionEnd gives. A load error is remembered rather than thrown, and it blocks saving.
 */
#include "IniFile.h"

#include <stdexcept>

#include "BrelmErrors.h"
#include "Cp932Text.h"
#include "FileSystem.h"
#include "Morvik_Function_Unit.h"
#include "ShiftJis.h"
#include "TextEncoding.h"

namespace {

constexpr std::size_t npos = std::string::npos;

// ASCII letters compare without regard to case; a double-byte character compares exactly, so
// that a trail byte in the letter range is never folded.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Both bytes of a pair are compared as they are. The pairs 83 41 and 83 61 are different
    // characters, yet folding the trail bytes "A" and "a" would make them equal. A lead byte at
    // the very end has no partner and is compared singly.
    if (sjis::IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (sjis::AsciiUpper(a[i]) != sjis::AsciiUpper(b[i])) {
      return false;
    }
  }
  return true;
}

// The name of a section line ("[name]"), or false for any other line.
bool SectionName(std::string_view line, std::string_view& name) {
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '[') return false;
  line.remove_prefix(1);
  // Without a closing bracket find gives npos and the rest of the line is the name; text after the
  // bracket is ignored. The view points into the line and is valid while that line is unchanged.
  name = TrimBlanks(line.substr(0, line.find(']')));
  return true;
}

// The key and raw value of a value line ("key=value"), or false for any other line.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
  // The first equals sign divides the line, so "a=b=c" gives the key "a" and the value "b=c".
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  key = TrimBlanks(line.substr(0, equals));
  value = line.substr(equals + 1);
  return !key.empty();
}

std::string_view Unquote(std::string_view value) {
  value = TrimBlanks(value);
  // Removes one matching pair and keeps blanks inside it. The size test stops a lone quote from
  // counting as both ends.
  if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
    value = value.substr(1, value.size() - 2);
  return value;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

[[noreturn]] void RaiseCannotWrite(const std::string& fileName, TSystemError error) {
  throw EInOutError(fileName,
                    PathToUtf8(fileName) + Cp932ToUtf8(cp932::CannotWrite) + ": " + NativeToUtf8(SystemErrorText(error)));
}

} // namespace

// Load runs in the body, when all members, including Lines, have been constructed.
TIniFile::TIniFile(std::string fileName) : Name(std::move(fileName)) { ReadError = Load(); }

TSystemError TIniFile::Load() {
  Lines.clear();
  TFile file;
  // A missing file counts as an empty one, so a first save can create it.
  if (!file.OpenForReading(Name)) return IsMissingFileError(file.LastError()) ? 0 : file.LastError();
  std::string content;
  char buffer[4096];
  for (std::ptrdiff_t got; (got = file.Read(buffer, sizeof buffer)) != 0;) {
    // Lines is filled after the whole file has been read, so a failure midway leaves it empty
    // rather than half loaded.
    if (got < 0) return file.LastError();
    content.append(buffer, static_cast<std::size_t>(got));
  }

  std::size_t begin = 0;
  // A last line without a line feed is still taken, and a final line feed adds no empty line:
  // "a\nb" and "a\nb\n" both give two lines.
  while (begin < content.size()) {
    std::size_t end = content.find('\n', begin);
    if (end == npos) end = content.size();
    std::string_view line(content.data() + begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Lines.emplace_back(line);
    begin = end + 1;
  }
  return 0;
}

void TIniFile::UpdateFile() const {
  // After a failed load Lines does not reflect the file, and saving would replace the user's
  // settings with the few entries written since.
  if (ReadError != 0) RaiseCannotWrite(Name, ReadError);
  std::string content;
  for (const std::string& line : Lines) {
    content += line;
    // Every line gets CR LF, whichever ending it was read with.
    content += "\r\n";
  }
  TFileReplacement replacement;
  if (!ReplaceFileContents(Name, content, replacement)) throw EInOutError(Name, replacement);
}

std::size_t TIniFile::FindSection(std::string_view section) const {
  std::string_view name;
  for (std::size_t i = 0; i < Lines.size(); ++i)
    if (SectionName(Lines[i], name) && SameName(name, section)) return i;
  return npos;
}

std::size_t TIniFile::SectionEnd(std::size_t header) const {
  std::string_view name;
  std::size_t end = header + 1;
  while (end < Lines.size() && !SectionName(Lines[end], name)) ++end;
  return end;
}

std::size_t TIniFile::FindKey(std::size_t header, std::string_view key) const {
  std::string_view name, value;
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i)
    if (KeyValue(Lines[i], name, value) && SameName(name, key)) return i;
  return npos;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  const std::size_t header = FindSection(section);
  if (header == npos) return keys;
  std::string_view name, value;
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i)
    if (KeyValue(Lines[i], name, value)) keys.emplace_back(name);
  return keys;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  const std::size_t header = FindSection(section);
  return header != npos && FindKey(header, key) != npos;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  const std::size_t header = FindSection(section);
  const std::size_t line = header == npos ? npos : FindKey(header, key);
  if (line == npos) return std::string(defaultValue);
  std::string_view name, value;
  // The result can be ignored: FindKey returns just lines that KeyValue has accepted. A key with
  // nothing after the equals sign gives an empty string, not the default.
  KeyValue(Lines[line], name, value);
  return std::string(Unquote(value));
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const {
  std::int32_t value = 0;
  // The default covers a missing key as well as a value that does not parse.
  return ValueExists(section, key) && TryParseInt(ReadString(section, key, ""), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // A line break would turn one entry into several lines at the next load, possibly into a new
  // section. The check comes before any change to Lines.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
    throw std::invalid_argument("a settings entry must fit on one line");
  std::string entry(key);
  entry += '=';
  entry += value;
  const std::size_t header = FindSection(section);
  if (header == npos) {
    Lines.push_back('[' + std::string(section) + ']');
    Lines.push_back(std::move(entry));
  } else if (const std::size_t line = FindKey(header, key); line != npos) {
    // The key keeps the spelling it has in the file.
    std::string_view name, oldValue;
    KeyValue(Lines[line], name, oldValue);
    // The name is a view into the line being replaced; the new string is complete before the
    // assignment overwrites that line.
    Lines[line] = std::string(name) + "=" + std::string(value);
  } else {
    // After the section's last non-blank line, so that blank lines stay between sections.
    std::size_t at = SectionEnd(header);
    while (at > header + 1 && TrimBlanks(Lines[at - 1]).empty()) --at;
    // With the header at 0, a key at 1, a blank line at 2 and the next header at 3, the search
    // steps back from 3 to 2 and the entry lands right after the key.
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  }
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  // Stored as a number because ReadBool reads through ReadInteger and takes any non-zero value as
  // true.
  WriteString(section, key, value ? "1" : "0");
}
