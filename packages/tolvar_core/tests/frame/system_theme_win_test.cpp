/*
 * Checks that systemPrefersDark reads the current user's AppsUseLightTheme value each time it is
 * called. The test changes the real registry value, so PersonalizeValue remembers what was there
 * on construction and puts it back on destruction, even after a failed check.
 */
#include "platform/system_theme.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

namespace tolvar {
namespace {

constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* kValue = L"AppsUseLightTheme";

/// Sets or removes the personalisation value for one test and puts the old one back afterwards.
class PersonalizeValue {
 public:
  PersonalizeValue() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // A missing value leaves saved_ empty, which tells the destructor to remove the value instead
    // of writing one.
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
        ERROR_SUCCESS)
      saved_ = value;
  }
  ~PersonalizeValue() {
    if (saved_)
      set(*saved_);
    else
      remove();
  }
  void set(DWORD value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &value, sizeof(value));
  }
  void remove() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue); }

 private:
  std::optional<DWORD> saved_;
};

TEST(SystemTheme, FollowsTheUsersAppsUseLightThemeValue) {
  PersonalizeValue personalize;
  // The value speaks of light and the function of dark, so the two are opposite: 0 gives true and
  // 1 gives false.
  personalize.set(0);
  EXPECT_EQ(systemPrefersDark(), std::optional<bool>(true));
  personalize.set(1);
  EXPECT_EQ(systemPrefersDark(), std::optional<bool>(false));
  personalize.remove();
  EXPECT_EQ(systemPrefersDark(), std::nullopt) << "no value: the system does not say";
}

}  // namespace
}  // namespace tolvar
