#pragma once
/// Inflates the small zlib streams of compressed PNG text (zTXt, compressed iTXt), so the card can
/// show what they say. Bounded: the output stops at a small cap, and a stream that expands far
/// beyond what text does is taken for a bomb. Pure, no allocation beyond the output.

#include <cstddef>
#include <optional>
#include <string>

#include "byte_source.hpp"

namespace clarvo::detail {

struct InflateLimits {
  std::size_t maxOutput;  ///< bytes the output may reach
  std::size_t maxRatio;   ///< output bytes allowed per input byte (plus a small allowance)
};

/// The data a zlib stream (header, deflate blocks, Adler-32 check) holds; absent when the stream is
/// damaged or cut short, needs a preset dictionary, fails its check, or would pass the limits.
std::optional<std::string> inflateZlib(ByteSpan stream, InflateLimits limits);

}  // namespace clarvo::detail
