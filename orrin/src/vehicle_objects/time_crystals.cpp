// The convoy's time-crystal carriers: the crusher (216) that drives ahead of
// the players with its crystal under armour, then exposed with a countdown
// that asks the mode for a rewind when it runs out, and breaks up into shards
// when the crystal is shot; the tanker (217) that only takes hits; and the
// white flash (218) a destroyed crystal leaves.
//
// The record's words data0..data10 are misc1..misc4, fmisc1..fmisc3 and
// misc5..misc8. A carrier keeps the armour burst in data0 (misc1), its phase
// in data1 (misc2), the in-range mark in data2 (misc3), the hit flash in
// data3 (misc4), the break-up growth in data4 (fmisc1), the camera twist kick
// in data6 (fmisc3), the countdown's accumulator and count in data8 (misc6)
// and data9 (misc7), the frames spent below 11 in data10 (misc8) and its
// loop channel in the colour's low byte (255 none).
#include <math.h>

#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  TYPE_CAR_01 = 4,
  TYPE_DROMBLE_SLAB = 12,
  TYPE_CARRIER = 216,
  TYPE_CRYSTAL_FLASH = 218,
  TYPE_MANAGER_MEDIUM = 220,
  TYPE_SLICED_LIGHTNING = 330,
  TYPE_CAR_GRELL = 5,
  TYPE_CAR_TIRE = 39,
  TYPE_TANK_GRELL = 149,
  TYPE_OIL_TRUCK = 228,
  TYPE_ASTEROID = 247,
  TYPE_RING_OF_FIRE = 262,
  // Shown as misc7 / 10, so a fresh count of 40 reads 4. Each step takes off 2, and the fifteenth
  // step brings it to 10, below the 11 at which the rewind wait begins.
  COUNTDOWN_START = 40,
  // Both the value handed to ss_rewind_frames and the divisor that scales the "reverse" text, so
  // the two uses have to change together.
  REWIND_FRAMES = 120,
  REWIND_AFTER = 60,
  // Must lie outside the loop channel range, because loop_channel takes a byte inside that range
  // for a held channel.
  NO_CHANNEL = 255,
  HUD_BANK = 0,
  CRYSTAL_FRAMES = 90,
  VOICE_PLAYER_FIRST = 13,
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 BLACK = 0xFF000000u;
const f32 BIKE_SCALE = 0.3f;

// Indexed by ss_colour_index of the player's vehicle type, so the order of the names must match
// the indices it returns.
const char* const k_generic_lines[6] = {"vo_generic_red",  "vo_generic_blue",   "vo_generic_black",
                                        "vo_generic_pink", "vo_generic_yellow", "vo_generic_green"};

f32 clampf(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }

bool bikes() { return ss_player_type == SS_PLAYER_VOLTRIKE; }
f32 size_scale() { return bikes() ? BIKE_SCALE : 1.0f; }
// The players the carriers count: the vehicles in play, at least one.
i32 players_at_least_one() {
  // The floor of one matters because armour_hits divides by this count and takes remainders with
  // it.
  const i32 n = trovak_count_active();
  return n < 1 ? 1 : n;
}
const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

// Both inputs are clamped to 0..255, so a caller may pass a computed brightness without it
// spilling into a neighbouring channel. Red sits in the low byte and alpha in the top one.
u32 grey(i32 g, i32 a = 255) {
  const u32 c = (u32)(g < 0 ? 0 : g > 255 ? 255 : g);
  const u32 alpha = (u32)(a < 0 ? 0 : a > 255 ? 255 : a);
  return c | c << 8 | c << 16 | alpha << 24;
}
u32 rgb(u32 r, u32 g, u32 b) { return r | g << 8 | b << 16 | 0xFF000000u; }
// Alpha is kept as it is. k has to stay within 0..1, since a channel that grew past 255 would run
// into the next one.
u32 scaled(u32 c, f32 k) {
  const u32 r = (u32)((f32)(c & 0xFF) * k), g = (u32)((f32)((c >> 8) & 0xFF) * k),
            b = (u32)((f32)((c >> 16) & 0xFF) * k);
  return r | g << 8 | b << 16 | (c & 0xFF000000u);
}
// Darkens each colour channel by 128, stopping at 0 and keeping alpha: white 0xFFFFFFFF becomes
// 0xFF7F7F7F.
u32 minus_128(u32 c) {
  u32 out = c & 0xFF000000u;
  for (u32 sh = 0; sh < 24; sh += 8) {
    const i32 v = (i32)((c >> sh) & 0xFF) - 128;
    out |= (u32)(v < 0 ? 0 : v) << sh;
  }
  return out;
}

// A quadratic curve through a, b, c at t (b the control value).
f32 quad_curve(f32 a, f32 b, f32 c, f32 t) { return (1 - t) * (1 - t) * a + 2 * t * (1 - t) * b + t * t * c; }

bool in_shade_band(f32 y) { return ss_tunnel_y - ss_tunnel_length < y && y < ss_tunnel_y; }

