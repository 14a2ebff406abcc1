/*
 * Checks the metadata stripper against real files: outcomes, bytes on disk, folder listings,
 * modes, owners, dates and ACLs are compared with what each case expects. Plain cases call
 * StripOps in a scratch folder made by the fixture. Cases that need an exact moment or a chosen
 * failure hand detail::stripOneWith or detail::stripAllWith an ops object, whose overrides run a
 * hook, return a reason or throw before passing the call on to SystemFileOps. Expected bytes come
 * from the in-memory strip functions, so the two routes must agree. Cases that depend on root,
 * leases, ACLs or private mounts skip, or leave out that part, where the system refuses them.
 */
#include "operations.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "fixtures.hpp"
#include "jpeg.hpp"
#include "operations_detail.hpp"
#include "png.hpp"

namespace clarvo {
namespace {

namespace fs = std::filesystem;
using testing::JpegBuilder;
using testing::PngBuilder;

// Callers compare the bytes of separate calls with each other, so this must stay deterministic;
// the sweep test even picks its trace label by such a comparison.
Bytes jpegWithMetadata() {
  return JpegBuilder()
      .segment(0xE0, "JFIF")
      .segment(0xE1, "Exif")
      .segment(0xFE, "note")
      .frame(4, 4)
      .scan()
      .build();
}

/// The outcome of a file cleaned and written under `output`.
StripOutcome cleanedAs(const std::string& path, std::int64_t removed, const std::string& output) {
  // The members are filled by position, with the fifth left at its default. Members set by name
  // elsewhere, such as otherNames and ownerChanged, keep their defaults too, so a test that
  // compares with this row also demands that neither was reported.
  return {path, true, removed, StripReason::none, {}, output};
}

// Gives each test an empty folder of its own and helpers to fill and inspect it. The tests compare
// whole folder listings, so nothing but the test and the run it starts may put files there.
class StripFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name keeps tests apart within one process, and the process id keeps two processes
    // running the same test from sharing a folder.
    dir_ = fs::temp_directory_path() /
           (std::string("clarvo-strip-") + info->name() + "-" + std::to_string(::getpid()));
    // A process id can come round again, so a folder left by an earlier run may already have this
    // name. Its files would upset the exact listings and the choice of copy names.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The overloads that take an error code do not throw for file system errors, so a folder that
    // a test has already taken apart does not turn into a failure here.
    std::error_code ignored;
    // One test takes write permission off the folder. If it stops before giving it back, an
    // ordinary user could not delete the entries inside, so the owner's rights are added before
    // the removal.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  // Writes the bytes under the scratch folder and returns the full path. The name may hold a
  // subfolder, which must exist already. A file already there is emptied and refilled as the same
  // file, so it keeps its mode, owner, ACL and other hard links; tests that need a fresh file
  // remove the old one first. The stream is a temporary, so the data is flushed and the file
  // closed before the return.
  std::string put(const std::string& name, const Bytes& bytes) {
    const auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
    return path;
  }
  // A file that cannot be opened reads as empty, so comparing the result with bytes that are not
  // empty also shows that the file exists.
  static Bytes read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Lists the scratch folder itself, without descending into subfolders. Names that begin with a
  // dot are included, which is how a forgotten temporary file shows up in a comparison.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    // Directory iteration has no set order, so the names are sorted to let tests compare them with
    // a fixed list.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Follows links and keeps the set-id and sticky bits beside the nine permission bits. The value
  // for a failed stat has bits outside 07777, so it cannot equal a mode that a test expects.
  static std::uint32_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFFFFFu;
  }
  // Blocks on the future until the whole batch has ended, so the files can be examined as soon as
  // this returns.
  static std::vector<StripOutcome> run(std::vector<std::string> paths, StripMode mode) {
    return StripOps::strip(std::move(paths), mode).get();
  }

  // Set anew by SetUp for each test. Some tests remove and recreate the folder at this same path
  // in the middle, which the helpers allow because they look the path up on every call.
  fs::path dir_;
};

// The suffix goes before the extension, which starts at the last dot of the last path component. A
// dot that opens the name starts no extension, so a/.jpg becomes a/.jpg_clean, and a dot in a
// folder's name does not count either, so dotted.dir/photo gets its suffix at the end. With k at 1
// there is no number; from 2 on it appears in brackets.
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
  // A bare name must give the current folder rather than an empty string, and a file directly
  // under the root must give "/" with its slash kept.
  EXPECT_EQ(detail::folderOf("a/b/photo.jpg"), "a/b");
  EXPECT_EQ(detail::folderOf("photo.jpg"), ".");
  EXPECT_EQ(detail::folderOf("/photo.jpg"), "/");
  // The accepted form is a dot, exactly twelve letters or digits, then the suffix. The sweep
  // deletes by this test, so it has to be strict.
  EXPECT_TRUE(detail::isTemporaryName(".aZ09bY18cX27.tolvar_tmp"));
  // Each of these misses by one detail: an ordinary name in front of the suffix, eleven characters
  // instead of twelve, a hyphen among the twelve, no leading dot, and an extra character at the
  // end.
  for (const char* other : {"photo.jpg.tolvar_tmp", ".aZ09bY18cX2.tolvar_tmp", ".aZ09bY18cX2-.tolvar_tmp",
                            "aaZ09bY18cX27.tolvar_tmp", ".aZ09bY18cX27.tolvar_tmpx"})
    EXPECT_FALSE(detail::isTemporaryName(other)) << other;
  EXPECT_STREQ(stripModeName(StripMode::inPlace), "inPlace");
  EXPECT_STREQ(stripModeName(StripMode::copy), "copy");
}

// The codec is picked from the content alone, as stripByType gets no name. Input of neither type
// must come back unchanged.
TEST(StripByType, ChoosesTheCodecByTheLeadingBytes) {
  const Bytes jpeg = jpegWithMetadata();
  const Bytes png = PngBuilder().ihdr(1, 1).chunk("tEXt", "k\0v").iend().build();
  EXPECT_EQ(StripOps::stripByType(jpeg), stripJpegMetadata(jpeg));
  EXPECT_EQ(StripOps::stripByType(png), stripPngMetadata(png));
  const Bytes text = testing::bytesOf("just some text");
  EXPECT_EQ(StripOps::stripByType(text), text);
  // Only the first four bytes of the eight-byte PNG signature. That is too little to count as a
  // PNG, so the input must pass through as it is and must not be read beyond its end.
  const Bytes shortPng = {0x89, 0x50, 0x4E, 0x47};
  EXPECT_EQ(StripOps::stripByType(shortPng), shortPng);
}

// Feeds one batch with a path of each sort and expects one row per path in the order given,
// whether the path is good, missing, repeated or a folder.
TEST_F(StripFiles, OutcomesComeInOrderOnePerPath) {
  EXPECT_TRUE(run({}, StripMode::inPlace).empty());

  const Bytes plain = JpegBuilder().frame(2, 2).scan().build();
  // The chunk of text could be removed, but the byte after the end chunk makes the strip refuse
  // the file as a whole, so its row has nothing removed and its bytes must stay equal to these.
  const Bytes trailing = PngBuilder().ihdr(1, 1).chunk("tEXt", "a").iend().raw({0}).build();
  // JPEG allows 0xFF fill bytes ahead of a marker. Three stand before the frame and are the only
  // thing to remove, which is where the 3 in the expected row comes from.
  const Bytes fillOnly = JpegBuilder().raw({0xFF, 0xFF, 0xFF}).frame(2, 2).scan().build();
  const Bytes meta = jpegWithMetadata();
  const std::string missing = (dir_ / "missing.jpg").string();
  // The name says JPEG while the content does not, so the row shows that the extension is not
  // believed.
  const std::string text = put("notes.jpg", testing::bytesOf("not a photo"));
  const std::string noMeta = put("plain.jpg", plain);
  const std::string badPng = put("trailing.png", trailing);
  const std::string fill = put("fill.jpg", fillOnly);
  const std::string photo = put("photo.jpg", meta);

  const auto outcomes =
      run({missing, text, noMeta, badPng, fill, photo, photo, dir_.string()}, StripMode::inPlace);
  const auto skipped = StripReason::notAReadablePhoto;
  // Two kinds of row have nothing removed but a reason. A file that is no readable photo still
  // counts as ok, since leaving it alone is the right result, while a missing path or a folder is
  // a failure. A row cut short after the count keeps the default reason.
  const std::vector<StripOutcome> expected = {
      {missing, false, 0, StripReason::notFound},
      {text, true, 0, skipped},
      {noMeta, true, 0},
      {badPng, true, 0, skipped},
      cleanedAs(fill, 3, fill),
      cleanedAs(photo, jpegMetadataBytes(meta), photo),
      {photo, true, 0},  // the second visit finds nothing left
      {dir_.string(), false, 0, StripReason::notRegularFile},
  };
  EXPECT_EQ(outcomes, expected);
  // The rows only say what the run claims, so the files are read back as well. The two skipped
  // ones must be identical to what was put there.
  EXPECT_EQ(read(text), testing::bytesOf("not a photo"));
  EXPECT_EQ(read(badPng), trailing);
  EXPECT_EQ(read(fill), stripJpegMetadata(fillOnly));
  EXPECT_EQ(read(photo), stripJpegMetadata(meta));
  // The listing is exact: no temporary file stays behind and in-place mode makes no copy.
  EXPECT_EQ(names(),
            (std::vector<std::string>{"fill.jpg", "notes.jpg", "photo.jpg", "plain.jpg", "trailing.png"}));
}

// Candidates are tried in the order of copyCandidate with k at 1, 2, 3 and so on, and a name that
// is taken must be passed over, not replaced.
TEST_F(StripFiles, CopyModeTakesTheFirstFreeNameAndLeavesTheSource) {
  const Bytes meta = jpegWithMetadata();
  const std::string beach = put("beach.jpg", meta);
  // One-byte files occupy the first two candidates, so the first free name is number 3. Their
  // contents differ, so the later read can tell whether the first was overwritten.
  put("beach_clean.jpg", {1});
  put("beach_clean (2).jpg", {2});
  const std::string plain = put("plain.png", PngBuilder().ihdr(1, 1).iend().build());

  // The outcome names the copy it wrote, not the first candidate.
  const std::string third = (dir_ / "beach_clean (3).jpg").string();
  EXPECT_EQ(run({beach, plain}, StripMode::copy),
            (std::vector<StripOutcome>{cleanedAs(beach, jpegMetadataBytes(meta), third), {plain, true, 0}}));
  // The copy from the run above now holds number 3, so the same source must move on to number 4.
  EXPECT_EQ(run({beach}, StripMode::copy),
            (std::vector<StripOutcome>{
                cleanedAs(beach, jpegMetadataBytes(meta), (dir_ / "beach_clean (4).jpg").string())}));
  EXPECT_EQ(read(beach), meta);
  EXPECT_EQ(read((dir_ / "beach_clean.jpg").string()), Bytes{1});
  EXPECT_EQ(read((dir_ / "beach_clean (3).jpg").string()), stripJpegMetadata(meta));
  EXPECT_EQ(read((dir_ / "beach_clean (4).jpg").string()), stripJpegMetadata(meta));
  // The six are the source, four files with the clean suffix (two put there, two written by the
  // runs) and the PNG.
  EXPECT_EQ(names().size(), 6u);  // no copy of the PNG that needed nothing
}

// In-place cleaning puts a new file under the old name, so mode and date survive only if they are
// carried over on purpose.
TEST_F(StripFiles, InPlaceKeepsPermissionsAndDates) {
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("photo.jpg", meta);
  ASSERT_EQ(::chmod(photo.c_str(), 0640), 0);
  // Some 400 days back, so a replacement that simply kept its own creation time could not pass by
  // being close enough.
  const auto past = fs::last_write_time(photo) - std::chrono::hours(24 * 400);
  fs::last_write_time(photo, past);

  EXPECT_EQ(StripOps::stripOne(photo, StripMode::inPlace), cleanedAs(photo, jpegMetadataBytes(meta), photo));
  EXPECT_EQ(read(photo), stripJpegMetadata(meta));
  EXPECT_EQ(modeOf(photo), 0640u);
  EXPECT_EQ(fs::last_write_time(photo), past);
  EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});
}

TEST_F(StripFiles, ANameLeftUnderTheOldTemporaryNameIsNeverWrittenThrough) {
  // A hard link where older versions put their temporary file: it must keep its content and mode.
  const Bytes meta = jpegWithMetadata();
  const std::string important = put("important.txt", testing::bytesOf("keep me"));
  ASSERT_EQ(::chmod(important.c_str(), 0600), 0);
  const std::string photo = put("p.jpg", meta);
  // A hard link shares content and mode with important.txt. Opening this name for writing, or
  // changing its mode, would therefore show in the other file, whereas removing the name would
  // not.
  ASSERT_EQ(::link(important.c_str(), (dir_ / "p.jpg.tolvar_tmp").c_str()), 0);
  for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
    EXPECT_TRUE(StripOps::stripOne(photo, mode).ok);
    EXPECT_EQ(read(important), testing::bytesOf("keep me"));
    EXPECT_EQ(modeOf(important), 0600u);
  }
}

