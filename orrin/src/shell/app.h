// The game's application record and its callbacks: what the engine's platform
// layer calls, in this order, for the whole life of the program.
//
//     app_get_descriptor  once, before the window exists: the one record
//     app_init            once the window and input exist: mounts, graphics,
//                         audio, the renderer, services, then game_init
//     app_tick            every 1/60 s step: engine services, then game_tick
//     app_draw            once per loop pass: submits what the ticks recorded
//     app_shutdown        once after the loop
//
// The record begins with the engine's descriptor (the part the platform reads)
// and holds the game's application state behind it: the 2D renderer, the render
// lists of queues 0 to 10 and the three service objects. The network module
// keeps the game's listeners of its events and an online invitation accepted
// outside the game (net_listeners, net_pending_online_join). Main thread only.
#pragma once

#include "core/types.h"
#include "platform/app_desc.h"

struct achievement_api_t;
struct net_lobby_t;
struct render2d_t;
struct render_list_t;
struct save_data_api_t;
struct user_api_t;

enum : u32 { APP_RENDER_LISTS = 11 };  // queues 0-10

struct app_record_t {
  app_desc_t desc;  // title and callbacks: the part the platform reads
  render2d_t* renderer;
  render_list_t* render_lists[APP_RENDER_LISTS];
  user_api_t* user_service;
  save_data_api_t* save_data_service;
  achievement_api_t* achievement_service;
  i32 settings_listener;  // the save-data listener slot of the settings road; -1 when none was free
};

// The one record (the descriptor the platform holds points at it).
extern app_record_t s_app;

// Fills the record's descriptor (title and callbacks) and returns it: what
// the program hands the platform from app_get_descriptor.
app_desc_t* app_record_descriptor();

i32 app_init(app_desc_t* app, i32 argc, char** argv);
i32 app_tick(app_desc_t* app, f32 dt);
i32 app_draw(app_desc_t* app);
i32 app_shutdown(app_desc_t* app);

// How graphics and sound start: gfx_init with the backend request and
// audio_init on the sound device. A host that runs the game without a window
// or a sound device (the tests' harness) puts its own starts here before app_init.
struct app_start_ops_t {
  void (*gfx_start)(u32 backend_request);
  void (*audio_start)();
};
extern app_start_ops_t s_app_start_ops;

// The graphics backend request of the command line: the value after the first
// "--gfx" ("dx11" 2, "dx12" 1, "opengl" 6); 0 when there is none, when it is
// missing or starts with two dashes, or for any other value.
u32 app_gfx_request(i32 argc, char** argv);

// True while an online invitation waits (a lobby or a text is given); emptying it.
bool online_join_request_pending(const net_lobby_t* request);
void online_join_request_clear();
