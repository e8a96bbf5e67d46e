// Sprite animations: the walk that reads every file once into a library (on
// any thread), the finish that resolves its sprites, the name table and the
// queries by time.
#include "anim/anim.h"

#include <stdint.h>
#include <string.h>

#include "core/allocator.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/str.h"
#include "data/json.h"
#include "draw/draw_lookup.h"
#include "fs/fs.h"
#include "render2d/sprite_file.h"

static_assert(sizeof(anim_library_t) % 8 == 0 && sizeof(anim_t) % 8 == 0 && sizeof(anim_frame_t) % 8 == 0,
              "the arrays behind the header stay aligned");

static const char* const k_anims_folder = "anims";

static anim_library_t* s_anims;

// ---- what the walk keeps ---------------------------------------------------------------

// Bytes from the runtime heap that grow by doubling; the room added reads as zeros.
struct anims_buffer_t {
  u8* bytes;
  u64 size;
  u64 capacity;
};

// Room for `extra` more bytes behind the size; false when the heap has none.
static bool anims_buffer_reserve(anims_buffer_t* buffer, u64 extra) {
  if (buffer->size + extra <= buffer->capacity) return true;
  u64 capacity = buffer->capacity ? buffer->capacity : 64 * 1024;
  while (capacity < buffer->size + extra) capacity *= 2;
  if (capacity > (u64)INT32_MAX) return false;
  u8* bytes = (u8*)allocator_alloc_zeroed(nullptr, (i32)capacity, 8);
  if (!bytes) return false;
  if (buffer->size) memcpy(bytes, buffer->bytes, buffer->size);
  allocator_free(nullptr, buffer->bytes);
  buffer->bytes = bytes;
  buffer->capacity = capacity;
  return true;
}

static void anims_buffer_free(anims_buffer_t* buffer) {
  allocator_free(nullptr, buffer->bytes);
  *buffer = anims_buffer_t{};
}

// An animation read before the library's block is sized.
struct anims_staged_t {
  anim_t anim;     // its frames pointer is set once the library is laid out
  u32 name_hash;   // of the whole file name without its extension
};

// Why a file was passed over, kept with its path for the finish to log.
enum : u8 {
  ANIMS_UNREADABLE = 0,
  ANIMS_NO_ANIMATION = 1,
};

// What the walk read, in walk order.
struct anims_reading_t {
  anims_buffer_t text;           // the file being parsed, NUL-terminated
  anims_buffer_t anims;          // anims_staged_t
  anims_buffer_t frames;         // anim_frame_t, their sprites null
  anims_buffer_t sprite_hashes;  // u32 per frame: its sprite name's hash
  anims_buffer_t passed_over;    // per file: its reason byte, then its path, NUL-terminated
  u32 anim_count;
  u32 frame_count;
  bool overflow;  // the heap had no room for an animation: no library can be had
};

struct anims_decoded_t {
  anim_library_t* library;  // filled but for the frames' sprites; null when its block could not be had
  anims_reading_t reading;  // of which sprite_hashes and passed_over are kept
};

// ---- reading one file --------------------------------------------------------------------

// True when the name's last '.' starts ".json".
static bool anims_is_json_name(const char* name) {
  const char* dot = strrchr(name, '.');
  return dot && strncmp(dot, ".json", 5) == 0;
}

static i32 anims_int(json_ref_t object, const char* name) { return json_ref_as_int(json_ref_at_key(object, name), 0); }

// The "sprites" member when the document is an animation, else node -1: it
// needs frames (no more than a frame count holds) and a rate to convert ticks by.
static json_ref_t anims_sprites_of(json_ref_t root) {
  json_ref_t sprites = json_ref_at_key(root, "sprites");
  i32 frames = json_ref_size(sprites);
  f32 fps = json_ref_as_float(json_ref_at_key(json_ref_at_key(root, "meta"), "fps"), 0.0f);
  if (frames < 1 || frames > UINT16_MAX || !(fps >= 1.0f && fps < UINT16_MAX + 1.0f)) sprites.node = -1;
  return sprites;
}

