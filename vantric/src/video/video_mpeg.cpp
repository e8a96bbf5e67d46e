#include "video/video_mpeg.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <new>

#include "audio/audio.h"
#include "audio/audio_stream.h"
#include "core/log.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "platform/platform.h"
#include "render2d/material.h"
#include "video/video_workers.h"

// The thread writes the head's done, paused and loop bytes (and `ended`) while the owner reads them.
static void video_mpeg_store(u8* field, u8 value) { std::atomic_ref<u8>(*field).store(value); }

// ---- file callbacks ---------------------------------------------------------------------

u64 video_mpeg_file_read(void* player, void* destination, u64 size) {
  return fs_read(((video_mpeg_t*)player)->file, destination, size);
}

i32 video_mpeg_file_seek(void* player, i64 offset, i32 whence) {
  i32 origin = whence == 1 ? FS_SEEK_CUR : whence == 2 ? FS_SEEK_END : FS_SEEK_SET;
  return fs_seek(((video_mpeg_t*)player)->file, offset, origin);
}

u32 video_mpeg_file_tell(void* player) {
  i64 position = fs_tell(((video_mpeg_t*)player)->file);
  return position < 0 ? 0 : (u32)position;
}

// ---- commands ---------------------------------------------------------------------------

// Appends the command under the lock; false when the queue is full.
static bool video_mpeg_enqueue(video_mpeg_t* v, const video_mpeg_cmd_t* command) {
  std::lock_guard<std::mutex> guard(v->lock);
  if (v->command_count == VIDEO_MPEG_COMMANDS) return false;
  v->commands[(v->command_head + v->command_count++) % VIDEO_MPEG_COMMANDS] = *command;
  return true;
}

i32 video_mpeg_push(video_mpeg_t* v, const video_mpeg_cmd_t* command) {
  if (video_mpeg_enqueue(v, command)) return 0;
  LOG_ERROR(g_log_video, "Too many commands!");
  return -1;
}

static bool video_mpeg_pop(video_mpeg_t* v, video_mpeg_cmd_t* command) {
  std::lock_guard<std::mutex> guard(v->lock);
  if (v->command_count == 0) return false;
  *command = v->commands[v->command_head];
  v->command_head = (v->command_head + 1) % VIDEO_MPEG_COMMANDS;
  --v->command_count;
  return true;
}

static void video_mpeg_push_flag(video_t* video, u32 kind, u8 flag) {
  video_mpeg_cmd_t command = {kind, {}};
  command.arg.flag = flag;
  video_mpeg_push((video_mpeg_t*)video, &command);
}

void video_mpeg_set_loop(video_t* video, u8 loop) { video_mpeg_push_flag(video, VIDEO_MPEG_CMD_LOOP, loop); }
void video_mpeg_set_paused(video_t* video, u8 paused) { video_mpeg_push_flag(video, VIDEO_MPEG_CMD_PAUSE, paused); }

void video_mpeg_seek(video_t* video, f32 seconds) {
  video_mpeg_cmd_t command = {VIDEO_MPEG_CMD_SEEK, {}};
  command.arg.seconds = seconds;
  video_mpeg_push((video_mpeg_t*)video, &command);
}

// ---- decoding thread --------------------------------------------------------------------

void video_mpeg_thread(void* player) {
  video_mpeg_t* v = (video_mpeg_t*)player;
  bool quit = false, paused = true;  // paused until told otherwise, whatever the record says
  f64 last = platform_clock();
  for (;;) {
    video_mpeg_cmd_t command;
    if (video_mpeg_pop(v, &command)) {
      switch (command.kind) {
        case VIDEO_MPEG_CMD_LOOP:
          plm_set_loop(v->decoder, command.arg.flag != 0);
          video_mpeg_store(&v->head.loop, command.arg.flag);
          break;
        case VIDEO_MPEG_CMD_PAUSE:
          if ((command.arg.flag != 0) == paused) break;
          paused = command.arg.flag != 0;
          video_mpeg_store(&v->head.paused, command.arg.flag);
          if (!paused) last = platform_clock();  // paused time does not count
          break;
        case VIDEO_MPEG_CMD_SEEK:
          plm_seek(v->decoder, command.arg.seconds);
          last = platform_clock();
          break;
        case VIDEO_MPEG_CMD_QUIT:
          quit = true;
          break;
        default:
          break;
      }
      continue;  // every queued command before the next decode
    }
    if (quit) {
      video_mpeg_store(&v->head.done, 1);
      return;
    }
    if (paused) {
      platform_sleep(1);
    } else if (plm_has_ended(v->decoder)) {
      // Done only once update has handed out the last picture, so an owner
      // that stops at done shows it (and a one-picture file shows anything).
      video_mpeg_store(&v->ended, 1);
      bool pending;
      {
        std::lock_guard<std::mutex> guard(v->lock);
        pending = v->picture_pending != 0;
      }
      video_mpeg_store(&v->head.done, pending ? 0 : 1);
      platform_sleep(1);
    } else {
      video_mpeg_store(&v->ended, 0);
      video_mpeg_store(&v->head.done, 0);
      f64 now = platform_clock();
      f64 dt = now - last;
      last = now;
      // A stalled thread delays the video instead of skipping pictures.
      plm_decode(v->decoder, dt < 1.0 / 30.0 ? dt : 1.0 / 30.0);
      platform_sleep(0);
    }
  }
}

