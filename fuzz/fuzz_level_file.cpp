// Feeds arbitrary bytes as a level file through the real loader of a
// headless game (the actor, effect and grid pools, a small prop-type set,
// no renderer), after a load of a known level so that a refusal has
// something to clear. Every count must stay within its records; a refused
// file must leave the empty level (no props, enemies, layers, encounters or
// floor) and an accepted one must load again into the same records.
//
// Run with ORRIN_FUZZ_WRITE_SEEDS=<folder> it writes its seed corpus there
// (the combat-training stage, a stage with every kind of entry, and a
// truncation, and files the loader refuses for a floor that encloses nothing
// or a position past the whole pixels) and ends. An accepted level holds no
// position past the whole pixels.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "actors/actors.h"
#include "actors/entity.h"
#include "data/json.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/navigation.h"
#include "level/walkable.h"
#include "particles/particles.h"
#include "props/props.h"
#include "state/game_state.h"
#include "state/state_sections.h"
#include "state/state_stream.h"

namespace {

// The prop types the seeds name: a crate, a pickup, a collectable, an arcade part, a civilian.
const char* const k_types[][2] = {
    {"crate_00", R"({"has_collider": true, "takes_damage": true, "health": 3,
                    "surface": {"p1": {"x": 0, "y": 0}, "p2": {"x": 40, "y": 0}, "p3": {"x": 40, "y": 12}, "p4": {"x": 0, "y": 12}}})"},
    {"pickup_health_1", R"({"damage_and_buffs": {"deals_buffs": true, "amount_health": 25}})"},
    {"collectable", R"({"collectable": true})"},
    {"arcade_part", R"({"arcade_part": true})"},
    {"npc_kellan", "{}"},
    {"tires", "{}"},
};

void load_types() {
  s_prop_types.count = 0;
  for (const auto& t : k_types) {
    json_ref_t doc = json_ref_create(1 << 14);
    if (json_doc_parse(doc.doc, t[1], 0) != 0) abort();
    prop_type_t* row = &s_prop_types.rows[s_prop_types.count++];
    prop_type_read(row, doc, t[0]);
    snprintf(row->name, sizeof row->name, "%s", t[0]);
    json_ref_destroy(&doc);
  }
}

const char k_known[] = R"j({"background": [{"sprites": ["a", "b"], "parallax": 0}],
  "world_collision": [{"x": 0, "y": 150}, {"x": 900, "y": 150}, {"x": 900, "y": 265}, {"x": 0, "y": 265}],
  "props": {"crate_00": [{"position": {"x": 300, "y": 0, "z": 200}}]},
  "scripts": [{"script": "x", "position": {"x": 300}}],
  "waves": [{"trigger": {"x": 500}, "phases": [{"enemies": [{"enemy_type": "Grell (Patroller)", "spawn_method": 3, "x": 600}]}]}]})j";

void setup() {
  memset(&s_game, 0, sizeof s_game);
  s_game.rng_state = GAME_RNG_SEED;
  s_game.num_unlocked_vigilors = 5;
  actor_pools_init();
  fx_pools_init();
  particles_init();
  nav_storage_init();
  load_types();
}

std::vector<u8> records() {
  static u8 buffer[1 << 20];
  state_stream_t s = state_stream_writer(buffer, (i32)sizeof buffer);
  level_world_serialize(&s);
  level_records_serialize(&s);
  if (s.overflow) abort();
  return std::vector<u8>(buffer, buffer + s.position);
}