i32 sprite(const char* name, i32 k = 0) {
  const i32 first = ss_sprite_cached(ss_sprite_bank, name);
  // A failed lookup stays -1; adding k to it could turn it into the index of some unrelated
  // sprite.
  return first < 0 ? -1 : first + k;
}

void effect_bullet(i32 type, f32 x, f32 y, f32 z, f32 param) { bullet_fire(type, 0, x, y, z, 0, 0, 0, param, -1); }

// The carrier's loop channel from its colour byte: 20..28, else none.
i32 loop_channel(const mobj_t& m) {
  const i32 c = (i32)(m.color & 0xFF);
  return c >= SS_LOOP_CHANNEL_FIRST && c <= SS_LOOP_CHANNEL_LAST ? c : -1;
}
void set_loop_channel(mobj_t& m, i32 channel) {
  m.color = (m.color & 0xFFFFFF00u) | (u32)(channel < 0 ? NO_CHANNEL : channel);
}
// Writing the "none" byte after the release makes a second call harmless, which carrier_finished
// relies on after crystal_destroyed has already stopped the loop.
void stop_loop(mobj_t& m) {
  i32 c = loop_channel(m);
  if (c >= 0) ss_loop_channel_release(&c);
  set_loop_channel(m, -1);
}

// The input range may run downwards: callers pass 1800, 0 for a distance so that the value rises
// as the carrier gets nearer.
f32 remap(f32 v, f32 a, f32 b, f32 c, f32 d) { return math_remap_clamped(v, a, b, c, d); }

void play_with(const char* name, f32 volume_db, f32 pan) {
  sound_override_t o;
  sound_override_init(&o);
  o.volume_db = volume_db;
  o.pan = pan;
  sound_play(sound_find(name), &o);
}

// The carrier and the tanker share the set-up of their countdown and bar.
void carrier_setup(i32 slot, mobj_t& m, i32 health) {
  // The carrier's slot travels in the spawn's second argument, the one that lands in the new
  // object's health.
  mobj_spawn(TYPE_TANK_GRELL, slot, 0, 0, 0, 0, 0, 0, 0);
  m.health = health;
  // Holds the full health of the current phase; armour_hits writes it again when the crystal's own
  // health takes over.
  boss_angle_phase = (f32)health;
  m.state = 2;
  m.misc7 = COUNTDOWN_START;
  m.misc6 = m.misc8 = m.misc3 = m.misc2 = m.misc4 = m.misc1 = 0;
  m.tr = 0;
  m.fmisc1 = 0;
  // Needed before the first loop_channel call: a leftover colour byte of 20..28 would read as a
  // channel this carrier holds, and stop_loop would release it.
  set_loop_channel(m, -1);
}

// The side step that traffic ahead asks of the carrier, the slabs that hold it
// back and the cars it shoves or wrecks.
void carrier_traffic(i32 slot, mobj_t& m) {
  const f32 cam_y = active_cam().y;
  const i32 limit = mobj_scan_limit();
  // Smaller y is further ahead. Among trucks and asteroids 1000 to 3000 ahead of the camera the
  // closest one decides the step, so several obstacles do not add up.
  f32 nearest = 10000, step = 0;
  for (i32 j = 0; j < limit; ++j) {
    if (j == slot) continue;
    mobj_t& o = s_mobj[j];
    if (o.state <= 0) continue;
    if ((o.type == TYPE_OIL_TRUCK || o.type == TYPE_ASTEROID) && o.y > cam_y - 3000 && o.y < cam_y - 1000) {
      const f32 d = (cam_y - 1000) - o.y;
      if (d < nearest) {
        nearest = d;
        const f32 k = o.type == TYPE_ASTEROID ? 0.65f : 1.0f;
        // Steps away from whichever road limit the obstacle is nearer to: 16 units a frame for a
        // truck, 10.4 for an asteroid.
        step = (fabsf(o.x - ss_xlimit_min) < fabsf(o.x - ss_xlimit_max) ? 16.0f : -16.0f) * k;
      }
    } else if (o.type == TYPE_DROMBLE_SLAB && fabsf(o.y - m.y) < 200 && fabsf(o.x - m.x) < 340) {
      const f32 dx = o.x - m.x, dy = o.y - m.y;
      // The outer box is wider than this circle. A slab inside the box holds the carrier back, but
      // it is blown up when its centre comes within 220.
      if (sqrtf(dx * dx + dy * dy) < 220) {
        // o refers to the slot about to be cleared, so the position is copied first. The wrecked
        // car below is handled the same way.
        const f32 ox = o.x, oy = o.y;
        mobj_clear(j);
        for (i32 k = 0; k < 6; ++k) {
          // Drawn into locals one by one because C++ leaves the evaluation order of call arguments
          // open; this keeps the random sequence fixed.
          const f32 a = ss_random_signed(80, 0), b = ss_random_signed(80, 0), c = ss_random_signed(40, 0);
          effect_bullet(BULLET_EXPLOSION_LARGE, ox + a, oy - 120 + b, m.z + c, 1.0f);
        }
      }
      // A backward push that the next frame applies and then cuts to 0.7 of itself. One push adds
      // up to about 50 units, and it is renewed each frame the slab stays in the box.
      m.tr = 15;
    } else if (o.type == TYPE_CAR_01 && o.y < s_mcam[0].y) {
      const f32 dx = o.x - m.x, dy = o.y - m.y;
      const f32 d = sqrtf(dx * dx + dy * dy);
      if (d >= 220) continue;
      const f32 a = atan2f(dy, dx);
      // The strength is 3.5 times the overlap: a car whose centre is 200 away overlaps by 20 and
      // gets 70.
      o.tx = -cosf(a) * fabsf(220 - d) * 3.5f;
      o.ty = -sinf(a) * fabsf(220 - d) * 3.5f;
      const f32 vol = remap(fabsf(o.y - (cam_y - 200)), 0, 2000, -5, -19);
      // Cars with a positive vy are wrecked; the others keep the shove written above and make just
      // the collision sound.
      if (o.vy > 0) {
        m.tr = 15;
        play_with("sfx_scaler_car_explode", vol, 0);
        play_with("sfx_vehicle_collision", vol, 0);
        for (i32 kind = 0; kind < 2; ++kind) {
          for (i32 i = 0; i < (kind == 0 ? 4 : 6); ++i) {
            const i32 t = mobj_spawn(TYPE_CAR_TIRE, 0, o.x, o.y - 25, o.z, 0, o.vy, 0, 0);
            // A negative slot means the spawn failed, and writing through it would index before
            // the array. The break ends this kind's batch, not the outer loop.
            if (t < 0) break;
            s_mobj[t].fmisc2 = (f32)kind;
            if (s_mobj[t].vy < 0) s_mobj[t].vy = kind == 0 ? 1.0f : -2 + 4 * game_randf();
          }
        }
        const f32 cx = o.x, cy = o.y, cz = o.z, cvy = o.vy;
        mobj_clear(j);
        effect_bullet(BULLET_EXPLOSION_LARGE, cx, cy - 30, -20, 1.0f);
        if (cy > cam_y - ss_draw_distance / 2) mobj_spawn_n(3, TYPE_CAR_GRELL, 0, cx, cy - 25, cz, 0, cvy, 0, 0);
      } else {
        play_with("sfx_vehicle_collision", vol, 0);
      }
    }
  }
  // Runs after the caller's road-limit check, so x may stand up to one step outside the limits
  // until the next frame pulls it back.
  if (nearest < 10000) m.x += step;
}

