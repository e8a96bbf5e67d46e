// The player slots' operations: clamps, score multiplier, statistics, the
// played-colours record with its achievement, devices and pad lookups, and
// the computer-driven heroes' slots.
#include <gtest/gtest.h>

#include <string.h>

#include "achievement/achievement.h"
#include "data/json.h"
#include "harness.h"
#include "input/input.h"
#include "players/players.h"
#include "save/settings.h"
#include "shell/app.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

// Each test starts on the recording harness with startup over and the slots emptied. There is no
// TearDown, so a test that changes the game mode, plugs pads or sets the light hook puts that back
// itself.
class PlayerSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    players_reset();
  }
};

// Bit n stands for colour n, so six colours fill 0 to 63. The fallback of -1 lies outside that
// range and can't pass for a mask with no colours played.
i32 played_mask() { return json_ref_as_int(json_ref_at_key(json_ref_t{s_settings_doc, 0}, "vigilors_played"), -1); }

// The name of the achievement each queued unlock command asks for, in order.
std::vector<std::string> queued_unlocks() {
  std::vector<std::string> names;
  achievement_api_t* service = s_app.achievement_service;
  // The buffer's fill is counted in bytes, so the walk steps by one command and stops before a
  // command that isn't wholly inside it. Without a service the list stays empty.
  for (u32 at = 0; service && at + sizeof(achievement_command_t) <= service->commands.used; at += sizeof(achievement_command_t)) {
    const achievement_command_t* c = (const achievement_command_t*)(service->commands.bytes + at);
    const u8* record = c->entry->record;
    i32 offset;
    // A record opens with a 4-byte offset, counted from the record's own start, to its name. The
    // copy reads it without asking for an aligned address.
    memcpy(&offset, record, 4);
    names.push_back((const char*)record + offset);
  }
  return names;
}

TEST_F(PlayerSlots, ResetLeavesEmptySlots) {
  // The count and one slot are dirtied first, so the checks below can't pass on values that were
  // zero anyway.
  s_player_count = 3;
  s_players[2].health = 50;
  players_reset();
  EXPECT_EQ(players_get_count(), 0u);
  for (const player_t& p : s_players) {
    EXPECT_EQ(p.device, PLAYER_DEVICE_NONE);
    EXPECT_EQ(p.reserved_flag, 1);
    EXPECT_EQ(p.health, 0.0f);
    EXPECT_FALSE(p.joined);
  }
}

TEST_F(PlayerSlots, ValuesAreHeldToTheirRanges) {
  struct row_t {
    const char* what;
    // The lambdas capture nothing and so convert to a plain function pointer. Each one works on
    // slot 1, the slot the loop reads back.
    void (*op)();
    i32 lives;
    f32 health, super;
  };
  // Lives stay within 0 to 2, health within 0 to 100 and super within 0 to 200. For example, 180 +
  // 50 = 230 is held to 200, and damage of 30 on 20 health stops at 0. The zeros in the other
  // columns check that an operation leaves those values alone.
  const row_t rows[] = {
      {"lives 5", [] { player_set_lives(1, 5); }, 2, 0, 0},
      {"lives -1", [] { player_set_lives(1, -1); }, 0, 0, 0},
      {"health 130", [] { player_set_health(1, 130); }, 0, 100, 0},
      {"health -4", [] { player_set_health(1, -4); }, 0, 0, 0},
      {"super 250", [] { player_set_super(1, 250); }, 0, 0, 200},
      {"super 30 - 50", [] { player_set_super(1, 30), player_add_super(1, -50); }, 0, 0, 0},
      {"super 180 + 50", [] { player_set_super(1, 180), player_add_super(1, 50); }, 0, 0, 200},
      {"damage 30 of 20", [] { player_set_health(1, 20), player_take_damage(1, 30); }, 0, 0, 0},
      {"damage 30 of 90", [] { player_set_health(1, 90), player_take_damage(1, 30); }, 0, 60, 0},
  };
  for (const row_t& row : rows) {
    players_reset();
    row.op();
    EXPECT_EQ(s_players[1].lives, row.lives) << row.what;
    EXPECT_EQ(s_players[1].health, row.health) << row.what;
    EXPECT_EQ(s_players[1].super, row.super) << row.what;
  }
  // The slot number of the colour, lives and health operations is clamped.
  player_set_lives(9, 1);
  // Slot 9 was written and slot 5 is read: both are the last slot.
  EXPECT_EQ(player_get_lives(5), 1);
  player_set_health(-3, 40);
  EXPECT_EQ(player_get_health(0), 40.0f);
  // Both arguments are out of range here: slot 7 becomes 5 and colour 9 becomes 5.
  player_set_color(7, 9);
  EXPECT_EQ(player_get_color(5), 5);
  player_set_color(2, -1);
  EXPECT_EQ(player_get_color(2), 0);
}

