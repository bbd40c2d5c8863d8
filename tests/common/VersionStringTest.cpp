// GetVersionString: the block that the build embeds in this test executable (an ELF section on
// Linux, a VERSIONINFO resource on Windows), and on Linux hand-made ELF files for the ways in
// which a file can lack the block or hold it wrongly.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../analysis/ResultFileFixtures.h"
#include "Morvik_Function_Unit.h"
#include "Paths.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// This test's own executable, which links the product's version block.
const std::string SelfPath = ExecutablePath(nullptr);

// BRELM_FILE_VERSION comes from the build, so this comparison follows a version change by itself.
// The Japanese texts are spelled out as bytes, which keeps the expectation independent of the
// encoding the compiler assumes for the source.
TEST(GetVersionString, ReadsEveryKeyOfTheEmbeddedBlockAsCp932) {
  struct Case {
    const char* Key;
    std::string Expected;
  };
  // A literal is split wherever the byte after an escape is a letter that is also a hex digit: in
  // one piece, \x83 followed by C would be read as the single escape \x83C.
  const Case cases[] = {
      {"ProductName", "Brelm\x8AJ\x8F\xF9\x8F\xEE\x95\xF1\x8E\xFB\x8FW"}, // Brelm開錠情報収集
      {"FileVersion", BRELM_FILE_VERSION},
      {"LegalCopyright", "(C) 2026 brelm-unlock"},
      // Brelm の結果ファイルから\n宝箱の開錠記録を集め、\nキャラクターの能力と合わせて\n区切りテキストに書き出します。
      {"Comments", "Brelm \x82\xCC\x8C\x8B\x89\xCA\x83t\x83@\x83" "C\x83\x8B\x82\xA9\x82\xE7\n"
                   "\x95\xF3\x94\xA0\x82\xCC\x8AJ\x8F\xF9\x8BL\x98^\x82\xF0\x8FW\x82\xDF\x81" "A\n"
                   "\x83L\x83\x83\x83\x89\x83N\x83^\x81[\x82\xCC\x94\\\x97\xCD\x82\xC6\x8D\x87\x82\xED\x82\xB9\x82\xC4\n"
                   "\x8B\xE6\x90\xD8\x82\xE8\x83" "e\x83L\x83X\x83g\x82\xC9\x8F\x91\x82\xAB\x8Fo\x82\xB5\x82\xDC\x82\xB7\x81" "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(GetVersionString(SelfPath, c.Key), c.Expected);
  }
}

TEST(GetVersionString, FileVersionIsFourNumbers) {
  const std::string version = GetVersionString(SelfPath, "FileVersion");
  EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << version;
}

TEST(GetVersionString, KeyMissingFromTheBlockGivesEmptyText) {
  // "Product" is only the beginning of a key that exists, and "041103A4" is the text that names
  // the Japanese table in the blocks below, so neither may be answered by a prefix match or a
  // plain text search.
  for (const char* key : {"PrivateBuild", "Product", "", "041103A4"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(GetVersionString(SelfPath, key), "");
  }
}

TEST(GetVersionString, KeysCompareAsTheSystemCompares) {
#ifdef _WIN32
  // VerQueryValue ignores letter case.
  EXPECT_EQ(GetVersionString(SelfPath, "productname"), GetVersionString(SelfPath, "ProductName"));
#else
  EXPECT_EQ(GetVersionString(SelfPath, "productname"), "");
#endif
  // Were both lookups to fail, the two empty texts would be equal and the Windows comparison would
  // pass without having read anything.
  EXPECT_NE(GetVersionString(SelfPath, "ProductName"), "");
}

#ifndef _WIN32
// Appends the low width bytes of value in the given byte order: 0x0102 in two bytes becomes 01 02
// big-endian and 02 01 little-endian. Higher bytes are dropped silently, and width must not exceed
// 8, as a shift by 64 bits or more is undefined.
void Put(std::string& out, std::uint64_t value, int width, bool bigEndian) {
  for (int i = 0; i < width; ++i) {
    const int shift = 8 * (bigEndian ? width - 1 - i : i);
    out += static_cast<char>(value >> shift & 0xFF);
  }
}

// A relocatable ELF file with two sections: the section names, and one section called name
// that holds contents. Its header claims extraSize bytes more than the file holds.
std::string MakeElf(bool is64, bool bigEndian, std::string_view name, std::string_view contents,
                    std::uint64_t extraSize = 0) {
  // Addresses, offsets and sizes are this wide, and the header and section entry sizes follow from
  // it. The puts below must add up to them: 64 and 64 bytes, or 52 and 40.
  const int word = is64 ? 8 : 4;
  const std::uint64_t headerSize = is64 ? 64 : 52;
  const std::uint64_t entrySize = is64 ? 64 : 40;
  // The s suffix keeps the embedded zero bytes; as a plain C string the literal would end at its
  // first one. Offset 0 is the empty name, ".shstrtab" starts at 1, and name starts at 1 + 9 + 1 =
  // 11.
  const std::string names = "\0.shstrtab\0"s + std::string(name) + '\0';
  const std::uint64_t namesOffset = headerSize;
  const std::uint64_t contentsOffset = namesOffset + names.size();
  const std::uint64_t tableOffset = contentsOffset + contents.size();

  std::string elf = "\x7F" "ELF"s;
  elf += static_cast<char>(is64 ? 2 : 1);
  elf += static_cast<char>(bigEndian ? 2 : 1);
  elf += '\1';
  // Fills the identification up to its fixed 16 bytes: 4 of magic, 3 single bytes, 9 zeros.
  elf.append(9, '\0');
  const auto put = [&](std::uint64_t value, int width) { Put(elf, value, width, bigEndian); };
  put(1, 2);                // relocatable
  // The number follows the class alone, so the big-endian files carry the same machine as the
  // little-endian ones.
  put(is64 ? 62 : 3, 2);    // machine
  put(1, 4);                // version
  put(0, word);             // entry
  put(0, word);             // program headers: none
  put(tableOffset, word);   // section headers
  put(0, 4);                // flags
  put(headerSize, 2);
  put(0, 2);
  put(0, 2);
  put(entrySize, 2);
  // Three, because ELF reserves entry 0 for an empty section.
  put(3, 2);                // sections
  put(1, 2);                // the section-name table's index
  // Names and contents must follow in the order in which their offsets were computed above.
  elf += names;
  elf += contents;

  // Appends one entry of the section table. nameAt is a byte offset into names, not the number of
  // a name.
  const auto section = [&](std::uint64_t nameAt, std::uint64_t type, std::uint64_t offset, std::uint64_t size) {
    put(nameAt, 4);
    put(type, 4);
    put(0, word); // flags
    put(0, word); // address
    put(offset, word);
    put(size, word);
    put(0, 4);    // link
    put(0, 4);    // info
    put(1, word); // alignment
    put(0, word); // entry size
  };
  section(0, 0, 0, 0);
  section(1, 3, namesOffset, names.size());
  // The claimed size first runs on over the section table, 3 * 64 = 192 bytes in a 64-bit file, so
  // extraSize must exceed that to leave the file.
  section(11, 1, contentsOffset, contents.size() + extraSize);
  return elf;
}

using TEntries = std::vector<std::pair<std::string, std::string>>;

// One translation's strings, each closed by a zero byte, and one more zero to end the table: a
// single pair K, V gives "041103A4", 0, "K", 0, "V", 0, 0. An empty key would look like that end.
std::string Table(const std::string& translation, const TEntries& entries) {
  std::string table = translation + '\0';
  for (const auto& [key, value] : entries) table += key + '\0' + value + '\0';
  return table + '\0';
}

std::string Block(const std::string& tables) { return "BRELMVI1" + tables + '\0'; }

// Language 0x0411, Japanese, and code page 0x03A4, which is 932, spelled as VERSIONINFO spells a
// translation.
const std::string Japanese = "041103A4";
const std::string Brelm = "\x83u\x83\x8C\x83\x8B\x83\x80"; // ブレルム

class GetVersionStringFile : public ::testing::Test {
protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = Dir.Path() / name;
    fx::WriteBytes(path, bytes);
    return path.string();
  }

  fx::TTempDir Dir;
};

TEST_F(GetVersionStringFile, ReadsTheJapaneseTableOfAnElfFile) {
  struct Case {
    const char* Name;
    std::string Elf;
    std::string Expected;
  };
  const std::string block = Block(Table(Japanese, {{"ProductName", Brelm}}));
  // Near misses matter most here. In "key text standing as a value" a plain search would stop at
  // the value and return the key behind it. In "value without its zero byte" the section table
  // follows directly and starts with a zero, so a reader that ignored the section's size would
  // find an end there. The truncated file is shorter than the 64-byte header.
  const Case cases[] = {
      {"64-bit little-endian", MakeElf(true, false, ".brelm_version", block), Brelm},
      {"64-bit big-endian", MakeElf(true, true, ".brelm_version", block), Brelm},
      {"32-bit little-endian", MakeElf(false, false, ".brelm_version", block), Brelm},
      {"32-bit big-endian", MakeElf(false, true, ".brelm_version", block), Brelm},
      {"Japanese table after another",
       MakeElf(true, false, ".brelm_version",
               Block(Table("040904B0", {{"ProductName", "Brelm"}}) + Table(Japanese, {{"ProductName", Brelm}}))),
       Brelm},
      {"key text standing as a value",
       MakeElf(true, false, ".brelm_version", Block(Table(Japanese, {{"Comments", "ProductName"}, {"ProductName", Brelm}}))),
       Brelm},
      {"only another translation",
       MakeElf(true, false, ".brelm_version", Block(Table("040904B0", {{"ProductName", "Brelm"}}))), ""},
      {"section of another name", MakeElf(true, false, ".brelm_versions", block), ""},
      {"section named by a prefix", MakeElf(true, false, ".brelm_versio", block), ""},
      {"wrong magic", MakeElf(true, false, ".brelm_version", "BRELMVI2" + block.substr(8)), ""},
      {"section reaching past the end of the file", MakeElf(true, false, ".brelm_version", block, 4096), ""},
      {"value without its zero byte",
       MakeElf(true, false, ".brelm_version", "BRELMVI1" + Japanese + '\0' + "ProductName" + '\0' + Brelm), ""},
      {"truncated file", MakeElf(true, false, ".brelm_version", block).substr(0, 40), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(GetVersionString(Write("file", c.Elf), "ProductName"), c.Expected);
  }
}

TEST_F(GetVersionStringFile, FileWithoutVersionBlockGivesEmptyText) {
  struct Case {
    const char* Name;
    std::string Path;
  };
  // The text file holds both the key and the block's magic, but not in an ELF file.
  const Case cases[] = {
      {"missing file", Dir / "missing"},
      {"folder", Dir.Path().string()},
      {"text file", Write("notes.txt", "ProductName\nBRELMVI1\n")},
      {"empty file", Write("empty", "")},
      {"executable without the block", "/bin/true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(GetVersionString(c.Path, "ProductName"), "");
  }
}

#endif

} // namespace
