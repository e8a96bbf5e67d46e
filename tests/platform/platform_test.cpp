// The main loop's tick and draw accounting on a hand-driven clock, the whole
// life of platform_main, the message-hook table, the records the message pump
// builds from SDL events, and the platform's folders.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "input/input.h"
#include "input/input_devices.h"
#include "platform/platform.h"
#include "platform/platform_msg.h"
#include "temp_dir.h"

// ---- the application under test -----------------------------------------------------

// platform_main asks the game for its descriptor; here it is the test's.
static app_desc_t s_test_app;
// The address is that of a static, so it stays valid after the call, and a test can replace single
// callbacks in s_test_app before it calls platform_main.
app_desc_t* app_get_descriptor(i32 argc, char** argv) {
  (void)argc, (void)argv;
  return &s_test_app;
}

namespace {

// What the application saw, one letter a call: I init, T tick, D draw, S
// shutdown, F final, Q a quit message reaching the application's hook.
std::string s_calls;
// The injected clock's reading in seconds. Only the tests and fake_sleep move it, so the time
// between two frames is exact however slowly the machine runs.
f64 s_now;
f64 s_sleep_jump;  // seconds the injected sleep moves the clock on

f64 fake_clock() { return s_now; }
// Sleeping takes no wall time, it only moves s_now on. With s_sleep_jump at 0 a request for 5 ms
// adds 0.005 s; with 0.1 every sleep adds 0.1 s, whatever was asked for. A loop that sleeps until
// a tick is due would otherwise wait on a clock that stands still.
void fake_sleep(u32 milliseconds) { s_now += s_sleep_jump > 0 ? s_sleep_jump : milliseconds / 1000.0; }

i32 record_tick(app_desc_t*, f32 dt) {
  // Compared exactly: the game is handed the fixed step of 1/60 in single precision, not the time
  // measured since the last frame.
  EXPECT_EQ(dt, 1.0f / 60.0f);
  s_calls += 'T';
  return 0;
}
i32 record_draw(app_desc_t*) {
  s_calls += 'D';
  return 0;
}

// Drives platform_frame or platform_main with the injected clock. Tests use
// SDL's dummy video driver: no display, and no OpenGL (whose drivers keep
// memory the leak checker reports).
class PlatformLoop : public testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this variable when its video subsystem starts, so it has to be set before any
    // window is opened.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform_init();
    s_platform_hooks = platform_hooks_t{};
    platform_set_time_source(fake_clock, fake_sleep);
    s_now = 0;
    s_sleep_jump = 0;
    s_calls.clear();
    // Assigning the whole descriptor also drops the callbacks an earlier test put in. Those other
    // than tick and draw are null here; a test that needs them fills them in.
    s_test_app = {"platform test", nullptr, nullptr, record_tick, record_draw, nullptr};
    // Tests that call platform_frame directly never go through platform_main, so the descriptor is
    // put in place here.
    s_app_desc = &s_test_app;
  }
  void TearDown() override {
    // The platform's state is shared by the whole process, so the injected functions are taken out
    // again before another fixture runs.
    platform_set_time_source(nullptr, nullptr);
    platform_remove_message_hook(input_message_hook);
    s_platform_hooks = platform_hooks_t{};
    // Only some tests open a window. The pointer is cleared afterwards so that the next TearDown
    // does not destroy the same window again.
    if (s_platform.window) SDL_DestroyWindow(s_platform.window);
    s_platform.window = nullptr;
  }
};

