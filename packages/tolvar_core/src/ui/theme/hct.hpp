#pragma once
/// HCT colour space: CAM16 hue and chroma under the standard viewing conditions, with CIE L* as tone.
/// Tone alone decides luminance, so two colours whose tones differ by 40 or more always contrast
/// at least 3:1 whatever their hues, which is what the colour schemes are built on.

#include <cstdint>

namespace tolvar {

/// An sRGB colour as 0xAARRGGBB.
using Argb = std::uint32_t;

/// Hue in degrees in [0, 360), CAM16 chroma (0 for greys, about 113 at most in sRGB), tone L* in [0, 100].
struct Hct {
  double hue = 0.0;
  double chroma = 0.0;
  double tone = 0.0;
};

/// The HCT coordinates of an sRGB colour; alpha is ignored.
Hct hctFromArgb(Argb argb);

/// The opaque sRGB colour of exactly this hue and tone with the chroma nearest the one asked for:
/// the asked chroma where sRGB reaches it, else the most colourful colour of that hue and tone.
/// Out-of-range arguments are brought into range (hue wraps, tone clamps, negative chroma is grey).
Argb argbFromHct(double hue, double chroma, double tone);

/// L* (0–100) of a relative luminance Y (0–100).
double lstarFromY(double y);

/// Relative luminance Y (0–100) of an L* (0–100).
double yFromLstar(double lstar);

}  // namespace tolvar
