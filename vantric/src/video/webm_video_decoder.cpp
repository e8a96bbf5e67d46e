#include "video/webm_video_decoder.h"

#include <string.h>

#include <mutex>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct webm_vdec_t {
  AVCodecContext* context;
  AVPacket* packet;
  webm_vdec_codec_t codec;
};

namespace {

enum : u32 { WEBM_VDEC_KEPT = 2 };  // per codec: as many videos as play at once

struct kept_decoders_t {
  std::mutex lock;
  webm_vdec_t* kept[2][WEBM_VDEC_KEPT];
  u32 count[2];
  u32 opened;
};

kept_decoders_t& kept_decoders() {
  static kept_decoders_t* k = new kept_decoders_t{};  // never destroyed, like the threads it keeps
  return *k;
}

void close_decoder(webm_vdec_t* d) {
  av_packet_free(&d->packet);
  avcodec_free_context(&d->context);
  delete d;
}

}  // namespace

webm_vdec_t* webm_vdec_create(webm_vdec_codec_t codec) {
  kept_decoders_t& k = kept_decoders();
  {
    std::lock_guard<std::mutex> guard(k.lock);
    if (k.count[codec] > 0) return k.kept[codec][--k.count[codec]];
  }
  const AVCodec* found = avcodec_find_decoder(codec == WEBM_VDEC_VP9 ? AV_CODEC_ID_VP9 : AV_CODEC_ID_VP8);
  if (!found) return nullptr;
  webm_vdec_t* d = new (std::nothrow) webm_vdec_t{};
  if (!d) return nullptr;
  d->codec = codec;
  d->context = avcodec_alloc_context3(found);
  d->packet = av_packet_alloc();
  if (d->context) {
    // As many frames at once as the machine has cores, each on its own thread.
    d->context->thread_count = 0;
    d->context->thread_type = FF_THREAD_FRAME;
  }
  if (!d->context || !d->packet || avcodec_open2(d->context, found, nullptr) < 0) {
    close_decoder(d);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(k.lock);
  ++k.opened;
  return d;
}

void webm_vdec_destroy(webm_vdec_t* d) {
  if (!d) return;
  // Flushed, the decoder forgets the stream it was given, its end included:
  // the next video starts it as a new one.
  avcodec_flush_buffers(d->context);
  kept_decoders_t& k = kept_decoders();
  {
    std::lock_guard<std::mutex> guard(k.lock);
    if (k.count[d->codec] < WEBM_VDEC_KEPT) {
      k.kept[d->codec][k.count[d->codec]++] = d;
      return;
    }
  }
  close_decoder(d);
}

u32 webm_vdec_opened() {
  kept_decoders_t& k = kept_decoders();
  std::lock_guard<std::mutex> guard(k.lock);
  return k.opened;
}

i32 webm_vdec_send(webm_vdec_t* d, const u8* data, u32 size, i64 tag) {
  i32 result;
  if (!data) {
    result = avcodec_send_packet(d->context, nullptr);
  } else {
    // The decoders read a little past the end: the packet's own buffer is padded with zeros.
    if (size > (u32)INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE || av_new_packet(d->packet, (int)size) < 0)
      return WEBM_VDEC_NO_MEMORY;
    memcpy(d->packet->data, data, size);
    d->packet->pts = tag;
    result = avcodec_send_packet(d->context, d->packet);
    av_packet_unref(d->packet);
  }
  if (result == AVERROR(EAGAIN)) return WEBM_VDEC_FULL;
  if (result == AVERROR(ENOMEM)) return WEBM_VDEC_NO_MEMORY;
  return result < 0 ? WEBM_VDEC_ERROR : 0;
}

i32 webm_vdec_receive(webm_vdec_t* d, webm_vdec_picture_t* picture) {
  AVFrame* f = (AVFrame*)picture->frame;
  if (f) {
    av_frame_unref(f);
  } else {
    f = av_frame_alloc();
    if (!f) return WEBM_VDEC_NO_MEMORY;
    picture->frame = f;
  }
  i32 result = avcodec_receive_frame(d->context, f);
  if (result == AVERROR(EAGAIN)) return WEBM_VDEC_AGAIN;
  if (result == AVERROR_EOF) return WEBM_VDEC_DRAINED;
  if (result == AVERROR(ENOMEM)) return WEBM_VDEC_NO_MEMORY;
  if (result < 0) return WEBM_VDEC_ERROR;
  if (f->format != AV_PIX_FMT_YUV420P || f->width <= 0 || f->height <= 0) {
    av_frame_unref(f);
    return WEBM_VDEC_FORMAT;
  }
  picture->tag = f->pts;
  picture->width = (u32)f->width;
  picture->height = (u32)f->height;
  // FFmpeg's planes are Y, U (Cb), V (Cr).
  for (u32 i = 0; i < 3; ++i) {
    picture->planes[i] = f->data[i];
    picture->strides[i] = f->linesize[i];
  }
  return WEBM_VDEC_PICTURE;
}

void webm_vdec_flush(webm_vdec_t* d) { avcodec_flush_buffers(d->context); }

void webm_vdec_picture_release(webm_vdec_picture_t* picture) {
  if (picture->frame) av_frame_unref((AVFrame*)picture->frame);
}

void webm_vdec_picture_free(webm_vdec_picture_t* picture) {
  AVFrame* f = (AVFrame*)picture->frame;
  av_frame_free(&f);
  picture->frame = nullptr;
}