// Treads, wheels and the armour of a carrier or tanker with side spacings l and r.
void carrier_body(const mobj_t& m, i32 slot, f32 l, f32 r, bool armour, u32 armour_colour, bool flash, bool exhaust) {
  // fmisc1 stays 0 until the break-up, so the terms built on it leave the normal body unchanged.
  // At 22 the tread links are drawn at twice their size.
  const i32 bank = ss_sprite_bank;
  const bool shade = in_shade_band(m.y);
  const i32 blank = sprite("blank");
  // 126 links per side, i running from 0 to 125, placed round a full circle seen from the side.
  for (i32 i = 0; i * 0.05f < 6.28f; ++i) {
    const f32 a = (f32)i * 0.05f;
    // Subtracting the travelled distance makes the treads roll as the carrier moves along y.
    const f32 b = a - m.y / 400;
    const bool odd = (fx_trunc(b * 125.6f) & 1) != 0;
    f32 h = odd ? m.z + cosf(b) * (2 * m.fmisc1 + 100) : m.z + 90 * cosf(b);
    // Height is negative z and the road is 0, so links on the lower half of the loop are flattened
    // onto the road instead of sinking under it.
    if (h > 0) h = 0;
    u32 c = odd ? rgb(61, 46, 59) : rgb(21, 15, 23);
    if (shade) c = scaled(c, 0.78f);
    const f32 w = 80 * (1 + m.fmisc1 / 22), hh = 10 * (1 + m.fmisc1 / 22);
    const f32 rot = m.fmisc1 > 0 ? b + m.fmisc1 : 0;
    const f32 y = m.y + 90 * sinf(b);
    // Links lean outwards as they rise: one 100 up is drawn 20 further from the centre.
    ss_draw_scaled_sprite(bank, blank, 1, rot, m.x - l - fabsf(h) / 5, y, h, w / 2, hh / 2, w, hh, c, 12, 0, 0, 0);
    ss_draw_scaled_sprite(bank, blank, 1, rot, m.x + r + fabsf(h) / 5, y, h, w / 2, hh / 2, w, hh, c, 12, 0, 0, 0);
  }
  // Smoke comes every second frame, and adding the slot makes carriers in odd and even slots take
  // turns.
  if (exhaust && ((s_game.frame + (u32)slot) & 1) == 0) {
    for (i32 side = 0; side < 2; ++side) {
      const f32 a = game_randf(), b = game_randf(), c = game_randf();
      effect_bullet(BULLET_SMOKE_GREY, m.x + (side == 0 ? -130.0f : 110.0f) + 20 * a, m.y + 70, -10 + 20 * b,
                    0.18f + 0.08f * c);
    }
  }
  const i32 sphere = sprite("underground_base/sphere2");
  for (i32 k = -3; k <= 2; ++k) {
    // Wheel size swells towards the middle of the row: 40 at k = -3, 95 at k = 0, about 59 at k =
    // 2.
    const f32 q = 80 * quad_curve(0.5f, 2.0f, 0.25f, (f32)(k + 3) / 6);
    const u32 c = shade ? minus_128(WHITE) : WHITE;
    ss_draw_scaled_sprite(bank, sphere, 1, 0, m.x - l, m.y + 30 * (f32)k, m.z, q / 2, q / 2, q, q, c, 1, 0, 0, 0);
    ss_draw_scaled_sprite(bank, sphere, 1, 0, m.x + r, m.y + 30 * (f32)k, m.z, q / 2, q / 2, q, q, c, 1, 0, 0, 0);
  }
  if (!armour) return;
  const i32 tank = sprite("tank4");
  for (i32 i = 0; i <= 66; ++i) {
    // 67 overlapping slices from -4 to 3.92, spaced 3.6 units apart, make up the hull.
    const f32 k = -4 + 0.12f * (f32)i;
    if (k > 4) break;
    // The parameter runs a little outside 0..1 on purpose of the taper: the factor is about 0.42
    // at k = -4 and 1.75 in the middle.
    const f32 q = quad_curve(1.0f, 2.5f, 1.0f, (k + 3) / 6);
    // The hit flash takes precedence over the tunnel shade, so a hit still shows in the dark.
    const u32 c = flash ? armour_colour : shade ? minus_128(WHITE) : WHITE;
    ss_draw_scaled_sprite(bank, tank, 1, 0, m.x, m.y + 30 * k, m.z, 90 * q, 40 * q, 180 * q, 80 * q, c,
                          flash ? 12 : SS_EFFECT_FOG, 0, 0, 0);
    ss_draw_scaled_sprite(bank, blank, 1, 0, m.x, m.y + 30 * k, 0, 90 * q, 4, 180 * q, 8, ss_shadow_color, 12, 0, 0,
                          0);
  }
}

