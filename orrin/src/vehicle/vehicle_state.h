// The vehicle mode's whole state: module-wide members and fixed pools that
// live for the whole program, with no heap allocation. Every part of the mode
// reads and writes them by name; super_scaler_serialize streams them in the
// fixed order of the row lists below (both peers must produce the same bytes).
#pragma once

#include "core/types.h"

struct state_stream_t;

enum : i32 {
  MOBJ_CAPACITY = 3000,
  MOBJ_TYPE_COUNT = 382,  // object types 0..381
  MOBJ_CENSUS_TYPES = 500,
  BULLET_CAPACITY = 5000,
  BULLET_TYPE_COUNT = 29,  // projectile types 0..28
  MCAM_COUNT = 12,
  TROVAK_COUNT = 13,  // records 0..5 are the player slots', 6..11 their auxiliaries
  TROVAK_SLOTS = 6,
  VEHICLE_COLORS = 6,
  WAYPOINT_CAPACITY = 2000,
  WAYPOINT_SET_CAPACITY = 200,
  MAP_NODE_COUNT = 50,
  FP_COMMAND_COUNT = 12,
  LOOP_VOICE_COUNT = 32,
  EYE_FORMATIONS = 9,
  EYE_POINT_SLOTS = 32,
  EYE_TRAIL_ROWS = 26,
  EYE_ROPES = 8,
  EYE_ROPE_NODES = 16,
};

// One object of the pool; a `state` of 0 marks a free slot. The eleven
// misc words mean what each object type makes of them.
struct mobj_t {
  i32 state;  // 0 free, 1 just spawned, above 1 the type's own phases
  i32 misc1, misc2;
  i32 type;  // 0..381
  i32 misc3, misc4;
  f32 fmisc1, fmisc2, fmisc3;
  i32 misc5, misc6, misc7, misc8;
  i32 health;
  f32 x, y, z, r;
  f32 vx, vy, vz, vr;
  f32 tx, ty, tz, tr;
  u32 color;  // RGBA, red in the low byte
};
static_assert(sizeof(mobj_t) == 27 * 4, "mobj_t is 27 words");

// One projectile; a `state` of 0 marks a free slot.
struct bullet_t {
  i32 state;
  i32 type;  // 0..28; -1 once freed
  i32 age;
  f32 x, y, z;
  f32 vx, vy, vz;
  f32 target;  // object slot of a lock-on missile, -1 none; other types reuse it
  f32 param;
  i32 owner;  // player slot 0..5 of a player weapon, -1 none
  i32 beam_slot, beam_part, beam_depth;
};
static_assert(sizeof(bullet_t) == 15 * 4, "bullet_t is 15 words");

// A camera record.
struct mcam_t {
  f32 x, y, z, r, twist, pitch, hbend, vbend;
  f32 offset_x, offset_y, offset_z, offset_r, offset_pitch;
};
static_assert(sizeof(mcam_t) == 13 * 4, "mcam_t is 13 words");

// One vehicle: the machine, motorbike, hero on foot or colossar a player steers.
struct trovak_t {
  f32 x, y, z;
  f32 prev_x, prev_y, prev_z;
  f32 vx, vy, vz;
  f32 trail, fmisc1, fmisc2, mj, y_offset, dodge_velocity;
  i32 inv;
  i32 type;  // hero colour 0..5
  i32 jump_lock, fight_a, fight_b, respawn, next_fire, weapon, dodge, fight_c;
  u8 active, on_block, pit;
  u8 spare;  // keeps the record free of padding; never streamed
  f32 drift, floor_z, ground_z;
  i32 coins, comp, hit_stun;
};
static_assert(sizeof(trovak_t) == 31 * 4 + 4, "trovak_t has no padding");

// A point of a path; a `state` of -1 marks a free record.
struct waypoint_t {
  i32 state;
  i32 type;
  f32 speed;
  f32 pos[3];
  f32 bez[3];  // control point of the curve to the next waypoint; all 0 for a straight segment
};
static_assert(sizeof(waypoint_t) == 9 * 4, "waypoint_t is nine words");

// A run of consecutive waypoints, wp_start to wp_end inclusive; a `wp_start` of -1 marks a free set.
struct waypoint_set_t {
  i32 wp_start, wp_end;
};

