// The pickups of the vehicle stages (a coin or a weapon power-up for the
// battle machines, a coin for the motorbikes), the super move's ground wave
// and the boss's tidal wave that lift the road through the wave globals, and
// the bike bumps that push touching motorbikes apart.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order (data2 is misc3, data5 fmisc2, data7 misc5,
// data8 misc6).
#include <math.h>

#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"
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
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// Drives the pickups, road waves and bike bumps of the vehicle stages, each as a per-frame
// behaviour working on one record of s_mobj. A pickup stays in state 1 until a machine or bike
// touches it, then hands out its reward and either vanishes at once or plays a short collect
// animation in state 2. The waves keep their distance from the camera in m.y and publish it
// through the shared wave globals, which must be zeroed when a wave ends. Across these behaviours
// z grows downward and y grows toward the camera.
const u32 WHITE = 0xFFFFFFFFu;
const u32 BLACK = 0xFF000000u;

// Types of other families these spawn.
enum : i32 {
  MOBJ_TYPE_BONUS_RING = 58,
  MOBJ_TYPE_SCREEN_FLASH = 255,
};

// Kinds 1 to 3 index the sprite and label tables as kind - 1, so their order must match those
// tables. The weapon numbers run the other way round: KIND_MISSILES is 1 but WEAPON_MISSILES is 2,
// so a kind can't be stored as a weapon.
enum : i32 {
  KIND_COIN = 0,
  KIND_MISSILES = 1,
  KIND_DOUBLE = 2,
  KIND_SHIELD = 3,
  WEAPON_DOUBLE = 1,
  WEAPON_MISSILES = 2,
  SHIELD_FRAMES = 600,
  DOUBLE_SHOT_AMMO = 180,
  MISSILE_AMMO = 20,
  WAVE_MAX_FRAMES = 480,
  FIRST_VOICE_SLOT = 13,  // a player's voice line plays in entry 13 + player
  SS_BANK_BRAWLER = 4,    // the brawler's sprite bank: coins, collectables
};

// A kind outside 0..3 is a coin.
i32 pickup_kind(const mobj_t& m) { return m.health >= KIND_COIN && m.health <= KIND_SHIELD ? m.health : KIND_COIN; }

// A coin cycles through six consecutive sprites, six frames each: at frame 20 it shows first + 3.
// Bike coins add their slot to the clock so that neighbours don't glint in step. The result is -1
// when the first coin sprite isn't found.
i32 pickup_sprite(i32 type, i32 kind, i32 slot) {
  if (kind == KIND_COIN) {
    const i32 first = ss_sprite_cached(SS_BANK_BRAWLER, "items/pickup_glintcoin_01");
    const u32 f = s_game.frame + (type == MOBJ_TYPE_VTRIKE_RING ? (u32)slot : 0);
    return first < 0 ? -1 : first + (i32)((f / 6) % 6);
  }
  static const char* const names[] = {"Powerups/trovak_rocket", "Powerups/trovak_double", "Powerups/trovak_inv"};
  return ss_sprite_cached(ss_sprite_bank, names[kind - 1]);
}

i32 ring_sprite() { return ss_sprite_cached(ss_sprite_bank, "vfx/ring"); }

// Coins share one voice entry with the shot sound, so the old voice is stopped before its handle
// is overwritten. The pan is x / 480, so x = 240 gives 0.5.
void play_coin(f32 x) {
  sound_stop(ss_loop_voices[SS_SHOT_VOICE]);
  sound_override_t o;
  sound_override_init(&o);
  o.pan = x / 480;
  ss_loop_voices[SS_SHOT_VOICE] = sound_play(sound_find("sfx_scaler_coin"), &o);
}

void spawn_bonus_ring(const mobj_t& m, const trovak_t& v) {
  mobj_spawn(MOBJ_TYPE_BONUS_RING, 0, m.x, m.y, m.z, 0, 0, 0, (f32)v.type);
}

