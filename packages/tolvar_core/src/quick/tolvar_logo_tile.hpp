#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

namespace tolvar {

/// The mark's tile: a rounded square filled corner to corner from one colour to another, painted once
/// into a texture. A multisampled shape layer looks the same but costs the software renderer tens of
/// milliseconds of shader and render-target set-up before the first frame.
class TolvarLogoTile : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged)
  Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

 public:
  explicit TolvarLogoTile(QQuickItem* parent = nullptr);

  QColor startColor() const { return startColor_; }
  void setStartColor(const QColor& color);
  QColor endColor() const { return endColor_; }
  void setEndColor(const QColor& color);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);

  void paint(QPainter* painter) override;

 signals:
  void startColorChanged();
  void endColorChanged();
  void radiusChanged();

 private:
  QColor startColor_;
  QColor endColor_;
  qreal radius_ = 0;
};

}  // namespace tolvar
