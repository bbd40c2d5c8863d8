// ParseUnlockBoxes (through one parser kept for every input) and ParseCalendarDate on one line,
// against their literal forms: the same records, the same rest of the line and the same
// conversion error.
#include <optional>
#include <string>

#include "BrelmErrors.h"
#include "BrelmLibraryUnit.h"
#include "Cp932Text.h"
#include "FuzzCheck.h"
#include "ReferenceModel.h"
#include "ShiftJis.h"

namespace {

bool SameBoxes(const TBrelmUnlockBoxList& a, const TBrelmUnlockBoxList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].CharaName != b[i].CharaName || a[i].BoxLevel != b[i].BoxLevel || a[i].TrapType != b[i].TrapType ||
        a[i].Probability != b[i].Probability || a[i].Unlocked != b[i].Unlocked || a[i].Contents != b[i].Contents)
      return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(AsText(data, size));

  std::string dated(line), expectedDated(line);
  Check(ParseCalendarDate(dated) == reference::ParseCalendarDate(expectedDated), "ParseCalendarDate differs");
  Check(dated == expectedDated, "ParseCalendarDate leaves another rest");

  // The scan hands the parser only lines that hold the chest-opening sentence.
  if (sjis::FindChar(line, cp932::ChestOpened) == sjis::npos) return 0;
  std::string text(line), expectedText(line);
  TBrelmUnlockBoxList boxes, expectedBoxes;
  bool found = false, expectedFound = false;
  std::optional<std::string> error, expectedError;
  // One parser for every input, as a file's scan keeps one for all its lines.
  static TUnlockBoxParser parser;
  try {
    found = parser.Parse(text, boxes);
  } catch (const EConvertError& e) {
    error = e.what();
  }
  try {
    expectedFound = reference::ParseUnlockBoxes(expectedText, expectedBoxes);
  } catch (const EConvertError& e) {
    expectedError = e.what();
  }
  Check(error == expectedError, "ParseUnlockBoxes raises another conversion error");
  Check(found == expectedFound, "ParseUnlockBoxes gives another result");
  Check(SameBoxes(boxes, expectedBoxes), "ParseUnlockBoxes reads other records");
  Check(text == expectedText, "ParseUnlockBoxes leaves another rest");
  return 0;
}
