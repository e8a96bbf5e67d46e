// The chase boss of the motorbike city: the starter (7) that releases the
// boss after 600 frames; the crab taxi (8) that races ahead of the bikes,
// swerves, drops bombs, shoves bikes, runs the road's bends, the traffic and
// the clock, loses its meter to shots and rams and breaks down for 600 frames
// before the stage ends; the barrier manager (13) and the barriers (12) that
// crash bikes riding into them and reward bikes jumping them.
//
// The record's words data0..data10 are misc1..misc4, fmisc1..fmisc3 and
// misc5..misc8. The boss keeps the opening countdown in data0 (misc1), its
// frames since set-up in data1 (misc2), the pulled-back mark in data2
// (misc3), the hits since the last burst in data3 (misc4), its drawn track
// position in data4 (fmisc1), the bend holds in data5 and data6 (fmisc2,
// fmisc3), the weave in data7 (misc5), the hit flash in data8 (misc6), the
// bend states in data9 and data10 (misc7, misc8) and the active camera's
// track position at set-up in vx. The chase lead L is the mode's
// ss_boss_y, its boost ss_boss_track and the last frame's camera Y
// ss_boss_param.
#include <math.h>
#include <stdio.h>

#include "cutscene/cutscene.h"
#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "hud/hud.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "state/time_format.h"
#include "vehicle/bullets.h"
#include "vehicle/fx_sprites.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/screen_draw.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_effects.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

// The TYPE_ values go to mobj_spawn and are compared with a record's type, so they must match the
// object type numbers. BREAKDOWN_FRAMES is timed by the boss's meter itself: tz starts at 100,
// means beaten at 0, and runs on down to -600 at one a frame.
enum : i32 {
  TYPE_CAR_01 = 4,
  TYPE_CAR_GRELL = 5,
  TYPE_DROMBLE = 8,
  TYPE_DROMBLE_BOMB = 9,
  TYPE_DROMBLE_BOMB_2 = 10,
  TYPE_DROMBLE_SLAB = 12,
  TYPE_SLAB_MANAGER = 13,
  TYPE_CAR_TIRE = 39,
  TYPE_BOSS_EXPLOSION_PARTICLE = 222,
  TYPE_OIL_TRUCK = 228,
  TYPE_VTRIKE_SCORE = 234,
  RELEASE_AFTER = 600,
  BREAKDOWN_FRAMES = 600,
  BOSS_VOICE = 29,  // the voice table's entry of the boss's lines
  FINISH_HOLD = 120,
  TEXT_FONT = 13,
  RAM_POINTS = 500,
  SHOT_POINTS = 300,
  POWER_POINTS = 600,
  CAMERA_PACE = 4,  // the camera record whose y holds the bike camera's step along the track, negative forward
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 BLACK = 0xFF000000u;
const u32 GREY = 0xFF808080u;

f32 clampf(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// The chase reads several camera records that need not be the same one: this one for the lead,
// bombs, barriers and target marker, active_cam for traffic, shoving and the beam, and
// s_mcam[camera] for the boss's own motion. Swapping them changes the distances being measured.
const mcam_t& script_cam() { return s_mcam[ss_active_cam_index]; }
const mcam_t& active_cam() { return s_mcam[mcam_active_index()]; }

// Frame k counts on from the named sprite, so a run's frames must stand one after another in the
// bank. A missing name stays -1 rather than becoming -1 + k, which could be some other sprite's
// index.
i32 sprite(const char* name, i32 k = 0) {
  const i32 first = ss_sprite_cached(ss_sprite_bank, name);
  return first < 0 ? -1 : first + k;
}

// True once in n calls on average; n must not be 0. It draws a random number, so its place in a
// chain of && decides whether later draws shift.
bool chance(i32 n) { return game_rand() % n == 0; }

// The boss's lines share one voice entry, so a new line cuts off the one still playing instead of
// overlapping it.
void boss_voice(const char* name) {
  sound_stop(ss_loop_voices[BOSS_VOICE]);
  ss_loop_voices[BOSS_VOICE] = sound_play(sound_find(name), nullptr);
}

void explosion(i32 type, f32 x, f32 y, f32 z, f32 vz, f32 strength) {
  bullet_fire(type, 0, x, y, z, 0, 0, vz, strength, -1);
}

void tyre(f32 x, f32 y, f32 z, f32 vy) {
  const i32 t = mobj_spawn(TYPE_CAR_TIRE, 0, x, y, z, 0, vy, 0, 0);
  if (t < 0) return;
  s_mobj[t].fmisc2 = 1.0f;
  if (s_mobj[t].vy < 0) s_mobj[t].vy = -2 + 4 * game_randf();
}

// Height is negative upwards, so z below -4 means in the air. The second half of s_trovak holds
// each bike's companion record at k + TROVAK_SLOTS, whose y_offset must also have settled. With no
// active bike the answer is true.
bool all_bikes_grounded() {
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    const trovak_t& t = s_trovak[k];
    if (t.active && (t.z < -4 || fabsf(s_trovak[k + TROVAK_SLOTS].y_offset) > 0.5f)) return false;
  }
  return true;
}

// The active riders whose player is not out, at least one: a shot after the
// last rider has gone still divides by a count.
i32 riders_in() {
  i32 n = 0;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) n += s_trovak[k].active && !ss_player_is_out(k);
  return n < 1 ? 1 : n;
}

