// The cutscene player: step files with the update of each advance, the mode
// switches, the state stream's section and the tutorial's opening cutscene.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cutscene/cutscene.h"
#include "draw/draw.h"
#include "render2d/render2d.h"
#include "save/collectables.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "harness.h"
#include "heroes/hero_fixture.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/state_sections.h"
#include "temp_dir.h"

namespace {

// Plays small step files written into a temporary folder, as well as the game's own cutscenes, and
// reads the outcome from s_cutscene and s_game. Most cases call cutscene_update by hand to count
// exact updates; those that need mode switches or real key input run whole harness ticks. The
// finish callback only raises g_done_calls, which SetUp clears, so a case can tell a normal end
// from one without the callback. The hero cases also call heroes_step after each update, since the
// walk and morph steps wait on heroes.
i32 g_done_calls;
void count_done() { ++g_done_calls; }

class Cutscene : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    static temp_dir_t overlay;
    static bool mounted = false;
    // The folder is mounted once for the whole process and is static, so it outlives each fixture
    // object. Mounted first, its files win over game files of the same name.
    if (!mounted) {
      mkdir(overlay.path("cutscenes").c_str(), 0755);
      ASSERT_EQ(fs_mount(fs_mount_directory(overlay.root.c_str(), nullptr), "cutscene_fixtures", "/",
                         FS_MOUNT_FIRST | FS_MOUNT_READ),
                0);
      mounted = true;
    }
    folder = &overlay;
    g_done_calls = 0;
  }
  // Writes cutscenes/<name>.json into the overlay.
  void write(const char* name, const char* json) {
    FILE* f = fopen(folder->path(std::string("cutscenes/") + name + ".json").c_str(), "wb");
    // A failed ASSERT returns from the function it stands in, so this helper has to return void.
    ASSERT_NE(f, nullptr);
    fputs(json, f);
    fclose(f);
  }
  // Runs updates, pressing accept on the listed ones (1-based), until the step
  // reaches `step` or the cutscene ends; answers the update that did it, 0 for none.
  static i32 run_until(i32 step, std::vector<i32> presses = {}, i32 limit = 2000) {
    // Updates are counted from this call, not from the start of the cutscene. A press is set for a
    // single update and cleared right after it, so the listed presses stay separate.
    for (i32 n = 1; n <= limit; ++n) {
      bool press = false;
      for (i32 p : presses) press |= p == n;
      s_players[0].accept_pressed = press;
      cutscene_update();
      s_players[0].accept_pressed = 0;
      // The end of the cutscene also stops the loop, so a file with one step can be run out with
      // run_until(1).
      if (!s_cutscene.active || s_cutscene.step >= step) return n;
    }
    return 0;
  }
  temp_dir_t* folder = nullptr;
};

// This second step blocks for long enough that a case can see the cutscene resting on step 1
// instead of ending.
const char* k_tail = R"({"delay": 1000})";

TEST_F(Cutscene, AdvanceAndWaitRules) {
  struct {
    const char* what;
    std::string steps;
    std::vector<i32> presses;
    // The update, counted from 1, on which step 0 gives way. A delay of N ticks ends on update N +
    // 1: a delay of 100 gives 101, and a title card with no delay gives 1. In the dialog with
    // presses, update 2 completes the text, 20 is too early for the delay of 30, and 33 advances.
    i32 advance_update;
  } cases[] = {
      {"a dialog with delay 30 moves on by itself at tick 600",
       R"({"dialog": {"focused": 1, "left": "a", "text": "t"}, "delay": 30})", {}, 601},
      {"a first press shows the text, a press after tick 30 advances",
       R"({"dialog": {"focused": 1, "left": "a", "text": "t"}, "delay": 30})", {2, 20, 33}, 33},
      {"a title card without a delay lasts one frame", R"({"title_card": "str_x"})", {}, 1},
      {"a passive step ignores presses", R"({"passive": true, "delay": 100})", {2, 3, 4, 50, 60}, 101},
  };
  for (const auto& c : cases) {
    write("cs_rule", ("{\"steps\": [" + c.steps + ", " + k_tail + "]}").c_str());
    cutscene_start("cs_rule", nullptr);
    ASSERT_TRUE(s_cutscene.active) << c.what;
    EXPECT_EQ(run_until(1, c.presses), c.advance_update) << c.what;
    EXPECT_EQ(s_cutscene.step, 1) << c.what;
  }
  write("cs_rule", R"({"steps": [{"passive": true, "delay": 3}]})");
  // The tail step is not passive and has set the freeze. It is cleared by hand so that the next
  // check sees only what a passive start does.
  s_game.cutscene_freeze = 0;  // the table's last cutscene still runs
  cutscene_start("cs_rule", nullptr);
  EXPECT_FALSE(s_game.cutscene_freeze) << "a passive first step leaves the game running";
  write("cs_rule", R"({"steps": [{"delay": 3}]})");
  cutscene_start("cs_rule", nullptr);
  EXPECT_TRUE(s_game.cutscene_freeze);
  run_until(1);
  EXPECT_FALSE(s_game.cutscene_freeze);
}

