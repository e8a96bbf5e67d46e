// The level file reader: its lenient defaults, the spawner bound, the
// refusal of every list beyond its capacity, of unreadable files, of a file
// of no keys, of positions and sizes past the whole pixels and of floors that
// enclose nothing (each leaving an empty level and the way to the main menu,
// its line naming the key), loads that give
// byte-identical records, and the level records' part of the state stream.
#include <dirent.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "level_fixture.h"
#include "state/rewind.h"
#include "state/state_sections.h"
#include "state/state_stream.h"

namespace {

// The level records as the state stream writes them (walkable area, holes, the rest).
std::vector<u8> level_bytes() {
  // Static because a megabyte is too much to put on the stack. The next call writes over it, so
  // the result is handed back as a copy of the first s.position bytes.
  static u8 buffer[1 << 20];
  state_stream_t s = state_stream_writer(buffer, (i32)sizeof buffer);
  level_world_serialize(&s);
  level_records_serialize(&s);
  // An overflowed writer would leave a cut-off record, and comparing two of those could pass by
  // accident. EXPECT is used because gtest's ASSERT macros need a function that returns void.
  EXPECT_FALSE(s.overflow);
  return std::vector<u8>(buffer, buffer + s.position);
}

// `n` copies of `item` as the elements of a JSON array.
std::string repeated(const std::string& item, i32 n) {
  // The comma goes before each element but the first, so three copies of 0 give [0,0,0] and a
  // count of 0 gives a valid empty array.
  std::string out = "[";
  for (i32 i = 0; i < n; ++i) out += (i ? "," : "") + item;
  return out + "]";
}

// Counts the log lines of warning level and up written while it lives (through standard error).
struct log_counter_t {
  // gtest allows one stderr capture at a time and aborts on a second, so two of these counters
  // must not be alive together. Create it just before the call under test: lines written earlier
  // are not counted.
  log_counter_t() { testing::internal::CaptureStderr(); }
  i32 count() {
    // Fetching the text also ends the capture. The text is kept so that count() can be called
    // again and the failure messages can print text_, but lines logged after the first call are
    // not counted.
    if (!done_) text_ = testing::internal::GetCapturedStderr(), done_ = true;
    i32 n = 0;
    // The spaces around each word keep a level apart from the same letters inside a longer word or
    // a file name.
    for (const char* level : {" WARN ", " ERROR "}) {
      for (size_t at = text_.find(level); at != std::string::npos; at = text_.find(level, at + 1)) ++n;
    }
    return n;
  }
  // When a test returns early without calling count(), the capture still has to be closed here, or
  // the next counter would abort the whole run.
  ~log_counter_t() {
    if (!done_) testing::internal::GetCapturedStderr();
  }
  std::string text_;
  bool done_ = false;
};

// A level whose script spawns a prop before its 210 placed props fills the
// pool: the last placed prop is refused with one warning and the level plays.
TEST_F(LevelFile, AScriptSpawnBeforeAFullFileOfPropsRefusesTheLastOne) {
  const std::string crate = R"({"position": {"x": 300, "y": 0, "z": 200}})";
  // The file's own list is exactly at the bound, so the reader accepts it. The script's prop takes
  // one of the 210 slots first, which leaves 209 for the 210 crates and turns the last one away.
  write_level(LEVEL_BRAWLER_CANYON, R"({"script": "quessa_wand", "props": {"crate_00": )" +
                                        repeated(crate, (i32)PROP_POOL_CAPACITY) + "}}");
  log_counter_t warnings;
  EXPECT_EQ(brawler_level_load(LEVEL_BRAWLER_CANYON), LEVEL_LOAD_OK);
  EXPECT_EQ(warnings.count(), 1) << warnings.text_;
  EXPECT_TRUE(s_level.loaded);
  EXPECT_EQ(live_props(), (u32)PROP_POOL_CAPACITY);
  u32 scripted = 0;
  // Slots below `used` may have been freed again, so each is asked whether it is live before its
  // type is read.
  for (u32 i = 0; i < s_prop_pool.used; ++i) {
    prop_t* p = &s_prop_pool.items[i];
    scripted += s_prop_pool.live(p) && strcmp(prop_type_of(p)->name, "quessa_wand") == 0 ? 1 : 0;
  }
  EXPECT_EQ(scripted, 1u) << "the script's crate came first";
  harness_ticks(2);
  EXPECT_TRUE(s_level.loaded);
}

// The keys are present though their lists are empty, which separates this file from an object
// without keys, which is refused.
TEST_F(LevelFile, AFileOfEmptyListsIsAnEmptyPlayableLevel) {
  {
    const i32 loaded = load(R"({"waves": [], "props": {}})");
    ASSERT_EQ(loaded, LEVEL_LOAD_OK);
  }
  EXPECT_TRUE(s_level.loaded);
  EXPECT_EQ(s_background.layer_count, 0);
  EXPECT_EQ(s_level.trigger_count, 0u);
  EXPECT_EQ(s_level.encounter_count, 0u);
  EXPECT_EQ(live_props(), 0u);
  // No camera key is given, so the start falls back to x 240 and y 135.
  EXPECT_EQ(s_level.camera_start[0], 240.0f);
  EXPECT_EQ(s_level.camera_start[1], 135.0f);
  EXPECT_EQ(s_level.waves_enabled, 1);
  // The flags are joined with "or", so a single one that is set fails the check.
  EXPECT_FALSE(s_level.spawn_teens || s_level.level_hub || s_level.elevator_level || s_level.train_level ||
               s_level.rooftop_level || s_level.cutscene_pending);
  EXPECT_EQ(s_background.stage_width, 0.0f) << "no background";
  // The camera's right limit is the stage width less 240. A stage without a background is 0 wide,
  // which gives 0 - 240 = -240.
  EXPECT_EQ(s_camera.max.x, -240.0f);
}

// The loads below run one after another on purpose: the second one is judged by what the first
// left in the players block.
TEST_F(LevelFile, KeysReadAsTheFileGivesThemOrKeepTheirDefaults) {
  {
    const i32 loaded = load(R"({"players": {"enabled": true, "spawn_type": 3,
                    "positions": [{"x": 10, "y": 2, "z": 200}], "walk_spawn": {"x": 5, "y": 1}}})");
    ASSERT_EQ(loaded, LEVEL_LOAD_OK);
  }
  EXPECT_EQ(s_level.players.spawn_type, 3u);
  EXPECT_EQ(s_level.players.start[0][0], 10.0f);
  EXPECT_EQ(s_level.players.start[0][1], 2.0f);
  // The file lists one position, so slot 1 is filled with zeros. The walk spawn differs: its
  // missing z becomes 270.
  EXPECT_EQ(s_level.players.start[1][0], 0.0f) << "a position the list lacks is 0";
  EXPECT_EQ(s_level.players.walk_spawn[2], 270.0f) << "a walk spawn without z";

  // A disabled players block keeps what the last one gave.
  {
    // All the values here differ from the first load's, so finding 3 and 10 again shows that none
    // of them was read.
    const i32 loaded = load(R"({"players": {"enabled": false, "spawn_type": 0, "positions": [{"x": 99}]}})");
    ASSERT_EQ(loaded, LEVEL_LOAD_OK);
  }
  EXPECT_FALSE(s_level.players.enabled);
  EXPECT_EQ(s_level.players.spawn_type, 3u);
  EXPECT_EQ(s_level.players.start[0][0], 10.0f);

  // An empty cutscene name is pending but starts nothing.
  {
    const i32 loaded = load(R"({"cutscene": "", "camera": {"x": 300}, "cutscene_camera": {"zoom": 0.5}})");
    ASSERT_EQ(loaded, LEVEL_LOAD_OK);
  }
  EXPECT_TRUE(s_level.cutscene_pending);
  // The defaults work per coordinate: x comes from the file while the y it leaves out is still
  // 135.
  EXPECT_EQ(s_level.camera_start[0], 300.0f);
  EXPECT_EQ(s_level.camera_start[1], 135.0f);
  EXPECT_EQ(s_level.cutscene_camera[2], 0.5f);
  s_game.cutscene_freeze = 0;
  harness_ticks(1);
  EXPECT_FALSE(s_level.cutscene_pending);
  EXPECT_FALSE(s_game.cutscene_active);

  // Wrong kinds give the defaults; long texts are cut to their fields.
  const std::string long_script(200, 'q');
  {
    // The number 1 is not taken for true, nor is a text, and a text in place of a coordinate
    // counts as a missing one, so x goes back to 240.
    const i32 loaded = load(R"({"spawn_teens": 1, "level_hub": "yes", "camera": {"x": "far"},
                    "scripts": [{"script": ")" + long_script + R"(", "position": {"x": 500, "y": 7}}]})");
    ASSERT_EQ(loaded, LEVEL_LOAD_OK);
  }
  EXPECT_FALSE(s_level.spawn_teens);
  EXPECT_FALSE(s_level.level_hub);
  EXPECT_EQ(s_level.camera_start[0], 240.0f);
  ASSERT_EQ(s_level.trigger_count, 1u);
  // Of the 200 characters 63 are kept, and strlen stopping there shows that the cut text still has
  // its terminator.
  EXPECT_EQ(strlen(s_level.triggers[0].script), 63u);
  EXPECT_EQ(s_level.triggers[0].x, 500.0f);
  EXPECT_EQ(s_level.triggers[0].y, 7.0f);
}

