// Video playback: one file of the engine file system played as a screen quad.
//
// A backend decodes the file on a thread of its own; the owner advances the
// video once per tick and draws it as one render command whose three
// single-channel textures hold the Y, Cb and Cr planes of the picture last
// handed out (the material "video" turns them into colour). Sound, when the
// file has any, plays through a streamed source of the audio module. The
// backend follows the file name's extension: "mpg" is MPEG-1, "webm" is WebM,
// anything else (case matters) is refused.
//
//     video_desc_t desc = {"video/trailer.webm", 0, 1, 1.0f};
//     video_t* video = video_create(&desc);      // null: unknown extension
//     each tick:  video->ops.update(video, 1.0f / 60);
//                 video->ops.draw(video, &params);   // params: see video_draw_params_t
//     at the end: video->ops.destroy(video);       // exactly once
//
// video->done tells that a video that does not loop has ended; time and
// paused are for the owner's own displays. All calls are main-thread only.
#pragma once

#include "core/types.h"
#include "render2d/batch.h"

struct gfx_blob_t;
struct render2d_t;
struct render_list_t;
struct render_batch_t;
struct webm_t;
struct video_t;

// Filled by the caller, read only during creation.
struct video_desc_t {
  const char* filename;  // engine file-system path
  u8 loop;               // start over at the end
  u8 autostart;          // 0 creates the video paused
  f32 volume;            // of the sound voice; 1.0 = unchanged
};

// Built by the caller for each draw, read only during the call.
struct video_draw_params_t {
  render2d_t* renderer;
  render_list_t* list;    // receives the command
  u32 depth;              // low 16 bits used
  i32 material;           // material index; negative draws nothing (WebM)
  f32 alpha;              // filled by callers, read by no video operation
  vertex2d_t corners[4];  // top-left, top-right, bottom-left, bottom-right
};

// The interface both backends present, in this order.
struct video_ops_t {
  void (*destroy)(video_t* video);  // stops the backend, frees the record
  void (*update)(video_t* video, f32 dt);
  void (*draw)(video_t* video, const video_draw_params_t* params);
  void (*set_loop)(video_t* video, u8 loop);
  void (*set_paused)(video_t* video, u8 paused);
  void (*seek)(video_t* video, f32 seconds);
};

enum : u16 { VIDEO_NO_STREAM = 65535 };

// The head every backend's record starts with.
struct video_t {
  video_ops_t ops;
  f32 time;           // presentation time of the picture last taken for display
  f32 duration;       // seconds
  u32 width, height;  // picture size as the file states it
  u8 loop, paused, done;
  // Sound stream: all three 0 without sound; format 3 is 32-bit float.
  u32 channels, sample_rate, sample_format;
  u16 sound_stream;  // audio stream id; VIDEO_NO_STREAM without sound
};

// The render command's payload (the executor pointer comes before it).
struct video_cmd_t {
  vertex2d_t corners[4];
  u16 textures[3];  // slot 0, 1, 2
};

// The backend for the name's extension, or null (unknown extension, null
// description or name, a backend that cannot be created). Sets the sound
// voice's volume to desc->volume when the video has a live stream.
video_t* video_create(const video_desc_t* desc);

// Appends a video command with these corners and textures to `list`, keyed by
// depth, material and the first texture; false when the list refuses it.
bool video_push_command(render_list_t* list, u32 depth, u32 material, const vertex2d_t corners[4],
                        const u16 textures[3]);

// The executor of the video command: flushes the batch, binds the three
// textures to slots 0, 1, 2 with their own samplers and appends the quad.
void video_draw_exec(render_batch_t* batch, const void* payload);

// ---- MPEG-1 backend (video_mpeg.cpp) ----------------------------------------------------

video_t* video_mpeg_create(const video_desc_t* desc);

// ---- WebM backend --------------------------------------------------------------------------

struct webm_frame_t;
struct webm_samples_t;

struct video_webm_t {
  video_t head;
  webm_t* player;
  u16 textures[3];         // Y, Cb, Cr; 65535 until the first picture
  gfx_blob_t* pending[3];  // frame-arena blobs of the newest due picture's planes
};

video_t* video_webm_create(const video_desc_t* desc);
void video_webm_destroy(video_t* video);
void video_webm_update(video_t* video, f32 dt);
void video_webm_draw(video_t* video, const video_draw_params_t* params);
void video_webm_set_loop(video_t* video, u8 loop);
void video_webm_set_paused(video_t* video, u8 paused);
void video_webm_seek(video_t* video, f32 seconds);
// The player's callbacks (main thread, inside webm_update).
void video_webm_upload(webm_t* player, webm_frame_t* picture, void* user);
void video_webm_audio(webm_t* player, webm_samples_t* block, void* user);
