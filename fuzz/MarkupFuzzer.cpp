// NormalizeCase, RemoveTag and DeleteThrough against their literal forms. The first byte picks
// the operation, the second the pattern: one the parsers use, or the next bytes of the input.
#include <array>
#include <string>

#include "FuzzCheck.h"
#include "HTML_Unit.h"
#include "Morvik_Function_Unit.h"
#include "ReferenceModel.h"

namespace {

constexpr std::array<std::string_view, 8> Patterns = {"<TD", "</TD", "<P>", "<BR>", "<FONT", "<B>", "</B>", "<td"};
constexpr std::array<std::string_view, 5> TagNames = {"font", "FONT", "b", "td", "a"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int operation = (data[0] & 0x7F) % 3;
  const bool upperPattern = (data[0] & 0x80) != 0;
  const std::uint8_t choice = data[1];
  std::string_view rest = AsText(data + 2, size - 2);

  std::string pattern;
  if (choice & 0x80) {
    pattern = operation == 1 ? TagNames[choice % TagNames.size()] : Patterns[choice % Patterns.size()];
  } else {
    const std::size_t length = std::min<std::size_t>(choice % 8 + 1, rest.size());
    pattern = rest.substr(0, length);
    rest.remove_prefix(length);
  }
  std::string text(rest), expected(rest);

  switch (operation) {
  case 0:
    NormalizeCase(text, pattern, upperPattern);
    reference::NormalizeCase(expected, pattern, upperPattern);
    Check(text.size() == rest.size(), "NormalizeCase changed the length");
    Check(text == expected, "NormalizeCase differs from its literal form");
    break;
  case 1:
    // The tag name is a name: never empty, never holding the ">" that ends a tag.
    if (pattern.empty() || pattern.find('>') != std::string::npos) return 0;
    RemoveTag(text, pattern);
    reference::RemoveTag(expected, pattern);
    Check(text.size() <= rest.size(), "RemoveTag grew the text");
    Check(text == expected, "RemoveTag differs from its literal form");
    break;
  default: {
    const bool found = DeleteThrough(text, pattern);
    Check(found == reference::DeleteThrough(expected, pattern), "DeleteThrough finds another marker");
    Check(text == expected, "DeleteThrough cut elsewhere");
    break;
  }
  }
  return 0;
}
