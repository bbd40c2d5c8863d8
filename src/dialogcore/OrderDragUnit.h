// Drag and drop in the column-order list, without a toolkit: which item the pointer targets,
// where the insertion mark stands, and where the dragged item lands. Front ends pass the items'
// rectangles and the pointer in the list's client pixels and draw or move what these return.
// Each gesture keeps its own mark.
#pragma once

#include <optional>
#include <string>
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

// The item whose rectangle holds point inside client; below the last item or outside the list,
// the last item (-1 for an empty list).
int OrderTargetIndex(const std::vector<TRect>& items, const TRect& client, TPoint point);

// The two pixel rows of item across the client's width where the mark goes: its top rows when
// the target lies above the dragged (selected) item, its bottom rows otherwise.
TRect InsertionMark(const TRect& item, const TRect& client, int target, int selected);

// True once the pointer, with the button held, has moved far enough from the press for the
// press to become a drag.
bool IsDragMove(TPoint pressed, TPoint now);

// What the pointer's move does to the mark; at most one mark is shown at a time.
struct TMarkChange {
  std::optional<TRect> Erase;
  std::optional<TRect> Draw;
};

// The index the selected item moves to when dropped at point, or -1 when nothing moves.
int OrderDropIndex(const std::vector<TRect>& items, const TRect& client, TPoint point, int selected);

// One press in the order list, from the button going down on an item to its release: whether
// it is a click or a drag, where the mark goes, and where the item lands. The front ends report
// the pointer and Esc, select the pressed item themselves, and draw or move what the answers say.
class TOrderDragGesture {
public:
  // The left button went down on an item: a drag may start.
  void Press(TPoint point);

  // The pointer moved with the button held. Past the threshold the press becomes a drag and the
  // mark follows the pointer: the change to draw. Nothing before, or after a cancel.
  TMarkChange Move(const std::vector<TRect>& items, const TRect& client, TPoint point, int selected);

  struct TRelease {
    bool WasDrag = false;   // a drag, dropped or cancelled: the release is no click
    bool EraseMark = false; // a mark is shown and must go
    int MoveFrom = -1;      // the index of the item that moves; -1 when nothing moves
    int MoveTo = -1;        // the index it moves to; -1 when nothing moves
    // Moves the dropped item of order, the list's items top to bottom, to its new place; the
    // others keep their order. Nothing changes when nothing moves.
    void Reorder(std::vector<std::string>& order) const;
  };
  // The button was released. Inside the list a drag drops the item; outside it, or on the
  // item's own place, nothing moves.
  TRelease Release(const std::vector<TRect>& items, const TRect& client, TPoint point, int selected);

  // Esc: the drag ends without a drop, and the release that follows is no click. True when a
  // mark is shown and must go.
  bool Cancel();
  // The pointer went to another window: the press ends as if it never was. True when a mark is
  // shown and must go.
  bool Abandon();

  // Between the press and its release: the pointer's moves belong to the gesture.
  bool IsActive() const { return Phase != TPhase::None; }
  bool IsDragging() const { return Phase == TPhase::Dragging; }

private:
  enum class TPhase { None, Pressed, Dragging, Cancelled };
  // Moves the mark to the target under point.
  TMarkChange DragOver(const std::vector<TRect>& items, const TRect& client, TPoint point, int selected);
  // Takes the mark away: true when one was shown.
  bool HideMark();

  TPhase Phase = TPhase::None;
  TPoint PressPoint;
  int MarkIndex = -1; // the item at whose edge the mark stands; -1 while none is shown
  TRect Mark;
};
