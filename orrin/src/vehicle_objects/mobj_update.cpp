// The vehicle objects' loop: once a frame every live record of the pool, in
// slot order, runs the behaviour of its type from the table below, and the
// loop keeps the live count, the per-type census, the current slot and the
// highest live slot that the mode and the behaviours read.
//
// A type with no entry is inert: its records are counted and kept but do
// nothing (20, 175 and 225 by design, and the types whose behaviour is not in
// the game yet, whose spawners' tests check the spawned record).
#include "math/math_routines.h"
#include "players/players.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"

namespace {

struct behaviour_row_t {
  i32 type;
  mobj_behaviour_fn fn;
};

// The types with a behaviour, by id.
const behaviour_row_t k_rows[] = {
    {100, mobj_ss_profiler},
    {109, mobj_audio_bomb},
    {110, mobj_fade_in},
    {112, mobj_kill_line},
    {113, mobj_bike_spawn},
    {114, mobj_trovak_spawn},
    {117, mobj_trovak_bike_safe_cam},
    {119, mobj_dont_load_next_level},
    {120, mobj_load_next_level},
    {121, mobj_shot_combo_tracker},
    {122, mobj_earthshake},
    {123, mobj_remove_y_stop},
    {126, mobj_mobj_list},
    {127, mobj_kill_test},
    {140, mobj_ss_cutscene},
    {141, mobj_ss_cutscene_moon},
    {155, mobj_set_max_trucks},
    {156, mobj_game_over},
    {174, mobj_tally_screen},
    {182, mobj_test_object},
    {322, mobj_process_waypoints},
    {323, mobj_trovak_target_draw},
    {324, mobj_group_reporter},
    {325, mobj_group_tracker},
    {326, mobj_coin_dispensor},
    {329, mobj_remove_sprites},
    {331, mobj_stop_group_condition},

    // Brannoc ground waves.
    {169, mobj_brannoc_wave},
    {170, mobj_brannoc_wave_manager},

    // Bike traffic.
    {4, mobj_car_01},
    {5, mobj_car_grell},
    {6, mobj_vigilor_dismount},
    {248, mobj_vtrike_tunnel},

    // Industrial, cave and beach enemies.
    {272, mobj_olm_flyer},
    {273, mobj_olm_flyer},
    {274, mobj_olm_flyer_ship},
    {275, mobj_olm_poor_grell},
    {276, mobj_olm_para_grell},
    {277, mobj_olm_inert},
    {279, mobj_olm_air_beetle},
    {280, mobj_olm_air_buster},
    {281, mobj_olm_beetle_wall_shield},
    {282, mobj_olm_spark_generator},
    {367, mobj_debris_flyer},
    {370, mobj_olm_flyer},
    {376, mobj_olm_inert},

    // Debris and ground scars.
    {33, mobj_desert_gouge},
    {34, mobj_road_gouge},
    {35, mobj_debris_rock},
    {36, mobj_debris_crystal},
    {37, mobj_debris_rock_cave_ceiling},
    {38, mobj_debris_rock_override},
    {125, mobj_debris_sign},
    {250, mobj_ground_wave_rock},
    {266, mobj_trovak_barrel_debris},
    {369, mobj_debris_building},
    // Rings of fire and dust.
    {262, mobj_ring_of_fire},
    {263, mobj_ring_of_dust},
    // Vehicle hit and crystal burst effects.
    {130, mobj_crystal_burst},
    {131, mobj_crystal_burst_piece},
    {134, mobj_trovak_damage_fx},
    {344, mobj_trovak_hit},
    {365, mobj_trovak_explode},
    // Explosion streaks and muzzle flash.
    {176, mobj_muzzle_flash},
    {222, mobj_boss_explosion_particle},
    {223, mobj_crystal_explosion_particle},
    // Lightning bolts and storms.
    {79, mobj_trovak_lightning},
    {80, mobj_trovak_lightning_attach},
    {81, mobj_trovak_lightning_storm},
    {330, mobj_sliced_lightning},
    // Sparks and the end marker.
    {158, mobj_trovak_spark},
    {159, mobj_trovak_spark_trail},
    {160, mobj_trovak_spark_generator},
    {161, mobj_next_level_marker},

    // Pickups, waves, bike bumps and secrets.
    {66, mobj_trovak_ring},
    {67, mobj_trovak_ground_wave},
    {68, mobj_trovak_tidal_wave},
    {69, mobj_vtrike_ring},
    {105, mobj_coin_purse},
    {145, mobj_secret},
    {197, mobj_vtrike_collision},
    {209, mobj_hud_helmet_trail},
    {210, mobj_trovak_coin_counter},
    {211, mobj_vtrike_lives_status},
    {235, mobj_trovak_weapon_text},
    {236, mobj_trovak_boss_weapons},
    {256, mobj_combo_counter},
    {359, mobj_trovak_lives_status},
    {372, mobj_doran_notes},
    {373, mobj_secret_drop},

    // Obstacle blocks, the stomper, markers and shoot blocks.
    {50, mobj_obstacle_block},
    {51, mobj_obstacle_block},
    {52, mobj_obstacle_block},
    {53, mobj_obstacle_block},
    {70, mobj_shoot_block},
    {71, mobj_shoot_block},
    {82, mobj_trovak_stomper},
    {242, mobj_marker},

    // Water, flame jets, boost pads, the screen sprite and the training floor.
    {2, mobj_forest_water},
    {3, mobj_beach_water},
    {166, mobj_training_grid},
    {239, mobj_vtrike_boost},
    {241, mobj_trovak_flame},
    {341, mobj_water_wave},
    {342, mobj_ss_draw_sprite},
    {77, mobj_trovak_lightning_old},
    {78, mobj_trovak_lightning_old_2},

    // Camera boxes, scripted camera moves, the height camera and the opening fly-in.
    {86, mobj_trovak_intro},
    {195, mobj_trovak_zcam},
    {201, mobj_camera_box},
    {202, mobj_camera_box},
    {203, mobj_camera_box},
    {204, mobj_camera_box},
    {205, mobj_camera_box},
    {229, mobj_scaler_camera},
    {230, mobj_scaler_camera},
    {232, mobj_camera_presets},

    // Stage controllers, the warning banner and placed models.
    {111, mobj_bike_intro_sequence},
    {118, mobj_tick_cutscene},
    {198, mobj_set_loopback},
    {206, mobj_fog_range},
    {207, mobj_gltf_node},
    {212, mobj_trovak_shooter},
    {213, mobj_road_bends},
    {221, mobj_set_player_type},
    {245, mobj_building_explode},
    {246, mobj_warning},

    // Rings, time rings and the time-space dilation.
    {58, mobj_bonus_ring},
    {59, mobj_trovak_eye_hit_ring},
    {60, mobj_time_ring},
    {61, mobj_time_ring},
    {62, mobj_time_space_dilation},
    {249, mobj_invert_line},
    // The pilot change and the screen effects.
    {252, mobj_change_pilot},
    {253, mobj_change_pilot_solid},
    {254, mobj_sprite_trail},
    {255, mobj_screen_flash},

    // Ramps, pits, checkpoints and the shoot marker.
    {54, mobj_obstacle_ramp},
    {55, mobj_obstacle_pit},
    {57, mobj_bike_ramp},
    {83, mobj_shoot_marker},
    {84, mobj_trovak_scrimmage},
    {101, mobj_ramp_decal},
    // Track volumes.
    {85, mobj_xlimit_volume},
    {199, mobj_trovak_boost_box},
    {200, mobj_boost_box},
    {238, mobj_auto_scrimmage},
    {312, mobj_trovak_y_bounds},
    {363, mobj_xlimit_volume_smooth},
    // Rocks, the old rock and the spiked mine.
    {1, mobj_spiked_mine},
    {32, mobj_desert_rock},
    {72, mobj_trovak_rock},
    {73, mobj_trovak_rock_large},
    {74, mobj_trovak_rock_new},
    {75, mobj_trovak_rock_old},

    // Track-line controllers.
    {332, mobj_level_set_background_values},
    {333, mobj_level_set_shadow_color},
    {339, mobj_trovak_fog_and_color_box},
    {371, mobj_olm_y_stop_condition},
    {374, mobj_trovak_vox_manager},
    {377, mobj_trovak_cutscene_loader},

    // Backgrounds and scenery.
    {135, mobj_halvex_3d_ring},
    {139, mobj_beach_background},
    {144, mobj_crossfade_bkg},
    {157, mobj_alternate_background},
    {168, mobj_turn_sign},
    {177, mobj_falling_embers},
    {345, mobj_texture_rect},
    {346, mobj_texture_rect},
    {354, mobj_light_shaft},
    {362, mobj_alternate_background_2},

    // Mist banks and the sea.
    {96, mobj_ocean},
    {178, mobj_kx_fog},
    {179, mobj_kx_fog},
    {349, mobj_kx_fog},

    // Running grells.
    {180, mobj_kx_grell},
    {181, mobj_overpass_grell},
    // The grell sled squadron.
    {257, mobj_grell_sled},
    {258, mobj_grell_sled_wave},
    {311, mobj_grell_sled_shot},
    // The headquarters' props.
    {14, mobj_halvex_head},
    {15, mobj_glare},
    {16, mobj_glow_ring},
    {17, mobj_enter_command},
    // The headquarters backdrop, its brainless copy and the palace's titles.
    {231, mobj_selvaine_intro_text},
    {237, mobj_haldrum},
    {355, mobj_haldrum_brainless},

    // Tanks, spikes, rock barriers, rock towers and craters.
    {108, mobj_desert_crater},
    {146, mobj_g_spike},
    {147, mobj_g_spike_tracked},
    {148, mobj_red_tank},
    {347, mobj_trovak_rock_barrier},
    {353, mobj_rock_tower_1},
    {379, mobj_g_spike_tracked},
    {380, mobj_rock_tower_1},
    // Bike-stage extras and wreck debris.
    {39, mobj_car_tire},
    {233, mobj_vtrike_wave_spawner},
    {234, mobj_vtrike_score},
    {240, mobj_vtrike_wave_spawner},
    {259, mobj_vtrike_billboard},
    {260, mobj_vtrike_beach_rock},
    // Grell rocket troops and tank grells.
    {149, mobj_tank_grell},
    {150, mobj_tank_grell_bomb},
    {151, mobj_rpg_grell},
    {152, mobj_big_rpg_grell},
    {153, mobj_grell_missile},
    {154, mobj_grell_missile},

    // Cave crystals, columns, excavators and zappers.
    {283, mobj_olm_cave_crystal},
    {288, mobj_olm_cave_column},
    {289, mobj_olm_excavator},
    {290, mobj_olm_crystal_shards},
    {291, mobj_olm_zapper_obstacle},
    {292, mobj_olm_zap},
    {293, mobj_olm_water_pipe},
    {294, mobj_olm_debris_tank},
    {295, mobj_olm_harvester_activator},
    // Bunkers, hidden power-ups and the ring respawner.
    {265, mobj_trovak_barrel},
    {278, mobj_olm_ring_respawner},
    {310, mobj_hidden_power_up},
    {378, mobj_trovak_barrel},
    // Wall turrets, generators, metal debris and drillbits.
    {306, mobj_trovak_wall_turret},
    {307, mobj_trovak_generator},
    {308, mobj_metal_debris},
    {309, mobj_metal_debris},
    {340, mobj_drillbit},

    // Flyers, waypoint mines and the elevator ships.
    {264, mobj_laser_drill},
    {267, mobj_trovak_flyer},
    {268, mobj_elevator_flyer},
    {269, mobj_elevator_flyer_manager},
    {270, mobj_trovak_waypoint_flyer},
    {271, mobj_trovak_waypoint_mine},
    {375, mobj_trovak_waypoint_mine},
    // Security gates, barriers, buildings and towers.
    {284, mobj_olm_security_gate},
    {285, mobj_olm_security_barrier},
    {286, mobj_olm_security_building},
    {287, mobj_olm_security_tower},
    {381, mobj_security_gate_doran},
    // The beach, its effects and the obstacle collider.
    {296, mobj_olm_beach},
    {297, mobj_olm_beach_tree},
    {298, mobj_olm_beachside_rock},
    {299, mobj_olm_beach_water},
    {300, mobj_olm_palm_tree_debris},
    {301, mobj_olm_chasm_water},
    {302, mobj_olm_turret},
    {303, mobj_olm_sliced_lightning},
    {304, mobj_olm_laser_burst},
    {305, mobj_obstacle_collider},

    // The eye boss, its formation, small eyes and drop bomb.
    {40, mobj_boss_eye},
    {41, mobj_boss_eye_target},
    {45, mobj_boss_eye_wave},
    {46, mobj_boss_eye_shot},
    {47, mobj_wave_eye_shot},
    {48, mobj_wave_eye_shot_standard},
    {49, mobj_boss_eye_drop},
    {167, mobj_boss_eye_sparkle},

    // Enemy trucks.
    {224, mobj_trovak_monster_truck},
    {226, mobj_vtrike_monster_truck},
    {227, mobj_trovak_oil_truck},
    {228, mobj_vtrike_oil_truck},

    // Sand worms, the falling asteroid, the fist rocket and the bike bombs.
    {63, mobj_desert_worm},
    {64, mobj_desert_worm_segment},
    {65, mobj_moon_worm},
    {247, mobj_asteroid},
    {251, mobj_fist_rocket},
    {9, mobj_dromble_bomb},
    {10, mobj_dromble_bomb_2},
    {11, mobj_dromble_bomb_3},

    // Time-crystal carriers and the convoy managers.
    {214, mobj_quessa_laugh},
    {215, mobj_quessa_ha},
    {216, mobj_time_crystal},
    {217, mobj_time_tank},
    {218, mobj_time_crystal_explode},
    {219, mobj_time_crystal_manager},
    {220, mobj_time_crystal_manager_medium},

    // The chase boss and its barriers.
    {7, mobj_dromble_init},
    {8, mobj_dromble},
    {12, mobj_dromble_slab},
    {13, mobj_dromble_slab_manager},

    // Turret shots and missiles, towers and track hazards.
    {0, mobj_trovak_spiked_mine},
    {183, mobj_trovak_spokes},
    {184, mobj_trovak_skimmer},
    {185, mobj_trovak_turret},
    {186, mobj_turret_shot},
    {187, mobj_turret_shot},
    {188, mobj_turret_shot_trail},
    {189, mobj_turret_shot_trail},
    {190, mobj_turret_shot},
    {191, mobj_turret_shot},
    {192, mobj_turret_shot},
    {193, mobj_brannoc_bullet_trail},
    {194, mobj_trovak_xform},
    {196, mobj_trovak_zapper},
    {357, mobj_machine_gun_fire},
    {364, mobj_rocket_tower_turret},
    {366, mobj_rocket_tower_flyer_door},
    {368, mobj_rocket_tower_wall},

    // The cockpit boss fight.
    {22, mobj_boss_blinkor_v2},
    {335, mobj_colossar_intermission},
    {336, mobj_colossword_intermission},
    {334, mobj_trovak_intermission},
    {337, mobj_trovak_intermission_rock},
    {338, mobj_trovak_intermission_speedlines},

    // The trovak-brannoc and wattlor-clukka fights.
    {42, mobj_boss_trovak_brannoc},
    {43, mobj_boss_trovak_brannoc},
    {44, mobj_boss_trovak_brannoc},
    {76, mobj_trovak_firewheel},
    {171, mobj_trovak_wattlor},
    {172, mobj_trovak_wattlor_shot},
    {173, mobj_trovak_clukka_nugget},

    // The cockpit bosses' projectiles and their smoke.
    {24, mobj_boss_blinkor_eye},
    {25, mobj_boss_blinkor_eye_fast_v2},
    {26, mobj_boss_blinkor_eye_fast},
    {27, mobj_boss_blinkor_eye_fast_trail},

    // The duels' afterimages, outlines and floating eyes; the eye monster's
    // small eyes and slime; the vexora's tail.
    {28, mobj_boss_blinkor_trail},
    {29, mobj_boss_blinkor_outline},
    {30, mobj_boss_blinkor_eye_floater},
    {31, mobj_boss_blinkor_eye_form},
    {98, mobj_boss_vexora_tail},
    {99, mobj_boss_vexora_segment},
    // The cockpit duels and the newer cockpit boss's set-up.
    {21, mobj_boss_init},
    {23, mobj_cockpit_duel},
    {94, mobj_cockpit_duel},
    {95, mobj_cockpit_duel},
    {97, mobj_cockpit_duel},
    {102, mobj_eye_form},
    {103, mobj_eye_blast},
    {104, mobj_eye_gunk},

    // The flying brannoc: fly-by and fight.
    {244, mobj_flying_brannoc},

    // The serrakar fight and its rocks.
    {132, mobj_skarn_energize},
    {133, mobj_skarn_powerup},
    {162, mobj_finger_missile},
    {163, mobj_trovak_serrakar},
    {164, mobj_trovak_serrakar_spawn},
    {165, mobj_trovak_serrakar_tail_blast},
    {261, mobj_serrakar_rock},
    // The crystal carrier and its bin; model companions, the lift bridge and animated nodes.
    {136, mobj_trovak_crystal_carrier},
    {137, mobj_trovak_crystal_bin},
    {138, mobj_trovak_crystal_bin_cam},
    {208, mobj_anim_node},
    {348, mobj_lift_bridge},
    {350, mobj_draw_carrier},
    {351, mobj_draw_carrier_explode},
    {352, mobj_draw_bin},
    // The underground base and its parts.
    {116, mobj_base_chevrons},
    {129, mobj_base_trovak_fixup},
    {327, mobj_underground_base},
    {328, mobj_underground_base_flyer},
    {360, mobj_base_arms},
    {361, mobj_base_arms_rocket_test},
    // The harvester walker boss.
    {124, mobj_harvester_segment},
    {313, mobj_harvester},
    {314, mobj_harvester_leg},
    {315, mobj_harvester_claw},
    {316, mobj_harvester_claw_test},
    {317, mobj_harvester_shard},
    {318, mobj_harvester},
    {319, mobj_harvester_leg},
    {320, mobj_harvester_claw},
    {321, mobj_harvester_shard},
    // The coaster ride.
    {87, mobj_coaster_track},
    {88, mobj_grell_track},
    {89, mobj_coaster_fireworks},
    {90, mobj_coaster_fireworks_sparkles},
    {91, mobj_coaster_fireworks_fader},
    {92, mobj_balloon_track},
    {93, mobj_coaster_bullet},
    // The cameos and warps.
    {106, mobj_powersword_sound},
    {107, mobj_harvester_warp},
    {128, mobj_character_warp},
    {143, mobj_blinkor_cameo},
    {56, mobj_brannoc_flame},
    // The scenes without the players.
    {343, mobj_moonshot},
    {358, mobj_moon},
    // The cockpit tutorial, its flourish and the mission text.
    {115, mobj_checkbox_finish},
    {142, mobj_trovak_text},
    {356, mobj_colossar_tutorial},
    {18, mobj_character_select},
    {19, mobj_character_select_tilt},
    {243, mobj_level_select},
};

struct behaviour_table_t {
  mobj_behaviour_fn fn[MOBJ_TYPE_COUNT];
  behaviour_table_t() : fn{} {
    for (const behaviour_row_t& r : k_rows) fn[r.type] = r.fn;
  }
};
const behaviour_table_t s_table;

}  // namespace

