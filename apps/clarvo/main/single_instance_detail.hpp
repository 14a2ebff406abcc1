#pragma once
// What the platform files of the one-window rule share with the common part.
#include <cstddef>
#include <string>

#include <QtGlobal>

namespace clarvo::instance {

// A hand-over is a list of paths; anything far larger is not one.
inline constexpr std::size_t kMaxMessage = 16 * 1024 * 1024;
inline constexpr int kAnswerTimeoutMs = 5000;
inline constexpr char kAccepted = '1';

/// Where claim() records the name the primary listens on.
std::string& primarySocketPath();

/// The peer of a connected local socket runs as this user.
bool peerIsUser(qintptr descriptor);

}  // namespace clarvo::instance
