// The behaviours of the vehicle objects, one per object type, as the object
// loop's table holds them. Each receives the slot it runs for (the loop's
// current slot), the camera of the call, the call's difficulty (0..2) and its
// player scale (1.0 to 4.0), and returns false to skip the loop's
// bookkeeping for its slot.
#pragma once

#include "core/types.h"

typedef bool (*mobj_behaviour_fn)(i32 slot, i32 camera, i32 difficulty, f32 player_scale);

// The behaviour of `type`, null for a type without one (inert) or outside 0..381.
mobj_behaviour_fn mobj_behaviour_of(i32 type);
// The values one call of the loop hands to every behaviour: the game
// difficulty held to 0..2 (nightmare behaves as hard), and the player scale of
// `players` players (held to 1..6): 1.0 for one, 1.5 to 4.0 for two to six.
i32 mobj_call_difficulty(i32 game_difficulty);
f32 mobj_player_scale(u32 players);

#define MOBJ_BEHAVIOUR(name) bool name(i32 slot, i32 camera, i32 difficulty, f32 player_scale)

// The stage's end.
MOBJ_BEHAVIOUR(mobj_tally_screen);

// Level flow, placement and test controllers.
MOBJ_BEHAVIOUR(mobj_ss_profiler);
MOBJ_BEHAVIOUR(mobj_audio_bomb);
MOBJ_BEHAVIOUR(mobj_fade_in);
MOBJ_BEHAVIOUR(mobj_kill_line);
MOBJ_BEHAVIOUR(mobj_bike_spawn);
MOBJ_BEHAVIOUR(mobj_trovak_spawn);
MOBJ_BEHAVIOUR(mobj_trovak_bike_safe_cam);
MOBJ_BEHAVIOUR(mobj_dont_load_next_level);
MOBJ_BEHAVIOUR(mobj_load_next_level);
MOBJ_BEHAVIOUR(mobj_shot_combo_tracker);
MOBJ_BEHAVIOUR(mobj_earthshake);
MOBJ_BEHAVIOUR(mobj_remove_y_stop);
MOBJ_BEHAVIOUR(mobj_mobj_list);
MOBJ_BEHAVIOUR(mobj_kill_test);
MOBJ_BEHAVIOUR(mobj_ss_cutscene);
MOBJ_BEHAVIOUR(mobj_ss_cutscene_moon);
MOBJ_BEHAVIOUR(mobj_set_max_trucks);
MOBJ_BEHAVIOUR(mobj_game_over);
MOBJ_BEHAVIOUR(mobj_test_object);
MOBJ_BEHAVIOUR(mobj_remove_sprites);

// Waypoint follower.
MOBJ_BEHAVIOUR(mobj_process_waypoints);
// The final segment index of waypoint set `set` (inclusive ends: three
// waypoints give segments 0 and 1, so 1); -1 for a set outside the table or
// with fewer than two waypoints.
i32 waypoint_set_last_segment(i32 set);

// Enemy groups, bonus dispenser and lock-on marker.
MOBJ_BEHAVIOUR(mobj_trovak_target_draw);
MOBJ_BEHAVIOUR(mobj_group_reporter);
MOBJ_BEHAVIOUR(mobj_group_tracker);
MOBJ_BEHAVIOUR(mobj_coin_dispensor);
MOBJ_BEHAVIOUR(mobj_stop_group_condition);

// Obstacle blocks, the stomper, markers and shoot blocks.
MOBJ_BEHAVIOUR(mobj_obstacle_block);
MOBJ_BEHAVIOUR(mobj_trovak_stomper);
MOBJ_BEHAVIOUR(mobj_marker);
MOBJ_BEHAVIOUR(mobj_shoot_block);

// Stand-in (vehicle_objects_stand_ins.cpp): the headquarters' enter command.
MOBJ_BEHAVIOUR(mobj_enter_command);
