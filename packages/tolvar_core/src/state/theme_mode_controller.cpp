/*
 * Keeps the theme mode in memory, read from the settings store at construction, and queues a write
 * on each set. Listeners are told before the write is queued, and setting the current mode again
 * still writes but emits nothing.
 */
#include "state/theme_mode_controller.hpp"

#include "state/qt_text.hpp"
#include "state/write_report.hpp"

namespace tolvar {

namespace {
constexpr const char* kThemeModeKey = "themeMode";
}

ThemeModeController::ThemeModeController(std::shared_ptr<SettingsService> settings)
    : settings_(std::move(settings)), state_(themeModeFromSetting(settings_->getString(kThemeModeKey))) {}

std::shared_future<void> ThemeModeController::set(ThemeMode mode) {
  if (mode != state_) {
    state_ = mode;
    emit stateChanged();
  }
  return settings_->setString(kThemeModeKey, std::string(themeModeName(mode)));
}

std::shared_future<void> ThemeModeController::toggle() {
  return set(nextThemeMode(state_));
}

// QML gets no future back, so the write's outcome is handed to reportFailedWrite.
void ThemeModeController::toggleMode() {
  reportFailedWrite(toggle(), "themeMode");
}

QString ThemeModeController::modeName() const {
  return toQString(themeModeName(state_));
}

}  // namespace tolvar
