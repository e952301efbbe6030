// The list box as a data model: cells and typed tags, the hidden sort column, stable row ids,
// moves and sorting that keep rows whole, and when the selection event is raised.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QImage>
#include <QItemSelectionModel>

#include <string>
#include <vector>

#include "framework/ui/ListBox.h"
#include "ui_test_support.h"

using namespace fw;

namespace {

struct Record {
  int duration = 0;
  std::string name;
};

QAbstractItemView* View(ListBox& list) { return static_cast<QAbstractItemView*>(list.Widget()); }

// Three photo-like rows: text, tick in column 0, thumbnail tag (r,0), record tag (r,1), key (r,1).
void Fill(ListBox& list) {
  const char* names[] = {"b.jpg", "A.jpg", "c.jpg"};
  for (int i = 0; i < 3; ++i) {
    list.AddRow(names[i]);
    int r = list.LastIndex();
    list.SetCellType(r, 0, ListBox::TypeCheckbox);
    list.SetCellCheck(r, 0, i != 1);
    list.SetCellTag(r, 0, Picture(4 + i, 4));
    list.SetCellTag(r, 1, Record{100 * (i + 1), names[i]});
    list.SetCell(r, 1, names[i]);
  }
}

}  // namespace

TEST(UiListBox, TagsHoldTypedValuesWithACheckedRead) {
  uitest::TestWindow w;
  auto& list = w.AddControl<ListBox>("Listbox1");
  Fill(list);
  EXPECT_EQ(list.CellTag(1, 1).As<Record>().duration, 200);
  EXPECT_EQ(list.CellTag(2, 0).As<Picture>().Width(), 6);
  EXPECT_THROW(list.CellTag(1, 0).As<Record>(), TypeMismatchException);
  EXPECT_THROW(list.CellTag(1, 5).As<Record>(), TypeMismatchException);  // nothing there
  EXPECT_TRUE(list.CellTag(1, 5).IsNull());
  EXPECT_EQ(list.CellTag(0, 1).TryAs<Picture>(), nullptr);
  Picture shared = list.CellTag(0, 0).As<Picture>();
  EXPECT_EQ(shared, list.CellTag(0, 0).As<Picture>()) << "a picture tag is the same picture, not a copy";
  EXPECT_THROW(list.CellTag(3, 0), OutOfBoundsException);
  EXPECT_THROW(list.SetCell(-1, 0, "x"), OutOfBoundsException);
  // The hidden column is kept, never counted as a displayed column.
  EXPECT_EQ(list.Cell(2, 1), "c.jpg");
  EXPECT_EQ(list.ColumnCount(), 1);
  EXPECT_EQ(View(list)->model()->columnCount(), 1);
}

TEST(UiListBox, InsertRemoveMoveAndSortKeepRowsWholeAndNeverRaiseChange) {
  uitest::TestWindow w;
  auto& list = w.AddControl<ListBox>("Listbox1");
  int changes = 0;
  list.Change = [&] { ++changes; };
  Fill(list);
  const auto idA = list.RowId(1);
  list.SetListIndex(1);  // "A.jpg"
  EXPECT_EQ(changes, 1);

  list.InsertRow(0, "new");
  EXPECT_EQ(list.LastIndex(), 0);
  EXPECT_EQ(list.ListIndex(), 2) << "the selection follows its row";
  list.InsertRow(list.ListCount(), "end");  // index == count appends
  EXPECT_EQ(list.List(4), "end");
  EXPECT_EQ(list.LastIndex(), 4);
  list.RemoveRow(0);
  list.RemoveRow(3);
  EXPECT_EQ(list.ListIndex(), 1);

  list.MoveRow(1, 2);  // A.jpg to the end, whole
  EXPECT_EQ(list.List(2), "A.jpg");
  EXPECT_FALSE(list.CellCheck(2, 0));
  EXPECT_EQ(list.CellTag(2, 1).As<Record>().name, "A.jpg");
  EXPECT_EQ(list.RowId(2), idA);
  EXPECT_EQ(list.RowWithId(idA), 2);
  EXPECT_EQ(list.ListIndex(), 2);

  list.SetSortedColumn(1);
  list.SetColumnSortDirection(1, ListBox::SortDescending);
  list.Sort();  // c, b, A: case does not count
  EXPECT_EQ(list.List(0), "c.jpg");
  EXPECT_EQ(list.List(2), "A.jpg");
  EXPECT_EQ(list.ListIndex(), 2);
  list.SetColumnSortDirection(1, ListBox::SortAscending);
  list.Sort();
  EXPECT_EQ(list.List(0), "A.jpg");
  EXPECT_EQ(list.CellTag(0, 0).As<Picture>().Width(), 5);
  EXPECT_EQ(list.CellTag(0, 1).As<Record>().duration, 200);
  EXPECT_EQ(list.ListIndex(), 0);
  EXPECT_EQ(changes, 1);

  list.RemoveRow(0);  // the selected row goes: no row selected, still no event
  EXPECT_EQ(list.ListIndex(), -1);
  EXPECT_EQ(list.RowWithId(idA), -1);
  list.SetListIndex(7);  // no such row
  list.SetListIndex(-1);
  EXPECT_EQ(changes, 1);
  list.SetListIndex(0);
  EXPECT_EQ(changes, 2);
  list.DeleteAllRows();
  EXPECT_EQ(list.ListIndex(), -1);
  EXPECT_EQ(changes, 2);
}

