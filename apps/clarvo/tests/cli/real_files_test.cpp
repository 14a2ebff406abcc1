// The engine on real files made by common tools (see ../fixtures): what analysis finds, what
// stripping removes, and what it must keep.
#include <gtest/gtest.h>

#include <algorithm>

#include "logic/analysis/analyzer.hpp"
#include "logic/png/png.hpp"
#include "logic/strip/operations.hpp"
#include "logic/webp/webp.hpp"
#include "test_support.hpp"

namespace clarvo {
namespace {

using cli::testing::fixture;
using cli::testing::readBytes;
using cli::testing::TempDir;
namespace fs = std::filesystem;

enum Kind { jpeg, png, webp, unsupported };
// Bits of a flag set, so a table row names what a file carries in one value.
constexpr unsigned none = 0, exif = 1, xmp = 2, iptc = 4, comment = 8, text = 16, gps = 32;

// One row of expectations shared by the analysis and stripping tests. Rows of kind unsupported
// leave width and height at 0, and the analysis test never compares them.
struct Case {
  const char* name;
  Kind kind;
  unsigned flags;
  // Also decides whether analysis must measure more than zero metadata bytes in a supported file,
  // and whether a cleaned copy must exist after stripping.
  bool cleaned;  ///< stripping removes bytes
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// A supported row lists its complete set of flags, because the comparison is for equality: a kind
// of metadata found but not listed fails just like one that is missed. The kind follows the
// content and not the name, as png-named.jpg shows.
const Case kCases[] = {
    {"camera.jpg", jpeg, exif | gps, true, 64, 48},
    {"plain.jpg", jpeg, none, false, 64, 48},
    {"xmp.jpg", jpeg, xmp, true, 64, 48},
    {"iptc.jpg", jpeg, iptc, true, 64, 48},
    {"comment.jpg", jpeg, comment, true, 64, 48},
    {"icc-adobe.jpg", jpeg, exif | comment, true, 64, 48},
    {"progressive.jpg", jpeg, exif | xmp, true, 64, 48},
    {"truncated-scan.jpg", jpeg, exif | gps, true, 64, 48},
    {"appended.jpg", jpeg, exif | gps, true, 64, 48},
    {"editor.png", png, exif | text, true, 48, 32},
    {"plain.png", png, none, false, 48, 32},
    {"png-named.jpg", png, text, true, 48, 32},
    {"webp-plain.webp", webp, none, false, 64, 48},
    {"webp-camera.webp", webp, exif | xmp | gps, true, 64, 48},
    {"webp-alpha.webp", webp, xmp, true, 48, 32},
    {"webp-lossy-alpha.webp", webp, exif | gps, true, 48, 32},
    {"webp-animated.webp", webp, exif | xmp, true, 48, 32},
    {"truncated.jpg", unsupported, none, false},
    {"truncated.png", unsupported, none, false},
    {"appended.png", unsupported, none, false},
    {"text.jpg", unsupported, none, false},
};

// Folds the six booleans into one mask that compares directly with a row's flags. EXIF with GPS
// gives 1 | 32 = 33, and a file with none of the six gives 0.
unsigned flagsOf(const PhotoMetadata& m) {
  return (m.hasExif ? exif : 0) | (m.hasXmp ? xmp : 0) | (m.hasIptc ? iptc : 0) |
         (m.hasComment ? comment : 0) | (m.hasText ? text : 0) | (m.hasGps ? gps : 0);
}

TEST(RealFiles, AnalysisFindsWhatTheToolsWrote) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto bytes = readBytes(fixture(c.name));
    const PhotoMetadata whole = analyzePhotoBytes(bytes);
    const auto fromFile = analyzePhotoFile(fixture(c.name).string());
    // A value is required for unsupported files too: they are reported as unsupportedMetadata, not
    // as an empty optional.
    ASSERT_TRUE(fromFile.has_value());
    EXPECT_EQ(*fromFile, whole) << "reading only the header area must not change the answer";

    if (c.kind == unsupported) {
      EXPECT_EQ(whole, unsupportedMetadata);
      // Past this point the kind is jpeg, png or webp, so the format check below can treat
      // whatever is neither of the first two as webp.
      continue;
    }
    EXPECT_EQ(whole.isJpeg, c.kind == jpeg);
    EXPECT_EQ(whole.isPng, c.kind == png);
    EXPECT_EQ(whole.format, c.kind == jpeg  ? PhotoFormat::jpeg
                            : c.kind == png ? PhotoFormat::png
                                            : PhotoFormat::webp);
    EXPECT_EQ(flagsOf(whole), c.flags);
    EXPECT_EQ(whole.width, c.width);
    EXPECT_EQ(whole.height, c.height);
    EXPECT_EQ(whole.metadataBytes > 0, c.cleaned);
  }
}

TEST(RealFiles, CameraPhotoNamesItsCameraAndDateTrimmed) {
  const auto m = analyzePhotoFile(fixture("camera.jpg").string());
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->cameraMake, "FixtureCam");
  EXPECT_EQ(m->cameraModel, "FC-100");
  EXPECT_EQ(m->dateTaken, "2024:05:17 09:30:00");
  EXPECT_EQ(m->metadataBytes, 814);
}

