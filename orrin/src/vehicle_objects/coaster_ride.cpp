// The coaster ride (level 28): a screen-space shooting gallery. The ride
// controller (87) rebuilds the track every frame from its distance and the
// frame counter, draws the three grell cars ahead, steers the players'
// crosshairs and lands their shots, and ends the ride back in the brawler
// world; beside it ride the tumbling grells (88), the fireworks in the sky
// (89 to 91), the clown grells on balloons (92) and their thrown pies (93).
//
// The vehicle records of the players are their crosshairs: x, y the
// crosshair, vx, vy the start of the last shot (its target is kept in
// coaster_ride_targets, as the mode's frame copies every vehicle's position
// into prev_x, prev_y),
// fmisc1 its flight (1 or more: none in flight), fmisc2 1 in the frame a shot
// lands, next_fire the fire cooldown, inv the super laser's frames, type the
// hero colour.
//
// The record's words data0..data10 are misc1..misc4, fmisc1..fmisc3 and
// misc5..misc8. The controller keeps the cars' hit points in data7..data9,
// the frames since they were emptied in data10, the throw timer in data1 and
// the whoosh latch in the colour's low byte.
//
// The crosshairs and the brawler stage's phase record live in the brawler's
// block, which the state stream carries only in that world: while the ride
// runs the objects' block holds both (coaster_ride_crosshairs,
// coaster_ride_phase), taken at the mode's entry and written back into the
// brawler's block every frame, so a replay or a peer's state rides on alike.
#include <math.h>
#include <string.h>

#include "coaster/coaster.h"
#include "hud/hud.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  SLICES = 600,
  CAR_HEALTH = 10,
  CARS_BACK_FRAMES = 480,
  RIDE_END_DISTANCE = 24000,
  SECTION_PERIOD = 4500,
  // A special section is the first 800 units of each 4500 units of ride distance.
  SECTION_LENGTH = 800,
  SUPER_FULL = 200,
  SUPER_LASER_FRAMES = 360,
  FIRE_COOLDOWN = 20,
  // The ride's materials: sprites blended by their alpha, and the fogged
  // ones that fade into the distance.
  EFFECT_PLAIN = 1,
  EFFECT_FOG = 13,
  SCREEN_QUEUE = 4,
  SCREEN_LAYER = 1,
  BRAWLER_COASTER_LEVEL = 7,
};

const u32 WHITE = 0xFFFFFFFFu;
const f32 SCREEN_W = 480, SCREEN_H = 270;

const char* const k_colour_words[6] = {"red", "blue", "black", "pink", "yellow", "green"};
// Packed like rgb() below, with red in the lowest byte: 0xFF3030E0 is red 0xE0, green 0x30, blue
// 0x30 and full alpha.
const u32 k_hero_rgba[6] = {0xFF3030E0u, 0xFFE08030u, 0xFF404040u, 0xFFC080F0u, 0xFF30E0F0u, 0xFF40D040u};

// The parts are not masked, so arguments above 255 would spill into the next colour.
u32 grey(u32 g) { return g | g << 8 | g << 16 | 0xFF000000u; }
u32 rgb(u32 r, u32 g, u32 b) { return r | g << 8 | b << 16 | 0xFF000000u; }

i32 sprite(const char* name, i32 k = 0) { return ss_bank_sprite(name, k); }
// A depth key held to 0..65535 (draw distances and records come from the stream).
u16 depth_key(f32 v) { return v >= 0 && v <= 65535 ? (u16)v : v > 65535 ? (u16)65535 : (u16)0; }
i32 frame_now() { return (i32)s_game.frame; }
f32 frame_f() { return (f32)s_game.frame; }

// The curve of this frame: the turn and the climb.
f32 turn_now() { return 0.1f * cosf(frame_f() / 480) + 0.1f * cosf(frame_f() / 980); }
// Both curves depend on nothing but the frame counter, so each caller in a frame sees the same
// track. As sums of two waves of 0.1 they stay within -0.2 to 0.2.
f32 climb_now() { return 0.1f * cosf(frame_f() / 240) + 0.1f * sinf(frame_f() / 1080); }

// One slice of the track ahead of camera 0.
struct slice_t {
  // turn and climb are the steps that lead from this slice to the next one, not totals.
  f32 x, y, z, roll, turn, climb;
};

// The walk along the track: slice 0 at camera 0, each further slice adding the
// grown turn to x and the grown climb to z.
struct track_walk_t {
  slice_t s;
  // The frame's starting turn and climb, kept because each slice adds an 80th of them to its own
  // steps.
  f32 c, h;
  i32 index;
};
track_walk_t walk_begin() {
  track_walk_t w;
  w.c = turn_now();
  w.h = climb_now();
  // z starts at 0, not at the camera's height, while x and y do come from camera 0.
  w.s = {s_mcam[0].x, s_mcam[0].y, 0, 0, w.c, w.h};
  w.index = 0;
  return w;
}
// The place moves by the old turn and climb before these grow, so the track bends more with
// distance. With c at 0.1 the turn has doubled to 0.2 by slice 80, and x has moved by about 11.95.
void walk_next(track_walk_t& w) {
  w.s.x += w.s.turn;
  w.s.z += w.s.climb;
  w.s.roll += w.s.turn / 700;
  w.s.turn += w.c / 80;
  w.s.climb += w.h / 80;
  ++w.index;
  // Slices lie 2 units apart, so the last one, 599, is 1198 ahead. Computing y from the index
  // keeps rounding errors from adding up.
  w.s.y = s_mcam[0].y - 2.0f * (f32)w.index;
}
// Slice `n` held to the track's 600 slices.
slice_t slice_at(f32 n) {
  // Objects may ask for places before or beyond the track and get its first or last slice. The
  // walk restarts at slice 0 in each call, so a far slice costs up to 599 steps.
  const i32 k = n < 0 ? 0 : n > SLICES - 1 ? SLICES - 1 : (i32)n;
  track_walk_t w = walk_begin();
  while (w.index < k) walk_next(w);
  return w.s;
}

// Excludes a rider whose health is used up, which is what stops the steering and shooting while
// waiting to be revived.
bool rider_active(i32 k) {
  const trovak_t& t = *trovak_player_at(k);
  return t.active && !ss_player_is_out(k) && player_get_health(k) > 0;
}