TEST(UiListBox, SortIsStableForEqualKeys) {
  uitest::TestWindow w;
  auto& list = w.AddControl<ListBox>("Listbox1");
  const char* keys[] = {"True", "False", "True", "False"};
  for (int i = 0; i < 4; ++i) {
    list.AddRow(std::to_string(i));
    list.SetCell(i, 1, keys[i]);
  }
  list.SetSortedColumn(1);
  list.SetColumnSortDirection(1, ListBox::SortAscending);
  list.Sort();
  std::vector<std::string> order;
  for (int i = 0; i < 4; ++i) order.push_back(list.List(i));
  EXPECT_EQ(order, (std::vector<std::string>{"1", "3", "0", "2"}));
}

TEST(UiListBox, UserSelectionRaisesChangeAndCheckBoxClickTogglesWithoutSelecting) {
  uitest::TestWindow w;
  auto& list = w.AddControl<ListBox>("Listbox1");
  list.SetBounds(0, 0, 300, 200);
  list.SetDefaultRowHeight(40);
  Fill(list);
  int changes = 0, doubles = 0;
  std::vector<int> actions;
  list.Change = [&] { ++changes; };
  list.CellAction = [&](int row, int column) {
    actions.push_back(row);
    EXPECT_EQ(column, 0);
  };
  list.DoubleClick = [&] { ++doubles; };
  QWidget* viewport = static_cast<QAbstractScrollArea*>(list.Widget())->viewport();
  uitest::Press(viewport, QPoint(150, 40 + 20));  // row 1, away from the box
  EXPECT_EQ(list.ListIndex(), 1);
  EXPECT_EQ(changes, 1);
  uitest::Press(viewport, QPoint(150, 40 + 20));  // the same row again
  EXPECT_EQ(changes, 1);
  uitest::Press(viewport, QPoint(10, 20));  // the box of row 0, ticked: unticked, not selected
  EXPECT_FALSE(list.CellCheck(0, 0));
  EXPECT_EQ(list.ListIndex(), 1);
  uitest::Press(viewport, QPoint(10, 40 + 20));
  EXPECT_TRUE(list.CellCheck(1, 0));
  EXPECT_EQ(actions, (std::vector<int>{0, 1}));
  uitest::DoubleClick(viewport, QPoint(150, 80 + 20));
  EXPECT_EQ(list.ListIndex(), 2);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(changes, 2);
}

// Locked rows: the user's clicks on the boxes tick nothing and no row can be dragged, while the
// selection and the code's own changes go on.
TEST(UiListBox, LockedRowsRefuseTicksAndDragsButKeepTheSelection) {
  uitest::TestWindow w;
  auto& list = w.AddControl<ListBox>("Listbox1");
  list.SetBounds(0, 0, 300, 200);
  list.SetDefaultRowHeight(40);
  list.SetEnableDragReorder(true);
  Fill(list);
  int actions = 0;
  list.CellAction = [&](int, int) { ++actions; };
  QWidget* viewport = static_cast<QAbstractScrollArea*>(list.Widget())->viewport();
  const QAbstractItemModel* model = View(list)->model();
  ASSERT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsDragEnabled);

  list.SetRowsLocked(true);
  uitest::Press(viewport, QPoint(10, 20));  // the box of row 0
  EXPECT_TRUE(list.CellCheck(0, 0));
  EXPECT_EQ(actions, 0);
  EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsDragEnabled);
  uitest::Press(viewport, QPoint(150, 40 + 20));
  EXPECT_EQ(list.ListIndex(), 1);
  list.SetCellCheck(2, 0, false);
  EXPECT_FALSE(list.CellCheck(2, 0));

  list.SetRowsLocked(false);
  uitest::Press(viewport, QPoint(10, 20));
  EXPECT_FALSE(list.CellCheck(0, 0));
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsDragEnabled);
}

