// The objects' helper kit: checked access through indices a record or a
// script holds, the sound helpers' edges, the loop channels' release, and
// counted spawns that stop at a full pool.
#include <gtest/gtest.h>

#include <math.h>

#include "harness.h"
#include "players/players.h"
#include "sound/sound.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/object_kit.h"

namespace {

// Each test writes straight into the shared vehicle globals (object and vehicle records, camera,
// loop voices), calls one helper and checks its result or what it left behind. No frames are run,
// so effects come from the call alone. The fixture starts the harness before it resets the vehicle
// state, and resets that state again afterwards because the globals outlive a test.
class ObjectKit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    vehicle_state_init();
  }
  void TearDown() override { vehicle_state_init(); }
};

TEST_F(ObjectKit, IndicesOutsideTheirTablesReadAsZeroedRecordsAndWritesGoNowhere) {
  s_mobj[5].state = 3;
  s_trovak[4].x = 9;
  EXPECT_EQ(mobj_at(5), &s_mobj[5]);
  EXPECT_EQ(trovak_player_at(4), &s_trovak[4]);
  EXPECT_EQ(trovak_at(12), &s_trovak[12]);
  // One index below the table and two past its end. The 7 written in one pass must not show in the
  // next, whichever bad index asks.
  for (const i32 slot : {-1, 3000, 0x7FFFFFFF}) {
    mobj_t* m = mobj_at(slot);
    EXPECT_EQ(m->state, 0) << slot;
    m->state = 7;  // lands in the scratch record
    EXPECT_EQ(mobj_at(slot)->state, 0) << "cleared again at the next refusal";
  }
  EXPECT_EQ(trovak_player_at(6)->x, 0) << "a companion record is no player's";
  EXPECT_EQ(trovak_at(13)->x, 0);
  // Colour indices clamp to 0 through 5: -4 becomes 0, while 6 and 1000 become 5.
  const struct {
    i32 in, out;
  } colours[] = {{-4, 0}, {0, 0}, {3, 3}, {5, 5}, {6, 5}, {1000, 5}};
  for (const auto& c : colours) EXPECT_EQ(ss_colour_index(c.in), c.out) << c.in;
  EXPECT_TRUE(waypoint_set_valid(199));
  EXPECT_FALSE(waypoint_set_valid(200));
  EXPECT_FALSE(model_index_valid(100));
  EXPECT_TRUE(model_index_valid(0));
}

TEST_F(ObjectKit, VolumesAndFadesAtTheirEdges) {
  EXPECT_EQ(ss_linear_db(0), -96.0f);
  EXPECT_EQ(ss_linear_db(-1), -96.0f);
  EXPECT_EQ(ss_linear_db(NAN), -96.0f);
  EXPECT_EQ(ss_linear_db(1), 0.0f);
  // Amplitude to decibels is 20 * log10(v), so 0.5 gives about -6.02; zero, negative and NaN
  // inputs take the -96 floor instead.
  EXPECT_NEAR(ss_linear_db(0.5f), -6.02f, 0.01f);
  s_mcam[0].y = 1000;
  EXPECT_EQ(ss_distance_fade(0, 840), 0.0f) << "160 ahead of the camera";
  // Ahead means smaller y: 1000 - (-160) is 1160 units ahead, which fades by half. Far distances
  // stop at 1, and NaN counts as fully faded.
  EXPECT_EQ(ss_distance_fade(0, -160), 0.5f);
  EXPECT_EQ(ss_distance_fade(0, -90000), 1.0f);
  EXPECT_EQ(ss_distance_fade(0, NAN), 1.0f);
}

TEST_F(ObjectKit, ALoopChannelIsReleasedOnceAndForeignValuesAreOnlyForgotten) {
  i32 channel = ss_sound_loop_channel("sfx_kx_rewind_loop");
  ASSERT_GE(channel, SS_LOOP_CHANNEL_FIRST);
  EXPECT_NE(ss_loop_voices[channel], 0u);
  // Release overwrites the caller's variable with -1, so the index is kept to look up its voice
  // entry afterwards.
  const i32 held = channel;
  ss_loop_channel_release(&channel);
  EXPECT_EQ(channel, -1);
  EXPECT_EQ(ss_loop_voices[held], 0u);
  ss_loop_voices[3] = 77;
  i32 foreign = 3;  // the shot entry is no loop channel
  ss_loop_channel_release(&foreign);
  EXPECT_EQ(foreign, -1);
  EXPECT_EQ(ss_loop_voices[3], 77u);
  ss_loop_voices[3] = 0;
}