TEST_F(LevelFile, PropsArePlacedInFileOrderAndUnknownTypesSpawnNothing) {
  {
    // Four entries under three type names, with the unknown type in the middle so that the tires
    // after it show whether reading went on.
    const i32 loaded = load(R"({"props": {"crate_00": [{"position": {"x": 300, "y": 0, "z": 200}},
                                                      {"position": {"x": 500, "y": 4, "z": 220}, "hflip": true}],
                                         "no_such_type": [{"position": {"x": 1}}],
                                         "tires": [{"position": {"x": 400, "y": 0, "z": 210}}]}})");
    ASSERT_EQ(loaded, LEVEL_LOAD_OK);
  }
  // An ASSERT, since the checks below index the first three placed props.
  ASSERT_EQ(live_props(), 3u) << "the unknown type spawns nothing and the loader goes on";
  std::vector<const prop_t*> placed;
  // The pool is walked in placing order, so the two crates come first and the tires, listed last
  // in the file, come third.
  s_prop_pool.walk([&](prop_t* p) { placed.push_back(p); });
  EXPECT_EQ(placed[0]->actor.pos.x, 300.0f);
  EXPECT_EQ(placed[1]->actor.pos.y, 4.0f);
  EXPECT_EQ(placed[1]->actor.facing, 1);
  EXPECT_STREQ(prop_type_of(placed[2])->name, "tires");
}

