#include "harness.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <thread>

#include "audio/audio.h"
#include "core/hash.h"
#include "draw/draw.h"
#include "gfx/gfx.h"
#include "render2d/render2d.h"
#include "render2d/render_list.h"
#include "gfx/gfx_recording_backend.h"
#include "gfx_opengl/gl_backend.h"
#include "asset_writers/font_writer.h"
#include "gl_test_window.h"
#include "video/video.h"
#include "video/webm_player.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "menus/fullscreen_video.h"
#include "menus/menus.h"
#include "mixer/mixer.h"
#include "net/net.h"
#include "platform/platform.h"
#include "platform/platform_msg.h"
#include "shell/app.h"
#include "shell/app_view.h"
#include "shell/crt.h"
#include "shell/game_init.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "actors/actors.h"
#include "actors/entity.h"
#include "coaster/coaster.h"
#include "fx/fx.h"
#include "fx/fx_ground.h"
#include "fx/fx_missiles.h"
#include "fx/fx_particles.h"
#include "heroes/super_attack.h"
#include "particles/particle_editor.h"
#include "particles/particles.h"
#include "props/props.h"
#include "save/settings.h"
#include "save_data/save_data.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "state/rewind.h"
#include "state/state_sections.h"
#include "state/state_stream.h"

#include <filesystem>
#include <random>

