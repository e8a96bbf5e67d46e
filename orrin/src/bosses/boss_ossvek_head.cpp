// The skeleton boss's third phase, the floating head: it sinks in from above
// the screen, drifts along a looping path and fires its eye laser along the
// screen, every fourth attack flying off and crossing the screen at the head
// of six red wave heads; a hit knocks it back stunned, and at two health
// thresholds it turns face-down and rains fireballs onto bomb markers.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/boss_common.h"
#include "bosses/boss_ossvek.h"
#include "draw/draw_calls.h"
#include "enemies/grell_common.h"
#include "fx/fx.h"
#include "fx/fx_particles.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/walkable.h"
#include "math/math_routines.h"
#include "props/props.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/state_sections.h"

// Drives the floating head through three entry points: the AI step presses virtual buttons, the
// think step moves the head and changes its state, and the frame step controls the animation, the
// laser and the level fireballs. Positions come from the game clock through hover_point and
// rain_point, so a glide blends toward a path that is already moving. In the hover and rain states
// e->phase is 1 during such a glide and 0 once on the path; 2 ends the rain. The main head and its
// followers share the wave state and are told apart by fragile.
u8 s_ossvek_warning_played;

namespace {

const f32 k_pi = 3.14159265f;
const u32 k_red = 0xFF0000FFu;
const u32 k_white = 0xFFFFFFFFu;
const u32 k_wave_layer = 14;
const f32 k_wave_offsets[6] = {25.0f, 50.0f, 75.0f, -25.0f, -50.0f, -75.0f};

f32 seconds() { return (f32)s_game.frame / 60.0f; }

// The walkable band at the camera x, nearer edge first.
void band(f32* top, f32* bottom) {
  walkable_depth_range_at(camera_x(), top, bottom);
  // The range can arrive in either order; after the swap top is the smaller depth, which keeps
  // band_half_depth from going negative.
  if (*top > *bottom) {
    f32 t = *top;
    *top = *bottom;
    *bottom = t;
  }
}

// The middle and half-width of the band the head drifts in: from top + 25 to bottom - 10.
void drift_band(f32* middle, f32* half) {
  // A band of 120 to 240 is trimmed to 145 and 230, giving a middle of 187.5 and a half-width of
  // 42.5.
  f32 top, bottom;
  band(&top, &bottom);
  *middle = ((top + 25.0f) + (bottom - 10.0f)) * 0.5f;
  *half = ((bottom - 10.0f) - (top + 25.0f)) * 0.5f;
}

f32 band_middle_depth() {
  f32 top, bottom;
  band(&top, &bottom);
  return (top + bottom) * 0.5f;
}

f32 band_half_depth() {
  f32 top, bottom;
  band(&top, &bottom);
  return (bottom - top) * 0.5f;
}

// The hover point of the path and the rain point, at time t.
vec3 hover_point(f32 t) {
  // Three sines with periods of 5, 1 and 2.75 seconds make the loop: 190 units either side of the
  // camera, 10 to 30 high, and across the drift band. At t = 1.25 the first sine is 1, so x is the
  // camera x + 190. No path position is stored; asking again with the same clock and camera gives
  // the same point.
  f32 m, a;
  drift_band(&m, &a);
  return vec3{camera_x() + 190.0f * sinf(2.0f * k_pi * t / 5.0f), 20.0f + 10.0f * sinf(2.0f * k_pi * t),
              m + a * sinf(2.0f * k_pi * t / 2.75f)};
}

vec3 rain_point(f32 t) {
  f32 m, a;
  drift_band(&m, &a);
  return vec3{camera_x() + 190.0f * sinf(2.0f * k_pi * t / 3.0f), 105.0f + 5.0f * sinf(2.0f * k_pi * t),
              m + a * sinf(k_pi * t)};
}

// w is the share of `to`: 0 gives `from`, 1 gives `to`. Callers raise w while `to` keeps moving,
// so the head joins the path without a jump.
vec3 mix(vec3 to, vec3 from, f32 w) {
  return vec3{w * to.x + (1.0f - w) * from.x, w * to.y + (1.0f - w) * from.y, w * to.z + (1.0f - w) * from.z};
}

void face_point(actor_t* a, const vec3& p) { a->facing = a->pos.x > p.x ? 1 : 0; }

// A colour's four bytes moved from `a` toward `b` by `w` (0 to 1).
u32 colour_mix(u32 a, u32 b, f32 w) {
  u32 out = 0;
  for (u32 shift = 0; shift < 32; shift += 8) {
    f32 ca = (f32)((a >> shift) & 0xFFu), cb = (f32)((b >> shift) & 0xFFu);
    f32 c = ca + (cb - ca) * w;
    // Adding 0.5 rounds to the nearest value: halfway from 0 to 255 is 127.5 and stores 128. The
    // clamps keep a w outside 0 to 1 from spilling into the neighbouring byte.
    u32 v = c <= 0.0f ? 0u : c >= 255.0f ? 255u : (u32)(c + 0.5f);
    out |= v << shift;
  }
  return out;
}

// Holds the animation at its `tag`; false (nothing held) when the animation lacks it.
bool hold_at(actor_t* a, const char* tag) {
  i32 t = anim_find_tag((i32)a->anim, tag);
  if (t < 0) return false;
  a->tick = a->next_tick = (u32)t;
  return true;
}

void loop_anim(actor_t* a) {
  if (a->anim_length > 0 && a->tick >= a->anim_length) a->tick = a->next_tick = 0;
}

// An animation drawn at the frame counter modulo its length; nothing at length 0.
void draw_looping(const char* name, f32 x, f32 y, u8 mirror) {
  i32 anim = anim_find(name);
  i64 len = anim_get_length(anim);
  // The length test must come before the modulo below, which would otherwise divide by zero.
  if (anim < 0 || len <= 0) return;
  const sprite_t* picture = anim_get_sprite(anim, (i64)(s_game.frame % (u64)len));
  if (!picture) return;
  i32 ox, oy;
  actor_anim_origin(anim, &ox, &oy);
  draw_sprite(2, picture, 1, 500, x, y, (f32)ox, (f32)oy, 0.0f, 1.0f, 1.0f, mirror, 0, 0xFFFFFFFFu);
}

// A hero receives the head's attack record as a struck body would.
void strike(enemy_t* e, hero_t* h) {
  if (boss_hero_down(h)) return;
  actor_t* a = &h->actor;
  // The whole attack record is copied first and the fields that depend on this hero are written
  // over it; the other order would lose them. The direction points away from the head.
  a->hit_in = e->actor.attack;
  a->hit_in.contact = vec3{a->pos.x, a->pos.y + 25.0f, a->pos.z};
  a->hit_in.direction = a->pos.x > e->actor.pos.x ? 1 : -1;
  a->hit_in.active = 1;
}

// ---- waves ------------------------------------------------------------------------------

void spawn_wave_heads(enemy_t* head) {
  actor_t* a = &head->actor;
  for (i32 slot = 0; slot < 6; slot++) {
    enemy_spawn_t req = {};
    req.position = a->pos;
    req.type = BOSS_OSSVEK_PHASE_3;
    req.spawn_state = ENEMY_QUICKCOMBO;
    req.encounter = -1;
    req.facing = a->facing;
    enemy_t* w = (enemy_t*)entity_from_handle(enemy_try_spawn(&req));
    // A failed spawn leaves a gap in the formation, since the other heads keep their own slot
    // numbers.
    if (!w) continue;
    w->is_boss = 1;
    // This flag marks a follower: wave_step sends it to wave_follow instead of wave_flight.
    w->fragile = 1;
    boss_hold_loop(w) = 1;
    boss_wave_slot(w) = slot;
    boss_invulnerable(w) = 1;
    memcpy(w->actor.state_anims, a->state_anims, sizeof w->actor.state_anims);
    w->actor.sprite = a->sprite;
    w->actor.facing = a->facing;
    w->actor.material = k_wave_layer;
    w->actor.colour = k_red;
    // One follower carries the start sound and the loop for the whole wave, so six copies do not
    // stack. If this slot fails to spawn, the wave has neither.
    if (slot == 3) {
      sound_play_at_actor("sfx_boss_ossvek_wave_start", &w->actor, nullptr);
      entity_handle_t h = boss_loop_emitter(w, w->actor.pos, "sfx_boss_ossvek_wave_loop", 300.0f);
      if (prop_t* p = (prop_t*)entity_from_handle(h)) p->actor.related = enemy_entity(w);
    }
  }
}

// Position and facing are settled before spawn_wave_heads, because the followers copy them. The
// formation number steps through 0, 1, 2 and back to 0, one step per wave.
void start_wave(enemy_t* e) {
  actor_t* a = &e->actor;
  f32 cx = camera_x();
  enemy_set_state(e, ENEMY_QUICKCOMBO);
  boss_untargetable(e) = 1;
  a->pos.x = (game_rand() & 1) ? cx + 720.0f : cx - 720.0f;
  a->pos.y = 15.0f;
  boss_invulnerable(e) = 1;
  a->material = k_wave_layer;
  a->colour = k_red;
  a->facing = a->pos.x > cx ? 1 : 0;
  a->pos.z = band_middle_depth();
  boss_barrage_mode(e) = (boss_barrage_mode(e) + 1) % 3;
  spawn_wave_heads(e);
}

// The main head's flight across the screen, the warning while it comes in and the wave's end.
void wave_flight(enemy_t* e) {
  actor_t* a = &e->actor;
  f32 cx = camera_x(), t = seconds();
  // At 3 units a tick the head takes 160 ticks from 720 units out to the screen edge at 240, and
  // another 160 to cross to the far edge.
  a->pos.x += a->facing ? -3.0f : 3.0f;
  if (boss_barrage_mode(e) == 2) a->pos.z = band_middle_depth() + band_half_depth() * sinf(2.0f * k_pi * t / 1.5f);
  if (fabsf(a->pos.x - cx) <= 240.0f) return;
  bool from_right = a->facing != 0;
  // Beyond 240 units the head is either approaching or already past. Flying left, cx + 300 is
  // still coming in, while cx - 300 has crossed and the wave may end.
  bool coming_in = from_right ? a->pos.x > cx : a->pos.x < cx;
  if (coming_in) {
    draw_looping("hud_warning", from_right ? cx + 190.0f : cx - 190.0f, camera_y(), from_right ? 1 : 0);
    // The picture is drawn on each tick of the approach but the sound plays once; the flag is
    // cleared at the wave's end so that the next wave sounds again.
    if (!s_ossvek_warning_played) {
      s_ossvek_warning_played = 1;
      sound_play_by_name("sfx_ui_warning_prompt", nullptr);
    }
    return;
  }
  // The main head leaving the screen is not enough: the wave stays open until this test agrees.
  if (!enemies_no_boss_near_camera()) return;
  enemies_hit_fragile();
  enemy_set_state(e, ENEMY_COMBO_4);
  sound_play_at_actor("sfx_boss_ossvek_wave_end", a, nullptr);
  a->colour = k_white;
  a->material = 1;
  boss_invulnerable(e) = 0;
  // Clearing the count makes boss_ossvek_ai_phase3 order three more lasers before it asks for
  // another fly-off.
  boss_tally(e) = 0;
  s_ossvek_warning_played = 0;
}

// A wave head keeps its place in the main head's formation.
void wave_follow(enemy_t* e) {
  // A follower has no motion of its own: its place is worked out afresh from the main head each
  // tick, and without a main head it stays where it is.
  enemy_t* main = boss_ossvek_find_main();
  i32 i = boss_wave_slot(e);
  if (!main || i < 0 || i >= 6) return;  // a slot from a stream is checked before it indexes
  actor_t* a = &e->actor;
  const vec3 m = main->actor.pos;
  f32 t = seconds(), o = k_wave_offsets[i];
  switch (boss_barrage_mode(main)) {
    case 0:
      // A row along the depth axis, spaced 25 apart on both sides of the main head, with each
      // slot's sideways sway a sixth of a cycle after the last.
      a->pos = vec3{m.x + 10.0f * sinf(2.0f * k_pi * ((f32)i / 6.0f + t)), m.y, m.z + o};
      break;
    case 1: {
      // Three degrees a frame makes one turn in 120 frames. Positive and negative offsets share
      // the angle, so the heads form a bar turning about the main head.
      f32 r = (f32)((3u * s_game.frame) % 360u) * k_pi / 180.0f;
      a->pos = vec3{m.x + o * cosf(r), m.y, m.z + o * sinf(r)};
      break;
    }
    default: {
      // The heads line up 25 to 150 units from the main one. Each slot's depth is an eighth of a
      // sine cycle further on than the last (0.75 / 6 = 0.125), which bends the line into a snake.
      f32 along = (f32)(i + 1) * 25.0f;
      a->pos.x = m.x + (a->facing ? -along : along);
      a->pos.y = m.y;
      a->pos.z = band_middle_depth() + band_half_depth() * sinf(2.0f * k_pi * ((f32)(i + 1) * 0.75f / 6.0f + t / 1.5f));
      break;
    }
  }
}

void wave_step(enemy_t* e) {
  actor_t* a = &e->actor;
  hero_t* struck = nullptr;
  s_hero_pool.walk([&](hero_t* h) {
    // The callback cannot end the walk, so struck keeps the first match and the strike follows
    // afterwards. A hero must be lower than the head: start_wave sets its height to 15, so one 15
    // or more above the floor is missed.
    if (struck || !h->actor.alive) return;
    if (fabsf(h->actor.pos.x - a->pos.x) <= 20.0f && fabsf(h->actor.pos.z - a->pos.z) <= 20.0f &&
        h->actor.pos.y < a->pos.y) {
      struck = h;
    }
  });
  if (struck) strike(e, struck);
  if (e->state_frames % 4 == 0) actor_spawn_afterimage(a, 0xFF0000C0u, 0x800000C0u);
  if (e->fragile) wave_follow(e);
  else wave_flight(e);
}

// ---- the rain ---------------------------------------------------------------------------

void rain_fireball(enemy_t* e, vec3 at) {
  actor_t* a = &e->actor;
  prop_t* p = (prop_t*)entity_from_handle(prop_try_spawn(a->queue, a->material, "ossvek_fireball", at, a->facing));
  sound_play_at_actor("sfx_boss_ossvek_fireball_fire", a, nullptr);
  if (a->attack.direction == 0) a->attack.direction = 1;
  if (!p) return;
  p->motion_velocity = vec3{0, 0, 0};
  p->actor.vel = vec3{0.0f, 3.0f, 0.0f};
  p->physics_object = 1;
  p->weight = 0.1f;
  p->actor.attack.knockback = vec3{3.0f, 0.0f, 0.0f};
  p->actor.attack.source = enemy_entity(e);
  p->actor.angle = 90.0f;
  // The fireball goes up with no sideways speed and falls back, so the floor point under its spawn
  // is where it lands. If the marker cannot be spawned, the fireball falls without one.
  vec3 floor = {p->actor.pos.x, 0.0f, p->actor.pos.z};
  prop_t* marker = (prop_t*)entity_from_handle(prop_try_spawn(2, 1, "bomb_marker", floor, 0));
  if (!marker) return;
  marker->actor.depth_override = 59500;
  p->linked_prop = marker->handle_word;
}

u32 rain_step(enemy_t* e) {
  actor_t* a = &e->actor;
  // One clock runs through the whole rain and is not reset between its phases: the glide lasts to
  // 120, the fireballs to 421 and the turn back to 540. The phase values therefore go 1, 0, 2.
  u32 f = e->state_frames;
  const vec3 r = rain_point(seconds());
  face_point(a, r);
  if (e->phase == 1) {
    // w eases from 0 to 1. At f = 60 it is 0.5, so the head is halfway to the path and tilted by
    // -45 degrees; it ends at -90, the angle the turn back starts from.
    f32 w = (1.0f - cosf(k_pi * (f32)f / 120.0f)) * 0.5f;
    a->pos = mix(r, boss_start_pos(e), w);
    a->angle = -90.0f * w;
    if (f >= 120) e->phase = 0;
  } else if (e->phase == 0) {
    a->pos = r;
    vec3 mouth;
    // This phase sees f from 121 to 421, so the multiples of 5 from 125 to 420 give 60 chances of
    // a fireball, each needing the mouth anchor.
    if (f % 5 == 0 && grell_anchor_world(e, "mouth", &mouth)) rain_fireball(e, mouth);
    if (f >= 421) e->phase = 2;
  } else {
    a->angle = math_ease_clamped((f32)f, 420.0f, 540.0f, -90.0f, 0.0f, MATH_EASE_SINE_IN_OUT);
    a->pos = r;
    if (f >= 540) {
      // ENEMY_ATTACK_2 blends from this position and needs phase 0 to start cleanly, so both are
      // set before the state changes. The rain thus runs straight into a wave.
      boss_start_pos(e) = a->pos;
      e->phase = 0;
      a->angle = 0.0f;
      boss_invulnerable(e) = 1;
      enemy_set_state(e, ENEMY_ATTACK_2);
    }
  }
  return 1;
}

// ---- knocked back -----------------------------------------------------------------------

u32 stunned_step(enemy_t* e) {
  actor_t* a = &e->actor;
  if (!boss_bar(e)) {  // the defeated head drifts and smokes for 300 ticks, then it is gone
    if (e->state_frames < 300) return 0;
    fx_area_emitter_spawn(2, &a->pos, 15, 60, 20.0f, 50.0f, 0, 0);
    enemy_destroy(e);
    // The enemy has just been destroyed, so nothing below may touch it.
    return 1;
  }
  i32 done = boss_phases_done(e);
  // The count of rains done picks the threshold, so each is used once. With max_health 300 they
  // lie at 198 and 99; one hit from 250 to 90 starts the first rain now and leaves the second for
  // a later stun.
  bool rain = (done == 0 && e->health < 0.66f * e->max_health) || (done == 1 && e->health < 0.33f * e->max_health);
  if (e->state_frames < 300 && !rain) return 0;
  boss_start_pos(e) = a->pos;
  e->hits_taken = 0;
  boss_invulnerable(e) = 1;
  if (rain) {
    e->phase = 1;
    boss_phases_done(e) = done + 1;
    enemy_set_state(e, ENEMY_COMBO_5);
  } else {
    enemy_set_state(e, ENEMY_ATTACK_2);
  }
  return 0;
}

// ---- the eye laser ----------------------------------------------------------------------

void draw_beam(const enemy_t* e, vec3 eye, f32 end_x, u32 f) {
  const actor_t* a = &e->actor;
  const f32 y = eye.z - eye.y;
  const u16 depth = (u16)(a->depth - 5);
  const f32 t = seconds();
  const u32 pulse = colour_mix(0xFF0000C8u, 0xFFC8C8FFu, 0.35f + 0.35f * sinf(2.0f * k_pi * t / 0.15f));
  const f32 length = fabsf(end_x - eye.x), dir = end_x >= eye.x ? 1.0f : -1.0f;
  for (u32 k = 0; 5.0f * (f32)k < length; k++) {
    // The last piece is cut to end on the target: a length of 12 gives 0 to 5, 5 to 10 and 10 to
    // 12.
    f32 s = 5.0f * (f32)k, s1 = fminf(s + 5.0f, length);
    // The swell moves away from the eye at 8 units a tick. The raw width runs from 0 to 5 and is
    // held at 1 or more, so the beam has no gaps; the widest parts take the full pulse colour.
    f32 width = 2.5f * (sinf((s - 8.0f * (f32)f) * 0.1f) + 1.0f);
    width = width < 1.0f ? 1.0f : width > 5.0f ? 5.0f : width;
    u32 colour = colour_mix(0xFF0032FFu, pulse, (width - 1.0f) * 0.25f);
    draw_line(2, 1, depth, eye.x + dir * s, y, eye.x + dir * s1, y, width, colour);
  }
}

// Using eye.z without subtracting the height, as draw_beam does, puts this line on the floor
// beneath the beam.
void draw_shadow(vec3 eye, f32 end_x) {
  draw_line(2, 1, 59600, eye.x, eye.z, end_x, eye.z, 1.0f, 0x80000000u);
}

u32 laser_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  i32 tag = anim_find_tag((i32)a->anim, "attack");
  const bool before = tag >= 0 && e->state_frames < (u32)tag;
  // d counts ticks from the attack tag. The animation is held there for d 0 to 239, with a warning
  // line up to 44 and the beam from 45; then the rest plays out and the head goes idle.
  const i32 d = tag >= 0 ? (i32)e->state_frames - tag : 240;  // without the tag no beam: the animation plays out
  if (!before && d < 240) {
    if (d == 0) sound_play_at_actor("sfx_boss_ossvek_laser_blast", a, nullptr);
    if (d == 45) boss_attached(e) = boss_loop_emitter(e, a->pos, "sfx_boss_ossvek_laser_loop", 240.0f);
    a->tick = a->next_tick = (u32)tag;
    vec3 eye;
    if (grell_anchor_world(e, "eye", &eye)) {
      f32 edge = camera_x() + (a->facing ? -240.0f : 240.0f);
      f32 end_x = edge;
      if (d < 45) {
        // Two ticks on and two off: d = 0 and 1 draw the line, 2 and 3 do not.
        if ((d / 2) % 2 == 0) {
          draw_line(2, 1, (u16)(a->depth - 5), eye.x, eye.z - eye.y, edge, eye.z - eye.y, 1.0f, 0x80000080u);
        }
      } else {
        // The trace is repeated each tick, so the beam shortens as soon as a hero steps into it
        // and that hero gets a new hit record on each such tick.
        if (hero_t* h = boss_ossvek_laser_trace(eye, vec3{edge, eye.y, eye.z})) {
          end_x = h->actor.pos.x;
          vec3 at = h->actor.pos, still = {0, 0, 0};
          fx_particles_emit(2, &at, &still, 10, 5.0f, 50, 0);
          strike(e, h);
        }
        draw_beam(e, eye, end_x, e->state_frames);
      }
      draw_shadow(eye, end_x);
    }
    return 1;
  }
  if (before) return 1;
  if (a->anim_length == 0 || a->tick + 1 >= a->anim_length) {
    boss_drop_attached(e);
    enemy_set_state(e, ENEMY_IDLE);
  }
  return 1;
}

