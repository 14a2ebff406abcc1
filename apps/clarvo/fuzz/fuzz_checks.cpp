#include "fuzz_checks.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "logic/analyzer.hpp"
#include "logic/analyzer_detail.hpp"
#include "logic/operations.hpp"
#include "logic/operations_detail.hpp"
#include "logic/png.hpp"
#include "logic/residual.hpp"
#include "logic/strip_ranges.hpp"

namespace clarvo::fuzz {
namespace {

using Failure = std::optional<std::string>;

bool same(ByteSpan a, ByteSpan b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

/// A source reading the input the way a file on disk is read, through a window whose read-ahead
/// follows the input's size, so that window edges fall everywhere across runs.
ByteSource readerOf(ByteSpan bytes) {
  const auto n = static_cast<std::int64_t>(bytes.size());
  return ByteSource::reader(
      [bytes, n](std::int64_t offset, std::span<std::uint8_t> out) {
        if (offset < 0 || offset > n || static_cast<std::int64_t>(out.size()) > n - offset) return false;
        std::memcpy(out.data(), bytes.data() + offset, out.size());
        return true;
      },
      n, 1 + bytes.size() % 61);
}

bool sameIgnoringHeads(const std::vector<JpegSegment>& a, const std::vector<JpegSegment>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const JpegSegment& x, const JpegSegment& y) {
    return x.marker == y.marker && x.length == y.length;
  });
}

/// The default strip, then each option and both together.
const StripOptions kOptionSets[] = {
    {}, {.thorough = true}, {.keepOrientation = true}, {.thorough = true, .keepOrientation = true}};

/// The kept ranges (and inserts) of a source, concatenated; absent unless the walk completes.
std::optional<Bytes> streamed(ByteSpan bytes, ByteSource& source, KeptRanges& result,
                              const StripOptions& options) {
  Bytes out;
  result = forEachKeptRange(
      source,
      [&](std::int64_t offset, std::int64_t length) {
        out.insert(out.end(), bytes.begin() + offset, bytes.begin() + offset + length);
      },
      options, [&](ByteSpan inserted) { out.insert(out.end(), inserted.begin(), inserted.end()); });
  if (result.status != WalkStatus::complete) return std::nullopt;
  return out;
}

/// Bounded, in file, and the same read through a file's window.
Failure checkResidual(ByteSpan bytes) {
  const auto n = static_cast<std::int64_t>(bytes.size());
  std::optional<ResidualReport> reports[2];
  for (const ResidualScope scope : {ResidualScope::wholeFile, ResidualScope::headerAndTail}) {
    ByteSource memory = ByteSource::memory(bytes);
    const auto report = readResidual(memory, scope);
    if (!report) return "a residual report failed on bytes in memory";
    if (report->items.size() > kMaxResidualItems) return "more residual items than the limit";
    for (const ResidualItem& item : report->items) {
      if (item.offset < 0 || item.size < 0 || item.size > n - item.offset)
        return "a residual item outside the file";
    }
    ByteSource reader = readerOf(bytes);
    if (readResidual(reader, scope) != report) return "the residual report through a reader differs";
    reports[scope == ResidualScope::wholeFile ? 0 : 1] = report;
  }
  // Where the bounded report could read every scan, it must find what the whole one finds.
  if (reports[1]->scansRead && reports[1] != reports[0])
    return "the bounded report differs where it read everything";
  return std::nullopt;
}

/// The platform's file calls without the trips to the disk: inputs are many and durability is
/// not what is checked.
class NoFlushOps : public detail::SystemFileOps {
 public:
  StripReason flush(std::span<const detail::FileHandle>) override { return StripReason::none; }
  StripReason syncFolder(const detail::Folder&) override { return StripReason::none; }
  void sweepLeftovers(const detail::Folder&) override {}
};

/// A private folder, in memory where the system has one, removed at exit.
class ScratchFolder {
 public:
  ScratchFolder() {
    const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/clarvo-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

Failure checkJpeg(ByteSpan bytes) {
  const auto segments = parseJpegSegments(bytes);
  const std::int64_t measured = jpegMetadataBytes(bytes);
  const Bytes stripped = stripJpegMetadata(bytes);
  ByteSource reader = readerOf(bytes);
  std::vector<JpegSegment> read;
  const auto status = walkJpegSegments(reader, [&](const JpegSegment& s, ByteSpan) { read.push_back(s); });
  if ((status == WalkStatus::complete) != segments.has_value() || (segments && read != *segments))
    return "walking through a reader differs from the whole walk";
  if (!segments) {
    if (measured != 0) return "metadata measured in a file the walk rejects";
    if (!same(stripped, bytes)) return "a rejected file was changed";
    return std::nullopt;
  }
  std::int64_t end = 2;
  for (const JpegSegment& s : *segments) {
    if (s.offset < end || s.length < 0 || s.length > static_cast<std::int64_t>(bytes.size()) - s.offset) {
      return "segment out of order or out of bounds";
    }
    end = s.offset + s.length;
  }
  if (end != static_cast<std::int64_t>(bytes.size())) return "segments do not reach the end";
  if (static_cast<std::int64_t>(bytes.size() - stripped.size()) < measured)
    return "removed less than measured";

  const auto again = parseJpegSegments(stripped);
  if (!again) return "stripped output does not walk";
  if (jpegMetadataBytes(stripped) != 0) return "stripped output still has metadata";
  std::vector<JpegSegment> kept;
  std::copy_if(segments->begin(), segments->end(), std::back_inserter(kept),
               [](const JpegSegment& s) { return !isJpegMetadataMarker(s.marker); });
  if (!sameIgnoringHeads(kept, *again)) return "stripped output lost or changed a kept segment";
  if (!same(stripJpegMetadata(stripped), stripped)) return "stripping is not idempotent";
  return std::nullopt;
}

Failure checkPng(ByteSpan bytes) {
  const auto chunks = parsePngChunks(bytes);
  const std::int64_t measured = pngMetadataBytes(bytes);
  const Bytes stripped = stripPngMetadata(bytes);
  ByteSource reader = readerOf(bytes);
  std::vector<PngChunk> read;
  const auto status = walkPngChunks(reader, [&](const PngChunk& c, ByteSpan) { read.push_back(c); });
  if ((status == WalkStatus::complete) != chunks.has_value() || (chunks && read != *chunks))
    return "walking through a reader differs from the whole walk";
  if (!chunks) {
    if (measured != 0) return "metadata measured in a file the walk rejects";
    if (!same(stripped, bytes)) return "a rejected file was changed";
    return std::nullopt;
  }
  if (static_cast<std::int64_t>(bytes.size() - stripped.size()) != measured)
    return "removed other than measured";
  const auto again = parsePngChunks(stripped);
  if (!again) return "stripped output does not walk";
  if (pngMetadataBytes(stripped) != 0) return "stripped output still has metadata";
  if (!same(stripPngMetadata(stripped), stripped)) return "stripping is not idempotent";
  return std::nullopt;
}

Failure checkAnalysis(ByteSpan bytes) {
  if (const auto failure = checkResidual(bytes)) return failure;
  const PhotoMetadata m = analyzePhotoBytes(bytes);
  if (m.unsupported && m != unsupportedMetadata) return "unsupported result with other fields set";
  if (m.isJpeg && m.hasText) return "a JPEG with PNG text";
  if (m.isPng && (m.hasExif || m.hasXmp || m.hasIptc || m.hasComment || m.hasGps || m.cameraMake ||
                  m.cameraModel || m.dateTaken)) {
    return "a PNG with JPEG-only fields";
  }
  if (m.metadataBytes < 0 || m.metadataBytes > static_cast<std::int64_t>(bytes.size()))
    return "metadata size";
  // The file on disk is read through the same window; reading it here keeps the syscalls out.
  ByteSource reader = readerOf(bytes);
  const auto fromReader = detail::analyzeSource(reader);
  if (!fromReader || *fromReader != m) return "analysing through a reader differs from analysing the bytes";

  const Bytes stripped = StripOps::stripByType(bytes);
  if (m.unsupported) {
    if (!same(stripped, bytes)) return "an unsupported file was changed";
    return std::nullopt;
  }
  const PhotoMetadata after = analyzePhotoBytes(stripped);
  if (after.unsupported) return "stripped output no longer analyses";
  if (after.metadataBytes != 0 || after.hasExif || after.hasXmp || after.hasIptc || after.hasComment ||
      after.hasText || after.hasGps) {
    return "stripped output still carries metadata";
  }
  if (after.width != m.width || after.height != m.height || after.isJpeg != m.isJpeg) {
    return "stripping changed the picture's frame";
  }
  for (const StripOptions& options : kOptionSets) {
    const Bytes once = StripOps::stripByType(bytes, options);
    const PhotoMetadata cleaned = analyzePhotoBytes(once);
    if (cleaned.unsupported) return "output with options no longer analyses";
    if (cleaned.hasXmp || cleaned.hasIptc || cleaned.hasComment || cleaned.hasText || cleaned.hasGps ||
        cleaned.cameraMake || cleaned.cameraModel || cleaned.dateTaken)
      return "output with options still carries metadata";
    if (cleaned.width != m.width || cleaned.height != m.height) return "options changed the picture's frame";
    if (StripOps::stripByType(once, options) != once) return "stripping with options is not idempotent";
  }
  return std::nullopt;
}

Failure checkStream(ByteSpan bytes) {
  for (const StripOptions& options : kOptionSets) {
    const Bytes reference = StripOps::stripByType(bytes, options);
    if (!options.changesOutput() && !same(reference, StripOps::stripByType(bytes)))
      return "default options are not the default strip";
    for (const bool throughReader : {false, true}) {
      ByteSource source = throughReader ? readerOf(bytes) : ByteSource::memory(bytes);
      KeptRanges result;
      const auto out = streamed(bytes, source, result, options);
      if (result.status == WalkStatus::readFailed) return "a read of bytes in range failed";
      if (!out) {
        if (!same(reference, bytes)) return "the streamed strip gave up where the in-memory strip did not";
        continue;
      }
      if (!same(*out, reference)) return "the streamed strip differs from the in-memory strip";
      if (result.keptBytes != static_cast<std::int64_t>(out->size())) return "kept bytes miscounted";
    }
  }
  return std::nullopt;
}

Failure checkStreamedFile(ByteSpan bytes) {
  static ScratchFolder folder;
  if (folder.path().empty()) return std::nullopt;
  const std::string photo = folder.path() + "/photo.jpg";
  // The default strip, then everything at once, the report of what is left included.
  const StripOptions runs[] = {{}, {.thorough = true, .keepOrientation = true, .reportLeft = true}};
  for (const StripOptions& options : runs) {
    std::ofstream(photo, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const Bytes reference = StripOps::stripByType(bytes, options);
    NoFlushOps ops;
    const StripOutcome outcome = detail::stripOneWith(ops, photo, StripMode::inPlace, options);
    std::ifstream in(photo, std::ios::binary);
    const Bytes after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!outcome.ok) return "the file could not be cleaned";
    if (!same(after, reference)) return "the cleaned file differs from the in-memory strip";
    const auto removed =
        static_cast<std::int64_t>(bytes.size()) - static_cast<std::int64_t>(reference.size());
    if (outcome.removedBytes != std::max<std::int64_t>(removed, 0)) return "removed bytes miscounted";
    ByteSource written = ByteSource::memory(after);
    const auto left = readResidual(written, ResidualScope::wholeFile);
    if (options.reportLeft && (!left || outcome.left != left->items))
      return "what is left is not what the file holds";
  }
  return std::nullopt;
}

}  // namespace clarvo::fuzz
