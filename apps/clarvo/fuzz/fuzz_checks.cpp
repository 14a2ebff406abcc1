#include "fuzz_checks.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "details/photo_details.hpp"
#include "logic/analysis/analyzer.hpp"
#include "logic/analysis/analyzer_detail.hpp"
#include "logic/analysis/exif_reader.hpp"
#include "logic/heif/heif.hpp"
#include "logic/heif/heif_items.hpp"
#include "logic/heif/heif_strip.hpp"
#include "logic/inventory/inventory.hpp"
#include "logic/movie/movie.hpp"
#include "logic/movie/movie_strip.hpp"
#include "logic/png/png.hpp"
#include "logic/strip/operations.hpp"
#include "logic/strip/operations_detail.hpp"
#include "logic/strip/residual.hpp"
#include "logic/strip/strip_ranges.hpp"
#include "logic/webp/webp.hpp"

namespace clarvo::fuzz {
namespace {

using Failure = std::optional<std::string>;

// Both ends are passed, so spans of different lengths are unequal and the shorter one is not read
// past its end.
bool same(ByteSpan a, ByteSpan b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

/// A source reading the input the way a file on disk is read, through a window whose read-ahead
/// follows the input's size, so that window edges fall everywhere across runs.
ByteSource readerOf(ByteSpan bytes) {
  const auto n = static_cast<std::int64_t>(bytes.size());
  // The callback holds a view, not a copy, so the input has to outlive the source. The last
  // argument runs from 1 to 61: an input of 1000 bytes gives 25.
  return ByteSource::reader(
      [bytes, n](std::int64_t offset, std::span<std::uint8_t> out) {
        // The offset is checked before it is subtracted, so `n - offset` is not negative and no
        // sum can overflow. A read reaching past the end fails as a whole, with nothing copied.
        if (offset < 0 || offset > n || static_cast<std::int64_t>(out.size()) > n - offset) return false;
        std::memcpy(out.data(), bytes.data() + offset, out.size());
        return true;
      },
      n, 1 + bytes.size() % 61);
}

/// A HEIF file the strip declines to plan (metadata it cannot take out cleanly, such as bytes
/// outside every `mdat`): it is left as it is and reported skipped, its metadata still in it.
bool heifStripDeclines(ByteSpan bytes) {
  // False for a file the walk cannot follow as well, so false alone does not promise that the
  // strip will change the file. The checks use it to stop before they demand that the metadata is
  // gone.
  ByteSource source = ByteSource::memory(bytes);
  HeifFile file;
  if (readHeifFile(source, file) != WalkStatus::complete) return false;
  return !planHeifStrip(file, source).has_value();
}

// Only marker and length are compared, along with the number of segments: offsets move when
// metadata ahead of a segment is taken out.
bool sameIgnoringHeads(const std::vector<JpegSegment>& a, const std::vector<JpegSegment>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const JpegSegment& x, const JpegSegment& y) {
    return x.marker == y.marker && x.length == y.length;
  });
}

/// The default strip, then each option and both together.
const StripOptions kOptionSets[] = {
    {}, {.thorough = true}, {.keepOrientation = true}, {.thorough = true, .keepOrientation = true}};

/// A movie the walk follows but the strip cannot clean and prove: left as it is.
bool movieStripDeclines(ByteSpan bytes, bool thorough = false) {
  ByteSource source = ByteSource::memory(bytes);
  MovieFile file;
  if (readMovieFile(source, file) != WalkStatus::complete) return true;
  return !planMovieStrip(file, source, thorough).has_value();
}

/// What a movie's analysis and strips must hold: the default strip leaves no metadata box (a track
/// of positions may stay), the thorough one nothing that names a place, a device or a moment.
Failure checkMovieAnalysis(ByteSpan bytes, const PhotoMetadata& m) {
  if (m.hasExif || m.hasIptc || m.hasComment || m.hasText) return "a movie with fields of a photo";
  if (m.unsupported || movieStripDeclines(bytes)) {
    if (!same(StripOps::stripByType(bytes), bytes)) return "a movie the strip declines was changed";
    return std::nullopt;
  }
  for (const StripOptions& options : kOptionSets) {
    const Bytes once = StripOps::stripByType(bytes, options);
    // The thorough strip may decline where the default does not (a track of positions sharing
    // bytes with another track's samples): the file then stays as it is.
    if (movieStripDeclines(bytes, options.thorough)) {
      if (!same(once, bytes)) return "a movie the thorough strip declines was changed";
      continue;
    }
    const PhotoMetadata after = analyzePhotoBytes(once);
    if (after.unsupported) return "a stripped movie no longer analyses";
    if (after.hasXmp || after.cameraMake || after.cameraModel || after.metadataBytes != 0)
      return "a stripped movie still carries metadata";
    if (options.thorough && (after.hasGps || after.dateTaken))
      return "a thoroughly stripped movie still tells";
    if (after.width != m.width || after.height != m.height || after.durationSeconds != m.durationSeconds)
      return "stripping changed the movie's frame or length";
    if (StripOps::stripByType(once, options) != once) return "stripping a movie is not idempotent";
  }
  return std::nullopt;
}

/// The kept ranges (and inserts) of a source, concatenated; absent unless the walk completes.
std::optional<Bytes> streamed(ByteSpan bytes, ByteSource& source, KeptRanges& result,
                              const StripOptions& options) {
  Bytes out;
  out.reserve(bytes.size());  // the strip only ever writes less than it reads, bar a few bytes
  // The ranges are offsets into `bytes`, so `source` has to read those same bytes. Ranges and
  // inserts go to one buffer in the order of the callbacks, which makes that order part of what is
  // compared.
  result = forEachKeptRange(
      source,
      [&](std::int64_t offset, std::int64_t length) {
        out.insert(out.end(), bytes.begin() + offset, bytes.begin() + offset + length);
      },
      options, [&](ByteSpan inserted) { out.insert(out.end(), inserted.begin(), inserted.end()); });
  // `result` is already filled in here, so a caller that gets nothing back can still tell a failed
  // read from a walk that gave up.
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
      // Compared by subtraction so that a huge offset and size cannot overflow. In a file of 100
      // bytes, an item at 90 may have 10 bytes but not 11.
      if (item.offset < 0 || item.size < 0 || item.size > n - item.offset)
        return "a residual item outside the file";
    }
    ByteSource reader = readerOf(bytes);
    // Compares the optionals themselves, so a report missing through the reader counts as a
    // difference too.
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

/// Files held in memory behind the engine's file calls: the whole strip run, naming included,
/// without a system call, so that a fuzzer gets through thousands of inputs a second. A file's
/// bytes are shared between its name and the handles open on it, never copied: a name given to
/// other bytes leaves those handles reading the old ones, as on disk.
class MemoryFileOps : public detail::FileOps {
 public:
  using File = std::shared_ptr<const Bytes>;
  // Full path to contents. A caller puts the photo in before the run and looks up the result here
  // afterwards.
  std::map<std::string, File> files;

