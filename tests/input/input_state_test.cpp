// The input snapshot fed through the message hook, the pad lists, touches and
// the abstract-input getters.
#include <SDL.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "fatal_trap.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "platform/platform.h"
#include "platform/platform_msg.h"

namespace {

// These tests drive the input module with made-up platform messages and read back the snapshot it
// builds. Events go straight into input_message_hook, which only gathers them; input_update then
// turns what was gathered into the current state and moves the former one to the previous fields.
// So a test sends its events first, ticks, and only then looks at s_input, the state shared by the
// helpers and the module. Pad and abstract-value tests write into s_input directly, and one test
// goes through SDL's queue and the platform pump instead.
class InputState : public testing::Test {
 protected:
  void SetUp() override { input_init(); }
  void TearDown() override { platform_remove_message_hook(input_message_hook); }

  // Calls the hook directly, so no window or pump takes part. The message lives on this stack
  // frame, which is enough because the hook runs before send returns.
  static void send(u32 message, u64 wparam, i64 lparam) {
    platform_msg_t msg = {};
    msg.message = message;
    msg.wparam = wparam;
    msg.lparam = lparam;
    input_message_hook(PLATFORM_HOOK_MESSAGE, &msg, nullptr);
  }
  // The raw record travels as an address inside lparam. It is a local, so it is valid only while
  // send runs; the hook has to take what it needs during the call.
  static void key(u32 scancode, bool pressed) {
    platform_raw_input_t raw = {PLATFORM_RAW_KEYBOARD, scancode, pressed ? 1u : 0u, 0, 0};
    send(PLATFORM_WM_INPUT, 0, (i64)(intptr_t)&raw);
  }
  static void motion(i32 dx, i32 dy) {
    platform_raw_input_t raw = {PLATFORM_RAW_MOUSE, 0, 0, dx, dy};
    send(PLATFORM_WM_INPUT, 0, (i64)(intptr_t)&raw);
  }
  // Packs x into the low 16 bits and y into the next 16. The u16 casts keep a negative x from
  // spreading its sign bits over y: point(-5, 300) gives 0x012CFFFB.
  static i64 point(i32 x, i32 y) { return (i64)((u32)(u16)x | (u32)(u16)y << 16); }
  // The id is given twice, in wparam and in the record, and both must agree.
  static void pointer(u32 message, i32 id, i32 x, i32 y) {
    platform_pointer_info_t info = {id, x, y};
    send(message, (u64)id, (i64)(intptr_t)&info);
  }
  // A fixed step of a sixtieth of a second; the touch test compares a touch's time with exactly
  // this value.
  static void tick() { input_update(1.0f / 60.0f); }
};

// ---- keyboard ---------------------------------------------------------------------

TEST_F(InputState, KeyEdgesAcrossTicksAndTapsInsideOne) {
  key(SDL_SCANCODE_A, true);
  tick();
  EXPECT_EQ(s_input->keys[INPUT_KEY_A], 1);
  EXPECT_EQ(s_input->previous_keys[INPUT_KEY_A], 0);
  // No event arrives here. The key stays at 1 and only the previous state catches up, which is
  // what ends the press edge.
  tick();
  EXPECT_EQ(s_input->previous_keys[INPUT_KEY_A], 1) << "a held key stays held";
  key(SDL_SCANCODE_A, false);
  tick();
  EXPECT_EQ(s_input->keys[INPUT_KEY_A], 0);
  EXPECT_EQ(s_input->previous_keys[INPUT_KEY_A], 1);

  // Losing the focus releases what is held, and a tap before the loss is dropped.
  key(SDL_SCANCODE_LSHIFT, true);
  key(SDL_SCANCODE_RALT, true);
  key(SDL_SCANCODE_Q, true);
  key(SDL_SCANCODE_Q, false);
  // Without this message the Q tap would show as held on the next tick, as the tap test below
  // expects. With it, the two held modifiers and the pending tap must all read 0.
  send(PLATFORM_WM_KILLFOCUS, 0, 0);
  tick();
  EXPECT_EQ(s_input->keys[INPUT_KEY_LEFT_SHIFT], 0);
  EXPECT_EQ(s_input->keys[INPUT_KEY_RIGHT_ALT], 0);
  // Letters have consecutive indices, so A + 16 is Q, the key tapped above.
  EXPECT_EQ(s_input->keys[INPUT_KEY_A + 16], 0);
}

// Taps shorter than a tick, as when drawing is slow and a whole frame's key
// events arrive between two ticks: each still shows as a press on a tick of
// its own and its release on the next. The string is the events between two
// ticks ('d' down, 'u' up); then the key's state on the ticks that follow.
TEST_F(InputState, TapsBetweenTwoTicksAreKeptForTheNextTick) {
  const struct {
    bool held_before;
    const char* events;
    const char* ticks;  // '1' held, '0' up
  } cases[] = {
      {false, "du", "100"},    // a tap inside one tick
      {false, "dudu", "100"},  // two taps inside one tick are one press
      {true, "ud", "011"},     // the release and the next press of a double tap
      {true, "udu", "010"},    // released, tapped and released again
      {true, "u", "000"},
      {false, "d", "111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    // Brings the key back up whatever the last case left. The first tick clears the current state
    // and the second the previous one, so no edge leaks into the next case.
    key(SDL_SCANCODE_RIGHT, false);
    tick();
    tick();
    if (c.held_before) {
      // This press gets a tick of its own, so it counts as state from before the events and not as
      // one of them.
      key(SDL_SCANCODE_RIGHT, true);
      tick();
      ASSERT_EQ(s_input->keys[INPUT_KEY_RIGHT], 1);
    }
    // All events go in without a tick between them. For "ud" on a held key the release shows on
    // the first tick and the new press on the second, where it stays: "011".
    for (const char* e = c.events; *e; ++e) key(SDL_SCANCODE_RIGHT, *e == 'd');
    std::string seen;
    // The length of the expected string decides how many ticks are run.
    for (size_t i = 0; c.ticks[i]; ++i) {
      tick();
      seen += s_input->keys[INPUT_KEY_RIGHT] ? '1' : '0';
    }
    EXPECT_EQ(seen, c.ticks);
  }

  // A mouse click between two ticks, the same.
  send(PLATFORM_WM_LBUTTONDOWN, PLATFORM_MK_LBUTTON, point(5, 6));
  // The release names no buttons, yet the next tick must still show the left button, bit 1; it
  // drops out on the tick after.
  send(PLATFORM_WM_LBUTTONUP, 0, point(5, 6));
  tick();
  EXPECT_EQ(s_input->mouse.buttons, 1u);
  EXPECT_EQ(s_input->previous_mouse.buttons, 0u);
  tick();
  EXPECT_EQ(s_input->mouse.buttons, 0u);
}

TEST_F(InputState, ScancodesReachTheirKeys) {
  const struct {
    u32 scancode;
    // The expected index is mostly a plain number, so renumbering the key constants also fails
    // here.
    u32 key;
  } cases[] = {
      {SDL_SCANCODE_KP_8, 44},  // keypad 8, whatever Num Lock says
      {SDL_SCANCODE_UP, 82},     {SDL_SCANCODE_RALT, 97},  {SDL_SCANCODE_F10, 55},       {SDL_SCANCODE_KP_ENTER, 89},
      {SDL_SCANCODE_RETURN, 66}, {SDL_SCANCODE_0, 26},     {SDL_SCANCODE_KP_PERIOD, 88}, {SDL_SCANCODE_DELETE, 75},
      {SDL_SCANCODE_RCTRL, 95},  {SDL_SCANCODE_GRAVE, 59}, {SDL_SCANCODE_PAUSE, 91},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    key(c.scancode, true);
    tick();
    EXPECT_EQ(s_input->keys[c.key], 1);
    // Checks the whole key array, so a scancode that sets a second key as well as its own is
    // caught.
    for (u32 other = 0; other < INPUT_KEY_COUNT; ++other) {
      if (other != c.key) {
        EXPECT_EQ(s_input->keys[other], 0) << other;
      }
    }
    // The key must be up again before the next case, or the loop over the other keys would find it
    // still held.
    key(c.scancode, false);
    tick();
  }

  // Keys without an engine index, and scancodes past the table, change nothing.
  key(SDL_SCANCODE_CAPSLOCK, true);
  // Far beyond SDL's scancode range, so the value must be checked before it is used as a table
  // index.
  key(100000, true);
  tick();
  for (u8 held : s_input->keys) EXPECT_EQ(held, 0);
}

TEST_F(InputState, KeyTableHoldsEveryKeyOnce) {
  // Counts how many scancodes lead to each key. A count of 0 means a key that cannot be pressed,
  // and 2 means two scancodes sharing one key, where releasing one could drop the other.
  i32 scancodes_of[INPUT_KEY_COUNT] = {};
  for (u32 entry : s_input->key_table) {
    if (entry != INPUT_KEY_NONE) ++scancodes_of[entry];
  }
  for (u32 k = 0; k < INPUT_KEY_COUNT; ++k) EXPECT_EQ(scancodes_of[k], 1) << k;
}

// ---- mouse ------------------------------------------------------------------------

TEST_F(InputState, WheelAndMotionLastOneTickWhilePositionAndButtonsKeep) {
  send(PLATFORM_WM_MOUSEMOVE, PLATFORM_MK_LBUTTON | PLATFORM_MK_RBUTTON, point(-5, 300));
  // Relative motion adds up within a tick: 3 + 2 = 5 across and 4 - 1 = 3 down. It is kept apart
  // from the pointer position, which stays at the point sent above.
  motion(3, 4);
  motion(2, -1);
  // The wheel delta sits in the high half of wparam, with 120 to a notch, so 240 reads as 2. The
  // low half names the held buttons.
  send(PLATFORM_WM_MOUSEWHEEL, (u64)(u16)(i16)240 << 16 | PLATFORM_MK_MBUTTON, 0);
  tick();
  EXPECT_EQ(s_input->mouse.x, -5);
  EXPECT_EQ(s_input->mouse.y, 300);
  // In the snapshot left is 1, middle 2 and right 4, so the two buttons of the move and the one of
  // the wheel message make 7.
  EXPECT_EQ(s_input->mouse.buttons, 7u) << "buttons that went down inside the tick show for it";
  EXPECT_EQ(s_input->mouse.wheel, 2);
  EXPECT_EQ(s_input->mouse.dx, 5);
  EXPECT_EQ(s_input->mouse.dy, 3);

  send(PLATFORM_WM_RBUTTONDOWN, PLATFORM_MK_RBUTTON, point(7, 8));
  send(PLATFORM_WM_MOUSEWHEEL, (u64)(u16)(i16)-120 << 16 | PLATFORM_MK_RBUTTON, 0);
  // Dividing -119 by 120 gives 0, and this replaces the -1 of the message before. Were the deltas
  // added up, -239 would give -1 instead.
  send(PLATFORM_WM_MOUSEWHEEL, (u64)(u16)(i16)-119 << 16 | PLATFORM_MK_RBUTTON, 0);  // less than a notch
  tick();
  EXPECT_EQ(s_input->mouse.x, 7);
  // Left and middle are gone without any release message: a button that the newer messages do not
  // name counts as up.
  EXPECT_EQ(s_input->mouse.buttons, 4u) << "the wheel message brings the buttons it names";
  EXPECT_EQ(s_input->mouse.wheel, 0) << "the last wheel message wins, rounded toward zero";
  EXPECT_EQ(s_input->previous_mouse.wheel, 2);
  EXPECT_EQ(s_input->previous_mouse.dx, 5);

  // A tick without messages: position and buttons carry over, while wheel and motion start again
  // from zero.
  tick();
  EXPECT_EQ(s_input->mouse.x, 7);
  EXPECT_EQ(s_input->mouse.y, 8);
  EXPECT_EQ(s_input->mouse.buttons, 4u);
  EXPECT_EQ(s_input->mouse.wheel, 0);
  EXPECT_EQ(s_input->mouse.dx, 0);
  EXPECT_EQ(s_input->mouse.dy, 0);
}

// ---- text ---------------------------------------------------------------------------

TEST_F(InputState, TextIsUtf8AndAtMostSevenBytesATick) {
  // A character that does not fit is left out whole, and shorter ones after it may still go in: 2
  // + 3 bytes are used, 4 more would make 9, but a and b bring it to 7. The second literal is
  // split because the hex escape would otherwise take in the letters a and b. Note that 0x7F is
  // kept, unlike the codes below 0x20.
  const struct {
    std::u32string typed;
    const char* expected;
  } cases[] = {
      {U"abcdefgh", "abcdefg"},
      {U"\u00e9\u20ac\U0001F600ab",
       "\xc3\xa9\xe2\x82\xac"
       "ab"},  // the 4-byte character does not fit after 5
      {U"\U0001F600\U0001F600", "\xf0\x9f\x98\x80"},
      {U"a\tb\x1f\x7f", "ab\x7f"},                                 // control characters are not text
      {std::u32string{0xD800, 'x', 0xDFFF, 0x110000, 'y'}, "xy"},  // nor surrogates or values beyond Unicode
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Each message carries one whole code point, even above 0xFFFF, not a pair of UTF-16 halves.
    for (char32_t cp : c.typed) send(PLATFORM_WM_CHAR, cp, 0);
    tick();
    EXPECT_STREQ(s_input->text, c.expected);
    EXPECT_EQ(s_input->text_length, strlen(c.expected));
  }
  // Text belongs to a single tick, so one with no characters must empty both the string and its
  // length.
  tick();
  EXPECT_STREQ(s_input->text, "");
  EXPECT_EQ(s_input->text_length, 0u);
}

// ---- pads and players ---------------------------------------------------------------

TEST_F(InputState, FreeingAPlayerMovesTheOnesBehindUp) {
  ASSERT_EQ(gamepad_alloc(), 0);
  ASSERT_EQ(gamepad_alloc(), 1);
  ASSERT_EQ(gamepad_alloc(), 2);
  // Pad state is written in place of a device read; noting activity then gives the pad the next
  // free activity slot. Pad 2 goes first and so takes slot 0 ahead of pad 1.
  s_input->pads[2].current.buttons = 1u << INPUT_BUTTON_X;
  input_pad_note_activity(2);
  s_input->pads[1].current.triggers[INPUT_TRIGGER_LEFT] = 0.5f;
  input_pad_note_activity(1);
  EXPECT_EQ(s_input->activity[0], 2);
  EXPECT_EQ(s_input->activity[1], 1);
  EXPECT_EQ(s_input->pads[1].activity_slot, 1);
  // The first argument is a player, a position in the allocated list, and not a pad index. Here
  // the two happen to be equal.
  EXPECT_TRUE(input_player_button(2, INPUT_BUTTON_X));

  // The allocated list goes from 0, 1, 2 to 0, 2, -1. Freeing also clears the pad's state and its
  // activity slot, so its next owner does not inherit a pulled trigger.
  gamepad_free(1);
  EXPECT_EQ(s_input->allocated_count, 2);
  EXPECT_EQ(s_input->allocated[0], 0);
  EXPECT_EQ(s_input->allocated[1], 2) << "player 2 is now player 1";
  EXPECT_EQ(s_input->allocated[2], -1);
  EXPECT_EQ(s_input->activity[1], -1);
  EXPECT_EQ(s_input->pads[1].activity_slot, -1);
  EXPECT_EQ(s_input->pads[1].current.triggers[INPUT_TRIGGER_LEFT], 0.0f);
  // The same button on the same pad 2, now reached as player 1.
  EXPECT_TRUE(input_player_button(1, INPUT_BUTTON_X));
  EXPECT_FALSE(input_player_button(2, INPUT_BUTTON_X));
  EXPECT_FALSE(input_pad_has_activity(2)) << "no player behind the last";

  // The freed pad is reused and goes to the back of the players.
  EXPECT_EQ(gamepad_alloc(), 1);
  EXPECT_EQ(s_input->allocated[2], 1);
  for (i32 i = 3; i < INPUT_PAD_COUNT; ++i) EXPECT_EQ(gamepad_alloc(), i);
  // With all pads taken, allocation reports -1.
  EXPECT_EQ(gamepad_alloc(), -1);

  for (i32 pad : {-1, 8, 100}) gamepad_free(pad);
  EXPECT_EQ(s_input->allocated_count, INPUT_PAD_COUNT);
  gamepad_free(5);
  // The second call finds the pad already free and must not lower the count again.
  gamepad_free(5);
  EXPECT_EQ(s_input->allocated_count, INPUT_PAD_COUNT - 1);

  // Shifting a 32-bit value by a negative amount or by 32 is undefined, so the bit number has to
  // be checked before the mask is built.
  for (i32 bit : {-1, 32, 1000}) EXPECT_FALSE(input_player_button(1, bit));
  for (i32 player : {-1, 8, 1 << 30}) EXPECT_FALSE(input_player_button(player, INPUT_BUTTON_X));
}

TEST_F(InputState, ActivityNeedsAQuarterOfTravel) {
  ASSERT_EQ(gamepad_alloc(), 0);
  // The state lists the buttons, four signed axes and two triggers. Axes count by size, so -0.25
  // is active, while triggers count only upward, so -1.0 is not. The limit itself is included, and
  // 0.25 is exact in a float.
  const struct {
    input_pad_state_t state;
    bool active;
  } cases[] = {
      {{0, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}}, false},
      {{1u << 25, {}, {}}, true},
      {{0, {0.24f, -0.24f, 0.0f, 0.0f}, {0.24f, 0.0f}}, false},
      {{0, {0.0f, 0.0f, 0.0f, -0.25f}, {}}, true},
      {{0, {0.0f, 0.0f, 0.25f, 0.0f}, {}}, true},
      {{0, {}, {0.0f, 0.25f}}, true},
      {{0, {}, {-1.0f, 0.0f}}, false},
  };
  for (const auto& c : cases) {
    s_input->pads[0].current = c.state;
    EXPECT_EQ(input_pad_has_activity(0), c.active) << &c - cases;
  }
  EXPECT_FALSE(input_pad_has_activity(8));
  EXPECT_FALSE(input_pad_has_activity(1)) << "no pad behind player 1";

  // A pad that is read without activity takes no slot.
  s_input->pads[0].current = input_pad_state_t{};
  input_pad_note_activity(0);
  EXPECT_EQ(s_input->pads[0].activity_slot, -1);
}

// ---- touches ------------------------------------------------------------------------

TEST_F(InputState, TouchesFollowPointersOneNewTouchATick) {
  // Both pointers go down before the tick, but only the first becomes a touch; the second waits
  // and begins on the next one.
  pointer(PLATFORM_WM_POINTERDOWN, 7, 100, 200);
  pointer(PLATFORM_WM_POINTERDOWN, 9, 300, 400);
  tick();
  ASSERT_EQ(s_input->touch_count, 1);
  EXPECT_EQ(s_input->touches[0].phase, INPUT_TOUCH_BEGAN);
  EXPECT_EQ(s_input->touches[0].pointer_id, 7);
  EXPECT_EQ(s_input->touches[0].start_x, 100);

  pointer(PLATFORM_WM_POINTERUPDATE, 7, 110, 190);
  tick();
  ASSERT_EQ(s_input->touch_count, 2);
  EXPECT_EQ(s_input->touches[0].phase, INPUT_TOUCH_MOVED);
  // Movement since the last tick: 110 - 100 = 10 and 190 - 200 = -10. The start point stays where
  // the finger landed.
  EXPECT_EQ(s_input->touches[0].dx, 10);
  EXPECT_EQ(s_input->touches[0].dy, -10);
  EXPECT_EQ(s_input->touches[0].x, 110);
  EXPECT_EQ(s_input->touches[0].start_x, 100);
  // Time counts from the tick on which the touch began, so one tick later it is a single step.
  EXPECT_FLOAT_EQ(s_input->touches[0].time, 1.0f / 60.0f);
  EXPECT_EQ(s_input->touches[1].phase, INPUT_TOUCH_BEGAN);
  EXPECT_EQ(s_input->touches[1].pointer_id, 9);

  // The first finger lifts: ended for one tick, then its record goes and the
  // last touch takes its place.
  pointer(PLATFORM_WM_POINTERUP, 7, 0, 0);
  tick();
  EXPECT_EQ(s_input->touches[0].phase, INPUT_TOUCH_ENDED);
  // Pointer 9 has not moved. The began phase lasts one tick, and a touch still down then reads as
  // moved.
  EXPECT_EQ(s_input->touches[1].phase, INPUT_TOUCH_MOVED);
  pointer(PLATFORM_WM_POINTERUPDATE, 9, 305, 400);
  tick();
  ASSERT_EQ(s_input->touch_count, 1);
  EXPECT_EQ(s_input->touches[0].pointer_id, 9);
  // Removing the ended touch and applying this update fall in the same tick. The record moves from
  // slot 1 to slot 0 and still gets 305 - 300 = 5.
  EXPECT_EQ(s_input->touches[0].dx, 5) << "the moved touch is updated in its new place";
  EXPECT_EQ(s_input->touches[1].phase, INPUT_TOUCH_FREE);
  EXPECT_EQ(s_input->touches[1].pointer_id, -1);

  // The pointer table holds 32 contacts; eight become touches.
  for (i32 id = 100; id < 140; ++id) pointer(PLATFORM_WM_POINTERDOWN, id, id, id);
  // Forty more contacts were sent; those beyond the capacity are dropped rather than written past
  // the table.
  EXPECT_EQ(s_input->staging.pointer_count, INPUT_POINTER_CAPACITY);
  // One touch is already there and one more can begin on each tick, so seven ticks fill the list.
  // The rest show that the count stops there.
  for (i32 i = 0; i < 12; ++i) tick();
  EXPECT_EQ(s_input->touch_count, INPUT_TOUCH_COUNT);
}

// ---- real SDL events through the platform's pump ------------------------------------

TEST_F(InputState, SdlEventsThroughThePlatformPump) {
  // SDL_PushEvent copies the event and returns 1 once it is queued, so a local is enough. The
  // lambda must return void, because ASSERT_EQ leaves it with a bare return.
  auto push_key = [](SDL_Scancode scancode, bool down) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  // The pump hands the queued SDL events to the message hook, and only the tick after it makes
  // them visible in the snapshot.
  auto pump_and_tick = [] {
    platform_pump_messages();
    tick();
  };

  push_key(SDL_SCANCODE_F10, true);
  push_key(SDL_SCANCODE_Q, true);
  push_key(SDL_SCANCODE_Q, false);
  SDL_Event text = {};
  text.type = SDL_TEXTINPUT;
  // One SDL event holds the whole string. The first seven bytes are h, the two of é, l, l, o and
  // the space, so w is the one left out.
  strcpy(text.text.text, "h\xc3\xa9llo w");  // 8 bytes, 7 characters
  SDL_PushEvent(&text);
  SDL_Event wheel = {};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&wheel);
  SDL_Event button = {};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_LEFT;
  button.button.state = SDL_PRESSED;
  // No motion event is sent, so the position checked below can only come from the button event.
  button.button.x = 40;
  button.button.y = 30;
  SDL_PushEvent(&button);
  pump_and_tick();
  EXPECT_EQ(s_input->keys[INPUT_KEY_F1 + 9], 1);
  EXPECT_EQ(s_input->keys[INPUT_KEY_A + 16], 1) << "pressed and released inside one pump: held for a tick";
  EXPECT_STREQ(s_input->text, "h\xc3\xa9llo ");
  EXPECT_EQ(s_input->mouse.wheel, -2);
  EXPECT_EQ(s_input->mouse.buttons, 1u);
  EXPECT_EQ(s_input->mouse.x, 40);
  EXPECT_EQ(s_input->mouse.y, 30);

