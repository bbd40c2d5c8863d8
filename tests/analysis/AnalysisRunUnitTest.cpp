/*
 * Each test fills a temporary folder with small result files, calls RunAnalysis on it and compares
 * the bytes of the output file, the ordered list of progress calls and any exception with what it
 * should have given. The fixture AnalysisRun holds the shared state: a result folder, a separate
 * output folder, the options and a recorder of progress calls. The helpers above the fixture build
 * expected status texts and rows from CP932 words, so an expectation goes through the same
 * conversion to UTF-8 as the real text. The recorder keeps adding to one list over several runs,
 * so a test that compares the whole list after a second run has to clear it first.
 */
#include "AnalysisRunUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "BrelmErrors.h"
#include "DisarmReportUnit.h"
#include "DisarmStatisticsUnit.h"
#include "RecordingProgress.h"
#include "ResultFileFixtures.h"
#include "TextEncoding.h"

namespace {

using fx::TEvent;
using fx::TRecordingProgress;

// A literal is split wherever the byte after a hex escape is itself a letter from A to F, in
// either case: "\x83C" would be read as one escape with three digits, while "\x83" "C" gives the
// two bytes 0x83 and 0x43. A following letter such as the "s" in Failed ends the escape by itself
// and needs no split.
constexpr std::string_view ListingText = "\x83t\x83@\x83" "C\x83\x8B\x88\xEA\x97\x97\x8C\x9F\x8D\xF5\x92\x86..."; // ファイル一覧検索中...
constexpr std::string_view ListingCount = " \x8C\x8F\x96\xDA"; //  件目
constexpr std::string_view CounterEnd = " ]\x81" "F"; //  ]：
constexpr std::string_view Analysing = " \x82\xF0\x89\xF0\x90\xCD\x92\x86..."; //  を解析中...
constexpr std::string_view ReadingStatus = " \x82\xCC\x83X\x83" "e\x81[\x83^\x83X\x8F\xEE\x95\xF1\x8E\xE6\x93\xBE\x92\x86..."; //  のステータス情報取得中...
constexpr std::string_view FinishedHead = "\x89\xF0\x90\xCD\x82\xF0\x8FI\x97\xB9\x82\xB5\x81" "A\x81u"; // 解析を終了し、「
constexpr std::string_view FinishedTail = "\x81v\x82\xC9\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B"; // 」に保存しました。
constexpr std::string_view Disarmed = "\x89\xF0\x8F\x9C"; // 解除
constexpr std::string_view Failed = "\x8E\xB8\x94s"; // 失敗
// These two are in UTF-8, unlike the words above, because they are compared with what() as it
// stands, without Cp932ToUtf8.
constexpr std::string_view CannotCreate = " を作成できません";
constexpr std::string_view CannotWrite = " に書き込めません";

// The spelling of these three has to match the recorder's entries letter for letter, as the call
// lists are compared as plain strings.
const std::string Enable = "EnableControls(false)";
const std::string Pump = "PumpMessages";
const std::string Beep = "PlayBeep";

// The texts are built from the game's CP932 words; the status shows them in UTF-8.
std::string Status(std::string_view text) { return "ShowStatus " + Cp932ToUtf8(text); }
std::string Listing(int count) {
  return Status(std::string(ListingText) + std::to_string(count) + std::string(ListingCount));
}
// name is in CP932, like the words around it. FileProgress(1, 6, "rep_100.html") gives "ShowStatus
// [ 1 / 6 ]：rep_100.html を解析中...".
std::string FileProgress(int i, int n, std::string_view name) {
  return Status("[ " + std::to_string(i) + " / " + std::to_string(n) + std::string(CounterEnd) + std::string(name) +
                std::string(Analysing));
}
std::string Reading(std::string_view name) { return Status(std::string(name) + std::string(ReadingStatus)); }
std::string Finished(std::string_view outputName) {
  return Status(std::string(FinishedHead) + std::string(outputName) + std::string(FinishedTail));
}

// A fresh copy on each call, so that a test can change its own order without touching the shared
// list.
std::vector<std::string> Catalogue() { return {std::begin(fx::Columns), std::end(fx::Columns)}; }

// Each element gets a line feed, so an element without one inside is exactly one line of the file.
// The line numbers expected of conversion errors are counted on this.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string Event(const TEvent& e) { return fx::EventText(e); }

// One output line of already formatted fields.
std::string Row(std::initializer_list<std::string_view> fields, char separator = ',') {
  // Between fields goes the separator, after the last one CR LF. The fields are views: the strings
  // built for them in a call live until the end of that full expression, which is long enough
  // because the line is copied here.
  std::string line;
  for (auto field = fields.begin(); field != fields.end(); ++field) {
    if (field != fields.begin()) line += separator;
    line += *field;
  }
  return line + "\r\n";
}

// Only puts the quote around the text and does not double a quote inside it. An expectation whose
// text holds the quote character must therefore be spelled out by hand, as the trap name with both
// quotes is further down.
std::string Quoted(std::string_view text, char quote = '"') { return quote + std::string(text) + quote; }

class AnalysisRun : public testing::Test {
protected:
  // The starting point of every test: commas, double quotes, the date column and all columns in
  // catalogue order. The output goes to a folder of its own, so that it is never among the listed
  // entries and a test can check what a run leaves beside it.
  AnalysisRun() {
    Options.ResultDir = Dir.Native();
    Options.OutputFile = Out / "out.csv";
    Options.CommaSeparated = true;
    Options.QuoteChar = '"';
    Options.OutDate = true;
    Options.ColumnOrder = Catalogue();
  }