namespace {

struct harness_t {
  bool started;
  harness_graphics_t graphics;
  std::string app_data;  // a temporary folder, removed when the program ends
  bool pad_plugged[INPUT_PAD_COUNT];
  input_pad_state_t pads[INPUT_PAD_COUNT];     // held from the next tick on
  input_pad_state_t written[INPUT_PAD_COUNT];  // what the last tick saw
  bool in_front = true;
  bool play_logos = false;
  std::vector<u8> fresh;  // the game's state stream once start-up loading first ended
  // The stage's records at the same moment: the brawler world and the vehicle
  // level, which the stream above leaves out on the start-up screens.
  std::vector<u8> fresh_stage;
  net_listener_table_t fresh_listeners;  // the network listeners start-up registered
  // The renderer's views (camera, viewport, target) as start-up left them: a
  // mode points them at its scene's targets, which the title leaves alone.
  std::vector<view_desc_t> fresh_views;
  // What the rollercoaster keeps from one visit to the next: its riders'
  // crosshairs, which each vehicle level's start copies into the vehicle
  // mode, and the eye's record, which streams with the stage.
  coaster_rider_t fresh_riders[COASTER_RIDERS];
  enemy_t fresh_coaster_eye;
  std::string fresh_settings;            // the settings document start-up read, as text
};
harness_t s_harness;

void start_recording(u32 request) {
  (void)request;
  // Under the OpenGL id, so that shader files give their GLSL sources as on OpenGL.
  gfx_recording_configure(0, 1280, 720);
  gfx_init_with_backend(GFX_BACKEND_OPENGL, &g_gfx_recording);
}

void start_opengl(u32 request) {
  (void)request;
  gfx_init(GFX_BACKEND_OPENGL);
}

void start_silent_audio() { audio_init(mixer::output_null()); }

// The brawler world and the vehicle level through their own serializers.
void stage_serialize(state_stream_t* s) {
  brawler_world_serialize(s);
  super_scaler_serialize(s);
}

// The null output never plays a voice to its end, so the sounds a test started
// would stay and fill the mixer's voices: those playing into the game's sound
// buses stop (the buses themselves stay).
void stop_voices_on_sound_buses() {
  mixer::engine* engine = s_audio->engine;
  std::vector<u32> voices;
  engine->lock_audio_mutex();
  for (u32 slot = 0; slot < engine->get_voice_slot_count(); ++slot) {
    const u32 v = engine->get_voice_handle_at(slot);
    if (!v) continue;
    bool is_bus = false, on_bus = false;
    for (const sound_bus_t& bus : s_sound_buses) {
      is_bus |= bus.voice == v;
      on_bus |= bus.voice != 0 && engine->get_voice_bus(v) == bus.voice;
    }
    if (on_bus && !is_bus) voices.push_back(v);
  }
  for (u32 v : voices) engine->stop(v);
  engine->unlock_audio_mutex();
}

std::vector<u8> stage_bytes() {
  std::vector<u8> buffer(STATE_STREAM_LIMIT);
  state_stream_t s = state_stream_writer(buffer.data(), (i32)buffer.size());
  stage_serialize(&s);
  buffer.resize(s.overflow ? 0 : (size_t)s.position);
  return buffer;
}

// Loads what stage_bytes wrote, once the whole of it reads back.
bool stage_load(const std::vector<u8>& bytes) {
  if (bytes.empty()) return false;
  state_stream_t check = state_stream_reader(bytes.data(), (i32)bytes.size());
  check.mode = STATE_CHECK;
  stage_serialize(&check);
  if (check.overflow || check.position != (i32)bytes.size()) return false;
  state_stream_t read = state_stream_reader(bytes.data(), (i32)bytes.size());
  stage_serialize(&read);
  return !read.overflow;
}

bool harness_in_front() { return s_harness.in_front; }

// The pads the test holds, as input_update leaves a polled pad: the previous
// state, this tick's with the menu copies of A and B and the left stick's
// direction bits, and its activity port.
input_pad_state_t pad_as_polled(input_pad_state_t now) {
  u32 b = now.buttons & 0xFFFF;
  b |= (b >> INPUT_BUTTON_A & 1) << INPUT_BUTTON_MENU_ACCEPT;
  b |= (b >> INPUT_BUTTON_B & 1) << INPUT_BUTTON_MENU_BACK;
  f32 t = s_input->axis_threshold, x = now.axes[INPUT_AXIS_LEFT_X], y = now.axes[INPUT_AXIS_LEFT_Y];
  b |= (u32)(x >= t) << INPUT_BUTTON_LSTICK_RIGHT | (u32)(x <= -t) << INPUT_BUTTON_LSTICK_LEFT;
  b |= (u32)(y >= t) << INPUT_BUTTON_LSTICK_DOWN | (u32)(y <= -t) << INPUT_BUTTON_LSTICK_UP;
  now.buttons = b;
  return now;
}

input_pad_state_t pad_held(u32 buttons, f32 x, f32 y) {
  input_pad_state_t state = {};
  state.buttons = buttons;
  state.axes[INPUT_AXIS_LEFT_X] = x;
  state.axes[INPUT_AXIS_LEFT_Y] = y;
  return state;
}

void pads_write() {
  for (i32 pad = 0; pad < INPUT_PAD_COUNT; ++pad) {
    if (!s_harness.pad_plugged[pad]) continue;
    input_pad_t* p = &s_input->pads[pad];
    const input_pad_state_t now = pad_as_polled(s_harness.pads[pad]);
    p->previous = s_harness.written[pad];
    p->current = now;
    s_harness.written[pad] = now;
    input_pad_note_activity(pad);
  }
}

void copy_path(char* out, const std::string& path) {
  snprintf(out, PLATFORM_PATH_CAPACITY, "%s", path.c_str());
}

// The first settings the game reads: a whole valid document, windowed at 960 x
// 540 with the CRT off, so that pictures are taken at a known size.
const char k_first_settings[] =
    "{\"show_tutorial_prompt\": true, \"headache_unlocked\": false, \"num_unlocked_vigilors\": 5,"
    " \"music_setting\": 10, \"rumble_setting\": 1, \"arcade_parts\": 0, \"fullscreen_mode\": false,"
    " \"window_resolution_scale\": 2, \"crt_setting\": 0, \"language\": -1, \"vigilors_played\": 0, \"slots\": ["
    "{\"game_finished\": false, \"game_progress\": 0, \"game_progress_max\": 0, \"game_checkpoint\": 0,"
    " \"game_difficulty\": 1, \"remaining_continues\": 0, \"secrets_collectables\": 0, \"secrets_lost_npcs\": 0,"
    " \"game_time\": 0}, {\"game_finished\": false, \"game_progress\": 0, \"game_progress_max\": 0,"
    " \"game_checkpoint\": 0, \"game_difficulty\": 1, \"remaining_continues\": 0, \"secrets_collectables\": 0,"
    " \"secrets_lost_npcs\": 0, \"game_time\": 0}, {\"game_finished\": false, \"game_progress\": 0,"
    " \"game_progress_max\": 0, \"game_checkpoint\": 0, \"game_difficulty\": 1, \"remaining_continues\": 0,"
    " \"secrets_collectables\": 0, \"secrets_lost_npcs\": 0, \"game_time\": 0}, {\"game_finished\": false,"
    " \"game_progress\": 0, \"game_progress_max\": 0, \"game_checkpoint\": 0, \"game_difficulty\": 1,"
    " \"remaining_continues\": 0, \"secrets_collectables\": 0, \"secrets_lost_npcs\": 0, \"game_time\": 0}]}";

// Starts the game over the application-data folder `app_data`.
bool harness_launch(harness_graphics_t graphics, const char* program_folder, const std::string& app_data) {
  if (s_harness.started) return s_harness.graphics == graphics;  // one program, one graphics backend
  s_harness.started = true;
  s_harness.graphics = graphics;
  if (graphics == HARNESS_OPENGL) {
    if (!gl_test_window()) return false;
  } else {
    platform_init();
  }
  s_harness.app_data = app_data;
  copy_path(s_platform.program_folder, program_folder);
  copy_path(s_platform.app_data_folder, s_harness.app_data);
  input_init();
  platform_set_focus_source(harness_in_front);
  s_app_start_ops = app_start_ops_t{graphics == HARNESS_OPENGL ? start_opengl : start_recording, start_silent_audio};
  app_desc_t* desc = app_record_descriptor();
  s_app_desc = desc;
  char program[] = "orrin";
  char* argv[] = {program, nullptr};
  desc->init(desc, 1, argv);
  if (!s_harness.play_logos) {
    fullscreen_video_t* video = &s_fullscreen_video;
    if (video->video) video->video->ops.destroy(video->video);
    *video = fullscreen_video_t{};
  }
  return true;
}

}  // namespace

