#pragma once
/// The top-level window that runs the UI engine with the compiled application as its content.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "clarvo_engine.h"
#include "win32_window.hpp"

namespace clarvo::host {

/// What the engine is started from; the window keeps its own copy.
struct EngineStartupSettings {
  std::wstring assets_path;
  std::wstring icu_data_path;
  std::wstring app_library_path;
  std::string entrypoint;  ///< empty: the application's default entry point
  std::vector<std::string> entrypoint_arguments;
  ClarvoGraphicsPreference graphics = kClarvoGraphicsDefault;
  ClarvoRenderLoop render_loop = kClarvoRenderLoopDefault;
};

/// Settings for the shipped layout: the engine's assets, its ICU data and the application library in
/// `data_folder` (relative to the executable's folder).
EngineStartupSettings EngineStartupSettingsFromDataFolder(const std::wstring& data_folder,
                                                          std::vector<std::string> entrypoint_arguments);

class EngineWindow : public Win32Window {
 public:
  explicit EngineWindow(EngineStartupSettings settings);
  ~EngineWindow() override;

 protected:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
  bool OnCreated() override;
  void OnDestroyed() override;

 private:
  struct ControllerDeleter {
    void operator()(ClarvoViewController_* controller) const { ClarvoViewControllerDestroy(controller); }
  };

  EngineStartupSettings settings_;
  std::unique_ptr<ClarvoViewController_, ControllerDeleter> view_controller_;
};

}  // namespace clarvo::host
