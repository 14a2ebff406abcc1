// The add-photos dialog: the desktop portal (a stand-in on a private session bus) and Qt's widget
// dialog where there is no portal (under a virtual display, driven by xdotool). Each case is run by
// its own ctest entry, which provides the bus or the display.
#include "file_chooser.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace clarvo {
namespace {

QList<QUrl> chosenFiles(const QSignalSpy& spy) {
  return spy.at(0).at(0).value<QList<QUrl>>();
}

TEST(PortalChooser, SeveralPhotosComeBackFromOneVisitOfThePortalDialog) {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "needs a session bus";
  QProcess portal;
  // Debian's interpreter: it has the D-Bus bindings the set-up installs.
  portal.start(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral(PORTAL_STAND_IN), QStringLiteral("file:///photos/a.jpg"),
       QStringLiteral("file:///photos/b%20c.png"), QStringLiteral("https://example.org/elsewhere.jpg")});
  ASSERT_TRUE(portal.waitForReadyRead(20000)) << portal.readAllStandardError().toStdString();
  ASSERT_EQ(portal.readLine().trimmed(), "ready");
  ASSERT_TRUE(ClvFileChooser::portalAvailable());

  ClvFileChooser chooser;
  chooser.setTitle(QStringLiteral("Add photos"));
  QSignalSpy chosen(&chooser, &ClvFileChooser::chosen);
  chooser.open();
  EXPECT_TRUE(chooser.busy());
  ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.count() == 1; }, 20000));
  EXPECT_FALSE(chooser.busy());
  // Only local files: the portal may offer others.
  EXPECT_EQ(chosenFiles(chosen),
            (QList<QUrl>{QUrl::fromLocalFile("/photos/a.jpg"), QUrl::fromLocalFile("/photos/b c.png")}));

  // What the portal was asked: several files, the one "Photos and videos" filter by content type.
  QByteArray line;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        while (portal.canReadLine() && !line.startsWith('{')) line = portal.readLine().trimmed();
        return line.startsWith('{');
      },
      5000));
  const QJsonObject asked = QJsonDocument::fromJson(line).object();
  EXPECT_EQ(asked.value("title").toString(), QStringLiteral("Add photos"));
  EXPECT_TRUE(asked.value("multiple").toBool());
  const QJsonArray filters = asked.value("filters").toArray();
  ASSERT_EQ(filters.size(), 1);
  EXPECT_EQ(filters[0].toArray()[0].toString(), QStringLiteral("Photos and videos"));
  EXPECT_EQ(
      QJsonDocument(filters[0].toArray()[1].toArray()).toJson(QJsonDocument::Compact),
      R"([[1,"image/jpeg"],[1,"image/png"],[1,"image/webp"],[1,"image/heic"],[1,"image/heif"],[1,"image/avif"],)"
      R"([1,"video/mp4"],[1,"video/x-m4v"],[1,"video/quicktime"],[1,"video/3gpp"]])");
  portal.kill();
  portal.waitForFinished();
}

TEST(PortalChooser, ACancelledOrFailedAnswerAddsNothing) {
  EXPECT_TRUE(portalChosenFiles(1, {{"uris", QStringList{"file:///a.jpg"}}}).isEmpty());
  EXPECT_TRUE(portalChosenFiles(2, {}).isEmpty());
  EXPECT_TRUE(portalChosenFiles(0, {}).isEmpty());
}

TEST(WidgetDialog, WithoutAPortalQtsDialogTakesSeveralFilesFromTheKeyboard) {
  if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") ||
      qEnvironmentVariableIsEmpty("DISPLAY"))
    GTEST_SKIP() << "needs an X display";
  ASSERT_FALSE(ClvFileChooser::portalAvailable());
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const char* name : {"a.jpg", "b.PNG", "notes.txt"}) {
    QFile f(folder.filePath(QLatin1String(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // The dialog opens in the working folder.
  QDir::setCurrent(folder.path());

  ClvFileChooser chooser;
  chooser.setTitle(QStringLiteral("Add photos"));
  QSignalSpy chosen(&chooser, &ClvFileChooser::chosen);
  chooser.open();
  QWidget* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        dialog = QApplication::activeModalWidget();
        return dialog && dialog->isVisible();
      },
      10000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  // Typed as a user would: two names in quotes in the name field, then Enter.
  QProcess keys;
  keys.start(QStringLiteral("sh"),
             {QStringLiteral("-c"),
              QStringLiteral("xdotool windowfocus --sync %1 && sleep 0.3 && "
                             "xdotool type --delay 30 '\"a.jpg\" \"b.PNG\"' && xdotool key Return")
                  .arg(dialog->winId())});
  ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.count() == 1; }, 30000))
      << keys.readAllStandardError().toStdString();
  keys.waitForFinished();
  EXPECT_EQ(chosenFiles(chosen), (QList<QUrl>{QUrl::fromLocalFile(folder.filePath("a.jpg")),
                                              QUrl::fromLocalFile(folder.filePath("b.PNG"))}));
}

}  // namespace
}  // namespace clarvo

int main(int argc, char** argv) {
  // Qt's widget dialog needs the widget application object, as in the program.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
