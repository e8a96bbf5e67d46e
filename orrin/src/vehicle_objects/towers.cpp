// Towers beside the track: the gun tower (185) that sprays machine-gun fire
// (357) and topples once shot down, blocking the track for a frame before it
// blows apart; the rocket tower (364) that launches big missiles; the flyer
// door (366) beside a rocket tower that launches pairs of flyers along two
// paths of its own; and the shielded wall (368) that collapses once no rocket
// tower is left.
//
// A tower is a pole of length 525 from its base (x, y, z) leaning by r
// radians: the point at distance d along it is (x + d cos(r - 1.57), y,
// z + d sin(r - 1.57)). vx gives the side and speed of its fall (0: it never
// falls, and every hit after its health has run out pays again), vr the fall
// speed.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order: a tower's data7 (misc5) hit flash, data9
// (misc7) frame counter and data10 (misc8) the fallen gun tower's obstacle
// block; the shot's data5 (fmisc2) progress and data8 (misc6) frames left
// once spent; the door's data2 (misc3) hatch frame, data7 (misc5) frames in
// its phase, data8 (misc6) group reporter and data10 (misc8) hatch sprite;
// the wall's data7 (misc5) frames since its first.
#include <math.h>

#include "core/log.h"
#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "math/math_routines.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

const log_channel_t s_log_towers = {"VEHICLE_OBJECTS", LOG_LEVEL_WARN, LOG_PREFIX_FORMAT, log_sink_stderr};

// The door's phases start at 2 because state 1 marks a freshly spawned object, and their numeric
// order matters: door_machinery compares against the range from wind-up to closing.
enum : i32 {
  VEHICLE_PLAYERS = 6,
  OBSTACLE_BLOCK = 50,
  OBSTACLE_BLOCK_CLEAR = 51,
  BIG_GRELL_MISSILE = 154,
  MAX_BIG_MISSILES = 4,
  SCREEN_QUEUE = 4,
  SPENT_FRAMES = 255,
  PATH_WAYPOINTS = 8,
  HATCH_OPEN = 10,
  MAX_STREAK_PIECES = 200,
  MAX_WALL_TILES = 100,
  ST_DOOR_WAITING = 2,
  ST_DOOR_WIND_UP = 3,
  ST_DOOR_OPENING = 4,
  ST_DOOR_LAUNCH = 5,
  ST_DOOR_CLOSING = 6,
  ST_DOOR_GROUP = 7,
};

const f32 POLE = 525;
const f32 SIDE = 1.57f;
const u32 WHITE = 0xFFFFFFFFu;

f32 rf() { return game_randf(); }
i32 rn(i32 m) { return game_rand() % m; }

const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

// There is no y here: a tower leans only in the x-z plane, so callers pair the point with the
// tower's own y.
struct pole_point_t {
  f32 x, z;
};

// Up is negative z. At r = 0 the sine is about -1, so d = 450 gives a point 450 above the base.
pole_point_t pole_at(const mobj_t& m, f32 d) { return {m.x + d * cosf(m.r - SIDE), m.z + d * sinf(m.r - SIDE)}; }

bool is_gun_tower(const mobj_t& m) { return m.type == MOBJ_TYPE_TROVAK_TURRET; }

// The sign of vx picks which limit counts, so a tower with vx 0 is not on its side at any lean.
bool on_its_side(const mobj_t& m) { return (m.vx > 0 && m.r >= SIDE) || (m.vx < 0 && m.r <= -SIDE); }

// Drawing also counts the hit flash down, so call this once per frame or the flash ends early.
void draw_tower(mobj_t& m) {
  const i32 bank = ss_sprite_bank;
  const i32 sprite = ss_sprite_cached(bank, "tower/tower_1");
  const bool flashing = m.misc5 > 0;
  if (flashing) m.misc5 -= 1;
  // Lifts the picture as it leans: nothing when upright, where the cosine is about 0, and 66 when
  // it lies on either side.
  const f32 z = m.z - fabsf(66 * cosf(m.r + SIDE));
  const bool gun = is_gun_tower(m);
  const i32 flash_frame = flashing && gun ? (i32)((s_game.frame / 10) % 2) : 0;
  // The tower is a stack of flat copies, each 3 units further along the track per step of k: 20
  // layers for the gun tower, 10 for the rocket tower.
  for (i32 k = 0; k < 20; k += gun ? 1 : 2) {
    const u32 colour = flashing ? WHITE : k == 0 ? ss_rgb(155, 155, 155) : ss_rgb(55, 55, 55);
    i32 frame = sprite < 0 ? -1 : sprite + flash_frame;
    if (!gun && k == 0 && sprite >= 0 && m.misc7 % 60 < 30) frame = sprite + 1;  // the blinking light
    // The rocket tower widens a little with each group of layers: 166.25 for k below 8, 167.25
    // from 8 and 168.25 from 16.
    const f32 w = gun ? 166.25f : 166.25f + (f32)(k / 8);
    const f32 px = gun ? 82.5f : 103.90625f + (f32)(k / 16);
    ss_draw_scaled_sprite(bank, frame, 1, m.r, m.x, m.y - 3 * (f32)k, z, px, POLE, w, POLE, colour,
                          gun ? SS_EFFECT_FOG : 12, 0, 0, 0);
  }
}

