/*
 * Exercises the JSON settings store against real files in a temporary folder. A set changes the
 * value in memory at once and returns a SettingsWrite, whose get() waits for the file and rethrows
 * a failed write. The text goes to settings.json.tmp first and is then renamed over settings.json,
 * with a copy as the fallback when the file system refuses the rename. Tests that need a failure
 * or a count replace single steps in SettingsFileOps, while the others put a folder, a broken file
 * or a leftover in the way. Tests wait for a write before they compare file contents.
 */
#include "services/settings.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "test_support.hpp"

namespace tolvar {
namespace {

using test::readText;
using test::TempDir;
using test::writeText;

// Gives each test a fresh folder, so a test starts with no file unless it writes one. A service
// made in the test body is destroyed before this folder is removed.
class SettingsTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir.path() / "settings.json"; }
  std::filesystem::path temp() const { return dir.path() / "settings.json.tmp"; }

  TempDir dir;
};

// Opening creates the missing folders, parents included, but no file. The inner scope destroys the
// service first, so a write made on closing would be noticed too.
TEST_F(SettingsTest, FirstRunHasNoValuesAndWritesNothingUntilASet) {
  const std::filesystem::path nested = dir.path() / "a" / "b";
  {
    JsonSettingsService settings(test::utf8(nested));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(settings.getString("locale"), std::nullopt);
  }
  EXPECT_FALSE(std::filesystem::exists(nested / "settings.json"));
}

TEST_F(SettingsTest, TwoQuickSetsBothReachTheFileInFirstInsertionOrder) {
  // Atomic because the count may be raised on another thread. It is declared before the service,
  // so it is still alive when the service finishes its writes on destruction.
  std::atomic<int> writes{0};
  SettingsFileOps ops = SettingsFileOps::platform();
  ops.writeFlushed = [&writes](const std::filesystem::path& path, std::string_view bytes) {
    ++writes;
    writeFileFlushed(path, bytes);
  };
  JsonSettingsService settings(dir.text(), ops);
  settings.setString("themeMode", "dark");
  SettingsWrite last = settings.setString("locale", "de");
  // The value is there before any write finished.
  EXPECT_EQ(settings.getString("locale"), "de");
  // Waiting for the last write is enough, as writes finish in the order they were queued.
  last.get();
  // Two sets give two writes: quick changes are not merged into one.
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(readText(file()), "{\n  \"themeMode\": \"dark\",\n  \"locale\": \"de\"\n}");
  EXPECT_FALSE(std::filesystem::exists(temp()));
}

TEST_F(SettingsTest, ReplacedKeyKeepsItsPlaceAndValuesOfOtherTypesAreWrittenBack) {
  writeText(file(),
            R"({"locale": 5, "n": -1.5, "b": true, "z": null, "a": [1, "x"], "o": {"k": []}, "s": "t"})");
  JsonSettingsService settings(dir.text());
  // A value of another type reads as absent, yet it must survive the rewrite below. Otherwise
  // changing one setting would lose data the caller cannot even see.
  EXPECT_EQ(settings.getString("locale"), std::nullopt);
  EXPECT_EQ(settings.getString("a"), std::nullopt);
  EXPECT_EQ(settings.getString("s"), "t");
  // "s" is replaced where it stands, while the new key "themeMode" goes to the end.
  settings.setString("s", "u");
  settings.setString("themeMode", "dark").get();
  EXPECT_EQ(readText(file()),
            "{\n"
            "  \"locale\": 5,\n"
            "  \"n\": -1.5,\n"
            "  \"b\": true,\n"
            "  \"z\": null,\n"
            "  \"a\": [\n"
            "    1,\n"
            "    \"x\"\n"
            "  ],\n"
            "  \"o\": {\n"
            "    \"k\": []\n"
            "  },\n"
            "  \"s\": \"u\",\n"
            "  \"themeMode\": \"dark\"\n"
            "}");
}

