// Game modes and the screen transitions between them.
//
//     game_set_mode(GAME_MODE_BRAWLER, level, TRANSITION_PIXELATE, 60);  // from a menu, a cutscene, a level event
//     transition_update();                                              // first step of every game frame
//
// A request starts a transition of one of nine styles. Fade, pixelate and
// wavy swap the modes at their half-way frame: the new mode is entered
// (game_enter_mode), then the old one left (game_leave_mode). The mask styles
// (cross-fade, star, bolt, wave, squares) enter the new mode at once, keep the
// old one running under the mask that reveals the new picture, and leave it at
// the end. A cut switches within the request. Requests made while a
// transition runs are lost. The values come from level events and cutscene
// files as well, so a request is held to what the styles can do: a style
// outside 0-8 fades, negative lengths count as 0, a cut is always immediate,
// and a wavy transition shorter than 30 frames fades. Main thread only.
#pragma once

#include "core/types.h"

// Game modes of the mode table.
enum : u32 {
  GAME_MODE_LOGOS = 3,
  GAME_MODE_ATTRACT = 4,
  GAME_MODE_TITLE = 5,
  GAME_MODE_MAIN_MENU = 6,
  GAME_MODE_ONLINE_MENU = 7,
  GAME_MODE_COMBAT_TRAINING_PROMPT = 9,
  GAME_MODE_OPTIONS = 11,
  GAME_MODE_BONUS = 12,
  GAME_MODE_SPEED_RUN_MENU = 13,
  GAME_MODE_GALLERY = 14,
  GAME_MODE_BRAWLER = 17,
  GAME_MODE_VEHICLE = 18,
  GAME_MODE_ARCADE = 19,
  GAME_MODE_GAME_OVER = 20,
  GAME_MODE_CREDITS = 22,
  GAME_MODE_HERO_UNLOCK = 23,
  GAME_MODE_COUNT = 24,
};

// Transition styles.
enum : u32 {
  TRANSITION_FADE = 0,
  TRANSITION_PIXELATE = 1,
  TRANSITION_WAVY = 2,
  TRANSITION_INSTANT = 3,
  TRANSITION_CROSS_FADE = 4,
  TRANSITION_STAR = 5,
  TRANSITION_BOLT = 6,
  TRANSITION_WAVE = 7,
  TRANSITION_SQUARES = 8,
  TRANSITION_STYLE_COUNT = 9,
  TRANSITION_WAVY_MIN_FRAMES = 30,
  TRANSITION_FRAMES_MAX = 600,  // ten seconds; the game's longest transition takes 240 frames
};

// Render targets of the mode pictures and the transition.
enum : u32 {
  SCENE_TARGET_BRAWLER = 1,
  SCENE_TARGET_VEHICLE = 2,
  SCENE_TARGET_MENUS = 3,
  TRANSITION_MASK_QUEUE = 7,  // draws into render target 4, the mask
  TRANSITION_COMPOSE_QUEUE = 9,
  CUTSCENE_OVERLAY_TARGET = 8,
};

// Requests a switch to `mode` with `arg` through a transition of `style` lasting `frames`.
void game_set_mode(u32 mode, i32 arg, u32 style, i32 frames);

// One frame of the running transition: its drawing, the swap, the old mode's
// update under the mask styles, and its end.
void transition_update();

// The set-up of `mode` (sets `mode` and `mode_arg` first); the clean-up after
// `previous` once `mode` is the new one, pointing the shown picture at it.
void game_enter_mode(u32 mode, i32 arg);
void game_leave_mode(u32 mode, u32 previous);

// The transitions' curves at frame f of F: the fade's black alpha (0-255),
// the pixelate size, the wavy amplitude (0-1), and the width of column c
// (0-15) of the squares at t = f / F.
u32 transition_fade_alpha(i32 f, i32 frames);
f32 transition_pixel_size(i32 f, i32 frames);
f32 transition_wavy_amplitude(i32 f, i32 frames);
f32 transition_square_width(f32 t, i32 column);

// A world-freezing cutscene holds the world picture: the overlay view draws
// into the cutscene overlay target, cleared each frame, while the world's
// target keeps its last picture. The release clears the overlay and points
// the view back at the current mode's world.
void world_picture_hold();
void world_picture_release();