TEST_F(Cutscene, NonBlockingStepsRunInTheSameTick) {
  write("cs_chain", R"({"steps": [{"delay": 5}, {"music": "stop"}, {"play_sound_id": "sfx_ui_dialogue_blip"},
                                   {"delay": 50}]})");
  cutscene_start("cs_chain", count_done);
  // The delay of 5 ends on update 6, and the music and sound steps do not block, so the same
  // update arrives at step 3.
  EXPECT_EQ(run_until(3), 6);
  EXPECT_EQ(s_cutscene.step, 3);
  // Alone, a delay of 50 would end on its 51st update; here one tick was already spent in the call
  // before, which leaves 50.
  EXPECT_EQ(run_until(4), 50) << "the update that ran step 3 already counted its first tick";
  EXPECT_FALSE(s_cutscene.active);
  EXPECT_EQ(g_done_calls, 1);
}

TEST_F(Cutscene, MissingFileEndsOneUpdateLaterWithTheCallback) {
  for (const char* name : {"cs_not_there", "cs_broken"}) {
    write("cs_broken", "{\"steps\": [");
    g_done_calls = 0;
    // A file that cannot be read gives a cutscene with no steps that stays active until the next
    // update. Code after cutscene_start can therefore rely on the callback not having run yet.
    cutscene_start(name, count_done);
    EXPECT_EQ(g_done_calls, 0) << name << ": never inside its starter's call";
    EXPECT_TRUE(s_cutscene.active);
    EXPECT_EQ(s_cutscene.step_count, 0);
    cutscene_update();
    EXPECT_FALSE(s_cutscene.active);
    EXPECT_EQ(g_done_calls, 1) << name;
  }
  // The name has 34 characters and is cut to 31, which fill 32 bytes with the closing zero.
  cutscene_start("x123456789012345678901234567890123", nullptr);
  EXPECT_STREQ(s_cutscene.name, "x123456789012345678901234567890") << "a long name is cut";
  // Names with a slash or backslash, and the empty name, are dropped before a path is made from
  // them, so a cutscene name cannot lead out of its folder. The cutscene then ends like one with a
  // missing file.
  for (const char* name : {"../x", "a/b", "a\\b", ""}) {
    g_done_calls = 0;
    cutscene_start(name, count_done);
    EXPECT_EQ(s_cutscene.name[0], 0) << name << ": no file name was built";
    EXPECT_EQ(s_cutscene.step_count, 0) << name;
    cutscene_update();
    EXPECT_EQ(g_done_calls, 1) << name << ": it runs empty";
  }
}

TEST_F(Cutscene, SkipIfRewoundEndsWithoutTheCallback) {
  write("cs_skip", R"({"steps": [{"skip_if_rewound": true, "delay": 10}]})");
  // This has to be set before the start, because cutscene_start itself enters the first step and
  // decides on the skip there.
  s_rewind_used = 1;
  cutscene_start("cs_skip", count_done);
  EXPECT_FALSE(s_cutscene.active);
  EXPECT_FALSE(s_game.cutscene_freeze);
  // An empty cutscene calls back one update late, so a few updates are run to show that a skipped
  // one never does so.
  for (i32 i = 0; i < 3; ++i) cutscene_update();
  EXPECT_EQ(g_done_calls, 0);
  s_rewind_used = 0;
}