// A node of the level-select map; links below 0 are none.
struct map_node_t {
  f32 x, y;  // a negative x marks a node not in use
  i32 up, down, left, right;
  f32 highlight;
};
static_assert(sizeof(map_node_t) == 7 * 4, "map_node_t is seven words");

// A player's command of the first-person fight.
struct fp_command_t {
  i32 hold, command;
};

struct ss_point3_t {
  f32 x, y, z;
};
struct ss_point2_t {
  f32 x, y;
};

// The streamed members, in stream order. Kinds:
//   PLAIN(T, name)                 a value no check reads
//   RANGE(T, name, lo, hi)         refused outside lo..hi
//   WALK(T, name, lo, hi)          as RANGE; its value steers the pools' loops
//   ARRAY(T, name, n)              n elements, no count
//   COUNTED(T, name, n)            count word n, then n elements
//   COUNTED_RANGE(T, name, n, lo, hi)  as COUNTED, each element refused outside lo..hi
//   VOICES(T, name, n)             the voice table: whether each entry holds a voice,
//                                  never the mixer's handle (ss_loop_voices_serialize)
#define VEHICLE_ROWS_FRONT(PLAIN, RANGE, WALK, ARRAY, COUNTED, COUNTED_RANGE, VOICES) \
  PLAIN(i32, ss_intermission_model_frame)                                     \
  PLAIN(i32, ss_loopback_forward_range)                                       \
  PLAIN(i32, ss_loopback_init)                                                \
  RANGE(i32, ss_sprite_bank, 0, 15)                                           \
  PLAIN(u8, ss_scenery_subpixel)                                              \
  PLAIN(f32, ss_draw_distance)                                                \
  PLAIN(f32, ss_fog_scale)                                                    \
  RANGE(i32, ss_active_cam_index, 0, 1)                                       \
  WALK(i32, ss_last_bullet, 0, BULLET_CAPACITY - 1)                           \
  WALK(i32, ss_last_mobj, 0, MOBJ_CAPACITY - 1)                               \
  PLAIN(f32, ss_shake)                                                        \
  PLAIN(i32, ss_live_count)                                                   \
  PLAIN(i32, ss_bullet_count)                                                 \
  RANGE(i32, ss_level_index, 0, 42)                                           \
  PLAIN(u32, ss_shadow_color)                                                 \
  PLAIN(u32, ss_level_color)                                                  \
  PLAIN(u32, ss_gold_color)                                                   \
  PLAIN(i32, ss_background_sprite)                                            \
  PLAIN(f32, ss_shake_x)                                                      \
  PLAIN(f32, ss_shake_y)                                                      \
  PLAIN(f32, ss_edit_depth)                                                   \
  PLAIN(i32, ss_debug_level)                                                  \
  PLAIN(f32, ss_hit_x)                                                        \
  PLAIN(f32, ss_hit_y)                                                        \
  PLAIN(f32, ss_hit_z)                                                        \
  PLAIN(f32, ss_hit_vx)                                                       \
  PLAIN(f32, ss_hit_vy)                                                       \
  PLAIN(f32, ss_hit_vz)                                                       \
  PLAIN(i32, ss_hit_damage)                                                   \
  PLAIN(i32, ss_rock_barrier_state)                                           \
  PLAIN(i32, ss_hit_state)                                                    \
  PLAIN(i32, ss_hit_flag)                                                     \
  PLAIN(i32, ss_hit_owner)                                                    \
  PLAIN(f32, ss_ground_offset)                                                \
  PLAIN(f32, ss_wave_half_length)                                             \
  PLAIN(f32, ss_wave_amplitude)                                               \
  PLAIN(f32, ss_wave_param)                                                   \
  VOICES(u64, ss_loop_voices, LOOP_VOICE_COUNT)                               \
  RANGE(i32, ss_level_select_node, 0, MAP_NODE_COUNT - 1)                     \
  PLAIN(i32, ss_level_select_motion)                                          \
  PLAIN(f32, ss_respawn_x)                                                    \
  PLAIN(f32, ss_respawn_y)                                                    \
  PLAIN(f32, ss_respawn_z)                                                    \
  PLAIN(f32, ss_no_hit)                                                       \
  PLAIN(u8, ss_flag_coaster)                                                  \
  PLAIN(u8, ss_video_pending)                                                 \
  PLAIN(i32, ss_video_started)                                                \
  RANGE(i32, ss_intro_video_kind, 0, 2)                                       \
  RANGE(i32, ss_video_ticks_left, 0, 36000) /* ticks the intro video's wait has left */ \
  PLAIN(f32, ss_prev_cam_y)                                                   \
  PLAIN(f32, ss_cam_bump)                                                     \
  COUNTED(f32, ss_bike_rev, 8)                                                \
  COUNTED_RANGE(i32, ss_lock_target, 8, -1, MOBJ_CAPACITY - 1)                \
  COUNTED(i32, ss_bike_spawn_a, 8)                                            \
  COUNTED(f32, ss_trovak_ammo, 8)                                             \
  COUNTED(i32, ss_bike_spawn_b, 8)                                            \
  PLAIN(f32, ss_cam_z_smooth)                                                 \
  COUNTED(ss_point3_t, ss_eye_wave_points, 32)                                \
  COUNTED(i32, ss_eye_wave_ids, 32)                                           \
  PLAIN(i32, ss_wave_shot_counter)                                            \
  COUNTED(u8, ss_bike_flag, 6)                                                \
  PLAIN(u8, ss_flag_crystal)                                                  \
  PLAIN(u8, ss_flag_crystal_run)                                              \
  ARRAY(i32, ss_trovak_flash, 12)                                             \
  PLAIN(i32, ss_scaler_time)                                                  \
  PLAIN(u8, ss_restart_request)                                               \
  PLAIN(u8, ss_hold_a)                                                        \
  PLAIN(f32, ss_cam_pitch_intro)                                              \
  PLAIN(f32, ss_cam_y_intro)                                                  \
  PLAIN(f32, ss_cam_z_intro)                                                  \
  PLAIN(i32, ss_freeze)                                                       \
  PLAIN(i32, ss_freeze_timer)                                                 \
  PLAIN(i32, ss_go_prompt_state)                                              \
  PLAIN(f32, ss_bolt_scale)                                                   \
  PLAIN(f32, ss_intermission_slide)                                           \
  PLAIN(f32, ss_intermission_timer)                                           \
  RANGE(i32, ss_player_type, 0, 7)                                            \
  PLAIN(i32, ss_cockpit_boss_a)                                               \
  PLAIN(f32, ss_cam_x_smooth)                                                 \
  COUNTED(f32, ss_trovak_tilt, 6)                                             \
  COUNTED(f32, ss_trovak_tilt_v, 6)                                           \
  PLAIN(f32, ss_xlimit_min)                                                   \
  PLAIN(f32, ss_xlimit_max)                                                   \
  PLAIN(f32, ss_boss_x)                                                       \
  PLAIN(f32, ss_boss_y)                                                       \
  PLAIN(f32, ss_boss_track)                                                   \
  PLAIN(f32, ss_boss_param)                                                   \
  PLAIN(f32, ss_boss_warning)                                                 \
  PLAIN(f32, ss_boss_timer)                                                   \
  RANGE(i32, ss_boss_slot, -1, MOBJ_CAPACITY - 1)                             \
  PLAIN(i32, ss_boss_eye_state)                                               \
  PLAIN(i32, ss_boss_flags)                                                   \
  PLAIN(i32, ss_boss_eye_aux)                                                 \
  PLAIN(f32, ss_city_scroll)                                                  \
  PLAIN(f32, ss_city_last_cam_y)                                              \
  PLAIN(f32, ss_punch_hits)                                                   \
  PLAIN(f32, ss_servo_level)                                                  \
  PLAIN(f32, ss_punch_carry)                                                  \
  PLAIN(i32, ss_sword_phase)                                                  \
  PLAIN(i32, ss_punch_left)                                                   \
  PLAIN(i32, ss_punch_right)                                                  \
  PLAIN(i32, ss_dodge_left)                                                   \
  PLAIN(i32, ss_dodge_right)                                                  \
  PLAIN(i32, ss_fp_any_left)                                                  \
  PLAIN(i32, ss_fp_any_right)                                                 \
  PLAIN(i32, ss_fp_up)                                                        \
  PLAIN(i32, ss_fp_down)                                                      \
  PLAIN(i32, ss_fp_force_up)                                                  \
  PLAIN(i32, ss_fp_force_down)                                                \
  COUNTED(i32, lstate, 2)                                                     \
  PLAIN(u32, ss_punch_toggle)                                                 \
  COUNTED(f32, lfx, 2)                                                        \
  COUNTED(f32, lfy, 2)                                                        \
  COUNTED(f32, lfz, 2)                                                        \
  COUNTED(f32, ss_fist_tilt, 2)                                               \
  COUNTED(f32, ss_fist_speed, 2)                                              \
  COUNTED(f32, lhook, 2)                                                      \
  COUNTED(f32, lbob, 2)                                                       \
  COUNTED(f32, ss_fist_bob_target, 2)                                         \
  COUNTED(f32, ss_fist_bob_phase, 2)                                          \
  PLAIN(u8, ss_select_flag)                                                   \
  PLAIN(i32, ss_wavebank_looked_up)                                           \
  PLAIN(u32, ss_step_counter)                                                 \
  PLAIN(u8, ss_step_toggle)                                                   \
  PLAIN(f32, ss_fist_reach)                                                   \
  PLAIN(f32, ss_fist_height)                                                  \
  PLAIN(i32, ss_dodge_dir)                                                    \
  COUNTED(i32, dodge_lfz, 2)                                                  \
  PLAIN(f32, ss_sword_tip_x)                                                  \
  PLAIN(f32, ss_sword_tip_y)                                                  \
  PLAIN(f32, ss_sword_base_x)                                                 \
  PLAIN(f32, ss_sword_base_y)                                                 \
  PLAIN(f32, ss_sword_tip_prev_x)                                             \
  PLAIN(f32, ss_sword_tip_prev_y)                                             \
  PLAIN(f32, ss_sword_base_prev_x)                                            \
  PLAIN(f32, ss_sword_base_prev_y)                                            \
  PLAIN(f32, ss_edit_mouse_x)                                                 \
  PLAIN(f32, ss_edit_mouse_y)                                                 \
  PLAIN(i32, ss_go_prompt_timer)                                              \
  PLAIN(f32, ss_speed_line_prev_y)                                            \
  COUNTED(i32, ss_select_a, 6)                                                \
  COUNTED(i32, ss_select_b, 6)                                                \
  PLAIN(f32, ss_sword_aim_slow_x)                                             \
  PLAIN(f32, ss_sword_aim_slow_y)                                             \
  PLAIN(f32, ss_sword_angle)                                                  \
  PLAIN(f32, ss_sword_aim_copy_x)                                             \
  PLAIN(f32, ss_sword_aim_copy_y)                                             \
  RANGE(i32, ss_sword_step, 0, 3)                                             \
  PLAIN(f32, ss_sword_pivot_x)                                                \
  PLAIN(f32, ss_sword_pivot_y)                                                \
  PLAIN(f32, ss_sword_aim_x)                                                  \
  PLAIN(f32, ss_sword_aim_y)                                                  \
  PLAIN(f32, ss_sword_aim_target_x)                                           \
  PLAIN(f32, ss_sword_aim_target_y)                                           \
  PLAIN(i32, ss_sword_step_frames)                                            \
  PLAIN(f32, ss_sword_ease)                                                   \
  RANGE(i32, ss_sword_table, 0, 1)                                            \
  PLAIN(f32, ss_sword_length_target)                                          \
  PLAIN(f32, ss_sword_length)                                                 \
  PLAIN(i32, ss_cockpit_boss_b)                                               \
  PLAIN(i32, ss_boss_fight_stage)

