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
// Set by developers and tests (never by the game, nor streamed): the
// followers draw their paths.
extern u8 ss_debug_paths;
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

// Brannoc ground waves.
MOBJ_BEHAVIOUR(mobj_brannoc_wave);
MOBJ_BEHAVIOUR(mobj_brannoc_wave_manager);

// Bike traffic: cars, the grells a wreck throws out, a crashed bike's pieces, the tunnel.
MOBJ_BEHAVIOUR(mobj_car_01);
MOBJ_BEHAVIOUR(mobj_car_grell);
MOBJ_BEHAVIOUR(mobj_vigilor_dismount);
MOBJ_BEHAVIOUR(mobj_vtrike_tunnel);

// Industrial, cave and beach enemies: waypoint drones and gunships.
MOBJ_BEHAVIOUR(mobj_olm_flyer);  // 272, 273 and 370
MOBJ_BEHAVIOUR(mobj_olm_flyer_ship);
MOBJ_BEHAVIOUR(mobj_olm_inert);  // 277 and 376
MOBJ_BEHAVIOUR(mobj_debris_flyer);
MOBJ_BEHAVIOUR(mobj_olm_poor_grell);
MOBJ_BEHAVIOUR(mobj_olm_para_grell);
// Air beetles, their wall shield and the spark generator.
MOBJ_BEHAVIOUR(mobj_olm_air_beetle);
MOBJ_BEHAVIOUR(mobj_olm_beetle_wall_shield);
MOBJ_BEHAVIOUR(mobj_olm_spark_generator);
MOBJ_BEHAVIOUR(mobj_olm_air_buster);

// Debris and ground scars.
MOBJ_BEHAVIOUR(mobj_desert_gouge);
MOBJ_BEHAVIOUR(mobj_road_gouge);
MOBJ_BEHAVIOUR(mobj_debris_rock);
MOBJ_BEHAVIOUR(mobj_debris_crystal);
MOBJ_BEHAVIOUR(mobj_debris_rock_cave_ceiling);
MOBJ_BEHAVIOUR(mobj_debris_rock_override);
MOBJ_BEHAVIOUR(mobj_debris_sign);
MOBJ_BEHAVIOUR(mobj_ground_wave_rock);
MOBJ_BEHAVIOUR(mobj_trovak_barrel_debris);
MOBJ_BEHAVIOUR(mobj_debris_building);

// Rings of fire and dust.
MOBJ_BEHAVIOUR(mobj_ring_of_fire);
MOBJ_BEHAVIOUR(mobj_ring_of_dust);

// Vehicle hit and crystal burst effects.
MOBJ_BEHAVIOUR(mobj_trovak_hit);
MOBJ_BEHAVIOUR(mobj_trovak_damage_fx);
MOBJ_BEHAVIOUR(mobj_trovak_explode);
MOBJ_BEHAVIOUR(mobj_crystal_burst);
MOBJ_BEHAVIOUR(mobj_crystal_burst_piece);

// Explosion streaks and muzzle flash.
MOBJ_BEHAVIOUR(mobj_boss_explosion_particle);
MOBJ_BEHAVIOUR(mobj_crystal_explosion_particle);
MOBJ_BEHAVIOUR(mobj_muzzle_flash);

// Lightning bolts and storms.
MOBJ_BEHAVIOUR(mobj_trovak_lightning);
MOBJ_BEHAVIOUR(mobj_trovak_lightning_storm);
MOBJ_BEHAVIOUR(mobj_trovak_lightning_attach);
MOBJ_BEHAVIOUR(mobj_sliced_lightning);

// Sparks and the end marker.
MOBJ_BEHAVIOUR(mobj_trovak_spark_generator);
MOBJ_BEHAVIOUR(mobj_trovak_spark);
MOBJ_BEHAVIOUR(mobj_trovak_spark_trail);
MOBJ_BEHAVIOUR(mobj_next_level_marker);

// Pickups, ground waves and bike bumps.
MOBJ_BEHAVIOUR(mobj_trovak_ring);
MOBJ_BEHAVIOUR(mobj_vtrike_ring);
MOBJ_BEHAVIOUR(mobj_trovak_ground_wave);
MOBJ_BEHAVIOUR(mobj_trovak_tidal_wave);
MOBJ_BEHAVIOUR(mobj_vtrike_collision);

