// The user-profile service: the start-up sign-in, sign-in and sign-out results
// in command order, and its fatal overflows.
#include "user/user.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fatal_trap.h"

namespace {

// Hands the service back through user_destroy, so it is released even when a test ends early by an
// exception.
struct user_deleter_t {
  void operator()(user_api_t* api) const { user_destroy(api); }
};
typedef std::unique_ptr<user_api_t, user_deleter_t> user_ptr_t;

// One tick as the game runs it: commands and update, then it reads the events and resets the queue.
std::vector<std::pair<u32, i32>> tick(user_api_t* api) {
  user_update(api, 1.0f / 60.0f);
  std::vector<std::pair<u32, i32>> events;
  for (i32 i = 0; i < api->events.count; ++i) {
    // The result is read from the first four bytes of the event's data, so each event queued here
    // must carry at least an i32.
    events.push_back({api->events.events[i].type, *(const i32*)api->events.events[i].data});
  }
  // The pairs are copied out first because the reset empties the queue. Without it the next tick
  // would report these events again.
  service_events_reset(&api->events);
  return events;
}

}  // namespace

TEST(User, StartUpQueuesOneSignInThatSucceedsOnTheFirstTick) {
  user_ptr_t api(user_create("Player"));
  EXPECT_STREQ(api->name, "Player");
  EXPECT_EQ(api->state, (u32)USER_STATE_IDLE);
  user_begin_sign_in(api.get());
  user_begin_sign_in(api.get());  // already pending: nothing more is queued
  EXPECT_EQ(api->commands.used, sizeof(user_command_t));
  EXPECT_EQ(api->state, (u32)USER_STATE_SIGNING_IN);

  EXPECT_EQ(tick(api.get()), (std::vector<std::pair<u32, i32>>{{USER_SIGN_IN, 0}}));
  EXPECT_EQ(api->state, (u32)USER_STATE_IDLE);
  EXPECT_EQ(api->signed_in, 1u);
  EXPECT_EQ(api->commands.used, 0u);
  // A tick with no commands yields nothing, which shows that the first one used up both the
  // command and its event.
  EXPECT_TRUE(tick(api.get()).empty());
}

TEST(User, CommandsGiveTheirResultsInOrder) {
  struct case_t {
    std::vector<u32> commands;
    std::vector<std::pair<u32, i32>> events;
  };
  // Each case runs on a new service, so it begins signed out. In the third, the second sign-out
  // finds nobody signed in, and the sign-in after it succeeds again with 0.
  const case_t cases[] = {
      {{USER_SIGN_IN, USER_SIGN_IN}, {{USER_SIGN_IN, 0}, {USER_SIGN_IN, SERVICE_ALREADY_SIGNED_IN}}},
      {{USER_SIGN_OUT}, {{USER_SIGN_OUT, SERVICE_MISSING}}},
      {{USER_SIGN_IN, USER_SIGN_OUT, USER_SIGN_OUT, USER_SIGN_IN},
       {{USER_SIGN_IN, 0}, {USER_SIGN_OUT, 0}, {USER_SIGN_OUT, SERVICE_MISSING}, {USER_SIGN_IN, 0}}},
      {{7, USER_SIGN_OUT}, {{USER_SIGN_OUT, SERVICE_MISSING}}},  // an unknown type is ignored
  };
  for (const case_t& c : cases) {
    user_ptr_t api(user_create("Player"));
    // The whole sequence is queued before the single tick, so one update has to work through it in
    // order.
    for (u32 type : c.commands) user_add_command(api.get())->head.type = type;
    EXPECT_EQ(tick(api.get()), c.events);
  }
}

TEST(User, FatalStops) {
  user_ptr_t api(user_create("a name longer than sixty-three characters is cut to fit the record!!"));
  EXPECT_EQ(std::string(api->name).size(), 63u);

  const u32 fit = SERVICE_COMMAND_BYTES / sizeof(user_command_t);  // 5461, leaving 4 bytes
  for (u32 i = 0; i < fit; ++i) user_add_command(api.get());
  // 5461 records of 12 bytes fill 65532 bytes, so the 4 left cannot hold another.
  EXPECT_FATAL(user_add_command(api.get()), "user_add_command(0, 12) : command buffer overflow!");

  // No tick runs in between, so the events pile up until the queue is exactly full. Each one
  // accounts for 8 bytes of `used`.
  for (i32 i = 0; i < SERVICE_EVENT_CAPACITY; ++i) user_push_event(api.get(), USER_SIGN_IN);
  EXPECT_EQ(api->events.used, 8 * SERVICE_EVENT_CAPACITY);
  EXPECT_FATAL(user_push_event(api.get(), USER_SIGN_IN), "user_push_event(): too many events!");

  // The command itself is well formed, leaving the null service as the reason for the stop.
  user_command_t command = {{USER_SIGN_IN, sizeof(user_command_t)}, 1};
  EXPECT_FATAL(user_get_user_status(nullptr, &command.head), "user_get_user_status(): _api must not be NULL!");
}
