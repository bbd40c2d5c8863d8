/*
 * Writes small result files to a temporary folder, has AnalyzeResultFile scan them and compares
 * every field of the records it returns. A test joins events, date lines, status sections and
 * notices into one text, Scan writes it and fills Records, and ExpectRecords compares them in
 * order as printed text. The expected side is built in the same two stages as the scan works:
 * Expected gives what the event alone tells, and WithStatus lays the values of a status section
 * over it. Names and markers are raw double-byte text, so comparisons go by bytes and failures
 * print them escaped.
 */
#include "UnlockAnalysisUnit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BrelmErrors.h"
#include "ResultFileFixtures.h"
#include "TextEncoding.h"

namespace {

using fx::TEvent;

const TEvent AliceOpens{.Name = std::string(fx::Alice)};
// The empty Chance stands for an event that states none; Expected turns it into a probability of
// 101.
const TEvent BobOpens{.Name = std::string(fx::Bob), .Level = "5", .Trap = std::string(fx::Pebbles), .Chance = "",
                      .Failed = true};
const TEvent CarolOpens{.Name = std::string(fx::Carol), .Level = "7", .Chance = "100", .Item = ""};

std::string Escaped(std::string_view bytes) {
  static const char* const Hex = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    // Plain char may be signed, and a byte such as 0x95 would then be negative and give a negative
    // index into Hex. As an unsigned value it splits into 9 and 5 and prints as \x95. A backslash
    // is printable and goes out unchanged.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += Hex[b >> 4];
      out += Hex[b & 15];
    }
  }
  return out;
}

// Every field, so that a failure shows the whole record on both sides.
std::string Show(const TUnlockAnalysis& r) {
  // Texts stand in brackets, so that an empty one or a trailing blank can be seen in a failure
  // message.
  return "date=" + std::to_string(r.Year) + "/" + std::to_string(r.Month) + " ENo=" + std::to_string(r.ENo) +
         " Level=" + std::to_string(r.Level) + " TrapLevel=" + std::to_string(r.TrapLevel) +
         " Dexterity=" + std::to_string(r.Dexterity) + " LinkFile=[" + Escaped(r.LinkFile) + "] CharaName=[" +
         Escaped(r.CharaName) + "] BoxLevel=" + std::to_string(r.BoxLevel) + " TrapType=[" + Escaped(r.TrapType) +
         "] Probability=" + std::to_string(r.Probability) + " Unlocked=" + std::to_string(r.Unlocked) +
         " Contents=[" + Escaped(r.Contents) + "]";
}

// The record an event gives before any status or link reaches it.
TUnlockAnalysis Expected(const TEvent& e, std::int32_t year = 0, std::int32_t month = 0) {
  // The entry number, the three status values and the link keep the defaults of TUnlockAnalysis,
  // and a date of 0/0 means undated.
  TUnlockAnalysis r;
  r.Year = year;
  r.Month = month;
  r.CharaName = e.Name;
  // The conversion raises when the level does not start with a number, so an event such as
  // wordLevel below must not be passed here.
  r.BoxLevel = std::stoi(e.Level);
  r.TrapType = e.Trap;
  // 101 marks a chance that was not stated and cannot be confused with a stated 100, as in
  // CarolOpens.
  r.Probability = e.Chance.empty() ? 101 : std::stoi(e.Chance);
  r.Unlocked = !e.Failed;
  r.Contents = e.Item;
  return r;
}

// The numbers come in the order in which StatusSection and StatusRows take them, so "10", "15",
// "4", "30" in a file match 10, 15, 4, 30 here. The record is a copy, and the one passed in stays
// as it was.
TUnlockAnalysis WithStatus(TUnlockAnalysis r, std::int32_t eno, std::int32_t level, std::int32_t trapLevel,
                           std::int32_t dexterity) {
  r.ENo = eno;
  r.Level = level;
  r.TrapLevel = trapLevel;
  r.Dexterity = dexterity;
  return r;
}

void ExpectRecords(const TUnlockAnalysisList& actual, const std::vector<TUnlockAnalysis>& expected) {
  // A wrong size leaves only this helper, before the loop could read past the end of actual; the
  // calling test goes on with its next case.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(Show(actual[i]), Show(expected[i]));
  }
}