// Secrets and pickups.
MOBJ_BEHAVIOUR(mobj_secret);
MOBJ_BEHAVIOUR(mobj_secret_drop);
MOBJ_BEHAVIOUR(mobj_coin_purse);
MOBJ_BEHAVIOUR(mobj_doran_notes);

// Weapon texts and boss weapon drops.
MOBJ_BEHAVIOUR(mobj_trovak_weapon_text);
MOBJ_BEHAVIOUR(mobj_trovak_boss_weapons);

// HUD counters and status objects.
MOBJ_BEHAVIOUR(mobj_combo_counter);
MOBJ_BEHAVIOUR(mobj_trovak_coin_counter);
MOBJ_BEHAVIOUR(mobj_vtrike_lives_status);
MOBJ_BEHAVIOUR(mobj_trovak_lives_status);
MOBJ_BEHAVIOUR(mobj_hud_helmet_trail);

// Obstacle blocks, the stomper, markers and shoot blocks.
MOBJ_BEHAVIOUR(mobj_obstacle_block);
MOBJ_BEHAVIOUR(mobj_trovak_stomper);
MOBJ_BEHAVIOUR(mobj_marker);
MOBJ_BEHAVIOUR(mobj_shoot_block);

// Water, flame jets, boost pads, the screen sprite and the training floor.
MOBJ_BEHAVIOUR(mobj_forest_water);
MOBJ_BEHAVIOUR(mobj_beach_water);
MOBJ_BEHAVIOUR(mobj_water_wave);
MOBJ_BEHAVIOUR(mobj_trovak_flame);
MOBJ_BEHAVIOUR(mobj_vtrike_boost);
MOBJ_BEHAVIOUR(mobj_ss_draw_sprite);
MOBJ_BEHAVIOUR(mobj_training_grid);
// The two older lightning kinds (lightning.cpp).
MOBJ_BEHAVIOUR(mobj_trovak_lightning_old);
MOBJ_BEHAVIOUR(mobj_trovak_lightning_old_2);
// Camera boxes, scripted camera moves, the height camera and the opening fly-in.
MOBJ_BEHAVIOUR(mobj_camera_box);
MOBJ_BEHAVIOUR(mobj_scaler_camera);
MOBJ_BEHAVIOUR(mobj_camera_presets);
MOBJ_BEHAVIOUR(mobj_trovak_zcam);
MOBJ_BEHAVIOUR(mobj_trovak_intro);

// Stage controllers, the warning banner and placed models.
MOBJ_BEHAVIOUR(mobj_warning);
MOBJ_BEHAVIOUR(mobj_road_bends);
MOBJ_BEHAVIOUR(mobj_set_player_type);
MOBJ_BEHAVIOUR(mobj_set_loopback);
MOBJ_BEHAVIOUR(mobj_fog_range);
MOBJ_BEHAVIOUR(mobj_tick_cutscene);
MOBJ_BEHAVIOUR(mobj_bike_intro_sequence);
MOBJ_BEHAVIOUR(mobj_gltf_node);
MOBJ_BEHAVIOUR(mobj_building_explode);
MOBJ_BEHAVIOUR(mobj_trovak_shooter);

// Rings, time rings and the time-space dilation.
MOBJ_BEHAVIOUR(mobj_bonus_ring);
MOBJ_BEHAVIOUR(mobj_trovak_eye_hit_ring);
MOBJ_BEHAVIOUR(mobj_time_ring);  // 60 and 61
MOBJ_BEHAVIOUR(mobj_time_space_dilation);
MOBJ_BEHAVIOUR(mobj_invert_line);

