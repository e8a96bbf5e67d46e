// The eye fight: the eye's health, its reveal, the figure of eight it flies,
// the waves of flying eyeballs it launches at the carts (with what a bullet
// does to them), its boss bar and its tendrils. Everything is in view
// coordinates; the eye's pos.x and pos.y are its view x and y.
#include <math.h>

#include "actors/actor.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "coaster/coaster.h"
#include "draw/draw_calls.h"
#include "fx/fx.h"
#include "fx/fx_shapes.h"
#include "hud/hud.h"
#include "level/camera.h"
#include "math/math_routines.h"
#include "props/props.h"
#include "render2d/sprite_file.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const u32 QUEUE_EYE = 4, QUEUE_LATE = 3, MATERIAL_SOLID = 12, TRAIL_TICKS = 30;
const i32 DEPTH_EYEBALL = 30000;
const f32 TOP_Y = 40.0f, DAMAGE = 5.0f, RAD_TO_DEG = 57.29578f, QUARTER_TURN = 1.5707964f;
const i32 PAY_EYEBALL = 10, PAY_WAVE_CLEARED = 250;

const f32 CENTRE_X = 240.0f, CENTRE_Y = 135.0f, WAVE_TARGET_Y = 160.0f;
const f32 WAVE_LEFT_X = 120.0f, WAVE_RIGHT_X = 375.0f, WAVE_SPREAD = 255.0f;
const u32 WHITE = 0xFFFFFFFF, BLACK = 0xFF000000, OPACITY = 0xFF000000;
const u16 MATERIAL_SPRITE = 1;
const i32 DEPTH_FIGHT = 30010, DEPTH_RING = 30000, DEPTH_SPARK = 29990, DEPTH_BURST = 29980;
const u32 EFFECTS_UNTIL = 480;  // the reveal's rings and particles stop 20 ticks before its end
const f32 SPARK_FROM = 300.0f, RING_REACH = 480.0f, RING_ARC = 20.0f;
const u32 k_spark_colours[4] = {0xFFC896F0, 0xFF916CC4, 0xFFB482DC, 0xFF4B267E};
const f64 TAU = 6.283185307179586;

f32 camera_degrees() { return s_camera.rotation * RAD_TO_DEG; }

// A sound-emitter prop playing the reveal's loop in the middle of the view; 0
// when the prop pool is full.
entity_handle_t reveal_emitter() {
  const entity_handle_t h = prop_try_spawn(2, 1, "sound_emitter", vec3{CENTRE_X, CENTRE_Y, 0.0f}, 0);
  if (prop_t* p = (prop_t*)entity_from_handle(h)) {
    const u32 id = sound_id("sfx_boss_blinkor_reveal_loop");
    if (prop_emitter_append(p, id, 0.0f, 0, 0)) {
      prop_sound_emitter_t* em = &p->emitters[p->emitter_count - 1];
      em->voice = sound_play(sound_find_id(id), nullptr);
      em->playing = 1;
    }
  }
  return h;
}

// Every fourth tick of the reveal, a white streak sweeping 20 degrees out of the middle.
void reveal_ring(f32 t, f32 s) {
  const f32 thickness = game_randf_range(25.0f, 50.0f), from = game_randf_range(0.0f, 360.0f);
  const u32 opacity = (u32)(i32)(255.0f * (1.0f - cosf(t / (f32)COASTER_EYE_REVEAL_TICKS * QUARTER_TURN)));
  fx_shock_ring_t r = {};
  r.start_x = r.end_x = CENTRE_X;
  r.start_z = r.end_z = CENTRE_Y;
  r.start_color = 0x00FFFFFFu | (opacity & 0xFF) << 24;
  r.end_color = 0x00FFFFFFu;
  r.start_tip_width = r.end_tip_width = thickness;
  r.start_length = r.end_length = RING_REACH;
  r.start_angle = from;
  r.end_angle = from - RING_ARC;
  r.render_queue = QUEUE_EYE;
  r.depth = DEPTH_RING;
  r.material = MATERIAL_SPRITE;
  r.ease = MATH_EASE_SINE_OUT;
  r.duration = (i32)(60.0f * (1.0f - s) + 10.0f * s);
  fx_shock_ring_spawn(&r);
}