// A tick is 1/60 s, about 0.0167 s. Two steps of 0.010 add up to 0.020, so the second frame ticks.
// A frame of 0.030 runs one tick and leaves about 0.0133; with 0.004 more that is 0.0173, enough
// for another. A stall of 0.100 holds about six ticks, but a frame runs no more than two, and they
// share a single draw.
TEST_F(PlatformLoop, TicksAndDrawsFollowTheClock) {
  input_init();  // the loop updates input before every tick
  const struct {
    const char* what;
    std::vector<f64> steps;  // clock advance before each frame
    // The return of platform_frame for each step: 1 when at least one tick ran, 0 when none was
    // due.
    std::vector<i32> results;
    const char* calls;
  } cases[] = {
      {"a stall of 100 ms gives two ticks, not six", {0.100}, {1}, "TTD"},
      {"a stall of seconds gives two ticks too", {5.0}, {1}, "TTD"},
      {"no tick due: no tick and no draw", {0.010}, {0}, ""},
      {"time short of a tick carries over", {0.010, 0.010}, {0, 1}, "TD"},
      {"a tick a frame", {0.017, 0.017, 0.017}, {1, 1, 1}, "TDTDTD"},
      {"a long frame then a short one", {0.030, 0.004}, {1, 1}, "TDTD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case afresh, so that time left over from the case before cannot make a tick due.
    // The clock injected in SetUp stays in force across this call.
    platform_init();
    // A start far from zero shows that the first reading is taken as the origin. Counted as
    // elapsed time, 100 seconds would make ticks due at once.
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

// On the test clock every frame is one tick and one draw, whatever the wall
// clock did; the clock stands at the ticks run, hooks hear of each tick
// after it, and the real clock comes back when it is turned off.
TEST_F(PlatformLoop, TheTestClockRunsOneTickAndOneDrawAFrameAndCountsThem) {
  input_init();
  // The callbacks are plain function pointers, so their lambdas cannot capture and reach the
  // test's data through statics. Statics outlive the test, hence the clearing before use.
  static std::vector<f64> clock_at_tick;
  static std::string heard;
  clock_at_tick.clear();
  heard.clear();
  s_test_app.tick = [](app_desc_t*, f32 dt) -> i32 {
    EXPECT_EQ(dt, 1.0f / 60.0f);
    clock_at_tick.push_back(platform_clock());
    s_calls += 'T';
    return 0;
  };
  // Test ticks are noted as H and every other kind as a dot, because the same hook is also offered
  // whatever else the platform sends during a frame.
  ASSERT_EQ(platform_add_message_hook([](u32 kind, void*, void*) { heard += kind == PLATFORM_HOOK_TEST_TICK ? 'H' : '.'; },
                                      nullptr),
            0);
  setenv(PLATFORM_TEST_CLOCK_VARIABLE, "1", 1);
  platform_test_clock_from_environment();
  // The variable has been read by now. Removing it at once keeps it from switching the clock in a
  // later test.
  unsetenv(PLATFORM_TEST_CLOCK_VARIABLE);
  ASSERT_TRUE(platform_test_clock());
  s_now = 500.0;  // the wall clock stands still, or leaps
  // Unlike on the injected clock, no frame is spent on starting the clock: the very first call
  // already runs a tick and returns 1.
  EXPECT_EQ(platform_frame(), 1);
  EXPECT_EQ(platform_frame(), 1);
  s_now += 10.0;
  EXPECT_EQ(platform_frame(), 1);
  EXPECT_EQ(s_calls, "TDTDTD");
  std::string hooks_heard;
  // The number of dots depends on which events SDL happened to queue, so only the tick notes are
  // compared.
  for (char c : heard) {
    if (c == 'H') hooks_heard += c;
  }
  EXPECT_EQ(hooks_heard, "HHH");
  // A tick is counted after its callback returns. The first callback therefore reads 0, the third
  // 2/60, and only after the third frame does the clock stand at 3/60.
  EXPECT_EQ(clock_at_tick, (std::vector<f64>{0.0, 1.0 / 60.0, 2.0 / 60.0}));
  EXPECT_DOUBLE_EQ(platform_clock(), 3.0 / 60.0);

  platform_use_test_clock(false);
  EXPECT_FALSE(platform_test_clock());
  EXPECT_GT(platform_clock(), 0.0) << "the real clock again";
  setenv(PLATFORM_TEST_CLOCK_VARIABLE, "0", 1);
  platform_test_clock_from_environment();
  unsetenv(PLATFORM_TEST_CLOCK_VARIABLE);
  EXPECT_FALSE(platform_test_clock()) << "\"0\" leaves the clock as it is";
}

// The window is 1280 by 720, so its centre is 640,360. The locked frame runs two ticks, and the
// second sees the centre again although the first moved the cursor to 5,7: centring happens for
// each tick, not once a frame. After unlocking, the next tick finds the cursor where the game left
// it.
TEST_F(PlatformLoop, CursorLockCentresTheCursorBeforeEveryTick) {
  input_init();
  ASSERT_TRUE(platform_create_window("cursor lock"));
  static std::vector<std::pair<int, int>> seen;
  seen.clear();
  s_test_app.tick = [](app_desc_t*, f32) -> i32 {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    seen.push_back({x, y});
    SDL_WarpMouseInWindow(s_platform.window, 5, 7);  // the game moves it away again
    return 0;
  };
  // Only starts the clock; no tick runs, so nothing is added to seen.
  platform_frame();
  platform_query(PLATFORM_QUERY_LOCK_CURSOR);
  // 0.1 s is more than two ticks, so this frame runs the most it may, which is two.
  s_now += 0.1;
  platform_frame();
  platform_query(PLATFORM_QUERY_UNLOCK_CURSOR);
  // 0.02 s is longer than one tick, so at least one more falls due and reads the cursor without
  // the lock.
  s_now += 0.02;
  platform_frame();
  const std::vector<std::pair<int, int>> expected = {{640, 360}, {640, 360}, {5, 7}};
  EXPECT_EQ(seen, expected);
}

// platform_main from start to end: the window exists before the game's init,
// input's hook comes first, and a quit arriving during the second of two due
// ticks still lets that tick and the draw run before the loop ends.
TEST_F(PlatformLoop, QuitDuringTheSecondTickFinishesTheFrameThenTheLoopEnds) {
  // Static so that the init lambda, which cannot capture, can compare the pointers it receives
  // with these. The text is a writable array because argv holds pointers to non-const char.
  static char program[] = "orrin";
  static char* argv[] = {program, nullptr};
  static i32 pushed;
  pushed = 0;
  // platform_main owns the loop, so the test cannot step the clock between frames; the jump inside
  // the injected sleep is how time passes here.
  s_sleep_jump = 0.1;  // the first idle pause is a 100 ms stall: two ticks fall due
  s_test_app.init = [](app_desc_t* app, i32 argc, char** args) -> i32 {
    EXPECT_EQ(app, &s_test_app);
    EXPECT_EQ(argc, 1);
    EXPECT_EQ(args, argv);
    EXPECT_EQ(s_platform_hooks.argv, argv);
    EXPECT_NE(s_platform.window, nullptr);
    EXPECT_EQ(s_platform_hooks.count, 1);
    EXPECT_EQ(s_platform_hooks.hooks[0].fn, input_message_hook);
    // The hook is added after input's, which already holds entry 0, so input is offered each
    // message first.
    platform_add_message_hook(
        [](u32 kind, void* data, void*) {
          // The kind is checked before the cast, because data points to a different record for
          // other kinds, such as dropped files.
          if (kind == PLATFORM_HOOK_MESSAGE && ((platform_msg_t*)data)->message == PLATFORM_WM_QUIT) s_calls += 'Q';
        },
        nullptr);
    s_calls += 'I';
    return 0;
  };
  s_test_app.tick = [](app_desc_t*, f32) -> i32 {
    // Only the first tick pushes the quit. The event then waits in SDL's queue until the messages
    // are next pumped, which happens between the two ticks of the same frame.
    if (pushed++ == 0) {
      SDL_Event quit = {};
      quit.type = SDL_QUIT;
      // SDL copies the event into its queue, so the local variable may go out of scope.
      SDL_PushEvent(&quit);
    }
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
}

// ---- message hooks ------------------------------------------------------------------

std::string s_hook_trace;

// The three hooks do the same work but are separate functions, because removal goes by function.
// The letter behind the user pointer tells entries apart, even two entries of one function.
void hook_a(u32, void*, void* user) { s_hook_trace += *(const char*)user; }
void hook_b(u32, void*, void* user) { s_hook_trace += *(const char*)user; }
void hook_c(u32, void*, void* user) { s_hook_trace += *(const char*)user; }

class PlatformHooks : public testing::Test {
 protected:
  void SetUp() override {
    s_platform_hooks = platform_hooks_t{};
    s_hook_trace.clear();
  }
  void TearDown() override { s_platform_hooks = platform_hooks_t{}; }
  // Sends one message through the table and returns the letters in the order the hooks were
  // called. The data may be null because these hooks never look at it.
  static std::string offer() {
    s_hook_trace.clear();
    platform_send_to_hooks(PLATFORM_HOOK_MESSAGE, nullptr);
    return s_hook_trace;
  }
};

TEST_F(PlatformHooks, OfferedInTableOrderAndRemovalKeepsTheRest) {
  // The table holds pointers to these letters, so they have to live as long as their hooks are
  // offered anything. Both b1 and b2 are registered with hook_b.
  static const char a = 'a', b1 = 'b', c = 'c', b2 = 'B';
  EXPECT_EQ(platform_add_message_hook(hook_a, (void*)&a), 0);
  EXPECT_EQ(platform_add_message_hook(hook_b, (void*)&b1), 0);
  EXPECT_EQ(platform_add_message_hook(hook_c, (void*)&c), 0);
  EXPECT_EQ(platform_add_message_hook(hook_b, (void*)&b2), 0);
  // The same function may stand in the table more than once, and each entry is called with its own
  // user pointer.
  EXPECT_EQ(offer(), "abcB");

  platform_remove_message_hook(hook_b);  // every entry of that function
  // One call took out both the second and the fourth of the four entries; a and c keep their
  // order.
  EXPECT_EQ(s_platform_hooks.count, 2);
  EXPECT_EQ(offer(), "ac");
  platform_remove_message_hook(hook_b);  // none left: nothing changes
  EXPECT_EQ(offer(), "ac");
  EXPECT_EQ(platform_add_message_hook(hook_b, (void*)&b1), 0);
  EXPECT_EQ(offer(), "acb") << "a new hook goes last";
}

TEST_F(PlatformHooks, ANinthHookIsRefused) {
  // The first eight letters fill the table. The X at index 8 belongs to the refused hook and must
  // not turn up in the trace.
  static const char names[] = "12345678X";
  for (i32 i = 0; i < PLATFORM_HOOK_CAPACITY; ++i) EXPECT_EQ(platform_add_message_hook(hook_a, (void*)&names[i]), 0);
  // A full table answers -1 and keeps its count and its entries as they were.
  EXPECT_EQ(platform_add_message_hook(hook_c, (void*)&names[8]), -1);
  EXPECT_EQ(s_platform_hooks.count, PLATFORM_HOOK_CAPACITY);
  EXPECT_EQ(offer(), "12345678");
}

// ---- the message pump ---------------------------------------------------------------

// One line per record a hook received.
std::vector<std::string> s_records;

// Expected and received records both go through this function, so the two sides cannot differ in
// format. The longest text is 46 characters: 8 and twice 16 hex digits plus the labels.
std::string record_text(u32 message, u64 wparam, i64 lparam) {
  char text[96];
  snprintf(text, sizeof text, "%04x w=%llx l=%llx", message, (unsigned long long)wparam, (unsigned long long)lparam);
  return text;
}

// Turns each record into text while the hook is still running, so no test depends on how long the
// pump keeps the structures it points to.
void recording_hook(u32 kind, void* data, void*) {
  char text[96];
  // A drop carries its own structure rather than a platform_msg_t, so it is handled before data is
  // read as a message.
  if (kind == PLATFORM_HOOK_DROP_FILES) {
    const platform_drop_files_t* drop = (const platform_drop_files_t*)data;
    std::string line = "drop";
    for (u32 i = 0; i < drop->count; ++i) line += std::string(" ") + drop->paths[i];
    s_records.push_back(line);
    return;
  }
  const platform_msg_t* msg = (const platform_msg_t*)data;
  EXPECT_EQ(msg->window, s_platform.window);
  if (msg->message == PLATFORM_WM_INPUT) {
    // For raw input, as for pointer messages below, lparam holds the address of a structure. Its
    // contents are recorded, since the address itself would differ from run to run.
    const platform_raw_input_t* raw = (const platform_raw_input_t*)(intptr_t)msg->lparam;
    if (raw->type == PLATFORM_RAW_KEYBOARD) {
      snprintf(text, sizeof text, "raw key %u %u", raw->scancode, raw->pressed);
    } else {
      snprintf(text, sizeof text, "raw mouse %d %d", raw->dx, raw->dy);
    }
    s_records.push_back(text);
  } else if (msg->message >= PLATFORM_WM_POINTERUPDATE && msg->message <= PLATFORM_WM_POINTERUP) {
    const platform_pointer_info_t* info = (const platform_pointer_info_t*)(intptr_t)msg->lparam;
    snprintf(text, sizeof text, "%04x id %d at %d,%d", msg->message, info->pointer_id, info->x, info->y);
    s_records.push_back(text);
  } else {
    s_records.push_back(record_text(msg->message, msg->wparam, msg->lparam));
  }
}

class PlatformPump : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform_init();
    s_platform_hooks = platform_hooks_t{};
    ASSERT_TRUE(platform_create_window("pump test"));
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    platform_pump_messages();  // the window's own start-up events
    // Added only after the queue was emptied, so the window's start-up events never become
    // records.
    platform_add_message_hook(recording_hook, nullptr);
    s_records.clear();
  }
  void TearDown() override {
    s_platform_hooks = platform_hooks_t{};
    SDL_DestroyWindow(s_platform.window);
    s_platform.window = nullptr;
  }
  // Returns the records of this one call. The events are taken by value because SDL_PushEvent
  // wants a non-const pointer and the case tables are const. A return of 1 means the event was
  // queued, not filtered out.
  static std::vector<std::string> pump(std::vector<SDL_Event> events) {
    for (SDL_Event& e : events) EXPECT_EQ(SDL_PushEvent(&e), 1);
    s_records.clear();
    platform_pump_messages();
    return s_records;
  }
};

// Like the other builders below, this zeroes the whole event first, so fields a test does not set
// are zero and not stray bytes.
SDL_Event key(u32 type, SDL_Scancode scancode) {
  SDL_Event e = {};
  e.type = type;
  e.key.keysym.scancode = scancode;
  return e;
}
// The state is SDL's mask of the buttons held during the motion, such as SDL_BUTTON_LMASK.
SDL_Event motion(i32 x, i32 y, i32 dx, i32 dy, u32 state) {
  SDL_Event e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x, e.motion.y = y, e.motion.xrel = dx, e.motion.yrel = dy, e.motion.state = state;
  return e;
}
// An SDL button event names only the button that changed, and a pushed event does not alter SDL's
// own mouse state. The held buttons in the records therefore have to be tracked by the platform
// from one event to the next.
SDL_Event button(u32 type, u8 which, i32 x, i32 y) {
  SDL_Event e = {};
  e.type = type;
  e.button.button = which, e.button.x = x, e.button.y = y;
  return e;
}
SDL_Event wheel(i32 y, u32 direction) {
  SDL_Event e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y, e.wheel.direction = direction;
  return e;
}
// The text is copied into SDL's fixed array inside the event; snprintf would cut a longer string
// but still terminate it.
SDL_Event text(const char* utf8) {
  SDL_Event e = {};
  e.type = SDL_TEXTINPUT;
  snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  return e;
}
SDL_Event window_event(u8 which, i32 a, i32 b) {
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which, e.window.data1 = a, e.window.data2 = b;
  return e;
}
SDL_Event plain(u32 type) {
  SDL_Event e = {};
  e.type = type;
  return e;
}
// SDL gives touch positions as fractions of the window from 0 to 1. In a window of 1280 by 720,
// 0.5 and 0.25 become 640,180, while 1.0 and 1.0 become 1280,720 without being clamped to the last
// pixel.
SDL_Event finger(u32 type, i64 id, f32 x, f32 y) {
  SDL_Event e = {};
  e.type = type;
  e.tfinger.fingerId = id, e.tfinger.x = x, e.tfinger.y = y;
  return e;
}
// The receiver of SDL_DROPFILE frees the name with SDL_free, so it must come from SDL's allocator.
// Copying the event copies only the pointer, so each of these events may be pumped just once.
SDL_Event dropped(const char* path) {
  SDL_Event e = {};
  e.type = SDL_DROPFILE;
  e.drop.file = SDL_strdup(path);
  return e;
}

TEST_F(PlatformPump, EventsBecomeMessageRecords) {
  // A button message holds the state after the change: pressing X2 while right is down reports
  // both, and releasing right leaves only X2. X button messages also carry the button's number in
  // the high word, on release too, when the held bit is already gone.
  const u64 L = PLATFORM_MK_LBUTTON, R = PLATFORM_MK_RBUTTON;
  // Positions and sizes are packed as two 16-bit halves, y or height on top. The motion to -3,20
  // gives 0x0014FFFD, since -3 is FFFD in 16 bits; 1920 by 1080 gives 0x04380780.
  const struct {
    const char* what;
    // In the text case E2 82 AC decodes to the single code point 20AC. The broken string holds a
    // stray FF, the overlong pair C0 AF, the surrogate ED A0 80 and a sequence cut short at its
    // end; only b and c come through.
    std::vector<SDL_Event> events;
    // Wheel steps are signed 16-bit values: two notches down are -240, or FF10, and one notch on a
    // flipped wheel is -120, or FF88. A moved window has no record at all.
    std::vector<std::string> records;
  } cases[] = {
      {"a key down and up: raw input and the key message",
       {key(SDL_KEYDOWN, SDL_SCANCODE_A), key(SDL_KEYUP, SDL_SCANCODE_A)},
       {"raw key 4 1", record_text(PLATFORM_WM_KEYDOWN, 4, 0), "raw key 4 0", record_text(PLATFORM_WM_KEYUP, 4, 0)}},
      {"mouse motion: raw deltas, then the position with the buttons held",
       {motion(-3, 20, -5, 6, SDL_BUTTON_LMASK), motion(0, 1, 3, -19, 0)},
       {"raw mouse -5 6", record_text(PLATFORM_WM_MOUSEMOVE, L, 0x0014FFFD), "raw mouse 3 -19",
        record_text(PLATFORM_WM_MOUSEMOVE, 0, 0x00010000)}},
      {"buttons carry the buttons held, the pressed one included",
       {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 7, 8), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2, 1, 2),
        button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 7, 8), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X2, 1, 2)},
       {record_text(PLATFORM_WM_RBUTTONDOWN, R, 0x00080007),
        record_text(PLATFORM_WM_XBUTTONDOWN, R | PLATFORM_MK_XBUTTON2 | 2 << 16, 0x00020001),
        record_text(PLATFORM_WM_RBUTTONUP, PLATFORM_MK_XBUTTON2, 0x00080007),
        record_text(PLATFORM_WM_XBUTTONUP, 2 << 16, 0x00020001)}},
      {"the wheel: 120 a notch in the high word, flipped wheels turned round",
       {wheel(1, SDL_MOUSEWHEEL_NORMAL), wheel(-2, SDL_MOUSEWHEEL_NORMAL), wheel(1, SDL_MOUSEWHEEL_FLIPPED)},
       {record_text(PLATFORM_WM_MOUSEWHEEL, 120 << 16, 0), record_text(PLATFORM_WM_MOUSEWHEEL, 0xFF10ull << 16, 0),
        record_text(PLATFORM_WM_MOUSEWHEEL, 0xFF88ull << 16, 0)}},
      {"text: one character message per code point, broken bytes left out",
       {text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), text("\xFF" "b\xC0\xAF" "\xED\xA0\x80" "c\xE2\x82")},
       {record_text(PLATFORM_WM_CHAR, 'a', 0), record_text(PLATFORM_WM_CHAR, 0xE9, 0),
        record_text(PLATFORM_WM_CHAR, 0x20AC, 0), record_text(PLATFORM_WM_CHAR, 0x1F600, 0),
        record_text(PLATFORM_WM_CHAR, 'b', 0), record_text(PLATFORM_WM_CHAR, 'c', 0)}},
      {"window size and focus",
       {window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 1920, 1080), window_event(SDL_WINDOWEVENT_FOCUS_LOST, 0, 0),
        window_event(SDL_WINDOWEVENT_MOVED, 5, 5)},
       {record_text(PLATFORM_WM_SIZE, 0, 0x04380780), record_text(PLATFORM_WM_KILLFOCUS, 0, 0)}},
      {"devices arriving and leaving",
       {plain(SDL_JOYDEVICEADDED), plain(SDL_CONTROLLERDEVICEREMOVED)},
       {record_text(PLATFORM_WM_DEVICECHANGE, PLATFORM_DBT_DEVICEARRIVAL, 0),
        record_text(PLATFORM_WM_DEVICECHANGE, PLATFORM_DBT_DEVICEREMOVECOMPLETE, 0)}},
      {"touches in client pixels",
       {finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f), finger(SDL_FINGERMOTION, 3, 1.0f, 1.0f),
        finger(SDL_FINGERUP, 3, 1.0f, 1.0f)},
       {"0246 id 3 at 640,180", "0245 id 3 at 1280,720", "0247 id 3 at 1280,720"}},
      {"a quit request", {plain(SDL_QUIT)}, {record_text(PLATFORM_WM_QUIT, 0, 0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one window and one pump state, which is why the button case releases both
    // buttons it presses.
    EXPECT_EQ(pump(c.events), c.records);
  }
  // The quit case stands last. Besides sending its record it sets this flag, which ends the main
  // loop.
  EXPECT_EQ(s_platform.quit, 1);
}

// Names are gathered until SDL_DROPCOMPLETE and sent as one record. If that event never comes,
// whatever was gathered goes out before the pump call ends, and a drop that gathered no name sends
// no record.
TEST_F(PlatformPump, DroppedFilesArriveAsOneRecord) {
  const struct {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<std::string> records;
  } cases[] = {
      {"three files and the end of the drop",
       {plain(SDL_DROPBEGIN), dropped("/a/one.png"), dropped("/a/two.png"), dropped("/b/three"),
        plain(SDL_DROPCOMPLETE)},
       {"drop /a/one.png /a/two.png /b/three"}},
      {"files without the end of the drop still come together", {dropped("/x"), dropped("/y")}, {"drop /x /y"}},
      {"a file without a name is left out", {dropped("/x"), dropped(""), dropped("/z")}, {"drop /x /z"}},
      {"two drops, two records",
       {dropped("/1"), plain(SDL_DROPCOMPLETE), dropped("/2"), plain(SDL_DROPCOMPLETE)},
       {"drop /1", "drop /2"}},
      {"a drop of nothing sends nothing", {plain(SDL_DROPBEGIN), plain(SDL_DROPCOMPLETE)}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pump(c.events), c.records);
  }
}

// ---- folders ------------------------------------------------------------------------

TEST(PlatformFolders, ProgramFolderFoldsParentComponents) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/games/bin/../game/prog", "/games/game"},
      {"/a/b/c/../../d/prog", "/a/d"},
      {"/a/b/../../../c/prog", "/c"},
      {"/a/bin/../prog", "/a"},
      {"/a/..b/c../prog", "/a/..b/c.."},
      {"/opt/orrin/prog", "/opt/orrin"},
      {"/prog", ""},
      {"prog", ""},
  };
  for (const auto& c : cases) {
    // The path is folded in place, so each row is copied into a writable buffer first.
    char path[PLATFORM_PATH_CAPACITY];
    snprintf(path, sizeof path, "%s", c.path);
    platform_program_folder_from_path(path);
    EXPECT_STREQ(path, c.folder) << c.path;
  }
}

