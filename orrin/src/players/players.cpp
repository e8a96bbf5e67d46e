// The player slots' operations: resets, clamps, score and statistics, the
// played-colours record, devices and pad lookups, and the slots' rumble.
#include <string.h>

#include "data/json.h"
#include "heroes/heroes.h"
#include "hud/hud.h"
#include "input/input.h"
#include "online/netplay.h"
#include "players/players.h"
#include "save/settings.h"
#include "shell/game_mode.h"
#include "sound/rumble.h"
#include "state/achievements.h"
#include "state/game_state.h"

// Works on one shared array of slot records, which the other functions index by slot number. A
// slot goes from emptied, to joined or handed to the computer, to emptied again; in between, small
// setters clamp what they store and the counters feed several statistics blocks at once. Rumble
// and light-bar colour take their device from player_get_device, which asks the online session
// when there is one, while the records keep the assigned device. A slot's colour has to be set
// before it is marked joined, because joining records that colour as played.
player_t s_players[PLAYER_COUNT];
u32 s_player_count;

namespace {

const char k_played_key[] = "vigilors_played";
const char* const k_streak_achievements[] = {"hit_streak_25", "hit_streak_50", "hit_streak_75"};

// Light-bar colours by hero colour, RGBA with red in the low byte.
const u32 k_light_colours[PLAYER_COLOUR_COUNT] = {
    0xFF0000FF,  // red
    0xFFFF0000,  // blue
    0xFFFF0C5C,  // black
    0xFF8000FF,  // pink
    0xFF00FFFF,  // yellow
    0xFF00FF00,  // green
};

// A bad slot number lands on a real slot: -1 becomes 0 and 9 becomes 5, so a write through it
// changes that player. The casts keep the arithmetic signed, as PLAYER_COUNT is an unsigned
// enumerator.
i32 clamp_slot(i32 slot) { return slot < 0 ? 0 : slot > (i32)PLAYER_COUNT - 1 ? (i32)PLAYER_COUNT - 1 : slot; }
i32 clamp_i(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }
f32 clamp_f(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }
u32 max_u(u32 a, u32 b) { return a > b ? a : b; }

// The colours every joined slot has played, kept in the settings document.
u32 played_colours_read() {
  i32 mask = json_ref_as_int(json_ref_at_key(json_ref_t{s_settings_doc, 0}, k_played_key), 0);
  // A negative stored value counts as no colours. Masking to the six colour bits keeps a stray
  // higher bit from spoiling the equality test against PLAYER_ALL_COLOURS: a stored 127 reads as
  // 63.
  return mask < 0 ? 0u : (u32)mask & PLAYER_ALL_COLOURS;
}

void rumble_queue(i32 device, u32 priority, rumble_channel_t first, rumble_channel_t second) {
  // Negative devices cover an empty slot, the keyboard and a computer-driven hero, so callers can
  // pass any slot's device without checking it first.
  if (device < 0 || !s_rumble_setting) return;
  rumble_command_t command = {};
  command.device = device;
  command.priority = priority;
  command.channels[0] = first;
  command.channels[1] = second;
  rumble_command_push(&command);
}

}  // namespace

player_t* player_get(i32 slot) { return &s_players[slot]; }

namespace {
void slot_empty(player_t* p) {
  memset(p, 0, sizeof *p);
  // Must follow the memset: a zeroed device would mean pad port 0, and players_take_computer_slots
  // would not see the slot as free.
  p->device = PLAYER_DEVICE_NONE;
  p->reserved_flag = 1;
}
}  // namespace

void players_reset() {
  s_player_count = 0;
  for (player_t& p : s_players) slot_empty(&p);
  hud_slot_meters_reset();
}

void player_slot_clear(i32 slot) {
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return;
  player_t* p = &s_players[slot];
  // Read before slot_empty erases the joined flag. The test for a positive count stops the
  // unsigned counter from wrapping when a slot was joined without being counted.
  if (p->joined && s_player_count > 0) --s_player_count;
  slot_empty(p);
}

u32 players_get_count() { return s_player_count; }

i32 players_count_active() {
  i32 n = 0;
  for (const player_t& p : s_players) n += p.joined && !p.out;
  return n;
}

