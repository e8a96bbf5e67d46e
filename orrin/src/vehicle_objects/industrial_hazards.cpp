// Obstacles on and beside the industrial, sea-witch and desert tracks: the
// red tank (148) that breaks on its ninth hit, the spinning spike (146), the
// sliding spike (147) on its rail and the rail it leaves (379), the rock
// barrier (347) that crumbles under fire or when the vehicles reach it, the
// rock tower (353) that collapses into its husk (380), and the desert crater
// (108) that smoulders, sputters and erupts.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order (data1 misc2, data2 misc3, data3 misc4,
// data6 fmisc3, data7 misc5, data10 misc8). A vehicle's test height is
// z + mj + vz (its vertical speed and the hold countdown), its grace `inv`.
#include <math.h>

#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// Runs the shootable and ramming obstacles of the vehicle stages, one call per object and frame. A
// behaviour sets its record up in state 1, draws it, runs the shot test and then deals with
// vehicles that touch it. The shot test leaves its result in the shared ss_hit_ values, which the
// spark, break-up and score helpers read, so these must run after a successful test and before
// another. Thrown vehicles go through contact_harm, which decides between hurt, grace and
// destruction. Spike and tower change their type when destroyed and carry on as husks, while the
// crater cycles through three phases. Clearing the record or moving it to a lower slot comes last,
// since the slot may then no longer hold the same object.
const u32 WHITE = 0xFFFFFFFFu;

enum : i32 {
  TANK_HITS = 9,
  CONTACT_DAMAGE = 25,
  CONTACT_GRACE = 50,
  BREAK_POINTS = 125,
  HIT_POINTS = 5,
  RAIL_SEGMENTS_MAX = 1000,  // a rail longer than 10000 units draws its first 10000
  TOWER_COLLAPSE_FRAMES = 13,
  TOWER_MISSILE_DAMAGE = 20,
  SPIKE_MISSILE_DAMAGE = 10,
  CRATER_SMOULDER = 0,
  CRATER_SPUTTER = 1,
  CRATER_ERUPT = 2,
  // A phase ends when its timer falls below 0, so a count of 50 gives 51 frames.
  CRATER_SPUTTER_FRAMES = 50,
  CRATER_ERUPT_FRAMES = 150,
  CRATER_SMOULDER_FRAMES = 500,
  SS_BANK_BRAWLER = 4,
};
constexpr f32 CRATER_DAMAGE = 33.3333f;

const mcam_t& active_camera() { return s_mcam[mcam_active_index()]; }
i32 sprite(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }
// Frame `k` of the animation whose first frame is `name`; -1 when it is missing.
i32 sprite_frame(const char* name, u32 k) {
  const i32 first = sprite(name);
  return first < 0 ? -1 : first + (i32)k;
}
f32 frand() { return game_randf(); }
f32 test_height(const trovak_t& t) { return t.z + t.mj + t.vz; }
// One frame off a phase timer; a damaged timer far below 0 ends the phase as 0 does.
void count_down(i32* timer) { *timer = *timer > INT32_MIN ? *timer - 1 : -1; }

void score_hitter(i32 points) {
  // A negative owner means that no player gets the points.
  if (ss_hit_owner >= 0) ss_add_score(ss_hit_owner, points);
}

void effect(i32 type, f32 x, f32 y, f32 z, f32 size) {
  const f32 turn = ss_random_quarter_turn();
  bullet_fire(type, turn, x, y, z, 0, 0, 0, size, -1);
}

// Two explosions near the hit point: a hit that does not destroy.
void near_hit_sparks(f32 dy) {
  for (i32 i = 0; i < 2; ++i) {
    // Random numbers go into named values first: C++ leaves the order in which call arguments are
    // evaluated open, and the draws would otherwise have no fixed sequence.
    const f32 a = frand(), b = frand();
    effect(BULLET_EXPLOSION, ss_hit_x - 20 + 40 * a, ss_hit_y + dy, ss_hit_z - 20 + 40 * b, 2);
  }
}

// Needs the hit point and owner of a shot test that has just succeeded.
void hit_effect() {
  near_hit_sparks(12);
  score_hitter(HIT_POINTS);
}

// A tank or spike shot to pieces: two blasts at the hit point, a ring of
// dust and one of fire, 125 points to the shooter.
void break_up(const mobj_t& m, f32 r) {
  // At scale 2 the blasts are centred about 180 and 60 below the hit point's z value, spreading
  // them over the body of a larger object.
  const f32 lift[2] = {90 * r, 30 * r};
  for (const f32 l : lift) {
    const f32 a = frand(), b = frand(), c = frand();
    effect(BULLET_EXPLOSION_LARGE, ss_hit_x - 50 + 100 * a, ss_hit_y + 12, ss_hit_z - 20 + 40 * b - l,
           0.25f + 0.75f * c);
  }
  mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, m.x, m.y, m.z - 120, 24, 0.97f, 0, 0);
  mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 0, m.x, m.y, m.z, 16, 0.97f, 0, 0);
  score_hitter(BREAK_POINTS);
}

