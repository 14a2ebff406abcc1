/*
 * Pins down which directory holds a program's settings on Windows and on POSIX systems, and how
 * path pieces are joined to form it. Environment variables come from a map through envOf and the
 * temp directory is passed as an argument, so both platforms' rules run on any host. Only the last
 * test goes through the function that picks the rule of the platform it is built for.
 */
#include "app/bootstrap_paths.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace tolvar {
namespace {

using test::envOf;

const AppSpec kSpec = test::clarvoSpec();

TEST(JoinWindowsPath, AddsExactlyOneBackslash) {
  EXPECT_EQ(joinWindowsPath("C:\\a", "b"), "C:\\a\\b");
  EXPECT_EQ(joinWindowsPath("C:\\a\\", "b"), "C:\\a\\b");
  // A forward slash already ends the base, so nothing is added and the existing slashes are not
  // converted.
  EXPECT_EQ(joinWindowsPath("C:/a/", "b"), "C:/a/b");
  EXPECT_EQ(joinWindowsPath("", "b"), "b");
}

TEST(JoinPosixPath, AddsExactlyOneSlash) {
  EXPECT_EQ(joinPosixPath("/home/u", "b"), "/home/u/b");
  EXPECT_EQ(joinPosixPath("/home/u/", "b"), "/home/u/b");
  EXPECT_EQ(joinPosixPath("", "b"), "b");
}

TEST(WindowsSettingsDirectory, FollowsDataDirThenAppDataThenTemp) {
  struct Case {
    const char* name;
    std::map<std::string, std::string, std::less<>> env;
    std::string expected;
  };
  // A data directory replaces the Tolvar level as well, so only the program's id follows it. Empty
  // values differ: an empty TOLVAR_DATA_DIR falls through to APPDATA, but an empty APPDATA is
  // still used and leaves a relative path.
  const Case cases[] = {
      {"APPDATA",
       {{"APPDATA", "C:\\Users\\someone\\AppData\\Roaming"}},
       "C:\\Users\\someone\\AppData\\Roaming\\Tolvar\\clarvo"},
      {"data dir",
       {{"TOLVAR_DATA_DIR", "D:\\portable\\data"}, {"APPDATA", "C:\\R"}},
       "D:\\portable\\data\\clarvo"},
      {"data dir with trailing backslash", {{"TOLVAR_DATA_DIR", "D:\\x\\"}}, "D:\\x\\clarvo"},
      {"empty data dir is unset", {{"TOLVAR_DATA_DIR", ""}, {"APPDATA", "C:\\R"}}, "C:\\R\\Tolvar\\clarvo"},
      {"no APPDATA", {}, "C:\\Temp\\Tolvar\\clarvo"},
      {"empty APPDATA is relative", {{"APPDATA", ""}}, "Tolvar\\clarvo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temp directory ends in a backslash here, so the row without APPDATA also shows that it
    // is not doubled.
    EXPECT_EQ(windowsSettingsDirectory(kSpec, envOf(c.env), "C:\\Temp\\"), c.expected);
  }
}

TEST(PosixSettingsDirectory, FollowsDataDirThenXdgThenHomeThenTemp) {
  struct Case {
    const char* name;
    std::map<std::string, std::string, std::less<>> env;
    std::string expected;
  };
  // Here, unlike on Windows, an empty variable at any level counts as unset and the next one is
  // tried.
  const Case cases[] = {
      {"data dir", {{"TOLVAR_DATA_DIR", "/data"}, {"XDG_CONFIG_HOME", "/x"}}, "/data/clarvo"},
      {"XDG", {{"TOLVAR_DATA_DIR", ""}, {"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}}, "/x/Tolvar/clarvo"},
      {"home", {{"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}}, "/h/.config/Tolvar/clarvo"},
      {"temp", {{"HOME", ""}}, "/tmp/Tolvar/clarvo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(posixSettingsDirectory(kSpec, envOf(c.env), "/tmp"), c.expected);
  }
}

TEST(SettingsDirectory, DataDirOverridesOnThisPlatform) {
  // A relative data directory stays relative.
  EXPECT_EQ(settingsDirectory(kSpec, envOf({{"TOLVAR_DATA_DIR", "portable"}})),
            std::string("portable") + nativePathSeparator() + "clarvo");
}

}  // namespace
}  // namespace tolvar