void target_marker(const mobj_t& m, f32 s) {
  const i32 cam = mcam_active_index();
  // The pole's top is 630 above the carrier at full size; with bikes it is (230 + 90 + 400) * 0.3
  // = 216.
  const f32 b = bikes() ? 90.0f : 0.0f;
  const mcam_projection_t p0 = mcam_project(cam, m.x - 30, m.y, m.z - 230 * s, 0);
  const mcam_projection_t p1 = mcam_project(cam, m.x - 30, m.y, m.z - (230 + b) * s - 400 * s, 0);
  // Both ends must project usably, or the whole marker is dropped rather than drawn with one bad
  // end.
  if (!mcam_scale_drawable(p0.scale) || !mcam_scale_drawable(p1.scale)) return;
  // Clamped before the cast, since a depth outside 16 bits would wrap and sort the line at the
  // wrong place.
  const u16 key = (u16)(p0.depth < 0 ? 0 : p0.depth > 65535 ? 65535 : p0.depth);
  draw_line(4, 1, key, p0.sx, p0.sy, p1.sx, p1.sy, 1, WHITE);
  draw_line(4, 1, 32, p1.sx, p1.sy, p1.sx + 24, p1.sy, 1, WHITE);
  const i32 t = sprite("tb_target");
  // The black copy one pixel lower serves as the label's drop shadow.
  ss_draw_screen_sprite_ex(4, ss_sprite_bank, t, 1, 33, p1.sx, p1.sy + 1, 0, 7, 0, 1, 1, 0, 0, BLACK);
  ss_draw_screen_sprite_ex(4, ss_sprite_bank, t, 1, 32, p1.sx, p1.sy, 0, 7, 0, 1, 1, 0, 0, WHITE);
}

// The destroyed crystal: the hero's line, the flash, the ring of fire and the break-up.
void crystal_destroyed(i32 slot, mobj_t& m) {
  const i32 player = ss_hit_owner;
  // The owner indexes both the voice table and s_trovak, so a hit without a valid player skips the
  // line but still destroys the crystal.
  if (player >= 0 && player < TROVAK_SLOTS) {
    u64& voice = ss_loop_voices[VOICE_PLAYER_FIRST + player];
    // The player's previous line is stopped before its handle is overwritten; afterwards nothing
    // here could reach it. voice is a reference, so the new handle lands in the table.
    sound_stop(voice);
    voice = sound_play_on_player(k_generic_lines[ss_colour_index(s_trovak[player].type)], player, nullptr);
  }
  stop_loop(m);
  // The slot becomes the flash's health, through which mobj_time_crystal_explode finds this
  // carrier and follows it.
  mobj_spawn(TYPE_CRYSTAL_FLASH, slot, m.x, m.y, m.z, 0, 0, 0, 0);
  mobj_spawn(TYPE_RING_OF_FIRE, 0, m.x, m.y, m.z, 0, 0, 0, 0);
  const f32 a = game_randf(), b = game_randf(), c = game_randf();
  effect_bullet(BULLET_EXPLOSION_LARGE, m.x - 20 + 40 * a, m.y + 10 * b, m.z - 20 + 40 * c, 1.0f);
  m.state = 3;
  // From here these fields take on new meanings for break_up: r is the angle of the shard ring, vr
  // its spin, vy its radius and ty the radius's growth per frame.
  m.r = 0;
  m.vr = -0.08f;
  m.vy = 0;
  m.ty = 0;
  const i32 limit = mobj_scan_limit();
  for (i32 j = 0; j < limit; ++j)
    if (s_mobj[j].state > 0 && s_mobj[j].type == MOBJ_TYPE_TIME_RING) mobj_clear(j);
}

