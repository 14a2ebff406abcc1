// The detail card's lists (what a photo gives away, what cleaning leaves) and what a row says after a
// run: texts in the catalogue's language, bounded, and read off the UI thread.
#include "photo_detail.hpp"

#include <gtest/gtest.h>
#include <QTest>

#include "results_view.hpp"

namespace clarvo {
namespace {

using tolvar::TolvarLocale;

const AppStrings& en() {
  return appStringsFor(TolvarLocale::en);
}

// Leaves tag, form and size at their defaults, so a test that needs one of them sets it on the
// returned item. Kind falls back to other, which suits items that play no part in the summary.
InventoryItem item(InventoryGroup group, std::string name, std::string value,
                   InventoryKind kind = InventoryKind::other) {
  InventoryItem i;
  i.group = group;
  i.name = std::move(name);
  i.value = std::move(value);
  i.kind = kind;
  return i;
}

// The inventory goes in as one flat list and comes back in two shapes: a short summary of label
// and value lines, and groups with titles. The items are given in group order, so the checks can
// address groups by index.
TEST(DetailLists, TheSummaryLeadsThenEveryItemByGroup) {
  PhotoInventory inventory;
  inventory.items = {
      item(InventoryGroup::exifImage, "Make", "FixtureCam", InventoryKind::camera),
      item(InventoryGroup::exifImage, "XResolution", "72"),
      item(InventoryGroup::exifGps, "GPSLatitudeRef", "N", InventoryKind::location),
      item(InventoryGroup::xmp, "dc:creator", "Ann", InventoryKind::owner),
      item(InventoryGroup::comment, "", "hello"),
  };
  // 0x010F is the EXIF tag number of Make. It goes on item 0, which the insertion at position 2
  // further down does not move.
  inventory.items[0].tag = 0x010F;
  InventoryItem binary = item(InventoryGroup::exifPhoto, "MakerNote", "", InventoryKind::makerNote);
  binary.form = InventoryValueForm::binary;
  binary.size = 2048;
  // Position 2 puts the maker note between XResolution and GPSLatitudeRef, so the group order
  // becomes Image, Photo, GPS, XMP, comment. Inserting it elsewhere would shift the group indexes
  // checked below.
  inventory.items.insert(inventory.items.begin() + 2, binary);
  // The summary's position comes from this decoded value, not from the GPSLatitudeRef item, which
  // has no line of its own there. Degrees are shown with six decimals and the altitude in whole
  // metres: 48.8583701 gives 48.858370, 2.2944813 gives 2.294481, and -12.4 gives -12.
  inventory.gps = GpsPosition{GpsCoordinate{48.8583701, Hemisphere::north},
                              GpsCoordinate{2.2944813, Hemisphere::west}, -12.4};

  // The null third argument means there is no report of leftovers, which is a different case from
  // an empty report: the list and its note both stay empty.
  const DetailLists lists = detailLists(en(), &inventory, nullptr, false);
  std::vector<std::string> summary;
  for (const auto& line : lists.summary) summary.push_back(line.label + ": " + line.value);
  EXPECT_EQ(summary,
            (std::vector<std::string>{"Camera: FixtureCam", "Author: Ann",
                                      "Position: 48.858370\u00B0 N, 2.294481\u00B0 W", "Altitude: -12 m"}));
  // Five groups come from six items because Make and XResolution share the first one.
  ASSERT_EQ(lists.groups.size(), 5u);
  EXPECT_EQ(lists.groups[0].title, "EXIF \u00B7 Image");
  EXPECT_EQ(lists.groups[0].items[1].label, "XResolution");
  EXPECT_FALSE(lists.groups[0].items[1].identifying);
  // A binary item has an empty value, so its line is worded from its kind and size: 2048 / 1024 =
  // 2.0 KB.
  EXPECT_EQ(lists.groups[1].items[0].value, "Camera maker's private data, 2.0 KB");
  EXPECT_EQ(lists.groups[2].title, "EXIF \u00B7 Location");
  EXPECT_EQ(lists.groups[4].items[0].label, "Comment");  // a comment has no name of its own
  EXPECT_TRUE(lists.more.empty());
  EXPECT_TRUE(lists.leaves.empty());
  EXPECT_TRUE(lists.leavesNote.empty());  // no report, no section
}

// Longitude and altitude are both absent here, and neither leaves a blank line behind: the
// latitude alone makes the one summary line. The word order belongs to the catalogue, so code that
// glued the hemisphere on after the number would fail this test.
TEST(DetailLists, ThePositionIsWordedInTheLanguage) {
  PhotoInventory inventory;
  inventory.gps = GpsPosition{GpsCoordinate{1.5, Hemisphere::south}, std::nullopt, std::nullopt};
  const DetailLists lists = detailLists(appStringsFor(TolvarLocale::ja), &inventory, nullptr, false);
  ASSERT_EQ(lists.summary.size(), 1u);
  EXPECT_EQ(lists.summary[0].value, "\u5357\u7DEF 1.500000\u00B0");  // hemisphere first in Japanese
}

// The limit counts lines across the groups in order, not per group. The first 300 items are EXIF
// and the rest XMP, so the cut falls inside the EXIF group and the XMP group is dropped whole.
TEST(DetailLists, AHostileNumberOfItemsIsCutWithACountOfTheRest) {
  PhotoInventory inventory;
  for (std::size_t i = 0; i < kMaxInventoryItems; ++i)
    inventory.items.push_back(item(i < 300 ? InventoryGroup::exifImage : InventoryGroup::xmp, "T", "v"));
  // Items the reader had already left out must be counted too. The expected rest is the lines cut
  // here, kMaxInventoryItems - kMaxDetailLines, plus these 5000.
  inventory.omitted = 5000;
  const DetailLists lists = detailLists(en(), &inventory, nullptr, false);
  std::size_t shown = 0;
  for (const auto& group : lists.groups) shown += group.items.size();
  EXPECT_EQ(shown, kMaxDetailLines);
  EXPECT_EQ(lists.groups.size(), 1u);  // the XMP group lost every line: no empty title
  EXPECT_EQ(lists.more,
            en().moreItems(static_cast<std::int64_t>(kMaxInventoryItems - kMaxDetailLines + 5000)));
}

// Make and model become one camera line, with the make dropped because the model already starts
// with it. In the date the colons turn into hyphens while those of the time stay: 2008:05:30
// 15:56:01 becomes 2008-05-30 15:56:01.
TEST(DetailLists, WhileTheFileIsReadTheAnalysisStandsInWithTheSameWords) {
  PhotoMetadata analysis;
  analysis.cameraMake = "Canon";
  analysis.cameraModel = "Canon EOS 40D";
  analysis.dateTaken = "2008:05:30 15:56:01";
  const auto lines = quickSummary(en(), analysis);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].value, "Canon EOS 40D");
  EXPECT_EQ(lines[1].label, "Taken");
  EXPECT_EQ(lines[1].value, "2008-05-30 15:56:01");
  EXPECT_TRUE(quickSummary(en(), PhotoMetadata{}).empty());
}

