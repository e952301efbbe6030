// The list's row event: raised once after every change of the rows, never for cell changes or
// selection changes, so that code keeping a row index can find its row again by id.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/ui/ListBox.h"
#include "ui_test_support.h"

using namespace fw;

// Each AddRow raises one event and the SetCell on column 1 raises none, so three rows give 3.
TEST(UiListBoxRows, RowsChangedFollowsEveryChangeOfTheRowsAndNothingElse) {
  uitest::TestWindow w;
  auto& list = w.AddControl<ListBox>("Listbox1");
  int events = 0;
  list.RowsChanged = [&] { ++events; };
  for (const char* name : {"b", "a", "c"}) {
    list.AddRow(name);
    list.SetCell(list.LastIndex(), 1, name);
  }
  EXPECT_EQ(events, 3);

  struct Step {
    const char* what;
    std::function<void()> act;
    int expected;  // events raised by the step
  };
  const std::vector<Step> steps = {
      {"insert", [&] { list.InsertRow(1, "x"); }, 1},
      {"remove", [&] { list.RemoveRow(1); }, 1},
      {"move", [&] { list.MoveRow(0, 2); }, 1},
      {"move in place", [&] { list.MoveRow(1, 1); }, 0},
      {"sort", [&] {
         list.SetSortedColumn(1);
         list.SetColumnSortDirection(1, ListBox::SortAscending);
         list.Sort();
       }, 1},
      {"cell text, check, tag", [&] {
         list.SetCell(0, 0, "y");
         list.SetCellType(0, 0, ListBox::TypeCheckbox);
         list.SetCellCheck(0, 0, true);
         list.SetCellTag(0, 1, std::string("record"));
       }, 0},
      {"selection", [&] { list.SetListIndex(2); }, 0},
      {"row height", [&] { list.SetDefaultRowHeight(32); }, 0},
      {"empty", [&] { list.DeleteAllRows(); }, 1},
  };
  // Each step is measured by the events it adds. A move to the same index raises none, and
  // emptying counts as one change.
  for (const auto& step : steps) {
    const int before = events;
    step.act();
    EXPECT_EQ(events - before, step.expected) << step.what;
  }
}

// The handler asks for the row's position by id from inside the event. "first" goes to 1 after the
// insert, to 2 after the move, then is gone (-1).
TEST(UiListBoxRows, TheEventSeesTheRowsAfterTheChange) {
  uitest::TestWindow w;
  auto& list = w.AddControl<ListBox>("Listbox1");
  list.AddRow("first");
  list.AddRow("second");
  const auto id = list.RowId(0);
  std::vector<int> seen;
  list.RowsChanged = [&] { seen.push_back(list.RowWithId(id)); };
  list.InsertRow(0, "new");
  list.MoveRow(1, 2);
  list.RemoveRow(2);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, -1}));
}
