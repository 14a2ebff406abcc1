/*
 * Runs whole command lines through `run`, which gives back the exit status, standard output and
 * standard error, and checks these together with what is on disk afterwards. Tests that only read
 * use the fixture files where they lie; tests that strip work on copies in a temporary folder,
 * most of them through StripRun. A few tests call the report functions directly, for outcomes that
 * are hard to bring about with real files. Sizes and offsets such as 814 belong to the fixture
 * files, so changing a fixture means changing these numbers too.
 */
#include "cli_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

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

// The exact fields of an inspect line, in order: adding, dropping or moving one fails the tests
// that compare against this list. Fields that appear only in some cases, such as `pathBytes`,
// `reason` and `details`, are therefore not in it.
const std::vector<std::string> kInspectKeys = {
    "path",      "unsupported", "isJpeg",     "isPng",   "format",        "hasExif",
    "hasXmp",    "hasIptc",     "hasComment", "hasText", "cameraMake",    "cameraModel",
    "dateTaken", "hasGps",      "width",      "height",  "metadataBytes", "residual"};

// Gives the keys in the order they were written, which works only because Json is ordered_json;
// the plain json type sorts its keys and would hide a changed order.
std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  return keys;
}

TEST(RunCli, UsageErrorsExitTwoWithTheUsageOnStandardError) {
  // In turn: no command, no path, two options that exclude each other, an unknown command and an
  // unknown option.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"inspect"}, {"strip", "--copy", "--in-place", "x"}, {"frob"}, {"inspect", "--fast", "x"}}) {
    const auto result = run(args);
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_TRUE(result.out.empty());
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // "starts with" and anything else is npos.
    EXPECT_EQ(result.err.rfind("clarvo-cli: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(usageText()), std::string::npos);
  }
}

TEST(RunCli, HelpPrintsTheUsageAndSucceeds) {
  // No path is given, which would be a usage error for strip by itself; asking for help comes
  // first and makes the run succeed.
  const auto result = run({"strip", "--help"});
  EXPECT_EQ(result.status, kExitOk);
  EXPECT_EQ(result.out, usageText());
  EXPECT_TRUE(result.err.empty());
}

TEST(RunCli, VersionPrintsTheNameAndVersionOnOneLine) {
  const auto result = run({"--version"});
  EXPECT_EQ(result.status, kExitOk);
  // regex_match has to cover the whole output, so the newline at the end of the pattern also rules
  // out a second line. The digits are left open so that a new version number does not break the
  // test.
  EXPECT_TRUE(std::regex_match(result.out, std::regex("clarvo-cli [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << result.out;
  EXPECT_TRUE(result.err.empty());
}

TEST(RunCli, InspectJsonPrintsOneLinePerFileWithEveryFieldInOrder) {
  const std::string camera = fixture("camera.jpg").string();
  const std::string png = fixture("editor.png").string();
  const auto result = run({"inspect", "--json", camera, png});
  EXPECT_EQ(result.status, kExitOk);
  EXPECT_TRUE(result.err.empty()) << result.err;
  const auto out = lines(result.out);
  // ASSERT, since the lines below index into `out`.
  ASSERT_EQ(out.size(), 2u);
  const Json first = Json::parse(out[0]);
  EXPECT_EQ(keysOf(first), kInspectKeys);
  EXPECT_EQ(first["path"], camera);
  EXPECT_EQ(first["cameraMake"], "FixtureCam");
  EXPECT_EQ(first["cameraModel"], "FC-100");
  // JSON passes the date on as EXIF writes it, with colons; the table and the details turn the
  // same date into 2024-05-17.
  EXPECT_EQ(first["dateTaken"], "2024:05:17 09:30:00");
  EXPECT_EQ(first["hasGps"], true);
  EXPECT_EQ(first["width"], 64);
  EXPECT_EQ(first["format"], "jpeg");
  const Json second = Json::parse(out[1]);
  EXPECT_EQ(keysOf(second), kInspectKeys);
  EXPECT_EQ(second["path"], png);
  EXPECT_EQ(second["hasText"], true);
  EXPECT_EQ(second["format"], "png");
  // Its eXIf chunk is EXIF, and names the camera.
  EXPECT_EQ(second["hasExif"], true);
  EXPECT_EQ(second["cameraMake"], "FixtureCam");
  // A value the photo does not have is null and its key stays, which is why both lines can be held
  // against the same key list.
  EXPECT_TRUE(second["dateTaken"].is_null());
}

TEST(RunCli, InspectDetailsSaysWhatTheWindowsCardSays) {
  const std::string photo = fixture("identity.jpg").string();
  const auto json = run({"inspect", "--details", "--json", photo});
  EXPECT_EQ(json.status, kExitOk);
  // at() throws when nothing was printed, so an empty output fails the test here and is not read
  // past its end.
  const Json line = Json::parse(lines(json.out).at(0));
  EXPECT_EQ(line["path"], photo);
  const Json& details = line["details"];
  ASSERT_TRUE(details.is_array());
  // The summary group leads the list, so the camera can be asked for by position; entries further
  // down are looked up by their tag.
  EXPECT_EQ(details.at(0), Json::parse(R"({"group":"summary","tag":"camera","label":"Camera",)"
                                       R"("value":"FixtureCam FC-200","identifying":true})"));
  const auto exposure =
      std::find_if(details.begin(), details.end(), [](const Json& d) { return d["tag"] == "ExposureTime"; });
  // Must come before the dereference below: an end iterator has no element.
  ASSERT_NE(exposure, details.end());
  EXPECT_EQ(*exposure, Json::parse(R"({"group":"exif.photo","tag":"ExposureTime","label":"ExposureTime",)"
                                   R"("value":"1/125 s","identifying":false})"));

  // The text form: the summary's words, then each group with its lines under it.
  const auto text = run({"inspect", "--details", photo, fixture("plain.png").string()});
  EXPECT_EQ(text.status, kExitOk);
  const auto out = lines(text.out);
  // Each photo is a block: its path, then summary lines and group titles indented by two spaces,
  // and a group's own lines by four. The patterns accept any number of spaces between label and
  // value, so the column width may change.
  EXPECT_EQ(out.at(0), photo);
  EXPECT_TRUE(std::regex_match(out.at(1), std::regex("  Camera +FixtureCam FC-200"))) << out.at(1);
  EXPECT_NE(std::find_if(out.begin(), out.end(),
                         [](const std::string& l) {
                           return std::regex_match(l, std::regex("    ExposureTime +1/125 s"));
                         }),
            out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), "  EXIF · Capture"), out.end());
  // A photo that carries nothing says so.
  EXPECT_EQ(out.back(), "  no metadata");
  // A file that is no photo, or that cannot be read, says that instead.
  const auto odd = run({"inspect", "--details", fixture("text.jpg").string(), "/nonexistent/photo.jpg"});
  // The missing file alone makes this fail; a file that is merely no photo counts as read. An
  // empty line parts the two blocks.
  EXPECT_EQ(odd.status, kExitFailure);
  EXPECT_EQ(lines(odd.out),
            (std::vector<std::string>{fixture("text.jpg").string(),
                                      "  not a JPEG, PNG, WebP, HEIC or AVIF it can read", "",
                                      "/nonexistent/photo.jpg", "  unreadable: No such file or directory"}));
  // Only inspect reads details.
  EXPECT_EQ(run({"strip", "--details", photo}).status, kExitUsage);
}

// The length is found by its label among all lines; for a video that cannot be followed, the
// reason takes the place of the details, directly under the path.
TEST(RunCli, InspectDetailsOfAVideoGivesItsLengthOrWhyItCannotBeFollowed) {
  const auto video = run({"inspect", "--details", fixture("movie-live.mov").string()});
  const auto out = lines(video.out);
  EXPECT_NE(std::find_if(
                out.begin(), out.end(),
                [](const std::string& l) { return std::regex_match(l, std::regex("  Duration +0\\.5 s")); }),
            out.end())
      << video.out;
  // A fragmented movie is left alone, and says so.
  TempDir dir;
  const std::string fragmented = (dir / "fragmented.mp4").string();
  fs::copy_file(fixture("movie-phone.mp4"), fragmented);
  // Appends an empty box of eight bytes: a big-endian length of 8, which counts the header itself,
  // and the type `moof`. The length is passed to write because the text begins with zero bytes and
  // would otherwise count as empty. The unnamed stream closes at the end of the statement, so the
  // bytes are in the file before the next run reads it.
  std::ofstream(fragmented, std::ios::binary | std::ios::app).write("\0\0\0\x08moof", 8);
  EXPECT_EQ(
      lines(run({"inspect", "--details", fragmented}).out).at(1),
      "  a video it cannot follow: a fragmented movie (moof), whose samples are described outside moov");
}

TEST(RunCli, InspectTellsWhatAStripWouldLeaveAndStripWhatItLeft) {
  TempDir dir;
  const std::string photo = (dir / "appended.jpg").string();
  fs::copy_file(fixture("appended.jpg"), photo);
  // What inspect predicts: 17 bytes after the end of the image, starting at offset 1980. The strip
  // further down has to report the same kind and size as left behind.
  const Json after = Json::parse(R"([{"kind":"dataAfterEnd","offset":1980,"size":17}])");
  EXPECT_EQ(Json::parse(lines(run({"inspect", "--json", photo}).out).at(0))["residual"], after);
  const auto table = lines(run({"inspect", photo}).out);
  EXPECT_NE(table.at(0).find("STRIP LEAVES"), std::string::npos) << table[0];
  EXPECT_NE(table.at(1).find("after end"), std::string::npos) << table[1];

  // Without `--in-place` this writes a copy, so the photo still has its metadata and its appended
  // bytes for the thorough run that follows.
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
  EXPECT_TRUE(rows.at(1).ends_with("  -     appended.jpg")) << rows[1];  // nothing left, written in place
  // The thorough strip takes off the appended bytes as well as the 814 bytes of metadata, so the
  // file ends up as long as a stripped camera.jpg.
  EXPECT_EQ(fs::file_size(photo), fs::file_size(fixture("camera.jpg")) - 814);
}

TEST(RunCli, AnUnreadableFileIsNamedWithItsReasonAndFailsTheRun) {
  TempDir dir;
  const std::string missing = (dir / "photo.jpg").string();
  const std::string camera = fixture("camera.jpg").string();
  const auto result = run({"inspect", "--json", missing, camera});
  EXPECT_EQ(result.status, kExitFailure);
  // Standard error carries the system's own words for the error, while the JSON line has the
  // shorter "no such file".
  EXPECT_EQ(result.err, "clarvo-cli: " + missing + ": No such file or directory\n");
  const auto out = lines(result.out);
  ASSERT_EQ(out.size(), 2u);  // the line keeps its place, so output still matches argument order
  const Json json = Json::parse(out[0]);
  EXPECT_EQ(json["unsupported"], true);
  EXPECT_EQ(json["reason"], "no such file");
  EXPECT_TRUE(json["width"].is_null());
  EXPECT_EQ(Json::parse(out[1])["path"], camera);
  // `reason` is present only where there is something to explain, so its absence marks a photo
  // that was read.
  EXPECT_FALSE(Json::parse(out[1]).contains("reason"));
}

TEST(RunCli, InspectJsonNamesWhyAFileCouldNotBeRead) {
  TempDir dir;
  const std::string locked = (dir / "locked.jpg").string();
  fs::copy_file(fixture("camera.jpg"), locked);
  // Takes away reading only from the file itself; deleting it later depends on the permissions of
  // its folder.
  fs::permissions(locked, fs::perms::none);
  // An ordinary open of a pipe for reading waits until someone writes to it, so if inspect did not
  // deal with the file's type, this case would hang and not fail.
  ASSERT_EQ(::mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
  std::vector<std::pair<std::string, std::string>> cases = {
      {(dir / "missing.jpg").string(), "no such file"},
      {(dir / "pipe.jpg").string(), "not a regular file"},
      {(dir / "missing" / "x.jpg").string(), "no such file"},
  };
  // Root reads any file.
  if (::geteuid() != 0) cases.push_back({locked, "permission denied"});
  for (const auto& [path, reason] : cases) {
    const auto result = run({"inspect", "--json", path});
    EXPECT_EQ(result.status, kExitFailure);
    const Json json = Json::parse(lines(result.out).at(0));
    EXPECT_EQ(json["unsupported"], true);
    EXPECT_EQ(json["reason"], reason) << path;
  }
}

// Being no photo is a finding and not an error: such files are counted in a column of their own,
// apart from the unreadable ones, and leave the exit status at success.
TEST(RunCli, UnsupportedFilesAreReadSoInspectSucceeds) {
  const auto result = run({"inspect", fixture("text.jpg").string(), fixture("truncated.png").string()});
  EXPECT_EQ(result.status, kExitOk);
  EXPECT_NE(result.out.find("2 files: 0 with metadata (0 bytes), 0 without, 2 not a JPEG, PNG, WebP, HEIC or "
                            "AVIF, 0 unreadable"),
            std::string::npos)
      << result.out;
}

/// Strict: padding to whole groups of four, nothing outside the alphabet.
std::string fromBase64(const Json& json) {
  const std::string text = json.get<std::string>();
  // The position of a character in this string is its six-bit value, so the order matters.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  if (text.size() % 4 != 0) return "(not whole groups)";
  for (std::size_t i = 0; i < text.size(); i += 4) {
    // Collects four characters of six bits each into 24 bits, which are then cut into three bytes.
    // For "TWE=" the values 19, 22, 4 and a 0 for the padding give 0x4D6100.
    std::uint32_t group = 0;
    int pad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      const auto at = alphabet.find(c);
      // Padding may only be followed by more padding: once `pad` is above 0, even a character of
      // the alphabet is refused.
      if (c == '=')
        ++pad;
      else if (at == std::string::npos || pad > 0)
        return "(bad character)";
      group = group << 6 | static_cast<std::uint32_t>(c == '=' ? 0 : at);
    }
    // Takes the bytes from the top down, with shifts of 16, 8 and 0, and one fewer for each
    // padding sign. 0x4D6100 with one sign gives 0x4D and 0x61, "Ma", and the zero byte that the
    // padding made is dropped.
    for (int k = 0; k < 3 - pad; ++k) out += static_cast<char>(group >> (16 - 8 * k) & 0xFF);
  }
  return out;
}

TEST(RunCli, ANameThatIsNoUtf8KeepsItsExactBytesBesideTheReadableText) {
  TempDir dir;
  // Two names that read the same once their stray bytes become U+FFFD.
  fs::copy_file(fixture("camera.jpg"), dir / "bad\xFF\xFE.jpg");
  // The same two stray bytes the other way round. Names sort by their bytes, so this one, with
  // 0xFE first, is listed before the other.
  fs::copy_file(fixture("camera.jpg"), dir / "bad\xFE\xFF.jpg");
  const auto inspected = lines(run({"inspect", "--json", dir.path().string()}).out);
  ASSERT_EQ(inspected.size(), 2u);
  const std::string folder = dir.path().string() + "/";
  const Json first = Json::parse(inspected[0]), second = Json::parse(inspected[1]);
  // Each stray byte becomes one U+FFFD, which is EF BF BD in UTF-8. That makes both readable paths
  // equal, and only `pathBytes` still tells the files apart.
  EXPECT_EQ(first["path"], folder + "bad\xEF\xBF\xBD\xEF\xBF\xBD.jpg");
  EXPECT_EQ(second["path"], first["path"]);
  EXPECT_NE(first["pathBytes"], second["pathBytes"]);
  EXPECT_EQ(keysOf(first)[1], "pathBytes");

  const auto stripped = run({"strip", "--json", dir.path().string()});
  const Json row = Json::parse(lines(stripped.out).at(1));  // bad\xFF\xFE.jpg sorts second
  // Decoded, the field is the name byte for byte, and the copy's name keeps the stray bytes too,
  // with `_clean` put in before the extension.
  EXPECT_EQ(fromBase64(row["pathBytes"]), folder + "bad\xFF\xFE.jpg");
  EXPECT_EQ(fromBase64(row["outputBytes"]), folder + "bad\xFF\xFE_clean.jpg");
  // A name that is UTF-8 carries no copy of its bytes.
  EXPECT_FALSE(
      Json::parse(lines(run({"strip", "--json", fixture("plain.png")}).out).at(0)).contains("pathBytes"));
}

TEST(TerminalSafety, ControlsAndReorderingMarksNeverReachTheTerminal) {
  // Text and how it must be shown. Valid UTF-8 that controls the terminal or reorders text is
  // spelled out as [U+XXXX], each byte that is not valid UTF-8 becomes a question mark, and other
  // letters and pictures pass unchanged. Some literals are split in two because a hex escape takes
  // in every hex digit that follows: "\x9B31" would be read as one escape.
  const std::pair<std::string, std::string> cases[] = {
      // Written out as the window shows them, so a name reads the same in both.
      {"a\x1B[31mb", "a[U+001B][31mb"},  // ESC
      {"a\xC2\x9B"
       "31mb",
       "a[U+009B]31mb"},                                     // CSI as a C1 control
      {"x\xC2\x85y\x7F\x07", "x[U+0085]y[U+007F][U+0007]"},  // NEL, DEL, BEL
      {"invoice_\xE2\x80\xAE"
       "fdp.jpg",
       "invoice_[U+202E]fdp.jpg"},                             // right-to-left override
      {"\xE2\x81\xA6iso\xE2\x81\xA9", "[U+2066]iso[U+2069]"},  // an isolate and its end
      {"bad\xFF\x9B", "bad??"},  // no UTF-8: a lone 0x9B is CSI to some terminals
      {"\xC0\xAF", "??"},        // an overlong '/'
      {"caf\xC3\xA9 \xE5\x86\x99\xE7\x9C\x9F \xF0\x9F\x93\xB7",
       "caf\xC3\xA9 \xE5\x86\x99\xE7\x9C\x9F \xF0\x9F\x93\xB7"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(printable(text), shown) << shown;

  const std::string hostile =
      "/p/a\xC2\x9B"
      "2J\xE2\x80\xAEgpj.jpg";
  const std::string line = stripJsonLine({hostile, false, 0, StripReason::notFound});
  EXPECT_EQ(line.find("\xC2\x9B"), std::string::npos);
  EXPECT_EQ(line.find("\xE2\x80\xAE"), std::string::npos);
  EXPECT_NE(line.find(R"(a\u009b2J\u202egpj.jpg)"), std::string::npos) << line;
  EXPECT_EQ(Json::parse(line)["path"], hostile);  // escaped, not changed
}

TEST(RunCli, InspectTableHasAHeaderARowPerFileAndASummary) {
  const auto result = run({"inspect", fixture("camera.jpg").string(), fixture("plain.png").string()});
  EXPECT_EQ(result.status, kExitOk);
  const auto out = lines(result.out);
  // A header, two rows and the summary.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].rfind("FILE", 0), 0u);
  EXPECT_NE(out[1].find("EXIF,GPS"), std::string::npos) << out[1];
  EXPECT_NE(out[1].find("FixtureCam FC-100"), std::string::npos) << out[1];
  EXPECT_NE(out[1].find("2024-05-17 09:30:00"), std::string::npos) << out[1];  // as --details writes it
  EXPECT_NE(out[2].find("none"), std::string::npos) << out[2];
  EXPECT_EQ(
      out[3],
      "2 files: 1 with metadata (814 bytes), 1 without, 0 not a JPEG, PNG, WebP, HEIC or AVIF, 0 unreadable");
}

// A fresh folder for each test with one photo for each ordinary outcome: camera.jpg has 814 bytes
// to remove, plain.png has none, and truncated.jpg cannot be read as a photo and is skipped. They
// are copies because strip writes beside the original or over it. A folder run lists them in this
// order, and the tests below index their rows accordingly.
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
  // Checked by itself because it names the keys at fault, and the order is part of what a reader
  // of these lines may depend on.
  EXPECT_EQ(keysOf(first),
            (std::vector<std::string>{"path", "ok", "format", "removedBytes", "output", "left"}));
  // The path is put into the JSON text as it is, which works as long as the temporary folder's
  // name has no quote or backslash in it.
  EXPECT_EQ(first, Json::parse(R"({"path":")" + in("camera.jpg") +
                               R"(","ok":true,"format":"jpeg","removedBytes":814,"output":")" +
                               in("camera_clean.jpg") + R"(","left":[]})"));
  EXPECT_EQ(Json::parse(out[1])["path"], in("plain.png"));
  EXPECT_EQ(Json::parse(out[1])["removedBytes"], 0);
  // A skipped photo is still `ok`, and has neither a format nor an output.
  EXPECT_EQ(Json::parse(out[2]),
            Json::parse(R"({"path":")" + in("truncated.jpg") +
                        R"(","ok":true,"removedBytes":0,"left":[],"skipped":true,)"
                        R"("reason":"not a JPEG, PNG, WebP, HEIC or AVIF it can read"})"));
  EXPECT_TRUE(fs::exists(dir / "camera_clean.jpg"));
  EXPECT_EQ(fs::file_size(dir / "camera.jpg"), fs::file_size(fixture("camera.jpg")));
  // With nothing to remove no copy is written, so a clean photo does not get a twin.
  EXPECT_FALSE(fs::exists(dir / "plain_clean.png"));
}

