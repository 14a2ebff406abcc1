/*
 * Turns a photo's or video's metadata inventory into the lines a person reads: a short summary
 * and, below it, the entries by group. photoDetails walks the items once; each is offered to
 * Summary, which collects candidates per line, and then becomes a listed line through itemLabel
 * and itemValue. For EXIF items the value goes through decodedExifValue, which picks a decoder by
 * directory; a decoder that finds no meaning returns nothing and the stored text or a size note is
 * shown instead. Summary must see all items first, then finish(), then items(), because later
 * sources only fill what earlier ones left open.
 */
#include "photo_details.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "logic/movie/movie_items.hpp"

namespace clarvo {
namespace {

// EXIF tags decoded here, by directory.
namespace tag {
// These are compared with InventoryItem::tag only after the item's group is known, since a number
// means something only within its own directory.
constexpr std::uint16_t compression = 0x0103, make = 0x010F, model = 0x0110, orientation = 0x0112,
                        resolutionUnit = 0x0128, software = 0x0131, dateTime = 0x0132, artist = 0x013B,
                        hostComputer = 0x013C, thumbnail = 0x0201, copyright = 0x8298, exposureTime = 0x829A,
                        fNumber = 0x829D, exposureProgram = 0x8822, iso = 0x8827, exifVersion = 0x9000,
                        dateTimeOriginal = 0x9003, dateTimeDigitized = 0x9004, offsetTime = 0x9010,
                        offsetTimeOriginal = 0x9011, offsetTimeDigitized = 0x9012, components = 0x9101,
                        shutterSpeed = 0x9201, aperture = 0x9202, brightness = 0x9203, exposureBias = 0x9204,
                        maxAperture = 0x9205, subjectDistance = 0x9206, meteringMode = 0x9207, flash = 0x9209,
                        focalLength = 0x920A, xpAuthor = 0x9C9D, flashpixVersion = 0xA000,
                        colorSpace = 0xA001, exposureMode = 0xA402, whiteBalance = 0xA403,
                        focalLength35 = 0xA405, imageUniqueId = 0xA420, ownerName = 0xA430,
                        bodySerial = 0xA431, lensSpec = 0xA432, lensMake = 0xA433, lensModel = 0xA434,
                        lensSerial = 0xA435, yCbCrPositioning = 0x0213, lightSource = 0x9208,
                        fileSource = 0xA300, sceneType = 0xA301, customRendered = 0xA401,
                        sceneCaptureType = 0xA406, gainControl = 0xA407, contrast = 0xA408,
                        saturation = 0xA409, sharpness = 0xA40A;
// The GPS directory numbers its tags from 0 again.
constexpr std::uint16_t gpsVersion = 0x0000, gpsLatitudeRef = 0x0001, gpsLatitude = 0x0002,
                        gpsLongitudeRef = 0x0003, gpsLongitude = 0x0004, gpsAltitudeRef = 0x0005,
                        gpsAltitude = 0x0006, gpsTimeStamp = 0x0007, gpsTrack = 0x000F,
                        gpsImgDirection = 0x0011, gpsDestLatitude = 0x0014, gpsDestLongitude = 0x0016,
                        gpsDestBearing = 0x0018;
// The same number as gpsLatitude: decodedExifValue tells the two apart by group before it looks at
// the tag.
constexpr std::uint16_t interopVersion = 0x0002;
}  // namespace tag

// Used in both directions: it joins values for display and is also the separator putList splits
// XMP lists at, so changing it changes how those lists are read.
constexpr std::string_view kJoin = ", ";
// Different values one summary line names at most: a hostile file's hundred authors stay one line.
constexpr std::size_t kMaxParts = 3;

/// `value` rounded to at most `decimals` places, trailing zeros dropped, with the language's decimal
/// mark; integers only, so no C locale reaches the digits.
std::string decimal(const AppStrings& strings, double value, int decimals) {
  // The limit keeps the scaled value within 64 bits: just under 1e12 with four decimals is about
  // 1e16. NaN and infinity end here too, before llround could see them.
  if (!std::isfinite(value) || std::fabs(value) >= 1e12) return "?";
  // Fixed-point form of the number: 2.8 with two decimals becomes 280, which splits into 2 and 80,
  // and dropping the trailing zero gives "2.8".
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const std::int64_t scaled = std::llround(std::fabs(value) * static_cast<double>(scale));
  // The sign is written only if something is left after rounding: -0.04 with one decimal gives
  // "0", not "-0".
  std::string text = (value < 0 && scaled != 0 ? "-" : "") + std::to_string(scaled / scale);
  if (const std::int64_t fraction = scaled % scale; fraction != 0) {
    std::string digits = std::to_string(fraction);
    // Puts back the zeros lost in the conversion: 1.05 leaves a fraction of 5, which must read
    // "05". The fraction is below scale, so the subtraction cannot wrap, and it is not 0, so the
    // loop after it stops at a digit.
    digits.insert(0, static_cast<std::size_t>(decimals) - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    text += std::string(strings.decimalSeparator()) + digits;
  }
  return text;
}

/// An exposure time as a photographer writes it: "1/125 s", "0.5 s" for a half second that is no
/// simple fraction, "2 s".
std::string exposureText(const AppStrings& strings, double seconds) {
  // Zero, negative times and times of a second or more skip the fraction form, which also keeps
  // the division away from 0.
  if (seconds > 0 && seconds < 1) {
    const double inverse = 1 / seconds;
    const double whole = std::round(inverse);
    // Under a quarter second the fraction is used even when it is rounded. From there up, the
    // inverse must lie within 1% of a whole number: 0.3333 gives 3.0003 and reads "1/3 s", while
    // 0.4 gives 2.5 and falls through to "0.4 s".
    if (seconds < 0.25 || std::fabs(inverse - whole) < 0.01 * whole)
      return "1/" + decimal(strings, whole, 0) + " s";
  }
  return decimal(strings, seconds, 1) + " s";
}

// Phones give f/1.85 and 6.81 mm: two decimals keep what the lens says.
std::string apertureText(const AppStrings& strings, double fNumber) {
  return "f/" + decimal(strings, fNumber, 2);
}

std::string millimetres(const AppStrings& strings, double mm) {
  return decimal(strings, mm, 2) + " mm";
}

// True when at least `count` numbers exist and the first `count` are finite; callers rely on it
// before they index the vector.
bool finite(const std::vector<double>& numbers, std::size_t count) {
  if (numbers.size() < count) return false;
  for (std::size_t i = 0; i < count; ++i)
    if (!std::isfinite(numbers[i])) return false;
  return true;
}

/// A small whole code (an orientation, a mode); absent when it is no such number.
std::optional<int> codeOf(const InventoryItem& item) {
  if (!finite(item.numbers, 1)) return std::nullopt;
  const double v = item.numbers.front();
  // The upper end is 65535 because 0xFFFF is itself a code, for an uncalibrated colour space. The
  // range is checked before the cast so that the conversion to int is defined; 1.5 is refused by
  // the floor test.
  if (v < 0 || v > 65535 || v != std::floor(v)) return std::nullopt;
  return static_cast<int>(v);
}

// An empty word counts as no decoding, so itemValue falls back to the stored value instead of
// showing a blank.
std::optional<std::string> word(std::string_view w) {
  return w.empty() ? std::nullopt : std::optional<std::string>(w);
}

std::optional<std::string> flashText(const DetailWords& words, int code) {
  // Bit fields of one EXIF number; the mode takes two bits and must be masked and compared as a
  // whole. For example 0x59 is fired (0x01), automatic mode (0x18) and red-eye (0x40).
  constexpr int kFired = 0x01, kModeMask = 0x18, kModeOn = 0x08, kModeOff = 0x10, kModeAuto = 0x18,
                kNoFunction = 0x20, kRedEye = 0x40;
  // "No flash" is said only when the fired bit is clear; if both bits are set, the firing is
  // reported and the text goes on as usual.
  if ((code & kNoFunction) && !(code & kFired)) return std::string(words.flashNone);
  std::string text(code & kFired ? words.flashFired : words.flashNotFired);
  switch (code & kModeMask) {
    case kModeOn:
      text += std::string(kJoin) + std::string(words.flashAlwaysOn);
      break;
    case kModeOff:
      text += std::string(kJoin) + std::string(words.flashOff);
      break;
    case kModeAuto:
      text += std::string(kJoin) + std::string(words.flashAutoMode);
      break;
    // Mode 0 says nothing about the setting, so no word is added.
    default:
      break;
  }
  if (code & kRedEye) text += std::string(kJoin) + std::string(words.flashRedEye);
  return text;
}

/// "24–70 mm f/2.8–4" from the four numbers of a lens specification (unknown parts are 0/0).
std::optional<std::string> lensSpecText(const AppStrings& strings, const std::vector<double>& n) {
  // Without a positive shortest focal length there is nothing to show; the other three numbers may
  // be missing (not finite) and just shorten the text.
  if (n.size() < 4 || !std::isfinite(n[0]) || n[0] <= 0) return std::nullopt;
  std::string text = decimal(strings, n[0], 1);
  // The second length appears only when it is larger, so a fixed lens given as 50 and 50 reads "50
  // mm". A NaN fails the test and is left out as well.
  if (std::isfinite(n[1]) && n[1] > n[0]) text += "\u2013" + decimal(strings, n[1], 1);
  text += " mm";
  if (std::isfinite(n[2]) && n[2] > 0) {
    text += " " + apertureText(strings, n[2]);
    // The f-number at the long end follows the same rule: 2.8 and 2.8 give a single "f/2.8".
    if (std::isfinite(n[3]) && n[3] > n[2]) text += "\u2013" + decimal(strings, n[3], 1);
  }
  return text;
}

/// "0230" as "2.30": the EXIF and Flashpix versions are four digits.
std::optional<std::string> versionText(std::string_view v) {
  if (v.size() != 4) return std::nullopt;
  for (const char c : v)
    if (c < '0' || c > '9') return std::nullopt;
  // Only one leading zero is dropped: "0230" has the major part "2", while "1000" would keep "10"
  // and read "10.00".
  const std::string_view major = v[0] == '0' ? v.substr(1, 1) : v.substr(0, 2);
  return std::string(major) + "." + std::string(v.substr(2));
}

// Cuts the fraction off instead of rounding, so 59.9 seconds stay "59" and never become "60". The
// caller has already checked the range.
std::string twoDigits(double v) {
  const auto n = static_cast<int>(v);
  return (n < 10 ? "0" : "") + std::to_string(n);
}

/// 52° 31′ 12.2″ from degrees, minutes and seconds.
std::optional<std::string> dmsText(const AppStrings& strings, const std::vector<double>& n) {
  // Negative parts are refused: south and west are told by the separate reference tag, not by a
  // sign.
  if (!finite(n, 3) || n[0] < 0 || n[1] < 0 || n[2] < 0) return std::nullopt;
  // Degrees and minutes keep up to four decimals because the fraction may sit there and not in the
  // seconds: 52, 31.2033, 0 gives 52° 31.2033′ 0″.
  return decimal(strings, n[0], 4) + "\u00B0 " + decimal(strings, n[1], 4) + "\u2032 " +
         decimal(strings, n[2], 2) + "\u2033";
}

/// `list[code - first]`, absent for a code outside the list.
template <std::size_t N>
std::optional<std::string> listed(const std::array<std::string_view, N>& list, std::optional<int> code,
                                  int first = 0) {
  // `first` is the code of entry 0: with first = 1, code 1 reads entry 0 and code 0 is absent. A
  // code past the end of the list is absent too.
  if (!code || *code < first || *code - first >= static_cast<int>(N)) return std::nullopt;
  return word(list[static_cast<std::size_t>(*code - first)]);
}

/// The light a white balance was set for: EXIF LightSource.
std::optional<std::string> lightSourceText(const AppStrings& strings, int code) {
  const WindowWords& words = strings.windowWords();
  // Codes 1 to 4 and 9 to 16 in order, then ISO studio tungsten.
  constexpr int kWordCodes[] = {1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16, 24};
  // The position in kWordCodes is the index into words.lightSource, so both lists must keep the
  // same order: code 9 stands fifth and takes entry 4.
  for (std::size_t i = 0; i < std::size(kWordCodes); ++i)
    if (code == kWordCodes[i]) return word(words.lightSource[i]);
  // Codes 17, 18 and 19 become the letters A, B and C in the translated phrase.
  if (code >= 17 && code <= 19)
    return replaced(words.standardLight, "{x}", std::string(1, char('A' + code - 17)));
  // The CIE daylight illuminants are named the same in every language.
  switch (code) {
    case 0:
      return word(strings.detailWords().meteringMode[0]);  // unknown
    case 20:
      return std::string("D55");
    case 21:
      return std::string("D65");
    case 22:
      return std::string("D75");
    case 23:
      return std::string("D50");
    case 255:
      return word(strings.detailWords().meteringOther);
    default:
      return std::nullopt;
  }
}

// Serves both the main image directory and the thumbnail's, which share these tags. No result
// means the caller shows the value as stored.
std::optional<std::string> decodeImage(const AppStrings& strings, const InventoryItem& item) {
  const DetailWords& words = strings.detailWords();
  const auto code = codeOf(item);
  switch (item.tag) {
    case tag::yCbCrPositioning:
      return listed(strings.windowWords().yCbCrPositioning, code, 1);
    case tag::orientation:
      // Codes run from 1 to 8 and the words from 0 to 7, hence the shift by one.
      if (code && *code >= 1 && *code <= 8) return word(words.orientation[*code - 1]);
      return std::nullopt;
    case tag::resolutionUnit:
      // Comparing the optional with a number is false when it is empty, so these cases need no
      // separate check for a missing code.
      if (code == 2) return word(words.unitInches);
      if (code == 3) return word(words.unitCentimetres);
      return std::nullopt;
    case tag::compression:
      if (code == 6 || code == 7) return std::string("JPEG");
      return std::nullopt;
    case tag::dateTime:
      return momentText(item.value);
    default:
      return std::nullopt;
  }
}

std::optional<std::string> decodePhoto(const AppStrings& strings, const InventoryItem& item) {
  const DetailWords& words = strings.detailWords();
  const WindowWords& more = strings.windowWords();
  const auto code = codeOf(item);
  // `v` is 0 when there is no usable number, and 0 can also be a real value; each case that uses
  // `v` therefore tests `number` first.
  const bool number = finite(item.numbers, 1);
  const double v = number ? item.numbers.front() : 0;
  switch (item.tag) {
    case tag::exposureTime:
      if (number && v > 0) return exposureText(strings, v);
      return std::nullopt;
    case tag::shutterSpeed:  // APEX: time is 2^-value
      // The bound keeps the power of two in a sane range. A stored 6.97 gives 2^-6.97, about
      // 1/125.4, and exposureText writes "1/125 s".
      if (number && std::fabs(v) < 64) return exposureText(strings, std::exp2(-v));
      return std::nullopt;
    case tag::fNumber:
      if (number && v > 0) return apertureText(strings, v);
      return std::nullopt;
    case tag::aperture:  // APEX: f-number is 2^(value/2)
    case tag::maxAperture:
      // A stored 4 gives 2^2, so "f/4"; a stored 3 gives 2^1.5 = 2.828, so "f/2.83".
      if (number && v >= 0 && v < 64) return apertureText(strings, std::exp2(v / 2));
      return std::nullopt;
    case tag::brightness:
      if (number) return decimal(strings, v, 2) + " EV";
      return std::nullopt;
    case tag::exposureBias:
      // decimal writes only a minus, so the plus of a positive correction is added here: 0.33
      // reads "+0.3 EV". Zero gets no sign.
      if (number) return (v > 0 ? "+" : "") + decimal(strings, v, 1) + " EV";
      return std::nullopt;
    case tag::subjectDistance:
      if (number && v > 0) return decimal(strings, v, 2) + " m";
      return std::nullopt;
    case tag::iso:
      if (number) return "ISO " + decimal(strings, v, 0);
      return std::nullopt;
    case tag::focalLength:
    case tag::focalLength35:
      if (number && v > 0) return millimetres(strings, v);
      return std::nullopt;
    case tag::exposureProgram:
      // Code 0 is a valid entry here, and the size of the word list is the only upper limit;
      // codeOf has already ruled out negative numbers.
      if (code && *code < static_cast<int>(words.exposureProgram.size()))
        return word(words.exposureProgram[static_cast<std::size_t>(*code)]);
      return std::nullopt;
    case tag::meteringMode:
      // 255 lies outside the word list and would be refused by the bounds test, so it is handled
      // first.
      if (code == 255) return word(words.meteringOther);
      if (code && *code < static_cast<int>(words.meteringMode.size()))
        return word(words.meteringMode[static_cast<std::size_t>(*code)]);
      return std::nullopt;
    case tag::flash:
      if (code) return flashText(words, *code);
      return std::nullopt;
    case tag::whiteBalance:
      if (code == 0) return word(words.wordAuto);
      if (code == 1) return word(words.wordManual);
      return std::nullopt;
    case tag::exposureMode:
      if (code == 0) return word(words.wordAuto);
      if (code == 1) return word(words.wordManual);
      if (code == 2) return word(words.autoBracket);
      return std::nullopt;
    case tag::colorSpace:
      if (code == 1) return std::string("sRGB");
      if (code == 2) return std::string("Adobe RGB");
      // The largest code codeOf lets through; lowering its limit would lose this value.
      if (code == 0xFFFF) return word(words.uncalibrated);
      return std::nullopt;
    case tag::components: {
      // Each byte names one channel of a pixel, in order; 0 ends the list.
      static constexpr std::array<std::string_view, 7> kChannels = {"", "Y", "Cb", "Cr", "R", "G", "B"};
      std::string text;
      // The numbers 1, 2, 3, 0 give "Y Cb Cr". A number past the channel list drops the whole
      // text, so no partly decoded order is shown; a list that starts with 0 gives nothing.
      for (const double c : item.numbers) {
        if (c == 0) break;
        if (c < 0 || c >= kChannels.size()) return std::nullopt;
        if (!text.empty()) text += ' ';
        text += kChannels[static_cast<std::size_t>(c)];
      }
      return text.empty() ? std::nullopt : std::optional<std::string>(text);
    }
    case tag::exifVersion:
    case tag::flashpixVersion:
      return versionText(item.value);
    case tag::dateTimeOriginal:
    case tag::dateTimeDigitized:
      return momentText(item.value);
    case tag::lensSpec:
      return lensSpecText(strings, item.numbers);
    case tag::lightSource:
      if (code) return lightSourceText(strings, *code);
      return std::nullopt;
    case tag::sceneCaptureType:
      return listed(more.sceneCaptureType, code);
    case tag::contrast:
    case tag::sharpness:
      // The order of the words is the order of the codes 0, 1, 2. Saturation below has the same
      // shape but its own words.
      return listed(std::array{more.normal, more.soft, more.hard}, code);
    case tag::saturation:
      return listed(std::array{more.normal, more.low, more.high}, code);
    case tag::gainControl:
      return listed(more.gainControl, code);
    case tag::customRendered:
      return listed(more.customRendered, code);
    case tag::fileSource:
      return listed(more.fileSource, code, 1);
    case tag::sceneType:
      if (code == 1) return word(more.directlyPhotographed);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::string_view hemisphereWord(const AppStrings& strings, Hemisphere h) {
  switch (h) {
    case Hemisphere::south:
      return strings.hemisphereSouth();
    case Hemisphere::east:
      return strings.hemisphereEast();
    case Hemisphere::west:
      return strings.hemisphereWest();
    case Hemisphere::north:
      // North leaves the switch and is returned at the end, so the function has a result for any
      // value of the enum.
      break;
  }
  return strings.hemisphereNorth();
}

std::optional<std::string> decodeGps(const AppStrings& strings, const InventoryItem& item) {
  const DetailWords& words = strings.detailWords();
  const auto code = codeOf(item);
  const bool number = finite(item.numbers, 1);
  const double v = number ? item.numbers.front() : 0;
  switch (item.tag) {
    case tag::gpsVersion: {
      if (item.numbers.empty() || !finite(item.numbers, item.numbers.size())) return std::nullopt;
      std::string text;
      for (const double n : item.numbers) text += (text.empty() ? "" : ".") + decimal(strings, n, 0);
      return text;
    }
    case tag::gpsLatitudeRef:
    case tag::gpsLongitudeRef: {
      // The letter has to fit the tag: an "E" in the latitude reference is not translated and
      // stays as stored.
      const bool latitude = item.tag == tag::gpsLatitudeRef;
      if (item.value.size() != 1) return std::nullopt;
      const char c = item.value.front();
      if (latitude && (c == 'N' || c == 'S'))
        return std::string(hemisphereWord(strings, c == 'N' ? Hemisphere::north : Hemisphere::south));
      if (!latitude && (c == 'E' || c == 'W'))
        return std::string(hemisphereWord(strings, c == 'E' ? Hemisphere::east : Hemisphere::west));
      return std::nullopt;
    }
    case tag::gpsLatitude:
    case tag::gpsLongitude:
    case tag::gpsDestLatitude:
    case tag::gpsDestLongitude:
      return dmsText(strings, item.numbers);
    case tag::gpsAltitudeRef:
      if (code == 0) return word(words.aboveSeaLevel);
      if (code == 1) return word(words.belowSeaLevel);
      return std::nullopt;
    case tag::gpsAltitude:
      // Height is stored without a sign and gpsAltitudeRef says above or below sea level, so a
      // negative number is not decoded.
      if (number && v >= 0) return decimal(strings, v, 1) + " m";
      return std::nullopt;
    case tag::gpsTimeStamp:
      // The finite check comes first because it guarantees the three elements read after it. Here
      // `v` is the hour; seconds may go up to just under 61 to let a leap second through.
      if (!finite(item.numbers, 3) || v < 0 || v >= 24 || item.numbers[1] < 0 || item.numbers[1] >= 60 ||
          item.numbers[2] < 0 || item.numbers[2] >= 61)
        return std::nullopt;
      // Hours, minutes and seconds of 12, 5 and 9.7 read "12:05:09 UTC".
      return twoDigits(v) + ":" + twoDigits(item.numbers[1]) + ":" + twoDigits(item.numbers[2]) + " UTC";
    case tag::gpsTrack:
    case tag::gpsImgDirection:
    case tag::gpsDestBearing:
      // Both ends count, so a bearing of exactly 360 is shown and not turned into 0.
      if (number && v >= 0 && v <= 360) return decimal(strings, v, 1) + "\u00B0";
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

/// The part of an XMP path that names the property: "stEvt:softwareAgent" of
/// "xmpMM:History/stEvt:softwareAgent".
std::string_view lastStep(std::string_view path) {
  // A path without a slash is its own last step.
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Ignores case for the ASCII letters only and without the C locale; other bytes must be equal, so
// accented letters in different case do not match.
bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Removes plain spaces only, not tabs or line ends. The result points into the caller's text and
// lives no longer than that does.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

/// What leads the card, gathered from every group: the first EXIF, XMP, IPTC or PNG source of each
/// line, values that say the same thing once.
class Summary {
 public:
  // An unscoped enum because its values index values_ and offsets_ directly; lineCount sizes both
  // arrays and has to stay last.
  enum Line {
    camera,
    lens,
    cameraSerial,
    lensSerial,
    imageId,
    owner,
    author,
    copyright,
    software,
    computer,
    history,
    taken,
    digitised,
    modified,
    position,
    altitude,
    place,
    lineCount
  };

  // Only non-empty text takes part, so binary and compressed values never reach the summary. GPS
  // items fall to the default: the position comes from the GpsPosition given to items().
  void take(const InventoryItem& item) {
    if (item.form != InventoryValueForm::text || item.value.empty()) return;
    switch (item.group) {
      case InventoryGroup::exifImage:
      case InventoryGroup::exifPhoto:
        takeExif(item);
        break;
      case InventoryGroup::xmp:
        takeXmp(item);
        break;
      case InventoryGroup::iptc:
        takeIptc(item);
        break;
      case InventoryGroup::pngText:
        takePng(item);
        break;
      case InventoryGroup::movie:
        takeMovie(item);
        break;
      default:
        break;
    }
  }

  // Call it after finish(). The order of the add calls is the order on the card, and a line
  // without a value is left out altogether.
  std::vector<DetailItem> items(const AppStrings& strings, const std::optional<GpsPosition>& gps) {
    const DetailWords& w = strings.detailWords();
    std::vector<DetailItem> out;
    auto add = [&](std::string_view key, std::string_view label, std::string value) {
      if (!value.empty())
        out.push_back(
            {std::string(kSummaryGroup), std::string(key), std::string(label), visibleText(value), true});
    };
    // Only the first make and the first model are paired; further ones are not shown, because
    // nothing tells which make belongs to which model.
    const auto makeOf = [&](const Parts& make, const Parts& model) {
      return cameraText(make.empty() ? "" : make.front(), model.empty() ? "" : model.front());
    };
    add("camera", strings.labelCamera(), makeOf(makes_, values_[camera]));
    std::string lensName = makeOf(lensMakes_, values_[lens]);
    // The focal range and aperture stand in only when neither a lens make nor a lens model is
    // known.
    if (lensName.empty()) lensName = lensSpec_;
    add("lens", w.labelLens, lensName);
    add("cameraSerial", w.labelCameraSerial, joined(cameraSerial));
    add("lensSerial", w.labelLensSerial, joined(lensSerial));
    add("imageId", w.labelImageId, joined(imageId));
    add("owner", w.labelOwner, joined(owner));
    add("author", w.labelAuthor, joined(author));
    add("copyright", w.labelCopyright, joined(copyright));
    add("software", w.labelSoftware, joined(software));
    add("computer", w.labelComputer, joined(computer));
    add("history", w.labelHistory, joined(history));
    // A moment the same as the one before says nothing new: most cameras write one moment three times.
    const std::string whenTaken = moment(taken), whenDigitised = moment(digitised),
                      whenModified = moment(modified);
    add("taken", strings.labelDate(), whenTaken);
    // The finished texts are compared, not the raw ones, so "2024:05:01 10:00:00" and
    // "2024-05-01T10:00:00" count as the same moment. A different or missing zone makes them
    // differ and both lines appear.
    if (whenDigitised != whenTaken) add("digitised", w.labelDigitised, whenDigitised);
    if (whenModified != whenTaken && whenModified != whenDigitised)
      add("modified", w.labelModified, whenModified);
    if (gps) {
      std::string at;
      for (const auto* part : {&gps->latitude, &gps->longitude}) {
        // Latitude and longitude are separate optionals; if one is missing, the other is shown
        // alone and without a separator.
        if (!*part) continue;
        if (!at.empty()) at += kJoin;
        at += strings.coordinate((*part)->degrees, hemisphereWord(strings, (*part)->hemisphere));
      }
      add("position", strings.labelPosition(), at);
      if (gps->altitudeMetres)
        add("altitude", strings.labelAltitude(), decimal(strings, *gps->altitudeMetres, 0) + " m");
    }
    std::string where;
    // Runs from the narrowest part to the widest, as places_ is laid out; empty parts leave no
    // stray separator.
    for (const auto& part : places_) {
      for (const auto& name : part) {
        if (!where.empty()) where += kJoin;
        where += name;
      }
    }
    add("place", w.labelPlace, where);
    return out;
  }

  // The first specification wins. It arrives by its own way because photoDetails builds it from
  // the item's numbers, which take() does not read.
  void setLensSpec(std::string spec) {
    if (lensSpec_.empty()) lensSpec_ = std::move(spec);
  }

 private:
  using Parts = std::vector<std::string>;

  void put(Line line, std::string_view value) { putIn(values_[line], value); }
  /// An XMP list arrives joined with ", ": its members are compared one by one.
  void putList(Line line, std::string_view value) {
    // "A, B" yields "A", then "B", and ends as `from` passes the size. Without the min, a missing
    // separator would leave `at` at npos and the next step would overflow. Empty members are
    // dropped by putIn.
    for (std::size_t from = 0; from <= value.size();) {
      const std::size_t at = std::min(value.find(kJoin, from), value.size());
      put(line, value.substr(from, at - from));
      from = at + kJoin.size();
    }
  }
  // Shared by all lines that keep several values: trims, skips empty text, refuses exact repeats
  // and ignores whatever comes after kMaxParts. Case counts, so two spellings of a name both stay.
  static void putIn(Parts& parts, std::string_view value) {
    value = trimmed(value);
    if (value.empty() || parts.size() >= kMaxParts) return;
    for (const auto& p : parts)
      if (p == value) return;
    parts.emplace_back(value);
  }
  /// A moment keeps its first source; the EXIF offset from UTC joins it when it comes later.
  void putMoment(Line line, std::string_view value) {
    if (values_[line].empty()) put(line, value);
  }
  // Kept apart from the moment because the offset is a tag of its own and may be read before or
  // after the date; moment() brings the two together.
  void putOffset(Line line, std::string_view offset) {
    if (offsets_[line].empty()) offsets_[line] = std::string(trimmed(offset));
  }
  std::string joined(Line line) const {
    std::string text;
    for (const auto& v : values_[line]) {
      if (!text.empty()) text += kJoin;
      text += v;
    }
    return text;
  }
  std::string moment(Line line) const {
    if (values_[line].empty()) return {};
    // A date that momentText takes for an unset clock becomes an empty string, and add() then
    // leaves the line out.
    return momentText(values_[line].front(), offsets_[line]).value_or("");
  }

  // Tags of the image and photo directories share one switch, as their numbers here do not clash.
  // Values go in with put and not putList, so a comma inside an EXIF text does not split it.
  void takeExif(const InventoryItem& item) {
    switch (item.tag) {
      case tag::make:
        putIn(makes_, item.value);
        break;
      case tag::model:
        put(camera, item.value);
        break;
      case tag::lensMake:
        putIn(lensMakes_, item.value);
        break;
      case tag::lensModel:
        put(lens, item.value);
        break;
      case tag::bodySerial:
        put(cameraSerial, item.value);
        break;
      case tag::lensSerial:
        put(lensSerial, item.value);
        break;
      case tag::imageUniqueId:
        put(imageId, item.value);
        break;
      case tag::ownerName:
        put(owner, item.value);
        break;
      case tag::artist:
      case tag::xpAuthor:
        put(author, item.value);
        break;
      case tag::copyright:
        put(copyright, item.value);
        break;
      case tag::software:
        put(software, item.value);
        break;
      case tag::hostComputer:
        put(computer, item.value);
        break;
      case tag::dateTimeOriginal:
        putMoment(taken, item.value);
        break;
      case tag::dateTimeDigitized:
        putMoment(digitised, item.value);
        break;
      case tag::dateTime:
        // Counts as the time of change only in the image directory; the same number found in the
        // photo directory is ignored.
        if (item.group == InventoryGroup::exifImage) putMoment(modified, item.value);
        break;
      case tag::offsetTimeOriginal:
        putOffset(taken, item.value);
        break;
      case tag::offsetTimeDigitized:
        putOffset(digitised, item.value);
        break;
      case tag::offsetTime:
        putOffset(modified, item.value);
        break;
      default:
        break;
    }
  }

  void takeXmp(const InventoryItem& item) {
    const std::string_view name = item.name;
    // Only the history rule needs the last step; the other rules compare the full path.
    const std::string_view step = lastStep(name);
    struct Rule {
      std::string_view property;
      Line line;
    };
    // Maps properties to lines where several sources may add up. Which value comes first depends
    // on the order of the inventory, not on the order of this table.
    static constexpr Rule kRules[] = {
        {"tiff:Model", camera},
        {"exifEX:LensModel", lens},
        {"aux:Lens", lens},
        {"aux:SerialNumber", cameraSerial},
        {"exifEX:BodySerialNumber", cameraSerial},
        {"aux:LensSerialNumber", lensSerial},
        {"exifEX:LensSerialNumber", lensSerial},
        {"exif:ImageUniqueID", imageId},
        {"exifEX:ImageUniqueID", imageId},
        {"xmpMM:DocumentID", imageId},
        {"xmpMM:OriginalDocumentID", imageId},
        {"exifEX:CameraOwnerName", owner},
        {"aux:OwnerName", owner},
        {"dc:creator", author},
        {"dc:rights", copyright},
        {"xmp:CreatorTool", software},
    };
    // Makes go in whole, without splitting at commas, because only the first one is used to build
    // the camera name.
    if (name == "tiff:Make") return putIn(makes_, item.value);
    if (name == "exifEX:LensMake") return putIn(lensMakes_, item.value);
    for (const Rule& rule : kRules)
      if (name == rule.property) return putList(rule.line, item.value);
    // Any step below the history counts, whatever stands between the two ends of the path, so the
    // programs of all entries are gathered, each name once.
    if (name.starts_with("xmpMM:History/") && step == "stEvt:softwareAgent")
      return putList(history, item.value);
    // Both properties fill the same line and the first one read stays; the later one is ignored by
    // putMoment.
    if (name == "exif:DateTimeOriginal" || name == "photoshop:DateCreated")
      return putMoment(taken, item.value);
    if (name == "xmp:CreateDate" || name == "exif:DateTimeDigitized") return putMoment(digitised, item.value);
    if (name == "xmp:ModifyDate") return putMoment(modified, item.value);
    // The index is the part of the place in places_, shared with takeIptc, so a city named by both
    // XMP and IPTC appears once.
    if (name == "Iptc4xmpCore:Location") return putIn(places_[0], item.value);
    if (name == "photoshop:City") return putIn(places_[1], item.value);
    if (name == "photoshop:State") return putIn(places_[2], item.value);
    if (name == "photoshop:Country") return putIn(places_[3], item.value);
  }

  void takeIptc(const InventoryItem& item) {
    const std::string_view name = item.name;
    if (name == "By-line") return put(author, item.value);
    if (name == "Copyright Notice") return put(copyright, item.value);
    if (name == "Originating Program") return put(software, item.value);
    if (name == "Sub-location") return putIn(places_[0], item.value);
    if (name == "City") return putIn(places_[1], item.value);
    if (name == "Province/State") return putIn(places_[2], item.value);
    if (name == "Country/Primary Location Name") return putIn(places_[3], item.value);
    // Only stored here, since day and time may come in either order; finish() joins them. Unlike
    // the other lines, a later value replaces an earlier one.
    if (name == "Date Created") iptcDate_ = item.value;
    if (name == "Time Created") iptcTime_ = item.value;
  }

  void takePng(const InventoryItem& item) {
    const std::string_view name = item.name;
    // Keywords are matched without regard to case, so "author" and "Author" fill the same line.
    if (sameLetters(name, "Author")) return put(author, item.value);
    if (sameLetters(name, "Copyright")) return put(copyright, item.value);
    if (sameLetters(name, "Software")) return put(software, item.value);
    if (sameLetters(name, "Creation Time")) return putMoment(taken, item.value);
  }

  void takeMovie(const InventoryItem& item) {
    // Matched by its exact name before movieTagKind is asked, so it fills the modified line
    // whatever kind that function would give.
    if (item.name == "ModifyDate") return putMoment(modified, item.value);
    switch (movieTagKind(item.name)) {
      case MovieTagKind::make:
        return putIn(makes_, item.value);
      case MovieTagKind::model:
        return put(camera, item.value);
      case MovieTagKind::software:
        return put(software, item.value);
      case MovieTagKind::owner:
        // The owner of a movie goes to the author line, not to the owner line that EXIF and XMP
        // fill.
        return put(author, item.value);
      case MovieTagKind::identifier:
        return put(imageId, item.value);
      case MovieTagKind::date:
        return putMoment(taken, item.value);
      default:
        // CreateDate counts as the time taken if none of the kinds above claimed it; putMoment
        // still lets an earlier source stand.
        if (item.name == "CreateDate") putMoment(taken, item.value);
        return;
    }
  }

 public:
  /// IPTC keeps the day (CCYYMMDD) and the time (HHMMSS±HHMM) apart: one moment when all is read.
  void finish() {
    // Without a complete eight-character day nothing is added, even when a time was read.
    if (iptcDate_.size() != 8) return;
    // Rebuilds the EXIF form so that momentText can read it: "20240501" with "143000+0200" becomes
    // "2024:05:01 14:30:00" and the offset "+02:00".
    std::string date = iptcDate_.substr(0, 4) + ":" + iptcDate_.substr(4, 2) + ":" + iptcDate_.substr(6, 2);
    std::string offset;
    if (iptcTime_.size() >= 6) {
      date += " " + iptcTime_.substr(0, 2) + ":" + iptcTime_.substr(2, 2) + ":" + iptcTime_.substr(4, 2);
      // Only the full eleven characters carry an offset; a shorter time is used without one.
      if (iptcTime_.size() == 11) offset = iptcTime_.substr(6, 3) + ":" + iptcTime_.substr(9, 2);
    }
    // The IPTC moment is a fallback for when no other source gave a time taken. This is why
    // finish() has to run after the last take().
    if (values_[taken].empty()) {
      put(taken, date);
      putOffset(taken, offset);
    }
  }

 private:
  std::array<Parts, lineCount> values_{};
  // Indexed by Line like values_, but filled only for the taken, digitised and modified moments.
  std::array<std::string, lineCount> offsets_{};
  // Makes stand outside values_ because they are never a line of their own, only the front of the
  // camera or lens name.
  Parts makes_, lensMakes_;
  std::string lensSpec_;
  std::array<Parts, 4> places_{};  // sub-location, city, region, country
  // Raw text until finish() turns it into a moment.
  std::string iptcDate_, iptcTime_;
};

bool isExif(InventoryGroup group) {
  // Depends on the order of InventoryGroup: the EXIF groups must come first, with exifThumbnail
  // the last of them. A group inserted before it would be decoded as EXIF.
  return group <= InventoryGroup::exifThumbnail;
}

std::string itemLabel(const AppStrings& strings, const InventoryItem& item) {
  // A plain comment carries no name, so the badge text serves as its label.
  if (item.group == InventoryGroup::comment && item.name.empty()) return std::string(strings.badgeComment());
  if (item.group == InventoryGroup::exifThumbnail && item.tag == tag::thumbnail)
    return std::string(strings.detailWords().labelThumbnail);
  return item.name;
}

std::string itemValue(const AppStrings& strings, const InventoryItem& item) {
  // A video's track of positions: what its samples are, in words.
  if (item.group == InventoryGroup::movie && item.name.starts_with("Track "))
    return std::string(strings.movieWords().locationTrack) + " (" + item.value + ")";
  // A short binary tag (the components) can still be read; a maker note never is.
  if (isExif(item.group) && item.kind != InventoryKind::makerNote &&
      item.form != InventoryValueForm::compressed) {
    // Tried before the form is looked at, which is how a short binary tag gets a readable value.
    // No result falls through to the size note or the stored text below.
    if (auto decoded = decodedExifValue(strings, item)) return *decoded;
  }
  switch (item.form) {
    case InventoryValueForm::binary:
      // Maker notes and thumbnails get their own wording, so they are tested before the general
      // note for binary data.
      if (item.kind == InventoryKind::makerNote)
        return replaced(strings.detailWords().makerNoteValue, "{size}", strings.byteSize(item.size));
      if (item.group == InventoryGroup::exifThumbnail && item.tag == tag::thumbnail)
        return replaced(strings.detailWords().thumbnailValue, "{size}", strings.byteSize(item.size));
      return strings.binaryValue(item.size);
    case InventoryValueForm::compressed:
      return strings.compressedValue(item.size);
    case InventoryValueForm::text:
      break;
  }
  return item.value;
}

}  // namespace

std::string cameraText(std::string_view make, std::string_view model) {
  make = trimmed(make);
  model = trimmed(model);
  // With one part missing the other is returned alone; with both missing the result is empty and
  // the summary drops the line.
  if (make.empty()) return std::string(model);
  if (model.empty()) return std::string(make);
  // "NIKON CORPORATION" names its models "NIKON D750": the make's first word is enough to tell.
  const std::string_view brand = make.substr(0, make.find(' '));
  // Cut to the shorter of the two, so a model shorter than the brand simply fails the comparison.
  const std::string_view head = model.substr(0, std::min(brand.size(), model.size()));
  // The brand must end at a word boundary: for the make "Abc", the model "Abc 5" is kept as it is,
  // but "Abcd 5" becomes "Abc Abcd 5". The size test comes first so that the character after the
  // brand is read only if there is one.
  const bool repeats = sameLetters(head, brand) && (model.size() == brand.size() ||
                                                    model[brand.size()] == ' ' || model[brand.size()] == '-');
  return repeats ? std::string(model) : std::string(make) + " " + std::string(model);
}

std::optional<std::string> momentText(std::string_view date, std::string_view offset) {
  date = trimmed(date);
  // Empty, or "0000:00:00 00:00:00" (a camera whose clock was never set): no moment at all.
  if (date.find_first_not_of("0:- T") == std::string_view::npos) return std::nullopt;
  // Checks the length itself, so the positions below can be probed in a short text without reading
  // past its end.
  const auto digitsAt = [&](std::size_t at, std::size_t n) {
    if (date.size() < at + n) return false;
    for (std::size_t i = at; i < at + n; ++i)
      if (date[i] < '0' || date[i] > '9') return false;
    return true;
  };
  // YYYY?MM?DD[ T]HH:MM[:SS] with ':' or '-' between the parts of the day.
  const bool day = digitsAt(0, 4) && digitsAt(5, 2) && digitsAt(8, 2) && (date[4] == ':' || date[4] == '-') &&
                   date[7] == date[4];
  // A text in another form is passed on unchanged, without the offset, so a free-form date is
  // still shown.
  if (!day) return std::string(date);
  std::string text = std::string(date.substr(0, 4)) + "-" + std::string(date.substr(5, 2)) + "-" +
                     std::string(date.substr(8, 2));
  // The day check has proved that ten characters are there, so this may be empty but cannot fail.
  std::string_view rest = date.substr(10);
  if (!rest.empty() && (rest.front() == ' ' || rest.front() == 'T') && digitsAt(11, 2) && digitsAt(14, 2) &&
      date[13] == ':') {
    std::size_t end = 16;
    // Seconds are optional: the time ends at position 16 for HH:MM and at 19 for HH:MM:SS.
    if (date.size() >= 19 && date[16] == ':' && digitsAt(17, 2)) end = 19;
    text += " " + std::string(date.substr(11, end - 11));
    // What follows the time is taken for the zone: "2024:05:01 14:30:00.25+02:00" leaves
    // ".25+02:00", the fraction is skipped and the result is "2024-05-01 14:30:00 +02:00".
    rest = date.substr(end);
    // Fractions of a second say nothing a person needs here.
    if (!rest.empty() && rest.front() == '.') {
      std::size_t skip = 1;
      while (skip < rest.size() && rest[skip] >= '0' && rest[skip] <= '9') ++skip;
      rest.remove_prefix(skip);
    }
  } else if (rest.empty() || rest.front() == ' ') {
    // After a day alone, a space followed by something that is no time is dropped. Other text
    // directly behind the day stays and is treated as its zone.
    rest = {};
  }
  std::string zone(trimmed(rest));
  // A zone written in the date itself wins; the separate offset is used only when there is none.
  if (zone.empty()) zone = std::string(trimmed(offset));
  if (zone == "Z") zone = "UTC";
  if (!zone.empty()) text += " " + zone;
  return text;
}

std::optional<std::string> decodedExifValue(const AppStrings& strings, const InventoryItem& item) {
  // The directory decides which decoder sees the tag, since the same number can mean different
  // things. Groups outside EXIF have no decoding.
  switch (item.group) {
    case InventoryGroup::exifImage:
    case InventoryGroup::exifThumbnail:
      return decodeImage(strings, item);
    case InventoryGroup::exifPhoto:
      return decodePhoto(strings, item);
    case InventoryGroup::exifGps:
      return decodeGps(strings, item);
    case InventoryGroup::exifInteroperability:
      if (item.tag == tag::interopVersion) return versionText(item.value);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The code identifies a group in photoDetails, which compares it to start new groups and to find
// the movie group, so each code must stay unique.
std::string_view groupCode(InventoryGroup group) {
  switch (group) {
    case InventoryGroup::exifImage:
      return "exif.image";
    case InventoryGroup::exifPhoto:
      return "exif.photo";
    case InventoryGroup::exifGps:
      return "exif.gps";
    case InventoryGroup::exifInteroperability:
      return "exif.interop";
    case InventoryGroup::exifThumbnail:
      return "exif.thumbnail";
    case InventoryGroup::xmp:
      return "xmp";
    case InventoryGroup::iptc:
      return "iptc";
    case InventoryGroup::comment:
      return "comment";
    case InventoryGroup::pngText:
      return "png.text";
    case InventoryGroup::movie:
      return "movie";
  }
  return {};
}

std::string groupTitle(const AppStrings& strings, InventoryGroup group) {
  // Built for all groups but used only by the five EXIF ones, whose titles start with the badge
  // and a middle dot.
  const std::string exif = std::string(strings.badgeExif()) + " \u00B7 ";
  switch (group) {
    case InventoryGroup::exifImage:
      return exif + std::string(strings.groupImage());
    case InventoryGroup::exifPhoto:
      return exif + std::string(strings.groupCapture());
    case InventoryGroup::exifGps:
      return exif + std::string(strings.groupLocation());
    case InventoryGroup::exifInteroperability:
      return exif + std::string(strings.groupInterop());
    case InventoryGroup::exifThumbnail:
      return exif + std::string(strings.groupThumbnail());
    case InventoryGroup::xmp:
      return std::string(strings.badgeXmp());
    case InventoryGroup::iptc:
      return std::string(strings.badgeIptc());
    case InventoryGroup::comment:
      return std::string(strings.groupComments());
    case InventoryGroup::pngText:
      return std::string(strings.groupPngText());
    case InventoryGroup::movie:
      return std::string(strings.movieWords().groupVideo);
  }
  return {};
}

std::string motionVideoText(const AppStrings& strings, std::optional<double> seconds, bool position,
                            bool camera, bool date) {
  const MovieWords& w = strings.movieWords();
  std::string what;
  for (const auto& [holds, noun] :
       {std::pair{position, w.nounPosition}, std::pair{camera, w.nounCamera}, std::pair{date, w.nounDate}}) {
    if (!holds) continue;
    // The separator goes in only before a second or third noun: position and date alone read as
    // two nouns with one join between them.
    if (!what.empty()) what += w.listJoin;
    what += noun;
  }
  // With nothing held, the plain sentence is chosen. An unknown length shows "?" in place of the
  // seconds.
  std::string text = replaced(what.empty() ? w.motionVideo : w.motionVideoHolds, "{seconds}",
                              seconds ? decimal(strings, *seconds, 1) : std::string("?"));
  return replaced(text, "{what}", what);
}

PhotoDetails photoDetails(const AppStrings& strings, const PhotoInventory& inventory) {
  PhotoDetails details;
  // Starts from what the inventory itself left out; lines over the limit below are added to it.
  details.omitted = inventory.omitted;
  Summary summary;
  std::size_t listed = 0;
  for (const InventoryItem& item : inventory.items) {
    // Stands before the line limit on purpose: an item too late to be listed still reaches the
    // summary.
    summary.take(item);
    if (item.group == InventoryGroup::exifPhoto && item.tag == tag::lensSpec) {
      if (auto spec = lensSpecText(strings, item.numbers)) summary.setLensSpec(std::move(*spec));
    }
    // The limit counts lines over all groups together. The loop goes on past it, so the omitted
    // count is exact and the summary is complete.
    if (listed >= kMaxDetailLines) {
      ++details.omitted;
      continue;
    }
    ++listed;
    const std::string code(groupCode(item.group));
    // A new group starts whenever the code differs from the last one, so the inventory has to keep
    // the items of a group together; a group that comes back later would get a second heading.
    if (details.groups.empty() || details.groups.back().code != code)
      details.groups.push_back({code, groupTitle(strings, item.group), {}});
    details.groups.back().items.push_back(
        {code, visibleText(item.name), visibleText(itemLabel(strings, item)),
         visibleText(itemValue(strings, item)), item.kind != InventoryKind::other});
  }
  // The order matters: finish() can still add the IPTC moment, which items() then formats.
  summary.finish();
  details.summary = summary.items(strings, inventory.gps);
  // A video's length leads its own group and closes the summary: what it runs, not what it says.
  if (inventory.durationSeconds) {
    const MovieWords& w = strings.movieWords();
    const std::string seconds = replaced(strings.surfaceWords().durationValue, "{seconds}",
                                         decimal(strings, *inventory.durationSeconds, 1));
    const std::string code(groupCode(InventoryGroup::movie));
    details.summary.push_back(
        {std::string(kSummaryGroup), "duration", std::string(w.labelDuration), seconds, false});
    // Looks for the movie group made in the loop; if there is none, one is put in front of the
    // others. The iterator is taken anew from insert because the old one does not survive it.
    auto group = std::ranges::find(details.groups, code, &DetailGroup::code);
    if (group == details.groups.end())
      group = details.groups.insert(details.groups.begin(),
                                    {code, groupTitle(strings, InventoryGroup::movie), {}});
    // Added after the loop and so not counted against the line limit: the length is shown even
    // when the list is full.
    group->items.insert(group->items.begin(),
                        {code, "Duration", std::string(w.labelDuration), seconds, false});
  }
  return details;
}

}  // namespace clarvo
