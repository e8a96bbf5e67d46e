// Damageable props: the hit a prop received in the previous tick costs it one
// health, flashes and shakes it, chips debris off it and moves it through its
// damaged looks; the killing hit runs its death scripts and sound, its death
// effect and explosion, its debris and its drops. The attacker gets its hit
// feedback, and a hero the score of a destroyed prop.
//
// Every random number here is a game random number, drawn in one fixed order
// whether or not the piece it places can be shown: the rollback and the
// rewind replay them.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "actors/combat.h"
#include "actors/entity.h"
#include "anim/anim.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "heroes/hero.h"
#include "level/level_events.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "props/props.h"
#include "save/collectables.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

// Applies the hit waiting in a prop's hit_in and then clears it, so that each hit counts once.
// Control enters through prop_damage_update, which filters the hit, spends health, then runs hit
// debris, death and the next damaged look in that order, and ends with the attacker's feedback and
// the shake. Death hands over to scripts, sound, effects, debris and drops, whose pieces mostly
// start from actor_random_spawn_point. The order matters because those places are read from
// regions of the current animation, which the damaged look replaces.
enum : i32 {
  HIT_FLASH_TICKS = 4,
  HIT_DEPTH = 27500,
  DEBRIS_LIFE = 120,
  TRAINING_DONE = 3,  // checks of a finished lesson
  GHOST_LAYER = 17,
  FX_KIND_EXPLOSION_GROUND = 29,
  CRYSTAL_SMASH_EXTRA = 4,
};

const f32 TREMBLE_AFTER_HIT = 5.0f;
const f32 TREMBLE_STILL = 0.5f;

const char* const k_lost_npcs[LOST_NPC_COUNT] = {"npc_mr_dovrel", "npc_tamsk", "npc_ms_hennow", "npc_pelva"};
const char* const k_arcade_part_anims[ARCADE_PART_COUNT] = {"arcade_part_1", "arcade_part_2", "arcade_part_3"};

struct rect_t {
  i32 x, y, w, h;
};

// The first region named `name` at the actor's tick, or null.
const anim_region_t* region(const actor_t* a, const char* name) {
  const i32 anim = (i32)a->anim;
  const u16 n = anim_count_regions(anim, a->tick);
  for (u16 i = 0; i < n; ++i) {
    const anim_region_t* r = anim_get_region(anim, a->tick, i);
    if (r && strcmp(r->name, name) == 0) return r;
  }
  return nullptr;
}

bool has_area(const anim_region_t* r) { return r && r->w > 0 && r->h > 0; }

// A random integer below `n`; the number is drawn even when `n` is below 1, which gives 0.
i32 rand_below(i32 n) {
  const i32 r = game_rand();
  return n >= 1 ? r % n : 0;
}

entity_handle_t drop(const char* name, vec3 at) { return prop_try_spawn(PROP_RENDER_QUEUE_WORLD, 1, name, at, 0); }

void show_anim(prop_t* p, i32 anim) {
  actor_t* a = &p->actor;
  a->anim = (u32)anim;
  a->anim_length = (u32)anim_get_length(anim);
  a->tick = 0;
  a->sprite = prop_type_of(p)->draw_sprite ? anim_get_sprite(anim, 0) : nullptr;
}

// A dropped secret the players found before: half transparent, behind the world, no sparkle.
void ghost(prop_t* p) {
  p->actor.material = GHOST_LAYER;
  // Keeps the three colour bytes and sets the top one to 0x80, so 0xFFFFFFFF becomes 0x80FFFFFF.
  p->actor.colour = (p->actor.colour & 0x00FFFFFF) | 0x80000000;
}

