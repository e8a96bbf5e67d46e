// Stand-ins for the vehicle mode: no vehicle level runs yet, so nothing a
// player could see happens here.
#include "vehicle/vehicle.h"

void super_scaler_tick() {}
i32 super_scaler_current_level() { return -1; }
void gltf_model_cache_reset() {}
void super_scaler_start_level(i32 level) { (void)level; }
void trovak_enable_from_players() {}
void vehicle_models_free() {}

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void super_scaler_serialize(state_stream_t* s) { (void)s; }

// Stand-in: a slot that drops in during vehicle play gets no vehicle yet.
void trovak_init(i32 slot) { (void)slot; }

// Stand-in: the vehicle mode plays no voices yet.
void vehicle_voices_stop() {}

// No vehicle mode plays looping sounds yet.
void super_scaler_loop_sounds_stop() {}

// Stand-ins: no backdrop scene carries a new or continued story into the game
// yet (the main menu stays hidden), and there is no level-select map to reset.
void mobj_spawn_enter_command() {}
void ss_level_select_reset() {}