TEST_F(Cutscene, AWalkStepDoesNotReadItsDialog) {
  write("cs_walk", R"({"steps": [{"follow_waypoints": true, "dialog": {"focused": 1, "left": "a", "text": "t"}}]})");
  cutscene_start("cs_walk", count_done);
  EXPECT_TRUE(s_cutscene.follow_waypoints);
  EXPECT_EQ(s_cutscene.speaker_hash, 0u);
  EXPECT_FALSE(s_cutscene.portraits[0].visible);
  EXPECT_EQ(run_until(1), 1) << "a walk with no live hero ends at once";
  EXPECT_EQ(g_done_calls, 1);
}

TEST_F(Cutscene, DialogFocusSendsPortraitsToTheirPlaces) {
  // Focus 3 lights both portraits and focus 0 neither. Both steps name the same faces, so the
  // second one moves portraits that are already in place.
  write("cs_focus", R"({"steps": [{"dialog": {"focused": 3, "left": "a", "right": "b", "text": "t"}, "delay": 100},
                                   {"dialog": {"focused": 0, "left": "a", "right": "b", "text": "t"}, "delay": 100}]})");
  cutscene_start("cs_focus", nullptr);
  for (const cutscene_sprite_t& p : s_cutscene.portraits) {
    EXPECT_TRUE(p.visible);
    EXPECT_EQ(p.color, 0xFF808080u) << "a new face enters listening";
    EXPECT_EQ(p.target_color, 0xFFFFFFFFu);
  }
  EXPECT_EQ(s_cutscene.portraits[0].target[0], 0.0f);
  EXPECT_EQ(s_cutscene.portraits[1].target[0], s_cutscene.right_shown[0]);
  // 200 updates pass the delay of 100 and let the portraits settle, but stay below the 600 ticks
  // after which a dialog moves on alone. With the text complete, the single press below is enough
  // to advance.
  for (i32 i = 0; i < 200; ++i) cutscene_update();
  EXPECT_NEAR(s_cutscene.portraits[0].pos[1], 270.0f, 0.01f);
  EXPECT_NEAR(s_cutscene.portraits[1].pos[0], s_cutscene.right_shown[0], 0.01f);
  EXPECT_TRUE(s_cutscene.text_complete) << "a text shorter than the ticks shown is complete";
  s_players[0].accept_pressed = 1;
  cutscene_update();
  s_players[0].accept_pressed = 0;
  ASSERT_EQ(s_cutscene.step, 1);
  EXPECT_NEAR(s_cutscene.portraits[0].pos[1], 270.0f, 0.01f) << "the same face keeps its place";
  EXPECT_EQ(s_cutscene.portraits[0].target[1], 320.0f);
  EXPECT_EQ(s_cutscene.portraits[1].target_color, 0xFF808080u);
}

TEST_F(Cutscene, CameraMoveLastTickZeroesTheOffsets) {
  // The step's delay of 100 outlasts the camera move of 10 ticks, so the offsets checked at the
  // end were cleared by the move and not by the end of the step.
  write("cs_camera", R"({"steps": [{"camera": {"duration": 10, "start": {"x": 40, "y": 8, "zoom": 0.5},
                                               "end": {"x": 0, "y": 0, "zoom": 0.0}}, "delay": 100}]})");
  cutscene_start("cs_camera", nullptr);
  EXPECT_EQ(s_cutscene.cam_offset[0], 40.0f) << "the offsets take the start values at once";
  for (i32 i = 0; i < 10; ++i) cutscene_update();
  EXPECT_TRUE(s_cutscene.cam_active);
  // The move is still active after ten updates and finishes on the eleventh.
  cutscene_update();
  EXPECT_FALSE(s_cutscene.cam_active);
  EXPECT_EQ(s_cutscene.cam_offset[0], 0.0f);
  EXPECT_EQ(s_cutscene.cam_offset[1], 0.0f);
  EXPECT_EQ(s_cutscene.cam_zoom_offset, 0.0f);
}

