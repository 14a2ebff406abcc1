// The results view's decisions (badges, status words, names, detail texts) and its list model: rows
// are announced one by one, so a view keeps its delegates and scroll position.
#include "results_view.hpp"

#include <filesystem>

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "di/clv_provider.hpp"
#include "files_scripts.hpp"
#include "photo_detail.hpp"
#include "show_in_folder.hpp"
#include "state/frame_providers.hpp"
#include "state/scope.hpp"
#include "thumbnails.hpp"
#include "ui_test_support.hpp"

namespace clarvo {
namespace {

namespace fs = std::filesystem;
using tolvar::TolvarLocale;

const AppStrings& en() {
  return appStringsFor(TolvarLocale::en);
}

// Takes pointers to the bool members to switch on, so a case can list its flags in whatever order
// it likes. isJpeg is set as well, which makes the result a supported photo; with no flags it
// stands for one where nothing was found.
PhotoMetadata found(std::initializer_list<bool PhotoMetadata::*> flags) {
  PhotoMetadata m;
  m.isJpeg = true;
  for (auto flag : flags) m.*flag = true;
  return m;
}

// The text and the alert colour are decided by two functions from the same analysis, and both are
// checked for each case. A GPS flag with nothing beside it shows its badge without the alert,
// while IPTC, a comment or text raises it alone. renderingOnly overrides the EXIF and text flags
// and gives the clean badge.
TEST(Badges, FollowTheOrderAndTheAlertRule) {
  using M = PhotoMetadata;
  PhotoMetadata unsupported = unsupportedMetadata;
  unsupported.hasExif = true;  // an unsupported photo never shows kinds, whatever else is set
  // The flags are set in the reverse of the order shown, so the expected line proves that the
  // order comes from badges() itself.
  const PhotoMetadata all =
      found({&M::hasGps, &M::hasText, &M::hasComment, &M::hasIptc, &M::hasXmp, &M::hasExif});
  const std::string dot = " \u00B7 ";
  struct Case {
    const char* what;
    std::optional<PhotoMetadata> analysis;
    std::string line;
    bool alert;
  } cases[] = {
      {"not analysed", std::nullopt, "", false},
      {"unsupported", unsupported, std::string(en().unsupportedNote()), false},
      {"nothing found", found({}), std::string(en().badgeClean()), false},
      {"GPS alone", found({&M::hasGps}), "GPS", false},
      {"EXIF, XMP and GPS", found({&M::hasExif, &M::hasXmp, &M::hasGps}), "EXIF" + dot + "XMP" + dot + "GPS",
       true},
      {"IPTC alone", found({&M::hasIptc}), "IPTC", true},
      {"comment alone", found({&M::hasComment}), std::string(en().badgeComment()), true},
      {"text alone", found({&M::hasText}), std::string(en().badgeText()), true},
      {"the orientation a cleaning kept", found({&M::hasExif, &M::hasText, &M::renderingOnly}),
       std::string(en().badgeClean()), false},
      {"all six, listed in fixed order", all,
       "EXIF" + dot + "XMP" + dot + "IPTC" + dot + std::string(en().badgeComment()) + dot +
           std::string(en().badgeText()) + dot + "GPS",
       true},
  };
  for (const auto& c : cases) {
    // A null pointer is how both functions are told that there is no analysis yet. That gives an
    // empty line, which differs from the clean badge of a photo that was analysed and had nothing
    // in it.
    const PhotoMetadata* analysis = c.analysis ? &*c.analysis : nullptr;
    EXPECT_EQ(badges(en(), analysis), c.line) << c.what;
    EXPECT_EQ(badgesAlert(analysis), c.alert) << c.what;
  }
}

// A decline travels inside the analysis: kind picks the sentence, container names the format in
// it, and movie refines the video case. Plain non-photos keep the general unsupported note.
TEST(Badges, ADeclinedFileSaysWhyInTheInterfacesLanguage) {
  const auto declined = [](DeclineKind kind, PhotoFormat container = PhotoFormat::other) {
    PhotoMetadata m = unsupportedMetadata;
    m.decline = {kind, container};
    return m;
  };
  const AppStrings& de = appStringsFor(tolvar::TolvarLocale::de);
  const PhotoMetadata video = declined(DeclineKind::video);
  EXPECT_EQ(badges(de, &video), std::string(de.phoneWords().declineVideo));
  // A video the movie walk recognised says what stopped it.
  PhotoMetadata fragmented = video;
  fragmented.decline.movie = MovieDecline::fragmented;
  EXPECT_EQ(badges(en(), &fragmented), "A video it cannot follow: a fragmented movie (moof) \u2014 skipped");
  // This expects the German sentence to contain the catalogue's phrase for a fragmented movie: a
  // find() that returns npos would make the left side true and fail the check.
  EXPECT_EQ(badges(de, &fragmented).find(de.surfaceWords().movieFragmented) == std::string::npos, false);
  EXPECT_TRUE(isVideoRow(&fragmented));
  const PhotoMetadata text = declined(DeclineKind::notAPhoto);
  EXPECT_EQ(badges(de, &text), std::string(de.unsupportedNote()));
  const PhotoMetadata avif = declined(DeclineKind::heifItems, PhotoFormat::avif);
  EXPECT_EQ(badges(en(), &avif),
            "Damaged AVIF: its items point outside the file or contradict each other \u2014 skipped");
  EXPECT_FALSE(badgesAlert(&avif));
  // A photo the strip had to leave, though it reads: its row says why after the run.
  StripOutcome skipped{"a.heic", true, 0, StripReason::notAReadablePhoto};
  skipped.decline = {DeclineKind::heifShared, PhotoFormat::heic};
  EXPECT_EQ(resultLine(en(), &skipped),
            "Damaged HEIC: its metadata lies outside the media data or shares bytes "
            "with the picture \u2014 skipped");
}

// Lengths are rounded to whole seconds before they are split: 3.1 gives 0:03, 3725 = 3600 + 2 * 60
// + 5 gives 1:02:05, and 59.6 becomes 60 and carries over to 1:00. Hours appear once they are
// needed. The length leads the line even when the video has nothing to clean.
TEST(Badges, AVideoLeadsWithItsLengthAndNamesItsTags) {
  PhotoMetadata video;
  video.format = PhotoFormat::mov;
  video.durationSeconds = 3.1;
  // A byte count above zero is what brings the Video tags badge; the second video leaves this
  // field alone and gets the clean badge.
  video.metadataBytes = 623;
  video.hasGps = true;
  const std::string dot = " \u00B7 ";
  EXPECT_EQ(badges(en(), &video), "0:03" + dot + "GPS" + dot + "Video tags");
  EXPECT_TRUE(badgesAlert(&video));
  PhotoMetadata clean;
  clean.format = PhotoFormat::mp4;
  clean.durationSeconds = 3725;
  EXPECT_EQ(badges(en(), &clean), "1:02:05" + dot + std::string(en().badgeClean()));
  EXPECT_FALSE(badgesAlert(&clean));
  EXPECT_EQ(durationText(59.6), "1:00");
}

// EXIF and GPS are the same in German, while the comment and clean badges come from the catalogue.
// The last check makes sure the two languages differ, or the comparison before it would prove
// little.
TEST(Badges, TranslateOnlyTheTranslatedWords) {
  using M = PhotoMetadata;
  const AppStrings& de = appStringsFor(TolvarLocale::de);
  const PhotoMetadata m = found({&M::hasExif, &M::hasComment, &M::hasGps});
  EXPECT_EQ(badges(de, &m), "EXIF \u00B7 " + std::string(de.badgeComment()) + " \u00B7 GPS");
  const PhotoMetadata clean = found({});
  EXPECT_EQ(badges(de, &clean), std::string(de.badgeClean()));
  EXPECT_NE(de.badgeClean(), en().badgeClean());
}

// The success flag is looked at first, then the removed bytes, then the mode. The mode picks
// between the copy and replaced words just for a photo that lost something; a failure reads the
// same in both modes. No outcome gives no status, not an empty word.
TEST(Status, WordAndToneFollowTheOutcomeAndTheRunMode) {
  const StripOutcome failed{"/p/a.jpg", false, 0, StripReason::none};
  const StripOutcome cleaned{"/p/a.jpg", true, 120, StripReason::none};
  const StripOutcome nothing{"/p/a.jpg", true, 0, StripReason::none};
  struct Case {
    const char* what;
    const StripOutcome* outcome;
    StripMode mode;
    std::optional<RowStatus> expected;
  } cases[] = {
      {"not in the last run", nullptr, StripMode::copy, std::nullopt},
      {"failed", &failed, StripMode::copy, RowStatus{std::string(en().statusFailed()), StatusTone::error}},
      {"failed in place", &failed, StripMode::inPlace,
       RowStatus{std::string(en().statusFailed()), StatusTone::error}},
      {"copied", &cleaned, StripMode::copy, RowStatus{std::string(en().statusCopy()), StatusTone::primary}},
      {"replaced", &cleaned, StripMode::inPlace,
       RowStatus{std::string(en().statusReplaced()), StatusTone::primary}},
  };
  for (const auto& c : cases) EXPECT_EQ(status(en(), c.outcome, c.mode), c.expected) << c.what;

  // Nothing removed, so nothing written: the row says so, in the muted colour, in either mode.
  for (StripMode mode : {StripMode::copy, StripMode::inPlace})
    EXPECT_EQ(status(en(), &nothing, mode),
              (RowStatus{std::string(en().statusNothing()), StatusTone::muted}));
  EXPECT_STREQ(statusToneName(StatusTone::primary), "primary");
  EXPECT_STREQ(statusToneName(StatusTone::muted), "muted");
  EXPECT_STREQ(statusToneName(StatusTone::error), "error");
}

// The name is what follows the last separator, so a path that ends in one has an empty name. On
// Windows both slashes separate, even mixed in one path; elsewhere a backslash belongs to the
// name.
TEST(Texts, BaseNameCameraAndDimensions) {
  struct NameCase {
    std::string path, name;
  } names[] = {
      {"/home/ann/Photos/IMG_1.JPG", "IMG_1.JPG"},
      {"a.png", "a.png"},
      {"/home/ann/caf\u00E9 \u65E5\u672C.jpg", "caf\u00E9 \u65E5\u672C.jpg"},
      {"/trailing/", ""},
#ifdef _WIN32
      {"C:\\Photos\\b.jpg", "b.jpg"},
      {"C:\\Photos/mixed\\c.jpg", "c.jpg"},
#else
      {"weird\\name.jpg", "weird\\name.jpg"},  // a backslash is an ordinary character here
#endif
  };
  for (const auto& c : names) EXPECT_EQ(baseName(c.path), c.name) << c.path;

  // An empty make or model counts as an absent one, so no stray space is left beside the other.
  // The make is left out when the model already begins with it.
  auto camera = [](std::optional<std::string> make, std::optional<std::string> model) {
    PhotoMetadata m;
    m.cameraMake = std::move(make);
    m.cameraModel = std::move(model);
    return cameraText(m);
  };
  EXPECT_EQ(camera("FixtureCam", "FC-100"), "FixtureCam FC-100");
  EXPECT_EQ(camera("Canon", "Canon EOS 40D"), "Canon EOS 40D");  // the make once
  EXPECT_EQ(camera("FixtureCam", ""), "FixtureCam");
  EXPECT_EQ(camera("FixtureCam", std::nullopt), "FixtureCam");
  EXPECT_EQ(camera(std::nullopt, "FC-100"), "FC-100");
  EXPECT_EQ(camera("", "FC-100"), "FC-100");
  EXPECT_EQ(camera("", ""), "");
  EXPECT_EQ(camera(std::nullopt, std::nullopt), "");

  // One known side is not enough: the text stays empty unless both width and height are there.
  auto size = [](std::optional<std::int64_t> w, std::optional<std::int64_t> h) {
    PhotoMetadata m;
    m.width = w;
    m.height = h;
    return dimensionsText(m);
  };
  EXPECT_EQ(size(4000, 3000), "4000 \u00D7 3000");
  EXPECT_EQ(size(1, 65535), "1 \u00D7 65535");
  EXPECT_EQ(size(4000, std::nullopt), "");
  EXPECT_EQ(size(std::nullopt, 3000), "");
  EXPECT_EQ(size(std::nullopt, std::nullopt), "");
}

// The line is built as the leftover's sentence, its name in brackets, then its entries as label
// and value joined by semicolons. With no name and no entries the sentence stands alone, without
// empty brackets.
TEST(ResidualLine, AKnownTrailerSaysWhatItHoldsEntryByEntry) {
  ResidualItem samsung{ResidualKind::dataAfterEnd, 0, "Samsung", 100, 67};
  samsung.holds = {{"Image_UTC_Data", "2018:04:11 01:28:03.171+00:00", InventoryKind::date},
                   {"MCC_Data", "United States / Guam (mobile country code 310)", InventoryKind::location}};
  EXPECT_EQ(residualLine(en(), samsung), std::string(en().residualDataAfterEnd()) +
                                             " (Samsung): Image_UTC_Data 2018:04:11 01:28:03.171+00:00; "
                                             "MCC_Data United States / Guam (mobile country code 310)");
  const ResidualItem anyone{ResidualKind::dataAfterEnd, 0, "", 100, 67};
  EXPECT_EQ(residualLine(en(), anyone), std::string(en().residualDataAfterEnd()));
  // The engine's own words are the interface's; the file's own names stay.
  const AppStrings& de = appStringsFor(tolvar::TolvarLocale::de);
  // The sixth value is the EXIF flag, which selects the sentence about an appended image with
  // EXIF. The owner takes the brackets in place of the name, so JPEG does not appear. The owner
  // and the Make label are translated, but the maker's value stays as the file has it.
  ResidualItem gainMap{ResidualKind::appendedImage, 0, "JPEG", 900, 300, true};
  gainMap.owner = "gain map";
  gainMap.holds = {{"Make", "PhoneMaker", InventoryKind::camera}};
  EXPECT_EQ(residualLine(de, gainMap), std::string(de.residualAppendedExif()) +
                                           " (Gain-Map): " + std::string(de.labelCamera()) + " PhoneMaker");
  // Just the bracketed words about the country code are translated; the country and the entry's
  // own name stay as they were.
  EXPECT_NE(residualLine(de, samsung).find("United States / Guam (Mobilfunk-Ländercode 310)"),
            std::string::npos);
  EXPECT_NE(residualLine(de, samsung).find("Image_UTC_Data"), std::string::npos);
  // 0xEB less 0xE0 is 11, hence APP11. The owner replaces the short name JP after it, and the
  // credentials flag adds the note behind the dash.
  ResidualItem credentials{ResidualKind::makerSegment, 0xEB, "JP", 20, 400};
  credentials.owner = "Content Credentials (C2PA)";
  credentials.contentCredentials = true;
  EXPECT_EQ(residualLine(en(), credentials), en().residualMaker("APP11 Content Credentials (C2PA)") +
                                                 " \u2014 " + std::string(en().phoneWords().credentialsNote));
}

// Leftovers holds the first item and the total count. With a total of 3 the line names the first
// and says 2 more. An empty value and a null pointer both give an empty line, so a row whose
// leftovers have not been read yet shows nothing misleading.
TEST(ResultLine, NothingRemovedSaysWhatIsLeftAndWhatRemovesIt) {
  const StripOutcome nothing{"/p/a.jpg", true, 0, StripReason::none};
  const StripOutcome cleaned{"/p/a.jpg", true, 2048, StripReason::none};
  ResidualItem maker;
  maker.kind = ResidualKind::makerSegment;
  maker.marker = 0xEC;
  maker.name = "Ducky";
  // The total includes the item shown, so the remainder is 3 - 1 = 2, not 3.
  const Leftovers three{maker, 3};
  const Leftovers none{};
  const std::string first = residualLine(en(), maker);
  EXPECT_EQ(resultLine(en(), &nothing, &three, false),
            first + " \u00B7 " + en().moreItems(2) + " \u2014 " + std::string(en().leavesHint()));
  // The run was thorough already: no option left to point to.
  EXPECT_EQ(resultLine(en(), &nothing, &three, true), first + " \u00B7 " + en().moreItems(2));
  EXPECT_EQ(resultLine(en(), &nothing, &none, false), "");
  EXPECT_EQ(resultLine(en(), &nothing, nullptr, false), "");
  // Something removed: the bytes, whatever is left.
  EXPECT_EQ(resultLine(en(), &cleaned, &three, false), en().bytesRemoved(2048));
}

// This list is kept by hand and is not derived from the enum. A new failure reason must be added
// here, or a language that lacks its text will go unnoticed.
TEST(FailureText, EveryFailureSaysWhyInEveryLanguage) {
  const StripReason failures[] = {StripReason::notFound,
                                  StripReason::notRegularFile,
                                  StripReason::permissionDenied,
                                  StripReason::noSpace,
                                  StripReason::nameTooLong,
                                  StripReason::outOfMemory,
                                  StripReason::changedWhileCleaning,
                                  StripReason::inUse,
                                  StripReason::readOnly,
                                  StripReason::readOnlyFileSystem,
                                  StripReason::mountPoint,
                                  StripReason::readFailed,
                                  StripReason::writeFailed,
                                  StripReason::verificationFailed,
                                  StripReason::newerVersionKept};
  for (TolvarLocale locale : tolvar::kTolvarLocales)
    for (StripReason reason : failures)
      EXPECT_FALSE(failureText(appStringsFor(locale), reason).empty())
          << tolvar::localeName(locale) << " " << stripReasonText(reason);
  EXPECT_EQ(failureText(en(), StripReason::notFound), en().missingNote());
  // Two reasons may share one sentence: a read-only file reads the same as a refused permission.
  EXPECT_EQ(failureText(en(), StripReason::readOnly), failureText(en(), StripReason::permissionDenied));
  // These reasons are no failures, so they have no text here; a caller can take an empty result to
  // mean that there is no failure to explain.
  for (StripReason notAFailure :
       {StripReason::none, StripReason::notAReadablePhoto, StripReason::symbolicLink})
    EXPECT_TRUE(failureText(en(), notAFailure).empty());
}

#ifndef _WIN32
// A file name on these systems is a run of bytes that need not be valid UTF-8. A trip through
// QString as UTF-8 text would replace the lone E9 and the address would point to no file, so each
// such byte is percent-encoded as it stands.
TEST(ExactNames, ShowInFolderAndThumbnailsKeepEveryByteOfAName) {
  // Latin-1 "café", and the same name in UTF-8.
  EXPECT_EQ(fileManagerAddress("/p/caf\xE9 x.jpg"), "file:///p/caf%E9%20x.jpg");
  EXPECT_EQ(fileManagerAddress("/p/caf\xC3\xA9.jpg"), "file:///p/caf%C3%A9.jpg");
  // The byte 80 is not valid UTF-8 by itself, and the percent sign must be encoded too, or
  // decoding could take it for the start of an escape.
  const std::string name = "/p/a\x80%b.jpg";
  const QString url = thumbnailUrl(name);
  ASSERT_TRUE(url.startsWith("image://clarvothumb/"));
  EXPECT_EQ(QByteArray::fromPercentEncoding(url.mid(20).toLatin1()).toStdString(), name);
}
#endif

// The installed scripts are really run through the shell, so this covers their quoting as well as
// their contents. Installing twice must succeed, as the scripts may be there from before.
TEST(FilesScripts, TheTwoEntriesStartTheProgramWithTheirOptionAndTheChosenFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path root(dir.path().toStdString());
  // A stand-in program whose own name needs quoting; it writes out the arguments it was given.
  const fs::path program = root / "it's clarvo";
  // $0 is the program's own path, so the arguments land beside it in a file with .args added. The
  // bar after each argument shows where it ends, which keeps a name with a space apart from two
  // names.
  uitest::writeText(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"$0.args\"\n");
  fs::permissions(program, fs::perms::owner_all);
  const fs::path scripts = root / "nautilus" / "scripts";
  ASSERT_TRUE(installFilesScripts(scripts.string(), program.string()));
  ASSERT_TRUE(installFilesScripts(scripts.string(), program.string()));  // again: replaced
  for (const auto& [entry, option] : {std::pair{"Save clean copies", "--save-clean-copies"},
                                      std::pair{"Replace originals", "--replace-originals"}}) {
    const fs::path script = scripts / "Remove metadata" / entry;
    ASSERT_TRUE(fs::exists(script)) << entry;
    EXPECT_NE(fs::status(script).permissions() & fs::perms::owner_exec, fs::perms::none);
    // The single quotes keep the spaces in Remove metadata and in a b.jpg from splitting the
    // words. The second file starts with a dash to test how it is passed on.
    const std::string command = "'" + script.string() + "' '/p/a b.jpg' '-x.png'";
    ASSERT_EQ(std::system(command.c_str()), 0) << entry;
    // The option comes first, then a double dash, then the files. Without the double dash, -x.png
    // would look like another option to the program.
    EXPECT_EQ(uitest::readText(program.string() + ".args"), std::string(option) + "|--|/p/a b.jpg|-x.png|");
  }
  EXPECT_FALSE(installFilesScripts("", program.string()));
}

// The three arguments are the user's file, the system defaults and our actions. The defaults are
// merged in when the user has no file yet, because a user file made of our actions alone would
// hide them.
TEST(FilesScripts, ThunarGetsTheTwoActionsAndKeepsEveryActionItHad) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path root(dir.path().toStdString());
  const std::string ours = CLARVO_FIXTURE_DIR "/../../linux/data/file-managers/thunar-uca.xml";
  const fs::path system = root / "etc" / "uca.xml";
  uitest::writeText(system,
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n\t<name>Open Terminal "
                    "Here</name>\n\t<unique-id>1-1</unique-id>\n</action>\n</actions>\n");
  const fs::path user = root / "config" / "Thunar" / "uca.xml";
  // Counts occurrences by searching again from one character after the last hit. It is used on the
  // unique ids, where a second hit would mean an action was added twice.
  auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // No file of the user's yet: Thunar's defaults stay, ours come after them.
  ASSERT_TRUE(installThunarActions(user.string(), system.string(), ours));
  std::string text = uitest::readText(user);
  EXPECT_EQ(count(text, "<unique-id>1-1</unique-id>"), 1u);
  EXPECT_EQ(count(text, "<unique-id>clarvo-save-clean-copies</unique-id>"), 1u);
  EXPECT_EQ(count(text, "<unique-id>clarvo-replace-originals</unique-id>"), 1u);
  EXPECT_NE(text.find("clarvo --replace-originals -- %F"), std::string::npos);
  EXPECT_LT(text.find("1-1"), text.find("clarvo-save-clean-copies"));
  // The closing tag and its newline are 10 + 1 = 11 characters. The file must end with them, so
  // our actions have to go in before the tag and not after it.
  EXPECT_EQ(text.substr(text.size() - 11), "</actions>\n");
  // Again: nothing doubled. A file that is not Thunar's is left alone.
  ASSERT_TRUE(installThunarActions(user.string(), system.string(), ours));
  EXPECT_EQ(uitest::readText(user), text);
  // Without a recognisable actions list there is no place to insert anything, so the call must
  // report failure and leave the user's file as it was.
  uitest::writeText(user, "garbage");
  EXPECT_FALSE(installThunarActions(user.string(), system.string(), ours));
  EXPECT_EQ(uitest::readText(user), "garbage");
}

// ---- the list model --------------------------------------------------------------------------------

/// A root scope like the bootstrap's, on a temporary settings folder, with a stand-in strip runner.
class ResultsModelTest : public ::testing::Test {
 protected:
  // The order matters: the settings hold the locale before the scope reads them, so texts match
  // en(), and the model has its controller and strings before the tester is attached. The tester
  // then follows each change the model announces and aborts the test when the signals and the rows
  // disagree.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = fs::path(dir_.path().toStdString());
    settings_ = std::make_shared<tolvar::JsonSettingsService>((root_ / "settings").string());
    settings_->setString("locale", "en");
    auto spec = std::make_shared<tolvar::AppSpec>();
    spec->id = "clarvo";
    spec->displayName = "Clarvo";
    scope_ = std::make_unique<tolvar::TolvarScope>(std::vector<tolvar::ProviderOverride>{
        tolvar::ProviderOverride::withValue<const tolvar::AppSpec>(tolvar::appSpecProvider, spec),
        tolvar::ProviderOverride::withValue<tolvar::SettingsService>(tolvar::settingsServiceProvider,
                                                                     settings_),
        tolvar::ProviderOverride::with(clvProvider,
                                       [this](tolvar::TolvarScope& s) {
                                         return std::make_shared<ClvController>(
                                             s.share(tolvar::settingsServiceProvider), runner_.runner());
                                       }),
    });
    controller_ = &scope_->read(clvProvider);
    strings_ = &scope_->read(appStringsProvider);
    model_.setController(controller_);
    model_.setStrings(strings_);
    tester_ = std::make_unique<QAbstractItemModelTester>(
        &model_, QAbstractItemModelTester::FailureReportingMode::Fatal);
  }