void crystal_hits(i32 slot, mobj_t& m, f32 s) {
  // A successful test leaves the hit point and the shooter in ss_hit_x, ss_hit_y, ss_hit_z and
  // ss_hit_owner, which the rest of this function reads.
  if (!mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x - 50 * s, m.y + 150, m.z, 232 * s, 132 * s, 132 * s, 0)) return;
  const f32 a = game_randf(), b = game_randf(), c = game_randf();
  effect_bullet(BULLET_EXPLOSION, ss_hit_x - 30 + 60 * a, ss_hit_y + 10, ss_hit_z - 30 + 60 * b, 0.5f + 0.5f * c);
  mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, slot, m.x, m.y, m.z, 0, 0, 0, 0);
  m.health -= 1;
  // A nudge of 5 to 10 to a random side, given just when the carrier has nearly stopped sliding,
  // so rapid fire does not keep flipping its direction.
  if (fabsf(m.vx) < 1) {
    const f32 v = 5 + 5 * game_randf();
    m.vx = game_rand() % 2 == 0 ? v : -v;
  }
  if (ss_hit_owner >= 0) ss_add_score(ss_hit_owner, 40);
  if (m.health < 1) {
    crystal_destroyed(slot, m);
  } else if (s_game.frame % (u32)(trovak_count_active() + 1) == 0) {
    m.misc7 += 1;
  }
}

// Reads the hit point of the latest hit test, so call it only after mobj_hit_by_bullets has
// returned true.
void armour_hit_burst(f32 param) {
  const f32 a = ss_random_signed(20, 0), b = ss_random_signed(20, 0);
  effect_bullet(BULLET_EXPLOSION, ss_hit_x + a, ss_hit_y + 20, ss_hit_z + b, param);
}

void armour_hits(mobj_t& m, f32 leader_y) {
  if (!mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y + 150, m.z, 160, 120, 90, 0)) return;
  play_with("sfx_scaler_crusher_impact", remap(fabsf(leader_y - m.y), 1800, 0, -19, -10),
            remap(active_cam().x - m.x, -800, 800, 1, -1));
  m.health -= 1;
  m.misc4 = 4;
  const i32 n = players_at_least_one();
  // Each hit drives the carrier forward. Dividing by the player count keeps a larger group's
  // combined fire from pushing it away faster.
  m.tr = -16.0f / (f32)n;
  // Drawn ahead of the condition, so the random sequence advances by one whatever the frame
  // number. A lone player gets a burst on each hit, as any number modulo 1 is 0.
  const bool chance = game_rand() % n == 0;
  if (chance || s_game.frame % (u32)n == 0) armour_hit_burst(2.5f - 1.5f * game_randf());
  if (ss_hit_owner >= 0) ss_add_score(ss_hit_owner, 20);
  // The armour gives way below zero, not at it: with one player it starts at 60 and breaks on the
  // 61st hit. The crystal's 16 are used up on the 16th.
  if (m.health < 0) {
    m.health = 16 * players_at_least_one();
    boss_angle_phase = (f32)m.health;
    m.misc2 = 1;
    // Frames of debris left for armour_burst to count down.
    m.misc1 = 44;
    const f32 a = ss_random_signed(20, 0), b = ss_random_signed(20, 0);
    effect_bullet(BULLET_EXPLOSION_LARGE, ss_hit_x + a, ss_hit_y + 20, ss_hit_z + b, 1.5f);
  }
}