TEST_F(SettingsTest, EscapesOnlyWhatJsonRequiresAndWritesOtherTextAsUtf8) {
  JsonSettingsService settings(dir.text());
  settings.setString("clv.files", "[\"C:\\\\Фото\\\\a b.jpg\"]\t\x01 日本").get();
  EXPECT_EQ(readText(file()),
            "{\n  \"clv.files\": \"[\\\"C:\\\\\\\\Фото\\\\\\\\a b.jpg\\\"]\\t\\u0001 日本\"\n}");
  // A second service reads the file from disk, which proves that the escapes turn back into the
  // same text.
  JsonSettingsService again(dir.text());
  EXPECT_EQ(again.getString("clv.files"), "[\"C:\\\\Фото\\\\a b.jpg\"]\t\x01 日本");
}

// Whatever the damage, the outcome is the same: no values, the file left as it was on opening, and
// a next write that replaces it whole. No part of a damaged file is kept, not even a "locale" that
// could be read before the error. The case with 5000 closed brackets is well-formed JSON and is
// refused for its depth alone.
TEST_F(SettingsTest, UnusableFilesGiveEmptySettingsUntouchedUntilTheNextWrite) {
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"array", "[]"},
      {"string", "\"locale\""},
      {"number", "5"},
      {"null", "null"},
      {"empty file", ""},
      {"truncated", "{\"locale\": \"de\""},
      {"not json", "locale=de"},
      {"invalid UTF-8 inside a string", "{\"locale\": \"d\xff\"}"},
      {"trailing garbage", "{\"locale\": \"de\"} x"},
      {"nested too deep to write back", "{\"locale\": \"de\", \"x\": " + std::string(100000, '[')},
      {"deep but closed",
       "{\"locale\": \"de\", \"x\": " + std::string(5000, '[') + std::string(5000, ']') + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, so that the file saved by one case is not the input of the next.
    TempDir local;
    const auto path = local.path() / "settings.json";
    writeText(path, c.content);
    JsonSettingsService settings(local.text());
    EXPECT_EQ(settings.getString("locale"), std::nullopt);
    // Compared before the first set, because that set overwrites the evidence.
    EXPECT_EQ(readText(path), c.content);
    settings.setString("themeMode", "light").get();
    EXPECT_EQ(readText(path), "{\n  \"themeMode\": \"light\"\n}");
  }
}

TEST_F(SettingsTest, UnreadableFileGivesEmptySettings) {
  std::filesystem::create_directory(file());  // a folder where the file should be
  JsonSettingsService settings(dir.text());
  EXPECT_EQ(settings.getString("locale"), std::nullopt);
}

TEST_F(SettingsTest, LeadingByteOrderMarkIsAccepted) {
  writeText(file(), "\xEF\xBB\xBF{\"locale\": \"de\"}");
  JsonSettingsService settings(dir.text());
  EXPECT_EQ(settings.getString("locale"), "de");
}

// A value that is not UTF-8 must not block later saves, since every write holds all the values.
// The byte E9 is saved as EF BF BD, the UTF-8 form of U+FFFD, and the rest of the name is kept.
TEST_F(SettingsTest, ValueThatIsNotUtf8IsSavedReplacedAndLaterWritesStillWork) {
  JsonSettingsService settings(dir.text());
  settings.setString("locale", "ru");
  // A file name in a foreign (Latin-1) encoding: "café.jpg".
  SettingsWrite bad = settings.setString("clv.files", "[\"caf\xE9.jpg\"]");
  EXPECT_NO_THROW(bad.get());
  EXPECT_EQ(readText(file()),
            "{\n  \"locale\": \"ru\",\n  \"clv.files\": \"[\\\"caf\xEF\xBF\xBD.jpg\\\"]\"\n}");
  EXPECT_NO_THROW(settings.setString("themeMode", "dark").get());
  JsonSettingsService again(dir.text());
  EXPECT_EQ(again.getString("themeMode"), "dark");
  EXPECT_EQ(again.getString("locale"), "ru");
}

