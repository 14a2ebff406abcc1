/*
 * Plans a cleaned movie as an ordered list of pieces, each pointing either into the source or into
 * bytes the plan owns. buildPlan has MoovWriter rewrite the moov and report where its chunk offset
 * tables landed, lays out the other top-level boxes through PlanBuilder, and last patches the
 * offsets, once every box has its new place. planMovieStrip tries the compact layout before the
 * one with free boxes, reads each candidate back through its pieces and returns it only if
 * movieSamplesCarried agrees. forEachKeptMovieRange then hands out the pieces, or the whole source
 * when the plan changes nothing.
 */
#include "movie_strip.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include "movie_items.hpp"

namespace clarvo {
namespace {

/// The containers the strip goes into; every other box of moov is copied as it is.
bool isWalkedContainer(std::string_view type) {
  return type == "moov" || type == "trak" || type == "mdia" || type == "minf" || type == "stbl";
}

bool isMetadataBox(std::string_view type) {
  return type == "udta" || type == "meta";
}

bool contains(std::span<const std::uint32_t> ids, std::uint32_t id) {
  return std::ranges::find(ids, id) != ids.end();
}

/// Writes a box header of the same form as `like` (a 32-bit or a 64-bit size) for `size` bytes.
void putHeader(Bytes& out, const BmffBox& like, std::string_view type, std::uint64_t size) {
  // The large form is a 32-bit size of 1, the type and a 64-bit size: 16 bytes instead of 8.
  // Following the form of `like` lets a size that needed 64 bits still fit.
  if (like.largeSize) {
    putBmffBE(out, 1, 4);
    out.insert(out.end(), type.begin(), type.end());
    putBmffBE(out, size, 8);
  } else {
    putBmffBE(out, size, 4);
    out.insert(out.end(), type.begin(), type.end());
  }
}

/// A `free` box of `size` bytes, zeros after its header.
void putFree(Bytes& out, const BmffBox& like, std::int64_t size) {
  const std::size_t start = out.size();
  putHeader(out, like, "free", static_cast<std::uint64_t>(size));
  // `size` counts the header too, so a box of 100 bytes with an 8-byte header gets 92 zeros.
  out.resize(start + static_cast<std::size_t>(size), 0);
}

/// Where a kept track's chunk offsets lie in the rewritten moov.
struct OffsetTable {
  std::size_t track = 0;  ///< index into MovieFile::tracks
  std::size_t at = 0;     ///< the first entry, in the new moov bytes
  int field = 4;          ///< 4 (stco) or 8 (co64)
};

// Copies the moov box by box, leaving out or blanking what is removed, and records the offset
// tables of the kept tracks. It holds the file by reference and the removed ids as a span, so both
// must outlive it.
class MoovWriter {
 public:
  MoovWriter(const MovieFile& file, bool thorough, bool compact, std::span<const std::uint32_t> removedTracks)
      : f_(file), thorough_(thorough), compact_(compact), removed_(removedTracks) {}

  std::optional<Bytes> write(std::vector<OffsetTable>& tables) {
    const auto moov = readBmffBoxHeader(f_.moovBytes, 0);
    if (!moov) return std::nullopt;
    Bytes out;
    // Track -1 stands for the movie level, outside any known track.
    if (!box(*moov, -1, out)) return std::nullopt;
    tables = std::move(tables_);
    return out;
  }