// With 251 letters and a four-byte extension the name has 255 bytes, the usual limit for one name
// on Linux. In-place cleaning can only work here if its temporary name is not built by adding to
// the photo's name.
TEST_F(StripFiles, APhotoWhoseNameFillsTheFolderLimitIsCleanedInPlace) {
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put(std::string(251, 'n') + ".jpg", meta);  // 255 bytes
  EXPECT_EQ(StripOps::stripOne(photo, StripMode::inPlace), cleanedAs(photo, jpegMetadataBytes(meta), photo));
  // A copy's name is six bytes longer and cannot exist; the reason says so.
  const std::string copySource = put(std::string(250, 'c') + ".jpg", meta);
  EXPECT_EQ(StripOps::stripOne(copySource, StripMode::copy),
            (StripOutcome{copySource, false, 0, StripReason::nameTooLong}));
}

// Declared ahead because the next test needs it; the definition stands with the other helpers that
// play another program.
bool leasesWork(const std::string& path);

// Sweeping is a side effect of cleaning a photo in the same folder. The test surrounds one photo
// with files that differ in name, type and who holds them, and checks each one's fate after a
// single run.
TEST_F(StripFiles, LeftoverTemporaryFilesAreRemovedOnceNobodyHoldsThem) {
  // A photo with metadata and one without: a run sweeps the folders it reads in, writing or not.
  for (const Bytes& photoBytes : {jpegWithMetadata(), stripJpegMetadata(jpegWithMetadata())}) {
    for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
      SCOPED_TRACE(std::string(stripModeName(mode)) +
                   (photoBytes == jpegWithMetadata() ? " dirty" : " clean"));
      // Each combination of photo and mode starts from an empty folder, because the run before it
      // has already swept the leftovers and may have written a copy.
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      const std::string leftover = put(".AAAAAAAAAAAA.tolvar_tmp", Bytes(100, 1));
      const std::string locked = put(".BBBBBBBBBBBB.tolvar_tmp", Bytes(100, 2));
      const std::string open = put(".CCCCCCCCCCCC.tolvar_tmp", Bytes(100, 3));
      // Ends like a temporary file but lacks the dot and the twelve characters, so it could be a
      // file of the user's and has to stay.
      const std::string lookalike = put("photo.jpg.tolvar_tmp", Bytes(100, 4));
      // This folder and the link below do have a temporary file's name but are not regular files,
      // so the sweep must leave both. The link leads to the photo, so a sweep that followed it
      // would be handling the photo itself.
      fs::create_directory(dir_ / ".DDDDDDDDDDDD.tolvar_tmp");
      fs::create_symlink("photo.jpg", dir_ / ".EEEEEEEEEEEE.tolvar_tmp");
      const int holder = ::open(locked.c_str(), O_RDONLY);
      ASSERT_GE(holder, 0);
      // An flock belongs to the open file, not to the process. The run opens the file separately
      // and so meets the lock even though it runs in this same process, and no child is needed.
      ASSERT_EQ(::flock(holder, LOCK_EX), 0);             // as a run still writing it would
      const int viewer = ::open(open.c_str(), O_RDONLY);  // open in another program, without a lock
      ASSERT_GE(viewer, 0);
      // The photo goes in last, and only the call on the next line runs the stripper, so whatever
      // has vanished afterwards was removed by that one run.
      const std::string photo = put("photo.jpg", photoBytes);
      EXPECT_TRUE(StripOps::stripOne(photo, mode).ok);
      ::close(holder);
      ::close(viewer);
      EXPECT_FALSE(fs::exists(leftover));
      EXPECT_TRUE(fs::exists(locked));
      EXPECT_TRUE(fs::exists(open) || !leasesWork(open));
      EXPECT_TRUE(fs::exists(lookalike));
      EXPECT_TRUE(fs::is_directory(dir_ / ".DDDDDDDDDDDD.tolvar_tmp"));
      EXPECT_TRUE(fs::is_symlink(dir_ / ".EEEEEEEEEEEE.tolvar_tmp"));
    }
  }
}

// The nine permission bits go over to the copy, and the bits above them do not: 04750 gives 0750,
// 02755 gives 0755 and 01640 gives 0640, so set-user-id, set-group-id and the sticky bit are each
// tried once.
TEST_F(StripFiles, ACopyTakesTheSourcePermissionBitsButNoSetIdBits) {
  const Bytes meta = jpegWithMetadata();
  const struct {
    mode_t source, copy;
  } cases[] = {{0600, 0600}, {0644, 0644}, {04750, 0750}, {02755, 0755}, {01640, 0640}};
  for (const auto& c : cases) {
    const std::string photo = put("private.jpg", meta);
    ASSERT_EQ(::chmod(photo.c_str(), c.source), 0);
    ASSERT_TRUE(StripOps::stripOne(photo, StripMode::copy).ok);
    EXPECT_EQ(modeOf((dir_ / "private_clean.jpg").string()), static_cast<std::uint32_t>(c.copy)) << c.source;
    // Frees the first candidate name. Otherwise the next row's copy would be numbered and modeOf
    // would look at this row's file again.
    fs::remove(dir_ / "private_clean.jpg");
  }
}

