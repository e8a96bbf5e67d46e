// Feeds arbitrary bytes to the whole-state loader of a game holding a
// brawler stage (heroes, enemies with hit lists and a free chain, props and
// the world list), as a copy of exactly the input's size so AddressSanitizer
// sees a byte read past it. A refused load must leave the state as it was:
// the state written after it equals the state written before; an accepted
// one loads again and writes the same bytes.
//
// Run with ORRIN_FUZZ_WRITE_SEEDS=<folder> it writes its seed corpus there
// (valid states of the menus, the stage with full effect pools, the stage with the
// sea witch's hair holding a hero and with her stage soaked, the menus with the continue prompt counting and
// with the game-over screen, the stage, the stage with a player choosing a
// colour while the HUD slides, a found notice sliding out, a transition away
// from it, the vehicle mode (empty, with full pools and tables, with a gap
// in its waypoints, truncated, with voices held and an explosion sound still
// heard, with six battle machines mid-countdown, in a transition away from
// it, with a bike mid-swoop and in a time stop, mid-bolt, mid-fly-over and
// with a portrait, and the pilot's fight mid-swing, powered with the hold
// timer running and mid-jump), a stage in mid-dialog and the credits roll, the
// boss fights mid-way: a clone split, a bone barrage, a wave of heads and a
// summon, the stage with the final boss's device recordings full and
// mid-rewind, the elevator mid-ride, the rollercoaster's eye fight and its
// finisher, the subway train stopped with a boarder on the platform, and
// truncations of the stage's; every boss mid-fight, the hen and the gobbler
// together, the green hero's taunt over the dragon machine's laser sweep,
// the coaster's carts, stages whose heroes, enemies and props lie far past any
// stage's pixels, and a state taken in each mode) and ends. A loaded stage's
// coaster carts then take one step, as the tick would run them, and its
// actors and props are converted to whole pixels as the tick and the drawing
// convert them.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_actors.h"
#include "../tests/game/fx/fx_full_pools.h"
#include "actors/actors.h"
#include "actors/entity.h"
#include "bosses/boss_murla.h"
#include "bosses/boss_quessa.h"
#include "bosses/bosses.h"
#include "coaster/coaster.h"
#include "credits/credits.h"
#include "cutscene/cutscene.h"
#include "bosses/boss_blinkor.h"
#include "bosses/boss_brannoc.h"
#include "bosses/boss_clukka.h"
#include "bosses/boss_common.h"
#include "bosses/boss_green.h"
#include "bosses/boss_ossvek.h"
#include "bosses/boss_wattlor.h"
#include "enemies/enemies.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/level.h"
#include "level/camera.h"
#include "level/walkable.h"
#include "menus/menus.h"
#include "menus/popup.h"
#include "hud/hud_state.h"
#include "players/players.h"
#include "props/elevator.h"
#include "props/props.h"
#include "props/subway.h"
#include "save/story.h"
#include "shell/game_mode.h"
#include "core/hash.h"
#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "shell/app.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"

