/*
 * Checks two texts made from a TDisarmStatistics, the tab-separated calibration summary and the
 * HTML report, along with the number format FormatFixed. Tests of the texts fill the statistics
 * through Add with events from the Event helper, then compare the whole summary or search the
 * report for exact pieces. The probability sorts an event: 0 to 100 is a stated figure and falls
 * in a band, 101 is a prediction hit, and a negative one is neither. Rates and means cover stated
 * events only, while the group tables also count all events.
 */
#include "DisarmReportUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

namespace {

const std::string Header = "band\tevents\tdisarmed\tstated_mean\tobserved\twilson_low\twilson_high\toutside\n";
// In the order of the summary's rows: ten bands of ten, 100 in a band of its own, then the total.
// A loop that stops at index 11 therefore covers the bands without "all".
const char* const BandNames[] = {"0-9",   "10-19", "20-29", "30-39", "40-49", "50-59",
                                 "60-69", "70-79", "80-89", "90-99", "100",   "all"};

// The group table test relies on the fixed values here: chest level 2 names a row, and level 10,
// trap level 3 and dexterity 20 are the last cells of an opener's row.
TDisarmEvent Event(int probability, bool unlocked, std::string_view name = "Alice", std::string_view trap = "Dart") {
  return {.CharaName = name, .ENo = 1, .Level = 10, .TrapLevel = 3, .Dexterity = 20, .BoxLevel = 2, .TrapType = trap,
          .Probability = probability, .Unlocked = unlocked};
}

TEST(DisarmReport, SummaryOfNoEventsIsTheHeaderAndDashes) {
  std::string expected = Header;
  // With no events there is nothing to divide by, so mean, rate, bounds and the outside flag are
  // dashes and not zeros.
  for (const char* name : BandNames) expected += std::string(name) + "\t0\t0\t-\t-\t-\t-\t-\n";
  expected += "predicted\t0\t0\t-\t-\t-\t-\t-\n";
  EXPECT_EQ(CalibrationSummary(TDisarmStatistics()), expected);
}

// Bounds worked out by hand from (k + z²/2 ± z √(k(n−k)/n + z²/4)) / (n + z²):
// 3 of 4: 30.06 and 95.44; 0 of 5: 0 and 43.45; 3 of 9: 12.06 and 64.58.
TEST(DisarmReport, SummaryRowsGiveCountsAndPercentagesToOneDecimal) {
  TDisarmStatistics statistics;
  // The count is read before each event is added, so the first three are disarmed and the fourth
  // is not: 3 of 4.
  for (int p : {85, 85, 85, 85}) statistics.Add(Event(p, p == 85 && statistics.DisarmedCount() < 3));
  for (int i = 0; i < 5; ++i) statistics.Add(Event(50, false));
  statistics.Add(Event(101, true));
  statistics.Add(Event(101, false));
  // A negative probability must show up in no row: "all" stays at 4 + 5 = 9 events and "predicted"
  // at the 2 with 101.
  statistics.Add(Event(-3, true));

  std::string expected = Header;
  for (int band = 0; band < 11; ++band) {
    const std::string name = BandNames[band];
    // The last column is 1 when the stated mean lies outside the bounds. With 0 of 5 the upper
    // bound is z²/(5 + z²) = 3.8415/8.8415 = 43.448 %, printed as 43.4, and 50.0 is above it. In
    // the band of 80 to 89, 85.0 lies between 30.1 and 95.4, so the flag is 0.
    if (band == 5) expected += "50-59\t5\t0\t50.0\t0.0\t0.0\t43.4\t1\n";
    else if (band == 8) expected += "80-89\t4\t3\t85.0\t75.0\t30.1\t95.4\t0\n";
    else expected += name + "\t0\t0\t-\t-\t-\t-\t-\n";
  }
  // The mean is weighted by events: (4 × 85 + 5 × 50) / 9 = 65.56. That is above the upper bound
  // of 64.58, so the flag is 1.
  expected += "all\t9\t3\t65.6\t33.3\t12.1\t64.6\t1\n";
  expected += "predicted\t2\t1\t-\t-\t-\t-\t-\n";
  EXPECT_EQ(CalibrationSummary(statistics), expected);
}

TEST(DisarmReport, ReportOfNoEventsSaysSo) {
  const std::string report = DisarmReportHtml(TDisarmStatistics());
  // イベントはありませんでした。
  EXPECT_NE(report.find("<p>\xE3\x82\xA4\xE3\x83\x99\xE3\x83\xB3\xE3\x83\x88\xE3\x81\xAF\xE3\x81\x82\xE3\x82\x8A\xE3\x81"
                        "\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x81\xA7\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82</p>"),
            std::string::npos);
  EXPECT_EQ(report.find("<circle"), std::string::npos);
}

TEST(DisarmReport, TextsFromResultFilesAreEscaped) {
  TDisarmStatistics statistics;
  statistics.Add(Event(50, true, "<script>alert(1)</script>", "A&B\"C'<D>"));
  // The control byte must come out as a question mark. In the trap name { and u are second bytes
  // of CP932 characters, so the text has to be decoded by character.
  statistics.Add(Event(60, false, "Bob\x01", "\x83{\x83u")); // a control byte; ボブ in CP932
  const std::string report = DisarmReportHtml(statistics);
  EXPECT_NE(report.find("<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>"), std::string::npos);
  EXPECT_EQ(report.find("<script"), std::string::npos);
  EXPECT_NE(report.find("<td>A&amp;B&quot;C&#39;&lt;D&gt;</td>"), std::string::npos);
  EXPECT_NE(report.find("<td>Bob?</td>"), std::string::npos);
  EXPECT_NE(report.find("<td>\xE3\x83\x9C\xE3\x83\x96</td>"), std::string::npos);
}

// Texts that would end a chart or a character-data section, in every place a game text goes.
TEST(DisarmReport, TextsThatWouldCloseAChartOrSectionAreEscaped) {
  TDisarmStatistics statistics;
  const std::string hostile = "]]></svg><script>x</script>\"'&";
  // Steps of ten from 0 to 100 put one event in each of the eleven bands, so no band's part of the
  // report is left without the text.
  for (int p = 0; p <= 101; p += 10) statistics.Add(Event(p, p % 20 == 0, hostile, hostile));
  const std::string report = DisarmReportHtml(statistics);
  EXPECT_EQ(report.find("]]>"), std::string::npos);
  EXPECT_EQ(report.find("<script"), std::string::npos);
  std::size_t charts = 0, ends = 0;
  for (std::size_t at = report.find("<svg"); at != std::string::npos; at = report.find("<svg", at + 1)) ++charts;
  for (std::size_t at = report.find("</svg>"); at != std::string::npos; at = report.find("</svg>", at + 1)) ++ends;
  // Without this the comparison below would also hold for a report with no chart, as 0 equals 0. A
  // closing tag let through from a name would make the ends outnumber the charts.
  EXPECT_GT(charts, 0u);
  EXPECT_EQ(ends, charts);
  EXPECT_NE(report.find("]]&gt;&lt;/svg&gt;&lt;script&gt;x&lt;/script&gt;&quot;&#39;&amp;"), std::string::npos);
}

TEST(DisarmReport, ReportIsSelfContained) {
  TDisarmStatistics statistics;
  // Covers each stated probability and, with 101, a prediction hit. The hit belongs to no band and
  // so adds no point: 11 are expected below.
  for (int p = 0; p <= 101; ++p) statistics.Add(Event(p, p % 3 != 0));
  const std::string report = DisarmReportHtml(statistics);
  EXPECT_TRUE(report.starts_with("<!DOCTYPE html>\n"));
  EXPECT_NE(report.find("<meta charset=\"UTF-8\"/>"), std::string::npos);
  // Each of these could make a browser run a script or fetch something from outside the report.
  for (const char* external : {"<script", "<link", "<img", "<iframe", "src=", "href=", "url("})
    EXPECT_EQ(report.find(external), std::string::npos) << external;
  // One point per band with events.
  std::size_t points = 0;
  for (std::size_t at = report.find("<circle"); at != std::string::npos; at = report.find("<circle", at + 1)) ++points;
  EXPECT_EQ(points, 11u);
}

TEST(DisarmReport, FiguresThatAreNoNumbersOrTooLargePrintAsADash) {
  struct Case {
    const char* name;
    double value;
    int decimals;
    const char* expected;
  };
  // The limit applies to the magnitude: -1e15 is a dash, while 999999999999999, one smaller in
  // size, prints in full. A value that rounds to zero loses its sign, so -0.04 gives 0.0 and not
  // -0.0.
  const Case cases[] = {
      {"not a number", std::nan(""), 1, "-"},
      {"infinity", std::numeric_limits<double>::infinity(), 1, "-"},
      {"minus infinity", -std::numeric_limits<double>::infinity(), 3, "-"},
      {"too large for any buffer", 1e300, 1, "-"},
      {"too large for decimals", -1e15, 0, "-"},
      {"just below that", 999999999999999.0, 0, "999999999999999"},
      {"ordinary", 12.34, 1, "12.3"},
      {"four decimals", 0.123456, 4, "0.1235"},
      {"negative, rounded to zero", -0.04, 1, "0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected);
  }
}

// One table row as the report writes it: the first cell as text, the others as numbers.
std::string TableRow(const std::string& first, std::initializer_list<std::string> numbers) {
  // The whole row is built, tags and line end included, so a search for it fails if a cell is
  // missing, added or out of order.
  std::string row = "<tr><td>" + first + "</td>";
  for (const std::string& number : numbers) row += "<td class=\"n\">" + number + "</td>";
  return row + "</tr>\n";
}

// Counts instead of only finding, so that a row or heading written twice fails as well as a
// missing one. Moving on by one byte also counts overlapping matches.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A group mixing prediction hits and a negative probability with stated ones: its rates and mean
// are over the 4 stated events (1 disarmed at 40 %), its first count over all 8.
TEST(DisarmReport, GroupTablesSayWhichEventsTheirCellsTake) {
  TDisarmStatistics statistics;
  statistics.Add(Event(40, true));
  for (int i = 0; i < 3; ++i) statistics.Add(Event(40, false));
  for (int i = 0; i < 3; ++i) statistics.Add(Event(101, true));
  statistics.Add(Event(-1, false));
  for (int i = 0; i < 2; ++i) statistics.Add(Event(101, true, "Bob", "Pit")); // hits only
  const std::string report = DisarmReportHtml(statistics);

  // 全イベント; 表示確率が0-100%のイベント
  const std::string allEvents = "<th rowspan=\"2\">\xE5\x85\xA8\xE3\x82\xA4\xE3\x83\x99\xE3\x83\xB3\xE3\x83\x88</th>";
  // The literal is split before 0-100% because 0 is a hex digit and would be taken into the escape
  // before it.
  const std::string stated = "\xE8\xA1\xA8\xE7\xA4\xBA\xE7\xA2\xBA\xE7\x8E\x87\xE3\x81\x8C" "0-100%\xE3\x81\xAE\xE3\x82\xA4"
                             "\xE3\x83\x99\xE3\x83\xB3\xE3\x83\x88</th>";
  struct Case {
    const char* name;
    std::string part;
    std::size_t expected;
  };
  // Dart has 8 events, 4 of them stated; 3 of those 4 were not disarmed, giving 75.0, and the mean
  // is 40.0. The chest row joins both openers, 8 + 2 = 10 events, and its rate is of disarmed
  // ones: 1 of 4, 25.0. Groups with hits only have no stated events, so their rates and means are
  // dashes.
  const Case cases[] = {
      {"all-events headings", allEvents, 3},
      {"trap type heading", "<th colspan=\"4\">" + stated, 1},
      {"chest level and opener headings", "<th colspan=\"3\">" + stated, 2},
      {"trap type with hits", TableRow("Dart", {"8", "4", "3", "75.0", "40.0"}), 1},
      {"trap type with hits only", TableRow("Pit", {"2", "0", "0", "-", "-"}), 1},
      {"chest level", TableRow("2", {"10", "4", "40.0", "25.0"}), 1},
      {"opener with hits", TableRow("Alice", {"1", "8", "4", "1", "40.0", "10", "3", "20"}), 1},
      {"opener with hits only", TableRow("Bob", {"1", "2", "0", "0", "-", "10", "3", "20"}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Occurrences(report, c.part), c.expected);
  }
}

} // namespace
