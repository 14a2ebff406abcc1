/*
 * Checks the metadata strip under its options (thorough, kept orientation, both, neither) on JPEG,
 * PNG and WebP files built in memory. Helpers build an input, the in-memory strip turns it into
 * output, and tests compare that with a hand-built expectation, with the output of the
 * range-streaming walk, or with a second strip of the same bytes. Further tests cover the parts
 * the strip relies on: reading and writing the orientation, the multi-picture index, the rendering
 * XMP packet and the walk over JPEG scans. The builders share no mutable state, so tests can run
 * in any order.
 */
#include "strip_with_options.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "analyzer.hpp"
#include "exif_reader.hpp"
#include "fixtures.hpp"
#include "jpeg_scans.hpp"
#include "multi_picture.hpp"
#include "operations.hpp"
#include "png.hpp"
#include "rendering_xmp.hpp"
#include "residual.hpp"
#include "strip_ranges.hpp"

namespace clarvo {
namespace {

using testing::append;
using testing::bytesOf;
using testing::entropyBytes;
using testing::exifPayload;
using testing::JpegBuilder;
using testing::PngBuilder;
using testing::sosPayload;
using testing::TiffEntry;

const StripOptions kThorough{.thorough = true};
const StripOptions kOrientation{.keepOrientation = true};
const StripOptions kBoth{.thorough = true, .keepOrientation = true};

// The explicit length of 14 matters: the payload holds NUL bytes, and a string built from the bare
// literal would stop after "JFIF".
const Bytes kJfif = bytesOf(std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));

// Builds the orientation tag, 0x0112, as a single value stored low byte first, so 6 becomes the
// bytes 06 00. Type 3 is a TIFF SHORT; tests pass 4, a LONG, to get an entry that must be refused.
TiffEntry orientationEntry(std::uint16_t value, std::uint16_t type = 3) {
  return {0x0112, type, 1, Bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}};
}

/// The kept ranges and inserts under `options`, read through a window of `readAhead` bytes.
std::optional<Bytes> streamed(const Bytes& bytes, const StripOptions& options, std::size_t readAhead) {
  // A reader source, unlike a memory one, makes the walk fetch its bytes in pieces, so structures
  // that straddle a window edge get exercised. The lambda borrows `bytes`, which must outlive the
  // walk.
  ByteSource source = ByteSource::reader(
      [&](std::int64_t offset, std::span<std::uint8_t> out) {
        // The sign is checked first because a negative offset cast to an unsigned size would
        // become huge. A read that runs even one byte past the end fails as a whole and copies
        // nothing.
        if (offset < 0 || static_cast<std::size_t>(offset) + out.size() > bytes.size()) return false;
        std::memcpy(out.data(), bytes.data() + offset, out.size());
        return true;
      },
      std::ssize(bytes), readAhead);
  Bytes out;
  // Both callbacks append to the same buffer, so the result is right only if ranges and inserts
  // arrive in the order they belong in the cleaned file.
  const KeptRanges result = forEachKeptRange(
      source,
      [&](std::int64_t offset, std::int64_t length) {
        out.insert(out.end(), bytes.begin() + offset, bytes.begin() + offset + length);
      },
      options, [&](ByteSpan inserted) { out.insert(out.end(), inserted.begin(), inserted.end()); });
  // An incomplete walk may already have appended some bytes; they are dropped, and the caller
  // decides what stands in for the output.
  if (result.status != WalkStatus::complete) return std::nullopt;
  // The count has to include inserted bytes as well as copied ranges, since both went into `out`.
  EXPECT_EQ(result.keptBytes, std::ssize(out));
  return out;
}

/// A progressive photo with every kind of residue, and what the thorough strip must make of it.
struct Residue {
  Bytes input;
  Bytes expected;
};

