// clarvo-cli.exe as a Windows user runs it: a child process given a wide command line with
// backslashes and names beyond the code page, on real files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../windows_test_support.hpp"
#include "logic/analysis/analyzer.hpp"
#include "logic/strip/operations.hpp"

namespace clarvo {
namespace {

using namespace clarvo::testing;

// Latin letters with diacritics beside Chinese characters: no single-byte code page holds them
// all, so the name arrives whole only when it is carried as UTF-16 or UTF-8.
const std::wstring kStem = L"\u00dcn\u00efc\u00f8d\u00e9 \u5199\u771f";  // "Ünïcødé 写真"

// status is the child's exit code, or 0xFFFF when the child could not be started.
struct CliRun {
  DWORD status = 0;
  std::string out;
  std::string err;
};

// The quotes keep an argument with a space in it, such as a path through the "Album" folder, in
// one piece for the child.
std::wstring quoted(const std::wstring& arg) {
  // None of the test's arguments holds a quote or ends in a backslash.
  return L"\"" + arg + L"\"";
}

/// Runs clarvo-cli.exe (beside this test program) with its output in files, as a pipe would see it.
CliRun runCli(const ScratchDir& dir, const std::vector<std::wstring>& args) {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring program = std::filesystem::path(self).parent_path().wstring() + L"\\clarvo-cli.exe";
  // CreateProcessW hands the child this line as it stands, so the program's own path has to come
  // first. Without it the child would take "strip" or "inspect" for its argv[0] and lose the
  // command.
  std::wstring line = quoted(program);
  for (const auto& arg : args) line += L" " + quoted(arg);

  // TRUE makes both file handles inheritable; with the TRUE passed to CreateProcessW it lets the
  // child write to them.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // Names of their own for each run: wine may release the child's handles a moment after it ends.
  static int runs = 0;
  ++runs;
  const std::wstring outPath = dir / (L"stdout-" + std::to_wstring(runs) + L".txt");
  const std::wstring errPath = dir / (L"stderr-" + std::to_wstring(runs) + L".txt");
  HANDLE out =
      ::CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  HANDLE err =
      ::CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  CliRun run;
  // line.data() gives a writable buffer, which CreateProcessW needs because it may change the
  // command line in place. The wait comes before the exit code is read, since a running process
  // reports STILL_ACTIVE instead.
  if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                       nullptr, &startup, &process)) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &run.status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  } else {
    // status starts at 0, which would look like success. 0xFFFF is neither 0 nor 1, the codes the
    // tests expect, so a failed start fails them.
    run.status = 0xFFFF;
  }
  ::CloseHandle(out);
  ::CloseHandle(err);
  const auto o = readBytes(outPath), e = readBytes(errPath);
  run.out.assign(o.begin(), o.end());
  run.err.assign(e.begin(), e.end());
  return run;
}

// Parses each piece that ends in a newline; parse throws when a piece is not JSON, an empty line
// included. For "{}\n{}\n" start moves from 0 to 3 to 6, the size of the text. A last line without
// its newline is left unparsed and start stays short of the size.
std::vector<nlohmann::json> jsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(nlohmann::json::parse(text.substr(start, end - start)));
  EXPECT_EQ(start, text.size()) << "output ends without a newline, or with \\r\\n";
  return lines;
}

TEST(WindowsCli, CleansInPlaceUnderBackslashesAndNonAsciiNames) {
  ScratchDir dir;
  const std::wstring photo = dir / (L"F\u00f6tos\\" + kStem + L".jpg");
  std::filesystem::create_directories(std::filesystem::path(photo).parent_path());
  const auto original = readBytes(fixturePath("camera.jpg"));
  writeBytes(photo, original);

  // Inspecting first shows that the photo has EXIF to lose, so its absence after the strip is the
  // strip's doing.
  const CliRun inspect = runCli(dir, {L"inspect", L"--json", photo});
  ASSERT_EQ(inspect.status, 0u) << inspect.err;
  const auto before = jsonLines(inspect.out);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0]["path"], utf8(photo));
  EXPECT_TRUE(before[0]["hasExif"]);

  const CliRun strip = runCli(dir, {L"strip", L"--in-place", L"--json", photo});
  ASSERT_EQ(strip.status, 0u) << strip.err;
  const auto lines = jsonLines(strip.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["path"], utf8(photo));
  EXPECT_TRUE(lines[0]["ok"]);
  // Metadata gone, everything else (the scan data above all) byte for byte as it was.
  const auto after = readBytes(photo);
  EXPECT_EQ(after, StripOps::stripByType(original));
  EXPECT_FALSE(analyzePhotoBytes(after).hasExif);
  EXPECT_FALSE(attributesOf(photo) & FILE_ATTRIBUTE_HIDDEN);  // the temporary file's own attribute is gone
  // One name in the folder means that neither a copy nor a temporary file was left beside the
  // photo.
  EXPECT_EQ(namesIn(std::filesystem::path(photo).parent_path().wstring()),
            std::set<std::string>{utf8(kStem + L".jpg")});
}

