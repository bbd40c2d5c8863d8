// The report read back with libxml2: it must parse as XML and hold its tables and charts.
#include "DisarmReportUnit.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <memory>
#include <string>

namespace {

using TDocument = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Counts the elements among node and the siblings after it, then recurses into the children of
// each, so a call on the root covers the whole tree. Text, comments and other node types are
// stepped over.
void CountElements(const xmlNode* node, std::map<std::string, int>& counts) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    ++counts[reinterpret_cast<const char*>(node->name)];
    CountElements(node->children, counts);
  }
}

std::map<std::string, int> ParseAndCount(const std::string& report) {
  // Read by the XML parser with no recovery option, so an unclosed tag or a bare ampersand gives a
  // null document instead of a silently repaired one.
  TDocument document(xmlReadMemory(report.data(), static_cast<int>(report.size()), "report.html", "UTF-8", XML_PARSE_NONET),
                     xmlFreeDoc);
  std::map<std::string, int> counts;
  if (!document) {
    ADD_FAILURE() << "not well-formed XML";
    return counts;
  }
  CountElements(xmlDocGetRootElement(document.get()), counts);
  return counts;
}

TEST(DisarmReportXml, ReportParsesWithItsChartsAndTables) {
  TDisarmStatistics filled;
  // One name is made of markup characters and the other is Shift-JIS, whose byte 0x83 cannot start
  // a UTF-8 character, so a report that copied either one unchanged would not parse.
  for (int i = 0; i < 40; ++i)
    filled.Add({.CharaName = i % 2 ? "<b>&\"" : "\x83{\x83u", .ENo = 1 + i % 3, .Level = i % 4, .TrapLevel = i % 5,
                .Dexterity = i % 7, .BoxLevel = i % 3, .TrapType = "x'y", .Probability = (i * 13) % 103,
                .Unlocked = i % 3 != 0});
  struct Case {
    const char* name;
    const TDisarmStatistics& statistics;
  };
  const TDisarmStatistics empty;
  const Case cases[] = {{"no events", empty}, {"events", filled}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, int> counts = ParseAndCount(DisarmReportHtml(c.statistics));
    EXPECT_EQ(counts["html"], 1);
    EXPECT_EQ(counts["svg"], 2);
    // Totals, calibration, expected disarms, trap types, chest levels, fit, openers.
    EXPECT_GE(counts["table"], 7);
    // An element that does not occur reads as 0 through operator[].
    EXPECT_EQ(counts["script"], 0);
    EXPECT_EQ(counts["h2"], 8);
  }
}

} // namespace
