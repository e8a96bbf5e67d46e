// The battle motorbikes' per-frame pass: the dodge drift, the crash and its
// respawn, the swoop back to the bike's place, motion and the pull toward the
// leader, the engine voice, the hop, tyre marks and puffs, and the drawing of
// the bike in its colour with its shimmer, afterimages, shadow and dust.
//
// Every game random number this pass draws is taken in a fixed order (see
// the steps), and each puff's values are drawn into locals before the
// projectile starts, so a full pool draws the same numbers as an empty one.
#include <math.h>

#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "render/draw_routines.h"
#include "render2d/draw_values.h"
#include "render2d/sprite_file.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/frame_phases.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  MOBJ_TYPE_VIGILOR_DISMOUNT = 6,
  RESPAWN_FRAMES = 180,
  CRASH_FLASH_FRAMES = 20,
  TIME_STOP_FRAME = 16,
  AIR_FRAME = 17,
  RAINBOW_MATERIAL = 36,
  SOLID_MATERIAL = 12,
  OVERLAY_MATERIAL = SS_EFFECT_FOG,
  // A bike that moved further along the track in one frame has jumped: its
  // skid marks stop there, as do the afterimages of a hostile speed.
  SKID_MARKS_MAX = 64,
  // One image per half unit of sideways speed: a speed of 20 draws 40, and the cap is reached just
  // above 23.5.
  AFTERIMAGES_MAX = 48,
};

const u32 WHITE = 0xFFFFFFFFu;
const f32 NEAR_ZERO = 0.001f;

// The first frames of the six colours' sequences, by hero colour.
const char* const k_bike_names[VEHICLE_COLORS] = {
    "voltrikes/red_bike_01",    "voltrikes/blue_bike_01",   "voltrikes/black_bike_01",
    "voltrikes/pink_bike_01",   "voltrikes/yellow_bike_01", "voltrikes/green_bike_01",
};

i64 frame() { return (i64)s_game.frame; }

bool alive(i32 i) { return player_get_health(i) > 0 && !ss_player_is_out(i); }

