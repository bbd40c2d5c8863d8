// CP932 to UTF-8: every byte that starts no character becomes one "?", and the byte after it
// is read anew, so that no byte of the text is lost with it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TextEncoding.h"

namespace {

#define SILVER_KEY_CP932 "\x8B\xE2\x82\xCC\x8C\xAE" // 銀の鍵
#define SILVER_KEY_UTF8 "\xE9\x8A\x80\xE3\x81\xAE\xE9\x8D\xB5"

struct TCase {
  const char* Name;
  std::string Cp932;
  std::string Utf8;
};

TEST(TextEncodingTest, Cp932ToUtf8) {
  const TCase cases[] = {
      {"plain ASCII", "rep_1.html", "rep_1.html"},
      {"double-byte text", SILVER_KEY_CP932, SILVER_KEY_UTF8},
      {"half-width katakana", "\xB1", "\xEF\xBD\xB1"},
      {"0xFF before ASCII", "\xFF" "Al" SILVER_KEY_CP932, "?Al" SILVER_KEY_UTF8},
      {"0x80", "a\x80" "b", "a?b"},
      {"0xA0", "a\xA0" "b", "a?b"},
      {"0xFD", "\xFD" "1", "?1"},
      {"0xFE", "\xFE" "1", "?1"},
      {"0xFF", "\xFF" "1", "?1"},
      {"lead byte at the end", "ab\x82", "ab?"},
      {"lead byte before a digit", "\x82" "1" SILVER_KEY_CP932, "?1" SILVER_KEY_UTF8},
      {"lead byte before a space", "\x82 x", "? x"},
      {"lead byte before a quote", "\x82\"x\"", "?\"x\""},
      {"lead byte before a tab", "\x82\t", "?\t"},
      {"lead byte before DEL", "\x82\x7F", "?\x7F"},
      {"a lead byte pairs with the next lead byte", "\x82\x82\xE2", "\xEF\xBD\x82?"},
      {"well-formed pair without a character", "x\x85\x40y", "x?y"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Cp932ToUtf8(c.Cp932), c.Utf8);
  }
}

TEST(TextEncodingTest, LongTextConvertsWhole) {
  std::string cp932, utf8;
  for (int i = 0; i < 5000; ++i) {
    cp932 += SILVER_KEY_CP932 "\xFF";
    utf8 += SILVER_KEY_UTF8 "?";
  }
  EXPECT_EQ(Cp932ToUtf8(cp932), utf8);
}

TEST(TextEncodingTest, NativeNamesReachCp932AndBack) {
  // Native names are UTF-8 here: the tests run in a UTF-8 or plain C locale.
  EXPECT_EQ(NativeToCp932("rep_" SILVER_KEY_UTF8 ".html"), "rep_" SILVER_KEY_CP932 ".html");
  EXPECT_EQ(Cp932ToNative("rep_" SILVER_KEY_CP932 ".html"), "rep_" SILVER_KEY_UTF8 ".html");
  // A character that CP932 lacks (an e with an acute accent) becomes "?".
  EXPECT_EQ(NativeToCp932("caf\xC3\xA9"), "caf?");
}

// Names as the file system gives them (UTF-8 here, or raw bytes), as the output and the
// messages show them. The tests run in a UTF-8 or plain C locale.
#define TEST_UTF8 "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88" // テスト
#define TEST_CP932 "\x83\x65\x83\x58\x83\x67"
#define TABLE_UTF8 "\xE8\xA1\xA8" // 表, whose CP932 trail byte is 0x5C
#define TABLE_CP932 "\x95\x5C"

struct TNameCase {
  const char* Name;
  std::string Native;
  std::string Utf8;  // FileNameToUtf8
  std::string Cp932; // FileNameToCp932
};

TEST(TextEncodingTest, FileNamesBecomeTextByOneRule) {
  const TNameCase cases[] = {
      {"ASCII", "rep_1.html", "rep_1.html", "rep_1.html"},
      {"UTF-8 Japanese", "rep_" TEST_UTF8 ".html", "rep_" TEST_UTF8 ".html", "rep_" TEST_CP932 ".html"},
      {"raw CP932", "rep_" TEST_CP932 ".html", "rep_" TEST_UTF8 ".html", "rep_" TEST_CP932 ".html"},
      {"raw CP932, a trail byte 0x5C before x41", "rep_" TABLE_CP932 "x41.html", "rep_" TABLE_UTF8 "x41.html",
       "rep_" TABLE_CP932 "x41.html"},
      {"invalid in both", "rep_\xFF.html", "rep_\\xFF.html", "rep_\\xFF.html"},
      {"a lead byte at the end", "rep_1.html\x83", "rep_1.html\\x83", "rep_1.html\\x83"},
      {"UTF-8 and a stray byte", "rep_" TEST_UTF8 "\xFF", "rep_" TEST_UTF8 "\\xFF", "rep_" TEST_CP932 "\\xFF"},
      {"a surrogate's UTF-8 form", "rep_\xED\xA0\x80", "rep_\\xED\\xA0\\x80", "rep_\\xED\\xA0\\x80"},
      {"an overlong form", "a\xC1\xBF\xFF", "a\\xC1\\xBF\\xFF", "a\\xC1\\xBF\\xFF"},
      {"a literal escape", "rep_\\x41.html", "rep_\\x5Cx41.html", "rep_\\x5Cx41.html"},
      {"a literal escape in lower case", "\\xff", "\\x5Cxff", "\\x5Cxff"},
      {"a literal escape after a raw byte", "\xFF\\x41", "\\xFF\\x5Cx41", "\\xFF\\x5Cx41"},
      {"a backslash before a raw byte", "a\\\xFF", "a\\\\xFF", "a\\\\xFF"},
      {"backslashes that read as no escape", "a\\b\\x4\\xG1\\", "a\\b\\x4\\xG1\\", "a\\b\\x4\\xG1\\"},
      {"characters CP932 lacks", "caf\xC3\xA9_\xF0\x9F\x98\x80", "caf\xC3\xA9_\xF0\x9F\x98\x80",
       "caf\\xC3\\xA9_\\xF0\\x9F\\x98\\x80"},
      {"empty", "", "", ""},
  };
  for (const TNameCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FileNameToUtf8(c.Native), c.Utf8);
    EXPECT_EQ(FileNameToCp932(c.Native), c.Cp932);
  }
}

