// The WebM player: demultiplexing on the main thread, VP8/VP9 and Vorbis
// decoding on the player's own thread, lock-free rings between them.
#include "video/webm_player.h"

#include <stdlib.h>
#include <string.h>

#include <chrono>

#include "core/log.h"
#include "platform/platform.h"
#include "video/webm_video_decoder.h"
#include "video/video_workers.h"

namespace {

// Largest video track played.
enum : u64 { WEBM_MAX_TRACK_SIDE = 8192, WEBM_MAX_TRACK_AREA = 4096ull * 4096ull };

// Ends the video: logs once and raises the failed flag; the owner's next
// update turns it into finished. Any thread.
#define WEBM_FAIL(player, ...)                                             \
  do {                                                                     \
    if (!(player)->failed.exchange(1)) LOG_ERROR(g_log_webm, __VA_ARGS__); \
  } while (0)

// Clearing the lowest set bit leaves zero for a power of two: 8 & 7 is 0, 6 & 5 is 4. Zero is
// ruled out separately because it would pass the same test.
bool is_power_of_two(u32 n) { return n && (n & (n - 1)) == 0; }

// ---- ring indices ----------------------------------------------------------------------

void index_init(webm_ring_index_t* index, u32 capacity, webm_entry_t* entries) {
  index->capacity = capacity;
  index->write.store(0, std::memory_order_relaxed);
  index->read.store(0, std::memory_order_relaxed);
  // Positions run over twice the capacity so that a full ring differs from an empty one. With
  // capacity 8 the mask is 15: write 8 and read 0 count 8 entries (full), equal positions count 0,
  // yet both 8 and 0 fall on slot 0 through slot_mask 7.
  index->position_mask = 2 * capacity - 1;
  index->slot_mask = capacity - 1;
  index->entry_size = sizeof(webm_entry_t);
  index->entries = entries;
}

bool index_empty(const webm_ring_index_t* index) { return webm_ring_count(index) == 0; }
bool index_full(const webm_ring_index_t* index) { return webm_ring_count(index) == index->capacity; }

// The entry at the read (consumer) or write (producer) position.
webm_entry_t* index_read_entry(webm_ring_index_t* index) {
  // The consumer alone moves the read position, so a relaxed load sees its own last store. Call it
  // only after the ring was seen not empty: the acquire load in that check is what makes the
  // entry's contents visible.
  return (webm_entry_t*)index->entries + (index->read.load(std::memory_order_relaxed) & index->slot_mask);
}
webm_entry_t* index_write_entry(webm_ring_index_t* index) {
  // The mirror case: the producer owns the write position, and the ring must have been seen not
  // full, or this would be an entry the consumer has yet to read.
  return (webm_entry_t*)index->entries + (index->write.load(std::memory_order_relaxed) & index->slot_mask);
}
void index_advance_read(webm_ring_index_t* index) {
  u32 r = index->read.load(std::memory_order_relaxed);
  // The release store lets the producer reuse the slot, so the consumer must be done with the
  // entry, including any pointers into it.
  index->read.store((r + 1) & index->position_mask, std::memory_order_release);
}
void index_advance_write(webm_ring_index_t* index) {
  u32 w = index->write.load(std::memory_order_relaxed);
  // The release store publishes the entry. Every field must be written before this call, since the
  // other thread may read the entry at once.
  index->write.store((w + 1) & index->position_mask, std::memory_order_release);
}
i32 index_slot(webm_ring_index_t* index, webm_entry_t* entry) { return (i32)(entry - (webm_entry_t*)index->entries); }

// Drops decoded entries of other generations at the read position (consumer side).
void drop_stale_decoded(webm_ring_t* ring) {
  // Relaxed is enough because the generation changes only in webm_ring_flush, on the same thread
  // that consumes decoded entries.
  u32 generation = ring->generation.load(std::memory_order_relaxed);
  while (!index_empty(&ring->decoded_index) && index_read_entry(&ring->decoded_index)->generation != generation) {
    index_advance_read(&ring->decoded_index);
  }
}

// No packet waits and nothing decoded is left. The decoding thread publishes
// a decoded entry before it frees its packet, so packets are looked at first.
bool ring_drained(webm_ring_t* ring) { return index_empty(&ring->packet_index) && index_empty(&ring->decoded_index); }

}  // namespace

u32 webm_ring_count(const webm_ring_index_t* index) {
  // Either side may call this. The other thread can move its own position meanwhile, but that only
  // lowers the count a producer sees and raises the one a consumer sees, so "not full" and "not
  // empty" stay true for the side that acts on them.
  u32 w = index->write.load(std::memory_order_acquire);
  u32 r = index->read.load(std::memory_order_acquire);
  // The unsigned difference under the mask survives the wrap: with capacity 8, write 1 and read 14
  // give (1 - 14) & 15 = 3 entries.
  return (w - r) & index->position_mask;
}

// ---- rings -----------------------------------------------------------------------------