// ---- the knocked-back drift -------------------------------------------------------------

u32 knocked_frame(enemy_t* e) {
  actor_t* a = &e->actor;
  hold_at(a, "attack");
  // The launch speed is set ahead of the hit-stop test, so it is ready when the freeze lifts.
  if (e->state_frames == 0) {
    f32 side = a->hit_in.direction < 0 ? -1.0f : 1.0f;
    a->vel = vec3{side * 10.0f, 10.0f, 0.0f};
  }
  if (a->hit_stop > 0) return 1;
  // The floor bobs between 15 and 25 over two seconds, which keeps a head resting on it afloat.
  const f32 floor = 20.0f + 5.0f * sinf(k_pi * seconds());
  a->vel.y -= s_game.gravity;
  // A defeated head gets a small lift against gravity and bounces off the floor; a stunned one
  // loses its downward speed there and settles.
  if (!boss_bar(e)) {
    a->vel = vec3{a->vel.x * 0.99f, a->vel.y * 0.99f + 0.15f, a->vel.z * 0.99f};
    if (s_game.frame % 10 == 0) a->facing = !a->facing;
    if (a->pos.y <= floor) {
      a->pos.y = floor;
      if (a->vel.y < 0.0f) a->vel.y = -a->vel.y;
    }
    if (e->state_frames % 2 == 0) fx_area_emitter_spawn(2, &a->pos, 1, 1, 0.0f, 25.0f, 0, 0);
  } else {
    a->vel = vec3{a->vel.x * 0.98f, a->vel.y * 0.98f, a->vel.z * 0.98f};
    if (a->pos.y <= floor) {
      a->pos.y = floor;
      if (a->vel.y < 0.0f) a->vel.y = 0.0f;
    }
    draw_looping("fx_ossvek_seeing_stars", a->pos.x, a->pos.z - a->pos.y, a->facing);
  }
  return 1;
}

}  // namespace

