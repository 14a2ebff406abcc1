#include "engine_window.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_test_support.hpp"
#include "standin_engine.hpp"

namespace clarvo::host {
namespace {

using standin::CurrentRecord;
using test_support::PumpMessagesUntil;
using test_support::ScopedEnvironment;

// Compared as a whole vector, so a missing, additional or reordered registration fails the test.
const std::vector<std::string> kPluginsInOrder = {
    "ClarvoFileDialogPluginRegister@clarvo.file_dialog",
    "ClarvoScreenInfoPluginRegister@clarvo.screen_info",
    "ClarvoWindowManagerPluginRegister@clarvo.window_manager",
};

class EngineWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::ResetRecord(); }

  // The stand-in takes its instructions from the environment; none unless a test sets them.
  ScopedEnvironment no_failure_{L"CLARVO_STANDIN_FAIL", std::nullopt};
  ScopedEnvironment no_claim_{L"CLARVO_STANDIN_CLAIM_MESSAGE", std::nullopt};
  ScopedEnvironment no_report_{L"CLARVO_STANDIN_REPORT", std::nullopt};
  ScopedEnvironment no_close_{L"CLARVO_STANDIN_CLOSE_AFTER_FRAME", std::nullopt};
};

TEST_F(EngineWindowTest, StartsTheEngineWithItsSettingsAndPluginsAndShowsAfterTheFirstFrame) {
  EngineWindow window(EngineStartupSettingsFromDataFolder(L"data", {"--first", ""}));
  ASSERT_TRUE(window.Create(L"clarvo", {10, 10}, {640, 360}));
  HWND handle = window.GetHandle();

  // A reference to the live record, not a copy: the expectations after the pump see what the frame
  // changed.
  const standin::Record& record = CurrentRecord();
  EXPECT_EQ(record.engines_created, 1);
  EXPECT_EQ(record.assets_path, L"data\\assets");
  EXPECT_EQ(record.icu_data_path, L"data\\icudtl.dat");
  EXPECT_EQ(record.app_library_path, L"data\\app.so");
  EXPECT_EQ(record.entrypoint, "");
  EXPECT_EQ(record.arguments, (std::vector<std::string>{"--first", ""}));
  EXPECT_EQ(record.graphics, 0);
  EXPECT_EQ(record.render_loop, 0);
  // The engine must receive the client area, which differs from the requested 640x360 by the
  // window frame and any DPI scaling, so the expected size is read from the window.
  const RECT client = window.GetClientArea();
  EXPECT_EQ(record.view_width, client.right - client.left);
  EXPECT_EQ(record.view_height, client.bottom - client.top);
  EXPECT_EQ(record.plugin_registrations, kPluginsInOrder);
  EXPECT_EQ(GetParent(record.view_window), handle);
  EXPECT_EQ(record.redraw_requests, 1);

  // The redraw request has only armed a timer and nothing has been pumped yet, so the frame cannot
  // have run at this point.
  EXPECT_FALSE(IsWindowVisible(handle)) << "hidden until the engine has drawn";
  ASSERT_TRUE(PumpMessagesUntil([&] { return record.frames >= 1; }));
  EXPECT_FALSE(record.window_visible_before_first_callback);
  EXPECT_TRUE(record.window_visible_after_first_callback);
  EXPECT_EQ(record.next_frame_callbacks_run, 1);
  EXPECT_TRUE(IsWindowVisible(handle));
}

TEST_F(EngineWindowTest, ClosingReleasesTheEngineAndEndsTheMessageLoop) {
  EngineWindow window(EngineStartupSettingsFromDataFolder(L"data", {}));
  ASSERT_TRUE(window.Create(L"clarvo", {10, 10}, {640, 360}));
  window.SetQuitOnClose(true);
  ASSERT_EQ(CurrentRecord().controllers_alive, 1);

  // Sending to a window of the same thread runs its procedure before returning, so the effects can
  // be checked straight away.
  SendMessageW(window.GetHandle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(window.GetHandle(), nullptr);
  EXPECT_EQ(CurrentRecord().controllers_alive, 0);
  EXPECT_EQ(CurrentRecord().engines_alive, 0);
  MSG message;
  // Taking WM_QUIT out of the queue both proves it was posted and keeps it from ending a later
  // test's pump.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 0u);
}

TEST_F(EngineWindowTest, DestroyingTheObjectReleasesTheEngine) {
  {
    EngineWindow window(EngineStartupSettingsFromDataFolder(L"data", {}));
    ASSERT_TRUE(window.Create(L"clarvo", {10, 10}, {640, 360}));
  }
  EXPECT_EQ(CurrentRecord().controllers_alive, 0);
  EXPECT_EQ(CurrentRecord().engines_alive, 0);
}

TEST_F(EngineWindowTest, CreateFailsWhenTheEngineOrItsViewCannotBeMade) {
  for (const wchar_t* failing : {L"engine", L"view"}) {
    ScopedEnvironment failure(L"CLARVO_STANDIN_FAIL", failing);
    {
      EngineWindow window(EngineStartupSettingsFromDataFolder(L"data", {}));
      EXPECT_FALSE(window.Create(L"clarvo", {10, 10}, {640, 360})) << failing;
      EXPECT_TRUE(CurrentRecord().plugin_registrations.empty()) << failing;
    }
    // Checked after the inner scope, so that the window object's destructor has run as well.
    EXPECT_EQ(CurrentRecord().engines_alive, 0) << failing;
    EXPECT_EQ(CurrentRecord().controllers_alive, 0) << failing;
  }
}

TEST_F(EngineWindowTest, OffersEveryMessageToTheEngineFirst) {
  ScopedEnvironment claim(L"CLARVO_STANDIN_CLAIM_MESSAGE", std::to_wstring(WM_CLOSE));
  EngineWindow window(EngineStartupSettingsFromDataFolder(L"data", {}));
  ASSERT_TRUE(window.Create(L"clarvo", {10, 10}, {640, 360}));
  HWND handle = window.GetHandle();

  // Creating the window already sends it messages, so the count is measured from here. The two
  // sends below account for the expected difference of 2.
  const int offered = CurrentRecord().messages_offered;
  EXPECT_EQ(SendMessageW(handle, WM_CLOSE, 0, 0), standin::kClaimedMessageResult);
  EXPECT_TRUE(IsWindow(handle)) << "the engine handled the close, so the window stays";
  EXPECT_EQ(CurrentRecord().messages_claimed, 1);
  EXPECT_EQ(SendMessageW(handle, WM_APP + 7, 0, 0), 0) << "an unclaimed message gets the default handling";
  EXPECT_EQ(CurrentRecord().messages_offered, offered + 2);
}

// Font reloads are not part of the report file, so this is checked in-process.
TEST_F(EngineWindowTest, FontChangesMakeTheEngineReloadFonts) {
  EngineWindow window(EngineStartupSettingsFromDataFolder(L"data", {}));
  ASSERT_TRUE(window.Create(L"clarvo", {10, 10}, {640, 360}));
  SendMessageW(window.GetHandle(), WM_FONTCHANGE, 0, 0);
  EXPECT_EQ(CurrentRecord().font_reloads, 1);
}

}  // namespace
}  // namespace clarvo::host
