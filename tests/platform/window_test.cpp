// Window modes, the monitor size, the query selectors, the choice of the own
// IPv4 address and the local time record.
#include <SDL.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// A real window under SDL's dummy video driver, which keeps the full-screen
// size when the window leaves full screen unless the platform restores it.
class PlatformWindow : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform_init();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its window.
    ASSERT_TRUE(platform_create_window("window test"));
  }
  void TearDown() override {
    SDL_DestroyWindow(s_platform.window);
    s_platform.window = nullptr;
  }
  // Asks SDL for the position and size instead of reading the platform's own record, so the tests
  // see where the window really is.
  static platform_placement_t placement() {
    platform_placement_t p = {};
    SDL_GetWindowPosition(s_platform.window, &p.x, &p.y);
    SDL_GetWindowSize(s_platform.window, &p.width, &p.height);
    return p;
  }
};

bool operator==(const platform_placement_t& a, const platform_placement_t& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST_F(PlatformWindow, OpensWithTheTitleAndClientSize) {
  EXPECT_STREQ(SDL_GetWindowTitle(s_platform.window), "window test");
  EXPECT_TRUE(placement() == (platform_placement_t{0, 0, 1280, 720}));
  EXPECT_EQ(s_platform.window_mode, PLATFORM_WINDOWED);
}

// Stands outside the fixture, which would already have opened a window of the default size, and so
// destroys its own window.
TEST(PlatformWindowSized, OpensWithTheAskedClientSize) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform_init();
  ASSERT_TRUE(platform_create_window_sized("sized", 480, 270));
  // The shift binds tighter than the or: the height goes in the upper 32 bits, the width in the
  // lower. The cast comes first because a 32-bit int cannot be shifted by 32.
  EXPECT_EQ(platform_client_size(), (u64)270 << 32 | 480);
  SDL_DestroyWindow(s_platform.window);
  s_platform.window = nullptr;
}

