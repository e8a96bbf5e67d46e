// The convoy stages' managers: the full one (219) draws the road, releases
// asteroids, traffic, oil trucks, fog, tunnels and signs, shows the texts, the
// carrier count and the clock, places each carrier after the last one's
// crystal is gone and asks the mode to end the stage after the last; the
// medium one (220) runs a lighter stage with monster trucks, a dilation and
// a clock that ends it. Beside them the villain's laugh (214) and its floating
// texts (215).
//
// A manager keeps the carriers to destroy in x and health, the carrier's
// signal in data0 (misc1), the clock in data1 (misc2), the current carrier in
// data3 (misc4), the warned count in data4 (fmisc1), the frames of play in
// data5 (fmisc2), the carriers-left display in data9 (misc7), the opening
// text in data10 (misc8) and, in the colour's low byte, the rewinds seen.
#include <math.h>
#include <stdio.h>

#include "game_common/fx_trunc.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "sound/sound.h"
#include "state/achievements.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "state/time_format.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// TYPE_ values go to mobj_spawn as object types, and TYPE_CARRIER also identifies a live carrier
// in current_carrier. The delays are frames, and medium_clock's 3600 to the minute makes that 60 a
// second: START_DELAY and FINISH_HOLD last 4 seconds, CARRIER_TEXT 6.
enum : i32 {
  TYPE_CAR_01 = 4,
  TYPE_KX_FOG_COLORED = 179,
  TYPE_QUESSA_LAUGH = 214,
  TYPE_QUESSA_HA = 215,
  TYPE_CARRIER = 216,
  TYPE_ROAD_BENDS = 213,
  TYPE_OIL_TRUCK = 228,
  TYPE_MONSTER_TRUCK = 226,
  TYPE_ASTEROID = 247,
  TYPE_TUNNEL = 248,
  TYPE_BILLBOARD = 259,
  TEXT_FONT = 13,
  HUD_BANK = 0,
  PORTRAIT_BANK = 1,  // beside the cutscenes' portraits
  START_DELAY = 240,
  ROAD_ROWS = 700,
  FINISH_HOLD = 240,
  CARRIER_TEXT = 360,
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 BLACK = 0xFF000000u;

const char* const k_convoy_achievement = "convoy_no_rewind";

const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

// The failed lookup is caught before k is added, because -1 + 1 would otherwise name sprite 0, a
// real picture.
i32 sprite(const char* name, i32 k = 0) {
  const i32 first = ss_sprite_cached(ss_sprite_bank, name);
  return first < 0 ? -1 : first + k;
}
// The ten digits must follow each other in the bank from 0 to 9. A number outside that range gives
// -1 instead of a neighbouring sprite.
i32 hud_digit(i32 n) {
  const i32 first = ss_sprite_cached(HUD_BANK, "hud/hitcombo_4_01");
  return first < 0 || n < 0 || n > 9 ? -1 : first + n;
}

// The middle value is a control point the curve never reaches. For (1, 1.45, 1) at t = 0.5 the sum
// is 0.25 + 0.725 + 0.25 = 1.225, so the text peaks there and is back at 1 when t is 1.
f32 quad_curve(f32 a, f32 b, f32 c, f32 t) { return (1 - t) * (1 - t) * a + 2 * t * (1 - t) * b + t * t * c; }

// The count shares the colour word, so the other three bytes must stay untouched when it is reset
// or raised.
u32 rewinds(const mobj_t& m) { return m.color & 0xFF; }

// Gates the full manager's traffic, including its frame counter, so the traffic's build-up pauses
// while this is false.
bool play_runs() { return !ss_flag_crystal_run && trovak_not_all_respawning() && !results_active(); }

// A blinking rule of the texts: steady blinks while more than 40 frames are
// left, then every other pair of frames.
bool blink_shows(i32 left, bool long_rule) {
  const u32 f = s_game.frame;
  // The long rule hides 6 frames of each 24 and shows 18. In the last 40 frames both rules show
  // two frames and hide two.
  if (left > 40) return long_rule ? f % 24 > 5 : true;
  return (f / 2) % 2 == 0;
}

// Takes two depth keys, depth for the white text and depth + 1 for the shadow.
void shadowed_text(const char* text, f32 x, f32 y, f32 sx, f32 sy, u16 depth) {
  ss_draw_centred_text(TEXT_FONT, text, x, y + 2, sx, sy, BLACK, 1, (u16)(depth + 1));
  ss_draw_centred_text(TEXT_FONT, text, x, y, sx, sy, WHITE, 1, depth);
}

void road_draw() {
  const f32 cam_y = active_cam().y;
  const f32 b = cam_y + fmodf(cam_y, 10.4f);
  const i32 road = sprite("backgrounds/beach_01");
  for (i32 k = 0; k < ROAD_ROWS; ++k) {
    // k / 40 is an integer division, so rows spread out in bands of 40: rows 0 to 39 all lie at b,
    // row 40 is 26 ahead (40 * 1 * 0.65) and row 699 about 7724 ahead (699 * 17 * 0.65). Forward
    // is the smaller y.
    const f32 y = b - (f32)k * (f32)(k / 40) * 0.65f;
    // Strips 128 long alternate between brightness 255 and 239. Inside the tunnel's span both fall
    // by 80, to 175 and 159.
    i32 g = 255 - 16 * (fx_trunc(y / 128) & 1);
    if (ss_tunnel_y - ss_tunnel_length < y && y < ss_tunnel_y) g -= 80;
    const u32 c = (u32)g | (u32)g << 8 | (u32)g << 16 | 0xFF000000u;
    ss_draw_scaled_sprite(ss_sprite_bank, road, 1, 0, 0, y, 0, 2662.4f, 0, 5324.8f, 41.6f, c, SS_EFFECT_FOG, 0, 0, 20);
    if (k % 2 == 0) {
      // Two waves of different length sway the width of this second layer by at most 360 * 0.65 =
      // 234 around 5324.8. Half of w is passed along with it, so both must change together.
      const f32 w = (8192 + 180 * sinf(y / 100) + 180 * cosf(y / 40)) * 0.65f;
      // road + 1 would turn a failed lookup into sprite 0, hence the separate test.
      ss_draw_scaled_sprite(ss_sprite_bank, road < 0 ? -1 : road + 1, 1, 0, 0, y, 0, w / 2, 0, w, 41.6f, c,
                            SS_EFFECT_FOG, 0, 0, 32);
    }
  }
}

// The current carrier, or null when data3 no longer names a live one.
const mobj_t* current_carrier(const mobj_t& m) {
  // A slot can be cleared and taken by another object, so the stored index alone proves nothing;
  // state and type are checked on each use.
  const mobj_t* c = mobj_at(m.misc4);
  return c->state > 0 && c->type == TYPE_CARRIER ? c : nullptr;
}

// Storing the new slot in the manager's misc4 is what lets warning_check and boss_bar find the
// carrier.
void spawn_carrier(i32 slot, f32 y) {
  const i32 c = mobj_spawn(TYPE_CARRIER, 0, 0, y, -60, 0, 0, 0, 0);
  s_mobj[slot].misc4 = c;
}

// Warns once per carrier. fmisc1 keeps the health count of the last warning, so after warning at 3
// it stays silent until next_carrier lowers health to 2. reset_pop restarts the full manager's
// text pop; the medium one draws no popping text.
void warning_check(mobj_t& m, bool reset_pop) {
  const mobj_t* c = current_carrier(m);
  if (!c || fabsf(c->y - trovak_front_pos().y) >= 4000 || m.fmisc1 == (f32)m.health) return;
  mobj_spawn(MOBJ_TYPE_WARNING, 0, 0, 0, 0, 0, 0, 0, 0);
  m.misc8 = CARRIER_TEXT;
  m.fmisc1 = (f32)m.health;
  if (reset_pop) m.vr = 0;
}

// The asteroid test; the full manager also drops one.
void asteroids(const mobj_t& m, bool full) {
  if (ss_crystal_hold || s_game.frame % 20 != 0) return;
  // With the 20-frame test above, one call in 60 gets past here on average. The draw comes before
  // the test of full, so the medium manager uses up a random number too, and moving it would shift
  // later random results.
  if (game_rand() % 3 != 0) return;
  const f32 cam_y = active_cam().y;
  if (full && !(cam_y < m.y - 19000 && fmodf(cam_y, 20000) < 10000)) return;
  if (ss_flag_crystal_run || !trovak_not_all_respawning() || results_active()) return;
  ss_crystal_hold = 0;
  if (!full || s_game.cutscene_freeze || results_active()) return;
  // Both draws are named first because C++ leaves the order of evaluating call arguments open;
  // this keeps x on the first draw and y on the second. traffic does the same.
  const f32 r1 = game_randf(), r2 = game_randf();
  mobj_spawn(TYPE_ASTEROID, 0, -1000 + 2000 * r1, cam_y - 2000 - 2000 * r2, 0, 0, 0, 0, 0);
}

// Places one puff 5000 to 6000 ahead of the camera. The colour is written after the spawn, and a
// failed spawn's negative index must not reach s_mobj.
void fog_puff(u32 colour) {
  const f32 cam_y = active_cam().y;
  const f32 size = 18 + 8 * game_randf();
  const f32 z = -1000 + 180 * game_randf();
  const f32 y = cam_y - 6000 + 1000 * game_randf();
  const f32 x = -9200 + 18400 * game_randf();
  const i32 f = mobj_spawn(TYPE_KX_FOG_COLORED, 0, x, y, z, 0, 0, 0, size);
  if (f >= 0) s_mobj[f].color = colour;
}

// Oncoming cars and cars from behind after 600 frames of play, faster as play goes on.
void traffic(mobj_t& m, i32 cap) {
  // Counts calls, not stage time: the full manager calls this while play_runs holds, the medium
  // one on every frame after its setup.
  m.fmisc2 += 1.0f;
  const i32 frames = fx_trunc(m.fmisc2);
  if (frames <= 600) return;
  // The gap between tries shrinks by one frame for every 140 played: 45 just after frame 600, 35
  // at frame 2000, and the floor of 5 from frame 6200 on. The floor also keeps the modulo below
  // from dividing by zero.
  i32 p = 45 - (frames - 600) / 140;
  if (p < 5) p = 5;
  if (s_game.frame % (u32)p != 0) return;
  // The freeze and crystal-run tests are needed here because the medium manager calls without
  // asking play_runs.
  if (game_rand() % 3 != 0 || ss_freeze != 0 || ss_flag_crystal_run) return;
  const f32 cam_y = active_cam().y;
  if (game_rand() % 4 == 0 && ss_crystal_aux < cap) {
    const f32 a = game_randf(), b = game_randf();
    mobj_spawn(TYPE_CAR_01, 0, -400 + 320 * a, cam_y - ss_draw_distance, 3, 0, 10 + 3 * b, 0, 0);
  }
  if (game_rand() % 4 == 0 && ss_crystal_aux < cap) {
    const f32 a = game_randf(), b = game_randf();
    mobj_spawn(TYPE_CAR_01, 0, 80 + 300 * a, cam_y + 100, 3, 0, -16 - 3 * b, 0, 0);
  }
}

// The next carrier once the current one's crystal is gone; true when that was the last.
bool next_carrier(i32 slot, mobj_t& m) {
  // misc1 is the signal that the current carrier is finished. It is cleared at once, so one signal
  // lowers the count by one and places one carrier, vy away from the camera.
  if (m.misc1 <= 0) return false;
  m.misc1 = 0;
  spawn_carrier(slot, active_cam().y + m.vy);
  m.health -= 1;
  m.misc7 = CARRIER_TEXT;
  return m.health < 1;
}

// Stays hidden while the lower text is up, since the two sit close together at y 245 and 256, and
// while the carrier is 2000 or more from the leading vehicle.
void boss_bar(const mobj_t& m, bool text_shown) {
  const mobj_t* c = current_carrier(m);
  if (!c || text_shown || fabsf(c->y - trovak_leader_pos().y) >= 2000) return;
  ss_boss_health_bar(boss_angle_phase, 0, (f32)c->health, 245, c->misc2 == 1 ? 2000 : 2001, 0);
}

void manager_hud(const mobj_t& m) {
  const i32 icon = sprite("Tesk/Crystal_Dirty_360/cd_360_0001", (i32)((s_game.frame / 2) % 90));
  ss_draw_screen_sprite(4, ss_sprite_bank, icon, 1, 19, 66, 250, 0, 0.2f, 0.2f, 0, 0, WHITE);
  char text[32];
  // health counts down from x, so x = 3 with health 2 reads 1/3.
  const i32 total = fx_trunc(m.x);
  snprintf(text, sizeof text, "%d/%d", total - m.health, total);
  shadowed_text(text, 28, 249, 1, 1, 19);
  if (!results_active()) {
    char time[32];
    // The time is unsigned; holding it at the largest i32 keeps the cast from turning negative.
    time_format_frames(s_game_time > 0x7FFFFFFFu ? 0x7FFFFFFF : (i32)s_game_time, time, sizeof time);
    shadowed_text(time, 472, 249, 1, 1, 19);
  }
}

// Manager 220's clock m:ss in digit sprites, growing as it runs out.
void medium_clock(const mobj_t& m) {
  const i32 t = m.misc2;
  // In the last 60 frames the clock shows for five frames and hides for five.
  if (t < 61 && (s_game.frame / 5) % 2 == 1) return;
  // The scale stays 1 until 600 frames are left, then grows: at 300 it is 2.25 and alpha is 255 -
  // 70 = 185; near 0 they approach 3.5 and 115. Positions are multiplied by the same c, so the
  // digits keep their spacing.
  const f32 c = ss_lerp(3.5f, 1.0f, (f32)(t < 600 ? t : 600) / 600);
  const i32 alpha = 255 - (i32)((c - 1) * 56);
  const u32 colour = 0x00FFFFFFu | (u32)(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) << 24;
  const f32 b = ss_coin_counter_shown ? 54.0f : 26.0f;
  const f32 x = 240 - 28 * c, y = b + 9 * c;
  const i32 minutes = t / 3600, seconds = (t / 60) % 60;
  ss_draw_screen_sprite(4, HUD_BANK, hud_digit(minutes % 10), 1, 30, x, y, 0, c, c, 0, 0, colour);
  ss_draw_screen_sprite(4, ss_sprite_bank, sprite("colon"), 1, 30, x + 12 * c, y, 0, c, c, 0, 0, colour);
  ss_draw_screen_sprite(4, HUD_BANK, hud_digit(seconds / 10), 1, 30, x + 24 * c, y, 0, c, c, 0, 0, colour);
  ss_draw_screen_sprite(4, HUD_BANK, hud_digit(seconds % 10), 1, 30, x + 40 * c, y, 0, c, c, 0, 0, colour);
}

// True when no active vehicle is off the ground, and so also when none is active. Height is
// negative z, and each vehicle's paired entry TROVAK_SLOTS further on must have its y_offset
// within 0.5 of 0. The negated comparison also rejects a z that is no number.
bool all_vehicles_grounded() {
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& t = s_trovak[k];
    if (!t.active) continue;
    if (!(t.z > -4) || fabsf(s_trovak[k + TROVAK_SLOTS].y_offset) > 0.5f) return false;
  }
  return true;
}

}  // namespace