  // The tester goes first, so it is no longer watching when the model lets go of the controller.
  // The controller is still alive at that point, as scope_ is destroyed later, with the fixture.
  void TearDown() override {
    tester_.reset();
    model_.setController(nullptr);
  }

  // Copies a fixture under a new name, creating folders on the way, so a test can name files
  // freely and change them without touching the fixtures. The extension need not match the
  // contents.
  std::string photo(const std::string& name, const std::string& from) {
    const fs::path target = root_ / name;
    fs::create_directories(target.parent_path());
    fs::copy_file(uitest::fixture(from), target, fs::copy_options::overwrite_existing);
    return target.string();
  }

  QVariant at(int row, int role) const { return model_.data(model_.index(row), role); }

  // Members are destroyed from the last to the first, and this order relies on it: the tester goes
  // before the model, the model before the scope with its controller, the scope before the runner
  // and the settings, and the temporary folder last.
  QTemporaryDir dir_;
  fs::path root_;
  std::shared_ptr<tolvar::JsonSettingsService> settings_;
  uitest::StandInRunner runner_;
  std::unique_ptr<tolvar::TolvarScope> scope_;
  // Both pointers are borrowed from scope_, which owns the objects; they are valid as long as it
  // is.
  ClvController* controller_ = nullptr;
  AppStringsNotifier* strings_ = nullptr;
  ClvResultsModel model_;
  std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(ResultsModelTest, ANameCannotPassItselfOffAsAnother) {
  // Named "invoice_<RLO>fdp.jpg" it would read "invoice_gpj.pdf"; a bell and an escape would vanish.
  const std::string hostile = photo(
      "in\xE2\x80\xAE"
      "box/invoice_\xE2\x80\xAE"
      "fdp\x07\x1B.jpg",
      "plain.png");
  // E2 80 AE is U+202E in UTF-8. The literals are split because a hex escape takes in the hex
  // digits after it: joined up, the b of box or the f of fdp would become part of AE.
  const std::string copy = root_.string() +
                           "/in\xE2\x80\xAE"
                           "box/invoice_\xE2\x80\xAE"
                           "fdp_clean.jpg";
  controller_->addFiles(std::vector<std::string>{hostile});
  EXPECT_EQ(at(0, ClvResultsModel::NameRole).toString(),
            QString::fromUtf8("invoice_[U+202E]fdp[U+0007][U+001B].jpg"));
  // The path role must keep the raw bytes, since the marked form names no existing file. Just the
  // texts meant for reading are changed.
  EXPECT_EQ(at(0, ClvResultsModel::PathRole).toString().toStdString(), hostile);  // the file itself
  // The role is looked up by its name. The tooltip shows the folder part too, so a control
  // character in a folder's name must be marked as well.
  const QString tip = model_.data(model_.index(0), model_.roleNames().key("shownPath")).toString();
  EXPECT_TRUE(tip.endsWith(QString::fromUtf8("/in[U+202E]box/invoice_[U+202E]fdp[U+0007][U+001B].jpg")))
      << tip.toStdString();
  auto run = controller_->apply();
  // The last field is the output path. As it differs from the source, the result line names the
  // copy, and that name needs the same marking as the row's own.
  runner_.finish({{hostile, true, 10, StripReason::none, {}, copy}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.isFinished(); }, 10000));
  EXPECT_TRUE(at(0, ClvResultsModel::ResultRole)
                  .toString()
                  .contains(QString::fromUtf8("invoice_[U+202E]fdp_clean.jpg")))
      << at(0, ClvResultsModel::ResultRole).toString().toStdString();
}

