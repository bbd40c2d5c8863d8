#include "VersionInfo.h"

#include <algorithm>

#include "ElfSections.h"

namespace {

// The version block's layout; cmake/BrelmVersionInfo.cmake writes the same.
constexpr std::string_view VersionSection = ".brelm_version";
constexpr std::string_view VersionMagic = "BRELMVI1";

constexpr std::string_view SystemStartSoundKey = "HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\.Default\\SystemStart\\.Current";
// Linux has no registry; the system start's sound is the sound theme's event of that role.
constexpr std::string_view StartupSoundEvent = "desktop-login";

// Cuts the zero-terminated text at the front of block; false when no zero byte ends it.
bool TakeField(std::string_view& block, std::string_view& field) {
  const std::size_t end = block.find('\0');
  if (end == std::string_view::npos) return false;
  field = block.substr(0, end);
  block.remove_prefix(end + 1);
  return true;
}

bool SameKey(std::string_view a, std::string_view b) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return upper(x) == upper(y); });
}

} // namespace

std::string ReadVersionValue(const std::string& fileName, std::string_view translation, std::string_view key) {
  const std::string section = ReadElfSection(fileName, VersionSection);
  std::string_view block = section;
  if (key.empty() || !block.starts_with(VersionMagic)) return {};
  block.remove_prefix(VersionMagic.size());

  std::string_view table, name, value;
  while (TakeField(block, table) && !table.empty()) {
    while (TakeField(block, name) && !name.empty()) {
      if (!TakeField(block, value)) return {};
      if (table == translation && name == key) return std::string(value);
    }
  }
  return {};
}

std::string ReadUserRegistryDefault(std::string_view path) {
  return SameKey(path, SystemStartSoundKey) ? std::string(StartupSoundEvent) : std::string();
}
