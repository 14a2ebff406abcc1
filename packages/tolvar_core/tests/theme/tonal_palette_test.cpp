/*
 * Pins TonalPalette to exact ARGB values for blue and for two muted palettes of its hue, then
 * checks how out-of-range hue and chroma are normalised. The colour tests build a palette, either
 * straight from a colour or from a hue and chroma, and pass it with a table of tones to one shared
 * helper. Comparison has no tolerance, so a rounding change of one step in a single channel fails.
 */
#include "ui/theme/tonal_palette.hpp"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

struct ToneCase {
  double tone;
  Argb argb;
};

// EXPECT_EQ doesn't stop at a mismatch, so one run reports every wrong tone. Failures point at
// this loop rather than at the table row, which is why the message names the tone; it is streamed
// before std::hex.
void expectTones(const TonalPalette& palette, std::initializer_list<ToneCase> cases) {
  for (const ToneCase& c : cases)
    EXPECT_EQ(palette.tone(c.tone), c.argb)
        << "tone " << c.tone << ": got " << std::hex << palette.tone(c.tone);
}

// Published tones of pure blue's own palette: the dark tones sit on the gamut edge, the light ones inside.
TEST(TonalPalette, PureBlueMatchesPublishedTones) {
  expectTones(TonalPalette::fromArgb(0xFF0000FF), {{100, 0xFFFFFFFF},
                                                   {95, 0xFFF1EFFF},
                                                   {90, 0xFFE0E0FF},
                                                   {80, 0xFFBEC2FF},
                                                   {70, 0xFF9DA3FF},
                                                   {60, 0xFF7C84FF},
                                                   {50, 0xFF5A64FF},
                                                   {40, 0xFF343DFF},
                                                   {30, 0xFF0000EF},
                                                   {20, 0xFF0001AC},
                                                   {10, 0xFF00006E},
                                                   {0, 0xFF000000}});
}

// Low-chroma palettes at the tones surfaces use; published for blue's hue at chroma 16, and at a
// eighth of blue's chroma.
TEST(TonalPalette, MutedPalettesOfBlueHueMatchPublishedTones) {
  const double blueHue = hctFromArgb(0xFF0000FF).hue;
  // Tone 95 equals the full-chroma blue palette's 0xFFF1EFFF: so near white, the gamut caps both
  // requests at the same colour.
  expectTones(TonalPalette::fromHueAndChroma(blueHue, 16.0), {{95, 0xFFF1EFFF},
                                                              {90, 0xFFE1E0F9},
                                                              {80, 0xFFC5C4DD},
                                                              {50, 0xFF75758B},
                                                              {40, 0xFF5C5D72},
                                                              {20, 0xFF2E2F42},
                                                              {10, 0xFF191A2C}});
  // Less chroma pulls the channels together: at tone 90 blue exceeds red by 14 (0xF1 - 0xE3),
  // against 24 (0xF9 - 0xE1) at chroma 16.
  expectTones(TonalPalette::fromHueAndChroma(blueHue, hctFromArgb(0xFF0000FF).chroma / 8.0),
              {{100, 0xFFFFFFFF},
               {98, 0xFFFBF8FF},
               {96, 0xFFF5F2FF},
               {94, 0xFFEEECFC},
               {92, 0xFFE8E6F6},
               {90, 0xFFE3E1F1},
               {87, 0xFFDAD8E8},
               {24, 0xFF383844},
               {22, 0xFF333440},
               {20, 0xFF2F2F3B},
               {17, 0xFF292935},
               {12, 0xFF1E1F2A},
               {10, 0xFF1A1B26},
               {6, 0xFF12121D},
               {4, 0xFF0D0D18}});
}

TEST(TonalPalette, KeepsHueInRangeAndChromaNonNegative) {
  // Hue wraps by whole turns, -60 + 360 = 300, while chroma is clamped, so -3 becomes 0.
  const TonalPalette wrapped = TonalPalette::fromHueAndChroma(-60.0, -3.0);
  EXPECT_DOUBLE_EQ(wrapped.hue(), 300.0);
  EXPECT_DOUBLE_EQ(wrapped.chroma(), 0.0);
  EXPECT_DOUBLE_EQ(TonalPalette::fromHueAndChroma(420.0, 10.0).hue(), 60.0);
  // Comparing colours shows that the wrapped hue also reaches tone(); chroma must be above zero
  // here, since a grey would hide a wrong hue.
  EXPECT_EQ(TonalPalette::fromHueAndChroma(420.0, 10.0).tone(50),
            TonalPalette::fromHueAndChroma(60.0, 10.0).tone(50));
}

}  // namespace
}  // namespace tolvar