// In rowsInserted, argument 1 is the first new row and argument 2 the last. Two photos added
// together give one signal for rows 0 to 1; the later call gives one for row 2 alone. A reset
// would make a view rebuild its delegates, so none may occur.
TEST_F(ResultsModelTest, AddingAnnouncesOnlyTheNewRows) {
  QSignalSpy inserted(&model_, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&model_, &QAbstractItemModel::modelReset);
  const std::string camera = photo("camera.jpg", "camera.jpg");
  const std::string plain = photo("plain.png", "plain.png");
  controller_->addFiles(std::vector<std::string>{camera, plain});
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 0);
  EXPECT_EQ(inserted[0][2].toInt(), 1);

  const std::string text = photo("text.jpg", "text.jpg");
  // A path listed already, in another letter case, is dropped by the controller: no row for it.
  std::string upper = camera;
  // camera.jpg is 10 characters long, so this changes the letter case of the file name and leaves
  // the folder as it was.
  upper.replace(upper.size() - 10, 10, "CAMERA.JPG");
  controller_->addFiles(std::vector<std::string>{upper, text});
  ASSERT_EQ(inserted.size(), 2);
  EXPECT_EQ(inserted[1][1].toInt(), 2);
  EXPECT_EQ(inserted[1][2].toInt(), 2);
  EXPECT_EQ(reset.size(), 0);
  ASSERT_EQ(model_.rowCount(), 3);

  const auto roles = model_.roleNames();
  // Qt Quick delegates reach the roles by these names at run time, so the compiler would not
  // notice a renamed one.
  for (const char* name :
       {"path", "name", "badges", "badgesAlert", "status", "statusTone", "unsupported", "selected"})
    EXPECT_TRUE(roles.values().contains(QByteArray(name))) << name;

  EXPECT_EQ(at(0, ClvResultsModel::NameRole).toString(), "camera.jpg");
  EXPECT_EQ(at(0, ClvResultsModel::PathRole).toString(), QString::fromStdString(camera));
  EXPECT_EQ(at(0, ClvResultsModel::BadgesRole).toString(), QString::fromUtf8("EXIF \u00B7 GPS"));
  EXPECT_TRUE(at(0, ClvResultsModel::BadgesAlertRole).toBool());
  EXPECT_EQ(at(1, ClvResultsModel::BadgesRole).toString(), QString::fromUtf8(en().badgeClean()));
  EXPECT_FALSE(at(1, ClvResultsModel::BadgesAlertRole).toBool());
  // The file is named .jpg but is judged by its contents. It keeps its row with the unsupported
  // note, and no alert.
  EXPECT_TRUE(at(2, ClvResultsModel::UnsupportedRole).toBool());
  EXPECT_EQ(at(2, ClvResultsModel::BadgesRole).toString(), QString::fromUtf8(en().unsupportedNote()));
  EXPECT_FALSE(at(2, ClvResultsModel::BadgesAlertRole).toBool());
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(at(row, ClvResultsModel::StatusRole).toString(), QString()) << row;
    EXPECT_FALSE(at(row, ClvResultsModel::SelectedRole).toBool()) << row;
  }
}

