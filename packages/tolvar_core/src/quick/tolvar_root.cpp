/*
 * Answers QML's questions about theme, language, addresses and licence texts by reading the
 * scope's providers at the moment of each call, so the texts and addresses are not cached here.
 * Changes reach QML through two signals: darkActiveChanged gathers changes of the chosen mode and
 * of the system's look, and also moves the live colours; languageChanged makes QML read the
 * language-dependent properties again. A root must be attached to an engine before QML there first
 * uses the singleton. Licence texts go from a resource file through noticeSections, which sends
 * only its Markdown sections on to noticesHtml.
 */
#include "tolvar_root.hpp"

#include <QFile>
#include <QMetaObject>
#include <QQmlEngine>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "analytics/links.hpp"
#include "analytics/open_url.hpp"
#include "app/shell_strings.hpp"
#include "app/toolkit_strings.hpp"
#include "state/qt_text.hpp"

namespace tolvar {

namespace {
// The dynamic property by which attach hands the root to create; both must use the same name.
constexpr const char* kEngineProperty = "_tolvarRoot";
}  // namespace

// The initialiser for colors_ already calls darkActive(), which reads scope_ and appearance_, and
// it picks light_ or dark_. All four must therefore stay declared before colors_ in the class.
TolvarRoot::TolvarRoot(TolvarScope& scope, TolvarSystemAppearance* appearance, QObject* parent)
    : QObject(parent),
      scope_(scope),
      appearance_(appearance),
      light_(TolvarTheme::light(), this),
      dark_(TolvarTheme::dark(), this),
      colors_(darkActive() ? dark_ : light_, this) {
  auto& mode = scope_.read(themeModeProvider);
  connect(&mode, &ThemeModeController::stateChanged, this, &TolvarRoot::darkActiveChanged);
  if (appearance_)
    connect(appearance_, &TolvarSystemAppearance::darkChanged, this, &TolvarRoot::darkActiveChanged);
  // Listening to its own signal gives both sources one handler. The signal can come without a
  // change of result: with the mode set to dark, a system switch still emits it and dark_ is
  // chosen again.
  connect(this, &TolvarRoot::darkActiveChanged, this,
          [this] { colors_.moveTo(darkActive() ? dark_ : light_); });
  connect(&scope_.read(tolvarLocaleProvider), &TolvarLocaleController::stateChanged, this,
          &TolvarRoot::languageChanged);
}

TolvarRoot* TolvarRoot::create(QQmlEngine* engine, QJSEngine*) {
  // An engine without the property gives an invalid QVariant, which converts to a null pointer and
  // ends the program below.
  auto* root = engine->property(kEngineProperty).value<TolvarRoot*>();
  if (!root) qFatal("TolvarRoot used in a QML engine the bootstrap did not prepare");
  // Without this the QML engine would take ownership of the singleton and delete an object that
  // TolvarRunningApp holds in a unique_ptr.
  QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
  return root;
}

// Stores only a plain pointer, so `root` must outlive the engine's use of it. TolvarRunningApp
// declares its engine after its root, and so destroys the engine first.
void TolvarRoot::attach(QQmlEngine& engine, TolvarRoot& root) {
  engine.setProperty(kEngineProperty, QVariant::fromValue(&root));
}

QVariantMap TolvarRoot::spec() const {
  const AppSpec& s = scope_.read(appSpecProvider);
  return {{"id", toQString(s.id)},
          {"displayName", toQString(s.displayName)},
          {"version", toQString(s.version)},
          {"company", toQString(s.company)},
          {"website", toQString(s.website)}};
}

QObject* TolvarRoot::locale() const {
  return &scope_.read(tolvarLocaleProvider);
}
QObject* TolvarRoot::themeMode() const {
  return &scope_.read(themeModeProvider);
}
QObject* TolvarRoot::shellStrings() const {
  return &scope_.read(tolvarShellStringsProvider);
}

// Light when no appearance object was given or it has since been destroyed, as the QPointer is
// then null.
bool TolvarRoot::systemDark() const {
  return appearance_ && appearance_->dark();
}

bool TolvarRoot::darkActive() const {
  switch (scope_.read(themeModeProvider).state()) {
    case ThemeMode::dark:
      return true;
    case ThemeMode::light:
      return false;
    case ThemeMode::system:
      break;
  }
  return systemDark();
}

QString TolvarRoot::feedbackUrl() const {
  const AppSpec& spec = scope_.read(appSpecProvider);
  return toQString(
      tolvarTrackedUrl(spec, tolvarFeedbackUrl(spec, scope_.read(tolvarLocaleProvider).state()), "footer"));
}

// Depends on the AppSpec alone, not on the language, which is why the property can be CONSTANT
// while feedbackUrl cannot.
QString TolvarRoot::aboutUrl() const {
  const AppSpec& spec = scope_.read(appSpecProvider);
  return toQString(tolvarTrackedUrl(spec, spec.website, "about"));
}

QString noticesHtml(const QString& markdown) {
  // The licence texts are fenced blocks: Markdown keeps their lines unbroken, wider than any window.
  // They are laid out as wrapping paragraphs that keep their line breaks.
  QTextDocument document;
  document.setMarkdown(markdown);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextBlockFormat format = block.blockFormat();
    if (!format.nonBreakableLines()) continue;
    format.setNonBreakableLines(false);
    // setBlockFormat replaces the whole format, so the change is made on a copy of the block's own
    // format to keep its other settings.
    QTextCursor(block).setBlockFormat(format);
  }
  QString html = document.toHtml();
  // Qt writes preformatted blocks as white-space:pre; pre-wrap keeps the breaks and wraps.
  html.replace(QStringLiteral("white-space: pre;"), QStringLiteral("white-space: pre-wrap;"));
  // Both spellings are covered, with and without the space. The semicolon in the pattern keeps
  // text that already says pre-wrap from matching.
  html.replace(QStringLiteral("white-space:pre;"), QStringLiteral("white-space:pre-wrap;"));
  return html;
}

