/*
 * Runs the GUI event loop and exits with 1 after a failed start.
 */
#include <QGuiApplication>

#include "clarvo_app.hpp"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  auto running = clarvo::clarvoMain();
  const int code = QGuiApplication::exec();
  return running->failed() ? 1 : code;
}
