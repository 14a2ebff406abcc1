#include "cli_run.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "cli_args.hpp"
#include "cli_report.hpp"
#include "test_support.hpp"

namespace clarvo::cli {
namespace {

using Json = nlohmann::ordered_json;
using testing::fixture;
using testing::lines;
using testing::readBytes;
using testing::run;
using testing::TempDir;
namespace fs = std::filesystem;

const std::vector<std::string> kInspectKeys = {
    "path",    "unsupported", "isJpeg",  "isPng",         "hasExif",     "hasXmp",
    "hasIptc", "hasComment",  "hasText", "cameraMake",    "cameraModel", "dateTaken",
    "hasGps",  "width",       "height",  "metadataBytes", "residual"};

std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  return keys;
}

TEST(RunCli, UsageErrorsExitTwoWithTheUsageOnStandardError) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"inspect"}, {"strip", "--copy", "--in-place", "x"}, {"frob"}, {"inspect", "--fast", "x"}}) {
    const auto result = run(args);
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(result.err.rfind("clarvo-cli: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(usageText()), std::string::npos);
  }
}

TEST(RunCli, HelpPrintsTheUsageAndSucceeds) {
  const auto result = run({"strip", "--help"});
  EXPECT_EQ(result.status, kExitOk);
  EXPECT_EQ(result.out, usageText());
  EXPECT_TRUE(result.err.empty());
}

TEST(RunCli, InspectJsonPrintsOneLinePerFileWithEveryFieldInOrder) {
  const std::string camera = fixture("camera.jpg").string();
  const std::string png = fixture("editor.png").string();
  const auto result = run({"inspect", "--json", camera, png});
  EXPECT_EQ(result.status, kExitOk);
  EXPECT_TRUE(result.err.empty()) << result.err;
  const auto out = lines(result.out);
  ASSERT_EQ(out.size(), 2u);
  const Json first = Json::parse(out[0]);
  EXPECT_EQ(keysOf(first), kInspectKeys);
  EXPECT_EQ(first["path"], camera);
  EXPECT_EQ(first["cameraMake"], "FixtureCam");
  EXPECT_EQ(first["cameraModel"], "FC-100");
  EXPECT_EQ(first["dateTaken"], "2024:05:17 09:30:00");
  EXPECT_EQ(first["hasGps"], true);
  EXPECT_EQ(first["width"], 64);
  const Json second = Json::parse(out[1]);
  EXPECT_EQ(keysOf(second), kInspectKeys);
  EXPECT_EQ(second["path"], png);
  EXPECT_EQ(second["hasText"], true);
  EXPECT_TRUE(second["cameraMake"].is_null());
  EXPECT_TRUE(second["dateTaken"].is_null());
}

TEST(RunCli, InspectTellsWhatAStripWouldLeaveAndStripWhatItLeft) {
  TempDir dir;
  const std::string photo = (dir / "appended.jpg").string();
  fs::copy_file(fixture("appended.jpg"), photo);
  const Json after = Json::parse(R"([{"kind":"dataAfterEnd","offset":1980,"size":17}])");
  EXPECT_EQ(Json::parse(lines(run({"inspect", "--json", photo}).out).at(0))["residual"], after);
  const auto table = lines(run({"inspect", photo}).out);
  EXPECT_NE(table.at(0).find("STRIP LEAVES"), std::string::npos) << table[0];
  EXPECT_NE(table.at(1).find("after end"), std::string::npos) << table[1];

  const auto stripped = run({"strip", "--json", photo});
  const Json left = Json::parse(lines(stripped.out).at(0))["left"];
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["kind"], "dataAfterEnd");
  EXPECT_EQ(left[0]["size"], 17);
  const auto thorough = run({"strip", "--thorough", "--in-place", photo});
  EXPECT_EQ(thorough.status, kExitOk);
  const auto rows = lines(thorough.out);
  EXPECT_NE(rows.at(0).find("LEFT"), std::string::npos) << rows[0];
  EXPECT_NE(rows.at(1).find("cleaned"), std::string::npos) << rows[1];
  EXPECT_EQ(rows.at(1).substr(rows[1].size() - 1), "-") << rows[1];  // nothing left
  EXPECT_EQ(fs::file_size(photo), fs::file_size(fixture("camera.jpg")) - 814);
}