// Input and expectation are written out side by side, so a segment added to one needs a decision
// in the other. The marker alone does not settle what stays: APP0 is kept as JFIF but dropped as
// JFXX, and APP2 is kept as the ICC profile but dropped as an index whose entries are all zero.
Residue everyResidue() {
  const Bytes dqt(65, 0x01), dht(30, 0x02), scan1 = entropyBytes(700), scan2 = entropyBytes(900);
  Bytes input = JpegBuilder()
                    .segment(0xE0, kJfif)
                    .segment(0xE1, exifPayload({testing::asciiEntry(0x010F, "Maker")}))
                    .segment(0xE2, "ICC_PROFILE")
                    .segment(0xE3, "Meta")
                    .segment(0xE0, "JFXX")
                    .segment(0xEC, "Ducky")
                    .segment(0xE2, testing::multiPicturePayload({{0, 0}, {0, 0}}))
                    .segment(0xED, "Photoshop 3.0")
                    .segment(0xEE, "Adobe")
                    .segment(0xFE, "header comment")
                    .segment(0xDB, dqt)
                    .frame(64, 48, 0xC2)
                    .segment(0xC4, dht)
                    .segment(0xDA, sosPayload())
                    .raw(scan1)
                    .segment(0xFE, "between scans")
                    .segment(0xC4, dht)
                    .segment(0xE1, "Exif")
                    .segment(0xDA, sosPayload())
                    .raw(scan2)
                    .markerOnly(0xD9)
                    .build();
  // A second whole JPEG after the first one's end marker, then loose text. Neither appears in the
  // expectation, so the thorough strip has to find where the first image really ends.
  append(input, JpegBuilder()
                    .segment(0xE1, exifPayload({testing::asciiEntry(0x010F, "Maker")}))
                    .frame(2, 2)
                    .scan(9)
                    .build());
  append(input, bytesOf("trailer"));
  // Both Huffman tables and both scans stay in their order, because a progressive image needs each
  // of them to decode. Only the comment and the EXIF between the scans go.
  const Bytes expected = JpegBuilder()
                             .segment(0xE0, kJfif)
                             .segment(0xE2, "ICC_PROFILE")
                             .segment(0xEE, "Adobe")
                             .segment(0xDB, dqt)
                             .frame(64, 48, 0xC2)
                             .segment(0xC4, dht)
                             .segment(0xDA, sosPayload())
                             .raw(scan1)
                             .segment(0xC4, dht)
                             .segment(0xDA, sosPayload())
                             .raw(scan2)
                             .markerOnly(0xD9)
                             .build();
  return {input, expected};
}

/// A bare EXIF block (TIFF data) with a Make and an Orientation.
Bytes rotatedTiff(std::uint16_t orientation) {
  // The payload starts with the six bytes "Exif" and two NULs that JPEG puts before the TIFF data.
  // PNG and WebP hold the TIFF data directly, so the copy starts at byte 6.
  const Bytes payload = exifPayload({testing::asciiEntry(0x010F, "Maker"), orientationEntry(orientation)});
  return Bytes(payload.begin() + 6, payload.end());
}

/// A PNG whose eXIf says to turn it, beside a text chunk.
Bytes rotatedPng(std::uint16_t orientation) {
  return PngBuilder()
      .ihdr(4, 2)
      .chunk("tEXt", "Author\0Ann")
      .chunk("eXIf", rotatedTiff(orientation))
      .chunk("IDAT", "x")
      .iend()
      .build();
}

/// A WebP with EXIF (with or without the "Exif" head some writers add) and XMP, named by VP8X.
Bytes rotatedWebp(std::uint16_t orientation, bool exifHead) {
  Bytes exif = rotatedTiff(orientation);
  if (exifHead) exif.insert(exif.begin(), {'E', 'x', 'i', 'f', 0, 0});
  // The VP8X flags 0x08 and 0x04 announce EXIF and XMP. A strip that drops either chunk must clear
  // its flag too, or the header would name a chunk that is gone.
  return testing::WebpBuilder()
      .vp8x(0x08 | 0x04, 4, 2)
      .vp8(4, 2)
      .chunk("EXIF", exif)
      .chunk("XMP ", "<x:xmpmeta/>")
      .build();
}

/// A gain-map photo as phones write one: EXIF, the multi-picture index, XMP after it and a comment,
/// the primary image, then the gain map's own JPEG, listed by the index.
Bytes gainMapPhoto(std::uint16_t orientation = 1) {
  // The gain map carries its own EXIF, so tests can tell a strip that copies it untouched from one
  // that cleans it.
  const Bytes gainMap = JpegBuilder()
                            .segment(0xE1, exifPayload({testing::asciiEntry(0x010F, "Maker")}))
                            .frame(2, 2)
                            .scan(12)
                            .build();
  // Builds the primary image around a given index. The index has to state the size of the very
  // file it sits in, which is known only after building, hence two passes.
  const auto build = [&](std::uint32_t primarySize, std::uint32_t offset) {
    Bytes primary =
        JpegBuilder()
            .segment(0xE1, exifPayload({testing::asciiEntry(0x010F, "Maker"), orientationEntry(orientation)}))
            .segment(0xE2, testing::multiPicturePayload(
                               {{primarySize, 0}, {static_cast<std::uint32_t>(gainMap.size()), offset}}))
            .segment(0xE1, testing::kXmpHead + std::string(1, '\0') + "<x:xmpmeta/>")
            .segment(0xFE, "a comment")
            .frame(4, 4)
            .scan(40)
            .build();
    return primary;
  };
  // The first pass only measures. The index entries are fixed-width numbers, so filling in the
  // real values later leaves the length, and with it every position, unchanged.
  const Bytes first = build(0, 0);
  const auto primarySize = static_cast<std::uint32_t>(first.size());
  // The index's TIFF header: after SOI, the EXIF segment, the index's marker, length and "MPF\0".
  const auto tiffAt = static_cast<std::uint32_t>(
      2 + 4 + exifPayload({testing::asciiEntry(0x010F, "Maker"), orientationEntry(orientation)}).size() + 4 +
      4);
  // Offsets in the index count from its own TIFF header, not from the start of the file, so the
  // header's position is subtracted. The gain map is appended directly behind the primary image
  // and therefore starts at `primarySize`.
  Bytes file = build(primarySize, primarySize - tiffAt);
  append(file, gainMap);
  return file;
}