// Sets an environment variable for one scope and puts the old value back.
struct scoped_env_t {
  // A null value removes the variable for the scope.
  scoped_env_t(const char* name, const char* value) : name(name) {
    // The old value is copied because a later setenv or unsetenv may invalidate the pointer getenv
    // returned.
    if (const char* old = getenv(name)) saved = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~scoped_env_t() {
    if (saved) {
      setenv(name, saved->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Only the pointer is kept, so the name has to outlive the object; the tests pass literals.
  const char* name;
  // Without a value the variable was not set before, and the destructor removes it again.
  std::optional<std::string> saved;
};

TEST(PlatformFolders, FoldersComeFromTheEnvironment) {
  temp_dir_t tmp;
  // A regular file in the place of a parent folder makes creation below it fail for every user,
  // root included, which missing permissions would not.
  std::ofstream(tmp.path("a_file")) << "x";
  const std::string program = std::filesystem::canonical("/proc/self/exe").parent_path().string();
  // The wanted folder lies two levels down, so its parent has to be created as well.
  const std::string data = tmp.path("data/deep"), file_below = tmp.path("a_file/data");
  const std::string home = tmp.path("home"), home_data = home + "/.local/share";
  // The temp folder ends in exactly one slash, whether TMPDIR was given with one or without.
  const std::string tmp_slash = tmp.root + "/";
  const struct {
    const char* what;
    const char* data_home;
    const char* home;
    const char* tmpdir;
    std::string app_data;
    std::string temp;
  } cases[] = {
      {"a missing data folder is created", data.c_str(), nullptr, tmp.root.c_str(), data, tmp_slash},
      {"without XDG_DATA_HOME, ~/.local/share", "", home.c_str(), tmp_slash.c_str(), home_data, tmp_slash},
      {"a data folder that cannot be made gives the program folder", file_below.c_str(), nullptr, nullptr, program,
       "/tmp/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The guards must stand before platform_init, which reads the variables, and they put the old
    // values back at the end of each pass.
    scoped_env_t xdg("XDG_DATA_HOME", c.data_home), home_env("HOME", c.home), tmpdir("TMPDIR", c.tmpdir);
    platform_init();
    EXPECT_EQ(s_platform.program_folder, program);
    EXPECT_EQ(s_platform.app_data_folder, c.app_data);
    struct stat info;
    EXPECT_TRUE(stat(s_platform.app_data_folder, &info) == 0 && S_ISDIR(info.st_mode));
    EXPECT_EQ(s_platform.temp_folder, c.temp);
  }
}

// The advice changes how pages are backed, never what they hold: a written
// block keeps its bytes and a fresh one reads zero, whatever the range's
// alignment and size, down to no whole large page at all.
TEST(PlatformMemory, LargePageAdviceKeepsWhatBlocksHold) {
  // Three large pages and a bit: wherever the allocation starts, at least two whole aligned large
  // pages lie inside it, with uneven ends around them.
  const u64 size = 3 * PLATFORM_LARGE_PAGE_BYTES + 4096 + 24;
  std::vector<u8> written(size);
  // 131 is odd, so the pattern runs through all 256 byte values before it repeats: 7, 138, 13 and
  // so on. A block that was zeroed or shifted by a small amount would show.
  for (u64 i = 0; i < size; ++i) written[i] = (u8)(i * 131 + 7);
  const std::vector<u8> expected = written;
  // calloc promises zeros, and nothing touches the block before the advice is given, unlike the
  // written one.
  u8* fresh = (u8*)calloc(1, size);
  ASSERT_NE(fresh, nullptr);
  // The ranges include an odd start, an empty range, a single byte, one byte less than a large
  // page and the last three bytes of the block.
  const struct {
    u64 offset, bytes;
  } ranges[] = {{0, size}, {5, size - 5}, {24, 0}, {0, 1}, {4096, PLATFORM_LARGE_PAGE_BYTES - 1}, {size - 3, 3}};
  for (const auto& r : ranges) {
    platform_prefer_large_pages(written.data() + r.offset, r.bytes);
    platform_prefer_large_pages(fresh + r.offset, r.bytes);
  }
  EXPECT_TRUE(written == expected);
  // Counting gives one failure with a total instead of one for every wrong byte.
  u64 nonzero = 0;
  for (u64 i = 0; i < size; ++i) nonzero += fresh[i] != 0;
  EXPECT_EQ(nonzero, 0u);
  // The block must still take writes from its first byte to its last after the advice.
  memset(fresh, 0x5A, size);
  EXPECT_EQ(fresh[0], 0x5A);
  EXPECT_EQ(fresh[size - 1], 0x5A);
  free(fresh);
}

}  // namespace
