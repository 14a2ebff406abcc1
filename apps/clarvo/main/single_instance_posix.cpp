// One window per session on Linux: a lock file and a local socket in the user's private folder.
#include "single_instance.hpp"

#include "single_instance_detail.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QWindow>

namespace clarvo::instance {

namespace {

using Clock = std::chrono::steady_clock;

/// `path` is a folder (not a link) of this user that nobody else can enter or change.
bool privateToUser(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

enum class Delivery { notListening, delivered, noAnswer };

Delivery deliver(const std::string& socketPath, const std::string& message) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof(address.sun_path)) return Delivery::notListening;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Delivery::notListening;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    return Delivery::notListening;
  std::size_t sent = 0;
  while (sent < message.size()) {
    const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Delivery::noAnswer;
    sent += static_cast<std::size_t>(n);
  }
  pollfd wait{fd, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&wait, 1, kAnswerTimeoutMs);
  } while (ready < 0 && errno == EINTR);
  char answer = 0;
  if (ready == 1 && ::recv(fd, &answer, 1, 0) == 1 && answer == kAccepted) return Delivery::delivered;
  return Delivery::noAnswer;
}

}  // namespace

bool peerIsUser(qintptr descriptor) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
    return false;
  return credentials.uid == ::getuid();
}

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

/// FNV-1a: a stable, short name for a text of any length or bytes.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace

std::string sessionKey() {
  std::string session;
  if (const std::string wayland = environment("WAYLAND_DISPLAY"); !wayland.empty()) {
    // A relative name is one of this user's runtime folder, which the folder above already is.
    session = "wayland:" + wayland;
  } else if (std::string x = environment("DISPLAY"); !x.empty()) {
    // ":0" and ":0.0" are the same server: the screen number does not make another session.
    const std::size_t colon = x.rfind(':');
    const std::size_t dot = x.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos) x.erase(dot);
    session = "x11:" + x;
  } else if (const std::string bus = environment("DBUS_SESSION_BUS_ADDRESS"); !bus.empty()) {
    session = "bus:" + bus;
  }
  if (session.empty()) return "none";
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(fnv1a(session)));
  return name;
}

std::optional<std::string> privateFolder() {
  std::string base;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    base = std::string(runtime) + "/clarvo";
  } else {
    base = "/tmp/clarvo-" + std::to_string(::getuid());
  }
  if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  // Made by someone else, or opened up since: not a place to take orders from.
  if (!privateToUser(base)) return std::nullopt;
  return base;
}

Role claim(const std::vector<std::string>& paths, std::chrono::milliseconds wait) {
  const auto folder = privateFolder();
  if (!folder) return Role::alone;
  const std::string session = sessionKey();
  const std::string lockPath = *folder + "/instance-" + session + ".lock";
  const std::string socketPath = *folder + "/instance-" + session + ".socket";
  const std::string message = encodePaths(paths);
  const auto deadline = Clock::now() + wait;
  for (;;) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Role::alone;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Kept open, and so locked, until the process ends: a crashed first instance frees it.
      primarySocketPath() = socketPath;
      return Role::primary;
    }
    ::close(fd);
    switch (deliver(socketPath, message)) {
      case Delivery::delivered:
        return Role::handedOver;
      case Delivery::noAnswer:
        // It took the connection but did not confirm: sending again could add the files twice.
        return Role::alone;
      case Delivery::notListening:
        break;  // the first instance is still starting
    }
    if (Clock::now() >= deadline) return Role::alone;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void bringToFront(QWindow* window) {
  if (window->windowState() & Qt::WindowMinimized)
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->requestActivate();
}

}  // namespace clarvo::instance