// Subtracts in 64 bits so that an extreme health value cannot overflow. Callers must check the
// range before narrowing the result.
i64 convoy_carriers_gone(const mobj_t& manager) { return (i64)fx_trunc(manager.x) - manager.health; }

MOBJ_BEHAVIOUR(mobj_time_crystal_manager) {
  (void)camera, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  ss_crystal_manager_slot = slot;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k)
    if (s_trovak[k].active) s_trovak[k].vy -= 0.2f;
  road_draw();
  // Until r reaches 240 only the push on the vehicles and the road run, with a scenery refresh on
  // the first frames. Everything below, setup included, waits.
  if (m.state == 1 && m.r < (f32)START_DELAY) {
    m.r += 1;
    if (m.r <= 3) ss_rewind_refresh_scenery();
    return true;
  }
  // Hands the traffic tally of the past frame to ss_crystal_aux, which traffic compares with its
  // cap, and starts a new tally. It has to happen before traffic is called.
  ss_crystal_aux = ss_crystal_traffic;
  ss_crystal_traffic = 0;
  const i32 limit = difficulty == 1 ? 14400 : 10800;
  const f32 cam_y = active_cam().y;
  if (m.state == 1) {
    m.tx = 0;
    mobj_spawn(TYPE_ROAD_BENDS, 0, 0, 0, 0, 0, 0, 0, 0);
    // The lowest difficulty always has three carriers, whatever x the object was placed with.
    if (difficulty == 0) m.x = 3.0f;
    m.health = fx_trunc(m.x);
    m.state = 2;
    m.misc1 = 0;
    m.misc2 = limit;
    // No starting count equals -1, so the first carrier's warning is not suppressed.
    m.fmisc1 = -1.0f;
    spawn_carrier(slot, m.y);
    // ty and vz are marks ahead of the camera: passing one triggers its spawn and sets the next
    // mark. The first fog comes after 70000 units, later puffs every 400 or so.
    m.ty = cam_y - 70000;
    m.tz = cam_y;
    m.vz = cam_y - 3000;
    m.fmisc2 = 0;
    m.misc8 = 300;
    m.misc7 = 0;
    mobj_spawn(TYPE_QUESSA_LAUGH, 0, 0, cam_y - 62000, 0, 0, 0, 0, 0);
    m.color &= 0xFFFFFF00u;
  }
  // Stops at 255 so that the addition never carries into the next colour byte.
  if (ss_rewind_done && rewinds(m) < 255) m.color += 1;
  asteroids(m, true);
  warning_check(m, true);
  const f32 pop_x = quad_curve(1.0f, 1.45f, 1.0f, m.vr), pop_y = quad_curve(1.0f, 1.25f, 1.0f, m.vr);
  bool text_shown = false;
  if (m.misc8 > 0) {
    m.misc8 -= 1;
    if (blink_shows(m.misc8, true)) {
      text_shown = true;
      // limit - misc2 is the number of frames played, so the first 300 show the opening text and a
      // later carrier warning, which sets misc8 again, shows the other one.
      shadowed_text(locale_get(limit - m.misc2 < 300 ? "str_bikes_ep3_2" : "str_bikes_ep3_3"), 240, 256, pop_x, pop_y,
                    1);
    }
  }
  // More than two must be gone, so with a total of 3 the trucks wait until health is 0.
  if (s_game.frame % 400 == 0 && game_rand() % 3 == 0 && convoy_carriers_gone(m) > 2) {
    const f32 r = game_randf();
    mobj_spawn(TYPE_OIL_TRUCK, 35, -400 + 800 * r, trovak_front_pos().y - ss_draw_distance, 20, 100, 40, 0, 0);
  }
  if (m.misc7 > 0 && m.health >= 0) {
    m.misc7 -= 1;
    if (blink_shows(m.misc7, false)) {
      char text[96];
      if (m.health == 0) {
        snprintf(text, sizeof text, "%s", locale_get("str_convoy_destroyed"));
      } else {
        snprintf(text, sizeof text, "%d %s", m.health, locale_get("str_more_to_go"));
      }
      shadowed_text(text, 240, 105, pop_x, pop_y, 19);
    }
  }
  manager_hud(m);
  if (cam_y < m.ty) {
    fog_puff(0xC8FFC3B9u);  // (185, 195, 255, 200)
    m.ty = cam_y - 400;
  }
  if (cam_y < m.vz) {
    // Placed from the old mark, not the camera, so overshooting the mark in a fast frame does not
    // move the tunnel.
    mobj_spawn(TYPE_TUNNEL, 80, 0, m.vz - 8000, 680, 0, 0, 0, 12);
    const i32 v = fx_trunc(m.tx) % 3;
    const f32 ys[3] = {cam_y - 3500, cam_y - 23500, cam_y - 33500};
    for (i32 k = 0; k < 3; ++k) mobj_spawn(TYPE_BILLBOARD, (v + k) % 3, 840, ys[k], 0, 0, 0, 0, 0);
    m.tx += 3;
    m.vz = cam_y - 41800;
  }
  // The caps on cars come to 4, 7 and 10 for difficulty 0, 1 and above.
  if (play_runs()) traffic(m, 10 - (difficulty == 0 ? 6 : difficulty == 1 ? 3 : 0));
  // The last carrier raises the end-of-stage request and the grace time, and a run whose rewind
  // count is still 0 earns the achievement.
  if (next_carrier(slot, m)) {
    ss_flag_crystal = 1;
    ss_team_grace = FINISH_HOLD;
    if (rewinds(m) == 0) achievement_add_command(k_convoy_achievement);
  }
  // Multiplying each frame eases the height towards 0, halving it in about 11 frames.
  if (ss_flag_crystal_run) s_mcam[5].z *= 0.94f;
  if (m.misc2 > 0 && m.health > 0) m.misc2 -= 1;
  // The pop takes 15 frames from 0 and then rests at 1, where quad_curve gives normal size.
  m.vr = m.vr + 0.07f > 1.0f ? 1.0f : m.vr + 0.07f;
  boss_bar(m, text_shown);
  return true;
}