// The mode's copy of the crosshairs and the phase, back into the brawler's block.
void ride_state_restore() {
  // The kept crosshairs are indexed by hero colour and not by player slot. A colour beyond the
  // table is skipped.
  for (i32 k = 0; k < TROVAK_SLOTS && k < (i32)PLAYER_COUNT; ++k) {
    const u32 c = s_players[k].colour;
    if (c >= COASTER_RIDERS) continue;
    u32 lo, hi;
    memcpy(&lo, &coaster_ride_crosshairs[c].x, 4);
    memcpy(&hi, &coaster_ride_crosshairs[c].y, 4);
    // x goes in the low 32 bits and y in the high 32, copied as raw bits so that the floats come
    // back exactly.
    coaster_rider_set(k, (u64)lo | (u64)hi << 32);
  }
  coaster_phase_t& ph = s_coaster.phase;
  ph.phase = (u32)coaster_ride_phase;
  ph.phase_timer = coaster_ride_phase_timer;
  ph.grells_spawned = coaster_ride_grells_spawned;
  ph.grells_defeated = coaster_ride_grells_defeated;
  ph.grell_quota = coaster_ride_grell_quota;
}

// Stores the crosshair in both places, since ride_state_restore overwrites the brawler's copy from
// the ride's copy in the next update.
void crosshair_keep(i32 k, f32 x, f32 y) {
  const u32 lo = [&] { u32 v; memcpy(&v, &x, 4); return v; }();
  const u32 hi = [&] { u32 v; memcpy(&v, &y, 4); return v; }();
  coaster_rider_set(k, (u64)lo | (u64)hi << 32);
  const u32 c = s_players[k].colour;
  if (c < COASTER_RIDERS) coaster_ride_crosshairs[c] = {x, y};
}

void crosshair_restore(i32 k, trovak_t& t) {
  const u64 v = coaster_rider_get(k);
  const u32 lo = (u32)v, hi = (u32)(v >> 32);
  memcpy(&t.x, &lo, 4);
  memcpy(&t.y, &hi, 4);
  // Written as a negated test so that a value that is not a number also ends at the centre. Each
  // coordinate is repaired on its own.
  if (!(t.x >= 48 && t.x <= 432)) t.x = 240;
  if (!(t.y >= 48 && t.y <= 222)) t.y = 135;
}

void effect_bullet(i32 type, f32 x, f32 y, f32 z, f32 vz, f32 param) {
  const f32 angle = ss_random_quarter_turn();
  bullet_fire(type, angle, x, y, z, 0, 0, vz, param, -1);
}

// The super laser loop plays while any rider's laser runs.
void laser_loop_update(bool any) {
  const i32 c = ss_flyer_laser_voice;
  // The range test comes first because the channel number is then used as an index into
  // ss_loop_voices.
  const bool playing = c >= SS_LOOP_CHANNEL_FIRST && c <= SS_LOOP_CHANNEL_LAST && ss_loop_voices[c] != 0;
  // Can be called each frame: the loop starts only if it is not already playing and is released
  // only if it is.
  if (any && !playing) ss_flyer_laser_voice = ss_sound_loop_channel("sfx_super_laser_loop");
  if (!any && playing) ss_loop_channel_release(&ss_flyer_laser_voice);
}

// The cars' screen points of this frame, for the hit test.
struct car_view_t {
  // Stays false for a car that was not drawn in this frame, and the hit test then passes over it.
  bool shown;
  f32 sx, sy, scale, slice;
  f32 x, y, z;  // the car's place on the track
};

// Three background layers side by side, wrapping every 960 pixels.
void panorama_layer(i32 sprite_index, f32 scroll, f32 c, f32 height, f32 depth) {
  if (sprite_index < 0) return;
  // fmodf keeps the sign, so the offset lies between -960 and 960. A scroll of 1000 gives 40 and
  // copies centred at -680, 280 and 1240.
  const f32 off = fmodf(scroll, 960.0f);
  for (i32 k = -1; k <= 1; ++k) {
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, sprite_index, 0, depth_key(depth),
                          240 + off + 960.0f * (f32)k, height, -3.5f * c, 2, 2, 0, 0, WHITE);
  }
}

void draw_sky(const mobj_t& m, f32 c, f32 h) {
  const f32 base = 16373 - 0.2f * ss_draw_distance;
  const f32 cam_h = 0.05f * s_mcam[0].z;
  // The three layers use scrolls that advance at rates 1, 1.3 and 0.7, which gives the sky its
  // depth. The later two pass -1 if the first is missing, or they would pick sprites 0 and 1.
  panorama_layer(ss_background_sprite, m.x, c, 135 + cam_h + 740 * h, base);
  panorama_layer(ss_background_sprite < 0 ? -1 : ss_background_sprite + 1, m.tx, c, 135 + cam_h + 940 * h, base - 10);
  panorama_layer(ss_background_sprite < 0 ? -1 : ss_background_sprite + 2, m.vy, c, 235 + cam_h + 740 * h, base + 10);
}

// Returns a reference, so callers change the hit points in the record itself. Any index other than
// 0 or 1 means the third car.
i32& car_health(mobj_t& m, i32 car) { return car == 0 ? m.misc5 : car == 1 ? m.misc6 : m.misc7; }

// The car frame of this frame: idle, or its throw frames while the next throw nears.
i32 car_sprite(mobj_t& m, i32 car) {
  static const char* const idle[3] = {"coaster/car_grell_01_VNT/car_grell_01_idle_01",
                                      "coaster/car_grell_02_VNT/car_grell_02_idle_01",
                                      "coaster/car_grell_03_VNT/car_grell_03_idle_01"};
  static const char* const throws[3] = {"coaster/car_grell_01_VNT/car_grell_01_throw_01",
                                        "coaster/car_grell_02_VNT/car_grell_02_throw_01",
                                        "coaster/car_grell_03_VNT/car_grell_03_throw_01"};
  // The thrower is the first car with hit points left. With none left it stays -1 and no car shows
  // the throw.
  i32 first = -1;
  for (i32 k = 0; k < 3 && first < 0; ++k) {
    if (car_health(m, k) > 0) first = k;
  }
  const i32 near = car == 1 ? 21 : 15;
  if (car == first && m.misc2 < near && m.misc2 >= 0) {
    // The timer counts down while the pictures count up: for cars 0 and 2 a timer of 14 gives
    // offset 1 and 0 gives 5; for car 1 a timer of 20 gives 1 and 0 gives 7.
    return sprite(throws[car], (car == 1 ? 7 : 5) - m.misc2 / 3);
  }
  return sprite(idle[car], (frame_now() / 3) % 8);
}

