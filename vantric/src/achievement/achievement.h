// The achievement service: unlocks the game's achievements by name.
//
// The service knows the achievements from the packed table
// "properties/achievements.xbd". The game asks for an unlock whenever a goal
// is reached; the request becomes a command, and once a tick the backend
// performs the queued commands: the Steam backend unlocks through Steam and
// has the statistics stored on the next tick (opt/steam/steam.h), the offline
// backend answers every unlock with success. Results come back as events,
// which nobody reads: the queue is reset at the end of every run.
//
//     achievement_api_t* achievements = achievement_create(&g_achievement_backend_steam);  // FATAL without a table
//     achievement_service_add_command(achievements, "first_blood");
//     achievement_update(achievements, 1.0f / 60.0f);  // once a tick, after Steam's update
//
// The table (tag XBD_TAG_ACHIEVEMENTS): a payload that starts with an i32
// offset to the records (from the payload's start) and an i32 record count,
// then records of ACHIEVEMENT_RECORD_SIZE bytes. At byte 0 of a record an i32
// offset from the record's start to the achievement's name, at byte 16 an i32
// offset from byte 16 to the name Steam knows it by (0: none); both names
// NUL-terminated. The loader checks every record and name against the payload
// once, so nothing afterwards reads outside it. An unlock is not retried when
// it fails. Main thread only.
#pragma once

#include "core/types.h"
#include "services/service_queue.h"

enum : u32 {
  ACHIEVEMENT_RECORD_SIZE = 40,
  ACHIEVEMENT_NAME_CAPACITY = 64,  // bytes of the name in an unlock event, NUL included
};

// Command and event types.
enum : u32 {
  ACHIEVEMENT_COMMAND_UNLOCK = 0,
  ACHIEVEMENT_EVENT_READY = 0,     // no data
  ACHIEVEMENT_EVENT_UNLOCKED = 1,  // achievement_unlock_event_t
};

// Results in unlock events.
enum : i32 {
  ACHIEVEMENT_OK = 0,
  ACHIEVEMENT_FAILED = -100,
};

struct achievement_api_t;

struct achievement_backend_t {
  void (*update)(achievement_api_t* service, f32 dt);  // may be null
  api_command_fn handle_command;                       // may be null: commands then stay queued
  void (*reserved)(achievement_api_t* service);        // unused by both backends
};

extern const achievement_backend_t g_achievement_backend_steam;
extern const achievement_backend_t g_achievement_backend_offline;

// One achievement of the table.
struct achievement_entry_t {
  const u8* record;
  u8 flag;  // while set, unlock requests for it queue nothing; nothing sets it
};

struct achievement_command_t {
  api_command_t head;  // {ACHIEVEMENT_COMMAND_UNLOCK, 16}
  achievement_entry_t* entry;
};

struct achievement_unlock_event_t {
  i32 result;                            // ACHIEVEMENT_OK or ACHIEVEMENT_FAILED
  char name[ACHIEVEMENT_NAME_CAPACITY];  // the achievement's name, cut to 63 bytes
};

struct achievement_api_t {
  void* backend_state;  // an empty byte: neither backend keeps state
  const achievement_backend_t* backend;
  u8 ready;  // set once the table has loaded

  const u8* table;  // the loaded payload, checked
  achievement_entry_t* entries;
  i32 entry_count;

  service_commands_t commands;
  service_events_t events;
};

// A new service on `backend` with its table loaded, ready, and
// ACHIEVEMENT_EVENT_READY queued. FATAL "Failed to load achievements!" when
// the table does not load.
achievement_api_t* achievement_create(const achievement_backend_t* backend);

// Frees the service with its table; the game never does, tests do.
void achievement_destroy(achievement_api_t* service);

// Loads and checks the table through the file system: 0, or -100 (no table
// kept) for a missing file, one that is not a valid table, or one without records.
i32 achievements_load(achievement_api_t* service);

// Queues an unlock of the first entry named `name` (compared byte for byte).
// Nothing happens for a null service or name, a service that is not ready,
// an unknown name or an entry whose flag is set. FATAL when the command
// buffer is full.
void achievement_service_add_command(achievement_api_t* service, const char* name);

// Reserves an event (service_queue.h); FATAL on overflow.
void* achievement_push_event(achievement_api_t* service, u32 type, i32 size);

// Runs the service once: every queued command through the backend's handler,
// the backend's update, then the events are dropped unread.
void achievement_update(achievement_api_t* service, f32 dt);

// The backends' handlers: commands of other types are ignored.
i32 achievement_unlock_steam(void* service, const api_command_t* command);
i32 achievement_unlock_offline(void* service, const api_command_t* command);

// The names of an entry's record; the Steam name is null when the record has none.
const char* achievement_entry_name(const achievement_entry_t* entry);
const char* achievement_entry_steam_name(const achievement_entry_t* entry);
