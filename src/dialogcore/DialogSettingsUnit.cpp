#include "DialogSettingsUnit.h"

#include <algorithm>
#include <numeric>

#include "IniFile.h"
#include "Paths.h"
#include "TextEncoding.h"

namespace {

constexpr std::string_view BasicSection = "BASIC";
constexpr std::string_view OrderSection = "OUT_ORDER";

std::int32_t ItemIndexOrNone(std::int32_t index, std::size_t count) {
  return index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}

std::vector<std::string> NamesAt(const std::vector<std::size_t>& catalogueIndices) {
  std::vector<std::string> names;
  for (std::size_t column : catalogueIndices) names.push_back(ColumnNames()[column]);
  return names;
}

// Key i holds the position of column i, and only the last column's key may be missing (it then
// goes last). Keys that do not place each column at a position of its own give the catalogue
// order, since the run takes every column once or none.
std::vector<std::string> StoredColumnOrder(const TIniFile& ini) {
  const std::size_t count = ColumnNames().size();
  std::vector<std::size_t> catalogue(count);
  std::iota(catalogue.begin(), catalogue.end(), std::size_t{0});
  if (ini.ReadSection(OrderSection).empty()) return NamesAt(catalogue);
  constexpr std::size_t Free = static_cast<std::size_t>(-1);
  std::vector<std::size_t> order(count, Free);
  for (std::size_t column = 0; column < count; ++column) {
    std::int32_t position = ini.ReadInteger(OrderSection, std::to_string(column), -1);
    if (position == -1 && column == count - 1) position = static_cast<std::int32_t>(count - 1);
    if (position < 0 || static_cast<std::size_t>(position) >= count || order[static_cast<std::size_t>(position)] != Free)
      return NamesAt(catalogue);
    order[static_cast<std::size_t>(position)] = column;
  }
  return NamesAt(order);
}

// True when path ends with a separator after a name: not a root's, a drive's or a doubled one.
bool EndsWithNamedSeparator(std::string_view path) {
  if (path.size() < 2 || path.back() == ':' || FileNameStart(path) != path.size()) return false;
  const std::string_view head = path.substr(0, path.size() - 1);
  return FileNameStart(head) != head.size();
}

} // namespace

TDialogState LoadDialogState(const TIniFile& ini, const TDialogState& current) {
  TDialogState state = current;
  // An empty folder changes nothing.
  const std::string dir = ini.ReadString(BasicSection, "DIR", "");
  if (!dir.empty()) state.Dir = Cp932ToNative(dir);
  state.Pause = ItemIndexOrNone(ini.ReadInteger(BasicSection, "PAUSE", current.Pause), PauseItems.size());
  state.Quoted = ItemIndexOrNone(ini.ReadInteger(BasicSection, "QUOTED", current.Quoted), QuotedItems.size());
  if (ini.ValueExists(BasicSection, "SAVE_DIR"))
    state.SaveDir = WithoutTrailingSeparator(Cp932ToNative(ini.ReadString(BasicSection, "SAVE_DIR", "")));
  state.OutDate = ini.ReadBool(BasicSection, "OUT_DATE", current.OutDate);
  state.ColumnOrder = StoredColumnOrder(ini);
  return state;
}

void SaveDialogState(TIniFile& ini, const TDialogState& state) {
  ini.WriteString(BasicSection, "DIR", NativeToCp932(WithoutTrailingSeparator(state.Dir)));
  ini.WriteInteger(BasicSection, "PAUSE", state.Pause);
  ini.WriteInteger(BasicSection, "QUOTED", state.Quoted);
  ini.WriteString(BasicSection, "SAVE_DIR", NativeToCp932(state.SaveDir));
  ini.WriteBool(BasicSection, "OUT_DATE", state.OutDate);
  const std::vector<std::string>& order = state.ColumnOrder;
  for (std::size_t column = 0; column < order.size() && column < ColumnNames().size(); ++column) {
    const auto found = std::find(order.begin(), order.end(), ColumnNames()[column]);
    ini.WriteInteger(OrderSection, std::to_string(column),
                     found == order.end() ? -1 : static_cast<std::int32_t>(found - order.begin()));
  }
}

std::string WithoutTrailingSeparator(std::string folder) {
  if (EndsWithNamedSeparator(folder)) folder.pop_back();
  return folder;
}

std::string FolderOfFile(std::string_view fileName) {
  return WithoutTrailingSeparator(std::string(fileName.substr(0, FileNameStart(fileName))));
}