/// A motion photo's XMP as phones write it: the declaration beside a creator and a position.
const std::string kMotionPhotoXmp =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:GCamera='http://ns.google.com/photos/1.0/camera/'"
    " xmlns:Container='http://ns.google.com/photos/1.0/container/'"
    " xmlns:Item='http://ns.google.com/photos/1.0/container/item/' "
    "xmlns:dc='http://purl.org/dc/elements/1.1/'"
    " xmlns:exif='http://ns.adobe.com/exif/1.0/' GCamera:MotionPhoto='1' GCamera:MotionPhotoVersion='1'"
    " exif:GPSLatitude='48,51.5N'><GCamera:MotionPhotoPresentationTimestampUs>1234567</"
    "GCamera:MotionPhotoPresentationTimestampUs>"
    "<dc:creator><rdf:Seq><rdf:li>Jane Doe</rdf:li></rdf:Seq></dc:creator>"
    "<Container:Directory><rdf:Seq>"
    "<rdf:li rdf:parseType='Resource'><Container:Item Item:Mime='image/jpeg' "
    "Item:Semantic='Primary'/></rdf:li>"
    "<rdf:li rdf:parseType='Resource'><Container:Item Item:Mime='video/mp4' Item:Semantic='MotionPhoto'"
    " Item:Length='4096' Item:Padding='0'/></rdf:li>"
    "<rdf:li rdf:parseType='Resource'><Container:Item Item:Mime='image/jpeg\"/><evil x=\"' "
    "Item:Semantic='GainMap'/></rdf:li>"
    "</rdf:Seq></Container:Directory></rdf:Description></rdf:RDF></x:xmpmeta>";

// The XMP declares a clip of 4096 bytes, but no clip follows the image; the tests look at the
// declaration only. The NUL that ends the XMP head is added as a one-character string because a C
// string literal would lose it.
Bytes motionPhoto() {
  return JpegBuilder()
      .segment(0xE1, exifPayload({testing::asciiEntry(0x010F, "Maker")}))
      .segment(0xE1, testing::kXmpHead + std::string(1, '\0') + kMotionPhotoXmp)
      .segment(0xFE, "a comment")
      .frame(4, 4)
      .scan(40)
      .build();
}

/// Inputs for comparing the streamed strip with the in-memory one.
std::vector<Bytes> inputs() {
  Bytes truncated = everyResidue().input;
  truncated.resize(truncated.size() / 2);  // cut inside the second scan
  Bytes rotated = JpegBuilder()
                      .segment(0xE0, kJfif)
                      .segment(0xE1, exifPayload({testing::asciiEntry(0x010F, "Maker"), orientationEntry(6)}))
                      .segment(0xE3, "Meta")
                      .frame(4, 4)
                      .scan()
                      .build();
  Bytes badLength = JpegBuilder().frame(4, 4).segment(0xDA, sosPayload()).raw(entropyBytes(50)).build();
  // The length field counts its own two bytes, so 2 is the smallest legal value and 1 cannot be
  // stepped over.
  append(badLength, {0xFF, 0xFE, 0x00, 0x01, 0x00});  // a comment whose length is below its own size
  // Two tests loop over this list, so an entry added here is checked both for streaming against
  // in-memory and for default options against no options. It mixes whole files with cut, malformed
  // and bare ones, and ends with bytes of no known format.
  return {everyResidue().input,
          truncated,
          rotated,
          badLength,
          JpegBuilder().segment(0xE1, exifPayload({orientationEntry(8)})).frame(4, 4).scan().build(),
          Bytes{0xFF, 0xD8, 0xFF, 0xD9},
          Bytes{0xFF, 0xD8, 0xFF},
          PngBuilder()
              .ihdr(1, 1)
              .chunk("tIME", Bytes(7, 1))
              .chunk("tEXt", "a\0b")
              .chunk("IDAT", "x")
              .iend()
              .build(),
          PngBuilder().ihdr(1, 1).chunk("IDAT", "x").iend().raw(bytesOf("after")).build(),
          rotatedPng(6),
          rotatedWebp(8, true),
          gainMapPhoto(),
          gainMapPhoto(6),
          motionPhoto(),
          rotatedWebp(3, false),
          bytesOf("neither")};
}

TEST(StripWithOptions, ThoroughRemovesEveryResidueAndKeepsScansIccAndAdobe) {
  const Residue r = everyResidue();
  const Bytes out = StripOps::stripByType(r.input, kThorough);
  EXPECT_EQ(out, r.expected);
  ByteSource source = ByteSource::memory(out);
  // Comparing with a report that has only `scansRead` set demands two things at once: no residue
  // is listed, and the reader did get through the scans to look for it.
  EXPECT_EQ(readResidual(source, ResidualScope::wholeFile), ResidualReport{.scansRead = true});
  EXPECT_EQ(StripOps::stripByType(out, kThorough), out);  // nothing more to take
}