namespace {

std::vector<u8> s_before(STATE_STREAM_LIMIT), s_after(STATE_STREAM_LIMIT);

// A renderer holding one sprite bank of the coaster's six track pieces: a
// coaster stage's pieces are sized by its track sprite, so without it no
// coaster state would load here. No other sprite is known.
const char* const k_track_names[6] = {"props/rollercoaster/track_0", "props/rollercoaster/track_rear_0",
                                      "props/rollercoaster/track_1", "props/rollercoaster/track_2",
                                      "props/rollercoaster/track_rear_1", "props/rollercoaster/track_rear_2"};
sprite_t s_track_sprites[6];

void track_bank_init() {
  static render2d_t renderer;
  static sprite_bank_t bank;
  static u32 names[6], slot_hashes[16], slot_sprites[16];
  if (s_app.renderer) return;
  bank.name_capacity = 16;
  bank.sprite_count = 6;
  bank.name_hashes = slot_hashes;
  bank.sprite_indices = slot_sprites;
  bank.sprites = s_track_sprites;
  bank.names = names;
  for (u32 i = 0; i < 6; ++i) {
    names[i] = hash_bytes(0, k_track_names[i], (u32)strlen(k_track_names[i]));
    s_track_sprites[i].source_width = 16;
    s_track_sprites[i].source_height = 8;
    u32 slot = names[i] & 15;
    while (slot_hashes[slot]) slot = (slot + 1) & 15;
    slot_hashes[slot] = names[i];
    slot_sprites[slot] = i;
  }
  renderer.sprite_banks[0] = &bank;
  s_app.renderer = &renderer;
}

void build_stage() {
  track_bank_init();
  memset(&s_game, 0, sizeof s_game);
  cutscene_load_sprites();
  s_game.mode = GAME_MODE_BRAWLER;
  s_game.resume_mode = GAME_MODE_BRAWLER;
  s_game.rng_state = GAME_RNG_SEED;
  actor_pools_init();
  static bool fx_created = false;
  if (!fx_created) fx_pools_init(), fx_created = true;
  fx_fill_streamed_pools(0, 0);
  for (i32 i = 0; i < 2; ++i) {
    hero_t* h = (hero_t*)fuzz_spawn_actor(ENTITY_HERO, 100.0f + 20.0f * (f32)i);
    h->actor.type = (u32)i;
    h->slot = i;
  }
  actor_t* enemies[3];
  for (i32 i = 0; i < 3; ++i) enemies[i] = fuzz_spawn_actor(ENTITY_ENEMY, 200.0f + 20.0f * (f32)i);
  enemies[2]->attack.hits[0] = actor_entity(enemies[0]);
  enemies[2]->attack.hit_count = 1;
  handle_list_remove(&s_world_entities, actor_entity(enemies[1]));
  s_enemy_pool.free((enemy_t*)enemies[1]);
  // The prop's type row: a state whose props name no loaded type is refused,
  // and no type file is read here.
  if (s_prop_types.count == 0) {
    s_prop_types.rows[0] = prop_type_t{};
    snprintf(s_prop_types.rows[0].name, PROP_TYPE_TEXT_CAPACITY, "%s", "fuzz_crate");
    s_prop_types.count = 1;
  }
  fuzz_spawn_actor(ENTITY_PROP, 300.0f);
}

// Every boss: its type, a seed name and its set-up (the eye boss has none of its own).
struct boss_row_t {
  u32 type;
  const char* name;
  void (*init)(enemy_t*);
  i32 phase;  // a phase of the fight under way
};
const boss_row_t k_bosses[] = {
    {BOSS_BRANNOC, "brannoc", boss_brannoc_init, BOSS_BRANNOC_HOVERING},
    {BOSS_OSSVEK_PHASE_1, "ossvek_1", boss_ossvek_init, 3},
    {BOSS_OSSVEK_PHASE_2, "ossvek_2", boss_ossvek_init, 4},
    {BOSS_OSSVEK_PHASE_3, "ossvek_3", boss_ossvek_init, 2},
    {BOSS_BLINKOR, "blinkor", nullptr, 0},
    {BOSS_MURLA, "murla", boss_murla_init, BOSS_MURLA_WATER_WAVES},
    {BOSS_GREEN, "green", boss_green_init, BOSS_GREEN_ROAM},
    {BOSS_CLUKKA, "clukka", boss_clukka_init, BOSS_CLUKKA_PORTAL_ATTACK},
    {BOSS_WATTLOR, "wattlor", boss_wattlor_init, BOSS_WATTLOR_LASER},
    {BOSS_QUESSA, "quessa", boss_robo_quessa_init, QUESSA_RALLY},
};

// A boss of `type` on the stage with its callbacks, in `state` and sub-phase `phase`.
enemy_t* spawn_boss(u32 type, f32 x, u32 state, i32 phase) {
  enemy_t* e = (enemy_t*)fuzz_spawn_actor(ENTITY_ENEMY, x);
  e->actor.type = type;
  e->is_boss = 1;
  e->health = e->max_health = 90.0f;
  for (const boss_row_t& row : k_bosses) {
    if (row.type == type && row.init) row.init(e);
  }
  e->state = state;
  e->phase = phase;
  for (u32& anim : e->actor.state_anims) anim = 0xFFFFFFFF;
  return e;
}

// The coaster's three carts as the ride spawns them, part way along with one over the top.
void spawn_carts() {
  const f32 angles[COASTER_CARTS] = {12.0f, 180.0f, 350.0f};
  for (u32 i = 0; i < COASTER_CARTS; ++i) {
    prop_t* p = (prop_t*)fuzz_spawn_actor(ENTITY_PROP, 320.0f + 40.0f * (f32)i);
    p->behavior = PROP_BEHAVIOUR_COASTER_CART;
    p->special_kind = 2;  // the cart's
    p->actor.angle = angles[i];
    const coaster_cart_data_t d = {400.0f + 125.0f * (f32)i, 6.5f, i, (u8)(i == 1)};
    coaster_cart_data_set(p, &d);
    s_coaster.cart_handles[i] = p->handle_word;
  }
}

std::vector<u8> write_state() {
  std::vector<u8> bytes(STATE_STREAM_LIMIT);
  const i32 length = game_state_write(bytes.data(), (i32)bytes.size());
  bytes.resize(length > 0 ? (size_t)length : 0);
  return bytes;
}

void write_seed(const std::string& folder, const char* name, const std::vector<u8>& bytes, size_t length) {
  FILE* f = fopen((folder + "/" + name).c_str(), "wb");
  if (!f) abort();
  fwrite(bytes.data(), 1, length, f);
  fclose(f);
}

// The stage's first hero, enemy and prop.
template <typename T>
T* first_of(sparse_array<T>* pool) {
  T* found = nullptr;
  pool->walk([&](T* item) { found = found ? found : item; });
  return found;
}

// Stages whose numbers lie far past any stage's pixels, each loaded and
// converted to whole pixels by the target: a living hero far right, far back,
// wide, over a pit, near a return point, standing on a prop far back; an
// enemy far below; a colliding prop far up and far back.
void write_hostile_seeds(const char* folder) {
  const f32 huge = 1e30f;
  const struct {
    const char* name;
    void (*set)(f32 huge);
  } rows[] = {
      {"hostile_hero_far_right", [](f32 v) { first_of(&s_hero_pool)->actor.pos.x = v; }},
      {"hostile_hero_far_back", [](f32 v) { first_of(&s_hero_pool)->actor.pos.z = v; }},
      {"hostile_hero_wide", [](f32 v) { first_of(&s_hero_pool)->actor.width = first_of(&s_hero_pool)->actor.depth_radius = v; }},
      {"hostile_hero_over_a_pit",
       [](f32 v) {
         s_world_holes.enabled = 1;
         s_world_holes.count = 1;
         const collider_corner_t pit[4] = {{0, 0, 100}, {400, 0, 100}, {400, 0, 300}, {0, 0, 300}};
         memcpy(s_world_holes.holes[0].p, pit, sizeof pit);
         first_of(&s_hero_pool)->actor.pos.x = -v;
       }},
      {"hostile_hero_near_a_return_point",
       [](f32 v) {
         s_level.respawn_count = 1;
         s_level.respawns[0][0] = 240.0f, s_level.respawns[0][2] = 200.0f;
         camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);  // the return points near its middle count
         first_of(&s_hero_pool)->actor.pos.x = v;
       }},
      {"hostile_hero_on_a_far_prop",
       [](f32 v) {
         prop_t* p = first_of(&s_prop_pool);
         p->actor.pos.z = v;
         actor_t* a = &first_of(&s_hero_pool)->actor;
         a->surface_prop = p->actor.handle;
         a->ground = 10;
       }},
      {"hostile_enemy_far_below", [](f32 v) { first_of(&s_enemy_pool)->actor.pos.y = -v; }},
      {"hostile_collider_far_up",
       [](f32 v) {
         prop_t* p = first_of(&s_prop_pool);
         p->has_collider = 1;
         p->surface[1].x = p->surface[2].x = 40, p->surface[2].z = p->surface[3].z = 12;
         p->actor.pos.y = v;
       }},
      {"hostile_collider_far_back",
       [](f32 v) {
         prop_t* p = first_of(&s_prop_pool);
         p->has_collider = 1;
         p->surface[1].x = p->surface[2].x = 40, p->surface[2].z = p->surface[3].z = 12;
         p->actor.pos.z = -v;
       }},
  };
  // The pits, the return points and the camera are kept for the seeds that follow.
  static level_state_t level;
  level = s_level;
  const world_holes_t holes = s_world_holes;
  const camera_t camera = s_camera;
  for (const auto& row : rows) {
    build_stage();
    s_hero_pool.walk([](hero_t* h) { h->actor.alive = 1; });  // only the living are drawn
    row.set(huge);
    const std::vector<u8> state = write_state();
    if (!game_state_load(state.data(), (i32)state.size())) abort();  // a seed that is refused reaches nothing
    write_seed(folder, row.name, state, state.size());
    s_level = level, s_world_holes = holes, s_camera = camera;
  }
}

