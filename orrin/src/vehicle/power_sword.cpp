// The power sword: its swing through the aim tables, the blade's angle and
// sway, and its drawing (hand, arm, sparks, blade and trail).
#include "vehicle/power_sword.h"

#include <math.h>

#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "fx/fx_bursts.h"
#include "state/game_state.h"
#include "vehicle/mcam.h"
#include "vehicle/screen_draw.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  QUEUE = 4,
  SPRITE_MATERIAL = 1,
  SOLID_MATERIAL = 12,
  SPARK_DEPTH = 51,
  BOSS_STATE_TREMBLING = 24,
  STEPS = 4,
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 GLOW = 0xFFFF5A5Au;       // (90, 90, 255)
const u32 GLOW_PALE = 0xFFFF8080u;  // (128, 128, 255)
const u32 GLOW_DEEP = 0xFFFF0000u;  // (0, 0, 255)
const u32 TRAIL_DARK = 0xFF800000u; // (0, 0, 128)
const f32 NONE = 1e30f;             // a blank cell of the swing table
const f32 DEG = 57.2958f;

// One step of a swing table: aim target (a, b), pivot (f, g), blade length c,
// frames j, easing divisor; blank cells keep the member.
struct sword_step_t {
  f32 a, b, f, g, c, frames, speed;
  bool back_to_rest;
};

const sword_step_t SWING[2][STEPS] = {
    {{430, 200, 460, 240, 300, NONE, NONE, false},
     {542, 80, 340, 240, 600, 8, 3, false},
     {-200, 360, 240, 240, -10, 33, 9, false},
     {NONE, NONE, NONE, NONE, 300, NONE, NONE, true}},
    {{430, 200, 460, 240, NONE, NONE, NONE, false},
     {-200, 300, 480, 130, NONE, 6, NONE, false},
     {682, 50, 300, 230, NONE, 28, NONE, false},
     {NONE, NONE, NONE, NONE, NONE, NONE, NONE, true}},
};

void set_if(f32& member, f32 cell) {
  if (cell != NONE) member = cell;
}

struct pt_t {
  f32 x, y;
};
pt_t operator+(pt_t p, pt_t q) { return {p.x + q.x, p.y + q.y}; }
pt_t operator-(pt_t p, pt_t q) { return {p.x - q.x, p.y - q.y}; }
pt_t operator*(f32 s, pt_t p) { return {s * p.x, s * p.y}; }
pt_t unit(f32 angle) { return {cosf(angle), sinf(angle)}; }

// Degrees of the direction from `from` toward `to`.
f32 edge_angle(pt_t from, pt_t to) { return atan2f(to.y - from.y, to.x - from.x) * 57.28f; }

// The swing table's targets for the current step, then its countdown.
void swing_table() {
  if (ss_servo_level == 0) ss_sword_ease = 9;
  if (ss_sword_step_frames == 0) {
    const sword_step_t& s = SWING[ss_sword_table & 1][ss_sword_step & 3];
    set_if(ss_sword_aim_target_x, s.a);
    set_if(ss_sword_aim_target_y, s.b);
    set_if(ss_sword_pivot_x, s.f);
    set_if(ss_sword_pivot_y, s.g);
    set_if(ss_sword_length_target, s.c);
    if (s.frames != NONE) ss_sword_step_frames = (i32)s.frames;
    set_if(ss_sword_ease, s.speed);
    if (s.back_to_rest) ss_sword_step = 0;
  } else if (ss_servo_level == 0) {
    ss_sword_step_frames -= 1;
    if (ss_sword_step_frames == 0) ss_sword_step += 1;
  }
}

void swing_start() {
  if (ss_dodge_left != 0 || ss_dodge_right != 0) return;
  if (!(ss_punch_right > 0 || ss_punch_left > 0) || ss_sword_step != 0) return;
  const f32 dx = ss_sword_aim_x - ss_sword_aim_target_x, dy = ss_sword_aim_y - ss_sword_aim_target_y;
  if (sqrtf(dx * dx + dy * dy) < 3) ss_sword_step = 1, ss_sword_table = 0;  // only once the aim has settled
}