void players_set_join_allowed(u8 allowed) { s_game.join_allowed = allowed; }

void player_set_joined(i32 slot, u8 joined) {
  player_t* p = &s_players[slot];
  p->joined = joined;
  // Leaving a slot, a computer-driven slot and a missing settings document all stop here, after
  // the joined flag is stored but before the played-colours record is touched.
  if (!joined || p->device == PLAYER_DEVICE_COMPUTER || !s_settings_doc) return;
  u32 mask = played_colours_read() | 1u << (p->colour % PLAYER_COLOUR_COUNT);
  json_ref_set_int(json_ref_t{s_settings_doc, 0}, k_played_key, (i32)mask);
  settings_schedule_save();
  if (mask == PLAYER_ALL_COLOURS) achievement_add_command("all_heroes");
}

i32 player_get_assigned_device(i32 slot) { return slot < 0 ? PLAYER_DEVICE_NONE : s_players[slot].device; }

void player_update_light_color(i32 slot, i32 colour) {
  i32 index = player_get_pad_index(slot);
  if (index < 0 || !s_input || !s_input->pad_colour) return;
  // The pad index is a position in the connected list, so it is mapped through that list to the
  // pad the callback expects; a position past the list's end is passed as -1.
  i32 pad = index < INPUT_PAD_COUNT ? s_input->allocated[index] : -1;
  s_input->pad_colour(pad, k_light_colours[clamp_i(colour, 0, PLAYER_COLOUR_COUNT - 1)]);
}

void player_set_color(i32 slot, i32 colour) {
  slot = clamp_slot(slot);
  colour = clamp_i(colour, 0, PLAYER_COLOUR_COUNT - 1);
  s_players[slot].colour = (u32)colour;
  player_update_light_color(slot, colour);
}

i32 player_get_color(i32 slot) { return (i32)s_players[clamp_slot(slot)].colour; }

void player_set_lives(i32 slot, i32 lives) {
  slot = clamp_slot(slot);
  // Compared before the new count overwrites the old one: going from 2 lives to 1 starts the
  // flash, while a gain or an unchanged count does not.
  if (lives < s_players[slot].lives) hud_lives_flash_start(slot, PLAYER_LIVES_FLASH_TICKS);
  s_players[slot].lives = clamp_i(lives, 0, PLAYER_LIVES_MAX);
}

i32 player_get_lives(i32 slot) { return s_players[clamp_slot(slot)].lives; }
u32 player_get_hit_streak(i32 slot) { return s_players[clamp_slot(slot)].stats_level.streak; }
void player_set_health(i32 slot, f32 health) { s_players[clamp_slot(slot)].health = clamp_f(health, 0.0f, 100.0f); }
f32 player_get_health(i32 slot) { return s_players[clamp_slot(slot)].health; }

void player_take_damage(i32 slot, f32 damage) {
  player_t* p = &s_players[clamp_slot(slot)];
  p->health = clamp_f(p->health - damage, 0.0f, 100.0f);
  // The first channel grows with the square of the health lost so far, the second with the size of
  // this blow. A hit of 50 at full health leaves 50, so x is 0.25 and y is 0.75: the first channel
  // gets 0.01, 0.0225 and 17, the second 0.775, 0.575 and 15.
  f32 low = 1.0f - p->health / 100.0f;
  f32 x = low * low;
  f32 blow = 1.0f - damage / 100.0f;
  f32 y = 1.0f - blow * blow;
  rumble_queue(player_get_device(slot), 8, rumble_channel_t{0.04f * x, 0.09f * x, (i32)(70.0f * x)},
               rumble_channel_t{0.5f * y + 0.4f, 0.5f * y + 0.2f, 15});
}

void player_rumble_constant(i32 slot, f32 strength) {
  rumble_queue(player_get_device(slot), 4, rumble_channel_t{strength, strength, 5}, rumble_channel_t{});
}

void player_set_super(i32 slot, f32 super) { s_players[slot].super = clamp_f(super, 0.0f, 200.0f); }
f32 player_get_super(i32 slot) { return s_players[slot].super; }
void player_add_super(i32 slot, f32 amount) { player_set_super(slot, s_players[slot].super + amount); }

