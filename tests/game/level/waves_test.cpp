// The encounters: the trigger rule and its floor of 240, fuses counted in
// ticks, the time grell's fuse, the player count and the rewind choosing
// entries, names that match no type, the spawn methods, the checkpoint
// before a crystal carrier's phase and the phase advance.
#include <string>

#include "hud/hud_state.h"
#include "level_fixture.h"
#include "state/rewind.h"

namespace {

// Each test starts with one player joined and the rewind flags at zero. The flags are globals that
// outlive a test, and s_rewind_used decides which entries a phase spawns.
class Waves : public LevelFile {
 public:
  void SetUp() override {
    LevelFile::SetUp();
    s_rewind_used = s_rewinding = s_snapshots_on = 0;
    join(0, PLAYER_DEVICE_KEYBOARD, 0);
  }

  // The trigger is pasted in as JSON text, and phases is one or more phase() results that the
  // caller joins with commas.
  static std::string encounter(const std::string& trigger_x, const std::string& phases) {
    return R"({"waves": [{"trigger": {"x": )" + trigger_x + R"(}, "phases": [)" + phases + "]}]}";
  }
  // extra lands behind the last member, so it must bring its own leading comma. The raw string
  // needs the j delimiter because the name ends in a bracket and a quote, which would close a
  // plain one.
  static std::string grell(const std::string& extra = "") {
    return R"j({"enemy_type": "Grell (Patroller)", "x": 700, "z": 220)j" + extra + "}";
  }
  // Here extra follows the enemies array, again with a leading comma, as in phase(grell(), R"(,
  // "phase_fuse": 1.5)").
  static std::string phase(const std::string& enemies, const std::string& extra = "") {
    return R"({"enemies": [)" + enemies + "]" + extra + "}";
  }

  // The camera at x, then one waves update.
  static void update_at(f32 x) {
    // The camera is placed by hand and waves_update is called alone, without the game's tick, so
    // one call counts as one tick of a fuse.
    s_camera.pos.x = x;
    waves_update();
  }