  // name is in the native encoding of file names, so a Japanese name is given in UTF-8 here while
  // the expected output holds it in CP932.
  void Put(std::string_view name, std::string_view content) { fx::WriteBytes(Dir / name, content); }
  // Reads the path that Options holds at the moment, so it follows a test that sets another output
  // file.
  std::string Output() const { return fx::ReadBytes(Options.OutputFile); }

  fx::TTempDir Dir;
  fx::TTempDir Out;
  TAnalysisOptions Options;
  TRecordingProgress Progress;
};

// Fields not set here keep the defaults of TEvent, which the expected rows show as level 3, the
// needle trap, a chance of 85, disarmed, and the herb as item.
const TEvent AliceOpens{.Name = std::string(fx::Alice)};
// The empty Chance is what makes the output show the prediction text in the chance column instead
// of a number.
const TEvent BobOpens{.Name = std::string(fx::Bob), .Level = "5", .Trap = std::string(fx::Pebbles), .Chance = "",
                      .Failed = true};
// The four numbers come out in this order in the status columns of Alice's rows: 10, 15, 4, 30.
// The section is named "END01" here and "END1" in other tests; both have to be recognised.
const std::string AliceSection = fx::StatusSection("END01", fx::Alice, "10", "15", "4", "30");

TEST_F(AnalysisRun, ListsSortsScansAndWritesWithProgress) {
  const TEvent bobLast{.Name = std::string(fx::Bob), .Level = "6", .Trap = std::string(fx::Pebbles), .Chance = "100",
                       .Item = ""};
  const TEvent carolOpens{.Name = std::string(fx::Carol), .Level = "7"};
  // The first event has no status: one beep, also for the later event without one.
  Put("rep_100.html",
      Lines({fx::DateLine("12", "3"), Event(BobOpens), Event(AliceOpens), Event(bobLast)}) + AliceSection);
  // Both events point to the linked file; only the first starts a lookup.
  Put("rep_12.html", Lines({Event(carolOpens), Event(BobOpens), fx::InvitationLine("rep_link.dat")}));
  // The extension keeps this file out of the listing, so it is reached only through the invitation
  // line. Its one section is Carol's, yet Bob's row from the same result file is expected to carry
  // the same 7, 20, 5, 40.
  Put("rep_link.dat", fx::StatusSection("END1", fx::Carol, "7", "20", "5", "40"));
  // After a linked file, an event without a status is written with zeros again.
  Put("REP_2.HTML", Lines({Event(AliceOpens)}) + AliceSection + Lines({Event(BobOpens)}));
  // A date without events: the file is announced in the status, but brings neither a row nor a
  // PumpMessages.
  Put("rep_3.htm", Lines({fx::DateLine("1", "1")}));
  // A folder whose name fits the pattern is listed, counted and announced like a file, and adds no
  // rows. The extension is thus matched by its beginning: ".html.d" passes.
  std::filesystem::create_directory(Dir.Path() / "rep_5.html.d");
  Put("REP_8.html", "");
  // Each of these misses the pattern in one way: another extension, text before "rep", no
  // underscore, or an extension cut short.
  for (const char* other : {"rep_1.txt", "xrep_4.html", "rep.html", "rep_9.ht", "rep_6.tmp"})
    Put(other, Lines({Event(AliceOpens)}));

  // The result counts the listed entries, so the folder, the empty file and the file without
  // events are all in it.
  EXPECT_EQ(RunAnalysis(Options, Progress), 6u);

  // The listing gives one status and one pump per entry, then the analysis gives one pump per
  // event. The lookup in rep_12.html puts its own status between two showings of the file's
  // status. The first beep belongs to Bob without a status in rep_100.html; Bob without one in
  // REP_2.HTML brings no second, and the last beep marks the end.
  const std::vector<std::string> expectedCalls = {
      Enable,
      Listing(1), Pump, Listing(2), Pump, Listing(3), Pump, Listing(4), Pump, Listing(5), Pump, Listing(6), Pump,
      FileProgress(1, 6, "rep_100.html"), Beep, Pump, Pump, Pump,
      FileProgress(2, 6, "rep_12.html"), Reading(fx::Carol), FileProgress(2, 6, "rep_12.html"), Pump, Pump,
      FileProgress(3, 6, "REP_2.HTML"), Pump, Pump,
      FileProgress(4, 6, "rep_3.htm"),
      FileProgress(5, 6, "rep_5.html.d"),
      FileProgress(6, 6, "REP_8.html"),
      Finished("out.csv"), Beep};
  EXPECT_EQ(Progress.Calls, expectedCalls);

  // With a quote character set, texts are quoted and numbers stay bare, the date and the status
  // columns included.
  const std::string q100 = Quoted("rep_100.html"), q12 = Quoted("rep_12.html"), q2 = Quoted("REP_2.HTML");
  const std::string alice = Quoted(fx::Alice), bob = Quoted(fx::Bob), carol = Quoted(fx::Carol);
  const std::string needle = Quoted(fx::Needle), pebbles = Quoted(fx::Pebbles), herb = Quoted(fx::Herb);
  const std::string predicted = Quoted(fx::PredictionHit), disarmed = Quoted(Disarmed), failed = Quoted(Failed);
  // The date line with 12 and 3 gives 1203. Files without a date line show 0, so the date of
  // rep_100.html must not carry over into the next file. Files come in text order, in which
  // "rep_100" precedes "rep_12" and "rep_2".
  EXPECT_EQ(Output(), Row({q100, bob, "0", "0", "0", "0", "5", pebbles, predicted, failed, herb, "1203"}) +
                          Row({q100, alice, "10", "15", "4", "30", "3", needle, "85", disarmed, herb, "1203"}) +
                          Row({q100, bob, "0", "0", "0", "0", "6", pebbles, "100", disarmed, "\"\"", "1203"}) +
                          Row({q12, carol, "7", "20", "5", "40", "7", needle, "85", disarmed, herb, "0"}) +
                          Row({q12, bob, "7", "20", "5", "40", "5", pebbles, predicted, failed, herb, "0"}) +
                          Row({q2, alice, "10", "15", "4", "30", "3", needle, "85", disarmed, herb, "0"}) +
                          Row({q2, bob, "0", "0", "0", "0", "5", pebbles, predicted, failed, herb, "0"}));
}

// A progress that shows no status (the command line's --quiet) is spared the texts: it gets every
// other call as before, and the output is the same.
TEST_F(AnalysisRun, AProgressThatShowsNoStatusGetsEveryOtherCallAndTheSameBytes) {
  class TNoStatusProgress final : public TRecordingProgress {
  public:
    // Only the answer changes; ShowStatus itself still records. A status sent in spite of it would
    // appear in silent.Calls and break the comparison.
    bool ShowsStatus() const override { return false; }
  };
  // The three files between them cover a beep for an event without a status, a lookup in a linked
  // file, and a file without events.
  Put("rep_1.html", Lines({Event(BobOpens), Event(AliceOpens)}) + AliceSection);
  Put("rep_2.html", Lines({Event(AliceOpens), fx::InvitationLine("rep_link.dat")}));
  Put("rep_link.dat", AliceSection);
  Put("rep_3.html", "");
  RunAnalysis(Options, Progress);
  // Kept as a copy, because the second run writes to the same output file.
  const std::string shown = Output();
  std::vector<std::string> expectedCalls = Progress.Calls;
  std::erase_if(expectedCalls, [](const std::string& call) { return call.starts_with("ShowStatus "); });
  ASSERT_EQ(expectedCalls.size() + 9, Progress.Calls.size()); // 3 listed, 3 files, 2 around the link, the end

  TNoStatusProgress silent;
  EXPECT_EQ(RunAnalysis(Options, silent), 3u);
  EXPECT_EQ(silent.Calls, expectedCalls);
  EXPECT_EQ(Output(), shown);
}

TEST_F(AnalysisRun, NamesThatDifferOnlyInCaseAreTwoFilesReadInTheOrderOfTheirBytes) {
  Put("rep_8.html", Lines({Event(AliceOpens)}));
  Put("REP_8.HTML", Lines({Event(BobOpens)}));
  // True when the second Put wrote into the first file instead of making another, as happens on a
  // file system that ignores case.
  if (std::filesystem::equivalent(fx::PathOf(Dir / "REP_8.HTML"), fx::PathOf(Dir / "rep_8.html")))
    GTEST_SKIP() << "the file system itself holds one file for both names";
  // Two names of one file are read once, as the first in the order of the bytes.
  Put("REP_9.HTML", Lines({Event(AliceOpens)}));
  std::filesystem::create_hard_link(fx::PathOf(Dir / "REP_9.HTML"), fx::PathOf(Dir / "rep_9.html"));
  Options.OutDate = false;
  RunAnalysis(Options, Progress);

  // The first call is the disabling of the controls; the next eight are a status and a pump for
  // each of the four entries. Four pumps with a count that stops at 3 show that the second name of
  // the linked file is met but not counted. The statuses are searched for rather than compared in
  // order, since a folder may give its entries in any order.
  const std::vector<std::string> listing(Progress.Calls.begin() + 1, Progress.Calls.begin() + 9);
  EXPECT_EQ(std::count(listing.begin(), listing.end(), Pump), 4);
  EXPECT_NE(std::find(listing.begin(), listing.end(), Listing(3)), listing.end());
  EXPECT_EQ(std::find(listing.begin(), listing.end(), Listing(4)), listing.end());
  const std::vector<std::string> analysed = {FileProgress(1, 3, "REP_8.HTML"), FileProgress(2, 3, "rep_8.html"),
                                             FileProgress(3, 3, "REP_9.HTML")};
  // Only the statuses that begin with the counter's bracket are kept, which leaves out the listing
  // and the final text.
  std::vector<std::string> seen;
  for (const std::string& call : Progress.Calls)
    if (call.starts_with(Status("[ "))) seen.push_back(call);
  EXPECT_EQ(seen, analysed);
  const std::string alice = Quoted(fx::Alice), bob = Quoted(fx::Bob), needle = Quoted(fx::Needle),
                    pebbles = Quoted(fx::Pebbles), herb = Quoted(fx::Herb), disarmed = Quoted(Disarmed),
                    failed = Quoted(Failed), predicted = Quoted(fx::PredictionHit);
  EXPECT_EQ(Output(), Row({Quoted("REP_8.HTML"), bob, "0", "0", "0", "0", "5", pebbles, predicted, failed, herb}) +
                          Row({Quoted("rep_8.html"), alice, "0", "0", "0", "0", "3", needle, "85", disarmed, herb}) +
                          Row({Quoted("REP_9.HTML"), alice, "0", "0", "0", "0", "3", needle, "85", disarmed, herb}));
}

// Off Windows the underscore shows that letters are folded before comparing: "_" is 0x5F, between
// "A" (0x41) and "a" (0x61), so "rep__" comes before "rep_A" only when the "A" counts as "a".
// Likewise "rep_1.html" precedes "rep_10.html" because "." (0x2E) is below "0" (0x30).
TEST_F(AnalysisRun, NamesSortAsTextWithCapitalsAsLowerCase) {
  for (const char* name : {"rep_b.html", "rep_A.html", "rep__.html", "Rep_1.html", "rep_10.html", "rep_1.htm"})
    Put(name, "");
  RunAnalysis(Options, Progress);
  // All six files are empty, so nothing comes between their statuses. The list ends with those
  // six, the final text and the beep: the last eight calls without the last two.
  const std::vector<std::string> analysed(Progress.Calls.end() - 8, Progress.Calls.end() - 2);
#ifdef _WIN32
  // The user locale's order puts punctuation before digits.
  const char* const order[] = {"rep__.html", "rep_1.htm", "Rep_1.html", "rep_10.html", "rep_A.html", "rep_b.html"};
#else
  // Bytes, with letters folded to lower case.
  const char* const order[] = {"rep_1.htm", "Rep_1.html", "rep_10.html", "rep__.html", "rep_A.html", "rep_b.html"};
#endif
  std::vector<std::string> expected;
  for (int i = 0; i < 6; ++i) expected.push_back(FileProgress(i + 1, 6, order[i]));
  EXPECT_EQ(analysed, expected);
}

TEST_F(AnalysisRun, OutputFollowsSeparatorQuoteDateAndColumnOrder) {
  // Each field in the three quote styles: bare, double quote, single quote.
  struct TField {
    std::string Bare, Double, Single;
  };
  auto text = [](std::string_view raw) {
    return TField{std::string(raw), Quoted(raw, '"'), Quoted(raw, '\'')};
  };
  // A number reads the same in all three styles, as quotes go around texts only.
  auto number = [](std::string_view digits) {
    return TField{std::string(digits), std::string(digits), std::string(digits)};
  };

  const std::string fileName = "rep_\x95\\.html"; // rep_表.html; its second byte 0x5C is no backslash
  // Holds both quote characters. The one in use is doubled and the other left alone, so the record
  // below spells out all three forms instead of calling text().
  const std::string trap = "\x93\xC5\"\x90j'";     // 毒"針'
  // Holds both separators. Without a quote character the field is still expected unchanged, with
  // its comma and tab in it.
  const std::string item = "\x96\xF2\x91\x90,\t1\x8C\xC2"; // 薬草,<tab>1個
  const TEvent first{.Name = std::string(fx::Alice), .Trap = trap, .Chance = "100", .Item = item};
  const TEvent second{.Name = std::string(fx::Bob), .Level = "5", .Trap = std::string(fx::Pebbles), .Chance = "",
                      .Failed = true, .Item = ""};
  // The name is written to disk in UTF-8 and expected in the output as the CP932 bytes of
  // fileName. The last status value, -2, checks that a negative number passes through.
  fx::WriteBytes(Dir / "rep_\xE8\xA1\xA8.html",
                 Lines({fx::DateLine("12", "3"), Event(first), Event(second)}) +
                     fx::StatusSection("END1", fx::Alice, "10", "15", "4", "-2"));

  // One entry per column in catalogue order, so that a column's index finds its field. Bob has no
  // section and gets zeros; his empty item becomes an empty pair of quotes, or nothing when no
  // quote is set.
  const std::vector<std::vector<TField>> records = {
      {text(fileName), text(fx::Alice), number("10"), number("15"), number("4"), number("-2"), number("3"),
       {trap, "\"\x93\xC5\"\"\x90j'\"", "'\x93\xC5\"\x90j'''"}, number("100"), text(Disarmed), text(item),
       number("1203")},
      {text(fileName), text(fx::Bob), number("0"), number("0"), number("0"), number("0"), number("5"),
       text(fx::Pebbles), text(fx::PredictionHit), text(Failed), {"", "\"\"", "''"}, number("1203")},
  };
  struct TOrder {
    const char* name;
    std::vector<int> columns;
  };
  // The shuffled order has the date (column 11) in third place, so leaving it out must close a gap
  // inside the line. The empty order is accepted and gives a bare CR LF for each event, here two.
  const TOrder orders[] = {
      {"catalogue", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"shuffled", {10, 2, 11, 0, 8, 5, 1, 7, 3, 6, 9, 4}},
      {"empty", {}},
  };

  // Two separators, three quote settings, two date settings and three orders make 36 runs over the
  // same file, each replacing the output of the one before.
  for (bool comma : {true, false})
    for (char quote : {'\0', '"', '\''})
      for (bool date : {false, true})
        for (const TOrder& order : orders) {
          // The quote is shown as its code (0, 34 or 39), since a zero character would not print.
          SCOPED_TRACE(std::string(comma ? "comma" : "tab") + ", quote " + std::to_string(quote) +
                       (date ? ", date" : ", no date") + ", " + order.name + " order");
          Options.CommaSeparated = comma;
          Options.QuoteChar = quote;
          Options.OutDate = date;
          Options.ColumnOrder.clear();
          for (int column : order.columns) Options.ColumnOrder.emplace_back(fx::Columns[column]);

          std::string expected;
          for (const std::vector<TField>& record : records) {
            std::string line;
            // Tells whether a field has been written yet, so that a skipped date column leaves no
            // separator behind.
            bool firstField = true;
            for (int column : order.columns) {
              if (column == 11 && !date) continue;
              const TField& field = record[static_cast<std::size_t>(column)];
              if (!firstField) line += comma ? ',' : '\t';
              line += quote == '"' ? field.Double : quote == '\'' ? field.Single : field.Bare;
              firstField = false;
            }
            expected += line + "\r\n";
          }
          RunAnalysis(Options, Progress);
          EXPECT_EQ(Output(), expected);
        }
  // The progress text names the file in CP932 too.
  ASSERT_GT(Progress.Calls.size(), 3u);
  // The calls were never cleared, so this is the first of the runs: controls, listing, pump, then
  // the file's status. The check above keeps the index in range.
  EXPECT_EQ(Progress.Calls[3], FileProgress(1, 1, fileName));
}

TEST_F(AnalysisRun, NoResultFilesGiveAnEmptyFileTheFinalTextAndOneBeep) {
  struct Case {
    const char* name;
    std::string dir;
  };
  // Three ways to have nothing to analyse. A folder that does not exist is expected to behave like
  // an empty one and not to raise an error.
  std::filesystem::create_directory(Dir.Path() / "empty");
  std::filesystem::create_directory(Dir.Path() / "others");
  fx::WriteBytes(Dir / "others/report.html", Lines({Event(AliceOpens)}));
  const Case cases[] = {
      {"empty folder", Dir / "empty"},
      {"missing folder", Dir / "missing"},
      {"no matching entry", Dir / "others"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Progress.Calls.clear();
    Options.ResultDir = c.dir;
    Options.OutputFile = Out / "\xE9\x9B\x86\xE8\xA8\x88\xE8\xA1\xA8.csv"; // 集計表.csv
    // Old content is put there first, so that an empty file afterwards proves that the run
    // replaced it.
    fx::WriteBytes(Options.OutputFile, "left over from before\r\n");
    EXPECT_EQ(RunAnalysis(Options, Progress), 0u);
    EXPECT_EQ(Output(), "");
    // With no entry there is neither a listing status nor a pump. The name in the final text is in
    // CP932, where the second byte of its last character is 0x5C and must not be cut off as a
    // folder separator.
    EXPECT_EQ(Progress.Calls, (std::vector<std::string>{Enable, Finished("\x8FW\x8Cv\x95\\.csv"), Beep}));
  }
}

TEST_F(AnalysisRun, LinkedStatusIsReadOnlyFromABareFileNameInTheFolder) {
  struct Case {
    const char* name;
    std::string invitation;
    std::vector<std::pair<std::string, std::string>> files;
    bool found;
  };
  // An ASCII name, so that one case can differ from it in letter case alone.
  const std::string alice = "Alice";
  const std::string status = fx::StatusSection("END1", alice, "7", "20", "5", "40");
  const std::string invited = "<P>" + std::string(fx::Bob) + std::string(fx::PartyInvitation);
  // The file named by this path really exists with a valid section, as do those in the cases with
  // a folder or a backslash. Zeros in their rows therefore show that the name was refused, not
  // that the file was absent.
  const std::string absolute = Dir / "abs.dat";
  // found tells whether the linked values reach the rows. The pair with START and END sections
  // shows that reading goes from the top and stops at a START: an END section before it counts,
  // one after it does not.
  const Case cases[] = {
      {"linked file holds the table", fx::InvitationLine("rep_link.dat"), {{"rep_link.dat", status}}, true},
      {"linked file missing", fx::InvitationLine("rep_link.dat"), {}, false},
      {"bold tags in lower case", fx::InvitationLine("rep_link.dat"),
       {{"rep_link.dat", "<a name=\"end1\">\n<b>Alice</b>\n<table>\n" + fx::StatusRows("7", "20", "5", "40") +
                             "</table>\n"}},
       true},
      {"name differs in letter case", fx::InvitationLine("rep_link.dat"),
       {{"rep_link.dat", fx::StatusSection("END1", "alice", "7", "20", "5", "40")}}, false},
      {"START section ends the reading", fx::InvitationLine("rep_link.dat"),
       {{"rep_link.dat", fx::StatusSection("STA1", alice, "1", "1", "1", "1") + status}}, false},
      {"END section before a START section", fx::InvitationLine("rep_link.dat"),
       {{"rep_link.dat", status + fx::StatusSection("STA1", alice, "1", "1", "1", "1")}}, true},
      {"second byte 0x5C of a double-byte name", fx::InvitationLine("rep_\x95\\.dat"),
       {{"rep_\xE8\xA1\xA8.dat", status}}, true},
      {"name with a folder", fx::InvitationLine("rep_x/rep_in.dat"), {{"rep_x/rep_in.dat", status}}, false},
      {"name with a backslash", fx::InvitationLine("rep_x\\rep_in.dat"), {{"rep_x\\rep_in.dat", status}}, false},
      {"absolute path", absolute + "\">" + invited, {{"abs.dat", status}}, false},
      {"current folder", ".\">" + invited, {}, false},
      {"parent folder", "..\">" + invited, {}, false},
      {"empty name", invited + "<A HREF=rep_link.dat>x</A>", {{"rep_link.dat", status}}, false},
  };
  const TEvent aliceOpens{.Name = alice};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the folder itself, so that no linked file of an earlier case can be found. The next
    // line makes it again, together with the subfolder that one case needs.
    std::filesystem::remove_all(Dir.Path());
    std::filesystem::create_directories(Dir.Path() / "rep_x");
    Progress.Calls.clear();
    fx::WriteBytes(Dir / "rep_1.html", Lines({Event(aliceOpens), Event(BobOpens), c.invitation}));
    for (const auto& [name, content] : c.files) fx::WriteBytes(Dir / name, content);
    Options.CommaSeparated = false;
    Options.QuoteChar = 0;
    Options.OutDate = false;

    RunAnalysis(Options, Progress);

    // The same in all cases: the lookup is announced even when the name is refused or the file is
    // absent, and a lookup that finds nothing brings no beep of its own. The only beep is the
    // final one.
    EXPECT_EQ(Progress.Calls, (std::vector<std::string>{Enable, Listing(1), Pump, FileProgress(1, 1, "rep_1.html"),
                                                        Reading(alice), FileProgress(1, 1, "rep_1.html"), Pump, Pump,
                                                        Finished("out.csv"), Beep}));
    // The lookup is made for Alice, but its outcome fills these four columns in Bob's row as well.
    const std::string_view eno = c.found ? "7" : "0", level = c.found ? "20" : "0", trapLevel = c.found ? "5" : "0",
                           dexterity = c.found ? "40" : "0";
    EXPECT_EQ(Output(),
              Row({"rep_1.html", alice, eno, level, trapLevel, dexterity, "3", fx::Needle, "85", Disarmed, fx::Herb},
                  '\t') +
                  Row({"rep_1.html", fx::Bob, eno, level, trapLevel, dexterity, "5", fx::Pebbles, fx::PredictionHit,
                       Failed, fx::Herb},
                      '\t'));
  }
}

TEST_F(AnalysisRun, OutputThatCannotBeCreatedStopsBeforeAnythingElse) {
  Put("rep_1.html", Lines({Event(AliceOpens)}));
  std::filesystem::create_directory(Out.Path() / "folder.csv");
  // Neither path can be created as a file: the first lies in a folder that does not exist, the
  // second is itself a folder.
  for (const std::string& path : {Out / "missing/out.csv", Out / "folder.csv"}) {
    SCOPED_TRACE(path);
    Options.OutputFile = path;
    try {
      RunAnalysis(Options, Progress);
      ADD_FAILURE() << "no input-output error";
    } catch (const EInOutError& error) {
      // Only the front of the message is compared, the path and the fixed words; whatever follows
      // is left open.
      EXPECT_EQ(std::string(error.what()).substr(0, path.size() + CannotCreate.size()),
                path + std::string(CannotCreate));
      EXPECT_EQ(error.FileName(), path);
    }
    // Not even the disabling of the controls is recorded, so a caller that gets this error has no
    // controls to enable again.
    EXPECT_TRUE(Progress.Calls.empty());
  }
  // A failed run must not have made the folder on its way.
  EXPECT_FALSE(std::filesystem::exists(Out.Path() / "missing"));
}

TEST_F(AnalysisRun, ColumnOrderThatIsNoPermutationIsRejectedBeforeTheFileIsCreated) {
  std::vector<std::string> doubled = Catalogue();
  // Keeps the right number of columns, each with a known name, so a check of length and names
  // alone would let it pass; one column is there twice and another not at all.
  doubled[3] = doubled[2];
  std::vector<std::string> foreign = Catalogue();
  foreign[0] = "File";
  std::vector<std::string> shortened = Catalogue();
  shortened.pop_back();
  for (const std::vector<std::string>& order : {doubled, foreign, shortened}) {
    Options.ColumnOrder = order;
    EXPECT_THROW(RunAnalysis(Options, Progress), std::invalid_argument);
    // The order is checked before the output is touched, so a bad one leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(Options.OutputFile));
    EXPECT_TRUE(Progress.Calls.empty());
  }
}

TEST_F(AnalysisRun, ConversionErrorEndsTheRunLeavingTheOldOutputAsItWas) {
  struct Case {
    const char* name;
    std::string secondFile;
    std::string linkedFile;
    std::string offending;
    std::string errorFile;
    int line;
    std::string lastCall;
  };
  const TEvent wordLevel{.Name = std::string(fx::Carol), .Level = "\x8EO"}; // 三
  const Case cases[] = {
      {"chest level in a result file", Lines({Event(BobOpens), fx::DateLine("12", "3"), Event(wordLevel)}), "",
       "\x8EO", "rep_2.html", 3, FileProgress(2, 2, "rep_2.html")},
      {"status value in the linked file", Lines({Event(BobOpens), fx::InvitationLine("rep_link.dat")}),
       Lines({"<A NAME=\"END1\">", "<B>" + std::string(fx::Bob) + "</B>", "<TABLE>"}) +
           fx::StatusRows("7", "x", "5", "40") + "</TABLE>\n",
       "x", "rep_link.dat", 5, Reading(fx::Bob)},
  };
  // Enough lines before the failure that some have been written out to the disk.
  std::string manyEvents;
  for (int i = 0; i < 20000; ++i) manyEvents += Event(AliceOpens) + "\n";
  for (const Case& c : cases) {
    for (const bool oldOutput : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (oldOutput ? ", over an old output" : ", no old output"));
      Progress.Calls.clear();
      // Each round sets up the output anew, so that the round without an old file does not find
      // the one from the round before.
      std::filesystem::remove(Options.OutputFile);
      if (oldOutput) fx::WriteBytes(Options.OutputFile, "a valuable older file\r\n");
      Put("rep_1.html", manyEvents + AliceSection);
      Put("rep_2.html", c.secondFile);
      if (!c.linkedFile.empty()) Put("rep_link.dat", c.linkedFile);
      Options.QuoteChar = 0;
      try {
        RunAnalysis(Options, Progress);
        ADD_FAILURE() << "no conversion error";
      } catch (const EConvertError& error) {
        // The offending text is CP932 from the file, while the message is UTF-8, so the whole
        // expectation is converted.
        EXPECT_EQ(std::string(error.what()), Cp932ToUtf8("'" + c.offending + "'" + std::string(fx::NotAnInteger)));
        EXPECT_EQ(error.FileName(), Dir / c.errorFile);
        EXPECT_EQ(error.LineNumber(), c.line);
      }
      // The old file stays whole, or none appears, and nothing else is left beside it.
      if (oldOutput) {
        EXPECT_EQ(Output(), "a valuable older file\r\n");
      }
      // Lists the entire output folder, so a temporary file left behind would show up here.
      EXPECT_EQ(fx::NamesIn(Out.Native()), oldOutput ? std::vector<std::string>{"out.csv"} : std::vector<std::string>{});
      ASSERT_FALSE(Progress.Calls.empty());
      EXPECT_EQ(Progress.Calls.back(), c.lastCall);
    }
  }
}

