// The column-order list's drag and drop, driven by mouse events on the list as a user would:
// the drag threshold, the insertion mark, and where the dropped column lands.
#include <QTest>
#include <memory>

#include "DialogTestFixtures.h"
#include "Morvik_Function_Unit.h"

using namespace Qt::StringLiterals;

namespace {

// Drives the column-order list with simulated mouse and key events and checks the selected row,
// the insertion mark and the resulting column order. Qt Test calls init before and cleanup after
// each test function and each data row, so every case starts from a new form. Press, Move and
// Release send viewport points, mostly computed from the items' rectangles, through the list
// pointer that init sets.
enum class TBand { Top, Bottom };

} // namespace

Q_DECLARE_METATYPE(TBand)

class OrderListTest : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();

  void dropPlacesTheDraggedColumn_data();
  void dropPlacesTheDraggedColumn();
  void threshold();
  void pressWithoutMoveOnlySelects();
  void oneMarkFollowsThePointer();
  void escapeCancels();

private:
  QPoint Centre(int row) const { return List->visualItemRect(List->item(row)).center(); }
  QRect Band(int row, TBand band) const;
  QWidget* Mark() const { return Form->findChild<QWidget*>(u"m_DropMarkView"_s); }
  QList<QWidget*> VisibleMarks() const;
  void Press(int row) { QTest::mousePress(List->viewport(), Qt::LeftButton, {}, Centre(row)); }
  void Move(const QPoint& pos) { QTest::mouseMove(List->viewport(), pos); }
  void Release(const QPoint& pos) { QTest::mouseRelease(List->viewport(), Qt::LeftButton, {}, pos); }
  int Selected() const { return List->selectedItems().isEmpty() ? -1 : List->row(List->selectedItems().first()); }

  std::unique_ptr<fx::TTempDir> Dir;
  std::unique_ptr<TMainForm> Form;
  QListWidget* List = nullptr;
};

void OrderListTest::init() {
  Dir = std::make_unique<fx::TTempDir>();
  IniFileName = *Dir / "brelm-unlock.Ini";
  Form = std::make_unique<TMainForm>();
  // Widgets in a window that is not shown report isVisible as false, and VisibleMarks would then
  // find no mark.
  Form->show();
  QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
  List = Form->m_OutOrderListBox;
}

void OrderListTest::cleanup() {
  Form.reset();
  Dir.reset();
}

QRect OrderListTest::Band(int row, TBand band) const {
  const QRect item = List->visualItemRect(List->item(row));
  // QRect::bottom() is the last pixel row inside the item, so the two-pixel band starts one above
  // it: an item with top 24 and height 12 has bottom() 35 and its band on rows 34 and 35.
  const int top = band == TBand::Top ? item.top() : item.bottom() - 1;
  return QRect(0, top, List->viewport()->width(), 2);
}

QList<QWidget*> OrderListTest::VisibleMarks() const {
  QList<QWidget*> marks;
  for (QWidget* child : List->viewport()->findChildren<QWidget*>(u"m_DropMarkView"_s))
    if (child->isVisible()) marks << child;
  return marks;
}

// Columns A to E are the first five of the catalogue; C (row 2) is dragged.
void OrderListTest::dropPlacesTheDraggedColumn_data() {
  QTest::addColumn<QString>("where");
  QTest::addColumn<int>("target");
  QTest::addColumn<TBand>("band");
  QTest::addColumn<QList<int>>("order");
  QTest::newRow("over A: above") << u"A"_s << 0 << TBand::Top << QList<int>{2, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  QTest::newRow("over C itself") << u"C"_s << 2 << TBand::Bottom << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // Taking column 2 out moves 3 and 4 up to rows 2 and 3; it goes in below 4, at row 4.
  QTest::newRow("over E: below") << u"E"_s << 4 << TBand::Bottom << QList<int>{0, 1, 3, 4, 2, 5, 6, 7, 8, 9, 10, 11};
  QTest::newRow("below the last item") << u"below"_s << 11 << TBand::Bottom
                                       << QList<int>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2};
  // Beside the list the mark stays under the last row, yet a release there leaves the order alone.
  QTest::newRow("outside the list: no drop") << u"outside"_s << 11 << TBand::Bottom
                                             << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
}

