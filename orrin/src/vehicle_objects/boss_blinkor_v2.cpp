// The cockpit boss fight (22, boss_blinkor_v2): the players box a giant boss
// from the colossar's cockpit. One of them is the pilot; the boss's health is
// a row of segments that landed punches fill, and a filled segment (or a
// pilot out of shields) hands the turn to the next player. With every
// segment filled the power sword's storm plays, the sword scene (336) hands
// over the sword, its strike starts the button mash, and the mash decides
// whether the boss is destroyed or gets away; either way the tally ends the
// stage.
//
// The record: misc1 (data0) the state of the previous frame, -1 to run the
// entry step again; misc2 (data1) the camera sequence, -1 none; misc7 (data9)
// its frame counter; fmisc1 (data4) the pilot's shields; fmisc2, fmisc3
// (data5, data6) blend parameters; misc6 (data8) the state's frame counter;
// misc5 (data7) the fist that landed this frame (1 left, 2 right); misc4 the
// finishing explosions' counter; `color` the level colour saved during the
// storm; tr the damage wobble.
//
// Every value read from a vehicle record is held to its range before it
// indexes or divides: the segment count to 3..6, the segments done to
// 0..count, the kind to 0..3 (others play kind 0), pilot slots through the
// checked player access.
#include <math.h>

#include "draw/draw_calls.h"
#include "fx/fx_bursts.h"
#include "game_common/fx_trunc.h"
#include "hud/hud.h"
#include "hud/mash_prompt.h"
#include "players/players.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/bullets.h"
#include "vehicle/level_start.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  HUD_QUEUE = 4,
  PLAIN = 1,
  SOLID = 12,
  // Boss states.
  ST_WAIT = 1,
  ST_START = 3,
  ST_IDLE = 4,
  ST_INTRO = 5,
  ST_KNOCKED_RIGHT = 10,
  ST_KNOCKED_LEFT = 11,
  ST_LEAP_A = 12,
  ST_LEAP_B = 13,
  ST_JUMP_BACK = 16,
  ST_JUMP = 17,
  ST_KNOCKED_BACK = 23,
  ST_DESTROYED = 24,
  ST_SWORD_HIT = 25,
  ST_MASH = 26,
  ST_TALLIED = 27,
  ST_BEATEN = 33,
  ST_VICTORY = 34,
  // Camera sequences.
  SEQ_NONE = -1,
  SEQ_ENTRY = 6,
  SEQ_DAMAGE = 7,
  SEQ_DAMAGE_BACK = 8,
  SEQ_PILOT = 9,
  // Attack modes.
  ATTACK_MELEE = 0,
  ATTACK_BARRAGE = 1,
  ATTACK_SWORD = 2,
  ATTACK_INTRO = 3,
  SEGMENTS_MIN = 3,
  SEGMENTS_MAX = 6,
  COMBO_WINDOW = 50,
  STORM_FRAMES = 200,
  MASH_COUNT = 20,
  MOBJ_TYPE_TALLY = 174,
  MOBJ_TYPE_COLOSSWORD = 336,
  MOBJ_TYPE_SPARK_GEN_160 = 160,
  MOBJ_TYPE_SLICED = 330,
  KIND_COUNT = 4,
};

const f32 CENTRE = 1000.0f;
const u32 WHITE = 0xFFFFFFFFu;

u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }

// The hero colours' segment colours.
const u32 k_segment_colours[VEHICLE_COLORS] = {
    0xFF2C3BEAu, 0xFFEA595Cu, 0xFF6B6566u, 0xFFEB62ECu, 0xFF5BCAE7u, 0xFF55C55Du,
};

i32 kind_of() {
  const i32 k = kx_boss_kind();
  return k >= 0 && k < KIND_COUNT ? k : 0;
}
i32 segment_count() {
  const i32 n = kx_segment_count();
  return n < SEGMENTS_MIN ? SEGMENTS_MIN : n > SEGMENTS_MAX ? SEGMENTS_MAX : n;
}
i32 segments_done() {
  const i32 d = kx_segments_done();
  const i32 n = segment_count();
  return d < 0 ? 0 : d > n ? n : d;
}
i32 wanted_segments() { return players_count_active() / 2 + 3; }

// The hero colour of player slot `slot`, 0 for a slot no player holds.
i32 colour_of(i32 slot) {
  if (slot < 0 || slot >= TROVAK_SLOTS) return 0;
  const player_t* p = player_get(slot);
  return p ? ss_colour_index((i32)p->colour) : 0;
}
bool present(i32 slot) {
  if (slot < 0 || slot >= TROVAK_SLOTS) return false;
  const player_t* p = player_get(slot);
  return p && p->joined && !ss_player_is_out(slot);
}
i32 first_present() {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    if (present(i)) return i;
  }
  return -1;
}

mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

// A frame counter one further; one a damaged record left negative or huge starts again at 0.
i32 counted(i32 c) { return c < 0 || c >= 1 << 24 ? 0 : c + 1; }
// The combo as a count, held to 0..1000.
i32 combo_count(f32 c) {
  const i32 n = fx_trunc(c);
  return n < 0 ? 0 : n > 1000 ? 1000 : n;
}

// Per-frame facts the steps share.
struct frame_t {
  i32 difficulty;
  i32 shields;  // S
  f32 p;        // progress 0..1
  i32 n;
  bool absent;
  bool segment_turn;
  f32 combo_start;
  bool shield_lost;
  f32 fist_z;  // z of the fist that landed last this frame
};