// Step 10: the 600 slices, the train and its cars, the explosion slice and the throw.
void draw_track(mobj_t& m, i32 explosion_slice, car_view_t cars[3]) {
  const i32 rail = sprite("coaster/rail_00");
  const f32 c = turn_now(), h = climb_now();
  // m.ty is the slice where the train begins. It closes 1/132 of the gap to its goal per frame:
  // from 300 towards 1200 the first step is about 6.8. With all cars destroyed the goal lies
  // beyond slice 599, so the train pulls out of sight and later drifts back.
  m.ty += ((m.misc8 > 0 ? 1200.0f : 300.0f) + 180 * cosf(frame_f() / 120) - 300 * h - m.ty) / 132;
  f32 rail_period = 36, pillar_period = 320;
  // With the present curves this takes at most 4 off the train's 150 slices. The floor of -130
  // keeps the length above 0, as it is divided by below.
  const f32 q = fmaxf(-fabsf(10 * c) - fabsf(10 * h), -130);
  const f32 train_len = 150 + q;
  const f32 car_at[3] = {0.1f, 0.4f, 0.6f};
  i32 car_drawn = 0;
  bool thrown = false;
  const f32 active_y = s_mcam[mcam_active_index()].y;
  bool whoosh_near = false;
  track_walk_t w = walk_begin();
  for (; w.index < SLICES; walk_next(w)) {
    const slice_t& s = w.s;
    const f32 fs = (f32)w.index;
    if (rail >= 0) {
      // The period shrinks by half a percent per slice, from 36 to about 1.8 at the far end, so
      // the two rail pictures alternate faster with distance.
      const i32 rail_frame = rail + ((i32)(fs / rail_period) & 1);
      ss_draw_scaled_sprite(ss_sprite_bank, rail_frame, 1, s.roll, s.x, s.y, s.z, 48, 0, 96, 28.8f, WHITE, EFFECT_FOG,
                            0, 0, 0);
      // A second, dimmer track that swings around the first with the ride's distance.
      const f32 x2 = s.x + 700 * cosf((m.y - 2 * fs) / 800);
      const f32 z2 = s.z + 400 + 300 * sinf((m.y - 2 * fs) / 900);
      ss_draw_scaled_sprite(ss_sprite_bank, rail_frame, 1, s.roll, x2, s.y, z2, 48, 0, 96, 28.8f, grey(127), EFFECT_FOG,
                            0, 0, 0);
      if (fmodf(fs, pillar_period) < 1) {
        ss_draw_scaled_sprite(ss_sprite_bank, rail + 2, 1, 0, s.x, s.y, s.z, 40 * 0.3f, 0, 80 * 0.3f, 20048 * 0.3f,
                              WHITE, EFFECT_FOG, 0, 0, 0);
        ss_draw_scaled_sprite(ss_sprite_bank, rail + 2, 1, 0, x2, s.y, z2, 40 * 0.3f, 0, 80 * 0.3f, 20048, WHITE,
                              EFFECT_FOG, 0, 0, 0);
      }
      // A special section: the brown run with its white start and marks.
      const f32 in_section = fmodf(m.y + 2 * fs, (f32)SECTION_PERIOD);
      if (in_section >= 0 && in_section < (f32)SECTION_LENGTH) {
        i32 k = 3;
        // The brown changes shade every 8 units, which is four slices.
        u32 colour = ((i32)(in_section / 8) & 1) ? rgb(170, 90, 50) : rgb(139, 69, 19);
        if (in_section < 4) {
          k = 5;
          colour = WHITE;
        } else if (fmodf(in_section, 160) < 2) {
          k = 6;
        }
        ss_draw_scaled_sprite(ss_sprite_bank, rail + k, 1, s.roll, s.x, s.y, s.z, 224, 336, 448, 448, colour,
                              EFFECT_FOG, 0, 0, 0);
        // Counts as near within 200 slices, 400 units before the section is reached.
        if (w.index < 200) whoosh_near = true;
      }
    }
    rail_period *= 0.995f;
    pillar_period *= 0.995f;
    // -1 asks for no explosion, as no slice has that index.
    if (w.index == explosion_slice) {
      const f32 angle = ss_random_quarter_turn();
      const f32 vz = -20 * game_randf();
      const f32 param = 0.4f + 0.4f * game_randf();
      bullet_fire(BULLET_EXPLOSION_LARGE, angle, s.x, s.y - 8, s.z, 0, 0, vz, param, -1);
    }
    // The car train.
    if (fs < m.ty || fs > m.ty + train_len) continue;
    const f32 u = (fs - m.ty) / train_len;
    // The two gaps in the carriage are left out; the cars at 0.4 and 0.6 stand in them.
    if (rail >= 0 && !((u >= 0.25f && u <= 0.45f) || (u >= 0.55f && u <= 0.75f))) {
      const i32 carriage = rail + 10 + (w.index % 3) + (u < 0.25f ? 3 : 0);
      ss_draw_scaled_sprite(ss_sprite_bank, carriage, 1, s.roll, s.x, s.y, s.z, 64, 60, 128, 80, WHITE, EFFECT_FOG, 0,
                            0, 0);
    }
    // Draws each car once, at the first slice at or past its place. The loop handles several cars
    // falling due at one slice.
    while (car_drawn < 3 && u >= car_at[car_drawn]) {
      const i32 car = car_drawn++;
      // A destroyed car is used up without being drawn, so the next car keeps its own place.
      if (car_health(m, car) <= 0) continue;
      // The size of the sideways and upward shift falls with distance: at 600 ahead with a draw
      // distance of 1200, f is 0.625 and the shift 37.5. fmaxf guards against a draw distance of
      // 0.
      const f32 f = 1.25f * (1 - fabsf(active_y - s.y) / fmaxf(ss_draw_distance, 1));
      const f32 cx = car == 0 ? s.x : car == 1 ? s.x + 60 * f : s.x - 60 * f;
      const f32 cz = s.z - 30 * f;
      const f32 px = car == 0 ? 98 : car == 1 ? 170 : 20, py = car == 0 ? 86 : 142;
      ss_draw_scaled_sprite(ss_sprite_bank, car_sprite(m, car), 1, s.roll, cx, s.y, cz, px * 1.3f, py * 1.3f,
                            197 * 1.3f, 172 * 1.3f, WHITE, EFFECT_PLAIN, 0, 0, 0);
      const mcam_projection_t p = mcam_project(0, cx, s.y, cz, 0);
      // rider_step aims at these values, so the track has to be drawn before the riders are
      // stepped.
      cars[car] = {true, p.sx, p.sy, p.scale, fs, cx, s.y, cz};
      // A throw starts one pie, from the first car that still has hit points.
      if (m.misc2 == 9 && !thrown) {
        const mcam_projection_t from = mcam_project(0, s.x, s.y - 65, s.z - 75, 0);
        mobj_spawn(MOBJ_TYPE_COASTER_BULLET, 0, from.sx, from.sy, 0, p.scale, (f32)p.depth, 0, 0);
        thrown = true;
      }
    }
  }
  if (whoosh_near) {
    ss_crystal_hold = 1;
    // The low colour byte remembers that the sound was played on entering. The controller plays it
    // again on leaving and clears the byte.
    if ((m.color & 0xFF) == 0) {
      sound_play_by_name("sfx_coaster_whoosh", nullptr);
      m.color |= 1;
    }
  }
  // Reloaded last, after the car's sprite and the throw have used the old value. The next wait is
  // 180 to 359 frames.
  if (m.misc2 < 1) m.misc2 = 180 + game_rand() % 180;
}

