// Stage devices: the combat training's hologram projector (behaviour 19), the
// robo pillar with its charge meter (20) and the time-device crystal (23),
// which charges for ten seconds while nobody carries it, explodes across the
// screen and starts the time device's rewind.
//
// The crystal's snapshots and the rewind's start are asked for from inside
// the world update; the rewind module records those calls and runs them, in
// order, as the update's last step, so every snapshot is taken between ticks.
#include <math.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "heroes/heroes.h"
#include "hud/hud.h"
#include "level/camera.h"
#include "level/level_ids.h"
#include "level/navigation.h"
#include "level/walkable.h"
#include "math/math_routines.h"
#include "players/players.h"
#include "props/prop_hazards.h"
#include "props/training.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/rewind.h"

// Runs three stage devices as per-tick updates that each do their own step first and then call the
// shared prop steps for damage, drawing, markers and animation. The hologram follows the training
// driver's timers, and the pillar follows a state that robo_pillar_set_state changes along with
// its look and sounds. The crystal moves from charging to exploding, then slows time, queues
// snapshots and asks for the rewind. Its health outlives it in two globals, which the crystal's
// first tick reads back once a rewind has been used.
i32 s_crystal_health_saved;
// Written on the first tick of a crystal when no rewind has been used. The explosion later updates
// the saved health but not this maximum, so the boss bar resumes at the same fraction.
i32 s_crystal_health_max_saved;

