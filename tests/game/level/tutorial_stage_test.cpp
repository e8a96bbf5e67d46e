// The canyon stage played through the real game: entered through
// the mode switch, walked right into its encounter, its two phases beaten
// and the camera let go; and the same inputs giving the same state twice.
#include <vector>

#include "hud/hud_state.h"
#include "input/input.h"
#include "level_fixture.h"
#include "state/game_serialize.h"
#include "state/rewind.h"
#include "state/state_stream.h"

namespace {

// Every enemy of the encounter beaten at once.
void beat_encounter(i32 encounter) {
  s_enemy_pool.walk([&](enemy_t* e) {
    if (e->encounter == encounter) e->health = 0.0f;
  });
}

// Ticks until `done` holds, at most `limit`; the ticks taken, or -1.
template <typename F>
i32 ticks_until(F done, i32 limit) {
  for (i32 t = 1; t <= limit; ++t) {
    harness_ticks(1);
    if (done()) return t;
  }
  return -1;
}

TEST_F(LevelFile, TheTutorialOpensWithItsHeroPropsAndWaitingGrell) {
  enter_tutorial();
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  EXPECT_TRUE(s_level.loaded);
  hero_t* h = s_hero_pool.lookup(s_players[0].hero);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->actor.pos.x, 150.0f);
  EXPECT_EQ(h->actor.pos.z, 240.0f);
  EXPECT_EQ(live_props(), 4u);    // two crates, the tires, the health pickup
  EXPECT_EQ(live_enemies(), 1u);  // the waiting grell of the encounter
  EXPECT_EQ(wave_count_alive(0), 1);
  EXPECT_EQ(encounter_find_active(), -1);
  EXPECT_FALSE(s_camera.locked);
  EXPECT_EQ(s_background.stage_width, 1536.0f);
  EXPECT_EQ(s_camera.max.x, 1296.0f);
  EXPECT_EQ(s_foreground.opacity, 255u);
  EXPECT_EQ(s_snapshots_on, 1) << "the level-entry checkpoint";
}

TEST_F(LevelFile, WalkingRightLocksTheCameraAndTheGrellsComeInTwoPhases) {
  enter_tutorial();
  harness_key(INPUT_KEY_RIGHT, true);
  const i32 walked = ticks_until([] { return s_camera.locked != 0; }, 900);
  harness_key(INPUT_KEY_RIGHT, false);
  ASSERT_GT(walked, 0) << "the encounter at x 760 never locked the camera";
  EXPECT_GE(heroes_max_x() + 100.0f, 760.0f);
  EXPECT_EQ(s_camera.lock_pos.x, 760.0f);
  EXPECT_EQ(s_camera.follow, 0.05f);
  EXPECT_EQ(s_foreground.opacity, 128u);
  EXPECT_EQ(encounter_find_active(), 0);
  EXPECT_EQ(wave_count_alive(0), 3) << "two standing grells and the one that waited";

  beat_encounter(0);
  const i32 fuse = ticks_until([] { return wave_count_alive(0) > 0; }, 200);
  EXPECT_EQ(fuse, 61) << "a one-second fuse counted down, then the phase";
  EXPECT_EQ(s_encounters[0].current_phase, 1);
  EXPECT_TRUE(s_camera.locked);

  beat_encounter(0);
  harness_ticks(1);
  EXPECT_FALSE(s_encounters[0].active);
  EXPECT_TRUE(s_encounters[0].triggered);
  EXPECT_FALSE(s_camera.locked);
  EXPECT_EQ(s_camera.follow, 0.1f);
  EXPECT_EQ(s_foreground.opacity, 255u);
  EXPECT_EQ(s_hud.go_ticks, 180) << "the go-right prompt";
  harness_ticks(60);
  EXPECT_FALSE(s_encounters[0].active) << "a finished encounter never starts again";
}

// The brawler world's stream (actors, props, the level) with the random state.
std::vector<u8> world_bytes() {
  static u8 buffer[4 << 20];
  state_stream_t s = state_stream_writer(buffer, (i32)sizeof buffer);
  brawler_world_serialize(&s);
  std::vector<u8> out(buffer, buffer + s.position);
  out.insert(out.end(), (u8*)&s_game.rng_state, (u8*)&s_game.rng_state + 4);
  return out;
}

const u32 C = INPUT_KEY_A + ('c' - 'a');

// Right in bursts, an attack now and then, over ticks [from, to); the keys
// stay as tick to - 1 left them, so that a run split in two plays the same.
void play(u32 from, u32 to) {
  for (u32 t = from; t < to; ++t) {
    harness_key(INPUT_KEY_RIGHT, t < 500);
    harness_key(C, t > 300 && t % 29 == 0);
    harness_ticks(1);
  }
}

void release_keys() {
  harness_key(INPUT_KEY_RIGHT, false);
  harness_key(C, false);
}

// The stage entered afresh with the same seed.
void enter_seeded() {
  s_game.rng_state = 4242;
  s_game.frame = 5000;
  LevelFile::enter_tutorial();
}

TEST_F(LevelFile, TheSameInputsThroughTheEncounterGiveTheSameStateTwice) {
  enter_seeded();
  const std::vector<u8> start = world_bytes();
  play(0, 600);
  release_keys();
  EXPECT_TRUE(s_encounters[0].triggered) << "the run reaches the fight";
  const std::vector<u8> first = world_bytes();

  enter_seeded();
  EXPECT_EQ(world_bytes(), start);
  play(0, 300);
  static u8 saved[4 << 20];
  const i32 length = game_state_write(saved, (i32)sizeof saved);
  ASSERT_GT(length, 0);
  ASSERT_TRUE(game_state_load(saved, length)) << "a save and load in the middle";
  play(300, 600);
  release_keys();
  EXPECT_EQ(world_bytes(), first);
}

}  // namespace
