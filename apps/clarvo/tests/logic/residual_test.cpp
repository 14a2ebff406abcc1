/*
 * Builds JPEG, PNG and HEIF files in memory and checks what readResidual reports about them: the
 * metadata and stray data left in places the default strip does not clean. Builders assemble the
 * bytes, ByteSource feeds them to the reader from memory or through a callback, and the resulting
 * items are compared by kind, marker, name and size, or by owner and held entries. A table of
 * cases drives the main test, which runs each file under both scopes and through a tiny read
 * window. Later tests pin down how much is read, how many items are listed, and what comes back
 * for damaged or unreadable input. The expected sizes follow from the builders' exact bytes, so
 * changing a fixture usually means recomputing them.
 */
#include "residual.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "analyzer.hpp"
#include "fixtures.hpp"
#include "heif_builder.hpp"
#include "mobile_country.hpp"
#include "operations.hpp"
#include "png.hpp"

namespace clarvo {
namespace {

using testing::append;
using testing::bytesOf;
using testing::entropyBytes;
using testing::exifPayload;
using testing::JpegBuilder;
using testing::PngBuilder;
using testing::sosPayload;

/// What an item says, without its offset (checked on its own against the file's bytes).
struct Seen {
  ResidualKind kind;
  // The JPEG marker's second byte, such as 0xE3 for APP3; it is 0 for items that are not a JPEG
  // segment.
  int marker;
  std::string name;
  std::int64_t size;
  // Both flags default to false so that expected rows can leave them out; only rows for an
  // embedded image with EXIF spell them out.
  bool hasExif = false;
  bool hasGps = false;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// GoogleTest picks this up when a comparison fails, so the message shows readable fields instead
// of raw bytes.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << residualKindName(s.kind) << " " << s.marker << " '" << s.name << "' " << s.size
            << (s.hasExif ? " exif" : "") << (s.hasGps ? " gps" : "");
}

// Keeps the report's order, so comparing with an expected vector also checks the order of the
// items. Owner, held entries and the omitted count are dropped here, and tests that care about
// them look at the report itself.
std::vector<Seen> seen(const ResidualReport& report) {
  std::vector<Seen> out;
  for (const ResidualItem& i : report.items)
    out.push_back({i.kind, i.marker, i.name, i.size, i.hasExif, i.hasGps});
  return out;
}

/// Reads the bytes the way a file is read, counting what is read.
struct CountingReader {
  // The callback captures this and keeps a view of the bytes. The reader must therefore stay where
  // it was constructed, neither copied nor moved, and the caller's buffer must outlive it.
  explicit CountingReader(ByteSpan bytes, std::size_t readAhead = ByteSource::kDefaultReadAhead)
      : source(ByteSource::reader(
            [this, bytes](std::int64_t offset, std::span<std::uint8_t> out) {
              // The sign is tested before the cast, since a negative offset would turn into a huge
              // unsigned value. A request running past the end fails as a whole; there are no
              // short reads.
              if (offset < 0 || static_cast<std::size_t>(offset) + out.size() > bytes.size()) return false;
              std::memcpy(out.data(), bytes.data() + offset, out.size());
              read += static_cast<std::int64_t>(out.size());
              return true;
            },
            static_cast<std::int64_t>(bytes.size()), readAhead)) {}
  // Declared before source because members are initialised in declaration order: the count is
  // already zero when the source that updates it is created.
  std::int64_t read = 0;
  ByteSource source;
};

ResidualReport reportOf(const Bytes& bytes, ResidualScope scope) {
  ByteSource source = ByteSource::memory(bytes);
  // value() throws when there is no report, which fails the calling test. Tests that expect a
  // missing report call readResidual directly instead.
  return readResidual(source, scope).value();
}

/// Each item's offset points at what it names.
void expectOffsetsPointAtTheirItems(const Bytes& bytes, const ResidualReport& report) {
  for (const ResidualItem& i : report.items) {
    SCOPED_TRACE(residualKindName(i.kind));
    // A failed ASSERT leaves only this helper, not the test that called it. It still prevents the
    // indexing below from running with an offset or size outside the file.
    ASSERT_GE(i.offset, 0);
    // Written as a subtraction from the file's size, so a wrong, very large size cannot overflow
    // the check itself.
    ASSERT_LE(i.size, std::ssize(bytes) - i.offset);
    const auto at = static_cast<std::size_t>(i.offset);
    switch (i.kind) {
      case ResidualKind::makerSegment:
      case ResidualKind::thumbnail:
      case ResidualKind::betweenScans:
        EXPECT_EQ(bytes[at], 0xFF);
        EXPECT_EQ(bytes[at + 1], i.marker);
        // A segment's big-endian length counts its own two bytes but not the two of the marker,
        // hence the added 2. For the payload "Meta" the field holds 6 and the item's size is 8.
        EXPECT_EQ(bytes[at + 2] * 256 + bytes[at + 3] + 2, i.size);
        break;
      case ResidualKind::appendedImage:
        // An embedded image has to span exactly from its SOI to its EOI. Bytes following that EOI
        // belong to a separate item, so they must not be counted in this size.
        EXPECT_EQ(bytes[at], 0xFF);
        EXPECT_EQ(bytes[at + 1], 0xD8);
        EXPECT_EQ(bytes[at + i.size - 2], 0xFF);
        EXPECT_EQ(bytes[at + i.size - 1], 0xD9);
        break;
      case ResidualKind::dataAfterEnd:
        // Trailing data has no structure to check, so the rule is that it reaches the last byte of
        // the file.
        EXPECT_EQ(i.offset + i.size, std::ssize(bytes));
        break;
      case ResidualKind::timeChunk:
        // The item starts at the chunk's length field, which puts the type four bytes in. Its size
        // covers the whole chunk: 4 length, 4 type, 7 data and 4 CRC bytes make the 19 expected in
        // the table.
        EXPECT_EQ(std::string(bytes.begin() + i.offset + 4, bytes.begin() + i.offset + 8), "tIME");
        break;
      case ResidualKind::unknownChunk:
        EXPECT_EQ(std::string(bytes.begin() + i.offset, bytes.begin() + i.offset + 4), i.name);
        break;
      case ResidualKind::renderingXmp:
        // Here offset and size cover the XMP packet itself, without a box header, so a namespace
        // declaration must appear within that range.
        EXPECT_NE(std::string(bytes.begin() + i.offset, bytes.begin() + i.offset + i.size).find("xmlns"),
                  std::string::npos);
        break;
      case ResidualKind::unknownBox:
        // A box is named by its type; an item by its type and content type.
        if (i.name.size() == 4) {
          EXPECT_EQ(std::string(bytes.begin() + i.offset + 4, bytes.begin() + i.offset + 8), i.name);
        }
        break;
      case ResidualKind::locationTrack:
        // ISO media boxes begin with a four-byte size, so the type is found at offset 4. The other
        // box kinds below rely on the same layout.
        EXPECT_EQ(std::string(bytes.begin() + i.offset + 4, bytes.begin() + i.offset + 8), "trak");
        break;
      case ResidualKind::headerTimes:
      case ResidualKind::motionVideo:
        // The clip's box, whose payload is a movie.
        EXPECT_EQ(std::string(bytes.begin() + i.offset + 4, bytes.begin() + i.offset + 8), i.name);
        break;
    }
  }
}

// Carries both a camera make and a latitude, so a report that looks inside it sets hasExif and
// hasGps. Tests use it as the image that follows a primary one.
Bytes imageWithGps() {
  return JpegBuilder()
      .segment(0xE1, exifPayload({testing::asciiEntry(0x010F, "PhoneMaker")}, {},
                                 {testing::gpsVersion(), testing::gpsLatitude()}))
      .frame(4, 4)
      .scan(40)
      .build();
}

/// A phone's photo: a multi-picture index whose second image (with its own EXIF and position)
/// follows the primary image's EOI.
Bytes multiPictureFile(const Bytes& second) {
  // The index sits inside the primary image but has to state that image's size. The file is
  // therefore built twice, which works because the numbers have a fixed width and the length does
  // not depend on their values.
  const auto build = [&](std::uint32_t primarySize) {
    // Offsets in the index count from its TIFF header, not from the start of the file. That header
    // is at byte 28 here, so an image placed right after the primary one has offset primarySize -
    // 28. Adding or resizing a segment before the index means changing this sum.
    const std::uint32_t tiffStart = 2 + 18 + 4 + 4;  // SOI, JFIF APP0, APP2 marker and length, "MPF\0"
    return JpegBuilder()
        .segment(0xE0, bytesOf(std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14)))
        .segment(0xE2, testing::multiPicturePayload(
                           {{primarySize, 0},
                            {static_cast<std::uint32_t>(second.size()), primarySize - tiffStart}}))
        .frame(4, 4)
        .scan(60)
        .build();
  };
  // Only the length of this first build is used. With a size of 0 the second image's offset wraps
  // around as an unsigned number, which does no harm because these bytes are thrown away.
  const auto primarySize = static_cast<std::uint32_t>(build(0).size());
  Bytes file = build(primarySize);
  append(file, second);
  return file;
}

// One row of the main test: the label shown on failure, the whole file, and the items expected in
// report order. An empty list means the file must yield no items.
struct Case {
  const char* name;
  Bytes bytes;
  std::vector<Seen> expected;
};

/// A phone's HEIF photo with a gain map whose XMP stays, an item of unknown use and a box after mdat.
Bytes heifWithLeftovers() {
  testing::HeifBuilder b;
  // The packet is 213 bytes long, and the expected renderingXmp item repeats that number. Editing
  // this text means updating the table.
  const Bytes gainMapXmp = bytesOf(
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description xmlns:hdrgm='http://ns.adobe.com/hdr-gain-map/1.0/' hdrgm:Version='1.0'/>"
      "</rdf:RDF></x:xmpmeta>");
  b.items = {{1, "hvc1", "", bytesOf("PICTURE")},
             {2, "Exif", "", Bytes{0, 0, 0, 0, 'M', 'M', 0, 42}},
             {3, "hvc1", "", bytesOf("GAIN MAP")},
             {4, "mime", "application/rdf+xml", gainMapXmp},
             {5, "mime", "application/json", bytesOf("{\"owner\": \"Ada\"}")}};
  // Each reference runs from an item to what it belongs to. The Exif item describes the picture,
  // the gain map is auxiliary to it, and the XMP describes the gain map rather than the picture.
  // Item 5 has no reference, which leaves its use unknown.
  b.references = {{"cdsc", 2, {1}}, {"auxl", 3, {1}}, {"cdsc", 4, {3}}};
  // The box comes to 8 header bytes plus 7 of payload, the 15 expected in the table.
  b.trailer = testing::HeifBuilder::box("udta", bytesOf("\x01\xFFOwner"));
  return b.build();
}

// The order of the rows matters to one other test: the failed-read test takes its file from row 1,
// the maker segments.
std::vector<Case> residueCases() {
  const Bytes jfif = bytesOf(std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
  const Bytes second = imageWithGps();
  // Nothing in the first image mentions the second, so it can only be found by looking at what
  // follows the first EOI.
  Bytes concatenated = JpegBuilder().frame(4, 4).scan(30).build();
  append(concatenated, JpegBuilder().frame(2, 2).scan(10).build());
  Bytes trailer = JpegBuilder().frame(4, 4).scan(30).build();
  append(trailer, bytesOf("59 KB of a maker's data"));
  // Two scans with three segments between them. The comment and the APP1 are expected as residue,
  // but the 0xC4 segment is not: it defines Huffman tables, which belong to the image's coding.
  const Bytes betweenScans = JpegBuilder()
                                 .frame(4, 4)
                                 .segment(0xDA, sosPayload())
                                 .raw(entropyBytes(300))
                                 .segment(0xFE, "edited with Tool 2.1")
                                 .segment(0xC4, Bytes(20, 0x01))
                                 .segment(0xE1, "Exif")
                                 .segment(0xDA, sosPayload())
                                 .raw(entropyBytes(300))
                                 .markerOnly(0xD9)
                                 .build();
  // JPEG segment sizes are the payload plus 4 bytes of marker and length: "Ducky" gives 9 and the
  // 20-character comment gives 24. Sizes of trailing data count only the data itself. In the HEIF
  // row the box comes first, then the item of unknown use, then the XMP, which is the order the
  // report must keep.
  return {
      {"kept APP segments and what the default strip removes are no residue",
       JpegBuilder()
           .segment(0xE0, jfif)
           .segment(0xE1, "Exif")
           .segment(0xE2, "ICC_PROFILE")
           .segment(0xED, "Photoshop 3.0")
           .segment(0xEE, "Adobe")
           .segment(0xFE, "note")
           .frame(4, 4)
           .scan()
           .build(),
       {}},
      {"maker segments by marker",
       JpegBuilder()
           .segment(0xE0, jfif)
           .segment(0xE3, "Meta")
           .segment(0xEC, "Ducky")
           .segment(0xE0, "Exif-style block in an APP0")
           .frame(4, 4)
           .scan()
           .build(),
       {{ResidualKind::makerSegment, 0xE3, "Meta", 8},
        {ResidualKind::makerSegment, 0xEC, "Ducky", 9},
        {ResidualKind::makerSegment, 0xE0, "Exif-style block in an APP0", 31}}},
      {"JFXX thumbnail",
       JpegBuilder().segment(0xE0, jfif).segment(0xE0, "JFXX").frame(4, 4).scan().build(),
       {{ResidualKind::thumbnail, 0xE0, "JFXX", 8}}},
      {"multi-picture index and the image it lists",
       multiPictureFile(second),
       {{ResidualKind::makerSegment, 0xE2, "MPF",
         4 + std::ssize(testing::multiPicturePayload({{0, 0}, {0, 0}}))},
        {ResidualKind::appendedImage, 0, "JPEG", std::ssize(second), true, true}}},
      {"concatenated image without an index",
       concatenated,
       {{ResidualKind::appendedImage, 0, "JPEG", std::ssize(JpegBuilder().frame(2, 2).scan(10).build())}}},
      {"data after the end", trailer, {{ResidualKind::dataAfterEnd, 0, "", 23}}},
      {"comment and APP1 between scans",
       betweenScans,
       {{ResidualKind::betweenScans, 0xFE, "edited with Tool 2.1", 24},
        {ResidualKind::betweenScans, 0xE1, "Exif", 8}}},
      {"PNG time chunk and trailer",
       PngBuilder()
           .ihdr(1, 1)
           .chunk("tIME", Bytes{0x07, 0xE8, 5, 17, 9, 30, 0})
           .chunk("IDAT", "x")
           .iend()
           .raw(bytesOf("tail"))
           .build(),
       {{ResidualKind::timeChunk, 0, "tIME", 19}, {ResidualKind::dataAfterEnd, 0, "", 4}}},
      {"HEIF boxes and items of unknown use and the rendering XMP the strip keeps",
       heifWithLeftovers(),
       {{ResidualKind::unknownBox, 0, "udta", 15},
        {ResidualKind::unknownBox, 0, "mime application/json", 16},
        {ResidualKind::renderingXmp, 0, "XMP", 213}}},
  };
}

// The files are small enough for the header-and-tail scope to cover them entirely, so both scopes
// must agree on each row. That does not hold for large files, as the bounded test further down
// shows.
TEST(Residual, EachKindIsFoundWithItsOffsetAndSizeInBothScopes) {
  for (const Case& c : residueCases()) {
    SCOPED_TRACE(c.name);
    for (const ResidualScope scope : {ResidualScope::wholeFile, ResidualScope::headerAndTail}) {
      const ResidualReport report = reportOf(c.bytes, scope);
      EXPECT_EQ(seen(report), c.expected);
      EXPECT_TRUE(report.scansRead);  // small scans fit the tail window
      expectOffsetsPointAtTheirItems(c.bytes, report);
      // Read through a file's small window, the answer is the same.
      CountingReader reader(c.bytes, 7);
      // This compares complete reports, offsets included. With a read-ahead of 7 bytes, structures
      // straddle the window's edges, so parsing that assumed a field or payload was already loaded
      // would give a different answer.
      EXPECT_EQ(readResidual(reader.source, scope), report);
    }
  }
}

/// Samsung's trailer as its phones write it: each entry's data (two reserved bytes, a type, the
/// name's length, the name, the value), then the directory "SEFH" with each entry's distance back
/// from it and its length, the directory's length and "SEFT".
Bytes samsungTrailer(const std::vector<std::pair<std::string, std::string>>& entries) {
  const auto le32 = [](Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  Bytes out;
  std::vector<std::pair<std::size_t, std::size_t>> placed;  // start, length
  for (const auto& [name, value] : entries) {
    const std::size_t start = out.size();
    // These four bytes open the entry's data and are repeated in its directory record below.
    append(out, {0x00, 0x00, 0x01, 0x0A});
    le32(out, static_cast<std::uint32_t>(name.size()));
    append(out, bytesOf(name));
    append(out, bytesOf(value));
    placed.emplace_back(start, out.size() - start);
  }
  // The directory's position is the reference point for the distances below. Because they count
  // backwards from it, the block reads the same after an image as inside a HEIF box.
  const std::size_t dir = out.size();
  append(out, bytesOf("SEFH"));
  le32(out, 107);
  le32(out, static_cast<std::uint32_t>(entries.size()));
  for (const auto& [start, length] : placed) {
    append(out, {0x00, 0x00, 0x01, 0x0A});
    // For a single MCC_Data entry with the value 999 the data takes 4 + 4 + 8 + 3 = 19 bytes. The
    // directory then starts at 19, and both the distance and the length are 19.
    le32(out, static_cast<std::uint32_t>(dir - start));
    le32(out, static_cast<std::uint32_t>(length));
  }
  // The argument is evaluated before le32 appends anything, so the length runs from "SEFH" through
  // the last record and leaves out itself and "SEFT". With one entry that is 12 + 12 = 24.
  le32(out, static_cast<std::uint32_t>(out.size() - dir));
  append(out, bytesOf("SEFT"));
  return out;
}

Bytes iptcRecords() {
  Bytes out{0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04};
  for (const auto& [dataset, value] : std::vector<std::pair<std::uint8_t, std::string>>{
           {80, "Jane Doe"}, {90, "Paris"}, {116, "(c) Jane"}}) {
    // Only the low byte of the two-byte length is filled in, so a value used here has to stay
    // below 256 bytes.
    append(out, {0x1C, 0x02, dataset, 0x00, static_cast<std::uint8_t>(value.size())});
    append(out, bytesOf(value));
  }
  return out;
}

// Besides codes that exist, the table tries an unlisted number, a wrong length, a letter among the
// digits and an empty string. Each of these must give no country rather than a near match. Codes
// 234 and 235 show that two codes may share one country.
TEST(MobileCountry, ACodeNamesItsCountryAndAnythingElseNone) {
  const struct {
    std::string_view code;
    std::optional<std::string_view> country;
  } cases[] = {{"310", "United States / Guam"}, {"202", "Greece"},         {"750", "Falkland Islands"},
               {"234", "United Kingdom"},       {"235", "United Kingdom"}, {"440", "Japan"},
               {"999", std::nullopt},           {"201", std::nullopt},     {"31", std::nullopt},
               {"3100", std::nullopt},          {"3a0", std::nullopt},     {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(mobileCountryName(c.code), c.country) << c.code;
}

// Three of the trailers hold the same IPTC records and differ only in the marks around them, so
// the name must come from the mark while the held entries stay identical. The Samsung time is in
// milliseconds since 1970: 1523410083171 is 01:28:03.171 UTC on 11 April 2018.
TEST(Residual, TrailersOfKnownWritersAreNamedWithWhatTheyHold) {
  Bytes afcp = bytesOf("AXS!");
  append(afcp, Bytes(8, 0));
  append(afcp, iptcRecords());
  Bytes fotoStation = iptcRecords();
  append(fotoStation, {0x00, 0x00, 0xA1, 0xB2, 0xC3, 0xD4});
  Bytes photoMechanic = iptcRecords();
  append(photoMechanic, bytesOf("cbipcbbl"));
  const std::vector<TrailerEntry> iptc = {{"By-line", "Jane Doe", InventoryKind::owner},
                                          {"City", "Paris", InventoryKind::location},
                                          {"Copyright Notice", "(c) Jane", InventoryKind::owner}};
  // Local to this test, where it hides the Case used by the main table.
  const struct Case {
    const char* what;
    Bytes trailer;
    std::string name;
    std::vector<TrailerEntry> holds;
  } cases[] = {
      {"Samsung",
       samsungTrailer(
           {{"Image_UTC_Data", "1523410083171"}, {"MCC_Data", "310"}, {"Camera_Capture_Mode_Info", "1"}}),
       "Samsung",
       {{"Image_UTC_Data", "2018:04:11 01:28:03.171+00:00", InventoryKind::date},
        {"MCC_Data", "United States / Guam (mobile country code 310)", InventoryKind::location},
        {"Camera_Capture_Mode_Info", "1", InventoryKind::other}}},
      {"Samsung, a country code no country holds",
       samsungTrailer({{"MCC_Data", "999"}}),
       "Samsung",
       {{"MCC_Data", "mobile country code 999", InventoryKind::location}}},
      {"AFCP", afcp, "AFCP", iptc},
      {"FotoStation", fotoStation, "FotoStation", iptc},
      {"Photo Mechanic", photoMechanic, "Photo Mechanic", iptc},
      {"Samsung's mark without a directory", bytesOf("junkSEFT"), "Samsung", {}},
      {"anyone's", bytesOf("maker data after the image"), "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = JpegBuilder().frame(4, 4).scan().build();
    append(file, c.trailer);
    for (const ResidualScope scope : {ResidualScope::headerAndTail, ResidualScope::wholeFile}) {
      ByteSource source = ByteSource::memory(file);
      const auto report = readResidual(source, scope);
      ASSERT_TRUE(report);
      ASSERT_EQ(report->items.size(), 1u);
      const ResidualItem& item = report->items[0];
      EXPECT_EQ(item.kind, ResidualKind::dataAfterEnd);
      // Recognising the writer must not shrink the item: it still covers the whole trailer, marks
      // and directory included.
      EXPECT_EQ(item.size, std::ssize(c.trailer));
      EXPECT_EQ(item.name, c.name);
      EXPECT_EQ(item.holds, c.holds);
      // In these cases an item is identifying exactly when something could be read from it. A
      // recognised name alone is not enough, as the Samsung mark without a directory shows.
      EXPECT_EQ(item.identifying, !c.holds.empty());
    }
    // IPTC after the image counts as IPTC, though the default strip leaves it there.
    EXPECT_EQ(analyzePhotoBytes(file).hasIptc, c.holds == iptc);
  }
}

/// A GPMF item: key, type, sample size, count, then the data padded to four bytes.
Bytes gpmf(std::string_view key, char type, const Bytes& data, std::size_t sampleSize = 1) {
  Bytes out = bytesOf(key);
  // The count is in samples and is taken before padding, so it still tells where the real data
  // ends. "HERO8 Black" is 11 bytes: count 11, 19 bytes with the header, then one zero to reach
  // 20. The data's length should be a multiple of sampleSize, and the count must fit in 16 bits.
  const std::size_t count = data.size() / sampleSize;
  append(out, {static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(sampleSize),
               static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)});
  append(out, data);
  while (out.size() % 4) out.push_back(0);
  return out;
}

/// APP11's JUMBF: "JP", instance, sequence, then a superbox whose description box carries `label`.
Bytes jumbf(std::string_view label, const Bytes& content) {
  const auto box = [](std::string_view type, const Bytes& payload) {
    // A box's size includes its own 8-byte header, so the 22-byte description of the label "c2pa"
    // becomes a box of size 30.
    const auto size = static_cast<std::uint32_t>(payload.size() + 8);
    Bytes out{static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
              static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
    append(out, bytesOf(type));
    append(out, payload);
    return out;
  };
  // With the 12 filler bytes this makes the 16-byte type that precedes the toggles, so a label
  // needs at least four characters for the layout to hold.
  Bytes description = bytesOf(label.substr(0, 4));  // the type's first bytes, as C2PA's own do
  append(description, Bytes(12, 0x11));
  description.push_back(0x03);  // toggles: label present
  append(description, bytesOf(label));
  // The label ends at this zero byte; without it the label would run on into the content boxes
  // that follow.
  description.push_back(0);
  Bytes inner = box("jumd", description);
  append(inner, content);
  Bytes out = bytesOf("JP");
  append(out, {0x00, 0x01, 0x00, 0x00, 0x00, 0x01});
  append(out, box("jumb", inner));
  return out;
}

// Each file has a single application segment, so the report must have exactly one item. C2PA and
// JPEG XT both use APP11 and are told apart by their contents, and an APP6 from an unknown writer
// is still listed, with an empty owner.
TEST(Residual, AppSegmentsOfKnownOwnersAreNamedWithWhatTheyHold) {
  Bytes device = gpmf("DVNM", 'c', bytesOf("HERO8 Black"));
  append(device, gpmf("CASN", 'c', bytesOf("C3241325089345")));
  append(device, gpmf("FMWR", 'c', bytesOf("HD8.01.02.50.00")));
  // A numeric item with one four-byte sample. It does not appear in the expected entries, so the
  // reader has to step over it without reporting it.
  append(device, gpmf("TICK", 'L', Bytes(4, 1), 4));
  Bytes gopro = bytesOf(std::string("GoPro\0", 6));
  // The four device items are nested as the data of an outer one. Each is already padded to four
  // bytes, so they join into 80 bytes without gaps and the outer item needs no padding.
  append(gopro, gpmf("DEVC", 0, device));

  Bytes claim = bytesOf("claim_generator");
  claim.push_back(0x6E);  // a CBOR text of 14 bytes
  append(claim, bytesOf("Camera App 1.0"));
  // The order matters: of the two names the second is expected as the signer. An X.509 certificate
  // puts its issuer before its subject, so taking the first would report the authority instead of
  // the person.
  for (const std::string_view name : {"Test CA", "Jane Signer"}) {
    append(claim, {0x06, 0x03, 0x55, 0x04, 0x03, 0x0C, static_cast<std::uint8_t>(name.size())});
    append(claim, bytesOf(name));
  }
  const struct Case {
    const char* what;
    int marker;
    Bytes payload;
    std::string owner;
    std::vector<TrailerEntry> holds;
    bool credentials;
  } cases[] = {
      {"an action camera",
       0xE6,
       gopro,
       "GoPro",
       {{"Device name", "HERO8 Black", InventoryKind::camera},
        {"Camera serial number", "C3241325089345", InventoryKind::serial},
        {"Firmware", "HD8.01.02.50.00", InventoryKind::software}},
       false},
      {"Content Credentials",
       0xEB,
       jumbf("c2pa", claim),
       "Content Credentials (C2PA)",
       {{"Claim generator", "Camera App 1.0", InventoryKind::software},
        {"Signer", "Jane Signer", InventoryKind::owner}},
       true},
      {"JPEG XT", 0xEB, jumbf("JPEG XT", Bytes(8, 0)), "JPEG XT", {}, false},
      {"someone else's APP6", 0xE6, bytesOf("Other"), "", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = JpegBuilder().segment(c.marker, c.payload).frame(4, 4).scan().build();
    ByteSource source = ByteSource::memory(file);
    const auto report = readResidual(source, ResidualScope::headerAndTail);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->items.size(), 1u);
    EXPECT_EQ(report->items[0].owner, c.owner);
    EXPECT_EQ(report->items[0].holds, c.holds);
    EXPECT_EQ(report->items[0].contentCredentials, c.credentials);
    EXPECT_EQ(report->items[0].identifying, !c.holds.empty());
  }
}

TEST(Residual, ASamsungSefdBoxInAHeicIsReadEntryByEntry) {
  const Bytes entries = samsungTrailer({{"Image_UTC_Data", "1523410083171"}, {"MCC_Data", "310"}});
  testing::HeifBuilder b;
  b.items = {{1, "hvc1", "", bytesOf("PICTURE")}, {2, "Exif", "", Bytes{0, 0, 0, 0, 'M', 'M', 0, 42}}};
  b.references = {{"cdsc", 2, {1}}};
  b.trailer = testing::HeifBuilder::box("sefd", entries);
  const Bytes file = b.build();
  ByteSource source = ByteSource::memory(file);
  const auto report = readResidual(source, ResidualScope::headerAndTail);
  ASSERT_TRUE(report);
  // Looked up by name so the test does not depend on the box's place in the report.
  const auto sefd = std::ranges::find(report->items, std::string("sefd"), &ResidualItem::name);
  ASSERT_NE(sefd, report->items.end());
  // The kind still says the box's type is unknown; what was recognised inside shows in the owner
  // and the held entries.
  EXPECT_EQ(sefd->kind, ResidualKind::unknownBox);
  EXPECT_EQ(sefd->owner, "Samsung");
  EXPECT_EQ(sefd->holds,
            (std::vector<TrailerEntry>{
                {"Image_UTC_Data", "2018:04:11 01:28:03.171+00:00", InventoryKind::date},
                {"MCC_Data", "United States / Guam (mobile country code 310)", InventoryKind::location}}));
  EXPECT_TRUE(sefd->identifying);
}

TEST(Residual, ContentCredentialsAndXmpBoxesAreNamedInPngAndHeif) {
  const Bytes png =
      PngBuilder().ihdr(1, 1).chunk("caBX", "jumb c2pa manifest").chunk("IDAT", "x").iend().build();
  ByteSource pngSource = ByteSource::memory(png);
  const auto pngReport = readResidual(pngSource, ResidualScope::headerAndTail);
  ASSERT_TRUE(pngReport);
  ASSERT_EQ(pngReport->items.size(), 1u);
  EXPECT_EQ(pngReport->items[0].name, "caBX");
  EXPECT_EQ(pngReport->items[0].owner, "Content Credentials (C2PA)");
  EXPECT_TRUE(pngReport->items[0].contentCredentials);
  // The thorough strip removes them: their signature could not survive any cleaning.
  EXPECT_EQ(parsePngChunks(StripOps::stripByType(png, {.thorough = true}))->size(), 3u);
  // The default strip keeps the caBX chunk, which is why the report lists it. The four chunks are
  // IHDR, caBX, IDAT and IEND, and the thorough strip above leaves the other three.
  EXPECT_EQ(parsePngChunks(StripOps::stripByType(png))->size(), 4u);

  // A uuid box carries its real type in the first 16 bytes of the payload, so its four-letter name
  // alone cannot tell whose it is.
  const auto uuidBox = [](std::initializer_list<std::uint8_t> type) {
    Bytes payload(type);
    append(payload, bytesOf("payload"));
    return testing::HeifBuilder::box("uuid", payload);
  };
  testing::HeifBuilder b;
  b.items = {{1, "hvc1", "", bytesOf("PICTURE")}};
  b.trailer = uuidBox(
      {0xD8, 0xFE, 0xC3, 0xD6, 0x1B, 0x0E, 0x48, 0x3C, 0x92, 0x97, 0x58, 0x28, 0x87, 0x7E, 0xC4, 0x81});
  append(b.trailer, uuidBox({0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8, 0x9C, 0x71, 0x99, 0x94, 0x91,
                             0xE3, 0xAF, 0xAC}));
  // An identifier that matches no known owner: the box must still be listed, with an empty owner.
  append(b.trailer, uuidBox({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  const Bytes heif = b.build();
  ByteSource heifSource = ByteSource::memory(heif);
  const auto heifReport = readResidual(heifSource, ResidualScope::headerAndTail);
  ASSERT_TRUE(heifReport);
  std::vector<std::string> owners;
  for (const ResidualItem& item : heifReport->items)
    if (item.name == "uuid") owners.push_back(item.owner);
  // The boxes are listed in file order, so each owner matches the box appended at the same
  // position above.
  EXPECT_EQ(owners, (std::vector<std::string>{"Content Credentials (C2PA)", "XMP", ""}));
}

TEST(Residual, ImagesAfterThePrimaryOneAreNamedByTheirRoleAndTheirOwnExif) {
  // An empty xmp leaves the XMP segment out altogether, for the case in which nothing states the
  // image's role.
  const auto image = [](std::string_view xmp) {
    JpegBuilder b;
    b.segment(0xE1,
              exifPayload({testing::asciiEntry(0x010F, "PhoneMaker"), testing::asciiEntry(0x0110, "P7")},
                          {testing::asciiEntry(0x9003, "2024:06:01 12:00:00")}));
    // The zero byte separates the XMP header string from the packet and is added explicitly.
    if (!xmp.empty()) b.segment(0xE1, testing::kXmpHead + std::string(1, '\0') + std::string(xmp));
    return b.frame(2, 2).scan(12).build();
  };
  const struct Case {
    const char* what;
    Bytes second;
    std::string role;
  } cases[] = {
      {"a gain map", image("<x:xmpmeta xmlns:hdrgm='http://ns.adobe.com/hdr-gain-map/1.0/'/>"), "gain map"},
      {"Apple's gain map", image("<x:xmpmeta xmlns:HDRGainMap='http://ns.apple.com/HDRGainMap/1.0/'/>"),
       "gain map"},
      {"a depth map", image("<x:xmpmeta xmlns:GDepth='http://ns.google.com/photos/1.0/depthmap/'/>"),
       "depth map"},
      {"no word of it", image(""), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The primary image has no EXIF of its own, so the make, model and date expected below can
    // only come from the appended one.
    Bytes file = JpegBuilder().frame(4, 4).scan(30).build();
    append(file, c.second);
    ByteSource source = ByteSource::memory(file);
    const auto report = readResidual(source, ResidualScope::wholeFile);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->items.size(), 1u);
    const ResidualItem& item = report->items[0];
    EXPECT_EQ(item.kind, ResidualKind::appendedImage);
    // For an appended image the owner field carries its role. Both gain-map namespaces lead to the
    // same wording, and without XMP it stays empty.
    EXPECT_EQ(item.owner, c.role);
    EXPECT_EQ(item.holds,
              (std::vector<TrailerEntry>{{"Make", "PhoneMaker", InventoryKind::camera},
                                         {"Model", "P7", InventoryKind::camera},
                                         {"DateTimeOriginal", "2024:06:01 12:00:00", InventoryKind::date}}));
    EXPECT_TRUE(item.identifying);
  }
}

// Bytes that cannot be parsed still give a report, just an empty one; with no report at all,
// reportOf would throw. The last input breaks off in the middle of a segment's length field.
TEST(Residual, DataNoWalkCanFollowHasNoReport) {
  for (const Bytes& bytes :
       {Bytes{}, Bytes{0xFF}, bytesOf("plain text"), Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x00}}) {
    EXPECT_EQ(reportOf(bytes, ResidualScope::wholeFile), ResidualReport{});
  }
}

TEST(Residual, AFailedReadGivesNoReport) {
  const Bytes bytes = residueCases()[1].bytes;
  // The source claims the real file's size, so there is something to read, and then refuses each
  // read. The result must be a missing report rather than an empty one, which would look like a
  // file without residue.
  ByteSource failing =
      ByteSource::reader([](std::int64_t, std::span<std::uint8_t>) { return false; }, std::ssize(bytes));
  EXPECT_EQ(readResidual(failing, ResidualScope::wholeFile), std::nullopt);
}

/// A large photo: 1 MB of scans with a comment in the middle, an index listing a second image.
Bytes largePhoto() {
  // Half a megabyte of scan data on either side keeps the comment away from both the header and
  // the tail.
  Bytes file = JpegBuilder()
                   .segment(0xE3, "Meta")
                   .frame(4, 4)
                   .segment(0xDA, sosPayload())
                   .raw(entropyBytes(500'000))
                   .segment(0xFE, "in the middle")
                   .segment(0xDA, sosPayload())
                   .raw(entropyBytes(500'000))
                   .markerOnly(0xD9)
                   .build();
  // The second image directly follows the EOI and no index segment points to it, so the reader has
  // to find it from the tail or by walking the scans.
  append(file, imageWithGps());
  append(file, bytesOf("trailer"));
  return file;
}

TEST(Residual, TheBoundedReportReadsHeaderAndTailOnlyAndTheWholeOneFindsTheScans) {
  const Bytes file = largePhoto();
  CountingReader bounded(file);
  const auto report = readResidual(bounded.source, ResidualScope::headerAndTail);
  ASSERT_TRUE(report);
  // Tells the caller that the list may be incomplete: the comment between the scans is absent here
  // and appears only in the whole-file report below.
  EXPECT_FALSE(report->scansRead);
  // The image after the EOI starts in the tail, so it is found there with its position.
  EXPECT_EQ(
      seen(*report),
      (std::vector<Seen>{{ResidualKind::makerSegment, 0xE3, "Meta", 8},
                         {ResidualKind::appendedImage, 0, "JPEG", std::ssize(imageWithGps()), true, true},
                         {ResidualKind::dataAfterEnd, 0, "", 7}}));
  // The limit depends on the window and not on the file, so the cost of a bounded report does not
  // grow with the photo.
  EXPECT_LT(bounded.read, 3 * kResidualTailWindow);

  // The whole report reads each byte about once, however often the scans hold a 0xFF.
  CountingReader counted(file);
  const ResidualReport whole = readResidual(counted.source, ResidualScope::wholeFile).value();
  // Allows some bytes to be read twice, but fails if the scan walk kept reloading data it already
  // had.
  EXPECT_LT(counted.read, 2 * std::ssize(file));
  EXPECT_TRUE(whole.scansRead);
  EXPECT_EQ(seen(whole), (std::vector<Seen>{
                             {ResidualKind::makerSegment, 0xE3, "Meta", 8},
                             {ResidualKind::betweenScans, 0xFE, "in the middle", 17},
                             {ResidualKind::appendedImage, 0, "JPEG", std::ssize(imageWithGps()), true, true},
                             {ResidualKind::dataAfterEnd, 0, "", 7}}));
}

TEST(Residual, ManyTinySegmentsBetweenScansCostNoMoreReads) {
  // 200,000 empty comments: each must not cost a read of a whole window.
  Bytes comments;
  for (int i = 0; i < 200'000; ++i) append(comments, {0xFF, 0xFE, 0x00, 0x02});
  const Bytes file = JpegBuilder()
                         .frame(4, 4)
                         .segment(0xDA, sosPayload())
                         .raw(entropyBytes(1000))
                         .raw(comments)
                         .segment(0xDA, sosPayload())
                         .raw(entropyBytes(1000))
                         .markerOnly(0xD9)
                         .build();
  CountingReader counted(file);
  const auto report = readResidual(counted.source, ResidualScope::wholeFile);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->items.size(), kMaxResidualItems);
  // Segments beyond the limit are still counted, so listed and omitted items together make up the
  // 200,000 found.
  EXPECT_EQ(report->omitted, 200'000 - kMaxResidualItems);
  // The comments take about 800 KB of the file at 4 bytes each. A fresh window for each one would
  // exceed this bound many times over.
  EXPECT_LT(counted.read, 3 * std::ssize(file));
}

// The same limit applied to segments in the header, before any scan has begun.
TEST(Residual, AThousandTinySegmentsAreListedUpToTheLimit) {
  JpegBuilder builder;
  for (int i = 0; i < 1000; ++i) builder.segment(0xE5, "x");
  const ResidualReport report = reportOf(builder.frame(4, 4).scan().build(), ResidualScope::wholeFile);
  EXPECT_EQ(report.items.size(), kMaxResidualItems);
  EXPECT_EQ(report.omitted, 1000 - kMaxResidualItems);
}

TEST(Residual, AnImageTheIndexNamesManyTimesIsReadAndListedOnce) {
  const Bytes second = imageWithGps();
  const auto build = [&](std::uint32_t offset) {
    const auto size = static_cast<std::uint32_t>(second.size());
    return JpegBuilder()
        .segment(0xE2, testing::multiPicturePayload({{0, 0}, {size, offset}, {size, offset}, {size, offset}}))
        .frame(4, 4)
        .scan()
        .build();
  };
  // This file has no JFIF segment, so the index's TIFF header is at byte 10: the SOI, the marker
  // and length, and "MPF\0". The same two-step build as in multiPictureFile then gives the second
  // image's offset.
  const std::uint32_t tiffStart = 2 + 4 + 4;
  Bytes file = build(static_cast<std::uint32_t>(build(0).size()) - tiffStart);
  append(file, second);
  const ResidualReport report = reportOf(file, ResidualScope::headerAndTail);
  // The index item's 110 bytes are 4 for marker and length, 12 for "MPF\0" and the TIFF header, 2
  // + 24 + 4 for the directory and 16 for each of the four images. Three of those entries name the
  // same image, yet it must appear once.
  EXPECT_EQ(seen(report),
            (std::vector<Seen>{{ResidualKind::makerSegment, 0xE2, "MPF", 4 + 12 + 2 + 24 + 4 + 4 * 16},
                               {ResidualKind::appendedImage, 0, "JPEG", std::ssize(second), true, true}}));
}

TEST(Residual, AnIndexPointingOutsideTheFileOrAtNoImageIsHarmless) {
  // The first offset lies far past the end. Counted from byte 10 it gives 0xFFFFFFFA, and adding
  // the size of 50 in 32 bits would wrap to 44, which looks like a place inside the file. The
  // other two land within the index itself, where no image starts.
  for (const std::uint32_t offset : {0xFFFFFFF0u, 3u, 1u}) {
    SCOPED_TRACE(offset);
    const Bytes file = JpegBuilder()
                           .segment(0xE2, testing::multiPicturePayload({{100, 0}, {50, offset}}))
                           .frame(4, 4)
                           .scan()
                           .build();
    for (const ResidualScope scope : {ResidualScope::wholeFile, ResidualScope::headerAndTail}) {
      const ResidualReport report = reportOf(file, scope);
      ASSERT_FALSE(report.items.empty());
      EXPECT_EQ(report.items[0].name, "MPF");
      // Whatever else is listed because of the bad entry must still lie within the file and match
      // the bytes it claims to name.
      expectOffsetsPointAtTheirItems(file, report);
    }
  }
}

}  // namespace
}  // namespace clarvo