void apply_level_colour(u32 c) {
  ss_level_color = c;
  ss_overlay_from_level_color();
}

// ---- HUD ---------------------------------------------------------------------------------

void shield_pips(const mobj_t& m, const frame_t& f, bool helpers_lived) {
  if (helpers_lived || m.state == ST_INTRO || m.state == ST_SWORD_HIT || m.state == ST_MASH) return;
  if (kx_sword_phase() != 0 || ss_player_type == SS_PLAYER_COCKPIT || f.shields == 0 || s_game.cutscene_freeze) return;
  const i32 boxes = f.shields + 1;
  i32 filled = fx_trunc(m.fmisc1) + 1;
  if (kx_fight_state() == KX_FIGHT_TURN_OVER) filled = boxes;
  if (kx_swap_pending() > 0 || kx_fight_state() == KX_FIGHT_CHANGE_DUE) filled -= 1;
  const f32 x0 = 240 - 13.0f * (f32)boxes / 2;
  for (i32 i = 0; i < boxes; ++i) {
    const f32 x = x0 + 13.0f * (f32)i;
    draw_rect_outline(HUD_QUEUE, PLAIN, 20, x, 10, 10, 3, 0, rgba(128, 255, 128, 128));
    if (i < filled) draw_rect_outline(HUD_QUEUE, PLAIN, 20, x, 10, 10, 3, 1, rgba(128, 255, 128, 192));
  }
}

void pilot_row() {
  i32 m = 0;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) m += s_trovak[i].active && !ss_player_is_out(i) ? 1 : 0;
  const f32 frame = (f32)s_game.frame;
  const f32 f = (32 + 32 * cosf(frame / 2)) / 64;
  const f32 s = 1.25f + 0.25f * cosf(frame / 2);
  i32 j = 0;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    if (!s_trovak[i].active || ss_player_is_out(i)) continue;
    const i32 c = colour_of(i);
    const f32 x = 248 - 18.0f * (f32)m / 2 + 18.0f * (f32)j;
    const i32 icon = ss_bank_sprite("HUD/hicon_00", c);
    ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, icon, PLAIN, 30, x, 42, 0, 1, 1, 0, 0, WHITE);
    if (i == kx_pilot()) {
      kx_pilot_marker_target = 18.0f * (f32)j;
      const i32 glow = ss_bank_sprite("HUD/whicon_00", c);
      const u32 a = (u32)(i32)(128 * f);
      const u32 tint = rgba((u32)(i32)(25 + 100 * f), (u32)(i32)(125 + 130 * f), (u32)(i32)(25 + 100 * f), a);
      ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, glow, PLAIN, 31, x, 42, 0, s, s, 0, 0, tint);
      ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, glow, PLAIN, 31, x, 42, 0, 0.8f * s, 0.8f * s, 0, 0, WHITE);
      ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, icon, SOLID, 29, x, 42, 0, 1, 1, 0, 0, rgba(255, 255, 255, a));
    } else {
      ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, icon, SOLID, 29, x, 42, 0, 1, 1, 0, 0, rgba(0, 0, 0, 128));
    }
    j += 1;
  }
  kx_pilot_marker_x += (kx_pilot_marker_target - kx_pilot_marker_x) / 32;
}

void segment_bar(const frame_t& f) {
  const f32 w = 100 * (0.45f - 0.03f * (f32)f.n);
  const f32 l = 252 - w * (f32)f.n / 2;
  const u32 steel = rgba(236, 236, 236, 255);
  ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, ss_bank_sprite("HUD/psword_01", 0), PLAIN, 30, l - 68, 9, 0, 1, 1, 0,
                        0, steel);
  ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, ss_bank_sprite("HUD/psword_02", 0), PLAIN, 30, l + w * (f32)f.n, 9,
                        0, 1, 1, 0, 0, steel);
  const f32 r = l + w * (f32)f.n;
  draw_line(HUD_QUEUE, PLAIN, 29, l, 20, r, 20, 1, rgba(162, 163, 167, 255));
  draw_line(HUD_QUEUE, PLAIN, 29, l, 29, r, 29, 1, rgba(162, 163, 167, 255));
  draw_line(HUD_QUEUE, PLAIN, 29, l, 19, r, 19, 1, rgba(0, 0, 0, 255));
  draw_line(HUD_QUEUE, PLAIN, 29, l, 30, r, 30, 1, rgba(0, 0, 0, 255));
  const i32 done = segments_done();
  f32 meter = kx_segment_meter();
  meter = meter > 100 ? 100 : meter < 0 ? 0 : meter;
  const i32 combo = kx_combo_timer() < 0 ? 0 : kx_combo_timer() > COMBO_WINDOW ? COMBO_WINDOW : kx_combo_timer();
  for (i32 k = 0; k < f.n; ++k) {
    const f32 x = l + (f32)k * w;
    draw_rect_outline(HUD_QUEUE, PLAIN, 30, x, 20, w, 8, 0, rgba(222, 221, 228, 255));
    draw_rect_outline(HUD_QUEUE, PLAIN, 31, x + 1, 21, w - 2, 6, 0, rgba(0, 0, 0, 255));
    if (k < done) {
      draw_rect_outline(HUD_QUEUE, PLAIN, 32, x, 20, w, 8, 1, k_segment_colours[colour_of(kx_segment_pilot[k])]);
    } else if (k == done) {
      const f32 fill = w * meter / 100;
      draw_rect_outline(HUD_QUEUE, PLAIN, 32, x, 20, fill, 8, 1, k_segment_colours[colour_of(kx_pilot())]);
      draw_rect_outline(HUD_QUEUE, PLAIN, 32, x, 20, fill, 8, 1, rgba(255, 255, 255, (u32)(255 * combo / COMBO_WINDOW)));
    }
  }
  if (kx_tutorial_pointer > 0) {
    const f32 swing = 6 * cosf((f32)s_game.frame / 4);
    const i32 chevron = ss_bank_sprite("chevron_2", 0);
    const u32 green = rgba(90, 255, 0, 150);
    ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, chevron, PLAIN, 15, l - 20 - swing, 24, -90, 0.5f, 0.5f, 0, 0,
                          green);
    ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, chevron, PLAIN, 15, r + 20 + swing, 24, 90, 0.5f, 0.5f, 0, 0,
                          green);
  }
}