// A particle flying from `o` into the middle, shorter-lived as the reveal goes on.
void reveal_spark(f32 t, f32 ox, f32 oy) {
  const f32 size = game_randf_range(0.5f, 1.0f);
  const u32 colour = k_spark_colours[game_rand() % 4];
  fx_circle_particle_t p = {};
  p.start_x = ox, p.start_z = oy;
  p.end_x = CENTRE_X, p.end_z = CENTRE_Y;
  p.start_color = p.end_color = colour;
  p.start_scale = p.end_scale = size;
  p.render_queue = QUEUE_EYE;
  p.depth = DEPTH_SPARK;
  p.anim = anim_find("coaster_eye_spark");
  p.material = MATERIAL_SPRITE;
  p.ease = MATH_EASE_SINE_IN;
  p.duration = (i32)(120.0f - t * 100.0f / (f32)COASTER_EYE_REVEAL_TICKS);
  fx_circle_particle_spawn(&p);
}

void reveal_end(enemy_t* eye) {
  actor_t& a = eye->actor;
  eye->state = COASTER_EYE_FIGHT;
  eye->state_frames = 0;
  a.draw_offset = vec3{0.0f, 0.0f, 0.0f};
  a.queue = QUEUE_EYE;
  a.flash_colour &= ~OPACITY;
  s_coaster.shooting_enabled = 1;
  eye->boss_counter[COASTER_EYE_FLICKER] = eye->boss_counter[COASTER_EYE_PARTICLE] = 0;
  a.scale = 1.0f;
  if (eye->boss_handle) entity_destroy(eye->boss_handle);  // its loop stops with it
  eye->boss_handle = 0;
  sound_play_by_name("sfx_boss_blinkor_reveal_end", nullptr);
  sound_play_by_name("vo_laugh_blinkor", nullptr);
  fx_tween_t burst = {};
  burst.start_x = burst.end_x = a.pos.x;
  burst.start_z = burst.end_z = a.pos.y;
  burst.start_color = 0xFFC8C8FF;
  burst.end_color = 0x00C8C8FF;
  burst.start_radius = 10.0f, burst.end_radius = 160.0f;
  burst.start_width = 8.0f, burst.end_width = 1.0f;
  burst.render_queue = QUEUE_EYE;
  burst.depth = DEPTH_BURST;
  burst.material = MATERIAL_SPRITE;
  burst.ease = MATH_EASE_SINE_OUT;
  burst.duration = 60;
  burst.sides = 32;
  fx_tween_spawn(&burst);
}

// The reveal: the silhouette grows a jitter, flickers faster and faster,
// and draws rings and particles into the middle until its 500th tick.
void reveal_tick(enemy_t* eye) {
  actor_t& a = eye->actor;
  const u32 frames = eye->state_frames;
  const f32 t = (f32)frames, s = sinf(t / (f32)COASTER_EYE_REVEAL_TICKS * QUARTER_TURN);
  a.pos.x = CENTRE_X, a.pos.y = CENTRE_Y;
  s_coaster.shooting_enabled = 0;
  a.flash_colour = BLACK;
  a.scale = 1.0f + game_randf() * t / (f32)COASTER_EYE_REVEAL_TICKS;
  i32& flicker = eye->boss_counter[COASTER_EYE_FLICKER];
  if (flicker <= 0) {
    a.flash_colour = WHITE;
    flicker = (i32)(2.0f * s + 60.0f * (1.0f - s));
  } else {
    --flicker;
  }
  if (frames < EFFECTS_UNTIL) {
    const f32 heading = game_randf_range(0.0f, 360.0f) * 0.017453292f;
    const f32 ox = CENTRE_X + SPARK_FROM * cosf(heading), oy = CENTRE_Y + SPARK_FROM * sinf(heading);
    if (frames % 4 == 0) reveal_ring(t, s);
    i32& spark = eye->boss_counter[COASTER_EYE_PARTICLE];
    if (spark <= 0) {
      reveal_spark(t, ox, oy);
      spark = (i32)(20.0f * (1.0f - s));
    } else {
      --spark;
    }
  }
  if (frames >= COASTER_EYE_REVEAL_TICKS) reveal_end(eye);
}

void wave_start(u32 pattern) {
  s_coaster.wave_size = COASTER_WAVE_SIZE;
  s_coaster.wave_launched = 0;
  s_coaster.wave_hits = 0;
  s_coaster.wave_interval = COASTER_WAVE_INTERVAL;
  s_coaster.wave_flight = COASTER_WAVE_FLIGHT;
  s_coaster.wave_pattern = pattern;
}