TEST_F(PlayerSlots, ScoreMultiplierFollowsTheCombo) {
  struct row_t {
    i32 combo;
    u32 multiplier;
  };
  // The multiplier goes up by one for every 25 hits, but the last step comes at 99, not 100: 98
  // still gives 4, 99 gives 5. It stays at 5 above that, and a negative combo gives 1.
  const row_t rows[] = {{0, 1}, {24, 1}, {25, 2}, {49, 2}, {50, 3}, {75, 4}, {98, 4}, {99, 5}, {120, 5}, {-3, 1}};
  for (const row_t& row : rows) EXPECT_EQ(player_score_multiplier(row.combo), row.multiplier) << row.combo;

  // Without a hero the points go in as they are, into all three scores.
  player_add_score(2, 100);
  // The second call shows that points add up instead of replacing the score.
  player_add_score(2, 100);
  EXPECT_EQ(s_players[2].score_total, 200u);
  EXPECT_EQ(player_get_level_score(2), 200u);
  EXPECT_EQ(s_players[2].stats_stage.score, 200u);
  // The resets are nested: the level's leaves the stage score, and the stage's leaves the total.
  players_reset_level_stats();
  EXPECT_EQ(player_get_level_score(2), 0u);
  EXPECT_EQ(s_players[2].stats_stage.score, 200u);
  players_reset_stage_stats();
  EXPECT_EQ(s_players[2].stats_stage.score, 0u);
  EXPECT_EQ(s_players[2].score_total, 200u);
}

TEST_F(PlayerSlots, HitsAndStreaks) {
  player_count_hit_landed(0);
  player_count_hit_landed(0);
  EXPECT_EQ(player_get_hit_streak(0), 2u);
  EXPECT_EQ(s_players[0].hits_landed_total, 2u);
  EXPECT_EQ(s_players[0].stats_stage.hits_landed, 2u);
  EXPECT_EQ(s_players[0].stats_level.best_streak, 0u) << "outside the vehicle mode the hero's combo counts";
  // A hit taken ends the streak, so the three vehicle hits further down count from 0 and give a
  // best streak of exactly 3.
  player_count_hit_taken(0);
  EXPECT_EQ(player_get_hit_streak(0), 0u);
  EXPECT_EQ(s_players[0].hits_taken_total, 1u);

  // The vehicle mode counts the slot's own streak as the best one.
  u32 mode = s_game.mode;
  s_game.mode = GAME_MODE_VEHICLE;
  for (i32 i = 0; i < 3; ++i) player_count_hit_landed(0);
  s_game.mode = mode;
  EXPECT_EQ(s_players[0].stats_level.best_streak, 3u);
  EXPECT_EQ(s_players[0].stats_stage.best_streak, 3u);
  EXPECT_EQ(s_players[0].best_streak_total, 3u);

  player_count_super_used(0);
  EXPECT_EQ(s_players[0].stats_level.supers_used, 1u);
  EXPECT_EQ(s_players[0].stats_stage.supers_used, 1u);
}