TEST_F(StripFiles, RunByRootInPlaceKeepsOwnerGroupSetIdBitsAndTheAcl) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to someone else";
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("theirs.jpg", meta);
  // The owner is changed before the mode, because on Linux chown clears the set-id bits of an
  // executable file, even for root.
  ASSERT_EQ(::chown(photo.c_str(), 4321, 4322), 0);
  ASSERT_EQ(::chmod(photo.c_str(), 06750), 0);
  // user::rw- user:1234:r-- group::r-- mask::r-- other::---
  const Bytes acl = {2, 0,    0,    0,    0x01, 0,    6,    0, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0,    4,
                     0, 0xD2, 0x04, 0,    0,    0x04, 0,    4, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0,
                     4, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0x20, 0, 0,    0,    0xFF, 0xFF, 0xFF, 0xFF};
  // Not every file system takes ACLs or user attributes. The two flags let the rest of the test go
  // on and check only what could be set in the first place.
  const bool hasAcl = ::setxattr(photo.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  const bool hasUserAttribute =
      ::setxattr(photo.c_str(), "user.xdg.origin.url", "https://x.example/", 18, 0) == 0;
  // Read back here instead of written as 06750, since setting the ACL also rewrites the permission
  // bits of the mode.
  const auto modeBefore = modeOf(photo);

  EXPECT_EQ(StripOps::stripOne(photo, StripMode::inPlace), cleanedAs(photo, jpegMetadataBytes(meta), photo));
  struct stat st {};
  ASSERT_EQ(::stat(photo.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(st.st_mode & 07777, modeBefore);
  if (hasAcl) {
    // The spare 16 bytes let an ACL that came back with an extra entry show as a wrong size, not
    // as a failed call for want of room.
    Bytes kept(acl.size() + 16);
    EXPECT_EQ(::getxattr(photo.c_str(), "system.posix_acl_access", kept.data(), kept.size()),
              std::ssize(acl));
    kept.resize(acl.size());
    EXPECT_EQ(kept, acl);
  }
  if (hasUserAttribute) {
    // With no buffer the call only asks for the size, and a negative answer means there is no such
    // attribute.
    EXPECT_LT(::getxattr(photo.c_str(), "user.xdg.origin.url", nullptr, 0), 0)
        << "user attributes are not carried";
  }
}

// A file created in a folder with a default ACL inherits entries from it. The cleaned photo is
// such a new file, so unless the inherited ACL is removed, a named user could read a photo that
// was private.
TEST_F(StripFiles, AFolderDefaultAclDoesNotReachACleanedPhotoThatHadNone) {
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("photo.jpg", meta);
  ASSERT_EQ(::chmod(photo.c_str(), 0600), 0);
  // Default: user::rwx user:1234:r-- group::r-x mask::r-x other::---, given to new files here.
  const Bytes acl = {2, 0,    0,    0,    0x01, 0,    7,    0, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0,    4,
                     0, 0xD2, 0x04, 0,    0,    0x04, 0,    5, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0,
                     5, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0x20, 0, 0,    0,    0xFF, 0xFF, 0xFF, 0xFF};
  // Set only after the photo exists, so the photo has no ACL of its own and the replacement alone
  // is exposed to the default.
  if (::setxattr(dir_.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "no ACLs on this file system";
  EXPECT_TRUE(StripOps::stripOne(photo, StripMode::inPlace).ok);
  EXPECT_LT(::getxattr(photo.c_str(), "system.posix_acl_access", nullptr, 0), 0);
  EXPECT_EQ(modeOf(photo), 0600u);
}

/// The platform's file calls, with a hook before each step and any one step made to fail.
enum class Step { none, open, create, copy, stamp, flush, check, publish };

// Each override calls `before` with its step, then either returns the chosen reason or passes the
// call on. The hook therefore runs ahead of a failing step too, and code in the hook acts at a
// known point of a run without timing tricks. The loops over a braced list of these objects copy
// them, so the class has to stay copyable.
class HookedOps : public detail::SystemFileOps {
 public:
  // Without arguments nothing fails: no override announces Step::none, so the comparison with
  // failing_ does not match anywhere. The flag `unnamed` goes straight to SystemFileOps, and false
  // gives temporary files with names.
  explicit HookedOps(Step failing = Step::none, StripReason reason = StripReason::writeFailed,
                     bool unnamed = true)
      : SystemFileOps(unnamed), failing_(failing), reason_(reason) {}
  /// Named temporary files, as on file systems without unnamed ones.
  static HookedOps named() { return HookedOps(Step::none, StripReason::none, false); }
  // Replaced by the tests. It runs in whichever thread takes the step, and a run with several
  // threads can enter it in parallel. A hook that captures locals by reference must not outlive
  // them.
  std::function<void(Step)> before = [](Step) {};

  // The folder mark is already taken when this is called, so a hook at Step::open acts between the
  // marking of the folder and the opening of the photo. The folder-swap tests rely on that.
  detail::Result<detail::SourceFile> openSource(const std::string& path, const detail::FolderMark& folder,
                                                StripMode mode) override {
    before(Step::open);
    if (failing_ == Step::open) return reason_;
    return SystemFileOps::openSource(path, folder, mode);
  }
  detail::Result<detail::TempFile> createTemp(const detail::Folder& folder) override {
    before(Step::create);
    if (failing_ == Step::create) return reason_;
    auto temp = SystemFileOps::createTemp(folder);
    // The result holds either a file or a reason, and the mode is recorded only for a file. It is
    // read right at creation, before a stamp can change it, so it shows how private the file was
    // from the start.
    if (const auto* t = std::get_if<detail::TempFile>(&temp)) {
      struct stat st {};
      ::fstat(t->handle, &st);
      const std::lock_guard lock(tempModesMutex_);  // runs with several threads call this at once
      tempModes.push_back(st.st_mode & 07777);
    }
    return temp;
  }
  StripReason copyRange(detail::FileHandle from, std::int64_t offset, std::int64_t length,
                        detail::FileHandle to) override {
    before(Step::copy);
    // A failing copy first passes on half the length, rounded down, so a range of 101 bytes leaves
    // 50 in the temporary file. The caller then has to discard a file with some content, not an
    // empty one.
    if (failing_ == Step::copy) {
      // A short write, as on a full disk: part of the data reaches the file.
      SystemFileOps::copyRange(from, offset, length / 2, to);
      return reason_;
    }
    return SystemFileOps::copyRange(from, offset, length, to);
  }
  StripReason applyStamp(detail::TempFile& to, const detail::SourceFile& from,
                         detail::StampKind kind) override {
    before(Step::stamp);
    return failing_ == Step::stamp ? reason_ : SystemFileOps::applyStamp(to, from, kind);
  }
  // Takes several handles in one call, so a failure here stands for the whole group that is
  // flushed together.
  StripReason flush(std::span<const detail::FileHandle> handles) override {
    before(Step::flush);
    return failing_ == Step::flush ? reason_ : SystemFileOps::flush(handles);
  }
  StripReason checkUnchanged(const detail::SourceFile& source) override {
    before(Step::check);
    return failing_ == Step::check ? reason_ : SystemFileOps::checkUnchanged(source);
  }
  // In-place runs finish through this call and copies through publishNew. Both announce
  // Step::publish, so one hook serves both modes.
  StripReason replace(detail::TempFile& temp, const detail::SourceFile& target) override {
    before(Step::publish);
    return failing_ == Step::publish ? reason_ : SystemFileOps::replace(temp, target);
  }
  detail::PublishStatus publishNew(detail::TempFile& temp, const std::string& path,
                                   StripReason& failure) override {
    before(Step::publish);
    // This call answers in two parts, a status and a reason in the out parameter, so a made
    // failure has to set both.
    if (failing_ == Step::publish) {
      failure = reason_;
      return detail::PublishStatus::failed;
    }
    return SystemFileOps::publishNew(temp, path, failure);
  }

  // Holds one entry per temporary file in the order of creation. Appending is locked but reading
  // is not, so tests look at it after the run has returned.
  std::vector<std::uint32_t> tempModes;

 private:
  Step failing_;
  StripReason reason_;
  inline static std::mutex tempModesMutex_;  // static: the helper is copied into test tables
};

// ---- Another program or user at work beside a run ------------------------------------------------

constexpr uid_t kNobody = 65534;

/// Runs `work` in a child process as the unprivileged user nobody; its answer (0-254) comes back.
/// Absent where this process cannot become someone else (it is not root).
std::optional<int> asNobody(const std::function<int()>& work) {
  // Absent and a failed answer are different things here: tests that compare the result with 0
  // treat an absent one as a failure, so they check for root themselves before they call this.
  if (::geteuid() != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  // The child leaves through _exit in each case, so it does not run the fixture's clean-up or the
  // test program's exit handlers a second time. It works on a copy of the memory: only the exit
  // status gets back, and an expectation that fails inside `work` would not be counted by the
  // parent.
  if (child == 0) {
    // Supplementary groups and the group id go first, because once the user id is dropped the
    // process may no longer change them. All three ids of each kind are set, so the child cannot
    // go back to root. Status 255 marks a failed change, which is why answers stop at 254.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0)
      ::_exit(255);
    ::_exit(work());
  }
  int status = 0;
  // A child ended by a signal has no exit status. It gives -1, a value outside the 0 to 255 that
  // an exit can report.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

/// True where the file system gives read leases, which tell a run that another program writes.
bool leasesWork(const std::string& path) {
  // Opened for reading only, as a read lease demands. Such a lease is also refused while the file
  // is open for writing, so tests call this before they open a writer. Closing the handle gives
  // the lease up again.
  const int fd = ::open(path.c_str(), O_RDONLY);
  const bool leased = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
  if (fd >= 0) ::close(fd);
  return leased;
}

// An open writer makes the lease impossible, and the run must take that as a sign to keep away in
// both modes, without reading half a photo or leaving anything beside it.
TEST_F(StripFiles, APhotoAnotherProgramIsStillWritingIsLeftAloneAsInUse) {
  const Bytes meta = jpegWithMetadata();
  const std::size_t half = meta.size() / 2;
  const std::string photo =
      put("arriving.jpg", Bytes(meta.begin(), meta.begin() + static_cast<std::ptrdiff_t>(half)));
  if (!leasesWork(photo)) GTEST_SKIP() << "no leases on this file system";
  // A copy still arriving: the writer has sent half and will send the rest through the same handle.
  const int writer = ::open(photo.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
    EXPECT_EQ(StripOps::stripOne(photo, mode), (StripOutcome{photo, false, 0, StripReason::inUse}));
  }
  // The rest goes through the handle opened before the runs. If a run had put another file under
  // the name, these bytes would land in the old, nameless file and the read below would not give
  // the whole photo.
  ASSERT_EQ(::write(writer, meta.data() + half, meta.size() - half),
            static_cast<ssize_t>(meta.size() - half));
  ::close(writer);
  EXPECT_EQ(read(photo), meta);
  EXPECT_EQ(names(), std::vector<std::string>{"arriving.jpg"});
  // Once the writer is done it is a photo like any other.
  EXPECT_TRUE(StripOps::stripOne(photo, StripMode::inPlace).ok);
  // The photo had to wait but was not spoiled: the same in-place call now cleans it completely.
  EXPECT_EQ(read(photo), stripJpegMetadata(meta));
}

// Here the lease is granted first and the writer arrives in the middle of the copy. The run has to
// drop the photo and also let go of the lease, or the writer would stay blocked.
TEST_F(StripFiles, AWriterOpeningThePhotoDuringItsTurnStopsItAndIsLetGoAtOnce) {
  const Bytes meta = jpegWithMetadata();
  for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
    SCOPED_TRACE(stripModeName(mode));
    const std::string photo = put("photo.jpg", meta);
    if (!leasesWork(photo)) GTEST_SKIP() << "no leases on this file system";
    HookedOps ops;
    // Zero means that no attempt was made yet. The attempt stores -1 or a handle, so the test in
    // the hook lets only the first copy step try, even if the photo is copied in several ranges.
    int opened = 0, openError = 0;
    ops.before = [&](Step step) {
      if (step != Step::copy || opened != 0) return;
      // Non-blocking: the open gives way at once, and the run is told through its lease (a signal
      // whose default would end this process).
      opened = ::open(photo.c_str(), O_WRONLY | O_NONBLOCK);
      // Saved at once, since the run's own calls after the hook may overwrite errno.
      openError = errno;
    };
    EXPECT_EQ(detail::stripOneWith(ops, photo, mode),
              (StripOutcome{photo, false, 0, StripReason::changedWhileCleaning}));
    // A non-blocking open for writing fails with EWOULDBLOCK while another holder's lease has to
    // be broken, so these two values show that the photo really was leased at that moment.
    EXPECT_EQ(opened, -1);
    EXPECT_EQ(openError, EWOULDBLOCK);
    EXPECT_EQ(read(photo), meta);
    EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});
    // The run no longer holds the writer up.
    const int writer = ::open(photo.c_str(), O_WRONLY | O_NONBLOCK);
    // The same non-blocking open now succeeds, which it could not if the run still held a lease on
    // the photo.
    EXPECT_GE(writer, 0);
    ::close(writer);
  }
}

/// The file calls where no lease can be had (another owner's photo, a network file system).
class NoLeaseOps : public HookedOps {
 public:
  detail::Result<detail::SourceFile> openSource(const std::string& path, const detail::FolderMark& folder,
                                                StripMode mode) override {
    // The real open runs first and may win a lease. Giving it back and clearing the flag must go
    // together, so that later steps neither expect a warning nor trust a lease that no longer
    // exists.
    auto opened = HookedOps::openSource(path, folder, mode);
    // A failed open holds a reason instead of a source. Then the pointer is null and the result
    // passes through untouched.
    if (auto* source = std::get_if<detail::SourceFile>(&opened); source && source->leased) {
      ::fcntl(source->handle, F_SETLEASE, F_UNLCK);
      source->leased = false;
    }
    return opened;
  }
};

// The write falls after the last check, so the check cannot see it. The run has to notice it in
// the exchange itself and leave the written version under the name, with a lease and without one.
TEST_F(StripFiles, AWriterThatComesJustBeforeTheRenameKeepsThePhotoWithWhatItWrote) {
  const Bytes meta = jpegWithMetadata();
  Bytes written = meta;
  for (const char c : std::string("tail")) written.push_back(static_cast<std::uint8_t>(c));
  for (const bool leased : {true, false}) {
    SCOPED_TRACE(leased ? "leased" : "without a lease");
    const std::string photo = put("photo.jpg", meta);
    // Continues and does not skip, because the round without a lease can still run on a file
    // system that has none.
    if (leased && !leasesWork(photo)) continue;
    NoLeaseOps withoutLease;
    HookedOps withLease;
    HookedOps& ops = leased ? withLease : withoutLease;
    ops.before = [&](Step step) {
      // The writer is a thread of its own that is joined at once, so its bytes are complete in the
      // photo before the publishing step begins.
      if (step != Step::publish) return;
      // After the last check, before the rename: with a lease, the writer waits for its break,
      // then writes into the photo the rename is about to replace.
      std::jthread([&] { std::ofstream(photo, std::ios::binary | std::ios::app) << "tail"; }).join();
    };
    // The reason differs by moment: a change made during the copy or flush step is expected as
    // changedWhileCleaning in other tests, while one that slips in after the last check is
    // expected as newerVersionKept.
    EXPECT_EQ(detail::stripOneWith(ops, photo, StripMode::inPlace),
              (StripOutcome{photo, false, 0, StripReason::newerVersionKept}));
    EXPECT_EQ(read(photo), written);
    EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});
  }
}

// Whatever takes the photo's name in the last instant belongs to someone else, and it may not even
// be a file. Each row puts another kind of thing there and afterwards looks for exactly that
// thing.
TEST_F(StripFiles, WhatAnotherProgramPutsUnderTheNameAsItIsReplacedStaysThere) {
  const Bytes meta = jpegWithMetadata();
  const Bytes newer = JpegBuilder().segment(0xFE, "saved by an editor").frame(8, 8).scan().build();
  const struct {
    const char* name;
    std::function<void(const std::string&)> put;  // replaces the photo's name
    std::function<void(const std::string&)> check;
  } cases[] = {
      {"a newer save by rename",
       [&](const std::string& photo) {
         // Written under a second name and then renamed over the photo, so the name leads to a
         // different file at one stroke, and there is no moment at which it is missing.
         std::ofstream(photo + ".part", std::ios::binary)
             .write(reinterpret_cast<const char*>(newer.data()), std::ssize(newer));
         fs::rename(photo + ".part", photo);
       },
       [&](const std::string& photo) { EXPECT_EQ(read(photo), newer); }},
      {"a folder",
       [](const std::string& photo) {
         fs::remove(photo);
         fs::create_directory(photo);
       },
       [](const std::string& photo) { EXPECT_TRUE(fs::is_directory(fs::symlink_status(photo))); }},
      {"a link",
       [](const std::string& photo) {
         fs::remove(photo);
         fs::create_symlink("elsewhere.jpg", photo);
       },
       [](const std::string& photo) { EXPECT_EQ(fs::read_symlink(photo), "elsewhere.jpg"); }},
      {"a FIFO",
       [](const std::string& photo) {
         fs::remove(photo);
         ASSERT_EQ(::mkfifo(photo.c_str(), 0600), 0);
       },
       [](const std::string& photo) { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(photo))); }},
  };
  for (const auto& c : cases) {
    // The unnamed and the named kind of temporary file are both tried, since they may reach the
    // photo's name in different ways. The loop variable is a copy, so each round can be given its
    // own hook.
    for (HookedOps ops : {HookedOps(), HookedOps::named()}) {
      SCOPED_TRACE(c.name);
      const std::string photo = put("photo.jpg", meta);
      ops.before = [&](Step step) {
        // After the last check, in the instant before the names are exchanged.
        if (step == Step::publish) c.put(photo);
      };
      // The answer is the same for a file, a folder, a link and a FIFO: not ok, nothing removed,
      // and the newcomer kept.
      EXPECT_EQ(detail::stripOneWith(ops, photo, StripMode::inPlace),
                (StripOutcome{photo, false, 0, StripReason::newerVersionKept}));
      c.check(photo);
      EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});  // nothing hidden beside it
      // The name may lead to a folder or a link by now. It has to be free before the next round's
      // put creates a regular file there.
      fs::remove_all(photo);
    }
  }
}

/// The file calls for a photo of another owner, where no lease is given at all.
class LeaselessOps : public HookedOps {
 protected:
  // Answers in the place of the system call, so openSource sees the refusal while it is still
  // opening and takes its own route for photos without a lease. NoLeaseOps differs in that it
  // takes a lease away after the open has succeeded.
  int takeReadLease(detail::FileHandle) override { return EACCES; }
};

// Without a lease nobody warns the run about a writer, so it has to judge by the photo's dates and
// size. The rows pair a recent or an old date with a writer that comes or does not come; only the
// quiet, old photo may be cleaned.
TEST_F(StripFiles, WithoutALeaseAPhotoWrittenToLatelyOrWhileItIsReadIsLeftAloneAsInUse) {
  const Bytes meta = jpegWithMetadata();
  const struct {
    const char* name;
    bool settled;        // last written a minute ago
    bool writtenDuring;  // a writer adds to it while it is read
    StripReason reason;
  } cases[] = {
      {"still arriving", false, false, StripReason::inUse},
      {"written while read", true, true, StripReason::inUse},
      {"settled", true, false, StripReason::none},
  };
  for (const auto& c : cases) {
    for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
      SCOPED_TRACE(std::string(c.name) + " " + stripModeName(mode));
      const std::string photo = put("photo.jpg", meta);
      if (c.settled) {
        // Both times go back 60 seconds. Where this is left out, put has only just written the
        // photo, and that alone must make it count as in use.
        const timespec aMinuteAgo[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), aMinuteAgo, 0), 0);
      }
      LeaselessOps ops;
      bool wrote = false;
      ops.before = [&](Step step) {
        // Adds to the photo once, however many ranges are copied. There is no lease in the way, so
        // the append goes through without waiting.
        if (step != Step::copy || !c.writtenDuring || wrote) return;
        std::ofstream(photo, std::ios::binary | std::ios::app) << "more";
        wrote = true;
      };
      const StripOutcome outcome = detail::stripOneWith(ops, photo, mode);
      EXPECT_EQ(outcome.reason, c.reason);
      if (c.reason != StripReason::none) {
        EXPECT_FALSE(outcome.ok);
        // The four extra bytes are the word "more". The photo must hold the writer's addition, so
        // a photo of n bytes must now have n + 4, and must not have been shortened or replaced.
        EXPECT_EQ(read(photo).size(), meta.size() + (c.writtenDuring ? 4 : 0));
        EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});
      }
      // Only a copy round that succeeded leaves this file. For the other rounds the call finds
      // nothing and does no harm.
      fs::remove(dir_ / "photo_clean.jpg");
    }
  }
}

