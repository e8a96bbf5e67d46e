// The full-screen video player: the logo sequence at start-up, the attract
// trailer and the vehicle mode's intro videos, each skippable by holding a
// button for a second while a ring fills.
//
//     logo_sequence_init(list);       // game_init: the first logo, sequence index 0
//     logo_videos_update(dt);         // every game frame, before the mode's update
//
// The logo sequence plays "video/corvane.webm", "video/vesmor_logo.webm",
// "video/lumetric.webm" and the intro "video/quessa_intro.webm", then shows
// the title. A skip during a logo jumps to the intro; a skip of the intro or
// a pending invite goes to the title; the intro's 50-second mark shows the
// title while the intro plays on unseen. A video that cannot be made ends on
// the next frame. Main thread only.
#pragma once

#include "core/types.h"

struct video_t;

enum : u32 {
  LOGO_SEQUENCE_INTRO = 3,
  LOGO_SEQUENCE_TRAILER = 4,
  FULLSCREEN_VIDEO_DEPTH = 500,
  SKIP_RING_FRAMES = 60,  // held frames that skip
  SKIP_RING_DELAY = 30,   // frames of a video before the ring may show
};

struct fullscreen_video_t {
  void (*on_done)();  // called once when the video ends or is skipped
  video_t* video;
  u32 queue;
  u32 depth;
  u32 state;  // 1 while a video plays
  u32 sequence_index;
  u32 frame_counter;  // frames since the video started
  u32 hold_counter;   // frames the skip input has been held
  u32 armed;          // a fresh press of a skip input was seen during this video
  u8 skippable;
  u8 visible;
  u8 sequence_active;
};

extern fullscreen_video_t s_fullscreen_video;

// Starts `path` in the player (state 1, queue 0, depth 500, skippable and
// visible, no end callback); an earlier video is destroyed first.
void fullscreen_video_start(const char* path);

// Reads the skip input of the current video, draws the hold ring and tells
// whether the video is to be skipped.
bool skip_ring_draw();
