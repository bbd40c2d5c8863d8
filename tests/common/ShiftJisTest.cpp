/*
 * Checks byte, character and caseless searches over Shift-JIS text, where the second byte of a
 * two-byte character can equal an ASCII letter. Tables of named rows pin down chosen edge cases,
 * and seeded random texts compare the block-wise searches with std::string::find, tried from the
 * text's start to one place past its end. The helpers that only say where a pattern may occur,
 * MayHold and FirstCandidate, are checked one by one, then against each other in a simulated
 * line-skipping loop. The tests share only constants, so they can run in any order.
 */
#include "ShiftJis.h"
#include "ShiftJisScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using sjis::npos;

// "\x83" "A" is the katakana "a" (its trail byte is the letter A); "\x83\x83" is one character
// whose trail byte could also lead.
constexpr std::string_view KatakanaA = "\x83" "A";

// One text and pattern with the place that three searches must give, npos standing for no match.
// The three columns differ where a hit lies on a trail byte or in another letter case.
struct TSearchCase {
  const char* Name;
  std::string Text;
  std::string Pattern;
  std::size_t Bytes;    // FindBytes
  // A hit counts only where a character starts, so this is npos or a later place when the byte hit
  // falls on a trail byte.
  std::size_t Chars;    // FindChar
  // Bound to character starts like FindChar, but single-byte ASCII letters match in either case.
  std::size_t Caseless; // FindCaseless
};

// In the row with the odd run, the bytes x 83 83 83 41 42 split into x, 83 83, 83 41 and B. The
// byte search finds AB at 4, but place 4 is a trail byte, so both character searches must give
// npos. With an even run the A is a character of its own and all three agree.
TEST(ShiftJisTest, ByteCharacterAndCaselessSearch) {
  const TSearchCase cases[] = {
      {"plain ASCII", "xxABxx", "AB", 2, 2, 2},
      {"letter case", "xxabAB", "AB", 4, 4, 2},
      {"pattern starts on a trail byte", std::string(KatakanaA) + "B", "AB", 1, npos, npos},
      {"trail-byte hit skipped, later real one found", std::string(KatakanaA) + "BAB", "AB", 1, 3, 3},
      {"trail-byte hit skipped, later real one in other case", std::string(KatakanaA) + "Bab", "AB", 1, npos, 3},
      {"even run of lead-capable bytes ends a character", "\x83\x83" "AB", "AB", 2, 2, 2},
      {"odd run of lead-capable bytes", "x\x83\x83\x83" "AB", "AB", 4, npos, npos},
      {"double-byte pattern at a boundary", "a" "\x95\xF3\x94\xA0", "\x95\xF3\x94\xA0", 1, 1, 1},
      {"double-byte pattern straddling two characters", "\x83\x95\xF3\x94\xA0" "x", "\x95\xF3\x94\xA0", 1, npos,
       npos},
      {"missing", "abc", "d", npos, npos, npos},
      {"empty pattern", "abc", "", npos, npos, npos},
      {"pattern longer than text", "ab", "abc", npos, npos, npos},
  };
  for (const TSearchCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Bytes, sjis::FindBytes(c.Text, c.Pattern));
    EXPECT_EQ(c.Chars, sjis::FindChar(c.Text, c.Pattern));
    EXPECT_EQ(c.Caseless, sjis::FindCaseless(c.Text, c.Pattern));
  }
}

TEST(ShiftJisTest, TrailBytesThatLookLikeLettersNeverFold) {
  // "\x83" "a" is another character than "\x83" "A": neither finds the other.
  EXPECT_EQ(npos, sjis::FindCaseless("\x83" "a", KatakanaA));
  // The same pair with text and pattern exchanged, so that folding on either side alone would
  // show.
  EXPECT_EQ(npos, sjis::FindCaseless(KatakanaA, "\x83" "a"));
  EXPECT_EQ(0u, sjis::FindCaseless(KatakanaA, KatakanaA));
  // The letter after the character still folds.
  EXPECT_EQ(0u, sjis::FindCaseless(std::string(KatakanaA) + "b", std::string(KatakanaA) + "B"));
  // The B would fold, but the trail bytes before it differ, and that alone must prevent the match.
  EXPECT_EQ(npos, sjis::FindCaseless("\x83" "ab", std::string(KatakanaA) + "B"));
}