// Eight blasts around a vehicle that is destroyed.
void destruction_blasts(const trovak_t& t) {
  for (i32 i = 0; i < 8; ++i) {
    const f32 a = frand(), b = frand(), c = frand(), d = frand();
    effect(BULLET_EXPLOSION_LARGE, t.x - 20 + 40 * a, t.y + 40 * b, t.z - 20 + 40 * c, 0.8f + 0.8f * d);
  }
}

// The hurt and grace of a vehicle thrown off: hurt without grace, then grace
// of 50 or more while the player lives, or its destruction.
void contact_harm(i32 k, f32 damage) {
  trovak_t& t = s_trovak[k];
  // A vehicle still in its grace takes no damage here, though the callers have already changed its
  // speed.
  if (t.inv == 0) trovak_hurt(k, damage);
  // Health is read after the hurt, so a fatal contact destroys the vehicle in the same call.
  if (player_get_health(k) > 0) {
    // Raises a shorter grace to 50 but leaves a longer one alone.
    if (t.inv < CONTACT_GRACE) t.inv = CONTACT_GRACE;
  } else {
    destruction_blasts(t);
    trovak_destroy(k);
  }
}

// At least 16 away from zero, keeping the sign (0 counts as positive).
f32 at_least_16(f32 v) {
  // A vehicle straight ahead of the object gets a sideways speed near 0; this turns it into 16 so
  // that it is still pushed clear. -3 becomes -16, and 18 stays 18.
  if (v >= 0 && v < 16) return 16;
  if (v < 0 && v > -16) return -16;
  return v;
}

// The contact rule: a vehicle touching the object is thrown off and hurt.
void contact_rule_one(const mobj_t& m, f32 r, i32 k) {
  trovak_t& t = s_trovak[k];
  if (!t.active) return;
  // The touching circle is centred 10r further ahead than the object, with radius 38r + 20, which
  // is 58 at scale 1.
  const f32 dx = t.x - m.x, dy = t.y - (m.y - 10 * r);
  if (!(sqrtf(dx * dx + dy * dy) < 38 * r + 20) || !(fabsf(test_height(t) - m.vz) < 220)) return;
  // The throw points from the object to the vehicle: one exactly to the right gets vx 20 and vy 0.
  const f32 a = atan2f(t.y - m.y, t.x - m.x);
  t.vy = 10 * sinf(a);
  t.vx = at_least_16(20 * cosf(a));
  contact_harm(k, CONTACT_DAMAGE);
}

void contact_rule(const mobj_t& m, f32 r) {
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) contact_rule_one(m, r, k);
}

// The scale of a tank or spike: its r, 1 when that was 0 at set-up.
f32 scale_of(mobj_t& m) {
  if (m.r == 0) m.r = 1;
  return m.r;
}

void draw_spike(const mobj_t& m, i32 slot, f32 r, i32 effect_kind, f32 depth) {
  // Seven pictures, each held for two steps of misc5, with the slot shifting the start so that
  // neighbouring spikes don't turn in step. Slot 5 with misc5 at 9 gives (15 + 4) % 7 = 5.
  // Unsigned arithmetic keeps the index from going negative.
  const u32 k = ((u32)slot * 3 + (u32)m.misc5 / 2) % 7;
  ss_draw_scaled_sprite(ss_sprite_bank, sprite_frame("Tesk/Industrial/Spike1/spike1_0001", k), 1, 0, m.x, m.y,
                        m.z - 10 * r, 85 * r, 170 * r, 170 * r, 170 * r, WHITE, effect_kind, 0, 0, depth);
}

// Behind the active camera: removed; otherwise one slot lower.
void leave_or_move_down(i32 slot, f32 y) {
  // Larger y lies behind the camera. Call this last: after it the caller's reference may no longer
  // belong to the object.
  if (y > active_camera().y) {
    mobj_clear(slot);
    return;
  }
  mobj_move_to_lower_slot(slot);
}

// ---- the sliding spike's rail ---------------------------------------------------------

bool in_rail_band(f32 y, f32 cam_y, f32 ahead) { return y > cam_y - ss_draw_distance && y < cam_y + ahead; }

void draw_rail(const mobj_t& m) {
  const i32 cam = mcam_active_index();
  const f32 cam_y = s_mcam[cam].y;
  // One segment per 10 units of y plus two: a rail 95 long gives 11.5, cut to 11. The limit is
  // compared as a float, because converting a float too large for i32 is undefined.
  const f32 len = fabsf(m.ty - m.vy) / 10 + 2;
  const i32 n = len < (f32)RAIL_SEGMENTS_MAX ? (i32)len : RAIL_SEGMENTS_MAX;
  // The fade below divides by the draw distance.
  if (!(ss_draw_distance > 0)) return;
  for (i32 i = 0; i < n; ++i) {
    const f32 u0 = (f32)i / (f32)n, u1 = (f32)(i + 1) / (f32)n;
    const f32 ax = m.tx + (m.vx - m.tx) * u0, ay = m.ty + (m.vy - m.ty) * u0;
    const f32 bx = m.tx + (m.vx - m.tx) * u1, by = m.ty + (m.vy - m.ty) * u1;
    // Both ends must lie ahead of the camera before they are projected.
    if (!(ay < cam_y && by < cam_y)) continue;
    // With a draw distance of 2000, a segment starting 500 ahead has fade 0.75 and alpha 96.
    const f32 fade = 1 - fabsf(cam_y - ay) / ss_draw_distance;
    if (!(fade > 0)) continue;
    const mcam_projection_t a = mcam_project(cam, ax, ay, 0, 0), b = mcam_project(cam, bx, by, 0, 0);
    if (!mcam_scale_drawable(a.scale)) continue;
    const u32 alpha = (u32)(fade * 128);
    draw_line(4, 1, (u16)a.depth, a.sx, a.sy, b.sx, b.sy, 20 * a.scale, (alpha << 24) | 0x373737u);
  }
}