// The members streamed after the pools and vehicle records.
#define VEHICLE_ROWS_BACK(PLAIN, RANGE, WALK, ARRAY, COUNTED, COUNTED_RANGE, VOICES) \
  RANGE(i32, ss_bullet_cursor, 0, BULLET_CAPACITY - 1)                       \
  PLAIN(f32, ss_trovak_extent_left)                                          \
  PLAIN(f32, ss_trovak_extent_right)                                         \
  PLAIN(i32, ss_bullet_step)                                                 \
  PLAIN(i32, ss_team_grace)                                                  \
  PLAIN(i32, ss_debug_count)                                                 \
  PLAIN(u8, ss_go_prompt_flag)                                               \
  PLAIN(f32, ss_cam_override_z)                                              \
  PLAIN(i32, ss_fp_value)                                                    \
  RANGE(i32, ss_pilot_slot, -1, TROVAK_SLOTS - 1)                            \
  PLAIN(i32, ss_mash_result)                                                 \
  PLAIN(i32, ss_mash_progress)                                               \
  PLAIN(u8, ss_powered)                                                      \
  RANGE(i32, ss_current_mobj, 0, MOBJ_CAPACITY - 1)                          \
  ARRAY(i32, ss_cockpit_frame, 8)                                            \
  ARRAY(ss_point2_t, ss_crosshair_pos, 8)                                    \
  ARRAY(i32, ss_blinkor_words, 10)                                           \
  PLAIN(f32, ss_y_stop)                                                      \
  PLAIN(i32, ss_crystal_traffic)                                             \
  PLAIN(i32, ss_crystal_aux)                                                 \
  RANGE(i32, ss_crystal_manager_slot, -1, MOBJ_CAPACITY - 1)                 \
  PLAIN(u8, ss_hold_b)                                                       \
  PLAIN(f32, ss_tunnel_length)                                               \
  PLAIN(i32, ss_brannoc_fight_a)                                             \
  PLAIN(i32, ss_brannoc_fight_b)                                             \
  PLAIN(i32, ss_brannoc_fight_c)                                             \
  PLAIN(i32, ss_brannoc_fight_d)                                             \
  PLAIN(i32, ss_blinkor_fight_a)                                             \
  PLAIN(i32, ss_brannoc_fight_e)                                             \
  PLAIN(i32, ss_cockpit_pilot_anim)                                          \
  PLAIN(i32, ss_fp_last_command)                                             \
  PLAIN(u8, ss_boss_fight)                                                   \
  ARRAY(f32, ss_bike_steer, 6)                                               \
  ARRAY(f32, ss_trovak_anim, 6)

