// The IME service: the local editor (typing, editing keys, undo, the input
// method's composition through the platform) and the Steam gamepad entry.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fatal_trap.h"
#include "ime/ime.h"
#include "input/input.h"
#include "opt/steam/steam.h"
#include "platform/platform.h"
#include "temp_dir.h"

namespace {

// Plays a user at the keyboard: each tick fills an input snapshot with held keys and typed text,
// updates the service once, and returns its events as strings. Entries are requested with
// ime_add_command and begin on the next tick, then end as finished or cancelled. The base fixture
// swaps the global input pointer for its own snapshot and restores it afterwards. Two derived
// fixtures add a window, for composition events sent through SDL, and a configurable Steam, for
// the gamepad overlay.
const u32 k_ctrl = INPUT_KEY_LEFT_CTRL, k_shift = INPUT_KEY_LEFT_SHIFT;
// Y is reached by counting 24 on from A, which relies on the letter keys having consecutive codes.
const u32 k_z = INPUT_KEY_Z, k_y = INPUT_KEY_A + ('Y' - 'A');

// The events of one run, as text.
std::vector<std::string> take_events(ime_api_t* ime) {
  std::vector<std::string> out;
  for (i32 i = 0; i < ime->events.count; ++i) {
    const api_event_t& e = ime->events.events[i];
    if (e.type == IME_EVENT_FINISHED) {
      // The data of a finished event begins with a pointer to the text, null when the text is
      // empty. The text is copied into a string here, before the reset below gives up the event
      // data.
      const char* text = *(char**)e.data;
      out.push_back(std::string("finished ") + (text ? text : "(null)"));
    } else {
      out.push_back(e.type == IME_EVENT_STARTED ? "started" : "cancelled");
    }
  }
  ime_reset_events(ime);
  return out;
}

// A keyboard feeding the input snapshot the way input_update would.
class ImeTest : public testing::Test {
 protected:
  void SetUp() override {
    // Starts without hooks left by an earlier test; TearDown clears them again once the services
    // are gone.
    s_platform_hooks = platform_hooks_t{};
    saved_input = s_input;
    s_input = &input;
  }
  void TearDown() override {
    for (ime_api_t* ime : services) ime_destroy(ime);
    s_input = saved_input;
    s_platform_hooks = platform_hooks_t{};
  }
  ime_api_t* local() {
    services.push_back(ime_create_local());
    return services.back();
  }
  // One tick with `held` keys down and `text` typed; the events it produced.
  std::vector<std::string> tick(ime_api_t* ime, const std::vector<u32>& held = {}, const char* text = "") {
    // The last tick's keys become the previous ones before the new set is written. The service
    // tells a new press from a held key by this pair, so two ticks in a row with Enter held count
    // as one press.
    memcpy(input.previous_keys, input.keys, sizeof input.keys);
    memset(input.keys, 0, sizeof input.keys);
    for (u32 k : held) input.keys[k] = 1;
    input.text_length = (u32)snprintf(input.text, sizeof input.text, "%s", text);
    ime_update(ime, 1.0f / 60);
    return take_events(ime);
  }
  // Keys pressed together, then released.
  std::vector<std::string> press(ime_api_t* ime, const std::vector<u32>& keys) {
    // Returns only the events of the tick in which the keys go down. The second tick releases
    // them, so the same key can be pressed again straight away; its events are thrown away.
    std::vector<std::string> events = tick(ime, keys);
    tick(ime);
    return events;
  }
  static std::string text_of(const ime_api_t* ime) {
    ime_local_view_t view;
    EXPECT_TRUE(ime_local_view(ime, &view));
    // Checks on every read that the reported length, in bytes, agrees with the terminated text.
    EXPECT_EQ((i32)strlen(view.text), view.length);
    return view.text;
  }
  input_t input = {};
  input_t* saved_input = nullptr;
  std::vector<ime_api_t*> services;
};

}  // namespace

