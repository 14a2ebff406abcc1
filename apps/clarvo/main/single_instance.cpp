/*
 * Carries file paths from a later start to the running window over a local socket. The listener
 * collects each connection's bytes until decodePaths sees a complete message, then answers with
 * one byte, closes the connection and emits the paths. The path to listen on is shared
 * process-wide and is empty until something sets it.
 */
#include "single_instance.hpp"

#include <memory>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "single_instance_detail.hpp"

namespace clarvo::instance {

std::string& primarySocketPath() {
  static std::string path;
  return path;
}

std::string encodePaths(const std::vector<std::string>& paths) {
  std::string message;
  for (const auto& path : paths) {
    // An empty path would look like the closing NUL, and an embedded NUL would split one path in
    // two. For "/a" and "/b" the message is "/a", NUL, "/b", NUL, NUL: 7 bytes.
    if (path.empty() || path.find('\0') != std::string::npos) continue;
    message += path;
    message += '\0';
  }
  message += '\0';
  return message;
}

std::optional<std::vector<std::string>> decodePaths(std::string_view message) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < message.size()) {
    const std::size_t end = message.find('\0', start);
    if (end == std::string_view::npos) return std::nullopt;
    if (end == start) return paths;  // the closing NUL
    paths.emplace_back(message.substr(start, end - start));
    start = end + 1;
  }
  return std::nullopt;
}

const std::string& primarySocket() {
  return primarySocketPath();
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(std::make_unique<QLocalServer>()) {
  connect(server_.get(), &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer() {
  if (server_->isListening()) server_->close();
}

bool InstanceServer::listen(const std::string& path) {
  // Only the lock holder gets here: a socket file left at `path` is a crashed instance's.
  const QString name = QString::fromLocal8Bit(path.c_str());
  // On Unix, listen() fails while a socket file still exists at that path.
  QLocalServer::removeServer(name);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  return server_->listen(name);
}

void InstanceServer::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsUser(socket->socketDescriptor())) {
      socket->abort();
      continue;
    }
    // A peer that never finishes its message is dropped.
    QTimer::singleShot(kAnswerTimeoutMs * 2, socket, [socket] { socket->abort(); });
    // One buffer per connection, shared with the handler because a message may arrive in several
    // chunks.
    auto buffer = std::make_shared<std::string>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
      const QByteArray chunk = socket->readAll();
      buffer->append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
      if (buffer->size() > kMaxMessage) {
        socket->abort();
        return;
      }
      auto paths = decodePaths(*buffer);
      if (!paths) return;
      // Otherwise further bytes would make the same paths decode, and be emitted, again.
      buffer->clear();
      // Answered before the signal, so the sender does not wait while the receivers work through
      // the paths.
      socket->write(&kAccepted, 1);
      socket->flush();
      socket->disconnectFromServer();
      emit pathsReceived(*paths);
    });
  }
}

}  // namespace clarvo::instance
