// The vehicle mode's members, their program-start values and the mode's
// section of the whole-state stream, with the section of what it keeps from
// one level to the next.
#include "vehicle/vehicle_state.h"

#include <stdint.h>
#include <string.h>

#include "state/state_sections.h"
#include "state/game_state.h"
#include "state/state_stream.h"
#include "vehicle/bullets.h"
#include "vehicle/gltf_model.h"
#include "vehicle/level_start.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/waypoints.h"

#define VEHICLE_DEFINE_SCALAR(T, name, ...) T name;
#define VEHICLE_DEFINE_ARRAY(T, name, n, ...) T name[n];
VEHICLE_ROWS_FRONT(VEHICLE_DEFINE_SCALAR, VEHICLE_DEFINE_SCALAR, VEHICLE_DEFINE_SCALAR, VEHICLE_DEFINE_ARRAY,
                   VEHICLE_DEFINE_ARRAY, VEHICLE_DEFINE_ARRAY, VEHICLE_DEFINE_ARRAY)
VEHICLE_ROWS_BACK(VEHICLE_DEFINE_SCALAR, VEHICLE_DEFINE_SCALAR, VEHICLE_DEFINE_SCALAR, VEHICLE_DEFINE_ARRAY,
                  VEHICLE_DEFINE_ARRAY, VEHICLE_DEFINE_ARRAY, VEHICLE_DEFINE_ARRAY)
VEHICLE_ROWS_OBJECTS(VEHICLE_DEFINE_SCALAR, VEHICLE_DEFINE_SCALAR, VEHICLE_DEFINE_SCALAR, VEHICLE_DEFINE_ARRAY,
                     VEHICLE_DEFINE_ARRAY, VEHICLE_DEFINE_ARRAY, VEHICLE_DEFINE_ARRAY)
VEHICLE_ROWS_CARRIED(VEHICLE_DEFINE_SCALAR, VEHICLE_DEFINE_SCALAR, VEHICLE_DEFINE_SCALAR, VEHICLE_DEFINE_ARRAY,
                     VEHICLE_DEFINE_ARRAY, VEHICLE_DEFINE_ARRAY, VEHICLE_DEFINE_ARRAY)
ss_explosion_sound_t ss_explosion_sound;

i32 s_mobj_census[MOBJ_CENSUS_TYPES][3];
f32 ss_base_arms[12];
mobj_t s_mobj[MOBJ_CAPACITY];
bullet_t s_bullets[BULLET_CAPACITY];
mcam_t s_mcam[MCAM_COUNT];
fp_command_t ss_fp_commands[FP_COMMAND_COUNT];
trovak_t s_trovak[TROVAK_COUNT];
waypoint_t s_waypoints[WAYPOINT_CAPACITY];
i32 s_waypoint_top;
waypoint_set_t s_waypoint_sets[WAYPOINT_SET_CAPACITY];
map_node_t s_map_nodes[MAP_NODE_COUNT];

i32 ss_intermission_model, ss_rewind_frames, ss_rewind_tick;
u64 ss_rewind_loop_voice;
u8 ss_rewind_done;
u8 ss_level_started;
u64 kx_cockpit_voice;
u64 kx_sequence_voices[KX_SEQUENCE_VOICES];
u64 ss_explosion_voice;
f32 ss_tunnel_y;
i32 ss_city_search_cursor;

i32 ss_lane_threat[3];

void ss_lane_threat_clear() { ss_lane_threat[0] = ss_lane_threat[1] = ss_lane_threat[2] = 10000; }

static u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }

namespace {

#define VEHICLE_ZERO(T, name, ...) memset(&name, 0, sizeof name);

// The members the vehicle section streams, and its pools and tables, at their program-start values.
void streamed_start_values() {
  VEHICLE_ROWS_FRONT(VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO)
  VEHICLE_ROWS_BACK(VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO)
  VEHICLE_ROWS_OBJECTS(VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO)
  ss_explosion_sound = ss_explosion_sound_t{};
  memset(s_mobj_census, 0, sizeof s_mobj_census);
  memset(s_mobj, 0, sizeof s_mobj);
  mobj_pool_emptied();
  memset(s_mcam, 0, sizeof s_mcam);
  memset(ss_fp_commands, 0, sizeof ss_fp_commands);
  memset(s_trovak, 0, sizeof s_trovak);
  memset(s_map_nodes, 0, sizeof s_map_nodes);
  memset(s_bullets, 0, sizeof s_bullets);
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) s_bullets[i].type = -1;
  bullets_index_invalidate();
  waypoints_reset();

