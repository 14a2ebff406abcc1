/*
 * The UI engine's embedding interface: what a native host needs to start the engine with the
 * compiled application, put its view into a window of the host's and keep the two in step.
 *
 * Plain C so that a host needs no C++ runtime of the engine's and no toolkit headers. On Windows the
 * window types are the Win32 ones; elsewhere a native window is the platform's window id. Wide texts
 * are wchar_t strings: UTF-16 on Windows, UTF-32 elsewhere.
 *
 * Ownership: an engine belongs to the host until a view controller is made for it; from then on the
 * controller owns it and destroying the controller shuts the engine down. Every call is made on the
 * host's main thread.
 */
#ifndef CLARVO_ENGINE_H_
#define CLARVO_ENGINE_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
#include <windows.h>
#endif

#if defined(_WIN32) && defined(CLARVO_ENGINE_SHARED)
#ifdef CLARVO_ENGINE_BUILDING
#define CLARVO_ENGINE_API __declspec(dllexport)
#else
#define CLARVO_ENGINE_API __declspec(dllimport)
#endif
#elif defined(CLARVO_ENGINE_BUILDING) && defined(__GNUC__)
#define CLARVO_ENGINE_API __attribute__((visibility("default")))
#else
#define CLARVO_ENGINE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/// A running engine with the compiled application loaded.
typedef struct ClarvoEngine_* ClarvoEngineRef;
/// Owns one view and the engine that draws it.
typedef struct ClarvoViewController_* ClarvoViewControllerRef;
/// The surface the engine draws the application into.
typedef struct ClarvoView_* ClarvoViewRef;
/// What one native plug-in gets to attach itself to the engine and its view.
typedef struct ClarvoPluginRegistrar_* ClarvoPluginRegistrarRef;

#ifdef _WIN32
/// A native window: a window handle on Windows.
typedef HWND ClarvoNativeWindow;
#else
/// A native window: the platform's window id (an X11 window on Linux).
typedef uintptr_t ClarvoNativeWindow;
#endif

/// Which graphics interface the engine renders with. Zero leaves the choice to the engine.
typedef enum {
  kClarvoGraphicsDefault = 0,
  kClarvoGraphicsSoftware = 1,
} ClarvoGraphicsPreference;

/// Where the engine renders frames. Zero leaves the choice to the engine.
typedef enum {
  kClarvoRenderLoopDefault = 0,
  /// Render on the host's main thread, between its messages.
  kClarvoRenderLoopMainThread = 1,
} ClarvoRenderLoop;

/// Everything the engine is started from. Paths may be relative: the engine resolves them against
/// the folder of the running executable. An engine with the application built in (the Qt engine)
/// needs none of the three paths and accepts NULL for each. The engine copies what it keeps; the
/// caller's buffers only need to live for the duration of `ClarvoEngineCreate`.
typedef struct {
  /// Size of this structure in bytes, so that later fields can be added.
  size_t struct_size;
  /// Folder of the engine's assets (fonts, images, the application's resources).
  const wchar_t* assets_path;
  /// The ICU data file the engine reads its Unicode and locale tables from.
  const wchar_t* icu_data_path;
  /// The compiled application library that the engine loads and runs.
  const wchar_t* app_library_path;
  /// Name of the application's entry point (UTF-8); NULL or empty means the default, `main`.
  const char* entrypoint;
  /// Number of texts in `entrypoint_argv`.
  int entrypoint_argc;
  /// Arguments for the entry point, UTF-8; the engine keeps copies.
  const char* const* entrypoint_argv;
  /// Graphics interface; `kClarvoGraphicsDefault` (zero) in normal use.
  ClarvoGraphicsPreference graphics;
  /// Render loop; `kClarvoRenderLoopDefault` (zero) in normal use.
  ClarvoRenderLoop render_loop;
} ClarvoEngineProperties;

/// Called once by the engine; `user_data` is what the host passed with it.
typedef void (*ClarvoVoidCallback)(void* user_data);

/// Starts an engine with the compiled application. Returns NULL when the engine cannot start (a file
/// is missing, the application library does not load, the properties are not valid).
CLARVO_ENGINE_API ClarvoEngineRef ClarvoEngineCreate(const ClarvoEngineProperties* properties);

/// Shuts down an engine that no view controller owns. Returns false when `engine` is NULL.
CLARVO_ENGINE_API bool ClarvoEngineDestroy(ClarvoEngineRef engine);