// The pilot change and the screen effects.
MOBJ_BEHAVIOUR(mobj_change_pilot);
MOBJ_BEHAVIOUR(mobj_change_pilot_solid);
MOBJ_BEHAVIOUR(mobj_sprite_trail);
MOBJ_BEHAVIOUR(mobj_screen_flash);
// Track-line controllers: the colour box, the shadow setters, the voice
// manager, the stop condition and the cutscene trigger.
MOBJ_BEHAVIOUR(mobj_trovak_fog_and_color_box);
MOBJ_BEHAVIOUR(mobj_level_set_background_values);
MOBJ_BEHAVIOUR(mobj_level_set_shadow_color);
MOBJ_BEHAVIOUR(mobj_trovak_vox_manager);
MOBJ_BEHAVIOUR(mobj_olm_y_stop_condition);
MOBJ_BEHAVIOUR(mobj_trovak_cutscene_loader);

// Backgrounds and scenery.
MOBJ_BEHAVIOUR(mobj_alternate_background);
MOBJ_BEHAVIOUR(mobj_alternate_background_2);
MOBJ_BEHAVIOUR(mobj_crossfade_bkg);
MOBJ_BEHAVIOUR(mobj_beach_background);
MOBJ_BEHAVIOUR(mobj_light_shaft);
MOBJ_BEHAVIOUR(mobj_texture_rect);  // 345 and 346
MOBJ_BEHAVIOUR(mobj_halvex_3d_ring);
MOBJ_BEHAVIOUR(mobj_falling_embers);
MOBJ_BEHAVIOUR(mobj_turn_sign);

// Mist banks and the sea.
MOBJ_BEHAVIOUR(mobj_kx_fog);  // 178, 179 and 349
MOBJ_BEHAVIOUR(mobj_ocean);

// Ramps, pits, checkpoints and the shoot marker.
MOBJ_BEHAVIOUR(mobj_obstacle_ramp);
MOBJ_BEHAVIOUR(mobj_ramp_decal);
MOBJ_BEHAVIOUR(mobj_bike_ramp);
MOBJ_BEHAVIOUR(mobj_obstacle_pit);
MOBJ_BEHAVIOUR(mobj_trovak_scrimmage);
MOBJ_BEHAVIOUR(mobj_shoot_marker);

// Track volumes: speed boxes, side limits, the stop line and the checkpoint fill.
MOBJ_BEHAVIOUR(mobj_boost_box);
MOBJ_BEHAVIOUR(mobj_trovak_boost_box);
MOBJ_BEHAVIOUR(mobj_xlimit_volume);
MOBJ_BEHAVIOUR(mobj_xlimit_volume_smooth);
MOBJ_BEHAVIOUR(mobj_trovak_y_bounds);
MOBJ_BEHAVIOUR(mobj_auto_scrimmage);

// Rocks, the old rock and the spiked mine.
MOBJ_BEHAVIOUR(mobj_desert_rock);
MOBJ_BEHAVIOUR(mobj_trovak_rock);
MOBJ_BEHAVIOUR(mobj_trovak_rock_large);
MOBJ_BEHAVIOUR(mobj_trovak_rock_new);
MOBJ_BEHAVIOUR(mobj_trovak_rock_old);
MOBJ_BEHAVIOUR(mobj_spiked_mine);

// Running grells: across the road and along an overpass.
MOBJ_BEHAVIOUR(mobj_kx_grell);
MOBJ_BEHAVIOUR(mobj_overpass_grell);

// The grell sled squadron, its sleds and their shots.
MOBJ_BEHAVIOUR(mobj_grell_sled_wave);
MOBJ_BEHAVIOUR(mobj_grell_sled);
MOBJ_BEHAVIOUR(mobj_grell_sled_shot);

// The headquarters' props: the mentor's head, a glare, a console light and the enter command.
MOBJ_BEHAVIOUR(mobj_halvex_head);
MOBJ_BEHAVIOUR(mobj_glare);
MOBJ_BEHAVIOUR(mobj_glow_ring);
MOBJ_BEHAVIOUR(mobj_enter_command);

// The headquarters backdrop, its brainless copy and the palace's titles.
MOBJ_BEHAVIOUR(mobj_haldrum);
MOBJ_BEHAVIOUR(mobj_haldrum_brainless);
MOBJ_BEHAVIOUR(mobj_selvaine_intro_text);

