// The main window's layout at 96 DPI: its client size, and for each control its place, its
// list rows and their indent, whether Tab stops on it and the name a screen reader gives it.
// The rows stand in the order in which the front ends
// create the controls and Tab visits them; each front end walks the table once and scales the
// pixels for its display.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "DialogTexts.h"

// The main window's controls.
enum class TDialogControl { DirList, Drive, Analysis, Exit, Pause, Quoted, About, OrderList, Date, StatusBar };

inline constexpr std::size_t DialogControlCount = 10;

// Left, top, width and height in the client area's pixels at 96 DPI.
struct TPlace {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

struct TControlLayout {
  TDialogControl Control;
  TPlace Place;
  bool TabStop;
  int ItemHeight;   // a list's row height; 0 for what is no list
  int VisibleItems; // the rows a drop-down list shows open; 0: the toolkit's choice
  // CP932; empty where the control's own caption names it.
  std::string_view AccessibleName = {};
  int LevelIndent = 0; // how much further right each level of a list's rows starts
};

inline constexpr int DialogClientWidth = 280;
inline constexpr int DialogClientHeight = 350;

// Creation and tab order. The status bar, docked at the bottom, takes no focus.
inline constexpr std::array<TControlLayout, DialogControlCount> DialogLayout = {{
    {TDialogControl::DirList, {8, 35, 150, 290}, true, 16, 0, cp932::FolderListName, 8},
    {TDialogControl::Drive, {10, 10, 150, 18}, true, 0, 0, cp932::DriveName},
    {TDialogControl::Analysis, {170, 11, 100, 20}, true, 0, 0},
    {TDialogControl::Exit, {170, 35, 100, 20}, true, 0, 0},
    {TDialogControl::Pause, {170, 65, 100, 20}, true, 0, 2, cp932::SeparatorName},
    {TDialogControl::Quoted, {170, 90, 100, 20}, true, 0, 0, cp932::QuoteName},
    {TDialogControl::About, {170, 300, 100, 20}, true, 0, 0},
    {TDialogControl::OrderList, {170, 115, 100, 150}, true, 12, 0, cp932::OrderListName},
    {TDialogControl::Date, {170, 275, 100, 17}, true, 0, 0},
    {TDialogControl::StatusBar, {0, 331, 280, 19}, false, 0, 0},
}};

