#pragma once
/// Internals of the analysis, open to tests: the header-only analysis over any random-access source.

#include <cstdint>
#include <optional>

#include "analyzer.hpp"
#include "png.hpp"  // PngReadAt

namespace clarvo::detail {

/// Bytes read first from a JPEG: its header area usually fits, so one read is the common case.
inline constexpr std::int64_t kJpegFirstRead = 64 * 1024;

/// analyzePhotoFile over `read` for a file of `totalSize` bytes; absent when a read fails.
std::optional<PhotoMetadata> analyzeReadable(const PngReadAt& read, std::int64_t totalSize);

}  // namespace clarvo::detail