// One axis of the road's bend machine: state (> 0 resting, -1/-3 bending
// away, -2/-4 coming back), the hold frames and the bend value.
void bend_machine(i32& state, f32& hold, f32& bend, f32 out_step, f32 low, f32 high, f32 hold_base, f32 hold_span,
                  f32 rest_low, i32 rest_low_span, i32 rest_high_span) {
  // A positive state counts the rest down one a frame. On reaching 0 it draws the hold and picks a
  // direction in the same frame, so 0 is never left behind for the switch below to see.
  if (state > 0) {
    state -= 1;
    if (state == 0) {
      hold = hold_base + hold_span * game_randf();
      state = chance(2) ? -1 : -3;
    }
    return;
  }
  switch (state) {
    case -1:
      if (bend > low) {
        // The clamp lands the bend exactly on the limit, which is what lets the next frame fall
        // through to the hold. With the horizontal settings, 0 to -200 at 0.25 a frame takes 800
        // frames, the hold 240 to 740, and the way back another 800.
        bend = fmaxf(low, bend - out_step);
      } else if (hold >= 0) {
        hold -= 1;
      } else {
        state = -2;
      }
      break;
    case -2:
      bend += 0.25f;
      if (bend >= 0) {
        bend = 0;
        state = (i32)rest_low + game_rand() % rest_low_span;
      }
      break;
    case -3:
      if (bend < high) {
        bend = fminf(high, bend + out_step);
      } else if (hold >= 0) {
        hold -= 1;
      } else {
        state = -4;
      }
      break;
    case -4:
      bend -= 0.25f;
      if (bend <= 0) {
        bend = 0;
        state = (i32)rest_low + game_rand() % rest_high_span;
      }
      break;
    default:
      state = 1;  // a damaged state rests a frame
      break;
  }
}

void chase_traffic(mobj_t& m) {
  m.misc2 += 1;
  const f32 act_y = active_cam().y;
  // The spawn interval shrinks as the chase goes on: 45 frames at misc2 = 600, 35 at 2000, and 5
  // from 6200 onwards. The floor also keeps the divisor of the modulo below from reaching zero or
  // going negative.
  i32 n = 45 - (m.misc2 - 600) / 140;
  if (n < 5) n = 5;
  const u32 f = s_game.frame;
  if (m.misc2 > 600 && f % (u32)n == 0 && chance(3) && ss_freeze == 0 && !ss_flag_crystal_run) {
    // The track runs towards negative y, so this car appears at the far edge of view on the left,
    // while the next one starts 100 behind the camera on the right. Each has its own roll, so one,
    // both or neither may come.
    if (chance(4)) mobj_spawn(TYPE_CAR_01, 0, -400 + 320 * game_randf(), act_y - ss_draw_distance, 3, 0, 0, 0, 0);
    if (chance(4)) mobj_spawn(TYPE_CAR_01, 0, 80 + 300 * game_randf(), act_y + 100, 3, 0, 0, 0, 0);
  }
  // vx holds the camera's position at the boss's set-up, not a speed: no truck comes until the
  // chase has covered 35000 units.
  if (f % 400 == 0 && chance(3) && fabsf(act_y - m.vx) > 35000) {
    const f32 r = game_randf();
    mobj_spawn(TYPE_OIL_TRUCK, 35, -400 + 800 * r, trovak_front_pos().y - ss_draw_distance, 20, 0, 0, 0, 0);
  }
}

void chase_clock() {
  if (results_active()) return;
  char text[32];
  // The frame count is unsigned; it is capped before the cast so that a huge value can't turn into
  // a negative time.
  time_format_frames(s_game_time > 0x7FFFFFFFu ? 0x7FFFFFFF : (i32)s_game_time, text, sizeof text);
  ss_draw_centred_text(TEXT_FONT, text, 472, 249, 1, 1, WHITE, 1, 19);
  ss_draw_centred_text(TEXT_FONT, text, 472, 249, 1, 1, BLACK, 1, 20);
}

