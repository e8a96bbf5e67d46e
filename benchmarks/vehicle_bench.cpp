// The vehicle mode's section of the whole-state stream with empty pools and
// with full ones (3000 objects, 5000 projectiles, 2000 waypoints, 200 sets):
// its write, its check pass, its read and MurmurHash3 of it, beside a memcpy
// of the same bytes; the section's size is printed as the "bytes" counter.
// Then 50 clears and 50 spawns with every pool full, as a frame of heavy
// churn would make them. Then the projection per point, the scenery draw pass
// over 100,000 active records of which 10,000 are in view, the refresh sweep
// over the whole inactive list, and 30,000 permanent stores in a row into
// empty lists as a level start makes them. Then the level starts of the
// forest and the two city levels, the restart's clear of a full object pool,
// the frame's prologue over 100,000 active scenery records (10,000 in view)
// and 3000 objects, six battle machines' own pass with capped dodge trails
// and grace overlays, and one tick of the city level's rewind in mode 18. Then,
// in the running game, a level script that stores 30,000 scenery sprites and
// spawns 1,000 objects, loaded whole, and a 64-node model with 192 animation
// channels drawn 20 times in a frame. Then the projectiles: the hit test of
// 3000 and of 300 boxes, all missing, against a full pool (400 shots, 12 beams
// past 0.6, 4,588 effects); 300 boxes against 5000 live shots beside a bare
// loop of the three compares per pair; the pass over 5000 live mixed effects;
// and firing into 4,999 live. Then the motorbikes' pass on the city level
// with six bikes at their worst beside 4,900 live projectiles, and the four
// end phases during a fly-over. Then the cockpit phase of the pilot fight,
// with the fists and with the power sword out (hand, arm, five spark bursts
// built, six quads). Last, the object loop, and the effects at their peak;
// then the track course (200 blocks, 20 ramps, 30 rocks and six vehicles
// driving through them) in one object pass, and a pit's first frame cutting
// the scenery of both full lists (2 x 100,000 records); and the sea, the
// beach surf and ten mist banks; six gun bunkers, eight wall turrets, a
// zapper, an excavator and ten crystals under 500 live shots; flyers, mines,
// ships, fortifications and the beach; the industrial, cave and beach enemies
// at once; the eye fight's busiest frame; six worms with four trucks; a
// row of gun towers spraying tracers with mines and skimmers among six
// vehicles; the convoy at its worst; the clukka's slam frame over 100,000
// scenery records; a cockpit fight's frame at the height of a barrage; and
// the whole industrial stretch: towers, rocket grells, sliding spikes,
// pickups and craters.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <vector>

#include "../tests/game/vehicle/model_fixture.h"
#include "bench_memcpy.h"
#include "core/hash.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "harness.h"
#include "players/players.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "render2d/render_list.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/state_sections.h"
#include "state/state_stream.h"
#include "vehicle/bullets.h"
#include "fx/fx_bursts.h"
#include "vehicle/frame_phases.h"
#include "vehicle/gltf_model.h"
#include "vehicle/level_control.h"
#include "vehicle/level_script.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"
#include "vehicle/waypoints.h"
#include "vehicle_objects/object_kit.h"

namespace {

void fill_pools() {
  vehicle_state_init();
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) mobj_spawn(i % MOBJ_TYPE_COUNT, i, (f32)i, -(f32)i, 0, 1, 2, 3, 0.5f);
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) {
    s_bullets[i] = bullet_t{1, i % BULLET_TYPE_COUNT, i, 1, 2, 3, 4, 5, 6, (f32)(i % MOBJ_CAPACITY), 1, i % 6, -1, -1, 0};
  }
  ss_last_bullet = BULLET_CAPACITY - 1;
  const f32 pos[3] = {1, 2, 3}, bez[3] = {0, 4, 0};
  for (i32 i = 0; i < WAYPOINT_CAPACITY; ++i) waypoint_define(i, 0, i, 1.0f, pos, bez);
  for (i32 i = 0; i < WAYPOINT_SET_CAPACITY; ++i) waypoint_set_define(i, i * 10, i * 10 + 9);
}

// The state for the benchmark's argument: 0 empty pools, 1 full ones; the section it writes.
std::vector<u8> section_for(i64 full) {
  if (full) {
    fill_pools();
  } else {
    vehicle_state_init();
  }
  static std::vector<u8> buffer(1 << 20);
  state_stream_t s = state_stream_writer(buffer.data(), (i32)buffer.size());
  super_scaler_serialize(&s);
  if (s.overflow) abort();
  return std::vector<u8>(buffer.begin(), buffer.begin() + s.position);
}

void BM_VehicleSectionWrite(benchmark::State& state) {
  const std::vector<u8> bytes = section_for(state.range(0));
  std::vector<u8> out(1 << 20);
  for (auto _ : state) {
    state_stream_t s = state_stream_writer(out.data(), (i32)out.size());
    super_scaler_serialize(&s);
    benchmark::DoNotOptimize(s.position);
  }
  state.counters["bytes"] = (f64)bytes.size();
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_VehicleSectionWrite)->Arg(0)->Arg(1);

void BM_VehicleSectionCheck(benchmark::State& state) {
  std::vector<u8> bytes = section_for(state.range(0));
  for (auto _ : state) {
    state_stream_t s = state_stream_reader(bytes.data(), (i32)bytes.size());
    s.mode = STATE_CHECK;
    super_scaler_serialize(&s);
    if (s.overflow) abort();
  }
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_VehicleSectionCheck)->Arg(0)->Arg(1);

void BM_VehicleSectionRead(benchmark::State& state) {
  std::vector<u8> bytes = section_for(state.range(0));
  for (auto _ : state) {
    state_stream_t s = state_stream_reader(bytes.data(), (i32)bytes.size());
    super_scaler_serialize(&s);
    if (s.overflow) abort();
  }
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_VehicleSectionRead)->Arg(0)->Arg(1);

void BM_VehicleSectionHash(benchmark::State& state) {
  const std::vector<u8> bytes = section_for(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(hash_bytes(0, bytes.data(), (u32)bytes.size()));
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
}
BENCHMARK(BM_VehicleSectionHash)->Arg(0)->Arg(1);

void BM_VehicleSectionMemcpy(benchmark::State& state) { bench_memcpy_aligned(state, section_for(state.range(0))); }
BENCHMARK(BM_VehicleSectionMemcpy)->Arg(0)->Arg(1);

// 50 objects spread over the full pool cleared (each detaching its missiles
// and trackers over the full tables), then 50 spawns refilling them.
void BM_VehicleFiftyClearsAndSpawnsAtFullPools(benchmark::State& state) {
  fill_pools();
  for (auto _ : state) {
    for (i32 i = 0; i < 50; ++i) mobj_clear(i * 59 + 7);
    for (i32 i = 0; i < 50; ++i) benchmark::DoNotOptimize(mobj_spawn(40, 1, 0, 0, 0, 0, 0, 0, 0));
  }
}
BENCHMARK(BM_VehicleFiftyClearsAndSpawnsAtFullPools)->Unit(benchmark::kMicrosecond);

// The game started (for the mode's sprite bank), the mode's state and scenery
// at their start, camera 0 at the origin with the level start's pitch.
bool scene_start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) return false;
  vehicle_state_init();
  scenery_init();
  s_mcam[0].pitch = -135;
  s_mcam[0].twist = 0.2f;
  s_mcam[0].hbend = 30;
  ss_draw_distance = 4000;
  ss_fog_scale = 1;
  ss_scenery_subpixel = 1;
  return true;
}

i32 scene_sprite() { return (i32)sprite_bank_find(ss_sprite_bank, "colossar_square"); }

void BM_VehicleProject(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  ss_ground_offset = 600, ss_wave_half_length = 300, ss_wave_amplitude = -40;
  f32 points[1024][3];
  for (i32 i = 0; i < 1024; ++i) {
    points[i][0] = (f32)(i % 37) * 20 - 360, points[i][1] = -(f32)i * 3.9f - 1, points[i][2] = (f32)(i % 5) * -10;
  }
  for (auto _ : state) {
    for (const auto& p : points) benchmark::DoNotOptimize(mcam_project(0, p[0], p[1], p[2], 0.1f));
  }
  state.SetItemsProcessed((i64)state.iterations() * 1024);
}
BENCHMARK(BM_VehicleProject);

void BM_VehicleSceneryDrawPass(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  const i32 sprite = scene_sprite();
  for (i32 i = 0; i < MSPRITE_CAPACITY; ++i) {
    const bool in_view = i % 10 == 0;
    const f32 y = in_view ? -1 - (f32)(i / 10) * 0.39f : 1 + (f32)(i % 499);  // the rest behind, within range
    ss_draw_scaled_sprite(ss_sprite_bank, sprite, 0, 0, (f32)(i % 41) * 25 - 500, y, 0, 8, 16, 16, 16, 0xFFFFFFFFu,
                          SS_EFFECT_FOG, 0, 0, 0);
  }
  render_list_t* queue = render_queue_get(4);
  for (auto _ : state) {
    render_list_clear(queue);
    msprite_draw_all(0);
  }
  state.counters["listed"] = ss_msprite_listed;
  state.counters["drawn"] = ss_msprite_drawn;
  render_list_clear(queue);
  scenery_init();
}
BENCHMARK(BM_VehicleSceneryDrawPass)->Unit(benchmark::kMillisecond);

void BM_VehicleSceneryRefresh(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  // Half the inactive list parked far ahead, none of it due.
  for (i32 i = 0; i < MSPRITE_SWEEP_END; i += 2) {
    s_msprite_inactive[i] = msprite_t{1, 0, 5, 0, 13, 0, 0, -50000 - (f32)i, 0, 8, 8, 16, 16, 0, 0, 0xFFFFFFFFu, 0, 0};
  }
  for (auto _ : state) ss_rewind_refresh_scenery();
  state.counters["parked"] = ss_msprite_inactive_total;
  scenery_init();
}
BENCHMARK(BM_VehicleSceneryRefresh)->Unit(benchmark::kMicrosecond);

void BM_VehicleThirtyThousandStores(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  const i32 sprite = scene_sprite();
  for (auto _ : state) {
    state.PauseTiming();
    msprite_lists_reset();
    state.ResumeTiming();
    for (i32 i = 0; i < 30000; ++i) {
      ss_draw_scaled_sprite(ss_sprite_bank, sprite, 0, 0, (f32)(i % 41) * 25 - 500, -(f32)i * 0.13f, 0, 8, 16, 16, 16,
                            0xFFFFFFFFu, SS_EFFECT_FOG, 0, 0, 0);
    }
  }
  state.counters["last"] = ss_msprite_last;
  scenery_init();
}
BENCHMARK(BM_VehicleThirtyThousandStores)->Unit(benchmark::kMillisecond);