// Steers one rider and moves the shot, then tests a landed shot against the cars drawn earlier in
// the frame. The balloons and pies read the same fmisc2 and target later through landed_shot_near.
void rider_step(i32 k, i32 c_active, i32 k_rank, mobj_t& m, car_view_t cars[3], bool* laser) {
  trovak_t& t = *trovak_player_at(k);
  const player_t& p = s_players[k];
  const i32 colour = ss_colour_index(t.type);
  // A reference, so a target stored further down is already the one used for drawing and for the
  // hit test in this call.
  const ss_point2_t& target = coaster_ride_targets[k];
  // Cleared at the start of each step, so a landing lasts for one frame unless it is set again
  // below.
  t.fmisc2 = 0;
  // Steering.
  if (p.held[PLAYER_ACTION_LEFT]) t.x -= 4;
  if (p.held[PLAYER_ACTION_RIGHT]) t.x += 4;
  if (p.held[PLAYER_ACTION_UP]) t.y -= 4;
  if (p.held[PLAYER_ACTION_DOWN]) t.y += 4;
  t.x = t.x < 48 ? 48 : t.x > 432 ? 432 : t.x;
  t.y = t.y < 48 ? 48 : t.y > 222 ? 222 : t.y;
  // The super laser.
  if (p.pressed[PLAYER_ACTION_Y] && player_get_super(k) >= (f32)SUPER_FULL) {
    t.inv = SUPER_LASER_FRAMES;
    player_set_super(k, 0);
    sound_play_by_name("sfx_super_laser_start", nullptr);
  }
  if (t.inv > 0) {
    // Spreads the starting points along the bottom edge by rank: with two riders they are at x 192
    // and 240.
    const ss_point2_t start = {240 - 24 * (f32)c_active + 48 * (f32)k_rank, 270};
    ss_draw_mega_ring({t.x, t.y}, &start, colour, k);
    t.inv -= 1;
    t.fmisc1 = 0.9f;
    // The laser lands in each frame at the crosshair itself, with no flight time.
    t.fmisc2 = 1;
    coaster_ride_targets[k] = {t.x, t.y};
    *laser = true;
  } else {
    // A fresh press fires at once, even during the cooldown, and replaces a shot still in flight.
    // Holding the button fires again when the 20 frames are over.
    if (p.pressed[PLAYER_ACTION_X] || (p.held[PLAYER_ACTION_X] && t.next_fire <= 0)) {
      sound_play_by_name("sfx_laser_single_shot", nullptr);
      t.next_fire = FIRE_COOLDOWN;
      // The target is fixed when firing; moving the crosshair afterwards does not bend the shot.
      coaster_ride_targets[k] = {t.x, t.y};
      t.vx = 240;
      t.vy = 270;
      t.fmisc1 = 0;
    }
    if (t.next_fire > 0) t.next_fire -= 1;
    if (t.fmisc1 < 1) {
      static const char* const shots[6] = {
          "props/rollercoaster/bullet_red",  "props/rollercoaster/bullet_blue",   "props/rollercoaster/bullet_black",
          "props/rollercoaster/bullet_pink", "props/rollercoaster/bullet_yellow", "props/rollercoaster/bullet_green"};
      const f32 s = ss_lerp(4.25f, 1.2f, t.fmisc1);
      ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, sprite(shots[colour]), SCREEN_LAYER, 900,
                            ss_lerp(t.vx, target.x, t.fmisc1), ss_lerp(t.vy, target.y, t.fmisc1),
                            fmodf(60 * frame_f() + 3735 * (f32)k, 360), s, s, 0, 0, WHITE);
      // Seven steps of 0.15 take the flight from 0 past 0.95, the firing frame being the first, so
      // a shot lands in its seventh frame.
      t.fmisc1 += 0.15f;
      if (t.fmisc1 > 0.95f) t.fmisc2 = 1;
    }
  }
  char name[48];
  snprintf(name, sizeof name, "props/rollercoaster/crosshair_%s", k_colour_words[colour]);
  ss_draw_screen_sprite_ex(SCREEN_QUEUE, ss_sprite_bank, sprite(name), SCREEN_LAYER, 901, t.x, t.y, 10, 10, 0, 1, 1,
                           0, 0, WHITE);
  if (t.fmisc2 == 0) return;
  // A landed shot on a car that still has hit points.
  for (i32 car = 0; car < 3; ++car) {
    const car_view_t& v = cars[car];
    i32& hp = car_health(m, car);
    // The hit points are tested again because another rider may have emptied this car earlier in
    // the frame.
    if (!v.shown || hp <= 0) continue;
    // The box grows with the car on the screen: at scale 0.5 it reaches 25 to each side and 50 up
    // from the car's foot.
    if (target.x < v.sx - 50 * v.scale || target.x > v.sx + 50 * v.scale) continue;
    if (target.y < v.sy - 100 * v.scale || target.y > v.sy) continue;
    boss_recoil_x = 3;
    hp -= 1;
    t.fmisc1 = 1;
    effect_bullet(BULLET_EXPLOSION, v.x, v.y, v.z, 0, 1);
    if (hp == 0) {
      ss_add_score(k, 25);
      const f32 vx = -10 + 20 * game_randf();
      // The car's slice travels in the last argument, from where the falling grell starts its own
      // way along the track.
      mobj_spawn(MOBJ_TYPE_GRELL_TRACK, 0, 0, 0, 0, vx, -22, 0, v.slice);
    } else {
      ss_add_score(k, 5);
    }
    // Hits made by the super laser do not refill its own meter.
    if (t.inv <= 0) player_add_super(k, 4);
    // One landing damages one car, the first that matches in the order 0, 1, 2.
    break;
  }
}

}  // namespace