TEST(StripWithOptions, FillBytesGoWithTheSegmentTheyPrecede) {
  // Kept, the last 0xFF would make a marker of the entropy byte after the comment.
  const Bytes scan1 = entropyBytes(40), scan2 = entropyBytes(50);
  // Three loose 0xFF bytes stand before the comment's own 0xFF, and JPEG allows such fill before
  // any marker. All of them must go with the comment, so that the last byte of the first part
  // meets the first byte of the second.
  const Bytes input = JpegBuilder()
                          .frame(4, 4)
                          .segment(0xDA, sosPayload())
                          .raw(scan1)
                          .raw({0xFF, 0xFF, 0xFF})
                          .segment(0xFE, "note")
                          .raw(scan2)
                          .markerOnly(0xD9)
                          .build();
  const Bytes expected =
      JpegBuilder().frame(4, 4).segment(0xDA, sosPayload()).raw(scan1).raw(scan2).markerOnly(0xD9).build();
  EXPECT_EQ(StripOps::stripByType(input, kThorough), expected);
}

TEST(StripWithOptions, ThoroughKeepsAFileCutShortFromWhereItsScansCanNoLongerBeFollowed) {
  Bytes cut = everyResidue().input;
  cut.resize(cut.size() / 2);
  const Bytes out = StripOps::stripByType(cut, kThorough);
  // The comment before the cut goes; the rest of the file stays as it is.
  const Bytes expectedStart = StripOps::stripByType(everyResidue().input, kThorough);
  // Despite its name this is the number of bytes the strip removed, which must be above zero
  // because the comment between the scans comes before the cut.
  const auto tail = std::ssize(cut) - std::ssize(out);
  EXPECT_GT(tail, 0);
  // The two comparisons meet 100 bytes before the end, so together they cover the whole output.
  // The front must equal what the uncut file gives, and the last 100 bytes must be the cut file's
  // own, unaltered.
  EXPECT_TRUE(std::equal(out.begin(), out.end() - 100, expectedStart.begin()));
  EXPECT_TRUE(std::equal(out.end() - 100, out.end(), cut.end() - 100));
}

TEST(StripWithOptions, ThoroughPngLosesTimeAndTrailerAndKeepsColourChunks) {
  const Bytes input = PngBuilder()
                          .ihdr(1, 1)
                          .chunk("iCCP", "profile")
                          .chunk("tIME", Bytes(7, 1))
                          .chunk("tEXt", "Software")
                          .chunk("IDAT", "x")
                          .iend()
                          .raw(bytesOf("after the end"))
                          .build();
  // Stops after iCCP on purpose: it serves as a prefix of the output, showing that the colour
  // profile directly follows IHDR once the time chunk is gone.
  const Bytes expected = PngBuilder().ihdr(1, 1).chunk("iCCP", "profile").build();
  const Bytes out = StripOps::stripByType(input, kThorough);
  // The comparison below reads as many bytes from `out` as the prefix has, so a shorter output
  // must end the test here.
  ASSERT_GE(out.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end() - 4, out.begin()));  // CRCs are stand-ins
  ByteSource source = ByteSource::memory(out);
  EXPECT_EQ(readResidual(source, ResidualScope::wholeFile), ResidualReport{.scansRead = true});
  EXPECT_EQ(parsePngChunks(out)->size(), 4u);  // IHDR, iCCP, IDAT, IEND: walks without the trailer
}

TEST(StripWithOptions, StreamedRangesMatchTheInMemoryStripForEveryOptionAndWindow) {
  for (const Bytes& input : inputs()) {
    for (const StripOptions& options : {StripOptions{}, kThorough, kOrientation, kBoth}) {
      SCOPED_TRACE(::testing::Message() << input.size() << " bytes, thorough " << options.thorough
                                        << ", orientation " << options.keepOrientation);
      const Bytes reference = StripOps::stripByType(input, options);
      // A window of 1 byte splits every multi-byte field, 7 bytes puts the splits at shifting
      // places, and the default is the size used in practice. The output must not depend on it.
      for (const std::size_t readAhead : {std::size_t{1}, std::size_t{7}, ByteSource::kDefaultReadAhead}) {
        const auto out = streamed(input, options, readAhead);
        // When the walk does not complete, the input itself is compared, which requires the
        // in-memory strip to hand back such a file unchanged.
        EXPECT_EQ(out.value_or(input), reference);
      }
    }
  }
}

