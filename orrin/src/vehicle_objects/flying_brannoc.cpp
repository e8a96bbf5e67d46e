// The flying brannoc (244): the villain general on his wings with a flaming
// sword, one huge sprite flying over the road. The level script picks one of
// two variants: health 1 gives the boss fight (boss bar, the cycle of slashes,
// ground smashes and the sword drag, the defeat scene and the tally), any
// other value the fly-by, which harasses the vehicles until the front one
// passes its leave mark (`vy`) and then flies off; the fly-by cannot be hurt.
// While it lives it is the mode's boss (ss_boss_slot).
#include <math.h>

#include "cutscene/cutscene.h"
#include "game_common/fx_trunc.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  EFFECT_FLASH = 12,  // the sprite's shape filled white: the hit flash
  // Its states.
  FB_PLACED = 1,
  FB_FLYBY = 2,
  FB_FLYBY_WAITING = 3,
  FB_FIGHT = 22,
  FB_FIGHT_WAITING = 23,
  // Its attack modes.
  HOVER = 0,
  TRANSITION = 1,
  FLYING = 2,
  TURN_BACK = 3,
  SLASH = 4,
  SMASH_PICK = 5,
  SMASH = 6,
  LAUNCH = 7,
  DRAG_APPROACH = 8,
  DRAG_SMASH = 9,
  DRAG = 10,
  DEFEATED = 40,
  FLYING_OFF = 41,
  // Frame counts of the modes.
  HOVER_FRAMES = 180,
  TRANSITION_FRAMES = 32,
  FLYING_FRAMES = 720,
  TURN_BACK_FRAMES = 30,
  SLASH_FRAMES = 30,
  LAUNCH_FRAMES = 64,
  DRAG_APPROACH_FRAMES = 180,
  DRAG_FRAMES = 720,
  SMASH_LAST_OFFSET = 42,
  SMASH_IMPACT_FRAME = 60,
  SMASHES_PER_GROUP = 3,
  // A fan wider than this (a damaged saved state's track) throws no more shots.
  FAN_SHOTS_MAX = 32,
  HIT_POINTS = 25,
};

const u32 WHITE = 0xFFFFFFFFu;
const f32 SIZE = 2400;
const f32 DRAG_LOOPBACK_Y = -61880;

// The record's fields by what they hold. X, the target across the track the
// boss eases towards, lives in `tx`, Y, the target along it, in `tr`; the
// sword drag's loop channel in `vx`; the fight's full health in `fmisc1`.
struct fb_fields_t {
  i32& return_mode;  // data0
  i32& mode;         // data1
  i32& group;        // data2
  i32& smashes;      // data3
  f32& flash;        // data5
  f32& pick;         // data6
  i32& timer;        // data7
  i32& count;        // data8
  i32& step;         // data9
  i32& sound_given;  // data10
  explicit fb_fields_t(mobj_t& m)
      : return_mode(m.misc1), mode(m.misc2), group(m.misc3), smashes(m.misc4), flash(m.fmisc2), pick(m.fmisc3),
        timer(m.misc5), count(m.misc6), step(m.misc7), sound_given(m.misc8) {}
};

// The per-frame values every part of the frame reads.
struct fb_frame_t {
  bool fight;
  f32 unit;  // damage of a plain hit: 72 over the player scale
  f32 centre, width;
  f32 lift;  // how far it rises out of the camera's way
  ss_point3_t leader, front;
  mcam_t* camera;
};

u8 colour_byte(const mobj_t& m, i32 k) { return (u8)(m.color >> (8 * k)); }
void set_colour_byte(mobj_t& m, i32 k, u8 v) { m.color = (m.color & ~(0xFFu << (8 * k))) | (u32)v << (8 * k); }

i32 add_sat(i32 v, i32 d) {
  i32 out;
  return __builtin_add_overflow(v, d, &out) ? (d > 0 ? 2147483647 : -2147483647 - 1) : out;
}

