// The installer's language under wine's registry: values are set with the Windows API under a key
// of this process's own and removed again, so tests never see or leave each other's values.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/locale.hpp"
#include "platform/installer_language.hpp"
#include "platform/win_text.hpp"
#include "test_support.hpp"

namespace tolvar {
namespace {

// Every test gets a new fixture, but all tests of one process share the same key because its name
// comes from the process id. The destructor must therefore clear both roots, or a value left by
// one test would decide the next.
class InstallerLanguageTest : public ::testing::Test {
 protected:
  InstallerLanguageTest()
      : appId("frame-test-" + std::to_string(GetCurrentProcessId())),
        keyPath(toWide("Software\\Tolvar\\" + appId)) {}

  ~InstallerLanguageTest() override {
    // Runs after a failed assertion too. Results are ignored because a test may have written to
    // one root or to neither. The shared parent comes last: it cannot be empty while this
    // process's key is still in it.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      RegDeleteTreeW(root, keyPath.c_str());
      RegDeleteKeyW(root, keyPath.c_str());
      removeIfEmpty(root, L"Software\\Tolvar");
    }
  }

  // The key is created when it is missing, and a later call replaces both the value and its type.
  // A failed assertion leaves only this helper, not the calling test.
  void setString(HKEY root, const std::wstring& value) {
    // The size is in bytes and includes the closing NUL: L"fr" gives (2 + 1) * 2 = 6.
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    ASSERT_EQ(RegSetKeyValueW(root, keyPath.c_str(), L"InstallerLanguage", REG_SZ, value.c_str(), bytes),
              ERROR_SUCCESS);
  }

  void setDword(HKEY root, DWORD value) {
    ASSERT_EQ(RegSetKeyValueW(root, keyPath.c_str(), L"InstallerLanguage", REG_DWORD, &value, sizeof value),
              ERROR_SUCCESS);
  }

  // Leaves the maker's key alone when anything else lives in it.
  static void removeIfEmpty(HKEY root, const wchar_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    DWORD subKeys = 0;
    DWORD values = 0;
    // The counts are compared only after the query succeeded, so a failed query counts as not
    // empty and the key stays.
    const bool empty = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                                        nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                       subKeys == 0 && values == 0;
    // The handle is closed on both outcomes, before the key it refers to is deleted.
    RegCloseKey(key);
    if (empty) RegDeleteKeyW(root, path);
  }

  // Must stay declared before keyPath, which is built from it: members are initialised in order of
  // declaration.
  std::string appId;
  std::wstring keyPath;
};

TEST_F(InstallerLanguageTest, CurrentUserOnlyGivesItsValue) {
  // Blanks and tabs around the value are trimmed away.
  setString(HKEY_CURRENT_USER, L"  de \t");
  EXPECT_EQ(readInstallerLanguage(appId), "de");
}

TEST_F(InstallerLanguageTest, MachineOnlyGivesItsValue) {
  setString(HKEY_LOCAL_MACHINE, L"fr");
  EXPECT_EQ(readInstallerLanguage(appId), "fr");
}

TEST_F(InstallerLanguageTest, CurrentUserComesFirst) {
  setString(HKEY_CURRENT_USER, L"ja");
  setString(HKEY_LOCAL_MACHINE, L"fr");
  EXPECT_EQ(readInstallerLanguage(appId), "ja");
}

// A user value that is present but empty is an answer in itself, so the machine's "fr" is not
// consulted.
TEST_F(InstallerLanguageTest, EmptyCurrentUserValueStopsTheSearch) {
  setString(HKEY_CURRENT_USER, L"");
  setString(HKEY_LOCAL_MACHINE, L"fr");
  EXPECT_EQ(readInstallerLanguage(appId), "");
}

// The steps reuse one value name: first nothing, then a number, then a text of 130 bytes, then one
// of 128. The last step shows that the earlier refusals do not stick.
TEST_F(InstallerLanguageTest, MissingWrongTypeOrTooLongGivesAbsent) {
  EXPECT_EQ(readInstallerLanguage(appId), std::nullopt);
  setDword(HKEY_CURRENT_USER, 7);
  EXPECT_EQ(readInstallerLanguage(appId), std::nullopt);
  setString(HKEY_CURRENT_USER, std::wstring(64, L'x'));  // 65 units with the NUL: over 128 bytes
  EXPECT_EQ(readInstallerLanguage(appId), std::nullopt);
  setString(HKEY_CURRENT_USER, std::wstring(63, L'x'));  // exactly fills the buffer
  EXPECT_EQ(readInstallerLanguage(appId), std::string(63, 'x'));
}

TEST_F(InstallerLanguageTest, NonAsciiValueIsReadAsUtf8) {
  setString(HKEY_CURRENT_USER, L"\u0440\u0443\u0441\u0441\u043A\u0438\u0439");
  EXPECT_EQ(readInstallerLanguage(appId), "русский");
}

TEST_F(InstallerLanguageTest, FirstRunWithRussianInstallerValueStartsInRussianAndSavesIt) {
  setString(HKEY_CURRENT_USER, L"russian");
  test::TempDir dir;
  JsonSettingsService settings(dir.text());
  // Built in a lambda so that the id can be swapped for this process's own while the result stays
  // const.
  const AppSpec spec = [this] {
    AppSpec s = test::clarvoSpec();
    s.id = appId;
    return s;
  }();
  LocaleInputs inputs = LocaleInputs::fromSystem();
  // An empty environment keeps a locale variable set on the test machine from taking part in the
  // choice.
  inputs.env = test::envOf({});
  const LocaleStart start = startLocale(
      settings, [&spec]() -> const AppSpec& { return spec; }, inputs);
  EXPECT_EQ(start.locale, TolvarLocale::ru);
  ASSERT_TRUE(start.saving.has_value());
  // Waits for the save and rethrows its failure. The getString below would not reveal one, since
  // it answers from memory.
  start.saving->get();
  EXPECT_EQ(settings.getString("locale"), "ru");
}

// The empty user value hides the machine's "fr" and names no language itself, so the choice falls
// to the system locale, fixed here as "sv-SE", which gives sv.
TEST_F(InstallerLanguageTest, FirstRunWithEmptyUserValueLetsTheSystemLocaleDecide) {
  setString(HKEY_CURRENT_USER, L"");
  setString(HKEY_LOCAL_MACHINE, L"fr");
  test::TempDir dir;
  JsonSettingsService settings(dir.text());
  AppSpec spec = test::clarvoSpec();
  spec.id = appId;
  LocaleInputs inputs = LocaleInputs::fromSystem();
  inputs.env = test::envOf({});
  inputs.systemLocale = [] { return std::optional<std::string>("sv-SE"); };
  EXPECT_EQ(startLocale(
                settings, [&spec]() -> const AppSpec& { return spec; }, inputs)
                .locale,
            TolvarLocale::sv);
}

}  // namespace
}  // namespace tolvar