// The two hit points along the pole; the health a hit takes by filter.
void tower_hits(mobj_t& m) {
  const bool gun = is_gun_tower(m);
  const f32 ds[2] = {87.5f, 262.5f};
  for (i32 part = 0; part < 2; ++part) {
    const pole_point_t p = pole_at(m, ds[part]);
    i32 cost = 0;
    // Missiles are tested first, so a part hit by both kinds in one frame pays only the missile's
    // cost.
    if (mobj_hit_by_bullets(OBJ_FILTER_MISSILE, p.x, m.y, p.z, 90, 90, 262.5f, part))
      cost = gun ? 15 : ss_scale_by_missing_players(5);
    else if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, p.x, m.y, p.z, 90, 90, 262.5f, part))
      cost = gun ? 1 : ss_scale_by_missing_players(3);
    // A cost of 0 stands for no hit on this part.
    if (cost == 0) continue;
    for (i32 s = 0; s < (gun ? 3 : 1); ++s) {
      // The random numbers go into variables first because C++ does not fix the order in which
      // call arguments are evaluated, and that would change which number goes where.
      const f32 a = rf(), b = rf();
      bullet_fire(BULLET_EXPLOSION, 0, ss_hit_x - 20 + 40 * a, ss_hit_y + 12, ss_hit_z - 20 + 40 * b, 0, 0, 0, 1, -1);
    }
    m.misc5 = OBJ_HIT_FLASH_FRAMES;
    m.health = (i32)((u32)m.health - (u32)cost);  // a damaged health wraps rather than overflows
    // A health of exactly 0 still stands. A gun tower with 15 left survives one missile at 0, and
    // the next hit takes it below zero and brings it down.
    if (m.health >= 0) continue;
    bullet_fire(BULLET_EXPLOSION_LARGE, 0, ss_hit_x, ss_hit_y + 12, ss_hit_z, 0, 0, 0, 0.5f, -1);
    if (ss_hit_owner >= 0) ss_add_score(ss_hit_owner, 125);
    // The ring appears only while the rocket tower is exactly upright, so hits on one that has
    // begun to lean do not spawn it.
    if (!gun && m.r == 0) mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1);
  }
}

// Leans the shot-down tower further; true in the frame it reaches its side.
bool tower_falls(mobj_t& m) {
  // Once the tower lies on its side this returns false, so the true result comes in one frame only
  // and the caller's follow-up runs once.
  if (m.health >= 0 || m.vx == 0 || on_its_side(m)) return false;
  // The lean grows by an accelerating step. With vx 1 and vr starting at 0, the tower passes 1.57
  // on the 103rd call; a larger vx shortens that.
  m.r += m.vr * m.vx;
  m.vr = fminf(m.vr + 0.0003f, 0.85f);
  if (!on_its_side(m)) return false;
  // Dust at 18 points along the pole, 30 apart, taken after the last step so that it follows the
  // final lean.
  for (i32 d = 0; d <= 510; d += 30) {
    const pole_point_t p = pole_at(m, (f32)d);
    const f32 x = p.x - 110 + (f32)rn(220), y = m.y - 90 + (f32)rn(180), z = p.z - 45 + (f32)rn(90);
    bullet_fire(BULLET_DUST, 0, x, y, z, 0, 0, 0, 0.35f + 0.3f * rf(), -1);
  }
  return true;
}

