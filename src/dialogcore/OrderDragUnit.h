// Drag and drop in the column-order list, without a toolkit: which item the pointer targets,
// where the insertion mark stands, and where the dragged item lands. Front ends pass the items'
// rectangles and the pointer in the list's client pixels and draw or move what these return.
// The drag state is one pair for the program, as only one list can be dragged at a time.
#pragma once

#include <optional>
#include <vector>

struct TPoint {
  int X = 0;
  int Y = 0;
};

// Right and bottom are exclusive.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  bool Contains(TPoint point) const { return point.X >= Left && point.X < Right && point.Y >= Top && point.Y < Bottom; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// The item at whose edge the mark stands (-1: no mark yet in this drag), and that mark.
extern int DropIndex;
extern TRect DropMark;

// The item whose rectangle holds point inside client; below the last item or outside the list,
// the last item (-1 for an empty list).
int OrderTargetIndex(const std::vector<TRect>& items, const TRect& client, TPoint point);

// The two pixel rows of item across the client's width where the mark goes: its top rows when
// the target lies above the dragged (selected) item, its bottom rows otherwise.
TRect InsertionMark(const TRect& item, const TRect& client, int target, int selected);

// A drag begins at the press on an item: no mark drawn yet.
void OrderStartDrag();

// True once the pointer, with the button held, has moved far enough from the press for the
// press to become a drag.
bool IsDragMove(TPoint pressed, TPoint now);

// What the pointer's move does to the mark; at most one mark is shown at a time.
struct TMarkChange {
  std::optional<TRect> Erase;
  std::optional<TRect> Draw;
};

// Moves the mark to the target under point, updating DropIndex and DropMark.
TMarkChange OrderDragOver(const std::vector<TRect>& items, const TRect& client, TPoint point, int selected);

// The index the selected item moves to when dropped at point, or -1 when nothing moves.
int OrderDropIndex(const std::vector<TRect>& items, const TRect& client, TPoint point, int selected);
