// Debris and ground scars in the sandbox: pieces frozen or cleared outside
// the camera's band, the override rock keeping its spawner's throw, the
// ground line sinking at the end of a life, crystal pieces bouncing only at
// the track's sides, the desert gouge's size and its crystal shards, the
// office chunks' dust ring, damaged records, and a debris scene replayed.
#include <gtest/gtest.h>

#include <math.h>

#include "harness.h"
#include "object_sandbox.h"
#include "replay_check.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/bullets.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak.h"
#include "vehicle/vehicle_state.h"

namespace {

// These numbers go into the type field that sandbox_add fills and that live() compares. A slot's
// type can change while it runs: an OVERRIDE record reads as ROCK after its first tick.
enum : i32 {
  GOUGE = 33,
  ROAD_GOUGE = 34,
  ROCK = 35,
  CRYSTAL = 36,
  CEILING_ROCK = 37,
  OVERRIDE = 38,
  SIGN = 125,
  WAVE_ROCK = 250,
  DUST_RING = 263,
  BARREL = 266,
  SHARDS = 290,
  BUILDING = 369,
};

class Debris : public ::testing::Test {
 protected:
  // An ASSERT that fails here skips the test body, so the tests below can count on a running
  // sandbox. Tests with a table of rows enter the sandbox again for each row.
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
  }
  // Both conditions matter: a cleared slot may still hold its old type, and a slot in use may hold
  // a record of another type.
  static bool live(i32 slot, i32 type) { return s_mobj[slot].type == type && s_mobj[slot].state > 0; }
  // Forward is towards smaller y, so camera() - 200 lies 200 ahead and camera() + 1 lies just
  // behind.
  static f32 camera() { return s_mcam[0].y; }
};

