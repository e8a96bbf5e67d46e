// The hero select of the vehicle scene (18): the heroes stand side by side on
// the headquarters' stage, each player in a slot steers a numbered marker over
// them with left and right and takes one with the menu confirm; the chosen
// hero beams away and, once everybody has chosen and the beams are gone, the
// camera turns to the map view (view 2), where the level select takes over.
//
// The record: state 1 set-up, 2 greeting, 3 running; fmisc2 (data5) the
// camera view, y and z the selection camera's offsets, misc1 (data0) the
// countdown to the hero's voice after a move, fmisc3 (data6) the line-up index
// that voice belongs to, health 13 + that index, fmisc1 (data4) the title's
// pop, misc5 (data7) the frames in view 4, r 1 when the select opens on the
// map, colour3 (the top byte of `color`) set under the online menu, ty a copy
// of y. A player's vehicle record holds the hero colour taken in `type` (-1
// none) and the pointed line-up index in `x`; `next_fire` 1 marks the frame
// the vehicle was set up for a joining player, whose press then passes.
#include <math.h>

#include "draw/draw.h"
#include "game_common/fx_trunc.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "save/story.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/vehicle_math.h"
#include "online/rollback_sound.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  SCREEN_QUEUE = 4,
  PLAIN_MATERIAL = 1,
  LINEUP_MAX = 6,
  VOICE_FIRST = 13,
  VOICE_DELAY = 35,
  TITLE_FONT = 13,
  MARKER_LAYER = 48,
  SHINE_FRAMES = 15,
  DIP_MATERIAL = 39,
};

constexpr u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }
const u32 k_white = rgba(255, 255, 255, 255);
const u32 k_black = rgba(0, 0, 0, 255);
// By hero colour: red, blue, black, pink, yellow, green.
const u32 k_hero_rgba[6] = {rgba(234, 59, 44, 255),  rgba(92, 89, 234, 255),  rgba(102, 101, 107, 255),
                            rgba(236, 98, 235, 255), rgba(231, 202, 91, 255), rgba(93, 197, 85, 255)};

// A line-up place: its hero colour, warp position (x with five and with six
// heroes), sprite, drawn x (five, six), the head point's offset from the drawn
// x and its y and z, the floor badge, and the label point.
struct lineup_row_t {
  i32 colour;
  f32 warp_x, warp_x_six, warp_y, warp_z;
  const char* sprite;
  f32 drawn_x, drawn_x_six;
  f32 head_dx, head_y, head_z;
  const char* badge;
  f32 label_x, label_y, label_z;
};
const lineup_row_t k_lineup[LINEUP_MAX] = {
    {3, 718, 718, 4935, -3, "vigilor_2", 718, 718, -23.564f, 4924, -50.667f, "symbols/fbadge_05", 709, 4932, -76},
    {1, 752, 732, 4940, -2, "vigilor_3", 752, 732, 9.556f, 4926, -62.602f, "symbols/badge_04", 754, 4916, -76},
    {0, 800, 783, 4946, -5, "vigilor_1", 800, 783, 4, 4947, -85, "symbols/badge_01", 799, 4932, -84},
    {4, 850, 833, 4940, -1, "vigilor_5", 850, 860, -0.724f, 4926, -50.379f, "symbols/badge_03", 846, 4916, -76},
    {2, 890, 890, 4935, -5, "vigilor_4", 890, 890, 20.347f, 4924, -44.73f, "symbols/badge_02", 898, 4936, -65},
    {5, 810, 810, 4948, -5, "vigilor_6", 810, 810, 0, 4936, -37, "symbols/badge_06", 822, 4936, -65},
};

