#pragma once

#include <string>
#include <vector>

#include "framework/ui/Control.h"
#include "framework/ui/Tag.h"

namespace fw {

// An editable text with a list of rows to pick from. Change is raised when a row is picked,
// by the user or by code setting ListIndex to another row; TextChange whenever the text
// changes. Adding rows never changes the text or the selection.
class ComboBox : public Control {
 public:
  ComboBox(Window& owner, const std::string& name);
  const char* ClassName() const override { return "ComboBox"; }

  void AddRow(const std::string& text);
  void SetInitialValue(const std::string& rows);
  void InsertRow(int index, const std::string& text);
  void RemoveRow(int index);
  void DeleteAllRows();
  int ListCount() const { return static_cast<int>(rows_.size()); }
  std::string List(int index) const;
  const fw::Tag& RowTag(int index) const;
  void SetRowTag(int index, fw::Tag tag);

  int ListIndex() const { return listIndex_; }
  void SetListIndex(int index);
  std::string Text() const;
  void SetText(const std::string& text);
  // Completion of typed text from the rows.
  bool AutoComplete() const { return autoComplete_; }
  void SetAutoComplete(bool on);

  std::function<void()> Change;
  std::function<void()> TextChange;

 private:
  struct Row {
    std::string text;
    fw::Tag tag;
  };
  void Restore();
  void Picked(int index);
  void EditTextChanged();

  std::vector<Row> rows_;
  int listIndex_ = -1;
  std::string text_;
  bool autoComplete_ = true;
};

}  // namespace fw
