/*
 * Turns pointer positions in a list into a drop target, an insertion mark and a new order. A
 * gesture runs from Press through Move, which starts the drag, to Release, which works out the
 * drop and resets the phase. Cancel keeps the gesture active until that release, while Abandon
 * ends it at once. Rectangles and the selected index come with each call; only the phase, the
 * press point and the mark are kept.
 */
#include "OrderDragUnit.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int MarkHeight = 2;
constexpr int DragThreshold = 5;

} // namespace

int OrderTargetIndex(const std::vector<TRect>& items, const TRect& client, TPoint point) {
  if (client.Contains(point))
    for (std::size_t index = 0; index < items.size(); ++index)
      if (items[index].Contains(point)) return static_cast<int>(index);
  return static_cast<int>(items.size()) - 1;
}

TRect InsertionMark(const TRect& item, const TRect& client, int target, int selected) {
  TRect mark{client.Left, item.Top, client.Right, item.Bottom};
  // For an item from 24 to 36 the mark covers 24 to 26 here, or 34 to 36 below.
  if (target < selected) mark.Bottom = mark.Top + MarkHeight;
  else mark.Top = mark.Bottom - MarkHeight;
  return mark;
}

bool IsDragMove(TPoint pressed, TPoint now) {
  // The larger of the two distances counts: a move by (4, 4) is still a click, one by (5, 0) a
  // drag.
  return std::max(std::abs(now.X - pressed.X), std::abs(now.Y - pressed.Y)) >= DragThreshold;
}

int OrderDropIndex(const std::vector<TRect>& items, const TRect& client, TPoint point, int selected) {
  const int target = OrderTargetIndex(items, client, point);
  return selected < 0 || target == selected ? -1 : target;
}

void TOrderDragGesture::TRelease::Reorder(std::vector<std::string>& order) const {
  if (MoveFrom < 0 || MoveTo < 0) return;
  const auto from = order.begin() + MoveFrom, to = order.begin() + MoveTo;
  // Both indexes must lie within order. Moving 0 to 2 turns A B C D into B C A D; moving 3 to 1
  // gives A D B C.
  if (from < to) std::rotate(from, from + 1, to + 1);
  else std::rotate(to, from, from + 1);
}

void TOrderDragGesture::Press(TPoint point) {
  Phase = TPhase::Pressed;
  PressPoint = point;
  MarkIndex = -1;
}

TMarkChange TOrderDragGesture::Move(const std::vector<TRect>& items, const TRect& client, TPoint point, int selected) {
  if (Phase == TPhase::Pressed && IsDragMove(PressPoint, point)) Phase = TPhase::Dragging;
  if (Phase != TPhase::Dragging) return {};
  return DragOver(items, client, point, selected);
}

TOrderDragGesture::TRelease TOrderDragGesture::Release(const std::vector<TRect>& items, const TRect& client,
                                                       TPoint point, int selected) {
  TRelease release;
  release.WasDrag = Phase == TPhase::Dragging || Phase == TPhase::Cancelled;
  // OrderTargetIndex answers with the last item for a point outside, so without the client test a
  // drop there would move the item to the end.
  if (Phase == TPhase::Dragging && client.Contains(point)) release.MoveTo = OrderDropIndex(items, client, point, selected);
  if (release.MoveTo >= 0) release.MoveFrom = selected;
  release.EraseMark = HideMark();
  Phase = TPhase::None;
  return release;
}

bool TOrderDragGesture::Cancel() {
  if (Phase != TPhase::Dragging) return false;
  Phase = TPhase::Cancelled;
  return HideMark();
}

bool TOrderDragGesture::Abandon() {
  Phase = TPhase::None;
  return HideMark();
}

TMarkChange TOrderDragGesture::DragOver(const std::vector<TRect>& items, const TRect& client, TPoint point,
                                        int selected) {
  TMarkChange change;
  const int target = OrderTargetIndex(items, client, point);
  if (target == MarkIndex || target < 0) return change; // the mark stays where it is
  // The old rectangle must be handed out before Mark is overwritten below.
  if (MarkIndex >= 0) change.Erase = Mark;
  MarkIndex = target;
  Mark = InsertionMark(items[static_cast<std::size_t>(target)], client, target, selected);
  change.Draw = Mark;
  return change;
}

bool TOrderDragGesture::HideMark() {
  const bool shown = MarkIndex >= 0;
  MarkIndex = -1;
  return shown;
}