TEST_F(StripRun, TheCopyWrittenIsNamedWhenTheFirstNameIsTaken) {
  // Any file will do to occupy the name; it must not be overwritten.
  fs::copy_file(fixture("plain.png"), dir / "camera_clean.jpg");
  const auto json = run({"strip", "--json", in("camera.jpg")});
  EXPECT_EQ(Json::parse(lines(json.out).at(0))["output"], in("camera_clean (2).jpg"));
  // The original was left as it was, so it can be stripped again. By now both `camera_clean.jpg`
  // and `camera_clean (2).jpg` are taken, and the next free number is 3.
  const auto table = lines(run({"strip", in("camera.jpg"), in("plain.png")}).out);
  ASSERT_EQ(table.size(), 4u);
  EXPECT_TRUE(table[0].ends_with("WRITTEN")) << table[0];
  EXPECT_TRUE(table[1].ends_with("  camera_clean (3).jpg")) << table[1];
  EXPECT_TRUE(table[2].ends_with("  -")) << table[2];  // nothing written
}

TEST_F(StripRun, InPlaceReplacesTheFileAndASecondRunFindsNothing) {
  const auto first = run({"strip", "--in-place", "--json", in("camera.jpg")});
  EXPECT_EQ(first.status, kExitOk);
  // In place, the output is the photo's own path.
  EXPECT_EQ(Json::parse(lines(first.out).at(0))["output"], in("camera.jpg"));
  EXPECT_EQ(fs::file_size(dir / "camera.jpg"), fs::file_size(fixture("camera.jpg")) - 814);
  const auto second = run({"strip", "--in-place", "--json", in("camera.jpg")});
  // Nothing is left from the first pass, so repeating a strip does no further work on the file.
  EXPECT_EQ(Json::parse(lines(second.out).at(0))["removedBytes"], 0);
}