// A hanging pickup is taken inside a circle of radius 140 across x and z, centred 80 above the
// machine's z, and within 82 along the road. With dx = 100 and dz = 100 the distance is about 141,
// a miss.
bool takes_hanging(const trovak_t& v, const mobj_t& m) {
  const f32 dx = v.x - m.x, dz = v.z - 80 - m.z;
  return sqrtf(dx * dx + dz * dz) < 140 && fabsf(v.y - m.y) < 82;
}

bool takes_dropped(const trovak_t& v, const mobj_t& m) {
  return fabsf(v.z - 80 - m.z) < 120 && fabsf(v.x - m.x) < 140 && fabsf(v.y + 90 - m.y) < 280;
}

// Hands the reward to one machine; r == 0 means the pickup was hanging, anything else that it was
// dropped.
void machine_reward(const mobj_t& m, i32 kind, i32 vi) {
  trovak_t& v = s_trovak[vi];
  const bool hanging = m.r == 0;
  switch (kind) {
    case KIND_SHIELD:
      // A second shield restarts the 600 frames rather than adding to them.
      v.inv = SHIELD_FRAMES;
      break;
    case KIND_DOUBLE:
      v.weapon = WEAPON_DOUBLE;
      ss_trovak_ammo[vi] = (f32)DOUBLE_SHOT_AMMO;
      break;
    case KIND_MISSILES:
      // Only missiles stack: 12 left becomes 32. Coming from another weapon the count starts at
      // 20, so ammo of the old weapon isn't carried over.
      if (v.weapon == WEAPON_MISSILES) {
        ss_trovak_ammo[vi] += (f32)MISSILE_AMMO;
      } else {
        v.weapon = WEAPON_MISSILES;
        ss_trovak_ammo[vi] = (f32)MISSILE_AMMO;
      }
      break;
    default:
      // A hanging coin spawns five purses here and then still reaches the else branch below for
      // its 2 points of super. Only a dropped coin gives the 20 super and 50 score.
      if (hanging && ss_player_type == SS_PLAYER_TROVAK) {
        mobj_spawn_n(5, MOBJ_TYPE_COIN_PURSE, vi, m.x, m.y, m.z, 0, 0, 0, 0);
      }
      if (!hanging && ss_player_type == SS_PLAYER_TROVAK) {
        player_add_super(vi, 20);
        ss_add_score(vi, 50);
      } else {
        player_add_super(vi, 2);
      }
      break;
  }
}

// A dropped pickup's step: across within the side limits, along, up, with
// its bounce at `floor`; `near` holds it in front of the stop line.
void dropped_step(mobj_t& m, bool near, f32 floor, f32 bounce) {
  m.x += m.vx;
  // The step that crossed the limit is undone before the speed flips, so the pickup can't stay
  // outside and flip again on every frame.
  if (m.x < ss_xlimit_min || m.x > ss_xlimit_max) {
    m.x -= m.vx;
    m.vx = -m.vx;
  }
  m.y += m.vy;
  m.z += m.vz;
  m.vx *= 0.96f;
  // Within 20 of the stop line the step along the road is undone. misc3 latches this, so the
  // caller stops setting vy from then on.
  if (near && m.y > ss_y_stop - 20) {
    m.misc3 = 1;
    m.y -= m.vy;
    m.vy *= 0.99f;
  } else {
    m.vy *= 0.96f;
  }
  m.vz += 0.65f;
  // Gravity is added before this test, so the bounce includes this frame's pull. `bounce` must be
  // negative to send the pickup up: at -0.8, a vz of 10 becomes -8.
  if (m.z >= floor) {
    m.z = floor;
    m.vz = bounce * m.vz;
  }
}

