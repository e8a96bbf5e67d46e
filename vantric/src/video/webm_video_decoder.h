// VP8 and VP9 pictures through FFmpeg's own decoders, decoding several
// frames at once on threads of their own.
//
//     webm_vdec_t* d = webm_vdec_create(WEBM_VDEC_VP9);   // null: no decoder
//     webm_vdec_picture_t picture = {};
//     for each compressed frame:
//       while (webm_vdec_receive(d, &picture) == WEBM_VDEC_PICTURE) use(picture);  // tag says whose
//       webm_vdec_send(d, data, size, tag);
//     webm_vdec_send(d, nullptr, 0, 0);     // the end: the pictures still held come out,
//     ... webm_vdec_receive until WEBM_VDEC_DRAINED
//     webm_vdec_flush(d);                   // forgets every frame held: a new stream position
//     webm_vdec_destroy(d);
//     webm_vdec_picture_free(&picture);
//
// A picture comes out some frames after its packet went in and carries the
// tag that packet was sent with; hidden frames give none. Pictures are 8-bit
// planar 4:2:0 at their display size. This file and its .cpp are the only
// ones of the WebM player that see FFmpeg; nothing here logs.
#pragma once

#include "core/types.h"

struct webm_vdec_t;

enum webm_vdec_codec_t : u32 { WEBM_VDEC_VP8, WEBM_VDEC_VP9 };

enum : i32 {
  WEBM_VDEC_AGAIN = 0,     // receive: send the next packet first
  WEBM_VDEC_PICTURE = 1,   // receive: a picture was written
  WEBM_VDEC_DRAINED = 2,   // receive: every picture before the end was handed out
  WEBM_VDEC_FULL = 3,      // send: receive first
  WEBM_VDEC_ERROR = -1,    // the data does not decode
  WEBM_VDEC_FORMAT = -2,   // a picture that is not 8-bit 4:2:0
  WEBM_VDEC_NO_MEMORY = -3,
};

// A decoded picture. It holds the decoder's frame, so it stays valid (on any
// thread) until it is received into again, released or freed, even after the
// decoder is gone: holders keep pictures without a copy.
struct webm_vdec_picture_t {
  i64 tag;
  u32 width, height;  // display size
  const u8* planes[3];  // Y, Cb, Cr
  i32 strides[3];
  void* frame;  // the decoder's, allocated by the first receive
};

// Null when FFmpeg has no decoder for the codec or it does not open. A
// decoder that was destroyed is kept open for the program's life, flushed,
// with its threads waiting, and the next create of its codec takes it: only
// a create that finds none kept opens one and starts its threads.
webm_vdec_t* webm_vdec_create(webm_vdec_codec_t codec);
void webm_vdec_destroy(webm_vdec_t* decoder);
// Decoders opened so far, in use or kept.
u32 webm_vdec_opened();

// One compressed frame (copied), or the end of the stream (data null).
i32 webm_vdec_send(webm_vdec_t* decoder, const u8* data, u32 size, i64 tag);
// Lets go of what `picture` held first; a picture starts zeroed.
i32 webm_vdec_receive(webm_vdec_t* decoder, webm_vdec_picture_t* picture);
void webm_vdec_flush(webm_vdec_t* decoder);

void webm_vdec_picture_release(webm_vdec_picture_t* picture);  // keeps the allocation for the next receive
void webm_vdec_picture_free(webm_vdec_picture_t* picture);
