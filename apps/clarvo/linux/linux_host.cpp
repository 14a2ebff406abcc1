/*
 * Starts the engine with the caller's arguments, creates a view scaled to the screen, and blocks
 * until that view is closed. The view is shown from a next-frame callback rather than at creation,
 * so the window first appears with content. Failures before the loop return 1; afterwards the
 * loop's own code is returned.
 */
#include "linux_host.hpp"

#include "native_plugins.hpp"

namespace clarvo::linux_host {
namespace {

// Lives on RunHost's stack and borrows both pointers, so it must outlast the run loop.
struct FirstFrame {
  ClarvoViewControllerRef controller;
  const HostObserver* observer;
};

void ShowOnFirstFrame(void* user_data) {
  auto* first = static_cast<FirstFrame*>(user_data);
  ClarvoViewShow(ClarvoViewControllerGetView(first->controller));
  if (first->observer->first_frame_shown) first->observer->first_frame_shown(first->controller);
}

}  // namespace

int ScaleToDpi(int value, unsigned dpi) {
  // Dividing by 96.0 keeps the fraction until the cast: 1280 at 100 dpi is 1333.33, giving 1333.
  return static_cast<int>(value * (dpi / 96.0));
}

int RunHost(const std::vector<std::string>& arguments, const HostObserver& observer) {
  std::vector<const char*> argv;
  argv.reserve(arguments.size());
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());

  // The application is linked into the engine: no asset, ICU or library paths.
  ClarvoEngineProperties properties{};
  properties.struct_size = sizeof(properties);
  properties.entrypoint_argc = static_cast<int>(argv.size());
  properties.entrypoint_argv = argv.empty() ? nullptr : argv.data();
  ClarvoEngineRef engine = ClarvoEngineCreate(&properties);
  if (!engine) return 1;

  const unsigned dpi = ClarvoEngineGetDpi(engine);
  // The controller owns the engine from here on, also when it fails.
  ClarvoViewControllerRef controller =
      ClarvoViewControllerCreate(ScaleToDpi(kDefaultWidth, dpi), ScaleToDpi(kDefaultHeight, dpi), engine);
  if (!controller) return 1;
  if (!ClarvoViewControllerGetView(controller)) {
    ClarvoViewControllerDestroy(controller);
    return 1;
  }

  for (const NativePlugin& plugin : kNativePlugins) {
    plugin.register_plugin(ClarvoEngineGetPluginRegistrar(engine, plugin.name));
  }

  FirstFrame first{controller, &observer};
  // Set before the redraw is forced, so that frame cannot pass unnoticed.
  ClarvoEngineSetNextFrameCallback(engine, ShowOnFirstFrame, &first);
  ClarvoViewControllerForceRedraw(controller);

  const int code = ClarvoViewControllerRunUntilClosed(controller);
  ClarvoViewControllerDestroy(controller);
  return code;
}

}  // namespace clarvo::linux_host