void video_mpeg_upload(plm_t*, plm_frame_t* picture, void* player) {
  video_mpeg_t* v = (video_mpeg_t*)player;
  // Pictures of another size than the stream's first would not fit its textures.
  if (picture->width != v->head.width || picture->height != v->head.height) return;
  u32 index;
  {
    std::lock_guard<std::mutex> guard(v->lock);
    index = (v->decoding_slot + 1) % VIDEO_MPEG_SLOTS;  // NO_SLOT + 1 wraps to 0
    if (index == v->shown_slot) index = (index + 1) % VIDEO_MPEG_SLOTS;
    v->decoding_slot = index;
  }
  // Outside the lock: the slot written is neither the one shown nor the latest.
  video_mpeg_slot_t* slot = &v->slots[index];
  const plm_plane_t* planes[3] = {&picture->y, &picture->cr, &picture->cb};
  bool copied = true;
  for (u32 p = 0; p < 3; ++p) {
    free(slot->planes[p]);
    u32 size = planes[p]->width * planes[p]->height;
    slot->planes[p] = (u8*)malloc(size ? size : 1);
    slot->sizes[p] = size;
    if (slot->planes[p])
      memcpy(slot->planes[p], planes[p]->data, size);
    else
      copied = false;
    if (slot->textures[p] == GFX_NONE)
      slot->textures[p] = gfx_create_texture(planes[p]->width, planes[p]->height, GFX_FORMAT_R8,
                                             GFX_TEXTURE_UPDATABLE, 0, nullptr);
  }
  slot->ready = copied;
  slot->time = (f32)picture->time;
  std::lock_guard<std::mutex> guard(v->lock);
  v->latest_slot = index;
  v->picture_pending = copied ? 1 : 0;
}

void video_mpeg_audio(plm_t*, plm_samples_t* samples, void* player) {
  video_mpeg_t* v = (video_mpeg_t*)player;
  const u32 frame_size = 2 * sizeof(f32);
  const u8* from = (const u8*)samples->interleaved;
  u32 left = samples->count;
  while (left > 0) {
    u32 granted = 0;
    void* at = audio_stream_begin_write(v->head.sound_stream, (i32)left, &granted);
    if (!at) break;  // the ring is full: the rest is dropped
    memcpy(at, from, (u64)granted * frame_size);
    audio_stream_end_write(v->head.sound_stream, granted);
    from += (u64)granted * frame_size;
    left -= granted;
  }
}

// ---- owner's operations -----------------------------------------------------------------

static void video_mpeg_release_plane(gfx_blob_t* blob, u64) { free(blob->data); }

void video_mpeg_update(video_t* video, f32) {
  video_mpeg_t* v = (video_mpeg_t*)video;
  u32 index;
  {
    std::lock_guard<std::mutex> guard(v->lock);
    v->shown_slot = v->latest_slot;
    v->picture_pending = 0;
    index = v->shown_slot;
  }
  if (index == VIDEO_MPEG_NO_SLOT || !v->slots[index].ready) return;
  video_mpeg_slot_t* slot = &v->slots[index];
  for (u32 p = 0; p < 3; ++p) {
    // The blob owns the copy from here; the render thread frees it after the upload.
    if (slot->textures[p] != GFX_NONE)
      gfx_update_texture(slot->textures[p],
                         gfx_blob_wrap(slot->planes[p], slot->sizes[p], video_mpeg_release_plane, 0));
    else
      free(slot->planes[p]);
    slot->planes[p] = nullptr;
    v->textures[p] = slot->textures[p];
  }
  v->head.time = slot->time;
  slot->ready = 0;
}

void video_mpeg_draw(video_t* video, const video_draw_params_t* params) {
  video_mpeg_t* v = (video_mpeg_t*)video;
  if (!v || !params) return;
  for (u16 t : v->textures)
    if (t == GFX_NONE) return;
  // This backend always draws with the material "video", whatever the caller passes.
  material_t* material = material_find(params->renderer, "video");
  if (!material) return;
  // The shader reads Y, Cb, Cr from slots 0, 1, 2.
  const u16 textures[3] = {v->textures[VIDEO_MPEG_Y], v->textures[VIDEO_MPEG_CB], v->textures[VIDEO_MPEG_CR]};
  video_push_command(params->list, params->depth, material->index, params->corners, textures);
}