  push_key(SDL_SCANCODE_F10, false);
  button.type = SDL_MOUSEBUTTONUP;
  button.button.state = SDL_RELEASED;
  SDL_PushEvent(&button);
  pump_and_tick();
  EXPECT_EQ(s_input->keys[INPUT_KEY_F1 + 9], 0);
  EXPECT_EQ(s_input->previous_keys[INPUT_KEY_F1 + 9], 1);
  EXPECT_EQ(s_input->keys[INPUT_KEY_A + 16], 0);
  EXPECT_EQ(s_input->mouse.buttons, 0u);
  EXPECT_EQ(s_input->mouse.wheel, 0);
  EXPECT_STREQ(s_input->text, "");
}

// ---- hook, callback and abstract inputs ---------------------------------------------

TEST_F(InputState, CallbackRunsAfterTheSnapshotIsTaken) {
  // The callback is a lambda without captures, so it can reach seen only because that is static;
  // calls goes through the user pointer instead.
  static i32 calls;
  static u8 seen;
  calls = 0;
  input_set_callback(
      [](void* user) {
        ++*(i32*)user;
        seen = s_input->keys[INPUT_KEY_SPACE];
      },
      &calls);
  key(SDL_SCANCODE_SPACE, true);
  tick();
  EXPECT_EQ(calls, 1);
  // Reading 1 here proves the key array was already filled when the callback ran.
  EXPECT_EQ(seen, 1);

  // Records of other kinds are not messages.
  u32 drop[4] = {};
  // The kind says what the pointer refers to, so this record must not be read as a message.
  input_message_hook(PLATFORM_HOOK_DROP_FILES, drop, nullptr);
  // A message record may be null and must be passed over; the test only needs both calls to
  // return.
  input_message_hook(PLATFORM_HOOK_MESSAGE, nullptr, nullptr);
}

