// Level scripts through the loader in the running game: the interface
// functions' key cases and refusals, the configuration's read-back, broken
// scripts that log their line and leave a usable stage, and the fixed-seed
// math.random.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "draw/draw_lookup.h"
#include "harness.h"
#include "platform/platform.h"
#include "model_fixture.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle_overlay.h"
#include "vehicle/gltf_model.h"
#include "vehicle/level_script.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle_state.h"

namespace {

// Scripts record what they saw in waypoint i of 1900 + i: its type.
const char* const PRELUDE = "local function out(i, v) create_waypoint({id = 1900 + i, type = v}) end\n";
// The loader logs a line when either function is missing, and most tests expect an empty log, so
// bodies that need no entry points get these. The leading line break ends the body's last line.
const char* const EMPTY_ENTRY_POINTS = "\nfunction level.config(t) end\nfunction level.load(t) end\n";

// Reads back what the script passed to out(i, v). The table ends at 1999, so i must stay below
// 100, and the value must be an integer.
i32 seen(i32 i) { return s_waypoints[1900 + i].type; }

void write_file(const std::string& name, const void* data, size_t size) { vehicle_overlay_write(name, data, size); }

// Runs `text` as the script "levels/t.lua"; what the game logged.
std::string run(const std::string& text) {
  write_file("levels/t.lua", text.data(), text.size());
  // The capture covers the load alone, so an empty result means that the script ran without any
  // complaint.
  testing::internal::CaptureStderr();
  super_scaler_load_lua_level("levels/t.lua");
  return testing::internal::GetCapturedStderr();
}

// A body run in the main chunk, with entry points that do nothing.
std::string run_body(const std::string& body) { return run(PRELUDE + body + EMPTY_ENTRY_POINTS); }

// The stored scenery record at x, or null.
const msprite_t* scenery_at(f32 x) {
  // A record may be in either list, so both are searched. The exact comparison works because the
  // tests use x values such as 12345 and 0.5, which a float holds exactly.
  for (const msprite_t* list : {s_msprite_active, s_msprite_inactive}) {
    for (i32 i = 0; i < MSPRITE_CAPACITY; ++i) {
      if (list[i].state == 1 && list[i].x == x) return &list[i];
    }
  }
  return nullptr;
}

i32 count_type(i32 type) {
  i32 n = 0;
  // The state check leaves out free slots, whatever type they still hold.
  for (const mobj_t& o : s_mobj) n += o.state != 0 && o.type == type;
  return n;
}

// Runs scripts in the started game. Tests that go through a table of scripts call fresh() before
// each one, so objects and models left by one case cannot satisfy or spoil the next.
class LevelScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    game_set_mode(GAME_MODE_VEHICLE, 20, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    // Comes after the mode's first tick, so what entering the mode placed is not counted as the
    // script's work.
    fresh();
  }
  // The vehicle mode's pools, scenery and models as at program start.
  static void fresh() {
    vehicle_state_init();
    msprite_lists_reset();
    vehicle_models_free();
    ss_draw_distance = 3000;
  }
  void TearDown() override { vehicle_models_free(); }
};

// One script body and its outcome: either a text the log must contain, or "" for an empty log. The
// check runs in both cases, after the log has been compared.
struct key_case_t {
  const char* what;
  const char* body;
  const char* error;  // a text of the error line, "" for none
  std::function<void()> check;
};