TEST_F(AnalysisRun, WriteFailureIsReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Put("rep_1.html", Lines({Event(AliceOpens)}));
  // On Linux this device can be opened, but every write to it fails as on a full disk, which makes
  // it a failure of writing and not of creating.
  Options.OutputFile = "/dev/full";
  try {
    RunAnalysis(Options, Progress);
    ADD_FAILURE() << "no input-output error";
  } catch (const EInOutError& error) {
    EXPECT_NE(std::string(error.what()).find(CannotWrite), std::string::npos);
    EXPECT_EQ(error.FileName(), "/dev/full");
  }
  // The file was never saved, so the final text that says so is not shown.
  EXPECT_EQ(std::count(Progress.Calls.begin(), Progress.Calls.end(), Finished("full")), 0);
}

TEST_F(AnalysisRun, GoldenFolderGivesTheExpectedFile) {
  // Only the input is taken from the test data; the output still goes to the temporary folder,
  // with the fixture's default options. The expected file lies among the results but does not fit
  // their name pattern.
  Options.ResultDir = std::string(BRELM_TEST_DATA_DIR) + "/run_golden";
  RunAnalysis(Options, Progress);
  EXPECT_EQ(Output(), fx::ReadBytes(Options.ResultDir + "/expected.csv"));
}