// The lines come out in the order of the report's items, and leavesAlert runs parallel to them, so
// an index means the same item in both.
TEST(DetailLists, LeftoversGetAPlainLineEachAndANoteThatFollowsTheOption) {
  auto residualItem = [](ResidualKind kind, int marker = 0, std::string name = {}, bool exif = false,
                         bool gps = false) {
    ResidualItem i;
    i.kind = kind;
    i.marker = marker;
    i.name = std::move(name);
    i.hasExif = exif;
    i.hasGps = gps;
    return i;
  };
  ResidualReport report;
  // A maker segment is named by its marker less 0xE0: 0xEC gives APP12 and 0xE3 gives APP3. The
  // name follows when there is one. The three appended images differ just in their flags, and GPS
  // wins over EXIF when both are set.
  report.items = {residualItem(ResidualKind::makerSegment, 0xEC, "OLYMPUS"),
                  residualItem(ResidualKind::makerSegment, 0xE3),
                  residualItem(ResidualKind::thumbnail),
                  residualItem(ResidualKind::appendedImage),
                  residualItem(ResidualKind::appendedImage, 0, {}, true),
                  residualItem(ResidualKind::appendedImage, 0, {}, true, true),
                  residualItem(ResidualKind::dataAfterEnd),
                  residualItem(ResidualKind::betweenScans),
                  residualItem(ResidualKind::timeChunk),
                  residualItem(ResidualKind::renderingXmp, 0, "XMP"),
                  residualItem(ResidualKind::unknownBox, 0, "udta")};
  report.omitted = 3;
  const DetailLists off = detailLists(en(), nullptr, &report, false);
  EXPECT_EQ(off.leaves, (std::vector<std::string>{
                            "APP12 OLYMPUS: camera maker data (settings, dates, serial numbers)",
                            "APP3: camera maker data (settings, dates, serial numbers)",
                            std::string(en().residualThumbnail()),
                            std::string(en().residualAppendedImage()),
                            std::string(en().residualAppendedExif()),
                            std::string(en().residualAppendedGps()),
                            std::string(en().residualDataAfterEnd()),
                            std::string(en().residualBetweenScans()),
                            std::string(en().residualTime()),
                            std::string(en().residualRenderingXmp()),
                            "udta: a data block of unknown use, kept as it is",
                        }));
  // Only what names a device, a person, a place or a moment is marked, line by line.
  EXPECT_EQ(off.leavesAlert, std::vector<bool>(report.items.size(), false));
  // Item 6 is the data after the end. The lists in off were built before this change, so a second
  // call is needed to see the mark; off goes on serving the checks on the count and the note.
  report.items[6].identifying = true;
  const std::vector<bool> alerts = detailLists(en(), nullptr, &report, false).leavesAlert;
  ASSERT_EQ(alerts.size(), report.items.size());
  for (std::size_t i = 0; i < alerts.size(); ++i) EXPECT_EQ(alerts[i], i == 6) << i;
  EXPECT_EQ(off.leavesMore, "3 more");
  // Beside a motion photo's clip, the kept XMP is named for what it declares.
  ResidualReport motion;
  // The wording of one item can depend on another in the same report: the same rendering XMP item
  // read differently above, where no motion video was listed.
  motion.items = {residualItem(ResidualKind::renderingXmp, 0, "XMP"),
                  residualItem(ResidualKind::motionVideo)};
  EXPECT_EQ(detailLists(en(), nullptr, &motion, false).leaves.front(),
            en().surfaceWords().residualMotionDeclaration);
  EXPECT_EQ(off.leavesNote, en().leavesHint());
  // The last argument says whether the option for thorough cleaning is on. It changes the note
  // alone here; the same report is passed in both calls.
  EXPECT_EQ(detailLists(en(), nullptr, &report, true).leavesNote, en().leavesHintOn());
  // An empty report still gets a note, saying that nothing is left, whereas a null report gets
  // none.
  const ResidualReport nothing;
  EXPECT_EQ(detailLists(en(), nullptr, &nothing, false).leavesNote, en().leavesNothing());
}

