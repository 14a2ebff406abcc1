#pragma once
/// Who wrote an APPn segment that the default strip leaves, and what it holds, where its owner is
/// known: an action camera's GPMF block in APP6 (model, serial number, firmware), and JUMBF in
/// APP11: Content Credentials (C2PA: the program that made the claim, the signer where its
/// certificate names one, read without verifying) or JPEG XT (HDR and alpha extensions).

#include <optional>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "trailer.hpp"

namespace clarvo {

struct AppOwner {
  std::string owner;                  ///< "GoPro", "Content Credentials (C2PA)", "JPEG XT"
  std::vector<TrailerEntry> holds{};  ///< what it names, in its own words
  bool contentCredentials = false;    ///< signed over the file: any cleaning breaks the signature

  friend bool operator==(const AppOwner&, const AppOwner&) = default;
};

/// The owner of the APPn segment `marker` whose payload (after the length field, possibly only its
/// first bytes) is `payload`; absent when it is none of the above.
std::optional<AppOwner> describeAppSegment(int marker, ByteSpan payload);

}  // namespace clarvo
