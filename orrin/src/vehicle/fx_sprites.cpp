// The effect sprites' lookup by name.
#include "vehicle/fx_sprites.h"

#include "draw/draw_lookup.h"
#include "vehicle/vehicle_state.h"

namespace {

// Resolves effect ids to sprite indices and remembers them per bank. The names stand in the order
// of the ids, so both lists must change together.
const char* const k_names[FX_SPRITE_COUNT] = {
    "blank",          "circle",          "vfx/bullet_1",         "vfx/bullet_2",
    "vfx/bullet_3",   "vfx/halo_shot_2", "vfx/halo_shot_3",      "vfx/Explosion_hit_01",
    "vfx/Explosion_hit_05", "vfx/Explosion_large_EDIT_01", "vfx/smoke_01", "vfx/sand_01",
    "vfx/small_slime_explosion1", "vfx/smoke_02", "vfx/sand_02", "vfx/smoke_04",
    "voltrikes/zflare", "HUD/lockon3",   "HUD/zlockon3",         "HUD/crosshair",
    "HUD/crosshair_3", "HUD/crosshair_5", "HUD/crosshair_7",     "HUD/crosshair_9",
};

i32 s_bank = -1;
// An entry means something only while s_known is set for the same id; -1 there records a name the
// bank lacks, so a miss isn't searched again.
i32 s_index[FX_SPRITE_COUNT];
bool s_known[FX_SPRITE_COUNT];

}  // namespace

i32 ss_fx_sprite(ss_fx_sprite_t id) {
  if (s_bank != ss_sprite_bank) {
    s_bank = ss_sprite_bank;
    // Indices from the previous bank don't carry over, so each name is searched afresh.
    for (bool& known : s_known) known = false;
  }
  if (!s_known[id]) {
    const u32 found = sprite_bank_find(s_bank, k_names[id]);
    s_index[id] = found == SPRITE_INDEX_NONE ? -1 : (i32)found;
    s_known[id] = true;
  }
  return s_index[id];
}