namespace {

const f32 TWO_PI = 6.28318531f;

enum : u32 {
  OPACITY_MASK = 0x00FFFFFF,
  WHITE = 0xFFFFFFFF,
  FX_LIMIT = PROP_FX_SPRITE_LIMIT,
  SPARK_POINTS_LIMIT = 25,
};

// Alpha belongs in 0 to 255; higher bits are shifted out. An alpha of 0 turns 0xFFFFFFFF into
// 0x00FFFFFF, so the colour itself survives being hidden.
u32 with_opacity(u32 colour, u32 alpha) { return (colour & OPACITY_MASK) | alpha << 24; }

// ---- hologram spawner ---------------------------------------------------------------------

void hologram_look(prop_t* p, i32 despawn, i32 spawn) {
  actor_t* a = &p->actor;
  a->interlace = 0.0f;
  // Despawning wins over spawning. It stays visible up to 45 while the interlace grows from 0 to
  // 15, then disappears. Spawning mirrors this: hidden below 15, then the interlace falls back to
  // 0 by 60. From 60 on neither branch runs, which is why the interlace is cleared first.
  if (despawn > 0) {
    a->colour = with_opacity(a->colour, despawn > 45 ? 0 : 255);
    a->interlace = math_ease_clamped((f32)despawn, 0.0f, 45.0f, 0.0f, 15.0f, MATH_EASE_EXPO_IN);
  } else if (spawn < 60) {
    a->colour = with_opacity(a->colour, spawn >= 15 ? 255 : 0);
    a->interlace = math_ease_clamped((f32)spawn, 15.0f, 60.0f, 15.0f, 0.0f, MATH_EASE_EXPO_OUT);
  }
  // The sounds are tied to a timer being exactly 1, so each plays once as long as the timer moves
  // on between updates.
  if (despawn == 1) sound_play_by_name("sfx_ui_tutorial_enemy_despawn", nullptr);
  if (spawn == 1) sound_play_by_name("sfx_ui_tutorial_enemy_spawn", nullptr);
}

// ---- robo pillar --------------------------------------------------------------------------

enum : u32 {
  PILLAR_DORMANT = 0,
  PILLAR_CHARGED = 2,
  PILLAR_RESTING = 3,
  PILLAR_BROKEN = 4,
  PILLAR_SILENCED = 5,
  PILLAR_GLITCH_LAYER = 37,  // "sprite_add_color"
  PILLAR_METER_DEPTH = 29821,
};
const f32 PILLAR_HEALTH = 10.0f;

bool on_quessa_level() { return s_game.brawler_level == level_id_from_name("BRAWLER_LEVEL_QUESSA"); }

void pillar_meter(prop_t* p) {
  const actor_t* a = &p->actor;
  const prop_pillar_data_t& d = p->behavior_data.pillar;
  i64 tick;
  if (p->health < d.health_max && d.health_max > 0.0f) {
    // Damage picks a meter frame from 4 at full health to 13 at none: 5 of 10 gives 8.5, cut to 8.
    // An undamaged pillar instead loops frames 0 to 3, five game frames each, so game frame 17
    // shows frame 3.
    tick = (i64)math_remap_clamped(p->health, d.health_max, 0.0f, 4.0f, 13.0f);
  } else {
    tick = (i64)(s_game.frame / 5 % 4);
  }
  const i32 meter = (i32)d.meter_anim;
  const sprite_t* sprite = anim_get_sprite(meter, tick);
  render_list_t* list = render_queue_get(PROP_RENDER_QUEUE_WORLD);
  if (!sprite || !list) return;
  i32 ox, oy;
  actor_anim_origin(meter, &ox, &oy);
  const f32 x = a->facing ? a->pos.x - 64.0f : a->pos.x + 53.0f;
  sprite_draw_push(list, 1, PILLAR_METER_DEPTH, sprite, vec2{x, a->pos.z - 118.0f}, vec2{(f32)ox, (f32)oy},
                   vec2{1.0f, 1.0f}, -0.0f, 0, 0, 0.0f, WHITE);
}

void pillar_glitch(prop_t* p) {
  actor_t* a = &p->actor;
  const f32 t = (f32)s_game.frame / 60.0f;
  // Swings between 0 and 100, two full waves per 60 game frames. It becomes the second-lowest
  // colour byte while the two beside it are 0, and a coin toss on each tick makes the whole pillar
  // opaque or invisible.
  const u32 g = (u32)(i32)(50.0f * sinf(TWO_PI * 2.0f * t) + 50.0f) & 0xFF;
  const u32 alpha = (game_rand() & 1) ? 0 : 255;
  a->colour = g << 8 | alpha << 24;
  // Every fifth frame jumps to a random interlace up to 35; the frames between follow a wave from
  // 0 to 25 that repeats every 12 frames.
  if (s_game.frame % 5 == 0) {
    a->interlace = 35.0f * game_randf();
  } else {
    a->interlace = 12.5f * sinf(TWO_PI * t / 0.2f) + 12.5f;
  }
}

void spark_point(f32 x, f32 z, f32 vx) {
  const f32 radius = 3.0f + 3.0f * game_randf();  // drawn whether or not the point finds room
  // A handle of 0 stands for no emitter, either because 25 are already in use or because the pool
  // gave none; the point is then dropped quietly.
  const u32 handle = s_spark_emitter_pool.count < SPARK_POINTS_LIMIT ? s_spark_emitter_pool.try_alloc() : 0;
  fx_spark_emitter_t* e = handle ? s_spark_emitter_pool.lookup(handle) : nullptr;
  if (!e) return;
  e->pos = vec3{x, 0.0f, z};
  e->vel = vec3{vx, 1.0f, 3.0f};
  e->speed = radius;
  e->queue = PROP_RENDER_QUEUE_WORLD;
  e->min_interval = 2;
  e->max_interval = 20;
  e->count = 5;
  e->max_life = 60;
  e->palette = 2;
  e->countdown = 0;
}

// ---- time-device crystal ----------------------------------------------------------------

enum : u32 {
  CRYSTAL_CHARGING = 0,
  CRYSTAL_EXPLODING = 1,
  CRYSTAL_SPARK_LOOP_AT = 420,
  CRYSTAL_EXPLODES_AT = 600,
  CRYSTAL_REWIND_AT = 40,
  CRYSTAL_BOSS_BAR = 1999,
  CRYSTAL_SNAPSHOT_BYTES = 0x80000,
  CRYSTAL_DEPTH_OFFSET = 30,
};

f32 difficulty_factor(i32 difficulty) { return difficulty <= 0 ? 0.7f : difficulty == 1 ? 1.0f : 1.5f; }

void crystal_first_tick(prop_t* p) {
  prop_crystal_data_t& d = p->behavior_data.crystal;
  f32 health = p->health * difficulty_factor(s_game.difficulty);
  const u32 players = players_get_count();
  // Two or more players scale the health by 0.7 per head. A base of 20 at difficulty 2 becomes 30,
  // and with three players 30 * 3 * 0.7 = 63; a single player keeps the 30.
  if (players > 1) health = health * (f32)players * 0.7f;
  health = roundf(health);
  d.health_max = health;
  p->health = health;
  p->actor.tick = 1;
  // After a rewind the saved values replace the scaled ones, so the crystal returns with the
  // damage it had taken when it exploded.
  if (s_rewind_used) {
    p->health = (f32)s_crystal_health_saved;
    d.health_max = (f32)s_crystal_health_max_saved;
  } else {
    s_crystal_health_saved = s_crystal_health_max_saved = (i32)health;
  }
  p->special_kind = PROP_SPECIAL_TIME_CRYSTAL;
  d.spark_timer = 0;
  // Under super_freeze the age is moved on by hand, so the next update does not take itself for
  // the first tick and scale the health again.
  if (s_game.super_freeze) p->frames_alive = 1;
}

// The crystal's health as a fraction of its maximum; full for a maximum not above 0.
f32 crystal_fraction(const prop_t* p) {
  const f32 max = p->behavior_data.crystal.health_max;
  return max > 0.0f ? p->health / max : 1.0f;
}

void crystal_arcs(prop_t* p, u32 f) {
  const actor_t* a = &p->actor;
  // Single spark sounds stop at 420, the frame on which crystal_charging starts the spark loop in
  // their place.
  if (f < CRYSTAL_SPARK_LOOP_AT) sound_play_at_actor("sfx_time_device_spark", a, nullptr);
  const vec3 left = prop_anchor_point(a, "left"), right = prop_anchor_point(a, "right");
  const f32 r = game_randf(), r2 = game_randf();
  i32 n = 4 + game_rand() % 7;
  // Bolts have 4 to 10 segments, and past frame 420 a growing random extra: at frame 599 the
  // factor is 179 * 15 / 180, about 14.9, so up to 14 more.
  if (f > CRYSTAL_SPARK_LOOP_AT) n += (i32)(game_randf() * (f32)(f - CRYSTAL_SPARK_LOOP_AT) * 15.0f / 180.0f);
  const i32 depth = a->depth_bias - 1;
  const i32 lx = (i32)left.x, ly = (i32)(left.z - left.y), rx = (i32)right.x, ry = (i32)(right.z - right.y);
  // Two bolts join the same anchors in opposite directions, headed within 25 degrees either side
  // of 0 and of 180. They share the segment count and lie one depth step below the crystal.
  time_crystal_bolt(50.0f * r - 25.0f, depth, n, lx, ly, rx, ry);
  time_crystal_bolt(50.0f * r2 + 155.0f, depth, n, rx, ry, lx, ly);
}

void crystal_explode(prop_t* p) {
  actor_t* a = &p->actor;
  prop_crystal_data_t& d = p->behavior_data.crystal;
  s_crystal_health_saved = prop_whole(p->health);
  p->behavior_state = CRYSTAL_EXPLODING;
  d.spark_timer = 0;
  p->behavior_state_frames = 0;
  a->colour = with_opacity(a->colour, 0);
  a->shadow = 0;
  a->untouchable = 1;
  // Runs while the crystal is still in its charging step, so the state, timer and frame count set
  // above take effect in crystal_exploding from the next update.
  s_snapshots_on = 0;  // the checkpoint no longer holds: the rewind is the way back
  f32 near, far;
  walkable_depth_range_at(s_camera.pos.x, &near, &far);
  const vec3 centre = {s_camera.pos.x, 0.0f, (near + far) * 0.5f};
  fx_area_emitter_spawn(PROP_RENDER_QUEUE_WORLD, &centre, 40, 30, 20.0f, 240.0f, 0, 0);
  if (fx_sprite_count() < FX_LIMIT) {
    fx_sprite_spawn_once("fx_explosion_ground", a->pos, PROP_RENDER_QUEUE_WORLD, 1, (u32)(a->depth + 1), 1.0f);
  }
  heroes_hit_all();
  enemies_knock_down_in_view();
  if (music_is_playing()) music_voice_pause();
  prop_emitters_stop(p);
  sound_play_by_name("sfx_time_device_explode", nullptr);
  for (int i = 0; i < 8; ++i) {
    const f32 size = 10.0f + 50.0f * game_randf();
    const f32 reach = 50.0f + 200.0f * game_randf();
    // The result is dropped on purpose of order alone: the call still advances the game's random
    // sequence, and removing it would change every number drawn afterwards.
    game_rand();
    fx_tween_t t = {};
    t.start_x = t.end_x = a->pos.x;
    t.start_y = t.end_y = a->pos.y + 25.0f;
    t.start_z = t.end_z = a->pos.z + 1.0f;
    t.start_color = t.end_color = WHITE;
    t.start_radius = 25.0f;
    t.end_radius = reach;
    t.start_width = t.end_width = size;
    t.render_queue = PROP_RENDER_QUEUE_WORLD;
    t.depth = -1;
    t.material = 5;
    t.ease = 2;
    t.age = 0;
    t.duration = 45;
    t.sides = 30;
    fx_tween_spawn(&t);
  }
}

void crystal_charging(prop_t* p) {
  prop_crystal_data_t& d = p->behavior_data.crystal;
  if (!s_rewinding) hud_boss_bar_draw(CRYSTAL_BOSS_BAR, crystal_fraction(p), 0);
  const u32 f = p->behavior_state_frames;
  if (f == CRYSTAL_SPARK_LOOP_AT) prop_emitter_start_loop(p, "sfx_time_device_spark_loop", 1);
  if (f < CRYSTAL_EXPLODES_AT) {
    if (d.spark_timer <= 0) {
      crystal_arcs(p, f);
      // Arcs appear on four ticks in a row, with the timer at 0, -1, -2 and -3, and then comes a
      // pause that shrinks with the charge. At frame 300 the reset gives 13, the decrement below
      // makes it 12, and 12 quiet ticks follow; close to 600 a single one is left.
      if (d.spark_timer < -2) d.spark_timer = (i32)(25.0f - 23.0f * (f32)f / 600.0f);
    }
    --d.spark_timer;
  } else {
    crystal_explode(p);
  }
}

void crystal_exploding(prop_t* p, u8* remove) {
  prop_crystal_data_t& d = p->behavior_data.crystal;
  const u32 f = p->behavior_state_frames;
  if (f == CRYSTAL_REWIND_AT) {
    // Normal speed is restored before the rewind is requested, so the slow motion set on earlier
    // ticks does not stay in force.
    s_game.time_scale = 1.0f;
    s_game.slowmo_frames = 0;
    *remove = 1;
    rewind_start();
    return;
  }
  // In this state spark_timer counts down to the next snapshot. A pass at frame 5 stores 4, so the
  // next push comes at frame 9; from frame 30 on there is one pass per tick. Later passes also
  // push more, up to four each beyond frame 30.
  if (d.spark_timer <= 0) {
    rewind_push_snapshot(CRYSTAL_SNAPSHOT_BYTES, true);
    if (f > 10) rewind_push_snapshot(CRYSTAL_SNAPSHOT_BYTES, true);
    if (f > 20) rewind_push_snapshot(CRYSTAL_SNAPSHOT_BYTES, true);
    if (f > 30) rewind_push_snapshot(CRYSTAL_SNAPSHOT_BYTES, true);
    d.spark_timer = (i32)math_remap_clamped((f32)f, 0.0f, 30.0f, 5.0f, 0.0f);
  }
  // Time slows evenly from full speed to 0.02 at frame 40; at frame 20 the scale is 0.51.
  f32 scale = math_remap_clamped((f32)f, 0.0f, 40.0f, 1.0f, 0.02f);
  scale = scale < 0.0f ? 0.0f : scale > 1.0f ? 1.0f : scale;
  s_game.time_scale = scale;
  if (scale == 1.0f) s_game.slowmo_frames = 0;
  --d.spark_timer;
}

void crystal_draw(prop_t* p, bool carried) {
  const actor_t* a = &p->actor;
  const f32 max = p->behavior_data.crystal.health_max;
  const bool scaled = max > 0.0f;
  // Lost health speeds the glow up: its animation runs from one to three times as fast, and q
  // shortens the bobbing from a 2 second period at full health to 0.1 second at none.
  const f32 s = scaled ? math_remap_clamped(p->health, max, 0.0f, 1.0f, 3.0f) : 1.0f;
  const f32 q = scaled ? math_remap_clamped(p->health, max, 0.0f, 1.0f, 0.05f) : 1.0f;
  const u16 material = a->flash_timer ? (u16)PROP_OVERLAY_LAYER : (u16)1;
  const f32 x = floorf(a->draw_offset.x) + floorf(a->pos.x);

  const i32 glow = anim_find("prop_time_device_crystal");
  const i64 glow_length = anim_get_length(glow);
  if (glow_length > 0) {
    const i64 tick = (i64)((f32)s_game.frame * s) % glow_length;
    const f32 t = (f32)s_game.frame / 60.0f;
    const f32 y = floorf(a->pos.z - a->pos.y - (5.0f * sinf(TWO_PI * t / (2.0f * q)) + 25.0f));
    // A carried crystal is layered by the actor's own depth, with the glow one step and the body
    // two steps below it. On the ground the layer comes from z, with the glow 15 apart from the
    // body.
    const i32 depth = carried ? a->depth - 1 : prop_whole((f32)ACTOR_DEPTH_BASE - a->pos.z + 15.0f);
    i32 ox, oy;
    actor_anim_origin(glow, &ox, &oy);
    draw_sprite(a->queue, anim_get_sprite(glow, tick), material, (u16)depth, x, y, (f32)ox, (f32)oy, 0.0f, 1.0f,
                1.0f, 0, 0, WHITE);
  }
  const i32 body = (i32)a->anim;
  const i64 length = anim_get_length(body);
  i64 tick = 2;
  // The body animation serves as a damage scale starting at tick 2. With a length of 12, full
  // health shows tick 2, half health 2 + 4 = 6, and zero health 11, the last tick.
  if (scaled) tick = 2 + (i64)((f32)(length - 3) * (p->health - max) / (0.0f - max));
  const i32 depth = carried ? a->depth - 2 : prop_whole((f32)ACTOR_DEPTH_BASE - a->pos.z);
  i32 ox, oy;
  actor_anim_origin(body, &ox, &oy);
  draw_sprite(a->queue, anim_get_sprite(body, tick), material, (u16)depth, x, floorf(a->pos.z - a->pos.y), (f32)ox,
              (f32)oy, 0.0f, 1.0f, 1.0f, 0, 0, WHITE);
}

}  // namespace

