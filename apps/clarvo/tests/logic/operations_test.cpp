#include "operations.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixtures.hpp"
#include "jpeg.hpp"
#include "operations_detail.hpp"
#include "png.hpp"

namespace clarvo {
namespace {

namespace fs = std::filesystem;
using testing::JpegBuilder;
using testing::PngBuilder;

Bytes jpegWithMetadata() {
  return JpegBuilder()
      .segment(0xE0, "JFIF")
      .segment(0xE1, "Exif")
      .segment(0xFE, "note")
      .frame(4, 4)
      .scan()
      .build();
}

class StripFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           (std::string("clarvo-strip-") + info->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  std::string put(const std::string& name, const Bytes& bytes) {
    const auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
    return path;
  }
  static Bytes read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::vector<StripOutcome> run(std::vector<std::string> paths, StripMode mode) {
    return StripOps::strip(std::move(paths), mode).get();
  }

  fs::path dir_;
};

TEST(StripNames, CopyCandidatesKeepTheExtensionAndNumberFromTwo) {
  const struct {
    const char* path;
    std::int64_t k;
    const char* expected;
  } cases[] = {
      {"/photos/beach.jpg", 1, "/photos/beach_clean.jpg"},
      {"/photos/beach.jpg", 2, "/photos/beach_clean (2).jpg"},
      {"/photos/beach.jpg", 11, "/photos/beach_clean (11).jpg"},
      {"IMG.JPG", 1, "IMG_clean.JPG"},
      {"a/img.2.jpg", 1, "a/img.2_clean.jpg"},
      {"a/photo", 1, "a/photo_clean"},
      {"a/.jpg", 1, "a/.jpg_clean"},
      {"a/.hidden.png", 1, "a/.hidden_clean.png"},
      {"dotted.dir/photo", 1, "dotted.dir/photo_clean"},
      {"/x.jpg", 3, "/x_clean (3).jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::copyCandidate(c.path, c.k), c.expected) << c.path;
  EXPECT_EQ(detail::temporaryPath("a/photo.jpg"), "a/photo.jpg.tolvar_tmp");
  EXPECT_STREQ(stripModeName(StripMode::inPlace), "inPlace");
  EXPECT_STREQ(stripModeName(StripMode::copy), "copy");
}

TEST(StripByType, ChoosesTheCodecByTheLeadingBytes) {
  const Bytes jpeg = jpegWithMetadata();
  const Bytes png = PngBuilder().ihdr(1, 1).chunk("tEXt", "k\0v").iend().build();
  EXPECT_EQ(StripOps::stripByType(jpeg), stripJpegMetadata(jpeg));
  EXPECT_EQ(StripOps::stripByType(png), stripPngMetadata(png));
  const Bytes text = testing::bytesOf("just some text");
  EXPECT_EQ(StripOps::stripByType(text), text);
  const Bytes shortPng = {0x89, 0x50, 0x4E, 0x47};
  EXPECT_EQ(StripOps::stripByType(shortPng), shortPng);
}

TEST_F(StripFiles, OutcomesComeInOrderOnePerPath) {
  EXPECT_TRUE(run({}, StripMode::inPlace).empty());

  const Bytes plain = JpegBuilder().frame(2, 2).scan().build();
  const Bytes trailing = PngBuilder().ihdr(1, 1).chunk("tEXt", "a").iend().raw({0}).build();
  const Bytes fillOnly = JpegBuilder().raw({0xFF, 0xFF, 0xFF}).frame(2, 2).scan().build();
  const Bytes meta = jpegWithMetadata();
  const std::string missing = (dir_ / "missing.jpg").string();
  const std::string text = put("notes.jpg", testing::bytesOf("not a photo"));
  const std::string noMeta = put("plain.jpg", plain);
  const std::string badPng = put("trailing.png", trailing);
  const std::string fill = put("fill.jpg", fillOnly);
  const std::string photo = put("photo.jpg", meta);

  const auto outcomes =
      run({missing, text, noMeta, badPng, fill, photo, photo, dir_.string()}, StripMode::inPlace);
  const std::vector<StripOutcome> expected = {
      {missing, false, 0},       {text, true, 0}, {noMeta, true, 0},
      {badPng, true, 0},         {fill, true, 3}, {photo, true, jpegMetadataBytes(meta)},
      {photo, true, 0},  // the second visit finds nothing left
      {dir_.string(), false, 0},
  };
  EXPECT_EQ(outcomes, expected);
  EXPECT_EQ(read(text), testing::bytesOf("not a photo"));
  EXPECT_EQ(read(badPng), trailing);
  EXPECT_EQ(read(fill), stripJpegMetadata(fillOnly));
  EXPECT_EQ(read(photo), stripJpegMetadata(meta));
  EXPECT_EQ(names(),
            (std::vector<std::string>{"fill.jpg", "notes.jpg", "photo.jpg", "plain.jpg", "trailing.png"}));
}

TEST_F(StripFiles, CopyModeTakesTheFirstFreeNameAndLeavesTheSource) {
  const Bytes meta = jpegWithMetadata();
  const std::string beach = put("beach.jpg", meta);
  put("beach_clean.jpg", {1});
  put("beach_clean (2).jpg", {2});
  const std::string plain = put("plain.png", PngBuilder().ihdr(1, 1).iend().build());

  EXPECT_EQ(run({beach, plain}, StripMode::copy),
            (std::vector<StripOutcome>{{beach, true, jpegMetadataBytes(meta)}, {plain, true, 0}}));
  EXPECT_EQ(run({beach}, StripMode::copy),
            (std::vector<StripOutcome>{{beach, true, jpegMetadataBytes(meta)}}));
  EXPECT_EQ(read(beach), meta);
  EXPECT_EQ(read((dir_ / "beach_clean.jpg").string()), Bytes{1});
  EXPECT_EQ(read((dir_ / "beach_clean (3).jpg").string()), stripJpegMetadata(meta));
  EXPECT_EQ(read((dir_ / "beach_clean (4).jpg").string()), stripJpegMetadata(meta));
  EXPECT_EQ(names().size(), 6u);  // no copy of the PNG that needed nothing
}

TEST_F(StripFiles, InPlaceKeepsPermissionsAndDatesAndOverwritesALeftoverTemporary) {
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("photo.jpg", meta);
  put("photo.jpg.tolvar_tmp", Bytes(5000, 0xAB));
  ASSERT_EQ(::chmod(photo.c_str(), 0640), 0);
  const auto past = fs::last_write_time(photo) - std::chrono::hours(24 * 400);
  fs::last_write_time(photo, past);

  EXPECT_EQ(StripOps::stripOne(photo, StripMode::inPlace),
            (StripOutcome{photo, true, jpegMetadataBytes(meta)}));
  EXPECT_EQ(read(photo), stripJpegMetadata(meta));
  struct stat st {};
  ASSERT_EQ(::stat(photo.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(fs::last_write_time(photo), past);
  EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});
}

TEST_F(StripFiles, InPlaceThroughASymbolicLinkCleansTheTargetAndKeepsTheLink) {
  const Bytes meta = jpegWithMetadata();
  fs::create_directories(dir_ / "real");
  const std::string target = put("real/photo.jpg", meta);
  const std::string link = (dir_ / "link.jpg").string();
  fs::create_symlink(target, link);

  EXPECT_EQ(StripOps::stripOne(link, StripMode::inPlace),
            (StripOutcome{link, true, jpegMetadataBytes(meta)}));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(target), stripJpegMetadata(meta));
  EXPECT_FALSE(fs::exists(target + ".tolvar_tmp"));
  EXPECT_FALSE(fs::exists(link + ".tolvar_tmp"));

  fs::create_symlink(dir_ / "nowhere.jpg", dir_ / "dangling.jpg");
  const std::string dangling = (dir_ / "dangling.jpg").string();
  EXPECT_EQ(StripOps::stripOne(dangling, StripMode::inPlace), (StripOutcome{dangling, false, 0}));
}

/// The platform's file calls with one step made to fail.
enum class Step { create, write, stamp, flush, close, replace };

class FailingOps : public detail::SystemFileOps {
 public:
  explicit FailingOps(Step failing) : failing_(failing) {}
  detail::CreatedFile create(const std::string& path, detail::CreateMode mode) override {
    if (failing_ == Step::create) return {};
    return SystemFileOps::create(path, mode);
  }
  bool writeAll(detail::FileHandle h, ByteSpan bytes) override {
    // A short write, as on a full disk: part of the data reaches the file.
    if (failing_ == Step::write) return SystemFileOps::writeAll(h, bytes.first(bytes.size() / 2)) && false;
    return SystemFileOps::writeAll(h, bytes);
  }
  bool applyStamp(detail::FileHandle h, const detail::FileStamp& s) override {
    return failing_ != Step::stamp && SystemFileOps::applyStamp(h, s);
  }
  bool flush(detail::FileHandle h) override { return failing_ != Step::flush && SystemFileOps::flush(h); }
  bool close(detail::FileHandle h) override {
    const bool closed = SystemFileOps::close(h);  // the handle must not leak either way
    return failing_ != Step::close && closed;
  }
  bool replace(const std::string& from, const std::string& to) override {
    return failing_ != Step::replace && SystemFileOps::replace(from, to);
  }

 private:
  Step failing_;
};

TEST_F(StripFiles, AFailedStepLeavesTheOriginalAndNoTemporaryOrPartialCopy) {
  const Bytes meta = jpegWithMetadata();
  const Step steps[] = {Step::create, Step::write, Step::stamp, Step::flush, Step::close, Step::replace};
  for (const Step step : steps) {
    SCOPED_TRACE(static_cast<int>(step));
    const std::string photo = put("photo.jpg", meta);
    FailingOps ops(step);
    EXPECT_EQ(detail::stripOneWith(ops, photo, StripMode::inPlace), (StripOutcome{photo, false, 0}));
    EXPECT_EQ(read(photo), meta);
    EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});

    if (step == Step::stamp || step == Step::replace) continue;  // copies are neither stamped nor renamed
    EXPECT_EQ(detail::stripOneWith(ops, photo, StripMode::copy), (StripOutcome{photo, false, 0}));
    EXPECT_EQ(read(photo), meta);
    EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});
  }
}

TEST_F(StripFiles, UnwritableFolderFailsWithoutTouchingTheOriginal) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("photo.jpg", meta);
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(run({photo, photo}, StripMode::inPlace),
            (std::vector<StripOutcome>{{photo, false, 0}, {photo, false, 0}}));
  EXPECT_EQ(run({photo}, StripMode::copy), (std::vector<StripOutcome>{{photo, false, 0}}));
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(read(photo), meta);
  EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});
}

}  // namespace
}  // namespace clarvo
