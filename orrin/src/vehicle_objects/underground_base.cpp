// The underground base: the vehicles drive onto a platform (327), a door
// opens, the platform sinks 9720 units as an elevator into a round hall, and
// the stop line holds the vehicles there while they destroy eight nodes at
// the ends of eight arms around an energy core. Pushing against the sides of
// the track turns the hall. Once every node is gone the core bursts, the
// floor falls away under a rain of debris and the stop line is lifted.
//
// The base spawns one node target (361) per node for the lock-on missiles,
// the blow-apart of the dead nodes' arms (360), the carry of the vehicles as
// the hall turns (129) and the push prompt (116); the level script places the
// flyers (328) that follow the hall. All of them name the base's slot in
// `health` and clear themselves once it names no live base.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order. The base: data0 its flyer manager's slot,
// data1 the phase, data3 the flyer wave, data4 the nodes' phase offset, data5
// the door's slide, data7 the door's trigger, data9 the kill hold and data10
// the collapse counter.
#include <math.h>

#include "cutscene/cutscene.h"
#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "online/netplay.h"
#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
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
  NODES = 8,
  ARM_POINTS = 12,
  PHASE_DESCENDING = 0,
  PHASE_LANDED = 1,
  PHASE_FIGHTING = 2,
  PHASE_COLLAPSING = 3,
  WAVE_NONE = 0,
  WAVE_RUNNING = 1,
  WAVE_REMOVED = 2,
  NODE_FLASH = 4,
  KILL_HOLD = 240,
  SHAFT_LAYERS = 10,
  SHAFT_SLICES = 31,
  WALL_COLUMNS = 65,
  WALL_ROWS = 16,
  LIGHT_COLUMNS = 20,
  RAILS = 7,
  FLOOR_STRIPS = 5,
  FLOOR_LAYERS = 30,
  COLLAPSE_FRAMES = 100,
  BEAM_FRAMES = 60,
  CRYSTAL_FRAMES = 90,
  WINGY_FRAMES = 30,  // the run of "beetle/wingy_0001"
  CHASE_STEPS = 18,
  CHEVRON_SHOW = 300,
  CHEVRON_IDLE = 600,
  ELEVATOR_LEVEL = 12,
  SCRIMMAGE_LEVEL = 17,
};

const f32 DEPTH = 9720;
const f32 EIGHTH = 0.7853982f;
const f32 CORE_SCALE = 3.0f;  // ubase_core_scale
const f32 CORE_Z = 117.047f;  // ubase_core_z
const u32 WHITE = 0xFFFFFFFFu;

u32 rgba(u32 r, u32 g, u32 b, u32 a) { return r | g << 8 | b << 16 | a << 24; }

i32 sprite(const char* name) { return ss_sprite_cached(ss_sprite_bank, name); }

// A sprite `w` by `h` centred on a world point; nothing for a missing sprite.
void draw(i32 s, f32 x, f32 y, f32 z, f32 w, f32 h, u32 colour, i32 effect, f32 depthmod = 0, f32 r = 0) {
  if (s < 0) return;
  ss_draw_scaled_sprite(ss_sprite_bank, s, 1, r, x, y, z, w / 2, h / 2, w, h, colour, effect, 0, 0, depthmod);
}

i32 held_difficulty(i32 d) { return d < 0 ? 0 : d > 2 ? 2 : d; }
i32 node_full(i32 difficulty) { return 5 * held_difficulty(difficulty) + 8; }

// The base a part names in `health`; null when that is no live base.
mobj_t* base_of(const mobj_t& m) {
  if (!mobj_slot_valid(m.health)) return nullptr;
  mobj_t& b = s_mobj[m.health];
  return b.state > 0 && b.type == MOBJ_TYPE_UNDERGROUND_BASE ? &b : nullptr;
}

void reset_nodes(i32 full) {
  for (i32 k = 0; k < NODES; ++k) {
    ubase_node_flash[k] = 0;
    ss_part_health[k] = full;
  }
}

i32 nodes_alive() {
  i32 n = 0;
  for (i32 k = 0; k < NODES; ++k) n += ss_part_health[k] >= 0;
  return n;
}

// The hall's base angle, and node k's.
f32 hall_angle(const mobj_t& b) { return -(b.r / 2400) - 624; }
f32 node_angle(const mobj_t& b, i32 k) { return 3 * hall_angle(b) + (f32)k * EIGHTH + b.fmisc1; }