TEST_F(PlayerSlots, JoinsRecordThePlayedColours) {
  ASSERT_NE(s_app.achievement_service, nullptr);
  json_ref_set_int(json_ref_t{s_settings_doc, 0}, "vigilors_played", 0);
  // The queue, the mask and the save countdown all start from zero, so whatever they hold later
  // comes from the joins in this test.
  s_app.achievement_service->commands.used = 0;
  s_save_countdown = 0;

  // A computer-driven slot plays no colour of its own.
  s_players[4].device = PLAYER_DEVICE_COMPUTER;
  s_players[4].colour = 3;
  player_set_joined(4, 1);
  EXPECT_EQ(played_mask(), 0);
  // A countdown still at 0 means that this join asked for no save.
  EXPECT_EQ(s_save_countdown, 0);

  for (u32 colour = 0; colour < 5; ++colour) {
    s_players[0].device = PLAYER_DEVICE_KEYBOARD;
    s_players[0].colour = colour;
    player_set_joined(0, 1);
  }
  // Colours 0 to 4 set the bits 1 + 2 + 4 + 8 + 16 = 31. Colour 5 adds 32, and only the full 63
  // queues the unlock.
  EXPECT_EQ(played_mask(), 31);
  EXPECT_GT(s_save_countdown, 0);
  EXPECT_TRUE(queued_unlocks().empty());
  s_players[1].device = 0;
  s_players[1].colour = 5;
  player_set_joined(1, 1);
  EXPECT_EQ(played_mask(), 63);
  EXPECT_EQ(queued_unlocks(), std::vector<std::string>{"all_heroes"});

  // A stored value that is no number reads as none played; one out of range keeps its six bits.
  json_ref_set_string(json_ref_t{s_settings_doc, 0}, "vigilors_played", "many");
  player_set_joined(0, 1);
  // Slot 0 still has colour 4 from the end of the loop, so its join adds bit 4 alone.
  EXPECT_EQ(played_mask(), 1 << 4);
  json_ref_set_int(json_ref_t{s_settings_doc, 0}, "vigilors_played", 64 + 2);
  player_set_joined(0, 1);
  // 66 loses its bit 6 and leaves 2; colour 4 adds 16, which makes 18.
  EXPECT_EQ(played_mask(), 2 | 1 << 4);
  // Slots 0, 1 and 4 have joined, so the computer's slot counts as active too.
  EXPECT_EQ(players_count_active(), 3);
  s_players[1].out = 1;
  EXPECT_EQ(players_count_active(), 2);
  // Slot 1 holds colour 5 and is out, yet its colour stays taken.
  EXPECT_TRUE(players_color_in_use(5));
  EXPECT_FALSE(players_color_in_use(2));
}

