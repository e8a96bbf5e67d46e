// The level event interpreter: one command text run on behalf of an actor
// (a hero, an enemy, a prop) or of nobody, the commands of animation tags,
// and the props' event broadcast.
//
// A text without arguments is tried against the plain commands, one with
// arguments against the commands that take them; an unknown name does
// nothing. Positions are the actor's (x, height, depth) and the camera's x.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "actors/combat.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "bosses/bosses.h"
#include "cutscene/cutscene.h"
#include "draw/draw_lookup.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_events.h"
#include "level/level_table.h"
#include "shell/game_init.h"
#include "particles/particles.h"
#include "players/players.h"
#include "props/props.h"
#include "save/collectables.h"
#include "sound/music.h"
#include "sound/rumble.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"

namespace {

// Depth values here are draw depths handed to the effect and sprite calls. The ENEMY_TYPE_ and
// PROP_BEHAVIOUR_ numbers must match the ids the pools store, since the code compares and spawns
// with them directly.
enum : i32 {
  HIT_DEPTH = 27500,
  FLOOR_FX_DEPTH = 59700,
  WORLD_QUEUE = 2,
  WORLD_MATERIAL = 1,
  STAGE_TOP = 270,           // the height from which spawned things drop in
  ROOFTOP_DELAY_SPAN = 46,   // jump delays of 0 to 45 ticks
  BOSS_LEAVING_PHASE = 4,
  BLOW_LEVEL = 19,
  ENEMY_TYPE_EYE_MONSTER = 18,
  ENEMY_TYPE_GOBBLER = 22,
  ENEMY_TYPE_BRANNOC = 14,
  PROP_BEHAVIOUR_PORTAL = 24,
  EYE_MONSTER_DEPTH = 60020,
};

// The wand lands at the far edge of the walkable band, but never deeper than this.
const f32 WAND_MAX_DEPTH = 195.0f;
const f32 WAND_OFFSET_X = -100.0f;
const f32 VIEW_HALF_WIDTH = 240.0f;

// The text taken apart: the command name and its arguments.
struct command_t {
  char name[EVENT_TEXT_CAPACITY];
  // `count` keeps the full number of arguments even when the text holds more than eight, so an
  // index must be checked against both `count` and 8 before it reaches this array.
  char args[8][EVENT_TEXT_CAPACITY];  // the first eight arguments, "" past the last
  i32 count;
};

// A missing argument, or one that does not start with a number, reads as 0; "12.7" reads as 12.
// Commands for which 0 has a meaning therefore treat a bad word as 0.
i32 arg_int(const command_t& c, i32 i) {
  i32 v = 0;
  if (i < c.count && i < 8) sscanf(c.args[i], "%d", &v);
  return v;
}

f32 arg_float(const command_t& c, i32 i) {
  f32 v = 0.0f;
  if (i < c.count && i < 8) sscanf(c.args[i], "%f", &v);
  return v;
}

// A missing argument matches no word, because the index is checked before the compare.
bool arg_is(const command_t& c, i32 i, const char* word) { return i < c.count && i < 8 && strcmp(c.args[i], word) == 0; }

// The cast reuses the actor's address, so it relies on the actor being the first member of the
// prop, as the next helper does for enemies. The kind check must come first.
prop_t* as_prop(actor_t* a) { return a && a->kind == ENTITY_PROP ? (prop_t*)a : nullptr; }
enemy_t* as_enemy(actor_t* a) { return a && a->kind == ENTITY_ENEMY ? (enemy_t*)a : nullptr; }

// `remove` is null when the caller has nothing to remove. Setting the flag frees nothing, so a
// command may go on reading the actor afterwards.
void set_remove(u8* remove) {
  if (remove) *remove = 1;
}

// A prop of the named type at `pos`; null when it cannot be made.
prop_t* spawn_prop(const char* type, vec3 pos, u8 facing, u32 queue = WORLD_QUEUE, u32 material = WORLD_MATERIAL) {
  return (prop_t*)entity_from_handle(prop_try_spawn(queue, material, type, pos, facing));
}

prop_t* spawn_prop_like(const char* type, const actor_t* a) {
  // Unlike the default queue and material above, these come from the actor, so the new prop is
  // drawn in the same place in the order of things.
  return spawn_prop(type, a->pos, a->facing, a->queue, a->material);
}

enemy_t* spawn_enemy(u32 type, vec3 pos, u32 state, i32 encounter) {
  // Zeroing the record leaves every field not set below at 0. An encounter of -1 ties the enemy to
  // none.
  enemy_spawn_t s = {};
  s.position = pos;
  s.type = type;
  s.spawn_state = state;
  s.encounter = encounter;
  return (enemy_t*)entity_from_handle(enemy_spawn(&s));
}

// The middle and the far edge of the walkable band at x.
f32 band_middle(f32 x) {
  // On an open floor, with depths 150 to 300, this gives 150 + 150 * 0.5 = 225.
  f32 lo = 0.0f, hi = 0.0f;
  ground_height_at(x, &lo, &hi);
  return lo + (hi - lo) * 0.5f;
}
f32 band_far_edge(f32 x) {
  f32 lo = 0.0f, hi = 0.0f;
  ground_height_at(x, &lo, &hi);
  return hi;
}

template <typename F>
void each_boss(F&& f) {
  s_enemy_pool.walk([&](enemy_t* e) {
    if (e->is_boss) f(e);
  });
}

enemy_t* first_boss() {
  enemy_t* found = nullptr;
  // The walk runs on past the first boss, so the lambda keeps the one already found.
  each_boss([&](enemy_t* e) { found = found ? found : e; });
  return found;
}

prop_t* first_prop_of_behaviour(i32 behaviour) {
  for (u32 i = 0; i < s_prop_pool.used; ++i) {
    // Slots below `used` can be empty, hence the live check before the behaviour is read.
    prop_t* p = &s_prop_pool.items[i];
    if (s_prop_pool.live(p) && p->behavior == behaviour) return p;
  }
  return nullptr;
}

// ---- commands without arguments ------------------------------------------------------

void cemetery_wall_blast(actor_t* a) {
  if (a) {
    // Three emitters in a row, 64 apart: for an actor at x 200 they stand at 136, 200 and 264.
    // Without an actor only the boss appears.
    for (i32 k = -1; k <= 1; ++k) {
      const vec3 at = {a->pos.x + 64.0f * (f32)k, a->pos.y, a->pos.z};
      fx_area_emitter_spawn(WORLD_QUEUE, &at, 60, 60, 0.0f, 25.0f, 0, 0);
    }
  }
  if (enemy_t* boss = spawn_enemy(ENEMY_TYPE_EYE_MONSTER, vec3{s_camera.pos.x, (f32)STAGE_TOP, 340.0f}, 0, -1)) {
    boss->actor.depth_override = EYE_MONSTER_DEPTH;
    boss->is_boss = 1;
  }
}

void jump_to_rooftop() {
  s_hero_pool.walk([](hero_t* h) {
    // Each hero draws its own delay, so they do not all jump on the same tick. The slot check
    // guards the index into the players' array; input is switched off here and not given back by
    // this command.
    h->rooftop_delay = game_rand() % ROOFTOP_DELAY_SPAN;
    if (h->slot >= 0 && h->slot < (i32)PLAYER_COUNT) s_players[h->slot].input_active = 0;
  });
}

void brannoc_open_truck() {
  props_broadcast_event("open_truck");
  // Only the first boss found changes phase; the broadcast and the sounds happen even when there
  // is none.
  if (enemy_t* boss = first_boss()) boss->phase = BOSS_LEAVING_PHASE;
  level_ambient_sound_switch_off("sfx_prop_truck_idle_loop");
  sound_play_by_name("sfx_prop_truck_open", nullptr);
}

void quessa_wand() {
  const f32 x = s_camera.pos.x + WAND_OFFSET_X;
  // With the camera at x 500 the wand appears at x 400. A far edge of 300 is capped to 195, while
  // one of 180 is kept.
  const f32 depth = fminf(band_far_edge(x), WAND_MAX_DEPTH);
  spawn_prop("quessa_wand", vec3{x, (f32)STAGE_TOP, depth}, 0);
  sound_play_by_name("sfx_quessa_wand_throw", nullptr);
}

void spawn_quessa_portal() {
  // The portal opens only while the story progress stands exactly at this level's position.
  if (s_game.progress != level_story_position(&s_level_table, "BRAWLER_LEVEL_QUESSA")) return;
  fx_quessa_portal_open(s_camera.pos.x, s_camera.pos.y);  // starts the portal's loop too
}

void free_dovrel(actor_t* a) {
  if (!a) return;
  a->anim_hold = 0;
  // The rescue is recorded before the prop is spawned, so it counts even if the prop cannot be
  // made.
  lost_npc_found(0);
  if (prop_t* p = spawn_prop_like("npc_mr_dovrel_dumpster", a)) p->actor.depth_bias = -1;
}

void drop_wattlor_snelter() {
  // The place is fixed in the level, not relative to the camera. The enemy joins the fight under
  // way and so counts among that encounter's live enemies; with no fight it gets -1 and belongs to
  // none.
  spawn_enemy(ENEMY_TYPE_GOBBLER, vec3{38.0f, (f32)STAGE_TOP, 150.0f}, ENEMY_FALL, encounter_find_active());
}

void velmobar_explosion() {
  const vec3 at = {s_camera.pos.x + VIEW_HALF_WIDTH, 0.0f, 0.0f};
  fx_sprite_spawn_once("fx_velmobar_explosion", at, WORLD_QUEUE, WORLD_MATERIAL, HIT_DEPTH, 1.0f);
}

// The commands of a text without arguments; false for a name none has.
bool run_plain(actor_t* a, const char* name, u8* remove) {
  // Null for heroes, enemies and no actor: the prop commands then do nothing, yet the name still
  // counts as known.
  prop_t* prop = as_prop(a);
  if (strcmp(name, "destroy") == 0) {
    set_remove(remove);
  } else if (strcmp(name, "test_single") == 0) {
    for (i32 i = 0; i < 5; ++i) sound_play_by_name("sfx_explosion_a", nullptr);
  } else if (strcmp(name, "self_destruct") == 0 || strcmp(name, "shatter_crystal") == 0) {
    if (prop) prop->break_now = 1;
  } else if (strcmp(name, "shatter_ice") == 0) {
    if (a) fx_ice_debris_spawn(a);
  } else if (strcmp(name, "demolish") == 0) {
    if (prop) prop->behavior_state = 1;
  } else if (strcmp(name, "tally_screen") == 0) {
    results_tally_screen();
  } else if (strcmp(name, "free_dovrel") == 0) {
    free_dovrel(a);
  } else if (strcmp(name, "quessa_enters_portal") == 0) {
    if (prop_t* portal = first_prop_of_behaviour(PROP_BEHAVIOUR_PORTAL)) {
      portal->behavior_state = 1;
      // The frame count restarts with the state, so the portal's new state is timed from 0.
      portal->behavior_state_frames = 0;
    }
    sound_play_by_name("sfx_warp_init", nullptr);
  } else if (strcmp(name, "spawn_quessa_portal") == 0) {
    spawn_quessa_portal();
  } else if (strcmp(name, "cemetery_wall_blast") == 0) {
    set_remove(remove);
    cemetery_wall_blast(a);
  } else if (strcmp(name, "jump_to_rooftop") == 0) {
    jump_to_rooftop();
  } else if (strcmp(name, "vigilors_jump_spawn") == 0) {
    heroes_jump_in();
  } else if (strcmp(name, "brannoc_open_truck") == 0) {
    brannoc_open_truck();
  } else if (strcmp(name, "quessa_wand") == 0) {
    quessa_wand();
  } else if (strcmp(name, "quessa_boss_grow") == 0) {
    // Runs for every boss in the pool, so the growing sound plays once per boss.
    each_boss([](enemy_t* e) {
      boss_grow_start(e);
      sound_play_by_name("sfx_boss_grow_seq", nullptr);
      if (e->actor.type == ENEMY_TYPE_BRANNOC) sound_play_by_name("vo_laugh_brannoc", nullptr);
    });
  } else if (strcmp(name, "birds_fly_away") == 0) {
    each_boss([](enemy_t* e) { boss_fly_away_start(e); });
  } else if (strcmp(name, "swap_truck_parts") == 0) {
    set_remove(remove);
    if (a) {
      spawn_prop_like("truck_open_right", a);
      // The actor is replaced by two halves at its position, the left one moved 61 in depth. The
      // flag set above does not invalidate the position read here.
      if (prop_t* left = spawn_prop_like("truck_open_left", a)) left->actor.pos.z -= 61.0f;
    }
  } else if (strcmp(name, "fire_callback") == 0) {
    if (enemy_t* e = as_enemy(a)) {
      if (e->on_fire) e->on_fire(e);
    }
  } else if (strcmp(name, "drop_wattlor_snelter") == 0) {
    drop_wattlor_snelter();
  } else if (strcmp(name, "clear_hit_list") == 0) {
    // Also handled among the commands with arguments, because the argument count alone decides
    // which list is searched.
    if (a) a->attack.hit_count = 0;
  } else if (strcmp(name, "velmobar_explosion") == 0) {
    velmobar_explosion();
  } else {
    return false;
  }
  return true;
}

// ---- commands with arguments ---------------------------------------------------------

// A sprite effect of `kind` at (x, height) of the actor's depth, facing and render depth + 1.
void ember_fx(const actor_t* a, u32 kind, f32 x, f32 height, f32 angle) {
  const vec3 at = {x, height, a->pos.z};
  fx_sprite_spawn_kind(WORLD_QUEUE, kind, &at, a->facing, a->depth + 1, angle);
}

void particle(actor_t* a, const char* name) {
  if (!a) return;
  const f32 x = a->pos.x, y = a->pos.y;
  f32 height = y;
  const bool brannoc = strcmp(name, "brannoc_ember") == 0, fire = strcmp(name, "fire_ember") == 0;
  if (brannoc || fire) {
    height = y + 15.0f;
    const i32 raw = game_rand();
    // The draws go into locals because C++ leaves the order of evaluating call arguments open. For
    // a draw from 0 to 1, 30 * r - 15 spreads the ember 15 to either side; raw % 4 picks kinds 20
    // to 23. These two names then go on to the named particle effect below, while the ossvek ones
    // return early.
    const f32 r2 = game_randf(), r3 = game_randf();
    ember_fx(a, 20 + (u32)(raw % 4), x + 30.0f * r3 - 15.0f, y + 15.0f + 30.0f * r2 - 15.0f, fire ? 90.0f : 0.0f);
  } else if (strcmp(name, "ossvek_ember") == 0) {
    const f32 r1 = game_randf(), r2 = game_randf();
    // Converted from radians to degrees with x mirrored: a level flight at vel.x 10 gives 180 +
    // 170 = 350, one at -10 gives 0 + 170 = 170.
    const f32 angle = atan2f(a->vel.y, -a->vel.x) * 57.29578f + 170.0f;
    ember_fx(a, 24, x + 10.0f * r2 - 5.0f, y + 10.0f * r1 - 5.0f, angle);
    return;
  } else if (strcmp(name, "ossvek_swoosh") == 0) {
    for (u32 kind : {24u, 27u}) {
      const f32 r1 = game_randf(), r2 = game_randf();
      ember_fx(a, kind, x + 30.0f * r2 - 15.0f, y + 20.0f + 30.0f * r1 - 15.0f, 0.0f);
    }
    return;
  }
  particle_options_t o;
  particle_options_set_defaults(&o);
  o.x = x, o.y = height, o.z = a->pos.z;
  o.depth = a->depth + 1;
  spawn_particle_effect(name, &o);
}

// The area of the actor's "body" region, or of a prop's collider; false for neither.
bool body_box(const actor_t* a, f32* w, f32* h) {
  // The first "body" region with a positive size on the current tick wins over the collider. On
  // false the outputs are left untouched, which is why kaboom sets them to 0 first.
  const i32 anim = (i32)a->anim;
  const u16 n = anim_count_regions(anim, a->tick);
  for (u16 i = 0; i < n; ++i) {
    const anim_region_t* r = anim_get_region(anim, a->tick, i);
    if (r && strcmp(r->name, "body") == 0 && r->w > 0 && r->h > 0) {
      *w = (f32)r->w, *h = (f32)r->h;
      return true;
    }
  }
  const prop_t* p = a->kind == ENTITY_PROP ? (const prop_t*)a : nullptr;
  if (!p || !p->has_collider) return false;
  *w = a->width, *h = a->height;
  return true;
}

void kaboom(actor_t* a, const command_t& c) {
  if (!a) return;
  f32 w = 0.0f, h = 0.0f;
  body_box(a, &w, &h);
  // Arguments count from 0, and the first one is not read here. A negative rate becomes 0, as the
  // cast to unsigned would otherwise turn it into a huge one.
  const i32 rate = arg_int(c, 1);
  fx_area_emitter_spawn(WORLD_QUEUE, &a->pos, rate > 0 ? (u32)rate : 0, 60, h, w * 0.5f, arg_int(c, 2) != 0, 0);
}

// A projectile of the prop type from the actor, flying at the actor's fire speed (1 here).
void fire(actor_t* a, const char* type) {
  if (!a) return;
  if (prop_t* p = spawn_prop_like(type, a)) p->actor.vel.x = 10.0f;
}

void spawn_ossvek_warp(i32 n) {
  // Any other number does nothing, but a word that is not a number arrives as 0 and takes the
  // first case.
  switch (n) {
    case 0:
    case 2: boss_ossvek_warp_in(n); break;
    case 1:
    case 3:
      fx_warp_beam_phase_set(3);
      sound_play_by_name("sfx_coaster_whoosh", nullptr);
      break;
    default: break;
  }
}

bool run_with_arguments(actor_t* a, const command_t& c, u8* remove) {
  // Reached only with at least one argument, so `arg` holds the first one.
  const char* name = c.name;
  const char* arg = c.args[0];
  prop_t* prop = as_prop(a);
  if (strcmp(name, "anim") == 0) {
    if (a && arg_is(c, 0, "play")) a->anim_hold = 0;
    if (a && arg_is(c, 0, "pause")) a->anim_hold = 1;
  } else if (strcmp(name, "sound") == 0) {
    if (a) {
      sound_play_at_actor(arg, a, nullptr);
    } else {
      sound_play_by_name(arg, nullptr);
    }
  } else if (strcmp(name, "collect") == 0) {
    secret_collect(collectable_code_name(arg));
  } else if (strcmp(name, "music") == 0) {
    music_play(arg);
  } else if (strcmp(name, "orrin_crate") == 0) {
    const f32 x = s_camera.pos.x + (f32)arg_int(c, 0);
    // With the camera at x 300 on an open floor, "orrin_crate(50, true)" drops a crate at x 350
    // and depth 225 with facing 1.
    spawn_prop("crate_orrin", vec3{x, (f32)STAGE_TOP, band_middle(x)}, arg_is(c, 1, "true"));
  } else if (strcmp(name, "blow") == 0) {
    if (s_game.brawler_level == BLOW_LEVEL && arg_int(c, 0) == 1) {
      // The override stays until another one is set or a level load clears it.
      level_background_override_set(sprite_find_by_name("backgrounds/background_episode5_02b"));
    }
  } else if (strcmp(name, "shatter_glass") == 0) {
    if (prop) fx_glass_debris_spawn(prop, prop->actor.pos.z);
  } else if (strcmp(name, "kaboom") == 0) {
    kaboom(a, c);
  } else if (strcmp(name, "subway") == 0) {
    if (arg_is(c, 0, "stop") || arg_is(c, 0, "end")) {
      subway_train_brake(arg_is(c, 0, "end"));
      // With the waves off, encounters and level triggers stop running and enemies stop attacking.
      waves_set_enabled(false);
    }
  } else if (strcmp(name, "pogg_and_wobbet") == 0) {
    const i32 n = arg_int(c, 0);
    if (n == 0 || n == 1) ferris_wheel_throwing_set((u8)n);
  } else if (strcmp(name, "serrakar") == 0) {
    // Phase 0 stands for an unknown word and leaves the machine as it is.
    const i32 phase = arg_is(c, 0, "rise") ? 1 : arg_is(c, 0, "laser") ? 4 : arg_is(c, 0, "missiles") ? 3 : 0;
    if (prop_t* machine = first_prop_of_behaviour(PROP_BEHAVIOUR_SERRAKAR)) {
      if (phase) serrakar_prop_set_phase(machine, phase);
    }
  } else if (strcmp(name, "spawn_ossvek_warp") == 0) {
    spawn_ossvek_warp(arg_int(c, 0));
  } else if (strcmp(name, "camera_shake") == 0) {
    // A single argument shakes along x only, since the missing y reads as 0. The same pair drives
    // the rumble.
    const f32 x = arg_float(c, 0), y = arg_float(c, 1);
    s_camera.shake = {x, y};
    rumble_impact(vec2{x, y});
  } else if (strcmp(name, "earthquake") == 0) {
    const f32 v = arg_float(c, 0);
    s_camera.quake = {v, v};
  } else if (strcmp(name, "particle") == 0) {
    particle(a, arg);
  } else if (strcmp(name, "aoe_damage") == 0 || strcmp(name, "aoe_floor") == 0) {
    // The fifth letter tells the two names apart: 'd' in "aoe_damage", 'f' in "aoe_floor".
    if (a) actor_hit_area(a, arg_float(c, 0), name[4] == 'f');
  } else if (strcmp(name, "spawn_fx_top") == 0) {
    const vec3 at = {(f32)arg_int(c, 1), (f32)arg_int(c, 2), (f32)arg_int(c, 3)};
    fx_sprite_spawn_once(arg, at, WORLD_QUEUE, WORLD_MATERIAL, HIT_DEPTH, 1.0f);
  } else if (strcmp(name, "spawn_fx_floor") == 0) {
    // Every argument is a sprite name of its own, up to eight, all spawned at the actor's
    // position.
    for (i32 i = 0; a && i < c.count && i < 8; ++i) {
      fx_sprite_spawn_once(c.args[i], a->pos, WORLD_QUEUE, WORLD_MATERIAL, FLOOR_FX_DEPTH, 1.0f);
    }
  } else if (strcmp(name, "freeze_rand") == 0) {
    const i32 n = arg_int(c, 0);
    // The n >= 1 test keeps the remainder from dividing by zero; "freeze_rand(5)" stops the actor
    // for 0 to 4 ticks.
    if (a && n >= 1) a->hit_stop = (u32)(game_rand() % n);
  } else if (strcmp(name, "fire") == 0) {
    fire(a, arg);
  } else if (strcmp(name, "replace") == 0) {
    set_remove(remove);
    // The new prop takes only the actor's position; its facing is 0 and it goes to the world
    // queue.
    if (a) spawn_prop(arg, a->pos, 0);
  } else if (strcmp(name, "broadcast") == 0) {
    props_broadcast_event(arg);
  } else if (strcmp(name, "cutscene") == 0) {
    cutscene_start(arg, nullptr);
  } else if (strcmp(name, "elevator") == 0) {
    if (arg_is(c, 0, "start")) elevator_start();
    if (arg_is(c, 0, "stop")) {
      elevator_stop();
      waves_set_enabled(false);
    }
  } else if (strcmp(name, "clear_hit_list") == 0) {
    if (a) {
      a->attack.hit_count = 0;
      // The exact compare holds for "1" and "1.0" alike. The immunity is only ever set here, not
      // cleared.
      if (arg_float(c, 0) == 1.0f) a->attack.immune_to_dodge = 1;
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace

void level_event_run(actor_t* actor, const char* text, u8* remove) {
  if (!text || !text[0]) return;
  // Zeroed so that arguments past the last read as "", because event_arg_get leaves its output
  // alone when there is no such argument.
  command_t c = {};
  // The name runs up to the "(" with blanks kept, so "sound (x)" yields "sound " and matches no
  // command.
  event_name_get(text, c.name);
  c.count = event_arg_count(text);
  for (i32 i = 0; i < c.count && i < 8; ++i) event_arg_get(text, i, c.args[i]);
  // "destroy" and "destroy()" both have no arguments and reach the same list. The result of either
  // call is dropped, which is how an unknown name comes to do nothing.
  if (c.count == 0) {
    run_plain(actor, c.name, remove);
  } else {
    run_with_arguments(actor, c, remove);
  }
}

void level_event_run_text(const char* text) { level_event_run(nullptr, text, nullptr); }

void actor_run_frame_events_ex(actor_t* a, u8* remove) {
  if ((i32)a->tick == a->events_tick) return;
  // Stored before the events run, so a second call on the same tick returns at once and no tag
  // fires twice.
  a->events_tick = (i32)a->tick;
  // Animation and tick are copied because an event may change the actor; the loop must keep
  // indexing the marker list it counted.
  const i32 anim = (i32)a->anim;
  const u32 tick = a->tick;
  const u16 n = anim_count_markers(anim, tick, ANIM_MARKER_TAG);
  for (u16 i = 0; i < n; ++i) {
    const anim_tag_t* tag = anim_get_tag(anim, tick, i);
    // Tags need both brackets to count as commands: "destroy()" runs, while a bare "destroy" is
    // passed over as an ordinary tag.
    if (tag && strchr(tag->name, '(') && strchr(tag->name, ')')) level_event_run(a, tag->name, remove);
  }
}

void actor_run_frame_events(actor_t* a) {
  // The flag is dropped on return, so "destroy" has no effect through this call and "replace" only
  // adds its prop. A caller that can remove the actor uses the other form.
  u8 remove = 0;
  actor_run_frame_events_ex(a, &remove);
}
