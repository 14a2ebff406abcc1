/*
 * Checks how metadata items become the lines a person reads: first single readings (a tag's
 * numbers, a camera's name, a moment), then whole photos and videos turned into a summary and
 * grouped details. The single readings run from tables of input and expected text, where
 * std::nullopt marks an input without a reading. The whole-file tests take an inventory, listed
 * from a fixture or built by hand, and pass it with one language's strings to photoDetails. Most
 * compare the summary through summaryOf, which also checks the lines' group and marking.
 * CLARVO_FIXTURE_DIR must be a string literal, because it is joined to file names at compile time.
 */
#include "details/photo_details.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <span>

#include "logic/strip/operations.hpp"

namespace clarvo {
namespace {

// Binary mode keeps the bytes unchanged on platforms that translate line ends. A file that cannot
// be opened gives an empty result and no failure here, so a wrong name shows up only in the
// caller's checks.
Bytes readFixtureBytes(const std::string& name) {
  std::ifstream in(std::string(CLARVO_FIXTURE_DIR "/") + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

const AppStrings& en() {
  return appStringsFor(tolvar::TolvarLocale::en);
}

// The item's name stays unset, so a decoder tested through this helper has to find its reading by
// group and tag alone. Numeric tags pass numbers; tags that hold text pass an empty list and a
// value.
InventoryItem exifItem(InventoryGroup group, std::uint16_t tag, std::vector<double> numbers,
                       std::string value = {}) {
  InventoryItem item;
  item.group = group;
  item.tag = tag;
  item.numbers = std::move(numbers);
  item.value = std::move(value);
  return item;
}

// The counterpart of exifItem for items known by name, such as XMP, IPTC and PNG text. The tag
// number stays 0 unless the item comes from EXIF; numbers can be set on the result afterwards.
InventoryItem textItem(InventoryGroup group, std::string name, std::string value, std::uint16_t tag = 0) {
  InventoryItem item;
  item.group = group;
  item.name = std::move(name);
  item.value = std::move(value);
  item.tag = tag;
  return item;
}

// Infinity stands for a number the file leaves unknown. A single unknown number gives no reading,
// while a lens with known focal lengths and unknown apertures still reads "24–70 mm".
constexpr double kUnknown = std::numeric_limits<double>::infinity();
constexpr auto kImage = InventoryGroup::exifImage;
constexpr auto kPhoto = InventoryGroup::exifPhoto;
constexpr auto kGps = InventoryGroup::exifGps;

// Tags are looked up within their directory, and a code outside a tag's known range gives
// std::nullopt rather than a guess: orientation 1 to 8 has words, 0 and 9 have none. Flash is read
// bit by bit: 89 is 64 + 24 + 1, which is red-eye reduction, auto mode and fired; 24 without the 1
// is the same mode but did not fire.
TEST(DecodedExifValue, ReadsTheCommonTagsTheWayAPhotographerDoes) {
  struct Case {
    InventoryGroup group;
    std::uint16_t tag;
    std::vector<double> numbers;
    std::optional<std::string> expected;
  };
  // Exposure times become a fraction when the reciprocal is a whole number: 0.008 gives 1/125, but
  // 0.3 has the reciprocal 3.33 and stays "0.3 s". The APEX rows are powers of two: shutter speed
  // 6.97 gives 2^6.97, about 125, so 1/125 s, and aperture 2.97 gives 2^(2.97/2), about 2.8. A
  // lens range whose two ends are equal collapses to one number, as in "50 mm f/1.8".
  const Case cases[] = {
      {kImage, 0x0112, {1}, "Upright"},
      {kImage, 0x0112, {6}, "Rotate 90° clockwise"},
      {kImage, 0x0112, {8}, "Rotate 90° counter-clockwise"},
      {kImage, 0x0112, {9}, std::nullopt},
      {kImage, 0x0112, {0}, std::nullopt},
      {kImage, 0x0128, {2}, "Inches"},
      {kPhoto, 0x9209, {24}, "Did not fire, auto"},
      {kPhoto, 0x9209, {25}, "Fired, auto"},
      {kPhoto, 0x9209, {16}, "Did not fire, turned off"},
      {kPhoto, 0x9209, {9}, "Fired, forced on"},
      {kPhoto, 0x9209, {89}, "Fired, auto, red-eye reduction"},
      {kPhoto, 0x9209, {32}, "No flash"},
      {kPhoto, 0x8822, {2}, "Program"},
      {kPhoto, 0x8822, {3}, "Aperture priority"},
      {kPhoto, 0x8822, {9}, std::nullopt},
      {kPhoto, 0x829A, {0.008}, "1/125 s"},
      {kPhoto, 0x829A, {1.0 / 3}, "1/3 s"},
      {kPhoto, 0x829A, {0.3}, "0.3 s"},
      {kPhoto, 0x829A, {2}, "2 s"},
      {kPhoto, 0x829A, {0}, std::nullopt},
      {kPhoto, 0x829D, {2.8}, "f/2.8"},
      {kPhoto, 0x829D, {8}, "f/8"},
      {kPhoto, 0x9202, {2.97}, "f/2.8"},    // APEX aperture
      {kPhoto, 0x9201, {6.97}, "1/125 s"},  // APEX shutter speed
      {kPhoto, 0x9204, {-2.0 / 3}, "-0.7 EV"},
      {kPhoto, 0x9204, {1.0 / 3}, "+0.3 EV"},
      {kPhoto, 0x9204, {0}, "0 EV"},
      {kPhoto, 0x8827, {400}, "ISO 400"},
      {kPhoto, 0x920A, {50}, "50 mm"},
      {kPhoto, 0x920A, {6.81}, "6.81 mm"},
      {kPhoto, 0x829D, {1.85}, "f/1.85"},
      {kPhoto, 0x920A, {kUnknown}, std::nullopt},
      {kPhoto, 0xA405, {80}, "80 mm"},
      {kPhoto, 0x9101, {1, 2, 3, 0}, "Y Cb Cr"},
      {kPhoto, 0x9101, {4, 5, 6, 0}, "R G B"},
      {kPhoto, 0x9101, {9, 0, 0, 0}, std::nullopt},
      {kPhoto, 0x9207, {5}, "Pattern"},
      {kPhoto, 0x9207, {255}, "Other"},
      {kPhoto, 0xA403, {0}, "Auto"},
      {kPhoto, 0xA402, {2}, "Auto bracketing"},
      {kPhoto, 0xA001, {65535}, "Uncalibrated"},
      {kPhoto, 0xA432, {24, 70, 2.8, 4}, "24–70 mm f/2.8–4"},
      {kPhoto, 0xA432, {50, 50, 1.8, 1.8}, "50 mm f/1.8"},
      {kPhoto, 0xA432, {24, 70, kUnknown, kUnknown}, "24–70 mm"},
      {kGps, 0x0000, {2, 3, 0, 0}, "2.3.0.0"},
      {kGps, 0x0002, {48, 51, 30.24}, "48° 51′ 30.24″"},
      {kGps, 0x0002, {48, kUnknown, 0}, std::nullopt},
      {kGps, 0x0005, {1}, "Below sea level"},
      {kGps, 0x0006, {12.5}, "12.5 m"},
      {kGps, 0x0007, {9, 5, 7}, "09:05:07 UTC"},
      {kGps, 0x0007, {25, 0, 0}, std::nullopt},
      {kGps, 0x0011, {123.5}, "123.5°"},
      // The same number means something else in another directory.
      {kGps, 0x0112, {6}, std::nullopt},
      {InventoryGroup::exifThumbnail, 0x0103, {6}, "JPEG"},
      // White balance, scene and processing, as phones write them.
      {kPhoto, 0x9208, {0}, "Unknown"},
      {kPhoto, 0x9208, {1}, "Daylight"},
      {kPhoto, 0x9208, {4}, "Flash"},
      {kPhoto, 0x9208, {16}, "Warm white fluorescent"},
      {kPhoto, 0x9208, {18}, "Standard light B"},
      {kPhoto, 0x9208, {21}, "D65"},
      {kPhoto, 0x9208, {24}, "ISO studio tungsten"},
      {kPhoto, 0x9208, {255}, "Other"},
      {kPhoto, 0x9208, {5}, std::nullopt},
      {kPhoto, 0xA406, {3}, "Night scene"},
      {kPhoto, 0xA406, {4}, std::nullopt},
      {kPhoto, 0xA408, {0}, "Normal"},
      {kPhoto, 0xA408, {2}, "Hard"},
      {kPhoto, 0xA409, {1}, "Low"},
      {kPhoto, 0xA40A, {1}, "Soft"},
      {kPhoto, 0xA40A, {3}, std::nullopt},
      {kPhoto, 0xA407, {4}, "High gain down"},
      {kPhoto, 0xA401, {1}, "Custom processing"},
      {kPhoto, 0xA401, {7}, std::nullopt},
      {kImage, 0x0213, {1}, "Centred"},
      {kImage, 0x0213, {2}, "Co-sited"},
      {kImage, 0x0213, {0}, std::nullopt},
      {kPhoto, 0xA300, {3}, "Digital camera"},
      {kPhoto, 0xA300, {0}, std::nullopt},
      {kPhoto, 0xA301, {1}, "Directly photographed"},
  };
  // The message names the tag in hex and its first number, since a failing row has no name of its
  // own. The guard matters because front() on an empty list is undefined.
  for (const Case& c : cases) {
    EXPECT_EQ(decodedExifValue(en(), exifItem(c.group, c.tag, c.numbers)), c.expected)
        << "tag 0x" << std::hex << c.tag << " " << (c.numbers.empty() ? 0 : c.numbers.front());
  }
}

// A version is four digits, two for each half: "0232" loses its leading zero and reads 2.32, while
// "0100" keeps both minor digits and reads 1.00. The latitude reference takes "S" but has no
// reading for "E", which belongs to longitude.
TEST(DecodedExifValue, TextTagsAndTheLanguageOfTheCatalogue) {
  EXPECT_EQ(decodedExifValue(en(), exifItem(kPhoto, 0x9000, {}, "0232")), "2.32");
  EXPECT_EQ(decodedExifValue(en(), exifItem(kPhoto, 0xA000, {}, "0100")), "1.00");
  EXPECT_EQ(decodedExifValue(en(), exifItem(kGps, 0x0001, {}, "S")), "S");
  EXPECT_EQ(decodedExifValue(en(), exifItem(kGps, 0x0001, {}, "E")), std::nullopt);
  const AppStrings& de = appStringsFor(tolvar::TolvarLocale::de);
  EXPECT_EQ(decodedExifValue(de, exifItem(kPhoto, 0x829D, {2.8})), "f/2,8");
  // Orientation codes start at 1 and the word list at 0, so code 6 is found at index 5. Taking the
  // expected word from the catalogue keeps this row valid when the translation is reworded.
  EXPECT_EQ(decodedExifValue(de, exifItem(kImage, 0x0112, {6})),
            std::string(de.detailWords().orientation[5]));
  const AppStrings& ja = appStringsFor(tolvar::TolvarLocale::ja);
  EXPECT_NE(decodedExifValue(ja, exifItem(kPhoto, 0x8822, {3})), "Aperture priority");
}

// The make is left out when the model already begins with the make's first word, whatever the
// case, and that word ends there. "NIKON CORPORATION" disappears before "NIKON D750" and "samsung"
// before "SAMSUNG-SM-G930F", but "Sony" stays before "Sonyfied", where the match stops in the
// middle of a word. Otherwise the whole make is put in front, and an empty half leaves no stray
// space.
TEST(CameraText, NamesTheMakeOnce) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"Canon", "Canon EOS 40D", "Canon EOS 40D"},
      {"NIKON CORPORATION", "NIKON D750", "NIKON D750"},
      {"samsung", "SAMSUNG-SM-G930F", "SAMSUNG-SM-G930F"},
      {"FixtureCam", "FC-100", "FixtureCam FC-100"},
      {"Sony", "Sonyfied", "Sony Sonyfied"},
      {"OLYMPUS IMAGING CORP.", "E-M5", "OLYMPUS IMAGING CORP. E-M5"},
      {"", "iPhone 12", "iPhone 12"},
      {"Apple ", "", "Apple"},
      {"", "", ""},
  };
  for (const auto& [make, model, expected] : cases) EXPECT_EQ(cameraText(make, model), expected) << make;
}

// The second text is EXIF's separate offset; an XMP moment carries its offset inside the date.
// Fractions of a second are dropped and Z becomes UTC. A date of zeros counts as empty even when
// an offset comes with it, and text that is no date is passed on as written instead of being lost.
TEST(MomentText, WritesExifAndXmpMomentsAlikeAndDropsEmptyOnes) {
  const std::tuple<std::string, std::string, std::optional<std::string>> cases[] = {
      {"2024:05:17 09:30:00", "", "2024-05-17 09:30:00"},
      {"2024:05:17 09:30:00", "+02:00", "2024-05-17 09:30:00 +02:00"},
      {"2024-05-17T09:30:00.123+02:00", "", "2024-05-17 09:30:00 +02:00"},
      {"2024-05-17T09:30Z", "", "2024-05-17 09:30 UTC"},
      {"2024-05-17", "", "2024-05-17"},
      {"0000:00:00 00:00:00", "+01:00", std::nullopt},
      {"    ", "", std::nullopt},
      {"last summer", "", "last summer"},
  };
  for (const auto& [date, offset, expected] : cases) EXPECT_EQ(momentText(date, offset), expected) << date;
}

// Reduces the summary to pairs of tag and value, so that a test can compare content and order in
// one step without the translated labels. The checks inside use EXPECT because ASSERT needs a
// function that returns void.
std::vector<std::pair<std::string, std::string>> summaryOf(const PhotoDetails& details) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (const auto& item : details.summary) {
    EXPECT_EQ(item.group, kSummaryGroup);
    // Everything but a video's length names a device, a person, a place or a moment.
    EXPECT_EQ(item.identifying, item.tag != "duration") << item.tag;
    lines.emplace_back(item.tag, item.value);
  }
  return lines;
}