// A level start with one player, from one random state each time: 0 the
// forest, 1 and 4 the city levels; the scenery it stores as "stored".
void BM_VehicleLevelStart(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  const i32 level = (i32)state.range(0);
  s_players[0].joined = 1;
  for (auto _ : state) {
    state.PauseTiming();
    scenery_init();
    s_game.rng_state = 0x5EEDu;
    state.ResumeTiming();
    super_scaler_start_level(level);
  }
  i32 stored = 0;
  for (const msprite_t& m : s_msprite_active) stored += m.state != 0;
  for (const msprite_t& m : s_msprite_inactive) stored += m.state != 0;
  state.counters["stored"] = stored;
  s_players[0].joined = 0;
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleLevelStart)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The restart's clear of all 3000 objects with 5000 projectiles aimed into the pool.
void BM_VehicleRestartClearAtFullPools(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fill_pools();
    for (bullet_t& b : s_bullets) b.type = BULLET_TYPE_HOMING_MISSILE;
    state.ResumeTiming();
    mobj_clear_all();
  }
  vehicle_state_init();
}
BENCHMARK(BM_VehicleRestartClearAtFullPools)->Unit(benchmark::kMicrosecond);

// The frame with every phase after the prologue a stand-in: the background,
// the scenery pass over 100,000 active records (10,000 in view) and the
// object update over 3000 objects.
void BM_VehicleFramePrologue(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  const i32 sprite = scene_sprite();
  for (i32 i = 0; i < MSPRITE_CAPACITY; ++i) {
    const bool in_view = i % 10 == 0;
    const f32 y = in_view ? -1 - (f32)(i / 10) * 0.39f : 1 + (f32)(i % 499);
    ss_draw_scaled_sprite(ss_sprite_bank, sprite, 0, 0, (f32)(i % 41) * 25 - 500, y, 0, 8, 16, 16, 16, 0xFFFFFFFFu,
                          SS_EFFECT_FOG, 0, 0, 0);
  }
  for (i32 i = 0; i < MOBJ_CAPACITY; ++i) mobj_spawn(40, 1, 0, -(f32)i, 0, 0, 0, 0, 0);
  render_list_t* queue = render_queue_get(4);
  for (auto _ : state) {
    render_list_clear(queue);
    super_scaler_frame();
  }
  state.counters["drawn"] = ss_msprite_drawn;
  state.counters["objects"] = ss_live_count;
  render_list_clear(queue);
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleFramePrologue)->Unit(benchmark::kMillisecond);

// The frame's phases from the level control to the cameras at their worst:
// six battle machines spread wider than 490 steering, jumping and firing, far
// enough right of the camera that the group camera's screen fit runs all 50
// of its passes.
void BM_VehicleMovementAndCameras(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  ss_player_type = 1;
  ss_xlimit_min = -4000, ss_xlimit_max = 4000;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    s_players[i].joined = 1;
    s_players[i].health = 100;
    s_players[i].held[PLAYER_ACTION_LEFT] = i % 2 == 0;
    s_players[i].held_left_any = i % 2 == 0;
    s_players[i].held_right_any = i % 2 == 1;
    s_players[i].held[PLAYER_ACTION_A] = 1;
    s_players[i].held[PLAYER_ACTION_X] = 1;
  }
  trovak_t start[TROVAK_SLOTS] = {};
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    start[i].active = 1;
    start[i].type = i == 3 ? 0 : i;
    start[i].x = 1500 + 180 * (f32)i;
    start[i].y = -300 - 40 * (f32)i;
  }
  const mcam_t camera = s_mcam[0];
  i32 steer[TROVAK_SLOTS];
  for (auto _ : state) {
    memcpy(s_trovak, start, sizeof start);
    s_mcam[0] = camera;
    ss_level_control();
    ss_vehicle_input(steer);
    ss_camera_placement();
    benchmark::DoNotOptimize(ss_camera_follow());
  }
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) s_players[i] = player_t{};
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleMovementAndCameras)->Unit(benchmark::kMicrosecond);

// The battle machines' pass at its worst: six machines of the six colours
// leaning hard, each behind a dodge trail capped at 48 afterimages, in grace
// with the rainbow over it and the see-through copy, running fast enough to
// raise dust every tick.
void BM_VehicleSixMachinesWithTrailsAndOverlays(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  s_mcam[0].z = -160;
  ss_player_type = 1;
  trovak_t start[TROVAK_SLOTS] = {};
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    s_players[i].joined = 1;
    s_players[i].health = 100;
    s_players[i].colour = (u32)i;
    start[i].active = 1;
    start[i].type = i;
    start[i].x = (f32)(i * 160 - 400);
    start[i].y = -600;
    start[i].prev_y = -630;
    start[i].trail = 1;
    start[i].vx = 40;
    start[i].inv = 100;
  }
  render_list_t* queue = render_queue_get(4);
  s_game.frame = 1005;  // a tick whose blink shows the machine's own colours
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(s_trovak, start, sizeof start);
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) ss_trovak_tilt_v[i] = 30, ss_trovak_anim[i] = 0;
    for (i32 i = 0; i < 16; ++i) bullet_clear(i);
    render_list_clear(queue);
    state.ResumeTiming();
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) trovak_update_and_draw(i, 1);
  }
  state.counters["draws"] = (f64)queue->count;
  render_list_clear(queue);
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) s_players[i] = player_t{};
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleSixMachinesWithTrailsAndOverlays)->Unit(benchmark::kMicrosecond);

std::vector<u8> s_rewind_state_bytes;  // the whole state 400 ticks into the city level

// One tick of the city level in mode 18, 400 ticks in (argument 0), and one
// tick of a rewind there (1): the game frame with its restore four entries
// back and the forced push after it; a hundred ticks, which the ring of 400
// snapshots holds.
void BM_VehicleRewindTick(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  s_players[0].joined = 1;
  game_set_mode(GAME_MODE_VEHICLE, 3, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ss_freeze = 0;
  harness_ticks(400);
  const std::vector<u8> at_400 = harness_state_bytes();
  s_rewind_state_bytes = at_400;
  state.counters["bytes"] = (f64)at_400.size();
  const bool rewinding = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (rewinding && ss_rewind_frames == 0) ss_rewind_frames = 100;
    state.ResumeTiming();
    harness_ticks(1);
  }
  harness_state_load(at_400);
  ss_rewind_frames = 0;
  harness_ticks(1);
  harness_reset_game();
  s_players[0].joined = 0;
}
BENCHMARK(BM_VehicleRewindTick)->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMicrosecond);

// The anchor of the rewind tick's read budget: a copy of the same state's bytes.
void BM_VehicleRewindStateMemcpy(benchmark::State& state) {
  if (s_rewind_state_bytes.empty()) return state.SkipWithError("runs after the rewind tick");
  bench_memcpy_aligned(state, s_rewind_state_bytes);
}
BENCHMARK(BM_VehicleRewindStateMemcpy)->Unit(benchmark::kMicrosecond);

// The game started in the vehicle mode, with a folder over its archive for
// the benchmarks' script and model.
const char* game_with_overlay() {
  static char folder[] = "/tmp/orrin-vehicle-bench-XXXXXX";
  static bool started = false;
  if (!started) {
    if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup() || !mkdtemp(folder)) abort();
    mkdir((std::string(folder) + "/levels").c_str(), 0755);
    mkdir((std::string(folder) + "/gltf").c_str(), 0755);
    if (fs_mount(fs_mount_directory(folder, nullptr), "vehicle_bench", "/", FS_MOUNT_FIRST | FS_MOUNT_READ) != 0) {
      abort();
    }
    game_set_mode(GAME_MODE_VEHICLE, 20, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    started = true;
  }
  return folder;
}

void write_file(const std::string& path, const void* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f || fwrite(data, 1, size, f) != size) abort();
  fclose(f);
}

void BM_VehicleLevelScriptLoad(benchmark::State& state) {
  const std::string script =
      "function level.config(t) t.draw_distance = 4000 end\n"
      "function level.load(t)\n"
      "  for i = 0, 29999 do\n"
      "    colossar_3D_msprite_add({sprite = 0, x = (i % 20) * 40, y = -i * 2, w = 16, h = 16, color = {}})\n"
      "  end\n"
      "  for i = 0, 999 do colossar_3D_mobj_add({type = mobj_type.trovak_rock, x = i, y = -i * 30}) end\n"
      "end\n";
  write_file(std::string(game_with_overlay()) + "/levels/bench.lua", script.data(), script.size());
  for (auto _ : state) {
    state.PauseTiming();
    vehicle_state_init();
    msprite_lists_reset();
    state.ResumeTiming();
    super_scaler_load_lua_level("levels/bench.lua");
  }
  vehicle_state_init();
  msprite_lists_reset();
}
BENCHMARK(BM_VehicleLevelScriptLoad)->Unit(benchmark::kMillisecond);

void queues_clear() {
  for (u32 k = 0; k < 16; ++k) {
    if (render_list_t* list = render_queue_get(k)) render_list_clear(list);
  }
  if (s_draw.renderer) s_draw.renderer->materials.clone_count = 0;
}

void BM_VehicleModelDrawnTwentyTimes(benchmark::State& state) {
  const char* folder = game_with_overlay();
  model_fixture_t m;
  const i32 frames = 60;
  for (i32 n = 0; n < 64; ++n) {
    const std::string material = "hit_indicator_0" + std::to_string(1 + n % 4);
    const i32 node = m.node("node" + std::to_string(n), {-4, -4, 0}, {4, 4, 0}, material);
    std::vector<std::vector<f32>> moves, turns, scales;
    for (i32 f = 0; f < frames; ++f) {
      moves.push_back({(f32)(n % 8) * 10, (f32)f, (f32)(n / 8) * 10});
      const f32 a = (f32)f * 0.05f;
      turns.push_back({0, 0, sinf(a), cosf(a)});
      scales.push_back({1, 1 + (f32)f / 60, 1});
    }
    m.animate(node, "translation", moves);
    m.animate(node, "rotation", turns);
    m.animate(node, "scale", scales);
  }
  std::vector<u8> xbd, bin;
  if (!m.convert("bench64", &xbd, &bin)) abort();
  write_file(std::string(folder) + "/gltf/bench64.xbd", xbd.data(), xbd.size());
  write_file(std::string(folder) + "/gltf/bench64.bin", bin.data(), bin.size());
  vehicle_state_init();
  vehicle_models_free();
  ss_draw_distance = 4000;
  const i32 model = gltf_model_load("bench64", "HUD");
  if (model < 0 || gltf_model_get(model)->nframes != (u32)frames) abort();
  const f32 size[2] = {1, 1};
  u32 frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    queues_clear();
    state.ResumeTiming();
    for (i32 i = 0; i < 20; ++i) {
      gltf_model_draw_culled(1, model, frame, 13, {(f32)(i % 5) * 100 - 200, -400 - (f32)i * 60, 0}, {1, 1, 1}, size,
                             0xFFFFFFFFu);
    }
    frame = (frame + 1) % frames;
  }
  queues_clear();
  vehicle_models_free();
}
BENCHMARK(BM_VehicleModelDrawnTwentyTimes)->Unit(benchmark::kMicrosecond);