// Bodies run in the main chunk, so a refused key ends the chunk and is logged under the loader's
// own name. Values a function returns reach the checks through out() and seen().
TEST_F(LevelScript, InterfaceKeysTheirDefaultsAndRefusals) {
  // Used by the refusals, where the logged error is all there is to check.
  const auto none = [] {};
  const key_case_t cases[] = {
      {"game_over_check is the integer 0 outside game over", "out(0, game_over_check())", "",
       [] { EXPECT_EQ(seen(0), 0); }},
      {"a waypoint defined with state -1 stays free",
       "create_waypoint({id = 0, state = -1}) out(0, get_next_waypoint()) out(1, get_next_waypoint_set())", "",
       [] {
         // State -1 marks a free waypoint, so defining one with it leaves slot 0 as the next to be
         // handed out.
         EXPECT_EQ(s_waypoints[0].state, -1);
         EXPECT_EQ(seen(0), 0);
         EXPECT_EQ(seen(1), 0);
       }},
      {"pos arrays read by position, a number as (0, 0, 0)",
       "create_waypoint({id = 5, pos = {1, 2}, speed = '2.5'}) create_waypoint({id = 6, pos = 5})", "",
       [] {
         EXPECT_EQ(s_waypoints[5].pos[0], 1);
         EXPECT_EQ(s_waypoints[5].pos[1], 2);
         // The array has only two entries; the missing third reads as 0.
         EXPECT_EQ(s_waypoints[5].pos[2], 0);
         // Text that spells a number is accepted where a number is wanted. Waypoint 6 gives no
         // speed and gets 1.
         EXPECT_EQ(s_waypoints[5].speed, 2.5f);
         EXPECT_EQ(s_waypoints[6].pos[0], 0);
         EXPECT_EQ(s_waypoints[6].speed, 1.0f);
       }},
      {"map node x 10.5 is no integer",
       "create_map_node({node = 1, x = 10.5, right = 0, left = 0, up = 0, down = 0})",
       "create_map_node: key 'x' must be an integer", none},
      {"map node x 10.0 is taken, a negative link is none",
       "create_map_node({node = 1, x = 10.0, y = 4, right = 2, left = -7, up = 49, down = 0})", "",
       [] {
         // An integer key accepts a float with no fraction, so 10.0 passes where 10.5 was refused.
         EXPECT_EQ(s_map_nodes[1].x, 10.0f);
         EXPECT_EQ(s_map_nodes[1].y, 4.0f);
         EXPECT_EQ(s_map_nodes[1].right, 2);
         // A negative link is stored as given. 49 is the last node of the table, and a later case
         // shows that 50 is refused.
         EXPECT_EQ(s_map_nodes[1].left, -7);
         EXPECT_EQ(s_map_nodes[1].up, 49);
       }},
      {"msprite without color", "colossar_3D_msprite_add({x = 12345})", "key 'color' must be a colour table",
       none},
      {"msprite: an empty colour is white, hflip 1 does not flip, true flips",
       "colossar_3D_msprite_add({color = {}, x = 12345, y = 900, w = 10, h = 10, hflip = 1, vflip = true})", "",
       [] {
         const msprite_t* m = scenery_at(12345);
         ASSERT_NE(m, nullptr);
         // Channels missing from a colour count as 255, so an empty table is opaque white.
         EXPECT_EQ(m->color, 0xFFFFFFFFu);
         // Only the boolean true flips a sprite; the number 1 does not.
         EXPECT_EQ(m->hflip, 0);
         EXPECT_EQ(m->vflip, 1);
         EXPECT_EQ(m->effect, 13);
         EXPECT_EQ(m->bank, 5);
       }},
      {"msprite colour bytes wrap, a string colour is white",
       "colossar_3D_msprite_add({color = {r = 300, a = -1}, x = 12345, y = 900})"
       "colossar_3D_msprite_add({color = 'red', x = 12346, y = 900})",
       "",
       [] {
         ASSERT_NE(scenery_at(12345), nullptr);
         // Red is the lowest byte and alpha the highest. 300 wraps to 300 - 256 = 44 = 0x2C, and
         // -1 wraps to 0xFF.
         EXPECT_EQ(scenery_at(12345)->color, 0xFFFFFF2Cu);
         ASSERT_NE(scenery_at(12346), nullptr);
         EXPECT_EQ(scenery_at(12346)->color, 0xFFFFFFFFu);
       }},
      {"msprite with lifecycle 1 stores nothing",
       "out(0, colossar_3D_msprite_add({color = {}, lifecycle = 1, x = 0.5, y = -300, w = 10, h = 10}) and 1 or 0)",
       "", [] { EXPECT_EQ(seen(0), 0); EXPECT_EQ(scenery_at(0.5f), nullptr); }},
      {"block without type", "colossar_3D_block_add({x = 1})", "colossar_3D_block_add: key 'type' is required", none},
      {"block keys",
       "out(0, colossar_3D_block_add({type = 999, health = 4, x = 1, mspeed = 2, xrange = 3, yrange = 5, zrange = 6}))",
       "",
       [] {
         const mobj_t& o = s_mobj[seen(0)];
         // The type key has to be present, but its value is not used: 999 still makes an object of
         // type 50.
         EXPECT_EQ(o.type, 50);
         EXPECT_EQ(o.health, 4);
         // The movement keys go to fields with other names: mspeed to tr, xrange to fmisc2, yrange
         // to r and zrange to fmisc3.
         EXPECT_EQ(o.tr, 2);
         EXPECT_EQ(o.fmisc2, 3);
         EXPECT_EQ(o.r, 5);
         EXPECT_EQ(o.fmisc3, 6);
       }},
      {"a sled group's vz becomes its scale",
       "colossar_3D_grell_sled_group_add({vz = 3, trigger_distance = 12.9})", "",
       [] {
         const i32 slot = mobj_find_type(MOBJ_TYPE_GRELL_SLED_WAVE);
         ASSERT_GE(slot, 0);
         // The object's own vz reads 1 although the script gave 3.
         EXPECT_EQ(s_mobj[slot].vz, 1.0f);
         // The trigger distance loses its fraction: 12.9 becomes 12.
         EXPECT_EQ(s_mobj[slot].tr, 12.0f);
         EXPECT_EQ(s_mobj[slot].misc7, -1);
         EXPECT_EQ(s_mobj[slot].r, 4.0f);
       }},
      {"lightning keys", "colossar_3D_lightning_add({health = 7, tx = 3, tpc = 9})", "",
       [] {
         const i32 slot = mobj_find_type(79);
         ASSERT_GE(slot, 0);
         // The health and tpc keys land in misc6 and misc5. The 20 and 0.3 below are values the
         // script did not give.
         EXPECT_EQ(s_mobj[slot].misc6, 7);
         EXPECT_EQ(s_mobj[slot].misc5, 9);
         EXPECT_EQ(s_mobj[slot].r, 20.0f);
         EXPECT_EQ(s_mobj[slot].fmisc3, 0.3f);
       }},
      {"find_sprite takes no number", "colossar_find_sprite(5)", "string expected", none},
      {"find_sprite and find_effect",
       "out(0, colossar_find_sprite('colossar_disc')) out(1, colossar_find_sprite('nothing'))"
       "out(2, colossar_find_effect('color_overlay')) out(3, colossar_find_effect('nothing'))",
       "",
       [] {
         // The script gets the same index as the game's own lookup in bank 5, and -1 for an
         // unknown name.
         EXPECT_EQ(seen(0), (i32)sprite_bank_find(5, "colossar_disc"));
         EXPECT_EQ(seen(1), -1);
         EXPECT_GE(seen(2), 0);
         EXPECT_EQ(seen(3), -1);
       }},
      {"mobj_type names every type", "out(0, mobj_type.trovak_spiked_mine) out(1, mobj_type.security_gate_doran)",
       "", [] { EXPECT_EQ(seen(0), 0); EXPECT_EQ(seen(1), 381); }},
      {"a waypoint id past the table", "create_waypoint({id = 2000})", "create_waypoint: key 'id' is 2000, outside 0..1999",
       none},
      {"a negative waypoint id", "create_waypoint({id = -1})", "key 'id' is -1", none},
      {"a set id past the table", "create_waypoint_set({id = 200})", "create_waypoint_set: key 'id' is 200", none},
      {"a set word of 2000", "create_waypoint_set({id = 1, wp_end = 2000})", "key 'wp_end' is 2000", none},
      {"a set word of -2", "create_waypoint_set({id = 1, wp_start = -2})", "key 'wp_start' is -2", none},
      {"a map node past the table", "create_map_node({node = 50, right = 0, left = 0, up = 0, down = 0})",
       "key 'node' is 50", none},
      {"a map-node link of 50", "create_map_node({node = 0, right = 0, left = 0, up = 50, down = 0})",
       "key 'up' is 50", none},
      {"a missing link", "create_map_node({node = 0, right = 0, left = 0, up = 0})", "key 'down' is required", none},
      {"an object type of 382", "colossar_3D_mobj_add({type = 382})", "colossar_3D_mobj_add: key 'type' is 382",
       none},
      {"a worm type of -1", "colossar_3D_worm_add({type = -1})", "key 'type' is -1", none},
      {"an integer outside 32 bits", "colossar_3D_mobj_add({type = 1, health = 2147483648})",
       "key 'health' is outside 32 bits", none},
      {"a number too large for a float", "colossar_3D_mobj_add({type = 1, x = 1e39})", "key 'x' is not finite", none},
      {"an infinite number", "colossar_3D_mobj_add({type = 1, y = math.huge})", "key 'y' is not finite", none},
      {"not a number", "colossar_3D_mobj_add({type = 1, z = 0 / 0})", "key 'z' is not finite", none},
      {"a string that is no number", "colossar_3D_mobj_add({type = 1, vx = 'fast'})", "key 'vx' must be a number",
       none},
      {"a table is required", "colossar_3D_mobj_add(5)", "table expected", none},
      {"the first bad key raises the error", "colossar_3D_mobj_add({type = 1, x = 'a', y = 'b'})", "key 'x'", none},
      {"mobj keys in order",
       "out(0, colossar_3D_mobj_add({type = mobj_type.trovak_rock, health = 2, x = '7', vr = 1, tr = 2, tz = 3}))", "",
       [] {
         const mobj_t& o = s_mobj[seen(0)];
         EXPECT_EQ(o.type, 72);
         // The string '7' is read as the number 7.
         EXPECT_EQ(o.x, 7);
         EXPECT_EQ(o.vr, 1);
         EXPECT_EQ(o.tr, 2);
         EXPECT_EQ(o.tz, 3);
       }},
      {"model names are strings", "colossar_load_gltf('bunker', 5)", "string expected", none},
      {"an anim node", "colossar_3D_msprite_anim({index = 3, playback = 2, speed = 1.5, hflip = 1, color = {}})", "",
       [] {
         const i32 slot = mobj_find_type(208);
         ASSERT_GE(slot, 0);
         EXPECT_EQ(s_mobj[slot].health, 3);
         EXPECT_EQ(s_mobj[slot].r, 2.0f);
         EXPECT_EQ(s_mobj[slot].misc7, 2);
         EXPECT_EQ(s_mobj[slot].vz, 1.5f);
         // Here the number 1 does set the flip, unlike in colossar_3D_msprite_add.
         EXPECT_EQ(s_mobj[slot].misc8, 1);
         EXPECT_EQ(s_mobj[slot].misc6, 13);
       }},
  };
  for (const key_case_t& c : cases) {
    fresh();
    const std::string log = run_body(c.body);
    if (c.error[0]) {
      // The file name and the function in this prefix show that the main chunk failed, and not
      // level.config or level.load, which log under other names.
      EXPECT_NE(log.find("super_scaler_load_lua_level() : filename [levels/t.lua] error ["), std::string::npos)
          << c.what << "\n" << log;
      EXPECT_NE(log.find(c.error), std::string::npos) << c.what << "\n" << log;
    } else {
      // The whole log is compared, so a stray warning from a case that should succeed fails the
      // test too.
      EXPECT_EQ(log, "") << c.what;
    }
    c.check();
  }
}