// Covers the whole path from a real file to the lines shown, with EXIF, XMP, IPTC and a comment in
// one photo. Comparing the pairs as a list makes a missing line, an extra one or a changed order
// fail alike.
TEST(PhotoDetails, ACameraPhotoLeadsWithWhatIdentifiesItInPlainWords) {
  const auto inventory = listPhotoMetadataFile(CLARVO_FIXTURE_DIR "/identity.jpg");
  ASSERT_TRUE(inventory);
  const PhotoDetails details = photoDetails(en(), *inventory);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"camera", "FixtureCam FC-200"},
      {"lens", "FixtureLens 35mm"},
      {"cameraSerial", "SN-0042"},
      // EXIF's Artist, XMP's creators and IPTC's by-line: each person once.
      {"author", "Ada Example, Bo Example"},
      {"copyright", "(c) Ada Example"},
      {"software", "FixtureFirmware 1.2, FixtureEdit 3"},
      {"taken", "2024-05-17 09:30:00"},
      {"position", "33.856800° S, 151.215300° W"},
      {"altitude", "-13 m"},
      {"place", "Sydney"},
  };
  EXPECT_EQ(summaryOf(details), expected);
  EXPECT_EQ(details.summary.front().label, "Camera");

  // Then every item, grouped, decoded where a tag has a reading.
  std::vector<std::string> codes;
  for (const auto& group : details.groups) codes.push_back(group.code);
  EXPECT_EQ(codes,
            (std::vector<std::string>{"exif.image", "exif.photo", "exif.gps", "xmp", "iptc", "comment"}));
  // Index 1 is "exif.photo" in the list of codes just compared, so a change to the order of groups
  // has to be followed here.
  const auto& capture = details.groups[1];
  EXPECT_EQ(capture.title, "EXIF · Capture");
  // Found by tag, which does not depend on the language, and asserted before use because the
  // iterator is dereferenced below. An exposure time says nothing about who, where or when, so it
  // must not be marked.
  const auto exposure = std::find_if(capture.items.begin(), capture.items.end(),
                                     [](const DetailItem& i) { return i.tag == "ExposureTime"; });
  ASSERT_NE(exposure, capture.items.end());
  EXPECT_EQ(exposure->value, "1/125 s");
  EXPECT_FALSE(exposure->identifying);
  const auto& comment = details.groups.back().items.at(0);
  EXPECT_EQ(comment.label, "Comment");
  EXPECT_EQ(comment.value, "from the ferry");
}