// Image k of a strip of `count` images; a frame past the strip (a damaged
// saved state's counter) shows its first.
i32 sprite_plus(const char* name, i32 k, i32 count) {
  const i32 first = ss_sprite_cached(ss_sprite_bank, name);
  return first < 0 ? -1 : first + (k >= 0 && k < count ? k : 0);
}

// The next mode with its timer started again.
void enter(fb_fields_t& f, i32 mode) {
  f.mode = mode;
  f.timer = 0;
}

// The sword drag's loop: started into its channel when that holds none, stopped and emptied.
void drag_loop_start(mobj_t& m) {
  const i32 ch = fx_trunc(m.vx);
  if (ch >= SS_LOOP_CHANNEL_FIRST && ch <= SS_LOOP_CHANNEL_LAST && ss_loop_voices[ch] != 0) return;
  m.vx = (f32)ss_sound_loop_channel("sfx_scaler_brannoc_sword_drag_loop");
}
void drag_loop_stop(mobj_t& m) {
  i32 ch = fx_trunc(m.vx);
  ss_loop_channel_release(&ch);
  m.vx = -1;
}

void play_panned(const char* name, f32 pan) {
  sound_override_t o;
  sound_override_init(&o);
  o.pan = fminf(fmaxf(pan, -1), 1);
  sound_play_by_name(name, &o);
}

// An effect bullet thrown from the boss's body: (x - 230 + R460, y + 22 - R16, z0 - R(zk)).
void body_bullet(const mobj_t& m, i32 type, f32 z0, i32 zk, f32 size0, f32 size_k) {
  const i32 a = game_rand() % 460, b = game_rand() % 16, c = game_rand() % zk;
  const f32 s = size0 + size_k * game_randf();
  bullet_fire(type, ss_random_quarter_turn(), m.x - 230 + (f32)a, m.y + 22 - (f32)b, z0 - (f32)c, 0, 0, 0, s, -1);
}

// Heavy debris of a ground smash: (x - 500 + R1000, y - 10 + R20, -R340), size 2.5 + 0.3 r.
void smash_debris(const mobj_t& m, i32 n) {
  for (i32 k = 0; k < n; ++k) {
    const i32 a = game_rand() % 1000, b = game_rand() % 20, c = game_rand() % 340;
    const f32 s = 2.5f + 0.3f * game_randf();
    bullet_fire(BULLET_DUST, ss_random_quarter_turn(), m.x - 500 + (f32)a, m.y - 10 + (f32)b, -(f32)c, 0, 0, 0, s,
                -1);
  }
}

// The set-up once the boss lies at or ahead of the camera; cleared unseen
// when the camera has already left it more than 25000 behind.
void set_up(mobj_t& m, fb_fields_t& f, i32 slot, i32 difficulty, const mcam_t& cam) {
  if (cam.y < m.y - 25000) {
    mobj_clear(slot);
    return;
  }
  if (!(m.y <= cam.y)) return;
  m.tr = 0;
  set_colour_byte(m, 3, 0);
  if (m.health == 1) {
    m.state = FB_FIGHT_WAITING;
    set_colour_byte(m, 3, 1);
  } else {
    m.state = FB_FLYBY_WAITING;
    set_colour_byte(m, 1, 255);
  }
  f.mode = f.timer = f.count = f.return_mode = f.step = f.group = 0;
  f.pick = 0;
  set_colour_byte(m, 0, 0);
  m.health = 13800 + 600 * difficulty;
  m.vx = -1;
}

