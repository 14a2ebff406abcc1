// The window manager's work on the host's top-level window: title, size, centring, minimum size,
// show and focus, and finding the host's window from the engine's view.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "win32_window_step.hpp"

namespace clarvo::qt_engine {
namespace {

constexpr wchar_t kClassName[] = L"ClarvoWindowStepTest";

// Each test gets its own top-level window, 400 by 300 pixels at (10, 10) and still hidden because
// its style lacks WS_VISIBLE. Visibility and position checks rely on that starting state.
class WindowStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, kClassName, L"clarvo", WS_OVERLAPPEDWINDOW, 10, 10, 400, 300, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // The window goes before its class, since a class cannot be unregistered while a window of it
    // exists. TearDown also runs after a failed assertion in SetUp, hence the null check.
    if (window_) DestroyWindow(window_);
    UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
  }

  static RECT WorkArea(HWND window) {
    MONITORINFO monitor{};
    // GetMonitorInfoW needs the structure's size filled in beforehand.
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
  }

  HWND window_ = nullptr;
};

TEST_F(WindowStepTest, TitlesSizesAndCentresTheHiddenWindow) {
  ApplyWindowStep(window_,
                  {.width = 1100, .height = 760, .min_width = 680, .min_height = 480, .title = L"Clarvo"});
  wchar_t title[32] = {};
  GetWindowTextW(window_, title, 32);
  EXPECT_EQ(std::wstring(title), L"Clarvo");
  // The step takes 96-dpi units while GetWindowRect is compared in pixels, so expectations are
  // scaled the same way: 1100 stays 1100 at 96 dpi and becomes 1650 at 144.
  const UINT dpi = GetDpiForWindow(window_);
  RECT rect{};
  GetWindowRect(window_, &rect);
  EXPECT_EQ(rect.right - rect.left, MulDiv(1100, dpi, 96));
  EXPECT_EQ(rect.bottom - rect.top, MulDiv(760, dpi, 96));
  const RECT area = WorkArea(window_);
  // Holds while the window fits the work area; for a larger window the step clamps the offset to
  // 0, where this formula would go negative.
  EXPECT_EQ(rect.left, area.left + (area.right - area.left - (rect.right - rect.left)) / 2);
  EXPECT_EQ(rect.top, area.top + (area.bottom - area.top - (rect.bottom - rect.top)) / 2);
  EXPECT_FALSE(IsWindowVisible(window_)) << "shown only when the window is ready";
}

TEST_F(WindowStepTest, MinimumSizeHoldsFromThenOn) {
  ApplyWindowStep(window_,
                  {.width = 1100, .height = 760, .min_width = 680, .min_height = 480, .title = L"Clarvo"});
  const UINT dpi = GetDpiForWindow(window_);
  MINMAXINFO info{};
  // Sending the message directly reads the limits the subclass reports, without resizing anything.
  SendMessageW(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, MulDiv(680, dpi, 96));
  EXPECT_EQ(info.ptMinTrackSize.y, MulDiv(480, dpi, 96));
  // Asking for less gives the minimum.
  SetWindowPos(window_, nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  // The default window procedure does the clamping: it asks for the same limits while a resize is
  // under way, so 200 by 100 ends at the scaled 680 by 480.
  RECT rect{};
  GetWindowRect(window_, &rect);
  EXPECT_EQ(rect.right - rect.left, MulDiv(680, dpi, 96));
  EXPECT_EQ(rect.bottom - rect.top, MulDiv(480, dpi, 96));
}

TEST_F(WindowStepTest, WithoutCentringThePositionStays) {
  RECT before{};
  GetWindowRect(window_, &before);
  // The minimum sizes keep their default of 0, so only the requested size and the unmoved position
  // matter here.
  ApplyWindowStep(window_, {.width = 800, .height = 600, .title = L"Clarvo", .centre = false});
  RECT after{};
  GetWindowRect(window_, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
}

TEST_F(WindowStepTest, ShowsAndFocuses) {
  ShowAndFocusWindow(window_);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(GetForegroundWindow(), window_);
  // Null handles must simply be ignored; the calls only have to return.
  ShowAndFocusWindow(nullptr);
  ApplyWindowStep(nullptr, {});
}

TEST_F(WindowStepTest, AHiddenHostIsPutUpForItsViewsFirstFrameWithoutTakingTheFocus) {
  // Windows paints a child only inside a visible window: the view's first frame needs the host up.
  const HWND view = CreateWindowExW(0, kClassName, L"view", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window_,
                                    nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(view, nullptr);
  // The view has WS_VISIBLE itself, yet IsWindowVisible also looks at its parents, so it reports
  // false until the host is up.
  ASSERT_FALSE(IsWindowVisible(view));
  EXPECT_TRUE(ShowCloaked(window_));
  // Cloaking leaves the WS_VISIBLE style alone, so a cloaked window counts as visible here
  // although the user sees nothing.
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_TRUE(IsWindowVisible(view));
  EXPECT_NE(GetForegroundWindow(), window_);
  // Once up, it is not put up again; uncloaking keeps it shown.
  EXPECT_FALSE(ShowCloaked(window_));
  Uncloak(window_);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_FALSE(ShowCloaked(nullptr));
  DestroyWindow(view);
}

TEST_F(WindowStepTest, HostWindowIsTheRootOfTheView) {
  // Created without WS_VISIBLE: the lookup follows parentage alone.
  const HWND view = CreateWindowExW(0, kClassName, L"view", WS_CHILD, 0, 0, 10, 10, window_, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(HostWindowOf(view), window_);
  EXPECT_EQ(HostWindowOf(window_), nullptr) << "a top-level view has no host window";
  EXPECT_EQ(HostWindowOf(nullptr), nullptr);
}

}  // namespace
}  // namespace clarvo::qt_engine
