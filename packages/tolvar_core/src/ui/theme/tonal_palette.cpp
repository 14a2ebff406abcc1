/*
 * Reduces either a hue and chroma or a colour to the pair a palette stores; colours are computed
 * later, in tone().
 */
#include "ui/theme/tonal_palette.hpp"

#include <cmath>

namespace tolvar {

TonalPalette TonalPalette::fromHueAndChroma(double hue, double chroma) {
  // fmod keeps the sign: -30 stays -30 here and becomes 330 below. A NaN or infinite hue becomes
  // 0.
  double wrapped = std::isfinite(hue) ? std::fmod(hue, 360.0) : 0.0;
  if (wrapped < 0.0) wrapped += 360.0;
  return TonalPalette(wrapped, chroma > 0.0 ? chroma : 0.0);
}

TonalPalette TonalPalette::fromArgb(Argb argb) {
  const Hct hct = hctFromArgb(argb);
  return TonalPalette(hct.hue, hct.chroma);
}

}  // namespace tolvar