// The fight's scenery: the loopback armed once past -61880, then a scrimmage
// every 500 units of camera travel and a rock tower every 300.
void fight_scenery(mobj_t& m, const mcam_t& cam) {
  if (colour_byte(m, 2) == 0) {
    if (!(cam.y < DRAG_LOOPBACK_Y)) return;
    set_colour_byte(m, 2, 1);
    ss_loopback_forward_range = 16000;
    ss_loopback_init = fx_trunc(cam.y - 16000);
    m.ty = cam.y - 500;
    m.tz = cam.y - 300;
  }
  // The margin lies outside the saved state: set again every frame, a load finds it too.
  ss_activation_range = 1400;
  if (m.state <= 21) return;
  // A mark far behind the camera (a damaged saved state) starts again from it.
  if (!(m.ty < cam.y + 1000)) m.ty = cam.y - 500;
  if (!(m.tz < cam.y + 1000)) m.tz = cam.y - 300;
  if (cam.y < m.ty) {
    mobj_spawn(MOBJ_TYPE_TROVAK_SCRIMMAGE, 0, 800, cam.y - 500, 0, 0, 0, 0, 0);
    m.ty = fminf(m.ty - 500, cam.y);
  }
  if (cam.y < m.tz) {
    const f32 a = game_randf();
    const i32 kind = game_rand() % 3;
    const f32 b = game_randf();
    mobj_spawn(MOBJ_TYPE_ROCK_TOWER_1, 1, -2800 + 5600 * a, cam.y - ss_draw_distance, 0, (f32)kind, 0, 0, 1 + b);
    m.tz = fminf(m.tz - 300, cam.y);
  }
}

void hover(mobj_t& m, fb_fields_t& f, const fb_frame_t& v) {
  m.tx = v.fight ? v.centre + cosf((f32)s_game.frame / 40) * v.width / 2.5f : v.centre;
  if (fabsf(m.y - v.leader.y) < 500 && f.sound_given == 0) {
    play_panned("sfx_scaler_ship_flyby_pan", 1 - 2 * (v.camera->x - m.x + 800) / 1600);
    sound_play_by_name("sfx_scaler_brannoc_ground_boom", nullptr);
    f.sound_given = v.fight ? 2 : 1;
  }
  const f32 d = fabsf(m.y - (v.camera->y - 180));
  if (d < 2800) ss_shake = 200 * ss_ease_out(0, 1, 1 - d / 2800);
  if (s_game.frame % 3 == 0 && game_rand() % 4 == 0) {
    const i32 a = game_rand() % 460, b = game_rand() % 16;
    const f32 r1 = game_randf(), r2 = game_randf();
    bullet_fire(BULLET_COLUMN_DUST, 0, m.x - 230 + (f32)a, m.y + 22 - (f32)b, 0, 0, 0, (4 - 2 * r1) * (4 + 5 * r2),
                2.0f, -1);
    const i32 n = 1 + game_rand() % 2;
    for (i32 k = 0; k < n; ++k) body_bullet(m, BULLET_DUST, 50, 140, 0.3f, 0.3f);
  }
  if ((f.timer = add_sat(f.timer, 1)) > HOVER_FRAMES) {
    enter(f, TRANSITION);
    sound_play_by_name("vo_laugh_brannoc", nullptr);
  }
}

void transition(mobj_t& m, fb_fields_t& f, const fb_frame_t& v) {
  if ((f.timer = add_sat(f.timer, 1)) < TRANSITION_FRAMES) return;
  if (!v.fight) {
    enter(f, FLYING);
    f.count = 0;
    if (colour_byte(m, 0) == 0) {
      set_colour_byte(m, 0, 1);
      cutscene_start("cs_ep1_trovak_0", nullptr);
    }
    return;
  }
  f.smashes = SMASHES_PER_GROUP;
  const i32 group = ((f.group % 3) + 3) % 3;
  enter(f, group == 0 ? FLYING : group == 1 ? SMASH_PICK : DRAG_APPROACH);
  f.count = 0;
  f.step = 0;
  f.group = (group + 1) % 3;
}

// The lane of the next slash: three lanes a third of the track apart for the
// fly-by, the track's centre and edges for the fight.
f32 lane(const fb_fields_t& f, const fb_frame_t& v) {
  const f32 s = v.fight ? v.width / 2 : v.width / 3;
  return v.centre - s + (f32)f.step * s;
}