// j shifts the picture alone; crystal_hits tests against m.x without the shake.
void crystal_draw(const mobj_t& m, f32 s, f32 j) {
  const i32 bank = ss_sprite_bank;
  // Each of the 90 frames is held for two game frames, so a full turn takes 180.
  const i32 frame = sprite("Tesk/Crystal_Dirty_360/cd_360_0001", (i32)((s_game.frame / 2) % CRYSTAL_FRAMES));
  const f32 w = 500 * s;
  ss_draw_scaled_sprite(bank, frame, 1, 0, m.x + j, m.y, m.z, w / 2, w / 2, w, w, 0x80FFFFFFu, 1, 0, 0, -10);
  ss_draw_scaled_sprite(bank, frame, 1, 0, m.x + j, m.y, m.z, w / 2, w / 2, w, w, WHITE, 12, 0, 0, 0);
  ss_draw_scaled_sprite(bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x + j, m.y, -5, 112.5f * s, 10, 225 * s, 20,
                        ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
}

void beam_draw(const mobj_t& m, f32 s, f32 j) {
  // The beam fades out as the camera closes in: full at 2550 or more ahead, 100 at 1000, nothing
  // once level. Colour and alpha fade together.
  const f32 g = clampf((active_cam().y - m.y) / 10, 0, 255);
  const i32 gi = (i32)g;
  ss_draw_scaled_sprite(ss_sprite_bank, sprite("vfx/green_beam"), 1, 0, m.x + j, m.y, 0, 375 * s, 8000, 750 * s, 8000,
                        grey(gi, gi), 3, 0, 0, -2);
}

void countdown_digit(const mobj_t& m) {
  // Counts of 100 and more have no single digit and are hidden. The negative test is separate
  // because -5 / 10 truncates to 0 and would show as a digit.
  if (!(m.misc7 / 10 < 10) || !s_game.rewind_allowed || m.misc7 < 0) return;
  const i32 first = ss_sprite_cached(HUD_BANK, "hud/hitcombo_4_01");
  ss_draw_scaled_sprite(HUD_BANK, first < 0 ? -1 : first + m.misc7 / 10, 1, 0, m.x - 20, m.y + 2, m.z - 100, 24, 33,
                        48, 66, WHITE, 1, 0, 0, -40);
}

// State 3: the shards fly apart; true once they are past 800 (finished).
bool break_up(mobj_t& m, f32 s, f32 leader_y) {
  // The small constant gets the growth going; from 0 the eighth alone would leave it at 0.
  m.fmisc1 += m.fmisc1 / 8 + 0.002f;
  // Eases out whatever camera twist the low countdown had built up.
  s_mcam[mcam_active_index()].twist *= 0.93f;
  const f32 d3 = bikes() ? 600.0f : 800.0f;
  m.y += ((leader_y - d3 - 200) - m.y) / 24;
  const i32 shard = sprite("crystal/crystal");
  for (i32 k = 0; k < 8; ++k) {
    const f32 a = 0.785f * (f32)k + m.r;
    const f32 sx = m.x + cosf(a) * m.vy, sy = m.y + sinf(a) * m.vy;
    const f32 rot = (f32)(s_game.frame / 4) + 20 * (f32)k;
    ss_draw_scaled_sprite(ss_sprite_bank, shard, 1, rot, sx, sy, m.z, 52.5f * s, 165 * s, 105 * s, 165 * s, WHITE,
                          SS_EFFECT_FOG, 0, 0, 0);
    mobj_draw_shadow(sx, sy, 0.45f * 105 * s, 20);
    const f32 ra = game_randf(), rb = game_randf(), rc = game_randf();
    effect_bullet(BULLET_SMOKE_WHITE, sx - 20 + 40 * ra, sy - 3, m.z - 90 + 60 * rb, 0.015f + 0.05f * rc);
  }
  m.r += m.vr;
  // The ring starts turning one way at 0.08, slows, reverses after about 27 frames and settles
  // near 0.1 the other way.
  if (m.vr < 0.1f) m.vr += 0.003f;
  // The radius grows by 0.3 more each frame. It is about 788 after 73 calls and 810 after 74,
  // which is when the break-up reports its end.
  m.vy += m.ty;
  m.ty += 0.3f;
  return m.vy > 800;
}

void carrier_sparks(mobj_t& m, f32 l, f32 r) {
  // Both bolts, one from each tread, meet at the centre, at a height that sways 20 up and down.
  const f32 tz = m.z + 20 * cosf((f32)s_game.frame / 22);
  for (i32 side = 0; side < 2; ++side) {
    const i32 t = mobj_spawn(TYPE_SLICED_LIGHTNING, 8, side == 0 ? m.x - l : m.x + r, m.y, m.z, m.x, m.y, tz, 8.0f);
    (void)t;
  }
}

void armour_burst(mobj_t& m) {
  // Runs for the 44 frames armour_hits sets, long enough for three or four throws of six pieces.
  if (m.misc1 <= 0) return;
  m.misc1 -= 1;
  const u32 f = s_game.frame;
  if (f % 13 == 1) {
    for (i32 i = 0; i < 6; ++i) {
      const i32 t = mobj_spawn(TYPE_CAR_TIRE, 0, m.x, m.y - 25, m.z, 0, m.vy, 0, 0);
      if (t < 0) break;
      s_mobj[t].fmisc2 = 1.0f;
      s_mobj[t].vy = -2 + 4 * game_randf();
    }
  }
  // Two neighbouring frames out of seven: a small explosion on the first, a large one right after.
  if (f % 7 == 6 || f % 7 == 0) {
    const f32 a = ss_random_signed(90, 0), b = ss_random_signed(90, 0), c = ss_random_signed(60, 0);
    effect_bullet(f % 7 == 6 ? BULLET_EXPLOSION : BULLET_EXPLOSION_LARGE, m.x + a, m.y + 20 + b, m.z + c, 0.5f);
  }
}

// The finished carrier tells the first manager found and goes.
void carrier_finished(i32 slot, mobj_t& m) {
  const i32 limit = mobj_scan_limit();
  for (i32 j = 0; j < limit; ++j) {
    mobj_t& o = s_mobj[j];
    if (o.state > 0 && (o.type == MOBJ_TYPE_TIME_CRYSTAL_MANAGER || o.type == TYPE_MANAGER_MEDIUM)) {
      o.misc1 = 1;
      o.vr = 0;
      break;
    }
  }
  // Must come before the clear, since the channel number is kept in the record itself.
  stop_loop(m);
  mobj_clear(slot);
}

void loop_sound_update(const mobj_t& m, f32 leader_y) {
  const i32 c = loop_channel(m);
  if (c < 0) return;
  // The loop is louder once the crystal is exposed: up to 1.25 beside the leader against 0.5 under
  // armour, falling to 0.1 at 1800 away.
  const f32 v = m.misc2 == 1 ? 1.25f : 0.5f;
  voice_set_volume(ss_loop_voices[c], remap(fabsf(leader_y - m.y), 1800, 0, 0.1f, v));
  voice_set_pan(ss_loop_voices[c], remap(m.x - active_cam().x, -800, 800, -1, 1));
}

}  // namespace