void draw_label(const mobj_t& m, i32 camera, i32 kind) {
  static const char* const labels[] = {"MISSILE", "DOUBLE", "SHIELD"};
  if (kind == KIND_COIN || !(m.y < s_mcam[camera].y)) return;
  const mcam_projection_t p = mcam_project(camera, m.x, m.y, m.z - 200 + 60 * m.r, 0);
  // Text size is four times the projected scale, capped at 1. At 0.35 or less, a scale of 0.0875,
  // the label is left out.
  const f32 f = fminf(4 * p.scale, 1);
  if (!(f > 0.35f)) return;
  ss_draw_centred_text(10, labels[kind - 1], p.sx, p.sy - 1, f, f, ss_gold_color, 2, 10);
  ss_draw_centred_text(10, labels[kind - 1], p.sx + 1, p.sy, f, f, BLACK, 2, 11);
}

// The shadow's z is fixed at -5 rather than taken from m.z, so it stays on the road while the
// pickup bounces.
void draw_shadow(const mobj_t& m, f32 w, f32 h) {
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y - 1, -5, w / 2, h / 2, w, h,
                        ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
}

// Every wave global back to none.
void waves_end() {
  ss_ground_offset = 0;
  ss_wave_half_length = 0;
  ss_wave_amplitude = 0;
  ss_wave_param = 0;
}

// The ramp-in and the globals of one frame of a wave at distance m.y.
void wave_globals(mobj_t& m) {
  const f32 s = ss_smoothstep(0, 1, m.r);
  m.r = fminf(m.r + 0.02f, 1);
  ss_ground_offset = m.y;
  ss_wave_half_length = 400 + 200 * s;
  ss_wave_amplitude = (100 * cosf((f32)s_game.frame / 10) - 500) * s;
}

const char* morph_line(i32 colour) {
  static const char* const lines[] = {"vo_kx_morph_red",  "vo_kx_morph_blue",   "vo_kx_morph_black",
                                      "vo_kx_morph_pink", "vo_kx_morph_yellow", "vo_kx_morph_green"};
  return lines[ss_colour_index(colour)];
}

void ground_wave_setup(i32 slot, mobj_t& m, i32 camera) {
  ss_play_one_shot("sfx_scaler_vigilor_super", 0);
  ss_wave_param = (f32)m.health;
  m.misc6 = 0;
  // health is the player slot that fired the wave. The check keeps both the voice entry and the
  // s_trovak lookup inside their arrays.
  if (m.health >= 0 && m.health < TROVAK_SLOTS) {
    u64& voice = ss_loop_voices[FIRST_VOICE_SLOT + m.health];
    sound_stop(voice);
    voice = sound_play(sound_find(morph_line(s_trovak[m.health].type)), nullptr);
  }
  mobj_spawn(MOBJ_TYPE_SCREEN_FLASH, 0, 0, 0, 0, 0, 0, 0, 0);
  const trovak_t& v = *trovak_player_at(m.health);
  m.y = v.active ? (s_mcam[camera].y - v.y) + 200 : s_mcam[camera].y - 100;
  m.vy = 0;
  m.state = 2;
  // A new wave replaces a running one and first puts back the fog scale that one had saved. Waves
  // below state 2 are skipped because they haven't saved a scale yet.
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
    mobj_t& o = s_mobj[i];
    if (i == slot || o.type != MOBJ_TYPE_TROVAK_GROUND_WAVE || o.state < 2) continue;
    ss_fog_scale = o.fmisc2;
    mobj_clear(i);
  }
  // Must follow the loop, so that the saved value is the one restored from a replaced wave.
  m.fmisc2 = ss_fog_scale;
}

