/*
 * Runs GoogleTest checks over the functions that take chest events, calendar dates and character
 * status tables out of CP932 game pages. Small builders put together the text of an event, a table
 * row or a page section from byte constants, and the table-driven tests feed such texts to a
 * parser in a loop. They compare the return value, the records flattened to tuples and, for events
 * and dates, the text the parser leaves behind. Those parsers change their text argument, so the
 * loops hand over a copy. Many lists and records go in prefilled, so that a value wrongly kept
 * shows up. Conversion errors are caught to check the message and also what was stored before the
 * throw.
 */
#include "BrelmLibraryUnit.h"

#include <gtest/gtest.h>


#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "BrelmErrors.h"
#include "ResultFileFixtures.h"
#include "TextEncoding.h"

namespace {

// Game texts as CP932 bytes, written out here rather than taken from the engine so that a wrong
// constant there shows up as a failure.
const std::string ChestOpened = "\x95\xF3\x94\xA0\x82\xF0\x8A\x4A\x82\xAF\x82\xDC\x82\xB5\x82\xBD\x81\x42"; // 宝箱を開けました。
const std::string LevelMark = "\x82\xCD\x4C\x56\x2E"; // はLV.
const std::string TrapLevelTooLow =
    "\xE3\xA9\x83\x8C\x83\x78\x83\x8B\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42"; // 罠レベルが足りません。
const std::string TrapEnd = "\x82\xCC\xE3\xA9\x82\xBE\x81\x49"; // の罠だ！
const std::string PredictionHit = "\x97\x5C\x91\xAA\x93\x49\x92\x86\x81\x49"; // 予測的中！
const std::string DisarmChance = "\xE3\xA9\x89\xF0\x8F\x9C\x8A\x6D\x97\xA6\x2E\x2E\x2E"; // 罠解除確率...
const std::string DisarmFailed = "\x89\xF0\x8F\x9C\x82\xC9\x8E\xB8\x94\x73\x81\x49"; // 解除に失敗！
const std::string DisarmSucceeded = "\x89\xF0\x8F\x9C\x82\xC9\x90\xAC\x8C\xF7\x81\x49"; // 解除に成功！
const std::string ItemObtained =
    "\x82\xF0\x8E\xE8\x82\xC9\x93\xFC\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81\x42"; // を手に入れました。
const std::string CalendarMark = "\x83\x41\x83\x58\x83\x67\x83\x8D\x81\x5B\x83\x69\x97\xEF"; // アストローナ暦
const std::string YearMark = "\x94\x4E"; // 年
const std::string IdeographicSpace = "\x81\x40"; // 　
const std::string MonthMark = "\x8C\x8E"; // 月
const std::string ENoLabel = "\x83\x47\x83\x93\x83\x67\x83\x8A\x81\x5B\x4E\x6F\x2E"; // エントリーNo.
const std::string LevelLabel = "\x83\x8C\x83\x78\x83\x8B"; // レベル
const std::string TrapLevelLabel = "\xE3\xA9\x83\x8C\x83\x78\x83\x8B"; // 罠レベル
const std::string DexterityLabel = "\x8A\xED\x97\x70\x82\xB3"; // 器用さ
const std::string NotAnInteger =
    "\x20\x82\xCD\x90\xAE\x90\x94\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"; //  は整数ではありません

// LevelMark begins with these same two bytes, so in EventLine the name followed by this mark opens
// both the chest sentence and the item sentence.
const std::string Wa = "\x82\xCD"; // は
const std::string Alice = "\x83\x41\x83\x8A\x83\x58"; // アリス
const std::string Bob = "\x83\x7B\x83\x75"; // ボブ
const std::string Mimic = "\x83\x7E\x83\x7E\x83\x62\x83\x4E"; // ミミック
const std::string Needle = "\x93\xC5\x90\x6A"; // 毒針
const std::string Herb = "\x96\xF2\x91\x90"; // 薬草
const std::string Three = "\x8E\x4F"; // 三
const std::string Twelve = "\x8F\x5C\x93\xF1"; // 十二

// Messages are shown in UTF-8.
std::string ConvertMessage(const std::string& text) { return Cp932ToUtf8("'" + text + "'" + NotAnInteger); }
// The message of a number that its line ends inside, before the marker that ends the number.
const std::string CutOffMessage = ConvertMessage("") + Cp932ToUtf8(
    "\x81i\x90\x94\x92l\x82\xAA\x8FI\x82\xED\x82\xE9\x91O\x82\xC9\x8Ds\x82\xAA\x8FI\x82\xED\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81j"); // （数値が終わる前に行が終わっています）

// Goes on searching behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: an empty one is found at every position
// and the loop never ends.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The parts of one event, with defaults for a plain failed attempt. Tests override single parts
// with designated initialisers, which have to follow the order of the fields here.
struct TEventText {
  std::string Name = Alice;
  // Kept as text, so that a test can put blanks or a numeral in words where the number belongs.
  std::string Level = "3";
  std::string Trap = Mimic;
  // Carries its own line break, because EventLine adds none: the number ends at the "<BR>", while
  // a prediction hit stands here without one.
  std::string Chance = DisarmChance + "85<BR>";
  std::string Result = DisarmFailed;
  std::string Item = Herb;
};

// Glues the paragraphs in the order the parser expects them: chest sentence, trap, chance, result,
// item. The name comes twice, since the item sentence starts with it again. The defaults give
// Alice, level 3, Mimic, 85, the failure and Herb.
std::string EventLine(const TEventText& e) {
  return e.Name + LevelMark + e.Level + ChestOpened + "<P>" + e.Trap + TrapEnd + "<P>" + e.Chance + "<P>" + e.Result +
         "<P>" + e.Name + Wa + e.Item + ItemObtained + "<P>";
}

using TBoxFields = std::tuple<std::string, std::int32_t, std::string, std::int32_t, bool, std::string>;

// Flattens the records to tuples in the field order of TBoxFields, so that one EXPECT_EQ compares
// whole lists, their length included.
std::vector<TBoxFields> Fields(const TBrelmUnlockBoxList& boxes) {
  std::vector<TBoxFields> fields;
  for (const TBrelmUnlockBox& b : boxes)
    fields.emplace_back(b.CharaName, b.BoxLevel, b.TrapType, b.Probability, b.Unlocked, b.Contents);
  return fields;
}

// One record with every compared field set to a value that no case expects. If a parser only
// appended to the list it gets, this record would still be in front and the comparison would fail.
TBrelmUnlockBoxList StaleBoxes() {
  TBrelmUnlockBox stale;
  stale.CharaName = stale.TrapType = stale.Contents = "stale";
  stale.BoxLevel = stale.Probability = 9;
  stale.Unlocked = true;
  return {stale};
}

struct TBoxCase {
  const char* Name;
  std::string Line;
  // Name, level, trap, probability, unlocked, contents. A prediction hit has no percentage in the
  // text and is expected as probability 101.
  std::vector<TBoxFields> Expected;
  // What has to be left in the text argument after the call. The parser cuts off what it has read,
  // so an empty string means that the line was used up.
  std::string Rest;
};

// Unlocked is false only where the result paragraph equals the failure text exactly: an empty
// paragraph, or one with more text behind the failure, gives true. Tags are matched in any letter
// case, and an event without an item sentence still gives a record, with empty contents.
TEST(ParseUnlockBoxesTest, Events) {
  // The chance and failure paragraphs for the lines built by hand, which need a text that
  // EventLine cannot give.
  const std::string plainEnd = DisarmChance + "85<BR><P>" + DisarmFailed + "<P>";
  // Passed-over attempts lose their sentence and the three bytes behind it, normally a tag. With
  // "<P\x83\x83" the cut takes "<P\x83"; the second \x83 then pairs with the first byte of the
  // chest sentence, which is no longer found. Attempts in front of the first event end in "<B>",
  // because a "<P>" there would reject the line. For missing markers, LevelMark has 5 bytes, so 4
  // go: "ab12" is cut and "3" remains as the level. TrapEnd has 8, so 7 of the ten digits go, and
  // the prediction is still found behind them.
  const TBoxCase cases[] = {
      {"one event", EventLine({}), {{Alice, 3, Mimic, 85, false, Herb}}, ""},
      {"prediction hit", EventLine({.Chance = PredictionHit, .Result = DisarmSucceeded}),
       {{Alice, 3, Mimic, 101, true, Herb}}, ""},
      {"lower-case tags", ReplaceAll(ReplaceAll(EventLine({}), "<P>", "<p>"), "<BR>", "<br>"),
       {{Alice, 3, Mimic, 85, false, Herb}}, ""},
      {"mixed-case tags", ReplaceAll(ReplaceAll(EventLine({}), "<P>", "<p>"), "<BR>", "<Br>"),
       {{Alice, 3, Mimic, 85, false, Herb}}, ""},
      {"result paragraph only beginning with the failure",
       EventLine({.Result = DisarmFailed + "\x82\xB5\x82\xA9\x82\xB5"}), {{Alice, 3, Mimic, 85, true, Herb}}, ""},
      {"empty result paragraph", EventLine({.Result = ""}), {{Alice, 3, Mimic, 85, true, Herb}}, ""},
      {"level with leading blanks", EventLine({.Level = "  12"}), {{Alice, 12, Mimic, 85, false, Herb}}, ""},
      {"text after the last event stays", EventLine({}) + "tail<BR>", {{Alice, 3, Mimic, 85, false, Herb}},
       "tail<BR>"},
      {"two events",
       EventLine({}) + EventLine({.Name = Bob, .Level = "12", .Trap = Needle, .Chance = PredictionHit,
                                  .Result = DisarmSucceeded, .Item = Mimic}),
       {{Alice, 3, Mimic, 85, false, Herb}, {Bob, 12, Needle, 101, true, Mimic}}, ""},
      {"passed-over attempt between events",
       EventLine({}) + Bob + TrapLevelTooLow + "<P>" + EventLine({.Name = Bob, .Level = "4"}),
       {{Alice, 3, Mimic, 85, false, Herb}, {Bob, 4, Mimic, 85, false, Herb}}, ""},
      {"two passed-over attempts in a row",
       EventLine({}) + Bob + TrapLevelTooLow + "<P>" + Alice + TrapLevelTooLow + "<P>" + EventLine({.Name = Bob}),
       {{Alice, 3, Mimic, 85, false, Herb}, {Bob, 3, Mimic, 85, false, Herb}}, ""},
      {"passed-over attempt before the first event", Bob + TrapLevelTooLow + "<B>" + EventLine({}),
       {{Alice, 3, Mimic, 85, false, Herb}}, ""},
      // The cut ends inside a double-byte character, which shifts the boundaries behind it.
      {"passed-over attempt cutting into a character",
       EventLine({}) + Bob + TrapLevelTooLow + "<P" "\x83\x83" + ChestOpened,
       {{Alice, 3, Mimic, 85, false, Herb}}, "\x83" + ChestOpened},
      {"passed-over attempt alone", Bob + TrapLevelTooLow + "<B>" + "\x83" + ChestOpened, {}, "\x83" + ChestOpened},
      {"chest sentence inside double-byte characters is no event", EventLine({}) + "\x83" + ChestOpened,
       {{Alice, 3, Mimic, 85, false, Herb}}, "\x83" + ChestOpened},
      // A byte search finds the sentence inside characters first: it comes before the passed-over
      // attempt, so the attempt is read as part of an event.
      {"chest sentence inside characters before a passed-over attempt",
       EventLine({}) + "\x83" + ChestOpened + Bob + TrapLevelTooLow + "<P>" + EventLine({.Name = Bob}),
       {{Alice, 3, Mimic, 85, false, Herb}, {"\x83" + ChestOpened + Bob + TrapLevelTooLow + "<P>" + Bob, 3, Mimic, 85, false, ""}},
       ""},
      {"item after the markup in front of the name",
       Alice + LevelMark + "3" + ChestOpened + "<P>" + Mimic + TrapEnd + "<P>" + plainEnd +
           "<FONT color=\"#0000ff\"><B>" + Alice + Wa + Herb + ItemObtained + "</B></FONT><P>tail",
       {{Alice, 3, Mimic, 85, false, Herb}}, "tail"},
      {"no item sentence",
       Alice + LevelMark + "3" + ChestOpened + "<P>" + Mimic + TrapEnd + "<P>" + DisarmChance + "85<BR><P>" +
           DisarmSucceeded + "<P>nothing<P>tail",
       {{Alice, 3, Mimic, 85, true, ""}}, "nothing<P>tail"},
      // A missing marker still cuts its length - 1 bytes.
      {"no name marker",
       "ab12" "3" + ChestOpened + "<P>" + Mimic + TrapEnd + "<P>" + plainEnd + Wa + Herb + ItemObtained + "<P>",
       {{"", 3, Mimic, 85, false, Herb}}, ""},
      {"no trap marker",
       Alice + LevelMark + "3" + ChestOpened + "<P>" + "0123456789" + PredictionHit + "<P>" + DisarmSucceeded + "<P>" +
           Alice + Wa + Herb + ItemObtained + "<P>",
       {{Alice, 3, "", 101, true, Herb}}, ""},
      // A "<" after a lead byte does not start a character: such a tag is never rewritten, but
      // the byte search still finds one that is already spelt as the marker.
      {"paragraph after a lead byte",
       Alice + LevelMark + "3" + ChestOpened + "<P>" + Mimic + TrapEnd + "<P>" + DisarmChance + "85<BR>\x83<P>" +
           DisarmFailed + "<P>" + Alice + Wa + Herb + ItemObtained + "<P>",
       {{Alice, 3, Mimic, 85, false, Herb}}, ""},
      {"lower-case paragraph after a lead byte is no paragraph",
       Alice + LevelMark + "3" + ChestOpened + "<P>" + Mimic + TrapEnd + "<P>" + DisarmChance + "85<BR>\x83<p>" +
           DisarmFailed + "<P>" + Alice + Wa + Herb + ItemObtained + "<P>",
       {{Alice, 3, Mimic, 85, true, Herb}}, ""},
      // The name then takes in the tag, and the cut before the item is longer by as much.
      {"paragraph tag with attributes before the first event", "<P class=x>" + EventLine({}),
       {{"<P class=x>" + Alice, 3, Mimic, 85, false, ""}}, ""},
  };
  for (const TBoxCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The parser shortens and rewrites this string, so it works on a copy and the case stays as
    // written.
    std::string text = c.Line;
    TBrelmUnlockBoxList boxes = StaleBoxes();
    // The result has to be true exactly when the list ends up with at least one record.
    EXPECT_EQ(!c.Expected.empty(), ParseUnlockBoxes(text, boxes));
    EXPECT_EQ(c.Expected, Fields(boxes));
    EXPECT_EQ(c.Rest, text);
  }
}

// A line that is refused as a whole. Normalised is the text left behind: nothing is cut, but the
// tags have been rewritten to upper case.
struct TGuardCase {
  const char* Name;
  std::string Line;
  std::string Normalised;
};

// A "<P>" or a font tag in front of the first chest sentence makes the parser give up before it
// reads an event. The list is emptied all the same, so a caller never sees records of an earlier
// line. A font tag behind the chest sentence does no harm, as the case with markup in front of the
// item name shows.
TEST(ParseUnlockBoxesTest, MarkupBeforeTheFirstEventRejectsTheLine) {
  const std::string event = EventLine({});
  // With lower-case tags in the event itself, the cases show that the whole line is normalised,
  // also the part behind the tag that causes the refusal. In "<font color=red>" only the tag name
  // changes, the attribute stays.
  const std::string lowerEvent = ReplaceAll(ReplaceAll(event, "<P>", "<p>"), "<BR>", "<br>");
  const TGuardCase cases[] = {
      {"paragraph", "<P>" + event, "<P>" + event},
      {"lower-case paragraph", "<p>" + lowerEvent, "<P>" + event},
      {"font tag", "<font color=red>" + event, "<FONT color=red>" + event},
      {"font tag inside the text", "x<FoNt>y" + lowerEvent, "x<FONT>y" + event},
      {"paragraph ending a passed-over attempt", Bob + TrapLevelTooLow + "<P>" + event,
       Bob + TrapLevelTooLow + "<P>" + event},
  };
  for (const TGuardCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text = c.Line;
    TBrelmUnlockBoxList boxes = StaleBoxes();
    EXPECT_FALSE(ParseUnlockBoxes(text, boxes));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(c.Normalised, text);
  }
}

// The record is added to the list before its fields are read, so a throw in the middle leaves it
// there with the fields filled so far. Here that is the name alone.
TEST(ParseUnlockBoxesTest, LevelInWordsKeepsThePartlyFilledRecord) {
  const std::string line = EventLine({.Level = Three});
  std::string text = line;
  TBrelmUnlockBoxList boxes = StaleBoxes();
  try {
    ParseUnlockBoxes(text, boxes);
    // Reached only if nothing was thrown. FAIL also leaves the test function, so the checks below
    // do not run on a result that means nothing.
    FAIL() << "no conversion error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(ConvertMessage(Three), error.what());
  }
  // The stale record is gone even though the call threw: the list is emptied before the parsing
  // starts.
  EXPECT_EQ((std::vector<TBoxFields>{{Alice, 0, "", 0, false, ""}}), Fields(boxes));
  // Only the name and the level marker have been cut, 6 + 5 = 11 bytes, so the text left starts
  // with the numeral that could not be converted.
  EXPECT_EQ(line.substr(Alice.size() + LevelMark.size()), text);
}

// An error in a later event takes nothing back: the first record stays complete, and the second
// has name, level and trap but still probability 0.
TEST(ParseUnlockBoxesTest, BadProbabilityInTheSecondEventKeepsTheFirst) {
  std::string text =
      EventLine({}) + EventLine({.Name = Bob, .Level = "5", .Trap = Needle, .Chance = DisarmChance + "high<BR>"});
  TBrelmUnlockBoxList boxes = StaleBoxes();
  try {
    ParseUnlockBoxes(text, boxes);
    FAIL() << "no conversion error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(ConvertMessage("high"), error.what());
  }
  EXPECT_EQ((std::vector<TBoxFields>{{Alice, 3, Mimic, 85, false, Herb}, {Bob, 5, Needle, 0, false, ""}}),
            Fields(boxes));
  // Everything up to the number is consumed. The text that failed stays at the front, with its
  // line break and the rest of the event behind it.
  EXPECT_EQ("high<BR><P>" + DisarmFailed + "<P>" + Bob + Wa + Herb + ItemObtained + "<P>", text);
}

// The number needs the "<BR>" behind it. If the line ends first, even clean digits like "85" are
// not converted, and the message quotes an empty text followed by the note about the cut-off line.
// A lone lead byte at the end gives the same message.
TEST(ParseUnlockBoxesTest, MissingLineBreakIsALineThatEndsInTheProbability) {
  struct Case {
    const char* name;
    std::string chance;
  };
  const Case cases[] = {
      {"digits to the end", DisarmChance + "85"},
      {"a double-byte character cut off at the end", DisarmChance + "85\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = EventLine({.Chance = c.chance});
    // Cuts the line directly behind the chance text, so that no later paragraph can end the
    // number.
    text = text.substr(0, text.find(c.chance) + c.chance.size());
    TBrelmUnlockBoxList boxes;
    try {
      ParseUnlockBoxes(text, boxes);
      // Unlike FAIL this does not leave the function, so the record check below and the remaining
      // cases still run.
      ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& error) {
      EXPECT_EQ(CutOffMessage, error.what());
    }
    EXPECT_EQ((std::vector<TBoxFields>{{Alice, 3, Mimic, 0, false, ""}}), Fields(boxes));
  }
}

// A parser keeps its lists of tag places from line to line: nothing of an earlier line, also
// one that failed, may be seen in a later one.
TEST(ParseUnlockBoxesTest, ParserReadsLineAfterLineAsIfEachWereTheFirst) {
  // Three events give the parser's lists many entries. Entries left over from this line would then
  // point into the shorter lines that follow.
  const std::string manyEvents = EventLine({}) + EventLine({.Name = Bob, .Level = "12"}) + EventLine({.Level = "7"});
  // Its paragraphs and line breaks lie where the long line had some, at other distances.
  const std::string shortLine = "x<P>" + EventLine({.Trap = Needle});
  // The tags of this line have to be rewritten before they count, so the reused parser also goes
  // through that step right after a line that failed.
  const std::string lowerCase = ReplaceAll(ReplaceAll(EventLine({.Name = Bob}), "<P>", "<p>"), "<BR>", "<br>");
  const std::string failing = EventLine({}) + EventLine({.Chance = DisarmChance + "high<BR>"});
  // The order matters: a long line comes before a short one, and the line that throws in its
  // second event is followed by good ones. The short line has a "<P>" in front of its event and is
  // refused, so a refusal is also followed by a normal line. The last line has no line break
  // behind its probability.
  const std::string lines[] = {manyEvents, shortLine, EventLine({.Chance = PredictionHit}), failing, lowerCase,
                               manyEvents, EventLine({.Chance = DisarmChance + "85"})};
  // Lives outside the loop on purpose: one parser for all lines is what is being tested, with
  // ParseUnlockBoxes called on the same line as the reference.
  TUnlockBoxParser parser;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    std::string reused = line, fresh = line;
    TBrelmUnlockBoxList reusedBoxes = StaleBoxes(), freshBoxes = StaleBoxes();
    // Both errors start empty and both results false, so a call that throws and one that does not
    // can never compare as equal.
    std::string reusedError, freshError;
    bool reusedResult = false, freshResult = false;
    try {
      reusedResult = parser.Parse(reused, reusedBoxes);
    } catch (const EConvertError& error) {
      reusedError = error.what();
    }
    try {
      freshResult = ParseUnlockBoxes(fresh, freshBoxes);
    } catch (const EConvertError& error) {
      freshError = error.what();
    }
    EXPECT_EQ(freshResult, reusedResult);
    EXPECT_EQ(freshError, reusedError);
    EXPECT_EQ(Fields(freshBoxes), Fields(reusedBoxes));
    EXPECT_EQ(fresh, reused);
  }
}

struct TDateCase {
  const char* Name;
  std::string Text;
  // Year * 100 + month, so year 12 and month 3 give 1203, and year 5 and month 11 give 511. 0
  // stands for a text without a usable date.
  std::int32_t Expected;
  // Shows how far the reading got. After a good date the month is still in the text; only what
  // stands in front of it has been cut.
  std::string Rest;
};

// A bad number gives 0 here and throws nothing, unlike in the chest and status parsers. The year
// mark and the ideographic space count as one separator: if either is missing, only the text up to
// the calendar mark is cut. With a bad month the year is already gone, and the text left starts at
// the month.
TEST(ParseCalendarDateTest, Dates) {
  const TDateCase cases[] = {
      {"year and month", CalendarMark + "12" + YearMark + IdeographicSpace + "3" + MonthMark, 1203, "3" + MonthMark},
      {"two-digit month", CalendarMark + "5" + YearMark + IdeographicSpace + "11" + MonthMark + "<BR>", 511,
       "11" + MonthMark + "<BR>"},
      {"markup around the date", "<B>" + CalendarMark + "12" + YearMark + IdeographicSpace + "3" + MonthMark + "</B>",
       1203, "3" + MonthMark + "</B>"},
      {"blanks before the numbers", CalendarMark + " 12" + YearMark + IdeographicSpace + " 3" + MonthMark, 1203,
       " 3" + MonthMark},
      {"no ideographic space", CalendarMark + "12" + YearMark + "3" + MonthMark, 0, "12" + YearMark + "3" + MonthMark},
      {"year not an integer", CalendarMark + Twelve + YearMark + IdeographicSpace + "3" + MonthMark, 0,
       Twelve + YearMark + IdeographicSpace + "3" + MonthMark},
      {"month not an integer", CalendarMark + "12" + YearMark + IdeographicSpace + Three + MonthMark, 0,
       Three + MonthMark},
      {"no year mark", CalendarMark + "12" + IdeographicSpace + "3" + MonthMark, 0,
       "12" + IdeographicSpace + "3" + MonthMark},
      {"no month mark", CalendarMark + "12" + YearMark + IdeographicSpace + "3", 0, "3"},
      {"no calendar mark", "12" + YearMark + IdeographicSpace + "3" + MonthMark, 0,
       "12" + YearMark + IdeographicSpace + "3" + MonthMark},
  };
  for (const TDateCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text = c.Text;
    EXPECT_EQ(c.Expected, ParseCalendarDate(text));
    EXPECT_EQ(c.Rest, text);
  }
}

TEST(ClearListTest, NullListDoesNothing) {
  EXPECT_NO_THROW(ClearUnlockBoxList(nullptr));
  EXPECT_NO_THROW(ClearCharaList(nullptr));
  // And the lists that exist are not what a null clear empties.
  TBrelmUnlockBoxList boxes(2);
  TBrelmCharaList charas(1);
  ClearUnlockBoxList(nullptr);
  ClearCharaList(nullptr);
  EXPECT_EQ(2u, boxes.size());
  EXPECT_EQ(1u, charas.size());
}

// A list has to stay usable after clearing: a record added later starts with default fields, and
// clearing an empty list again changes nothing.
TEST(ClearListTest, ClearEmptiesAndTheListTakesNewRecords) {
  TBrelmUnlockBoxList boxes(3);
  boxes[1].CharaName = Alice;
  ClearUnlockBoxList(&boxes);
  EXPECT_TRUE(boxes.empty());
  boxes.emplace_back().BoxLevel = 4;
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(4, boxes[0].BoxLevel);
  EXPECT_EQ("", boxes[0].CharaName);

  TBrelmCharaList charas(3);
  ClearCharaList(&charas);
  EXPECT_TRUE(charas.empty());
  ClearCharaList(&charas);
  EXPECT_TRUE(charas.empty());
}

// The two cells touch, with no byte between them. The status parser looks for label and value as
// such a pair, so a blank here would make each row unfindable.
std::string Row(const std::string& label, const std::string& value) {
  return "<TR><TD>" + label + "</TD><TD>" + value + "</TD></TR>";
}

// Writes the rows in the order in which the parser searches for them. The text given as between
// goes only between rows, not before the first or behind the last.
std::string StatusRows(const std::string& eno, const std::string& level, const std::string& trapLevel,
                       const std::string& dexterity, const std::string& between = "") {
  return Row(ENoLabel, eno) + between + Row(LevelLabel, level) + between + Row(TrapLevelLabel, trapLevel) + between +
         Row(DexterityLabel, dexterity);
}

// Changes only cell and row tags without attributes. Table and bold tags keep their spelling, so a
// test that wants those in lower case writes them that way itself.
std::string LowerTags(const std::string& text) {
  return ReplaceAll(ReplaceAll(ReplaceAll(ReplaceAll(text, "<TD>", "<td>"), "</TD>", "</td>"), "<TR>", "<tr>"),
                    "</TR>", "</tr>");
}

// ENo, Name, Level, TrapLevel, Dexterity
using TCharaFields = std::tuple<std::int32_t, std::string, std::int32_t, std::int32_t, std::int32_t>;

TCharaFields Fields(const TBrelmChara& c) { return {c.ENo, c.Name, c.Level, c.TrapLevel, c.Dexterity}; }

std::vector<TCharaFields> Fields(const TBrelmCharaList& list) {
  std::vector<TCharaFields> fields;
  for (const TBrelmChara& c : list) fields.push_back(Fields(c));
  return fields;
}

// A record as an earlier table might leave it. In the expected values, -1 and "Prev" therefore
// mean that the parser did not touch the field.
TBrelmChara PreviousChara() {
  TBrelmChara chara;
  chara.ENo = chara.Level = chara.TrapLevel = chara.Dexterity = -1;
  chara.Name = "Prev";
  return chara;
}

struct TStatusCase {
  const char* Name;
  std::string Text;
  // The expected return value: true only if all four number rows were found. The name does not
  // count, so a table without a bold name can still be complete.
  bool Complete;
  TCharaFields Expected;
};

// Rows are searched forwards, so a level row in front of the entry number is missed while the
// later rows are still read. LevelLabel is also the tail of TrapLevelLabel; the level stays -1 in
// that case because the label has to fill its cell from the start, otherwise it would take the
// trap level 4.
TEST(ParseCharaStatusTest, Tables) {
  const std::string rows = StatusRows("123", "15", "4", "30");
  // A missing bold name keeps the old one, but bold tags that are unpaired or in the wrong order
  // empty it. Font tags and the master mark are taken out of names and values, while other markup
  // and blanks stay in a name. Values may have leading blanks, a plus sign or a hex prefix: "$0F"
  // is 15 and "0x1E" is 30. The literal is split behind \x83 because the "a" would otherwise be
  // read as a further hex digit of the escape.
  const TStatusCase cases[] = {
      {"all rows", "<TABLE><TR><TD><B>Alice(Master)</B></TD></TR>" + rows + "</TABLE>", true,
       {123, "Alice", 15, 4, 30}},
      {"lower-case tags", "<table><tr><td><b>Alice</b></td></tr>" + LowerTags(rows) + "</table>", true,
       {123, "Alice", 15, 4, 30}},
      {"mixed-case cell tags", "<B>Alice</B>" + ReplaceAll(ReplaceAll(rows, "<TD>", "<Td>"), "</TD>", "</tD>"), true,
       {123, "Alice", 15, 4, 30}},
      {"label cell with an attribute",
       "<B>Alice</B>" + Row(ENoLabel, "123") + "<TR><TD class=x>" + LevelLabel + "</TD><TD>15</TD></TR>" +
           Row(TrapLevelLabel, "4") + Row(DexterityLabel, "30"),
       false, {123, "Alice", -1, 4, 30}},
      {"blank between the cells", "<B>Alice</B>" + ReplaceAll(rows, "</TD><TD>", "</TD> <TD>"), false,
       {-1, "Alice", -1, -1, -1}},
      {"dexterity row missing",
       "<B>Alice</B>" + Row(ENoLabel, "123") + Row(LevelLabel, "15") + Row(TrapLevelLabel, "4"), false,
       {123, "Alice", 15, 4, -1}},
      {"level row before the entry number",
       "<B>Alice</B>" + Row(LevelLabel, "15") + Row(ENoLabel, "123") + Row(TrapLevelLabel, "4") +
           Row(DexterityLabel, "30"),
       false, {123, "Alice", -1, 4, 30}},
      {"no bold name keeps the name", rows, true, {123, "Prev", 15, 4, 30}},
      {"closing bold before the opening empties the name", "</B>x<B>Alice" + rows, true, {123, "", 15, 4, 30}},
      {"no closing bold empties the name", "<B>Alice" + rows, true, {123, "", 15, 4, 30}},
      {"name keeps its own letter case and bytes", "<b>aLiCe\x83" "a</b>" + rows, true,
       {123, "aLiCe\x83" "a", 15, 4, 30}},
      {"everything between the bold tags", "<B> Al<I>i</I>ce </B>" + rows, true, {123, " Al<I>i</I>ce ", 15, 4, 30}},
      {"font tags around name and value",
       "<B><font color=red>Alice</font></B>" + StatusRows("123", "<FONT COLOR=RED>12</FONT>", "4", "30"), true,
       {123, "Alice", 12, 4, 30}},
      {"master mark in any case, anywhere", "<B>Alice(MASTER)</B>" + StatusRows("123", "15(master)", "4", "30"), true,
       {123, "Alice", 15, 4, 30}},
      {"integer syntax of the values", "<B>Alice</B>" + StatusRows(" 123", "$0F", "+4", "0x1E"), true,
       {123, "Alice", 15, 4, 30}},
      {"empty text", "", false, {-1, "Prev", -1, -1, -1}},
  };
  for (const TStatusCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text = c.Text;
    TBrelmChara chara = PreviousChara();
    EXPECT_EQ(c.Complete, ParseCharaStatus(text, chara));
    EXPECT_EQ(c.Expected, Fields(chara));
  }
}

struct TStatusErrorCase {
  const char* Name;
  std::string Text;
  // The text the message has to quote, blanks included.
  std::string ValueText;
};

// Leading blanks are accepted in a value, a trailing one is not. The bad value is in the second
// row, so the entry number shows that fields are written one by one and are not taken back on an
// error.
TEST(ParseCharaStatusTest, ValueThatIsNotAnInteger) {
  const TStatusErrorCase cases[] = {
      {"trailing blank", StatusRows("123", "15 ", "4", "30"), "15 "},
      {"sign alone", StatusRows("123", "-", "4", "30"), "-"},
      {"empty cell", StatusRows("123", "", "4", "30"), ""},
  };
  for (const TStatusErrorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text = c.Text;
    TBrelmChara chara = PreviousChara();
    try {
      ParseCharaStatus(text, chara);
      ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& error) {
      EXPECT_EQ(ConvertMessage(c.ValueText), error.what());
    }
    EXPECT_EQ(123, chara.ENo); // the row before the bad one was written
  }
}

// Without "</TD>" nothing marks the end of the number, so "15" is not taken as 15. The message is
// the one for a chance that runs to the end of its line, again with an empty quoted text.
TEST(ParseCharaStatusTest, NoClosingCellIsATableThatEndsInTheValue) {
  for (const std::string& value : {std::string("15"), std::string("15\x82")}) {
    SCOPED_TRACE(value);
    std::string text = Row(ENoLabel, "123") + "<TD>" + LevelLabel + "</TD><TD>" + value;
    TBrelmChara chara = PreviousChara();
    try {
      ParseCharaStatus(text, chara);
      ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& error) {
      EXPECT_EQ(CutOffMessage, error.what());
    }
    EXPECT_EQ(123, chara.ENo);
  }
}

// Four consecutive numbers starting at eno: 2 gives entry number 2, level 3, trap level 4 and
// dexterity 5. Chara counts in the same way, and as the values differ, a row read into the wrong
// field shows up.
std::string Rows(int eno, const std::string& between) {
  return StatusRows(std::to_string(eno), std::to_string(eno + 1), std::to_string(eno + 2), std::to_string(eno + 3),
                    between);
}

// The record a section written by Section() gives.
TCharaFields Chara(const std::string& name, int eno) { return {eno, name, eno + 1, eno + 2, eno + 3}; }

// A status section as the game writes it: anchor, bold name, then a table with a row a line.
std::string Section(const std::string& anchor, const std::string& nameHtml, int eno) {
  return "<A NAME=\"" + anchor + "\"></A>\n<P>" + nameHtml + "</P>\n<TABLE BORDER=1>\n" + Rows(eno, "\n") +
         "\n</TABLE>\n<P>after</P>\n";
}

// The whole table stands on a single line, so its start, rows and end reach the reader together.
std::string OneLineSection(const std::string& anchor, const std::string& nameHtml, int eno) {
  return "<A NAME=\"" + anchor + "\"></A>\n" + nameHtml + "\n<TABLE>" + Rows(eno, "") + "</TABLE>\n";
}

struct TFileCase {
  const char* Name;
  std::string FileText;
  // An empty string means that no name is asked for and each complete table counts.
  std::string WantedName;
  // Whether reading goes on past a section with an STA anchor. If it is false, the first such
  // section ends the reading, even when END sections follow.
  bool AllSections;
  std::vector<TCharaFields> Expected;
};

// Gives each test its own folder object, into which it writes the pages that ReadCharaStatus then
// reads from disk.
class ReadCharaStatusTest : public ::testing::Test {
protected:
  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    const std::string path = Dir / name;
    fx::WriteBytes(path, bytes);
    return path;
  }

