// The joint first-person fight (player type 4) with one, two and three
// players: the lane rules that turn the pilot's last command into a dodge,
// the middle-lane threat a dodge needs, the attack vote's ten-frame hold,
// agreed punches alternating right first, agreement and split on the HUD,
// the boss-distance bars and the lock and warning sounds.
#include "fp_fight_fixture.h"
#include "sound/sound.h"
#include "state/stage_flow.h"
#include "vehicle/mobj.h"

namespace {

using FirstPersonTeam = FirstPerson;

TEST_F(FirstPersonTeam, TheLaneRulesFollowTheLastCommandByStage) {
  players(1);
  const i32 N = FP_NO_THREAT;
  const struct {
    i32 stage, last, left, mid, right;
    u32 held;  // a held direction, or 99 none
    i32 command;
  } cases[] = {
      // stage 0: the last command leads into the lane whose threat is farther than the middle's
      {0, 3, 900, 100, 500, 99, FP_COMMAND_LEFT},
      {0, 3, 400, 100, 500, 99, FP_COMMAND_LEFT},   // mid < right
      {0, 3, 50, 100, 500, 99, FP_COMMAND_NONE},    // the middle is farther than the left
      {0, 4, 900, 100, 500, 99, FP_COMMAND_RIGHT},  // mid below both
      {0, 4, 50, 100, 500, 99, FP_COMMAND_RIGHT},   // right beyond left and middle
      {0, 4, 900, 1000, 500, 99, FP_COMMAND_NONE},
      {0, 1, 900, 100, 500, 99, FP_COMMAND_NONE},   // no last dodge: lanes alone decide nothing
      // later stages: the lane must be the farthest of the three
      {2, 3, 900, 100, 500, 99, FP_COMMAND_LEFT},
      {2, 3, 400, 100, 500, 99, FP_COMMAND_NONE},
      {2, 4, 400, 100, 500, 99, FP_COMMAND_RIGHT},
      // stage 1: beyond the middle is enough, unless the other side is farther still
      {1, 3, 400, 100, 300, 99, FP_COMMAND_LEFT},
      {1, 3, 400, 100, 500, 99, FP_COMMAND_NONE},   // the left test is not made
      {1, 3, 400, 100, 500, PLAYER_ACTION_LEFT, FP_COMMAND_NONE},  // not even for a held left
      {1, 3, 400, 100, 500, PLAYER_ACTION_RIGHT, FP_COMMAND_RIGHT},
      {1, 4, 300, 100, 400, 99, FP_COMMAND_RIGHT},
      {1, 4, 500, 100, 400, 99, FP_COMMAND_NONE},
      // held directions, left first
      {0, 0, 100, 100, 100, PLAYER_ACTION_LEFT, FP_COMMAND_LEFT},
      {0, 0, 100, 100, 100, PLAYER_ACTION_RIGHT, FP_COMMAND_RIGHT},
      {0, 4, 100, 50, 900, PLAYER_ACTION_LEFT, FP_COMMAND_LEFT},
      // no threat in the middle lane: no dodge, held or not
      {0, 3, 900, N, 500, 99, FP_COMMAND_NONE},
      {0, 0, 900, N, 500, PLAYER_ACTION_LEFT, FP_COMMAND_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stage " << c.stage << " last " << c.last << " lanes " << c.left << " "
                                    << c.mid << " " << c.right << " held " << c.held);
    flags_clear();
    if (c.held != 99) hold(0, c.held);
    ss_boss_fight_stage = c.stage;
    ss_fp_last_command = c.last;
    lanes(c.left, c.mid, c.right);
    s_rumble_queue.count = 0;
    fp_team_update();
    EXPECT_EQ(ss_fp_commands[0].command, c.command);
    EXPECT_EQ(ss_dodge_left, c.command == FP_COMMAND_LEFT ? 1 : 0);
    EXPECT_EQ(ss_dodge_right, c.command == FP_COMMAND_RIGHT ? 1 : 0);
    EXPECT_EQ(ss_fp_any_left, c.command == FP_COMMAND_LEFT ? 1 : 0);
    EXPECT_EQ(ss_fp_any_right, c.command == FP_COMMAND_RIGHT ? 1 : 0);
    EXPECT_EQ(s_rumble_queue.count > 0, c.command >= FP_COMMAND_LEFT) << "a dodge rumbles";
  }
}

TEST_F(FirstPersonTeam, RequestsNeedEveryPlayerAndTheAttackVoteOutlastsTheButton) {
  for (i32 n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    players(n);
    lanes(500, 100, 500);
    ss_punch_toggle = 0;

    // Everyone but the last holds left and up: neither request.
    flags_clear();
    for (i32 i = 0; i + 1 < n; ++i) hold(i, PLAYER_ACTION_LEFT), hold(i, PLAYER_ACTION_UP);
    fp_team_update();
    EXPECT_EQ(ss_dodge_left, 0);
    EXPECT_EQ(ss_fp_up, 0);
    EXPECT_EQ(ss_fp_any_left, n > 1 ? 1 : 0) << "someone dodged";
    // All of them: both requests.
    for (i32 i = 0; i < n; ++i) hold(i, PLAYER_ACTION_LEFT), hold(i, PLAYER_ACTION_UP);
    fp_team_update();
    EXPECT_EQ(ss_dodge_left, 1);
    EXPECT_EQ(ss_fp_up, 1);
    flags_clear();
    for (i32 i = 0; i < n; ++i) hold(i, PLAYER_ACTION_DOWN);
    fp_team_update();
    EXPECT_EQ(ss_fp_down, 1);
    EXPECT_EQ(ss_fp_up, 0);

    // Player 0 taps attack once; the others press theirs 9 frames later:
    // the tap still counts, so all punch together.
    flags_clear();
    for (i32 k = 0; k < FP_COMMAND_COUNT; ++k) ss_fp_commands[k].hold = 0;
    hold(0, PLAYER_ACTION_X);
    fp_team_update();
    EXPECT_EQ(ss_fp_commands[0].hold, 10);
    EXPECT_EQ(ss_punch_right, n == 1 ? 1 : 0) << "one player's punch is a request at once";
    hold(0, PLAYER_ACTION_X, false);
    for (i32 f = 1; f < 10; ++f) {
      if (f == 9) {
        for (i32 i = 1; i < n; ++i) hold(i, PLAYER_ACTION_X);
      }
      fp_team_update();
      EXPECT_EQ(ss_fp_commands[0].command, FP_COMMAND_ATTACK) << f;
    }
    EXPECT_EQ(ss_fp_commands[0].hold, 1);
    EXPECT_EQ(ss_punch_left + ss_punch_right, 1) << "all punched on frame 9";
    flags_clear();
    fp_team_update();
    fp_team_update();
    EXPECT_EQ(ss_fp_commands[0].hold, 0);
    EXPECT_EQ(ss_fp_commands[0].command, FP_COMMAND_NONE) << "the hold has run out";
  }
}

TEST_F(FirstPersonTeam, AgreedPunchesAlternateRightFirstOnlyWithBothFistsAtRest) {
  players(2);
  ss_punch_toggle = 0;
  const auto punch = [] {
    flags_clear();
    hold(0, PLAYER_ACTION_X);
    hold(1, PLAYER_ACTION_A);  // jump and dodge vote a punch as well
    fp_team_update();
  };
  punch();
  EXPECT_EQ(ss_punch_right, 1);
  EXPECT_EQ(ss_punch_left, 0);
  punch();
  EXPECT_EQ(ss_punch_left, 1);
  EXPECT_EQ(ss_punch_right, 0);
  lstate[1] = 1;
  punch();
  EXPECT_EQ(ss_punch_left + ss_punch_right, 0) << "a fist still moving";
  lstate[1] = 0;
  ss_punch_hits = 1;
  punch();
  EXPECT_EQ(ss_punch_left + ss_punch_right, 0) << "hits owed";
  ss_punch_hits = 0;
  punch();
  EXPECT_EQ(ss_punch_right, 1) << "the toggle waited";
  flags_clear();
  hold(0, PLAYER_ACTION_X);
  for (i32 k = 0; k < FP_COMMAND_COUNT; ++k) ss_fp_commands[k].hold = 0;
  fp_team_update();
  EXPECT_EQ(ss_punch_left + ss_punch_right, 0) << "one of two";
}

TEST_F(FirstPersonTeam, NoPlayerInPlayGivesNoRequestButAForcedUp) {
  players(0);
  ss_fp_last_command = 4;
  ss_fp_force_up = 1;
  fp_team_update();
  EXPECT_EQ(ss_fp_up, 1);
  EXPECT_EQ(ss_fp_force_up, 0);
  EXPECT_EQ(ss_punch_left + ss_punch_right + ss_dodge_left + ss_dodge_right + ss_fp_down, 0);
  EXPECT_EQ(ss_fp_last_command, 0);
  fp_team_update();
  EXPECT_EQ(ss_fp_up, 0) << "for one frame";

  boss(8, 0, -2000);  // attacking: the last command stays
  ss_fp_last_command = 4;
  fp_team_update();
  EXPECT_EQ(ss_fp_last_command, 4);
}

TEST_F(FirstPersonTeam, TheCutsceneAndTheResultsScreenCloseTheVotes) {
  players(1);
  lanes(500, 100, 500);
  hold(0, PLAYER_ACTION_LEFT);
  hold(0, PLAYER_ACTION_UP);
  s_game.cutscene_active = 1;  // raised inside the frame by the pilot change or the intermission
  fp_team_update();
  EXPECT_EQ(ss_dodge_left + ss_fp_up, 0);
  ASSERT_GE(bank_sprite("HUD/kx_hud"), 0);
  EXPECT_EQ(drawn("HUD/kx_hud"), nullptr) << "nor the HUD";
  s_game.cutscene_active = 0;
  world_clear();
  fp_team_update();
  EXPECT_EQ(ss_dodge_left, 1);
  EXPECT_NE(drawn("HUD/kx_hud"), nullptr);
}

TEST_F(FirstPersonTeam, TheBossAttackFillsTheLanesItCovers) {
  players(0);
  ss_boss_x = 1000;
  const struct {
    f32 x;
    i32 left, mid, right;
  } cases[] = {{1000, FP_NO_THREAT, 2000, FP_NO_THREAT}, {1199, FP_NO_THREAT, 2000, FP_NO_THREAT},
               {700, FP_NO_THREAT, 2000, 2000},           {1300, 2000, 2000, FP_NO_THREAT},
               {1200.5f, 7, 7, 7}};  // between 200 and 201 off the centre: as it was
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    lanes(7, 7, 7);
    boss(9, c.x, -2000);
    fp_team_update();
    EXPECT_EQ(ss_lane_threat[0], c.left);
    EXPECT_EQ(ss_lane_threat[1], c.mid);
    EXPECT_EQ(ss_lane_threat[2], c.right);
  }
  lanes(7, 7, 7);
  boss(7, 1000, -2000);
  fp_team_update();
  EXPECT_EQ(ss_lane_threat[1], 7) << "only while attacking";
  ss_boss_slot = -1;  // no boss: nothing of it is read
  fp_team_update();
  EXPECT_EQ(ss_lane_threat[1], 7);
}

