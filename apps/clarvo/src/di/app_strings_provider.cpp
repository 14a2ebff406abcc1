/*
 * Hands the current language's catalogue to QML and swaps it when the locale changes. The notifier
 * listens to the locale controller, repoints its state and signals; bindings then read current()
 * again, which builds that language's object on first use and keeps it. Fixed texts are copied
 * into a map once, while count texts are formatted on each call.
 */
#include "di/app_strings_provider.hpp"

#include "state/frame_providers.hpp"
#include "state/qt_text.hpp"
#include "state/scope.hpp"

namespace clarvo {

// Keeps a reference to the catalogue, which must outlive this object.
AppStringsObject::AppStringsObject(const AppStrings& strings, QObject* parent)
    : QObject(parent), strings_(strings) {
  for (const auto& keys : {appStringKeys(), appStringMoreKeys()})
    for (const auto& key : keys.texts)
      texts_.insert(tolvar::toQString(key.name), tolvar::toQString((strings_.*key.get)()));
  // The window's menu entries for GNOME Files and Thunar; the other words of that table are not the screen's.
  texts_.insert(QStringLiteral("addToFiles"), tolvar::toQString(strings_.windowWords().addToFiles));
  texts_.insert(QStringLiteral("addToThunar"), tolvar::toQString(strings_.windowWords().addToThunar));
}

QString AppStringsObject::applyButton(qint64 n) const {
  return QString::fromStdString(strings_.applyButton(n));
}
QString AppStringsObject::doneNote(qint64 n) const {
  return QString::fromStdString(strings_.doneNote(n));
}
QString AppStringsObject::failedNote(qint64 n) const {
  return QString::fromStdString(strings_.failedNote(n));
}
QString AppStringsObject::photosLine(qint64 n) const {
  return QString::fromStdString(strings_.photosLine(n));
}

AppStringsNotifier::AppStringsNotifier(tolvar::TolvarLocaleController& locale)
    : state_(&appStringsFor(locale.state())), locale_(locale.state()) {
  connect(&locale, &tolvar::TolvarLocaleController::stateChanged, this, [this, &locale] {
    // A signal that leaves the locale unchanged stops here, so bindings are not re-evaluated for
    // nothing.
    if (locale.state() == locale_) return;
    locale_ = locale.state();
    state_ = &appStringsFor(locale_);
    // Emitted last, because handlers may call current() at once and need the new locale_ and
    // state_.
    emit stateChanged();
  });
}

AppStringsObject* AppStringsNotifier::current() {
  // The locale's enum value is the index, so values must stay below the size of kTolvarLocales.
  auto& slot = objects_[static_cast<std::size_t>(locale_)];
  if (!slot) slot = std::make_unique<AppStringsObject>(*state_, this);
  return slot.get();
}

const tolvar::Provider<AppStringsNotifier> appStringsProvider("appStringsProvider",
                                                              [](tolvar::TolvarScope& scope) {
                                                                return std::make_shared<AppStringsNotifier>(
                                                                    scope.read(tolvar::tolvarLocaleProvider));
                                                              });

}  // namespace clarvo