// Draws a tall and a low sheet of fire across the road, 14000 past each side limit, then a
// screen-space glow. The tall sheet's height pulses between 0.135 and 0.235 of the width, and each
// sheet is mirrored at random every frame.
void ground_wave_fire(const mobj_t& m, i32 camera) {
  const f32 cam_y = s_mcam[camera].y;
  const f32 mid = (ss_xlimit_min + ss_xlimit_max) / 2;
  const f32 w = (ss_xlimit_max - ss_xlimit_min) + 28000;
  const f32 h = (0.37f * w + 0.1f * w * cosf((f32)s_game.frame / 5)) / 2;
  f64 rgb[3];
  ss_hue_to_rgb(rgb, (i32)((7 * s_game.frame) % 1024));
  const u32 colour = (u32)rgb[0] | (u32)rgb[1] << 8 | (u32)rgb[2] << 16 | 0xFF000000u;  // the wheel gives 0..255
  const i32 first = ss_sprite_cached(ss_sprite_bank, "vfx/firewall_01");
  const i32 image = first < 0 ? -1 : first + (i32)((s_game.frame / 4) % 3);
  const f32 heights[] = {h, 0.13f * h};
  for (const f32 height : heights) {
    const u8 flip = (u8)(game_rand() & 1);
    ss_draw_scaled_sprite(ss_sprite_bank, image, 1, 0, mid, cam_y - m.y, ss_wave_amplitude + 600, w / 2, height, w,
                          height, colour, 3, flip, 0, 0);
  }
  const mcam_projection_t p = mcam_project(camera, mid, cam_y - m.y, 0, 0);
  if (!mcam_scale_drawable(p.scale)) return;
  ss_draw_screen_sprite_ex(4, ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "vfx/firewall_04"), 1,
                           mcam_depth_key((f32)p.depth - 100), 240, p.sy, 180, 127.5f, p.angle, 80 * p.scale, 2.6f, 0,
                           0, 0x80FFFFFFu);
}

}  // namespace

// State 1 is a pickup waiting to be taken; state 2 is the collect animation, which only dropped
// pickups reach. misc5 counts rewards given and misc6 holds the slot the sprite flies to.
bool mobj_trovak_ring(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 cam = mcam_active_index();
  const i32 kind = pickup_kind(m);
  const f32 spin = (f32)s_game.frame;
  if (m.r == 0) {
    ss_draw_scaled_sprite(ss_sprite_bank, ring_sprite(), 1, spin, m.x, m.y, m.z, 110, 110, 220, 220, ss_gold_color,
                          SS_EFFECT_PLAIN, 0, 0, -20);
    ss_draw_scaled_sprite(ss_sprite_bank, ring_sprite(), 1, spin, m.x, m.y, m.z, 93.5f, 93.5f, 187, 187,
                          ss_gold_color, SS_EFFECT_PLAIN, 0, 0, -20);
  }
  const i32 sprite = pickup_sprite(MOBJ_TYPE_TROVAK_RING, kind, slot);
  const i32 bank = kind == KIND_COIN ? SS_BANK_BRAWLER : ss_sprite_bank;
  if (m.state == 1) {
    // ty is the distance from the stop line at which the pickup starts to react to it; a spawner
    // that leaves it 0 gets 1250.
    if (m.ty == 0) m.ty = 1250;
    bool near = false;
    if (ss_y_stop != 0) {
      const f32 d = fabsf(m.y - ss_y_stop);
      near = d < m.ty;
      // Speed falls with the distance left: 600 away gives 5, and just short of the line about 1.
      // Once misc3 is set, dropped_step alone controls vy.
      if (near && m.misc3 == 0) m.vy = fminf(d / 150, 10) + 1;
    }
    if (m.r != 0) {
      dropped_step(m, near, -56, -0.8f);
      m.misc5 = m.misc6 = 0;
    }
    bool taken = false;
    // A random start with wraparound visits each slot once, so no player is favoured when several
    // machines touch the pickup. Were there four slots, start 2 would give 3, 0, 1, 2.
    const i32 start = game_rand() % TROVAK_SLOTS;
    for (i32 k = 1; k <= TROVAK_SLOTS; ++k) {
      const i32 vi = (start + k) % TROVAK_SLOTS;
      trovak_t& v = s_trovak[vi];
      if (!v.active || !(m.r == 0 ? takes_hanging(v, m) : takes_dropped(v, m))) continue;
      taken = true;
      if (m.r == 0) {
        spawn_bonus_ring(m, v);
        v.vy -= 12;
      }
      if (kind > KIND_COIN) {
        const mcam_projection_t p = mcam_project(cam, m.x, m.y, m.z - 200 + 60 * m.r, 0);
        mobj_spawn(MOBJ_TYPE_TROVAK_WEAPON_TEXT, kind, p.sx, p.sy, 0, 0, 0, 0, (f32)vi);
      }
      m.misc6 = vi;
      // Each machine touching the pickup gets the visual effects, but only the first one found
      // gets the sound and the reward.
      if (m.misc5 == 0) {
        play_coin(m.x);
        m.misc5 += 1;
        machine_reward(m, kind, vi);
      }
    }
    if (!taken) {
      ss_draw_scaled_sprite(bank, sprite, 1, 0, m.x, m.y, m.z, 50, 50, 100, 100, WHITE, SS_EFFECT_PLAIN, 0, 0, 1);
      draw_label(m, cam, kind);
      if (m.r != 0) draw_shadow(m, 100, 20);
    } else if (m.r == 0) {
      mobj_clear(slot);
    } else {
      m.state = 2;
      m.tx = 0.5f;
      m.vr = 1;
    }
    return true;
  }
  // The ring grows by 16% a frame while vr counts down from 1 by 0.05, so it ends about 19 times
  // larger after some twenty frames.
  ss_draw_scaled_sprite(ss_sprite_bank, ring_sprite(), 1, spin, m.x, m.y, m.z, 160 * m.tx, 160 * m.tx, 320 * m.tx,
                        320 * m.tx, WHITE, SS_EFFECT_PLAIN, 0, 0, 0);
  m.tx *= 1.16f;
  if (m.vr <= 0) {
    mobj_clear(slot);
    return true;
  }
  const trovak_t& v = *trovak_player_at(m.misc6);
  // The target is read from the live machine each frame, so the sprite homes in on it even while
  // it moves.
  ss_draw_scaled_sprite(bank, sprite, 1, 0, ss_ease_in(v.x, m.x, m.vr), ss_ease_in(v.y, m.y, m.vr),
                        ss_ease_in(v.z - 70, m.z, m.vr), 50, 50, 100, 100, WHITE, SS_EFFECT_PLAIN, 0, 0, 1);
  m.vr -= 0.05f;
  return true;
}

