// The frame's Qt Quick layer: start-up failures, the theme in force and its cross-fade.
#include <cstdlib>
#include <fstream>

#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "bootstrap.hpp"
#include "state/frame_providers.hpp"
#include "state/scope.hpp"
#include "system_appearance.hpp"
#include "tolvar_root.hpp"

Q_IMPORT_QML_PLUGIN(TolvarPlugin)

namespace tolvar {
namespace {

AppSpec testSpec() {
  return {"clarvo", "Clarvo", "0.1.0", "Tolvar", "https://tolvar.example", {1100, 760}, {680, 480}};
}

class QuickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    registerFrameProviders();
    settings_ = std::make_shared<JsonSettingsService>(dir_.path().toStdString());
  }
  std::vector<ProviderOverride> overrides() {
    return {ProviderOverride::withValue(appSpecProvider, std::make_shared<const AppSpec>(testSpec())),
            ProviderOverride::withValue<SettingsService>(settingsServiceProvider, settings_)};
  }
  QTemporaryDir dir_;
  std::shared_ptr<JsonSettingsService> settings_;
};

TEST_F(QuickTest, ASettingsFolderThatCannotBeMadeIsExplainedInsteadOfASilentExit) {
  // A plain file where the settings folder's parent should be.
  const QString blocker = dir_.filePath("not-a-folder");
  std::ofstream(blocker.toStdString()) << "x";
  qputenv("TOLVAR_DATA_DIR", blocker.toUtf8());
  testing::internal::CaptureStderr();
  auto app = TolvarBootstrap::run(testSpec(), QUrl(QStringLiteral("qrc:/Tolvar/TolvarEmptyState.qml")));
  const std::string stderrText = testing::internal::GetCapturedStderr();
  qunsetenv("TOLVAR_DATA_DIR");

  ASSERT_TRUE(app->failed());
  EXPECT_EQ(app->scope(), nullptr);
  EXPECT_NE(app->failure().find(blocker.toStdString()), std::string::npos) << app->failure();
  EXPECT_NE(stderrText.find("Clarvo cannot start"), std::string::npos) << stderrText;
  ASSERT_NE(app->window(), nullptr) << "a small window tells the user";
  auto* text = app->window()->findChild<QObject*>(QStringLiteral("failureText"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->property("text").toString().contains(blocker));
}

TEST_F(QuickTest, TheDarkThemeIsInForceForDarkOrForSystemWhileTheSystemIsDark) {
  TolvarScope scope(overrides());
  TolvarSystemAppearance appearance;
  TolvarRoot root(scope, &appearance);
  auto& mode = scope.read(themeModeProvider);
  QSignalSpy changed(&root, &TolvarRoot::darkActiveChanged);

  struct Case {
    ThemeMode mode;
    bool systemDark;
    bool expected;
  } cases[] = {
      {ThemeMode::system, false, false}, {ThemeMode::system, true, true},  {ThemeMode::light, true, false},
      {ThemeMode::dark, false, true},    {ThemeMode::light, false, false},
  };
  for (const auto& c : cases) {
    mode.set(c.mode).get();
    appearance.setDark(c.systemDark);
    EXPECT_EQ(root.darkActive(), c.expected) << themeModeName(c.mode) << " with system dark " << c.systemDark;
  }
  EXPECT_GT(changed.count(), 0);
}

TEST_F(QuickTest, ColoursCrossFadeToTheNewThemeOverTwoHundredMilliseconds) {
  TolvarScope scope(overrides());
  TolvarSystemAppearance appearance;
  TolvarRoot root(scope, &appearance);
  auto& mode = scope.read(themeModeProvider);
  mode.set(ThemeMode::light).get();
  TolvarLiveColors& colors = *root.colors();
  colors.moveTo(*root.lightPalette(), /*animate=*/false);
  ASSERT_EQ(colors.surface(), root.lightPalette()->surface());

  mode.set(ThemeMode::dark).get();  // the root starts the fade
  EXPECT_TRUE(colors.moving());
  EXPECT_EQ(colors.surface(), root.lightPalette()->surface()) << "nothing jumps at once";
  QTest::qWait(TolvarLiveColors::kThemeChangeMs / 2);
  if (colors.moving()) {
    EXPECT_NE(colors.surface(), root.lightPalette()->surface());
    EXPECT_NE(colors.surface(), root.darkPalette()->surface());
  }
  QTRY_VERIFY_WITH_TIMEOUT(!colors.moving(), 5000);
  EXPECT_EQ(colors.surface(), root.darkPalette()->surface());
  EXPECT_EQ(colors.onSurface(), root.darkPalette()->onSurface());
}

}  // namespace
}  // namespace tolvar

int main(int argc, char** argv) {
  // Also when CTest lists the tests at build time, outside the test environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