// Has to run before the controller's first update, because ride_state_restore writes these copies
// back over the brawler's block.
void coaster_ride_capture() {
  memset(coaster_ride_crosshairs, 0, sizeof coaster_ride_crosshairs);
  memset(coaster_ride_targets, 0, sizeof coaster_ride_targets);
  for (i32 k = 0; k < (i32)PLAYER_COUNT; ++k) {
    const u32 c = s_players[k].colour;
    if (c >= COASTER_RIDERS) continue;
    const u64 v = coaster_rider_get(k);
    const u32 lo = (u32)v, hi = (u32)(v >> 32);
    memcpy(&coaster_ride_crosshairs[c].x, &lo, 4);
    memcpy(&coaster_ride_crosshairs[c].y, &hi, 4);
  }
  const coaster_phase_t& ph = s_coaster.phase;
  // A phase number beyond the finisher is replaced by 0 and not carried through the ride.
  coaster_ride_phase = ph.phase <= COASTER_PHASE_FINISHER ? (i32)ph.phase : 0;
  coaster_ride_phase_timer = ph.phase_timer;
  coaster_ride_grells_spawned = ph.grells_spawned;
  coaster_ride_grells_defeated = ph.grells_defeated;
  coaster_ride_grell_quota = ph.grell_quota;
}

// The order inside one update matters: distance and timers move first, draw_track then fills in
// the cars' screen places, and the riders shoot at those places last.
MOBJ_BEHAVIOUR(mobj_coaster_track) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  ride_state_restore();
  // Lowered here and raised again by draw_track while a special section is near, so code that runs
  // afterwards sees this frame's answer.
  ss_crystal_hold = 0;
  if (m.state == 1) {
    m.color &= 0xFFFFFF00u;
    sound_play_by_name("sfx_coaster_loop", nullptr);
    const f32 bx[4] = {400, -400, 500, -500}, by[4] = {0, 0, 220, 220}, bz[4] = {0, 0, 100, 100};
    // The three offsets travel in the speed words; the balloon record sorts them out in its own
    // set-up.
    for (i32 k = 0; k < 4; ++k) mobj_spawn(MOBJ_TYPE_BALLOON_TRACK, 0, 0, 0, 0, bx[k], by[k], bz[k], 0);
    m.state = 2;
    s_mcam[0].offset_z = 20;
    m.vz = 0;
    hud_set_visible(1);
    boss_recoil_x = boss_recoil_y = ss_shot_vz = 0;
    m.x = 0;
    m.tx = 240;
    m.misc5 = m.misc6 = m.misc7 = CAR_HEALTH;
    m.misc8 = 0;
    m.misc2 = 180 + game_rand() % 180;
    m.y = 200;
    m.ty = 800;
    for (i32 k = 0; k < TROVAK_SLOTS && k < (i32)PLAYER_COUNT; ++k) {
      if (trovak_player_at(k)->active) crosshair_restore(k, *trovak_player_at(k));
    }
  } else if (m.state == 2) {
    m.state = 3;
    for (i32 k = 0; k < TROVAK_SLOTS && k < (i32)PLAYER_COUNT; ++k) {
      // Done in the second update: 1 means that no shot is in flight.
      trovak_player_at(k)->fmisc1 = 1;
      trovak_player_at(k)->inv = 0;
    }
  }
  if (frame_now() % 50 == 0) mobj_spawn(MOBJ_TYPE_COASTER_FIREWORKS, 0, 0, 0, 0, 0, 0, 0, 0);
  for (i32 k = 0; k < TROVAK_SLOTS && k < (i32)PLAYER_COUNT; ++k) {
    trovak_t& t = *trovak_player_at(k);
    // Stores the crosshair as it stands before this frame's steering.
    if (t.active) crosshair_keep(k, t.x, t.y);
    // Revives a rider whose lives are not used up. The wait is tested before it is counted down,
    // so a wait of 120 ends after 120 updates and the health returns in the next one.
    if (t.active && !ss_player_is_out(k) && player_get_health(k) <= 0 && t.respawn <= 0) {
      player_set_health(k, 100);
      player_set_super(k, 0);
    }
    if (t.respawn > 0) t.respawn -= 1;
  }
  if (m.misc5 <= 0 && m.misc6 <= 0 && m.misc7 <= 0) {
    // With all three cars empty misc8 counts to 480, then the cars are refilled. A value outside
    // the range refills them at once.
    if (m.misc8 >= 0 && m.misc8 < CARS_BACK_FRAMES) {
      m.misc8 += 1;
    } else {
      m.misc5 = m.misc6 = m.misc7 = CAR_HEALTH;
      m.misc8 = 0;
      m.misc2 = 0;
    }
  }
  s_mcam[0].offset_z += 0.5f * cosf(m.y / 32);
  m.vz += 0.25f * cosf(m.y / 16);
  const f32 c = turn_now(), h = climb_now();
  // The sideways drift of the sky: with c and h both at 0.1 it is 0.1 * 15.2 = 1.52 per frame.
  const f32 ride = c * (20 - 48 * h);
  m.x += ride;
  m.tx += 1.3f * ride;
  m.vy += 0.7f * ride;
  // The climb changes the speed. As h stays within 0.2 of zero, the ride gains between 4.5 and
  // 10.9 units per frame and does not run backwards.
  m.y += 7.7f - 16 * h;
  draw_sky(m, c, h);
  // The throw timer runs from 1 up between frames; a damaged one restarts.
  m.misc2 = (m.misc2 < 1 ? 1 : m.misc2) - 1;
  i32 explosion_slice = -1;
  if (m.misc8 > 0 && frame_now() % 5 == 0) {
    // Picks one of the 50 slices from the train's start onwards. If the start lies outside the
    // track, 600 or more is used, which matches no slice; the test also keeps the cast in range.
    explosion_slice = game_rand() % 50 + (m.ty > -(f32)SLICES && m.ty < (f32)SLICES ? (i32)m.ty : SLICES);
  }
  car_view_t cars[3] = {};
  draw_track(m, explosion_slice, cars);
  // The ride ends in the last 100 units before a special section. The first such stretch past
  // 24000 runs from 26900 to 27000, and at no more than 10.9 units per frame it cannot be jumped
  // over.
  if (m.state != 4 && m.y > (f32)RIDE_END_DISTANCE && fmodf(m.y, (f32)SECTION_PERIOD) > (f32)(SECTION_PERIOD - 100)) {
    ss_loop_channel_release(&ss_flyer_laser_voice);
    game_set_mode(GAME_MODE_BRAWLER, BRAWLER_COASTER_LEVEL, 0, 60);
    // State 4 keeps the change of mode from being asked for again in later updates.
    m.state = 4;
  }
  for (f32* v : {&boss_recoil_x, &boss_recoil_y, &ss_shot_vz}) {
    if (*v > 0) *v -= 1;
  }
  const i32 overlay = sprite("coaster/rail_00", 4);
  if (overlay >= 0) {
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, overlay, 0, 950, 240, 135, 0, 1.6f, 1.6f, 0, 0, WHITE);
  }
  // The riders are counted before any is stepped, because the laser's starting point depends on
  // the total.
  i32 active = 0;
  for (i32 k = 0; k < TROVAK_SLOTS && k < (i32)PLAYER_COUNT; ++k) active += rider_active(k) ? 1 : 0;
  bool laser = false;
  for (i32 k = 0, rank = 0; k < TROVAK_SLOTS && k < (i32)PLAYER_COUNT; ++k) {
    if (!rider_active(k)) continue;
    rider_step(k, active, rank++, m, cars, &laser);
  }
  // Runs after all riders, as one running laser is enough to keep the shared loop playing.
  laser_loop_update(laser);
  if (ss_crystal_hold == 0 && (m.color & 0xFF) != 0) {
    sound_play_by_name("sfx_coaster_whoosh", nullptr);
    m.color &= 0xFFFFFF00u;
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_grell_track) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.vr = 0;
    m.misc5 = game_rand() % 2;
    sound_play_by_name("sfx_grell_vox_fall", nullptr);
  }
  // x and y are offsets from the track, not places in the world, and r is the slice the grell has
  // reached.
  m.vx *= 0.985f;
  m.x += m.vx;
  m.vy += 0.78f;
  m.y += m.vy;
  m.vr += 0.1f;
  // The approach gets 0.1 slices per frame faster: from slice 300 the grell passes slice 0 in its
  // 77th update, unless it has fallen more than 2000 first.
  m.r -= m.vr;
  if (m.r < 0 || m.y > 2000) {
    mobj_clear(slot);
    return false;
  }
  const slice_t s = slice_at(m.r);
  ss_draw_scaled_sprite(ss_sprite_bank, sprite("coaster/grell_car_dead_02", m.misc5 == 1 ? 1 : 0), 1, 0, s.x + m.x,
                        s.y, s.z + m.y, 128, 128, 256, 256, WHITE, EFFECT_FOG, 0, 0, 0);
  return true;
}

