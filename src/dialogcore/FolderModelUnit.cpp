/*
 * Keeps the current folder as rows, its chain of parents followed by its sorted subfolders, and
 * works out which listed drive holds it. The start, a row, a drive choice and a restored setting
 * change the folder through Enter, which refills the rows before the view and the status bar are
 * told. Start reads the drives first, since Enter matches the folder against that list.
 */
#include "FolderModelUnit.h"

#include <algorithm>

#include "Paths.h"

void TFolderModel::Start() {
  DriveList = Source.List();
  const std::string start = CurrentFolder();
  if (!Enter(start)) Enter(start.substr(0, RootLength(start)));
}

int TFolderModel::DriveIndex() const { return DriveOf(Current); }

bool TFolderModel::Enter(const std::string& path) {
  if (!CanEnterFolder(path)) return false;
  const std::string folder = FullFolderPath(path);
  // Entering the current folder again succeeds without reading its subfolders anew or telling the
  // view.
  if (folder == Current) return true;
  Current = folder;
  Fill();
  int drive = DriveOf(Current);
  if (drive < 0) {
    // A drive that came after the list was read.
    DriveList = Source.List();
    drive = DriveOf(Current);
  }
  if (drive >= 0) LastFolders[DriveList[static_cast<std::size_t>(drive)].Root] = Current;
  View.ShowFolders();
  Status.ShowFolder(Current);
  return true;
}

void TFolderModel::EnterItem(std::size_t index) {
  // The argument refers into Rows, which Fill replaces; Enter has taken its own copy by then and
  // does not read path again.
  if (index < Rows.size()) Enter(Rows[index].Path);
}

void TFolderModel::ChooseDrive(std::size_t index) {
  if (index >= DriveList.size()) return;
  const std::string root = DriveList[index].Root;
  const auto last = LastFolders.find(root);
  const std::string folder = last != LastFolders.end() ? last->second : Source.CurrentFolder(root);
  if (!Enter(folder) && !Enter(root)) View.ShowFolders();
}

void TFolderModel::Restore(const std::string& path) {
  if (path.empty() || Enter(path)) return;
  const int drive = DriveOf(FullFolderPath(path));
  if (drive >= 0 && drive != DriveIndex()) ChooseDrive(static_cast<std::size_t>(drive));
}

void TFolderModel::ReadDrives() {
  DriveList = Source.List();
  View.ShowFolders();
}

bool TFolderModel::DrivesChanged() {
  // An optional without a value differs from even an empty list, which makes the first call true.
  if (DrawnDrives == DriveList) return false;
  DrawnDrives = DriveList;
  return true;
}

int TFolderModel::DriveOf(const std::string& path) const {
  int found = -1;
  for (std::size_t i = 0; i < DriveList.size(); ++i) {
    const std::string& root = DriveList[i].Root;
    const std::string inside = JoinPath(root, ""); // the root with its separator
    const std::string_view head = std::string_view(path).substr(0, inside.size());
    const bool holds = SameFileName(path, root) || (path.size() > inside.size() && SameFileName(head, inside));
    // With roots / and /mnt, /mnt/a lies in both and the longer root wins; /mnt2 lies in / only,
    // as the separator is part of the comparison.
    if (holds && (found < 0 || root.size() > DriveList[static_cast<std::size_t>(found)].Root.size()))
      found = static_cast<int>(i);
  }
  return found;
}

void TFolderModel::Fill() {
  // The chain from the folder up to its root, then turned root first.
  std::vector<TFolderItem> chain;
  const std::size_t rootLength = RootLength(Current);
  for (std::string path = Current; path.size() > rootLength;) {
    const std::size_t start = FileNameStart(path);
    chain.push_back({path.substr(start), path, 0, true});
    // For /a/b this leaves /a, then /: the max keeps the root's own separator, and the loop ends
    // there.
    path.resize(std::max(start - 1, rootLength));
  }
  const std::string root = Current.substr(0, rootLength);
  chain.push_back({root, root, 0, true});
  std::reverse(chain.begin(), chain.end());
  for (std::size_t level = 0; level < chain.size(); ++level) chain[level].Level = static_cast<int>(level);

  std::vector<std::string> names = ListSubfolders(Current);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CompareFileNames(a, b) < 0; });
  // Taken before the move, which empties chain. It is also the subfolders' level, one deeper than
  // the current folder.
  ChainLength = chain.size();
  Rows = std::move(chain);
  for (const std::string& name : names)
    Rows.push_back({name, JoinPath(Current, name), static_cast<int>(ChainLength), false});
}