void video_mpeg_destroy(video_t* video) {
  video_mpeg_t* v = (video_mpeg_t*)video;
  if (v->worker) {
    // Quit must get through: wait for the thread to make room.
    const video_mpeg_cmd_t quit = {VIDEO_MPEG_CMD_QUIT, {}};
    while (!video_mpeg_enqueue(v, &quit)) platform_sleep(1);
    video_worker_give_back(v->worker);
  }
  for (video_mpeg_slot_t& slot : v->slots) {
    for (u32 p = 0; p < 3; ++p) {
      if (slot.textures[p] != GFX_NONE) gfx_destroy_texture(slot.textures[p]);
      free(slot.planes[p]);
    }
  }
  plm_destroy(v->decoder);
  plm_buffer_destroy(v->buffer);
  if (v->file) fs_close(v->file);
  if (v->head.sound_stream != VIDEO_NO_STREAM) audio_stream_destroy(v->head.sound_stream);
  v->~video_mpeg_t();
  free(v);
}

// ---- creation ---------------------------------------------------------------------------

// The decoder over the open file, primed with the file's first megabyte; false
// when the file gives no bytes or holds nothing playable.
static bool video_mpeg_open_decoder(video_mpeg_t* v) {
  v->buffer = plm_buffer_create_with_callbacks(video_mpeg_file_read, video_mpeg_file_seek, video_mpeg_file_tell, v,
                                               VIDEO_MPEG_BUFFER_SIZE);
  if (!v->buffer) return false;
  u32 room = 0;
  u8* space = plm_buffer_free_space(v->buffer, &room);
  u64 got = fs_read(v->file, space, room);
  if (got == 0) return false;
  plm_buffer_commit(v->buffer, (u32)got);
  v->decoder = plm_create_with_buffer(v->buffer);
  return v->decoder != nullptr;
}

// The sound stream, playing on the main bus; false when the audio module has none to give.
static bool video_mpeg_open_sound(video_mpeg_t* v) {
  v->head.channels = 2;
  v->head.sample_format = AUDIO_FORMAT_F32;
  v->head.sample_rate = plm_get_samplerate(v->decoder);
  if (!s_audio) return false;
  u16 id = audio_stream_create(AUDIO_FORMAT_F32, v->head.sample_rate, 2, VIDEO_MPEG_STREAM_FRAMES);
  if (id == AUDIO_NONE) return false;
  v->head.sound_stream = id;
  audio_stream_t* stream = s_audio->streams[id].stream;
  stream->start_threshold = VIDEO_MPEG_START_FRAMES;
  s_audio->streams[id].voice = s_audio->engine->play(*stream, 1.0f, 0.0f, false, 0);
  plm_set_audio_lead_time(v->decoder, (f64)VIDEO_MPEG_START_FRAMES / v->head.sample_rate);
  return true;
}

video_t* video_mpeg_create(const video_desc_t* desc) {
  if (!desc || !desc->filename) return nullptr;
  void* block = calloc(1, sizeof(video_mpeg_t));
  if (!block) return nullptr;
  video_mpeg_t* v = new (block) video_mpeg_t();
  v->head.ops = {video_mpeg_destroy, video_mpeg_update, video_mpeg_draw,
                 video_mpeg_set_loop, video_mpeg_set_paused, video_mpeg_seek};
  v->head.loop = desc->loop;
  v->head.paused = desc->autostart ? 0 : 1;
  v->head.sound_stream = VIDEO_NO_STREAM;
  for (video_mpeg_slot_t& slot : v->slots)
    for (u16& t : slot.textures) t = GFX_NONE;
  for (u16& t : v->textures) t = GFX_NONE;
  v->shown_slot = v->decoding_slot = v->latest_slot = VIDEO_MPEG_NO_SLOT;

  // From here on a failure leaves the video inert: no thread, nothing shown.
  v->file = fs_open(desc->filename, FS_READ);
  if (!v->file || !video_mpeg_open_decoder(v)) return &v->head;
  plm_set_video_decode_callback(v->decoder, video_mpeg_upload, v);
  plm_set_audio_decode_callback(v->decoder, video_mpeg_audio, v);
  plm_set_loop(v->decoder, desc->loop != 0);
  v->head.width = plm_get_width(v->decoder);
  v->head.height = plm_get_height(v->decoder);
  v->head.duration = (f32)plm_get_duration(v->decoder);
  if (plm_get_num_audio_streams(v->decoder) > 0 && !video_mpeg_open_sound(v)) return &v->head;
  if (desc->autostart) video_mpeg_push_flag(&v->head, VIDEO_MPEG_CMD_PAUSE, 0);
  v->worker = video_worker_take();
  if (v->worker) thread_pool_submit(v->worker, video_mpeg_thread, v);
  return &v->head;
}
