#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "app/app_spec.hpp"
#include "app/shell_strings.hpp"
#include "state/locale_controller.hpp"

namespace tolvar {

/// Derived value: the shell's texts for the current interface language, recomputed whenever the
/// language changes.
class TolvarShellStringsNotifier : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString switchToDark READ switchToDark NOTIFY stateChanged)
  Q_PROPERTY(QString switchToSystem READ switchToSystem NOTIFY stateChanged)
  Q_PROPERTY(QString switchToLight READ switchToLight NOTIFY stateChanged)
  Q_PROPERTY(QString interfaceLanguage READ interfaceLanguage NOTIFY stateChanged)
  Q_PROPERTY(QString aboutLabel READ aboutLabel NOTIFY stateChanged)
  Q_PROPERTY(QString freeNotice READ freeNotice NOTIFY stateChanged)
  Q_PROPERTY(QString tagline READ tagline NOTIFY stateChanged)
  /// The footer link's label with the site's host filled in.
  Q_PROPERTY(QString feedbackLabel READ feedbackLabel NOTIFY stateChanged)
  /// Each language under its own name, in menu order; never changes.
  Q_PROPERTY(QStringList localeNames READ localeNames CONSTANT)

 public:
  TolvarShellStringsNotifier(TolvarLocaleController& locale, const AppSpec& spec);

  const TolvarShellStrings& state() const { return *state_; }

  QString switchToDark() const;
  QString switchToSystem() const;
  QString switchToLight() const;
  QString interfaceLanguage() const;
  QString aboutLabel() const;
  QString freeNotice() const;
  QString tagline() const;
  QString feedbackLabel() const;
  static QStringList localeNames();

 signals:
  void stateChanged();

 private:
  const TolvarShellStrings* state_;
  std::string website_;
};

}  // namespace tolvar