struct arm_t {
  ss_point3_t centre, end, node;
  f32 c, s;
};

// Node k's arm: from the hall centre toward its end on the small ellipse,
// and the node near its tip, 270 higher than the arm's last point.
arm_t arm_of(const mobj_t& b, f32 angle, f32 scale) {
  arm_t a;
  a.c = cosf(angle), a.s = sinf(angle);
  a.centre = {b.x, b.y - 1800, b.z + 9520};
  a.end = {b.x + 540 * scale * a.c, b.y - 1800 + 165 * scale * a.s, b.z + 9420};
  const f32 f = 11.0f / 12.0f;
  const f32 last_z = a.centre.z + (a.end.z - a.centre.z) * f;
  a.node = {b.x + 522 * scale * a.c * f, b.y - 1800 + 159.5f * scale * a.s * f, last_z - 270};
  return a;
}

ss_point3_t arm_point(const arm_t& a, i32 j) {
  const f32 f = (f32)j / (f32)ARM_POINTS;
  return {a.centre.x + (a.end.x - a.centre.x) * f, a.centre.y + (a.end.y - a.centre.y) * f,
          a.centre.z + (a.end.z - a.centre.z) * f};
}

// The twelve segments of an arm, the sixth a larger one, and the chase light
// that runs out along it one segment per three frames.
void draw_arm(const arm_t& a, i32 segment, i32 big) {
  const i32 chase = (s_game.frame / 3) % CHASE_STEPS;
  for (i32 j = 0; j < ARM_POINTS; ++j) {
    const ss_point3_t p = arm_point(a, j);
    const f32 size = j == 5 ? 90.0f : 50.0f;
    draw(j == 5 ? big : segment, p.x, p.y, p.z, size, size, rgba(155, 155, 165, 255), SS_EFFECT_FOG);
    if (j == chase) draw(sprite("underground_base/sphere_z"), p.x, p.y + 1, p.z, 70, 70, rgba(55, 55, 255, 255), 3);
  }
}

void score(i32 points) {
  if (ss_hit_owner >= 0 && ss_hit_owner < TROVAK_SLOTS) ss_add_score(ss_hit_owner, points);
}

// The explosion thrown back from a hit point.
void hit_back() {
  bullet_fire(BULLET_EXPLOSION, 0, ss_hit_x, ss_hit_y + 3, ss_hit_z, 0, 0, 0, 1.5f + 2 * game_randf(), -1);
}

void hit_ring() { mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1); }

// ---- the base's frame ---------------------------------------------------------------------

// The set-up; false when the vehicles are already past the platform and the base went.
bool set_up(mobj_t& m, i32 slot, i32 full) {
  m.tr = 0;
  if (trovak_leader_pos().y < m.y - 1080) {
    ss_loop_channel_release(&ss_flyer_laser_voice);
    mobj_clear(slot);
    return false;
  }
  if (ss_level_index == SCRIMMAGE_LEVEL) {
    mobj_spawn(MOBJ_TYPE_TROVAK_SCRIMMAGE, 800, 0, m.y - 680, 0, 0, m.y - 2806, 0, 0);
    mobj_spawn(MOBJ_TYPE_TROVAK_SCRIMMAGE, 800, 0, m.y - 1130, 0, 0, m.y - 2806, 0, 0);
  }
  ubase_core_flash = 0;
  mobj_spawn(MOBJ_TYPE_REMOVE_SPRITES, 0, 0, m.y - 20, 0, 0, m.y - 2806, 0, 0);
  m.state = 2;
  m.misc2 = m.misc5 = m.misc6 = m.misc1 = m.misc4 = 0;
  m.fmisc2 = 0;
  reset_nodes(full);
  return true;
}

void draw_shaft(const mobj_t& m) {
  const i32 wall = sprite("underground_base/ubase_03"), cross = sprite("underground_base/cross_section");
  const i32 frame = sprite("underground_base/ubase_02");
  const u32 grey = rgba(25, 25, 25, 255);
  for (i32 k = 0; k < SHAFT_SLICES; ++k) {
    const f32 x = m.x - 1500 + 100 * (f32)k;
    if (wall >= 0) draw(wall + (k & 1), x, m.y - 1080, m.z + 2160, 100, 1080, grey, SS_EFFECT_FOG);
  }
  for (i32 layer = 0; layer < SHAFT_LAYERS; ++layer) {
    const f32 z = m.z + 1080 * (f32)layer;
    draw(cross, m.x, m.y - 1080, z, 3000, 1080, WHITE, SS_EFFECT_FOG);
    if (frame >= 0) draw(frame + 3 + (layer & 1), m.x, m.y - 20, z, 3000, 120, WHITE, SS_EFFECT_FOG);
  }
}