i32 mobj_call_difficulty(i32 game_difficulty) {
  return game_difficulty < 0 ? 0 : game_difficulty > 2 ? 2 : game_difficulty;
}

// More players wear a boss down more slowly per hit.
f32 mobj_player_scale(u32 players) {
  const u32 count = players < 1 ? 1 : players > 6 ? 6 : players;
  return count == 1 ? 1.0f : math_remap_clamped((f32)count, 2, 6, 1.5f, 4.0f);
}

mobj_behaviour_fn mobj_behaviour_of(i32 type) {
  return type >= 0 && type < MOBJ_TYPE_COUNT ? s_table.fn[type] : nullptr;
}

void mobj_update_all(i32 camera) {
  ss_live_count = 0;
  i32 highest = 0;
  const i32 difficulty = mobj_call_difficulty(s_game.difficulty);
  const f32 scale = mobj_player_scale(players_get_count());
  const u32 f = s_game.frame;
  // On the cockpit boss's stages the lanes' threats are refilled by this pass's bosses and projectiles; on the
  // desert fight's the team's boss lays them after the pass.
  if (ss_player_type == SS_PLAYER_FIRST_PERSON_V2) ss_lane_threat_clear();
  mobj_walk_begin();
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
    if (s_mobj[i].state <= 0) continue;
    ++ss_live_count;
    const i32 t = s_mobj[i].type;
    if (t >= 0 && t < MOBJ_CENSUS_TYPES) {
      s_mobj_census[t][(f + 1) % 3] += 1;
      s_mobj_census[t][(f + 2) % 3] = 0;
    }
    ss_current_mobj = i;
    const mobj_behaviour_fn fn = mobj_behaviour_of(t);
    if (fn && !fn(i, camera, difficulty, scale)) continue;
    if (s_mobj[i].state > 0 && i > highest) highest = i;
  }
  // A record that moved down into a slot the walk had passed is live above
  // the highest the walk saw when it was the topmost one: the mark covers it,
  // or a saved state would leave it out.
  for (i32 j = mobj_walk_moved_top(); j > highest; --j) {
    if (s_mobj[j].state > 0) {
      highest = j;
      break;
    }
  }
  mobj_walk_end();
  ss_last_mobj = highest;
}