TEST_F(LevelScript, TheSeedIsTheGamesNextRandomNumbers) {
  // The expected numbers are drawn from a copy of the state, taken before the script runs, so
  // working them out does not advance the game's generator.
  u32 expected = s_game.rng_state;
  const i32 first = (i32)rng_next(&expected);
  const i32 second = (i32)rng_next(&expected);
  EXPECT_EQ(run_body("out(0, colossar_get_seed()) out(1, colossar_get_seed())"), "");
  EXPECT_EQ(seen(0), first);
  EXPECT_EQ(seen(1), second);
  // The state has moved by exactly two draws, so loading and running the script used up no other
  // random numbers. An extra draw would shift every later number in the game.
  EXPECT_EQ(s_game.rng_state, expected);
}

TEST_F(LevelScript, MathRandomGivesTheSameNumbersInEveryRun) {
  const char* body = "math.randomseed(1) out(0, math.random(1, 1000000)) out(1, math.random(50))"
                     "out(2, math.floor(math.random() * 1000000))";
  ASSERT_EQ(run_body(body), "");
  // Kept before the second run, which writes to the same waypoints.
  const i32 a[3] = {seen(0), seen(1), seen(2)};
  // The C generator is given another seed between the runs, so equal results show that math.random
  // does not draw from it.
  srand(12345);  // the C library's generator plays no part
  ASSERT_EQ(run_body(body), "");
  EXPECT_EQ(seen(0), a[0]);
  EXPECT_EQ(seen(1), a[1]);
  EXPECT_EQ(seen(2), a[2]);
  EXPECT_GE(a[1], 1);
  EXPECT_LE(a[1], 50);
  EXPECT_NE(run_body("math.random(5, 1)").find("interval is empty"), std::string::npos);
}