i32 harness_shutdown() { return app_shutdown(s_app_desc); }

void harness_play_logos(bool play) {
  s_harness.play_logos = play;
  // Once the game runs, the reset has ended the logos: they start again as start-up starts them.
  if (play && s_harness.started && !s_harness.fresh.empty()) logo_sequence_init(nullptr);
}

bool harness_start(harness_graphics_t graphics) { return harness_start_in(graphics, ORRIN_BUILT_ASSETS_DIR); }

// A fresh folder of this run's own below the system's temporary folder.
static bool make_temp_folder(std::string* out) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    snprintf(name, sizeof name, "orrin-game-%08x", (unsigned)entropy());
    std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::error_code error;
    if (std::filesystem::create_directory(path, error)) {  // false where it already existed
      *out = path.string();
      return true;
    }
  }
  return false;
}

bool harness_start_in(harness_graphics_t graphics, const char* program_folder) {
  if (s_harness.started) return s_harness.graphics == graphics;
  std::string pattern;
  if (!make_temp_folder(&pattern)) return false;
  s_harness.app_data = pattern;
  atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(s_harness.app_data, ignored);
  });
  std::string folder = harness_save_folder();
  std::error_code made;
  std::filesystem::create_directory(folder, made);
  FILE* f = fopen((folder + "/orrin_settings.json").c_str(), "wb");
  if (!f) return false;
  fputs(k_first_settings, f);
  fclose(f);
  return harness_launch(graphics, program_folder, pattern);
}