webm_ring_t* webm_ring_create(u32 packet_bytes, u32 decoded_count, u32 decoded_bytes) {
  // The index masks pick the right slot only when the entry counts are powers of two.
  if (!is_power_of_two(WEBM_PACKET_ENTRIES) || !is_power_of_two(decoded_count)) return nullptr;
  webm_ring_t* ring = new (std::nothrow) webm_ring_t{};
  if (!ring) return nullptr;
  ring->packet_count = WEBM_PACKET_ENTRIES;
  ring->packet_bytes = packet_bytes;
  ring->packet_filling = -1;
  ring->packet_data = (u8*)malloc((size_t)WEBM_PACKET_ENTRIES * packet_bytes);
  ring->decoded_count = decoded_count;
  ring->decoded_bytes = decoded_bytes;
  ring->decoded_handing = -1;
  // The extra byte keeps the request above zero. The video ring passes 0 decoded bytes, and
  // malloc(0) may return null, which the check below would take for lack of memory.
  ring->decoded_data = (u8*)malloc((size_t)decoded_count * decoded_bytes + 1);
  // Zeroed, because webm_ring_destroy frees the picture of each entry, also of those that no
  // picture ever reached.
  ring->decoded = (webm_entry_t*)calloc(decoded_count, sizeof(webm_entry_t));
  ring->generation.store(1, std::memory_order_relaxed);
  if (!ring->packet_data || !ring->decoded_data || !ring->decoded) {
    // Copes with a half-built ring: free accepts null, and the pictures are walked only when the
    // entry array exists.
    webm_ring_destroy(ring);
    return nullptr;
  }
  for (u32 i = 0; i < WEBM_PACKET_ENTRIES; ++i) {
    ring->packets[i].data = ring->packet_data + (size_t)i * packet_bytes;
    ring->packets[i].capacity = packet_bytes;
  }
  for (u32 i = 0; i < decoded_count; ++i) {
    ring->decoded[i].data = ring->decoded_data + (size_t)i * decoded_bytes;
    ring->decoded[i].capacity = decoded_bytes;
  }
  index_init(&ring->packet_index, WEBM_PACKET_ENTRIES, ring->packets);
  index_init(&ring->decoded_index, decoded_count, ring->decoded);
  return ring;
}

void webm_ring_destroy(webm_ring_t* ring) {
  // The decoding thread must have left its loop before a ring is destroyed, since it works on the
  // entries without any lock.
  if (!ring) return;
  if (ring->decoded) {
    for (u32 i = 0; i < ring->decoded_count; ++i) webm_vdec_picture_free(&ring->decoded[i].picture);
  }
  free(ring->packet_data);
  free(ring->decoded_data);
  free(ring->decoded);
  delete ring;
}

void webm_ring_flush(webm_ring_t* ring) {
  // The packet ring cannot be emptied here, because its read position belongs to the decoding
  // thread. Raising the generation makes everything queued so far stale instead, and each consumer
  // skips stale entries when it meets them. An entry decoded from an old packet after this point
  // is stale too.
  ring->generation.fetch_add(1, std::memory_order_acq_rel);
  drop_stale_decoded(ring);
}

f64 webm_ring_last_time(webm_ring_t* ring) {
  webm_ring_index_t* index = &ring->decoded_index;
  if (index_empty(index)) return 0;
  // The newest entry sits just before the write position. At write position 0 the subtraction
  // wraps to the largest u32, and the slot mask turns that into the last slot, 7 for a capacity of
  // 8.
  u32 newest = (index->write.load(std::memory_order_acquire) - 1) & index->slot_mask;
  const webm_entry_t* entry = &ring->decoded[newest];
  // Zero stands for "nothing decoded yet", both for an empty ring and for one whose newest entry
  // predates a flush.
  return entry->generation == ring->generation.load(std::memory_order_relaxed) ? entry->time : 0;
}

// ---- decoding thread -------------------------------------------------------------------