TEST(StripWithOptions, DefaultOptionsAreTheDefaultStripToTheByte) {
  for (const Bytes& input : inputs()) {
    EXPECT_EQ(StripOps::stripByType(input, StripOptions{}), StripOps::stripByType(input));
    // Asking for a report of what is left must not alter a single output byte.
    EXPECT_EQ(StripOps::stripByType(input, StripOptions{.reportLeft = true}), StripOps::stripByType(input));
    bool inserted = false;
    ByteSource source = ByteSource::memory(input);
    // The range callback is empty because only the status and the count matter here. The second
    // walk gets a fresh source and no insert callback, and must still arrive at the same count.
    const KeptRanges withOptions =
        forEachKeptRange(source, {}, StripOptions{}, [&](ByteSpan) { inserted = true; });
    ByteSource again = ByteSource::memory(input);
    const KeptRanges plain = forEachKeptRange(again, {});
    // A WebP's new RIFF header and flags, and a multi-picture index written anew, are inserts of
    // the default strip itself.
    if (plain.format == PhotoFormat::webp) {
      // For WebP the insert is tied to an actual change: a new header is written exactly when
      // fewer bytes are kept than came in.
      EXPECT_EQ(inserted, plain.keptBytes < std::ssize(input));
    } else if (!multiPictureEntries(input) &&
               !analyzePhotoBytes(StripOps::stripByType(input)).renderingOnly) {
      EXPECT_FALSE(inserted);
    }
    EXPECT_EQ(withOptions.status, plain.status);
    EXPECT_EQ(withOptions.keptBytes, plain.keptBytes);
  }
}

TEST(StripWithOptions, OrientationIsReadFromEitherByteOrderAndOnlyWhenValid) {
  // A complete big-endian block: "MM", 0x002A, the directory at offset 8, one entry of tag 0x0112,
  // type 3, count 1 and value 00 03, then no next directory. The value sits in the first two of
  // its four bytes; read low byte first, it would not be 3.
  Bytes bigEndian = {'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 0x2A, 0, 0, 0, 8, 0, 1,
                     0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, 3,    0, 0, 0, 0, 0, 0};
  const Bytes minimal = orientationSegment(5);
  Bytes cutShort = exifPayload({orientationEntry(6)});
  // A directory entry takes 12 bytes, so the single entry is no longer all there, although the
  // directory still announces it.
  cutShort.resize(cutShort.size() - 12);
  // Valid orientations run from 1 to 8, so 0 and 9 probe both edges. The last case feeds the
  // writer's own output back to the reader, minus the four bytes of marker and length.
  const struct {
    const char* name;
    Bytes payload;
    std::optional<int> expected;
  } cases[] = {
      {"little-endian", exifPayload({testing::asciiEntry(0x010F, "M"), orientationEntry(6)}), 6},
      {"big-endian", bigEndian, 3},
      {"no orientation", exifPayload({testing::asciiEntry(0x010F, "M")}), std::nullopt},
      {"zero", exifPayload({orientationEntry(0)}), std::nullopt},
      {"nine", exifPayload({orientationEntry(9)}), std::nullopt},
      {"a LONG", exifPayload({orientationEntry(6, 4)}), std::nullopt},
      {"directory cut short", cutShort, std::nullopt},
      {"no EXIF header", bytesOf("Exif"), std::nullopt},
      {"the minimal segment's own payload", Bytes(minimal.begin() + 4, minimal.end()), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exifOrientation(c.payload), c.expected);
  }
}

TEST(StripWithOptions, TheOrientationSegmentHoldsTheTagAndNothingElse) {
  const Bytes segment = orientationSegment(6);
  // The 36 bytes are marker 2, length 2, "Exif" head 6, TIFF header 8, entry count 2, one entry 12
  // and next-directory offset 4. The length field leaves out the marker, so it reads 34.
  EXPECT_EQ(segment.size(), 36u);
  EXPECT_EQ(segment[2] * 256 + segment[3] + 2, 36);
  const auto tags = detail::readExifTags(ByteSpan(segment).subspan(4));
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags.begin()->first, "Image Orientation");
}

TEST(StripWithOptions, KeptOrientationSitsAfterSoiOrAFirstJfifAndOnlyForRotatedPictures) {
  const Bytes exif6 = exifPayload({testing::asciiEntry(0x010F, "Maker"), orientationEntry(6)});
  // The JFIF header comes first here, and the new segment goes behind it, because JFIF asks to
  // follow SOI directly.
  const Bytes withJfif = JpegBuilder().segment(0xE0, kJfif).segment(0xE1, exif6).frame(4, 4).scan().build();
  EXPECT_EQ(StripOps::stripByType(withJfif, kOrientation),
            JpegBuilder().segment(0xE0, kJfif).raw(orientationSegment(6)).frame(4, 4).scan().build());

  // With the EXIF in front, the JFIF is not the first segment, so the orientation goes straight
  // after SOI and the order of the input is kept.
  const Bytes exifFirst = JpegBuilder().segment(0xE1, exif6).segment(0xE0, kJfif).frame(4, 4).scan().build();
  EXPECT_EQ(StripOps::stripByType(exifFirst, kOrientation),
            JpegBuilder().raw(orientationSegment(6)).segment(0xE0, kJfif).frame(4, 4).scan().build());

  // Thorough too, where a JFXX APP0 after the JFIF goes.
  const Bytes thumbnail = JpegBuilder()
                              .segment(0xE0, kJfif)
                              .segment(0xE0, "JFXX")
                              .segment(0xE1, exif6)
                              .frame(4, 4)
                              .scan()
                              .build();
  EXPECT_EQ(StripOps::stripByType(thumbnail, kBoth),
            JpegBuilder().segment(0xE0, kJfif).raw(orientationSegment(6)).frame(4, 4).scan().build());

  // Three ways to need no turning: orientation 1, an EXIF segment without a usable block, and no
  // EXIF. Asking to keep the orientation must then add nothing.
  for (const Bytes& upright :
       {JpegBuilder()
            .segment(0xE0, kJfif)
            .segment(0xE1, exifPayload({orientationEntry(1)}))
            .frame(4, 4)
            .scan()
            .build(),
        JpegBuilder().segment(0xE0, kJfif).segment(0xE1, "Exif").frame(4, 4).scan().build(),
        JpegBuilder().segment(0xE0, kJfif).frame(4, 4).scan().build()}) {
    EXPECT_EQ(StripOps::stripByType(upright, kOrientation), StripOps::stripByType(upright));
  }
}

