/*
 * Lets Enter work like Space on a focused, enabled Qt Quick button. A filter on the window catches
 * the key before the button does and sends the button a Space event of the same type instead. It
 * remembers which button took the press, so that only a release on that button is passed on.
 */
#include "return_presses.hpp"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace tolvar {

namespace {

bool isEnter(const QKeyEvent* e) {
  // Enter on the number pad carries KeypadModifier, so that flag is masked out; Ctrl, Shift and
  // the like still rule the key out.
  return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
         (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class ReturnPresses : public QObject {
 public:
  explicit ReturnPresses(QQuickWindow* window) : QObject(window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
      return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnter(key)) return false;
    QQuickItem* focus = window_->activeFocusItem();
    // Anything else (a text field, a list) keeps its own meaning of Enter.
    if (!focus || !focus->inherits("QQuickAbstractButton") || !focus->isEnabled()) return false;
    if (event->type() == QEvent::KeyPress) {
      if (key->isAutoRepeat()) return true;  // one press, one click
      pressed_ = focus;
    } else if (pressed_ != focus) {
      // The focus moved between press and release, so the new item gets no release for a press it
      // never saw.
      return false;
    } else {
      pressed_ = nullptr;
    }
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Sent straight to the button, not to the window, so this filter does not meet it again.
    QCoreApplication::sendEvent(focus, &space);
    return true;
  }

 private:
  QQuickWindow* window_;
  QQuickItem* pressed_ = nullptr;
};

}  // namespace

void letReturnPressButtons(QQuickWindow* window) {
  // The window is the filter's parent and deletes it.
  if (window) window->installEventFilter(new ReturnPresses(window));
}

}  // namespace tolvar
