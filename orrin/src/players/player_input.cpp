// The per-tick input frame of a player slot: the device (a pad, the keyboard
// or the online session) reduced to the 32-bit input word, and the word turned
// into the slot's held, pressed and released flags.
#include <math.h>
#include <string.h>

#include "input/input.h"
#include "online/netplay.h"
#include "platform/platform.h"
#include "players/players.h"
#include "state/game_state.h"

namespace {

const f32 HARD_PUSH = 0.85f;         // stick radius beyond which a push counts as hard
const f32 DEGREES = 57.295776f;      // per radian
const f32 PI = 3.14159265f;

// One key may carry several word bits, so a single press can set more than one flag.
struct key_bits_t {
  u32 key;
  u32 bits;
};
// The left and right arrows set the plain and the hard bit together, so a keyboard direction
// always counts as a hard push.
const key_bits_t k_key_bits[] = {
    {INPUT_KEY_SPACE, INPUT_WORD_A},
    {INPUT_KEY_A + ('x' - 'a'), INPUT_WORD_B},
    {INPUT_KEY_A + ('c' - 'a'), INPUT_WORD_X},
    {INPUT_KEY_A + ('z' - 'a'), INPUT_WORD_Y},
    {INPUT_KEY_BACKSPACE, INPUT_WORD_LEFT_SHOULDER},
    {INPUT_KEY_PAGE_DOWN, INPUT_WORD_RIGHT_SHOULDER},
    {INPUT_KEY_TAB, INPUT_WORD_BACK},
    {INPUT_KEY_ESCAPE, INPUT_WORD_START | INPUT_WORD_ESCAPE},
    {INPUT_KEY_LEFT_BRACKET, INPUT_WORD_LEFT_STICK},
    {INPUT_KEY_RIGHT_BRACKET, INPUT_WORD_RIGHT_STICK},
    {INPUT_KEY_UP, INPUT_WORD_UP},
    {INPUT_KEY_DOWN, INPUT_WORD_DOWN},
    {INPUT_KEY_LEFT, INPUT_WORD_LEFT | INPUT_WORD_HARD_LEFT},
    {INPUT_KEY_RIGHT, INPUT_WORD_RIGHT | INPUT_WORD_HARD_RIGHT},
    {INPUT_KEY_ENTER, INPUT_WORD_ENTER},
};

// Word bits of held, pressed and released, in their index order.
const u32 k_held_bits[PLAYER_HELD_COUNT] = {
    INPUT_WORD_RIGHT, INPUT_WORD_DOWN, INPUT_WORD_LEFT, INPUT_WORD_UP, INPUT_WORD_X,
    INPUT_WORD_B,     INPUT_WORD_A,    INPUT_WORD_Y,    INPUT_WORD_LEFT_TRIGGER, INPUT_WORD_RIGHT_TRIGGER,
};
// Read for both pressed and released, so the two flag arrays share one index order; reordering
// this table moves both.
const u32 k_pressed_bits[PLAYER_PRESSED_COUNT] = {
    INPUT_WORD_RIGHT,         INPUT_WORD_DOWN,           INPUT_WORD_LEFT,         INPUT_WORD_UP,
    INPUT_WORD_X,             INPUT_WORD_B,              INPUT_WORD_A,            INPUT_WORD_Y,
    INPUT_WORD_LEFT_SHOULDER, INPUT_WORD_RIGHT_SHOULDER, INPUT_WORD_LEFT_TRIGGER, INPUT_WORD_RIGHT_TRIGGER,
    INPUT_WORD_LEFT_STICK,    INPUT_WORD_RIGHT_STICK,
};

bool key_went_down(u32 key) { return s_input->keys[key] && !s_input->previous_keys[key]; }
bool alt_down() { return s_input->keys[INPUT_KEY_LEFT_ALT] || s_input->keys[INPUT_KEY_RIGHT_ALT]; }

// Derives the slot's flags by comparing this tick's word with the last one, so input_prev must
// hold the previous word before the call.
void flags_from_words(player_t* p) {
  u32 w = p->input;
  // Bits set now but not before went down, and the reverse went up: with 0110 before and 0011 now,
  // down is 0001 and up is 0100.
  u32 down = w & ~p->input_prev;
  u32 up = p->input_prev & ~w;
  for (u32 i = 0; i < PLAYER_HELD_COUNT; ++i) p->held[i] = (w & k_held_bits[i]) != 0;
  for (u32 i = 0; i < PLAYER_PRESSED_COUNT; ++i) p->pressed[i] = (down & k_pressed_bits[i]) != 0;
  for (u32 i = 0; i < PLAYER_RELEASED_COUNT; ++i) p->released[i] = (up & k_pressed_bits[i]) != 0;
  // Either bit going down counts, so a stick already held softly to the left raises this again
  // when it crosses into the hard range, while the plain left press stays clear.
  p->pressed_left_any = (down & (INPUT_WORD_LEFT | INPUT_WORD_HARD_LEFT)) != 0;
  p->pressed_right_any = (down & (INPUT_WORD_RIGHT | INPUT_WORD_HARD_RIGHT)) != 0;
  p->held_left_any = (w & (INPUT_WORD_LEFT | INPUT_WORD_HARD_LEFT)) != 0;
  p->held_right_any = (w & (INPUT_WORD_RIGHT | INPUT_WORD_HARD_RIGHT)) != 0;

  // Up restarts the count on the tick it is pressed and on the tick it is released; a press held
  // for three ticks reads 0, 1, 2.
  if ((down | up) & INPUT_WORD_UP) {
    p->up_frames = 0;
  } else if (w & INPUT_WORD_UP) {
    ++p->up_frames;
  }

  // Cleared before the pushes, because input_combo_push writes only on a match; a double tap
  // therefore shows for one update.
  p->double_tap = 0;
  if (p->pressed[PLAYER_ACTION_RIGHT]) input_combo_push(&p->combo_ring, &p->double_tap, INPUT_COMBO_RIGHT);
  if (p->pressed[PLAYER_ACTION_LEFT]) input_combo_push(&p->combo_ring, &p->double_tap, INPUT_COMBO_LEFT);
}

void clear_control_flags(player_t* p) {
  p->accept_pressed = 0;
  p->back_pressed = 0;
  p->pause_pressed = 0;
}

}  // namespace

