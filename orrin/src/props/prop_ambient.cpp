// Props that make a stage feel alive: the bird that pecks about its home,
// walks home when it strays and flies off when someone comes near; the
// scripted physics prop; and the prop that leaves a crack in the ground
// where it lies.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "enemies/enemies.h"
#include "heroes/hero.h"
#include "level/walkable.h"
#include "props/props.h"
#include "render2d/sprite_file.h"
#include "state/game_state.h"

namespace {

// The bird's modes (its `behavior_state`).
enum : u32 {
  BIRD_REST_LEFT = 0,
  BIRD_REST_RIGHT = 1,
  BIRD_WALK_LEFT = 2,
  BIRD_WALK_RIGHT = 3,
  BIRD_FLY_LEFT = 4,
  BIRD_FLY_RIGHT = 5,
  BIRD_MODE_COUNT = 6,
  BIRD_DECIDE_TICK = 60,  // the timer counts up to this, then the bird decides
  UNDER_WORLD_QUEUE = 1,  // the render list drawn before the world's
};

const f32 BIRD_HOME_RANGE = 30.0f;    // further from home than this, it walks back
const f32 BIRD_SHY_DISTANCE = 40.0f;  // anyone nearer makes it fly off
const f32 BIRD_GONE_HEIGHT = 270.0f;
const f32 GROUND_CRACK_DEPTH = (f32)PROP_DEPTH_SHADOW;

const char* const k_bird_anims[BIRD_MODE_COUNT] = {"bird_walk_left",  "bird_walk_right", "bird_walk_left",
                                                   "bird_walk_right", "bird_fly_left",   "bird_fly_right"};

// The bird's state: where it first appeared.
struct bird_data_t {
  f32 home_x;
};
static_assert(sizeof(bird_data_t) <= PROP_BEHAVIOR_DATA_SIZE, "the bird's state fits the behaviour's area");

bird_data_t* bird_of(prop_t* p) { return (bird_data_t*)p->behavior_data.bytes; }

void bird_set_mode(prop_t* p, u32 mode) {
  p->behavior_state = mode;
  const i32 anim = anim_find(k_bird_anims[mode < BIRD_MODE_COUNT ? mode : 0]);
  p->actor.anim = (u32)anim;
  p->actor.anim_length = (u32)anim_get_length(anim);
  p->actor.tick = 0;
}

// Anyone on the floor plane nearer than the shy distance: the heroes first, then the enemies.
bool someone_near(const actor_t* bird) {
  bool near = false;
  auto test = [&](const actor_t* a) {
    const f32 dx = a->pos.x - bird->pos.x, dz = a->pos.z - bird->pos.z;
    near = near || sqrtf(dx * dx + dz * dz) < BIRD_SHY_DISTANCE;
  };
  s_hero_pool.walk([&](hero_t* h) { test(&h->actor); });
  if (!near) s_enemy_pool.walk([&](enemy_t* e) { test(&e->actor); });
  return near;
}

void bird_decide(prop_t* p) {
  const actor_t* a = &p->actor;
  const u32 before = p->behavior_state;
  u32 mode = before;
  if (mode == BIRD_REST_LEFT || mode == BIRD_REST_RIGHT) {
    mode = BIRD_WALK_LEFT + (u32)(game_rand() & 1);
    p->frames_alive = (u32)(45.0f + 10.0f * game_randf());
  } else {
    mode = mode == BIRD_WALK_LEFT ? BIRD_REST_LEFT : BIRD_REST_RIGHT;
    p->frames_alive = (u32)(10.0f + 20.0f * game_randf());
  }
  const f32 home = bird_of(p)->home_x;
  if (fabsf(a->pos.x - home) > BIRD_HOME_RANGE) mode = home > a->pos.x ? BIRD_WALK_RIGHT : BIRD_WALK_LEFT;
  if (mode != before) bird_set_mode(p, mode);
}

}  // namespace

void prop_bird_update(prop_t* p, u8* remove) {
  actor_t* a = &p->actor;
  prop_settle_on_props(p);
  if (p->frames_alive == 0) {
    bird_of(p)->home_x = a->pos.x;
    p->frames_alive = (u32)(30.0f + 20.0f * game_randf());
    bird_set_mode(p, p->behavior_state < BIRD_MODE_COUNT ? p->behavior_state : BIRD_REST_LEFT);
  }
  if (p->behavior_state < BIRD_FLY_LEFT) {
    if (p->frames_alive == BIRD_DECIDE_TICK) bird_decide(p);
    if (someone_near(a)) bird_set_mode(p, BIRD_FLY_LEFT + (u32)(~game_rand() & 1));
  }
  switch (p->behavior_state) {
    case BIRD_WALK_LEFT: a->pos.x -= 1.5f; break;
    case BIRD_WALK_RIGHT: a->pos.x += 1.5f; break;
    case BIRD_FLY_LEFT: a->pos.y += 2.0f, a->pos.x -= 1.0f; break;
    case BIRD_FLY_RIGHT: a->pos.y += 2.0f, a->pos.x += 1.0f; break;
    default: break;
  }
  if (a->pos.y > BIRD_GONE_HEIGHT) *remove = 1;

  i32 ox, oy;
  actor_anim_origin((i32)a->anim, &ox, &oy);
  a->sprite = anim_get_sprite((i32)a->anim, a->tick);
  a->depth = prop_whole((f32)ACTOR_DEPTH_BASE - a->pos.z);
  if (a->sprite) {
    draw_sprite(UNDER_WORLD_QUEUE, a->sprite, (u16)a->material, (u16)a->depth, floorf(a->pos.x),
                floorf(a->pos.z - a->pos.y), (f32)ox, (f32)oy, 0.0f, 1.0f, 1.0f, 0, 0, a->colour);
    prop_draw_dynamic_shadow(p);
  }
  // Walking and flying birds animate; a resting one keeps its pose. A
  // zero-tick animation holds tick 0.
  if (p->behavior_state >= BIRD_WALK_LEFT) a->tick = a->anim_length > 0 ? (a->tick + 1) % a->anim_length : 0;
}

void prop_scripted_update(prop_t* p, u8* remove) {
  prop_damage_update(p);
  prop_collected_step(p, remove);
  prop_physics_update(p);
  prop_hover_rotate_update(p);
  prop_settle_on_props(p);
  prop_holes_step(p, remove);
  prop_keep_in_bounds(p);
  prop_draw(p);
  prop_draw_shadow(p);
  prop_markers_step(p, remove);
  prop_anim_advance(p);
}

void prop_ground_crack_update(prop_t* p) {
  prop_physics_update(p);
  prop_hover_rotate_update(p);
  prop_settle_on_props(p);
  prop_flash_step(p);
  prop_draw(p);
  prop_draw_shadow(p);
  prop_anim_advance(p);
  prop_afterimage_update(p);
  const actor_t* a = &p->actor;
  if (a->pos.y > 0.0f) return;
  const sprite_t* crack = sprite_find_by_name("fx/ground_crack");
  if (!crack) return;
  draw_sprite(UNDER_WORLD_QUEUE, crack, (u16)a->material, (u16)GROUND_CRACK_DEPTH, a->pos.x, a->pos.z,
              (f32)crack->source_width * 0.5f, (f32)crack->source_height * 0.5f, 0.0f, 1.0f, 0.5f, 0, 0, 0xFFFFFFFF);
}