// A hero's picture by hero colour: anchor and size, its reflection's anchor,
// size, height, flip and depth bias, the floor rectangle's corner offset, the
// own badge's segments and the chevron's screen offset.
struct hero_look_t {
  f32 ax, ay, w, h;
  f32 rax, ray, rw, rh, rz;
  u8 rflip;
  f32 rbias;
  f32 floor_a, floor_b;
  i32 badge_segments;
  f32 chevron_dx, chevron_dy;
};
const hero_look_t k_look[LINEUP_MAX] = {
    // red, blue, black, pink, yellow, green
    {33.23f, 70.61f, 66.46f, 74.30f, 33.23f, 70.61f, 66.46f, 74.30f, 0, 1, -30, -17, 0, 60, -7.936f, 0},
    {19.69f, 69.57f, 56.56f, 71.04f, 19.69f, 90.09f, 56.56f, 91.99f, 69.994f, 0, -35, -5, 0, 60, -19.178f, 42.089f},
    {28.74f, 69.91f, 66.28f, 74.39f, 28.74f, 69.91f, 66.28f, 74.39f, -2, 1, -38, -22, 0, 80, 17.277f, 59.162f},
    {45.32f, 75.88f, 69.99f, 78.12f, 45.32f, 151.75f, 69.99f, 156.24f, 73, 0, -38, -30, -11, 40, -23.188f, 46.957f},
    {39.25f, 71.86f, 69.66f, 72.43f, 39.25f, 143.72f, 69.66f, 144.86f, 70.994f, 0, -35, -25, 0, 80, 16.552f, 48.378f},
    {31.63f, 65.37f, 63.26f, 75.76f, 31.63f, 130.74f, 63.26f, 151.52f, 61.016f, 0, -30, -8, 0, 60, 19.178f, 50},
};

// The ring of the line-up as left and right walk it.
const i32 k_ring_five[5] = {0, 1, 2, 3, 4};
const i32 k_ring_six[6] = {0, 1, 2, 5, 3, 4};
// The heroes' draw order: green, red, pink, blue, black, yellow.
const i32 k_draw_order[LINEUP_MAX] = {5, 2, 0, 1, 4, 3};

// Marker offsets for n players on one hero (row n - 1).
const ss_point2_t k_marker_layout[LINEUP_MAX][LINEUP_MAX] = {
    {{0, 0}},
    {{-13, 0}, {13, 0}},
    {{-26, 0}, {0, 0}, {26, 0}},
    {{-13, -16}, {13, -16}, {-13, 0}, {13, 0}},
    {{-26, -16}, {0, -16}, {26, -16}, {-13, 0}, {13, 0}},
    {{-26, -16}, {0, -16}, {26, -16}, {-26, 0}, {0, 0}, {26, 0}},
};

// The voices the select keeps: the greeting's and one per line-up place
// (handle slots 13 to 18). Online they are virtual voices, which the saved
// states carry with the select (hero_select_voices_serialize), so that a
// rollback or a state from another machine stops the voice the others stop.
u64 s_mode_voice;
u64 s_hero_voices[LINEUP_MAX];

bool six_heroes() { return s_game.num_unlocked_vigilors == 6; }
i32 lineup_count() { return six_heroes() ? 6 : 5; }

f32 drawn_x(i32 idx) { return six_heroes() ? k_lineup[idx].drawn_x_six : k_lineup[idx].drawn_x; }
f32 warp_x(i32 idx) { return six_heroes() ? k_lineup[idx].warp_x_six : k_lineup[idx].warp_x; }

u8 colour3(const mobj_t& m) { return (u8)(m.color >> 24); }

void ease(f32* v, f32 target, f32 k) { *v += (target - *v) / k; }

// The player's pointed index: truncated and held to the line-up; negative stays negative.
i32 pointed(const trovak_t& t) {
  const i32 idx = fx_trunc(t.x);
  return idx >= lineup_count() ? lineup_count() - 1 : idx;
}

bool taken(i32 idx) { return idx >= 0 && idx < LINEUP_MAX && select_taken[idx] != 0; }

