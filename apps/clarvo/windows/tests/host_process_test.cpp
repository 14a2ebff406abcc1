// The host executable, linked with the stand-in engine, run as a program: start-up at each DPI,
// arguments, exit codes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_test_support.hpp"

namespace clarvo::host {
namespace {

using test_support::HostRun;
using test_support::RunStandInHost;
using test_support::ScopedRegistryDword;

// Without this the host would stay in its message loop until the runner's time limit ended it.
const std::vector<std::pair<std::wstring, std::wstring>> kCloseAfterFirstFrame = {
    {L"CLARVO_STANDIN_CLOSE_AFTER_FRAME", L"1"}};

// Each run starts a new process, because the DPI setting has to be in place before the host
// starts.
TEST(HostProcess, OpensHiddenAtTheDpiScaledRectangleShowsOnTheFirstFrameAndExitsZeroOnClose) {
  struct Case {
    DWORD dpi;
    const char* window_rect;  // x,y,widthxheight
  };
  // Position and size scale by dpi/96 from 10,10 and 1280x720. At 120 the factor is 1.25: 10
  // becomes 12.5, cut to 12, and the size becomes 1600x900. At 168 it is 1.75, giving 2240x1260.
  const Case cases[] = {
      {96, "10,10,1280x720"},
      {120, "12,12,1600x900"},
      {144, "15,15,1920x1080"},
      {168, "17,17,2240x1260"},  // 17.5 truncated
  };
  for (const Case& c : cases) {
    // Lives for one iteration, so the user's own setting is back before the next case and after a
    // failed assertion.
    ScopedRegistryDword dpi(L"Control Panel\\Desktop", L"LogPixels", c.dpi);
    const HostRun run = RunStandInHost({}, kCloseAfterFirstFrame);
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.Value("monitor_dpi"), std::to_string(c.dpi));
    EXPECT_EQ(run.Value("dpi_awareness"), std::to_string(DPI_AWARENESS_PER_MONITOR_AWARE))
        << "from the manifest";
    EXPECT_EQ(run.Value("window_rect"), c.window_rect);
    EXPECT_EQ(run.Value("visible_before_first_callback"), "0");
    EXPECT_EQ(run.Value("visible_after_first_callback"), "1");
    EXPECT_EQ(run.Value("next_frame_callbacks_run"), "1");
    // The report is rewritten as the controller and engine are destroyed, so the final file shows
    // the state after closing.
    EXPECT_EQ(run.Value("controllers_alive"), "0") << "closing released the view and the engine";
    EXPECT_EQ(run.Value("engines_alive"), "0");
  }
}

// Checks the values as the engine received them in the real process, where wWinMain sets up COM
// and reads the command line.
TEST(HostProcess, StartsTheEngineFromTheDataFolderWithThePluginsInOrder) {
  const HostRun run = RunStandInHost({}, kCloseAfterFirstFrame);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(run.Value("assets_path"), "data\\assets");
  EXPECT_EQ(run.Value("icu_data_path"), "data\\icudtl.dat");
  EXPECT_EQ(run.Value("app_library_path"), "data\\app.so");
  EXPECT_EQ(run.Value("entrypoint"), "");
  EXPECT_EQ(run.Value("com_apartment"), "sta") << "COM is set up before the engine starts";
  EXPECT_EQ(run.Value("argc"), "0");
  EXPECT_EQ(run.Value("graphics"), "0");
  EXPECT_EQ(run.Value("render_loop"), "0");
  // Repeated keys keep their order in the report, so this checks the registration order too.
  EXPECT_EQ(run.report.at("plugin"), (std::vector<std::string>{
                                         "ClarvoFileDialogPluginRegister@clarvo.file_dialog",
                                         "ClarvoScreenInfoPluginRegister@clarvo.screen_info",
                                         "ClarvoWindowManagerPluginRegister@clarvo.window_manager",
                                     }));
}

TEST(HostProcess, PassesTheArgumentsWithoutTheProgramPath) {
  // Covers what quoting and conversion can damage: an empty argument, spaces, embedded quotes,
  // text outside ASCII, a surrogate pair, an unpaired surrogate and a trailing backslash. The pair
  // \xD834\xDD1E is one character and becomes the four UTF-8 bytes f0 9d 84 9e.
  const std::vector<std::wstring> arguments = {L"first",
                                               L"",
                                               L"two words",
                                               L"say \"cheese\"",
                                               L"C:\\Fotos\\B\u00e4r \u5199\u771f \xD834\xDD1E.jpg",
                                               L"broken \xD800 surrogate",
                                               L"trailing\\",
                                               L"last"};
  const HostRun run = RunStandInHost(arguments, kCloseAfterFirstFrame);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0u);
  // Eight arguments were passed, so a count of 9 would mean the program path had been included.
  EXPECT_EQ(run.Value("argc"), "8");
  EXPECT_EQ(run.report.at("arg"), (std::vector<std::string>{
                                      "first",
                                      "",
                                      "two words",
                                      "say \"cheese\"",
                                      "C:\\Fotos\\B\xc3\xa4r \xe5\x86\x99\xe7\x9c\x9f \xf0\x9d\x84\x9e.jpg",
                                      "",  // not valid UTF-16: passed as an empty text
                                      "trailing\\",
                                      "last",
                                  }));
}

TEST(HostProcess, UsesTheConsoleItWasStartedFromAndOpensNoneOfItsOwn) {
  // Under wine a test started without a terminal holds a console handle with no console behind it:
  // swap it for a real one.
  if (GetConsoleCP() == 0) {
    // A process can be attached to only one console, so the old attachment is dropped before a new
    // one is allocated.
    FreeConsole();
    AllocConsole();
  }
  ASSERT_NE(GetConsoleCP(), 0u) << "the test needs a console to start the host from";
  // The host's attempt to attach to its parent's console succeeds here, so the debugger check
  // after it is not even evaluated.
  const HostRun attached = RunStandInHost({}, kCloseAfterFirstFrame);
  ASSERT_TRUE(attached.finished);
  EXPECT_EQ(attached.Value("had_console"), "1");
  EXPECT_EQ(attached.Value("output_resyncs"), "0") << "attached, so no console of its own";

  FreeConsole();  // now started like a program opened from the desktop shell
  // With no console in this process, attaching to the parent fails, and the flag keeps the child
  // from being given one. This test process has no console from here on.
  const HostRun detached = RunStandInHost({}, kCloseAfterFirstFrame, DETACHED_PROCESS);
  ASSERT_TRUE(detached.finished);
  EXPECT_EQ(detached.exit_code, 0u);
  EXPECT_EQ(detached.Value("had_console"), "0") << "no parent console and no debugger: no console";
  EXPECT_EQ(detached.Value("output_resyncs"), "0");
}

TEST(HostProcess, ExitsWithOneWhenTheEngineOrItsViewCannotBeMade) {
  for (const wchar_t* failing : {L"engine", L"view"}) {
    // No close request is passed: if the host entered its loop by mistake, it would run into the
    // time limit and finished would be false.
    const HostRun run = RunStandInHost({}, {{L"CLARVO_STANDIN_FAIL", failing}});
    SCOPED_TRACE(failing);
    ASSERT_TRUE(run.finished) << "no message loop may run";
    EXPECT_EQ(run.exit_code, 1u);
    // Shows that the host got as far as creating the engine and that the report was written, so
    // the missing plugin key below means no registration took place.
    EXPECT_EQ(run.Value("engines_created"), "1");
    EXPECT_EQ(run.report.count("plugin"), 0u);
  }
}

}  // namespace
}  // namespace clarvo::host
