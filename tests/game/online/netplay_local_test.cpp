// This machine's side of an online session: the input bytes of a local
// player from the keyboard or a pad, whether another local pad may join, and
// the players left without a hero after a rewind.
#include <gtest/gtest.h>

#include <string.h>

#include "actors/entity.h"
#include "harness.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "input/input.h"
#include "level/level_ids.h"
#include "menus/popup.h"
#include "online/netplay.h"
#include "players/players.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/rewind.h"
#include "state/stage_flow.h"

namespace {

// A fatal failure in SetUp makes gtest skip the test body, so no test runs on a harness that did
// not start. There is no TearDown: the tests release the keys they press themselves.
class NetplayLocal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
  }
};

// Bytes 0 to 3 of a player's entry as one word in this machine's byte order, and byte 4; bytes 5
// to 7 are only checked.
struct bytes8_t {
  u32 word;
  u8 flags;
};

// One local player's bytes for this tick, as the session reads them after clearing them.
bytes8_t read_input(i32 device) {
  // Zeroed because bytes the call leaves alone must read as 0 in the checks below.
  u8 out[8] = {};
  netplay_read_pad_input(nullptr, 0, device, out, nullptr);
  bytes8_t b;
  memcpy(&b.word, out, 4);
  b.flags = out[4];
  // The OR is 0 only when all three bytes are 0, so one check covers them.
  EXPECT_EQ(out[5] | out[6] | out[7], 0);
  return b;
}

