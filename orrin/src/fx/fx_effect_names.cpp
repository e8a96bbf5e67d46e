// The sprite effects an attack's `hit_fx` names.
#include "fx/fx.h"

namespace {
// Turns an attack's effect number into a sprite effect name by position in a fixed table, so
// inserting or reordering names renumbers every later effect.
const char* const k_effect_names[] = {
    nullptr,          "fx_hit_large_01",  "fx_hit_small_01",   "fx_hit_small_02",      "fx_hit_small_03",
    "fx_hit_small_04", "fx_hit_ground",   "fx_explosion_1",    "fx_explosion_2",       "fx_explosion_3",
    "fx_parry_blue",  "fx_player_hit_1",  "fx_player_hit_2",   "fx_player_hit_3",      "fx_pickup",
    "fx_finisher",    "fx_brannoc_aoe_back", "fx_brannoc_aoe_front", "fx_brannoc_fireball_burst",
    "fx_brannoc_fire_swing", "fx_ember_1", "fx_ember_2",       "fx_ember_3",           "fx_ember_4",
    "fx_blue_ember_1", "fx_blue_ember_2", "fx_blue_ember_3",   "fx_blue_ember_4",      "fx_ossvek_fireball_burst",
    "fx_explosion_ground", "fx_wall_bounce",
};
}  // namespace

const char* fx_effect_name(u32 hit_fx) {
  // Null covers both entry 0 and numbers past the table's last index, 30; a negative number
  // converted to u32 lands there too.
  return hit_fx < sizeof(k_effect_names) / sizeof(k_effect_names[0]) ? k_effect_names[hit_fx] : nullptr;
}
