#include "command_line.hpp"

#include <algorithm>

namespace clarvo::linux_host {
namespace {

// Also the source of the clarvo(1) manual page (help2man): its layout is what help2man reads.
constexpr const char* kHelp =
    "Usage: clarvo [PHOTO|FOLDER]...\n"
    "\n"
    "Opens the window of Clarvo, which shows what hidden metadata JPEG, PNG and WebP\n"
    "photos carry (EXIF, XMP, IPTC, comments, PNG text chunks, a GPS position, the\n"
    "camera and the capture date) and removes it without touching pixel data, writing\n"
    "cleaned copies beside the photos or replacing them. Photos named on the command\n"
    "line are added to the list; a folder adds its photo and video files (.jpg, .jpeg,\n"
    ".png, .webp, .heic, .heif, .hif, .avif, .mp4, .m4v, .mov, .3gp), recursively,\n"
    "sorted. When Clarvo is already\n"
    "running, they are added to its window instead of a second one.\n"
    "\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Exit status: 0 when the window was closed, 1 when it could not start (no display,\n"
    "or a settings folder that cannot be made).\n";

}  // namespace

std::optional<std::string> TerminalAnswer(const std::vector<std::string>& arguments) {
  const auto end = std::find(arguments.begin(), arguments.end(), "--");
  if (std::any_of(arguments.begin(), end, [](const std::string& a) { return a == "--help" || a == "-h"; })) {
    return kHelp;
  }
  if (std::find(arguments.begin(), end, "--version") != end)
    return std::string("clarvo ") + CLARVO_VERSION + "\n";
  return std::nullopt;
}

}  // namespace clarvo::linux_host