TEST_F(StripRun, AFileChangedAtTheSameSizeIsCountedAndShownAsCleaned) {
  // The thorough strip cleans a motion photo's clip in place, at its length: nothing is removed, yet
  // the file is written anew, and the row and the summary must say so.
  fs::copy_file(fixture("motion.heic"), dir / "motion.heic");
  // The ordinary strip goes first and removes what it can, so that in the next run only the clip
  // is left to change and "cleaned" cannot come from anything else.
  ASSERT_EQ(run({"strip", "--in-place", in("motion.heic")}).status, kExitOk);
  const auto table = lines(run({"strip", "--thorough", "--in-place", in("motion.heic")}).out);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_NE(table[1].find("  cleaned"), std::string::npos) << table[1];
  EXPECT_TRUE(table[2].starts_with("1 file: 1 cleaned")) << table[2];
  // Once the clip is clean a further thorough run must not call the photo cleaned again, even
  // though its size never showed the change.
  const auto again = lines(run({"strip", "--thorough", "--in-place", in("motion.heic")}).out);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_NE(again[1].find("nothing to remove"), std::string::npos) << again[1];
}

TEST_F(StripRun, AMissingFileFailsTheRunButTheOthersAreStillCleaned) {
  const auto result = run({"strip", in("gone.jpg"), in("camera.jpg")});
  EXPECT_EQ(result.status, kExitFailure);
  EXPECT_EQ(result.err, "clarvo-cli: " + in("gone.jpg") + ": no such file\n");
  EXPECT_TRUE(fs::exists(dir / "camera_clean.jpg"));
  const auto out = lines(result.out);
  // Header, two rows in the order of the arguments, and the summary: the failed photo keeps its
  // row and does not stop the one after it.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_NE(out[1].find("failed: no such file"), std::string::npos);
  EXPECT_NE(out[2].find("cleaned"), std::string::npos);
}

