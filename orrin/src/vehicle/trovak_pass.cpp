// The battle machines' per-frame update and drawing.
#include "vehicle/trovak_pass.h"

#include <math.h>

#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "hud/hud.h"
#include "menus/menus.h"
#include "players/players.h"
#include "render/draw_routines.h"
#include "render2d/sprite_file.h"
#include "sound/rumble.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/frame_phases.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  QUEUE = 4,
  MAT_PLAIN = 1,
  MAT_SOLID = 12,
  MAT_FOG = 13,
  MAT_RAINBOW = 36,
  SS_LEVEL_MOONSHOT = 32,
  PINK = 3,
  YELLOW = 4,
  IMPACT_FRAMES = 7,
  RETURN_GRACE = 240,
  PIT_RUMBLE_PRESET = 6,
  HUD_BANK = 0,
};

const u32 WHITE = 0xFFFFFFFFu;

// Indexes the s and z_lift arrays of a look, whose initialisers follow this order.
enum pose_t : i32 { POSE_RUN, POSE_IDLE, POSE_JUMP, POSE_IMPACT, POSE_COUNT };

// Indexes the names of a look and the cached sprite indices, so a new entry needs a name in each
// colour's table.
enum anim_t : i32 { ANIM_RUN, ANIM_LEAN5, ANIM_LEAN10, ANIM_IDLE, ANIM_UP, ANIM_DOWN, ANIM_IMPACT, ANIM_COUNT };

// One colour's sprites, motion and geometry. Geometry and shadow values
// marked scaled are multiplied by the pose's S.
struct trovak_look_t {
  // Each name is a base frame, and the others are reached by adding to its bank index, so an
  // animation's sprites must be consecutive. ANIM_UP counts backwards from its base.
  const char* names[ANIM_COUNT];  // null: the colour has no such animation
  i32 run_frames, idle_frames;    // an idle of 0 frames: no idle pose
  // A larger divisor leans less: a tilt of 6 gives 0.1 radians at 60 and about 0.067 at 90.
  f32 lean_divisor;
  bool even_run;  // a steady 8 a frame instead of the wave
  f32 up_divisor, down_divisor;
  bool scaled;
  f32 s[POSE_COUNT];
  // Added to z, which grows downwards, so a positive value draws the sprite lower.
  f32 z_lift[POSE_COUNT];
  f32 rx, ry, size;
  f32 shadow_factor;
  bool shadow_scaled;
  f32 shadow_dz;  // added to floor_z
  f32 shadow_px, shadow_py, shadow_w, shadow_h;
  bool shadow_follows_tilt;  // shadow x moves with the lean
  bool art_faces_left;       // mirrored whenever the others are not
};