TEST(PhotoDetails, AVideoLeadsWithWhatIdentifiesItInTheSameWords) {
  struct Case {
    std::string file;
    std::vector<std::pair<std::string, std::string>> summary;
  };
  // The first video's two moments are the same instant written twice: 09:30 at +0900 is 00:30 UTC.
  // Offsets stay as the file gives them instead of being converted. The second video's longitude
  // shows the direction as W, not as a minus sign.
  const Case cases[] = {
      {"movie-live.mov",
       {{"camera", "Apple iPhone 15"},
        {"imageId", "5B1C8D2E-0F3A-4B6C-9D7E-1A2B3C4D5E6F"},
        {"software", "17.4.1"},
        {"taken", "2024-05-17 09:30:00 +0900"},
        {"modified", "2024-05-17 00:30:00 UTC"},
        {"position", "35.658600° N, 139.745400° E"},
        {"altitude", "40 m"},
        {"duration", "0.5 s"}}},
      // ExifTool's user data and XMP together: the XMP's creator is the author.
      {"movie-exiftool.mp4",
       {{"camera", "samsung SM-S901B"},
        {"author", "Ana Lima"},
        {"taken", "2024-05-17 09:30:00 UTC"},
        {"position", "51.500700° N, 0.124600° W"},
        {"altitude", "12 m"},
        {"duration", "0.5 s"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto inventory = listPhotoMetadataFile(std::string(CLARVO_FIXTURE_DIR "/") + c.file);
    ASSERT_TRUE(inventory);
    const PhotoDetails details = photoDetails(en(), *inventory);
    EXPECT_EQ(summaryOf(details), c.summary);
    // Searched by code rather than by position, because the two videos need not have the same
    // groups around this one.
    const auto video = std::ranges::find(details.groups, std::string("movie"), &DetailGroup::code);
    ASSERT_NE(video, details.groups.end());
    EXPECT_EQ(video->title, "Video");
    // The length first; every tag that names a device, a moment or a place is marked; the header
    // moments too.
    ASSERT_FALSE(video->items.empty());
    // The length is checked apart from the rest because it is the one line that must stay
    // unmarked. The assertion above is needed first: front() and subspan(1) are both undefined on
    // an empty list.
    EXPECT_EQ(video->items.front().label, "Duration");
    EXPECT_FALSE(video->items.front().identifying);
    for (const DetailItem& item : std::span(video->items).subspan(1))
      EXPECT_TRUE(item.identifying) << item.tag;
  }
  // The length in the interface's language, in a video with nothing else to say too.
  const auto plain =
      listPhotoMetadataBytes(StripOps::stripByType(readFixtureBytes("movie-phone.mp4"), {.thorough = true}));
  // The thorough strip leaves this video with nothing but its length, so the exact counts of one
  // prove both that the line appears without other metadata and that nothing else slipped in.
  // German also turns the decimal point into a comma.
  const PhotoDetails german = photoDetails(appStringsFor(tolvar::TolvarLocale::de), plain);
  ASSERT_EQ(german.summary.size(), 1u);
  EXPECT_EQ(german.summary[0].label, "Dauer");
  EXPECT_EQ(german.summary[0].value, "0,5 s");
  ASSERT_EQ(german.groups.size(), 1u);
  EXPECT_EQ(german.groups[0].title, "Video");
  EXPECT_EQ(german.groups[0].items.size(), 1u);
  const auto mebx = listPhotoMetadataFile(CLARVO_FIXTURE_DIR "/movie-mebx.mov");
  ASSERT_TRUE(mebx);
  const PhotoDetails details = photoDetails(en(), *mebx);
  const auto& items = details.groups.back().items;
  // A timed metadata track is listed as one line under its track number. The value names the
  // format and the key, and it must be marked because the track holds positions.
  const auto track = std::ranges::find(items, std::string("Track 9"), &DetailItem::tag);
  ASSERT_NE(track, items.end());
  EXPECT_EQ(track->value, "Positions over time (mebx, com.apple.quicktime.location.ISO6709)");
  EXPECT_TRUE(track->identifying);
}

// Binary content is described by kind and size instead of being printed. The thumbnail is expected
// as the last item of the last group, which is why back() is used twice.
TEST(PhotoDetails, TheThumbnailAndBinaryBlocksAreSummarised) {
  const auto inventory = listPhotoMetadataFile(CLARVO_FIXTURE_DIR "/camera.jpg");
  ASSERT_TRUE(inventory);
  const PhotoDetails details = photoDetails(en(), *inventory);
  const DetailItem& thumbnail = details.groups.back().items.back();
  EXPECT_EQ(thumbnail.group, "exif.thumbnail");
  EXPECT_EQ(thumbnail.tag, "JPEGInterchangeFormat");
  EXPECT_EQ(thumbnail.label, "Thumbnail");
  EXPECT_EQ(thumbnail.value, "Thumbnail image, 360 B");

  // Built by hand so that sizes and forms are exact. Both values are empty, so the text has to
  // come from kind, form and size: 4300 bytes divided by 1024 is 4.2 KB, whereas 80 stays in
  // bytes. A maker note gets its own wording and is marked as identifying, though its content is
  // not read.
  PhotoInventory made;
  InventoryItem makerNote = textItem(kPhoto, "MakerNote", "", 0x927C);
  makerNote.kind = InventoryKind::makerNote;
  makerNote.form = InventoryValueForm::binary;
  makerNote.size = 4300;
  InventoryItem print = textItem(kImage, "PrintImageMatching", "", 0xC4A5);
  print.form = InventoryValueForm::binary;
  print.size = 80;
  made.items = {print, makerNote};
  const PhotoDetails summarised = photoDetails(en(), made);
  EXPECT_EQ(summarised.groups.at(0).items.at(0).value, "80 B of binary data");
  EXPECT_EQ(summarised.groups.at(1).items.at(0).value, "Camera maker's private data, 4.2 KB");
  EXPECT_TRUE(summarised.groups.at(1).items.at(0).identifying);
}

// Without an EXIF capture time, "taken" is put together from IPTC's separate date and time:
// 20240517 and 093000+0200 become one moment with its offset. DateTime gives "modified" and takes
// its offset from OffsetTime. The place joins XMP's location with IPTC's city and country, from
// the narrowest to the widest, and an editor that occurs twice in the history is named once.
TEST(PhotoDetails, SourcesBeyondExifFillTheSummary) {
  PhotoInventory inventory;
  inventory.items = {
      textItem(kImage, "Make", "NIKON CORPORATION", 0x010F),
      textItem(kImage, "Model", "NIKON D750", 0x0110),
      textItem(kImage, "DateTime", "2024:06:01 08:00:00", 0x0132),
      textItem(kPhoto, "OffsetTime", "-05:00", 0x9010),
      textItem(kPhoto, "LensSpecification", "", 0xA432),
      textItem(InventoryGroup::xmp, "xmpMM:DocumentID", "xmp.did:1234"),
      textItem(InventoryGroup::xmp, "xmpMM:History/stEvt:softwareAgent", "Editor A, Editor B, Editor A"),
      textItem(InventoryGroup::xmp, "aux:SerialNumber", "300123"),
      textItem(InventoryGroup::xmp, "exifEX:LensSerialNumber", "L-77"),
      textItem(InventoryGroup::xmp, "Iptc4xmpCore:Location", "Old Harbour"),
      textItem(InventoryGroup::iptc, "Date Created", "20240517"),
      textItem(InventoryGroup::iptc, "Time Created", "093000+0200"),
      textItem(InventoryGroup::iptc, "Country/Primary Location Name", "Finland"),
      textItem(InventoryGroup::iptc, "City", "Helsinki"),
      textItem(InventoryGroup::pngText, "author", "Bo"),
  };
  // Index 4 is LensSpecification, so inserting an item above it in the list means changing this
  // index. The two equal apertures collapse to "f/4" while the focal lengths stay a range.
  inventory.items[4].numbers = {24, 120, 4, 4};
  inventory.gps =
      GpsPosition{GpsCoordinate{60.1467, Hemisphere::north}, GpsCoordinate{24.9068, Hemisphere::east}, {}};
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"camera", "NIKON D750"},
      {"lens", "24–120 mm f/4"},
      {"cameraSerial", "300123"},
      {"lensSerial", "L-77"},
      {"imageId", "xmp.did:1234"},
      {"author", "Bo"},
      {"history", "Editor A, Editor B"},
      {"taken", "2024-05-17 09:30:00 +02:00"},
      {"modified", "2024-06-01 08:00:00 -05:00"},
      {"position", "60.146700° N, 24.906800° E"},
      {"place", "Old Harbour, Helsinki, Finland"},
  };
  EXPECT_EQ(summaryOf(photoDetails(en(), inventory)), expected);
}

// Two limits work separately: the details stop at kMaxDetailLines, and the summary's author line
// stops after three names.
TEST(PhotoDetails, AHostileFileStaysWithinTheLimitsAndCannotReorderText) {
  PhotoInventory inventory;
  for (int i = 0; i < 300; ++i)
    inventory.items.push_back(textItem(InventoryGroup::xmp, "dc:creator", "Person " + std::to_string(i)));
  // U+202E makes the text after it display from right to left, which would let a name pass for a
  // different one. It has to come out as visible text, in the details and in the summary.
  inventory.items[0].value = "Mallory \u202Egpj.exe";
  inventory.omitted = 7;
  const PhotoDetails details = photoDetails(en(), inventory);
  ASSERT_EQ(details.groups.size(), 1u);
  EXPECT_EQ(details.groups[0].items.size(), kMaxDetailLines);
  // Lines cut off by the limit are added to those the inventory had already left out, so the
  // reader learns the full number: 300 minus the lines shown, plus 7.
  EXPECT_EQ(details.omitted, 300 - kMaxDetailLines + 7);
  EXPECT_EQ(details.groups[0].items[0].value, "Mallory [U+202E]gpj.exe");
  ASSERT_EQ(details.summary.size(), 1u);
  // A few names, not three hundred.
  EXPECT_EQ(details.summary[0].value, "Mallory [U+202E]gpj.exe, Person 1, Person 2");
}

// Tags must match line by line because they identify a line in any language, while labels must
// differ, which catches a label left in English. The sizes are asserted first so that both lists
// can be indexed together.
TEST(PhotoDetails, EveryLanguageSaysItInItsOwnWords) {
  const auto inventory = listPhotoMetadataFile(CLARVO_FIXTURE_DIR "/identity.jpg");
  ASSERT_TRUE(inventory);
  const PhotoDetails english = photoDetails(en(), *inventory);
  for (const auto locale : {tolvar::TolvarLocale::ja, tolvar::TolvarLocale::ru}) {
    const PhotoDetails other = photoDetails(appStringsFor(locale), *inventory);
    ASSERT_EQ(other.summary.size(), english.summary.size());
    for (std::size_t i = 0; i < other.summary.size(); ++i) {
      EXPECT_EQ(other.summary[i].tag, english.summary[i].tag);
      EXPECT_NE(other.summary[i].label, english.summary[i].label) << other.summary[i].tag;
    }
  }
}

}  // namespace
}  // namespace clarvo