// The collectable or arcade part that springs out of a broken prop.
void drop_secret(const actor_t* from, const char* type, const char* anim, bool found, bool collectable, i32 index) {
  // Place and speed are drawn before the spawn is tried, so a failed spawn uses up the same
  // numbers as a successful one. The upward speed is 3 + 2r: r = 0.5 gives 4.
  const vec3 at = actor_random_spawn_point(from);
  const f32 r = game_randf();
  const entity_handle_t h = drop(type, at);
  prop_t* p = h ? (prop_t*)entity_from_handle(h) : nullptr;
  if (!p) return;
  p->actor.vel = vec3{0.0f, 3.0f + 2.0f * r, 0.0f};
  if (collectable) {
    p->collectable_type = index;
  } else {
    p->arcade_part_type = index;
  }
  show_anim(p, anim_find(anim));
  if (found) {
    ghost(p);
  } else {
    const vec3 offset = {0.0f, 20.0f, 0.0f};
    fx_pickup_spawn(h, &offset);
  }
}

void drops(prop_t* p, f32 kx) {
  const actor_t* a = &p->actor;
  for (i32 i = 0; i < p->drop_food; ++i) {
    const vec3 at = actor_random_spawn_point(a);
    // The place, the two fractions and the name's number from 1 to 6 are all taken ahead of the
    // spawn. With kx = 4 and fa = 0.5 the sideways speed is 4 * 0.625 = 2.5.
    const f32 fa = game_randf(), fb = game_randf();
    char name[32];
    snprintf(name, sizeof name, "pickup_health_%d", game_rand() % 6 + 1);
    if (prop_t* food = (prop_t*)entity_from_handle(drop(name, at))) {
      food->actor.vel = vec3{kx * (0.25f + 0.75f * fa), 1.0f + 1.5f * fb, 0.0f};
    }
  }
  for (i32 i = 0; i < p->drop_coins; ++i) {
    const vec3 at = actor_random_spawn_point(a);
    if (prop_t* coin = (prop_t*)entity_from_handle(drop("pickup_glintcoin", at))) {
      // Starts the coin at a random tick of its animation, so that a handful does not turn in
      // step. The sprite is then fetched again to match the changed tick.
      coin->actor.tick = (u32)rand_below((i32)coin->actor.anim_length);
      if (prop_type_of(coin)->draw_sprite)
        coin->actor.sprite = anim_get_sprite((i32)coin->actor.anim, coin->actor.tick);
    }
  }
  if (p->drops_zestra) {
    const vec3 at = actor_random_spawn_point(a);
    const f32 r = game_randf();
    if (prop_t* z = (prop_t*)entity_from_handle(drop("pickup_zestra", at))) {
      z->actor.vel = vec3{0.0f, 3.0f + 2.0f * r, 0.0f};
      prop_afterimage_t& t = z->afterimage;
      t = prop_afterimage_t{};
      t.start_colour = 0xFF00C8FF;
      t.end_colour = 0x60FFC8FF;
      t.scale = 1.0f;
      t.layer = 10;
      t.lifetime = 24;
      t.interval = 4;
      t.hero_tint = -1;
      t.fade = 1;
      t.enabled = 1;
    }
  }
  // The indexes name tables of 20, 3 and 4: a saved state may hold any value.
  const i32 collectable = p->drop_collectable_type, part = p->drop_arcade_part_type, npc = p->drop_npc;
  // The type is also the bit number: index 5 tests bit 5 of found_collectables. An index outside
  // the table skips the drop together with its random draws.
  if (p->drops_collectable && collectable >= 0 && collectable < COLLECTABLE_COUNT) {
    drop_secret(a, "collectable", collectable_id_name(collectable), s_game.found_collectables >> collectable & 1, true,
                collectable);
  }
  if (p->drops_arcade_part && part >= 0 && part < ARCADE_PART_COUNT) {
    drop_secret(a, "arcade_part", k_arcade_part_anims[part], s_game.found_arcade_parts >> part & 1, false, part);
  }
  if (p->drops_npc && npc >= 0 && npc < LOST_NPC_COUNT) {
    if (prop_t* person = (prop_t*)entity_from_handle(drop(k_lost_npcs[npc], a->pos))) {
      // The found bit is read before lost_npc_found runs below, so the person's look depends on
      // earlier finds and not on this one.
      if (s_game.found_lost_npcs >> npc & 1) ghost(person);
    }
    // Reported even when the person could not be spawned.
    lost_npc_found(npc);
  }
}

