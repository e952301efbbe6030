#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

// Tests run headless: without a display the offscreen platform stands in.
int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