// The objects' block, streamed after the waypoints and the map: the mode
// values that the object behaviours change during a stage.
#define VEHICLE_ROWS_OBJECTS(PLAIN, RANGE, WALK, ARRAY, COUNTED, COUNTED_RANGE, VOICES) \
  RANGE(i32, ss_max_trucks, 0, MOBJ_CAPACITY) /* most trucks the truck objects keep alive at once */ \
  PLAIN(i32, boss_attack_census) /* boss attack objects updated since the boss last ran */ \
  PLAIN(u8, ss_crystal_hold) /* a tunnel ahead: no time crystal spawns */ \
  RANGE(i32, ss_coin_counter_shown, 0, 1)     /* a coin counter ran: HUD texts sit lower */ \
  PLAIN(f32, boss_angle_phase) /* the cockpit fight's combo: punches landed inside the combo window */ \
  RANGE(i32, ss_flyer_laser_voice, -1, LOOP_VOICE_COUNT - 1) /* loop channel of the elevator ships' laser, -1 none */ \
  /* One meaning per stage: the harvester's arms (0..4), the serrakar's rock slots (0..5, */ \
  /* each used only while it holds a live rock) and shield-flash frames (11), the        */ \
  /* underground base's node health (0..7, below 0 a node is gone).                      */ \
  ARRAY(i32, ss_part_health, 12) \
  /* The eye boss's fight: the wave it commands, its timers, damage accumulator and recoil, */ \
  /* the beam's loop channel, and the formation, trail and tendril tables. The eye also    */ \
  /* gives boss_angle_phase its look (0 ahead, 1 left, 2 right); eye_points and            */ \
  /* eye_shot_launched are ss_eye_wave_points and ss_eye_wave_ids (0 or 1).                */ \
  RANGE(i32, ss_boss_wave_slot, -1, MOBJ_CAPACITY - 1) /* the eye's formation object, -1 none */ \
  PLAIN(i32, boss_timer)       /* the eye's attack timer */ \
  PLAIN(f32, boss_sweep_t)     /* damage units owed to the eye's health; the cockpit fight's centre line */ \
  PLAIN(f32, boss_angle)       /* the main camera's Y in the eye's last frame */ \
  PLAIN(f32, boss_angle_speed) /* travel since the last scenery burst */ \
  PLAIN(f32, boss_recoil_x)    \
  PLAIN(f32, boss_recoil_y)    \
  PLAIN(f32, boss_scratch)     /* the defeated eye's rise; the diving shots' fan angle */ \
  RANGE(i32, boss_eye_blast_voice, -1, LOOP_VOICE_COUNT - 1) /* loop channel of the beam, -1 none */ \
  PLAIN(i32, ss_hit_ring_cooldown) /* frames before a boss hit spawns another hit ring */ \
  ARRAY(ss_point3_t, eye_formations, EYE_FORMATIONS * EYE_POINT_SLOTS) \
  ARRAY(ss_point3_t, eye_trails, EYE_TRAIL_ROWS * EYE_POINT_SLOTS) /* offsets from the eye, row 0 newest */ \
  ARRAY(f64, eye_tendrils, EYE_ROPES * EYE_ROPE_NODES * 6) /* ss_rope_point_t records */ \
  /* The cockpit fight. */ \
  ARRAY(i32, kx_segment_pilot, 6) /* the pilot slot that filled each health segment (read through the checked player access) */ \
  PLAIN(i32, kx_shots)            /* shots of the cockpit boss's current barrage */ \
  PLAIN(i32, kx_tutorial_pointer) /* above 0: the tutorial's chevrons point at the segment bar */ \
  PLAIN(i32, kx_tutorial_count)   /* the tutorial's count of practice punches */ \
  PLAIN(f32, kx_pilot_marker_target) /* the pilot row's marker: where it eases to */ \
  PLAIN(f32, kx_pilot_marker_x)      /* and where it stands */ \
  PLAIN(u8, kx_warning_latch)     /* a cockpit boss warning played this frame */ \
  PLAIN(u8, kx_intermission)      /* the power sword's scene is running: the fight stands still */ \
  PLAIN(u8, kx_power_punch)       /* a charged punch is armed */ \
  PLAIN(i32, kx_power_chain)      /* follow-up power punches thrown */ \
  PLAIN(i32, kx_cockpit_meter)    /* the cockpit's meter, 100 at the fight's start */ \
  RANGE(i32, kx_pilot_colour, 0, VEHICLE_COLORS - 1) /* the pilot's hero colour for the change camera */ \
  PLAIN(f32, kx_mash_glow)        /* 50 from the sword hit to the end of the mash, else 0 */ \
  ARRAY(u8, kx_fist_landed, 2)    /* the fist's punch has landed; cleared once it draws back */ \
  RANGE(i32, kx_dodge_counted, 0, 1) /* the tutorial counted a dodge of the boss's current lunge */ \
  /* The cockpit bosses' projectiles. */ \
  PLAIN(i32, kx_eye_count)        /* eyes gathering into the ring since the thrower last cleared it */ \
  RANGE(i32, kx_fight_phase, 0, 2) /* 0 the colossar walks, 1 cockpit, 2 power sword */ \
  /* The duels' bosses: the image a charging boss drew last, which its afterimages copy, */ \
  /* and the height it publishes beside boss_recoil_x and boss_recoil_y.                 */ \
  RANGE(i32, kx_boss_sprite_bank, 0, 15) /* sprite bank of the boss's last image */ \
  PLAIN(i32, kx_boss_sprite)      /* sprite index of that image in its bank */ \
  PLAIN(f32, ss_shot_vz)          /* the boss's published z */ \
  /* The duels: the phase at the end of the boss's last frame, the general's pose (0 none, */ \
  /* 1 hit, 2 leap back, 3 charge, 4 knock-back, 5 rising, 6 falling hop; its counter is    */ \
  /* ss_hit_ring_cooldown) and the frames the cockpit's fists stay blocked after a contact. */ \
  RANGE(i32, kx_fight_phase_prev, 0, 2) \
  RANGE(i32, kx_boss_pose, 0, 6) \
  PLAIN(f32, kx_fist_contact) \
  /* Per-player scratch values; the serrakar fight keeps its fly-over's progress 0..1 in entry 0. */ \
  ARRAY(f32, ss_player_aux, 6) \
  /* The underground base: its node targets' slots (-1 none), the nodes' hit flashes, */ \
  /* the core's hit flash and the elevator's loop channel.                            */ \
  COUNTED_RANGE(i32, ubase_node_slots, 8, -1, MOBJ_CAPACITY - 1) \
  ARRAY(f32, ubase_node_flash, 8) \
  PLAIN(i32, ubase_core_flash) \
  RANGE(i32, ss_elevator_voice, -1, LOOP_VOICE_COUNT - 1) /* loop channel of the elevator, -1 none */ \
  /* The harvester's arms: each arm's recoil after a hit, 4 counting down to 0 (their health is ss_part_health 0..4). */ \
  ARRAY(f32, ss_harvester_arm_recoil, 5) \
  /* The coaster ride: the riders' crosshairs by hero colour and the brawler stage's */ \
  /* phase record, which the stream carries only in the brawler world.              */ \
  ARRAY(ss_point2_t, coaster_ride_crosshairs, 6) \
  ARRAY(ss_point2_t, coaster_ride_targets, 6) /* each player's last shot target (the frame copies the crosshair into prev_x, prev_y) */ \
  RANGE(i32, coaster_ride_phase, 0, 5) \
  PLAIN(u32, coaster_ride_phase_timer) \
  PLAIN(u32, coaster_ride_grells_spawned) \
  PLAIN(u32, coaster_ride_grells_defeated) \
  PLAIN(i32, coaster_ride_grell_quota) \
  RANGE(i32, ss_rocket_voice, -1, LOOP_VOICE_COUNT - 1) /* loop channel of the moonshot's rockets, -1 none */ \
  /* The hero select, per line-up place: taken and hovered, the floor shine (0 idle, 1..15), */ \
  /* the idle frame and the chevron's drop; per player the marker's screen place, bounce    */ \
  /* and ease divisor; and whether every player has chosen.                                  */ \
  COUNTED_RANGE(i32, select_taken, 6, 0, 1) \
  COUNTED_RANGE(i32, select_hovered, 6, 0, 1) \
  COUNTED_RANGE(i32, select_shine, 6, 0, 15) \
  COUNTED_RANGE(i32, select_idle_frame, 6, 0, 9) \
  ARRAY(f32, select_chevron_t, 6) \
  ARRAY(ss_point2_t, select_marker_pos, 6) \
  ARRAY(f32, select_marker_bounce, 6) \
  ARRAY(f32, select_marker_ease, 6) \
  RANGE(i32, select_all_chosen, 0, 1) \
  /* The level-select map: the monitor picture's zoom and lift (0..1). */ \
  PLAIN(f32, ss_map_zoom) \
  PLAIN(f32, ss_map_lift)

