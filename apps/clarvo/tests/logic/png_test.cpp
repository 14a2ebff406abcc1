/*
 * Tests the PNG codec: how it walks a file chunk by chunk, how many metadata bytes it measures and
 * what it strips. Files are put together in memory with PngBuilder, so offsets and sizes can be
 * worked out by hand. The same walk also runs through a read callback: readerOf serves a byte
 * vector and counts what is read, while a sparse callback poses as a file of more than 4 GiB. A
 * file the walk cannot follow to its end must give no chunk list, zero metadata bytes and
 * unchanged output.
 */
#include "png.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "fixtures.hpp"

namespace clarvo {
namespace {

using testing::PngBuilder;

/// The 100-byte file of the codec's worked example.
Bytes workedExample() {
  // The explicit length of 11 keeps the NUL between keyword and text; a plain literal would end
  // there. A chunk takes 12 bytes beyond its data, so the file is 8 (signature) + 25 + 23 + 32 +
  // 12 = 100 bytes.
  return PngBuilder()
      .ihdr(256, 128)
      .chunk("tEXt", std::string("Title\0Trees", 11))
      .chunk("IDAT", Bytes(20, 0x78))
      .iend()
      .build();
}

// The callback holds a reference to the file, so the vector must outlive it. Failed reads are not
// counted.
PngReadAt readerOf(const Bytes& file, std::int64_t* bytesRead = nullptr) {
  return [&file, bytesRead](std::int64_t offset, std::span<std::uint8_t> out) {
    // Subtracting the offset from the size cannot overflow as offset plus length could. Past the
    // end the difference is negative, so even an empty read fails.
    if (offset < 0 || std::ssize(out) > std::ssize(file) - offset) return false;
    std::memcpy(out.data(), file.data() + offset, out.size());
    if (bytesRead) *bytesRead += std::ssize(out);
    return true;
  };
}

TEST(PngCodec, WorkedExampleWalksMeasuresAndStrips) {
  const Bytes file = workedExample();
  ASSERT_EQ(file.size(), 100u);
  // Type, offset of the length field, and whole size with length, type and CRC. Each offset is the
  // previous offset plus size: 33 + 23 = 56.
  const std::vector<PngChunk> expected = {
      {"IHDR", 8, 25}, {"tEXt", 33, 23}, {"IDAT", 56, 32}, {"IEND", 88, 12}};
  EXPECT_EQ(parsePngChunks(file), expected);
  EXPECT_EQ(pngMetadataBytes(file), 23);
  Bytes stripped(file.begin(), file.begin() + 33);
  stripped.insert(stripped.end(), file.begin() + 56, file.end());
  ASSERT_EQ(stripped.size(), 77u);
  EXPECT_EQ(stripPngMetadata(file), stripped);
}

TEST(PngCodec, DataItCannotFollowIsAbsentUnmeasuredAndUnchanged) {
  const Bytes signature = PngBuilder().build();
  Bytes wrongSignature = PngBuilder().ihdr(1, 1).iend().build();
  wrongSignature[7] = 0x0B;
  // In 32 bits, 2^32 - 1 data bytes plus 12 would wrap to 11, and the chunk would seem to fit.
  const Bytes hugeLength =
      PngBuilder().ihdr(1, 1).raw({0xFF, 0xFF, 0xFF, 0xFF, 'I', 'D', 'A', 'T', 0, 0, 0, 0}).iend().build();
  const struct {
    const char* name;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"seven bytes", Bytes(signature.begin(), signature.begin() + 7)},
      {"wrong signature", wrongSignature},
      {"signature alone", signature},
      {"one byte after IEND", PngBuilder().ihdr(1, 1).iend().raw({0x00}).build()},
      {"length field of 2^32 - 1", hugeLength},
      {"chunk runs past the end",
       PngBuilder().ihdr(1, 1).raw({0, 0, 0, 9, 'I', 'D', 'A', 'T', 1, 2}).build()},
      {"fewer than 8 bytes at a boundary", PngBuilder().ihdr(1, 1).raw({0, 0, 0, 0, 'I', 'E', 'N'}).build()},
      {"no IEND", PngBuilder().ihdr(1, 1).chunk("IDAT", "x").build()},
      {"lower-case iend does not end it", PngBuilder().ihdr(1, 1).chunk("iend", "").build()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parsePngChunks(c.data), std::nullopt);
    EXPECT_EQ(pngMetadataBytes(c.data), 0);
    EXPECT_EQ(stripPngMetadata(c.data), c.data);
  }
}

// Types are matched by exact case: "TEXT" and "Text" stay although "tEXt" goes.
TEST(PngCodec, RemovesExactlyTheFourMetadataTypes) {
  const Bytes file = PngBuilder()
                         .ihdr(2, 2)
                         .chunk("iCCP", "profile")
                         .chunk("tEXt", "a")
                         .chunk("TEXT", "b")
                         .chunk("Text", "c")
                         .chunk("zTXt", "dd")
                         .chunk("pHYs", "ppp")
                         .chunk("iTXt", "e")
                         .chunk("IDAT", "one")
                         .chunk("eXIf", "MM")
                         .chunk("vpAg", "unknown")
                         .chunk("IDAT", "two")
                         .chunk("tIME", "t")
                         .iend()
                         .build();
  const Bytes expected = PngBuilder()
                             .ihdr(2, 2)
                             .chunk("iCCP", "profile")
                             .chunk("TEXT", "b")
                             .chunk("Text", "c")
                             .chunk("pHYs", "ppp")
                             .chunk("IDAT", "one")
                             .chunk("vpAg", "unknown")
                             .chunk("IDAT", "two")
                             .chunk("tIME", "t")
                             .iend()
                             .build();
  // The tEXt, zTXt, iTXt and eXIf chunks in file order: 13 + 14 + 13 + 14 = 54 bytes.
  EXPECT_EQ(pngMetadataBytes(file), (12 + 1) + (12 + 2) + (12 + 1) + (12 + 2));
  const Bytes stripped = stripPngMetadata(file);
  // Chunks move whole, CRCs included, so the kept ones match byte for byte apart from the stand-in
  // CRCs, which depend on where the builder put them.
  const auto got = parsePngChunks(stripped);
  const auto want = parsePngChunks(expected);
  ASSERT_TRUE(got && want);
  ASSERT_EQ(got->size(), want->size());
  for (std::size_t i = 0; i < got->size(); ++i) EXPECT_EQ((*got)[i].type, (*want)[i].type);
  EXPECT_EQ(std::ssize(stripped), std::ssize(file) - pngMetadataBytes(file));
}

TEST(PngCodec, SignatureIhdrAndIendAloneStayAsTheyAre) {
  const Bytes file = PngBuilder().ihdr(1, 1).iend().build();
  EXPECT_EQ(parsePngChunks(file)->size(), 2u);
  EXPECT_EQ(pngMetadataBytes(file), 0);
  EXPECT_EQ(stripPngMetadata(file), file);
}

TEST(PngChunksAt, SameWalkReadingOnlyTheHeaders) {
  const std::vector<Bytes> files = {
      workedExample(),
      PngBuilder().ihdr(1, 1).chunk("IDAT", Bytes(5000, 1)).chunk("IDAT", Bytes(7000, 2)).iend().build(),
      PngBuilder().ihdr(1, 1).iend().raw({0x00}).build(),
      PngBuilder().build(),
  };
  // Both walks must agree on failure too: the last two files have no chunk list either way.
  for (const Bytes& file : files) {
    std::int64_t bytesRead = 0;
    const auto chunks = parsePngChunksAt(readerOf(file, &bytesRead), std::ssize(file));
    EXPECT_EQ(chunks, parsePngChunks(file));
    if (chunks) {
      EXPECT_LE(bytesRead, 4096 * std::ssize(*chunks)) << "reads chunk headers, not chunk data";
    }
  }
  const Bytes good = workedExample();
  const PngReadAt failing = [](std::int64_t, std::span<std::uint8_t>) { return false; };
  EXPECT_EQ(parsePngChunksAt(failing, std::ssize(good)), std::nullopt);
  // A default-constructed callback counts as a failed read and must not be called.
  EXPECT_EQ(parsePngChunksAt(PngReadAt{}, std::ssize(good)), std::nullopt);
}

TEST(PngChunksAt, LengthFieldOfFourGigabytesDoesNotWrap) {
  // A sparse stand-in for a file just over 4 GiB: signature, one IDAT of 2^32 - 1 data bytes, IEND.
  constexpr std::int64_t kMaxData = 0xFFFFFFFFLL;
  // The IDAT ends at 8 + 4294967295 + 12 = 4294967315, beyond what 32 bits can hold.
  const std::int64_t iendAt = 8 + kMaxData + 12;
  const std::int64_t total = iendAt + 12;
  std::map<std::int64_t, Bytes> headers = {
      {0, PngBuilder().build()},
      {8, {0xFF, 0xFF, 0xFF, 0xFF, 'I', 'D', 'A', 'T'}},
      {iendAt, {0, 0, 0, 0, 'I', 'E', 'N', 'D'}},
  };
  // Fills the request with filler, then lays over it whichever header bytes fall inside, so a read
  // may start anywhere and have any length.
  const PngReadAt sparse = [&](std::int64_t offset, std::span<std::uint8_t> out) {
    if (offset < 0 || std::ssize(out) > total - offset) return false;
    std::fill(out.begin(), out.end(), 0x5A);  // chunk data: anything
    for (const auto& [at, bytes] : headers) {
      for (std::int64_t k = 0; k < std::ssize(bytes); ++k) {
        if (at + k >= offset && at + k < offset + std::ssize(out)) out[at + k - offset] = bytes[k];
      }
    }
    return true;
  };
  const std::vector<PngChunk> expected = {{"IDAT", 8, kMaxData + 12}, {"IEND", iendAt, 12}};
  EXPECT_EQ(parsePngChunksAt(sparse, total), expected);
  // The callback still serves the full total, so the size passed in is what leaves 11 bytes for a
  // 12-byte chunk.
  EXPECT_EQ(parsePngChunksAt(sparse, total - 1), std::nullopt);  // IEND no longer fits
}

}  // namespace
}  // namespace clarvo
