// Service queues: the command buffer, event queue and listener slots that the
// service modules (user profile, save data, achievements, IME) share.
//
// A service record starts with its backend state and backend table, and holds
// a command buffer and an event queue inline, sized by the template arguments.
// The game appends commands; once per tick, on the main thread, the service
// runs them through its backend's command handler, lets the backend update,
// and then hands its events to listeners, to the game, or to nobody, before it
// resets the queue. Event data lives only until that reset: a consumer that
// keeps anything copies it during its call.
//
//     static const service_owner_t s_owner = {&g_log_user, "user"};
//     api_command_t* c = service_commands_add(&s_owner, &api->commands, 0, 12);  // FATAL when full
//     ...
//     service_commands_run(api, &api->commands, handler);      // each command, then the buffer empties
//     i32* result = (i32*)service_events_push(&s_owner, &api->events, 0, sizeof(i32));
//     service_events_dispatch(api, &api->events, api->listeners, SERVICE_LISTENER_CAPACITY);  // then reset
//
// Overflows are fatal: a full command buffer, event list or event data area
// stops the program through LOG_FATAL on the owner's channel, with the owner's
// message. Commands follow each other without gaps, so a command whose payload
// holds pointers or 64-bit values should have a size that is a multiple of 8.
// Event data is handed out 8-aligned. Nothing here locks: all of it belongs to
// the main thread.
#pragma once

#include "core/log.h"
#include "core/types.h"

// ---- records ------------------------------------------------------------------

// A command's head; the payload follows. `size` counts the whole command, head included.
struct api_command_t {
  u32 type;
  u32 size;
};

// One event; `data` points into the queue's data area, or is null for an event without data.
struct api_event_t {
  u32 type;
  void* data;
};

typedef void (*api_listener_fn)(void* service, const api_event_t* event, void* user);

// A listener slot; a null callback marks the slot free.
struct api_listener_t {
  api_listener_fn callback;
  void* user;
};

// A backend's command handler: called once per queued command.
typedef i32 (*api_command_fn)(void* service, const api_command_t* command);

// Results that services report in their events.
enum : i32 {
  SERVICE_OK = 0,
  SERVICE_TOO_LARGE = -94,   // the file is larger than the read allows
  SERVICE_NOT_A_FILE = -95,  // the name is a folder, a FIFO, a device or a socket
  SERVICE_ALREADY_SIGNED_IN = -96,
  SERVICE_MISSING = -97,  // the file is missing, or nobody is signed in
  SERVICE_EXISTS = -98,
  SERVICE_NOT_SUPPORTED = -99,
  SERVICE_FAILED = -100,
};

// ---- capacities ---------------------------------------------------------------

enum : u32 { SERVICE_COMMAND_BYTES = 65536 };  // command buffer of the user, save-data and achievement services

enum : i32 {
  SERVICE_EVENT_CAPACITY = 64,         // events per tick of the user, save-data and achievement services
  SERVICE_EVENT_DATA_BYTES = 65536,    // their event data area
  SERVICE_EVENT_DATA_ALIGNMENT = 8,    // every event's data size is rounded up to this
  SERVICE_LISTENER_CAPACITY = 16,      // listener slots of the save-data service
};

template <u32 Capacity>
struct api_command_buffer_t {
  u32 used;  // bytes
  alignas(8) u8 bytes[Capacity];
};

template <i32 EventCapacity, i32 DataBytes>
struct api_event_queue_t {
  i32 count;
  i32 used;  // bytes of the data area
  api_event_t events[EventCapacity];
  alignas(8) u8 data[DataBytes];
};

typedef api_command_buffer_t<SERVICE_COMMAND_BYTES> service_commands_t;
typedef api_event_queue_t<SERVICE_EVENT_CAPACITY, SERVICE_EVENT_DATA_BYTES> service_events_t;

// The module that owns a buffer or queue, for its FATAL messages: `name` "user"
// reports "user_add_command(%d, %d) : command buffer overflow!",
// "user_push_event(): too many events!" and
// "user_push_event(): too much data used for events!" on `channel`.
struct service_owner_t {
  const log_channel_t* channel;
  const char* name;
};

// ---- the operations, on any capacity ---------------------------------------

// Appends a command of `size` bytes with the head {type, size} and a zeroed
// payload, and returns it for the caller to fill in. FATAL when bytes used +
// size would pass the capacity.
api_command_t* service_command_append(const service_owner_t* owner, u8* bytes, u32* used, u32 capacity, u32 type,
                                      u32 size);

// With a handler: calls it with (service, command) for each command from the
// start, advancing by each command's size, then empties the buffer. Without
// one the commands stay.
void service_command_run(void* service, api_command_fn handler, u8* bytes, u32* used);

// Reserves an event: FATAL when `count` equals the event capacity, or when the
// data size rounded up to 8 would pass the data area. Otherwise appends
// {type, data} and returns data: the area at the bytes-used offset when
// size > 0, else null (no data area used).
void* service_event_append(const service_owner_t* owner, api_event_t* events, u8* data, i32* count, i32* used,
                           i32 event_capacity, i32 data_capacity, u32 type, i32 size);

// Hands the events to the listeners event by event, and for each event to
// every occupied slot in slot order. A slot freed during the run is skipped
// for the later events; events pushed during the run are delivered too.
void service_listeners_call(void* service, const api_event_t* events, const i32* count,
                            const api_listener_t* listeners, i32 listener_count);

// Puts {callback, user} into the first free slot; its index, or -1 when all are taken.
i32 service_listener_add(api_listener_t* listeners, i32 listener_count, api_listener_fn callback, void* user);

// ---- typed wrappers -------------------------------------------------------------

template <u32 C>
inline api_command_t* service_commands_add(const service_owner_t* owner, api_command_buffer_t<C>* buffer, u32 type,
                                           u32 size) {
  return service_command_append(owner, buffer->bytes, &buffer->used, C, type, size);
}

template <u32 C>
inline void service_commands_run(void* service, api_command_buffer_t<C>* buffer, api_command_fn handler) {
  service_command_run(service, handler, buffer->bytes, &buffer->used);
}

template <i32 E, i32 D>
inline void* service_events_push(const service_owner_t* owner, api_event_queue_t<E, D>* queue, u32 type, i32 size) {
  return service_event_append(owner, queue->events, queue->data, &queue->count, &queue->used, E, D, type, size);
}

// Empties the queue: every event and its data are gone.
template <i32 E, i32 D>
inline void service_events_reset(api_event_queue_t<E, D>* queue) {
  queue->count = 0;
  queue->used = 0;
}

// Delivers the queue to the listeners (service_listeners_call), then resets it.
template <i32 E, i32 D>
inline void service_events_dispatch(void* service, api_event_queue_t<E, D>* queue, const api_listener_t* listeners,
                                    i32 listener_count) {
  service_listeners_call(service, queue->events, &queue->count, listeners, listener_count);
  service_events_reset(queue);
}