// By vehicle colour: 0 red, 1 blue, 2 black, 3 pink, 4 yellow, 5 green.
const trovak_look_t k_looks[VEHICLE_COLORS] = {
    {{"trovaks/RedTrovak/RedTrovak_Run/redt_run001", "trovaks/RedTrovak/RedTrovak_Run_5/zidu_run_5_0310",
      "trovaks/RedTrovak/RedTrovak_Run_10/zidu_run_10_0220", "trovaks/RedTrovak/RedTrovak_idle/zidu_idle_0340",
      "trovaks/RedTrovak/RedTrovak_Jump_2/zidu_jump_0286", "trovaks/RedTrovak/RedTrovak_Jump_2/zidu_jump_0287",
      "trovaks/RedTrovak/RedTrovak_Jump_2/zidu_jump_0293"},
     16, 10, 60, false, 3.9f, 7.5f, true, {0.805f, 0.89355f, 1.3019999f, 1.288f}, {0, 30, 80, 80}, 160, 300,
     320, 1.127f, false, -5, 50, 14, 100, 24, false, false},
    {{"trovaks/BlueTrovak/Run/BlueTrovak_run_0001", "trovaks/BlueTrovak/Run_5/BlueTrovak_run_5_0090",
      "trovaks/BlueTrovak/Run_10/BlueTrovak_run_10_0110", "trovaks/BlueTrovak/Run/BlueTrovak_run_0001",
      "trovaks/BlueTrovak/Jump/BlueTrovak_jump_0150", "trovaks/BlueTrovak/Jump/BlueTrovak_jump_0151",
      "trovaks/BlueTrovak/Jump/BlueTrovak_jump_0166"},
     6, 6, 60, false, 3.9f, 7.5f, true, {0.805f, 0.805f, 0.84f, 0.805f}, {0, 0, 0, 0}, 160, 250, 320, 2.65f, true,
     -2, 22, 20.4f, 44, 28.8f, false, true},
    {{"trovaks/BlackTrovak/BlackTrovak_run/black_trovak_run_0001",
      "trovaks/BlackTrovak/BlackTrovak_run_5/black_trovak_5_0001",
      "trovaks/BlackTrovak/BlackTrovak_run_10/black_trovak_run_10_0001",
      "trovaks/BlackTrovak/BlackTrovak_idle/black_trovak_idle_0001",
      "trovaks/BlackTrovak/BlackTrovak_jump/black_trovak_jump_0013",
      "trovaks/BlackTrovak/BlackTrovak_jump/black_trovak_jump_0014",
      "trovaks/BlackTrovak/BlackTrovak_jump/black_trovak_jump_0017"},
     16, 10, 90, false, 3.9f, 7.5f, true, {1.5014999f, 1.5014999f, 1.4741999f, 1.4741999f}, {0, 0, 0, 0}, 160,
     210, 320, 1.55f, true, -2, 22, 20.4f, 44, 28.8f, false, false},
    {{"trovaks/PinkTrovak/Run/PinkTrovak_run_0001", "trovaks/PinkTrovak/Run_5/PinkTrovak_run_5_0280",
      "trovaks/PinkTrovak/Run_10/PinkTrovak_run_10_0330", nullptr, "trovaks/PinkTrovak/Jump/PinkTrovak_jump_0130",
      "trovaks/PinkTrovak/Jump/PinkTrovak_jump_0131", nullptr},
     30, 0, 60, true, 3.9f, 7.5f, false, {1, 1, 1, 1}, {0, 0, 0, 0}, 128.8f, 241.5f, 257.6f, 1.127f, false, -5, 50,
     14, 100, 24, false, true},
    {{"trovaks/YellowTrovak/YellowTrovak_run/YellowTrovak_run_0001",
      "trovaks/YellowTrovak/YellowTrovak_run_5/YellowTrovak_run_5_0025",
      "trovaks/YellowTrovak/YellowTrovak_run_10/YellowTrovak_run_10_0050",
      "trovaks/YellowTrovak/YellowTrovak_idle/YellowTrovak_idle_0120",
      "trovaks/YellowTrovak/YellowTrovak_jump/YellowTrovak_jump_0096",
      "trovaks/YellowTrovak/YellowTrovak_jump/YellowTrovak_jump_0097",
      "trovaks/YellowTrovak/YellowTrovak_jump/YellowTrovak_jump_0102"},
     16, 10, 90, false, 4.9f, 8.5f, true, {1.00485f, 1.00485f, 0.9865801f, 0.9865801f}, {0, 0, 0, 0}, 160, 288,
     320, 1.1f, true, -2, 44, 20.4f, 88, 28.8f, true, false},
    {{"trovaks/GreenTrovak/Skarn_Run/Skarn_Run_0001", "trovaks/GreenTrovak/Skarn_RunLean05/Skarn_RunLean05_0001",
      "trovaks/GreenTrovak/Skarn_RunLean10/Skarn_RunLean10_0001", "trovaks/GreenTrovak/Skarn_idle/skarn_idle_0001",
      "trovaks/GreenTrovak/Skarn_JumpAction/Skarn_JumpAction_0008",
      "trovaks/GreenTrovak/Skarn_JumpAction/Skarn_JumpAction_0009",
      "trovaks/GreenTrovak/Skarn_JumpAction/Skarn_JumpAction_0015"},
     16, 61, 60, false, 3.9f, 6.5f, false, {1, 1, 1, 1}, {0, 0, 0, 0}, 364, 455.00003f, 728, 1.449f, false, -5, 50,
     14, 100, 24, false, false},
};

