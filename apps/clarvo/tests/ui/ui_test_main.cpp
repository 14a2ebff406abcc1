// GoogleTest under a QApplication, as the program runs: the models use signals and futures, the
// screens need a window, and the file dialog's fallback is a widget (QtTest's input helpers also
// take the application for a QApplication once widgets are linked).
#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
  // The language comes from the saved setting in every test, never from the caller's environment.
  qunsetenv("TOLVAR_LOCALE");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
