// The settings store on Windows paths: backslash join, replacing an existing file, non-ASCII folders.
#include <gtest/gtest.h>

#include "services/settings.hpp"
#include "test_support.hpp"

namespace tolvar {
namespace {

// The expected text is fixed, so the join must add exactly one backslash to a folder that ends
// without one.
TEST(WindowsSettings, FileSitsBehindABackslash) {
  EXPECT_EQ(settingsFilePath("C:\\Users\\u\\AppData\\Roaming\\Tolvar\\clarvo"),
            "C:\\Users\\u\\AppData\\Roaming\\Tolvar\\clarvo\\settings.json");
}

TEST(WindowsSettings, RepeatedWritesReplaceTheFileInANonAsciiFolder) {
  test::TempDir root;
  // Escapes keep the folder name independent of the source file's encoding. Neither this folder
  // nor the one below it exists until the service makes them.
  const std::string dir = root.text() + "\\\u0424\u043E\u0442\u043E \u65E5\\clarvo";
  {
    JsonSettingsService settings(dir);
    EXPECT_EQ(settings.filePath(), dir + "\\settings.json");
    settings.setString("locale", "ru").get();
    settings.setString("locale", "de").get();  // renames over the existing file
    // No write is under way here, as the set before it was waited for. The next one must overwrite
    // this leftover.
    test::writeText(pathFromUtf8(dir + "\\settings.json.tmp"), "{\"stale\":");
    settings.setString("themeMode", "dark").get();
  }
  const auto file = pathFromUtf8(dir + "\\settings.json");
  EXPECT_EQ(test::readText(file), "{\n  \"locale\": \"de\",\n  \"themeMode\": \"dark\"\n}");
  EXPECT_FALSE(std::filesystem::exists(pathFromUtf8(dir + "\\settings.json.tmp")));
  // Opened after the first service is gone, so the value can only come from disk.
  JsonSettingsService again(dir);
  EXPECT_EQ(again.getString("locale"), "de");
}

}  // namespace
}  // namespace tolvar