// The looks' sprite indices in the mode's bank, looked up on first use and
// kept (outside the saved state) until the bank changes; -1 when missing.
struct sprite_cache_t {
  i32 bank = -1;
  i32 anim[VEHICLE_COLORS][ANIM_COUNT];
  i32 chevron, digits;
};
sprite_cache_t s_cache;

// Turns both a null name and a failed lookup into -1, so that one sign test covers a missing
// sprite.
i32 find(i32 bank, const char* name) {
  if (!name) return -1;
  const u32 found = sprite_bank_find(bank, name);
  return found == SPRITE_INDEX_NONE ? -1 : (i32)found;
}

// Fills the whole cache when the mode's bank changes. The digits come from the HUD bank but are
// refreshed at the same moment.
const sprite_cache_t& sprites() {
  if (s_cache.bank != ss_sprite_bank) {
    s_cache.bank = ss_sprite_bank;
    for (i32 c = 0; c < VEHICLE_COLORS; ++c) {
      for (i32 a = 0; a < ANIM_COUNT; ++a) s_cache.anim[c][a] = find(ss_sprite_bank, k_looks[c].names[a]);
    }
    s_cache.chevron = find(ss_sprite_bank, "chevron_2");
    s_cache.digits = find(HUD_BANK, "hud/hitcombo_00");
  }
  return s_cache;
}

// name + k of a looked-up animation; stays missing when the name is.
i32 frame_of(i32 first, i32 k) { return first < 0 ? -1 : first + k; }

const mcam_t& active_camera() { return s_mcam[mcam_active_index()]; }

bool out(i32 i) { return ss_player_is_out(i); }

// Steps 13 to 15: the pink flyer's limits, the return from a pit, the stop line.
void pink_flight_limits(trovak_t& t, f32 cam_y) {
  if (t.y > cam_y - 100) t.y -= 3;
  if (t.z < -300 && t.mj < 0) t.mj = (f32)((f64)t.mj * 0.8);
  if (t.z < -400) t.z = -400, t.mj = 0;
}

// A machine put back in play, standing, with full health and fresh grace.
void bring_back(i32 i, trovak_t& t, f32 x, f32 y, f32 z) {
  t.weapon = 0;
  t.vz = t.vx = t.vy = t.mj = t.y_offset = 0;
  t.inv = RETURN_GRACE;
  player_set_health(i, 100);
  player_set_super(i, 0);
  t.pit = 0;
  t.x = x;
  t.y = y;
  t.z = z;
}

// Brings a fallen machine back once it is within 20 of the stop line and a machine is grounded.
// The life and the rumble are charged only when pit is set.
void pit_return(i32 i, trovak_t& t, i32 grounded) {
  if (!(grounded > 0 && fabs((f64)t.y - (f64)ss_y_stop) < 20 && !out(i) && t.active && t.z > 0 && t.respawn == 0)) {
    return;
  }
  if (t.pit) {
    trovak_lose_life(i);
    rumble_preset(player_get_device(i), PIT_RUMBLE_PRESET);
  }
  // Fans the machines out so that they do not land on one spot: slots 0 to 5 get 0, -100, 100,
  // -200, 200 and -300.
  const f32 side = i == 0 ? 0.0f : (f32)((i % 2 == 1 ? -100 : 100) * ((i + 1) / 2));
  bring_back(i, t, ss_respawn_x + side, ss_respawn_y + 800, ss_respawn_z);
}