namespace {

typedef void (*ring_reset_fn)(webm_t* player);
typedef bool (*ring_decode_fn)(webm_ring_t* ring, webm_entry_t* packet, webm_entry_t* entry, webm_t* player);

// What webm_ring_process needs from a codec. reset may be null and runs after stale packets were
// dropped; decode fills one decoded entry from one packet, and its result tells whether the step
// counts as progress.
struct ring_actions_t {
  ring_reset_fn reset;
  ring_decode_fn decode;
};

// Frees the packets of older generations at the read position; true when there were any.
bool drop_stale_packets(webm_ring_t* ring) {
  bool dropped = false;
  while (!index_empty(&ring->packet_index)) {
    // Read after the packet was seen: a generation read before a flush would
    // take the packets written after that flush for stale ones.
    u32 generation = ring->generation.load(std::memory_order_acquire);
    // Compared for equality, not order, so a wrapped generation counter does no harm.
    if (index_read_entry(&ring->packet_index)->generation == generation) break;
    index_advance_read(&ring->packet_index);
    dropped = true;
  }
  return dropped;
}

// One packet in, one decoded entry out (the sound side).
bool webm_ring_process(webm_ring_t* ring, const ring_actions_t& actions, webm_t* player) {
  // After a seek the codec's state belongs to the old place, so it is reset before the first
  // packet of the new generation is decoded.
  if (drop_stale_packets(ring) && actions.reset) actions.reset(player);
  if (index_empty(&ring->packet_index)) return false;
  // Checked before the packet is touched: it stays queued and is decoded once the owner has taken
  // an entry.
  if (index_full(&ring->decoded_index)) return false;

  webm_entry_t* packet = index_read_entry(&ring->packet_index);
  webm_entry_t* entry = index_write_entry(&ring->decoded_index);
  entry->size = 0;
  entry->capacity = ring->decoded_bytes;
  entry->time = 0;
  // Taken from the packet, not from the ring. If a flush comes in while this packet is being
  // decoded, the result still counts as old and is dropped.
  entry->generation = packet->generation;
  bool progress = actions.decode(ring, packet, entry, player);
  index_advance_write(&ring->decoded_index);  // before the packet is freed: see ring_drained
  index_advance_read(&ring->packet_index);
  return progress;
}

// Publishes the picture just received into the entry at the ring's write
// position: the entry keeps the decoder's frame, so nothing is copied.
void publish_picture(webm_ring_t* ring, webm_t* player, webm_entry_t* entry) {
  const webm_vdec_picture_t& picture = entry->picture;
  // The decoder may give a picture back several frames after its data went in, so time and
  // generation are looked up by the tag sent along. The table must have more places than frames
  // the decoder can hold, or a newer frame would overwrite the record.
  const auto& sent = player->sent[(u64)picture.tag % WEBM_SENT_TAGS];
  // Chroma covers odd sizes too: its last row and column are half used.
  u32 w = picture.width, h = picture.height, cw = (w + 1) / 2, ch = (h + 1) / 2;
  entry->generation = sent.generation;
  entry->time = sent.time;
  // Luma plus two chroma planes of half size, rounded up. A 5x3 picture has 3x2 chroma planes and
  // counts 15 + 2 * 6 = 27 bytes. Row padding is left out, as the strides carry it.
  entry->size = (u32)((u64)w * h + 2ull * cw * ch);
  entry->frame = {};
  entry->frame.time = sent.time;
  entry->frame.width = w;
  entry->frame.height = h;
  entry->frame.y = {w, h, (u32)picture.strides[0], picture.planes[0]};
  entry->frame.cb = {cw, ch, (u32)picture.strides[1], picture.planes[1]};
  entry->frame.cr = {cw, ch, (u32)picture.strides[2], picture.planes[2]};
  index_advance_write(&ring->decoded_index);
}

// One step of the video side: a picture out of the decoder into the decoded
// ring, else the next packet into the decoder. The decoder holds several
// frames at once, so the end mark stays in the packet ring until the last
// picture is out: the ring is drained only when the decoder is.
bool webm_video_process(webm_t* player) {
  webm_ring_t* ring = player->video_rings;
  drop_stale_packets(ring);
  // Must come before the decoder is asked for a picture, since the picture is received straight
  // into the entry at the write position.
  if (index_full(&ring->decoded_index)) return false;
  // After a failure the waiting packets are thrown away undecoded, one per step, until the ring is
  // empty.
  if (player->failed.load()) {
    if (index_empty(&ring->packet_index)) return false;
    index_advance_read(&ring->packet_index);
    return true;
  }
  webm_entry_t* packet = index_empty(&ring->packet_index) ? nullptr : index_read_entry(&ring->packet_index);
  // A packet of a new generation (a seek) starts over: what the decoder holds is of the old place.
  if (packet && packet->generation != player->sent_generation) {
    webm_vdec_flush(player->decoder);
    player->sent_generation = packet->generation;
    player->draining = 0;
  }

  webm_entry_t* entry = index_write_entry(&ring->decoded_index);
  // Output is asked for before input is given, which empties the decoder so that it can accept the
  // next packet.
  i32 got = webm_vdec_receive(player->decoder, &entry->picture);
  if (got == WEBM_VDEC_PICTURE) {
    publish_picture(ring, player, entry);
    return true;
  }
  if (got < 0) {
    WEBM_FAIL(player, "webm_decode() : the video decoder failed [%d]", got);
    return true;
  }
  // The decoder has no picture to give and there is nothing to feed it, so this side is idle.
  if (!packet) return false;
  // The end mark is met at least twice. The first time it is sent to the decoder as an empty frame
  // and stays queued; the passes after that bring out the remaining pictures. Reaching this line
  // again without a picture means the decoder is empty, and the mark can go.
  if (packet->end && (got == WEBM_VDEC_DRAINED || player->draining)) {
    webm_vdec_flush(player->decoder);  // ready for the start again when the video loops
    player->draining = 0;
    // Freeing the end mark is what lets ring_drained become true, and with it the end of the video
    // in webm_update.
    index_advance_read(&ring->packet_index);
    return true;
  }
  i32 sent = 0;
  if (packet->end) {
    sent = webm_vdec_send(player->decoder, nullptr, 0, 0);
    player->draining = 1;
  } else if (packet->size > 0) {
    i64 tag = player->sent_count++;
    // Recorded before the send, so the entry is there whenever the picture comes out. A frame sent
    // again after WEBM_VDEC_FULL gets a new tag and a new record.
    player->sent[(u64)tag % WEBM_SENT_TAGS] = {packet->time, packet->generation};
    sent = webm_vdec_send(player->decoder, packet->data, packet->size, tag);
  }
  // The packet stays at the read position and is offered again on a later step, after pictures
  // have been taken out.
  if (sent == WEBM_VDEC_FULL) return false;
  if (sent < 0) WEBM_FAIL(player, "webm_decode() : the video decoder refused a frame at %.3f s [%d]", packet->time, sent);
  if (!packet->end) index_advance_read(&ring->packet_index);
  return true;
}

// Turns one Vorbis packet into one block of interleaved floats. The entry is published whatever
// happens here, so a failure or a packet that yields no samples reaches the owner as a block with
// count 0.
bool webm_decode_audio(webm_ring_t*, webm_entry_t* packet, webm_entry_t* entry, webm_t* player) {
  entry->samples = {packet->time, player->channels, 0, (f32*)entry->data};
  entry->time = packet->time;
  if (player->failed.load()) return true;
  ogg_packet op = {};
  op.packet = packet->data;
  op.bytes = packet->size;
  if (vorbis_synthesis(&player->block, &op) != 0 || vorbis_synthesis_blockin(&player->dsp, &player->block) != 0) {
    WEBM_FAIL(player, "webm_decode_audio() : a Vorbis packet at %.3f s does not decode", packet->time);
    return true;
  }
  f32** pcm = nullptr;
  i32 n = vorbis_synthesis_pcmout(&player->dsp, &pcm);
  if (n < 0) {
    WEBM_FAIL(player, "webm_decode_audio() : vorbis_synthesis_pcmout() returned %d", n);
    return true;
  }
  if (n > 0) {
    u32 channels = player->channels;
    // Bytes for all channels: 1024 stereo frames need 2 * 1024 * 4 = 8192. Computed in 64 bits and
    // checked before anything is written into the entry's fixed space.
    u64 bytes = (u64)channels * (u64)n * 4;
    if (bytes > entry->capacity) {
      WEBM_FAIL(player, "Audio buffer too small!");
      return true;
    }
    f32* out = (f32*)entry->data;
    if (channels == 1) {
      memcpy(out, pcm[0], (size_t)n * 4);
    } else {
      for (i32 i = 0; i < n; ++i) {
        // libvorbis gives one array per channel, while the block holds them interleaved: in
        // stereo, frame 3 lands at indices 6 and 7.
        for (u32 c = 0; c < channels; ++c) out[(size_t)i * channels + c] = pcm[c][i];
      }
    }
    // Tells libvorbis that the samples were used; without it the next pcmout would return them
    // again.
    vorbis_synthesis_read(&player->dsp, n);
    entry->size = (u32)bytes;
    entry->samples.count = (u32)n;
  }
  return true;
}

void webm_vorbis_restart(webm_t* player) {
  // Clears the decoding state but keeps the headers, so decoding can go on from any later packet.
  if (vorbis_synthesis_restart(&player->dsp) != 0) WEBM_FAIL(player, "webm_vorbis_restart() : Vorbis restart failed");
}

void webm_decode_thread(void* arg) {
  webm_t* player = (webm_t*)arg;
  const ring_actions_t sound_actions = {webm_vorbis_restart, webm_decode_audio};
  while (!player->quit.load(std::memory_order_acquire)) {
    bool first_pass = true, first_progress = false, progress;
    // Each pass takes one step on the video side and one on the sound side, so neither can hold
    // the other up. The passes repeat while either moved.
    do {
      progress = false;
      if (player->video_ok) progress |= webm_video_process(player);
      if (player->sound_ok) progress |= webm_ring_process(player->sound_rings, sound_actions, player);
      if (first_pass) first_progress = progress;
      first_pass = false;
    } while (progress && !player->quit.load(std::memory_order_relaxed));
    // Only a round whose very first pass found nothing to do counts as idle. After any work the
    // rings are looked at afresh before the thread sleeps, which is what webm_wait_decoded relies
    // on.
    if (first_progress) continue;
    player->idle_passes.fetch_add(1, std::memory_order_release);
    // Waiting on the owner to take a picture ends as soon as it does; any other wait is a short sleep.
    if (player->video_ok && index_full(&player->video_rings->decoded_index)) {
      std::unique_lock<std::mutex> lock(player->room_lock);
      // The time limit covers room made without a notification: webm_ring_flush drops old pictures
      // without signalling, and sound packets may arrive while the picture ring stays full.
      player->room.wait_for(lock, std::chrono::milliseconds(1), [&] {
        return !index_full(&player->video_rings->decoded_index) || player->quit.load(std::memory_order_relaxed);
      });
    } else {
      platform_sleep(1);
    }
  }
}

// ---- creation --------------------------------------------------------------------------

// The three Vorbis headers from the track's codec private data (Xiph lacing).
bool webm_vorbis_init(webm_t* player, const webm_track_info_t* track) {
  const std::vector<u8>& data = track->codec_private;
  u64 at = 0, size = data.size();
  // Xiph lacing starts with the number of packets minus one, so three headers give 2.
  if (size < 1 || data[0] != 2) {
    LOG_ERROR(g_log_webm, "webm_vorbis_init() : codec private data does not hold three laced headers");
    return false;
  }
  at = 1;
  u64 lengths[3] = {};
  for (u32 i = 0; i < 2; ++i) {
    for (;;) {
      if (at >= size) return false;
      u8 b = data[at++];
      // A length is a sum of bytes that goes on while they are 255: the bytes 255, 45 mean 300,
      // and 255, 0 mean 255. Only the first two lengths are stored; the third header takes what is
      // left.
      lengths[i] += b;
      if (b < 255) break;
    }
  }
  // Must hold before the subtraction below, which is unsigned and would wrap to a huge length.
  if (lengths[0] + lengths[1] > size - at) {
    LOG_ERROR(g_log_webm, "webm_vorbis_init() : header sizes pass the codec private data");
    return false;
  }
  lengths[2] = size - at - lengths[0] - lengths[1];

  vorbis_info_init(&player->vorbis);
  vorbis_comment_init(&player->comment);
  for (u32 i = 0; i < 3; ++i) {
    ogg_packet op = {};
    op.packet = const_cast<u8*>(data.data() + at);
    op.bytes = (long)lengths[i];
    // libvorbis accepts the identification header only in a packet marked as the beginning of the
    // stream.
    op.b_o_s = i == 0;
    op.packetno = i;
    at += lengths[i];
    if (vorbis_synthesis_headerin(&player->vorbis, &player->comment, &op) != 0) {
      LOG_ERROR(g_log_webm, "webm_vorbis_init() : Vorbis header %u is refused", i);
      vorbis_comment_clear(&player->comment);
      vorbis_info_clear(&player->vorbis);
      return false;
    }
  }
  if (vorbis_synthesis_init(&player->dsp, &player->vorbis) != 0) {
    vorbis_dsp_clear(&player->dsp);
    vorbis_comment_clear(&player->comment);
    vorbis_info_clear(&player->vorbis);
    LOG_ERROR(g_log_webm, "webm_vorbis_init() : vorbis_synthesis_init() failed");
    return false;
  }
  // The dsp state keeps a pointer to player->vorbis, and the block one to player->dsp. The player
  // must therefore stay at its address, and the parts are cleared in reverse order of their setup.
  vorbis_synthesis_restart(&player->dsp);
  if (vorbis_block_init(&player->dsp, &player->block) != 0) {
    vorbis_dsp_clear(&player->dsp);
    vorbis_comment_clear(&player->comment);
    vorbis_info_clear(&player->vorbis);
    LOG_ERROR(g_log_webm, "webm_vorbis_init() : vorbis_block_init() failed");
    return false;
  }
  return true;
}

void setup_video_track(webm_t* player, const webm_track_info_t* track) {
  bool vp8 = track->codec_id == "V_VP8", vp9 = track->codec_id == "V_VP9";
  // Every early return leaves video_ok at 0. The player then goes on without this track, and
  // webm_video_create tries the next video track of the file.
  if (!vp8 && !vp9) return;
  // The sides are limited first, so their product cannot overflow. 8192x2048 has exactly the
  // largest area and passes; 8192x4096 is refused although each side is allowed.
  if (track->width == 0 || track->height == 0 || track->width > WEBM_MAX_TRACK_SIDE ||
      track->height > WEBM_MAX_TRACK_SIDE || track->width * track->height > WEBM_MAX_TRACK_AREA) {
    LOG_ERROR(g_log_webm, "webm_video_create() : video track of %llux%llu not played", (unsigned long long)track->width,
              (unsigned long long)track->height);
    return;
  }
  player->decoder = webm_vdec_create(vp8 ? WEBM_VDEC_VP8 : WEBM_VDEC_VP9);
  if (!player->decoder) {
    LOG_ERROR(g_log_webm, "webm_video_create() : no %s decoder", vp8 ? "VP8" : "VP9");
    return;
  }
  // Decoded entries hold the decoder's own pictures: they need no bytes of their own.
  player->video_rings = webm_ring_create(WEBM_VIDEO_PACKET_BYTES, WEBM_VIDEO_DECODED_ENTRIES, 0);
  if (!player->video_rings) {
    // Undone here because webm_destroy releases the decoder only when video_ok is set.
    webm_vdec_destroy(player->decoder);
    player->decoder = nullptr;
    LOG_ERROR(g_log_webm, "webm_video_create() : no memory for the video rings");
    return;
  }
  player->video_ok = 1;
  player->width = (u32)track->width;
  player->height = (u32)track->height;
  // Points into segment.tracks, so that vector must not change while the player lives.
  player->video_track = track;
  player->video_track_number = (u32)track->number;
  player->last_picture_time = 0;
}

void setup_sound_track(webm_t* player, const webm_track_info_t* track) {
  if (track->codec_id != "A_VORBIS") return;
  if (!webm_vorbis_init(player, track)) return;
  player->sound_rings = webm_ring_create(WEBM_AUDIO_PACKET_BYTES, WEBM_AUDIO_DECODED_ENTRIES, WEBM_AUDIO_DECODED_BYTES);
  if (!player->sound_rings) {
    vorbis_block_clear(&player->block);
    vorbis_dsp_clear(&player->dsp);
    vorbis_comment_clear(&player->comment);
    vorbis_info_clear(&player->vorbis);
    return;
  }
  player->sound_ok = 1;
  player->sound_track_number = (u32)track->number;
  player->last_samples_time = 0;
  // The decoder's own figures: the track's may be absent or wrong.
  player->sampling_frequency = (f64)player->vorbis.rate;
  player->channels = (u32)player->vorbis.channels;
}

}  // namespace