// Tanks, spikes, rock barriers, rock towers and craters.
MOBJ_BEHAVIOUR(mobj_red_tank);
MOBJ_BEHAVIOUR(mobj_g_spike);
MOBJ_BEHAVIOUR(mobj_g_spike_tracked);  // 147 and its husk 379
MOBJ_BEHAVIOUR(mobj_trovak_rock_barrier);
MOBJ_BEHAVIOUR(mobj_rock_tower_1);  // 353 and its husk 380
MOBJ_BEHAVIOUR(mobj_desert_crater);

// Bike-stage extras and wreck debris.
MOBJ_BEHAVIOUR(mobj_vtrike_score);
MOBJ_BEHAVIOUR(mobj_vtrike_wave_spawner);  // 233 and 240
MOBJ_BEHAVIOUR(mobj_vtrike_billboard);
MOBJ_BEHAVIOUR(mobj_vtrike_beach_rock);
MOBJ_BEHAVIOUR(mobj_car_tire);

// Grell rocket troops and tank grells.
MOBJ_BEHAVIOUR(mobj_rpg_grell);
MOBJ_BEHAVIOUR(mobj_big_rpg_grell);
MOBJ_BEHAVIOUR(mobj_grell_missile);  // 153 and 154
MOBJ_BEHAVIOUR(mobj_tank_grell);
MOBJ_BEHAVIOUR(mobj_tank_grell_bomb);

// Cave crystals, columns, excavators, zappers, the water pipe, the tank's
// pieces and the harvester activator.
MOBJ_BEHAVIOUR(mobj_olm_cave_crystal);
MOBJ_BEHAVIOUR(mobj_olm_crystal_shards);
MOBJ_BEHAVIOUR(mobj_olm_cave_column);
MOBJ_BEHAVIOUR(mobj_olm_excavator);
MOBJ_BEHAVIOUR(mobj_olm_zapper_obstacle);
MOBJ_BEHAVIOUR(mobj_olm_zap);
MOBJ_BEHAVIOUR(mobj_olm_water_pipe);
MOBJ_BEHAVIOUR(mobj_olm_debris_tank);
MOBJ_BEHAVIOUR(mobj_olm_harvester_activator);

// Bunkers and their husks, hidden power-ups and the ring respawner.
MOBJ_BEHAVIOUR(mobj_trovak_barrel);  // 265 and 378
MOBJ_BEHAVIOUR(mobj_hidden_power_up);
MOBJ_BEHAVIOUR(mobj_olm_ring_respawner);

// Wall turrets, generators, metal debris and drillbits.
MOBJ_BEHAVIOUR(mobj_trovak_wall_turret);
MOBJ_BEHAVIOUR(mobj_trovak_generator);
MOBJ_BEHAVIOUR(mobj_metal_debris);  // 308 and 309
MOBJ_BEHAVIOUR(mobj_drillbit);

// Flyers, waypoint mines and the elevator ships.
MOBJ_BEHAVIOUR(mobj_trovak_flyer);
MOBJ_BEHAVIOUR(mobj_trovak_waypoint_flyer);
MOBJ_BEHAVIOUR(mobj_trovak_waypoint_mine);  // 271 and 375
MOBJ_BEHAVIOUR(mobj_laser_drill);
MOBJ_BEHAVIOUR(mobj_elevator_flyer);
MOBJ_BEHAVIOUR(mobj_elevator_flyer_manager);
// Security gates, barriers, buildings and towers.
MOBJ_BEHAVIOUR(mobj_olm_security_gate);
MOBJ_BEHAVIOUR(mobj_security_gate_doran);
MOBJ_BEHAVIOUR(mobj_olm_security_barrier);
MOBJ_BEHAVIOUR(mobj_olm_security_building);
MOBJ_BEHAVIOUR(mobj_olm_security_tower);
// The beach, its effects and the obstacle collider.
MOBJ_BEHAVIOUR(mobj_olm_beach);
MOBJ_BEHAVIOUR(mobj_olm_beach_tree);
MOBJ_BEHAVIOUR(mobj_olm_beachside_rock);
MOBJ_BEHAVIOUR(mobj_olm_beach_water);
MOBJ_BEHAVIOUR(mobj_olm_palm_tree_debris);
MOBJ_BEHAVIOUR(mobj_olm_chasm_water);
MOBJ_BEHAVIOUR(mobj_olm_turret);
MOBJ_BEHAVIOUR(mobj_olm_sliced_lightning);
MOBJ_BEHAVIOUR(mobj_olm_laser_burst);
MOBJ_BEHAVIOUR(mobj_obstacle_collider);

