// The MPEG-1 video: the backend of video_create for ".mpg" files (MPEG-1
// program streams with MPEG-1 video and MPEG-1 layer II sound).
//
// Unlike the WebM video it runs on wall-clock time: its own thread decodes
// against the platform clock, in steps of at most 1/30 s, and leaves pictures
// in three frame slots; update takes the newest completed slot whenever it is
// called (its dt is not read). The owner steers the thread only through
// commands (loop, pause, seek, quit) queued for it and carried out in the
// order given; paused and loop change when the thread carries them out.
//
//     video_desc_t desc = {"video/logo.mpg", 0, 1, 1.0f};
//     video_t* v = video_create(&desc);   // picks video_mpeg_create
//     v->ops.update(v, dt);  v->ops.draw(v, &params);  ...  v->ops.destroy(v);
//
// A file that cannot be opened, read or decoded, a sound stream that cannot
// be had and a thread that cannot start give an inert video: it shows no
// picture, never reports done, and destroys safely. Nothing of that is logged;
// a command that finds the queue of 64 full is refused with a logged error.
#pragma once

#include <mutex>

#include "core/thread_pool.h"
#include "video/mpeg_decoder.h"
#include "video/video.h"

enum : u32 {
  VIDEO_MPEG_SLOTS = 3,
  VIDEO_MPEG_COMMANDS = 64,
  VIDEO_MPEG_BUFFER_SIZE = 1 << 20,  // the decoder's file window, primed at creation
  VIDEO_MPEG_STREAM_FRAMES = 16384,  // the sound ring
  VIDEO_MPEG_START_FRAMES = 4096,    // queued before the sound starts; also the audio lead
  VIDEO_MPEG_NO_SLOT = 0xFFFFFFFFu,
};

// Planes and textures are kept in the order Y, Cr, Cb.
enum : u32 { VIDEO_MPEG_Y = 0, VIDEO_MPEG_CR = 1, VIDEO_MPEG_CB = 2 };

struct video_mpeg_slot_t {
  u16 textures[3];  // GFX_NONE until created
  u8* planes[3];    // heap copies of the picture's planes; null when none is owned
  u32 sizes[3];     // bytes of those copies
  u8 ready;         // a picture waits to be taken
  f32 time;         // of the picture
};

enum : u32 {
  VIDEO_MPEG_CMD_LOOP = 0,   // flag
  VIDEO_MPEG_CMD_PAUSE = 1,  // flag: 1 paused, 0 playing
  VIDEO_MPEG_CMD_SEEK = 2,   // seconds
  VIDEO_MPEG_CMD_QUIT = 3,
};

struct video_mpeg_cmd_t {
  u32 kind;
  union {
    u8 flag;
    f64 seconds;
  } arg;
};

struct video_mpeg_t {
  video_t head;
  u32 file;  // engine file handle; 0 when the file did not open
  video_mpeg_slot_t slots[VIDEO_MPEG_SLOTS];

  // Guarded by `lock`: the slot indices and the command queue.
  std::mutex lock;
  u32 shown_slot;     // the slot update took last
  u32 decoding_slot;  // the slot the decoder wrote last
  u32 latest_slot;    // the slot completed last
  u8 picture_pending; // latest_slot holds a picture update has not taken yet
  video_mpeg_cmd_t commands[VIDEO_MPEG_COMMANDS];  // a ring, oldest at command_head
  u32 command_head;
  u32 command_count;

  thread_pool_t* worker;  // runs the decoding thread's loop; null for an inert video
  plm_buffer_t* buffer;
  plm_t* decoder;
  u16 textures[3];  // Y, Cr, Cb of the picture last taken; GFX_NONE before the first
  // Written by the thread: the decoder has reached the end of a file that does
  // not loop. The head's done follows once the owner has taken the last picture.
  u8 ended;
};

video_t* video_mpeg_create(const video_desc_t* desc);  // declared in video.h too
void video_mpeg_destroy(video_t* video);
void video_mpeg_update(video_t* video, f32 dt);
void video_mpeg_draw(video_t* video, const video_draw_params_t* params);
void video_mpeg_set_loop(video_t* video, u8 loop);
void video_mpeg_set_paused(video_t* video, u8 paused);
void video_mpeg_seek(video_t* video, f32 seconds);

// The decoding thread and the decoder's callbacks (decoding thread).
void video_mpeg_thread(void* player);
void video_mpeg_upload(plm_t* decoder, plm_frame_t* picture, void* player);
void video_mpeg_audio(plm_t* decoder, plm_samples_t* samples, void* player);

// The decoder's file callbacks over the player's file: fs_read; fs_seek with
// whence 0 from the start, 1 from the current position, 2 from the end (other
// values count as 0); fs_tell as an unsigned 32-bit value (0 for a dead handle).
u64 video_mpeg_file_read(void* player, void* destination, u64 size);
i32 video_mpeg_file_seek(void* player, i64 offset, i32 whence);
u32 video_mpeg_file_tell(void* player);

// Queues a command for the thread: 0, or -1 when 64 are queued (refused, logged).
i32 video_mpeg_push(video_mpeg_t* player, const video_mpeg_cmd_t* command);