// The spiker's loop: started when the leader comes within 2000, its volume
// and pan following, and now and then a rock falling off.
void spike_sound(mobj_t& m) {
  // misc4 indexes ss_loop_voices, so a value outside the loop channels is dropped to -1, meaning
  // no channel.
  if (m.misc4 != -1 && (m.misc4 < SS_LOOP_CHANNEL_FIRST || m.misc4 > SS_LOOP_CHANNEL_LAST)) m.misc4 = -1;
  const f32 d = fabsf(trovak_leader_pos().y - m.y);
  if (d < 2000 && m.misc4 < 0) m.misc4 = ss_sound_loop_channel("sfx_scaler_spiker_loop");
  // When no channel was obtained misc4 stays negative, and the request is repeated on the next
  // frame within range.
  if (m.misc4 < 0) return;
  const u64 voice = ss_loop_voices[m.misc4];
  // Half volume at the spike, silent from 2000 on: at 1000 it is 0.25.
  voice_set_volume(voice, math_remap_clamped(d, 2000, 0, 0, 0.5f));
  voice_set_pan(voice, math_remap_clamped(m.x - active_camera().x, -800, 800, -1, 1));
  if (game_rand() % 20 == 0) {
    const f32 a = frand(), b = frand();
    mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK, 0, m.x - 20 + 40 * a, m.y - 20 + 40 * b, -4, 0, 0, 0, 0);
  }
}

void grinding_sparks(const mobj_t& m) {
  sound_play_by_name("sfx_scaler_grinder_spark", nullptr);
  const i32 n = 10 + game_rand() % 5;
  for (i32 i = 0; i < n; ++i) {
    const f32 a = frand(), b = frand(), c = frand();
    // The sparks start on a ring 13 to 26 wide in radius, upright across the track, and fly
    // outwards along the same angle.
    const f32 th = 6.28f * a, rho = 13 + 13 * b;
    mobj_spawn(MOBJ_TYPE_TROVAK_SPARK, 0, m.x + rho * cosf(th), m.y, m.z - 80 + rho * sinf(th), 8 * cosf(th),
               -8 + 16 * c, -4 + 8 * sinf(th), 0);
  }
}

// ---- the rock tower ---------------------------------------------------------------------

f32 tower_height(const mobj_t& m) { return fx_trunc(m.vx) == 2 ? 0.6f * m.r : m.r; }

// The tower's model by its kind, looked up by name: the model cache lies
// outside the saved state, so a record never keeps a cache index.
i32 tower_model(const mobj_t& m) {
  static const char* const k_models[3] = {"tower_1", "tower_2", "tower_3"};
  const i32 kind = fx_trunc(m.vx);
  // The kind comes from vx; one outside 0..2 uses the first model.
  return gltf_model_load(k_models[kind >= 0 && kind <= 2 ? kind : 0], "Tesk/Murla");
}

// The model's frame count, 0 without a usable model.
u32 tower_frames(const mobj_t& m) {
  // A null model counts as having no frames, which makes draw_tower return before it draws.
  const gltf_model_t* model = gltf_model_get(tower_model(m));
  return model ? model->nframes : 0;
}

// Outside (camera Y - draw distance, camera Y + 500) a tower does nothing,
// and past the camera's 500 it is removed; false then.
bool tower_in_band(i32 slot, const mobj_t& m) {
  const f32 cam_y = active_camera().y;
  if (m.y > cam_y + 500) {
    mobj_clear(slot);
    return false;
  }
  return m.y > cam_y - ss_draw_distance;
}

void draw_tower(mobj_t& m) {
  const f32 h = tower_height(m);
  const i32 effect_kind = mobj_hit_flash_effect(&m.misc8);
  const u32 frames = tower_frames(m);
  if (frames == 0) return;
  // misc3 counts model frames from 1, so 1 shows frame 0. The subtraction is done in 64 bits,
  // where even the lowest i32 can't overflow, and the result is then held to the model's range.
  const i64 frame = (i64)m.misc3 - 1;
  const u32 f = frame < 0 ? 0 : frame >= (i64)frames ? frames - 1 : (u32)frame;
  const f32 size[2] = {100 * h, 100 * h};
  gltf_model_draw_culled(1, tower_model(m), f, effect_kind, {m.x, m.y, m.z}, {100 * h, 100 * h, 100 * h}, size,
                         WHITE);
}

