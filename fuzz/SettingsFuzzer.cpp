// The settings file: whatever the file holds, reading gives each of the program's keys a value
// or its default and never fails, and writing one key changes that key's line and no other.
// The input is the file, except its last line, which is the value written; the first byte
// picks the key and whether it is written at all (writing costs a dozen system calls).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "IniFile.h"
#include "Morvik_Function_Unit.h"

namespace {

const std::pair<const char*, const char*> Keys[] = {
    {"BASIC", "DIR"}, {"BASIC", "PAUSE"}, {"BASIC", "QUOTED"}, {"BASIC", "SAVE_DIR"}, {"BASIC", "OUT_DATE"},
    {"OUT_ORDER", "0"}, {"OUT_ORDER", "1"}, {"OUT_ORDER", "2"}, {"OUT_ORDER", "3"}, {"OUT_ORDER", "4"},
    {"OUT_ORDER", "5"}, {"OUT_ORDER", "6"}, {"OUT_ORDER", "7"}, {"OUT_ORDER", "8"}, {"OUT_ORDER", "9"},
    {"OUT_ORDER", "10"}, {"OUT_ORDER", "11"}};

constexpr const char* Absent = "\x01" "absent";

const std::string& SettingsPath() {
  static const std::string path = [] {
    std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm/brelm-fuzz-XXXXXX" : "/tmp/brelm-fuzz-XXXXXX";
    Check(mkdtemp(folder.data()) != nullptr, "no temporary folder");
    return folder + "/tool.Ini";
  }();
  return path;
}

std::string ReadFile(const std::string& path) {
  std::string content;
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  Check(descriptor >= 0, "settings file cannot be opened again");
  char buffer[4096];
  for (ssize_t got; (got = read(descriptor, buffer, sizeof buffer)) > 0;) content.append(buffer, static_cast<std::size_t>(got));
  close(descriptor);
  return content;
}

void WriteFile(const std::string& path, std::string_view content) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Check(descriptor >= 0 && write(descriptor, content.data(), content.size()) == static_cast<ssize_t>(content.size()),
        "settings file not written");
  close(descriptor);
}

// Lines end at line feeds, each without one carriage return before its line feed.
std::vector<std::string> SplitLines(std::string_view content) {
  std::vector<std::string> lines;
  for (std::size_t begin = 0; begin < content.size();) {
    std::size_t end = content.find('\n', begin);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    begin = end + 1;
  }
  return lines;
}

// The value as read back: blanks and tabs around it and one pair of matching quotes go.
std::string ReadBack(std::string_view value) {
  const std::size_t first = value.find_first_not_of(" \t");
  value = first == std::string_view::npos ? std::string_view() : value.substr(first, value.find_last_not_of(" \t") - first + 1);
  if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

std::vector<std::string> ReadAll(const TIniFile& ini) {
  std::vector<std::string> values;
  for (const auto& [section, key] : Keys) {
    const std::string value = ini.ReadString(section, key, Absent);
    if (!ini.ValueExists(section, key))
      Check(value == Absent && ini.ReadString(section, key, "").empty(), "an absent key does not read as its default");
    std::int32_t number = 0;
    const std::int32_t expected = value != Absent && TryParseInt(value, number) ? number : -7;
    Check(ini.ReadInteger(section, key, -7) == expected, "an integer reads otherwise than its text");
    values.push_back(value);
  }
  for (const char* section : {"BASIC", "OUT_ORDER"})
    for (const std::string& key : ini.ReadSection(section))
      Check(ini.ValueExists(section, key), "a listed key does not exist");
  return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t which = (data[0] & 0x7F) % std::size(Keys);
  const bool write = (data[0] & 0x80) != 0;
  const std::string_view input = AsText(data + 1, size - 1);
  const std::size_t lastLine = input.rfind('\n') == std::string_view::npos ? 0 : input.rfind('\n') + 1;
  const std::string_view content = input.substr(0, lastLine), value = input.substr(lastLine);
  const std::string& path = SettingsPath();
  WriteFile(path, content);

  TIniFile ini(path);
  std::vector<std::string> before = ReadAll(ini);
  if (!write) return 0;
  const auto [section, key] = Keys[which];
  if (value.find('\r') != std::string_view::npos) {
    try {
      ini.WriteString(section, key, value);
      Check(false, "a value with a line break was written");
    } catch (const std::invalid_argument&) {
    }
    Check(ReadFile(path) == content, "a refused value changed the file");
    return 0;
  }
  ini.WriteString(section, key, value);
  ini.UpdateFile();

  std::vector<std::string> after = ReadAll(TIniFile(path));
  Check(after[which] == ReadBack(value), "the value written does not read back");
  before[which] = after[which];
  Check(before == after, "writing one key changed another");

  const std::vector<std::string> oldLines = SplitLines(content), newLines = SplitLines(ReadFile(path));
  std::size_t same = 0;
  while (same < oldLines.size() && same < newLines.size() && oldLines[same] == newLines[same]) ++same;
  const std::size_t added = newLines.size() - oldLines.size();
  Check(newLines.size() >= oldLines.size() && added <= 2, "lines went missing or too many came");
  // One line rewritten or inserted, or a new section and its key at the end.
  const std::size_t resume = added == 2 ? same + 2 : same + 1;
  Check(added != 2 || same == oldLines.size(), "a new section was not added at the end");
  for (std::size_t i = resume; i < newLines.size(); ++i)
    Check(newLines[i] == oldLines[i - added], "a line the program did not write changed");
  return 0;
}
