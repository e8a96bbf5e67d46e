// Enemies that board the subway train: one spawned outside the car's floor
// waits on the platform, drawn with the station (shifted along x by the door
// car's offset while the train brakes, out of sight while it runs), walks to
// the nearest train door once it comes into play at a stop, and is drawn
// behind the car's inside until it stands on the floor.
#include "actors/entity.h"
#include "enemies/enemies.h"
#include "level/level.h"
#include "props/props.h"
#include "props/subway.h"

namespace {

const f32 OUT_OF_SIGHT = 1000.0f;
const i32 DEPTH_PLATFORM = 60005;  // among the station's doors, behind the car's inside

// The nearest live train door in the floor plane (the first of equal distances in slot order), or null.
const prop_t* nearest_door(const actor_t* a) {
  const i32 door = prop_type_find("subway_door");
  if (door < 0) return nullptr;
  const prop_t* best = nullptr;
  f32 best_d = 0.0f;
  s_prop_pool.walk([&](prop_t* p) {
    if (!p->actor.alive || p->type_index != door) return;
    const f32 dx = p->actor.pos.x - a->pos.x, dz = p->actor.pos.z - a->pos.z;
    const f32 d = dx * dx + dz * dz;
    if (!best || d < best_d) best = p, best_d = d;
  });
  return best;
}

}  // namespace

void enemy_boarding_spawn(enemy_t* e) {
  if (s_level.train_level && !actor_inside_walkable(&e->actor)) e->actor.outside_walkable = 1;
}

void enemy_boarding_activate(enemy_t* e) {
  if (!s_level.train_level || s_subway.state != SUBWAY_STOPPED || e->action_count != 0) return;
  const prop_t* door = nearest_door(&e->actor);
  if (!door) return;
  enemy_action_t& walk = e->actions[0];
  walk = enemy_action_t{};
  walk.kind = ENEMY_ACTION_WALK_TO;
  walk.target = vec3{door->actor.pos.x, 0.0f, e->actor.pos.z};
  e->action_count = 1;
  e->action_index = 0;
}

void enemy_boarding_visuals(enemy_t* e) {
  actor_t* a = &e->actor;
  if (!a->outside_walkable) return;
  if (actor_inside_walkable(a)) {
    a->outside_walkable = 0;
    a->draw_offset = vec3{0.0f, 0.0f, 0.0f};
    a->depth_override = 0;
    return;
  }
  const subway_t& t = s_subway;
  a->draw_offset.x = t.state != SUBWAY_STOPPED && t.door_offset == 0.0f ? OUT_OF_SIGHT : t.door_offset;
  a->depth_override = DEPTH_PLATFORM;
}
