/*
 * Exposes the shell's texts to QML by pointing at the string table of the current language. The
 * locale controller's change signal swaps the pointer and is passed on as this object's own
 * signal, which makes bindings read the getters again.
 */
#include "state/shell_strings_notifier.hpp"

#include "state/qt_text.hpp"

namespace tolvar {

TolvarShellStringsNotifier::TolvarShellStringsNotifier(TolvarLocaleController& locale, const AppSpec& spec)
    : state_(&tolvarShellStringsFor(locale.state())), website_(spec.website) {
  // Passing this as context ends the connection when the notifier is destroyed, so the lambda
  // cannot run on a dead object.
  connect(&locale, &TolvarLocaleController::stateChanged, this, [this, &locale] {
    const TolvarShellStrings* next = &tolvarShellStringsFor(locale.state());
    // Tables are compared by address, so a language that resolves to the same table causes no
    // signal.
    if (next == state_) return;
    state_ = next;
    emit stateChanged();
  });
}

QString TolvarShellStringsNotifier::switchToDark() const {
  return toQString(state_->switchToDark);
}
QString TolvarShellStringsNotifier::switchToSystem() const {
  return toQString(state_->switchToSystem);
}
QString TolvarShellStringsNotifier::switchToLight() const {
  return toQString(state_->switchToLight);
}
QString TolvarShellStringsNotifier::interfaceLanguage() const {
  return toQString(state_->interfaceLanguage);
}
QString TolvarShellStringsNotifier::aboutLabel() const {
  return toQString(state_->aboutLabel);
}
QString TolvarShellStringsNotifier::freeNotice() const {
  return toQString(state_->freeNotice);
}
QString TolvarShellStringsNotifier::tagline() const {
  return toQString(state_->tagline);
}
// Built on each read from the current table and the copied website, so it follows a language
// switch without being cached.
QString TolvarShellStringsNotifier::feedbackLabel() const {
  return QString::fromStdString(tolvarFeedbackLabel(*state_, website_));
}

QStringList TolvarShellStringsNotifier::localeNames() {
  QStringList names;
  for (TolvarLocale l : kTolvarLocales) names.push_back(toQString(tolvarLocaleDisplayName(l)));
  return names;
}

}  // namespace tolvar
