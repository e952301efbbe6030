// The cancel request of long commands: Escape typed in any window, or asked for by the program.

#include <gtest/gtest.h>

#include <QMessageBox>

#include "framework/ui/Application.h"
#include "framework/ui/EditField.h"
#include "ui_test_support.h"

using namespace fw;

TEST(UiUserCancel, EscapeAnywhereIsACancelRequestUntilReset) {
  Application* app = Application::Instance();
  ASSERT_NE(app, nullptr);
  uitest::TestWindow w;
  auto& field = w.AddControl<EditField>("EditField1");
  // The cancel request belongs to the application and can outlive a test, so each test clears it
  // first.
  app->ResetUserCancelled();
  EXPECT_FALSE(app->UserCancelled());

  uitest::Key(field.Widget(), Qt::Key_A, "a");
  // Neither typing nor Return sets the request.
  uitest::Key(field.Widget(), Qt::Key_Return, "\r");
  EXPECT_FALSE(app->UserCancelled()) << "other keys are no request";

  uitest::Key(field.Widget(), Qt::Key_Escape);
  EXPECT_TRUE(app->UserCancelled());
  // Reading the flag does not clear it; only ResetUserCancelled does.
  EXPECT_TRUE(app->UserCancelled()) << "asking does not use the request up";
  app->ResetUserCancelled();
  EXPECT_FALSE(app->UserCancelled());

  // A request made by the program sets the same flag that Escape sets.
  app->RequestUserCancel();
  EXPECT_TRUE(app->UserCancelled());
  // The flag is cleared again so that later tests start without a request.
  app->ResetUserCancelled();
}

TEST(UiUserCancel, EscapeThatAnswersAStandardDialogIsNoRequest) {
  Application* app = Application::Instance();
  ASSERT_NE(app, nullptr);
  app->ResetUserCancelled();
  QMessageBox box(QMessageBox::Question, "Maravel", "Remplacer ?", QMessageBox::Ok | QMessageBox::Cancel);
  box.show();
  // Escape sent to the box itself closes it as its Cancel answer, and that answer must not also
  // count as a cancel request.
  uitest::Key(&box, Qt::Key_Escape);
  EXPECT_FALSE(box.isVisible()) << "the key answered the dialog";
  EXPECT_FALSE(app->UserCancelled()) << "and stops nothing else";
  app->ResetUserCancelled();
}

TEST(UiUserCancel, KeysHeldDownAreKnownByTheirText) {
  Application* app = Application::Instance();
  ASSERT_NE(app, nullptr);
  uitest::TestWindow w;
  auto& field = w.AddControl<EditField>("EditField1");
  // A raw press without a release keeps the key down until the release below.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(field.Widget(), &press);
  // Keys are looked up by the text they produce; for Delete, that is the one-character string used
  // here.
  EXPECT_TRUE(app->KeyIsDown("\x7f"));
  EXPECT_FALSE(app->KeyIsDown(" "));
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(field.Widget(), &release);
  EXPECT_FALSE(app->KeyIsDown("\x7f"));
  // uitest::Key sends both a press and a release, so the key is no longer down afterwards.
  uitest::Key(field.Widget(), Qt::Key_Space, " ");
  EXPECT_FALSE(app->KeyIsDown(" ")) << "pressed and released";
  app->ResetUserCancelled();
}