// In dataChanged, arguments 0 and 1 are the first and last index and argument 2 the roles. Naming
// just SelectedRole lets a view refresh that one value and leave the texts alone.
TEST_F(ResultsModelTest, SelectingChangesOnlyTheRowsInvolved) {
  std::vector<std::string> paths;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) paths.push_back(photo(name, "plain.jpg"));
  controller_->addFiles(paths);
  QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model_, &QAbstractItemModel::modelReset);
  QSignalSpy layout(&model_, &QAbstractItemModel::layoutChanged);
  auto rowsOf = [&](int i) {
    return std::pair(changed[i][0].toModelIndex().row(), changed[i][1].toModelIndex().row());
  };
  auto rolesOf = [&](int i) { return changed[i][2].value<QList<int>>(); };

  model_.tap(1);
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(rowsOf(0), std::pair(1, 1));
  EXPECT_EQ(rolesOf(0), QList<int>{ClvResultsModel::SelectedRole});
  EXPECT_TRUE(at(1, ClvResultsModel::SelectedRole).toBool());
  EXPECT_EQ(controller_->state().selected(), paths[1]);

  // Moving the selection: the old and the new row, nothing else.
  changed.clear();
  model_.tap(3);
  // Two signals of one row each are expected, the old row first. A single signal from row 1 to row
  // 3 would also refresh row 2, which did not change.
  ASSERT_EQ(changed.size(), 2);
  EXPECT_EQ(rowsOf(0), std::pair(1, 1));
  EXPECT_EQ(rowsOf(1), std::pair(3, 3));
  EXPECT_FALSE(at(1, ClvResultsModel::SelectedRole).toBool());
  EXPECT_TRUE(at(3, ClvResultsModel::SelectedRole).toBool());

  // Tapping the selected row deselects it.
  changed.clear();
  model_.tap(3);
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(rowsOf(0), std::pair(3, 3));
  EXPECT_FALSE(controller_->state().selected().has_value());
  EXPECT_FALSE(at(3, ClvResultsModel::SelectedRole).toBool());

  // Out-of-range taps change nothing.
  changed.clear();
  // The four rows are 0 to 3, so these are the nearest invalid values on either side.
  model_.tap(-1);
  model_.tap(4);
  EXPECT_EQ(changed.size(), 0);
  EXPECT_EQ(reset.size(), 0);
  EXPECT_EQ(layout.size(), 0);
}

