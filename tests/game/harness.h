// The game run headless through its own library, as the program runs it.
//
//     harness_start(HARNESS_RECORDING);   // once per test program: app_init on a temporary save folder
//     harness_ticks(27);                  // start-up loading
//     harness_key(INPUT_KEY_ENTER, true); // held from the next tick on
//     harness_ticks(60);
//     u32 hash = harness_state_hash();
//
// The game reads the archive the build packs (assets.pie beside the program),
// keeps its settings in a temporary application-data folder, plays into the
// mixer's null output and draws either on the recording graphics backend or
// through OpenGL on an offscreen window (for pictures). A tick is what the
// platform loop does: input is updated from the keys the test holds, then
// app_tick runs. The game starts once per process, as the program does.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

enum harness_graphics_t { HARNESS_RECORDING, HARNESS_OPENGL };

// Starts the game (app_init) the first time; false when it cannot, or when a
// later call asks for another backend than the first. The logo sequence that
// the game's init starts is ended at once, so the game waits in the logo mode
// for the test to enter its own modes, unless the test asked for the logos
// before the start. Asked for once the game runs, the logo sequence starts
// again from its first video.
bool harness_start(harness_graphics_t graphics);
void harness_play_logos(bool play);

// The same with the program's folder (where it finds assets.pie) elsewhere.
bool harness_start_in(harness_graphics_t graphics, const char* program_folder);

// Starts the game on the recording backend over an application-data folder of
// the caller's, as it stands (empty or holding an earlier run's save folder),
// which is kept when the program ends: a second run reads what the first saved.
bool harness_start_over(const char* app_data);

// The save-data folder the game writes its settings into.
std::string harness_save_folder();

// Ends the game as the program ends it after its loop (app_shutdown); its
// result. Nothing of the game runs afterwards in this process.
i32 harness_shutdown();

// Runs n ticks (input update, app_tick); with draw, app_draw after each.
void harness_ticks(u32 n, bool draw = false);

// Ticks until start-up loading has ended (at most 100 ticks); false when it did not.
bool harness_finish_startup();

// Brings the game back to the state start-up left it in (taken when
// harness_finish_startup first saw loading end): the commands and frame
// arena that ticks without drawing kept given to a frame, settings I/O in flight
// finished, held keys released, the particle editor closed, the stage left, a fullscreen video ended, the super attack and the rewind ended, the pools
// emptied, the tracked sound loops stopped and cleared, the game block, slots, camera, HUD and menus' records loaded back,
// pads unplugged, the window in front, and two frames drawn that end what
// drawing without a frame kept (material clones, lists). Runs before every test of a program
// that links the harness; nothing before the game has started.
void harness_reset_game();

// Ticks until `done` holds, giving the save-data worker time between ticks;
// false when it does not within a generous bound.
bool harness_ticks_until(bool (*done)());

// Presses or releases a key, as the window's key messages do between two
// ticks: the next tick sees it held or up. A press and release before the
// next tick is a tap the next tick sees held and the one after up.
void harness_key(u32 key, bool down);

// Plugs a pad in: the input system's next free pad, appended to its list of
// connected pads; -1 when none is free. Unplugging takes it out of the lists.
i32 harness_pad_plug();
void harness_pad_unplug(i32 pad);

// Holds the pad's buttons (1 << INPUT_BUTTON_*, bits 0-15) and left stick
// from the next tick on, written into the input snapshot as the input system
// leaves it (with its menu copies of A and B); a pad that shows activity gets
// its port in the activity list.
void harness_pad(i32 pad, u32 buttons, f32 x, f32 y);
// What the pad held on the tick before the next, as the next tick's previous
// state (a load of an earlier frame gives its pads the input of that frame).
void harness_pad_previous(i32 pad, u32 buttons, f32 x, f32 y);

// Whether the game's window counts as in front (it does until a test says otherwise).
void harness_window_in_front(bool in_front);

// The whole game state as its stream, and the MurmurHash3 of that stream.
std::vector<u8> harness_state_bytes();
u32 harness_state_hash();
// Loads a state written by harness_state_bytes; whether the stream was taken.
bool harness_state_load(const std::vector<u8>& bytes);
// Where two whole states first differ: "byte N (<section> + M): a saved, b
// replayed", or where their lengths part; empty when they are the same.
std::string harness_state_difference(const u8* saved, i32 saved_length, const u8* replayed, i32 replayed_length);
inline std::string harness_state_difference(const std::vector<u8>& saved, const std::vector<u8>& replayed) {
  return harness_state_difference(saved.data(), (i32)saved.size(), replayed.data(), (i32)replayed.size());
}

// OpenGL only (an empty picture otherwise): draws one frame and reads the window's client area back
// (RGBA8, red in the low byte, rows top first).
struct harness_picture_t {
  i32 width = 0, height = 0;
  std::vector<u32> pixels;
  u32 at(i32 x, i32 y) const { return pixels[(size_t)y * width + x]; }
  // The pixel under game-screen point (x, y) of the 480 x 270 picture letterboxed into the window.
  u32 at_game(f32 x, f32 y) const;
};
harness_picture_t harness_draw_picture();

// The picture tests' start: the game on OpenGL past its start-up, windowed at
// 960 x 540 as the harness's first settings ask, with the CRT off. False when
// any of it does not come about.
bool harness_start_pictures();

// Writes the picture as <ORRIN_TEST_PICTURES>/<name>.png when that folder is set.
void harness_picture_dump(const harness_picture_t& p, const std::string& name);

// A picture's colour channels (red in the lowest byte).
inline u32 channel(u32 c, u32 i) { return c >> (8 * i) & 255; }
inline u32 red(u32 c) { return channel(c, 0); }
inline u32 green(u32 c) { return channel(c, 1); }
inline u32 blue(u32 c) { return channel(c, 2); }
inline u32 rgb(u32 c) { return c & 0xFFFFFF; }

// Game pixels of the rectangle [x0, x1) x [y0, y1) whose colour passes `keep`;
// the part of the rectangle off the 480 x 270 game screen holds none.
template <typename F>
i32 harness_picture_count(const harness_picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1, F keep) {
  x0 = x0 < 0 ? 0 : x0, y0 = y0 < 0 ? 0 : y0;
  x1 = x1 > 480 ? 480 : x1, y1 = y1 > 270 ? 270 : y1;
  if (p.pixels.empty()) return 0;
  i32 n = 0;
  for (i32 y = y0; y < y1; ++y)
    for (i32 x = x0; x < x1; ++x) n += keep(p.at_game((f32)x + 0.5f, (f32)y + 0.5f)) ? 1 : 0;
  return n;
}