namespace {

// A firework piece drawn three times side by side in the sky.
void sky_dot(const mobj_t& m, f32 scale, u32 colour) {
  // One step short of the third sky layer's depth, which is drawn at the same base plus 10.
  const f32 depth = 16373 - 0.2f * ss_draw_distance + 9;
  const f32 off = fmodf(m.vy, 960.0f);
  for (i32 k = -1; k <= 1; ++k) {
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 2, depth_key(depth),
                          m.x + off + 960.0f * (f32)k, m.y, 0, scale, scale, 0, 0, colour);
  }
}

// The same rate as the third sky layer, so the fireworks stay in place against it.
void sky_scroll(mobj_t& m) { m.vy += 0.7f * turn_now() * (20 - 48 * climb_now()); }

i32 fader(f32 x, f32 y, f32 scroll, u32 colour, i32 health) {
  const i32 f = mobj_spawn(MOBJ_TYPE_COASTER_FIREWORKS_FADER, health, x, y, 0, 0, scroll, 0, 0);
  if (f >= 0) {
    s_mobj[f].color = colour;
    // Setting state 2 skips the record's own set-up. The colour is written here because the spawn
    // call takes none.
    s_mobj[f].state = 2;
  }
  return f;
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_coaster_fireworks) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.x = (f32)(game_rand() % 960);
    m.y = 270 + (f32)(game_rand() % 180);
    m.ty = -8;
    m.tx = 0;
  }
  sky_scroll(m);
  if (m.state == 2) {
    m.y += m.ty;
    m.ty *= 0.97f;
    const f32 dx = -1 + 2 * game_randf(), dy = -1 + 2 * game_randf();
    const u32 cc = (u32)(55 + game_rand() % 55);
    fader(m.x + dx, m.y + dy, m.vy, cc | cc << 8 | 0xFF000000u, 150);
    sky_dot(m, m.tx + 0.015f, WHITE);
    // The rise slows by 3 percent per frame from 8, so the burst comes after 144 updates and about
    // 263 pixels higher. Starting at 270 to 449, it ends up between about 7 and 186.
    if (fabsf(m.ty) < 0.1f) {
      const i32 n = 5 + game_rand() % 10;
      const u32 colour = k_hero_rgba[game_rand() % 6];
      // Drawn once per burst, so the whole burst is large or small; each star adds its own smaller
      // share.
      const f32 s = game_randf();
      for (i32 j = 0; j < n; ++j) {
        const f32 speed = 0.6f + s + 0.8f * game_randf();
        // The star's speed goes in vx, the current scroll in vy and its direction in r, spaced
        // evenly around the circle.
        const i32 star = mobj_spawn(MOBJ_TYPE_COASTER_FIREWORKS_SPARKLES, 0, m.x, m.y, 0, speed, m.vy, 0,
                                    6.28f * (f32)j / (f32)n);
        if (star >= 0) s_mobj[star].color = colour;
      }
      m.tx = 0.4f;
      m.state = 3;
    }
    return true;
  }
  sky_dot(m, m.tx + 0.015f, WHITE);
  // The flash shrinks from 0.4 by 40 percent per update and falls below 0.05 in the fifth.
  m.tx *= 0.6f;
  if (m.tx < 0.05f) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_coaster_fireworks_sparkles) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.ty = 0.001f;
  }
  sky_scroll(m);
  m.x += m.vx * cosf(m.r);
  m.y += m.vx * sinf(m.r) + m.ty;
  m.vx *= 0.98f;
  // The downward pull grows by 5 percent per frame while the outward speed fades by 2 percent, so
  // stars fly out straight and then sag. One with speed 1 lasts about 114 updates.
  m.ty *= 1.05f;
  sky_dot(m, 0.025f, m.color);
  // A fader is left behind in each update, and together these form the star's tail.
  fader(m.x, m.y, m.vy, m.color, 255);
  if (m.vx < 0.1f) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_coaster_fireworks_fader) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  sky_scroll(m);
  m.x += m.vx * cosf(m.r);
  m.y += m.vx * sinf(m.r) + m.ty;
  // Health is both the opacity and the size here. Losing 5 per update, a dot that starts at 255 is
  // drawn 51 times and one at 150 is drawn 30 times.
  const i32 a = m.health < 0 ? 0 : m.health > 255 ? 255 : m.health;
  const u32 colour = game_rand() % 16 == 0 ? WHITE : ((m.color & 0x00FFFFFFu) | (u32)a << 24);
  sky_dot(m, 0.025f * (f32)a / 255, colour);
  if (m.health < 6) {  // below 1 once it has lost this frame's 5
    mobj_clear(slot);
    return false;
  }
  m.health -= 5;
  return true;
}