// The eye boss, its lock-on point and mouth sparks; its formation and small eyes; its drop bomb.
MOBJ_BEHAVIOUR(mobj_boss_eye);
MOBJ_BEHAVIOUR(mobj_boss_eye_target);
MOBJ_BEHAVIOUR(mobj_boss_eye_sparkle);
MOBJ_BEHAVIOUR(mobj_boss_eye_wave);
MOBJ_BEHAVIOUR(mobj_boss_eye_shot);
MOBJ_BEHAVIOUR(mobj_wave_eye_shot);
MOBJ_BEHAVIOUR(mobj_wave_eye_shot_standard);
MOBJ_BEHAVIOUR(mobj_boss_eye_drop);

// Enemy trucks: monster trucks (224, 226) and oil trucks (227, 228); the
// monster truck's companion (225) only holds data.
MOBJ_BEHAVIOUR(mobj_trovak_monster_truck);
MOBJ_BEHAVIOUR(mobj_vtrike_monster_truck);
MOBJ_BEHAVIOUR(mobj_trovak_oil_truck);
MOBJ_BEHAVIOUR(mobj_vtrike_oil_truck);

// Sand worms, the falling asteroid, the fist rocket and the bike bombs.
MOBJ_BEHAVIOUR(mobj_desert_worm);
MOBJ_BEHAVIOUR(mobj_desert_worm_segment);
MOBJ_BEHAVIOUR(mobj_moon_worm);
MOBJ_BEHAVIOUR(mobj_asteroid);
MOBJ_BEHAVIOUR(mobj_fist_rocket);
MOBJ_BEHAVIOUR(mobj_dromble_bomb);
MOBJ_BEHAVIOUR(mobj_dromble_bomb_2);
MOBJ_BEHAVIOUR(mobj_dromble_bomb_3);

// The time-crystal carriers, their flash and the convoy managers with the villain's laugh.
MOBJ_BEHAVIOUR(mobj_time_crystal);
MOBJ_BEHAVIOUR(mobj_time_tank);
MOBJ_BEHAVIOUR(mobj_time_crystal_explode);
MOBJ_BEHAVIOUR(mobj_time_crystal_manager);
MOBJ_BEHAVIOUR(mobj_time_crystal_manager_medium);
// The carriers a convoy manager has seen go: its count less its health, both
// as a stream or a script may give them, without overflow.
struct mobj_t;
i64 convoy_carriers_gone(const mobj_t& manager);
MOBJ_BEHAVIOUR(mobj_quessa_laugh);
MOBJ_BEHAVIOUR(mobj_quessa_ha);

// The chase boss, its starter, the barrier manager and the barriers.
MOBJ_BEHAVIOUR(mobj_dromble_init);
MOBJ_BEHAVIOUR(mobj_dromble);
MOBJ_BEHAVIOUR(mobj_dromble_slab);
MOBJ_BEHAVIOUR(mobj_dromble_slab_manager);

// Turret shots and missiles (186, 187, 190, 191 and 192), their trails (188
// and 189) and the fireball's trail.
MOBJ_BEHAVIOUR(mobj_turret_shot);
MOBJ_BEHAVIOUR(mobj_turret_shot_trail);
MOBJ_BEHAVIOUR(mobj_brannoc_bullet_trail);
// Towers, machine-gun fire, the flyer door and the shielded wall.
MOBJ_BEHAVIOUR(mobj_trovak_turret);
MOBJ_BEHAVIOUR(mobj_machine_gun_fire);
MOBJ_BEHAVIOUR(mobj_rocket_tower_turret);
MOBJ_BEHAVIOUR(mobj_rocket_tower_flyer_door);
MOBJ_BEHAVIOUR(mobj_rocket_tower_wall);
// Track hazards and the transformation trigger.
MOBJ_BEHAVIOUR(mobj_trovak_spiked_mine);
MOBJ_BEHAVIOUR(mobj_trovak_skimmer);
MOBJ_BEHAVIOUR(mobj_trovak_spokes);
MOBJ_BEHAVIOUR(mobj_trovak_zapper);
MOBJ_BEHAVIOUR(mobj_trovak_xform);