void check_bounds() {
  if (s_level.trigger_count > LEVEL_TRIGGER_CAPACITY || s_level.encounter_count > ENCOUNTER_CAPACITY ||
      s_level.respawn_count > LEVEL_RESPAWN_CAPACITY || s_level.waypoint_count > LEVEL_WAYPOINT_CAPACITY ||
      s_prop_spawners.count > PROP_SPAWNER_CAPACITY || s_ambient_sounds.count > AMBIENT_SOUND_CAPACITY ||
      s_background.layer_count < 0 || s_background.layer_count > (i32)LEVEL_LAYER_CAPACITY ||
      s_foreground.count < 0 || s_foreground.count > (i32)LEVEL_FOREGROUND_CAPACITY ||
      s_walkable_area.edge_count < 0 || s_walkable_area.edge_count > WALKABLE_EDGE_CAPACITY ||
      s_world_holes.count < 0 || s_world_holes.count > WORLD_HOLE_CAPACITY) {
    abort();
  }
  for (u32 e = 0; e < s_level.encounter_count; ++e) {
    const encounter_t& enc = s_encounters[e];
    if (enc.phase_count < 0 || enc.phase_count > (i32)ENCOUNTER_PHASES) abort();
    for (i32 p = 0; p < enc.phase_count; ++p) {
      if (enc.phases[p].enemy_count < 0 || enc.phases[p].enemy_count > (i32)PHASE_ENEMIES) abort();
      for (i32 k = 0; k < enc.phases[p].enemy_count; ++k) {
        if (enc.phases[p].enemies[k].action_count > WAVE_ACTIONS) abort();
      }
    }
  }
}

// Whether `v` is a whole-pixel position the loader may accept: finite and within 2^24.
bool pixels(f32 v) { return fabsf(v) <= 16777216.0f; }

// An accepted level holds no position past the whole pixels: the starts, the
// return points, the waypoints, the floor, the triggers, the waiting enemies
// and the placed props.
void check_positions() {
  bool ok = true;
  for (const auto& start : s_level.players.start) ok = ok && pixels(start[0]) && pixels(start[1]) && pixels(start[2]);
  for (f32 v : s_level.players.walk_spawn) ok = ok && pixels(v);
  for (u32 i = 0; i < s_level.respawn_count; ++i) ok = ok && pixels(s_level.respawns[i][0]) && pixels(s_level.respawns[i][2]);
  for (u32 i = 0; i < s_level.waypoint_count; ++i) ok = ok && pixels(s_level.waypoints[i][0]) && pixels(s_level.waypoints[i][2]);
  for (i32 i = 0; i < s_walkable_area.edge_count; ++i) {
    const walkable_edge_t& e = s_walkable_area.edges[i];
    ok = ok && pixels(e.x0) && pixels(e.z0) && pixels(e.x1) && pixels(e.z1);
  }
  for (u32 i = 0; i < s_level.trigger_count; ++i) ok = ok && pixels(s_level.triggers[i].x);
  for (u32 e = 0; e < s_level.encounter_count; ++e) {
    for (i32 p = 0; p < s_encounters[e].phase_count; ++p) {
      const wave_phase_t& phase = s_encounters[e].phases[p];
      for (i32 k = 0; k < phase.enemy_count; ++k) {
        for (f32 v : phase.enemies[k].position) ok = ok && pixels(v);
      }
    }
  }
  s_prop_pool.walk([&](prop_t* p) { ok = ok && pixels(p->actor.pos.x) && pixels(p->actor.pos.y) && pixels(p->actor.pos.z); });
  if (!ok) abort();
}

