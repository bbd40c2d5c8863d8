// The main window's layout table: each control placed once, inside the client area and clear
// of the others, the status bar along the bottom edge, and Tab reaching exactly the controls
// the user works with.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "LayoutUnit.h"
#include "RunViewUnit.h"

namespace {

bool Overlap(const TPlace& a, const TPlace& b) {
  return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
         b.Top < a.Top + a.Height;
}

TEST(DialogLayout, EveryControlHasOneRow) {
  for (std::size_t i = 0; i < DialogControlCount; ++i) {
    const auto control = static_cast<TDialogControl>(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(std::count_if(DialogLayout.begin(), DialogLayout.end(),
                            [control](const TControlLayout& row) { return row.Control == control; }),
              1);
  }
}

TEST(DialogLayout, ControlsLieInsideTheClientAreaApart) {
  for (std::size_t i = 0; i < DialogLayout.size(); ++i) {
    const TPlace& place = DialogLayout[i].Place;
    SCOPED_TRACE(i);
    EXPECT_GT(place.Width, 0);
    EXPECT_GT(place.Height, 0);
    EXPECT_GE(place.Left, 0);
    EXPECT_GE(place.Top, 0);
    EXPECT_LE(place.Left + place.Width, DialogClientWidth);
    EXPECT_LE(place.Top + place.Height, DialogClientHeight);
    for (std::size_t j = i + 1; j < DialogLayout.size(); ++j)
      EXPECT_FALSE(Overlap(place, DialogLayout[j].Place)) << "row " << j;
  }
}

TEST(DialogLayout, StatusBarIsDockedAtTheBottom) {
  const auto row = std::find_if(DialogLayout.begin(), DialogLayout.end(),
                                [](const TControlLayout& r) { return r.Control == TDialogControl::StatusBar; });
  ASSERT_NE(row, DialogLayout.end());
  EXPECT_EQ(row->Place.Left, 0);
  EXPECT_EQ(row->Place.Width, DialogClientWidth);
  EXPECT_EQ(row->Place.Top + row->Place.Height, DialogClientHeight);
}

// What a run disables is what the user can work with: Tab reaches those and nothing else.
TEST(DialogLayout, TabStopsAreTheControlsARunDisables) {
  std::set<TDialogControl> stops;
  for (const TControlLayout& row : DialogLayout)
    if (row.TabStop) stops.insert(row.Control);
  EXPECT_EQ(stops, std::set<TDialogControl>(RunControlOrder.begin(), RunControlOrder.end()));
  EXPECT_TRUE(DialogLayout.front().TabStop) << "the first control takes the focus at start";
}

} // namespace