void death_debris(prop_t* p, f32 kx) {
  const prop_type_t* t = prop_type_of(p);
  const actor_t* a = &p->actor;
  const i32 n =
      t->death_debris_count < (i32)PROP_TYPE_LIST_CAPACITY ? t->death_debris_count : (i32)PROP_TYPE_LIST_CAPACITY;
  for (i32 i = 0; i < n; ++i) {
    vec3 at = actor_random_spawn_point(a);
    const f32 r1 = game_randf(), r2 = game_randf(), r3 = game_randf();
    vec3 vel = {kx * (0.25f + 0.75f * r1), 1.0f + 1.5f * r2, 2.0f * r3 - 1.0f};
    // Debris that stays in place discards the drawn position and speed. The numbers are spent
    // first all the same, so this flag does not shift the random sequence for whatever draws next.
    if (t->death_debris_spawns_in_place) at = a->pos, vel = vec3{0.0f, 0.0f, 0.0f};
    const char* name = t->death_debris[i];
    u8 facing = a->facing;
    if (strcmp(name, "prop_rockcairn_tumble") == 0 || strcmp(name, "prop_rocks_sign_damaged") == 0) {
      // These two pieces turn by the side the hit came with, not by the prop's own facing:
      // direction -1 gives 1, anything else 0.
      facing = a->hit_in.direction == -1 ? 1 : 0;
    }
    if (strcmp(name, "prop_arcade_1_damaged_3") == 0 || strcmp(name, "prop_arcade_2_damaged_3") == 0 ||
        strcmp(name, "prop_arcade_4_damaged_3") == 0) {
      sound_play_by_name("sfx_prop_arcade_explode", nullptr);
    }
    // A piece loses its shadow when three things hold together: it stays in place, its lifetime is
    // 0 and the prop cast no dynamic shadow. If one of them fails, the shadow stays.
    const bool no_shadow = t->death_debris_spawns_in_place && t->death_debris_lifetime == 0 && !p->casts_dynamic_shadow;
    const u32 life = t->death_debris_lifetime > 0 ? (u32)t->death_debris_lifetime : 0;
    fx_debris_spawn(&at, &vel, name, life, facing, 0.0f, no_shadow ? 0 : 1);
  }
}

void die(prop_t* p, f32 kx) {
  actor_t* a = &p->actor;
  const prop_type_t* t = prop_type_of(p);
  // Copied before the scripts and the area hit, which are both handed this actor, so the killing
  // blow's direction is already in its attack when they run.
  a->attack.direction = a->hit_in.direction;
  // The prop dies whatever its scripts ask, so their removal requests change nothing.
  level_event_run(a, t->death_script, nullptr);
  level_event_run(a, p->instance_death_script, nullptr);
  if (t->death_sound) sound_play(sound_find_id(t->death_sound), nullptr);
  if (p->death_fx) {
    vec3 at = a->pos;
    if (p->death_fx != FX_KIND_EXPLOSION_GROUND) {
      // Effects other than the ground explosion rise to half the height of the body region: a body
      // 60 high puts them 30 above the prop's position. Without such a region they stay at the
      // position.
      const anim_region_t* body = region(a, "body");
      at.y += body ? (f32)body->h * 0.5f : 0.0f;
    }
    const vec3 still = {0.0f, 0.0f, 0.0f};
    fx_sprite_spawn_directed(2, (u32)p->death_fx, &at, &still, HIT_DEPTH);
  }
  if (p->explosive) {
    if (a->attack.knockdown) a->attack.knockback = vec3{3.0f, 5.0f, 0.0f};
    actor_hit_area(a, (f32)p->aoe_range, 0);
  }
  death_debris(p, kx);
  drops(p, kx);
}

