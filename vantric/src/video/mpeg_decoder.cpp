#include "video/mpeg_decoder.h"

#include <stdlib.h>
#include <string.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

// ---- buffer -----------------------------------------------------------------------------

// bytes[0 .. length) are the file's bytes from window_start on; reading goes on at `read`.
struct plm_buffer_t {
  plm_buffer_read_fn read_file;
  plm_buffer_seek_fn seek_file;
  plm_buffer_tell_fn tell_file;
  void* user;
  u64 file_size;
  u64 window_start;
  u32 capacity;
  u32 length;
  u32 read;
  u8* bytes;
};

plm_buffer_t* plm_buffer_create_with_callbacks(plm_buffer_read_fn read, plm_buffer_seek_fn seek,
                                               plm_buffer_tell_fn tell, void* user, u32 capacity) {
  plm_buffer_t* b = (plm_buffer_t*)calloc(1, sizeof(plm_buffer_t));
  if (!b) return nullptr;
  b->bytes = (u8*)malloc(capacity);
  if (!b->bytes) {
    free(b);
    return nullptr;
  }
  *b = {read, seek, tell, user, 0, 0, capacity, 0, 0, b->bytes};
  seek(user, 0, 2);
  b->file_size = tell(user);
  seek(user, 0, 0);
  return b;
}

void plm_buffer_destroy(plm_buffer_t* buffer) {
  if (!buffer) return;
  free(buffer->bytes);
  free(buffer);
}

u8* plm_buffer_free_space(plm_buffer_t* buffer, u32* free_bytes) {
  *free_bytes = buffer->capacity - buffer->length;
  return buffer->bytes + buffer->length;
}

void plm_buffer_commit(plm_buffer_t* buffer, u32 bytes) {
  u32 room = buffer->capacity - buffer->length;
  buffer->length += bytes < room ? bytes : room;
}

// FFmpeg's read callback: serves the window, refilling it from the file
// (which stands at the window's end) when it is used up.
static int buffer_read(void* opaque, uint8_t* destination, int size) {
  plm_buffer_t* b = (plm_buffer_t*)opaque;
  if (b->read == b->length) {
    b->window_start += b->length;
    b->length = (u32)b->read_file(b->user, b->bytes, b->capacity);
    b->read = 0;
    if (b->length == 0) return AVERROR_EOF;
  }
  u32 n = b->length - b->read;
  if ((u32)size < n) n = (u32)size;
  memcpy(destination, b->bytes + b->read, n);
  b->read += n;
  return (int)n;
}

// FFmpeg's seek callback: within the window only the read position moves.
static int64_t buffer_seek(void* opaque, int64_t offset, int whence) {
  plm_buffer_t* b = (plm_buffer_t*)opaque;
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return b->file_size ? (int64_t)b->file_size : -1;
  i64 base = whence == SEEK_CUR ? (i64)(b->window_start + b->read) : whence == SEEK_END ? (i64)b->file_size : 0;
  i64 target = base + offset;
  if (target < 0) return -1;
  if ((u64)target >= b->window_start && (u64)target <= b->window_start + b->length) {
    b->read = (u32)((u64)target - b->window_start);
    return target;
  }
  if (b->seek_file(b->user, target, 0) != 0) return -1;
  b->window_start = (u64)target;
  b->length = 0;
  b->read = 0;
  return target;
}

// ---- decoder ----------------------------------------------------------------------------

enum : u32 {
  PLM_IO_BUFFER_SIZE = 32 * 1024,
  PLM_PACKET_QUEUE = 64,    // packets waiting per stream; the oldest is dropped past it
  PLM_SEEK_ATTEMPTS = 4,    // seek points tried, a second apart, before starting over
};

// One decoded stream: its packets waiting, its codec, and the frame decoded
// ahead (`pending`) until it falls due.
struct plm_stream_t {
  i32 index;  // in the format context; -1 when the file has none
  AVCodecContext* codec;
  AVPacket* queue[PLM_PACKET_QUEUE];
  u32 queue_head;
  u32 queue_count;
  bool draining;  // the end of the stream was sent to the codec
  bool ended;     // the codec gave its last frame
  AVFrame* frame;
  bool pending;
  bool pending_timed;  // the pending frame's time came from the file
  f64 pending_time;
  f64 next_time;    // where a frame without a timestamp is placed
  bool time_known;  // next_time holds; not until a timestamp was seen after a move
};