// The cockpit boss fight, the colossar's intro that starts it and the sword scene.
MOBJ_BEHAVIOUR(mobj_boss_blinkor_v2);
MOBJ_BEHAVIOUR(mobj_colossar_intermission);
MOBJ_BEHAVIOUR(mobj_colossword_intermission);
// The battle-machine run that closes a chapter, its rocks and speed lines.
MOBJ_BEHAVIOUR(mobj_trovak_intermission);
MOBJ_BEHAVIOUR(mobj_trovak_intermission_rock);
MOBJ_BEHAVIOUR(mobj_trovak_intermission_speedlines);

// The trovak-brannoc (42, 43) and the wattlor-clukka (44) with its runner,
// the runner's fireball, the slam's blobs and the crater's wheel of fire.
MOBJ_BEHAVIOUR(mobj_boss_trovak_brannoc);
MOBJ_BEHAVIOUR(mobj_trovak_wattlor);
MOBJ_BEHAVIOUR(mobj_trovak_wattlor_shot);
MOBJ_BEHAVIOUR(mobj_trovak_clukka_nugget);
MOBJ_BEHAVIOUR(mobj_trovak_firewheel);

// The cockpit bosses' projectiles: the eye on its ring (24), the cockpit
// boss's shot (25), the fast eye (26), and their smoke puff (27).
MOBJ_BEHAVIOUR(mobj_boss_blinkor_eye);
MOBJ_BEHAVIOUR(mobj_boss_blinkor_eye_fast_v2);
MOBJ_BEHAVIOUR(mobj_boss_blinkor_eye_fast);
MOBJ_BEHAVIOUR(mobj_boss_blinkor_eye_fast_trail);

// The duels' afterimages (28), outlines (29), floating eyes (30) and eyes that
// gather into a shape (31); the eye monster's small eyes flying in (102) and
// out (103) and its slime splashes (104); the vexora's tail (98) and a bead (99).
MOBJ_BEHAVIOUR(mobj_boss_blinkor_trail);
MOBJ_BEHAVIOUR(mobj_boss_blinkor_outline);
MOBJ_BEHAVIOUR(mobj_boss_blinkor_eye_floater);
MOBJ_BEHAVIOUR(mobj_boss_blinkor_eye_form);
MOBJ_BEHAVIOUR(mobj_eye_form);
MOBJ_BEHAVIOUR(mobj_eye_blast);
MOBJ_BEHAVIOUR(mobj_eye_gunk);
MOBJ_BEHAVIOUR(mobj_boss_vexora_tail);
MOBJ_BEHAVIOUR(mobj_boss_vexora_segment);
// The older cockpit duels (94, 95, 97), the general's animated duel (23) and
// the newer cockpit boss's set-up (21).
MOBJ_BEHAVIOUR(mobj_cockpit_duel);
MOBJ_BEHAVIOUR(mobj_boss_init);

// The flying brannoc: fly-by and fight.
MOBJ_BEHAVIOUR(mobj_flying_brannoc);

// The serrakar fight: the spawn (164) that becomes the machine (163), its
// finger missiles (162), tail blasts (165), laser sparks (132) and taunt
// afterimages (133); the rocks in the sea (261).
MOBJ_BEHAVIOUR(mobj_trovak_serrakar_spawn);
MOBJ_BEHAVIOUR(mobj_trovak_serrakar);
MOBJ_BEHAVIOUR(mobj_finger_missile);
MOBJ_BEHAVIOUR(mobj_trovak_serrakar_tail_blast);
MOBJ_BEHAVIOUR(mobj_skarn_energize);
MOBJ_BEHAVIOUR(mobj_skarn_powerup);
MOBJ_BEHAVIOUR(mobj_serrakar_rock);