TEST_F(ObjectKit, TheBandAndWhichVehiclesMayBeHurt) {
  s_mcam[0].y = -1000;
  ss_draw_distance = 3000;
  const struct {
    f32 y;
    // Both ends are inclusive: with the camera at -1000 and a draw distance of 3000 the band runs
    // from -4000 to -1000. NaN is outside.
    bool in;
  } band[] = {{-1000, true}, {-999, false}, {-4000, true}, {-4001, false}, {NAN, false}};
  for (const auto& b : band) EXPECT_EQ(ss_in_band(0, b.y), b.in) << b.y;
  struct row_t {
    const char* what;
    void (*spoil)(trovak_t&);
    bool hurt;
  } rows[] = {
      {"active, no grace", [](trovak_t&) {}, true},
      {"inactive", [](trovak_t& t) { t.active = 0; }, false},
      {"in grace", [](trovak_t& t) { t.inv = 1; }, false},
      {"respawning", [](trovak_t& t) { t.respawn = 5; }, false},
  };
  for (const row_t& r : rows) {
    // A fresh record per row, so that only that row's spoiled field can stop the hurt.
    s_trovak[2] = trovak_t{};
    s_trovak[2].active = 1;
    r.spoil(s_trovak[2]);
    EXPECT_EQ(trovak_can_be_hurt(2), r.hurt) << r.what;
  }
  EXPECT_FALSE(trovak_can_be_hurt(6)) << "a companion record";
}

TEST_F(ObjectKit, AThrowSendsTheVehicleAwayWithGraceAndItsJumpHeightHalved) {
  trovak_t& t = s_trovak[1];
  t.active = 1;
  t.x = 100, t.y = 0;
  t.y_offset = 10;
  t.inv = 80;
  t.comp = 4;
  // The vehicle is 100 to the right of the point (0, 0), so the direction is (1, 0) and speed 20
  // gives vx 20. The jump height of 10 becomes mj 5 - 13 = -8.
  trovak_throw(1, 0, 0, 20, 50);
  EXPECT_NEAR(t.vx, 20, 1e-4);
  EXPECT_NEAR(t.vy, 0, 1e-4);
  EXPECT_EQ(t.jump_lock, 1);
  EXPECT_EQ(t.comp, 0);
  EXPECT_EQ(t.mj, 10 / 2 - 13);
  EXPECT_EQ(t.y_offset, 0);
  EXPECT_EQ(t.inv, 80) << "grace only ever raised";
  t.inv = 0;
  // From (100, 50) to the vehicle at (100, 0) the direction is (0, -1), so speed 10 gives vy -10.
  trovak_throw(1, 100, 50, 10, 50);
  EXPECT_NEAR(t.vy, -10, 1e-4) << "away from a point behind it";
  EXPECT_EQ(t.inv, 50);
}

// A throw that leaves the player without health destroys the vehicle at
// once: its grace comes after, so it does not shield the vehicle from its own
// throw. One with health left is only thrown.
TEST_F(ObjectKit, AThrowDestroysAVehicleWhosePlayerHasNoHealthLeft) {
  for (const f32 health : {0.0f, 30.0f}) {
    SCOPED_TRACE(health);
    vehicle_state_init();
    players_reset();
    s_players[1].joined = 1;
    s_players[1].lives = 2;
    s_players[1].health = health;
    trovak_t& t = s_trovak[1];
    t.active = 1;
    t.x = 100;
    trovak_throw(1, 0, 0, 20, 50);
    EXPECT_EQ(t.respawn, health > 0 ? 0 : TROVAK_RESPAWN_FRAMES);
    EXPECT_EQ(s_players[1].lives, health > 0 ? 2 : 1);
    EXPECT_EQ(t.inv, 50) << "its grace raised all the same";
  }
  // The fixture's teardown resets only the vehicle state, so the joined player is removed here.
  players_reset();
}

TEST_F(ObjectKit, ACountedSpawnStopsAtTheFirstFullPoolSpawn) {
  // Leaves three free slots: the first request for ten returns 3, the next 0.
  for (i32 i = 0; i < MOBJ_CAPACITY - 3; ++i) mobj_spawn(20, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(mobj_spawn_n(10, 175, 0, 0, 0, 0, 0, 0, 0, 0), 3);
  EXPECT_EQ(mobj_spawn_n(10, 175, 0, 0, 0, 0, 0, 0, 0, 0), 0);
}

}  // namespace
