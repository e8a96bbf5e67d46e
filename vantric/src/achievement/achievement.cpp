// The achievement service: the table loader, unlock requests and the two backends.
#include "achievement/achievement.h"

#include <stdio.h>
#include <string.h>

#include "core/allocator.h"
#include "core/log.h"
#include "data/xbd.h"
#include "opt/steam/steam.h"

// Loads a packed table into memory once, checks it, and turns unlock requests by name into queued
// commands that a backend answers with events. Entries, commands and name lookups all point into
// the one payload the service owns, so it has to outlive them. achievement_create loads the table
// before it marks the service ready, requests are accepted from then on, and achievement_update
// drains them through the backend's handler.
static const service_owner_t k_achievement_owner = {&g_log_achievement, "achievement"};
static const char k_achievement_table_path[] = "properties/achievements.xbd";

const achievement_backend_t g_achievement_backend_steam = {nullptr, achievement_unlock_steam, nullptr};
const achievement_backend_t g_achievement_backend_offline = {nullptr, achievement_unlock_offline, nullptr};

static u8 s_achievement_backend_state;  // neither backend keeps state

// ---- the table ------------------------------------------------------------------

static i32 achievement_read_i32(const u8* at) {
  i32 value;
  // Copied bytewise because nothing here guarantees that a field sits on a 4-byte boundary.
  memcpy(&value, at, sizeof value);
  return value;
}

// Whether the i32 offset at `field` (from `base`) leads to a NUL-terminated
// name inside the payload. An offset of 0 is no name when `zero_is_none`.
static bool achievement_name_fits(const u8* payload, u32 size, const u8* base, const u8* field, bool zero_is_none) {
  i32 offset = achievement_read_i32(field);
  if (offset == 0 && zero_is_none) return true;
  // Worked out in 64 bits so that a negative or very large offset fails the range test below
  // instead of wrapping.
  i64 position = (base - payload) + (i64)offset;
  if (position < 0 || position >= (i64)size) return false;
  return memchr(payload + position, 0, size - (u64)position) != nullptr;
}

// Whether the payload holds a record table whose records and names all lie inside it.
static bool achievement_table_valid(const u8* payload, u32 size, i32* count_out) {
  if (size < 8) return false;
  i32 offset = achievement_read_i32(payload);
  i32 count = achievement_read_i32(payload + 4);
  // The 64-bit sum cannot wrap: offset 8 with 3 records needs 8 + 3 * 40 = 128 bytes. Once it
  // passes, the fields at bytes 0 and 16 of every record can be read.
  if (offset < 0 || count < 0 || (u64)offset + (u64)count * ACHIEVEMENT_RECORD_SIZE > size) return false;
  for (i32 i = 0; i < count; ++i) {
    const u8* record = payload + offset + (u64)i * ACHIEVEMENT_RECORD_SIZE;
    if (!achievement_name_fits(payload, size, record, record, false)) return false;
    if (!achievement_name_fits(payload, size, record + 16, record + 16, true)) return false;
  }
  *count_out = count;
  return true;
}

// Clears the pointers and the count after freeing, so a later load or destroy does not free the
// same memory twice.
static void achievement_release_table(achievement_api_t* service) {
  delete[] service->entries;
  xbd_free((void*)service->table);
  service->entries = nullptr;
  service->entry_count = 0;
  service->table = nullptr;
}

// The old table goes first, so a failed reload leaves no entries and later requests match nothing,
// although ready stays as it was.
i32 achievements_load(achievement_api_t* service) {
  // Queued commands point at entries of the table they came from.
  achievement_release_table(service);
  service->commands.used = 0;

  u32 size = 0;
  const u8* payload =
      (const u8*)xbd_load(k_achievement_table_path, XBD_TAG_ACHIEVEMENTS, &g_default_allocator, &size);
  if (!payload) return ACHIEVEMENT_FAILED;
  i32 count = 0;
  if (!achievement_table_valid(payload, size, &count) || count == 0) {
    // The service does not own the payload yet, so a rejected one has to be freed here.
    xbd_free((void*)payload);
    return ACHIEVEMENT_FAILED;
  }
  i32 records = achievement_read_i32(payload);
  service->table = payload;
  // The parentheses zero the entries, so every flag starts clear.
  service->entries = new achievement_entry_t[count]();
  service->entry_count = count;
  for (i32 i = 0; i < count; ++i) {
    service->entries[i].record = payload + records + (u64)i * ACHIEVEMENT_RECORD_SIZE;
  }
  return ACHIEVEMENT_OK;
}