// What the mode keeps from one of its levels to the next: the level-select
// map's furthest node whose path is drawn, and how far the next path is drawn
// (0..1), so that a visit draws only the paths the last one left. A brawler
// stage lies between two visits, so these are streamed in every mode, in a
// section of their own (vehicle_carried_serialize), and no level start resets them.
#define VEHICLE_ROWS_CARRIED(PLAIN, RANGE, WALK, ARRAY, COUNTED, COUNTED_RANGE, VOICES) \
  RANGE(i32, ss_map_revealed, 0, MAP_NODE_COUNT - 1) \
  PLAIN(f32, ss_map_line_progress)

#define VEHICLE_DECLARE_SCALAR(T, name, ...) extern T name;
#define VEHICLE_DECLARE_ARRAY(T, name, n, ...) extern T name[n];
VEHICLE_ROWS_FRONT(VEHICLE_DECLARE_SCALAR, VEHICLE_DECLARE_SCALAR, VEHICLE_DECLARE_SCALAR, VEHICLE_DECLARE_ARRAY,
                   VEHICLE_DECLARE_ARRAY, VEHICLE_DECLARE_ARRAY, VEHICLE_DECLARE_ARRAY)
VEHICLE_ROWS_BACK(VEHICLE_DECLARE_SCALAR, VEHICLE_DECLARE_SCALAR, VEHICLE_DECLARE_SCALAR, VEHICLE_DECLARE_ARRAY,
                  VEHICLE_DECLARE_ARRAY, VEHICLE_DECLARE_ARRAY, VEHICLE_DECLARE_ARRAY)
