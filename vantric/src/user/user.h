// The user-profile service: the signed-in user of the machine.
//
// Here there is only a local profile ("Player"): signing in and out happens at
// once and is reported as an event. The game appends commands; each tick it
// runs user_update, reads the events itself and resets the queue.
//
//     user_api_t* user = user_create("Player");
//     user_begin_sign_in(user);               // queues the sign-in command
//     ...
//     user_update(user, dt);                  // commands through the backend, then its update
//     for (i32 i = 0; i < user->events.count; ++i) { ...user->events.events[i]... }
//     service_events_reset(&user->events);
//
// The backend is a table of functions, so a platform with a real sign-in can
// supply its own. Nothing is logged but the FATAL overflows.
#pragma once

#include "core/types.h"
#include "services/service_queue.h"

enum : u32 { USER_NAME_CAPACITY = 64 };  // names keep at most 63 characters

// Service states.
enum : u32 {
  USER_STATE_IDLE = 1,
  USER_STATE_SIGNING_IN = 2,  // a sign-in command is queued
};

// Command and event types.
enum : u32 {
  USER_SIGN_IN = 0,
  USER_SIGN_OUT = 1,
};

// A command: 12 bytes; the handler does not read the argument.
struct user_command_t {
  api_command_t head;
  u32 argument;
};

struct user_api_t;

struct user_backend_ops_t {
  void (*update)(user_api_t* api, f32 dt);
  // Room for a request the local profile cannot serve: it answers -99 (not supported). Nothing calls it.
  i32 (*unsupported)(user_api_t* api);
  api_command_fn command;  // user_get_user_status
  void* reserved;          // empty
};

struct user_api_t {
  void* backend_state;  // the local backend needs none: an empty one-byte object
  const user_backend_ops_t* backend;
  u32 state;      // USER_STATE_*
  u32 signed_in;  // 0 or 1
  char name[USER_NAME_CAPACITY];
  service_commands_t commands;
  service_events_t events;  // each event's data is one i32 result: 0, -96 or -97
};

// A new local profile `name`: idle, nobody signed in, empty buffers.
user_api_t* user_create(const char* name);
void user_destroy(user_api_t* api);

// When idle and nobody is signed in, queues a sign-in (argument 1) and enters USER_STATE_SIGNING_IN.
void user_begin_sign_in(user_api_t* api);

// Appends a 12-byte command {type 0, size 12, argument 0} for the caller to fill in; FATAL when it does not fit.
user_command_t* user_add_command(user_api_t* api);

// Reserves an event with room for its i32 result; FATAL on overflow.
i32* user_push_event(user_api_t* api, u32 type);

// The command handler: signs in (event 0: 0, or -96 when already signed in) or out (event 1: 0, or -97 when
// nobody is signed in); other types are ignored. FATAL for a null service.
i32 user_get_user_status(void* service, const api_command_t* command);

// Runs the queued commands through the backend's handler, then the backend's update.
void user_update(user_api_t* api, f32 dt);