// The next place along the ring, to the left (-1) or right (+1).
i32 ring_step(i32 idx, i32 dir) {
  const i32* ring = six_heroes() ? k_ring_six : k_ring_five;
  const i32 n = lineup_count();
  i32 at = 0;
  while (at < n && ring[at] != idx) ++at;
  if (at == n) at = 0;
  return ring[((at + dir) % n + n) % n];
}

void stop_voice(u64* v) {
  if (*v) voice_stop(*v);
  *v = 0;
}

// The marker anchor of a place and the floor point's screen y: the chevron's
// position without its drop.
ss_point2_t marker_anchor(i32 act, i32 idx) {
  const lineup_row_t& row = k_lineup[idx];
  const hero_look_t& look = k_look[row.colour];
  const f32 hx = drawn_x(idx) + row.head_dx;
  const mcam_projection_t head = mcam_project(act, hx, row.head_y, row.head_z, 0);
  const mcam_projection_t floor = mcam_project(act, hx, 4936, 0, 0);
  return ss_point2_t{head.sx + look.chevron_dx, floor.sy + look.chevron_dy - 164};
}

void set_up(mobj_t& m, i32 act) {
  if (s_game.mode == GAME_MODE_ONLINE_MENU) m.color |= 1u << 24;
  s_mcam[act].z = 0;
  if (colour3(m) == 1) {
    m.r = 1;
    s_mcam[act].x = 800;
    s_mcam[act].y = 4913;
    s_mcam[act].z = -92;
    s_mcam[act].pitch = -58;
    ss_go_prompt_state = 0;
    ss_bolt_scale = 0.05f;
  }
  music_play("mus_vigilor_select");
  m.state = 2;
  m.fmisc2 = m.r == 1 ? 2 : 0;
  // A select that opens on the selection view starts with nobody chosen, not with
  // the flag an earlier select left.
  select_all_chosen = m.r == 1 ? 1 : 0;
  m.y = 0;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    s_trovak[k].type = -1;
    s_trovak[k].x = 2;
    select_taken[k] = 0;
    select_chevron_t[k] = 0;
    select_marker_pos[k] = ss_point2_t{240, -100};
    select_marker_bounce[k] = 0;
    select_marker_ease[k] = 1;
  }
}

// A move of player k to the left (-1) or right (+1) from place idx; the new place.
i32 move(mobj_t& m, i32 k, i32 idx, i32 dir) {
  const i32 count = (i32)players_get_count();
  for (i32 o = 0; o < count && o < TROVAK_SLOTS; ++o) {
    if (o != k && pointed(s_trovak[o]) == idx) select_marker_ease[o] = 5;
  }
  // Past the heroes in use, at most one lap: a loaded state may hold more players than free heroes.
  i32 to = ring_step(idx, dir);
  for (i32 lap = 1; lap < lineup_count() && players_color_in_use(k_lineup[to].colour); ++lap) to = ring_step(to, dir);
  select_chevron_t[to] = 0;
  sound_play_select_colour((u32)k_lineup[to].colour);
  select_shine[to] = 1;
  select_marker_bounce[k] = -14;
  select_marker_ease[k] = 5;
  for (i32 o = 0; o < count && o < TROVAK_SLOTS; ++o) {
    if (o != k && pointed(s_trovak[o]) == to) select_marker_ease[o] = 5;
  }
  m.misc1 = VOICE_DELAY;
  m.health = to + VOICE_FIRST;
  m.fmisc3 = (f32)to;
  player_set_color(k, k_lineup[to].colour);
  return to;
}