// The battle machines' scene for the projectiles: the mode's state at its
// start, camera 0 at the origin 160 up, six vehicles 300 ahead.
void projectile_scene() {
  if (!scene_start()) abort();
  s_mcam[0].z = -160;
  ss_player_type = 1;
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    s_trovak[i].active = 1;
    s_trovak[i].x = (f32)(i * 60 - 150), s_trovak[i].y = -300;
    ss_crosshair_pos[i] = ss_point2_t{240, 20};  // above every box
  }
}

// 400 shots, 12 beams past 0.6 and 4,588 effects, spread over the track.
void fill_full_pool() {
  projectile_scene();
  for (i32 i = 0; i < 400; ++i) {
    const i32 s = bullet_fire(BULLET_SHOT, 0, (f32)(i % 20) * 30 - 300, -400 - (f32)i * 4, -60, 0, -25, 0, 0, i % 6);
    s_bullets[s].state = 2;
  }
  for (i32 i = 0; i < 12; ++i) {
    const i32 s = bullet_fire(BULLET_BEAM, 0, 0, 0, 0, 0, -25, 0, 0, i % 6);
    s_bullets[s].state = 2, s_bullets[s].x = s_trovak[i % 6].x, s_bullets[s].y = -300, s_bullets[s].z = -100;
    s_bullets[s].target = 0.7f;
  }
  const i32 kinds[] = {BULLET_DUST, BULLET_SMOKE_WHITE, BULLET_FIRE_YELLOW, BULLET_EXPLOSION, BULLET_COLUMN_SMOKE};
  for (i32 i = 0; i < 4588; ++i) {
    const i32 s = bullet_fire(kinds[i % 5], 0, (f32)(i % 40) * 20 - 400, -100 - (f32)(i % 1900), -20, 0, 0, 0, 1, -1);
    s_bullets[s].state = 2;
  }
}

// Boxes of the objects' sizes where no projectile is.
void hit_boxes(benchmark::State& state, i32 boxes) {
  u32 hits = 0;
  for (auto _ : state) {
    for (i32 k = 0; k < boxes; ++k) {
      ss_current_mobj = k;
      hits += mobj_hit_by_bullets(0, 2000 + (f32)(k % 50) * 10, -500 - (f32)(k % 1400), -40, 40, 20, 40, 0);
    }
  }
  state.counters["hits"] = hits;
  state.SetItemsProcessed((i64)state.iterations() * boxes);
}

void BM_VehicleHitTestFullPool(benchmark::State& state) {
  fill_full_pool();
  hit_boxes(state, (i32)state.range(0));
  vehicle_state_init();
}
BENCHMARK(BM_VehicleHitTestFullPool)->Arg(3000)->Arg(300)->Unit(benchmark::kMillisecond);

void fill_shots() {
  projectile_scene();
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) {
    const i32 s = bullet_fire(BULLET_SHOT, 0, (f32)(i % 20) * 30 - 300, -400 - (f32)(i % 1500), -60, 0, -25, 0, 0, i % 6);
    s_bullets[s].state = 2;
  }
}

void BM_VehicleHitTestFiveThousandShots(benchmark::State& state) {
  fill_shots();
  hit_boxes(state, 300);
  vehicle_state_init();
}
BENCHMARK(BM_VehicleHitTestFiveThousandShots)->Unit(benchmark::kMicrosecond);

// The same pairs as bare compares of the box and the record, in double.
void BM_VehicleBareCompareFiveThousandShots(benchmark::State& state) {
  fill_shots();
  u32 hits = 0;
  for (auto _ : state) {
    for (i32 k = 0; k < 300; ++k) {
      const f64 x = 2000 + (f32)(k % 50) * 10, y = -500 - (f32)(k % 1400), z = -40;
      for (i32 i = 0; i < BULLET_CAPACITY; ++i) {
        const bullet_t& b = s_bullets[i];
        hits += fabs(z - b.z) < 40 && fabs(x - b.x) < 40 && fabs(y - b.y) < 20;
      }
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed((i64)state.iterations() * 300);
  vehicle_state_init();
}
BENCHMARK(BM_VehicleBareCompareFiveThousandShots)->Unit(benchmark::kMicrosecond);

// 5000 live effects of every drawn kind, restored before each pass.
void BM_VehiclePassFiveThousandEffects(benchmark::State& state) {
  projectile_scene();
  const i32 kinds[] = {BULLET_DUST, BULLET_SMOKE_GREY, BULLET_SMOKE_SPARKS, BULLET_FIRE_ORANGE, BULLET_EXPLOSION_SILENT,
                       BULLET_EXPLOSION_LARGE_SILENT, BULLET_COLUMN_TINTED, BULLET_GROUND_PATCH, BULLET_SHOT};
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) {
    const i32 type = kinds[i % 9];
    const i32 s = bullet_fire(type, 10, (f32)(i % 40) * 20 - 400, -100 - (f32)(i % 3800), -20, 0, -1, 0, 1,
                              type == BULLET_SHOT ? i % 6 : -1);
    s_bullets[s].state = 2;
    s_bullets[s].age = 1000;
  }
  std::vector<bullet_t> pool(s_bullets, s_bullets + BULLET_CAPACITY);
  const u32 rng = s_game.rng_state;
  render_list_t* queue = render_queue_get(4);
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(s_bullets, pool.data(), sizeof s_bullets);
    ss_last_bullet = BULLET_CAPACITY - 1;
    s_game.rng_state = rng;
    render_list_clear(queue);
    msprite_lists_reset();
    bullets_index_invalidate();
    state.ResumeTiming();
    bullets_update_all(0);
  }
  state.counters["live"] = ss_bullet_count;
  render_list_clear(queue);
  scenery_init();
  vehicle_state_init();
}
BENCHMARK(BM_VehiclePassFiveThousandEffects)->Unit(benchmark::kMillisecond);

void BM_VehicleFireIntoFourThousandNineHundredNinetyNine(benchmark::State& state) {
  projectile_scene();
  for (i32 i = 0; i < BULLET_CAPACITY; ++i) bullet_fire(BULLET_PROBE, 0, 0, -100, 0, 0, 0, 0, 0, -1);
  bullet_clear(2500);
  for (auto _ : state) {
    const i32 slot = bullet_fire(BULLET_PROBE, 0, 0, -100, 0, 0, 0, 0, 0, -1);
    benchmark::DoNotOptimize(slot);
    bullet_clear(slot);
  }
  vehicle_state_init();
}
BENCHMARK(BM_VehicleFireIntoFourThousandNineHundredNinetyNine);

// The motorbikes' pass of the city level's frame for six bikes at their
// worst: each leaning hard on the ground after moving 500 along the track
// (its skid marks at their cap of 64), dodging hard at 30 across (48
// afterimages), invulnerable behind the camera's view of it (the normal draw
// and its faint copy), in the tunnel's stretch, with 4,900 live projectiles
// in the pool. Bikes and pool are restored before each pass.
void BM_VehicleBikesAtTheirWorst(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  super_scaler_start_level(1);
  ss_player_type = 5;
  for (i32 i = 0; i < BULLET_CAPACITY - 100; ++i) {
    const i32 s = bullet_fire(BULLET_DUST, 0, (f32)(i % 40) * 20 - 400, s_mcam[0].y - 100 - (f32)(i % 3800), -20, 0, 0,
                              0, 1, -1);
    if (s >= 0) s_bullets[s].state = 2;
  }
  std::vector<bullet_t> pool(s_bullets, s_bullets + BULLET_CAPACITY);
  const i32 last_bullet = ss_last_bullet;
  trovak_t start[TROVAK_COUNT] = {};
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    s_players[i].joined = 1;
    s_players[i].health = 100;
    s_players[i].colour = (u32)i;
    trovak_t& b = start[i];
    b.active = 1;
    b.x = b.prev_x = (f32)(i * 60 - 150);
    b.y = s_mcam[0].y - 300 - 20 * (f32)i;
    b.prev_y = b.y + 500;
    b.vx = 30;
    start[TROVAK_SLOTS + i].dodge_velocity = 10;
  }
  ss_tunnel_y = s_mcam[0].y - 250, ss_tunnel_length = 200;
  render_list_t* queue = render_queue_get(4);
  const u32 rng = s_game.rng_state;
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(s_trovak, start, sizeof start);
    memcpy(s_bullets, pool.data(), sizeof s_bullets);
    ss_last_bullet = last_bullet;
    bullets_index_invalidate();
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) ss_trovak_tilt_v[i] = ss_bike_steer[i] = 80;
    s_game.rng_state = rng;
    render_list_clear(queue);
    state.ResumeTiming();
    for (i32 i = 0; i < TROVAK_SLOTS; ++i) bike_update_and_draw(i);
  }
  state.counters["drawn"] = (f64)queue->count;
  render_list_clear(queue);
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) s_players[i] = player_t{};
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleBikesAtTheirWorst)->Unit(benchmark::kMicrosecond);

// The four end phases on the city level during its opening fly-over: the
// bolt waiting, the speed lines, the panels, the model, the title, the turn
// signs of a hard bend and the tunnel search's hundred probes over the
// level's scenery. The intermission is restored before each frame.
void BM_VehicleEndPhasesDuringAnIntermission(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  s_players[0].joined = 1;
  super_scaler_start_level(1);
  ss_go_prompt_state = 1, ss_bolt_scale = 0.005f;
  ss_freeze = 1, ss_freeze_timer = 0;
  s_mcam[0].hbend = 80;
  const mcam_t camera = s_mcam[0];
  render_list_t* world = render_queue_get(4);
  render_list_t* titles = render_queue_get(6);
  for (auto _ : state) {
    state.PauseTiming();
    ss_intermission_slide = 70, ss_intermission_timer = 60, ss_freeze = 1;
    s_mcam[0] = camera;
    s_draw.renderer->materials.clone_count = 0;  // as the end of each drawn frame frees the title's copy
    render_list_clear(world);
    render_list_clear(titles);
    state.ResumeTiming();
    ss_go_prompt_update();
    ss_speed_lines_draw();
    ss_intermission_update();
    ss_city_background_update();
  }
  state.counters["drawn"] = (f64)(world->count + titles->count);
  render_list_clear(world);
  render_list_clear(titles);
  s_game.cutscene_active = 0;
  s_players[0] = player_t{};
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleEndPhasesDuringAnIntermission)->Unit(benchmark::kMicrosecond);

