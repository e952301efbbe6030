// The application object's services that need no window.

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "CoreTestUtil.h"
#include "framework/ui/Application.h"
#include "framework/core/Errors.h"
#include "framework/ui/Fonts.h"

using namespace fw;

// The cursor is a single setting rather than a count: two Wait calls followed by one Arrow call
// must leave the arrow showing, with no Wait left underneath it.
TEST(UiApplication, MouseCursorIsAPlainSetting) {
  Application& app = *Application::Instance();
  app.SetMouseCursor(Cursor::Wait);
  app.SetMouseCursor(Cursor::Wait);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  app.SetMouseCursor(Cursor::Arrow);  // one arrow after two waits shows the arrow
  // The arrow is shown by having no override cursor at all, so the test checks for a null override
  // instead of a shape.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(app.MouseCursor(), Cursor::Arrow);
}

TEST(UiApplication, DoEventsRunsWhatIsWaiting) {
  bool ran = false;
  // A zero-delay timer only queues its function on the event loop, so ran stays false unless
  // DoEvents processes what is already waiting before it returns.
  QTimer::singleShot(0, [&] { ran = true; });
  Application::Instance()->DoEvents();
  EXPECT_TRUE(ran);
}

TEST(UiApplication, FoldersComeFromTheEnvironment) {
  // The preferences folder is made when missing: in a folder of the test's own.
  const coretest::TempFolder base("ui_app_folders");
  // The trailing slash given in the variable does not appear in the returned path.
  const coretest::ScopedEnv config("XDG_CONFIG_HOME", base / "config/");
  EXPECT_EQ(Application::PreferencesFolderPath(), base / "config");
  // A relative XDG_CONFIG_HOME is not used, so the path falls back to HOME followed by .config.
  const coretest::ScopedEnv relative("XDG_CONFIG_HOME", "relative/is/ignored");
  const coretest::ScopedEnv home("HOME", base / "home");
  EXPECT_EQ(Application::PreferencesFolderPath(), base / "home/.config");
  const coretest::ScopedEnv tmp("TMPDIR", base / "tmp");
  EXPECT_EQ(Application::TemporaryFolderPath(), base / "tmp");
  // With TMPDIR removed, the expected fallback is /tmp.
  unsetenv("TMPDIR");
  EXPECT_EQ(Application::TemporaryFolderPath(), "/tmp");
}

TEST(UiApplication, ExecutableFolderHoldsTheExecutable) {
  std::string exe = Application::ExecutableFile();
  // The executable's path must start with the folder and then a slash, so the folder is returned
  // without a trailing slash.
  EXPECT_EQ(exe.substr(0, Application::ExecutableFolder().size() + 1), Application::ExecutableFolder() + "/");
  EXPECT_NE(exe.find("test_framework"), std::string::npos);
}

TEST(UiApplication, FontNamesAreFamiliesThenTheirStyles) {
  auto names = FontNames();
  auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  // The test is skipped rather than failed on machines where the family is missing.
  if (!has("Liberation Sans")) GTEST_SKIP() << "Liberation fonts not installed";
  EXPECT_TRUE(has("Liberation Sans Bold"));
  EXPECT_TRUE(has("Liberation Sans Bold Italic"));
  // The Regular style is listed under the bare family name only, never with the word Regular.
  EXPECT_FALSE(has("Liberation Sans Regular"));
  auto family = std::find(names.begin(), names.end(), "Liberation Sans");
  auto bold = std::find(names.begin(), names.end(), "Liberation Sans Bold");
  // A family comes before the names of its styles.
  EXPECT_LT(family, bold);
  ASSERT_EQ(FontCount(), static_cast<int>(names.size()));
  EXPECT_EQ(Font(static_cast<int>(family - names.begin())), "Liberation Sans");
  // Valid indexes run from 0 to FontCount() minus 1; FontCount() itself is one past the end and
  // throws.
  EXPECT_THROW(Font(FontCount()), OutOfBoundsException);
}
