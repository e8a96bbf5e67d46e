// The user-profile service with its local backend.
#include "user/user.h"

#include "core/str.h"

// Keeps a local sign-in flag behind a command queue and an event queue. user_begin_sign_in queues
// a command, user_update runs the queue through the backend's handler, and user_get_user_status
// changes the flag and pushes the result as an event. The flag, the state and both queues live in
// user_api_t.
static const service_owner_t s_user_owner = {&g_log_user, "user"};

// ---- the local backend ------------------------------------------------------------

static void user_local_update(user_api_t*, f32) {}

static i32 user_local_unsupported(user_api_t*) { return SERVICE_NOT_SUPPORTED; }

static const user_backend_ops_t s_user_local_ops = {user_local_update, user_local_unsupported, user_get_user_status,
                                                    nullptr};

i32 user_get_user_status(void* service, const api_command_t* command) {
  if (!service) LOG_FATAL(g_log_user, "user_get_user_status(): _api must not be NULL!");
  user_api_t* api = (user_api_t*)service;
  switch (command->type) {
    case USER_SIGN_IN:
      // A repeated sign-in changes nothing but still pushes an event, so the caller gets an
      // answer.
      if (api->signed_in) {
        *user_push_event(api, USER_SIGN_IN) = SERVICE_ALREADY_SIGNED_IN;
      } else {
        api->signed_in = 1;
        // Back to idle, so that user_begin_sign_in can queue again after a sign-out.
        api->state = USER_STATE_IDLE;
        *user_push_event(api, USER_SIGN_IN) = SERVICE_OK;
      }
      break;
    case USER_SIGN_OUT:
      if (api->signed_in) {
        api->signed_in = 0;
        api->state = USER_STATE_IDLE;
        *user_push_event(api, USER_SIGN_OUT) = SERVICE_OK;
      } else {
        *user_push_event(api, USER_SIGN_OUT) = SERVICE_MISSING;
      }
      break;
  }
  return 0;
}

// ---- the service --------------------------------------------------------------------

user_api_t* user_create(const char* name) {
  user_api_t* api = new user_api_t();
  api->backend_state = new u8();
  api->backend = &s_user_local_ops;
  api->state = USER_STATE_IDLE;
  str_copy(api->name, name ? name : "", sizeof api->name);
  return api;
}

void user_destroy(user_api_t* api) {
  if (!api) return;
  // The cast matters: deleting through void* is undefined, and user_create allocated a u8.
  delete (u8*)api->backend_state;
  delete api;
}

void user_begin_sign_in(user_api_t* api) {
  // Queuing leaves the idle state, so a second call before user_update adds nothing.
  if (api->state != USER_STATE_IDLE || api->signed_in) return;
  user_add_command(api)->argument = 1;
  api->state = USER_STATE_SIGNING_IN;
}

user_command_t* user_add_command(user_api_t* api) {
  return (user_command_t*)service_commands_add(&s_user_owner, &api->commands, USER_SIGN_IN, sizeof(user_command_t));
}

i32* user_push_event(user_api_t* api, u32 type) {
  return (i32*)service_events_push(&s_user_owner, &api->events, type, sizeof(i32));
}

void user_update(user_api_t* api, f32 dt) {
  service_commands_run(api, &api->commands, api->backend->command);
  // Runs after the commands, so it sees their results; a backend may leave it null.
  if (api->backend->update) api->backend->update(api, dt);
}