// The door: the children's spawns when the front vehicle comes within 800,
// then its slide. False while it has not started to open.
bool door(mobj_t& m, i32 slot, f32 front_y) {
  if (front_y < m.y + 800 && m.misc5 == 0) {
    m.misc5 = 1;
    sound_play_by_name("sfx_scaler_big_door_seq", nullptr);
    for (i32 k = 0; k < NODES; ++k)
      ubase_node_slots[k] = mobj_spawn(MOBJ_TYPE_BASE_ARMS_ROCKET_TEST, slot, m.x, m.y, m.z, 0, 0, 0, (f32)k);
    mobj_spawn(MOBJ_TYPE_BASE_CHEVRONS, slot, m.x, m.y, m.z, 0, 0, 0, 0);
    mobj_spawn(MOBJ_TYPE_BASE_ARMS, slot, m.x, m.y, m.z, 0, 0, 0, m.r);
    mobj_spawn(MOBJ_TYPE_BASE_TROVAK_FIXUP, slot, m.x, m.y, m.z, 0, 0, 0, m.r);
  }
  if (m.misc5 != 0) m.fmisc2 -= 8;
  draw(sprite("underground_base/ubase_02"), m.x, m.y - 1080, m.z + m.fmisc2, 1800, 1080, WHITE, SS_EFFECT_FOG);
  return m.fmisc2 != 0;
}

// The elevator's ride; false when the frame ends with it (the cutscene's start).
bool elevator(mobj_t& m, i32 slot, i32 full, const mcam_t& cam, f32 front_y) {
  if (!(front_y < m.y - 780 && m.tz < 1)) return true;
  if (fabsf(m.tz) < 1e-7f && ss_level_index == ELEVATOR_LEVEL) {
    cutscene_start("cs_ep1_trovak_2", nullptr);
    m.tz = 0.00005f;
    return false;
  }
  if (m.tz <= 0.0001f) {
    sound_play_by_name("sfx_scaler_elevator_start", nullptr);
    reset_nodes(full);
    ss_loop_channel_release(&ss_elevator_voice);
    ss_elevator_voice = ss_sound_loop_channel("sfx_scaler_elevator_loop");
  }
  if (m.tz > 0.35f && m.misc4 == WAVE_NONE) {
    m.misc1 = mobj_spawn(MOBJ_TYPE_ELEVATOR_FLYER_MANAGER, 3, 800, cam.y - 600, 300, 0, 0, -300, (f32)slot);
    mobj_spawn(MOBJ_TYPE_TROVAK_TEXT, 1, 0, front_y, 0, 0, 0, 0, 300);
    m.misc4 = WAVE_RUNNING;
  }
  if (m.tz < 0.3f) {
    m.tz += 0.0015f;
    m.vr = 0.001f;
  } else if (m.tz <= 0.75f) {
    m.tz += 0.001f + m.vr;
    m.vr *= 0.994f;
  } else {
    m.tz += 0.001f + m.vr;
    if (s_game.frame % 2 == 0) m.vr += 0.00004f;
  }
  if (m.tz > 1) {
    m.tz = 1;
    ss_y_stop -= 450;
    if (m.misc2 == PHASE_DESCENDING) {
      ss_loop_channel_release(&ss_elevator_voice);
      sound_play_by_name("sfx_scaler_elevator_stop", nullptr);
      m.misc2 = PHASE_LANDED;
    }
  }
  m.z = ss_smoothstep(0, -DEPTH, m.tz);
  return true;
}

void draw_floor(const mobj_t& m) {
  const i32 floor = sprite("underground_base/floor4");
  if (floor < 0) return;
  const f32 slide = fmodf(1.2f * m.r, 1024);
  const f32 z = m.z + DEPTH;
  for (i32 k = -2; k <= 2; ++k) {
    const f32 ax = m.x + 1024 * (f32)k + slide - 512;
    ss_draw_depth_strip(floor, SS_EFFECT_PLAIN, 40, ax, m.y - 1632, z, ax + 1024, m.y - 4632, z, WHITE, 0);
  }
}