 private:
  bool box(const BmffBox& b, int track, Bytes& out) {
    const ByteSpan bytes = f_.moovBytes;
    // Offsets here count from the start of moovBytes, so 0 is the moov itself, which is never a
    // candidate for removal.
    const bool inMoov = b.offset != 0;
    if (inMoov && removed(b, track)) {
      // Without compaction a free box of equal size takes the place, so everything behind it keeps
      // its position.
      if (!compact_) putFree(out, b, b.size);
      return true;
    }
    if (!isWalkedContainer(b.type)) {
      // The copy's start is taken before appending; patch needs it to turn old positions into new
      // ones.
      const std::size_t start = out.size();
      putBmffBytes(out, bytes.subspan(static_cast<std::size_t>(b.offset), static_cast<std::size_t>(b.size)));
      patch(b, track, start, out);
      return true;
    }
    const std::size_t start = out.size();
    // The size is a placeholder until the children are written, since removals inside can shrink
    // the box.
    putHeader(out, b, b.type, 0);
    const auto children = bmffChildren(bytes, b.offset + b.headerSize, b.offset + b.size);
    if (!children) return false;
    for (const BmffBox& c : *children) {
      int inner = track;
      // The index is passed down to everything below this trak, so its headers, tables and
      // metadata are matched against the right track.
      if (c.type == "trak") inner = trackIndex(c);
      if (!box(c, inner, out)) return false;
    }
    const std::uint64_t size = out.size() - start;
    if (b.largeSize) {
      // The 64-bit size follows the 4-byte marker and the 4-byte type, hence 8 bytes in.
      setBmffBE(out, start + 8, size, 8);
    } else {
      if (size > std::numeric_limits<std::uint32_t>::max()) return false;
      setBmffBE(out, start, size, 4);
    }
    return true;
  }

  int trackIndex(const BmffBox& trak) const {
    // Tracks are matched by the position of their trak box, not by id. One that the walk did not
    // list gets -1 and is then treated as movie level, so the box itself is kept.
    for (std::size_t i = 0; i < f_.tracks.size(); ++i)
      if (f_.tracks[i].trak.offset == trak.offset) return static_cast<int>(i);
    return -1;
  }

  bool removed(const BmffBox& b, int track) const {
    if (b.type == "trak")
      return track >= 0 && contains(removed_, f_.tracks[static_cast<std::size_t>(track)].id);
    // User data and metadata of the movie and of its tracks; deeper ones (in a sample entry) are
    // part of the codec's description.
    if (!isMetadataBox(b.type)) return false;
    // The type alone does not decide: the box must be one the walk listed for the movie, or below
    // for this track. Others are copied unchanged.
    if (track < 0) return std::ranges::any_of(f_.metadataBoxes, [&](const BmffBox& m) { return m == b; });
    const auto& boxes = f_.tracks[static_cast<std::size_t>(track)].metadataBoxes;
    return std::ranges::any_of(boxes, [&](const BmffBox& m) { return m == b; });
  }

  /// Zeroes the times of a header under the thorough strip; notes where chunk offsets went.
  void patch(const BmffBox& b, int track, std::size_t start, Bytes& out) {
    // Only the box each was read from: a second header of the same type is none of its business.
    const auto zero = [&](const std::optional<MovieTimes>& t) {
      if (!thorough_ || !t || t->box != b.offset) return;
      // Version 1 headers hold 64-bit times, others 32-bit ones. The modification time directly
      // follows the creation time, so the second write lands one field further on.
      const int field = t->version == 1 ? 8 : 4;
      // Carries a position in the old moov over to the copy: with the box at 100, its times at 112
      // and the copy starting at 60, the zeros go to 72.
      const std::size_t at = start + static_cast<std::size_t>(t->at - b.offset);
      setBmffBE(out, at, 0, field);
      setBmffBE(out, at + static_cast<std::size_t>(field), 0, field);
    };
    if (b.type == "mvhd") zero(f_.movieTimes);
    if (track < 0) return;
    const MovieTrack& t = f_.tracks[static_cast<std::size_t>(track)];
    if (b.type == "tkhd") zero(t.headerTimes);
    if (b.type == "mdhd") zero(t.mediaTimes);
    // The first entry comes after the box header, 4 bytes of version and flags and a 4-byte entry
    // count. The copied entries still hold the old offsets until buildPlan overwrites them.
    if ((b.type == "stco" && t.stco && *t.stco == b) || (b.type == "co64" && t.co64 && *t.co64 == b))
      tables_.push_back({static_cast<std::size_t>(track), start + static_cast<std::size_t>(b.headerSize) + 8,
                         b.type == "stco" ? 4 : 8});
  }