TEST_F(PlayerSlots, DevicesAndPads) {
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  // The keyboard's -2 is kept apart from -1, which means no pad.
  EXPECT_EQ(player_get_pad_index(0), -2);
  EXPECT_EQ(player_get_device(-1), -1);
  EXPECT_EQ(player_get_assigned_device(-2), -1);
  EXPECT_EQ(player_get_pad_index(1), -1);  // no device
  s_players[1].device = 9;
  EXPECT_EQ(player_get_pad_index(1), -1);  // no such port

  // Two pads plugged; the second one shows activity first and so has port 0.
  i32 first = harness_pad_plug(), second = harness_pad_plug();
  ASSERT_GE(second, 0);
  harness_pad(second, 1u << INPUT_BUTTON_A, 0, 0);
  // A tick after each press lets the input frame see the pads one at a time, which settles the
  // order of their ports.
  harness_ticks(1);
  harness_pad(first, 1u << INPUT_BUTTON_A, 0, 0);
  harness_ticks(1);
  s_players[1].device = 0;
  s_players[2].device = 1;
  // The index is the pad's place in the connected list, not its port: slot 1 is on port 0, which
  // belongs to the pad plugged second, at index 1.
  EXPECT_EQ(player_get_pad_index(1), 1);  // the second pad in the connected list
  EXPECT_EQ(player_get_pad_index(2), 0);

  // The light bar takes the pad's id and the hero colour's RGBA, once the input system has the hook.
  static i32 lit_pad;
  static u32 lit_colour;
  lit_pad = -5;
  player_set_color(1, 3);
  EXPECT_EQ(lit_pad, -5) << "no hook, no call";
  // The lambda can write the pad and colour without a capture because both are static.
  s_input->pad_colour = [](i32 pad, u32 rgba) { lit_pad = pad, lit_colour = rgba; };
  player_set_color(1, 3);
  EXPECT_EQ(lit_pad, second);
  // Red is in the lowest byte: FF red, 00 green, 80 blue, FF alpha.
  EXPECT_EQ(lit_colour, 0xFF8000FFu);  // pink
  player_update_light_color(2, 9);
  EXPECT_EQ(lit_pad, first);
  EXPECT_EQ(lit_colour, 0xFF00FF00u);  // held to green
  lit_pad = -5;
  player_set_color(0, 1);  // the keyboard has no light
  EXPECT_EQ(lit_pad, -5);
  s_input->pad_colour = nullptr;

  harness_pad_unplug(second);
  // The slot still names port 0, so the lookup has to notice that the port is empty.
  EXPECT_EQ(player_get_pad_index(1), -1) << "its pad was unplugged";
  harness_pad_unplug(first);
}

TEST_F(PlayerSlots, ComputerHeroesTakeTheFreeColours) {
  s_players[0] = player_t{};
  s_players[0].device = PLAYER_DEVICE_KEYBOARD;
  s_players[0].joined = 1;
  s_players[0].colour = 0;
  s_players[1].device = 0;
  s_players[1].joined = 1;
  s_players[1].colour = 2;
  i32 slots[PLAYER_COUNT];
  ASSERT_EQ(players_take_computer_slots(3, 5, slots), 3);
  // Slots and colours are filled separately, each in rising order. Slots 0 and 1 have devices and
  // colours 0 and 2 are taken, so slot 2 gets colour 1.
  const i32 wanted_slots[] = {2, 3, 4};
  const u32 wanted_colours[] = {1, 3, 4};
  for (i32 i = 0; i < 3; ++i) {
    const player_t& p = s_players[slots[i]];
    EXPECT_EQ(slots[i], wanted_slots[i]);
    EXPECT_EQ(p.colour, wanted_colours[i]);
    EXPECT_EQ(p.device, PLAYER_DEVICE_COMPUTER);
    EXPECT_EQ(p.health, 100.0f);
    EXPECT_FALSE(p.joined);
  }
  // Only slot 5 is left without a device.
  EXPECT_EQ(players_take_computer_slots(4, 6, slots), 1);
  EXPECT_EQ(slots[0], 5);
  // The result can be lower than the number asked for, so only that many entries of the array are
  // filled in by the call.
  EXPECT_EQ(players_take_computer_slots(1, 6, slots), 0);
}

TEST_F(PlayerSlots, LivesAndHealthOfTheJoined) {
  s_players[0].joined = 1;
  s_players[0].lives = 0;
  s_players[0].out = 1;
  s_players[0].health = 10;
  s_players[0].super = 50;
  // Slot 3 hasn't joined and serves as the control: its single life must survive the reset.
  s_players[3].lives = 1;
  players_reset_lives();
  players_restore_health();
  EXPECT_EQ(s_players[0].lives, 2);
  EXPECT_FALSE(s_players[0].out);
  EXPECT_EQ(s_players[0].health, 100.0f);
  EXPECT_EQ(s_players[0].super, 0.0f);
  EXPECT_EQ(s_players[3].lives, 1) << "only joined slots";
  players_set_join_allowed(1);
  EXPECT_EQ(s_game.join_allowed, 1);
}

}  // namespace