// For example, the lines "Intro", "## Foo", "", "```", "MIT", "```" give two sections: an untitled
// rich one made from "Intro", and "Foo" with the plain text "MIT".
QVariantList noticeSections(const QString& markdown) {
  QVariantList sections;
  QString title;
  QString text;
  bool fenced = false;
  bool sawFence = false;
  // Ends the section gathered so far. With no title and only blank text there is nothing to add,
  // so empty input gives an empty list.
  const auto close = [&] {
    if (title.isEmpty() && text.trimmed().isEmpty()) return;
    // A statement is the fenced block under its heading; anything else is Markdown to render.
    const bool rich = title.isEmpty() || !sawFence;
    while (text.endsWith(u'\n')) text.chop(1);
    sections.append(QVariantMap{{"title", title}, {"text", rich ? noticesHtml(text) : text}, {"rich", rich}});
    title.clear();
    text.clear();
    sawFence = false;
  };
  const QStringList lines = markdown.split(u'\n');
  for (const QString& line : lines) {
    if (line.startsWith(u"```")) {
      fenced = !fenced;
      sawFence = true;
      continue;
    }
    // Inside a fence a line starting with "## " belongs to the licence text and must not start a
    // new section.
    if (!fenced && line.startsWith(u"## ")) {
      close();
      title = line.mid(3).trimmed();
      continue;
    }
    // Outside a statement's fence only the summary keeps its Markdown; blank lines between a
    // heading and its fence are not part of the statement.
    if (!fenced && !title.isEmpty() && line.trimmed().isEmpty()) continue;
    text += line;
    text += u'\n';
  }
  // The last section has no heading after it to end it.
  close();
  return sections;
}

QString TolvarRoot::fontFamily() const {
  // Noto covers every language; the CJK family is chosen per language so that shared characters take
  // that language's shapes.
  switch (scope_.read(tolvarLocaleProvider).state()) {
    case TolvarLocale::zh:
      return QStringLiteral("Noto Sans CJK SC");
    case TolvarLocale::ja:
      return QStringLiteral("Noto Sans CJK JP");
    case TolvarLocale::ko:
      return QStringLiteral("Noto Sans CJK KR");
    default:
      return QStringLiteral("Noto Sans");
  }
}

// This label and the three after it look up the language on each read; languageChanged tells QML
// to ask again.
QString TolvarRoot::viewLicensesLabel() const {
  return toQString(toolkitStringsFor(scope_.read(tolvarLocaleProvider).state()).viewLicenses);
}

QString TolvarRoot::licensesTitle() const {
  return toQString(toolkitStringsFor(scope_.read(tolvarLocaleProvider).state()).licenses);
}

QString TolvarRoot::showMenuLabel() const {
  return toQString(toolkitStringsFor(scope_.read(tolvarLocaleProvider).state()).showMenu);
}

QString TolvarRoot::closeLabel() const {
  return toQString(toolkitStringsFor(scope_.read(tolvarLocaleProvider).state()).close);
}

QString TolvarRoot::licenseNotice() const {
  const AppSpec& spec = scope_.read(appSpecProvider);
  if (spec.license.empty()) return {};
  return toQString(
      tolvarLicenseNotice(tolvarShellStringsFor(scope_.read(tolvarLocaleProvider).state()), spec.license));
}

// Reads and parses the resources afresh on each call, which a change of language triggers through
// the property's signal.
QVariantList TolvarRoot::thirdPartyNotices() const {
  QFile file(QStringLiteral(":/tolvar/licenses/THIRD-PARTY-NOTICES.md"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QVariantList sections = noticeSections(QString::fromUtf8(file.readAll()));
  // The summary is the untitled first section; the statements stay as their authors wrote them.
  const QString code = toQString(localeName(scope_.read(tolvarLocaleProvider).state()));
  QFile translated(QStringLiteral(":/tolvar/licenses/summary/%1.md").arg(code));
  // The title check comes first so that a file starting straight with a statement does not lose it
  // to the translated summary.
  if (!sections.isEmpty() && sections.front().toMap().value("title").toString().isEmpty() &&
      translated.open(QIODevice::ReadOnly)) {
    const QVariantList summary = noticeSections(QString::fromUtf8(translated.readAll()));
    // Only the translation's first section is used; if it has none, the summary from the main file
    // stays.
    if (!summary.isEmpty()) sections.front() = summary.front();
  }
  return sections;
}

void TolvarRoot::openUrl(const QString& url) {
  // The callback captures nothing, so it does not depend on this object still existing when it
  // runs. The message is passed as an argument, so percent signs in an address are not taken as
  // format codes.
  openUrlDetached(url.toStdString(), [](const std::string& message) {
    // Nobody handles a browser that cannot be started; it is only logged.
    qWarning("%s", message.c_str());
  });
}

}  // namespace tolvar
