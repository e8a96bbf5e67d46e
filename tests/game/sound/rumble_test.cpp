// Rumble in the running game, sent to a recording hook in place of the
// input system's: the priority merge, the ramps frame by frame, the request
// helpers, the full queue, the setting and the stop-everything preset.
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"
#include "input/input.h"
#include "players/players.h"
#include "sound/rumble.h"
#include "state/game_state.h"

namespace {

// Puts a player in slot `slot`: its device, colour and whether it is out.
void seat(i32 slot, i32 device, u32 colour, u8 out = 0) {
  s_players[slot].device = device;
  s_players[slot].joined = 1;
  s_players[slot].colour = colour;
  s_players[slot].out = out;
}

struct sent_t {
  i32 pad;
  f32 low, high;
};
std::vector<sent_t> s_sent;

void record_rumble(i32 pad, const f32 motors[2]) { s_sent.push_back({pad, motors[0], motors[1]}); }

// Device 0 drives pad 3: entry 0 of the activity list, which is allocated.
class Rumble : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    saved_input = *s_input;
    s_input->rumble = record_rumble;
    for (i32 i = 0; i < (i32)INPUT_PAD_COUNT; ++i) s_input->activity[i] = s_input->allocated[i] = -1;
    s_input->activity[0] = 3;
    s_input->allocated[0] = 3;
    s_input->allocated_count = 1;
    players_reset();
    seat(0, 0, 0);
    s_rumble_setting = 1;
    for (rumble_state_t& s : s_rumble_states) s = rumble_state_t{};
    s_rumble_queue.count = 0;
    s_sent.clear();
  }
  void TearDown() override {
    *s_input = saved_input;
    players_reset();
    s_rumble_setting = 1;
  }

  // One update; what it sent for device 0 (pad 3), or {-9} when nothing.
  sent_t step() {
    s_sent.clear();
    rumble_update();
    return s_sent.empty() ? sent_t{-9, 0, 0} : s_sent.back();
  }

  input_t saved_input;
};

TEST_F(Rumble, TwoImpactsAddUp) {
  rumble_impact(vec2{30.0f, 40.0f});  // length 50: s = 0.5
  rumble_impact(vec2{0.0f, 20.0f});   // s = 0.2
  EXPECT_EQ(s_rumble_queue.count, 2u);
  const sent_t first = step();
  EXPECT_EQ(first.pad, 3);
  EXPECT_FLOAT_EQ(first.low, 0.5f * 0.7f);
  EXPECT_EQ(first.high, 0.0f);
  EXPECT_FLOAT_EQ(s_rumble_states[0].channels[0].to, 0.2f * 0.7f);
  EXPECT_EQ(s_rumble_states[0].channels[0].frames_total, 20);
  EXPECT_EQ(s_rumble_states[0].priority, (i32)RUMBLE_PRIORITY_IMPACT);
  EXPECT_EQ(s_rumble_queue.count, 0u);

  // A vector of length 250 acts as one of 100.
  for (rumble_state_t& s : s_rumble_states) s = rumble_state_t{};
  rumble_impact(vec2{150.0f, 200.0f});
  EXPECT_FLOAT_EQ(step().low, 0.5f);
}

TEST_F(Rumble, APresetBeatsAnImpactAndBlocksItUntilItEnds) {
  rumble_impact(vec2{100.0f, 0.0f});
  rumble_preset(0, 9);  // c0 1.0 -> 1.0 over 5
  EXPECT_FLOAT_EQ(step().low, 1.0f);
  EXPECT_EQ(s_rumble_states[0].priority, (i32)RUMBLE_PRIORITY_PRESET);
  for (i32 f = 2; f <= 4; ++f) {
    rumble_impact(vec2{100.0f, 0.0f});
    EXPECT_FLOAT_EQ(step().low, 1.0f) << f;  // the impact is ignored
  }
  const sent_t last = step();  // the fifth frame sends zero
  EXPECT_EQ(last.pad, 3);
  EXPECT_EQ(last.low, 0.0f);
  EXPECT_EQ(step().pad, -9);
  EXPECT_EQ(s_rumble_states[0].priority, 0);
  rumble_impact(vec2{100.0f, 0.0f});
  EXPECT_FLOAT_EQ(step().low, 0.5f);
}

TEST_F(Rumble, PresetTenRampsDown) {
  rumble_preset(0, 10);
  const f32 expected[] = {1.0f, 0.75f, 0.5f, 0.0f};
  for (f32 e : expected) {
    const sent_t s = step();
    EXPECT_EQ(s.pad, 3);
    EXPECT_FLOAT_EQ(s.low, e);
  }
  EXPECT_EQ(step().pad, -9);
}

