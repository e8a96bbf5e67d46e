// The Win32 platform layer under Wine: the fixed-step loop on a hand-driven
// clock, the whole life of platform_main, the window messages that reach the
// hooks (size, focus, dropped files, the size/move loop) and the folders.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "input/input.h"
#include "input/input_devices.h"
#include "platform/platform_msg.h"
#include "platform_win32/win32_platform.h"
#include "wait_until.h"

#include <shellapi.h>
#include <shlobj.h>

// ---- the application under test -----------------------------------------------------

// platform_main asks the game for its descriptor; here it is the test's.
static app_desc_t s_test_app;
app_desc_t* app_get_descriptor(i32, char**) { return &s_test_app; }

namespace {

// What the application saw, one letter a call: I init, T tick, D draw, S
// shutdown, F final, Q a quit message reaching a hook.
std::string s_calls;
f64 s_now;
f64 s_sleep_jump;  // seconds the injected sleep moves the clock on

f64 fake_clock() { return s_now; }
void fake_sleep(u32 milliseconds) { s_now += s_sleep_jump > 0 ? s_sleep_jump : milliseconds / 1000.0; }

i32 record_tick(app_desc_t*, f32 dt) {
  EXPECT_EQ(dt, 1.0f / 60.0f);
  s_calls += 'T';
  return 0;
}
i32 record_draw(app_desc_t*) {
  s_calls += 'D';
  return 0;
}

// Every message a hook was offered: kind, then the record's fields.
struct seen_t {
  u32 kind;
  u32 message;
  u64 wparam;
  i64 lparam;
  std::vector<std::string> paths;  // kind 6
};
std::vector<seen_t> s_seen;

void recording_hook(u32 kind, void* data, void*) {
  seen_t s = {kind, 0, 0, 0, {}};
  if (kind == PLATFORM_HOOK_MESSAGE) {
    const platform_msg_t* m = (const platform_msg_t*)data;
    s.message = m->message;
    s.wparam = m->wparam;
    s.lparam = m->lparam;
  } else if (kind == PLATFORM_HOOK_DROP_FILES) {
    const platform_drop_files_t* d = (const platform_drop_files_t*)data;
    for (u32 i = 0; i < d->count; ++i) s.paths.push_back(d->paths[i]);
  }
  s_seen.push_back(s);
}

// The messages of kind 0 numbered `message` that the hooks were offered.
std::vector<seen_t> seen_messages(u32 message) {
  std::vector<seen_t> out;
  for (const seen_t& s : s_seen) {
    if (s.kind == PLATFORM_HOOK_MESSAGE && s.message == message) out.push_back(s);
  }
  return out;
}

// A drop of `paths` as the shell hands it to a window: a DROPFILES block
// followed by the names, each ended by a zero, the list by another.
HDROP make_drop(const std::vector<std::string>& paths) {
  size_t bytes = sizeof(DROPFILES) + 1;
  for (const std::string& p : paths) bytes += p.size() + 1;
  HGLOBAL block = GlobalAlloc(GHND, bytes);
  DROPFILES* drop = (DROPFILES*)GlobalLock(block);
  drop->pFiles = sizeof(DROPFILES);
  char* names = (char*)(drop + 1);
  for (const std::string& p : paths) {
    memcpy(names, p.c_str(), p.size() + 1);
    names += p.size() + 1;
  }
  GlobalUnlock(block);
  return (HDROP)block;
}

// Handles whatever the window system left in this thread's queue (a paint
// message stays there until the window procedure has handled it).
void drain_queue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// Drives platform_frame or platform_main with the injected clock; each test
// that needs a window makes its own and destroys it again.
class Win32Loop : public testing::Test {
 protected:
  void SetUp() override {
    platform_init();
    s_platform_hooks = platform_hooks_t{};
    platform_set_time_source(fake_clock, fake_sleep);
    s_now = 0;
    s_sleep_jump = 0;
    s_calls.clear();
    s_seen.clear();
    s_test_app = {"win32 platform test", nullptr, nullptr, record_tick, record_draw, nullptr};
    s_app_desc = &s_test_app;
  }
  void TearDown() override {
    platform_set_time_source(nullptr, nullptr);
    s_platform_hooks = platform_hooks_t{};
    if (s_platform.window) DestroyWindow(s_platform.window);
    s_platform.window = nullptr;
    drain_queue();  // the window's destruction posts a quit message
  }
  static void make_window() {
    ASSERT_TRUE(platform_create_window(s_test_app.title));
    platform_add_message_hook(recording_hook, nullptr);
    drain_queue();
    s_seen.clear();
  }
};

}  // namespace