TEST_F(LevelFile, SixteenSpawnersAtMostWithTheRespawnersCountedIn) {
  std::string respawners;
  for (i32 i = 0; i < 14; ++i) {
    // The crates stand at x 300, 320 and so on up to 560. Each has its frequency the wrong way
    // round, min 2 and max 1, to exercise the swap.
    respawners += std::string(i ? "," : "") + R"({"position": {"x": )" + std::to_string(300 + 20 * i) +
                  R"(, "y": 0, "z": 200}, "spawner": {"respawns": true, "frequency": {"min": 2, "max": 1}}})";
  }
  // Three plain spawners and 14 respawning crates ask for 17 records, one more than fits. The
  // third spawner is an empty object and has to live on defaults.
  const std::string json = R"({"prop_spawners": {"tires": [{"frequency": {"min": 1, "max": 2}, "range_x": {"min": 100, "max": 350.7}},
                                                  {"frequency": {"min": 3, "max": 1}}, {}]},
                               "props": {"crate_00": [)" + respawners + "]}}";
  {
    const i32 loaded = load(json);
    ASSERT_EQ(loaded, LEVEL_LOAD_OK);
  }
  EXPECT_EQ(live_props(), 14u) << "every prop is placed";
  // The seventeenth record is dropped without refusing the file, unlike the lists that fail when
  // they are too long.
  ASSERT_EQ(s_prop_spawners.count, 16u);
  u32 positioned = 0;
  for (const prop_spawner_t& sp : s_prop_spawners.records) {
    positioned += sp.positioned;
    EXPECT_LE(sp.frequency_min, sp.frequency_max) << "a max below the min is swapped";
    // Frequencies are in seconds and intervals in ticks, 60 to the second. The second spawner's 3
    // and 1 are swapped to 1 and 3, so its interval lies between 60 and 180.
    EXPECT_GE(sp.interval, (i32)(sp.frequency_min * 60.0f));
    EXPECT_LE(sp.interval, (i32)(sp.frequency_max * 60.0f));
  }
  // The three plain spawners fill records 0 to 2, which leaves 13 of the 16 for crates. The
  // fourteenth crate is placed but will not respawn.
  EXPECT_EQ(positioned, 13u);
  const prop_spawner_t& first = s_prop_spawners.records[0];
  EXPECT_STREQ(first.type_name, "tires");
  EXPECT_EQ(first.range_x_min, 100);
  // The range is kept as a start and a size in whole pixels: 100 to 350.7 becomes 100 and 250, the
  // fraction cut off.
  EXPECT_EQ(first.range_x_size, 250);
  EXPECT_TRUE(first.active);
  // Record 3 is the first crate, so the plain spawners are stored ahead of the respawning props.
  EXPECT_EQ(s_prop_spawners.records[3].position[0], 300.0f);
}