// The text is 83 41 62. FindMatch compares bytes, folding the b, and reports place 1; FindIn
// refuses that place because it is the second half of a character.
TEST(ShiftJisTest, CaselessPatternFindMatchIgnoresAlignment) {
  const sjis::TCaselessPattern pattern("AB");
  const std::string text = std::string(KatakanaA) + "b";
  EXPECT_EQ(1u, pattern.FindMatch(text));
  EXPECT_EQ(npos, pattern.FindIn(text));
}

TEST(ShiftJisTest, CaselessPatternMatchesAtInEveryCase) {
  // Short patterns are compared as one word where eight bytes remain, byte by byte nearer the
  // end; both must agree. Bytes that differ from a letter in bit 0x20 alone are no letters.
  struct Case {
    // The bracket row shows the trap: '>' is 0x3E and 0x1E differs from it in bit 0x20 alone, so a
    // comparison that masked that bit for every byte would accept it.
    const char* Name;
    std::string Pattern;
    std::string Candidate;
    bool Expected;
  };
  const Case cases[] = {
      {"same", "<FONT", "<FONT", true},
      {"lower case", "<FONT", "<font", true},
      {"mixed case", "<BR>", "<bR>", true},
      {"other letter", "<BR>", "<BT>", false},
      {"control byte one bit from a letter", "<P>", "<\x10>", false},
      {"bracket one bit from a letter", "<P>", "<p\x1E", false},
      {"digit one bit from a bracket", "<P>", "\x1Cp>", false},
      {"trail byte is compared exactly", std::string(KatakanaA) + "B", "\x83" "ab", false},
      {"single-byte letter after it folds", std::string(KatakanaA) + "B", std::string(KatakanaA) + "b", true},
      {"eight bytes", "ABCDEFGH", "abcdEFgh", true},
      {"eight bytes, last differs", "ABCDEFGH", "abcdEFgi", false},
      {"longer than a word", "ABCDEFGHIJ", "abcdefghij", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const sjis::TCaselessPattern pattern(c.Pattern);
    // Here the candidate ends the text, so a pattern under eight bytes has too few bytes after its
    // start for a whole word.
    EXPECT_EQ(pattern.MatchesAt(c.Candidate, 0), c.Expected);
    // Eight more bytes after the candidate leave room for a word even with the shortest pattern;
    // the answer must not change.
    EXPECT_EQ(pattern.MatchesAt(c.Candidate + std::string(8, '.'), 0), c.Expected);
    // The same at place 1, so that a start other than the text's first byte is covered.
    EXPECT_EQ(pattern.MatchesAt("." + c.Candidate + std::string(8, '.'), 1), c.Expected);
    // With its last byte cut off the text is too short for the pattern: the answer must be no,
    // whatever the bytes before the cut.
    EXPECT_FALSE(pattern.MatchesAt(c.Candidate.substr(0, c.Candidate.size() - 1), 0));
  }
}

// The place returned counts from the start of the text, not from the start of the search: in
// "abcabc" a search from 1 gives 3, not 2. A start past the end gives npos.
TEST(ShiftJisTest, SearchesStartAtFrom) {
  EXPECT_EQ(3u, sjis::FindBytes("abcabc", "abc", 1));
  EXPECT_EQ(npos, sjis::FindBytes("abc", "abc", 4));
  EXPECT_EQ(3u, sjis::FindChar("abcabc", "abc", 1));
  EXPECT_EQ(3u, sjis::FindCaseless("abcABC", "abc", 1));
  EXPECT_EQ(3u, sjis::FindBytesUpper("abcabc", "ABC", 1));
}

TEST(ShiftJisTest, CharBoundaries) {
  // x | 83 83 | 83 41 | y
  const std::string text = "x\x83\x83\x83" "Ay";
  // One entry per place from 0 to the text's length. The end, place 6, counts as a boundary;
  // places 2 and 4 are the trail bytes.
  const bool expected[] = {true, true, false, true, false, true, true};
  for (std::size_t pos = 0; pos <= text.size(); ++pos) {
    SCOPED_TRACE(pos);
    EXPECT_EQ(expected[pos], sjis::IsCharBoundary(text, pos));
  }
}

// The values stand on both sides of each edge of the two lead ranges, 0x81 to 0x9F and 0xE0 to
// 0xFC.
TEST(ShiftJisTest, LeadBytes) {
  EXPECT_FALSE(sjis::IsLeadByte(0x80));
  EXPECT_TRUE(sjis::IsLeadByte(0x81));
  EXPECT_TRUE(sjis::IsLeadByte(0x9F));
  EXPECT_FALSE(sjis::IsLeadByte(0xA0)); // half-width katakana are single bytes
  EXPECT_FALSE(sjis::IsLeadByte(0xDF));
  EXPECT_TRUE(sjis::IsLeadByte(0xE0));
  EXPECT_TRUE(sjis::IsLeadByte(0xFC));
  EXPECT_FALSE(sjis::IsLeadByte(0xFD));
  EXPECT_FALSE(sjis::IsLeadByte('A'));
}

// The result can hold other characters than the source, since 83 61 becomes 83 41, so it serves
// for searching and not as text to keep.
TEST(ShiftJisTest, AsciiUpperChangesOnlyAsciiLetterBytes) {
  // A byte-wise copy for searching: letter bytes change wherever they stand, others never.
  EXPECT_EQ("<TD ALIGN=RIGHT>\x83" "A\xE0" "Z\xA1\xE0", sjis::AsciiUpper("<td align=right>\x83" "a\xE0" "z\xA1\xE0"));
}

// The text may be in either case, but the pattern is passed in upper case already.
TEST(ShiftJisTest, FindBytesUpperSearchesAnUpperCasedText) {
  EXPECT_EQ(2u, sjis::FindBytesUpper("xx</table>", "</TABLE>"));
  // A byte search: the trail byte "a" upper-cases like any other byte.
  EXPECT_EQ(1u, sjis::FindBytesUpper("\x83" "ab", "AB"));
}

// The searches test many places at a time; every alignment of a match against those blocks,
// matches that end at the text's last byte, near misses and every start position must give
// what a plain search of the same bytes gives.
TEST(ShiftJisTest, SearchesOfLongTextsAgreeWithAPlainSearch) {
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(7);
  // Few distinct bytes make matches and near misses frequent. Both letter cases are present, and
  // 0x82 is the one lead byte, which the test for folding below relies on.
  const std::string alphabet = "<>aAbB=x\x82\xCD";
  const auto randomText = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 300; ++round) {
    // At least one byte long: the choice of a start below divides by the text's size.
    const std::string text = randomText(1 + random() % 90);
    // Half of the patterns are taken from the text, so that they occur; the others mostly do not.
    const std::size_t length = 1 + random() % 24;
    const std::size_t start = random() % text.size();
    // substr stops at the end of the text, so a pattern taken near it is shorter than length, but
    // never empty.
    const std::string pattern = round % 2 == 0 ? text.substr(start, length) : randomText(length);
    // Searching the upper-cased text for the upper-cased pattern is the model for the caseless
    // searches; it folds trail bytes too.
    const std::string upperText = sjis::AsciiUpper(text), upperPattern = sjis::AsciiUpper(pattern);
    // Without a lead byte in the pattern, every letter of it folds.
    const bool allLettersFold = pattern.find('\x82') == std::string::npos;
    // In a pattern holding 82 61 the 61 is a trail byte and must match exactly, while the model
    // would fold it. The caseless comparison is therefore made only for patterns without 0x82.
    const sjis::TCaselessPattern caseless(pattern);
    // Goes one place past the end, where the searches must give npos and not read on.
    for (std::size_t from = 0; from <= text.size() + 1; ++from) {
      SCOPED_TRACE(testing::Message() << "text " << text << ", pattern " << pattern << ", from " << from);
      const std::size_t plain = from > text.size() ? npos : text.find(pattern, from);
      const std::size_t upper = from > text.size() ? npos : upperText.find(upperPattern, from);
      ASSERT_EQ(plain, sjis::FindBytes(text, pattern, from));
      ASSERT_EQ(upper, sjis::FindBytesUpper(text, upperPattern, from));
      if (allLettersFold) {
        // FindMatch, not FindIn: the model knows nothing of character boundaries either.
        ASSERT_EQ(upper, caseless.FindMatch(text, from));
      }
    }
  }
}