// Step 7: every player's pointing, confirming and moving; the joined count.
i32 players_step(mobj_t& m) {
  const i32 count = (i32)players_get_count();
  const i32 n = lineup_count();
  i32 joined = 0;
  for (i32 k = 0; k < count && k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    player_t* p = player_get(k);
    p->input_active = 1;  // a slot that dropped in on this stage reads its input from the next tick on
    i32 idx = pointed(t);
    if (idx >= 0) {
      const i32 c = k_lineup[idx].colour;
      if (players_color_in_use(c) && c != t.type) idx = idx + 1 >= n ? 0 : idx + 1;
      select_hovered[idx] = 1;
    }
    if (idx < 0) {
      idx = 0;
      for (i32 i = 0; i < n; ++i) {
        bool pointed_at = false;
        for (i32 o = 0; o < count && o < TROVAK_SLOTS; ++o) pointed_at |= o != k && pointed(s_trovak[o]) == i;
        if (!pointed_at) {
          idx = i;
          break;
        }
      }
    }
    const i32 c = k_lineup[idx].colour;
    if (p->accept_pressed && s_mcam[0].y < 5030 && t.next_fire == 0 && !p->joined) {
      player_input_reset(p);
      player_set_color(k, c);
      player_set_joined(k, 1);
      t.type = c;
      select_taken[idx] = 1;
      rumble_preset(player_get_device(k), 6);
      mobj_spawn(MOBJ_TYPE_CHARACTER_WARP, c, warp_x(idx), k_lineup[idx].warp_y, k_lineup[idx].warp_z, 0, 0, 0, 0);
    }
    t.next_fire = 0;
    joined += p->joined != 0;
    if (m.fmisc2 != 4 && p->joined && select_all_chosen && mobj_find_type(MOBJ_TYPE_CHARACTER_WARP) < 0) {
      m.fmisc2 = 2;
      sound_play_by_name("sfx_ui_map_display", nullptr);
    }
    if (m.fmisc2 != 0) {
      for (i32 o = 0; o < TROVAK_SLOTS; ++o) {
        select_chevron_t[o] = 0;
        select_marker_pos[o] = ss_point2_t{240, -10000};
        select_marker_bounce[o] = 0;
      }
    }
    if (m.misc1 > 0 && --m.misc1 == 0) {
      u64& v = s_hero_voices[(u32)(m.health - VOICE_FIRST) % LINEUP_MAX];
      stop_voice(&v);
      const i32 at = fx_trunc(m.fmisc3);
      v = sound_play_colour_variant((u32)k_lineup[at >= 0 && at < n ? at : 0].colour, "vo_morph", nullptr);
    }
    if (p->pressed_left_any && !p->joined) {
      idx = move(m, k, idx, -1);
    } else if (p->pressed_right_any && !p->joined) {
      idx = move(m, k, idx, 1);
    }
    t.x = (f32)idx;
  }
  return joined;
}

void camera_step(mobj_t& m, i32 cam) {
  mcam_t& c = s_mcam[cam];
  c.offset_z = 10;
  const i32 view = fx_trunc(m.fmisc2);
  if (view == 0) {
    if (ss_go_prompt_state == 0 || (ss_go_prompt_state == 3 && ss_bolt_scale > 1)) {
      ease(&m.y, -420, 8);
      ease(&m.z, 29, 8);
      ease(&c.pitch, -122.177f, 8);
    }
    ease(&c.y, m.y + 5430, 4);
    ease(&c.z, m.z - 15.02f, 16);
  } else if (view >= 1 && view <= 3) {
    const f32 xs[3] = {712, 800, 889};
    const f32 zs[3] = {-82, -92, -82};
    ease(&c.x, xs[view - 1], 6);
    ease(&c.y, 4913, 6);
    ease(&c.z, zs[view - 1], 6);
    ease(&c.pitch, -58, 6);
  } else if (view == 4) {
    ease(&c.x, 800, 16);
    ease(&c.y, 4900, 16);
    ease(&c.z, -74, 16);
    ease(&c.pitch, -320, 16);
    if (++m.misc5 == 30) sound_play_by_name("vo_z_good_luck", nullptr);
  } else if (view == 5) {
    ease(&c.z, 0, 16);
    ease(&c.y, 5200, 16);
    ease(&c.pitch, -171, 16);
  }
}

