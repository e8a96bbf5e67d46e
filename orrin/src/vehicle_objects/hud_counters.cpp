// Numbers and status marks over the vehicle stages: the floating combo
// number, the players' coin counts under their HUD frames, the "out" banners
// of a crashed bike or a respawning machine, and the shrinking helmet icon.
#include <stdio.h>

#include "draw/draw_calls.h"
#include "hud/hud.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// Draws the counters and banners of the vehicle stages from mobj records, one call per game frame.
// State 1 marks a fresh record: the first call sets it up and moves it to state 2. The combo
// number and the helmet icon live briefly and clear their own slot, while the coin counter and the
// banners stay and fall silent when the results are active. Both banner behaviours run through
// out_banner, which stores its timers in the record's motion fields. The combo number is placed in
// the stage's own coordinates, the rest on the screen.
const u32 WHITE = 0xFFFFFFFFu;
const u32 BLACK = 0xFF000000u;

enum : i32 {
  COMBO_MAX = 9999,
  COMBO_PLAIN = 0,
  COMBO_HELD = 3,
  BANNER_FRAMES = 120,
  BANNER_FONT = 13,
  BIKE_BANNER_GRACE = 30,
  TEXT_CAPACITY = 100,
  SS_BANK_HUD = 0,
  SS_BANK_BRAWLER = 4,
};

void combo_digit(i32 first, i32 digit, f32 x, f32 y, f32 z, f32 s) {
  ss_draw_scaled_sprite(SS_BANK_HUD, first < 0 ? -1 : first + digit, 1, 0, x, y, z, 8 * s, 11 * s, 16 * s, 22 * s, WHITE,
                        SS_EFFECT_PLAIN, 0, 0, -100);
}

// The twelve motion fields of a status object: P of players 0..5, then T.
f32* status_field(mobj_t& m, i32 i) {
  // Index k is the opening progress of player k and 6 + k the banner timer, so player 2 uses tx
  // and tz. The index must stay within 0..11, and none of these fields can serve as a position
  // here.
  f32* const fields[12] = {&m.x, &m.vx, &m.tx, &m.y, &m.vy, &m.ty, &m.z, &m.vz, &m.tz, &m.r, &m.vr, &m.tr};
  return fields[i];
}

// While a machine's trigger holds, its timer is set back to 120; the banner then runs 119 more
// frames after the last triggering one. A player without a record falls back to colour 0.
void out_banner(mobj_t& m, bool bikes) {
  if (m.state == 1) {
    m.state = 2;
    // The fields still hold what the spawn put there, which would otherwise be read as progress
    // and running timers.
    for (i32 i = 0; i < 12; ++i) *status_field(m, i) = 0;
  }
  // Leaving here freezes the timers as well as the drawing.
  if (results_active()) return;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& v = s_trovak[k];
    if (!v.active) continue;
    f32& progress = *status_field(m, k);
    f32& timer = *status_field(m, 6 + k);
    const bool trigger = bikes ? ss_trovak_flash[k] > 0 : v.respawn > 0;
    if (!trigger && !(timer > 0)) continue;
    if (trigger) timer = BANNER_FRAMES;
    if (timer > 0) timer -= 1;
    const f32 fx = hud_player_frame_position(k).x;
    const player_t* player = player_get(k);
    const u32 colour = ss_hero_colors[ss_colour_index(player ? (i32)player->colour : 0)];
    // Progress grows by 0.06, so its seventeenth step ends at about 1.02; the clamp keeps the
    // curve from running past its end point.
    const f32 p = progress < 1 ? progress : 1;
    // The points carry width scale, height scale and outline alpha in x, y and z: the frame starts
    // clear, swells and settles at alpha 75.
    const ss_point3_t a = {1, 1, 0}, b = {1.75f, 1.35f, 255}, c = {1, 1, 75};
    ss_point3_t curve;
    ss_bezier2(&curve, &a, &b, &c, p);
    const f32 w = curve.x, h = curve.y;
    draw_rect_outline(4, 1, 43, fx - 40 * w, 0, 80 * w, 270, 1, (colour & 0x00FFFFFFu) | (u32)(i32)curve.z << 24);
    char text[TEXT_CAPACITY];
    snprintf(text, sizeof text, "%s", bikes ? locale_get("str_out") : "OUT!");
    // The text is steady during the opening, then alternates four frames on and four off.
    if (progress < 1 || (s_game.frame / 4) % 2 == 0) {
      ss_draw_centred_text(BANNER_FONT, text, fx, 90, w, h, ss_gold_color, 2, 41);
      ss_draw_centred_text(BANNER_FONT, text, fx + 2, 92, w, h, BLACK, 2, 42);
      // The grace is renewed on drawn frames; 30 easily spans the four hidden ones.
      if (bikes && ss_player_type == 5) v.inv = BIKE_BANNER_GRACE;
    }
    if (progress < 1) progress += 0.06f;
  }
}

}  // namespace