TEST_F(ImeTest, LocalEntryStartsTakesTypedTextAndFinishesOnEnter) {
  ime_api_t* ime = local();
  EXPECT_EQ(tick(ime, {INPUT_KEY_ENTER}, "x"), std::vector<std::string>{});  // no entry: nothing happens
  ime_add_command(ime, "Name", "abc", 0);
  EXPECT_EQ(tick(ime), std::vector<std::string>{"started"});
  EXPECT_EQ(ime->state, IME_STATE_ACTIVE);
  EXPECT_EQ(tick(ime, {}, "d"), std::vector<std::string>{});
  EXPECT_EQ(tick(ime, {INPUT_KEY_ENTER}), std::vector<std::string>{"finished abcd"});
  EXPECT_EQ(tick(ime, {INPUT_KEY_ENTER}), std::vector<std::string>{});  // held, not pressed again
  EXPECT_EQ(ime->state, IME_STATE_IDLE);

  // An empty text finishes with a null text.
  ime_add_command(ime, "Name", nullptr, 0);
  // Starts the entry and also releases Enter, which was still held from above. Without this tick
  // the next press would not count as new.
  tick(ime);
  EXPECT_EQ(press(ime, {INPUT_KEY_ENTER}), std::vector<std::string>{"finished (null)"});
}