void draw_strip(const char* name, i32 frame, i32 mode, i32 segments, f32 x0, f32 y0, u32 alpha) {
  ss_draw_depth_strip(ss_bank_sprite(name, frame), mode, segments, x0, y0, -1, x0 + 32, y0 + 20, -1,
                      (k_white & 0x00FFFFFFu) | (alpha > 255 ? 255 : alpha) << 24, 0);
}

void draw_hero(i32 act, i32 idx) {
  const lineup_row_t& row = k_lineup[idx];
  const hero_look_t& look = k_look[row.colour];
  const bool hovered = select_hovered[idx] != 0;
  i32& frame = select_idle_frame[idx];
  if (hovered) {
    if (s_game.frame % 4 == 0 && frame < 9) frame += 1;
  } else {
    frame = 0;
    select_chevron_t[idx] = 0;
  }
  const u32 grey = hovered ? k_white : rgba(128, 128, 128, 255);
  const f32 x = drawn_x(idx), y = row.warp_y;
  if (hovered) {
    f32& t = select_chevron_t[idx];
    t = t + 0.1f > 3 ? 3 : t + 0.1f;
    f32 drop = -100;
    if (t >= 2) {
      ss_point3_t out, a{-100, 0, 0}, b{60, 0, 0}, e{0, 0, 0};
      drop = ss_bezier2(&out, &a, &b, &e, t - 2)->x;
    }
    const ss_point2_t at = marker_anchor(act, idx);
    const u32 tint = k_hero_rgba[row.colour];
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "select_chevron_f"),
                          PLAIN_MATERIAL, 50, at.x, at.y + drop, 0, 1, 1, 0, 0, tint);
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "select_chevron_e"),
                          PLAIN_MATERIAL, 49, at.x, at.y + drop, 0, 1, 1, 0, 0, tint);
  }
  char name[48];
  snprintf(name, sizeof name, "select/%s", row.sprite);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite(name, frame), 1, 0, x, y, row.warp_z, look.ax, look.ay, look.w,
                        look.h, grey, PLAIN_MATERIAL, 0, 0, row.colour == 5 ? -40.0f : -30.0f);
  snprintf(name, sizeof name, "select/reflections/rf_%s", row.sprite);
  ss_draw_scaled_sprite(ss_sprite_bank, ss_bank_sprite(name, frame), 1, 0, x, y, look.rz, look.rax, look.ray, look.rw,
                        look.rh, (grey & 0x00FFFFFFu) | 55u << 24, PLAIN_MATERIAL, 0, look.rflip, look.rbias);
  const f32 fx = x + look.floor_a, fy = y + look.floor_b;
  const i32 shine = select_shine[idx];
  if (shine > 0) {
    draw_strip("symbols/zshine_00", shine - 1, 3, 40, fx, fy, 255);
    draw_strip("symbols/badge_01", 0, 12, 40, fx, fy, (u32)(17 * (16 - shine)));
  }
  draw_strip(row.badge, 0, 1, look.badge_segments, fx, fy, hovered ? 255 : 30);
}

