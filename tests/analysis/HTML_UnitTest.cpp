/*
 * Checks RemoveTag, which edits a string in place, by comparing what is left with the exact text
 * expected. The cases fix its rules: an opener matches by prefix and runs to the first '>', while
 * a closing tag must match whole. Letter case is ignored, and a tag that only forms once a removal
 * joins its halves goes too.
 */
#include "HTML_Unit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TRemoveTagCase {
  const char* Name;
  std::string Text;
  std::string Expected;
};

TEST(HTML_UnitTest, RemoveFontTags) {
  const TRemoveTagCase cases[] = {
      {"opening and closing in other cases", "<FONT color=red>12</Font>", "12"},
      {"several tags", "a<font size=2>b</FONT>c<font>d</font>", "abcd"},
      {"name that begins with the tag name", "<fontx>a", "a"},
      {"opener without '>' stays", "a<font color=red", "a<font color=red"},
      {"closing tags go even after an unclosed opener", "a</font>b<font", "ab<font"},
      {"'>' as the last byte", "a<font>", "a"},
      {"opener brought together by a removal", "<fo<font>nt>", ""},
      {"closing tag with a blank stays", "</font >", "</font >"},
      {"openers brought together twice", "<f<fo<font>nt>ont>z", "z"},
      {"brought-together opener without '>' stays", "<fo<font>nt", "<font"},
      {"brought-together opener ends at a later tag", "<fo<font>nt x<font>y", "y"},
      {"first '>' ends the tag, quotes or not", "a<font face=\"x>y\">b", "ay\">b"},
      {"an opener swallows its own closing tag", "<font a</font>b", "b"},
      {"an opener runs to the next tag's '>'", "x<font>y<font z<font>w", "xyw"},
      {"an unclosed opener keeps every later one", "x<font>y<font z<font", "xy<font z<font"},
      {"opener inside an opener", "<FONT<font>>x", ">x"},
      {"double-byte text kept", "\x83" "A<font>\x95\xF3</font>\x94\xA0", "\x83" "A\x95\xF3\x94\xA0"},
      {"no tags", "plain", "plain"},
      {"empty text", "", ""},
  };
  for (const TRemoveTagCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // RemoveTag changes its argument and the table is const, so each case works on a copy.
    std::string text = c.Text;
    RemoveTag(text, "font");
    EXPECT_EQ(c.Expected, text);
  }
}

TEST(HTML_UnitTest, TagNameMatchesAsAPrefixAndClosingTagExactly) {
  // The prefix "<b" also takes "<br>", whereas "</br>" and "</B >" differ from "</b>" and stay
  // behind the joined x and y.
  std::string text = "<b>x</b><br>y</br></B >";
  RemoveTag(text, "b");
  EXPECT_EQ("xy</br></B >", text);
}

} // namespace