u32 player_score_multiplier(i32 combo) {
  i32 c = combo < 0 ? 0 : combo > 99 ? 99 : combo;
  // Integer division makes steps rather than a slope: 24 gives 195 / 99 = 1, 25 gives 199 / 99 =
  // 2, and the next steps come at 50, 75 and 99.
  return (u32)(99 + 4 * c) / 99;
}

void player_add_score(i32 slot, u32 points) {
  // Without a live hero there is no combo counter and the points are added unmultiplied. With a
  // combo of 50, 100 points become 300.
  if (const i32* combo = hero_combo_counter(s_players[slot].hero)) points *= player_score_multiplier(*combo);
  player_add_points(slot, points);
}

void player_add_points(i32 slot, u32 points) {
  player_t* p = &s_players[slot];
  // The three tallies have separate lifetimes: the level and stage blocks are cleared by their own
  // resets, the total only when the slot is emptied.
  p->score_total += points;
  p->stats_level.score += points;
  p->stats_stage.score += points;
}

u32 player_get_level_score(i32 slot) { return s_players[slot].stats_level.score; }

void player_count_hit_taken(i32 slot) {
  player_t* p = &s_players[slot];
  ++p->hits_taken_total;
  ++p->stats_stage.hits_taken;
  ++p->stats_level.hits_taken;
  // Only the running streak ends here; the best streaks already recorded stay.
  p->stats_level.streak = 0;
}

void player_count_hit_landed(i32 slot) {
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return;
  player_t* p = &s_players[slot];
  // The slot's own streak rises in every mode, but it feeds the best streaks only in vehicle mode;
  // elsewhere the hero's combo counter does.
  u32 streak = ++p->stats_level.streak;
  ++p->hits_landed_total;
  ++p->stats_stage.hits_landed;
  ++p->stats_level.hits_landed;
  if (s_game.mode == GAME_MODE_VEHICLE) {
    p->stats_stage.best_streak = max_u(p->stats_stage.best_streak, streak);
    p->stats_level.best_streak = max_u(p->stats_level.best_streak, streak);
    p->best_streak_total = max_u(p->best_streak_total, streak);
    return;
  }
  i32* combo = hero_combo_counter(p->hero);
  if (!combo) return;
  // Advances the hero's own counter through the pointer, so the next player_add_score already uses
  // the raised combo.
  u32 c = (u32)++*combo;
  p->stats_stage.best_streak = max_u(p->stats_stage.best_streak, c);
  p->stats_level.best_streak = max_u(p->stats_level.best_streak, c);
  p->best_streak_total = max_u(p->best_streak_total, c);
  // Testing for equality queues an achievement as the combo reaches each mark, not on every hit
  // after it. The index works out as 25 / 25 - 1 = 0, then 1 and 2.
  if (c == 25 || c == 50 || c == 75) achievement_add_command(k_streak_achievements[c / 25 - 1]);
}

void player_count_super_used(i32 slot) {
  ++s_players[slot].stats_stage.supers_used;
  ++s_players[slot].stats_level.supers_used;
}

void players_reset_level_stats() {
  // This also zeroes the current hit streak, which lives in the level block; the running totals
  // beside the blocks are kept.
  for (player_t& p : s_players) p.stats_level = player_stats_t{};
}

void players_reset_stage_stats() {
  for (player_t& p : s_players) p.stats_stage = player_stats_t{};
}

i32 player_get_device(i32 slot) {
  if (!s_netplay) return slot < 0 ? PLAYER_DEVICE_NONE : s_players[slot].device;
  if (slot < 0 || slot >= (i32)PLAYER_COUNT) return PLAYER_DEVICE_NONE;
  return netplay_local_device(s_netplay, slot);
}

i32 player_get_pad_index(i32 slot) {
  i32 device = player_get_device(slot);
  // Negative codes pass through unchanged, so a caller can still tell the keyboard (-2) from no
  // device (-1).
  if (device < 0) return device;
  return input_pad_index_of_port(device);
}