// Patterns fixed at compile time, of the lengths that take each path of the comparison.
constexpr std::string_view OneByte = "<";
constexpr std::string_view TwoBytes = "\x82\xCD";
constexpr std::string_view FiveBytes = "\x82\xCD" "AB=";
constexpr std::string_view EightBytes = "<aAbB=\x82\xCD";
// Its first eight bytes come again after ten, so a match can begin inside another partial one.
constexpr std::string_view EighteenBytes = "x\x82\xCD<>aAbB=x\x82\xCD<>aAb";

// Pattern is a reference parameter, so it must name an object with static storage; that is why the
// patterns stand at namespace scope and not inside the test.
template <const std::string_view& Pattern>
void ExpectFindBytesOfAgreesWithAPlainSearch(std::mt19937& random) {
  // The added x supplies filler, also for patterns that have no x of their own.
  const std::string alphabet = std::string(Pattern) + "x";
  for (int round = 0; round < 100; ++round) {
    std::string text;
    // Long enough for several blocks of the widest scan and the narrower ones after them.
    const std::size_t length = random() % 140;
    // The pattern, the pattern with one byte changed, and single bytes of it.
    while (text.size() < length) {
      std::string piece(Pattern);
      // One piece in four is the whole pattern, one in four has a byte overwritten, and the rest
      // are single bytes. Overwriting a byte that is x already leaves the pattern whole, which
      // does no harm as std::string::find decides what is expected.
      switch (random() % 4) {
      case 0: break;
      case 1: piece[random() % piece.size()] = 'x'; break;
      default: piece = alphabet[random() % alphabet.size()]; break;
      }
      text += piece;
    }
    for (std::size_t from = 0; from <= text.size() + 1; ++from) {
      SCOPED_TRACE(testing::Message() << "pattern " << Pattern << ", text " << text << ", from " << from);
      ASSERT_EQ(from > text.size() ? npos : text.find(Pattern, from), sjis::FindBytesOf<Pattern>(text, from));
    }
  }
}