// The collapse on even frames: dust, the model played on, rings of dust at 13, 17 and 20.
void tower_collapse(mobj_t& m) {
  // misc1 is 1 once the tower has been brought down. Working on even frames plays the collapse at
  // half the game's rate.
  if (m.misc1 != 1 || s_game.frame % 2 != 0) return;
  if (m.misc3 < TOWER_COLLAPSE_FRAMES) {
    const f32 dy[3] = {0, -20, 20}, size[3] = {0.5f * m.r, 0.3f * m.r, 0.3f * m.r};
    for (i32 i = 0; i < 3; ++i) bullet_fire(BULLET_DUST, 0, m.x, m.y + dy[i], m.z - 40, 0, 0, 0, size[i], -1);
  }
  // Stops at the frame count, so the fallen tower keeps its last pose.
  if ((i64)m.misc3 < (i64)tower_frames(m)) m.misc3 += 1;
  if (m.misc3 == 13 || m.misc3 == 17 || m.misc3 == 20) {
    // At scale 1 the three rings appear at z + 10, z + 50 and z + 80.
    mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, m.x, m.y, m.z - 20 - 100 * m.r + 10 * (f32)m.misc3 * m.r, 24, 0.97f, 0, 0);
  }
}

void draw_rubble(const mobj_t& m) {
  // The strip reaches 128r to both sides and 109r ahead of the tower, and is drawn from the moment
  // it falls.
  if (m.misc1 != 1) return;
  ss_draw_depth_strip(sprite("rubble"), 1, 40, m.x - 128 * m.r, m.y - 109 * m.r, 0, m.x + 128 * m.r, m.y, 0,
                      WHITE, 0);
}

// A hit, a ram or the villain: the damage, the collapse below 1, the chips.
void tower_hit(mobj_t& m, i32 damage, f32 x, f32 y, f32 z) {
  // Subtracts without overflow: health that low is held at the minimum. The damage must not be
  // negative.
  m.health = m.health > INT32_MIN + damage ? m.health - damage : INT32_MIN;
  if (m.health < 1) {
    m.misc1 = 1;
    sound_play_by_name("sfx_prop_rock_large_debris", nullptr);
    // The new type ends contact and shot tests in the tower's behaviour, while the collapse and
    // the drawing go on.
    m.type = MOBJ_TYPE_ROCK_TOWER_1_HUSK;
  }
  for (i32 i = 0; i < 2; ++i) {
    const f32 a = frand(), b = frand();
    effect(BULLET_EXPLOSION, x - 20 + 40 * a, y + 20, z - 20 + 40 * b, 2);
  }
  mobj_spawn_n(8 + game_rand() % 8, MOBJ_TYPE_DEBRIS_ROCK, 0, x, y, z, 0, 0, 0, 0);
}

bool villain_near(const mobj_t& m) {
  const mobj_t& b = *mobj_at(ss_boss_slot);
  // The slot number alone proves nothing, since the slot may be empty or hold another object;
  // state and type are checked first.
  if (b.state <= 0 || b.type != MOBJ_TYPE_FLYING_BRANNOC) return false;
  return fabsf(b.x - m.x) < 300 * m.r && fabsf(b.y - m.y) < 340 && fabsf(b.z - m.z) < 620 * m.r;
}

// ---- the crater -------------------------------------------------------------------------

// How far the crater lies ahead of camera 0, as a fade 0..1; 0 within 100 before it or behind.
f32 crater_quiet(i32 camera, const mobj_t& m) {
  // Callers use 1 - result as loudness. A crater 500 ahead gives 0.25, hence 0.75 loud; from 2000
  // on the result is 1 and the sound is silent.
  if (m.y > s_mcam[camera == 1 ? 1 : 0].y - 100) return 0;
  const f32 q = fabsf(s_mcam[0].y - m.y) / 2000;
  return q > 1 ? 1 : q > 0 ? q : 0;
}

void crater_image(const mobj_t& m, u32 frame, f32 y, f32 z, f32 w) {
  ss_draw_scaled_sprite(ss_sprite_bank, sprite_frame("backgrounds/crater_01", frame), 1, 0, m.x, y, z, w / 2, w / 2,
                        w, w, WHITE, SS_EFFECT_FOG, 0, 0, 0);
}

void crater_erupt(mobj_t& m, f32 q) {
  mobj_spawn(MOBJ_TYPE_RING_OF_FIRE, 0, m.x, m.y - 1, -40, 40, 0.98f, 0, 0);
  mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, m.x, m.y, -20, 40, 0.95f, 0, 0);
  for (i32 i = 0; i < 32; ++i) {
    // 32 steps of 0.2 radians end at 6.2, just short of a full circle. The sideways speed is 1.5
    // times the other, so the ring of fire spreads as an ellipse.
    const f32 a = 0.2f * (f32)i;
    const f32 r1 = frand(), r2 = frand(), r3 = frand(), r4 = frand(), r5 = frand();
    const i32 variant = 1 + game_rand() % 8;
    const f32 v = 40 + 40 * r1;
    bullet_fire(BULLET_EXPLOSION_DRAG, 0.9998f - 0.2f * r4 - 0.01f * r5, m.x, m.y, 0, 1.5f * v * cosf(a),
                v * sinf(a), 0, 5 - 3 * r2 - 0.5f * r3, variant);
  }
  u64& voice = ss_loop_voices[SS_EXPLOSION_VOICE];
  // Craters share this one voice, and a louder eruption takes it over. With 0.5 playing, a crater
  // at q 0.25 (0.75) replaces it, one at q 0.6 (0.4) leaves it running. The handle is kept so that
  // the eruption can raise the volume and stop it.
  if (!voice || voice_get_volume(voice) < 1 - q) {
    sound_stop(voice);
    voice = sound_play_by_name("sfx_scaler_crater_blast", nullptr);
  }
  mobj_spawn_n(22 + game_rand() % 32, MOBJ_TYPE_DEBRIS_ROCK, 0, m.x, m.y - 4 + (f32)(game_rand() % 8), -4, 0, 0, 0,
               0);
  const f32 a = (f32)(game_rand() % 40), b = (f32)(game_rand() % 40);
  bullet_fire(BULLET_DUST, 0, m.x - 20 + a, m.y + 10, -24 + b, 0, 0, 0, 1, -1);
}