TEST_F(StripRun, ADeclinedFileSaysWhyTheSameInInspectAndStripAndNamesNoFormat) {
  // Builds one box of the MP4 and HEIF layout: a four-byte big-endian length that includes the
  // eight bytes of the header, the four-letter type, then the payload. box("mdat", "frames") has
  // length 8 + 6 = 14 and so starts with 00 00 00 0E.
  const auto box = [](std::string_view type, const std::string& payload) {
    const auto size = static_cast<std::uint32_t>(8 + payload.size());
    std::string out{static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                    static_cast<char>(size >> 8), static_cast<char>(size)};
    return out + std::string(type) + payload;
  };
  // Built by count, because a literal of zero bytes would turn into an empty string.
  const std::string zero(4, '\0');
  Bytes heic = readBytes(fixture("plain.heic"));
  heic.resize(heic.size() - 10);  // its mdat now runs past the end
  std::string cutHeic(heic.begin(), heic.end());
  // The names are partly misleading on purpose: clip.jpg holds a video, so the reason has to come
  // from the content and not from the extension. After `ftyp` come the main brand, four bytes of
  // version and the compatible brands.
  const struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      // A video the movie walk recognises but cannot follow says what stops it.
      {"clip.jpg", box("ftyp", "isom" + zero + "isommp41") + box("moov", "") + box("mdat", "frames"),
       "a video it cannot follow: boxes or tables that contradict each other"},
      {"old.mov", box("moov", "") + box("mdat", "frames"),
       "a video it cannot follow: boxes or tables that contradict each other"},
      {"live.mp4",
       box("ftyp", "isom" + zero + "isommp41") + box("moov", "") + box("moof", "") + box("mdat", "x"),
       "a video it cannot follow: a fragmented movie (moof), whose samples are described outside moov"},
      {"nomovie.mp4", box("ftyp", "isom" + zero + "isommp41") + box("mdat", "frames"),
       "a video it cannot follow: no single moov box"},
      {"clip.avi", "RIFF" + zero + "AVI LIST" + zero, "a video, not a photo"},
      {"cut.heic", cutHeic,
       "damaged HEIC: its boxes run past the end of the file, or its meta box is missing or repeated"},
      {"compact.heic", box("ftyp", "mif3" + zero + "mif3heic") + box("mini", std::string(20, '\1')),
       "a HEIF layout this version does not read"},
      {"notes.jpg", "plain words", "not a JPEG, PNG, WebP, HEIC or AVIF it can read"},
  };
  // Inspect and strip must give the same reason for the same bytes, in JSON, in the strip table
  // and in the details. A declined file is not written to, so all the runs for a row see the same
  // content.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::writeText(in(c.name), c.bytes);
    const auto inspected = run({"inspect", "--json", in(c.name)});
    const auto stripped = run({"strip", "--json", in(c.name)});
    ASSERT_EQ(lines(inspected.out).size(), 1u);
    ASSERT_EQ(lines(stripped.out).size(), 1u);
    const Json a = Json::parse(lines(inspected.out)[0]), b = Json::parse(lines(stripped.out)[0]);
    EXPECT_EQ(a["reason"], c.reason);
    EXPECT_EQ(b["reason"], c.reason);
    EXPECT_TRUE(a["format"].is_null());
    // The two reports differ here: inspect always has the key and sets it to null, while strip
    // leaves it out.
    EXPECT_FALSE(b.contains("format"));
    EXPECT_EQ(b["skipped"], true);
    // The tables and the details say the same words.
    EXPECT_NE(run({"strip", in(c.name)}).out.find("skipped: " + c.reason), std::string::npos);
    EXPECT_NE(run({"inspect", "--details", in(c.name)}).out.find("  " + c.reason + "\n"), std::string::npos);
  }
}

