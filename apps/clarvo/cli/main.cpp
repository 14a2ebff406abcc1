#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "cli_run.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, whose declarations it needs.
#include <shellapi.h>

namespace {

std::string toUtf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();  // the terminating zero
  return out;
}

/// The arguments as UTF-8, from the wide command line: the narrow argv holds them in the system's
/// code page, which cannot spell most names.
std::vector<std::string> utf8Arguments() {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(toUtf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

/// Text for a console goes out as UTF-16 through WriteConsoleW, whatever the console's code page:
/// a console shown UTF-8 bytes one write at a time turns every character beyond ASCII into
/// replacement marks. A character split between two writes waits for its last byte.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}
  ConsoleBuffer(const ConsoleBuffer&) = delete;
  ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;
  ~ConsoleBuffer() override { writeComplete(true); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_.push_back(traits_type::to_char_type(c));
    if (c == '\n' || pending_.size() >= kChunk) writeComplete(false);
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize size) override {
    pending_.append(text, static_cast<std::size_t>(size));
    if (pending_.size() >= kChunk || pending_.find('\n') != std::string::npos) writeComplete(false);
    return size;
  }
  int sync() override {
    writeComplete(false);
    return 0;
  }

 private:
  static constexpr std::size_t kChunk = 4096;

  /// Writes everything but a trailing incomplete UTF-8 sequence (that too when `all`).
  void writeComplete(bool all) {
    std::size_t end = pending_.size();
    if (!all) {
      std::size_t lead = end;
      while (lead > 0 && end - lead < 4 && (static_cast<unsigned char>(pending_[lead - 1]) & 0xC0) == 0x80)
        --lead;
      if (lead > 0) {
        const auto first = static_cast<unsigned char>(pending_[lead - 1]);
        const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (length > 1 && end - (lead - 1) < length) end = lead - 1;
      }
    }
    if (end == 0) return;
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(end), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(end), wide.data(), units);
    for (std::size_t done = 0; done < wide.size();) {
      DWORD written = 0;
      if (!::WriteConsoleW(console_, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written,
                           nullptr) ||
          written == 0)
        break;
      done += written;
    }
    pending_.erase(0, end);
  }

  HANDLE console_;
  std::string pending_;
};

/// Standard output and error as UTF-8 text with "\n" line ends, as elsewhere: binary streams
/// into pipes and files (no "\r\n"), and the console's own wide calls on a console.
class Utf8Output {
 public:
  Utf8Output() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    attach(std::cout, STD_OUTPUT_HANDLE, out_, previousOut_);
    attach(std::cerr, STD_ERROR_HANDLE, err_, previousErr_);
  }
  ~Utf8Output() {
    std::cout.flush();
    std::cerr.flush();
    if (out_) std::cout.rdbuf(previousOut_);
    if (err_) std::cerr.rdbuf(previousErr_);
  }
  Utf8Output(const Utf8Output&) = delete;
  Utf8Output& operator=(const Utf8Output&) = delete;

 private:
  static void attach(std::ostream& stream, DWORD which, std::unique_ptr<ConsoleBuffer>& buffer,
                     std::streambuf*& previous) {
    HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return;
    buffer = std::make_unique<ConsoleBuffer>(handle);
    previous = stream.rdbuf(buffer.get());
  }

  std::unique_ptr<ConsoleBuffer> out_, err_;
  std::streambuf* previousOut_ = nullptr;
  std::streambuf* previousErr_ = nullptr;
};

/// Progress is drawn with terminal escapes: only on a console that understands them.
bool progressConsole() {
  HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (!::_isatty(::_fileno(stderr)) || !::GetConsoleMode(err, &mode)) return false;
  return ::SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace

int main() {
  const Utf8Output output;
  const std::vector<std::string> args = utf8Arguments();
  return clarvo::cli::runCli(args, {std::cout, std::cerr, progressConsole()});
}

#else
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

/// Gives /dev/null to each standard stream that was closed and tells whether standard output
/// was: a file the run opens would otherwise take its number, and the report would be written
/// into a photo.
bool standardOutputWasClosed() {
  bool outClosed = false;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) outClosed = true;
    // The lowest free number: the one just found closed.
    ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
  return outClosed;
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing is worth doing whose report can go nowhere.
  if (standardOutputWasClosed()) {
    std::fprintf(stderr, "clarvo-cli: standard output: %s\n", std::strerror(EBADF));
    return clarvo::cli::kExitFailure;
  }
  // Until it is named, each photo of a batch holds its folder, its cleaned file and (in place) its
  // source open: the usual soft limit of 1,024 open files would cut batches short, and with them
  // the flushes they share. Nothing here waits on files with select(), which needs the low limit.
  struct rlimit files {};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
#ifdef __GLIBC__
  // Each thread's own heap reserves 64 MB of address space up front: under a limit on address
  // space (ulimit -v) those reservations, not the photos, ran the run out of memory, and rows were
  // lost. One heap shared by the few threads of a run costs nothing measurable.
  struct rlimit space {};
  if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) ::mallopt(M_ARENA_MAX, 1);
#endif
  const std::vector<std::string> args(argv + 1, argv + argc);
  int status = clarvo::cli::runCli(args, {std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1});
  // The last of the report may only fail once the file is closed (a network file system); a write
  // that failed before was said by the run already.
  const bool alreadyFailed = std::ferror(stdout) != 0;
  if (std::fclose(stdout) != 0 && !alreadyFailed) {
    std::fprintf(stderr, "clarvo-cli: standard output: %s\n", std::strerror(errno));
    status = clarvo::cli::kExitFailure;
  }
  return status;
}
#endif
