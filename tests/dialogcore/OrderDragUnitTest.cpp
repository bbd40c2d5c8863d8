// The column-order list's drop places and insertion mark over plain rectangles: twelve rows of
// 12 pixels in a client area 96 pixels wide and 150 high.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrderDragUnit.h"

namespace {

// Twelve rows of this height fill 144 of the client area's 150 pixels, which leaves y 144 to 149
// inside the client area but below the last item.
constexpr int RowHeight = 12;
const TRect Client{0, 0, 96, 150};

std::vector<TRect> Rows(int count) {
  std::vector<TRect> rows;
  for (int row = 0; row < count; ++row) rows.push_back({0, row * RowHeight, 96, (row + 1) * RowHeight});
  return rows;
}

TPoint Over(int row) { return {40, row * RowHeight + RowHeight / 2}; }
// The mark is a strip two pixels high inside the target row, at its top when the target lies above
// the dragged row and at its bottom otherwise. With row 2 dragged, row 0 gives y 0 to 2 and row 4
// gives y 58 to 60.
TRect TopBand(int row) { return {0, row * RowHeight, 96, row * RowHeight + 2}; }
TRect BottomBand(int row) { return {0, (row + 1) * RowHeight - 2, 96, (row + 1) * RowHeight}; }

// Rows A to E are the first five; C (row 2) is dragged, pressed at its right so that the first
// move is a drag.
TEST(OrderDrag, TargetMarkAndDrop) {
  struct Case {
    const char* Name;
    TPoint Point;
    int Target;
    TRect Mark;
    int DropTo; // -1: nothing moves
  };
  const Case cases[] = {
      {"over A: above", Over(0), 0, TopBand(0), 0},
      {"over B's first row", {40, 12}, 1, TopBand(1), 1},
      {"over C itself", Over(2), 2, BottomBand(2), -1},
      {"over E: below", Over(4), 4, BottomBand(4), 4},
      {"over E's last row", {40, 59}, 4, BottomBand(4), 4},
      {"below the last item", {40, 149}, 11, BottomBand(11), 11},
      {"right of the list", {96, 20}, 11, BottomBand(11), 11},
      {"above the list", {40, -1}, 11, BottomBand(11), 11},
  };
  const std::vector<TRect> rows = Rows(12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(OrderTargetIndex(rows, Client, c.Point), c.Target);
    TOrderDragGesture gesture;
    gesture.Press({90, Over(2).Y});
    const TMarkChange change = gesture.Move(rows, Client, c.Point, 2);
    EXPECT_FALSE(change.Erase);
    ASSERT_TRUE(change.Draw);
    EXPECT_EQ(*change.Draw, c.Mark);
    EXPECT_EQ(OrderDropIndex(rows, Client, c.Point, 2), c.DropTo);
  }
}

TEST(OrderDrag, ItemsScrolledOutOfTheClientAreaAreNoTarget) {
  std::vector<TRect> rows = Rows(12);
  // The rows now start at x 100, beyond the client area's right edge at 96. The point (140, 6)
  // lies in row 0's rectangle but outside the client area, so the target is the last row instead.
  for (TRect& row : rows) row.Left += 100, row.Right += 100;
  EXPECT_EQ(OrderTargetIndex(rows, Client, {140, 6}), 11);
  // Without rows there is no last one to fall back on, so the result is -1.
  EXPECT_EQ(OrderTargetIndex({}, Client, Over(0)), -1);
}

TEST(OrderDrag, NothingSelectedMovesNothing) {
  EXPECT_EQ(OrderDropIndex(Rows(12), Client, Over(0), -1), -1);
}

TEST(OrderDrag, OneMarkFollowsThePointer) {
  const std::vector<TRect> rows = Rows(12);
  TOrderDragGesture gesture;
  gesture.Press(Over(5));
  TMarkChange change = gesture.Move(rows, Client, Over(3), 5);
  EXPECT_FALSE(change.Erase);
  EXPECT_EQ(change.Draw, TopBand(3));

  // Within the same item: nothing is drawn or erased.
  change = gesture.Move(rows, Client, {80, 3 * RowHeight + 1}, 5);
  EXPECT_FALSE(change.Erase);
  EXPECT_FALSE(change.Draw);

  // To another item: the old mark is erased before the new one is drawn.
  change = gesture.Move(rows, Client, Over(7), 5);
  EXPECT_EQ(change.Erase, TopBand(3));
  EXPECT_EQ(change.Draw, BottomBand(7));
  EXPECT_TRUE(gesture.Release(rows, Client, Over(7), 5).EraseMark);

  // A new drag starts without a mark, even over the item of the last one.
  gesture.Press(Over(5));
  change = gesture.Move(rows, Client, Over(7), 5);
  EXPECT_FALSE(change.Erase);
  EXPECT_EQ(change.Draw, BottomBand(7));

  // Two gestures keep a mark each.
  TOrderDragGesture other;
  other.Press(Over(5));
  change = other.Move(rows, Client, Over(3), 5);
  EXPECT_FALSE(change.Erase);
  EXPECT_EQ(change.Draw, TopBand(3));
  change = gesture.Move(rows, Client, Over(0), 5);
  EXPECT_EQ(change.Erase, BottomBand(7));
}

TEST(OrderDrag, DragNeedsFivePixels) {
  struct Case {
    TPoint Now;
    bool Drag;
  };
  const TPoint pressed{50, 30};
  // Each axis is measured by itself, in both directions: (54, 34) is over 5.6 pixels away but only
  // 4 along each axis, so it is no drag, while 5 along one axis is enough.
  const Case cases[] = {{{50, 30}, false}, {{54, 30}, false}, {{54, 34}, false}, {{55, 30}, true},
                        {{50, 25}, true},  {{46, 34}, false}, {{45, 30}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Now.X) + "," + std::to_string(c.Now.Y));
    EXPECT_EQ(IsDragMove(pressed, c.Now), c.Drag);
  }
}

