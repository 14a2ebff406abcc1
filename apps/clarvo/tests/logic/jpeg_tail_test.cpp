/*
 * Checks what a strip does with the bytes a JPEG carries after its primary image: a gain map, a
 * motion photo's clip or a Samsung trailer. Inputs are built from segments or read from fixtures,
 * and the thorough strip runs on them by two paths, StripOps::stripByType in memory and
 * forEachKeptRange through the streamed helper, whose results must match byte for byte. The output
 * is then read back through the index, the tail plan or the clip summary, so a kept tail is judged
 * by what the cleaned file itself declares. Stripping a cleaned file again must change nothing.
 */
#include "jpeg_tail.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <tuple>

#include "analyzer.hpp"
#include "fixtures.hpp"
#include "motion_clip.hpp"
#include "multi_picture.hpp"
#include "operations.hpp"
#include "rendering_xmp.hpp"
#include "strip_ranges.hpp"

namespace clarvo {
namespace {

using testing::append;
using testing::bytesOf;
using testing::exifPayload;
using testing::JpegBuilder;

const StripOptions kThorough{.thorough = true};
// The NUL that ends the XMP identifier is added as a one-character string, because appending the
// literal "\0" would add nothing: a C string stops at its first NUL.
const std::string kXmp = testing::kXmpHead + std::string(1, '\0');

Bytes readFixture(const std::string& name) {
  std::ifstream in(std::string(CLARVO_FIXTURE_DIR) + "/" + name, std::ios::binary);
  // The default-constructed second iterator marks the end of the stream. A fixture that cannot be
  // opened comes back as empty Bytes, with no error raised here.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool contains(const Bytes& haystack, std::string_view needle) {
  // The comparison is between uint8_t and char, so needles should be ASCII: where char is signed,
  // a needle byte above 0x7F turns negative and matches nothing.
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

/// The streamed strip's output, after it proved itself, with its kept bytes counted.
Bytes streamed(const Bytes& bytes, const StripOptions& options) {
  ByteSource source = ByteSource::memory(bytes);
  Bytes out;
  // Both callbacks append to the same buffer, so the order in which the strip calls them is the
  // order of the output: source ranges copied from `bytes`, the strip's own bytes in between.
  const KeptRanges result = forEachKeptRange(
      source,
      [&](std::int64_t offset, std::int64_t length) {
        out.insert(out.end(), bytes.begin() + offset, bytes.begin() + offset + length);
      },
      options, [&](ByteSpan inserted) { out.insert(out.end(), inserted.begin(), inserted.end()); });
  EXPECT_EQ(result.status, WalkStatus::complete);
  return out;
}

/// A gain-map photo: the primary image with EXIF, the index, XMP with hdrgm:Version and a directory
/// that lists the gain map (or, with `directoryLength`, claims another length), a comment; then
/// the gain map with its own EXIF and XMP (its parameters beside a creator).
Bytes gainMapPhoto(std::optional<std::uint32_t> directoryLength = std::nullopt) {
  const std::string gainXmp =
      kXmp +
      "<x:xmpmeta><rdf:Description hdrgm:Version=\"1.0\" hdrgm:HDRCapacityMax=\"2.3\">"
      "<hdrgm:GainMapMax><rdf:Seq><rdf:li>2.3</rdf:li><rdf:li>2.1</rdf:li><rdf:li>2</rdf:li></rdf:Seq>"
      "</hdrgm:GainMapMax><dc:creator><rdf:Seq><rdf:li>Jane Doe</rdf:li></rdf:Seq></dc:creator>"
      "</rdf:Description></x:xmpmeta>";
  // Built before the primary image, because the primary's directory and index both state its size.
  // Each identifying string in it differs from the primary's, so a leftover can be traced to its
  // image.
  const Bytes gainMap = JpegBuilder()
                            .segment(0xE1, exifPayload({testing::asciiEntry(0x010F, "GainMaker")}))
                            .segment(0xE1, gainXmp)
                            .segment(0xFE, "gain comment")
                            .frame(2, 2)
                            .scan(30)
                            .build();
  const std::string primaryXmp =
      kXmp +
      "<x:xmpmeta><rdf:Description hdrgm:Version=\"1.0\" photoshop:City=\"Paris\">"
      "<Container:Directory><rdf:Seq><rdf:li><Container:Item Item:Semantic=\"Primary\"/></rdf:li>"
      "<rdf:li><Container:Item Item:Semantic=\"GainMap\" Item:Length=\"" +
      std::to_string(directoryLength.value_or(static_cast<std::uint32_t>(gainMap.size()))) +
      "\"/></rdf:li></rdf:Seq></Container:Directory></rdf:Description></x:xmpmeta>";
  const Bytes exif = exifPayload({testing::asciiEntry(0x010F, "Maker")});
  // Called twice: once with zeros to measure the primary image, then with the real numbers. This
  // works because the index stores size and offset in fields of fixed width, so filling them in
  // does not change the length that was measured.
  const auto build = [&](std::uint32_t primarySize, std::uint32_t offset) {
    return JpegBuilder()
        .segment(0xE1, exif)
        .segment(0xE2, testing::multiPicturePayload(
                           {{primarySize, 0}, {static_cast<std::uint32_t>(gainMap.size()), offset}}))
        .segment(0xE1, primaryXmp)
        .segment(0xFE, "a comment")
        .frame(4, 4)
        .scan(40)
        .build();
  };
  const auto primarySize = static_cast<std::uint32_t>(build(0, 0).size());
  // Offsets in the index count from its own TIFF header, not from the file's start. That header
  // lies after SOI (2), the EXIF segment (4 + its payload) and 8 bytes of the index segment:
  // marker 2, length 2, "MPF" and its NUL 4.
  const auto tiffAt = static_cast<std::uint32_t>(2 + 4 + exif.size() + 8);
  const Bytes gap = bytesOf("padding a phone left");  // between the images: it goes
  // With an EXIF payload of 50 bytes tiffAt is 64. For a primary image of 500 bytes and the gap of
  // 20, the offset is 500 - 64 + 20 = 456, and 64 + 456 = 520 is where the gain map starts.
  Bytes file = build(primarySize, static_cast<std::uint32_t>(primarySize - tiffAt + gap.size()));
  append(file, gap);
  append(file, gainMap);
  return file;
}

/// Each image the index lists, as (offset in the file, bytes).
std::vector<Bytes> listedImages(const Bytes& jpeg) {
  const auto entries = multiPictureEntries(jpeg);
  const auto segments = parseJpegSegments(jpeg);
  std::vector<Bytes> images;
  if (!entries || !segments) return images;
  // The first APP2 segment is taken to be the index, so a test image must not put another APP2
  // segment before it.
  const auto index = std::ranges::find(*segments, 0xE2, &JpegSegment::marker);
  // Entry 0 is the primary image, which starts the file and whose offset is written as 0, so the
  // loop begins with the entry after it.
  for (std::size_t i = 1; i < entries->size(); ++i) {
    const auto at = static_cast<std::size_t>(index->offset + 8 + (*entries)[i].second);
    // The start is checked first, so that `jpeg.size() - at` cannot wrap around. An entry outside
    // the file empties the whole list, which the size assertions in the tests then catch.
    if (at > jpeg.size() || (*entries)[i].first > jpeg.size() - at) return {};
    images.emplace_back(jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                        jpeg.begin() + static_cast<std::ptrdiff_t>(at + (*entries)[i].first));
  }
  return images;
}

/// The scan data of an image: its bytes from its first SOS header's end on.
Bytes scans(const Bytes& image) {
  const auto segments = parseJpegSegments(image);
  // An image that does not parse gives empty Bytes, and so does not stop the test by itself.
  if (!segments) return {};
  return Bytes(image.begin() + segments->back().offset, image.end());
}

TEST(JpegTail, TheThoroughStripKeepsTheGainMapCleanedWhereTheIndexAndDirectoryNowSay) {
  const Bytes input = gainMapPhoto();
  const Bytes out = StripOps::stripByType(input, kThorough);
  // The two ways to strip must agree to the byte; the checks below look at `out` and so hold for
  // both.
  EXPECT_EQ(streamed(input, kThorough), out);
  const auto before = listedImages(input), after = listedImages(out);
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  // The gain map follows the primary image at once, its scans the source's, its own EXIF, creator
  // and comment gone, its parameters kept.
  EXPECT_TRUE(std::equal(after[0].begin(), after[0].end(), out.end() - std::ssize(after[0])));
  // Compared with the scans of the gain map in the input: cleaning may rewrite its metadata
  // segments but must not touch its image data.
  EXPECT_EQ(scans(after[0]), scans(before[0]));
  // "padding" stands for the gap between the images, and "Maker" also matches inside "GainMaker",
  // so neither EXIF block may survive.
  for (const std::string_view gone : {"GainMaker", "Jane Doe", "gain comment", "padding", "Paris", "Maker"})
    EXPECT_FALSE(contains(out, gone)) << gone;
  for (const std::string& kept :
       {std::string("hdrgm:HDRCapacityMax=\"2.3\""), std::string("<rdf:li>2.1</rdf:li>"),
        "Item:Length=\"" + std::to_string(after[0].size()) + "\""})
    EXPECT_TRUE(contains(out, kept)) << kept;
  // The index's first entry must give the new size of the primary image. With the gap gone, that
  // is the whole output less the gain map.
  EXPECT_EQ((*multiPictureEntries(out))[0].first, out.size() - after[0].size());
  EXPECT_EQ(StripOps::stripByType(out, kThorough), out);
  // The default strip also has to leave a thoroughly cleaned file alone, gain map included.
  EXPECT_EQ(StripOps::stripByType(out), out);
  // The cleaned file proves itself as the written file would.
  ByteSource source = ByteSource::memory(out);
  const JpegTail again = planJpegTail(source);
  ASSERT_EQ(again.parts.size(), 1u);
  EXPECT_EQ(again.parts[0].size, std::ssize(after[0]));
}

TEST(JpegTail, TheThoroughStripKeepsAMotionPhotosClipCleanedInPlaceAndDeclared) {
  const Bytes input = readFixture("motion.jpg");
  const Bytes out = StripOps::stripByType(input, kThorough);
  EXPECT_EQ(streamed(input, kThorough), out);
  ByteSource was = ByteSource::memory(input), now = ByteSource::memory(out);
  const auto clipWas = planJpegTail(was), clipNow = planJpegTail(now);
  ASSERT_EQ(clipWas.parts.size(), 1u);
  ASSERT_EQ(clipNow.parts.size(), 1u);
  // Cleaning in place keeps the clip's length, so the length that the photo declares stays right;
  // the next check shows that the clip still ends the file.
  EXPECT_EQ(clipNow.parts[0].length, clipWas.parts[0].length);
  EXPECT_EQ(clipNow.parts[0].offset + clipNow.parts[0].length, std::ssize(out));
  const auto summary = summarizeMotionClip(now, {clipNow.parts[0].offset, clipNow.parts[0].length});
  ASSERT_TRUE(summary);
  // None of the three may be left: a position, a camera or a date in the clip would outlive the
  // cleaning of the photo around it.
  EXPECT_FALSE(summary->position || summary->camera || summary->date);
  const PhotoMetadata m = analyzePhotoBytes(out);
  EXPECT_TRUE(m.renderingOnly);
  EXPECT_EQ(StripOps::stripByType(out, kThorough), out);
}

/// The motion photo fixture with its clip's bytes or its declaration damaged.
Bytes motionPhotoWith(const std::function<void(Bytes&)>& change) {
  Bytes bytes = readFixture("motion.jpg");
  change(bytes);
  return bytes;
}

TEST(JpegTail, WhatCannotBeFollowedCleanedAndProvedGoesWithItsDeclaration) {
  const struct {
    const char* name;
    Bytes input;
  } cases[] = {
      {"a directory that claims another length", gainMapPhoto(99)},
      {"a clip that is no movie",
       motionPhotoWith([](Bytes& b) { std::fill(b.end() - 2922, b.end() - 2900, std::uint8_t{0x55}); })},
      {"a clip cut short", motionPhotoWith([](Bytes& b) { b.resize(b.size() - 100); })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes out = StripOps::stripByType(c.input, kThorough);
    EXPECT_EQ(streamed(c.input, kThorough), out);
    const PhotoMetadata m = analyzePhotoBytes(out);
    EXPECT_FALSE(m.hasXmp);
    // With the tail gone the index must go too, or it would list an image that the file no longer
    // holds.
    EXPECT_FALSE(multiPictureEntries(out));
    // The primary image alone, ending with its EOI.
    EXPECT_EQ(Bytes(out.end() - 2, out.end()), (Bytes{0xFF, 0xD9}));
    // A coarse bound that catches a tail left behind: in these inputs the tail and metadata make
    // up more than half the file.
    EXPECT_LT(out.size(), c.input.size() / 2);
    // And the report says so.
    ByteSource source = ByteSource::memory(c.input);
    EXPECT_EQ(jpegThoroughDropsItsTail(source), true);
  }
  // An edited motion photo that no longer moves says so, and keeps its gain map.
  Bytes still = gainMapPhoto();
  const std::string_view city = "photoshop:City=\"Paris\"", stopped = "GCamera:MicroVideo=\"0\"";
  // Both strings are 22 characters long, so the copy overwrites the city in place and leaves
  // segment lengths, the index and the directory valid.
  std::ranges::copy(stopped, std::search(still.begin(), still.end(), city.begin(), city.end()));
  EXPECT_EQ(multiPictureEntries(StripOps::stripByType(still, kThorough))->size(), 2u);
  for (const Bytes& kept : {gainMapPhoto(), still, readFixture("motion.jpg"), readFixture("camera.jpg")}) {
    ByteSource source = ByteSource::memory(kept);
    EXPECT_EQ(jpegThoroughDropsItsTail(source), false);
  }
}

/// Samsung's trailer: entries (type, name, value), then the directory that counts back to each,
/// its length and "SEFT".
Bytes samsungTrailer(const std::vector<std::tuple<std::uint8_t, std::string, Bytes>>& entries) {
  const auto le32 = [](Bytes& out, std::size_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  Bytes data, dir = bytesOf("SEFH");
  le32(dir, 101);
  le32(dir, entries.size());
  std::vector<std::pair<std::size_t, std::size_t>> placed;
  for (const auto& [type, name, value] : entries) {
    const std::size_t at = data.size();
    append(data, {0, 0, type, 0x0A});
    le32(data, name.size());
    append(data, bytesOf(name));
    append(data, value);
    placed.emplace_back(at, data.size() - at);
  }
  // A second loop, because distances count back from the directory and need the final size of
  // `data`. A last block of 19 bytes gets distance 19 and length 19.
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const auto& [at, length] = placed[i];
    append(dir, {0, 0, std::get<0>(entries[i]), 0x0A});
    le32(dir, data.size() - at);  // back from the directory
    le32(dir, length);
  }
  Bytes out = data;
  append(out, dir);
  // The length covers the directory from "SEFH" through its last entry, without this field or
  // "SEFT": 12 + 12 for each entry, so 48 for three.
  le32(out, dir.size());
  append(out, bytesOf("SEFT"));
  return out;
}

TEST(JpegTail, ASamsungMotionPhotoKeepsItsClipCleanedInATrailerOfThatEntryAlone) {
  Bytes input = readFixture("camera.jpg");
  const Bytes clip = readFixture("movie-live.mov");
  // Samsung's own entry types (0x0A01, 0x0A30, 0x0AA1), as ExifTool reads them.
  append(input, samsungTrailer({{0x01, "Image_UTC_Data", bytesOf("1523410083171")},
                                {0x30, "MotionPhoto_Data", clip},
                                {0xA1, "MCC_Data", bytesOf("310")}}));
  const Bytes out = StripOps::stripByType(input, kThorough);
  EXPECT_EQ(streamed(input, kThorough), out);
  for (const std::string_view gone : {"Image_UTC_Data", "1523410083171", "MCC_Data"})
    EXPECT_FALSE(contains(out, gone)) << gone;
  ByteSource source = ByteSource::memory(out);
  const auto entry = samsungMotionEntry(source);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->clip.length, std::ssize(clip));
  // What follows the clip is exactly the entry's directory, up to the file's last byte, so no
  // other block is left behind the clip.
  EXPECT_EQ(entry->clip.offset + entry->clip.length + std::ssize(entry->directory), std::ssize(out));
  const auto summary = summarizeMotionClip(source, {entry->clip.offset, entry->clip.length});
  ASSERT_TRUE(summary);
  EXPECT_FALSE(summary->position || summary->camera || summary->date);
  EXPECT_EQ(StripOps::stripByType(out, kThorough), out);
  ByteSource again = ByteSource::memory(out);
  // Run with empty callbacks, since just the verdict counts: `unchanged` says the kept ranges are
  // the file itself.
  EXPECT_TRUE(forEachKeptRange(again, {}, kThorough, {}).unchanged);
  ByteSource was = ByteSource::memory(input);
  EXPECT_EQ(jpegThoroughDropsItsTail(was), false);

  // An entry that holds no movie goes with the whole trailer, and the report says so.
  Bytes broken = readFixture("camera.jpg");
  // The trailer itself is well formed here. What makes the strip give it up is the value, which
  // cannot be read as a movie.
  append(broken, samsungTrailer({{0x30, "MotionPhoto_Data", bytesOf("no movie at all")}}));
  const Bytes gone = StripOps::stripByType(broken, kThorough);
  EXPECT_EQ(streamed(broken, kThorough), gone);
  EXPECT_FALSE(contains(gone, "MotionPhoto_Data"));
  EXPECT_EQ(Bytes(gone.end() - 2, gone.end()), (Bytes{0xFF, 0xD9}));
  ByteSource brokenSource = ByteSource::memory(broken);
  EXPECT_EQ(jpegThoroughDropsItsTail(brokenSource), true);
}

TEST(JpegTail, TheRenderingPacketDeclaresOnlyTheNamespacesItUsesAndApplesGainMapToo) {
  // The input declares apdi but not HDRGainMap and quotes with apostrophes; the packet must come
  // out with double quotes and with the declaration that was lacking.
  const auto apple = renderingXmpPacket(
      "<rdf:Description xmlns:apdi='http://ns.apple.com/pixeldatainfo/1.0/' "
      "apdi:AuxiliaryImageType='urn:com:apple:photo:2020:aux:hdrgainmap' "
      "HDRGainMap:HDRGainMapVersion='65536' tiff:Make='Apple'/>");
  ASSERT_TRUE(apple);
  EXPECT_NE(apple->find("apdi:AuxiliaryImageType=\"urn:com:apple:photo:2020:aux:hdrgainmap\""),
            std::string::npos);
  EXPECT_NE(apple->find("xmlns:HDRGainMap=\"http://ns.apple.com/HDRGainMap/1.0/\""), std::string::npos);
  for (const std::string_view gone : {"GCamera", "Container", "hdrgm", "Make"})
    EXPECT_EQ(apple->find(gone), std::string::npos) << gone;
  // The packet is a fixed point: fed back in, it must come out the same, or repeated strips would
  // keep rewriting the file.
  EXPECT_EQ(renderingXmpPacket(*apple), apple);
  // A compact motion photo's declaration is kept even where written out it is longer.
  const Bytes motion = readFixture("motion.jpg");
  const Bytes out = StripOps::stripByType(motion);
  EXPECT_TRUE(analyzePhotoBytes(out).renderingOnly);
  // The count of removable metadata must not fall below zero, even where the packet written for
  // the declaration is longer than the source's own.
  EXPECT_GE(analyzePhotoBytes(motion).metadataBytes, 0);
  // Cleaned again, by either strip, nothing is written: the ranges are the file itself.
  for (const StripOptions& options : {StripOptions{}, StripOptions{.keepOrientation = true}, kThorough}) {
    const Bytes once = StripOps::stripByType(motion, options);
    ByteSource source = ByteSource::memory(once);
    const KeptRanges again = forEachKeptRange(source, {}, options, {});
    EXPECT_TRUE(again.unchanged) << "thorough " << options.thorough << " orientation "
                                 << options.keepOrientation << " kept " << again.keptBytes << " of "
                                 << once.size();
  }
}

}  // namespace
}  // namespace clarvo
