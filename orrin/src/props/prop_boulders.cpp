// Falling hazards that end on the floor: the boulder (behaviour 13), which
// shatters into debris, explodes and strikes everything around its landing
// point, and the villain queen's wand lightning (behaviour 3), which shoots
// down at 70 degrees, lands with a crackle, then stands wobbling and throwing
// bolts, and sets off explosions across the screen while the camera quakes.
#include <math.h>
#include <stdio.h>

#include "actors/combat.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "level/walkable.h"
#include "props/prop_hazards.h"
#include "render2d/sprite_file.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const f32 DEG = 3.14159265f / 180.0f;
const f32 BOLT_SPEED = 15.0f;
const f32 BOLT_ANGLE = 70.0f;  // degrees below the horizontal, towards the right
const f32 LANDED_SPIN = 5.0f;
const f32 WOBBLE_DAMPING = 0.85f;

enum : u32 {
  BOULDER_PIECES = 10,
  BOULDER_DEBRIS_KINDS = 5,
  UNDER_WORLD_QUEUE = 1,
  GROUND_DEPTH = 59600,
  QUAKE_EFFECT_PERIOD = 10,
};

// The value falls as z grows: an effect at z 150 gets a depth 50 lower than one at z 100.
i32 effect_depth(f32 z) { return prop_whole((f32)ACTOR_DEPTH_BASE - z); }

// Scatters the pieces from the boulder's position before boulder_land moves it to the floor. With
// game_randf between 0 and 1, a piece starts within 5 of the boulder's x and up to 20 above it,
// moving sideways at -4 to 4, upwards at 2 to 4 and barely in depth.
void boulder_debris(const actor_t* a) {
  for (u32 i = 0; i < BOULDER_PIECES; ++i) {
    const f32 f1 = game_randf(), f2 = game_randf(), f3 = game_randf(), f4 = game_randf(), f5 = game_randf();
    const i32 r6 = game_rand(), r7 = game_rand(), r8 = game_rand();
    const vec3 at = {a->pos.x + 10.0f * f4 - 5.0f, a->pos.y + 20.0f * f5, a->pos.z};
    const vec3 vel = {8.0f * f1 - 4.0f, 2.0f * f2 + 2.0f, 0.4f * f3 - 0.2f};
    char name[32];
    snprintf(name, sizeof name, "prop_boulder_debris_%d", r8 % (i32)BOULDER_DEBRIS_KINDS);
    fx_debris_spawn(&at, &vel, name, (u32)(r6 % 120 + 60), (u8)(r7 & 1), 0.0f, 1);
  }
}

// No state records the landing: the height test in prop_boulder_update alone starts it, so it
// would run again on any later tick that finds the boulder at or below 0.
void boulder_land(prop_t* p) {
  actor_t* a = &p->actor;
  boulder_debris(a);
  // Set before the strike and the embers, which both take a->pos, so they are centred on the floor
  // even if the last step overshot it.
  a->pos.y = 0.0f;
  p->break_now = 1;
  // Only the explosion sprite gives way when too many sprites are live; the sound, the strike and
  // the embers follow regardless.
  if (fx_sprite_count() < PROP_FX_SPRITE_LIMIT) {
    fx_sprite_spawn_once("fx_explosion_1", vec3{a->pos.x, 30.0f, a->pos.z}, PROP_RENDER_QUEUE_WORLD, 1,
                         (u32)effect_depth(a->pos.z), 1.0f);
  }
  sound_play_by_name("sfx_boss_murla_boulder_impact", nullptr);
  combat_hit_area(a->pos, &a->attack, (f32)p->aoe_range, 0);
  fx_embers_spawn(&a->pos, 5.0f, 20, 20);
}

void lightning_land(prop_t* p) {
  actor_t* a = &p->actor;
  // Exactly 0 is what marks the bolt as landed: prop_wand_lightning_update stops moving it and
  // starts the standing effects on this value, so the landing happens once.
  a->pos.y = 0.0f;
  p->behavior_data.lightning.spin = LANDED_SPIN;
  if (fx_sprite_count() < PROP_FX_SPRITE_LIMIT) {
    fx_sprite_spawn_once("fx_explosion_3", vec3{a->pos.x, 0.0f, a->pos.z}, PROP_RENDER_QUEUE_WORLD, 1,
                         (u32)effect_depth(a->pos.z), 1.0f);
  }
  sound_play_by_name("sfx_quessa_wand_impact", nullptr);
  prop_emitter_start_loop(p, "sfx_electrical_loop", 0);
  // The blast stops every enemy in its tracks.
  s_enemy_pool.walk([](enemy_t* e) {
    if (!e->actor.alive || e->state == ENEMY_IDLE) return;
    e->type_flag = 0;
    enemy_set_state(e, ENEMY_IDLE);
  });
}

// Runs on each tick of a standing bolt while the camera quakes. The sound comes before the frame
// test so that it starts at once, and its flag keeps it from being started again every tick.
void quake_effects(prop_t* p) {
  prop_lightning_data_t& d = p->behavior_data.lightning;
  if (!d.quake_sound_on) {
    prop_emitter_start_loop(p, "sfx_quessa_wand_explosion_loop", 0);
    d.quake_sound_on = 1;
  }
  if (s_game.frame % QUAKE_EFFECT_PERIOD != 0) return;
  f32 near, far;
  // The depth range is taken once, at the camera's x, and serves whatever x is drawn below. For a
  // range of 100 to 200, f2 = 0.5 gives z 150, and f1 = 0.25 gives an x 120 left of the camera.
  walkable_depth_range_at(s_camera.pos.x, &near, &far);
  const f32 f1 = game_randf(), f2 = game_randf();
  const vec3 at = {s_camera.pos.x - 240.0f + 480.0f * f1, 0.0f, near + (far - near) * f2};
  fx_area_emitter_spawn(PROP_RENDER_QUEUE_WORLD, &at, 5, 60, 20.0f, 100.0f, 0, 0);
}

