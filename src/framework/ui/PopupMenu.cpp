/*
 * Keeps the rows (text and tag) and the selected index in its own fields as the source of truth,
 * and mirrors every change into a combo widget with its signals blocked. As a result the widget's
 * index-changed signal only reports the user's picks, which go to UserPicked. SetListIndex raises
 * Change itself when code selects another row.
 */
#include "framework/ui/PopupMenu.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "framework/ui/UiInternal.h"
#include "framework/ui/WideListCombo.h"

namespace fw {

using detail::ToQ;

namespace {
QComboBox* Combo(QWidget* w) { return static_cast<QComboBox*>(w); }
}  // namespace

PopupMenu::PopupMenu(Window& owner, const std::string& name) : Control(owner, name, new detail::WideListCombo) {
  // Starts with nothing selected, matching listIndex_ of -1.
  Combo(widget_)->setCurrentIndex(-1);
  // Every change made by code happens with the widget's signals blocked, so this only hears
  // the user.
  QObject::connect(Combo(widget_), &QComboBox::currentIndexChanged, [this](int index) { UserPicked(index); });
}

void PopupMenu::CheckIndex(int index, const char* what) const {
  if (index < 0 || index >= ListCount())
    throw OutOfBoundsException(std::string("PopupMenu::") + what + ": row " + std::to_string(index) +
                               " of " + std::to_string(ListCount()) + " in " + Name());
}

void PopupMenu::SyncWidgetIndex() {
  QSignalBlocker block(widget_);
  Combo(widget_)->setCurrentIndex(listIndex_);
}

void PopupMenu::AddRow(const std::string& text) { InsertRow(ListCount(), text); }

void PopupMenu::AddRow(const std::string& text, fw::Tag tag) {
  AddRow(text);
  rows_.back().tag = std::move(tag);
}

void PopupMenu::SetInitialValue(const std::string& rows) {
  for (const auto& row : detail::SplitInitialRows(rows)) AddRow(row);
}

void PopupMenu::InsertRow(int index, const std::string& text) {
  if (index < 0 || index > ListCount())
    throw OutOfBoundsException("PopupMenu::InsertRow: row " + std::to_string(index) + " in " + Name());
  rows_.insert(rows_.begin() + index, Row{text, {}});
  // The selection follows its row: with row 2 selected, inserting at 1 or at 2 makes it 3, and
  // inserting at 3 leaves it at 2.
  if (listIndex_ >= index) ++listIndex_;
  {
    QSignalBlocker block(widget_);
    Combo(widget_)->insertItem(index, ToQ(text));
  }
  // Re-applies listIndex_ after the insert, because the widget may have moved its own current
  // index and the two must stay in step.
  SyncWidgetIndex();
}

void PopupMenu::RemoveRow(int index) {
  CheckIndex(index, "RemoveRow");
  rows_.erase(rows_.begin() + index);
  // Removing the selected row leaves none selected; removing a row above it shifts the index up,
  // so with row 4 selected, removing row 1 makes it 3.
  if (listIndex_ == index)
    listIndex_ = -1;
  else if (listIndex_ > index)
    --listIndex_;
  {
    QSignalBlocker block(widget_);
    Combo(widget_)->removeItem(index);
  }
  SyncWidgetIndex();
}

void PopupMenu::DeleteAllRows() {
  rows_.clear();
  listIndex_ = -1;
  QSignalBlocker block(widget_);
  Combo(widget_)->clear();
  Combo(widget_)->setCurrentIndex(-1);
}

std::string PopupMenu::List(int index) const {
  CheckIndex(index, "List");
  return rows_[index].text;
}

void PopupMenu::SetList(int index, const std::string& text) {
  CheckIndex(index, "SetList");
  rows_[index].text = text;
  QSignalBlocker block(widget_);
  Combo(widget_)->setItemText(index, ToQ(text));
}

const fw::Tag& PopupMenu::RowTag(int index) const {
  CheckIndex(index, "RowTag");
  return rows_[index].tag;
}

void PopupMenu::SetRowTag(int index, fw::Tag tag) {
  CheckIndex(index, "SetRowTag");
  rows_[index].tag = std::move(tag);
}

void PopupMenu::SetListIndex(int index) {
  // -1 is accepted and clears the selection; any other index outside the rows is ignored silently,
  // and picking the same row again raises no Change.
  if (index < -1 || index >= ListCount()) return;  // no such row: nothing changes
  if (index == listIndex_) return;
  listIndex_ = index;
  SyncWidgetIndex();
  if (Change) detail::GuardedVoid("Change", Change);
}

std::string PopupMenu::Text() const { return listIndex_ >= 0 ? rows_[listIndex_].text : std::string(); }

std::string PopupMenu::FaceText() const {
  return detail::FromQ(static_cast<const detail::WideListCombo*>(widget_)->FaceText());
}

std::string PopupMenu::ToolTipText() const {
  return detail::FromQ(static_cast<const detail::WideListCombo*>(widget_)->ToolTipText());
}

void PopupMenu::UserPicked(int index) {
  // The widget already shows the picked index, so only the field is updated; the range check
  // guards against an index the rows do not have.
  if (index == listIndex_ || index < -1 || index >= ListCount()) return;
  listIndex_ = index;
  if (Change) detail::GuardedVoid("Change", Change);
}

}  // namespace fw