// The running wave's next eyeball, on the ticks its interval falls on.
void wave_launch() {
  coaster_t& c = s_coaster;
  const u32 interval = c.wave_interval < 1 ? 1 : c.wave_interval;  // below one counts as one
  if (c.wave_pattern == 0 || s_game.frame % interval != 0) return;
  coaster_eye_attack_launch(coaster_wave_target_x(c.wave_pattern, c.wave_launched, c.wave_size), WAVE_TARGET_Y,
                            (f32)c.wave_flight);
  // A launch skipped for want of room still counts, so the wave ends.
  if (++c.wave_launched == c.wave_size) {
    ++c.waves_launched;
    c.wave_pattern = 0;
  }
}

// The fight: the figure of eight (held while a wave launches), eased onto
// over the first 90 ticks; a wave at each right-going crossing of x 240.
void fight_tick(enemy_t* eye) {
  actor_t& a = eye->actor;
  coaster_t& c = s_coaster;
  if (c.wave_pattern == 0) ++c.motion_clock;
  a.depth_override = DEPTH_FIGHT;
  f32 px, py;
  coaster_eye_path(c.motion_clock, &px, &py);
  const u32 t = eye->state_frames;
  if (t >= COASTER_EYE_EASE_TICKS) {
    const f32 old_x = a.pos.x;
    a.pos.x = px, a.pos.y = py;
    if (old_x < CENTRE_X && px >= CENTRE_X) {
      const i32 r = game_rand();  // drawn at every crossing, wave or not
      if (c.wave_pattern == 0) wave_start(1 + (u32)r % COASTER_WAVE_PATTERN_MAX);
    }
  } else {
    const f32 p = (f32)t / (f32)COASTER_EYE_EASE_TICKS;
    const f32 k = t == 0 ? 0.0f : powf(2.0f, 10.0f * (p - 1.0f));
    const f32 b = 0.05f * (1.0f - k) + k;
    a.pos.x = (1.0f - b) * a.pos.x + b * px;
    a.pos.y = (1.0f - b) * a.pos.y + b * py;
  }
  wave_launch();
  hud_boss_bar_draw((i32)COASTER_EYE_BOSS, coaster_eye_bar_fraction(), 0);
}

// The tendrils behind the eye at its place, scale and turn; with the eye's
// overlay showing, solid and then once more in the overlay's colour.
void tendrils_draw(const enemy_t* eye) {
  const actor_t& a = eye->actor;
  anim_player_t& t = s_coaster.tendrils;
  if (const sprite_t* sprite = anim_get_sprite(t.anim, t.time)) {
    const i32 depth = (a.depth_override != 0 ? a.depth_override : a.depth) + a.depth_bias;
    const bool overlay = colour_alpha(a.flash_colour) != 0;
    i32 ox = 0, oy = 0;
    actor_anim_origin(t.anim, &ox, &oy);
    draw_sprite(a.queue, sprite, overlay ? MATERIAL_SOLID : MATERIAL_SPRITE, (u16)(depth + 2), a.pos.x, a.pos.y,
                (f32)ox, (f32)oy, a.angle, a.scale, a.scale, 0, 0, WHITE);
    if (overlay) {
      draw_sprite(a.queue, sprite, MATERIAL_SOLID, (u16)(depth + 1), a.pos.x, a.pos.y, (f32)ox, (f32)oy, a.angle,
                  a.scale, a.scale, 0, 0, a.flash_colour);
    }
  }
  t.time = t.length >= 1 ? (t.time + 1) % t.length : 0;  // an empty animation holds tick 0
}

}  // namespace

f32 coaster_eye_health(i32 difficulty, u32 players) {
  f32 factor = 1.0f;
  if (difficulty == 0) factor = 0.7f;
  if (difficulty == 2 || difficulty == 3) factor = 1.5f;
  return factor * 60.0f * (f32)players;
}

void coaster_eyeballs_reset() {
  // A restore runs the set-up again: the storage held is emptied, not made twice.
  if (s_coaster.eyeballs.items) {
    s_coaster.eyeballs.clear();
  } else {
    s_coaster.eyeballs.create(COASTER_EYEBALL_CAPACITY);
  }
}

void coaster_eyeballs_free() {
  if (s_coaster.eyeballs.items) s_coaster.eyeballs.destroy();
}

