// The battle-machine run that closes a chapter (334): the heroes' machines
// race side by side leftward across a rocky plain between letterbox bars,
// with rocks (337) and speed lines (338) streaming past, then break away one
// by one, and the next story level loads. Joining is shut while it runs; a
// player holding a skip flag (back or the left stick's button) ends it after
// its first 45 frames. The level change goes through the latch on both roads,
// so a run that meets another level change already begun never advances the
// story twice: it keeps running until the latch is free.
//
// The run's words: x, y, z the centre of the running group; vx, vy, vz the
// camera's start; data5 (fmisc2) the running phase; data6 (fmisc3) the
// sequence's progress; ty the breathing phase; tr a 0..1 cycle; data9
// (misc7) frames shown. Companion vehicle record 6 + colour keeps that hero's
// breakaway offset (x) and speed (vx). A rock: vx, vy its size, data2 (misc3)
// mirrored, data3 (misc4) its picture. A speed line: vx its length, vy its
// thickness, tx its speed.
#include <math.h>

#include "players/players.h"
#include "save/story.h"
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/frame_phases.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  RUNNING = 2,
  OPENING_ROCKS = 320,
  SKIP_AFTER = 45,
  PLAIN_ROWS = 140,
  STORY_STYLE = 3,
  COMPANIONS = 6,  // vehicle record 6 + colour
  ALL_HEROES = 6,
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 BLACK = 0xFF000000u;
const f32 PROGRESS_STEP = 0.0035f;
const f32 PROGRESS_END = 1.5f;
const f32 BREAKAWAY = 0.75f;
const f32 TILE = 3481.6f;
// The plain's generator is started from this same state every frame, so its
// rows keep one pattern.
const u32 PLAIN_SEED = 0x2F6B1A3Du;

mcam_t& active_camera() { return s_mcam[mcam_active_index()]; }

f32& phase_of(mobj_t& m) { return m.fmisc2; }
f32& progress_of(mobj_t& m) { return m.fmisc3; }
i32& shown_of(mobj_t& m) { return m.misc7; }

// One hero's machine in the run; its x is relative to the group's centre and
// its record's breakaway offset, y to the group's centre with the breathing g.
struct machine_t {
  const char* sprite;
  i32 colour;
  f32 scale;
  i32 frames;
  i32 dust_every;  // 0: it flies and raises no dust
  f32 dust_dx;
  f32 height;
};
const machine_t k_machines[ALL_HEROES] = {
    {"trovaks/BlackTrovak/BlackTrovak_SideRun/black_trovak_SideRun_0001", 2, 0.85f, 16, 6, -100, 0},
    {"trovaks/BlueTrovak/BlueTrovak_SideRun/BlueTrovak_SideRun_0001", 1, 0.65f, 7, 4, -100, 0},
    {"trovaks/YellowTrovak/YellowTrovak_SideRun/YTrovak_SideRun_0001", 4, 1.25f, 16, 10, -160, 0},
    {"trovaks/RedTrovak/RedTrovak_SideRun/zidu_SideRun_0001", 0, 0.75f, 16, 10, -100, 0},
    {"trovaks/PinkTrovak/PinkTrovak_SideFly/PinkTrovak_SideFly_0001", 3, 0.75f, 16, 0, 0, -400},
    {"trovaks/GreenTrovak/Skarn_SideRun/QRrun_0000", 5, 1.65f, 16, 10, -100, 0},
};

// The machine's x and y at running phase p with breathing g.
void machine_place(i32 k, const mobj_t& m, f32 p, f32 g, f32* x, f32* y) {
  switch (k) {
    case 0: *x = m.x + 540 * cosf(p + 2374) + 600, *y = m.y; break;
    case 1: *x = m.x - 700 + 400 * cosf(p + 124) + 600, *y = m.y + 100 * g; break;
    case 2: *x = m.x - 600 + 240 * cosf((p + 23124) / 2) + 600, *y = m.y + 200 * g; break;
    case 3: *x = m.x - 600 + 640 * cosf(p + 24) + 600, *y = m.y - 100 * g; break;
    case 4: *x = m.x + 10 + 440 * cosf(0.6f * (p + 24)) + 600, *y = m.y - 100 * g; break;
    default: *x = m.x - 280 + 440 * cosf(0.6f * (p + 137)) + 600, *y = m.y - 300; break;
  }
}