  detail::Result<std::string> resolveTarget(const std::string& path) override { return path; }
  detail::Result<detail::FolderMark> markFolder(const std::string& folder) override {
    return detail::FolderMark{folder};
  }
  detail::Result<detail::SourceFile> openSource(const std::string& path, const detail::FolderMark& folder,
                                                StripMode) override {
    const auto it = files.find(path);
    if (it == files.end()) return StripReason::notFound;
    detail::SourceFile source;
    // The handle shares the bytes that have the name now, so a later `replace` of this path does
    // not change what the handle reads.
    source.handle = open(it->second);
    lastSize_ = it->second->size();
    source.path = path;
    source.folder.path = folder.path;
    // The name is what follows the last slash: "/a/photo.jpg" gives "photo.jpg", and a path
    // without a slash is its own name.
    const auto cut = path.rfind('/');
    source.name = cut == std::string::npos ? path : path.substr(cut + 1);
    // `checkUnchanged` compares this size with that of whatever has the name later.
    source.identity.size = std::ssize(*it->second);
    return source;
  }
  bool readAt(detail::FileHandle handle, std::int64_t offset, std::span<std::uint8_t> out) override {
    const Bytes* bytes = find(handle);
    // An unknown handle fails like a read out of range. The offset is tested first, so that the
    // subtraction cannot go below zero.
    if (!bytes || offset < 0 || offset > std::ssize(*bytes) || std::ssize(out) > std::ssize(*bytes) - offset)
      return false;
    std::copy_n(bytes->begin() + offset, out.size(), out.begin());
    return true;
  }
  detail::Result<detail::TempFile> createTemp(const detail::Folder& folder) override {
    detail::TempFile temp;
    auto bytes = std::make_shared<Bytes>();
    bytes->reserve(lastSize_);  // a cleaned file is about its source's size: grown once, not doubling
    // The pointer is to bytes that can still change, which selects the overload that also
    // registers the handle as writable.
    temp.handle = open(std::move(bytes));
    temp.folder = folder;
    return temp;
  }
  StripReason copyRange(detail::FileHandle from, std::int64_t offset, std::int64_t length,
                        detail::FileHandle to) override {
    const Bytes* in = find(from);
    // A range the source does not hold is reported as a source that changed during the run, and
    // nothing is appended.
    if (!in || offset < 0 || length < 0 || offset > std::ssize(*in) || length > std::ssize(*in) - offset)
      return StripReason::changedWhileCleaning;
    return appendBytes(
        to, ByteSpan(*in).subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length)));
  }
  StripReason appendBytes(detail::FileHandle to, ByteSpan bytes) override {
    // Handles from `openSource` are not in the writable table, so an append to a source fails and
    // its bytes stay as they are.
    Bytes* out = writable(to);
    if (!out) return StripReason::writeFailed;
    out->insert(out->end(), bytes.begin(), bytes.end());
    return StripReason::none;
  }
  StripReason applyStamp(detail::TempFile&, const detail::SourceFile&, detail::StampKind) override {
    return StripReason::none;
  }
  StripReason flush(std::span<const detail::FileHandle>) override { return StripReason::none; }
  StripReason checkUnchanged(const detail::SourceFile& source) override {
    // Looks the file up by name rather than by handle, so a name that has gone or now has bytes of
    // another length counts as changed.
    const auto it = files.find(source.path);
    return it != files.end() && std::ssize(*it->second) == source.identity.size
               ? StripReason::none
               : StripReason::changedWhileCleaning;
  }
  StripReason replace(detail::TempFile& temp, const detail::SourceFile& target) override {
    return put(temp, target.path);
  }
  detail::PublishStatus publishNew(detail::TempFile& temp, const std::string& path,
                                   StripReason& failure) override {
    // A taken name leaves the file there alone and has its own status. `failure` is set only
    // together with `failed`.
    if (files.contains(path)) return detail::PublishStatus::nameTaken;
    if (put(temp, path) != StripReason::none) {
      failure = StripReason::writeFailed;
      return detail::PublishStatus::failed;
    }
    return detail::PublishStatus::published;
  }
  StripReason syncFolder(const detail::Folder&) override { return StripReason::none; }
  void discard(detail::TempFile& temp) override {
    // Drops the handle's hold on the bytes. If `put` has named them, `files` still holds them;
    // otherwise they are freed here. The handle becomes -1, which `open` does not give out, so
    // discarding again finds nothing to erase.
    close(temp.handle);
    temp.handle = -1;
  }
  void close(detail::FileHandle handle) override {
    open_.erase(handle);
    temps_.erase(handle);
  }
  void sweepLeftovers(const detail::Folder&) override {}

 private:
  /// Names the temporary file's bytes `path`, over whatever had that name.
  StripReason put(const detail::TempFile& temp, const std::string& path) {
    const auto it = open_.find(temp.handle);
    if (it == open_.end()) return StripReason::writeFailed;
    // The name shares the temporary file's bytes without a copy, and the handle stays open until
    // it is closed or discarded.
    files[path] = it->second;
    return StripReason::none;
  }
  detail::FileHandle open(File bytes) {
    open_[next_] = std::move(bytes);
    return next_++;
  }
  detail::FileHandle open(std::shared_ptr<Bytes> bytes) {
    // The raw pointer is taken before the move empties `bytes`. The other overload then uses the
    // same `next_` for `open_` and advances it, so both tables know the file by one handle.
    // `open_` owns the bytes and `temps_` only points at them, which is why `close` erases both
    // entries.
    temps_[next_] = bytes.get();
    return open(File(std::move(bytes)));
  }
  const Bytes* find(detail::FileHandle handle) const {
    const auto it = open_.find(handle);
    return it == open_.end() ? nullptr : it->second.get();
  }
  /// Only temporary files are written, and only while open.
  Bytes* writable(detail::FileHandle handle) {
    const auto it = temps_.find(handle);
    return it == temps_.end() ? nullptr : it->second;
  }
  std::map<detail::FileHandle, File> open_;
  std::map<detail::FileHandle, Bytes*> temps_;
  // Counts up without reuse, so a closed handle cannot come to mean a file opened later.
  detail::FileHandle next_ = 3;
  std::size_t lastSize_ = 0;
};

