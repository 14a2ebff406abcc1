// The strip against an independent decoder: the cleaned file decodes to the same pixels, with the
// same colour profile, alpha and thumbnails, and the decoder finds no metadata left.
#include <libheif/heif.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "heif_strip.hpp"

namespace clarvo {
namespace {

// A file that cannot be opened gives an empty result rather than an error.
Bytes readFixture(const std::string& name) {
  std::ifstream in(std::string(CLARVO_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct Decoded {
  int width = 0, height = 0;
  Bytes pixels;  // interleaved RGBA rows, without the stride's padding
  Bytes icc;
  bool alpha = false;
  int thumbnails = 0;
  int metadataBlocks = 0;
};

// Returns nothing as soon as one decoder step fails. The context reads straight from the caller's
// bytes, so they have to outlive it; the result holds only copies. The owning pointers are
// declared in the order context, handle, image, and are therefore released in reverse.
std::optional<Decoded> decode(const Bytes& file) {
  std::unique_ptr<heif_context, decltype(&heif_context_free)> ctx(heif_context_alloc(), heif_context_free);
  if (heif_context_read_from_memory_without_copy(ctx.get(), file.data(), file.size(), nullptr).code !=
      heif_error_Ok)
    return std::nullopt;
  heif_image_handle* raw = nullptr;
  if (heif_context_get_primary_image_handle(ctx.get(), &raw).code != heif_error_Ok) return std::nullopt;
  std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(raw,
                                                                                  heif_image_handle_release);
  Decoded d;
  d.alpha = heif_image_handle_has_alpha_channel(handle.get());
  d.thumbnails = heif_image_handle_get_number_of_thumbnails(handle.get());
  // The null filter counts metadata blocks of every type, not just EXIF.
  d.metadataBlocks = heif_image_handle_get_number_of_metadata_blocks(handle.get(), nullptr);
  d.icc.resize(heif_image_handle_get_raw_color_profile_size(handle.get()));
  if (!d.icc.empty() &&
      heif_image_handle_get_raw_color_profile(handle.get(), d.icc.data()).code != heif_error_Ok)
    return std::nullopt;
  heif_image* image = nullptr;
  // Asking for one fixed output format makes the two decodes comparable byte for byte, with alpha
  // as the fourth byte of each pixel.
  if (heif_decode_image(handle.get(), &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
          .code != heif_error_Ok)
    return std::nullopt;
  std::unique_ptr<heif_image, decltype(&heif_image_release)> owned(image, heif_image_release);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
  d.width = heif_image_get_width(image, heif_channel_interleaved);
  d.height = heif_image_get_height(image, heif_channel_interleaved);
  if (!plane || d.width <= 0 || d.height <= 0) return std::nullopt;
  for (int y = 0; y < d.height; ++y) {
    // The decoder may pad its rows, and the padding has no defined content. Copying width * 4
    // bytes from each row keeps it out of the comparison: a width of 64 gives 256 bytes, however
    // large the stride is.
    const std::uint8_t* row = plane + static_cast<std::ptrdiff_t>(y) * stride;
    d.pixels.insert(d.pixels.end(), row, row + static_cast<std::ptrdiff_t>(d.width) * 4);
  }
  return d;
}

class HeifPixels : public ::testing::TestWithParam<const char*> {};

TEST_P(HeifPixels, CleanedFileDecodesToTheSamePictureWithoutMetadata) {
  const Bytes original = readFixture(GetParam());
  const Bytes cleaned = stripHeifMetadata(original);
  // Strictly smaller, so a fixture with nothing to remove fails here instead of passing trivially.
  ASSERT_LT(cleaned.size(), original.size());
  const auto before = decode(original);
  const auto after = decode(cleaned);
  ASSERT_TRUE(before && after);
  // Shows that the decoder can see this file's metadata at all; without it, the zero expected
  // afterwards would prove nothing.
  EXPECT_GT(before->metadataBlocks, 0);
  EXPECT_EQ(after->metadataBlocks, 0);
  EXPECT_EQ(after->width, before->width);
  EXPECT_EQ(after->height, before->height);
  // Compared inside EXPECT_TRUE so that a mismatch does not print the pixel buffers.
  EXPECT_TRUE(after->pixels == before->pixels);
  EXPECT_EQ(after->icc, before->icc);
  EXPECT_EQ(after->alpha, before->alpha);
  EXPECT_EQ(after->thumbnails, before->thumbnails);
}

INSTANTIATE_TEST_SUITE_P(Files, HeifPixels, ::testing::Values("camera.heic", "camera.avif", "alpha.heic"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // camera.heic is listed as camera_heic.
                           std::string name = info.param;
                           std::ranges::replace(name, '.', '_');
                           return name;
                         });

// Guards the comparisons above: a missing profile, thumbnail or alpha channel would compare equal
// on both sides and test nothing.
TEST(HeifPixels, FixturesCarryWhatTheTestsNeed) {
  const auto camera = decode(readFixture("camera.heic"));
  const auto alpha = decode(readFixture("alpha.heic"));
  ASSERT_TRUE(camera && alpha);
  EXPECT_FALSE(camera->icc.empty());
  EXPECT_EQ(camera->thumbnails, 1);
  EXPECT_TRUE(alpha->alpha);
}

}  // namespace
}  // namespace clarvo
