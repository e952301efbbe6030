// The keyboard poll of the main window's timer (off at design time): Delete removes the selected
// photo and Space toggles its tick while the photo list has the focus.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "PhotoListFixture.h"

using pltest::PhotoListTest;

namespace {

void Hold(QWidget* w, int key, const QString& text, bool down) {
  QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &e);
}

}  // namespace

TEST_F(PhotoListTest, TimerPollDeletesOrTicksTheSelectedPhotoWhileTheListHasTheFocus) {
  AddPhotos({"a", "b", "c"});
  List().SetListIndex(1);
  Window1& w = Window();
  w.Timer1_Action();  // no key held: nothing
  EXPECT_EQ(List().ListCount(), 3);

  w.Activate();
  List().SetFocus();
  TheApp().DoEvents();
  if (!List().HasFocus()) GTEST_SKIP() << "the platform gives no keyboard focus here";
  QWidget* view = List().Widget();
  Hold(view, Qt::Key_Space, " ", true);
  w.Timer1_Action();
  Hold(view, Qt::Key_Space, " ", false);
  EXPECT_FALSE(List().CellCheck(1, 0));
  EXPECT_EQ(List().ListCount(), 3);

  Hold(view, Qt::Key_Delete, "", true);
  w.Timer1_Action();
  Hold(view, Qt::Key_Delete, "", false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
  w.Timer1_Action();  // released: nothing more
  EXPECT_EQ(List().ListCount(), 2);
}
