// What a strip reports as left without reading the file it wrote, and the proof of a written file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "file_ops.hpp"
#include "fixtures.hpp"
#include "operations.hpp"
#include "operations_detail.hpp"
#include "output_layout.hpp"
#include "strip_ranges.hpp"

namespace clarvo {
namespace {

namespace fs = std::filesystem;
using testing::JpegBuilder;
using testing::PngBuilder;

// Gives each test a directory named after the test and the process id, so that test processes
// running at the same time do not share one. SetUp clears leftovers first, so fileCount() starts
// from zero.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("clarvo-verify-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Replaces a file of the same name. The stream is a temporary, closed at the end of its
  // statement, so the bytes are flushed before the path is returned.
  std::string put(const std::string& name, const Bytes& bytes) const {
    const auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
    return path;
  }
  static Bytes read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  std::size_t fileCount() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}));
  }
  fs::path dir_;
};

// A missing fixture reads as empty bytes with no error, which is why the loop over the fixture
// names asserts non-empty data first.
Bytes fixture(const std::string& name) {
  std::ifstream in(std::string(CLARVO_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

using DefaultLeft = Folder;

// Strips each fixture under each option set twice, without verify and with it, and the two
// outcomes must be equal in full, the list of what is left included. 20 files and four choices
// make 80 pairs.
TEST_F(DefaultLeft, EqualsTheLeftOfTheVerifiedFileForEveryFixtureAndOption) {
  const char* names[] = {"appended.jpg",       "appended.png",  "camera.jpg",      "comment.jpg",
                         "editor.png",         "icc-adobe.jpg", "iptc.jpg",        "plain.jpg",
                         "plain.png",          "png-named.jpg", "progressive.jpg", "text.jpg",
                         "truncated-scan.jpg", "truncated.jpg", "truncated.png",   "xmp.jpg",
                         "camera.heic",        "camera.avif",   "alpha.heic",      "plain.heic"};
  const StripOptions choices[] = {
      {}, {.thorough = true}, {.keepOrientation = true}, {.thorough = true, .keepOrientation = true}};
  std::size_t withLeft = 0;
  for (const char* name : names) {
    const Bytes original = fixture(name);
    ASSERT_FALSE(original.empty()) << name;
    for (StripOptions options : choices) {
      SCOPED_TRACE(std::string(name) + (options.thorough ? " thorough" : "") +
                   (options.keepOrientation ? " keep-orientation" : ""));
      options.reportLeft = true;
      const std::string photo = put(name, original);
      const StripOutcome quick = StripOps::stripOne(photo, StripMode::inPlace, options);
      // In-place mode has overwritten the photo, so its bytes are kept for comparison and the
      // original is put back. Otherwise the second run would strip an already cleaned file.
      const Bytes written = read(photo);
      put(name, original);
      options.verify = true;
      const StripOutcome proved = StripOps::stripOne(photo, StripMode::inPlace, options);
      EXPECT_TRUE(proved.ok) << stripReasonText(proved.reason);
      EXPECT_EQ(read(photo), written);
      EXPECT_EQ(quick, proved);
      // Counts pairs of file and option set, not files: one photo that keeps something under all
      // four choices adds 4.
      withLeft += !quick.left.empty();
    }
  }
  EXPECT_GE(withLeft, 4u);  // the table holds files that keep something
}

/// Spoils what it copies, as a failing disk, driver or file system would.
class SpoilingOps : public detail::SystemFileOps {
 public:
  enum class Fault { flipsAByte, dropsAByte, addsAByte, changesAPictureByte };
  explicit SpoilingOps(Fault fault) : fault_(fault) {}

  // Makes the real copy first, then damages the output and still returns none, so the caller
  // learns of the damage only by checking what was written. This happens for each range copied, so
  // a photo kept in several ranges can be damaged more than once.
  StripReason copyRange(detail::FileHandle from, std::int64_t offset, std::int64_t length,
                        detail::FileHandle to) override {
    // The test on length keeps a one-byte range from turning into an empty copy.
    if (fault_ == Fault::dropsAByte && length > 1) --length;
    const StripReason copied = SystemFileOps::copyRange(from, offset, length, to);
    if (copied != StripReason::none) return copied;
    struct stat st {};
    // The byte to damage is found by counting back from the end of the output, so an empty file is
    // refused here: st_size - 1 would be -1.
    if (::fstat(to, &st) != 0 || st.st_size == 0) return StripReason::writeFailed;
    if (fault_ == Fault::flipsAByte) {
      std::uint8_t byte = 0;
      if (::pread(to, &byte, 1, st.st_size - 1) != 1) return StripReason::writeFailed;
      // Flipping one bit changes any value; a closing 0xD9, for example, becomes 0xF9.
      byte ^= 0x20;
      if (::pwrite(to, &byte, 1, st.st_size - 1) != 1) return StripReason::writeFailed;
    } else if (fault_ == Fault::changesAPictureByte && length > 1000) {
      // Midway through scan data, and never a marker: every walk still passes, and only the
      // comparison with the source can see it.
      const off_t at = st.st_size - length / 2 - 1;
      // For a 2000-byte range ending at 5000 the offset is 5000 - 1000 - 1 = 3999, the middle of
      // 3000 to 4999. Ranges of 1000 bytes or fewer are left whole under this fault.
      std::uint8_t byte = 0;
      if (::pread(to, &byte, 1, at) != 1) return StripReason::writeFailed;
      // Two values are needed so that the byte changes whatever it was: 0x11 becomes 0x12, and
      // anything else becomes 0x11.
      byte = byte == 0x11 ? 0x12 : 0x11;
      if (::pwrite(to, &byte, 1, at) != 1) return StripReason::writeFailed;
    } else if (fault_ == Fault::addsAByte) {
      if (::write(to, "x", 1) != 1) return StripReason::writeFailed;
    }
    return StripReason::none;
  }

 private:
  Fault fault_;
};

using Verify = Folder;

TEST_F(Verify, ASpoiledWriteFailsThePhotoAndInPlaceKeepsTheOriginal) {
  // A camera photo is proved from one read of what was written; one past 8 MB a chunk at a time.
  const Bytes large = JpegBuilder()
                          .segment(0xE1, "Exif")
                          .frame(8, 8)
                          .segment(0xDA, testing::sosPayload())
                          .raw(testing::entropyBytes(9 << 20))
                          .markerOnly(0xD9)
                          .build();
  for (const Bytes& original : {fixture("camera.jpg"), large}) {
    for (const auto fault : {SpoilingOps::Fault::flipsAByte, SpoilingOps::Fault::dropsAByte,
                             SpoilingOps::Fault::addsAByte, SpoilingOps::Fault::changesAPictureByte}) {
      for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
        SCOPED_TRACE(std::to_string(original.size()) + " bytes, " + std::to_string(static_cast<int>(fault)) +
                     " " + stripModeName(mode));
        const std::string photo = put("photo.jpg", original);
        SpoilingOps ops(fault);
        const StripOutcome outcome =
            detail::stripOneWith(ops, photo, mode, StripOptions{.reportLeft = true, .verify = true});
        // Fields not named keep their defaults, so a photo that fails the proof reports nothing as
        // left even though reportLeft is set.
        EXPECT_EQ(outcome, (StripOutcome{photo, false, 0, StripReason::verificationFailed}));
        EXPECT_EQ(read(photo), original);
        EXPECT_EQ(fileCount(), 1u);  // no copy, no temporary file
      }
    }
    // Proved, an unspoiled write passes.
    const std::string photo = put("photo.jpg", original);
    const StripOutcome proved = StripOps::stripOne(photo, StripMode::copy, StripOptions{.verify = true});
    EXPECT_TRUE(proved.ok) << stripReasonText(proved.reason);
    EXPECT_EQ(read(proved.output), StripOps::stripByType(original));
    // The copy has to go, or the file count of 1 expected for the next original would be off.
    fs::remove(proved.output);
    // Unproved, the same spoiled write takes the photo's place.
    SpoilingOps ops(SpoilingOps::Fault::flipsAByte);
    EXPECT_TRUE(detail::stripOneWith(ops, photo, StripMode::inPlace).ok);
    EXPECT_NE(read(photo), StripOps::stripByType(original));
  }
}

/// The layout the strip would follow, with `change` applied to its ranges.
detail::OutputLayout layoutOf(ByteSpan file, const StripOptions& options,
                              const std::function<void(std::int64_t&, std::int64_t&)>& change = {}) {
  detail::OutputLayout layout;
  ByteSource source = ByteSource::memory(file);
  // Ranges and inserts are recorded in the order the walk reports them. The change gets both
  // numbers by reference before they are stored, so a test can bend the layout while the walk
  // itself goes on undisturbed.
  forEachKeptRange(
      source,
      [&](std::int64_t offset, std::int64_t length) {
        if (change) change(offset, length);
        layout.addRange(offset, length);
      },
      options, [&](ByteSpan bytes) { layout.addInsert(bytes); });
  return layout;
}

/// Proves a file that is exactly `layout`: what is left to find out is whether the layout itself
/// keeps the picture.
bool provesItsOwnLayout(ByteSpan file, const detail::OutputLayout& layout, const StripOptions& options) {
  const ReadAt source = [&](std::int64_t offset, std::span<std::uint8_t> out) {
    if (offset < 0 || offset + std::ssize(out) > std::ssize(file)) return false;
    std::memcpy(out.data(), file.data() + offset, out.size());
    return true;
  };
  Bytes written(static_cast<std::size_t>(layout.size()));
  // A layout that cannot be read back, say because a changed range runs past the source, counts as
  // not proved.
  if (!layout.readAt(source, 0, written)) return false;
  const ReadAt output = [&](std::int64_t offset, std::span<std::uint8_t> out) {
    if (offset < 0 || offset + std::ssize(out) > std::ssize(written)) return false;
    std::memcpy(out.data(), written.data() + offset, out.size());
    return true;
  };
  std::vector<ResidualItem> left;
  return detail::verifyWritten(layout, source, std::ssize(file), output, options, left);
}

TEST(VerifyLayout, AHeifItemTheLayoutMovesIsCaughtByTheFilesOwnTables) {
  const Bytes heif = fixture("camera.heic");
  const StripOptions defaults;
  // The unchanged layout must pass first, or the failures below would prove nothing.
  EXPECT_TRUE(provesItsOwnLayout(heif, layoutOf(heif, defaults), defaults));
  // Each source range one byte later: the cleaned file's tables no longer find the items' bytes.
  for (const std::int64_t shift : {1, -1}) {
    EXPECT_FALSE(provesItsOwnLayout(heif,
                                    layoutOf(heif, defaults,
                                             [&](std::int64_t& offset, std::int64_t& length) {
                                               // Lengths stay as they are, so the output keeps its
                                               // size and only its content moves. A range at offset
                                               // 0 is spared because a shift of -1 would make it
                                               // negative.
                                               if (length > 100 && offset > 0) offset += shift;
                                             }),
                                    defaults))
        << shift;
  }
}

TEST(VerifyLayout, APictureTheLayoutCutIsCaughtByWalksOfItsOwn) {
  const Bytes jpeg = JpegBuilder()
                         .segment(0xE1, "Exif")
                         .frame(8, 8)
                         .segment(0xDA, testing::sosPayload())
                         .raw(testing::entropyBytes(400))
                         .segment(0xFE, "between")
                         .segment(0xDA, testing::sosPayload())
                         .raw(testing::entropyBytes(300))
                         .markerOnly(0xD9)
                         .build();
  const Bytes png = PngBuilder()
                        .ihdr(1, 1)
                        .chunk("tEXt", "key")
                        .chunk("IDAT", "first")
                        .chunk("IDAT", "second")
                        .iend()
                        .build();
  // IHDR takes 4 + 4 + 13 + 4 = 25 bytes and tEXt 12 + 3 = 15, so the first IDAT starts at 48.
  constexpr std::int64_t kFirstIdat = 8 + 25 + 15;  // after the signature, IHDR and tEXt
  const StripOptions defaults, thorough{.thorough = true};
  // The strip's own layouts pass.
  EXPECT_TRUE(provesItsOwnLayout(jpeg, layoutOf(jpeg, defaults), defaults));
  EXPECT_TRUE(provesItsOwnLayout(jpeg, layoutOf(jpeg, thorough), thorough));
  EXPECT_TRUE(provesItsOwnLayout(png, layoutOf(png, defaults), defaults));
  // Each change is called for every range the walk reports and picks its target by position or
  // length. The file member is a reference, so jpeg and png have to outlive the table.
  const struct {
    const char* what;
    const Bytes& file;
    StripOptions options;
    std::function<void(std::int64_t&, std::int64_t&)> change;
  } cuts[] = {
      {"the end of the scans lost", jpeg, defaults,
       [&](std::int64_t& offset, std::int64_t& length) {
         // Just the range that reaches the end of the file is cut: it loses the two bytes of EOI
         // and the 198 before them.
         if (offset + length == std::ssize(jpeg)) length -= 200;
       }},
      {"scan data shifted by a byte", jpeg, thorough,
       [](std::int64_t& offset, std::int64_t& length) {
         // Raising the start and lowering the length by one leaves the range's end in place, so a
         // byte goes missing at the front and no read leaves the file.
         if (length > 300) ++offset, --length;
       }},
      {"an IDAT chunk dropped", png, defaults,
       [](std::int64_t& offset, std::int64_t& length) {
         // 17 is the whole chunk, 12 bytes of length, type and CRC plus the 5 of its data. The
         // range then starts at 48 + 17 = 65, on the second IDAT.
         if (offset == kFirstIdat) offset += 17, length -= 17;  // the file still walks: IHDR, IDAT, IEND
       }},
  };
  for (const auto& cut : cuts) {
    EXPECT_FALSE(provesItsOwnLayout(cut.file, layoutOf(cut.file, cut.options, cut.change), cut.options))
        << cut.what;
  }
}

}  // namespace
}  // namespace clarvo
