#include "IniFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "BrelmErrors.h"
#include "Cp932Text.h"
#include "FolderListing.h"
#include "Morvik_Function_Unit.h"
#include "ShiftJis.h"
#include "TextEncoding.h"

namespace {

constexpr std::size_t npos = std::string::npos;

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// ASCII letters compare without regard to case; a double-byte character compares exactly, so
// that a trail byte in the letter range is never folded.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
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
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  line.remove_prefix(1);
  name = Trim(line.substr(0, line.find(']')));
  return true;
}

// The key and raw value of a value line ("key=value"), or false for any other line.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  key = Trim(line.substr(0, equals));
  value = line.substr(equals + 1);
  return !key.empty();
}

std::string_view Unquote(std::string_view value) {
  value = Trim(value);
  if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
    value = value.substr(1, value.size() - 2);
  return value;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

[[noreturn]] void RaiseCannotWrite(const std::string& fileName) {
  throw EInOutError(fileName, NativeToCp932(fileName) + std::string(cp932::CannotWrite));
}

bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The permissions a new file gets: those of the file it replaces, else the usual default.
mode_t NewFileMode(const std::string& fileName) {
  struct stat info {};
  if (::stat(fileName.c_str(), &info) == 0) return info.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

} // namespace

TIniFile::TIniFile(std::string fileName) : Name(std::move(fileName)) { Load(); }

bool TIniFile::Load() {
  Lines.clear();
  const int descriptor = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return errno == ENOENT;
  std::string content;
  char buffer[4096];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(descriptor);
  if (!ok) return false;

  std::size_t begin = 0;
  while (begin < content.size()) {
    std::size_t end = content.find('\n', begin);
    if (end == npos) end = content.size();
    std::string_view line(content.data() + begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Lines.emplace_back(line);
    begin = end + 1;
  }
  return true;
}

void TIniFile::Save() const {
  std::string content;
  for (const std::string& line : Lines) {
    content += line;
    content += "\r\n";
  }
  // A file that exists but may not be written stays as it is, as Windows leaves it.
  if (::access(Name.c_str(), W_OK) != 0 && errno != ENOENT) RaiseCannotWrite(Name);

  std::string temporary = Name + ".XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) RaiseCannotWrite(Name);
  const bool written = ::fchmod(descriptor, NewFileMode(Name)) == 0 && WriteAll(descriptor, content) &&
                       ::fsync(descriptor) == 0;
  const bool closed = ::close(descriptor) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), Name.c_str()) != 0) {
    ::unlink(temporary.c_str());
    RaiseCannotWrite(Name);
  }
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
  KeyValue(Lines[line], name, value);
  return std::string(Unquote(value));
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const {
  std::int32_t value = 0;
  return ValueExists(section, key) && TryParseInt(ReadString(section, key, ""), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
    throw std::invalid_argument("a settings entry must fit on one line");
  // Rewriting a file that could not be read would lose its contents.
  if (!Load()) RaiseCannotWrite(Name);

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
    Lines[line] = std::string(name) + "=" + std::string(value);
  } else {
    // After the section's last non-blank line, so that blank lines stay between sections.
    std::size_t at = SectionEnd(header);
    while (at > header + 1 && Trim(Lines[at - 1]).empty()) --at;
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  }
  Save();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::string SettingsFilePath(const std::string& executablePath) {
  const std::string path = ChangeFileExt(executablePath, ".Ini");
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  if (::access(folder.c_str(), W_OK) == 0) return path;

  std::string config;
  const char* xdgConfig = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG base-directory rules say.
  if (xdgConfig != nullptr && xdgConfig[0] == '/') config = xdgConfig;
  else if (home != nullptr && home[0] != '\0') config = JoinPath(home, ".config");
  else return path;
  ::mkdir(config.c_str(), 0700);
  return JoinPath(config, slash == npos ? path : path.substr(slash + 1));
}
