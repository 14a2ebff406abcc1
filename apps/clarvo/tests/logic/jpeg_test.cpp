/*
 * Checks the JPEG codec against files put together byte by byte in memory. parseJpegSegments lists
 * the segments, jpegMetadataBytes totals the removable ones and stripJpegMetadata rebuilds the
 * file without them, so a case asks the three about one file and expects answers that agree. The
 * last tests run the same walk through a ByteSource, backed by memory or by a reader callback, and
 * compare it with the whole-file functions. Offsets count from the start of the file, whose first
 * two bytes are the SOI marker, so a first segment starts at 2 or later.
 */
#include "jpeg.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace clarvo {
namespace {

using testing::bytesOf;
using testing::JpegBuilder;

// Copies the half-open range [from, to); the caller must keep from <= to <= b.size(), as nothing
// is checked.
Bytes slice(const Bytes& b, std::size_t from, std::size_t to) {
  return Bytes(b.begin() + from, b.begin() + to);
}

/// The 267-byte file of the codec's worked example.
Bytes workedExample() {
  // The filler runs from 0x21 to 0x21 + 89 = 0x7A, so it holds no 0xFF that could pass for a
  // marker inside the scan data.
  Bytes entropy(100);
  for (std::size_t i = 0; i < entropy.size(); ++i) entropy[i] = static_cast<std::uint8_t>(0x21 + i % 90);
  // The heads with a zero byte inside are given an explicit length, as a plain literal would end
  // at that zero. The padded sizes are payload sizes: 14 becomes an 18-byte segment once the
  // marker and length field are added.
  return JpegBuilder()
      .padded(0xE0, std::string("JFIF\0\x01\x02", 7), 14)
      .padded(0xE1, std::string("Exif\0\0", 6), 30)
      .padded(0xDB, "", 65)
      .segment(0xC0, Bytes{0x08, 0x01, 0xE0, 0x02, 0x80, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
                           0x01})
      .segment(0xFE, "hello")
      .segment(0xDA, Bytes{0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00})
      .raw(entropy)
      .markerOnly(0xD9)
      .build();
}

TEST(JpegCodec, WorkedExampleWalksMeasuresAndStrips) {
  const Bytes file = workedExample();
  ASSERT_EQ(file.size(), 267u);
  // Offsets add up from 2: 2 + 18 = 20, 20 + 34 = 54, 54 + 69 = 123, and so on to 165, where the
  // scan data takes the last 102 bytes, 100 of filler and the 2-byte EOI. The text shown for a
  // segment stops at the first zero byte, shows unprintable bytes as dots and may run on into the
  // next segment, which is where the two dots after "hello" come from.
  const std::vector<JpegSegment> expected = {
      {0xE0, 2, 18, "JFIF"},        {0xE1, 20, 34, "Exif"},    {0xDB, 54, 69, ""},
      {0xC0, 123, 19, ".......\""}, {0xFE, 142, 9, "hello.."}, {0xDA, 151, 14, std::nullopt},
      {-1, 165, 102, std::nullopt},
  };
  EXPECT_EQ(parseJpegSegments(file), expected);
  // The Exif segment's 34 bytes and the comment's 9.
  EXPECT_EQ(jpegMetadataBytes(file), 43);

  // Leaves out [20, 54) and [142, 151), the same two segments: 267 - 43 = 224.
  Bytes stripped = slice(file, 0, 20);
  testing::append(stripped, slice(file, 54, 142));
  testing::append(stripped, slice(file, 151, 267));
  ASSERT_EQ(stripped.size(), 224u);
  EXPECT_EQ(stripJpegMetadata(file), stripped);
}

TEST(JpegCodec, DataItCannotFollowIsAbsentUnmeasuredAndUnchanged) {
  const Bytes garbageBetween =
      JpegBuilder().segment(0xE0, "JFIF").raw({0x00}).segment(0xE1, "x").scan().build();
  // A length field counts its own two bytes, so 0 and 1 are impossible values. In "segment one
  // byte past the end" the field says 5, which asks for three payload bytes where two are present.
  const struct {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"one byte", {0xFF}},
      {"SOI alone", {0xFF, 0xD8}},
      {"three bytes", {0xFF, 0xD8, 0xFF}},
      {"not SOI", {0xFF, 0xD9, 0xFF, 0xD9}},
      {"byte after EOI", {0xFF, 0xD8, 0xFF, 0xD9, 0x00}},
      {"garbage where a marker begins", {0xFF, 0xD8, 0x00, 0xFF, 0xD9}},
      {"length field 0", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x00, 0xFF, 0xD9}},
      {"length field 1", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0xFF, 0xD9}},
      {"segment one byte past the end", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x05, 'a', 'b'}},
      {"length field cut off", {0xFF, 0xD8, 0xFF, 0xE1, 0x00}},
      {"SOS header past the end", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 0x01}},
      {"no EOI and no SOS", JpegBuilder().segment(0xE1, "Exif").segment(0xE0, "JFIF").build()},
      {"stray byte between segments", garbageBetween},
  };
  // The three functions share one rule for such data: no list, a count of 0, and the input handed
  // back byte for byte.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseJpegSegments(c.data), std::nullopt);
    EXPECT_EQ(jpegMetadataBytes(c.data), 0);
    EXPECT_EQ(stripJpegMetadata(c.data), c.data);
  }
}

