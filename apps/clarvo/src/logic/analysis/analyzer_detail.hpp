#pragma once
/// Internals of the analysis, open to tests: the analysis over any random-access source.

#include <cstdint>
#include <optional>

#include "analyzer.hpp"
#include "byte_source.hpp"

namespace clarvo::detail {

/// analyzePhotoFile over any source; absent when a read fails.
std::optional<PhotoMetadata> analyzeSource(ByteSource& source);

}  // namespace clarvo::detail