// ---- the phase-3 steps ------------------------------------------------------------------

void boss_ossvek_ai_phase3(enemy_t* e) {
  if (e->action_index < e->action_count) {
    enemy_run_action_sequence(e);
    return;
  }
  if (boss_growing(e)) {
    e->actor.scale += 0.02f;
    return;
  }
  bool idle = e->state == ENEMY_IDLE || e->state == ENEMY_WALK;
  // Orders wait for phase 0, because the think step reads no buttons during a glide.
  if (!idle || e->phase != 0 || !waves_enabled() || boss_action_frames(e) != 0) return;
  // The next order waits 300 to 419 frames. With the tally at 0, 1 or 2 only X is pressed, which
  // gives a laser; at 3 Y joins it and the think step starts the fly-off.
  boss_action_frames(e) = 300 + (i32)(game_rand() % 120);
  grell_press(e, PLAYER_ACTION_X);
  if (boss_tally(e) >= 3) grell_press(e, PLAYER_ACTION_Y);
  boss_tally(e)++;
}

u32 boss_ossvek_think_phase3(enemy_t* e) {
  actor_t* a = &e->actor;
  const u32 f = e->state_frames;
  const f32 t = seconds();
  switch (e->state) {
    case ENEMY_RECOVER: {  // the entry from above the screen
      if (f == 0) a->pos.y = 270.0f;
      if (f % 4 == 0) actor_spawn_afterimage(a, 0xFFE81880u, 0x80B80850u);
      a->pos.x = camera_x();
      a->pos.y = math_ease_clamped((f32)f, 0.0f, 120.0f, 270.0f, 100.0f, MATH_EASE_SINE_OUT);
      a->pos.z = 220.0f;
      if (f >= 120) {
        enemy_set_state(e, ENEMY_IDLE);
        a->facing = 1;
        a->vel = vec3{0, 0, 0};
        // Phase 1 makes the idle state glide from this point to the moving path. The bar flag is
        // also how stunned_step and knocked_frame tell a live head from a defeated one.
        boss_start_pos(e) = a->pos;
        boss_bar(e) = 1;
        e->phase = 1;
      }
      return 1;
    }
    // These five states share the hover path, so the laser fires while the head drifts.
    case ENEMY_IDLE:
    case ENEMY_WALK:
    case ENEMY_ATTACK_1:
    case ENEMY_ATTACK_2:
    case ENEMY_COMBO_4: {
      a->vel = vec3{0, 0, 0};
      const vec3 h = hover_point(t);
      face_point(a, h);
      if (e->phase == 1) {
        f32 w = (1.0f - cosf(k_pi * (f32)f / 120.0f)) * 0.5f;
        a->pos = mix(h, boss_start_pos(e), w);
        if (f >= 120) e->phase = 0;
      } else if (e->phase == 0) {
        a->pos = h;
        const u32 s = e->state;
        if ((s == ENEMY_IDLE || s == ENEMY_WALK) && e->controls.pressed[PLAYER_ACTION_X]) {
          boss_start_pos(e) = a->pos;
          a->related = 0;
          if (e->controls.pressed[PLAYER_ACTION_Y]) {
            enemy_set_state(e, ENEMY_ATTACK_2);
            boss_invulnerable(e) = 1;
          } else {
            enemy_set_state(e, ENEMY_ATTACK_1);
          }
          a->vel = vec3{0, 0, 0};
          return 1;
        }
        // The button test comes first. A hit counted on the tick an attack starts stays in
        // hits_taken and knocks the head back on the next tick.
        if (e->hits_taken >= 1) {
          enemy_set_state(e, ENEMY_KNOCKDOWN);
          boss_untargetable(e) = 0;
          e->hits_taken = 0;
          return 1;
        }
      }
      if (e->state == ENEMY_COMBO_4) {
        // The head comes down from 270 above the path: about 79 are left at f = 30 and none at f =
        // 60.
        a->pos.y = h.y + 270.0f * (1.0f - sinf(k_pi * 0.5f * (f32)f / 60.0f));
        if (f >= 60) enemy_set_state(e, ENEMY_IDLE);
      } else if (e->state == ENEMY_ATTACK_2) {
        f32 w = sinf(k_pi * 0.5f * (f32)f / 60.0f);
        vec3 p = mix(h, boss_start_pos(e), w);
        // The climb starts slowly, 79 at f = 30, and reaches 270 at f = 60; the head is then above
        // the screen, so start_wave can move it sideways unseen.
        p.y += 270.0f * (1.0f - cosf(k_pi * 0.5f * (f32)f / 60.0f));
        a->pos = p;
        if (f >= 60) start_wave(e);
      }
      return 1;
    }
    case ENEMY_COMBO_5: return rain_step(e);
    case ENEMY_QUICKCOMBO: wave_step(e); return 1;
    case ENEMY_KNOCKDOWN: return stunned_step(e);
    default: return 0;
  }
}