bool harness_start_over(const char* app_data) {
  return harness_launch(HARNESS_RECORDING, ORRIN_BUILT_ASSETS_DIR, app_data);
}

std::string harness_save_folder() { return s_harness.app_data + "/TVLK Quessas Torvel"; }

// A key press or release as the window reports it: a raw keyboard message
// through the input system's message hook, with the key's scancode.
void harness_key(u32 key, bool down) {
  for (u32 scancode = 0; scancode < INPUT_SCANCODE_COUNT; ++scancode) {
    if (s_input->key_table[scancode] != key) continue;
    platform_raw_input_t raw = {PLATFORM_RAW_KEYBOARD, scancode, down ? 1u : 0u, 0, 0};
    platform_msg_t msg = {};
    msg.message = PLATFORM_WM_INPUT;
    msg.lparam = (i64)(intptr_t)&raw;
    input_message_hook(PLATFORM_HOOK_MESSAGE, &msg, nullptr);
    return;
  }
}

i32 harness_pad_plug() {
  i32 pad = gamepad_alloc();
  if (pad < 0) return -1;
  s_harness.pad_plugged[pad] = true;
  s_harness.pads[pad] = s_harness.written[pad] = input_pad_state_t{};
  return pad;
}

void harness_pad_unplug(i32 pad) {
  if (pad < 0 || pad >= INPUT_PAD_COUNT) return;
  s_harness.pad_plugged[pad] = false;
  gamepad_free(pad);
}

void harness_pad(i32 pad, u32 buttons, f32 x, f32 y) {
  if (pad < 0 || pad >= INPUT_PAD_COUNT) return;
  s_harness.pads[pad] = pad_held(buttons, x, y);
}

void harness_pad_previous(i32 pad, u32 buttons, f32 x, f32 y) {
  if (pad < 0 || pad >= INPUT_PAD_COUNT) return;
  s_harness.written[pad] = pad_as_polled(pad_held(buttons, x, y));
}

void harness_window_in_front(bool in_front) { s_harness.in_front = in_front; }

// The logo videos decode on a thread of their own: before each tick the
// harness waits (up to five seconds) until that thread has ended a pass with
// nothing left to do, so what a tick shows does not hang on the machine's
// load (a picture between its packet and its decoded entry is still coming).
static void settle_video() {
  video_t* video = s_fullscreen_video.video;
  if (!video || video->ops.update != video_webm_update) return;
  if (webm_t* player = ((video_webm_t*)video)->player) webm_wait_decoded(player, 5.0);
}

void harness_ticks(u32 n, bool draw) {
  for (u32 i = 0; i < n; ++i) {
    settle_video();
    input_update(1.0f / 60.0f);
    pads_write();
    s_app_desc->tick(s_app_desc, 1.0f / 60.0f);
    if (draw) {
      s_app_desc->draw(s_app_desc);
      gfx_wait_idle();
    }
  }
}

bool harness_finish_startup() {
  for (u32 i = 0; i < 100 && game_startup_loading(); ++i) harness_ticks(1);
  if (game_startup_loading()) return false;
  if (s_harness.fresh.empty()) {
    s_harness.fresh = harness_state_bytes();
    s_harness.fresh_stage = stage_bytes();
    s_harness.fresh_listeners = *net_listeners();
    if (const render2d_t* r = s_draw.renderer) {
      for (const render2d_view_t& v : r->views) s_harness.fresh_views.push_back(v.desc);
    }
    memcpy(s_harness.fresh_riders, s_coaster.riders, sizeof s_coaster.riders);
    s_harness.fresh_coaster_eye = s_coaster.eye;
    std::vector<char> text(SETTINGS_TEXT_CAPACITY);
    const i32 n = s_settings_doc ? json_doc_write(s_settings_doc, text.data(), (i32)text.size()) : 0;
    if (n > 1 && n < (i32)text.size()) s_harness.fresh_settings.assign(text.data(), (size_t)(n - 1));
  }
  return true;
}

