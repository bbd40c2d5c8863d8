// The main dialog's folder list and drive selector on the Windows API. The list, an owner-drawn
// list box, shows the current folder's chain of parents, then its subfolders; a double-click or
// Enter on an entry makes it the current folder. The selector lists the machine's drives,
// follows the list, and on a choice shows that drive's current folder.
#pragma once

#include "FormsUnit_win.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TDirectoryListBox {
public:
  // Creates the list box as child id of parent, on the process's current folder.
  void Create(HWND parent, int id);
  HWND Handle() const { return Window; }

  // The current folder, a native full path without a trailing separator except for a root.
  const std::string& Directory() const { return Current; }
  // Makes path the current folder; false, and nothing changes, when it cannot be entered.
  bool SetDirectory(const std::string& path);
  // The folder of the selected entry becomes the current one (double-click, Enter).
  void EnterSelected();

  void DrawItem(const DRAWITEMSTRUCT& item) const;

  // Called after the current folder has changed.
  std::function<void()> OnChange;

private:
  struct TEntry {
    std::wstring Name;
    int Level;
    bool Open; // a folder of the chain, drawn open
  };
  void Fill();

  HWND Window = nullptr;
  std::string Current;
  std::vector<std::wstring> Chain; // the current folder's path, root first
  std::vector<TEntry> Entries;
};

class TDriveComboBox {
public:
  void Create(HWND parent, int id, TDirectoryListBox& list);
  HWND Handle() const { return Window; }

  // Shows the drive of the list's folder; called when that folder changes.
  void FollowList();
  // The user chose a drive: the list shows that drive's current folder.
  void OnSelect();
  // When path lies on another drive that exists, the list shows that drive's current folder;
  // path itself need not exist.
  void ChangeToDriveOf(const std::string& path);

private:
  void ShowDrive(const std::wstring& drive);

  void FillDrives();

  HWND Window = nullptr;
  TDirectoryListBox* List = nullptr;
  std::vector<std::wstring> Drives;                  // "C:\", as the system names them
  std::map<std::wstring, std::string> CurrentFolders; // drive -> folder last shown on it
};

// The drive part of a full path ("C:\"), or of a UNC path ("\\server\share\").
std::wstring DriveOf(const std::wstring& path);