TEST_F(Win32Loop, TicksAndDrawsFollowTheClock) {
  input_init();  // the loop updates input before every tick
  const struct {
    const char* what;
    std::vector<f64> steps;  // clock advance before each frame
    std::vector<i32> results;
    const char* calls;
  } cases[] = {
      {"a stall of 100 ms gives two ticks, not six", {0.100}, {1}, "TTD"},
      {"a stall of seconds gives two ticks too", {5.0}, {1}, "TTD"},
      {"no tick due: no tick and no draw", {0.010}, {0}, ""},
      {"time short of a tick carries over", {0.010, 0.010}, {0, 1}, "TD"},
      {"a tick a frame", {0.017, 0.017, 0.017}, {1, 1, 1}, "TDTDTD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform_init();
    s_now = 100.0;
    s_calls.clear();
    EXPECT_EQ(platform_frame(), 0) << "the first frame only starts the clock";
    std::vector<i32> results;
    for (f64 step : c.steps) {
      s_now += step;
      results.push_back(platform_frame());
    }
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(s_calls, c.calls);
  }
}

// The main loop's own rhythm: frames that find no tick due sleep 1 ms, so a
// second of the clock brings 60 ticks and 60 draws, one draw after each tick.
TEST_F(Win32Loop, ASecondOfTheMainLoopRunsSixtyTicksAndDraws) {
  input_init();
  make_window();
  s_now = 50.0;
  platform_frame();
  while (s_now < 51.010) {  // 10 ms past the second: rounding cannot lose the 60th tick, nor bring a 61st
    if (platform_frame() == 0) platform_sleep(1);
  }
  std::string want;
  for (int i = 0; i < 60; ++i) want += "TD";
  EXPECT_EQ(s_calls, want);
}

// platform_main from start to end: the window exists and accepts dropped
// files before the game's init, input's hook comes first, and a quit posted
// during the first of two due ticks still lets the second tick and the draw
// run before the loop ends.
TEST_F(Win32Loop, QuitDuringTheSecondTickFinishesTheFrameThenTheLoopEnds) {
  static char program[] = "orrin.exe";
  static char* argv[] = {program, nullptr};
  static i32 ticks;
  ticks = 0;
  s_sleep_jump = 0.1;  // the first idle pause is a 100 ms stall: two ticks fall due
  s_test_app.init = [](app_desc_t* app, i32 argc, char** args) -> i32 {
    EXPECT_EQ(app, &s_test_app);
    EXPECT_EQ(argc, 1);
    EXPECT_EQ(args, argv);
    EXPECT_EQ(s_platform_hooks.argv, argv);
    EXPECT_NE(s_platform.window, nullptr);
    EXPECT_NE(GetWindowLongA(s_platform.window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    EXPECT_EQ(s_platform_hooks.count, 1);
    EXPECT_EQ(s_platform_hooks.hooks[0].fn, input_message_hook);
    platform_add_message_hook(
        [](u32 kind, void* data, void*) {
          if (kind == PLATFORM_HOOK_MESSAGE && ((platform_msg_t*)data)->message == PLATFORM_WM_QUIT) s_calls += 'Q';
        },
        nullptr);
    s_calls += 'I';
    return 0;
  };
  s_test_app.tick = [](app_desc_t*, f32) -> i32 {
    if (ticks++ == 0) PostQuitMessage(0);
    s_calls += 'T';
    return 0;
  };
  s_test_app.shutdown = [](app_desc_t*) -> i32 {
    s_calls += 'S';
    return 0;
  };
  s_test_app.final = [](app_desc_t*) -> i32 {
    s_calls += 'F';
    return 0;
  };

  EXPECT_EQ(platform_main(1, argv), 0);
  EXPECT_EQ(s_calls, "ITQTDSF");
  EXPECT_EQ(s_platform.quit, 1);
  EXPECT_EQ(GetWindowLongA(s_platform.window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0) << "drops end with the loop";
}

// What the window system sends the window reaches the hooks as a message
// record: sizes with the new client size, a lost focus, a device change, a
// drop as one kind-6 record; posted messages come through the pump with their
// own words.
TEST_F(Win32Loop, HooksReceiveSizeFocusDevicesDroppedFilesAndQueuedMessages) {
  make_window();
  HWND window = s_platform.window;

  RECT frame = {0, 0, 400, 300};
  AdjustWindowRectEx(&frame, (DWORD)GetWindowLongA(window, GWL_STYLE), FALSE,
                     (DWORD)GetWindowLongA(window, GWL_EXSTYLE));
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
  std::vector<seen_t> sizes = seen_messages(PLATFORM_WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().lparam & 0xFFFF, 400);
  EXPECT_EQ(sizes.back().lparam >> 16 & 0xFFFF, 300);
  EXPECT_EQ(platform_client_size(), 400ull | 300ull << 32);

  // Focus moving to another window: its handle (here a marker) in wparam.
  const WPARAM to = (WPARAM)GetDesktopWindow();
  SendMessageA(window, WM_KILLFOCUS, to, 0);
  u32 lost = 0;
  for (const seen_t& s : seen_messages(PLATFORM_WM_KILLFOCUS)) lost += s.wparam == to;
  EXPECT_EQ(lost, 1u);
  SendMessageA(window, WM_DEVICECHANGE, PLATFORM_DBT_DEVNODES_CHANGED, 0);
  std::vector<seen_t> devices = seen_messages(PLATFORM_WM_DEVICECHANGE);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].wparam, PLATFORM_DBT_DEVNODES_CHANGED);

  s_seen.clear();
  PostMessageA(window, WM_USER + 7, 11, 22);
  PostMessageA(window, WM_DROPFILES, (WPARAM)make_drop({"C:\\a.txt", "C:\\folder\\b.png", "D:\\c"}), 0);
  platform_pump_messages();
  std::vector<seen_t> user = seen_messages(WM_USER + 7);
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0].wparam, 11u);
  EXPECT_EQ(user[0].lparam, 22);
  std::vector<seen_t> drops;
  for (const seen_t& s : s_seen) {
    if (s.kind == PLATFORM_HOOK_DROP_FILES) drops.push_back(s);
  }
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].paths, (std::vector<std::string>{"C:\\a.txt", "C:\\folder\\b.png", "D:\\c"}));
  EXPECT_EQ(seen_messages(PLATFORM_WM_DROPFILES).size(), 1u) << "the queued message itself reaches the hooks too";

  s_seen.clear();
  PostMessageA(window, WM_QUIT, 0, 0);
  platform_pump_messages();
  EXPECT_EQ(seen_messages(PLATFORM_WM_QUIT).size(), 1u);
  EXPECT_EQ(s_platform.quit, 1);
}

