// MPEG-1 program-stream decoding: MPEG-1 video and MPEG-1 layer II sound,
// through FFmpeg's libraries, behind a small decoder interface.
//
// A buffer reads the file through its owner's read, seek and tell callbacks
// into a window of fixed capacity; its owner may prime that window before the
// decoder is created. The decoder advances by seconds of its own time and hands
// every picture that falls due, and every block of samples that falls due
// ahead of the pictures by the audio lead time, to callbacks.
//
//     plm_buffer_t* b = plm_buffer_create_with_callbacks(read, seek, tell, file, 1 << 20);
//     plm_t* d = plm_create_with_buffer(b);  // null: nothing playable in the file
//     plm_set_video_decode_callback(d, on_picture, user);
//     plm_set_audio_decode_callback(d, on_samples, user);
//     while (!plm_has_ended(d)) plm_decode(d, 1.0 / 30.0);
//     plm_destroy(d);
//     plm_buffer_destroy(b);
//
// Pictures are planar 4:2:0 with every plane's rows packed (no padding);
// samples are interleaved stereo 32-bit float at the stream's own rate, mono
// streams doubled to both channels. Streams of other codecs are ignored.
// A seek lands on the last picture at or before the time. Decoding errors in
// the data skip the damaged packet; nothing here logs. This file and its .cpp
// are the only ones that see FFmpeg.
#pragma once

#include "core/types.h"

struct plm_t;
struct plm_buffer_t;

struct plm_plane_t {
  u32 width;
  u32 height;
  u8* data;  // width x height bytes, rows packed
};

// A decoded picture; valid only during the callback.
struct plm_frame_t {
  f64 time;  // presentation time in seconds from the start of the file
  u32 width;
  u32 height;
  plm_plane_t y;
  plm_plane_t cr;
  plm_plane_t cb;
};

// A block of decoded samples; valid only during the callback.
struct plm_samples_t {
  f64 time;         // presentation time of the first frame
  u32 count;        // frames (one sample per channel)
  f32* interleaved; // count x 2 samples, left first
};

typedef void (*plm_video_decode_callback)(plm_t* decoder, plm_frame_t* frame, void* user);
typedef void (*plm_audio_decode_callback)(plm_t* decoder, plm_samples_t* samples, void* user);

// The buffer's file: bytes read (0 at the end or on failure); 0 or -1 for a
// seek (whence 0 from the start, 1 from the current position, 2 from the end);
// the current position.
typedef u64 (*plm_buffer_read_fn)(void* user, void* destination, u64 size);
typedef i32 (*plm_buffer_seek_fn)(void* user, i64 offset, i32 whence);
typedef u32 (*plm_buffer_tell_fn)(void* user);

// ---- buffer -----------------------------------------------------------------------------

// A window of `capacity` bytes over the file; learns the file's size by
// seeking to the end, telling and seeking back to the start. Null when out of memory.
plm_buffer_t* plm_buffer_create_with_callbacks(plm_buffer_read_fn read, plm_buffer_seek_fn seek,
                                               plm_buffer_tell_fn tell, void* user, u32 capacity);
void plm_buffer_destroy(plm_buffer_t* buffer);

// The free space behind the window's bytes, for the owner to fill from the
// file's current position; plm_buffer_commit adds what it wrote.
u8* plm_buffer_free_space(plm_buffer_t* buffer, u32* free_bytes);
void plm_buffer_commit(plm_buffer_t* buffer, u32 bytes);

// ---- decoder ----------------------------------------------------------------------------

// Reads the stream headers through the buffer (which the decoder does not own).
// Null when the file is no program stream or has neither an MPEG-1 video nor
// an MPEG-1 layer II sound stream that decodes.
plm_t* plm_create_with_buffer(plm_buffer_t* buffer);
void plm_destroy(plm_t* decoder);

void plm_set_video_decode_callback(plm_t* decoder, plm_video_decode_callback callback, void* user);
void plm_set_audio_decode_callback(plm_t* decoder, plm_audio_decode_callback callback, void* user);

// With loop set the decoder starts over at the end of the file and never ends.
void plm_set_loop(plm_t* decoder, bool loop);

// Samples are handed out this many seconds ahead of the pictures.
void plm_set_audio_lead_time(plm_t* decoder, f64 seconds);

u32 plm_get_width(const plm_t* decoder);     // 0 without video
u32 plm_get_height(const plm_t* decoder);
f64 plm_get_duration(const plm_t* decoder);  // seconds, of the video stream (else the file)
u32 plm_get_num_audio_streams(const plm_t* decoder);  // 0 or 1: the stream decoded
u32 plm_get_samplerate(const plm_t* decoder);         // 0 without sound

// Advances the decoder's time by `seconds`, handing out what falls due. At
// the end of the file it starts over (loop) or ends.
void plm_decode(plm_t* decoder, f64 seconds);

// Moves to the last picture at or before `seconds` (0 or less: the start),
// hands that picture to the video callback and drops the sound before it;
// the decoder's time becomes `seconds` and it no longer counts as ended.
// False when the file cannot be read at that place; then the decoder starts over.
bool plm_seek(plm_t* decoder, f64 seconds);

// Loop is off and every stream has been handed out to its end.
bool plm_has_ended(const plm_t* decoder);
