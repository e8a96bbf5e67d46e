// A vehicle stage's collectable in two runs over one save folder: in the
// first a vehicle drives into a secret and the collectable reaches the save
// slot's file; in the second the slot holds it, the same secret stands as a
// found one drawn as a faint ghost, and driving into it again still pays.
// Each run is its own process:
//     game_secret_runs first <folder>    (empties the folder first)
//     game_secret_runs second <folder>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/json.h"
#include "harness.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "save/collectables.h"
#include "save/settings.h"
#include "save/story.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 { SECRET = 145, KIND = 1, COLLECTABLE = 9, SLOT = 1, GHOST_EFFECT = 17 };

std::string s_folder;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The collectables of the settings file's save slots as written, -1 for none.
i32 file_collectables() {
  const std::string text = file_text(harness_save_folder() + "/orrin_settings.json");
  i32 found = -1;
  for (size_t at = text.find("\"secrets_collectables\""); at != std::string::npos;
       at = text.find("\"secrets_collectables\"", at + 1)) {
    const size_t digits = text.find_first_of("0123456789", at);
    if (digits != std::string::npos) found = found > atoi(text.c_str() + digits) ? found : atoi(text.c_str() + digits);
  }
  return found;
}

i32 slot_collectables() {
  return json_ref_as_int(json_ref_at_key(settings_slot(SLOT), "secrets_collectables"), -1);
}

// Vehicle 0 drives into a secret of KIND placed where it sits; the points it scored.
u32 drive_into_secret() {
  const u32 before = player_get_level_score(0);
  const trovak_t& t = s_trovak[0];
  sandbox_add({.type = SECRET, .health = KIND, .x = t.x, .y = t.y, .z = t.z - 120});
  sandbox_run(1);
  EXPECT_EQ(sandbox_live(SECRET), 0) << "taken";
  return player_get_level_score(0) - before;
}

TEST(SecretRuns, First) {
  ASSERT_TRUE(harness_start_over(s_folder.c_str()));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_TRUE(harness_ticks_until([] { return file_text(harness_save_folder() + "/orrin_backup.json").size() > 0; }));
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  s_game.save_slot = SLOT;
  ASSERT_FALSE(secret_is_collected(COLLECTABLE));
  EXPECT_EQ(drive_into_secret(), 125u);
  EXPECT_TRUE(secret_is_collected(COLLECTABLE));
  ASSERT_TRUE(harness_ticks_until([] { return file_collectables() > 0; })) << "the save reaches the file";
  EXPECT_EQ(slot_collectables(), 1 << COLLECTABLE);
  EXPECT_EQ(file_collectables(), 1 << COLLECTABLE);
  harness_ticks(5);  // the backup follows
}

TEST(SecretRuns, Second) {
  ASSERT_TRUE(harness_start_over(s_folder.c_str()));
  ASSERT_TRUE(harness_finish_startup());
  ASSERT_TRUE(harness_ticks_until([] { return slot_collectables() >= 0; }));
  EXPECT_EQ(slot_collectables(), 1 << COLLECTABLE) << "the first run's find is in the file";
  save_slot_load(SLOT);
  EXPECT_TRUE(secret_is_collected(COLLECTABLE));
  ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));  // the sandbox starts from a reset game: the slot again
  save_slot_load(SLOT);
  EXPECT_TRUE(secret_is_collected(COLLECTABLE)) << "it stands as a found one";
  // Placed ahead of the vehicle, the found secret draws as a faint ghost.
  const trovak_t& t = s_trovak[0];
  const i32 ahead = sandbox_add({.type = SECRET, .health = KIND, .x = t.x, .y = t.y - 600, .z = t.z - 120});
  sandbox_run(1);
  i32 ghosts = 0;
  for (const sandbox_draw_t& d : sandbox_record().draws) {
    ghosts += d.tick == sandbox_tick() - 1 && d.kind == SANDBOX_DRAW_SPRITE && d.material == GHOST_EFFECT &&
              d.colour == 0x80FFFFFFu;
  }
  EXPECT_GT(ghosts, 0) << "drawn faint, in the ghost material";
  mobj_clear(ahead);
  EXPECT_EQ(drive_into_secret(), 125u) << "and still pays";
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 3 || (std::string(argv[1]) != "first" && std::string(argv[1]) != "second")) {
    fprintf(stderr, "usage: game_secret_runs first|second <folder>\n");
    return 2;
  }
  s_folder = argv[2];
  if (std::string(argv[1]) == "first") {
    std::filesystem::remove_all(s_folder);
    std::filesystem::create_directories(s_folder);
    GTEST_FLAG_SET(filter, "SecretRuns.First");
  } else {
    GTEST_FLAG_SET(filter, "SecretRuns.Second");
  }
  return RUN_ALL_TESTS();
}