// A photo in a batch may wait for its neighbours, and a lease held for all that time would hold up
// anyone who wants to write to it. The test expects the writer to get in soon and the batch to
// give up that one photo only.
TEST_F(StripFiles, AWriterOpeningAPreparedPhotoGoesOnAtOnceWhileTheBatchIsStillBeingPrepared) {
  const Bytes meta = jpegWithMetadata();
  const std::string first = put("a.jpg", meta);
  const std::string second = put("b.jpg", meta);
  if (!leasesWork(first)) GTEST_SKIP() << "no leases on this file system";
  HookedOps ops;
  // Set by the writer's thread and read by the hook in the run's thread, so it is atomic. The hook
  // looks at most 100 times, 50 ms apart, and so waits five seconds at the longest.
  std::atomic<bool> opened{false};
  // Declared after the flag, so it is destroyed first; its destructor joins the thread, which
  // means the flag outlives the thread's last write to it.
  std::jthread writer;
  ops.before = [&](Step step) {
    // The second photo's turn: the first is prepared and waits for the batch's commit.
    if (step != Step::copy || writer.joinable()) return;
    writer = std::jthread([&] {
      const int fd = ::open(first.c_str(), O_WRONLY);  // blocks for as long as the lease is held
      opened = fd >= 0;
      if (fd >= 0) ::close(fd);
    });
    // Far less than the system's lease-break time (45 s unless set lower).
    for (int waited = 0; waited < 100 && !opened; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  // One preparing thread keeps the order of the steps fixed, and both photos go through the same
  // ops object and hook.
  const auto outcomes = detail::stripAllWith(ops, {first, second}, StripMode::inPlace, {}, 1);
  EXPECT_TRUE(opened) << "the writer was held up by the batch";
  // Being opened for writing is enough. The writer sends no bytes, yet the run gives up this photo
  // and leaves its content, while the second photo is cleaned as usual.
  EXPECT_EQ(outcomes.at(0), (StripOutcome{first, false, 0, StripReason::changedWhileCleaning}));
  EXPECT_TRUE(outcomes.at(1).ok);
  EXPECT_EQ(read(first), meta);
}

// The path is swapped at the last step, after everything has been checked. The run has to publish
// through the folder it already holds, not by looking the path up again, so the result appears
// where the folder went.
TEST_F(StripFiles, TheFolderIsHeldSoAPathSwappedForALinkCannotRedirectTheCleanedFile) {
  const Bytes meta = jpegWithMetadata();
  const Bytes elsewhere = testing::bytesOf("another folder's file");
  fs::create_directories(dir_ / "theirs");
  for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
    SCOPED_TRACE(stripModeName(mode));
    fs::create_directories(dir_ / "mine");
    const std::string photo = put("mine/photo.jpg", meta);
    const std::string target = put("theirs/photo.jpg", elsewhere);
    HookedOps ops;
    ops.before = [&](Step step) {
      // After the last check: the folder moves away and a link to another takes its path.
      if (step != Step::publish) return;
      // The real folder moves aside with the photo in it, and its old path becomes a link to a
      // folder that holds a file of the same name. A fresh look-up of the path would hit that
      // file.
      fs::rename(dir_ / "mine", dir_ / "moved");
      fs::create_directory_symlink(dir_ / "theirs", dir_ / "mine");
    };
    EXPECT_TRUE(detail::stripOneWith(ops, photo, mode).ok);
    // The file behind the link must be unharmed, and the listing below shows that nothing was
    // added beside it either.
    EXPECT_EQ(read(target), elsewhere);
    std::vector<std::string> theirs;
    for (const auto& e : fs::directory_iterator(dir_ / "theirs")) theirs.push_back(e.path().filename());
    EXPECT_EQ(theirs, std::vector<std::string>{"photo.jpg"});
    // The cleaned file is looked for under the folder's new path, with the photo's own name in
    // place or the first candidate name for a copy.
    const fs::path cleaned = dir_ / "moved" / (mode == StripMode::inPlace ? "photo.jpg" : "photo_clean.jpg");
    EXPECT_EQ(read(cleaned.string()), stripJpegMetadata(meta));
    // Removes only the link and not the folder it leads to, so the next mode can create a real
    // folder at this path again.
    fs::remove(dir_ / "mine");
    fs::remove_all(dir_ / "moved");
  }
}

// Here the swap comes earlier, before the photo is opened. What the path leads to then is a
// different folder from the one marked when the run began, so the photo must be refused even
// though a perfectly good photo lies there.
TEST_F(StripFiles, AFolderSwappedBeforeThePhotosTurnIsRefusedAndTheFolderNowThereIsLeftAlone) {
  const Bytes meta = jpegWithMetadata();
  const Bytes elsewhere = jpegWithMetadata();  // a photo too: cleaning it would not fail on its own
  // Once the run has begun, each moves the listed folder up/mine to moved/mine and puts another
  // in its path.
  const fs::path listed = dir_ / "up" / "mine", moved = dir_ / "moved", other = dir_ / "theirs";
  // The parent has to exist before the rename. Afterwards the photo is at moved/mine/photo.jpg,
  // and the third swap, which moves the parent instead, ends at the same place, so one check
  // serves all rows.
  const auto moveAway = [&] {
    fs::create_directories(moved);
    fs::rename(listed, moved / "mine");
  };
  const std::pair<const char*, std::function<void()>> swaps[] = {
      {"a link in its place",
       [&] {
         moveAway();
         fs::create_directory_symlink(other, listed);
       }},
      {"another folder renamed into its place",
       [&] {
         moveAway();
         fs::rename(other, listed);
       }},
      {"a link higher up the path",
       [&] {
         // Only the parent is exchanged here; the last folder's own name is not a link. Looking
         // just at the last component for a link would therefore not notice this swap.
         fs::rename(dir_ / "up", moved);
         fs::create_directories(dir_ / "decoy" / "mine");
         fs::copy_file(other / "photo.jpg", dir_ / "decoy" / "mine" / "photo.jpg");
         fs::create_directory_symlink(dir_ / "decoy", dir_ / "up");
       }},
  };
  for (const auto& [name, swap] : swaps) {
    for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
      SCOPED_TRACE(std::string(name) + ", " + stripModeName(mode));
      fs::create_directories(listed);
      fs::create_directories(other);
      const std::string photo = put("up/mine/photo.jpg", meta);
      put("theirs/photo.jpg", elsewhere);
      HookedOps ops;
      ops.before = [&](Step step) {
        // The swap happens when the folder has been marked and the photo has not been opened yet.
        // A single photo is run, so it happens once.
        if (step == Step::open) swap();
      };
      EXPECT_EQ(detail::stripOneWith(ops, photo, mode),
                (StripOutcome{photo, false, 0, StripReason::changedWhileCleaning}));
      // The listed photo is untouched in the folder that was moved away.
      EXPECT_EQ(read((moved / "mine" / "photo.jpg").string()), meta);
      // Whatever the path leads to now holds what it held, and nothing more.
      EXPECT_EQ(read(photo), elsewhere);
      std::vector<std::string> there;
      for (const auto& e : fs::directory_iterator(listed)) there.push_back(e.path().filename());
      EXPECT_EQ(there, std::vector<std::string>{"photo.jpg"});
      // Each swap leaves a different set of these behind. Removing all four, where absent ones do
      // not matter and a link is removed without its target, gives the next round a clean start.
      for (const char* folder : {"up", "moved", "theirs", "decoy"}) fs::remove_all(dir_ / folder);
    }
  }
}

// Root can write anywhere, so permissions would not stop a run by root from following the swapped
// path. The refusal has to come from the comparison of folders.
TEST_F(StripFiles, RunByRootAUsersFolderSwappedForALinkCannotSendTheWriteIntoARootOnlyFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, and an ordinary user beside it";
  const Bytes meta = jpegWithMetadata();
  const Bytes rootsOwn = jpegWithMetadata();
  // The user's home, which they may change as they like, and a folder only root may enter.
  const fs::path home = dir_ / "home", secret = dir_ / "root-only";
  fs::create_directories(secret);
  // Closed to everyone but its owner, so the user who makes the swap could not reach this folder
  // directly.
  ASSERT_EQ(::chmod(secret.c_str(), 0700), 0);
  const std::string target = put("root-only/photo.jpg", rootsOwn);
  for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
    SCOPED_TRACE(stripModeName(mode));
    fs::create_directories(home / "photos");
    const std::string photo = put("home/photos/photo.jpg", meta);
    // The folder, its parent and the photo all go to the user. Renaming "photos" and putting a
    // link in its place needs write access to the parent.
    for (const fs::path& p : {home, home / "photos", fs::path(photo)})
      ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
    HookedOps ops;
    // Stays empty if the hook does not run. The later comparison with 0 therefore checks two
    // things: that the swap was attempted, and that it succeeded.
    std::optional<int> swapped;
    ops.before = [&](Step step) {
      if (step != Step::open) return;
      // The swap is made by a child that has given up root's rights, which shows that an ordinary
      // user is able to do it. The run itself goes on as root.
      swapped = asNobody([&] {
        return ::rename((home / "photos").c_str(), (home / "kept").c_str()) == 0 &&
                       ::symlink(secret.c_str(), (home / "photos").c_str()) == 0
                   ? 0
                   : 1;
      });
    };
    EXPECT_EQ(detail::stripOneWith(ops, photo, mode),
              (StripOutcome{photo, false, 0, StripReason::changedWhileCleaning}));
    ASSERT_EQ(swapped, 0);
    EXPECT_EQ(read(target), rootsOwn);
    std::vector<std::string> there;
    for (const auto& e : fs::directory_iterator(secret)) there.push_back(e.path().filename());
    EXPECT_EQ(there, std::vector<std::string>{"photo.jpg"});
    // The user's photo is still whole in the renamed folder: refusing means leaving both places as
    // they were.
    EXPECT_EQ(read((home / "kept" / "photo.jpg").string()), meta);
    fs::remove_all(home);
  }
}

// The counterpart to the swap tests: a link that was there before the run and does not change is a
// normal way to name a photo and must not be taken for a swap.
TEST_F(StripFiles, APhotoNamedThroughALinkedFolderIsStillCleanedInTheFolderItLeadsTo) {
  const Bytes meta = jpegWithMetadata();
  fs::create_directories(dir_ / "real");
  fs::create_directory_symlink(dir_ / "real", dir_ / "linked");
  for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
    SCOPED_TRACE(stripModeName(mode));
    // Written through the real path but cleaned through the linked one. It is written again for
    // each mode, since the in-place round has removed the metadata.
    const std::string real = put("real/photo.jpg", meta);
    const std::string photo = (dir_ / "linked" / "photo.jpg").string();
    const StripOutcome outcome = StripOps::stripOne(photo, mode);
    EXPECT_TRUE(outcome.ok) << stripReasonText(outcome.reason);
    const fs::path cleaned = dir_ / "real" / (mode == StripMode::inPlace ? "photo.jpg" : "photo_clean.jpg");
    EXPECT_EQ(read(cleaned.string()), stripJpegMetadata(meta));
    fs::remove_all(dir_ / "real" / "photo_clean.jpg");
  }
}