f32 clamp01(f32 v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Sprite k of the colour's sequence, -1 when the sequence is missing or k
// leaves the index range (a hostile lean).
i32 bike_sprite(u32 base, i64 k) {
  if (base == SPRITE_INDEX_NONE) return -1;
  const i64 s = (i64)base + k;
  return s >= 0 && s <= 0x7FFFFFFF ? (i32)s : -1;
}

void puff(f32 x, f32 y, f32 z, f32 param) { bullet_fire(BULLET_SMOKE_WHITE, 0, x, y, z, 0, 0, 0, param, -1); }

void tyre_mark(f32 target, f32 x, f32 y, f32 z) {
  bullet_fire(BULLET_GROUND_PATCH, target, x, y, z, 0, 0, 0, 0.025f, -1);
}

// Steps 4: pairs of marks 60 apart along the path moved since the previous frame.
void time_stop_marks(const trovak_t& b, const trovak_t& aux, f32 ey, f32 hop) {
  // Smaller y lies further along the track, so dy is positive when the bike advanced. The test
  // !(dy > 0) keeps zero out of the division and rejects NaN. A dy of 10 lays pairs at k 0, 3, 6
  // and 9; a move of 48 or more lays none.
  const f32 dy = aux.prev_y - ey;
  if (!(dy > 0)) return;
  const f32 slope = (b.x - b.prev_x) / dy;
  const f32 hz = b.z - 1 + hop;
  if (!(hz >= -4 && dy < 48)) return;
  const i32 n = fx_trunc(dy);
  for (i32 k = 0; k < n; k += 3) {
    tyre_mark(8800, b.x + (f32)k * slope + 30, ey - 1 - (f32)k - 80, hz);
    tyre_mark(8800, b.x + (f32)k * slope - 30, ey - 1 - (f32)k - 80, hz);
  }
}

// The flash count set here mutes the engine and holds off another crash until it has run down. The
// two spawned objects get a share of the bike's last movement: with moved at -20 they receive -7
// and -10.
void crash(i32 i, trovak_t& b) {
  trovak_lose_life(i);
  ss_trovak_flash[i] = CRASH_FLASH_FRAMES;
  b.fmisc2 = 0;
  b.weapon = 0;
  b.comp = 0;
  const f32 moved = b.y - b.prev_y;
  mobj_spawn(MOBJ_TYPE_VIGILOR_DISMOUNT, 0, b.x, b.y - 25, b.z, 0, moved * 0.35f, 0, (f32)i);
  mobj_spawn(MOBJ_TYPE_VIGILOR_DISMOUNT, 1, b.x, b.y - 25, b.z, 0, moved * 0.5f, 0, (f32)i);
}

void engine_sound(i32 i, const trovak_t& b) {
  const u64 v = ss_loop_voices[SS_ENGINE_VOICE_FIRST + i];
  const f32 cam_y = s_mcam[0].y;
  // Volume falls in a straight line with distance, 0.3 at 500 units and silent from 1000. The
  // second factor is zero while b.y is above cam_y - 100, and otherwise dips to zero as the swoop
  // offset passes 200.
  const f32 d = (cam_y - 168) - (b.y + b.y_offset) + b.fmisc1;
  f32 volume = ss_trovak_flash[i] > 0 ? 0 : (1 - clamp01(fabsf(d) / 1000)) * 0.6f;
  const f32 near = b.y > cam_y - 100 ? 0 : fminf(1, fabsf(b.fmisc1 - 200) / 200);
  volume *= near;
  // While the offset is positive the rev climbs toward 9.8, where the 0.2 gained equals the 2
  // percent lost, but the pitch is already capped at 3 from a rev of about 2.7. With no rev it is
  // 1.8.
  if (b.fmisc1 > 0) ss_bike_rev[i] += 0.2f;
  const f32 s = ss_bike_rev[i] * 0.45f + 1.8f;
  ss_bike_rev[i] *= 0.98f;
  const f32 pitch = s < 1 ? 1 : fminf(3, s);
  // Drawn even for a muted engine, so the count of random numbers does not depend on the volume.
  const f32 wobble = game_randf() * 0.1f;
  voice_set_speed(v, pitch + wobble);
  voice_set_volume(v, volume);
  voice_set_pan(v, b.x / 480);
}

// Runs once a frame while vz counts down, holding the bike at the camera with an offset of 800
// behind and a speed of 20, so the swoop starts from there when the countdown ends. Health comes
// back only on the last frame. Clearing on_block lets the spawn sound play again.
void respawn(i32 i, trovak_t& b, trovak_t& aux) {
  b.vz -= 1;
  b.fmisc1 = 800;
  b.fmisc2 = 20;
  b.y = s_mcam[0].y;
  b.vy = -14;
  b.vx = 0;
  b.x = b.prev_x;
  if (b.vz <= 0) {
    player_set_health(i, 100);
    player_set_super(i, 0);
  }
  aux.on_block = 0;
}

void exhaust(const trovak_t& b) {
  const f32 v = math_distance_2d(0, 0, b.vx, b.vy);
  if (v > 6) {
    // Declarators are evaluated left to right, which fixes the order of the draws; as arguments of
    // the call their order would be unspecified.
    const f32 p = game_randf(), rz = game_randf(), ry = game_randf(), rx = game_randf();
    puff(b.x - 10 - rx * 20, b.y + b.fmisc1 - 11 - ry * 20, b.z - 4 - rz * 6, p * 0.1f + 0.03f);
  } else if (b.z < -80) {
    for (i32 k = 0; k < 3; ++k) {
      const f32 p = game_randf(), rz = game_randf(), ry = game_randf(), rx = game_randf();
      puff(b.x - 5 + rx * 10, b.y + b.fmisc1 - 55 + ry * 10, b.z - 4 - rz * 4, p * 0.02f + 0.01f);
    }
  }
}

// Step 20's skid marks along the path moved since the frame began.
void skid_marks(const trovak_t& b, f32 ry) {
  const f32 dy = b.prev_y - b.y;
  if (!(dy > 0)) return;
  const f32 s = (b.x - b.prev_x) / dy;
  i32 n = fx_trunc(dy);
  if (n > SKID_MARKS_MAX) n = SKID_MARKS_MAX;
  for (i32 k = 0; k < n; ++k) tyre_mark(0, b.x + (f32)k * s, ry - 1 - (f32)k, -2);
}

void bike_draw(i32 sprite, f32 r, const trovak_t& b, f32 y, f32 z, u32 colour, i32 effect, u8 flip, f32 depthmod) {
  if (sprite < 0) return;
  ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, r, b.x, y, z, 16.2f, 72.9f, 63.45f, 83.7f, colour, effect, flip,
                        0, depthmod);
}