TEST_F(Rumble, ScaledConstantAndVelocity) {
  rumble_scaled(0, 0.04f);  // a = 0, b = 1: channel 0 alone, for one frame, which sends 0
  EXPECT_EQ(s_rumble_states[0].channels[1].frames_left, 0);
  const sent_t s = step();
  EXPECT_EQ(s.pad, 3);
  EXPECT_EQ(s.low, 0.0f);
  EXPECT_EQ(s.high, 0.0f);
  EXPECT_EQ(step().pad, -9);

  rumble_scaled(0, 0.5f);  // c1 0.45 -> 0.1 over 10, c0 0.25 -> 0.15 over 20
  sent_t scaled = step();
  EXPECT_FLOAT_EQ(scaled.high, (f32)(0.9 * 0.5));
  EXPECT_FLOAT_EQ(scaled.low, (f32)(0.5 * 0.5));
  EXPECT_EQ(s_rumble_states[0].channels[0].frames_total, 20);
  EXPECT_EQ(s_rumble_states[0].channels[1].frames_total, 10);

  for (rumble_state_t& st : s_rumble_states) st = rumble_state_t{};
  rumble_constant(0, 0.3f);
  EXPECT_FLOAT_EQ(step().high, 0.3f);
  for (rumble_state_t& st : s_rumble_states) st = rumble_state_t{};
  rumble_from_velocity(0, vec3{0.0f, 30.0f, 0.0f});  // clamped to 10: s = 1
  EXPECT_FLOAT_EQ(step().low, 0.25f);
  EXPECT_EQ(s_rumble_states[0].channels[0].frames_total, 6);
}

TEST_F(Rumble, TheSettingTheDeviceAndTheFullQueue) {
  s_rumble_setting = 0;
  rumble_preset(0, 2);
  rumble_constant(0, 1.0f);
  rumble_scaled(0, 1.0f);
  rumble_impact(vec2{100.0f, 0.0f});
  rumble_from_velocity(0, vec3{10.0f, 0.0f, 0.0f});
  rumble_all_players(2);
  EXPECT_EQ(s_rumble_queue.count, 0u);
  rumble_queue_preset(0, 2);  // does not look at the setting
  EXPECT_EQ(s_rumble_queue.count, 1u);
  s_rumble_setting = 1;
  rumble_preset(-1, 2);
  EXPECT_EQ(s_rumble_queue.count, 1u);

  // Out players and empty slots are left alone.
  seat(1, 1, 1, 1);
  rumble_all_players(2);
  EXPECT_EQ(s_rumble_queue.count, 2u);
  EXPECT_EQ(s_rumble_queue.commands[1].device, 0);

  // Device 1 has no pad: its state runs, nothing is sent for it.
  rumble_queue_preset(1, 2);
  step();
  EXPECT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(s_rumble_states[1].channels[0].frames_left, 14);

  for (u32 i = 0; i < RUMBLE_QUEUE_CAPACITY + 5; ++i) rumble_constant(2, 0.1f);
  EXPECT_EQ(s_rumble_queue.count, RUMBLE_QUEUE_CAPACITY);
  rumble_command_t extra = {};
  extra.device = 0;
  extra.priority = 99;
  extra.channels[0] = {1.0f, 1.0f, 3};
  rumble_command_push(&extra);
  EXPECT_EQ(s_rumble_queue.count, RUMBLE_QUEUE_CAPACITY);
  EXPECT_NE(s_rumble_queue.commands[RUMBLE_QUEUE_CAPACITY - 1].priority, 99);

  // Any other kind queues a command with every channel off.
  s_rumble_queue.count = 0;
  rumble_queue_preset(0, 42);
  for (const rumble_channel_t& c : s_rumble_queue.commands[0].channels) EXPECT_EQ(c.frames, 0);
}

TEST_F(Rumble, PresetElevenStopsEverything) {
  rumble_preset(0, 4);
  EXPECT_FLOAT_EQ(step().low, 0.5f);
  s_sent.clear();
  rumble_preset(0, RUMBLE_PRESET_STOP_ALL);
  ASSERT_EQ(s_sent.size(), INPUT_PAD_COUNT);  // zeros to every entry of the allocated list at once
  EXPECT_EQ(s_sent[0].pad, 3);
  for (u32 i = 1; i < INPUT_PAD_COUNT; ++i) EXPECT_EQ(s_sent[i].pad, -1);
  for (const sent_t& s : s_sent) EXPECT_EQ(s.low + s.high, 0.0f);
  EXPECT_EQ(step().pad, -9);  // its empty command replaced the running one
  EXPECT_EQ(s_rumble_states[0].priority, 0);
}

}  // namespace
