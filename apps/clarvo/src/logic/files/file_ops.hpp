#pragma once
/// The file-system steps of a strip run, one virtual per step so that tests can make any single
/// step fail. Internal to the engine; callers use StripOps. One implementation per platform
/// (file_ops_posix.cpp, file_ops_win.cpp).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "byte_source.hpp"
#include "operations.hpp"  // StripReason

namespace clarvo::detail {

/// An open file; the platform's descriptor. On Windows the HANDLE's value, so that -1 (which is
/// INVALID_HANDLE_VALUE there) means no file on both.
#ifdef _WIN32
using FileHandle = std::intptr_t;
#else
using FileHandle = int;
#endif

/// What tells that a path still names the file that was read.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifySeconds = 0;
  std::int64_t modifyNanos = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// What a cleaned file takes over from its source.
struct FileStamp {
  std::uint32_t mode = 0;  ///< permission, set-id and sticky bits
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::int64_t accessSeconds = 0;
  std::int64_t accessNanos = 0;
  std::int64_t modifySeconds = 0;
  std::int64_t modifyNanos = 0;
};

/// The folder a photo was found in. Where the platform allows it, it is held open from the
/// moment the photo is opened, and every later step names files relative to it, so that a folder
/// swapped for a link meanwhile cannot send the cleaned file elsewhere.
struct Folder {
  std::string path;
  FileHandle handle = -1;  ///< -1 where steps go by path (Windows)
};

/// A photo's folder as the run first finds it: where the photo's turn opens it, and what it must
/// then still be, so that a folder swapped for another (or for a link) since is noticed.
struct FolderMark {
  std::string path;  ///< symbolic links resolved where the platform allows it
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

struct SourceFile {
  FileHandle handle = -1;  ///< open while the file is read and stamped; -1 once closed
  std::string path;        ///< as opened
  Folder folder;           ///< owned: closed with the source's turn
  std::string name;        ///< its name in that folder
  bool followed = false;   ///< a symbolic link under the name leads to it (a copy of a link)
  bool leased = false;     ///< a read lease tells when another program opens it for writing
  std::int64_t links = 1;  ///< names the file had when opened
  FileIdentity identity;
  FileStamp stamp;
};

/// A file being written in a folder, unnamed where the platform allows it, else under a private
/// temporary name.
struct TempFile {
  FileHandle handle = -1;
  Folder folder;                ///< borrowed from the source, which outlives it
  std::string name;             ///< empty while the file has no name
  bool ownerChanged = false;    ///< the replacement could not be given the source's owner or group
  std::int64_t otherNames = 0;  ///< once it replaced the source: the names still left to the old file
};

/// Most files written before they are flushed to disk together. Each flush waits for the file
/// system to commit, with everything the batch before it freed, so fewer and larger batches win;
/// each file waiting holds one open file.
inline constexpr std::size_t kMaxBatchFiles = 1024;

template <typename T>
using Result = std::variant<T, StripReason>;

/// The outcome of giving a finished file a name that must be free.
enum class PublishStatus { published, nameTaken, failed };

/// How a cleaned file takes over the source's ownership and permissions.
enum class StampKind {
  replacement,  ///< in place: owner, group, permission bits, ACL and dates, set-id bits only with the owner
  copy,         ///< a new copy: permission bits, ACL and dates, never owner or set-id bits
};

class FileOps {
 public:
  virtual ~FileOps() = default;