  const MovieFile& f_;
  bool thorough_, compact_;
  std::span<const std::uint32_t> removed_;
  std::vector<OffsetTable> tables_;
};

/// Appends to a plan: source ranges merge when they follow each other.
class PlanBuilder {
 public:
  explicit PlanBuilder(MovieStripPlan& plan) : p_(plan) {}
  // Output positions always run on from the last piece, so only the source side needs checking: 0
  // to 100 followed by 100 to 150 becomes one piece of 150 bytes. A piece of own bytes in between
  // prevents merging.
  void range(std::int64_t from, std::int64_t length) {
    if (length <= 0) return;
    if (!p_.pieces.empty() && p_.pieces.back().from >= 0 &&
        p_.pieces.back().from + p_.pieces.back().length == from) {
      p_.pieces.back().length += length;
    } else {
      p_.pieces.push_back({p_.size, from, length, 0});
    }
    p_.size += length;
  }
  void own(ByteSpan bytes) {
    if (bytes.empty()) return;
    // The index into `own` is taken before the bytes are appended, so it names their first byte.
    // Own pieces are not merged.
    p_.pieces.push_back({p_.size, -1, std::ssize(bytes), p_.own.size()});
    p_.own.insert(p_.own.end(), bytes.begin(), bytes.end());
    p_.size += std::ssize(bytes);
  }
  void zeros(std::int64_t count) {
    if (count <= 0) return;
    p_.pieces.push_back({p_.size, -1, count, p_.own.size()});
    // The zeros really are stored in the plan, which is why buildPlan caps how many it asks for.
    p_.own.resize(p_.own.size() + static_cast<std::size_t>(count), 0);
    p_.size += count;
  }

