// Pad rumble: the request queue, the presets and the per-device ramps.
#include "sound/rumble.h"

#include <math.h>

#include "input/input.h"
#include "players/players.h"
#include "state/game_state.h"

// Game code queues vibration commands per input device during a frame; rumble_update then merges
// each device's commands into one, starts or restarts that device's ramps with it, sends the
// present levels to its pad and empties the queue. Queued levels reach no motor before that
// update, while rumble_stop_all sends its zeros at once. s_rumble_states carries the running ramps
// and their priority from frame to frame, which is how a strong effect holds off weaker requests
// made later.
rumble_queue_t s_rumble_queue;
rumble_state_t s_rumble_states[RUMBLE_DEVICE_COUNT];

// A full queue hands out this record, which nobody reads: the request is lost.
static rumble_command_t s_rumble_scratch;

// The next command of the queue, every channel off.
static rumble_command_t* rumble_take(i32 device, i32 priority) {
  // A reused slot still holds the channels of an earlier frame, since rumble_update resets just
  // device and priority, so the record is cleared before it is handed out.
  rumble_command_t* c =
      s_rumble_queue.count < RUMBLE_QUEUE_CAPACITY ? &s_rumble_queue.commands[s_rumble_queue.count++] : &s_rumble_scratch;
  *c = rumble_command_t{};
  c->device = device;
  c->priority = priority;
  return c;
}

void rumble_command_push(const rumble_command_t* command) {
  rumble_command_t* c = rumble_take(command->device, command->priority);
  for (u32 i = 0; i < RUMBLE_CHANNEL_COUNT; ++i) c->channels[i] = command->channels[i];
}

// A device above 7 passes, but rumble_update finds no state for it and the command goes away with
// the queue.
static bool rumble_allowed(i32 device) { return s_rumble_setting != 0 && device >= 0; }

// ---- presets --------------------------------------------------------------------

struct rumble_preset_t {
  rumble_channel_t c0, c1;
};

// Indexed by preset kind, 0 to 10. Kind 11 is RUMBLE_PRESET_STOP_ALL, so a twelfth row would take
// over that number.
static const rumble_preset_t k_rumble_presets[] = {
    {{0.75f, 0.25f, 15}, {0.75f, 0.25f, 15}},
    {{0.75f, 0.75f, 15}, {}},
    {{1.0f, 1.0f, 15}, {}},
    {{0.5f, 0.0f, 30}, {0.5f, 0.0f, 30}},
    {{0.5f, 0.0f, 60}, {0.5f, 0.0f, 60}},
    {{}, {0.1f, 0.5f, 50}},
    {{1.0f, 1.0f, 15}, {1.0f, 0.0f, 10}},
    {{}, {0.75f, 0.5f, 10}},
    {{}, {1.0f, 0.5f, 10}},
    {{1.0f, 1.0f, 5}, {}},
    {{1.0f, 0.0f, 4}, {}},
};

// The command is taken before the kind is looked at, so kind 11 leaves a priority 9 command with
// its channels off. rumble_stop_all silences the motors now, and the empty command replaces the
// device's ramp in the next update, which would otherwise send that ramp's levels again.
void rumble_queue_preset(i32 device, i32 kind) {
  rumble_command_t* c = rumble_take(device, RUMBLE_PRIORITY_PRESET);
  if (kind >= 0 && kind < (i32)(sizeof k_rumble_presets / sizeof k_rumble_presets[0])) {
    c->channels[0] = k_rumble_presets[kind].c0;
    c->channels[1] = k_rumble_presets[kind].c1;
  } else if (kind == (i32)RUMBLE_PRESET_STOP_ALL) {
    rumble_stop_all();
  }
}

void rumble_preset(i32 device, i32 kind) {
  if (rumble_allowed(device)) rumble_queue_preset(device, kind);
}

static bool rumble_slot_plays(i32 slot) { return s_players[slot].joined && !s_players[slot].out; }

void rumble_all_players(i32 kind) {
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    if (rumble_slot_plays(slot)) rumble_preset(player_get_device(slot), kind);
  }
}

// ---- requests by strength ---------------------------------------------------------

void rumble_constant(i32 device, f32 strength) {
  if (!rumble_allowed(device)) return;
  // The last frame of a ramp is silent, so one call gives four frames at this strength. Calling it
  // each frame restarts the ramp at equal priority and holds the level.
  rumble_take(device, RUMBLE_PRIORITY_CONSTANT)->channels[1] = {strength, strength, 5};
}

void rumble_scaled(i32 device, f32 strength) {
  if (!rumble_allowed(device)) return;
  rumble_command_t* c = rumble_take(device, RUMBLE_PRIORITY_SCALED);
  // Strength sets both level and length: 0.5 gives channel 1 a ramp from 0.45 to 0.1 over 10
  // frames and channel 0 one from 0.25 to 0.15 over 20. Below 0.025 both lengths truncate to 0 and
  // the channels stay off.
  const i32 a = (i32)(strength * 20.0f);
  const i32 b = (i32)(strength * 40.0f);
  const double s = strength;
  if (a > 0) c->channels[1] = {(f32)(0.9 * s), (f32)(0.2 * s), a};
  if (b > 0) c->channels[0] = {(f32)(0.5 * s), (f32)(0.3 * s), b};
}