// The players' push against the track's sides turns the hall.
void turn(mobj_t& m, f32 front_y) {
  bool left_edge = false, right_edge = false, pushing = false;
  i32 n = 0;
  f32 sum = 0;
  const f32 mid = (ss_xlimit_min + ss_xlimit_max) / 2;
  const i32 cam = mcam_active_index();
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& t = s_trovak[k];
    if (!t.active || !trovak_ahead_of_camera(k)) continue;
    const mcam_projection_t p = mcam_project(cam, t.x, t.y, t.z, 0);
    left_edge = left_edge || p.sx < 88;
    right_edge = right_edge || p.sx > 392;
    const player_t* player = player_get(k);
    const bool hold_left = player && player->held[PLAYER_ACTION_LEFT] != 0;
    const bool hold_right = player && player->held[PLAYER_ACTION_RIGHT] != 0;
    if ((t.x < ss_xlimit_min + 200 && hold_left) || (t.x > ss_xlimit_max - 200 && hold_right)) pushing = true;
    if (!pushing) continue;
    n += 1;
    if (mid != 0) sum -= ss_trovak_tilt_v[k] * 4 * fabsf(t.x - mid) / mid;  // a centre at 0 gives no turn
  }
  if (m.misc2 == PHASE_LANDED && fabsf(front_y - ss_y_stop) < 8) {
    m.misc2 = PHASE_FIGHTING;
    m.misc7 = KILL_HOLD;
  }
  if (m.misc2 >= PHASE_FIGHTING && fabsf(front_y - ss_y_stop) < 28 && n > 0 && !(left_edge && right_edge))
    m.r += sum / (f32)n;
}

void draw_ring(const mobj_t& m) {
  const f32 floor_z = m.z + DEPTH;
  const i32 rail = sprite("underground_base/ubase_07");
  const f32 slide = fmodf(1.2f * m.r, 960);
  for (i32 k = 0; k < RAILS; ++k)
    draw(rail, m.x - 2880 + 960 * (f32)k + slide, m.y - 1632, floor_z, 60, 240, WHITE, SS_EFFECT_FOG);
  const i32 strip = sprite("underground_base/floor3");
  if (strip >= 0)
    ss_draw_depth_strip(strip, SS_EFFECT_PLAIN, 160, m.x - 892.8f, m.y - 1632, floor_z, m.x + 892.8f, m.y - 3960,
                        floor_z, WHITE, 0);
  const i32 panel = sprite("underground_base/bwall_00");
  const f32 a0 = hall_angle(m);
  const f32 front = m.y - 1642;
  for (i32 c = 0; c < WALL_COLUMNS; ++c) {
    const f32 a = a0 + (f32)c * 0.098125f;
    const f32 px = m.x + 2700 * cosf(a), py = m.y - 1800 + 825 * sinf(a);
    if (!(py < front)) continue;
    for (i32 row = 0; row < WALL_ROWS; ++row) {
      const f32 h = -215.625f * (f32)row;
      if (m.misc2 == PHASE_COLLAPSING && fabsf(px - m.x) < 800 && h > -600 && h < 130) continue;
      draw(panel, px, py, floor_z + h, 270, 216, rgba(160, 160, 170, 255), SS_EFFECT_FOG);
    }
  }
  const i32 light = sprite("underground_base/ubase_08");
  for (i32 k = 0; k < LIGHT_COLUMNS; ++k)
    draw(light, m.x + 2700 * cosf(a0 + 0.314f * (f32)k), m.y - 3000, floor_z - 280 * (f32)(k % 12), 40, 280, WHITE, 3);
}

f32 core_z(const mobj_t& m) {
  return m.z + DEPTH - 650 + 40 * cosf((f32)s_game.frame / 80) - 40 + CORE_Z;
}

void core(const mobj_t& m) {
  if (m.misc2 > PHASE_FIGHTING) return;
  const f32 cx = m.x, cy = m.y - 1800, cz = core_z(m);
  const u32 f = s_game.frame;
  const i32 beam = sprite("Tesk/Energy_beam_2/eb_0001");
  const u32 bright = (u32)(210 + 40 * cosf((f32)f / 10));
  const u32 flash = ubase_core_flash > 0 ? 255 : bright;
  if (beam >= 0)
    draw(beam + (i32)((f / 2) % BEAM_FRAMES), cx, cy, cz - 540, 64 * CORE_SCALE, 1080, rgba(flash, flash, 255, 255), 3);
  draw(sprite("Tesk/Energy_sphere/es_0001"), cx, cy + 1, cz, 96 * CORE_SCALE, 96 * CORE_SCALE,
       rgba(bright, bright, 255, 255), 3);
  const i32 crystal = sprite("Tesk/Crystal_Dirty_360/cd_360_0001");
  if (crystal >= 0)
    draw(crystal + (i32)(f % CRYSTAL_FRAMES), cx, cy + 2, cz, 64 * CORE_SCALE, 64 * CORE_SCALE,
         ubase_core_flash > 0 ? WHITE : rgba(200, 200, 220, 255), ubase_core_flash > 0 ? 12 : SS_EFFECT_FOG);
  if (mobj_shot_test(cx, cy, cz, 105, 40, 1080) >= 0) ubase_core_flash = 4;
  if (ubase_core_flash > 0) ubase_core_flash -= 1;
}

