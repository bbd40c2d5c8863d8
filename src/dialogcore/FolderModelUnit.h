// The folder list and the drive selector without a toolkit: the current folder as a chain of
// its parents then its sorted subfolders, the drives with the folder last shown on each, and
// the status bar following the folder. Both front ends draw Items() and Drives() and forward
// double-click, Enter and the drive choice. Paths are native; the model owns its items.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FolderListing.h"
#include "RunViewUnit.h"

// One row of the folder list.
struct TFolderItem {
  std::string Name;  // as shown: a root whole, else the folder's own name
  std::string Path;  // the full path the row enters
  int Level = 0;     // the indentation: 0 for the root
  bool Open = false; // a folder of the chain, drawn open; a subfolder is drawn closed
  friend bool operator==(const TFolderItem&, const TFolderItem&) = default;
};

// The widgets' side: draws the list and the selector anew from the model.
class TFolderView {
public:
  virtual ~TFolderView() = default;
  virtual void ShowFolders() = 0;
};

// Where the drives and each drive's current folder come from: the system, or a test.
struct TDriveSource {
  std::function<std::vector<TDrive>()> List = ListDrives;
  std::function<std::string(const std::string& root)> CurrentFolder = DriveCurrentFolder;
};

class TFolderModel {
public:
  TFolderModel(TFolderView& view, TRunView& status, TDriveSource drives = {})
      : View(view), Status(status), Source(std::move(drives)) {}

  // Reads the drives and enters the process's current folder, or its root when that has gone.
  void Start();

  // The current folder: full, without a trailing separator except a root's.
  const std::string& Folder() const { return Current; }
  const std::vector<TFolderItem>& Items() const { return Rows; }
  // The row of the current folder: the last of the chain.
  std::size_t CurrentItem() const { return ChainLength - 1; }
  const std::vector<TDrive>& Drives() const { return DriveList; }
  // The drive that holds the current folder; -1 when none listed does.
  int DriveIndex() const;

  // Makes path the current folder; false, and nothing changes, when it cannot be entered. The
  // view and the status bar hear of a change only.
  bool Enter(const std::string& path);
  // Double-click or Enter on a row.
  void EnterItem(std::size_t index);
  // The user chose a drive: the folder last shown on it, else the system's current folder of
  // that drive, else its root. When none can be entered the folder stays and the view is
  // redrawn, so that the selector goes back.
  void ChooseDrive(std::size_t index);
  // A folder from the settings: an empty one changes nothing; one that cannot be entered leaves
  // the list where it is, or, when it lies on another drive that is listed, on that drive's folder.
  void Restore(const std::string& path);
  // Reads the drives again, for drives that came since (the selector's list opens).
  void ReadDrives();
  // True at the first call, and then when Drives() differ from what they were at the last: the
  // selector rebuilds its list only then, as the list may be open, or be the one reporting a choice.
  bool DrivesChanged();

private:
  // The index of the listed drive with the longest root that holds path; -1 for none.
  int DriveOf(const std::string& path) const;
  void Fill();

  TFolderView& View;
  TRunView& Status;
  TDriveSource Source;
  std::string Current;
  std::vector<TFolderItem> Rows;
  std::size_t ChainLength = 1;
  std::vector<TDrive> DriveList;
  std::optional<std::vector<TDrive>> DrawnDrives; // Drives() at the last DrivesChanged
  std::map<std::string, std::string> LastFolders; // drive root -> folder last shown on it
};