void rainbow_draw(i32 sprite, const trovak_t& b, f32 ry, f32 z, f32 r, u8 flip) {
  const sprite_t* rainbow = sprite_find_by_name("noatlas_rainbow");
  const sprite_t* s = sprite >= 0 ? sprite_lookup(ss_sprite_bank, sprite) : nullptr;
  if (!rainbow || !s) return;
  const mcam_projection_t p = mcam_project(mcam_active_index(), b.x, ry, z, r);
  const f32 scale = 1.4f * p.scale;
  if (!mcam_scale_drawable(scale) || !isfinite(p.sx) || !isfinite(p.sy)) return;
  draw_sprite_tex2(4, s, rainbow->texture, RAINBOW_MATERIAL, (u16)p.depth, p.sx, p.sy, 12, 54, p.angle, scale, scale,
                   flip, 0, WHITE);
}

void landing_dust(const trovak_t& b, f32 ry) {
  for (i32 k = 0; k < 5; ++k) {
    const f32 p = game_randf(), rz = game_randf(), rdy = game_randf(), rx = game_randf();
    puff(b.x - 15 + rx * 30, ry - 1 - rdy * 3, -4 - rz * 16, p * 0.05f + 0.1f);
  }
}

void time_stop_dust(i32 i, const trovak_t& b, const trovak_t& aux, f32 ry) {
  // Dust comes on every fifth frame, and only while the trail differs from the camera value by
  // more than about 2.35. Each round of the loop takes five random numbers, ten in all.
  if (!(fabsf(s_mcam[5].y * 0.85f - aux.trail * 0.85f) > 2) || frame() % 5 != 0 || !alive(i)) return;
  for (i32 k = 0; k <= 7; k += 7) {
    const f32 bx = b.x - 15 + game_randf() * 10 + 10;
    const f32 p1 = game_randf(), z1 = game_randf();
    puff(bx - 30, ry - 1 - (f32)k, -4 - z1 * 6, p1 * 0.03f + 0.03f);
    const f32 p2 = game_randf(), z2 = game_randf();
    puff(bx + 30, ry - 1 - (f32)k, -4 - z2 * 6, p2 * 0.03f + 0.03f);
  }
}

void swoop_dust(const trovak_t& b, f32 ry) {
  for (i32 k = 0; k <= 9; k += 3) {
    const f32 p = game_randf(), rz = game_randf(), rx = game_randf();
    puff(b.x - 5 + rx * 10, ry - 1 - (f32)k, -4 - rz * 6, p * 0.03f + 0.03f);
  }
}

