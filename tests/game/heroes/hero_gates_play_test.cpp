// What stops a hero from answering the keys, played through the real game on
// the fixture stage: the stage results, a rewind and the start of a cutscene;
// and nobody drops in with the key that moves the results on.
#include <vector>

#include "cutscene/cutscene.h"
#include "draw/draw.h"
#include "hero_fixture.h"
#include "input/input.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"
#include "shell/game_mode.h"
#include "state/rewind.h"
#include "state/stage_flow.h"

namespace {

class HeroGates : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
  void TearDown() override {
    for (u32 k = 0; k < INPUT_KEY_COUNT; ++k) harness_key(k, false);
    for (i32 pad : pads) harness_pad_unplug(pad);
    rewind_flags_clear();
    cutscene_stop_running();
    game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);  // leaving the stage empties it
    harness_ticks(1);
  }

  // Slot 0 playing on `device`, the stage entered.
  hero_t* enter_stage(i32 device = PLAYER_DEVICE_KEYBOARD) {
    EXPECT_TRUE(enter_fixture_stage(device));
    return s_hero_pool.lookup(s_players[0].hero);
  }

  static void open_results() {
    ASSERT_TRUE(harness_ticks_until([] { return s_results.state_frames >= RESULTS_GUARD_FRAMES; }));
    level_complete_request_t r;
    level_complete_request_init(&r);
    level_complete(&r);
    ASSERT_TRUE(results_active());
  }

  std::vector<i32> pads;
};

// The bytes of the hero's sprite commands in its render queue this tick.
std::vector<u8> hero_drawn(const hero_t* h) {
  std::vector<u8> out;
  const render_list_t* list = render_queue_get(h->actor.queue);
  for (u32 i = 0; list && i < list->count; ++i) {
    const u64 key = list->keys[i];
    if (0xFFFF - (u32)(key >> 48) != ((u32)h->actor.depth & 0xFFFF)) continue;
    const u8* c = list->data + render_key_offset(key) + 8;
    out.insert(out.end(), c, c + sizeof(sprite_cmd_t));
  }
  return out;
}

TEST_F(HeroGates, TheHeroStandsStillWhileTheResultsShow) {
  hero_t* h = enter_stage();
  ASSERT_NE(h, nullptr);
  open_results();
  const f32 x = h->actor.pos.x;
  harness_key(INPUT_KEY_RIGHT, true);
  harness_ticks(40);
  EXPECT_TRUE(results_active());
  EXPECT_EQ(h->actor.pos.x, x);
  EXPECT_EQ(h->state, HERO_STATE_IDLE);
}

TEST_F(HeroGates, TheResultsKeyJoinsNobody) {
  const i32 pad = harness_pad_plug();
  ASSERT_GE(pad, 0);
  pads.push_back(pad);
  harness_pad(pad, 1u << INPUT_BUTTON_BACK, 0, 0);  // shows activity: the pad gets its port
  harness_ticks(1);
  harness_pad(pad, 0, 0, 0);
  s_game.num_unlocked_vigilors = 5;
  ASSERT_NE(enter_stage(s_input->pads[pad].activity_slot), nullptr);
  s_game.join_allowed = 1;
  open_results();
  for (i32 press = 0; press < 3; ++press) {
    harness_key(INPUT_KEY_ENTER, true);
    harness_ticks(1);
    harness_key(INPUT_KEY_ENTER, false);
    harness_ticks(70);
  }
  EXPECT_EQ(players_get_count(), 1u);
  EXPECT_EQ(s_players[1].device, PLAYER_DEVICE_NONE);
}

// The hero stood still while the snapshots were taken; the frames the rewind
// shows draw it where it stood, whatever the player holds and presses.
TEST_F(HeroGates, ARewindShowsTheHeroWhereItStoodWhateverIsPressed) {
  hero_t* h = enter_stage();
  ASSERT_NE(h, nullptr);
  ASSERT_GT(checkpoint_save(), 0u);
  const u32 start = s_game.frame;
  harness_ticks(120);
  ASSERT_EQ(s_game.frame, start + 120) << "the stage ran";
  ASSERT_EQ(h->state, HERO_STATE_IDLE);
  const std::vector<u8> stood = hero_drawn(h);
  ASSERT_FALSE(stood.empty());
  const f32 x = h->actor.pos.x;

  rewind_start();
  ASSERT_TRUE(s_rewinding);
  harness_key(INPUT_KEY_RIGHT, true);
  const u32 C = INPUT_KEY_A + ('c' - 'a');
  for (u32 frame = 0; frame < 12 && s_rewinding; ++frame) {
    harness_key(frame & 1 ? INPUT_KEY_SPACE : C, true);
    harness_ticks(1);
    harness_key(INPUT_KEY_SPACE, false);
    harness_key(C, false);
    EXPECT_TRUE(hero_drawn(h) == stood) << "rewind frame " << frame;
  }
  EXPECT_EQ(h->actor.pos.x, x);
}

// A cutscene that holds the world starts while the hero walks (Right held)
// or strikes its first blow (C pressed): either way the hero stands idle and
// still, and its player listens.
struct cutscene_start_t {
  const char* what;
  u32 key, ticks;
  i32 state;
};

class HeroGatesCutscene : public HeroGates, public ::testing::WithParamInterface<cutscene_start_t> {};

TEST_P(HeroGatesCutscene, ACutsceneStartsWithTheHeroIdleAndItsPlayerListening) {
  const cutscene_start_t& start = GetParam();
  hero_t* h = enter_stage();
  ASSERT_NE(h, nullptr);
  harness_key(start.key, true);
  harness_ticks(start.ticks);
  harness_key(start.key, false);
  ASSERT_EQ(h->state, start.state) << start.what;
  s_players[0].input_active = 0;  // a joined player whose input is off, as before a warp-in lands
  cutscene_start("cs_test_steps", nullptr);
  ASSERT_TRUE(s_game.cutscene_active);
  EXPECT_EQ(h->state, HERO_STATE_IDLE) << start.what;
  EXPECT_EQ(h->move_vel_x, 0.0f);
  EXPECT_EQ(h->target_vel_x, 0.0f);
  EXPECT_EQ(s_players[0].input_active, 1);
}

INSTANTIATE_TEST_SUITE_P(Starts, HeroGatesCutscene,
                         ::testing::Values(cutscene_start_t{"Walking", INPUT_KEY_RIGHT, 20, HERO_STATE_WALK},
                                           cutscene_start_t{"MidBlow", INPUT_KEY_A + ('c' - 'a'), 2,
                                                            HERO_STATE_COMBO_1}),
                         [](const ::testing::TestParamInfo<cutscene_start_t>& info) { return info.param.what; });

}  // namespace