struct plm_t {
  plm_buffer_t* buffer;
  AVIOContext* io;
  AVFormatContext* format;
  f64 start_time;  // the file's first timestamp in seconds: time 0
  bool demux_ended;
  AVPacket* packet;

  plm_stream_t video;
  plm_stream_t audio;
  f64 frame_duration;  // seconds per picture

  SwrContext* resampler;  // the sound's samples to interleaved stereo float
  AVChannelLayout resampler_layout;  // what the resampler takes: a frame of another kind rebuilds it
  i32 resampler_format;
  i32 resampler_rate;
  i32 output_rate;  // the stream's rate at the start
  f32* samples;
  u32 samples_capacity;  // frames

  u8* planes;  // the packed Y, Cr, Cb planes of the picture handed out
  u64 planes_capacity;

  plm_video_decode_callback video_callback;
  void* video_user;
  plm_audio_decode_callback audio_callback;
  void* audio_user;

  f64 time;
  f64 audio_lead;
  bool loop;
  bool ended;
};

static bool stream_open(plm_t* d, plm_stream_t* s, AVMediaType type, AVCodecID codec_id) {
  s->index = -1;
  i32 index = av_find_best_stream(d->format, type, -1, -1, nullptr, 0);
  if (index < 0) return false;
  AVStream* st = d->format->streams[index];
  if (st->codecpar->codec_id != codec_id) return false;
  const AVCodec* codec = avcodec_find_decoder(codec_id);
  if (!codec) return false;
  s->codec = avcodec_alloc_context3(codec);
  s->frame = av_frame_alloc();
  if (!s->codec || !s->frame || avcodec_parameters_to_context(s->codec, st->codecpar) < 0 ||
      avcodec_open2(s->codec, codec, nullptr) < 0) {
    avcodec_free_context(&s->codec);
    av_frame_free(&s->frame);
    return false;
  }
  s->index = index;
  return true;
}

static void queue_clear(plm_stream_t* s) {
  for (u32 i = 0; i < s->queue_count; ++i) av_packet_free(&s->queue[(s->queue_head + i) % PLM_PACKET_QUEUE]);
  s->queue_head = 0;
  s->queue_count = 0;
}

static void stream_close(plm_stream_t* s) {
  queue_clear(s);
  avcodec_free_context(&s->codec);
  av_frame_free(&s->frame);
}

// Forgets everything decoded or read ahead, after the file position moved.
static void stream_reset(plm_stream_t* s, f64 time) {
  if (s->index < 0) return;
  queue_clear(s);
  avcodec_flush_buffers(s->codec);
  s->draining = false;
  s->ended = false;
  s->pending = false;
  s->next_time = time;
  s->time_known = false;
}

static void streams_reset(plm_t* d, f64 time) {
  d->demux_ended = false;
  stream_reset(&d->video, time);
  stream_reset(&d->audio, time);
  if (d->resampler) {
    swr_close(d->resampler);
    swr_init(d->resampler);
  }
}

// Reads one packet of the file into the queue of its stream; false at the end.
static bool demux_one(plm_t* d) {
  if (d->demux_ended) return false;
  if (av_read_frame(d->format, d->packet) < 0) {
    d->demux_ended = true;
    return false;
  }
  plm_stream_t* s = d->packet->stream_index == d->video.index   ? &d->video
                    : d->packet->stream_index == d->audio.index ? &d->audio
                                                                : nullptr;
  if (!s) {
    av_packet_unref(d->packet);
    return true;
  }
  if (s->queue_count == PLM_PACKET_QUEUE) {
    av_packet_free(&s->queue[s->queue_head]);
    s->queue_head = (s->queue_head + 1) % PLM_PACKET_QUEUE;
    --s->queue_count;
  }
  AVPacket* queued = av_packet_alloc();
  if (!queued) {
    av_packet_unref(d->packet);
    return true;
  }
  av_packet_move_ref(queued, d->packet);
  s->queue[(s->queue_head + s->queue_count++) % PLM_PACKET_QUEUE] = queued;
  return true;
}