vec3 prop_anchor_point(const actor_t* a, const char* name) {
  const u64 packed = anim_find_anchor((i32)a->anim, a->tick, name);
  // The anchor packs x in the low 32 bits and y in the high 32. Going through u32 to i32 keeps
  // negative offsets: a high half of 0xFFFFFFFB reads as -5.
  return actor_screen_position(a, (i32)(u32)packed, (i32)(u32)(packed >> 32));
}

bool prop_emitter_start_loop(prop_t* p, const char* name, u8 camera_based_pan) {
  const u32 id = sound_id(name);
  // The append comes first, because a prop without room for another emitter must not start a voice
  // that it could not stop later. The new entry is then taken as the last in the list.
  if (!prop_emitter_append(p, id, 0.0f, 0, camera_based_pan)) return false;
  prop_sound_emitter_t* e = &p->emitters[p->emitter_count - 1];
  const sound_event_t* event = sound_find_id(id);
  e->name_hash = id;
  e->voice = event ? sound_play(event, nullptr) : 0;
  e->playing = 1;
  return true;
}

void hologram_spawner_update(prop_t* p, u8* remove) {
  const prop_t* driver = prop_find_training_driver();
  // Without a training driver the projector skips everything, including its damage step and its
  // drawing.
  if (!driver) return;
  i32 despawn = 0, spawn = 0;
  training_hologram_timers(driver, &despawn, &spawn);
  hologram_look(p, despawn, spawn);
  prop_damage_update(p);
  prop_draw(p);
  prop_draw_shadow(p);
  prop_markers_step(p, remove);
  prop_anim_advance(p);
}