// The texts depend on the language but not on the chosen mode, so a mode change must stay silent.
// A language change is announced as one dataChanged over rows 0 to 1, which keeps the rows
// themselves and with them the scroll position.
TEST_F(ResultsModelTest, LanguageRetextsEveryRowAndModeTouchesNoRow) {
  controller_->addFiles(std::vector<std::string>{photo("a.png", "plain.png"), photo("b.jpg", "comment.jpg")});
  QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model_, &QAbstractItemModel::modelReset);
  QSignalSpy removed(&model_, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(&model_, &QAbstractItemModel::rowsInserted);

  // The call returns a future; waiting for it makes sure the change is complete before the signals
  // are counted.
  controller_->setMode(StripMode::inPlace).wait();
  EXPECT_EQ(changed.size(), 0);
  EXPECT_EQ(reset.size(), 0);
  EXPECT_EQ(model_.rowCount(), 2);

  const AppStrings& de = appStringsFor(TolvarLocale::de);
  scope_->read(tolvar::tolvarLocaleProvider).set(TolvarLocale::de).wait();
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
  EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
  EXPECT_TRUE(changed[0][2].value<QList<int>>().contains(ClvResultsModel::BadgesRole));
  EXPECT_EQ(at(0, ClvResultsModel::BadgesRole).toString(), QString::fromUtf8(de.badgeClean()));
  EXPECT_EQ(at(1, ClvResultsModel::BadgesRole).toString(), QString::fromUtf8(de.badgeComment()));
  EXPECT_EQ(reset.size(), 0);
  EXPECT_EQ(removed.size(), 0);
  EXPECT_EQ(inserted.size(), 0);

  // Clearing keeps the mode and removes the rows as rows.
  controller_->clearFiles();
  // One signal covers both rows, and the list empties without a reset.
  EXPECT_EQ(removed.size(), 1);
  EXPECT_EQ(model_.rowCount(), 0);
  EXPECT_EQ(controller_->state().mode(), StripMode::inPlace);
  EXPECT_EQ(reset.size(), 0);
}