  static i32 spawned(i32 enc = 0) { return wave_count_alive(enc); }
};

// The trigger of 100 is raised to 240, so the camera's reach begins at 240 - 100 = 140: nothing
// happens at 139, and the fight starts at 140.
TEST_F(Waves, AnEncounterStartsOnceTheHeroesOrTheCameraComeWithinAHundred) {
  ASSERT_EQ(load(encounter("100", phase(grell()))), LEVEL_LOAD_OK);
  EXPECT_EQ(s_encounters[0].trigger[0], 240.0f) << "a trigger below 240 counts as 240";
  // encounter() writes no y, so this 135 comes from the load.
  EXPECT_EQ(s_encounters[0].trigger[1], 135.0f);
  update_at(139.0f);
  EXPECT_EQ(encounter_find_active(), -1);
  update_at(140.0f);
  EXPECT_EQ(encounter_find_active(), 0);
  EXPECT_EQ(spawned(), 1);
  EXPECT_TRUE(s_camera.locked);
  EXPECT_EQ(s_hud.go_ticks, 0);

  // The heroes' furthest x starts one as well; the waves wait while they are off.
  ASSERT_EQ(load(encounter("900", phase(grell()))), LEVEL_LOAD_OK);
  // The camera is put back at 240, 660 short of the trigger, so only the hero at 805 can start
  // this one: 900 - 805 = 95, inside the hundred.
  camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
  hero_spawn(0, 805.0f, 0.0f, 220.0f, 0, 0);
  // The hero is already in reach, so each wait below is owed to the one switch set against it. The
  // last update, with both switches open, starts the fight without anyone having moved.
  s_level.waves_enabled = 0;
  waves_update();
  EXPECT_EQ(encounter_find_active(), -1);
  s_level.waves_enabled = 1;
  s_game.transition_active = 1;
  waves_update();
  EXPECT_EQ(encounter_find_active(), -1);
  s_game.transition_active = 0;
  waves_update();
  EXPECT_EQ(encounter_find_active(), 0);
}

TEST_F(Waves, FusesCountInTicksAndHoldTheCameraMeanwhile) {
  ASSERT_EQ(load(encounter("240", phase(grell(), R"(, "phase_fuse": 1.5)") + "," +
                                       phase(grell(), R"(, "phase_fuse": 0.5)"))),
            LEVEL_LOAD_OK);
  // Fuses are given in seconds and kept in ticks at 60 a second: 1.5 becomes 90 and 0.5 becomes
  // 30.
  EXPECT_EQ(s_encounters[0].phases[0].phase_fuse, 90);
  EXPECT_EQ(s_encounters[0].phases[1].phase_fuse, 30);
  i32 ticks = 0;
  // The limit of 200 ends the loop if the phase never spawns; the tick count below then fails
  // instead of the test hanging.
  while (spawned() == 0 && ticks < 200) {
    update_at(240.0f);
    ++ticks;
    // While the fuse burns the camera is held and the foreground shows, but active stays false
    // until the phase spawns. Code that needs to know about a pending fight can't go by active
    // alone.
    if (spawned() == 0) {
      EXPECT_TRUE(s_camera.locked);
      EXPECT_EQ(s_foreground.opacity, 128u);
      EXPECT_FALSE(s_encounters[0].active);
    }
  }
  EXPECT_EQ(ticks, 91) << "90 ticks of fuse, then the phase";
  // Zero health is enough to clear the phase; no hit or death has to be played. The second phase's
  // fuse of 30 then runs, and the 31st update moves current_phase on.
  s_enemy_pool.walk([](enemy_t* e) { e->health = 0.0f; });
  ticks = 0;
  while (s_encounters[0].current_phase == 0 && ticks < 100) update_at(240.0f), ++ticks;
  EXPECT_EQ(ticks, 31);
  s_enemy_pool.walk([](enemy_t* e) { e->health = 0.0f; });
  // The prompt after the last phase depends on room to the right: the camera is at 240 and may go
  // to 1000, so go_ticks is set to 180, three seconds.
  s_camera.max.x = 1000.0f;  // the stage goes on to the right
  update_at(240.0f);
  EXPECT_FALSE(s_encounters[0].active);
  EXPECT_FALSE(s_camera.locked);
  EXPECT_EQ(s_hud.go_ticks, 180);
}

TEST_F(Waves, TheStageEndShowsNoGoPromptAndAnEncounterWithoutPhasesEndsHarmlessly) {
  // With no phases there is nothing to spawn or clear: the first update activates the encounter
  // and the second ends it. The camera's limit equals its position, 300, so no prompt follows.
  ASSERT_EQ(load(R"({"waves": [{"trigger": {"x": 300}}]})"), LEVEL_LOAD_OK);
  s_camera.max.x = 300.0f;
  s_hud.go_ticks = 0;
  update_at(300.0f);
  EXPECT_TRUE(s_encounters[0].active);
  update_at(300.0f);
  EXPECT_FALSE(s_encounters[0].active);
  EXPECT_EQ(s_hud.go_ticks, 0) << "the camera stands at the stage end";
  wave_advance_phase();  // no active encounter: nothing
  EXPECT_EQ(live_enemies(), 0u);
}

TEST_F(Waves, ATimeGrellWaitsTenTicksAndTheRewindChoosesTheEntries) {
  const i32 time_grell_type = 12;
  ASSERT_NE(enemy_type_display_name(time_grell_type), nullptr);
  // The name is taken from the game's own table, so the entry matches type 12 whatever that type
  // is called.
  const std::string time_grell =
      std::string(R"j({"enemy_type": ")j") + enemy_type_display_name(time_grell_type) + R"j(", "x": 700})j";
  ASSERT_EQ(load(encounter("240", phase(grell() + "," + grell(R"(, "rewind_only": true)") + "," + time_grell))),
            LEVEL_LOAD_OK);
  // The same document as above, kept for the second load; the two must stay alike for the runs to
  // be comparable.
  const std::string json = encounter("240", phase(grell() + "," + grell(R"(, "rewind_only": true)") + "," + time_grell));
  // Counts by type over the whole pool, because spawned() can't tell a time grell from a plain
  // one.
  auto time_grells = [=] {
    i32 n = 0;
    s_enemy_pool.walk([&](enemy_t* e) { n += e->actor.type == (u32)time_grell_type; });
    return n;
  };
  EXPECT_EQ(s_encounters[0].phases[0].phase_fuse, 10) << "a time grell anywhere holds the first phase 10 ticks";
  // Ten updates use up the fuse and the eleventh spawns, the same count as 90 and 91 for a written
  // fuse.
  for (i32 i = 0; i < 10; ++i) update_at(240.0f);
  EXPECT_EQ(spawned(), 0);
  update_at(240.0f);
  EXPECT_EQ(spawned(), 2) << "before any rewind: the plain grell and the time grell";
  EXPECT_EQ(time_grells(), 1);

  ASSERT_EQ(load(json), LEVEL_LOAD_OK);
  // Loading sets the 10-tick fuse again. It is cleared so that the single update below spawns the
  // phase.
  s_encounters[0].phases[0].phase_fuse = 0;
  // Set after the load and still obeyed, so the entries are chosen when the phase spawns, not when
  // the file is read.
  s_rewind_used = 1;  // the level is replayed after a rewind
  update_at(240.0f);
  EXPECT_EQ(spawned(), 2) << "both grells, the rewind-only one too";
  EXPECT_EQ(time_grells(), 0);
}

TEST_F(Waves, ThePlayerCountAndUnknownNamesLeaveEntriesOut) {
  ASSERT_EQ(load(encounter("240", phase(grell() + "," + grell(R"(, "minimum_players": 2)") + "," +
                                        R"j({"enemy_type": "Grell (Nobody)", "x": 720})j"))),
            LEVEL_LOAD_OK);
  // An unknown name doesn't fail the load or shift the list: the entry keeps its index 2 with type
  // -1, and the spawn passes over it.
  EXPECT_EQ(s_encounters[0].phases[0].enemies[2].enemy_type, -1);
  update_at(240.0f);
  EXPECT_EQ(spawned(), 1) << "one player: the two-player entry and the unknown type stay out";
  join(1, 0, 1);
  s_encounters[0] = encounter_t{};
  // The same two grells with a second player in. A count of 2 also shows that the first run's
  // grell is gone; with it there would be 3.
  ASSERT_EQ(load(encounter("240", phase(grell() + "," + grell(R"(, "minimum_players": 2)")))), LEVEL_LOAD_OK);
  update_at(240.0f);
  EXPECT_EQ(spawned(), 2);
}

TEST_F(Waves, WaitingEnemiesStandInTheLevelFromTheLoadAndJoinTheirFight) {
  ASSERT_EQ(load(encounter("600", phase(grell(R"(, "spawn_method": 3, "spawn_state": 8, "activation_behavior": 1,
                                                   "activation_vx": 2, "activation_vy": 9)") + "," +
                                        grell(R"(, "spawn_method": 3, "spawn_state": 40)")))),
            LEVEL_LOAD_OK);
  // No update has run yet, so these two come from the load itself, through spawn_method 3.
  ASSERT_EQ(live_enemies(), 2u) << "placed at load";
  std::vector<enemy_t*> waiting;
  // The checks below go by index and rely on the pool being walked in the order of the file's
  // entries.
  s_enemy_pool.walk([&](enemy_t* e) { waiting.push_back(e); });
  EXPECT_EQ(waiting[0]->state, (u32)ENEMY_SPAWN_CHEER);
  // activation_behavior 1 stores a jump with the activation velocity for later; the entry without
  // one will go to idle. Both already belong to encounter 0 but are not activated.
  EXPECT_EQ(waiting[0]->activation_state, (u32)ENEMY_JUMP);
  EXPECT_EQ(waiting[0]->entry_velocity.y, 9.0f);
  EXPECT_EQ(waiting[1]->activation_state, (u32)ENEMY_IDLE);
  EXPECT_EQ(waiting[0]->encounter, 0);
  EXPECT_FALSE(waiting[0]->activated);
  update_at(600.0f);
  EXPECT_EQ(live_enemies(), 2u) << "a phase never spawns its waiting entries again";
  EXPECT_EQ(spawned(), 2);
}

TEST_F(Waves, SpawnMethodsGiveTheEntryStateAndVelocity) {
  // One entry for each case, read back by index in file order: a jump, a dive, a warp and a method
  // number that doesn't exist.
  ASSERT_EQ(load(encounter("240", phase(grell(R"(, "spawn_method": 2, "vx": 3, "vy": 7)") + "," +
                                        grell(R"(, "spawn_method": 6, "y": 150, "hflip": true)") + "," +
                                        grell(R"(, "spawn_method": 1)") + "," +
                                        grell(R"(, "spawn_method": 99, "vx": 5)")))),
            LEVEL_LOAD_OK);
  update_at(240.0f);
  std::vector<enemy_t*> e;
  s_enemy_pool.walk([&](enemy_t* x) { e.push_back(x); });
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0]->state, (u32)ENEMY_JUMP);
  EXPECT_EQ(e[0]->actor.vel.y, 7.0f);
  EXPECT_EQ(e[1]->state, (u32)ENEMY_DIVE_ATTACK);
  // The dive has a fixed speed on both axes, -0.577 * 16 = -9.232, so the grell starting at height
  // 150 comes down at 45 degrees towards smaller x.
  EXPECT_FLOAT_EQ(e[1]->actor.vel.x, -0.577f * 16.0f);
  EXPECT_FLOAT_EQ(e[1]->actor.vel.y, -0.577f * 16.0f);
  EXPECT_EQ(e[2]->state, (u32)ENEMY_SPAWN_WARP);
  EXPECT_EQ(e[3]->actor.vel.x, 0.0f) << "an unknown method stands";
}