// ---- fight start, camera sequences -------------------------------------------------------

void fight_start(mobj_t& m, const frame_t& f) {
  kx_mash_result() = 0;
  ss_mash_progress = 0;
  ss_hit_ring_cooldown = 0;
  m.state = ST_INTRO;
  kx_attack_mode() = ATTACK_INTRO;
  m.misc2 = SEQ_NONE;
  ss_player_type = SS_PLAYER_FIRST_PERSON_V2;
  s_trovak[0].x = m.x = CENTRE;
  ss_boss_x = CENTRE;  // the cockpit keeps the colossar on the boss's line
  s_trovak[1].next_fire = 0;
  s_trovak[1].coins = 0;
  kx_combo_timer() = 0;
  kx_segment_meter() = 0;
  boss_angle_phase = 0;
  kx_fight_state() = KX_FIGHT_NORMAL;
  kx_shots = 0;
  kx_attack_timer() = 0;
  kx_charge_timer() = 0;
  s_trovak[5].next_fire = 0;
  kx_sword_timer() = 0;
  kx_sword_phase() = 0;
  kx_segments_done() = 0;
  s_trovak[0].y = m.y + 1800;
  s_mcam[0].y = s_trovak[0].y + 500;
  s_mcam[0].z = -549;
  m.fmisc1 = (f32)f.shields;
  kx_roar_meter() = 0;
  kx_cockpit_meter = 100;
  kx_swap_pending() = 0;
  for (i32 k = 0; k < SEGMENTS_MAX; ++k) kx_segment_pilot[k] = 0;
  kx_segment_count() = wanted_segments();
  kx_pilot() = first_present();
  kx_tutorial_step() = kind_of() == 1 ? 1 : 0;
  m.misc6 = 0;
}

void camera_sequence(mobj_t& m, const frame_t& f) {
  if (m.misc2 < 0) return;
  kx_power_punch = 0;
  kx_charge_timer() = 0;
  if (f.shields == 0 || (kx_tutorial_step() == 1 && m.fmisc1 <= 0)) kx_segment_meter() = 0;
  trovak_t& t = s_trovak[0];
  mcam_t& cam = active_cam();
  if (cam.x > t.x + 20) cam.x = t.x + 20;
  if (cam.x < t.x - 20) cam.x = t.x - 20;
  m.misc7 = counted(m.misc7);
  ss_player_type = SS_PLAYER_COCKPIT;
  t.x += (CENTRE - t.x) / 16;
  const i32 frames = m.misc7;
  if (m.misc2 == SEQ_ENTRY) {
    t.fmisc1 = 0;
    if (frames > 90) m.misc2 = SEQ_NONE, ss_player_type = SS_PLAYER_FIRST_PERSON_V2;
  } else if (m.misc2 == SEQ_PILOT) {
    t.fmisc1 = 1;
    if (frames > 70) m.misc2 = SEQ_NONE, ss_player_type = SS_PLAYER_FIRST_PERSON_V2;
  } else if (m.misc2 == SEQ_DAMAGE || m.misc2 == SEQ_DAMAGE_BACK) {
    t.fmisc1 = 255;
    if (frames % 5 == 0) {
      const f32 size = 2 + 2 * game_randf();
      const f32 x = cam.x - 350 + 700 * game_randf();
      const f32 z = cam.z + 60 - 200 * game_randf();
      bullet_fire(BULLET_EXPLOSION, 0, x, cam.y - 160, z, 0, t.vy, 0, size, -1);
      rumble_all_players(1);
    }
    if (m.misc2 == SEQ_DAMAGE_BACK) {
      t.y += t.vy;
      cam.y += t.vy;
      t.vy *= 0.98f;
    }
    const f32 frame = (f32)s_game.frame;
    m.tr += 0.5f;
    s_mcam[0].x += 6 * m.tr * cosf(frame / 8);
    s_mcam[0].y += 4 * m.tr * sinf(frame / 5);
    m.tr *= 0.3f;
    if (frames > 120) {
      m.misc2 = SEQ_NONE;
      ss_player_type = SS_PLAYER_FIRST_PERSON_V2;
      kx_fight_state() = KX_FIGHT_TURN_OVER;
    }
  } else {
    m.misc2 = SEQ_NONE;  // a sequence number no sequence has ends at once
  }
}

// ---- the power sword's storm -------------------------------------------------------------