void pillars(const mobj_t& m) {
  const f32 a0 = hall_angle(m);
  const i32 pillar = sprite("underground_base/pillar2");
  for (i32 k = 0; k < NODES; ++k) {
    const f32 a = a0 + (f32)k * EIGHTH;
    const f32 px = m.x + 2700 * cosf(a), py = m.y - 1800 + 825 * sinf(a);
    if (py > m.y - 1642 && mobj_shot_test(px, m.y - 1642, m.z + 5256, 72, 32, 6144) >= 0) hit_back();
    if (m.misc2 <= PHASE_FIGHTING) draw(pillar, px, py, m.z + DEPTH - 2000, 144, 4000, WHITE, SS_EFFECT_FOG);
  }
}

// Node k's target while its slot still holds the base's own live target for k.
mobj_t* node_target(i32 k, i32 base_slot) {
  const i32 t = ubase_node_slots[k];
  if (!mobj_slot_valid(t)) return nullptr;
  mobj_t& r = s_mobj[t];
  const bool own = r.health == base_slot && fx_trunc(r.r) == k;
  return r.state > 0 && r.type == MOBJ_TYPE_BASE_ARMS_ROCKET_TEST && own ? &r : nullptr;
}

void nodes(mobj_t& m, i32 slot, i32 full) {
  const i32 segment = sprite("underground_base/gsphere");
  const i32 sphere = sprite("underground_base/sphere"), glow = sprite("underground_base/add_sphere_4");
  const f32 f = (f32)s_game.frame;
  for (i32 k = 0; k < NODES; ++k) {
    if (ss_part_health[k] < 0) continue;
    ubase_node_flash[k] -= 1;
    const f32 b = node_angle(m, k);
    const arm_t a = arm_of(m, b, 1);
    draw_arm(a, segment, segment);
    const ss_point3_t tip = arm_point(a, ARM_POINTS - 1);
    mobj_spawn(MOBJ_TYPE_SLICED_LIGHTNING, 5, tip.x, tip.y, tip.z, m.x, m.y - 1798, a.centre.z, 8);
    const bool flashing = ubase_node_flash[k] > 0;
    if (sphere >= 0)
      draw(sphere + (i32)(4 + 1.6f * cosf((f + 37 * (f32)k) / 4)), a.node.x, a.node.y, a.node.z, 90, 90,
           flashing ? WHITE : rgba(200, 200, 220, 255), flashing ? 12 : SS_EFFECT_FOG);
    const u32 red = (u32)math_remap_clamped((f32)ss_part_health[k], (f32)full, 0, 0, 180);
    if (glow >= 0) draw(glow + 2, a.node.x, a.node.y + 1, a.node.z, 160, 160, rgba(red, 0, 0, 255), 3);
    if (mobj_t* t = node_target(k, slot)) {
      t->x = a.node.x, t->y = a.node.y, t->z = a.node.z - 40;
      t->vr = a.c, t->tr = a.s;
    }
    // The auto-hit value of the mode is 0: only a node facing the camera takes plain shots.
    if (!(a.s > -0.57f)) continue;
    if (!mobj_hit_by_bullets(OBJ_FILTER_SHOT, a.node.x, a.node.y, a.node.z - 40, 45, 40, 65, 0)) continue;
    hit_ring();
    ubase_node_flash[k] = NODE_FLASH;
    ss_part_health[k] -= 1;
    if (ss_part_health[k] <= 0) {
      ss_part_health[k] = -1;
      score(50);
      m.misc7 = KILL_HOLD;
    } else {
      score(2);
    }
    hit_back();
  }
}