TEST_F(StripRun, JsonTellsASkippedFileFromACleanOneAndNamesWhyAFileFailed) {
  // One byte after IEND makes the walk give up, even though the text chunk holds a position.
  Bytes trailing = readBytes(fixture("editor.png"));
  trailing.push_back(0x00);
  const std::string skipped = in("gps-text.png");
  // The unnamed stream is closed at the end of the statement, so the file is complete before strip
  // opens it.
  std::ofstream(skipped, std::ios::binary)
      .write(reinterpret_cast<const char*>(trailing.data()), std::ssize(trailing));
  // The name has 250 + 4 = 254 characters, just within the 255 that common file systems allow. The
  // copy's name needs six more for `_clean`, 260 in all, so the photo can be read but its copy
  // cannot be created.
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
                        R"("reason":"not a JPEG, PNG, WebP, HEIC or AVIF it can read"})"));
  EXPECT_EQ(Json::parse(out[1]), Json::parse(R"({"path":")" + in("plain.png") +
                                             R"(","ok":true,"format":"png","removedBytes":0,"left":[]})"));
  // A failed row still names the format, since the photo was recognised, but it has no `output`
  // and no `left`.
  EXPECT_EQ(Json::parse(out[2]),
            Json::parse(R"({"path":")" + tooLong +
                        R"(","ok":false,"format":"jpeg","removedBytes":0,"reason":"name too long"})"));
  EXPECT_EQ(result.err, "clarvo-cli: " + tooLong + ": name too long\n");
}