// The boss's lead on the bikes grows with their speed, height and the bend,
// and with the camera's slowing below the bikes' cruising pace: riders that
// fall back see the boss pull away.
void lead(mobj_t& m) {
  f32 s = 0, h = 0;
  i32 n = 0;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    if (!s_trovak[k].active) continue;
    s += fabsf(s_trovak[k].vx);
    h += s_trovak[k].z / 8;
    ++n;
  }
  if (n > 0) s /= (f32)n, h /= (f32)n;
  if (m.tz > 0) {
    // tr is the burst that boss_shots sets to 50 on every sixth hit. Adding it before the 0.96
    // decay yields 50 + 48 + 46.08 and so on, about 1250 units of lead in total if the boss is not
    // beaten meanwhile.
    ss_boss_y += 2 * s + h + fabsf(script_cam().hbend) / 56 + m.tr;
    m.tr *= 0.96f;
  }
  const f32 camera_speed = s_mcam[CAMERA_PACE].y;
  // A camera step of -14 or faster adds nothing. At -10 the boss gains 6 a frame, and with the
  // camera at a standstill 26.
  if (camera_speed > -14) ss_boss_y += 2 * fabsf(camera_speed + 13);
  ss_boss_y += ss_boss_track;
  ss_boss_track *= 0.991f;
}

// The angle behind the claws' position, shared by boss_draw and knock_cars so that the reach that
// knocks cars moves with the claws on screen.
f32 claw_angle(const mobj_t& m, f32 yd, f32 roll) { return atan2f(fabsf(yd) - 80, m.tx - 48) + roll; }

void boss_draw(const mobj_t& m, f32 yd, f32 roll, u32 tint) {
  const u32 f = s_game.frame;
  // The integer division turns the cosine into steps: b takes only -8, -4, 0, 4 or 8 and b2 only
  // -4, 0 or 4, so the body pulses in jerks instead of gliding.
  const i32 b = 4 * (fx_trunc(10 * cosf((f32)f / 2)) / 4);
  const i32 b2 = 4 * (fx_trunc(4 * cosf((f32)f / 2)) / 3);
  const i32 bank = ss_sprite_bank;
  const i32 body = sprite("bosses/dromble/dromble_01");
  ss_draw_scaled_sprite(bank, body, 1, roll, m.tx, yd, m.z - 4, 165, 1.25f * (194 + (f32)b), 320,
                        1.25f * (256 + (f32)b), tint, 12, 0, 0, 0);
  ss_draw_scaled_sprite(bank, body < 0 ? -1 : body + 1, 1, roll, m.tx, yd - 6, m.z - 4, 165, 1.25f * (194 + (f32)b2),
                        320, 1.25f * (256 + (f32)b2), tint, 12, 0, 0, 0);
  ss_draw_scaled_sprite(bank, ss_fx_sprite(FX_CIRCLE), 1, 0, m.tx, yd - 1, -5, 65, 10, 130, 20, ss_shadow_color,
                        SS_EFFECT_FOG, 0, 0, 0);
  // The beam brightens with the distance of m.y ahead of the camera and is full from 1020 units
  // on. The same value fills all four bytes, so colour and alpha fade together.
  const i32 c = (i32)clampf((active_cam().y - m.y) / 4, 0, 255);
  const u32 beam = (u32)c | (u32)c << 8 | (u32)c << 16 | (u32)c << 24;
  ss_draw_scaled_sprite(bank, sprite("vfx/green_beam"), 1, 0, m.tx, yd - 8, m.z - 4, 80, 8000, 160, 8000, beam, 3, 0,
                        0, -2);
  const f32 a = claw_angle(m, yd, roll);
  const f32 q = (f32)(fx_trunc(100 * sinf((f32)f / 4)) / 8) / 20;
  const i32 claw = sprite("bosses/dromble/dromble_03");
  for (i32 side = 0; side < 2; ++side) {
    const f32 x = m.tx - 121.2f * cosf(a) + (side == 0 ? -38.4f : 38.4f);
    ss_draw_scaled_sprite(bank, claw, 1, q, x, yd - 3, m.z - 92.4f, 67.2f, 64.8f, 96, 96, WHITE, 12, (u8)side, 0, 0);
  }
}

