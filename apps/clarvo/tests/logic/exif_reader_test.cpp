/*
 * Checks readExifTags on payloads the fixtures build in memory, and toValidUtf8 on raw byte
 * strings. The EXIF tests compare the returned names and texts for whole and damaged payloads. The
 * last test takes the text repair alone; the ASCII test expects the same replacement from the
 * reader.
 */
#include "exif_reader.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace clarvo::detail {
namespace {

using clarvo::testing::asciiEntry;
using clarvo::testing::exifPayload;

TEST(ExifReader, NamesTagsByDirectoryAndReportsOnlyWhatIsThere) {
  const Bytes payload = exifPayload({asciiEntry(0x010F, "Canon"), asciiEntry(0x0110, "EOS")},
                                    {asciiEntry(0x9003, "2021:07:04 10:11:12")},
                                    {clarvo::testing::gpsVersion(), clarvo::testing::gpsLatitude()});
  const ExifTags tags = readExifTags(payload);
  std::vector<std::string> keys;
  // The comparison depends on order: the expected names are sorted, so GPSLatitude precedes
  // GPSVersionID although the payload holds the version first.
  for (const auto& [key, text] : tags) keys.push_back(key);
  // Nothing invented: no ExifVersion, FlashpixVersion or ColorSpace that the block lacks.
  EXPECT_EQ(keys, (std::vector<std::string>{"EXIF DateTimeOriginal", "GPS GPSLatitude", "GPS GPSVersionID",
                                            "Image Make", "Image Model"}));
  EXPECT_EQ(tags.at("Image Make"), "Canon");
  EXPECT_EQ(tags.at("EXIF DateTimeOriginal"), "2021:07:04 10:11:12");
  EXPECT_TRUE(tags.contains("GPS GPSLatitude"));
}

TEST(ExifReader, AsciiTextStopsAtTheFirstZeroAndIsValidUtf8) {
  // The explicit length 6 carries the bytes after the zero into the entry; the bare literal would
  // end at Nik.
  const Bytes payload = exifPayload(
      {asciiEntry(0x010F, std::string("Nik\0on", 6)), asciiEntry(0x0110, "Caf\xC3\xA9 \xFF\xFE model")});
  const ExifTags tags = readExifTags(payload);
  EXPECT_EQ(tags.at("Image Make"), "Nik");
  EXPECT_EQ(tags.at("Image Model"), "Caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD model");
}

TEST(ExifReader, DamagedOrMissingBlocksGiveNoTags) {
  Bytes truncated = exifPayload({asciiEntry(0x010F, "A long enough make name")});
  // 20 bytes hold the 6-byte prefix, the 8-byte TIFF header, the entry count and one entry's tag
  // and type, so the cut falls before its count field.
  truncated.resize(20);
  const Bytes cases[] = {{},
                         clarvo::testing::bytesOf("Exif"),
                         clarvo::testing::bytesOf(std::string("Exif\0\0MM", 8)),
                         truncated,
                         Bytes(300, 0xFF)};
  for (const Bytes& c : cases) EXPECT_TRUE(readExifTags(c).empty());
}

TEST(Utf8, MalformedSequencesBecomeReplacementCharacters) {
  // Replacement goes byte by byte, not once per sequence: the cut-short E2 82 gives EF BF BD
  // twice.
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},                          // euro sign, kept
      {"\xF0\x9F\x93\xB7", "\xF0\x9F\x93\xB7"},                  // camera emoji, kept
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},                // cut short at the end
  };
  for (const auto& c : cases) EXPECT_EQ(toValidUtf8(c.in), c.out);
}

}  // namespace
}  // namespace clarvo::detail