// One call can pass through several states: set-up runs straight on into state 2, and a crystal
// destroyed there starts its break-up in the same frame. Movement, body drawing and traffic follow
// for all states, and the record is cleared last because everything before that still reads it.
MOBJ_BEHAVIOUR(mobj_time_crystal) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 s = size_scale();
  const f32 leader_y = trovak_leader_pos().y;
  const f32 d = fabsf(m.y - leader_y);
  const f32 big_d = bikes() ? 1100.0f : 800.0f;
  if (ss_rewind_frames > 0) {
    const f32 k = ss_ease_out(0, 1, (f32)ss_rewind_frames / (f32)REWIND_FRAMES);
    ss_draw_screen_sprite(4, ss_sprite_bank, sprite("text/reverse"), 1, 19, 240, 135, 0, k, k, 0, 0, WHITE);
  }
  if (m.state == 1) {
    // Armour health for one player is 60, for two 75.
    carrier_setup(slot, m, 15 * players_at_least_one() + 45);
    m.state = 2;
  }
  bool finished = false;
  f32 l = 120, r = 120;
  if (m.state == 2) {
    // The carrier wakes at 17500, or 5250 with bikes. After that misc3 keeps it on the draw
    // distance instead.
    const f32 range = m.misc3 == 1 ? ss_draw_distance : 17500 * s;
    if (d < range) {
      m.misc3 = 1;
      if (m.misc2 == 1) m.misc6 += 2;
      // Asked again each frame in range for as long as no channel is held.
      if (loop_channel(m) < 0) set_loop_channel(m, ss_sound_loop_channel("sfx_scaler_crusher_loop"));
    }
    // A step comes once the accumulator, fed 2 a frame, passes the count itself, so the countdown
    // speeds up: 21 frames at 40, 20 at 38, 6 at 10. While the conditions hold it back the
    // accumulator keeps filling, so the step follows as soon as they lift.
    if (m.misc7 < m.misc6 && !ss_flag_crystal_run && trovak_not_all_respawning()) {
      m.misc7 = m.misc7 - 2 < 0 ? 0 : m.misc7 - 2;
      m.misc6 = 0;
      if (m.misc7 > 4) mobj_spawn(MOBJ_TYPE_TIME_RING, slot, m.x, m.y, m.z, 0, 0, 0, 0);
    }
    mcam_t& act = s_mcam[mcam_active_index()];
    // The kick is kept charged at 0.25 while the count is 10 or more. Below that it is added to
    // the twist and fades, about 3.6 in total.
    if (m.misc7 < 10) {
      act.twist += m.fmisc3;
      m.fmisc3 *= 0.93f;
    } else {
      m.fmisc3 = 0.25f;
    }
    f32 j = 0;
    if (m.misc2 == 1) {
      // The shake widens as time runs out: a steady -32 at a count of 40, -32 to 0 at 20, and -32
      // to 32 at 0. The fmaxf covers counts raised above 40.
      j = fmaxf(0, 1 - (f32)m.misc7 / 40) * 64 * game_randf() - 32;
      crystal_draw(m, s, j);
    }
    beam_draw(m, s, j);
    if (m.misc2 == 1) countdown_digit(m);
    m.y += m.tr;
    m.tr *= 0.7f;
    // Keeps the carrier at least 100 ahead of the leader, whatever pushed it back.
    if (m.y > leader_y - 100) m.y = leader_y - 100;
    if (ss_player_type != SS_PLAYER_NO_CHARACTER && d < range) {
      // Far ahead it falls back slowly, so players have to catch up: at full size, 1800 ahead
      // closes about 3.9 a frame. Within 1000 it holds its distance with a 1/36 pull.
      const f32 k = m.y < leader_y - 1000 ? 256.0f : 36.0f;
      m.y += ((leader_y - big_d) - m.y) / k;
    }
    if (m.misc2 == 1) {
      crystal_hits(slot, m, s);
    } else {
      armour_hits(m, leader_y);
    }
  }
  if (m.state == 3) finished = break_up(m, s, leader_y);
  if (m.misc7 < 11 && m.state < 3 && !finished) {
    m.misc8 += 1;
    // The first request comes on the 61st frame with the count below 11 and is renewed on each
    // such frame, until the count rises or the crystal breaks.
    if (m.misc8 > REWIND_AFTER) ss_rewind_frames = REWIND_FRAMES;
  }
  m.x += m.vx;
  if (m.misc2 == 0 && trovak_not_all_respawning() && !ss_flag_crystal_run) m.x += 2 * cosf((f32)s_game.frame / 100);
  if (m.x <= ss_xlimit_min) {
    m.x = ss_xlimit_min;
    // Forcing the sign instead of flipping it sends the carrier inwards even if it is still at the
    // limit on the next frame.
    m.vx = fabsf(m.vx);
  } else if (m.x >= ss_xlimit_max) {
    m.x = ss_xlimit_max;
    m.vx = -fabsf(m.vx);
  }
  m.vx *= 0.84f;
  if (m.state < 3 && (m.misc3 == 1 || d < 2000)) target_marker(m, s);
  if (m.misc2 == 1) {
    // Exposed treads weave between 90 and 170 from the centre, on different periods so they fall
    // out of step. As l is subtracted from x and r added, the fmisc1 terms carry both treads to
    // the same side.
    l = 130 - 4 * m.fmisc1 + 40 * cosf(m.y / 115);
    r = 130 + 4 * m.fmisc1 + 40 * sinf(m.y / 132.4f);
  }
  // Read before the decrement, so the 4 set by a hit gives four flashing frames, counting the
  // frame of the hit.
  const bool flash = m.misc4 > 0;
  if (m.misc2 == 0 && m.misc4 > 0) m.misc4 -= 1;
  carrier_body(m, slot, l, r, m.misc2 == 0, WHITE, flash, true);
  if (m.misc2 == 1 && m.state == 2) carrier_sparks(m, l, r);
  armour_burst(m);
  if (trovak_not_all_respawning()) carrier_traffic(slot, m);
  // A completed rewind gives 10 back to the countdown, one whole digit.
  if (ss_rewind_done) m.misc7 += 10;
  if (!finished) {
    loop_sound_update(m, leader_y);
  } else {
    carrier_finished(slot, m);
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_time_tank) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 cam_y = active_cam().y;
  if (m.y >= cam_y + 500) {
    mobj_clear(slot);
    return true;
  }
  // Until it comes within draw distance the tanker stays in state 1, so its health is based on the
  // players in play at that moment.
  if (!(cam_y - ss_draw_distance < m.y)) return true;
  if (m.state == 1) carrier_setup(slot, m, 55 * players_at_least_one());
  m.y += m.tr;
  m.tr *= 0.7f;
  const bool flash = m.misc4 > 0;
  // Cleared after being read and set again by a hit below, so each hit flashes for one frame, the
  // next one.
  m.misc4 = 0;
  carrier_body(m, slot, 120, 120, true, rgb(0, 0, 255), flash, false);
  if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y + 150, m.z, 160, 120, 90, 0)) {
    // A hit gives a flash, a burst and a sound but takes no health, so gunfire does not destroy
    // the tanker here.
    m.misc4 = 1;
    armour_hit_burst(2.5f - 1.5f * game_randf());
    play_with("sfx_scaler_tanker_impact", remap(fabsf(trovak_leader_pos().y - m.y), 1000, 0, -20, -5), 0);
  }
  if (ss_rewind_done) m.misc7 += 10;
  return true;
}