void storm_burst() {
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);
  const f32 x = 480 * game_randf();
  const f32 s = 2.5f + 10 * game_randf();
  d.start_x = (i32)x, d.start_y = 0;
  d.target_x = (i32)x, d.target_y = (i32)(135 + 40 * s);
  d.heading = 90;
  fx_burst_spawn(HUD_QUEUE, 1, (i32)(15384 - 200 * s), &d);
}

void storm(mobj_t& m) {
  kx_attack_mode() = ATTACK_SWORD;
  if (s_game.frame % 2 == 0) storm_burst();
  const i32 stormy = ss_bank_sprite("backgrounds/stormy_bkg", 0);
  if (ss_background_sprite != stormy) {
    mobj_spawn(MOBJ_TYPE_SCREEN_FLASH, 0, 0, 0, 0, 0, 0, 0, 0);
    s_trovak[2].y = ss_fog_scale;
    ss_fog_scale = 0.75f;
    s_trovak[2].hit_stun = ss_background_sprite;
    ss_background_sprite = stormy;
    m.color = ss_level_color;
    apply_level_colour(rgba(1, 4, 15, 255));
  }
  if (kx_sword_timer() > 30 && (s_game.frame / 2) % 2 == 0) {
    ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, ss_bank_sprite("text/power_sword_00", 0), PLAIN, 30, 240, 135, 0,
                          1, 1, 0, 0, WHITE);
  }
  if (s_game.frame % 4 == 0) apply_level_colour(game_rand() % 4 == 0 ? WHITE : rgba(1, 4, 15, 255));
  if (ss_level_color == WHITE) {
    const f32 d = 16384 - 0.3f * ss_draw_distance;
    const u16 depth = d > 0 ? (d < 65535 ? (u16)d : (u16)65535) : (u16)0;  // NaN gives 0
    draw_rect_outline(HUD_QUEUE, PLAIN, depth, 0, 0, 480, 270, 1, rgba(255, 255, 255, 160));
  }
  kx_sword_timer() += 1;
  const f32 t = kx_sword_timer();
  if (t == (f32)STORM_FRAMES) {
    kx_intermission = 1;
    mobj_spawn(MOBJ_TYPE_COLOSSWORD, 0, 0, 0, 0, 0, 0, 0, 0);
  } else if (t == (f32)(STORM_FRAMES + 1)) {
    m.y = s_trovak[0].y - 2000;
    m.state = ST_IDLE;
  }
  if (t > (f32)STORM_FRAMES && kx_intermission == 0) {
    kx_sword_counter() = 0;
    ss_fog_scale = s_trovak[2].y;
    ss_background_sprite = s_trovak[2].hit_stun;
    apply_level_colour(m.color);
    kx_fight_state() = KX_FIGHT_NORMAL;
  }
}

// The storm's arcs and sparks around the boss.
void storm_sparks(const mobj_t& m) {
  const f32 t = m.fmisc2;
  const f32 h = -9000 * t * (1 - t);
  const i32 arcs = game_rand() % 4;
  for (i32 i = 0; i < arcs; ++i) {
    const f32 x0 = m.x - 800 + 1600 * game_randf(), y0 = m.y - 200 + 400 * game_randf();
    const f32 x1 = m.x - 120 + 240 * game_randf(), y1 = m.y - 20 + 40 * game_randf();
    const f32 z1 = h - 700 + 700 * game_randf();
    mobj_spawn(MOBJ_TYPE_SLICED, 8, x0, y0, 0, x1, y1, z1, 38.0f);
  }
  const i32 sparks = game_rand() % 2 + 1;
  for (i32 i = 0; i < sparks; ++i) {
    if (game_rand() % 2 != 0) continue;
    const f32 z = h - 700 + 700 * game_randf();
    const f32 x = m.x - 120 + 240 * game_randf();
    const f32 spread = game_randf() * (400 * fabsf(fabsf(z - h) - 350) / 350 - 200);
    const f32 y = m.y - 20 + 40 * game_randf();
    bullet_fire(BULLET_EXPLOSION_LARGE, 0, x + spread, y, z, 0, 0, 0, 0.25f + 0.5f * game_randf(), -1);
  }
}

// The attack choice the kinds share: the sword once every segment is filled,
// the strike armed after 10 frames with the sword in hand.
void attack_choice(mobj_t& m, const frame_t& f) {
  const i32 kind = kind_of();
  if (kind == 2) {
    if (kx_attack_mode() == ATTACK_INTRO) m.state = ST_INTRO, m.misc6 = 0;
    return;
  }
  if (segments_done() >= f.n && kx_fight_state() != KX_FIGHT_SWORD && kx_sword_phase() == 0 &&
      m.state == ST_IDLE) {
    sound_play_by_name("sfx_scaler_power_sword_activated", nullptr);
    kx_fight_state() = KX_FIGHT_SWORD;
    kx_sword_timer() = 0;
  }
  if (kx_fight_state() == KX_FIGHT_SWORD) storm_sparks(m);
  if (kx_sword_phase() >= 1 && kx_fight_state() != KX_FIGHT_SWORD) {
    kx_attack_mode() = ATTACK_SWORD;
    kx_sword_counter() = counted(kx_sword_counter());
    if (kx_sword_counter() > 10 && kx_sword_phase() == 1) kx_sword_phase() = 2;
  }
  if (kx_attack_mode() == ATTACK_INTRO && m.state == ST_IDLE) kx_attack_mode() = ATTACK_MELEE;
}