void coaster_eye_attack_launch(f32 target_x, f32 target_y, f32 flight) {
  sound_play_by_name("sfx_boss_blinkor_launch_eye", nullptr);
  // A launch with no room is skipped; the wave still counts it, so it ends.
  const u32 handle = s_coaster.eyeballs.items ? s_coaster.eyeballs.try_alloc() : 0;
  if (!handle) return;
  coaster_eye_attack_t* e = s_coaster.eyeballs.lookup(handle);
  actor_t& a = e->actor;
  a.handle = handle;
  a.alive = 1;
  a.anim = (u32)anim_find("coaster_eye_attack");
  a.anim_length = (u32)anim_get_length((i32)a.anim);
  a.tick = 0;
  a.sprite = anim_get_sprite((i32)a.anim, 0);
  a.queue = QUEUE_EYE;
  a.material = 1;
  a.scale = 1.0f;
  a.colour = 0xFFFFFFFF;
  const actor_t& eye = s_coaster.eye.actor;
  a.pos = vec3{eye.pos.x, eye.pos.y, 0.0f};
  e->start[0] = eye.pos.x, e->start[1] = eye.pos.y;
  e->flight = flight;
  e->target[0] = target_x, e->target[1] = target_y;
  e->hittable = 1;
  e->age = 0;
}

void coaster_eyeballs_hit(f32 x, f32 y, i32 slot, u32 colour) {
  if (!s_coaster.eyeballs.items) return;
  s_coaster.eyeballs.walk([&](coaster_eye_attack_t* e) {
    const actor_t& a = e->actor;
    const f32 width = a.sprite ? (f32)a.sprite->source_width : 0.0f;
    const f32 dx = x - a.pos.x, dy = y - a.pos.y;
    if (!(sqrtf(dx * dx + dy * dy) < width * 0.75f * a.scale)) return;
    // Already shot or not, every hit counts: two bullets in one tick count twice.
    ++s_coaster.wave_hits;
    sound_play_by_name("sfx_boss_blinkor_squish", nullptr);
    e->hittable = 0;
    const bool cleared = s_coaster.wave_hits == s_coaster.wave_size;
    coaster_award(x, y, slot, colour, cleared ? PAY_WAVE_CLEARED : PAY_EYEBALL, cleared ? 1 : 0);
  });
}

void coaster_eye_attacks_update() {
  sparse_array<coaster_eye_attack_t>& pool = s_coaster.eyeballs;
  if (!pool.items) return;
  u32 gone[COASTER_EYEBALL_CAPACITY];
  u32 n = 0;
  pool.walk([&](coaster_eye_attack_t* e) {
    actor_t& a = e->actor;
    const f32 age = (f32)e->age, f = e->flight, half = 0.5f * f;
    const f32 mid_x = e->target[0] + (240.0f - e->target[0]) * 0.5f;
    a.angle = camera_degrees();
    a.sprite = anim_get_sprite((i32)a.anim, a.tick);
    // A flight below one tick arrives at once.
    a.scale = f >= 1.0f ? age / f + 0.5f : 1.5f;
    if (a.sprite) {
      i32 ox = 0, oy = 0;
      actor_anim_origin((i32)a.anim, &ox, &oy);
      const f32 x = (f32)prop_whole(a.pos.x), y = (f32)prop_whole(a.pos.y);
      draw_sprite(a.queue, a.sprite, (u16)a.material, (u16)(DEPTH_EYEBALL - (i32)e->age), x, y, (f32)ox, (f32)oy,
                  a.angle, a.scale, a.scale, 0, 0, a.colour);
      fx_afterimage_desc_t trail = {};
      trail.start_colour = 0xFF0000FF;  // opaque red
      trail.end_colour = 0xFF000000;    // opaque black
      trail.pos = vec3{a.pos.x, a.pos.y, 0.0f};
      trail.origin_x = ox, trail.origin_y = oy;
      trail.sprite = a.sprite;
      trail.scale = 0.9f * a.scale;
      trail.angle = a.angle;
      trail.life = (i32)TRAIL_TICKS;
      trail.hero_colour = -1;
      fx_afterimage_spawn(a.queue, MATERIAL_SOLID, (u32)(DEPTH_EYEBALL + 1 - (i32)e->age), &trail);
    }
    if (age < half) {
      const f32 s = sinf(age / half * QUARTER_TURN);
      a.queue = QUEUE_EYE;
      a.pos.y = (1.0f - s) * e->start[1] + s * TOP_Y;
      a.pos.x = s * mid_x + (1.0f - s) * e->start[0];
    } else {
      const f32 p = f - half > 0.0f ? (age - half) / (f - half) : 1.0f, b = 1.0f - cosf(p * QUARTER_TURN);
      a.queue = QUEUE_LATE;
      a.pos.y = b * e->target[1] + (1.0f - b) * TOP_Y;
      a.pos.x = (1.0f - b) * mid_x + b * e->target[0];
      // Half way it plays its attack once and holds the last frame.
      if (a.anim_length >= 1 && a.tick + 1 < a.anim_length) ++a.tick;
    }
    if (e->hittable == 0 || age > f) {
      sound_play_by_name("sfx_explosion_sharp_short", nullptr);
      if (!(age > f)) {
        coaster_explosion_at("fx_explosion_2", a.pos.x, a.pos.y);
      } else {
        coaster_riders_damage(DAMAGE);
        s_camera.shake = {10.0f, 10.0f};
        rumble_impact(vec2{10.0f, 10.0f});
        coaster_explosion_at("fx_explosion_1", a.pos.x, a.pos.y);
        sound_play_by_name("sfx_explosion_sharp_long", nullptr);
      }
      gone[n++] = e->handle_word;
    }
    ++e->age;
  });
  for (u32 i = 0; i < n; ++i) {
    if (coaster_eye_attack_t* e = pool.lookup(gone[i])) pool.free(e);
  }
}