// The vehicle mode with full pools and tables, with a gap in its waypoints,
// and in a transition away from it, with truncations of the full one.
void write_vehicle_seeds(const char* folder) {
  s_game.mode = GAME_MODE_VEHICLE;
  vehicle_state_init();
  const f32 pos[3] = {1, 2, 3}, bez[3] = {0, 4, 0};
  waypoint_define(0, 0, 1, 1.0f, pos, bez);
  waypoint_define(6, 0, 2, 1.0f, pos, bez);
  waypoint_set_define(0, 0, 0);
  waypoint_set_define(3, 6, 6);
  const std::vector<u8> gap = write_state();
  write_seed(folder, "vehicle_waypoint_gap", gap, gap.size());

  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) mobj_spawn(i % MOBJ_TYPE_COUNT, i, (f32)i, -(f32)i, 0, 1, 2, 3, 0.5f);
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) {
    const i32 type = i % BULLET_TYPE_COUNT;
    s_bullets[i] = bullet_t{1 + i % 3, type, i, 1, 2, 3, 4, 5, 6, (f32)(i % MOBJ_CAPACITY), 1, i % 6, -1, -1, 0};
  }
  ss_last_bullet = BULLET_CAPACITY - 1;
  for (i32 i = 0; i < WAYPOINT_CAPACITY; ++i) waypoint_define(i, i % 3, i, 1.0f, pos, bez);
  for (i32 i = 0; i < WAYPOINT_SET_CAPACITY; ++i) waypoint_set_define(i, i * 10, i * 10 + 9);
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    s_trovak[i].active = 1;
    s_trovak[i].type = i;
    ss_lock_target[i] = i * 100;
  }
  const std::vector<u8> full = write_state();
  write_seed(folder, "vehicle_full", full, full.size());
  write_seed(folder, "vehicle_full_short", full, full.size() - 1);
  write_seed(folder, "vehicle_full_half", full, full.size() / 2);
  write_seed(folder, "vehicle_full_tenth", full, full.size() / 10);

  // Voices held in half the entries and an explosion sound still heard.
  for (i32 i = 0; i < LOOP_VOICE_COUNT; ++i) ss_loop_voices[i] = i % 2 ? SS_VOICE_ELSEWHERE : 0;
  ss_explosion_sound = ss_explosion_sound_t{0.5f, 20};
  const std::vector<u8> voices = write_state();
  write_seed(folder, "vehicle_voices", voices, voices.size());
  for (u64& voice : ss_loop_voices) voice = 0;
  ss_explosion_sound = ss_explosion_sound_t{};

  // The vehicles in the states their movement passes through.
  const struct {
    const char* name;
    void (*set)(trovak_t& t);
  } moments[] = {
      {"vehicle_mid_dodge",
       [](trovak_t& t) { t.vx = -12, t.dodge_velocity = -1, t.trail = 10, t.dodge = 3, t.inv = 17; }},
      {"vehicle_mid_jump", [](trovak_t& t) { t.z = -60, t.mj = -12.5f, t.jump_lock = 1; }},
      {"vehicle_in_pit", [](trovak_t& t) { t.z = 1400, t.mj = 30, t.pit = 1; }},
      {"vehicle_respawning", [](trovak_t& t) { t.z = 10000, t.respawn = 150; }},
      {"vehicle_game_over_watch", [](trovak_t& t) { t.z = 10000, t.respawn = 300, ss_no_hit = 250, ss_cam_bump = -3; }},
      {"cockpit_mid_punch",
       [](trovak_t& t) {
         ss_player_type = 4, t.fmisc1 = 255, ss_boss_x = 0, ss_boss_track = 0, ss_boss_y = t.y - 150;
         lstate[0] = 1, lfy[0] = -22, ss_fist_speed[0] = 6.5f, lhook[0] = -30, lbob[0] = 40;
         lstate[1] = 3, lfy[1] = 20, ss_fist_bob_target[1] = 117, ss_punch_hits = 2, ss_punch_carry = 3;
         ss_powered = 1, s_trovak[9].next_fire = 100, s_trovak[9].inv = 40;
         for (i32 k = 0; k < 5; ++k) ss_cockpit_frame[k] = 3 + k;
       }},
      {"cockpit_mid_dodge",
       [](trovak_t& t) {
         ss_player_type = 3, t.x = 180, t.dodge = 1, t.dodge_velocity = 14, ss_dodge_dir = 1, ss_boss_x = 0;
         dodge_lfz[0] = 10, dodge_lfz[1] = 10, lfz[0] = 13, lfz[1] = 14.5f, lbob[0] = 3.6f;
         s_trovak[10].dodge = 30, ss_dodge_right = 1;
       }},
      {"vehicle_crystal_stop",
       [](trovak_t& t) {
         ss_player_type = 5, ss_flag_crystal = ss_flag_crystal_run = 1;
         s_mcam[5].y = 6, s_mcam[5].z = 0.4f;
         s_trovak[TROVAK_SLOTS].trail = 30, t.y_offset = 12;
       }},
      {"vehicle_bike_mid_swoop",
       [](trovak_t& t) {
         ss_player_type = 5, t.fmisc1 = -120, t.fmisc2 = 6.5f, s_trovak[TROVAK_SLOTS].fmisc2 = 20;
         s_trovak[TROVAK_SLOTS].y_offset = -30, t.floor_z = -4, ss_bike_rev[0] = 3, ss_bike_steer[0] = 40;
       }},
      {"vehicle_bike_time_stop",
       [](trovak_t& t) {
         ss_player_type = 5, ss_flag_crystal = ss_flag_crystal_run = 1, s_mcam[5].y = 9;
         s_trovak[TROVAK_SLOTS].prev_y = -270, s_trovak[TROVAK_SLOTS].trail = 2, t.prev_x = -6, t.x = 4;
       }},
      {"vehicle_mid_bolt",
       [](trovak_t&) { ss_go_prompt_state = 1, ss_bolt_scale = 3.1f, ss_go_prompt_timer = 12, ss_go_prompt_flag = 1; }},
      {"vehicle_mid_fly_over",
       [](trovak_t&) {
         ss_player_type = 5, ss_level_index = 3, ss_freeze = 1, ss_freeze_timer = 4;
         ss_intermission_slide = 55, ss_intermission_timer = 40, ss_intermission_model_frame = 250;
         s_mcam[7] = s_mcam[0], s_mcam[7].y = -500, s_game.cutscene_active = 1;
       }},
      {"vehicle_portrait",
       [](trovak_t&) {
         ss_freeze = 3, ss_intermission_slide = 80, ss_intermission_timer = 70, s_game.cutscene_active = 1;
       }},
  };
  for (const auto& m : moments) {
    vehicle_state_init();
    s_trovak[0].active = 1;
    s_trovak[0].y = -300;
    m.set(s_trovak[0]);
    const std::vector<u8> state = write_state();
    if (!game_state_load(state.data(), (i32)state.size()) || write_state() != state) abort();  // save, load, save
    write_seed(folder, m.name, state, state.size());
    s_game.cutscene_active = 0;
  }

  // The pilot's first-person fight mid-way: the sword in mid-swing, powered
  // up with the hold timer running, and mid-jump.
  const struct {
    const char* name;
    void (*set)();
  } fights[] = {
      {"vehicle_fp_mid_swing",
       [] {
         ss_sword_phase = 2, ss_sword_step = 2, ss_sword_step_frames = 20, ss_sword_table = 0;
         ss_sword_aim_x = 100, ss_sword_aim_target_x = -200, ss_sword_ease = 9, ss_sword_angle = 2.5f;
         ss_powered = 1;
       }},
      {"vehicle_fp_powered_hold",
       [] {
         ss_powered = 1, s_trovak[10].inv = 4, s_trovak[4].next_fire = 254, s_trovak[9].next_fire = 100;
         s_trovak[9].inv = 60, lstate[0] = 2, lfy[0] = -12;
       }},
      {"vehicle_fp_mid_jump",
       [] { s_trovak[0].z = -40, s_trovak[0].mj = -6, s_trovak[5].comp = 1, s_trovak[5].next_fire = 200; }},
  };
  for (const auto& f : fights) {
    vehicle_state_init();
    ss_player_type = 7;
    ss_pilot_slot = 0;
    s_trovak[0].active = 1;
    s_trovak[0].y = -300;
    ss_fp_commands[0] = fp_command_t{6, 1};
    f.set();
    const std::vector<u8> state = write_state();
    if (!game_state_load(state.data(), (i32)state.size()) || write_state() != state) abort();  // save, load, save
    write_seed(folder, f.name, state, state.size());
  }

  const game_state_t kept = s_game;
  s_game.mode = GAME_MODE_TITLE;
  s_game.transition_active = 1;
  s_game.transition_style = TRANSITION_WAVY;
  s_game.transition_from_mode = GAME_MODE_VEHICLE;
  const std::vector<u8> leaving = write_state();
  write_seed(folder, "leaving_vehicle", leaving, leaving.size());
  s_game = kept;

  vehicle_state_init();
  // Six battle machines, one of each colour, mid-countdown: one waiting to
  // respawn with its digits up, one stumbling, one in grace behind a dodge
  // trail, one rising, one falling into a pit, one idle at the stop line.
  ss_player_type = 1;
  ss_y_stop = -320;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    trovak_t& t = s_trovak[i];
    t.active = 1;
    t.type = i;
    t.x = 100.0f * (f32)i;
    t.y = t.prev_y = -300;
    ss_trovak_tilt_v[i] = 2.5f * (f32)(i - 2);
    ss_trovak_anim[i] = t.y;
  }
  s_trovak[0].respawn = 199, s_trovak[0].z = 10000;
  s_trovak[1].comp = 5;
  s_trovak[2].inv = 120, s_trovak[2].trail = 0.8f, s_trovak[2].vx = 9;
  s_trovak[3].z = -140, s_trovak[3].prev_z = -130, s_trovak[3].mj = -6;
  s_trovak[4].z = 900, s_trovak[4].pit = 1;
  const std::vector<u8> machines = write_state();
  if (!game_state_load(machines.data(), (i32)machines.size()) || write_state() != machines) abort();
  write_seed(folder, "vehicle_machines_mid_countdown", machines, machines.size());
  vehicle_state_init();
}