void hit_debris(prop_t* p, bool dead, f32 kx) {
  const prop_type_t* t = prop_type_of(p);
  if (!t->spawn_damage_debris) return;
  const i32 n =
      t->damage_debris_count < (i32)PROP_TYPE_LIST_CAPACITY ? t->damage_debris_count : (i32)PROP_TYPE_LIST_CAPACITY;
  const i32 c = dead ? t->damage_debris_amount_death : t->damage_debris_amount;
  // An empty list or an amount below 1 leaves before any random number is drawn, and it keeps the
  // % n below from dividing by zero.
  if (n < 1 || c < 1) return;
  for (i32 k = 0; k < c; ++k) {
    const vec3 at = actor_random_spawn_point(&p->actor);
    const i32 i = game_rand() % n;
    const f32 r1 = game_randf(), r2 = game_randf(), r3 = game_randf();
    const vec3 vel = {kx * (0.75f + 1.25f * r1), 1.0f + 2.0f * r2, 2.0f * r3 - 1.0f};
    fx_debris_spawn(&at, &vel, t->damage_debris[i], DEBRIS_LIFE, 0, 0.0f, 1);
  }
}

// The next damaged look, when the type has one; the animation restarts either way.
void next_damaged_state(prop_t* p) {
  actor_t* a = &p->actor;
  const prop_type_t* t = prop_type_of(p);
  // The count is one-based: the first hit makes it 1 and picks damaged_states[0]. With three
  // looks, a fourth hit finds no entry, so the third look stays and merely restarts from tick 0.
  ++p->damage_state;
  const i32 states =
      t->damaged_state_count < (i32)PROP_TYPE_LIST_CAPACITY ? t->damaged_state_count : (i32)PROP_TYPE_LIST_CAPACITY;
  if (states >= (i32)p->damage_state) {
    const i32 anim = anim_find(t->damaged_states[p->damage_state - 1]);
    const anim_library_t* library = anims_library();
    a->anim = (u32)anim;
    a->anim_length = (u32)anim_get_length(anim);
    // The end action is looked up only for an index inside the loaded library; an unknown
    // animation gets 0.
    a->anim_value = anim >= 0 && library && (u32)anim < library->anim_count ? (u32)library->anims[anim].end_action : 0;
    a->anim_hold = 0;
    a->events_tick = -1;
  }
  a->tick = 0;
  a->sprite = t->draw_sprite ? anim_get_sprite((i32)a->anim, 0) : nullptr;
}

// Whether a hero's state fits the lesson for the hit effect to show.
bool lesson_shows_effect(i32 lesson, i32 state) {
  switch (lesson) {
    case 3: return state >= 8 && state <= 13;
    case 4: return state == HERO_STATE_RUNNING_KICK;
    case 5: return state == HERO_STATE_RISING_ATTACK;
    case 6: return state == HERO_STATE_DOWN_ATTACK;
    default: return true;
  }
}

// Whether a hero's state earns the lesson's check mark.
bool lesson_counts(i32 lesson, i32 state) {
  // Not the same test as lesson_shows_effect: lesson 3 accepts any state here although its effect
  // needs 8 to 13, lesson 6 also accepts the landing, and an unlisted lesson shows the effect but
  // earns no mark.
  switch (lesson) {
    case 3: return true;
    case 4: return state == HERO_STATE_RUNNING_KICK;
    case 5: return state == HERO_STATE_RISING_ATTACK;
    case 6: return state == HERO_STATE_DOWN_ATTACK || state == HERO_STATE_DOWN_LANDING;
    default: return false;
  }
}

i32 clamp_slot(i32 slot) { return slot < 0 ? 0 : slot >= (i32)PLAYER_COUNT ? (i32)PLAYER_COUNT - 1 : slot; }