TEST_F(LevelFile, ATriggerAtTheStartFiresOnTheFirstTickThatRunsTriggers) {
  {
    // The places lie at, one pixel past and well before the camera's start at x 240, to pin down
    // that a trigger fires once the camera has reached its x.
    const i32 loaded = load(R"({"scripts": [{"script": "a", "position": {"x": 240}}, {"script": "b", "position": {"x": 241}},
                                 {"script": "c", "position": {"x": 10}}]})");
    ASSERT_EQ(loaded, LEVEL_LOAD_OK);
  }
  camera_reset_to_level_start();
  // Each of the two conditions is switched off in turn with the camera unmoved, so the condition
  // alone can be what holds the trigger back.
  s_level.waves_enabled = 0;
  level_triggers_update();
  EXPECT_FALSE(s_level.triggers[0].fired) << "not while the waves are off";
  s_level.waves_enabled = 1;
  s_game.transition_active = 1;
  level_triggers_update();
  EXPECT_FALSE(s_level.triggers[0].fired) << "nor during a transition";
  s_game.transition_active = 0;
  level_triggers_update();
  EXPECT_TRUE(s_level.triggers[0].fired);
  EXPECT_FALSE(s_level.triggers[1].fired);
  EXPECT_TRUE(s_level.triggers[2].fired);
}