// ---- turns, segments ---------------------------------------------------------------------

void segment_filled(mobj_t& m, frame_t& f) {
  if (kx_segment_meter() >= 100 && kx_fight_state() == KX_FIGHT_NORMAL) {
    s_trovak[1].inv = 1;
    kx_fight_state() = KX_FIGHT_TURN_OVER;
    const i32 done = segments_done();
    if (done < SEGMENTS_MAX) kx_segment_pilot[done] = kx_pilot();
    kx_segments_done() = done + 1 > f.n ? f.n : done + 1;
    kx_segment_meter() = 0;
    mobj_spawn(MOBJ_TYPE_SCREEN_FLASH, 0, 0, 0, 0, 0, 0, 0, 0);
    m.fmisc1 = 0;
    if (f.shields > 0 && players_count_active() >= 1) {
      kx_swap_pending() = 1;
      m.state = ST_JUMP_BACK;
      m.misc1 = -1;
      f.segment_turn = true;
    }
  }
  if (kx_fight_state() == KX_FIGHT_NORMAL) s_trovak[1].inv = 0;
}

void evaluate_change(mobj_t& m, frame_t& f, i32* new_pilot) {
  kx_swap_pending() = 0;
  kx_fight_state() = KX_FIGHT_CHANGE_RUNNING;
  const i32 pilot = kx_pilot();
  const i32 old_colour = colour_of(pilot);
  const i32 next = ss_next_active_player(pilot >= 0 && pilot < TROVAK_SLOTS ? pilot : 0);
  const i32 next_colour = colour_of(next);
  *new_pilot = m.fmisc1 > 0 ? pilot : next;
  if (m.fmisc1 <= 0 || f.absent || f.segment_turn) {
    if (f.absent || f.segment_turn || (segments_done() < f.n && old_colour != next_colour)) {
      *new_pilot = next;
      m.fmisc1 = (f32)f.shields;
      kx_segment_meter() = 0;
      if (players_count_active() > 1) {
        const f32 from = f.absent ? (f32)pilot : (f32)old_colour;
        mobj_spawn(MOBJ_TYPE_CHANGE_PILOT, 0, from, (f32)next_colour, 0, (f32)pilot, (f32)next, 0, 0);
      }
    } else {
      if (present(pilot)) player_count_hit_taken(pilot);
      if (kx_fight_state() != KX_FIGHT_SWORD) kx_fight_state() = KX_FIGHT_NORMAL;
      kx_power_punch = 0;
      kx_charge_timer() = 0;
      if (f.shields > 0) {
        m.fmisc1 = (f32)f.shields;
        kx_segment_meter() = 0;
        kx_swap_pending() = 1;
      }
    }
  } else {
    if (present(pilot)) player_count_hit_taken(pilot);
    if (kx_fight_state() != KX_FIGHT_SWORD) kx_fight_state() = KX_FIGHT_NORMAL;
    kx_power_punch = 0;
    kx_charge_timer() = 0;
    if (!f.shield_lost) m.fmisc1 -= 1, f.shield_lost = true;
  }
}

void turns(mobj_t& m, frame_t& f) {
  bool evaluate = false;
  if (kx_swap_pending() > 0 && kx_sword_phase() == 0 && kx_fight_state() != KX_FIGHT_SWORD) {
    if (m.state != ST_JUMP_BACK && kx_fight_state() == KX_FIGHT_NORMAL) {
      m.state = ST_JUMP_BACK;
      m.misc1 = -1;
      kx_fight_state() = KX_FIGHT_CHANGE_RUNNING;
      evaluate = true;
    }
    f.segment_turn = true;
    if (kx_fight_state() == KX_FIGHT_NORMAL) kx_fight_state() = KX_FIGHT_CHANGE_DUE;
  }
  const bool pending = kx_swap_pending() > 0;
  if (m.state != ST_JUMP_BACK && !pending &&
      (kx_fight_state() == KX_FIGHT_TURN_OVER || f.absent || f.segment_turn)) {
    if (m.y > s_trovak[0].y - 1000 && kx_fight_state() != KX_FIGHT_CHANGE_RUNNING) {
      m.state = ST_JUMP_BACK;
      m.misc1 = -1;
    }
    boss_angle_phase = 0;
    if (kx_fight_state() != KX_FIGHT_CHANGE_RUNNING) kx_fight_state() = KX_FIGHT_CHANGE_DUE;
  }
  if (!evaluate && m.state == ST_IDLE &&
      (kx_fight_state() == KX_FIGHT_CHANGE_DUE || f.absent || f.segment_turn)) {
    evaluate = true;
  }
  i32 new_pilot = kx_pilot();
  if (evaluate) evaluate_change(m, f, &new_pilot);
  kx_pilot() = new_pilot >= -1 && new_pilot < TROVAK_SLOTS ? new_pilot : -1;
}

// ---- the states every kind shares here ---------------------------------------------------

void draw_boss(const mobj_t& m, const char* run, i32 frame) {
  ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite(run, frame), 1, 0, m.x, m.y, m.z, 400, 900, 800, 900, WHITE,
                        SS_EFFECT_FOG, 0, 0, 0);
}

// Moves toward y by a fraction of the distance.
void approach(mobj_t& m, f32 y, f32 part) { m.y += (y - m.y) * part; }

