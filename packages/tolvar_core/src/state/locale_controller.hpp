#pragma once

#include <functional>
#include <future>
#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

#include "app/app_spec.hpp"
#include "app/locale.hpp"
#include "services/settings.hpp"

namespace tolvar {

/// Holds the interface language: chosen once at start, then changed only by `set`, which publishes
/// first and then saves the choice under "locale".
class TolvarLocaleController : public QObject {
  Q_OBJECT
  /// The current language's code, e.g. "de".
  Q_PROPERTY(QString locale READ localeCode NOTIFY stateChanged)
  /// Every language code in menu order.
  Q_PROPERTY(QStringList locales READ localeCodes CONSTANT)

 public:
  /// Resolves the language at start from the environment, the saved setting, the installer's
  /// choice and the system locale; `spec` is only asked for when nothing is saved.
  TolvarLocaleController(std::shared_ptr<SettingsService> settings, std::function<const AppSpec&()> spec,
                         LocaleInputs inputs = LocaleInputs::fromSystem());

  TolvarLocale state() const { return state_; }
  std::shared_future<void> set(TolvarLocale locale);

  QString localeCode() const;
  static QStringList localeCodes();

  /// QML's entry: an unknown code changes nothing.
  Q_INVOKABLE void set(const QString& code);

 signals:
  void stateChanged();

 private:
  std::shared_ptr<SettingsService> settings_;
  TolvarLocale state_;
};

}  // namespace tolvar