void collapse(mobj_t& m) {
  const i32 layer = sprite("underground_base/floor2"), blank = sprite("blank");
  const f32 floor_z = m.z + DEPTH;
  for (i32 j = 0; j < FLOOR_LAYERS; ++j) {
    const f32 d = (f32)(j - m.misc8);
    const f32 drop = d < 0 ? -d * d * d : 0;
    const f32 y = m.y - 1632 - 80 * (f32)j;
    draw(layer, m.x, y, floor_z + drop, 3600, 80, WHITE, SS_EFFECT_FOG);
    draw(blank, m.x, y, floor_z + drop + 64, 3600, 80, rgba(25, 35, 25, 255), SS_EFFECT_FOG);
  }
  if (s_game.frame % 2 == 0 && m.misc8 <= COLLAPSE_FRAMES) m.misc8 += 1;  // past the end every layer has fallen
  if (m.misc8 > COLLAPSE_FRAMES) ss_y_stop = 0;
}

// The rain of rocks, explosions and ground rocks while every node is gone.
void debris(const mobj_t& m) {
  if (game_rand() % 10 == 0) {
    const i32 n = 3 + game_rand_upto(2);
    for (i32 k = 0; k < n; ++k) {
      const f32 x = m.x - 1000 + (f32)(game_rand() % 2000);
      const f32 y = m.y - 3000 + 1500 * game_randf();
      if (mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK, 0, x, y, -600, 0, 0, 0, 0) < 0) break;
    }
  }
  if (s_game.frame % 2 == 0) {
    const f32 r1 = game_randf(), r2 = game_randf(), r3 = game_randf(), r4 = game_randf();
    const f32 x = m.x + cosf(6.28f * r1) * 3 * (200 + 600 * r2);
    const f32 turn = ss_random_quarter_turn();
    const f32 speed = 1 + 4 * game_randf();
    if (x < -400 || x > 1500)
      bullet_fire(BULLET_EXPLOSION_LARGE, turn, x, m.y - 3000 + 1500 * r3, 40 - 100 * r4, 0, 0, 0, speed, -1);
  }
  for (i32 k = 0; k < 4; ++k) {
    const f32 x = game_randf_range(ss_xlimit_min - 1100, ss_xlimit_max + 1100);
    const f32 y = m.y - 2300 + 600 * game_randf();
    const f32 vx = game_randf_range(-2, 2), vy = game_randf_range(-2, 2), vz = -10 - 50 * game_randf();
    const f32 vr = game_randf_range(-0.15f, 0.3f), scale = game_randf_range(0.25f, 1.5f);
    if (x > -700 && x < 1600) continue;
    const i32 rock = mobj_spawn(MOBJ_TYPE_GROUND_WAVE_ROCK, 0, x, y, 530, vx, vy, vz, 0);
    if (rock < 0) break;
    mobj_t& r = s_mobj[rock];
    r.state = 2;
    r.vr = vr, r.tx = scale, r.misc5 = 0;
  }
}

void clear_flyer_manager(mobj_t& m) {
  if (mobj_slot_valid(m.misc1) && s_mobj[m.misc1].state > 0 && s_mobj[m.misc1].type == MOBJ_TYPE_ELEVATOR_FLYER_MANAGER)
    mobj_clear(m.misc1);
}

// ---- the prompt ---------------------------------------------------------------------------

void draw_prompt() {
  const i32 bank = ss_sprite_bank;
  const i32 chevron = sprite("select_chevron_e"), go = sprite("HUD/go_small");
  const f32 f = (f32)s_game.frame;
  const f32 dx = fabsf(16 * cosf(f / 5));
  if (chevron >= 0) {
    for (i32 k = 0; k < 2; ++k) {
      ss_draw_screen_sprite(4, bank, chevron + k, 1, 20, 440 + dx, 105, 270, 1, 1, 0, 0, WHITE);
      ss_draw_screen_sprite(4, bank, chevron + k, 1, 20, 40 - dx, 105, 270, 1, 1, 1, 0, WHITE);
    }
  }
  if (go >= 0) {
    const f32 a = 1 + 0.2f * sinf(f / 5), b = 1 + 0.2f * cosf(f / 5);
    ss_draw_screen_sprite(4, bank, go, 1, 20, 404, 76, 0, a, a, 0, 0, WHITE);
    ss_draw_screen_sprite(4, bank, go, 1, 20, 76, 76, 0, b, b, 0, 0, WHITE);
  }
}

}  // namespace

