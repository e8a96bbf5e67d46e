// A fixture for the level files: the headless game after start-up with empty
// pools, level files read from text or from an overlay folder mounted over
// the archive, and the canyon stage (the fighting stage the tests play)
// entered through the game's own mode switch.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "actors/actors.h"
#include "actors/entity.h"
#include "coaster/coaster.h"
#include "enemies/enemies.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "harness.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "level/level.h"
#include "level/level_ids.h"
#include "level/walkable.h"
#include "players/players.h"
#include "props/props.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "temp_dir.h"

class LevelFile : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    actor_pools_clear();
    players_reset();
    s_game.mode = GAME_MODE_BRAWLER;
    s_game.transition_active = 0;
    s_game.cutscene_freeze = s_game.cutscene_active = 0;
    s_game.difficulty = 1;
    s_game.brawler_level = LEVEL_BRAWLER_CANYON;
    s_game.rng_state = GAME_RNG_SEED;
    // Each test's story starts before the rollercoaster's first visit, with no
    // ride left running by the test before.
    if (s_coaster_active) coaster_stage_free();
    coaster_state_clear();
    // The level files an earlier test wrote over the archive's go.
    for (const std::string& path : written_levels()) remove(path.c_str());
    written_levels().clear();
  }

  // Reads `json` as a level file; its result.
  static i32 load(const std::string& json) {
    return brawler_level_load_text(json.data(), (u32)json.size(), "levels/test.json");
  }

  // The overlay folder over the archive, mounted once per process.
  static temp_dir_t& overlay() {
    static temp_dir_t dir;
    static bool mounted = false;
    if (!mounted) {
      mkdir(dir.path("levels").c_str(), 0755);
      EXPECT_EQ(fs_mount(fs_mount_directory(dir.root.c_str(), nullptr), "level_fixtures", "/",
                         FS_MOUNT_FIRST | FS_MOUNT_READ),
                0);
      mounted = true;
    }
    return dir;
  }

  // The files write_level put into the overlay, removed at the next test's start.
  static std::vector<std::string>& written_levels() {
    static std::vector<std::string> paths;
    return paths;
  }

  // Writes levels/<base name>.json of brawler level `level` into the overlay.
  static void write_level(i32 level, const std::string& json) {
    const char* base = brawler_level_file_name(level);
    ASSERT_NE(base, nullptr);
    const std::string path = overlay().path(std::string("levels/") + base + ".json");
    written_levels().push_back(path);
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(json.data(), 1, json.size(), f);
    fclose(f);
  }

  static void join(i32 slot, i32 device, u32 colour) {
    player_t* p = &s_players[slot];
    p->joined = 1;
    p->device = device;
    p->colour = colour;
    p->health = 100.0f;
    p->lives = 2;
    ++s_player_count;
  }

  // The brawler mode entered on the canyon stage through the mode switch, slot 0 on the keyboard.
  static void enter_tutorial() {
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD, 0);
    s_game.player_input_active = 1;
    if (s_game.mode == GAME_MODE_BRAWLER) {
      game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);
      harness_ticks(1);
    }
    game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }

  static u32 live_props() { return s_prop_pool.count; }
  static u32 live_enemies() { return s_enemy_pool.count; }
};
