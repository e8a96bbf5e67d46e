// The scenery the program builds for the forest and the two city levels: one
// random state building the same lists twice, the cross streets left empty,
// the forced overpasses and ramps of the first city, and the forest streaming
// past a moving camera in mode 18, replayed and saved, loaded and saved.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "core/hash.h"
#include "draw/draw_lookup.h"
#include "game_common/fx_trunc.h"
#include "harness.h"
#include "players/players.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "vehicle/level_start.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

// Builds levels 0, 1 and 4 through super_scaler_start_level and checks what lands in the scenery
// lists and in s_mobj, by hash, by sprite and by object count. All of it is shared global state,
// so the fixture initialises it before and after a test, and a test that needs a clean second
// build calls scenery_init itself. The last test enters the forest through the game mode instead
// and runs real ticks, since parking and activation happen only as the camera moves.
i32 bank_sprite(const char* name) { return (i32)sprite_bank_find(ss_sprite_bank, name); }

// Every live record of both lists, field by field, into one hash.
u32 scenery_hash(u32* count) {
  // Each call hashes on from the last value, so the order of the live records counts, while free
  // slots between them do not. The fields are copied into plain arrays, which leaves padding and
  // unlisted fields out.
  u32 h = 0;
  *count = 0;
  auto add = [&](const msprite_t& m) {
    if (m.state == 0) return;
    ++*count;
    const f32 f[] = {m.r, m.x, m.y, m.z, m.rx, m.ry, m.w, m.h, m.depthmod};
    const i32 w[] = {m.lifecycle, m.bank, m.sprite, m.effect, m.hflip, m.vflip, (i32)m.color};
    h = hash_bytes(h, f, sizeof f);
    h = hash_bytes(h, w, sizeof w);
  };
  for (const msprite_t& m : s_msprite_active) add(m);
  for (const msprite_t& m : s_msprite_inactive) add(m);
  return h;
}

// Walks both lists, so a check holds wherever parking has put a record. An ASSERT inside f leaves
// only that one call; the walk goes on with the next record.
template <typename F>
void each_record(F f) {
  for (const msprite_t& m : s_msprite_active) {
    if (m.state) f(m);
  }
  for (const msprite_t& m : s_msprite_inactive) {
    if (m.state) f(m);
  }
}

i32 count_type(i32 type) {
  i32 n = 0;
  // Only states above 0 count as live; a negative state is left out like a free slot.
  for (const mobj_t& m : s_mobj) n += m.state > 0 && m.type == type;
  return n;
}

class VehicleBuiltinLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    vehicle_state_init();
    scenery_init();
    players_reset();
    s_players[0].joined = 1;
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  }
  void TearDown() override {
    vehicle_state_init();
    scenery_init();
    players_reset();
  }
};

TEST_F(VehicleBuiltinLevels, OneRandomStateBuildsTheSameLevelTwice) {
  for (i32 level : {0, 1, 4}) {
    SCOPED_TRACE(level);
    s_game.rng_state = 0x1234567u + (u32)level;
    super_scaler_start_level(level);
    u32 n1 = 0;
    const u32 first = scenery_hash(&n1);
    const u32 rng_after = s_game.rng_state;
    // Copied because the second build overwrites s_mobj. The later memcmp takes in every byte,
    // free slots included.
    const std::vector<u8> objects((const u8*)s_mobj, (const u8*)s_mobj + sizeof s_mobj);
    // A floor on the count keeps the hash comparison from passing on two empty lists, which would
    // both hash to 0.
    EXPECT_GT(n1, level == 0 ? 20000u : 15000u);
    scenery_init();
    s_game.rng_state = 0x1234567u + (u32)level;
    super_scaler_start_level(level);
    u32 n2 = 0;
    EXPECT_EQ(scenery_hash(&n2), first);
    EXPECT_EQ(n2, n1);
    // The same end state shows that the second build also left the random sequence at the same
    // point.
    EXPECT_EQ(s_game.rng_state, rng_after);
    EXPECT_EQ(memcmp(objects.data(), s_mobj, sizeof s_mobj), 0);
    s_game.rng_state = 0x7654321u;
    scenery_init();
    super_scaler_start_level(level);
    u32 n3 = 0;
    EXPECT_NE(scenery_hash(&n3), first) << "another state builds another level";
  }
}

TEST_F(VehicleBuiltinLevels, TheForestStartsAtItsFixedRowWithTheStreamAndTheBackground) {
  super_scaler_start_level(0);
  EXPECT_EQ(ss_draw_distance, 4000.0f);
  EXPECT_EQ(s_trovak[0].x, 800.0f);
  EXPECT_EQ(s_mcam[0].y, 5200.0f);
  EXPECT_EQ(s_mcam[0].z, -80.0f);
  EXPECT_EQ(ss_background_sprite, bank_sprite("backgrounds/forest_02"));
  // A negative index on both sides would satisfy the comparison above, so the index itself is
  // checked too.
  EXPECT_GE(ss_background_sprite, 0);
  // Half of 4000 is 2000, and 2000 / 40 gives the 50.
  EXPECT_EQ(count_type(2), 50) << "the stream's objects every 40 units over half the draw distance";
  EXPECT_EQ(ss_player_type, 0);
  EXPECT_EQ(ss_go_prompt_state, 1);
  // The path runs along its centre line: every piece of it sits there.
  const i32 path = bank_sprite("backgrounds/forest_09");
  i32 pieces = 0;
  each_record([&](const msprite_t& m) {
    if (m.sprite != path) return;
    ++pieces;
    // The offset from the centre in tens of units: a piece 19 beyond it gives 1.9, inside the
    // range of 1.8 to 2.0.
    const f32 s = (m.x - ss_forest_path_center(m.y)) / 10;
    ASSERT_GE(s, 1.8f - 1e-3f);
    ASSERT_LE(s, 2.0f + 1e-3f);
  });
  // Exactly 5254 pieces. Without a count the walk would also pass if no record carried the path's
  // sprite.
  EXPECT_EQ(pieces, 21016 / 4);
}

