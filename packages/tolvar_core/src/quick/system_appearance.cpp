/*
 * Starts the platform's watch on construction and passes on a reported setting only when it
 * differs from the last.
 */
#include "system_appearance.hpp"

namespace tolvar {

TolvarSystemAppearance::TolvarSystemAppearance(QObject* parent) : QObject(parent) {
  watchPlatform();
}

void TolvarSystemAppearance::setDark(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  emit darkChanged();
}

}  // namespace tolvar
