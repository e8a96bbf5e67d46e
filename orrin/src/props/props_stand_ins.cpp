// Stand-ins for the props' type table and queries: no prop type is loaded and
// no prop is spawned yet, so nothing a player could see happens here.
#include "props/props.h"

#include <string.h>

const prop_type_t* prop_type_of(const prop_t* p) {
  (void)p;
  static const prop_type_t k_no_type = {};
  return &k_no_type;
}

void prop_collider_quad(const prop_t* p, i32 out[4][3]) {
  (void)p;
  memset(out, 0, sizeof(i32) * 12);
}

prop_t* prop_find_training_driver() { return nullptr; }

// No prop type is loaded yet: spawns give nothing and no collider is met.
entity_handle_t prop_spawn(const char* type, vec3 pos, u32 queue, u32 material, u32 flag) {
  (void)type, (void)pos, (void)queue, (void)material, (void)flag;
  return 0;
}
const attack_info_t* prop_type_attack(const char* type) { (void)type; return nullptr; }
bool prop_type_int(const char* type, const char* key, i32* out) { (void)type, (void)key, (void)out; return false; }
u32 actor_collide_props(actor_t* a, f32 out[4]) {
  out[0] = (f32)a->ground;
  out[1] = (f32)a->surface_prop;
  out[2] = (f32)a->on_prop;
  out[3] = a->landing_height;
  return 0;
}
f32 prop_carry_distance(const prop_t* p) { (void)p; return 170.0f; }
void prop_set_thrown(prop_t* p) { (void)p; }
void prop_set_enemy_carried(prop_t* p) { (void)p; }
bool prop_ball_ridden(const prop_t* p) { (void)p; return false; }
void prop_ball_release(prop_t* p, f32 spin) { (void)p, (void)spin; }
const char* prop_type_name(const prop_t* p) { (void)p; return nullptr; }
void prop_arm_bomb(prop_t* p) { (void)p; }
void prop_mirror_launch(prop_t* p) { (void)p; }