// Reads the file at `full_path` into `text` from its start, NUL-terminated;
// its length, or -1 when it cannot be read.
static i64 anims_read_text(anims_buffer_t* text, const char* full_path) {
  u32 file = fs_open(full_path, FS_READ);
  if (!file) return -1;
  i64 size = fs_size(file);
  text->size = 0;
  bool read = size >= 0 && size < INT32_MAX && anims_buffer_reserve(text, (u64)size + 1);
  if (read && size > 0 && fs_read(file, text->bytes, (u64)size) != (u64)size) read = false;
  fs_close(file);
  if (!read) return -1;
  text->bytes[size] = '\0';
  return size;
}

// Parses `text` into `doc` (cleared) as json_doc_load_file would: the text's
// room is taken from the document's block while it parses, so a file fits or
// does not fit the block alike.
static bool anims_parse(json_ref_t* doc, const char* text, i64 length) {
  void* room = heap_alloc(doc->doc->heap, (u64)length + 1, 1);
  bool parsed = room && json_doc_parse(doc->doc, text, (i32)length) >= 0;
  heap_free(doc->doc->heap, room);
  return parsed;
}

// The first ANIM_MAX_MARKERS children of a marker list; answers how many.
static u16 anims_marker_nodes(json_ref_t list, i32 nodes[ANIM_MAX_MARKERS]) {
  const json_node_t* node = json_doc_node(list.doc, list.node);
  if (!node || (node->kind != JSON_ARRAY && node->kind != JSON_OBJECT)) return 0;
  u16 count = 0;
  for (i32 child = node->container.first; child != -1 && count < ANIM_MAX_MARKERS;) {
    nodes[count++] = child;
    child = list.doc->nodes[child].next;
  }
  return count;
}

// A marker's name and its frame-local ticks.
static void anims_read_marker_head(json_ref_t marker, char* name, u16* start, u16* end) {
  str_copy(name, json_ref_as_string(json_ref_at_key(marker, "name"), ""), ANIM_NAME_CAPACITY);
  *start = (u16)anims_int(marker, "start");
  *end = (u16)anims_int(marker, "end");
}

// Fills a zeroed frame but for its sprite, which the finish looks up by the
// hash of the whole name (a name cut to fit is still found as written).
static void anims_read_frame(anim_frame_t* frame, u32* sprite_hash, json_ref_t element) {
  const char* sprite = json_ref_as_string(json_ref_at_key(element, "sprite"), "");
  str_copy(frame->sprite_name, sprite, sizeof frame->sprite_name);
  *sprite_hash = sprite_file_name_hash(sprite);
  frame->duration = (u16)anims_int(element, "duration");

  i32 nodes[ANIM_MAX_MARKERS];
  frame->tag_count = anims_marker_nodes(json_ref_at_key(element, "tags"), nodes);
  for (u16 i = 0; i < frame->tag_count; ++i) {
    anim_tag_t* tag = &frame->tags[i];
    anims_read_marker_head({element.doc, nodes[i]}, tag->name, &tag->start, &tag->end);
  }
  frame->anchor_count = anims_marker_nodes(json_ref_at_key(element, "anchors"), nodes);
  for (u16 i = 0; i < frame->anchor_count; ++i) {
    anim_anchor_t* anchor = &frame->anchors[i];
    json_ref_t marker = {element.doc, nodes[i]};
    anims_read_marker_head(marker, anchor->name, &anchor->start, &anchor->end);
    json_ref_t pixel = json_ref_at_key(marker, "pixel");
    anchor->x = anims_int(pixel, "x");
    anchor->y = anims_int(pixel, "y");
  }
  frame->region_count = anims_marker_nodes(json_ref_at_key(element, "regions"), nodes);
  for (u16 i = 0; i < frame->region_count; ++i) {
    anim_region_t* region = &frame->regions[i];
    json_ref_t marker = {element.doc, nodes[i]};
    anims_read_marker_head(marker, region->name, &region->start, &region->end);
    json_ref_t rect = json_ref_at_key(marker, "region");
    region->x = anims_int(rect, "x");
    region->y = anims_int(rect, "y");
    region->w = anims_int(rect, "w");
    region->h = anims_int(rect, "h");
  }
}

