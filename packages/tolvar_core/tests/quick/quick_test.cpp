// The frame's Qt Quick layer: start-up failures, the theme in force and its cross-fade.
#include <cstdlib>
#include <fstream>

#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "bootstrap.hpp"
#include "state/frame_providers.hpp"
#include "state/scope.hpp"
#include "system_appearance.hpp"
#include "tolvar_logo_tile.hpp"
#include "tolvar_root.hpp"

// Brings the statically linked QML module into the program, so that its types can be found at run
// time.
Q_IMPORT_QML_PLUGIN(TolvarPlugin)

namespace tolvar {
namespace {

AppSpec testSpec() {
  // Filled by position, so the values must follow the field order of AppSpec.
  return {"clarvo", "Clarvo", "0.1.0", "Tolvar", "https://tolvar.example", {1100, 760}, {680, 480}, "MIT"};
}

// Provides a temporary folder, a real settings store in it and the overrides that put both the
// store and the test identity into a scope.
class QuickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running without a usable folder.
    ASSERT_TRUE(dir_.isValid());
    registerFrameProviders();
    settings_ = std::make_shared<JsonSettingsService>(dir_.path().toStdString());
  }
  // The overrides share settings_, so a mode set through the scope is saved in this test's folder.
  std::vector<ProviderOverride> overrides() {
    return {ProviderOverride::withValue(appSpecProvider, std::make_shared<const AppSpec>(testSpec())),
            ProviderOverride::withValue<SettingsService>(settingsServiceProvider, settings_)};
  }
  // Declared before settings_ and so destroyed after it: the store can finish its writes before
  // the folder goes.
  QTemporaryDir dir_;
  std::shared_ptr<JsonSettingsService> settings_;
};

TEST(NoticeSections, SplitsAtHeadingsOutsideTheStatementsAndKeepsStatementsPlain) {
  // Copyright files hold "## " lines of their own: only a heading outside a fence starts a section.
  const QVariantList sections = noticeSections(
      "# Summary\n\n| A | B |\n|---|---|\n| x | y |\n\n"
      "## Clarvo\n\n```\nPermission is hereby granted <free>\n```\n\n"
      "## libfoo1, libfoo-bin\n\n```\nFiles: *\n## not a heading\n\nLicense: GPL-2\n```\n");
  // The text before the first heading, then "Clarvo" and "libfoo1, libfoo-bin". Counting the
  // fenced "## " line as a heading would give four.
  ASSERT_EQ(sections.size(), 3);
  const QVariantMap summary = sections[0].toMap();
  EXPECT_EQ(summary["title"].toString(), "");
  EXPECT_TRUE(summary["rich"].toBool());
  // The summary is turned into HTML, so its table shows as a table.
  EXPECT_TRUE(summary["text"].toString().contains("<table")) << summary["text"].toString().toStdString();
  const QVariantMap own = sections[1].toMap();
  EXPECT_EQ(own["title"].toString(), "Clarvo");
  EXPECT_FALSE(own["rich"].toBool());
  // Statements lose their fences and are otherwise unchanged. They must be shown as plain text, or
  // <free> would be taken for a tag.
  EXPECT_EQ(own["text"].toString(), "Permission is hereby granted <free>");
  const QVariantMap statement = sections[2].toMap();
  EXPECT_EQ(statement["title"].toString(), "libfoo1, libfoo-bin");
  EXPECT_EQ(statement["text"].toString(), "Files: *\n## not a heading\n\nLicense: GPL-2");
}