void rumble_impact(vec2 v) {
  if (!s_rumble_setting) return;
  f32 length = sqrtf(v.x * v.x + v.y * v.y);
  // Full strength is reached at length 100: (30, 40) has length 50, so s is 0.5 and the ramp runs
  // from 0.25 toward 0.1.
  length = length < 0.0f ? 0.0f : (length > 100.0f ? 100.0f : length);
  const f32 s = length / 100.0f;
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    const i32 device = player_get_device(slot);
    if (!rumble_slot_plays(slot) || device < 0) continue;
    rumble_take(device, RUMBLE_PRIORITY_IMPACT)->channels[0] = {0.5f * s, 0.2f * s, 20};
  }
}

void rumble_from_velocity(i32 device, vec3 v) {
  if (!rumble_allowed(device)) return;
  f32 length = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
  // The scale here tops out at length 10, so a length of 5 gives a ramp from 0.125 toward 0.05.
  length = length < 0.0f ? 0.0f : (length > 10.0f ? 10.0f : length);
  const f32 s = length / 10.0f;
  rumble_take(device, RUMBLE_PRIORITY_VELOCITY)->channels[0] = {0.25f * s, 0.1f * s, 6};
}

// ---- the frame's update ----------------------------------------------------------------

// The connected pad that device `d` drives, or -1: entry d of the activity
// list, when that pad is also in the allocated list.
static i32 rumble_pad_of_device(i32 d) {
  if (!s_input) return -1;
  const i32 pad = s_input->activity[d];
  for (i32 i = 0; pad >= 0 && i < s_input->allocated_count && i < (i32)INPUT_PAD_COUNT; ++i) {
    if (s_input->allocated[i] == pad) return pad;
  }
  return -1;
}

static void rumble_send(i32 pad, const f32 levels[RUMBLE_CHANNEL_COUNT]) {
  if (!s_input || !s_input->rumble) return;
  const f32 motors[2] = {levels[0], levels[1]};  // the pads' two motors; channels 2 and 3 stop here
  s_input->rumble(pad, motors);
}

// The queued commands of device `d` merged: the highest priority wins, equal ones add up.
static i32 rumble_merge(i32 d, rumble_channel_t merged[RUMBLE_CHANNEL_COUNT]) {
  // Merging starts at 0, so a command of priority 0 or less cannot make rumble_update start
  // anything. The caller passes merged zeroed.
  i32 best = 0;
  for (u32 q = 0; q < s_rumble_queue.count; ++q) {
    const rumble_command_t& c = s_rumble_queue.commands[q];
    if (c.device != d) continue;
    if (c.priority > best) {
      for (u32 i = 0; i < RUMBLE_CHANNEL_COUNT; ++i) merged[i] = c.channels[i];
      best = c.priority;
    } else if (c.priority == best) {
      for (u32 i = 0; i < RUMBLE_CHANNEL_COUNT; ++i) {
        // Levels add while the longest length wins: two kind 0 presets give 0.75 + 0.75 falling
        // toward 0.5 over 15 frames, not 30.
        merged[i].from += c.channels[i].from;
        merged[i].to += c.channels[i].to;
        if (c.channels[i].frames > merged[i].frames) merged[i].frames = c.channels[i].frames;
      }
    }
  }
  return best;
}

void rumble_update() {
  for (i32 d = 0; d < (i32)RUMBLE_DEVICE_COUNT; ++d) {
    rumble_state_t& state = s_rumble_states[d];
    rumble_channel_t merged[RUMBLE_CHANNEL_COUNT] = {};
    const i32 best = rumble_merge(d, merged);
    // Equal priority passes too, so a repeated request restarts the ramp from its first level.
    if (best > 0 && best >= state.priority) {
      state.priority = best;
      for (u32 i = 0; i < RUMBLE_CHANNEL_COUNT; ++i) {
        state.channels[i].from = merged[i].from;
        state.channels[i].to = merged[i].to;
        state.channels[i].frames_left = merged[i].frames;
        state.channels[i].frames_total = merged[i].frames;
      }
    }
    bool active = false;
    f32 levels[RUMBLE_CHANNEL_COUNT];
    for (u32 i = 0; i < RUMBLE_CHANNEL_COUNT; ++i) {
      rumble_channel_state_t& c = state.channels[i];
      c.output = 0.0f;
      if (c.frames_left > 0) {
        active = true;
        const i32 n = c.frames_left--;
        // With 5 frames the fractions are 0/5, 1/5, 2/5 and 3/5, then a zero on the fifth, so `to`
        // is approached but not reached. That closing zero is what turns the motor off, as a
        // finished device sends nothing more.
        if (c.frames_left > 0) c.output = c.from + (c.to - c.from) * (f32)(c.frames_total - n) / (f32)c.frames_total;
      }
      levels[i] = c.output;
    }
    if (!active) {
      // Cleared one update after the closing zero, and after the comparison above, so a lower
      // request is still refused in this update.
      state.priority = 0;
      continue;
    }
    const i32 pad = rumble_pad_of_device(d);
    if (pad >= 0) rumble_send(pad, levels);
  }
  for (u32 q = 0; q < s_rumble_queue.count; ++q) {
    s_rumble_queue.commands[q].device = 0;
    s_rumble_queue.commands[q].priority = 0;
  }
  s_rumble_queue.count = 0;
}

// Running ramps and queued commands are left alone, so a ramp with frames left sets its levels
// again at the next rumble_update.
void rumble_stop_all() {
  if (!s_input) return;
  const f32 zeros[RUMBLE_CHANNEL_COUNT] = {};
  for (u32 i = 0; i < INPUT_PAD_COUNT; ++i) {
    const i32 pad = s_input->allocated[i];
    rumble_send(pad >= 0 && pad < (i32)INPUT_PAD_COUNT ? pad : -1, zeros);
  }
}
