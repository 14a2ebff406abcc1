/*
 * Checks which names count as photos and how expandPaths turns command-line arguments into a list
 * of files. The expansion tests share a folder tree built anew for each test, with a second folder
 * outside it as the target of folder links. Results come back in three lists: the files to handle,
 * the links to photos met during a folder walk, and the problems with their reasons.
 */
#include "cli_paths.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_support.hpp"

namespace clarvo::cli {
namespace {

using testing::TempDir;
using testing::writeText;

TEST(HasPhotoExtension, MatchesTheThreeExtensionsInAnyCase) {
  for (const char* name : {"a.jpg", "a.JPG", "a.Jpeg", "b.c.png", "x.PnG", ".jpg", "a.webp", "a.WebP",
                           "a.heic", "a.HEIF", "a.hif", "a.avif", "v.mp4", "V.MOV", "v.m4v", "v.3gp"}) {
    EXPECT_TRUE(hasPhotoExtension(name)) << name;
  }
  // Near misses: an extension one letter too short or too long, one that is not at the end, and
  // the bare word without its dot.
  for (const char* name :
       {"a.jpe", "a.gif", "jpg", "a.png.txt", "a_jpg", "", "a.web", "a.heics", "webp", "v.mp", "v.mkv"}) {
    EXPECT_FALSE(hasPhotoExtension(name)) << name;
  }
}

class ExpandPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // `folder.jpg` is a folder named like a photo: the walk must enter it and not list it as a
    // file.
    for (const char* name : {"b.JPG", "a.png", "Z.Png", "sub/c.jpeg", "sub/notes.txt", "sub/deeper/e.jpg",
                             "folder.jpg/d.jpg", "readme.md"}) {
      writeText(root / name, "x");
    }
    writeText(outside / "x.jpg", "x");
    std::filesystem::create_directory_symlink(outside.path(), root / "linked");
    // A folder link named like a photo: it must show up neither among the files nor among the
    // links to photos.
    std::filesystem::create_directory_symlink(outside.path(), root / "linked.jpg");
    std::filesystem::create_symlink(root / "a.png", root / "alias.jpg");
  }
  std::string in(const std::string& name) const { return (root / name).string(); }

  TempDir root;
  TempDir outside;
};

TEST_F(ExpandPaths, AFolderYieldsItsPhotosSortedAndRecursiveWithoutFollowingFolderLinks) {
  const std::vector<std::string> args = {root.path().string()};
  const ExpandedPaths expanded = expandPaths(args);
  // Sorted by name within each folder, bytewise (capitals first); a folder's contents sit at its name.
  const std::vector<std::string> expected = {
      in("Z.Png"),      in("a.png"),           in("alias.jpg"), in("b.JPG"), in("folder.jpg/d.jpg"),
      in("sub/c.jpeg"), in("sub/deeper/e.jpg")};
  EXPECT_EQ(expanded.files, expected);
  EXPECT_TRUE(expanded.problems.empty());
  // A link to a photo is listed where it stands, and marked as a link not to follow.
  EXPECT_EQ(expanded.links, std::vector<std::string>{in("alias.jpg")});
}

TEST_F(ExpandPaths, ALinkToAPhotoNamedOnTheCommandLineIsNoFolderLink) {
  const std::vector<std::string> args = {in("alias.jpg")};
  const ExpandedPaths expanded = expandPaths(args);
  EXPECT_EQ(expanded.files, args);
  EXPECT_TRUE(expanded.links.empty());
}

TEST_F(ExpandPaths, NamedFilesAreKeptAsGivenInArgumentOrder) {
  // `missing.gif` neither exists nor has a photo extension, yet it is kept: a named file is passed
  // on unchecked, and only what a folder argument yields is filtered.
  const std::vector<std::string> args = {"missing.gif", in("sub/notes.txt"), (root / "sub/deeper").string(),
                                         in("readme.md")};
  const std::vector<std::string> expected = {"missing.gif", in("sub/notes.txt"), in("sub/deeper/e.jpg"),
                                             in("readme.md")};
  EXPECT_EQ(expandPaths(args).files, expected);
}

TEST_F(ExpandPaths, ALinkToAFolderNamedOnTheCommandLineIsExpanded) {
  const std::vector<std::string> args = {in("linked")};
  // The result is spelled through the link's own name, not through the folder it points to.
  EXPECT_EQ(expandPaths(args).files, std::vector<std::string>{in("linked/x.jpg")});
}

TEST_F(ExpandPaths, AnUnreadableSubfolderIsReportedAndTheRestStillListed) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  std::filesystem::permissions(root / "sub", std::filesystem::perms::none);
  const std::vector<std::string> args = {root.path().string()};
  const ExpandedPaths expanded = expandPaths(args);
  // Restored before the assertions: a failed ASSERT returns at once and would leave `sub` closed
  // when the tree has to be deleted.
  std::filesystem::permissions(root / "sub", std::filesystem::perms::owner_all);
  ASSERT_EQ(expanded.problems.size(), 1u);
  EXPECT_EQ(expanded.problems[0], (PathProblem{in("sub"), "permission denied"}));
  // The seven photos of the full walk less the two under `sub`.
  EXPECT_EQ(expanded.files.size(), 5u);
}

}  // namespace
}  // namespace clarvo::cli
