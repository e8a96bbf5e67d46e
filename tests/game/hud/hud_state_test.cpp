// The HUD's section of the whole-state stream: its size, a save and load with
// a colour selection under way, the refusals of a damaged section, and a
// replay with a drop-in giving the same state twice.
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"
#include "draw/draw_lookup.h"
#include "heroes/hero.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "input/input.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "level/level_ids.h"
#include "netplay_test_session.h"
#include "online/netplay_session.h"
#include "online/rollback_sound.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

using bytes_t = std::vector<u8>;

class HudState : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
  void TearDown() override {
    for (u32 k = 0; k < INPUT_KEY_COUNT; ++k) harness_key(k, false);
    s_hud_speed_run = hud_speed_run_t{};
    s_game_time = 0;
  }
};

bytes_t hud_section() {
  bytes_t b(1024);
  state_stream_t s = state_stream_writer(b.data(), (i32)b.size());
  hud_globals_serialize(&s);
  b.resize((size_t)s.position);
  return b;
}

// A slot in the middle of its colour selection.
void choosing() {
  hud_reset();
  s_hud_view.shown = 1;
  s_hud.shown_ticks = 5;
  ASSERT_EQ(player_join(PLAYER_DEVICE_KEYBOARD), 0);
  s_hud.select_ticks[0] = 12;
  s_hud.activation_frame[0] = 3;
  s_hud.slide_state = 3;
  s_hud.slide_ticks = 9;
  s_hud.y = -4.5f;
  s_hud.go_ticks = 90;  // the go arrow on its last tick before the loop starts again
  s_hud.go_anim_tick = 29;
  // A memory's notice sliding in and a boss bar flashing.
  hud_found_notice_show(0, 7);
  for (i32 t = 0; t < 12; ++t) hud_found_notice_update();
  hud_boss_bar_draw(22, 0.25f, 0);
  hud_boss_bar_flash();
  // A speed run under way: two stages done, the story's clock running.
  s_hud_speed_run.active = 1;
  s_hud_speed_run.splits[1] = 2400;
  s_hud_speed_run.splits[2] = 5100;
  s_game_time = 6000;
}

TEST_F(HudState, SaveLoadSaveKeepsASelectionUnderWay) {
  EXPECT_EQ(hud_section().size(), (size_t)HUD_STREAM_BYTES);
  choosing();
  const bytes_t saved = harness_state_bytes();
  const bytes_t hud = hud_section();
  hud_reset();
  s_hud_view.shown = 0;
  players_reset();
  s_hud_speed_run = hud_speed_run_t{};
  s_game_time = 0;
  ASSERT_TRUE(game_state_load(saved.data(), (i32)saved.size()));
  EXPECT_EQ(harness_state_bytes(), saved);
  EXPECT_EQ(hud_section(), hud);
  EXPECT_EQ(s_hud.select_ticks[0], 12);
  EXPECT_EQ(s_hud.go_anim_tick, 29u);
  EXPECT_EQ(s_hud_view.shown, 1);
  EXPECT_EQ(s_hud.notice.ticks, 12u);
  EXPECT_EQ(s_hud.notice.slider, sprite_find_by_name("hud/slider_box"));
  EXPECT_EQ(s_hud.boss.name, sprite_find_by_name("hud/bosses/name_wattlor"));
  EXPECT_EQ(s_hud.portrait_sprites[5], sprite_find_by_name("hud/pframe_05"));
  EXPECT_EQ(s_hud_speed_run.active, 1);
  EXPECT_EQ(s_hud_speed_run.splits[2], 5100u);
  EXPECT_EQ(s_game_time, 6000u);
}

