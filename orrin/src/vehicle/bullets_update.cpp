// The projectile pass: the loop over the pool, the player shots and beams,
// the explosions with their sounds and camera shake.
#include "vehicle/bullets_update.h"

#include <math.h>

#include "game_common/fx_trunc.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/bullets_index.h"
#include "vehicle/frame_phases.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"

namespace {

enum : i32 {
  BOSS_BLINKOR_V2 = 22,
};

void play_shot(const char* name) { ss_loop_voices[SS_SHOT_VOICE] = sound_play_by_name(name, nullptr); }

// The shot sound of a single (0) or double (1) shot.
void shot_sound(f32 param) {
  if (param == 0) {
    play_shot("sfx_laser_single_shot");
  } else if (param == 1) {
    play_shot("sfx_laser_double_shot");
  }
}

// 1 gives 0 dB and 0.5 about -6; 0 gives minus infinity, so each caller puts a lower bound on the
// result.
f32 decibels(f32 v) { return 20.0f * log10f(v); }
f32 clampf(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// The distance fraction of the explosion sounds, 0 near the camera, at most 1.
f32 fade(f32 from_y, f32 y, f32 near_y) {
  const f32 d = y > near_y - 100 ? 0.0f : fabsf(from_y - y) / 2000;
  return d < 1 ? d : 1.0f;
}

// The four explosion sound rules; the rules with a volume test keep the
// explosion sound unless the new one is louder than the level it was played
// at. That level is a game value, held for as many passes as the explosion
// that played it lives (`passes`), so every run and every peer decides alike
// whatever the mixer has played out.
void explosion_sound(i32 rule, const char* name, f32 y, i32 passes) {
  const f32 near_y = s_mcam[ss_active_cam_index].y;
  f32 d;
  if (rule == 2) {
    const f32 cy = s_mcam[mcam_active_index()].y;
    d = fade(cy - 160, y, cy);
  } else if (rule == 4) {
    d = fade(s_mcam[0].y - 160, y, near_y);
  } else {
    d = fade(s_mcam[0].y, y, near_y);
  }
  const f32 v = 1 - d;
  // The level is the linear volume after the bounds below. A rule 2 explosion right at the camera
  // has v 1 but is played at -5 dB and stores about 0.56, so one with v 0.6 can still replace it.
  if (rule != 3 && !(v > ss_explosion_sound.level)) return;
  if (rule == 1 && ss_boss_slot >= 0 && s_mobj[ss_boss_slot].type == BOSS_BLINKOR_V2 &&
      s_mobj[ss_boss_slot].state == 24) {
    return;
  }
  sound_override_t o;
  sound_override_init(&o);
  switch (rule) {
    case 1:
      o.volume_db = clampf(decibels(v), -20, 1);
      break;
    case 2:
      o.volume_db = clampf(decibels(v), -19, -5);
      break;
    case 3:
      o.volume_db = fmaxf(decibels(v), -96);
      break;
    default:
      o.bus = 0;
      o.volume_db = fmaxf(decibels(v), -96);
      o.pitch_min = 0.6f;  // the sound layer draws the pitch, never the game's random numbers
      o.pitch_max = 1.2f;
      break;
  }
  ss_loop_voices[SS_EXPLOSION_VOICE] = sound_play(sound_find(name), &o);
  ss_explosion_sound = ss_explosion_sound_t{powf(10.0f, o.volume_db / 20), passes};
}

void shake_candidate(bullets_pass_t* pass, const bullet_t& b, f32 radius) {
  const mcam_t& c = s_mcam[pass->cam];
  const f32 d = ss_distance3(b.x, b.y, b.z, c.x, c.y, c.z);
  if (d < radius && d > pass->shake) pass->shake = (radius - d) / 10;
}

f32 spin(f32 y, f32 step, f32 target) { return 10.0f * (f32)fx_trunc(fabsf(y) * step / 10.0f) + target; }

void shot_first_update(bullet_t& b) {
  // Besides marking the shot as live, the state picks its look and motion: for player type 5,
  // weapon 0 makes it 40 and weapon 1 makes it 41, otherwise it is 2. It is set first because the
  // age below depends on it.
  b.state = 2;
  if (ss_player_type == 5) {
    const i32 weapon = s_trovak[b.owner].weapon;
    if (weapon == 0) b.state = 40;
    if (weapon == 1) b.state = 41;
  }
  if (b.param == 0) {
    b.age = b.state == 41 ? 110 : 30;
    if (ss_player_type == 1) b.age = 70;
    if (ss_player_type != 5) play_shot("sfx_laser_single_shot");
  } else if (b.param == 1) {
    b.age = ss_player_type == 1 ? 50 : 110;
    play_shot("sfx_laser_double_shot");
  }
}

void shot_draw(i32 slot, const bullet_t& b) {
  if (b.param == 1) {
    const f32 s1 = 0.9f + 0.35f * fx_random_fraction();
    const f32 s2 = 1.0f + 0.35f * fx_random_fraction();
    const f32 s3 = (1.0f + 0.35f * fx_random_fraction()) * 0.7f;
    const i32 halo3 = ss_fx_sprite(FX_HALO_3), halo2 = ss_fx_sprite(FX_HALO_2);
    for (f32 s : {s1, s2}) {
      fx_draw(halo3, 1, 1, b.x - 5, b.y, b.z, 100 * s, 100 * s, 50 * s, 50 * s, FX_WHITE, 0, 0, 0);
    }
    const f32 r = spin(b.y, 0.125f, b.target * 0.25f);
    for (f32 turn : {r, r + 1.57f}) {
      fx_draw(halo2, 3, 3, b.x - 5, b.y, b.z, 100 * s3, 100 * s3, 50 * s3, 50 * s3, fx_rgba(255, 55, 255, 128), turn,
              0, 0);
    }
    fx_draw_shadow(b.x, b.y, 1);
    return;
  }
  const f32 r = spin(b.y, 0.25f, b.target);
  if (ss_player_type != 5) {
    fx_draw(ss_fx_sprite(FX_BULLET_1), 1, 1, b.x - 5, b.y, b.z, 120, 120, 60, 60, FX_WHITE, r, 0, 0);
    fx_draw_shadow(b.x, b.y, 1);
    return;
  }
  if (!s_trovak[b.owner].active) return;
  if (b.state == 40) {
    const i32 sprite = ss_fx_sprite(FX_BULLET_3);
    fx_draw(sprite, 1, 1, b.x - 10, b.y, b.z, 20, 20, 10, 10, FX_WHITE, r, 0, 0);
    fx_draw(sprite, 1, 1, b.x + 10, b.y, b.z, 20, 20, 10, 10, FX_WHITE, r, 0, 0);
    const f32 o = (f32)(20 * (i32)((s_game.frame + (u32)slot) & 1) - 10);
    fx_draw_shadow(b.x + o, b.y, 0.3f);
  } else if (b.state == 41) {
    // The wave of up to 20 units is only drawn; the record's z stays on its straight path.
    fx_draw(ss_fx_sprite(FX_BULLET_2), 3, 1, b.x - 5, b.y, (b.z - 10) + 20 * sinf(b.y / 80), 60, 60, 30, 30,
            FX_WHITE, r, 0, 0);
    fx_draw_shadow(b.x, b.y, 1);
  }
}

void update_shot(bullets_pass_t* pass, i32 slot) {
  bullet_t& b = s_bullets[slot];
  if (b.state == 1) shot_first_update(b);
  if (fx_in_view(pass->cam, b.y)) shot_draw(slot, b);
  if (ss_player_type == 1 || ss_player_type == 5) {
    // Sideways motion is scaled by the forward speed: vx 7 and vy -56 move x by +7. As vy is
    // negative for a shot flying ahead, x follows the sign of vx.
    b.x -= b.vx * b.vy / 56;
    if (b.state == 41) {
      // The sign is set, not flipped: a shot that is still outside the limit in the next pass
      // keeps heading back in.
      if (b.x < ss_xlimit_min) {
        b.vx = fabsf(b.vx);
      } else if (b.x > ss_xlimit_max) {
        b.vx = -fabsf(b.vx);
      }
    }
  }
  b.y += b.vy;
  b.z += b.vz;
  b.age = fx_count_down(b.age);
  if (b.y < s_mcam[pass->cam].y - ss_draw_distance || b.age < 0) bullet_clear(slot);
}

u16 depth_plus(i32 depth, i32 add) { return mcam_depth_key((f32)depth + (f32)add); }

void update_beam(i32 slot) {
  bullet_t& b = s_bullets[slot];
  const f32 step = b.param == 1 ? 0.15f : 0.12f;
  if (b.state == 1) {
    shot_sound(b.param);
    b.state = 2;
    const trovak_t& v = s_trovak[b.owner];
    b.x = v.x, b.y = v.y, b.z = v.z - 100;
    if (b.param == 1) {
      if (b.target == 0) b.x -= 48;
      if (b.target == 1) b.x += 48;
    }
    // On firing, target says which side a double beam starts from; from here on it is the way
    // travelled, from 0 to 1. Starting one step below 0 makes the first update draw at 0. Steps of
    // 0.15 take 8 updates, steps of 0.12 take 10.
    b.target = -step;
  }
  const mcam_projection_t p = mcam_project(mcam_active_index(), b.x, b.y, b.z, 0);
  f32 t = b.target + step;
  if (t > 1) t = 1;
  b.target = t;
  const ss_point2_t q = ss_crosshair_pos[b.owner];
  const f32 k = 2.5f * p.scale + (0.25f - 2.5f * p.scale) * t;
  const u16 depth = depth_plus(p.depth, 40);
  if (b.param == 0) {
    // The bound also rejects an infinite or NaN scale, as the comparison is then false.
    if (!ss_draw_suppressed && fabsf(k) < 500000) {
      const f32 angle = (f32)(((u64)s_game.frame + (u64)slot) * 32);
      ss_draw_screen_sprite_ex(4, ss_sprite_bank, ss_fx_sprite(FX_BULLET_1), 1, depth, p.sx + (q.x - p.sx) * t,
                               p.sy + (q.y - p.sy) * t, 30, 30, angle, k, k, 0, 0, FX_WHITE);
    }
  } else if (b.param == 1) {
    const i32 head = ss_fx_sprite(FX_HALO_3), tail = ss_fx_sprite(FX_HALO_2);
    for (i32 n = 0; n < 40; ++n) {
      const f32 u = (f32)n * 0.005f;
      const f32 tu = t - u;
      // The 40 points, 0.005 apart, trail the head by up to 0.195 of the way. Those that would lie
      // before the start are left out, so the tail grows out of the start point.
      if (!(tu > 0)) continue;
      const f32 x = p.sx + (q.x - p.sx) * tu, y = p.sy + (q.y - p.sy) * tu;
      if (n == 0) {
        ss_draw_screen_sprite_ex(4, ss_sprite_bank, head, 1, depth, x, y, 40, 40, 0, 0.75f * k, 0.75f * k, 0, 0,
                                 FX_WHITE);
      } else {
        const f32 s = 0.75f * k - (0.2f - u) * 4;
        ss_draw_screen_sprite_ex(4, ss_sprite_bank, tail, 3, depth, x, y, 40, 40, 0, s, s, 0, 0,
                                 fx_rgba(55, 55, 55, 55));
      }
    }
  }
  if (t >= 1) bullet_clear(slot);
}

void update_explosion(bullets_pass_t* pass, i32 slot) {
  bullet_t& b = s_bullets[slot];
  // Being out of view ends the explosion before its sound is tried, so one that starts there is
  // silent.
  if (!fx_in_view(pass->cam, b.y)) {
    bullet_clear(slot);
    return;
  }
  if (b.state == 1) {
    if (b.type == BULLET_EXPLOSION) explosion_sound(1, "sfx_explosion_b", b.y, 32);
    if (b.type == BULLET_EXPLOSION_SMALL) explosion_sound(3, "sfx_kx_small_explosion", b.y, 32);
  }
  if (b.type == BULLET_EXPLOSION_DRAG) {
    b.y += b.vy, b.x += b.vx, b.z += b.vz;
    b.vx *= b.target, b.vy *= b.target, b.vz *= b.target;
  } else {
    b.y += b.vy;
    b.vy *= 0.98f;
  }
  // The drag type uses target as the factor on its speed, so its turn comes from owner instead,
  // given in degrees: 90 becomes about 1.57.
  const f32 r = b.type == BULLET_EXPLOSION_DRAG ? (f32)b.owner * 0.0174f : b.target;
  fx_draw(fx_frame(FX_EXPLOSION_HIT, (b.state - 1) / 3), 1, 1, b.x, b.y, b.z, 120 * b.param, 120 * b.param,
          60 * b.param, 60 * b.param, FX_WHITE, r, 0, 0);
  const i32 before = b.state;
  b.state = fx_count_up(b.state);
  if (before >= 32) bullet_clear(slot);
  shake_candidate(pass, b, 100);
}

void update_large_explosion(bullets_pass_t* pass, i32 slot) {
  bullet_t& b = s_bullets[slot];
  const mcam_t& c = s_mcam[pass->cam];
  if (!fx_in_view(pass->cam, b.y)) {
    bullet_clear(slot);
    return;
  }
  if (b.state == 1) {
    if (b.type == BULLET_EXPLOSION_LARGE) explosion_sound(2, "sfx_explosion_a", b.y, 60);
    if (b.type == BULLET_EXPLOSION_SLIME) explosion_sound(4, "sfx_explosion_a", b.y, 50);
  }
  b.y += b.vy;
  // vz is a start delay in passes: with 3 the explosion moves on for three passes undrawn, and its
  // state stays at 1.
  if (b.vz > 0) {
    b.vz -= 1;
    return;
  }
  const i32 f = (b.state - 1) / 5;
  if (fx_in_view(pass->cam, b.y)) {
    i32 sprite;
    if (b.type == BULLET_EXPLOSION_SLIME) {
      sprite = fx_frame(FX_SLIME, f);
    } else {
      sprite = fx_frame(FX_EXPLOSION_LARGE, f);
      // For player type 5, an explosion in the last 128 units before the camera is pushed 40 aside
      // and 220 down each pass.
      if (ss_player_type == 5 && b.y > c.y - 128) {
        b.x += b.x < c.x ? -40.0f : 40.0f;
        b.z += 220;
      }
    }
    fx_draw(sprite, 1, 1, b.x, b.y, b.z, 640 * b.param, 640 * b.param, 320 * b.param, 320 * b.param, FX_WHITE,
            b.target, 0, 0);
  }
  const i32 before = b.state;
  b.state = fx_count_up(b.state);
  if (before >= (b.type == BULLET_EXPLOSION_SLIME ? 50 : 60)) bullet_clear(slot);
  shake_candidate(pass, b, 600);
}

void update_screen_explosion(i32 slot) {
  bullet_t& b = s_bullets[slot];
  if (!ss_draw_suppressed && fabsf(b.param) < 500000) {
    ss_draw_screen_sprite(4, ss_sprite_bank, fx_frame(FX_EXPLOSION_LARGE, (b.state - 1) / 5), 1, 50, b.x, b.y,
                          b.target * 57.2958f, b.param, b.param, 0, 0, FX_WHITE);
  }
  // The count runs outside the drawing test, so the record lives equally long whether or not
  // drawing is suppressed.
  const i32 before = b.state;
  b.state = fx_count_up(b.state);
  if (before >= 60) bullet_clear(slot);
}

void update_record(bullets_pass_t* pass, i32 slot) {
  switch (s_bullets[slot].type) {
    case BULLET_SHOT:
      update_shot(pass, slot);
      break;
    case BULLET_BEAM:
      update_beam(slot);
      break;
    case BULLET_EXPLOSION:
    case BULLET_EXPLOSION_SILENT:
    case BULLET_EXPLOSION_DRAG:
    case BULLET_EXPLOSION_SMALL:
      update_explosion(pass, slot);
      break;
    case BULLET_EXPLOSION_LARGE:
    case BULLET_EXPLOSION_LARGE_SILENT:
    case BULLET_EXPLOSION_SLIME:
      update_large_explosion(pass, slot);
      break;
    case BULLET_EXPLOSION_SCREEN:
      update_screen_explosion(slot);
      break;
    case BULLET_LOCK_MISSILE:
    case BULLET_FREE_MISSILE:
    case BULLET_HOMING_MISSILE:
      bullet_update_missile(pass, slot);
      break;
    default:
      if (s_bullets[slot].type >= BULLET_DUST && s_bullets[slot].type < BULLET_TYPE_COUNT) {
        bullet_update_smoke(pass, slot);
      }
      break;
  }
}

}  // namespace

u8 ss_draw_suppressed;

// The way ahead is towards smaller y: a camera at y 0 with a draw distance of 3000 would see the
// points between -3000 and 0, both ends left out.
bool fx_in_view(i32 cam, f32 y) {
  const f32 cy = s_mcam[cam].y;
  return cy > y && y > cy - ss_draw_distance;
}

// Each call advances the game's random numbers, so adding, dropping or reordering calls changes
// whatever is drawn after it. Values drawn within one argument list would come in no fixed order,
// hence the separate statements in trail_puff and sparks.
f32 fx_random_fraction() { return (f32)game_rand() / 32767.0f; }

i32 fx_frame(ss_fx_sprite_t id, i32 frame) {
  const i32 first = ss_fx_sprite(id);
  return first < 0 ? -1 : first + frame;
}

void fx_draw(i32 sprite, i32 lifecycle, i32 effect, f32 x, f32 y, f32 z, f32 w, f32 h, f32 rx, f32 ry, u32 colour,
             f32 r, u8 hflip, f32 depthmod) {
  ss_draw_scaled_sprite(ss_sprite_bank, sprite, lifecycle, r, x, y, z, rx, ry, w, h, colour, effect, hflip, 0,
                        depthmod);
}

void fx_draw_shadow(f32 x, f32 y, f32 width) {
  fx_draw(ss_fx_sprite(FX_CIRCLE), 1, SS_EFFECT_FOG, x, y, 0, 50 * width, 4, 25 * width, 4, ss_shadow_color, 0, 0, 0);
}

// The top byte, alpha, is masked out: only the shadow's red, green and blue count.
bool fx_purple_shadow() { return (ss_shadow_color & 0xFFFFFFu) == fx_rgba(50, 40, 80, 0); }

void bullets_update_all(i32 cam) {
  if (cam < 0 || cam >= MCAM_COUNT) return;
  // The walk reaches 100 slots past the highest one live after the last pass, to take in
  // projectiles started since: 250 gives 350 slots.
  const i32 n = ss_last_bullet + 100 < BULLET_CAPACITY ? ss_last_bullet + 100 : BULLET_CAPACITY;
  ss_bullet_step = n / 3;
  ss_bullet_cursor += ss_bullet_step;
  // An overrunning cursor is wrapped into 1 to ss_last_bullet: with 250, a cursor of 366 becomes
  // 116. This needs the last pass's value, so it stands before the reset below.
  if (ss_bullet_cursor > ss_last_bullet) {
    ss_bullet_cursor = ss_last_bullet > 0 ? (ss_bullet_cursor - 1) % ss_last_bullet + 1 : 0;
  }
  ss_bullet_count = 0;
  ss_last_bullet = 0;
  // Lock-on missiles count these up again during the walk, and free missiles read them in the same
  // walk.
  for (i32& markers : ss_lock_markers) markers = 0;
  // Aged before the walk, so a level set during this pass keeps its full number of passes.
  if (ss_explosion_sound.passes > 0 && --ss_explosion_sound.passes == 0) ss_explosion_sound.level = 0;
  bullets_pass_t pass = {cam, 0};
  bullets_index_begin_pass();
  for (i32 i = 0; i < n; ++i) {
    // Updates may fire new projectiles into the pool. One placed in a slot the walk has yet to
    // reach is updated in this pass, one placed behind it in the next.
    if (s_bullets[i].state <= 0) continue;
    ss_bullet_count += 1;
    update_record(&pass, i);
    // An update may have freed its own record, so the state is read again; a record freed here
    // still counts in ss_bullet_count.
    if (s_bullets[i].state > 0) {
      bullets_index_add(i);
      if (i > ss_last_bullet) ss_last_bullet = i;
    }
  }
  if (pass.shake > ss_shake) ss_shake = pass.shake;
}