// The run is held open between apply() and finish(), which gives the test time to change the mode
// in the middle. The status words must follow the mode the run started with, not the one chosen
// since.
TEST_F(ResultsModelTest, RunOutcomesUpdateRowsInTheRunsModeAndLanguage) {
  const std::string a = photo("a.jpg", "camera.jpg");
  const std::string b = photo("b.png", "plain.png");
  const std::string c = photo("c.jpg", "plain.jpg");
  controller_->addFiles(std::vector<std::string>{a, b, c});
  QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model_, &QAbstractItemModel::modelReset);

  auto run = controller_->apply();
  ASSERT_EQ(runner_.runs(), 1);
  EXPECT_EQ(runner_.lastMode(), StripMode::copy);
  // The mode chosen during the run is for the next run; the status words name how this one wrote.
  controller_->setMode(StripMode::inPlace).wait();
  runner_.finish(
      {{a, true, 500, StripReason::none}, {b, true, 0, StripReason::none}, {c, false, 0, StripReason::none}});
  // Waiting this way keeps the event loop turning, so the controller can take in the outcomes;
  // blocking on the future would stop that loop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.isFinished(); }, 10000));
  // One cleaned and one failed out of three: the first lost 500 bytes and the third failed, while
  // the second had nothing removed and counts as neither.
  EXPECT_EQ(run.result(), (ClvRunCounts{1, 1}));

  EXPECT_EQ(reset.size(), 0);
  ASSERT_GE(changed.size(), 1);
  EXPECT_EQ(at(0, ClvResultsModel::StatusRole).toString(), QString::fromUtf8(en().statusCopy()));
  EXPECT_EQ(at(0, ClvResultsModel::StatusToneRole).toString(), "primary");
  // A copy leaves the listed source as it was: its badges stay in the error colour.
  EXPECT_TRUE(at(0, ClvResultsModel::BadgesAlertRole).toBool());
  EXPECT_EQ(at(1, ClvResultsModel::StatusToneRole).toString(), "muted");
  EXPECT_EQ(at(2, ClvResultsModel::StatusRole).toString(), QString::fromUtf8(en().statusFailed()));
  EXPECT_EQ(at(2, ClvResultsModel::StatusToneRole).toString(), "error");

  const AppStrings& ja = appStringsFor(TolvarLocale::ja);
  // The outcomes are stored as data and worded on request, so a row from a finished run changes
  // language along with the rest.
  scope_->read(tolvar::tolvarLocaleProvider).set(TolvarLocale::ja).wait();
  EXPECT_EQ(at(2, ClvResultsModel::StatusRole).toString(), QString::fromUtf8(ja.statusFailed()));

  // Photos added after a run have no status word until the next run.
  controller_->addFiles(std::vector<std::string>{photo("d.jpg", "xmp.jpg")});
  EXPECT_EQ(at(3, ClvResultsModel::StatusRole).toString(), QString());
  EXPECT_EQ(at(3, ClvResultsModel::BadgesRole).toString(), "XMP");
  EXPECT_EQ(reset.size(), 0);
}

