#include "ui/theme/hct.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

unsigned red(Argb c) {
  return (c >> 16) & 0xFFu;
}
unsigned green(Argb c) {
  return (c >> 8) & 0xFFu;
}
unsigned blue(Argb c) {
  return c & 0xFFu;
}

bool onSrgbBoundary(Argb c) {
  for (unsigned channel : {red(c), green(c), blue(c)})
    if (channel == 0 || channel == 255) return true;
  return false;
}

double hueDistance(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

// Published values of the reference colour utilities for the sRGB primaries and the greys.
TEST(HctFromArgb, MatchesPublishedCoordinatesOfKnownColours) {
  struct Case {
    Argb argb;
    double hue, chroma, tone;
  };
  const Case cases[] = {
      {0xFFFF0000, 27.408, 113.358, 53.233},
      {0xFF00FF00, 142.139, 108.410, 87.737},
      {0xFF0000FF, 282.788, 87.230, 32.302},
      {0xFFFFFFFF, 209.492, 2.869, 100.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.argb);
    const Hct hct = hctFromArgb(c.argb);
    EXPECT_NEAR(hct.hue, c.hue, 0.01);
    EXPECT_NEAR(hct.chroma, c.chroma, 0.01);
    EXPECT_NEAR(hct.tone, c.tone, 0.01);
  }
  const Hct black = hctFromArgb(0xFF000000);
  EXPECT_NEAR(black.chroma, 0.0, 1e-9);
  EXPECT_NEAR(black.tone, 0.0, 1e-9);
}

TEST(HctFromArgb, IgnoresAlpha) {
  const Hct opaque = hctFromArgb(0xFF3D5AFE);
  const Hct clear = hctFromArgb(0x003D5AFE);
  EXPECT_DOUBLE_EQ(opaque.hue, clear.hue);
  EXPECT_DOUBLE_EQ(opaque.chroma, clear.chroma);
  EXPECT_DOUBLE_EQ(opaque.tone, clear.tone);
}

TEST(ArgbFromHct, BlueAtToneNinetyLosesChromaButKeepsHueAndTone) {
  const Argb argb = argbFromHct(282.788, 87.230, 90.0);
  const Hct hct = hctFromArgb(argb);
  EXPECT_NEAR(hct.hue, 282.239, 0.01);
  EXPECT_NEAR(hct.chroma, 19.144, 0.01);
  EXPECT_NEAR(hct.tone, 90.035, 0.01);
}

// Every sRGB colour is its own HCT solution, so converting there and back must not move it.
TEST(ArgbFromHct, RoundTripsEverySampledSrgbColour) {
  constexpr unsigned kStep = 17;  // 16 levels per channel, 0 and 255 included
  int failures = 0;
  for (unsigned r = 0; r <= 255; r += kStep)
    for (unsigned g = 0; g <= 255; g += kStep)
      for (unsigned b = 0; b <= 255; b += kStep) {
        const Argb argb = 0xFF000000u | (r << 16) | (g << 8) | b;
        const Hct hct = hctFromArgb(argb);
        const Argb back = argbFromHct(hct.hue, hct.chroma, hct.tone);
        if (back != argb && ++failures <= 5) ADD_FAILURE() << std::hex << argb << " came back as " << back;
      }
  EXPECT_EQ(failures, 0);
}

// The solver's contract over a grid: the tone is met, the hue is kept, and chroma only falls short
// where sRGB runs out, that is, on the surface of the RGB cube.
TEST(ArgbFromHct, KeepsToneAndHueAndReachesChromaOrTheGamutEdge) {
  for (double hue = 15.0; hue < 360.0; hue += 30.0) {
    for (double chroma = 0.0; chroma <= 100.0; chroma += 10.0) {
      for (double tone = 20.0; tone <= 80.0; tone += 10.0) {
        SCOPED_TRACE(testing::Message() << "hue " << hue << " chroma " << chroma << " tone " << tone);
        const Argb argb = argbFromHct(hue, chroma, tone);
        const Hct hct = hctFromArgb(argb);
        EXPECT_EQ(argb >> 24, 0xFFu);
        EXPECT_NEAR(hct.tone, tone, 0.5);
        if (chroma > 0.0) {
          EXPECT_LE(hueDistance(hct.hue, hue), 4.0);
        }
        EXPECT_LE(hct.chroma, chroma + 2.5);
        if (hct.chroma < chroma - 2.5) {
          EXPECT_TRUE(onSrgbBoundary(argb));
        }
      }
    }
  }
}

TEST(ArgbFromHct, BringsOutOfRangeArgumentsIntoRange) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(argbFromHct(120.0, 40.0, 150.0), 0xFFFFFFFFu);
  EXPECT_EQ(argbFromHct(120.0, 40.0, -3.0), 0xFF000000u);
  EXPECT_EQ(argbFromHct(120.0, 40.0, kNaN), 0xFF000000u);
  EXPECT_EQ(argbFromHct(120.0 + 720.0, 40.0, 50.0), argbFromHct(120.0, 40.0, 50.0));
  EXPECT_EQ(argbFromHct(-240.0, 40.0, 50.0), argbFromHct(120.0, 40.0, 50.0));

  // No chroma, negative or unknown chroma: the grey of that tone.
  const Argb grey = argbFromHct(120.0, 0.0, 50.0);
  EXPECT_EQ(red(grey), green(grey));
  EXPECT_EQ(green(grey), blue(grey));
  EXPECT_EQ(argbFromHct(120.0, -5.0, 50.0), grey);
  EXPECT_EQ(argbFromHct(120.0, kNaN, 50.0), grey);
  EXPECT_EQ(argbFromHct(kNaN, 0.0, 50.0), grey);

  // Unbounded chroma: the most colourful colour of that hue and tone.
  const Argb vivid = argbFromHct(120.0, kInf, 50.0);
  EXPECT_EQ(vivid, argbFromHct(120.0, 1000.0, 50.0));
  EXPECT_TRUE(onSrgbBoundary(vivid));
  EXPECT_NEAR(hctFromArgb(vivid).tone, 50.0, 0.5);
}

TEST(Lstar, ConvertsLuminanceBothWays) {
  struct Case {
    double y, lstar;
  };
  // 0.8856 % is where the L* curve turns from linear to cube root.
  const Case cases[] = {{0.0, 0.0}, {0.8856, 8.0}, {18.418651851244416, 50.0}, {100.0, 100.0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(lstarFromY(c.y), c.lstar, 1e-3) << c.y;
    EXPECT_NEAR(yFromLstar(c.lstar), c.y, 1e-3) << c.lstar;
  }
  for (double lstar = 0.0; lstar <= 100.0; lstar += 2.5)
    EXPECT_NEAR(lstarFromY(yFromLstar(lstar)), lstar, 1e-9);
}

}  // namespace
}  // namespace tolvar
