#include "video/webm_video_decoder.h"

#include <string.h>

#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct webm_vdec_t {
  AVCodecContext* context;
  AVPacket* packet;
};

webm_vdec_t* webm_vdec_create(webm_vdec_codec_t codec) {
  const AVCodec* found = avcodec_find_decoder(codec == WEBM_VDEC_VP9 ? AV_CODEC_ID_VP9 : AV_CODEC_ID_VP8);
  if (!found) return nullptr;
  webm_vdec_t* d = new (std::nothrow) webm_vdec_t{};
  if (!d) return nullptr;
  d->context = avcodec_alloc_context3(found);
  d->packet = av_packet_alloc();
  if (d->context) {
    // As many frames at once as the machine has cores, each on its own thread.
    d->context->thread_count = 0;
    d->context->thread_type = FF_THREAD_FRAME;
  }
  if (!d->context || !d->packet || avcodec_open2(d->context, found, nullptr) < 0) {
    webm_vdec_destroy(d);
    return nullptr;
  }
  return d;
}

void webm_vdec_destroy(webm_vdec_t* d) {
  if (!d) return;
  av_packet_free(&d->packet);
  avcodec_free_context(&d->context);
  delete d;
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