TEST_F(HudState, DamagedSectionsAreRefused) {
  choosing();
  const bytes_t good = hud_section();
  // Offsets inside the section after its 39 sprite references: the activation
  // frames, the frame count, the go arrow's tick, the slide state.
  const i32 activation = 39 * 4 + 24 + 24 + 4 + 24;
  const i32 frame_count = activation + 24 + 24;
  const i32 go_tick = frame_count + 4 + 4;
  const i32 slide_state = go_tick + 4 + 1;
  // The found notice's state, kind and index after the boss bar.
  const i32 notice_state = 39 * 4 + 174 + 48 + 4 + 8 + 4;
  const i32 notice_kind = notice_state + 8, notice_index = notice_kind + 4;
  // The game time, the 24 splits and the speed-run flag before the mash prompt's 136 bytes.
  const i32 game_time = (i32)good.size() - 136 - 101, split = game_time + 4, run_flag = split + 96;
  const struct {
    const char* what;
    i32 offset;
    i32 value;
    i32 width = 4;
  } rows[] = {
      {"four frames", frame_count, 4},    {"seven frames", frame_count, 7},
      {"slide state 4", slide_state, 4},  {"slide state -1", slide_state, -1},
      {"activation frame 8", activation, 8}, {"activation frame -1", activation + 20, -1},
      {"go arrow tick 30 of 30", go_tick, 30},
      {"notice state 4", notice_state, 4},   {"notice kind 3", notice_kind, 3},
      {"memory 20", notice_index, 20},       {"memory -1", notice_index, -1},
      {"a game time past 2^31 frames", game_time, INT32_MIN},
      {"a stage-23 split past 2^31 frames", split + 23 * 4, -1},
      {"a speed-run flag of 2", run_flag, 2, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    bytes_t damaged = good;
    memcpy(damaged.data() + row.offset, &row.value, (size_t)row.width);
    state_stream_t check = state_stream_reader(damaged.data(), (i32)damaged.size());
    check.mode = STATE_CHECK;
    hud_globals_serialize(&check);
    EXPECT_TRUE(check.overflow);
    state_stream_t read = state_stream_reader(damaged.data(), (i32)damaged.size());
    hud_globals_serialize(&read);
    EXPECT_EQ(hud_section(), good);
  }
  state_stream_t read = state_stream_reader(good.data(), (i32)good.size());
  hud_globals_serialize(&read);
  EXPECT_FALSE(read.overflow);
}

// The same presses from the same state: a keyboard drop-in, a colour step and
// a confirm on the tutorial stage reach the same whole state both times.
TEST_F(HudState, ReplayWithADropInGivesTheSameHash) {
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  players_reset();
  s_game.join_allowed = 1;
  const bytes_t start = harness_state_bytes();
  auto run = []() -> u32 {
    const u32 keys[] = {INPUT_KEY_ENTER, INPUT_KEY_RIGHT, INPUT_KEY_ENTER};
    for (u32 key : keys) {
      harness_key(key, true);
      harness_ticks(1);
      harness_key(key, false);
      harness_ticks(20);
    }
    EXPECT_EQ(s_players[0].device, PLAYER_DEVICE_KEYBOARD);
    EXPECT_EQ(s_players[0].joined, 1);
    return harness_state_hash();
  };
  const u32 first = run();
  ASSERT_TRUE(game_state_load(start.data(), (i32)start.size()));
  EXPECT_EQ(run(), first);
}

// The go arrow's sound, a tag on one tick of its animation's loop, in frames
// that an online session advances: the frames played, rolled back to a state
// saved between them and played again, play it on the same frame and save
// the same states, the virtual voice table in their header included.
TEST_F(HudState, TheGoArrowsSoundPlaysOnTheSameFrameAfterARollback) {
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(30);  // the stage's player frames are up
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  test_netplay_session_t online;
  netplay_session_t* session = online.session;
  session->peer_count = 1;
  session->peers[0].connected = 1;
  s_netplay = session;
  memset(s_rollback_voice_bits, 0, sizeof s_rollback_voice_bits);
  s_hud_view.shown = 1;
  s_hud.go_ticks = 180;  // an encounter ended short of the stage's end
  s_hud.go_anim_tick = 0;

  const sound_event_t* cursor = sound_find("sfx_ui_cursor");
  ASSERT_NE(cursor, nullptr);
  // The frames' plays of the arrow's sound, as their command slots hold them.
  auto advance = [&](i32 frames) {
    i32 plays = 0;
    for (i32 i = 0; i < frames; ++i) {
      const u32 frame = s_game.frame;
      netplay_input_t inputs[1] = {};
      rollback_advance_frame((const u8*)inputs, (i32)sizeof inputs, 0, false, session);
      const netplay_sound_frame_t& slot = session->sound_frames[frame % NETPLAY_SAVE_SLOTS];
      for (u32 c = 0; c < slot.count; ++c) plays += slot.commands[c].kind == 1 && slot.commands[c].event == cursor;
    }
    return plays;
  };
  auto save = [&] {
    u8* buffer = nullptr;
    i32 length = 0, checksum = 0;
    EXPECT_TRUE(rollback_save_state(&buffer, &length, &checksum, (i32)s_game.frame, session));
    return bytes_t(buffer, buffer + length);
  };
  // A saved state without the snapshot counter behind it, which frames run
  // again leave alone (their snapshots were taken when they first ran).
  auto compared = [](const bytes_t& b) { return bytes_t(b.begin(), b.end() - 4); };
  ASSERT_EQ(advance(4), 0);
  const bytes_t before = save();
  ASSERT_EQ(advance(12), 1) << "the tag on the animation's tenth tick";
  const bytes_t played = save();
  ASSERT_TRUE(rollback_load_state(before.data(), (i32)before.size(), session));
  EXPECT_EQ(s_hud.go_anim_tick, 4u);
  EXPECT_EQ(advance(12), 1) << "the frames run again play it again";
  EXPECT_EQ(compared(save()), compared(played));

  memset(s_rollback_voice_bits, 0, sizeof s_rollback_voice_bits);
  memset(s_rollback_voices, 0, sizeof s_rollback_voices);
  s_netplay = nullptr;
}

}  // namespace