// While the window is dragged or sized, a timer keeps frames running and the
// sizes are held back: the hooks get one size message, the last, at the end.
TEST_F(Win32Loop, TheSizeMoveLoopKeepsTicksRunningAndSendsTheLastSizeOnce) {
  input_init();
  make_window();
  HWND window = s_platform.window;
  s_now = 10.0;
  platform_frame();

  SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
  ASSERT_NE(s_platform.size_move_timer, 0u);
  SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
  SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(900, 500));
  EXPECT_TRUE(seen_messages(PLATFORM_WM_SIZE).empty());

  // The modal loop dispatches the thread timer; it runs a frame each time
  // (the window system fires timers at most every 10 ms).
  for (int i = 0; i < 3; ++i) {
    s_now += 1.0 / 60.0 + 1e-6;
    MSG msg;
    ASSERT_TRUE(wait_until([&] { return PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE) != 0; }));
    while (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageA(&msg);
  }
  EXPECT_EQ(s_calls, "TDTDTD");
  EXPECT_EQ(s_platform.in_frame, 0);

  // A timer that fires inside a frame does nothing.
  s_platform.in_frame = 1;
  s_now += 0.1;
  platform_size_move_timer(nullptr, WM_TIMER, 0, 0);
  EXPECT_EQ(s_calls, "TDTDTD");
  s_platform.in_frame = 0;

  SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(s_platform.size_move_timer, 0u);
  std::vector<seen_t> sizes = seen_messages(PLATFORM_WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].wparam, 0u);
  EXPECT_EQ(sizes[0].lparam, MAKELPARAM(900, 500));
  EXPECT_EQ(s_platform.held_size, 0u);
}