// The tower blows apart along its pole: sparks, debris, explosions and a ring of dust.
void tower_bursts(const mobj_t& m) {
  const bool gun = is_gun_tower(m);
  for (i32 d = 0; d <= 510; d += 30) {
    const pole_point_t p = pole_at(m, (f32)d);
    const f32 x = p.x - 110 + (f32)rn(220), y = m.y - 90 + (f32)rn(180), z = p.z - 45 + (f32)rn(90);
    bullet_fire(BULLET_EXPLOSION, 0, x, y, z, 0, 0, 0, 3 + 3 * rf(), -1);
    // Over the 18 points this asks for 90 pieces from a gun tower and 36 from a rocket tower. The
    // spawn results are ignored, so a piece that finds no room is simply absent.
    for (i32 k = 0; k < (gun ? 5 : 2); ++k) {
      const f32 bx = p.x - 110 + (f32)rn(220), by = m.y - 90 + (f32)rn(180), bz = p.z - 45 + (f32)rn(90);
      if (gun)
        mobj_spawn(MOBJ_TYPE_DEBRIS_ROCK, 0, bx, by, bz, 0, 0, 0, 0);
      else
        mobj_spawn(MOBJ_TYPE_TROVAK_BARREL_DEBRIS, 0, bx, by, bz, 0, 0, 0, -0.05f);
    }
    if (game_rand() % 2 == 0) {
      const f32 ex = p.x - 210 + (f32)rn(420), ey = m.y - 90 + (f32)rn(180), ez = p.z - 45 + (f32)rn(90);
      bullet_fire(BULLET_EXPLOSION_LARGE, 0, ex, ey, ez, 0, 0, 0, 1.5f + 0.5f * rf(), -1);
    }
  }
  // 262.5 is half the pole, so the ring sits under the middle of a fallen tower and at the base of
  // an upright one.
  mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, m.x + 262.5f * cosf(m.r - SIDE), m.y, m.z, 32, 0.95f, 0.58f, 0);
}

f32 leader_volume(const mobj_t& m) {
  return math_remap_clamped(fabsf(trovak_leader_pos().y - m.y), 1500, 0, -19, 4);
}

// A saturated product, so a script's or a damaged state's huge health stays a number.
i32 times_six(i32 v) {
  // The product is formed in 64 bits and then clamped: 400000000 times six would be 2400000000 and
  // comes back as 2147483647.
  const i64 p = (i64)v * 6;
  return p > 0x7FFFFFFF ? 0x7FFFFFFF : p < -0x7FFFFFFF ? -0x7FFFFFFF : (i32)p;
}

// ---- the flyer door's paths ----------------------------------------------------

// The lowest of eight consecutive free waypoints, -1 when there are none.
i32 free_waypoint_run() {
  // The bound keeps all eight slots inside the table before any is read. With no free waypoint the
  // start is negative and the loop does not run.
  for (i32 i = waypoint_find_free(); i >= 0 && i + PATH_WAYPOINTS <= WAYPOINT_CAPACITY; ++i) {
    i32 k = 0;
    while (k < PATH_WAYPOINTS && s_waypoints[i + k].state == -1) ++k;
    if (k == PATH_WAYPOINTS) return i;
    // Jumps to the occupied slot that ended the run, and the loop's own step passes it. Starting
    // at 3 with slot 6 taken, k is 3 and the search resumes at 7.
    i += k;
  }
  return -1;
}

// Writes one flight path; its set, -1 (logged once) when no room is left.
i32 write_flyer_path() {
  // Both paths of a door are written from this one table. What sets them apart is the height and
  // vy given to their runners when the door is set up.
  static const f32 k_pos[PATH_WAYPOINTS][3] = {{0, 0, 1500},       {0, 0, 0},         {-450, 0, 300},
                                              {-450, 400, -300}, {450, 400, -300}, {450, 800, 300},
                                              {0, 0, 300},       {-1000, 0, 0}};
  const i32 first = free_waypoint_run();
  const i32 set = waypoint_set_find_free();
  // Both lookups come before the first write, so a shortage of waypoints or of sets leaves nothing
  // half written.
  if (first < 0 || set < 0) {
    // The flag is static and so shared by every door: one warning covers the whole run of the
    // program.
    static bool s_logged = false;
    if (!s_logged) LOG_WARN(s_log_towers, "flyer door: no room for a flight path, its flyers are not launched");
    s_logged = true;
    return -1;
  }
  for (i32 k = 0; k < PATH_WAYPOINTS; ++k) {
    f32 bez[3] = {0, 0, 0};
    if (k == 3 || k == 4) bez[2] = 300;
    if (k == 5) bez[2] = -300;
    waypoint_define(first + k, 0, 0, k == 0 ? 2.5f : 0.5f, k_pos[k], bez);
  }
  // The last index is inclusive: a run starting at 16 covers 16 to 23.
  waypoint_set_define(set, first, first + PATH_WAYPOINTS - 1);
  return set;
}