void harness_reset_game() {
  if (!s_harness.started || s_harness.fresh.empty()) return;
  // Ticks without frames keep what they recorded: two frames hand the
  // commands to the backend and give both halves of the frame arena back.
  for (i32 i = 0; i < 2; ++i) {
    gfx_wait_idle();
    gfx_submit_frame();
  }
  gfx_wait_idle();
  // Settings reads and writes in flight land now, not in the next test.
  harness_ticks_until([] { return save_data_idle(s_app.save_data_service); });
  // The settings document (high scores, slots, goals) and the values read
  // from it go back to what start-up read; the file catches up at the next save.
  if (!s_harness.fresh_settings.empty() &&
      settings_take(s_harness.fresh_settings.data(), (u32)s_harness.fresh_settings.size())) {
    settings_read_values();
  }
  // A save the last test scheduled is not made in this one.
  s_save_countdown = 0;
  // Keys a test left held go up, and the particle editor left open closes by its own key.
  bool released = false;
  for (u32 key = 0; key < INPUT_KEY_COUNT; ++key) {
    if (s_input->keys[key]) harness_key(key, false), released = true;
  }
  if (released) harness_ticks(1);
  if (s_particle_editor.shown) {
    harness_key(INPUT_KEY_F1 + 9, true);
    harness_ticks(1);
    harness_key(INPUT_KEY_F1 + 9, false);
    harness_ticks(1);
  }
  // Leaving a stage through the game's own mode switch empties it.
  if (s_game.mode == GAME_MODE_BRAWLER || s_game.mode == GAME_MODE_VEHICLE || s_game.transition_active) {
    game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
  }
  // A video left playing (the logos, the attract loop) ends, as the start ends the logos.
  fullscreen_video_t* video = &s_fullscreen_video;
  if (video->video) video->video->ops.destroy(video->video);
  *video = fullscreen_video_t{};
  super_sequence_reset();
  rewind_ring_reset();
  rewind_flags_clear();
  // Only a checkpoint restarts the snapshot count; a fresh start has neither.
  s_snapshot_tick = 0;
  s_checkpoint.length = 0;
  actor_pools_clear();
  combat_boxes_clear();
  props_clear_all();
  fx_pools_reset();
  // The pools the game's reset leaves alone (afterimages, ripples, target
  // markers outlive a stage change) are empty on a fresh start.
  fx_pool_empty(&s_afterimage_pool);
  fx_pool_empty(&s_ripple_pool);
  fx_pool_empty(&s_target_marker_pool);
  particles_reset();
  // The editor's record (loaded file, selection, emitters) as start-up made it.
  particle_editor_init();
  // The tracked sound loops stop, and their handles count from the first again.
  sound_loops_stop_all();
  s_sound_loops.clear();
  stop_voices_on_sound_buses();
  // The game block, the slots, the camera, the HUD, the menus' records: as start-up left them.
  harness_state_load(s_harness.fresh);
  // A stage left through the title keeps its records until the next stage
  // loads over them (its floor, the hub's and the boss's records): they go
  // back to what a fresh start has.
  stage_load(s_harness.fresh_stage);
  for (i32 pad = 0; pad < INPUT_PAD_COUNT; ++pad) {
    if (s_harness.pad_plugged[pad]) harness_pad_unplug(pad);
  }
  s_harness.in_front = true;
  // A listener a test registered and left behind would hear the next test's events.
  *net_listeners() = s_harness.fresh_listeners;
  if (render2d_t* r = s_draw.renderer) {
    for (size_t k = 0; k < s_harness.fresh_views.size(); ++k) r->views[k].desc = s_harness.fresh_views[k];
  }
  memcpy(s_coaster.riders, s_harness.fresh_riders, sizeof s_coaster.riders);
  s_coaster.eye = s_harness.fresh_coaster_eye;
  // Commands recorded by updates run outside a drawn frame stay in their queue
  // until a frame of that queue's scene is drawn: a fresh start has them empty.
  for (u32 k = 0; k < DRAW_QUEUE_COUNT; ++k) {
    if (render_list_t* list = render_queue_get(k)) render_list_clear(list);
  }
  // Drawing the world without ending a frame keeps that frame's material
  // clones and lists: two frames of the game give them back.
  for (i32 i = 0; i < 2; ++i) {
    s_app_desc->draw(s_app_desc);
    gfx_wait_idle();
  }
}