// The front-most machine of another player that is up and in play; -1 when none is.
i32 front_machine_up(i32 i) {
  i32 front = -1;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& t = s_trovak[k];
    if (k == i || !t.active || out(k) || !(t.z <= 0)) continue;
    if (front < 0 || t.y < s_trovak[front].y) front = k;
  }
  return front;
}

// A destroyed machine whose countdown has ended (it lies parked with its
// health still empty, its life already paid) is not destroyed again: it
// comes back beside the front-most machine still up, or waits while none
// is, for the group's return after every machine is down. True when it
// was such a machine.
bool return_after_countdown(i32 i, trovak_t& t) {
  if (!(t.z > 0 && t.respawn == 0 && !out(i))) return false;
  const i32 k = front_machine_up(i);
  if (k >= 0) {
    const trovak_t& front = s_trovak[k];
    // The lower slot returns on the left of the front machine and the higher one on its right, 100
    // away and level with it.
    bring_back(i, t, front.x + (i < k ? -100.0f : 100.0f), front.y, ss_respawn_z);
  }
  return true;
}

// A stop line of 0 means there is none. The respawn point moves 800 behind the line and pit_return
// adds another 800, so a line at -5000 brings machines back at -3400.
void stop_line(trovak_t& t) {
  if (ss_y_stop != 0 && t.y < ss_y_stop) {
    t.y = ss_y_stop;
    ss_respawn_y = ss_y_stop + 800;
    t.vy = 0;
  }
}

// What steps 17 to 23 chose to draw.
struct pose_draw_t {
  i32 sprite;
  pose_t pose;
  f32 angle;
  u8 hflip;
};