bool players_color_in_use(i32 colour) {
  for (const player_t& p : s_players) {
    if (p.joined && (i32)p.colour == colour) return true;
  }
  return false;
}

void players_reset_lives() {
  for (i32 slot = 0; slot < (i32)PLAYER_COUNT; ++slot) {
    player_t* p = &s_players[slot];
    if (!p->joined) continue;
    p->out = 0;
    if (p->lives > (i32)PLAYER_LIVES_MAX) hud_lives_flash_start(slot, PLAYER_LIVES_FLASH_TICKS);
    p->lives = PLAYER_LIVES_MAX;
  }
}

void players_restore_health() {
  for (player_t& p : s_players) {
    if (!p.joined) continue;
    p.health = 100.0f;
    p.super = 0.0f;
  }
  hud_sync_meters();
}

// Each round takes the lowest slot without a device and stops early when none is left, so the
// result can be less than the count asked for; only that many entries of the output array are
// written.
i32 players_take_computer_slots(i32 count, i32 unlocked, i32 slots[PLAYER_COUNT]) {
  i32 taken = 0;
  for (i32 n = 0; n < count && taken < (i32)PLAYER_COUNT; ++n) {
    i32 slot = -1;
    for (i32 s = 0; s < (i32)PLAYER_COUNT && slot < 0; ++s) {
      if (s_players[s].device == PLAYER_DEVICE_NONE) slot = s;
    }
    if (slot < 0) break;
    player_t* p = &s_players[slot];
    p->health = 100.0f;
    p->super = 0.0f;
    // Setting the device is what marks the slot as taken for the next round's search. The joined
    // flag stays 0, so players_color_in_use does not see colours given to computer slots.
    p->device = PLAYER_DEVICE_COMPUTER;
    p->joined = 0;
    p->out = 0;
    // The n-th colour that no joined slot plays.
    i32 colour = 0;
    // Counting free colours up to n is therefore what keeps computer slots apart. With colours 0
    // and 2 played by joined slots and all six unlocked, round 0 gets 1 and round 1 gets 3. When
    // the free colours run out, colour 0 is used.
    for (i32 c = 0, free_seen = 0; c < unlocked && c < (i32)PLAYER_COLOUR_COUNT; ++c) {
      if (players_color_in_use(c)) continue;
      if (free_seen++ == n) {
        colour = c;
        break;
      }
    }
    p->colour = (u32)colour;
    player_update_light_color(slot, colour);
    slots[taken++] = slot;
  }
  return taken;
}

// ---- what the actor core reads and writes of a slot ---------------------------------

bool player_is_out(i32 slot) { return s_players[clamp_slot(slot)].out != 0; }

bool player_holds_left_or_right(i32 slot) {
  const player_t* p = &s_players[clamp_slot(slot)];
  return p->held[PLAYER_ACTION_LEFT] || p->held[PLAYER_ACTION_RIGHT];
}

void player_clear_buffered_move(i32 slot) { s_players[clamp_slot(slot)].buffered_move = 0; }

void player_clear_move_buffers(i32 slot) {
  player_t* p = &s_players[clamp_slot(slot)];
  p->buffered_move = 0;
  // Zeroed codes match neither INPUT_COMBO_RIGHT (5) nor INPUT_COMBO_LEFT (7), so an earlier press
  // cannot complete a double tap afterwards.
  p->combo_ring = input_combo_ring_t{};
  p->double_tap = 0;
}

// The released and any-direction flags, the buffered move and the combo ring are left as they are.
void player_clear_presses(i32 slot) {
  player_t* p = &s_players[clamp_slot(slot)];
  memset(p->held, 0, sizeof p->held);
  memset(p->pressed, 0, sizeof p->pressed);
  p->pause_pressed = 0;
  p->accept_pressed = 0;
  p->back_pressed = 0;
}

void player_pickup_health(i32 slot, f32 amount) {
  player_t* p = &s_players[clamp_slot(slot)];
  // The setter caps the sum, so 90 plus 25 gives 100; the pickup is counted even when health was
  // already full.
  player_set_health(slot, p->health + amount);
  ++p->stats_stage.pickups;
  ++p->stats_level.pickups;
}