// A divisor of 0 (only a damaged state holds one) leaves the aim and length where they are.
void ease() {
  const bool easing = ss_servo_level == 0 && ss_sword_ease != 0;
  if (easing) {
    ss_sword_aim_x += (ss_sword_aim_target_x - ss_sword_aim_x) / ss_sword_ease;
    ss_sword_aim_y += (ss_sword_aim_target_y - ss_sword_aim_y) / ss_sword_ease;
  }
  ss_sword_aim_copy_x = ss_sword_aim_x;
  ss_sword_aim_copy_y = ss_sword_aim_y;
  if (easing) ss_sword_length += (ss_sword_length_target - ss_sword_length) / ss_sword_ease;
}

// The blade turns a quarter of the way toward the aim; the remainder keeps
// its sign, so a turn past -3.14 goes the long way round.
void turn_blade() {
  const f32 target = atan2f(ss_sword_aim_y - ss_sword_pivot_y, ss_sword_aim_x - ss_sword_pivot_x);
  ss_sword_angle += (fmodf(target - ss_sword_angle + 3.14f, 6.28f) - 3.14f) * 0.25f;
}

// The hand's offset from the aim point: sway with walking and power, the
// height of a jump, the boss's tremor; pushes the camera during a swing.
pt_t sway() {
  const f32 tick = (f32)s_game.frame;
  const f32 dx = (240 - ss_sword_aim_x) * 0.125f;
  if (ss_sword_step > 0) s_mcam[0].x -= dx * 1.2f + 40;
  f32 oy = 60, ox = dx;
  if (ss_fp_up != 0) oy = 60 + 30 * cosf(tick * 0.125f), ox = dx + 10 * sinf(tick * 0.0625f);
  if (ss_fp_down != 0) oy = 60 + 15 * cosf(tick * 0.125f), ox = ox + 5 * sinf(tick * 0.0625f);
  if (ss_powered && ss_fp_up != 0) oy = 60 + 30 * cosf(tick * 0.25f), ox = ox + 10 * sinf(tick * 0.125f);
  oy -= fabsf(s_trovak[0].z) * 0.8f;
  ox *= 2.5f;
  if (ss_boss_slot >= 0 && ss_boss_slot < MOBJ_CAPACITY && s_mobj[ss_boss_slot].state == BOSS_STATE_TREMBLING) {
    const f32 d = fabsf(s_mcam[mcam_active_index()].y - s_mobj[ss_boss_slot].y);
    const f32 w = d < 1500 ? 1 - d / 1500 : 0;
    const f32 r1 = game_randf();
    const f32 r2 = game_randf();
    ox += (40 * r1 - 20) * w;
    oy += (40 * r2 - 20) * w;
  }
  return {ox + 80, oy};
}

struct blade_t {
  pt_t p, c1, c2, t1, m1, e1, e2, d1, d2, t2, f1, f2;
};

blade_t blade_at(pt_t p) {
  const f32 s1 = game_randf();
  const f32 s2 = game_randf();
  const f32 th = ss_sword_angle, k = ss_sword_length;
  blade_t b;
  b.p = p;
  const f32 g1 = 1 + 0.05f * s1;
  b.c1 = p + 30 * g1 * unit(th - 1.57f);
  b.c2 = p + 30 * g1 * unit(th + 1.57f);
  const f32 g1s = 0.916f * g1;
  b.t1 = p + k * g1s * unit(th);
  b.m1 = p + 0.8f * k * g1s * unit(th);
  b.e1 = b.c1 + 0.94f * k * g1s * unit(th + 0.08f);
  b.e2 = b.c2 + 0.94f * k * g1s * unit(th - 0.08f);
  const f32 g2 = (1.24f + 0.03f * s2) * g1s;
  b.d1 = p + 30 * g2 * unit(th - 1.57f);
  b.d2 = p + 30 * g2 * unit(th + 1.57f);
  const f32 g2s = 0.83f * g2;
  b.t2 = p + k * g2s * unit(th);
  b.f1 = b.d1 + 0.94f * k * g2s * unit(th + 0.08f);
  b.f2 = b.d2 + 0.94f * k * g2s * unit(th - 0.08f);
  return b;
}