void ground_crack(const actor_t* a) {
  const sprite_t* crack = sprite_find_by_name("fx/ground_crack");
  if (!crack) return;
  draw_sprite(UNDER_WORLD_QUEUE, crack, (u16)a->material, GROUND_DEPTH, a->pos.x, a->pos.z,
              (f32)crack->source_width * 0.5f, (f32)crack->source_height * 0.5f, 0.0f, 1.0f, 0.5f, 0, 0, 0xFFFFFFFF);
}

// Both bursts of a tick share one random angle, which sets their start on a circle of radius 10
// around the anchor as well as their heading; only length, segment count and width are drawn anew
// for each.
void lightning_bolts(const actor_t* a) {
  const u64 anchor = anim_find_anchor((i32)a->anim, a->tick, "lightning");
  // The anchor packs x in the low 32 bits and y in the high 32. Going through u32 to i32 keeps the
  // sign, so a low half of 0xFFFFFFF6 reads as -10.
  const i32 ax = (i32)(u32)anchor, ay = (i32)(u32)(anchor >> 32);
  i32 ox, oy;
  actor_anim_origin((i32)a->anim, &ox, &oy);
  const f32 t = 360.0f * game_randf();
  const i32 x = fx_trunc((f32)fx_trunc(a->pos.x - (f32)ox + (f32)ax) + 10.0f * cosf(t * DEG));
  const i32 y = fx_trunc((f32)fx_trunc(a->pos.z - a->pos.y - (f32)oy + (f32)ay) + 10.0f * sinf(t * DEG));
  ground_crack(a);
  const i32 depth = fx_trunc((f32)ACTOR_DEPTH_BASE - a->pos.z - 5.0f);
  for (int i = 0; i < 2; ++i) {
    fx_burst_desc_t d = {};
    d.start_x = x;
    d.start_y = y;
    d.target_x = d.target_y = FX_BURST_NO_TARGET;
    d.core_colour = 0xFFFFFFFF;
    d.glow_colour_1 = 0xFF9F6BFB;
    d.glow_colour_2 = 0xFF3422BE;
    d.heading = t;
    d.segment_length = (f32)(game_rand() % 11 + 5);
    d.segment_count = (u32)(game_rand() % 21 + 5);
    d.width = (f32)((game_rand() & 1) + 1);
    d.jaggedness = 0.75f;
    d.thin_min = 0.1f;
    d.start_taper = 2;
    d.end_taper = 2;
    d.branch_interval = 0;
    d.delay = 3;
    d.fade = 10;
    d.glow_layers = 2;
    fx_burst_spawn(PROP_RENDER_QUEUE_WORLD, 1, depth, &d);
  }
}

}  // namespace

void prop_boulder_update(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  p->deals_damage = 0;  // it strikes by its landing, not by touch
  if (p->frames_alive == 0) a->angle = 90.0f;
  // Tested before the physics step, so a boulder that reaches the floor in this tick's step lands
  // at the start of the next, and break_now is already set when prop_damage_update runs.
  if (a->pos.y <= 0.0f) boulder_land(p);
  prop_damage_update(p);
  prop_physics_update(p);
  prop_hover_rotate_update(p);
  prop_settle_on_props(p);
  prop_holes_step(p, remove);
  prop_keep_in_bounds(p);
  prop_draw(p);
  prop_draw_shadow(p);
  prop_markers_step(p, remove);
  prop_anim_advance(p);
  prop_afterimage_update(p);
}

void prop_wand_lightning_update(prop_t* p) {
  actor_t* a = &p->actor;
  prop_draw(p);
  prop_draw_shadow(p);
  if (a->pos.y > 0.0f) {
    // Each tick takes about 14.1 off the height and adds about 5.1 to x. From a height of 100 the
    // eighth step passes the floor, some 41 to the right, and lightning_land puts the height back
    // to 0.
    a->pos.y -= BOLT_SPEED * sinf(BOLT_ANGLE * DEG);
    a->pos.x += BOLT_SPEED * cosf(BOLT_ANGLE * DEG);
    if (a->pos.y <= 0.0f) lightning_land(p);
  }
  // The exact comparison holds because lightning_land writes 0 itself. On the landing tick control
  // passes straight on, so the wobble and the bolts begin at once.
  if (a->pos.y != 0.0f) return;
  if (s_camera.quake.x > 0.0f) quake_effects(p);
  prop_lightning_data_t& d = p->behavior_data.lightning;
  // A damped spring: the spin is pulled against the present angle first, then added to the damped
  // angle. From angle 0 and spin 5 the angle runs 5, 4.25, -0.64, -4.15 and swings on, dying away.
  // Swapping the two lines would change the motion.
  d.spin -= a->angle;
  a->angle = WOBBLE_DAMPING * a->angle + d.spin;
  lightning_bolts(a);
}