TEST_F(LevelFile, RefusedFilesLeaveAnEmptyLevelAndTheWayToTheMainMenu) {
  const std::string point = R"({"x": 1, "y": 1, "z": 1})";
  const std::string layer = R"({"sprites": ["backgrounds/tutorial_00"]})";
  // The raw string needs the delimiter j because the enemy's name ends in a bracket followed by a
  // quote, which would close a plain raw string early.
  const std::string enemy = R"j({"enemy_type": "Grell (Patroller)", "x": 900})j";
  const std::string phase = R"({"enemies": [)" + enemy + "]}";
  const std::string crate = R"({"position": {"x": 300, "y": 0, "z": 200}})";
  // Twice the nodes the 2 MiB document holds, in a key nothing reads.
  const std::string huge = R"({"padding": )" + repeated("0", 200000) + "}";
  // The list rows go one past a capacity, such as 11 layers where 10 fit. The props row splits 211
  // over two types, 200 and 11, so the bound must be on their sum. Values such as 1e39 exceed a
  // 32-bit float and are reported as inf. A row without `says` is checked for one error line,
  // whatever its wording.
  const struct {
    const char* what;
    std::string json;
    const char* says = nullptr;  // a part of the error line
  } rows[] = {
      {"eleven layers", R"({"background": )" + repeated(layer, 11) + "}"},
      {"33 sprites in a layer", R"({"background": [{"sprites": )" + repeated("\"x\"", 33) + "}]}"},
      {"33 foreground sprites", R"({"foreground": {"sprites": )" + repeated("{}", 33) + "}}"},
      {"101 floor points", R"({"world_collision": )" + repeated(point, 101) + "}"},
      {"17 holes", R"({"world_holes": )" + repeated("{}", 17) + "}"},
      {"11 waypoints", R"({"waypoints": {"enabled": true, "positions": )" + repeated(point, 11) + "}}"},
      {"257 respawns", R"({"respawns": {"positions": )" + repeated(point, 257) + "}}"},
      {"51 scripts", R"({"scripts": )" + repeated(R"({"script": "x"})", 51) + "}"},
      {"33 encounters", R"({"waves": )" + repeated(R"({"phases": [)" + phase + "]}", 33) + "}"},
      {"13 phases", R"({"waves": [{"phases": )" + repeated(phase, 13) + "}]}"},
      {"17 entries", R"({"waves": [{"phases": [{"enemies": )" + repeated(enemy, 17) + "}]}]}"},
      {"5 actions", R"({"waves": [{"phases": [{"enemies": [{"action_sequence": )" + repeated("{}", 5) + "}]}]}]}"},
      {"11 ambient sounds", R"({"ambient_sounds": )" + repeated(R"({"sound_id": "a"})", 11) + "}"},
      {"211 props", R"({"props": {"crate_00": )" + repeated(crate, 200) + R"(, "tires": )" + repeated(crate, 11) + "}}"},
      {"bad JSON", R"({"waves": [)"},
      {"a root that is no object", "[1, 2, 3]"},
      {"an empty file", ""},
      {"a document past 2 MiB", huge},
      {"an empty object", "{}", "holds no keys"},
      {"an empty floor", R"({"world_collision": []})", "\"world_collision\" holds 0 points enclosing no floor"},
      {"a floor of two points", R"({"world_collision": [{"x": 0, "y": 150}, {"x": 900, "y": 265}]})", "\"world_collision\" holds 2 points"},
      {"a floor on one line", R"({"world_collision": [{"x": 0, "y": 150}, {"x": 90, "y": 150}, {"x": 200, "y": 150}]})",
       "\"world_collision\" holds 3 points enclosing no floor"},
      {"a start past the pixels", R"({"players": {"enabled": true, "positions": [{}, {"x": 1e30}]}})",
       "\"players\" \"positions\" 1 \"x\" is 1e+30, beyond the whole pixels a position holds"},
      {"an infinite walk-in", R"({"players": {"walk_spawn": {"z": 1e39}}})", "\"players\" \"walk_spawn\" \"z\" is inf"},
      {"a respawn past the pixels", R"({"respawns": {"positions": [{"y": -2e7}]}})", "\"respawns\" \"positions\" 0 \"y\""},
      {"a waypoint", R"({"waypoints": {"positions": [{"z": 3e9}]}})", "\"waypoints\" \"positions\" 0 \"z\""},
      {"a prop past the pixels", R"({"props": {"crate_00": [{}, {"position": {"y": -3e9}}]}})",
       "\"props\" \"crate_00\" 1 \"y\""},
      {"a hole's corner", R"({"world_holes": [{"p3": {"y": 2e7}}]})", "\"world_holes\" 0 \"p3\" \"y\""},
      {"a floor point", R"({"world_collision": [{"x": 0}, {"x": 1e20}, {"y": 1}]})", "\"world_collision\" 1 \"x\""},
      {"a script's place", R"({"scripts": [{"script": "x", "position": {"x": -1e39}}]})", "\"scripts\" 0 \"x\" is -inf"},
      {"an encounter's trigger", R"({"waves": [{"trigger": {"x": 1e39}}]})", "\"waves\" 0 \"x\" is inf"},
      {"a waiting enemy", R"j({"waves": [{"phases": [{"enemies": [{"enemy_type": "Grell (Patroller)", "z": -1e20}]}]}]})j",
       "\"waves\" 0 phase 0 enemy 0 \"z\""},
      {"an enemy's walk", R"({"waves": [{"phases": [{"enemies": [{"action_sequence": [{"position": {"x": 1e9}}]}]}]}]})",
       "\"waves\" 0 phase 0 enemy 0 action 0 \"x\""},
      {"the camera", R"({"camera": {"y": 1e38}})", "\"camera\" \"y\""},
      {"a fuse of 2^40 seconds", R"({"waves": [{"phases": [{}, {"phase_fuse": 1099511627776}]}]})",
       "\"waves\" 0 phase 1 \"phase_fuse\" is 1.09951e+12, outside 0 to 3600 seconds"},
      {"a fuse below 0", R"({"waves": [{"phases": [{"phase_fuse": -0.5}]}]})", "\"waves\" 0 phase 0 \"phase_fuse\" is -0.5"},
      {"a fuse that is a text", R"({"waves": [{"phases": [{"phase_fuse": "2"}]}]})",
       "\"waves\" 0 phase 0 \"phase_fuse\" is not a number"},
      {"a foreground sprite", R"({"foreground": {"sprites": [{"position": {"x": 1e10}}]}})",
       "\"foreground\" \"sprites\" 0 \"x\""},
      {"an ambient sound's width", R"({"ambient_sounds": [{"sound_id": "a", "width": 1e39}]})",
       "\"ambient_sounds\" 0 \"width\""},
      {"a spawner's range", R"({"prop_spawners": {"tires": [{"range_z": {"max": 5e9}}]}})",
       "\"prop_spawners\" \"tires\" 0 \"max\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A full level is loaded before every row. Without it the zero counts below would hold from
    // the row before and prove nothing about clearing.
    ASSERT_EQ(brawler_level_load(LEVEL_BRAWLER_CANYON), LEVEL_LOAD_OK);
    ASSERT_GT(live_props(), 0u);
    // Created after the canyon has loaded, so the count covers the refused load alone. It goes out
    // of scope with each row, which lets the next one capture again.
    log_counter_t errors;
    EXPECT_EQ(load(row.json), LEVEL_LOAD_REFUSED);
    EXPECT_EQ(errors.count(), 1) << "one error line: " << errors.text_;
    if (row.says) {
      // The message must begin with the name that load() passes in, followed directly by the key,
      // so a line about the wrong file or key does not match.
      EXPECT_NE(errors.text_.find(std::string("levels/test.json: ") + row.says), std::string::npos) << errors.text_;
    }
    EXPECT_FALSE(s_level.loaded);
    EXPECT_TRUE(s_level.return_to_menu);
    EXPECT_EQ(s_level.encounter_count, 0u);
    EXPECT_EQ(s_level.trigger_count, 0u);
    EXPECT_EQ(s_level.respawn_count, 0u);
    EXPECT_EQ(s_background.layer_count, 0);
    EXPECT_EQ(s_foreground.count, 0);
    EXPECT_EQ(s_walkable_area.edge_count, 0);
    EXPECT_EQ(s_world_holes.count, 0);
    EXPECT_EQ(live_props(), 0u);
    EXPECT_EQ(live_enemies(), 0u);
    EXPECT_EQ(s_world_entities.count, 0u);
  }
  // A level without a file: refused the same way.
  log_counter_t errors;
  // Both calls share one counter, which is why two lines are expected after them.
  EXPECT_EQ(brawler_level_load(5), LEVEL_LOAD_REFUSED) << "an id the table names no level for";
  EXPECT_EQ(brawler_level_load(99), LEVEL_LOAD_REFUSED) << "an id without a level record";
  EXPECT_EQ(errors.count(), 2);
  EXPECT_FALSE(s_level.loaded);
  // The main menu follows once no transition runs.
  s_game.transition_active = 1;
  // A running transition makes the step wait and keep the request. Dropping the flag here would
  // strand the player in an empty level.
  level_refusal_step();
  EXPECT_TRUE(s_level.return_to_menu);
  s_game.transition_active = 0;
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  // The canyon has just loaded properly, so the refusal is rebuilt by hand: empty records and the
  // flag. The tick that follows must act on it without a direct call to the step.
  level_records_clear();
  s_level.return_to_menu = 1;
  harness_ticks(1);
  // After one tick the switch may be under way or already done, so either is accepted. The target
  // mode is the firm check.
  EXPECT_TRUE(s_game.transition_active || s_game.mode == GAME_MODE_MAIN_MENU);
  EXPECT_EQ(s_game.transition_to_mode, GAME_MODE_MAIN_MENU);
}

TEST_F(LevelFile, AStageWhoseFileIsRefusedPlacesNoHeroesAndEndsInTheMainMenu) {
  // The players block is complete and the waves list breaks off after it, so the file is refused
  // although the part about heroes can be read.
  write_level(LEVEL_BRAWLER_CANYON, R"({"players": {"enabled": true, "spawn_type": 0}, "waves": [)");
  join(0, PLAYER_DEVICE_KEYBOARD, 0);
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_FADE, 20);
  // Twelve ticks into the fade the mode has already changed while the transition still runs, so
  // the way to the menu has to wait for the fade to end.
  harness_ticks(12);
  EXPECT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_hero_pool.count, 0u) << "no hero is placed";
  EXPECT_EQ(s_snapshots_on, 0) << "no checkpoint is taken";
  // Long enough for the rest of the fade and for the second switch, the one to the main menu.
  harness_ticks(120);
  EXPECT_EQ(s_game.mode, GAME_MODE_MAIN_MENU);
}