// The tree is built through folder descriptors because a path this long cannot be handed to a
// system call in one piece.
TEST_F(StripRun, AFolderThatCannotBeListedGetsAFailedRowWithItsReason) {
  // Folders nested past the system's longest path: listing the deepest one fails.
  std::string deepest = dir.path().string();
  int parent = ::open(deepest.c_str(), O_RDONLY | O_DIRECTORY);
  const std::string name(200, 'd');
  // Each round adds 201 characters, the name and a slash, until the full path is longer than
  // PATH_MAX. With the 4096 of Linux that takes about 20 rounds.
  while (deepest.size() <= PATH_MAX) {
    ASSERT_EQ(::mkdirat(parent, name.c_str(), 0700), 0);
    const int child = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(parent);
    // Steps down one level; the folder above was just closed, so the number of open descriptors
    // does not grow with the depth.
    parent = child;
    deepest += "/" + name;
  }
  ::close(parent);

  const auto result = run({"strip", "--json", dir.path().string()});
  EXPECT_EQ(result.status, kExitFailure);
  const auto out = lines(result.out);
  ASSERT_EQ(out.size(), 4u);  // the folder's row first, then the three photos
  // A folder's row has only these three keys; format and removed bytes mean nothing for it.
  EXPECT_EQ(Json::parse(out[0]), (Json{{"path", deepest}, {"ok", false}, {"reason", "name too long"}}));
  EXPECT_EQ(Json::parse(out[1])["path"], in("camera.jpg"));
  EXPECT_EQ(result.err, "clarvo-cli: " + deepest + ": name too long\n");
  EXPECT_TRUE(fs::exists(dir / "camera_clean.jpg"));
  // The tables count it, so that their summary says why the run failed.
  const auto stripped = run({"strip", dir.path().string()});
  EXPECT_EQ(stripped.status, kExitFailure);
  // Only the end of the summary is compared, because the first run has already put a copy into the
  // folder and the counts before it are not the point here.
  EXPECT_TRUE(lines(stripped.out).back().ends_with("; 1 folder could not be read"))
      << lines(stripped.out).back();
  const auto inspected = lines(run({"inspect", dir.path().string()}).out);
  EXPECT_TRUE(inspected.back().ends_with(" 0 unreadable; 1 folder could not be read")) << inspected.back();
  // rm walks it relative to each folder; a plain remove_all meets the same limit.
  EXPECT_EQ(std::system(("rm -rf '" + (dir / name).string() + "'").c_str()), 0);
}