// The bike version has no stop line and no random order. Every bike touching the coin gets a coin
// and 5 super, while the sound and the 25 score go to the first slot found.
bool mobj_vtrike_ring(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 cam = mcam_active_index();
  const f32 spin = (f32)s_game.frame;
  const i32 kind = pickup_kind(m);
  const i32 sprite = pickup_sprite(MOBJ_TYPE_VTRIKE_RING, kind, slot);
  const i32 bank = kind == KIND_COIN ? SS_BANK_BRAWLER : ss_sprite_bank;
  if (m.r == 0) {
    ss_draw_scaled_sprite(ss_sprite_bank, ring_sprite(), 1, spin, m.x, m.y, m.z, 160, 160, 320, 320, WHITE,
                          SS_EFFECT_PLAIN, 0, 0, 0);
  }
  if (m.state == 1) {
    if (m.r != 0) dropped_step(m, false, -28, -0.4f);
    m.misc5 = 0;
    bool taken = false;
    for (i32 vi = 0; vi < TROVAK_SLOTS; ++vi) {
      trovak_t& v = s_trovak[vi];
      const trovak_t& companion = s_trovak[TROVAK_SLOTS + vi];
      // A bike's height is its z plus the y_offset of its companion record, stored TROVAK_SLOTS
      // further on. Its place along the road adds fmisc1 and its own y_offset;
      // mobj_vtrike_collision measures bikes the same way.
      if (!v.active || !(fabsf(v.x - m.x) < 70) || !(fabsf(v.z + companion.y_offset - m.z) < 40) ||
          !(fabsf(v.y + v.fmisc1 + v.y_offset - m.y) < 32)) {
        continue;
      }
      taken = true;
      if (m.r == 0) {
        spawn_bonus_ring(m, v);
        v.vy -= 12;
      }
      v.coins += 1;
      player_add_super(vi, 5);
      if (m.misc5 == 0) {
        play_coin(m.x);
        m.misc5 += 1;
        ss_add_score(vi, 25);
        m.misc6 = vi;
      }
    }
    if (taken && m.r == 0) {
      mobj_clear(slot);
      return true;
    }
    if (taken) {
      m.state = 2;
      m.tx = 0.5f;
      m.vr = 1;
    } else {
      ss_draw_scaled_sprite(bank, sprite, 1, 0, m.x, m.y, m.z, 25, 25, 50, 50, WHITE, SS_EFFECT_PLAIN, 0, 0, 0);
      if (m.r != 0) draw_shadow(m, 50, 10);
    }
  } else {
    const i32 vi = m.misc6 >= 0 && m.misc6 < TROVAK_SLOTS ? m.misc6 : 0;
    ss_draw_scaled_sprite(ss_sprite_bank, ring_sprite(), 1, spin, m.x, m.y, m.z, 80 * m.tx, 80 * m.tx, 160 * m.tx,
                          160 * m.tx, ss_hero_colors[ss_colour_index(vi)], SS_EFFECT_PLAIN, 0, 0, 0);
    m.tx *= 1.16f;
    m.y -= 8;
    // From 0.5, growing by 16% a frame, tx passes 4 on the fifteenth frame, which ends the record.
    // The sprite's flight below finishes well before that.
    if (m.tx > 4) {
      mobj_clear(slot);
      return true;
    }
    if (m.vr > 0) {
      const trovak_t& v = s_trovak[vi];
      // The sprite shrinks from 50 wide, the size it had while waiting, to 25 as it reaches the
      // bike.
      const f32 s = ss_lerp(0.5f, 0.25f, 1 - m.vr);
      ss_draw_scaled_sprite(bank, sprite, 1, 0, ss_lerp(v.x, m.x, m.vr), ss_lerp(v.y, m.y, m.vr),
                            ss_lerp(v.z - 40, m.z, m.vr), 50 * s, 50 * s, 100 * s, 100 * s, WHITE, SS_EFFECT_PLAIN, 0,
                            0, 0);
      // The step shrinks as vr falls, so the flight slows down: 1, 0.8, 0.62, 0.458 and so on,
      // dropping below 0 after seven steps.
      m.vr -= 0.2f - (1 - m.vr) / 10;
    }
  }
  if (m.y > s_mcam[cam].y) mobj_clear(slot);
  return true;
}