 private:
  MovieStripPlan& p_;
};

using Ranges = std::vector<MovieChunk>;

/// Sorted, merged chunks of the removed tracks; absent when one is shared with a kept track's or
/// there are too many bytes to zero.
std::optional<Ranges> zeroedRanges(const MovieFile& file, std::span<const std::uint32_t> removed) {
  Ranges zero, kept;
  for (const MovieTrack& t : file.tracks) {
    // Offsets of a track with external data do not refer to this file, so they can neither be
    // zeroed nor collide with anything here.
    if (t.externalData) continue;
    auto chunks = movieChunks(file, t);
    if (!chunks) return std::nullopt;
    Ranges& into = contains(removed, t.id) ? zero : kept;
    for (const MovieChunk& c : *chunks)
      if (c.length > 0) into.push_back(c);
  }
  const auto merge = [](Ranges& r) {
    std::ranges::sort(r, {}, &MovieChunk::offset);
    Ranges merged;
    for (const MovieChunk& c : r) {
      // Touching and overlapping chunks become one. From 10 with length 5 and from 12 with length
      // 10, the result is 10 with length 12; the maximum keeps a chunk nested in a longer one from
      // shortening it.
      if (!merged.empty() && c.offset <= merged.back().offset + merged.back().length) {
        merged.back().length = std::max(merged.back().length, c.offset + c.length - merged.back().offset);
      } else {
        merged.push_back(c);
      }
    }
    r = std::move(merged);
  };
  merge(zero);
  merge(kept);
  std::int64_t total = 0;
  for (const MovieChunk& z : zero) {
    // Counted after merging, so bytes shared by several removed chunks count once.
    total += z.length;
    // Finds the first kept range that starts after z. It must not start before z ends, and the one
    // before it must not reach past z's start: for z from 100 to 150, a kept range from 80 to 100
    // passes and one starting at 140 fails. Merged ranges are disjoint, so these two neighbours
    // suffice.
    const auto next = std::ranges::upper_bound(kept, z.offset, {}, &MovieChunk::offset);
    if (next != kept.end() && next->offset < z.offset + z.length) return std::nullopt;
    if (next != kept.begin() && std::prev(next)->offset + std::prev(next)->length > z.offset)
      return std::nullopt;
  }
  if (total > kMaxMovieZeroBytes) return std::nullopt;
  return zero;
}

// Builds one candidate in the given layout, or nothing if a chunk cannot be placed, a limit is
// passed or the moov cannot be rewritten. The result is not yet proved; planMovieStrip does that.
std::optional<MovieStripPlan> buildPlan(const MovieFile& file, bool thorough, bool compact) {
  const std::vector<std::uint32_t> removed = removedMovieTracks(file, thorough);
  const auto zero = zeroedRanges(file, removed);
  if (!zero) return std::nullopt;
  std::vector<OffsetTable> tables;
  // The moov comes first because its new length fixes where later boxes land. Patching offsets
  // afterwards keeps the entry width, so that length stays valid.
  auto moov = MoovWriter(file, thorough, compact, removed).write(tables);
  if (!moov) return std::nullopt;
  MovieStripPlan plan;
  plan.compact = compact;
  PlanBuilder out(plan);
  // -1 stays for the boxes whose bytes are not carried over: the moov and the XMP boxes.
  std::vector<std::int64_t> newStart(file.boxes.size(), -1);
  std::size_t moovAt = 0;
  std::int64_t freed = 0;
  for (std::size_t i = 0; i < file.boxes.size(); ++i) {
    const BmffBox& b = file.boxes[i];
    // The compact layout just leaves the box out, and later boxes move up. Otherwise a free box of
    // the same size stands in, its zeros counted against the limit.
    if (std::ranges::find(file.xmpBoxes, i) != file.xmpBoxes.end()) {
      if (!compact) {
        freed += b.size;
        if (freed > kMaxMovieZeroBytes) return std::nullopt;
        Bytes head;
        putHeader(head, b, "free", static_cast<std::uint64_t>(b.size));
        out.own(head);
        out.zeros(b.size - std::ssize(head));
      }
      continue;
    }
    if (i == file.moovIndex) {
      // Free boxes written earlier may already occupy `own`, so the moov need not start at 0
      // there.
      moovAt = plan.own.size();
      out.own(*moov);
      continue;
    }
    newStart[i] = plan.size;
    // The box's bytes, less the removed tracks' samples.
    std::int64_t pos = b.offset;
    const std::int64_t end = b.offset + b.size;
    // The ranges are sorted and disjoint, so one pass suffices. For a box from 1000 to 2000 and a
    // range from 1200 to 1300, the output is 200 source bytes, 100 zeros and 700 source bytes. The
    // box keeps its length, so all chunks in it move by the same distance.
    for (const MovieChunk& z : *zero) {
      if (z.offset + z.length <= pos || z.offset >= end) continue;
      // A range that crosses the edge of a box would overwrite a box header, so the plan is given
      // up.
      if (z.offset < pos || z.offset + z.length > end) return std::nullopt;
      out.range(pos, z.offset - pos);
      out.zeros(z.length);
      pos = z.offset + z.length;
    }
    out.range(pos, end - pos);
  }
  // Each kept chunk moves with the top-level box that holds it.
  for (const OffsetTable& table : tables) {
    const MovieTrack& t = file.tracks[table.track];
    if (t.externalData) continue;
    const auto chunks = movieChunks(file, t);
    if (!chunks) return std::nullopt;
    for (std::size_t k = 0; k < chunks->size(); ++k) {
      const MovieChunk& c = (*chunks)[k];
      // The chunk must lie wholly inside one box. Comparing its length with the room left avoids
      // adding offset and length, which could overflow. Empty chunks need a holder as well.
      const auto holder = std::ranges::find_if(file.boxes, [&](const BmffBox& b) {
        return c.offset >= b.offset && c.length <= b.offset + b.size - c.offset;
      });
      if (holder == file.boxes.end()) return std::nullopt;
      const auto index = static_cast<std::size_t>(holder - file.boxes.begin());
      if (newStart[index] < 0) return std::nullopt;  // in moov or in a removed box
      // A chunk at 5000 in a box that moved from 4000 to 1500 ends up at 2500.
      const std::int64_t moved = c.offset - holder->offset + newStart[index];
      // The table keeps its entry width, so an offset beyond 32 bits cannot be stored in an stco
      // and fails the plan.
      if (table.field == 4 && moved > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
      // Chunk k belongs to entry k of the table. moovAt leads to the moov in `own`, table.at to
      // the first entry within the moov.
      setBmffBE(plan.own, moovAt + table.at + k * static_cast<std::size_t>(table.field),
                static_cast<std::uint64_t>(moved), table.field);
    }
  }
  return plan;
}

/// The cleaned file's bytes at `offset`, read through the pieces.
bool readPieces(std::span<const MoviePiece> pieces, ByteSpan own, const ReadAt& source, std::int64_t offset,
                std::span<std::uint8_t> out) {
  std::size_t done = 0;
  // The piece before the first one starting after `offset` is the one that covers it.
  auto it = std::ranges::upper_bound(pieces, offset, {}, &MoviePiece::at);
  if (it == pieces.begin()) return out.empty();
  for (--it; done < out.size() && it != pieces.end(); ++it) {
    // Nonzero for the first piece at most; the following ones are read from their start.
    const std::int64_t within = offset + static_cast<std::int64_t>(done) - it->at;
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(it->length - within, static_cast<std::int64_t>(out.size() - done)));
    const auto part = out.subspan(done, count);
    if (it->from < 0) {
      std::copy_n(own.begin() + static_cast<std::ptrdiff_t>(it->own + static_cast<std::size_t>(within)),
                  count, part.begin());
    } else if (!source(it->from + within, part)) {
      return false;
    }
    done += count;
  }
  // False when the pieces end before `out` is full.
  return done == out.size();
}

/// The source range [from, from + length) sits in the cleaned file at `at`, copied whole.
bool carriedAt(std::span<const MoviePiece> pieces, std::int64_t from, std::int64_t length, std::int64_t at) {
  auto it = std::ranges::upper_bound(pieces, at, {}, &MoviePiece::at);
  if (it == pieces.begin()) return false;
  --it;
  for (std::int64_t done = 0; done < length; ++it) {
    // Own bytes never count as carried, even if they happen to equal the source.
    if (it == pieces.end() || it->from < 0) return false;
    const std::int64_t within = at + done - it->at;
    // A chunk may span several pieces, but each must continue the source exactly. For source 500
    // expected at 300, a piece at 200 taken from 400 fits: 100 bytes in, it reads 500.
    if (within < 0 || within >= it->length || it->from + within != from + done) return false;
    done += it->length - within;
  }
  return true;
}

bool sameBox(const MovieFile& a, const std::optional<BmffBox>& x, const MovieFile& b,
             const std::optional<BmffBox>& y) {
  if (x.has_value() != y.has_value()) return false;
  if (!x) return true;
  // Only the bodies are compared, so the boxes may lie at different offsets in their moov.
  const ByteSpan p = ByteSpan(a.moovBytes)
                         .subspan(static_cast<std::size_t>(x->offset + x->headerSize),
                                  static_cast<std::size_t>(x->size - x->headerSize));
  const ByteSpan q = ByteSpan(b.moovBytes)
                         .subspan(static_cast<std::size_t>(y->offset + y->headerSize),
                                  static_cast<std::size_t>(y->size - y->headerSize));
  return std::ranges::equal(p, q);
}

bool timesZero(const std::optional<MovieTimes>& t) {
  return !t || (t->created == 0 && t->modified == 0);
}

}  // namespace

std::vector<std::uint32_t> removedMovieTracks(const MovieFile& file, bool thorough) {
  std::vector<std::uint32_t> ids;
  if (!thorough) return ids;
  for (const MovieTrack& t : file.tracks)
    if (carriesPositions(t)) ids.push_back(t.id);
  return ids;
}

bool movieSamplesCarried(const MovieFile& source, const MovieFile& cleaned,
                         std::span<const MoviePiece> pieces, bool thorough) {
  const std::vector<std::uint32_t> removed = removedMovieTracks(source, thorough);
  // The writer keeps the order of the traks, so the kept source tracks are compared with the
  // cleaned ones index by index.
  std::vector<const MovieTrack*> kept;
  for (const MovieTrack& t : source.tracks)
    if (!contains(removed, t.id)) kept.push_back(&t);
  if (kept.size() != cleaned.tracks.size()) return false;
  if (source.timescale != cleaned.timescale || source.duration != cleaned.duration) return false;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const MovieTrack& was = *kept[i];
    const MovieTrack& now = cleaned.tracks[i];
    if (was.id != now.id || was.handler != now.handler || was.sampleEntry != now.sampleEntry ||
        was.mediaTimescale != now.mediaTimescale || was.mediaDuration != now.mediaDuration ||
        was.externalData != now.externalData || was.co64.has_value() != now.co64.has_value())
      return false;
    // These tables must match byte for byte. The chunk offsets are left out because they may have
    // moved; the chunks are compared below instead.
    if (!sameBox(source, was.stsd, cleaned, now.stsd) || !sameBox(source, was.stts, cleaned, now.stts) ||
        !sameBox(source, was.stsc, cleaned, now.stsc) || !sameBox(source, was.stsz, cleaned, now.stsz) ||
        !sameBox(source, was.stz2, cleaned, now.stz2))
      return false;
    const auto before = movieChunks(source, was);
    const auto after = movieChunks(cleaned, now);
    if (!before || !after || before->size() != after->size()) return false;
    for (std::size_t k = 0; k < before->size(); ++k) {
      const MovieChunk& b = (*before)[k];
      const MovieChunk& a = (*after)[k];
      if (b.length != a.length) return false;
      if (was.externalData) {
        // Nothing rewrites the offsets of external data, so they must be unchanged.
        if (b.offset != a.offset) return false;
      } else if (b.length > 0 && !carriedAt(pieces, b.offset, b.length, a.offset)) {
        return false;
      }
    }
    // Checked in both modes, while zeroed times and absent position tracks are required only of
    // the thorough strip.
    if (!now.metadataBoxes.empty()) return false;
    if (thorough && (!timesZero(now.headerTimes) || !timesZero(now.mediaTimes) || carriesPositions(now)))
      return false;
  }
  // The removed tracks' samples are copied nowhere.
  for (const MovieTrack& t : source.tracks) {
    // Looks for an overlap between any source piece and a removed chunk; a single shared byte
    // fails the proof.
    if (!contains(removed, t.id) || t.externalData) continue;
    const auto chunks = movieChunks(source, t);
    if (!chunks) return false;
    for (const MovieChunk& c : *chunks)
      for (const MoviePiece& p : pieces)
        if (p.from >= 0 && c.length > 0 && p.from < c.offset + c.length && c.offset < p.from + p.length)
          return false;
  }
  if (!cleaned.metadataBoxes.empty() || !cleaned.xmpBoxes.empty() || !cleaned.tags.empty() ||
      !cleaned.xmpPackets.empty())
    return false;
  return !thorough || timesZero(cleaned.movieTimes);
}

