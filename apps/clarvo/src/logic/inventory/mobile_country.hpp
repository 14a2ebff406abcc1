#pragma once
/// The country a mobile network code names: the first three digits of a network's identity
/// (ITU-T E.212), as a phone records where it was when it took a photo.

#include <optional>
#include <string_view>

namespace clarvo {

/// The English name of the country (or countries, "United States / Guam") of a mobile country
/// code given as its three digits; absent for a code no country holds.
std::optional<std::string_view> mobileCountryName(std::string_view code);

}  // namespace clarvo
