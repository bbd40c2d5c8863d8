/*
 * Checks the search of a line for a held name standing between bold tags: Add fills a
 * TCollectedNames and FoundIn answers for one line. The first test gives each table row a fresh
 * object, the second fills one object in three rounds. Lines are CP932 bytes, where a lead byte
 * such as \x83 forms one character with the byte after it, so case is ignored only for letters
 * that are whole characters.
 */
#include "CollectedNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CollectedNamesTest, FindsAHeldNameInBoldAsTheCaseInsensitiveSearchDoes) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
    std::string line;
    bool found;
  };
  // The literal is split because A is a hex digit: joined to \x83 it would make one escape too
  // large for a char.
  const std::string alice = "\x83" "A\x83\x8A\x83X"; // アリス
  const Case cases[] = {
      {"name in bold", {"Bob", alice}, "<TD><B>" + alice + "</B></TD>", true},
      {"no name held", {}, "<B>" + alice + "</B>", false},
      {"tags and ASCII letters in any case", {"Al"}, "<b>aL</b>", true},
      {"a trail byte that looks like a letter keeps its case", {"\x83" "a"}, "<B>\x83" "A</B>", false},
      {"bold tag swallowed by a lead byte before it", {"Al"}, "\x83<B>Al</B>", false},
      {"held name only the start of the name in bold", {"Al"}, "<B>Alice</B>", false},
      {"held name holding the closing tag", {"x</B>y"}, "<B>x</b>y</B>", true},
      {"shorter name ending at the first closing tag", {"x"}, "<B>x</B>y</B>", true},
      {"name after a closing tag but not after an opening one", {"y"}, "<B>x</B>y</B>", false},
      {"empty name", {""}, "a<B></B>", true},
      {"empty name and a name in bold", {""}, "<B>x</B>", false},
      {"name ending in a lead byte that takes the closing tag's first byte", {"\x83"}, "<B>\x83</B>", true},
      {"every name tried", {"Bob", "Carol", "Al"}, "<B>Bo</B><B>Al</B>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCollectedNames names;
    for (const std::string& name : c.names) names.Add(name);
    EXPECT_EQ(names.FoundIn(c.line), c.found);
  }
}

TEST(CollectedNamesTest, NamesAddedInTurnsAreEachHeld) {
  // More openers than the names looked at first, added in turns and again, the empty one first.
  const std::vector<std::string> names = {"", "Al", "Bo", "Cy", "Di", "Ed", "Fay"};
  TCollectedNames held;
  for (int round = 0; round < 3; ++round)
    for (const std::string& name : names) held.Add(name);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(held.FoundIn("x<B>" + name + "</B>y"));
  }
  // A name that was not added must still be refused, or a search that accepts everything would
  // pass the loop above.
  EXPECT_FALSE(held.FoundIn("<B>Gus</B>"));
}

} // namespace
