// Video playback: choosing the backend, the shared render command, and the
// WebM video built on the WebM player.
#include "video/video.h"

#include <string.h>

#include "audio/audio.h"
#include "audio/audio_stream.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "render2d/render_list.h"
#include "video/webm_player.h"

// ---- creation --------------------------------------------------------------------------

namespace {

// The text after the last '.'; empty when the name has none.
const char* file_extension(const char* filename) {
  const char* dot = strrchr(filename, '.');
  return dot ? dot + 1 : "";
}

bool stream_is_live(u16 id) {
  return s_audio && id != VIDEO_NO_STREAM && handle_pool_is_live(&s_audio->stream_pool, id);
}

}  // namespace

video_t* video_create(const video_desc_t* desc) {
  if (!desc || !desc->filename) return nullptr;
  const char* extension = file_extension(desc->filename);
  video_t* video = nullptr;
  if (strcmp(extension, "mpg") == 0)
    video = video_mpeg_create(desc);
  else if (strcmp(extension, "webm") == 0)
    video = video_webm_create(desc);
  if (!video) return nullptr;
  if (stream_is_live(video->sound_stream)) {
    s_audio->engine->set_volume(s_audio->streams[video->sound_stream].voice, desc->volume);
  }
  return video;
}

// ---- the render command ----------------------------------------------------------------

bool video_push_command(render_list_t* list, u32 depth, u32 material, const vertex2d_t corners[4],
                        const u16 textures[3]) {
  if (!list) return false;
  auto* cmd = (video_cmd_t*)render_list_push(list, video_draw_exec, render_cmd_size<video_cmd_t>(),
                                             render_key_make(depth, material, textures[0], 0));
  if (!cmd) return false;
  memcpy(cmd->corners, corners, sizeof cmd->corners);
  memcpy(cmd->textures, textures, sizeof cmd->textures);
  return true;
}

void video_draw_exec(render_batch_t* batch, const void* payload) {
  const video_cmd_t* cmd = (const video_cmd_t*)payload;
  // The quad starts a draw of its own so its textures bind to it alone.
  render2d_flush(batch);
  for (u32 slot = 0; slot < 3; ++slot) {
    gfx_binding_set(&batch->pending.bindings, GFX_BIND_TEXTURE, slot, cmd->textures[slot]);
    gfx_binding_set_sampler(&batch->pending.bindings, slot, GFX_NONE);
  }
  render2d_emit_quad(batch, cmd->corners);
}

// ---- WebM video ------------------------------------------------------------------------

namespace {

enum : u32 {
  WEBM_STREAM_FRAMES = 16384,
  WEBM_STREAM_START_FRAMES = 2048,
};

// How far ahead of the picture clock samples are handed to the stream:
// 8192 frames at 48 kHz in single precision.
constexpr f64 WEBM_SOUND_LEAD = (f64)(8192.0f / 48000.0f);
// How long an update under the test clock waits for the decoding thread at the most.
constexpr f64 VIDEO_TEST_CLOCK_WAIT_SECONDS = 5.0;

const video_ops_t s_webm_ops = {video_webm_destroy,  video_webm_update,     video_webm_draw,
                                video_webm_set_loop, video_webm_set_paused, video_webm_seek};

video_webm_t* as_webm(video_t* video) { return (video_webm_t*)video; }

// Bytes of one sample in a stream format.
u32 sample_bytes(u32 format) {
  static const u32 sizes[4] = {0, 1, 2, 4};
  return format < 4 ? sizes[format] : 0;
}

}  // namespace

video_t* video_webm_create(const video_desc_t* desc) {
  if (!desc || !desc->filename) return nullptr;
  video_webm_t* video = new video_webm_t{};
  webm_desc_t player_desc = {desc->filename, video_webm_upload, video_webm_audio, video};
  video->player = webm_video_create(&player_desc);
  if (!video->player) {
    delete video;
    return nullptr;
  }
  webm_t* player = video->player;
  player->loop = desc->loop;

  video_t* head = &video->head;
  head->ops = s_webm_ops;
  head->time = 0;
  head->duration = (f32)player->duration;
  head->width = player->width;
  head->height = player->height;
  head->loop = desc->loop;
  head->paused = desc->autostart ? 0 : 1;
  head->done = 0;
  head->channels = head->sample_rate = head->sample_format = 0;
  head->sound_stream = VIDEO_NO_STREAM;

  // Without a running audio module the video plays silently.
  if (s_audio && player->sound_ok && player->channels >= 1) {
    u32 rate = (u32)player->sampling_frequency;
    u16 id = audio_stream_create(AUDIO_FORMAT_F32, rate, player->channels, WEBM_STREAM_FRAMES);
    if (id != AUDIO_NONE) {
      head->channels = player->channels;
      head->sample_format = AUDIO_FORMAT_F32;
      head->sample_rate = rate;
      head->sound_stream = id;
      audio_stream_t* stream = s_audio->streams[id].stream;
      stream->start_threshold = WEBM_STREAM_START_FRAMES;
      s_audio->streams[id].voice = s_audio->engine->play(*stream, 1.0f, 0.0f, false, 0);
      player->sound_lead = WEBM_SOUND_LEAD;
    }
  }
  for (u32 i = 0; i < 3; ++i) {
    video->textures[i] = GFX_NONE;
    video->pending[i] = nullptr;
  }
  return head;
}