TEST_F(NetplayLocal, KeyboardPressesBecomeFlagsOnTheFrameTheyGoDown) {
  struct case_t {
    const char* name;
    std::vector<u32> keys;
    u8 flags;
  };
  const case_t cases[] = {
      {"escape: cancel and pause", {INPUT_KEY_ESCAPE}, NETPLAY_EDGE_BACK | NETPLAY_EDGE_PAUSE},
      {"space: accept", {INPUT_KEY_SPACE}, NETPLAY_EDGE_ACCEPT},
      {"enter: accept", {INPUT_KEY_ENTER}, NETPLAY_EDGE_ACCEPT},
      {"space and enter: accept once", {INPUT_KEY_SPACE, INPUT_KEY_ENTER}, NETPLAY_EDGE_ACCEPT},
      {"enter with left alt: nothing", {INPUT_KEY_LEFT_ALT, INPUT_KEY_ENTER}, 0},
      {"enter with right alt: nothing", {INPUT_KEY_RIGHT_ALT, INPUT_KEY_ENTER}, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // All keys of a case go down before the one tick, so a pair arrives in the same frame.
    for (u32 key : c.keys) harness_key(key, true);
    harness_ticks(1);
    bytes8_t first = read_input(PLAYER_DEVICE_KEYBOARD);
    EXPECT_EQ(first.flags, c.flags);
    // Two keys and no flags picks out just the two Alt rows; space with enter also has two keys
    // but expects a flag.
    if (c.keys.size() == 2 && c.flags == 0) {
      EXPECT_EQ(first.word, 0u);  // the keyboard's word is 0 while Alt and Enter are down
    }
    harness_ticks(1);  // held: no press any more
    EXPECT_EQ(read_input(PLAYER_DEVICE_KEYBOARD).flags, 0);
    // Released for a whole tick, or a key shared with the next case, such as enter, would count as
    // held and give no press.
    for (u32 key : c.keys) harness_key(key, false);
    harness_ticks(1);
  }
  harness_key(INPUT_KEY_RIGHT, true);
  harness_ticks(1);
  // Checked first because the comparison below would also pass with 0 on both sides.
  EXPECT_NE(read_input(PLAYER_DEVICE_KEYBOARD).word, 0u);
  EXPECT_EQ(read_input(PLAYER_DEVICE_KEYBOARD).word, input_word_from_keyboard());
  harness_key(INPUT_KEY_RIGHT, false);
  harness_ticks(1);
}

TEST_F(NetplayLocal, APadsWordAndPressesComeFromItsPort) {
  const i32 pad = harness_pad_plug();
  ASSERT_GE(pad, 0);
  harness_pad(pad, 1u << INPUT_BUTTON_A, 0, 0);
  harness_ticks(1);
  // Ports and pad numbers are separate: the port is the index whose activity entry holds the pad's
  // number, and -1 means none was found.
  i32 port = -1;
  for (i32 i = 0; i < INPUT_PAD_COUNT; ++i) {
    if (s_input->activity[i] == pad) port = i;
  }
  ASSERT_GE(port, 0);
  EXPECT_EQ(read_input(port).flags, NETPLAY_EDGE_ACCEPT);
  // A stays down from the tick before, so only B and Start are new: the flags expected are back
  // and pause, without accept.
  harness_pad(pad, 1u << INPUT_BUTTON_A | 1u << INPUT_BUTTON_B | 1u << INPUT_BUTTON_START, 0.9f, 0);
  harness_ticks(1);
  bytes8_t both = read_input(port);
  EXPECT_EQ(both.flags, NETPLAY_EDGE_BACK | NETPLAY_EDGE_PAUSE);
  EXPECT_EQ(both.word, input_word_from_pad(input_pad_index_of_port(port)));
  EXPECT_NE(both.word, 0u);

  // A device number with no pad, one outside 0-7, and the pad once unplugged: a zero word, no flags.
  for (i32 device : {port == 7 ? 6 : 7, 8, -5}) {
    // The first device is 7, or 6 when the pad itself sits on port 7, so it never names the
    // plugged pad.
    bytes8_t none = read_input(device);
    EXPECT_EQ(none.word, 0u) << device;
    EXPECT_EQ(none.flags, 0) << device;
  }
  harness_pad_unplug(pad);
  harness_ticks(1);
  EXPECT_EQ(read_input(port).word, 0u);
}

TEST_F(NetplayLocal, AWindowBehindOrAPauseGivesAFrameWithoutInput) {
  for (int paused = 0; paused < 2; ++paused) {
    if (paused) {
      s_game.paused = 1;
    } else {
      harness_window_in_front(false);
    }
    // Escape would give flags and Right a nonzero word in a normal frame, so zeros for both show
    // that the input was held back.
    harness_key(INPUT_KEY_ESCAPE, true);
    harness_key(INPUT_KEY_RIGHT, true);
    harness_ticks(1);
    bytes8_t b = read_input(PLAYER_DEVICE_KEYBOARD);
    EXPECT_EQ(b.word, 0u);
    EXPECT_EQ(b.flags, 0);
    harness_key(INPUT_KEY_ESCAPE, false);
    harness_key(INPUT_KEY_RIGHT, false);
    harness_ticks(1);
    // Both causes are undone in either pass; a window left behind by the first would hide whether
    // the pause works alone.
    s_game.paused = 0;
    harness_window_in_front(true);
  }
}

TEST_F(NetplayLocal, ALocalJoinIsRefusedForEachOfNineReasonsElseFollowsTheDropInFlag) {
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  players_reset();
  s_snapshots_on = 0;
  struct case_t {
    const char* name;
    // Lambdas without captures convert to plain function pointers, so each row can change only
    // global state.
    void (*set)();
    void (*undo)();
  };
  const case_t refusals[] = {
      {"snapshots in a stage", [] { s_snapshots_on = 1; }, [] { s_snapshots_on = 0; }},
      {"a rewind", [] { s_rewinding = 1; }, [] { s_rewinding = 0; }},
      {"a transition", [] { s_game.transition_active = 1; }, [] { s_game.transition_active = 0; }},
      {"a cutscene", [] { s_game.cutscene_freeze = 1; }, [] { s_game.cutscene_freeze = 0; }},
      {"the results", [] { s_results.state = RESULTS_OPENING; }, [] { s_results.state = RESULTS_OFF; }},
      {"the window behind", [] { harness_window_in_front(false); }, [] { harness_window_in_front(true); }},
      {"a speed run", [] { s_hud_speed_run.active = 1; }, [] { s_hud_speed_run.active = 0; }},
      {"a popup", [] { s_popup.kind = 1; }, [] { s_popup.kind = POPUP_KIND_NONE; }},
      {"every unlocked hero plays", [] { s_player_count = (u32)s_game.num_unlocked_vigilors; }, [] { s_player_count = 0; }},
  };
  for (u8 flag : {0, 1}) {
    s_game.join_allowed = flag;
    // The baseline with no refusal set. Only in the pass with flag 1 do the rows below prove
    // anything, since flag 0 already refuses.
    EXPECT_EQ(netplay_local_join_allowed(nullptr, nullptr), flag != 0);
    for (const case_t& c : refusals) {
      c.set();
      EXPECT_FALSE(netplay_local_join_allowed(nullptr, nullptr)) << c.name;
      // Undone before the next row so that each reason is tested alone; EXPECT rather than ASSERT
      // lets this run after a failure.
      c.undo();
    }
  }
  // The boundary: with 6 heroes unlocked, 6 players are refused but 5 may be joined. The drop-in
  // flag is still 1 from the loop's last pass.
  s_player_count = (u32)s_game.num_unlocked_vigilors - 1;
  EXPECT_TRUE(netplay_local_join_allowed(nullptr, nullptr));
  s_player_count = 0;
  s_game.mode = GAME_MODE_MAIN_MENU;  // snapshots refuse only in a stage
  s_snapshots_on = 1;
  EXPECT_TRUE(netplay_local_join_allowed(nullptr, nullptr));
  s_snapshots_on = 0;
  s_game.mode = GAME_MODE_BRAWLER;
}

bool in_world(u32 hero) {
  // An entity handle holds the kind in its low 32 bits and the pool's handle in its high 32. The
  // cast comes before the shift, as shifting a 32-bit value by 32 is undefined.
  const entity_handle_t e = (u64)ENTITY_HERO | (u64)hero << 32;
  for (u32 i = 0; i < s_world_entities.count; ++i) {
    if (s_world_entities.handles[i] == e) return true;
  }
  return false;
}

TEST_F(NetplayLocal, SlotsWhoseHeroIsGoneAreFreedAndHeroesNoSlotOwnsAreDestroyed) {
  game_set_mode(GAME_MODE_BRAWLER, LEVEL_BRAWLER_CANYON, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  actor_pools_clear();
  players_reset();
  for (i32 slot = 0; slot < 4; ++slot) {
    s_players[slot].joined = 1;
    s_players[slot].device = PLAYER_DEVICE_KEYBOARD;
    ASSERT_NE(hero_spawn(slot, 100.0f + 40.0f * (f32)slot, 0, 0, 0, 1), nullptr);
  }
  // The slots were marked joined by hand, so the count has to be set to match them.
  s_player_count = 4;
  // Copied now because slot 1 is about to be cleared and slot 3 overwritten.
  const u32 gone = s_players[1].hero, out_gone = s_players[2].hero, kept = s_players[0].hero;
  ASSERT_TRUE(in_world(gone));
  // Slot 1's hero and slot 2's hero no longer exist (slot 2 is out); slot 3 names slot 0's hero.
  s_hero_pool.free(s_hero_pool.lookup(gone));
  s_hero_pool.free(s_hero_pool.lookup(out_gone));
  s_players[2].out = 1;
  // Looked up before slot 3 is redirected; after that no slot names this live hero.
  hero_t* orphan = s_hero_pool.lookup(s_players[3].hero);
  const u32 orphan_handle = s_players[3].hero;
  s_players[3].hero = kept;
  // Any value but -1 would do, so that the reset to -1 can be seen.
  s_hud.slot_mark[1] = 5;
  ASSERT_NE(orphan, nullptr);

  netplay_remove_departed_players();
  // 4 - 1: only slot 1 is freed. Slot 2 is out and slot 3 names a hero that exists, so both still
  // count.
  EXPECT_EQ(s_player_count, 3u);
  EXPECT_EQ(s_players[1].device, PLAYER_DEVICE_NONE);
  EXPECT_EQ(s_players[1].joined, 0);
  EXPECT_EQ(s_players[1].reserved_flag, 1);
  EXPECT_EQ(s_hud.slot_mark[1], -1);
  EXPECT_FALSE(in_world(gone));
  EXPECT_EQ(s_players[2].hero, out_gone);  // out: left as it is
  EXPECT_EQ(s_players[2].joined, 1);
  EXPECT_EQ(s_hero_pool.lookup(orphan_handle), nullptr);
  EXPECT_FALSE(in_world(orphan_handle));
  EXPECT_NE(s_hero_pool.lookup(kept), nullptr);  // slot 0's own hero stays
  EXPECT_TRUE(in_world(kept));
  EXPECT_EQ(s_players[3].hero, kept);

  players_reset();
  // With nobody joined the count must stay 0; it is unsigned, so one decrement too many would wrap
  // to a huge number.
  netplay_remove_departed_players();
  EXPECT_EQ(s_player_count, 0u);
}

}  // namespace