// The door keeps its runners' slot numbers as floats in vx and vy. State and type are checked at
// each use because a slot may by then hold another object; -1 means there is no runner for that
// path.
i32 runner_of(const mobj_t& door, i32 path) {
  const i32 s = fx_trunc(path == 0 ? door.vx : door.vy);
  return mobj_slot_valid(s) && s_mobj[s].state > 0 && s_mobj[s].type == MOBJ_TYPE_PROCESS_WAYPOINTS ? s : -1;
}

void launch_flyers(mobj_t& m) {
  // The reporter's slot is kept in misc6, and the door's last phase waits on it before another
  // pair may be launched.
  const i32 reporter = mobj_spawn(MOBJ_TYPE_GROUP_REPORTER, 0, m.x, m.y, 0, 0, 0, 0, 0);
  m.misc6 = reporter;
  for (i32 path = 0; path < 2; ++path) {
    const i32 runner = runner_of(m, path);
    if (runner < 0) continue;
    // The runners are spawned once, when the door is set up, and serve every pair, so this field
    // is cleared at each launch.
    s_mobj[runner].misc3 = 0;
    const i32 flyer =
        mobj_spawn(MOBJ_TYPE_OLM_FLYER_RT, 1, m.x, m.y, path == 0 ? 1200.0f : 1400.0f, 16, 0, 0, (f32)runner);
    // The tracker ties one flyer to the reporter. A flyer that failed to spawn gets none.
    if (flyer >= 0 && reporter >= 0)
      mobj_spawn(MOBJ_TYPE_GROUP_TRACKER, 0, (f32)reporter, (f32)flyer, 0, 0, 0, 0, 0);
  }
}

// The machinery beside the hatch, its sparks and the bolt to the upright tower.
void door_machinery(const mobj_t& m, const mobj_t& tower) {
  // The machinery stands on the outer side of the door: a door at x 900 has it at 1120, one at 700
  // has it at 480.
  const f32 gx = m.x > 800 ? m.x + 220 : m.x - 220, gy = m.y - 50, gz = -80;
  const i32 bank = ss_sprite_bank;
  ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "backgrounds/greeblies_01"), 1, 0, gx, gy, gz, 50, 0, 100, 202,
                        WHITE, SS_EFFECT_PLAIN, 0, 0, -1);
  if (m.state >= ST_DOOR_WIND_UP && m.state <= ST_DOOR_CLOSING && (s_game.frame + (u32)m.misc7) % 45 == 0)
    mobj_spawn(MOBJ_TYPE_SPARK_GENERATOR, game_rand_range(2, 12), gx, gy - 30, -5, 0, 0, 0, 0);
  // A bolt a frame: while its type has no behaviour of its own it would never end and fill the pool.
  if (!mobj_behaviour_of(MOBJ_TYPE_OLM_SLICED_LIGHTNING)) return;
  const i32 bolt = mobj_spawn(MOBJ_TYPE_OLM_SLICED_LIGHTNING, 10, gx, gy, gz, tower.x - 30, tower.y + 100 - 100,
                              tower.z - 250 - 240, 0);
  if (bolt >= 0) {
    s_mobj[bolt].tx = 1;
    s_mobj[bolt].r = 12;
  }
}

// Odd frames move the hatch one step towards `to`; true once it is there.
bool hatch_step(mobj_t& m, i32 to) {
  // Ten steps on odd frames take 19 or 20 frames. A hatch already at its target reports true at
  // once, on even frames too.
  if (s_game.frame % 2 == 1) m.misc3 += m.misc3 < to ? 1 : m.misc3 > to ? -1 : 0;
  return m.misc3 == to;
}

// Use this for every change of phase: the timed phases compare misc5 with fixed counts and would
// end early if it kept the previous phase's value.
void set_door_state(mobj_t& m, i32 state) {
  m.state = state;
  m.misc5 = 0;
}

}  // namespace