// ---- the colossar's cockpit ------------------------------------------------------------------

// Phase 14 of the pilot fight (type 7) for vehicle 0: the cockpit's 30
// layers, the five pilots in the hit pose and the two fists, the left one
// drawing back powered with a full meter, so that its trail of six sprites is
// spawned; the trail objects and the world queue are emptied between runs.
void BM_VehicleCockpitPhase(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  ss_player_type = 7;
  s_trovak[0].active = 1;
  s_trovak[0].y = -300;
  s_trovak[0].fmisc1 = 255;
  s_mcam[0].z = -535;  // at the fight's cockpit height, the fists in view
  s_mcam[0].twist = s_mcam[0].hbend = 0;
  ss_boss_x = 0;
  render_list_t* queue = render_queue_get(4);
  const trovak_t start = s_trovak[0];
  for (auto _ : state) {
    state.PauseTiming();
    s_trovak[0] = start;
    ss_powered = 1;
    lstate[0] = 2, lfy[0] = -30, ss_fist_speed[0] = 0.001f;
    lstate[1] = 0, lfy[1] = 0;
    s_trovak[9].next_fire = 100, s_trovak[9].inv = 0;
    for (i32 k = 0; k < 6; ++k) ss_cockpit_frame[k] = 0;
    mobj_clear_all();
    render_list_clear(queue);
    state.ResumeTiming();
    ss_cockpit_draw();
  }
  state.counters["sprites"] = (f64)queue->count;
  render_list_clear(queue);
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleCockpitPhase)->Unit(benchmark::kMicrosecond);

// The same phase with the power sword out in the middle of its swing: the
// cockpit as above but the sword in place of the fists; the state and the
// burst pool restored before every pass.
void BM_VehicleCockpitPhaseSwordOut(benchmark::State& state) {
  if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) abort();
  players_reset();
  s_players[0].joined = 1;
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_players[0].input_active = 1;
  game_set_mode(GAME_MODE_VEHICLE, 19, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ss_freeze = 0;
  ss_video_pending = 0;
  ss_player_type = 7;
  s_trovak[0].active = 1;
  s_mobj[0].state = 2, s_mobj[0].y = s_trovak[0].y - 600, s_mobj[0].misc2 = -1;
  ss_boss_slot = 0;
  ss_sword_phase = 2;
  ss_sword_step = 2, ss_sword_step_frames = 20, ss_sword_table = 0;
  const std::vector<u8> kept = harness_state_bytes();
  render_list_t* queue = render_queue_get(4);
  u32 commands = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!harness_state_load(kept)) abort();
    s_burst_pool.clear();
    render_list_clear(queue);
    state.ResumeTiming();
    ss_cockpit_draw();
    commands = queue->count;
  }
  state.counters["sprites"] = (f64)commands;
  render_list_clear(queue);
  s_burst_pool.clear();
  game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  vehicle_state_init();
  players_reset();
}
BENCHMARK(BM_VehicleCockpitPhaseSwordOut)->Unit(benchmark::kMicrosecond);

// ---- the object loop ----------------------------------------------------------------------

// The object loop over an empty pool: 3000 free slots, one test each.
void BM_VehicleObjectLoopEmptyPool(benchmark::State& state) {
  vehicle_state_init();
  for (auto _ : state) mobj_update_all(0);
}
BENCHMARK(BM_VehicleObjectLoopEmptyPool)->Unit(benchmark::kMicrosecond);

// The object loop over 3000 live records of the objects that steer a stage,
// each staying in its state: 800 markers of a type without a behaviour (the
// groups' members), 1100 waypoint followers on a four-point path, and 100
// groups of a reporter, eight trackers, a waiting dispenser and a stop line
// holding the vehicles.
void BM_VehicleObjectLoopStageObjects(benchmark::State& state) {
  vehicle_state_init();
  const f32 points[4][3] = {{0, 0, 0}, {300, -100, -50}, {-200, -400, 0}, {0, -600, 0}};
  const f32 bent[3] = {150, -300, -80}, straight[3] = {0, 0, 0};
  for (i32 i = 0; i < 4; ++i) waypoint_define(i, 1, 0, 0.01f, points[i], i == 1 ? bent : straight);
  waypoint_set_define(0, 0, 3);
  s_trovak[0].active = 1;
  s_trovak[0].y = -300;
  for (i32 i = 0; i < 800; ++i) mobj_spawn(175, 0, 0, 0, 0, 0, 0, 0, 0);  // the groups' members among them
  for (i32 i = 0; i < 1100; ++i) mobj_spawn(322, 0, (f32)i, -(f32)i, 0, 1, 0, 0, 1);
  for (i32 g = 0; g < 100; ++g) {
    const i32 reporter = mobj_spawn(324, 0, 0, 0, 0, 0, 0, 0, 0);
    for (i32 k = 0; k < 8; ++k) mobj_spawn(325, 0, (f32)reporter, (f32)(8 * g + k), 0, 0, 0, 0, 0);
    mobj_spawn(326, 3, (f32)reporter, -3000, 0, 0, 0, 0, 0);
    mobj_spawn(331, 0, (f32)reporter, -1000, 0, 0, 0, 0, 0);
  }
  mobj_update_all(0);  // every record past its first frame
  for (auto _ : state) mobj_update_all(0);
  state.counters["live"] = (f64)ss_live_count;
}
BENCHMARK(BM_VehicleObjectLoopStageObjects)->Unit(benchmark::kMicrosecond);

// The object loop over the effects at their peak, drawing recorded: a crystal
// burst's 700 shards, 100 sparks with their trails, 300 tumbling rocks, four
// rings of fire and a storm's bolt; each pass starts again from the same
// pool. Arg 1 moves the camera 20,000 ahead, leaving the scene behind it.
// Budgets: under 1 ms in view, under 0.2 ms behind the camera.
void BM_VehicleObjectLoopEffectsPeak(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  s_trovak[0].active = 1;
  s_trovak[0].y = -300;
  for (i32 i = 0; i < 700; ++i) {
    const f32 y = -1500 - (f32)(i % 50);
    mobj_spawn(131, 200, 700, y, -200, 700 + (f32)(i % 13) * 9 - 60, y + (f32)(i % 7) * 12 - 40, -250, 0);
  }
  for (i32 i = 0; i < 100; ++i) mobj_spawn(158, 0, 600 + (f32)i, -1200, -300, 3, -1, -5, 0);
  for (i32 i = 0; i < 300; ++i) mobj_spawn(35, 0, (f32)(i % 60) * 20, -800 - (f32)i * 5, -200, 0, 0, 0, 0);
  for (i32 i = 0; i < 4; ++i) mobj_spawn(262, 3, 700, -2000 + (f32)i * 100, -100, 0, 0, 0, 0);
  mobj_spawn_targeted(79, 600, 20, 600, -1800, -300, 800, -1800, 0, 4, 0.3f, 4);
  mobj_update_all(0);  // every record past its first frame, the sparks' first trails spawned
  if (state.range(0)) s_mcam[0].y = -20000;
  std::vector<mobj_t> pool(s_mobj, s_mobj + MOBJ_CAPACITY);
  const u32 rng = s_game.rng_state;
  i32 live = 0;
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(s_mobj, pool.data(), sizeof(s_mobj));
    s_game.rng_state = rng;
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
    state.ResumeTiming();
    mobj_update_all(0);
    live = ss_live_count;
  }
  state.counters["live"] = (f64)live;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
}
BENCHMARK(BM_VehicleObjectLoopEffectsPeak)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_VehicleTrackCourse(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  for (i32 k = 0; k < 6; ++k) {
    trovak_t& t = s_trovak[k];
    t.active = 1, t.type = k;
    t.x = t.prev_x = -250 + 100 * (f32)k;
    t.y = -300 - 40 * (f32)k, t.prev_y = t.y + 8;
  }
  for (i32 i = 0; i < 200; ++i) {
    const i32 b = mobj_spawn(50 + i % 2, 30, (f32)(i % 5) * 120 - 240, -400 - (f32)(i / 5) * 90, 0, 100, 60, 150, 0);
    s_mobj[b].tr = 0.04f, s_mobj[b].fmisc2 = 20, s_mobj[b].fmisc3 = 10;
  }
  for (i32 i = 0; i < 20; ++i) mobj_spawn(54, 25, (f32)(i % 4) * 150 - 225, -500 - (f32)i * 180, 0, 120, 100, 300, 0);
  for (i32 i = 0; i < 30; ++i) mobj_spawn(72 + i % 4, 9, (f32)(i % 6) * 100 - 250, -700 - (f32)i * 110, 0, 0, 0, 3, 0);
  mobj_update_all(0);  // every record past its first frame
  std::vector<mobj_t> pool(s_mobj, s_mobj + MOBJ_CAPACITY);
  std::vector<trovak_t> vehicles(s_trovak, s_trovak + TROVAK_COUNT);
  const u32 rng = s_game.rng_state;
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(s_mobj, pool.data(), sizeof(s_mobj));
    memcpy(s_trovak, vehicles.data(), sizeof(s_trovak));
    s_game.rng_state = rng;
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
    state.ResumeTiming();
    mobj_update_all(0);
  }
  state.counters["live"] = (f64)ss_live_count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
}
BENCHMARK(BM_VehicleTrackCourse)->Unit(benchmark::kMicrosecond);

void BM_VehiclePitFirstFrame(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  // Both lists full of ground scenery but for room for the copies: one in a
  // hundred records across the pit's depth.
  for (i32 i = 0; i < MSPRITE_CAPACITY - 5000; ++i) {
    const f32 y = i % 100 == 0 ? -1000 - (f32)(i % 300) : -2000 - (f32)(i % 997);
    for (msprite_t* list : {s_msprite_active, s_msprite_inactive}) {
      list[i] = msprite_t{1, 0, 5, 0, 13, 0, (f32)(i % 41) * 25 - 500, y, 0, 8, 16, 16, 16, 0, 0, 0xFFFFFFFFu, 0, 0};
    }
  }
  ss_msprite_last = MSPRITE_CAPACITY - 5001;
  const std::vector<msprite_t> active(s_msprite_active, s_msprite_active + MSPRITE_CAPACITY);
  const std::vector<msprite_t> inactive(s_msprite_inactive, s_msprite_inactive + MSPRITE_CAPACITY);
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(s_msprite_active, active.data(), sizeof(s_msprite_active));
    memcpy(s_msprite_inactive, inactive.data(), sizeof(s_msprite_inactive));
    ss_msprite_last = MSPRITE_CAPACITY - 5001;
    mobj_clear_all();
    mobj_spawn(55, 0, -100, -1000, 0, 200, 0, 300, 1);
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
    state.ResumeTiming();
    mobj_update_all(0);
  }
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  scenery_init();
  vehicle_state_init();
}
BENCHMARK(BM_VehiclePitFirstFrame)->Unit(benchmark::kMillisecond);

