#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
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
// The stored form of an access ACL: a version word, then entries of tag, permission and id.
constexpr std::size_t kAclHeader = 4;
constexpr std::size_t kAclEntry = 8;
constexpr unsigned kAclGroupObject = 0x04;
// As many links as the system itself follows in one path.
constexpr int kMaxLinkHops = 40;
// Without a lease, a photo written to more recently than this may still be arriving: a writer
// that pauses between its writes (a slow copy, a download) leaves it at most this long untouched.
constexpr std::int64_t kSettleNanos = 3'000'000'000;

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
    case ETXTBSY:
      return StripReason::permissionDenied;
    case EROFS:
      return StripReason::readOnlyFileSystem;
    case EBUSY:
      // The one name a rename cannot take over: a file mounted on its own.
      return StripReason::mountPoint;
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

std::string procPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

FileIdentity identityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

/// Gives an unnamed file a random name in its folder; the name is returned, or the error.
std::variant<std::string, int> linkUnnamed(int fd, int folder) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::string name = randomTemporaryName();
    if (::linkat(AT_FDCWD, procPath(fd).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

/// True when `name` in `folder` is, itself and not through a link, the regular file open as `fd`.
/// The open file is asked again rather than its identity when opened: an overlay gives a hard-linked
/// file of its lower layer a new inode once a rename copies it up, open handles included.
bool namesOpenFile(int folder, const std::string& name, int fd) {
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(named.st_mode) && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

/// True when `name` in `folder` is the source read, with the size and modification time it had.
bool namesSourceAsRead(int folder, const std::string& name, const SourceFile& source) {
  struct stat named {};
  return namesOpenFile(folder, name, source.handle) &&
         ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         static_cast<std::int64_t>(named.st_size) == source.identity.size &&
         named.st_mtim.tv_sec == source.identity.modifySeconds &&
         named.st_mtim.tv_nsec == source.identity.modifyNanos;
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

/// True when following the links of `path` goes through a process's open files (the fd links
/// of /proc, as /dev/stdin does): such a name hands a stream to a program and names no photo, and
/// nothing is to be written beside it.
bool leadsThroughOpenFiles(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    const auto cut = current.rfind('/');
    const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : current.substr(0, cut);
    struct statfs where {};
    if (::statfs(folder.c_str(), &where) == 0 && where.f_type == PROC_SUPER_MAGIC) return true;
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return false;
    const std::string next(target.data(), static_cast<std::size_t>(length));
    current = next.front() == '/' ? next : folder + "/" + next;
  }
  return false;
}

/// The last part of a path; empty when it ends in a separator.
std::string baseName(const std::string& path) {
  const auto cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The kernel tells a lease holder that a writer is opening its file with a signal, whose default
// action ends the process. Ours names the file (F_SETSIG): the lease is given up there and then,
// so the writer goes on at once rather than wait for the batch, and the photo, whose lease now
// reads as broken, fails as changed while cleaning. Giving up a lease is safe in a handler;
// a descriptor closed and reused meanwhile only loses a lease it did not have or fails a photo.
void leaseBroken(int, siginfo_t* info, void*) {
  const int saved = errno;
  if (info != nullptr && info->si_fd >= 0) ::fcntl(info->si_fd, F_SETLEASE, F_UNLCK);
  errno = saved;
}

/// The signal a broken lease sends: a real-time one of our own, queued rather than merged, so
/// that every break names its file; 0 for the kernel's SIGIO, handled by whoever set it up.
/// Absent when neither can be had without a break ending the process.
std::optional<int> leaseSignal() {
  static std::once_flag once;
  static std::optional<int> chosen;
  std::call_once(once, [] {
    const int own = SIGRTMIN + 4;
    struct sigaction current {};
    if (own <= SIGRTMAX && ::sigaction(own, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == SIG_DFL) {
      struct sigaction action {};
      action.sa_sigaction = leaseBroken;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART | SA_SIGINFO;
      if (::sigaction(own, &action, nullptr) == 0) {
        chosen = own;
        return;
      }
    }
    // SIGIO handled or ignored by the program already: its break cannot end the process, and is
    // read back with F_GETLEASE before anything is named.
    if (::sigaction(SIGIO, nullptr, &current) == 0 &&
        ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL))
      chosen = 0;
  });
  return chosen;
}

/// `mode` with the group given no more than others have: for a file whose group is not its
/// source's, whose members could read the source only as anyone could.
mode_t withinOthers(mode_t mode) {
  const mode_t others = mode & S_IRWXO;
  return (mode & ~static_cast<mode_t>(S_IRWXG)) | (mode & S_IRWXG & (others << 3));
}

/// True unless another open file (of any process, this one's included) is known to hold the file
/// open as `fd`: a write lease is refused while one does. Where the file system gives no leases,
/// the lock its writer holds is all that tells. The lease, once had, is held until `fd` closes;
/// an opener meanwhile is let through at once by the handler of its signal.
bool aloneWith(int fd) {
  const auto signal = leaseSignal();
  if (!signal || ::fcntl(fd, F_SETSIG, *signal) != 0) return false;
  if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) return true;
  return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
}

/// The permission bits an ACL gives the owning group, from its stored form; absent when the ACL
/// cannot be read.
std::optional<mode_t> aclGroupBits(const std::uint8_t* acl, std::size_t size) {
  if (size < kAclHeader || (size - kAclHeader) % kAclEntry != 0) return std::nullopt;
  for (std::size_t at = kAclHeader; at < size; at += kAclEntry) {
    const unsigned tag = acl[at] | (acl[at + 1] << 8);
    const unsigned permission = acl[at + 2] | (acl[at + 3] << 8);
    if (tag == kAclGroupObject) return static_cast<mode_t>((permission & 07) << 3);
  }
  return std::nullopt;
}

/// Gives `to` the access ACL of `from`, or none when `from` has none. Where the file system of
/// `to` takes no ACL, `mode` is what the copy may be given instead: its group bits become the
/// source's group entry, since the group bits of an ACL file are its mask, the most any named
/// user or group may have.
template <typename SetAcl>
StripReason carryAcl(int from, int to, mode_t& mode, const SetAcl& setAcl) {
  std::array<std::uint8_t, 4096> acl{};
  const ssize_t size = ::fgetxattr(from, kAclAttribute, acl.data(), acl.size());
  if (size < 0) {
    if (errno == ERANGE) return StripReason::writeFailed;  // an ACL too large to carry
    // No ACL on the source: none on the cleaned file either, even one the folder's default gave it.
    if (::fremovexattr(to, kAclAttribute) != 0 && errno != ENODATA && errno != ENOTSUP)
      return reasonOf(errno);
    return StripReason::none;
  }
  const int refused = setAcl(std::span<const std::uint8_t>(acl).first(static_cast<std::size_t>(size)));
  if (refused == 0) return StripReason::none;
  if (refused != ENOTSUP) return reasonOf(refused);
  const auto group = aclGroupBits(acl.data(), static_cast<std::size_t>(size));
  mode = (mode & ~static_cast<mode_t>(S_IRWXG)) | group.value_or(0);
  return ::fchmod(to, mode) == 0 ? StripReason::none : reasonOf(errno);
}

}  // namespace

Result<std::string> SystemFileOps::resolveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return reasonOf(errno);
  if (!S_ISLNK(st.st_mode)) return path;
  if (leadsThroughOpenFiles(path)) return StripReason::notRegularFile;
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return reasonOf(errno);  // dangling link
  return std::string(resolved.get());
}

Result<FolderMark> SystemFileOps::markFolder(const std::string& folder) {
  // Resolved now, so that the photo's turn can open it without following any link in its last
  // part: a folder named through a link (a linked Pictures folder) is still cleaned.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
  if (!resolved) return reasonOf(errno);
  struct stat st {};
  if (::stat(resolved.get(), &st) != 0) return reasonOf(errno);
  if (!S_ISDIR(st.st_mode)) return StripReason::notFound;
  return FolderMark{resolved.get(), static_cast<std::uint64_t>(st.st_dev),
                    static_cast<std::uint64_t>(st.st_ino)};
}

Result<SourceFile> SystemFileOps::openSource(const std::string& path, const FolderMark& folder,
                                             StripMode mode) {
  if (path.empty()) return StripReason::notFound;
  // Before anything is made beside it.
  if (leadsThroughOpenFiles(path)) return StripReason::notRegularFile;
  SourceFile file;
  file.path = path;
  file.name = baseName(path);
  if (file.name.empty() || file.name == "." || file.name == "..") return StripReason::notRegularFile;
  file.folder.path = folder.path;
  // From here on every name is made in this folder, whatever its path comes to name meanwhile. A
  // handle that only names it: a folder the user may search but not list still works.
  file.folder.handle = ::open(file.folder.path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (file.folder.handle < 0) {
    // Its path had no link in its last part when it was marked: one there now was put there since.
    if (errno == ELOOP || errno == ENOTDIR) return StripReason::changedWhileCleaning;
    return reasonOf(errno);
  }
  const auto failed = [&file](StripReason reason) {
    if (file.handle >= 0) ::close(file.handle);
    ::close(file.folder.handle);
    return reason;
  };
  // The folder first seen, not another one moved to its path since (a link higher up the path, or
  // a folder renamed into its place): a cleaned file written there could go where its user cannot
  // see it, or over a file they had no right to replace.
  struct stat opened {};
  if (::fstat(file.folder.handle, &opened) != 0) return failed(reasonOf(errno));
  if (static_cast<std::uint64_t>(opened.st_dev) != folder.device ||
      static_cast<std::uint64_t>(opened.st_ino) != folder.inode)
    return failed(StripReason::changedWhileCleaning);
  // In place the name is the file itself (links were followed before); a link found there now was
  // put there since, and is not followed. Non-blocking so that a FIFO under a photo's name cannot
  // stall the worker.
  const int follow = mode == StripMode::inPlace ? O_NOFOLLOW : 0;
  file.handle = ::openat(file.folder.handle, file.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | follow);
  if (file.handle < 0) {
    if (errno == ELOOP && follow) return failed(StripReason::changedWhileCleaning);
    // Another program's write lease on it, not yet given up.
    if (errno == EWOULDBLOCK) return failed(StripReason::inUse);
    return failed(reasonOf(errno));
  }
  struct stat st {
  }, named{};
  if (::fstat(file.handle, &st) != 0) return failed(reasonOf(errno));
  if (!S_ISREG(st.st_mode)) return failed(StripReason::notRegularFile);
  file.followed = ::fstatat(file.folder.handle, file.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                  S_ISLNK(named.st_mode);
  file.identity = identityOf(st);
  file.links = static_cast<std::int64_t>(st.st_nlink);
  file.stamp = {static_cast<std::uint32_t>(st.st_mode & kPermissionBits),
                static_cast<std::uint32_t>(st.st_uid),
                static_cast<std::uint32_t>(st.st_gid),
                st.st_atim.tv_sec,
                st.st_atim.tv_nsec,
                st.st_mtim.tv_sec,
                st.st_mtim.tv_nsec};
  if (mode == StripMode::inPlace &&
      ::faccessat(file.folder.handle, file.name.c_str(), W_OK, AT_EACCESS) != 0) {
    // Replacing takes only a writable folder; a photo the user may not change is still not theirs
    // to replace. Root may write any file, and may replace this one too.
    if (errno == EROFS) return failed(StripReason::readOnlyFileSystem);
    if (errno == EACCES || errno == EPERM) {
      // Read-only is the owner's own mark on a photo; anyone else simply may not change it.
      const bool ownersMark = st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0;
      return failed(ownersMark ? StripReason::readOnly : StripReason::permissionDenied);
    }
  }
  // A read lease is refused while any program has the file open for writing (a photo still
  // arriving), and is broken when one opens it later. Where none can be had (another owner's file,
  // a network file system) the checks against its size and time are what is left.
  if (const auto signal = leaseSignal(); signal && ::fcntl(file.handle, F_SETSIG, *signal) == 0) {
    const int refused = takeReadLease(file.handle);
    if (refused == 0) file.leased = true;
    if (refused == EAGAIN) return failed(StripReason::inUse);
  }
  if (!file.leased) {
    // No writer can be seen: one that wrote in the last moments may still be at work.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t sinceWritten =
        (static_cast<std::int64_t>(now.tv_sec) - st.st_mtim.tv_sec) * 1'000'000'000 +
        (now.tv_nsec - st.st_mtim.tv_nsec);
    if (sinceWritten < kSettleNanos) return failed(StripReason::inUse);
  }
  return file;
}

bool SystemFileOps::readAt(FileHandle handle, std::int64_t offset, std::span<std::uint8_t> out) {
  return readFullyAt(handle, offset, out);
}

Result<TempFile> SystemFileOps::createTemp(const Folder& folder) {
  // Unnamed first: a run killed at any moment then leaves nothing behind.
  errno = EOPNOTSUPP;
  const int unnamed =
      unnamedTemporaries_ ? ::openat(folder.handle, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, kPrivateMode) : -1;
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
    // Exclusive and not through a link: an existing name, even a hard link, is never written.
    const int fd = ::openat(folder.handle, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            kPrivateMode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return reasonOf(errno);
    }
    // A sweep by another run may take the name between the create and the lock: then start over.
    struct stat mine {
    }, named{};
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &mine) == 0 && mine.st_nlink > 0 &&
                      ::fstatat(folder.handle, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                      named.st_ino == mine.st_ino && named.st_dev == mine.st_dev;
    if (held) return TempFile{fd, folder, name};
    ::close(fd);
  }
  return StripReason::writeFailed;
}

namespace {

/// Appends `length` bytes from `offset` of `from` to `to`, every byte written.
StripReason copyDense(int from, std::int64_t offset, std::int64_t length, int to) {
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
    if (!readFullyAt(from, in, std::span(buffer).first(want))) return StripReason::changedWhileCleaning;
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

}  // namespace

StripReason SystemFileOps::copyRange(FileHandle from, std::int64_t offset, std::int64_t length,
                                     FileHandle to) {
  const std::int64_t end = offset + length;
  // Most photos have no holes: one question tells, and the range is copied whole.
  const off_t firstHole = ::lseek(from, static_cast<off_t>(offset), SEEK_HOLE);
  if (firstHole < 0 || firstHole >= end) return copyDense(from, offset, length, to);
  // The end of the file reads as a hole too: a photo that shrank has no zeros to give.
  struct stat st {};
  if (::fstat(from, &st) != 0) return reasonOf(errno);
  if (st.st_size < end) return StripReason::changedWhileCleaning;
  // A sparse photo keeps its holes: the copy skips over them rather than write their zeros.
  std::int64_t at = offset;
  bool endsInHole = false;
  while (at < end) {
    off_t data = ::lseek(from, static_cast<off_t>(at), SEEK_DATA);
    if (data < 0) {
      if (errno != ENXIO) return copyDense(from, at, end - at, to);
      data = static_cast<off_t>(end);  // nothing but a hole to the end of the file
    }
    const std::int64_t dataStart = std::min<std::int64_t>(data, end);
    if (dataStart > at) {
      if (::lseek(to, static_cast<off_t>(dataStart - at), SEEK_CUR) < 0) return reasonOf(errno);
      at = dataStart;
      endsInHole = true;
      continue;
    }
    const off_t hole = ::lseek(from, static_cast<off_t>(at), SEEK_HOLE);
    const std::int64_t dataEnd = hole < 0 ? end : std::min<std::int64_t>(hole, end);
    if (const StripReason copied = copyDense(from, at, dataEnd - at, to); copied != StripReason::none)
      return copied;
    at = dataEnd;
    endsInHole = false;
  }
  // A hole at the very end has no bytes to mark it: the length says it.
  if (endsInHole) {
    const off_t size = ::lseek(to, 0, SEEK_CUR);
    if (size < 0 || ::ftruncate(to, size) != 0) return reasonOf(errno);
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

StripReason SystemFileOps::applyStamp(TempFile& temp, const SourceFile& from, StampKind kind) {
  const int to = temp.handle;
  const auto setAcl = [this, to](std::span<const std::uint8_t> acl) { return setAccessAcl(to, acl); };
  const FileStamp& s = from.stamp;
  const timespec times[2] = {{static_cast<time_t>(s.accessSeconds), static_cast<long>(s.accessNanos)},
                             {static_cast<time_t>(s.modifySeconds), static_cast<long>(s.modifyNanos)}};
  struct stat now {};
  if (::fstat(to, &now) != 0) return reasonOf(errno);
  if (kind == StampKind::copy) {
    // The copy is as private as its source, ACL included, but set-id bits never travel with a
    // copy. Its dates are the photo's, which is what photo libraries sort by.
    auto mode = static_cast<mode_t>(s.mode & kAccessBits);
    // A folder's set-group-ID bit gives a new file the folder's group: the photo's own group is
    // given back where the user may, else the other group gets no more than anyone had.
    if (now.st_gid != s.group && ::fchown(to, static_cast<uid_t>(-1), s.group) == 0 && ::fstat(to, &now) != 0)
      return reasonOf(errno);
    const bool otherGroup = now.st_gid != s.group;
    if (otherGroup) mode = withinOthers(mode);
    if (::fchmod(to, mode) != 0) return reasonOf(errno);
    if (const StripReason carried = carryAcl(from.handle, to, mode, setAcl); carried != StripReason::none)
      return carried;
    // An ACL's group bits are its mask, which bounds the owning group's entry too.
    if (otherGroup && ::fchmod(to, withinOthers(mode)) != 0) return reasonOf(errno);
    return ::futimens(to, times) == 0 ? StripReason::none : reasonOf(errno);
  }
  // Owner and group as far as this process may give them (all of it when run by root).
  if (now.st_uid != s.owner || now.st_gid != s.group) {
    // Failing that, the group alone; what could not be given is read back just below.
    if (::fchown(to, s.owner, s.group) != 0 && ::fchown(to, static_cast<uid_t>(-1), s.group) != 0) {
    }
    if (::fstat(to, &now) != 0) return reasonOf(errno);
  }
  temp.ownerChanged = now.st_uid != s.owner || now.st_gid != s.group;
  auto mode = static_cast<mode_t>(s.mode);
  // A set-id bit is only safe on the owner or group it was set for.
  if (now.st_uid != s.owner) mode &= ~static_cast<mode_t>(S_ISUID);
  const bool otherGroup = now.st_gid != s.group;
  if (otherGroup) mode = withinOthers(mode & ~static_cast<mode_t>(S_ISGID));
  if (::fchmod(to, mode) != 0) return reasonOf(errno);

  // The access ACL, if the source has one; without it the group bits would mean something else.
  if (const StripReason carried = carryAcl(from.handle, to, mode, setAcl); carried != StripReason::none)
    return carried;
  if (otherGroup && ::fchmod(to, withinOthers(mode)) != 0) return reasonOf(errno);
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

int SystemFileOps::setAccessAcl(FileHandle file, std::span<const std::uint8_t> acl) {
  return ::fsetxattr(file, kAclAttribute, acl.data(), acl.size(), 0) == 0 ? 0 : errno;
}

int SystemFileOps::takeReadLease(FileHandle file) {
  return ::fcntl(file, F_SETLEASE, F_RDLCK) == 0 ? 0 : errno;
}

bool SystemFileOps::writtenSinceOpened(const SourceFile& source) {
  struct stat now {};
  return !source.leased && source.handle >= 0 &&
         (::fstat(source.handle, &now) != 0 || now.st_size != source.identity.size ||
          now.st_mtim.tv_sec != source.identity.modifySeconds ||
          now.st_mtim.tv_nsec != source.identity.modifyNanos);
}

bool SystemFileOps::writerArrived(const SourceFile& source) {
  // A broken lease reads as F_UNLCK, also once the kernel has taken it back after its time.
  return source.leased && source.handle >= 0 && ::fcntl(source.handle, F_GETLEASE) != F_RDLCK;
}

StripReason SystemFileOps::checkUnchanged(const SourceFile& source) {
  if (writerArrived(source)) return StripReason::changedWhileCleaning;
  // Same device and inode: the name still names the file read; same size and time: nobody wrote
  // to it since.
  struct stat named {};
  if (::fstatat(source.folder.handle, source.name.c_str(), &named,
                source.followed ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
    return StripReason::changedWhileCleaning;
  if (identityOf(named) != source.identity) return StripReason::changedWhileCleaning;
  return StripReason::none;
}

StripReason SystemFileOps::replace(TempFile& temp, const SourceFile& target) {
  if (temp.name.empty()) {
    // Held until the file is closed, so that a sweep never takes it for a leftover once named.
    ::flock(temp.handle, LOCK_EX | LOCK_NB);
    auto linked = linkUnnamed(temp.handle, temp.folder.handle);
    if (const int* error = std::get_if<int>(&linked)) return reasonOf(*error);
    temp.name = std::get<std::string>(linked);
  }
  const int folder = temp.folder.handle;
  // The names are swapped rather than one taken over, so that the photo keeps a name (the
  // temporary one) until it is known that no writer came since the last check; one that did gets
  // its name back. Each step leaves the old file or the new one under the photo's name.
  const bool exchange = target.handle >= 0;
  if (exchange) {
    countOtherNames(temp, target);
    // A sweep by another run passes over a locked file, which it would take for a leftover.
    ::flock(target.handle, LOCK_EX | LOCK_NB);
    if (::renameat2(folder, temp.name.c_str(), target.folder.handle, target.name.c_str(), RENAME_EXCHANGE) !=
        0) {
      if (errno != EINVAL && errno != ENOSYS) return reasonOf(errno);
      return replaceByRename(temp, target);  // a file system without the exchange
    }
    // What came out is removed only when it is the photo read, unchanged: another program may
    // have saved a newer version under the name (by rename) since the last check, or put a
    // folder, a link or a FIFO there.
    if (!namesSourceAsRead(folder, temp.name, target) || writerCameSince(target)) {
      // Swapped back: whatever was under the photo's name is there again, and the cleaned file
      // under the temporary name, for the caller to discard.
      if (::renameat2(folder, temp.name.c_str(), target.folder.handle, target.name.c_str(),
                      RENAME_EXCHANGE) != 0 ||
          !namesOpenFile(folder, temp.name, temp.handle))
        temp.name.clear();  // that name no longer holds our file: it is not ours to remove
      return StripReason::newerVersionKept;
    }
    ::unlinkat(folder, temp.name.c_str(), 0);
    temp.name.clear();
    return StripReason::none;
  }
  return replaceByRename(temp, target);
}

bool SystemFileOps::writerCameSince(const SourceFile& target) {
  if (target.leased) return writerArrived(target);
  // Without a lease, its size and time tell.
  struct stat now {};
  return ::fstat(target.handle, &now) != 0 || identityOf(now) != target.identity;
}

void SystemFileOps::countOtherNames(TempFile& temp, const SourceFile& target) {
  // Counted just before its name is taken: the names it has then besides that one still hold what
  // it had (hard links; another one cleaned in the same run has already let go of it). Not after:
  // a file in an overlay's lower layer keeps its count when its name in the overlay goes, and
  // one copied up by the exchange has none left at all.
  struct stat before {};
  const std::int64_t names =
      ::fstat(target.handle, &before) == 0 ? static_cast<std::int64_t>(before.st_nlink) : target.links;
  temp.otherNames = std::max<std::int64_t>(names - 1, 0);
}

StripReason SystemFileOps::replaceByRename(TempFile& temp, const SourceFile& target) {
  if (target.handle >= 0) countOtherNames(temp, target);
  // rename(2) takes the name over atomically; the old file or the new one is always there.
  if (::renameat(temp.folder.handle, temp.name.c_str(), target.folder.handle, target.name.c_str()) != 0)
    return reasonOf(errno);
  temp.name.clear();
  if (target.handle < 0) return StripReason::none;
  // The cleaned file is in place by now, so a writer that came can only be reported.
  return writerCameSince(target) ? StripReason::changedWhileCleaning : StripReason::none;
}

PublishStatus SystemFileOps::publishNew(TempFile& temp, const std::string& path, StripReason& failure) {
  const int dir = temp.folder.handle;
  const std::string name = baseName(path);
  if (temp.name.empty()) {
    // Linking fails on a taken name, so the copy appears complete under its name or not at all.
    if (::linkat(AT_FDCWD, procPath(temp.handle).c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return PublishStatus::published;
    if (errno == EEXIST) return PublishStatus::nameTaken;
    failure = reasonOf(errno);
    return PublishStatus::failed;
  }
  const char* from = temp.name.c_str();
  if (::renameat2(dir, from, dir, name.c_str(), RENAME_NOREPLACE) == 0) {
    temp.name.clear();
    return PublishStatus::published;
  }
  if (errno == EEXIST) return PublishStatus::nameTaken;
  if (errno != EINVAL && errno != ENOSYS) {
    failure = reasonOf(errno);
    return PublishStatus::failed;
  }
  // A file system without the exclusive rename: a hard link is just as exclusive.
  if (::linkat(dir, from, dir, name.c_str(), 0) != 0) {
    if (errno == EEXIST) return PublishStatus::nameTaken;
    failure = reasonOf(errno);
    return PublishStatus::failed;
  }
  ::unlinkat(dir, from, 0);
  temp.name.clear();
  return PublishStatus::published;
}

StripReason SystemFileOps::syncFolder(const Folder& folder) {
  const int dir = ::openat(folder.handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return reasonOf(errno);
  const bool synced = ::fsync(dir) == 0;
  const int error = errno;
  ::close(dir);
  return synced ? StripReason::none : reasonOf(error);
}

void SystemFileOps::discard(TempFile& temp) {
  if (!temp.name.empty()) ::unlinkat(temp.folder.handle, temp.name.c_str(), 0);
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

void SystemFileOps::reserveHandles(std::size_t count) {
  // The system grows a process's table of open files by doubling it, and each growth while
  // threads share the table waits out a grace period of the kernel's (15 ms here): a batch of a
  // thousand photos grew it four times, a quarter of its time on small photos. Grown once, up
  // front, to what the batch will hold, it waits once.
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t highest = limit.rlim_cur == RLIM_INFINITY ? count : std::min<rlim_t>(count, limit.rlim_cur);
  if (highest < 2) return;
  const int any = ::open("/", O_PATH | O_CLOEXEC);
  if (any < 0) return;
  const int last = ::fcntl(any, F_DUPFD_CLOEXEC, static_cast<int>(highest - 1));
  if (last >= 0) ::close(last);
  ::close(any);
}

void SystemFileOps::close(FileHandle handle) {
  if (handle >= 0) ::close(handle);
}

void SystemFileOps::sweepLeftovers(const Folder& folder) {
  struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  // A listing of its own, of the folder held open; closedir closes the copy alone.
  const int listed = ::openat(folder.handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listed));
  if (!dir) {
    ::close(listed);
    return;
  }
  const int dirFd = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!isTemporaryName(entry->d_name)) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    // Only our own regular files, and only when no running writer holds them and nobody else has
    // them open (an image viewer shown one): a write lease is given only to the file's one opener.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && aloneWith(fd) &&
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