// The crystal carrier (136), its bin (137) and the bin scene's camera (138);
// the carrier's and bin's models (350, 351, 352), the lift bridge (348) and
// the animated scenery node (208).
MOBJ_BEHAVIOUR(mobj_trovak_crystal_carrier);
MOBJ_BEHAVIOUR(mobj_trovak_crystal_bin);
MOBJ_BEHAVIOUR(mobj_trovak_crystal_bin_cam);
MOBJ_BEHAVIOUR(mobj_draw_carrier);
MOBJ_BEHAVIOUR(mobj_draw_carrier_explode);
MOBJ_BEHAVIOUR(mobj_draw_bin);
MOBJ_BEHAVIOUR(mobj_lift_bridge);
MOBJ_BEHAVIOUR(mobj_anim_node);

// The underground base (327) with its node targets (361), the arms' blow-apart
// (360), the vehicles' carry as the hall turns (129), the push prompt (116) and
// the flyers that follow the hall (328).
MOBJ_BEHAVIOUR(mobj_underground_base);
MOBJ_BEHAVIOUR(mobj_base_arms_rocket_test);
MOBJ_BEHAVIOUR(mobj_base_arms);
MOBJ_BEHAVIOUR(mobj_base_trovak_fixup);
MOBJ_BEHAVIOUR(mobj_base_chevrons);
MOBJ_BEHAVIOUR(mobj_underground_base_flyer);

// The harvester walker boss: its body (313, 318), legs (314, 319), a dead
// leg's falling plates (124), the arm rotor with the crystal and its laser
// (315, 320), the arms' lock-on points (316) and the crystal shards (317, 321).
MOBJ_BEHAVIOUR(mobj_harvester);
MOBJ_BEHAVIOUR(mobj_harvester_leg);
MOBJ_BEHAVIOUR(mobj_harvester_segment);
MOBJ_BEHAVIOUR(mobj_harvester_claw);
MOBJ_BEHAVIOUR(mobj_harvester_claw_test);
MOBJ_BEHAVIOUR(mobj_harvester_shard);

// The coaster ride (87 to 93); coaster_ride_capture takes the crosshairs and
// the brawler stage's phase into the objects' block at the mode's entry.
MOBJ_BEHAVIOUR(mobj_coaster_track);
MOBJ_BEHAVIOUR(mobj_grell_track);
MOBJ_BEHAVIOUR(mobj_coaster_fireworks);
MOBJ_BEHAVIOUR(mobj_coaster_fireworks_sparkles);
MOBJ_BEHAVIOUR(mobj_coaster_fireworks_fader);
MOBJ_BEHAVIOUR(mobj_balloon_track);
MOBJ_BEHAVIOUR(mobj_coaster_bullet);
void coaster_ride_capture();

// The cameos and warps: the harvester fight's track twist (107), the hero
// select's arrival beam (128), the power sword's sounds (106), the eye
// monster's cameo (143) and the villain general's burning patch (56).
MOBJ_BEHAVIOUR(mobj_harvester_warp);
MOBJ_BEHAVIOUR(mobj_character_warp);
MOBJ_BEHAVIOUR(mobj_powersword_sound);
MOBJ_BEHAVIOUR(mobj_blinkor_cameo);
MOBJ_BEHAVIOUR(mobj_brannoc_flame);

// The scenes without the players: the moonshot finale (343) and the moon behind the credits (358).
MOBJ_BEHAVIOUR(mobj_moonshot);
MOBJ_BEHAVIOUR(mobj_moon);

// The cockpit tutorial (356), its check boxes' flourish (115) and the
// blinking mission text (142).
MOBJ_BEHAVIOUR(mobj_colossar_tutorial);
MOBJ_BEHAVIOUR(mobj_checkbox_finish);
MOBJ_BEHAVIOUR(mobj_trovak_text);

// The hero select (18, and its earlier tilted variant 19) and the level-select map (243).
MOBJ_BEHAVIOUR(mobj_character_select);
MOBJ_BEHAVIOUR(mobj_character_select_tilt);
MOBJ_BEHAVIOUR(mobj_level_select);