void video_webm_update(video_t* head, f32 dt) {
  video_webm_t* video = as_webm(head);
  if (head->paused) return;
  head->done = video->player->finished;
  if (head->done) return;
  // Ticks that outrun real time would outrun the decoding thread too.
  if (platform_test_clock()) webm_wait_decoded(video->player, VIDEO_TEST_CLOCK_WAIT_SECONDS);
  webm_update(video->player, (f64)dt);
  head->time = (f32)video->player->clock;
  for (u32 i = 0; i < 3; ++i) {
    if (video->pending[i]) gfx_update_texture(video->textures[i], video->pending[i]);
    video->pending[i] = nullptr;
  }
}

void video_webm_upload(webm_t*, webm_frame_t* picture, void* user) {
  video_webm_t* video = (video_webm_t*)user;
  // Y, Cb, Cr: the order of the textures and of the command's slots.
  const webm_plane_t* planes[3] = {&picture->y, &picture->cb, &picture->cr};
  for (u32 i = 0; i < 3; ++i) {
    const webm_plane_t* plane = planes[i];
    if (plane->width == 0 || plane->height == 0 || !plane->data) return;
  }
  for (u32 i = 0; i < 3; ++i) {
    const webm_plane_t* plane = planes[i];
    if (video->textures[i] == GFX_NONE) {
      video->textures[i] =
          gfx_create_texture(plane->width, plane->height, GFX_FORMAT_R8, GFX_TEXTURE_UPDATABLE, 0, nullptr);
    }
    if (video->textures[i] == GFX_NONE) continue;
    // The textures keep their first size: a picture of another size is cut or padded to it.
    u64 size = gfx_texture_size(video->textures[i]);
    u32 tw = (u32)size, th = (u32)(size >> 32);
    if (!size) tw = plane->width, th = plane->height;
    u32 bytes = tw * th;
    if (!video->pending[i]) video->pending[i] = gfx_blob_alloc(bytes);  // frame arena, under its lock
    u8* out = (u8*)video->pending[i]->data;
    if (tw == plane->width && th == plane->height && plane->stride == plane->width) {
      memcpy(out, plane->data, bytes);
      continue;
    }
    u32 w = tw < plane->width ? tw : plane->width;
    for (u32 r = 0; r < th; ++r) {
      u8* row = out + (size_t)r * tw;
      if (r < plane->height) {
        memcpy(row, plane->data + (size_t)r * plane->stride, w);
        if (w < tw) memset(row + w, 0, tw - w);
      } else {
        memset(row, 0, tw);
      }
    }
  }
}

void video_webm_audio(webm_t*, webm_samples_t* block, void* user) {
  video_webm_t* video = (video_webm_t*)user;
  video_t* head = &video->head;
  if (head->sound_stream == VIDEO_NO_STREAM) return;
  u32 frame_bytes = sample_bytes(head->sample_format) * head->channels;
  if (frame_bytes == 0 || block->channels != head->channels) return;
  const u8* source = (const u8*)block->interleaved;
  u32 left = block->count;
  while (left > 0) {
    u32 granted = 0;
    void* span = audio_stream_begin_write(head->sound_stream, (i32)left, &granted);
    if (!span || granted == 0) return;  // the stream is full: the rest is dropped
    memcpy(span, source, (size_t)granted * frame_bytes);
    audio_stream_end_write(head->sound_stream, granted);
    source += (size_t)granted * frame_bytes;
    left -= granted;
  }
}

void video_webm_draw(video_t* head, const video_draw_params_t* params) {
  video_webm_t* video = as_webm(head);
  if (!video || !params || params->material < 0) return;
  for (u16 texture : video->textures) {
    if (texture == GFX_NONE) return;
  }
  // The textures keep the first picture's size: scaling u and v shows the video's own part of them.
  u64 size = gfx_texture_size(video->textures[0]);
  u32 tw = (u32)size, th = (u32)(size >> 32);
  f32 su = tw ? (f32)head->width / (f32)tw : 1.0f;
  f32 sv = th ? (f32)head->height / (f32)th : 1.0f;
  vertex2d_t corners[4];
  for (u32 i = 0; i < 4; ++i) {
    corners[i] = params->corners[i];
    corners[i].u *= su;
    corners[i].v *= sv;
  }
  video_push_command(params->list, params->depth, (u32)params->material, corners, video->textures);
}

void video_webm_set_loop(video_t* head, u8 loop) {
  as_webm(head)->player->loop = loop;
  head->loop = loop;
}

void video_webm_set_paused(video_t* head, u8 paused) { head->paused = paused; }

void video_webm_seek(video_t* head, f32 seconds) {
  video_webm_t* video = as_webm(head);
  if (!webm_seek(video->player, (f64)seconds)) return;
  if (stream_is_live(head->sound_stream)) s_audio->streams[head->sound_stream].stream->reset();
  head->time = (f32)video->player->clock;
}

void video_webm_destroy(video_t* head) {
  video_webm_t* video = as_webm(head);
  if (head->sound_stream != VIDEO_NO_STREAM) audio_stream_destroy(head->sound_stream);
  for (u16 texture : video->textures) {
    if (texture != GFX_NONE) gfx_destroy_texture(texture);
  }
  webm_destroy(video->player);
  delete video;
}
