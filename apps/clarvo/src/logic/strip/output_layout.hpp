#pragma once
/// The cleaned file as the strip laid it out: pieces of the source and bytes of its own, in the
/// order of the cleaned file. What the cleaned file still carries is read through it, from the
/// source the walk just read, instead of from the file written; and a written file can be proved
/// against it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "byte_source.hpp"
#include "residual.hpp"
#include "strip_options.hpp"

namespace clarvo::detail {

class OutputLayout {
 public:
  /// Pieces held at most (24 bytes each); only a hostile file splits its kept bytes further.
  static constexpr std::size_t kMaxPieces = 65536;

  struct Piece {
    std::int64_t at = 0;       ///< offset in the cleaned file
    std::int64_t from = -1;    ///< offset in the source; -1 for bytes of the strip's own
    std::int64_t length = 0;   ///< bytes
    std::size_t inserted = 0;  ///< where bytes of the strip's own start in insertedBytes()
  };

  void addRange(std::int64_t from, std::int64_t length);
  void addInsert(ByteSpan bytes);

  /// False once the layout outgrew kMaxPieces: it no longer describes the file.
  bool whole() const { return !overflowed_; }
  std::int64_t size() const { return size_; }
  std::span<const Piece> pieces() const { return pieces_; }
  ByteSpan insertedBytes() const { return inserted_; }

  /// Fills `out` from `offset` of the cleaned file, reading source pieces through `source`.
  bool readAt(const ReadAt& source, std::int64_t offset, std::span<std::uint8_t> out) const;

 private:
  std::vector<Piece> pieces_;
  Bytes inserted_;
  std::int64_t size_ = 0;
  bool overflowed_ = false;
};

/// Proves a cleaned JPEG (`out`, as the layout lays it out) against its source `in`: the primary
/// image's scan data (without the segments the thorough strip takes out from between its scans, and
/// the default strip's everything after the header) sits in it whole and in order, right where the
/// cleaned file's own walk finds its scans; under thorough, each image its index lists after it,
/// and the clip its XMP declares, carry the source's.
bool jpegScansCarried(const OutputLayout& layout, ByteSource& in, ByteSource& out,
                      const StripOptions& options);

/// What the cleaned file carries, by the bounded report read through the layout; absent when the
/// layout is not whole or the source cannot be read.
std::optional<std::vector<ResidualItem>> leftThroughLayout(const OutputLayout& layout, const ReadAt& source);

/// Proves a written file: it is exactly the layout (byte for byte, and no longer), the source's
/// JPEG scan data, PNG IDAT chunks or WebP picture chunks sit in it whole and in order (a HEIF
/// file's kept items with their bytes, properties and references), and it walks as a photo. On
/// success `left` is the complete report of what it carries. False on any mismatch or failed read.
bool verifyWritten(const OutputLayout& layout, const ReadAt& source, std::int64_t sourceSize,
                   const ReadAt& written, const StripOptions& options, std::vector<ResidualItem>& left);

}  // namespace clarvo::detail
