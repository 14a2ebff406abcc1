#include "files_scripts.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace clarvo {

namespace {

/// `text` as one word of a POSIX shell, whatever it holds.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool writeScript(const std::filesystem::path& file, const std::string& program, const char* option) {
  namespace fs = std::filesystem;
  const fs::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // Files passes the chosen local files as arguments; "--" keeps a name starting with '-' a name.
    out << "#!/bin/sh\n# Made by Clarvo: \"Remove metadata\" for the files chosen in Files.\nexec "
        << shellQuoted(program) << ' ' << option << " -- \"$@\"\n";
    out.flush();
    if (!out) return false;
  }
  std::error_code error;
  fs::permissions(temporary,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  error);
  if (!error) fs::rename(temporary, file, error);
  if (error) fs::remove(temporary, error);
  return !error;
}

}  // namespace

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