// Keeps the animation of `root`, whose frames are `sprites`, behind the
// others; false when the heap has no room for it.
static bool anims_stage(anims_reading_t* reading, const char* file_name, json_ref_t root, json_ref_t sprites) {
  u32 frame_count = (u32)json_ref_size(sprites);
  if (!anims_buffer_reserve(&reading->anims, sizeof(anims_staged_t)) ||
      !anims_buffer_reserve(&reading->frames, (u64)frame_count * sizeof(anim_frame_t)) ||
      !anims_buffer_reserve(&reading->sprite_hashes, (u64)frame_count * sizeof(u32))) {
    return false;
  }
  anims_staged_t* staged = (anims_staged_t*)(reading->anims.bytes + reading->anims.size);
  anim_t* anim = &staged->anim;
  anim->frame_count = (u16)frame_count;

  json_ref_t meta = json_ref_at_key(root, "meta");
  json_ref_t origin = json_ref_at_key(meta, "origin");
  anim->origin_x = anims_int(origin, "x");
  anim->origin_y = anims_int(origin, "y");
  anim->length = anims_int(meta, "total_frames");
  anim->end_action = anims_int(meta, "end_action");
  anim->fps = (u16)anims_int(meta, "fps");
  str_copy(anim->display_name, json_ref_as_string(json_ref_at_key(meta, "name"), ""), sizeof anim->display_name);

  u32 name_length = (u32)(strrchr(file_name, '.') - file_name);
  u32 kept = name_length < ANIM_NAME_CAPACITY - 1 ? name_length : ANIM_NAME_CAPACITY - 1;
  memcpy(anim->name, file_name, kept);
  anim->name[kept] = '\0';
  staged->name_hash = hash_bytes(0, file_name, name_length);

  anim_frame_t* frames = (anim_frame_t*)(reading->frames.bytes + reading->frames.size);
  u32* sprite_hashes = (u32*)(reading->sprite_hashes.bytes + reading->sprite_hashes.size);
  u32 f = 0;
  const json_node_t* list = json_doc_node(sprites.doc, sprites.node);
  for (i32 child = list->container.first; child != -1; child = sprites.doc->nodes[child].next, ++f) {
    anims_read_frame(&frames[f], &sprite_hashes[f], {sprites.doc, child});
  }
  reading->anims.size += sizeof(anims_staged_t);
  reading->frames.size += (u64)frame_count * sizeof(anim_frame_t);
  reading->sprite_hashes.size += (u64)frame_count * sizeof(u32);
  reading->anim_count += 1;
  reading->frame_count += frame_count;
  return true;
}

// Notes a file passed over for the finish's line; a note the heap has no
// room for is dropped.
static void anims_pass_over(anims_reading_t* reading, u8 reason, const char* full_path) {
  u64 length = strlen(full_path);
  if (!anims_buffer_reserve(&reading->passed_over, length + 2)) return;
  u8* note = reading->passed_over.bytes + reading->passed_over.size;
  note[0] = reason;
  memcpy(note + 1, full_path, length + 1);
  reading->passed_over.size += length + 2;
}

// ---- walking the folder --------------------------------------------------------------

// Reads every animation file below `path`, depth first in listing order, each
// parsed once into `doc` (cleared first). Files that do not parse or are no
// animation are noted as passed over.
static void anims_walk(const char* path, json_ref_t* doc, anims_reading_t* reading) {
  u32 listing = fs_list_dir(path);
  if (!listing) return;
  i32 count = fs_list_count(listing);
  for (i32 i = 0; i < count && doc->doc; ++i) {
    const char* full_path = fs_list_path(listing, i);
    if (fs_list_is_dir(listing, i)) {
      anims_walk(full_path, doc, reading);
      continue;
    }
    const char* name = fs_list_name(listing, i);
    if (!anims_is_json_name(name)) continue;
    json_ref_clear(doc);
    if (!doc->doc) continue;
    i64 length = anims_read_text(&reading->text, full_path);
    bool parsed = length >= 0 && anims_parse(doc, (const char*)reading->text.bytes, length);
    json_ref_t sprites = parsed ? anims_sprites_of(*doc) : json_ref_t{doc->doc, -1};
    if (!parsed) {
      anims_pass_over(reading, ANIMS_UNREADABLE, full_path);
    } else if (sprites.node < 0) {
      anims_pass_over(reading, ANIMS_NO_ANIMATION, full_path);
    } else if (!reading->overflow) {
      reading->overflow = !anims_stage(reading, name, *doc, sprites);
    }
  }
  fs_list_free(listing);
}

// ---- the library ----------------------------------------------------------------------