// The bar has 24 cells, so 50 of 100 files fill 12 and 1 of 4 fills 6. The byte part is left out
// when the total is 0, and the time when none is known or the work is done: the 75 seconds given
// for 100 of 100 files are not shown. 3,000,000 bytes are 2.86 MB and appear as 3.
TEST(ProgressBar, ShowsFilesBytesAndTimeLeft) {
  const StripProgress half{50, 100, 512LL * 1024 * 1024, 1024LL * 1024 * 1024};
  EXPECT_EQ(progressBar(half, 30), "[############............] 50/100 files, 512/1024 MB, 0:30 left");
  EXPECT_EQ(progressBar({100, 100, 3000000, 3000000}, 75),
            "[########################] 100/100 files, 3/3 MB");
  EXPECT_EQ(progressBar({0, 2, 0, 0}, std::nullopt), "[........................] 0/2 files");
  EXPECT_EQ(progressBar({1, 4, 0, 0}, 600), "[######..................] 1/4 files, 10:00 left");
}

// The pace is measured between two points of progress and not from the start, so a slow look at
// all the files beforehand does not distort it. The share done is the mean of the share of files
// and the share of bytes.
TEST(ProgressBar, TimeLeftGoesByFilesAndBytesAtThePaceSinceTheFirstWorkDone) {
  // 100,000 small photos: 3 s of looking them all up, then 1,000 photos every 0.4 s.
  const StripProgress first{1000, 100000, 1000 * 1500, 100000 * 1500};
  const StripProgress second{2000, 100000, 2000 * 1500, 100000 * 1500};
  // The share goes from 0.01 to 0.02 in 0.4 s. The remaining 0.98 is 98 such steps, which makes
  // 39.2 s.
  EXPECT_NEAR(*secondsLeft(first, second, 0.4), 0.4 * 98, 0.01);
  // One large photo done of a thousand small ones: by files and bytes alike, not by bytes alone.
  EXPECT_NEAR(doneFraction({1, 1001, 4000, 5000}), (1.0 / 1001 + 0.8) / 2, 1e-9);
  // Two equal points show no progress to divide by, so there is no estimate at all, not an endless
  // one.
  EXPECT_FALSE(secondsLeft(first, first, 1));                   // no pace yet
  EXPECT_FALSE(secondsLeft(first, {100000, 100000, 1, 1}, 1));  // done
}

TEST_F(StripRun, TheTableSaysWhichFilesWereSkippedAsUnreadablePhotos) {
  const auto result = run({"strip", dir.path().string()});
  EXPECT_EQ(result.status, kExitOk);
  const auto out = lines(result.out);
  // Header, three rows and the summary.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_NE(out[2].find("nothing to remove"), std::string::npos) << out[2];
  EXPECT_NE(out[3].find("skipped"), std::string::npos) << out[3];
  EXPECT_EQ(out[4],
            "3 files: 1 cleaned (814 bytes removed), 1 without metadata, 1 skipped, 0 failed; "
            "cleaned copies written beside the originals as NAME_clean.EXT");
}

// Following a link found in a folder could change a photo somewhere else that nobody named, so the
// walk lists it as skipped. Naming the link itself is a clear request, and then it is followed.
TEST_F(StripRun, AFolderWalkPassesOverLinksToPhotosButALinkNamedOnTheCommandLineIsFollowed) {
  TempDir elsewhere;
  const fs::path secret = elsewhere.path() / "secret.jpg";
  fs::copy_file(fixture("camera.jpg"), secret);
  fs::create_symlink(secret, dir / "evil.jpg");
  const std::string skippedRow =
      R"({"path":")" + in("evil.jpg") +
      R"(","ok":true,"removedBytes":0,"left":[],"skipped":true,"reason":"symbolic link"})";
  // The order matters: the in-place run cleans camera.jpg, so the copy run has nothing to write
  // and the folder still holds four photos. The other way round, camera_clean.jpg would appear
  // between the runs and shift the rows.
  for (const char* mode : {"--in-place", "--copy"}) {
    SCOPED_TRACE(mode);
    const auto result = run({"strip", mode, "--json", dir.path().string()});
    EXPECT_EQ(result.status, kExitOk) << result.err;
    const auto out = lines(result.out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(Json::parse(out[0])["path"], in("camera.jpg"));
    EXPECT_EQ(Json::parse(out[1]), Json::parse(skippedRow));
    EXPECT_EQ(Json::parse(out[2])["path"], in("plain.png"));
    // The photo outside the folder has to stay untouched in both modes, and the link must remain a
    // link and not be replaced by a file.
    EXPECT_EQ(readBytes(secret.string()), readBytes(fixture("camera.jpg")));
    EXPECT_FALSE(fs::exists(dir / "evil_clean.jpg"));
    EXPECT_TRUE(fs::is_symlink(dir / "evil.jpg"));
  }
  const auto table = lines(run({"strip", dir.path().string()}).out);
  ASSERT_EQ(table.size(), 6u);
  EXPECT_NE(table[2].find("skipped: symbolic link"), std::string::npos) << table[2];

  const auto named = run({"strip", "--json", in("evil.jpg")});
  // The 814 bytes come from the photo behind the link, but the copy is written beside the link and
  // takes its name.
  EXPECT_EQ(Json::parse(lines(named.out).at(0))["removedBytes"], 814);
  EXPECT_TRUE(fs::exists(dir / "evil_clean.jpg"));
}

