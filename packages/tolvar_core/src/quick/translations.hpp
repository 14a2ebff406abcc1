#pragma once
/// Qt's own texts (dialog buttons, menus, the file dialog) in the interface language, from the
/// translations Qt ships; switched at run time when the language changes.

#include <memory>
#include <vector>

#include <QString>
#include <QTranslator>

class QQmlEngine;

namespace tolvar {

class TolvarQtTranslations {
 public:
  TolvarQtTranslations() = default;
  ~TolvarQtTranslations();
  TolvarQtTranslations(const TolvarQtTranslations&) = delete;
  TolvarQtTranslations& operator=(const TolvarQtTranslations&) = delete;

  /// Installs the catalogues for `languageCode` ("de") in place of the previous ones and makes
  /// `engine` (if given) re-evaluate its translated texts. Returns how many catalogues were found;
  /// English needs none.
  int apply(const QString& languageCode, QQmlEngine* engine);

 private:
  void removeAll();
  std::vector<std::unique_ptr<QTranslator>> installed_;
};

}  // namespace tolvar