// Enters `hash` with `index`; a name already present is taken over. A hash of
// 0 would read as an empty slot, so such a name is not entered (not findable).
static void anims_enter_name(anim_library_t* library, u32 hash, u32 index) {
  if (hash == 0) return;
  u32 mask = library->table_capacity - 1;
  for (u32 i = 0, slot = hash & mask; i < library->table_capacity; ++i, slot = (slot + 1) & mask) {
    if (library->name_hashes[slot] == hash || library->name_hashes[slot] == 0) {
      library->name_hashes[slot] = hash;
      library->name_indices[slot] = index;
      return;
    }
  }
}

static u64 anims_round8(u64 bytes) { return (bytes + 7) & ~7ull; }

// An empty library sized for the counts, or null.
static anim_library_t* anims_create(u32 anim_count, u32 frame_count) {
  u64 capacity = 1;
  while (capacity < 2ull * anim_count) capacity <<= 1;
  u64 frames_offset = sizeof(anim_library_t) + (u64)anim_count * sizeof(anim_t);
  u64 hashes_offset = frames_offset + anims_round8((u64)frame_count * sizeof(anim_frame_t));
  u64 indices_offset = hashes_offset + anims_round8(capacity * 4);
  u64 size = indices_offset + anims_round8(capacity * 4);
  if (size > (u64)INT32_MAX) return nullptr;

  // Zeroed by the allocator: the frames' marker tables are mostly empty, and
  // pages that no frame fills stay the untouched zero pages of the system.
  u8* block = (u8*)allocator_alloc_zeroed(nullptr, (i32)size, 8);
  if (!block) return nullptr;
  anim_library_t* library = (anim_library_t*)block;
  library->anims = (anim_t*)(block + sizeof(anim_library_t));
  library->frames = (anim_frame_t*)(block + frames_offset);
  library->name_hashes = (u32*)(block + hashes_offset);
  library->name_indices = (u32*)(block + indices_offset);
  library->table_capacity = (u32)capacity;
  library->block_size = (u32)size;
  library->anim_capacity = anim_count;
  library->frame_capacity = frame_count;
  return library;
}

// The library of what the walk kept, in its order, its sprites still null;
// null when no block can be had.
static anim_library_t* anims_build(const anims_reading_t* reading) {
  if (reading->overflow) return nullptr;
  anim_library_t* library = anims_create(reading->anim_count, reading->frame_count);
  if (!library) return nullptr;
  if (reading->frame_count) memcpy(library->frames, reading->frames.bytes, reading->frames.size);
  const anims_staged_t* staged = (const anims_staged_t*)reading->anims.bytes;
  u32 first_frame = 0;
  for (u32 i = 0; i < reading->anim_count; ++i) {
    anim_t* anim = &library->anims[i];
    *anim = staged[i].anim;
    anim->frames = library->frames + first_frame;
    first_frame += anim->frame_count;
    anims_enter_name(library, staged[i].name_hash, i);
  }
  library->anim_count = reading->anim_count;
  library->frame_count = reading->frame_count;
  return library;
}

// Reads the files below `path` into a decoded record; null when the heap has
// no room for the record itself.
static anims_decoded_t* anims_decode_dir(const char* path) {
  anims_decoded_t* decoded = (anims_decoded_t*)allocator_alloc_zeroed(nullptr, sizeof(anims_decoded_t), 8);
  if (!decoded) return nullptr;
  anims_reading_t* reading = &decoded->reading;
  json_ref_t doc = json_ref_create(ANIM_DOC_BLOCK_SIZE);
  if (doc.doc) {
    anims_walk(path, &doc, reading);
    json_ref_destroy(&doc);
  }
  decoded->library = anims_build(reading);
  anims_buffer_free(&reading->text);
  anims_buffer_free(&reading->anims);
  anims_buffer_free(&reading->frames);
  return decoded;
}

anims_decoded_t* anims_decode() { return anims_decode_dir(k_anims_folder); }

void anims_decoded_free(anims_decoded_t* decoded) {
  if (!decoded) return;
  allocator_free(nullptr, decoded->library);
  anims_reading_t* reading = &decoded->reading;
  anims_buffer_free(&reading->text);
  anims_buffer_free(&reading->anims);
  anims_buffer_free(&reading->frames);
  anims_buffer_free(&reading->sprite_hashes);
  anims_buffer_free(&reading->passed_over);
  allocator_free(nullptr, decoded);
}

