#pragma once
/// The strip of a HEIF file: its metadata items go (their entries in every table of the meta box
/// and their bytes in mdat or idat), every other item and property stays byte for byte. The
/// cleaned file is laid out as pieces of the source and bytes of the strip's own (the rewritten
/// meta box, shortened mdat headers), and is proved against the source before anything is written.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "byte_source.hpp"
#include "heif.hpp"

namespace clarvo {

/// A stretch of the cleaned file: `length` bytes of the source from `from`, or (from -1) of the
/// strip's own bytes from `own`.
struct HeifPiece {
  std::int64_t at = 0;
  std::int64_t from = -1;
  std::int64_t length = 0;
  std::size_t own = 0;

  friend bool operator==(const HeifPiece&, const HeifPiece&) = default;
};

struct HeifStripPlan {
  std::vector<HeifPiece> pieces;  ///< in the order of the cleaned file
  Bytes own;
  std::int64_t size = 0;                        ///< of the cleaned file
  std::vector<std::uint32_t> removed;           ///< item IDs
  std::vector<std::uint32_t> keptRenderingXmp;  ///< XMP items kept as part of the picture
};

/// Plans the strip of a walked file; with nothing to remove, the plan is the whole file. Absent
/// when the file cannot be cleaned without changing what stays: metadata bytes outside any mdat,
/// shared with a kept item, offsets that no longer fit their fields, or a plan that fails its proof.
/// `thorough` also removes the top-level boxes that only identify (see isThoroughlyRemovedHeifBox).
std::optional<HeifStripPlan> planHeifStrip(const HeifFile& file, ByteSource& source, bool thorough = false);

/// A top-level box the thorough strip removes: Samsung's `sefd` directory (capture moment, country,
/// edit data), Content Credentials' and XMP's `uuid` boxes. `read` reads the file.
bool isThoroughlyRemovedHeifBox(const BmffBox& box, const ReadAt& read);

/// How many of the top-level boxes are the photo's: those before a second `ftyp`, which starts
/// another file (a motion photo's clip appended after the photo), cleaned as a movie if at all and
/// never box by box as the photo's.
std::size_t heifPhotoBoxCount(std::span<const BmffBox> topLevel);

/// Proves a cleaned file against its source: the same top-level boxes in the same order, the same
/// primary item, every item of the source but `removed` with the same entry, the same bytes, the
/// same properties and the same references (less those to removed items), and no trace of the
/// removed ones in any table. `pieces` and `own` say where each byte of the cleaned file came
/// from; `readSource` reads the source where a kept item's bytes are the strip's own (idat).
bool heifItemsCarried(const HeifFile& source, const HeifFile& cleaned, std::span<const HeifPiece> pieces,
                      ByteSpan own, const ReadAt& readSource, std::span<const std::uint32_t> removed,
                      bool thorough = false);

/// The strip as ranges of the source and bytes of its own, in the order of the cleaned file: the
/// walk, the plan, its proof, then the pieces. Emits nothing unless complete.
WalkStatus forEachKeptHeifRange(ByteSource& source,
                                const std::function<void(std::int64_t, std::int64_t)>& emit,
                                const std::function<void(ByteSpan)>& insert, bool thorough = false);

/// The in-memory strip, the reference of the ranges above; an unchanged copy when the walk or
/// the plan fails.
Bytes stripHeifMetadata(ByteSpan bytes, bool thorough = false);

/// The cleaned file's bytes at `offset`, read through the pieces.
bool readHeifPieces(std::span<const HeifPiece> pieces, ByteSpan own, const ReadAt& source,
                    std::int64_t offset, std::span<std::uint8_t> out);

}  // namespace clarvo
