// Window modes, the monitor's size and the numbered system queries of the
// Win32 platform layer under Wine (on an Xvfb screen of 1920 x 1080).
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>

#include "platform_win32/win32_platform.h"
#include "wait_until.h"
#include "win32_test_window.h"

namespace {

// The outer rectangle in screen coordinates, frame and caption included. It stays all zeros if the
// call fails.
RECT window_rect() {
  RECT r = {};
  GetWindowRect(s_platform.window, &r);
  return r;
}

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string describe(const RECT& r) {
  char text[64];
  snprintf(text, sizeof text, "(%ld, %ld)-(%ld, %ld)", r.left, r.top, r.right, r.bottom);
  return text;
}

// cbSize must be filled in before the call, or GetMonitorInfoA refuses the structure. rcMonitor is
// the whole monitor, taskbar area included, which is what a full-screen window has to cover.
RECT monitor_rect() {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  GetMonitorInfoA(MonitorFromWindow(s_platform.window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcMonitor;
}

void pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// Runs the window system's pending work (the mode switches post some) until
// the window shows `done`; false when it never does.
bool settle_until(const std::function<bool()>& done) {
  // Messages are dispatched before each check, so `done` looks at the state they left behind.
  // Without the pump, a change that waits in this thread's queue would never arrive.
  return wait_until([&] {
    pump();
    return done();
  });
}

// WS_CAPTION is two style bits together, so this is true when either is set and false only when
// both are gone.
bool has_caption() { return (GetWindowLongA(s_platform.window, GWL_STYLE) & WS_CAPTION) != 0; }

// All these tests share one window, so each starts and ends windowed, with a caption and not
// maximised. A test that left another mode behind would spoil the rectangle the next one records
// as its starting point.
class Win32Window : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(win32_test_window());
    platform_set_fullscreen(PLATFORM_WINDOWED);
    ASSERT_TRUE(settle_until([] { return has_caption() && !IsZoomed(s_platform.window); }));
  }
  void TearDown() override {
    platform_set_fullscreen(PLATFORM_WINDOWED);
    EXPECT_TRUE(settle_until([] { return has_caption() && !IsZoomed(s_platform.window); }));
  }
};

}  // namespace