// The stream's next packet, reading the file as far as needed; null at the end.
static AVPacket* next_packet(plm_t* d, plm_stream_t* s) {
  while (s->queue_count == 0)
    if (!demux_one(d)) return nullptr;
  AVPacket* p = s->queue[s->queue_head];
  s->queue_head = (s->queue_head + 1) % PLM_PACKET_QUEUE;
  --s->queue_count;
  return p;
}

// Decodes the stream's next frame into s->frame; false once the stream has ended.
static bool next_frame(plm_t* d, plm_stream_t* s) {
  while (!s->ended) {
    int r = avcodec_receive_frame(s->codec, s->frame);
    if (r == 0) return true;
    if (r != AVERROR(EAGAIN)) {
      s->ended = true;
      break;
    }
    if (s->draining) {  // a drained codec answers EOF, never EAGAIN; stop all the same
      s->ended = true;
      break;
    }
    AVPacket* p = next_packet(d, s);
    if (p) {
      avcodec_send_packet(s->codec, p);  // damaged data is skipped
      av_packet_free(&p);
    } else {
      avcodec_send_packet(s->codec, nullptr);
      s->draining = true;
    }
  }
  return false;
}

// The decoded frame's time in seconds from the start of the file (time 0 is
// the first picture's); a frame without a timestamp follows the one before
// it. False when neither tells the time.
static bool frame_time(plm_t* d, plm_stream_t* s, f64 duration, f64* time) {
  i64 ts = s->frame->best_effort_timestamp;
  if (ts != AV_NOPTS_VALUE) {
    s->next_time = ts * av_q2d(d->format->streams[s->index]->time_base) - d->start_time;
    s->time_known = true;
  }
  *time = s->next_time;
  s->next_time += duration;
  return s->time_known;
}

// Decodes the stream's next frame into the pending slot unless one waits
// there. `timed` (may be null) tells whether the frame's time is known; an
// unknown time counts as due now.
static bool take_pending(plm_t* d, plm_stream_t* s, bool* timed = nullptr) {
  if (!s->pending) {
    if (!next_frame(d, s)) return false;
    f64 rate = s->codec->sample_rate > 0 ? s->codec->sample_rate : 1;
    f64 duration = s == &d->video ? d->frame_duration : s->frame->nb_samples / rate;
    s->pending_timed = frame_time(d, s, duration, &s->pending_time);
    if (!s->pending_timed) s->pending_time = d->time;
    s->pending = true;
  }
  if (timed) *timed = s->pending_timed;
  return true;
}

static bool is_intra(const AVFrame* f) { return f->key_frame || f->pict_type == AV_PICTURE_TYPE_I; }

// Packs the pending picture's planes and hands it to the video callback.
static void emit_picture(plm_t* d) {
  d->video.pending = false;
  AVFrame* f = d->video.frame;
  if (f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P) return;
  if (f->width <= 0 || f->height <= 0) return;
  u32 w = (u32)f->width, h = (u32)f->height, cw = (w + 1) / 2, ch = (h + 1) / 2;
  u64 need = (u64)w * h + 2ull * cw * ch;
  if (need > d->planes_capacity) {
    u8* grown = (u8*)realloc(d->planes, need);
    if (!grown) return;
    d->planes = grown;
    d->planes_capacity = need;
  }
  plm_frame_t frame = {d->video.pending_time, w, h, {w, h, d->planes}, {cw, ch, d->planes + (u64)w * h},
                       {cw, ch, d->planes + (u64)w * h + (u64)cw * ch}};
  // FFmpeg's planes 1 and 2 are Cb and Cr.
  const plm_plane_t* targets[3] = {&frame.y, &frame.cb, &frame.cr};
  for (u32 p = 0; p < 3; ++p)
    for (u32 row = 0; row < targets[p]->height; ++row)
      memcpy(targets[p]->data + (u64)row * targets[p]->width, f->data[p] + (i64)row * f->linesize[p],
             targets[p]->width);
  if (d->video_callback) d->video_callback(d, &frame, d->video_user);
}

