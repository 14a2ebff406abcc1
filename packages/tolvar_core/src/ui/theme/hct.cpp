#include "ui/theme/hct.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>

namespace tolvar {

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// Linear sRGB (0–100) to CIE XYZ with a D65 white of Y = 100; the middle row is relative luminance.
constexpr Mat3 kXyzFromLinearSrgb = {
    {{0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}}};
// CIE XYZ to CAM16's sharpened cone responses.
constexpr Mat3 kConesFromXyz = {
    {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};
// D65 white point in XYZ, Y = 100.
constexpr Vec3 kWhitePoint = {95.047, 100.0, 108.883};
// Standard viewing conditions: an average surround and a mid-grey (L* 50) background.
constexpr double kSurround = 2.0;
constexpr double kBackgroundLstar = 50.0;

// CIE L*a*b* break points: below kEpsilon the L* curve is linear with slope kKappa.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

// Below this chroma, or at the very ends of the tone range, every hue renders as the same grey.
constexpr double kMinChroma = 0.0001;
constexpr double kMinTone = 0.0001;
constexpr double kMaxTone = 99.9999;
// J search: a few rounds reach a luminance within kLuminanceTolerance (Y in 0–100), far below one 8-bit step.
constexpr int kMaxJRounds = 12;
constexpr double kLuminanceTolerance = 1e-5;
// Linear components this far above 100 still round to 255, so such a colour counts as inside sRGB.
constexpr double kGamutSlack = 0.01;
// Halving a cube edge 64 times leaves an interval far below double precision of the result.
constexpr int kBisectionRounds = 64;

Vec3 multiply(const Mat3& m, const Vec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

Mat3 inverse(const Mat3& m) {
  const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  return {{{c00 / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det,
            (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det},
           {c01 / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det,
            (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det},
           {c02 / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det,
            (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det}}};
}

double luminance(const Vec3& linear) {
  return kXyzFromLinearSrgb[1][0] * linear[0] + kXyzFromLinearSrgb[1][1] * linear[1] +
         kXyzFromLinearSrgb[1][2] * linear[2];
}

double wrapDegrees(double degrees) {
  const double wrapped = std::fmod(degrees, 360.0);
  return wrapped < 0.0 ? wrapped + 360.0 : wrapped;
}

// Degrees to turn counter-clockwise from `from` to reach `to`, in [0, 360).
double turnBetween(double from, double to) {
  return wrapDegrees(to - from);
}

double linearized(unsigned component) {
  const double normalized = component / 255.0;
  const double linear =
      normalized <= 0.040449936 ? normalized / 12.92 : std::pow((normalized + 0.055) / 1.055, 2.4);
  return linear * 100.0;
}

unsigned delinearized(double linear) {
  const double normalized = linear / 100.0;
  const double encoded =
      normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
  const double scaled = std::round(encoded * 255.0);
  // NaN fails both comparisons and ends up black rather than undefined.
  if (!(scaled > 0.0)) return 0;
  return scaled >= 255.0 ? 255u : static_cast<unsigned>(scaled);
}

Argb argbFromLinear(const Vec3& linear) {
  return 0xFF000000u | (delinearized(linear[0]) << 16) | (delinearized(linear[1]) << 8) |
         delinearized(linear[2]);
}

Vec3 linearFromArgb(Argb argb) {
  return {linearized((argb >> 16) & 0xFFu), linearized((argb >> 8) & 0xFFu), linearized(argb & 0xFFu)};
}

// The constants CAM16 derives from the viewing conditions, computed once.
struct ViewingConditions {
  Vec3 coneGain{};  // degree-of-adaptation scaling of each cone response
  double fl = 0.0;  // luminance-level adaptation factor
  double n = 0.0;   // background luminance relative to white
  double z = 0.0;
  double nbb = 0.0;
  double c = 0.0;
  double nc = 0.0;
  double aw = 0.0;  // achromatic response of white
  Mat3 xyzFromCones{};
  Mat3 linearSrgbFromXyz{};
};

ViewingConditions makeStandardConditions() {
  ViewingConditions vc;
  // Adapting field luminance of a mid-grey 200 lx scene, in cd/m².
  const double adaptingLuminance = 200.0 / std::numbers::pi * yFromLstar(kBackgroundLstar) / 100.0;
  const double f = 0.8 + kSurround / 10.0;
  vc.c = f >= 0.9 ? std::lerp(0.59, 0.69, (f - 0.9) * 10.0) : std::lerp(0.525, 0.59, (f - 0.8) * 10.0);
  vc.nc = f;
  const double degree =
      std::clamp(f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
  const Vec3 white = multiply(kConesFromXyz, kWhitePoint);
  for (std::size_t i = 0; i < 3; ++i) vc.coneGain[i] = degree * (100.0 / white[i]) + 1.0 - degree;
  const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
  const double k4 = k * k * k * k;
  vc.fl = k4 * adaptingLuminance + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * adaptingLuminance);
  vc.n = yFromLstar(kBackgroundLstar) / kWhitePoint[1];
  vc.z = 1.48 + std::sqrt(vc.n);
  vc.nbb = 0.725 / std::pow(vc.n, 0.2);
  Vec3 whiteResponse{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double factor = std::pow(vc.fl * vc.coneGain[i] * white[i] / 100.0, 0.42);
    whiteResponse[i] = 400.0 * factor / (factor + 27.13);
  }
  vc.aw = (2.0 * whiteResponse[0] + whiteResponse[1] + 0.05 * whiteResponse[2]) * vc.nbb;
  vc.xyzFromCones = inverse(kConesFromXyz);
  vc.linearSrgbFromXyz = inverse(kXyzFromLinearSrgb);
  return vc;
}

const ViewingConditions& standardConditions() {
  static const ViewingConditions conditions = makeStandardConditions();
  return conditions;
}

// CAM16's post-adaptation compression of one cone response, and its inverse.
double compressed(double response, double fl) {
  const double factor = std::pow(fl * std::abs(response) / 100.0, 0.42);
  return std::copysign(400.0 * factor / (factor + 27.13), response);
}

double expanded(double compressedResponse, double fl) {
  const double magnitude = std::abs(compressedResponse);
  // 400 is the compression's asymptote: nothing maps there, so the request is outside any gamut.
  if (magnitude >= 400.0) return std::copysign(HUGE_VAL, compressedResponse);
  const double base = 27.13 * magnitude / (400.0 - magnitude);
  return std::copysign(100.0 / fl * std::pow(base, 1.0 / 0.42), compressedResponse);
}

double eccentricity(double hueRadians) {
  return 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
}

struct HueChroma {
  double hue = 0.0;  // degrees
  double chroma = 0.0;
};

HueChroma camFromLinear(const Vec3& linear) {
  const ViewingConditions& vc = standardConditions();
  const Vec3 cones = multiply(kConesFromXyz, multiply(kXyzFromLinearSrgb, linear));
  Vec3 r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = compressed(vc.coneGain[i] * cones[i], vc.fl);
  const double a = (11.0 * r[0] - 12.0 * r[1] + r[2]) / 11.0;
  const double b = (r[0] + r[1] - 2.0 * r[2]) / 9.0;
  const double u = (20.0 * r[0] + 20.0 * r[1] + 21.0 * r[2]) / 20.0;
  const double achromatic = (40.0 * r[0] + 20.0 * r[1] + r[2]) / 20.0 * vc.nbb;
  const double hueRadians = std::atan2(b, a);
  const double j = 100.0 * std::pow(std::max(achromatic, 0.0) / vc.aw, vc.c * vc.z);
  const double p1 = 50000.0 / 13.0 * eccentricity(hueRadians) * vc.nc * vc.nbb;
  const double t = p1 * std::hypot(a, b) / (u + 0.305);
  const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  return {wrapDegrees(hueRadians * 180.0 / std::numbers::pi), alpha * std::sqrt(j / 100.0)};
}

// Linear sRGB of a CAM16 lightness J, chroma and hue; components may fall outside 0–100 or be non-finite.
Vec3 linearFromCam(double j, double chroma, double hueRadians) {
  const ViewingConditions& vc = standardConditions();
  const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
  const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
  const double p1 = 50000.0 / 13.0 * eccentricity(hueRadians) * vc.nc * vc.nbb;
  const double p2 = vc.aw * std::pow(j / 100.0, 1.0 / (vc.c * vc.z)) / vc.nbb;
  const double hSin = std::sin(hueRadians);
  const double hCos = std::cos(hueRadians);
  const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
  const double a = gamma * hCos;
  const double b = gamma * hSin;
  const Vec3 r = {(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                  (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                  (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
  Vec3 cones{};
  for (std::size_t i = 0; i < 3; ++i) cones[i] = expanded(r[i], vc.fl) / vc.coneGain[i];
  return multiply(vc.linearSrgbFromXyz, multiply(vc.xyzFromCones, cones));
}

bool insideSrgb(const Vec3& linear) {
  return std::all_of(linear.begin(), linear.end(),
                     [](double c) { return c >= 0.0 && c <= 100.0 + kGamutSlack; });  // false for NaN
}

// The colour of the asked hue and chroma at luminance y, when sRGB holds one.
std::optional<Vec3> solveByLightness(double hueRadians, double chroma, double y) {
  // J tracks L* closely, and L* is near 11·√Y over the middle tones: a start a few rounds from the answer.
  double j = std::sqrt(y) * 11.0;
  for (int round = 0; round < kMaxJRounds; ++round) {
    const Vec3 linear = linearFromCam(j, chroma, hueRadians);
    const double found = luminance(linear);
    if (!(found > 0.0) || !std::isfinite(found)) return std::nullopt;
    if (std::abs(found - y) < kLuminanceTolerance) {
      if (insideSrgb(linear)) return linear;
      return std::nullopt;
    }
    // Y grows about as J squared, so scale J by the square root of the luminance ratio, linearised.
    j -= (found - y) * j / (2.0 * found);
  }
  return std::nullopt;
}

// The most colourful sRGB colour of the hue at luminance y: it lies where the plane of that luminance
// cuts the surface of the linear sRGB cube, between the two corners of that cut that flank the hue.
Vec3 mostColourful(double hue, double y) {
  std::array<Vec3, 12> corners{};
  std::array<double, 12> hues{};
  std::size_t count = 0;
  const Vec3& weights = kXyzFromLinearSrgb[1];
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const std::size_t first = (axis + 1) % 3;
    const std::size_t second = (axis + 2) % 3;
    for (const double a : {0.0, 100.0}) {
      for (const double b : {0.0, 100.0}) {
        const double free = (y - weights[first] * a - weights[second] * b) / weights[axis];
        if (free < 0.0 || free > 100.0) continue;
        Vec3 corner{};
        corner[axis] = free;
        corner[first] = a;
        corner[second] = b;
        corners[count] = corner;
        hues[count] = camFromLinear(corner).hue;
        ++count;
      }
    }
  }
  if (count == 0) return {y, y, y};  // unreachable for 0 < y < 100; grey keeps the result defined
  std::size_t left = 0;
  std::size_t right = 0;
  for (std::size_t i = 1; i < count; ++i) {
    if (turnBetween(hues[i], hue) < turnBetween(hues[left], hue)) left = i;
    if (turnBetween(hue, hues[i]) < turnBetween(hue, hues[right])) right = i;
  }
  const Vec3& from = corners[left];
  const Vec3& to = corners[right];
  const double target = turnBetween(hues[left], hue);
  double low = 0.0;
  double high = 1.0;
  for (int round = 0; round < kBisectionRounds; ++round) {
    const double mid = (low + high) / 2.0;
    const Vec3 point = {std::lerp(from[0], to[0], mid), std::lerp(from[1], to[1], mid),
                        std::lerp(from[2], to[2], mid)};
    if (turnBetween(hues[left], camFromLinear(point).hue) <= target)
      low = mid;
    else
      high = mid;
  }
  const double mid = (low + high) / 2.0;
  return {std::lerp(from[0], to[0], mid), std::lerp(from[1], to[1], mid), std::lerp(from[2], to[2], mid)};
}

}  // namespace

double lstarFromY(double y) {
  const double ratio = y / 100.0;
  const double f = ratio > kEpsilon ? std::cbrt(ratio) : (kKappa * ratio + 16.0) / 116.0;
  return 116.0 * f - 16.0;
}

double yFromLstar(double lstar) {
  const double f = (lstar + 16.0) / 116.0;
  const double cubed = f * f * f;
  return 100.0 * (cubed > kEpsilon ? cubed : (116.0 * f - 16.0) / kKappa);
}

Hct hctFromArgb(Argb argb) {
  const Vec3 linear = linearFromArgb(argb);
  const HueChroma cam = camFromLinear(linear);
  return {cam.hue, cam.chroma, lstarFromY(luminance(linear))};
}

Argb argbFromHct(double hue, double chroma, double tone) {
  hue = std::isfinite(hue) ? wrapDegrees(hue) : 0.0;
  tone = std::isnan(tone) ? 0.0 : std::clamp(tone, 0.0, 100.0);
  const double y = yFromLstar(tone);
  if (!(chroma >= kMinChroma) || tone < kMinTone || tone > kMaxTone) {
    const unsigned grey = delinearized(y);
    return 0xFF000000u | (grey << 16) | (grey << 8) | grey;
  }
  if (const auto exact = solveByLightness(hue * std::numbers::pi / 180.0, chroma, y))
    return argbFromLinear(*exact);
  return argbFromLinear(mostColourful(hue, y));
}

}  // namespace tolvar