TEST_F(SettingsTest, LeftoverTempFileIsOverwrittenAndMovedIntoPlace) {
  writeText(file(), "{\"locale\": \"en\"}");
  // Half a text, as an interrupted write would leave it. It must be neither read nor appended to.
  writeText(temp(), "{\"half\": \"writ");
  JsonSettingsService settings(dir.text());
  settings.setString("locale", "fr").get();
  EXPECT_EQ(readText(file()), "{\n  \"locale\": \"fr\"\n}");
  EXPECT_FALSE(std::filesystem::exists(temp()));
}

TEST_F(SettingsTest, FailedTempWriteFailsItsCompletionAndTheNextWriteSavesEverything) {
  std::filesystem::create_directory(temp());  // the temporary file cannot be created
  JsonSettingsService settings(dir.text());
  SettingsWrite failed = settings.setString("locale", "sv");
  EXPECT_THROW(failed.get(), std::filesystem::filesystem_error);
  // The failed write does not undo the change in memory. That is why the next write, made for
  // another key, also saves "sv".
  EXPECT_EQ(settings.getString("locale"), "sv");
  EXPECT_FALSE(std::filesystem::exists(file()));

  // Clears the obstacle while the same service stays open, so its recovery needs no restart.
  std::filesystem::remove(temp());
  settings.setString("themeMode", "dark").get();
  EXPECT_EQ(readText(file()), "{\n  \"locale\": \"sv\",\n  \"themeMode\": \"dark\"\n}");
}

// Counts the fallback steps, with a rename that fails in a chosen way.
struct FallbackOps {
  // Replaces two steps of the platform's set: the rename calls failRename, and the copy is counted
  // before it is carried out. The copy step holds a pointer to this object, so the object must
  // outlive each service given its ops; the tests declare it first for that reason.
  explicit FallbackOps(std::function<void()> failRename) {
    ops = SettingsFileOps::platform();
    ops.rename = [failRename](const std::filesystem::path&, const std::filesystem::path&) { failRename(); };
    // The initialiser in the capture takes the platform's copy before the assignment. Reading
    // ops.copyOver inside the body would make the step call itself.
    ops.copyOver = [this, copy = ops.copyOver](const std::filesystem::path& from,
                                               const std::filesystem::path& to) {
      ++copies;
      copy(from, to);
    };
  }
  SettingsFileOps ops;
  std::atomic<int> copies{0};
};

TEST_F(SettingsTest, RenameRefusedByTheFileSystemFallsBackToCopyThenDelete) {
  FallbackOps fallback([] {
    throw std::filesystem::filesystem_error("rename", std::make_error_code(std::errc::permission_denied));
  });
  writeText(file(), "{\"locale\": \"en\"}");
  JsonSettingsService settings(dir.text(), fallback.ops);
  // The refused rename stays hidden from the caller because the copy did the work.
  EXPECT_NO_THROW(settings.setString("locale", "it").get());
  EXPECT_EQ(fallback.copies, 1);
  EXPECT_EQ(readText(file()), "{\n  \"locale\": \"it\"\n}");
  EXPECT_FALSE(std::filesystem::exists(temp()));
}

// Only a file-system error leads to the copy. Another exception reaches the caller through get(),
// and settings.json is not created.
TEST_F(SettingsTest, RenameFailingOtherwiseIsPassedOnWithoutCopying) {
  FallbackOps fallback([] { throw std::runtime_error("not a file-system error"); });
  JsonSettingsService settings(dir.text(), fallback.ops);
  EXPECT_THROW(settings.setString("locale", "it").get(), std::runtime_error);
  EXPECT_EQ(fallback.copies, 0);
  EXPECT_FALSE(std::filesystem::exists(file()));
}

// With the rename refused and the disk full, no step is left to try, so the copy's error ends up
// in get().
TEST_F(SettingsTest, FailedFallbackCopyFailsTheCompletion) {
  SettingsFileOps ops = SettingsFileOps::platform();
  ops.rename = [](const std::filesystem::path&, const std::filesystem::path&) {
    throw std::filesystem::filesystem_error("rename", std::make_error_code(std::errc::permission_denied));
  };
  ops.copyOver = [](const std::filesystem::path&, const std::filesystem::path&) {
    throw std::filesystem::filesystem_error("copy", std::make_error_code(std::errc::no_space_on_device));
  };
  JsonSettingsService settings(dir.text(), ops);
  EXPECT_THROW(settings.setString("locale", "it").get(), std::filesystem::filesystem_error);
  EXPECT_TRUE(std::filesystem::exists(temp()));  // left behind, as a failed write may
}