// (Re)builds the converter from the layout, format and rate given to
// interleaved stereo float at the stream's first rate.
static bool open_resampler(plm_t* d, const AVChannelLayout* layout, i32 format, i32 rate) {
  swr_free(&d->resampler);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  AVChannelLayout in = {};
  if (layout->order == AV_CHANNEL_ORDER_UNSPEC || layout->nb_channels <= 0)
    av_channel_layout_default(&in, layout->nb_channels > 0 ? layout->nb_channels : 2);
  else
    av_channel_layout_copy(&in, layout);
  int r = rate > 0 && d->output_rate > 0
              ? swr_alloc_set_opts2(&d->resampler, &stereo, AV_SAMPLE_FMT_FLT, d->output_rate, &in,
                                    (AVSampleFormat)format, rate, 0, nullptr)
              : -1;
  if (r >= 0 && swr_init(d->resampler) >= 0) {
    av_channel_layout_uninit(&d->resampler_layout);
    av_channel_layout_copy(&d->resampler_layout, layout);
    d->resampler_format = format;
    d->resampler_rate = rate;
  } else {
    swr_free(&d->resampler);
  }
  av_channel_layout_uninit(&in);
  return d->resampler != nullptr;
}

// Converts the pending sound frame and hands it to the audio callback.
static void emit_samples(plm_t* d) {
  d->audio.pending = false;
  AVFrame* f = d->audio.frame;
  if (f->nb_samples <= 0) return;
  // A stream may change its channels or rate midway.
  if (!d->resampler || f->format != d->resampler_format || f->sample_rate != d->resampler_rate ||
      av_channel_layout_compare(&f->ch_layout, &d->resampler_layout) != 0) {
    if (!open_resampler(d, &f->ch_layout, f->format, f->sample_rate)) return;
  }
  int room = swr_get_out_samples(d->resampler, f->nb_samples);
  if (room <= 0) return;
  if ((u32)room > d->samples_capacity) {
    f32* grown = (f32*)realloc(d->samples, (u64)room * 2 * sizeof(f32));
    if (!grown) return;
    d->samples = grown;
    d->samples_capacity = (u32)room;
  }
  uint8_t* out = (uint8_t*)d->samples;
  int n = swr_convert(d->resampler, &out, room, (const uint8_t**)f->extended_data, f->nb_samples);
  if (n <= 0) return;
  plm_samples_t samples = {d->audio.pending_time, (u32)n, d->samples};
  if (d->audio_callback) d->audio_callback(d, &samples, d->audio_user);
}