// Replacing a file needs rights on the folder only, so the system would allow it even for a
// read-only photo. The run has to respect the missing write permission by itself, while a copy
// leaves the photo alone and is allowed.
TEST_F(StripFiles, InPlaceRefusesAPhotoTheUserMayNotWriteButACopyIsMade) {
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("kept.jpg", meta);
  ASSERT_EQ(::chmod(photo.c_str(), 0444), 0);
  // Returns a number instead of using expectations, because it may run in a child process: 0 when
  // both calls went as they should, 1 when the in-place call was not refused as read-only, 2 when
  // the copy failed.
  const auto attempt = [&] {
    if (StripOps::stripOne(photo, StripMode::inPlace) != StripOutcome{photo, false, 0, StripReason::readOnly})
      return 1;
    return StripOps::stripOne(photo, StripMode::copy).ok ? 0 : 2;
  };
  // Permission bits do not bind root, so a run by root checks the refusal through a child without
  // those rights. Both the folder and the photo go to that user, who then owns the photo and may
  // create the copy.
  if (::geteuid() == 0) {
    // An ordinary user in a folder of their own, as the fault was met.
    ASSERT_EQ(::chown(dir_.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(photo.c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(asNobody(attempt), 0);
  } else {
    EXPECT_EQ(attempt(), 0);
  }
  EXPECT_EQ(read(photo), meta);
  EXPECT_EQ(read((dir_ / "kept_clean.jpg").string()), stripJpegMetadata(meta));
  if (::geteuid() == 0) {
    // Root writes any file, a read-only one too, and so may replace it; its mode stays.
    EXPECT_TRUE(StripOps::stripOne(photo, StripMode::inPlace).ok);
    EXPECT_EQ(modeOf(photo), 0444u);
  }
}

// Two refusals are told apart by who owns the photo. An owner who took away their own write
// permission gets readOnly, which they can undo; a photo that belongs to someone else gives
// permissionDenied, even if it is marked read-only as well.
TEST_F(StripFiles, APhotoTheUserMayNotChangeIsPermissionDeniedAndOnlyTheOwnersMarkIsReadOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give photos to two users";
  const Bytes meta = jpegWithMetadata();
  // In a folder the ordinary user may write, so that only the photo itself can stand in the way.
  ASSERT_EQ(::chown(dir_.c_str(), kNobody, kNobody), 0);
  const struct {
    uid_t owner;
    mode_t mode;
    StripReason reason;
  } cases[] = {
      {kNobody, 0444, StripReason::readOnly},
      {0, 0644, StripReason::permissionDenied},
      {0, 0444, StripReason::permissionDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.owner) + " " + std::to_string(c.mode));
    const std::string photo = put("photo.jpg", meta);
    ASSERT_EQ(::chown(photo.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(photo.c_str(), c.mode), 0);
    // The child can only send a number back, so a mismatch is reported as 1 plus the reason's
    // value. The failed comparison then shows which reason came instead, and 0 is kept for a
    // match.
    EXPECT_EQ(asNobody([&] {
                const StripOutcome outcome = StripOps::stripOne(photo, StripMode::inPlace);
                return outcome == StripOutcome{photo, false, 0, c.reason}
                           ? 0
                           : 1 + static_cast<int>(outcome.reason);
              }),
              0);
    EXPECT_EQ(read(photo), meta);
    // The next row gives the photo another owner and mode, and a file that put merely refilled
    // would keep the old ones until then.
    fs::remove(photo);
  }
}

/// Runs `work` in a child process with mounts of its own; its answer (0-254) comes back. Absent
/// where this process may not mount (it is not root, or a container forbids it).
std::optional<int> withOwnMounts(const std::function<int()>& work) {
  // As in asNobody, only an exit status comes back from the child. Here 255 is turned into an
  // absent answer, so `work` may also return it to say that its own mounts were refused, and the
  // tests then skip.
  if (::geteuid() != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    // The child first gets its own view of the mounts and then makes that view private all the way
    // down. Without the second step, mounts made here could spread back to the rest of the system.
    // When the child exits, its mounts disappear with it.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      ::_exit(255);
    ::_exit(work());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  if (WEXITSTATUS(status) == 255) return std::nullopt;
  return WEXITSTATUS(status);
}

// Three reasons to refuse or allow come from mounts, not from permissions, and hold for root too.
// A photo that is itself a mount point cannot be replaced by a rename, but a copy beside it is
// possible.
TEST_F(StripFiles, AReadOnlyFileSystemAndAFileMountedOnItsOwnAreNamedForWhatTheyAre) {
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("photo.jpg", meta);
  const std::string other = put("other.jpg", meta);
  const fs::path readOnly = dir_ / "ro";
  fs::create_directories(readOnly);
  // Written before the mount below makes the folder read-only.
  const std::string frozen = put("ro/frozen.jpg", meta);
  // The folder is bound onto itself and only then remounted, because the read-only flag of a bind
  // mount takes effect through the remount. The second bind puts other.jpg over the photo's name.
  const auto answer = withOwnMounts([&]() -> int {
    // The folder mounted again, read-only; the photo mounted over by another file.
    if (::mount(readOnly.c_str(), readOnly.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0 ||
        ::mount(other.c_str(), photo.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return 255;
    // Each bit stands for one check: 1 for the read-only file system, 2 for the mount point in
    // place, 4 for the copy of the mounted photo. An answer of 6 would mean that the last two went
    // wrong.
    int failures = 0;
    for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
      if (StripOps::stripOne(frozen, mode) != StripOutcome{frozen, false, 0, StripReason::readOnlyFileSystem})
        failures |= 1;
    }
    // Root too: a read-only mount binds everyone alike.
    if (StripOps::stripOne(photo, StripMode::inPlace) !=
        StripOutcome{photo, false, 0, StripReason::mountPoint})
      failures |= 2;
    if (!StripOps::stripOne(photo, StripMode::copy).ok) failures |= 4;
    return failures;
  });
  if (!answer) GTEST_SKIP() << "no mounts of its own here";
  EXPECT_EQ(*answer, 0);
  // The parent does not share the child's mounts, so it sees the files underneath. The photo that
  // was covered during the run must still have its metadata.
  EXPECT_EQ(read(frozen), meta);
  EXPECT_EQ(read(photo), meta);
  EXPECT_EQ(read((dir_ / "photo_clean.jpg").string()), stripJpegMetadata(meta));
}

// Names such as /dev/stdin lead to an open file through a link of the system. The photo behind it
// is a regular file, but a copy named after the link would land in /dev, so the name has to be
// refused in both modes.
TEST_F(StripFiles, ANameThatLeadsToAnOpenStreamIsRefusedBeforeAnythingIsWrittenBesideIt) {
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("photo.jpg", meta);
  // A child whose standard input is the photo, as `strip --copy /dev/stdin < photo.jpg`.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(photo.c_str(), O_RDONLY);
    // Status 100 means that the set-up failed. It cannot be mistaken for a result, since the four
    // bits used below add up to 15 at most.
    if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0) ::_exit(100);
    int failures = 0;
    const std::string names[] = {"/dev/stdin", "/proc/self/fd/" + std::to_string(fd)};
    for (std::size_t i = 0; i < std::size(names); ++i) {
      for (const StripMode mode : {StripMode::copy, StripMode::inPlace}) {
        // A wrong outcome sets the bit 2i for a copy and 2i + 1 in place. The second name in
        // place, for example, gives 1 << 3, so the status 8 points to exactly that call.
        if (StripOps::stripOne(names[i], mode) !=
            StripOutcome{names[i], false, 0, StripReason::notRegularFile})
          failures |= 1 << (2 * i + (mode == StripMode::copy ? 0 : 1));
      }
    }
    ::_exit(failures);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // This is the name that copyCandidate would make from /dev/stdin; finding it would mean that the
  // refusal came too late.
  EXPECT_FALSE(fs::exists("/dev/stdin_clean"));
  EXPECT_EQ(read(photo), meta);
  EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});
}

// A photo in a lower layer is first copied up by the overlay when it changes, so a link count read
// at the wrong moment could be off. The test expects 0 other names for a photo that stands alone
// and 1 for a photo with a second hard link.
TEST_F(StripFiles, APhotoInAnOverlaysLowerLayerCountsOnlyTheNamesItReallyHasLeft) {
  const Bytes meta = jpegWithMetadata();
  // An overlay mount needs all of these: the two layers, a work folder on the same file system as
  // the upper layer, and the place where the merged view appears.
  for (const char* folder : {"lower", "upper", "work", "merged"}) fs::create_directories(dir_ / folder);
  put("lower/alone.jpg", meta);
  put("lower/linked.jpg", meta);
  ASSERT_EQ(::link((dir_ / "lower/linked.jpg").c_str(), (dir_ / "lower/other.jpg").c_str()), 0);
  const std::string options = "lowerdir=" + (dir_ / "lower").string() +
                              ",upperdir=" + (dir_ / "upper").string() +
                              ",workdir=" + (dir_ / "work").string();
  const std::string merged = (dir_ / "merged").string();
  // As in a container's root: the photos live in the lower layer only.
  const auto answer = withOwnMounts([&]() -> int {
    // Status 255 becomes an absent answer in withOwnMounts, so a system that refuses the overlay
    // skips the test.
    if (::mount("overlay", merged.c_str(), "overlay", 0, options.c_str()) != 0) return 255;
    const auto alone = StripOps::stripOne(merged + "/alone.jpg", StripMode::inPlace);
    const auto linked = StripOps::stripOne(merged + "/linked.jpg", StripMode::inPlace);
    // Bit 1 is set when the single photo went wrong and bit 2 when the linked one did, so 3 means
    // both.
    return (alone.ok && alone.otherNames == 0 ? 0 : 1) | (linked.ok && linked.otherNames == 1 ? 0 : 2);
  });
  if (!answer) GTEST_SKIP() << "no overlay mounts here";
  EXPECT_EQ(*answer, 0);
  // An overlay writes to its upper layer only. The file in the lower layer must therefore still
  // have its metadata after the in-place run.
  EXPECT_EQ(read((dir_ / "lower/alone.jpg").string()), meta);
}

// A hole takes no space on disk but reads as zeros. Copying the bytes naively would give the right
// content and still use up the space, so the allocated size is checked beside the content.
TEST_F(StripFiles, ASparsePhotoKeepsItsHolesInPlaceAndInACopy) {
  // Scan data with a long run of zeros left as a hole, and one at the very end before the last bytes.
  const Bytes meta = jpegWithMetadata();
  // 4 << 20 is 4,194,304 bytes, far more than the photo itself, so the hole decides how many
  // blocks the file would need.
  constexpr std::int64_t kHole = 4 << 20;
  const std::size_t cut = meta.size() - 4;  // inside the scan, before its last bytes and the end marker
  for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
    SCOPED_TRACE(stripModeName(mode));
    const std::string photo = (dir_ / "sparse.jpg").string();
    fs::remove(photo);
    const int fd = ::open(photo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, meta.data(), cut), static_cast<ssize_t>(cut));
    // Writing past the end leaves the gap unwritten: the first `cut` bytes, then 4 MiB of nothing,
    // then the last four bytes.
    ASSERT_EQ(::pwrite(fd, meta.data() + cut, meta.size() - cut, static_cast<off_t>(cut + kHole)),
              static_cast<ssize_t>(meta.size() - cut));
    ::close(fd);
    struct stat before {};
    ASSERT_EQ(::stat(photo.c_str(), &before), 0);
    // st_blocks counts units of 512 bytes. If the fresh file already takes up as much as the hole
    // is long, the file system has filled the gap, and the test could show nothing.
    if (before.st_blocks * 512 >= kHole) GTEST_SKIP() << "no sparse files on this file system";
    const Bytes whole = read(photo);

    const StripOutcome outcome = StripOps::stripOne(photo, mode);
    ASSERT_TRUE(outcome.ok) << stripReasonText(outcome.reason);
    // The expected bytes come from the full content, zeros included, so the hole may not change
    // what is read.
    EXPECT_EQ(read(outcome.output), stripJpegMetadata(whole));
    struct stat after {};
    ASSERT_EQ(::stat(outcome.output.c_str(), &after), 0);
    // Half of the hole, 2 MiB, is a generous limit for a file with so little data, and leaves room
    // for whatever extra blocks the file system adds.
    EXPECT_LT(after.st_blocks * 512, kHole / 2) << "the hole was written out";
    fs::remove(dir_ / "sparse_clean.jpg");
  }
}

// If the cleaned files were all prepared before the first one replaced its photo, the disk would
// be full. The run has to finish some photos, which frees the space of the old files, and then go
// on with the others.
TEST_F(StripFiles, ABatchThatRunsOutOfRoomGoesOnWithWhatFits) {
  const Bytes meta = JpegBuilder().segment(0xE1, std::string(20000, 'x')).frame(4, 4).scan(40000).build();
  const Bytes clean = stripJpegMetadata(meta);
  constexpr std::int64_t kPage = 4096;
  // Rounds up to whole pages, as tmpfs stores them: 5,000 bytes give (5000 + 4095) / 4096 = 2
  // pages, so 8,192 bytes.
  const auto pages = [](std::size_t bytes) {
    return (static_cast<std::int64_t>(bytes) + kPage - 1) / kPage * kPage;
  };
  constexpr int kPhotos = 5;
  // Room for the photos and two and a half cleaned ones beside them: each fits on its own, and once
  // one replaces its photo there is room for the next.
  const std::int64_t room = kPhotos * pages(meta.size()) + pages(clean.size()) * 5 / 2;
  const fs::path disk = dir_ / "disk";
  fs::create_directories(disk);
  const auto answer = withOwnMounts([&]() -> int {
    // The sum is a whole number of KiB: a page count times 4096 times 5 / 2 is a multiple of
    // 10,240. The division by 1024 loses nothing.
    const std::string size = "size=" + std::to_string(room / 1024) + "k";
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, size.c_str()) != 0) return 255;
    std::vector<std::string> paths;
    // The photos are written here and not before, because the small disk exists only in the
    // child's view. For the same reason the results are read back in the child, and the parent
    // gets just the number of failures.
    for (int i = 0; i < kPhotos; ++i) paths.push_back(put("disk/p" + std::to_string(i) + ".jpg", meta));
    int failures = 0;
    for (const StripOutcome& outcome : run(paths, StripMode::inPlace))
      if (!outcome.ok || read(outcome.path) != clean) ++failures;
    return failures;
  });
  if (!answer) GTEST_SKIP() << "no mounts of its own here";
  EXPECT_EQ(*answer, 0) << "photos failed for want of room";
}