// A long list in an order that partitions badly, with many equal keys: the
// sort keeps equal elements in their first order, so every machine agrees.
TEST_F(LevelScript, TableSortIsStable) {
  // 7919 leaves 4 when divided by 5, so the keys run 4, 3, 2, 1, 0 over and over, 120 elements for
  // each. Field i keeps the first position, and a pair with equal k but falling i clears ok.
  const char* body =
      "local t = {} for i = 1, 600 do t[i] = {k = (i * 7919) % 5, i = i} end "
      "table.sort(t, function(a, b) return a.k < b.k end) "
      "local ok = 1 for i = 2, #t do "
      "  local a, b = t[i - 1], t[i] "
      "  if a.k > b.k or (a.k == b.k and a.i > b.i) then ok = 0 end "
      "end out(0, ok) out(1, #t) "
      "local n = {5, 3, 9, 1, 3} table.sort(n) out(2, n[1] * 10000 + n[2] * 1000 + n[3] * 100 + n[4] * 10 + n[5]) "
      "local e = {} table.sort(e) local one = {4} table.sort(one) out(3, one[1])";
  ASSERT_EQ(run_body(body), "");
  EXPECT_EQ(seen(0), 1);
  EXPECT_EQ(seen(1), 600);
  // The sorted list 1, 3, 3, 5, 9 read as digits.
  EXPECT_EQ(seen(2), 13359);
  EXPECT_EQ(seen(3), 4);
  // An order that cannot be decided, such as a number against a table, has to raise an error from
  // inside the sort, and so does a comparator that is not a function.
  EXPECT_NE(run_body("local t = {1, {}, 2} table.sort(t)").find("attempt to compare"), std::string::npos);
  EXPECT_NE(run_body("table.sort({2, 1}, 3)").find("bad argument #2"), std::string::npos);
}

