#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "file_ops.hpp"

namespace clarvo::detail {
namespace {

// Permission, set-id and sticky bits; the file type bits are not ours to copy.
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kAccessBits = 0777;
// Temporary files are the owner's alone until they are finished.
constexpr mode_t kPrivateMode = 0600;
// Where the kernel cannot copy between the files, bytes pass through a buffer of this size.
constexpr std::size_t kCopyBuffer = 256 * 1024;
constexpr const char* kAclAttribute = "system.posix_acl_access";

StripReason reasonOf(int error) {
  switch (error) {
    case 0:
      return StripReason::none;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return StripReason::notFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return StripReason::permissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return StripReason::noSpace;
    case ENAMETOOLONG:
      return StripReason::nameTooLong;
    case ENOMEM:
      return StripReason::outOfMemory;
    default:
      return StripReason::writeFailed;
  }
}

std::string joinPath(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string procPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

FileIdentity identityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

/// Gives an unnamed file a random name in its folder; the name is returned, or the error.
std::variant<std::string, int> linkUnnamed(int fd, const std::string& folder) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::string name = randomTemporaryName();
    if (::linkat(AT_FDCWD, procPath(fd).c_str(), AT_FDCWD, joinPath(folder, name).c_str(),
                 AT_SYMLINK_FOLLOW) == 0)
      return name;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

/// Fills `out` from `offset`; false when the bytes are gone (the file shrank) or unreadable.
bool readFullyAt(int fd, std::int64_t offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::pread(fd, out.data() + done, out.size() - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return false;  // the file shrank
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

Result<std::string> SystemFileOps::resolveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return reasonOf(errno);
  if (!S_ISLNK(st.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return reasonOf(errno);  // dangling link
  return std::string(resolved.get());
}

Result<SourceFile> SystemFileOps::openSource(const std::string& path) {
  // Non-blocking so that a FIFO under a photo's name cannot stall the worker.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return reasonOf(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return reasonOf(error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return StripReason::notRegularFile;
  }
  SourceFile file;
  file.handle = fd;
  file.identity = identityOf(st);
  file.stamp = {static_cast<std::uint32_t>(st.st_mode & kPermissionBits),
                static_cast<std::uint32_t>(st.st_uid),
                static_cast<std::uint32_t>(st.st_gid),
                st.st_atim.tv_sec,
                st.st_atim.tv_nsec,
                st.st_mtim.tv_sec,
                st.st_mtim.tv_nsec};
  return file;
}

bool SystemFileOps::readAt(FileHandle handle, std::int64_t offset, std::span<std::uint8_t> out) {
  return readFullyAt(handle, offset, out);
}

Result<TempFile> SystemFileOps::createTemp(const std::string& folder) {
  // Unnamed first: a run killed at any moment then leaves nothing behind.
  errno = EOPNOTSUPP;
  const int unnamed =
      unnamedTemporaries_ ? ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kPrivateMode) : -1;
  if (unnamed >= 0) {
    // Naming it later goes through /proc; the answer does not change while the process runs.
    static const bool canName = ::access(procPath(unnamed).c_str(), F_OK) == 0;
    if (canName) return TempFile{unnamed, folder, {}};
    ::close(unnamed);  // no /proc to give it a name later: use a named file instead
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
    return reasonOf(errno);
  }
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::string name = randomTemporaryName();
    const std::string path = joinPath(folder, name);
    // Exclusive and not through a link: an existing name, even a hard link, is never written.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateMode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return reasonOf(errno);
    }
    // A sweep by another run may take the name between the create and the lock: then start over.
    struct stat mine {
    }, named{};
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &mine) == 0 && mine.st_nlink > 0 &&
                      ::lstat(path.c_str(), &named) == 0 && named.st_ino == mine.st_ino &&
                      named.st_dev == mine.st_dev;
    if (held) return TempFile{fd, folder, name};
    ::close(fd);
  }
  return StripReason::writeFailed;
}

StripReason SystemFileOps::copyRange(FileHandle from, std::int64_t offset, std::int64_t length,
                                     FileHandle to) {
  auto in = static_cast<off_t>(offset);
  std::int64_t left = length;
  // In the kernel where it can: scan data and image chunks never pass through this process.
  while (left > 0) {
    const ssize_t moved = ::copy_file_range(from, &in, to, nullptr, static_cast<std::size_t>(left), 0);
    if (moved > 0) {
      left -= moved;
      continue;
    }
    if (moved == 0) return StripReason::changedWhileCleaning;  // the source shrank
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) break;
    return reasonOf(errno);
  }
  if (left == 0) return StripReason::none;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(left, kCopyBuffer)));
  while (left > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, std::ssize(buffer)));
    if (!readAt(from, in, std::span(buffer).first(want))) return StripReason::changedWhileCleaning;
    std::size_t done = 0;
    while (done < want) {
      const ssize_t put = ::write(to, buffer.data() + done, want - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        return reasonOf(errno);
      }
      done += static_cast<std::size_t>(put);
    }
    in += static_cast<off_t>(want);
    left -= static_cast<std::int64_t>(want);
  }
  return StripReason::none;
}

