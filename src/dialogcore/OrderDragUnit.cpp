/*
 * Tracks a drag in the order list as a small state machine and computes the mark and the landing
 * index from plain rectangles. Press resets the shared DropIndex, Move turns the press into a drag
 * and shifts the mark, and Release, Cancel or Abandon ends it. DropIndex and DropMark describe the
 * mark on screen, so a front end has to carry out each change it is handed.
 */
#include "OrderDragUnit.h"

#include <algorithm>
#include <cstdlib>

int DropIndex = -1;
TRect DropMark;

namespace {

constexpr int MarkHeight = 2;
constexpr int DragThreshold = 5;

} // namespace

int OrderTargetIndex(const std::vector<TRect>& items, const TRect& client, TPoint point) {
  if (client.Contains(point))
    for (std::size_t index = 0; index < items.size(); ++index)
      if (items[index].Contains(point)) return static_cast<int>(index);
  // Also reached for a point above the list. Five items give 4, none gives -1.
  return static_cast<int>(items.size()) - 1;
}

TRect InsertionMark(const TRect& item, const TRect& client, int target, int selected) {
  TRect mark{client.Left, item.Top, client.Right, item.Bottom};
  // With an item from 20 to 36, target 1 and selected 3 give rows 20 to 22; target 3 and selected
  // 1 give 34 to 36.
  if (target < selected) mark.Bottom = mark.Top + MarkHeight;
  else mark.Top = mark.Bottom - MarkHeight;
  return mark;
}

void OrderStartDrag() { DropIndex = -1; }

bool IsDragMove(TPoint pressed, TPoint now) {
  // The larger axis counts: a move by (4, 4) is still a click, one by (5, 0) is a drag.
  return std::max(std::abs(now.X - pressed.X), std::abs(now.Y - pressed.Y)) >= DragThreshold;
}

TMarkChange OrderDragOver(const std::vector<TRect>& items, const TRect& client, TPoint point, int selected) {
  TMarkChange change;
  const int target = OrderTargetIndex(items, client, point);
  if (target == DropIndex || target < 0) return change; // the mark stays where it is
  // Must come before DropMark is overwritten, as the old rectangle is the one to erase.
  if (DropIndex >= 0) change.Erase = DropMark;
  DropIndex = target;
  DropMark = InsertionMark(items[static_cast<std::size_t>(target)], client, target, selected);
  change.Draw = DropMark;
  return change;
}

int OrderDropIndex(const std::vector<TRect>& items, const TRect& client, TPoint point, int selected) {
  const int target = OrderTargetIndex(items, client, point);
  return selected < 0 || target == selected ? -1 : target;
}

void TOrderDragGesture::Press(TPoint point) {
  OrderStartDrag();
  Phase = TPhase::Pressed;
  PressPoint = point;
}

TMarkChange TOrderDragGesture::Move(const std::vector<TRect>& items, const TRect& client, TPoint point, int selected) {
  // No return here: the move that crosses the threshold already draws the first mark.
  if (Phase == TPhase::Pressed && IsDragMove(PressPoint, point)) Phase = TPhase::Dragging;
  if (Phase != TPhase::Dragging) return {};
  return OrderDragOver(items, client, point, selected);
}

TOrderDragGesture::TRelease TOrderDragGesture::Release(const std::vector<TRect>& items, const TRect& client,
                                                       TPoint point, int selected) {
  TRelease release;
  release.WasDrag = Phase == TPhase::Dragging || Phase == TPhase::Cancelled;
  // False after a cancel, since Cancel has already reported the mark.
  release.EraseMark = Phase == TPhase::Dragging && DropIndex >= 0;
  // OrderTargetIndex answers with the last item for a point outside, so without the Contains test
  // a drop outside would move the item to the end.
  if (Phase == TPhase::Dragging && client.Contains(point)) release.MoveTo = OrderDropIndex(items, client, point, selected);
  Phase = TPhase::None;
  return release;
}

bool TOrderDragGesture::Cancel() {
  if (Phase != TPhase::Dragging) return false;
  // Not None: the gesture stays active, so Release can still tell the front end that this was no
  // click.
  Phase = TPhase::Cancelled;
  return DropIndex >= 0;
}

bool TOrderDragGesture::Abandon() {
  const bool marked = Phase == TPhase::Dragging && DropIndex >= 0;
  Phase = TPhase::None;
  return marked;
}
