#pragma once
/// QML's door to the root scope: the providers by name, the AppSpec, the two themes and which one is
/// in force, the addresses the shell opens, and the window's message area.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "state/frame_providers.hpp"
#include "state/scope.hpp"
#include "system_appearance.hpp"
#include "tolvar_palette.hpp"

class QQmlEngine;
class QJSEngine;

namespace tolvar {

/// The third-party notices (Markdown) as rich text whose licence blocks wrap and keep their breaks.
QString noticesHtml(const QString& markdown);

/// The notices (Markdown: a summary, then one "## " heading per statement with its text fenced) in
/// sections: maps of "title", "text" and "rich" (the text is rich text, else plain). The summary
/// comes first, as rich text without a title.
QVariantList noticeSections(const QString& markdown);

class TolvarRoot : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  /// id, displayName, version, company, website.
  Q_PROPERTY(QVariantMap spec READ spec CONSTANT)
  Q_PROPERTY(QObject* locale READ locale CONSTANT)
  Q_PROPERTY(QObject* themeMode READ themeMode CONSTANT)
  Q_PROPERTY(QObject* shellStrings READ shellStrings CONSTANT)
  Q_PROPERTY(tolvar::TolvarPalette* lightPalette READ lightPalette CONSTANT)
  Q_PROPERTY(tolvar::TolvarPalette* darkPalette READ darkPalette CONSTANT)
  /// Whether the dark theme is in force: the mode is dark, or system while the system is dark.
  Q_PROPERTY(bool darkActive READ darkActive NOTIFY darkActiveChanged)
  /// The colours in force, cross-fading for 200 ms after a change of theme.
  Q_PROPERTY(tolvar::TolvarLiveColors* colors READ colors CONSTANT)
  Q_PROPERTY(bool systemDark READ systemDark NOTIFY darkActiveChanged)
  /// The footer's tracked feedback address in the current language.
  Q_PROPERTY(QString feedbackUrl READ feedbackUrl NOTIFY languageChanged)
  /// The About dialog's tracked site address.
  Q_PROPERTY(QString aboutUrl READ aboutUrl CONSTANT)
  /// The language's font family (the CJK fonts differ in their shapes of the same characters).
  Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY languageChanged)
  Q_PROPERTY(QString viewLicensesLabel READ viewLicensesLabel NOTIFY languageChanged)
  Q_PROPERTY(QString licensesTitle READ licensesTitle NOTIFY languageChanged)
  Q_PROPERTY(QString showMenuLabel READ showMenuLabel NOTIFY languageChanged)
  Q_PROPERTY(QString closeLabel READ closeLabel NOTIFY languageChanged)
  /// The About dialog's line naming the program's own licence; empty when the AppSpec names none.
  Q_PROPERTY(QString licenseNotice READ licenseNotice NOTIFY languageChanged)
  /// The program's licence and the third-party notices it ships with, in sections (noticeSections):
  /// the statements run to a megabyte, and a list lays out only the sections in sight.
  /// The summary in the interface's language where the program gives one
  /// (":/tolvar/licenses/summary/<code>.md"), then every statement as it was gathered.
  Q_PROPERTY(QVariantList thirdPartyNotices READ thirdPartyNotices NOTIFY languageChanged)

 public:
  TolvarRoot(TolvarScope& scope, TolvarSystemAppearance* appearance, QObject* parent = nullptr);

  /// QML's factory: the instance the bootstrap attached to `engine`.
  static TolvarRoot* create(QQmlEngine* engine, QJSEngine*);
  /// Makes `root` the TolvarRoot that QML code in `engine` sees.
  static void attach(QQmlEngine& engine, TolvarRoot& root);

  QVariantMap spec() const;
  QObject* locale() const;
  QObject* themeMode() const;
  QObject* shellStrings() const;
  TolvarPalette* lightPalette() { return &light_; }
  TolvarPalette* darkPalette() { return &dark_; }
  TolvarLiveColors* colors() { return &colors_; }
  bool darkActive() const;
  bool systemDark() const;
  QString feedbackUrl() const;
  QString aboutUrl() const;
  QString fontFamily() const;
  QString viewLicensesLabel() const;
  QString licensesTitle() const;
  QString showMenuLabel() const;
  QString closeLabel() const;
  QString licenseNotice() const;
  QVariantList thirdPartyNotices() const;

  /// A provider's value by name (e.g. "clvProvider"); null and a warning for an unknown name.
  Q_INVOKABLE QObject* watch(const QString& name) { return scope_.watch(name); }
  /// Opens an address in the browser without waiting for it; a failure is logged, never shown.
  Q_INVOKABLE void openUrl(const QString& url);
  /// Shows a transient message in the window's message area.
  Q_INVOKABLE void showMessage(const QString& text) { emit message(text); }

 signals:
  void darkActiveChanged();
  void languageChanged();
  void message(const QString& text);

 private:
  TolvarScope& scope_;
  QPointer<TolvarSystemAppearance> appearance_;
  TolvarPalette light_;
  TolvarPalette dark_;
  TolvarLiveColors colors_;
};

}  // namespace tolvar
