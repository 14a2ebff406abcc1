/*
 * Does the same file work through Win32 calls. Open handles sit in a guard that closes them
 * however the function ends, and failures are thrown with the code from GetLastError. Writing
 * offers the bytes in pieces, then flushes and closes explicitly, since the guard's own close
 * cannot report an error.
 */
#include <windows.h>

#include <system_error>
#include <utility>

#include "platform/file_io.hpp"

namespace tolvar {

namespace {

constexpr DWORD kReadChunk = 64 * 1024;

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, DWORD error) {
  // The number is a Win32 error code, hence system_category here and not the generic errno
  // category.
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(static_cast<int>(error), std::system_category()));
}

// Closes the handle on every path out of the caller.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null, so that is the value that
    // means there is nothing to close.
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  HANDLE get() const { return h_; }
  HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE h_;
};

}  // namespace

char nativePathSeparator() {
  return '\\';
}

std::string readWholeFile(const std::filesystem::path& path) {
  // Others may hold the file open for reading or writing meanwhile. Without the delete share flag,
  // they cannot open it for deletion or renaming until this handle closes.
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) fail("cannot open for reading", path, GetLastError());
  std::string bytes;
  char chunk[kReadChunk];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), chunk, kReadChunk, &n, nullptr)) fail("cannot read", path, GetLastError());
    // A successful read of zero bytes marks the end of the file.
    if (n == 0) break;
    bytes.append(chunk, n);
  }
  return bytes;
}

void writeFileFlushed(const std::filesystem::path& path, std::string_view bytes) {
  // Share mode 0 keeps others from opening the file until this handle closes. CREATE_ALWAYS drops
  // the old contents at once, before the first byte is written.
  Handle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) fail("cannot open for writing", path, GetLastError());
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count; the settings file is far smaller, but never assume.
    const DWORD want = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), want, &written, nullptr))
      fail("cannot write", path, GetLastError());
    bytes.remove_prefix(written);
  }
  if (!FlushFileBuffers(file.get())) fail("cannot flush", path, GetLastError());
  // The handle leaves the guard first, so a failed close is reported and never repeated by the
  // destructor.
  if (!CloseHandle(file.release())) fail("cannot close", path, GetLastError());
}

void renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Write-through holds the call back until the move has reached the disk.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw std::filesystem::filesystem_error(
        "cannot rename", from, to, std::error_code(static_cast<int>(GetLastError()), std::system_category()));
}

// Not std::filesystem::copy_file: mingw's refuses to overwrite an existing file.
void copyReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!CopyFileW(from.c_str(), to.c_str(), /*bFailIfExists=*/FALSE))
    throw std::filesystem::filesystem_error(
        "cannot copy", from, to, std::error_code(static_cast<int>(GetLastError()), std::system_category()));
}

}  // namespace tolvar
