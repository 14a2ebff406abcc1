#include <objbase.h>
#include <windows.h>

#include "engine_window.hpp"
#include "host_utils.hpp"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  using namespace clarvo::host;
  // Diagnostics go to the console the program was started from; under a debugger without one, to a
  // new console.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) OpenDebugConsole();

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  EngineWindow window(EngineStartupSettingsFromDataFolder(L"data", CommandLineArguments()));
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
