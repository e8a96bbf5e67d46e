// The serrakar fight in the sandbox: the spawn through the set-up, the
// fly-over and the shield cycles to one next-level request, the warrior's
// teleports, the damage of a hit, the rocks' warrior on the hidden-warrior
// beach, the state the fight streams, and damaged slots and values.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "harness.h"
#include "input/input.h"
#include "object_sandbox.h"
#include "players/players.h"
#include "replay_check.h"
#include "state/stage_flow.h"
#include "vehicle/bullets.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_state.h"

namespace {

enum : i32 {
  SPAWN = 164,
  MACHINE = 163,
  ROCK = 261,
  FINGER_MISSILE = 162,
  TAIL_BLAST = 165,
  TREE = 297,
  TARGET = 376,
  ATTACK_LASER = 6,
  ATTACK_MISSILES = 7,
  ATTACK_WEAKENED = 8,
};

class SerrakarFight : public SandboxTest {
 protected:
  void TearDown() override { s_player_count = 0; }
  static void fight(i32 vehicles = 1, i32 level = 21) {
    sandbox_scene_t scene;
    scene.level = level;
    scene.vehicles = vehicles;
    scene.draw_distance = 6000;
    EXPECT_TRUE(sandbox_enter(scene));
    s_player_count = (u32)vehicles;
    sandbox_add({.type = SPAWN, .x = 1100, .y = 22000, .tx = 1100, .ty = 22000, .tz = -300});
  }
  static mobj_t& machine() {
    static mobj_t gone;
    const i32 slot = find(MACHINE);
    gone = mobj_t{};
    return slot >= 0 ? s_mobj[slot] : gone;
  }
  // The rock that carries the warrior (rock index 0..5), -1 none.
  static i32 warrior_rock() {
    i32 at = -1;
    for (i32 k = 0; k < 6; ++k) {
      const i32 slot = ss_part_health[k];
      if (slot >= 0 && slot < MOBJ_CAPACITY && live(slot, ROCK) && s_mobj[slot].vx != 0) at = k;
    }
    return at;
  }
  static void keep_players_in() {
    for (i32 p = 0; p < (i32)s_player_count; ++p) {
      if (s_trovak[p].active) s_trovak[p].inv = 10;
      player_set_lives(p, 2);
    }
  }
  static void step() {
    keep_players_in();
    sandbox_run(1);
  }
  static bool shield_up() { return machine().vr > 0 && machine().tr <= 0; }
  // A plain shot resting on the warrior once he stands on his rock; false while he cannot be hit.
  static bool shoot_warrior() {
    const i32 k = warrior_rock();
    if (k < 0 || !shield_up() || machine().state != 4) return false;
    const mobj_t& r = s_mobj[ss_part_health[k]];
    if (r.misc6 != 0 || r.ty == 0) return false;
    sandbox_shot(0, r.tx, r.ty, r.tz + 120);
    return true;
  }
  static void shoot_machine(i32 filter = 0, i32 power = 0) {
    const mobj_t& m = machine();
    if (filter == 23) {
      sandbox_shot(23, m.x, m.y, m.z - 400, find(MACHINE));
    } else {
      bullet_fire(BULLET_SHOT, 0, m.x, m.y, m.z - 300, 0, 0, 0, (f32)power, 0);
    }
  }
  // Player 0 aims as a player watching the screen: the arrow keys bring the
  // crosshair (under the vehicle, as high as up and down raised it) onto the
  // warrior while he stands under his shield, else onto the machine.
  static void aim_with_the_keys() {
    static u32 side, height;
    const auto hold = [](u32& held, u32 want) {
      if (want == held) return;
      if (held != 0) harness_key(held, false);
      if (want != 0) harness_key(want, true);
      held = want;
    };
    const mobj_t& m = machine();
    ss_point3_t at = {m.x, m.y, m.z - 400};
    const i32 k = warrior_rock();
    if (k >= 0 && shield_up() && s_mobj[ss_part_health[k]].misc6 == 0) {
      const mobj_t& r = s_mobj[ss_part_health[k]];
      at = {r.tx, r.ty, r.tz + 120};
    }
    const mcam_projection_t p = mcam_project(mcam_active_index(), at.x, at.y, at.z, 0);
    const ss_point2_t c = ss_crosshair_pos[0];
    hold(side, p.sx > c.x + 2 ? (u32)INPUT_KEY_RIGHT : p.sx < c.x - 2 ? (u32)INPUT_KEY_LEFT : 0u);
    hold(height, p.sy < c.y - 3 ? (u32)INPUT_KEY_UP : p.sy > c.y + 3 ? (u32)INPUT_KEY_DOWN : 0u);
  }
  // Hits the warrior until his shield is gone and the weakened window opens.
  static bool run_to_weakened(u32 limit) {
    for (u32 k = 0; k < limit; ++k) {
      if (machine().tr > 0) return true;
      shoot_warrior();
      step();
    }
    return machine().tr > 0;
  }
};

TEST_F(SerrakarFight, RunsFromItsSpawnThroughTheFlyOverAndItsShieldCyclesToOneNextLevelRequest) {
  fight();
  std::vector<i32> states, attacks;
  u32 windows = 0, volleys = 0;
  bool flew = false, back_to_camera_0 = false;
  i32 window_hits = 0;
  bool requested = false, in_window = false;
  for (u32 k = 0; k < 12000; ++k) {
    const i32 slot = find(MACHINE) >= 0 ? find(MACHINE) : find(SPAWN);
    if (slot < 0) break;
    const mobj_t m = s_mobj[slot];
    const i32 code = m.type == SPAWN ? 0 : m.state;
    if (states.empty() || states.back() != code) states.push_back(code);
    if (m.type == MACHINE && (attacks.empty() || attacks.back() != m.misc2)) attacks.push_back(m.misc2);
    if (m.type == MACHINE && m.state == 4 && ss_player_aux[0] > 0 && ss_player_aux[0] < 1) flew = true;
    if (flew && ss_player_aux[0] >= 1 && s_mcam[1].x == 0 && ss_active_cam_index == 0) back_to_camera_0 = true;
    if (m.type == MACHINE && m.tr > 0 && !in_window) ++windows, window_hits = 0;
    in_window = m.type == MACHINE && m.tr > 0;
    if (in_window) {
      // A hundred hits a window: the fight takes two shield cycles.
      if (window_hits < 100) shoot_machine(), ++window_hits;
    } else if (ss_player_aux[0] >= 1) {
      shoot_warrior();  // once the fly-over is over: its missile volley runs to the end
    }
    const i32 started = sandbox_record().levels_started;
    step();
    if (sandbox_record().levels_started != started) {
      requested = true;
      break;
    }
  }
  ASSERT_TRUE(requested) << testing::PrintToString(states) << " " << testing::PrintToString(attacks);
  EXPECT_EQ(sandbox_record().levels_started, 1);
  EXPECT_EQ(find(MACHINE), -1) << "the machine clears itself on its defeat";
  EXPECT_EQ(states, (std::vector<i32>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(flew);
  EXPECT_TRUE(back_to_camera_0);
  EXPECT_GE(windows, 2u);
  const sandbox_record_t& rec = sandbox_record();
  EXPECT_EQ(sandbox_count(rec.spawns, ROCK), 7) << "six around the arena and the far one";
  EXPECT_GE(sandbox_count(rec.spawns, TREE), 350);
  EXPECT_EQ(sandbox_count(rec.spawns, TARGET), 1);
  for (const i32 a : attacks) volleys += a == ATTACK_MISSILES;
  EXPECT_GE(volleys, 1u) << "the fly-over orders the opening volley";
  EXPECT_GE(sandbox_count(rec.spawns, FINGER_MISSILE), 22) << "a volley is 11 missiles from each side";
}

TEST_F(SerrakarFight, ATeleportNeverPicksTheRockTheWarriorStandsOn) {
  fight();
  u32 teleports = 0;
  for (u32 k = 0; k < 8000 && teleports < 12; ++k) {
    const i32 before = warrior_rock();
    const bool shot = shoot_warrior();
    const f32 shield = machine().vr;
    step();
    if (!shot || !(machine().vr < shield) || machine().vr <= 0) continue;
    ++teleports;
    const i32 after = warrior_rock();
    ASSERT_GE(after, 0);
    EXPECT_NE(after, before) << "teleport " << teleports;
    EXPECT_GE(s_mobj[ss_part_health[after]].misc6, 89) << "the arrival of 90 frames began";
  }
  EXPECT_GE(teleports, 12u);
}

TEST_F(SerrakarFight, AHitWhileWeakenedCostsTheShotsShareAndTheShieldOnlySparks) {
  const struct {
    const char* name;
    i32 vehicles, filter, power, loss;
  } rows[] = {
      {"a plain shot, one player", 1, 0, 0, 72},
      {"a power-1 shot takes half", 1, 0, 1, 36},
      {"a lock-on missile takes three times", 1, 23, 0, 216},
      {"six players: each shot takes less", 6, 0, 0, 18},
  };
  for (const auto& row : rows) {
    fight(row.vehicles);
    const i32 full = 12000 + 600 * 1;
    for (u32 k = 0; k < 3000 && machine().state != 4; ++k) step();
    ASSERT_EQ(machine().health, full) << row.name;
    shoot_machine(row.filter, row.power);
    step();
    EXPECT_EQ(machine().health, full) << row.name << ": the shield holds";
    EXPECT_EQ(ss_part_health[11], 15) << row.name << ": the shield flashes";
    ASSERT_TRUE(run_to_weakened(6000)) << row.name;
    const i32 before = machine().health;
    shoot_machine(row.filter, row.power);
    step();
    EXPECT_EQ(before - machine().health, row.loss) << row.name;
    EXPECT_EQ(machine().misc2, 1) << row.name << ": the flinch";
    EXPECT_EQ(warrior_rock(), -1) << row.name << ": no rock carries the warrior in the window";
  }
}

TEST_F(SerrakarFight, TheWindowClosesWithTheWarriorBackAndAFullShield) {
  fight();
  ASSERT_TRUE(run_to_weakened(6000));
  EXPECT_EQ(machine().misc2, ATTACK_WEAKENED);
  for (u32 k = 0; k < 430 && machine().tr > 0; ++k) step();
  EXPECT_EQ(machine().tr, 0);
  EXPECT_EQ(machine().vr, 30.0f);
  EXPECT_EQ(machine().misc2, 9) << "the taunt";
  ASSERT_GE(warrior_rock(), 0);
  EXPECT_GT(s_mobj[ss_part_health[warrior_rock()]].misc6, 80);
}

// The battle machine's beam, held on the attack key and aimed with the arrow
// keys from the stop line, reaches the warrior on his rocks 1000 to 2000
// ahead: hits on him, the first on the rock he starts on, break the shield
// (a pick on him is his, not the machine's nearer box's), the beam
// then wears down the machine, and the shield grows back when the window ends.
TEST_F(SerrakarFight, TheBeamAimedWithTheKeysBreaksTheShieldOnTheWarriorAndThenHurtsTheMachine) {
  fight();
  for (u32 k = 0; k < 3000 && !(machine().state == 4 && fabsf(s_trovak[0].y - ss_y_stop) < 10); ++k) step();
  ASSERT_LT(fabsf(s_trovak[0].y - ss_y_stop), 10.0f);
  ASSERT_EQ(warrior_rock(), 0);
  harness_key(INPUT_KEY_A + ('c' - 'a'), true);
  std::vector<f32> shield_after_hits;
  i32 health_in_window = 0, shield_struck = 0;  // shield sparks before the first hit on the warrior
  bool regrown = false;
  for (u32 k = 0; k < 4000 && !regrown; ++k) {
    aim_with_the_keys();
    const f32 shield = machine().vr;
    const bool window = machine().tr > 0;
    step();
    if (machine().vr < shield) {
      shield_after_hits.push_back(machine().vr);
      EXPECT_TRUE(machine().vr == shield - 10 || machine().vr == 0) << shield << " to " << machine().vr;
    }
    if (window) health_in_window = machine().health;
    if (shield_after_hits.empty()) shield_struck += ss_part_health[11] == 15;
    regrown = window && machine().tr <= 0;
  }
  for (const u32 key : {INPUT_KEY_A + ('c' - 'a'), (u32)INPUT_KEY_LEFT, (u32)INPUT_KEY_RIGHT, (u32)INPUT_KEY_UP,
                        (u32)INPUT_KEY_DOWN}) {
    harness_key(key, false);
  }
  // Three hits at the least: the shield regrows a little between them.
  ASSERT_GE(shield_after_hits.size(), 3u) << testing::PrintToString(shield_after_hits);
  EXPECT_EQ(shield_after_hits.back(), 0.0f);
  EXPECT_EQ(shield_struck, 0) << "beams picked on the warrior's first rock struck the machine's shield";
  EXPECT_LT(health_in_window, 12600) << "the beam hurt the machine in the window";
  EXPECT_TRUE(regrown);
  EXPECT_EQ(machine().vr, 30.0f);
  EXPECT_EQ(s_mobj[find(MACHINE)].y, 22000.0f);
}

// Level 17's beach never shows the warrior; the boss level does. The rocks
// branch on the level index, so level 17 is the boss level's scene with its
// index set: level 17's own script places no rocks.
TEST_F(SerrakarFight, TheRocksOfLevel17NeverShowTheWarrior) {
  for (const i32 level : {21, 17}) {
    sandbox_scene_t scene;
    scene.level = 21;
    scene.draw_distance = 6000;
    ASSERT_TRUE(sandbox_enter(scene));
    ss_level_index = level;
    ss_player_aux[0] = 1;
    sandbox_add({.type = ROCK, .health = 1, .x = 800, .y = -2000, .vx = 1, .r = 4});
    sandbox_run(3);
    const bool shown = !sandbox_sprite_draws("entrance_04", sandbox_tick() - 1).empty();
    EXPECT_EQ(shown, level == 21) << level;
    EXPECT_EQ(sandbox_sprite_draws("backgrounds/dragon_rock_01", sandbox_tick() - 1).empty() &&
                  sandbox_sprite_draws("backgrounds/dragon_rock_01_f2", sandbox_tick() - 1).empty(),
              false)
        << level << ": the rock itself draws";
  }
}

TEST_F(SerrakarFight, ReplaysWithALoadMidRunAndSavesLoadsAndSavesTheSameBytesWeakened) {
  fight();
  replay_check(500, sandbox_play);  // the set-up, the approach and the fly-over
  ASSERT_TRUE(run_to_weakened(6000));
  sandbox_run(30);
  ASSERT_EQ(machine().misc2, ATTACK_WEAKENED);
  const std::vector<u8> bytes = harness_state_bytes();
  ASSERT_TRUE(harness_state_load(bytes));
  EXPECT_EQ(harness_state_bytes(), bytes);
  replay_check(200, sandbox_play);
}

TEST_F(SerrakarFight, DamagedSlotsAndValuesRunWithoutAFault) {
  fight();
  for (u32 k = 0; k < 3000 && machine().state != 4; ++k) step();
  ASSERT_EQ(machine().state, 4);
  const i32 foreign = sandbox_add({.type = TREE, .y = -9000});
  const i32 freed = sandbox_add({.type = TREE, .y = -9000});
  s_mobj[freed] = mobj_t{};
  const i32 rows[][12] = {
      {foreign, freed, 2999, -1, -2147483647 - 1, 2147483647, foreign, freed, 0, 0, 0, 2147483647},
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -2147483647 - 1},
  };
  for (const auto& row : rows) {
    for (i32 k = 0; k < 12; ++k) ss_part_health[k] = row[k];
    mobj_t& m = machine();
    m.misc2 = 2147483647;  // the attack
    m.misc4 = 2999;        // the marker's slot
    m.misc6 = 2147483647;  // the counter
    m.misc5 = -2147483647 - 1;
    m.misc1 = -5;          // the sea's index
    m.fmisc1 = NAN;
    m.misc7 = m.misc8 = -2147483647 - 1;
    ss_boss_slot = foreign;
    sandbox_run(2);
    for (const i32 attack : {1, 3, 4, 5, 6, 7, 8, 9}) {
      machine().misc2 = attack;
      machine().misc6 = 2147483647;
      machine().misc7 = 2147483647;
      sandbox_run(2);
    }
  }
  EXPECT_GE(find(MACHINE), 0);
}

}  // namespace

