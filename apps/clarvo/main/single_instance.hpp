#pragma once
/// One window per desktop session: the first `clarvo` of a session holds a lock and listens on a
/// local socket; a later `clarvo FILE…` in the same session hands its files to it and ends.
/// Linux: the socket and the lock live in a folder only the user can enter ($XDG_RUNTIME_DIR/clarvo,
/// else /tmp/clarvo-UID), named after the session, and the listener checks the peer's user id as
/// well. Windows: the lock is a mutex of the logon session's own namespace and the socket a named
/// pipe named after the user and the session, open to that user alone.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

class QLocalServer;
class QWindow;
class QLocalSocket;

namespace clarvo::instance {

#ifndef _WIN32
/// The user's private folder for the lock and the socket, made when missing. Absent when it cannot
/// be made or is not a folder owned by this user that nobody else may enter (then every start opens
/// its own window).
std::optional<std::string> privateFolder();
#endif

/// The graphical session this process belongs to, as a short file name part. Linux: its display
/// (Wayland, else X without the screen number), else its session bus, else one name for every start
/// without a desktop. Two displays of one user get two windows; two starts on one display share
/// one. Windows: the user's SID and the Terminal Services session number.
std::string sessionKey();

/// What a hand-over carries: each path followed by a NUL, then one more NUL.
std::string encodePaths(const std::vector<std::string>& paths);
/// The paths of a complete message; absent while the final NUL has not arrived.
std::optional<std::vector<std::string>> decodePaths(std::string_view message);

enum class Role {
  primary,     ///< this process holds the lock: it shows the window and listens
  handedOver,  ///< the running window took the files; this process ends
  alone,       ///< no private folder, or the running window did not answer: open a window anyway
};

/// Becomes the first instance, or hands `paths` (absolute) to it. The lock is held for the life of
/// the process. `wait` bounds how long a starting first instance is waited for.
Role claim(const std::vector<std::string>& paths,
           std::chrono::milliseconds wait = std::chrono::milliseconds(10000));
/// The socket this process should listen on; empty unless claim() made it the primary.
const std::string& primarySocket();

/// Shows the window (restored when minimised) in front of the others, after a hand-over.
void bringToFront(QWindow* window);

/// The first instance's listener: accepts hand-overs from processes of the same user.
class InstanceServer : public QObject {
  Q_OBJECT
 public:
  explicit InstanceServer(QObject* parent = nullptr);
  ~InstanceServer() override;
  /// Takes over a stale socket file at `path` and listens there.
  bool listen(const std::string& path);

 signals:
  /// A later start's files, as it sent them.
  void pathsReceived(const std::vector<std::string>& paths);

 private:
  void accept();
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace clarvo::instance