TEST_F(StripRun, InPlaceCountsTheOtherNamesOfAHardLinkedPhoto) {
  fs::create_hard_link(in("camera.jpg"), dir / "same-photo.jpg");
  const auto result = run({"strip", "--in-place", "--json", in("camera.jpg")});
  EXPECT_EQ(result.status, kExitOk) << result.err;
  EXPECT_EQ(Json::parse(lines(result.out).at(0))["otherNames"], 1);
  // Stripping in place puts a new file under the one name; the other name still leads to the old
  // content with all its metadata. That is why the count is reported.
  EXPECT_EQ(readBytes(in("same-photo.jpg")), readBytes(fixture("camera.jpg")));
}

// Sets the outcomes by hand, because a changed owner is hard to bring about in a test. Each of the
// two keys appears in JSON only for the outcome that has it.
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
  // The summary counts photos and not names: one photo with two other names gives "1 photo". The
  // removed bytes are 10 + 5.
  EXPECT_EQ(
      table[3],
      "2 files: 2 cleaned (15 bytes removed), 0 without metadata, 0 skipped, 0 failed; originals replaced; "
      "1 photo has other names (hard links) that still hold the metadata");
}

TEST(StripReport, ATableBuiltRowByRowIsAlignedOverAllItsRowsAndCountsRowsTheRunCouldNotKeep) {
  // In the folder TMPDIR names, or the system's own where that one cannot take them.
  for (const char* tmpdir : {"", "/nonexistent-folder"}) {
    SCOPED_TRACE(tmpdir);
    // Set before the writer is made, so that it is in force for whatever the writer does from then
    // on.
    if (*tmpdir) ::setenv("TMPDIR", tmpdir, 1);
    StripTableWriter table(StripMode::copy);
    std::vector<StripOutcome> rows;
    // The name lengths vary so that the column width depends on all the rows and not on the first
    // few. Every fifth row, 600 in all, is a failure for lack of space.
    for (int i = 0; i < 3000; ++i) {
      rows.push_back({std::string(static_cast<std::size_t>(i % 7), 'x') + std::to_string(i) + ".jpg",
                      i % 5 != 0, i % 3, i % 5 == 0 ? StripReason::noSpace : StripReason::none});
      table.add(rows.back());
    }
    std::ostringstream text;
    // The 2 stands for rows that were lost: the summary must count 3000 + 2 files and say that two
    // have no row.
    table.write(text, 0, 2);
    const auto written = lines(text.str());
    const auto whole = lines(stripTable(rows, StripMode::copy));
    ASSERT_EQ(written.size(), whole.size());
    // All lines but the last must match the table built in one go, padding included. The summaries
    // differ, since stripTable knows nothing of the two lost rows.
    EXPECT_TRUE(std::equal(written.begin(), written.end() - 1, whole.begin()));
    EXPECT_EQ(written.back().rfind("3002 files: ", 0), 0u) << written.back();
    EXPECT_NE(written.back().find(", 2 without a row (out of memory)"), std::string::npos) << written.back();
    ::unsetenv("TMPDIR");
  }
}

TEST(StripReport, ARowWrittenWithoutMemoryIsTheSameJsonLessWhatIsLeftAndAPlainTableLine) {
  // A name with quotes, a backslash and a control character, so the escaping of this separate way
  // of writing is put to the test as well.
  StripOutcome cleaned{"a \"quoted\" \\ \xC2\x9B.jpg", true, 10, StripReason::none, {}, "a_clean.jpg"};
  cleaned.otherNames = 1;
  const StripOutcome failed{"b.jpg", false, 0, StripReason::outOfMemory};
  const StripOutcome skipped{"c.txt", true, 0, StripReason::notAReadablePhoto};
  for (const StripOutcome& outcome : {cleaned, failed, skipped}) {
    std::ostringstream out;
    writeRowWithoutMemory(out, outcome, true);
    // The expected line is derived from the ordinary writer, so a field added to one and not to
    // the other fails here. `left` is taken out because this way of writing does not report it;
    // for the failed row, which has none, erase does nothing.
    Json expected = Json::parse(stripJsonLine(outcome));
    expected.erase("left");
    EXPECT_EQ(Json::parse(out.str()), expected) << out.str();
    EXPECT_EQ(out.str().find("\xC2\x9B"), std::string::npos);
  }
  std::ostringstream table;
  for (const StripOutcome& outcome : {cleaned, failed, skipped}) writeRowWithoutMemory(table, outcome, false);
  // In the plain form quotes and backslash stay as they are and only the control character is
  // spelled out. The columns are not aligned, and the other name that the JSON line reports is not
  // mentioned.
  EXPECT_EQ(table.str(),
            "a \"quoted\" \\ [U+009B].jpg  cleaned, 10 bytes removed\n"
            "b.jpg  failed: out of memory\n"
            "c.txt  skipped: not a JPEG, PNG, WebP, HEIC or AVIF it can read\n");
}

}  // namespace
}  // namespace clarvo::cli