webm_t* webm_video_create(const webm_desc_t* desc) {
  if (!desc || !desc->filename) return nullptr;
  webm_t* player = new webm_t{};
  player->buffering = 1;
  player->on_picture = desc->on_picture;
  player->on_samples = desc->on_samples;
  player->user = desc->user;

  if (player->reader.Open(desc->filename) < 0) {
    LOG_ERROR(g_log_webm, "webm_video_create() : webm->reader.Open() returned [%d] for \"%s\"", -1, desc->filename);
    delete player;
    return nullptr;
  }
  i32 status = webm_segment_load(&player->reader, &player->segment);
  // Without a usable header or any track there is nothing to play. Other load errors are only
  // logged below, and the blocks read before the damage are played.
  if (status == WEBM_SEGMENT_NO_FILE || status == WEBM_SEGMENT_NO_HEADER || player->segment.tracks.empty()) {
    LOG_ERROR(g_log_webm, "webm_video_create() : \"%s\" is not a WebM file [%d]", desc->filename, status);
    delete player;
    return nullptr;
  }
  if (status < 0) {
    LOG_ERROR(g_log_webm, "webm_video_create() : \"%s\" is %s; playing its first %zu blocks", desc->filename,
              status == WEBM_SEGMENT_TRUNCATED ? "truncated" : "malformed", player->segment.blocks.size());
  }

  const webm_segment_t& segment = player->segment;
  // Whole seconds; a file without a duration has in effect no limit.
  f64 duration_ns = segment.duration * (f64)segment.timecode_scale;
  // The negated comparison catches NaN as well as negative values. The upper limit is the largest
  // double below 2^64; converting anything beyond it to u64 would be undefined.
  u64 whole_ns = !(duration_ns >= 0) || duration_ns >= 18446744073709549568.0 ? ~0ull : (u64)duration_ns;
  // The integer division drops the fraction: 12.9 s becomes 12.
  player->duration = (f64)(whole_ns / 1000000000ull);

  for (const webm_track_info_t& track : segment.tracks) {
    if (track.type == WEBM_TRACK_VIDEO && !player->video_ok)
      setup_video_track(player, &track);
    else if (track.type == WEBM_TRACK_AUDIO && !player->sound_ok)
      setup_sound_track(player, &track);
  }

  player->cluster = 0;
  // -1 means that the cluster has not been entered yet; webm_demux then moves to its first block,
  // or past it when it is empty.
  player->block_entry = -1;
  // Started last, because the loop reads the rings, the codecs and the ok flags without a lock. If
  // no worker can be had, the player is still returned, but nothing will be decoded.
  player->worker = video_worker_take();
  if (!player->worker) {
    LOG_ERROR(g_log_webm, "webm_video_create() : the decoding thread did not start");
  } else {
    thread_pool_submit(player->worker, webm_decode_thread, player);
  }
  return player;
}