// Picks the frame and also advances the machine: it moves y, decays the tilt, counts comp down and
// may spawn dust, so it must run once per machine and frame. The choices override each other in
// order: run, lean, idle, jump, impact.
pose_draw_t choose_frame(i32 i, trovak_t& t, const trovak_look_t& look, const i32 anim[ANIM_COUNT], f32 speed) {
  const u32 tick = s_game.frame;
  const f32 lean = ss_trovak_tilt_v[i] / look.lean_divisor;
  ss_trovak_tilt_v[i] = (f32)((f64)ss_trovak_tilt_v[i] * 0.89);

  if (look.even_run) {
    t.y -= 8 * speed;
  } else {
    // At full speed the wave moves the machine 7 to 9 units a frame, depending on where it is.
    t.y = (f32)((f64)t.y - (cos(((f64)t.y - 1) * 0.0625) + 8) * (f64)speed);
  }

  pose_draw_t d = {};
  const i32 run_frame = (i32)((tick / 2) % (u32)look.run_frames);
  d.sprite = frame_of(anim[ANIM_RUN], run_frame);
  d.pose = POSE_RUN;
  // Turns the lean into steps of 0 to 4. With a divisor of 60, a tilt of 3 gives 3.5, so k = 3 and
  // the slight lean; a tilt of 4 gives 4.67, so k = 4 and the hard one. Step 0 stays upright.
  const f64 lean_steps = fabs((f64)lean) * 70;
  const i32 k = lean_steps < 4 ? (i32)lean_steps : 4;  // a NaN counts as the hardest lean
  if (k >= 1 && k <= 3) d.sprite = frame_of(anim[ANIM_LEAN5], run_frame);
  if (k == 4) d.sprite = frame_of(anim[ANIM_LEAN10], run_frame);
  if (t.type == YELLOW && k >= 1) t.comp = 0;

  // ss_trovak_anim holds the y this machine reached last frame. At the stop line, stop_line resets
  // y each frame and the same step is taken again, so the difference is near 0 and the machine
  // idles although y was just advanced.
  if (look.idle_frames > 0 && fabs(t.y - ss_trovak_anim[i]) < 4 && fabs(ss_trovak_tilt_v[i]) < 0.5f) {
    d.sprite = frame_of(anim[ANIM_IDLE], (i32)((tick / 4) % (u32)look.idle_frames));
    d.pose = POSE_IDLE;
  }
  ss_trovak_anim[i] = t.y;

  // Airborne: above the ground and not on a block.
  if (t.on_block == 0 && t.ground_z > t.z) {
    const f32 dist = t.type == PINK ? fabsf(t.prev_z - t.z) : fabsf(t.mj);
    if (t.mj < 0) {
      // A faster climb shows an earlier frame: an mj of -12 with divisor 3.9 gives n = 3, three
      // frames before the base. As the climb slows the frames run forward to the base, and the
      // fall continues from the next animation.
      const i32 n = fx_trunc(dist / look.up_divisor);
      d.sprite = frame_of(anim[ANIM_UP], -(n < 6 ? n : 6));
    } else {
      const i32 n = fx_trunc(dist / look.down_divisor);
      d.sprite = frame_of(anim[ANIM_DOWN], n < 4 ? n : 4);
    }
    d.pose = POSE_JUMP;
  }

  if (t.y_offset < 0) t.comp = 0;
  const bool even_tick = tick % 2 == 0;
  if (t.type != PINK && t.comp > 0) {
    // A comp from a stream or from the bikes' burst may be above 7.
    const i32 offset = t.comp > IMPACT_FRAMES ? 0 : IMPACT_FRAMES - t.comp;
    d.sprite = frame_of(anim[ANIM_IMPACT], offset);
    d.pose = POSE_IMPACT;
    // Counting on even ticks holds each impact frame for two ticks: comp 7 shows the first frame
    // and comp 1 the seventh.
    if (even_tick) t.comp -= 1;
  }
  if (t.comp == IMPACT_FRAMES && even_tick) {
    mobj_spawn(MOBJ_TYPE_RING_OF_DUST, 0, t.x, t.y, t.ground_z + look.z_lift[d.pose], 28, 0.37f, 0.23f, 0);
  }

  // One set of lean sprites serves both sides, and mirroring supplies the other. Art that faces
  // left inverts the choice.
  const bool leaning = lean > 0 && k > 0;
  d.hflip = (u8)(look.art_faces_left ? !leaning : leaning);
  if (t.type == PINK) {
    d.angle = t.z < 0 ? lean * 3 : lean;
  } else if (t.type == YELLOW) {
    d.angle = t.z < 0 || t.comp > 0 ? lean * 3.8f : lean * 0.8f;
  } else {
    d.angle = lean;
  }
  return d;
}

// The pose's geometry in world units.
struct geometry_t {
  f32 rx, ry, w, h;
};

// Pivot and size take the same factor, so the pivot keeps its place in the sprite. The red
// machine's jump factor of 1.302 turns a size of 320 into about 417 and a pivot x of 160 into
// about 208.
geometry_t geometry(const trovak_look_t& look, pose_t pose) {
  const f32 s = look.scaled ? look.s[pose] : 1.0f;
  return {look.rx * s, look.ry * s, look.size * s, look.size * s};
}

void draw_trail(const trovak_t& t, const pose_draw_t& d, const geometry_t& g, f32 z) {
  if (!((f64)t.trail > 0.1) || !(fabsf(t.vx) > 0)) return;
  // The trail reaches further the faster the machine slides: a vx of 12 gives a step of 2 and j
  // from 0 to 11.5, so 24 copies, the last one 23 units back, unless the cap cuts it short. They
  // sit 1 further ahead than the machine and so sort behind it.
  const f32 step = 2 * t.vx / 12;
  const f32 reach = fabsf(t.vx);
  i32 n = 0;
  for (f32 j = 0; j < reach && n < TROVAK_TRAIL_MAX_SPRITES; j += 0.5f, ++n) {
    const u32 r = (u32)fx_trunc(255 - 6 * j) & 0xFF;
    ss_draw_scaled_sprite(ss_sprite_bank, d.sprite, 1, d.angle, t.x - j * step, t.y - 1, z, g.rx, g.ry, g.w, g.h,
                          r | 5u << 8 | 5u << 16 | 0xFFu << 24, MAT_SOLID, d.hflip, 0, 0);
  }
}