anim_library_t* anims_finish(anims_decoded_t* decoded) {
  anims_free();
  if (!decoded) return nullptr;
  const anims_buffer_t& notes = decoded->reading.passed_over;
  for (u64 at = 0; at < notes.size;) {
    const char* full_path = (const char*)notes.bytes + at + 1;
    if (notes.bytes[at] == ANIMS_UNREADABLE) {
      LOG_ERROR(g_log_anim, "animation [%s] cannot be read or is no JSON; passed over", full_path);
    } else {
      LOG_ERROR(g_log_anim, "animation [%s] has no frames or no frame rate; passed over", full_path);
    }
    at += strlen(full_path) + 2;
  }
  anim_library_t* library = decoded->library;
  decoded->library = nullptr;
  if (library) {
    const u32* sprite_hashes = (const u32*)decoded->reading.sprite_hashes.bytes;
    for (u32 f = 0; f < library->frame_count; ++f) library->frames[f].sprite = sprite_find_by_name_hash(sprite_hashes[f]);
  }
  anims_decoded_free(decoded);
  s_anims = library;
  return library;
}

void anims_scan_dir(const char* path, u32* anim_count, u32* frame_count) {
  anims_decoded_t* decoded = anims_decode_dir(path);
  if (!decoded) return;
  *anim_count += decoded->reading.anim_count;
  *frame_count += decoded->reading.frame_count;
  anims_decoded_free(decoded);
}

anim_library_t* anims_init() { return anims_finish(anims_decode()); }

void anims_free() {
  allocator_free(nullptr, s_anims);
  s_anims = nullptr;
}

anim_library_t* anims_library() { return s_anims; }

i32 anim_find(const char* name) {
  if (!s_anims || !name) return -1;
  u32 hash = hash_bytes(0, name, (u32)strlen(name));
  if (hash == 0) return -1;
  u32 mask = s_anims->table_capacity - 1;
  for (u32 i = 0, slot = hash & mask; i < s_anims->table_capacity; ++i, slot = (slot + 1) & mask) {
    if (s_anims->name_hashes[slot] == hash) return (i32)s_anims->name_indices[slot];
    if (s_anims->name_hashes[slot] == 0) return -1;
  }
  return -1;
}

// ---- queries by time ---------------------------------------------------------------------

static const anim_t* anim_at(i32 anim) {
  if (!s_anims || anim < 0 || (u32)anim >= s_anims->anim_count) return nullptr;
  return &s_anims->anims[anim];
}

// The frame showing at caller tick `t` and the own tick within it, or null at
// or past the length or past the last frame.
static const anim_frame_t* anim_frame_at(i32 anim, i64 t, i64* local) {
  const anim_t* a = anim_at(anim);
  if (!a) return nullptr;
  i64 own = t;
  if (a->fps != ANIM_NATIVE_FPS) {
    f64 scaled = (f64)t * a->fps / 60.0;
    if (scaled >= (f64)a->length) return nullptr;
    // Below INT32_MIN every tick lands before frame 0's markers alike; the
    // clamp keeps the conversion defined.
    own = scaled < (f64)INT32_MIN ? INT32_MIN : (i64)scaled;
  }
  if (own >= a->length) return nullptr;
  i64 start = 0;
  for (u16 f = 0; f < a->frame_count; ++f) {
    i64 end = start + a->frames[f].duration;
    if (end > own) {
      *local = own - start;
      return &a->frames[f];
    }
    start = end;
  }
  return nullptr;
}

template <typename marker_t>
static bool anim_marker_active(const marker_t& marker, i64 local) {
  return marker.start <= local && local <= marker.end;
}

template <typename marker_t>
static u16 anim_active_count(const marker_t* markers, u16 count, i64 local) {
  u16 active = 0;
  for (u16 i = 0; i < count; ++i) active += anim_marker_active(markers[i], local);
  return active;
}

// The n-th marker active at `local`, or null.
template <typename marker_t>
static const marker_t* anim_active_marker(const marker_t* markers, u16 count, i64 local, i32 n) {
  for (u16 i = 0; i < count; ++i) {
    if (anim_marker_active(markers[i], local) && n-- == 0) return &markers[i];
  }
  return nullptr;
}