const char* achievement_entry_name(const achievement_entry_t* entry) {
  return (const char*)entry->record + achievement_read_i32(entry->record);
}

const char* achievement_entry_steam_name(const achievement_entry_t* entry) {
  i32 offset = achievement_read_i32(entry->record + 16);
  // The offset counts from its own field: a value of 24 puts the name at byte 16 + 24 = 40 from
  // the record's start.
  return offset == 0 ? nullptr : (const char*)entry->record + 16 + offset;
}

// ---- the service ----------------------------------------------------------------

achievement_api_t* achievement_create(const achievement_backend_t* backend) {
  // Zeroed because achievements_load begins by releasing whatever table and entries the service
  // holds.
  achievement_api_t* service = new achievement_api_t();
  service->backend_state = &s_achievement_backend_state;
  service->backend = backend;
  if (achievements_load(service) != ACHIEVEMENT_OK) {
    delete service;
    LOG_FATAL(g_log_achievement, "Failed to load achievements!");
  }
  service->ready = 1;
  achievement_push_event(service, ACHIEVEMENT_EVENT_READY, 0);
  return service;
}

void achievement_destroy(achievement_api_t* service) {
  if (!service) return;
  achievement_release_table(service);
  delete service;
}

// Linear search that stops at the first match, so a later entry with the same name is never
// reached, even when the first is flagged. A request leaves no mark on the entry: asking twice
// before an update queues two commands.
void achievement_service_add_command(achievement_api_t* service, const char* name) {
  if (!service || !name || !service->ready) return;
  for (i32 i = 0; i < service->entry_count; ++i) {
    achievement_entry_t* entry = &service->entries[i];
    if (strcmp(achievement_entry_name(entry), name) != 0) continue;
    if (entry->flag) return;
    achievement_command_t* command = (achievement_command_t*)service_commands_add(
        &k_achievement_owner, &service->commands, ACHIEVEMENT_COMMAND_UNLOCK, sizeof(achievement_command_t));
    command->entry = entry;
    return;
  }
}

void* achievement_push_event(achievement_api_t* service, u32 type, i32 size) {
  return service_events_push(&k_achievement_owner, &service->events, type, size);
}

void achievement_update(achievement_api_t* service, f32 dt) {
  service_commands_run(service, &service->commands, service->backend->handle_command);
  if (service->backend->update) service->backend->update(service, dt);
  // Comes last because the handlers push their results while the commands run; the ready event
  // from achievement_create is dropped here on the first update.
  service_events_reset(&service->events);
}

// ---- backends -------------------------------------------------------------------

static void achievement_push_unlocked(achievement_api_t* service, const achievement_entry_t* entry, i32 result) {
  achievement_unlock_event_t* event = (achievement_unlock_event_t*)achievement_push_event(
      service, ACHIEVEMENT_EVENT_UNLOCKED, (i32)sizeof(achievement_unlock_event_t));
  event->result = result;
  // The name is copied, so the event does not depend on the table staying loaded.
  snprintf(event->name, sizeof event->name, "%s", achievement_entry_name(entry));
}

i32 achievement_unlock_steam(void* service, const api_command_t* command) {
  if (command->type != ACHIEVEMENT_COMMAND_UNLOCK) return 0;
  const achievement_entry_t* entry = ((const achievement_command_t*)command)->entry;
  const char* steam_name = achievement_entry_steam_name(entry);
  i32 result = ACHIEVEMENT_FAILED;
  // The order matters: s_steam and the name are tested for null before they are read, and Steam is
  // called only once its stats have arrived. If any test fails, the event carries
  // ACHIEVEMENT_FAILED.
  if (s_steam && s_steam->stats_received && steam_name && steam_name[0] &&
      SteamAPI_ISteamUserStats_SetAchievement(steam_user_stats(), steam_name)) {
    s_steam->store_stats = 1;
    result = ACHIEVEMENT_OK;
  }
  achievement_push_unlocked((achievement_api_t*)service, entry, result);
  return 0;
}

// Succeeds even for an entry without a Steam name, since only the achievement's own name is used.
i32 achievement_unlock_offline(void* service, const api_command_t* command) {
  if (command->type != ACHIEVEMENT_COMMAND_UNLOCK) return 0;
  achievement_push_unlocked((achievement_api_t*)service, ((const achievement_command_t*)command)->entry,
                            ACHIEVEMENT_OK);
  return 0;
}