StripReason SystemFileOps::appendBytes(FileHandle to, ByteSpan bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(to, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return reasonOf(errno);
    }
    done += static_cast<std::size_t>(put);
  }
  return StripReason::none;
}

StripReason SystemFileOps::applyStamp(FileHandle to, const SourceFile& from, StampKind kind) {
  const FileStamp& s = from.stamp;
  if (kind == StampKind::copy) {
    // The copy is as private as its source, but set-id bits never travel with a copy.
    return ::fchmod(to, static_cast<mode_t>(s.mode & kAccessBits)) == 0 ? StripReason::none : reasonOf(errno);
  }
  struct stat now {};
  if (::fstat(to, &now) != 0) return reasonOf(errno);
  // Owner and group as far as this process may give them (all of it when run by root).
  if (now.st_uid != s.owner || now.st_gid != s.group) {
    if (::fchown(to, s.owner, s.group) != 0) ::fchown(to, static_cast<uid_t>(-1), s.group);
    if (::fstat(to, &now) != 0) return reasonOf(errno);
  }
  auto mode = static_cast<mode_t>(s.mode);
  // A set-id bit is only safe on the owner or group it was set for.
  if (now.st_uid != s.owner) mode &= ~static_cast<mode_t>(S_ISUID);
  if (now.st_gid != s.group) mode &= ~static_cast<mode_t>(S_ISGID);
  if (::fchmod(to, mode) != 0) return reasonOf(errno);

  // The access ACL, if the source has one; without it the group bits would mean something else.
  std::array<char, 4096> acl{};
  const ssize_t aclSize = ::fgetxattr(from.handle, kAclAttribute, acl.data(), acl.size());
  if (aclSize > 0 && ::fsetxattr(to, kAclAttribute, acl.data(), static_cast<std::size_t>(aclSize), 0) != 0)
    return reasonOf(errno);
  if (aclSize < 0 && errno == ERANGE) return StripReason::writeFailed;  // an ACL too large to carry
  // No ACL on the source: none on the cleaned file either, even one the folder's default gave it.
  if (aclSize < 0 && errno == ENODATA && ::fremovexattr(to, kAclAttribute) != 0 && errno != ENODATA &&
      errno != ENOTSUP)
    return reasonOf(errno);

  const timespec times[2] = {{static_cast<time_t>(s.accessSeconds), static_cast<long>(s.accessNanos)},
                             {static_cast<time_t>(s.modifySeconds), static_cast<long>(s.modifyNanos)}};
  return ::futimens(to, times) == 0 ? StripReason::none : reasonOf(errno);
}

StripReason SystemFileOps::flush(std::span<const FileHandle> handles) {
  // One flush per file system for the whole batch: each fsync after it would still cost the disk
  // a cache flush of its own. syncfs reports the file system's write errors since it last ran.
  if (handles.size() > 1) {
    std::set<dev_t> flushed;
    bool all = true;
    for (const FileHandle h : handles) {
      struct stat st {};
      if (::fstat(h, &st) != 0) {
        all = false;
        break;
      }
      if (flushed.insert(st.st_dev).second && ::syncfs(h) != 0) all = false;
    }
    if (all) return StripReason::none;
  }
  // One file, or a batch whose flush failed: file by file, so that each error is its file's own.
  for (const FileHandle h : handles) {
    if (::fsync(h) != 0) return reasonOf(errno);
  }
  return StripReason::none;
}

