// The heroes' voice lines: the chance by the number of players, the speaker
// picked by the frame counter, and each trigger with its cooldown.
#include <gtest/gtest.h>

#include "../enemies/enemy_fixture.h"
#include "hero_fixture.h"
#include "heroes/hero_voices.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"

namespace {

TEST(HeroVoiceChance, FallsFromHalfwayToTheEventsOwnAsMorePeoplePlay) {
  // For an event of 0.5 the chance starts halfway to 1, at 0.75, and drops by 0.05 for each
  // further player until six players get the event's own 0.5. With three it is 0.5 + 0.25 * 3 / 5
  // = 0.65. An event of 0 is a case of its own and gives 1.
  const f32 half[] = {0.75f, 0.7f, 0.65f, 0.6f, 0.55f, 0.5f};
  for (u32 n = 1; n <= 6; ++n) {
    EXPECT_NEAR(hero_voice_probability(0.5f, n), half[n - 1], 1e-6f) << n;
    EXPECT_EQ(hero_voice_probability(0.0f, n), 1.0f) << "an event that always plays still does, " << n;
  }
  EXPECT_NEAR(hero_voice_probability(0.5f, 0), 0.75f, 1e-6f) << "no players counts as one";
}

class HeroVoices : public HeroPlay {
 protected:
  void SetUp() override {
    HeroPlay::SetUp();
    s_game.paused = 0;
    s_game.time_scale = 1.0f;
    hero_voices_reset();
    // Cleared by hand, because hero_voices_reset leaves this flag as it is. Without this line a
    // success from an earlier test would carry over.
    s_hero_voices.success_said = 0;
    hero_ = spawn();
  }
  hero_t* hero_ = nullptr;
};

TEST_F(HeroVoices, ANegativeSlotPicksTheSpeakerByTheFrame) {
  players_reset();
  const u32 silent = PLAYER_COLOUR_COUNT;  // a colour without lines: only blue speaks
  join_slot(0, PLAYER_DEVICE_KEYBOARD, silent);
  join_slot(2, 0, HERO_BLUE);
  join_slot(3, 1, silent);
  // The joined slots are 0, 2 and 3. 7 modulo 3 is 1, the second of them, which is slot 2 and
  // blue; 6 modulo 3 is 0, which is slot 0 and has no lines, so the call returns 0.
  s_game.frame = 7;
  EXPECT_NE(hero_voice_play(HERO_VOICE_WINNING, -1), 0u) << "frame 7 of three speakers is slot 2";
  s_game.frame = 6;
  EXPECT_EQ(hero_voice_play(HERO_VOICE_WINNING, -1), 0u);
  EXPECT_EQ(hero_voice_play(HERO_VOICE_WINNING, 6), 0u) << "no seventh slot";
  EXPECT_EQ(hero_voice_play(9, 2), 0u) << "no tenth kind";
  EXPECT_NE(hero_voice_play(HERO_VOICE_WINNING, 2), 0u);
}

TEST_F(HeroVoices, EveryColourHasItsLinesForTheFight) {
  const i32 kinds[] = {HERO_VOICE_MORPH,   HERO_VOICE_ATTACK,     HERO_VOICE_WINNING,     HERO_VOICE_LOSING,
                       HERO_VOICE_GENERIC, HERO_VOICE_TEAM_RALLY, HERO_VOICE_TEAM_SUCCESS};
  for (u32 colour = 0; colour < PLAYER_COLOUR_COUNT; ++colour) {
    // The colour is read from the player's record at each call, so changing it here is enough and
    // no new hero is spawned.
    s_players[0].colour = colour;
    for (i32 kind : kinds) EXPECT_NE(hero_voice_play(kind, 0), 0u) << "colour " << colour << ", kind " << kind;
  }
}

TEST_F(HeroVoices, TheWinningLineComesOnceTheLastEncounterHasEnded) {
  s_hero_voices.prev_encounter = 0;  // an encounter ran on the last frame; none runs now
  hero_voice_update();
  EXPECT_EQ(s_hero_voices.cooldown, 600u);
  EXPECT_EQ(s_hero_voices.prev_encounter, -1);
  // prev_encounter is now -1 and no encounter runs, so nothing has changed since the last call.
  // With the cooldown at 0, only the missing change can keep the line from playing.
  s_hero_voices.cooldown = 0;
  hero_voice_update();
  EXPECT_EQ(s_hero_voices.cooldown, 0u) << "only on the frame it ended";
}

TEST_F(HeroVoices, AttackGenericAndGettingUpLinesWithTheirCooldowns) {
  hero_voice_update();  // the snapshot of the hero as it stands
  hero_->state = HERO_STATE_COMBO_1;
  hero_->combo = 4;
  hero_voice_update();
  EXPECT_EQ(s_hero_voices.cooldown, 120u) << "the combo grew";
  // The call neither restarts the cooldown nor counts it down, so the test sets it to 0 by hand
  // before each further trigger.
  hero_->combo = 5;
  hero_voice_update();
  EXPECT_EQ(s_hero_voices.cooldown, 120u) << "nothing while the cooldown runs";

  s_hero_voices.cooldown = 0;
  hero_->combo = 30;
  // The combo and the defeats both grow here. The cooldown tells which line won: 600 is the one
  // for a finished enemy, 120 the one for a growing combo.
  ++s_players[0].stats_level.defeats;
  hero_voice_update();
  EXPECT_EQ(s_hero_voices.cooldown, 600u) << "a long combo finished an enemy";
  s_hero_voices.cooldown = 0;
  hero_voice_update();
  EXPECT_EQ(s_hero_voices.cooldown, 0u) << "the combo and the defeats stand still";

  hero_->state = HERO_STATE_RECOVER;
  hero_voice_update();
  EXPECT_EQ(s_hero_voices.cooldown, 600u) << "getting up";
  s_game.paused = 1;
  s_hero_voices.cooldown = 0;
  hero_voice_update();
  EXPECT_EQ(s_hero_voices.cooldown, 0u) << "nothing while paused";
}

TEST_F(HeroVoices, TheTeamLineOnceEveryBossIsDefeated) {
  enemy_t* boss = enemy_fixture_spawn(0, 300.0f, 240.0f);
  ASSERT_NE(boss, nullptr);
  boss->is_boss = 1;
  boss->state = ENEMY_STUNNED;
  hero_voice_update();
  EXPECT_EQ(s_hero_voices.cooldown, 600u) << "the rally while the boss is stunned";
  EXPECT_EQ(s_hero_voices.success_said, 0);
  boss->defeated = 1;
  s_game.time_scale = 0.5f;
  hero_voice_update();
  EXPECT_EQ(s_hero_voices.success_said, 0) << "not in the slow motion of the defeat";
  s_game.time_scale = 1.0f;
  // The cooldown of the rally is not cleared before this call, yet the success is recorded: this
  // trigger does not wait for it, only for the time scale to be back at 1.
  hero_voice_update();
  EXPECT_EQ(s_hero_voices.success_said, 1);
  hero_voices_reset();
  EXPECT_EQ(s_hero_voices.success_said, 1) << "no reset clears it";
  EXPECT_EQ(s_hero_voices.bosses[0].type, boss->actor.type);
}

TEST_F(HeroVoices, TheRecordLoadsBackToTheSameBytes) {
  s_game.mode = GAME_MODE_BRAWLER;
  hero_->combo = 3;
  hero_voice_update();
  s_hero_voices.cooldown = 77;
  std::vector<u8> bytes = harness_state_bytes();
  // Wipes the live record, so that the values checked below can only have come from the saved
  // bytes.
  hero_voices_reset();
  ASSERT_TRUE(game_state_load(bytes.data(), (i32)bytes.size()));
  EXPECT_EQ(s_hero_voices.cooldown, 77u);
  EXPECT_EQ(s_hero_voices.slots[0].combo, 3u);
  EXPECT_EQ(harness_state_bytes(), bytes);
}

}  // namespace
