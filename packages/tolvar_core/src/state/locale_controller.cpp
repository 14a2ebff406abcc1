/*
 * Keeps the interface language in memory and passes each choice to the settings store. A change is
 * announced before the write is queued, so listeners already read the new language and a failed
 * write does not roll it back.
 */
#include "state/locale_controller.hpp"

#include "state/qt_text.hpp"
#include "state/write_report.hpp"

namespace tolvar {

// settings_ is declared before state_, so it is already filled when startLocale dereferences it;
// the moved-from parameter would be null.
TolvarLocaleController::TolvarLocaleController(std::shared_ptr<SettingsService> settings,
                                               std::function<const AppSpec&()> spec, LocaleInputs inputs)
    : settings_(std::move(settings)), state_(startLocale(*settings_, spec, inputs).locale) {}

std::shared_future<void> TolvarLocaleController::set(TolvarLocale locale) {
  if (locale != state_) {
    state_ = locale;
    emit stateChanged();
  }
  // Choosing the current language again still rewrites it.
  return settings_->setString(kLocaleSettingKey, std::string(localeName(locale)));
}

void TolvarLocaleController::set(const QString& code) {
  if (auto locale = localeFromName(code.toStdString())) reportFailedWrite(set(*locale), "locale");
}

QString TolvarLocaleController::localeCode() const {
  return toQString(localeName(state_));
}

QStringList TolvarLocaleController::localeCodes() {
  QStringList codes;
  for (TolvarLocale l : kTolvarLocales) codes.push_back(toQString(localeName(l)));
  return codes;
}

}  // namespace tolvar