TEST_F(AnalysisRun, StatisticsTakeEveryEventWithTheStatusItsLineShowsAndChangeNothing) {
  // rep_1: Alice and Bob, whose status comes from the linked file; rep_2: Alice without one.
  Put("rep_1.html", Lines({Event(AliceOpens), Event(BobOpens), fx::InvitationLine("rep_link.dat")}));
  Put("rep_link.dat", fx::StatusSection("END1", fx::Alice, "7", "20", "5", "40"));
  Put("rep_2.html", Lines({Event(TEvent{.Name = std::string(fx::Alice), .Chance = "40", .Failed = true})}));
  RunAnalysis(Options, Progress);
  const std::string plainOutput = Output();
  const std::vector<std::string> plainCalls = Progress.Calls;

  Progress.Calls.clear();
  TDisarmStatistics statistics;
  // From here on Options points to a local object, which has to outlive every run that uses it.
  Options.Statistics = &statistics;
  RunAnalysis(Options, Progress);

  EXPECT_EQ(Output(), plainOutput);
  EXPECT_EQ(Progress.Calls, plainCalls);
  EXPECT_EQ(statistics.ResultFileCount(), 2);
  EXPECT_EQ(statistics.EventCount(), 3);
  // The two events of rep_1.html get their status from the linked file. The only prediction hit is
  // Bob with his empty chance, and the only disarmed event is Alice's in rep_1.html, as the other
  // two have failed.
  EXPECT_EQ(statistics.EventsWithStatus(), 2);
  EXPECT_EQ(statistics.PredictionHits(), 1);
  EXPECT_EQ(statistics.DisarmedCount(), 1);
  // Openers are told apart by name and ENo together, so Alice without a status (0) and Alice with
  // the linked one (7) are two rows, the lower number first.
  const std::vector<TOpenerRow> openers = statistics.ByOpener();
  ASSERT_EQ(openers.size(), 3u);
  EXPECT_EQ(openers[0].Name, fx::Alice);
  EXPECT_EQ(openers[0].ENo, 0);
  EXPECT_EQ(openers[1].Name, fx::Alice);
  EXPECT_EQ(openers[1].ENo, 7);
  EXPECT_EQ(openers[1].LastLevel, 20);
  EXPECT_EQ(openers[1].LastTrapLevel, 5);
  EXPECT_EQ(openers[1].LastDexterity, 40);
  EXPECT_EQ(openers[2].Name, fx::Bob);
  EXPECT_EQ(openers[2].ENo, 7);
}