  ss_intermission_model_frame = 110;
  ss_sprite_bank = 5;
  ss_level_index = 12;
  ss_shadow_color = rgba(172, 109, 64, 255);
  ss_gold_color = rgba(255, 215, 0, 255);
  ss_edit_depth = 500;
  ss_player_type = 1;
  lfx[0] = lfx[1] = -40;
  lfz[0] = lfz[1] = 10;
  ss_fist_bob_phase[1] = 0.45f;
  ss_step_counter = 0xFFFFFFFFu;
  ss_fist_reach = 200;
  for (i32 i = 0; i < 2; ++i) dodge_lfz[i] = (i32)lfz[i];
  ss_sword_aim_slow_x = 10;
  ss_sword_pivot_x = 240;
  ss_sword_pivot_y = 200;
  ss_sword_ease = 9;
  ss_sword_table = 1;
  ss_sword_length_target = 300;
  ss_sword_length = 300;
  ss_tunnel_length = 200;
  for (f32& arm : ss_base_arms) arm = 1.0f;
  for (i32& n : ubase_node_slots) n = -1;
  for (i32& target : ss_lock_target) target = -1;  // no machine is locked on until its first search
  ss_elevator_voice = -1;
  ss_rocket_voice = -1;
}

}  // namespace

void vehicle_state_init() {
  streamed_start_values();
  VEHICLE_ROWS_CARRIED(VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO, VEHICLE_ZERO)
  ss_intermission_model = -1;
  ss_rewind_frames = ss_rewind_tick = 0;
  ss_rewind_loop_voice = 0;
  ss_rewind_done = 0;
  ss_level_started = 0;
  kx_cockpit_voice = 0;
  for (u64& v : kx_sequence_voices) v = 0;
  ss_explosion_voice = 0;
  ss_tunnel_y = 0;
  ss_city_search_cursor = 0;
  ss_lane_threat_clear();
}

#undef VEHICLE_ZERO

void vehicle_state_level_reset() {
  super_scaler_loop_sounds_stop();
  const i32 node = ss_level_select_node, motion = ss_level_select_motion, debug_level = ss_debug_level;
  streamed_start_values();
  ss_level_select_node = node;
  ss_level_select_motion = motion;
  ss_debug_level = debug_level;
}

namespace {
// Runs before the game starts, so the members hold their start values from the first frame.
struct vehicle_state_start_t {
  vehicle_state_start_t() { vehicle_state_init(); }
} s_vehicle_state_start;
}  // namespace

// ---- the section ------------------------------------------------------------------