i32 state_step(mobj_t& m, i32 difficulty) {
  (void)difficulty;
  const bool entry = m.state != m.misc1;
  if (entry) m.misc6 = 0;
  m.misc6 = counted(m.misc6);
  const trovak_t& t = s_trovak[0];
  switch (m.state) {
    case ST_INTRO:
      ss_player_type = SS_PLAYER_COLOSSAR;
      approach(m, t.y - 700, 0.02f);
      draw_boss(m, "bosses/blinkor/Blinkor_V2/intro", m.misc6 / 3 % 30);
      if (m.misc6 > 90) {
        m.misc2 = SEQ_ENTRY;
        m.misc7 = 0;
        kx_cockpit_voice = sound_play_by_name("sfx_kx_cockpit_intro", nullptr);
        sound_play_by_name("sfx_kx_cockpit_whoosh", nullptr);
        return ST_IDLE;
      }
      return ST_INTRO;
    case ST_IDLE:
      m.x += m.vx;
      m.vx *= 0.7f;
      m.x += (boss_sweep_t - m.x) / 16;  // back onto the centre line
      approach(m, t.y - (kx_sword_phase() > 0 ? 320.0f : 420.0f), 0.05f);
      draw_boss(m, "bosses/blinkor/Blinkor_V2/idle", m.misc6 / 3 % 20);
      return ST_IDLE;
    case ST_KNOCKED_LEFT:
    case ST_KNOCKED_RIGHT:
    case ST_KNOCKED_BACK:
      m.x += m.vx;
      m.vx *= 0.7f;
      if (m.state == ST_KNOCKED_BACK) m.y -= 8;
      draw_boss(m, "bosses/blinkor/Blinkor_V2/hit", m.misc6 / 3 % 8);
      return m.misc6 > 20 ? ST_IDLE : m.state;
    case ST_JUMP_BACK:
      approach(m, t.y - 1200, 0.08f);
      draw_boss(m, "bosses/blinkor/Blinkor_V2/jump", m.misc6 / 3 % 10);
      return m.misc6 > 40 ? ST_IDLE : ST_JUMP_BACK;
    case ST_SWORD_HIT:
      kx_mash_glow = 50;
      ss_shake += 20;
      draw_boss(m, "bosses/blinkor/Blinkor_V2/hit", 0);
      hud_mash_start(MASH_COUNT, vec2{240, 200}, ss_mash_attack_result);
      sound_play_by_name("sfx_scaler_power_sword_impact", nullptr);
      return ST_MASH;
    case ST_MASH:
      kx_mash_glow = 50;
      ss_shake += 20;
      hud_mash_set_target(vec2{240, 135});
      draw_rect_outline(HUD_QUEUE, PLAIN, 130, 0, 0, 480, 270, 1, rgba(0, 0, 0, 180));
      draw_boss(m, "bosses/blinkor/Blinkor_V2/hit", 0);
      if (kx_mash_result() > 0) {
        m.misc6 = 0;
        kx_mash_glow = 0;
        m.misc4 = 30;
        active_cam().x = ss_boss_track;
        ss_sword_step = 0;
        ss_sword_step_frames = 0;
        if (kx_mash_result() - 1 >= players_count_active()) {
          sound_play_by_name("sfx_scaler_boss_finish", nullptr);
          return ST_DESTROYED;
        }
        return ST_BEATEN;
      }
      return ST_MASH;
    case ST_DESTROYED:
      if (m.misc4 > 0 && m.misc6 % 3 == 0) {
        m.misc4 -= 1;
        bullet_fire(BULLET_EXPLOSION, 0, m.x - 300 + 600 * game_randf(), m.y, -900 * game_randf(), 0, 0, 0,
                    2 + 3 * game_randf(), -1);
      }
      m.y -= 20;
      if (active_cam().y - m.y > ss_draw_distance / 3 && !results_active()) {
        mobj_spawn(MOBJ_TYPE_TALLY, 0, 0, 0, 0, 0, 0, 0, 0);
        return ST_TALLIED;
      }
      return ST_DESTROYED;
    case ST_TALLIED:
      m.fmisc2 = 0;
      m.misc6 = 0;
      return ST_VICTORY;
    case ST_VICTORY:
      ss_player_type = SS_PLAYER_NO_CHARACTER;
      m.fmisc2 = m.fmisc2 + 0.0025f > 1 ? 1 : m.fmisc2 + 0.0025f;
      s_mcam[1].y += (s_mcam[0].y + 746 - s_mcam[1].y) * m.fmisc2;
      s_mcam[1].z += (s_mcam[0].z - 80 - s_mcam[1].z) * m.fmisc2;
      return ST_VICTORY;
    case ST_BEATEN:
      draw_boss(m, "bosses/blinkor/Blinkor_V2/defeated", m.misc6 / 3 > 30 ? 30 : m.misc6 / 3);
      if (m.misc6 / 3 > 30) {
        m.misc6 = 91;  // held
        if (!results_active()) mobj_spawn(MOBJ_TYPE_TALLY, 0, 0, 0, 0, 0, 0, 0, 0);
      }
      if (active_cam().y < m.y + 800) s_trovak[0].y += (m.y + 800 - active_cam().y) / 80;
      return ST_BEATEN;
    default:
      return ST_IDLE;  // a state this kind does not have stands idle
  }
}

// ---- punches -----------------------------------------------------------------------------

