// Damage, lives and respawn of the vehicles: hits in front of and behind the
// camera's line, an emptying hit, lives running out, destruction in and out of
// grace, the pink machine's landings, the boss level's debris column and
// slots that objects may hand over unchecked.
#include <vector>

#include "hud/hud_state.h"
#include "projectile_fixture.h"
#include "sound/sound.h"
#include "vehicle/mobj.h"
#include "vehicle/trovak_damage.h"

namespace {

// Calls the damage functions straight on vehicle slot 0 and reads back the global records they
// change: the player, the vehicle, the objects and the bullets. The functions form a chain that
// the tests take apart: a hit lowers health and leaves an effect object, a separate destroy call
// starts the respawn and takes a life, and the life count decides whether the player is out. SetUp
// gives player 0 full health and two lives once per test, so tests that loop over rows put back by
// hand whatever an earlier row may have changed. The static helpers count or find entries whose
// state is not 0.
class VehicleDamage : public Projectiles {
 protected:
  void SetUp() override {
    Projectiles::SetUp();
    s_players[0].joined = 1;
    s_players[0].health = 100;
    s_players[0].lives = 2;
  }
  // An entry with state 0 is free and is skipped, so a type left behind in it does not count.
  static i32 count_type(i32 type) {
    i32 n = 0;
    for (const mobj_t& o : s_mobj) n += o.state != 0 && o.type == type;
    return n;
  }
  static i32 columns() {
    i32 n = 0;
    for (const bullet_t& b : s_bullets) n += b.state != 0 && b.type == BULLET_COLUMN_TINTED;
    return n;
  }
  // Returns the lowest live index, or -1 when there is none, so a caller must know that the object
  // exists before indexing with the result.
  static i32 first_of(i32 type) {
    for (i32 k = 0; k < MOBJ_CAPACITY; ++k) {
      if (s_mobj[k].state != 0 && s_mobj[k].type == type) return k;
    }
    return -1;
  }
};

// Ahead means a smaller y. The limit includes 150 itself: -149 is ignored and -150 counts. A z
// above 0 is down and takes no hit, while a negative z such as -30 still does.
TEST_F(VehicleDamage, AHitCountsOnlyFrom150AheadOfTheCameraAndOnlyWhileUp) {
  const struct {
    f32 y, z;
    bool counts;
  } cases[] = {{-149, 0, false}, {-150, 0, true}, {-400, 0, true}, {-400, 1, false}, {-400, -30, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    SCOPED_TRACE(c.z);
    mobj_clear_all();
    s_players[0].health = 100;
    s_players[0].hits_taken_total = 0;
    s_players[0].stats_level.streak = 5;
    // A row that counts leaves 50 frames of grace, so inv must go back to 0 for a later ignored
    // row to find 0.
    s_trovak[0].y = c.y, s_trovak[0].z = c.z, s_trovak[0].inv = 0;
    trovak_hurt(0, 10);
    EXPECT_EQ(s_players[0].health, c.counts ? 90.0f : 100.0f);
    EXPECT_EQ(s_players[0].hits_taken_total, c.counts ? 1u : 0u);
    EXPECT_EQ(s_players[0].stats_level.streak, c.counts ? 0u : 5u);
    EXPECT_EQ(s_trovak[0].inv, c.counts ? 50 : 0) << "grace while health remains";
    EXPECT_EQ(count_type(MOBJ_TYPE_TROVAK_DAMAGE_FX), c.counts ? 1 : 0);
  }
  // The last row is one that counts, so its effect object is still live here.
  EXPECT_EQ(s_mobj[first_of(MOBJ_TYPE_TROVAK_DAMAGE_FX)].health, 0) << "the damage object names slot 0";
}

TEST_F(VehicleDamage, AnEmptyingHitExplodesWithoutGraceAndTheNextDestroyCostsALife) {
  ASSERT_NE(sound_find("vo_team_fail_red"), nullptr);
  s_trovak[0].vx = 3, s_trovak[0].vy = -5;
  // 150 points against 100 health must stop at 0, not go on to -50.
  trovak_hurt(0, 150);
  EXPECT_EQ(s_players[0].health, 0.0f);
  EXPECT_EQ(s_trovak[0].inv, 0);
  EXPECT_EQ(count_type(MOBJ_TYPE_TROVAK_DAMAGE_FX), 0);
  const i32 blast = first_of(MOBJ_TYPE_TROVAK_EXPLODE);
  ASSERT_GE(blast, 0);
  EXPECT_EQ(s_mobj[blast].y, -300.0f);
  EXPECT_EQ(s_mobj[blast].vx, 3.0f);
  EXPECT_EQ(s_mobj[blast].vy, -5.0f);
  EXPECT_EQ(s_trovak[0].respawn, 0) << "the hit itself destroys nothing";

  // Emptied here so that the count of 1 below comes from the destroy alone, not from the hit
  // before it.
  s_rumble_queue.count = 0;
  trovak_destroy(0);
  EXPECT_EQ(s_trovak[0].respawn, 300);
  EXPECT_EQ(s_trovak[0].z, 10000.0f);
  EXPECT_EQ(s_players[0].lives, 1);
  EXPECT_EQ(s_hud.lives_flash[0], 180);
  EXPECT_EQ(s_rumble_queue.count, 1u) << "preset 6 on the player's pad";
  // The explosion of the emptying hit is still live, and the destroy adds a second one.
  EXPECT_EQ(count_type(MOBJ_TYPE_TROVAK_EXPLODE), 2);
}

TEST_F(VehicleDamage, OtherPlayerTypesLoseHealthButGetNoGraceVoiceOrEffect) {
  for (i32 type : {0, 5, 6}) {
    SCOPED_TRACE(type);
    mobj_clear_all();
    ss_player_type = type;
    s_players[0].health = 100;
    // The damage equals the health exactly, so health reaches 0 and these types would show an
    // explosion if they had one.
    trovak_hurt(0, 100);
    EXPECT_EQ(s_players[0].health, 0.0f);
    EXPECT_EQ(s_trovak[0].inv, 0);
    EXPECT_EQ(ss_live_count + count_type(MOBJ_TYPE_TROVAK_EXPLODE) + count_type(MOBJ_TYPE_TROVAK_DAMAGE_FX), 0);
  }
}

// The count goes down by one and is then held between 0 and 2: 5 becomes 4 and ends at 2, -3 ends
// at 0. Spending the last life (1 to 0) does not put the player out; losing one with none left
// does. The death is counted in either case.
TEST_F(VehicleDamage, LivesRunOutAtZeroAndNeverLeaveZeroToTwo) {
  const struct {
    i32 lives, after;
    bool out;
  } cases[] = {{2, 1, false}, {1, 0, false}, {0, 0, true}, {5, 2, false}, {-3, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lives);
    s_players[0].lives = c.lives;
    s_players[0].out = 0;
    s_players[0].stats_stage.deaths = 0;
    // A row that puts the player out clears this, so it is set again for the next row.
    s_trovak[0].active = 1;
    trovak_lose_life(0);
    EXPECT_EQ(s_players[0].lives, c.after);
    EXPECT_EQ(s_players[0].out, c.out ? 1 : 0);
    EXPECT_EQ(s_trovak[0].active, c.out ? 0 : 1);
    EXPECT_EQ(s_players[0].stats_stage.deaths, 1u);
  }
}

// The first three rows each set a single condition that stops the destroy. With z at 5 the vehicle
// still explodes, but the two lives stay.
TEST_F(VehicleDamage, DestroyDoesNothingInGraceRespawningOrOutAndCostsNoLifeWhenDown) {
  const struct {
    const char* what;
    i32 inv, respawn;
    u8 out;
    f32 z;
    i32 blasts, lives;
  } cases[] = {{"grace", 20, 0, 0, 0, 0, 2},
               {"respawning", 0, 10, 0, 0, 0, 2},
               {"out", 0, 0, 1, 0, 0, 2},
               {"down", 0, 0, 0, 5, 1, 2},
               {"up", 0, 0, 0, 0, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mobj_clear_all();
    s_players[0].lives = 2;
    s_players[0].out = c.out;
    // All three are written for each row, because a destroy that goes through leaves a respawn
    // count and a raised z that would change the next row's result.
    s_trovak[0].inv = c.inv, s_trovak[0].respawn = c.respawn, s_trovak[0].z = c.z;
    trovak_destroy(0);
    EXPECT_EQ(count_type(MOBJ_TYPE_TROVAK_EXPLODE), c.blasts);
    EXPECT_EQ(s_players[0].lives, c.lives);
  }
}

TEST_F(VehicleDamage, HitFlashWaitsForStunAndGrace) {
  // The three values after the slot arrive as the flash's x, vx and vy.
  trovak_spawn_hit(0, 12, 34, 56);
  const i32 flash = first_of(MOBJ_TYPE_TROVAK_HIT);
  ASSERT_GE(flash, 0);
  EXPECT_EQ(s_mobj[flash].r, 0.0f);
  EXPECT_EQ(s_mobj[flash].x, 12.0f);
  EXPECT_EQ(s_mobj[flash].vx, 34.0f);
  EXPECT_EQ(s_mobj[flash].vy, 56.0f);
  mobj_clear_all();
  s_trovak[0].inv = 1;
  trovak_spawn_hit(0, 1, 2, 3);
  // Grace is cleared as stun is set, so each of the two calls is held back by one condition alone;
  // the single count below covers both.
  s_trovak[0].inv = 0, s_trovak[0].hit_stun = 1;
  trovak_spawn_hit(0, 1, 2, 3);
  EXPECT_EQ(count_type(MOBJ_TYPE_TROVAK_HIT), 0);
}

// For type 3 the strength comes from mj: 14 raises no ring, 15 the first and 30 two. Type 0 gets
// the full two rings and a comp of 7 even with mj at 0.
TEST_F(VehicleDamage, LandingsRaiseDustByHeightForThePinkMachine) {
  const struct {
    i32 colour;
    f32 mj;
    i32 rings, comp;
  } cases[] = {{3, 14, 0, 4}, {3, 15, 1, 5}, {3, 30, 2, 7}, {0, 0, 2, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mj);
    SCOPED_TRACE(c.colour);
    mobj_clear_all();
    s_trovak[0].type = c.colour, s_trovak[0].mj = c.mj;
    trovak_obstacle_impact(0);
    EXPECT_EQ(count_type(MOBJ_TYPE_RING_OF_DUST), c.rings);
    EXPECT_EQ(s_trovak[0].comp, c.comp);
    // The other row starts with mj at 0, so checking it there would show nothing.
    if (c.colour == 3) {
      EXPECT_EQ(s_trovak[0].mj, 0.0f);
    }
  }
  // Objects are cleared at the start of a row only, so the rings of the last row are still there.
  const i32 first = first_of(MOBJ_TYPE_RING_OF_DUST);
  EXPECT_EQ(s_mobj[first].vx, 8.0f);
  EXPECT_EQ(s_mobj[first].vy, 0.97f);
}

// Near means y below the stop line plus 300, here -500 + 300 = -200. So -300 raises the column in
// place of the dust, and -199 gets the usual two rings.
TEST_F(VehicleDamage, TheBossLevelRaisesADebrisColumnNearItsStopLine) {
  ss_level_index = 21;
  ss_y_stop = -500;
  for (const f32 y : {-300.0f, -199.0f}) {
    SCOPED_TRACE(y);
    mobj_clear_all();
    // The column is a bullet, not an object, so it is measured as a difference from the count
    // before the landing.
    const i32 columns_before = columns();
    s_trovak[0].y = y;
    const u32 before = s_game.rng_state;
    trovak_obstacle_impact(0);
    const bool near = y < ss_y_stop + 300;
    EXPECT_EQ(count_type(MOBJ_TYPE_RING_OF_DUST), near ? 0 : 2);
    EXPECT_EQ(columns() - columns_before, near ? 1 : 0);
    // Rewinding the generator lets the test draw the same two numbers as the landing did. Their
    // order matters: the first sets vz, from 12 to 42, and the second sets x, within 40 of the
    // vehicle.
    s_game.rng_state = before;
    if (!near) continue;
    const f32 r1 = game_randf(), r2 = game_randf();
    for (const bullet_t& b : s_bullets) {
      if (b.state == 0 || b.type != BULLET_COLUMN_TINTED) continue;
      EXPECT_EQ(b.x, s_trovak[0].x - 40 + 80 * r2);
      EXPECT_EQ(b.vz, 12 + 30 * r1);
    }
  }
}

// The slots are the nearest ones outside each end and one so large that scaling it to a byte
// offset overflows 32 bits. Comparing the whole state also shows a stray write into a neighbouring
// record.
TEST_F(VehicleDamage, ASlotOutsideZeroToFiveTouchesNothing) {
  const std::vector<u8> before = harness_state_bytes();
  testing::internal::CaptureStderr();
  for (i32 slot : {-1, 6, 1 << 30}) {
    trovak_hurt(slot, 50);
    trovak_lose_life(slot);
    trovak_destroy(slot);
    trovak_spawn_hit(slot, 1, 2, 3);
    trovak_obstacle_impact(slot);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("vehicle slot -1 ignored"), std::string::npos) << log;
  EXPECT_EQ(harness_state_bytes(), before);
}

}  // namespace