// 185: the gun tower.
MOBJ_BEHAVIOUR(mobj_trovak_turret) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = active_cam();
  // Smaller y is further ahead on the track. A tower this far ahead sleeps, and its set-up waits
  // until it comes into range.
  if (m.y < cam.y - ss_draw_distance - 500) return true;
  const u32 f = s_game.frame;
  if (f % 10 == 0) {
    sound_override_t o;
    sound_override_init(&o);
    o.volume_db = leader_volume(m);
    sound_play_by_name("sfx_scaler_enemy_fire_a", &o);
    // The muzzle follows the lean, and nothing here looks at health, so the tower goes on firing
    // while it falls.
    const pole_point_t muzzle = pole_at(m, 450);
    // The target circles on an ellipse on the players' side, x within 500 and y from 150 to 650
    // past the base, once in about 503 frames. The final 0.07 is the share of the way the tracer
    // covers per frame.
    mobj_spawn(MOBJ_TYPE_MACHINE_GUN_FIRE, 0, muzzle.x, m.y - 3, muzzle.z, m.x + 500 * cosf((f32)f / 80),
               m.y + 400 + 250 * sinf((f32)f / 80), m.z, 0.07f);
  }
  if (m.state == 1) {
    m.state = 2;
    m.r = 0;
    // Marks that no obstacle block exists yet, so the check for one below fails until the tower
    // has fallen.
    m.misc8 = -1;
  }
  draw_tower(m);
  // Beyond a lean of 1.2 the tower can no longer be hit, which also ends the score for further
  // hits.
  if (fabsf(m.r) <= 1.2f) tower_hits(m);
  const i32 block = m.misc8;
  // The block is spawned as type 51 and changes itself to 50 the first time its own behaviour
  // runs. Waiting for 50 means the block has been processed before the tower bursts and removes
  // it.
  if (mobj_slot_valid(block) && s_mobj[block].state > 0 && s_mobj[block].type == OBSTACLE_BLOCK) {
    mobj_clear(block);
    tower_bursts(m);
    mobj_clear(slot);
    return false;
  }
  // Runs after the block check, so the burst comes in a later frame than the fall.
  if (tower_falls(m)) {
    const f32 side = m.vx > 0 ? 262.5f : -262.5f;
    // The block is centred half a pole to the side of the fall. Its behaviour reads 525 as the
    // width, 132 as the height and 60 as the length along the track.
    m.misc8 = mobj_spawn(OBSTACLE_BLOCK_CLEAR, 3, m.x + side, m.y + 32, m.z, 525, 132, 60, 3);
  }
  if (m.y > s_mcam[0].y + 400) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

// 357: one tracer of a gun tower.
MOBJ_BEHAVIOUR(mobj_machine_gun_fire) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = 0;
    const f32 w = (3 + 3.25f * rf()) * 48, h = (4 + 3.25f * rf()) * 48, turn = rf();
    const i32 bank = ss_sprite_bank;
    ss_draw_scaled_sprite(bank, ss_sprite_cached(bank, "voltrikes/zflare"), 2, turn, m.x, m.y + 8, m.z, w / 2, h / 2,
                          w, h, WHITE, SS_EFFECT_PLAIN, 0, 0, -30);
  }
  // A spent tracer neither draws nor hits but keeps its slot: from 255 the counter drops below
  // zero on the 256th call.
  if (m.state == 3) {
    m.misc6 -= 1;
    if (m.misc6 < 0) {
      mobj_clear(slot);
      return false;
    }
    return true;
  }
  // The tracer flies in a straight line from (x, y, z) to (vx, vy, vz), with fmisc2 as the tail's
  // share of the way and r the step. The head runs two steps ahead: with r 0.07 it starts at 0.14.
  const f32 head_t = m.fmisc2 + 2 * m.r;
  const f32 hx = ss_lerp(m.x, m.vx, head_t), hy = ss_lerp(m.y, m.vy, head_t), hz = ss_lerp(m.z, m.vz, head_t);
  const f32 tx = ss_lerp(m.x, m.vx, m.fmisc2), ty = ss_lerp(m.y, m.vy, m.fmisc2), tz = ss_lerp(m.z, m.vz, m.fmisc2);
  if (head_t < 0.99f) {
    const f32 span = fabsf(hy - ty) / 10;
    // About one piece per ten units of y: a 56-unit streak gives 5 + 2 = 7. The added 2 also keeps
    // the divisions below away from zero.
    const i32 pieces = span < (f32)MAX_STREAK_PIECES ? (i32)span + 2 : MAX_STREAK_PIECES;  // also a NaN
    const i32 c = mcam_active_index();
    const f32 cam_y = s_mcam[c].y;
    for (i32 k = 0; k < pieces; ++k) {
      const f32 a = (f32)k / (f32)pieces, b = (f32)(k + 1) / (f32)pieces;
      const f32 ay = ss_lerp(ty, hy, a), by = ss_lerp(ty, hy, b);
      // A piece is drawn only when both its ends are ahead of the camera, so a streak that crosses
      // the camera still shows its front part.
      if (!(ay < cam_y && by < cam_y)) continue;
      const mcam_projection_t pa = mcam_project(c, ss_lerp(tx, hx, a), ay, ss_lerp(tz, hz, a), 0);
      const mcam_projection_t pb = mcam_project(c, ss_lerp(tx, hx, b), by, ss_lerp(tz, hz, b), 0);
      const f32 thick = fmaxf(8 * pa.scale, 1);
      // The ceiling of 65520 leaves room for the 15 added to the yellow line: 65535 is the largest
      // value a u16 holds.
      const u16 depth = (u16)(pa.depth < 0 ? 0 : pa.depth > 65520 ? 65520 : pa.depth);
      draw_line(SCREEN_QUEUE, 1, depth, pa.sx, pa.sy, pb.sx, pb.sy, thick, WHITE);
      draw_line(SCREEN_QUEUE, 1, (u16)(depth + 15), pa.sx, pa.sy, pb.sx, pb.sy, 2 * thick, ss_rgb(255, 255, 0));
    }
  }
  // Each tracer tests its head against the vehicles every third frame, and adding the slot spreads
  // that work over the frames.
  if ((s_game.frame + (u32)slot) % 3 == 0) {
    for (i32 k = 0; k < VEHICLE_PLAYERS; ++k) {
      const trovak_t& t = s_trovak[k];
      if (!t.active || t.respawn != 0 || t.inv != 0) continue;
      // The test box is centred 120 above the vehicle's z. The first vehicle found, in index
      // order, takes the hit and ends the tracer.
      if (!(fabsf(t.x - hx) < 120 && fabsf(t.y - hy) < 120 && fabsf((t.z - 120) - hz) < 120)) continue;
      const f32 sx = hx - 110 + (f32)rn(220), sy = hy - 90 + (f32)rn(180), sz = hz - 45 + (f32)rn(90);
      bullet_fire(BULLET_EXPLOSION, 0, sx, sy, sz, 0, 0, 0, 3 + 3 * rf(), -1);
      trovak_spawn_hit(k, 5.0f, t.x < hx ? -2.0f : 2.0f, 0);
      mobj_clear(slot);
      return false;
    }
  }
  // At 0.07 a frame the 15th step passes 1. The dust uses the tail position from before this step.
  m.fmisc2 += m.r;
  if (m.fmisc2 > 1) {
    m.fmisc2 = 1;
    if (((u32)slot + s_game.frame) % 3 == 0)
      bullet_fire(BULLET_COLUMN_DUST, 0, tx, ty + 8, 0, 0, 0, 10.1f + 0.3f * rf(), 1, 0);
    m.state = 3;
    m.misc6 = SPENT_FRAMES;
  }
  return true;
}

