// Feeds arbitrary bytes to the vehicle section's reader, as a copy of exactly
// the input's size, and when the check pass takes them whole loads them and
// runs the object loop for 120 frames: object records of any type, state and
// field values reach the behaviours only through the section's checks and
// the behaviours' own, and must never index outside a table, divide by zero
// or convert a float out of range.
//
// Run with ORRIN_FUZZ_WRITE_SEEDS=<folder> it writes its seed corpus there:
// the sections of the object scenes (a delayed tally, the level-flow
// controllers, a wave with its stop line and dispenser, followers on a path
// with a bent segment, lock-on markers, the effects, lightning and sparks, an
// empty pool, a wave runner with waves rising and falling over the machines,
// the bike traffic, water, flames and pads, the camera objects, the stage
// controllers, rings and the pilot change, the track pieces, the track-line
// controllers with the backdrops, mist and sea, the cave set with a bunker
// bursting, a wall turret mid-burst and a drillbit, flyers, mines and the
// elevator ships, the industrial stage's gates and towers, the beach, the eye
// fight mid-beam and in its low phase, trucks, worms and the bike bombs
// part-way through a scene, a tower row spraying tracers with a tower
// falling, the rocket towers, their door and wall, turret shots and the track
// hazards, the cockpit boss fight in its turn, storm and mash and with
// damaged values, the cockpit bosses' eyes, shots and smoke on the three
// stages, a duel's afterimages, outlines and floating eyes with the eye
// monster's small eyes and the vexora's tail, the flying brannoc mid-drag,
// its fly-by mid-slash and a damaged one, the serrakar weakened and damaged,
// the crystal carrier lifting, the underground base turning in its hall, the
// harvester mid-leap and mid-laser, the city's convoy and its chase, the
// intermissions mid-sequence, the cockpit duels mid-fight, the coaster ride), and ends.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fx/fx.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/game_serialize.h"
#include "state/state_sections.h"
#include "state/state_stream.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"
#include "vehicle_objects/fight_values.h"