bool harness_ticks_until(bool (*done)()) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    harness_ticks(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<u8> harness_state_bytes() {
  static std::vector<u8> buffer(STATE_STREAM_LIMIT);
  const i32 length = game_state_write(buffer.data(), (i32)buffer.size());
  return std::vector<u8>(buffer.begin(), buffer.begin() + (length > 0 ? length : 0));
}

u32 harness_state_hash() {
  const std::vector<u8> bytes = harness_state_bytes();
  return hash_bytes(0, bytes.data(), (u32)bytes.size());
}

bool harness_state_load(const std::vector<u8>& bytes) { return game_state_load(bytes.data(), (i32)bytes.size()); }

// More than the stream holds: every section is named.
const i32 STATE_SECTIONS_LISTED = 64;

std::string harness_state_difference(const u8* saved, i32 saved_length, const u8* replayed, i32 replayed_length) {
  const u8 *a = saved, *b = replayed;
  const i32 na = saved_length, nb = replayed_length;
  const i32 common = na < nb ? na : nb;
  i32 at = 0;
  while (at < common && a[at] == b[at]) ++at;
  if (at == common && na == nb) return "";

  state_section_t sections[STATE_SECTIONS_LISTED];
  const i32 count = game_state_sections(a, na, sections, STATE_SECTIONS_LISTED);
  const state_section_t* in = nullptr;
  for (i32 i = 0; i < count; ++i) {
    if (sections[i].start <= at) in = &sections[i];
  }
  char line[256];
  if (at == common) {
    snprintf(line, sizeof line, "the lengths differ (%d saved, %d replayed) from byte %d (%s + %d)", na, nb, at,
             in ? in->name : "?", in ? at - in->start : at);
  } else {
    snprintf(line, sizeof line, "byte %d (%s + %d): %u saved, %u replayed", at, in ? in->name : "?",
             in ? at - in->start : at, a[at], b[at]);
  }
  return line;
}

u32 harness_picture_t::at_game(f32 x, f32 y) const {
  i32 box[4];
  letterbox_rect_for((u32)width, (u32)height, box);
  i32 px = box[0] + (i32)(x * (f32)box[2] / 480.0f);
  i32 py = box[1] + (i32)(y * (f32)box[3] / 270.0f);
  return at(px, py);
}

harness_picture_t harness_draw_picture() {
  harness_picture_t p;
  if (s_harness.graphics != HARNESS_OPENGL) return p;
  u64 size = platform_client_size();
  p.width = (i32)(u32)size, p.height = (i32)(size >> 32);
  p.pixels.assign((size_t)p.width * p.height, 0);
  gfx_wait_idle();
  gl_backend_read_at_end_frame(0, 0, 0, p.width, p.height, (u8*)p.pixels.data());
  s_app_desc->draw(s_app_desc);
  gfx_wait_idle();
  return p;
}

bool harness_start_pictures() {
  if (!harness_start(HARNESS_OPENGL) || !harness_finish_startup()) return false;
  if (!harness_ticks_until([] { return s_window_scale == 2; })) return false;
  s_crt_setting = 0;
  crt_apply_preset(0);
  return true;
}

void harness_picture_dump(const harness_picture_t& p, const std::string& name) {
  if (const char* folder = getenv("ORRIN_TEST_PICTURES")) {
    font_writer_page_png((std::string(folder) + "/" + name + ".png").c_str(), (u32)p.width, (u32)p.height, p.pixels);
  }
}