TEST_F(Cutscene, AnUnknownOrWrongKindOfLevelSwitchesNothing) {
  const u32 mode = s_game.mode;
  // The first name matches no level and the second belongs to another game mode than load_brawler
  // asks for. Mode and transition are both checked, since a switch can be under way before the
  // mode changes.
  for (const char* level : {"BRAWLER_LEVEL_NOWHERE", "SUPER_SCALER_LEVEL_SELVAINE"}) {
    write("cs_level", (std::string(R"({"steps": [{"load_brawler": ")") + level +
                       R"(", "action_sequences_enabled": false, "delay": 5}]})").c_str());
    cutscene_start("cs_level", nullptr);
    EXPECT_EQ(s_game.mode, mode) << level;
    EXPECT_FALSE(s_game.transition_active) << level;
    EXPECT_FALSE(s_cutscene.action_sequences_enabled) << level << ": the keys after it are read";
  }
}

TEST_F(Cutscene, SwitchingStepsEndTheCutsceneThroughTheModeSwitch) {
  struct {
    const char* name;
    u32 mode;
  } cases[] = {{"cs_roll_credits", GAME_MODE_CREDITS},
               {"cs_load_attract_mode", GAME_MODE_ATTRACT},
               {"cs_load_brawler", GAME_MODE_BRAWLER}};
  for (const auto& c : cases) {
    cutscene_start(c.name, count_done);
    ASSERT_TRUE(s_cutscene.active) << c.name;
    // A requested mode takes effect as the game runs its frames, so whole ticks are used here in
    // place of cutscene_update.
    harness_ticks(400);
    EXPECT_EQ(s_game.mode, c.mode) << c.name;
    EXPECT_FALSE(s_cutscene.active) << c.name;
  }
}

TEST_F(Cutscene, TheTestCutsceneRunsEveryStepKind) {
  cutscene_start("cs_test_steps", count_done);
  ASSERT_TRUE(s_cutscene.active);
  EXPECT_EQ(s_cutscene.step_count, 11);
  EXPECT_EQ(s_cutscene.bg_anim_count, 1);
  // Red and blue trade places while alpha stays: the text 80FF0000 is stored as 0x800000FF.
  EXPECT_EQ(s_cutscene.bg_anims[0].tweens[1].color, 0x800000FFu) << "AARRGGBB text, red in the low byte";
  i32 updates = 0;
  while (s_cutscene.active && updates < 5000) {
    // One press in every twenty updates, the first on the twentieth, moves on the steps that wait
    // for a player. The limit of 5000 turns a stuck step into a failure instead of a hang.
    s_players[0].accept_pressed = updates % 20 == 19;
    cutscene_update();
    s_players[0].accept_pressed = 0;
    ++updates;
  }
  EXPECT_FALSE(s_cutscene.active);
  EXPECT_EQ(g_done_calls, 1);
}

// Trimming to the written length lets two sections be compared byte for byte.
std::vector<u8> section_bytes() {
  std::vector<u8> bytes(4096);
  state_stream_t w = state_stream_writer(bytes.data(), (i32)bytes.size());
  cutscene_serialize(&w);
  EXPECT_FALSE(w.overflow);
  bytes.resize((size_t)w.position);
  return bytes;
}

bool section_accepted(std::vector<u8> bytes) {
  state_stream_t r = state_stream_reader(bytes.data(), (i32)bytes.size());
  r.mode = STATE_CHECK;
  cutscene_serialize(&r);
  // The reader must also stop exactly at the end. A section that reads fewer bytes than were
  // written would shift everything behind it in the state stream.
  return !r.overflow && r.position == (i32)bytes.size();
}

