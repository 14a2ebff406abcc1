#pragma once
/// Internals of the strip operations, open to tests: the naming of copies and a strip with the
/// file calls supplied by the caller.

#include <cstdint>
#include <string>

#include "file_ops.hpp"
#include "operations.hpp"

namespace clarvo::detail {

/// Name of the k-th copy candidate beside `path`: k = 1 gives `<base>_clean<ext>`,
/// k >= 2 gives `<base>_clean (k)<ext>`.
std::string copyCandidate(const std::string& path, std::int64_t k);

/// The temporary name an in-place write goes through.
std::string temporaryPath(const std::string& path);

/// StripOps::stripOne with every file call going through `ops`.
StripOutcome stripOneWith(FileOps& ops, const std::string& path, StripMode mode);

}  // namespace clarvo::detail