// Runs away from the camera at 20 a frame. Setup falls through into the first frame, so the
// globals are published in the same frame that an older wave is cleared.
bool mobj_trovak_ground_wave(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 cam = mcam_active_index();
  if (m.state == 1) ground_wave_setup(slot, m, cam);
  wave_globals(m);
  m.y += 20;
  const f32 cam_y = s_mcam[cam].y;
  // Four rocks a frame appear at random across the road and 5000 past each side, 3.52 half lengths
  // beyond the wave. This needs the globals that wave_globals has just set.
  for (i32 k = 0; k < 4; ++k) {
    const f32 u = game_randf();
    const f32 x = (ss_xlimit_min - 5000) + ((ss_xlimit_max - ss_xlimit_min) + 10000) * u;
    mobj_spawn(MOBJ_TYPE_GROUND_WAVE_ROCK, 0, x, cam_y - m.y - 3.52f * ss_wave_half_length, ss_wave_amplitude + 2300,
               0, 0, 0, 0);
  }
  ground_wave_fire(m, cam);
  ss_fog_scale = m.fmisc2;
  m.misc6 += 1;
  // The frame cap ends a wave that started too far back to reach 6000: 480 frames cover only 9600.
  if (m.y > 6000 || m.misc6 > WAVE_MAX_FRAMES) {
    waves_end();
    ss_fog_scale = m.fmisc2;
    mobj_clear(slot);
  }
  return true;
}