// In-place cleaning gives one name a new file, and the other hard links go on leading to the old
// one with its metadata. The outcome has to say how many there are, counted as they stand at the
// end of the run.
TEST_F(StripFiles, AHardLinkedPhotoSaysHowManyOtherNamesStillHoldTheMetadata) {
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("hl.jpg", meta);
  const std::string other = (dir_ / "other.jpg").string();
  ASSERT_EQ(::link(photo.c_str(), other.c_str()), 0);
  ASSERT_EQ(::link(photo.c_str(), (dir_ / "third.jpg").c_str()), 0);
  const StripOutcome copied = StripOps::stripOne(photo, StripMode::copy);
  EXPECT_TRUE(copied.ok);
  EXPECT_EQ(copied.otherNames, 0) << "a copy replaces no name";
  StripOutcome expected{photo, true, jpegMetadataBytes(meta)};
  expected.otherNames = 2;
  expected.output = photo;
  EXPECT_EQ(StripOps::stripOne(photo, StripMode::inPlace), expected);
  // The other name still gives the old bytes, which is exactly what the count of 2 warns about.
  EXPECT_EQ(read(other), meta);
  // The other two still share the old file.
  EXPECT_EQ(StripOps::stripOne(other, StripMode::inPlace).otherNames, 1);
  // Several names of one file in one run: only the names the run leaves alone hold it at its end,
  // in one batch or in batches of one photo.
  const struct {
    const char* name;
    std::vector<std::string> inRun;  // names of one file, in the run's order
    int outside;                     // its names the run leaves alone
    // Expected per path. Names that the same run still has to clean do not count, so "every name"
    // gives 0 even for the first row. With one name outside, both rows say 1. A path's second
    // visit removes nothing and so reports 0.
    std::vector<std::int64_t> otherNames;
  } cases[] = {
      {"every name", {"t1.jpg", "t2.jpg"}, 0, {0, 0}},
      {"two of three", {"t1.jpg", "t2.jpg"}, 1, {1, 1}},
      {"one name twice", {"t1.jpg", "t1.jpg"}, 1, {1, 0}},
      {"every name, one twice", {"t1.jpg", "t2.jpg", "t1.jpg"}, 0, {0, 0, 0}},
  };
  class OneAtATime : public HookedOps {
   public:
    // The budget bounds how many files a batch may hold open; with 3 there is room for only one
    // photo. The count must come out the same when the names of one file fall into different
    // batches.
    std::size_t openFileBudget() override { return 3; }
  };
  for (const auto& c : cases) {
    for (const bool oneAtATime : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (oneAtATime ? ", batches of one" : ""));
      const std::string first = put("t1.jpg", meta);
      // Already contains the first name. In the loop below insert reports whether a name is new,
      // so a repeated name, or the first one itself, is not linked a second time.
      std::set<std::string> names = {"t1.jpg"};
      for (const std::string& name : c.inRun)
        if (names.insert(name).second) {
          ASSERT_EQ(::link(first.c_str(), (dir_ / name).c_str()), 0);
        }
      for (int k = 0; k < c.outside; ++k)
        ASSERT_EQ(::link(first.c_str(), (dir_ / ("out" + std::to_string(k) + ".jpg")).c_str()), 0);
      std::vector<std::string> paths;
      for (const std::string& name : c.inRun) paths.push_back((dir_ / name).string());
      OneAtATime small;
      HookedOps whole;
      HookedOps& ops = oneAtATime ? small : whole;
      const auto outcomes = detail::stripAllWith(ops, paths, StripMode::inPlace, {}, 1);
      ASSERT_EQ(outcomes.size(), c.otherNames.size());
      for (std::size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_TRUE(outcomes[i].ok) << i;
        EXPECT_EQ(outcomes[i].otherNames, c.otherNames[i]) << i;
      }
      // put would refill an existing file and keep its hard links, so every name has to go before
      // the next case starts to count.
      for (const std::string& name : names) fs::remove(dir_ / name);
      for (int k = 0; k < c.outside; ++k) fs::remove(dir_ / ("out" + std::to_string(k) + ".jpg"));
    }
  }
  // Nothing removed: every name holds the same clean photo, nothing to say.
  ASSERT_EQ(::link(photo.c_str(), (dir_ / "fourth.jpg").c_str()), 0);
  // fourth.jpg shares this file, but no metadata was removed and the name was not replaced, so the
  // row reports no other names.
  EXPECT_EQ(StripOps::stripOne(photo, StripMode::inPlace), (StripOutcome{photo, true, 0}));
}

// A set-group-id folder gives new files its own group, not the photo's. Carrying the group bits
// over unchanged would let the members of the folder's group read or write a photo that was closed
// to them.
TEST_F(StripFiles, AFileInASetGroupIdFolderNeverGivesItsGroupMoreThanThePhotoDid) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  constexpr gid_t kFolderGroup = 4322, kPhotoGroup = 4323;  // groups nobody is not in
  const Bytes meta = jpegWithMetadata();
  const struct {
    StripMode mode;
    bool asRoot;
    mode_t photoMode;
    gid_t group;  // the written file's
    // Where the group cannot be restored, its digit falls to that of the others: 0640 becomes
    // 0600, 0664 becomes 0644 and 0660 becomes 0600. Where root restores the group, the mode stays
    // whole.
    mode_t written;
  } cases[] = {
      // Root may give the photo's group back; nobody may not, and the folder's group gets what others had.
      {StripMode::copy, true, 0640, kPhotoGroup, 0640},
      {StripMode::copy, false, 0640, kFolderGroup, 0600},
      {StripMode::copy, false, 0664, kFolderGroup, 0644},
      {StripMode::inPlace, false, 0660, kFolderGroup, 0600},
      {StripMode::inPlace, true, 0640, kPhotoGroup, 0640},
  };
  ASSERT_EQ(::chown(dir_.c_str(), kNobody, kFolderGroup), 0);
  // The leading 2 is the set-group-id bit, which makes files created here take the folder's group.
  ASSERT_EQ(::chmod(dir_.c_str(), 02775), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << stripModeName(c.mode) << (c.asRoot ? " as root " : " as nobody ")
                                      << std::oct << c.photoMode);
    const std::string photo = put("photo.jpg", meta);
    ASSERT_EQ(::chown(photo.c_str(), kNobody, kPhotoGroup), 0);
    ASSERT_EQ(::chmod(photo.c_str(), c.photoMode), 0);
    // Dated a minute back, so that a run that gets no lease does not take the photo for one that
    // is still arriving.
    const timespec aMinuteAgo[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), aMinuteAgo, 0), 0);
    // Gives an exit status and not a bool, so the same function can be called here as root or
    // handed to asNobody.
    const auto clean = [&] { return StripOps::stripOne(photo, c.mode).ok ? 0 : 1; };
    EXPECT_EQ(c.asRoot ? clean() : asNobody(clean), 0);
    const std::string written = c.mode == StripMode::copy ? (dir_ / "photo_clean.jpg").string() : photo;
    struct stat st {};
    ASSERT_EQ(::stat(written.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, c.group);
    EXPECT_EQ(st.st_mode & 07777, c.written) << std::oct << (st.st_mode & 07777);
    // For an in-place row both paths are the same, and the second removal then finds nothing,
    // which is not an error.
    fs::remove(written);
    fs::remove(photo);
  }
}

// Someone who may write a photo and its folder can replace it, but only root can give the new file
// back to its former owner. The photo is still cleaned, and the outcome has to report the change.
TEST_F(StripFiles, AReplacedPhotoThatCannotKeepItsOwnerSaysSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a photo to another user";
  const Bytes meta = jpegWithMetadata();
  // Root's photo, writable by all, in an ordinary user's folder.
  const std::string photo = put("roots.jpg", meta);
  ASSERT_EQ(::chmod(photo.c_str(), 0666), 0);
  ASSERT_EQ(::chown(dir_.c_str(), kNobody, kNobody), 0);
  // Written a while ago: without a lease on another's photo, one written just now may still be arriving.
  const timespec aMinuteAgo[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), aMinuteAgo, 0), 0);
  StripOutcome expected{photo, true, jpegMetadataBytes(meta)};
  expected.ownerChanged = true;
  expected.output = photo;
  // The comparison is made in the child, because the outcome itself cannot cross to the parent.
  EXPECT_EQ(asNobody([&] { return StripOps::stripOne(photo, StripMode::inPlace) == expected ? 0 : 1; }), 0);
  struct stat st {};
  ASSERT_EQ(::stat(photo.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(read(photo), stripJpegMetadata(meta));
}

TEST_F(StripFiles, ACopyKeepsThePhotosDates) {
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("dated.jpg", meta);
  // The first value is the access time and the second the modification time. They differ in
  // seconds and in nanoseconds, so swapping them, or cutting them to whole seconds, would be
  // noticed.
  const timespec times[2] = {{1500000000, 123456789}, {1400000000, 987654321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), times, 0), 0);
  ASSERT_TRUE(StripOps::stripOne(photo, StripMode::copy).ok);
  struct stat st {};
  // The dates are fetched before anything reads the copy, since reading a file can move its access
  // time.
  ASSERT_EQ(::stat((dir_ / "dated_clean.jpg").c_str(), &st), 0);
  EXPECT_EQ(st.st_atim.tv_sec, times[0].tv_sec);
  EXPECT_EQ(st.st_atim.tv_nsec, times[0].tv_nsec);
  EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
  EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
}

// With an ACL the group bits of the mode show the mask and not the group's own rights. A copy that
// took only the mode, 0640, would let the group read a photo whose group entry allows nothing.
TEST_F(StripFiles, ACopyCarriesTheSourcesAclSoTheGroupGainsNothing) {
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("shared.jpg", meta);
  ASSERT_EQ(::chmod(photo.c_str(), 0600), 0);
  // user::rw- user:65534:r-- group::--- mask::r-- other::---; the mode reads 0640.
  const Bytes acl = {2, 0,    0,    0,    0x01, 0,    6,    0, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0,    4,
                     0, 0xFE, 0xFF, 0,    0,    0x04, 0,    0, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0,
                     4, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0x20, 0, 0,    0,    0xFF, 0xFF, 0xFF, 0xFF};
  if (::setxattr(photo.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "no ACLs on this file system";
  ASSERT_TRUE(StripOps::stripOne(photo, StripMode::copy).ok);
  const std::string copy = (dir_ / "shared_clean.jpg").string();
  Bytes carried(acl.size() + 16);
  ASSERT_EQ(::getxattr(copy.c_str(), "system.posix_acl_access", carried.data(), carried.size()),
            std::ssize(acl));
  carried.resize(acl.size());
  EXPECT_EQ(carried, acl);
  // The mode looks like group read, but this is the mask again, as on the source; the ACL compared
  // above is what keeps the group out.
  EXPECT_EQ(modeOf(copy), 0640u);
}

/// The file calls on a file system that keeps no ACLs: setting one is refused as not supported.
class NoAclOps : public HookedOps {
 protected:
  // Only the run's attempt to set an ACL is refused. The test puts one on the photo with setxattr
  // directly, so the source has an ACL and the cleaned file cannot get it.
  int setAccessAcl(detail::FileHandle, std::span<const std::uint8_t>) override { return EOPNOTSUPP; }
};

TEST_F(StripFiles, WhereTheAclCannotBeCarriedTheGroupBitsAreTheSourcesGroupEntryNotItsMask) {
  const Bytes meta = jpegWithMetadata();
  // user::rw- user:65534:r-- group::<entry> mask::<mask> other::---, on a 0600 photo.
  const auto aclWith = [](std::uint8_t group, std::uint8_t mask) {
    return Bytes{2,    0,    0,    0,    0x01, 0,    6,    0,     0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0,    4,
                 0,    0xFE, 0xFF, 0,    0,    0x04, 0,    group, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0,
                 mask, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0x20, 0,     0,    0,    0xFF, 0xFF, 0xFF, 0xFF};
  };
  struct Case {
    std::uint8_t group, mask;
    std::uint32_t sourceMode;  ///< what the photo's mode reads, its group bits being the mask
    std::uint32_t cleanedMode;
  };
  // In the first row the mask makes the mode read 0640 while the group's own entry is 0, so the
  // cleaned file must be 0600. In the second the mask 6 shows as 0660, but the group's entry is 4,
  // which gives 0640.
  const Case cases[] = {
      {0, 4, 0640, 0600},  // the group has nothing; a named user's read must not reach it
      {4, 6, 0660, 0640},  // the group reads; a named user's write must not reach it
  };
  for (const Case& c : cases) {
    for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
      SCOPED_TRACE(std::string(stripModeName(mode)) + ", mask " + std::to_string(c.mask));
      const std::string photo = put("shared.jpg", meta);
      ASSERT_EQ(::chmod(photo.c_str(), 0600), 0);
      const Bytes acl = aclWith(c.group, c.mask);
      if (::setxattr(photo.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no ACLs on this file system to take the source's from";
      // Confirms that the file system shows the mask in the group bits, without which the row
      // would prove nothing.
      ASSERT_EQ(modeOf(photo), c.sourceMode);
      NoAclOps ops;
      ASSERT_TRUE(detail::stripOneWith(ops, photo, mode).ok);
      const std::string cleaned = mode == StripMode::inPlace ? photo : (dir_ / "shared_clean.jpg").string();
      EXPECT_EQ(read(cleaned), stripJpegMetadata(meta));
      EXPECT_EQ(modeOf(cleaned), c.cleanedMode);
      // Removing the photo drops its ACL as well; refilling the same file would keep it for the
      // next round.
      fs::remove(dir_ / "shared.jpg");
      fs::remove(dir_ / "shared_clean.jpg");
    }
  }
}

// Goes through each step with both modes and both kinds of temporary file. Wherever the run stops,
// the photo and the folder's listing must be as before, and the reason has to arrive in the
// outcome unchanged.
TEST_F(StripFiles, AFailedStepLeavesTheOriginalNoTemporaryNoCopyAndGivesItsReason) {
  const Bytes meta = jpegWithMetadata();
  const std::pair<Step, StripReason> steps[] = {
      {Step::open, StripReason::permissionDenied}, {Step::create, StripReason::permissionDenied},
      {Step::copy, StripReason::noSpace},          {Step::stamp, StripReason::permissionDenied},
      {Step::flush, StripReason::noSpace},         {Step::check, StripReason::changedWhileCleaning},
      {Step::publish, StripReason::nameTooLong},
  };
  for (const auto& [step, reason] : steps) {
    SCOPED_TRACE(static_cast<int>(step));
    // Written once for the four runs of a step, as a failed run must not alter it. If one did, the
    // read after that run would show it.
    const std::string photo = put("photo.jpg", meta);
    for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
      for (const bool unnamed : {true, false}) {
        HookedOps ops(step, reason, unnamed);
        EXPECT_EQ(detail::stripOneWith(ops, photo, mode), (StripOutcome{photo, false, 0, reason}));
        EXPECT_EQ(read(photo), meta);
        EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});
      }
    }
  }
}