void punches(mobj_t& m, frame_t& f) {
  trovak_t& t = s_trovak[0];
  for (i32 k = 0; k < 2; ++k) {
    if (lstate[k] == 2 && kx_power_punch) {
      lfy[k] *= 1.05f;
      t.y -= 22;
      active_cam().y += (t.y - 900 - active_cam().y) / 8;
      ss_shake = 30;
    }
  }
  for (i32 k = 0; k < 2; ++k) {
    const f32 s = k == 0 ? 1.0f : -1.0f;
    const bool fist_active = lfy[k] < -1 && lstate[k] == 2;
    const f32 fx = t.x + s * (lfx[k] + lhook[k] - lbob[k]);
    const f32 fy = t.y - ss_fist_reach + lfy[k];
    const f32 fz = t.z + 2 * cosf(ss_fist_bob_phase[k]) - 500 - 30 + lfz[k];
    const i32 st = m.state;
    if (lstate[k] != 2) kx_fist_landed[k] = 0;
    const bool unpunchable = st == ST_LEAP_A || st == ST_LEAP_B || st == ST_JUMP_BACK || st == ST_JUMP;
    if (fist_active && !unpunchable && m.misc5 != k + 1 && !kx_fist_landed[k] && fy < m.y + 200 && fabsf(fx - m.x) < 150 &&
        st >= ST_IDLE && st != ST_INTRO && st < ST_DESTROYED) {
      m.misc5 = k + 1;
      kx_fist_landed[k] = 1;  // the cockpit's fist rests at the boss's front for a few frames: one punch lands once
      sound_play_by_name("sfx_scaler_brannoc_fist_impact", nullptr);
      bullet_fire(BULLET_EXPLOSION, 0, fx, m.y + 50, fz, 0, 0, 0, 2 + game_randf(), -1);
      const i32 pilot = kx_pilot();
      if (!kx_power_punch) {
        const i32 before = kx_roar_meter() < 0 ? 0 : kx_roar_meter() > 100 ? 100 : kx_roar_meter();
        kx_roar_meter() = before + 10 > 100 ? 100 : before + 10;
        if (before < 100 && kx_roar_meter() == 100) {
          sound_play_by_name("sfx_quessa_shield_up", nullptr);
          sound_play_by_name("sfx_kx_seq_roar", nullptr);
        }
        if (present(pilot)) player_count_hit_landed(pilot);
        rumble_all_players(2);
        if (kx_combo_timer() > 0) boss_angle_phase += 1;
        m.vx = k == 0 ? 32.0f : -32.0f;
        m.state = k == 0 ? ST_KNOCKED_LEFT : ST_KNOCKED_RIGHT;
      } else {
        if (kx_super_timer() > 0) {
          kx_segment_meter() += 15;
          mobj_spawn(MOBJ_TYPE_SCREEN_FLASH, 0, 0, 0, 0, 0, 0, 0, 0);
        }
        ss_play_one_shot("sfx_explosion_a", ss_linear_db(1 - ss_distance_fade(0, m.y)));
        kx_segment_meter() += 10;
        m.state = ST_KNOCKED_BACK;
        if (kx_combo_timer() > 0) boss_angle_phase += 1;
        kx_power_punch = 0;
        kx_charge_timer() = 0;
        for (i32 i = 0; i < 3; ++i) {
          const f32 size = 2 + 4 * game_randf();
          const f32 x = m.x - 200 + 400 * game_randf();
          bullet_fire(BULLET_EXPLOSION, 0, x, m.y + 20, fz - 200 + 400 * game_randf(), 0, 0, 0, size, -1);
        }
        mobj_spawn(MOBJ_TYPE_COMBO_COUNTER, 500, t.x, t.y - 520, fz + 100, 80.0f, -0.3f, 3.0f, 2.0f);
        mobj_spawn(MOBJ_TYPE_SPARK_GEN_160, 50, fx, m.y - 10, fz, 0, 0, 0, 0);
      }
      m.misc1 = -1;
      if (kx_combo_timer() < 1) {
        kx_segment_meter() += f.difficulty == 0 ? 5 : 2;
      } else {
        if (m.health > 0) m.health -= 1;
        if (kx_tutorial_step() != 1) kx_segment_meter() += f.difficulty == 0 ? 12 : 10;
      }
      kx_combo_timer() = COMBO_WINDOW;
      mobj_spawn(MOBJ_TYPE_SPARK_GEN_160, 50, fx, m.y - 10, fz, 0, 0, 0, 0);
      f.fist_z = fz;
    }
    // The sword strike: the swing of a sword in hand that is armed.
    if (kx_sword_phase() == 2 && (m.state < ST_DESTROYED || m.state > ST_TALLIED) && m.x - t.x < 90 &&
        m.y > t.y - 400 && ss_sword_step > 0) {
      kx_mash_glow = 50;
      m.x -= 120;
      m.state = ST_SWORD_HIT;
      ss_shake += 20;
      bullet_fire(BULLET_EXPLOSION, 0, ss_boss_track, ss_boss_y - 100, ss_boss_param - 300, 0, 0, 0, 0, -1);
    }
  }
}

