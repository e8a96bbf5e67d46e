// Input: the snapshot, the pad lists, touches and the abstract-input getters.
#include "input/input.h"

#include <string.h>

#include "core/log.h"
#include "input/input_devices.h"

static input_t s_input_context;
input_t* s_input = nullptr;

// The button that the menu-accept bit copies; no setting changes it.
static const i32 INPUT_ACCEPT_BUTTON = INPUT_BUTTON_A;

// What counts as a pad being touched, for the activity list and queries.
static const f32 INPUT_ACTIVITY_LEVEL = 0.25f;

static bool input_pad_state_active(const input_pad_state_t* state) {
  if (state->buttons != 0) return true;
  for (f32 axis : state->axes) {
    if (axis >= INPUT_ACTIVITY_LEVEL || axis <= -INPUT_ACTIVITY_LEVEL) return true;
  }
  for (f32 trigger : state->triggers) {
    if (trigger >= INPUT_ACTIVITY_LEVEL) return true;
  }
  return false;
}

// The pad index of a player, or -1.
static i32 input_player_pad(i64 player) {
  if (player < 0 || player >= INPUT_PAD_COUNT) return -1;
  i32 pad = s_input->allocated[player];
  return pad >= 0 && pad < INPUT_PAD_COUNT ? pad : -1;
}

void input_init() {
  s_input = &s_input_context;
  input_t* in = s_input;
  memset(in, 0, sizeof(*in));
  for (i32 i = 0; i < INPUT_PAD_COUNT; ++i) {
    in->allocated[i] = -1;
    in->activity[i] = -1;
    in->pads[i].activity_slot = -1;
    in->devices[i].instance_id = -1;
  }
  for (input_touch_t& touch : in->touches) touch.pointer_id = -1;
  in->axis_threshold = 0.25f;
  input_devices_init();
}

// ---- per-tick update ------------------------------------------------------------

static void input_update_touches(f32 dt) {
  input_t* in = s_input;

  // Follow the pointers of existing touches; a touch that ended last tick goes,
  // and the last touch takes its place (and is updated there).
  i32 i = 0;
  while (i < in->touch_count) {
    input_touch_t* touch = &in->touches[i];
    if (touch->phase == INPUT_TOUCH_ENDED) {
      i32 last = --in->touch_count;
      *touch = in->touches[last];
      in->touches[last] = input_touch_t{};
      in->touches[last].pointer_id = -1;
      continue;
    }
    if (touch->phase == INPUT_TOUCH_BEGAN || touch->phase == INPUT_TOUCH_MOVED) {
      i32 p = input_staged_pointer(touch->pointer_id);
      if (p >= 0) {
        const input_pointer_t* pointer = &in->staging.pointers[p];
        touch->phase = INPUT_TOUCH_MOVED;
        touch->dx = pointer->x - touch->x;
        touch->dy = pointer->y - touch->y;
        touch->x = pointer->x;
        touch->y = pointer->y;
        touch->time += dt;
      } else {
        touch->phase = INPUT_TOUCH_ENDED;
      }
    }
    ++i;
  }

  // At most one new touch per tick: the first pointer no touch follows.
  if (in->touch_count >= INPUT_TOUCH_COUNT) return;
  for (i32 p = 0; p < in->staging.pointer_count; ++p) {
    const input_pointer_t* pointer = &in->staging.pointers[p];
    bool followed = false;
    for (i32 t = 0; t < in->touch_count && !followed; ++t) followed = in->touches[t].pointer_id == pointer->pointer_id;
    if (followed) continue;
    input_touch_t* touch = &in->touches[in->touch_count++];
    *touch = input_touch_t{};
    touch->phase = INPUT_TOUCH_BEGAN;
    touch->start_x = touch->x = pointer->x;
    touch->start_y = touch->y = pointer->y;
    touch->pointer_id = pointer->pointer_id;
    return;
  }
}

static void input_set_bit(u32* buttons, i32 bit, bool on) {
  if (on) {
    *buttons |= 1u << bit;
  } else {
    *buttons &= ~(1u << bit);
  }
}