namespace {

// What steers the walk over the pools: the live members when writing or
// reading, the values read when checking.
struct vehicle_walk_t {
  i32 ss_last_bullet, ss_last_mobj;
};

// A 32-bit value refused outside lo..hi; returns the value streamed.
i32 sync_ranged(state_stream_t* s, i32* live, i32 lo, i32 hi) {
  i32 scratch = 0;
  state_sync(s, s->mode == STATE_CHECK ? &scratch : live, 4);
  const i32 v = s->mode == STATE_CHECK ? scratch : *live;
  if (state_reading(s)) state_check(s, v >= lo && v <= hi);
  return v;
}

template <typename T>
void sync_plain(state_stream_t* s, T* live, i32 n) {
  state_sync_plain(s, live, (i32)sizeof(T) * n);
}

#define ROW_PLAIN(T, name) sync_plain(s, &name, 1);
#define ROW_RANGE(T, name, lo, hi) sync_ranged(s, &name, lo, hi);
#define ROW_WALK(T, name, lo, hi) walk.name = sync_ranged(s, &name, lo, hi);
#define ROW_ARRAY(T, name, n) sync_plain(s, name, n);
#define ROW_COUNTED(T, name, n) \
  state_sync_count(s, n);       \
  sync_plain(s, name, n);
#define ROW_COUNTED_RANGE(T, name, n, lo, hi) \
  state_sync_count(s, n);                     \
  for (i32 i = 0; i < (n); ++i) sync_ranged(s, &name[i], lo, hi);
#define ROW_VOICES(T, name, n) ss_loop_voices_serialize(s);

STATE_RUN_BYTES(mobj_t, misc1, color, 26 * 4);
STATE_RUN_BYTES(bullet_t, type, beam_depth, 14 * 4);
STATE_RUN_BYTES(trovak_t, x, fight_c, 25 * 4);
STATE_RUN_BYTES(trovak_t, drift, hit_stun, 6 * 4);

// An object: its state, and only for a record in use its other 26 words. A
// record read as free gets the cleared form, since lookups read free records.
void mobj_serialize(state_stream_t* s, mobj_t* m) {
  if (s->mode == STATE_WRITE) {  // a record in use is one run of 27 words
    state_sync(s, m, m->state ? (i32)sizeof(mobj_t) : 4);
    return;
  }
  mobj_t scratch = {};
  mobj_t* rec = s->mode == STATE_CHECK ? &scratch : m;
  state_sync(s, &rec->state, 4);
  if (rec->state == 0) {
    if (state_committing(s)) *m = mobj_t{};
    return;
  }
  STATE_SYNC_RUN(s, rec, mobj_t, misc1, color);
  if (state_reading(s)) state_check(s, rec->type >= 0 && rec->type < MOBJ_TYPE_COUNT);
}

bool bullet_owner_is_player(i32 type) { return type == 0 || type == 1 || type == 23 || type == 24; }

void bullet_serialize(state_stream_t* s, i32 slot) {
  if (s->mode == STATE_WRITE) {
    state_sync(s, &s_bullets[slot], s_bullets[slot].state ? (i32)sizeof(bullet_t) : 4);
    return;
  }
  bullet_t scratch = {};
  bullet_t* rec = s->mode == STATE_CHECK ? &scratch : &s_bullets[slot];
  state_sync(s, &rec->state, 4);
  if (rec->state == 0) {
    if (state_committing(s)) bullet_clear(slot);
    return;
  }
  STATE_SYNC_RUN(s, rec, bullet_t, type, beam_depth);
  if (!state_reading(s)) return;
  if (state_check(s, rec->type >= 0 && rec->type < BULLET_TYPE_COUNT) && bullet_owner_is_player(rec->type)) {
    state_check(s, rec->owner >= 0 && rec->owner < TROVAK_SLOTS);
  }
}

void trovak_serialize(state_stream_t* s, trovak_t* t) {
  trovak_t scratch;
  trovak_t* rec = t;
  if (s->mode == STATE_CHECK) {
    scratch = trovak_t{};
    rec = &scratch;
  }
  STATE_SYNC_RUN(s, rec, trovak_t, x, fight_c);
  state_sync(s, &rec->active, 1);
  state_sync(s, &rec->on_block, 1);
  state_sync(s, &rec->pit, 1);
  STATE_SYNC_RUN(s, rec, trovak_t, drift, hit_stun);
  // A player's record holds -1 while the hero select has no hero chosen for it.
  const i32 lowest = t >= s_trovak && t < s_trovak + TROVAK_SLOTS ? -1 : 0;
  if (state_reading(s)) state_check(s, rec->type >= lowest && rec->type < VEHICLE_COLORS);
}

bool waypoint_is_free_form(const waypoint_t& w) {
  u32 words[9];
  memcpy(words, &w, sizeof words);
  u32 rest = 0;
  for (i32 i = 1; i < 9; ++i) rest |= words[i];
  return words[0] == 0xFFFFFFFFu && rest == 0;
}

// Waypoints and sets up to one past the last record that differs from the
// free form, so gaps and full tables survive; a read leaves the free form
// beyond its counts.
void waypoints_serialize(state_stream_t* s) {
  i32 count = 0, set_count = 0;
  if (!state_reading(s)) {
    count = s_waypoint_top;
    while (count > 0 && waypoint_is_free_form(s_waypoints[count - 1])) --count;
    set_count = WAYPOINT_SET_CAPACITY;
    while (set_count > 0 && s_waypoint_sets[set_count - 1].wp_start == -1 &&
           s_waypoint_sets[set_count - 1].wp_end == -1) {
      --set_count;
    }
  }
  state_sync(s, &count, 4);
  state_sync(s, &set_count, 4);
  if (state_reading(s)) {
    state_check(s, count >= 0 && count <= WAYPOINT_CAPACITY);
    state_check(s, set_count >= 0 && set_count <= WAYPOINT_SET_CAPACITY);
    if (s->overflow) return;
  }
  for (i32 i = 0; i < count; ++i) {
    waypoint_t scratch;
    state_sync_plain(s, s->mode == STATE_CHECK ? &scratch : &s_waypoints[i], (i32)sizeof(waypoint_t));
  }
  for (i32 i = 0; i < set_count; ++i) {
    sync_ranged(s, &s_waypoint_sets[i].wp_start, -1, WAYPOINT_CAPACITY - 1);
    sync_ranged(s, &s_waypoint_sets[i].wp_end, -1, WAYPOINT_CAPACITY - 1);
  }
  if (state_committing(s) && !s->overflow) {
    for (i32 i = count; i < s_waypoint_top; ++i) s_waypoints[i] = waypoint_t{-1, 0, 0, {0, 0, 0}, {0, 0, 0}};
    s_waypoint_top = count;
    for (i32 i = set_count; i < WAYPOINT_SET_CAPACITY; ++i) s_waypoint_sets[i] = waypoint_set_t{-1, -1};
  }
}

// The nodes' words are the stream's, in order, so the table is one copy; a
// read then refuses a link past the table.
void map_nodes_serialize(state_stream_t* s) {
  map_node_t scratch[MAP_NODE_COUNT];
  map_node_t* nodes = s->mode == STATE_CHECK ? scratch : s_map_nodes;
  state_sync(s, nodes, (i32)sizeof s_map_nodes);
  if (!state_reading(s) || s->overflow) return;
  for (i32 i = 0; i < MAP_NODE_COUNT; ++i) {
    const map_node_t& node = nodes[i];
    state_check(s, node.up < MAP_NODE_COUNT && node.down < MAP_NODE_COUNT && node.left < MAP_NODE_COUNT &&
                       node.right < MAP_NODE_COUNT);
  }
}

i32 min_i32(i32 a, i32 b) { return a < b ? a : b; }

}  // namespace

