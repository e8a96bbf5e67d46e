// The IME service: one line of text entry, started by a command and reported
// as events.
//
// The caller queues a begin command; the service answers with "started",
// then "finished" with the text, or "cancelled". Two backends:
// - local: edits the text from the keyboard. Typed text comes from the input
//   snapshot (input.h); Left, Right, Home, End (Shift selects, Ctrl moves by
//   words), Backspace, Delete, Ctrl+Z (undo) and Ctrl+Y (redo) edit it; Enter
//   finishes. An input method's composition (text not yet committed) arrives
//   through the platform's IME messages and is shown by ime_local_view; the
//   committed text then arrives as typed text.
// - Steam: opens Steam's gamepad text entry and finishes when Steam reports
//   that the user submitted or dismissed it.
//
//     ime_api_t* ime = ime_create_local();
//     ime_add_command(ime, "Name", "Player", 16);  // the strings must live until the next ime_update
//     ...
//     ime_update(ime, dt);                          // once a tick, after input_update
//     for (i32 i = 0; i < ime->events.count; ++i) { ... IME_EVENT_FINISHED: *(char**)data ... }
//     ime_reset_events(ime);                        // the caller reads the events, then resets
//
// The local text holds at most IME_TEXT_CAPACITY - 1 bytes of UTF-8 whatever
// the request's limit; the Steam entry holds the request's limit (0: no
// limit) capped at that. Undo keeps 4 steps and 16 characters of deleted text.
// Keep one local service at a time: destroying one takes the composition
// hook of every local service away. Main thread only.
#pragma once

#include "core/types.h"
#include "services/service_queue.h"

enum : u32 {
  IME_COMMAND_BYTES = 1024,
  IME_TEXT_CAPACITY = 512,         // bytes of the text, NUL included
  IME_COMPOSITION_CAPACITY = 64,   // bytes of the composition, NUL included
};

enum : i32 {
  IME_EVENT_CAPACITY = 16,
  IME_EVENT_DATA_BYTES = 1024,
};

// Command and event types.
enum : u32 {
  IME_COMMAND_BEGIN = 0,
  IME_EVENT_STARTED = 0,    // 1 byte, not meant to be read
  IME_EVENT_FINISHED = 1,   // char* to the text's copy, which follows it; null when the text is empty
  IME_EVENT_CANCELLED = 2,  // refused or dismissed; 1 byte, not meant to be read
};

// The service's state.
enum : u32 {
  IME_STATE_IDLE = 0,
  IME_STATE_ACTIVE = 2,
};

struct ime_api_t;

struct ime_backend_t {
  api_command_fn begin;                        // the command handler
  void (*update)(ime_api_t* service, f32 dt);  // does nothing unless an entry is active
  void (*reserved)(ime_api_t* service);        // unused by both backends
};

struct ime_begin_command_t {
  api_command_t head;  // {IME_COMMAND_BEGIN, sizeof(ime_begin_command_t)}
  const char* description;
  const char* initial_text;  // may be null
  u32 max_length;            // bytes; 0 = no limit
};

struct ime_api_t {
  void* backend_state;
  const ime_backend_t* backend;
  u32 state;  // IME_STATE_*
  api_command_buffer_t<IME_COMMAND_BYTES> commands;
  api_event_queue_t<IME_EVENT_CAPACITY, IME_EVENT_DATA_BYTES> events;
};

// New idle services. The local one registers a platform message hook for the
// composition (ime_destroy removes it).
ime_api_t* ime_create_local();
ime_api_t* ime_create_steam();
void ime_destroy(ime_api_t* service);

// Queues a begin command. FATAL "ime_add_command(%d, %d) : command buffer
// overflow!" when the buffer is full.
void ime_add_command(ime_api_t* service, const char* description, const char* initial_text, u32 max_length);

// Reserves an event (service_queue.h); FATAL on overflow.
void* ime_push_event(ime_api_t* service, u32 type, i32 size);

// Runs the queued commands through the backend, then the backend's update.
// The events stay for the caller until ime_reset_events.
void ime_update(ime_api_t* service, f32 dt);
void ime_reset_events(ime_api_t* service);

// What the local editor shows: the text, the cursor and the selection as byte
// offsets into it, and the input method's composition ("" when none). Valid
// until the service next runs.
struct ime_local_view_t {
  const char* text;
  i32 length;  // bytes
  i32 cursor;
  i32 select_start;  // equal to select_end: no selection
  i32 select_end;
  const char* composition;
  i32 composition_cursor;  // code points of the composition before its cursor
};

// False, leaving *out alone, for a service of another backend.
bool ime_local_view(const ime_api_t* service, ime_local_view_t* out);