void robo_pillar_update(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  prop_pillar_data_t& d = p->behavior_data.pillar;
  if (p->frames_alive == 0) {
    p->behavior_state = PILLAR_DORMANT;
    prop_emitters_stop(p);
    p->sliced = 1;
    a->interlace = 0.0f;
    a->material = 1;
    a->colour = WHITE;
    p->special_kind = PROP_SPECIAL_ROBO_PILLAR;
    d.meter_anim = (u32)anim_find("prop_robo_pillar_meter");
    d.health_max = PILLAR_HEALTH;
    p->health = PILLAR_HEALTH;
  }
  // A broken pillar goes no further than this, though the tick that breaks it still runs to the
  // end.
  if (!a->alive) return;
  // On the queen's level the pillar is whole every tick and never breaks, however hard the hit.
  const bool unbreakable = on_quessa_level();
  if (unbreakable) p->health = d.health_max;
  pillar_meter(p);
  if (p->behavior_state == PILLAR_CHARGED) pillar_glitch(p);
  if (a->hit_in.active) {
    sound_play_by_name("sfx_prop_device_damage", nullptr);
    // The hit must be looked at before prop_damage_update, which clears it. Damage is compared
    // with the health left: 8 breaks a pillar at 8, while 3 does not and costs it just the 1
    // health that the shared step takes.
    if (!unbreakable && a->hit_in.damage >= p->health) {
      robo_pillar_break_fx(p);
      robo_pillar_set_state(p, PILLAR_BROKEN);
    }
  }
  prop_damage_update(p);
  prop_settle_on_props(p);
  prop_flash_step(p);
  prop_draw(p);
  prop_markers_step(p, remove);
  prop_anim_advance(p);
}

