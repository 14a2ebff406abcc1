#include "host_test_support.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace clarvo::host::test_support {
namespace {

constexpr DWORD kHostTimeLimitMs = 30000;

}  // namespace

// Saves the old value as type plus raw bytes, so a value that was not a DWORD is restored
// unchanged as well. Passing no value deletes the entry for the lifetime of the object.
ScopedRegistryDword::ScopedRegistryDword(const wchar_t* key, const wchar_t* name, std::optional<DWORD> value)
    : key_(key), name_(name) {
  DWORD size = 0;
  // The first query only obtains the size. RRF_NOEXPAND keeps variable references in strings as
  // they are, so the original text is written back, not its expansion.
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &old_type_, nullptr, &size) ==
      ERROR_SUCCESS) {
    old_data_.resize(size);
    had_value_ = RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &old_type_,
                              old_data_.data(), &size) == ERROR_SUCCESS;
    old_data_.resize(size);
  }
  if (value) {
    const DWORD data = *value;
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &data, sizeof(data));
  } else {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
  }
}

ScopedRegistryDword::~ScopedRegistryDword() {
  if (had_value_) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), old_type_, old_data_.data(),
                    static_cast<DWORD>(old_data_.size()));
  } else {
    // The value did not exist before, so restoring means deleting it.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str());
  }
}

ScopedEnvironment::ScopedEnvironment(const wchar_t* name, std::optional<std::wstring> value) : name_(name) {
  wchar_t buffer[4096];
  const DWORD length = GetEnvironmentVariableW(name, buffer, 4096);
  // A length of 4096 or more means the buffer was too small and holds no usable value.
  if (length > 0 && length < 4096) old_value_ = std::wstring(buffer, length);
  SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
}

// Nested overrides of one variable must end in reverse order, which scopes provide; the outer
// value then comes back first.
ScopedEnvironment::~ScopedEnvironment() {
  SetEnvironmentVariableW(name_.c_str(), old_value_ ? old_value_->c_str() : nullptr);
}

// Tests the condition before waiting and again after each drained batch, so it returns immediately
// if the condition already holds.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  while (!done()) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    // Sleeps until a message arrives or the remaining time is over, so the loop neither spins nor
    // overruns the limit.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // Kept for the test to find: re-post it after the pump returns.
        PostQuitMessage(static_cast<int>(message.wParam));
        return done();
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

std::wstring QuoteArgument(const std::wstring& argument) {
  // An empty argument has to be quoted or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  for (auto it = argument.begin();; ++it) {
    size_t backslashes = 0;
    while (it != argument.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == argument.end()) {
      quoted.append(backslashes * 2, L'\\');  // they precede the closing quote
      break;
    }
    if (*it == L'"') {
      // Doubles the backslashes and adds one to escape the quote: one backslash before a quote
      // becomes three.
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted.push_back(*it);
  }
  quoted.push_back(L'"');
  return quoted;
}

// Keeps the trailing separator, so a file name can be appended directly.
std::wstring ExecutableFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// Meant for keys that occur exactly once. A repeated key such as "arg" also yields "(missing)" and
// has to be read from the report map.
std::string HostRun::Value(const std::string& key) const {
  const auto found = report.find(key);
  if (found == report.end() || found->second.size() != 1) return "(missing)";
  return found->second.front();
}

HostRun RunStandInHost(const std::vector<std::wstring>& arguments,
                       const std::vector<std::pair<std::wstring, std::wstring>>& standin_environment,
                       DWORD creation_flags) {
  const std::wstring program = ExecutableFolder() + L"clarvo-standin-host.exe";
  wchar_t temp_folder[MAX_PATH];
  GetTempPathW(MAX_PATH, temp_folder);
  wchar_t report_path[MAX_PATH];
  // With 0 as the number the call picks a unique name and creates the file, which is why it is
  // also deleted when the host cannot be started.
  GetTempFileNameW(temp_folder, L"clv", 0, report_path);

  // These have to be in place when the process is created, since a null environment block makes
  // the child inherit this process's variables. They are undone when the function returns.
  std::vector<std::unique_ptr<ScopedEnvironment>> environment;
  environment.push_back(std::make_unique<ScopedEnvironment>(L"CLARVO_STANDIN_REPORT", report_path));
  for (const auto& [name, value] : standin_environment) {
    environment.push_back(std::make_unique<ScopedEnvironment>(name.c_str(), value));
  }

  std::wstring command_line = QuoteArgument(program);
  for (const std::wstring& argument : arguments) command_line += L" " + QuoteArgument(argument);

  HostRun run;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // CreateProcessW may modify the command line it is given, so it gets the string's own writable
  // buffer.
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, creation_flags, nullptr,
                      nullptr, &startup, &process)) {
    DeleteFileW(report_path);
    return run;
  }
  if (WaitForSingleObject(process.hProcess, kHostTimeLimitMs) == WAIT_OBJECT_0) {
    run.finished = true;
    GetExitCodeProcess(process.hProcess, &run.exit_code);
  } else {
    TerminateProcess(process.hProcess, 99);
    // Termination is asynchronous; waiting for the end ensures the child no longer writes the
    // report when it is read.
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  std::ifstream in(std::filesystem::path(report_path), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Splits at the first equals sign only, so "arg=a=b" gives the key "arg" and the value "a=b".
    const size_t equals = line.find('=');
    if (equals != std::string::npos) run.report[line.substr(0, equals)].push_back(line.substr(equals + 1));
  }
  // Closed before deletion, because Windows does not normally delete a file that is still open
  // here.
  in.close();
  DeleteFileW(report_path);
  return run;
}

}  // namespace clarvo::host::test_support
