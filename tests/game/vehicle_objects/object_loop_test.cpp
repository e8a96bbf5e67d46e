// The object loop: the live count, the highest live slot, the census ring and
// what the walk's order means for objects that spawn and watch each other,
// the values each call hands to the behaviours, and which types have one.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <vector>

#include "harness.h"
#include "players/players.h"
#include "state/game_state.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"

namespace {

class ObjectLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    vehicle_state_init();
    players_reset();
  }
  void TearDown() override {
    s_game.cutscene_freeze = 0;
    vehicle_state_init();
    players_reset();
  }
  static void place(i32 slot, i32 type, i32 state) {
    s_mobj[slot] = mobj_t{};
    s_mobj[slot].type = type;
    s_mobj[slot].state = state;
    if (slot > ss_last_mobj) ss_last_mobj = slot;
  }
};

TEST_F(ObjectLoop, LiveCountAndHighestSlotOverCasesOfRecords) {
  struct record_t {
    i32 slot, type, state;
  };
  struct case_t {
    const char* what;
    std::vector<record_t> records;
    i32 live, last;
  } cases[] = {
      {"an empty pool", {}, 0, 0},
      {"a negative state is skipped like a free slot", {{4, 121, -3}}, 0, 0},
      {"types without a behaviour are counted and kept",
       {{3, 20, 5}, {7, 175, 1}, {9, 225, 2}, {12, 400, 1}},
       4,
       12},
      {"a record its behaviour clears is not the highest: the next one is", {{6, 20, 2}, {40, 126, 1}}, 2, 6},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    vehicle_state_init();
    ss_last_mobj = 2999;
    for (const record_t& r : c.records) place(r.slot, r.type, r.state);
    mobj_update_all(0);
    EXPECT_EQ(ss_live_count, c.live);
    EXPECT_EQ(ss_last_mobj, c.last);
  }
  vehicle_state_init();
  place(12, 400, 1);
  place(14, 499, 1);
  mobj_update_all(0);
  EXPECT_EQ(s_mobj_census[499][(s_game.frame + 1) % 3], 1) << "a type of 400 and more is counted below 500";
}

TEST_F(ObjectLoop, ACensusCountOfFrameFIsReadInFramePlusOneAndAnUnclearedColumnKeepsItsCount) {
  const u32 kept = s_game.frame;
  s_game.frame = 300;
  place(0, 175, 1);
  place(1, 175, 1);
  mobj_update_all(0);
  EXPECT_EQ(mobj_type_count(175), 0) << "not in the frame that counted it";
  s_game.frame = 301;
  EXPECT_EQ(mobj_type_count(175), 2);
  mobj_clear(0);
  mobj_clear(1);
  // Nobody asks in frames 302 to 304 and none lives: column 304 % 3 keeps the count of frame 300.
  for (u32 f = 301; f <= 304; ++f) {
    s_game.frame = f;
    mobj_update_all(0);
  }
  s_game.frame = 304;
  EXPECT_EQ(mobj_type_count(175), 2) << "a stale column";
  s_game.frame = 305;
  EXPECT_EQ(mobj_type_count(175), 0);
  // Asked every frame, the readings are exact.
  for (u32 f = 306; f < 312; ++f) {
    s_game.frame = f;
    EXPECT_EQ(mobj_type_count(175), 0);
    mobj_update_all(0);
  }
  s_game.frame = kept;
}

TEST_F(ObjectLoop, ASpawnAboveTheWalkRunsInTheSameCallOneBelowInTheNext) {
  s_game.cutscene_freeze = 1;  // the tallies below stop short of starting the next level
  // A tally at slot 0 puts its marker into slot 1, which the walk then reaches.
  place(0, 174, 1);
  mobj_update_all(0);
  EXPECT_EQ(s_mobj[1].type, 175);
  EXPECT_EQ(ss_live_count, 2);
  EXPECT_EQ(ss_last_mobj, 1);
  vehicle_state_init();
  s_game.cutscene_freeze = 1;
  place(3, 174, 1);
  mobj_update_all(0);
  EXPECT_EQ(s_mobj[0].type, 175) << "the lowest free slot";
  EXPECT_EQ(ss_live_count, 1) << "met only in the next call";
  EXPECT_EQ(ss_last_mobj, 3);
}