// Plain contacts shove a bike aside; a boosting bike rams the boss.
void shove_bikes(mobj_t& m, f32 yd) {
  const f32 act_y = active_cam().y;
  if (!(act_y - ss_draw_distance / 2 < yd && yd < act_y + 80)) return;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& b = s_trovak[k];
    trovak_t& companion = s_trovak[k + TROVAK_SLOTS];
    if (!b.active) continue;
    // A bike's place on the track is the sum of its own y, its ride-in offset and its companion's
    // offset; comparing b.y alone would miss bikes that are displaced. The barriers use the same
    // sum.
    const f32 p = b.y + b.fmisc1 + companion.y_offset;
    const bool near = fabsf(b.x - m.tx) < 95 && fabsf(p - yd) < 140;
    const bool right = b.x >= m.tx;
    // A ram needs a dodge speed above 1 and no hit flash. The flash thus doubles as a pause: after
    // a ram or a shot sets it to 6, further contacts only shove until it has counted down, and
    // this includes other bikes later in the same loop.
    if (fabsf(companion.dodge_velocity) <= 1 || m.misc6 != 0) {
      if (!near) continue;
      // The push along the track points away from the boss and grows with the offset: a bike 70
      // units behind its centre gets 10, one near the edge of the 140 range almost 20.
      b.vy = (p - yd) / 140 * 20;
      b.vx = right ? 20.0f : -20.0f;
      // The boss recoils to the side opposite the bike. r is added to its sideways position each
      // frame and fades slowly, while the change to misc5 jolts the phase of its weave by -3 to 2
      // frames.
      m.r = right ? -30 * game_randf() : 30 * game_randf();
      m.misc5 += game_rand() % 6 - 3;
    } else if (p < act_y && near) {
      m.misc6 = 6;
      hud_boss_bar_flash();
      // Twenty rams would empty a full meter. Hits still count once it is below 0, where they
      // shorten the breakdown.
      m.tz -= 5;
      // Only the sign changes: dodge and sideways speed keep their size but are turned away from
      // the boss, so the bike bounces off instead of passing through.
      companion.dodge_velocity = right ? fabsf(companion.dodge_velocity) : -fabsf(companion.dodge_velocity);
      b.vx = right ? fabsf(b.vx) : -fabsf(b.vx);
      m.r = right ? -30 * game_randf() : 30 * game_randf();
      m.misc5 += game_rand() % 6 - 3;
      for (i32 i = 0; i < 6; ++i) tyre(m.x, m.y - 25, m.z, 0);
      ss_add_score(k, RAM_POINTS);
      mobj_spawn(TYPE_VTRIKE_SCORE, k, m.tx, yd - 50, -120, 0, 0.85f * (b.y - b.prev_y), 0, 4.0f);
    }
  }
}

void boss_shots(mobj_t& m, f32 yd) {
  if (!mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.tx, yd, -64, 80, 90, 110, 0)) return;
  hud_boss_bar_flash();
  sound_play(sound_find("sfx_dromble_horn"), nullptr);
  m.r = -30 + 60 * game_randf();
  m.misc5 += game_rand() % 6 - 3;
  m.misc4 += 1;
  // The sixth hit since the last burst resets the count and makes the boss surge ahead through
  // lead().
  if (m.misc4 > 5) {
    m.misc4 = 0;
    m.tr = 50;
  }
  explosion(BULLET_EXPLOSION, ss_hit_x, ss_hit_y + 3, ss_hit_z, -12, 1.0f);
  sound_play(sound_find("sfx_dromble_hit"), nullptr);
  tyre(m.tx, yd, -10, 0);
  // The motion step subtracts vz from y and then keeps three quarters of it, so one hit throws the
  // boss about 136 units forward in all (34 / 0.25).
  m.vz += 34;
  m.vr = 0.25f + 0.25f * game_randf();
  m.misc6 = 6;
  // Shots without a valid player as owner still hurt the boss, but score nothing and must not
  // index the player tables.
  const i32 player = ss_hit_owner >= 0 && ss_hit_owner < TROVAK_SLOTS ? ss_hit_owner : -1;
  if (ss_hit_damage == 1) {
    m.health -= 1;
    if (player >= 0) ss_add_score(player, POWER_POINTS);
  }
  // The damage is shared out by the riders still in: a lone rider takes 2 off per hit and needs 50
  // for a full meter, while four riders take 0.5 each.
  m.tz -= 2.0f / (f32)riders_in();
  if (player >= 0) ss_add_score(player, SHOT_POINTS);
}

// The boss hops over the barriers it meets.
void hop_slabs(mobj_t& m, f32 yd) {
  // The height decays towards the ground every frame, and each barrier in range then pulls it up
  // again, so no landing test is needed.
  if (m.z != 0) m.z *= 0.78f;
  const i32 limit = mobj_scan_limit();
  for (i32 j = 0; j < limit; ++j) {
    const mobj_t& o = s_mobj[j];
    if (o.state <= 0 || o.type != TYPE_DROMBLE_SLAB || fabsf(o.x - m.tx) >= 200 || fabsf(o.y - yd) >= 200) continue;
    const ss_point3_t p0 = {0, 0, 0}, c = {0, 0, -400}, p2 = {0, 0, 0};
    ss_point3_t out;
    // The range test above keeps the curve's parameter between 0 and 1: it is 0.5 when the barrier
    // is level with the boss. Both ends are at height 0, so the hop starts and finishes on the
    // ground.
    ss_bezier2(&out, &p0, &c, &p2, (o.y - yd + 200) / 400);
    m.z += (out.z - m.z) / 8;
  }
}