void write_seeds(const char* folder) {
  const std::string every = R"j({"cutscene": "cs", "level_hub": true, "restore_player_health": true,
    "prop_spawners": {"tires": [{"frequency": {"min": 2, "max": 1}, "range_x": {"min": 0, "max": 100}}]},
    "camera": {"x": 300, "y": 140}, "cutscene_camera": {"x": 1, "y": 2, "zoom": 0.5},
    "background": [{"sprites": ["a"], "parallax": 0.5, "motion": {"x": 1}, "wave": {"frequency": 2, "amount": 3}}],
    "foreground": {"sprites": [{"sprite": "f", "position": {"x": 5, "y": 270}, "hflip": true}], "parallax": 0.2},
    "players": {"enabled": true, "spawn_type": 3, "positions": [{"x": 1, "y": 2, "z": 3}], "walk_spawn": {"x": 4}},
    "waypoints": {"enabled": true, "positions": [{"x": 1}]},
    "world_holes": [{"p1": {"x": 1, "y": 2}, "p2": {"x": 9, "y": 2}, "p3": {"x": 9, "y": 8}, "p4": {"x": 1, "y": 8}}],
    "ambient_sounds": [{"sound_id": "s", "position": 10, "width": 4, "falloff": 2}],
    "respawns": {"positions": [{"x": 1, "y": 0, "z": 200}]},
    "props": {"npc_kellan": [{"position": {"x": 1}}], "collectable": [{"collectable_type": 25}, {"collectable_type": 3}],
              "arcade_part": [{"arcade_part_type": 1}],
              "crate_00": [{"spawner": {"respawns": true, "frequency": {"min": 1e30, "max": -1e30}},
                            "spawn": {"override_spawn": true, "collectable": true, "collectable_type": 40, "lost_npc": true, "lost_npc_type": 2},
                            "event_subscription": {"subscribed": true, "name": "n", "action": "a"},
                            "instance_death_script": {"enabled": true, "script": "d"}}]},
    "waves": [{"trigger": {"x": 500}, "phases": [{"phase_fuse": 1e20, "script": "p", "enemies": [
      {"enemy_type": "Grell (Patroller)", "spawn_method": 3, "spawn_state": 99, "carrying": 40, "activation_behavior": 1,
       "action_sequence": [{"action": 1, "duration": 5, "position": {"x": 1}, "velocity": {"y": 2}}]},
      {"enemy_type": "nobody", "spawn_method": 6, "y": 120}]}]}]})j";
  const std::string known = k_known;
  const struct {
    const char* name;
    std::string text;
  } seeds[] = {{"known", known},
               {"every", every},
               {"truncated", every.substr(0, every.size() / 2)},
               // Files the loader refuses: no keys, floors that enclose nothing, and positions past the pixels.
               {"hostile_no_keys", "{}"},
               {"hostile_empty_floor", R"({"world_collision": [], "camera": {"x": 300}})"},
               {"hostile_flat_floor", R"({"world_collision": [{"x": 0, "y": 150}, {"x": 90, "y": 150}, {"x": 900, "y": 150}]})"},
               {"hostile_start", R"({"players": {"enabled": true, "spawn_type": 0, "positions": [{"x": 1e30}], "walk_spawn": {"z": 1e39}}})"},
               {"hostile_places", R"j({"respawns": {"positions": [{"x": 1, "z": -3e9}]}, "waypoints": {"enabled": true, "positions": [{"x": 2e7}]},
                 "props": {"crate_00": [{"position": {"x": 300, "y": -1e20, "z": 200}}]},
                 "world_holes": [{"p1": {"x": 1e12}}], "scripts": [{"script": "x", "position": {"x": -1e39}}],
                 "waves": [{"trigger": {"x": 1e39}, "phases": [{"enemies": [{"enemy_type": "Grell (Patroller)", "z": 1e30,
                   "action_sequence": [{"position": {"x": 5e9}}]}]}]}],
                 "foreground": {"sprites": [{"position": {"y": 1e10}}]}, "ambient_sounds": [{"width": 1e39}],
                 "prop_spawners": {"tires": [{"range_x": {"max": 1e30}}]}, "camera": {"y": -1e38}})j"}};
  for (const auto& s : seeds) {
    FILE* f = fopen((std::string(folder) + "/" + s.name).c_str(), "wb");
    if (!f) abort();
    fwrite(s.text.data(), 1, s.text.size(), f);
    fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static bool ready = (setup(), true);
  (void)ready;
  if (const char* folder = getenv("ORRIN_FUZZ_WRITE_SEEDS")) {
    write_seeds(folder);
    exit(0);
  }
  s_game.rng_state = GAME_RNG_SEED;
  if (brawler_level_load_text(k_known, (u32)strlen(k_known), "known") != LEVEL_LOAD_OK) abort();
  // A copy of exactly the input's size, so a read past it is seen.
  std::vector<char> text(data, data + size);
  const u32 seed = s_game.rng_state;
  const i32 result = brawler_level_load_text(text.data(), (u32)text.size(), "fuzz");
  check_bounds();
  if (result != LEVEL_LOAD_OK) {
    if (s_level.loaded || s_prop_pool.count || s_enemy_pool.count || s_background.layer_count ||
        s_level.encounter_count || s_walkable_area.edge_count || s_world_holes.count || s_level.trigger_count) {
      abort();
    }
    return 0;
  }
  check_positions();
  const std::vector<u8> first = records();
  s_game.rng_state = seed;
  if (brawler_level_load_text(text.data(), (u32)text.size(), "fuzz") != LEVEL_LOAD_OK) abort();
  if (records() != first) abort();
  return 0;
}