/// The platform's file calls, where the call numbered `failAt` (counting from 0) finds no memory
/// before it does anything, as any step that allocates may. Closing and discarding never fail.
class OutOfMemoryOps : public detail::SystemFileOps {
 public:
  explicit OutOfMemoryOps(int failAt) : failAt_(failAt) {}
  // True once the chosen call was reached. With failAt at 3, the fourth call throws and leaves the
  // count at 4; a run of only three calls ends with the count at 3, and the answer is false.
  bool failed() const { return calls_ > failAt_; }

  detail::Result<std::string> resolveTarget(const std::string& path) override {
    step();
    return SystemFileOps::resolveTarget(path);
  }
  detail::Result<detail::FolderMark> markFolder(const std::string& folder) override {
    step();
    return SystemFileOps::markFolder(folder);
  }
  detail::Result<detail::SourceFile> openSource(const std::string& path, const detail::FolderMark& folder,
                                                StripMode mode) override {
    step();
    return SystemFileOps::openSource(path, folder, mode);
  }
  bool readAt(detail::FileHandle handle, std::int64_t offset, std::span<std::uint8_t> out) override {
    step();
    return SystemFileOps::readAt(handle, offset, out);
  }
  detail::Result<detail::TempFile> createTemp(const detail::Folder& folder) override {
    step();
    return SystemFileOps::createTemp(folder);
  }
  StripReason copyRange(detail::FileHandle from, std::int64_t offset, std::int64_t length,
                        detail::FileHandle to) override {
    step();
    return SystemFileOps::copyRange(from, offset, length, to);
  }
  StripReason appendBytes(detail::FileHandle to, ByteSpan bytes) override {
    step();
    return SystemFileOps::appendBytes(to, bytes);
  }
  StripReason applyStamp(detail::TempFile& to, const detail::SourceFile& from,
                         detail::StampKind kind) override {
    step();
    return SystemFileOps::applyStamp(to, from, kind);
  }
  StripReason flush(std::span<const detail::FileHandle> handles) override {
    step();
    return SystemFileOps::flush(handles);
  }
  StripReason checkUnchanged(const detail::SourceFile& source) override {
    step();
    return SystemFileOps::checkUnchanged(source);
  }
  StripReason replace(detail::TempFile& temp, const detail::SourceFile& target) override {
    step();
    return SystemFileOps::replace(temp, target);
  }
  detail::PublishStatus publishNew(detail::TempFile& temp, const std::string& path,
                                   StripReason& failure) override {
    step();
    return SystemFileOps::publishNew(temp, path, failure);
  }
  StripReason syncFolder(const detail::Folder& folder) override {
    step();
    return SystemFileOps::syncFolder(folder);
  }

 private:
  // Each override calls this before it delegates, so a call that throws has done nothing yet. The
  // count goes up even then, so exactly one call fails and the later ones work. The counter is a
  // plain int, which is why the test runs with one thread.
  void step() {
    if (calls_++ == failAt_) throw std::bad_alloc();
  }
  int failAt_;
  int calls_ = 0;
};

// Repeats the same small batch and lets the first call fail, then the second, and so on. After
// each round every row must agree with what is on disk, and no temporary file may remain.
TEST_F(StripFiles, RunningOutOfMemoryAtAnyStepEndsInRowsThatSayWhatHappenedToEachPhoto) {
  const Bytes meta = jpegWithMetadata();
  const Bytes clean = stripJpegMetadata(meta);
  // The middle photo is already clean, so the rounds also pass through the path where a photo is
  // read but nothing is written.
  const std::vector<Bytes> originals = {meta, clean, meta};
  for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
    // The number of calls is not known beforehand, so the loop has no limit here. It ends at the
    // break below, in the first round where no call was left to fail.
    for (int failAt = 0;; ++failAt) {
      SCOPED_TRACE(std::string(stripModeName(mode)) + " at call " + std::to_string(failAt));
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      const std::vector<std::string> paths = {put("a.jpg", meta), put("b.jpg", clean), put("c.jpg", meta)};
      OutOfMemoryOps ops(failAt);
      std::vector<StripOutcome> outcomes;
      // Once photos are being handled, a lack of memory has to end in rows. An exception may come
      // out only from the part before that, and the handler checks that nothing has changed by
      // then.
      try {
        outcomes = detail::stripAllWith(ops, paths, mode, {}, 1);
      } catch (const std::bad_alloc&) {
        // Only before any photo's turn: then nothing was changed.
        for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(read(paths[i]), originals[i]);
        EXPECT_EQ(names(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
        continue;
      }
      ASSERT_EQ(outcomes.size(), paths.size());
      for (std::size_t i = 0; i < paths.size(); ++i) {
        const StripOutcome& o = outcomes[i];
        EXPECT_EQ(o.path, paths[i]);
        const std::string written =
            mode == StripMode::inPlace ? paths[i] : detail::copyCandidate(paths[i], 1);
        // A failed row must blame memory, keep the photo byte for byte and, in copy mode, leave no
        // copy under the first candidate name.
        if (!o.ok) {
          EXPECT_EQ(o.reason, StripReason::outOfMemory);
          EXPECT_EQ(read(paths[i]), originals[i]) << o.path;
          EXPECT_FALSE(mode == StripMode::copy && fs::exists(written)) << written;
        } else if (o.removedBytes > 0) {
          EXPECT_EQ(o.output, written);
          // One expected value serves both dirty photos, since a.jpg and c.jpg start from the same
          // bytes.
          EXPECT_EQ(read(written), clean) << o.path;
        }
      }
      // No temporary file is left behind whatever failed.
      for (const std::string& name : names()) EXPECT_EQ(name.find("tolvar_tmp"), std::string::npos) << name;
      // Reached only after a full round was checked, so the run without a failure is covered as
      // well.
      if (!ops.failed()) break;  // every call has had its turn to fail
    }
  }
}

// A handler that takes outcomes makes it needless to collect them. If it throws, the outcome must
// not be lost, so the run returns that one and all that follow.
TEST_F(StripFiles, AStreamedRunKeepsOnlyTheOutcomesItsHandlerCouldNotTake) {
  const Bytes meta = jpegWithMetadata();
  const std::vector<std::string> paths = {put("a.jpg", meta), put("b.jpg", meta), put("c.jpg", meta)};
  for (const int refuseAt : {-1, 0, 1}) {
    SCOPED_TRACE(refuseAt);
    std::vector<std::string> taken;
    const auto take = [&](const StripOutcome& outcome, const StripProgress&) {
      // The list stops growing once the handler has refused, so it would refuse each later call as
      // well. With refuseAt at 1, a.jpg is taken and b.jpg and c.jpg have to come back; -1 matches
      // no size, so nothing is refused.
      if (std::ssize(taken) == refuseAt) throw std::bad_alloc();
      taken.push_back(outcome.path);
    };
    detail::SystemFileOps ops;
    // The last argument turns off the usual full list, so the returned vector holds only what the
    // handler did not take. One thread is used.
    const auto kept = detail::stripAllWith(ops, paths, StripMode::copy, take, 1, {}, {}, false);
    // Those taken stream out in order; from the first refused on, the run keeps them all.
    const std::size_t handed = refuseAt < 0 ? paths.size() : static_cast<std::size_t>(refuseAt);
    EXPECT_EQ(taken,
              std::vector<std::string>(paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(handed)));
    ASSERT_EQ(kept.size(), paths.size() - handed);
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].path, paths[handed + i]);
    // Removes the copies so that the next round finds the first candidate names free again.
    for (const std::string& path : paths) fs::remove(detail::copyCandidate(path, 1));
  }
}

// The photo is readable by all, but its temporary file must not be, not even before the stamp is
// applied: the mode recorded at creation has to be 0600 in both kinds and both modes.
TEST_F(StripFiles, TemporaryFilesArePrivateFromTheStartAndDistinctForEveryRun) {
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("photo.jpg", meta);
  ASSERT_EQ(::chmod(photo.c_str(), 0644), 0);
  for (HookedOps ops : {HookedOps(), HookedOps::named()}) {
    ASSERT_TRUE(detail::stripOneWith(ops, photo, StripMode::copy).ok);
    ASSERT_TRUE(detail::stripOneWith(ops, put("other.jpg", meta), StripMode::inPlace).ok);
    // One entry per run, for the copy and for the in-place cleaning. Each round has its own ops
    // object and so starts with an empty list.
    EXPECT_EQ(ops.tempModes, (std::vector<std::uint32_t>{0600, 0600}));
  }
}

/// Counts the process's open files each time a cleaned file is begun, under a small budget.
class SmallBudgetOps : public HookedOps {
 public:
  explicit SmallBudgetOps(std::size_t budget) : budget_(budget) {}
  std::size_t openFileBudget() override { return budget_; }
  detail::Result<detail::TempFile> createTemp(const detail::Folder& folder) override {
    auto temp = HookedOps::createTemp(folder);
    // The listing of /proc/self/fd has one entry per open file, and the handle used for the
    // listing is among them.
    std::size_t open = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++open;
    std::size_t seen = mostOpen.load();
    // Keeps the highest count without a lock. If another thread stored a value in the meantime,
    // the exchange fails and loads it into `seen`: with 12 open against a stored 10 that has
    // become 15, the loop ends and leaves 15.
    while (open > seen && !mostOpen.compare_exchange_weak(seen, open)) {
    }
    return temp;
  }
  std::atomic<std::size_t> mostOpen{0};

 private:
  std::size_t budget_;
};

TEST_F(StripFiles, ARunHoldsNoMoreOpenFilesThanItsBudgetAndStillCleansEveryPhoto) {
  const Bytes meta = jpegWithMetadata();
  std::vector<std::string> photos;
  // Sixty photos against a budget of 20 cannot be held open at the same time, so the run has to
  // work in several batches.
  for (int i = 0; i < 60; ++i) photos.push_back(put("p" + std::to_string(i) + ".jpg", meta));
  std::size_t before = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++before;

  // Copies come first because they leave the photos dirty. The other way round, the copy round
  // would find nothing to clean and would open no temporary files.
  for (const StripMode mode : {StripMode::copy, StripMode::inPlace}) {
    SCOPED_TRACE(mode == StripMode::inPlace ? "in place" : "copy");
    // With four threads the limit is the count before the run plus 20 + 2 * 4 + 1, so 29 more
    // files than at the start.
    constexpr std::size_t kBudget = 20;
    SmallBudgetOps ops(kBudget);
    const auto outcomes = detail::stripAllWith(ops, photos, mode, {}, 4);
    ASSERT_EQ(outcomes.size(), photos.size());
    for (const auto& outcome : outcomes) EXPECT_TRUE(outcome.ok) << outcome.path;
    // On top may come, per preparing thread, the source it is reading and the count's own listing,
    // and a folder being swept; twice the budget would mean a batch sized for one file a photo.
    EXPECT_LE(ops.mostOpen.load(), before + kBudget + 2 * 4 + 1);
  }
  for (const auto& photo : photos) EXPECT_EQ(read(photo), stripJpegMetadata(meta));
}

// Run B is started from inside run A's copy step, which fixes the overlap without threads. A still
// reads the old file through its handle, so it has to find out before publishing that the name now
// leads to B's file.
TEST_F(StripFiles, TwoRunsOnOnePhotoAtOnceNeverLeaveItEmptyOrHalfWritten) {
  // Run B cleans the photo completely while run A is writing its own cleaned bytes.
  const Bytes meta = jpegWithMetadata();
  const Bytes cleaned = stripJpegMetadata(meta);
  const std::string photo = put("photo.jpg", meta);
  HookedOps a;
  bool started = false;
  a.before = [&](Step step) {
    // Lets B run once only, even if A copies several ranges. B uses the plain StripOps calls and
    // so does not enter this hook.
    if (step != Step::copy || started) return;
    started = true;
    EXPECT_EQ(StripOps::stripOne(photo, StripMode::inPlace),
              cleanedAs(photo, jpegMetadataBytes(meta), photo));
  };
  const StripOutcome first = detail::stripOneWith(a, photo, StripMode::inPlace);
  // A read the photo B replaced: it must not put its bytes over B's file, nor claim to have.
  EXPECT_EQ(first, (StripOutcome{photo, false, 0, StripReason::changedWhileCleaning}));
  EXPECT_EQ(read(photo), cleaned);
  EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});
}