TEST_F(LevelFile, LoadingOneFileTwiceGivesTheSameRecords) {
  ASSERT_EQ(brawler_level_load(LEVEL_BRAWLER_CANYON), LEVEL_LOAD_OK);
  const std::vector<u8> first = level_bytes();
  {
    // Another level goes in between, so that the second canyon load has to replace foreign records
    // and not just its own. The sound at 5 with width 4 reaches 2 to each side, from 3 to 7.
    const i32 loaded = load(R"({"scripts": [{"script": "x"}], "ambient_sounds": [{"sound_id": "a", "position": 5, "width": 4}]})");
    ASSERT_EQ(loaded, LEVEL_LOAD_OK);
  }
  EXPECT_EQ(s_ambient_sounds.records[0].left_x, 3.0f);
  EXPECT_EQ(s_ambient_sounds.records[0].right_x, 7.0f);
  // Shows that the bytes do depend on the level. If they did not, the equality below would pass
  // for any loader.
  EXPECT_NE(level_bytes(), first);
  ASSERT_EQ(brawler_level_load(LEVEL_BRAWLER_CANYON), LEVEL_LOAD_OK);
  EXPECT_EQ(level_bytes(), first);
}

TEST_F(LevelFile, TheRecordsStreamBackAndRefuseCountsBeyondTheirCapacity) {
  ASSERT_EQ(brawler_level_load(LEVEL_BRAWLER_CANYON), LEVEL_LOAD_OK);
  // Neither this fuse nor the offset below is left as loaded, so finding them again shows they
  // came out of the stream and not from the level file.
  s_encounters[0].phases[1].phase_fuse = 17;  // a fuse part way down
  s_background.layers[1].offset[0] = 3.5f;
  static u8 buffer[1 << 20];
  state_stream_t w = state_stream_writer(buffer, (i32)sizeof buffer);
  // The walkable area and holes are left out here, which puts the spawner count in the first four
  // bytes, where the damaged copy below needs it.
  level_records_serialize(&w);
  ASSERT_FALSE(w.overflow);
  // A copy is needed because the second write below goes into the same buffer.
  const std::vector<u8> written(buffer, buffer + w.position);

  level_records_clear();
  state_stream_t r = state_stream_reader(buffer, w.position);
  level_records_serialize(&r);
  ASSERT_FALSE(r.overflow);
  // The reader must use exactly the bytes the writer made. One too many or too few would shift all
  // that follows this section in a full state.
  EXPECT_EQ(r.position, w.position);
  EXPECT_EQ(s_encounters[0].phases[1].phase_fuse, 17);
  EXPECT_EQ(s_background.layers[1].offset[0], 3.5f);
  EXPECT_NE(s_background.layers[0].sprites[0], nullptr) << "sprites come back by name";
  EXPECT_EQ(level_bytes().size() > 0, true);
  state_stream_t again = state_stream_writer(buffer, (i32)sizeof buffer);
  level_records_serialize(&again);
  // Writing what was just read must give the same bytes, which also covers the fields not checked
  // one by one above.
  EXPECT_EQ(std::vector<u8>(buffer, buffer + again.position), written);

  // The spawner count leads the section: one past 16 refuses the read, and
  // a check pass never touches the live records.
  std::vector<u8> bad = written;
  const u32 seventeen = 17;
  memcpy(bad.data(), &seventeen, 4);
  const u32 encounters = s_level.encounter_count;
  state_stream_t check = state_stream_reader(bad.data(), (i32)bad.size());
  // The check pass walks the stream as a reader does, so it starts as one and has its mode changed
  // before the call.
  check.mode = STATE_CHECK;
  level_records_serialize(&check);
  EXPECT_TRUE(check.overflow);
  state_stream_t refused = state_stream_reader(bad.data(), (i32)bad.size());
  level_records_serialize(&refused);
  // The buffer is long enough, so overflow here reports the count that is out of range: the flag
  // serves for any stream that cannot be used.
  EXPECT_TRUE(refused.overflow);
  EXPECT_EQ(s_level.encounter_count, encounters) << "a refused read leaves the level as it was";
}

TEST_F(LevelFile, EveryShippedLevelFileLoadsWithoutARefusalOrWarning) {
  DIR* dir = opendir(ORRIN_ASSETS_DIR "/levels");
  ASSERT_NE(dir, nullptr);
  i32 files = 0;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    // The length is tested first because size() - 5 would wrap round for a shorter name and make
    // substr throw. Six characters are a base name of at least one and the ending.
    if (name.size() < 6 || name.substr(name.size() - 5) != ".json") continue;
    SCOPED_TRACE(name);
    FILE* f = fopen((std::string(ORRIN_ASSETS_DIR "/levels/") + name).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    fclose(f);
    log_counter_t warnings;
    // The text is read from the assets folder directly and handed over as text, so level files
    // that other tests wrote into the overlay play no part.
    EXPECT_EQ(brawler_level_load_text(text.data(), (u32)text.size(), name.c_str()), LEVEL_LOAD_OK);
    EXPECT_EQ(warnings.count(), 0) << warnings.text_;
    ++files;
  }
  closedir(dir);
  // An empty folder would skip the loop and pass, so at least one file must have been loaded.
  EXPECT_GE(files, 1);
}

}  // namespace
