// The serializers of the game's areas that the whole-state walk calls, each
// at its place in the walk and defined in its own area's folder. An area
// that holds no state yet streams nothing there.
#pragma once

#include "state/state_stream.h"

// Blocks every running game holds.
void hud_globals_serialize(state_stream_t* s);  // hud/
void camera_serialize(state_stream_t* s);       // level/
void cutscene_serialize(state_stream_t* s);     // cutscene/
void fx_serialize(state_stream_t* s);           // fx/
void results_serialize(state_stream_t* s);      // state/ (stage flow)
void popup_serialize(state_stream_t* s);        // menus/: the popup's callback and block
void options_menu_serialize(state_stream_t* s); // menus/
void gallery_serialize(state_stream_t* s);      // menus/

// The brawler world, after the entity list and the enemy and hero pools.
void level_world_serialize(state_stream_t* s);    // level/: the walkable area and the holes, after the prop pool
void level_records_serialize(state_stream_t* s);  // level/: spawners, level record, ambient sounds, layers, encounters
void super_attack_serialize(state_stream_t* s);   // heroes/
void football_flag_serialize(state_stream_t* s);  // enemies/
void boss_gobbler_serialize(state_stream_t* s);   // bosses/: the hen-monster and gobbler block
void elevator_serialize(state_stream_t* s);       // props/
void voice_lines_serialize(state_stream_t* s);    // heroes/
void stage_props_serialize(state_stream_t* s);    // props/: the ferris wheel, the dragon laser, the coaster
void coaster_state_serialize(state_stream_t* s);  // coaster/: behind its flag byte
void boss_skeleton_serialize(state_stream_t* s);  // bosses/: the skeleton's warning flag
void subway_serialize(state_stream_t* s);         // props/
void boss_murla_serialize(state_stream_t* s);     // bosses/
void boss_robot_queen_serialize(state_stream_t* s);  // bosses/
void boss_beams_serialize(state_stream_t* s);     // bosses/
void hub_serialize(state_stream_t* s);            // menus/
void arcade_serialize(state_stream_t* s);         // arcade/: the cabinet the hub runs
void nav_grid_serialize(state_stream_t* s);       // level/

// The vehicle mode's state, and what it keeps from one level to the next (streamed in every mode).
void super_scaler_serialize(state_stream_t* s);      // vehicle/
void vehicle_carried_serialize(state_stream_t* s);  // vehicle/
