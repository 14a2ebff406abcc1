#pragma once
/// A tonal palette: one hue and chroma, any tone from 0 (black) to 100 (white).

#include "ui/theme/hct.hpp"

namespace tolvar {

/// The colours of one hue and chroma across the tone range; a small value type.
class TonalPalette {
 public:
  /// The palette of this hue (degrees, wrapped into [0, 360)) and chroma (negative counts as 0).
  static TonalPalette fromHueAndChroma(double hue, double chroma);
  /// The palette of the colour's own hue and chroma.
  static TonalPalette fromArgb(Argb argb);

  /// The colour of this tone (0–100), as colourful as sRGB allows up to the palette's chroma.
  Argb tone(double tone) const { return argbFromHct(hue_, chroma_, tone); }

  double hue() const { return hue_; }
  double chroma() const { return chroma_; }

 private:
  TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}

  double hue_;
  double chroma_;
};

}  // namespace tolvar
