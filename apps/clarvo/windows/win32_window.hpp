#pragma once
/// The host's top-level window: class registration, creation at the monitor's DPI, the window
/// procedure and the content window that fills the client area.

#include <windows.h>

#include <string>

namespace clarvo::host {

/// `value` × `factor`, truncated toward zero: how logical (96 dpi) pixels become physical ones.
inline int ScaleToDpi(int value, double factor) {
  return static_cast<int>(value * factor);
}

class Win32Window {
 public:
  struct Point {
    int x = 0;
    int y = 0;
  };
  struct Size {
    int width = 0;
    int height = 0;
  };

  Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;
  virtual ~Win32Window();

  /// Creates the native window, hidden, with origin and size given in logical pixels and scaled to
  /// the DPI of the monitor nearest to the origin. Returns false when the window or `OnCreated`
  /// fails.
  bool Create(const std::wstring& title, const Point& origin, const Size& size);

  /// Shows the window in its normal state.
  void Show();

  /// Runs `OnDestroyed`, destroys the native window if it still exists and unregisters the window
  /// class once no window object is left.
  void Destroy();

  /// Makes `content` the child window that fills the client area and has the keyboard focus.
  void AttachContent(HWND content);

  /// The native window, or nullptr before `Create` and after destruction.
  HWND GetHandle() const { return window_handle_; }

  /// When true, destroying the native window ends the thread's message loop.
  void SetQuitOnClose(bool quit_on_close) { quit_on_close_ = quit_on_close; }

  /// The native client rectangle (physical pixels).
  RECT GetClientArea() const;

 protected:
  /// Handles one message of the window; the base handles destruction, DPI changes, sizing,
  /// activation and theme changes and passes everything else to the default procedure.
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

  /// Called once the native window exists; false makes `Create` fail.
  virtual bool OnCreated();

  /// Called when the native window is going away.
  virtual void OnDestroyed();

 private:
  static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  static Win32Window* GetThisFromHandle(HWND window) noexcept;

  bool quit_on_close_ = false;
  HWND window_handle_ = nullptr;
  HWND child_content_ = nullptr;
};

/// The class name the host's top-level windows are registered under.
extern const wchar_t kWindowClassName[];

}  // namespace clarvo::host
