#include "state/locale_controller.hpp"

namespace tolvar {

namespace {
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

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
  if (auto locale = localeFromName(code.toStdString())) set(*locale);
}

QString TolvarLocaleController::localeCode() const { return text(localeName(state_)); }

QStringList TolvarLocaleController::localeCodes() {
  QStringList codes;
  for (TolvarLocale l : kTolvarLocales) codes.push_back(text(localeName(l)));
  return codes;
}

}  // namespace tolvar