// Lines of a file, each ended with a line feed.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The text carries no line end of its own, which lets a test put two events, or an event and a
// notice, on one line.
std::string Event(const TEvent& e) { return fx::EventText(e); }

const std::string AliceSection = fx::StatusSection("END01", fx::Alice, "10", "15", "4", "30");
const std::string BobSection = fx::StatusSection("END02", fx::Bob, "20", "25", "6", "40");

class ResultFileScan : public testing::Test {
protected:
  std::string Write(std::string_view content, std::string_view name = "rep_1.html") {
    // The tests all use the default name, so each case of a loop replaces the file of the case
    // before.
    const std::string path = Dir / name;
    fx::WriteBytes(path, content);
    return path;
  }

  // Scans content and checks that the result is the number of records.
  void Scan(std::string_view content) {
    // Records is not cleared here. The scan has to empty it first, or the records of the previous
    // case would stay in the list and spoil the comparison.
    const std::int32_t count = AnalyzeResultFile(Write(content), Records);
    EXPECT_EQ(count, static_cast<std::int32_t>(Records.size()));
  }

  // Each test gets a fixture object of its own, so neither files nor records pass from one test to
  // another.
  fx::TTempDir Dir;
  TUnlockAnalysisList Records;
};

TEST_F(ResultFileScan, EventsBeforeTheFirstDateLineAreUndated) {
  const TEvent alice2{.Name = std::string(fx::Alice), .Level = "9"};
  Scan(Lines({"<HTML><BODY>", Event(AliceOpens), Event(BobOpens), fx::DateLine("12", "3"), Event(CarolOpens),
              fx::DateLine("13", "4"), Event(alice2)}));
  // The first readable date line settles the date for what follows. The later one, 13/4, changes
  // nothing, and alice2 still gets 12/3.
  ExpectRecords(Records, {Expected(AliceOpens), Expected(BobOpens), Expected(CarolOpens, 12, 3),
                          Expected(alice2, 12, 3)});
}

TEST_F(ResultFileScan, DateLinesThatCannotBeReadLeaveTheDateOpenUntilAGoodOne) {
  Scan(Lines({fx::DateLine("X", "3"), Event(AliceOpens),
              // without the ideographic space the month text runs from the year
              "<P>" + std::string(fx::CalendarMark) + " 12" + std::string(fx::YearMark) + "3" +
                  std::string(fx::MonthMark),
              Event(BobOpens), fx::DateLine("5", "11"), Event(CarolOpens)}));
  // Neither unreadable date raises an error or leaves half a date: Alice and Bob stay at 0/0, and
  // Carol takes 5/11 from the first line that can be read.
  ExpectRecords(Records, {Expected(AliceOpens), Expected(BobOpens), Expected(CarolOpens, 5, 11)});
}

TEST_F(ResultFileScan, TwoEventsOnOneLineGiveTwoRecordsInLineOrder) {
  Scan(Lines({Event(AliceOpens) + Event(BobOpens)}));
  ExpectRecords(Records, {Expected(AliceOpens), Expected(BobOpens)});
}

TEST_F(ResultFileScan, DeletionNoticeClearsEveryEntryNumberMadeSoFar) {
  const std::string laterAlice = fx::StatusSection("END03", fx::Alice, "11", "16", "5", "31");
  // The notice names Bob, yet Alice loses her number 10 as well. Her later section sets it again,
  // to 11, while nothing restores Bob's, which stays 0. If the last line counted as a notice, the
  // 11 would be gone too.
  Scan(Lines({Event(AliceOpens), Event(BobOpens), AliceSection + BobSection + "<P><b>" + std::string(fx::Bob) +
                                                      std::string(fx::DeletionNotice) + "</P>",
              Event(CarolOpens), laterAlice,
              // the tags of the notice are matched as written, in lower case
              "<P><B>" + std::string(fx::Alice) + std::string(fx::DeletionNotice.substr(0, 18)) + "</B><P>"}));
  // The notice resets only the entry number; the other status fields stay as they were.
  ExpectRecords(Records, {WithStatus(Expected(AliceOpens), 11, 16, 5, 31), WithStatus(Expected(BobOpens), 0, 25, 6, 40),
                          Expected(CarolOpens)});
}

