/*
 * Turns gathered statistics into two texts: a tab-separated calibration table and a complete HTML
 * page. Both format their figures through the same helpers, so a value reads alike in each and a
 * missing one shows as "-". The page is built by a writer whose section methods append to one
 * shared string, so the order of the calls is the order on the page. Text in CP932 is converted
 * and escaped before it reaches that string, while the table and label helpers insert what they
 * are given unchanged.
 */
#include "DisarmReportUnit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "Cp932Text.h"
#include "DelimitedOutput.h"
#include "TextEncoding.h"

namespace {

// Headings of the group tables: one count over all events, the other cells over the stated ones.
constexpr std::string_view AllEvents = "\x91S\x83" "C\x83x\x83\x93\x83g"; // 全イベント
// The literal is cut after some hex escapes because such an escape takes in every hex digit that
// follows: "\xAA" joined to "0-100%" would read as one oversized escape. The double backslash is
// the second byte of the first character.
constexpr std::string_view StatedEvents =
    "\x95\\\x8E\xA6\x8Am\x97\xA6\x82\xAA" "0-100%\x82\xCC\x83" "C\x83x\x83\x93\x83g"; // 表示確率が0-100%のイベント

// Fixed notation, independent of the locale (the command line sets one for its terminal).
std::string Fixed(double value, int decimals) {
  // A double holds no decimals from 1e15 on, and no figure of the report gets there honestly.
  if (!std::isfinite(value) || std::abs(value) >= 1e15) return "-";
  // With one decimal the threshold is 0.05, so -0.04 becomes 0 and prints as "0.0".
  if (std::abs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0; // no "-0.0"
  // Below 1e15 a value needs at most 15 integer digits, a sign and a point, which leaves room for
  // 47 decimals. A request for more makes to_chars report an error, and the result is "-".
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return "-";
  return std::string(buffer, end);
}

// Keeps "no value" apart from zero: an empty optional gives "-", a real 0 gives "0.0".
std::string Cell(const std::optional<double>& value) { return value ? Fixed(*value, 1) : "-"; }

// Band 3 gives "30-39"; the last band holds the single value 100 and so has no range.
std::string BandName(int band) {
  return band == CalibrationBandCount - 1 ? "100" : std::to_string(band * 10) + "-" + std::to_string(band * 10 + 9);
}

// The eight fields must stay in the order of the header line in CalibrationSummary. Outside has
// three states: "1", "0", or "-" for a group without events.
std::string SummaryLine(const std::string& name, const TCalibrationRow& row) {
  return name + '\t' + std::to_string(row.Events) + '\t' + std::to_string(row.Disarmed) + '\t' + Cell(row.StatedMean) +
         '\t' + Cell(row.Observed) + '\t' + Cell(row.WilsonLow) + '\t' + Cell(row.WilsonHigh) + '\t' +
         (row.Outside ? (*row.Outside ? "1" : "0") : "-") + '\n';
}

// Catalogue indices of the column names that serve as headings.
enum TColumnName { CharacterName = 1, ENoName = 2, LevelName = 3, TrapLevelName = 4, DexterityName = 5, BoxLevelName = 6,
                   TrapTypeName = 7 };

// CP932 text as UTF-8 character data or attribute value. Control characters other than tab and
// line feed may not appear in XML at all.
std::string Text(std::string_view cp932) {
  std::string escaped;
  // Converting first makes the byte-wise loop sound: in UTF-8 every byte of a multi-byte character
  // is 0x80 or above, so the cases match only real ASCII characters.
  for (char c : Cp932ToUtf8(cp932)) {
    switch (c) {
    case '<': escaped += "&lt;"; break;
    case '>': escaped += "&gt;"; break;
    case '&': escaped += "&amp;"; break;
    case '"': escaped += "&quot;"; break;
    case '\'': escaped += "&#39;"; break;
    // Without the cast, a signed char would make the bytes of Japanese characters negative, thus
    // below 0x20, and turn them into "?". A carriage return is replaced as well.
    default: escaped += static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' ? '?' : c;
    }
  }
  return escaped;
}

// The enum value indexes the catalogue directly, so a change in the catalogue's order must be
// carried over to TColumnName.
std::string Name(TColumnName column) { return Text(ColumnNames()[column]); }

std::string Count(std::int64_t value) { return std::to_string(value); }

// Serves for one report: Write gives its string away at the end. It keeps only a reference to the
// statistics, which must outlive it.
class TReportWriter {
public:
  explicit TReportWriter(const TDisarmStatistics& statistics) : Statistics(statistics) {}

  std::string Write() {
    Html += "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"ja\" xml:lang=\"ja\">\n<head>\n"
            "<meta charset=\"UTF-8\"/>\n<title>" + Text(cp932::ReportTitle) + "</title>\n<style>\n"
            "body { font-family: sans-serif; margin: 2em; }\n"
            "table { border-collapse: collapse; margin: 1em 0; }\n"
            "th, td { border: 1px solid #999; padding: 0.2em 0.6em; }\n"
            "td.n { text-align: right; }\n"
            "</style>\n</head>\n<body>\n<h1>" + Text(cp932::ReportTitle) + "</h1>\n";
    // The sections below are written even without events; their cells then show zeros or "-", and
    // the charts only their frames and labels.
    if (Statistics.EventCount() == 0) Html += "<p>" + Text(cp932::ReportNoEvents) + "</p>\n";
    WriteTotals();
    WriteCalibration();
    WriteReliabilityChart();
    WriteBandChart();
    WriteTrapTypes();
    WriteChestLevels();
    WriteFit();
    WriteOpeners();
    Html += "</body>\n</html>\n";
    // A member is not moved on return by itself; std::move spares a copy of the whole page.
    return std::move(Html);
  }

private:
  void Heading(std::string_view cp932) { Html += "<h2>" + Text(cp932) + "</h2>\n"; }

  // Headings are UTF-8 already; numeric cells are right-aligned.
  void TableStart(std::initializer_list<std::string> headings) {
    Html += "<table>\n<tr>";
    for (const std::string& heading : headings) Html += "<th>" + heading + "</th>";
    Html += "</tr>\n";
  }
  // Cells go in unescaped, so callers pass any text through Text first; numbers, band names and
  // "-" hold no markup characters.
  void Row(const std::string& first, std::initializer_list<std::string> numbers) {
    Html += "<tr><td>" + first + "</td>";
    for (const std::string& number : numbers) Html += "<td class=\"n\">" + number + "</td>";
    Html += "</tr>\n";
  }
  // Two header rows: the columns of `grouped` stand under one heading that says which events they
  // are taken over; the others span both rows.
  void TableStart(std::initializer_list<std::string> before, const std::string& groupHeading,
                  std::initializer_list<std::string> grouped, std::initializer_list<std::string> after = {}) {
    // The second header row holds only the grouped headings, as the others reach down into it. A
    // data row needs one cell for each heading in all three lists: the trap type table has 2 + 4,
    // so its Row calls pass a first cell and five numbers.
    Html += "<table>\n<tr>";
    for (const std::string& heading : before) Html += "<th rowspan=\"2\">" + heading + "</th>";
    Html += "<th colspan=\"" + Count(std::int64_t(grouped.size())) + "\">" + groupHeading + "</th>";
    for (const std::string& heading : after) Html += "<th rowspan=\"2\">" + heading + "</th>";
    Html += "</tr>\n<tr>";
    for (const std::string& heading : grouped) Html += "<th>" + heading + "</th>";
    Html += "</tr>\n";
  }
  void TableEnd() { Html += "</table>\n"; }

  void WriteTotals() {
    Heading(cp932::ReportTotals);
    Html += "<table>\n";
    const std::pair<std::string_view, std::int64_t> rows[] = {
        {cp932::ReportResultFiles, Statistics.ResultFileCount()}, {cp932::ReportEvents, Statistics.EventCount()},
        {cp932::ReportWithStatus, Statistics.EventsWithStatus()}, {cp932::ReportPredictionHits, Statistics.PredictionHits()},
        {cp932::Disarmed, Statistics.DisarmedCount()},           {cp932::Failed, Statistics.FailedCount()},
        {cp932::ReportOutOfRange, Statistics.OutOfRange()}};
    for (const auto& [name, value] : rows) Row(Text(name), {Count(value)});
    TableEnd();
  }

  // Shows the same figures as SummaryLine, with the last one as a word instead of 1 or 0.
  void CalibrationRow(const std::string& name, const TCalibrationRow& row) {
    Row(name, {Count(row.Events), Count(row.Disarmed), Cell(row.StatedMean), Cell(row.Observed), Cell(row.WilsonLow),
               Cell(row.WilsonHigh), row.Outside ? Text(*row.Outside ? cp932::ReportYes : cp932::ReportNo) : "-"});
  }

  void WriteCalibration() {
    Heading(cp932::ReportCalibration);
    TableStart({Text(cp932::ReportBand), Text(cp932::ReportEvents), Text(cp932::Disarmed), Text(cp932::ReportStatedMean),
                Text(cp932::ReportObserved), Text(cp932::ReportWilsonLow), Text(cp932::ReportWilsonHigh),
                Text(cp932::ReportOutside)});
    for (int band = 0; band < CalibrationBandCount; ++band) CalibrationRow(BandName(band), Statistics.Band(band));
    CalibrationRow(Text(cp932::ReportAll), Statistics.AllBands());
    // Predictions carry no percentage, so five dashes fill the row up to the eight columns of the
    // table.
    Row(Text(cp932::ReportPredictionHits),
        {Count(Statistics.PredictionHits()), Count(Statistics.PredictionHitsDisarmed()), "-", "-", "-", "-", "-"});
    TableEnd();
    Html += "<table>\n";
    Row(Text(cp932::ReportExpected), {Fixed(Statistics.ExpectedDisarms(), 1)});
    // Taken from AllBands, so disarms of events with a prediction instead of a percentage are left
    // out.
    Row(Text(cp932::ReportObservedCount), {Count(Statistics.AllBands().Disarmed)});
    const std::optional<double> brier = Statistics.BrierScore();
    // The score lies between 0 and 1, where a single decimal would hide most differences; hence
    // four.
    Row(Text(cp932::ReportBrier), {brier ? Fixed(*brier, 4) : "-"});
    TableEnd();
  }

  // Plot area: 300 by 300 units for 0 to 100 % on both axes, with room for the labels.
  static constexpr double Left = 60, Top = 20, Size = 300;
  static std::string X(double percent) { return Fixed(Left + Size * percent / 100, 1); }
  // SVG's y axis points down, so the percentage is inverted: 0 % lies at 320, 50 % at 170 and 100
  // % at 20.
  static std::string Y(double percent) { return Fixed(Top + Size * (1 - percent / 100), 1); }

  // Leaves the svg element open for the caller to fill and close. The frame starts at Y(100)
  // because a rect is placed by its top left corner.
  void SvgStart(std::string_view titleCp932) {
    Html += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"380\" viewBox=\"0 0 400 380\" "
            "role=\"img\">\n<title>" + Text(titleCp932) + "</title>\n"
            "<rect x=\"" + X(0) + "\" y=\"" + Y(100) + "\" width=\"300\" height=\"300\" fill=\"none\" stroke=\"#999\"/>\n";
  }

  void Label(const std::string& x, const std::string& y, const std::string& text, std::string_view anchor) {
    Html += "<text x=\"" + x + "\" y=\"" + y + "\" font-size=\"11\" text-anchor=\"" + std::string(anchor) + "\">" + text +
            "</text>\n";
  }

  void WriteReliabilityChart() {
    Heading(cp932::ReportReliability);
    SvgStart(cp932::ReportReliability);
    for (int tick = 0; tick <= 100; tick += 20) {
      Label(X(tick), Fixed(Top + Size + 15, 1), Count(tick), "middle");
      // The extra 4 units lower the baseline so that the digits stand level with their tick.
      // Dividing by 100.0 matters: with integers, each tick below 100 would land at 0 %.
      Label(Fixed(Left - 6, 1), Fixed(Top + Size * (1 - tick / 100.0) + 4, 1), Count(tick), "end");
    }
    Label(X(50), "370", Text(cp932::ReportStatedMean) + " (%)", "middle");
    // Turning the text about its own anchor point, (14, 170), makes it read upwards while it stays
    // centred on the axis.
    Html += "<text x=\"14\" y=\"" + Y(50) + "\" font-size=\"11\" text-anchor=\"middle\" transform=\"rotate(-90 14 " +
            Y(50) + ")\">" + Text(cp932::ReportObserved) + " (%)</text>\n";
    // The diagonal marks where observed equals stated; a band below it was disarmed less often
    // than stated.
    Html += "<line x1=\"" + X(0) + "\" y1=\"" + Y(0) + "\" x2=\"" + X(100) + "\" y2=\"" + Y(100) +
            "\" stroke=\"#999\" stroke-dasharray=\"4 3\"/>\n";
    std::int64_t most = 0;
    for (int band = 0; band < CalibrationBandCount; ++band) most = std::max(most, Statistics.Band(band).Events);
    for (int band = 0; band < CalibrationBandCount; ++band) {
      const TCalibrationRow row = Statistics.Band(band);
      // An empty band has no mean or interval to dereference. Skipping it also means that most is
      // above zero where the radius divides by it.
      if (row.Events == 0) continue;
      // The point stands at the mean of the percentages stated in the band, not at the band's
      // middle.
      const std::string x = X(*row.StatedMean);
      Html += "<line x1=\"" + x + "\" y1=\"" + Y(*row.WilsonLow) + "\" x2=\"" + x + "\" y2=\"" + Y(*row.WilsonHigh) +
              "\" stroke=\"#333\"/>\n";
      // The area, not the radius, grows with the number of events.
      const double radius = std::max(2.0, 12 * std::sqrt(double(row.Events) / double(most)));
      // A band with a quarter of the largest band's events gets radius 6 instead of 12. The
      // minimum of 2, reached at 1/36 of the events, keeps sparse bands visible.
      Html += "<circle cx=\"" + x + "\" cy=\"" + Y(*row.Observed) + "\" r=\"" + Fixed(radius, 1) +
              "\" fill=\"#3366cc\" fill-opacity=\"0.6\"><title>" + BandName(band) + ": " + Count(row.Events) +
              "</title></circle>\n";
    }
    Html += "</svg>\n";
  }

  void WriteBandChart() {
    Heading(cp932::ReportEventsPerBand);
    SvgStart(cp932::ReportEventsPerBand);
    std::int64_t most = 0;
    for (int band = 0; band < CalibrationBandCount; ++band) most = std::max(most, Statistics.Band(band).Events);
    const double slot = Size / CalibrationBandCount;
    for (int band = 0; band < CalibrationBandCount; ++band) {
      const TCalibrationRow row = Statistics.Band(band);
      // A bar takes 70 % of its slot, with 15 % left free on either side.
      const double x = Left + slot * band + slot * 0.15;
      // Without events the division would be 0/0, and Fixed would put "-" into the height
      // attribute.
      const double disarmed = most == 0 ? 0 : Size * double(row.Disarmed) / double(most);
      const double failed = most == 0 ? 0 : Size * double(row.Events - row.Disarmed) / double(most);
      const std::string bar = "<rect x=\"" + Fixed(x, 1) + "\" width=\"" + Fixed(slot * 0.7, 1) + "\" ";
      // Failures are stacked on disarms. With most at 200, a band of 100 events with 60 disarmed
      // gets a green bar 90 high from y 230 and a red one 60 high from y 170.
      Html += bar + "y=\"" + Fixed(Top + Size - disarmed, 1) + "\" height=\"" + Fixed(disarmed, 1) + "\" fill=\"#339933\"/>\n";
      Html += bar + "y=\"" + Fixed(Top + Size - disarmed - failed, 1) + "\" height=\"" + Fixed(failed, 1) +
              "\" fill=\"#cc3333\"/>\n";
      Label(Fixed(x + slot * 0.35, 1), Fixed(Top + Size + 15, 1), Count(band * 10), "middle");
    }
    // Gives the scale: the full height of the frame stands for this many events.
    Label(Fixed(Left, 1), Fixed(Top - 5, 1), Count(most), "start");
    Html += "<rect x=\"250\" y=\"350\" width=\"10\" height=\"10\" fill=\"#339933\"/>\n";
    Label("264", "359", Text(cp932::Disarmed), "start");
    Html += "<rect x=\"310\" y=\"350\" width=\"10\" height=\"10\" fill=\"#cc3333\"/>\n";
    Label("324", "359", Text(cp932::Failed), "start");
    Html += "</svg>\n";
  }

  void WriteTrapTypes() {
    Heading(cp932::ReportByTrapType);
    TableStart({Name(TrapTypeName), Text(AllEvents)}, Text(StatedEvents),
               {Text(cp932::ReportEvents), Text(cp932::Failed), Text(cp932::ReportFailureRate), Text(cp932::ReportStatedMean)});
    // The rows arrive with the most frequent type first. Failed counts only events with a stated
    // percentage, so it belongs to StatedEvents and not to Events.
    for (const TTrapTypeRow& row : Statistics.ByTrapType())
      Row(Text(row.TrapType),
          {Count(row.Events), Count(row.StatedEvents), Count(row.Failed), Cell(row.FailureRate), Cell(row.StatedMean)});
    TableEnd();
  }

  void WriteChestLevels() {
    Heading(cp932::ReportByChestLevel);
    TableStart({Name(BoxLevelName), Text(AllEvents)}, Text(StatedEvents),
               {Text(cp932::ReportEvents), Text(cp932::ReportStatedMean), Text(cp932::ReportObserved)});
    for (const TChestLevelRow& row : Statistics.ByChestLevel())
      Row(Count(row.BoxLevel), {Count(row.Events), Count(row.StatedEvents), Cell(row.StatedMean), Cell(row.Observed)});
    TableEnd();
  }

  void WriteFit() {
    Heading(cp932::ReportFit);
    const TFitResult fit = Statistics.Fit();
    // Any status other than Fitted or Singular is reported as too few events.
    if (fit.Status != TFitStatus::Fitted) {
      Html += "<p>" + Text(fit.Status == TFitStatus::Singular ? cp932::ReportSingular : cp932::ReportTooFew) + "</p>\n";
    } else {
      TableStart({Text(cp932::ReportTerm), Text(cp932::ReportCoefficient), Text(cp932::ReportStandardError)});
      // The order must match the coefficients: the intercept at index 0, then the terms in the
      // order in which TDisarmStatistics::Add lists them for the fit.
      const std::string terms[FitTermCount] = {Text(cp932::ReportIntercept), Name(TrapLevelName), Name(DexterityName),
                                               Name(BoxLevelName), Name(LevelName)};
      for (int i = 0; i < FitTermCount; ++i)
        Row(terms[i], {Fixed(fit.Coefficients[i], 3), Fixed(fit.StandardErrors[i], 3)});
      TableEnd();
    }
    Html += "<table>\n";
    Row(Text(cp932::ReportEvents), {Count(fit.Events)});
    if (fit.Status == TFitStatus::Fitted) {
      // A fit can lack this figure: when all stated percentages are equal there is no variation to
      // explain.
      Row(Text(cp932::ReportRSquared), {fit.RSquared ? Fixed(*fit.RSquared, 3) : "-"});
      Row(Text(cp932::ReportResidualSd), {Fixed(fit.ResidualSd, 2)});
    }
    TableEnd();
  }

  void WriteOpeners() {
    Heading(cp932::ReportByOpener);
    TableStart({Name(CharacterName), Name(ENoName), Text(AllEvents)}, Text(StatedEvents),
               {Text(cp932::ReportEvents), Text(cp932::Disarmed), Text(cp932::ReportStatedMean)},
               {Text(cp932::ReportLastLevel), Text(cp932::ReportLastTrapLevel), Text(cp932::ReportLastDexterity)});
    // Openers who share a name stay in separate rows, told apart by ENo. The last three cells come
    // from the event added last for that opener.
    for (const TOpenerRow& row : Statistics.ByOpener())
      Row(Text(row.Name), {Count(row.ENo), Count(row.Events), Count(row.StatedEvents), Count(row.Disarmed),
                           Cell(row.StatedMean), Count(row.LastLevel), Count(row.LastTrapLevel), Count(row.LastDexterity)});
    TableEnd();
  }

  const TDisarmStatistics& Statistics;
  std::string Html;
};

} // namespace

std::string CalibrationSummary(const TDisarmStatistics& statistics) {
  std::string text = "band\tevents\tdisarmed\tstated_mean\tobserved\twilson_low\twilson_high\toutside\n";
  for (int band = 0; band < CalibrationBandCount; ++band) text += SummaryLine(BandName(band), statistics.Band(band));
  // Pools the bands only; predictions follow on a line of their own.
  text += SummaryLine("all", statistics.AllBands());
  // The stated probability of a hit is no number: only its counts apply.
  text += "predicted\t" + std::to_string(statistics.PredictionHits()) + '\t' +
          std::to_string(statistics.PredictionHitsDisarmed()) + "\t-\t-\t-\t-\t-\n";
  return text;
}

std::string DisarmReportHtml(const TDisarmStatistics& statistics) { return TReportWriter(statistics).Write(); }

std::string FormatFixed(double value, int decimals) { return Fixed(value, decimals); }