TEST(UiListBox, CellPaintDrawsTheCellAndTheCheckBoxStaysOnTop) {
  uitest::TestWindow w;
  auto& list = w.AddControl<ListBox>("Listbox1");
  list.SetBounds(0, 0, 200, 150);
  list.SetDefaultRowHeight(64);
  list.AddRow("hidden text");
  list.SetCellType(0, 0, ListBox::TypeCheckbox);
  list.SetCellCheck(0, 0, true);
  std::vector<std::pair<int, int>> sizes;
  list.CellTextPaint = [&](Graphics& g, int row, int column, int, int) {
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    sizes.emplace_back(g.Width(), g.Height());
    g.SetForeColor(RGB(255, 0, 0));
    g.FillRect(0, 0, g.Width(), g.Height());
    return true;
  };
  QWidget* viewport = static_cast<QAbstractScrollArea*>(list.Widget())->viewport();
  QImage shot = viewport->grab().toImage();
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().second, 64);
  EXPECT_EQ(QColor(shot.pixel(150, 32)), QColor(255, 0, 0)) << "the handler's drawing is on screen";
  EXPECT_NE(QColor(shot.pixel(10, 32)), QColor(255, 0, 0)) << "the check box is drawn over it";

  list.SetDefaultRowHeight(32);
  sizes.clear();
  viewport->grab();
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().second, 32);
}

TEST(UiListBox, SecondaryClickSelectsTheRowUnderThePointerBeforeTheMenu) {
  uitest::TestWindow w;
  auto& list = w.AddControl<ListBox>("Listbox1");
  list.SetBounds(0, 0, 300, 200);
  list.SetDefaultRowHeight(40);
  Fill(list);  // rows at y 0-39, 40-79, 80-119; empty below
  int changes = 0;
  int selectedAtMenu = -2;
  list.Change = [&] { ++changes; };
  list.ConstructContextualMenu = [&](MenuItem&, int, int) {
    selectedAtMenu = list.ListIndex();
    return true;  // no menu shown
  };
  QWidget* viewport = static_cast<QAbstractScrollArea*>(list.Widget())->viewport();
  struct Case {
    int before;
    QPoint at;
    int after;
    int changes;
  };
  const Case cases[] = {
      {-1, {150, 60}, 1, 1},   // no selection: the row clicked
      {0, {150, 100}, 2, 1},   // another row
      {1, {150, 60}, 1, 0},    // the selected row itself
      {1, {150, 170}, 1, 0},   // the empty area keeps the selection
      {-1, {150, 170}, -1, 0},
      {2, {10, 20}, 0, 1},     // on a check box: the row, and the box keeps its state
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.at.y()));
    list.SetListIndex(c.before);
    changes = 0;
    selectedAtMenu = -2;
    const bool ticked = list.CellCheck(0, 0);
    uitest::Press(viewport, c.at, Qt::RightButton);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, c.at, viewport->mapToGlobal(c.at));
    QApplication::sendEvent(viewport, &menu);
    EXPECT_EQ(selectedAtMenu, c.after);
    EXPECT_EQ(list.ListIndex(), c.after);
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(list.CellCheck(0, 0), ticked);
  }
}

// A text the list shows cut shows whole in its tool tip; a help tag set by the program (a
// drawing handler's, say) takes its place; a column made as wide as its widest text cuts none.
TEST(UiListBox, CutTextsShowWholeInTheirToolTip) {
  uitest::TestWindow w;
  auto& list = w.AddControl<ListBox>("Listbox2");
  list.SetBounds(0, 0, 300, 200);
  list.SetColumnCount(2);
  list.SetColumnWidths("50%,*");
  const std::vector<std::string> names = {"Make", "PhotometricInterpretation PhotometricInterpretation",
                                          "FocalPlaneResolutionUnit"};
  for (const std::string& n : names) {
    list.AddRow(n);
    list.SetCell(list.LastIndex(), 1, "x");
  }
  w.Show();
  EXPECT_EQ(list.CellToolTip(0, 0), "");
  EXPECT_EQ(list.CellToolTip(1, 0), names[1]);
  EXPECT_EQ(View(list)->model()->data(View(list)->model()->index(1, 0), Qt::ToolTipRole).toString().toStdString(),
            names[1]) << "what the view shows when the pointer rests on the cell";
  EXPECT_FALSE(View(list)->model()->data(View(list)->model()->index(0, 0), Qt::ToolTipRole).isValid());

  list.SetCellHelpTag(0, 0, "Fabricant de l'appareil");
  EXPECT_EQ(list.CellHelpTag(0, 0), "Fabricant de l'appareil");
  EXPECT_EQ(list.CellToolTip(0, 0), "Fabricant de l'appareil");
  list.SetCellHelpTag(0, 0, "");
  EXPECT_EQ(list.CellToolTip(0, 0), "");

  list.SetColumnWidths(std::to_string(list.ColumnTextWidth(0)) + ",*");
  for (int r = 0; r < list.ListCount(); ++r) EXPECT_EQ(list.CellToolTip(r, 0), "") << names[r] << " is whole";
  list.SetColumnWidths(std::to_string(list.ColumnTextWidth(0) - 8) + ",*");
  EXPECT_EQ(list.CellToolTip(1, 0), names[1]) << "a little narrower cuts the widest again";
}
