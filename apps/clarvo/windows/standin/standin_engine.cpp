/*
 * Implements the engine's C interface with bookkeeping and plain windows, so the host can be
 * observed from outside. Calls update one process-wide record, and many of them rewrite the report
 * file from it. Creating a view controller makes its engine the current one; a redraw request then
 * arms a timer on the view window, and the timer message runs a frame that fires the engine's
 * pending callback. The controller owns its engine and destroys it along with its windows. The
 * record and the current engine are plain globals without locks, so calls are expected on the
 * thread that pumps the view's messages.
 */
#include "standin_engine.hpp"

#include <objbase.h>
#include <shellscalingapi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "clarvo_engine.h"
#include "clarvo_plugins.h"

// Owned by its engine and looked up by name; a registrar handle is therefore valid only as long as
// the engine.
struct ClarvoPluginRegistrar_ {
  std::string name;
  ClarvoViewRef view = nullptr;
};

// The view pointer refers to the view embedded in the controller and stays null until a controller
// is created for the engine.
struct ClarvoEngine_ {
  ClarvoVoidCallback next_frame_callback = nullptr;
  void* next_frame_user_data = nullptr;
  std::map<std::string, std::unique_ptr<ClarvoPluginRegistrar_>> registrars;
  ClarvoViewRef view = nullptr;
};

struct ClarvoView_ {
  HWND holder = nullptr;  // hidden parent until the host adopts the view
  HWND window = nullptr;
};

// Holds the view by value, so a ClarvoViewRef handed out from here dies with the controller.
struct ClarvoViewController_ {
  ClarvoEngineRef engine = nullptr;
  ClarvoView_ view;
};