// The rainbow grace overlay exactly over the machine; nothing for a sprite of
// no size or a scale no draw takes.
void draw_rainbow(const pose_draw_t& d, const geometry_t& g, f32 x, f32 y, f32 z) {
  const sprite_t* sprite = sprite_lookup(ss_sprite_bank, d.sprite);
  const sprite_t* rainbow = sprite_find_by_name("noatlas_rainbow");
  if (!sprite || !rainbow) return;
  const mcam_projection_t p = mcam_project(mcam_active_index(), x, y, z, d.angle);
  const vec2 size = sprite_get_size(ss_sprite_bank, d.sprite);
  // Checked before the divisions below, which use the sprite's size and the world size as
  // divisors.
  if (!(size.x > 0) || !(size.y > 0) || !(g.w > 0) || !(g.h > 0)) return;
  // World units per sprite pixel times the projection's scale: a 320 wide machine from a 200 pixel
  // sprite at scale 0.5 is drawn at 0.8. The pivot goes the other way, so 160 of 320 units becomes
  // pixel 100.
  const f32 sx = g.w / size.x * p.scale, sy = g.h / size.y * p.scale;
  if (!mcam_scale_drawable(sx) || !mcam_scale_drawable(sy)) return;
  // The machine is drawn with a depth offset of -20, so 50 in front of the projected depth puts
  // the overlay over it.
  draw_sprite_tex2(QUEUE, sprite, rainbow->texture, MAT_RAINBOW, mcam_depth_key((f32)(p.depth - 50)), p.sx, p.sy,
                   g.rx / g.w * size.x, g.ry / g.h * size.y, p.angle, sx, sy, d.hflip, 0, WHITE);
}

void draw_shadow(i32 i, const trovak_t& t, const trovak_look_t& look, pose_t pose) {
  if (!(t.z <= 0)) return;
  const f64 f = look.shadow_scaled ? (f64)(look.shadow_factor * look.s[pose]) : (f64)look.shadow_factor;
  // The shadow shrinks with height: at z -400 it has half its ground size.
  const f32 s2 = (f32)((1 - fabs((f64)t.z) / 800) * f);
  const f32 x = look.shadow_follows_tilt ? t.x - 10 * ss_trovak_tilt_v[i] : t.x;
  ss_draw_scaled_sprite(ss_sprite_bank, ss_fx_sprite(FX_CIRCLE), 1, 0, x, t.y - 1, t.floor_z + look.shadow_dz,
                        look.shadow_px * s2, look.shadow_py * s2, look.shadow_w * s2, look.shadow_h * s2,
                        ss_shadow_color, MAT_FOG, 0, 0, 0);
}

void fire_dust(const trovak_t& t) {
  const f32 run = fabsf(t.y - t.prev_y);
  if (!((run > 10 || t.comp > 5) && t.z == 0 && t.pit == 0)) return;
  // Faster running puffs more often: a run of 13 gives every third frame, and 14 or more every
  // second. An impact overrides this with a puff on every frame, 20 further ahead.
  i32 interval = 6 - fx_trunc(run - 10);
  if (interval < 2) interval = 2;
  f32 yb = t.y;
  if (t.type != PINK && t.comp > 0) yb = t.y - 20, interval = 1;
  if (s_game.frame % (u32)interval != 0) return;
  for (i32 puff = 0; puff < 2; ++puff) {
    // Each random value has a statement of its own, so the order of the draws stays fixed.
    // Reordering these lines would change the result for the same random sequence.
    const f32 param = 0.05f + 0.15f * game_randf();
    const f32 z = (f32)-(game_rand() % 40);
    const f32 y = yb - 10 + (f32)(game_rand() % 20);
    const f32 x = (f32)(game_rand() % 20) + t.x + (puff == 0 ? -30.0f : 10.0f);
    bullet_fire(BULLET_DUST, 0, x, y, z, 0, 0, 0, param, -1);
  }
}