// After a failed run the reason takes the place of the badges and the alert is switched off. The
// moved photo shows this best: it has the alert before the run and loses it afterwards.
TEST_F(ResultsModelTest, FailedRowsSayWhyAndNameThatAreNotThereSayNotFound) {
  const std::string gone = (root_ / "typed-but-absent.jpg").string();
  const std::string moved = photo("moved.jpg", "camera.jpg");
  const std::string locked = photo("locked.jpg", "camera.jpg");
  // A maker segment (APP12) the default keeps, in an otherwise plain photo.
  const std::string maker = photo("maker.jpg", "plain.jpg");
  {
    std::string bytes = uitest::readText(maker);
    // The segment goes in at offset 2, right after the two-byte start marker of a JPEG. Its length
    // field of 8 counts itself, 2 bytes, and Ducky with its closing zero, 6 bytes. The literal is
    // split so that the D is not read as part of the 08 escape, and the explicit 10 is needed
    // because the string would otherwise end at the first zero byte.
    bytes.insert(2, std::string("\xFF\xEC\x00\x08"
                                "Ducky\0",
                                10));
    uitest::writeText(maker, bytes);
  }
  controller_->addFiles(std::vector<std::string>{gone, moved, locked, maker});
  EXPECT_EQ(at(0, ClvResultsModel::BadgesRole).toString(), QString::fromUtf8(en().missingNote()));
  EXPECT_TRUE(at(1, ClvResultsModel::BadgesAlertRole).toBool());

  auto run = controller_->apply();
  // The reasons are supplied by the test; the files on disk are not really locked or replaced. The
  // outcome for the maker photo succeeds with 0 bytes, which is the case where the row has to
  // explain what stays.
  runner_.finish({{gone, false, 0, StripReason::notFound},
                  {moved, false, 0, StripReason::notRegularFile},
                  {locked, false, 0, StripReason::permissionDenied},
                  {maker, true, 0, StripReason::none}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.isFinished(); }, 10000));
  EXPECT_EQ(at(1, ClvResultsModel::BadgesRole).toString(), QString::fromUtf8(en().failNotAFile()));
  EXPECT_FALSE(at(1, ClvResultsModel::BadgesAlertRole).toBool());
  EXPECT_EQ(at(2, ClvResultsModel::BadgesRole).toString(), QString::fromUtf8(en().failPermission()));
  // Nothing removed from the maker photo: it says so, and what stays and what would remove it.
  EXPECT_EQ(at(3, ClvResultsModel::StatusRole).toString(), QString::fromUtf8(en().statusNothing()));
  // What is left in the file is not known at the moment the run finishes, so the line starts empty
  // and is filled in later. The test therefore polls for it.
  QTRY_VERIFY_WITH_TIMEOUT(!at(3, ClvResultsModel::ResultRole).toString().isEmpty(), 10000);
  const QString line = at(3, ClvResultsModel::ResultRole).toString();
  EXPECT_TRUE(line.contains("Ducky")) << line.toStdString();
  // The hint comes last and appears because this run did not use the thorough option.
  EXPECT_TRUE(line.endsWith(QString::fromUtf8(en().leavesHint()))) << line.toStdString();
}

}  // namespace
}  // namespace clarvo