void write_seeds(const char* folder) {
  build_stage();
  const std::vector<u8> stage = write_state();
  write_seed(folder, "stage", stage, stage.size());
  write_seed(folder, "stage_short", stage, stage.size() - 1);
  write_seed(folder, "stage_half", stage, stage.size() / 2);
  // The stage with every streamed effect pool full, each with a free chain.
  fx_fill_streamed_pools();
  const std::vector<u8> effects = write_state();
  write_seed(folder, "stage_full_effects", effects, effects.size());
  fx_fill_streamed_pools(0, 0);
  // The sea witch's block mid-hold (strand 0 electrocuting the first hero) and mid-soak.
  const murla_hair_strand_t strand = s_murla_hair[0];
  hero_t* held = nullptr;
  s_hero_pool.walk([&](hero_t* h) { held = held ? held : h; });
  s_murla_hair[0].held_hero = held ? held->actor.handle : 0;
  s_murla_hair[0].grip = 1.0f;
  s_murla_hair[0].hold_ticks = 80;
  s_murla_hair[0].shock_phase = 0.6f;
  s_murla_shock_voice = 1;
  const std::vector<u8> hold = write_state();
  write_seed(folder, "stage_murla_hold", hold, hold.size());
  s_murla_hair[0] = strand;
  s_murla_shock_voice = 0;
  s_murla_wet_level = 200;
  s_murla_mist_level = 40;
  const std::vector<u8> soak = write_state();
  write_seed(folder, "stage_murla_soak", soak, soak.size());
  s_murla_wet_level = 0;
  s_murla_mist_level = 255;
  // The final boss's two device blocks, one recording full and one halfway through a repair's rewind.
  for (u32 b = 0; b < QUESSA_DEVICES; ++b) {
    quessa_device_block_t& block = s_quessa_devices[b];
    block.device = 0x10000u + b;
    for (u32 i = 0; i < QUESSA_SHARDS; ++i) {
      block.shards[i].shard = 0x20000u + i;
      for (u32 n = 0; n < QUESSA_SAMPLES; ++n) {
        block.shards[i].samples[n] = shard_sample_t{(f32)(60 + n), (f32)i, 200.0f, (f32)(n * 5)};
      }
    }
    block.sample_count = b == 0 ? (i32)QUESSA_SAMPLES : 90;
    block.recording = block.finished = 1;
    block.hint_shown = 0;
  }
  const std::vector<u8> devices = write_state();
  write_seed(folder, "stage_quessa_devices", devices, devices.size());
  final_boss_state_clear();
  // The HUD mid-slide with a player choosing a colour.
  const hud_state_t hud = s_hud;
  const i32 device = s_players[2].device;
  s_players[2].device = PLAYER_DEVICE_KEYBOARD;
  s_hud.select_ticks[2] = 14;
  s_hud.slide_state = 3;
  s_hud.slide_ticks = 8;
  s_hud.y = -12.0f;
  s_hud.hud_frame_count = HUD_FRAMES_MANY;
  const std::vector<u8> choosing = write_state();
  write_seed(folder, "stage_hud_choosing", choosing, choosing.size());
  // A person's found notice sliding out, and a boss bar flashing.
  s_hud.notice.active = 1;
  s_hud.notice.state = HUD_NOTICE_SLIDING_OUT;
  s_hud.notice.ticks = 40;
  s_hud.notice.kind = 2;
  s_hud.notice.index = 3;
  s_hud.notice.icon_anim = -1;
  s_hud.boss.boss_id = 22;
  s_hud.boss.flash = 3;
  const std::vector<u8> notice = write_state();
  write_seed(folder, "stage_hud_notice", notice, notice.size());
  s_hud = hud;
  s_players[2].device = device;
  s_game.transition_active = 1;
  s_game.transition_style = TRANSITION_CROSS_FADE;
  s_game.transition_from_mode = GAME_MODE_BRAWLER;
  s_game.mode = GAME_MODE_TITLE;
  const std::vector<u8> leaving = write_state();
  write_seed(folder, "leaving_stage", leaving, leaving.size());
  s_game.transition_active = 0;
  const std::vector<u8> menus = write_state();
  write_seed(folder, "menus", menus, menus.size());
  // The continue prompt counting down over the menus, and the game-over screen.
  popup_params_t prompt = {combat_training_answer, "Continue?", "Continues Remaining: 2", 3, 0, POPUP_KIND_CONTINUE, 1,
                           0, 1};
  popup_open(&prompt);
  s_popup.frames = 30;
  const std::vector<u8> counting = write_state();
  write_seed(folder, "menus_popup_counting", counting, counting.size());
  popup_close();
  s_game_over_screen = end_screen_state_t{1, 30};
  const std::vector<u8> game_over = write_state();
  write_seed(folder, "menus_game_over", game_over, game_over.size());
  s_game_over_screen = end_screen_state_t{};
  s_game.mode = GAME_MODE_VEHICLE;
  const std::vector<u8> vehicle = write_state();
  write_seed(folder, "vehicle", vehicle, vehicle.size());
  write_vehicle_seeds(folder);
  // A stage in mid-dialog: the cutscene section with a name, running portraits and a camera move.
  s_game.mode = GAME_MODE_BRAWLER;
  strcpy(s_cutscene.name, "cs_tutorial_intro");
  s_cutscene.active = 1;
  s_cutscene.step = 1;
  s_cutscene.step_count = 4;
  s_cutscene.step_timer = 50;
  s_cutscene.dialog_focus = 1;
  s_cutscene.portraits[0].visible = 1;
  s_cutscene.cam_active = 1;
  s_cutscene.cam_duration = 90;
  const std::vector<u8> cutscene = write_state();
  write_seed(folder, "stage_cutscene", cutscene, cutscene.size());
  // The story's end: the credits rolling part of the way up.
  s_cutscene.active = 0;
  s_cutscene.name[0] = 0;
  s_game.mode = GAME_MODE_CREDITS;
  static credits_scroller_t scroller = {};  // no credits file is read here
  s_credits = &scroller;
  scroller.active = 1;
  scroller.frames = 400;
  scroller.top = -300.0f;
  scroller.first_line = 6;
  scroller.credits_count = 60;
  scroller.font = CREDITS_FONT;
  const std::vector<u8> credits = write_state();
  write_seed(folder, "credits_roll", credits, credits.size());
  // The rollercoaster stage's block behind its flag: the track in both slots, a seat, the tunnel reached,
  // a balloon grell under its bunch and a pie in flight.
  build_stage();
  coaster_track_tables_init();
  coaster_segments_build();
  for (u32 i = 0; i < 6; ++i) s_coaster.track_sprites[i] = &s_track_sprites[i];
  s_coaster.active[0] = COASTER_SEGMENT_START;
  s_coaster.active_count = 2;
  s_coaster.seat_slot[1] = 0;
  s_coaster.seated_count = 1;
  s_coaster.end_state = 1;
  s_coaster.scores.create(COASTER_SCORE_CAPACITY);
  coaster_score_popup_spawn(100.0f, 50.0f, 50, 0, 0xFFFFFFFF, 0);
  coaster_grell_pools_reset();
  coaster_grell_spawn(200.0f, 100.0f, 220.0f, 110.0f);
  s_coaster.grells.walk([](enemy_t* g) {  // no animation library is loaded here
    g->actor.anim = 0xFFFFFFFF;
    for (u32& anim : g->actor.state_anims) anim = 0xFFFFFFFF;
    g->actor.overlay_anim = -1;
  });
  coaster_pie_spawn(200, 100, 240.0f, 175.0f, 180.0f);
  s_coaster_active = 1;
  const std::vector<u8> coaster = write_state();
  write_seed(folder, "stage_coaster", coaster, coaster.size());
  // The eye fight on the same stage: the eye on its figure, a third-pattern
  // wave half launched and two of its eyeballs in the air.
  s_coaster.end_state = 0;
  s_coaster.phase.phase = COASTER_PHASE_EYE;
  enemy_t& eye = s_coaster.eye;
  eye.actor.kind = ENTITY_ENEMY;
  eye.actor.alive = 1;
  eye.actor.anim = 0xFFFFFFFF;
  for (u32& anim : eye.actor.state_anims) anim = 0xFFFFFFFF;
  eye.actor.overlay_anim = -1;
  eye.actor.pos = vec3{300.0f, 90.0f, 0.0f};
  eye.state = COASTER_EYE_FIGHT;
  eye.state_frames = 400;
  eye.health = eye.max_health = 60.0f;
  s_coaster.tendrils.anim = -1;
  coaster_eyeballs_reset();
  for (u32 i = 0; i < 2; ++i) {
    const u32 handle = s_coaster.eyeballs.try_alloc();
    coaster_eye_attack_t* e = s_coaster.eyeballs.lookup(handle);
    e->actor.handle = handle;
    e->actor.alive = 1;
    e->actor.anim = 0xFFFFFFFF;
    e->actor.overlay_anim = -1;
    e->start[0] = 300.0f, e->start[1] = 90.0f;
    e->target[0] = i ? 375.0f : 120.0f, e->target[1] = 160.0f;
    e->flight = 300.0f;
    e->hittable = 1;
    e->age = 30 * (1 - i);
  }
  s_coaster.wave_pattern = 3;
  s_coaster.wave_size = COASTER_WAVE_SIZE;
  s_coaster.wave_launched = 2;
  s_coaster.wave_interval = COASTER_WAVE_INTERVAL;
  s_coaster.wave_flight = COASTER_WAVE_FLIGHT;
  s_coaster.motion_clock = 720;
  const std::vector<u8> fight = write_state();
  write_seed(folder, "stage_coaster_fight", fight, fight.size());
  // The destruction finisher half way: the eye beaten, the finisher armed.
  s_coaster.phase.phase = COASTER_PHASE_FINISHER;
  eye.state = COASTER_EYE_BEATEN;
  eye.health = 10.0f;
  s_coaster.wave_pattern = 0;
  s_coaster.finisher_armed = 1;
  s_coaster.finisher_result = 1;
  s_coaster.finisher_timer = 150;
  s_coaster.finisher_spin = -600.0f;
  const std::vector<u8> finisher = write_state();
  write_seed(folder, "stage_coaster_finisher", finisher, finisher.size());
  s_coaster.finisher_armed = 0;
  s_coaster.finisher_timer = 0;
  s_coaster.eye = {};
  s_coaster.wave_pattern = 0;
  s_coaster.phase = {};
  s_coaster_active = 0;

  // The skeleton split into four clones fanning out, the real one among them.
  build_stage();
  enemy_t* boss = spawn_boss(BOSS_OSSVEK_PHASE_1, 240.0f, ENEMY_SUMMON, 5);
  boss_special_count(boss) = 1;
  boss_countdown(boss) = 60;
  boss_hold_loop(boss) = 1;
  for (i32 i = 0; i < 4; ++i) {
    enemy_t* c = spawn_boss(BOSS_OSSVEK_PHASE_1, 240.0f, ENEMY_SUMMON, 5);
    c->fragile = 1;
    boss_dest(c) = vec3{240.0f + 60.0f * (f32)(i - 2), 0.0f, 200.0f};
    boss_countdown(c) = 60;
  }
  const std::vector<u8> split = write_state();
  write_seed(folder, "stage_boss_split", split, split.size());
  // The second phase in its rings barrage, its blast loop on an attached prop.
  build_stage();
  boss = spawn_boss(BOSS_OSSVEK_PHASE_2, 240.0f, ENEMY_ATTACK_2, 8);
  boss_barrage_mode(boss) = 1;
  boss_special_count(boss) = 2;
  boss_attached(boss) = actor_entity(fuzz_spawn_actor(ENTITY_PROP, 240.0f));
  const std::vector<u8> barrage = write_state();
  write_seed(folder, "stage_boss_barrage", barrage, barrage.size());
  // The floating head crossing the screen at the head of six wave heads, its warning played.
  build_stage();
  boss = spawn_boss(BOSS_OSSVEK_PHASE_3, 700.0f, ENEMY_QUICKCOMBO, 0);
  boss_barrage_mode(boss) = 2;
  boss_untargetable(boss) = 1;
  boss_tally(boss) = 4;
  for (i32 slot = 0; slot < 6; ++slot) {
    enemy_t* w = spawn_boss(BOSS_OSSVEK_PHASE_3, 700.0f, ENEMY_QUICKCOMBO, 0);
    w->fragile = 1;
    boss_wave_slot(w) = slot;
  }
  s_ossvek_warning_played = 1;
  const std::vector<u8> wave = write_state();
  write_seed(folder, "stage_boss_wave", wave, wave.size());
  s_ossvek_warning_played = 0;
  // The villain general summoning, three soldiers still to come.
  build_stage();
  boss = spawn_boss(BOSS_BRANNOC, 240.0f, ENEMY_SUMMON, BOSS_BRANNOC_SUMMONING);
  boss_phases_done(boss) = 1;
  boss_repeat_count(boss) = 3;
  boss_hold_loop(boss) = 1;
  const std::vector<u8> summon = write_state();
  write_seed(folder, "stage_boss_summon", summon, summon.size());
  // The elevator cruising mid-ride: its layers part way down the shaft, the
  // fifth wall shown, the foreground counter one wrap before tile 2.
  build_stage();
  const elevator_t elevator = s_elevator;
  elevator_t& ride = s_elevator;
  ride.state = ELEVATOR_CRUISING;
  ride.speed = ride.top_speed = 2.0f;
  ride.distance = 350.5f;
  ride.wall_size[0] = ride.bg_size[0] = 480;
  ride.wall_size[1] = ride.bg_size[1] = 270;
  const f32 walls[2] = {80.0f, -190.0f}, fgs[2] = {-102.0f, 168.0f}, bgs[3] = {40.0f, -230.0f, -500.0f};
  for (i32 i = 0; i < 2; ++i) ride.wall_layers[i].offset = walls[i], ride.fg_layers[i].offset = fgs[i];
  for (i32 i = 0; i < ELEVATOR_BG_LAYERS; ++i) ride.bg_layers[i].offset = bgs[i];
  ride.fg_counter = 3;
  ride.gear_anims[0] = ride.gear_anims[1] = 0xFFFFFFFFu;
  ride.fifth_wall_used = 1;
  const std::vector<u8> mid_ride = write_state();
  write_seed(folder, "stage_elevator_ride", mid_ride, mid_ride.size());
  s_elevator = elevator;
  // The subway train stopped at the station half way through its door time, a boarder still on the platform.
  build_stage();
  subway_t& train = s_subway;
  train = subway_t{};
  const i32 kinds[SUBWAY_SEGMENTS] = {3, 1, 2, 1, 2, 1, 2};
  for (i32 k = 0; k < SUBWAY_SEGMENTS; ++k) {
    train.segment_kind[k] = kinds[k];
    train.segments[k].x = 1.5f + 480.0f * (f32)k;
    train.segments[k].has_door = k == 0;
  }
  train.state = SUBWAY_STOPPED;
  train.ticks = 30;
  train.depart_ticks = 60;
  train.train_width = 3360.0f;
  train.top_speed = 15.0f;
  s_enemy_pool.walk([](enemy_t* e) {
    e->actor.outside_walkable = 1;
    e->actor.depth_override = 60005;
  });
  const std::vector<u8> subway = write_state();
  write_seed(folder, "stage_subway_stopped", subway, subway.size());
  train = subway_t{};
  // Every boss on its own, mid-fight.
  for (const boss_row_t& row : k_bosses) {
    build_stage();
    spawn_boss(row.type, 240.0f, ENEMY_IDLE, row.phase);
    const std::vector<u8> fight = write_state();
    write_seed(folder, (std::string("stage_boss_") + row.name).c_str(), fight, fight.size());
  }
  // The duo: the hen winding up while the gobbler charges through a portal.
  build_stage();
  spawn_boss(BOSS_CLUKKA, 200.0f, ENEMY_IDLE, BOSS_CLUKKA_DUO_WIND);
  spawn_boss(BOSS_WATTLOR, 280.0f, ENEMY_CHARGE, BOSS_WATTLOR_PORTAL_CHARGE);
  const std::vector<u8> duo = write_state();
  write_seed(folder, "stage_boss_duo", duo, duo.size());
  // The green hero taunting from his escape while the dragon machine sweeps its laser.
  build_stage();
  spawn_boss(BOSS_GREEN, 240.0f, ENEMY_TAUNT, BOSS_GREEN_ESCAPE);
  prop_t* machine = (prop_t*)fuzz_spawn_actor(ENTITY_PROP, 240.0f);
  machine->behavior = PROP_BEHAVIOUR_SERRAKAR;
  machine->special_kind = PROP_SPECIAL_SERRAKAR;
  machine->behavior_state = SERRAKAR_LASER;
  machine->behavior_state_frames = 40;
  const std::vector<u8> sweep = write_state();
  write_seed(folder, "stage_boss_green_taunt_sweep", sweep, sweep.size());
  // The coaster's carts on the ride's track.
  build_stage();
  coaster_track_tables_init();
  coaster_segments_build();
  for (u32 i = 0; i < 6; ++i) s_coaster.track_sprites[i] = &s_track_sprites[i];
  coaster_grell_pools_reset();
  coaster_eyeballs_reset();
  enemy_t& waiting_eye = s_coaster.eye;  // the eye waits behind the track until its fight
  waiting_eye.actor.kind = ENTITY_ENEMY;
  waiting_eye.actor.anim = 0xFFFFFFFF;
  for (u32& anim : waiting_eye.actor.state_anims) anim = 0xFFFFFFFF;
  waiting_eye.actor.overlay_anim = -1;
  s_coaster.tendrils.anim = -1;
  s_coaster.active[0] = COASTER_SEGMENT_START;
  s_coaster.active_count = 2;
  s_coaster_active = 1;
  spawn_carts();
  const std::vector<u8> carts = write_state();
  write_seed(folder, "stage_coaster_carts", carts, carts.size());
  s_coaster_active = 0;
  write_hostile_seeds(folder);
  // A state taken in each mode.
  for (u32 mode = 0; mode < GAME_MODE_COUNT; ++mode) {
    build_stage();
    s_game.mode = mode;
    const std::vector<u8> state = write_state();
    write_seed(folder, (std::string("mode_") + std::to_string(mode)).c_str(), state, state.size());
  }
}

}  // namespace