void markers_step(const mobj_t& m, i32 act, i32 cam) {
  if (m.fmisc2 != 0 || s_mcam[0].y >= 5030) return;
  const i32 count = (i32)players_get_count();
  i32 on[LINEUP_MAX] = {};
  for (i32 k = 0; k < count && k < TROVAK_SLOTS; ++k) {
    const i32 idx = pointed(s_trovak[k]);
    if (!player_get(k)->joined && idx >= 0) on[idx] += 1;
  }
  i32 numbered[LINEUP_MAX] = {};
  f32 lo = 1e9f, hi = -1e9f;
  bool any = false;
  for (i32 k = 0; k < count && k < TROVAK_SLOTS; ++k) {
    const i32 idx = pointed(s_trovak[k]);
    if (player_get(k)->joined || idx < 0) continue;
    const i32 n = on[idx], j = numbered[idx]++;
    const ss_point2_t anchor = marker_anchor(act, idx);
    const ss_point2_t target{anchor.x + k_marker_layout[n - 1][j].x, anchor.y + k_marker_layout[n - 1][j].y};
    ss_point2_t& pos = select_marker_pos[k];
    f32& ease_k = select_marker_ease[k];
    const f32 e = ease_k >= 1 ? ease_k : 1;  // an ease below 1 from a loaded state moves at once
    pos.x += (target.x - pos.x) / e;
    pos.y += (target.y - pos.y) / e + select_marker_bounce[k];
    if (fabsf(target.x - pos.x) < 1 && fabsf(target.y - pos.y) < 1) ease_k = 1;
    select_marker_bounce[k] = select_marker_bounce[k] + 1.3f > 0 ? 0 : select_marker_bounce[k] + 1.3f;
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, ss_bank_sprite("HUD/rs1p", k), PLAIN_MATERIAL, MARKER_LAYER,
                          pos.x, pos.y, 0, 1, 1, 0, 0, k_white);
    const lineup_row_t& row = k_lineup[idx];
    const f32 sx = mcam_project(cam, row.label_x, row.label_y, row.label_z, 0).sx;
    lo = sx < lo ? sx : lo;
    hi = sx > hi ? sx : hi;
    any = true;
  }
  if (any) ease(&s_mcam[cam].x, 790 + 0.25f * ((lo + hi) / 2 - 200), 6);
}

void title_step(mobj_t& m) {
  if (m.fmisc2 != 0) return;
  ss_point3_t out, a{1, 1, 0}, b{1.45f, 1.25f, 0}, e{1, 1, 0};
  const f32 t = m.fmisc1 < 0 ? 0 : m.fmisc1 > 1 ? 1 : m.fmisc1;
  ss_bezier2(&out, &a, &b, &e, t);
  // The colour dip across the title: a clone of the dip material for this frame's draws.
  render2d_t* r = s_draw.renderer;
  const i32 clone = r ? material_clone(r, DIP_MATERIAL) : -1;
  u16 material = PLAIN_MATERIAL;
  if (clone >= 0) {
    material_t* dip = material_get(r, (u32)clone);
    material_set_vec2(dip, "u_point_left", 0, 242);
    material_set_vec2(dip, "u_point_right", 480, 228);
    material_set_vec3(dip, "u_dip_color", 0.960784f, 0.513726f, 0.278431f);
    material = (u16)clone;
  }
  const char* text = locale_get("str_choose_your_vigilor");
  // White over its black outline, one depth key behind.
  ss_draw_centred_text(TITLE_FONT, text, 240, 244, out.x, out.y, k_white, material, 19);
  for (i32 dy = -1; dy <= 1; ++dy) {
    for (i32 dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) {
        ss_draw_centred_text(TITLE_FONT, text, 240 + (f32)dx, 244 + (f32)dy, out.x, out.y, k_black, material, 20);
      }
    }
  }
  m.fmisc1 = m.fmisc1 + 0.05f > 1 ? 1 : m.fmisc1 + 0.05f;
}

// The tilted variant's line-up: colours, places, label points and its screen and world sprites.
struct tilt_row_t {
  i32 colour;
  f32 x, y;
  f32 label_x, label_y, label_z;
};
const tilt_row_t k_tilt[5] = {
    {2, 710, 4925, 705, 4932, -78}, {4, 750, 4905, 760, 4916, -78}, {0, 800, 4936, 796, 4952, -54},
    {3, 850, 4905, 840, 4916, -78}, {1, 890, 4925, 892, 4936, -78},
};
const i32 k_tilt_order[5] = {2, 0, 1, 4, 3};
const char* const k_tilt_screen[5] = {"halvex/vigilor_7", "halvex/vigilor_08", "halvex/vigilor_09",
                                      "halvex/vigilor_10", "halvex/vigilor_11"};
const char* const k_tilt_world[5] = {"halvex/vigilor_01", "halvex/vigilor_02", "halvex/vigilor_03",
                                     "halvex/vigilor_04", "halvex/vigilor_05"};