void flying(mobj_t& m, fb_fields_t& f, const fb_frame_t& v) {
  f.timer = f.timer < FLYING_FRAMES ? f.timer + 1 : FLYING_FRAMES;
  if (f.timer >= FLYING_FRAMES || f.step > 2) {
    enter(f, TURN_BACK);
    f.step = 0;
    return;
  }
  f.count = add_sat(f.count, 1);
  if (f.count <= 10) return;
  const f32 l = lane(f, v);
  m.tx = l;
  if (fabsf(m.x - l) < 100) {
    // The slash keeps the flight's timer running.
    f.return_mode = FLYING;
    f.mode = SLASH;
    f.count = 0;
  }
}

// One fire shot at a vehicle picked across the track; `ax` the aim across, NAN for the vehicle's own x.
void fire_shot(const mobj_t& m, f32 ax, i32 lead) {
  const trovak_t t = trovak_copy_random_in_x_range(-1200, 2800);
  const i32 vy = fx_trunc(t.y), pvy = fx_trunc(t.prev_y);
  const f32 aim_x = ax == ax ? ax : (f32)fx_trunc(t.x);
  const f32 aim_y = (f32)vy - 150 + (f32)(vy - pvy) * (f32)lead;
  const f32 aim_z = (f32)(fx_trunc(t.z) + fx_trunc(trovak_adjust_target_y(t, 40)));
  mobj_spawn(MOBJ_TYPE_BRANNOC_BULLET, 0, m.x - 300, m.y - 3, m.z - 750, aim_x + (t.x - m.x) / 2, aim_y, aim_z,
             t.y - t.prev_y);
}

void slash(mobj_t& m, fb_fields_t& f, const fb_frame_t& v) {
  m.tx = lane(f, v);
  f.count = add_sat(f.count, 1);
  if (f.count == (v.fight ? 20 : 27) && fabsf(m.y - v.leader.y) > 300) {
    if (!v.fight) {
      fire_shot(m, NAN, 20);
    } else {
      const f32 mid = fabsf(ss_xlimit_max + ss_xlimit_min) / 2;
      const f32 p0 = f.step == 0 ? mid - 1000 : f.step == 1 ? ss_xlimit_min : ss_xlimit_min + 300;
      const f32 p1 = f.step == 0 ? ss_xlimit_max - 300 : f.step == 1 ? ss_xlimit_max : mid + 1000;
      i32 shots = 0;
      for (f32 p = p0; p < p1 && shots < FAN_SHOTS_MAX; p += 700, ++shots) fire_shot(m, (f32)fx_trunc(p), 30);
    }
  }
  if (f.count >= SLASH_FRAMES) {
    f.mode = f.return_mode;
    f.step = add_sat(f.step, 1);
  }
}

void turn_back(fb_fields_t& f) {
  if ((f.timer = add_sat(f.timer, 1)) >= TURN_BACK_FRAMES) enter(f, HOVER);
}

void smash_pick(fb_fields_t& f, const fb_frame_t& v) {
  f32 x = ss_xlimit_min + game_randf() * v.width;
  // A pick near the previous one moves on 500, away from it, wrapping round
  // onto the track: the smashes never land twice in one place.
  if (fabsf(x - f.pick) < 500) {
    x += x >= f.pick ? 500 : -500;
    if (v.width > 0) {
      const f32 along = fmodf(x - ss_xlimit_min, v.width);
      x = ss_xlimit_min + (along < 0 ? along + v.width : along);
    }
  }
  f.pick = x;
  enter(f, SMASH);
  f.step = 0;
}

// The jump of a ground smash: up to -825 and back between its frames 20 and 65.
void smash_arc(mobj_t& m, const fb_fields_t& f) {
  if (f.step < 20 || f.step > 65) return;
  const f32 t = (f32)(f.step - 20) / 45;
  m.z = 2 * t * (1 - t) * -1650;
}

// The smash frames of modes 6 and 9; true once their last frame has come.
bool smash_frames(mobj_t& m, fb_fields_t& f, bool wave) {
  if (f.step == SMASH_IMPACT_FRAME) {
    if (wave) {
      sound_play_by_name("sfx_scaler_brannoc_ground_boom", nullptr);
      smash_debris(m, 2);
      mobj_spawn(MOBJ_TYPE_BRANNOC_WAVE_MANAGER, 0, m.x, m.y, 0, 0, 0, 0, 0);
    } else {
      smash_debris(m, 3);
    }
  }
  smash_arc(m, f);
  f.step = add_sat(f.step, 1);
  return 2 * (f.step / 4) >= SMASH_LAST_OFFSET;
}

