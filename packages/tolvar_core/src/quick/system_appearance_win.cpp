// Windows keeps the choice in the personalisation value AppsUseLightTheme; Qt announces a change of
// it as a theme change, after which the value is read again.
#include <QCoreApplication>
#include <QEvent>

#include "platform/system_theme.hpp"
#include "system_appearance.hpp"

namespace tolvar {

namespace {
class ThemeChangeFilter : public QObject {
 public:
  explicit ThemeChangeFilter(TolvarSystemAppearance* owner) : QObject(owner), owner_(owner) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ThemeChange || event->type() == QEvent::ApplicationPaletteChange)
      owner_->setDark(systemPrefersDark().value_or(false));
    return QObject::eventFilter(watched, event);
  }

 private:
  TolvarSystemAppearance* owner_;
};
}  // namespace

void TolvarSystemAppearance::watchPlatform() {
  setDark(systemPrefersDark().value_or(false));
  if (QCoreApplication* app = QCoreApplication::instance())
    app->installEventFilter(new ThemeChangeFilter(this));
}

}  // namespace tolvar
