#pragma once
/// Helpers for the host's tests: registry and environment values that are put back afterwards, a
/// message pump with a deadline, and running the host executable as a child process.

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clarvo::host::test_support {

/// Sets (or, with nullopt, removes) a DWORD under HKEY_CURRENT_USER and restores the value that was
/// there before, whatever its type, when it goes out of scope.
class ScopedRegistryDword {
 public:
  ScopedRegistryDword(const wchar_t* key, const wchar_t* name, std::optional<DWORD> value);
  ScopedRegistryDword(const ScopedRegistryDword&) = delete;
  ScopedRegistryDword& operator=(const ScopedRegistryDword&) = delete;
  ~ScopedRegistryDword();

 private:
  std::wstring key_;
  std::wstring name_;
  bool had_value_ = false;
  DWORD old_type_ = 0;
  std::vector<BYTE> old_data_;
};

/// Sets (or, with nullopt, removes) an environment variable of this process until destroyed.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, std::optional<std::wstring> value);
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment();

 private:
  std::wstring name_;
  std::optional<std::wstring> old_value_;
};

/// Dispatches this thread's messages until `done` is true or `timeout_ms` has passed; returns `done()`.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeout_ms = 10000);

/// One command-line argument quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring QuoteArgument(const std::wstring& argument);

/// The folder this test executable is in, with a trailing backslash.
std::wstring ExecutableFolder();

struct HostRun {
  bool finished = false;  ///< false: killed after the time limit
  DWORD exit_code = 0;
  /// The stand-in engine's record: each key with its values in the order written.
  std::map<std::string, std::vector<std::string>> report;

  /// The single value of `key`, or "(missing)".
  std::string Value(const std::string& key) const;
};

/// Starts the host executable linked with the stand-in engine, with `arguments` after the program
/// path and the stand-in steered by `standin_environment` (CLARVO_STANDIN_* name, value); waits for
/// it to end and reads the stand-in's record. `creation_flags` go to CreateProcessW.
HostRun RunStandInHost(const std::vector<std::wstring>& arguments,
                       const std::vector<std::pair<std::wstring, std::wstring>>& standin_environment,
                       DWORD creation_flags = 0);

}  // namespace clarvo::host::test_support