// Measures each file first, strips it in copy mode, then compares the outcome, the copy and the
// untouched source with that measurement. What must survive is checked per format: the tail of a
// JPEG and the chunks of a WebP.
TEST(RealFiles, StrippingRemovesExactlyTheMeasuredMetadataAndLeavesNoneBehind) {
  TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path source = dir / c.name;
    // The cleaned copy is written beside its source, so working on a duplicate keeps the fixture
    // folder unchanged.
    fs::copy_file(fixture(c.name), source);
    const auto before = readBytes(source);
    const std::int64_t measured = analyzePhotoBytes(before).metadataBytes;

    const StripOutcome outcome = StripOps::stripOne(source.string(), StripMode::copy);
    // Success is expected for every row, including plain and unsupported files where there is
    // nothing to remove.
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.removedBytes, measured);
    EXPECT_EQ(readBytes(source), before) << "copy mode never touches the source";

    // The suffix goes between stem and extension: camera.jpg becomes camera_clean.jpg.
    const fs::path copy = dir / (source.stem().string() + "_clean" + source.extension().string());
    ASSERT_EQ(fs::exists(copy), c.cleaned);
    if (!c.cleaned) continue;
    const auto cleaned = readBytes(copy);
    EXPECT_EQ(static_cast<std::int64_t>(cleaned.size()), static_cast<std::int64_t>(before.size()) - measured);
    const PhotoMetadata after = analyzePhotoBytes(cleaned);
    EXPECT_EQ(flagsOf(after), 0u);
    EXPECT_EQ(after.metadataBytes, 0);
    EXPECT_EQ(after.width, c.width);
    if (c.kind == jpeg) {
      // From the SOS header on (scan data and any bytes after EOI) the file is carried over as is.
      const auto segments = parseJpegSegments(cleaned);
      ASSERT_TRUE(segments.has_value());
      const auto sos = std::find_if(segments->begin(), segments->end(),
                                    [](const JpegSegment& s) { return s.marker == 0xDA; });
      ASSERT_NE(sos, segments->end());
      // Counted from the end, because removing segments ahead of SOS shifts its offset. If the
      // cleaned file has 1000 bytes and SOS starts at 300, the last 700 bytes of both files must
      // match.
      const auto tail = static_cast<std::ptrdiff_t>(cleaned.size()) - sos->offset;
      EXPECT_TRUE(std::equal(cleaned.end() - tail, cleaned.end(), before.end() - tail));
    }
    if (c.kind == webp) {
      // Every chunk but EXIF and XMP stays, in order and byte for byte; VP8X only loses their flags.
      const auto was = parseWebpChunks(before);
      const auto is = parseWebpChunks(cleaned);
      ASSERT_TRUE(was && is);
      std::vector<RiffChunk> kept;
      // Filtering the original list keeps its order, so index i must name the same chunk in both
      // lists. The size check that follows makes the paired indexing valid.
      std::ranges::copy_if(*was, std::back_inserter(kept),
                           [](const RiffChunk& k) { return !isWebpMetadataChunkType(k.type); });
      ASSERT_EQ(is->size(), kept.size());
      for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(kept[i].type);
        ASSERT_EQ((*is)[i].type, kept[i].type);
        ASSERT_EQ((*is)[i].length, kept[i].length);
        // Each file's own offset is needed, since a chunk moves forward when one before it is
        // removed.
        const auto from = before.begin() + kept[i].offset;
        const auto to = cleaned.begin() + (*is)[i].offset;
        if (kept[i].type == "VP8X") {
          // The offset points at the chunk header, four bytes of type and four of size, so index 8
          // is the flags byte. The mask 0x0C joins EXIF (0x08) and XMP (0x04): 0x1C, which also
          // has the alpha bit, becomes 0x10.
          EXPECT_EQ(to[8], from[8] & ~0x0C) << "EXIF and XMP flags cleared, the others kept";
          EXPECT_TRUE(std::equal(from + 9, from + kept[i].length, to + 9));
        } else {
          EXPECT_TRUE(std::equal(from, from + kept[i].length, to));
        }
      }
    }
  }
}

// Strips in memory with stripByType, so no temporary folder is needed.
TEST(RealFiles, ColourProfileAndAdobeSegmentSurviveStripping) {
  const auto cleaned = StripOps::stripByType(readBytes(fixture("icc-adobe.jpg")));
  const auto segments = parseJpegSegments(cleaned);
  ASSERT_TRUE(segments.has_value());
  auto has = [&](int marker) {
    return std::any_of(segments->begin(), segments->end(),
                       [&](const JpegSegment& s) { return s.marker == marker; });
  };
  EXPECT_TRUE(has(0xE2)) << "ICC profile";
  EXPECT_TRUE(has(0xEE)) << "Adobe colour transform";
  // APP1, which carries EXIF and XMP, and the comment segment must both be gone.
  EXPECT_FALSE(has(0xE1));
  EXPECT_FALSE(has(0xFE));

  const auto chunks = parsePngChunks(StripOps::stripByType(readBytes(fixture("editor.png"))));
  ASSERT_TRUE(chunks.has_value());
  std::vector<std::string> types;
  for (const PngChunk& chunk : *chunks) types.push_back(chunk.type);
  // Comparing the whole list catches a leftover metadata chunk, a lost one and a changed order
  // alike.
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "iCCP", "pHYs", "IDAT", "IEND"}));
}

}  // namespace
}  // namespace clarvo
