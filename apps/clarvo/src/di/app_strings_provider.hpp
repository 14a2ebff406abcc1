#pragma once
/// The main screen's catalogue as a derived provider that follows the interface language.

#include <array>
#include <memory>

#include <QObject>
#include <QString>
#include <QVariantMap>

#include "l10n/app_strings.hpp"
#include "state/locale_controller.hpp"
#include "state/provider.hpp"

namespace clarvo {

/// One language's catalogue for QML: its texts by key and its four count members.
class AppStringsObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  explicit AppStringsObject(const AppStrings& strings, QObject* parent = nullptr);

  const AppStrings& strings() const { return strings_; }
  QVariantMap texts() const { return texts_; }

  Q_INVOKABLE QString applyButton(qint64 n) const;
  Q_INVOKABLE QString doneNote(qint64 n) const;
  Q_INVOKABLE QString failedNote(qint64 n) const;
  Q_INVOKABLE QString photosLine(qint64 n) const;

 private:
  const AppStrings& strings_;
  QVariantMap texts_;
};

/// Derived value: the catalogue of the current language. QML binds to `current`, so a change of
/// language re-evaluates every text and count binding at once.
class AppStringsNotifier : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* current READ current NOTIFY stateChanged)

 public:
  explicit AppStringsNotifier(tolvar::TolvarLocaleController& locale);

  const AppStrings& state() const { return *state_; }
  AppStringsObject* current();

 signals:
  void stateChanged();

 private:
  const AppStrings* state_;
  tolvar::TolvarLocale locale_;
  std::array<std::unique_ptr<AppStringsObject>, tolvar::kTolvarLocales.size()> objects_;
};

extern const tolvar::Provider<AppStringsNotifier> appStringsProvider;

}  // namespace clarvo
