// TryParseInt and StrToInt against the integer syntax checked step by step.
#include <algorithm>
#include <string>

#include "BrelmErrors.h"
#include "Cp932Text.h"
#include "FuzzCheck.h"
#include "Morvik_Function_Unit.h"
#include "ReferenceModel.h"
#include "TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = AsText(data, size);
  const std::optional<std::int32_t> expected = reference::ParseInt(text);

  std::int32_t value = 0;
  const bool valid = TryParseInt(text, value);
  Check(valid == expected.has_value(), "TryParseInt disagrees with the syntax on validity");
  // The value is compared for valid text alone; for the rest there is no expected number.
  if (valid) Check(value == *expected, "TryParseInt gives another value");

  // Both ways StrToInt can end are tied to valid: a return needs valid text and the same value, a
  // conversion error needs invalid text.
  try {
    const std::int32_t converted = StrToInt(text);
    Check(valid && converted == value, "StrToInt accepts what TryParseInt rejects, or differs");
  } catch (const EConvertError& error) {
    Check(!valid, "StrToInt rejects a valid integer");
    std::string quoted(text);
    // what() gives a C string, which a NUL byte would cut short, so the expected quote has '?' in
    // its place.
    std::replace(quoted.begin(), quoted.end(), '\0', '?');
    Check(error.what() == "'" + Cp932ToUtf8(quoted) + "'" + Cp932ToUtf8(cp932::NotAnInteger),
          "conversion error does not quote the whole text");
  }
  return 0;
}