void machines_draw(const mobj_t& m, f32 p, f32 g) {
  const i32 heroes = s_game.num_unlocked_vigilors >= ALL_HEROES ? ALL_HEROES : ALL_HEROES - 1;
  for (i32 k = 0; k < heroes; ++k) {
    const machine_t& h = k_machines[k];
    f32 x = 0, y = 0;
    machine_place(k, m, p, g, &x, &y);
    x += s_trovak[COMPANIONS + h.colour].x;
    const f32 s = 3 * h.scale;
    const i32 frame = (i32)((s_game.frame / 2) % (u32)h.frames);
    ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite(h.sprite, frame), 1, 0, x, y, m.z + h.height, 336 * s,
                          440 * s, 650 * s, 650 * s, WHITE, 13, 0, 0, 0);
    if (h.dust_every > 0 && s_game.frame % (u32)h.dust_every == 0) {
      const f32 r = (f32)(game_rand() % 40), r2 = (f32)(game_rand() % 40);
      bullet_fire(BULLET_DUST, 0, x + h.dust_dx + r, y + 10, r2 - 24, 0, 0, 0, 0.1f, -1);
    }
  }
}

// 140 rows of five tiles under the run, each row shifted by its fraction of
// the fixed generator; the tiles repeat with the camera's x.
void plain_draw(const mobj_t& m) {
  const i32 tile = ss_sprite_cached(ss_sprite_bank, "backgrounds/trovak_intro_01");
  if (tile < 0) return;
  const f32 cam_x = active_camera().x;
  const f32 base = cam_x - fmodf(cam_x, TILE);
  u32 lcg = PLAIN_SEED;
  for (i32 j = 0; j < PLAIN_ROWS; ++j) {
    const f32 l = ss_lcg_random01(&lcg);
    for (i32 n = -3; n <= 1; ++n) {
      ss_draw_scaled_sprite(ss_sprite_bank, tile, 1, 0, 1800 * l + base + TILE * (f32)n, m.vy - 40 * (f32)j, 0,
                            1740.8f, 0, TILE, 54.4f, WHITE, 13, 0, 0, 0);
    }
  }
}

void letterbox_draw(f32 progress) {
  const ss_point3_t zero = {0, 0, 0}, bend = {0, 0, 2.5f};
  ss_point3_t curve;
  const f32 q = fminf(1, ss_bezier2(&curve, &zero, &bend, &zero, fminf(1, 0.75f * progress))->z);
  ss_letterbox_panels_draw(q, q + 0.5f, (f32)(0.5 * cos((f64)s_game.frame / 50)), BLACK, BLACK);
}

// Once the machines break away: each player's colour from the slot, and that
// hero's companion record speeding off to the left. A colour outside the
// heroes' names no companion record and is passed over.
void break_away() {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    if (!s_trovak[i].active) continue;
    const i32 colour = player_get_color(i);
    s_trovak[i].type = colour;
    if (colour < 0 || colour >= VEHICLE_COLORS) continue;
    trovak_t& c = s_trovak[COMPANIONS + colour];
    c.x -= c.vx;
    c.vx += 0.12f;
  }
}

bool skip_held() {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const player_t* p = player_get(i);
    if (p && p->joined && (p->input & (INPUT_WORD_BACK | INPUT_WORD_LEFT_STICK)) != 0) return true;
  }
  return false;
}

void spawn_rock(f32 x, f32 y) { mobj_spawn(MOBJ_TYPE_TROVAK_INTERMISSION_ROCK, 0, x, y, 0, 0, 0, 0, 0); }
void spawn_line(f32 x, f32 y, f32 z) { mobj_spawn(MOBJ_TYPE_TROVAK_INTERMISSION_SPEEDLINES, 0, x, y, z, 0, 0, 0, 0); }

void first_frame(mobj_t& m) {
  m.state = RUNNING;
  for (i32 c = 0; c < VEHICLE_COLORS; ++c) s_trovak[COMPANIONS + c].x = 0, s_trovak[COMPANIONS + c].vx = 0;
  ss_y_stop = m.y + 400;
  const mcam_t& cam = active_camera();
  m.vx = cam.x, m.vy = cam.y, m.vz = cam.z;
  progress_of(m) = 0;
  for (i32 i = 0; i < OPENING_ROCKS; ++i) {
    const f32 a = game_randf(), b = game_randf();
    spawn_rock(m.x - 8000 + 48000 * a, cam.y + 2500 - 8500 * b);
    if (s_game.frame % 12 == 0) {
      const f32 la = game_randf(), lb = game_randf(), lc = game_randf();
      spawn_line(m.x - 8000 + 48000 * la, cam.y + 500 - 8500 * lb, -3000 * lc);
    }
  }
  shown_of(m) = 0;
}