// The sea's 221 strips and its waves, the beach surf's 400 strips, the beach
// picture and ten mist banks
// (four pink, three coloured, three grey sheets) in one pass of the object
// loop, drawing recorded; each pass starts again from the same pool and empty
// scenery lists. Budget: under 0.3 ms.
void BM_VehicleSeaAndTenMistBanks(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  s_trovak[0].active = 1;
  s_trovak[0].y = -300;
  ss_draw_distance = 6000;
  mobj_spawn(96, 0, 0, 0, 0, 0, 0, 0, 0);
  mobj_spawn(139, 1, 0, 10, 0, 0, 0, 0, 0);
  mobj_spawn(3, 0, -200, 0, 10, 0, 0, 0, 0);
  for (i32 k = 0; k < 10; ++k) {
    const i32 type = k < 4 ? 178 : k < 7 ? 179 : 349;
    const i32 m = mobj_spawn(type, 150, (f32)(k * 120 - 600), -800 - 400 * (f32)k, -50, 0.01f, 0.02f, 0, 1);
    if (type == 179) s_mobj[m].color = 0xC0FF9060u;
  }
  mobj_update_all(0);  // every record past its first frame
  std::vector<mobj_t> pool(s_mobj, s_mobj + MOBJ_CAPACITY);
  const u32 rng = s_game.rng_state;
  s_game.frame = 41;  // a frame without a new wave
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(s_mobj, pool.data(), sizeof(s_mobj));
    s_game.rng_state = rng;
    scenery_init();
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
    state.ResumeTiming();
    mobj_update_all(0);
  }
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleSeaAndTenMistBanks)->Unit(benchmark::kMicrosecond);

// The object pool and the projectiles as a scene left them, and the random
// state: each pass of an object-loop benchmark starts again from them, with
// the render queues empty.
struct object_pass_t {
  std::vector<mobj_t> pool;
  std::vector<bullet_t> shots;
  i32 last_bullet;
  u32 rng;
};
object_pass_t object_pass_capture() {
  return {std::vector<mobj_t>(s_mobj, s_mobj + MOBJ_CAPACITY),
          std::vector<bullet_t>(s_bullets, s_bullets + BULLET_CAPACITY), ss_last_bullet, s_game.rng_state};
}
void object_pass_restore(const object_pass_t& p) {
  memcpy(s_mobj, p.pool.data(), sizeof(s_mobj));
  memcpy(s_bullets, p.shots.data(), sizeof(s_bullets));
  ss_last_bullet = p.last_bullet;
  bullets_index_invalidate();
  s_game.rng_state = p.rng;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
}
// Times one object pass a round, each from the pools as they stand now, with
// the render queues emptied.
void time_object_passes(benchmark::State& state) {
  const object_pass_t start = object_pass_capture();
  for (auto _ : state) {
    state.PauseTiming();
    object_pass_restore(start);
    state.ResumeTiming();
    mobj_update_all(0);
  }
}

// Six gun bunkers firing, eight wall turrets, a zapper zapping, an excavator
// sawing and ten glimmering crystals, with 500 player shots live, in one pass
// of the object loop, drawing recorded; each pass starts again from the same
// pool, projectiles and random state. Budget: under 0.2 ms.
void BM_VehicleBunkersTurretsAndCaveSet(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  s_trovak[0].active = 1;
  s_trovak[0].y = -300;
  ss_draw_distance = 4000;
  for (i32 k = 0; k < 6; ++k) mobj_spawn(265, 20, -600 + 240 * (f32)k, -1400 - 300 * (f32)k, 0, 0, 0, 0, 1);
  for (i32 k = 0; k < 8; ++k)
    mobj_spawn(306, 50, k % 2 ? -900 : 900, -1000 - 250 * (f32)k, -300, 0, 0, 30, k % 2 ? 1.57f : -1.57f);
  mobj_spawn(291, 1, 400, -900, -150, -400, -900, -150, 5000);
  mobj_spawn(289, 0, -900, -1100, 0, 0, 0, 0, 2000);
  for (i32 k = 0; k < 10; ++k) {
    const i32 c = mobj_spawn(283, 1, k % 2 ? -1000 : 1000, -800 - 200 * (f32)k, 0, 0, 0, 0, 0);
    s_mobj[c].tz = 1.5f;
  }
  for (i32 i = 0; i < 500; ++i)
    bullet_fire(BULLET_SHOT, 0, -740 + (f32)(i % 50) * 30, -500 - (f32)(i / 50) * 90, -60, 0, -20, 0, 0, 0);
  for (i32 f = 0; f < 100; ++f) {  // the bunkers, turrets and excavator into their firing and sawing
    mobj_update_all(0);
    s_game.frame += 1;
  }
  time_object_passes(state);
  state.counters["live"] = (f64)ss_live_count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleBunkersTurretsAndCaveSet)->Unit(benchmark::kMicrosecond);

// Flyers, mines, ships, fortifications and the beach in one pass of the
// object loop, drawing recorded, 500 player shots live: 20 running mines and
// 10 waypoint flyers on followers, 8 strafing flyers, three elevator ships
// sweeping over a stand-in host, a gate, a barrier, a building and a tower
// for each of four blocks of the road, the sea's 100 layers and chasm water;
// each pass starts again from the same pool and shots. Budget: under 0.5 ms.
void BM_VehicleFlyersMinesAndBeach(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  s_trovak[0].active = 1;
  s_trovak[0].y = -300;
  ss_draw_distance = 6000;
  const f32 points[4][3] = {{0, -600, -10}, {600, -900, -10}, {-600, -1400, -10}, {0, -2000, -10}};
  const f32 straight[3] = {0, 0, 0};
  for (i32 i = 0; i < 4; ++i) waypoint_define(i, 1, 0, 0.01f, points[i], straight);
  waypoint_set_define(0, 0, 3);
  for (i32 i = 0; i < 30; ++i) {
    const i32 c = mobj_spawn(322, 0, 0, -600 - 40 * (f32)i, -10, 0, 0, 0, 1);
    mobj_spawn(i < 20 ? 271 : 270, 1000, 0, -600 - 40 * (f32)i, -10, 8, 0, 0, (f32)c);
  }
  for (i32 i = 0; i < 8; ++i) mobj_spawn(267, 1000, -500 + 150 * (f32)i, -2500 - 100 * (f32)i, -300, 1500, 0, 10, 3000);
  const i32 host = mobj_spawn(20, 0, 0, -9000, 0, 0, 0, 0, 0);
  s_mobj[host].tz = 1;
  for (i32 i = 0; i < 3; ++i) s_mobj[mobj_spawn(268, 10, 800, -880, 100, 0, 0, 0, 0)].misc1 = host;
  for (i32 b = 0; b < 4; ++b) {
    const f32 y = -1000 - 1000 * (f32)b;
    mobj_spawn(284, 5, 0, y, 0, 600, 300, 100, 20);
    mobj_spawn(285, 1000, 0, y - 300, 0, 400, 200, 0, 0);
    mobj_spawn(286, 1000, 2500, y - 500, 0, 300, 200, 0, 0);
    mobj_spawn(287, 1000, 1500, y - 700, 0, 0, 0, 0, 0);
  }
  mobj_spawn(299, 0, 0, -500, 0, 0, 0, 0, 0);
  mobj_spawn(301, 40, 0, -300, 100, 0, 0, 0, 0);
  for (i32 i = 0; i < 500; ++i) bullet_fire(0, 0, -2000 + (f32)(i % 40) * 100, -400 - (f32)(i / 40) * 200, -100, 0, -20, 0, 1, 0);
  for (i32 k = 0; k < 20; ++k) mobj_update_all(0);  // the ships at their sweep, the mines popped up
  time_object_passes(state);
  state.counters["live"] = (f64)ss_live_count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  waypoints_reset();
  vehicle_state_init();
}
BENCHMARK(BM_VehicleFlyersMinesAndBeach)->Unit(benchmark::kMicrosecond);

// The industrial, cave and beach enemies at once in one pass of the object
// loop, drawing recorded, 500 player shots live: 30 drones and gunships on
// follower paths, 20 running mines, 8 beetles arcing, 6 gun bunkers firing,
// 8 wall turrets, a zapper zapping and the beach water's 100 layers; each pass
// starts again from the same pool, shots and random state. Budget: under
// 0.5 ms, a thirtieth of the frame (a rollback re-runs several frames a tick).
void BM_VehicleIndustrialCaveAndBeachBusyScene(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  s_trovak[0].active = 1;
  s_trovak[0].y = -300;
  ss_draw_distance = 6000;
  const f32 points[4][3] = {{0, -600, -300}, {600, -900, -350}, {-600, -1400, -300}, {0, -2000, -250}};
  const f32 straight[3] = {0, 0, 0};
  for (i32 i = 0; i < 4; ++i) waypoint_define(i, 1, 0, 0.01f, points[i], straight);
  waypoint_set_define(0, 0, 3);
  for (i32 i = 0; i < 50; ++i) {  // 20 drones, 10 gunships and 20 mines, each on a follower of its own
    const i32 c = mobj_spawn(322, 0, 0, -600 - 40 * (f32)i, -10, 0, 0, 0, 1);
    const i32 type = i < 20 ? 272 : i < 30 ? 274 : 271;
    mobj_spawn(type, type == 271 ? 10 : 1000, 0, -600 - 40 * (f32)i, type == 271 ? -10 : -300, 8, 0, 0, (f32)c);
  }
  for (i32 k = 0; k < 8; ++k) mobj_spawn(279, 0, -700 + 200 * (f32)k, -2300 - 100 * (f32)k, -400, 0, 0, 0, 0);
  for (i32 k = 0; k < 6; ++k) mobj_spawn(265, 20, -600 + 240 * (f32)k, -1400 - 300 * (f32)k, 0, 0, 0, 0, 1);
  for (i32 k = 0; k < 8; ++k)
    mobj_spawn(306, 50, k % 2 ? -900 : 900, -1000 - 250 * (f32)k, -300, 0, 0, 30, k % 2 ? 1.57f : -1.57f);
  mobj_spawn(291, 1, 400, -900, -150, -400, -900, -150, 5000);
  mobj_spawn(299, 0, 0, -500, 0, 0, 0, 0, 0);
  for (i32 i = 0; i < 500; ++i)
    bullet_fire(BULLET_SHOT, 0, -2000 + (f32)(i % 40) * 100, -400 - (f32)(i / 40) * 200, -100, 0, -20, 0, 1, 0);
  for (i32 f = 0; f < 60; ++f) {  // the paths under way, the mines popped up, the bunkers and turrets firing
    mobj_update_all(0);
    s_game.frame += 1;
  }
  time_object_passes(state);
  state.counters["live"] = (f64)ss_live_count;
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  waypoints_reset();
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleIndustrialCaveAndBeachBusyScene)->Unit(benchmark::kMicrosecond);