void super_scaler_serialize(state_stream_t* s) {
  // The marks before a load: slots above what the stream holds are cleared up to them.
  const i32 kept_last_mobj = ss_last_mobj;
  const i32 kept_last_bullet = ss_last_bullet;
  vehicle_walk_t walk = {};
  if (state_committing(s)) bullets_index_invalidate();  // the records change behind the pool's lookups

  VEHICLE_ROWS_FRONT(ROW_PLAIN, ROW_RANGE, ROW_WALK, ROW_ARRAY, ROW_COUNTED, ROW_COUNTED_RANGE, ROW_VOICES)
  if (s->overflow) return;

  sync_plain(s, &s_mobj_census[0][0], MOBJ_CENSUS_TYPES * 3);
  sync_plain(s, ss_base_arms, 12);

  const i32 mobj_top = min_i32(walk.ss_last_mobj + 10, MOBJ_CAPACITY - 1);
  for (i32 i = 0; i <= mobj_top && !s->overflow; ++i) mobj_serialize(s, &s_mobj[i]);
  const i32 bullet_end = min_i32(walk.ss_last_bullet + 100, BULLET_CAPACITY);
  for (i32 i = 0; i < bullet_end && !s->overflow; ++i) bullet_serialize(s, i);

  state_sync_count(s, MCAM_COUNT);
  sync_plain(s, &s_mcam[0].x, MCAM_COUNT * 13);  // mcam_t is its 13 streamed words
  // The attack hold decides the next frames' votes, so it is streamed with
  // the command: a machine that loads a state votes as the one that wrote it.
  for (fp_command_t& c : ss_fp_commands) {
    sync_plain(s, &c.hold, 1);
    sync_plain(s, &c.command, 1);
  }
  state_sync_count(s, TROVAK_COUNT);
  for (trovak_t& t : s_trovak) trovak_serialize(s, &t);
  if (s->overflow) return;

  if (state_committing(s)) {
    for (i32 i = mobj_top + 1; i <= kept_last_mobj && i < MOBJ_CAPACITY; ++i) s_mobj[i] = mobj_t{};
    for (i32 i = bullet_end; i <= kept_last_bullet && i < BULLET_CAPACITY; ++i) bullet_clear(i);
  }

  VEHICLE_ROWS_BACK(ROW_PLAIN, ROW_RANGE, ROW_WALK, ROW_ARRAY, ROW_COUNTED, ROW_COUNTED_RANGE, ROW_VOICES)
  waypoints_serialize(s);
  map_nodes_serialize(s);
  VEHICLE_ROWS_OBJECTS(ROW_PLAIN, ROW_RANGE, ROW_WALK, ROW_ARRAY, ROW_COUNTED, ROW_COUNTED_RANGE, ROW_VOICES)
  hero_select_voices_serialize(s);
  ss_kept_voices_serialize(s);
  gltf_model_cache_serialize(s);
  // The scenery lists are not streamed: what the frames the loaded state has
  // not run yet stored goes, or their objects would store it once more.
  if (state_committing(s) && !s->overflow) {
    scenery_drop_after_load(s_game.frame);
    ss_lane_threat_clear();
    // The overlay tint is kept in its material, not the stream: it follows
    // the loaded level colour, so a rewind across a colour fade shows the
    // tint of the frame it returns to.
    ss_overlay_from_level_color();
    mobj_pool_emptied();
  }
}

void vehicle_carried_serialize(state_stream_t* s) {
  VEHICLE_ROWS_CARRIED(ROW_PLAIN, ROW_RANGE, ROW_WALK, ROW_ARRAY, ROW_COUNTED, ROW_COUNTED_RANGE, ROW_VOICES)
}
