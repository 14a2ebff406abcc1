// The control panel's decisions: which controls are enabled, the message after a run, and how chosen
// or dropped files become the paths handed to the work list.
#include "control_panel.hpp"

#include <filesystem>

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include "ui_test_support.hpp"

namespace clarvo {
namespace {

namespace fs = std::filesystem;
using tolvar::TolvarLocale;

TEST(PanelControls, EnabledStateTable) {
  struct Case {
    const char* what;
    bool filesEmpty;
    ClvPhase phase;
    PanelControls expected;
  } cases[] = {
      {"empty, idle",
       true,
       ClvPhase::idle,
       {.add = true, .clear = false, .modeChoice = true, .apply = false, .emptyNote = true}},
      {"files, idle",
       false,
       ClvPhase::idle,
       {.add = true, .clear = true, .modeChoice = true, .apply = true, .emptyNote = false}},
      {"files, busy",
       false,
       ClvPhase::busy,
       {.add = false, .clear = false, .modeChoice = true, .apply = false, .emptyNote = false}},
      // Not reachable through the controller (an empty list never starts a run), but still safe.
      {"empty, busy",
       true,
       ClvPhase::busy,
       {.add = false, .clear = false, .modeChoice = true, .apply = false, .emptyNote = true}},
  };
  for (const auto& c : cases) EXPECT_EQ(panelControls(c.filesEmpty, c.phase), c.expected) << c.what;
}

TEST(RunMessage, ReportsFailuresFirstElseTheCleaned) {
  for (TolvarLocale locale : {TolvarLocale::en, TolvarLocale::de, TolvarLocale::ja, TolvarLocale::ru}) {
    const AppStrings& s = appStringsFor(locale);
    struct Case {
      ClvRunCounts counts;
      std::string expected;
    } cases[] = {
        {{0, 0}, s.doneNote(0)},                               // every photo was clean already
        {{1, 0}, s.doneNote(1)},                               // the singular form
        {{12, 0}, s.doneNote(12)}, {{5, 2}, s.failedNote(2)},  // failures only, when some failed
        {{0, 3}, s.failedNote(3)},
    };
    for (const auto& c : cases)
      EXPECT_EQ(runMessage(s, c.counts), c.expected)
          << static_cast<int>(locale) << ": " << c.counts.cleaned << "/" << c.counts.failed;
  }
  EXPECT_EQ(runMessage(appStringsFor(TolvarLocale::en), {1, 0}), "Metadata removed from 1 photo");
  EXPECT_EQ(runMessage(appStringsFor(TolvarLocale::en), {3, 1}), "1 photo could not be processed");
}

TEST(NativeLocalPath, FileUrlsOnly) {
  EXPECT_EQ(nativeLocalPath(QUrl::fromLocalFile("/home/ann/Photos/a b.jpg")), "/home/ann/Photos/a b.jpg");
  EXPECT_EQ(nativeLocalPath(QUrl("file:///tmp/caf%C3%A9.png")), "/tmp/caf\u00E9.png");
  EXPECT_EQ(nativeLocalPath(QUrl("https://example.org/a.jpg")), "");
  EXPECT_EQ(nativeLocalPath(QUrl()), "");
}

class DroppedPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = fs::path(dir_.path().toStdString());
  }
  std::string touch(const std::string& relative) {
    uitest::writeText(root_ / relative, "x");
    return (root_ / relative).string();
  }
  QTemporaryDir dir_;
  fs::path root_;
};

TEST_F(DroppedPaths, FolderGivesItsPhotosRecursivelySortedAnyCase) {
  const std::string single = touch("loose/notes.txt");  // a dropped file is kept whatever its type
  touch("tree/b.JPG");
  touch("tree/a.jpeg");
  touch("tree/C.PnG");
  touch("tree/readme.txt");
  touch("tree/jpg");  // no extension at all
  touch("tree/sub/d.Jpeg");
  touch("tree/sub/deeper/e.png");
  touch("tree/sub/x.gif");
  touch("tree/new/f.webp");
  touch("tree/new/g.HEIC");
  touch("tree/new/h.heif");
  touch("tree/new/i.hif");
  touch("tree/new/j.Avif");
  touch("elsewhere/outside.jpg");
  // A link back to the tree and one to a folder outside: neither is followed.
  fs::create_directory_symlink(root_ / "tree", root_ / "tree/sub/loop");
  fs::create_directory_symlink(root_ / "elsewhere", root_ / "tree/linked");
  // Nor is a link to a photo elsewhere: cleaning it would change a file outside the folder, and it
  // can lead to one the user may not read; dropped itself, it is taken.
  fs::create_symlink(root_ / "elsewhere/outside.jpg", root_ / "tree/sub/link.jpg");
  fs::create_symlink(root_ / "elsewhere/outside.jpg", root_ / "tree/alias.jpg");

  const std::string tree = (root_ / "tree").string();
  const auto result = expandDroppedPaths({single, tree});
  const std::vector<std::string> expected = {
      single,
      tree + "/C.PnG",
      tree + "/a.jpeg",
      tree + "/b.JPG",
      tree + "/new/f.webp",
      tree + "/new/g.HEIC",
      tree + "/new/h.heif",
      tree + "/new/i.hif",
      tree + "/new/j.Avif",
      tree + "/sub/d.Jpeg",
      tree + "/sub/deeper/e.png",
  };
  EXPECT_EQ(result, expected);
  const std::string alias = (root_ / "tree/alias.jpg").string();
  EXPECT_EQ(expandDroppedPaths({alias}), std::vector<std::string>{alias});
  EXPECT_TRUE(expandDroppedPaths({}).empty());
  // A path that no longer exists is passed on; the work list marks it unsupported.
  const std::string missing = (root_ / "gone.jpg").string();
  EXPECT_EQ(expandDroppedPaths({missing}), std::vector<std::string>{missing});
}

TEST_F(DroppedPaths, ADroppedLinkToAFolderAddsThatFoldersPhotos) {
  touch("real/a.jpg");
  touch("real/b.png");
  fs::create_directory_symlink(root_ / "real", root_ / "Pictures");
  const auto result = expandDroppedPaths({(root_ / "Pictures").string()});
  EXPECT_EQ(result, (std::vector<std::string>{(root_ / "Pictures/a.jpg").string(),
                                              (root_ / "Pictures/b.png").string()}));
}

TEST(ControlPanelModel, NameFilterIsTheOnePhotosAndVideosGroup) {
  const QStringList filters = ClvControlPanel::nameFilters();
  ASSERT_EQ(filters.size(), 1);
  EXPECT_TRUE(filters[0].startsWith("Photos and videos ("));
  for (const char* pattern : {"*.jpg", "*.jpeg", "*.png", "*.webp", "*.heic", "*.heif", "*.hif", "*.avif",
                              "*.mp4", "*.m4v", "*.mov", "*.3gp"})
    EXPECT_TRUE(filters[0].contains(pattern)) << pattern;
}

}  // namespace
}  // namespace clarvo