i32 tilt_pointed(const trovak_t& t) {
  const i32 idx = fx_trunc(t.x);
  return idx < 0 ? 0 : idx > 4 ? 4 : idx;
}

void tilt_camera(mobj_t& m, mcam_t& c) {
  const i32 view = fx_trunc(m.fmisc2);
  if (view == 0) {
    if (ss_go_prompt_state == 0 || (ss_go_prompt_state == 3 && ss_bolt_scale > 1)) {
      ease(&m.y, -420, 8);
      ease(&m.z, 49, 8);
      ease(&c.pitch, -140, 8);
    }
    ease(&c.y, m.y + 5430, 4);
    ease(&c.z, m.z - 10, 16);
  } else if (view >= 1 && view <= 3) {
    const f32 xs[3] = {722, 796, 862};
    ease(&c.x, xs[view - 1], 12);
    ease(&c.y, 4913, 12);
    ease(&c.z, -42, 12);
    ease(&c.pitch, -58, 12);
  } else if (view == 4) {
    ease(&c.x, 792, 16);
    ease(&c.y, 4900, 16);
    ease(&c.z, -34, 16);
    ease(&c.pitch, -320, 16);
    if (++m.misc5 == 30) sound_play_by_name("vo_z_good_luck", nullptr);
  } else if (view == 5) {
    ease(&c.z, 0, 16);
    ease(&c.y, 5200, 16);
    ease(&c.pitch, -171, 16);
  }
}

void tilt_draw(const mobj_t& m, i32 act, i32 cam) {
  const bool close = fx_trunc(fabsf(s_mcam[act].y - 5010)) == 0;
  for (i32 idx : k_tilt_order) {
    if (taken(idx)) continue;
    const tilt_row_t& row = k_tilt[idx];
    if (close) {
      const mcam_projection_t p = mcam_project(act, row.x, row.y, 0, 0);
      ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, k_tilt_screen[idx]),
                            PLAIN_MATERIAL, 30, p.sx, p.sy, 0, p.scale, p.scale, 0, 0, k_white);
    } else {
      ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, k_tilt_world[idx]), 1, 0, row.x, row.y, 0,
                            32, 72, 64, 72, k_white, PLAIN_MATERIAL, 0, 0, -30);
      ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "circle"), 1, 0, row.x, row.y, -1, 20, 6,
                            40, 12, rgba(0, 0, 0, 128), PLAIN_MATERIAL, 0, 0, -20);
    }
  }
  if (m.fmisc2 != 0 || s_mcam[0].y >= 5030) return;
  const i32 count = (i32)players_get_count();
  f32 lo = 1e9f, hi = -1e9f;
  bool any = false;
  for (i32 k = 0; k < count && k < TROVAK_SLOTS; ++k) {
    if (player_get(k)->joined) continue;
    const tilt_row_t& row = k_tilt[tilt_pointed(s_trovak[k])];
    const mcam_projection_t p = mcam_project(cam, row.label_x, row.label_y, row.label_z, 0);
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, ss_bank_sprite("hud/font_score_1", k), PLAIN_MATERIAL,
                          MARKER_LAYER, p.sx - 8, p.sy, 0, 2, 2, 0, 0, k_white);
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "hud/font_p"), PLAIN_MATERIAL,
                          MARKER_LAYER, p.sx + 8, p.sy, 0, 2, 2, 0, 0, k_white);
    ss_draw_screen_sprite(SCREEN_QUEUE, ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "choose"), PLAIN_MATERIAL,
                          MARKER_LAYER, p.sx, p.sy + 16, 0, 1, 1, 0, 0, k_white);
    lo = p.sx < lo ? p.sx : lo;
    hi = p.sx > hi ? p.sx : hi;
    any = true;
  }
  if (any) ease(&s_mcam[cam].x, 790 + 0.25f * ((lo + hi) / 2 - 200), 6);
}

}  // namespace