void credit_hero(prop_t* p, hero_t* hero) {
  player_t* slot = &s_players[clamp_slot(hero->slot)];
  // Health has already been spent by the time this runs, so a value of 0 is what pays the points
  // and adds to both the stage and the level counts.
  if (p->health == 0.0f) {
    player_add_score(clamp_slot(hero->slot), (u32)p->points);
    ++slot->stats_stage.props_broken;
    ++slot->stats_level.props_broken;
  }
  const prop_t* driver = prop_find_training_driver();
  if (s_game.brawler_level != LEVEL_BRAWLER_TUTORIAL || !driver || hero->tutorial_checks >= TRAINING_DONE ||
      !lesson_counts(driver->behavior_data.training.step, hero->state)) {
    return;
  }
  // The checks climb from 0 to 3, and the third one plays the final sound. The guard above returns
  // at 3, so a finished lesson gains no more.
  ++hero->tutorial_checks;
  hero->tutorial_flash = 20;
  sound_play_by_name(hero->tutorial_checks == TRAINING_DONE ? "sfx_ui_tutorial_check_final" : "sfx_ui_tutorial_check",
                     nullptr);
}

void tremble(prop_t* p) {
  // Each call draws an offset within the current strength and then cuts the strength by 15%. From
  // 5.0 it is about 0.51 after 14 calls and 0.44 after 15, where it snaps to 0, so a hit shakes
  // the prop for 15 ticks and then draws no more random numbers.
  if (!(p->tremble > TREMBLE_STILL)) return;
  p->actor.draw_offset.x = game_randf_range(-p->tremble, p->tremble);
  p->tremble *= 0.85f;
  if (p->tremble <= TREMBLE_STILL) p->tremble = 0.0f;
}

}  // namespace

void prop_damage_update(prop_t* p) {
  actor_t* a = &p->actor;
  attack_info_t* in = &a->hit_in;
  actor_t* attacker = entity_from_handle(in->source);
  const bool airborne = a->pos.y > (f32)a->ground || a->vel.y > 0.0f;
  // A thrown prop cannot be hit while it is above its ground or rising, whereas one that was not
  // thrown can be hit in the air. Clearing active leaves break_now in force, so a forced break
  // still goes through below.
  if (p->thrown ? airborne || a->untouchable : a->untouchable) in->active = 0;
  if (!in->active && !p->break_now) {
    tremble(p);
    return;
  }
  vec3 k = in->knockback;
  // The knockback is mirrored for an attacker with facing 1: (3, 5, 0) becomes (-3, 5, 0). The
  // sign of k.x later decides which way debris and food fly.
  if (attacker && attacker->facing == 1) k.x = -k.x;
  hero_t* hero = attacker && attacker->kind == ENTITY_HERO ? (hero_t*)attacker : nullptr;
  if (hero) {
    const prop_t* driver = prop_find_training_driver();
    // The checks are read here before credit_hero raises them, so the hit that completes the
    // lesson still shows its effect and later ones do not.
    if (driver && (hero->tutorial_checks == TRAINING_DONE ||
                   !lesson_shows_effect(driver->behavior_data.training.step, hero->state))) {
      in->hit_fx = 0;
    }
  }
  if (in->hit_fx) {
    // The sprite limit holds back the picture alone; the sound below plays either way.
    if (fx_sprite_count() < PROP_FX_SPRITE_LIMIT) {
      fx_sprite_spawn_kind(2, in->hit_fx, &in->contact, 0, HIT_DEPTH, fx_angle_from_dir(&k));
    }
    sound_play_by_name(p->special_kind == PROP_SPECIAL_PUNCHING_BAG ? "sfx_prop_punching_bag_impact" : "sfx_player_hit",
                       nullptr);
  }
  if (p->takes_damage || p->break_now) {
    p->health = fmaxf(p->health - 1.0f, 0.0f);
    a->flash_timer = HIT_FLASH_TICKS;
    if (in->options[ATTACK_OPTION_CRYSTAL_KNOCK]) {
      enemy_t* enemy = attacker && attacker->kind == ENTITY_ENEMY && attacker->alive ? (enemy_t*)attacker : nullptr;
      // An attack with this option destroys any other prop outright. A time crystal struck by a
      // living enemy loses 4 on top of the 1 already taken, so 7 becomes 2 and 3 becomes 0; struck
      // by anyone else it loses just the 1.
      if (p->break_now || p->behavior != PROP_BEHAVIOUR_TIME_CRYSTAL) {
        p->health = 0.0f;
      } else if (enemy) {
        p->health = fmaxf(p->health - (f32)CRYSTAL_SMASH_EXTRA, 0.0f);
        // The enemy is knocked back by its own blow: its pending hit is replaced by a fresh
        // knockdown hit, and its ground speed is zeroed so that it does not carry on forward.
        attack_info_t back = {};
        back.knockback = vec3{2.0f, 5.0f, 0.0f};
        back.direction = enemy->actor.facing ? 1 : -1;
        back.knockdown = 1;
        back.active = 1;
        enemy->actor.hit_in = back;
        enemy->actor.vel.x = enemy->actor.vel.z = 0.0f;
      }
    } else if (p->break_now) {
      p->health = 0.0f;
    }
    // The exact comparison holds because fmaxf stops at 0: a health of 0.5 ends at 0.0, not at
    // -0.5.
    const bool dead = p->health == 0.0f;
    // Debris speed is a multiple of k.x, so a hit without any knockback would give no sideways
    // spread; a random value from -5 to 5 stands in.
    if (k.x == 0.0f && k.y == 0.0f && k.z == 0.0f) k.x = game_randf() * 10.0f - 5.0f;
    hit_debris(p, dead, k.x);
    if (dead) die(p, k.x);
    next_damaged_state(p);
  }
  p->tremble = TREMBLE_AFTER_HIT;
  // A prop that takes no damage reaches this point too, so the attacker still gets its hit stop
  // and landed count.
  if (attacker) {
    ++attacker->attack.landed;
    attacker->related = actor_entity(a);
    attacker->pending_hit_stop = in->hit_stop;
    attacker->pending_spacing = 15;
    attacker->pending = 1;
    if (hero) credit_hero(p, hero);
  }
  in->active = 0;
  tremble(p);
}