// Cars in the claws' reach are knocked away; a car coming towards the bikes is wrecked.
void knock_cars(i32 slot, const mobj_t& m, f32 yd, f32 roll) {
  const f32 cam_y = script_cam().y;
  const f32 a = claw_angle(m, yd, roll);
  const f32 px = m.tx - 121.2f * cosf(a) - 32;
  const i32 limit = mobj_scan_limit();
  for (i32 j = 0; j < limit; ++j) {
    if (j == slot) continue;
    mobj_t& o = s_mobj[j];
    if (o.state <= 0 || o.type != TYPE_CAR_01 || !(o.y < s_mcam[0].y)) continue;
    const f32 dx = o.x - px, dy = o.y - yd;
    const f32 d = sqrtf(dx * dx + dy * dy);
    if (d >= 120) continue;
    const f32 dir = atan2f(dy, dx);
    // The knock grows linearly from 0 at the edge of the reach to 420 at its centre; at 60 units
    // it is 210.
    o.tx = -3.5f * (120 - d) * cosf(dir);
    o.ty = -3.5f * (120 - d) * sinf(dir);
    sound_override_t ov;
    sound_override_init(&ov);
    ov.volume_db = math_remap_clamped(fabsf(o.y - (cam_y - 200)), 0, 2000, -5, -19);
    sound_play(sound_find("sfx_vehicle_collision"), &ov);
    // Positive vy runs against the direction of the chase. Cars going the same way as the bikes
    // are only knocked and stay alive.
    if (!(o.vy > 0)) continue;
    sound_play(sound_find("sfx_scaler_car_explode"), nullptr);
    for (i32 kind = 0; kind < 2; ++kind) {
      for (i32 i = 0; i < (kind == 0 ? 4 : 6); ++i) {
        const i32 t = mobj_spawn(TYPE_CAR_TIRE, 0, o.x, o.y - 25, o.z, 0, o.vy, 0, 0);
        if (t < 0) break;
        s_mobj[t].fmisc2 = (f32)kind;
        if (s_mobj[t].vy < 0) s_mobj[t].vy = kind == 0 ? 1.0f : -2 + 4 * game_randf();
      }
    }
    // o refers to the slot itself, so its values are copied out before mobj_clear; the effects
    // spawned afterwards may even take that slot.
    const f32 cx = o.x, cy = o.y, cz = o.z, cvy = o.vy;
    mobj_clear(j);
    explosion(BULLET_EXPLOSION_LARGE, cx, cy - 30, -20, 0, 1.0f);
    if (cy > cam_y - ss_draw_distance / 2) mobj_spawn_n(3, TYPE_CAR_GRELL, 0, cx, cy - 25, cz, 0, cvy, 0, 0);
  }
}

void boss_bar(const mobj_t& m) {
  // The meter is scaled to a bar 200 wide, so tz = 40 gives 80. The icons below go away once tz is
  // down to 0.5.
  const f32 value = m.tz / 100 * 200;
  ss_boss_health_bar(200, 0, value, 250, 23, 0);
  if (!(value > 1)) return;
  const i32 icon = sprite("HUD/00a_icon");
  const u32 blink = 0xFF0000FFu | (u32)(s_game.frame % 12) << 8;
  ss_draw_screen_sprite(4, ss_sprite_bank, icon, 1, 19, 240, 250, 0, 1, 1, 0, 0, blink);
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    if (!s_trovak[k].active || icon < 0) continue;
    const i32 colour = ss_colour_index(player_get_color(k));
    ss_draw_screen_sprite(4, ss_sprite_bank, icon + 2 + colour, 1, 19, 264 + 16 * (f32)k, 250, 0, 1, 1, 0, 0, WHITE);
  }
}

void target_marker(const mobj_t& m, f32 yd) {
  const f32 cam_y = script_cam().y;
  // The line and target label need the boss at least 800 ahead with health left. If either fails,
  // the blinking indicator takes over while the meter lasts, so a boss without health shows it at
  // any distance. It blinks in a 20-frame cycle, hidden for 8 and shown for 12.
  if (yd <= cam_y - 800 && m.health > 0 && m.tz > 0) {
    const i32 cam = ss_active_cam_index;
    const mcam_projection_t a = mcam_project(cam, m.tx, yd, m.z - 280, 0);
    const mcam_projection_t b = mcam_project(cam, m.tx, yd, m.z - 480, 0);
    if (!mcam_scale_drawable(a.scale) || !mcam_scale_drawable(b.scale)) return;
    draw_line(4, 1, 32, a.sx, a.sy, b.sx, b.sy, 1, WHITE);
    draw_line(4, 1, 32, b.sx, b.sy, b.sx + 24, b.sy, 1, WHITE);
    const i32 t = sprite("tb_target");
    ss_draw_screen_sprite_ex(4, ss_sprite_bank, t, 1, 33, b.sx, b.sy + 1, 0, 7, 0, 1, 1, 0, 0, BLACK);
    ss_draw_screen_sprite_ex(4, ss_sprite_bank, t, 1, 32, b.sx, b.sy, 0, 7, 0, 1, 1, 0, 0, WHITE);
  } else if (m.tz > 0 && (s_game.frame / 2) % 10 >= 4) {
    ss_draw_hit_indicator(m.tx, yd, m.z - 180 - 1.2f * (20 - 10 * sinf((f32)s_game.frame / 3)), 0);
  }
}

}  // namespace