void smash(mobj_t& m, fb_fields_t& f) {
  m.tx = f.pick;
  if (f.step == 0 && !(fabsf(m.x - f.pick) < 10)) return;
  if (smash_frames(m, f, true)) {
    enter(f, LAUNCH);
    f.step = 0;
  }
}

void launch(fb_fields_t& f) {
  f.step = add_sat(f.step, 1);
  if (f.step < LAUNCH_FRAMES) return;
  f.smashes = add_sat(f.smashes, -1);
  if (f.smashes >= 1) {
    enter(f, SMASH_PICK);
    return;
  }
  enter(f, FLYING);
  f.count = 0;
  f.timer = FLYING_FRAMES;
}

void drag_approach(mobj_t& m, fb_fields_t& f, const fb_frame_t& v) {
  m.tx = f.pick;
  m.tr = v.leader.y - 600;
  if ((f.timer = add_sat(f.timer, 1)) >= DRAG_APPROACH_FRAMES) {
    enter(f, DRAG_SMASH);
    f.step = 0;
  }
}

void drag_smash(mobj_t& m, fb_fields_t& f) {
  if (!smash_frames(m, f, false)) return;
  sound_play_by_name("sfx_scaler_brannoc_sword_drag_start", nullptr);
  drag_loop_start(m);
  m.vz = 1.57f;
  f.step = 0;
  enter(f, DRAG);
}

// The sword drag: the boss swings across the track with its blade in the
// ground, leaving gouges, flames and rocks. Returns whether it moved left.
bool drag(mobj_t& m, fb_fields_t& f, const fb_frame_t& v) {
  m.tr = v.leader.y - 900;
  const f32 before = m.tx;
  m.tx = v.centre + 0.75f * v.width * cosf(m.vz);
  m.vz += 0.03f;
  const u32 frame = s_game.frame;
  if (frame % 2 == 0) {
    mobj_spawn(MOBJ_TYPE_DESERT_GOUGE, 0, m.x, m.y, m.z - 40, 0, 0, 0, 0);
    mobj_spawn(MOBJ_TYPE_BRANNOC_FLAME, 0, m.x, m.y + 30, 0, 0, 0, 0, 0);
  }
  if (frame % 8 == 0) {
    mobj_spawn(MOBJ_TYPE_DESERT_GOUGE, 0, m.x, m.y, m.z - 40, 0, 0, 0, 0);
    mobj_spawn_n(4 + game_rand() % 4, MOBJ_TYPE_DEBRIS_ROCK, 0, m.x, m.y, m.z, 0, 0, 0, 0);
  }
  if ((f.timer = add_sat(f.timer, 1)) >= DRAG_FRAMES) {
    enter(f, FLYING);
    f.count = 0;
    f.timer = FLYING_FRAMES;
  }
  return !(m.tx > before);
}

void defeat(mobj_t& m, fb_fields_t& f, const fb_frame_t& v) {
  mcam_t& cam1 = s_mcam[1];
  if (f.mode == DEFEATED) {
    cam1.y = v.camera->y;
    cam1.z = v.camera->z;
    cam1.r = v.camera->r;
    cam1.pitch = v.camera->pitch;
    cam1.offset_z = v.camera->offset_z;
    cam1.offset_y = v.camera->offset_y;
    sound_play_by_name("vo_losing_brannoc", nullptr);
    m.vz = 0;
    m.vy = -20;
    mobj_spawn(MOBJ_TYPE_TALLY_SCREEN, 0, 0, 0, 0, 0, 0, 0, 0);
    f.mode = FLYING_OFF;
    return;
  }
  v.camera->x += (v.centre - v.camera->x) / 48;
  cam1.x = v.camera->x;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    if (!t.active || t.z > 0) continue;
    t.y = cam1.y + 20;
    t.x += (cam1.x - t.x) / 12;
  }
  m.z += m.vz;
  m.vz -= 1;
  m.y += m.vy;
  m.vy *= 0.99f;
}

