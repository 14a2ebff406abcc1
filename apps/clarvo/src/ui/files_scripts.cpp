/*
 * Adds "Remove metadata" entries to two Linux file managers by writing into the user's own
 * folders. For GNOME Files it generates two small shell scripts; for Thunar it merges <action>
 * elements into an XML file the user may have edited. The two path functions work out the targets
 * from the environment and return an empty string when they find none, which the install functions
 * refuse. Both installs write a temporary file beside the target and rename it into place, so a
 * reader does not meet a half-written file.
 */
#include "files_scripts.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

namespace clarvo {

namespace {

/// `text` as one word of a POSIX shell, whatever it holds.
std::string shellQuoted(const std::string& text) {
  // Single quotes keep everything literal except a single quote itself, which closes the word,
  // adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// `option` goes into the script unquoted, so it must be a plain shell word; `program` may hold
// spaces or quotes.
bool writeScript(const std::filesystem::path& file, const std::string& program, const char* option) {
  namespace fs = std::filesystem;
  const fs::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // Files passes the chosen local files as arguments; "--" keeps a name starting with '-' a name.
    out << "#!/bin/sh\n# Made by Clarvo: \"Remove metadata\" for the files chosen in Files.\nexec "
        << shellQuoted(program) << ' ' << option << " -- \"$@\"\n";
    // Flushed before the check, so that a full disk shows in the stream's state.
    out.flush();
    if (!out) return false;
  }
  // The mode (0755) is set before the rename: the script is already executable when it appears
  // under its final name.
  std::error_code error;
  fs::permissions(temporary,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  error);
  if (!error) fs::rename(temporary, file, error);
  if (error) fs::remove(temporary, error);
  return !error;
}

// An empty file gives an empty string, not nullopt, which callers treat as a missing file.
std::optional<std::string> readWhole(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The <action>…</action> elements of `text`, each with the unique-id it names.
std::vector<std::pair<std::string, std::string>> actionsOf(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> actions;
  for (std::size_t at = text.find("<action>"); at != std::string::npos; at = text.find("<action>", at)) {
    const std::size_t end = text.find("</action>", at);
    if (end == std::string::npos) break;
    // 9 is the length of "</action>", and 11 below that of "<unique-id>".
    const std::string action = text.substr(at, end + 9 - at);
    const std::size_t id = action.find("<unique-id>");
    const std::size_t idEnd = action.find("</unique-id>");
    actions.push_back({id == std::string::npos || idEnd == std::string::npos
                           ? std::string()
                           : action.substr(id + 11, idEnd - id - 11),
                       action});
    at = end + 9;
  }
  return actions;
}

}  // namespace

std::string thunarActionsFile() {
  // An empty or relative value is passed over, and HOME is tried next.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::string(config) + "/Thunar/uca.xml";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::string(home) + "/.config/Thunar/uca.xml";
  return {};
}

bool installThunarActions(const std::string& userFile, const std::string& systemFile,
                          const std::string& ours) {
  namespace fs = std::filesystem;
  const auto added = readWhole(ours);
  if (userFile.empty() || !added) return false;
  // An existing but empty user file does not fall back to the defaults: it has no closing tag, so
  // it is refused below.
  std::string text = readWhole(userFile).value_or(
      readWhole(systemFile).value_or("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n"));
  const std::size_t close = text.rfind("</actions>");
  if (close == std::string::npos) return false;  // not a file we understand: left alone
  std::set<std::string> present;
  for (const auto& [id, _] : actionsOf(text)) present.insert(id);
  std::string insert;
  // Entries without an id are skipped, since a repeated install could not recognise them and would
  // add them again.
  for (const auto& [id, action] : actionsOf(*added))
    if (!id.empty() && !present.count(id)) insert += action + "\n";
  // Nothing is missing, so the user's file is not rewritten.
  if (insert.empty()) return true;
  text.insert(close, insert);
  std::error_code error;
  fs::create_directories(fs::path(userFile).parent_path(), error);
  const std::string temporary = userFile + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) return false;
  }
  fs::rename(temporary, userFile, error);
  if (error) fs::remove(temporary, error);
  return !error;
}

std::string filesScriptsFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    return std::string(data) + "/nautilus/scripts";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::string(home) + "/.local/share/nautilus/scripts";
  return {};
}

bool installFilesScripts(const std::string& scriptsFolder, const std::string& program) {
  namespace fs = std::filesystem;
  if (scriptsFolder.empty() || program.empty()) return false;
  const fs::path folder = fs::path(scriptsFolder) / "Remove metadata";
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return false;
  return writeScript(folder / "Save clean copies", program, "--save-clean-copies") &&
         writeScript(folder / "Replace originals", program, "--replace-originals");
}

}  // namespace clarvo
