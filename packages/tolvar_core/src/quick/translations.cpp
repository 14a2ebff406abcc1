#include "translations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlEngine>

namespace tolvar {

namespace {
// Qt Quick's controls and dialogs, then Qt's base texts (standard buttons, the platform dialogs).
constexpr const char* kCatalogues[] = {"qtdeclarative", "qtbase"};
}  // namespace

TolvarQtTranslations::~TolvarQtTranslations() {
  removeAll();
}

void TolvarQtTranslations::removeAll() {
  for (auto& t : installed_) QCoreApplication::removeTranslator(t.get());
  installed_.clear();
}

int TolvarQtTranslations::apply(const QString& languageCode, QQmlEngine* engine) {
  removeAll();
  const QLocale locale(languageCode);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* catalogue : kCatalogues) {
    auto translator = std::make_unique<QTranslator>();
    // load() tries the locale's UI languages in turn (zh → zh_CN, pt → pt_BR/pt_PT, …).
    if (translator->load(locale, QString::fromLatin1(catalogue), QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator.get()))
      installed_.push_back(std::move(translator));
  }
  if (engine) engine->retranslate();
  return static_cast<int>(installed_.size());
}

}  // namespace tolvar
