// Two to four machines in one process play through a lossy in-memory
// network: they stay in step frame for frame while they roll back, and when
// one falls silent the others report it interrupted, then disconnected, cut
// it from the same frame and go on in step.
#include <gtest/gtest.h>

#include <memory>

#include "peer_machines.h"
#include "rollnet/backends/p2p_vantric.h"
#include "rollnet_capture.h"
#include "test_clock.h"

namespace {

const memory_network_settings_t LOSSY = {0.05, 0.03, 60, 100};  // 80 +- 20 ms, 5 % lost, 3 % twice

// Frames confirmed on every machine that still plays, and whether each such
// frame's state is the same on all of them.
void expect_in_step(peer_machines_t* world, const char* phase) {
  i32 confirmed = INT32_MAX;
  for (i32 i = 0; i < world->count; i++) {
    const peer_machine_t& m = world->machines[i];
    if (m.silent) continue;
    // The states that exist: every frame up to the one a machine is at.
    i32 known = std::min<i32>(m.confirmed + 1, (i32)m.state_at.size() - 1);
    confirmed = std::min(confirmed, known);
  }
  ASSERT_GT(confirmed, 0) << phase;
  i32 reference = -1;
  for (i32 i = 0; i < world->count; i++) {
    if (world->machines[i].silent) continue;
    if (reference < 0) {
      reference = i;
      continue;
    }
    const std::vector<i32>& a = world->machines[reference].state_at;
    const std::vector<i32>& b = world->machines[i].state_at;
    i32 first_difference = -1;
    for (i32 f = 1; f <= confirmed && first_difference < 0; f++) {
      if (a[(size_t)f] != b[(size_t)f]) first_difference = f;
    }
    EXPECT_EQ(first_difference, -1) << phase << ": machines " << reference << " and " << i << " of "
                                    << world->count << ", confirmed up to " << confirmed;
  }
}

// The events of one type about `player` a machine got from `since` on.
std::vector<peer_event_t> events_about(const peer_machine_t& m, i32 type, i32 player, u32 since) {
  std::vector<peer_event_t> found;
  for (const peer_event_t& e : m.events) {
    if (e.event.type == type && e.event.player == player && e.time >= since) found.push_back(e);
  }
  return found;
}

struct PeerPlay : testing::TestWithParam<i32> {};

}  // namespace

TEST_P(PeerPlay, MachinesStayInStepThroughLossAndASilentPeer) {
  const i32 count = GetParam();
  stderr_capture_t err;
  test_clock_t clock(1000);
  auto world = std::make_unique<peer_machines_t>();
  peer_machines_start(world.get(), count, 7 + (u64)count, LOSSY);

  // 5,000 frames on every machine.
  auto slowest = [&] {
    i32 frames = INT32_MAX;
    for (i32 i = 0; i < count; i++) {
      if (!world->machines[i].silent) frames = std::min(frames, world->machines[i].toy.state.frame);
    }
    return frames;
  };
  for (i32 round = 0; round < 40000 && slowest() < 5000; round++) peer_machines_round(world.get());
  ASSERT_GE(slowest(), 5000);
  for (i32 i = 0; i < count; i++) {
    const peer_machine_t& m = world->machines[i];
    EXPECT_GT(m.toy.loads, 0) << "machine " << i << " never rolled back";
    EXPECT_EQ(m.toy.bad_loads, 0) << "machine " << i;
    EXPECT_EQ(m.confirmed >= 4900, true) << "machine " << i << " confirmed " << m.confirmed;
  }
  expect_in_step(world.get(), "lossy play");
  EXPECT_GT(world->net.lost, 0u);
  EXPECT_GT(world->net.duplicated, 0u);

  // The last machine falls silent.
  peer_machine_t* silent = &world->machines[count - 1];
  silent->silent = true;
  memory_network_cut(&world->net, silent->id);  // what it had sent is lost with it
  const i32 silent_player = count;
  std::vector<i32> loads_before(count);
  for (i32 i = 0; i < count; i++) loads_before[i] = world->machines[i].toy.loads;
  u32 silent_from = test_clock_t::now;
  while (test_clock_t::now < silent_from + 7000) peer_machines_round(world.get());
  for (i32 round = 0; round < 600; round++) peer_machines_round(world.get());

  for (i32 i = 0; i < count - 1; i++) {
    const peer_machine_t& m = world->machines[i];
    // (While the session synchronised, a peer whose sync messages were lost
    // may have been reported interrupted already.)
    std::vector<peer_event_t> interrupted = events_about(m, ROLLNET_EVENT_INTERRUPTED, silent_player, silent_from);
    std::vector<peer_event_t> disconnected = events_about(m, ROLLNET_EVENT_DISCONNECTED, silent_player, silent_from);
    ASSERT_EQ(interrupted.size(), 1u) << "machine " << i;
    // A later event re-cuts the player at an earlier frame that another peer reported.
    ASSERT_GE(disconnected.size(), 1u) << "machine " << i;
    EXPECT_EQ(interrupted[0].event.disconnect_timeout, 3000);
    // Within a tick of the timers (two when the time-sync wait left one out).
    u32 waited = interrupted[0].time - interrupted[0].last_heard;
    EXPECT_GT(waited, 2000u) << "machine " << i;
    EXPECT_LE(waited, 2000u + 2 * PEER_TICK_MS) << "machine " << i;
    waited = disconnected[0].time - disconnected[0].last_heard;
    EXPECT_GT(waited, 5000u) << "machine " << i;
    EXPECT_LE(waited, 5000u + 2 * PEER_TICK_MS) << "machine " << i;
    EXPECT_TRUE(events_about(m, ROLLNET_EVENT_RESUMED, silent_player, silent_from).empty()) << "machine " << i;

    // The cut was re-run with the silent player's input zeroed and flagged.
    EXPECT_NE(m.disconnect_flags_seen & (1 << (count - 1)), 0) << "machine " << i;
    EXPECT_GT(m.toy.loads, loads_before[i]) << "machine " << i;
    EXPECT_EQ(m.toy.bad_loads, 0) << "machine " << i;
    EXPECT_GT(m.toy.state.frame, 5100) << "machine " << i << " stopped after the cut";
  }
  expect_in_step(world.get(), "after the cut");

  EXPECT_EQ(s_platform.quit, 0);
  EXPECT_EQ(err.asserts(), 0);
  EXPECT_EQ(err.count("FATAL"), 0) << err.text().substr(0, 2000);
  peer_machines_stop(world.get());
}

INSTANTIATE_TEST_SUITE_P(Machines, PeerPlay, testing::Values(2, 3, 4),
                         [](const testing::TestParamInfo<i32>& info) { return std::to_string(info.param); });