// What a run did: its output, its progress calls and the error that ended it.
struct TRunRecord {
  std::string Output;
  std::vector<std::string> Calls;
  std::string Error;      // what(), file and line; empty when the run ended normally
  std::string Statistics; // the report of the events fed to the statistics

  // Compares all the fields, so one check covers a whole run, and a field added later is compared
  // without further work.
  bool operator==(const TRunRecord&) const = default;
};

TEST_F(AnalysisRun, EveryNumberOfJobsGivesTheSameBytesCallsAndErrors) {
  const TEvent wordLevel{.Name = std::string(fx::Carol), .Level = "\x8EO"}; // 三
  const std::string badLink = Lines({"<A NAME=\"END1\">", "<B>" + std::string(fx::Bob) + "</B>", "<TABLE>"}) +
                              fx::StatusRows("7", "x", "5", "40") + "</TABLE>\n";
  struct Case {
    const char* Name;
    int BadFile; // 0: none
    std::string BadContent;
  };
  const Case cases[] = {
      {"no error", 0, ""},
      {"error in a result file", 7, Lines({Event(BobOpens), Event(wordLevel)})},
      {"error in a linked file", 5, Lines({Event(BobOpens), fx::InvitationLine("rep_link.dat")})},
      {"error in the last file", 12, Lines({Event(wordLevel)})},
  };
  Put("rep_link.dat", badLink);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int file = 1; file <= 12; ++file) {
      std::string text = fx::DateLine(std::to_string(file), "3") + "\n";
      // Gives the files different amounts of work: file 3 gets three pairs of events, file 5 one,
      // and files 4, 8 and 12 none. With several jobs they need not finish in order, while the
      // output has to keep it.
      for (int event = 0; event < file % 4; ++event) text += Lines({Event(AliceOpens), Event(BobOpens)});
      if (file % 3 == 0) text += AliceSection;
      if (file == c.BadFile) text = c.BadContent;
      // Adding 100 keeps all numbers at three digits, so the text order of the names is also the
      // order of file.
      Put("rep_" + std::to_string(100 + file) + ".html", text);
    }
    auto run = [&](unsigned jobs) {
      TRunRecord record;
      TRecordingProgress progress;
      TDisarmStatistics statistics;
      Options.Jobs = jobs;
      Options.Statistics = &statistics;
      try {
        RunAnalysis(Options, progress);
      } catch (const EBrelmError& error) {
        // File and line are part of the comparison, so with several jobs the same error must be
        // reported as with one.
        record.Error = std::string(error.what()) + " " + error.FileName() + ":" + std::to_string(error.LineNumber());
      }
      // Taken after a failed run too: the events counted before the error must be the same for
      // every number of jobs.
      record.Statistics = DisarmReportHtml(statistics);
      // A run that fails leaves the old output in place. The first case has no error and so makes
      // the file; in the later cases these bytes are what it left.
      record.Output = Output();
      record.Calls = std::move(progress.Calls);
      return record;
    };
    // The run with one job is the reference that the others are held against, 0 included.
    const TRunRecord alone = run(1);
    EXPECT_EQ(alone.Error.empty(), c.BadFile == 0) << alone.Error;
    for (const unsigned jobs : {2u, 3u, 8u, 0u}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs));
      EXPECT_EQ(run(jobs), alone);
    }
  }
}