TEST(StripWithOptions, ARotatedPngOrWebpKeepsItsOrientationAloneWhereItsExifWas) {
  // PNG: the eXIf chunk becomes the minimal one, with a CRC a decoder accepts (zlib's, worked out
  // beforehand), in the same place; the text goes.
  const Bytes png = StripOps::stripByType(rotatedPng(6), kOrientation);
  const auto chunks = parsePngChunks(png);
  ASSERT_TRUE(chunks);
  ASSERT_EQ(chunks->size(), 4u);
  EXPECT_EQ((*chunks)[1].type, "eXIf");
  const Bytes chunk = orientationPngChunk(6);
  // The output must hold the freshly written chunk byte for byte, at index 1, right after IHDR,
  // where the original eXIf stood once the text chunk is gone.
  EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), png.begin() + (*chunks)[1].offset));
  EXPECT_EQ(Bytes(chunk.end() - 4, chunk.end()), (Bytes{0xB7, 0x48, 0x11, 0x29}));
  // A PNG chunk is length 4, type 4, data, CRC 4, so the data starts at 8 and is 12 bytes shorter
  // than the chunk.
  EXPECT_EQ(exifBlockOrientation(ByteSpan(chunk).subspan(8, chunk.size() - 12)), 6);
  EXPECT_EQ(detail::readExifTags(detail::withExifHead(orientationTiff(6))).size(), 1u);

  // WebP: the EXIF chunk becomes the minimal one, VP8X still names EXIF and no longer XMP.
  for (const bool exifHead : {true, false}) {
    // Whether or not the source block had the "Exif" head, the output is the same and has no head.
    SCOPED_TRACE(exifHead);
    const Bytes webp = StripOps::stripByType(rotatedWebp(8, exifHead), kOrientation);
    const Bytes expected =
        testing::WebpBuilder().vp8x(0x08, 4, 2).vp8(4, 2).chunk("EXIF", orientationTiff(8)).build();
    EXPECT_EQ(webp, expected);
  }

  // Upright or without EXIF: the default strip's bytes; dropped: no EXIF at all.
  for (const Bytes& input :
       {rotatedPng(1), rotatedWebp(1, false),
        PngBuilder().ihdr(4, 2).chunk("tEXt", "a\0b").chunk("IDAT", "x").iend().build()}) {
    EXPECT_EQ(StripOps::stripByType(input, kOrientation), StripOps::stripByType(input));
  }
  // Of the five chunks in the input, the text and the eXIf go, leaving IHDR, IDAT and IEND.
  EXPECT_EQ(parsePngChunks(StripOps::stripByType(rotatedPng(6)))->size(), 3u);

  // Cleaned again, nothing changes: the minimal block is what the strip writes.
  EXPECT_EQ(StripOps::stripByType(png, kOrientation), png);
  const Bytes webp = StripOps::stripByType(rotatedWebp(8, true), kOrientation);
  EXPECT_EQ(StripOps::stripByType(webp, kOrientation), webp);
}