TEST_F(ImeTest, LocalEditorEditsWithUndo) {
  // Keys and typed text of one step are applied in the same tick.
  struct step_t {
    std::vector<u32> keys;
    const char* typed;
    const char* text;  // the text after the step
  };
  // Steps build on each other within a case. In the word case, Ctrl+Left puts the cursor before
  // "world", Shift+End selects it and "there" replaces it. After Home, Delete and two moves right
  // the cursor stands behind "el", so Backspace takes the second letter and leaves "elo there". In
  // the several-byte case the initial text is a two-byte and a three-byte character, and one
  // Backspace removes all three bytes of the latter.
  const struct {
    const char* what;
    const char* initial;
    std::vector<step_t> steps;
  } cases[] = {
      {"typing and deleting are undone and redone step by step",
       "abc",
       {{{}, "d", "abcd"},
        {{INPUT_KEY_BACKSPACE}, "", "abc"},
        {{INPUT_KEY_BACKSPACE}, "", "ab"},
        {{k_ctrl, k_z}, "", "abc"},
        {{k_ctrl, k_z}, "", "abcd"},
        {{k_ctrl, k_y}, "", "abc"},
        {{k_z}, "", "abc"}}},  // Z alone is a letter key, typed text comes from the snapshot
      {"undo keeps four steps",
       "",
       {{{}, "a", "a"},
        {{}, "b", "ab"},
        {{}, "c", "abc"},
        {{}, "d", "abcd"},
        {{}, "e", "abcde"},
        {{k_ctrl, k_z}, "", "abcd"},
        {{k_ctrl, k_z}, "", "abc"},
        {{k_ctrl, k_z}, "", "ab"},
        {{k_ctrl, k_z}, "", "a"},
        {{k_ctrl, k_z}, "", "a"}}},
      {"the initial text is one undo step",
       "abc",
       {{{k_ctrl, k_z}, "", ""}, {{k_ctrl, k_y}, "", "abc"}}},
      {"moving by words, selecting, replacing the selection",
       "hello world",
       {{{k_ctrl, INPUT_KEY_LEFT}, "", "hello world"},
        {{k_shift, INPUT_KEY_END}, "", "hello world"},
        {{}, "there", "hello there"},
        {{INPUT_KEY_HOME}, "", "hello there"},
        {{INPUT_KEY_DELETE}, "", "ello there"},
        {{INPUT_KEY_RIGHT}, "", "ello there"},
        {{INPUT_KEY_RIGHT}, "", "ello there"},
        {{INPUT_KEY_BACKSPACE}, "", "elo there"},
        {{k_ctrl, k_z}, "", "ello there"}}},
      {"characters of several bytes are edited whole",
       "\xC3\xA9\xE2\x82\xAC",
       {{{INPUT_KEY_BACKSPACE}, "", "\xC3\xA9"},
        {{INPUT_KEY_LEFT}, "", "\xC3\xA9"},
        {{}, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80\xC3\xA9"},
        {{INPUT_KEY_DELETE}, "", "\xF0\x9F\x98\x80"}}},
      {"control characters of the initial text are left out", "a\nb\tc", {{{}, "", "abc"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ime_api_t* ime = local();
    ime_add_command(ime, "Edit", c.initial, 0);
    ASSERT_EQ(tick(ime), std::vector<std::string>{"started"});
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      // Both branches end with an empty tick, so a key repeated in the next step is seen as a new
      // press.
      if (c.steps[i].typed[0]) {
        tick(ime, c.steps[i].keys, c.steps[i].typed);
        tick(ime);
      } else {
        press(ime, c.steps[i].keys);
      }
      EXPECT_EQ(text_of(ime), c.steps[i].text);
    }
    // The finished text must be the one the last step left, with an empty one reported as null.
    EXPECT_EQ(press(ime, {INPUT_KEY_ENTER}),
              std::vector<std::string>{c.steps.back().text[0] ? std::string("finished ") + c.steps.back().text
                                                              : "finished (null)"});
  }
}

TEST_F(ImeTest, LocalTextStaysWithinItsCapacity) {
  ime_api_t* ime = local();
  std::string long_text(600, 'a');
  ime_add_command(ime, "Long", long_text.c_str(), 4);  // the local editor has no limit of its own
  tick(ime);
  // Of 600 characters, 511 are kept and one byte is left for the NUL. The limit of 4 has no effect
  // here.
  EXPECT_EQ(text_of(ime), std::string(IME_TEXT_CAPACITY - 1, 'a'));
  // Typing into a full text changes nothing: the length stays the same, and the finished text
  // below still holds only the letter a.
  tick(ime, {}, "b");
  EXPECT_EQ(text_of(ime).size(), IME_TEXT_CAPACITY - 1u);
  ime_local_view_t view;
  ASSERT_TRUE(ime_local_view(ime, &view));
  EXPECT_EQ(view.cursor, 511);
  EXPECT_EQ(press(ime, {INPUT_KEY_ENTER}), std::vector<std::string>{"finished " + std::string(511, 'a')});
}

TEST_F(ImeTest, EventOverflowStopsTheProgram) {
  ime_api_t* ime = local();
  // Fills the queue exactly, with one byte of data each, so the next push fails on the number of
  // events and not on their data.
  for (int i = 0; i < IME_EVENT_CAPACITY; ++i) ime_push_event(ime, IME_EVENT_STARTED, 1);
  EXPECT_FATAL(ime_push_event(ime, IME_EVENT_STARTED, 1), "ime_push_event(): too many events!");
  ime_reset_events(ime);
  // 520 bytes: 8 for the text pointer, 511 for the longest text and 1 for its NUL. One such event
  // fits, and a second exceeds the data space while the event count is still low.
  ime_push_event(ime, IME_EVENT_FINISHED, 8 + 511 + 1);
  EXPECT_FATAL(ime_push_event(ime, IME_EVENT_FINISHED, 8 + 511 + 1),
               "ime_push_event(): too much data used for events!");
  ime_reset_events(ime);
}

// ---- the input method's composition, through the platform ------------------------

namespace {

class ImeComposition : public ImeTest {
 protected:
  void SetUp() override {
    // Must be set before SDL's video starts. The dummy driver lets the window be created on a
    // machine without a display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform_init();
    ASSERT_TRUE(platform_create_window("ime test"));
    platform_pump_messages();  // the window's own start-up events
    // Runs last, so the hooks are cleared after the window's start-up events have been handled and
    // before a service is created.
    ImeTest::SetUp();
  }
  void TearDown() override {
    // The services go first, while the window still exists; afterwards the global window pointer
    // is cleared so that it does not dangle.
    ImeTest::TearDown();
    SDL_DestroyWindow(s_platform.window);
    s_platform.window = nullptr;
  }
  // Sends the event through SDL's own queue and pumps it, so it reaches the service by the same
  // path as one from a real input method. Text longer than the event's fixed buffer is cut.
  static void edit(const char* text, i32 start) {
    SDL_Event e = {};
    e.type = SDL_TEXTEDITING;
    snprintf(e.edit.text, sizeof e.edit.text, "%s", text);
    e.edit.start = start;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    platform_pump_messages();
  }
  static ime_local_view_t view_of(const ime_api_t* ime) {
    ime_local_view_t view = {};
    EXPECT_TRUE(ime_local_view(ime, &view));
    return view;
  }
};

}  // namespace

TEST_F(ImeComposition, TheCompositionShowsWhileAnEntryIsActive) {
  ime_api_t* ime = local();
  edit("\xE3\x81\x8B", 1);  // before any entry: not ours
  EXPECT_STREQ(view_of(ime).composition, "");

  ime_add_command(ime, "Name", "x", 0);
  tick(ime);
  // Two characters of three bytes each. The cursor value 1 comes out as it went in, and the
  // committed text stays "x" throughout.
  edit("\xE3\x81\x8B\xE3\x81\xAA", 1);
  EXPECT_STREQ(view_of(ime).composition, "\xE3\x81\x8B\xE3\x81\xAA");
  EXPECT_EQ(view_of(ime).composition_cursor, 1);
  EXPECT_STREQ(view_of(ime).text, "x");  // not committed yet
  // An empty editing event ends the composition without committing anything.
  edit("", 0);
  EXPECT_STREQ(view_of(ime).composition, "");

  // A composition the entry finishes on is dropped with it.
  edit("\xE3\x81\x8B", 1);
  press(ime, {INPUT_KEY_ENTER});
  EXPECT_STREQ(view_of(ime).composition, "");
}

// ---- the Steam gamepad entry --------------------------------------------------------

namespace {

class ImeSteam : public ImeTest {
 protected:
  // Steam starts only when a test calls this, so a test can also cover the time before. With
  // overlay 0 Steam runs but refuses the text entry.
  void start(u8 overlay) {
    steam_standin_settings_t s = {STEAM_APP_ID, nullptr, dir.root.c_str(), overlay, nullptr, nullptr, nullptr, nullptr, nullptr};
    steam_standin_configure(&s);
    ASSERT_TRUE(SteamAPI_Init());
  }
  void TearDown() override {
    // Services are destroyed while the Steam API is still up. The settings are then reset, since
    // they refer to this fixture's folder, which is about to be deleted.
    ImeTest::TearDown();
    SteamAPI_Shutdown();
    steam_standin_settings_t none = {};
    steam_standin_configure(&none);
  }
  ime_api_t* steam() {
    services.push_back(ime_create_steam());
    return services.back();
  }
  temp_dir_t dir;
};

}  // namespace

TEST_F(ImeSteam, ARefusedOverlayCancelsAtOnce) {
  ime_api_t* ime = steam();
  ime_add_command(ime, "Name", "", 0);  // Steam is not running
  // A refused entry reports only the cancellation, with no "started" before it, and the service
  // can take another command at once.
  EXPECT_EQ(tick(ime), std::vector<std::string>{"cancelled"});
  start(0);  // running, without an overlay
  ime_add_command(ime, "Name", "", 0);
  EXPECT_EQ(tick(ime), std::vector<std::string>{"cancelled"});
  EXPECT_EQ(ime->state, IME_STATE_IDLE);
  EXPECT_EQ(tick(ime), std::vector<std::string>{});
  ime_local_view_t view;
  // The local view belongs to the local editor; a service made for Steam has none to offer.
  EXPECT_FALSE(ime_local_view(ime, &view));
}

TEST_F(ImeSteam, TheEntryFinishesWhenSteamReportsTheUser) {
  start(1);
  ime_api_t* ime = steam();
  // One service goes through all cases, so each must end idle for the next to start. The limit
  // cuts what Steam returns: "hello" with 3 becomes "hel", and 600 characters without a limit
  // become 511. A dismissed entry ignores the typed text.
  const struct {
    const char* what;
    u32 limit;
    bool submitted;
    std::string typed;
    std::string event;
  } cases[] = {
      {"submitted within the limit", 3, true, "hello", "finished hel"},
      {"no limit is the text's capacity", 0, true, std::string(600, 'x'), "finished " + std::string(511, 'x')},
      {"dismissed", 8, false, "", "cancelled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ime_add_command(ime, "Name", "he", c.limit);
    EXPECT_EQ(tick(ime), std::vector<std::string>{"started"});
    EXPECT_EQ(tick(ime), std::vector<std::string>{});  // the overlay is open
    ASSERT_TRUE(steam_standin_dismiss_gamepad_text_input(c.submitted, c.typed.c_str()));
    // Delivers the user's answer to the service, which reports it on its next tick.
    SteamAPI_RunCallbacks();
    EXPECT_EQ(tick(ime), std::vector<std::string>{c.event});
    EXPECT_EQ(ime->state, IME_STATE_IDLE);
  }
}