TEST(DetailLists, DirectionMarksInWhatTheFileSaysAreShownNotObeyed) {
  // The dash U+2014 is E2 80 94 in UTF-8 and the override U+202E is E2 80 AE, so the first two
  // bytes are not enough to tell a harmless character from a direction control. The unchanged case
  // guards against matching too much.
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Mallory \u202Egpj.exe", "Mallory [U+202E]gpj.exe"},                    // right-to-left override
      {"\u2067a\u2069 \u200Fb\u200E", "[U+2067]a[U+2069] [U+200F]b[U+200E]"},  // isolates and marks
      {"\u061Cx", "[U+061C]x"},                                                // Arabic letter mark
      // Right-to-left text itself, and other characters of the same blocks, stay as they are.
      {"\u05E9\u05DC\u05D5\u05DD \u2014 \u2026", "\u05E9\u05DC\u05D5\u05DD \u2014 \u2026"},
      {"\xE2\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short: each stray byte one U+FFFD
      {"ring\x07\x1B[2Jx\xC2\x9B", "ring[U+0007][U+001B][2Jx[U+009B]"},  // BEL, ESC, CSI
      {"a\nb\xE2\x80\xA8", "a[U+000A]b[U+2028]"},                        // line breaks in a one-line name
  };
  for (const Case& c : cases) EXPECT_EQ(visibleText(c.text), c.shown) << c.text;

  // The label is read from the file as well as the value, so both have to pass through the same
  // replacement.
  PhotoInventory inventory;
  inventory.items = {
      item(InventoryGroup::xmp, "dc:\u202Ecreator", "Mallory \u202Egpj.exe", InventoryKind::owner)};
  const DetailLists lists = detailLists(en(), &inventory, nullptr, false);
  ASSERT_EQ(lists.groups.size(), 1u);
  ASSERT_EQ(lists.groups[0].items.size(), 1u);
  EXPECT_EQ(lists.groups[0].items[0].label, "dc:[U+202E]creator");
  EXPECT_EQ(lists.groups[0].items[0].value, "Mallory [U+202E]gpj.exe");
}

