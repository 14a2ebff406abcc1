/*
 * Loads a Material-styled QML window from the program's resources and runs its event loop.
 */
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  // Must precede loading any QML that imports Qt Quick Controls; the style cannot change
  // afterwards.
  QQuickStyle::setStyle(QStringLiteral("Material"));
  QQmlApplicationEngine engine(QUrl(QStringLiteral("qrc:/Main.qml")));
  if (engine.rootObjects().isEmpty()) return 1;
  return application.exec();
}