TEST(TextEncodingTest, PathsShowEachNameByTheRule) {
  EXPECT_EQ(PathToUtf8("/tmp/\xFF/rep_" TEST_CP932 ".html"), "/tmp/\\xFF/rep_" TEST_UTF8 ".html");
#ifdef _WIN32
  // A "\" is a separator here, never part of a name: a folder named "xAB" stays as it is.
  EXPECT_EQ(PathToUtf8("C:\\xAB\\" TEST_UTF8 "\\rep_1.html"), "C:\\xAB\\" TEST_UTF8 "\\rep_1.html");
#else
  EXPECT_EQ(PathToUtf8("rel/" TEST_UTF8 "/\\x41"), "rel/" TEST_UTF8 "/\\x5Cx41");
#endif
  EXPECT_EQ(PathToUtf8("/"), "/");
}

// Every name of up to four bytes from bytes that make escapes, CP932 and UTF-8 characters and
// broken ones: each text is valid UTF-8, and two names give one text only when one is the UTF-8
// spelling of the other, a CP932 name.
TEST(TextEncodingTest, NoTwoFileNamesShareAText) {
  const std::string alphabet = "\\x4F" "\xFF\x83" "e" "\xE3\x81\x82\x95";
  std::vector<std::string> names = {""};
  for (std::size_t from = 0, length = 0; length < 4; ++length) {
    const std::size_t to = names.size();
    for (std::size_t i = from; i < to; ++i)
      for (const char byte : alphabet) names.push_back(names[i] + byte);
    from = to;
  }
  const auto isUtf8 = [](const std::string& text) { return encoding::Utf8Length(text) == text.size(); };
  std::map<std::string, std::string> byUtf8, byCp932;
  for (const std::string& name : names) {
    const std::string utf8 = FileNameToUtf8(name), cp932 = FileNameToCp932(name);
    ASSERT_TRUE(isUtf8(utf8)) << utf8;
    for (auto [texts, text] : {std::pair{&byUtf8, utf8}, std::pair{&byCp932, cp932}}) {
      const auto [found, added] = texts->emplace(text, name);
      if (added) continue;
      const std::string& other = found->second;
      // Twins: one is native text, the other is not, and both read alike in UTF-8.
      EXPECT_NE(isUtf8(name), isUtf8(other)) << text;
      EXPECT_EQ(FileNameToUtf8(other), utf8) << text;
      EXPECT_EQ(isUtf8(name) ? NativeToCp932(name) : name, isUtf8(other) ? NativeToCp932(other) : other) << text;
    }
  }
}

} // namespace