// 364: the rocket tower.
MOBJ_BEHAVIOUR(mobj_rocket_tower_turret) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  // Set-up comes before any distance check, so even a tower far ahead has its door and its raised
  // health from its first frame.
  if (m.state == 1) {
    m.misc3 = -1;
    m.health = times_six(m.health);
    m.r = 0;
    // The tower's slot is stored in the door's health, and the door looks the tower up by it every
    // frame. The tower must therefore stay in its slot, so do not move it to a lower one as the
    // door does with itself.
    mobj_spawn(MOBJ_TYPE_ROCKET_TOWER_FLYER_DOOR, slot, m.x - 71, m.y + 200, 0, 0, 0, 0, 0);
    m.state = 2;
  }
  const mcam_t& cam = active_cam();
  if (m.y >= cam.y - 0.75f * ss_draw_distance) {
    const bool near = m.y > cam.y - 3000 && m.y <= cam.y;
    // A y stop of 0 means none is set. Otherwise the tower can be hit and fires only once the
    // front vehicle is within 100 of the stop.
    const bool at_stop = ss_y_stop == 0 || fabsf(trovak_front_pos().y - ss_y_stop) <= 100;
    if (m.state == 2 && near && at_stop) {
      const u32 f = s_game.frame;
      if (fabsf(m.r) > 0 && f % 5 == 0) {
        for (i32 part = 0; part < 2; ++part) {
          const f32 x = m.x - 160 + (f32)rn(320), y = m.y - 90 + (f32)rn(180);
          bullet_fire(BULLET_EXPLOSION_LARGE, 0, x, y, m.z, 0, 0, 0, 1 + 0.5f * rf(), -1);
        }
      }
      if (fabsf(m.r) < 0.2f) tower_hits(m);
      // The rocket tower bursts at a lean of 1.4, before it reaches its side at 1.57, so it leaves
      // no obstacle block.
      if (fabsf(m.r) > 1.4f && f % 5 == 0) {
        tower_bursts(m);
        mobj_clear(slot);
        return false;
      }
      const f32 mx = m.x + 83.125f * cosf(m.r - SIDE), mz = m.z + 425 * sinf(m.r - SIDE);
      if (1.0f < fabsf(m.r) && m.r < 1.3f && f % 5 == 0) {
        const f32 a = rf(), b = rf();
        mobj_spawn(MOBJ_TYPE_OLM_POOR_GRELL, 0, mx - 50 + 100 * a, m.y, mz - 10 - 100 * b, 0, 0, 0, 2);
      }
      const f32 behind = trovak_leader_pos().y - m.y;
      // The slot term staggers the towers: slot 1 fires when the frame count modulo 60 is 3, slot
      // 2 when it is 6. The leader must also be between 400 and 3800 short of the tower.
      if ((f + 357u * (u32)slot) % 60 == 0 && behind > 400 && behind < 3800) {
        const i32 target = trovak_random_in_x_range(ss_xlimit_min, ss_xlimit_max);
        // The limit of four counts the missiles of all towers together; when it is reached this
        // turn is skipped.
        if (target >= 0 && mobj_type_count(BIG_GRELL_MISSILE) < MAX_BIG_MISSILES)
          mobj_spawn(BIG_GRELL_MISSILE, 0, mx, m.y - 3, mz, 0, trovak_at(target)->y, 0, 0);
      }
    }
    // Drives the blinking light in draw_tower, 30 frames on and 30 off. The unsigned sum wraps
    // where a signed one would overflow.
    m.misc7 = (i32)((u32)m.misc7 + 1u);
  }
  if (m.state >= 2) {
    draw_tower(m);
    tower_falls(m);
  }
  if (m.y > cam.y + 400) {
    mobj_clear(slot);
    return false;
  }
  return true;
}