// The eye fight's busiest frame in one pass of the object loop, drawing
// recorded: the eye sweeping its beam to the ground with its three ropes, its
// formation of 15 points with their 24-row trails, 15 thrown eyes and two
// drops; each pass starts again from the same pool, tables and empty scenery
// lists. Budget: under 0.4 ms.
void BM_VehicleEyeFightBusiestFrame(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  for (mcam_t& c : s_mcam) c.y = -40000;
  s_trovak[0].active = 1;
  s_trovak[0].y = -40300;
  ss_draw_distance = 6000;
  ss_xlimit_min = -2000;
  ss_xlimit_max = 2000;
  const i32 eye = mobj_spawn(40, 0, 0, -41000, 0, 0, 0, 0, 0);
  for (i32 k = 0; k < 30; ++k) {  // the wave found and its trails filled
    mobj_update_all(0);
    s_game.frame += 1;
  }
  mobj_t& e = s_mobj[eye];
  e.state = 6, e.fmisc2 = 1, e.vz = 0.5f, e.misc8 = 0, e.vr = -41500, e.z = -700;
  s_mcam[1].x = 1;
  for (i32 j = 0; j < 15; ++j) {
    const i32 shot = mobj_spawn(47, 2, 200.0f * (f32)j - 600, -41200, -100, 0, 0, 0, 0);
    s_mobj[shot].misc5 = eye, s_mobj[shot].misc2 = j;
  }
  mobj_spawn(49, 0, 0, 0, 0, 0, 0, 0, 0);
  mobj_spawn(49, 0, 0, 0, 0, 0, 0, 0, 0);
  mobj_update_all(0);  // every record past its first frame
  std::vector<mobj_t> pool(s_mobj, s_mobj + MOBJ_CAPACITY);
  std::vector<trovak_t> vehicles(s_trovak, s_trovak + TROVAK_COUNT);
  std::vector<ss_point3_t> trails(eye_trails, eye_trails + EYE_TRAIL_ROWS * EYE_POINT_SLOTS);
  std::vector<f64> ropes(eye_tendrils, eye_tendrils + EYE_ROPES * EYE_ROPE_NODES * 6);
  const u32 rng = s_game.rng_state;
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(s_mobj, pool.data(), sizeof(s_mobj));
    memcpy(s_trovak, vehicles.data(), sizeof(s_trovak));
    memcpy(eye_trails, trails.data(), sizeof(eye_trails));
    memcpy(eye_tendrils, ropes.data(), sizeof(eye_tendrils));
    s_game.rng_state = rng;
    scenery_init();
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
    state.ResumeTiming();
    mobj_update_all(0);
  }
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleEyeFightBusiestFrame)->Unit(benchmark::kMicrosecond);

// Four desert worms and two moon worms weaving over and under the road (each
// of their 267 samples tested against the shots and the vehicles), two
// monster trucks and two oil trucks driving with their models, in one pass
// of the object loop, drawing recorded; each pass starts again from the same
// pool and empty scenery lists.
void BM_VehicleSixWormsAndFourTrucks(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  for (i32 v = 0; v < 2; ++v) {
    s_trovak[v].active = 1;
    s_trovak[v].y = -300;
  }
  ss_draw_distance = 6000;
  ss_max_trucks = 4;
  for (i32 k = 0; k < 6; ++k) {
    const i32 m = mobj_spawn(k < 4 ? 63 : 65, 0, -450 + 180 * (f32)k, -1200 - 500 * (f32)k, 0, 40 + 5 * (f32)k, 30,
                             20 + 2 * (f32)k, 0);
    s_mobj[m].tx = 200, s_mobj[m].ty = 300, s_mobj[m].tz = 300;
  }
  mobj_spawn(224, 30, -300, -1500, 0, 0, 0, 0, 0);
  mobj_spawn(224, 30, 300, -2200, 0, 0, 0, 0, 0);
  mobj_spawn(227, 30, -150, -2600, 0, 0, 0, 1, 0);
  mobj_spawn(227, 30, 150, -3000, 0, 0, 0, 1, 0);
  mobj_update_all(0);  // every record past its first frame
  std::vector<mobj_t> pool(s_mobj, s_mobj + MOBJ_CAPACITY);
  const u32 rng = s_game.rng_state;
  s_game.frame = 41;
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(s_mobj, pool.data(), sizeof(s_mobj));
    s_game.rng_state = rng;
    scenery_init();
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
    state.ResumeTiming();
    mobj_update_all(0);
  }
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleSixWormsAndFourTrucks)->Unit(benchmark::kMicrosecond);

// Twenty gun towers along the track with the tracers they keep alive (about
// 27 each once the stream is steady: 300 frames are run first), ten mines,
// ten skimmers and six vehicles, in one pass of the object loop, drawing
// recorded; each pass starts again from the same pool and empty scenery
// lists. Budget: under 1 ms.
void BM_VehicleTowerRowWithTracers(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  for (i32 k = 0; k < 6; ++k) {
    s_trovak[k].active = 1;
    s_trovak[k].x = -250 + 100 * (f32)k;
    s_trovak[k].y = -300;
  }
  ss_draw_distance = 6000;
  for (i32 k = 0; k < 20; ++k)
    mobj_spawn(185, 1000, (k % 2 ? -700.0f : 700.0f), -800 - 250 * (f32)k, 0, 0, 0, 0, 0);
  for (i32 k = 0; k < 10; ++k) {
    mobj_spawn(0, 5, -300 + 60 * (f32)k, -2000 - 300 * (f32)k, -40, 0, 0, 0, 1);
    mobj_spawn(184, 5, -300 + 60 * (f32)k, -2200 - 300 * (f32)k, -200, 0, 0, 0, 100);
  }
  s_game.frame = 0;
  for (u32 f = 0; f < 300; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  std::vector<mobj_t> pool(s_mobj, s_mobj + MOBJ_CAPACITY);
  const u32 rng = s_game.rng_state;
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(s_mobj, pool.data(), sizeof(s_mobj));
    s_game.rng_state = rng;
    scenery_init();
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
    state.ResumeTiming();
    mobj_update_all(0);
  }
  i32 tracers = 0;
  for (const mobj_t& m : pool) tracers += m.state > 0 && m.type == 357;
  state.counters["tracers"] = (f64)tracers;
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleTowerRowWithTracers)->Unit(benchmark::kMicrosecond);


// The convoy at its worst, on the bike level with six bikes: the manager
// drawing the road's 700 rows and 350 edges, its carrier exposed (the crystal
// shaking over its beam, the countdown digit and the crystal's hit test), 40
// cars driving both ways ahead of the bikes, the camera inside an 80-segment
// tunnel and two oil trucks, in one pass of the object loop, drawing
// recorded; each pass starts again from the same pool and empty scenery
// lists. Budget: under 1 ms.
void BM_VehicleConvoyAtItsWorst(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  super_scaler_start_level(3);
  ss_player_type = 5;
  const f32 cam_y = s_mcam[0].y;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    s_trovak[k].active = 1;
    s_trovak[k].x = -250 + 100 * (f32)k;
    s_trovak[k].y = cam_y - 300;
  }
  for (i32 k = 0; k < MOBJ_CAPACITY; ++k) mobj_clear(k);
  const i32 manager = mobj_spawn(219, 0, 3, cam_y - 6000, 0, 0, -8000, 0, 0);
  for (i32 k = 0; k < 250; ++k) {  // past the manager's start: the road bends and the first carrier out
    mobj_update_all(0);
    s_game.frame += 1;
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  }
  const i32 carrier = s_mobj[manager].misc4;
  if (carrier < 0 || s_mobj[carrier].type != 216) return state.SkipWithError("no carrier");
  s_mobj[carrier].misc2 = 1;  // exposed
  s_mobj[carrier].y = cam_y - 1400;
  mobj_spawn(248, 80, 0, cam_y + 1000, 680, 0, 0, 0, 12);
  for (i32 k = 0; k < 40; ++k) {
    // Oncoming cars in the left lanes, cars going the bikes' way in the right, as the manager releases them.
    const bool oncoming = k % 2 == 1;
    const f32 x = oncoming ? -400 + 14 * (f32)(k % 20) : 100 + 14 * (f32)(k % 20);
    mobj_spawn(4, 0, x, cam_y - 700 - 65 * (f32)k, 3, 0, oncoming ? 11.0f : -17.0f, 0, 0);
  }
  mobj_spawn(228, 35, -20, cam_y - 3600, 20, 100, 40, 0, 0);
  mobj_spawn(228, 35, 20, cam_y - 3900, 20, 100, 40, 0, 0);
  mobj_update_all(0);  // every record past its first frame
  std::vector<mobj_t> pool(s_mobj, s_mobj + MOBJ_CAPACITY);
  std::vector<trovak_t> vehicles(s_trovak, s_trovak + TROVAK_COUNT);
  const u32 rng = s_game.rng_state;
  const u32 frame = s_game.frame;
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(s_mobj, pool.data(), sizeof(s_mobj));
    memcpy(s_trovak, vehicles.data(), sizeof(s_trovak));
    s_game.rng_state = rng;
    s_game.frame = frame;
    scenery_init();
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
    state.ResumeTiming();
    mobj_update_all(0);
  }
  i32 cars = 0, trucks = 0, tunnels = 0;
  for (const mobj_t& m : pool) {
    cars += m.state > 0 && m.type == 4;
    trucks += m.state > 0 && m.type == 228;
    tunnels += m.state > 0 && m.type == 248;
  }
  state.counters["cars"] = (f64)cars;
  state.counters["oil_trucks"] = (f64)trucks;
  state.counters["tunnels"] = (f64)tunnels;
  state.counters["exposed"] = (f64)(pool[carrier].type == 216 && pool[carrier].misc2 == 1);
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  for (i32 k = 0; k < MOBJ_CAPACITY; ++k) mobj_clear(k);
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleConvoyAtItsWorst)->Unit(benchmark::kMicrosecond);

