// TCollectedNames against searching for each name alone. The input's lines are the names,
// the last line is the line searched.
#include <string>
#include <vector>

#include "CollectedNames.h"
#include "FuzzCheck.h"
#include "ReferenceModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = AsText(data, size);
  std::vector<std::string_view> names;
  for (std::size_t end = input.find('\n'); end != std::string_view::npos; end = input.find('\n')) {
    names.push_back(input.substr(0, end));
    input.remove_prefix(end + 1);
  }
  const std::string_view line = input;

  TCollectedNames collected;
  bool expected = false;
  for (std::string_view name : names) {
    collected.Add(name);
    expected = expected || reference::FindCaseless(line, "<B>" + std::string(name) + "</B>") != std::string::npos;
    Check(collected.FoundIn(line) == expected, "collected names found where searching each name alone differs");
  }
  return 0;
}