// What the fight does to the whole stage while it runs.
void fight_extras(const mobj_t& m) {
  ss_boss_fight = 1;
  const f32 full = m.fmisc1;  // the full health the set-up gave
  ss_boss_health_bar(200, 10, full > 0 ? (f32)m.health / full * 200 : 0, 250, 14, 0);
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    if (s_trovak[k].active) s_trovak[k].vy -= 0.2f;
  }
  ss_boss_param = -12;
  mcam_t& act = s_mcam[mcam_active_index()];
  if (act.offset_pitch > -50) act.offset_pitch += (-50 - act.offset_pitch) / 200;
}

// The picture of this frame's mode.
i32 mode_sprite(const mobj_t& m, const fb_fields_t& f, bool drag_left) {
  const u32 frame = s_game.frame;
  const i32 flying_b = 2 * (i32)(((frame / 2) % 30) / 2);
  switch (f.mode) {
    case TRANSITION:
      return sprite_plus("bosses/brannoc/transition_AtoB/ab_0001", 2 * (f.timer / 2), 31);
    case FLYING:
    case SMASH_PICK:
    case DRAG_APPROACH:
    case DEFEATED:
    case FLYING_OFF:
      return sprite_plus("bosses/brannoc/Brannoc_Flying_B/fb_0001", flying_b, 29);
    case TURN_BACK:
      return sprite_plus("bosses/brannoc/transition_back_2a/tb_0001", 2 * (f.timer / 2), 29);
    case SLASH:
      return sprite_plus("bosses/brannoc/SwordSlash/slash_0001", 2 * (f.count / 4), 15);
    case SMASH:
    case DRAG_SMASH:
      if (f.mode == SMASH && f.step == 0 && !(fabsf(m.x - f.pick) < 10)) {
        return sprite_plus("bosses/brannoc/Brannoc_Flying_B/fb_0001", flying_b, 29);
      }
      return sprite_plus("bosses/brannoc/GroundSmash_2/bn_groundsmash_0001", 2 * (f.step / 4), 43);
    case LAUNCH:
      return sprite_plus("bosses/brannoc/launch/launch_0001", 2 * (f.step / 4), 31);
    case DRAG:
      return sprite_plus(drag_left ? "bosses/brannoc/drag_r/dr_0001" : "bosses/brannoc/drag_l/drag_l_0001",
                         2 * (i32)(((frame / 2) % 31) / 2), 31);
    default:
      return sprite_plus("bosses/brannoc/Brannoc_Flying_A/brannoc_flying_A_0001", 2 * (i32)((frame % 31) / 2), 31);
  }
}

void draw(const mobj_t& m, const fb_fields_t& f, const fb_frame_t& v, i32 image) {
  const i32 effect = f.flash > 0 ? (i32)EFFECT_FLASH : (i32)SS_EFFECT_FOG;
  ss_draw_scaled_sprite(ss_sprite_bank, image, 1, 0, m.x, m.y, m.z + v.lift, SIZE / 2, 1584, SIZE, SIZE, WHITE,
                        effect, 0, 0, 0);
  if (!v.fight && f.mode == SLASH && 2 * (f.count / 4) < 18) {
    const i32 fire = sprite_plus("bosses/brannoc/firesword_2/brannoc_fire_fx_flying_01", 2 * (f.count / 4), 15);
    ss_draw_scaled_sprite(ss_sprite_bank, fire, 1, 0, m.x, m.y, m.z + v.lift, SIZE / 2, 1584, SIZE, SIZE, WHITE,
                          effect, 0, 0, -10);
  }
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.x, m.y, -5, 540, 10, 1080, 20,
                        ss_shadow_color, SS_EFFECT_FOG, 0, 0, 0);
}