// Direction bits from the sticks, the menu copies of A and B, and the left
// stick added to the d-pad when the game asks for it.
static void input_derive_pad_bits(input_pad_state_t* state, f32 t, bool stick_as_dpad) {
  static const struct {
    i32 axis;
    i32 negative_bit, positive_bit;
  } STICK_BITS[] = {
      {INPUT_AXIS_LEFT_X, INPUT_BUTTON_LSTICK_LEFT, INPUT_BUTTON_LSTICK_RIGHT},
      {INPUT_AXIS_LEFT_Y, INPUT_BUTTON_LSTICK_UP, INPUT_BUTTON_LSTICK_DOWN},
      {INPUT_AXIS_RIGHT_X, INPUT_BUTTON_RSTICK_LEFT, INPUT_BUTTON_RSTICK_RIGHT},
      {INPUT_AXIS_RIGHT_Y, INPUT_BUTTON_RSTICK_UP, INPUT_BUTTON_RSTICK_DOWN},
  };
  u32* buttons = &state->buttons;
  for (const auto& stick : STICK_BITS) {
    f32 value = state->axes[stick.axis];
    input_set_bit(buttons, stick.positive_bit, value >= t);
    input_set_bit(buttons, stick.negative_bit, value <= -t);
  }
  input_set_bit(buttons, INPUT_BUTTON_MENU_ACCEPT, (*buttons >> INPUT_ACCEPT_BUTTON) & 1);
  input_set_bit(buttons, INPUT_BUTTON_MENU_BACK, (*buttons >> INPUT_BUTTON_B) & 1);
  if (stick_as_dpad) *buttons |= ((*buttons >> INPUT_BUTTON_LSTICK_UP) & 0xFu) << INPUT_BUTTON_DPAD_UP;
}

// The next snapshot of a key or a mask of buttons from what the last one held,
// the staged level and the edges latched since (a set bit is down). A bit held
// in the last snapshot whose release was latched reads up now, even if it went
// down again since: that press is kept for the next tick. Any other bit reads
// down when it is down now or went down since, so a tap shorter than a tick
// shows for one tick and its release on the next.
static u32 input_take_edges(u32 last, u32 level, u32* went_down, u32* went_up) {
  u32 released = last & *went_up;
  u32 now = (level | *went_down) & ~released;
  *went_down &= released;
  *went_up = 0;
  return now;
}

void input_update(f32 dt) {
  input_t* in = s_input;
  input_staging_t* staging = &in->staging;

  // 1. This tick's values become the previous ones.
  memcpy(in->previous_keys, in->keys, sizeof(in->keys));
  in->previous_mouse = in->mouse;

  // 2. Levels stay staged; the wheel and raw motion are taken once, so they
  // read 0 in a tick without mouse events. Keys and buttons take their
  // latched edges as well, so that a tap between two ticks is held for one.
  for (u32 k = 0; k < INPUT_KEY_COUNT; ++k) {
    u32 went_down = staging->keys_went_down[k], went_up = staging->keys_went_up[k];
    in->keys[k] = (u8)input_take_edges(in->keys[k], staging->keys[k], &went_down, &went_up);
    staging->keys_went_down[k] = (u8)went_down;
    staging->keys_went_up[k] = (u8)went_up;
  }
  u32 buttons = input_take_edges(in->mouse.buttons, staging->mouse.buttons, &staging->buttons_went_down,
                                 &staging->buttons_went_up);
  in->mouse = staging->mouse;
  in->mouse.buttons = buttons;
  staging->mouse.wheel = 0;
  staging->mouse.dx = staging->mouse.dy = 0;

  // 3. Pads.
  input_poll_pads();

  // 4. Text.
  u32 length = staging->text_length > 0 ? (u32)staging->text_length : 0;
  if (length > INPUT_TEXT_CAPACITY - 1) length = INPUT_TEXT_CAPACITY - 1;
  memcpy(in->text, staging->text, length);
  in->text[length] = '\0';
  in->text_length = length;
  staging->text[0] = '\0';
  staging->text_length = 0;

  // 5. Touches.
  input_update_touches(dt);

  // 6. Derived pad bits.
  for (i32 i = 0; i < in->allocated_count; ++i) {
    i32 pad = in->allocated[i];
    if (pad < 0 || pad >= INPUT_PAD_COUNT) continue;
    input_derive_pad_bits(&in->pads[pad].current, in->axis_threshold, in->stick_as_dpad != 0);
  }

  // 7. The game.
  if (in->callback) in->callback(in->callback_user);
}