MOBJ_BEHAVIOUR(mobj_time_crystal_explode) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 cam = mcam_active_index();
  const f32 cam_y = s_mcam[cam].y;
  if (m.state == 1) {
    m.state = 2;
    m.vr = 1.0f;
    // Not a speed here but the distance from the camera; cam_y - m.vy later keeps an untied flash
    // at the same place relative to the view.
    m.vy = cam_y - m.y;
    m.misc5 = 70;
    m.vz = 0.03f;
    sound_play(sound_find("sfx_scaler_crusher_explode_a"), nullptr);
  }
  // The carrier's slot is read only while it holds a carrier; otherwise the flash keeps its own place.
  const mobj_t& carrier = *mobj_at(m.health);
  const bool tied = carrier.state > 0 && carrier.type == TYPE_CARRIER;
  const f32 cx = tied ? carrier.x - 20 : m.x - 20;
  const f32 cy = tied ? carrier.y + 4 : cam_y - m.vy;
  const f32 cz = tied ? carrier.z : m.z;
  const mcam_projection_t p = mcam_project(cam, cx, cy, cz, 0);
  if (mcam_scale_drawable(p.scale) && p.scale > 0) {
    // The upper bound skips the draw when a point very close to the camera projects to a huge
    // circle.
    const f32 radius = p.scale * 25 * m.vr;
    if (radius > 0 && radius < 100000) draw_polygon_filled(4, 5, 32, p.sx, p.sy, radius, 20, WHITE);
  }
  m.misc5 -= 1;
  // Growth starts at 1.115 times a frame and settles towards 1.085 as vz fades. Counting down from
  // 70 to below 0, the flash lasts 71 frames.
  m.vr *= 1.085f + m.vz;
  m.vz *= 0.8f;
  if (m.misc5 < 0) {
    sound_play(sound_find("sfx_scaler_crusher_explode_b"), nullptr);
    mobj_clear(slot);
  }
  return true;
}
