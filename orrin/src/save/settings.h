// The settings document: options and unlocks kept between runs as one JSON
// document in memory, written to "orrin_settings.json" and, after a good
// write, to its backup "orrin_backup.json" in the save-data folder.
//
// The road at sign-in: the settings file is read; a file that cannot be read
// or does not validate is never applied, the backup is read instead; a valid
// backup is written back as the settings file, a bad one gives way to the
// defaults. Every change schedules a save 60 frames later (s_save_countdown).
// Main thread only; file operations run on the save-data service's worker.
#pragma once

#include "core/types.h"

struct api_event_t;
struct json_doc_t;
struct save_data_api_t;

enum : u32 {
  SETTINGS_DOC_BYTES = 32768,
  SETTINGS_TEXT_CAPACITY = 8192,  // a longer document is not written
  SETTINGS_SAVE_DELAY = 60,       // frames from a change to its save
  SETTINGS_TAG_READ = 0,          // request tags, given back by the completion events
  SETTINGS_TAG_WRITE = 1,
  SETTINGS_TAG_BACKUP = 2,
};

extern const char k_settings_file[];  // "orrin_settings.json"
extern const char k_backup_file[];    // "orrin_backup.json"

// The document in memory (made by settings_bind_service).
extern json_doc_t* s_settings_doc;

// Whether a parsed document may be applied.
typedef bool (*settings_validate_fn)(const json_doc_t* doc);
extern settings_validate_fn s_settings_validate;  // default: the root is an object

// Creates the document (once) and sends every read and write to `service`.
void settings_bind_service(save_data_api_t* service);

// Queues the read of the settings file (at sign-in).
void settings_read_request();

// The save-data listener that drives the road above.
void settings_io_callback(void* service, const api_event_t* event, void* user);

// Reads every setting from the document into its global, held to its range, and applies it.
void settings_apply();

// Writes the document as text into the settings file (tag 1) or the backup (tag 2).
void settings_save();
void settings_save_backup();

// Writes every root default and four empty slots into the document and schedules a save.
void settings_write_defaults();

// Schedules the deferred save.
void settings_schedule_save();