TEST(DetailLists, EveryLanguageHasEveryNewText) {
  for (TolvarLocale locale : tolvar::kTolvarLocales) {
    const AppStrings& s = appStringsFor(locale);
    // Each key carries a pointer to a member function of the catalogue, which is called on the
    // locale's object. Texts that take an argument have another signature and are checked one by
    // one below, by looking for the argument in the result.
    for (const auto& key : appStringMoreKeys().texts)
      EXPECT_FALSE((s.*key.get)().empty()) << key.name << " in " << static_cast<int>(locale);
    EXPECT_NE(s.residualMaker("APP12").find("APP12"), std::string::npos);
    EXPECT_NE(s.residualUnknownBox("udta").find("udta"), std::string::npos);
    // Just the digit is looked for, because the decimal mark and the unit differ between
    // languages.
    EXPECT_NE(s.bytesRemoved(2048).find("2"), std::string::npos);
    EXPECT_NE(s.savedAs("a_clean (2).jpg").find("a_clean (2).jpg"), std::string::npos);
    EXPECT_NE(s.moreItems(7).find('7'), std::string::npos);
    EXPECT_NE(s.coordinate(1, "X").find('X'), std::string::npos);
  }
}

// The value is rounded to a tenth before the unit is settled. 1048524 / 1024 is 1023.949, or
// 1023.9, which stays in KB and loses its decimal; 1048525 / 1024 is 1023.9502, or 1024.0, which
// moves on to 1.0 MB. MB is the largest unit, and a negative count reads as zero.
TEST(RowResult, SizesInTheLanguagesUnitsAndDecimalMark) {
  const AppStrings& de = appStringsFor(TolvarLocale::de);
  const AppStrings& fr = appStringsFor(TolvarLocale::fr);
  struct Case {
    std::int64_t bytes;
    std::string en, de, fr;
  } cases[] = {
      {0, "0 B", "0 B", "0 o"},
      {1023, "1023 B", "1023 B", "1023 o"},
      {1024, "1.0 KB", "1,0 KB", "1,0 Ko"},
      {12697, "12.4 KB", "12,4 KB", "12,4 Ko"},
      {1048524, "1023 KB", "1023 KB", "1023 Ko"},  // no decimal from 100 on
      {1048525, "1.0 MB", "1,0 MB", "1,0 Mo"},     // rounds up to 1024 KB: the next unit
      {1048575, "1.0 MB", "1,0 MB", "1,0 Mo"},
      {5 * 1048576 + 104858, "5.1 MB", "5,1 MB", "5,1 Mo"},
      {150LL * 1048576 * 1024, "153600 MB", "153600 MB", "153600 Mo"},  // no decimal past 100 MB
      {-5, "0 B", "0 B", "0 o"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(en().byteSize(c.bytes), c.en) << c.bytes;
    EXPECT_EQ(de.byteSize(c.bytes), c.de) << c.bytes;
    EXPECT_EQ(fr.byteSize(c.bytes), c.fr) << c.bytes;
  }
}

// The result line is empty unless bytes were removed, so a failure or an untouched photo claims no
// success here. A copy is recognised by an output path that differs from the source; shownFile
// falls back to the source when no output is set.
TEST(RowResult, SaysWhatTheRunDidAndSkippedPhotosGetNoSuccessWord) {
  StripOutcome cleaned{"/p/a.jpg", true, 2048, StripReason::none};
  cleaned.output = "/p/a.jpg";  // in place: the photo itself, no copy name
  EXPECT_EQ(resultLine(en(), &cleaned), "2.0 KB removed");
  EXPECT_EQ(shownFile("/p/a.jpg", &cleaned), "/p/a.jpg");
  cleaned.output = "/p/a_clean (2).jpg";
  EXPECT_EQ(resultLine(en(), &cleaned), "2.0 KB removed \u00B7 Saved as a_clean (2).jpg");
  EXPECT_EQ(shownFile("/p/a.jpg", &cleaned), "/p/a_clean (2).jpg");
  EXPECT_EQ(resultLine(appStringsFor(TolvarLocale::ru), &cleaned),
            "\u0423\u0431\u0440\u0430\u043D\u043E: 2,0 \u041A\u0411 \u00B7 "
            "\u0421\u043E\u0445\u0440\u0430\u043D\u0435\u043D\u043E \u043A\u0430\u043A a_clean (2).jpg");
  // A motion photo's clip that the thorough strip had to remove is said, never left unsaid.
  cleaned.output = "/p/a.jpg";
  cleaned.droppedAfterImage = true;
  EXPECT_EQ(resultLine(en(), &cleaned),
            "2.0 KB removed \u2014 Motion video or HDR gain map removed: it could not be cleaned safely");
  const StripOutcome missing{"/p/gone.jpg", false, 0, StripReason::notFound};
  EXPECT_EQ(shownFile("/p/gone.jpg", &missing), "/p/gone.jpg");
  EXPECT_EQ(resultLine(en(), nullptr), "");
  const StripOutcome nothing{"/p/a.jpg", true, 0, StripReason::none};
  EXPECT_EQ(resultLine(en(), &nothing), "");
  const StripOutcome failed{"/p/a.jpg", false, 0, StripReason::writeFailed};
  EXPECT_EQ(resultLine(en(), &failed), "");

  // The success flag is true although nothing was written, so the status has to look at the reason
  // before the flag. Otherwise this photo would be reported like one that had nothing to remove.
  const StripOutcome skipped{"/p/notes.jpg", true, 0, StripReason::notAReadablePhoto};
  for (StripMode mode : {StripMode::copy, StripMode::inPlace}) {
    const auto word = status(en(), &skipped, mode);
    ASSERT_TRUE(word);
    EXPECT_EQ(*word, (RowStatus{std::string(en().statusSkipped()), StatusTone::muted}));
  }
}

// Both parts are unset for a file that cannot be opened, and the call returns normally, so a
// caller must test them before use. The fixture photo shows that the same call fills both when the
// file can be read.
TEST(PhotoDetailRead, AFileThatIsNoPhotoOrMissingGivesEmptyListsNotAFailure) {
  const PhotoDetailData missing = readPhotoDetail("/nonexistent/clarvo/a.jpg");
  EXPECT_FALSE(missing.inventory);
  EXPECT_FALSE(missing.residual);
  const PhotoDetailData real = readPhotoDetail(CLARVO_FIXTURE_DIR "/camera.jpg");
  EXPECT_TRUE(real.inventory);
  EXPECT_TRUE(real.residual);
}

}  // namespace
}  // namespace clarvo
