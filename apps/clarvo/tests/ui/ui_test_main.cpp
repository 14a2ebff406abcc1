// GoogleTest under a QGuiApplication: the models use signals and futures, the screens need a window.
#include <gtest/gtest.h>
#include <QGuiApplication>

int main(int argc, char** argv) {
  // The language comes from the saved setting in every test, never from the caller's environment.
  qunsetenv("TOLVAR_LOCALE");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
