/*
 * Runs the registered providers in a real scope and checks that the work list and the texts can be
 * reached by name. Settings are written to a temporary folder first, then handed to the scope as
 * overrides, so the controllers start from a known locale and file list. Setting the locale
 * provider afterwards must make the notifier announce one change and offer another texts object.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "di/app_strings_provider.hpp"
#include "di/clv_provider.hpp"
#include "state/frame_providers.hpp"
#include "state/scope.hpp"

namespace clarvo {
namespace {

TEST(ProvidersTest, WorkListAndCatalogueLiveInTheRootScopeAndFollowTheLanguage) {
  registerClarvoProviders();
  // Declared before the settings service and the scope, so it is destroyed after them and the
  // folder outlasts its users.
  QTemporaryDir dir;
  auto settings = std::make_shared<tolvar::JsonSettingsService>(dir.path().toStdString());
  // Both values are stored before the scope exists, since the checks below expect them from the
  // first lookup.
  settings->setString("locale", "en").get();
  settings->setString("clv.files", R"(["/photos/a.jpg"])").get();
  const tolvar::AppSpec spec{"clarvo",    "Clarvo",   "0.1.0", "Tolvar", "https://tolvar.example",
                             {1100, 760}, {680, 480}, "MIT"};
  tolvar::TolvarScope scope({tolvar::ProviderOverride::withValue(
                                 tolvar::appSpecProvider, std::make_shared<const tolvar::AppSpec>(spec)),
                             tolvar::ProviderOverride::withValue<tolvar::SettingsService>(
                                 tolvar::settingsServiceProvider, settings)});

  auto* clv = qobject_cast<ClvController*>(scope.watch("clvProvider"));
  ASSERT_NE(clv, nullptr);
  // Lookup by name and typed lookup must give one object, or the two sides would hold separate
  // lists.
  EXPECT_EQ(clv, &scope.read(clvProvider));
  EXPECT_EQ(clv->filesForQml(), QStringList{"/photos/a.jpg"});

  auto* strings = qobject_cast<AppStringsNotifier*>(scope.watch("appStringsProvider"));
  ASSERT_NE(strings, nullptr);
  auto* english = qobject_cast<AppStringsObject*>(strings->current());
  // The screen's 29 texts, those added beside them for options, row results and the card's lists,
  // and the menu entries for GNOME Files and Thunar.
  EXPECT_EQ(english->texts().size(),
            static_cast<qsizetype>(appStringKeys().texts.size() + appStringMoreKeys().texts.size() + 2));
  EXPECT_EQ(english->texts().value("addToFiles").toString(),
            QString::fromUtf8("Add “Remove metadata” to Files"));
  EXPECT_EQ(appStringKeys().texts.size(), 29u);
  EXPECT_EQ(english->texts().value("optionKeepOrientation").toString(), "Keep the photo's rotation");
  EXPECT_EQ(english->texts().value("filesHeader").toString(), "Photos");
  EXPECT_EQ(english->photosLine(0), "0 photos");

  // Attached before the switch. No event loop runs in between, so the signal has to arrive during
  // set() itself.
  QSignalSpy changed(strings, &AppStringsNotifier::stateChanged);
  scope.read(tolvar::tolvarLocaleProvider).set(tolvar::TolvarLocale::ru);
  EXPECT_EQ(changed.count(), 1);
  auto* russian = qobject_cast<AppStringsObject*>(strings->current());
  // After the switch the old pointer is only compared, not dereferenced, so this line does not
  // depend on how long the old object lives.
  EXPECT_NE(russian, english);
  EXPECT_EQ(russian->photosLine(22), QString::fromUtf8("Фотографии: 22"));
  EXPECT_EQ(&strings->state(), &AppStringsRu::instance());
}

}  // namespace
}  // namespace clarvo