// The eruption's harm to the vehicles standing over it.
void crater_harm(const mobj_t& m, f32 s) {
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    // The reach in x grows with the crater's scale: at scale 4 it is 140 to either side, while in
    // y it stays 60.
    if (!t.active || !(fabsf(t.x - m.x) < 35 * s) || !(fabsf(t.y - m.y) < 60)) continue;
    const f32 a = atan2f(t.y - m.y, t.x - m.x);
    const f32 c = 22 * cosf(a);
    // The absolute value throws the vehicle back towards the camera whichever side of the crater
    // it is on.
    t.vy = fabsf(12 * sinf(a));
    // Adding 8 in the direction of the throw gives a sideways speed of 8 to 30, so a vehicle right
    // in the middle is moved too.
    t.vx = c + (c < 0 ? -8.0f : 8.0f);
    effect(BULLET_EXPLOSION_LARGE, t.x, t.y - 32, test_height(t) - 60, 0.6f);
    contact_harm(k, CRATER_DAMAGE);
    effect(BULLET_EXPLOSION_LARGE, m.x, m.y + 12, -90, 1);
  }
}

}  // namespace

// misc5 counts the hits taken and selects the picture: 0 is the whole tank, the eighth hit shows
// picture 8 and the ninth breaks it.
MOBJ_BEHAVIOUR(mobj_red_tank) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  const f32 r = scale_of(m);
  // Keeps a count outside the range from selecting a sprite that isn't part of the tank.
  const i32 frame = m.misc5 < 0 ? 0 : m.misc5 > TANK_HITS - 1 ? TANK_HITS - 1 : m.misc5;
  const i32 effect_kind = mobj_hit_flash_effect(&m.misc8);
  ss_draw_scaled_sprite(ss_sprite_bank, sprite_frame("Tesk/Industrial/red_tank_00", (u32)frame), 1, 0, m.x, m.y, m.z,
                        50 * r, 100 * r, 100 * r, 100 * r, WHITE, effect_kind, 0, 0, 25);
  if (mobj_shot_test(m.x - 50 * r, m.y, m.z - 50 * r, 50 * r, 40, 50 * r) >= 0) {
    m.misc5 = m.misc5 < 0 ? 1 : m.misc5 >= TANK_HITS ? TANK_HITS : m.misc5 + 1;
    if (m.misc5 >= TANK_HITS) {
      // The blasts and rings read the record, so they come before it is cleared. Returning then
      // keeps a broken tank from hurting vehicles.
      break_up(m, r);
      mobj_clear(slot);
      return true;
    }
    hit_effect();
    mobj_hit_flash_start(&m.misc8);
  }
  contact_rule(m, r);
  if (m.y > active_camera().y) mobj_clear(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_g_spike) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) m.state = 2;
  const f32 r = scale_of(m);
  draw_spike(m, slot, r, mobj_hit_flash_effect(&m.misc8), 0);
  // Wraps to 0 after the largest i32 instead of overflowing.
  m.misc5 = (i32)(((u32)m.misc5 + 1) & 0x7FFFFFFFu);
  if (mobj_shot_test(m.x, m.y, m.z - 85 * r, 75 * r, 40, 85 * r) >= 0) {
    if (m.health > INT32_MIN) m.health -= 1;
    // Health is the number of hits survived: a spike placed with 3 breaks on the fourth.
    if (m.health < 0) {
      break_up(m, r);
      mobj_clear(slot);
      return true;
    }
    hit_effect();
    mobj_hit_flash_start(&m.misc8);
  }
  contact_rule(m, r);
  leave_or_move_down(slot, m.y);
  return true;
}