// Step 30: the respawned or boosted bike flies toward its place, past it, and eases back.
void swoop(trovak_t& b, trovak_t& aux) {
  if (ss_go_prompt_state == 1 && ss_bolt_scale <= 1.2f) return;
  // A positive offset means the bike is still behind its place. A slow one gains 0.5 a frame up to
  // 10; a respawned one starts at 20, skips this and needs 40 frames for its 800.
  if (b.fmisc1 > 0 && b.fmisc2 < 10) {
    b.fmisc2 += 0.5f;
    b.fmisc1 *= 0.99f;
  }
  // Past its place the offset is negative: beyond 40 units the speed loses 0.25 a frame until it
  // turns back, and nearer in it is damped instead.
  if (b.fmisc1 < 0 && b.fmisc2 > -10) {
    if (b.fmisc1 < -40) {
      b.fmisc2 -= 0.25f;
    } else {
      b.fmisc2 *= 0.94f;
    }
    b.fmisc1 *= 0.96f;
    b.fmisc1 *= 0.96f;
    // Snaps to rest when the next step would cross zero: an offset of -0.5 with a speed of -0.8
    // would land on 0.3.
    if (b.fmisc1 > b.fmisc2 && b.fmisc2 < 0) b.fmisc1 = b.fmisc2 = aux.fmisc2 = 0;
  }
  b.fmisc1 -= b.fmisc2;
}

}  // namespace

