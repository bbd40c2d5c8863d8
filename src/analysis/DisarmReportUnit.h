// Texts made from TDisarmStatistics for the front ends: the calibration table as tab-separated
// lines, and the whole report as one self-contained HTML file (UTF-8, serialised as well-formed
// XML, charts as inline SVG, no script, nothing external). Texts from result files are
// converted from CP932 and escaped here.
#pragma once

#include <string>

#include "DisarmStatisticsUnit.h"

// A header line, then the bands 0-9 ... 90-99, 100, "all" and "predicted", each line ending in
// "\n". Percentages to one decimal; "-" where a cell has no value.
std::string CalibrationSummary(const TDisarmStatistics& statistics);

// The report, in UTF-8.
std::string DisarmReportHtml(const TDisarmStatistics& statistics);

// A figure of the summary and the report: fixed notation with the given decimals, whatever the
// locale; "-" for a value that is not finite or too large (1e15 and more) to be a figure.
std::string FormatFixed(double value, int decimals);
