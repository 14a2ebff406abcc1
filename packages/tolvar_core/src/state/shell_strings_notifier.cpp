#include "state/shell_strings_notifier.hpp"

namespace tolvar {

namespace {
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

TolvarShellStringsNotifier::TolvarShellStringsNotifier(TolvarLocaleController& locale, const AppSpec& spec)
    : state_(&tolvarShellStringsFor(locale.state())), website_(spec.website) {
  connect(&locale, &TolvarLocaleController::stateChanged, this, [this, &locale] {
    const TolvarShellStrings* next = &tolvarShellStringsFor(locale.state());
    if (next == state_) return;
    state_ = next;
    emit stateChanged();
  });
}

QString TolvarShellStringsNotifier::switchToDark() const { return text(state_->switchToDark); }
QString TolvarShellStringsNotifier::switchToSystem() const { return text(state_->switchToSystem); }
QString TolvarShellStringsNotifier::switchToLight() const { return text(state_->switchToLight); }
QString TolvarShellStringsNotifier::interfaceLanguage() const { return text(state_->interfaceLanguage); }
QString TolvarShellStringsNotifier::aboutLabel() const { return text(state_->aboutLabel); }
QString TolvarShellStringsNotifier::freeNotice() const { return text(state_->freeNotice); }
QString TolvarShellStringsNotifier::tagline() const { return text(state_->tagline); }
QString TolvarShellStringsNotifier::feedbackLabel() const {
  return QString::fromStdString(tolvarFeedbackLabel(*state_, website_));
}

QStringList TolvarShellStringsNotifier::localeNames() {
  QStringList names;
  for (TolvarLocale l : kTolvarLocales) names.push_back(text(tolvarLocaleDisplayName(l)));
  return names;
}

}  // namespace tolvar
