// Service queues: appending commands and events, running commands, calling listeners.
#include "services/service_queue.h"

#include <string.h>

// ---- commands -------------------------------------------------------------------

api_command_t* service_command_append(const service_owner_t* owner, u8* bytes, u32* used, u32 capacity, u32 type,
                                      u32 size) {
  // The sum is taken in 64 bits so that a huge size cannot wrap past the check. With 65528 of
  // 65536 bytes used, a size of 8 still fits and 16 is fatal.
  if ((u64)*used + size > capacity) {
    LOG_FATAL(*owner->channel, "%s_add_command(%d, %d) : command buffer overflow!", owner->name, (i32)type,
              (i32)size);
  }
  api_command_t* command = (api_command_t*)(bytes + *used);
  // The clearing covers the head too, so type and size are written after it.
  memset(command, 0, size);
  command->type = type;
  command->size = size;
  *used += size;
  return command;
}

void service_command_run(void* service, api_command_fn handler, u8* bytes, u32* used) {
  if (*used == 0 || !handler) return;
  // `used` is read afresh each time, so commands a handler appends run in this pass too.
  for (u32 offset = 0; offset < *used;) {
    const api_command_t* command = (const api_command_t*)(bytes + offset);
    if (command->size < sizeof(api_command_t)) break;  // a command without a head would never advance
    handler(service, command);
    // The size is read again after the handler returns, so a handler must leave the command's head
    // as it was.
    offset += command->size;
  }
  *used = 0;
}

// ---- events ---------------------------------------------------------------------

void* service_event_append(const service_owner_t* owner, api_event_t* events, u8* data, i32* count, i32* used,
                           i32 event_capacity, i32 data_capacity, u32 type, i32 size) {
  if (*count == event_capacity) LOG_FATAL(*owner->channel, "%s_push_event(): too many events!", owner->name);
  const i64 align = SERVICE_EVENT_DATA_ALIGNMENT;
  // Rounds up to the alignment so that the next event's data starts aligned: 12 becomes (12 + 7) &
  // ~7 = 16, and 8 stays 8. In 64 bits the addition cannot overflow for a size near INT32_MAX.
  i64 rounded = size > 0 ? ((i64)size + align - 1) & ~(align - 1) : 0;
  if (*used + rounded > data_capacity) {
    LOG_FATAL(*owner->channel, "%s_push_event(): too much data used for events!", owner->name);
  }
  void* event_data = size > 0 ? data + *used : nullptr;
  events[*count] = {type, event_data};
  *count += 1;
  *used += (i32)rounded;
  return event_data;
}

// ---- listeners ------------------------------------------------------------------

void service_listeners_call(void* service, const api_event_t* events, const i32* count,
                            const api_listener_t* listeners, i32 listener_count) {
  // The count is read through the pointer on each turn, which is how events pushed by a callback
  // get their turn in the same run.
  for (i32 e = 0; e < *count; ++e) {
    for (i32 slot = 0; slot < listener_count; ++slot) {
      // Read the slot at each call: an earlier callback may have freed it.
      api_listener_fn callback = listeners[slot].callback;
      if (callback) callback(service, &events[e], listeners[slot].user);
    }
  }
}

i32 service_listener_add(api_listener_t* listeners, i32 listener_count, api_listener_fn callback, void* user) {
  for (i32 slot = 0; slot < listener_count; ++slot) {
    // Occupied slots are not compared with the new listener, so the same callback added twice
    // takes two slots and is called twice per event.
    if (listeners[slot].callback) continue;
    listeners[slot] = {callback, user};
    return slot;
  }
  return -1;
}