TEST_F(Debris, PiecesOutsideTheBandWaitFrozenOrAreClearedByPlayerType) {
  const struct {
    const char* what;
    i32 player_type;
    f32 ahead;  // how far ahead of the camera the piece lies; negative behind
    bool frozen, cleared;
  } rows[] = {
      {"beyond the draw distance", SS_PLAYER_TROVAK, 0, true, false},
      {"600 behind, battle machines", SS_PLAYER_TROVAK, -600, false, true},
      {"600 behind, on foot", SS_PLAYER_VIGILOR, -600, false, true},
      {"200 ahead, battle machines", SS_PLAYER_TROVAK, 200, false, false},
      {"200 ahead, on foot: already 400 ahead counts as passed", SS_PLAYER_VIGILOR, 200, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    ss_player_type = row.player_type;
    // The frozen row's 0 in the table is not used. Its distance is worked out here, 300 past the
    // current draw distance, so the row holds for whatever distance the sandbox sets.
    const f32 ahead = row.frozen ? ss_draw_distance + 300 : row.ahead;
    const i32 rock = sandbox_add({.type = ROCK, .y = camera() - ahead, .z = -40});
    sandbox_run(1);
    EXPECT_EQ(!live(rock, ROCK), row.cleared);
    // One tick is enough to show a clearing, but a frozen piece has to stay untouched: 1 + 29
    // ticks, with the state, speed and height it was added with.
    if (row.frozen) {
      sandbox_run(29);
      EXPECT_EQ(s_mobj[rock].state, 1) << "no set-up outside the band";
      EXPECT_EQ(s_mobj[rock].vx, 0.0f);
      EXPECT_EQ(s_mobj[rock].z, -40.0f);
    }
  }
}

TEST_F(Debris, AnOverrideRockKeepsItsThrowAndDrawsNothingInItsFirstFrame) {
  const i32 slot = sandbox_add({.type = OVERRIDE, .x = 700, .y = camera() - 1500, .z = -60, .vx = 3, .vy = -4, .vz = -9});
  sandbox_run(1);
  const mobj_t& m = s_mobj[slot];
  // From here the slot is an ordinary rock to live() and to other code that reads its type; its
  // random spin, scale and life are set, but the given speeds stay.
  EXPECT_EQ(m.type, ROCK);
  EXPECT_EQ(m.state, 2);
  EXPECT_NE(m.vr, 0.0f) << "a random spin";
  EXPECT_EQ(m.vx, 3.0f);
  EXPECT_EQ(m.vy, -4.0f);
  EXPECT_EQ(m.vz, -9.0f);
  EXPECT_EQ(m.x, 700.0f) << "it does not move in that frame";
  EXPECT_GE(m.tx, 0.1f);
  EXPECT_LE(m.tx, 0.4f);
  EXPECT_GE(m.misc6, 240);
  EXPECT_LT(m.misc6, 360);
  sandbox_run(1);
  EXPECT_NE(m.x, 700.0f) << "a debris rock past its set-up from the next frame";
}

TEST_F(Debris, ARockBouncesBelowItsGroundLineUncorrectedAndSinksAtTheEndOfItsLife) {
  ss_player_type = SS_PLAYER_TROVAK;
  const i32 slot = sandbox_add({.type = ROCK, .x = 700, .y = camera() - 3000, .z = -40, .r = 0.5f});
  sandbox_run(1);
  // A reference into the pool, so the loop below sees the rock's new values after each tick.
  const mobj_t& m = s_mobj[slot];
  // The 0.5 given as r comes on top of a random 0.1 to 0.4, the range the override rock shows
  // above: 0.6 to 0.9.
  EXPECT_GE(m.tx, 0.6f) << "a spawner's r adds to the scale";
  EXPECT_LE(m.tx, 0.9f);
  bool below_line = false, sank = false;
  for (i32 i = 0; i < 400 && live(slot, ROCK); ++i) {
    // Height grows downwards, so a z greater than tz is below the rock's ground line, and a tz
    // above 0 is a line that has sunk under ground level.
    if (m.z > m.tz) below_line = true;
    if (m.tz > 0) sank = true;
    sandbox_run(1);
  }
  EXPECT_TRUE(below_line) << "the position is not corrected at a bounce";
  EXPECT_TRUE(sank) << "the ground line sinks in the last 255 frames";
  // Tells a loop that stopped because the rock ended from one that ran through all its 400 ticks.
  EXPECT_FALSE(live(slot, ROCK));
}

TEST_F(Debris, CrystalAndSignPiecesBounceOnlyAtTheTracksSidesWhenTheirSpawnerAllows) {
  const struct {
    const char* what;
    i32 type, health;
    f32 x;
    bool bounces;
  } rows[] = {
      {"a crystal at the left side", CRYSTAL, 1, 100, true},
      {"a crystal at the right side", CRYSTAL, 1, 1400, true},
      {"a crystal over the track", CRYSTAL, 1, 700, false},
      {"a crystal whose spawner gave health 0", CRYSTAL, 0, 100, false},
      {"a sign piece at the side", SIGN, 1, 100, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(sandbox_enter(sandbox_scene_t{}));
    // Thrown sideways at 0 while the side test reads x: keep it there.
    const i32 slot = sandbox_add({.type = row.type, .health = row.health, .x = row.x, .y = camera() - 2000});
    sandbox_run(1);
    mobj_t& m = s_mobj[slot];
    EXPECT_EQ(m.state, row.type == CRYSTAL ? 3 : 2);
    // The bounds match the lengths of the shard and turn sign frame runs, 5 and 3, which the
    // sprite test further down checks.
    EXPECT_LT(m.misc6, row.type == CRYSTAL ? 5 : 3);
    bool bounced = false;
    for (i32 i = 0; i < 60 && live(slot, row.type); ++i) {
      m.vx = 0;
      sandbox_run(1);
      // A piece that just falls through the ground has z above 0 but a positive vz. Below the
      // ground and moving up at once can only follow a bounce.
      if (m.z > 0 && m.vz < 0) bounced = true;
    }
    EXPECT_EQ(bounced, row.bounces);
  }
}

TEST_F(Debris, PiecesEndByAgeAndTheSimplerRocksByTheirOwnGravity) {
  // Far ahead, so that only their age ends them.
  const i32 ceiling = sandbox_add({.type = CEILING_ROCK, .x = 700, .y = camera() - 10000, .z = -300});
  const i32 wave = sandbox_add({.type = WAVE_ROCK, .x = 700, .y = camera() - 10000});
  const i32 crystal = sandbox_add({.type = CRYSTAL, .x = 700, .y = camera() - 10000});
  sandbox_run(1);
  EXPECT_GE(s_mobj[ceiling].vz, 0.75f) << "it starts falling";
  EXPECT_LT(s_mobj[wave].vz, -40.0f) << "flung up and rising on";
  sandbox_run(10);
  // Ten ticks at more than 40 up come to over 400, so a speed that died away quickly would fail
  // here.
  EXPECT_LT(s_mobj[wave].z, -400.0f);
  // 1 + 10 + 169 makes 180 ticks, the last one at which all three must still be there; the single
  // tick after it must end them.
  sandbox_run(169);
  for (i32 slot : {ceiling, wave, crystal}) EXPECT_TRUE(s_mobj[slot].state > 0) << slot;
  sandbox_run(1);
  for (i32 slot : {ceiling, wave, crystal}) EXPECT_FALSE(s_mobj[slot].state > 0) << "past 180 frames: " << slot;
}

TEST_F(Debris, ADesertGougeGrowsWithItsRAndSproutsCrystalShardsOnTheCrystalDesert) {
  const i32 plain = sandbox_add({.type = GOUGE, .x = 700, .y = camera() - 1500});
  const i32 doubled = sandbox_add({.type = GOUGE, .x = 700, .y = camera() - 1500, .r = 2});
  sandbox_run(1);
  // In a gouge vx and vy hold its size, not a speed. An r of 0 gives the plain width of 420 to
  // 540, and an r of 2 gives twice that, 840 to 1080.
  EXPECT_GE(s_mobj[plain].vx, 420.0f);
  EXPECT_LE(s_mobj[plain].vx, 540.0f);
  EXPECT_GE(s_mobj[doubled].vx, 840.0f);
  EXPECT_LE(s_mobj[doubled].vx, 1080.0f);
  EXPECT_GE(s_mobj[doubled].vy, 180.0f);
  EXPECT_LE(s_mobj[doubled].vy, 240.0f);
  EXPECT_EQ(sandbox_count(sandbox_record().spawns, SHARDS), 0) << "shards only on the crystal desert";

  // The level changes under the two gouges already placed, so from now on they can sprout as well
  // as the new one.
  ss_level_index = 17;
  const i32 crater = sandbox_add({.type = GOUGE, .x = 700, .y = camera() - 1500, .r = 2});
  sandbox_run(1);
  const mobj_t& g = s_mobj[crater];
  i32 shards = 0;
  for (const mobj_t& m : s_mobj) {
    if (m.state <= 0 || m.type != SHARDS) continue;
    ++shards;
    EXPECT_EQ(m.health, 1);
    // A shard that has run its first frame flies with speeds of its own: one step of at most 20 each way.
    EXPECT_LE(fabsf(m.x - g.x), g.vx / 2 + 20);
    EXPECT_LE(fabsf(m.y - g.y), 5.0f + 20);
  }
  EXPECT_EQ(shards, 5);
  sandbox_run(400);
  // The spawn record adds up over the whole run, so the five from the set-up are taken off.
  const i32 more = sandbox_count(sandbox_record().spawns, SHARDS) - 5;
  // All three gouges sprout now, each with one chance in two every 20 frames.
  EXPECT_GT(more, 0);
  // 400 ticks hold 20 chances at one every 20, and one more is allowed for where the count starts:
  // 21 for each of the three gouges, 63 in all.
  EXPECT_LE(more, 3 * 21);
}

TEST_F(Debris, GougesLeaveOnceTheCameraHasPassedThem) {
  const i32 gouge = sandbox_add({.type = GOUGE, .y = camera() - 1});
  const i32 road = sandbox_add({.type = ROAD_GOUGE, .y = camera() - 1});
  sandbox_run(1);
  EXPECT_TRUE(live(gouge, GOUGE));
  EXPECT_TRUE(live(road, ROAD_GOUGE));
  // The camera is read again, so the gouges end up 1 behind it even if the first tick moved it.
  s_mobj[gouge].y = camera() + 1;
  s_mobj[road].y = camera() + 1;
  sandbox_run(1);
  EXPECT_FALSE(live(gouge, GOUGE));
  EXPECT_FALSE(live(road, ROAD_GOUGE));
}

TEST_F(Debris, BuildingChunksRaiseADustRingAndBarrelScrapsKeepTheirPiece) {
  const i32 chunk = sandbox_add({.type = BUILDING, .x = 700, .y = camera() - 1500});
  const i32 scrap = sandbox_add({.type = BARREL, .x = 700, .y = camera() - 1500, .tx = 1.0f});
  sandbox_run(1);
  EXPECT_LT(s_mobj[chunk].misc3, 5);
  // The ring lives one frame, within the tick: its puffs show it, thrown at 8 to 15 across the track, times 1.5.
  f32 fastest = 0;
  i32 puffs = 0;
  for (const bullet_t& b : s_bullets) {
    if (b.state <= 0 || b.type != BULLET_DUST_DRAG) continue;
    ++puffs;
    fastest = fmaxf(fastest, fabsf(b.vx));
  }
  EXPECT_EQ(puffs, 32) << "one ring";
  // The slowest throw is 8 times 1.5, or 12, with a tenth allowed for what drag takes off in the
  // tick; the fastest, 15 times 1.5, is 22.5 and stays under 24.
  EXPECT_GE(fastest, 12.0f * 0.9f);
  EXPECT_LT(fastest, 24.0f);
  EXPECT_GE(s_mobj[scrap].tx, 0.95f) << "the spawner's scale varied";
  EXPECT_LE(s_mobj[scrap].tx, 1.05f);
  const i32 piece = s_mobj[scrap].misc8;
  sandbox_run(20);
  // The piece is picked at the set-up and not again in later ticks.
  EXPECT_EQ(s_mobj[scrap].misc8, piece);
}

TEST_F(Debris, TheirSpritesAndFrameRunsAreInTheModesBank) {
  const struct {
    const char* first;
    const char* last;
    i32 frames;
  } runs[] = {{"Tesk/Murla/b_debri_1", "Tesk/Murla/b_debri_1_f4", 4},
              {"props/office_chunk_01", "props/office_chunk_01_f5", 5},
              {"crystal/shard_01", "crystal/shard_01_f5", 5},
              {"backgrounds/turn_sign", "backgrounds/turn_sign_f3", 3}};
  for (const auto& run : runs) {
    ASSERT_GE(ss_bank_sprite(run.first, 0), 0) << run.first;
    // Frames are reached by their offset from the first, so a run has to lie in the bank without
    // gaps and in order: offset 3 from b_debri_1 must be the sprite named b_debri_1_f4.
    EXPECT_EQ(ss_bank_sprite(run.first, run.frames - 1), (i32)sprite_bank_find(ss_sprite_bank, run.last)) << run.first;
  }
  for (const char* name : {"selvaine/small_rock", "Tesk/Murla/c_rock_1", "small_rock", "small_rock_tg",
                           "backgrounds/desert_crater", "backgrounds/desert_trail", "backgrounds/desert_07",
                           "road_gouge_03", "road_gouge_04", "road_gouge_05", "road_gouge_06"}) {
    EXPECT_NE(sprite_bank_find(ss_sprite_bank, name), SPRITE_INDEX_NONE) << name;
  }
}

TEST_F(Debris, DamagedRecordsRunWithoutAFault) {
  for (i32 type : {GOUGE, ROAD_GOUGE, ROCK, CRYSTAL, CEILING_ROCK, OVERRIDE, SIGN, WAVE_ROCK, BARREL, BUILDING}) {
    const i32 slot = sandbox_add({.type = type, .x = 700, .y = camera() - 1500});
    // The set-up runs before the damage, or it could write over the bad values. The override rock
    // is already a ROCK by the time its fields are spoilt.
    sandbox_run(1);
    mobj_t& m = s_mobj[slot];
    m.misc3 = 1000000;
    m.misc5 = -1000000;
    m.misc6 = 1000000;
    m.misc8 = 0x7FFFFFFF;
  }
  sandbox_run(120);
  SUCCEED();
}

TEST_F(Debris, ADebrisSceneReplaysAndSavesToTheSameBytes) {
  // Batches come at ticks 0 to 520, 14 in all, and the replay's 600 ticks leave the last one 80 to
  // play out.
  for (u32 t = 0; t < 560; t += 40) {
    sandbox_at(t, [] {
      // The camera is read when the batch is added, not when it is scheduled, so the pieces land
      // ahead of wherever it is by then.
      for (i32 i = 0; i < 12; ++i) sandbox_add({.type = ROCK, .x = 600.0f + 10 * i, .y = camera() - 2500, .z = -40});
      sandbox_add({.type = BUILDING, .x = 500, .y = camera() - 2000});
      sandbox_add({.type = CRYSTAL, .health = 1, .x = 100, .y = camera() - 2000});
      sandbox_add({.type = GOUGE, .x = 700, .y = camera() - 2000});
    });
  }
  replay_check(600, sandbox_play);
  // Without random draws the replay would say nothing about whether the random state is restored.
  EXPECT_GT(sandbox_record().random_draws, 0u);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