// vz selects the mode, health the number, r the scale, vx the frames left and vy the drift.
bool mobj_combo_counter(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = s_mcam[mcam_active_index()];
  const i32 mode = (i32)m.vz;
  if (m.state == 1) {
    m.state = 2;
    if (mode == COMBO_PLAIN) {
      const i32 limit = mobj_scan_limit();
      for (i32 i = 0; i < limit; ++i) {
        // A new plain counter removes the other combo counters in whatever mode, so two numbers
        // don't overlap.
        if (i != slot && s_mobj[i].state > 0 && s_mobj[i].type == MOBJ_TYPE_COMBO_COUNTER) mobj_clear(i);
      }
    } else if (mode == COMBO_HELD) {
      // The distance to the camera is kept so that a held counter can travel with it in y and z.
      m.ty = cam.y - m.y - cam.offset_y;
      m.tz = cam.z - m.z;
      m.tx = cam.x - m.x;
    }
  }
  if (mode == COMBO_HELD) {
    m.y = cam.y - m.ty;
    m.z = cam.z - m.tz;
  }
  // The digits cover 0..9999: a number outside is held to it.
  const i32 n = m.health < 0 ? 0 : m.health > COMBO_MAX ? COMBO_MAX : m.health;
  const f32 s = m.r;
  // Units sit at x0 + 48s. For 250 at scale 1, x0 is x - 32, which puts the digits at x - 16, x
  // and x + 16, centred on the record.
  const f32 x0 = n < 100 ? m.x - 48 * s : n < 1000 ? m.x - 32 * s : m.x - 16 * s;
  const bool shown = mode == COMBO_PLAIN || (s_game.frame / 2) % 2 != 0;
  if (shown) {
    const i32 first = ss_sprite_cached(SS_BANK_HUD, "hud/hitcombo_4_01");
    if (n > 999) combo_digit(first, n / 1000, x0, m.y, m.z, s);
    if (n > 99) combo_digit(first, (n / 100) % 10, x0 + 16 * s, m.y, m.z, s);
    if (n > 9) combo_digit(first, (n / 10) % 10, x0 + 32 * s, m.y, m.z, s);
    if (n != 0) combo_digit(first, n % 10, x0 + 48 * s, m.y, m.z, s);
  }
  if (mode == COMBO_PLAIN) {
    const i32 digits = n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4;
    // The mark sits one 16s cell left of the leading digit: with three digits it is at x0 and the
    // hundreds at x0 + 16s.
    ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "HUD/combo_x"), 1, 0,
                          x0 + 48 * s - 16 * s * (f32)digits, m.y, m.z, 8 * s, 11 * s, 16 * s, 22 * s, WHITE,
                          SS_EFFECT_PLAIN, 0, 0, 0);
  }
  m.y += m.vy;
  m.ty += m.vy;
  m.vy *= 0.985f;
  m.vx -= 1;
  // A counter spawned with vx 60 is drawn on 61 frames, the last with vx at 0.
  if (m.vx < 0) mobj_clear(slot);
  return true;
}

bool mobj_trovak_coin_counter(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  // Raised before the results test, so it is set on those frames too.
  ss_coin_counter_shown = 1;
  if (m.state == 1) {
    m.state = 2;
    // Spawning this object restarts the coin counts of all machines.
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) s_trovak[k].coins = 0;
  }
  if (results_active()) return true;
  const i32 coin = ss_sprite_cached(SS_BANK_BRAWLER, "items/pickup_glintcoin_01");
  const i32 digits = ss_sprite_cached(SS_BANK_HUD, "hud/hitcombo_00");
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& v = s_trovak[k];
    if (!v.active) continue;
    const vec2 f = hud_player_frame_position(k);
    // Six pictures held six frames apiece: one turn of the coin takes 36 frames.
    ss_draw_screen_sprite_ex(4, SS_BANK_BRAWLER, coin < 0 ? -1 : coin + (i32)((f32)s_game.frame / 6.0f) % 6, 1, 30,
                             f.x - 27, f.y + 40, 0, 0, 0, 1, 1, 0, 0, WHITE);
    // Past 999 the last three digits show.
    const i32 c = v.coins < 0 ? 0 : v.coins;
    const auto digit = [&](i32 d, f32 x) {
      ss_draw_screen_sprite_ex(4, SS_BANK_HUD, digits < 0 ? -1 : digits + d, 1, 30, x, f.y + 42, 0, 0, 0, 1, 1, 0, 0,
                               WHITE);
    };
    // The leading digits depend on the whole count, so 1005 shows as 005, 7 as a single digit and
    // 0 as 0.
    if (c > 99) digit((c / 100) % 10, f.x - 5);
    if (c > 9) digit((c / 10) % 10, f.x + 10);
    digit(c % 10, f.x + 25);
  }
  return true;
}

bool mobj_vtrike_lives_status(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  out_banner(s_mobj[slot], true);
  return true;
}

bool mobj_trovak_lives_status(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  out_banner(s_mobj[slot], false);
  return true;
}

bool mobj_hud_helmet_trail(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.r = 1;
  }
  ss_draw_screen_sprite_ex(4, ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "HUD/hicon_00"), 12, 41, m.x + 5,
                           m.y + 5, 0, 0, 0, m.r, m.r, 0, 0, ss_hero_colors[ss_colour_index(m.health)]);
  m.r *= 0.4f;
  // The icon is drawn at 1, 0.4, 0.16 and 0.064; the next size, 0.0256, is below the limit, so it
  // lasts four frames.
  if (!(m.r >= 0.04f)) mobj_clear(slot);
  return true;
}
