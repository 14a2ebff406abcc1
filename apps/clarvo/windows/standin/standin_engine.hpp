#pragma once
/// A stand-in for the UI engine, for testing the host: it implements the engine interface and the
/// three plug-in entries, draws a plain child window, reports its first frame a moment after a
/// redraw request and records everything the host passed to it.
///
/// It takes its instructions from the environment, so that a host executable linked against it can
/// be steered by the test that starts it:
///   CLARVO_STANDIN_FAIL=engine|view     creating the engine or its view fails
///   CLARVO_STANDIN_CLOSE_AFTER_FRAME=1  the top-level window is closed after the first frame
///   CLARVO_STANDIN_CLAIM_MESSAGE=N      the engine handles top-level message N itself (result 4242)
///   CLARVO_STANDIN_REPORT=path          the record is written there (UTF-8 key=value lines) after
///                                       every event

#include <windows.h>

#include <string>
#include <vector>

namespace clarvo::standin {

/// What the engine handles itself when a message is claimed.
constexpr LRESULT kClaimedMessageResult = 4242;

/// Delay between a redraw request and the frame it produces.
constexpr UINT kFrameDelayMs = 30;

struct Record {
  // From the last engine creation.
  int engines_created = 0;
  std::wstring assets_path;
  std::wstring icu_data_path;
  std::wstring app_library_path;
  std::string entrypoint;
  std::vector<std::string> arguments;
  int graphics = -1;
  int render_loop = -1;
  /// The COM apartment of the thread that created the engine: "sta", "mta" or "none".
  std::string com_apartment;
  // From the last view controller.
  int view_width = 0;
  int view_height = 0;
  /// "<entry>@<registrar name>" for each plug-in entry called, in order.
  std::vector<std::string> plugin_registrations;
  UINT last_monitor_dpi = 0;
  int engines_alive = 0;
  int controllers_alive = 0;
  int redraw_requests = 0;
  int frames = 0;
  int next_frame_callbacks_run = 0;
  int font_reloads = 0;
  int messages_offered = 0;
  int messages_claimed = 0;
  int output_resyncs = 0;
  /// The thread's DPI awareness at the first frame (DPI_AWARENESS: 2 is per monitor).
  int dpi_awareness_at_first_frame = -1;
  /// Whether the process had a console at the first frame.
  bool had_console_at_first_frame = false;
  // The top-level window around the view at the first frame, before and after the callback.
  bool window_visible_before_first_callback = false;
  bool window_visible_after_first_callback = false;
  RECT window_rect_at_first_frame{};
  HWND view_window = nullptr;
};

/// What the stand-in has seen in this process so far.
const Record& CurrentRecord();

/// Forgets everything recorded (engines still alive stay counted).
void ResetRecord();

}  // namespace clarvo::standin