void score_hit() {
  if (ss_hit_owner >= 0) ss_add_score(ss_hit_owner, HIT_POINTS);
}

// Damage of a hit: the nearest integer, halves away from zero.
void lose(mobj_t& m, f32 damage) { m.health = add_sat(m.health, -(i32)fminf(roundf(damage), 2147483520.0f)); }

void hits(mobj_t& m, fb_fields_t& f, const fb_frame_t& v) {
  const f32 cy = v.fight ? m.y - 80 : m.y;
  const f32 cz = v.fight ? m.z - 400 : m.z - 360;
  const f32 hz = v.fight ? 400 : 360;
  if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, cy, cz, 200, 132, hz, 0)) {
    sound_play_by_name("sfx_scaler_brannoc_bullet_impact", nullptr);
    bullet_fire(BULLET_EXPLOSION, ss_random_quarter_turn(), ss_hit_x, ss_hit_y + 10, ss_hit_z, 0, 0, 0, 1.5f, -1);
    mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, (f32)ss_hit_owner);
    f.flash = 3;
    if (v.fight) {
      lose(m, ss_hit_damage == 1 ? v.unit / 2 : v.unit);
      score_hit();
    }
  } else if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, cy, cz, 200, v.fight ? 132 : 200, hz, 0)) {
    bullet_fire(BULLET_EXPLOSION_LARGE, ss_random_quarter_turn(), ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, 1.0f, -1);
    mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, (f32)ss_hit_owner);
    f.flash = 3;
    if (v.fight) {
      sound_play_by_name("sfx_scaler_brannoc_bullet_impact", nullptr);
      lose(m, 2 * v.unit);
      score_hit();
    }
  }
}

// Rocks and dust thrown up while the boss flies low over the road.
void low_debris(const mobj_t& m, const fb_fields_t& f, const fb_frame_t& v) {
  const u32 frame = s_game.frame;
  if (v.fight) {
    if (!(m.z > -130) || frame % 3 != 0) return;
    const i32 n = 2 + game_rand() % 2;
    for (i32 k = 0; k < n; ++k) body_bullet(m, BULLET_DUST, 50, 140, 0.3f, 0.3f);
    return;
  }
  if (!(m.z + v.lift > -130)) return;
  if (f.mode == HOVER && frame % 2 == 0 && game_rand() % 2 == 0) {
    const i32 n = 2 + game_rand() % 3;
    for (i32 k = 0; k < n; ++k) {
      const i32 a = game_rand() % 460, b = game_rand() % 16;
      const i32 s = mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK, 0, m.x - 230 + (f32)a, m.y + 22 - (f32)b, -100, 0, 0, 0, 0);
      const f32 r1 = game_randf(), r2 = game_randf(), r3 = game_randf(), r4 = game_randf(), r5 = game_randf();
      if (s < 0) continue;
      mobj_t& d = s_mobj[s];
      d.state = 2;
      d.vx = -35 + 70 * r1;
      d.vz = -10 - fabsf(20 * r2);
      d.vy = 5 + 10 * r3;
      d.vr = -0.15f + 0.3f * r4;
      d.tx = 0.1f + 0.3f * r5 + d.r;
      d.misc6 = 300;  // its life, which its own set-up would have drawn
    }
  }
  if (frame % 10 == 0) {
    body_bullet(m, BULLET_DUST, 80, 140, 0.3f, 0.3f);
    for (i32 side = -1; side <= 1; side += 2) {
      if (game_rand() % 3 != 0) continue;
      const i32 a = game_rand() % 460, b = game_rand() % 16, c = game_rand() % 140;
      const f32 s = 0.3f + 0.3f * game_randf();
      bullet_fire(BULLET_DUST, ss_random_quarter_turn(), m.x - 230 + (f32)a + 300 * (f32)side, m.y + 22 - (f32)b,
                  80 - (f32)c, 0, 0, 0, s, -1);
    }
  }
}

}  // namespace