// Each bike uses two records, its own and one TROVAK_SLOTS further on that holds extra state such
// as the hop and the dodge. The steps share the game's random numbers, so reordering them or
// adding a draw changes the results that follow.
void bike_update_and_draw(i32 i) {
  if (i < 0 || i >= TROVAK_SLOTS) return;
  trovak_t& b = s_trovak[i];
  trovak_t& aux = s_trovak[TROVAK_SLOTS + i];
  const bool time_stop = ss_flag_crystal_run != 0;

  if (aux.next_fire > 0) {
    --aux.next_fire;
    if (aux.next_fire <= 0) aux.comp = 0;
  }
  // A dodge of 20 feeds vx for nine frames, falls to about 0.8 and is then cleared.
  if (fabsf(aux.dodge_velocity) > 1) {
    b.vx += aux.dodge_velocity;
    aux.dodge_velocity *= 0.7f;
  } else {
    aux.dodge_velocity = 0;
  }
  const f32 ey = b.fmisc1 + b.y + b.y_offset;
  if (time_stop && alive(i)) time_stop_marks(b, aux, ey, aux.y_offset);
  aux.prev_y = ey;

  // The flag asks for a crash and is cleared whether or not one happens, so a request made during
  // a flash, a time stop or while inv runs is dropped, not delayed.
  if (ss_bike_flag[i] && ss_trovak_flash[i] == 0 && !time_stop && b.inv == 0) crash(i, b);
  ss_bike_flag[i] = 0;
  // Renewed each frame, so the countdown of a player who is out never ends and health is not
  // restored.
  if (ss_player_is_out(i)) b.vz = RESPAWN_FRAMES;
  if (ss_trovak_flash[i] > 0) --ss_trovak_flash[i];

  if (!time_stop) b.x += b.vx;
  b.vx *= 0.9f;
  if (!time_stop) b.y += b.vy;
  b.vy *= 0.96f;

  engine_sound(i, b);

  // The hop: its height on the auxiliary record, its speed in floor_z.
  f32& hop = aux.y_offset;
  // Height is negative upwards. A touchdown reverses the speed at 0.3 of its size, so 10 becomes
  // -3; on the ground this leaves bounces of less than one unit, which limits such as hop > -1
  // allow for.
  hop += b.floor_z;
  b.floor_z += 0.65f;
  bool landed = false;
  if (hop > 0) {
    if (hop > 4) {
      landed = true;
      sound_play_by_name("sfx_motorcycle_land_thump", nullptr);
    }
    hop = 0;
    b.floor_z = -b.floor_z * 0.3f;
  }

  const f32 cam_y = s_mcam[0].y;
  if (b.y > cam_y + 200 && fabsf(b.fmisc1) < NEAR_ZERO && fabsf(b.fmisc2) < NEAR_ZERO) b.vz = RESPAWN_FRAMES;
  // Must come before the death test: on the countdown's last frame it brings vz to 0 and health to
  // 100 together, so the test below does not see a new death.
  if (b.vz > 0) respawn(i, b, aux);
  if (player_get_health(i) <= 0 && b.vz == 0 && ss_trovak_flash[i] == 0 && !time_stop && b.inv == 0) {
    // The life is not taken here; the flag is left for the crash test of the next call.
    ss_bike_flag[i] = 1;
    const f32 turn = ss_random_quarter_turn();
    bullet_fire(BULLET_EXPLOSION_LARGE, turn, b.x, b.y - 40, -40, 0, s_mcam[4].y, 0, 1.0f, -1);
    b.vz = RESPAWN_FRAMES;
  }
  // Closes 1/32 of the gap to the front each frame, 10 units of 320, but only for a bike with no
  // swoop offset.
  if (fabsf(b.fmisc1) < NEAR_ZERO && !time_stop) b.y += (trovak_front_pos().y - b.y) * 0.03125f;

  bool blink = true;
  if (fabsf(b.fmisc2) < 0.01f && fabsf(b.fmisc1) < 0.01f) {
    blink = false;
    if (b.inv > 0) {
      // Counts down only once the bike is at rest in its place, so the swoop uses up none of it.
      --b.inv;
      blink = true;
    }
  }
  exhaust(b);

  // Steering and the drawing position.
  f32& steer = ss_bike_steer[i];
  steer += (ss_trovak_tilt_v[i] - steer) / 6;
  const f32 lean = steer - s_mcam[0].hbend / 10;
  u8 flip = lean < 0;
  // The mild lean frame follows steer alone, 25 giving frame 2, while the hard lean also takes in
  // the camera's bend and starts at a lean of 40.
  const i32 e0 = fx_trunc(fabsf(steer / 10));
  const i32 hard = fx_trunc(fabsf(lean / 10));
  const f32 ry = b.y + b.fmisc1 + b.y_offset;
  if (!time_stop) b.y_offset *= 0.98f;

  u32 colour = WHITE;
  i32 effect = OVERLAY_MATERIAL;
  const f32 tunnel_end = ss_tunnel_y;
  if (ry > tunnel_end - ss_tunnel_length && ry < tunnel_end) colour = color_rgba(90, 90, 90, 255);
  // Later tests win: the blink replaces the tunnel's shade, and the dodge flicker replaces both on
  // even counts.
  if (!time_stop && blink && (frame() / 5) % 2 != 0 && aux.fmisc2 == 0) colour = color_rgba(128, 128, 128, 255);
  if (b.dodge > 0) {
    --b.dodge;
    if (b.dodge % 2 == 0) {
      colour = WHITE;
      effect = SOLID_MATERIAL;
    }
  }

  const i32 colour_index = player_get_color(i);
  b.type = colour_index;
  const u32 base = sprite_bank_find(ss_sprite_bank, k_bike_names[colour_index >= 0 && colour_index < VEHICLE_COLORS
                                                                     ? colour_index
                                                                     : 0]);
  const f32 z = b.z - 1 + hop;
  i64 e = e0;
  if (hard > 3 && alive(i)) {
    // Cycles through frames 4 to 6, one step every 4 game frames, with neighbouring slots 3 frames
    // apart. The 7 added below switches to a second set every other 3 frames, so 5 becomes 12.
    e = 4 + ((i64)fx_trunc((f32)(frame() + 3 * i) * 0.25f) % 3);
    if (hop + b.z >= -4 && b.mj == 0) skid_marks(b, ry);
  }
  i32 sprite = bike_sprite(base, ((frame() / 3) % 2 != 0 ? 7 : 0) + e);

  bool drawn_in_time_stop = false;
  if (time_stop && alive(i)) {
    const i32 still = bike_sprite(base, TIME_STOP_FRAME);
    if (still >= 0) {
      ss_draw_scaled_sprite(ss_sprite_bank, still, 1, 0, b.x, ry, z, 63.18f, 94.77f, 126.36f, 108.81f, colour, effect,
                            (u8)((flip + i) % 2), 0, 0);
    }
    drawn_in_time_stop = true;
  }
  if (!drawn_in_time_stop) {
    f32 r = 0;
    if (z < -20) {
      sprite = bike_sprite(base, AIR_FRAME);
      r = ss_trovak_tilt_v[i] / 55;
      ss_trovak_tilt_v[i] *= 0.8f;
      steer *= 0.85f;
      if (b.floor_z < 3 && z < -100) {
        // Four air frames follow the track position: y -2000 in slot 1 gives 2800 / 800, cut to 3,
        // and so frame 20.
        sprite = bike_sprite(base, AIR_FRAME + (i64)fx_trunc((fabsf(b.y) + 800.0f * (f32)i) / 800) % 4);
      }
      const f32 lean_air = ss_trovak_tilt_v[i] - s_mcam[0].hbend / 10;
      flip = b.x >= 0;
      if (fabsf(lean_air) > 4) flip = lean_air < 0;
    }
    if (b.inv > 0 && s_mcam[mcam_active_index()].y > ry && ss_team_grace == 0) {
      if (alive(i)) rainbow_draw(sprite, b, ry, z, r, flip);
    } else if (alive(i)) {
      bike_draw(sprite, r, b, ry, z, colour, effect, flip, 0);
      // Lays the same sprite over the first with the colour's top byte set to 35; the solid dodge
      // flicker goes without it.
      if (effect == OVERLAY_MATERIAL) bike_draw(sprite, r, b, ry, z, (colour & 0x00FFFFFFu) | 35u << 24,
                                                SS_EFFECT_PLAIN, flip, -500);
    }
    if (fabsf(aux.dodge_velocity) > 1 && fabsf(b.vx) > 16.2f && alive(i) && sprite >= 0) {
      const i32 c = player_get_color(i);
      const u32 tint = ss_hero_colors[c >= 0 && c < VEHICLE_COLORS ? c : 0];
      const f32 step = aux.dodge_velocity * 10 / 12;
      const f32 speed = fabsf(b.vx);
      for (i32 n = 0; n < AFTERIMAGES_MAX && 0.5f * (f32)n < speed; ++n) {
        const f32 k = 0.5f * (f32)n;
        ss_draw_scaled_sprite(ss_sprite_bank, sprite, 1, 0, b.x - step * k, ry - 1, z, 16.2f, 72.9f, 63.45f, 83.7f,
                              tint, SOLID_MATERIAL, flip, 0, 0);
      }
    }
  }

  if (alive(i)) {
    const f32 sc = (0.7f - fabsf(hop) / 280) * (time_stop ? 1.755f : 1.35f);
    const u32 circle = sprite_bank_find(ss_sprite_bank, "circle");
    if (circle != SPRITE_INDEX_NONE) {
      ss_draw_scaled_sprite(ss_sprite_bank, (i32)circle, 1, 0, b.x, ry - 1, -4, 22 * sc, 4 * sc, 45 * sc, 8 * sc,
                            ss_shadow_color, OVERLAY_MATERIAL, 0, 0, 0);
    }
  }
  if (landed) landing_dust(b, ry);
  if (time_stop) time_stop_dust(i, b, aux, ry);
  if ((b.fmisc2 > 0 || aux.fmisc2 != 0) && !time_stop && hop > -1) swoop_dust(b, ry);
  // Changes the speed that the dust test above reads, so it runs after it; the new offset shows on
  // the next frame.
  swoop(b, aux);
  ss_trovak_tilt_v[i] *= 0.91f;

  // Plays once per respawn, when the countdown is over and the bike has come within 280 units
  // behind the camera; on_block then holds it back until respawn() clears it.
  if (b.vz == 0 && aux.on_block == 0 && s_mcam[ss_active_cam_index].y + 280 >= b.y + b.fmisc1 &&
      !(ss_go_prompt_state == 1 && ss_bolt_scale <= 0.07f)) {
    aux.on_block = 1;
    ss_loop_voices[SS_SHOT_VOICE] = sound_play_by_name("sfx_bike_spawn", nullptr);
  }
}