// Steps 17 to 28 for a machine of a known colour.
void run_and_draw(i32 i, trovak_t& t, f32 speed, i32 material) {
  const trovak_look_t& look = k_looks[t.type];
  const i32* anim = sprites().anim[t.type];
  const pose_draw_t d = choose_frame(i, t, look, anim, speed);
  const geometry_t g = geometry(look, d.pose);
  const f32 z = t.z + look.z_lift[d.pose];
  // A missing frame draws no machine (the scaled sprite would put the blank square there).
  if (d.sprite >= 0) {
    draw_trail(t, d, g, z);
    // The shake is applied to the drawn x alone, so being stunned does not move the machine
    // itself.
    const f32 shake = ss_x_cos_x((f32)t.hit_stun);
    ss_draw_scaled_sprite(ss_sprite_bank, d.sprite, 1, d.angle, t.x + shake, t.y, z, g.rx, g.ry, g.w, g.h, WHITE,
                          material, d.hflip, 0, -20);
    if (active_camera().y > t.y && t.inv > 0) draw_rainbow(d, g, t.x + shake, t.y, z);
    // Adds a white copy at opacity 80, drawn well in front by its depth offset. Frames that
    // flicker to the solid material go without it.
    if (material == MAT_FOG) {
      ss_draw_scaled_sprite(ss_sprite_bank, d.sprite, 1, d.angle, t.x + shake, t.y, z, g.rx, g.ry, g.w, g.h,
                            0x50FFFFFFu, MAT_PLAIN, d.hflip, 0, -800);
    }
  }
  draw_shadow(i, t, look, d.pose);
  fire_dust(t);
}

}  // namespace

// This is also the clock of the respawn: it counts down before any drawing and before the check
// for missing digits, so leaving out the call would keep a destroyed machine parked.
void trovak_draw_respawn_countdown(i32 i) {
  if (i < 0 || i >= TROVAK_SLOTS) return;
  trovak_t& t = s_trovak[i];
  if (!(t.respawn > 0) || out(i)) return;
  t.respawn -= 1;
  const vec2 p = hud_player_frame_position(i);
  // Rounds up to whole seconds at 60 frames each: 299 shows 5, and 59 down to 0 shows 1.
  const i32 n = t.respawn / 60 + 1;
  const f32 o = n <= 9 ? -24.0f : n <= 99 ? -15.0f : 0.0f;
  const i32 first = sprites().digits;
  if (first < 0) return;
  auto digit = [&](i32 value, f32 x) {
    ss_draw_screen_sprite(QUEUE, HUD_BANK, first + value, MAT_PLAIN, 30, x, p.y + 42, 0, 1, 1, 0, 0, WHITE);
  };
  if (n > 99) digit(n / 100 % 10, p.x + o - 5);
  if (n > 9) digit(n / 10 % 10, p.x + o + 10);
  digit(n % 10, p.x + o + 25);
}