// The pairs of bars at depth 10, by how far the colossar is behind the boss's reference.
TEST_F(FirstPersonTeam, TheDistanceBarsGrowInwardAsTheBossNears) {
  players(1);
  const struct {
    f32 behind;
    i32 pairs;
  } cases[] = {{-1, 0}, {0, 10}, {1085, 1}, {1087, 0}, {800, 3}, {5000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.behind);
    world_clear();
    ss_boss_y = 0;
    s_trovak[0].y = c.behind;
    fp_team_update();
    EXPECT_EQ(at_depth(10), 2 * c.pairs);
  }
}

TEST_F(FirstPersonTeam, SplitVotesWobbleAndWashTheViewWhileAgreedOnesLock) {
  players(2);
  lanes(500, 100, 500);
  s_mcam[0].offset_r = 0.5f;
  s_game.frame = 16;  // the flash's frame / 4 is even; not a sound frame
  flags_clear();
  hold(0, PLAYER_ACTION_LEFT);
  hold(1, PLAYER_ACTION_RIGHT);
  fp_team_update();
  EXPECT_EQ(ss_dodge_left + ss_dodge_right, 0);
  EXPECT_FLOAT_EQ(s_mcam[0].offset_r, 0.1f * cosf((f32)(16 / 3)));
  EXPECT_EQ(at_depth(4), 1) << "the wash";
  EXPECT_NE(drawn("HUD/kx_hud_8"), nullptr);

  // Agreed: no wobble (the roll eases back), no wash, and the lock sounds.
  world_clear();
  s_game.frame = 24;
  ss_loop_voices[3] = 0;
  hold(1, PLAYER_ACTION_RIGHT, false);
  hold(1, PLAYER_ACTION_LEFT);
  fp_team_update();
  EXPECT_EQ(ss_dodge_left, 1);
  EXPECT_FLOAT_EQ(s_mcam[0].offset_r, 0.1f * cosf(5.0f) * 0.98f);
  EXPECT_EQ(at_depth(4), 0);
  EXPECT_TRUE(sound_is_playing(ss_loop_voices[3])) << "the lock";
  sound_stop(ss_loop_voices[3]);

  // A lone player never agrees: no lock.
  players(1);
  ss_loop_voices[3] = 0;
  fp_team_update();
  EXPECT_EQ(ss_loop_voices[3], 0u);
  // The warning replaces it every 30 frames.
  ss_boss_warning = 2;
  s_game.frame = 30;
  fp_team_update();
  EXPECT_TRUE(sound_is_playing(ss_loop_voices[3])) << "the warning";
  sound_stop(ss_loop_voices[3]);
  ss_loop_voices[3] = 0;
}

TEST_F(FirstPersonTeam, ThePilotChangeHidesTheHudAndTheEyesWarn) {
  players(1);
  const i32 pilot_change = mobj_spawn(252, 0, 0, 0, 0, 0, 0, 0, 0);
  const i32 eye = mobj_spawn(24, 0, 100, -500, 0, 0, 0, 0, 0);
  ASSERT_GT(eye, 0);
  s_game.frame = 7;
  mobj_update_all(0);  // the census the next frame reads
  s_game.frame = 8;
  world_clear();
  fp_team_update();
  EXPECT_EQ(drawn("HUD/kx_hud"), nullptr);
  EXPECT_EQ(at_depth(8), 1) << "the warning sign, in bank 0";
  mobj_clear(pilot_change);
  mobj_update_all(0);
  s_game.frame = 9;
  s_mobj[eye].x = 400;  // too far across
  world_clear();
  fp_team_update();
  EXPECT_NE(drawn("HUD/kx_hud"), nullptr);
  EXPECT_EQ(at_depth(8), 0);
}

}  // namespace