TEST_F(VehicleBuiltinLevels, TheCitysCrossStreetsHoldOnlyTheCrossingPiece) {
  for (i32 level : {1, 4}) {
    SCOPED_TRACE(level);
    super_scaler_start_level(level);
    EXPECT_EQ(ss_draw_distance, 6000.0f);
    EXPECT_EQ(ss_xlimit_max, 431.0f);
    EXPECT_EQ(ss_loopback_init, 0);
    EXPECT_EQ(ss_player_type, 5);
    const i32 crossing = bank_sprite("backgrounds/city_04");
    // Landmark and overpass each take two neighbouring sprites, the index and the one after it.
    // They may stand in any row, so they are neither checked nor counted.
    const i32 landmark = bank_sprite("backgrounds/city_33"), overpass = bank_sprite("backgrounds/city_31");
    ASSERT_GE(crossing, 0);
    i32 crossings = 0, others = 0;
    each_record([&](const msprite_t& m) {
      // Rows are 390 deep and every fifth is a cross street: y 2000 falls in row 5, and 5 % 5 is
      // 0, while y 800 falls in row 2.
      const bool in_crossing = fx_trunc(m.y / 390) % 5 == 0;
      if (m.sprite == crossing) {
        ++crossings;
        ASSERT_TRUE(in_crossing) << m.y;
      } else if (m.sprite != landmark && m.sprite != landmark + 1 && m.sprite != overpass &&
                 m.sprite != overpass + 1) {
        ++others;
        ASSERT_FALSE(in_crossing) << m.sprite << " at " << m.y;
      }
    });
    EXPECT_GT(crossings, 100);
    EXPECT_GT(others, 10000);
  }
}

TEST_F(VehicleBuiltinLevels, TheFirstCityAlwaysHasOverpassesWithRamps) {
  for (u32 seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    // The unsigned product wraps, and as the multiplier is odd, the twelve seeds give twelve
    // different states.
    s_game.rng_state = seed * 2654435761u;
    scenery_init();
    super_scaler_start_level(1);
    const i32 ramps = count_type(57), guards = count_type(181);
    EXPECT_GE(ramps, 2) << "under both chosen landmarks";
    // An overpass brings 16 guards, so the divisions below lose nothing: 48 guards are 3
    // overpasses, which allow at most 3 ramps.
    EXPECT_EQ(guards % 16, 0);
    EXPECT_GE(guards / 16, 2) << "two distinct forced overpasses at least";
    EXPECT_GE(guards / 16, ramps);
    EXPECT_EQ(count_type(7), 1) << "the opening fly-over";
    EXPECT_EQ(ss_freeze, 1);
    EXPECT_EQ(memcmp(&s_mcam[7], &s_mcam[0], sizeof(mcam_t)), 0);
  }
}

TEST(VehicleForest, TheForestStreamsPastAMovingCameraReplaysAndSavesLoadAndSavesTheSameBytes) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  vehicle_state_init();
  scenery_init();
  players_reset();
  s_players[0].joined = 1;
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  game_set_mode(GAME_MODE_VEHICLE, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(super_scaler_current_level(), 0);
  auto save_load_save = [](const char* when) {
    const std::vector<u8> first = harness_state_bytes();
    // The bytes are loaded over the very state they came from, so the comparison catches a load
    // that changes a value.
    ASSERT_TRUE(harness_state_load(first)) << when;
    EXPECT_EQ(harness_state_bytes(), first) << when;
  };
  save_load_save("at 0");

  // Parking: the level start stores the whole forest into the active list;
  // the passes park what lies beyond the band the camera sees.
  auto active_where = [](bool (*keep)(f32)) {
    i32 n = 0;
    for (const msprite_t& m : s_msprite_active) n += m.state && m.lifecycle == 0 && keep(m.y);
    return n;
  };
  // The run ends with the camera at 5200 - 600 * 8 = 400, and it sees 4000 ahead, to -3600. Far
  // means beyond -4600; the band below stops at -3100, clear of the edge where records change
  // lists.
  auto far_ahead_of_end = [](f32 y) { return y < 400 - 4000 - 1000.0f; };
  auto band_at_end = [](f32 y) { return y > 400 - 4000 + 500.0f && y < 400.0f; };
  const i32 far_at_start = active_where(far_ahead_of_end);
  EXPECT_GT(far_at_start, 10000);
  // The hero on foot stays 140 ahead of the camera, so the camera's follow
  // keeps the track the test gives it.
  auto run = [](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      // The step is relative to the camera's present place and ignores t, so a stretch started
      // from any frame carries on the same track.
      s_mcam[0].y -= 8;
      s_trovak[0].y = s_mcam[0].y - 140;
      harness_ticks(1);
    }
  };
  replay_check(600, run);
  save_load_save("at 600");
  EXPECT_LT(active_where(far_ahead_of_end), far_at_start / 10) << "parked while far ahead";
  EXPECT_GT(ss_msprite_inactive_total, 10000);
  // Activation: what the camera came near is active again, the stretch it sees whole.
  i32 band = 0;
  each_record([&](const msprite_t& m) { band += m.lifecycle == 0 && band_at_end(m.y); });
  EXPECT_GT(band, 1000);
  // The band was counted over both lists, so equality means that nothing in it is still parked.
  EXPECT_EQ(active_where(band_at_end), band);
  EXPECT_GT(ss_msprite_drawn, 100);
}

}  // namespace