// 366: the hatch beside a rocket tower that launches pairs of flyers.
MOBJ_BEHAVIOUR(mobj_rocket_tower_flyer_door) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    set_door_state(m, ST_DOOR_WAITING);
    m.misc6 = -1;
    m.misc8 = ss_sprite_cached(ss_sprite_bank, "hatch/hatch_01");
    m.misc3 = 0;
    const f32 zs[2] = {-400, -600}, vys[2] = {0, 0.5f};
    f32 runners[2] = {-1, -1};
    for (i32 path = 0; path < 2; ++path) {
      const i32 set = write_flyer_path();
      // The path's set goes into the runner's health. Without a set the runner stays -1 and that
      // path launches nothing.
      if (set >= 0) runners[path] = (f32)mobj_spawn(MOBJ_TYPE_PROCESS_WAYPOINTS, set, m.x, m.y, zs[path], 0.5f,
                                                    vys[path], 0, 0.02f);
    }
    m.vx = runners[0], m.vy = runners[1];
  }
  const mcam_t& cam = active_cam();
  const mobj_t& tower = *mobj_at(m.health);
  // A cleared tower may have left its slot to something else, so both state and type must match.
  const bool tower_stands = tower.state > 0 && tower.type == MOBJ_TYPE_ROCKET_TOWER_TURRET;
  if (m.misc3 < 0 || m.misc3 > HATCH_OPEN) m.misc3 = 0;  // a damaged hatch frame starts closed
  if (!tower_stands) {
    // Without its tower the door stops its cycle and shuts the hatch one step every frame, twice
    // the speed of hatch_step.
    if (m.misc3 > 0) m.misc3 -= 1;
  } else if (m.y >= cam.y - 0.65f * ss_draw_distance) {
    // Counted before the switch, so a phase sees 1 in its first frame.
    m.misc5 = (i32)((u32)m.misc5 + 1u);
    switch (m.state) {
      case ST_DOOR_WAITING:
        // The cycle begins once the leader is less than 1500 short of the door: for a door at y
        // 10000, from 11499 on. It also holds after the leader has passed.
        if (trovak_leader_pos().y - 1500 < m.y) set_door_state(m, ST_DOOR_WIND_UP);
        break;
      case ST_DOOR_WIND_UP:
        if (m.misc5 >= 120) {
          set_door_state(m, ST_DOOR_OPENING);
          sound_play_by_name("sfx_scaler_silo_open", nullptr);
        }
        break;
      case ST_DOOR_OPENING:
        if (hatch_step(m, HATCH_OPEN)) set_door_state(m, ST_DOOR_LAUNCH);
        break;
      case ST_DOOR_LAUNCH:
        launch_flyers(m);
        set_door_state(m, ST_DOOR_CLOSING);
        break;
      case ST_DOOR_CLOSING:
        // The equality plays the sound once, while the test below holds from then on, so the hatch
        // stays fully open for the first 59 frames of this phase.
        if (m.misc5 == 60) sound_play_by_name("sfx_scaler_silo_close", nullptr);
        if (m.misc5 >= 60 && hatch_step(m, 0)) set_door_state(m, ST_DOOR_GROUP);
        break;
      case ST_DOOR_GROUP:
        if (mobj_group_done(m.misc6)) {
          m.misc3 = 0;
          set_door_state(m, ST_DOOR_WAITING);
        }
        break;
      default: break;
    }
    // The machinery and its bolt vanish as soon as the tower starts to lean.
    if (tower.r == 0) door_machinery(m, tower);
  }
  if (m.misc8 >= 0)
    ss_draw_depth_strip(m.misc8 + m.misc3, SS_EFFECT_PLAIN, 16, m.x - 142, m.y - 67.5f, 0, m.x + 142, m.y + 67.5f, 0,
                        WHITE, 0);
  if (m.y > cam.y + 500) {
    for (i32 path = 0; path < 2; ++path) {
      // The runners go with the door that spawned them, and runner_of keeps this from clearing
      // another object that has taken over the slot.
      const i32 runner = runner_of(m, path);
      if (runner >= 0) mobj_clear(runner);
    }
    mobj_clear(slot);
    return false;
  }
  mobj_move_to_lower_slot(slot);
  return true;
}