// The spawn gives one end of the rail in (x, y), the other in (vx, vy) and the speed of the swing
// in vz; tz is the phase. misc3 turns 1 when the spike is shot off, misc4 is its sound channel and
// misc5 its picture clock.
MOBJ_BEHAVIOUR(mobj_g_spike_tracked) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const bool husk = m.type == MOBJ_TYPE_G_SPIKE_TRACKED_HUSK;
  const f32 cam_y = active_camera().y;
  const f32 ahead = husk ? 500.0f : 2000.0f;
  // Both the spike's position and the far end are tested, so a long rail stays alive while either
  // is in range.
  if (!in_rail_band(m.y, cam_y, ahead) && !in_rail_band(m.vy, cam_y, ahead)) {
    if (m.vy > cam_y + ahead) {
      ss_loop_channel_release(&m.misc4);
      mobj_clear(slot);
    }
    return true;
  }
  if (m.state == 1) {
    m.state = 2;
    if (m.r == 0) m.r = 1;
    // x and y are overwritten by the slide below, so the starting end must be saved first.
    m.tx = m.x, m.ty = m.y;
    m.misc3 = 0;
    m.misc5 = (i32)((u32)slot * 3);
    m.misc4 = -1;
  }
  const f32 r = m.r;
  m.tz += m.vz;
  // Phase 0 gives u = 1, the (vx, vy) end, and phase pi gives u = 0, the starting end. The cosine
  // slows the spike as it nears either end.
  const f32 u = 0.5f + 0.5f * cosf(m.tz);
  m.x = m.tx + (m.vx - m.tx) * u;
  m.y = m.ty + (m.vy - m.ty) * u;
  draw_rail(m);
  if (!husk) {
    spike_sound(m);
    if (m.misc3 == 0) {
      draw_spike(m, slot, r, mobj_hit_flash_effect(&m.misc8), -25);
      m.misc5 = (i32)(((u32)m.misc5 + 1) & 0x7FFFFFFFu);
      const i32 hit = mobj_shot_test(m.x, m.y, m.z - 85 * r, 75 * r, 40, 85 * r);
      if (hit >= 0) {
        // A missile takes 10 health, another hit 1.
        const i32 damage = hit == OBJ_FILTER_MISSILE ? SPIKE_MISSILE_DAMAGE : 1;
        const f32 a = frand(), b = frand();
        effect(BULLET_EXPLOSION, ss_hit_x - 20 + 40 * a, ss_hit_y + 12, ss_hit_z - 20 + 40 * b, 1);
        mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1);
        m.health = m.health > INT32_MIN + damage ? m.health - damage : INT32_MIN;
        if (m.health < 0) {
          break_up(m, r);
          // Stops the drawing, the shot test and the contact loop for this spike; the rail
          // remains.
          m.misc3 = 1;
        } else {
          hit_effect();
        }
        mobj_hit_flash_start(&m.misc8);
      }
      for (i32 k = 0; k < TROVAK_SLOTS && m.misc3 == 0; ++k) {
        const trovak_t& t = s_trovak[k];
        // Vehicles in their grace are passed over entirely, so a vehicle held against the spike
        // isn't thrown or showered with sparks on every frame.
        if (!t.active || t.inv != 0) continue;
        const f32 dx = t.x - m.x, dy = t.y - m.y;
        if (sqrtf(dx * dx + dy * dy) < 38 * r + 20 && fabsf(test_height(t) - m.z) < 280) grinding_sparks(m);
        contact_rule_one(m, r, k);
      }
    }
    if (m.misc3 != 0 && m.health < 1) {
      m.type = MOBJ_TYPE_G_SPIKE_TRACKED_HUSK;
      // The loop has to be given back here, because a husk no longer runs spike_sound.
      ss_loop_channel_release(&m.misc4);
    }
  }
  const f32 behind = husk ? 1000.0f : 2000.0f;
  if (m.y > cam_y + behind) {
    ss_loop_channel_release(&m.misc4);
    mobj_clear(slot);
    return true;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

MOBJ_BEHAVIOUR(mobj_trovak_rock_barrier) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    // The starting health is the measure for the damage pictures.
    m.misc5 = m.health;
  }
  // The damage frame 0..4; a barrier without full health (placed with 0 or less) is at 4.
  const f32 f = m.misc5 > 0 ? (1 - (f32)m.health / (f32)m.misc5) * 4 : 4;
  // With a full health of 10, 7 left gives 1.2 and picture 1, 2 left gives 3.2 and picture 3. At 0
  // the value is 4 and the barrier is removed, on the call after the last hit.
  const i32 frame = f < 0 ? 0 : f >= 4 ? 4 : (i32)f;
  if (frame >= 4) {
    mobj_clear(slot);
    return true;
  }
  const f32 cam_y = active_camera().y;
  // Too far ahead to be seen: no drawing and no tests until the camera comes closer.
  if (m.y < cam_y + 200 - ss_draw_distance - 500) return true;
  const f32 r = m.r;
  // Four copies 8 apart give the flat picture thickness; the farthest is drawn first.
  for (i32 layer = 3; layer >= 0; --layer) {
    ss_draw_scaled_sprite(ss_sprite_bank, sprite_frame("Tesk/Murla/barrier_1", (u32)frame), 1, 0, m.x,
                          m.y - 8 * (f32)layer, m.z, 84 * r, 168 * r, 168 * r, 168 * r, WHITE, SS_EFFECT_FOG, 0, 0, 0);
  }
  const bool shot = mobj_shot_test(m.x, m.y - 16, m.z - 75.6f * r, 127.5f * r, 48, 75.6f * r) >= 0;
  // Tested only when no shot hit, so the wall loses at most one health a frame and the hit point
  // belongs to the test that succeeded.
  const bool probe = !shot && mobj_hit_by_bullets(BULLET_PROBE, m.x, m.y - 30, m.z - 75.6f * r, 127.5f * r, 64,
                                                  75.6f * r, 0);
  if (probe) {
    // The probe names the big rocket it flies with: the wall stops that rocket too.
    const i32 rocket = bullet_target_slot(ss_hit_target);
    const mobj_t& r = *mobj_at(rocket);
    // The slot is checked for a live rocket before clearing, as it may have been reused.
    if (r.state > 0 && r.type == MOBJ_TYPE_BIG_GRELL_MISSILE) mobj_clear(rocket);
  }
  if (shot || probe) {
    if (m.health > 0) m.health -= 1;
    const f32 a = frand(), b = frand();
    effect(BULLET_EXPLOSION, ss_hit_x - 20 + 40 * a, ss_hit_y + 12, ss_hit_z - 20 + 40 * b, 2);
    mobj_spawn_n(2 + game_rand() % 3, MOBJ_TYPE_DEBRIS_ROCK, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, 0);
  }
  // Once the leader is within 30 of the wall or past it, the wall falls whatever health it has
  // left.
  if (trovak_leader_pos().y < m.y + 30) {
    const i32 n = 12 + game_rand() % 18;
    for (i32 i = 0; i < n; ++i) {
      const f32 a = frand(), b = frand(), c = frand();
      // A negative result means no object could be made, so further tries in this frame are
      // dropped.
      if (mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK, 0, m.x - 120 + 240 * a, m.y - 12 + 24 * b, m.z - 20 + 40 * c, 0, 0, 0,
                     0) < 0)
        break;
    }
    sound_play_by_name("sfx_prop_rock_pile_debris", nullptr);
    const f32 dy[3] = {0, -20, 20}, size[3] = {1, 0.6f, 0.6f};
    for (i32 i = 0; i < 3; ++i) {
      const f32 a = frand(), h = frand(), s = frand();
      bullet_fire(BULLET_DUST, 0, m.x - 120 + 240 * a, m.y + dy[i], -140 * h, 0, 0, 0, size[i] * s, -1);
    }
    mobj_clear(slot);
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_rock_tower_1) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.fmisc3 = 1.0f;
    m.state = 2;
    // The model's first frame; it advances only during the collapse.
    m.misc3 = 1;
    m.misc1 = 0;
  }
  if (!tower_in_band(slot, m)) return true;
  const f32 h = tower_height(m);
  draw_tower(m);
  tower_collapse(m);
  draw_rubble(m);
  // A fallen tower is still drawn and played on above, but no longer blocks vehicles or stops
  // shots.
  if (m.type != MOBJ_TYPE_ROCK_TOWER_1 || m.misc1 != 0) return true;
  for (i32 k = 0; k < TROVAK_SLOTS && m.health > 0; ++k) {
    trovak_t& t = s_trovak[k];
    if (!t.active || !(fabsf(t.x - m.x) < 100) || !(fabsf(t.y - m.y) < 100) || !(fabsf(t.z - m.z) < 300 * h))
      continue;
    // Zeroing the health first makes the one point of damage below enough to bring down a tower of
    // any strength. It also ends the loop, so a single vehicle sets off the collapse.
    m.health = 0;
    t.vx += t.x < m.x ? -6.0f : 6.0f;
    tower_hit(m, 1, t.x, t.y, t.z);
  }
  if (m.health > 0 && villain_near(m)) {
    m.health = 0;
    tower_hit(m, 1, m.x, m.y, m.z - 300 * h);
  }
  // The ram or the villain may have changed the type just above, and a tower brought down that way
  // must not take a shot in the same frame.
  if (m.type != MOBJ_TYPE_ROCK_TOWER_1) return true;
  const i32 hit = mobj_shot_test(m.x - 10 * m.r, m.y - 20, m.z - 300 * h, 80 * m.r, 40, 300 * h);
  if (hit >= 0) {
    if (m.misc3 < 2) mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1);
    tower_hit(m, hit == OBJ_FILTER_MISSILE ? TOWER_MISSILE_DAMAGE : 1, ss_hit_x, ss_hit_y, ss_hit_z);
    mobj_hit_flash_start(&m.misc8);
  }
  return true;
}

