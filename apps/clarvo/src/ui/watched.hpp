#pragma once
/// The screen objects watch two notifiers set from QML (the work list and the catalogue); swapping
/// one is the same few steps everywhere.

#include <QObject>
#include <QPointer>

namespace clarvo {

/// Makes `watched` follow `candidate` (when it is a T): the old notifier's connections to `self`
/// go, `onChange` runs on each `signal` of the new one. False when nothing changed.
template <class T, class Handler>
bool rewatch(QObject* self, QPointer<T>& watched, QObject* candidate, void (T::*signal)(), Handler onChange) {
  auto* typed = qobject_cast<T*>(candidate);
  if (typed == watched) return false;
  if (watched) QObject::disconnect(watched, nullptr, self, nullptr);
  watched = typed;
  if (watched) QObject::connect(watched, signal, self, onChange);
  return true;
}

}  // namespace clarvo