TEST_F(LevelScript, PlacingAModelMakesItsMarkedNodesOnlyWhenItIsUsable) {
  model_fixture_t m;
  // The c_ prefix marks the node for a collision box, so a placement of this model that works
  // leaves one object of type 53.
  m.node("c_box", {-1, 0, -1}, {1, 1, 1});
  m.animate(0, "translation", {{0, 0, 0}});
  std::vector<u8> xbd, bin;
  ASSERT_TRUE(m.convert("boxed", &xbd, &bin));
  write_file("gltf/boxed.xbd", xbd.data(), xbd.size());
  write_file("gltf/boxed.bin", bin.data(), bin.size());
  EXPECT_EQ(run_body("local b = colossar_load_gltf('boxed', 'backgrounds') out(0, b)"
                     "out(1, colossar_place_gltf({index = b, tx = 1, ty = 1, tz = 1, color = {}}) and 1 or 0)"
                     "out(2, colossar_place_gltf({index = 7, color = {}}) and 1 or 0)"
                     "out(3, colossar_load_gltf('boxed', 'other'))"),
            "");
  EXPECT_EQ(seen(0), 0);
  EXPECT_EQ(seen(1), 1);
  EXPECT_EQ(seen(2), 1) << "an index naming no model still makes the object";
  // The second load asks for another label but gets the index of the model already cached.
  EXPECT_EQ(seen(3), 0);
  // Both placements made their object, but only the one with a usable model also made a box.
  EXPECT_EQ(count_type(207), 2);
  EXPECT_EQ(count_type(53), 1);
  const std::string log = run_body("out(0, colossar_load_gltf('../bunker', 'backgrounds'))");
  // The script is not stopped by a refused name: it gets -1 and goes on, while the reason goes to
  // the log.
  EXPECT_EQ(seen(0), -1);
  EXPECT_NE(log.find("not a plain file name"), std::string::npos) << log;
}