// Counts its own frames and spawns the boss at the far edge of view on the 601st, then clears
// itself. Until then it holds ss_boss_slot, which the boss claims on its first run.
MOBJ_BEHAVIOUR(mobj_dromble_init) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  ss_boss_slot = slot;
  if (m.state == 1) {
    m.misc5 = 0;
    m.state = 2;
  }
  m.misc5 += 1;
  if (m.misc5 > RELEASE_AFTER) {
    const mcam_t& cam = script_cam();
    mobj_spawn(TYPE_DROMBLE, 5, cam.x, cam.y - ss_draw_distance, 0, 0, 0, 0, 0);
    mobj_clear(slot);
  }
  return true;
}

// The boss's record and its picture are apart: m.y trails the camera, and the boss is drawn and
// hit at yd = m.y - m.ty, where ty eases towards the lead ss_boss_y. Each frame updates the lead
// first, then the motion, then everything that tests against yd.
MOBJ_BEHAVIOUR(mobj_dromble) {
  (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = script_cam();
  const f32 act_y = active_cam().y;
  ss_boss_slot = slot;
  if (m.state == 1) {
    mobj_spawn(MOBJ_TYPE_WARNING, 0, 0, 0, 0, 0, 0, 0, 0);
    ss_flag_crystal = 0;
    ss_flag_crystal_run = 0;
    mobj_spawn(TYPE_SLAB_MANAGER, 0, 0, 0, 0, 0, 0, 0, 0);
    m.misc3 = 0;
    m.state = 2;
    m.x = m.tr = m.r = 0;
    m.misc4 = m.misc5 = m.misc6 = 0;
    m.misc7 = 180 + game_rand() % 500;
    m.misc8 = 480 + game_rand() % 500;
    m.tz = 100;
    // Lead and ty start equal, and ss_boss_param starts at the camera's y, so the first frame sees
    // neither a jump in position nor a false camera step.
    ss_boss_y = 800;
    m.ty = 800;
    ss_boss_param = cam.y;
    ss_boss_track = 0;
    ss_boss_timer = 5;
    m.misc1 = 120;
    m.misc2 = 0;
    m.vx = act_y;
  }
  chase_traffic(m);
  // The countdown waits for the go prompt to finish. The cutscene starts on its second frame and
  // the first line on the 119th; the taunts further down wait for it to reach 0.
  if (ss_go_prompt_state == 0 && m.misc1 > 0) {
    m.misc1 -= 1;
    if (m.misc1 == 118) cutscene_start("cs_ep4_dromble_0", nullptr);
    if (m.misc1 == 1) boss_voice("vo_winning_dromble");
  }
  // Neither y nor ty has moved yet, so this is where the boss stood last frame.
  const f32 yd_prev = m.y - m.ty;
  if (s_game.frame % 300 == 0 && chance(2) && m.tz > 0 && m.misc1 == 0 && cam.y < 120000 &&
      fabsf(cam.y - yd_prev) < 2000)
    boss_voice("vo_losing_dromble");
  if (ss_flag_crystal_run) s_mcam[5].z *= 0.94f;
  ss_boss_timer = 15 - (1 - m.tz / 100) * 10;
  // The stage ends only once the beaten boss has been pulled back and every bike is down, so
  // nobody is caught in mid-jump. Setting ss_flag_crystal keeps this from firing twice.
  if (m.misc3 == 1 && all_bikes_grounded() && !ss_flag_crystal && ss_team_grace == 0 && !ss_flag_crystal_run) {
    ss_flag_crystal = 1;
    ss_team_grace = FINISH_HOLD;
  }
  chase_clock();
  lead(m);
  if (!ss_flag_crystal_run) {
    mcam_t& c0 = s_mcam[0];
    bend_machine(m.misc7, m.fmisc2, c0.hbend, 0.25f, -200, 200, 240, 500, 480, 500, 500);
    bend_machine(m.misc8, m.fmisc3, c0.vbend, 0.35f, -50, 100, 120, 250, 240, 250, 300);
  }
  // Motion.
  const mcam_t& call = s_mcam[camera];
  // The cap works one way: a boss far ahead drifts back by at most 10 a frame, but one that has
  // fallen behind catches up as fast as its gap demands. The cosine term below then always carries
  // it 5 to 15 forward.
  const f32 v = fminf(10, (call.y - 400 - m.y) / 16);
  m.misc5 += 1;
  const f32 w = cosf((f32)m.misc5 / 110);
  if (m.tz > 0) m.tx += ((m.x + 256 * w) - m.tx) / 16 + m.r;
  m.r *= 0.986f;
  if (m.tz <= 0 && s_mcam[0].y - 800 < yd_prev) {
    m.y -= 20;  // beaten and near: it pulls away
    m.ty = 20;
  } else {
    m.y += v - m.vz;
    m.y -= 10 - 5 * cosf((f32)s_game.frame / 100);
  }
  m.vz *= 0.75f;
  const f32 roll = 0.12f * w + m.vr * sinf((f32)(s_game.frame / 3));
  m.vr *= 0.97f;
  if (m.tz <= 0) {
    m.ty *= 0.9f;
  } else {
    // The drawn distance closes only a hundredth of the gap to the lead per frame, which smooths
    // out bursts and sudden changes of ss_boss_y.
    m.ty += (ss_boss_y - m.ty) / 100;
  }
  const f32 yd = m.y - m.ty;
  // The camera's advance since last frame eats into the lead: 22 units forward take 10 away.
  // ss_boss_param must be refreshed after this line, or the step would always be 0.
  ss_boss_y -= (ss_boss_param - cam.y) / 2.2f;
  if (ss_boss_y < 0) ss_boss_y = 0;
  ss_boss_param = cam.y;
  const bool shaded = ss_tunnel_y - ss_tunnel_length < yd && yd < ss_tunnel_y && m.misc6 == 0;
  const u32 tint = shaded ? GREY : WHITE;
  if (m.misc6 > 0) m.misc6 -= 1;
  if (m.tz <= 0 && m.tz > -BREAKDOWN_FRAMES) {
    if (m.misc3 == 0) {
      // Draws the beaten boss in: from a lead of 800 this factor alone needs about 217 frames to
      // get below 10, which sets the mark that the stage end waits for.
      ss_boss_y *= 0.98f;
      if (ss_boss_y < 10) m.misc3 = 1;
    } else {
      m.tr = 3;
    }
    m.x += (m.tx - active_cam().x) / 64;
    m.tz -= 1;
    const u32 f = s_game.frame;
    // An explosion is tried every sixth frame. Each third one is certain and uses the plain large
    // type; the others come half the time and use the silent type.
    if (f % 6 == 0) {
      const bool big = f % 18 == 0;
      if (big || chance(2)) {
        // Both numbers are drawn before the call because C++ leaves the order in which arguments
        // are evaluated open, which could swap them between builds.
        const f32 a = game_randf(), b = game_randf();
        explosion(big ? BULLET_EXPLOSION_LARGE : BULLET_EXPLOSION_LARGE_SILENT, m.tx - 150 + 300 * a, yd - 50 + 160 * b,
                  -40, 0, 1.3f);
      }
    }
    const f32 a = 6.28f * game_randf(), d = 120 + 320 * game_randf();
    mobj_spawn(TYPE_BOSS_EXPLOSION_PARTICLE, 0, m.tx + d * cosf(a), yd - 400, d * sinf(a) - 80, 0, 0, 0, 0);
  }
  // Once the breakdown is over the boss is neither drawn nor tested against shots, but its record
  // stays and keeps running the chase.
  const bool shown = m.tz > -BREAKDOWN_FRAMES;
  if (shown) boss_draw(m, yd, roll, tint);
  shove_bikes(m, yd);
  // Close to the camera a bomb drops every 36 frames, whatever the meter says. Between 500 and
  // 1500 units the second kind comes every 88 frames, and only while the boss is unbeaten.
  if (fabsf(cam.y - yd) < 500) {
    ss_boss_timer = 55;
    if (s_game.frame % 36 == 0) mobj_spawn(TYPE_DROMBLE_BOMB, 0, m.tx, yd - 6, 0, 0, 0, 0, 0);
  } else if (fabsf(cam.y - yd) < 1500 && m.tz > 0 && s_game.frame % 88 == 0) {
    mobj_spawn(TYPE_DROMBLE_BOMB_2, 0, m.tx, yd, 0, 0, 0, 0, 0);
  }
  target_marker(m, yd);
  if (shown) boss_shots(m, yd);
  hop_slabs(m, yd);
  knock_cars(slot, m, yd, roll);
  boss_bar(m);
  m.fmisc1 = yd;
  return true;
}

// Measures the camera's travel: ty is the distance within a cycle of 34000 units, of which the
// last 4000 carry barriers, and z is the distance since the last barrier. Difficulty 0 has no
// barriers at all.
MOBJ_BEHAVIOUR(mobj_dromble_slab_manager) {
  (void)camera, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  if (difficulty == 0) {
    mobj_clear(slot);
    return true;
  }
  const f32 cam_y = script_cam().y;
  if (m.state == 1) {
    m.y = cam_y;
    m.ty = 0;
    m.state = 2;
  }
  const f32 d = m.y - cam_y;
  m.ty += d;
  if (m.ty > 30000) {
    m.z += d;
    // A convoy manager holds the barriers back until two carriers are gone; only a live one counts.
    const mobj_t& manager = *mobj_at(ss_crystal_manager_slot);
    const bool convoy = manager.state > 0 && manager.type == MOBJ_TYPE_TIME_CRYSTAL_MANAGER;
    const bool held = convoy && convoy_carriers_gone(manager) < 2;
    // One barrier per 600 units gives about six per stretch, and the remainder stays in z. The
    // distance is used up even while barriers are held, so they don't arrive in a heap afterwards.
    // The limit of 1000 bounds the loop after a huge camera jump.
    for (i32 n = 0; m.z > 600 && n < 1000; ++n) {
      m.z -= 600;
      if (!held) mobj_spawn(TYPE_DROMBLE_SLAB, 0, 0, cam_y - 5000, 0, 0, 0, 0, 0);
    }
    if (m.ty > 34000) m.ty -= 34000;
  }
  m.y = cam_y;
  return true;
}

MOBJ_BEHAVIOUR(mobj_dromble_slab) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  const f32 cam_y = script_cam().y;
  if (m.state == 1) {
    m.state = 2;
    // Picks one of four lanes: -380, -130, 120 or 370.
    m.x = -380 + 250 * (f32)(game_rand() % 4);
    m.health = 0;
    m.misc4 = 0;
    ss_boss_slot = slot;
  }
  // health is only a marker here: it makes the whoosh play once, when the barrier comes within 200
  // units of the camera.
  if (cam_y - 200 < m.y && m.health == 0) {
    m.health = 1;
    sound_play(sound_find("sfx_kx_whoosh"), nullptr);
  }
  const i32 bank = ss_sprite_bank;
  const i32 top = sprite("backgrounds/barrier_concrete3"), side = sprite("backgrounds/barrier_concrete");
  ss_draw_scaled_sprite(bank, top, 1, 0, m.x, m.y, -40, 120, 40, 240, 90, WHITE, SS_EFFECT_FOG, 0, 0, 0);
  ss_draw_scaled_sprite(bank, side, 1, 0, m.x, m.y - 6, -40, 120, 40, 240, 90, WHITE, SS_EFFECT_FOG, 0, 0, 0);
  ss_draw_scaled_sprite(bank, side, 1, 0, m.x, m.y - 12, -40, 120, 40, 240, 90, WHITE, SS_EFFECT_FOG, 0, 0, 0);
  if (mobj_hit_by_bullets(OBJ_FILTER_SHOT, m.x, m.y, -40, 120, 40, 30, 0))
    explosion(BULLET_EXPLOSION, ss_hit_x, ss_hit_y + 3, ss_hit_z, 0, 1.0f);
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& b = s_trovak[k];
    trovak_t& companion = s_trovak[k + TROVAK_SLOTS];
    if (!b.active) continue;
    const bool ground =
        !ss_flag_crystal_run && ((fabsf(b.fmisc1) < 0.0001f && fabsf(b.fmisc2) < 0.0001f) || companion.fmisc2 > 0);
    const f32 p = b.y + b.fmisc1 + companion.y_offset;
    const f32 height = b.z + companion.y_offset;
    const bool lane = fabsf(b.x - m.x) < 120 && fabsf(p - m.y) < 24;
    // A crash needs the bike in the lane, less than 40 from the barrier's height, riding on the
    // ground, and neither flashing nor invulnerable. It takes the player's health straight to 0.
    if (ss_trovak_flash[k] == 0 && b.inv == 0 && lane && fabsf(height - m.z) < 40 && ground) {
      ss_bike_flag[k] = 1;
      player_set_health(k, 0);
      b.vy = m.vy < 0 ? -5.0f : 50.0f;
      bullet_fire(BULLET_EXPLOSION_LARGE, 0, b.x, b.y, -40, 0, ss_random_quarter_turn(), 0, 1.0f, -1);
    } else if (m.misc4 == 0 && lane && fabsf(height - m.z) >= 40) {
      m.misc4 += 1;
      companion.comp += 1;
      // A jump with no window open scores 0. Further jumps made while next_fire is still at least
      // 1 score 100, 200, 300 and so on; only the value handed to the score display stops at 4.
      if (companion.next_fire < 1) companion.comp = 0;  // the first jump of a run opens the window
      ss_add_score(k, companion.comp * 100);
      mobj_spawn(TYPE_VTRIKE_SCORE, k, m.x, m.y - 50, -120, 0, (b.y - b.prev_y) / 2, 0,
                 (f32)(companion.comp < 4 ? companion.comp : 4));
      companion.next_fire = 120;
    }
  }
  if (cam_y < m.y) mobj_clear(slot);
  return true;
}
