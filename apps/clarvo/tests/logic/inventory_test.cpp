/*
 * Checks how embedded photo metadata is turned into a list of named, classified and grouped items
 * plus a decoded position. Input comes from stored fixture files or is assembled byte by byte with
 * the JPEG and PNG builders, then goes through listPhotoMetadataBytes, or through
 * listPhotoMetadata where reads have to be counted or made to fail. The resulting inventory is
 * flattened into Row values, so a whole listing can be compared at once, order included. XMP
 * packets, GPS values and text shortening are also tested by direct calls into the detail
 * functions, without a container around them. The tests share no mutable state, so they can run in
 * whatever order is chosen.
 */
#include "inventory.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "fixtures.hpp"
#include "inventory_detail.hpp"
#include "operations.hpp"

namespace clarvo {
namespace {

using testing::append;
using testing::asciiEntry;
using testing::bytesOf;
using ::testing::Contains;
using testing::exifPayload;
using ::testing::IsEmpty;
using testing::JpegBuilder;
using testing::kTiffRational;
using testing::PngBuilder;
using testing::TiffEntry;

/// What an item says, in one comparable row.
struct Row {
  // A row carries four fields of an InventoryItem. Form, size and the shortened flag are left out,
  // so a test that cares about them has to look at the item itself.
  InventoryGroup group;
  InventoryKind kind;
  std::string name;
  std::string value;
  // Memberwise equality is what Contains and the whole-vector comparisons rely on; a field added
  // to Row becomes part of those checks at once.
  friend bool operator==(const Row&, const Row&) = default;
};

// GoogleTest finds this operator by argument-dependent lookup and uses it in failure messages.
// Without it a mismatch would be printed as raw bytes. The enums appear as their numeric values.
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "{group " << static_cast<int>(r.group) << ", kind " << static_cast<int>(r.kind) << ", '"
            << r.name << "' = '" << r.value << "'}";
}

std::vector<Row> rowsOf(const PhotoInventory& inventory) {
  std::vector<Row> rows;
  // Keeps the inventory's own order, so comparing the result with a vector also checks the order
  // in which items were listed.
  for (const InventoryItem& i : inventory.items) rows.push_back({i.group, i.kind, i.name, i.value});
  return rows;
}

std::vector<Row> rowsIn(const PhotoInventory& inventory, InventoryGroup group) {
  std::vector<Row> rows;
  // The temporary vector lives until the loop ends, because a range-for binds it to a reference.
  // Filtering keeps the relative order within the group.
  for (const Row& r : rowsOf(inventory)) {
    if (r.group == group) rows.push_back(r);
  }
  return rows;
}

Bytes readFixture(const std::string& name) {
  // Binary mode prevents newline translation, and streambuf iterators do not skip whitespace, so
  // the bytes arrive exactly as stored. A file that cannot be opened gives empty Bytes, not an
  // error.
  std::ifstream in(std::string(CLARVO_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Low byte first, whatever the host's byte order: 0x00100020 becomes 20 00 10 00.
Bytes le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

TiffEntry rationals(std::uint16_t tag,
                    std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> values) {
  // Numerator and denominator are written as consecutive 32-bit values, so a pair takes eight
  // bytes. The entry's count is the number of pairs, not of bytes: three pairs give count 3 and 24
  // bytes of data.
  Bytes v;
  for (const auto& [n, d] : values) {
    append(v, le32(n));
    append(v, le32(d));
  }
  return {tag, kTiffRational, static_cast<std::uint32_t>(values.size()), v};
}

// Puts the payload in an APP1 segment (0xE1) ahead of a small frame and scan, so the test goes
// through the JPEG walk and not just the EXIF reader.
PhotoInventory inventoryOfJpeg(const Bytes& exif) {
  return listPhotoMetadataBytes(JpegBuilder().segment(0xE1, exif).frame(8, 8).scan().build());
}

/// An XMP packet's properties as rows.
std::vector<Row> xmpRows(std::string_view packet) {
  PhotoInventory inventory;
  // The collector writes into the inventory it was given, so that has to be declared first and
  // outlive it. Rows are read while the collector still exists, which means listXmp must have
  // stored its items by the time it returns.
  detail::InventoryCollector out(inventory);
  detail::listXmp(packet, out);
  return rowsOf(inventory);
}

constexpr auto kImage = InventoryGroup::exifImage;
constexpr auto kPhoto = InventoryGroup::exifPhoto;
constexpr auto kGps = InventoryGroup::exifGps;
constexpr auto kXmp = InventoryGroup::xmp;
constexpr auto kIptc = InventoryGroup::iptc;
constexpr auto kOther = InventoryKind::other;

TEST(PhotoInventory, ACameraPhotoListsEveryKindOfMetadataWithWhatIdentifiesMarked) {
  const PhotoInventory inventory = listPhotoMetadataBytes(readFixture("identity.jpg"));
  const std::vector<Row> rows = rowsOf(inventory);
  // These rows are a required subset: the fixture may yield others too. Between them they cover a
  // value from each metadata block the photo carries, together with the kind that tells
  // identifying data from the rest.
  const Row expected[] = {
      {kImage, InventoryKind::camera, "Make", "FixtureCam"},
      {kImage, InventoryKind::camera, "Model", "FC-200"},
      {kImage, InventoryKind::software, "Software", "FixtureFirmware 1.2"},
      {kImage, InventoryKind::owner, "Artist", "Ada Example"},
      {kImage, InventoryKind::owner, "Copyright", "(c) Ada Example"},
      {kImage, kOther, "XResolution", "1"},
      {kPhoto, kOther, "ExposureTime", "1/125"},
      {kPhoto, kOther, "FNumber", "2.8"},
      {kPhoto, kOther, "ExifVersion", "0232"},
      {kPhoto, InventoryKind::date, "DateTimeOriginal", "2024:05:17 09:30:00"},
      {kPhoto, InventoryKind::serial, "BodySerialNumber", "SN-0042"},
      {kPhoto, InventoryKind::lens, "LensModel", "FixtureLens 35mm"},
      {kGps, kOther, "GPSVersionID", "2, 3, 0, 0"},
      {kGps, InventoryKind::location, "GPSLatitudeRef", "S"},
      {kGps, InventoryKind::location, "GPSAltitudeRef", "1"},
      {kXmp, InventoryKind::owner, "dc:creator", "Ada Example, Bo Example"},
      {kXmp, kOther, "dc:subject", "harbour, dawn"},
      {kXmp, kOther, "dc:title", "Harbour & Dawn"},
      {kXmp, InventoryKind::location, "photoshop:City", "Sydney"},
      {kXmp, InventoryKind::software, "xmp:CreatorTool", "FixtureEdit 3"},
      {kXmp, InventoryKind::software, "x:xmptk", "Image::ExifTool 12.57"},
      {kXmp, InventoryKind::owner, "Iptc4xmpCore:CreatorContactInfo/Iptc4xmpCore:CiAdrCity", "Newtown"},
      {kIptc, kOther, "Keywords", "harbour, dawn"},
      {kIptc, InventoryKind::owner, "By-line", "Ada Example"},
      {kIptc, InventoryKind::location, "City", "Sydney"},
      {InventoryGroup::comment, kOther, "", "from the ferry"},
  };
  // Contains ignores position, so order is checked separately below. An omitted count of zero
  // shows that the item limit did not hide anything.
  for (const Row& row : expected) EXPECT_THAT(rows, Contains(row));
  EXPECT_EQ(inventory.omitted, 0u);
  // Groups come in their order, whatever the order of the segments in the file.
  EXPECT_TRUE(std::is_sorted(inventory.items.begin(), inventory.items.end(),
                             [](const auto& a, const auto& b) { return a.group < b.group; }));

  ASSERT_TRUE(inventory.gps);
  // The fatal assertion has to come before the dereferences below, since reading an empty optional
  // would be undefined behaviour.
  ASSERT_TRUE(inventory.gps->latitude && inventory.gps->longitude && inventory.gps->altitudeMetres);
  EXPECT_EQ(inventory.gps->latitude->hemisphere, Hemisphere::south);
  // The sign comes from the hemisphere: south and west give negative degrees. In the same way the
  // altitude is negative because GPSAltitudeRef is 1.
  EXPECT_NEAR(inventory.gps->latitude->signedDegrees(), -33.8568, 1e-4);
  EXPECT_EQ(inventory.gps->longitude->hemisphere, Hemisphere::west);
  EXPECT_NEAR(inventory.gps->longitude->signedDegrees(), -151.2153, 1e-4);
  EXPECT_DOUBLE_EQ(*inventory.gps->altitudeMetres, -12.5);
}

TEST(PhotoInventory, HeifAndAvifListTheirExifAndXmpItemsAndThePosition) {
  // Both files must give the same rows and latitude, so one set of expectations serves for the two
  // formats; the trace tells which one failed.
  for (const char* name : {"camera.heic", "camera.avif"}) {
    SCOPED_TRACE(name);
    const PhotoInventory inventory = listPhotoMetadataBytes(readFixture(name));
    const std::vector<Row> rows = rowsOf(inventory);
    for (const Row& row : {Row{kImage, InventoryKind::camera, "Make", "FixtureCam"},
                           Row{kPhoto, InventoryKind::date, "DateTimeOriginal", "2024:05:17 09:30:00"},
                           Row{kGps, InventoryKind::location, "GPSLatitudeRef", "N"},
                           Row{kXmp, InventoryKind::owner, "dc:creator", "Ada Example"}})
      EXPECT_THAT(rows, Contains(row));
    ASSERT_TRUE(inventory.gps && inventory.gps->latitude);
    EXPECT_NEAR(inventory.gps->latitude->signedDegrees(), 48.8584, 1e-4);
  }
  // A cleaned file gives nothing away.
  EXPECT_TRUE(listPhotoMetadataBytes(StripOps::stripByType(readFixture("camera.heic"))).items.empty());
}

TEST(PhotoInventory, APngListsItsTextChunksItsExifAndItsCompressedTextInflated) {
  const PhotoInventory inventory = listPhotoMetadataBytes(readFixture("editor.png"));
  EXPECT_THAT(rowsOf(inventory), Contains(Row{kImage, InventoryKind::camera, "Make", "FixtureCam"}));
  std::string description = "a long description";  // shown without the trailing space
  // Seven more copies follow the first, giving eight phrases of 18 characters joined by single
  // spaces: 18 + 7 * 19 = 151 characters. The value must appear whole, with no ellipsis.
  for (int i = 1; i < 8; ++i) description += " a long description";
  // Within the group this is an exact comparison: an extra, missing or reordered text chunk fails
  // it.
  EXPECT_THAT(
      rowsIn(inventory, InventoryGroup::pngText),
      (std::vector<Row>{{InventoryGroup::pngText, InventoryKind::software, "Software", "FixturePaint 2.0"},
                        {InventoryGroup::pngText, kOther, "Description", description},
                        {InventoryGroup::pngText, kOther, "Title", "Hafen im Morgenlicht"}}));
  EXPECT_FALSE(inventory.gps);
}

TEST(PhotoInventory, CompressedPngTextIsShownAndWhatCannotBeInflatedIsSized) {
  // zlib's "Hello, Hello, Hello, Hello!", and the same stream with a wrong check.
  const Bytes stream = {0x78, 0xDA, 0xF3, 0x48, 0xCD, 0xC9, 0xC9, 0xD7, 0x51,
                        0xF0, 0xC0, 0xA4, 0x14, 0x01, 0x7D, 0x2C, 0x08, 0xD6};
  Bytes damaged = stream;
  // A zlib stream ends with an Adler-32 checksum. Flipping one bit there leaves the deflate data
  // decodable but makes the check fail, so the test shows that text with a bad checksum is
  // withheld and not displayed.
  damaged.back() ^= 1;
  const auto ztxt = [](const std::string& keyword, const Bytes& data) {
    Bytes chunk = bytesOf(keyword);
    append(chunk, Bytes{0, 0});  // keyword end, method 0
    append(chunk, data);
    return chunk;
  };
  // The kind follows from the keyword, not the text: the same stream is listed as owner under
  // Author and as other under Comment.
  Bytes itxt = bytesOf("Author");
  append(itxt, Bytes{0, 1, 0, 0, 0});  // keyword end, compressed, method 0, no language, no translation
  append(itxt, stream);
  const auto inventory = listPhotoMetadataBytes(PngBuilder()
                                                    .ihdr(1, 1)
                                                    .chunk("zTXt", ztxt("Comment", stream))
                                                    .chunk("iTXt", itxt)
                                                    .chunk("zTXt", ztxt("Broken", damaged))
                                                    .chunk("IDAT", "x")
                                                    .iend()
                                                    .build());
  EXPECT_EQ(rowsIn(inventory, InventoryGroup::pngText),
            (std::vector<Row>{
                {InventoryGroup::pngText, kOther, "Comment", "Hello, Hello, Hello, Hello!"},
                {InventoryGroup::pngText, InventoryKind::owner, "Author", "Hello, Hello, Hello, Hello!"},
                {InventoryGroup::pngText, kOther, "Broken", ""}}));
  // The damaged chunk is the last text chunk, so its item is last. It keeps its name with an empty
  // value, and the form says why there is nothing to show.
  EXPECT_EQ(inventory.items.back().form, InventoryValueForm::compressed);
  // The size counts what follows the keyword's terminator: one compression method byte plus the 18
  // bytes of the stream, 19 in all.
  EXPECT_EQ(inventory.items.back().size, static_cast<std::int64_t>(damaged.size() + 1));
}

TEST(PhotoInventory, PngTextHoldingXmpIsListedAsXmp) {
  const std::string xmp = R"(<x:xmpmeta><rdf:RDF><rdf:Description xmp:Rating="3"/></rdf:RDF></x:xmpmeta>)";
  // This keyword sends the chunk's text to the XMP parser. The packet then yields property rows in
  // the XMP group and no PNG text row of its own.
  Bytes itxt = bytesOf("XML:com.adobe.xmp");
  append(itxt, Bytes{0, 0, 0, 0, 0});  // keyword end, not compressed, method, no language, no translation
  append(itxt, bytesOf(xmp));
  Bytes text = bytesOf("Author");
  text.push_back(0);
  // The single Latin-1 byte E9 has to come out as the UTF-8 pair C3 A9, since item values are
  // UTF-8.
  append(text, bytesOf("Caf\xE9"));  // tEXt is Latin-1
  const auto inventory = listPhotoMetadataBytes(
      PngBuilder().ihdr(1, 1).chunk("iTXt", itxt).chunk("tEXt", text).chunk("IDAT", "x").iend().build());
  EXPECT_EQ(rowsOf(inventory),
            (std::vector<Row>{{kXmp, kOther, "xmp:Rating", "3"},
                              {InventoryGroup::pngText, InventoryKind::owner, "Author", "Caf\xC3\xA9"}}));
}

TEST(PhotoInventory, PngChunksAreReadOnlyAsFarAsTheyAreShownOrParsed) {
  // A text chunk of 8 MB costs its keyword and a shown value's worth; an XMP packet larger than the
  // source's window is read whole, up to the chunk limit.
  Bytes text = bytesOf("Comment");
  text.push_back(0);
  // The resize counts the keyword and its terminator, so the chunk is exactly 8,388,608 bytes
  // long.
  text.resize(8 << 20, 'x');
  Bytes itxt = bytesOf("XML:com.adobe.xmp");
  append(itxt, Bytes{0, 0, 0, 0, 0});
  // The property sits behind 200,000 spaces, so it can be found only if the reader goes on to the
  // end of the packet and does not stop at a prefix.
  append(itxt,
         bytesOf("<rdf:Description>" + std::string(200000, ' ') + "<a:last>1</a:last></rdf:Description>"));
  Bytes beyond = bytesOf("XML:com.adobe.xmp");
  append(beyond, Bytes{0, 0, 0, 0, 0});
  // The padding alone already equals the chunk limit, so the markup around it pushes the chunk
  // over. Its a:beyond property must not show up in the rows.
  append(beyond,
         bytesOf("<rdf:Description>" + std::string(kMaxInventoryChunkBytes, ' ') + "<a:beyond>1</a:beyond>"));
  const Bytes png = PngBuilder()
                        .ihdr(1, 1)
                        .chunk("tEXt", text)
                        .chunk("iTXt", itxt)
                        .chunk("iTXt", beyond)
                        .chunk("IDAT", "x")
                        .iend()
                        .build();

  std::int64_t read = 0;
  ByteSource source = ByteSource::reader(
      [&](std::int64_t offset, std::span<std::uint8_t> out) {
        // A request that runs past the end is refused instead of being answered in part, so a
        // parser that overshoots sees a failed read.
        if (static_cast<std::size_t>(offset) + out.size() > png.size()) return false;
        std::copy_n(png.begin() + offset, out.size(), out.begin());
        // Counts bytes actually delivered, repeated reads of the same range included, so rereading
        // would also use up the budget checked below.
        read += static_cast<std::int64_t>(out.size());
        return true;
      },
      static_cast<std::int64_t>(png.size()), 512);
  const auto inventory = listPhotoMetadata(source);
  ASSERT_TRUE(inventory);
  // XMP comes before PNG text although the text chunk is first in the file. The shown text is cut
  // at the value limit, and the three-byte ellipsis is added on top of that limit.
  EXPECT_EQ(rowsOf(*inventory),
            (std::vector<Row>{{kXmp, kOther, "a:last", "1"},
                              {InventoryGroup::pngText, kOther, "Comment",
                               std::string(kMaxInventoryValueBytes, 'x') + "\xE2\x80\xA6"}}));
  // The budget covers the readable XMP chunk in full, at most one chunk limit's worth for the
  // oversized one, and 64 KiB for everything else, including the little that is needed from the 8
  // MB text chunk.
  EXPECT_LT(read, static_cast<std::int64_t>(itxt.size() + kMaxInventoryChunkBytes + 64 * 1024));
}

TEST(PhotoInventory, FilesItCannotFollowListNothing) {
  for (const char* name : {"text.jpg", "truncated.jpg", "truncated.png", "plain.jpg", "plain.png"}) {
    const auto inventory = listPhotoMetadataBytes(readFixture(name));
    EXPECT_THAT(inventory.items, IsEmpty()) << name;
    EXPECT_FALSE(inventory.gps) << name;
  }
  // Empty input is a valid question with an empty answer, just like a file whose structure cannot
  // be followed.
  EXPECT_THAT(listPhotoMetadataBytes({}).items, IsEmpty());
}

TEST(PhotoInventory, AFailedReadGivesNoAnswer) {
  const Bytes bytes = readFixture("identity.jpg");
  // The first reads succeed, then the file "shrinks": the walk must not pass a guess for an answer.
  int reads = 0;
  ByteSource source = ByteSource::reader(
      [&](std::int64_t offset, std::span<std::uint8_t> out) {
        // The counter goes up first on each call, so two reads can succeed and every later one
        // fails. Small 64-byte windows make sure that the walk needs more than two.
        if (++reads > 2 || static_cast<std::size_t>(offset) + out.size() > bytes.size()) return false;
        std::copy_n(bytes.begin() + offset, out.size(), out.begin());
        return true;
      },
      static_cast<std::int64_t>(bytes.size()), 64);
  // A failed read must give no inventory at all. An empty inventory would claim that the photo has
  // no metadata, which nobody has established.
  EXPECT_FALSE(listPhotoMetadata(source));
}

TEST(PhotoInventory, AMakerNoteIsNamedWithItsSizeButNotShown) {
  // The count of 40 matches the 40 data bytes; it is the size the item has to report.
  TiffEntry note{0x927C, 7 /* UNDEFINED */, 40, Bytes(40, 0xA5)};
  // exifPayload takes the image entries first, then the photo entries, then the GPS entries. The
  // maker note goes in the second list.
  const auto inventory = inventoryOfJpeg(exifPayload({asciiEntry(0x010F, "Maker")}, {note}));
  const auto it = std::find_if(inventory.items.begin(), inventory.items.end(),
                               [](const auto& i) { return i.kind == InventoryKind::makerNote; });
  // Stops the test before the iterator is dereferenced, in case no such item was listed.
  ASSERT_NE(it, inventory.items.end());
  EXPECT_EQ(it->name, "MakerNote");
  EXPECT_EQ(it->form, InventoryValueForm::binary);
  EXPECT_EQ(it->value, "");
  EXPECT_EQ(it->size, 40);
}

TEST(PhotoInventory, ACasioQvciBlockIsNamedWithItsSizeAsAMakerNoteIs) {
  // The signature counts towards the reported size: 4 bytes of QVCI plus 60 of filler give the 64
  // expected below.
  Bytes qvci = bytesOf("QVCI");
  append(qvci, Bytes(60, 0x11));
  const auto inventory = listPhotoMetadataBytes(JpegBuilder().segment(0xE1, qvci).frame(8, 8).scan().build());
  ASSERT_EQ(inventory.items.size(), 1u);
  EXPECT_EQ(inventory.items[0].name, "Casio QVCI");
  EXPECT_EQ(inventory.items[0].kind, InventoryKind::makerNote);
  EXPECT_EQ(inventory.items[0].form, InventoryValueForm::binary);
  EXPECT_EQ(inventory.items[0].size, 64);
}

TEST(PhotoInventory, TheExifThumbnailIsNamedWithItsSize) {
  const auto inventory = listPhotoMetadataBytes(readFixture("camera.jpg"));
  const auto rows = rowsIn(inventory, InventoryGroup::exifThumbnail);
  EXPECT_THAT(rows, Contains(Row{InventoryGroup::exifThumbnail, kOther, "XResolution", "72"}));
  // The thumbnail is represented by the tag that points to it. That tag's own value is an offset,
  // which would tell a reader nothing, so the item is marked binary and carries the picture's
  // length as its size.
  const auto it = std::find_if(inventory.items.begin(), inventory.items.end(),
                               [](const auto& i) { return i.name == "JPEGInterchangeFormat"; });
  ASSERT_NE(it, inventory.items.end());
  EXPECT_EQ(it->group, InventoryGroup::exifThumbnail);
  EXPECT_EQ(it->form, InventoryValueForm::binary);
  EXPECT_EQ(it->size, 360);
}

TEST(PhotoInventory, NothingIsInventedForATagTheFileLacks) {
  // libexif, left to follow the standard, adds ExifVersion, ColorSpace and more to a bare block.
  const auto inventory = inventoryOfJpeg(exifPayload({asciiEntry(0x010F, "OnlyMake")}));
  EXPECT_EQ(rowsOf(inventory), (std::vector<Row>{{kImage, InventoryKind::camera, "Make", "OnlyMake"}}));
  EXPECT_FALSE(inventory.gps);
}

TEST(PhotoInventory, ValuesOfEveryKindReadAsText) {
  // Stored as BYTE values but holding UTF-16LE text with a terminating zero: eight bytes read as
  // three characters, and the terminator must not show.
  const TiffEntry windowsAuthor{0x9C9D, 1, 8, Bytes{'A', 0, 'd', 0, 'a', 0, 0, 0}};
  // The first eight bytes name the character code and are not part of the comment. The two
  // trailing spaces are padding and get trimmed, which leaves "hi".
  const TiffEntry userComment{0x9286, 7, 12, Bytes{'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'h', 'i', ' ', ' '}};
  const TiffEntry blob{0xA40B, 7, 6, Bytes{0x01, 0x00, 0xFF, 0x02, 0x00, 0x03}};  // DeviceSettingDescription
  const TiffEntry controls{0x010E, 2, 6, bytesOf("a\tb\nc")};  // ImageDescription with control characters
  // A rational of 0/0 has no decimal value, so FNumber must be shown as the stored fraction and
  // not divided out.
  const auto inventory = inventoryOfJpeg(
      exifPayload({windowsAuthor, controls}, {userComment, blob, rationals(0x829D, {{0, 0}})}));
  const auto rows = rowsOf(inventory);
  EXPECT_THAT(rows, Contains(Row{kImage, InventoryKind::owner, "XPAuthor", "Ada"}));
  EXPECT_THAT(rows, Contains(Row{kImage, kOther, "ImageDescription", "a b c"}));
  EXPECT_THAT(rows, Contains(Row{kPhoto, kOther, "UserComment", "hi"}));
  EXPECT_THAT(rows, Contains(Row{kPhoto, kOther, "FNumber", "0/0"}));
  const auto it = std::find_if(inventory.items.begin(), inventory.items.end(),
                               [](const auto& i) { return i.name == "DeviceSettingDescription"; });
  ASSERT_NE(it, inventory.items.end());
  EXPECT_EQ(it->form, InventoryValueForm::binary);
  EXPECT_EQ(it->size, 6);
}

TEST(PhotoInventory, TagsTheExifReaderDoesNotKnowKeepTheirExifName) {
  // These checks look at names alone, leaving the form of the values open. A known tag gets its
  // EXIF name even when the EXIF library has none for it; a tag with no name falls back to its
  // four-digit hexadecimal number.
  const TiffEntry host{0x013C, 2, 5, bytesOf("Pixel")};   // HostComputer, as phones write it
  const TiffEntry elevation{0x9405, 10, 1, Bytes(8, 0)};  // CameraElevationAngle
  const TiffEntry unknown{0xC0DE, 2, 2, bytesOf("ab")};   // nobody's tag: its number
  const auto rows = rowsOf(inventoryOfJpeg(exifPayload({host, unknown}, {elevation})));
  EXPECT_THAT(rows, Contains(::testing::Field(&Row::name, "HostComputer")));
  EXPECT_THAT(rows, Contains(::testing::Field(&Row::name, "CameraElevationAngle")));
  EXPECT_THAT(rows, Contains(::testing::Field(&Row::name, "Tag 0xC0DE")));
}

struct GpsCase {
  const char* what;
  // Degrees, minutes and seconds, in that order. Later parts may be missing, and each may be
  // fractional, so 12.73 minutes is as valid as whole minutes with seconds.
  std::vector<detail::Rational> dms;
  const char* ref;
  // Selects both the accepted reference letters, N and S or E and W, and the largest magnitude, 90
  // or 180.
  bool latitude;
  // Empty means that decoding has to fail.
  std::optional<double> signedDegrees;
};

TEST(PhotoInventory, GpsCoordinatesDecodeToSignedDegreesOrNothing) {
  // The first case works out as 48 + 51/60 + 30.24/3600 = 48 + 0.85 + 0.0084 = 48.8584. At the
  // edge, 180 degrees is still a longitude, while 180 degrees and 1 minute is not.
  const GpsCase cases[] = {
      {"north", {{48, 1}, {51, 1}, {3024, 100}}, "N", true, 48.8584},
      {"south", {{33, 1}, {51, 1}, {2448, 100}}, "S", true, -33.8568},
      {"east", {{2, 1}, {17, 1}, {4020, 100}}, "E", false, 2.2945},
      {"west", {{151, 1}, {1273, 100}, {0, 1}}, "W", false, -151.21216666},
      {"decimal degrees alone", {{488584, 10000}}, "N", true, 48.8584},
      {"lower-case reference", {{10, 1}, {30, 1}}, "s", true, -10.5},
      {"zero denominator in degrees", {{48, 0}, {51, 1}, {0, 1}}, "N", true, std::nullopt},
      {"zero denominator in seconds", {{48, 1}, {51, 1}, {0, 0}}, "N", true, std::nullopt},
      {"a longitude letter for a latitude", {{48, 1}}, "E", true, std::nullopt},
      {"no reference", {{48, 1}}, "", true, std::nullopt},
      {"latitude past the pole", {{91, 1}}, "N", true, std::nullopt},
      {"longitude of 180", {{180, 1}}, "W", false, -180.0},
      {"longitude past 180", {{180, 1}, {1, 1}}, "E", false, std::nullopt},
      {"no values", {}, "N", true, std::nullopt},
  };
  for (const GpsCase& c : cases) {
    const auto coordinate = detail::decodeGpsCoordinate(c.dms, c.ref, c.latitude);
    // Once both sides agree on having a value, the expected one can be dereferenced below. A
    // mismatch ends the test, naming the case.
    ASSERT_EQ(coordinate.has_value(), c.signedDegrees.has_value()) << c.what;
    if (coordinate) {
      EXPECT_NEAR(coordinate->signedDegrees(), *c.signedDegrees, 1e-6) << c.what;
      // The stored degrees are a magnitude; the hemisphere holds the sign. A negative value here
      // would have its sign applied twice by signedDegrees.
      EXPECT_GE(coordinate->degrees, 0) << c.what;
    }
  }
}

TEST(PhotoInventory, GpsAltitudeIsNegativeBelowSeaLevel) {
  // Reference 0 means above sea level and 1 below. A missing reference counts as above, but an
  // unknown one such as 7 gives no altitude, as does a zero denominator.
  EXPECT_EQ(detail::decodeGpsAltitude({125, 10}, 0), 12.5);
  EXPECT_EQ(detail::decodeGpsAltitude({125, 10}, 1), -12.5);
  EXPECT_EQ(detail::decodeGpsAltitude({125, 10}, std::nullopt), 12.5);
  EXPECT_EQ(detail::decodeGpsAltitude({125, 0}, 0), std::nullopt);
  EXPECT_EQ(detail::decodeGpsAltitude({125, 10}, 7), std::nullopt);
}

TEST(PhotoInventory, APositionThatCannotBeDecodedKeepsItsTagsButGivesNoCoordinate) {
  // The latitude has a zero denominator while the longitude is sound: 2 + 30/60 = 2.5. One bad
  // coordinate must not take the other with it, and the undecodable tag is still listed with its
  // fraction as stored.
  const auto inventory =
      inventoryOfJpeg(exifPayload({}, {},
                                  {asciiEntry(0x0001, "N"), rationals(0x0002, {{48, 0}, {0, 1}, {0, 1}}),
                                   asciiEntry(0x0003, "E"), rationals(0x0004, {{2, 1}, {30, 1}, {0, 1}})}));
  ASSERT_TRUE(inventory.gps);
  EXPECT_FALSE(inventory.gps->latitude);
  ASSERT_TRUE(inventory.gps->longitude);
  EXPECT_DOUBLE_EQ(inventory.gps->longitude->signedDegrees(), 2.5);
  EXPECT_THAT(rowsOf(inventory), Contains(Row{kGps, InventoryKind::location, "GPSLatitude", "48/0, 0, 0"}));
}

TEST(PhotoInventory, APositionStoredAsSignedRationalsGivesDegrees) {
  // As one phone writes it: SRATIONAL (type 10) degrees, minutes and seconds.
  constexpr std::uint16_t kTiffSRational = 10;
  const auto signedRationals = [&](std::uint16_t tag,
                                   std::initializer_list<std::pair<std::int32_t, std::int32_t>> values) {
    Bytes v;
    for (const auto& [n, d] : values) {
      // The cast to unsigned is modular, so a negative number is written in two's complement: -24
      // becomes 0xFFFFFFE8.
      append(v, le32(static_cast<std::uint32_t>(n)));
      append(v, le32(static_cast<std::uint32_t>(d)));
    }
    return TiffEntry{tag, kTiffSRational, static_cast<std::uint32_t>(values.size()), v};
  };
  // The latitude is 60 + 8/60 + 48.12/3600 = 60.1467. In the longitude, -24 over -1 is 24, giving
  // 24 + 54/60 + 24.48/3600 = 24.9068, so the sign has to be judged on the quotient and not on
  // either part alone.
  const auto inventory = inventoryOfJpeg(
      exifPayload({}, {},
                  {asciiEntry(0x0001, "N"), signedRationals(0x0002, {{60, 1}, {8, 1}, {4812, 100}}),
                   asciiEntry(0x0003, "E"),
                   // Both parts negative is the same positive number.
                   signedRationals(0x0004, {{-24, -1}, {54, 1}, {2448, 100}})}));
  ASSERT_TRUE(inventory.gps && inventory.gps->latitude && inventory.gps->longitude);
  EXPECT_NEAR(inventory.gps->latitude->signedDegrees(), 60.1467, 1e-4);
  EXPECT_NEAR(inventory.gps->longitude->signedDegrees(), 24.9068, 1e-4);
  // A negative part is no position, whatever the reference letter says.
  const auto negative = inventoryOfJpeg(
      exifPayload({}, {}, {asciiEntry(0x0001, "N"), signedRationals(0x0002, {{-60, 1}, {8, 1}, {0, 1}})}));
  // Accepts either no position at all or a position without a latitude; what matters is that no
  // coordinate comes out.
  EXPECT_FALSE(negative.gps && negative.gps->latitude);
}

TEST(PhotoInventory, XmpGivesThePositionWhenExifDoesNot) {
  // XMP writes a coordinate as comma-separated parts ending in a letter: "33,51.408S" is -(33 +
  // 51.408/60) = -33.8568. Surrounding spaces are tolerated. Signs, exponents, empty parts, a
  // fourth part, and a missing or unsuitable letter make it undecodable.
  const struct {
    const char* text;
    bool latitude;
    std::optional<double> signedDegrees;
  } cases[] = {
      {"33,51.408S", true, -33.8568}, {"151,12,55.08W", false, -151.2153}, {" 48,51.504N ", true, 48.8584},
      {"48.8584N", true, 48.8584},    {"48,51.504E", true, std::nullopt},  {"48,51.504", true, std::nullopt},
      {"48,,1N", true, std::nullopt}, {"48,51,1,2N", true, std::nullopt},  {"-48,51N", true, std::nullopt},
      {"91,0N", true, std::nullopt},  {"1e3,0E", false, std::nullopt},     {"N", true, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto coordinate = detail::decodeXmpGpsCoordinate(c.text, c.latitude);
    ASSERT_EQ(coordinate.has_value(), c.signedDegrees.has_value()) << c.text;
    if (coordinate) {
      EXPECT_NEAR(coordinate->signedDegrees(), *c.signedDegrees, 1e-6) << c.text;
    }
  }

  // The prefix and its zero byte mark the APP1 segment as XMP. The zero is appended as a character
  // because a string literal converted to std::string would end there.
  const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
                          R"(<rdf:Description exif:GPSLatitude="33,51.408S" exif:GPSLongitude="151,12.918W">
                               <exif:GPSAltitude>125/10</exif:GPSAltitude><exif:GPSAltitudeRef>1</exif:GPSAltitudeRef>
                             </rdf:Description>)";
  const auto fromXmp = listPhotoMetadataBytes(JpegBuilder().segment(0xE1, xmp).frame(8, 8).scan().build());
  ASSERT_TRUE(fromXmp.gps && fromXmp.gps->latitude && fromXmp.gps->longitude);
  EXPECT_NEAR(fromXmp.gps->latitude->signedDegrees(), -33.8568, 1e-6);
  EXPECT_NEAR(fromXmp.gps->longitude->signedDegrees(), -151.2153, 1e-6);
  EXPECT_EQ(fromXmp.gps->altitudeMetres, -12.5);
  EXPECT_THAT(rowsOf(fromXmp),
              Contains(Row{kXmp, InventoryKind::location, "exif:GPSLatitude", "33,51.408S"}));

  // Where both carry one, the camera's EXIF position is the one given.
  const auto both = listPhotoMetadataBytes(
      JpegBuilder()
          .segment(0xE1, exifPayload({}, {}, {asciiEntry(0x0001, "N"), rationals(0x0002, {{10, 1}})}))
          .segment(0xE1, xmp)
          .frame(8, 8)
          .scan()
          .build());
  ASSERT_TRUE(both.gps && both.gps->latitude);
  EXPECT_EQ(both.gps->latitude->signedDegrees(), 10.0);
  // The XMP packet does have a longitude, but it must not fill the gap: mixing two sources could
  // describe a place that neither of them recorded.
  EXPECT_FALSE(both.gps->longitude);
}

TEST(PhotoInventory, XmpPropertiesComeFromAttributesElementsListsAndStructures) {
  // Exercises the ways a property can be written. Namespace declarations, rdf:about and xml:lang
  // are not properties and must not be listed, nor may the commented-out element or the one
  // holding nothing but blanks.
  const auto rows = xmpRows(R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/" x:xmptk="Toolkit"><rdf:RDF xmlns:rdf="r">
 <rdf:Description rdf:about="" xmlns:tiff="t" tiff:Make="Cam &amp; Co" tiff:Model='M&#233;&#x4E2D;'>
  <xmp:CreateDate>2024-05-17T09:30:00</xmp:CreateDate>
  <dc:subject><rdf:Bag><rdf:li> a </rdf:li><rdf:li/><rdf:li>b</rdf:li></rdf:Bag></dc:subject>
  <dc:title><rdf:Alt><rdf:li xml:lang="x-default">Title</rdf:li></rdf:Alt></dc:title>
  <exif:Flash rdf:parseType="Resource"><exif:Fired>False</exif:Fired></exif:Flash>
  <exif:Shorthand exif:Mode="2"/>
  <xmpMM:History><rdf:Seq><rdf:li stEvt:softwareAgent="Editor 1" stEvt:when="2024-06-01"/></rdf:Seq></xmpMM:History>
  <xmpRights:WebStatement rdf:resource="http://example.com/licence"/>
  <dc:description><![CDATA[<raw> & text]]></dc:description>
  <!-- <dc:hidden>not a property</dc:hidden> -->
  <aux:Empty>   </aux:Empty>
 </rdf:Description>
</rdf:RDF></x:xmpmeta>
<?xpacket end="w"?>)");
  // Rows follow document order. Structure members are named by a path joined with a slash, without
  // the rdf containers; list entries are trimmed and joined with a comma, skipping empty ones.
  // Character references become UTF-8: &#233; turns into C3 A9 and &#x4E2D; into E4 B8 AD.
  EXPECT_EQ(rows, (std::vector<Row>{
                      {kXmp, InventoryKind::software, "x:xmptk", "Toolkit"},
                      {kXmp, InventoryKind::camera, "tiff:Make", "Cam & Co"},
                      {kXmp, InventoryKind::camera, "tiff:Model", "M\xC3\xA9\xE4\xB8\xAD"},
                      {kXmp, InventoryKind::date, "xmp:CreateDate", "2024-05-17T09:30:00"},
                      {kXmp, kOther, "dc:subject", "a, b"},
                      {kXmp, kOther, "dc:title", "Title"},
                      {kXmp, kOther, "exif:Flash/exif:Fired", "False"},
                      {kXmp, kOther, "exif:Shorthand/exif:Mode", "2"},
                      {kXmp, InventoryKind::software, "xmpMM:History/stEvt:softwareAgent", "Editor 1"},
                      {kXmp, InventoryKind::date, "xmpMM:History/stEvt:when", "2024-06-01"},
                      {kXmp, kOther, "xmpRights:WebStatement", "http://example.com/licence"},
                      {kXmp, kOther, "dc:description", "<raw> & text"},
                  }));
}

TEST(PhotoInventory, MalformedXmpListsWhatCameBeforeTheFault) {
  const struct {
    const char* what;
    std::string packet;
    // A faulty tag contributes nothing, not even the good attributes ahead of the fault, and an
    // element's text is listed only once its end tag is found. Stray end tags do not stop the
    // parse. Unknown entities stay as written, while references to zero, a surrogate or a number
    // above 10FFFF each become U+FFFD.
    std::vector<Row> rows;
  } cases[] = {
      {"unquoted attribute",
       R"(<a:x>0</a:x><rdf:Description a:b="1" c:d=2 e:f="3"/>)",
       {{kXmp, kOther, "a:x", "0"}}},
      {"unclosed tag", R"(<rdf:Description><a:b>1</a:b><a:c)", {{kXmp, kOther, "a:b", "1"}}},
      {"unclosed property", R"(<rdf:Description><a:b>1)", {}},
      {"stray end tags", R"(</x></y><rdf:Description a:b="1"/>)", {{kXmp, kOther, "a:b", "1"}}},
      {"unknown entity",
       R"(<a:b>x &nbsp; &#xZZ; &amp</a:b>)",
       {{kXmp, kOther, "a:b", "x &nbsp; &#xZZ; &amp"}}},
      {"bad code point",
       R"(<a:b>&#0;&#xD800;&#x110000;</a:b>)",
       {{kXmp, kOther, "a:b", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}}},
      {"unterminated comment", R"(<a:b>1</a:b><!-- <a:c>2</a:c>)", {{kXmp, kOther, "a:b", "1"}}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(xmpRows(c.packet), c.rows) << c.what;
}

TEST(PhotoInventory, DeeplyNestedXmpIsSkippedBelowTheDepthLimit) {
  // A hundred thousand open elements would be a hundred thousand stack frames to a recursive reader.
  std::string packet = "<rdf:Description a:top=\"1\">";
  // Depth has to be tracked even where content is skipped: the 100,000 end tags must bring the
  // parser back to the outer element, or a:after would not be listed under its plain name.
  for (int i = 0; i < 100000; ++i) packet += "<a:n>";
  packet += "deep";
  for (int i = 0; i < 100000; ++i) packet += "</a:n>";
  packet += "<a:after>2</a:after></rdf:Description>";
  const auto rows = xmpRows(packet);
  EXPECT_THAT(rows, Contains(Row{kXmp, kOther, "a:top", "1"}));
  EXPECT_THAT(rows, Contains(Row{kXmp, kOther, "a:after", "2"}));
  // Path names grow with nesting, by four bytes a level here, so the depth limit is also what
  // keeps them short.
  for (const Row& r : rows) EXPECT_LE(r.name.size(), 256u);
}

/// IIM records: tag marker, record, dataset, 16-bit length, value.
Bytes iim(std::uint8_t record, std::uint8_t dataset, std::string_view value) {
  // The length is big-endian, so "harbour" in dataset 25 starts 1C 02 19 00 07. Values have to
  // stay below 32,768 bytes, because the top bit of the length marks the extended form.
  Bytes out{0x1C, record, dataset, static_cast<std::uint8_t>(value.size() >> 8),
            static_cast<std::uint8_t>(value.size())};
  append(out, bytesOf(value));
  return out;
}

/// A Photoshop resource block with the IPTC records as resource 0x0404.
Bytes photoshop(const Bytes& records) {
  Bytes out = bytesOf("Photoshop 3.0");
  // The signature ends with a zero byte, which is added separately from the text.
  append(out, Bytes{0});
  append(out, bytesOf("8BIM"));
  append(out, Bytes{0x04, 0x04, 0x00, 0x00});  // id, empty name padded to two bytes
  const auto n = static_cast<std::uint32_t>(records.size());
  // Big-endian, unlike the TIFF values built by le32. The length leaves out the padding byte added
  // below when the records have an odd size.
  append(out, Bytes{static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                    static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  append(out, records);
  if (records.size() % 2) out.push_back(0);
  return out;
}

std::vector<Row> iptcRows(const Bytes& records) {
  // APP13 (0xED) is the segment in which JPEG files carry Photoshop resources, so the records pass
  // through the segment walk and the resource parser before the IIM reader sees them.
  const auto jpeg = JpegBuilder().segment(0xED, photoshop(records)).frame(8, 8).scan().build();
  return rowsOf(listPhotoMetadataBytes(jpeg));
}

TEST(PhotoInventory, IptcFieldsAreNamedRepeatsJoinedAndTextDecoded) {
  // The explicit length of 2 is needed because the value begins with a zero byte, at which a plain
  // literal would end.
  Bytes records = iim(2, 0, std::string("\x00\x04", 2));  // record version: not listed
  append(records, iim(2, 25, "harbour"));
  append(records, iim(2, 80, "Ren\xE9"));  // Latin-1
  // Repeats a dataset with another one in between. The values are joined in the row of the first
  // occurrence, so Keywords stays ahead of By-line.
  append(records, iim(2, 25, "dawn"));
  // A dataset without a known name is listed by its numbers, as record:dataset.
  append(records, iim(2, 200, "custom"));
  EXPECT_EQ(iptcRows(records), (std::vector<Row>{{kIptc, kOther, "Keywords", "harbour, dawn"},
                                                 {kIptc, InventoryKind::owner, "By-line", "Ren\xC3\xA9"},
                                                 {kIptc, kOther, "2:200", "custom"}}));

  // Dataset 1:90 declares the character set, and this escape sequence means UTF-8. The City bytes
  // must then pass through unchanged instead of being taken for Latin-1, and the declaration
  // itself is not listed.
  Bytes utf8 = iim(1, 90, "\x1B%G");
  append(utf8, iim(2, 90, "Z\xC3\xBCrich"));
  EXPECT_EQ(iptcRows(utf8), (std::vector<Row>{{kIptc, InventoryKind::location, "City", "Z\xC3\xBCrich"}}));
}

TEST(PhotoInventory, RawProfilesInPngTextAreListedAsTheExifIptcAndXmpTheyHold) {
  // ImageMagick's and digiKam's way: hex in tEXt, or in zTXt compressed; IPTC as Photoshop's
  // resources or as records alone.
  const Bytes exif = exifPayload({testing::asciiEntry(0x010F, "NIKON"), testing::asciiEntry(0x0110, "D70")});
  const auto text = [](std::string_view keyword, const std::string& value) {
    Bytes chunk = bytesOf(keyword);
    chunk.push_back(0);
    append(chunk, bytesOf(value));
    return chunk;
  };
  const auto compressed = [](std::string_view keyword, const std::string& value) {
    Bytes chunk = bytesOf(keyword);
    append(chunk, Bytes{0, 0});
    // Wraps the profile text as a zlib stream, so these chunks must be inflated before their hex
    // can be decoded.
    append(chunk, testing::storedZlib(value));
    return chunk;
  };
  const std::string xmp = R"(<x:xmpmeta><rdf:RDF><rdf:Description dc:rights="Ann"/></rdf:RDF></x:xmpmeta>)";
  // The two IPTC chunks differ on purpose: one holds records inside a Photoshop resource, the
  // other bare records, and both must be recognised.
  const auto inventory = listPhotoMetadataBytes(
      PngBuilder()
          .ihdr(1, 1)
          .chunk("tEXt", text("Raw profile type exif", testing::rawProfileText("exif", exif)))
          .chunk("zTXt", compressed("Raw profile type iptc",
                                    testing::rawProfileText("iptc", photoshop(iim(2, 90, "Paris")))))
          .chunk("tEXt", text("Raw profile type 8bim", testing::rawProfileText("8bim", iim(2, 80, "Ann"))))
          .chunk("zTXt", compressed("Raw profile type xmp", testing::rawProfileText("xmp", bytesOf(xmp))))
          .chunk("tEXt", text("Raw profile type exif", "\nexif\n  40\nnot hex"))
          .chunk("IDAT", "x")
          .iend()
          .build());
  const auto rows = rowsOf(inventory);
  EXPECT_THAT(rows, Contains(Row{kImage, InventoryKind::camera, "Make", "NIKON"}));
  EXPECT_THAT(rows, Contains(Row{kImage, InventoryKind::camera, "Model", "D70"}));
  EXPECT_THAT(rows, Contains(Row{kIptc, InventoryKind::location, "City", "Paris"}));
  EXPECT_THAT(rows, Contains(Row{kIptc, InventoryKind::owner, "By-line", "Ann"}));
  EXPECT_THAT(rows, Contains(Row{kXmp, InventoryKind::owner, "dc:rights", "Ann"}));
  // What is no profile stays the text it is.
  EXPECT_EQ(
      rowsIn(inventory, InventoryGroup::pngText),
      (std::vector<Row>{{InventoryGroup::pngText, kOther, "Raw profile type exif", "exif   40 not hex"}}));
}

TEST(PhotoInventory, DamagedIptcRecordsEndTheListWithoutReadingPastThem) {
  // One intact record goes ahead of every damaged tail, and it has to survive each time.
  const Bytes good = iim(2, 5, "Name");
  const struct {
    const char* what;
    // With the top bit of the length set, the lower 15 bits say how many length bytes follow:
    // 0x8000 announces none and 0x8005 five, and neither is accepted. A claimed length of
    // 0xFFFFFFFF also has to be compared with the remaining bytes without wrapping around.
    Bytes tail;
  } cases[] = {
      {"length past the end", Bytes{0x1C, 2, 25, 0x7F, 0xFF, 'x'}},
      {"extended length of zero bytes", Bytes{0x1C, 2, 25, 0x80, 0x00}},
      {"extended length of five bytes", Bytes{0x1C, 2, 25, 0x80, 0x05, 0, 0, 0, 0, 1, 'x'}},
      {"extended length past the end", Bytes{0x1C, 2, 25, 0x80, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"no tag marker", Bytes{0x00, 2, 25, 0, 1, 'x'}},
      {"cut header", Bytes{0x1C, 2}},
  };
  for (const auto& c : cases) {
    Bytes records = good;
    append(records, c.tail);
    EXPECT_EQ(iptcRows(records), (std::vector<Row>{{kIptc, kOther, "Object Name", "Name"}})) << c.what;
  }
  // An extended length that fits is read.
  Bytes extended{0x1C, 2, 120, 0x80, 0x02, 0x00, 0x03};
  append(extended, bytesOf("abc"));
  EXPECT_EQ(iptcRows(extended), (std::vector<Row>{{kIptc, kOther, "Caption/Abstract", "abc"}}));
}

TEST(PhotoInventory, ThousandsOfItemsStopAtTheLimitAndAreCounted) {
  // Together with the Make tag this makes kMaxInventoryItems + 601 items, so 601 must be counted
  // as omitted.
  constexpr std::size_t kComments = kMaxInventoryItems + 600;
  JpegBuilder jpeg;
  jpeg.segment(0xE1, exifPayload({asciiEntry(0x010F, "Cam")}));
  for (std::size_t i = 0; i < kComments; ++i) jpeg.segment(0xFE, "c");
  const auto inventory = listPhotoMetadataBytes(jpeg.frame(8, 8).scan().build());
  EXPECT_EQ(inventory.items.size(), kMaxInventoryItems);
  EXPECT_EQ(inventory.omitted, kComments + 1 - kMaxInventoryItems);
  // The camera's EXIF is listed first, however many segments come after it.
  EXPECT_EQ(rowsOf(inventory).front(), (Row{kImage, InventoryKind::camera, "Make", "Cam"}));

  std::string xmp = "<rdf:Description>";
  // Twice the limit: half of the properties are kept and the other half counted. Calling listXmp
  // directly shows that the limit holds in the collector as well, without the container walk.
  for (std::size_t i = 0; i < 2 * kMaxInventoryItems; ++i) xmp += "<a:p>v</a:p>";
  PhotoInventory many;
  detail::InventoryCollector out(many);
  detail::listXmp(xmp + "</rdf:Description>", out);
  EXPECT_EQ(many.items.size(), kMaxInventoryItems);
  EXPECT_EQ(many.omitted, kMaxInventoryItems);
}

TEST(PhotoInventory, LongValuesAreShortenedAtACharacterBoundary) {
  const struct {
    const char* what;
    std::string input;
    // The limit is in bytes and does not include the ellipsis. Cutting "ab", C3 A9, "z" at 3 would
    // split the accented letter, so the cut moves back to 2. Cutting "ab   cdef" at 4 leaves
    // trailing blanks, which are dropped before the ellipsis is added.
    std::size_t limit;
    // Some literals are split because a hexadecimal escape takes in every hex digit after it:
    // without the split, the letter b after \xFF would become part of the number.
    std::string text;
    bool shortened;
  } cases[] = {
      {"fits", "abc", 3, "abc", false},
      {"cut", "abcdef", 3, "abc\xE2\x80\xA6", true},
      {"cut before a split character", "ab\xC3\xA9z", 3, "ab\xE2\x80\xA6", true},
      {"line breaks and padding", "  a\t\nb\rc  ", 20, "a  b c", false},
      // Kept for the screen to write out: as spaces they would hide what the file holds.
      {"other control characters",
       "a\x07\x1B"
       "b\x7F\xC2\x85"
       "c",
       20,
       "a\x07\x1B"
       "b\x7F\xC2\x85"
       "c",
       false},
      {"invalid UTF-8",
       "a\xFF"
       "b",
       20,
       "a\xEF\xBF\xBD"
       "b",
       false},
      {"space before the cut is dropped", "ab   cdef", 4, "ab\xE2\x80\xA6", true},
  };
  for (const auto& c : cases) {
    const auto r = detail::readableText(c.input, c.limit);
    EXPECT_EQ(r.text, c.text) << c.what;
    EXPECT_EQ(r.shortened, c.shortened) << c.what;
  }

  Bytes longComment(5000, 'x');
  const auto inventory =
      listPhotoMetadataBytes(JpegBuilder().segment(0xFE, longComment).frame(8, 8).scan().build());
  ASSERT_EQ(inventory.items.size(), 1u);
  EXPECT_TRUE(inventory.items[0].shortened);
  EXPECT_EQ(inventory.items[0].value, std::string(kMaxInventoryValueBytes, 'x') + "\xE2\x80\xA6");
  // The size remains that of the full comment, so the reader can tell how much lies behind the
  // shortened value.
  EXPECT_EQ(inventory.items[0].size, 5000);
}

TEST(PhotoInventory, HugeCountsInExifAreBoundedByTheData) {
  // A SHORT tag claiming four billion values, and thousands of real ones in a strip list.
  TiffEntry huge{0x0111, 3, 0xFFFFFFFF, le32(0x00100020)};
  Bytes manyShorts;
  // Little-endian SHORT values whose low byte wraps at 256: 4000 of them take 8000 bytes. This
  // count is genuine, so the limit on the shown text has to come from the value limit.
  for (int i = 0; i < 4000; ++i) append(manyShorts, Bytes{static_cast<std::uint8_t>(i), 0});
  TiffEntry many{0x0117, 3, 4000, manyShorts};
  const auto inventory = inventoryOfJpeg(exifPayload({huge, many, asciiEntry(0x010F, "Cam")}));
  EXPECT_THAT(rowsOf(inventory), Contains(Row{kImage, InventoryKind::camera, "Make", "Cam"}));
  // The extra three bytes are the UTF-8 ellipsis that marks a shortened value.
  for (const InventoryItem& i : inventory.items) EXPECT_LE(i.value.size(), kMaxInventoryValueBytes + 3);
}

}  // namespace
}  // namespace clarvo