void hero_select_voices_serialize(state_stream_t* s) {
  rollback_kept_voice_sync(s, &s_mode_voice);
  for (u64& v : s_hero_voices) rollback_kept_voice_sync(s, &v);
}

MOBJ_BEHAVIOUR(mobj_character_select_tilt) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 act = mcam_active_index();
  const i32 cam = camera == 1 ? 1 : 0;
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = 0;
    m.y = 0;
    select_all_chosen = 0;
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
      s_trovak[k].type = -1;
      s_trovak[k].x = 0;
      select_taken[k] = 0;
    }
    ease(&s_mcam[cam].offset_r, 0, 12);
  } else {
    ease(&s_mcam[cam].offset_r, -0.2f, 12);
  }
  if (m.state == 2) {
    stop_voice(&s_mode_voice);
    s_mode_voice = sound_play_by_name("vo_z_choose", nullptr);
    m.state = 3;
  }
  const i32 count = (i32)players_get_count();
  i32 joined = 0;
  for (i32 k = 0; k < count && k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    player_t* p = player_get(k);
    p->input_active = 1;
    i32 idx = tilt_pointed(t);
    const i32 c = k_tilt[idx].colour;
    const bool jump = p->pressed[PLAYER_ACTION_A] != 0;
    if (select_all_chosen && p->joined && jump) {
      music_stop();
      story_new_game();
    } else if (jump && s_mcam[0].y < 5030 && t.next_fire == 0 && !p->joined && !players_color_in_use(c)) {
      player_input_reset(p);
      player_set_color(k, c);
      player_set_joined(k, 1);
      t.type = c;
      select_taken[idx] = 1;
    }
    t.next_fire = 0;
    joined += p->joined != 0;
    const i32 dir = p->pressed_left_any ? -1 : p->pressed_right_any ? 1 : 0;
    if (dir != 0 && !p->joined) {
      idx = (idx + dir + 5) % 5;
      for (i32 lap = 1; lap < 5 && players_color_in_use(k_tilt[idx].colour); ++lap) idx = (idx + dir + 5) % 5;
      sound_play_select_colour((u32)k_tilt[idx].colour);
      player_set_color(k, k_tilt[idx].colour);
    }
    t.x = (f32)idx;
  }
  if (count > 0 && joined == count) select_all_chosen = 1;
  tilt_camera(m, s_mcam[cam]);
  tilt_draw(m, act, cam);
  m.ty = m.y;
  return true;
}

MOBJ_BEHAVIOUR(mobj_character_select) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 act = mcam_active_index();
  const i32 cam = camera == 1 ? 1 : 0;
  if (m.state == 1) set_up(m, act);
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    if (!t.active && t.type >= 0) {
      const i32 idx = pointed(t);
      if (idx >= 0) select_taken[idx] = 0;
      t.type = -1;
    }
  }
  if (players_get_count() == 0) {
    m.state = 1;
    return true;
  }
  if (m.state == 2) {
    if (m.fmisc2 == 0) {
      stop_voice(&s_mode_voice);
      s_mode_voice = sound_play_by_name("vo_z_choose", nullptr);
    }
    m.state = 3;
  }
  for (i32& h : select_hovered) h = 0;
  i32 joined = (i32)players_get_count();
  if (m.fmisc2 != 2) joined = players_step(m);
  if (joined == (i32)players_get_count()) {
    select_all_chosen = 1;
    players_set_join_allowed(0);
  }
  camera_step(m, cam);
  if (s_mcam[act].y > 4920) {
    for (i32& s : select_shine) s = s > 0 ? (s + 1 > SHINE_FRAMES ? 0 : s + 1) : 0;
    for (i32 idx : k_draw_order) {
      if ((idx == 5 && !six_heroes()) || taken(idx)) continue;
      draw_hero(act, idx);
    }
  }
  markers_step(m, act, cam);
  if (joined == (i32)players_get_count()) m.fmisc1 = 0;
  title_step(m);
  m.ty = m.y;
  return true;
}
