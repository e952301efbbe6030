#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/ui/Application.h"
#include "framework/ui/DialogScript.h"

namespace {

// Every test starts with an empty dialog script and must have used every answer it queued.
class DialogScriptListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { fw::DialogScript::Reset(); }
  void OnTestEnd(const testing::TestInfo&) override {
    EXPECT_EQ(fw::DialogScript::Pending(), 0u) << "dialog answers queued but never asked for";
    fw::DialogScript::Reset();
  }
};

}  // namespace

// Tests run headless: without a display the offscreen platform stands in. The application
// object is up for the whole run; no dialog ever shows: a dialog that a test did not answer
// fails that test.
int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  fw::Application app(argc, argv);
  app.Start();
  fw::DialogScript::Activate([](const std::string& message) { ADD_FAILURE() << message; });
  testing::UnitTest::GetInstance()->listeners().Append(new DialogScriptListener);
  int status = RUN_ALL_TESTS();
  fw::DialogScript::Deactivate();
  return status;
}
