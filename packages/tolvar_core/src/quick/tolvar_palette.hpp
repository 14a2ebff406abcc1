/*
 * Gives QML two views of a theme: a palette that stays fixed once made, and a live set of colours
 * that moves between palettes. Macro lists generate the colour properties, getters and roles, so a
 * colour added to a list appears in each of them. The live set copies colours out of a palette by
 * value and indexes its arrays by role. Its properties share one signal, so a step of the fade
 * refreshes their bindings together.
 */
#pragma once
/// One theme (light or dark) as QML reads it: the seed scheme's colours and the family's component
/// tokens. Screens never carry a literal colour; they read these through the TolvarStyle singleton.

#include <array>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QVariantAnimation>

#include "ui/theme/theme.hpp"

namespace tolvar {

// clang-format off
#define TOLVAR_PALETTE_COLORS(X)                                                                    \
  X(primary) X(onPrimary) X(primaryContainer) X(onPrimaryContainer) X(secondary) X(onSecondary)     \
  X(secondaryContainer) X(onSecondaryContainer) X(tertiary) X(onTertiary) X(tertiaryContainer)       \
  X(onTertiaryContainer) X(error) X(onError) X(errorContainer) X(onErrorContainer) X(surface)        \
  X(onSurface) X(surfaceVariant) X(onSurfaceVariant) X(surfaceContainerLowest)                       \
  X(surfaceContainerLow) X(surfaceContainer) X(surfaceContainerHigh) X(surfaceContainerHighest)      \
  X(outline) X(outlineVariant) X(inverseSurface) X(inverseOnSurface) X(inversePrimary) X(scrim)      \
  X(shadow)
// clang-format on

class TolvarPalette : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the frame")
#define TOLVAR_DECLARE_COLOR(name) Q_PROPERTY(QColor name READ name CONSTANT)
  TOLVAR_PALETTE_COLORS(TOLVAR_DECLARE_COLOR)
#undef TOLVAR_DECLARE_COLOR
  Q_PROPERTY(bool dark READ dark CONSTANT)
  Q_PROPERTY(QColor pageBackground READ pageBackground CONSTANT)
  Q_PROPERTY(QColor appBarBackground READ appBarBackground CONSTANT)
  Q_PROPERTY(QColor cardColor READ cardColor CONSTANT)
  Q_PROPERTY(QColor cardBorderColor READ cardBorderColor CONSTANT)
  Q_PROPERTY(qreal cardRadius READ cardRadius CONSTANT)
  Q_PROPERTY(qreal cardBorderWidth READ cardBorderWidth CONSTANT)
  Q_PROPERTY(qreal buttonRadius READ buttonRadius CONSTANT)
  Q_PROPERTY(qreal textFieldRadius READ textFieldRadius CONSTANT)
  Q_PROPERTY(qreal dividerSpace READ dividerSpace CONSTANT)

 public:
  // Keeps its own theme data, which nothing here alters afterwards; the CONSTANT properties rely
  // on that.
  explicit TolvarPalette(TolvarThemeData data, QObject* parent = nullptr);

  const TolvarThemeData& data() const {
    return data_;
  }

// Each name in the list must also be a field of data_.scheme, because the macro puts it after the
// dot; a missing field fails to compile.
#define TOLVAR_DECLARE_GETTER(name)  \
  QColor name() const {              \
    return color(data_.scheme.name); \
  }
  TOLVAR_PALETTE_COLORS(TOLVAR_DECLARE_GETTER)
#undef TOLVAR_DECLARE_GETTER
  bool dark() const {
    return data_.brightness == Brightness::dark;
  }
  QColor pageBackground() const {
    return color(data_.pageBackground);
  }
  QColor appBarBackground() const {
    return color(data_.appBarBackground);
  }
  QColor cardColor() const {
    return color(data_.cardColor);
  }
  QColor cardBorderColor() const {
    return color(data_.cardBorderColor);
  }
  qreal cardRadius() const {
    return data_.cardCornerRadius;
  }
  qreal cardBorderWidth() const {
    return data_.cardBorderWidth;
  }
  qreal buttonRadius() const {
    return data_.buttonCornerRadius;
  }
  qreal textFieldRadius() const {
    return data_.textFieldCornerRadius;
  }
  qreal dividerSpace() const {
    return data_.dividerSpace;
  }

  // Reads the number as 0xAARRGGBB and keeps its alpha: 0x80FF0000 becomes red at alpha 128.
  // QColor's constructor from the same number would make it opaque.
  static QColor color(Argb argb) {
    return QColor::fromRgba(argb);
  }

 private:
  TolvarThemeData data_;
};

}  // namespace tolvar

namespace tolvar {

// The scheme's 32 colours plus four component colours. Each name must be a getter of
// TolvarPalette, since colorsOf() calls it.
#define TOLVAR_LIVE_COLORS(X) \
  TOLVAR_PALETTE_COLORS(X) X(pageBackground) X(appBarBackground) X(cardColor) X(cardBorderColor)

/// The colours in force, moving from one theme to the other over `kThemeChangeMs` when the theme
/// changes, so that switching between light and dark is a short cross-fade rather than a jump.
class TolvarLiveColors : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the frame")
#define TOLVAR_DECLARE_LIVE(name) Q_PROPERTY(QColor name READ name NOTIFY changed)
  TOLVAR_LIVE_COLORS(TOLVAR_DECLARE_LIVE)
#undef TOLVAR_DECLARE_LIVE

 public:
  static constexpr int kThemeChangeMs = 200;

  // Array indexes in list order: primaryRole is 0, pageBackgroundRole is 32, and roleCount, which
  // must stay last, is 36 and sizes the arrays.
  enum Role {
#define TOLVAR_ROLE(name) name##Role,
    TOLVAR_LIVE_COLORS(TOLVAR_ROLE)
#undef TOLVAR_ROLE
        roleCount
  };

  // Begins at rest, with all three colour sets taken from `start`; no reference to it is kept.
  explicit TolvarLiveColors(const TolvarPalette& start, QObject* parent = nullptr);

  /// Starts moving towards `target` from wherever the colours are now.
  void moveTo(const TolvarPalette& target, bool animate = true);
  // True only during a timed fade; a move with `animate` false is finished when moveTo() returns.
  bool moving() const;

#define TOLVAR_DECLARE_LIVE_GETTER(name) \
  QColor name() const {                  \
    return current_[name##Role];         \
  }
  TOLVAR_LIVE_COLORS(TOLVAR_DECLARE_LIVE_GETTER)
#undef TOLVAR_DECLARE_LIVE_GETTER

 signals:
  void changed();

 private:
  using Colors = std::array<QColor, roleCount>;
  static Colors colorsOf(const TolvarPalette& palette);
  // Sets current_ to the blend at `t`, where 0 is from_ and 1 is to_.
  void step(double t);

  // Must stay ahead of the next two: members are initialised in declaration order, and both are
  // copied from this one.
  Colors from_;
  Colors to_;
  Colors current_;
  QVariantAnimation* animation_;
};

}  // namespace tolvar