// The base; placed by the level script at the platform's entrance.
MOBJ_BEHAVIOUR(mobj_underground_base) {
  (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = s_mcam[camera >= 0 && camera < MCAM_COUNT ? camera : 0];
  if (!(m.y > cam.y - ss_draw_distance)) return true;
  const i32 full = node_full(difficulty);
  if (m.state == 1 && !set_up(m, slot, full)) return false;
  // Nodes cannot be destroyed before the vehicles have reached the stop line in the hall.
  if (m.misc2 < PHASE_FIGHTING) reset_nodes(full);
  if (m.misc2 == PHASE_COLLAPSING && m.misc4 == WAVE_RUNNING) {
    clear_flyer_manager(m);
    m.misc4 = WAVE_REMOVED;
  }
  const f32 lead_y = trovak_leader_pos().y;
  if (ss_y_stop == 0 && m.misc2 < PHASE_FIGHTING && lead_y < m.y - 10) ss_y_stop = m.y - 1080;
  if (m.misc2 < PHASE_FIGHTING) draw_shaft(m);
  const f32 front_y = trovak_front_pos().y;
  if (!door(m, slot, front_y)) return true;
  if (!elevator(m, slot, full, cam, front_y)) return true;
  draw_floor(m);
  if (m.misc2 == PHASE_LANDED || m.misc2 == PHASE_FIGHTING || m.misc2 == PHASE_COLLAPSING) turn(m, front_y);
  draw_ring(m);
  core(m);
  pillars(m);
  nodes(m, slot, full);
  const bool gone = nodes_alive() == 0;
  if (gone && m.misc2 == PHASE_FIGHTING) {
    m.misc2 = PHASE_COLLAPSING;
    m.misc8 = 0;
    mobj_spawn(MOBJ_TYPE_CRYSTAL_BURST, 0, m.x, m.y - 1800, core_z(m) + 180, 0, 0, 0, 0);
  }
  if (m.misc2 == PHASE_COLLAPSING) collapse(m);
  if (gone) debris(m);
  if (m.tz >= 1) ss_loop_channel_release(&ss_elevator_voice);
  if (lead_y < m.y - 4000) {
    ss_loop_channel_release(&ss_elevator_voice);
    ss_loop_channel_release(&ss_flyer_laser_voice);
    mobj_clear(slot);
    return false;
  }
  return true;
}

// A node's target for the lock-on missiles (361): health the base, r the node.
MOBJ_BEHAVIOUR(mobj_base_arms_rocket_test) {
  (void)camera, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const i32 k = fx_trunc(m.r);
  if (!base_of(m) || k < 0 || k >= NODES || ss_part_health[k] < 0) {
    mobj_clear(slot);
    return false;
  }
  const bool facing = m.vr > -1.2f && m.vr < 1.2f && m.tr > -0.57f;
  m.misc3 = facing ? 1 : 0;
  if (facing && nodes_alive() > 6) ss_draw_hit_indicator(m.x, m.y, m.z - 70, 0);
  if (!mobj_hit_by_bullets(OBJ_FILTER_MISSILE, m.x, m.y, m.z, 45, 40, 65, 0)) return true;
  hit_ring();
  ubase_node_flash[k] = NODE_FLASH;
  const i32 d = held_difficulty(difficulty);
  ss_part_health[k] -= (5 * d + 8) / (d + 1) + 1;
  if (ss_part_health[k] <= 0) {
    ss_part_health[k] = -1;
    score(100);
    mobj_clear(slot);
    return false;
  }
  score(4);
  hit_back();
  return true;
}

// The blow-apart of the dead nodes' arms (360).
MOBJ_BEHAVIOUR(mobj_base_arms) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    for (f32& s : ss_base_arms) s = 1.0f;
  }
  const mobj_t* base = base_of(m);
  if (!base) {
    mobj_clear(slot);
    return false;
  }
  m.x = base->x, m.y = base->y, m.z = base->z + 180, m.r = base->r;
  const i32 ball = sprite("underground_base/sphere"), light = sprite("underground_base/sphere_z");
  const bool online = s_netplay != nullptr;
  for (i32 k = 0; k < NODES; ++k) {
    f32& scale = ss_base_arms[k];
    if (ss_part_health[k] >= 0 || !(scale < 20)) continue;
    ss_shake = 200;
    scale += scale / 15;
    ubase_node_flash[k] -= 1;
    const arm_t a = arm_of(*base, node_angle(*base, k), scale);
    draw_arm(a, ball, light);
    for (i32 j = 0; j < ARM_POINTS; ++j) {
      if (game_rand() % 3 != 0) continue;
      const ss_point3_t p = arm_point(a, j);
      if (game_rand() % 2 == 0) {
        const i32 type = online && game_rand() % 3 != 0 ? BULLET_EXPLOSION_SILENT : BULLET_EXPLOSION;
        const f32 turn = ss_random_quarter_turn();
        bullet_fire(type, turn, p.x, p.y, p.z, 0, 0, 0, 1 + 4 * game_randf(), -1);
      } else {
        const f32 x = p.x + game_randf_range(-10, 10), z = p.z + game_randf_range(-10, 10);
        bullet_fire(BULLET_SMOKE_SPARKS, 0, x, p.y, z, 0, 0, 0, 0.25f + 0.25f * game_randf(), -1);
      }
    }
  }
  return true;
}