TEST(JpegCodec, SoiAndEoiAloneIsOneEoiSegment) {
  const Bytes file = {0xFF, 0xD8, 0xFF, 0xD9};
  EXPECT_EQ(parseJpegSegments(file), (std::vector<JpegSegment>{{0xD9, 2, 2, std::nullopt}}));
  EXPECT_EQ(jpegMetadataBytes(file), 0);
  EXPECT_EQ(stripJpegMetadata(file), file);
}

TEST(JpegCodec, ScanDataRunsToTheEndAndIsKeptWhole) {
  // Bytes after the EOI, and metadata markers between scans, are scan data: kept, never counted.
  const Bytes file = JpegBuilder()
                         .segment(0xE1, "Exif")
                         .scan()
                         .segment(0xFE, "between scans")
                         .segment(0xE1, "Exif")
                         .raw(bytesOf("trailer after EOI"))
                         .build();
  // Three entries: the Exif segment, the SOS header, and one entry with marker -1 for the rest,
  // whatever markers that rest contains.
  const auto segments = parseJpegSegments(file);
  ASSERT_TRUE(segments);
  ASSERT_EQ(segments->size(), 3u);
  EXPECT_EQ(segments->back().marker, -1);
  EXPECT_EQ(segments->back().offset + segments->back().length, std::ssize(file));
  EXPECT_EQ(jpegMetadataBytes(file), 4 + 4);
  const Bytes stripped = stripJpegMetadata(file);
  EXPECT_EQ(stripped.size(), file.size() - 8);
  // Past the SOI, the stripped file continues with byte 10 of the original: 2 for the SOI plus the
  // 8-byte Exif segment that went.
  EXPECT_TRUE(std::equal(stripped.begin() + 2, stripped.end(), file.begin() + 10));

  // With nothing after the SOS header the scan entry is still listed, with length 0 and an offset
  // equal to the file size.
  const Bytes sosAtEnd = JpegBuilder().segment(0xDA, Bytes{1, 1, 0, 0, 0x3F, 0}).build();
  const auto atEnd = parseJpegSegments(sosAtEnd);
  ASSERT_TRUE(atEnd);
  EXPECT_EQ(atEnd->back(), (JpegSegment{-1, static_cast<std::int64_t>(sosAtEnd.size()), 0, std::nullopt}));
}

TEST(JpegCodec, RemovesOnlyApp1App13AndComments) {
  const Bytes file = JpegBuilder()
                         .segment(0xE0, "JFIF")
                         .segment(0xE1, "Exif")
                         .segment(0xE1, testing::kXmpHead)
                         .segment(0xE2, "ICC_PROFILE")
                         .segment(0xED, "Photoshop 3.0")
                         .segment(0xEE, "Adobe")
                         .segment(0xFE, "")
                         .markerOnly(0xD0)
                         .markerOnly(0x01)
                         .frame(8, 8)
                         .scan()
                         .build();
  const Bytes expected = JpegBuilder()
                             .segment(0xE0, "JFIF")
                             .segment(0xE2, "ICC_PROFILE")
                             .segment(0xEE, "Adobe")
                             .markerOnly(0xD0)
                             .markerOnly(0x01)
                             .frame(8, 8)
                             .scan()
                             .build();
  // Exif, XMP, APP13 and the empty comment, each with 4 bytes of marker and length; the empty
  // comment adds just those 4.
  const std::int64_t metadata = (4 + 4) + (4 + std::ssize(testing::kXmpHead)) + (4 + 13) + 4;
  EXPECT_EQ(jpegMetadataBytes(file), metadata);
  EXPECT_EQ(stripJpegMetadata(file), expected);
}

TEST(JpegCodec, FillBytesBelongToNoSegmentAndAreDropped) {
  const Bytes withMetadata = JpegBuilder().raw({0xFF}).segment(0xE1, "Exif").scan().build();
  const auto segments = parseJpegSegments(withMetadata);
  ASSERT_TRUE(segments);
  // The SOI fills bytes 0 and 1 and the fill byte is 2, so the segment starts at 3, at the 0xFF
  // next to its marker code.
  EXPECT_EQ(segments->front(), (JpegSegment{0xE1, 3, 8, "Exif.."}));  // the head runs on into FF DA
  EXPECT_EQ(stripJpegMetadata(withMetadata), JpegBuilder().scan().build());

  // Fill bytes are not metadata, so the count stays 0 although the stripped file is two bytes
  // shorter.
  const Bytes noMetadata = JpegBuilder().raw({0xFF, 0xFF}).frame(4, 4).scan().build();
  EXPECT_EQ(jpegMetadataBytes(noMetadata), 0);
  EXPECT_EQ(stripJpegMetadata(noMetadata), JpegBuilder().frame(4, 4).scan().build());
}

