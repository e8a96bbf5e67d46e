// The settings document: options and unlocks kept between runs as one JSON
// document in memory, written to "orrin_settings.json" and, after a good
// write, to its backup "orrin_backup.json" in the save-data folder.
//
// The road at sign-in: the settings file is read; a file that cannot be read
// or does not validate is never applied, the backup is read instead; a valid
// backup is written back as the settings file, a bad one gives way to the
// defaults. A slot that breaks the rules in a file that otherwise follows them
// (null in its place too) is emptied and the rest taken, and so is an option
// of the wrong type or range given its default; a slot so emptied in the
// settings file is then taken from the backup where the backup holds it
// whole, before the mended document is saved and the backup follows it. A
// refused file, and one with a slot emptied or an option refused, is kept as
// it was beside the new one ("orrin_settings.refused-<n>.json", the first
// free number), and a warning names the fault and the kept file.
// A name that is not a regular file (a FIFO) is refused unread; so is a file
// over SETTINGS_FILE_CAP, which is kept by renaming it (it is never read).
// Every change schedules a save 60 frames later (s_save_countdown).
// Main thread only; file operations run on the save-data service's worker.
#pragma once

#include "core/types.h"

#include "data/json.h"

struct api_event_t;
struct save_data_api_t;

enum : u32 {
  SETTINGS_DOC_BYTES = 256 * 1024,     // four slots of goals, every level time and split parse in a quarter of this
  SETTINGS_TEXT_CAPACITY = 64 * 1024,  // a longer document is logged and not written
  SETTINGS_FILE_CAP = 4u << 20,        // a larger settings or backup file is refused unread
  SETTINGS_SLOT_COUNT = 4,             // slot 3 is every speed run's and online game's
  SETTINGS_INT_MAX = 0x7FFFFFFF,       // the largest count or time the document keeps
  SETTINGS_COLLECTABLE_BITS = 0xFFFFF,  // the found masks' bits: 20 collectables,
  SETTINGS_LOST_NPC_BITS = 0xF,         // 4 lost people
  SETTINGS_ARCADE_PART_BITS = 0x7,      // and 3 arcade parts
  SETTINGS_SAVE_DELAY = 60,       // frames from a change to its save
  SETTINGS_TAG_READ = 0,          // request tags, given back by the completion events
  SETTINGS_TAG_WRITE = 1,
  SETTINGS_TAG_BACKUP = 2,
  SETTINGS_TAG_KEEP = 3,         // a refused settings file kept under a name of its own
  SETTINGS_TAG_KEEP_BACKUP = 4,  // the same of the backup
  SETTINGS_TAG_MEND = 5,         // the backup read for the slots the settings file held broken
  SETTINGS_REASON_CAPACITY = 160,   // why a file was refused
  SETTINGS_MESSAGE_CAPACITY = 256,  // what the message says befell it
};

extern const char k_settings_file[];  // "orrin_settings.json"
extern const char k_backup_file[];    // "orrin_backup.json"

// The document in memory (made by settings_bind_service).
extern json_doc_t* s_settings_doc;

// Whether `doc` follows every rule of the settings and its four slots (the
// story positions within the level table's story list). A slot's numbers
// must be whole numbers within their ranges and its flag true or false: a
// value of another type breaks the slot. An option of the wrong type or
// outside its range is refused when a file is taken: it takes its default
// alone, and the warning names the file and the key.
bool settings_validate_document(const json_doc_t* doc);

// The same of the document in memory.
bool settings_validate();

// Whether a parsed document may be applied; tests put their own rule here.
typedef bool (*settings_validate_fn)(const json_doc_t* doc);
extern settings_validate_fn s_settings_validate;  // default: settings_validate_document

// Creates the document (once) and sends every read and write to `service`.
void settings_bind_service(save_data_api_t* service);

// Queues the read of the settings file (at sign-in).
void settings_read_request();

// The save-data listener that drives the road above.
void settings_io_callback(void* service, const api_event_t* event, void* user);

// Parses a file's bytes into a cleared scratch document; when they parse and
// validate it becomes the document (true), else the document stays as it was.
// Under the game's own rules a broken slot is emptied first where the rest of
// the document follows them.
bool settings_take(const void* data, u32 size);

// Reads every setting from the document into its global, held to its range.
void settings_read_values();

// The same, then applies them: language, CRT, window and music volume.
void settings_apply();

// Writes the document as text into the settings file (tag 1) or the backup (tag 2).
void settings_save();
void settings_save_backup();

// Writes every root default and four empty slots into the document and schedules a save.
void settings_write_defaults();

// Copies the settings globals into the document and schedules a save. During
// an online session the unlocks stored are merged with the local machine's own.
void settings_store();

// Schedules the deferred save.
void settings_schedule_save();

// Loads save slot `slot` (0-3) into the game state: progress, difficulty,
// continues, found masks (held to their bits) and game time; a missing slot or
// one outside 0-3 gives the defaults. The checkpoint is held to the story.
void save_slot_load(i32 slot);

// Writes the current game into slot `slot` with `progress` (-1: the current
// one) and, with `record_level_time`, the stage time as the best time of the
// current story level; nothing for a slot outside 0-3 or during a speed run.
void save_slot_write(i32 slot, i32 progress, bool record_level_time);

// Empties slot `slot` and removes its goals; its date stays.
void save_slot_erase(i32 slot);

// Slot `slot` of the document (node -1 when missing, not an object or outside 0-3).
json_ref_t settings_slot(i32 slot);

// The same, created with "slots" of four objects when missing; node -1 outside 0-3 or without room.
json_ref_t settings_slot_make(i32 slot);

// Logs once that the document had no room for `what`.
void settings_log_no_room(const char* what);

// The document's root.
json_ref_t settings_root();

// Document helpers for the save's readers and writers: a number's exact
// integer held to [lo, hi] (`fallback` when missing or not a number); the
// member object `name` of `parent`, created (replacing a member of another
// kind) when missing; -1 node when it cannot be had, which is logged.
i32 settings_read_int(json_ref_t ref, i32 fallback, i32 lo, i32 hi);
json_ref_t settings_child_object(json_ref_t parent, const char* name);
bool settings_is_number(json_ref_t ref);
bool settings_set_int(json_ref_t parent, const char* name, i32 value);
bool settings_set_bool(json_ref_t parent, const char* name, u8 value);
