/*
 * Turns the argument list into either a filled Options or a UsageError, and supplies the fixed
 * help and version texts. parseArgs works in passes: it looks for help and then version requests
 * before `--`, reads the first argument as the command, walks the rest as options and paths, and
 * last checks what only the whole line can show. It returns at the first problem it meets, so one
 * error is reported at a time. Nothing here touches the file system or prints.
 */
#include "cli_args.hpp"

#include <algorithm>
#include <optional>

namespace clarvo::cli {
namespace {

// The option names and defaults are repeated here by hand, so a change to what parseArgs accepts
// has to be made in this text as well.
constexpr std::string_view kUsage =
    "Usage: clarvo-cli inspect [--details] [--json] PATH...\n"
    "  or:  clarvo-cli strip [--copy | --in-place] [OPTION]... PATH...\n"
    "\n"
    "Shows and removes the metadata of JPEG, PNG, WebP, HEIC and AVIF photos (EXIF,\n"
    "XMP, IPTC, comments, PNG text chunks) without touching pixel data, and of MP4 and\n"
    "MOV videos (user data, keys, XMP) without touching a frame. A folder stands for every\n"
    ".jpg, .jpeg, .png, .webp, .heic, .heif, .hif, .avif, .mp4, .m4v, .mov and .3gp file\n"
    "under it; a file named on the command line is taken whatever its extension, and\n"
    "each file's content tells its format.\n"
    "\n"
    "  inspect      report what each photo carries, and what a strip would leave (reads\n"
    "               the file's header area and its last 64 KB)\n"
    "  --details    with inspect: what identifies each photo (camera, lens, serial\n"
    "               numbers, people, software, moments, position, place) in plain\n"
    "               words, then every item by group with its value decoded\n"
    "  strip        remove the metadata, and name what is left\n"
    "  --copy       write a cleaned copy beside each photo as NAME_clean.EXT (default)\n"
    "  --in-place   replace each photo with its cleaned version\n"
    "  --thorough   also remove what the default leaves: other APPn segments (maker\n"
    "               notes, thumbnails), the multi-picture index and the images after\n"
    "               the main one (depth maps too), data after the end, comments between\n"
    "               scans, the PNG tIME chunk, and WebP chunks the format does not define;\n"
    "               pixels, ICC profile and Adobe APP14 stay; in a video, the creation\n"
    "               and change times of the movie, track and media headers, and the\n"
    "               timed tracks of positions\n"
    "  --drop-orientation  remove the EXIF orientation too: by default a JPEG, PNG\n"
    "                      or WebP whose EXIF said to rotate it keeps that one tag,\n"
    "                      so viewers still show it upright (--keep-orientation,\n"
    "                      the default, is accepted)\n"
    "  --verify     read each written file back and prove it before it takes the\n"
    "               photo's place or its _clean name: exactly the bytes kept, the same\n"
    "               scan data (JPEG), image data (PNG), picture chunks (WebP) or samples\n"
    "               where the video's own tables say (MP4, MOV), and what is left\n"
    "               found in every scan; a file that fails is not used\n"
    "               (\"verification failed\")\n"
    "  --json       print one JSON object per file and line instead of a table\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "  --           treat every following argument as a path\n"
    "\n"
    "Exit status: 0 when every file was read (inspect) or cleaned or left as it was\n"
    "(strip), 1 when some file could not be, 2 for a usage error.\n";

bool isHelp(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

bool isVersion(std::string_view arg) {
  return arg == "--version";
}

// Exact, case-sensitive names. Version has no word of its own: it is reached by `--version` alone.
std::optional<Command> commandNamed(std::string_view name) {
  if (name == "inspect") return Command::inspect;
  if (name == "strip") return Command::strip;
  if (name == "help") return Command::help;
  return std::nullopt;
}

}  // namespace

std::string_view usageText() {
  return kUsage;
}

std::string versionText() {
  return std::string("clarvo-cli ") + CLARVO_VERSION + "\n";
}

ParsedArgs parseArgs(std::span<const std::string> args) {
  // Help wins over every other problem, so `clarvo-cli strip --bogus --help` still explains itself.
  const auto optionsEnd = std::find(args.begin(), args.end(), "--");
  // In `strip -- --help` the search ends at `--`, so `--help` stays a path. Without a `--`,
  // optionsEnd is the end of the list and every argument is looked at.
  if (std::any_of(args.begin(), optionsEnd, [](const std::string& a) { return isHelp(a); })) {
    // A default Options already has the command set to help.
    return Options{};
  }
  if (std::any_of(args.begin(), optionsEnd, [](const std::string& a) { return isVersion(a); })) {
    Options options;
    options.command = Command::version;
    return options;
  }
  // Has to come before args.front(), which is undefined on an empty span. The two searches above
  // simply find nothing in one.
  if (args.empty()) return UsageError{"no command given"};

  // The command must come first: `--json inspect a.jpg` fails with "unknown command '--json'".
  const auto command = commandNamed(args.front());
  if (!command) return UsageError{"unknown command '" + args.front() + "'"};
  Options options;
  options.command = *command;
  // Whatever follows the word help is ignored, unknown options included.
  if (*command == Command::help) return options;

  // options.mode keeps just the last of the two choices, so these flags remember that both were
  // given, in either order.
  bool sawCopy = false;
  bool sawInPlace = false;
  bool optionsDone = false;
  for (const std::string& arg : args.subspan(1)) {
    // A lone "-" is an ordinary file name here: nothing is read from standard input.
    if (optionsDone || arg.size() < 2 || arg.front() != '-') {
      // The size test also lets an empty argument through as a path, and keeps front() from being
      // called on an empty string. Paths and options may be mixed: `strip a.jpg --verify` is
      // accepted.
      options.paths.push_back(arg);
    } else if (arg == "--") {
      // A second `--` is then a path like any other argument.
      optionsDone = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (*command == Command::inspect && arg == "--details") {
      // Options tied to one command test for it here, so `strip --details` falls through to the
      // unknown option error.
      options.details = true;
    } else if (*command == Command::strip && arg == "--copy") {
      sawCopy = true;
      options.mode = StripMode::copy;
    } else if (*command == Command::strip && arg == "--in-place") {
      sawInPlace = true;
      options.mode = StripMode::inPlace;
    } else if (*command == Command::strip && arg == "--thorough") {
      options.thorough = true;
    } else if (*command == Command::strip && arg == "--keep-orientation") {
      options.keepOrientation = true;
    } else if (*command == Command::strip && arg == "--drop-orientation") {
      // Of several orientation options the last one wins, unlike --copy with --in-place, which is
      // an error.
      options.keepOrientation = false;
    } else if (*command == Command::strip && arg == "--verify") {
      options.verify = true;
    } else {
      // Options match as whole strings, so joined forms such as `--json=1` end here too.
      return UsageError{"unknown option '" + arg + "' for " + args.front()};
    }
  }
  if (sawCopy && sawInPlace) return UsageError{"--copy and --in-place cannot be combined"};
  if (options.paths.empty()) return UsageError{"no photo or folder given"};
  return options;
}

}  // namespace clarvo::cli
