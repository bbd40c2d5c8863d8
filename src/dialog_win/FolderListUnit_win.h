// The main dialog's folder list and drive selector on the Windows API: two views of the core's
// TFolderModel. The list, an owner-drawn list box, draws its rows and forwards a double-click or
// Enter; the selector draws the drives and forwards the user's choice. The rules live in the model.
#pragma once

#include "FormsUnit_win.h"

#include <string>
#include <vector>

#include "FolderModelUnit.h"

class TDirectoryListBox {
public:
  // Creates the list box as child id of parent, a view of model whose rows start levelIndent
  // pixels (at 96 DPI) further right for each level.
  void Create(HWND parent, int id, TFolderModel& model, int levelIndent);
  HWND Handle() const { return Window; }

  // Draws the model's rows anew, the current folder selected.
  void Show();
  // The model's folder, and entering one.
  const std::string& Directory() const { return Model->Folder(); }
  bool SetDirectory(const std::string& path) { return Model->Enter(path); }
  // The row selected becomes the current folder (double-click, Enter).
  void EnterSelected();

  void DrawItem(const DRAWITEMSTRUCT& item) const;

private:
  HWND Window = nullptr;
  TFolderModel* Model = nullptr;
  int LevelIndent = 0;
  std::vector<std::wstring> Names; // the rows' texts, kept while the list box shows them
};

class TDriveComboBox {
public:
  void Create(HWND parent, int id, TFolderModel& model);
  HWND Handle() const { return Window; }

  // Draws the model's drives, the current folder's selected.
  void Show();
  // The user chose a drive.
  void OnSelect();

private:
  HWND Window = nullptr;
  TFolderModel* Model = nullptr;
};