// ---- demultiplexing --------------------------------------------------------------------

namespace {

bool end_of_stream(const webm_t* player) { return player->cluster >= (i32)player->segment.clusters.size(); }

// Puts the end mark behind the last video packet, once per pass through the file.
void queue_video_end(webm_t* player) {
  webm_ring_t* ring = player->video_rings;
  // With a full ring the flag stays 0, and the next webm_demux tries again.
  if (!player->video_ok || player->video_end_queued || index_full(&ring->packet_index)) return;
  webm_entry_t* entry = index_write_entry(&ring->packet_index);
  entry->size = 0;
  entry->end = 1;
  entry->time = player->duration;
  entry->generation = ring->generation.load(std::memory_order_relaxed);
  index_advance_write(&ring->packet_index);
  player->video_end_queued = 1;
}

// All of the file has gone into the rings, the video's end mark too.
bool all_queued(const webm_t* player) { return end_of_stream(player) && (!player->video_ok || player->video_end_queued); }

// Moves blocks in file order from the cursor (cluster, block_entry) into the packet rings. The
// cursor advances only after a block was queued or passed over, so a call that stops early resumes
// at the same block.
void webm_demux(webm_t* player) {
  const webm_segment_t& segment = player->segment;
  const i32 cluster_count = (i32)segment.clusters.size();
  if (end_of_stream(player)) {
    queue_video_end(player);
    return;
  }
  // Empty clusters are passed over so that the end of the stream is reached.
  while (player->block_entry < 0 && player->cluster < cluster_count) {
    if (segment.clusters[player->cluster].block_count > 0)
      player->block_entry = 0;
    else
      player->cluster++;
  }

  while (player->cluster < cluster_count && player->block_entry >= 0) {
    const webm_cluster_info_t& cluster = segment.clusters[player->cluster];
    const webm_block_info_t& block = segment.blocks[cluster.first_block + (u32)player->block_entry];
    if (!webm_segment_track(&segment, block.track)) {
      WEBM_FAIL(player, "webm_demux() : _webm->tracks->GetTrackByNumber(%d) returned NULL!", (i32)block.track);
      return;
    }
    webm_ring_t* ring = nullptr;
    if (player->video_ok && block.track == player->video_track_number)
      ring = player->video_rings;
    else if (player->sound_ok && block.track == player->sound_track_number)
      ring = player->sound_rings;

    // Blocks with several laced frames end the video, but only on a track being played; on other
    // tracks ring is null and the block is passed over.
    if (ring && block.frame_count > 1) {
      WEBM_FAIL(player, "webm_demux() : block->GetFrameCount() returned a value greater than 1!");
      return;
    }
    if (ring && block.frame_count == 1) {
      // One full ring stops the reading for both tracks, which keeps the blocks in file order.
      if (index_full(&ring->packet_index)) return;  // tried again next time
      webm_entry_t* entry = index_write_entry(&ring->packet_index);
      ring->packet_filling = index_slot(&ring->packet_index, entry);
      entry->size = 0;
      entry->end = 0;
      entry->generation = ring->generation.load(std::memory_order_relaxed);
      entry->time = 0;
      if (block.frame_size > entry->capacity) {
        WEBM_FAIL(player, "webm_demux() : frame.len [%lld] is greater than capacity [%d]", (long long)block.frame_size,
                  (i32)entry->capacity);
        return;
      }
      // Read straight into the entry's own memory. The entry is not published yet, so leaving on
      // an error keeps it hidden from the decoding thread.
      i32 read = player->reader.Read((i64)block.frame_position, (i32)block.frame_size, entry->data);
      if (read < 0) {
        WEBM_FAIL(player, "webm_demux() : frame.Read returned %d", read);
        return;
      }
      ring->packet_filling = -1;
      entry->time = (f64)block.time_ns / 1000000000.0;
      entry->size = (u32)block.frame_size;
      index_advance_write(&ring->packet_index);
    }

    if ((u32)++player->block_entry >= cluster.block_count) {
      player->cluster++;
      // This also ends the loop: one call finishes at most one cluster, and the next call enters
      // the following one.
      player->block_entry = -1;
    }
  }
  if (end_of_stream(player)) queue_video_end(player);
}

// Hands the oldest decoded entry of the current generation to `hand`; false when none is left.
template <typename Hand>
bool hand_out(webm_ring_t* ring, Hand hand) {
  drop_stale_decoded(ring);
  if (index_empty(&ring->decoded_index)) return false;
  webm_entry_t* entry = index_read_entry(&ring->decoded_index);
  ring->decoded_handing = index_slot(&ring->decoded_index, entry);
  // The entry goes back to the decoding thread right after this call, so plane and sample pointers
  // are valid only inside it; a callback that needs the data longer must copy it.
  hand(entry);
  ring->decoded_handing = -1;
  index_advance_read(&ring->decoded_index);
  return true;
}

bool side_ready(webm_ring_t* ring, f64 clock, f64 duration, bool eos) {
  // Nothing later than the duration can be expected, so the target is capped there. A full ring
  // counts as ready because waiting could bring no more, and so does a fully queued file with no
  // packet left.
  f64 target = clock < duration ? clock : duration;
  return webm_ring_last_time(ring) >= target || index_full(&ring->decoded_index) ||
         (eos && index_empty(&ring->packet_index));
}

}  // namespace