void sprite_at(const char* name, u16 material, u16 depth, pt_t at, f32 px, f32 py, f32 angle, f32 scale, u8 hflip,
               u32 colour) {
  ss_draw_screen_sprite_ex(QUEUE, ss_sprite_bank, (i32)sprite_bank_find(ss_sprite_bank, name), material, depth, at.x,
                           at.y, px, py, angle, scale, scale, hflip, 0, colour);
}

// The hand three times: itself, then two glowing silhouettes behind it.
void hand(const blade_t& b) {
  const f32 angle = ss_sword_angle * DEG + 127;
  const f32 r_outer = game_randf();
  const f32 r_inner = game_randf();
  const char* name = "colossar/lfist_04_redraw_3";
  sprite_at(name, SPRITE_MATERIAL, 15, b.p, 150.985f, 170.776f, angle, 0.99913f, 0, WHITE);
  sprite_at(name, SOLID_MATERIAL, 346, b.p, 150.985f, 170.776f, angle, (1.08f + 0.04f * r_outer) * 0.99913f, 0,
            GLOW_PALE);
  sprite_at(name, SOLID_MATERIAL, 345, b.p, 150.985f, 170.776f, angle, (1.04f + 0.02f * r_inner) * 0.99913f, 0,
            GLOW);
}

void arm(const blade_t& b) {
  const f32 phi = (f32)(ss_sword_angle + 3.14);
  const pt_t upper = {b.p.x + 70 * cosf(phi) + 30, b.p.y + 90 * sinf(phi) - 40};
  sprite_at("colossar/lfist_01", SPRITE_MATERIAL, 14, upper, 39.3f, 49.2f, phi * 0.6f * DEG, 0.84f, 1, WHITE);
  const f32 phi2 = (f32)(phi + 0.15);
  const f32 psi = phi2 - 0.5f;
  const pt_t lower = {b.p.x + 110 * cosf(psi) + 140, b.p.y + 150 * sinf(psi) - 60};
  sprite_at("colossar/lfist_02", SPRITE_MATERIAL, 13, lower, 31.3f, 37.5f, phi2 * 0.6f * DEG - 28, 0.84f, 1, WHITE);
}

void burst_between(fx_burst_desc_t& d, pt_t origin, pt_t target) {
  d.start_x = (i32)origin.x, d.start_y = (i32)origin.y;
  d.target_x = (i32)target.x, d.target_y = (i32)target.y;
  d.heading = atan2f(origin.y - target.y, origin.x - target.x) * 57.28f + 180;
}

// A shower of sparks off a point of the blade's edge from `from` toward `to`;
// `turn` is where the half-circle of directions starts, relative to the edge.
void edge_burst(fx_burst_desc_t& d, pt_t from, pt_t to, f32 v, f32 turn) {
  const pt_t origin = from + v * (to - from);
  d.start_x = (i32)origin.x, d.start_y = (i32)origin.y;
  d.target_x = d.target_y = (i32)FX_BURST_NO_TARGET;
  const f32 r = game_randf();
  d.heading = edge_angle(from, to) + 180 * r + turn;
  const i32 count = 1 + game_rand() % 20;
  d.segment_count = (u32)count;
  d.segment_length = (f32)(1 + game_rand() % 8);
  const f32 r2 = game_randf();
  d.jaggedness = 0.2f + 0.8f * r2;
  d.width = (f32)(1 + game_rand() % 3);
  d.start_taper = 4;
  d.end_taper = count / 2;
  fx_burst_spawn(QUEUE, SPRITE_MATERIAL, SPARK_DEPTH, &d);
}