// The "_clean" name is already taken here, so the copy has to go to "_clean (2)". The file holding
// that name is no photo, yet it is reported like the others and the run still ends with 0.
TEST(WindowsCli, FolderArgumentMakesCopiesUnderTheNextFreeName) {
  ScratchDir dir;
  const std::wstring folder = dir / L"Album \u5199\u771f";
  std::filesystem::create_directories(folder + L"\\sub");
  const auto jpeg = readBytes(fixturePath("camera.jpg"));
  const auto png = readBytes(fixturePath("editor.png"));
  writeBytes(folder + L"\\" + kStem + L".jpg", jpeg);
  writeBytes(folder + L"\\" + kStem + L"_clean.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'});
  writeBytes(folder + L"\\sub\\b.png", png);

  const CliRun run = runCli(dir, {L"strip", L"--json", folder});

  EXPECT_EQ(run.status, 0u) << run.err;
  std::set<std::string> paths;
  // A set, so the order in which the folder is walked does not matter here.
  for (const auto& line : jsonLines(run.out)) paths.insert(line["path"]);
  EXPECT_EQ(paths, (std::set<std::string>{utf8(folder + L"\\" + kStem + L".jpg"),
                                          utf8(folder + L"\\" + kStem + L"_clean.jpg"),
                                          utf8(folder + L"\\sub\\b.png")}));
  EXPECT_EQ(readBytes(folder + L"\\" + kStem + L"_clean (2).jpg"), StripOps::stripByType(jpeg));
  EXPECT_EQ(readBytes(folder + L"\\sub\\b_clean.png"), StripOps::stripByType(png));
  EXPECT_EQ(readBytes(folder + L"\\" + kStem + L".jpg"), jpeg);
  EXPECT_EQ(readBytes(folder + L"\\" + kStem + L"_clean.jpg").size(), 11u);
}

TEST(WindowsCli, FolderArgumentReachesPhotosBeyondTheOldPathLimit) {
  ScratchDir dir;
  // MAX_PATH is 260, so the loop runs until the path has at least 300 characters. Each turn adds a
  // backslash and 40 letters, which keeps every added folder name short while the whole path grows
  // too long.
  std::wstring deep = dir / L"tree";
  while (deep.size() < MAX_PATH + 40) deep += L"\\" + std::wstring(40, L'd');
  deep += L"\\" + kStem;
  ASSERT_TRUE(std::filesystem::create_directories(L"\\\\?\\" + deep));
  const auto jpeg = readBytes(fixturePath("camera.jpg"));
  writeBytes(L"\\\\?\\" + deep + L"\\a.jpg", jpeg);

  const CliRun run = runCli(dir, {L"strip", L"--json", dir / L"tree"});

  EXPECT_EQ(run.status, 0u) << run.err;
  const auto lines = jsonLines(run.out);
  ASSERT_EQ(lines.size(), 1u) << run.out << run.err;
  EXPECT_EQ(lines[0]["path"], utf8(deep + L"\\a.jpg"));  // as the user would write it
  EXPECT_EQ(readBytes(L"\\\\?\\" + deep + L"\\a_clean.jpg"), StripOps::stripByType(jpeg));

  // The deep folder itself named on the command line.
  const CliRun inspect = runCli(dir, {L"inspect", L"--json", deep});
  EXPECT_EQ(inspect.status, 0u) << inspect.err;
  std::vector<std::string> paths;
  for (const auto& line : jsonLines(inspect.out)) paths.push_back(line["path"]);
  // The copy made by the strip above is still there, so the folder now holds two photos, compared
  // in order.
  EXPECT_EQ(paths, (std::vector<std::string>{utf8(deep + L"\\a.jpg"), utf8(deep + L"\\a_clean.jpg")}));
}

// Both files go into one call: the failure of the first must not keep the second from being tried
// and reported.
TEST(WindowsCli, MissingAndReadOnlyFilesFailWithTheirReasons) {
  ScratchDir dir;
  const auto original = readBytes(fixturePath("camera.jpg"));
  const std::wstring readOnly = dir / (kStem + L".jpg");
  writeBytes(readOnly, original);
  // Set after the bytes are written, because a read-only file could not be opened for writing.
  ASSERT_TRUE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  const std::wstring missing = dir / L"missing.jpg";

  const CliRun run = runCli(dir, {L"strip", L"--in-place", missing, readOnly});

  EXPECT_EQ(run.status, 1u);
  EXPECT_NE(run.err.find("clarvo-cli: " + utf8(missing) + ": no such file\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("clarvo-cli: " + utf8(readOnly) + ": read-only\n"), std::string::npos) << run.err;
  EXPECT_EQ(readBytes(readOnly), original);
  EXPECT_TRUE(attributesOf(readOnly) & FILE_ATTRIBUTE_READONLY);
}

}  // namespace
}  // namespace clarvo