MOBJ_BEHAVIOUR(mobj_time_crystal_manager_medium) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 cam_y = active_cam().y;
  if (m.state == 1) {
    mobj_spawn(TYPE_ROAD_BENDS, 0, 0, 0, 0, 0, 0, 0, 0);
    m.health = fx_trunc(m.x);
    m.state = 2;
    m.misc1 = 0;
    m.misc2 = 10800;
    m.fmisc1 = -1.0f;
    spawn_carrier(slot, m.y);
    m.ty = cam_y;
    m.tz = cam_y - 3800;
    m.vz = cam_y - 3000;
    m.fmisc2 = 0;
    m.misc8 = 300;
    m.misc7 = 0;
    return true;
  }
  asteroids(m, false);
  warning_check(m, false);
  if (m.misc8 > 0) {
    m.misc8 -= 1;
    if (blink_shows(m.misc8, true))
      ss_draw_screen_sprite(4, ss_sprite_bank, sprite("text/time_01"), 1, 19, 240, 285, 0, 1, 1, 0, 0, WHITE);
  }
  if (m.misc7 > 0 && m.health > 0) {
    m.misc7 -= 1;
    if (blink_shows(m.misc7, false)) {
      ss_draw_screen_sprite(4, HUD_BANK, hud_digit(m.health), 1, 19, 160, 250, 0, 1, 1, 0, 0, WHITE);
      ss_draw_screen_sprite(4, ss_sprite_bank, sprite("text/time_02"), 1, 19, 240, 135, 0, 1, 1, 0, 0, WHITE);
    }
  }
  const i32 total = fx_trunc(m.x);
  const i64 gone = convoy_carriers_gone(m);
  // The count is checked against 0 to 9 while still 64 bits wide; anything else becomes -1, which
  // hud_digit turns into no sprite.
  ss_draw_screen_sprite(4, HUD_BANK, hud_digit(gone >= 0 && gone <= 9 ? (i32)gone : -1), 1, 19, 16, 252, 0, 1, 1, 0,
                        0, WHITE);
  ss_draw_screen_sprite(4, ss_sprite_bank, sprite("HUD/slash"), 1, 19, 28, 252, 0, 1, 1, 0, 0, WHITE);
  ss_draw_screen_sprite(4, HUD_BANK, hud_digit(total), 1, 19, 40, 252, 0, 1, 1, 0, 0, WHITE);
  ss_draw_screen_sprite(4, ss_sprite_bank, sprite("crystal/crystal_001", (i32)((s_game.frame / 3) % 8)), 1, 19, 66,
                        250, 0, 0.5f, 0.5f, 0, 0, WHITE);
  if (cam_y < m.ty) {
    fog_puff((ss_level_color & 0x00FFFFFFu) | 0xC8000000u);
    m.ty = cam_y - 500;
  }
  if (cam_y < m.tz) {
    mobj_spawn(MOBJ_TYPE_TIME_SPACE_DILATION, 0, 2, cam_y - 2000, 0, 0.01f, -16000, 0, 0);
    m.tz = cam_y - 42800;
  }
  if (cam_y < m.vz) {
    mobj_spawn(TYPE_MONSTER_TRUCK, 50, -100, m.vz - 8000, 0, 100, 0, 0, 0);
    mobj_spawn(TYPE_MONSTER_TRUCK, 50, 100, m.vz - 8000, 0, 100, 50, 0, 0);
    m.vz = cam_y - 31800;
  }
  // The largest i32 as cap means no limit on cars here.
  traffic(m, 0x7FFFFFFF);
  // Runs before the countdown, so finishing the last carrier with one frame left sets health to 0,
  // stops the clock and avoids the time-out below.
  if (next_carrier(slot, m)) ss_flag_crystal = 1;
  if (ss_flag_crystal_run) s_mcam[5].z *= 0.94f;
  if (m.misc2 > 0 && m.health > 0) m.misc2 -= 1;
  if (m.misc2 <= 0 && m.health > 0) {
    // On time-out the request waits until every active vehicle is down, and this branch repeats
    // each frame until then. The clock is no longer drawn.
    if (all_vehicles_grounded()) ss_flag_crystal = 1;
    m.tr = 20;
  } else {
    medium_clock(m);
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_quessa_laugh) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 front_y = trovak_front_pos().y;
  if (m.state == 1) {
    // Front vehicles already more than 1000 past the point drop the laugh unplayed; it starts
    // within that window.
    if (front_y < m.y - 1000) {
      mobj_clear(slot);
      return true;
    }
    if (!(front_y < m.y)) return true;
    m.state = 2;
    m.fmisc2 = 0;
    m.misc5 = 0;
    sound_play(sound_find("vo_laugh_quessa"), nullptr);
  }
  // The portrait slides from x -140 to 640 over about 100 frames, as fmisc2 climbs by 0.01. Each
  // floating text starts at the portrait's current x.
  const f32 x = ss_ease_in(-140, 640, m.fmisc2);
  ss_draw_screen_sprite_ex(4, PORTRAIT_BANK, ss_sprite_cached(PORTRAIT_BANK, "hud/cutscene/portrait_quessa"), 1, 80, x, 270,
                           125, 270, 0, 1, 1, 0, 0, WHITE);
  m.fmisc2 = m.fmisc2 + 0.01f > 1.0f ? 1.0f : m.fmisc2 + 0.01f;
  m.misc5 += 1;
  if (m.misc5 % 8 == 0) mobj_spawn(TYPE_QUESSA_HA, 0, x, 50 + 140 * game_randf(), 0, 0, 0, 0, 0);
  return true;
}

MOBJ_BEHAVIOUR(mobj_quessa_ha) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.vx = 0.01f + 0.01f * game_randf();
    m.r = -40 + 80 * game_randf();
  }
  ss_draw_screen_sprite_ex(4, ss_sprite_bank, sprite("text/ha"), 1, 80, m.x, m.y, 31, 23, m.r, 1, 1, 0, 0, WHITE);
  m.x += m.vx;
  // Speed grows by 5 percent a frame, so the text hangs almost still and then shoots off: starting
  // at x 0 with 0.01 to 0.02, these steps need roughly 156 to 170 frames to pass 800, where the
  // object is cleared.
  m.vx += m.vx / 20;
  if (m.x < -800 || m.x > 800) mobj_clear(slot);
  return true;
}