VEHICLE_ROWS_OBJECTS(VEHICLE_DECLARE_SCALAR, VEHICLE_DECLARE_SCALAR, VEHICLE_DECLARE_SCALAR, VEHICLE_DECLARE_ARRAY,
                     VEHICLE_DECLARE_ARRAY, VEHICLE_DECLARE_ARRAY, VEHICLE_DECLARE_ARRAY)
VEHICLE_ROWS_CARRIED(VEHICLE_DECLARE_SCALAR, VEHICLE_DECLARE_SCALAR, VEHICLE_DECLARE_SCALAR, VEHICLE_DECLARE_ARRAY,
                     VEHICLE_DECLARE_ARRAY, VEHICLE_DECLARE_ARRAY, VEHICLE_DECLARE_ARRAY)

// The explosion sound that the explosion sound rules compare a new one with,
// as game values rather than the mixer's voice: the level it was played at
// (linear) and how many more projectile passes it counts as heard. Streamed in
// the place of the explosion voice's entry of the voice table.
struct ss_explosion_sound_t {
  f32 level;  // 0 once it is over
  i32 passes;
};
extern ss_explosion_sound_t ss_explosion_sound;

// The pools and tables.
extern i32 s_mobj_census[MOBJ_CENSUS_TYPES][3];
extern f32 ss_base_arms[12];
extern mobj_t s_mobj[MOBJ_CAPACITY];
extern bullet_t s_bullets[BULLET_CAPACITY];
extern mcam_t s_mcam[MCAM_COUNT];
extern fp_command_t ss_fp_commands[FP_COMMAND_COUNT];
extern trovak_t s_trovak[TROVAK_COUNT];
// Written only through waypoint_define and the section's read, which keep s_waypoint_top.
extern waypoint_t s_waypoints[WAYPOINT_CAPACITY];
// One past the highest waypoint written since the last reset: records above it hold the free form.
extern i32 s_waypoint_top;
extern waypoint_set_t s_waypoint_sets[WAYPOINT_SET_CAPACITY];
extern map_node_t s_map_nodes[MAP_NODE_COUNT];