TEST(StripWithOptions, TheMultiPictureIndexListsTheImagesWhereTheCleanedFileHasThem) {
  // Bytes removed before the index shrink the primary image; those after it (the XMP, the
  // comment) and a kept orientation move the gain map too.
  for (const auto& [orientation, options] :
       {std::pair{1, StripOptions{}}, std::pair{6, kOrientation}, std::pair{6, StripOptions{}}}) {
    SCOPED_TRACE(::testing::Message() << orientation << " " << options.keepOrientation);
    const Bytes input = gainMapPhoto(static_cast<std::uint16_t>(orientation));
    const auto before = multiPictureEntries(input);
    ASSERT_TRUE(before);
    ASSERT_EQ(before->size(), 2u);
    const Bytes out = StripOps::stripByType(input, options);
    const auto after = multiPictureEntries(out);
    ASSERT_TRUE(after);
    ASSERT_EQ(after->size(), 2u);
    // The primary image ends where the gain map starts, and the gain map is where the index says.
    const auto primaryEnd = (*after)[0].first;
    const auto index = parseJpegSegments(out);
    ASSERT_TRUE(index);
    // The first APP2 is the index because this photo carries no ICC profile, which would use the
    // same marker.
    const auto mpf = std::ranges::find(*index, 0xE2, &JpegSegment::marker);
    ASSERT_NE(mpf, index->end());
    // Each entry is a size and an offset. The offset counts from the index's TIFF header, which
    // lies 8 bytes into the segment: marker 2, length 2 and "MPF" with its NUL 4.
    const std::size_t gainAt = static_cast<std::size_t>(mpf->offset) + 8 + (*after)[1].second;
    EXPECT_EQ(gainAt, primaryEnd);
    // The default strip leaves the gain map as it is, EXIF included, so its size and bytes must
    // equal the end of the input.
    EXPECT_EQ((*after)[1].first, (*before)[1].first);
    ASSERT_LE(gainAt, out.size());
    EXPECT_TRUE(std::equal(out.begin() + static_cast<std::ptrdiff_t>(gainAt), out.end(),
                           input.end() - static_cast<std::ptrdiff_t>((*before)[1].first)));
    EXPECT_EQ(out.size() - gainAt, (*before)[1].first);
    ByteSource source = ByteSource::memory(out);
    EXPECT_EQ(readResidual(source, ResidualScope::wholeFile)->items.size(), 2u);  // the index and the image
  }
  // Thorough keeps both, the gain map cleaned of its EXIF (see jpeg_tail_test.cpp).
  const Bytes thorough = StripOps::stripByType(gainMapPhoto(), kThorough);
  ASSERT_TRUE(multiPictureEntries(thorough));
  EXPECT_EQ(multiPictureEntries(thorough)->size(), 2u);
}

TEST(StripWithOptions, WhatDrawsAMotionPhotoStaysDeclaredInAPacketOfItsOwn) {
  const auto packet = renderingXmpPacket(kMotionPhotoXmp);
  ASSERT_TRUE(packet);
  // The packet is written anew rather than cut from the source: single quotes become double, and
  // the timestamp, an element in the input, comes back as an attribute.
  for (const std::string_view kept :
       {"GCamera:MotionPhoto=\"1\"", "GCamera:MotionPhotoVersion=\"1\"",
        "GCamera:MotionPhotoPresentationTimestampUs=\"1234567\"",
        "<Container:Item Item:Mime=\"image/jpeg\" Item:Semantic=\"Primary\"/>",
        "<Container:Item Item:Mime=\"video/mp4\" Item:Semantic=\"MotionPhoto\" Item:Length=\"4096\" "
        "Item:Padding=\"0\"/>",
        "<Container:Item Item:Mime=\"image/jpeg\" Item:Semantic=\"Primary\"/>"})
    EXPECT_NE(packet->find(kept), std::string::npos) << kept;
  // An item whose value breaks out of its quotes is left out whole, and what it tried to carry too.
  for (const std::string_view gone : {"Jane", "GPSLatitude", "evil", "dc:", "GainMap"})
    EXPECT_EQ(packet->find(gone), std::string::npos) << gone;
  EXPECT_EQ(renderingXmpPacket(*packet), packet);  // its own packet gives itself
  // With nothing in it that affects drawing there is no packet at all, so the strip has no reason
  // to write an XMP segment.
  EXPECT_FALSE(renderingXmpPacket("<x:xmpmeta><rdf:Description dc:title='x'/></x:xmpmeta>"));
  EXPECT_NE(renderingXmpPacket("<d hdrgm:Version=\"1.0\"/>").value_or("").find("hdrgm:Version=\"1.0\""),
            std::string::npos);

  // The default strip writes it where the XMP was; a second strip changes nothing.
  const Bytes input = motionPhoto();
  const Bytes out = StripOps::stripByType(input);
  const auto segments = parseJpegSegments(out);
  ASSERT_TRUE(segments);
  ASSERT_EQ((*segments)[0].marker, 0xE1);
  // The segment starts at offset 2, right behind SOI, because the EXIF before it is gone. Its
  // `length` covers marker and length field too, so the whole segment can be compared.
  EXPECT_EQ(Bytes(out.begin() + 2, out.begin() + 2 + static_cast<std::ptrdiff_t>((*segments)[0].length)),
            xmpSegment(*packet));
  EXPECT_EQ(StripOps::stripByType(out), out);
  const PhotoMetadata m = analyzePhotoBytes(out);
  EXPECT_TRUE(m.hasXmp);
  EXPECT_TRUE(m.renderingOnly);
  EXPECT_FALSE(analyzePhotoBytes(input).renderingOnly);
  ByteSource source = ByteSource::memory(out);
  const auto left = readResidual(source, ResidualScope::wholeFile);
  ASSERT_TRUE(left);
  ASSERT_EQ(left->items.size(), 1u);
  EXPECT_EQ(left->items[0].kind, ResidualKind::renderingXmp);
  // With the orientation kept too, both stay and still identify nothing.
  EXPECT_TRUE(analyzePhotoBytes(StripOps::stripByType(input, kOrientation)).renderingOnly);
  // The thorough strip removes the clip after the image, so it declares none: a gallery would
  // look for a clip that is gone.
  const Bytes thorough = StripOps::stripByType(input, kThorough);
  EXPECT_FALSE(analyzePhotoBytes(thorough).hasXmp);
  // Repeats the thorough strip through the range walk, since the decision to drop the packet has
  // to be the same on both paths.
  ByteSource streamed = ByteSource::memory(input);
  Bytes viaRanges;
  ASSERT_EQ(
      forEachKeptRange(
          streamed,
          [&](std::int64_t from, std::int64_t length) {
            viaRanges.insert(viaRanges.end(), input.begin() + from, input.begin() + from + length);
          },
          kThorough, [&](ByteSpan bytes) { viaRanges.insert(viaRanges.end(), bytes.begin(), bytes.end()); })
          .status,
      WalkStatus::complete);
  EXPECT_EQ(viaRanges, thorough);
}