// 368: the shielded wall across the track.
MOBJ_BEHAVIOUR(mobj_rocket_tower_wall) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = active_cam();
  if (m.y < cam.y - ss_draw_distance - 500) return true;
  if (m.state == 1) {
    m.misc5 = 0;
    m.state = 2;
  } else {
    m.misc5 = (i32)((u32)m.misc5 + 1u);
  }
  // The wait lets the rocket towers appear first. Without it a wall that wakes before any of them
  // exists would collapse at once.
  const bool collapsing = m.misc5 >= 5 && mobj_type_count(MOBJ_TYPE_ROCKET_TOWER_TURRET) < 1;
  // The wall's health is its number of tiles, not hit points, and is clamped to 0 to 100.
  const i32 tiles = m.health < 0 ? 0 : m.health > MAX_WALL_TILES ? MAX_WALL_TILES : m.health;
  const i32 bank = ss_sprite_bank;
  const i32 tile = ss_sprite_cached(bank, "tower/tower_wall_1");
  for (i32 k = 0; k < tiles; ++k) {
    // Four tiles start at x 308 and follow 246 apart: 308, 554, 800, 1046.
    const f32 x = 800 - 246 * (f32)tiles / 2 + 246 * (f32)k;
    ss_draw_scaled_sprite(bank, tile < 0 ? -1 : tile + (k % 3 != 0), 1, 0, x, m.y, 0, 123, 534, 246, 534, WHITE,
                          SS_EFFECT_FOG, 0, 0, 0);
    if (!collapsing) continue;
    const f32 a = rf(), b = rf(), c = rf(), d = rf();
    bullet_fire(BULLET_EXPLOSION_LARGE, 0, x - 20 + 40 * a, m.y - 20 - 10 * b, m.z - 287 + 40 * c, 0, 0, 0,
                1.25f + 0.8f * d, -1);
    for (i32 j = 0; j < 2; ++j) {
      const f32 dx = x - 110 + (f32)rn(220), dy = m.y - 90 + (f32)rn(180), dz = m.z - 287 + 40 * rf();
      mobj_spawn(MOBJ_TYPE_TROVAK_BARREL_DEBRIS, 0, dx, dy, dz, 0, 0, 0, -0.05f);
    }
  }
  // Cleared only after the loop, so every tile is drawn and blown up in this last frame.
  if (collapsing) {
    mobj_clear(slot);
    return false;
  }
  const i32 shield = ss_sprite_cached(bank, "tower/tower_shield");
  for (i32 k = 0; k < 4; ++k)
    ss_draw_scaled_sprite(bank, shield, 1, 0, -970 + 885 * (f32)k, m.y - 100, -534, 0, 534, 927, 924,
                          ss_rgb(0, 0, 255), 3, 0, 0, 0);
  // Shots at the shield only produce effects: nothing is taken from health, and the wall goes only
  // when the rocket towers are gone.
  const i32 hit = mobj_shot_test(800, m.y + 120, -2000, 3000, 120, 2500);
  if (hit >= 0) {
    bullet_fire(BULLET_EXPLOSION, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, 1, -1);
    mobj_spawn(MOBJ_TYPE_EYE_HIT_RING, 0, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, -1);
    mobj_spawn(MOBJ_TYPE_SPARK_GENERATOR, 5, ss_hit_x, ss_hit_y, ss_hit_z, 0, 0, 0, 0);
    if (hit == OBJ_FILTER_SHOT) sound_play_by_name("sfx_time_device_spark", nullptr);
  }
  if (m.y > cam.y + 500) {
    mobj_clear(slot);
    return false;
  }
  return true;
}