i64 anim_get_length(i32 anim) {
  const anim_t* a = anim_at(anim);
  if (!a) return 0;
  if (a->fps == ANIM_NATIVE_FPS) return a->length;
  return (i64)(60.0 / a->fps * a->length);
}

sprite_t* anim_get_sprite(i32 anim, i64 t) {
  i64 local;
  const anim_frame_t* frame = anim_frame_at(anim, t, &local);
  return frame ? frame->sprite : nullptr;
}

i32 anim_get_frame_start(i32 anim, i32 n) {
  const anim_t* a = anim_at(anim);
  if (!a) return -1;
  if (n <= 0) return 0;
  if (n >= a->frame_count) return -1;
  i32 start = 0;
  for (i32 f = 0; f < n; ++f) start += a->frames[f].duration;
  return start;
}

u16 anim_count_markers(i32 anim, i64 t, i32 kind) {
  i64 local;
  const anim_frame_t* frame = anim_frame_at(anim, t, &local);
  if (!frame) return 0;
  switch (kind) {
    case ANIM_MARKER_TAG: return anim_active_count(frame->tags, frame->tag_count, local);
    case ANIM_MARKER_ANCHOR: return anim_active_count(frame->anchors, frame->anchor_count, local);
    case ANIM_MARKER_REGION: return anim_active_count(frame->regions, frame->region_count, local);
    default: return 0;
  }
}

u16 anim_count_regions(i32 anim, i64 t) { return anim_count_markers(anim, t, ANIM_MARKER_REGION); }

const anim_tag_t* anim_get_tag(i32 anim, i64 t, i32 n) {
  i64 local;
  const anim_frame_t* frame = anim_frame_at(anim, t, &local);
  return frame ? anim_active_marker(frame->tags, frame->tag_count, local, n) : nullptr;
}

const anim_anchor_t* anim_get_anchor(i32 anim, i64 t, i32 n) {
  i64 local;
  const anim_frame_t* frame = anim_frame_at(anim, t, &local);
  return frame ? anim_active_marker(frame->anchors, frame->anchor_count, local, n) : nullptr;
}

const anim_region_t* anim_get_region(i32 anim, i64 t, i32 n) {
  i64 local;
  const anim_frame_t* frame = anim_frame_at(anim, t, &local);
  return frame ? anim_active_marker(frame->regions, frame->region_count, local, n) : nullptr;
}

static u64 anim_pack_point(i32 x, i32 y) { return (u64)(u32)x | (u64)(u32)y << 32; }

u64 anim_get_anchor_pos(i32 anim, i64 t, i32 n) {
  const anim_anchor_t* anchor = anim_get_anchor(anim, t, n);
  return anchor ? anim_pack_point(anchor->x, anchor->y) : 0;
}

u64 anim_find_anchor(i32 anim, i64 t, const char* name) {
  i64 local;
  const anim_frame_t* frame = anim_frame_at(anim, t, &local);
  if (!frame || !name) return 0;
  for (u16 i = 0; i < frame->anchor_count; ++i) {
    const anim_anchor_t& anchor = frame->anchors[i];
    if (anim_marker_active(anchor, local) && strcmp(anchor.name, name) == 0) return anim_pack_point(anchor.x, anchor.y);
  }
  return 0;
}

i32* anim_find_region(i32 out[4], i32 anim, i64 t, i32 n) {
  const anim_region_t* region = anim_get_region(anim, t, n);
  out[0] = region ? region->x : 0;
  out[1] = region ? region->y : 0;
  out[2] = region ? region->w : 0;
  out[3] = region ? region->h : 0;
  return out;
}

i32 anim_find_tag(i32 anim, const char* name) {
  if (!name) return -1;
  i64 length = anim_get_length(anim);
  for (i64 t = 0; t < length && t <= INT32_MAX; ++t) {
    i64 local;
    const anim_frame_t* frame = anim_frame_at(anim, t, &local);
    // Own ticks only grow with t: once past the last frame, every later tick is too.
    if (!frame) break;
    for (u16 i = 0; i < frame->tag_count; ++i) {
      if (anim_marker_active(frame->tags[i], local) && strcmp(frame->tags[i].name, name) == 0) return (i32)t;
    }
  }
  return -1;
}
