// Cleaned WebP fixtures decoded by libwebp next to their sources: every frame's pixels and the
// colour profile are the source's, and the proof of the written file holds.
#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>

#include "logic/strip/operations.hpp"
#include "logic/webp/webp.hpp"
#include "test_support.hpp"

namespace clarvo {
namespace {

using cli::testing::fixture;
using cli::testing::readBytes;
using cli::testing::TempDir;
namespace fs = std::filesystem;

struct Frame {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  friend bool operator==(const Frame&, const Frame&) = default;
};

/// Every frame as shown, through WebPDecodeRGBA for a still picture and the animation decoder
/// for an animation; empty when libwebp cannot decode the file.
std::vector<Frame> decode(const std::vector<std::uint8_t>& file) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK) return {};
  if (!features.has_animation) {
    Frame frame;
    uint8_t* pixels = WebPDecodeRGBA(file.data(), file.size(), &frame.width, &frame.height);
    if (!pixels) return {};
    frame.rgba.assign(pixels, pixels + static_cast<std::size_t>(frame.width) * frame.height * 4);
    WebPFree(pixels);
    return {frame};
  }
  const WebPData data{file.data(), file.size()};
  std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> decoder(
      WebPAnimDecoderNew(&data, nullptr), &WebPAnimDecoderDelete);
  WebPAnimInfo info;
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) return {};
  std::vector<Frame> frames;
  while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
    uint8_t* pixels = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp)) return {};
    const auto size = static_cast<std::size_t>(info.canvas_width) * info.canvas_height * 4;
    frames.push_back({static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height),
                      std::vector<std::uint8_t>(pixels, pixels + size)});
  }
  return frames;
}

/// The ICC profile as libwebp's demuxer finds it; empty when there is none.
std::vector<std::uint8_t> iccProfile(const std::vector<std::uint8_t>& file) {
  const WebPData data{file.data(), file.size()};
  std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data), &WebPDemuxDelete);
  WebPChunkIterator chunk;
  if (!demux || !WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) return {};
  std::vector<std::uint8_t> profile(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
  WebPDemuxReleaseChunkIterator(&chunk);
  return profile;
}

TEST(WebpPixels, CleanedCopiesDecodeToTheSamePixelsAndKeepTheColourProfile) {
  TempDir dir;
  for (const char* name :
       {"webp-camera.webp", "webp-alpha.webp", "webp-lossy-alpha.webp", "webp-animated.webp"}) {
    SCOPED_TRACE(name);
    const fs::path source = dir / name;
    fs::copy_file(fixture(name), source);
    const auto before = readBytes(source);
    const StripOutcome outcome = StripOps::stripOne(source.string(), StripMode::copy, {.verify = true});
    ASSERT_TRUE(outcome.ok) << stripReasonText(outcome.reason);
    ASSERT_GT(outcome.removedBytes, 0);
    const auto after = readBytes(outcome.output);

    const auto framesBefore = decode(before);
    ASSERT_FALSE(framesBefore.empty());
    EXPECT_EQ(decode(after), framesBefore);
    EXPECT_EQ(iccProfile(after), iccProfile(before));
    EXPECT_EQ(webpMetadataBytes(after), 0);
  }
  EXPECT_FALSE(iccProfile(readBytes(fixture("webp-camera.webp"))).empty())
      << "the fixture has a profile to keep";
  EXPECT_EQ(decode(readBytes(fixture("webp-animated.webp"))).size(), 2u);
}

}  // namespace
}  // namespace clarvo