TEST_F(ResultFileScan, DeletionNoticeOnAnEventLineIsNotSeen) {
  Scan(Lines({Event(AliceOpens), AliceSection + Event(BobOpens) + "<b>" + std::string(fx::Alice) +
                                     std::string(fx::DeletionNotice)}));
  // Alice keeps 10. Had the notice behind Bob's event been read, her entry number would be 0.
  ExpectRecords(Records, {WithStatus(Expected(AliceOpens), 10, 15, 4, 30), Expected(BobOpens)});
}

TEST_F(ResultFileScan, MarkersAreSpeltWholeOrNotAtAll) {
  // Each near miss keeps the marker's first and last bytes at their distance.
  std::string nearNotice(fx::DeletionNotice), nearInvitation = fx::InvitationLine("rep_12.html");
  nearNotice[4] = 'x';
  // The offset steps over the three bytes of the opening tag and over Bob's name, so the changed
  // byte is the one at index 4 of the invitation text.
  nearInvitation[3 + fx::Bob.size() + 4] = 'x';
  // The near section carries 99s, so that a section opened by mistake would show at once in
  // Alice's record.
  std::string lowerSection = AliceSection, nearSection = fx::StatusSection("END09", fx::Alice, "99", "99", "9", "99");
  lowerSection.replace(0, 8, "<a name=");
  nearSection.replace(0, 8, "<A NAMX=");
  struct Case {
    const char* Name;
    std::string Line;
    std::vector<TUnlockAnalysis> Expected;
  };
  const Case cases[] = {
      {"deletion notice", "<b>" + std::string(fx::Bob) + std::string(fx::DeletionNotice),
       {WithStatus(Expected(AliceOpens), 0, 15, 4, 30)}},
      {"nearly a deletion notice", "<b>" + std::string(fx::Bob) + nearNotice,
       {WithStatus(Expected(AliceOpens), 10, 15, 4, 30)}},
      {"nearly an invitation", nearInvitation, {WithStatus(Expected(AliceOpens), 10, 15, 4, 30)}},
      {"nearly a section anchor", nearSection, {WithStatus(Expected(AliceOpens), 10, 15, 4, 30)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Alice already has her status when the tested line comes, so each marker would leave a trace
    // of its own: 0 for a notice, -1 for an invitation, 99 for a section.
    Scan(Lines({Event(AliceOpens), AliceSection + c.Line}));
    ExpectRecords(Records, c.Expected);
  }
  // An anchor in lower case opens a section all the same.
  Scan(Lines({Event(AliceOpens), lowerSection}));
  ExpectRecords(Records, {WithStatus(Expected(AliceOpens), 10, 15, 4, 30)});
}

TEST_F(ResultFileScan, InvitationPointsEveryRecordAtTheLinkedFileAndEndsReading) {
  Scan(Lines({Event(AliceOpens), AliceSection + Event(BobOpens), fx::InvitationLine("rep_12.html"),
              Event(CarolOpens), BobSection}));
  // The invitation replaces the 10 already read by -1 but leaves level, trap level and dexterity
  // alone. Bob, who had no status yet, gets -1 as well.
  TUnlockAnalysis alice = WithStatus(Expected(AliceOpens), -1, 15, 4, 30);
  TUnlockAnalysis bob = Expected(BobOpens);
  bob.ENo = -1;
  alice.LinkFile = bob.LinkFile = "rep_12.html";
  // Two records, not three: Carol's event comes after the invitation and is not read, nor is the
  // section that would have given Bob his status.
  ExpectRecords(Records, {alice, bob});
}

TEST_F(ResultFileScan, InvitationLinkIsTheBareNameUpToTheQuoteBeforeTheTagEnd) {
  struct Case {
    const char* name;
    std::string line;
    std::string expected;
  };
  const std::string invited = "<P>" + std::string(fx::Bob) + std::string(fx::PartyInvitation);
  // The link starts at "rep_" and ends at the quote directly before a tag end. With a TARGET
  // attribute the first such quote is the one after _top, so all the text up to there belongs to
  // the link. Without "rep_" it starts at the beginning of the line, which gives "..". The byte
  // 0x5C after 0x95 is half of a double-byte character and must not be taken for a folder
  // separator.
  const Case cases[] = {
      {"plain link", fx::InvitationLine("rep_12.html"), "rep_12.html"},
      {"folder before the name is dropped", fx::InvitationLine("../old/rep_12.html"), "rep_12.html"},
      {"lower-case tag", invited + "<a href=\"rep_7.htm\">x</a>", "rep_7.htm"},
      {"name holding a trail byte 0x5C", fx::InvitationLine("rep_\x95\\.html"), "rep_\x95\\.html"},
      {"quote not followed by the tag end", invited + "<A HREF=\"rep_3.html\" TARGET=\"_top\">x</A>",
       "rep_3.html\" TARGET=\"_top"},
      {"no quote before a tag end", invited + "<A HREF=rep_3.html>x</A>", ""},
      {"no rep_ in the line", "..\">" + invited, ".."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scan(Lines({Event(AliceOpens), c.line}));
    ASSERT_EQ(Records.size(), 1u);
    EXPECT_EQ(Records[0].LinkFile, c.expected);
    // The entry number becomes -1 even where the link comes out empty.
    EXPECT_EQ(Records[0].ENo, -1);
  }
}

TEST_F(ResultFileScan, InvitationBeforeAnyEventChangesNothing) {
  Scan(Lines({fx::InvitationLine("rep_12.html"), Event(AliceOpens), AliceSection}));
  // With no record to point at, the invitation does not end the reading either: Alice's event and
  // her section after it are read as usual.
  ExpectRecords(Records, {WithStatus(Expected(AliceOpens), 10, 15, 4, 30)});
}

TEST_F(ResultFileScan, TwoOpenersEachGetTheirOwnSection) {
  const TEvent alice2{.Name = std::string(fx::Alice), .Level = "4", .Chance = "", .Failed = true};
  // A section goes to every record of its name, so Alice's two events both get 10, 15, 4, 30.
  // Carol has no section and keeps the defaults.
  Scan(Lines({Event(AliceOpens), Event(BobOpens), Event(alice2), Event(CarolOpens), AliceSection + BobSection}));
  ExpectRecords(Records, {WithStatus(Expected(AliceOpens), 10, 15, 4, 30),
                          WithStatus(Expected(BobOpens), 20, 25, 6, 40),
                          WithStatus(Expected(alice2), 10, 15, 4, 30), Expected(CarolOpens)});
}

TEST_F(ResultFileScan, SectionBeforeAnyEventIsNotRead) {
  Scan(Lines({AliceSection + Event(AliceOpens)}));
  // A status reaches only records that already exist; Alice's event after the section does not get
  // it.
  ExpectRecords(Records, {Expected(AliceOpens)});
}

TEST_F(ResultFileScan, TableBeforeAnyNameLineIsPassedOverAndReadingGoesOn) {
  Scan(Lines({Event(AliceOpens), "<A NAME=\"END01\"></A>", "<TABLE>",
              "<TR><TD><B>" + std::string(fx::Alice) + "</B></TD></TR>" + fx::StatusRows("99", "99", "99", "99") +
                  "</TABLE>",
              Event(BobOpens), AliceSection}));
  // None of the 99s appears anywhere, and the event and the proper section after the stray table
  // are still read.
  ExpectRecords(Records, {WithStatus(Expected(AliceOpens), 10, 15, 4, 30), Expected(BobOpens)});
}

// Each file: Alice's event, then one END section written as the case says.
TEST_F(ResultFileScan, SectionShapesDecideWhetherTheOpenerGetsTheStatus) {
  struct Case {
    const char* name;
    // The double-byte name is written as two adjacent literals, because A is a hexadecimal digit
    // and "\x83A" would be read as one longer escape.
    std::string opener;
    std::string section;
    // False expects the record just as the event left it. A section that fails in one row gives
    // nothing at all: with only the entry number cell indented, level, trap level and dexterity
    // stay unset too.
    bool gotStatus;
  };
  const std::string alice(fx::Alice);
  const std::string rows = fx::StatusRows("10", "15", "4", "30");
  // The same four values as in rows but without line feeds, so that a whole section fits on its
  // anchor line.
  const std::string oneLineRows = "<TR><TD>" + std::string(fx::ENoLabel) + "</TD><TD>10</TD></TR><TR><TD>" +
                                  std::string(fx::LevelLabel) + "</TD><TD>15</TD></TR><TR><TD>" +
                                  std::string(fx::TrapLevelLabel) + "</TD><TD>4</TD></TR><TR><TD>" +
                                  std::string(fx::DexterityLabel) + "</TD><TD>30</TD></TR>";
  const std::string table = "<TABLE>\n" + rows + "</TABLE>\n";
  // Two steps decide about a name. First a line after the anchor must hold it, in any letter case;
  // then the name parsed from the section must equal the record's exactly. With "Alice" on the
  // anchor line and "ALICE" below, the second finds the section and the first is the parsed name,
  // so the status arrives. With only "alice" the line is found, but the parsed name differs.
  const Case cases[] = {
      {"upper-case anchor in quotes", alice, "<A NAME=\"END9\">\n<B>" + alice + "</B>\n" + table, true},
      {"lower-case anchor in quotes", alice, "<a name=\"end9\">\n<B>" + alice + "</B>\n" + table, true},
      {"mixed-case anchor in single quotes", alice, "<a Name='eNd'>\n<B>" + alice + "</B>\n" + table, true},
      {"anchor without quotes", alice, "<a name=end9>\n<B>" + alice + "</B>\n" + table, false},
      {"anchor of another kind", alice, "<A NAME=\"STA9\">\n<B>" + alice + "</B>\n" + table, false},
      {"lower-case bold and table tags", alice,
       "<A NAME=\"END9\">\n<b>" + alice + "</b>\n<table>\n" + rows + "</table>\n", true},
      {"name on the same line as the table start", alice,
       "<A NAME=\"END9\">\n<B>" + alice + "</B><TABLE>\n" + rows + "</TABLE>\n", true},
      {"name only on the anchor line", alice, "<A NAME=\"END9\"><B>" + alice + "</B>\n" + table, false},
      {"closing tag before any table start", alice, "<A NAME=\"END9\"><B>" + alice + "</B>\n" + rows + "</TABLE>\n",
       true},
      {"whole section on the anchor line", alice,
       "<A NAME=\"END9\"><B>" + alice + "</B><TABLE>" + oneLineRows + "</TABLE>\n", true},
      // The name line is found without regard to letter case; the status goes by the parsed name.
      {"name line differing in letter case", "Alice", "<A NAME=\"END9\">\n<B>alice</B>\n" + table, false},
      {"caseless name line, exact name on the anchor line", "Alice",
       "<A NAME=\"END9\"><B>Alice</B>\n<B>ALICE</B>\n" + table, true},
      {"other name line, exact name on the anchor line", "Alice",
       "<A NAME=\"END9\"><B>Alice</B>\n<B>Alicia</B>\n" + table, false},
      {"second byte of a double-byte name is not a letter", "\x83" "A",
       "<A NAME=\"END9\"><B>\x83" "A</B>\n<B>\x83" "a</B>\n" + table, false},
      {"cells split over lines", alice,
       "<A NAME=\"END9\">\n<B>" + alice + "</B>\n<TABLE>\n<TR><TD>" + std::string(fx::ENoLabel) +
           "</TD>\n<TD>10</TD>\n" +
           "<TD>" + std::string(fx::LevelLabel) + "</TD>\n<TD>15</TD>\n<TD>" + std::string(fx::TrapLevelLabel) +
           "</TD>\n<TD>4</TD>\n<TD>" + std::string(fx::DexterityLabel) + "</TD>\n<TD>30</TD></TR>\n</TABLE>\n",
       true},
      {"indented split cells break the rows", alice,
       "<A NAME=\"END9\">\n<B>" + alice + "</B>\n<TABLE>\n<TR><TD>" + std::string(fx::ENoLabel) +
           "</TD>\n  <TD>10</TD>\n<TD>" + std::string(fx::LevelLabel) + "</TD><TD>15</TD>\n<TD>" +
           std::string(fx::TrapLevelLabel) + "</TD><TD>4</TD>\n<TD>" + std::string(fx::DexterityLabel) +
           "</TD><TD>30</TD></TR>\n</TABLE>\n",
       false},
      {"font tags and (Master) are dropped", alice,
       "<A NAME=\"END9\"><b>" + alice + "(master)</b>\n<B>" + alice + "</B>\n<TABLE>\n<TR><td>" +
           std::string(fx::ENoLabel) + "</td><td><font color=red>10</FONT></td></TR>\n<TR><TD>" +
           std::string(fx::LevelLabel) + "</TD><TD><FONT SIZE=2>15(Master)</font></TD></TR>\n<TR><TD>" +
           std::string(fx::TrapLevelLabel) + "</TD><TD>4</TD></TR>\n<TR><TD>" + std::string(fx::DexterityLabel) +
           "</TD><TD>30</TD></TR>\n</TABLE>\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TEvent opens{.Name = c.opener};
    // The section is added outside Lines because it brings its own line feeds; another one would
    // add an empty line.
    Scan(Lines({Event(opens)}) + c.section);
    ExpectRecords(Records, {c.gotStatus ? WithStatus(Expected(opens), 10, 15, 4, 30) : Expected(opens)});
  }
}

TEST_F(ResultFileScan, LineEndsAndCarriageReturnsDoNotChangeTheRecords) {
  const std::string lf = Lines({"<HTML>", fx::DateLine("12", "3"), Event(AliceOpens), Event(BobOpens)}) + AliceSection;
  std::string crlf, strayCr;
  for (char c : lf) {
    // The carriage return goes in before the line feed is copied, which turns each LF into CR LF.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // A carriage return is dropped wherever it stands, also inside markers and names, and on its
  // own it does not end a line: the two events then share one line.
  for (std::size_t i = 0; i < lf.size(); ++i) {
    strayCr += lf[i];
    // The returns follow the bytes at 3, 10, 17 and so on, a step that has nothing to do with
    // where lines or markers begin.
    if (i % 7 == 3) strayCr += '\r';
  }
  struct Case {
    const char* name;
    std::string content;
  };
  // Every variant must give the same two records: Alice with date and status, Bob with the date
  // only. The CR LF variant without a last line end drops two bytes, the LF one a single byte.
  const Case cases[] = {
      {"LF", lf},
      {"CR LF", crlf},
      {"stray CR", strayCr},
      {"CR alone between lines",
       Lines({"<HTML>", fx::DateLine("12", "3"), Event(AliceOpens) + "\r" + Event(BobOpens)}) + AliceSection},
      {"no line feed after the last line", lf.substr(0, lf.size() - 1)},
      {"CR LF, no line feed after the last line", crlf.substr(0, crlf.size() - 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scan(c.content);
    ExpectRecords(Records, {WithStatus(Expected(AliceOpens, 12, 3), 10, 15, 4, 30), Expected(BobOpens, 12, 3)});
  }
}

TEST_F(ResultFileScan, LongLinesAreReadWhole) {
  // Far beyond the read buffer (256 kB), with carriage returns on the way that must all be dropped.
  std::string trap, trapWithCr;
  for (int i = 0; i < 400000; ++i) {
    trap += fx::Needle;
    trapWithCr += fx::Needle;
    // One return after every thousand pieces makes 400 of them, spread over the whole line and so
    // over more than one filling of the buffer.
    if (i % 1000 == 999) trapWithCr += '\r';
  }
  const TEvent longTrap{.Name = std::string(fx::Alice), .Trap = trap};
  // The file gets the trap text with the returns, while the expected record keeps the one without
  // them.
  TEvent longTrapInFile = longTrap;
  longTrapInFile.Trap = trapWithCr;
  std::string manyEvents;
  // All 3000 events go on a single line, so the line is long through its number of events and not
  // through one field.
  for (int i = 0; i < 3000; ++i) manyEvents += Event(BobOpens);
  Scan(Lines({Event(longTrapInFile), manyEvents, Event(AliceOpens)}));
  // One long event, 3000 from the shared line and one after it make 3002. The size must hold
  // before indices 1 and 3000, the first and last of Bob's, are read.
  ASSERT_EQ(Records.size(), 3002u);
  EXPECT_EQ(Show(Records.front()), Show(Expected(longTrap)));
  EXPECT_EQ(Show(Records[1]), Show(Expected(BobOpens)));
  EXPECT_EQ(Show(Records[3000]), Show(Expected(BobOpens)));
  EXPECT_EQ(Show(Records.back()), Show(Expected(AliceOpens)));
}

TEST_F(ResultFileScan, ConversionErrorCarriesFileAndLineAndKeepsEarlierRecords) {
  struct Case {
    const char* name;
    std::string content;
    std::string offending;
    int line;
    // Only lines finished before the error count. An event is lost if a later one on its line
    // cannot be converted, and a status that fails in one value leaves the record without any of
    // the others.
    std::vector<TUnlockAnalysis> kept;
  };
  // The letter O is no hexadecimal digit, so the escape ends after 8E and the literal holds two
  // bytes.
  const TEvent wordLevel{.Name = std::string(fx::Carol), .Level = "\x8EO"}; // 三
  const TEvent badChance{.Name = std::string(fx::Carol), .Chance = "85%"};
  const Case cases[] = {
      {"chest level in words", Lines({Event(AliceOpens), Event(BobOpens), Event(wordLevel), Event(AliceOpens)}),
       "\x8EO", 3, {Expected(AliceOpens), Expected(BobOpens)}},
      {"probability with a percent sign", Lines({Event(AliceOpens), fx::DateLine("12", "3"), "", Event(badChance)}),
       "85%", 4, {Expected(AliceOpens)}},
      {"earlier event on the same line is not kept", Lines({Event(AliceOpens), Event(BobOpens) + Event(wordLevel)}),
       "\x8EO", 2, {Expected(AliceOpens)}},
      {"status value with a trailing blank",
       Lines({Event(AliceOpens), "<A NAME=\"END1\">", "<B>" + std::string(fx::Alice) + "</B>", "<TABLE>"}) +
           fx::StatusRows("10", "15 ", "4", "30") + "</TABLE>\n",
       "15 ", 6, {Expected(AliceOpens)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.content);
    try {
      AnalyzeResultFile(path, Records);
      // Reached only when nothing was raised. An exception of another type is not caught here, and
      // GoogleTest reports it as a failure of the test.
      ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& error) {
      // The message is in UTF-8 while the file's text is in code page 932, so the expected wording
      // is put together in bytes first and then converted as a whole.
      EXPECT_EQ(std::string(error.what()), Cp932ToUtf8("'" + c.offending + "'" + std::string(fx::NotAnInteger)));
      EXPECT_EQ(error.FileName(), path);
      EXPECT_EQ(error.LineNumber(), c.line);
    }
    // The list is filled through the reference passed in, so what was read before the exception is
    // still there to compare.
    ExpectRecords(Records, c.kept);
  }
}

TEST_F(ResultFileScan, FilesWithoutEventsGiveNothing) {
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"line ends only", "\r\n\n\r\n"},
      {"dates and sections but no event", Lines({fx::DateLine("12", "3"), fx::InvitationLine("rep_2.html")}) +
                                              AliceSection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two old records are put in first; with an empty list, the test could not tell whether the
    // scan had cleared it.
    Records.assign(2, Expected(AliceOpens));
    EXPECT_EQ(AnalyzeResultFile(Write(c.content), Records), 0);
    EXPECT_TRUE(Records.empty());
  }
}

TEST_F(ResultFileScan, FolderOrMissingPathGivesNothingAndEmptiesTheList) {
  // The folder bears the name of a result file, so only the attempt to read it can tell the
  // difference. Like the missing path, it gives 0 and raises nothing.
  std::filesystem::create_directory(Dir.Path() / "rep_5.html");
  for (const std::string& path : {Dir / "rep_5.html", Dir / "rep_gone.html"}) {
    SCOPED_TRACE(path);
    Records.assign(2, Expected(AliceOpens));
    EXPECT_EQ(AnalyzeResultFile(path, Records), 0);
    EXPECT_TRUE(Records.empty());
  }
}

} // namespace
