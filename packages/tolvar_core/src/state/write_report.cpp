#include "state/write_report.hpp"

#include <chrono>
#include <exception>
#include <thread>

#include <QtGlobal>

namespace tolvar {

namespace {
void logOutcome(const SettingsWrite& write, const std::string& what) {
  try {
    write.get();
  } catch (const std::exception& e) {
    qWarning("Saving the setting %s failed: %s", what.c_str(), e.what());
  } catch (...) {
    qWarning("Saving the setting %s failed", what.c_str());
  }
}
}  // namespace

void reportFailedWrite(SettingsWrite write, std::string what) {
  if (!write.valid()) return;
  if (write.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    logOutcome(write, what);
    return;
  }
  // Waiting on the UI thread would stall the window behind a slow disk; settings writes are rare.
  std::thread([write = std::move(write), what = std::move(what)] { logOutcome(write, what); }).detach();
}

}  // namespace tolvar