TEST_F(ObjectLoop, ARecordThatMovesDownIntoAPassedSlotIsTheHighestWhenItIsTheTopmost) {
  // A rock out of view ahead of the camera moves down into the free slot
  // just below it, which the walk has passed.
  place(5, 20, 2);
  place(20, 72, 2);
  s_mobj[20].y = s_mcam[0].y - ss_draw_distance - 100;
  mobj_update_all(0);
  ASSERT_EQ(s_mobj[19].type, 72);
  EXPECT_EQ(s_mobj[20].state, 0);
  EXPECT_EQ(ss_last_mobj, 19) << "the moved rock, not the record in slot 5";
}

TEST_F(ObjectLoop, AReporterAboveItsTrackerSeesItInTheSameCallOneBelowItANextCall) {
  for (const bool reporter_first : {true, false}) {
    SCOPED_TRACE(reporter_first ? "reporter in slot 0, tracker in slot 1" : "tracker in slot 0, reporter in slot 1");
    vehicle_state_init();
    const i32 reporter = reporter_first ? 0 : 1, tracker = 1 - reporter;
    place(reporter, 324, 1);
    place(tracker, 325, 1);
    place(5, 20, 1);  // the member
    s_mobj[tracker].x = (f32)reporter;
    s_mobj[tracker].y = 5;
    mobj_update_all(0);
    EXPECT_EQ(s_mobj[reporter].health, 1);
    EXPECT_EQ(s_mobj[reporter].state, reporter_first ? 1 : 2);
    mobj_update_all(0);
    EXPECT_EQ(s_mobj[reporter].state, 2);
  }
}

// Clears inside a walk find the group trackers through the walk's list: the
// same clears, spawns and moves leave the same pool as outside a walk,
// trackers spawned or moved during the walk, one beyond the scan's reach until
// the highest slot rises, a freed one and a member slot with a fraction
// among them.
// A walk remembers the slot below which none is free; its spawns must still
// take the lowest free slot, after clears below it, moves into lower slots,
// full pools and the pool emptied at once, exactly as outside a walk.
TEST_F(ObjectLoop, SpawnsInsideAWalkTakeTheSameSlotsAsOutside) {
  const auto script = [](bool walk) {
    vehicle_state_init();
    std::vector<i32> slots;
    u32 seed = 12345;
    const auto next = [&seed](u32 n) {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) % n;
    };
    if (walk) mobj_walk_begin();
    for (i32 op = 0; op < 20000; ++op) {
      const u32 what = next(100);
      if (what < 70) {
        slots.push_back(mobj_spawn(20, 0, 0, 0, 0, 0, 0, 0, 0));
      } else if (what < 97) {
        mobj_clear((i32)next(MOBJ_CAPACITY));
      } else if (what < 99) {
        mobj_move_to_lower_slot((i32)next(MOBJ_CAPACITY));
      }
      if (op % 9000 == 8999) mobj_clear_all();
    }
    if (walk) mobj_walk_end();
    slots.push_back(mobj_spawn(20, 0, 0, 0, 0, 0, 0, 0, 0));  // and the first spawn after the walk
    return slots;
  };
  const std::vector<i32> outside = script(false), inside = script(true);
  EXPECT_EQ(inside, outside);
  EXPECT_NE(std::find(outside.begin(), outside.end(), -1), outside.end()) << "the pool also ran full";
}

TEST_F(ObjectLoop, ClearsInsideAWalkEndTheSameTrackersAsOutside) {
  const auto tracker = [](i32 slot, f32 member) {
    place(slot, 325, 2);
    s_mobj[slot].y = member;
  };
  const auto script = [&](bool walk) {
    vehicle_state_init();
    for (i32 m = 0; m < 40; ++m) place(m, 20, 1);
    tracker(50, 3);
    tracker(51, 7.9f);  // follows slot 7
    tracker(52, 9);
    place(53, 325, 0);  // a freed tracker's leftovers: state 0
    s_mobj[53].y = 9;
    tracker(60, 11);
    tracker(400, 12);  // beyond 100 past the highest slot
    ss_last_mobj = 60;
    if (walk) mobj_walk_begin();
    mobj_clear(3);
    mobj_clear(7);
    const i32 late = mobj_spawn(325, 0, 0, 13, 0, 0, 0, 0, 0);  // the lowest free slot: 3
    mobj_clear(13);
    s_mobj[62] = s_mobj[60];
    s_mobj[60] = mobj_t{};
    ss_last_mobj = 62;
    mobj_move_to_lower_slot(62);  // into 61, still following 11
    mobj_clear(11);
    mobj_clear(12);
    EXPECT_EQ(s_mobj[400].state, 2) << "out of reach";
    ss_last_mobj = 320;
    mobj_clear(12);
    mobj_clear(9);
    if (walk) mobj_walk_end();
    EXPECT_EQ(late, 3);
    return std::vector<mobj_t>(s_mobj, s_mobj + MOBJ_CAPACITY);
  };
  const std::vector<mobj_t> outside = script(false), inside = script(true);
  EXPECT_EQ(memcmp(outside.data(), inside.data(), outside.size() * sizeof(mobj_t)), 0);
  const struct {
    i32 slot, state;
  } ended[] = {{50, 3}, {51, 3}, {3, 3}, {61, 3}, {400, 3}, {52, 3}, {53, 0}};
  for (const auto& e : ended) EXPECT_EQ(inside[e.slot].state, e.state) << e.slot;
}