TEST_F(Cutscene, StreamSectionSavesLoadsAndReloadsOnANameChange) {
  cutscene_start("cs_tutorial_intro", count_done);
  for (i32 i = 0; i < 5; ++i) cutscene_update();
  s_players[0].accept_pressed = 1;
  cutscene_update();
  s_players[0].accept_pressed = 0;
  // The first update already leaves step 0, which only moves the camera. The press on the sixth
  // completes the text of step 1 without advancing, so the save is taken in the middle of a
  // dialog.
  ASSERT_EQ(s_cutscene.step, 1);
  const std::vector<u8> saved = section_bytes();
  ASSERT_TRUE(section_accepted(saved));
  const u32 loads = s_cutscene.loads;
  for (i32 i = 0; i < 50; ++i) cutscene_update();
  state_stream_t r = state_stream_reader(saved.data(), (i32)saved.size());
  cutscene_serialize(&r);
  ASSERT_FALSE(r.overflow);
  // The stream names the cutscene, and the steps come from its file. While the name matches, the
  // steps in memory serve and only the running values are restored.
  EXPECT_EQ(s_cutscene.loads, loads) << "the same name does not reload";
  EXPECT_EQ(section_bytes(), saved);

  cutscene_start("cs_test_steps", nullptr);
  const u32 before = s_cutscene.loads;
  r = state_stream_reader(saved.data(), (i32)saved.size());
  cutscene_serialize(&r);
  EXPECT_EQ(s_cutscene.loads, before + 1) << "another name reloads its file";
  EXPECT_STREQ(s_cutscene.name, "cs_tutorial_intro");
  EXPECT_EQ(section_bytes(), saved);
  EXPECT_EQ(s_cutscene.step_count, 4);

  // The whole state: save, load, save gives the same bytes in mid-dialog.
  std::vector<u8> whole = harness_state_bytes();
  // These updates change the state after the save, so the load has something to undo.
  for (i32 i = 0; i < 7; ++i) cutscene_update();
  ASSERT_TRUE(game_state_load(whole.data(), (i32)whole.size()));
  EXPECT_EQ(harness_state_bytes(), whole);
}

TEST_F(Cutscene, HostileSectionsAreRefused) {
  cutscene_start("cs_tutorial_intro", nullptr);
  const std::vector<u8> good = section_bytes();
  const i32 n = (i32)strlen(s_cutscene.name) + 1;
  // These offsets repeat the layout written by cutscene_serialize and must change with it.
  // "cs_tutorial_intro" has 17 characters, so n is 18, and the parts start at 4 + 18 + 16 + 37 =
  // 75, 75 + 4 + 92 = 171 and 171 + 4 + 800 = 975.
  const i32 portraits = 4 + n + 16 + 37;
  const i32 backgrounds = portraits + 4 + 2 * 46;
  const i32 walkers = backgrounds + 4 + 8 * 100;
  auto patched = [&](i32 offset, u32 value) {
    std::vector<u8> b = good;
    memcpy(b.data() + offset, &value, 4);
    return b;
  };
  struct {
    const char* what;
    std::vector<u8> bytes;
  } cases[] = {{"name length 0", patched(0, 0)},       {"name length 33", patched(0, 33)},
               {"portrait count 3", patched(portraits, 3)}, {"background count 7", patched(backgrounds, 7)},
               {"walker count 7", patched(walkers, 7)}, {"waypoint 99", patched(walkers + 4, 99)},
               {"waypoint 10", patched(walkers + 4, LEVEL_WAYPOINT_CAPACITY)}};
  for (const auto& c : cases) EXPECT_FALSE(section_accepted(c.bytes)) << c.what;
  // The last waypoint of an earlier level's walk, which this level lacks.
  ASSERT_EQ(level_waypoint_count(), 0);
  // A waypoint is held against LEVEL_WAYPOINT_CAPACITY, not against the count of the current
  // level: 10 is refused above, while 1 passes although this level has none.
  EXPECT_TRUE(section_accepted(patched(walkers + 4, 1))) << "a walker's waypoint left from another level";
  // Changing the live name lets the writer build a section with a matching length, so only the
  // name itself can be refused. It is put back because the last checks compare with the untouched
  // state.
  strcpy(s_cutscene.name, "../x");
  EXPECT_FALSE(section_accepted(section_bytes())) << "a name that is no plain file name";
  strcpy(s_cutscene.name, "cs_tutorial_intro");
  EXPECT_TRUE(section_accepted(good));
  EXPECT_EQ(section_bytes(), good) << "the check pass left the game unchanged";
}