void webm_update(webm_t* player, f64 dt) {
  if (player->failed.load()) {
    player->finished = 1;
    return;
  }
  // A trial value: player->clock takes it only at the end of the function, so time stands still
  // while buffering.
  f64 video_clock = player->clock + dt;
  // Sound is handed out sound_lead seconds ahead of the pictures.
  f64 sound_clock = video_clock + player->sound_lead;
  bool pictures = player->video_ok && player->on_picture;
  bool samples = player->sound_ok && player->on_samples;
  if (!pictures && !samples) return;

  webm_demux(player);
  if (player->failed.load()) {
    player->finished = 1;
    return;
  }
  bool eos = all_queued(player);

  if (player->buffering) {
    bool video_ready = !player->video_ok || side_ready(player->video_rings, video_clock, player->duration, eos);
    bool sound_ready = !player->sound_ok || side_ready(player->sound_rings, sound_clock, player->duration, eos);
    // Playback starts unready once more than half a second was waited. With dt 0.25 the wait is 0,
    // 0.25 and 0.5 on the first three updates, which return; the fourth sees 0.75 and goes on.
    if ((!video_ready || !sound_ready) && player->buffering_wait <= 0.5) {
      player->buffering_wait += dt;
      return;
    }
    player->buffering = 0;
    player->buffering_wait = 0;
  }

  bool video_starved = false, sound_starved = false, handed;
  do {
    handed = false;
    // Pictures go out until one lies at or past the clock. With pictures at 0, 0.04 and 0.08 s and
    // the clock at 0.05, all three are handed out in this one update, the last being the newest.
    if (pictures && video_clock > player->last_picture_time) {
      bool got = hand_out(player->video_rings, [&](webm_entry_t* entry) {
        webm_frame_t frame = entry->frame;
        player->on_picture(player, &frame, player->user);
        player->last_picture_time = entry->time;
      });
      if (got) {
        handed = true;
        // Taken under the lock, so a decoding thread about to wait sees the room or is woken.
        { std::lock_guard<std::mutex> lock(player->room_lock); }
        player->room.notify_one();
      } else {
        video_starved = true;
      }
    }
    if (samples && sound_clock > player->last_samples_time) {
      bool got = hand_out(player->sound_rings, [&](webm_entry_t* entry) {
        webm_samples_t block = entry->samples;
        player->on_samples(player, &block, player->user);
        player->last_samples_time = block.time;
      });
      if (got)
        handed = true;
      else
        sound_starved = true;
    }
  } while (handed);

  // The stream has ended once every packet was decoded and handed out.
  bool video_done = !pictures || (video_starved && ring_drained(player->video_rings));
  // Starved alone may just mean that decoding is behind, and a drained ring alone may have its
  // last block's time still to run; the two together mean that this side is finished.
  bool sound_done = !samples || (sound_starved && ring_drained(player->sound_rings));
  if (video_done && sound_done && eos) {
    if (!player->loop)
      player->finished = 1;
    else
      webm_seek(player, 0);
    return;
  }
  player->clock += dt;
}