std::optional<MovieStripPlan> planMovieStrip(const MovieFile& file, ByteSource& source, bool thorough,
                                             MovieLayout layout) {
  const ReadAt readSource = [&source](std::int64_t offset, std::span<std::uint8_t> out) {
    return source.copyTo(offset, out);
  };
  // A compact candidate that cannot be built or proved is dropped, and the layout with free boxes
  // gets its turn.
  for (const bool compact : {true, false}) {
    if (compact && layout == MovieLayout::keepOffsets) continue;
    auto plan = buildPlan(file, thorough, compact);
    if (!plan) continue;
    // The proof walks the cleaned file as it would be written, read through the plan.
    ByteSource out = ByteSource::reader(
        [&](std::int64_t offset, std::span<std::uint8_t> bytes) {
          // The reader refers to the plan in place, so `out` must not be used after the plan is
          // returned or replaced.
          return readPieces(plan->pieces, plan->own, readSource, offset, bytes);
        },
        plan->size);
    MovieFile cleaned;
    const WalkStatus again = readMovieFile(out, cleaned);
    // A failed read says nothing about the plan, so it ends the search instead of passing for a
    // failed proof.
    if (source.readFailed()) return std::nullopt;
    if (again == WalkStatus::complete && movieSamplesCarried(file, cleaned, plan->pieces, thorough))
      return plan;
  }
  return std::nullopt;
}