TEST_F(SettingsTest, FolderThatCannotBeCreatedFailsTheConstructor) {
  // A plain file as the parent, so the folder below it cannot be made.
  writeText(dir.path() / "blocker", "");
  EXPECT_THROW(JsonSettingsService(test::utf8(dir.path() / "blocker" / "clarvo")),
               std::filesystem::filesystem_error);
}

// Destroying the service must drain the queue. The keys are i % 5, so k0 is set last at i = 45 and
// k4 at i = 49.
TEST_F(SettingsTest, EveryQueuedWriteFinishesBeforeDestruction) {
  std::vector<SettingsWrite> writes;
  {
    JsonSettingsService settings(dir.text());
    for (int i = 0; i < 50; ++i)
      writes.push_back(settings.setString("k" + std::to_string(i % 5), std::to_string(i)));
  }
  // A wait of zero only asks whether the write is done; a queue left unfinished would show as a
  // timeout.
  for (const auto& w : writes) EXPECT_EQ(w.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  JsonSettingsService again(dir.text());
  EXPECT_EQ(again.getString("k0"), "45");
  EXPECT_EQ(again.getString("k4"), "49");
}

TEST_F(SettingsTest, CompletionOfALaterWriteMeansEveryEarlierOneFinished) {
  JsonSettingsService settings(dir.text());
  std::vector<SettingsWrite> writes;
  for (int i = 0; i < 20; ++i) writes.push_back(settings.setString("locale", std::to_string(i)));
  writes.back().get();
  // The last write has been waited for, so the 19 before it must be ready without any further
  // wait.
  for (const auto& w : writes) EXPECT_EQ(w.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(readText(file()), "{\n  \"locale\": \"19\"\n}");
}

// A read-ahead must save time without changing an answer: it is used for its own folder only, and
// only while the file is still the one that was read.
TEST_F(SettingsTest, ReadAheadValuesAreTheFilesUnlessItChangedOrAnotherFolderIsOpened) {
  TempDir other;
  writeText(file(), R"({"locale": "fr", "clv.files": "[\"/a.jpg\"]"})");
  writeText(other.path() / "settings.json", R"({"locale": "de"})");

  preloadSettings(test::utf8(dir.path()));
  {
    // Another folder's service reads its own file and leaves the read-ahead for its folder.
    JsonSettingsService elsewhere(test::utf8(other.path()));
    EXPECT_EQ(elsewhere.getString("locale"), "de");
  }
  {
    JsonSettingsService settings(test::utf8(dir.path()));
    EXPECT_EQ(settings.getString("locale"), "fr");
    EXPECT_EQ(settings.getString("clv.files"), R"(["/a.jpg"])");
    // Waits for the save, so that the second read-ahead below starts from a finished file.
    settings.setString("locale", "ja").get();
  }
  EXPECT_NE(readText(file()).find("\"ja\""), std::string::npos) << "writes go on as usual";

  // Read ahead, then replaced before the service opens it: the file as it is now counts.
  preloadSettings(test::utf8(dir.path()));
  // The pause gives the new file a later modification time, and its text is longer too, so it
  // differs from the one read ahead in both respects.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  writeText(file(), R"({"locale": "ko", "extra": "a longer file than before"})");
  JsonSettingsService settings(test::utf8(dir.path()));
  EXPECT_EQ(settings.getString("locale"), "ko");
  EXPECT_EQ(settings.getString("extra"), "a longer file than before");
}

TEST_F(SettingsTest, FileNameJoinsTheFolderWithThePlatformSeparator) {
  EXPECT_EQ(settingsFilePath("data"), std::string("data") + nativePathSeparator() + "settings.json");
  JsonSettingsService settings(dir.text());
  EXPECT_EQ(settings.filePath(), dir.text() + nativePathSeparator() + "settings.json");
}

}  // namespace
}  // namespace tolvar