TEST_F(LevelScript, EveryShippedScriptRunsWithoutAnErrorLine) {
  const char* const scripts[] = {"playground", "haldrum", "halvex", "selvaine", "ending", "coaster",
                                 "level_select", "vtrikes_city", "vtrikes_city_easy", "vtrikes_city_medium",
                                 "moonshot", "trovak_murla", "desert_arch", "kx_blinkor"};
  for (const char* name : scripts) {
    // Each script starts from empty pools, as it would when its stage is entered alone.
    fresh();
    const std::string path = std::string("levels/") + name + ".lua";
    testing::internal::CaptureStderr();
    super_scaler_load_lua_level(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << path;
    EXPECT_GT(ss_draw_distance, 0) << path;
  }
  // Loaded again because the loop above reset the pools after each script. The counts are tied to
  // the script's contents, so adding an object to the level means changing the sum here.
  fresh();
  super_scaler_load_lua_level("levels/playground.lua");
  EXPECT_EQ(count_type(72), 3) << "the rock and two lock targets";
  EXPECT_EQ(count_type(265), 1) << "the barrel";
  EXPECT_EQ(count_type(185), 1 + 8) << "the turret and the industrial stretch's towers";
  EXPECT_EQ(count_type(66), 1 + 6) << "the stretch's shield and its row of pickups";
  EXPECT_EQ(count_type(147), 3) << "its spikes on their rails";
  EXPECT_EQ(count_type(108), 1) << "its crater";
  EXPECT_EQ(count_type(207), 1) << "the bunker";
  // The script places only the bunker; the box and the two markers come from marked nodes in its
  // model, so these counts also check that the shipped model was loaded.
  EXPECT_EQ(count_type(53), 1) << "its collision box";
  EXPECT_EQ(count_type(242), 2) << "its smoke emitter and door marker";
  EXPECT_EQ(s_waypoint_sets[0].wp_end, 1);
  EXPECT_EQ(s_trovak[0].y, -300);
  fresh();
  super_scaler_load_lua_level("levels/level_select.lua");
  EXPECT_EQ(s_map_nodes[0].up, 1);
  EXPECT_EQ(s_map_nodes[4].left, 0);
  EXPECT_EQ(count_type(243), 1);
  // This script stands apart from the list above because both its log and its objects are checked.
  fresh();
  testing::internal::CaptureStderr();
  super_scaler_load_lua_level("levels/trovak_brannoc.lua");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(count_type(66), 3 + 15 + 2) << "the missile power-ups before the base, three lines of coins, a double shot "
                                          "and a shield";
  EXPECT_EQ(count_type(327), 1) << "the underground base";
  EXPECT_EQ(count_type(42), 1) << "the trovak-brannoc";
  EXPECT_EQ(count_type(145), 1) << "the stage's collectable";
  EXPECT_EQ(count_type(210) + count_type(359), 2) << "the coin counter and the out banner";
  EXPECT_EQ(count_type(244), 1) << "the general's fly-by";
  EXPECT_EQ(count_type(280), 2) << "the air busters";
  EXPECT_EQ(count_type(322), 2) << "their controllers";
  EXPECT_EQ(s_waypoint_sets[0].wp_end, 8) << "their path";
  EXPECT_EQ(count_type(267), 2) << "the strafing flyers";
  EXPECT_EQ(count_type(236), 1) << "the boss's weapon drops";
}

// One broken script and the text its single log line must contain. The function named in that line
// tells how far the load got: main chunk, config or load.
struct broken_case_t {
  const char* what;
  const char* script;
  const char* line;
  f64 seconds_a_read = 0;  // how far the platform clock moves at each read: 0 holds it still
};

// The platform clock as the cases set it, so that the time limit falls where
// a case puts it whatever the machine's load.
f64 s_clock_now, s_clock_step;
// Adds the step before returning, so with a step of 1 the reads give 1, 2, 3 and so on. With a
// step of 0 time stands still and the time limit cannot end a script, which leaves the endless
// loop to the instruction limit.
f64 stepped_clock() { return s_clock_now += s_clock_step; }

// The stages depend on each other: config runs only if the main chunk ended normally, and load
// only if config did. Objects made before the error stay.
TEST_F(LevelScript, BrokenScriptsLogTheirLineAndLeaveAUsableStage) {
  const broken_case_t cases[] = {
      {"a syntax error", "colossar_3D_mobj_add({type = 1})\nfunction level.config(", "filename [levels/t.lua] error [[string \"Level\"]:2:"},
      {"a main-chunk error", "colossar_3D_mobj_add({type = 1})\nboom()", "filename [levels/t.lua] error [[string \"Level\"]:2: attempt to call a nil value (global 'boom')]"},
      {"no config", "colossar_3D_mobj_add({type = 1})\nfunction level.load(t) colossar_3D_mobj_add({type = 2}) end",
       "level_config() : no function level.config() found!"},
      {"a config error", "colossar_3D_mobj_add({type = 1})\nfunction level.config(t) bad() end\nfunction level.load(t) end",
       "level_config() : error [[string \"Level\"]:2: attempt to call a nil value (global 'bad')]"},
      {"no load", "colossar_3D_mobj_add({type = 1})\nfunction level.config(t) end", "level_load() : no function level.load() found!"},
      {"a load error", "function level.config(t) end\nfunction level.load(t) colossar_3D_mobj_add({type = 1}) local x = nil + 1 end",
       "level_load() : error [[string \"Level\"]:2: attempt to perform arithmetic"},
      {"a wrong-typed read-back",
       "colossar_3D_mobj_add({type = 1})\nfunction level.config(t) t.trovak = 5 end\nfunction level.load(t) end",
       "level_config() : error ["},
      {"a colour read back of the wrong type",
       "colossar_3D_mobj_add({type = 1})\nfunction level.config(t) t.level_color = {r = 'red'} end\nfunction level.load(t) end",
       "level_config() : error ["},
      {"level a number", "colossar_3D_mobj_add({type = 1})\nlevel = 5", "level_config() : no function level.config() found!"},
      {"an endless loop", "colossar_3D_mobj_add({type = 1})\nwhile true do end", "instruction limit reached"},
      // A second of the clock at each check of the limits: five checks in, the 1 MiB copies stop.
      {"a loop of concatenations", "colossar_3D_mobj_add({type = 1})\nlocal s, t = string.rep('x', 1 << 20)\n"
       "for i = 1, 4000 do t = s .. i end\nfunction level.config(t) end\nfunction level.load(t) colossar_3D_mobj_add({type = 2}) end",
       "[string \"Level\"]:3: time limit reached", 1},
      // The work of one library call: hours for these, where the hook never runs.
      {"a backtracking pattern", "colossar_3D_mobj_add({type = 1})\nstring.find(string.rep('a', 25), string.rep('a*', 8) .. 'b')",
       "attempt to call a nil value (field 'find')"},
      {"a pattern as a method", "colossar_3D_mobj_add({type = 1})\nlocal n = ('a'):gsub('a', 'b')", "(method 'gsub')"},
      {"a move of 2^40 empty entries", "colossar_3D_mobj_add({type = 1})\ntable.move({}, 1, 1 << 40, 2)",
       "attempt to call a nil value (field 'move')"},
      {"an empty string repeated 2^50 times", "colossar_3D_mobj_add({type = 1})\nboom(string.rep('', 1 << 50))",
       "(global 'boom')"},
      {"a 100 MiB string", "colossar_3D_mobj_add({type = 1})\nlocal s = string.rep('x', 100 * 1024 * 1024)",
       "not enough memory"},
      {"a binary chunk", "\x1bLua", "attempt to load a binary chunk"},
      {"an empty script", "", "cannot be read"},
  };
  for (const broken_case_t& c : cases) {
    fresh();
    // The clock starts at 0 for each case, so the time one script used does not count against the
    // next.
    s_clock_now = 0;
    s_clock_step = c.seconds_a_read;
    platform_set_time_source(stepped_clock, nullptr);
    const std::string log = run(c.script);
    // The stepping clock is removed before anything else runs, so the follow-up script below is
    // not cut short by it.
    platform_set_time_source(nullptr, nullptr);
    EXPECT_NE(log.find(c.line), std::string::npos) << c.what << "\n" << log;
    // Counting line breaks catches a second message, such as a complaint about a missing config
    // after the main chunk has already failed.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << ": one line\n" << log;
    // Type 2 is made only inside level.load, and only in cases that fail earlier, so finding one
    // would mean that a failed script went on to its next stage.
    EXPECT_EQ(count_type(2), 0) << c.what << ": load never ran";
    // A script with a syntax error never starts, so its first line makes nothing. The binary and
    // empty scripts do not contain the text at all.
    if (std::string(c.script).find("{type = 1}") != std::string::npos && std::string(c.what) != "a syntax error") {
      EXPECT_EQ(count_type(1), 1) << c.what << ": what the script made is kept";
    }
    // The stage goes on: the next script runs.
    EXPECT_EQ(run_body("colossar_3D_mobj_add({type = 3})"), "") << c.what;
    EXPECT_EQ(count_type(3), 1) << c.what;
  }
  testing::internal::CaptureStderr();
  super_scaler_load_lua_level("levels/no_such_script.lua");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("levels/no_such_script.lua"), std::string::npos) << log;
  // Only has to return; nothing is compared afterwards.
  super_scaler_load_lua_level(nullptr);
}

