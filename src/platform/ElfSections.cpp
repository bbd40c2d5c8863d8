#include "ElfSections.h"

#include <cstdint>
#include <fstream>

namespace {

constexpr std::uint64_t MaxSectionSize = 1 << 20;
constexpr std::uint64_t ExtendedNumbering = 0xFFFF; // SHN_XINDEX
constexpr std::uint64_t NoBits = 8;                 // SHT_NOBITS: the section has no file bytes

// Where the fields that matter stand in the file header and in a section header.
struct TElfLayout {
  std::size_t FileHeaderSize, ShOff, ShEntSize, ShNum, ShStrNdx, WordSize;
  std::size_t SectionHeaderSize, ShName, ShType, ShOffset, ShSize, ShLink;
};
constexpr TElfLayout Elf32{52, 32, 46, 48, 50, 4, 40, 0, 4, 16, 20, 24};
constexpr TElfLayout Elf64{64, 40, 58, 60, 62, 8, 64, 0, 4, 24, 32, 40};

class TElfReader {
public:
  explicit TElfReader(const std::string& fileName) : Stream(fileName, std::ios::binary) {
    Stream.seekg(0, std::ios::end);
    const std::streamoff end = Stream.tellg();
    FileSize = Stream && end > 0 ? static_cast<std::uint64_t>(end) : 0;
  }

  std::uint64_t Size() const { return FileSize; }

  // True when [offset, offset + size) lies inside the file.
  bool Holds(std::uint64_t offset, std::uint64_t size) const {
    return offset <= FileSize && size <= FileSize - offset;
  }

  bool Read(std::uint64_t offset, char* dest, std::size_t size) {
    if (!Holds(offset, size)) return false;
    Stream.clear();
    Stream.seekg(static_cast<std::streamoff>(offset));
    Stream.read(dest, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(Stream.gcount()) == size;
  }

  // An unsigned field of width bytes at offset within bytes, in the file's byte order.
  std::uint64_t Field(const char* bytes, std::size_t offset, std::size_t width) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const std::size_t at = BigEndian ? offset + i : offset + width - 1 - i;
      value = value << 8 | static_cast<unsigned char>(bytes[at]);
    }
    return value;
  }

  bool BigEndian = false;

private:
  std::ifstream Stream;
  std::uint64_t FileSize = 0;
};

struct TSectionHeader {
  std::uint64_t Name, Type, Offset, Size, Link;
};

} // namespace

std::string ReadElfSection(const std::string& fileName, std::string_view sectionName) {
  TElfReader file(fileName);
  char header[64];
  if (!file.Read(0, header, 16) || std::string_view(header, 4) != "\x7F" "ELF") return {};
  if (header[4] != 1 && header[4] != 2) return {};
  if (header[5] != 1 && header[5] != 2) return {};
  const TElfLayout& layout = header[4] == 1 ? Elf32 : Elf64;
  file.BigEndian = header[5] == 2;
  if (!file.Read(0, header, layout.FileHeaderSize)) return {};

  const std::uint64_t tableOffset = file.Field(header, layout.ShOff, layout.WordSize);
  const std::uint64_t entrySize = file.Field(header, layout.ShEntSize, 2);
  std::uint64_t count = file.Field(header, layout.ShNum, 2);
  std::uint64_t namesIndex = file.Field(header, layout.ShStrNdx, 2);
  if (tableOffset == 0 || entrySize < layout.SectionHeaderSize) return {};

  auto readSection = [&](std::uint64_t index, TSectionHeader& section) {
    char bytes[64];
    if (!file.Read(tableOffset + index * entrySize, bytes, layout.SectionHeaderSize)) return false;
    section = {file.Field(bytes, layout.ShName, 4), file.Field(bytes, layout.ShType, 4),
               file.Field(bytes, layout.ShOffset, layout.WordSize),
               file.Field(bytes, layout.ShSize, layout.WordSize), file.Field(bytes, layout.ShLink, 4)};
    return true;
  };

  // With many sections the real count and name-table index move into section 0.
  TSectionHeader first;
  if (!readSection(0, first)) return {};
  if (count == 0) count = first.Size;
  if (namesIndex == ExtendedNumbering) namesIndex = first.Link;
  // The whole table must lie in the file; this also bounds the loop below by the file size.
  if (count > file.Size() / entrySize || !file.Holds(tableOffset, count * entrySize) || namesIndex >= count)
    return {};

  TSectionHeader names;
  if (!readSection(namesIndex, names) || !file.Holds(names.Offset, names.Size)) return {};

  std::string name(sectionName.size() + 1, '\0');
  for (std::uint64_t index = 1; index < count; ++index) {
    TSectionHeader section;
    if (!readSection(index, section)) return {};
    // The name must end with its zero byte inside the name table.
    if (section.Name > names.Size || name.size() > names.Size - section.Name) continue;
    if (!file.Read(names.Offset + section.Name, name.data(), name.size())) return {};
    if (std::string_view(name.data(), sectionName.size()) != sectionName || name.back() != '\0') continue;

    if (section.Type == NoBits || section.Size > MaxSectionSize) return {};
    std::string contents(static_cast<std::size_t>(section.Size), '\0');
    if (!file.Read(section.Offset, contents.data(), contents.size())) return {};
    return contents;
  }
  return {};
}