// Whole gestures as event sequences on the rows above, C (row 2) pressed and selected, and the
// order of rows A to L after the release.
TEST(OrderDragGesture, PressMovesAndReleaseMakeAClickADropOrNothing) {
  enum class TKind { Move, Cancel };
  struct TEvent {
    TKind Kind;
    TPoint Point;
  };
  struct Case {
    const char* Name;
    std::vector<TEvent> Events; // after the press over C
    TPoint Release;
    bool WasDrag;
    int MoveTo;
    bool EraseMark;
    int MarksDrawn;
    const char* Order;
  };
  const TPoint pressed = Over(2);
  const TPoint nudged{pressed.X + 4, pressed.Y};    // under the threshold
  const TPoint pastThreshold{pressed.X + 6, pressed.Y}; // still over C
  const auto move = [](TPoint point) { return TEvent{TKind::Move, point}; };
  const Case cases[] = {
      {"a click", {}, pressed, false, -1, false, 0, "ABCDEFGHIJKL"},
      {"moves under the threshold stay a click", {move(nudged), move(Over(2))}, Over(2), false, -1, false, 0,
       "ABCDEFGHIJKL"},
      {"a drag onto E drops below it", {move(pastThreshold), move(Over(4))}, Over(4), true, 4, true, 2, "ABDECFGHIJKL"},
      {"a drag onto A drops above it", {move(Over(0))}, Over(0), true, 0, true, 1, "CABDEFGHIJKL"},
      {"a drag onto B's first row drops above B", {move({40, 12})}, {40, 12}, true, 1, true, 1, "ACBDEFGHIJKL"},
      {"below the last item goes to the end", {move({40, 149})}, {40, 149}, true, 11, true, 1, "ABDEFGHIJKLC"},
      {"the last place the pointer is counts", {move(Over(0)), move(Over(9)), move(Over(3))}, Over(3), true, 3, true,
       3, "ABDCEFGHIJKL"},
      {"past the threshold and back onto its own place nothing moves",
       {move(Over(4)), move(pressed)}, pressed, true, -1, true, 2, "ABCDEFGHIJKL"},
      {"released outside the list nothing moves", {move(Over(4)), move({40, 200})}, {40, 200}, true, -1, true, 2,
       "ABCDEFGHIJKL"},
      {"Esc ends the drag: later moves draw nothing and the release drops nothing",
       {move(Over(4)), {TKind::Cancel, {}}, move(Over(0))}, Over(0), true, -1, false, 1, "ABCDEFGHIJKL"},
      {"Esc before the threshold does nothing", {{TKind::Cancel, {}}, move(nudged)}, nudged, false, -1, false, 0,
       "ABCDEFGHIJKL"},
  };
  const std::vector<TRect> rows = Rows(12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOrderDragGesture gesture;
    gesture.Press(pressed);
    EXPECT_TRUE(gesture.IsActive());
    int marksDrawn = 0;
    for (const TEvent& event : c.Events) {
      if (event.Kind == TKind::Cancel) {
        gesture.Cancel();
        continue;
      }
      const TMarkChange change = gesture.Move(rows, Client, event.Point, 2);
      marksDrawn += change.Draw ? 1 : 0;
    }
    const TOrderDragGesture::TRelease release = gesture.Release(rows, Client, c.Release, 2);
    EXPECT_EQ(release.WasDrag, c.WasDrag);
    EXPECT_EQ(release.MoveTo, c.MoveTo);
    EXPECT_EQ(release.EraseMark, c.EraseMark);
    EXPECT_EQ(marksDrawn, c.MarksDrawn);
    EXPECT_FALSE(gesture.IsActive());
    std::vector<std::string> order;
    for (const char* letter = "ABCDEFGHIJKL"; *letter != '\0'; ++letter) order.emplace_back(1, *letter);
    release.Reorder(order);
    std::string letters;
    for (const std::string& item : order) letters += item;
    EXPECT_EQ(letters, c.Order);
  }
}

TEST(OrderDragGesture, PointerTakenByAnotherWindowEndsThePress) {
  const std::vector<TRect> rows = Rows(12);
  TOrderDragGesture gesture;
  gesture.Press(Over(2));
  // Abandon ends the press either way; its result only tells whether a mark has to be erased.
  EXPECT_FALSE(gesture.Abandon()) << "no mark was shown";
  EXPECT_FALSE(gesture.IsActive());

  gesture.Press(Over(2));
  gesture.Move(rows, Client, Over(5), 2);
  EXPECT_TRUE(gesture.IsDragging());
  EXPECT_TRUE(gesture.Abandon()) << "the mark must go";
  EXPECT_FALSE(gesture.IsActive());
  // A new press starts afresh: its first mark erases nothing.
  gesture.Press(Over(2));
  const TMarkChange change = gesture.Move(rows, Client, Over(7), 2);
  EXPECT_FALSE(change.Erase);
  EXPECT_TRUE(change.Draw);
}

} // namespace