TEST_F(Cutscene, TheTutorialsOpeningCutscenePlaysToItsEndThroughPresses) {
  join_slot(0, PLAYER_DEVICE_KEYBOARD, HERO_RED);
  s_game.player_input_active = 1;
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  cutscene_start("cs_tutorial_intro", count_done);
  ASSERT_TRUE(s_cutscene.active);
  i32 ticks = 0;
  while (s_cutscene.active && ticks < 3000) {
    // Enter is down for one tick in ten, since holding it would count as a single press. This goes
    // through the real input path, where the other cases set accept_pressed directly.
    harness_key(INPUT_KEY_ENTER, ticks % 10 == 5);
    harness_ticks(1);
    ++ticks;
  }
  harness_key(INPUT_KEY_ENTER, false);
  EXPECT_FALSE(s_cutscene.active);
  EXPECT_EQ(g_done_calls, 1);
  EXPECT_FALSE(s_game.cutscene_freeze);
  EXPECT_LT(ticks, 600) << "presses moved it on before the dialogs' own 600 ticks";
}

// The hero keys run over a stage of the fixture's players block with live heroes.
class CutsceneHeroes : public Cutscene {
 protected:
  void SetUp() override {
    // The base fixture comes first because it starts the game; the pools and players are then
    // emptied so that only heroes spawned by the case are on the stage.
    Cutscene::SetUp();
    actor_pools_clear();
    players_reset();
    fixture_stage();
    // The cases call heroes_step by hand outside the game's frame, so the values it runs under are
    // set here.
    s_game.cutscene_active = 0;
    s_game.world_steps = 1;
  }
  static hero_t* spawn_at(i32 slot, u32 colour, f32 x, f32 z, u8 civilian = 0) {
    // The slot is joined first, because the hero is spawned for that slot and takes its player
    // from there.
    join_slot(slot, PLAYER_DEVICE_KEYBOARD, colour);
    return hero_spawn(slot, x, 0.0f, z, civilian, 0);
  }
};

TEST_F(CutsceneHeroes, TheSpawnWalkSendsTheFarthestPointFirstAndEndsWhenTheLastHeroArrives) {
  hero_t* a = spawn_at(0, HERO_RED, 60.0f, 230.0f);
  hero_t* b = spawn_at(1, HERO_BLUE, 80.0f, 250.0f);
  ASSERT_TRUE(a && b);
  write("cs_spawn_walk", R"({"steps": [{"walk_to_spawn": true}]})");
  cutscene_start("cs_spawn_walk", count_done);
  ASSERT_TRUE(s_cutscene.walk_to_spawn);
  i32 ticks = 0;
  while (s_cutscene.active && ticks < 2000) {
    // The cutscene gives its orders first and the heroes move on them in the same turn.
    cutscene_update();
    heroes_step();
    ++ticks;
  }
  EXPECT_FALSE(s_cutscene.active);
  EXPECT_EQ(g_done_calls, 1);
  // The first live hero's farthest start point goes to slot 0.
  const level_player_block_t* block = level_player_block();
  f32 far = 0.0f;
  i32 farthest = 0;
  for (i32 i = 0; i < 6; ++i) {
    const f32 dx = block->start[i][0] - 60.0f, dz = block->start[i][2] - 230.0f;
    // Recomputes the expected choice from the first hero's spawn point at x 60, z 230, by squared
    // distance on the floor without height. A point at x 100, z 260 would give 1600 + 900 = 2500.
    // On a tie the lower index stays.
    if (dx * dx + dz * dz > far) far = dx * dx + dz * dz, farthest = i;
  }
  EXPECT_EQ(s_cutscene.spawn_order[0], farthest);
  // The walk ends as the last hero in pool order arrives, whatever the others are doing.
  const f32* target_b = block->start[s_cutscene.spawn_order[1]];
  EXPECT_NEAR(b->actor.pos.x, target_b[0], 5.0f);
  EXPECT_NEAR(b->actor.pos.z, target_b[2], 5.0f);
  EXPECT_EQ(b->skip_walkable_clamp, 0) << "the spawn walk clears the walk-in flag on arrival";
  const f32* target_a = block->start[s_cutscene.spawn_order[0]];
  // The walk can end while this hero is still on its way, so it only has to be closer to its point
  // than at the start.
  EXPECT_LT(fabsf(a->actor.pos.x - target_a[0]), fabsf(60.0f - target_a[0])) << "the first walker heads for its point";
  for (hero_t* h : {a, b}) EXPECT_EQ(h->state, HERO_STATE_IDLE) << "the walk's end calms the heroes";
  EXPECT_GT(ticks, 30) << "the second walker starts 30 ticks after the first";
}