// Goes from port to pad number to that pad's position in the allocated list, and returns the
// position. With activity[0] = 3 and allocated = {1, 3}, port 0 gives 1; -1 means no pad.
i32 input_pad_index_of_port(i32 port) {
  if (!s_input || port < 0 || port >= INPUT_PAD_COUNT) return -1;
  i32 pad = s_input->activity[port];
  if (pad < 0) return -1;
  for (i32 i = 0; i < s_input->allocated_count && i < INPUT_PAD_COUNT; ++i) {
    if (s_input->allocated[i] == pad) return i;
  }
  return -1;
}

// Takes a position in the allocated list, as input_pad_index_of_port returns it, not a port or pad
// number. An unusable index gives an empty word.
u32 input_word_from_pad(i32 index) {
  if (!s_input || index < 0 || index >= INPUT_PAD_COUNT || index >= s_input->allocated_count) return 0;
  i32 pad = s_input->allocated[index];
  if (pad < 0 || pad >= INPUT_PAD_COUNT) return 0;
  const input_pad_state_t* state = &s_input->pads[pad].current;
  // The engine's bits 16 and up are its own stick directions: only the buttons are copied.
  u32 word = state->buttons & INPUT_WORD_PAD_BUTTONS;

  f32 x = state->axes[INPUT_AXIS_LEFT_X], y = state->axes[INPUT_AXIS_LEFT_Y];
  f32 dead = s_input->axis_threshold;
  if (x > dead) word |= INPUT_WORD_RIGHT;
  if (x < -dead) word |= INPUT_WORD_LEFT;
  if (y > dead) word |= INPUT_WORD_DOWN;
  if (y < -dead) word |= INPUT_WORD_UP;
  if (x == 0.0f && y == 0.0f) return word;

  // Adding PI moves the range to 0 to 360 degrees, with right at 180 and left at the seam.
  f32 angle = (atan2f(y, x) + PI) * DEGREES;
  f32 radius = sqrtf(x * x + y * y);
  if (radius > HARD_PUSH) {
    // Left needs two tests because its 30-degree cone straddles the seam. A stick at (0.9, 0.1)
    // gives about 186 degrees and radius 0.91, so it sets hard right.
    if (angle < 15.0f || angle > 345.0f) word |= INPUT_WORD_HARD_LEFT;
    if (angle > 165.0f && angle < 195.0f) word |= INPUT_WORD_HARD_RIGHT;
  }
  return word;
}