namespace {

// Whether a landed shot of an active player lies within `radius` of (x, y);
// the player's slot, -1 for none.
i32 landed_shot_near(f32 x, f32 y, f32 radius) {
  // Does not use the shot up: one landing can count for several objects in the same frame. If
  // several riders qualify, the lowest slot gets the points.
  for (i32 k = 0; k < TROVAK_SLOTS && k < (i32)PLAYER_COUNT; ++k) {
    const trovak_t& t = *trovak_player_at(k);
    if (!rider_active(k) || t.fmisc2 == 0) continue;
    const f32 dx = coaster_ride_targets[k].x - x, dy = coaster_ride_targets[k].y - y;
    if (dx * dx + dy * dy < radius * radius) return k;
  }
  return -1;
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_balloon_track) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    // The spawn offsets are set aside because vy and vz get other uses below; they are needed
    // again for the restart after a fall.
    m.fmisc3 = m.vz;
    m.fmisc2 = m.vy;
    m.state = 2;
    m.r = m.fmisc3 - 200;
    m.vz = 6.28f * game_randf();
    // Both counters have to go below 0, so it takes three balloon pops or three body hits to bring
    // the grell down.
    m.health = 2;
    m.misc4 = 2;
    m.vr = 280;
    m.vy = -160;
    m.tr = -300;
    m.misc6 = 0;
    m.misc8 = 180 + game_rand() % 180;
    m.misc1 = 0;
    m.tz = 0;
  }
  const f32 turn = turn_now();
  if (m.state == 2) {
    m.x = m.vx;
    m.y = m.vy + 80 * cosf(frame_f() / 35) + m.fmisc2;
    // Closes 1/128 of the gap to slice 280 plus a sway. While r is still negative, slice_at holds
    // the grell at the first slice.
    m.r += (m.vr + m.tr - m.r) / 128;
    m.tr += 3 * cosf(m.vz);
    m.vz += 0.02f;
    // The sway is damped except for the 30 updates after a hit, so a hit makes the grell drift
    // more.
    if (m.misc6 <= 0) m.tr *= 0.94f;
    if (m.misc6 > 0) m.misc6 -= 1;
  } else {
    m.tz += 0.675f;
    m.y += m.tz;
    if (m.y > 1000) {
      // A grell that has fallen out of view is reused: with its offsets put back, state 1 runs the
      // whole set-up again in the next update.
      m.state = 1;
      m.vy = m.fmisc2;
      m.vz = m.fmisc3;
      return true;
    }
  }
  const slice_t s = slice_at(m.r + 1);
  const f32 gx = s.x + m.x, gz = s.z - m.y;
  const i32 effect = m.state == 3 ? EFFECT_FOG : EFFECT_PLAIN;
  const bool throw_near = m.r > 250 && m.misc8 >= 6 && m.misc8 <= 24;
  const bool throw_now = m.r > 250 && m.misc8 >= 0 && m.misc8 <= 5;
  const i32 grell = m.state == 3 ? sprite("grells/clown/knockdown_03", (frame_now() / 4) % 3)
                                 : sprite("grells/clown/balloon_01", throw_now ? 5 : throw_near ? 4 : (frame_now() / 16) % 4);
  ss_draw_scaled_sprite(ss_sprite_bank, grell, 1, -3.5f * turn, gx, s.y, gz, 416, 416, 832, 832, WHITE, effect, 0, 0, 0);
  const i32 held = m.health < 0 ? 0 : m.health > 2 ? 2 : m.health;
  // While popping, misc1 runs from 1 to 16 and picks four pictures: with held at 2 and misc1 at 9
  // the offset is 16 + 4 + 2 = 22.
  const i32 balloons = m.misc1 > 0 ? 8 * held + 4 + (m.misc1 - 1) / 4 : 8 * held + (frame_now() / 5) % 4;
  if (m.state == 2) {
    ss_draw_scaled_sprite(ss_sprite_bank, sprite("props/balloons/balloons_1_01", balloons), 1, -3.5f * turn, gx, s.y,
                          gz, 416, 431.6f, 832, 832, WHITE, effect, 0, 0, 0);
  }
  if (m.misc1 >= 16) {
    // The balloon is counted as lost when its picture run ends, not when the shot lands.
    m.misc1 = 0;
    m.health -= 1;
  } else if (m.misc1 > 0) {
    m.misc1 += 1;
  }
  // A timer outside 1 to 359 is treated as 1, so it reaches 0 now and is reloaded below.
  m.misc8 = (m.misc8 < 1 || m.misc8 > 359 ? 1 : m.misc8) - 1;
  if (m.state == 2 && m.r > 250 && ss_crystal_hold == 0) {
    // The pie leaves during the last throw picture, and not while a special section is near.
    if (m.misc8 == 3) {
      const mcam_projection_t p = mcam_project(0, gx, s.y, gz - 32, 0);
      mobj_spawn(MOBJ_TYPE_COASTER_BULLET, 0, p.sx, p.sy, 0, p.scale, (f32)p.depth, 0, 0);
    }
  }
  if (m.misc8 < 1) m.misc8 = 180 + game_rand() % 180;
  if (m.state != 2) return true;
  // Landed shots: every frame, or every fifth during a super laser.
  bool laser = false;
  for (i32 k = 0; k < TROVAK_SLOTS && k < (i32)PLAYER_COUNT; ++k) laser = laser || trovak_player_at(k)->inv > 0;
  if (laser && frame_now() % 5 != 0) return true;
  const mcam_projection_t body = mcam_project(0, gx, s.y, gz, 0);
  const mcam_projection_t top = mcam_project(0, gx, s.y, gz - 250, 0);
  // The balloons are tested 250 above the body and come before it. While one is popping they
  // cannot be hit, and the shot may count for the body.
  i32 k = m.misc1 == 0 ? landed_shot_near(top.sx, top.sy, 40) : -1;
  if (k >= 0) {
    sound_play_by_name("sfx_grell_balloon_pop", nullptr);
    m.misc1 = 1;
    ss_add_score(k, 50);
    player_add_super(k, 4);
    effect_bullet(BULLET_EXPLOSION, gx, s.y, gz - 250, 0, 1);
    m.misc6 = 30;
  } else if (m.misc4 >= 0 && (k = landed_shot_near(body.sx, body.sy, 40)) >= 0) {
    sound_play_by_name("sfx_grell_impact_bullet", nullptr);
    m.misc4 -= 1;
    ss_add_score(k, 10);
    player_add_super(k, 4);
    effect_bullet(BULLET_EXPLOSION, gx, s.y, gz, 0, 1);
    m.misc6 = 30;
  }
  if (m.health < 0 || m.misc4 < 0) {
    if (m.misc4 < 0) sound_play_by_name("sfx_grell_vox_fall", nullptr);
    m.state = 3;
    m.tz = 0;
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_coaster_bullet) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const bool first = m.state == 1;
  if (first) {
    // vx arrives as the thrower's screen scale and vy as its depth, not as speeds.
    m.vx *= 0.24f;
    m.tx = 80 + 320 * game_randf();
    m.ty = 80 + 110 * game_randf();
    const mcam_projection_t cam = mcam_project(0, s_mcam[0].x, s_mcam[0].y, 0, 0);
    // A farther throw flies at a higher rate: a depth gap of 600 with a draw distance of 1200 adds
    // 0.005 of the path per frame.
    m.fmisc2 = fabsf((m.vy - (f32)cam.depth) / fmaxf(ss_draw_distance, 1)) / 100;
    m.r = 0;
    m.vz = -5;
    m.misc8 = 1;
    m.fmisc3 = 0;
    m.misc5 = 0;
    m.state = 2;
  }
  const f32 s = ss_lerp(m.vx, 0.4f, m.r);
  // Swells the pie over the last tenth of the way: 0.6 at 0.95 and 1.2 on arrival.
  const f32 g = m.r > 0.9f ? 12 * (m.r - 0.9f) : 0;
  f32 px = ss_lerp(m.x, m.tx, m.r), py = ss_lerp(m.y, m.ty, m.r) + m.fmisc3;
  if (m.state == 2) {
    // vz starts at -5 and gains 0.08 per frame, so the path rises above the straight line first
    // and then sinks.
    m.fmisc3 += 0.5f * m.vz;
    m.vz += 0.08f;
    const f32 depth = ss_lerp(m.vy - 1000, 16384 - ss_draw_distance - 1000, m.r);
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, sprite("props/balloons/flying_pie_01", (frame_now() / 4) % 4),
                          EFFECT_PLAIN, depth_key(depth), px, py, 0, 8 * (s + 0.35f * g), 8 * (s + 0.35f * g), 0, 0,
                          WHITE);
    // The radius follows the drawn size: with s at 0.4 and no swelling it is about 65 pixels.
    const i32 k = landed_shot_near(px, py, 148 * 1.1f * (s + 0.35f * g));
    if (k >= 0) {
      const f32 angle = ss_random_quarter_turn();
      bullet_fire(BULLET_EXPLOSION_SCREEN, angle, px, py, 0, 0, 0, 0, 1.5f, -1);
      sound_play_by_name("sfx_explosion_sharp_short", nullptr);
      ss_add_score(k, 1);
      mobj_clear(slot);
      return false;
    }
    // Progress feeds on itself, so the pie speeds up. The constant gets it going from 0.
    m.r += m.r / 80 + 0.0015f + m.fmisc2;
    if (m.r >= 1) {
      m.state = 3;
      m.r = 1;
    }
  } else {
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, sprite("fx/impacts/fx_hit_small_01_02", m.misc5 / 6),
                          EFFECT_PLAIN, 1000, px, py, 0, 2, 2, 0, 0, WHITE);
    s_mcam[0].offset_x = -10 + 20 * game_randf();
    // A count outside its range jumps to 20, which ends the splash in this same update.
    m.misc5 = m.misc5 < 0 || m.misc5 >= 20 ? 20 : m.misc5 + 1;
    if (m.misc5 >= 20) {
      sound_play_by_name("sfx_explosion_sharp_long", nullptr);
      // Undoes the shake; without it the camera would stay shifted when the pie is gone.
      s_mcam[0].offset_x = 0;
      for (i32 k = 0; k < TROVAK_SLOTS && k < (i32)PLAYER_COUNT; ++k) {
        if (!rider_active(k)) continue;
        // The pie hurts all active riders, not just one. The wait set below is what the controller
        // counts down before reviving a rider.
        trovak_hurt(k, 2);
        if (player_get_health(k) <= 0) {
          trovak_lose_life(k);
          trovak_player_at(k)->respawn = 120;
        }
      }
      mobj_clear(slot);
      return false;
    }
  }
  // Removal of a pie that left the screen.
  px -= s_mcam[0].offset_x * s;
  const bool off_x = px < 0 || px > SCREEN_W, off_y = py < 0 || py > SCREEN_H;
  // In the first half of its flight a pie is dropped once it leaves by the side. In its first
  // update, or near a special section, it goes at any point if it is outside in both directions.
  if ((m.r < 0.5f && off_x) || ((first || ss_crystal_hold) && off_x && off_y)) {
    m.misc8 = 0;
    mobj_clear(slot);
    return false;
  }
  return true;
}
