/*
 * Exercises the scope that creates and shares the application's state objects, against a real
 * settings file in a temporary directory. The fixture registers the providers and supplies the two
 * overrides without which reading the app spec or the settings fails. Tests then read providers as
 * C++ references or look them up by name, change the theme or language, and check the signals sent
 * and the values saved.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "state/frame_providers.hpp"
#include "state/scope.hpp"

namespace tolvar {
namespace {

AppSpec testSpec() {
  return {"clarvo", "Clarvo", "0.1.0", "Tolvar", "https://tolvar.example", {1100, 760}, {680, 480}, "MIT"};
}

// Reads the whole file unchanged, as binary mode prevents newline translation. A file that can't
// be opened gives an empty string, so a search in it simply fails.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Each test gets its own directory and settings service, so a theme or language saved by one can't
// influence another.
class ScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs once per test in the same process, so repeated registration has to be harmless.
    registerFrameProviders();
    ASSERT_TRUE(dir_.isValid());
    settings_ = std::make_shared<JsonSettingsService>(dir_.path().toStdString());
  }
  // The scope receives the fixture's own settings object, which lets a test inspect what the
  // controllers saved through it.
  std::vector<ProviderOverride> bootstrapOverrides() {
    return {ProviderOverride::withValue(appSpecProvider, std::make_shared<const AppSpec>(testSpec())),
            ProviderOverride::withValue<SettingsService>(settingsServiceProvider, settings_)};
  }

  // Declared before the service, so it is destroyed after it: the directory is removed only once
  // the fixture has let go of its service.
  QTemporaryDir dir_;
  std::shared_ptr<JsonSettingsService> settings_;
};

TEST_F(ScopeTest, RequiredProvidersFailWithTheirMessageWithoutAnOverride) {
  TolvarScope scope;
  // The two providers have different value types, so each read is wrapped in a function to fit one
  // table.
  struct Case {
    std::function<void()> read;
    const char* message;
  } cases[] = {
      {[&] { scope.read(appSpecProvider); }, "appSpecProvider must be overridden by TolvarBootstrap.run"},
      {[&] { scope.read(settingsServiceProvider); },
       "settingsServiceProvider must be overridden by TolvarBootstrap.run"},
  };
  for (const auto& c : cases) {
    try {
      c.read();
      // Without this line a read that returned normally would pass unnoticed.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const UnimplementedError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // QML gets null rather than an exception through the engine.
  EXPECT_EQ(scope.watch("themeModeProvider"), nullptr);
}

TEST_F(ScopeTest, EveryReaderGetsTheSameValueCreatedOnFirstUse) {
  TolvarScope scope(bootstrapOverrides());
  EXPECT_EQ(&scope.read(appSpecProvider), &scope.read(appSpecProvider));
  EXPECT_EQ(scope.read(appSpecProvider), testSpec());
  // An overridden value is handed out as the same instance, not as a copy.
  EXPECT_EQ(&scope.read(settingsServiceProvider), settings_.get());
  QObject* byName = scope.watch("themeModeProvider");
  EXPECT_EQ(byName, &scope.read(themeModeProvider));
  EXPECT_EQ(scope.watch("noSuchProvider"), nullptr);
  EXPECT_EQ(scope.watch("appSpecProvider"), nullptr) << "not a QObject";
}

TEST_F(ScopeTest, ThemeSwitchCyclesAndSavesEachMode) {
  // Waiting on the result makes sure the value is stored before the scope reads it.
  settings_->setString("themeMode", "Dark").get();  // matched case-sensitively: not a mode
  TolvarScope scope(bootstrapOverrides());
  auto& theme = scope.read(themeModeProvider);
  EXPECT_EQ(theme.state(), ThemeMode::system);
  QSignalSpy changed(&theme, &ThemeModeController::stateChanged);
  std::vector<std::string> written;
  for (int press = 0; press < 3; ++press) {
    theme.toggle().get();
    written.push_back(*settings_->getString("themeMode"));
    // Looks in the file as well as the service, so a mode held only in memory fails. After the
    // first press the text sought is "themeMode": "light".
    EXPECT_NE(readFile(settings_->filePath()).find("\"themeMode\": \"" + written.back() + "\""),
              std::string::npos);
  }
  EXPECT_EQ(written, (std::vector<std::string>{"light", "dark", "system"}));
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(theme.modeName(), "system");
}

TEST_F(ScopeTest, ChangingTheLanguageRecomputesTheShellStringsAndSavesTheChoice) {
  // A saved language makes the starting texts predictable, whatever a first run would choose.
  settings_->setString("locale", "en").get();
  TolvarScope scope(bootstrapOverrides());
  // The reference is taken before the language changes and is used afterwards, so the same object
  // must update in place.
  auto& shell = scope.read(tolvarShellStringsProvider);
  auto& locale = scope.read(tolvarLocaleProvider);
  EXPECT_EQ(shell.aboutLabel(), "About");
  EXPECT_EQ(shell.feedbackLabel(), "Feedback on tolvar.example");

  QSignalSpy shellChanged(&shell, &TolvarShellStringsNotifier::stateChanged);
  locale.set(QStringLiteral("ja"));
  EXPECT_EQ(locale.localeCode(), "ja");
  EXPECT_EQ(shellChanged.count(), 1);
  EXPECT_EQ(shell.aboutLabel(), QString::fromUtf8("このアプリについて"));
  EXPECT_EQ(shell.feedbackLabel(), QString::fromUtf8("tolvar.example でフィードバック"));
  // Waiting here ensures the choice has been saved before the next line looks it up.
  locale.set(TolvarLocale::ja).get();
  EXPECT_EQ(settings_->getString("locale"), "ja");
  EXPECT_EQ(shellChanged.count(), 1) << "the same language again publishes nothing new";

  locale.set(QStringLiteral("xx"));  // not a language: nothing changes
  EXPECT_EQ(locale.localeCode(), "ja");
  EXPECT_EQ(shell.localeNames().size(), 16);
}

TEST_F(ScopeTest, FirstRunWithoutASavedLanguageReadsTheLiveAppSpec) {
  // The start-up language asks the AppSpec for its id only when nothing is saved; it must get the
  // scope's own value, not a copy that is gone by the time it is read (ASan checks this lane).
  TolvarScope scope(bootstrapOverrides());
  const AppSpec& spec = scope.read(appSpecProvider);
  auto& locale = scope.read(tolvarLocaleProvider);
  EXPECT_TRUE(settings_->getString("locale").has_value()) << "a first run saves what it chose";
  // Creating the locale controller must not have replaced the spec that was read earlier.
  EXPECT_EQ(&scope.read(appSpecProvider), &spec);
  static_assert(std::is_const_v<std::remove_reference_t<decltype(scope.read(appSpecProvider))>>,
                "the one AppSpec is read-only");
  EXPECT_FALSE(locale.localeCode().isEmpty());
}

TEST(ProviderRegistryTest, OnlyRegisteredProvidersAreReachableByName) {
  // Static because lookup by name returns this object's address, which must stay valid after the
  // test body ends.
  static const Provider<ThemeModeController> unregistered(
      "unregisteredThemeProvider",
      [](TolvarScope&) -> std::shared_ptr<ThemeModeController> { return nullptr; });
  // Has to come before registration, to show that constructing a provider does not register it.
  EXPECT_EQ(ProviderBase::byName("unregisteredThemeProvider"), nullptr);
  ProviderBase::registerForQml(unregistered);
  EXPECT_EQ(ProviderBase::byName("unregisteredThemeProvider"), &unregistered);
}

}  // namespace
}  // namespace tolvar