TEST_F(LevelScript, ConfigurationIsReadBackIntoTheStage) {
  // Distinct values are put in place first, so that a field which the read-back changed or cleared
  // without being asked shows up.
  ss_shadow_color = 0x11223344u;
  ss_level_color = 0x55667788u;
  s_trovak[1].x = 77;
  const i32 cam = ss_active_cam_index;
  s_mcam[cam].x = 5, s_mcam[cam].y = 6, s_mcam[cam].z = 7;
  // A config that does nothing changes only the background.
  EXPECT_EQ(run(PRELUDE + std::string("function level.config(t) end\nfunction level.load(t) end")), "");
  const u32 desert = sprite_bank_find(5, "backgrounds/desert_03");
  // The bank's "not found" value is turned into the -1 that the stage uses for no background.
  EXPECT_EQ(ss_background_sprite, desert == SPRITE_INDEX_NONE ? -1 : (i32)desert);
  EXPECT_EQ(ss_shadow_color, 0x11223344u);
  EXPECT_EQ(ss_level_color, 0x55667788u);
  EXPECT_EQ(ss_draw_distance, 3000);
  EXPECT_EQ(s_mcam[cam].y, 6);

  // Changes some fields, removes others and leaves the rest alone, to show how each is read back.
  // level.load then reports what the table holds afterwards.
  const std::string log = run(PRELUDE + std::string(
      "function level.config(t)\n"
      "  t.draw_distance = nil\n"
      "  t.level_color.a = nil t.level_color.r = 300\n"
      "  t.level_shadow = {}\n"
      "  t.trovak = {x = 9, y = '8'}\n"
      "  t.camera.z = -150\n"
      "  t.level_bkg = 'colossar_disc'\n"
      "end\n"
      "function level.load(t) out(0, t.level_color.r) out(1, t.level_color.a) out(2, math.floor(t.draw_distance)) end"));
  // The missing distance is logged but does not stop the read-back; the fields checked below are
  // still taken over.
  EXPECT_NE(log.find("draw_distance"), std::string::npos) << log;
  EXPECT_EQ(ss_draw_distance, 3000) << "a missing draw distance keeps the earlier one";
  // From 0x55667788 green 0x77 and blue 0x66 stay. Red 300 wraps to 0x2C, and the removed alpha
  // becomes 0xFF.
  EXPECT_EQ(ss_level_color, 0xFF66772Cu);
  EXPECT_EQ(ss_shadow_color, 0xFFFFFFFFu);
  EXPECT_EQ(s_trovak[0].x, 9);
  EXPECT_EQ(s_trovak[0].y, 8);
  // The script put a new table in place of t.trovak, so the z it left out reads as 0. The camera
  // table was only edited, so its x stays at 5.
  EXPECT_EQ(s_trovak[0].z, 0);
  EXPECT_EQ(s_trovak[1].x, 77) << "only record 0";
  EXPECT_EQ(s_mcam[cam].x, 5);
  EXPECT_EQ(s_mcam[cam].z, -150);
  EXPECT_EQ(ss_background_sprite, (i32)sprite_bank_find(5, "colossar_disc"));
  // The table holds the values as stored, 44 and 255, and not the 300 and nil that config wrote.
  EXPECT_EQ(seen(0), 44) << "level.load sees what config left";
  EXPECT_EQ(seen(1), 255);
  EXPECT_EQ(seen(2), 3000);

  const struct {
    const char* value;
    f32 before, after;
    bool logged;
  } distances[] = {{"2500", 3000, 2500, false}, {"-5", 3000, 3000, true}, {"0", 3000, 3000, true},
                   {"1 / 0", 3000, 3000, true}, {"nil", 0, 4000, true},   {"'1200'", 3000, 1200, false}};
  // A distance has to be positive and finite. Anything else is logged and the earlier value stays,
  // unless that is itself 0, in which case 4000 is used. A numeric string such as '1200' is
  // accepted.
  for (const auto& d : distances) {
    // Set before each run, because a rejected value falls back on what the stage held.
    ss_draw_distance = d.before;
    const std::string line = run(std::string("function level.config(t) t.draw_distance = ") + d.value +
                                 " end\nfunction level.load(t) end");
    EXPECT_EQ(ss_draw_distance, d.after) << d.value;
    EXPECT_EQ(line.find("draw_distance") != std::string::npos, d.logged) << d.value << "\n" << line;
  }
  run("function level.config(t) t.level_bkg = 5 end\nfunction level.load(t) end");
  // The number is taken as text and looked up as a name. An unknown name leaves no background and
  // not the previous one.
  EXPECT_EQ(ss_background_sprite, -1) << "the sprite named \"5\"";
}

}  // namespace
