/*
 * Gives one kind of answer for a byte source and for a file path: absent when the input cannot be
 * opened or read or when something throws, present otherwise; the in-memory form always gives an
 * inventory.
 */
#include "inventory.hpp"

#include "file_ops.hpp"

namespace clarvo {

std::optional<PhotoInventory> listPhotoMetadata(ByteSource& source) {
  try {
    if (source.size() < 2) return PhotoInventory{};
    if (!source.view(0, 2)) return std::nullopt;
    return PhotoInventory{};
  } catch (...) {
    return std::nullopt;
  }
}

PhotoInventory listPhotoMetadataBytes(ByteSpan bytes) {
  ByteSource source = ByteSource::memory(bytes);
  // Reads from memory cannot fail.
  return listPhotoMetadata(source).value_or(PhotoInventory{});
}

std::optional<PhotoInventory> listPhotoMetadataFile(const std::string& path) {
  try {
    const auto file = detail::ReadOnlyFile::open(path);
    if (!file) return std::nullopt;
    ByteSource source = file->reader();
    return listPhotoMetadata(source);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace clarvo
