/*
 * Runs the UI engine as the content of a top-level window. Settings built from a data folder are
 * kept by the window, and OnCreated turns them into an engine, then a view controller that owns
 * it, then a native child view attached to the window. From then on HandleMessage offers each
 * message to the engine before the base class. The controller pointer is the shared state: while
 * it is null, messages go straight to the base.
 */
#include "engine_window.hpp"

#include <utility>

#include "native_plugins.hpp"

namespace clarvo::host {
namespace {

// The engine's convention for its asset folder inside the data folder.
constexpr wchar_t kEngineAssetsFolderName[] = L"assets";

ClarvoEngineRef CreateEngine(const EngineStartupSettings& settings) {
  // These pointers borrow the strings inside `settings`, so both must stay alive and unchanged
  // until the create call returns.
  std::vector<const char*> argv;
  argv.reserve(settings.entrypoint_arguments.size());
  for (const std::string& argument : settings.entrypoint_arguments) argv.push_back(argument.c_str());

  ClarvoEngineProperties properties{};
  properties.struct_size = sizeof(properties);
  properties.assets_path = settings.assets_path.c_str();
  properties.icu_data_path = settings.icu_data_path.c_str();
  properties.app_library_path = settings.app_library_path.c_str();
  properties.entrypoint = settings.entrypoint.c_str();
  properties.entrypoint_argc = static_cast<int>(argv.size());
  properties.entrypoint_argv = argv.empty() ? nullptr : argv.data();
  properties.graphics = settings.graphics;
  properties.render_loop = settings.render_loop;
  return ClarvoEngineCreate(&properties);
}

}  // namespace

// A `data_folder` of `data` gives `data\assets`, `data\icudtl.dat` and `data\app.so`. The entry
// point stays empty, which selects the default one.
EngineStartupSettings EngineStartupSettingsFromDataFolder(const std::wstring& data_folder,
                                                          std::vector<std::string> entrypoint_arguments) {
  EngineStartupSettings settings;
  settings.assets_path = data_folder + L"\\" + kEngineAssetsFolderName;
  settings.icu_data_path = data_folder + L"\\icudtl.dat";
  settings.app_library_path = data_folder + L"\\app.so";
  settings.entrypoint_arguments = std::move(entrypoint_arguments);
  return settings;
}

EngineWindow::EngineWindow(EngineStartupSettings settings) : settings_(std::move(settings)) {}

// The base destructor cannot reach OnDestroyed of this class any more: release the engine here.
EngineWindow::~EngineWindow() {
  view_controller_.reset();
}

bool EngineWindow::OnCreated() {
  if (!Win32Window::OnCreated()) return false;

  const RECT frame = GetClientArea();
  ClarvoEngineRef engine = CreateEngine(settings_);
  if (engine == nullptr) return false;
  // The controller owns the engine from here on, also when it cannot make a view.
  view_controller_.reset(
      ClarvoViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, engine));
  if (!view_controller_) return false;
  engine = ClarvoViewControllerGetEngine(view_controller_.get());
  ClarvoViewRef view = ClarvoViewControllerGetView(view_controller_.get());
  if (engine == nullptr || view == nullptr) return false;

  // Plugins are registered before the view is attached and the first frame is requested.
  for (const NativePlugin& plugin : kNativePlugins) {
    plugin.register_plugin(ClarvoEngineGetPluginRegistrar(engine, plugin.name));
  }
  AttachContent(ClarvoViewGetNativeWindow(view));

  // Hidden until the engine has drawn something, so the user never sees an empty frame.
  ClarvoEngineSetNextFrameCallback(
      engine, [](void* window) { static_cast<EngineWindow*>(window)->Show(); }, this);
  // Requested only after the callback is set, so the frame that triggers Show() cannot be missed.
  ClarvoViewControllerForceRedraw(view_controller_.get());
  return true;
}

void EngineWindow::OnDestroyed() {
  // reset() nulls the pointer before destroying the controller, so messages sent during teardown
  // bypass the engine. The destructor's later reset then does nothing.
  view_controller_.reset();
  Win32Window::OnDestroyed();
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (view_controller_) {
    LRESULT result = 0;
    if (ClarvoViewControllerHandleTopLevelWindowProc(view_controller_.get(), window, message, wparam, lparam,
                                                     &result)) {
      return result;
    }
  }
  // No return here: the base class still gets the font change after the reload.
  if (message == WM_FONTCHANGE && view_controller_) {
    ClarvoEngineReloadSystemFonts(ClarvoViewControllerGetEngine(view_controller_.get()));
  }
  return Win32Window::HandleMessage(window, message, wparam, lparam);
}

}  // namespace clarvo::host