MOBJ_BEHAVIOUR(mobj_desert_crater) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    // The crater picks its own x between -380 and 1420, replacing the one it was spawned with.
    m.x = 1800 * frand() - 380;
    m.misc2 = CRATER_SMOULDER;
    // Starting somewhere within the smoulder keeps craters from erupting together.
    m.misc5 = game_rand() % CRATER_SMOULDER_FRAMES;
    m.tz = 3 + 2 * frand();
  }
  const i32 cam = camera == 1 ? 1 : 0;
  const f32 cam_y = s_mcam[cam].y;
  const f32 s = m.tz;
  // The slot offsets the animation clock, so craters side by side show different frames.
  const u32 clock = s_game.frame + (u32)slot;
  const f32 ahead = cam_y - m.y;
  if (m.misc2 == CRATER_SMOULDER && ahead > 900 && ahead < 3000 && clock % 6 == 0) {
    const f32 a = frand();
    mobj_spawn(MOBJ_TYPE_FALLING_EMBERS, 0, m.x - 120 + 240 * a, m.y - 30, 0, 0, 0, 0, 0);
  }
  const f32 q = crater_quiet(cam, m);
  // Shots raise sparks and rocks but take nothing from the crater: it has no health and can't be
  // destroyed.
  if (mobj_shot_test(m.x, m.y, -4, 64 * s, 40, 40 * s) >= 0) {
    near_hit_sparks(0);
    mobj_spawn_n(2 + game_rand() % 3, MOBJ_TYPE_DEBRIS_ROCK, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, 0);
  }
  const bool lit_block = (s_game.frame / 3) % 2 == 0;
  u32 frame = 0;
  if (m.misc2 == CRATER_SPUTTER && lit_block) frame = 4;
  // Eruption flickers at random between pictures 4 and 5, while the sputter switches between 0 and
  // 4 every three frames.
  if (m.misc2 == CRATER_ERUPT) frame = 4 + (u32)(game_rand() % 2);
  crater_image(m, frame, m.y, -4, 64 * s);
  bool harmless = true;
  if (m.misc2 == CRATER_ERUPT) {
    u64 voice = ss_loop_voices[SS_EXPLOSION_VOICE];
    const f32 floor = 0.65f * (1 - q);
    // Raises the shared voice as the camera approaches but doesn't lower it, so a louder crater
    // keeps its volume.
    if (voice && voice_get_volume(voice) < floor) voice_set_volume(voice, floor);
    f32 w = 480 * s * (1.4f + 0.5f * frand());
    harmless = false;
    // In its last 30 frames the fire shrinks to between a fifth and a half on alternate pairs of
    // frames, and does no harm while small.
    if (m.misc5 < 30 && (s_game.frame / 2) % 2 == 0) {
      w *= 0.2f + 0.3f * frand();
      harmless = true;
    }
    crater_image(m, 3, m.y - 8, -8 * s, w);
    const i32 base = ss_sprite_cached(SS_BANK_BRAWLER, "fx/vigilors/red/super_base_01");
    const i32 spiral = ss_sprite_cached(SS_BANK_BRAWLER, "fx/vigilors/red/super_spiral_01");
    if (base >= 0) {
      ss_draw_scaled_sprite(SS_BANK_BRAWLER, base + (i32)((clock / 3) % 10), 1, 0, m.x + 43, m.y, 120, 897, 1794,
                            1794, 1794, WHITE, SS_EFFECT_FOG, 0, 0, 0);
    }
    if (spiral >= 0) {
      ss_draw_scaled_sprite(SS_BANK_BRAWLER, spiral + (i32)((clock / 7) % 10), 1, 0, m.x + 43, m.y, 160, 897, 1794,
                            1794, 1794, WHITE, SS_EFFECT_FOG, 0, 0, 0);
    }
    count_down(&m.misc5);
    if (m.misc5 < 0) {
      m.misc5 = CRATER_SMOULDER_FRAMES;
      m.misc2 = CRATER_SMOULDER;
      // Ends the blast with the phase and empties the shared handle, so that the next eruption
      // starts a new sound.
      sound_stop(ss_loop_voices[SS_EXPLOSION_VOICE]);
      ss_loop_voices[SS_EXPLOSION_VOICE] = 0;
    }
  } else if (m.misc2 == CRATER_SPUTTER) {
    if (lit_block) {
      crater_image(m, 2, m.y - 1, -8 * s, 80 * s);
      ss_play_one_shot("sfx_scaler_crater_sputter", ss_linear_db(1 - q));
    }
    count_down(&m.misc5);
    if (m.misc5 < 0) {
      m.misc5 = CRATER_ERUPT_FRAMES;
      m.misc2 = CRATER_ERUPT;
      // The burst is fired once, on the change of phase; the flames and the harm begin with the
      // next frame.
      crater_erupt(m, q);
    }
  } else {
    // Smouldering, and any other phase a damaged record holds.
    m.misc2 = CRATER_SMOULDER;
    crater_image(m, 1, m.y - 1, -8 * s, 64 * s);
    // Cuts an overlong timer so that the crater can't stay quiet beyond its normal phase.
    if (m.misc5 > CRATER_SMOULDER_FRAMES) m.misc5 = CRATER_SMOULDER_FRAMES;
    count_down(&m.misc5);
    if (m.misc5 < 0) {
      m.misc5 = CRATER_SPUTTER_FRAMES;
      m.misc2 = CRATER_SPUTTER;
    }
  }
  // Tests the phase after the changes above, so the steam is already gone on the frame the
  // eruption starts.
  if (m.misc2 != CRATER_ERUPT) {
    const i32 steam = sprite("vfx/steam_01");
    // The slot gives four widths, from 1024 for slot % 4 = 0 to 3328 for 3.
    const f32 w = (0.8f + 0.6f * (f32)(slot % 4)) * 1280;
    const f32 sx = m.x + 4 * (1.4f + 0.2f * cosf((f32)clock / 80));
    if (steam >= 0) {
      ss_draw_scaled_sprite(ss_sprite_bank, steam + (i32)((clock / 8) % 13), 1, 0, sx, m.y, -8, w / 2, w, w, w,
                            0x9B505050u, SS_EFFECT_FOG, 0, 0, 0);
    }
  }
  // Harm is limited to craters in the nearer half of the draw distance and up to 80 behind the
  // camera. harmless is false only during an eruption with full flames.
  if (!harmless && m.y > cam_y - ss_draw_distance / 2 && m.y < cam_y + 80) crater_harm(m, s);
  leave_or_move_down(slot, m.y);
  return true;
}
