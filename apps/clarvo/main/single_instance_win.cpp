// One window per Windows session: a mutex in the session's own namespace marks the first start, and
// a named pipe, which QLocalServer makes open to this user only, takes the later starts' files.
#include <windows.h>

#include <sddl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include <QWindow>

#include "single_instance.hpp"
#include "single_instance_detail.hpp"

namespace clarvo::instance {

namespace {

using Clock = std::chrono::steady_clock;

std::string userSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  std::string sid;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    wchar_t* text = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
      for (const wchar_t* c = text; *c; ++c) sid += static_cast<char>(*c);  // S-1-5-…: ASCII
      LocalFree(text);
    }
  }
  CloseHandle(token);
  return sid;
}

std::wstring wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

enum class Delivery { notListening, delivered, noAnswer };

/// Sends the message through the pipe and waits for the running window's confirmation.
Delivery deliver(const std::wstring& pipe, const std::string& message) {
  HANDLE handle = CreateFileW(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Every instance of the pipe busy with another start: wait for one, then try again later.
    if (GetLastError() == ERROR_PIPE_BUSY) WaitNamedPipeW(pipe.c_str(), 1000);
    return Delivery::notListening;
  }
  struct Closer {
    HANDLE handle;
    ~Closer() { CloseHandle(handle); }
  } closer{handle};
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event) return Delivery::noAnswer;
  struct EventCloser {
    HANDLE event;
    ~EventCloser() { CloseHandle(event); }
  } eventCloser{event};
  // One overlapped transfer, bounded in time: a window that hangs must not hang this start too.
  const auto transfer = [&](bool write, void* data, DWORD size) -> bool {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    ResetEvent(event);
    DWORD done = 0;
    const BOOL started = write ? WriteFile(handle, data, size, &done, &overlapped)
                               : ReadFile(handle, data, size, &done, &overlapped);
    if (!started) {
      if (GetLastError() != ERROR_IO_PENDING) return false;
      if (WaitForSingleObject(event, kAnswerTimeoutMs) != WAIT_OBJECT_0) {
        CancelIo(handle);
        GetOverlappedResult(handle, &overlapped, &done, TRUE);
        return false;
      }
    }
    return GetOverlappedResult(handle, &overlapped, &done, FALSE) && done == size;
  };
  std::size_t sent = 0;
  while (sent < message.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(message.size() - sent, 64 * 1024));
    if (!transfer(true, const_cast<char*>(message.data() + sent), chunk)) return Delivery::noAnswer;
    sent += chunk;
  }
  char answer = 0;
  if (transfer(false, &answer, 1) && answer == kAccepted) return Delivery::delivered;
  return Delivery::noAnswer;
}

}  // namespace

bool peerIsUser(qintptr) {
  // The pipe's access list (QLocalServer::UserAccessOption) lets no other user connect.
  return true;
}

std::string sessionKey() {
  DWORD session = 0;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) session = 0;
  const std::string sid = userSid();
  return (sid.empty() ? std::string("unknown") : sid) + "." + std::to_string(session);
}

Role claim(const std::vector<std::string>& paths, std::chrono::milliseconds wait) {
  const std::string key = sessionKey();
  // "Local\": the session's own namespace, so another logon session has its own mutex.
  const std::wstring mutexName = L"Local\\Tolvar.Clarvo.Window." + wide(key);
  const std::string pipeName = "Tolvar.Clarvo.Window." + key;
  // Held, never released, for the life of the process; Windows frees it when the process ends.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, mutexName.c_str());
  if (!mutex) return Role::alone;
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    primarySocketPath() = pipeName;
    return Role::primary;
  }
  // Someone else's mutex: wait for it while the first start is still coming up or ending, in case
  // it is freed (abandoned) and this start becomes the first.
  const std::string message = encodePaths(paths);
  const std::wstring pipe = L"\\\\.\\pipe\\" + wide(pipeName);
  const auto deadline = Clock::now() + wait;
  // The running window may bring itself to the front when it takes the files.
  AllowSetForegroundWindow(ASFW_ANY);
  for (;;) {
    switch (deliver(pipe, message)) {
      case Delivery::delivered:
        CloseHandle(mutex);
        return Role::handedOver;
      case Delivery::noAnswer:
        // It took the connection but did not confirm: sending again could add the files twice.
        return Role::alone;
      case Delivery::notListening:
        break;
    }
    const DWORD state = WaitForSingleObject(mutex, 0);
    if (state == WAIT_OBJECT_0 || state == WAIT_ABANDONED) {
      // The first window ended: this start is the first now.
      primarySocketPath() = pipeName;
      return Role::primary;
    }
    if (Clock::now() >= deadline) return Role::alone;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void bringToFront(QWindow* window) {
  // The view is child content of the host's frame: the frame is what comes forward.
  const HWND frame = GetAncestor(reinterpret_cast<HWND>(window->winId()), GA_ROOT);
  if (!frame) return;
  if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
  SetForegroundWindow(frame);
}

}  // namespace clarvo::instance