TEST_F(InputState, AbstractInputGetters) {
  // A float is true when it differs from zero: -0.0 equals zero and is false, while NaN equals
  // nothing and is true. An unknown type such as 7 reads as false, like no value at all.
  const struct {
    u32 type;
    u32 bits;
    bool as_bool;
  } cases[] = {
      {INPUT_VALUE_BOOL, 0, false},           {INPUT_VALUE_BOOL, 5, true},
      {INPUT_VALUE_FLOAT, 0, false},          {INPUT_VALUE_FLOAT, 0x80000000u, false},  // -0.0
      {INPUT_VALUE_FLOAT, 0x7FC00000u, true},                                           // NaN
      {INPUT_VALUE_FLOAT, 0x3F000000u, true},                                           // 0.5
      {INPUT_VALUE_NONE, 1, false},           {7, 1, false},
  };
  for (const auto& c : cases) {
    // 511 is the last valid index; 512 is refused below.
    s_input->values[511].type = c.type;
    s_input->values[511].value.u = c.bits;
    EXPECT_EQ(input_get_as_bool(511), c.as_bool) << c.type << " " << c.bits;
  }
  s_input->values[3].type = INPUT_VALUE_FLOAT;
  s_input->values[3].value.f = -0.75f;
  EXPECT_EQ(input_get_as_float(3), -0.75f);
  EXPECT_FALSE(input_get_as_bool(0)) << "the table starts empty";

  s_input->values[4].type = INPUT_VALUE_BOOL;
  // Only the float getter insists on the type; the bool getter accepts both bool and float values.
  EXPECT_FATAL(input_get_as_float(4), "input_get_as_XXX() called with wrong type! [2] != [1]");
  EXPECT_FATAL(input_get_as_bool(512), "input_get_as_XXX() called with too large an index! [512]");
  EXPECT_FATAL(input_get_as_float(-1), "input_get_as_XXX() called with negative index! [-1]");

  // Kept aside so that the context can be put back after the checks that need it to be null.
  input_t* saved = s_input;
  s_input = nullptr;
  EXPECT_FATAL(input_get_as_bool(0), "input_get_as_XXX() called with NULL input context!");
  EXPECT_FATAL(input_get_as_float(0), "input_get_as_XXX() called with NULL input context!");
  EXPECT_FATAL(input_set_callback(nullptr, nullptr), "input_set_callback() called with NULL input context!");
  s_input = saved;
}

}  // namespace