void trovak_draw_chevron(i32 i) {
  if (i < 0 || i >= TROVAK_SLOTS) return;
  const trovak_t& t = s_trovak[i];
  if (out(i) || trovak_ahead_of_camera(i) || ss_level_index == SS_LEVEL_MOONSHOT || results_active() ||
      t.respawn != 0 || popup_is_active()) {
    return;
  }
  const f32 cam_y = active_camera().y;
  // A machine near the camera or behind it is projected as if 150 ahead, because its own y may
  // give no usable projection. Just the screen x is used, as the chevron's height is fixed.
  const f32 y = t.y > cam_y - 100 ? cam_y - 150 : t.y;
  const f32 z = t.z < 0 ? t.z : 0;
  f32 sx = mcam_project(mcam_active_index(), t.x, y, z, 0).sx;
  // The negated test sends a NaN to the left limit, where a plain less-than would let it through.
  if (!(sx >= 50)) {
    sx = 50;  // a NaN too
  } else if (sx > 430) {
    sx = 430;
  }
  const u32 colour = t.type >= 0 && t.type < VEHICLE_COLORS ? ss_hero_colors[t.type] : WHITE;
  ss_draw_screen_sprite_ex(QUEUE, ss_sprite_bank, sprites().chevron, MAT_PLAIN, 32, sx, 250, 38, 42, 0, 1, 1, 0, 0,
                           colour);
}

// Runs once per slot and frame: timers first, then health, movement, flight limits and the stop
// line, and last the drawing, which also advances the run. The grounded argument matters just as a
// test for more than 0 in pit_return.
void trovak_update_and_draw(i32 i, i32 grounded) {
  if (i < 0 || i >= TROVAK_SLOTS) return;
  trovak_t& t = s_trovak[i];
  // Repeated every frame because the pit clamp below pulls z back to 2000. Clearing respawn keeps
  // a countdown from running for a player who is out.
  if (out(i)) t.respawn = 0, t.z = TROVAK_PARKED_Z;
  trovak_draw_respawn_countdown(i);
  if (t.hit_stun > 0) t.hit_stun -= 1;
  // The order of these tests matters: return_after_countdown answers true both when it revives the
  // machine and when it must wait, and either way trovak_destroy is not called and no second life
  // is paid.
  if (player_get_health(i) <= 0 && !popup_is_active() && !return_after_countdown(i, t)) trovak_destroy(i);
  if (t.inv > 0 && !s_game.cutscene_active && !results_active()) t.inv -= 1;
  t.trail = (f32)((f64)t.trail * 0.95);
  // A floor below ground level, as over a pit, leaves ground_z at its last value.
  if (t.floor_z <= 0) t.ground_z = t.floor_z;
  // Refreshes every active slot, not just this one, so the type of a machine updated later is
  // already current.
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    if (s_trovak[k].active) s_trovak[k].type = player_get_color(k);
  }

  f32 speed = 1;
  if (t.z <= 0) {
    // Moves by the speed from before the damping: a vy of 10 moves 10 this frame and 9.5 the next.
    t.y += t.vy;
    t.vy = (f32)((f64)t.vy * 0.95);
    t.x += t.vx;
    t.vx = (f32)((f64)t.vx * 0.95);
  } else {
    if (t.z > 2000) t.z = 2000;
    // A falling machine loses its forward run with depth: z 500 leaves 0.75, and the clamp at 2000
    // stops it fully without letting the speed go negative.
    speed = 1 - t.z / 2000;
  }

  i32 material = MAT_FOG;
  // Alternates every four frames during grace or a strong stun, which makes the machine flicker.
  if ((t.inv > 0 || t.hit_stun > 10) && (s_game.frame / 4) % 2 == 0) material = MAT_SOLID;

  if (t.weapon == TROVAK_WEAPON_MISSILES) trovak_find_lock_target(i);
  // Drawn from slot 0's call so that it appears once a frame, which means slot 0 has to be passed
  // in even when its machine is down.
  if (i == 0) trovak_draw_crosshair();
  trovak_draw_chevron(i);

  if (t.type == PINK) pink_flight_limits(t, active_camera().y);
  pit_return(i, t, grounded);
  // Has to come before run_and_draw, whose idle test relies on y having been put back on the line.
  stop_line(t);

  if (t.type >= 0 && t.type < VEHICLE_COLORS) run_and_draw(i, t, speed, material);
  // Reset after the shadow has used it, so a floor other than 0 must be set again before each
  // update.
  t.floor_z = 0;
}
