// Windows-only behaviour of the environment, the system locale, the settings folder and the opener.
#include <windows.h>

#include <gtest/gtest.h>

#include "analytics/open_url_win.hpp"
#include "app/bootstrap_paths.hpp"
#include "app/locale.hpp"
#include "platform/state_error.hpp"
#include "test_support.hpp"

namespace tolvar {
namespace {

// Sets a variable for one test and removes it again.
class ScopedVariable {
 public:
  // Keeps only the pointer to the name, so the text must outlive the object; the string literals
  // used here do.
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
    SetEnvironmentVariableW(name, value);
  }
  // A null value deletes the variable, whereas an empty string would leave it set.
  ~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }

 private:
  const wchar_t* name_;
};

// Variables are set in one letter case and read in another. An empty value comes back as "",
// distinct from nullopt for a name that was never set.
TEST(WindowsEnvironment, NamesMatchWithoutRegardToCaseAndEmptyIsAValue) {
  ScopedVariable set(L"tolvar_frame_probe", L"d\u00E9j\u00E0");
  ScopedVariable empty(L"TOLVAR_FRAME_EMPTY", L"");
  EXPECT_EQ(readEnvironment("TOLVAR_FRAME_PROBE"), "d\u00E9j\u00E0");
  EXPECT_EQ(readEnvironment("Tolvar_Frame_Empty"), "");
  EXPECT_EQ(readEnvironment("TOLVAR_FRAME_UNSET"), std::nullopt);
}

TEST(WindowsSettingsFolder, ProcessEnvironmentDecides) {
  const AppSpec spec = test::clarvoSpec();
  {
    // The trailing backslash must not be doubled: "D:\x\" gives "D:\x\clarvo". The inner scope
    // removes the variable again, so the next check depends on APPDATA, where the company folder
    // is added as well.
    ScopedVariable dataDir(L"tolvar_data_dir", L"D:\\x\\");
    EXPECT_EQ(settingsDirectory(spec), "D:\\x\\clarvo");
  }
  ScopedVariable appData(L"AppData", L"C:\\Users\\someone\\AppData\\Roaming");
  EXPECT_EQ(settingsDirectory(spec), "C:\\Users\\someone\\AppData\\Roaming\\Tolvar\\clarvo");
}

TEST(WindowsSettingsFolder, WithoutAppDataUsesTheTempFolder) {
  // 32767 characters is the Windows limit for a variable, so the saved value cannot be cut short.
  wchar_t saved[32767];
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", saved, 32767);
  SetEnvironmentVariableW(L"APPDATA", nullptr);
  const std::string dir = settingsDirectory(test::clarvoSpec());
  // Restored before the checks, using the folder already computed. A length of 0 means there was
  // nothing to put back.
  if (length > 0) SetEnvironmentVariableW(L"APPDATA", saved);
  EXPECT_EQ(dir, joinWindowsPath(systemTempDirectory(), "Tolvar\\clarvo"));
  // The temporary folder may already end in a backslash, and the join must not add a second.
  EXPECT_EQ(dir.find("\\\\"), std::string::npos);
}

TEST(WindowsLocale, LocaleVariableNameIgnoresCase) {
  ScopedVariable locale(L"tolvar_locale", L"ko");
  LocaleInputs inputs = LocaleInputs::fromSystem();
  EXPECT_EQ(inputs.env(kLocaleVariable), "ko");
}

// The language depends on the machine, so the test asks only for a name that is not empty.
TEST(WindowsLocale, SystemLocaleNameHasALanguage) {
  const auto name = systemLocaleName();
  ASSERT_TRUE(name.has_value());
  EXPECT_FALSE(name->empty());
}

// A stand-in for ShellExecuteW that records its arguments and returns a chosen result.
struct ShellCall {
  std::wstring operation, file;
  bool nullArguments = false;
  INT show = 0;
};
// A function with the signature of ShellExecuteW cannot carry captured state, so its result and
// its record are globals. A test sets shellResult before the call and reads lastCall after it.
ShellCall lastCall;
INT_PTR shellResult = 0;

HINSTANCE WINAPI fakeShellExecute(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                                  LPCWSTR directory, INT show) {
  // The operation and the file are copied into strings and so must not be null; the other pointers
  // are only compared with null.
  lastCall = {operation, file, hwnd == nullptr && parameters == nullptr && directory == nullptr, show};
  return reinterpret_cast<HINSTANCE>(shellResult);
}

TEST(WindowsOpenUrl, PassesOpenAndTheAddressAndAcceptsResultsAbove32) {
  // 33 is the smallest result that counts as success, since ShellExecuteW reports errors as values
  // up to 32.
  shellResult = 33;
  EXPECT_NO_THROW(
      openUrlThrough(fakeShellExecute, "https://tolvar.example/de/feedback/?utm_source=\xC3\xBC"));
  EXPECT_EQ(lastCall.operation, L"open");
  // The UTF-8 bytes C3 BC must arrive as the single UTF-16 unit 00FC.
  EXPECT_EQ(lastCall.file, L"https://tolvar.example/de/feedback/?utm_source=\u00FC");
  EXPECT_TRUE(lastCall.nullArguments);
  EXPECT_EQ(lastCall.show, SW_SHOWNORMAL);
}

TEST(WindowsOpenUrl, ResultOf32OrLessIsABadProgramState) {
  // 32 is the last failing value, next to the 33 accepted above.
  for (INT_PTR code : {0, 2, 31, 32}) {
    shellResult = code;
    try {
      openUrlThrough(fakeShellExecute, "https://x.example/");
      // Reached only when nothing was thrown. It does not end the test, so the remaining codes are
      // still tried.
      ADD_FAILURE() << "no failure for code " << code;
    } catch (const StateError& e) {
      EXPECT_EQ(std::string(e.what()),
                "ShellExecuteW failed for \"https://x.example/\" (code " + std::to_string(code) + ")");
    }
  }
}

}  // namespace
}  // namespace tolvar