void robo_pillar_set_state(prop_t* p, u32 state) {
  actor_t* a = &p->actor;
  p->behavior_state = state;
  switch (state) {
    case PILLAR_CHARGED:
      p->sliced = 0;
      a->material = PILLAR_GLITCH_LAYER;
      break;
    case PILLAR_BROKEN:
      prop_emitter_start_loop(p, "sfx_prop_device_spark_loop", 1);
      // Adding the maximum keeps the pillar from dying as an ordinary prop in the damage step of
      // the same tick: 8 becomes 18, and an ordinary hit then leaves 17, so the death scripts,
      // debris and drops do not run.
      p->health += p->behavior_data.pillar.health_max;
      a->alive = 0;
      break;
    case PILLAR_SILENCED: prop_emitters_stop(p); break;
    case PILLAR_DORMANT:
    case PILLAR_RESTING:
      // Undoes what the charged state leaves behind: pillar_glitch rewrites colour and interlace
      // on each tick, and entering that state changed the material and sliced.
      prop_emitters_stop(p);
      a->colour = WHITE;
      p->sliced = 1;
      a->interlace = 0.0f;
      a->material = 1;
      break;
    default: break;
  }
}

void robo_pillar_break_fx(prop_t* p) {
  const actor_t* a = &p->actor;
  fx_area_emitter_spawn(PROP_RENDER_QUEUE_WORLD, &a->pos, 20, 60, 40.0f, 50.0f, 0, 0);
  // The points are fixed coordinates, not offsets from the pillar; the camera's side of the pillar
  // picks the left or the right pair.
  if (s_camera.pos.x > a->pos.x) {
    spark_point(80.0f, 205.0f, -2.0f);
    spark_point(42.0f, 235.0f, 2.0f);
  } else {
    spark_point(400.0f, 205.0f, 2.0f);
    spark_point(437.0f, 236.0f, -2.0f);
  }
}

