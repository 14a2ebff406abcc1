// The frame's pieces the screens lean on: the colours' cross-fade between themes and Qt's own texts
// following the interface language.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "tolvar_palette.hpp"
#include "translations.hpp"

namespace tolvar {
namespace {

TEST(LiveColors, CrossFadeToTheOtherThemeAndBack) {
  const TolvarPalette light(TolvarTheme::light());
  const TolvarPalette dark(TolvarTheme::dark());
  ASSERT_NE(light.surface(), dark.surface());
  TolvarLiveColors colors(light);
  EXPECT_EQ(colors.surface(), light.surface());
  EXPECT_EQ(colors.error(), light.error());
  EXPECT_EQ(colors.pageBackground(), light.pageBackground());
  EXPECT_EQ(TolvarLiveColors::kThemeChangeMs, 200);

  QSignalSpy changed(&colors, &TolvarLiveColors::changed);
  colors.moveTo(dark);
  // A fade, not a jump: nothing has reached the dark scheme before the event loop runs.
  EXPECT_TRUE(colors.moving());
  EXPECT_NE(colors.surface(), dark.surface());
  QTRY_VERIFY_WITH_TIMEOUT(!colors.moving(), 3000);
  EXPECT_GT(changed.size(), 1);  // several steps on the way
  EXPECT_EQ(colors.surface(), dark.surface());
  EXPECT_EQ(colors.primary(), dark.primary());
  EXPECT_EQ(colors.cardColor(), dark.cardColor());

  // Turning back half-way starts from where the colours are, and ends on the light scheme.
  colors.moveTo(light);
  QTRY_VERIFY_WITH_TIMEOUT(colors.surface() != dark.surface(), 3000);
  colors.moveTo(dark);
  colors.moveTo(light, /*animate=*/false);
  EXPECT_FALSE(colors.moving());
  EXPECT_EQ(colors.surface(), light.surface());
  EXPECT_EQ(colors.onSurface(), light.onSurface());
}

TEST(QtTranslations, FollowTheLanguageAndCanBeRemoved) {
  auto close = [] { return QCoreApplication::translate("QPlatformTheme", "Close"); };
  TolvarQtTranslations translations;
  EXPECT_EQ(translations.apply(QStringLiteral("en"), nullptr), 0);
  EXPECT_EQ(close(), "Close");
  EXPECT_GT(translations.apply(QStringLiteral("de"), nullptr), 0);
  EXPECT_EQ(close(), QString::fromUtf8("Schlie\u00DFen"));
  // A switch replaces the catalogues rather than stacking them.
  EXPECT_GT(translations.apply(QStringLiteral("fr"), nullptr), 0);
  EXPECT_EQ(close(), "Fermer");
  EXPECT_EQ(translations.apply(QStringLiteral("en"), nullptr), 0);
  EXPECT_EQ(close(), "Close");
  EXPECT_EQ(translations.apply(QStringLiteral("xx"), nullptr), 0);
  EXPECT_EQ(close(), "Close");
}

}  // namespace
}  // namespace tolvar
