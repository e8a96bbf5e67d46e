// The shared service queues: capacities and their fatal overflows, command
// runs that push events, and listener calls.
#include "services/service_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fatal_trap.h"

namespace {

// Drives the shared command, event and listener queues through a small stand-alone service record,
// without a real service around them. A test adds commands, a run passes them to a handler that
// may push events, and a dispatch hands those events to the listener slots. Commands and events
// sit in fixed buffers inside the record, so the tests check the exact fill level, that a refused
// entry changes nothing, and that a run or dispatch leaves its queue empty. The owner's name
// becomes the prefix of the fatal messages, as in "test_push_event()".
const service_owner_t k_owner = {&g_log_default, "test"};

// A service record in the shared form, with the capacities of the user, save-data and achievement services.
struct test_service_t {
  service_commands_t commands;
  service_events_t events;
  api_listener_t listeners[SERVICE_LISTENER_CAPACITY];
  std::vector<u32> handled;  // command types, in handling order
};

// The parentheses value-initialize the record, so counts, fill levels and listener callbacks start
// at zero. The caller owns the result; the tests hold it in a unique_ptr.
test_service_t* make_service() { return new test_service_t(); }

// The head must stay first, because handlers receive a pointer to it and cast back to the whole
// command. With the pad the size is 16, the number the overflow message prints.
struct test_command_t {
  api_command_t head;
  u32 value;
  u32 pad;
};

// Handles a command by pushing an event whose one-word payload is the command's value.
i32 push_value_event(void* service, const api_command_t* command) {
  test_service_t* s = (test_service_t*)service;
  s->handled.push_back(command->type);
  // Needs no null check: a full queue is fatal, and only an event of size zero gets a null
  // payload.
  u32* payload = (u32*)service_events_push(&k_owner, &s->events, command->type, sizeof(u32));
  *payload = ((const test_command_t*)command)->value;
  return 0;
}

}  // namespace

TEST(ServiceEvents, CountCapacityAndEightByteRounding) {
  std::unique_ptr<test_service_t> s(make_service());
  for (i32 i = 0; i < SERVICE_EVENT_CAPACITY; ++i) {
    u8* data = (u8*)service_events_push(&k_owner, &s->events, (u32)i, 1);
    ASSERT_EQ(data, s->events.data + 8 * i);  // one byte takes eight
  }
  EXPECT_EQ(s->events.used, 8 * SERVICE_EVENT_CAPACITY);
  // Size zero keeps the data area out of it, so only the event count can refuse this push.
  EXPECT_FATAL(service_events_push(&k_owner, &s->events, 99, 0), "test_push_event(): too many events!");
  EXPECT_EQ(s->events.count, SERVICE_EVENT_CAPACITY);  // the refused event left nothing behind

  service_events_reset(&s->events);
  EXPECT_EQ(s->events.count, 0);
  EXPECT_EQ(s->events.used, 0);
}

TEST(ServiceEvents, DataAreaFillsExactlyAndEventsWithoutDataUseNone) {
  std::unique_ptr<test_service_t> s(make_service());
  EXPECT_EQ(service_events_push(&k_owner, &s->events, 0, 0), nullptr);
  EXPECT_EQ(s->events.events[0].data, nullptr);
  EXPECT_EQ(s->events.used, 0);

  const i32 quarter = SERVICE_EVENT_DATA_BYTES / 4;
  for (i32 i = 0; i < 4; ++i) ASSERT_NE(service_events_push(&k_owner, &s->events, 1, quarter - 7), nullptr);
  EXPECT_EQ(s->events.used, SERVICE_EVENT_DATA_BYTES);  // quarter - 7 rounds up to quarter
  EXPECT_FATAL(service_events_push(&k_owner, &s->events, 2, 1), "test_push_event(): too much data used for events!");
  EXPECT_EQ(service_events_push(&k_owner, &s->events, 3, 0), nullptr);  // no data still fits
  // One empty event, four quarters and the last empty one make six; the refused push is not
  // counted.
  EXPECT_EQ(s->events.count, 6);
}