u32 input_word_from_keyboard() {
  if (!s_input) return 0;
  // Alt with Enter belongs to the window (it switches full screen).
  if (alt_down() && s_input->keys[INPUT_KEY_ENTER]) return 0;
  u32 word = 0;
  for (const key_bits_t& k : k_key_bits) {
    if (s_input->keys[k.key]) word |= k.bits;
  }
  return word;
}

// Reads the slot's device once per tick and rebuilds its flags. An inactive slot or one without a
// device returns early, with its words and flags unchanged.
void player_input_update(player_t* p) {
  if (!p->input_active || p->device == PLAYER_DEVICE_NONE) return;
  // Saved before the word is cleared, since the edges come from this pair.
  p->input_prev = p->input;
  p->input = 0;

  if (p->device == PLAYER_DEVICE_COMPUTER) {
    // no source: the word stays 0
  } else if (s_netplay) {
    i32 device = p->device;
    if (device >= (i32)PLAYER_DEVICE_ONLINE_FIRST && device <= (i32)PLAYER_DEVICE_ONLINE_LAST) {
      netplay_local_input_t in;
      if (netplay_player_input(s_netplay, device - (i32)PLAYER_DEVICE_ONLINE_FIRST, &in)) {
        p->input = in.buttons;
        p->accept_pressed = (in.edges & NETPLAY_EDGE_ACCEPT) != 0;
        p->back_pressed = (in.edges & NETPLAY_EDGE_BACK) != 0;
        p->pause_pressed = (in.edges & NETPLAY_EDGE_PAUSE) != 0;
      }
    }
  } else if (!platform_window_in_front()) {
    // The word stays 0 while the window is behind, so buttons held until then come out as released
    // below.
    p->buffered_move = 0;
    clear_control_flags(p);
  } else if (p->device == PLAYER_DEVICE_KEYBOARD) {
    p->input = input_word_from_keyboard();
    // Enter is ignored while Alt is down, matching the full-screen shortcut that
    // input_word_from_keyboard leaves out.
    p->accept_pressed = key_went_down(INPUT_KEY_SPACE) || (!alt_down() && key_went_down(INPUT_KEY_ENTER));
    p->back_pressed = key_went_down(INPUT_KEY_ESCAPE);
    p->pause_pressed = p->back_pressed;
  } else {
    i32 index = input_pad_index_of_port(p->device);
    if (index >= 0) {
      p->input = input_word_from_pad(index);
      const input_pad_t* pad = &s_input->pads[s_input->allocated[index]];
      u32 now = pad->current.buttons, before = pad->previous.buttons;
      u32 went_down = now & ~before;
      // The button constants are bit positions, not masks; the shift binds tighter than the &, so
      // this tests one bit.
      p->accept_pressed = (went_down >> INPUT_BUTTON_MENU_ACCEPT & 1) != 0;
      p->back_pressed = (went_down >> INPUT_BUTTON_MENU_BACK & 1) != 0;
      p->pause_pressed = (went_down >> INPUT_BUTTON_START & 1) != 0;
    } else {
      clear_control_flags(p);
    }
  }
  // Runs for every source, also with a zero word, so that releases are still reported.
  flags_from_words(p);
}

// Leaves input and input_prev alone, so a button held across the reset is not seen as a new press
// by the next update.
void player_input_reset(player_t* p) {
  memset(p->held, 0, sizeof p->held);
  memset(p->pressed, 0, sizeof p->pressed);
  p->buffered_move = 0;
  p->double_tap = 0;
  clear_control_flags(p);
}

// Records a tap and compares it with the one just before it, so right, left, right is no double
// tap. The result stays untouched without a match.
void input_combo_push(input_combo_ring_t* ring, u32* result, u32 code) {
  u32 at = ring->index < PLAYER_COMBO_RING ? ring->index : 0;
  // The slot before 0 is the ring's last one.
  u32 before = at == 0 ? PLAYER_COMBO_RING - 1 : at - 1;
  ring->codes[at] = code;
  ring->frames[at] = s_game.frame;
  if (ring->frames[at] - ring->frames[before] < INPUT_COMBO_WINDOW && ring->codes[before] == code) {
    if (code == INPUT_COMBO_RIGHT) *result = PLAYER_DOUBLE_TAP_RIGHT;
    if (code == INPUT_COMBO_LEFT) *result = PLAYER_DOUBLE_TAP_LEFT;
  }
  ring->index = (at + 1) % PLAYER_COMBO_RING;
}