MOBJ_BEHAVIOUR(mobj_flying_brannoc) {
  (void)camera;
  mobj_t& m = s_mobj[slot];
  fb_fields_t f(m);
  ss_boss_slot = slot;
  mcam_t& cam = s_mcam[ss_active_cam_index];

  if (m.state == FB_PLACED) {
    set_up(m, f, slot, difficulty, cam);
    if (m.state == FB_FIGHT_WAITING) m.fmisc1 = (f32)m.health;
    if (m.state <= FB_PLACED) return true;
  }
  fb_frame_t v;
  v.fight = m.state == FB_FIGHT || m.state == FB_FIGHT_WAITING;
  v.unit = 72.0f / player_scale;
  v.centre = (ss_xlimit_min + ss_xlimit_max) / 2;
  v.width = ss_xlimit_max - ss_xlimit_min;
  v.leader = trovak_leader_pos();
  v.front = trovak_front_pos();
  v.camera = &cam;
  const f32 t = fminf(fmaxf((m.y - (cam.y - 1500)) / 1500, 0), 1);
  v.lift = ss_smoothstep(0, -1200, t);

  if (v.fight) fight_scenery(m, cam);

  if (m.state == FB_FLYBY_WAITING || m.state == FB_FIGHT_WAITING) {
    if (!(v.front.y < m.y)) return true;
    m.y = v.front.y + 800;
    m.tr = m.y;
    m.tx = m.x;
    if (v.fight) {
      m.state = FB_FIGHT;
      mobj_spawn(MOBJ_TYPE_WARNING, 0, 0, 0, 0, 0, 0, 0, 0);
    } else {
      m.state = FB_FLYBY;
    }
  }
  if (m.state != FB_FLYBY && m.state != FB_FIGHT) return true;

  // Ahead of the leader unless a mode holds it nearer: it keeps its distance
  // through the slashes and smashes as it does while it hovers.
  m.tr = v.leader.y - 2800;
  bool drag_left = true;
  switch (f.mode) {
    case HOVER: hover(m, f, v); break;
    case TRANSITION: transition(m, f, v); break;
    case FLYING: flying(m, f, v); break;
    case TURN_BACK: turn_back(f); break;
    case SLASH: slash(m, f, v); break;
    case SMASH_PICK: smash_pick(f, v); break;
    case SMASH: smash(m, f); break;
    case LAUNCH: launch(f); break;
    case DRAG_APPROACH: drag_approach(m, f, v); break;
    case DRAG_SMASH: drag_smash(m, f); break;
    case DRAG: drag_left = drag(m, f, v); break;
    case DEFEATED:
    case FLYING_OFF: defeat(m, f, v); break;
    default:
      // A mode no frame writes (a damaged saved state) hovers again.
      enter(f, HOVER);
      break;
  }
  if (f.mode < DRAG_APPROACH || f.mode > DRAG) drag_loop_stop(m);
  // Past its leave mark the fly-by stays hovering and flies off ahead.
  const bool leaving = !v.fight && f.mode == HOVER && v.front.y < m.vy;
  if (leaving) {
    f.timer = 0;
    m.tr = v.leader.y - 1.5f * ss_draw_distance - 1000;
  }

  if (f.mode < DEFEATED) {
    m.x += (m.tx - m.x) / 32;
    if (ss_player_type != SS_PLAYER_NO_CHARACTER && m.tr < cam.y) m.y += fmaxf(-40, (m.tr - m.y) / 18);
  }

  if (v.fight && f.mode < DEFEATED && m.health < 1 && !results_active()) {
    f.mode = DEFEATED;
    sound_play_by_name("vo_hurt_brannoc", nullptr);
    cutscene_start("cs_ep1_trovak_1", nullptr);
  }
  if (v.fight) fight_extras(m);

  draw(m, f, v, mode_sprite(m, f, drag_left));
  hits(m, f, v);
  if (f.flash > 0) f.flash -= 1;
  low_debris(m, f, v);

  if (leaving && m.y < v.leader.y - ss_draw_distance) {
    drag_loop_stop(m);
    mobj_clear(slot);
  }
  return true;
}