TEST(JpegScans, FindsSegmentsBetweenScansAndTheEndPastStuffingRestartsAndFill) {
  const Bytes file = everyResidue().input;
  const auto header = parseJpegSegments(file);
  ASSERT_TRUE(header);
  ByteSource source = ByteSource::memory(file);
  std::vector<int> markers;
  const ScanWalk walk =
      walkJpegScans(source, header->back().offset,
                    [&](const JpegSegment& s, ByteSpan, std::int64_t) { markers.push_back(s.marker); });
  EXPECT_EQ(walk.status, WalkStatus::complete);
  EXPECT_EQ(markers, (std::vector<int>{0xFE, 0xC4, 0xE1, 0xDA}));
  ASSERT_TRUE(walk.end);
  // The end is one past the end marker, so the byte before it is 0xD9 and the appended image
  // starts right at it.
  EXPECT_EQ(file[static_cast<std::size_t>(*walk.end) - 1], 0xD9);
  EXPECT_EQ(file[static_cast<std::size_t>(*walk.end)], 0xFF);  // the appended image's SOI
  EXPECT_EQ(file[static_cast<std::size_t>(*walk.end) + 1], 0xD8);
}

TEST(JpegScans, AMarkerSplitAcrossTheSearchWindowIsStillFound) {
  // The comment's 0xFF is the last byte of the first 64 KiB searched, its code the first of the next.
  for (const std::size_t before : {std::size_t{65535}, std::size_t{65534}, std::size_t{65536}}) {
    SCOPED_TRACE(before);
    const Bytes file = JpegBuilder()
                           .frame(4, 4)
                           .segment(0xDA, sosPayload())
                           .raw(Bytes(before, 0x22))
                           .segment(0xFE, "split")
                           .raw(Bytes(10, 0x22))
                           .markerOnly(0xD9)
                           .build();
    // The first byte of scan data: SOI 2, the one-component frame segment 13 and the SOS segment
    // 10, which makes 25.
    const std::int64_t start = 2 + 13 + 10;
    ByteSource source = ByteSource::memory(file);
    std::vector<std::int64_t> offsets;
    const ScanWalk walk = walkJpegScans(
        source, start, [&](const JpegSegment& s, ByteSpan, std::int64_t) { offsets.push_back(s.offset); });
    EXPECT_EQ(offsets, (std::vector<std::int64_t>{start + static_cast<std::int64_t>(before)}));
    EXPECT_EQ(walk.end, std::ssize(file));
  }
}

TEST(JpegScans, ScansWithoutAnEndOrWithABrokenSegmentHaveNoEnd) {
  // Three ways to miss the end: the data just stops, it stops on a lone 0xFF with no code after
  // it, or a comment claims 0x1000 = 4096 bytes when a single one follows.
  const Bytes noEnd = JpegBuilder().frame(4, 4).segment(0xDA, sosPayload()).raw(entropyBytes(100)).build();
  Bytes lastByteFf = noEnd;
  lastByteFf.push_back(0xFF);
  Bytes pastTheEnd = noEnd;
  append(pastTheEnd, {0xFF, 0xFE, 0x10, 0x00, 'x'});
  for (const Bytes& file : {noEnd, lastByteFf, pastTheEnd}) {
    ByteSource source = ByteSource::memory(file);
    const ScanWalk walk =
        walkJpegScans(source, 2 + 13 + 10, [](const JpegSegment&, ByteSpan, std::int64_t) {});
    // A missing end is not a failed walk: the status is still complete, so a caller must look at
    // `end` before relying on it.
    EXPECT_EQ(walk.status, WalkStatus::complete);
    EXPECT_EQ(walk.end, std::nullopt);
  }
}

}  // namespace
}  // namespace clarvo