// Every member back at its program-start value (tests; the program's own start runs it once).
void vehicle_state_init();

// A full level start's first step: the mode's loop sounds stopped, and every
// member the vehicle section streams, with its pools and tables, back at its
// program-start value, as a fresh program holds them. A level then reads
// nothing an earlier level, or frames a rollback takes back, left behind.
// Kept: the carried rows, the map cursor's node and motion that the menus set
// before a game, and the developer's debug level.
void vehicle_state_level_reset();

// A projectile slot as a free one: state 0, age 0, type -1, motion, target,
// parameter and owner 0; position and the beam words keep their values.
void bullet_clear(i32 slot);

// The hero select's greeting voice and its six heroes' voices, streamed at
// the end of the section as kept voices (rollback_kept_voice_sync): online virtual
// voices, offline nothing.
void hero_select_voices_serialize(state_stream_t* s);

// Voices objects keep across frames, 0 for none. They are sound handles, so
// a saved state carries them as kept voices (ss_kept_voices_serialize in
// vehicle_sounds.h): an online session's virtual voice as it is, this
// machine's mixer voice never.
// The cockpit fight's last reaction or intro voice.
extern u64 kx_cockpit_voice;
// The voices of the transformation and power-sword sequences.
enum : i32 { KX_SEQUENCE_VOICES = 5 };
extern u64 kx_sequence_voices[KX_SEQUENCE_VOICES];
// The last explosion of the falling blocks, the beach scenery and the sound
// stress test, whose volume decides whether a nearer one replaces it.
extern u64 ss_explosion_voice;

// Members outside the stream: after a load they keep whatever they held.
extern i32 ss_intermission_model;  // model cache index of the bike levels' intermission, -1 none
extern i32 ss_rewind_frames;       // rewind frames still to play
extern i32 ss_rewind_tick;         // ticks of the rewind playing or just ended; 0 none
extern u64 ss_rewind_loop_voice;   // the rewind's loop sound, 0 none
extern u8 ss_rewind_done;          // the last rewind frame played; cleared after the next frame
extern u8 ss_level_started;         // a level has been started since the program began
extern f32 ss_tunnel_y;             // track y of the tunnel sprite the city's search found last
extern i32 ss_city_search_cursor;   // active scenery slot where the tunnel search stopped; kept across levels
// Distance along the track to the nearest threat in the left, middle and right
// lane (10000 none), rebuilt each frame by the boss objects. It starts with no
// threat at program start, at every level start and after every load, so that
// every machine votes alike until a boss fills it.
extern i32 ss_lane_threat[3];
void ss_lane_threat_clear();