// Picks a rectangle in animation coordinates, then a random point in it. A non-empty "spawn"
// region comes first; otherwise an actor that is not a prop uses "front" with "back" or else
// "body", and a prop uses its collider. With none of these the rectangle is empty, yet the last
// two numbers are still drawn.
vec3 actor_random_spawn_point(const actor_t* a) {
  i32 ox, oy;
  actor_anim_origin((i32)a->anim, &ox, &oy);
  rect_t r = {};
  i32 d = 0;
  bool drawn = false;
  const anim_region_t* spawn = region(a, "spawn");
  if (spawn && (spawn->w != 0 || spawn->h != 0)) {
    r = {spawn->x, spawn->y, spawn->w, spawn->h};
  } else if (a->kind != ENTITY_PROP) {
    const anim_region_t* front = region(a, "front");
    const anim_region_t* back = region(a, "back");
    if (has_area(front) && has_area(back)) {
      r = {front->x, front->y, front->w, front->h};
      // The gap between the two regions gives the depth, both ends included: front y 40 and back y
      // 28 give a depth from 0 to 12.
      d = rand_below(front->y - back->y + 1);
      drawn = true;
    } else if (const anim_region_t* body = region(a, "body")) {
      r = {body->x, body->y, body->w, body->h};
    }
  } else if (((const prop_t*)a)->has_collider) {
    const prop_point_t* s = ((const prop_t*)a)->surface;
    r = {s[3].x, s[3].z - s[3].height, abs(s[2].x - s[3].x), s[3].height};
    d = rand_below(s[3].z - s[0].z + 1);
    drawn = true;
  }
  vec3 at = a->pos;
  if (drawn) {
    at.z -= (f32)d;
    // Moving back in depth also moves the point sideways by the same amount: a depth of 5 takes 5
    // off z and shifts x by -5 for facing 1, or +5 otherwise.
    at.x += a->facing == 1 ? -(f32)d : (f32)d;
  }
  // Animation y grows downwards and world y upwards, hence the swapped signs. With origin y 100,
  // rectangle y 30 and height 40, the top lies 70 above the position, and a draw of 0.5 lands at
  // 50.
  at.y += (f32)(oy - r.y);
  at.x += (f32)(r.x - ox);
  at.x += game_randf() * (f32)r.w;
  at.y -= game_randf() * (f32)r.h;
  return at;
}
