#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "file_ops.hpp"

namespace clarvo::detail {
namespace {

// Permission, set-id and sticky bits; the file type bits are not ours to copy.
constexpr mode_t kPermissionBits = 07777;
// New files: the user's umask decides, as for any program that saves a file.
constexpr mode_t kNewFileMode = 0666;
// Read in steps of this size when the size on disk is not to be trusted (the file may grow).
constexpr std::size_t kReadStep = 64 * 1024;

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

std::string parentFolder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::optional<std::string> SystemFileOps::resolveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  if (!S_ISLNK(st.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;  // dangling link
  return std::string(resolved.get());
}

std::optional<SourceFile> SystemFileOps::readWhole(const std::string& path) {
  // Non-blocking so that a FIFO under a photo's name cannot stall the worker.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;

  SourceFile file;
  file.stamp = {static_cast<std::uint32_t>(st.st_mode & kPermissionBits), st.st_atim.tv_sec,
                st.st_atim.tv_nsec, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  file.bytes.reserve(static_cast<std::size_t>(st.st_size) + kReadStep);
  std::size_t used = 0;
  for (;;) {
    file.bytes.resize(used + kReadStep);
    const ssize_t got = ::read(fd, file.bytes.data() + used, kReadStep);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  file.bytes.resize(used);
  return file;
}

CreatedFile SystemFileOps::create(const std::string& path, CreateMode mode) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
  flags |= mode == CreateMode::exclusive ? O_EXCL : O_TRUNC;
  const int fd = ::open(path.c_str(), flags, kNewFileMode);
  if (fd >= 0) return {CreateStatus::created, fd};
  return {errno == EEXIST ? CreateStatus::exists : CreateStatus::failed, -1};
}

bool SystemFileOps::writeAll(FileHandle handle, ByteSpan bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(handle, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool SystemFileOps::applyStamp(FileHandle handle, const FileStamp& stamp) {
  if (::fchmod(handle, static_cast<mode_t>(stamp.mode)) != 0) return false;
  const timespec times[2] = {
      {static_cast<time_t>(stamp.accessSeconds), static_cast<long>(stamp.accessNanos)},
      {static_cast<time_t>(stamp.modifySeconds), static_cast<long>(stamp.modifyNanos)}};
  return ::futimens(handle, times) == 0;
}

bool SystemFileOps::flush(FileHandle handle) {
  return ::fsync(handle) == 0;
}

bool SystemFileOps::close(FileHandle handle) {
  return ::close(handle) == 0;
}

bool SystemFileOps::replace(const std::string& from, const std::string& to) {
  // rename(2) swaps the name over atomically; a Windows version would call MoveFileExW with
  // MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH.
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  // Make the new name itself durable; a folder that cannot be synced is no reason to fail.
  const int dir = ::open(parentFolder(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void SystemFileOps::remove(const std::string& path) {
  ::unlink(path.c_str());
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
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::pread(handle_, out.data() + done, out.size() - done,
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

}  // namespace clarvo::detail