// The clukka's slam frame in one pass of the object loop, drawing recorded:
// the crater's scan of 100,000 active scenery records (one in ten a ground
// texture, 40 of them under the crater), the 50 nuggets and the firewheel's
// 60 fireballs of the previous slam in the air, and the new crater's pit,
// quad, wheel and nuggets; each pass starts again from the same pool, random
// state and scenery. Budget: under 0.5 ms.
void BM_VehicleClukkaSlamFrame(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  for (mcam_t& c : s_mcam) c.y = -40000;
  s_trovak[0].active = 1;
  s_trovak[0].y = -40300;
  ss_draw_distance = 4000;
  ss_xlimit_min = 80;
  ss_xlimit_max = 1600;
  const i32 ground = ss_sprite_cached(ss_sprite_bank, "backgrounds/desert_texture_01");
  if (ground < 0) return state.SkipWithError("no ground texture");
  const i32 boss = mobj_spawn(44, 0, 800, -41000, 0, 0, 0, 0, 0);
  mobj_update_all(0);
  s_game.frame += 1;
  mobj_spawn(76, 0, 800, -40900, 700, 0, 0, 0, 0);
  for (i32 k = 0; k < 50; ++k) mobj_spawn(173, 0, 80 + 30 * (f32)k, -40900 + 5 * (f32)k, 200, 0, 0, 0, 0);
  mobj_update_all(0);  // the wheel and the nuggets past their first frame
  s_game.frame += 1;
  mobj_t& b = s_mobj[boss];
  b.state = 5, b.x = 800, b.vr = -41400, b.z = 40, b.misc4 = 2 * 170 + 30, b.misc8 = 0, b.fmisc2 = 800;
  for (i32 i = 0; i < MSPRITE_CAPACITY; ++i) {
    const bool tile = i % 10 == 0;
    const f32 y = tile ? -41400 - 260 + 13 * (f32)((i / 10) % 40) : -40000 - (f32)(i % 4000);
    s_msprite_active[i] = msprite_t{1, 0, ss_sprite_bank, tile ? ground + (i / 10) % 8 : ground, 13, 0, 800, y, 0,
                                    0, 0, 50, 50, 0, 0, 0xFFFFFFFFu, 0, 0};
    if (tile && i >= 400) s_msprite_active[i].y = -30000;  // the rest of the ground far from the crater
  }
  ss_msprite_last = MSPRITE_CAPACITY - 1;
  const object_pass_t start = object_pass_capture();
  std::vector<msprite_t> scenery(s_msprite_active, s_msprite_active + MSPRITE_CAPACITY);
  const i32 free_inactive = ss_msprite_free_inactive;
  for (auto _ : state) {
    state.PauseTiming();
    object_pass_restore(start);
    memcpy(s_msprite_active, scenery.data(), sizeof(s_msprite_active));
    ss_msprite_last = MSPRITE_CAPACITY - 1;
    ss_msprite_free_inactive = free_inactive;
    state.ResumeTiming();
    mobj_update_all(0);
  }
  state.counters["live"] = (f64)ss_live_count;
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleClukkaSlamFrame)->Unit(benchmark::kMicrosecond);

// One frame of the cockpit fight on the blinkor stage at the height of a
// barrage, drawing recorded: the boss in its idle state with the segment bar
// and the pilot row, three of its shots charging down the lanes with their
// 900 live smoke puffs, four of the storm's arcs, two spark generators and
// the cockpit's own pass; each pass starts again from the same pools and
// empty queues. Budget: under 1 ms.
void BM_VehicleCockpitBarragePeak(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  const f32 c = 1000, robot_y = -40300;
  ss_level_index = 19;
  ss_player_type = 7;
  ss_draw_distance = 6000;
  boss_sweep_t = c, ss_boss_x = c;
  for (mcam_t& cam : s_mcam) cam.x = c, cam.y = robot_y + 160;
  s_mcam[0].z = -535;
  s_mcam[0].twist = s_mcam[0].hbend = 0;
  s_trovak[0].active = 1;
  s_trovak[0].x = c, s_trovak[0].y = robot_y;
  ss_pilot_slot = 0;
  // The shots in the slots below the boss's, so that they run before the boss steps toward the colossar.
  const f32 boss_y = robot_y - 3500;
  for (i32 lane = 0; lane < 3; ++lane) mobj_spawn(25, 0, c - 600 + 600 * (f32)lane, boss_y + 10, -540, 0, 0, 0, 0);
  const i32 boss = mobj_spawn(22, 10, c, boss_y, 0, 0, 0, 0, 0);
  mobj_t& b = s_mobj[boss];
  b.state = 4, b.misc1 = 4, b.misc2 = -1, b.fmisc1 = 1;
  ss_boss_slot = boss;
  ss_boss_track = c, ss_boss_y = b.y + 120;
  s_trovak[1].weapon = 4;  // four segments, one filled
  s_trovak[3].fight_a = 1;
  for (i32 k = 0; k < 72; ++k) {  // gathered, waited and charged for 30 frames: 300 puffs each
    mobj_update_all(0);
    s_game.frame += 1;
    b.state = 4, b.misc2 = -1, b.y = boss_y;  // the boss holds its place while they gather
  }
  for (i32 k = 0; k < 4; ++k) mobj_spawn(330, 8, c - 800 + 400 * (f32)k, b.y, 0, c, b.y + 10, -700, 38.0f);
  mobj_spawn(160, 50, c - 100, b.y - 10, -300, 0, 0, 0, 0);
  mobj_spawn(160, 50, c + 100, b.y - 10, -300, 0, 0, 0, 0);
  i32 puffs = 0, shots = 0;
  for (const mobj_t& m : s_mobj) puffs += m.state > 0 && m.type == 27, shots += m.state > 0 && m.type == 25;
  if (shots != 3 || puffs < 850) return state.SkipWithError("the barrage did not build up");
  std::vector<mobj_t> pool(s_mobj, s_mobj + MOBJ_CAPACITY);
  std::vector<trovak_t> vehicles(s_trovak, s_trovak + TROVAK_COUNT);
  const u32 rng = s_game.rng_state;
  const u32 frame = s_game.frame;
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(s_mobj, pool.data(), sizeof(s_mobj));
    memcpy(s_trovak, vehicles.data(), sizeof(s_trovak));
    s_game.rng_state = rng;
    s_game.frame = frame;
    scenery_init();
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
    state.ResumeTiming();
    mobj_update_all(0);
    ss_cockpit_draw();
  }
  state.counters["puffs"] = (f64)puffs;
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleCockpitBarragePeak)->Unit(benchmark::kMicrosecond);