namespace {

// The conversions to whole pixels that the tick and the drawing make of a
// loaded stage's actors (screen points, draw depths, footprints over the props
// and the pits, return points) and props (collider corners): whatever number
// the reader let through must convert without undefined behaviour.
void to_whole_pixels() {
  for (u32 i = 0; i < s_world_entities.count && i < WORLD_ENTITIES_CAPACITY; ++i) {
    actor_t* a = entity_from_handle(s_world_entities.handles[i]);
    if (!a) continue;
    actor_screen_position(a, 0, 0);
    actor_check_holes(a, 0, 1);
    f32 ground[4];
    actor_collide_props_into(a, ground);
    hero_pick_respawn_point(a->pos);
    // The draw depth comes before the sprite is drawn; no sprite is drawn here.
    sprite_t* sprite = a->sprite;
    a->sprite = nullptr;
    actor_draw(a);
    a->sprite = sprite;
  }
  s_prop_pool.walk([](prop_t* p) {
    collider_corner_t corners[4];
    prop_collider_corners(corners, p);
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc, (void)argv;
  if (const char* folder = getenv("ORRIN_FUZZ_WRITE_SEEDS")) {
    write_seeds(folder);
    exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size > STATE_STREAM_LIMIT) return 0;
  build_stage();
  vehicle_state_init();
  u8* payload = (u8*)malloc(size ? size : 1);
  if (!payload) return 0;
  if (size) memcpy(payload, data, size);

  const i32 before = game_state_write(s_before.data(), (i32)s_before.size());
  const bool loaded = game_state_load(payload, (i32)size);
  const i32 after = game_state_write(s_after.data(), (i32)s_after.size());
  if (!loaded && (before != after || memcmp(s_before.data(), s_after.data(), (size_t)before) != 0)) abort();
  // A loaded state writes back the same bytes once loaded again (a sprite
  // name that names no sprite comes back as none, so the first write may differ).
  if (loaded) {
    if (after <= 0 || !game_state_load(s_after.data(), after)) abort();
    const i32 again = game_state_write(s_before.data(), (i32)s_before.size());
    if (again != after || memcmp(s_before.data(), s_after.data(), (size_t)after) != 0) abort();
    // The carts of a loaded stage take their step of the tick: an angle the
    // reader let through must not hold it.
    s_prop_pool.walk([](prop_t* p) {
      if (p->behavior == PROP_BEHAVIOUR_COASTER_CART) coaster_cart_update(p);
    });
    to_whole_pixels();
  }
  free(payload);
  return 0;
}
