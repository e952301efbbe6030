#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Picture.h"
#include "framework/ui/Control.h"
#include "framework/ui/Tag.h"

namespace fw {

// A list of rows with one or more columns, one row selected at a time (ListIndex, -1 none).
//
// Cells: every row has a text per column, and may hold texts in columns beyond ColumnCount
// that are kept but never drawn (sort keys). Each cell can be a check box (CellType 2, state
// CellCheck) and carries a tag of any type (CellTag) read back with a checked conversion.
//
// Rows have a stable id (RowId) that follows the row through inserts, removals, sorting and
// drag reordering, so that code can find "its" row again after the list moved.
//
// Selection events: Change is raised when the user selects another row (or none) and when code
// sets ListIndex to another row, inside the setter. Adding, inserting, removing, moving and
// sorting rows never raise it: the selection follows its row, and is lost (ListIndex -1) only
// when that row is removed. A secondary click on a row selects it (raising Change) before the
// contextual menu is asked for; on the empty area it leaves the selection as it is.
//
// Row events: RowsChanged is raised after every change of the rows themselves, by code or by
// the user: a row added, inserted or removed, the list emptied, a row moved (MoveRow or a drag)
// and a sort. Code that keeps row indexes finds its rows again there by their ids.
//
// Painting: CellTextPaint, when bound, draws each cell in a drawing context the size of the
// cell (origin at its top-left corner) that starts filled with the row's background; returning
// true leaves out the list's own text. A check box cell keeps its box drawn on top, and a
// selected row keeps a selection frame.
class ListBox : public Control {
 public:
  enum CellTypes { TypeDefault = 0, TypeNormal = 1, TypeCheckbox = 2 };
  enum SortDirections { SortDescending = -1, SortNone = 0, SortAscending = 1 };

  ListBox(Window& owner, const std::string& name);
  ~ListBox() override;
  const char* ClassName() const override { return "ListBox"; }

  // Columns.
  int ColumnCount() const { return columnCount_; }
  void SetColumnCount(int count);
  // Xojo-style widths, comma separated: pixels ("120"), percent of the width ("40%") or a
  // share of what is left ("*", "2*"). Missing entries share what is left equally.
  void SetColumnWidths(const std::string& widths);
  int ColumnType(int column) const;
  void SetColumnType(int column, int type);
  bool HasHeading() const { return hasHeading_; }
  void SetHasHeading(bool on);
  void SetHeading(int column, const std::string& text);

  // Rows.
  void AddRow(const std::string& text);
  void AddRow(const std::vector<std::string>& cells);
  // Inserts at `row`, moving that row and those below down; `row` == ListCount appends.
  void InsertRow(int row, const std::string& text, int indent = 0);
  void RemoveRow(int row);
  void DeleteAllRows();
  int ListCount() const;
  // The row made by the last AddRow or InsertRow (-1 before any).
  int LastIndex() const { return lastIndex_; }
  // Moves a row whole (texts, check boxes, tags, id) so that it ends at index `to`.
  void MoveRow(int from, int to);

  // Cells. Any column from 0 up is accepted, displayed or not.
  std::string List(int row) const { return Cell(row, 0); }
  void SetList(int row, const std::string& text) { SetCell(row, 0, text); }
  std::string Cell(int row, int column) const;
  void SetCell(int row, int column, const std::string& text);
  int CellType(int row, int column) const;
  void SetCellType(int row, int column, int type);
  bool CellCheck(int row, int column) const;
  void SetCellCheck(int row, int column, bool checked);
  // 0 default, 1 left, 2 centre, 3 right.
  int CellAlignment(int row, int column) const;
  void SetCellAlignment(int row, int column, int alignment);
  const fw::Tag& CellTag(int row, int column) const;
  void SetCellTag(int row, int column, fw::Tag tag);
  // Help tags (tool tips): the text shown when the pointer rests on a cell. A cell without one
  // whose text the list shows cut shows its whole text. CellToolTip is what the cell shows, ""
  // for nothing. Setting a help tag redraws nothing, so a CellTextPaint handler may set it.
  const std::string& CellHelpTag(int row, int column) const;
  void SetCellHelpTag(int row, int column, const std::string& text);
  std::string CellToolTip(int row, int column) const;
  // The width in pixels a column needs to show its widest text whole, the cell's margins and
  // check box included.
  int ColumnTextWidth(int column) const;
  const fw::Tag& RowTag(int row) const;
  void SetRowTag(int row, fw::Tag tag);

