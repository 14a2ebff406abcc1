#pragma once

#include <future>
#include <memory>

#include <QObject>
#include <QString>

#include "services/settings.hpp"
#include "ui/theme/theme.hpp"

namespace tolvar {

/// Holds the theme mode; `toggle` walks system → light → dark → system and saves under "themeMode".
class ThemeModeController : public QObject {
  Q_OBJECT
  /// "system", "light" or "dark".
  Q_PROPERTY(QString mode READ modeName NOTIFY stateChanged)

 public:
  explicit ThemeModeController(std::shared_ptr<SettingsService> settings);

  ThemeMode state() const { return state_; }
  std::shared_future<void> set(ThemeMode mode);
  std::shared_future<void> toggle();

  QString modeName() const;

  /// The theme switch's action; a failed save is logged.
  Q_INVOKABLE void toggleMode();

 signals:
  void stateChanged();

 private:
  std::shared_ptr<SettingsService> settings_;
  ThemeMode state_;
};

}  // namespace tolvar