u32 boss_ossvek_frame_phase3(enemy_t* e) {
  actor_t* a = &e->actor;
  switch (e->state) {
    case ENEMY_RECOVER:
    case ENEMY_ATTACK_2:
    case ENEMY_COMBO_4: loop_anim(a); return 1;  // the return from a wave runs its own 60 ticks
    case ENEMY_COMBO_5: hold_at(a, "attack"); return 1;
    case ENEMY_QUICKCOMBO: {
      i32 tag = anim_find_tag((i32)a->anim, "attack");
      vec3 mouth;
      // The tick is compared before loop_anim can wrap it. The fireball flies at 5 against the
      // head's 3, so it pulls ahead.
      if (tag >= 0 && a->tick == (u32)tag && !enemies_no_boss_near_camera() && grell_anchor_world(e, "mouth", &mouth)) {
        prop_t* p =
            (prop_t*)entity_from_handle(prop_try_spawn(a->queue, 1, "ossvek_fireball", mouth, a->facing));
        if (a->attack.direction == 0) a->attack.direction = 1;
        if (p) {
          p->has_constant_motion = 1;
          p->motion_velocity = vec3{a->facing ? -5.0f : 5.0f, 0.0f, 0.0f};
          p->physics_object = 0;
          p->actor.attack.knockback = vec3{3.0f, 0.0f, 0.0f};
          p->actor.attack.source = enemy_entity(e);
        }
      }
      loop_anim(a);
      return 1;
    }
    case ENEMY_ATTACK_1: return laser_frame(e);
    case ENEMY_KNOCKDOWN: return knocked_frame(e);
    case ENEMY_DEATH: {
      if (e->fragile) return 0;
      hold_at(a, "attack");
      a->vel = vec3{a->vel.x * 0.98f, a->vel.y * 0.98f - s_game.gravity, a->vel.z * 0.98f};
      return 1;
    }
    default: return 0;
  }
}