// The end of the run: the next story level through the latch. False while
// another level change holds the latch.
bool leave() {
  if (mobj_type_count(MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL) >= 1) return false;
  story_load_next_level(STORY_STYLE);
  mobj_spawn(MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL, 0, 0, 0, 0, 0, 0, 0, 0);
  mobj_census_bump(MOBJ_TYPE_DONT_LOAD_NEXT_LEVEL);
  return true;
}

}  // namespace

bool mobj_trovak_intermission(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  players_set_join_allowed(0);
  if (m.state == 1) first_frame(m);
  mcam_t& cam = active_camera();
  if (s_game.frame % 5 == 0) spawn_rock(m.x - 8000, cam.y + 2500 - 8500 * game_randf());
  if (s_game.frame % 2 == 0) {
    const f32 a = game_randf(), b = game_randf();
    spawn_line(m.x - 8000, cam.y + 500 - 8500 * a, -3000 * b);
  }

  const ss_point3_t from = {m.vx - 2000, m.vy, m.vz - 100}, over = {m.vx + 2700, m.y + 1000, m.vz - 200};
  const ss_point3_t to = {m.x - 40, m.y + 800, m.vz - 240};
  ss_point3_t at;
  ss_bezier2(&at, &from, &over, &to, progress_of(m));
  cam.x = at.x, cam.y = at.y, cam.z = at.z;
  progress_of(m) += PROGRESS_STEP;

  bool skipped = false;
  if (progress_of(m) <= PROGRESS_END) {
    const f32 g = 1.5f + 0.5f * cosf(m.ty);
    m.ty += 0.02f;
    const f32 p = phase_of(m);
    phase_of(m) += 0.01f;
    if (progress_of(m) > BREAKAWAY) break_away();
    machines_draw(m, p, g);
    plain_draw(m);
    m.x -= 30, m.vx -= 30;
    m.tr += 0.01f;
    if (m.tr > 1.0f) m.tr = 0;
    letterbox_draw(progress_of(m));
    skipped = shown_of(m) > SKIP_AFTER && skip_held();
  }
  if (shown_of(m) >= 0 && shown_of(m) < 0x7FFFFFFF) ++shown_of(m);
  // A progress no number (a damaged record) ends the run as its last frame would.
  const bool ended = !(progress_of(m) <= PROGRESS_END);
  if (!ended && !skipped) return true;
  if (leave()) {
    mobj_clear(slot);
  } else if (ended) {
    progress_of(m) = isnan(progress_of(m)) ? 0 : progress_of(m) - PROGRESS_END;
  }
  return true;
}

bool mobj_trovak_intermission_rock(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = RUNNING;
    if (game_rand() % 2 == 0) {
      m.vx = game_randf_range(120, 320), m.vy = 120;
    } else {
      m.vx = game_randf_range(500, 900), m.vy = 500;
    }
    m.misc3 = game_rand() % 2 == 0 ? 1 : 0;
    m.misc4 = game_rand() % 6;
    if (!(m.vz >= 1.0f)) m.vz = 1.0f;
  }
  if (m.x - active_camera().x > 8000) {
    mobj_clear(slot);
    return true;
  }
  const i32 frame = m.misc4 >= 0 && m.misc4 < 6 ? m.misc4 : 0;
  ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite("backgrounds/trovak_intro_rock_01", frame), 1, 0, m.x, m.y, m.z,
                        m.vx / 2, 0.75f * m.vy, m.vx, m.vy, WHITE, 13, m.misc3 == 1, 0, -80);
  mobj_move_to_lower_slot(slot);
  return true;
}

bool mobj_trovak_intermission_speedlines(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = RUNNING;
    m.vx = game_randf_range(3200, 6400);
    m.vy = game_randf_range(30, 60);
    m.tx = game_randf_range(210, 310);
  }
  m.x += m.tx;
  if (m.x - active_camera().x > 18000) {
    mobj_clear(slot);
    return true;
  }
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y, m.z, m.vx, m.vy / 2, m.vx, m.vy,
                        0x80FFFFFFu, 1, 0, 0, 0);
  mobj_move_to_lower_slot(slot);
  return true;
}