TEST(RunCli, AnUnreadableFileIsNamedWithItsReasonAndFailsTheRun) {
  TempDir dir;
  const std::string missing = (dir / "photo.jpg").string();
  const std::string camera = fixture("camera.jpg").string();
  const auto result = run({"inspect", "--json", missing, camera});
  EXPECT_EQ(result.status, kExitFailure);
  EXPECT_EQ(result.err, "clarvo-cli: " + missing + ": No such file or directory\n");
  const auto out = lines(result.out);
  ASSERT_EQ(out.size(), 2u);  // the line keeps its place, so output still matches argument order
  const Json json = Json::parse(out[0]);
  EXPECT_EQ(json["unsupported"], true);
  EXPECT_TRUE(json["width"].is_null());
  EXPECT_EQ(Json::parse(out[1])["path"], camera);
}

TEST(RunCli, UnsupportedFilesAreReadSoInspectSucceeds) {
  const auto result = run({"inspect", fixture("text.jpg").string(), fixture("truncated.png").string()});
  EXPECT_EQ(result.status, kExitOk);
  EXPECT_NE(
      result.out.find("2 files: 0 with metadata (0 bytes), 0 without, 2 not a JPEG or PNG, 0 unreadable"),
      std::string::npos)
      << result.out;
}

TEST(RunCli, InvalidUtf8InAPathBecomesAReplacementCharacter) {
  TempDir dir;
  const std::string odd = (dir / "caf\xE9.jpg").string();
  fs::copy_file(fixture("camera.jpg"), odd);
  const auto result = run({"inspect", "--json", odd});
  EXPECT_EQ(result.status, kExitOk);
  const Json json = Json::parse(lines(result.out).at(0));
  EXPECT_NE(json["path"].get<std::string>().find("caf\xEF\xBF\xBD.jpg"), std::string::npos);
}

TEST(RunCli, InspectTableHasAHeaderARowPerFileAndASummary) {
  const auto result = run({"inspect", fixture("camera.jpg").string(), fixture("plain.png").string()});
  EXPECT_EQ(result.status, kExitOk);
  const auto out = lines(result.out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].rfind("FILE", 0), 0u);
  EXPECT_NE(out[1].find("EXIF,GPS"), std::string::npos) << out[1];
  EXPECT_NE(out[1].find("FixtureCam FC-100"), std::string::npos) << out[1];
  EXPECT_NE(out[2].find("none"), std::string::npos) << out[2];
  EXPECT_EQ(out[3], "2 files: 1 with metadata (814 bytes), 1 without, 0 not a JPEG or PNG, 0 unreadable");
}

class StripRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"camera.jpg", "plain.png", "truncated.jpg"}) {
      fs::copy_file(fixture(name), dir / name);
    }
  }
  std::string in(const std::string& name) const { return (dir / name).string(); }
  TempDir dir;
};

TEST_F(StripRun, CopyIsTheDefaultAndAFolderRunsInSortedOrder) {
  const auto result = run({"strip", "--json", dir.path().string()});
  EXPECT_EQ(result.status, kExitOk) << result.err;
  const auto out = lines(result.out);
  ASSERT_EQ(out.size(), 3u);
  const Json first = Json::parse(out[0]);
  EXPECT_EQ(keysOf(first), (std::vector<std::string>{"path", "ok", "removedBytes", "left"}));
  EXPECT_EQ(first,
            Json::parse(R"({"path":")" + in("camera.jpg") + R"(","ok":true,"removedBytes":814,"left":[]})"));
  EXPECT_EQ(Json::parse(out[1])["path"], in("plain.png"));
  EXPECT_EQ(Json::parse(out[1])["removedBytes"], 0);
  EXPECT_EQ(Json::parse(out[2]), Json::parse(R"({"path":")" + in("truncated.jpg") +
                                             R"(","ok":true,"removedBytes":0,"left":[],"skipped":true,)"
                                             R"("reason":"not a JPEG or PNG it can read"})"));
  EXPECT_TRUE(fs::exists(dir / "camera_clean.jpg"));
  EXPECT_EQ(fs::file_size(dir / "camera.jpg"), fs::file_size(fixture("camera.jpg")));
  EXPECT_FALSE(fs::exists(dir / "plain_clean.png"));
}

