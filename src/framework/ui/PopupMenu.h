#pragma once

#include <string>
#include <vector>

#include "framework/ui/Control.h"
#include "framework/ui/Tag.h"

namespace fw {

// A popup list of rows with at most one selected row (ListIndex, -1 for none).
//
// Adding, inserting or removing rows never selects a row and never raises Change; removing the
// selected row leaves no row selected. Change is raised when the user picks another row and
// when code sets ListIndex to another row, inside the setter. Setting a row that does not
// exist changes nothing and is no error.
class PopupMenu : public Control {
 public:
  PopupMenu(Window& owner, const std::string& name);
  const char* ClassName() const override { return "PopupMenu"; }

  void AddRow(const std::string& text);
  void AddRow(const std::string& text, fw::Tag tag);
  // Design-time rows: one row per line ("\n", "\r\n" or "\r"); a last empty line makes no row.
  void SetInitialValue(const std::string& rows);
  void InsertRow(int index, const std::string& text);
  void RemoveRow(int index);
  void DeleteAllRows();
  int ListCount() const { return static_cast<int>(rows_.size()); }
  // Text of row `index`; OutOfBoundsException outside 0..ListCount-1.
  std::string List(int index) const;
  void SetList(int index, const std::string& text);
  const fw::Tag& RowTag(int index) const;
  void SetRowTag(int index, fw::Tag tag);

  int ListIndex() const { return listIndex_; }
  void SetListIndex(int index);
  // Text of the selected row, "" when none.
  std::string Text() const;
  // That text as the closed popup shows it: shortened with "…" when it is wider than the face.
  std::string FaceText() const;
  // What resting the pointer on the popup shows: its help tag, else the whole text when the
  // face shows it shortened, else "" (nothing).
  std::string ToolTipText() const;

  std::function<void()> Change;

 private:
  struct Row {
    std::string text;
    fw::Tag tag;
  };
  void CheckIndex(int index, const char* what) const;
  void SyncWidgetIndex();
  void UserPicked(int index);

  std::vector<Row> rows_;
  int listIndex_ = -1;
};

}  // namespace fw
