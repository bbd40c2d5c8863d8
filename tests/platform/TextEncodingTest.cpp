// CP932 to UTF-8: every byte that starts no character becomes one "?", and the byte after it
// is read anew, so that no byte of the text is lost with it.
#include <gtest/gtest.h>

#include <string>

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

} // namespace