void OrderListTest::dropPlacesTheDraggedColumn() {
  QFETCH(QString, where);
  QFETCH(int, target);
  QFETCH(TBand, band);
  QFETCH(QList<int>, order);
  QPoint pos;
  if (where == u"A"_s) pos = Centre(0);
  else if (where == u"C"_s) pos = Centre(2);
  else if (where == u"E"_s) pos = Centre(4);
  else if (where == u"below"_s) pos = QPoint(Centre(0).x(), List->viewport()->height() - 1);
  else pos = QPoint(List->width() + 20, Centre(4).y());
  // Without blank space under the last row the point would hit an item, and the case would no
  // longer test a drop below the list's items.
  if (where == u"below"_s) QVERIFY(pos.y() > List->visualItemRect(List->item(11)).bottom());

  Press(2);
  QCOMPARE(Selected(), 2);
  // Crosses the drag threshold while still over C; in the C case the next move returns to the
  // press point and could not start a drag by itself.
  Move(Centre(2) + QPoint(6, 0));
  Move(pos);
  QCOMPARE(VisibleMarks(), QList<QWidget*>{Mark()});
  QCOMPARE(Mark()->geometry(), Band(target, band));
  QCOMPARE(Selected(), 2);

  Release(pos);
  QCOMPARE(fx::ListedColumns(*List), order);
  QVERIFY(VisibleMarks().isEmpty());
}

void OrderListTest::threshold() {
  // After a drag, the next press starts afresh.
  Press(6);
  Move(Centre(8));
  Release(Centre(8));

  Press(2);
  Move(Centre(2) + QPoint(4, 0));
  QVERIFY(VisibleMarks().isEmpty());
  // One pixel from the last move but five from the press: the distance counts from the press.
  Move(Centre(2) + QPoint(5, 0));
  QCOMPARE(VisibleMarks(), QList<QWidget*>{Mark()});
  QCOMPARE(Mark()->geometry(), Band(2, TBand::Bottom));
  Release(Centre(2) + QPoint(5, 0));
}

void OrderListTest::pressWithoutMoveOnlySelects() {
  const QList<int> before = fx::ListedColumns(*List);
  Press(3);
  Move(Centre(3) + QPoint(2, 3));
  Release(Centre(3) + QPoint(2, 3));
  QCOMPARE(Selected(), 3);
  QCOMPARE(fx::ListedColumns(*List), before);
  QVERIFY(VisibleMarks().isEmpty());
}

void OrderListTest::oneMarkFollowsThePointer() {
  Press(5);
  Move(Centre(3));
  QCOMPARE(Mark()->geometry(), Band(3, TBand::Top));
  // Within the same item nothing moves.
  Move(Centre(3) + QPoint(10, 2));
  // The pointer is now below the row's centre, yet the mark keeps to the top edge: the side
  // follows from dragging upwards, not from the half of the row under the pointer.
  QCOMPARE(Mark()->geometry(), Band(3, TBand::Top));
  // To another item: the old mark goes, the new one is the only one shown.
  Move(Centre(7));
  QCOMPARE(VisibleMarks(), QList<QWidget*>{Mark()});
  QCOMPARE(Mark()->geometry(), Band(7, TBand::Bottom));
  // Moving never changes which item is dragged.
  QCOMPARE(Selected(), 5);
  Release(Centre(7));
  QCOMPARE(fx::ListedColumns(*List), (QList<int>{0, 1, 2, 3, 4, 6, 7, 5, 8, 9, 10, 11}));
  QCOMPARE(Selected(), 7);
}

void OrderListTest::escapeCancels() {
  Press(2);
  Move(Centre(0));
  QCOMPARE(VisibleMarks().size(), 1);
  QTest::keyClick(List, Qt::Key_Escape);
  QVERIFY(VisibleMarks().isEmpty());
  // If the drag outlived the cancel, this move and release would give the order 0, 2, 1, 3 and so
  // on.
  Move(Centre(1));
  Release(Centre(1));
  QCOMPARE(fx::ListedColumns(*List), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  QCOMPARE(Selected(), 2);
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(OrderListTest)
#include "OrderListTest.moc"