TEST_F(Win32Loop, TheWindowHasItsClassCaptionStyleAndClientSize) {
  make_window();
  HWND window = s_platform.window;
  char text[64] = {};
  GetClassNameA(window, text, sizeof text);
  EXPECT_STREQ(text, s_test_app.title);
  GetWindowTextA(window, text, sizeof text);
  EXPECT_STREQ(text, s_test_app.title);
  const u32 style = (u32)GetWindowLongA(window, GWL_STYLE);
  EXPECT_EQ(style & PLATFORM_WINDOW_STYLE, PLATFORM_WINDOW_STYLE) << std::hex << style;
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u) << "no sizing border, no maximise box";
  EXPECT_EQ(s_platform.window_style, style);
  EXPECT_EQ(platform_client_size(), 1280ull | 720ull << 32);
  EXPECT_EQ(s_platform.placement.length, sizeof(WINDOWPLACEMENT));
}

// F10 and Alt alone never reach the default procedure (which would open the
// window menu and stall the loop); the procedure answers them itself.
TEST_F(Win32Loop, F10AndAltStopAtTheWindowProcedure) {
  make_window();
  for (WPARAM key : {(WPARAM)VK_F10, (WPARAM)VK_MENU}) {
    EXPECT_EQ(platform_window_proc(s_platform.window, WM_SYSKEYDOWN, key, 0), 0);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, s_platform.window, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_NOREMOVE));
  }
}

// ---- folders ------------------------------------------------------------------------

TEST(Win32Folders, ProgramFolderFoldsParentComponents) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"D:\\games\\bin\\..\\game\\prog.exe", "D:\\games\\game"},
      {"C:\\a\\b\\..\\..\\c\\prog.exe", "C:\\c"},
      {"C:\\a\\..b\\prog.exe", "C:\\a\\..b"},  // a name starting with dots is no parent
      {"C:\\prog.exe", "C:"},
      {"prog.exe", ""},
  };
  for (const auto& c : cases) {
    char path[PLATFORM_PATH_CAPACITY];
    strcpy(path, c.path);
    platform_program_folder_from_path(path);
    EXPECT_STREQ(path, c.folder) << c.path;
  }
}

TEST(Win32Folders, InitFindsTheProgramApplicationDataAndTemporaryFolders) {
  platform_init();
  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  *strrchr(module, '\\') = '\0';
  EXPECT_STREQ(s_platform.program_folder, module);

  char app_data[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, app_data), S_OK);
  EXPECT_STREQ(s_platform.app_data_folder, app_data);
  EXPECT_NE(GetFileAttributesA(s_platform.app_data_folder) & FILE_ATTRIBUTE_DIRECTORY, 0u);

  char temp[MAX_PATH + 1];
  ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
  EXPECT_STREQ(s_platform.temp_folder, temp);
  EXPECT_EQ(s_platform.temp_folder[strlen(s_platform.temp_folder) - 1], '\\');
  EXPECT_EQ((const char*)(uintptr_t)platform_query(PLATFORM_QUERY_TEMP_FOLDER), s_platform.temp_folder);
}
