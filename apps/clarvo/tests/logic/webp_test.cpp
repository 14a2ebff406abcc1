/*
 * Exercises the WebP code on small files built in memory: finding chunks, dropping metadata,
 * reading size, camera and position, listing what a file holds, and proving a written result. The
 * helpers cut a file back into chunks, so that picture data can be compared byte for byte before
 * and after a strip. A strip is reached in memory, by the by-type entry and by the kept-range
 * walk, and these must agree on bytes and sizes. Input that does not parse must come back
 * unchanged. The tests share constants and helpers but no changing state, so their order does not
 * matter.
 */
#include "webp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "analyzer.hpp"
#include "fixtures.hpp"
#include "inventory.hpp"
#include "operations.hpp"
#include "output_layout.hpp"
#include "residual.hpp"
#include "strip_ranges.hpp"

namespace clarvo {
namespace {

using testing::WebpBuilder;

// Bits of the first payload byte of VP8X. The strip has to clear the EXIF and XMP bits when it
// drops those chunks and leave the others as they were.
constexpr std::uint8_t kIccFlag = 0x20, kAlphaFlag = 0x10, kExifFlag = 0x08, kXmpFlag = 0x04,
                       kAnimFlag = 0x02;

/// EXIF as a WebP chunk holds it: TIFF data alone, without the APP1 head.
Bytes tiffOnly(const Bytes& app1Payload) {
  // The head is the six bytes "Exif\0\0", so the payload must hold at least six bytes; a shorter
  // one would put the start past the end.
  return Bytes(app1Payload.begin() + 6, app1Payload.end());
}

// The make "WebCam", the model "W-1" and a latitude are what the analysis and inventory tests look
// for later.
Bytes cameraExif() {
  return testing::exifPayload({testing::asciiEntry(0x010F, "WebCam"), testing::asciiEntry(0x0110, "W-1")}, {},
                              {testing::gpsVersion(), testing::gpsLatitude()});
}

// Carries a single property, dc:format, which the inventory test finds by that name.
const std::string kXmpPacket =
    R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
    R"(<rdf:Description xmlns:dc="http://purl.org/dc/elements/1.1/" dc:format="image/webp"/>)"
    R"(</rdf:RDF></x:xmpmeta>)";

std::vector<std::string> typesOf(const Bytes& file) {
  std::vector<std::string> types;
  // The result needs a name: looping straight over a temporary's value() would leave the loop
  // reading a destroyed object before C++23. On a file that does not parse, value() throws, so a
  // stripped file must itself be well formed to get through here.
  const auto chunks = parseWebpChunks(file);
  for (const RiffChunk& c : chunks.value()) types.push_back(c.type);
  return types;
}

/// The bytes of the first chunk of `type`, header and padding included.
Bytes chunkBytes(const Bytes& file, std::string_view type) {
  const auto chunks = parseWebpChunks(file);
  for (const RiffChunk& c : chunks.value()) {
    if (c.type == type) return Bytes(file.begin() + c.offset, file.begin() + c.offset + c.length);
  }
  // Two missing chunks would compare equal, which is why the strip test asserts the list of types
  // before it compares bytes.
  return {};
}

std::uint32_t riffSizeOf(const Bytes& file) {
  // Little-endian, so bytes 1A 00 00 00 give 26. The cast keeps a top byte of 0x80 or more from
  // being shifted into the sign bit of an int.
  return file[4] | file[5] << 8 | file[6] << 16 | static_cast<std::uint32_t>(file[7]) << 24;
}

TEST(WebpCodec, StripDropsExifAndXmpClearsTheirFlagsAndCopiesEveryOtherChunk) {
  const StripOptions defaults, thorough{.thorough = true};
  // Each row gives a file, the options, the chunk types expected in order, and the flags left. In
  // the first row 0x20 + 0x10 + 0x08 + 0x04 = 0x3C goes in and 0x30 must come out.
  const struct {
    const char* what;
    Bytes file;
    StripOptions options;
    std::vector<std::string> kept;
    std::uint8_t flags;  ///< VP8X flags after the strip; 0 when there is no VP8X
  } cases[] = {
      {"a still picture with a profile, alpha and both metadata chunks",
       WebpBuilder()
           .vp8x(kIccFlag | kAlphaFlag | kExifFlag | kXmpFlag, 64, 48)
           .chunk("ICCP", Bytes(37, 0x11))
           .chunk("ALPH", Bytes(9, 0x22))
           .vp8(64, 48)
           .chunk("EXIF", tiffOnly(cameraExif()))
           .chunk("XMP ", kXmpPacket)
           .build(),
       defaults,
       {"VP8X", "ICCP", "ALPH", "VP8 "},
       kIccFlag | kAlphaFlag},
      {"an animation keeps its frames",
       WebpBuilder()
           .vp8x(kAnimFlag | kExifFlag, 10, 10)
           .chunk("ANIM", Bytes(6, 0))
           .chunk("ANMF", Bytes(41, 0x33))
           .chunk("ANMF", Bytes(40, 0x44))
           .chunk("EXIF", "odd")
           .build(),
       defaults,
       {"VP8X", "ANIM", "ANMF", "ANMF"},
       kAnimFlag},
      {"odd-sized metadata between odd-sized picture chunks",
       WebpBuilder()
           .vp8x(kExifFlag | kXmpFlag | kAlphaFlag, 3, 3)
           .chunk("XMP ", "x")
           .chunk("ALPH", Bytes(3, 0x55))
           .chunk("EXIF", "abc")
           .vp8l(3, 3, 4)
           .build(),
       defaults,
       {"VP8X", "ALPH", "VP8L"},
       kAlphaFlag},
      {"an unknown chunk stays by default",
       WebpBuilder().vp8x(kExifFlag, 4, 4).vp8l(4, 4).chunk("EXIF", "ab").chunk("MAKR", "maker!!").build(),
       defaults,
       {"VP8X", "VP8L", "MAKR"},
       0},
      {"and goes in a thorough strip",
       WebpBuilder().vp8x(kExifFlag, 4, 4).vp8l(4, 4).chunk("EXIF", "ab").chunk("MAKR", "maker!!").build(),
       thorough,
       {"VP8X", "VP8L"},
       0},
      {"a simple file with metadata after its frame",
       WebpBuilder().vp8(8, 8).chunk("XMP ", kXmpPacket).build(),
       defaults,
       {"VP8 "},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes out = stripWebpMetadata(c.file, c.options);
    ASSERT_EQ(typesOf(out), c.kept);
    // RIFF's size field leaves out the four letters "RIFF" and itself, hence the 8.
    EXPECT_EQ(riffSizeOf(out), out.size() - 8);
    for (const std::string& type : c.kept) {
      // VP8X is the one kept chunk that may change, so it is checked separately below.
      if (type == "VP8X") continue;
      EXPECT_EQ(chunkBytes(out, type), chunkBytes(c.file, type)) << type << ": padding and all";
    }
    if (c.kept.front() == "VP8X") {
      const Bytes before = chunkBytes(c.file, "VP8X"), after = chunkBytes(out, "VP8X");
      // Index 8 is the first payload byte, after four bytes of type and four of size. From index 9
      // on, nothing may differ.
      EXPECT_EQ(after[8], c.flags);
      EXPECT_TRUE(std::equal(before.begin() + 9, before.end(), after.begin() + 9)) << "the canvas stays";
    }
    // The file-to-file strip and the measure agree with the in-memory strip.
    ByteSource source = ByteSource::memory(c.file);
    // With both callbacks empty the walk only measures. Its keptBytes must still equal the size of
    // the whole output, the rewritten header bytes included.
    const KeptRanges ranges = forEachKeptRange(source, {}, c.options, {});
    EXPECT_EQ(ranges.status, WalkStatus::complete);
    EXPECT_EQ(ranges.format, PhotoFormat::webp);
    EXPECT_EQ(ranges.keptBytes, std::ssize(out));
    // webpMetadataBytes takes no options and counts what a default strip removes. A thorough strip
    // also takes MAKR, 8 + 7 + 1 = 16 bytes more, so the two would not match there.
    if (!c.options.thorough) {
      EXPECT_EQ(webpMetadataBytes(c.file), std::ssize(c.file) - std::ssize(out));
    }
    EXPECT_EQ(StripOps::stripByType(c.file, c.options), out);
  }
}

// The flags promise EXIF and XMP that the file does not hold. With no chunk to drop, the strip
// must not rewrite VP8X just to correct them.
TEST(WebpCodec, AFileWithNothingToRemoveIsLeftByteForByteEvenWithStaleFlags) {
  const Bytes file = WebpBuilder().vp8x(kExifFlag | kXmpFlag, 2, 2).vp8l(2, 2).build();
  EXPECT_EQ(stripWebpMetadata(file), file);
  ByteSource source = ByteSource::memory(file);
  EXPECT_EQ(forEachKeptRange(source, {}).keptBytes, std::ssize(file));
}

TEST(WebpCodec, DamagedOrForeignRiffIsNotFollowedAndStaysAsItIs) {
  Bytes notWebp = WebpBuilder().vp8x(kExifFlag, 4, 4).vp8l(4, 4).chunk("EXIF", "abc").build();
  // Bytes 8 to 11 name the RIFF form. The sizes stay valid, so the form alone makes this file
  // foreign.
  std::memcpy(notWebp.data() + 8, "AVI ", 4);
  // EXIF's type and half its size field, inside a RIFF size that counts them.
  Bytes headerCut = WebpBuilder().vp8l(4, 4).chunk("EXIF", "ab").build();
  // The last chunk takes 10 bytes, 8 of header and 2 of payload. Cutting 6 leaves 4, too few for a
  // chunk header.
  headerCut.resize(headerCut.size() - 6);
  // Sets the RIFF size to match the shortened file, so that the cut header is the only damage.
  // Writing the low byte is enough while the size stays below 256.
  headerCut[4] = static_cast<std::uint8_t>(headerCut.size() - 8);
  // The huge sizes catch 32-bit sums: 0xFFFFFFFF + 8 would wrap to 7, and 0xFFFFFFF0 added to a
  // chunk's position would wrap to a small offset that looks valid.
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"RIFF size larger than the file", WebpBuilder().vp8l(4, 4).riffSize(1000).build()},
      {"RIFF size smaller than the file", WebpBuilder().vp8l(4, 4).chunk("EXIF", "ab").riffSize(30).build()},
      {"RIFF size of 2^32 - 1", WebpBuilder().vp8l(4, 4).riffSize(0xFFFFFFFF).build()},
      {"a chunk size past the end",
       WebpBuilder().vp8l(4, 4).chunkSized("EXIF", 0xFFFFFFF0, Bytes(4, 1), false).build()},
      {"a chunk cut short", WebpBuilder().vp8l(4, 4).chunkSized("EXIF", 10, Bytes(4, 1), false).build()},
      {"an odd chunk without its padding byte",
       WebpBuilder().vp8l(4, 4).chunkSized("EXIF", 3, Bytes(3, 1), false).build()},
      {"a chunk header cut short", headerCut},
      {"metadata before any picture chunk", WebpBuilder().chunk("EXIF", "ab").vp8l(4, 4).build()},
      {"no chunk at all", WebpBuilder().build()},
      {"a RIFF form that is no WebP", notWebp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes& file = c.file;
    EXPECT_FALSE(parseWebpChunks(file).has_value());
    EXPECT_EQ(stripWebpMetadata(file), file);
    EXPECT_EQ(StripOps::stripByType(file), file);
    ByteSource source = ByteSource::memory(file);
    // The walk reports absent, not complete, so a caller can tell a file it could not follow from
    // one with nothing to remove.
    EXPECT_EQ(forEachKeptRange(source, {}).status, WalkStatus::absent);
    EXPECT_TRUE(analyzePhotoBytes(file).unsupported);
  }
}

TEST(WebpAnalysis, FlagsCameraGpsAndPixelSizeComeFromTheChunks) {
  const Bytes withPrefix = cameraExif();  // some writers keep "Exif\0\0" in the chunk
  // In the first row the VP8X canvas of 640 x 480 must win over the 16 x 16 frame. In the last,
  // VP8L stores the width less one in 14 bits, so 16383 is held as 16382 and spans more than one
  // byte.
  const struct {
    const char* what;
    Bytes file;
    std::int64_t width, height;
    bool exif, xmp;
  } cases[] = {
      {"EXIF as TIFF alone, canvas from VP8X",
       WebpBuilder().vp8x(kExifFlag, 640, 480).vp8(16, 16).chunk("EXIF", tiffOnly(cameraExif())).build(), 640,
       480, true, false},
      {"EXIF with the APP1 head, size from VP8",
       WebpBuilder().vp8(300, 200).chunk("EXIF", withPrefix).chunk("XMP ", kXmpPacket).build(), 300, 200,
       true, true},
      {"XMP alone, size from VP8L", WebpBuilder().vp8l(16383, 2).chunk("XMP ", kXmpPacket).build(), 16383, 2,
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PhotoMetadata m = analyzePhotoBytes(c.file);
    EXPECT_EQ(m.format, PhotoFormat::webp);
    EXPECT_FALSE(m.unsupported || m.isJpeg || m.isPng);
    EXPECT_EQ(m.width, c.width);
    EXPECT_EQ(m.height, c.height);
    EXPECT_EQ(m.hasExif, c.exif);
    EXPECT_EQ(m.hasXmp, c.xmp);
    // The position sits inside the EXIF data, so both answers stand or fall together.
    EXPECT_EQ(m.hasGps, c.exif);
    EXPECT_EQ(m.cameraMake, c.exif ? std::optional<std::string>("WebCam") : std::nullopt);
    // The size reported to the user has to be exactly what a default strip would take away.
    EXPECT_EQ(m.metadataBytes, std::ssize(c.file) - std::ssize(stripWebpMetadata(c.file)));
  }
}

TEST(WebpAnalysis, APngWhoseEXifHoldsAPositionHasGps) {
  const Bytes png = testing::PngBuilder()
                        .ihdr(2, 2)
                        .chunk("eXIf", tiffOnly(cameraExif()))
                        .chunk("IDAT", "x")
                        .iend()
                        .build();
  const PhotoMetadata m = analyzePhotoBytes(png);
  EXPECT_TRUE(m.hasExif);
  // The file has no text chunk: the eXIf chunk alone sets hasText for a PNG.
  EXPECT_TRUE(m.hasText);
  EXPECT_TRUE(m.hasGps);
  EXPECT_EQ(m.cameraMake, "WebCam");
  EXPECT_EQ(m.cameraModel, "W-1");
}

TEST(WebpInventory, ListsExifItemsAndXmpPropertiesAndTheResidualNamesUnknownChunks) {
  const Bytes file = WebpBuilder()
                         .vp8x(kExifFlag | kXmpFlag, 4, 4)
                         .vp8l(4, 4)
                         .chunk("XMP ", kXmpPacket)
                         .chunk("EXIF", tiffOnly(cameraExif()))
                         .chunk("MAKR", "maker")
                         .build();
  const PhotoInventory inventory = listPhotoMetadataBytes(file);
  // Matches group and name together, so a right name listed under the wrong group does not pass.
  const auto has = [&](InventoryGroup group, std::string_view name) {
    return std::ranges::any_of(inventory.items,
                               [&](const InventoryItem& i) { return i.group == group && i.name == name; });
  };
  EXPECT_TRUE(has(InventoryGroup::exifImage, "Make"));
  EXPECT_TRUE(has(InventoryGroup::xmp, "dc:format"));
  EXPECT_TRUE(has(InventoryGroup::exifGps, "GPSLatitude"));

  ByteSource source = ByteSource::memory(file);
  const auto report = readResidual(source, ResidualScope::headerAndTail);
  ASSERT_TRUE(report.has_value());
  // EXIF and XMP are not leftovers, since the strip removes them; only the unknown chunk that a
  // default strip keeps is reported.
  ASSERT_EQ(report->items.size(), 1u);
  EXPECT_EQ(report->items[0].kind, ResidualKind::unknownChunk);
  EXPECT_EQ(report->items[0].name, "MAKR");
  EXPECT_EQ(report->items[0].size, 8 + 6);  // "maker" and its padding byte
}

/// The proof of a written file, for a file that is exactly `layout` read from `file`.
bool proves(const Bytes& file, const detail::OutputLayout& layout, const StripOptions& options) {
  const ReadAt source = [&](std::int64_t offset, std::span<std::uint8_t> out) {
    // Subtracting keeps the test free of overflow, which offset plus length could cause. An offset
    // past the end makes the right side negative and is refused, even for an empty read.
    if (offset < 0 || std::ssize(out) > std::ssize(file) - offset) return false;
    std::memcpy(out.data(), file.data() + offset, out.size());
    return true;
  };
  Bytes written(static_cast<std::size_t>(layout.size()));
  // Fails when a range of the layout reaches outside the source, before there is anything to
  // verify.
  if (!layout.readAt(source, 0, written)) return false;
  const ReadAt output = [&](std::int64_t offset, std::span<std::uint8_t> out) {
    if (offset < 0 || std::ssize(out) > std::ssize(written) - offset) return false;
    std::memcpy(out.data(), written.data() + offset, out.size());
    return true;
  };
  std::vector<ResidualItem> left;
  // The leftovers collected in `left` are dropped; only the verdict matters to the test.
  return detail::verifyWritten(layout, source, std::ssize(file), output, options, left);
}

TEST(WebpVerify, TheStripsOwnLayoutIsProvedAndALostPictureChunkIsCaught) {
  // EXIF lies between the two picture chunks, so the frame is a kept range of its own, and the one
  // that ends at the end of the file.
  const Bytes file = WebpBuilder()
                         .vp8x(kAlphaFlag | kExifFlag, 4, 4)
                         .chunk("ALPH", Bytes(5, 0x66))
                         .chunk("EXIF", "abc")
                         .vp8(4, 4)
                         .build();
  // Builds the layout from the same walk that a strip uses. `change` may alter a range on its way
  // in; an empty function leaves all ranges as the walk gave them.
  const auto layoutOf = [&](const std::function<void(std::int64_t&, std::int64_t&)>& change) {
    detail::OutputLayout layout;
    ByteSource source = ByteSource::memory(file);
    forEachKeptRange(
        source,
        [&](std::int64_t offset, std::int64_t length) {
          if (change) change(offset, length);
          layout.addRange(offset, length);
        },
        {}, [&](ByteSpan bytes) { layout.addInsert(bytes); });
    return layout;
  };
  EXPECT_TRUE(proves(file, layoutOf({}), {}));
  // The frame's first byte lost: the written file is the layout, but its picture is not the source's.
  EXPECT_FALSE(proves(file, layoutOf([&](std::int64_t& offset, std::int64_t& length) {
                        // Moving the start up by one and shortening by one keeps the end in place,
                        // so just the first byte of the last range is lost.
                        if (offset + length == std::ssize(file)) ++offset, --length;
                      }),
                      {}));
}

}  // namespace
}  // namespace clarvo
