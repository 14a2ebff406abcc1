#pragma once
/// The file-system steps of a strip run, one virtual per step so that tests can make any single
/// step fail. Internal to the engine; callers use StripOps.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "jpeg.hpp"  // Bytes, ByteSpan

namespace clarvo::detail {

/// An open file being written; the platform's descriptor.
using FileHandle = int;

/// What a replacement keeps of the file it replaces.
struct FileStamp {
  std::uint32_t mode = 0;  ///< permission bits
  std::int64_t accessSeconds = 0;
  std::int64_t accessNanos = 0;
  std::int64_t modifySeconds = 0;
  std::int64_t modifyNanos = 0;
};

struct SourceFile {
  Bytes bytes;
  FileStamp stamp;
};

enum class CreateStatus { created, exists, failed };

struct CreatedFile {
  CreateStatus status = CreateStatus::failed;
  FileHandle handle = -1;
};

enum class CreateMode {
  truncate,   ///< create, or empty a file left over under the name
  exclusive,  ///< create only when the name is free
};

class FileOps {
 public:
  virtual ~FileOps() = default;

  /// The file a path finally names after following symbolic links; absent when it has none.
  virtual std::optional<std::string> resolveTarget(const std::string& path) = 0;
  /// The whole content of a regular file; absent when there is none or it cannot be read.
  virtual std::optional<SourceFile> readWhole(const std::string& path) = 0;
  virtual CreatedFile create(const std::string& path, CreateMode mode) = 0;
  virtual bool writeAll(FileHandle handle, ByteSpan bytes) = 0;
  virtual bool applyStamp(FileHandle handle, const FileStamp& stamp) = 0;
  /// Pushes the written bytes to the disk.
  virtual bool flush(FileHandle handle) = 0;
  virtual bool close(FileHandle handle) = 0;
  /// Puts `from` in the place of `to` in one atomic step: `to` names the old file or the new one,
  /// never nothing.
  virtual bool replace(const std::string& from, const std::string& to) = 0;
  /// Best effort: used only to tidy up after a failure.
  virtual void remove(const std::string& path) = 0;
};

/// The platform's own file calls.
class SystemFileOps : public FileOps {
 public:
  std::optional<std::string> resolveTarget(const std::string& path) override;
  std::optional<SourceFile> readWhole(const std::string& path) override;
  CreatedFile create(const std::string& path, CreateMode mode) override;
  bool writeAll(FileHandle handle, ByteSpan bytes) override;
  bool applyStamp(FileHandle handle, const FileStamp& stamp) override;
  bool flush(FileHandle handle) override;
  bool close(FileHandle handle) override;
  bool replace(const std::string& from, const std::string& to) override;
  void remove(const std::string& path) override;
};

/// A regular file opened for reading at chosen offsets, for analysis that reads only headers.
class ReadOnlyFile {
 public:
  /// Absent when the path names no regular file or it cannot be opened.
  static std::optional<ReadOnlyFile> open(const std::string& path);
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&&) = delete;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  /// The size when it was opened.
  std::int64_t size() const { return size_; }
  /// Fills `out` from `offset`; false when the file no longer has those bytes or cannot be read.
  bool readAt(std::int64_t offset, std::span<std::uint8_t> out) const;

 private:
  ReadOnlyFile(FileHandle handle, std::int64_t size) : handle_(handle), size_(size) {}
  FileHandle handle_ = -1;
  std::int64_t size_ = 0;
};

}  // namespace clarvo::detail