plm_t* plm_create_with_buffer(plm_buffer_t* buffer) {
  av_log_set_level(AV_LOG_FATAL);
  plm_t* d = (plm_t*)calloc(1, sizeof(plm_t));
  if (!d) return nullptr;
  d->buffer = buffer;
  d->video.index = d->audio.index = -1;
  u8* io_buffer = (u8*)av_malloc(PLM_IO_BUFFER_SIZE);
  d->io = io_buffer ? avio_alloc_context(io_buffer, PLM_IO_BUFFER_SIZE, 0, buffer, buffer_read, nullptr, buffer_seek)
                    : nullptr;
  if (!d->io) av_free(io_buffer);
  d->format = avformat_alloc_context();
  d->packet = av_packet_alloc();
  if (!d->io || !d->format || !d->packet) {
    plm_destroy(d);
    return nullptr;
  }
  d->format->pb = d->io;
  d->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  // The program-stream demultiplexer only: other containers are not this player's.
  if (avformat_open_input(&d->format, nullptr, av_find_input_format("mpeg"), nullptr) < 0) {
    d->format = nullptr;  // freed by the failed open
    plm_destroy(d);
    return nullptr;
  }
  if (avformat_find_stream_info(d->format, nullptr) < 0) {
    plm_destroy(d);
    return nullptr;
  }
  stream_open(d, &d->video, AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_MPEG1VIDEO);
  if (stream_open(d, &d->audio, AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_MP2)) {
    AVCodecContext* c = d->audio.codec;
    d->output_rate = c->sample_rate;
    if (!open_resampler(d, &c->ch_layout, c->sample_fmt, c->sample_rate)) {
      stream_close(&d->audio);
      d->audio.index = -1;
    }
  }
  if (d->video.index < 0 && d->audio.index < 0) {
    plm_destroy(d);
    return nullptr;
  }
  // Time 0 is the first picture's (sound that starts earlier has negative times).
  d->start_time = d->format->start_time == AV_NOPTS_VALUE ? 0.0 : (f64)d->format->start_time / AV_TIME_BASE;
  if (d->video.index >= 0) {
    const AVStream* st = d->format->streams[d->video.index];
    if (st->start_time != AV_NOPTS_VALUE) d->start_time = st->start_time * av_q2d(st->time_base);
  }
  d->frame_duration = 1.0 / 30.0;
  if (d->video.index >= 0) {
    AVRational rate = d->format->streams[d->video.index]->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = d->video.codec->framerate;
    if (rate.num > 0 && rate.den > 0) d->frame_duration = av_q2d(av_inv_q(rate));
  }
  streams_reset(d, 0.0);
  return d;
}

void plm_destroy(plm_t* d) {
  if (!d) return;
  stream_close(&d->video);
  stream_close(&d->audio);
  swr_free(&d->resampler);
  av_channel_layout_uninit(&d->resampler_layout);
  avformat_close_input(&d->format);
  if (d->io) {
    av_freep(&d->io->buffer);
    avio_context_free(&d->io);
  }
  av_packet_free(&d->packet);
  free(d->samples);
  free(d->planes);
  free(d);
}

void plm_set_video_decode_callback(plm_t* d, plm_video_decode_callback callback, void* user) {
  d->video_callback = callback;
  d->video_user = user;
}

void plm_set_audio_decode_callback(plm_t* d, plm_audio_decode_callback callback, void* user) {
  d->audio_callback = callback;
  d->audio_user = user;
}

void plm_set_loop(plm_t* d, bool loop) { d->loop = loop; }
void plm_set_audio_lead_time(plm_t* d, f64 seconds) { d->audio_lead = seconds; }
u32 plm_get_width(const plm_t* d) { return d->video.index >= 0 ? (u32)d->video.codec->width : 0; }
u32 plm_get_height(const plm_t* d) { return d->video.index >= 0 ? (u32)d->video.codec->height : 0; }
u32 plm_get_num_audio_streams(const plm_t* d) { return d->audio.index >= 0 ? 1 : 0; }
u32 plm_get_samplerate(const plm_t* d) { return d->audio.index >= 0 ? (u32)d->output_rate : 0; }
bool plm_has_ended(const plm_t* d) { return d->ended; }

f64 plm_get_duration(const plm_t* d) {
  if (d->video.index >= 0) {
    const AVStream* st = d->format->streams[d->video.index];
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) return st->duration * av_q2d(st->time_base);
  }
  return d->format->duration == AV_NOPTS_VALUE || d->format->duration < 0 ? 0.0
                                                                          : (f64)d->format->duration / AV_TIME_BASE;
}

static void restart(plm_t* d) {
  av_seek_frame(d->format, -1, 0, AVSEEK_FLAG_BYTE);
  streams_reset(d, 0.0);
  d->time = 0.0;
  d->ended = false;
}

void plm_decode(plm_t* d, f64 seconds) {
  bool video = d->video.index >= 0 && d->video_callback;
  bool audio = d->audio.index >= 0 && d->audio_callback;
  if (d->ended || (!video && !audio)) return;
  f64 target = d->time + seconds;
  while (video && take_pending(d, &d->video) && d->video.pending_time <= target) emit_picture(d);
  while (audio && take_pending(d, &d->audio) && d->audio.pending_time <= target + d->audio_lead) emit_samples(d);
  bool video_done = !video || (d->video.ended && !d->video.pending);
  bool audio_done = !audio || (d->audio.ended && !d->audio.pending);
  if (video_done && audio_done) {
    if (d->loop)
      restart(d);
    else
      d->ended = true;
    return;
  }
  d->time = target;
}