// Samples the beam outward every 5 units, up to 480, and returns the first hero within 5 units on
// the ground plane, so the nearer hero wins whatever the pool order. Midway between samples a hero
// is 2.5 from each along the beam and is still found up to about 4.3 to the side. One at or above
// eye height is missed.
hero_t* boss_ossvek_laser_trace(vec3 from, vec3 to) {
  f32 dx = to.x - from.x, dz = to.z - from.z;
  f32 reach = sqrtf(dx * dx + dz * dz);
  if (reach > 480.0f) reach = 480.0f;
  // A beam of zero length leaves here, before the division by len.
  if (reach <= 0.0f || s_hero_pool.count == 0) return nullptr;
  f32 len = sqrtf(dx * dx + dz * dz);
  f32 ux = dx / len, uz = dz / len;
  for (f32 s = 0.0f; s <= reach; s += 5.0f) {
    f32 px = from.x + ux * s, pz = from.z + uz * s;
    hero_t* found = nullptr;
    s_hero_pool.walk([&](hero_t* h) {
      if (found || !h->actor.alive) return;
      f32 hx = h->actor.pos.x - px, hz = h->actor.pos.z - pz;
      if (hx * hx + hz * hz <= 25.0f && h->actor.pos.y < from.y) found = h;
    });
    if (found) return found;
  }
  return nullptr;
}

void boss_skeleton_serialize(state_stream_t* s) {
  // The stream works on a copy, so an overflow or a pass that does not commit leaves the live flag
  // alone.
  u8 played = s_ossvek_warning_played;
  state_sync(s, &played, 1);
  if (state_committing(s) && !s->overflow) s_ossvek_warning_played = played;
}