// The tidal wave runs toward the camera; it ends once it reaches the camera,
// where its lift has faded to nothing, so the wave globals never outlive it.
bool mobj_trovak_tidal_wave(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    // The spawner gives a world y; from here on m.y is the distance ahead of the camera. With the
    // camera at 1000 and a spawn at -2000 it becomes 3000, about 150 frames of travel.
    m.y = s_mcam[mcam_active_index()].y - m.y;
    ss_wave_param = (f32)m.health;
    m.vy = 0;
    m.state = 2;
    // Any other tidal wave is removed, since two would overwrite each other's globals every frame.
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
      if (i != slot && s_mobj[i].state > 0 && s_mobj[i].type == MOBJ_TYPE_TROVAK_TIDAL_WAVE) mobj_clear(i);
    }
  }
  wave_globals(m);
  m.y -= 20;
  // The lift fades with the square of the distance left. At half length 600 the fade starts at
  // 1200, and at 300 the amplitude is down to a sixteenth. The half length is at least 400 here,
  // so the division is sound.
  if (ss_ground_offset < 2 * ss_wave_half_length) {
    const f32 q = ss_ground_offset / (2 * ss_wave_half_length);
    ss_wave_amplitude *= q * q;
  }
  if (m.y > 6000 || m.y <= 0) {
    waves_end();
    mobj_clear(slot);
  }
  return true;
}

// Pairs up touching bikes and sets their sideways speeds. Heights and road positions are taken
// once up front, and a marked bike is left out of further pairs, so each is pushed at most once a
// frame. Every hit marks two bikes, which is why the outer loop must end.
bool mobj_vtrike_collision(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    return true;
  }
  bool marked[TROVAK_SLOTS] = {};
  f32 h[TROVAK_SLOTS], d[TROVAK_SLOTS];
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const trovak_t& t = s_trovak[i];
    h[i] = t.z - 1 + s_trovak[TROVAK_SLOTS + i].y_offset;
    d[i] = t.y + t.fmisc1 + t.y_offset;
  }
  for (bool found = true; found;) {
    found = false;
    for (i32 a = 0; a < TROVAK_SLOTS; ++a) {
      for (i32 b = 0; b < TROVAK_SLOTS; ++b) {
        trovak_t& ta = s_trovak[a];
        trovak_t& tb = s_trovak[b];
        if (a == b || marked[a] || marked[b] || !ta.active || !tb.active) continue;
        if (!(fabsf(ta.x - tb.x) < 30) || !(fabsf(d[a] - d[b]) < 40) || !(fabsf(h[a] - h[b]) < 50)) continue;
        marked[a] = marked[b] = true;
        found = true;
        // The smaller h is the upper bike. Setting its floor_z to -5.5 also fails the > 3 test, so
        // it can't take this branch again until floor_z has risen. Both bikes then get a random
        // sideways speed.
        if (h[b] > h[a] && ta.floor_z > 3.0f) {
          ta.floor_z = -5.5f;
          ta.vx = game_randf_range(-32, 32);
          tb.vx = game_randf_range(-32, 32);
        } else if (h[a] > h[b] && tb.floor_z > 3.0f) {
          tb.floor_z = -5.5f;
          ta.vx = game_randf_range(-32, 32);
          tb.vx = game_randf_range(-32, 32);
        } else {
          // Otherwise the bikes part at 12 each. Equal x counts a as the right one, so the two
          // still get opposite directions.
          const bool a_right = ta.x >= tb.x;
          ta.vx = a_right ? 12.0f : -12.0f;
          tb.vx = a_right ? -12.0f : 12.0f;
        }
        ta.vx = fminf(fmaxf(ta.vx, -32), 32);
        tb.vx = fminf(fmaxf(tb.vx, -32), 32);
      }
    }
  }
  return true;
}