// ---- queries ----------------------------------------------------------------------

void input_set_callback(input_callback_fn callback, void* user) {
  if (!s_input) LOG_FATAL(g_log_input, "input_set_callback() called with NULL input context!");
  s_input->callback = callback;
  s_input->callback_user = user;
}

bool input_pad_has_activity(u32 player) {
  i32 pad = input_player_pad(player);
  return pad >= 0 && input_pad_state_active(&s_input->pads[pad].current);
}

bool input_player_button(i32 player, i32 bit) {
  i32 pad = input_player_pad(player);
  if (pad < 0 || bit < 0 || bit > 31) return false;
  return (s_input->pads[pad].current.buttons >> bit) & 1;
}

static const input_value_t* input_value_checked(i32 index) {
  if (!s_input) LOG_FATAL(g_log_input, "input_get_as_XXX() called with NULL input context!");
  if (index < 0) LOG_FATAL(g_log_input, "input_get_as_XXX() called with negative index! [%d]", index);
  if (index >= INPUT_VALUE_COUNT) {
    LOG_FATAL(g_log_input, "input_get_as_XXX() called with too large an index! [%d]", index);
  }
  return &s_input->values[index];
}

bool input_get_as_bool(i32 index) {
  const input_value_t* entry = input_value_checked(index);
  switch (entry->type) {
    case INPUT_VALUE_BOOL:
      return entry->value.u != 0;
    case INPUT_VALUE_FLOAT:
      return entry->value.f != 0.0f;  // NaN counts as true
    default:
      return false;
  }
}

f32 input_get_as_float(i32 index) {
  const input_value_t* entry = input_value_checked(index);
  if (entry->type != INPUT_VALUE_FLOAT) {
    LOG_FATAL(g_log_input, "input_get_as_XXX() called with wrong type! [%d] != [%d]", (i32)entry->type,
              (i32)INPUT_VALUE_FLOAT);
  }
  return entry->value.f;
}

// ---- pad slots ----------------------------------------------------------------------

i32 gamepad_alloc() {
  input_t* in = s_input;
  for (i32 pad = 0; pad < INPUT_PAD_COUNT; ++pad) {
    if (in->pads[pad].in_use) continue;
    in->pads[pad].in_use = 1;
    in->pads[pad].activity_slot = -1;
    in->allocated[in->allocated_count++] = pad;
    return pad;
  }
  return -1;
}

void gamepad_free(i32 pad) {
  input_t* in = s_input;
  if (pad < 0 || pad >= INPUT_PAD_COUNT || !in->pads[pad].in_use) return;
  input_pad_t* p = &in->pads[pad];
  p->current = input_pad_state_t{};
  p->previous = input_pad_state_t{};
  p->activity_slot = -1;
  p->in_use = 0;

  for (i32 i = 0; i < in->allocated_count; ++i) {
    if (in->allocated[i] != pad) continue;
    memmove(&in->allocated[i], &in->allocated[i + 1], (size_t)(in->allocated_count - i - 1) * sizeof(i32));
    in->allocated[--in->allocated_count] = -1;  // entries past the count never name a pad
    break;
  }
  for (i32& entry : in->activity) {
    if (entry == pad) {
      entry = -1;
      break;
    }
  }
}

void input_pad_note_activity(i32 pad) {
  input_t* in = s_input;
  input_pad_t* p = &in->pads[pad];
  if (p->activity_slot != -1 || !input_pad_state_active(&p->current)) return;
  for (i32 slot = 0; slot < INPUT_PAD_COUNT; ++slot) {
    if (in->activity[slot] != -1) continue;
    in->activity[slot] = pad;
    p->activity_slot = slot;
    return;
  }
}