void time_crystal_update(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  if (p->frames_alive == 0) crystal_first_tick(p);
  const bool carried = prop_carried_by_enemy(p);
  if (carried) {
    // Being carried holds the charge at zero, so it starts over from the beginning once the
    // crystal is put down.
    p->behavior_state_frames = 0;
  } else {
    const f32 cx = floorf(s_camera.pos.x), half = s_camera.actor_bounds.x;
    a->pos.x = a->pos.x < cx - half ? cx - half : a->pos.x > cx + half ? cx + half : a->pos.x;
    a->thrown = 1;  // launched: it damages the props it is knocked into
    a->depth_bias = CRYSTAL_DEPTH_OFFSET;
    // Clearing thrown makes the landing a one-time event, so the navigation grid is rebuilt once
    // and not on every tick at rest.
    if (a->pos.y <= 0.0f && p->thrown) {
      p->thrown = 0;
      nav_grid_build();
    }
  }
  if (p->behavior_state == CRYSTAL_CHARGING) {
    crystal_charging(p);
  } else if (p->behavior_state == CRYSTAL_EXPLODING) {
    crystal_exploding(p, remove);
  }
  prop_damage_update(p);
  prop_physics_update(p);
  prop_hover_rotate_update(p);
  prop_settle_on_props(p);
  prop_holes_step(p, remove);
  prop_keep_in_bounds(p);
  prop_flash_step(p);
  a->sprite = nullptr;  // the crystal draws its glow and body itself (below)
  prop_draw(p);
  prop_draw_shadow(p);
  prop_markers_step(p, remove);
  prop_anim_advance(p);
  prop_afterimage_update(p);
  // The state is read again because the charging step may have exploded the crystal on this very
  // tick, and then it must not be drawn.
  if (p->behavior_state == CRYSTAL_CHARGING) crystal_draw(p, carried);
}

void time_crystal_bolt(f32 angle, i32 depth, i32 segments, i32 x0, i32 y0, i32 x1, i32 y1) {
  fx_burst_desc_t d = {};
  d.start_x = x0;
  d.start_y = y0;
  d.target_x = x1;
  d.target_y = y1;
  d.core_colour = WHITE;
  d.glow_colour_1 = 0xFF9FFB6B;
  d.glow_colour_2 = 0xFF34BE22;
  d.texture = nullptr;
  // A negative count becomes 0 here, as the cast to unsigned would otherwise turn it into a huge
  // number.
  d.segment_count = segments < 0 ? 0u : (u32)segments;
  d.heading = angle;
  d.segment_length = (f32)(4 + game_rand() % 7);
  d.width = (f32)((game_rand() & 1) + 1);
  d.jaggedness = 0.75f;
  d.thin_min = 0.0f;
  d.thin_range = 0.2f;
  d.start_taper = 1;
  d.end_taper = 1;
  d.branch_interval = 0;
  d.level = 0;
  d.delay = 3;
  d.fade = 10;
  d.glow_layers = 2;
  fx_burst_spawn(PROP_RENDER_QUEUE_WORLD, 1, depth, &d);
}
