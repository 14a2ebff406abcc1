/*
 * Checks what the photo analyzer reports for JPEG, PNG, WebP and HEIF bytes, with files built in
 * memory or read from the fixture directory. Most tests give bytes to analyzePhotoBytes and
 * compare either the whole PhotoMetadata or the fields at stake. The tests of files then take that
 * in-memory result as the reference: the same bytes go through a ByteSource with a read callback,
 * or through a file on disk, and must give the same answer. A result of "unsupported" is an answer
 * like the others, while an empty optional means the data could not be read.
 */
#include "analyzer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <ranges>
#include <sstream>

#include "analyzer_detail.hpp"
#include "exif_reader.hpp"
#include "fixtures.hpp"
#include "heif_builder.hpp"
#include "operations.hpp"
#include "png.hpp"
#include "strip_with_options.hpp"

namespace clarvo {

// Readable failure messages.
void PrintTo(const PhotoMetadata& m, std::ostream* os) {
  // An optional holding an empty string prints as nothing and one without a value prints as
  // "absent", so a failure shows which of the two came back. Tests below rely on that difference.
  auto opt = [](const auto& v) {
    std::ostringstream s;
    if (v)
      s << *v;
    else
      s << "absent";
    return s.str();
  };
  *os << "{unsupported " << m.unsupported << " jpeg " << m.isJpeg << " png " << m.isPng << " exif "
      << m.hasExif << " xmp " << m.hasXmp << " iptc " << m.hasIptc << " comment " << m.hasComment << " text "
      << m.hasText << " make " << opt(m.cameraMake) << " model " << opt(m.cameraModel) << " date "
      << opt(m.dateTaken) << " gps " << m.hasGps << " " << opt(m.width) << "x" << opt(m.height)
      << " metadata " << m.metadataBytes << "}";
}

namespace {

namespace fs = std::filesystem;
using testing::append;
using testing::asciiEntry;
using testing::bytesOf;
using testing::exifPayload;
using testing::JpegBuilder;
using testing::PngBuilder;

// The size is that of the payload alone. A payload longer than `size` would be cut, so callers
// must ask for at least what they pass in.
Bytes padTo(Bytes payload, std::size_t size) {
  payload.resize(size, 0x00);
  return payload;
}

/// The analysis's worked example: a 1024-byte EXIF APP1 with camera, date and GPS; a 640x480 frame.
Bytes workedExample() {
  // The white space around the three texts is deliberate: the expected values hold them trimmed.
  // The payload comes to 188 bytes before padding.
  const Bytes exif = exifPayload({asciiEntry(0x010F, "  Acme Optical "), asciiEntry(0x0110, "Lumen X2\t")},
                                 {asciiEntry(0x9003, " 2023:05:17 14:03:09 ")},
                                 {testing::gpsVersion(), testing::gpsLatitude()});
  // The builder adds two marker bytes and two length bytes, so a payload of 1024 - 4 = 1020 makes
  // a segment of exactly 1024. In the frame header the height comes first: 01 E0 is 480, then 02
  // 80 is 640.
  return JpegBuilder()
      .segment(0xE1, padTo(exif, 1024 - 4))
      .padded(0xDB, "", 65)
      .segment(0xC0, Bytes{0x08, 0x01, 0xE0, 0x02, 0x80, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
                           0x01})
      .padded(0xC4, "", 28)
      .scan(2000)
      .build();
}

// The starting point for expected JPEG results. Both the flag and the format have to be set, and
// what a test does not change afterwards keeps its default, so a flag raised by mistake also fails
// the comparison.
PhotoMetadata jpegResult() {
  PhotoMetadata m;
  m.isJpeg = true;
  m.format = PhotoFormat::jpeg;
  return m;
}

// The 1024 metadata bytes are the EXIF segment with its marker and length field. The quantization
// and Huffman tables, the frame header and the scan add nothing to the count.
TEST(Analysis, WorkedExample) {
  PhotoMetadata expected = jpegResult();
  expected.hasExif = true;
  expected.cameraMake = "Acme Optical";
  expected.cameraModel = "Lumen X2";
  expected.dateTaken = "2023:05:17 14:03:09";
  expected.hasGps = true;
  expected.width = 640;
  expected.height = 480;
  expected.metadataBytes = 1024;
  EXPECT_EQ(analyzePhotoBytes(workedExample()), expected);
}

// A good start is not enough: a PNG with one byte after IEND and a JPEG that stops after its EXIF
// segment are refused as a whole, with no flags kept from the part that could be read.
TEST(Analysis, DataNeitherWalkCanFollowIsUnsupported) {
  Bytes badSignature = PngBuilder().ihdr(1, 1).iend().build();
  badSignature[3] = 'X';
  const Bytes cases[] = {
      {},
      {0xFF},
      {0xFF, 0xD8},
      badSignature,
      PngBuilder().ihdr(1, 1).iend().raw({0x00}).build(),
      bytesOf("GIF89a and so on"),
      bytesOf("plain text, not a photo"),
      {0x89, 0x50, 0x4E, 0x47},
      JpegBuilder().segment(0xE1, "Exif").build(),  // no scan, no EOI
  };
  for (const Bytes& c : cases) EXPECT_EQ(analyzePhotoBytes(c), unsupportedMetadata) << c.size() << " bytes";
  // The loop only shows that results equal the constant. These two lines pin the constant itself,
  // so that it cannot turn into something that looks like a supported photo.
  EXPECT_TRUE(unsupportedMetadata.unsupported);
  EXPECT_FALSE(unsupportedMetadata.width || unsupportedMetadata.cameraMake || unsupportedMetadata.isJpeg);
}

// Byte counts are written as sums of segment sizes, each being 4 bytes of marker and length plus
// the payload. The XMP head has 28 characters, and the first case adds 13 bytes after it, giving
// 45.
TEST(Analysis, JpegFlagsComeFromSegmentHeads) {
  // The GPS directory is present but holds the version tag alone, so hasGps must stay false in the
  // case that uses this block.
  const Bytes noGps = exifPayload({asciiEntry(0x010F, "   ")}, {}, {testing::gpsVersion()});
  const struct {
    const char* name;
    Bytes file;
    PhotoMetadata expected;
  } cases[] = {
      {"XMP alone",
       JpegBuilder().segment(0xE1, testing::kXmpHead + std::string("\0<x:xmpmeta/>", 13)).scan().build(),
       [] {
         auto m = jpegResult();
         m.hasXmp = true;
         m.metadataBytes = 4 + 28 + 13;
         return m;
       }()},
      {"EXIF and XMP", JpegBuilder().segment(0xE1, noGps).segment(0xE1, testing::kXmpHead).scan().build(),
       [&] {
         auto m = jpegResult();
         m.hasExif = m.hasXmp = true;
         m.cameraMake = "";  // a make of spaces trims to empty, which is not absent
         m.metadataBytes = (4 + std::ssize(noGps)) + (4 + 28);
         return m;
       }()},
      {"IPTC, empty comment, two frames, short frame",
       JpegBuilder()
           .segment(0xED, "Photoshop 3.0")
           .segment(0xFE, "")
           .frame(100, 50)
           .frame(300, 200, 0xC2)
           .segment(0xC4, Bytes(20, 0))       // DHT is no frame header
           .segment(0xC1, Bytes{8, 0, 1, 0})  // 8 bytes in all: too short, passed over
           .scan()
           .build(),
       [] {
         // The second frame's 300x200 is expected, not the first one's 100x50, and the short frame
         // after it must not clear or replace that size. The empty comment still sets its flag and
         // costs its 4 bytes; "Photoshop 3.0" costs 4 + 13.
         auto m = jpegResult();
         m.hasIptc = m.hasComment = true;
         m.width = 300;
         m.height = 200;
         m.metadataBytes = (4 + 13) + 4;
         return m;
       }()},
      {"only a short frame", JpegBuilder().segment(0xC0, Bytes{8, 0, 1, 0}).scan().build(), jpegResult()},
      {"APP13 of another kind", JpegBuilder().segment(0xED, "Adobe_CM").scan().build(),
       [] {
         // An APP13 segment without the Photoshop head raises no flag, yet its 4 + 8 = 12 bytes
         // count as metadata. A file can therefore have metadata bytes and no flag set.
         auto m = jpegResult();
         m.metadataBytes = 12;
         return m;
       }()},
  };
  for (const auto& c : cases) EXPECT_EQ(analyzePhotoBytes(c.file), c.expected) << c.name;
}

/// A JPEG whose EXIF block holds the given primary, Exif and GPS entries.
Bytes jpegWithExif(std::vector<testing::TiffEntry> image, const std::vector<testing::TiffEntry>& exif = {},
                   const std::vector<testing::TiffEntry>& gps = {}) {
  return JpegBuilder().segment(0xE1, exifPayload(std::move(image), exif, gps)).frame(2, 2).scan().build();
}

// The stored type does not decide whether a value is text, its bytes do. One unusable value leaves
// its own field absent without spoiling the others: the make is read although model and date are
// not.
TEST(Analysis, CameraAndDateStoredAsOtherTypesAreTextOnlyWhenTheirBytesAreUtf8) {
  constexpr std::uint16_t kUndefined = 7, kShort = 3;
  // An UNDEFINED value takes one byte per unit, so the count equals the number of bytes. Unlike
  // asciiEntry, no closing zero is added, which lets a case place its own zero byte or leave it
  // out.
  const auto undefinedEntry = [&](std::uint16_t tag, std::string_view bytes) {
    return testing::TiffEntry{tag, kUndefined, static_cast<std::uint32_t>(bytes.size()), bytesOf(bytes)};
  };
  // The explicit length 9 keeps "junk" in the entry; without it the string would end at the zero
  // byte and the cut would not be tested. The two numbers are little-endian: E0 07 is 2016 and 05
  // 00 is 5.
  const PhotoMetadata m = analyzePhotoBytes(jpegWithExif(
      {undefinedEntry(0x010F, std::string("Acme\0junk", 9)),                     // text up to the zero byte
       undefinedEntry(0x0110, "\x4d\x6f\xff\xfe\x01")},                          // not UTF-8: absent
      {testing::TiffEntry{0x9003, kShort, 2, Bytes{0xE0, 0x07, 0x05, 0x00}}}));  // numbers 2016 and 5
  EXPECT_EQ(m.cameraMake, "Acme");
  EXPECT_EQ(m.cameraModel, std::nullopt);
  EXPECT_EQ(m.dateTaken, std::nullopt);
}

TEST(Analysis, AnyGpsTagButTheVersionCountsAsAPositionEvenOneTheReaderDoesNotKnow) {
  // 0x001F (horizontal positioning error) is newer than the reader's tag table; 0x00F0 is no tag.
  for (const std::uint16_t tag : {std::uint16_t{0x001F}, std::uint16_t{0x00F0}}) {
    // A well-formed rational, 5/1 in little-endian order, so the tag number is the one unusual
    // thing about the entry.
    const testing::TiffEntry unknown{tag, testing::kTiffRational, 1, Bytes{5, 0, 0, 0, 1, 0, 0, 0}};
    EXPECT_TRUE(
        analyzePhotoBytes(jpegWithExif({asciiEntry(0x010F, "A")}, {}, {testing::gpsVersion(), unknown}))
            .hasGps)
        << tag;
  }
  // The counterpart without the extra tag: a GPS directory that exists but says nothing beyond its
  // version is no position.
  EXPECT_FALSE(
      analyzePhotoBytes(jpegWithExif({asciiEntry(0x010F, "A")}, {}, {testing::gpsVersion()})).hasGps);
}

// These spaces take two or three bytes each in UTF-8, so trimming has to go by whole characters.
// The last case guards the other side: a lone accented letter, also two bytes long, must come
// through untouched.
TEST(Analysis, CameraTextsAreTrimmedOfUnicodeWhiteSpace) {
  const struct {
    std::string stored, expected;
  } cases[] = {
      {"\u00A0Acme\u00A0", "Acme"},
      {"\u3000M\u2003", "M"},
      {" \t\u2028Caf\u00E9 Optik\u202F\u205F\n", "Caf\u00E9 Optik"},  // inner space kept
      {"\u00A0\u3000 ", ""},
      {"\u00E9", "\u00E9"},
  };
  for (const auto& c : cases) {
    const PhotoMetadata m = analyzePhotoBytes(jpegWithExif({asciiEntry(0x010F, c.stored)}));
    // An absent make would not equal an empty string, so the case of nothing but spaces also
    // proves that the field is present.
    EXPECT_EQ(m.cameraMake, c.expected) << c.stored;
  }
}

TEST(Analysis, DamagedExifKeepsTheFlagAndGivesNoValues) {
  // A big-endian TIFF header whose directory offset is 0xFFFFFFF0, far past the 200 bytes of the
  // payload. Adding 16 to that offset in 32 bits wraps round to 0, so a bounds check done by such
  // a sum could be fooled.
  Bytes damaged = bytesOf(std::string("Exif\0\0MM\0\x2A\xFF\xFF\xFF\xF0", 14));
  damaged.resize(200, 0xEE);
  const Bytes file = JpegBuilder().segment(0xE1, damaged).frame(7, 5).scan().build();
  const PhotoMetadata m = analyzePhotoBytes(file);
  EXPECT_TRUE(m.hasExif);
  EXPECT_FALSE(m.hasGps);
  EXPECT_FALSE(m.cameraMake || m.cameraModel || m.dateTaken);
  // The frame size comes from its own segment, so broken EXIF must not stop the walk before it
  // gets there.
  EXPECT_EQ(m.width, 7);
}

// A PNG chunk costs 12 bytes besides its data: length, type and CRC, 4 each. The sum is thus 14
// for eXIf and 17 for tEXt, and IHDR and IEND stay out of it. The width of 70000 does not fit in
// 16 bits.
TEST(Analysis, PngReportsTextChunksEXifAsExifAndIhdr) {
  PhotoMetadata expected;
  expected.isPng = true;
  expected.format = PhotoFormat::png;
  expected.hasText = true;
  expected.hasExif = true;  // "MM" alone: EXIF, though no field can be read from it
  expected.width = 70000;
  expected.height = 3;
  expected.metadataBytes = 12 + 2 + 12 + 5;
  const Bytes withExif =
      PngBuilder().ihdr(70000, 3).chunk("eXIf", "MM").chunk("tEXt", std::string("a\0bcd", 5)).iend().build();
  EXPECT_EQ(analyzePhotoBytes(withExif), expected);

  // IHDR data should be 13 bytes long; with 12 the file still counts as a PNG, but width and
  // height stay absent rather than being read from the part that is there.
  PhotoMetadata shortIhdr;
  shortIhdr.isPng = true;
  shortIhdr.format = PhotoFormat::png;
  EXPECT_EQ(analyzePhotoBytes(PngBuilder().chunk("IHDR", Bytes(12, 1)).iend().build()), shortIhdr);
}

// A file that cannot be opened gives empty bytes and no error here, so a wrong name shows up later
// as an "unsupported" result.
Bytes readFixture(const std::string& name) {
  std::ifstream in(std::string(CLARVO_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The size is fixed at 64x48, that of the fixtures this is used with. Neither isJpeg nor isPng is
// set, as HEIC and AVIF are told apart by `format`, and metadataBytes is left for the caller to
// deal with.
PhotoMetadata heifResult(PhotoFormat format, bool exif, bool xmp, bool gps,
                         std::optional<std::string> make = {}, std::optional<std::string> model = {},
                         std::optional<std::string> date = {}) {
  PhotoMetadata m;
  m.format = format;
  m.hasExif = exif;
  m.hasXmp = xmp;
  m.hasGps = gps;
  m.cameraMake = std::move(make);
  m.cameraModel = std::move(model);
  m.dateTaken = std::move(date);
  m.width = 64;
  m.height = 48;
  return m;
}

// hasExif must be true in every case, so renderingOnly adds to that flag and does not replace it.
// A comment, a text chunk or a camera name next to the orientation is enough to turn it off.
TEST(Analysis, AnExifBlockHoldingTheOrientationAloneIsToldApartAndOnlyWhenItIsAllThereIs) {
  const Bytes tiff = orientationTiff(6);
  // The first 6 bytes, "Exif" and two zeros, are dropped because the WebP chunk takes the bare
  // TIFF; the JPEG case puts the head back. The block holds an orientation as well, so the make
  // alone accounts for the different answer.
  const Bytes withMake = [] {
    const Bytes payload = exifPayload({asciiEntry(0x010F, "Maker"), {0x0112, 3, 1, Bytes{6, 0}}});
    return Bytes(payload.begin() + 6, payload.end());
  }();
  const struct Case {
    const char* what;
    Bytes file;
    bool renderingOnly;
  } cases[] = {
      {"JPEG", JpegBuilder().raw(orientationSegment(6)).frame(4, 4).scan().build(), true},
      {"JPEG with a comment",
       JpegBuilder().raw(orientationSegment(6)).segment(0xFE, "c").frame(4, 4).scan().build(), false},
      {"JPEG with a camera",
       JpegBuilder().segment(0xE1, detail::withExifHead(withMake)).frame(4, 4).scan().build(), false},
      {"PNG", PngBuilder().ihdr(1, 1).raw(orientationPngChunk(6)).chunk("IDAT", "x").iend().build(), true},
      {"PNG with text",
       PngBuilder()
           .ihdr(1, 1)
           .raw(orientationPngChunk(6))
           .chunk("tEXt", "a\0b")
           .chunk("IDAT", "x")
           .iend()
           .build(),
       false},
      {"WebP", testing::WebpBuilder().vp8x(0x08, 4, 2).vp8(4, 2).chunk("EXIF", tiff).build(), true},
      {"WebP with a camera",
       testing::WebpBuilder().vp8x(0x08, 4, 2).vp8(4, 2).chunk("EXIF", withMake).build(), false},
  };
  for (const Case& c : cases) {
    const PhotoMetadata m = analyzePhotoBytes(c.file);
    EXPECT_TRUE(m.hasExif) << c.what;
    EXPECT_EQ(m.renderingOnly, c.renderingOnly) << c.what;
  }
}

// The keyword by itself proves nothing: the profile has to decode. Damaged hex under an EXIF
// keyword and a colour profile both leave the three flags false, while hasText is true in each
// case because the chunk is text whatever it holds.
TEST(Analysis, PngRawProfilesAndXmpTextGiveTheFlagsOfWhatTheyHold) {
  const Bytes exif = exifPayload({asciiEntry(0x010F, "NIKON"), asciiEntry(0x0110, "D70")}, {},
                                 {testing::gpsVersion(), testing::gpsLatitude()});
  const auto text = [](std::string_view keyword, const std::string& value) {
    Bytes chunk = bytesOf(keyword);
    chunk.push_back(0);
    append(chunk, bytesOf(value));
    return chunk;
  };
  // The five zeros end the keyword, say "not compressed" with its method byte, and close an empty
  // language tag and an empty translated keyword. The XMP must start right after them.
  Bytes itxt = bytesOf("XML:com.adobe.xmp");
  append(itxt, Bytes{0, 0, 0, 0, 0});
  append(itxt, bytesOf("<x:xmpmeta/>"));
  // Here two zeros suffice: the end of the keyword and the compression method. The zlib stream
  // follows at once.
  Bytes ztxt = bytesOf("Raw profile type iptc");
  append(ztxt, Bytes{0, 0});
  append(ztxt, testing::storedZlib(
                   testing::rawProfileText("iptc", Bytes{0x1C, 2, 90, 0, 5, 'P', 'a', 'r', 'i', 's'})));
  const struct Case {
    const char* what;
    Bytes chunk;
    const char* type;
    bool exif, xmp, iptc;
  } cases[] = {
      {"EXIF in hex", text("Raw profile type exif", testing::rawProfileText("exif", exif)), "tEXt", true,
       false, false},
      {"EXIF without its head",
       text("Raw profile type APP1", testing::rawProfileText("APP1", Bytes(exif.begin() + 6, exif.end()))),
       "tEXt", true, false, false},
      {"IPTC compressed", ztxt, "zTXt", false, false, true},
      {"XMP text", itxt, "iTXt", false, true, false},
      {"damaged hex", text("Raw profile type exif", "\nexif\n 9\nzz"), "tEXt", false, false, false},
      {"a colour profile", text("Raw profile type icc", testing::rawProfileText("icc", Bytes(16, 1))), "tEXt",
       false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PhotoMetadata m =
        analyzePhotoBytes(PngBuilder().ihdr(4, 2).chunk(c.type, c.chunk).chunk("IDAT", "x").iend().build());
    EXPECT_TRUE(m.hasText);
    EXPECT_EQ(m.hasExif, c.exif);
    EXPECT_EQ(m.hasXmp, c.xmp);
    EXPECT_EQ(m.hasIptc, c.iptc);
    // Cases with readable EXIF share one block, with or without its head, so make and position are
    // expected exactly when the EXIF flag is.
    EXPECT_EQ(m.cameraMake, c.exif ? std::optional<std::string>("NIKON") : std::nullopt);
    EXPECT_EQ(m.hasGps, c.exif);
  }
}

// Ties two parts of the engine together: the number shown to a user must equal what stripping
// saves. The names come from listing the directory, so a new fixture is covered without a change
// here.
TEST(Analysis, MetadataBytesAreWhatTheDefaultStripRemovesInEveryFormat) {
  // A HEIF item goes with its entries in the meta box's tables, not its bytes alone.
  for (const std::string& name :
       std::filesystem::directory_iterator(CLARVO_FIXTURE_DIR) |
           std::views::transform([](const auto& e) { return e.path().filename().string(); })) {
    SCOPED_TRACE(name);
    const Bytes bytes = readFixture(name);
    const PhotoMetadata m = analyzePhotoBytes(bytes);
    if (m.unsupported) continue;
    EXPECT_EQ(m.metadataBytes, std::ssize(bytes) - std::ssize(StripOps::stripByType(bytes)));
  }
}

TEST(Analysis, HeifFlagsComeFromThePrimarysExifItemAndTheXmpItems) {
  struct Case {
    const char* file;
    PhotoMetadata expected;
  };
  const Case cases[] = {
      {"camera.heic",
       heifResult(PhotoFormat::heic, true, true, true, "FixtureCam", "FC-300", "2024:05:17 09:30:00")},
      {"camera.avif",
       heifResult(PhotoFormat::avif, true, true, true, "FixtureCam", "FC-300", "2024:05:17 09:30:00")},
      {"alpha.heic", heifResult(PhotoFormat::heic, true, false, true)},
      {"plain.heic", heifResult(PhotoFormat::heic, false, false, false)},
  };
  for (const Case& c : cases) {
    PhotoMetadata m = analyzePhotoBytes(readFixture(c.file));
    // The exact count depends on the fixture's tables and is checked by the strip comparison
    // above. Here it only has to be positive when a flag is set and zero otherwise, and it is then
    // cleared so that the rest can be compared whole.
    EXPECT_EQ(m.hasExif || m.hasXmp, m.metadataBytes > 0) << c.file;
    m.metadataBytes = 0;
    EXPECT_EQ(m, c.expected) << c.file;
  }
}

// The item starts with a 4-byte big-endian offset, counted from the end of that field to the TIFF
// header. With offset 2 the TIFF is at byte 4 + 2 = 6, with 6 at byte 10. An offset of 0x1000 =
// 4096 lies past the item, and a 2-byte item cannot even hold the field; both keep hasExif and
// give no values.
TEST(Analysis, HeifExifOffsetIsHonouredAndCheckedBeforeUse) {
  const Bytes tiff = [] {
    const Bytes payload =
        exifPayload({asciiEntry(0x010F, "Acme")}, {}, {testing::gpsVersion(), testing::gpsLatitude()});
    return Bytes(payload.begin() + 6, payload.end());  // without "Exif\0\0"
  }();
  struct Case {
    const char* name;
    Bytes item;
    bool read;
  };
  const auto item = [&](Bytes head) {
    head.insert(head.end(), tiff.begin(), tiff.end());
    return head;
  };
  const Case cases[] = {
      {"TiffRightAfterTheOffset", item({0, 0, 0, 0}), true},
      {"PaddingBeforeTheTiff", item({0, 0, 0, 2, 0xEE, 0xEE}), true},
      {"ExifHeaderBeforeTheTiff", item({0, 0, 0, 6, 'E', 'x', 'i', 'f', 0, 0}), true},
      {"OffsetPastTheItem", item({0, 0, 0x10, 0}), false},
      {"ItemShorterThanItsOffset", Bytes{0, 0}, false},
  };
  for (const Case& c : cases) {
    testing::HeifBuilder b;
    b.items = {{1, "hvc1", "", bytesOf("PICTURE")}, {2, "Exif", "", c.item}};
    // Item 2 is declared to describe item 1, the picture. The flags are taken from the Exif item
    // belonging to the primary picture, so the link is part of the setup.
    b.references = {{"cdsc", 2, {1}}};
    const PhotoMetadata m = analyzePhotoBytes(b.build());
    EXPECT_TRUE(m.hasExif) << c.name;
    EXPECT_FALSE(m.unsupported) << c.name;
    EXPECT_EQ(m.cameraMake, c.read ? std::optional<std::string>("Acme") : std::nullopt) << c.name;
    EXPECT_EQ(m.hasGps, c.read) << c.name;
  }
}

TEST(AnalysisOfHeif, MetadataItemsAreReadWhereverTheFileKeepsThem) {
  const Bytes exif = [] {
    const Bytes payload =
        exifPayload({asciiEntry(0x010F, "Acme")}, {}, {testing::gpsVersion(), testing::gpsLatitude()});
    Bytes item = {0, 0, 0, 0};
    item.insert(item.end(), payload.begin() + 6, payload.end());
    return item;
  }();
  struct Case {
    const char* name;
    std::function<void(testing::HeifBuilder&)> change;
  };
  // Each case alters one thing in an otherwise ordinary file. The first gives items a data
  // reference index of 1 in place of 0, the plain "this file". The other two use old item entries,
  // which have no item type field, so the XMP has to be known by its content type.
  const Case cases[] = {
      {"ThroughADataReferenceToThisFile",
       [](testing::HeifBuilder& b) {
         b.dataReferences = {{}};
         for (auto& item : b.items) item.dataReference = 1;
       }},
      {"XmpInAnInfeOfVersion1", [](testing::HeifBuilder& b) { b.items[2].infeVersion = 1; }},
      {"XmpInAnInfeOfVersion0", [](testing::HeifBuilder& b) { b.items[2].infeVersion = 0; }},
  };
  for (const Case& c : cases) {
    testing::HeifBuilder b;
    b.items = {{1, "hvc1", "", bytesOf("PICTURE")},
               {2, "Exif", "", exif},
               {3, "mime", "application/rdf+xml", bytesOf("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>")}};
    b.references = {{"cdsc", 2, {1}}, {"cdsc", 3, {1}}};
    // The change has to come after the items are filled in, since the cases modify or index into
    // that list.
    c.change(b);
    const PhotoMetadata m = analyzePhotoBytes(b.build());
    EXPECT_EQ(m.cameraMake, std::optional<std::string>("Acme")) << c.name;
    EXPECT_TRUE(m.hasGps) << c.name;
    EXPECT_TRUE(m.hasXmp) << c.name;
  }
}

/// Files the header-only reading must agree on with the whole-file analysis.
std::vector<Bytes> sampleFiles() {
  // Supported and refused files are mixed on purpose, down to a single byte and none at all: both
  // ways of reading must agree on refusals too. The large JPEG and PNG carry far more image data
  // than headers, which the read count below depends on.
  return {
      readFixture("camera.heic"),
      readFixture("camera.avif"),
      workedExample(),
      JpegBuilder()
          .padded(0xE1, std::string("Exif\0\0", 6), 60000)
          .padded(0xE2, "ICC", 50000)
          .frame(9, 8)
          .scan(300000)
          .build(),
      JpegBuilder().segment(0xFE, "no scan").frame(3, 3).markerOnly(0xD9).build(),
      JpegBuilder().segment(0xE1, "Exif").build(),
      PngBuilder().ihdr(640, 480).chunk("iTXt", "x").chunk("IDAT", Bytes(200000, 7)).iend().build(),
      PngBuilder().ihdr(1, 1).iend().raw({1}).build(),
      bytesOf("text"),
      {0xFF},
      {},
  };
}

TEST(AnalysisOfFiles, ReadsOnlyTheHeadersAndAgreesWithTheWholeFileAnalysis) {
  for (const Bytes& file : sampleFiles()) {
    std::int64_t bytesRead = 0;
    const ReadAt read = [&](std::int64_t offset, std::span<std::uint8_t> out) {
      // The size is compared with what remains after the offset, so no sum can overflow, and an
      // offset past the end leaves a negative remainder that fails even an empty read. A read
      // succeeds in full or not at all.
      if (offset < 0 || std::ssize(out) > std::ssize(file) - offset) return false;
      std::memcpy(out.data(), file.data() + offset, out.size());
      bytesRead += std::ssize(out);
      return true;
    };
    ByteSource source = ByteSource::reader(read, std::ssize(file));
    EXPECT_EQ(detail::analyzeSource(source), analyzePhotoBytes(file)) << file.size();
    // Small files may well be read whole, so the limit applies only where image data dominates.
    // For the PNG with 200000 bytes of IDAT, half the file is about 100000, which rules out
    // reading that chunk through.
    if (file.size() > 150000) {
      EXPECT_LT(bytesRead, std::ssize(file) / 2) << "reads the headers, not the image data";
    }
  }
}

// The step grows with the size, giving at most 97 cuts for a large file and every possible cut for
// one under 97 bytes. The source is still told the full size, so the loss is noticed only when a
// read fails.
TEST(AnalysisOfFiles, AFileThatShrinksWhileReadGivesNothingOrTheTruth) {
  for (const Bytes& file : sampleFiles()) {
    // Every read ending past `cut` fails, as when the file is truncated during the analysis.
    for (std::int64_t cut = 0; cut < std::ssize(file); cut += 1 + std::ssize(file) / 97) {
      const ReadAt shrunk = [&](std::int64_t offset, std::span<std::uint8_t> out) {
        if (offset < 0 || std::ssize(out) > cut - offset) return false;
        std::memcpy(out.data(), file.data() + offset, out.size());
        return true;
      };
      ByteSource source = ByteSource::reader(shrunk, std::ssize(file));
      const auto result = detail::analyzeSource(source);
      // An empty result is accepted for any cut. What must not happen is a partial one, such as
      // EXIF found but the size missing, or a good photo called unsupported because a read failed.
      if (result) {
        EXPECT_EQ(*result, analyzePhotoBytes(file)) << "cut at " << cut;
      }
    }
  }
}

TEST(AnalysisOfFiles, ReadsFilesFromDisk) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("clarvo-analysis-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  int index = 0;
  for (const Bytes& file : sampleFiles()) {
    const fs::path path = dir / ("sample" + std::to_string(index++));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the analyzer opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::ssize(file));
    EXPECT_EQ(analyzePhotoFile(path.string()), analyzePhotoBytes(file)) << path;
  }
  // A missing file and a directory give no result at all, unlike the empty sample above, which can
  // be read and is reported as unsupported.
  EXPECT_EQ(analyzePhotoFile((dir / "missing.jpg").string()), std::nullopt);
  EXPECT_EQ(analyzePhotoFile(dir.string()), std::nullopt);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace clarvo
