// The pilot's first-person fight (player type 7): the up double tap within
// 29 frames and the six-frame hold, the down double tap's jump, the two
// punch buttons with their cooldown and 20-frame buffers, both buttons in one
// frame cancelling out, a press below a full meter ending the power-up, the
// power meter, and the gates (no pilot, the hold flag, the boss, the fight
// script).
#include "fp_fight_fixture.h"
#include <vector>

#include "sound/sound.h"

namespace {

enum : u32 { UP = 1, DOWN = 2, ATTACK = 4, JUMP = 8, LEFT = 16 };

class FirstPersonPilot : public FirstPerson {
 protected:
  void SetUp() override {
    FirstPerson::SetUp();
    ss_player_type = SS_PLAYER_FIRST_PERSON_V2;
    players(1);
    ss_pilot_slot = 0;
  }
  // One frame of the block with the pilot's buttons; presses are the buttons
  // newly down since the last frame.
  void frame(u32 b) {
    flags_clear();
    const bool now[4] = {(b & UP) != 0, (b & DOWN) != 0, (b & ATTACK) != 0, (b & JUMP) != 0};
    const u32 actions[4] = {PLAYER_ACTION_UP, PLAYER_ACTION_DOWN, PLAYER_ACTION_X, PLAYER_ACTION_A};
    for (i32 k = 0; k < 4; ++k) {
      hold(0, actions[k], now[k]);
      s_players[0].pressed[actions[k]] = now[k] && !was[k];
      was[k] = now[k];
    }
    hold(0, PLAYER_ACTION_LEFT, (b & LEFT) != 0);
    s_players[0].held_left_any = (b & LEFT) != 0;
    fp_pilot_update();
    s_game.frame += 1;
  }
  void idle(i32 frames) {
    for (i32 k = 0; k < frames; ++k) frame(0);
  }
  bool was[4] = {};
};

TEST_F(FirstPersonPilot, UpTappedTwiceWithin29FramesAndHeldPowersUp) {
  for (i32 gap : {2, 29, 30, 40}) {
    SCOPED_TRACE(gap);
    ss_powered = 0;
    s_trovak[4].next_fire = 0;
    frame(UP);
    idle(gap - 1);
    frame(UP);
    EXPECT_EQ(ss_powered, gap <= 29 ? 1 : 0);
    EXPECT_EQ(s_trovak[2].vy, 1.0f) << "the walk's speed factor is set before the tap is read";
    EXPECT_EQ(ss_fp_up, 1);
    frame(UP);
    EXPECT_EQ(s_trovak[2].vy, gap <= 29 ? 2.0f : 1.0f) << "double speed while powered";
    idle(40);
    EXPECT_EQ(ss_powered, 0);
  }
}

TEST_F(FirstPersonPilot, ThePowerOutlastsTheUpKeyWhileTheHoldTimerRuns) {
  frame(UP);
  frame(0);
  frame(UP);
  ASSERT_EQ(ss_powered, 1);
  EXPECT_EQ(s_trovak[10].inv, 6);
  // Held, the timer forces up every frame and refills when it runs out.
  for (i32 k = 0; k < 8; ++k) frame(UP);
  ASSERT_EQ(ss_powered, 1);
  const i32 left = s_trovak[10].inv;
  EXPECT_GT(left, 0);
  i32 powered_after = 0;
  for (i32 k = 0; k < 10; ++k) {
    frame(0);
    if (ss_powered) {
      ++powered_after;
      EXPECT_TRUE(s_players[0].held[PLAYER_ACTION_UP]) << "forced up held";
      EXPECT_TRUE(s_players[0].pressed[PLAYER_ACTION_UP]);
      EXPECT_EQ(ss_fp_up, 1);
    }
  }
  EXPECT_EQ(powered_after, left);
  EXPECT_EQ(ss_powered, 0);
  EXPECT_EQ(s_trovak[10].inv, 0);
}

TEST_F(FirstPersonPilot, AttackPunchesLeftJumpRightAndBothAtOnceNothing) {
  const struct {
    u32 b;
    i32 left, right, toggle;
  } cases[] = {{ATTACK, 1, 0, 0},
               {JUMP, 0, 1, 1},
               {ATTACK | JUMP, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left * 2 + c.right);
    s_trovak[1].next_fire = 0;
    s_trovak[10].x = s_trovak[10].y = 0;
    frame(c.b);
    EXPECT_EQ(ss_punch_left, c.left);
    EXPECT_EQ(ss_punch_right, c.right);
    EXPECT_EQ(ss_punch_toggle, (u32)c.toggle);
    EXPECT_EQ(s_trovak[1].next_fire, 41) << "the cooldown, counted down once";
    frame(0);
    idle(60);
  }
}

TEST_F(FirstPersonPilot, AHeldButtonRepeatsEvery42FramesAndAPressBuffersFor20) {
  // Held: a punch at once; the buffer repeats the press for its 20 frames
  // while the cooldown stays above 20 (the left fist busy meanwhile, so no
  // request), then the held button punches once the cooldown has run out.
  std::vector<i32> requests;
  for (i32 k = 0; k < 110; ++k) {
    lstate[0] = k > 0 && k < 30 ? 3 : 0;
    frame(ATTACK);
    if (ss_punch_left) requests.push_back(k);
  }
  EXPECT_EQ(requests, (std::vector<i32>{0, 61, 103}));

  // A press while the right fist moves is not buffered into the left fist.
  idle(60);
  s_trovak[1].next_fire = 30;
  lstate[1] = 1;
  frame(ATTACK);
  EXPECT_EQ(s_trovak[10].x, 20.0f) << "the attack buffer";
  lstate[1] = 1;
  frame(0);
  EXPECT_EQ(s_trovak[10].x, 19.0f);
  EXPECT_EQ(s_trovak[1].next_fire, 40) << "no buffered punch: the press punched, the buffer did not";
  lstate[1] = 0;
  frame(0);
  EXPECT_EQ(s_trovak[1].next_fire, 41) << "the buffer punched again once the right fist rested";
  EXPECT_EQ(ss_punch_left, 1);
}

TEST_F(FirstPersonPilot, APressBelowAFullMeterEndsThePowerUp) {
  frame(UP);
  frame(0);
  frame(UP);
  ASSERT_EQ(ss_powered, 1);
  s_trovak[9].next_fire = 50;
  s_trovak[1].next_fire = 0;
  frame(UP | ATTACK);
  EXPECT_EQ(ss_powered, 0);
  EXPECT_EQ(s_trovak[4].next_fire, 0);
  EXPECT_EQ(ss_punch_left, 1) << "and punches unpowered";

  // With a full meter a powered punch keeps the power.
  s_trovak[4].next_fire = 0;
  frame(0);
  frame(UP);
  frame(0);
  frame(UP);
  ASSERT_EQ(ss_powered, 1);
  s_trovak[9].next_fire = 100;
  s_trovak[1].next_fire = 0;
  frame(UP | ATTACK);
  EXPECT_EQ(ss_powered, 1);
  EXPECT_EQ(ss_punch_left, 1);
}

TEST_F(FirstPersonPilot, DownTappedTwiceJumpsUnlessASideStepRuns) {
  for (i32 dodge : {0, 1}) {
    SCOPED_TRACE(dodge);
    s_trovak[0] = trovak_t{};
    s_trovak[0].active = 1;
    s_trovak[0].dodge = dodge;
    s_trovak[5].next_fire = 0;
    frame(DOWN);
    EXPECT_EQ(s_trovak[5].next_fire, 29);
    frame(0);
    frame(DOWN);
    EXPECT_EQ(s_trovak[5].next_fire, 254) << "the timers run either way";
    if (dodge) {
      EXPECT_EQ(s_trovak[5].comp, 0);
      EXPECT_EQ(s_trovak[0].mj, 1.5f) << "no jump: only the fall's pull";
      continue;
    }
    EXPECT_EQ(s_trovak[5].comp, 1);
    EXPECT_EQ(s_trovak[0].mj, -13.5f);
    EXPECT_EQ(s_trovak[0].y, 10.0f) << "the jump carries the colossar on";
    EXPECT_EQ(ss_fp_down, 0) << "no backing off mid-jump";
    s_trovak[0].z = -50;  // the first vehicle loop lifts it
    frame(0);
    EXPECT_EQ(s_trovak[0].y, 20.0f);
    s_trovak[0].z = 0;
    for (i32 k = 0; k < 30 && s_trovak[5].comp; ++k) frame(0);
    EXPECT_EQ(s_trovak[5].comp, 0) << "landed once falling at the ground";
    EXPECT_GE(s_trovak[0].mj, 0.0f);
  }
}

TEST_F(FirstPersonPilot, NothingIsReadWithoutAPilotOrWhileTheFightHoldsIt) {
  const auto attack_counts = [this] {
    s_trovak[1].next_fire = 0;
    frame(0);
    frame(UP | ATTACK | LEFT);
    return ss_punch_left + ss_fp_up + ss_dodge_left;
  };
  EXPECT_EQ(attack_counts(), 3) << "the pilot";
  ss_pilot_slot = -1;
  EXPECT_EQ(attack_counts(), 0) << "no pilot chosen";
  ss_pilot_slot = 0;
  s_mobj[0].misc2 = 0;  // the blinkor's own script runs
  EXPECT_EQ(attack_counts(), 0);
  s_mobj[0].misc2 = -1;
  s_trovak[2].dodge = 128;
  EXPECT_EQ(attack_counts(), 0) << "the fight script";
  s_trovak[2].dodge = 3;
  EXPECT_EQ(attack_counts(), 3) << "3 lets the pilot in and is reset";
  EXPECT_EQ(s_trovak[2].dodge, 0);
  s_trovak[2].dodge = 1;
  EXPECT_EQ(attack_counts(), 3) << "with one player";
  s_player_count = 2;
  EXPECT_EQ(attack_counts(), 0) << "not with two";
  s_trovak[2].dodge = 0;
  for (i32 state : {24, 25, 26, 33}) {
    s_mobj[0].state = state;
    EXPECT_EQ(attack_counts(), 0) << state;
  }
  s_mobj[0].state = 1;
  ss_boss_slot = -1;
  s_mobj[0].misc2 = 0;
  EXPECT_EQ(attack_counts(), 3) << "no boss blocks nothing";

  ss_hold_b = 1;
  s_trovak[2].vy = 0.5f;
  ss_punch_left = 7;
  frame(UP);
  EXPECT_EQ(s_trovak[2].vy, 0.5f) << "the whole block skipped";
  EXPECT_EQ(ss_punch_left, 7);
}

TEST_F(FirstPersonPilot, ThePowerMeterFillsAndFlashesWhenFull) {
  s_trovak[9].next_fire = 50;
  s_game.frame = 0;
  ss_boss_y = -5000;  // too far for the distance bars
  world_clear();
  frame(0);
  EXPECT_EQ(at_depth(10), 4) << "the meter's frame, four lines";
  ASSERT_EQ(at_depth(11), 1) << "its fill";
  EXPECT_NE(drawn("HUD/kx_hud_fist"), nullptr);
  const sprite_cmd_t* fist = drawn("HUD/kx_hud_fist");
  const u32 a = (u32)(i32)(cosf(0) * 31 + 192);
  EXPECT_EQ(fist->colour >> 24, (u32)(i32)(0.5f * (f32)a));
  ss_pilot_slot = -1;
  world_clear();
  frame(0);
  EXPECT_EQ(at_depth(11), 0) << "drawn while the pilot's input is read";
}

TEST_F(FirstPersonPilot, ThePilotsCommandIsTheNextTeamFramesLastCommand) {
  ss_boss_fight_stage = 0;
  frame(LEFT);
  EXPECT_EQ(ss_fp_last_command, 3) << "left plus one";
  frame(0);
  EXPECT_EQ(ss_fp_last_command, 1);
  s_mobj[0].state = 26;  // the HUD and the count are skipped
  ss_fp_last_command = 9;
  frame(0);
  EXPECT_EQ(ss_fp_last_command, 9);
}

}  // namespace
