#include "operations.hpp"

#include <string_view>

#include "operations_detail.hpp"
#include "png.hpp"

namespace clarvo {
namespace detail {
namespace {

constexpr std::string_view kTemporarySuffix = ".tolvar_tmp";
constexpr std::string_view kCopyMarker = "_clean";

bool isPathSeparator(char c) {
  return c == '/';
}

/// Folder part (with its trailing separator, possibly empty) and file name.
std::pair<std::string_view, std::string_view> splitFolder(std::string_view path) {
  std::size_t cut = path.size();
  while (cut > 0 && !isPathSeparator(path[cut - 1])) --cut;
  return {path.substr(0, cut), path.substr(cut)};
}

/// A leading dot alone marks a hidden name, not an extension.
std::pair<std::string_view, std::string_view> splitExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

/// Writes, stamps and syncs `bytes` into a file just created; closes it in every case.
bool writeDurably(FileOps& ops, FileHandle handle, ByteSpan bytes, const FileStamp* stamp) {
  bool ok = ops.writeAll(handle, bytes);
  if (ok && stamp) ok = ops.applyStamp(handle, *stamp);
  if (ok) ok = ops.flush(handle);
  const bool closed = ops.close(handle);
  return ok && closed;
}

bool replaceInPlace(FileOps& ops, const std::string& target, const Bytes& cleaned, const FileStamp& stamp) {
  const std::string tmp = temporaryPath(target);
  const CreatedFile out = ops.create(tmp, CreateMode::truncate);
  if (out.status != CreateStatus::created) return false;
  // The original is only ever swapped out by the atomic replace, after the new bytes are on disk.
  if (writeDurably(ops, out.handle, cleaned, &stamp) && ops.replace(tmp, target)) return true;
  ops.remove(tmp);
  return false;
}

bool writeCopy(FileOps& ops, const std::string& path, const Bytes& cleaned) {
  for (std::int64_t k = 1;; ++k) {
    const std::string candidate = copyCandidate(path, k);
    // Exclusive creation: a name taken by someone else in the meantime is never overwritten.
    const CreatedFile out = ops.create(candidate, CreateMode::exclusive);
    if (out.status == CreateStatus::exists) continue;
    if (out.status != CreateStatus::created) return false;
    if (writeDurably(ops, out.handle, cleaned, nullptr)) return true;
    ops.remove(candidate);
    return false;
  }
}

}  // namespace

std::string copyCandidate(const std::string& path, std::int64_t k) {
  const auto [folder, name] = splitFolder(path);
  const auto [base, extension] = splitExtension(name);
  std::string out;
  out.reserve(path.size() + 16);
  out.append(folder).append(base).append(kCopyMarker);
  if (k >= 2) out.append(" (").append(std::to_string(k)).append(")");
  out.append(extension);
  return out;
}

std::string temporaryPath(const std::string& path) {
  return path + std::string(kTemporarySuffix);
}

StripOutcome stripOneWith(FileOps& ops, const std::string& path, StripMode mode) {
  const StripOutcome failed{path, false, 0};
  try {
    // In place, a symbolic link stays a link and the file it names is cleaned.
    const auto target = mode == StripMode::inPlace ? ops.resolveTarget(path) : std::optional(path);
    if (!target) return failed;
    const auto source = ops.readWhole(*target);
    if (!source) return failed;
    const Bytes cleaned = StripOps::stripByType(source->bytes);
    const auto removed =
        static_cast<std::int64_t>(source->bytes.size()) - static_cast<std::int64_t>(cleaned.size());
    if (removed <= 0) return {path, true, 0};
    const bool written = mode == StripMode::inPlace ? replaceInPlace(ops, *target, cleaned, source->stamp)
                                                    : writeCopy(ops, path, cleaned);
    if (!written) return failed;
    return {path, true, removed};
  } catch (...) {
    // Out of memory or anything else: this file failed, the batch goes on.
    return failed;
  }
}

}  // namespace detail

const char* stripModeName(StripMode mode) {
  return mode == StripMode::inPlace ? "inPlace" : "copy";
}

std::future<std::vector<StripOutcome>> StripOps::strip(std::vector<std::string> paths, StripMode mode) {
  // The worker owns its paths; nothing it touches is shared with the caller.
  return std::async(std::launch::async, [paths = std::move(paths), mode] {
    std::vector<StripOutcome> outcomes;
    outcomes.reserve(paths.size());
    for (const auto& path : paths) outcomes.push_back(stripOne(path, mode));
    return outcomes;
  });
}

StripOutcome StripOps::stripOne(const std::string& path, StripMode mode) {
  try {
    detail::SystemFileOps ops;
    return detail::stripOneWith(ops, path, mode);
  } catch (...) {
    return {path, false, 0};
  }
}

Bytes StripOps::stripByType(ByteSpan bytes) {
  constexpr std::size_t kMinJpegProbe = 2;  // FF D8
  constexpr std::size_t kMinPngProbe = 8;   // a whole signature's worth; the codec checks it all
  if (bytes.size() >= kMinJpegProbe && bytes[0] == 0xFF && bytes[1] == 0xD8) return stripJpegMetadata(bytes);
  if (bytes.size() >= kMinPngProbe && bytes[0] == 0x89 && bytes[1] == 0x50) return stripPngMetadata(bytes);
  return Bytes(bytes.begin(), bytes.end());
}

}  // namespace clarvo