bool webm_wait_decoded(webm_t* player, f64 seconds) {
  if (!player->worker || player->failed.load()) return true;  // no thread, or nothing more it will do
  const u32 seen = player->idle_passes.load(std::memory_order_acquire);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<f64>(seconds);
  // The first idle pass after `seen` may have begun before this call; the second began after it.
  while (player->idle_passes.load(std::memory_order_acquire) - seen < 2) {
    if (player->failed.load()) return true;
    if (std::chrono::steady_clock::now() >= give_up) return false;
    platform_sleep(0);
  }
  return true;
}

// ---- seeking ---------------------------------------------------------------------------

namespace {

// The block of the cue's track position within the chosen cluster: the
// numbered block when it is of that track and at the cue's time, else the
// track's first block at or after that time, else the cluster's first block.
i32 cue_block_entry(const webm_segment_t& segment, i32 cluster_index, const webm_cue_position_t& position,
                    i64 target_ns) {
  const webm_cluster_info_t& cluster = segment.clusters[cluster_index];
  // -1 makes webm_demux pass over the empty cluster and enter the next one with blocks.
  if (cluster.block_count == 0) return -1;
  // Block numbers count from 1 and entries from 0. A number of 0 or past the cluster's end is
  // ignored, and the search by time below decides.
  if (position.block_number >= 1 && position.block_number <= cluster.block_count) {
    const webm_block_info_t& block = segment.blocks[cluster.first_block + position.block_number - 1];
    if (block.track == position.track && block.time_ns == target_ns) return (i32)position.block_number - 1;
  }
  for (u32 i = 0; i < cluster.block_count; ++i) {
    const webm_block_info_t& block = segment.blocks[cluster.first_block + i];
    if (block.track == position.track && block.time_ns >= target_ns) return (i32)i;
  }
  return 0;
}

}  // namespace

