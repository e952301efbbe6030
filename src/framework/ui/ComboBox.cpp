/*
 * An editable combo box whose rows, tags, selected index and text live in rows_, listIndex_ and
 * text_ rather than in the toolkit widget. Code changes update these fields first, then touch the
 * widget with its signals blocked and call Restore to write the index and text back. User picks
 * arrive through Picked and typing through EditTextChanged. Each raises TextChange only when the
 * text differs from text_, and Picked raises Change on a new row.
 */
#include "framework/ui/ComboBox.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>

#include "framework/ui/UiInternal.h"
#include "framework/ui/WideListCombo.h"

namespace fw {

using detail::FromQ;
using detail::ToQ;

namespace {
QComboBox* Combo(QWidget* w) { return static_cast<QComboBox*>(w); }
}  // namespace

ComboBox::ComboBox(Window& owner, const std::string& name) : Control(owner, name, new detail::WideListCombo) {
  QComboBox* c = Combo(widget_);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setCurrentIndex(-1);
  WatchWidget(c->lineEdit());
  // The toolkit selects the row that the typed text names whenever the field is left (opening
  // the list leaves it too): that is no pick, and a Change handler that moved the focus would
  // close the list as it opens. Only a choice in the list, or code, selects a row.
  QObject::disconnect(c->lineEdit(), &QLineEdit::editingFinished, c, nullptr);
  QObject::connect(c, &QComboBox::currentIndexChanged, [this](int index) { Picked(index); });
  QObject::connect(c->lineEdit(), &QLineEdit::textChanged, [this] { EditTextChanged(); });
}

// Changes made by code keep the selection and the text the program knows, whatever the toolkit
// does when the first row arrives.
void ComboBox::Restore() {
  // Both the combo and its line edit are blocked, so writing back the program's own values reaches
  // neither Picked nor EditTextChanged.
  QSignalBlocker block(widget_);
  QSignalBlocker blockLine(Combo(widget_)->lineEdit());
  Combo(widget_)->setCurrentIndex(listIndex_);
  Combo(widget_)->setEditText(ToQ(text_));
}

void ComboBox::AddRow(const std::string& text) { InsertRow(ListCount(), text); }

void ComboBox::SetInitialValue(const std::string& rows) {
  for (const auto& row : detail::SplitInitialRows(rows)) AddRow(row);
}

void ComboBox::InsertRow(int index, const std::string& text) {
  if (index < 0 || index > ListCount())
    throw OutOfBoundsException("ComboBox::InsertRow: row " + std::to_string(index) + " in " + Name());
  rows_.insert(rows_.begin() + index, Row{text, {}});
  // Inserting at or before the selected row moves it down: with row 2 selected, inserting at 1
  // makes it row 3, and text_ is unchanged.
  if (listIndex_ >= index) ++listIndex_;
  {
    QSignalBlocker block(widget_);
    QSignalBlocker blockLine(Combo(widget_)->lineEdit());
    Combo(widget_)->insertItem(index, ToQ(text));
  }
  Restore();
}

void ComboBox::RemoveRow(int index) {
  if (index < 0 || index >= ListCount())
    throw OutOfBoundsException("ComboBox::RemoveRow: row " + std::to_string(index) + " in " + Name());
  rows_.erase(rows_.begin() + index);
  // Removing the selected row leaves no selection but keeps text_; rows after it shift up by one.
  if (listIndex_ == index)
    listIndex_ = -1;
  else if (listIndex_ > index)
    --listIndex_;
  {
    QSignalBlocker block(widget_);
    QSignalBlocker blockLine(Combo(widget_)->lineEdit());
    Combo(widget_)->removeItem(index);
  }
  Restore();
}

void ComboBox::DeleteAllRows() {
  rows_.clear();
  listIndex_ = -1;
  {
    QSignalBlocker block(widget_);
    QSignalBlocker blockLine(Combo(widget_)->lineEdit());
    Combo(widget_)->clear();
  }
  Restore();
}

std::string ComboBox::List(int index) const {
  if (index < 0 || index >= ListCount()) throw OutOfBoundsException("ComboBox::List: row out of bounds in " + Name());
  return rows_[index].text;
}

const fw::Tag& ComboBox::RowTag(int index) const {
  if (index < 0 || index >= ListCount()) throw OutOfBoundsException("ComboBox::RowTag: row out of bounds in " + Name());
  return rows_[index].tag;
}

void ComboBox::SetRowTag(int index, fw::Tag tag) {
  if (index < 0 || index >= ListCount())
    throw OutOfBoundsException("ComboBox::SetRowTag: row out of bounds in " + Name());
  rows_[index].tag = std::move(tag);
}

void ComboBox::SetListIndex(int index) {
  // -1 clears the selection; an out-of-range or unchanged index is ignored and raises nothing.
  // Clearing keeps text_ and raises only Change.
  if (index < -1 || index >= ListCount() || index == listIndex_) return;
  listIndex_ = index;
  if (index >= 0) text_ = rows_[index].text;
  Restore();
  // Here TextChange is raised for any selected row, even one whose text matches the current text;
  // TextChange comes before Change.
  if (index >= 0 && TextChange) detail::GuardedVoid("TextChange", TextChange);
  if (Change) detail::GuardedVoid("Change", Change);
}

std::string ComboBox::Text() const { return text_; }

void ComboBox::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Restore();
  if (TextChange) detail::GuardedVoid("TextChange", TextChange);
}

void ComboBox::SetAutoComplete(bool on) {
  autoComplete_ = on;
  QComboBox* c = Combo(widget_);
  if (!on) {
    c->setCompleter(nullptr);
  } else if (!c->completer()) {
    // The completer works over the combo's own model, so rows added later are offered too; it is
    // created only when none is set.
    auto* completer = new QCompleter(c->model(), c);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    c->setCompleter(completer);
  }
}

void ComboBox::Picked(int index) {
  // An index equal to listIndex_ is the echo of a known selection and raises nothing.
  if (index < -1 || index >= ListCount() || index == listIndex_) return;
  listIndex_ = index;
  if (index >= 0) {
    std::string text = rows_[index].text;
    if (text != text_) {
      text_ = text;
      if (TextChange) detail::GuardedVoid("TextChange", TextChange);
    }
  }
  if (Change) detail::GuardedVoid("Change", Change);
}

void ComboBox::EditTextChanged() {
  std::string now = FromQ(Combo(widget_)->lineEdit()->text());
  // After a pick the line edit shows the row's text, so whichever of this and Picked runs second
  // finds it already in text_ and TextChange is not raised twice.
  if (now == text_) return;
  text_ = now;
  if (TextChange) detail::GuardedVoid("TextChange", TextChange);
}

}  // namespace fw
