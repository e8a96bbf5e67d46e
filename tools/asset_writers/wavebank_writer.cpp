// Wave banks: zlib streams per sound, the name table, then the RIFF layout.
#include "asset_writers/wavebank_writer.h"

#include <string.h>
#include <zlib.h>

#include "asset_writers/riff_writer.h"
#include "core/hash.h"

// Builds a wave bank in two steps: sounds are compressed and their names hashed into an in-memory
// image, then that image is written as RIFF chunks. A sound's index ties the parts together: it is
// the value in the name table, the place of its size record and the place of its compressed chunk.
// The writing step takes the image's counts and sizes as they are and computes only the file's
// total size.
static void wavebank_put_u32(std::vector<u8>* out, u32 value) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back((u8)(value >> shift));
}

// `data` as one zlib stream (deflate, 2-byte header, 32 KiB window).
static bool wavebank_compress(const void* data, u32 size, std::vector<u8>* out) {
  // `bound` goes in as the room available and comes back as the stream's real length, to which the
  // buffer is then cut.
  uLongf bound = compressBound(size);
  out->resize(bound);
  if (compress2(out->data(), &bound, (const Bytef*)data, size, Z_BEST_COMPRESSION) != Z_OK) return false;
  out->resize(bound);
  return true;
}

static u32 wavebank_default_capacity(u32 count) {
  u32 capacity = 1;
  while (capacity < 2ull * count) capacity *= 2;
  return capacity;
}

bool wavebank_image_build(const wavebank_sound_t* sounds, u32 count, u32 capacity, wavebank_image_t* image,
                          u32* bad_sound) {
  u32 unused;
  if (!bad_sound) bad_sound = &unused;
  *bad_sound = count;
  if (capacity == 0) capacity = wavebank_default_capacity(count);
  // Slots are picked with a mask, which needs a power of two. A capacity equal to the count is
  // accepted: each insertion still finds a free slot, as fewer than `count` are taken before it. A
  // refusal here leaves *image untouched.
  if ((capacity & (capacity - 1)) != 0 || capacity < count) return false;

  *image = wavebank_image_t{};
  image->header = {count, capacity, 0, 0};
  image->name_hashes.assign(capacity, 0);
  image->positions.assign(capacity, 0);
  image->chunks.resize(count);
  u32 mask = capacity - 1;
  for (u32 i = 0; i < count; ++i) {
    *bad_sound = i;
    const wavebank_sound_t& s = sounds[i];
    if (!s.name || !s.name[0]) return false;
    u32 hash = hash_name(s.name);
    if (hash == 0) return false;  // would read as an empty slot
    u32 slot = hash & mask;
    while (image->name_hashes[slot] != 0) {
      // Equal hashes are refused even for different names, since the table does not keep the
      // texts.
      if (image->name_hashes[slot] == hash) return false;
      slot = (slot + 1) & mask;
    }
    image->name_hashes[slot] = hash;
    image->positions[slot] = i;

    if (!wavebank_compress(s.data, s.size, &image->chunks[i])) return false;
    u32 compressed = (u32)image->chunks[i].size();
    wavebank_put_u32(&image->records, compressed);
    wavebank_put_u32(&image->records, s.size);
    // The header carries the largest compressed and largest inflated size over all sounds.
    if (compressed > image->header.max_compressed) image->header.max_compressed = compressed;
    if (s.size > image->header.max_inflated) image->header.max_inflated = s.size;
  }
  *bad_sound = count;
  return true;
}

bool wavebank_image_write(const wavebank_image_t& image, std::vector<u8>* out) {
  std::vector<u8> wavs;
  const wavebank_header_t& h = image.header;
  for (u32 value : {h.wave_count, h.table_capacity, h.max_compressed, h.max_inflated}) wavebank_put_u32(&wavs, value);
  for (u32 value : image.name_hashes) wavebank_put_u32(&wavs, value);
  for (u32 value : image.positions) wavebank_put_u32(&wavs, value);
  wavs.insert(wavs.end(), image.records.begin(), image.records.end());

  out->clear();
  u64 total = 12 + 8 + wavs.size() + 12;
  // Chunks of odd length take a pad byte: 5 bytes of data use 8 + 5 + 1 = 14. The sum is kept in
  // 64 bits and checked before anything is written, so the 32-bit RIFF sizes cannot overflow.
  for (const std::vector<u8>& chunk : image.chunks) total += 8 + chunk.size() + (chunk.size() & 1);
  if (total > 0xFFFFFFFFull) return false;

  riff_writer_t w;
  riff_writer_begin_riff(&w, riff_fourcc("WBNK"));
  riff_writer_chunk(&w, riff_fourcc("wavs"), wavs.data(), (u32)wavs.size());
  riff_writer_begin_list(&w, riff_fourcc("WAVS"));
  for (const std::vector<u8>& chunk : image.chunks) {
    riff_writer_chunk(&w, riff_fourcc("wdta"), chunk.data(), (u32)chunk.size());
  }
  // Closes the wave list first, then the outer form.
  riff_writer_end(&w);
  riff_writer_end(&w);
  out->swap(w.bytes);
  return true;
}

bool wavebank_writer_write(const wavebank_sound_t* sounds, u32 count, u32 capacity, std::vector<u8>* out,
                           u32* bad_sound) {
  wavebank_image_t image;
  // Emptied first, so a failed build leaves no earlier bank in *out.
  out->clear();
  return wavebank_image_build(sounds, count, capacity, &image, bad_sound) && wavebank_image_write(image, out);
}
