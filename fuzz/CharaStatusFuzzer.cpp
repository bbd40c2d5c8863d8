// ParseCharaStatus on one gathered table text, against its literal form: the same fields, the
// same result, the same rest of the text and the same conversion error.
#include <optional>
#include <string>

#include "BrelmErrors.h"
#include "BrelmLibraryUnit.h"
#include "FuzzCheck.h"
#include "ReferenceModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(AsText(data, size)), expectedText(text);
  // A working record keeps its name from an earlier table; start from one that has a name.
  TBrelmChara chara, expected;
  chara.Name = expected.Name = "previous";
  bool complete = false, expectedComplete = false;
  std::optional<std::string> error, expectedError;
  try {
    complete = ParseCharaStatus(text, chara);
  } catch (const EConvertError& e) {
    error = e.what();
  }
  try {
    expectedComplete = reference::ParseCharaStatus(expectedText, expected);
  } catch (const EConvertError& e) {
    expectedError = e.what();
  }
  Check(error == expectedError, "ParseCharaStatus raises another conversion error");
  Check(complete == expectedComplete, "ParseCharaStatus gives another result");
  Check(chara.Name == expected.Name, "ParseCharaStatus reads another name");
  Check(chara.ENo == expected.ENo && chara.Level == expected.Level && chara.TrapLevel == expected.TrapLevel &&
            chara.Dexterity == expected.Dexterity,
        "ParseCharaStatus reads other numbers");
  Check(text == expectedText, "ParseCharaStatus leaves another rest");
  return 0;
}