// 9,900 events in 99 files, 900 in each band, all at the band's one stated rate. In half the bands
// the disarms match that rate; in the others they fall 6 points short, beyond any 95 % interval of
// 900 events (at most 2 × 1.96 × √(0.25 / 900) ≈ 6.5 points wide), so an interval too wide fails.
TEST_F(AnalysisRun, BandIntervalsTellAStatedRateFromAMissedOne) {
  const int rates[] = {5, 15, 25, 35, 45, 55, 65, 75, 85, 95, 100};
  // Every second band falls short: the second states 15 and gets 9, the fourth 35 and 29.
  const int observed[] = {5, 9, 25, 29, 45, 49, 65, 69, 85, 89, 100}; // percent of each band's events
  for (int file = 0; file < 99; ++file) {
    std::string text;
    for (int i = 0; i < 100; ++i) {
      // Numbers the events from 0 to 9899 and deals them out to the 11 bands in turn. Event 2345
      // is in band 2 with ordinal 213; that band disarms 25 × 9 = 225 of its 900, and 213 is below
      // 225, so it is disarmed.
      const int event = file * 100 + i;
      const int band = event % 11, ordinal = event / 11; // 0 to 899 within the band
      const bool disarmed = ordinal < observed[band] * 9;
      text += Event(TEvent{.Name = std::string(fx::Alice), .Chance = std::to_string(rates[band]), .Failed = !disarmed}) +
              "\n";
    }
    Put("rep_" + std::to_string(file) + ".html", text);
  }
  TDisarmStatistics statistics;
  Options.Statistics = &statistics;
  RunAnalysis(Options, Progress);

  EXPECT_EQ(statistics.EventCount(), 9900);
  for (int band = 0; band < CalibrationBandCount; ++band) {
    SCOPED_TRACE(band);
    const TCalibrationRow row = statistics.Band(band);
    EXPECT_EQ(row.Events, 900);
    EXPECT_EQ(row.Disarmed, observed[band] * 9);
    // Checks only that the four values are there, since the next lines read them; Outside may well
    // hold false. An ASSERT is needed, because going on without a value would read an empty
    // optional.
    ASSERT_TRUE(row.StatedMean && row.WilsonLow && row.WilsonHigh && row.Outside);
    EXPECT_EQ(*row.StatedMean, rates[band]);
    EXPECT_LE(*row.WilsonLow, observed[band]);
    // In the last band all 900 events are disarmed, so the upper end has to reach 100 itself.
    EXPECT_GE(*row.WilsonHigh, observed[band]);
    EXPECT_LT(*row.WilsonHigh - *row.WilsonLow, 6.6);
    // The stated rate must lie outside the interval in just the bands that were made to fall
    // short.
    EXPECT_EQ(*row.Outside, observed[band] != rates[band]);
  }
}

} // namespace