TEST_F(Win32Window, FullScreenCoversTheMonitorAndWindowedRestoresThePlacement) {
  // A windowed position of our own, so restoring is not a coincidence.
  SetWindowPos(s_platform.window, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // The move has to show before `before` is recorded, or the later comparison would be with a
  // stale rectangle.
  ASSERT_TRUE(settle_until([] { return window_rect().left == 30 && window_rect().top == 40; }));
  const RECT before = window_rect();
  const LONG style = GetWindowLongA(s_platform.window, GWL_STYLE);
  ASSERT_NE(style & WS_CAPTION, 0);

  platform_set_fullscreen(PLATFORM_FULLSCREEN);
  // The result is not asserted here: on a timeout the checks below still run and print both
  // rectangles.
  settle_until([] { return same(window_rect(), monitor_rect()); });
  EXPECT_EQ(s_platform.window_mode, PLATFORM_FULLSCREEN);
  const LONG full = GetWindowLongA(s_platform.window, GWL_STYLE);
  EXPECT_EQ(full & WS_CAPTION, 0) << std::hex << full;
  EXPECT_NE(full & WS_POPUP, 0) << std::hex << full;
  EXPECT_TRUE(same(window_rect(), monitor_rect())) << describe(window_rect()) << " on " << describe(monitor_rect());
  EXPECT_EQ(s_platform.window_style, (u32)style) << "the stored style stays the windowed one";

  platform_set_fullscreen(PLATFORM_WINDOWED);
  settle_until([&] { return same(window_rect(), before); });
  EXPECT_EQ(s_platform.window_mode, PLATFORM_WINDOWED);
  // WS_VISIBLE is masked out of both sides, so only the other style bits must come back exactly.
  EXPECT_EQ(GetWindowLongA(s_platform.window, GWL_STYLE) & ~WS_VISIBLE, style & ~WS_VISIBLE);
  EXPECT_TRUE(same(window_rect(), before)) << describe(window_rect()) << ", was " << describe(before);
  // Width sits in the low 32 bits and height in the high 32. The move above used SWP_NOSIZE, so
  // the client area should still be 1280 x 720.
  EXPECT_EQ(platform_client_size(), 1280ull | 720ull << 32);
}

TEST_F(Win32Window, MaximisedAndBack) {
  const RECT before = window_rect();
  platform_set_fullscreen(PLATFORM_MAXIMISED);
  settle_until([] { return IsZoomed(s_platform.window) != 0; });
  EXPECT_EQ(s_platform.window_mode, PLATFORM_MAXIMISED);
  EXPECT_TRUE(IsZoomed(s_platform.window));
  platform_set_fullscreen(PLATFORM_WINDOWED);
  // Waits for both the state and the rectangle, since the two are checked separately below.
  settle_until([&] { return !IsZoomed(s_platform.window) && same(window_rect(), before); });
  EXPECT_FALSE(IsZoomed(s_platform.window));
  EXPECT_TRUE(same(window_rect(), before)) << describe(window_rect()) << ", was " << describe(before);
}

TEST_F(Win32Window, TheCurrentModeAgainChangesNothing) {
  platform_set_fullscreen(PLATFORM_FULLSCREEN);
  ASSERT_TRUE(settle_until([] { return same(window_rect(), monitor_rect()); }));
  // If a repeated switch saved the placement again, it would record the window while it covers the
  // monitor, and the windowed position would be lost. Comparing the bytes of this copy shows that
  // nothing was stored.
  const platform_placement_t stored = s_platform.placement;
  const RECT full = window_rect();
  platform_set_fullscreen(PLATFORM_FULLSCREEN);
  pump();
  EXPECT_EQ(memcmp(&stored, &s_platform.placement, sizeof stored), 0) << "the stored placement is kept";
  EXPECT_TRUE(same(window_rect(), full));
}

TEST_F(Win32Window, MonitorSizeIsTheScreens) {
  const u64 size = platform_monitor_size();
  // The low half is the width and the high half the height: a 1920 x 1080 screen gives 1920 and
  // 1080.
  EXPECT_EQ((i32)(u32)size, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ((i32)(size >> 32), GetSystemMetrics(SM_CYSCREEN));
}

// The show counter of the window system moves only when the visibility
// changes: after hiding twice and showing once it is back where it started.
TEST_F(Win32Window, HidingTwiceThenShowingOnceShowsTheCursor) {
  // ShowCursor returns the counter after its change, so raising it and subtracting 1 reads the old
  // value, and the FALSE call that follows puts it back. From 0: TRUE returns 1, start is 0, FALSE
  // restores 0. Two hides that count once leave -1, so hidden is -1, and one show brings shown
  // back to 0.
  const int start = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  platform_query(PLATFORM_QUERY_HIDE_CURSOR);
  platform_query(PLATFORM_QUERY_HIDE_CURSOR);
  const int hidden = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  platform_query(PLATFORM_QUERY_SHOW_CURSOR);
  const int shown = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  EXPECT_EQ(hidden, start - 1);
  EXPECT_EQ(shown, start);
}

TEST_F(Win32Window, Selectors) {
  EXPECT_EQ(platform_query(PLATFORM_QUERY_WINDOW), (u64)(uintptr_t)s_platform.window);
  EXPECT_EQ(platform_query(PLATFORM_QUERY_TEMP_FOLDER), (u64)(uintptr_t)s_platform.temp_folder);
  // Lower bounds only, 1 MiB for the working set and 64 MiB for physical memory, as the true
  // figures vary with the machine.
  EXPECT_GT(platform_query(PLATFORM_QUERY_WORKING_SET), 1u << 20);
  EXPECT_GT(platform_query(PLATFORM_QUERY_PHYSICAL_MEMORY), 64ull << 20);
  // Selectors without a meaning must answer 0, whether they lie between used numbers or far beyond
  // them.
  for (u32 unused : {1u, 2u, 3u, 8u, 15u, 1000u}) EXPECT_EQ(platform_query(unused), 0u) << unused;

  const char* ip = (const char*)(uintptr_t)platform_query(PLATFORM_QUERY_IPV4);
  ASSERT_NE(ip, nullptr);
  int a, b, c, d;
  // sscanf returns how many numbers it converted, so 4 means all parts of a dotted address were
  // read.
  EXPECT_EQ(sscanf(ip, "%d.%d.%d.%d", &a, &b, &c, &d), 4) << ip;
  EXPECT_STRNE(ip, "0.0.0.0");

  platform_query(PLATFORM_QUERY_LOCK_CURSOR);
  EXPECT_EQ(s_platform.cursor_lock, 1);
  platform_query(PLATFORM_QUERY_UNLOCK_CURSOR);
  EXPECT_EQ(s_platform.cursor_lock, 0);

  platform_query(PLATFORM_QUERY_CONFINE_CURSOR);
  RECT clip = {};
  GetClipCursor(&clip);
  // The cursor is confined to the whole window, frame included, not just its client area.
  EXPECT_TRUE(same(clip, window_rect())) << describe(clip);
  platform_query(PLATFORM_QUERY_RELEASE_CURSOR);
  GetClipCursor(&clip);
  // With no confinement the clip is the whole virtual screen again; comparing the width is enough
  // to tell it from the window's.
  EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
}

// The cursor lock moves the cursor to the window's centre before every tick.
TEST_F(Win32Window, TheCursorLockCentresTheCursor) {
  // Starts the cursor in a corner, away from the centre, so that the move can be seen.
  SetCursorPos(3, 4);
  platform_query(PLATFORM_QUERY_LOCK_CURSOR);
  platform_centre_cursor();
  platform_query(PLATFORM_QUERY_UNLOCK_CURSOR);
  POINT at = {};
  GetCursorPos(&at);
  const RECT r = window_rect();
  // The centre is that of the outer rectangle. A window from 30 to 1330 would put the cursor at x
  // = 680.
  EXPECT_EQ(at.x, (r.left + r.right) / 2);
  EXPECT_EQ(at.y, (r.top + r.bottom) / 2);
  SetCursorPos(3, 4);
  platform_centre_cursor();  // unlocked: stays
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 3);
}

TEST(Win32LocalTime, TheLastDayOfALeapYear) {
  // 31 December 2024, noon UTC: the same date in every time zone Wine may take from the host.
  platform_local_time_t t = {};
  ASSERT_EQ(platform_local_time_at(1735646400, &t), 0);
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 31);
  // Days of the year count from 1, so the last day of a leap year is 366, where the C library's
  // tm_yday would say 365.
  EXPECT_EQ(t.year_day, 366);
  // Weekdays count from 1 with Sunday as 1, which makes Tuesday 3.
  EXPECT_EQ(t.weekday, 3);  // a Tuesday
  // A null record is accepted and answers 0, the same value as success.
  EXPECT_EQ(platform_local_time(nullptr), 0);
  ASSERT_EQ(platform_local_time(&t), 0);
  EXPECT_GE(t.year, 2024);
}