void combo_counters(const mobj_t& m, const frame_t& f) {
  const trovak_t& t = s_trovak[0];
  const f32 c = boss_angle_phase;
  if (c != f.combo_start && c > 0) {
    mobj_spawn(MOBJ_TYPE_COMBO_COUNTER, combo_count(c) + 1, t.x, m.y + 70, f.fist_z + 30, 40.0f, 0, 0, 1.5f);
  }
  if (c != f.combo_start && c == 0) {
    const i32 points = 150 * combo_count(f.combo_start);
    const f32 y = m.y + 25 < t.y - 340 ? m.y + 25 : t.y - 340;
    mobj_spawn(MOBJ_TYPE_COMBO_COUNTER, points, t.x, y, active_cam().z + 100, 80.0f, 0, 3.0f, 2.0f);
    if (present(kx_pilot())) ss_add_score(kx_pilot(), points);
    const i32 limit = mobj_scan_limit();
    for (i32 i = 0; i < limit; ++i) {
      if (s_mobj[i].state > 0 && s_mobj[i].type == MOBJ_TYPE_COMBO_COUNTER && s_mobj[i].vz == 0) mobj_clear(i);
    }
  }
}

}  // namespace

bool mobj_boss_blinkor_v2(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  frame_t f = {};
  f.difficulty = difficulty;
  f.shields = difficulty >= 2 ? 0 : 2;
  const bool helpers_lived =
      mobj_type_count(MOBJ_TYPE_COLOSSWORD) > 0 || mobj_type_count(MOBJ_TYPE_CHANGE_PILOT) > 0;

  if (m.state == ST_KNOCKED_BACK) {
    kx_power_chain = 0;
    kx_power_punch = 0;
    kx_charge_timer() = 0;
  }
  if (m.state == ST_DESTROYED && s_game.frame % 10 == 0 && game_rand() % 2 == 0) rumble_all_players(6);
  if (kx_tutorial_step() == 1) m.x = m.x < CENTRE - 100 ? CENTRE - 100 : m.x > CENTRE + 100 ? CENTRE + 100 : m.x;
  ss_boss_slot = slot;
  shield_pips(m, f, helpers_lived);
  if (m.state == ST_WAIT || kx_intermission != 0) return true;

  trovak_t& t = s_trovak[0];
  if (ss_player_type == SS_PLAYER_COCKPIT) t.z = 0, t.vz = 0;
  hud_set_visible(0);
  players_set_join_allowed(0);
  kx_warning_latch = 0;
  f.combo_start = boss_angle_phase;

  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    if (!present(i)) {
      s_trovak[i].active = 0;
      if (i == kx_pilot()) f.absent = true;
    }
  }
  if (kx_pilot() < 0) f.absent = true;
  s_trovak[0].active = 1;
  boss_sweep_t = CENTRE;

  if (m.state == ST_START) fight_start(m, f);
  // The counts are held to their ranges here, so nothing below indexes or divides by a damaged one.
  kx_segment_count() = segment_count();
  kx_segments_done() = segments_done();
  f.n = segment_count();
  f.p = (f32)segments_done() / (f32)f.n;

  if (!helpers_lived && m.state != ST_INTRO && m.state != ST_SWORD_HIT && m.state != ST_MASH &&
      kx_sword_phase() == 0 && ss_player_type != SS_PLAYER_COCKPIT) {
    pilot_row();
    segment_bar(f);
  }

  const f32 gap = kx_sword_phase() > 0 ? 300.0f : 400.0f;
  if (m.state != 14 && m.state != 15 && m.state != ST_JUMP_BACK && m.state != 19 && m.state != 20 &&
      t.y < m.y + gap) {
    t.y = m.y + gap;
  }
  if (kx_sword_phase() == 0 && wanted_segments() > kx_segment_count()) {
    kx_segment_count() = wanted_segments() > SEGMENTS_MAX ? SEGMENTS_MAX : wanted_segments();
    f.n = kx_segment_count();
  }
  if (kx_tutorial_step() != 2 && kx_attack_mode() == ATTACK_BARRAGE &&
      (m.state == ST_KNOCKED_RIGHT || m.state == ST_KNOCKED_LEFT)) {
    kx_attack_timer() = 0;
    kx_attack_mode() = ATTACK_MELEE;
  }
  camera_sequence(m, f);
  if (kx_fight_state() == KX_FIGHT_SWORD) storm(m);
  if (kx_fight_state() == KX_FIGHT_CHANGE_DONE && m.misc2 < 0) {
    m.misc2 = SEQ_PILOT;
    m.misc7 = 0;
    ss_player_type = SS_PLAYER_COCKPIT;
    kx_pilot_colour = colour_of(kx_pilot());
    for (i32 k = 0; k < 6; ++k) ss_cockpit_frame[k] = 0;
    kx_fight_state() = KX_FIGHT_CHANGE_CAMERA;
  } else if (kx_fight_state() == KX_FIGHT_CHANGE_CAMERA && m.misc2 < 0) {
    kx_fight_state() = KX_FIGHT_NORMAL;
  }
  segment_filled(m, f);
  attack_choice(m, f);
  turns(m, f);

  const i32 this_state = m.state;
  const i32 next = state_step(m, difficulty);
  m.misc1 = this_state;
  m.state = next;
  punches(m, f);

  // The window counts down before the combo counters look, so the frame it
  // closes in shows and scores the final combo.
  if (kx_combo_timer() > 0) {
    kx_combo_timer() -= 1;
    if (kx_combo_timer() == 0) boss_angle_phase = 0;
  }
  combo_counters(m, f);
  m.misc5 = 0;
  if (m.state != ST_JUMP_BACK && m.state != ST_JUMP && kind_of() != 3) mobj_draw_shadow(m.x, m.y, 500, 90);
  return true;
}
