/*
 * Reads, writes, renames and copies files with POSIX calls. Open descriptors sit in a guard that
 * closes them however the function ends, and a failed call on one becomes a filesystem_error
 * carrying errno. Writing loops until no bytes are left, then flushes, then closes, so a normal
 * return means that all of these steps reported success.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/file_io.hpp"

namespace tolvar {

namespace {

constexpr mode_t kNewFileMode = 0644;  // the user's own settings: readable, writable by the user
constexpr std::size_t kReadChunk = 64 * 1024;

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Closes the descriptor on every path out of the caller.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Hands the descriptor over and leaves -1 behind, which the destructor skips.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

char nativePathSeparator() {
  return '/';
}

std::string readWholeFile(const std::filesystem::path& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) fail("cannot open for reading", path, errno);
  std::string bytes;
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      // A signal can interrupt the read before any byte arrives; errno is then EINTR and the same
      // read is tried again.
      if (errno == EINTR) continue;
      fail("cannot read", path, errno);
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

void writeFileFlushed(const std::filesystem::path& path, std::string_view bytes) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode));
  if (fd.get() < 0) fail("cannot open for writing", path, errno);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", path, errno);
    }
    // write may take fewer bytes than it was offered: if 4096 of 10000 go out, the view drops them
    // and the next turn offers the other 5904.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(fd.get()) != 0) fail("cannot flush", path, errno);
  // Closed by hand because the destructor ignores the result of close; release comes first so that
  // the same number is not closed twice.
  if (::close(fd.release()) != 0) fail("cannot close", path, errno);
}

void renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0)
    throw std::filesystem::filesystem_error("cannot rename", from, to,
                                            std::error_code(errno, std::generic_category()));
}

void copyReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace tolvar