// Opening the display leaves Mesa's software rasterizer half the processors
// (the program's own threads need the rest), unless LP_NUM_THREADS is set.
TEST(PlatformWindowSized, TheSoftwareRasterizerGetsHalfTheProcessorsUnlessToldOtherwise) {
  const char* before = getenv("LP_NUM_THREADS");
  // The text is copied because setenv may invalidate the pointer from getenv; after this, before
  // only tells whether the variable was set.
  const std::string kept = before ? before : "";
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  // With 8 processors this is 4, with 4 it is 2. Below 4, or when sysconf fails with -1, it is 1.
  const std::string half = std::to_string(processors >= 4 ? processors / 2 : 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const struct {
    const char* set;
    std::string expected;
  } cases[] = {{nullptr, half}, {"3", "3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set ? c.set : "unset");
    // Opening the window writes the variable into this process's environment, so each case has to
    // set or remove it anew.
    if (c.set) {
      setenv("LP_NUM_THREADS", c.set, 1);
    } else {
      unsetenv("LP_NUM_THREADS");
    }
    platform_init();
    ASSERT_TRUE(platform_create_window_sized("threads", 480, 270));
    // Fatal, because building a std::string from a null pointer on the next line would be
    // undefined.
    ASSERT_NE(getenv("LP_NUM_THREADS"), nullptr);
    EXPECT_EQ(std::string(getenv("LP_NUM_THREADS")), c.expected);
    SDL_DestroyWindow(s_platform.window);
    s_platform.window = nullptr;
  }
  if (before) {
    setenv("LP_NUM_THREADS", kept.c_str(), 1);
  } else {
    unsetenv("LP_NUM_THREADS");
  }
}

// The placement is saved when the window leaves windowed mode, and only then. Were it taken again
// on the second request for full screen, or on going from maximised to full screen, the window
// would come back at the wrong size instead of at 40,30 with 1280 by 720.
TEST_F(PlatformWindow, LeavingAModeRestoresTheWindowedPlacement) {
  const struct {
    const char* what;
    std::vector<i32> modes;  // switched to in turn after the window was moved; windowed at the end
  } cases[] = {
      {"full screen and back", {2, 0}},
      {"asking for full screen twice takes the placement once", {2, 2, 0}},
      {"maximised, then full screen, then back", {1, 2, 0}},
      {"any other value means windowed", {2, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case begins windowed, whatever mode the one before ended in.
    platform_set_fullscreen(0);
    SDL_SetWindowPosition(s_platform.window, 40, 30);
    SDL_SetWindowSize(s_platform.window, 1280, 720);
    const platform_placement_t before = placement();
    for (i32 mode : c.modes) {
      platform_set_fullscreen(mode);
      // The value asked for is stored as it came: after 7 the mode reads 7, although the window
      // behaves as windowed.
      EXPECT_EQ(s_platform.window_mode, (u32)mode);
      if (mode == PLATFORM_FULLSCREEN) {
        u64 monitor = platform_monitor_size();
        // Here the width is in the lower half and the height in the upper, the same packing as the
        // client size.
        EXPECT_EQ((u64)placement().width | (u64)placement().height << 32, monitor) << "covers the monitor";
        EXPECT_TRUE(SDL_GetWindowFlags(s_platform.window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
    }
    EXPECT_TRUE(placement() == before);
    // SDL_WINDOW_FULLSCREEN is one of the bits of SDL_WINDOW_FULLSCREEN_DESKTOP, so this rules out
    // both kinds of full screen.
    EXPECT_FALSE(SDL_GetWindowFlags(s_platform.window) & SDL_WINDOW_FULLSCREEN);
  }
}

TEST_F(PlatformWindow, TheCurrentModeAgainChangesNothing) {
  SDL_SetWindowPosition(s_platform.window, 100, 50);
  platform_set_fullscreen(0);  // already windowed: the window is not put back where it was shown
  EXPECT_TRUE(placement() == (platform_placement_t{100, 50, 1280, 720}));
}

TEST_F(PlatformWindow, MonitorSizeIsTheWindowsDisplay) {
  SDL_Rect bounds;
  ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(s_platform.window), &bounds), 0);
  EXPECT_EQ(platform_monitor_size(), (u64)bounds.w | (u64)bounds.h << 32);
  // Keeps the comparison above from passing with zero on both sides.
  EXPECT_GT(bounds.w, 0);
}

// Hiding is a state, not a count. With a counter, two hides and one show would leave the cursor
// hidden.
TEST_F(PlatformWindow, HidingTwiceThenShowingOnceShowsTheCursor) {
  platform_query(PLATFORM_QUERY_HIDE_CURSOR);
  platform_query(PLATFORM_QUERY_HIDE_CURSOR);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  platform_query(PLATFORM_QUERY_SHOW_CURSOR);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  platform_query(PLATFORM_QUERY_SHOW_CURSOR);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(PlatformWindow, Selectors) {
  // Pointers travel in the u64 result and go through uintptr_t, so they widen without sign
  // extension.
  EXPECT_EQ(platform_query(PLATFORM_QUERY_WINDOW), (u64)(uintptr_t)s_platform.window);
  EXPECT_EQ(platform_query(PLATFORM_QUERY_TEMP_FOLDER), (u64)(uintptr_t)s_platform.temp_folder);
  const char* ipv4 = (const char*)(uintptr_t)platform_query(PLATFORM_QUERY_IPV4);
  in_addr parsed;
  // The address depends on the machine, so only its form is checked; inet_pton returns 1 for a
  // well-formed dotted address.
  EXPECT_EQ(inet_pton(AF_INET, ipv4, &parsed), 1) << ipv4;

  u64 working_set = platform_query(PLATFORM_QUERY_WORKING_SET);
  u64 physical = platform_query(PLATFORM_QUERY_PHYSICAL_MEMORY);
  // Both sizes are in bytes: a running test holds more than 1 MiB, and less than the machine has.
  EXPECT_GT(working_set, 1u << 20);
  EXPECT_GT(physical, working_set);

  platform_query(PLATFORM_QUERY_LOCK_CURSOR);
  EXPECT_EQ(s_platform.cursor_lock, 1);
  platform_query(PLATFORM_QUERY_UNLOCK_CURSOR);
  EXPECT_EQ(s_platform.cursor_lock, 0);

  // Selectors without an answer give 0.
  for (u32 selector : {1u, 2u, 3u, 8u, 15u, 0xFFFFFFFFu}) EXPECT_EQ(platform_query(selector), 0u) << selector;
}

// ---- the own IPv4 address -----------------------------------------------------------

struct fake_interface_t {
  // The entry's ifa_addr points at the address beside it, so an item must not move once it is
  // linked.
  ifaddrs entry;
  sockaddr_in address;
};

// A linked interface list of (family, address text, flags) rows.
struct fake_interfaces_t {
  struct row_t {
    int family;
    const char* address;
    unsigned flags;
  };
  // The vector gets its full size before any pointer is taken. Growing it later, or copying the
  // whole object, would leave the links pointing into the old items.
  explicit fake_interfaces_t(std::vector<row_t> rows) : items(rows.size()) {
    for (size_t i = 0; i < rows.size(); ++i) {
      fake_interface_t& item = items[i];
      memset(&item, 0, sizeof item);
      // The row's family is only a label: an AF_INET6 row still holds an IPv4 address, so it can
      // be passed over for its family alone.
      item.address.sin_family = (sa_family_t)rows[i].family;
      inet_pton(AF_INET, rows[i].address, &item.address.sin_addr);
      item.entry.ifa_addr = (sockaddr*)&item.address;
      item.entry.ifa_flags = rows[i].flags;
      item.entry.ifa_next = i + 1 < rows.size() ? &items[i + 1].entry : nullptr;
    }
  }
  // A list without entries is a null pointer.
  const ifaddrs* list() const { return items.empty() ? nullptr : &items[0].entry; }
  std::vector<fake_interface_t> items;
};

TEST(PlatformIpv4, TheFirstAddressBeyondLoopback) {
  // An interface counts only when it is up, which is why the row with flags 0 is skipped although
  // its address is good. Among those left, list order decides.
  const unsigned UP = IFF_UP, LOOPBACK = IFF_UP | IFF_LOOPBACK;
  const struct {
    const char* what;
    std::vector<fake_interfaces_t::row_t> rows;
    const char* expected;
  } cases[] = {
      {"no interfaces", {}, "127.0.0.1"},
      {"only the loopback address", {{AF_INET, "127.0.0.1", LOOPBACK}}, "127.0.0.1"},
      {"the first real address",
       {{AF_INET, "127.0.0.1", LOOPBACK}, {AF_INET, "192.0.2.7", UP}, {AF_INET, "198.51.100.2", UP}},
       "192.0.2.7"},
      {"unset, down and non-IPv4 entries are passed over",
       {{AF_INET, "0.0.0.0", UP}, {AF_INET, "192.0.2.9", 0}, {AF_INET6, "192.0.2.10", UP}, {AF_INET, "10.0.0.5", UP}},
       "10.0.0.5"},
  };
  for (const auto& c : cases) {
    fake_interfaces_t interfaces(c.rows);
    // Filled beforehand, so the fallback address has to be written and cannot be mistaken for an
    // untouched buffer.
    char text[32] = "garbage";
    platform_pick_ipv4(interfaces.list(), text, (i32)sizeof text);
    EXPECT_STREQ(text, c.expected) << c.what;
  }
}

// ---- local time ---------------------------------------------------------------------

TEST(PlatformLocalTime, FieldsOfAFixedDate) {
  // A copy, because the setenv below may invalidate the pointer. had_tz is kept separately, since
  // the string alone cannot tell an unset variable from an empty one.
  std::string saved_tz = getenv("TZ") ? getenv("TZ") : "";
  bool had_tz = getenv("TZ") != nullptr;
  setenv("TZ", "UTC", 1);
  // Makes the C library read TZ again; localtime_r is not required to do so by itself.
  tzset();

  const struct {
    i64 time;
    // The order is second, minute, hour, day, month, weekday, day of the year, year. Weekdays
    // count from Sunday as 1, so Tuesday is 3. Days of the year also count from 1: 29 February is
    // 31 + 29 = 60, and the last day of a leap year is 366.
    platform_local_time_t expected;
  } cases[] = {
      {1735648245, {45, 30, 12, 31, 12, 3, 366, 2024}},  // Tuesday 31 December 2024, a leap year
      {1704023999, {59, 59, 11, 31, 12, 1, 365, 2023}},  // Sunday 31 December 2023
      {1709208000, {0, 0, 12, 29, 2, 5, 60, 2024}},      // Thursday 29 February 2024
      {0, {0, 0, 0, 1, 1, 5, 1, 1970}},                  // Thursday 1 January 1970
  };
  for (const auto& c : cases) {
    platform_local_time_t t;
    // Filled with a pattern so that memcmp, which looks at every byte, fails if any part of the
    // record is left unwritten.
    memset(&t, 0xAA, sizeof t);
    EXPECT_EQ(platform_local_time_at(c.time, &t), 0);
    EXPECT_EQ(memcmp(&t, &c.expected, sizeof t), 0)
        << c.time << ": " << (int)t.second << " " << (int)t.minute << " " << (int)t.hour << " " << (int)t.day << " "
        << (int)t.month << " " << (int)t.weekday << " " << t.year_day << " " << t.year;
  }
  // A null record is accepted and also answered with 0.
  EXPECT_EQ(platform_local_time(nullptr), 0);
  platform_local_time_t now = {};
  EXPECT_EQ(platform_local_time(&now), 0);
  // This reads the real clock, so only a lower bound can be checked.
  EXPECT_GE(now.year, 2024);

  if (had_tz) {
    setenv("TZ", saved_tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // Without this the C library could go on using UTC in later tests.
  tzset();
}

}  // namespace
