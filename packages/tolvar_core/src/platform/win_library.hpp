#pragma once
/// A system library loaded by name for one call and freed on every path. Include only from *_win.cpp.

#include <windows.h>

namespace tolvar {

class WinLibrary {
 public:
  explicit WinLibrary(const wchar_t* name) : module_(LoadLibraryW(name)) {}
  WinLibrary(const WinLibrary&) = delete;
  WinLibrary& operator=(const WinLibrary&) = delete;
  ~WinLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  /// The exported function `name` as type Fn, or nullptr when the library or the function is missing.
  template <class Fn>
  Fn function(const char* name) const {
    if (module_ == nullptr) return nullptr;
    // GetProcAddress returns a generic function pointer; the caller names the real type.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};

}  // namespace tolvar
