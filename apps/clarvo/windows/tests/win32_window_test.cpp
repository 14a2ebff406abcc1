/*
 * Drives real native windows to check their lifetime, content layout, DPI moves, quitting and
 * title bar theme. Messages are mostly sent with SendMessageW, which runs the window procedure
 * before it returns, so results can be checked at once without a message loop. The tests share
 * process-wide state: the window class, the thread's message queue, the user's theme setting and
 * the title bar setter. Each test therefore has to leave no window object, quit message or
 * replaced setter behind.
 */
#include "win32_window.hpp"

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host_test_support.hpp"
#include "title_bar_theme.hpp"

namespace clarvo::host {
namespace {

using test_support::ScopedRegistryDword;

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Asks Windows itself rather than the host's own bookkeeping, so it also notices a registration or
// removal that failed.
bool ClassRegistered() {
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  return GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClassName, &info) != 0;
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// Looks for WM_QUIT alone and leaves other messages queued. Removing it matters: a leftover quit
// message would be seen by the next check on this thread. `exit_code` is untouched when none is
// found.
bool QuitPosted(WPARAM* exit_code) {
  MSG message;
  if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
  *exit_code = message.wParam;
  return true;
}

TEST(Win32Window, IsCreatedHiddenWithItsClassAndObjectPointer) {
  Win32Window window;
  ASSERT_TRUE(window.Create(L"clarvo", {10, 10}, {320, 200}));
  HWND handle = window.GetHandle();
  ASSERT_NE(handle, nullptr);
  EXPECT_FALSE(IsWindowVisible(handle));
  EXPECT_EQ(GetClassLongPtrW(handle, GCL_STYLE), static_cast<ULONG_PTR>(CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(GetClassLongPtrW(handle, GCLP_HBRBACKGROUND), 0u);
  // The window procedure finds its object through this pointer, which is stored during
  // WM_NCCREATE; without it, messages would get only default handling.
  EXPECT_EQ(GetWindowLongPtrW(handle, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&window));
  // Masked because Windows adds style bits of its own to a top-level window.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(handle, GWL_STYLE)) & WS_OVERLAPPEDWINDOW,
            static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
  wchar_t title[32] = {};
  GetWindowTextW(handle, title, 32);
  EXPECT_STREQ(title, L"clarvo");

  window.Show();
  EXPECT_TRUE(IsWindowVisible(handle));
}

TEST(Win32Window, RegistersItsClassOnceAndUnregistersItWithTheLastWindow) {
  // Holds only while no other Win32Window object is alive in the process, since the count of
  // objects decides when the class goes.
  ASSERT_FALSE(ClassRegistered());
  {
    auto first = std::make_unique<Win32Window>();
    Win32Window second;
    ASSERT_TRUE(first->Create(L"first", {10, 10}, {200, 100}));
    ASSERT_TRUE(second.Create(L"second", {40, 40}, {200, 100}));
    EXPECT_TRUE(ClassRegistered());
    // The object count falls from 2 to 1, so the class has to stay.
    first.reset();
    EXPECT_TRUE(ClassRegistered()) << "the second window still lives";
    EXPECT_TRUE(IsWindow(second.GetHandle()));
  }
  EXPECT_FALSE(ClassRegistered());

  Win32Window third;
  EXPECT_TRUE(third.Create(L"third", {10, 10}, {200, 100})) << "the class is registered again";
  EXPECT_TRUE(ClassRegistered());
}

TEST(Win32Window, CreateAgainReplacesTheEarlierWindow) {
  Win32Window window;
  ASSERT_TRUE(window.Create(L"one", {10, 10}, {200, 100}));
  HWND first = window.GetHandle();
  ASSERT_TRUE(window.Create(L"two", {10, 10}, {200, 100}));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(window.GetHandle()));
}

TEST(Win32Window, ContentFillsTheClientAreaAndFollowsResizing) {
  Win32Window window;
  ASSERT_TRUE(window.Create(L"clarvo", {10, 10}, {400, 300}));
  // Like an engine's view: a child window made under a parent of its own before the host adopts it.
  HWND holder = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  HWND content = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, holder, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(content, nullptr);
  window.AttachContent(content);
  EXPECT_EQ(GetParent(content), window.GetHandle());

  // Client rectangles start at 0,0, so equal right and bottom edges mean equal width and height.
  auto expect_fills = [&](const char* when) {
    const RECT client = window.GetClientArea();
    RECT child{};
    GetClientRect(content, &child);
    EXPECT_EQ(child.right, client.right) << when;
    EXPECT_EQ(child.bottom, client.bottom) << when;
  };
  expect_fills("after attaching");
  SetWindowPos(window.GetHandle(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The outer width is 700 now and the borders take a part of it, hence the loose bound.
  EXPECT_GT(window.GetClientArea().right, 400);
  expect_fills("after resizing");
  // The content was moved to the host window, so destroying its first parent leaves it alone; it
  // goes with the host window.
  DestroyWindow(holder);
}

TEST(Win32Window, MovesToTheRectangleSuggestedWithADpiChange) {
  Win32Window window;
  ASSERT_TRUE(window.Create(L"clarvo", {10, 10}, {400, 300}));
  // 600 x 450 at 30,40, which is 400 x 300 scaled by 144 / 96 = 1.5. The handler takes the
  // rectangle as it is and does not scale it again.
  RECT suggested{30, 40, 630, 490};
  SendMessageW(window.GetHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  const RECT now = WindowRect(window.GetHandle());
  EXPECT_EQ(now.left, 30);
  EXPECT_EQ(now.top, 40);
  EXPECT_EQ(now.right, 630);
  EXPECT_EQ(now.bottom, 490);
}

TEST(Win32Window, DestroyingTheWindowEndsTheMessageLoopOnlyWhenAskedTo) {
  for (const bool quit_on_close : {false, true}) {
    Win32Window window;
    ASSERT_TRUE(window.Create(L"clarvo", {10, 10}, {200, 100}));
    window.SetQuitOnClose(quit_on_close);
    // The default handling of WM_CLOSE destroys the window, and WM_DESTROY then clears the handle
    // and posts the quit message if asked, all before this call returns.
    SendMessageW(window.GetHandle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(window.GetHandle(), nullptr);
    // Starts at a value the window never posts, so the 0 checked below must come from the quit
    // message.
    WPARAM exit_code = 99;
    EXPECT_EQ(QuitPosted(&exit_code), quit_on_close);
    if (quit_on_close) {
      EXPECT_EQ(exit_code, 0u);
    }
  }
}

// Global because the setter is a plain function pointer, and a lambda that captures something does
// not convert to one.
std::vector<std::pair<HWND, BOOL>> g_title_bar_calls;

class TitleBarTheme : public ::testing::Test {
 protected:
  void SetUp() override {
    g_title_bar_calls.clear();
    // Installed before a test creates its window, so that the call made during creation is
    // recorded too instead of reaching DWM.
    previous_ = SetTitleBarDarkModeSetter(
        [](HWND window, BOOL dark) { g_title_bar_calls.emplace_back(window, dark); });
  }
  void TearDown() override { SetTitleBarDarkModeSetter(previous_); }

 private:
  TitleBarDarkModeSetter previous_ = nullptr;
};

TEST_F(TitleBarTheme, ReadsTheUsersAppThemeAsADword) {
  {
    ScopedRegistryDword theme(kPersonalizeKey, L"AppsUseLightTheme", 0);
    EXPECT_EQ(ReadAppsUseLightTheme(), 0u);
  }
  {
    ScopedRegistryDword theme(kPersonalizeKey, L"AppsUseLightTheme", 1);
    EXPECT_EQ(ReadAppsUseLightTheme(), 1u);
  }
  {
    ScopedRegistryDword theme(kPersonalizeKey, L"AppsUseLightTheme", std::nullopt);
    EXPECT_EQ(ReadAppsUseLightTheme(), std::nullopt);
    const wchar_t text[] = L"0";
    // Writes the same name with another type; the reader accepts only REG_DWORD, so "0" must not
    // count as dark.
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_SZ, text, sizeof(text));
    EXPECT_EQ(ReadAppsUseLightTheme(), std::nullopt) << "a text value is not the setting";
  }
}

TEST_F(TitleBarTheme, IsAppliedAtCreationAndAgainOnlyOnColorizationChanges) {
  ScopedRegistryDword theme(kPersonalizeKey, L"AppsUseLightTheme", 0);
  Win32Window window;
  ASSERT_TRUE(window.Create(L"clarvo", {10, 10}, {200, 100}));
  HWND handle = window.GetHandle();
  ASSERT_EQ(g_title_bar_calls.size(), 1u);
  EXPECT_EQ(g_title_bar_calls[0], std::make_pair(handle, TRUE)) << "dark apps: dark title bar";

  // Written directly, as `theme` already restores the user's own value at the end of the test.
  const DWORD light = 1;
  RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_DWORD, &light, sizeof(light));
  SendMessageW(handle, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
  SendMessageW(handle, WM_THEMECHANGED, 0, 0);
  EXPECT_EQ(g_title_bar_calls.size(), 1u) << "read again only on WM_DWMCOLORIZATIONCOLORCHANGED";
  SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
  ASSERT_EQ(g_title_bar_calls.size(), 2u);
  EXPECT_EQ(g_title_bar_calls[1], std::make_pair(handle, FALSE));

  RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
  SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
  EXPECT_EQ(g_title_bar_calls.size(), 2u) << "without the setting the title bar is left alone";
}

}  // namespace
}  // namespace clarvo::host