// Carries the vehicles that nobody steers sideways as the hall turns (129).
MOBJ_BEHAVIOUR(mobj_base_trovak_fixup) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mobj_t* base = base_of(m);
  if (!base) {
    mobj_clear(slot);
    return false;
  }
  const f32 step = 1.2f * (base->r - m.r);
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    const player_t* p = player_get(k);
    if (!t.active || !p || p->held[PLAYER_ACTION_LEFT] || p->held[PLAYER_ACTION_RIGHT]) continue;
    t.x += step;
  }
  m.r = base->r;
  return true;
}

// The prompt to push against the sides (116): data7 frames left to show,
// data9 of the first showing, data8 frames with nobody at a side.
MOBJ_BEHAVIOUR(mobj_base_chevrons) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = m.misc7 = CHEVRON_SHOW;
    m.misc6 = 0;
  }
  const mobj_t* base = base_of(m);
  if (!base) {
    mobj_clear(slot);
    return false;
  }
  if (base->misc2 == PHASE_FIGHTING && (m.misc5 > 0 || m.misc7 > 0)) {
    draw_prompt();
    if (m.misc7 > 0) m.misc7 -= 1;
  }
  if (m.misc5 > 0) m.misc5 -= 1;
  bool at_side = false;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& t = s_trovak[k];
    if (t.active && (t.x < ss_xlimit_min + 200 || t.x > ss_xlimit_max - 200)) at_side = true;
  }
  if (at_side) {
    m.misc5 = m.misc6 = 0;
  } else {
    if (m.misc6 <= CHEVRON_IDLE) m.misc6 += 1;  // past the idle time it shows again every frame
    if (m.misc6 > CHEVRON_IDLE) m.misc5 = CHEVRON_SHOW;
  }
  return true;
}

// A winged flyer that follows the hall's turn (328): health its base, its
// offset from the base placed in vx, vy, vz.
MOBJ_BEHAVIOUR(mobj_underground_base_flyer) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mobj_t* base = base_of(m);
  if (!base) {
    mobj_clear(slot);
    return false;
  }
  if (m.state == 1) {
    m.state = 2;
    m.tx = m.vx, m.ty = m.vy, m.tz = m.vz;
    m.vx = m.vy = m.vz = 0;
    m.x = base->x + m.tx, m.y = ss_y_stop - 110 + m.ty, m.z = base->z + m.tz;
    m.r = base->r;
    m.misc3 = game_rand_upto(15);
  }
  if (m.misc2 == 0) {
    m.z = ss_ease_out(500, m.tz - 300, m.fmisc2);
    m.fmisc2 = fminf(m.fmisc2 + 0.01f, 1);
    if (m.fmisc2 >= 1) m.misc2 = 1;
  }
  m.x -= m.r - base->r;
  const f32 average = trovak_average_x();
  if (average > 0) m.x += (average + m.tx - m.x) / 80;
  m.misc3 = m.misc3 >= 0 && m.misc3 < WINGY_FRAMES - 1 ? m.misc3 + 1 : 0;
  if (m.misc5 > 0) m.misc5 -= 1;
  const i32 wings = sprite("beetle/wingy_0001");
  const u32 colour = m.misc5 > 0 ? WHITE : rgba(155, 155, 155, 255);
  if (wings >= 0) draw(wings + m.misc3, m.x, m.y, m.z, 200, 200, colour, SS_EFFECT_FOG);
  m.r = base->r;
  if (m.y <= s_mcam[mcam_active_index()].y) {
    mobj_move_to_lower_slot(slot);
    return true;
  }
  mobj_clear(slot);
  return false;
}