TEST_F(StripRun, InPlaceReplacesTheFileAndASecondRunFindsNothing) {
  const auto first = run({"strip", "--in-place", "--json", in("camera.jpg")});
  EXPECT_EQ(first.status, kExitOk);
  EXPECT_EQ(fs::file_size(dir / "camera.jpg"), fs::file_size(fixture("camera.jpg")) - 814);
  const auto second = run({"strip", "--in-place", "--json", in("camera.jpg")});
  EXPECT_EQ(Json::parse(lines(second.out).at(0))["removedBytes"], 0);
}

TEST_F(StripRun, AMissingFileFailsTheRunButTheOthersAreStillCleaned) {
  const auto result = run({"strip", in("gone.jpg"), in("camera.jpg")});
  EXPECT_EQ(result.status, kExitFailure);
  EXPECT_EQ(result.err, "clarvo-cli: " + in("gone.jpg") + ": no such file\n");
  EXPECT_TRUE(fs::exists(dir / "camera_clean.jpg"));
  const auto out = lines(result.out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_NE(out[1].find("failed: no such file"), std::string::npos);
  EXPECT_NE(out[2].find("cleaned"), std::string::npos);
}

TEST_F(StripRun, JsonTellsASkippedFileFromACleanOneAndNamesWhyAFileFailed) {
  // One byte after IEND makes the walk give up, even though the text chunk holds a position.
  Bytes trailing = readBytes(fixture("editor.png"));
  trailing.push_back(0x00);
  const std::string skipped = in("gps-text.png");
  std::ofstream(skipped, std::ios::binary)
      .write(reinterpret_cast<const char*>(trailing.data()), std::ssize(trailing));
  const std::string tooLong = in(std::string(250, 'x') + ".jpg");
  fs::copy_file(fixture("camera.jpg"), tooLong);

  const auto result = run({"strip", "--json", skipped, in("plain.png"), tooLong});
  EXPECT_EQ(result.status, kExitFailure);  // as documented: any failed file
  const auto out = lines(result.out);
  ASSERT_EQ(out.size(), 3u);
  // Skipped, yet what it carries beyond the end is named.
  EXPECT_EQ(Json::parse(out[0]),
            Json::parse(R"({"path":")" + skipped +
                        R"(","ok":true,"removedBytes":0,)"
                        R"("left":[{"kind":"dataAfterEnd","offset":1467,"size":1}],"skipped":true,)"
                        R"("reason":"not a JPEG or PNG it can read"})"));
  EXPECT_EQ(Json::parse(out[1]),
            Json::parse(R"({"path":")" + in("plain.png") + R"(","ok":true,"removedBytes":0,"left":[]})"));
  EXPECT_EQ(Json::parse(out[2]), Json::parse(R"({"path":")" + tooLong +
                                             R"(","ok":false,"removedBytes":0,"reason":"name too long"})"));
  EXPECT_EQ(result.err, "clarvo-cli: " + tooLong + ": name too long\n");
}

TEST(ProgressBar, ShowsFilesBytesAndTimeLeft) {
  const StripProgress half{50, 100, 512LL * 1024 * 1024, 1024LL * 1024 * 1024};
  EXPECT_EQ(progressBar(half, 30), "[############............] 50/100 files, 512/1024 MB, 0:30 left");
  EXPECT_EQ(progressBar({100, 100, 3000000, 3000000}, 75),
            "[########################] 100/100 files, 3/3 MB");
  EXPECT_EQ(progressBar({0, 2, 0, 0}, 1), "[........................] 0/2 files");
  EXPECT_EQ(progressBar({1, 4, 0, 0}, 200), "[######..................] 1/4 files, 10:00 left");
}