TEST_F(CutsceneHeroes, MorphingCiviliansHoldTheStepThenComputerHeroesWarpOut) {
  hero_t* teen = spawn_at(0, HERO_RED, 200.0f, 240.0f, 1);
  ASSERT_NE(teen, nullptr);
  i32 npc_slot[1];
  ASSERT_EQ(players_take_computer_slots(1, 5, npc_slot), 1);
  hero_t* npc = hero_spawn(npc_slot[0], 260.0f, 0.0f, 240.0f, 0, 0);
  ASSERT_NE(npc, nullptr);
  // The long second step keeps the cutscene alive, so the heroes and slots can be checked before
  // its end changes them.
  write("cs_morph", R"({"steps": [{"morph_teens": true}, {"delay": 1000}]})");
  cutscene_start("cs_morph", nullptr);
  EXPECT_TRUE(s_cutscene.morph_wait);
  EXPECT_EQ(teen->state, HERO_STATE_MORPH);
  i32 ticks = 0;
  while (s_cutscene.morph_wait && ticks < 600) {
    cutscene_update();
    heroes_step();
    ++ticks;
  }
  EXPECT_FALSE(s_cutscene.morph_wait) << "the morph ends";
  // The wait is over, but the step changes only in an update that finds it so, hence one more
  // call.
  cutscene_update();
  EXPECT_EQ(s_cutscene.step, 1) << "and the step moves on";
  EXPECT_EQ(heroes_live_count(), 1) << "the computer-driven hero warped out";
  EXPECT_EQ(player_get_device(npc_slot[0]), PLAYER_DEVICE_NONE) << "its slot is empty";
  EXPECT_TRUE(teen->actor.alive);
}

TEST_F(CutsceneHeroes, CollectMarksTheNamedCollectableAndIgnoresOtherNames) {
  write("cs_collect", R"({"steps": [{"collect": "not_a_collectable"}, {"collect": ""}, {"delay": 10}]})");
  const u32 before = s_game.found_collectables;
  cutscene_start("cs_collect", nullptr);
  // Neither unknown name blocks, so both steps pass and the delay at step 2 is reached. Comparing
  // the whole field shows that no other collectable was marked in their place.
  run_until(2);
  EXPECT_EQ(s_game.found_collectables, before);
  write("cs_collect_3", R"({"steps": [{"collect": "keepsake_comic"}, {"delay": 10}]})");
  cutscene_start("cs_collect_3", nullptr);
  // No update has run yet: the first step acts inside cutscene_start. The index counts from 0.
  EXPECT_TRUE(secret_is_collected(3)) << "the fourth code name";
}

TEST_F(CutsceneHeroes, FreezeGameHoldsTheWorldPictureUntilTheEnd) {
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  render2d_t* r = s_draw.renderer;
  ASSERT_NE(r, nullptr);
  // Kept before the cutscene starts, since the freeze points this view at another target and the
  // end has to bring it back to this one.
  const u16 world = r->views[5].desc.framebuffer;
  write("cs_freeze", R"({"steps": [{"passive": true, "freeze_game": true, "delay": 5}]})");
  cutscene_start("cs_freeze", count_done);
  EXPECT_TRUE(s_game.cutscene_freeze) << "the world stops even in a passive cutscene";
  EXPECT_EQ(r->views[5].desc.framebuffer, render_target_framebuffer(CUTSCENE_OVERLAY_TARGET));
  EXPECT_NE(r->views[5].desc.clear_flags, 0u) << "the overlay is drawn anew each frame";
  run_until(1);
  EXPECT_FALSE(s_cutscene.active);
  EXPECT_FALSE(s_game.cutscene_freeze);
  EXPECT_EQ(r->views[5].desc.framebuffer, world) << "back on the world's picture";
  // On the world's picture the view must not clear, or it would wipe what was drawn there before
  // it.
  EXPECT_EQ(r->views[5].desc.clear_flags, 0u);
}

}  // namespace