void sparks(const blade_t& b) {
  const f32 tick = (f32)s_game.frame;
  fx_burst_desc_t d;
  fx_burst_desc_defaults(&d);

  const f32 u = 0.5f + 0.4f * cosf(tick / 40);
  burst_between(d, b.p + ss_sword_length * u * unit(ss_sword_angle), {240 + 240 * sinf(tick / 40), -100});
  d.segment_count = 100;
  d.segment_length = 12;
  d.jaggedness = 0.4f;
  d.width = (f32)(1 + game_rand() % 3);
  d.core_colour = WHITE, d.glow_colour_1 = GLOW, d.glow_colour_2 = GLOW_DEEP;
  d.start_taper = 20;
  d.delay = 2;
  d.fade = 0;
  fx_burst_spawn(QUEUE, SPRITE_MATERIAL, SPARK_DEPTH, &d);

  burst_between(d, b.m1, b.c2);
  d.segment_count = 80;
  d.segment_length = 8;
  d.jaggedness = 0.03f;
  d.width = (f32)(3 + game_rand() % 3);
  fx_burst_spawn(QUEUE, SPRITE_MATERIAL, SPARK_DEPTH, &d);

  burst_between(d, b.m1, b.c1);
  fx_burst_spawn(QUEUE, SPRITE_MATERIAL, SPARK_DEPTH, &d);

  const f32 v = 0.5f + 0.42f * sinf(tick / 120);
  edge_burst(d, b.c2, b.e2, v, 0);
  edge_burst(d, b.c1, b.e1, v, -180);
}

void quad(pt_t a, pt_t b, pt_t c, pt_t e, u32 colour, u16 depth) {
  const vertex2d_t v[4] = {{a.x, a.y, 0, 0, 1, colour},
                           {b.x, b.y, 0, 1, 1, colour},
                           {c.x, c.y, 0, 1, 0, colour},
                           {e.x, e.y, 0, 0, 0, colour}};
  draw_quad_corners(QUEUE, SPRITE_MATERIAL, depth, v, 4, colour);
}

// The blade and its glow, and the two quads sweeping where it was in the last two frames.
void blade_draw(const blade_t& b) {
  const pt_t last_c2 = {ss_sword_base_x, ss_sword_base_y}, last_t1 = {ss_sword_tip_x, ss_sword_tip_y};
  const pt_t prev_c2 = {ss_sword_base_prev_x, ss_sword_base_prev_y};
  const pt_t prev_t1 = {ss_sword_tip_prev_x, ss_sword_tip_prev_y};
  quad(b.c1, b.c2, b.t1, b.e1, WHITE, 51);
  quad(b.c1, b.c2, b.e2, b.e1, WHITE, 51);
  quad(b.d1, b.d2, b.t2, b.f1, GLOW, 71);
  quad(b.d1, b.d2, b.f2, b.t2, GLOW, 71);
  quad(b.c2, last_c2, last_t1, b.e1, GLOW_PALE, 52);
  quad(last_c2, prev_c2, prev_t1, last_t1, TRAIL_DARK, 53);

  ss_sword_tip_prev_x = ss_sword_tip_x, ss_sword_tip_prev_y = ss_sword_tip_y;
  ss_sword_base_prev_x = ss_sword_base_x, ss_sword_base_prev_y = ss_sword_base_y;
  ss_sword_tip_x = b.t1.x, ss_sword_tip_y = b.t1.y;
  ss_sword_base_x = b.c2.x, ss_sword_base_y = b.c2.y;
}

}  // namespace

void ss_power_sword_update() {
  swing_table();
  swing_start();
  ease();
  turn_blade();
  const pt_t offset = sway();
  const blade_t b = blade_at(pt_t{ss_sword_aim_x, ss_sword_aim_y} + offset);
  hand(b);
  arm(b);
  sparks(b);
  blade_draw(b);
  if (ss_servo_level == 0) {
    ss_sword_aim_slow_x += (ss_sword_aim_copy_x - ss_sword_aim_slow_x) / 22;
    ss_sword_aim_slow_y += (ss_sword_aim_copy_y - ss_sword_aim_slow_y) / 22;
  }
}
