// The save-data service: whole-file reads and writes in the user's save folder,
// run on the worker pool and reported to listeners on the main thread.
//
// The game queues a read or a write by file name; once per tick
// save_data_update starts the next queued operation on the worker (one at a
// time), turns finished ones into events and hands those to the listeners.
//
//     save_data_api_t* saves = save_data_create(nullptr);  // "<app data>/<title>" mounted at "savedata"
//     save_data_add_listener(saves, on_save_event, game);
//     save_data_write_request_t w = {"settings.json", text, length, 1, KIND_SETTINGS};
//     save_data_write(saves, &w);
//     ...
//     save_data_update(saves, dt);  // every tick: on_save_event(saves, event, game) for what finished
//
// A write replaces the file atomically: an interrupted write leaves the old
// file or the new one whole, never a torn one. A read may cap the size it
// takes (the file is then refused unread), and a rename moves a file to a
// free name. Operations on one file run in
// the order they were queued; otherwise the one queued last starts first.
// Event data (a read's bytes too) is freed at the end of the update that
// delivered it: a listener that keeps anything copies it. Failures are results
// in the events; nothing is logged but the FATAL queue overflows.
#pragma once

#include "core/thread_pool.h"
#include "core/types.h"
#include "fs/fs.h"
#include "services/service_queue.h"

enum : u32 {
  SAVE_DATA_NAME_CAPACITY = 64,   // file names keep at most 63 characters
  SAVE_DATA_PATH_CAPACITY = 260,  // the save path and "<save path>/<name>", NUL included
};

// Operation modes.
enum : u32 {
  SAVE_DATA_READ = 0,
  SAVE_DATA_WRITE_NEW = 1,  // refused with -98 when the file exists
  SAVE_DATA_REPLACE = 2,
  SAVE_DATA_RENAME = 3,  // refused with -98 when the new name exists
};

// Event types and their payloads.
enum : u32 {
  SAVE_DATA_EVENT_WRITTEN = 0,  // save_data_write_event_t
  SAVE_DATA_EVENT_READ = 1,     // save_data_read_event_t
  SAVE_DATA_EVENT_RENAMED = 2,  // save_data_write_event_t, named by the new name
};

struct save_data_write_event_t {
  i32 result;  // 0, -98 the file exists, -100 failed (a rename of a missing file too)
  char name[SAVE_DATA_NAME_CAPACITY];
  u32 kind;
};

struct save_data_read_event_t {
  i32 result;  // 0, -94 larger than the read's cap, -95 not a regular file, -97 the file is missing,
               // -100 failed (an empty file too)
  char name[SAVE_DATA_NAME_CAPACITY];
  u32 kind;
  void* data;  // the file's bytes, valid during the call only; null after a failure
  u32 size;    // of the bytes; for -94 the file's size, held to 0xFFFFFFFF
};

// ---- records ------------------------------------------------------------------

struct save_data_link_t {
  save_data_link_t* prev;
  save_data_link_t* next;
};

// One queued read or write.
struct save_data_op_t {
  char name[SAVE_DATA_NAME_CAPACITY];
  char new_name[SAVE_DATA_NAME_CAPACITY];  // a rename's
  u32 kind;    // the caller's tag, given back in the event
  void* data;  // a write's own copy of the bytes, or the bytes read; from g_object_allocator
  u32 size;    // a read's cap on entry (0: none), then the size read
  u32 mode;    // SAVE_DATA_READ, _WRITE_NEW, _REPLACE or _RENAME
  i32 result;
  save_data_link_t link;
};

struct save_data_backend_t {
  fs_device_t* mount;  // the save folder's directory device
  char save_path[SAVE_DATA_PATH_CAPACITY];
  thread_pool_t* pool;
  save_data_op_t* running;  // touched by the worker only between its submit and its completion
};

struct save_data_api_t;

struct save_data_backend_ops_t {
  void (*update)(save_data_api_t* service);
  api_command_fn command;  // ignores every command
  void* reserved;          // empty
};

struct save_data_api_t {
  save_data_backend_t* backend_state;
  const save_data_backend_ops_t* backend;
  u8 dispatching;  // set while events go to the listeners
  // Operations move pending -> running -> finished -> done, and are freed in the update that reported them.
  save_data_link_t pending;  // the front holds the one queued last
  save_data_link_t finished;
  save_data_link_t done;
  service_commands_t commands;  // nothing adds commands; run for the shared design's sake
  service_events_t events;
  api_listener_t listeners[SERVICE_LISTENER_CAPACITY];
};

// ---- interface ----------------------------------------------------------------

struct save_data_config_t {
  const char* host_folder;  // null: s_platform.app_data_folder; the save folder is "<host>/<app title>"
  const char* mount_name;   // null: "savedata"
  const char* save_path;    // null: "savedata", the root in the file system
};

struct save_data_write_request_t {
  const char* name;
  const void* data;
  u32 size;
  u8 overwrite;  // 0 refuses an existing file
  u32 kind;
};

struct save_data_read_request_t {
  const char* name;
  u32 kind;
  u32 max_size;  // a larger file is refused unread (-94); 0 takes any size
};

struct save_data_rename_request_t {
  const char* name;
  const char* new_name;
  u32 kind;
};

// Makes a directory device on the save folder (the host folder joined with
// the application title, or the host folder itself when no descriptor is
// installed), mounts it read-write under the mount name at the save path and
// starts the worker pool. Null when the device, the mount or the pool cannot
// be made. A null config takes every default. Needs fs_init.
save_data_api_t* save_data_create(const save_data_config_t* config);

// Stops the worker (a running operation finishes first) and frees the service
// with every queued operation, unreported. The mount stays.
void save_data_destroy(save_data_api_t* service);

// Queue a write (copying the data) or a read; both answer 0. A request
// without a name, or a write without data or size, is dropped without an event.
i32 save_data_write(save_data_api_t* service, const save_data_write_request_t* request);
i32 save_data_read(save_data_api_t* service, const save_data_read_request_t* request);

// Queues the rename of a file to `new_name` in the save folder, never over an
// existing file; answers 0. A request without both names is dropped without
// an event. It is ordered with the operations on its old name.
i32 save_data_rename(save_data_api_t* service, const save_data_rename_request_t* request);

// The tick: commands, start/drain the worker, finished operations become
// events for the listeners, then the reported operations are freed.
void save_data_update(save_data_api_t* service, f32 dt);

// Whether nothing is queued, running or waiting to be reported.
bool save_data_idle(const save_data_api_t* service);

// Starts the next operation when none runs, then runs the worker's completions.
void save_data_backend_update(save_data_api_t* service);

// Reserves an event; FATAL on overflow with the save-data messages.
void* save_data_push_event(save_data_api_t* service, u32 type, i32 size);

// The first free listener slot takes {callback, user}: its index, or -1 when all 16 are taken.
i32 save_data_add_listener(save_data_api_t* service, api_listener_fn callback, void* user);

// Frees a slot; a listener may free its own or another's during a call.
void save_data_remove_listener(save_data_api_t* service, i32 slot);
