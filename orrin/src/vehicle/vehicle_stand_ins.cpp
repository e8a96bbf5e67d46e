// Stand-ins for the vehicle mode: no vehicle level runs yet, so nothing a
// player could see happens here.
#include "vehicle/vehicle.h"

void super_scaler_tick() {}
i32 super_scaler_current_level() { return -1; }
void gltf_model_cache_reset() {}
void super_scaler_start_level(i32 level) { (void)level; }
void trovak_enable_from_players() {}
void vehicle_models_free() {}