  /// The file a path finally names after following symbolic links.
  virtual Result<std::string> resolveTarget(const std::string& path) = 0;
  /// The folder a path names as it is now, links followed.
  virtual Result<FolderMark> markFolder(const std::string& folder) = 0;
  /// Opens a regular file for reading, never blocking on a FIFO, with its folder: the one marked,
  /// opened without following a link and failing with changedWhileCleaning unless it is still
  /// that folder; the file is the one under the last part of `path` there. In place, a file
  /// another program has open for writing fails with inUse and one the user may not write with
  /// readOnly.
  virtual Result<SourceFile> openSource(const std::string& path, const FolderMark& folder,
                                        StripMode mode) = 0;
  /// Fills `out` from `offset` of an open source; false when the bytes are gone or unreadable.
  virtual bool readAt(FileHandle handle, std::int64_t offset, std::span<std::uint8_t> out) = 0;
  /// A new private (owner-only) file in `folder`, created so that no existing name is ever
  /// written through.
  virtual Result<TempFile> createTemp(const Folder& folder) = 0;
  /// Appends `length` bytes from `offset` of the source to the temporary file.
  virtual StripReason copyRange(FileHandle from, std::int64_t offset, std::int64_t length, FileHandle to) = 0;
  /// Appends bytes held in memory (a segment the strip makes) to the temporary file.
  virtual StripReason appendBytes(FileHandle to, ByteSpan bytes) = 0;
  virtual StripReason applyStamp(TempFile& to, const SourceFile& from, StampKind kind) = 0;
  /// Pushes the temporary files' bytes to the disk, all at once where the platform allows it.
  virtual StripReason flush(std::span<const FileHandle> handles) = 0;
  /// True once another program has opened the source for writing since it was opened (its lease
  /// broken); false where no lease tells.
  virtual bool writerArrived(const SourceFile&) { return false; }
  /// Where no lease tells of writers: true when the open source's size or modification time is
  /// no longer what it was when opened, so that someone wrote to it while it was read.
  virtual bool writtenSinceOpened(const SourceFile&) { return false; }
  /// Fails with changedWhileCleaning unless the source's name still names the file read,
  /// unchanged, and no writer arrived.
  virtual StripReason checkUnchanged(const SourceFile& source) = 0;
  /// Puts the finished file in the place of `target` in one atomic step.
  virtual StripReason replace(TempFile& temp, const SourceFile& target) = 0;
  /// Gives the finished file the name `path` (in the temporary file's folder) only if that name
  /// is free.
  virtual PublishStatus publishNew(TempFile& temp, const std::string& path, StripReason& failure) = 0;
  /// Makes the folder's new names durable.
  virtual StripReason syncFolder(const Folder& folder) = 0;
  /// Closes the temporary file and removes its name, if it still has one.
  virtual void discard(TempFile& temp) = 0;
  /// Closes a file that is done with.
  virtual void close(FileHandle handle) = 0;
  /// Removes temporary files that earlier runs left in `folder` and that nobody holds any more.
  virtual void sweepLeftovers(const Folder& folder) = 0;
  /// How many files a batch may hold open at once.
  virtual std::size_t openFileBudget() { return kMaxBatchFiles; }
  /// Makes room for `count` open files before a batch opens them one by one.
  virtual void reserveHandles(std::size_t /*count*/) {}
};

/// The platform's own file calls.
class SystemFileOps : public FileOps {
 public:
  /// `unnamedTemporaries` false: always use named temporary files, as on file systems without
  /// unnamed ones (lets tests take that path anywhere).
  explicit SystemFileOps(bool unnamedTemporaries = true) : unnamedTemporaries_(unnamedTemporaries) {}

  Result<std::string> resolveTarget(const std::string& path) override;
  Result<FolderMark> markFolder(const std::string& folder) override;
  Result<SourceFile> openSource(const std::string& path, const FolderMark& folder, StripMode mode) override;
  bool readAt(FileHandle handle, std::int64_t offset, std::span<std::uint8_t> out) override;
  Result<TempFile> createTemp(const Folder& folder) override;
  StripReason copyRange(FileHandle from, std::int64_t offset, std::int64_t length, FileHandle to) override;
  StripReason appendBytes(FileHandle to, ByteSpan bytes) override;
  StripReason applyStamp(TempFile& to, const SourceFile& from, StampKind kind) override;
  StripReason flush(std::span<const FileHandle> handles) override;
#ifndef _WIN32
  bool writerArrived(const SourceFile& source) override;
  bool writtenSinceOpened(const SourceFile& source) override;
#endif
  StripReason checkUnchanged(const SourceFile& source) override;
  StripReason replace(TempFile& temp, const SourceFile& target) override;
  PublishStatus publishNew(TempFile& temp, const std::string& path, StripReason& failure) override;
  StripReason syncFolder(const Folder& folder) override;
  void discard(TempFile& temp) override;
  void close(FileHandle handle) override;
  void sweepLeftovers(const Folder& folder) override;
  std::size_t openFileBudget() override;
  void reserveHandles(std::size_t count) override;

#ifndef _WIN32
 protected:
  /// Gives an open file an access ACL in its stored form: 0, or the system's error. Tests stand
  /// in for a file system that refuses ACLs.
  virtual int setAccessAcl(FileHandle file, std::span<const std::uint8_t> acl);
  /// Takes a read lease on an open file: 0, or the system's error. Tests stand in for a photo of
  /// another owner, where none can be had.
  virtual int takeReadLease(FileHandle file);

 private:
  /// True when a writer came to the open source since its last check: its lease broken, or
  /// without one its size or time changed.
  bool writerCameSince(const SourceFile& target);
  void countOtherNames(TempFile& temp, const SourceFile& target);
  /// Takes the photo's name over in one rename, where names cannot be exchanged.
  StripReason replaceByRename(TempFile& temp, const SourceFile& target);
#endif

 private:
  bool unnamedTemporaries_ = true;
};

/// A fresh name for a temporary file: a dot, twelve random letters or digits, ".tolvar_tmp".
std::string randomTemporaryName();
/// True for the names randomTemporaryName gives.
bool isTemporaryName(std::string_view name);
/// Attempts at a free random name before giving up; a clash is already very unlikely.
inline constexpr int kTemporaryNameAttempts = 32;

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
  /// The file as a byte source reading through a small window; it reads this object, so it must
  /// not outlive it or see it moved.
  ByteSource reader() const {
    return ByteSource::reader(
        [this](std::int64_t offset, std::span<std::uint8_t> out) { return readAt(offset, out); }, size_);
  }

 private:
  ReadOnlyFile(FileHandle handle, std::int64_t size) : handle_(handle), size_(size) {}
  FileHandle handle_ = -1;
  std::int64_t size_ = 0;
};

}  // namespace clarvo::detail