/// A file's bytes in one read: through a stream's iterator each byte would cost a call.
Bytes readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  // Opening at the end makes the position the file's size. A file that does not open gives no
  // bytes instead of an error.
  Bytes bytes(in ? static_cast<std::size_t>(in.tellg()) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
  // A read that came up short keeps the bytes that arrived, without the zeros behind them.
  if (in.gcount() != std::ssize(bytes))
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

/// A private folder, in memory where the system has one, removed at exit.
class ScratchFolder {
 public:
  ScratchFolder() {
    const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/clarvo-fuzz-XXXXXX";
    // mkdtemp writes the name it chose over the X's in `pattern`, so the string is copied after
    // the call. On failure `path_` stays empty, which `checkStreamedFile` takes as a sign to skip
    // its work.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    // The overload with an error code reports a failed removal there instead of throwing from the
    // destructor.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

Failure checkHeif(ByteSpan bytes) {
  ByteSource memory = ByteSource::memory(bytes);
  HeifFile file;
  const WalkStatus status = readHeifFile(memory, file);
  ByteSource window = readerOf(bytes);
  HeifFile again;
  if (readHeifFile(window, again) != status) return "the HEIF walk differs through a file's window";
  const Bytes cleaned = stripHeifMetadata(bytes);
  Bytes streamed;
  ByteSource window2 = readerOf(bytes);
  const WalkStatus streamStatus = forEachKeptHeifRange(
      window2,
      [&](std::int64_t offset, std::int64_t length) {
        streamed.insert(streamed.end(), bytes.begin() + offset, bytes.begin() + offset + length);
      },
      [&](ByteSpan own) { streamed.insert(streamed.end(), own.begin(), own.end()); });
  if (status != WalkStatus::complete) {
    if (streamStatus == WalkStatus::complete) return "the HEIF strip went on where the walk stopped";
    return same(cleaned, bytes) ? Failure{} : "a HEIF file the walk cannot follow was changed";
  }
  if (streamStatus == WalkStatus::complete && !same(streamed, cleaned))
    return "the streamed HEIF strip differs from the in-memory strip";
  if (same(cleaned, bytes)) return {};
  ByteSource out = ByteSource::memory(cleaned);
  HeifFile after;
  if (readHeifFile(out, after) != WalkStatus::complete) return "a cleaned HEIF file does not walk";
  const HeifMetadataItems left = heifMetadataItems(after, out);
  if (!left.removed.empty() || !left.rewritten.empty())
    return "a cleaned HEIF file still holds metadata items";
  if (!same(stripHeifMetadata(cleaned), cleaned)) return "a second HEIF strip changed the cleaned file";
  for (const HeifItem& item : after.meta.items) {
    ByteSource a = ByteSource::memory(bytes), b = ByteSource::memory(cleaned);
    const auto was = readHeifItem(file, a, item.id, std::ssize(bytes));
    const auto now = readHeifItem(after, b, item.id, std::ssize(cleaned));
    // XMP declaring how the photo plays is written over with that declaration alone.
    const bool writtenOver = was && now && isHeifXmpItem(item) && heifDeclarationInPlace(*was) == *now;
    if (was.has_value() != now.has_value() || (was && *was != *now && !writtenOver))
      return "a kept HEIF item's bytes changed";
  }
  return {};
}

Failure checkJpeg(ByteSpan bytes) {
  const auto segments = parseJpegSegments(bytes);
  const std::int64_t measured = jpegMetadataBytes(bytes);
  const Bytes stripped = stripJpegMetadata(bytes);
  ByteSource reader = readerOf(bytes);
  std::vector<JpegSegment> read;
  const auto status = walkJpegSegments(reader, [&](const JpegSegment& s, ByteSpan) { read.push_back(s); });
  // Two rules in one: the walk completes exactly when the parser accepts the file, and then both
  // list the same segments. When both reject it, the segments seen before the stop are not
  // compared.
  if ((status == WalkStatus::complete) != segments.has_value() || (segments && read != *segments))
    return "walking through a reader differs from the whole walk";
  if (!segments) {
    if (measured != 0) return "metadata measured in a file the walk rejects";
    if (!same(stripped, bytes)) return "a rejected file was changed";
    return std::nullopt;
  }
  // The first segment may start no earlier than after the two-byte start-of-image marker.
  std::int64_t end = 2;
  for (const JpegSegment& s : *segments) {
    // Gaps are allowed and overlaps are not. After a segment at 2 of length 18, `end` is 20: the
    // next may start at 20 or 22, but not at 19.
    if (s.offset < end || s.length < 0 || s.length > static_cast<std::int64_t>(bytes.size()) - s.offset) {
      return "segment out of order or out of bounds";
    }
    end = s.offset + s.length;
  }
  if (end != static_cast<std::int64_t>(bytes.size())) return "segments do not reach the end";
  // The strip may remove more than was measured, but not less. If the output were larger than the
  // input, the unsigned difference would wrap and turn negative in the cast, so growth fails here
  // too.
  if (static_cast<std::int64_t>(bytes.size() - stripped.size()) < measured)
    return "removed less than measured";

  const auto again = parseJpegSegments(stripped);
  if (!again) return "stripped output does not walk";
  if (jpegMetadataBytes(stripped) != 0) return "stripped output still has metadata";
  std::vector<JpegSegment> kept;
  // The input's segments without the metadata ones are what the stripped file must hold, in the
  // same order.
  std::copy_if(segments->begin(), segments->end(), std::back_inserter(kept),
               [](const JpegSegment& s) { return !isJpegMetadataMarker(s.marker); });
  if (!sameIgnoringHeads(kept, *again)) return "stripped output lost or changed a kept segment";
  if (!same(stripJpegMetadata(stripped), stripped)) return "stripping is not idempotent";
  return std::nullopt;
}

// Follows the order of the JPEG check: compare the two walks, settle rejected files, and only then
// make demands on the stripped output.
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
  // Stricter than for JPEG: the bytes removed must equal the bytes measured, so a strip that took
  // anything else out would fail.
  if (static_cast<std::int64_t>(bytes.size() - stripped.size()) != measured)
    return "removed other than measured";
  const auto again = parsePngChunks(stripped);
  if (!again) return "stripped output does not walk";
  if (pngMetadataBytes(stripped) != 0) return "stripped output still has metadata";
  if (!same(stripPngMetadata(stripped), stripped)) return "stripping is not idempotent";
  return std::nullopt;
}

Failure checkWebp(ByteSpan bytes) {
  const auto chunks = parseWebpChunks(bytes);
  const std::int64_t measured = webpMetadataBytes(bytes);
  const Bytes stripped = stripWebpMetadata(bytes);
  ByteSource reader = readerOf(bytes);
  std::vector<RiffChunk> read;
  const auto status = walkWebpChunks(reader, [&](const RiffChunk& c, ByteSpan) { read.push_back(c); });
  if ((status == WalkStatus::complete) != chunks.has_value() || (chunks && read != *chunks))
    return "walking through a reader differs from the whole walk";
  if (!chunks) {
    if (measured != 0) return "metadata measured in a file the walk rejects";
    if (!same(stripped, bytes)) return "a rejected file was changed";
    return std::nullopt;
  }
  // The count must match exactly, although the strip may also rewrite flags in VP8X: clearing bits
  // there leaves the size as it was.
  if (static_cast<std::int64_t>(bytes.size() - stripped.size()) != measured)
    return "removed other than measured";
  const auto again = parseWebpChunks(stripped);
  if (!again) return "stripped output does not walk";
  if (webpMetadataBytes(stripped) != 0) return "stripped output still has metadata";
  if (!same(stripWebpMetadata(stripped), stripped)) return "stripping is not idempotent";
  // Every other chunk is there, in order, the same size; only VP8X may differ (its flags).
  std::vector<RiffChunk> kept;
  std::ranges::copy_if(*chunks, std::back_inserter(kept),
                       [](const RiffChunk& c) { return !isWebpMetadataChunkType(c.type); });
  // Comes before the loop, which uses one index for both lists.
  if (kept.size() != again->size()) return "a chunk other than EXIF or XMP was lost";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const RiffChunk& was = kept[i];
    const RiffChunk& is = (*again)[i];
    if (was.type != is.type || was.length != is.length) return "a kept chunk changed";
    // Past VP8X's flags byte; one without a payload has none to clear and stays whole.
    const auto from = static_cast<std::size_t>(was.type == "VP8X" && was.payloadSize >= 1 ? 9 : 0);
    if (!same(bytes.subspan(static_cast<std::size_t>(was.offset) + from,
                            static_cast<std::size_t>(was.length) - from),
              ByteSpan(stripped).subspan(static_cast<std::size_t>(is.offset) + from,
                                         static_cast<std::size_t>(is.length) - from)))
      return "a kept chunk's bytes changed";
  }
  // The thorough strip is held to a further rule, that chunk types the container does not define
  // are gone as well. Its output is parsed again and not compared with the default one, since it
  // may be smaller.
  const Bytes thorough = stripWebpMetadata(bytes, {.thorough = true});
  const auto left = parseWebpChunks(thorough);
  if (!left) return "the thorough strip's output does not walk";
  if (std::ranges::any_of(*left, [](const RiffChunk& c) { return !isKnownWebpChunkType(c.type); }))
    return "the thorough strip left a chunk the container does not define";
  return std::nullopt;
}

Failure checkMovie(ByteSpan bytes) {
  ByteSource source = ByteSource::memory(bytes);
  MovieFile file;
  if (readMovieFile(source, file) != WalkStatus::complete) {
    if (!same(stripMovieMetadata(bytes, false), bytes)) return "a movie the walk declines was changed";
    return std::nullopt;
  }
  if (file.moovBytes.size() != static_cast<std::size_t>(file.moovBox().size)) return "moov read short";
  for (const bool thorough : {false, true}) {
    const Bytes out = stripMovieMetadata(bytes, thorough);
    if (same(out, bytes) && !planMovieStrip(file, source, thorough)) continue;  // declined
    ByteSource cleanedSource = ByteSource::memory(out);
    MovieFile cleaned;
    if (readMovieFile(cleanedSource, cleaned) != WalkStatus::complete)
      return "a stripped movie does not walk";
    // Each kept track's chunks hold the same bytes, read by each file's own tables.
    const auto removed = removedMovieTracks(file, thorough);
    std::size_t k = 0;
    for (const MovieTrack& t : file.tracks) {
      if (std::ranges::find(removed, t.id) != removed.end()) continue;
      if (k >= cleaned.tracks.size()) return "a kept track was lost";
      const auto was = movieChunks(file, t);
      const auto now = movieChunks(cleaned, cleaned.tracks[k++]);
      if (!was || !now || was->size() != now->size()) return "a kept track's chunks changed";
      if (t.externalData) continue;
      for (std::size_t c = 0; c < was->size(); ++c) {
        const auto& a = (*was)[c];
        const auto& b = (*now)[c];
        if (a.length != b.length ||
            !same(bytes.subspan(static_cast<std::size_t>(a.offset), static_cast<std::size_t>(a.length)),
                  ByteSpan(out).subspan(static_cast<std::size_t>(b.offset),
                                        static_cast<std::size_t>(b.length))))
          return "a sample's bytes changed";
      }
    }
    if (k != cleaned.tracks.size()) return "a removed track is still there";
    if (!cleaned.tags.empty() || !cleaned.metadataBoxes.empty() || !cleaned.xmpBoxes.empty())
      return "a stripped movie still has metadata boxes";
    if (stripMovieMetadata(out, thorough) != out) return "the movie strip is not idempotent";
  }
  return std::nullopt;
}

Failure checkAnalysis(ByteSpan bytes) {
  if (const auto failure = checkResidual(bytes)) return failure;
  const PhotoMetadata m = analyzePhotoBytes(bytes);
  if (m.unsupported) {
    // Why it is declined is all an unsupported result may add.
    PhotoMetadata plain = m;
    plain.decline = unsupportedMetadata.decline;
    if (plain != unsupportedMetadata || m.decline.kind == DeclineKind::none)
      return "unsupported result with other fields set";
  } else if (m.decline.kind != DeclineKind::none) {
    return "a decline on a supported result";
  }
  if (m.isJpeg && m.hasText) return "a JPEG with PNG text";
  if (m.isPng && m.hasComment) return "a PNG with JPEG-only fields";
  // A PNG's XMP and IPTC come from its text chunks.
  if (m.isPng && (m.hasXmp || m.hasIptc) && !m.hasText) return "a PNG with XMP or IPTC but no text chunk";
  // A PNG's EXIF comes from its eXIf chunk, which also counts as text.
  if (m.isPng && m.hasExif && !m.hasText) return "a PNG with EXIF but no eXIf chunk";
  if ((m.hasGps || m.cameraMake || m.cameraModel || m.dateTaken) && !m.hasExif && !isMovieFormat(m.format))
    return "camera, date or GPS without EXIF";
  if (m.format == PhotoFormat::webp && (m.hasIptc || m.hasComment || m.hasText || m.isJpeg || m.isPng))
    return "a WebP with fields of another format";
  if (m.isJpeg != (m.format == PhotoFormat::jpeg) || m.isPng != (m.format == PhotoFormat::png))
    return "the format and the isJpeg and isPng flags disagree";
  if (m.metadataBytes < 0 || m.metadataBytes > static_cast<std::int64_t>(bytes.size()))
    return "metadata size";
  // The file on disk is read through the same window; reading it here keeps the syscalls out.
  ByteSource reader = readerOf(bytes);
  const auto fromReader = detail::analyzeSource(reader);
  if (!fromReader || *fromReader != m) return "analysing through a reader differs from analysing the bytes";

  if (isMovieFormat(m.format)) return checkMovieAnalysis(bytes, m);
  const Bytes stripped = StripOps::stripByType(bytes);
  if (m.unsupported) {
    if (!same(stripped, bytes)) return "an unsupported file was changed";
    return std::nullopt;
  }
  if (heifStripDeclines(bytes)) {
    if (!same(stripped, bytes)) return "a HEIF file the strip declines was changed";
    return std::nullopt;
  }
  const PhotoMetadata after = analyzePhotoBytes(stripped);
  if (after.unsupported) return "stripped output no longer analyses";
  // IPTC a photo manager appended after the image stays with the default strip, as the trailer does.
  if ((after.metadataBytes != 0 && !after.renderingOnly) || after.hasExif ||
      (after.hasXmp && !after.renderingOnly) || (after.hasIptc && !m.hasIptc) || after.hasComment ||
      after.hasText || after.hasGps) {
    return "stripped output still carries metadata";
  }
  if (after.width != m.width || after.height != m.height || after.format != m.format) {
    return "stripping changed the picture's frame";
  }
  for (const StripOptions& options : kOptionSets) {
    const Bytes once = StripOps::stripByType(bytes, options);
    const PhotoMetadata cleaned = analyzePhotoBytes(once);
    if (cleaned.unsupported) return "output with options no longer analyses";
    // A kept orientation is a PNG eXIf chunk, which counts as text, and holds nothing else.
    if ((cleaned.hasXmp && !cleaned.renderingOnly) ||
        (cleaned.hasIptc && !(m.hasIptc && !options.thorough)) || cleaned.hasComment ||
        (cleaned.hasText && !cleaned.renderingOnly) || cleaned.hasGps || cleaned.cameraMake ||
        cleaned.cameraModel || cleaned.dateTaken)
      return "output with options still carries metadata";
    if (cleaned.width != m.width || cleaned.height != m.height) return "options changed the picture's frame";
    if (StripOps::stripByType(once, options) != once) return "stripping with options is not idempotent";
  }
  return std::nullopt;
}

Failure checkStream(ByteSpan bytes) {
  for (const StripOptions& options : kOptionSets) {
    const Bytes reference = StripOps::stripByType(bytes, options);
    // Options that claim not to change the output must give the default strip's bytes.
    if (!options.changesOutput() && !same(reference, StripOps::stripByType(bytes)))
      return "default options are not the default strip";
    for (const bool throughReader : {false, true}) {
      // A fresh source and result for each route, so nothing read or counted by one carries over
      // to the other.
      ByteSource source = throughReader ? readerOf(bytes) : ByteSource::memory(bytes);
      KeptRanges result;
      const auto out = streamed(bytes, source, result, options);
      // Tested before the missing output, which a failed read also causes. The sources hold the
      // whole input, so a failure means that a range outside it was asked for.
      if (result.status == WalkStatus::readFailed) return "a read of bytes in range failed";
      if (!out) {
        // Giving up is fine only where the in-memory strip left the file as it was.
        if (!same(reference, bytes)) return "the streamed strip gave up where the in-memory strip did not";
        continue;
      }
      if (!same(*out, reference)) return "the streamed strip differs from the in-memory strip";
      // The count has to include inserted bytes, since it is compared with the whole output.
      if (result.keptBytes != static_cast<std::int64_t>(out->size())) return "kept bytes miscounted";
    }
  }
  return std::nullopt;
}

Failure checkStreamedInMemory(ByteSpan bytes) {
  // Names no file on disk: the run's look at sizes and links finds nothing and goes on.
  const std::string photo = "/nonexistent/clarvo-fuzz/photo.jpg";
  // Each mode and the proof once, the options with and without it: three runs an input.
  const std::pair<StripMode, StripOptions> runs[] = {
      {StripMode::inPlace, {.reportLeft = true}},
      {StripMode::copy, {.reportLeft = true, .verify = true}},
      {StripMode::inPlace, {.thorough = true, .keepOrientation = true, .reportLeft = true, .verify = true}}};
  for (const auto& [mode, options] : runs) {
    MemoryFileOps ops;
    ops.files[photo] = std::make_shared<const Bytes>(bytes.begin(), bytes.end());
    const Bytes reference = StripOps::stripByType(bytes, options);
    const StripOutcome outcome = detail::stripOneWith(ops, photo, mode, options);
    if (!outcome.ok)
      return "the file could not be cleaned (" + std::string(stripReasonText(outcome.reason)) + ")";
    // A video, a motion photo's clip under the thorough strip and a HEIF file's declaring XMP
    // written over in place can change without shrinking.
    const auto format =
        detectPhotoFormat(bytes.first(std::min(bytes.size(), kFormatProbeBytes)), std::ssize(bytes));
    const bool sameSizeChanges =
        isMovieFormat(format) || format == PhotoFormat::jpeg || format == PhotoFormat::heic ||
        format == PhotoFormat::avif;
    const bool written = reference.size() < bytes.size() || (sameSizeChanges && !same(reference, bytes));
    const std::string expectedOutput = !written                     ? ""
                                       : mode == StripMode::inPlace ? photo
                                                                    : detail::copyCandidate(photo, 1);
    if (outcome.output != expectedOutput) return "the outcome names another file than the one written";
    const auto found = ops.files.find(written ? expectedOutput : photo);
    if (found == ops.files.end()) return "the outcome names a file that is not there";
    const Bytes& after = *found->second;
    if (!same(after, written ? ByteSpan(reference) : bytes))
      return "the cleaned file differs from the in-memory strip";
    if (mode == StripMode::copy && !same(*ops.files[photo], bytes)) return "copy mode changed the source";
    ByteSource read = ByteSource::memory(after);
    // The report without reading the written file is the bounded one; proved, the complete one.
    const auto left =
        readResidual(read, options.verify ? ResidualScope::wholeFile : ResidualScope::headerAndTail);
    if (!left || outcome.left != left->items) return "what is left is not what the file holds";
  }
  return std::nullopt;
}

Failure checkStreamedFile(ByteSpan bytes) {
  // Made on the first call and shared by later ones; its destructor removes it when the program
  // ends normally.
  static ScratchFolder folder;
  // Without a folder the check passes, so a system that does not allow one is not reported as a
  // failing input.
  if (folder.path().empty()) return std::nullopt;
  const std::string photo = folder.path() + "/photo.jpg";
  // The default strip, then everything at once, the report of what is left included.
  const StripOptions runs[] = {{}, {.thorough = true, .keepOrientation = true, .reportLeft = true}};
  for (const StripOptions& options : runs) {
    // Written anew for each run, because the run before replaced the file in place. The stream is
    // a temporary that closes at the end of the statement, so the bytes are in the file before the
    // strip opens it.
    std::ofstream(photo, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const Bytes reference = StripOps::stripByType(bytes, options);
    NoFlushOps ops;
    const StripOutcome outcome = detail::stripOneWith(ops, photo, StripMode::inPlace, options);
    const Bytes after = readWhole(photo);
    if (!outcome.ok) return "the file could not be cleaned";
    if (!same(after, reference)) return "the cleaned file differs from the in-memory strip";
    const auto removed =
        static_cast<std::int64_t>(bytes.size()) - static_cast<std::int64_t>(reference.size());
    // Removed bytes are not reported below zero: from 1000 to 940 is 60, while an output of 1004
    // bytes would count as 0.
    if (outcome.removedBytes != std::max<std::int64_t>(removed, 0)) return "removed bytes miscounted";
    ByteSource written = ByteSource::memory(after);
    const auto left = readResidual(written, ResidualScope::wholeFile);
    if (options.reportLeft && (!left || outcome.left != left->items))
      return "what is left is not what the file holds";
  }
  return std::nullopt;
}

namespace {

/// Valid UTF-8 without control characters, short enough to show.
bool isShowable(std::string_view text, std::size_t limit = kMaxInventoryValueBytes + 3) {
  if (!detail::isValidUtf8(text) || text.size() > limit) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) return false;
    // The controls from U+0080 to U+009F are written as C2 followed by 80 to 9F, so they show only
    // in a pair of bytes. C2 A0, a no-break space, passes.
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return false;
  }
  return true;
}

/// Valid UTF-8 with no tab, line break or NUL, short enough to show: the other controls stay in
/// the inventory for the screen to write out visibly.
bool isReadable(std::string_view text) {
  if (!detail::isValidUtf8(text) || text.size() > kMaxInventoryValueBytes + 3) return false;
  return text.find_first_of(std::string_view("\t\n\r\0", 4)) == std::string_view::npos;
}

bool inRange(const std::optional<GpsCoordinate>& c, double limit) {
  // A missing coordinate passes. Degrees may not be negative, and infinity and NaN fail.
  return !c || (std::isfinite(c->degrees) && c->degrees >= 0 && c->degrees <= limit);
}

}  // namespace