// The industrial stretch at its busiest in one pass of the object loop,
// drawing recorded: twenty gun towers with the tracers they keep alive, ten
// rocket grells with their missiles and smoke, six spikes sliding on their
// rails with their sparks, fifty hanging pickups, four craters through their
// cycle and six vehicles; 300 frames are run first, and each pass starts again
// from the same pool, projectiles and random state. Budget: under 1 ms.
void BM_VehicleIndustrialStretch(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  for (i32 k = 0; k < 6; ++k) {
    s_trovak[k].active = 1;
    s_trovak[k].x = s_trovak[k].prev_x = -250 + 100 * (f32)k;
    s_trovak[k].y = s_trovak[k].prev_y = -300;
  }
  ss_draw_distance = 6000;
  ss_xlimit_min = -1000;  // the road the grells pick their targets on
  ss_xlimit_max = 1000;
  for (i32 k = 0; k < 20; ++k) mobj_spawn(185, 1000, (k % 2 ? -700.0f : 700.0f), -800 - 250 * (f32)k, 0, 0, 0, 0, 0);
  for (i32 k = 0; k < 10; ++k) mobj_spawn(151, 0, k % 2 ? -450.0f : 450.0f, -1200 - 200 * (f32)k, 0, 0, 0, 0, 1);
  for (i32 k = 0; k < 6; ++k) {
    const f32 y = -1000 - 450 * (f32)k;
    mobj_spawn(147, 0, -300, y, 0, 300, y, 0.05f, 0);
  }
  for (i32 k = 0; k < 50; ++k)
    mobj_spawn(66, k % 4, -400 + 200 * (f32)(k % 5), -1000 - 80 * (f32)(k / 5) - 400 * (f32)(k / 25), -150, 0, 0, 0, 0);
  for (i32 k = 0; k < 4; ++k) mobj_spawn(108, 0, k % 2 ? -200.0f : 200.0f, -1500 - 700 * (f32)k, 0, 0, 0, 0, 0);
  s_game.frame = 0;
  for (u32 f = 0; f < 300; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  const object_pass_t start = object_pass_capture();
  i32 counts[4] = {0, 0, 0, 0};  // tracers, grell missiles, pickups, live records
  for (const mobj_t& m : start.pool) {
    counts[0] += m.state > 0 && m.type == 357;
    counts[1] += m.state > 0 && (m.type == 153 || m.type == 154);
    counts[2] += m.state > 0 && m.type == 66;
    counts[3] += m.state > 0;
  }
  for (auto _ : state) {
    state.PauseTiming();
    object_pass_restore(start);
    scenery_init();
    state.ResumeTiming();
    mobj_update_all(0);
  }
  state.counters["tracers"] = (f64)counts[0];
  state.counters["missiles"] = (f64)counts[1];
  state.counters["pickups"] = (f64)counts[2];
  state.counters["live"] = (f64)counts[3];
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleIndustrialStretch)->Unit(benchmark::kMicrosecond);

// The serrakar's set-up frame, drawing recorded: the machine's first frame
// with two players in play spawns its six rocks and the far one, the ring
// respawner, the lock-on marker, the scenery remover and 350 beach trees into
// an empty pool; each pass starts again from the spawned machine. Budget:
// under 2 ms as a one-frame spike.
void BM_VehicleSerrakarSetUpFrame(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  ss_level_index = 21;
  ss_draw_distance = 6000;
  for (mcam_t& c : s_mcam) c.y = 23400;
  for (i32 v = 0; v < 2; ++v) s_trovak[v].active = 1, s_trovak[v].y = 23000;
  mobj_spawn(163, 0, 800, 22000, 0, 0, 0, 0, 0);
  const object_pass_t start = object_pass_capture();
  i32 live = 0;
  for (auto _ : state) {
    state.PauseTiming();
    object_pass_restore(start);
    mobj_pool_emptied();  // the set-up's spawns look from slot 0 again, as in the pool the pass starts from
    scenery_init();
    state.ResumeTiming();
    mobj_update_all(0);
    live = ss_live_count;
  }
  state.counters["spawned"] = (f64)(ss_last_mobj + 1);
  state.counters["live"] = (f64)live;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleSerrakarSetUpFrame)->Unit(benchmark::kMicrosecond);

// The crystal carrier lifting its bin away (its model, the bin's model, four
// cables and the bin's dust), a lift bridge rising and twenty animated nodes
// looping, in one pass of the object loop, drawing recorded; each pass starts
// again from the same pool and random state.
void BM_VehicleCrystalCarrierLifting(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  s_trovak[0].active = 1;
  s_trovak[0].y = -300;
  ss_draw_distance = 8000;
  ss_xlimit_min = -1500, ss_xlimit_max = 1500;
  const i32 bin = mobj_spawn(137, 0, 0, -2000, 0, 0, 0, 0, 0);
  const i32 carrier = mobj_spawn(136, 0, 0, 100, -800, 0, 0, 0, (f32)bin);
  mobj_spawn(348, 0, 0, -2500, 0, 5000, 0, 0, 0);
  for (i32 k = 0; k < 20; ++k) {
    mobj_t& node = s_mobj[mobj_spawn(208, 0, k % 2 ? -700.0f : 700.0f, -800 - 150 * (f32)k, 0, 20, 40, 1, 0)];
    node.misc2 = 1, node.misc5 = 10, node.tx = node.ty = 80, node.color = 0xFFFFFFFFu;
  }
  for (i32 f = 0; f < 1000 && !(s_mobj[carrier].state == 4 && s_mobj[bin].z < -100); ++f) {
    s_trovak[0].y -= 8;
    for (mcam_t& cam : s_mcam) cam.y = s_trovak[0].y + 300;
    mobj_update_all(0);
    s_game.frame += 1;
  }
  if (s_mobj[carrier].state != 4) return state.SkipWithError("the carrier did not lift its bin");
  time_object_passes(state);
  state.counters["live"] = (f64)ss_live_count;
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleCrystalCarrierLifting)->Unit(benchmark::kMicrosecond);

// The underground base fighting in its hall in one pass of the object loop,
// drawing recorded: the 65 x 16 wall, the floor's strips and rails, the core,
// the pillars, eight arms with their arcs and nodes, the node targets, the
// prompt, the carry and six elevator ships sweeping; 60 frames are run first,
// and each pass starts again from the same pool, projectiles and random
// state. Budget: under 1 ms.
void BM_VehicleUndergroundBaseFight(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  for (mcam_t& c : s_mcam) c.y = -20000;
  for (i32 k = 0; k < 6; ++k) {
    s_trovak[k].active = 1;
    s_trovak[k].x = s_trovak[k].prev_x = 300 + 200 * (f32)k;
    s_trovak[k].y = s_trovak[k].prev_y = -20300;  // on the platform for the set-up
  }
  ss_draw_distance = 4000;
  ss_xlimit_min = 0;
  ss_xlimit_max = 1600;
  // With no player in play the front counts as 100 ahead of the camera: the door opens at once.
  const i32 base = mobj_spawn(327, 0, 800, -20800, 0, 0, 0, 0, 0);
  mobj_update_all(0);  // the set-up, the door and its children
  s_game.frame += 1;
  for (i32 k = 0; k < 6; ++k) s_trovak[k].y = s_trovak[k].prev_y = -22320;  // down at the hall's stop line
  mobj_t& b = s_mobj[base];
  b.tz = 1, b.z = -9720, b.misc2 = 2;
  ss_y_stop = -22330;
  for (i32 k = 0; k < 6; ++k) {
    const i32 ship = mobj_spawn(268, k % 4, 800, -20580, 100, 0, 0, 0, 0);
    if (ship >= 0) s_mobj[ship].misc1 = base;
  }
  for (u32 f = 0; f < 60; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
  const object_pass_t start = object_pass_capture();
  i32 counts[3] = {0, 0, 0};  // node targets, ships, live records
  for (const mobj_t& m : start.pool) {
    counts[0] += m.state > 0 && m.type == 361;
    counts[1] += m.state > 0 && m.type == 268;
    counts[2] += m.state > 0;
  }
  for (auto _ : state) {
    state.PauseTiming();
    object_pass_restore(start);
    scenery_init();
    state.ResumeTiming();
    mobj_update_all(0);
  }
  state.counters["targets"] = (f64)counts[0];
  state.counters["ships"] = (f64)counts[1];
  state.counters["live"] = (f64)counts[2];
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleUndergroundBaseFight)->Unit(benchmark::kMicrosecond);

// The harvester walking with its arms gone and the crystal's laser sweeping
// down the track at six vehicles, its four legs of 32 plates and its saws, in
// one pass of the object loop, drawing recorded; the fight is run up to the
// walk first, and each pass starts again from the same pool, projectiles and
// random state. Budget: under 0.3 ms.
void BM_VehicleHarvesterLaser(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  for (i32 k = 0; k < 6; ++k) {
    s_trovak[k].active = 1;
    s_trovak[k].x = s_trovak[k].prev_x = -250 + 100 * (f32)k;
    s_trovak[k].y = s_trovak[k].prev_y = -300;
  }
  ss_draw_distance = 6000;
  ss_xlimit_min = -1500;
  ss_xlimit_max = 1500;
  const i32 body = mobj_spawn(313, 1000, 0, -1800, 0, 0, 0, 0, 0);
  s_game.frame = 0;
  for (u32 f = 0; f < 2000 && s_mobj[body].state != 3; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  }
  if (s_mobj[body].state != 3) return state.SkipWithError("the harvester did not reach its walk");
  for (i32 k = 0; k < 5; ++k) ss_part_health[k] = -1;  // the arms shot off: the laser fires
  for (u32 f = 0; f < 120; ++f) {
    mobj_update_all(0);
    s_game.frame += 1;
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  }
  const object_pass_t start = object_pass_capture();
  for (auto _ : state) {
    state.PauseTiming();
    object_pass_restore(start);
    scenery_init();
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
    state.ResumeTiming();
    mobj_update_all(0);
  }
  const mobj_t& rotor = start.pool[start.pool[body].misc1];
  state.counters["laser_power"] = (f64)rotor.fmisc3;
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleHarvesterLaser)->Unit(benchmark::kMicrosecond);

// One frame of the general's animated duel in its walking phase, drawing
// recorded: the boss walked up from its first frame to its stand-off with
// the eyes it threw from its pauses gathering and charging, and a charge's
// afterimages; each pass starts again from the same pools. Budget: under
// 0.2 ms.
void BM_VehicleCockpitDuelFrame(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  ss_level_index = 29;
  ss_draw_distance = 6000;
  s_trovak[0].active = 1;
  mobj_spawn(23, 0, 0, -1300, 0, 0, 0, 0, 0);
  for (u32 f = 0; f < 900; ++f) {
    s_trovak[0].y -= ss_fp_force_up > 0 ? 1.5f : 0;  // the robot walks when the boss asks
    mobj_update_all(0);
    s_game.frame += 1;
  }
  for (i32 k = 0; k < 8; ++k) mobj_spawn(28, k % 2, 0, s_trovak[0].y - 900 - 40 * (f32)k, -200, 0, 0, 0, 0);
  const object_pass_t start = object_pass_capture();
  i32 live = 0;
  for (const mobj_t& m : s_mobj) live += m.state > 0;
  for (auto _ : state) {
    state.PauseTiming();
    object_pass_restore(start);
    scenery_init();
    state.ResumeTiming();
    mobj_update_all(0);
  }
  state.counters["live"] = (f64)live;
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleCockpitDuelFrame)->Unit(benchmark::kMicrosecond);

// A ride frame with six riders: the 600 slices of the track, the train and
// its cars, the balloon grells, pies and fireworks of 300 frames run first,
// each rider's crosshair, shot and landed-shot test; each pass starts again
// from the same pool, projectiles and random state. Budget: under 1 ms.
void BM_VehicleCoasterRideFrame(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  ss_player_type = 6;
  for (i32 k = 0; k < 6; ++k) {
    s_players[k].joined = 1;
    s_players[k].health = 100;
    s_players[k].colour = (u32)k;
    s_trovak[k] = trovak_t{};
    s_trovak[k].active = 1;
    s_trovak[k].type = k;
  }
  mobj_spawn(87, 0, 0, 0, 0, 0, 0, 0, 0);
  for (u32 f = 0; f < 300; ++f) {
    for (i32 k = 0; k < 6; ++k) s_trovak[k].fmisc1 = (f + (u32)k) % 20 == 0 ? 0.0f : s_trovak[k].fmisc1;  // shots
    mobj_update_all(0);
    s_game.frame += 1;
  }
  const object_pass_t start = object_pass_capture();
  i32 live = 0;
  for (const mobj_t& m : start.pool) live += m.state > 0;
  for (auto _ : state) {
    state.PauseTiming();
    object_pass_restore(start);
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
    state.ResumeTiming();
    mobj_update_all(0);
  }
  state.counters["live"] = (f64)live;
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  players_reset();
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleCoasterRideFrame)->Unit(benchmark::kMicrosecond);

// The moonshot's flight with six rockets: 256 circles or sparkles each
// (1,536 in all), every one projected once and drawn with its two glows in
// front of the camera, over the mist, the sky, the stars and the moon; each
// pass starts again from the same frame of the flight. Budget: under 1 ms.
void BM_VehicleMoonshotFlight(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  s_game.num_unlocked_vigilors = 6;
  for (i32 k = 0; k < 6; ++k) s_trovak[k].type = k;
  const i32 slot = mobj_spawn(343, 0, 840, -1200, -240, 0, 0, 0, 0);
  // The pose and the sweep, then 200 frames of the flight.
  for (u32 f = 0, flown = 0; f < 800 && flown < 200; ++f) {
    flown += s_mobj[slot].state == 3;
    for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
    mobj_update_all(0);
    s_game.frame += 1;
  }
  time_object_passes(state);
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleMoonshotFlight)->Unit(benchmark::kMicrosecond);

// The hero select's frame with six heroes and six players in slots, five
// still choosing (their markers, chevrons and the title) and one chosen, with
// the map's monitor beside it; each pass starts again from the same pool.
// Budget: under 0.3 ms.
void BM_VehicleHeroSelectFrame(benchmark::State& state) {
  if (!scene_start()) return state.SkipWithError("the game did not start");
  ss_player_type = 6;
  const i32 heroes = s_game.num_unlocked_vigilors;
  s_game.num_unlocked_vigilors = 6;
  for (i32 k = 0; k < 6; ++k) {
    s_players[k].device = k == 0 ? PLAYER_DEVICE_KEYBOARD : k;
    s_players[k].health = 100;
  }
  s_player_count = 6;
  mobj_spawn(18, 0, 0, 0, 0, 0, 0, 0, 0);
  mobj_spawn(243, 0, 800, 4850, 0, 800, 4850, 0, 0);
  for (u32 f = 0; f < 120; ++f) {
    if (f == 1) {
      for (i32 k = 0; k < 6; ++k) s_trovak[k].x = (f32)k;
      s_players[5].joined = 1;
      s_players[5].colour = 5;
    }
    mobj_update_all(0);
    s_game.frame += 1;
  }
  time_object_passes(state);
  state.counters["draws"] = (f64)render_queue_get(4)->count;
  for (u32 q = 0; q < 8; ++q) render_list_clear(render_queue_get(q));
  s_game.num_unlocked_vigilors = heroes;
  players_reset();
  vehicle_state_init();
  scenery_init();
}
BENCHMARK(BM_VehicleHeroSelectFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
