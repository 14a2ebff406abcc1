#include "di/background_start.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QThread>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace clarvo::background {

namespace {

// Long enough for any first frame, short enough that a window that never draws (minimised at
// start, or no display to draw on) still gets its rows filled in.
constexpr auto kLongestHold = std::chrono::seconds(3);
#if defined(__linux__)
// Linux threads share one static priority; their nice value weighs them instead. At 10 a busy
// background thread gets about a tenth of the CPU the UI and render threads take when they need it,
// and all of it when they are idle.
constexpr int kBackgroundNice = 10;
#endif

struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool held = false;
  std::chrono::steady_clock::time_point until;
};

Gate& gate() {
  static Gate g;
  return g;
}

void lowerThisThread() {
  thread_local bool lowered = false;
  if (lowered) return;
  lowered = true;
#if defined(__linux__)
  const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  if (current < kBackgroundNice) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice);
#endif
}

}  // namespace

void hold() {
  Gate& g = gate();
  std::lock_guard lock(g.mutex);
  g.held = true;
  g.until = std::chrono::steady_clock::now() + kLongestHold;
}

void release() {
  Gate& g = gate();
  {
    std::lock_guard lock(g.mutex);
    if (!g.held) return;
    g.held = false;
  }
  g.opened.notify_all();
}

bool held() {
  Gate& g = gate();
  std::lock_guard lock(g.mutex);
  return g.held && std::chrono::steady_clock::now() < g.until;
}

void enter() {
  {
    Gate& g = gate();
    std::unique_lock lock(g.mutex);
    if (g.held) g.opened.wait_until(lock, g.until, [&g] { return !g.held; });
  }
  lowerThisThread();
}

void lowerPriority(QThreadPool& pool) {
  pool.setThreadPriority(QThread::LowPriority);
}

}  // namespace clarvo::background
