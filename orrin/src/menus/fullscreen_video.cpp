/*
 * Plays one video at a time from the single record s_fullscreen_video and decides what follows it.
 * A start function fills the record; logo_videos_update then advances and draws the video each
 * frame, reads the skip hold and handles the end. At the end sequence_active and sequence_index
 * choose between the next logo, the title and nothing further. The skip test counts frames in the
 * same record, so it is to run once per frame.
 */
#include "menus/fullscreen_video.h"

#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "draw/draw_video.h"
#include "input/input.h"
#include "math/math_routines.h"
#include "menus/menu_draw.h"
#include "menus/menu_input.h"
#include "menus/menus.h"
#include "net/net.h"
#include "platform/platform.h"
#include "shell/app.h"
#include "shell/game_mode.h"
#include "video/video.h"

fullscreen_video_t s_fullscreen_video;

namespace {

const char* const k_logo_videos[] = {
    "video/corvane.webm",
    "video/vesmor_logo.webm",
    "video/lumetric.webm",
    "video/quessa_intro.webm",
};

const f32 INTRO_TITLE_SECONDS = 50.0f;

// Clearing the pointer after the destroy lets the end of a video and the next start both call this
// without destroying it twice.
void video_forget() {
  fullscreen_video_t* p = &s_fullscreen_video;
  if (p->video) p->video->ops.destroy(p->video);
  p->video = nullptr;
}

bool invite_pending() {
  const net_lobby_t* request = net_pending_online_join();
  return request && online_join_request_pending(request);
}

bool skip_key_pressed() {
  return menu_key_pressed(INPUT_KEY_ESCAPE) || menu_key_pressed(INPUT_KEY_SPACE) ||
         menu_key_pressed(INPUT_KEY_ENTER) || menu_any_pad_pressed(INPUT_BUTTON_MENU_ACCEPT);
}

bool skip_held() {
  bool key = menu_key_held(INPUT_KEY_ESCAPE) || menu_key_held(INPUT_KEY_SPACE) || menu_key_held(INPUT_KEY_ENTER);
  // Alt blocks the keys but not the pads, so holding Alt+Enter does not fill the ring.
  return (key && !menu_alt_held()) || menu_any_pad_held(INPUT_BUTTON_MENU_ACCEPT);
}

void ring_draw(u32 hold) {
  const fullscreen_video_t* p = &s_fullscreen_video;
  // At 1 held frame the sweep is 0 degrees with 4 segments, at 30 it is 180 with 8, and at 59 it
  // is 360 with 12.
  const f32 sweep = math_remap_clamped((f32)hold, 1, 59, 0, 360);
  const i32 segments = (i32)math_remap_clamped((f32)hold, 1, 59, 4, 12);
  draw_arc(p->queue, (u16)(p->depth - 2), 430, 220, 6, 270, sweep, segments, 3, 1, MENU_GOLD, MENU_GOLD);
  draw_arc(p->queue, (u16)(p->depth - 1), 430, 222, 6, 270, sweep, segments, 3, 1, MENU_PURPLE, MENU_PURPLE);
}

}  // namespace

// Leaves sequence_index and sequence_active alone, so the sequence can call it between logos. It
// clears on_done, so a callback has to be set after this call.
void fullscreen_video_start(const char* path) {
  fullscreen_video_t* p = &s_fullscreen_video;
  video_forget();
  video_desc_t desc = {path, 0, 1, 1.0f};
  p->video = video_create(&desc);
  p->state = 1;
  p->queue = 0;
  p->depth = FULLSCREEN_VIDEO_DEPTH;
  p->frame_counter = 0;
  p->hold_counter = 0;
  p->armed = 0;
  p->skippable = 1;
  p->visible = 1;
  p->on_done = nullptr;
}

void logo_sequence_init(render_list_t* list) {
  (void)list;  // the player records into its own queue
  // Wipes the whole record, including the video pointer, without a destroy, so no video may be
  // held when this runs.
  s_fullscreen_video = fullscreen_video_t{};
  s_fullscreen_video.sequence_active = 1;
  s_fullscreen_video.sequence_index = 0;
  fullscreen_video_start(k_logo_videos[0]);
}

void logo_player_play_attract(const char* path) {
  fullscreen_video_start(path);
  // Set after the start. An index past the intro has no following video, so a skip or an invite
  // leads to the title.
  s_fullscreen_video.sequence_index = LOGO_SEQUENCE_TRAILER;
  s_fullscreen_video.sequence_active = 1;
  if (video_t* v = s_fullscreen_video.video) v->ops.set_loop(v, 1);
}

bool logo_video_showing() {
  const fullscreen_video_t* p = &s_fullscreen_video;
  return p->state == 1 && p->video && p->visible;
}

bool skip_ring_draw() {
  fullscreen_video_t* p = &s_fullscreen_video;
  if (!p->skippable || !platform_window_in_front() || p->frame_counter <= SKIP_RING_DELAY) {
    p->hold_counter = 0;
    return false;
  }
  // Arming needs a press made after the delay: a button held since before the video, or pressed
  // during the delay, does not start the ring until it is pressed again.
  if (!p->armed && skip_key_pressed()) p->armed = 1;
  if (!p->armed || !skip_held()) {
    p->hold_counter = 0;
    return false;
  }
  if (++p->hold_counter >= SKIP_RING_FRAMES) return true;
  ring_draw(p->hold_counter);
  return false;
}

void logo_videos_update(f64 dt) {
  fullscreen_video_t* p = &s_fullscreen_video;
  if (p->state != 1) return;
  if (p->video) {
    p->video->ops.update(p->video, (f32)dt);
    if (p->visible) {
      draw_video(p->queue, (u16)p->depth, p->video);
      draw_rect_outline(p->queue, MENU_MATERIAL_NONE, 60000, 0, 0, 480, 270, 1, MENU_BLACK);
    }
  }
  if (p->sequence_index == LOGO_SEQUENCE_INTRO && p->video && p->visible &&
      p->video->time >= INTRO_TITLE_SECONDS) {
    game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_FADE, 0);
    // Hiding the video makes this switch happen once, and it also stops the end of the video from
    // setting the title mode a second time.
    p->visible = 0;
  }
  const bool skip = skip_ring_draw();
  const bool invite = invite_pending();
  if (!p->video || p->video->done || skip || invite) {
    // State and video are cleared before on_done runs, so outside a sequence the callback may
    // start another video and it stays playing.
    p->state = 0;
    video_forget();
    if (invite && p->sequence_index < LOGO_SEQUENCE_INTRO) {
      p->sequence_index = LOGO_SEQUENCE_INTRO;
    } else if (skip && p->sequence_index < 2) {
      // The step below adds 1, so a skip at index 0 goes to 2 and then 3, the intro. An invite
      // sets 3 directly, which passes over the intro to the title.
      p->sequence_index = 2;
    }
    if (p->on_done) p->on_done();
    if (p->sequence_active) {
      if (p->sequence_index < LOGO_SEQUENCE_INTRO) {
        p->sequence_index += 1;
        fullscreen_video_start(k_logo_videos[p->sequence_index]);
      } else {
        p->sequence_active = 0;
        if (p->visible) game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_FADE, 0);
      }
    }
  }
  p->frame_counter += 1;
}
