#pragma once
/// Follows the operating system's light or dark setting for the "system" theme mode. Qt 6.4 has no
/// colour-scheme hint, so each platform is asked in its own way (system_appearance_<platform>.cpp).

#include <QObject>

namespace tolvar {

class TolvarSystemAppearance : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

 public:
  explicit TolvarSystemAppearance(QObject* parent = nullptr);

  bool dark() const { return dark_; }
  /// Records what the platform said; announces only a real change.
  void setDark(bool dark);

 signals:
  void darkChanged();

 private:
  void watchPlatform();  // per platform: reads the setting now and subscribes to its changes

  bool dark_ = false;  // light when the platform does not say
};

}  // namespace tolvar