  fx::TTempDir Dir;
};

// Only anchors beginning with END or STA open a section. The name of the last bold text carries
// over to a later table in the same file that has none, and a table with a row missing adds no
// record.
TEST_F(ReadCharaStatusTest, Files) {
  const std::string bobThenAlice = OneLineSection("END1", "<b>Bob</b>", 1) + Section("END2", "<B>Alice</B>", 2);
  const std::string endStaEnd =
      Section("END1", "<B>Alice</B>", 1) + Section("STA2", "<B>Bob</B>", 2) + Section("END3", "<B>Carol</B>", 3);
  const std::string splitCells = "<a name=\"end1\"></a>\n<b>Alice</b>\n<table>\n" + Rows(1, "\n") + "\n</table>\n";
  // Used twice: with a wanted name the search begins only on the line after the anchor and finds
  // nothing, while without one the same name ends up in the record.
  const std::string nameOnAnchorLine =
      "<A NAME=\"END1\"><B>Alice</B></A>\n<TABLE>\n" + Rows(1, "\n") + "\n</TABLE>\n";
  // With a wanted name, the name must have appeared by the line that opens the table; on that line
  // itself it still counts. An anchor without a quote loses the E of END1 as the skipped byte and
  // is no longer an END anchor. Lines are joined without their line ends, CR included, so cells
  // split over two lines still touch, but an indent before the second cell stays and breaks the
  // pair.
  const TFileCase cases[] = {
      {"wanted name picks its table", bobThenAlice, "Alice", false, {Chara("Alice", 2)}},
      {"wanted name compared byte for byte", bobThenAlice, "alice", false, {}},
      {"lower-case bold tags count", bobThenAlice, "Bob", false, {Chara("Bob", 1)}},
      {"every section without a wanted name",
       Section("END1", "<B>Alice</B>", 1) + Section("END2", "<B>Bob</B>", 2) + Section("END3", "<B>Carol</B>", 3), "",
       false, {Chara("Alice", 1), Chara("Bob", 2), Chara("Carol", 3)}},
      {"STA section ends the reading", endStaEnd, "", false, {Chara("Alice", 1)}},
      {"all sections", endStaEnd, "", true, {Chara("Alice", 1), Chara("Bob", 2), Chara("Carol", 3)}},
      {"STA section first", Section("STA1", "<B>Bob</B>", 1) + Section("END2", "<B>Alice</B>", 2), "", false, {}},
      {"other anchor kinds open no section", Section("ITEM1", "<B>Bob</B>", 1) + Section("END2", "<B>Alice</B>", 2),
       "", false, {Chara("Alice", 2)}},
      {"the byte after '=' is skipped whatever it is",
       "<A NAME=END1>\n<B>Bob</B>\n<TABLE>" + Rows(1, "") + "</TABLE>\n", "", false, {}},
      {"lower-case anchor and table tags", splitCells, "", false, {Chara("Alice", 1)}},
      {"cells split over lines", ReplaceAll(splitCells, "</TD><TD>", "</TD>\n<TD>"), "Alice", false,
       {Chara("Alice", 1)}},
      {"cells split over CRLF lines", ReplaceAll(ReplaceAll(splitCells, "</TD><TD>", "</TD>\n<TD>"), "\n", "\r\n"),
       "Alice", false, {Chara("Alice", 1)}},
      {"indented second cell breaks the pair", ReplaceAll(splitCells, "</TD><TD>", "</TD>\n  <TD>"), "", false, {}},
      {"table before the name is skipped",
       "<A NAME=\"END1\"></A>\n<TABLE>\n<TR><TD><B>Alice</B></TD></TR>\n" + Rows(1, "\n") + "\n</TABLE>\n" +
           Section("END2", "<B>Alice</B>", 2),
       "Alice", false, {Chara("Alice", 2)}},
      {"name on the table line counts", "<A NAME=\"END1\"></A>\n<TABLE><B>Alice</B>\n" + Rows(1, "\n") + "\n</TABLE>\n",
       "Alice", false, {Chara("Alice", 1)}},
      {"name on the anchor line is not looked for", nameOnAnchorLine, "Alice", false, {}},
      {"name on the anchor line without a filter", nameOnAnchorLine, "", false, {Chara("Alice", 1)}},
      {"table on the anchor line ignores the filter",
       "<A NAME=\"END1\"><B>Bob</B><TABLE>\n" + Rows(1, "\n") + "\n</TABLE>\n", "Alice", false, {Chara("Bob", 1)}},
      {"closing table before any opening ignores the filter",
       "<A NAME=\"END1\"></A>\n<B>Bob</B>\n" + Rows(1, "\n") + "\n</TABLE>\n<TABLE>\n", "Alice", false,
       {Chara("Bob", 1)}},
      {"second table without a bold name keeps the first name",
       Section("END1", "<B>Alice</B>", 1) + Section("END2", "no name", 2), "", false,
       {Chara("Alice", 1), Chara("Alice", 2)}},
      {"table with a row missing adds nothing",
       "<A NAME=\"END1\"></A>\n<B>Bob</B>\n<TABLE>\n" + Row(ENoLabel, "1") + "\n</TABLE>\n" +
           Section("END2", "<B>Alice</B>", 2),
       "", false, {Chara("Alice", 2)}},
      {"no anchor at all", "<HTML>\n<B>Alice</B>\n<TABLE>\n" + Rows(1, "\n") + "\n</TABLE>\n", "", false, {}},
      {"end of file inside a table", "<A NAME=\"END1\"></A>\n<B>Alice</B>\n<TABLE>\n" + Rows(1, "\n"), "", false,
       {Chara("Alice", 1)}},
      {"line longer than any read buffer",
       "<A NAME=\"END1\"></A>\n<B>Alice</B>" + std::string(100000, 'x') + "\n<TABLE>\n" + Rows(1, "\n") + "\n</TABLE>",
       "Alice", false, {Chara("Alice", 1)}},
  };
  int fileNumber = 0;
  for (const TFileCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a file of its own, rep_1.htm, rep_2.htm and so on, so no case reads what
    // another one wrote.
    const std::string path = WriteFile("rep_" + std::to_string(++fileNumber) + ".htm", c.FileText);
    // Two default records go in, so a read that finds nothing must also empty the list to pass.
    TBrelmCharaList list(2);
    EXPECT_EQ(!c.Expected.empty(), ReadCharaStatus(path, &list, c.WantedName, c.AllSections));
    EXPECT_EQ(c.Expected, Fields(list));
  }
}