TEST_F(QuickTest, ASettingsFolderThatCannotBeMadeIsExplainedInsteadOfASilentExit) {
  // A plain file where the settings folder's parent should be.
  const QString blocker = dir_.filePath("not-a-folder");
  // The temporary stream closes at the end of this statement, so the file is there before the
  // start-up below.
  std::ofstream(blocker.toStdString()) << "x";
  // The settings folder would lie below this plain file, so it cannot be created.
  qputenv("TOLVAR_DATA_DIR", blocker.toUtf8());
  testing::internal::CaptureStderr();
  auto app = TolvarBootstrap::run(testSpec(), QUrl(QStringLiteral("qrc:/Tolvar/TolvarEmptyState.qml")));
  const std::string stderrText = testing::internal::GetCapturedStderr();
  // Unset before the assertions, which may leave the test early and would otherwise pass the bad
  // folder on to later tests.
  qunsetenv("TOLVAR_DATA_DIR");

  ASSERT_TRUE(app->failed());
  // No scope exists after a failed start, so callers must check failed() before they use it.
  EXPECT_EQ(app->scope(), nullptr);
  // The message has to name the path, both here and in the window, so that the user knows what to
  // repair.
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
  // Created before the first change, as a spy sees only signals sent after it was attached.
  QSignalSpy changed(&root, &TolvarRoot::darkActiveChanged);

  struct Case {
    ThemeMode mode;
    bool systemDark;
    bool expected;
  } cases[] = {
      {ThemeMode::system, false, false}, {ThemeMode::system, true, true},  {ThemeMode::light, true, false},
      {ThemeMode::dark, false, true},    {ThemeMode::light, false, false},
  };
  // The expected results run false, true, false, true, false, so every row after the first has to
  // flip the theme. The first flip comes from the system's setting and the later ones from the
  // mode.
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
  // Settles on the light colours without a fade, so the fade below has a known start.
  colors.moveTo(*root.lightPalette(), /*animate=*/false);
  ASSERT_EQ(colors.surface(), root.lightPalette()->surface());

  mode.set(ThemeMode::dark).get();  // the root starts the fade
  EXPECT_TRUE(colors.moving());
  EXPECT_EQ(colors.surface(), root.lightPalette()->surface()) << "nothing jumps at once";
  QTest::qWait(TolvarLiveColors::kThemeChangeMs / 2);
  // On a slow machine the wait may outlast the whole fade, so the mixed colour is checked only
  // while the fade is still running.
  if (colors.moving()) {
    EXPECT_NE(colors.surface(), root.lightPalette()->surface());
    EXPECT_NE(colors.surface(), root.darkPalette()->surface());
  }
  // Keeps events running while it waits, which the fade needs in order to advance.
  QTRY_VERIFY_WITH_TIMEOUT(!colors.moving(), 5000);
  EXPECT_EQ(colors.surface(), root.darkPalette()->surface());
  EXPECT_EQ(colors.onSurface(), root.darkPalette()->onSurface());
}

TEST(LogoTile, PaintsARoundedTileFromTheStartColourToTheEndColourCornerToCorner) {
  TolvarLogoTile tile;
  tile.setSize(QSizeF(52, 52));
  tile.setRadius(14);
  // Calls the tile's paint directly on an image, so neither a window nor a scene graph is needed.
  auto paint = [&tile] {
    QImage image(52, 52, QImage::Format_ARGB32_Premultiplied);
    // A new image holds undefined pixels, and the checks on the corners need them to start out
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    tile.paint(&painter);
    return image;
  };
  // Allows a difference of 6 in each colour channel for rounding in the gradient. Opacity is
  // checked separately.
  auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
  };
  // The same tile is painted with both pairs, so the second round also shows that new colours
  // replace the old ones.
  for (const auto& [start, end] :
       {std::pair{QColor("#3050c0"), QColor("#c03070")}, std::pair{QColor("#d0e0ff"), QColor("#ffd8e4")}}) {
    tile.setStartColor(start);
    tile.setEndColor(end);
    const QImage image = paint();
    // The pixel's centre lies about 19 from the centre of the corner arc, well outside the radius
    // of 14.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corners are rounded off";
    EXPECT_EQ(qAlpha(image.pixel(51, 51)), 0);
    EXPECT_EQ(image.pixelColor(26, 26).alpha(), 255);
    // Along the diagonal, a pixel's share of the end colour is its distance from the top-left corner.
    for (int at : {8, 26, 43}) {
      // A pixel's centre is at + 0.5, and dividing by 52 gives (2 * at + 1) / 104. For at = 26
      // that is 53 / 104, about 0.51, so a red going from 48 to 192 should be near 121.
      const double t = (2.0 * at + 1) / 104;
      const QColor expected(qRound(start.red() + t * (end.red() - start.red())),
                            qRound(start.green() + t * (end.green() - start.green())),
                            qRound(start.blue() + t * (end.blue() - start.blue())));
      EXPECT_TRUE(near(image.pixelColor(at, at), expected))
          << at << ": " << image.pixelColor(at, at).name().toStdString() << " for "
          << expected.name().toStdString();
    }
  }
}

}  // namespace
}  // namespace tolvar

// A main of its own, because the tests need a QGuiApplication that exists before they run and
// outlives them.
int main(int argc, char** argv) {
  // Also when CTest lists the tests at build time, outside the test environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform plugin is chosen during this construction, so the variable has to be set before
  // it.
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