namespace {

enum : i32 { FRAMES = 120 };

void reset_game() {
  vehicle_state_init();
  s_game.mode = GAME_MODE_VEHICLE;
  s_game.rng_state = GAME_RNG_SEED;
  s_game.frame = 0;
  s_game.cutscene_freeze = 0;
  ss_draw_distance = 4000;
  for (i32 v = 0; v < 2; ++v) {
    s_trovak[v].active = 1;
    s_trovak[v].y = -300;
    s_trovak[v].type = v;
  }
}

std::vector<u8> write_section() {
  std::vector<u8> bytes(STATE_STREAM_LIMIT);
  state_stream_t s = state_stream_writer(bytes.data(), (i32)bytes.size());
  super_scaler_serialize(&s);
  if (s.overflow) abort();
  bytes.resize((size_t)s.position);
  return bytes;
}

i32 add(i32 type, i32 health, f32 x, f32 y, f32 z, f32 vx, f32 vy, f32 vz, f32 r) {
  return mobj_spawn(type, health, x, y, z, vx, vy, vz, r);
}

void write_seed(const std::string& folder, const char* name) {
  const std::vector<u8> bytes = write_section();
  FILE* f = fopen((folder + "/" + name).c_str(), "wb");
  if (!f) abort();
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

void write_seeds(const char* folder) {
  reset_game();
  write_seed(folder, "empty");

  reset_game();
  add(174, 90, 0, 0, 0, 0, 0, 0, 0);
  add(174, 0, 0, 0, 0, 0, 0, 0, 0);
  write_seed(folder, "tally");

  reset_game();
  const i32 types[] = {110, 112, 113, 114, 119, 120, 121, 122, 123, 126, 127, 140, 141, 155, 156, 182, 329};
  for (const i32 t : types) add(t, 3, 40, -700, 0, 8, -1200, 0, 500);
  ss_y_stop = -900;
  write_seed(folder, "level_flow");

  reset_game();
  const i32 reporter = add(324, 0, 0, 0, 0, 0, 0, 0, 0);
  for (i32 i = 0; i < 3; ++i) {
    const i32 member = add(20, 0, (f32)(100 * i), -2000, 0, 0, 0, 0, 0);
    add(325, 0, (f32)reporter, (f32)member, 0, 0, 0, 0, 0);
  }
  add(331, 0, (f32)reporter, -800, 0, 0, 0, 0, 20);
  add(326, 3, (f32)reporter, -3000, 0, 0, 0, 0, 0);
  add(323, reporter + 1, 0, 0, 2, 0, 0, 0, 0);
  add(323, reporter + 2, 0, 0, 6, 0, 0, 0, 0);
  write_seed(folder, "groups");

  reset_game();
  const f32 points[4][3] = {{0, 0, 0}, {300, -100, -50}, {-200, -400, 0}, {0, -600, 0}};
  const f32 straight[3] = {0, 0, 0}, bent[3] = {150, -300, -80};
  for (i32 i = 0; i < 4; ++i) waypoint_define(i, 1, 0, 0.02f, points[i], i == 1 ? bent : straight);
  waypoint_set_define(0, 0, 3);
  waypoint_set_define(1, 3, 3);
  add(322, 0, 0, -800, 0, 1.5f, 0, 0, 1);
  add(322, 0, 200, -900, 0, 0, 30, 0, -0.5f);
  add(322, 0, 0, -2000, 0, 0, 0, 1000, 1);
  add(322, 1, 0, 0, 0, 0, 0, 0, 1);
  write_seed(folder, "paths");

  reset_game();
  add(170, 0, 900, -1200, 0, 0, 0, 0, 0);
  for (i32 i = 0; i < 6; ++i) {
    mobj_t& wave = s_mobj[add(169, 0, 300.0f * (f32)i, -300, 0, 0, 0, 0, 0)];
    wave.state = 2;  // rising and falling over the machines
    wave.z = -80 - 120 * (f32)i;
    wave.vz = -30 + 12 * (f32)i;
  }
  s_mobj[add(170, 0, 0, -900, 0, 0, 0, 0, 0)].misc5 = -7;  // a toggle no runner writes
  boss_attack_census = 5;
  write_seed(folder, "ground_waves");

  // Bike traffic: cars both ways, a wreck's grells, a crashed bike's pieces and a tunnel.
  reset_game();
  for (i32 i = 0; i < 6; ++i) add(4, i % 2, (f32)(-200 + 80 * i), (f32)(-500 - 120 * i), 0, 0, i % 2 ? 5.0f : -3.0f, 0, 0);
  add(5, 0, 0, -900, 0, 0, -2, 0, 0);
  add(6, 1, 40, -600, 0, 0, -1, 0, 1);
  add(248, 30, 0, -700, 0, 0, 0, 0, 1.0f);
  write_seed(folder, "traffic");

  // The effects: debris and scars, rings, hit effects and the crystal burst,
  // streaks and the muzzle flash, lightning, sparks and the end marker.
  reset_game();
  for (const i32 t : {33, 34, 35, 36, 37, 38, 125, 250, 266, 369}) add(t, 1, 700, -1500, -40, 0, 0, 0, 0.5f);
  add(262, 1, 700, -1500, -100, 0, 0, 0, 0);
  add(263, 0, 700, -1500, -40, 8, 0.88f, 0.16f, 0);
  add(130, 0, 700, -1500, -200, 0, 0, 0, 0);
  add(131, 200, 700, -1500, -200, 740, -1480, -180, 0);
  add(134, 0, 0, 0, 0, 0, 0, 0, 0);
  add(344, 0, 10, 0, 0, 5, 0, 0, 0);
  add(365, 0, 700, -1000, -50, 2, -10, -3, 0);
  add(176, 0, 0, 0, 0, 0, 0, 0, 0);
  add(222, 0, 760, -1000, -450, 0, 0, 0, 0);
  add(223, 0, 760, -1000, -450, 0, 0, 0, 0);
  write_seed(folder, "effects");

  reset_game();
  const i32 bolt = mobj_spawn_targeted(79, 600, 20, 600, -1800, -300, 800, -1800, 0, 4, 0.3f, 4);
  add(80, bolt, 0, 0, 0, 5, -10, -50, 0);
  const i32 storm = add(81, 0, 700, -1500, -400, 600, 400, 800, 20);
  s_mobj[storm].misc5 = 4, s_mobj[storm].fmisc2 = 4, s_mobj[storm].fmisc3 = 0.3f;
  s_mobj[storm].misc7 = 600, s_mobj[storm].misc8 = 30;
  add(330, 8, 600, -1600, -200, 800, -1700, -100, 4);
  add(160, 0, 700, -1000, -100, 0, 0, 0, 0);
  add(161, 0, 0, -100, 0, 0, 0, 0, 0);
  write_seed(folder, "lightning_and_sparks");

  // Water, a sea wave, a flame jet, boost pads, a screen sprite, the training
  // floor and the older lightning kinds.
  reset_game();
  add(2, 1, 100, -800, 0, 0, 3, 0, 0);
  add(3, 0, -200, 0, 10, 0, 0, 0, 0);
  add(341, 0, 0, -700, 0, 0, 0, 0, 0);
  add(241, 0, 0, -300, 0, 1, 30, 60, 0);
  add(239, 0, 0, -600, 0, 0, -1, 0, 0);
  add(239, 0, 0, -1400, 0, 0, 0, 0, 0);
  add(342, 1, 100, 50, 20, 2, 2, 0, 30);
  add(166, 0, 0, 0, 0, 0, 0, 0, 0);
  add(77, 0, 300, -900, -200, 600, -900, 0, 10);
  add(78, 0, 0, 0, 0, 0, 0, 0, 30);
  write_seed(folder, "water_flames_pads");

  // Camera boxes of every kind along the track, scripted moves, the height
  // camera and the opening fly-in.
  reset_game();
  for (i32 k = 0; k < 5; ++k) add(201 + k, 0, 0, (f32)(-200 - 900 * k), 0, 0, 800, 0, (f32)(10 + 5 * k));
  add(229, 3, 0, -1000, -300, 500, -2000, -500, 0.02f);
  add(230, 1, 0, 0, 0, 40, 10, -3, 0.05f);
  add(232, 0, 0, 0, 0, 0, 0, 0, 0);
  add(86, 0, 600, -300, -700, 0, 0.01f, -50, 0);
  add(195, 0, 0, 0, 0, 0, 0, 0, 0);
  write_seed(folder, "cameras");

  // Stage controllers: the warning mid-slide, road bends, the mode values, a
  // cutscene timer, placed models and a building under the flying brannoc.
  reset_game();
  s_mobj[add(246, 0, 0, 0, 0, 0, 0, 0, 0)].misc6 = 30;
  add(213, 0, 0, 0, 0, 0, 0, 0, 0);
  add(221, 1, 0, 0, 0, 0, 0, 0, 0);
  add(198, 0, 0, 4000, 0, 0, 1000, 0, 0);
  add(206, 0, 0, 0, 0, 0, 0, 0, 0.5f);
  add(118, 20, 1, 0, 0, 0, 0, 0, 0);
  add(111, 0, 0, 0, 0, 0, 0, 0, 0);
  s_mobj[add(207, 0, 0, -500, 0, 1, 1, 0, -900)].misc2 = 1;
  add(245, 0, 300, -1500, 0, 0, 0, 0, 0);
  add(244, 0, 320, -2300, -400, 0, 0, 0, 0);
  add(212, 1, 200, -900, 0, 0, 0, 0, 0);
  write_seed(folder, "stage_controllers");

  // Rings, the dilation and the inverted bars; the pilot change with its
  // echoes, a sprite trail and a flash, mid-interlude.
  reset_game();
  add(58, 0, 600, -1500, -100, 0, 0, 0, 2);
  add(59, 0, 600, -900, -100, 0, 0, 0, 0);
  const i32 followed = add(182, 0, 500, -900, -50, 0, 0, 0, 0);
  add(60, followed, 0, -100, 0, 0, 0, 0, 0);
  add(61, -1, 500, -800, -100, 0, 0, 0, 0);
  add(62, 0, 0.5f, -200, 0, 0.05f, -4000, 0, 0);
  add(249, 0, 0, 0, 0, 0, 0, 0, 0);
  const i32 change = add(252, 0, 0, 1, 0, 0, 1, 0, 0);
  mobj_t& c = s_mobj[change];
  c.state = 2, c.misc2 = 0, c.misc1 = 1, c.misc8 = 200, c.misc6 = 12, c.misc7 = 40, c.fmisc2 = 1, c.fmisc3 = 0.4f;
  add(253, 3, 1, 1, 5, 0, 0, 1, (f32)change);
  mobj_spawn_sprite_trail(20, 5, 3, 1, 0.5f, 600, -800, -100, 10, 20, 20, 40, 0xFFFFFFFFu, 12, 1, 0, 1.05f, -2);
  add(255, 0, 0, 0, 0, 0, 0, 0, 0);
  boss_angle_phase = 3;
  write_seed(folder, "rings_and_pilot_change");

  // Ramps, pits and checkpoints, the track volumes and the fill, the rocks and the mine.
  reset_game();
  const i32 ramp = add(54, 20, -250, -600, 0, 120, 100, 300, 0);
  add(101, ramp, 0, 0, 0, 0, 0, 0, 0);
  add(57, 2, 200, -900, 0, 160, 350, 300, 0);
  add(55, 0, -100, -1400, 0, 200, 0, 300, 1);
  add(84, 0, 0, -1800, 0, 0, 0, 0, 0);
  add(83, 0, 100, -2500, -40, 0, 0, 0, 0);
  add(200, 0, 0, -200, 0, 0, 300, 0, -0.5f);
  add(199, 0, 0, -400, 0, 0, -900, 0, 20);
  add(85, 0, -500, 0, 0, 500, -1500, 0, 0);
  add(363, 0, -200, -1500, 0, 200, -3000, 0, 0);
  add(312, 0, 0, -6000, 0, 0, 0, 0, 0);
  add(238, 0, 40, -500, 0, 0, -4500, 0, 400);
  add(82, 0, 300, -2500, 0, 100, 60, 100, 200);
  for (const i32 t : {32, 72, 73, 74, 75}) add(t, 3, -300 + 150.0f * (f32)(t % 5), -1000 - 20.0f * (f32)t, 0, 0, 0, 2, 0);
  add(1, 2, 0, -1200, 0, 0, 0, 0, 0.5f);
  write_seed(folder, "track_pieces");

  // Track-line controllers, backdrops, mist and the sea: a colour box half
  // faded, shadow setters, the voice manager, a stop line, the cutscene
  // trigger, a crossfade, a disc ring, a light shaft, strips, an ember, a
  // sign, three mist banks and the sea.
  reset_game();
  const i32 colour_box = add(339, 0, 0.5f, -100, 0, 0.02f, -2000, 0, 0);
  s_mobj[colour_box].tx = 200, s_mobj[colour_box].fmisc2 = 0.5f;
  add(332, 0, 0, -800, 0, 0, 0, 0, 0);
  add(333, 0, 0, -600, 0, 0, 0, 0, 2);
  add(374, 0, 0, 0, 0, 0, 0, 0, 0);
  add(371, 0, -1, -1200, 0, 0, 0, 0, 30);
  add(377, 0, 0, -900, 0, 0, 0, 0, 0);
  add(144, 2, 0, -200, 0, 80, 80, 200, 40);
  add(135, 0, 0, -2500, -200, 30, 30, 0.5f, 300);
  add(354, 0, 100, -1500, -300, 1, 2, 0, 1);
  add(345, 0, -200, -400, 0, 200, -1400, 0, 4);
  add(346, 0, -200, -1600, 0, 200, -2400, 0, 4);
  add(177, 0, 0, -1000, -200, 0, 0, 1, 0);
  add(168, 0, 0, -2000, 0, 0, 0, 0, 0);
  add(178, 0, 0, -1000, 0, 0, 0, 0, 1);
  s_mobj[add(179, 0, 0, -1500, 0, 0, 0, 0, 1)].color = 0xC0FF8080u;
  add(349, 120, 0, -2000, 0, 0.01f, 0.02f, 0, 1);
  add(96, 0, 0, 0, 0, 0, 0, 0, 0);
  add(157, 0, 0, 0, 0, 0, 0, 0, 1);
  add(362, 1, 0, 0, 0, 0, 0, 0, 1);
  add(139, 1, 0, 10, 0, 0, 0, 0, 0);
  write_seed(folder, "backdrops");

  // Running grells, one flung; a sled squadron a few frames on, a sled hit,
  // one bursting and one gone, and a shot in flight; the headquarters' props.
  reset_game();
  add(180, 1, 0, -600, 0, 0, 0, 0, 0);
  const i32 flung = add(180, 2, 40, -320, -20, 0, 0, 0, 0);
  s_mobj[flung].state = 2, s_mobj[flung].misc4 = 1, s_mobj[flung].vz = 2, s_mobj[flung].misc6 = -2;
  add(181, 0, 0, -1500, -900, 0, 0, 0, 0);
  const i32 squadron = add(258, -1, 0, -1300, -200, 800, 400, 1, 7);
  s_mobj[squadron].misc7 = -1, s_mobj[squadron].misc8 = -1, s_mobj[squadron].fmisc3 = 4, s_mobj[squadron].tr = 1000;
  for (i32 f = 0; f < 3; ++f) mobj_update_all(0);
  for (i32 k = 0, n = 0; k < MOBJ_CAPACITY; ++k) {
    mobj_t& m = s_mobj[k];
    if (m.state <= 0 || m.type != 257) continue;
    if (n == 0) m.misc3 = 2;
    if (n == 1) m.state = 4, m.fmisc3 = 3;
    if (n == 2) m.state = 5, m.misc5 = 10;
    ++n;
  }
  add(311, 0, 0, -900, -300, 0, -400, -100, 0);
  // The headquarters' props.
  add(14, 0, 800, -400, -60, 0, 0, 0, 0);
  add(15, 0, 300, -1200, -200, 1.5f, 0, 0, 0);
  add(16, 0, -100, -800, -100, 0, 0, 0, 0);
  write_seed(folder, "grells_and_props");

  // Industrial hazards and grells mid-scene: a tank two hits in, spikes on
  // and off a rail, a barrier half crumbled, a tower collapsing, a crater
  // erupting, rockets in flight and a tank grell on a placed carrier with its bomb.
  reset_game();
  s_mobj[add(148, 3, -250, -900, 0, 0, 0, 0, 1)].misc5 = 2;
  add(146, 4, 250, -1300, 0, 0, 0, 0, 1);
  const i32 spike = add(147, 3, -300, -1600, 0, 300, -1600, 0.04f, 1);
  s_mobj[spike].state = 2, s_mobj[spike].tx = -300, s_mobj[spike].ty = -1600, s_mobj[spike].misc4 = -1;
  const i32 wall = add(347, 2, 0, -2000, 0, 0, 0, 0, 1);
  s_mobj[wall].state = 2, s_mobj[wall].misc5 = 5;
  const i32 tower = add(380, 0, 400, -1800, 0, 1, 0, 0, 1);
  s_mobj[tower].state = 2, s_mobj[tower].misc1 = 1, s_mobj[tower].misc2 = -1, s_mobj[tower].misc3 = 9;
  const i32 crater = add(108, 0, 200, -2600, 0, 0, 0, 0, 0);
  s_mobj[crater].state = 2, s_mobj[crater].misc2 = 2, s_mobj[crater].misc5 = 40, s_mobj[crater].tz = 4;
  add(151, 0, 500, -1600, 0, 0, 0, 0, 1);
  add(152, -1, -500, -2000, 0, 0, 0, 0, 1);
  const i32 rocket = add(154, 0, -500, -2000, -130, 0, -300, 0, 0);
  s_mobj[rocket].state = 2, s_mobj[rocket].fmisc2 = 0.4f, s_mobj[rocket].fmisc3 = 0.009f;
  s_mobj[rocket].tx = 100, s_mobj[rocket].ty = -1900, s_mobj[rocket].tz = -250;
  const i32 carrier = add(216, 0, 0, -1000, 0, 0, 0, 0, 0);
  const i32 grell = add(149, carrier, 0, 0, 0, 0, 0, 0, 0);
  s_mobj[grell].state = 2, s_mobj[grell].misc2 = 4, s_mobj[grell].misc5 = 0, s_mobj[grell].fmisc2 = 60;
  const i32 bomb = add(150, 0, 18, -950, -150, 0, 0, 0, 0);
  s_mobj[bomb].state = 2, s_mobj[bomb].misc8 = 0, s_mobj[bomb].vy = 650, s_mobj[bomb].fmisc2 = 0.5f;
  write_seed(folder, "industrial_and_grells");

  // The bike stages' extras: a score image blinking, the wave spawners, a
  // graffiti billboard, a beach rock and tyres and parts bouncing.
  reset_game();
  const i32 score = add(234, 0, 0, -600, -120, 0, -3, 0, 2.9f);
  s_mobj[score].state = 2, s_mobj[score].misc5 = 40, s_mobj[score].misc6 = 2;
  add(233, 0, 0, 100, 0, 0, 0, 0, 0);
  add(240, 0, 0, -3000, 0, 0, 0, 0, 0);
  add(259, 3, 700, -2500, 0, 0, 0, 0, 0);
  add(260, 0, 0, -4000, 0, 0, 0, 0, 0);
  add(39, 0, 0, -700, -40, 0, -3, 0, 0);
  s_mobj[add(39, 0, 0, -800, -40, 0, -2, 0, 0)].fmisc2 = 1;
  write_seed(folder, "bike_extras");

  // The cave set, bunkers and wall turrets: crystals, a column, an excavator
  // sawing, a zapper zapping, a zap, the water pipe, tank pieces and an
  // activator; a gun bunker bursting, a husk, a hidden power-up in flight and
  // the ring respawner; a wall turret mid-burst, a generator, metal debris
  // and a drillbit under its block.
  reset_game();
  add(283, 0, 300, -900, 0, 0, 0, 0, 0);
  s_mobj[add(283, 1, -300, -1100, 0, 0, 0, 0, 0)].tz = 1.5f;
  add(288, 3, -600, -1300, 0, 0, 0, 0, 0);
  mobj_t& saw = s_mobj[add(289, 0, -900, -1000, 0, 0, 0, 0, 1500)];
  saw.state = 4, saw.misc1 = 1, saw.misc4 = -1, saw.fmisc3 = 0.58f;
  mobj_t& zapper = s_mobj[add(291, 1, 400, -700, -150, -400, -700, -150, 1500)];
  zapper.state = 5, zapper.tx = -400, zapper.ty = -700, zapper.tz = -150, zapper.misc4 = -1, zapper.fmisc2 = 1;
  mobj_t& zap = s_mobj[add(292, 40, 0, -600, -100, 0, 2, 3, 20)];
  zap.tx = 300, zap.ty = -600, zap.tz = -100;
  add(293, 0, 1200, -1200, -600, 0, 0, 0, 0);
  add(294, 0, 100, -800, -100, 0, 0, 0, 0);
  add(295, 0, 0, -200, 0, 0, 0, 0, 0);
  const i32 block = add(50, 24, 0, -1500, 0, 300, 60, 400, 0);
  mobj_t& bunker = s_mobj[add(265, -1, 600, -1400, 0, 0, 0, 0, 1)];
  bunker.state = 3, bunker.misc1 = -1, bunker.misc2 = block, bunker.misc3 = 1, bunker.misc5 = 12;
  bunker.tx = 10, bunker.ty = 25;
  add(378, 5, -600, -1700, 0, 0, 0, 0, 0);
  s_mobj[add(310, 2, 600, -1400, 0, 0, 0, -80, 0)].fmisc2 = 0.5f;
  add(278, 0, 0, -300, -200, 0, 0, 0, 0);
  mobj_t& turret = s_mobj[add(306, 3, 800, -1300, -300, 0, 0, 40, 0)];
  turret.state = 2, turret.misc8 = 40, turret.misc6 = 178;
  add(307, 3, -800, -1200, 0, 100, 100, 0, 1);
  add(308, 274, 0, -1000, -200, 0, 4, 0, 0);
  add(309, 0, 200, -1000, -100, 0, 1, 0, 0);
  add(340, block, 0, 0, 0, 0, 0, 0, 0);
  write_seed(folder, "cave_bunkers_turrets");
  // Flyers, mines and the elevator ships: a strafing flyer falling, a waypoint
  // flyer and two mines on a follower, a ship sweeping over a stand-in host
  // with the laser's loop channel named, the manager waiting on its wave.
  reset_game();
  waypoints_reset();
  for (i32 i = 0; i < 4; ++i) {
    const f32 pos[3] = {0, -400.0f * (f32)i, -100}, bez[3] = {0, 0, 0};
    waypoint_define(i, 1, 0, 0.05f, pos, bez);
  }
  waypoint_set_define(0, 0, 3);
  const i32 rider = add(322, 0, 0, -900, -100, 0, 0, 0, 1);
  add(270, 2, 0, -900, -100, 8, 0, 0, (f32)rider);
  add(271, 10, 0, -900, -10, 8, 0, 0, (f32)rider);
  add(375, 10, 0, -900, -10, 8, 0, 0, (f32)rider);
  mobj_t& strafer = s_mobj[add(267, -1, 200, -1500, -300, 900, 0, 10, 2000)];
  strafer.state = 4, strafer.vz = 6;
  const i32 ring_host = add(20, 0, 0, -9000, 0, 0, 0, 0, 0);
  s_mobj[ring_host].tz = 1;
  mobj_t& ship = s_mobj[add(268, 10, 300, -600, -200, 0, 0, 0, 0)];
  ship.state = 3, ship.misc1 = ring_host, ship.misc2 = 10, ship.misc6 = 20, ship.misc7 = 100, ship.misc8 = 8;
  s_mobj[add(269, 0, 0, -500, 0, 0, 0, 0, (f32)ring_host)].state = 40;
  add(264, 0, 0, -700, 0, 0, 0, 0, 0);
  ss_flyer_laser_voice = 20;
  for (i32& h : ss_part_health) h = 5;
  write_seed(folder, "flyers_and_ships");

  // The industrial stage's fortifications: a gate on its group, the
  // teleporter gate arriving, a barrier, a building and a tower toppling.
  reset_game();
  const i32 gate_group = add(324, 0, 0, 0, 0, 0, 0, 0, 0);
  add(325, 0, (f32)gate_group, -2000, 0, 0, 0, 0, 0);
  s_mobj[add(284, 5, 0, -1500, 0, 600, 300, 100, 20)].tr = (f32)gate_group;
  mobj_t& teleporter = s_mobj[add(381, gate_group, 0, -1800, 0, 0, 0, 0, 0)];
  teleporter.state = 3, teleporter.fmisc2 = 0.5f;
  add(285, 3, 0, -1200, 0, 400, 200, 0, 0);
  add(286, 2, 2500, -1400, 0, 300, 200, 0, 0);
  mobj_t& radio_tower = s_mobj[add(287, 2, 1200, -1100, 0, 0, 0, 0, 0)];
  radio_tower.state = 3, radio_tower.misc6 = 1, radio_tower.tr = 0.02f, radio_tower.r = -0.5f;
  write_seed(folder, "security_gates");

  // The beach laying its rows, a tree, rocks, the sea, debris, chasm water,
  // the gun post, a bolt, a laser burst and its scorch, and a collider.
  reset_game();
  add(296, 0, 0, -200, 0, 0, 0, 0, 0);
  add(297, 0, 600, -700, 0, 0, 2, 0, 0);
  add(298, 1, -3500, -800, 0, 0, 0, 0, 1.5f);
  add(299, 1, 0, -500, 0, 0, 0, 0, 0);
  add(300, 1, 600, -700, -100, 0, 0, 0, 0);
  add(301, 12, 0, -300, 100, 0, 0, 0, 0);
  add(302, 0, 0, -1500, 0, 0, 0, 0, 0);
  add(303, 12, 0, -900, -100, 400, -1100, -100, 2);
  add(304, 0, 0, -500, -100, 0, -2500, 0, 0.1f);
  mobj_t& scorch = s_mobj[add(304, 0, 300, -500, -100, 300, -900, 0, 0.1f)];
  scorch.state = 3, scorch.misc6 = 100;
  add(305, 0, 0, -600, 0, 400, 100, 400, 0);
  write_seed(folder, "beach");

  // The eye fight mid-beam: the eye with its formation built over a few
  // frames, thrown eyes, a diving and a level-placed eye, and the ropes; then
  // the low phase with drops hanging and falling.
  reset_game();
  for (mcam_t& cam : s_mcam) cam.y = -40000;
  for (i32 v = 0; v < 2; ++v) s_trovak[v].y = -40300;
  const i32 eye = add(40, 0, 0, -41000, 0, 0, 0, 0, 0);
  for (i32 k = 0; k < 4; ++k) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  mobj_t& e = s_mobj[eye];
  e.state = 6, e.fmisc2 = 1, e.vz = 0.4f, e.vr = -42000, e.z = -700;
  ss_eye_wave_ids[3] = ss_eye_wave_ids[4] = 1;
  for (i32 j = 3; j < 5; ++j) {
    mobj_t& shot = s_mobj[add(47, 2 - j % 2, 200.0f * (f32)j - 600, -41000, -100, 3, 0, 0, 0)];
    shot.misc5 = eye, shot.misc2 = j, shot.tx = 0.23f;
  }
  add(46, 0, 0, 0, 0, 0, 0, 0, 0);
  add(48, 1, 100, -40800, -100, 2, 4, 0, 0.1f);
  ss_hit_ring_cooldown = 3;
  boss_sweep_t = 0.5f;
  write_seed(folder, "eye_beam");

  e.state = 7, e.fmisc3 = 500, e.z = -300;
  boss_timer = 1;
  add(49, 0, 0, 0, 0, 0, 0, 0, 0);
  mobj_t& falling = s_mobj[add(49, 0, 300, -40300, -400, 0, 0, 6, 0)];
  falling.state = 3;
  write_seed(folder, "eye_low_phase");

  // Trucks, worms and the bike bombs, 40 frames in: monster trucks with a
  // companion (one dormant behind its jump-in mark), both oil trucks (one
  // waiting), a desert worm and a moon worm on their curves (one with a
  // held axis), an asteroid in its fall, a fist rocket, a thrown bomb, a trap
  // and its shock ring.
  reset_game();
  ss_max_trucks = 3;
  add(224, 30, -300, -1500, 0, 0, 0, 0, 0);
  add(224, 30, 300, -2500, 0, 60, 5, 1.2f, -5000);
  add(226, 30, 0, -1800, 0, 0, 0, 0, 0);
  add(227, 30, -200, -1300, 0, 0, 0, 1.0f, 0);
  add(228, 30, 200, -3000, 0, 0, 0, 0, -400);
  s_mobj[add(63, 0, 300, -1200, 0, 40, 30, 0, 0)].tz = 300;
  s_mobj[add(65, 0, -400, -1600, 0, 50, 40, 25, 0)].tz = 260;
  add(247, 0, 0, -900, 0, 0, 0, 0, 0);
  add(251, 0, 0, 0, 0, 0, 0, 0, 0);
  add(9, 0, 0, -500, 0, 0, 0, 0, 0);
  add(10, 0, 100, -800, 0, 0, 2, 0, 0);
  for (i32 f = 0; f < 40; ++f) {
    mobj_update_all(mcam_active_index());
    s_game.frame += 1;
  }
  write_seed(folder, "trucks_worms_bombs");

  // Towers and hazards mid-scene: gun towers with their tracers in flight and
  // spent, one of them falling, a rocket tower with its door's paths and the
  // wall, each turret shot and trail, a homing mine, a skimmer, spokes and a
  // zapper.
  reset_game();
  add(185, 50, 700, -1500, 0, 0, 0, 0, 0);
  const i32 toppling = add(185, 0, -700, -1800, 0, -1, 0, 0, 0);
  s_mobj[toppling].vr = 0.02f;
  add(364, 3, 800, -2500, 0, 1, 0, 0, 0);
  add(368, 4, 0, -2000, 0, 0, 0, 0, 0);
  for (i32 type = 186; type <= 193; ++type) add(type, 0, 100, -1500, -300, 100, -900, -100, 0);
  add(0, 2, 0, -900, -40, 0, 0, 0, 0);
  add(184, 3, 0, -1200, -200, 0, 0, 0, 2000);
  add(183, 0, 0, -2500, -400, 0.02f, 0, 0, 0);
  add(196, 0, 0, -2000, 0, 300, 0.05f, 0, 0);
  for (i32 f = 0; f < 40; ++f) {
    if (f == 2) s_mobj[toppling].health = -1;
    mobj_update_all(0);
    s_game.frame += 1;
  }
  write_seed(folder, "towers_and_hazards");

  // The cockpit boss fight: mid-turn with the colossar's intro running,
  // mid-storm with the sword scene, mid-mash, and one with its counts, kind
  // and segment pilots out of range.
  const struct {
    i32 state, fight_state, count, done, kind, pilot;
    f32 sword_timer;
    i32 extra;
  } fights[] = {
      {4, 0, 4, 2, 0, 1, 0, 335}, {4, 128, 3, 3, 0, 0, 150, 336}, {26, 0, 5, 5, 3, 0, 210, 0},
      {11, 1, 99, 120, 9, 5, 199, 252},
      // The opponents' own moves: the eye monster's lunge, the general's
      // throw, the tinted general's feint, the dragon's missiles and its wait
      // for the sword.
      {14, 0, 3, 1, 0, 0, 0, 0}, {30, 0, 3, 1, 1, 0, 0, 0}, {22, 0, 3, 2, 2, 0, 0, 0},
      {32, 0, 4, 2, 3, 0, 0, 0}, {29, 0, 3, 3, 3, 0, 0, 0}};
  const char* const names[] = {"cockpit_fight_turn",      "cockpit_fight_storm",   "cockpit_fight_mash",
                               "cockpit_fight_damaged",   "cockpit_eye_lunge",     "cockpit_general_throw",
                               "cockpit_tinted_feint",    "cockpit_dragon_missiles", "cockpit_dragon_weakened"};
  for (i32 k = 0; k < 9; ++k) {
    reset_game();
    const i32 boss = add(22, 10, 1000, -900, 0, 0, 0, 0, 0);
    mobj_t& b = s_mobj[boss];
    b.state = fights[k].state, b.misc1 = fights[k].state, b.misc2 = -1, b.fmisc1 = 1;
    ss_boss_slot = boss;
    s_trovak[1].weapon = fights[k].count;
    s_trovak[3].fight_a = fights[k].done;
    s_trovak[5].fight_c = fights[k].kind;
    s_trovak[2].dodge = fights[k].fight_state;
    s_trovak[2].dodge_velocity = fights[k].sword_timer;
    s_trovak[2].next_fire = 30;
    ss_pilot_slot = fights[k].pilot;
    for (i32 i = 0; i < 6; ++i) kx_segment_pilot[i] = k == 3 ? 40 + i : i % 2;
    lstate[0] = 2, lfy[0] = -30;
    ss_sword_phase = k == 2 ? 2 : k == 8 ? 1 : 0;
    boss_angle_phase = 2;
    if (k >= 4) {
      b.misc6 = 40, b.fmisc2 = 0.5f, b.fmisc3 = 0.5f;
      b.tx = 400, b.ty = -500, b.tz = 1600;
      s_trovak[3].fight_b = k == 7 ? 1 : 0;  // the dragon's barrage
      kx_shots = k == 7 ? 3 : 0;
    }
    if (fights[k].extra) add(fights[k].extra, 0, 0, 1, 0, 0, 1, 0, 0);
    write_seed(folder, names[k]);
  }

  // The trovak-brannoc mid-slam with its waves alive, the older form
  // mid-throw in a double throw, the fire arm swinging; the clukka with its
  // runners, a shot, nuggets and a firewheel out, then pecking.
  const struct {
    const char* name;
    i32 type, state, countdown, leg, frames;
  } bosses[] = {{"brannoc_slam", 42, 5, 2 * 170 + 40, 0, 16}, {"brannoc_double_throw", 43, 6, 0, 2, 20},
                {"brannoc_fire_arm", 42, 7, 0, 0, 30},       {"clukka_runners", 44, 6, 1, 150, 60},
                {"clukka_pecking", 44, 7, 3, 0, 40}};
  for (const auto& row : bosses) {
    reset_game();
    for (mcam_t& cam : s_mcam) cam.y = -40000;
    for (i32 v = 0; v < 2; ++v) s_trovak[v].y = -40300;
    ss_xlimit_min = 0, ss_xlimit_max = 1600;
    const i32 boss = add(row.type, 0, 800, -41000, 0, 0, 0, 0, 0);
    for (i32 k = 0; k < 2; ++k) {
      mobj_update_all(0);
      s_game.frame += 1;
    }
    mobj_t& b = s_mobj[boss];
    b.state = row.state, b.vr = -41400, b.z = row.state == 5 ? 40 : -600, b.misc4 = row.countdown, b.misc8 = row.leg;
    b.fmisc2 = 1, b.fmisc3 = 900, b.tr = 0;
    if (row.type == 44) {
      add(171, 0, 0, -41000, 0, 0, 0, 0, 0);
      add(172, 2, 800, -40900, -240, 0, 0, 0, 0);
      add(173, 0, 600, -41200, 200, 0, 0, 0, 0);
      add(76, 0, 800, -41400, 700, 0, 0, 0, 0);
    }
    for (i32 k = 0; k < row.frames; ++k) {
      mobj_update_all(0);
      s_game.frame += 1;
    }
    write_seed(folder, row.name);
  }

  // The cockpit bosses' projectiles on the eye, fireball and missile stages:
  // ring eyes gathering beside ones charging, fast eyes and the boss's shots
  // in their lanes with their smoke, one shot in the dodge practice, and the
  // boss's record set for the shots' damage sequence.
  const i32 stages[] = {19, 29, 31};
  const char* const stage_names[] = {"eye_projectiles_blinkor", "eye_projectiles_brannoc", "eye_projectiles_serrakar"};
  for (i32 k = 0; k < 3; ++k) {
    reset_game();
    ss_level_index = stages[k];
    boss_sweep_t = 1000;
    for (mcam_t& c : s_mcam) c.x = 1000;
    s_trovak[0].x = 1000;
    ss_boss_track = 1000, ss_boss_y = -1580;
    const i32 boss = add(22, 10, 1000, -1700, 0, 0, 0, 0, 0);
    s_mobj[boss].state = 4, s_mobj[boss].misc1 = 4, s_mobj[boss].misc2 = -1, s_mobj[boss].fmisc1 = 1;
    ss_boss_slot = boss;
    for (i32 e = 0; e < 5; ++e) add(24, 0, 1000, -1570, -450, 0, 0, 0, 0);
    for (i32 lane = 0; lane < 3; ++lane) {
      add(26, 0, 400 + 600 * (f32)lane, -1580, -450, 0, 0, 0, 0);
      add(25, 0, 400 + 600 * (f32)lane, -1690, -540, 0, 0, 0, 0);
    }
    s_trovak[9].fight_b = k == 1 ? 2 : 0;  // the dodge practice on the fireball stage
    for (i32 f = 0; f < 50; ++f) {
      if (f == 20) {
        for (i32 e = 0; e < 5; ++e) add(24, 0, 1000, -1570, -450, 0, 0, 0, 0);
      }
      mobj_update_all(0);
      s_game.frame += 1;
    }
    write_seed(folder, stage_names[k]);
  }

  // A duel's decorations mid-flight: trails of two poses and outlines beside
  // a boss, floaters on their springs, eyes gathering, the eye monster's
  // small eyes flying in and out with slime, and the vexora's tail and a bead.
  reset_game();
  const i32 duel_boss = add(182, 0, 0, -2500, -300, 0, 0, 0, 0);
  s_mobj[duel_boss].state = 5;
  ss_boss_slot = duel_boss;
  boss_recoil_x = 0, boss_recoil_y = -2500, ss_shot_vz = -300;
  kx_boss_sprite_bank = ss_sprite_bank, kx_boss_sprite = 3;
  for (i32 f = 0; f < 30; ++f) {
    if (f % 5 == 0) {
      kx_boss_sprite = f / 5;
      add(28, f % 2, 0, -1500, -200, 0, 0, 0, 0);
      add(29, 1, 0, -900, -200, 0, 0, 0, 0);
      add(31, 0, (f32)f * 10, -2000, -300, 0, 0, 0, 0);
      add(102, 0, 0, 0, 0, 0, 0, 0, 0);
      add(103, 0, 0, 0, 0, 0, 0, 0, 0);
      add(104, 0, 0, -1000, -100, 0, 0, 0, 0);
    }
    if (f == 0) {
      for (i32 k = 0; k < 3; ++k) add(30, 0, 0, 0, 0, 0, 0, 0, 0);
      add(98, 0, 0, 0, 0, 0, 0, 0, 0);
      add(99, 0, 20, -1000, -50, 0, 0, 0, 0);
    }
    mobj_update_all(0);
    s_game.frame += 1;
  }
  write_seed(folder, "duel_decorations");

  // The flying brannoc: the fight mid-drag with its loop channel, gouges,
  // flames and rocks behind it and the loopback armed; the fly-by about to
  // throw its slash's shot; and a fight with its mode, counters, pick and
  // loop channel out of range.
  reset_game();
  ss_xlimit_min = -1500, ss_xlimit_max = 1500;
  for (mcam_t& cam : s_mcam) cam.y = -63000, cam.x = 0;
  for (i32 v = 0; v < 2; ++v) s_trovak[v].y = -63300;
  const i32 brannoc = add(244, 1, 0, -63100, 0, 0, 0, 0, 0);
  for (i32 f = 0; f < 40; ++f) {
    if (f == 2) {
      mobj_t& b = s_mobj[brannoc];
      b.misc2 = 10, b.misc5 = 300, b.vz = 2.2f;  // the drag, 300 frames in
    }
    mobj_update_all(0);
    s_game.frame += 1;
  }
  write_seed(folder, "flying_brannoc_drag");
  {
    mobj_t& b = s_mobj[brannoc];
    b.state = 2, b.misc2 = 4, b.misc1 = 2, b.misc6 = 26, b.misc7 = 1, b.color = 0x0000FF00u, b.vx = -1;
    write_seed(folder, "flying_brannoc_flyby_slash");
    b.state = 22, b.misc2 = 77, b.misc1 = -3, b.misc3 = -4, b.misc4 = -2147483647 - 1;
    b.misc5 = b.misc6 = b.misc7 = 2147483647, b.vx = 1e30f, b.fmisc3 = NAN, b.fmisc1 = 0, b.health = -5;
    write_seed(folder, "flying_brannoc_damaged");
  }

  // The serrakar fight: the machine weakened after its warrior's shield
  // broke, with its rocks, a volley's missiles, tail blasts, sparks and an
  // afterimage out; then the same with the rock slots naming foreign and
  // freed records and the shield flash past its range.
  reset_game();
  ss_level_index = 21;
  ss_draw_distance = 6000;
  for (mcam_t& cam : s_mcam) cam.y = 23400, cam.x = 0;
  for (i32 v = 0; v < 2; ++v) s_trovak[v].active = 1, s_trovak[v].y = 23000, s_trovak[v].x = 800;
  const i32 serrakar = add(163, 0, 800, 22000, 0, 0, 0, 0, 0);
  s_mobj[serrakar].tx = 800, s_mobj[serrakar].ty = 22000, s_mobj[serrakar].tz = -300;
  for (i32 f = 0; f < 3; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  ss_player_aux[0] = 1;
  {
    mobj_t& m = s_mobj[serrakar];
    m.vr = 0, m.tr = 300, m.misc2 = 8;
    for (i32 n = -3; n <= 7; n += 5) add(162, n, 600, 22010, -700, 0, 0, 0, 0);
    add(165, 0, 877, 22005, -461, 1200, 23005, 0, 0);
    add(132, 0, 795, 22001, -325, 0, 0, 0, 0);
    add(133, 0, 800, 22000, 0, 900, 1300, 1900, 1900);
  }
  for (i32 f = 0; f < 4; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  write_seed(folder, "serrakar_weakened");
  ss_part_health[0] = add(297, 0, 0, -9000, 0, 0, 0, 0, 0);
  ss_part_health[1] = 2999, ss_part_health[2] = -7, ss_part_health[11] = 2147483647;
  s_mobj[serrakar].misc4 = 2999, s_mobj[serrakar].misc1 = -3, s_mobj[serrakar].misc6 = 2147483647;
  write_seed(folder, "serrakar_damaged");

  // The crystal carrier lifting its bin (the vehicles driving on under it),
  // beside a lift bridge whose group is gone and an animated node looping.
  reset_game();
  ss_xlimit_min = -1500, ss_xlimit_max = 1500;
  const i32 crystal_bin = add(137, 0, 0, -2000, 0, 0, 0, 0, 0);
  const i32 lifter = add(136, 0, 0, 100, -800, 0, 0, 0, (f32)crystal_bin);
  add(348, 0, 0, -2500, 0, 5000, 0, 0, 0);
  mobj_t& node = s_mobj[add(208, 0, 0, -1500, 0, 20, 40, 3, 0)];
  node.misc2 = 1, node.misc5 = 10, node.tx = node.ty = 80, node.tr = 0.1f, node.color = 0xFFFFFFFFu;
  for (i32 f = 0; f < 600 && !(s_mobj[lifter].state == 4 && s_mobj[lifter].z < -700); ++f) {
    for (i32 v = 0; v < 2; ++v) s_trovak[v].y -= 8;
    for (mcam_t& cam : s_mcam) cam.y = s_trovak[0].y + 300;
    mobj_update_all(0);
    s_game.frame += 1;
  }
  if (s_mobj[lifter].state != 4) abort();  // the seed is of a lifting carrier
  write_seed(folder, "crystal_carrier_lifting");

  // The underground base turning in its hall: landed and fighting, one
  // node's arm flying apart, its targets, prompt, carry and a flyer alive.
  reset_game();
  ss_xlimit_min = 0, ss_xlimit_max = 1600;
  for (mcam_t& cam : s_mcam) cam.y = -20000, cam.x = 0;
  for (i32 v = 0; v < 2; ++v) s_trovak[v].y = -22320, s_trovak[v].x = 700 + 200 * (f32)v;
  // With no player in play the front counts as 100 ahead of the camera: the door opens at once.
  const i32 ubase = add(327, 0, 800, -20800, 0, 0, 0, 0, 0);
  for (i32 v = 0; v < 2; ++v) s_trovak[v].y = -20300;  // on the platform for the set-up
  mobj_update_all(0);  // the set-up, the door and its children
  for (i32 v = 0; v < 2; ++v) s_trovak[v].y = -22320;
  {
    mobj_t& b = s_mobj[ubase];
    b.tz = 1, b.z = -9720, b.misc2 = 2;
    ss_y_stop = -22330;
  }
  add(328, ubase, 0, 0, 0, 200, -300, -100, 0);
  for (i32 f = 0; f < 40; ++f) {
    s_mobj[ubase].r += 5;
    if (f == 20) ss_part_health[3] = -1;
    mobj_update_all(0);
    s_game.frame += 1;
  }
  write_seed(folder, "underground_base_turning");

  // The harvester mid-leap with its legs, rotor and lock-on points, then
  // walking with its arms gone and the crystal's laser sweeping.
  reset_game();
  ss_xlimit_min = -1500, ss_xlimit_max = 1500;
  for (mcam_t& cam : s_mcam) cam.y = -40000, cam.x = 0;
  for (i32 v = 0; v < 2; ++v) s_trovak[v].y = -40300;
  const i32 harvester = add(313, 5, 0, -41000, 0, 0, 0, 0, 0);
  for (i32 f = 0; f < 2000 && !(s_mobj[harvester].state == 5 && s_mobj[harvester].fmisc3 > 0.3f); ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  write_seed(folder, "harvester_leap");
  for (i32 f = 0; f < 2000 && s_mobj[harvester].state != 3; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  for (i32 k = 0; k < 5; ++k) ss_part_health[k] = -1;
  for (i32 f = 0; f < 60; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  write_seed(folder, "harvester_laser");

  // The motorbike city's convoy with its carriers on the road, and its chase
  // with the crab taxi out racing the bikes, each ridden forward.
  struct bike_run_t {
    const char* name;
    i32 type;    // the convoy's manager or the chase's starter
    i32 out;     // the type on the road by the seed's frame
    u32 frames;
  };
  for (const bike_run_t& run : {bike_run_t{"convoy_carriers", 219, 216, 400}, bike_run_t{"chase_taxi", 7, 8, 700}}) {
    reset_game();
    ss_player_type = 5;
    ss_xlimit_min = -600, ss_xlimit_max = 600;
    add(run.type, 0, 1, -1800, 0, 0, -2000, 0, 0);
    for (u32 f = 0; f < run.frames; ++f) {
      for (i32 v = 0; v < 2; ++v) s_trovak[v].y -= 10;
      for (mcam_t& cam : s_mcam) cam.y = s_trovak[0].y + 300;
      mobj_update_all(0);
      s_game.frame += 1;
    }
    if (mobj_type_count(run.out) == 0) abort();  // the seed is of a road with its convoy or chase out
    write_seed(folder, run.name);
  }

  // The intermissions mid-sequence: the battle-machine run past its
  // breakaway among its rocks and speed lines, the transformation with its
  // rings spreading before the boss it hands over to, and the sword
  // sequence; then the run with its progress and counters damaged.
  reset_game();
  const i32 machines = add(334, 0, 0, -3000, -100, 0, 0, 0, 0);
  for (i32 f = 0; f < 240; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  write_seed(folder, "intermission_run");
  {
    mobj_t& m = s_mobj[machines];
    m.fmisc3 = NAN, m.fmisc2 = 1e30f, m.misc7 = -2147483647 - 1, m.tr = -1e30f;
    write_seed(folder, "intermission_run_damaged");
  }
  reset_game();
  const i32 fight_boss = add(22, 10, 1000, -1700, 0, 0, 0, 0, 0);
  ss_boss_slot = fight_boss;
  add(335, 0, 0, 0, 0, 0, 0, 0, 0);
  add(336, 0, 0, 0, 0, 0, 0, 0, 0);
  for (i32 f = 0; f < 420; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  write_seed(folder, "intermission_transform_sword");

  // The cockpit duels mid-fight: each boss played from its first frame
  // through the fly-in into its stand-off with fist impacts at its front, the
  // general with its eyes thrown; and a boss_init waiting on a kind of 1.5.
  const i32 duels[] = {23, 94, 95, 97};
  const char* const duel_names[] = {"duel_general_animated", "duel_general", "duel_serrakar", "duel_vexora"};
  for (i32 k = 0; k < 4; ++k) {
    reset_game();
    ss_level_index = k == 3 ? 30 : 29;
    add(duels[k], 0, 0, -1300, 0, 0, 0, 0, 0);
    add(21, 0, 0, -2400, 0, 0, 0, 1.5f, 0);
    for (i32 f = 0; f < 700; ++f) {
      s_trovak[0].y -= ss_fp_force_up > 0 ? 1.5f : 0;  // the robot walks when the boss asks
      if (f % 9 == 0) bullet_fire(BULLET_SIGNAL, 0, boss_recoil_x, boss_recoil_y, -500, 0, 0, 0, 0.05f, -1);
      mobj_update_all(0);
      s_game.frame += 1;
    }
    write_seed(folder, duel_names[k]);
  }

  // The coaster ride mid-ride: the controller with its balloon grells, fireworks and pies in the air.
  reset_game();
  ss_player_type = 6;
  ss_level_index = 28;
  add(87, 0, 0, 0, 0, 0, 0, 0, 0);
  for (i32 f = 0; f < 400; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  if (mobj_type_count(92) == 0) abort();  // the seed is of a ride with its balloons
  write_seed(folder, "coaster_ride");

  // The moonshot mid-flight with six rockets, and the moon behind the credits with its iris closing.
  reset_game();
  s_game.num_unlocked_vigilors = 6;
  const i32 moonshot = add(343, 0, 840, -1200, -240, 0, 0, 0, 0);
  for (i32 f = 0; f < 260; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  if (s_mobj[moonshot].state != 3) abort();  // the seed is of a flight
  write_seed(folder, "moonshot_flight");
  reset_game();
  for (mcam_t& c : s_mcam) c.y = 32100;
  add(358, 0, 0, 30000, -1500, 0, 0, 0, 8);
  add(143, 300, 0, -800, -400, 0, 0, 0, 0);
  add(56, 0, 0, -600, 0, 0, 0, 0, 0);
  // The hero select mid-choice, two players in slots on two heroes with the
  // map's monitor beside them; and the level-select map drawing its paths.
  reset_game();
  ss_player_type = 6;
  ss_level_index = 5;
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_players[1].device = 0;
  s_player_count = 2;
  add(18, 0, 0, 0, 0, 0, 0, 0, 0);
  add(243, 0, 800, 4850, 0, 800, 4850, 0, 0);
  for (i32 f = 0; f < 90; ++f) {
    if (f == 1) s_trovak[1].x = 0;
    mobj_update_all(0);
    s_game.frame += 1;
  }
  write_seed(folder, "hero_select");
  reset_game();
  ss_player_type = 6;
  ss_level_index = 11;
  s_game.progress = 22;
  s_player_count = 1;
  const f32 node_x[5] = {240, 240, 240, 140, 340}, node_y[5] = {135, 70, 200, 135, 135};
  const i32 links[5][4] = {{1, 2, 3, 4}, {-1, 0, -1, -1}, {0, -1, -1, -1}, {-1, -1, -1, 0}, {-1, -1, 0, -1}};
  for (i32 j = 0; j < 5; ++j) {
    s_map_nodes[j] = map_node_t{node_x[j], node_y[j], links[j][0], links[j][1], links[j][2], links[j][3], 0};
  }
  add(18, 0, 0, 0, 0, 0, 0, 0, 1);
  add(243, 0, 800, 4850, 0, 800, 4850, 0, 1);
  for (i32 f = 0; f < 200; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  write_seed(folder, "moon_iris_cameo_flame");
  // The cockpit tutorial beside the general in each practice and in the hint
  // after a hit, with its flourish and a mission text waiting for its point;
  // then the same with its counts, timers, pops and dodge count out of range.
  const i32 practices[] = {2, 3, 4, 7, 2};
  const char* const practice_names[] = {"tutorial_punches", "tutorial_shots", "tutorial_lunges", "tutorial_hit_hint",
                                        "tutorial_damaged"};
  for (i32 k = 0; k < 5; ++k) {
    reset_game();
    ss_player_type = 7;
    const i32 boss = add(22, 10, 1000, -900, 0, 0, 0, 0, 0);
    s_mobj[boss].state = 4, s_mobj[boss].misc1 = 4, s_mobj[boss].misc2 = -1;
    ss_boss_slot = boss;
    kx_boss_kind() = 1;
    kx_tutorial_step() = practices[k] - 1 < 4 ? practices[k] - 1 : 4;
    const i32 tutorial = add(356, 0, 0, 0, 0, 0, 0, 0, 0);
    mobj_t& m = s_mobj[tutorial];
    m.state = practices[k], m.misc1 = practices[k] - 1, m.misc5 = 2, m.misc6 = 1, m.misc8 = 30, m.vr = 0.5f;
    add(115, 0, 240, 90, 0, 0, 0, 0, 0);
    add(142, 1, 30, -2000, 0, 0, 0, 0, 300);
    for (i32 f = 0; f < 40; ++f) {
      mobj_update_all(0);
      s_game.frame += 1;
    }
    if (k == 4) {
      m.misc5 = m.misc6 = m.misc7 = 2147483647, m.misc8 = -2147483647 - 1, m.fmisc2 = m.vr = NAN;
      kx_tutorial_count = 2147483647;
      kx_dodge_counted = 1;
    }
    write_seed(folder, practice_names[k]);
  }
  write_seed(folder, "level_select_map");
  players_reset();
  s_game.progress = 0;
  // The headquarters mid-flight after the enter command's cue, its brainless
  // copy, and the palace's titles under the moving camera.
  reset_game();
  add(17, 0, 0, 0, 0, 0, 0, 0, 0);
  add(237, 0, 0, 0, 0, 0, 0, 0, 0);
  add(355, 0, 0, 0, 0, 0, 0, 0, 0);
  add(231, 0, 0, -1200, -500, 0, 0, 0, 0);
  for (i32 f = 0; f < 40; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  if (mobj_type_count(237) == 0) abort();
  write_seed(folder, "headquarters_flight");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fx_pools_init();  // the older lightning builds its bursts into the effect pools, as in the game
  const char* seeds = getenv("ORRIN_FUZZ_WRITE_SEEDS");
  if (seeds) {
    write_seeds(seeds);
    exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size > (size_t)STATE_STREAM_LIMIT) return 0;
  reset_game();
  std::vector<u8> copy(data, data + size);
  state_stream_t check = state_stream_reader(copy.data(), (i32)copy.size());
  check.mode = STATE_CHECK;
  super_scaler_serialize(&check);
  if (check.overflow || check.position != (i32)copy.size()) return 0;
  state_stream_t read = state_stream_reader(copy.data(), (i32)copy.size());
  super_scaler_serialize(&read);
  if (read.overflow) abort();  // the check pass took it
  for (i32 f = 0; f < FRAMES; ++f) {
    mobj_update_all(mcam_active_index());
    s_game.frame += 1;
  }
  return 0;
}