TEST(ShiftJisTest, FindBytesOfAgreesWithAPlainSearch) {
  // One generator runs through the five calls, so changing the order or the rounds of one changes
  // the texts of those after it.
  std::mt19937 random(11);
  ExpectFindBytesOfAgreesWithAPlainSearch<OneByte>(random);
  ExpectFindBytesOfAgreesWithAPlainSearch<TwoBytes>(random);
  ExpectFindBytesOfAgreesWithAPlainSearch<FiveBytes>(random);
  ExpectFindBytesOfAgreesWithAPlainSearch<EightBytes>(random);
  ExpectFindBytesOfAgreesWithAPlainSearch<EighteenBytes>(random);
}

// The function gives the next letter, at or after a place, that may match in either case. In 83 41
// 62 the 41 belongs to the character before it, so the answer from 0 is 2.
TEST(ShiftJisTest, NextFoldedLetterSkipsDoubleByteCharacters) {
  struct TCase {
    const char* Name;
    std::string_view Pattern;
    std::size_t From;
    std::size_t Expected;
  };
  constexpr TCase cases[] = {
      {"first letter", "<aB", 0, 1},
      {"from a later place", "<aB", 2, 2},
      {"no letter", "<>=1", 0, npos},
      {"trail byte that looks like a letter", "\x83" "A", 0, npos},
      {"letter after a double-byte character", "\x83" "Ab", 0, 2},
      {"lead byte at the end is a byte of its own", "x\x83", 1, npos},
      {"letter after a lead byte at the end", "\x83", 0, npos},
      {"from past the end", "ab", 3, npos},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Expected, sjis::NextFoldedLetter(c.Pattern, c.From));
  }
  // It must also work in constant expressions. The J here is the trail byte of the fourth
  // character, so no letter is left to fold.
  static_assert(sjis::NextFoldedLetter("\x95\xF3\x94\xA0\x82\xF0\x8AJ") == npos);
}