TEST_F(Waves, ACrystalCarriersPhaseWaitsATickForItsCheckpoint) {
  ASSERT_EQ(load(encounter("240", phase(grell(R"(, "carrying": 3)")))), LEVEL_LOAD_OK);
  s_game.difficulty = 1;
  // update_at doesn't open or close a world update, so the test does. The waves only ask for the
  // checkpoint; it is taken in rewind_world_update_end, and the next update spawns.
  rewind_world_update_begin();
  update_at(240.0f);
  EXPECT_EQ(spawned(), 0) << "the phase waits for the checkpoint";
  EXPECT_TRUE(s_camera.locked);
  rewind_world_update_end();
  EXPECT_EQ(s_snapshots_on, 1) << "the checkpoint was taken between ticks";
  const u32 checkpoint = s_checkpoint.length;
  EXPECT_GT(checkpoint, 0u);
  update_at(240.0f);
  EXPECT_GE(spawned(), 1);
  EXPECT_EQ(s_checkpoint.length, checkpoint) << "once";
}

TEST_F(Waves, AdvancingWrapsToTheSecondPhase) {
  ASSERT_EQ(load(encounter("240", phase(grell()) + "," + phase(grell()) + "," + phase(grell()))), LEVEL_LOAD_OK);
  update_at(240.0f);
  ASSERT_EQ(encounter_find_active(), 0);
  // Called directly, so no phase has to be cleared first. The enemies of every phase stay alive
  // and add up: phases 0, 1, 2 and 1 again give the 4 at the end.
  wave_advance_phase();
  EXPECT_EQ(s_encounters[0].current_phase, 1);
  wave_advance_phase();
  EXPECT_EQ(s_encounters[0].current_phase, 2);
  wave_advance_phase();
  EXPECT_EQ(s_encounters[0].current_phase, 1) << "after the last, phase 1 again";
  EXPECT_EQ(spawned(), 4);
}

}  // namespace

