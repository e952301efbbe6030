// A combo box's list: leaving the typed text (or opening the list) picks no row, and the list
// taking the focus is no loss of focus for the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

#include "framework/ui/ComboBox.h"
#include "framework/ui_test_support.h"

TEST(UiComboBox, LeavingTheTextPicksNoRow) {
  uitest::TestWindow w;
  auto& combo = w.AddControl<fw::ComboBox>("ComboBox1");
  combo.SetAutoComplete(false);
  for (const char* size : {"6", "8", "10", "12"}) combo.AddRow(size);
  combo.SetListIndex(0);
  int changes = 0;
  combo.Change = [&] { ++changes; };
  combo.SetText("10");
  auto* q = static_cast<QComboBox*>(combo.Widget());
  // What the toolkit does when the field loses the focus, as when its list opens.
  Q_EMIT q->lineEdit()->editingFinished();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(combo.ListIndex(), 0);
  EXPECT_EQ(combo.Text(), "10");
  // A choice in the list is a pick.
  q->setCurrentIndex(3);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(combo.Text(), "12");
}

TEST(UiComboBox, OpeningItsListIsNoLossOfFocus) {
  uitest::TestWindow w;
  auto& combo = w.AddControl<fw::ComboBox>("ComboBox1");
  int lost = 0;
  combo.LostFocus = [&] { ++lost; };
  auto* edit = static_cast<QComboBox*>(combo.Widget())->lineEdit();
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(edit, &in);
  ASSERT_TRUE(combo.HasFocus());

  // The list opens as a popup and its view takes the focus, for no popup reason.
  QWidget popup(nullptr, Qt::Popup);
  popup.resize(50, 50);
  popup.show();
  ASSERT_EQ(QApplication::activePopupWidget(), &popup);
  QFocusEvent toList(QEvent::FocusOut, Qt::OtherFocusReason);
  QApplication::sendEvent(edit, &toList);
  EXPECT_EQ(lost, 0);
  EXPECT_TRUE(combo.HasFocus());

  // With the list closed, leaving is a loss of focus again.
  popup.hide();
  QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(edit, &away);
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(combo.HasFocus());
}
