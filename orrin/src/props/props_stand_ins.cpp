// Stand-ins for what the enemies ask of the props before the props' behaviours
// exist: no type answers an attack or a key, and a carried, thrown, released
// or armed prop keeps its record as it is, so nothing a player could see
// happens here.
#include "props/props.h"

const attack_info_t* prop_type_attack(const char* type) { (void)type; return nullptr; }
bool prop_type_int(const char* type, const char* key, i32* out) { (void)type, (void)key, (void)out; return false; }
f32 prop_carry_distance(const prop_t* p) { (void)p; return 170.0f; }
void prop_set_thrown(prop_t* p) { (void)p; }
void prop_set_enemy_carried(prop_t* p) { (void)p; }
void prop_ball_release(prop_t* p, f32 spin) { (void)p, (void)spin; }
const char* prop_type_name(const prop_t* p) { (void)p; return nullptr; }
void prop_mirror_launch(prop_t* p) { (void)p; }
