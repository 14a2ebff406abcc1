#include <objbase.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "engine_window.hpp"
#include "hand_over.hpp"
#include "host_utils.hpp"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  using namespace clarvo::host;
  // Diagnostics go to the console the program was started from; under a debugger without one, to a
  // new console.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) OpenDebugConsole();

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  std::vector<std::string> arguments = CommandLineArguments();
  // A window of this program already open in the session takes the photos; this start ends.
  if (HandOverToRunningWindow(arguments)) {
    CoUninitialize();
    return EXIT_SUCCESS;
  }

  EngineWindow window(EngineStartupSettingsFromDataFolder(L"data", std::move(arguments)));
  if (!window.Create(L"clarvo", {10, 10}, {1280, 720})) return EXIT_FAILURE;
  window.SetQuitOnClose(true);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  return EXIT_SUCCESS;
}