namespace clarvo::standin {
namespace {

constexpr wchar_t kViewClass[] = L"ClarvoStandInView";
constexpr wchar_t kHolderClass[] = L"ClarvoStandInHolder";
constexpr UINT_PTR kFrameTimer = 1;

Record g_record;
// The engine whose view draws; the stand-in runs one engine at a time.
ClarvoEngineRef g_current_engine = nullptr;

// Read through the Windows call rather than the C runtime's copy, so that a test in the same
// process can change it with SetEnvironmentVariableW.
std::string Environment(const char* name) {
  // On success the call returns the length without the terminator; when the buffer is too small it
  // returns the size needed, terminator included. A value of 1023 characters fits, while one of
  // 1024 yields 1025 and is treated as unset.
  char value[1024];
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
  if (length == 0 || length >= sizeof(value)) return {};
  return std::string(value, length);
}

std::string Utf8(const std::wstring& text) {
  // The conversion call rejects a length of zero, so empty text is answered before it.
  if (text.empty()) return {};
  // The first call only measures. Passing the explicit length keeps the terminator out of the
  // count, so the string gets exactly the converted bytes.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

// Rewrites the whole file from the record each time, so the last write before the process ends
// leaves a complete report. Without a usable path it does nothing. Redraw, font and message counts
// are not written; they can be read only in-process through CurrentRecord.
void WriteReport() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"CLARVO_STANDIN_REPORT", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  const Record& r = g_record;
  out << "engines_created=" << r.engines_created << "\n"
      << "assets_path=" << Utf8(r.assets_path) << "\n"
      << "icu_data_path=" << Utf8(r.icu_data_path) << "\n"
      << "app_library_path=" << Utf8(r.app_library_path) << "\n"
      << "entrypoint=" << r.entrypoint << "\n"
      << "com_apartment=" << r.com_apartment << "\n"
      << "argc=" << r.arguments.size() << "\n";
  // One line per argument, in order; an empty argument still produces a bare "arg=" line, so the
  // lines match argc.
  for (const std::string& argument : r.arguments) out << "arg=" << argument << "\n";
  out << "graphics=" << r.graphics << "\n"
      << "render_loop=" << r.render_loop << "\n"
      << "view_size=" << r.view_width << "x" << r.view_height << "\n";
  for (const std::string& plugin : r.plugin_registrations) out << "plugin=" << plugin << "\n";
  // Written as position and size rather than as corners: a rectangle from (10,10) to (1290,730)
  // becomes "10,10,1280x720". The bool values below print as 0 or 1.
  const RECT& w = r.window_rect_at_first_frame;
  out << "monitor_dpi=" << r.last_monitor_dpi << "\n"
      << "frames=" << r.frames << "\n"
      << "next_frame_callbacks_run=" << r.next_frame_callbacks_run << "\n"
      << "visible_before_first_callback=" << r.window_visible_before_first_callback << "\n"
      << "visible_after_first_callback=" << r.window_visible_after_first_callback << "\n"
      << "window_rect=" << w.left << "," << w.top << "," << (w.right - w.left) << "x" << (w.bottom - w.top)
      << "\n"
      << "dpi_awareness=" << r.dpi_awareness_at_first_frame << "\n"
      << "had_console=" << r.had_console_at_first_frame << "\n"
      << "output_resyncs=" << r.output_resyncs << "\n"
      << "engines_alive=" << r.engines_alive << "\n"
      << "controllers_alive=" << r.controllers_alive << "\n";
}

// The query fails on a thread where COM has not been set up, which gives "none". Both kinds of
// single-threaded apartment count as "sta".
std::string ComApartment() {
  APTTYPE type;
  APTTYPEQUALIFIER qualifier;
  if (FAILED(CoGetApartmentType(&type, &qualifier))) return "none";
  return type == APTTYPE_STA || type == APTTYPE_MAINSTA ? "sta" : "mta";
}

// Produces one frame: takes the first-frame snapshot, runs the pending callback, then writes the
// report, so that both visibility values are already in it.
void RenderFrame(HWND view_window) {
  ++g_record.frames;
  // Follows the parent chain to the top: the host's window once it has adopted the view, the
  // hidden holder before that.
  HWND top_level = GetAncestor(view_window, GA_ROOT);
  const bool first = g_record.frames == 1;
  if (first) {
    g_record.window_visible_before_first_callback = IsWindowVisible(top_level) != FALSE;
    GetWindowRect(top_level, &g_record.window_rect_at_first_frame);
    g_record.dpi_awareness_at_first_frame =
        GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext());
    g_record.had_console_at_first_frame = GetConsoleWindow() != nullptr || GetConsoleCP() != 0;
  }
  ClarvoEngineRef engine = g_current_engine;
  if (engine != nullptr && engine->next_frame_callback != nullptr) {
    ClarvoVoidCallback callback = engine->next_frame_callback;
    // Cleared before the call, so the callback runs once, and one that registers a successor while
    // running has it kept for the next frame.
    engine->next_frame_callback = nullptr;
    callback(engine->next_frame_user_data);
    ++g_record.next_frame_callbacks_run;
  }
  if (first) g_record.window_visible_after_first_callback = IsWindowVisible(top_level) != FALSE;
  WriteReport();
  if (first && Environment("CLARVO_STANDIN_CLOSE_AFTER_FRAME") == "1")
    PostMessageW(top_level, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      if (wparam == kFrameTimer) {
        // A Windows timer repeats until it is killed; stopping it here makes a request yield a
        // single frame.
        KillTimer(window, kFrameTimer);
        RenderFrame(window);
        return 0;
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint also validates the update region; without it Windows would keep generating
      // WM_PAINT.
      HDC dc = BeginPaint(window, &paint);
      HBRUSH brush = CreateSolidBrush(RGB(0x52, 0x5A, 0x92));
      FillRect(dc, &paint.rcPaint, brush);
      DeleteObject(brush);
      EndPaint(window, &paint);
      return 0;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void RegisterClasses() {
  // Window classes belong to the process, so later controllers reuse the ones registered for the
  // first.
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW view{};
  view.cbSize = sizeof(view);
  view.lpfnWndProc = ViewProc;
  view.hInstance = GetModuleHandleW(nullptr);
  view.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  view.lpszClassName = kViewClass;
  RegisterClassExW(&view);
  WNDCLASSEXW holder{};
  holder.cbSize = sizeof(holder);
  holder.lpfnWndProc = DefWindowProcW;
  holder.hInstance = GetModuleHandleW(nullptr);
  holder.lpszClassName = kHolderClass;
  RegisterClassExW(&holder);
  registered = true;
}

void RecordPlugin(const char* entry, ClarvoPluginRegistrarRef registrar) {
  g_record.plugin_registrations.push_back(std::string(entry) + "@" +
                                          (registrar != nullptr ? registrar->name : "(none)"));
  WriteReport();
}

}  // namespace

const Record& CurrentRecord() {
  return g_record;
}

// The alive counts survive because objects created before the reset still decrement them when
// destroyed; starting again from 0 would take them to -1.
void ResetRecord() {
  const int engines = g_record.engines_alive;
  const int controllers = g_record.controllers_alive;
  g_record = Record{};
  g_record.engines_alive = engines;
  g_record.controllers_alive = controllers;
}

}  // namespace clarvo::standin

using clarvo::standin::g_current_engine;
using clarvo::standin::g_record;

extern "C" {

// Records what it was given before deciding whether to fail, so a report from a failed start still
// shows the attempt in engines_created, while engines_alive is raised only on success.
ClarvoEngineRef ClarvoEngineCreate(const ClarvoEngineProperties* properties) {
  using namespace clarvo::standin;
  ++g_record.engines_created;
  g_record.com_apartment = ComApartment();
  if (properties != nullptr) {
    // A null path is recorded as "(null)" to keep it distinguishable from an empty one.
    g_record.assets_path = properties->assets_path != nullptr ? properties->assets_path : L"(null)";
    g_record.icu_data_path = properties->icu_data_path != nullptr ? properties->icu_data_path : L"(null)";
    g_record.app_library_path =
        properties->app_library_path != nullptr ? properties->app_library_path : L"(null)";
    g_record.entrypoint = properties->entrypoint != nullptr ? properties->entrypoint : "(null)";
    g_record.arguments.clear();
    for (int i = 0; i < properties->entrypoint_argc; ++i)
      g_record.arguments.push_back(properties->entrypoint_argv[i]);
    g_record.graphics = properties->graphics;
    g_record.render_loop = properties->render_loop;
  }
  WriteReport();
  if (properties == nullptr || Environment("CLARVO_STANDIN_FAIL") == "engine") return nullptr;
  ++g_record.engines_alive;
  return new ClarvoEngine_();
}

// Forgets the current engine first, so a frame that is still due finds no engine instead of a
// deleted one. An engine already given to a controller must not be destroyed separately, because
// the controller's destruction ends up here too.
bool ClarvoEngineDestroy(ClarvoEngineRef engine) {
  if (engine == nullptr) return false;
  if (g_current_engine == engine) g_current_engine = nullptr;
  delete engine;
  --g_record.engines_alive;
  clarvo::standin::WriteReport();
  return true;
}

// Takes over the engine, even when the failure requested through the environment makes it return
// null; the caller must not use the engine afterwards. The size is recorded before either failure
// check.
ClarvoViewControllerRef ClarvoViewControllerCreate(int width, int height, ClarvoEngineRef engine) {
  using namespace clarvo::standin;
  g_record.view_width = width;
  g_record.view_height = height;
  if (engine == nullptr) return nullptr;
  if (Environment("CLARVO_STANDIN_FAIL") == "view") {
    ClarvoEngineDestroy(engine);  // the controller would have owned it
    return nullptr;
  }
  RegisterClasses();
  auto* controller = new ClarvoViewController_();
  controller->engine = engine;
  // The holder is created without WS_VISIBLE. The view below is marked visible but does not show
  // until it is moved under a visible parent.
  controller->view.holder = CreateWindowExW(0, kHolderClass, L"", WS_POPUP, 0, 0, width, height, nullptr,
                                            nullptr, GetModuleHandleW(nullptr), nullptr);
  controller->view.window =
      CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, controller->view.holder,
                      nullptr, GetModuleHandleW(nullptr), nullptr);
  engine->view = &controller->view;
  g_current_engine = engine;
  g_record.view_window = controller->view.window;
  ++g_record.controllers_alive;
  WriteReport();
  return controller;
}

// Windows go first, then the engine, then the controller that holds the pointers to both. The
// engine's destruction writes a report that still counts this controller, and the write at the end
// corrects it.
void ClarvoViewControllerDestroy(ClarvoViewControllerRef controller) {
  if (controller == nullptr) return;
  // The view may already be gone: destroying a parent window destroys its children, and the host's
  // window is the parent once it has adopted the view.
  if (IsWindow(controller->view.window)) DestroyWindow(controller->view.window);
  if (IsWindow(controller->view.holder)) DestroyWindow(controller->view.holder);
  ClarvoEngineDestroy(controller->engine);
  delete controller;
  --g_record.controllers_alive;
  clarvo::standin::WriteReport();
}

ClarvoEngineRef ClarvoViewControllerGetEngine(ClarvoViewControllerRef controller) {
  return controller != nullptr ? controller->engine : nullptr;
}

ClarvoViewRef ClarvoViewControllerGetView(ClarvoViewControllerRef controller) {
  return controller != nullptr && controller->view.window != nullptr ? &controller->view : nullptr;
}

// Setting a timer with the same window and id restarts it, so several requests within the delay
// merge into one frame although each is counted.
void ClarvoViewControllerForceRedraw(ClarvoViewControllerRef controller) {
  if (controller == nullptr) return;
  ++g_record.redraw_requests;
  SetTimer(controller->view.window, clarvo::standin::kFrameTimer, clarvo::standin::kFrameDelayMs, nullptr);
}

ClarvoNativeWindow ClarvoViewGetNativeWindow(ClarvoViewRef view) {
  return view != nullptr ? view->window : nullptr;
}

// There is one slot per engine: a new callback replaces a pending one, and null cancels it.
void ClarvoEngineSetNextFrameCallback(ClarvoEngineRef engine, ClarvoVoidCallback callback, void* user_data) {
  if (engine == nullptr) return;
  engine->next_frame_callback = callback;
  engine->next_frame_user_data = user_data;
}

void ClarvoEngineReloadSystemFonts(ClarvoEngineRef engine) {
  if (engine != nullptr) ++g_record.font_reloads;
}

// Asking again with the same name returns the same registrar. Its view is refreshed on each
// request, so one fetched before the controller existed has a null view until it is requested
// again.
ClarvoPluginRegistrarRef ClarvoEngineGetPluginRegistrar(ClarvoEngineRef engine, const char* plugin_name) {
  if (engine == nullptr || plugin_name == nullptr) return nullptr;
  auto& registrar = engine->registrars[plugin_name];
  if (!registrar) {
    registrar = std::make_unique<ClarvoPluginRegistrar_>();
    registrar->name = plugin_name;
  }
  registrar->view = engine->view;
  return registrar.get();
}

ClarvoViewRef ClarvoPluginRegistrarGetView(ClarvoPluginRegistrarRef registrar) {
  return registrar != nullptr ? registrar->view : nullptr;
}

void ClarvoEngineResyncOutputStreams(void) {
  ++g_record.output_resyncs;
}

// The variable is read for each message, so a test can change its claim while the window lives. It
// holds a decimal number: "16" claims WM_CLOSE. The result is written only when true is returned.
bool ClarvoViewControllerHandleTopLevelWindowProc(ClarvoViewControllerRef controller, HWND, UINT message,
                                                  WPARAM, LPARAM, LRESULT* result) {
  if (controller == nullptr) return false;
  ++g_record.messages_offered;
  const std::string claimed = clarvo::standin::Environment("CLARVO_STANDIN_CLAIM_MESSAGE");
  if (!claimed.empty() && std::strtoul(claimed.c_str(), nullptr, 10) == message) {
    ++g_record.messages_claimed;
    *result = clarvo::standin::kClaimedMessageResult;
    return true;
  }
  return false;
}

UINT ClarvoGetDpiForMonitor(HMONITOR monitor) {
  UINT dpi_x = 96;
  UINT dpi_y = 96;
  // If the query fails, the standard 96 DPI is recorded and returned, which means no scaling.
  if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) dpi_x = 96;
  g_record.last_monitor_dpi = dpi_x;
  return dpi_x;
}

void ClarvoFileDialogPluginRegister(ClarvoPluginRegistrarRef registrar) {
  clarvo::standin::RecordPlugin("ClarvoFileDialogPluginRegister", registrar);
}

void ClarvoScreenInfoPluginRegister(ClarvoPluginRegistrarRef registrar) {
  clarvo::standin::RecordPlugin("ClarvoScreenInfoPluginRegister", registrar);
}

void ClarvoWindowManagerPluginRegister(ClarvoPluginRegistrarRef registrar) {
  clarvo::standin::RecordPlugin("ClarvoWindowManagerPluginRegister", registrar);
}

}  // extern "C"