TEST(ServiceCommands, CapacityAndOverflowMessage) {
  std::unique_ptr<test_service_t> s(make_service());
  const u32 fit = SERVICE_COMMAND_BYTES / sizeof(test_command_t);
  for (u32 i = 0; i < fit; ++i) {
    test_command_t* c = (test_command_t*)service_commands_add(&k_owner, &s->commands, 5, sizeof(test_command_t));
    ASSERT_EQ(c->head.type, 5u);
    ASSERT_EQ(c->head.size, sizeof(test_command_t));
    ASSERT_EQ(c->value, 0u);
  }
  // Holds only while the buffer size is a multiple of the command size, since the division for the
  // count rounds down.
  EXPECT_EQ(s->commands.used, SERVICE_COMMAND_BYTES);
  EXPECT_FATAL(service_commands_add(&k_owner, &s->commands, 5, sizeof(test_command_t)),
               "test_add_command(5, 16) : command buffer overflow!");
  EXPECT_EQ(s->commands.used, SERVICE_COMMAND_BYTES);
}

TEST(ServiceCommands, HandlerPushesEventsInCommandOrderWithinOneRun) {
  std::unique_ptr<test_service_t> s(make_service());
  // Types become 3, 1, 2, which is neither ascending nor descending, so a sorted or reversed run
  // would show.
  for (u32 value : {30u, 10u, 20u}) {
    ((test_command_t*)service_commands_add(&k_owner, &s->commands, value / 10, sizeof(test_command_t)))->value = value;
  }

  service_commands_run(s.get(), &s->commands, nullptr);  // no handler: the commands stay
  EXPECT_EQ(s->commands.used, 3 * sizeof(test_command_t));
  EXPECT_EQ(s->events.count, 0);

  service_commands_run(s.get(), &s->commands, push_value_event);
  EXPECT_EQ(s->commands.used, 0u);
  EXPECT_EQ(s->handled, (std::vector<u32>{3, 1, 2}));
  ASSERT_EQ(s->events.count, 3);
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_EQ(s->events.events[i].type, s->handled[i]);
    EXPECT_EQ(*(u32*)s->events.events[i].data, s->handled[i] * 10);
  }
}

// ---- listeners --------------------------------------------------------------------

namespace {

struct listener_log_t {
  std::vector<std::string> calls;  // "<slot>:<event type>"
  // Must point at the array being dispatched before a slot to free is chosen.
  api_listener_t* slots = nullptr;
  // Slot to clear during the next recorded call; negative means none.
  i32 free_slot_on_first_event = -1;
};

// Registered by address, so it has to outlive the dispatch.
struct listener_user_t {
  listener_log_t* log;
  i32 slot;
};

void record_call(void*, const api_event_t* event, void* user) {
  listener_user_t* u = (listener_user_t*)user;
  u->log->calls.push_back(std::to_string(u->slot) + ":" + std::to_string(event->type));
  if (u->log->free_slot_on_first_event >= 0) {
    u->log->slots[u->log->free_slot_on_first_event].callback = nullptr;
    // Disarmed after one use, so later calls only record.
    u->log->free_slot_on_first_event = -1;
  }
}

}  // namespace

TEST(ServiceListeners, SlotsFillInOrderAndRefuseTheSeventeenth) {
  api_listener_t slots[SERVICE_LISTENER_CAPACITY] = {};
  const i32 n = SERVICE_LISTENER_CAPACITY;
  for (i32 i = 0; i < n; ++i) EXPECT_EQ(service_listener_add(slots, n, record_call, nullptr), i);
  EXPECT_EQ(service_listener_add(slots, n, record_call, nullptr), -1);
  // A null callback alone marks a slot as free; its index is then handed out again.
  slots[5].callback = nullptr;
  EXPECT_EQ(service_listener_add(slots, n, record_call, nullptr), 5);
}

TEST(ServiceListeners, EventByEventInSlotOrderSkippingASlotFreedMidRun) {
  std::unique_ptr<test_service_t> s(make_service());
  listener_log_t log;
  log.slots = s->listeners;
  listener_user_t users[3] = {{&log, 0}, {&log, 1}, {&log, 2}};
  for (listener_user_t& u : users) service_listener_add(s->listeners, SERVICE_LISTENER_CAPACITY, record_call, &u);
  s->listeners[1] = {};  // a hole before the run
  log.free_slot_on_first_event = 2;  // slot 0's first call frees slot 2

  service_events_push(&k_owner, &s->events, 7, 0);
  // The four-byte payload makes the data area non-empty, so the check that dispatch resets it
  // means something.
  service_events_push(&k_owner, &s->events, 8, 4);
  service_events_dispatch(s.get(), &s->events, s->listeners, SERVICE_LISTENER_CAPACITY);
  // Event 7 reaches slot 0, which clears slot 2 before its turn; slot 1 is already empty, so event
  // 8 also finds only slot 0.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"0:7", "0:8"}));
  EXPECT_EQ(s->events.count, 0);
  EXPECT_EQ(s->events.used, 0);
}