TEST_F(ObjectLoop, EachCallHandsTheClampedDifficultyAndThePlayerScale) {
  const struct {
    i32 game;
    i32 call;
  } difficulties[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}};
  for (const auto& d : difficulties) EXPECT_EQ(mobj_call_difficulty(d.game), d.call) << d.game;
  const struct {
    u32 players;
    f32 scale;
  } scales[] = {{0, 1.0f}, {1, 1.0f}, {2, 1.5f}, {3, 2.125f}, {4, 2.75f}, {5, 3.375f}, {6, 4.0f}, {9, 4.0f}};
  for (const auto& s : scales) EXPECT_EQ(mobj_player_scale(s.players), s.scale) << s.players;
}

TEST_F(ObjectLoop, TheTypesWithABehaviour) {
  std::vector<i32> expected = {17,  100, 109, 110, 112, 113, 114, 117, 119, 120, 121, 122, 123, 126,
                               127, 140, 141, 155, 156, 174, 182, 322, 323, 324, 325, 326, 329, 331};
  expected.insert(expected.end(), {169, 170});  // brannoc ground waves
  // Bike traffic.
  expected.insert(expected.end(), {4, 5, 6, 248});
  // Industrial, cave and beach enemies.
  expected.insert(expected.end(), {272, 273, 274, 275, 276, 277, 279, 280, 281, 282, 367, 370, 376});
  // Debris and ground scars.
  expected.insert(expected.end(), {33, 34, 35, 36, 37, 38, 125, 250, 266, 369});
  // Rings of fire and dust; vehicle hit and crystal burst effects.
  expected.insert(expected.end(), {262, 263, 130, 131, 134, 344, 365});
  // Explosion streaks and muzzle flash.
  expected.insert(expected.end(), {176, 222, 223});
  // Lightning bolts and storms.
  expected.insert(expected.end(), {79, 80, 81, 330});
  // Sparks and the end marker.
  expected.insert(expected.end(), {158, 159, 160, 161});
  // Pickups, waves, bike bumps and secrets.
  expected.insert(expected.end(), {66, 67, 68, 69, 105, 145, 197, 209, 210, 211, 235, 236, 256, 359, 372, 373});
  // Obstacle blocks, the stomper, markers and shoot blocks.
  expected.insert(expected.end(), {50, 51, 52, 53, 70, 71, 82, 242});
  // Water, flame jets, boost pads, the screen sprite and the training floor.
  expected.insert(expected.end(), {2, 3, 166, 239, 241, 341, 342});
  expected.insert(expected.end(), {77, 78});  // the older lightning kinds
  // Camera boxes, scripted camera moves, the height camera and the opening fly-in.
  expected.insert(expected.end(), {86, 195, 201, 202, 203, 204, 205, 229, 230, 232});
  // Stage controllers, the warning banner and placed models.
  expected.insert(expected.end(), {111, 118, 198, 206, 207, 212, 213, 221, 245, 246});
  // Rings, time rings and the dilation; the pilot change and the screen effects.
  expected.insert(expected.end(), {58, 59, 60, 61, 62, 249, 252, 253, 254, 255});
  // Ramps, pits and checkpoints; track volumes; rocks and the spiked mine.
  expected.insert(expected.end(), {54, 55, 57, 83, 84, 101});
  expected.insert(expected.end(), {85, 199, 200, 238, 312, 363});
  expected.insert(expected.end(), {1, 32, 72, 73, 74, 75});
  // Track-line controllers; backgrounds and scenery; mist banks and the sea.
  expected.insert(expected.end(), {332, 333, 339, 371, 374, 377});
  expected.insert(expected.end(), {135, 139, 144, 157, 168, 177, 345, 346, 354, 362});
  expected.insert(expected.end(), {96, 178, 179, 349});
  expected.insert(expected.end(), {180, 181});  // running grells
  expected.insert(expected.end(), {257, 258, 311});  // the grell sled squadron
  expected.insert(expected.end(), {14, 15, 16});     // the headquarters' props
  // Tanks, spikes, barriers, rock towers and craters; the bike stages' extras.
  expected.insert(expected.end(), {108, 146, 147, 148, 347, 353, 379, 380});
  expected.insert(expected.end(), {39, 233, 234, 240, 259, 260});
  expected.insert(expected.end(), {149, 150, 151, 152, 153, 154});  // rocket and tank grells
  // The cave set; bunkers, power-ups and the ring respawner; turrets, generators, debris and drillbits.
  expected.insert(expected.end(), {283, 288, 289, 290, 291, 292, 293, 294, 295});
  expected.insert(expected.end(), {265, 278, 310, 378});
  expected.insert(expected.end(), {306, 307, 308, 309, 340});
  // Flyers, waypoint mines and elevator ships; gates, barriers, buildings and
  // towers; the beach, its effects and the obstacle collider.
  expected.insert(expected.end(), {264, 267, 268, 269, 270, 271, 375});
  expected.insert(expected.end(), {284, 285, 286, 287, 381});
  expected.insert(expected.end(), {296, 297, 298, 299, 300, 301, 302, 303, 304, 305});
  // The eye boss, its formation, small eyes and drop bomb.
  expected.insert(expected.end(), {40, 41, 45, 46, 47, 48, 49, 167});
  // Enemy trucks; sand worms, the asteroid, the fist rocket and the bike bombs.
  expected.insert(expected.end(), {224, 226, 227, 228});
  expected.insert(expected.end(), {9, 10, 11, 63, 64, 65, 247, 251});
  // Time-crystal carriers and the convoy managers.
  expected.insert(expected.end(), {214, 215, 216, 217, 218, 219, 220});
  expected.insert(expected.end(), {7, 8, 12, 13});  // the chase boss and its barriers
  // Turret shots and missiles, towers and track hazards.
  expected.insert(expected.end(), {0, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 196, 357, 364, 366,
                                   368});
  // The cockpit boss fight, the colossar's intro and the sword scene.
  expected.insert(expected.end(), {22, 335, 336});
  expected.insert(expected.end(), {334, 337, 338});  // the battle-machine run
  // The trovak-brannoc and wattlor-clukka fights.
  expected.insert(expected.end(), {42, 43, 44, 76, 171, 172, 173});
  expected.insert(expected.end(), {24, 25, 26, 27});  // the cockpit bosses' projectiles and smoke
  // The duels' afterimages, outlines and floating eyes; the eye monster's small
  // eyes and slime; the vexora's tail.
  expected.insert(expected.end(), {28, 29, 30, 31, 98, 99, 102, 103, 104});
  expected.insert(expected.end(), {244});  // the flying brannoc
  expected.insert(expected.end(), {132, 133, 162, 163, 164, 165, 261});  // the serrakar fight and its rocks
  // The crystal carrier, its bin and camera; model companions, the lift bridge and animated nodes.
  expected.insert(expected.end(), {136, 137, 138, 208, 348, 350, 351, 352});
  expected.insert(expected.end(), {116, 129, 327, 328, 360, 361});  // the underground base and its parts
  // The harvester walker: bodies, legs, rotors, lock-on points, shards and falling plates.
  expected.insert(expected.end(), {124, 313, 314, 315, 316, 317, 318, 319, 320, 321});
  expected.insert(expected.end(), {21, 23, 94, 95, 97});  // the cockpit duels and the cockpit boss's set-up
  expected.insert(expected.end(), {87, 88, 89, 90, 91, 92, 93});  // the coaster ride
  expected.insert(expected.end(), {106, 107, 128});                // the cameos and warps
  expected.insert(expected.end(), {56, 143});                      // the eye monster's cameo and the burning patch
  expected.insert(expected.end(), {343, 358});                     // the moonshot and the moon
  expected.insert(expected.end(), {115, 142, 356});  // the cockpit tutorial, its flourish and the mission text
  expected.insert(expected.end(), {18, 19, 243});                  // the hero select and the level-select map
  expected.insert(expected.end(), {231, 237, 355});  // the headquarters backdrop and the palace's titles
  std::sort(expected.begin(), expected.end());
  std::vector<i32> types;
  for (i32 t = -5; t < 520; ++t) {
    if (mobj_behaviour_of(t)) types.push_back(t);
  }
  EXPECT_EQ(types, expected);
}

}  // namespace
