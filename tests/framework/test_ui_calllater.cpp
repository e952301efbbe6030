// Deferred calls: run on a later pass of the event loop, in order, errors reported.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/ui/Application.h"

namespace {

TEST(CallLater, RunsOnALaterPassInOrder) {
  std::vector<int> ran;
  fw::Application::CallLater([&] { ran.push_back(1); });
  fw::Application::CallLater([&] { ran.push_back(2); });
  // CallLater never runs the function before it returns; both functions wait for the event loop.
  EXPECT_TRUE(ran.empty());
  // Up to five passes, stopping once both functions have run, because one DoEvents pass is not
  // assumed to reach both.
  for (int i = 0; i < 5 && ran.size() < 2; ++i) fw::Application::Instance()->DoEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  fw::Application::CallLater({});  // an empty function is ignored
  fw::Application::Instance()->DoEvents();
}

TEST(CallLater, AnErrorIsReportedAndGoesNoFurther) {
  std::vector<std::string> reports;
  fw::Application::SetExceptionReporter([&](const std::string& m) { reports.push_back(m); });
  bool after = false;
  // The throwing call must reach the reporter exactly once and must not stop the call queued after
  // it.
  fw::Application::CallLater([] { throw std::runtime_error("boom"); });
  fw::Application::CallLater([&] { after = true; });
  for (int i = 0; i < 5 && !after; ++i) fw::Application::Instance()->DoEvents();
  // The reporter is cleared because it captures reports, a local that is gone once the test ends.
  fw::Application::SetExceptionReporter({});
  EXPECT_TRUE(after);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("boom"), std::string::npos);
}

}  // namespace