// By the flush step the cleaned bytes are written but not published. A photo that was replaced
// must stay the newer one, and a deleted one must not come back, neither under its name nor as a
// copy.
TEST_F(StripFiles, APhotoReplacedOrDeletedDuringItsTurnIsLeftAsTheUserLeftIt) {
  const Bytes meta = jpegWithMetadata();
  const Bytes newer = JpegBuilder().segment(0xFE, "newer photo").frame(8, 8).scan().build();
  for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
    for (const bool deleted : {false, true}) {
      SCOPED_TRACE(::testing::Message() << stripModeName(mode) << (deleted ? " deleted" : " replaced"));
      const std::string photo = put("photo.jpg", meta);
      HookedOps ops;
      ops.before = [&](Step step) {
        if (step != Step::flush) return;
        // Removed first and then written anew, so the name leads to a different file and not to
        // the same one with new content.
        fs::remove(photo);
        if (!deleted) put("photo.jpg", newer);
      };
      EXPECT_EQ(detail::stripOneWith(ops, photo, mode),
                (StripOutcome{photo, false, 0, StripReason::changedWhileCleaning}));
      if (deleted) {
        EXPECT_TRUE(names().empty());
      } else {
        EXPECT_EQ(read(photo), newer);
        EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});
      }
      for (const auto& name : names()) fs::remove(dir_ / name);
    }
  }
}

// Someone who sees the copy's name may open it at once, so the name must appear only at the very
// end. The hook looks at the folder before the copy, flush and publish steps and remembers whether
// the name was there too early.
TEST_F(StripFiles, ACopyHasNoNameUntilItIsCompleteAndOnDisk) {
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("photo.jpg", meta);
  for (HookedOps ops : {HookedOps(), HookedOps::named()}) {
    bool copyNamedEarly = false;
    ops.before = [&](Step step) {
      if (step != Step::copy && step != Step::flush && step != Step::publish) return;
      for (const auto& name : names())
        copyNamedEarly = copyNamedEarly || name.find("_clean") != std::string::npos;
    };
    // Clears the copy of the round before. Otherwise the hook would take it for an early name, and
    // the new copy would get a number.
    fs::remove(dir_ / "photo_clean.jpg");
    ASSERT_TRUE(detail::stripOneWith(ops, photo, StripMode::copy).ok);
    EXPECT_FALSE(copyNamedEarly);
    EXPECT_EQ(names(), (std::vector<std::string>{"photo.jpg", "photo_clean.jpg"}));
  }
}

// File systems without unnamed files need a temporary file with a real name. The results have to
// be the same as with the unnamed kind: first free name for a copy, replacement in place and no
// leftover.
TEST_F(StripFiles, NamedTemporaryFilesServeWhereUnnamedOnesAreMissing) {
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("photo.jpg", meta);
  put("photo_clean.jpg", {1});
  HookedOps ops = HookedOps::named();
  EXPECT_EQ(detail::stripOneWith(ops, photo, StripMode::copy),
            cleanedAs(photo, jpegMetadataBytes(meta), (dir_ / "photo_clean (2).jpg").string()));
  EXPECT_EQ(read((dir_ / "photo_clean.jpg").string()), Bytes{1});  // taken: never replaced
  EXPECT_EQ(read((dir_ / "photo_clean (2).jpg").string()), stripJpegMetadata(meta));
  EXPECT_EQ(detail::stripOneWith(ops, photo, StripMode::inPlace),
            cleanedAs(photo, jpegMetadataBytes(meta), photo));
  EXPECT_EQ(read(photo), stripJpegMetadata(meta));
  // The order follows the character values: the dot in photo.jpg comes before the underscore, and
  // the space before "(2)" comes before the dot of the extension.
  EXPECT_EQ(names(), (std::vector<std::string>{"photo.jpg", "photo_clean (2).jpg", "photo_clean.jpg"}));
}

// A handler gets one report per path in the order of the list, including the path that fails. File
// counts go up to 151, while the byte counts cover only the 150 files that exist.
TEST_F(StripFiles, ProgressComesOncePerFileInOrderWithByteCounts) {
  const Bytes meta = jpegWithMetadata();
  std::vector<std::string> paths;
  for (int i = 0; i < 150; ++i) paths.push_back(put("p" + std::to_string(1000 + i) + ".jpg", meta));
  paths.push_back((dir_ / "missing.jpg").string());
  std::vector<std::pair<std::string, StripProgress>> reports;
  // The future's get returns when the run has ended, so the reports can be read below without a
  // lock.
  const auto outcomes = StripOps::stripWithProgress(paths, StripMode::inPlace,
                                                    [&](const StripOutcome& o, const StripProgress& p) {
                                                      reports.push_back({o.path, p});
                                                    })
                            .get();
  ASSERT_EQ(reports.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(reports[i].first, paths[i]);
    EXPECT_EQ(reports[i].second.filesDone, i + 1);
    EXPECT_EQ(reports[i].second.filesTotal, paths.size());
    EXPECT_EQ(reports[i].second.bytesTotal, 150 * std::ssize(meta));
    // Grows by one photo's size per report and stands still at the last: the missing file is
    // report 151 and adds no bytes, hence the limit of 150.
    EXPECT_EQ(reports[i].second.bytesDone, std::min<std::int64_t>(i + 1, 150) * std::ssize(meta));
    EXPECT_EQ(outcomes[i].ok, i < 150);
  }
  for (int i = 0; i < 150; ++i) EXPECT_EQ(read(paths[static_cast<std::size_t>(i)]), stripJpegMetadata(meta));
}

// The route through files copies ranges from one file to another, and the route in memory builds
// an array. Both have to give the same bytes for small and large files, fill bytes, a JPEG without
// a scan and a PNG with text on either side of its data.
TEST_F(StripFiles, TheStreamedStripWritesWhatTheInMemoryStripMakes) {
  const std::vector<Bytes> files = {
      jpegWithMetadata(),
      JpegBuilder()
          .raw({0xFF, 0xFF})
          .segment(0xE1, "Exif")
          .padded(0xE2, "ICC", 9000)
          .frame(9, 9)
          .scan(300000)
          .build(),
      JpegBuilder().segment(0xFE, "no scan").segment(0xE0, "JFIF").markerOnly(0xD9).build(),
      PngBuilder()
          .ihdr(5, 5)
          .chunk("tEXt", "a")
          .chunk("IDAT", Bytes(200000, 9))
          .chunk("zTXt", "b")
          .iend()
          .build(),
  };
  for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
    for (std::size_t f = 0; f < files.size(); ++f) {
      // The names have no extension, so the type must come from the content and the copy's suffix
      // goes at the end: photo0 becomes photo0_clean. Writing the file anew also undoes the
      // in-place round.
      const std::string photo = put("photo" + std::to_string(f), files[f]);
      ASSERT_TRUE(StripOps::stripOne(photo, mode).ok);
      EXPECT_EQ(read(mode == StripMode::copy ? photo + "_clean" : photo), StripOps::stripByType(files[f]))
          << f;
    }
  }
}

TEST_F(StripFiles, UnwritableFolderFailsWithoutTouchingTheOriginal) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const Bytes meta = jpegWithMetadata();
  const std::string photo = put("photo.jpg", meta);
  // Reading and entering stay allowed, so the photo can be opened; what is no longer possible is
  // to create a file beside it.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  const StripOutcome denied{photo, false, 0, StripReason::permissionDenied};
  // The same path is given twice to show that the first failure does not change or swallow the
  // second row.
  EXPECT_EQ(run({photo, photo}, StripMode::inPlace), (std::vector<StripOutcome>{denied, denied}));
  EXPECT_EQ(run({photo}, StripMode::copy), (std::vector<StripOutcome>{denied}));
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(read(photo), meta);
  EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});
}

/// A rotated camera photo with a maker segment, a comment between scans and a trailer.
Bytes rotatedPhotoWithResidue() {
  const testing::TiffEntry orientation{0x0112, 3, 1, Bytes{6, 0}};
  // What the default strip leaves behind is put in on purpose and in this order: a maker segment,
  // a comment between two scans and, after the end marker, a trailer. The test on options expects
  // these three kinds in the same order.
  Bytes file = JpegBuilder()
                   .segment(0xE0, "JFIF")
                   .segment(0xE1, testing::exifPayload({testing::asciiEntry(0x010F, "Maker"), orientation}))
                   .segment(0xE3, "Meta")
                   .frame(4, 4)
                   .segment(0xDA, testing::sosPayload())
                   .raw(testing::entropyBytes(200))
                   .segment(0xFE, "between")
                   .segment(0xDA, testing::sosPayload())
                   .raw(testing::entropyBytes(200))
                   .markerOnly(0xD9)
                   .build();
  testing::append(file, testing::bytesOf("trailer"));
  return file;
}

// Reduces the items to their kinds in the order found, so a comparison does not depend on their
// other members.
std::vector<ResidualKind> kindsOf(const std::vector<ResidualItem>& items) {
  std::vector<ResidualKind> kinds;
  for (const ResidualItem& i : items) kinds.push_back(i.kind);
  return kinds;
}

// Options have to act the same on a file as in memory, and the list of what is left has to
// describe the file as it stands after the run, even when the run had nothing to write.
TEST_F(StripFiles, OptionsReachTheFileAndWhatIsLeftIsReadBackFromIt) {
  const Bytes original = rotatedPhotoWithResidue();
  const StripOptions everything{.thorough = true, .keepOrientation = true, .reportLeft = true};
  for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
    SCOPED_TRACE(stripModeName(mode));
    const std::string photo = put("photo.jpg", original);
    const StripOutcome outcome = StripOps::stripOne(photo, mode, everything);
    const Bytes expected = StripOps::stripByType(original, everything);
    // The removed count is the difference in size, so bytes that the strip writes to keep the
    // orientation are already taken off it. The row has the default empty list of leftovers, which
    // a thorough strip must match.
    EXPECT_EQ(outcome, cleanedAs(photo, std::ssize(original) - std::ssize(expected),
                                 mode == StripMode::copy ? (dir_ / "photo_clean.jpg").string() : photo));
    EXPECT_EQ(read(mode == StripMode::copy ? (dir_ / "photo_clean.jpg").string() : photo), expected);
    if (mode == StripMode::copy) {
      EXPECT_EQ(read(photo), original);
    }
    fs::remove(dir_ / "photo_clean.jpg");
  }

  // The default strip names what it leaves; a second, thorough run takes it and leaves nothing.
  const std::string photo = put("again.jpg", original);
  const StripOutcome first = StripOps::stripOne(photo, StripMode::inPlace, StripOptions{.reportLeft = true});
  // Metadata that the default strip does not touch is reported by kind, in the order in which it
  // stands in the file.
  EXPECT_EQ(kindsOf(first.left),
            (std::vector<ResidualKind>{ResidualKind::makerSegment, ResidualKind::betweenScans,
                                       ResidualKind::dataAfterEnd}));
  EXPECT_EQ(read(photo), StripOps::stripByType(original));
  const StripOutcome nothingToDo =
      StripOps::stripOne(photo, StripMode::inPlace, StripOptions{.reportLeft = true});
  // The second run has the same options and so finds nothing to remove, yet it must still look for
  // leftovers and report the same ones.
  EXPECT_EQ(nothingToDo.removedBytes, 0);
  EXPECT_EQ(nothingToDo.left, first.left);  // read from the file left as it is
  const StripOutcome thorough =
      StripOps::stripOne(photo, StripMode::inPlace, StripOptions{.thorough = true, .reportLeft = true});
  EXPECT_TRUE(thorough.ok);
  // The thorough run works on the file already cleaned by default, so what it removes now is what
  // the earlier list had named.
  EXPECT_GT(thorough.removedBytes, 0);
  EXPECT_TRUE(thorough.left.empty());
}

/// The platform's calls, but bytes made by the strip cannot be written (a full disk).
class NoRoomForInserts : public detail::SystemFileOps {
 public:
  // Bytes made by the strip go through this call, while ranges of the photo go through copyRange,
  // which still works. Only a strip that has to insert something is therefore hit by the failure.
  StripReason appendBytes(detail::FileHandle, ByteSpan) override { return StripReason::noSpace; }
};

TEST_F(StripFiles, AKeptOrientationThatCannotBeWrittenFailsTheFileAndKeepsTheOriginal) {
  const Bytes original = rotatedPhotoWithResidue();
  for (const StripMode mode : {StripMode::inPlace, StripMode::copy}) {
    const std::string photo = put("photo.jpg", original);
    NoRoomForInserts ops;
    // Keeping the orientation means writing bytes that are not a plain range of the source. If
    // that fails, the whole file has to fail: a photo cleaned but without its orientation would be
    // shown turned.
    EXPECT_EQ(detail::stripOneWith(ops, photo, mode, StripOptions{.keepOrientation = true}),
              (StripOutcome{photo, false, 0, StripReason::noSpace}));
    EXPECT_EQ(read(photo), original);
    EXPECT_EQ(names(), std::vector<std::string>{"photo.jpg"});
    // The default strip writes no bytes of its own, so the same calls clean it.
    EXPECT_TRUE(detail::stripOneWith(ops, photo, mode).ok);
    // Both files are removed, since the default strip above has cleaned the photo or made a copy,
    // and the next mode must find neither.
    fs::remove(dir_ / "photo_clean.jpg");
    fs::remove(photo);
  }
}

}  // namespace
}  // namespace clarvo