Failure checkInventory(ByteSpan bytes) {
  const PhotoInventory inventory = listPhotoMetadataBytes(bytes);
  if (inventory.items.size() > kMaxInventoryItems) return "more items than the limit";
  if (inventory.omitted > 0 && inventory.items.size() != kMaxInventoryItems)
    return "items omitted below the limit";
  for (std::size_t i = 0; i < inventory.items.size(); ++i) {
    const InventoryItem& item = inventory.items[i];
    if (!isReadable(item.name) || !isReadable(item.value)) return "an item's text cannot be shown as it is";
    if (item.form != InventoryValueForm::text && !item.value.empty()) return "a binary value with text";
    if (item.shortened && !item.value.ends_with("\xE2\x80\xA6")) return "a shortened value without its mark";
    if (item.size < 0) return "a negative size";
    if (i > 0 && item.group < inventory.items[i - 1].group) return "groups out of order";
  }
  if (inventory.gps) {
    if (!inRange(inventory.gps->latitude, 90) || !inRange(inventory.gps->longitude, 180))
      return "GPS out of range";
    if (inventory.gps->altitudeMetres && !std::isfinite(*inventory.gps->altitudeMetres))
      return "GPS altitude";
  }
  // What the card and `inspect --details` make of it: readable text, within the list's limit.
  // A summary line joins a few values; controls and direction marks shown as "[U+202E]" grow by
  // up to seven bytes.
  constexpr std::size_t kDetailLimit = 8 * 1024;
  const PhotoDetails details = photoDetails(appStringsFor(tolvar::TolvarLocale::de), inventory);
  std::size_t listed = 0;
  for (const DetailGroup& group : details.groups) {
    listed += group.items.size();
    for (const DetailItem& item : group.items)
      if (!isShowable(item.label, kDetailLimit) || !isShowable(item.value, kDetailLimit))
        return "a detail line cannot be shown as it is";
  }
  for (const DetailItem& item : details.summary)
    if (!isShowable(item.value, kDetailLimit) || item.value.empty())
      return "a summary line cannot be shown as it is";
  // A video's length is a line of the card's own, beside the file's items.
  if (inventory.durationSeconds) {
    if (listed == 0) return "a video's length is not listed";
    --listed;
  }
  if (listed > kMaxDetailLines) return "more detail lines than the limit";
  if (listed + details.omitted != inventory.items.size() + inventory.omitted) return "detail lines lost";
  ByteSource reader = readerOf(bytes);
  const auto fromReader = listPhotoMetadata(reader);
  if (!fromReader || *fromReader != inventory)
    return "the inventory through a reader differs from the bytes'";
  if (heifStripDeclines(bytes)) return std::nullopt;  // left as it is, listed as it was
  const auto format =
      detectPhotoFormat(bytes.first(std::min(bytes.size(), kFormatProbeBytes)), std::ssize(bytes));
  if (isMovieFormat(format)) {
    if (movieStripDeclines(bytes)) return std::nullopt;
    // The default strip leaves a movie's header times and tracks of positions; the thorough one nothing.
    const PhotoInventory kept = listPhotoMetadataBytes(StripOps::stripByType(bytes));
    if (kept.gps || kept.omitted || std::ranges::any_of(kept.items, [](const InventoryItem& item) {
          return item.group != InventoryGroup::movie ||
                 (item.name != "CreateDate" && item.name != "ModifyDate" && !item.name.starts_with("Track "));
        }))
      return "a stripped movie still lists metadata";
    if (movieStripDeclines(bytes, true)) return std::nullopt;
    const PhotoInventory none = listPhotoMetadataBytes(StripOps::stripByType(bytes, {.thorough = true}));
    if (!none.items.empty() || none.gps || none.omitted)
      return "a thoroughly stripped movie still lists metadata";
    return std::nullopt;
  }
  const Bytes stripped = StripOps::stripByType(bytes);
  const PhotoInventory after = listPhotoMetadataBytes(stripped);
  // What draws the photo (a motion photo's or a gain map's declaration) is written back and listed.
  if ((!after.items.empty() || after.gps || after.omitted) && !analyzePhotoBytes(stripped).renderingOnly)
    return "stripped output still lists metadata";
  if (after.gps) return "stripped output still has a position";
  return std::nullopt;
}

}  // namespace clarvo::fuzz