// The lengths lie around sixteen bytes, and the row with two hits, at 0 and 21, demands the later
// one.
TEST(ShiftJisTest, FindLastByte) {
  struct Case {
    const char* Name;
    std::string Text;
    std::size_t Expected;
  };
  const Case cases[] = {
      {"empty text", "", npos},
      {"absent", std::string(40, 'a'), npos},
      {"only byte", ">", 0},
      {"first of a short text", ">abc", 0},
      {"last of two", "a>b>c", 3},
      {"at the end of sixteen", std::string(15, 'a') + ">", 15},
      // append, not "..." + std::string: GCC 12 warns wrongly of an overlapping copy there.
      {"first of seventeen", std::string(">").append(16, 'a'), 0},
      {"in the first block of a long text", std::string("a>").append(40, 'a'), 1},
      {"in two blocks, the later one", std::string(">").append(20, 'a').append(">").append(20, 'a'), 21},
      {"trail and lead bytes are bytes like others", "\x81>\x82" + std::string(30, '\xE0'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(sjis::FindLastByte(c.Text, '>'), c.Expected);
    // Checks the table itself against the standard search.
    EXPECT_EQ(sjis::FindLastByte(c.Text, '>'), c.Text.rfind('>'));
  }
}

TEST(ShiftJisTest, SpeltAtComparesEveryByte) {
  // Each length is compared in words of its own sizes; a difference in any byte must show.
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  // Starts at zero, since the empty spelling has rules of its own below.
  for (std::size_t length = 0; length <= 20; ++length) {
    SCOPED_TRACE(length);
    const std::string spelling = letters.substr(0, length);
    const std::string text = "<<" + spelling + ">>";
    EXPECT_TRUE(sjis::SpeltAt(text, 2, spelling));
    // One place early the text has '<' where the spelling has 'a'; only the empty spelling still
    // matches.
    EXPECT_EQ(sjis::SpeltAt(text, 1, spelling), length == 0);
    // This place is 5 for every length, and the spelling would end one byte past the text. For the
    // empty one, place 5 lies beyond a text of 4 bytes, and even that must be refused.
    EXPECT_EQ(sjis::SpeltAt(text, text.size() - length + 1, spelling), false);
    for (std::size_t k = 0; k < length; ++k) {
      std::string changed = text;
      // No spelling contains 0x82, so this is a real difference in exactly one byte.
      changed[2 + k] = '\x82';
      EXPECT_FALSE(sjis::SpeltAt(changed, 2, spelling)) << "byte " << k;
    }
  }
}

TEST(ShiftJisTest, ForEachByteVisitsEveryPlaceInOrder) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::size_t> Expected;
  };
  // Hits sit on both sides of places 16 and 32 and in the remainder after whole blocks, where one
  // could be lost or visited twice. In the row with 64 letters first, the second hit is at 64 + 1
  // + 17 = 82.
  const Case cases[] = {
      {"empty text", "", {}},
      {"absent", std::string(40, 'a'), {}},
      {"only byte", "<", {0}},
      {"last of sixteen and first of the next", std::string(15, 'a') + "<<" + std::string(15, 'a'), {15, 16}},
      {"in the tail after the blocks", std::string(32, 'a') + "a<", {33}},
      {"every byte of a block", std::string(17, '<'), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"last of thirty-two and first of the next", std::string(31, 'a') + "<<" + std::string(40, 'a'), {31, 32}},
      {"after two wide blocks, in a narrow one and the tail", std::string(64, 'a') + "<" + std::string(17, 'a') + "<",
       {64, 82}},
      {"trail bytes are bytes like others", "\x81<\x82" + std::string(30, '\xE0') + "<", {1, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::size_t> visited;
    sjis::ForEachByte(c.Text, '<', [&](std::size_t at) { visited.push_back(at); });
    EXPECT_EQ(visited, c.Expected);
  }
}

TEST(ShiftJisTest, ForEachByteSeesChangesAheadOfTheVisit) {
  // Tags are rewritten as they are visited; letters written ahead are read as written.
  std::string text = "<p" + std::string(20, 'x') + "<p>";
  std::string seen;
  // The callback writes only the byte after the visited one and adds no '<', so the places to
  // visit, 0 and 22, stay the same.
  sjis::ForEachByte(text, '<', [&](std::size_t at) {
    seen += text[at + 1];
    text[at + 1] = 'P';
  });
  EXPECT_EQ(seen, "pp");
  EXPECT_EQ(text, "<P" + std::string(20, 'x') + "<P>");
}

TEST(ShiftJisTest, MayHoldTellsWhichPatternsCanOccur) {
  // A pattern's index is its bit in the result: 1, 2 and 4 for the first three. The empty one
  // would be 8 and is never reported.
  static constexpr std::array<std::string_view, 4> patterns = {"AB", "C-D", "<A NAME=", ""};
  const std::string filler(40, '.');
  struct Case {
    const char* Name;
    std::string Text;
    unsigned Expected;
  };
  // A set bit means only that the first and last bytes stand at the right distance: "C+D" sets bit
  // 2 for "C-D", while "C--D" does not. A clear bit means that the pattern does not occur.
  const Case cases[] = {
      {"empty text", "", 0},
      {"none", filler, 0},
      {"each one", "AB C-D <A NAME=" + filler, 7},
      {"at the very end", filler + "C-D", 2},
      {"cut off by the end", filler + "C-", 0},
      {"last byte at another distance", filler + "C--D" + filler, 0},
      {"first and last bytes alone decide", filler + "C+D" + filler, 2},
      {"across two blocks", std::string(15, '.') + "<A NAME=" + filler, 4},
      {"across two wide blocks", std::string(31, '.') + "<A NAME=" + filler, 4},
      {"after the blocks", filler + filler + "AB", 1},
      {"after the wide blocks, in a narrow one", filler + filler + std::string(20, '.') + "C-D" + std::string(17, '.'),
       2},
      {"trail bytes are bytes like others", "\x83" "AB" + filler, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The 0 asks for no pattern to stop at, so the result covers the whole text.
    EXPECT_EQ(sjis::MayHold<patterns>(c.Text, 0), c.Expected);
  }
}

TEST(ShiftJisTest, MayHoldStopsAtThePatternsAskedFor) {
  static constexpr std::array<std::string_view, 2> patterns = {"AB", "C-D"};
  // Moves AB through different blocks, so that the stop is tried at several depths.
  for (const std::size_t before : {0, 20, 40, 70, 100}) {
    SCOPED_TRACE(before);
    const std::string text = std::string(before, '.') + "AB" + std::string(40, '.') + "C-D";
    EXPECT_EQ(sjis::MayHold<patterns>(text, 0), 3u);
    // Only the bit asked for is compared: after a stop, whether the later C-D was seen as well
    // depends on how far the scan had come.
    EXPECT_EQ(sjis::MayHold<patterns>(text, 1) & 1u, 1u);
    // Nothing to stop at: the whole text is looked at.
    EXPECT_EQ(sjis::MayHold<patterns>(text.substr(before + 2), 1), 2u);
  }
}

TEST(ShiftJisTest, FirstCandidateFindsTheFirstPlaceThatMayMatter) {
  static constexpr std::array<std::string_view, 3> patterns = {"AB", "C-D", "<A NAME="};
  const std::string filler(40, '.');
  struct Case {
    const char* Name;
    std::string Text;
    std::size_t Expected;
  };
  // A carriage return counts unless a line feed follows it. One at the very end counts too, as
  // nothing shows what comes next.
  const Case cases[] = {
      {"empty text", "", sjis::npos},
      {"none", filler, sjis::npos},
      {"line ends of both kinds are no candidates", filler + "\r\n" + filler + "\n" + filler, sjis::npos},
      {"a pattern", filler + "C-D" + filler, 40},
      {"first and last bytes alone decide", filler + "C+D" + filler, 40},
      {"the first of several", filler + "<A NAME=" + filler + "AB", 40},
      {"a carriage return before anything else", filler + "\rAB", 40},
      {"a carriage return before another", filler + "\r\r\n", 40},
      {"a carriage return that ends the text", filler + "\r", 40},
      {"at the very end", filler + filler + "C-D", 80},
      {"cut off by the end", filler + filler + "C-", sjis::npos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(sjis::FirstCandidate<patterns>(c.Text), c.Expected);
  }
}

TEST(ShiftJisTest, SkippingToEachCandidateMissesNoLineThatMayHoldAPattern) {
  // Lines of the patterns' bytes, carriage returns and filler, of every length across the
  // vector blocks; the skip goes to FirstCandidate's line, reads it, and goes on after it.
  static constexpr std::array<std::string_view, 3> patterns = {"AB", "C-D", "<A NAME="};
  // The carriage return stands twice to be drawn more often. There is no line feed, so the line
  // ends recorded below are the only ones.
  static constexpr std::string_view alphabet = "ABCD-<=. \r\r";
  // The distributions may differ between standard libraries, so the seed repeats the same texts
  // only with the same library.
  std::mt19937 random(20261218);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    std::vector<std::size_t> lineEnds; // where each line's line feed stands
    const int lineCount = std::uniform_int_distribution<int>(1, 12)(random);
    for (int i = 0; i < lineCount; ++i) {
      const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 100)(random);
      for (std::size_t j = 0; j < length; ++j)
        text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
      lineEnds.push_back(text.size());
      text += '\n';
    }
    std::vector<bool> mayHold;
    std::size_t lineStart = 0;
    for (const std::size_t end : lineEnds) {
      std::string line = text.substr(lineStart, end - lineStart);
      // Dropping carriage returns can bring a pattern together: "C\r-D" becomes "C-D". The raw
      // bytes do not show it, which is why FirstCandidate must stop at a lone carriage return.
      std::erase(line, '\r');
      mayHold.push_back(sjis::MayHold<patterns>(line, 0) != 0);
      lineStart = end + 1;
    }
    // Before each turn, at is the first byte of the line numbered line, counted from 0.
    std::size_t line = 0, at = 0;
    while (line < lineEnds.size()) {
      const std::size_t found = sjis::FirstCandidate<patterns>(std::string_view(text).substr(at));
      // The place found counts from at, so at is added before the lookup. The first line end not
      // before it belongs to the line holding the candidate; without a candidate the rest of the
      // lines count as skipped.
      const std::size_t stop = found == sjis::npos
                                   ? lineEnds.size()
                                   : static_cast<std::size_t>(
                                         std::lower_bound(lineEnds.begin(), lineEnds.end(), at + found) - lineEnds.begin());
      for (; line < stop; ++line) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", line " << line + 1 << " of " << lineEnds.size());
        EXPECT_FALSE(mayHold[line]) << "skipped";
      }
      // The line stopped at is passed over whether it holds a pattern or not: a false stop costs
      // time only, and the loop moves on each turn.
      if (line < lineEnds.size()) at = lineEnds[line++] + 1;
    }
  }
}

struct TRemoveCase {
  const char* Name;
  std::string Text;
  std::string Pattern;
  std::string Expected;
};

// Removal goes once from left to right: "aaaaa" without "AA" loses places 0 to 1 and 2 to 3 and
// keeps one a. A match formed by closing a gap stays.
TEST(ShiftJisTest, RemoveCaseless) {
  const TRemoveCase cases[] = {
      {"every case variant", "a(Master)b(MASTER)c(master)", "(Master)", "abc"},
      {"left to right without overlapping", "aaaaa", "AA", "a"},
      {"text brought together is not looked at again", "(Ma(Master)ster)", "(Master)", "(Master)"},
      {"trail byte is no match", std::string(KatakanaA) + "Bc", "ab", std::string(KatakanaA) + "Bc"},
      {"no match", "abc", "x", "abc"},
  };
  for (const TRemoveCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A copy, because RemoveCaseless changes the string it is given.
    std::string text = c.Text;
    sjis::RemoveCaseless(text, c.Pattern);
    EXPECT_EQ(c.Expected, text);
  }
}

} // namespace