bool webm_seek(webm_t* player, f64 seconds) {
  const webm_segment_t& segment = player->segment;
  const i32 cluster_count = (i32)segment.clusters.size();
  f64 position;
  // Zero, negative values and NaN go back to the start of the file, which needs no cues. Every
  // return of false below comes before the player is changed, so a refused seek leaves playback as
  // it was.
  if (seconds > 0) {
    if (segment.cues.empty()) return false;
    const f64 scale = (f64)segment.timecode_scale / 1000000000.0;
    i32 chosen = -1;
    // Takes the last cue not later than the wanted time and relies on cues sorted by time: with
    // cues at 0, 5 and 10 s, a seek to 7 picks 5.
    for (i32 i = 0; i < (i32)segment.cues.size(); ++i) {
      if ((f64)segment.cues[i].time * scale <= seconds)
        chosen = i;
      else
        break;
    }
    if (chosen < 0 || !player->video_ok) return false;
    const webm_cue_info_t& cue = segment.cues[chosen];
    const webm_cue_position_t* track_position = nullptr;
    for (const auto& p : cue.positions) {
      if (p.track == player->video_track_number) {
        track_position = &p;
        break;
      }
    }
    if (!track_position) return false;
    i64 target;
    // Cue times come from the file, so the product in nanoseconds is checked for overflow.
    if (__builtin_mul_overflow((i64)cue.time, (i64)segment.timecode_scale, &target) || target < 0) return false;

    i32 cluster = cluster_count;
    if (cluster_count > 0) {
      cluster = 0;
      if (target > segment.clusters[0].time_ns) {
        // Finds the first cluster later than the target; the one before it holds the target. With
        // clusters at 0, 5 and 10 s and a target of 5, lo ends at 2 and cluster 1 is chosen.
        i32 lo = 0, hi = cluster_count;
        while (lo < hi) {
          i32 mid = lo + (hi - lo) / 2;
          if (segment.clusters[mid].time_ns <= target)
            lo = mid + 1;
          else
            hi = mid;
        }
        cluster = lo - 1;
      }
    }
    player->cluster = cluster;
    player->block_entry = cluster < cluster_count ? cue_block_entry(segment, cluster, *track_position, target) : -1;
    position = (f64)target / 1000000000.0;
  } else {
    player->cluster = 0;
    player->block_entry = -1;
    position = 0;
  }

  // The clock restarts at the cue's time, not at the time asked for, so a seek to 7 s with its cue
  // at 5 s plays from 5.
  player->clock = position;
  if (player->video_ok) {
    player->last_picture_time = position;
    // From here on, packets from the new cursor carry the new generation, by which the decoding
    // thread knows to flush the decoder.
    webm_ring_flush(player->video_rings);
  }
  if (player->sound_ok) {
    player->last_samples_time = player->clock;
    webm_ring_flush(player->sound_rings);
  }
  // An end mark queued before the seek is now stale and will be dropped, so this pass needs its
  // own.
  player->video_end_queued = 0;
  player->finished = 0;
  player->buffering = 1;
  player->buffering_wait = 0;
  return true;
}

// ---- destruction -----------------------------------------------------------------------

void webm_destroy(webm_t* player) {
  if (!player) return;
  // quit must be set before the worker is given back, because that call waits for the decoding
  // loop to end. Everything released below is in use by the loop until then.
  player->quit.store(1, std::memory_order_release);
  player->room.notify_all();
  video_worker_give_back(player->worker);
  // The ok flags tell what exists: a track whose setup failed has already cleaned up after itself.
  if (player->sound_ok) {
    vorbis_block_clear(&player->block);
    vorbis_dsp_clear(&player->dsp);
    vorbis_comment_clear(&player->comment);
    vorbis_info_clear(&player->vorbis);
    webm_ring_destroy(player->sound_rings);
  }
  if (player->video_ok) {
    webm_vdec_destroy(player->decoder);
    webm_ring_destroy(player->video_rings);
  }
  player->reader.Close();
  delete player;
}
