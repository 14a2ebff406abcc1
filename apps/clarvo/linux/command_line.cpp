/*
 * Answers the command-line questions that need nothing but text: it scans the arguments for a help
 * or version request and hands the text back as a string instead of printing it. Any other command
 * line yields an empty optional, so the caller decides what happens next.
 */
#include "command_line.hpp"

#include <algorithm>

namespace clarvo::linux_host {
namespace {

// Also the source of the clarvo(1) manual page (help2man): its layout is what help2man reads.
constexpr const char* kHelp =
    "Usage: clarvo [PHOTO|FOLDER]...\n"
    "\n"
    "Opens the window of Clarvo, which shows what hidden metadata JPEG, PNG, WebP,\n"
    "HEIC and AVIF photos and MP4 and MOV videos carry (EXIF, XMP, IPTC, comments, PNG\n"
    "text chunks, a GPS position, the camera and the capture date) and removes it\n"
    "without touching pixel data, writing cleaned copies beside them or replacing\n"
    "them. Photos named on the command line are added to the list; a folder adds its\n"
    "photo and video files (.jpg, .jpeg, .png, .webp, .heic, .heif, .hif, .avif, .mp4,\n"
    ".m4v, .mov, .3gp), recursively, sorted. When Clarvo is already running, they are\n"
    "added to its window instead of a second one.\n"
    "\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n"
    "  --save-clean-copies [--] PHOTO|FOLDER...\n"
    "               without the window: write cleaned copies beside the photos\n"
    "  --replace-originals [--] PHOTO|FOLDER...\n"
    "               without the window: remove the metadata from the photos themselves\n"
    "\n"
    "The last two are the \"Remove metadata\" entries of the file managers' menus. They\n"
    "use the window's options as last set (thorough, keep the rotation) and report in\n"
    "one desktop notification, whose action opens the window with the photos and\n"
    "their results.\n"
    "\n"
    "Exit status: 0 when the window was closed, 1 when it could not start (no display,\n"
    "or a settings folder that cannot be made). Without the window: 0 when no photo\n"
    "failed, 1 when one did.\n";

}  // namespace

std::optional<std::string> TerminalAnswer(const std::vector<std::string>& arguments) {
  // A file really named `--help` can be passed after `--`: for `-- --help` the range before `end`
  // is empty and neither test matches. Without a `--`, `end` is the end of the list and every
  // argument is looked at.
  const auto end = std::find(arguments.begin(), arguments.end(), "--");
  // Tested before the version, so `--version -h` gives the help whatever the order. Only whole
  // arguments match: `--helpme` does not.
  if (std::any_of(arguments.begin(), end, [](const std::string& a) { return a == "--help" || a == "-h"; })) {
    return kHelp;
  }
  if (std::find(arguments.begin(), end, "--version") != end)
    return std::string("clarvo ") + CLARVO_VERSION + "\n";
  // Unknown options also end up here, unreported.
  return std::nullopt;
}

}  // namespace clarvo::linux_host
