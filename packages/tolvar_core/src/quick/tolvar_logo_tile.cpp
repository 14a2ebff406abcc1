/*
 * Paints a rounded tile with a diagonal two-colour gradient. A setter drops an unchanged value;
 * otherwise it stores the value, schedules a repaint and then signals, and paint() redraws from
 * the stored fields.
 */
#include "tolvar_logo_tile.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tolvar {

TolvarLogoTile::TolvarLogoTile(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void TolvarLogoTile::setStartColor(const QColor& color) {
  if (color == startColor_) return;
  startColor_ = color;
  update();
  emit startColorChanged();
}

void TolvarLogoTile::setEndColor(const QColor& color) {
  if (color == endColor_) return;
  endColor_ = color;
  update();
  emit endColorChanged();
}

void TolvarLogoTile::setRadius(qreal radius) {
  // The comparison is relative: from 0 even a tiny radius counts as a change, while 0 to 0 returns
  // early.
  if (qFuzzyCompare(radius, radius_)) return;
  radius_ = radius;
  update();
  emit radiusChanged();
}

void TolvarLogoTile::paint(QPainter* painter) {
  const QRectF area(0, 0, width(), height());
  QLinearGradient fill(area.topLeft(), area.bottomRight());
  fill.setColorAt(0, startColor_);
  fill.setColorAt(1, endColor_);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(fill);
  painter->drawRoundedRect(area, radius_, radius_);
}

}  // namespace tolvar
