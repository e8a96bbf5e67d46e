// The WebM player: one WebM file with one VP8 or VP9 video track and at most
// one Vorbis sound track, handed out picture by picture and block by block
// against a clock the owner advances.
//
//     webm_desc_t desc = {"video/trailer.webm", on_picture, on_samples, owner};
//     webm_t* player = webm_video_create(&desc);   // null: the file cannot be played
//     each tick:  webm_update(player, 1.0 / 60);   // calls on_picture / on_samples
//     webm_seek(player, 2.0);                      // to the cue point at or before 2 s
//     webm_destroy(player);
//
// The main thread demultiplexes compressed frames from the container index
// (webm_segment.h) into per-track packet rings and hands out what is due; a
// decoding thread of the player turns packets into pictures (FFmpeg's VP8
// and VP9 decoders, several frames at once) and sample blocks (libvorbis).
// Single-producer single-consumer rings without locks connect the two; the
// owner wakes the thread when it frees room for a picture. A file that cannot
// be opened or indexed gives null
// with an error logged on "webm"; a file cut short plays what is whole; a
// fault met while playing (a frame that cannot be read or decoded) ends the
// video with an error logged: finished becomes 1 and nothing more is handed
// out. The owner reads duration, width, height, channels, sampling_frequency,
// finished and clock, and writes loop and sound_lead.
#pragma once

#include <vorbis/codec.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/thread_pool.h"
#include "core/types.h"
#include "video/webm_segment.h"
#include "video/webm_video_decoder.h"

struct webm_t;

// Like the MPEG-1 decoder's picture (Y plane, then Cr, then Cb), but a
// plane's rows lie `stride` bytes apart: pictures are the decoder's own.
struct webm_plane_t {
  u32 width, height;
  u32 stride;
  const u8* data;
};
struct webm_frame_t {
  f64 time;
  u32 width, height;  // display size
  webm_plane_t y, cr, cb;
};

struct webm_samples_t {
  f64 time;
  u32 channels;
  u32 count;  // frames (samples per channel)
  f32* interleaved;
};

typedef void (*webm_picture_fn)(webm_t* player, webm_frame_t* picture, void* user);
typedef void (*webm_samples_fn)(webm_t* player, webm_samples_t* block, void* user);

struct webm_desc_t {
  const char* filename;
  webm_picture_fn on_picture;
  webm_samples_fn on_samples;
  void* user;
};

// ---- rings -----------------------------------------------------------------------------

// Positions run modulo 2 x capacity so a full ring differs from an empty one.
struct webm_ring_index_t {
  u32 capacity;
  std::atomic<u32> write;  // stored with release by the producer
  std::atomic<u32> read;   // stored with release by the consumer
  u32 position_mask;       // 2 x capacity - 1
  u32 slot_mask;           // capacity - 1
  u32 entry_size;
  void* entries;
};

struct webm_entry_t {
  u8* data;
  u32 capacity;
  u32 size;
  u32 generation;
  f64 time;
  u8 end;  // packets: the mark after the stream's last frame
  union {
    webm_frame_t frame;      // decoded video entries
    webm_samples_t samples;  // decoded sound entries
  };
  webm_vdec_picture_t picture;  // decoded video entries: the decoder's frame behind `frame`
};

enum : u32 {
  WEBM_PACKET_ENTRIES = 32,
  WEBM_VIDEO_PACKET_BYTES = 512 * 1024,
  WEBM_AUDIO_PACKET_BYTES = 64 * 1024,
  WEBM_VIDEO_DECODED_ENTRIES = 8,
  WEBM_AUDIO_DECODED_ENTRIES = 32,
  WEBM_AUDIO_DECODED_BYTES = 64 * 1024,
  // Frames in the video decoder at once are far fewer than this.
  WEBM_SENT_TAGS = 256,
};

struct webm_ring_t {
  // Packet side: written by the main thread, read by the decoding thread.
  u32 packet_count;
  u32 packet_bytes;
  i32 packet_filling;  // entry being filled, -1 when none
  u8* packet_data;
  webm_entry_t packets[WEBM_PACKET_ENTRIES];
  webm_ring_index_t packet_index;

  // Decoded side: written by the decoding thread, read by the main thread.
  u32 decoded_count;
  u32 decoded_bytes;
  i32 decoded_handing;  // entry being handed out, -1 when none
  u8* decoded_data;
  webm_entry_t* decoded;
  webm_ring_index_t decoded_index;

  std::atomic<u32> generation;  // starts at 1; every flush increments it
};

// Null when a count is not a power of two or memory runs out.
webm_ring_t* webm_ring_create(u32 packet_bytes, u32 decoded_count, u32 decoded_bytes);
void webm_ring_destroy(webm_ring_t* ring);
// A new generation; decoded entries of older ones are dropped now, packets by the decoding thread.
void webm_ring_flush(webm_ring_t* ring);
// Time of the newest decoded entry when it is of the current generation, else 0.
f64 webm_ring_last_time(webm_ring_t* ring);

u32 webm_ring_count(const webm_ring_index_t* index);

// ---- the player ------------------------------------------------------------------------

struct webm_t {
  VantricMkvReader reader;
  webm_segment_t segment;  // the container index; holds the tracks

  // Demultiplexing cursor: cluster index (== cluster count at the end of the
  // stream) and block index within it (-1: the cluster's first block is next).
  i32 cluster;
  i32 block_entry;

  u32 video_track_number, sound_track_number;
  u8 video_ok, sound_ok, finished, buffering;
  f64 buffering_wait;
  webm_ring_t* video_rings;
  webm_ring_t* sound_rings;
  thread_pool_t* worker;  // runs the decoding loop; kept for the next player when this one ends
  std::atomic<u8> quit;
  std::atomic<u8> failed;  // a fault met while playing; ends the video
  std::atomic<u32> idle_passes;  // the decoding thread's passes that found nothing to do
  // Wakes the decoding thread when it waits for room among the decoded pictures.
  std::mutex room_lock;
  std::condition_variable room;

  f64 duration;
  u32 width, height;
  f64 last_picture_time;
  const webm_track_info_t* video_track;
  webm_vdec_t* decoder;
  u8 video_end_queued;  // the end mark is in the video packet ring
  // The decoding thread's record of the packets it sent: a picture comes out
  // tagged with its packet's number, which finds its time and generation here.
  struct {
    f64 time;
    u32 generation;
  } sent[WEBM_SENT_TAGS];
  i64 sent_count;
  u32 sent_generation;
  u8 draining;

  f64 last_samples_time;
  f64 sampling_frequency;
  u32 channels;
  vorbis_info vorbis;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;

  f64 clock;
  f64 sound_lead;
  u8 loop;

  webm_picture_fn on_picture;
  webm_samples_fn on_samples;
  void* user;
};

webm_t* webm_video_create(const webm_desc_t* desc);
// Demultiplexes ahead, hands out due pictures and samples, advances the clock.
void webm_update(webm_t* player, f64 dt);
// Waits until the decoding thread has ended a pass that found nothing to do
// after this call began: everything demultiplexed so far is decoded, or its
// decoded entries are full. An owner whose clock outruns real time (the
// platform's test clock, a test stepping ticks) calls this before each
// update, so that the same clock always hands out the same pictures. False
// when `seconds` of wall time passed first.
bool webm_wait_decoded(webm_t* player, f64 seconds);
// To the cue point at or before `seconds` (0 or less: the start); false leaves all as it was.
bool webm_seek(webm_t* player, f64 seconds);
void webm_destroy(webm_t* player);