namespace {

// A fight played through the game's tick: the checkpoint before a crystal
// carrier's phase holds the phase unspawned, so going back to it replays
// the spawn, now with the rewind-only entry.
TEST_F(Waves, GoingBackToTheCheckpointReplaysThePhaseWithTheRewindOnlyEntry) {
  write_level(2, R"j({"background": [{"sprites": ["backgrounds/tutorial_00", "backgrounds/tutorial_01"]}],
      "players": {"enabled": true, "spawn_type": 0, "positions": [{"x": 150, "z": 230}]},
      "waves": [{"trigger": {"x": 240}, "phases": [{"enemies": [
        {"enemy_type": "Grell (Patroller)", "x": 400, "z": 220, "carrying": 3},
        {"enemy_type": "Grell (Patroller)", "x": 420, "z": 230, "rewind_only": true}]}]}]})j");
  // The level is entered through mode changes, each followed by a tick, so the fight runs under
  // the whole game's tick and not only waves_update.
  game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  game_set_mode(GAME_MODE_BRAWLER, 2, TRANSITION_INSTANT, 0);
  s_snapshots_on = 0;  // as after an earlier fight: no checkpoint held
  s_rewind_used = 0;
  harness_ticks(1);
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  EXPECT_TRUE(s_camera.locked);
  EXPECT_EQ(spawned(), 0) << "the phase waits a tick for its checkpoint";
  EXPECT_EQ(s_snapshots_on, 1);
  harness_ticks(1);
  EXPECT_EQ(spawned(), 1) << "the carrier alone: no rewind yet";

  ASSERT_TRUE(checkpoint_load());
  EXPECT_EQ(spawned(), 0) << "the checkpoint holds the phase unspawned";
  // Set after checkpoint_load, so that restoring the saved state can't overwrite it.
  s_rewind_used = 1;  // what the rewind's start sets
  harness_ticks(1);
  EXPECT_EQ(spawned(), 2) << "replayed after the rewind: the rewind-only entry too";
}

}  // namespace