void coaster_eye_path(u32 clock, f32* x, f32* y) {
  const f64 u = (f64)clock / 60.0;
  *x = (f32)(240.0 + 125.0 * sin(TAU * u / 6.0));
  *y = (f32)(90.0 + 40.0 * sin(TAU * (u + 1.5) / 6.0));
}

f32 coaster_wave_target_x(u32 pattern, u32 i, u32 size) {
  const f32 d = size >= 2 ? WAVE_SPREAD / (f32)(size - 1) : 0.0f;
  const f32 from_left = WAVE_LEFT_X + d * (f32)i, from_right = WAVE_RIGHT_X - d * (f32)i;
  if (pattern == 2) return from_right;
  if (pattern == 3 && i % 2 == 1) return from_right + d;
  return from_left;
}

f32 coaster_eye_bar_fraction() {
  const enemy_t& eye = s_coaster.eye;
  return eye.max_health > 0.0f ? eye.health / eye.max_health : 0.0f;
}

void coaster_eye_reveal_start() {
  enemy_t& eye = s_coaster.eye;
  actor_t& a = eye.actor;
  a.anim = (u32)anim_find("coaster_eye");
  a.anim_length = (u32)anim_get_length((i32)a.anim);
  a.tick = 0;
  a.alive = 1;
  a.sprite = anim_get_sprite((i32)a.anim, 0);
  a.colour = WHITE;
  a.flash_colour = WHITE & ~OPACITY;
  a.pos = vec3{CENTRE_X, CENTRE_Y, 0.0f};
  a.scale = 1.0f;
  a.queue = QUEUE_EYE;
  a.material = MATERIAL_SPRITE;
  a.draw_offset = vec3{0.0f, 0.0f, 0.0f};
  a.depth_override = DEPTH_FIGHT;  // a record left from an earlier visit draws at the same depth
  eye.state = COASTER_EYE_REVEAL;
  eye.state_frames = 0;
  eye.boss_counter[COASTER_EYE_FLICKER] = eye.boss_counter[COASTER_EYE_PARTICLE] = 0;
  eye.boss_handle = reveal_emitter();
  sound_play_by_name("sfx_boss_blinkor_reveal_seq", nullptr);
  s_coaster.waves_launched = 0;
  for (coaster_eye_hit_t& hit : s_coaster.eye_hits) hit = {0, 0};
  anim_player_t& t = s_coaster.tendrils;
  t.anim = anim_find("coaster_eye_tendrils");
  t.time = 0;
  const i64 length = anim_get_length(t.anim);
  t.length = t.anim >= 0 && length > 0 ? (u32)length : 0;
}

void coaster_eye_update() {
  enemy_t& eye = s_coaster.eye;
  actor_t& a = eye.actor;
  if (!a.alive) return;
  const u32 state = eye.state;
  if (state == COASTER_EYE_REVEAL) {
    reveal_tick(&eye);
  } else if (state == COASTER_EYE_FIGHT) {
    fight_tick(&eye);
  } else {
    // Beaten: drifting on the figure, no waves and no bar.
    ++s_coaster.motion_clock;
    coaster_eye_path(s_coaster.motion_clock, &a.pos.x, &a.pos.y);
  }
  if (state != COASTER_EYE_REVEAL) {
    a.flash_colour &= ~OPACITY;
    if (a.flash_timer > 0) {
      a.flash_colour = WHITE;
      --a.flash_timer;
    }
  }
  a.angle = camera_degrees();
  ++eye.state_frames;
  coaster_actor_draw(&eye);
  tendrils_draw(&eye);
}