// A character is added only when its table is complete, so the half-read Bob is not in the list.
// This differs from the chest parser, which keeps the partly filled record. The error also names
// the file it came from.
TEST_F(ReadCharaStatusTest, ConversionErrorKeepsTheRecordsBeforeIt) {
  const std::string path =
      WriteFile("rep_1.htm", Section("END1", "<B>Alice</B>", 1) +
                                 ReplaceAll(Section("END2", "<B>Bob</B>", 2), "<TD>3</TD>", "<TD>abc</TD>"));
  TBrelmCharaList list;
  try {
    ReadCharaStatus(path, &list, "", false);
    FAIL() << "no conversion error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(ConvertMessage("abc"), error.what());
    EXPECT_EQ(path, error.FileName());
  }
  EXPECT_EQ((std::vector<TCharaFields>{Chara("Alice", 1)}), Fields(list));
}

// The name carried from table to table within a file must not reach the next call: the second page
// has no bold name and gets an empty one, not Alice. The list holds only the second record, so
// each call also replaces the earlier contents.
TEST_F(ReadCharaStatusTest, EveryCallStartsWithAnEmptyRecord) {
  TBrelmCharaList list;
  ASSERT_TRUE(ReadCharaStatus(WriteFile("rep_1.htm", Section("END1", "<B>Alice</B>", 1)), &list, "", false));
  ASSERT_TRUE(ReadCharaStatus(WriteFile("rep_2.htm", Section("END1", "no name", 2)), &list, "", false));
  EXPECT_EQ((std::vector<TCharaFields>{Chara("", 2)}), Fields(list));
}

// A file that cannot be read is reported by false and not by an exception. The list is emptied
// even so, so that old records are not taken for the contents of the missing file.
TEST_F(ReadCharaStatusTest, MissingFileEmptiesTheList) {
  TBrelmCharaList list(2);
  EXPECT_FALSE(ReadCharaStatus(Dir / "rep_missing.htm", &list, "", true));
  EXPECT_TRUE(list.empty());

  // Filled again, since the first call has already emptied the list and the second check would
  // otherwise prove nothing.
  list.resize(2);
  EXPECT_FALSE(ReadCharaStatus(Dir.Native(), &list, "", true)); // a folder is no file
  EXPECT_TRUE(list.empty());
}

// The page holds a complete section that would give a record, so false can only come from the null
// list.
TEST_F(ReadCharaStatusTest, NoListReadsNothing) {
  const std::string path = WriteFile("rep_1.htm", Section("END1", "<B>Alice</B>", 1));
  EXPECT_FALSE(ReadCharaStatus(path, nullptr, "", true));
}

} // namespace
