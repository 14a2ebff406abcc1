/*
 * Builds a palette from theme data and fades one set of colours into another. moveTo() picks the
 * end points, the animation runs a factor from 0 to 1, and step() blends each colour by it and
 * emits changed().
 */
#include "tolvar_palette.hpp"

#include <QEasingCurve>
#include <QVariantAnimation>

namespace tolvar {

TolvarPalette::TolvarPalette(TolvarThemeData data, QObject* parent)
    : QObject(parent), data_(std::move(data)) {}

TolvarLiveColors::TolvarLiveColors(const TolvarPalette& start, QObject* parent)
    : QObject(parent),
      from_(colorsOf(start)),
      to_(from_),
      current_(from_),
      animation_(new QVariantAnimation(this)) {
  animation_->setDuration(kThemeChangeMs);
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  animation_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { step(v.toDouble()); });
}

// The same macro list orders this array and the Role enum, so a role indexes its own colour.
TolvarLiveColors::Colors TolvarLiveColors::colorsOf(const TolvarPalette& p) {
  return {
#define TOLVAR_COLOR_OF(name) p.name(),
      TOLVAR_LIVE_COLORS(TOLVAR_COLOR_OF)
#undef TOLVAR_COLOR_OF
  };
}

void TolvarLiveColors::moveTo(const TolvarPalette& target, bool animate) {
  animation_->stop();
  // A fade cut short goes on from the colours it had reached, so nothing jumps back to the old
  // theme.
  from_ = current_;
  to_ = colorsOf(target);
  if (!animate) {
    step(1.0);
    return;
  }
  animation_->start();
}

bool TolvarLiveColors::moving() const {
  return animation_->state() == QAbstractAnimation::Running;
}

void TolvarLiveColors::step(double t) {
  // From 0.2 to 0.8, t = 0.5 gives 0.5 and t = 1 gives the target.
  auto mix = [t](double a, double b) { return a + (b - a) * t; };
  for (std::size_t i = 0; i < current_.size(); ++i) {
    const QColor& a = from_[i];
    const QColor& b = to_[i];
    current_[i] = QColor::fromRgbF(
        static_cast<float>(mix(a.redF(), b.redF())), static_cast<float>(mix(a.greenF(), b.greenF())),
        static_cast<float>(mix(a.blueF(), b.blueF())), static_cast<float>(mix(a.alphaF(), b.alphaF())));
  }
  emit changed();
}

}  // namespace tolvar