TEST_F(StripRun, TheTableSaysWhichFilesWereSkippedAsUnreadablePhotos) {
  const auto result = run({"strip", dir.path().string()});
  EXPECT_EQ(result.status, kExitOk);
  const auto out = lines(result.out);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_NE(out[2].find("nothing to remove"), std::string::npos) << out[2];
  EXPECT_NE(out[3].find("skipped"), std::string::npos) << out[3];
  EXPECT_EQ(out[4],
            "3 files: 1 cleaned (814 bytes removed), 1 without metadata, 1 skipped, 0 failed; "
            "cleaned copies written beside the originals as NAME_clean.EXT");
}

TEST_F(StripRun, AFolderWalkPassesOverLinksToPhotosButALinkNamedOnTheCommandLineIsFollowed) {
  TempDir elsewhere;
  const fs::path secret = elsewhere.path() / "secret.jpg";
  fs::copy_file(fixture("camera.jpg"), secret);
  fs::create_symlink(secret, dir / "evil.jpg");
  const std::string skippedRow =
      R"({"path":")" + in("evil.jpg") +
      R"(","ok":true,"removedBytes":0,"left":[],"skipped":true,"reason":"symbolic link"})";
  for (const char* mode : {"--in-place", "--copy"}) {
    SCOPED_TRACE(mode);
    const auto result = run({"strip", mode, "--json", dir.path().string()});
    EXPECT_EQ(result.status, kExitOk) << result.err;
    const auto out = lines(result.out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(Json::parse(out[0])["path"], in("camera.jpg"));
    EXPECT_EQ(Json::parse(out[1]), Json::parse(skippedRow));
    EXPECT_EQ(Json::parse(out[2])["path"], in("plain.png"));
    EXPECT_EQ(readBytes(secret.string()), readBytes(fixture("camera.jpg")));
    EXPECT_FALSE(fs::exists(dir / "evil_clean.jpg"));
    EXPECT_TRUE(fs::is_symlink(dir / "evil.jpg"));
  }
  const auto table = lines(run({"strip", dir.path().string()}).out);
  ASSERT_EQ(table.size(), 6u);
  EXPECT_NE(table[2].find("skipped: symbolic link"), std::string::npos) << table[2];

  const auto named = run({"strip", "--json", in("evil.jpg")});
  EXPECT_EQ(Json::parse(lines(named.out).at(0))["removedBytes"], 814);
  EXPECT_TRUE(fs::exists(dir / "evil_clean.jpg"));
}

TEST_F(StripRun, InPlaceCountsTheOtherNamesOfAHardLinkedPhoto) {
  fs::create_hard_link(in("camera.jpg"), dir / "same-photo.jpg");
  const auto result = run({"strip", "--in-place", "--json", in("camera.jpg")});
  EXPECT_EQ(result.status, kExitOk) << result.err;
  EXPECT_EQ(Json::parse(lines(result.out).at(0))["otherNames"], 1);
  EXPECT_EQ(readBytes(in("same-photo.jpg")), readBytes(fixture("camera.jpg")));
}

TEST(StripReport, OtherNamesAndAChangedOwnerAreSaidInJsonInTheTableAndInTheSummary) {
  StripOutcome linked{"a.jpg", true, 10};
  linked.otherNames = 2;
  StripOutcome owned{"b.jpg", true, 5};
  owned.ownerChanged = true;
  EXPECT_EQ(Json::parse(stripJsonLine(linked)),
            Json::parse(R"({"path":"a.jpg","ok":true,"removedBytes":10,"left":[],"otherNames":2})"));
  EXPECT_EQ(Json::parse(stripJsonLine(owned)),
            Json::parse(R"({"path":"b.jpg","ok":true,"removedBytes":5,"left":[],"ownerChanged":true})"));
  const std::vector<StripOutcome> rows = {linked, owned};
  const auto table = lines(stripTable(rows, StripMode::inPlace));
  ASSERT_EQ(table.size(), 4u);
  EXPECT_NE(table[1].find("cleaned; 2 other names not cleaned"), std::string::npos) << table[1];
  EXPECT_NE(table[2].find("cleaned; owner changed"), std::string::npos) << table[2];
  EXPECT_EQ(
      table[3],
      "2 files: 2 cleaned (15 bytes removed), 0 without metadata, 0 skipped, 0 failed; originals replaced; "
      "1 photo has other names (hard links) that still hold the metadata");
}

}  // namespace
}  // namespace clarvo::cli