std::optional<bool> isIdentityPlan(const MovieStripPlan& plan, ByteSource& source) {
  if (plan.size != source.size()) return false;
  for (const MoviePiece& p : plan.pieces) {
    // Source bytes are the same without reading them if they stay at their own offset.
    if (p.from >= 0) {
      if (p.from != p.at) return false;
      continue;
    }
    // The moov is an own piece even when nothing in it changed, so these bytes must be compared
    // with the source. That happens in steps of at most kMaxView.
    for (std::int64_t done = 0; done < p.length;) {
      const auto step =
          static_cast<std::size_t>(std::min<std::int64_t>(p.length - done, ByteSource::kMaxView));
      const auto theirs = source.view(p.at + done, step);
      if (!theirs) return std::nullopt;
      const ByteSpan mine = ByteSpan(plan.own).subspan(p.own + static_cast<std::size_t>(done), step);
      if (!std::ranges::equal(mine, *theirs)) return false;
      done += static_cast<std::int64_t>(step);
    }
  }
  return true;
}

WalkStatus forEachKeptMovieRange(ByteSource& source, bool thorough,
                                 const std::function<void(std::int64_t, std::int64_t)>& emit,
                                 const std::function<void(ByteSpan)>& insert) {
  MovieFile file;
  const WalkStatus walked = readMovieFile(source, file);
  // A walk that did not complete passes its status on, and neither callback runs.
  if (walked != WalkStatus::complete) return walked;
  const auto plan = planMovieStrip(file, source, thorough);
  if (!plan) return source.readFailed() ? WalkStatus::readFailed : WalkStatus::absent;
  // A movie with nothing to remove comes back as it is, not as a rewritten copy of itself.
  const auto identity = isIdentityPlan(*plan, source);
  if (!identity) return WalkStatus::readFailed;
  if (*identity) {
    // Either callback may be empty; its pieces are then skipped.
    if (emit && source.size() > 0) emit(0, source.size());
    return WalkStatus::complete;
  }
  for (const MoviePiece& p : plan->pieces) {
    if (p.from >= 0) {
      if (emit) emit(p.from, p.length);
    } else if (insert) {
      // The span points into a plan that is gone when this function returns, so the callback must
      // copy what it wants to keep.
      insert(ByteSpan(plan->own).subspan(p.own, static_cast<std::size_t>(p.length)));
    }
  }
  return WalkStatus::complete;
}

Bytes stripMovieMetadata(ByteSpan bytes, bool thorough) {
  ByteSource source = ByteSource::memory(bytes);
  Bytes out;
  // Both callbacks append to the same buffer, and the calls come in output order, so concatenation
  // gives the cleaned file.
  const WalkStatus status = forEachKeptMovieRange(
      source, thorough,
      [&](std::int64_t from, std::int64_t length) {
        const auto part = bytes.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(length));
        out.insert(out.end(), part.begin(), part.end());
      },
      [&](ByteSpan own) { out.insert(out.end(), own.begin(), own.end()); });
  // Whatever the failure was, the caller gets the input back and cannot tell it from a movie with
  // nothing to remove.
  if (status != WalkStatus::complete) return Bytes(bytes.begin(), bytes.end());
  return out;
}

}  // namespace clarvo