StripReason SystemFileOps::checkUnchanged(const std::string& path, const SourceFile& source) {
  // Same device and inode: the path still names the file read; same size and time: nobody wrote
  // to it since.
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) return StripReason::changedWhileCleaning;
  if (identityOf(named) != source.identity) return StripReason::changedWhileCleaning;
  return StripReason::none;
}

StripReason SystemFileOps::replace(TempFile& temp, const std::string& target) {
  if (temp.name.empty()) {
    // Held until the file is closed, so that a sweep never takes it for a leftover once named.
    ::flock(temp.handle, LOCK_EX | LOCK_NB);
    auto linked = linkUnnamed(temp.handle, temp.folder);
    if (const int* error = std::get_if<int>(&linked)) return reasonOf(*error);
    temp.name = std::get<std::string>(linked);
  }
  // rename(2) swaps the name over atomically; the old file or the new one is always there.
  if (::rename(joinPath(temp.folder, temp.name).c_str(), target.c_str()) != 0) return reasonOf(errno);
  temp.name.clear();
  return StripReason::none;
}

PublishStatus SystemFileOps::publishNew(TempFile& temp, const std::string& path, StripReason& failure) {
  if (temp.name.empty()) {
    // Linking fails on a taken name, so the copy appears complete under its name or not at all.
    if (::linkat(AT_FDCWD, procPath(temp.handle).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return PublishStatus::published;
    if (errno == EEXIST) return PublishStatus::nameTaken;
    failure = reasonOf(errno);
    return PublishStatus::failed;
  }
  const std::string from = joinPath(temp.folder, temp.name);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    temp.name.clear();
    return PublishStatus::published;
  }
  if (errno == EEXIST) return PublishStatus::nameTaken;
  if (errno != EINVAL && errno != ENOSYS) {
    failure = reasonOf(errno);
    return PublishStatus::failed;
  }
  // A file system without the exclusive rename: a hard link is just as exclusive.
  if (::link(from.c_str(), path.c_str()) != 0) {
    if (errno == EEXIST) return PublishStatus::nameTaken;
    failure = reasonOf(errno);
    return PublishStatus::failed;
  }
  ::unlink(from.c_str());
  temp.name.clear();
  return PublishStatus::published;
}

StripReason SystemFileOps::syncFolder(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return reasonOf(errno);
  const bool synced = ::fsync(dir) == 0;
  const int error = errno;
  ::close(dir);
  return synced ? StripReason::none : reasonOf(error);
}

void SystemFileOps::discard(TempFile& temp) {
  if (!temp.name.empty()) ::unlink(joinPath(temp.folder, temp.name).c_str());
  temp.name.clear();
  if (temp.handle >= 0) ::close(temp.handle);
  temp.handle = -1;
}

std::size_t SystemFileOps::openFileBudget() {
  // Leave room for everything else the process holds (a window, its libraries, the terminal).
  constexpr rlim_t kReserved = 256;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMaxBatchFiles;
  return limit.rlim_cur > kReserved ? static_cast<std::size_t>(limit.rlim_cur - kReserved) : 1;
}

void SystemFileOps::close(FileHandle handle) {
  if (handle >= 0) ::close(handle);
}

void SystemFileOps::sweepLeftovers(const std::string& folder) {
  struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return;
  const int dirFd = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!isTemporaryName(entry->d_name)) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    // Only our own regular files, and only when no running writer holds them.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev) {
      ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::close(fd);
  }
}

std::optional<ReadOnlyFile> ReadOnlyFile::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return ReadOnlyFile(fd, static_cast<std::int64_t>(st.st_size));
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : handle_(other.handle_), size_(other.size_) {
  other.handle_ = -1;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ >= 0) ::close(handle_);
}

bool ReadOnlyFile::readAt(std::int64_t offset, std::span<std::uint8_t> out) const {
  return readFullyAt(handle_, offset, out);
}

}  // namespace clarvo::detail