  // Stable ids.
  std::int64_t RowId(int row) const;
  // The row that has this id now, or -1.
  int RowWithId(std::int64_t id) const;

  // Selection.
  int ListIndex() const;
  void SetListIndex(int row);
  bool Selected(int row) const { return row >= 0 && row == ListIndex(); }
  void SetSelected(int row, bool selected);

  // Sorting: by the text of SortedColumn in that column's direction, case not significant,
  // rows with equal keys keeping their order. A direction of none sorts ascending.
  int SortedColumn() const { return sortedColumn_; }
  void SetSortedColumn(int column) { sortedColumn_ = column; }
  int ColumnSortDirection(int column) const;
  void SetColumnSortDirection(int column, int direction);
  void Sort();

  // Look.
  // Height of every row in pixels; -1 for the default of the font.
  int DefaultRowHeight() const { return defaultRowHeight_; }
  int RowHeight() const;
  void SetDefaultRowHeight(int height);
  // 0 none, otherwise lines between rows.
  int GridLinesHorizontal() const { return gridHorizontal_; }
  void SetGridLinesHorizontal(int style);
  bool EnableDragReorder() const { return dragReorder_; }
  void SetEnableDragReorder(bool on);
  // While the rows are locked the user cannot change them: a click on a check box ticks
  // nothing and no row can be dragged elsewhere. Selecting, scrolling, double clicks and
  // contextual menus go on, and code changes the rows as ever.
  bool RowsLocked() const { return rowsLocked_; }
  void SetRowsLocked(bool locked) { rowsLocked_ = locked; }
  int ScrollPosition() const;
  void SetScrollPosition(int row);
  // Redraws one cell (column -1: the whole row).
  void InvalidateCell(int row, int column);
  void Refresh() override;

  // Events.
  std::function<void()> Change;
  std::function<void()> DoubleClick;
  std::function<bool(fw::Graphics& g, int row, int column, int x, int y)> CellTextPaint;
  // A click in a cell, in cell coordinates; returning true skips the list's own handling.
  std::function<bool(int row, int column, int x, int y)> CellClick;
  // The user toggled a check box cell.
  std::function<void(int row, int column)> CellAction;
  // The rows were added, removed, moved or sorted (see above).
  std::function<void()> RowsChanged;

  struct Impl;  // layer-internal
  void LayoutColumns();

 private:
  friend struct Impl;
  struct CellData;
  struct Row;
  Row& RowAt(int row, const char* what);
  const Row& RowAt(int row, const char* what) const;
  CellData& CellAt(int row, int column, const char* what);
  const CellData* FindCell(int row, int column, const char* what) const;
  void SelectionChangedByUser(int row);
  void SyncViewSelection();
  void IndexChanged();
  void RowsWereChanged();

  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<Row>> rows_;
  std::int64_t nextId_ = 1;
  std::int64_t selectedId_ = 0;
  int columnCount_ = 1;
  std::vector<int> columnTypes_;
  std::vector<int> sortDirections_;
  int sortedColumn_ = 0;
  int lastIndex_ = -1;
  int defaultRowHeight_ = -1;
  int gridHorizontal_ = 0;
  bool dragReorder_ = false;
  bool rowsLocked_ = false;
  bool hasHeading_ = false;
};

}  // namespace fw