/// Makes a view of `width` × `height` physical pixels for `engine` and takes ownership of the
/// engine, also when it fails. Returns NULL when the view cannot be made.
CLARVO_ENGINE_API ClarvoViewControllerRef ClarvoViewControllerCreate(int width, int height,
                                                                     ClarvoEngineRef engine);

/// Destroys the view and shuts down the engine the controller owns. NULL is ignored.
CLARVO_ENGINE_API void ClarvoViewControllerDestroy(ClarvoViewControllerRef controller);

/// The engine a controller owns, or NULL when it has none.
CLARVO_ENGINE_API ClarvoEngineRef ClarvoViewControllerGetEngine(ClarvoViewControllerRef controller);

/// The controller's view, or NULL when it has none.
CLARVO_ENGINE_API ClarvoViewRef ClarvoViewControllerGetView(ClarvoViewControllerRef controller);

/// Asks the engine to draw a new frame of the view even if nothing changed.
CLARVO_ENGINE_API void ClarvoViewControllerForceRedraw(ClarvoViewControllerRef controller);

/// The native window of a view. The host makes it a child of its own window to show the engine's
/// content; the engine keeps owning it and destroys it with the controller.
CLARVO_ENGINE_API ClarvoNativeWindow ClarvoViewGetNativeWindow(ClarvoViewRef view);

/// Calls `callback(user_data)` once, after the next frame the engine has drawn. A later call replaces
/// a callback that has not run yet.
CLARVO_ENGINE_API void ClarvoEngineSetNextFrameCallback(ClarvoEngineRef engine, ClarvoVoidCallback callback,
                                                        void* user_data);

/// Makes the engine read the system's font list again (after fonts were installed or removed).
CLARVO_ENGINE_API void ClarvoEngineReloadSystemFonts(ClarvoEngineRef engine);

/// The registrar for the native plug-in registered under `plugin_name` (UTF-8). The engine owns it;
/// it lives as long as the engine.
CLARVO_ENGINE_API ClarvoPluginRegistrarRef ClarvoEngineGetPluginRegistrar(ClarvoEngineRef engine,
                                                                          const char* plugin_name);

/// The view a plug-in works with. A plug-in that acts on the host's top-level window finds it as the
/// root ancestor of the view's native window.
CLARVO_ENGINE_API ClarvoViewRef ClarvoPluginRegistrarGetView(ClarvoPluginRegistrarRef registrar);

/// Re-attaches the engine's own output (its C runtime's stdout and stderr, its log sinks) to the
/// process's current standard output and error, after the host has opened a console.
CLARVO_ENGINE_API void ClarvoEngineResyncOutputStreams(void);

#ifndef _WIN32
/// The DPI of the screen the engine opens its view on, as the engine sees it: 96 at 100 %. A host
/// scales the view's size by DPI ÷ 96.
CLARVO_ENGINE_API unsigned ClarvoEngineGetDpi(ClarvoEngineRef engine);

/// For a host without a window of its own, where the view is the top-level window: shows it, brings
/// it to the front and gives it the keyboard focus. NULL is ignored.
CLARVO_ENGINE_API void ClarvoViewShow(ClarvoViewRef view);

/// For a host without a message loop of its own: runs the engine's event loop until the view's
/// window is closed, or until the process is asked to end (SIGTERM, SIGINT, SIGHUP), which closes
/// it. Returns the exit code for the process: 0, or 1 when the application could not start and its
/// window said why.
CLARVO_ENGINE_API int ClarvoViewControllerRunUntilClosed(ClarvoViewControllerRef controller);
#endif

#ifdef _WIN32
/// Offers a message of the host's top-level window to the engine before the host handles it. Returns
/// true when the engine handled it; `*result` then holds what the window procedure must return.
CLARVO_ENGINE_API bool ClarvoViewControllerHandleTopLevelWindowProc(ClarvoViewControllerRef controller,
                                                                    HWND window, UINT message, WPARAM wparam,
                                                                    LPARAM lparam, LRESULT* result);

/// The DPI of a monitor as the engine sees it: 96 at 100 % scaling.
CLARVO_ENGINE_API UINT ClarvoGetDpiForMonitor(HMONITOR monitor);
#endif

#ifdef __cplusplus
}
#endif

#endif  // CLARVO_ENGINE_H_