// After a move of the file position: the last picture at or before `seconds`
// becomes `landing`, the one after it stays pending. False when the first
// intra picture decoded lies past `seconds` (the move went too far), unless
// the move was to the start, whose first picture is always taken.
static bool land_on_picture(plm_t* d, f64 seconds, bool at_start, AVFrame* landing, f64* landing_time) {
  bool have = false, timed = false;
  while (take_pending(d, &d->video, &timed)) {
    if (!have) {
      // Pictures before the first intra one lack their references; one
      // whose time is unknown cannot be placed.
      if (!is_intra(d->video.frame) || !timed) {
        d->video.pending = false;
        continue;
      }
      if (d->video.pending_time > seconds && !at_start) return false;
    } else if (d->video.pending_time > seconds) {
      break;
    }
    av_frame_unref(landing);
    av_frame_move_ref(landing, d->video.frame);
    *landing_time = d->video.pending_time;
    d->video.pending = false;
    have = true;
  }
  return have;
}

bool plm_seek(plm_t* d, f64 seconds) {
  bool ok = true;
  f64 duration = plm_get_duration(d);
  if (duration > 0.0 && seconds > duration) seconds = duration;
  if (seconds <= 0.0) {
    restart(d);
    seconds = 0.0;
  }
  AVFrame* landing = av_frame_alloc();
  f64 landing_time = 0.0;
  bool landed = false;
  if (d->video.index >= 0 && landing) {
    AVStream* st = d->format->streams[d->video.index];
    for (u32 attempt = 0; attempt <= PLM_SEEK_ATTEMPTS && !landed; ++attempt) {
      f64 from = seconds - attempt;
      if (from <= 0.0 || attempt == PLM_SEEK_ATTEMPTS) {
        restart(d);
      } else {
        i64 ts = (i64)((from + d->start_time) / av_q2d(st->time_base));
        if (av_seek_frame(d->format, d->video.index, ts, AVSEEK_FLAG_BACKWARD) < 0) continue;
        streams_reset(d, from);
      }
      av_frame_unref(landing);
      landed = land_on_picture(d, seconds, from <= 0.0 || attempt == PLM_SEEK_ATTEMPTS, landing, &landing_time);
      if (!landed && (from <= 0.0 || attempt == PLM_SEEK_ATTEMPTS)) {
        ok = false;  // not even the start gave a picture in time
        break;
      }
    }
  } else if (d->audio.index >= 0 && seconds > 0.0) {
    i64 ts = (i64)((seconds + d->start_time) * AV_TIME_BASE);
    if (av_seek_frame(d->format, -1, ts, AVSEEK_FLAG_BACKWARD) < 0) {
      restart(d);
      ok = false;
    } else {
      streams_reset(d, seconds);
    }
  }
  // Sound that ends before the new time is dropped.
  if (d->audio.index >= 0) {
    while (take_pending(d, &d->audio)) {
      f64 rate = d->audio.codec->sample_rate > 0 ? d->audio.codec->sample_rate : 1;
      f64 end = d->audio.pending_time + d->audio.frame->nb_samples / rate;
      if (end > seconds) break;
      d->audio.pending = false;
    }
  }
  if (landed && landing->buf[0]) {
    // Hand out the landing picture through the pending slot, keeping what was pending after it.
    AVFrame* after = d->video.frame;
    bool after_pending = d->video.pending;
    f64 after_time = d->video.pending_time;
    d->video.frame = landing;
    d->video.pending_time = landing_time;
    d->video.pending = true;
    emit_picture(d);
    d->video.frame = after;
    d->video.pending = after_pending;
    d->video.pending_time = after_time;
  }
  av_frame_free(&landing);
  d->time = ok ? seconds : 0.0;
  d->ended = false;
  return ok;
}