TEST(JpegCodec, StreamWithoutScanEndsAtEoiAndLosesItsMetadata) {
  const Bytes file = JpegBuilder().segment(0xE0, "JFIF").segment(0xFE, "note").markerOnly(0xD9).build();
  const auto segments = parseJpegSegments(file);
  ASSERT_TRUE(segments);
  EXPECT_EQ(segments->back(), (JpegSegment{0xD9, std::ssize(file) - 2, 2, std::nullopt}));
  EXPECT_EQ(jpegMetadataBytes(file), 8);
  EXPECT_EQ(stripJpegMetadata(file), JpegBuilder().segment(0xE0, "JFIF").markerOnly(0xD9).build());
}

/// The walk through a reader of the file, as the analysis and the strip of a file on disk use it.
std::optional<std::vector<JpegSegment>> walkThroughReader(const Bytes& file, std::int64_t* bytesRead) {
  ByteSource source = ByteSource::reader(
      [&](std::int64_t offset, std::span<std::uint8_t> out) {
        // Written as a subtraction so that a large offset cannot overflow; a request beyond the
        // end is refused whole.
        if (offset < 0 || std::ssize(out) > std::ssize(file) - offset) return false;
        std::copy_n(file.begin() + offset, out.size(), out.begin());
        *bytesRead += std::ssize(out);
        return true;
      },
      std::ssize(file));
  std::vector<JpegSegment> segments;
  // A walk that does not complete drops the segments gathered so far, which makes the answer
  // comparable with parseJpegSegments.
  if (walkJpegSegments(source, [&](const JpegSegment& s, ByteSpan) { segments.push_back(s); }) !=
      WalkStatus::complete)
    return std::nullopt;
  return segments;
}

// Joins the kept ranges into a file. After an incomplete walk it returns the input, as
// stripJpegMetadata does, so the two can be compared for bad files too.
Bytes keptRangesOf(const Bytes& file) {
  ByteSource source = ByteSource::memory(file);
  Bytes out;
  const auto status = forEachKeptJpegRange(source, [&](std::int64_t offset, std::int64_t length) {
    out.insert(out.end(), file.begin() + offset, file.begin() + offset + length);
  });
  return status == WalkStatus::complete ? out : file;
}

TEST(JpegWalkAt, AgreesWithTheWholeWalkAndReadsOnlyTheHeaderArea) {
  const std::vector<Bytes> files = {
      workedExample(),
      JpegBuilder()
          .raw({0xFF, 0xFF})
          .segment(0xE1, "Exif")
          .padded(0xE2, "ICC", 30000)
          .padded(0xE1, "http://ns.adobe.com/xap/1.0/", 60000)
          .frame(9, 9)
          .scan(500000)
          .build(),
      JpegBuilder().segment(0xFE, "no scan").markerOnly(0xD9).build(),
      {0xFF, 0xD8, 0xFF, 0xD9},
      {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x40, 'E'},  // runs past the end
      {0xFF, 0xD8, 0x00, 0x00},
      {0xFF, 0xD8},
  };
  for (std::size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE(f);
    const Bytes& file = files[f];
    std::int64_t bytesRead = 0;
    EXPECT_EQ(walkThroughReader(file, &bytesRead), parseJpegSegments(file));
    // Only the file with the 500000-byte scan is this big. Its limit is below the smaller of its
    // two long payloads, 30000 bytes, so reading either one whole would show.
    if (file.size() > 500000) {
      EXPECT_LT(bytesRead, 20000) << "reads segment heads, not payloads or scan data";
    }
    EXPECT_EQ(keptRangesOf(file), stripJpegMetadata(file));
  }
}

TEST(JpegWalkAt, AFailedReadIsNotTakenForABadFile) {
  const Bytes file = JpegBuilder().padded(0xE2, "ICC", 30000).frame(9, 9).scan().build();
  ByteSource source = ByteSource::reader(
      [&](std::int64_t offset, std::span<std::uint8_t> out) {
        // The walk has to go past the 30000-byte segment, so a later read at a higher offset
        // fails. The status must say so, as a caller would otherwise treat an intact photo as one
        // it cannot follow.
        if (offset > 0) return false;  // as when the file is cut short while it is read
        std::copy_n(file.begin(), out.size(), out.begin());
        return true;
      },
      std::ssize(file));
  EXPECT_EQ(walkJpegSegments(source, [](const JpegSegment&, ByteSpan) {}), WalkStatus::readFailed);
  EXPECT_TRUE(source.readFailed());
}

}  // namespace
}  // namespace clarvo
