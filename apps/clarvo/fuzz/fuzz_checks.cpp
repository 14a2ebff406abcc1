#include "fuzz_checks.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "logic/analyzer.hpp"
#include "logic/operations.hpp"
#include "logic/png.hpp"

namespace clarvo::fuzz {
namespace {

using Failure = std::optional<std::string>;

bool same(ByteSpan a, ByteSpan b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

/// The prefix walk fed the way the analysis feeds it: start small, grow to what it asks for.
std::optional<std::vector<JpegSegment>> walkJpegByPrefixes(ByteSpan bytes) {
  const auto total = static_cast<std::int64_t>(bytes.size());
  std::int64_t have = std::min<std::int64_t>(total, 16);  // smaller than any useful header
  for (;;) {
    const JpegPrefixWalk walk = parseJpegSegmentsPrefix(bytes.first(static_cast<std::size_t>(have)), total);
    if (walk.needBytes <= 0) return walk.segments;
    if (walk.needBytes <= have || walk.needBytes > total) return std::nullopt;  // would never finish
    have = walk.needBytes;
  }
}

bool sameIgnoringHeads(const std::vector<JpegSegment>& a, const std::vector<JpegSegment>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const JpegSegment& x, const JpegSegment& y) {
    return x.marker == y.marker && x.length == y.length;
  });
}

/// A file on disk holding the current input, so analyzePhotoFile can be held to analyzePhotoBytes.
class ScratchFile {
 public:
  ScratchFile() {
    char pattern[] = "/tmp/clarvo-fuzz-XXXXXX";
    fd_ = ::mkstemp(pattern);
    path_ = pattern;
  }
  ~ScratchFile() {
    ::unlink(path_.c_str());
    ::close(fd_);
  }
  bool hold(ByteSpan bytes) {
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return false;
    const auto written = ::pwrite(fd_, bytes.data(), bytes.size(), 0);
    return written == static_cast<ssize_t>(bytes.size());
  }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

Failure checkJpeg(ByteSpan bytes) {
  const auto segments = parseJpegSegments(bytes);
  const std::int64_t measured = jpegMetadataBytes(bytes);
  const Bytes stripped = stripJpegMetadata(bytes);
  if (walkJpegByPrefixes(bytes) != segments) return "prefix walk differs from the whole walk";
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
  const auto readAt = [&](std::int64_t offset, std::span<std::uint8_t> out) {
    if (offset < 0 || offset > static_cast<std::int64_t>(bytes.size()) ||
        out.size() > bytes.size() - static_cast<std::size_t>(offset)) {
      return false;
    }
    std::memcpy(out.data(), bytes.data() + offset, out.size());
    return true;
  };
  if (parsePngChunksAt(readAt, static_cast<std::int64_t>(bytes.size())) != chunks) {
    return "reading chunk headers at offsets differs from the whole walk";
  }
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
  const PhotoMetadata m = analyzePhotoBytes(bytes);
  if (m.unsupported && m != unsupportedMetadata) return "unsupported result with other fields set";
  if (m.isJpeg && m.hasText) return "a JPEG with PNG text";
  if (m.isPng && (m.hasExif || m.hasXmp || m.hasIptc || m.hasComment || m.hasGps || m.cameraMake ||
                  m.cameraModel || m.dateTaken)) {
    return "a PNG with JPEG-only fields";
  }
  if (m.metadataBytes < 0 || m.metadataBytes > static_cast<std::int64_t>(bytes.size()))
    return "metadata size";

  static ScratchFile scratch;
  if (scratch.hold(bytes)) {
    const auto fromFile = analyzePhotoFile(scratch.path());
    if (!fromFile || *fromFile != m) return "analysing the file differs from analysing its bytes";
  }

  const Bytes stripped = StripOps::stripByType(bytes);
  const PhotoMetadata after = analyzePhotoBytes(stripped);
  if (m.unsupported) {
    if (!same(stripped, bytes)) return "an unsupported file was changed";
    return std::nullopt;
  }
  if (after.unsupported) return "stripped output no longer analyses";
  if (after.metadataBytes != 0 || after.hasExif || after.hasXmp || after.hasIptc || after.hasComment ||
      after.hasText || after.hasGps) {
    return "stripped output still carries metadata";
  }
  if (after.width != m.width || after.height != m.height || after.isJpeg != m.isJpeg) {
    return "stripping changed the picture's frame";
  }
  return std::nullopt;
}

}  // namespace clarvo::fuzz
