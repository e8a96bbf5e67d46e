// Sprite animations: the library read from the JSON files under "anims", and
// the queries that answer what an animation shows at a given tick.
//
// Each file is one animation: frames that each show a sprite for a number of
// the animation's own ticks and may carry tags (time markers), anchors
// (points) and regions (rectangles) active over part of the frame.
// anims_init reads and parses every file once into one immutable block, the
// library, kept as a single global. There is no playback state here: a caller
// keeps (animation index, ticks at 60 per second since it started) and asks.
//
//     anims_init();                        // after the sprite banks are loaded
//     // or read on another thread ahead, and finished once the banks are in:
//     anims_decoded_t* read = anims_decode();  // any thread
//     anims_finish(read);                      // the thread that uses the library
//     i32 run = anim_find("hero_run");
//     const sprite_t* s = anim_get_sprite(run, ticks);
//     if (ticks >= anim_get_length(run)) ...the caller's end action...
//     u64 hand = anim_find_anchor(run, ticks, "hand");  // x low, y high
//
// Each animation runs at its own fps; a query turns the caller's tick t into
// the own tick t' = t x fps / 60 (double precision, truncated toward zero).
// The frame showing at t' is the first whose cumulative end passes t'; a
// marker is active when it belongs to that frame and start <= local tick <= end.
//
// A file is an animation when its root has a "sprites" array (or object) with
// at least one element and its meta "fps" is 1 to 65535; any other ".json"
// file is passed over, so an animation without a rate is never divided by.
// Names of 64 bytes or more (file, display, sprite and marker names) keep
// their first 63; a frame keeps its first ANIM_MAX_MARKERS markers of each kind. The name table is keyed by the
// hash of the whole file name. Sprite pointers refer to the renderer's sprite
// banks, which must stay loaded while the library is used. A file passed over
// (no JSON, or no animation) logs one line naming it on the "anim" channel,
// in walk order, when the library is finished.
#pragma once

#include "core/types.h"

struct sprite_t;
struct anims_decoded_t;

enum : u32 {
  ANIM_NAME_CAPACITY = 64,  // bytes of every name, the NUL included
  ANIM_MAX_MARKERS = 16,    // of each kind per frame
  ANIM_NATIVE_FPS = 60,     // the callers' tick rate
  ANIM_DOC_BLOCK_SIZE = 512 * 1024,  // the JSON document each file is read into
};

// Marker kinds of anim_count_markers.
enum : i32 {
  ANIM_MARKER_TAG = 0,
  ANIM_MARKER_ANCHOR = 1,
  ANIM_MARKER_REGION = 2,
};

// Marker ticks are within their frame, both ends inclusive.
struct anim_tag_t {
  char name[ANIM_NAME_CAPACITY];
  u16 start;
  u16 end;
};

struct anim_anchor_t {
  char name[ANIM_NAME_CAPACITY];
  i32 x, y;
  u16 start;
  u16 end;
};

struct anim_region_t {
  char name[ANIM_NAME_CAPACITY];
  i32 x, y, w, h;
  u16 start;
  u16 end;
};

struct anim_frame_t {
  char sprite_name[ANIM_NAME_CAPACITY];
  anim_region_t regions[ANIM_MAX_MARKERS];
  anim_anchor_t anchors[ANIM_MAX_MARKERS];
  anim_tag_t tags[ANIM_MAX_MARKERS];
  sprite_t* sprite;  // null when no bank holds the name
  u16 tag_count;
  u16 anchor_count;
  u16 region_count;
  u16 duration;  // own ticks
};

struct anim_t {
  anim_frame_t* frames;  // consecutive in the library
  char name[ANIM_NAME_CAPACITY];  // the file name without folder and extension
  char display_name[ANIM_NAME_CAPACITY];  // meta "name"
  i32 origin_x, origin_y;
  i32 length;      // meta "total_frames", in own ticks
  i32 end_action;  // meta "end_action", the callers' to interpret
  u16 fps;
  u16 frame_count;
};

// One block from the runtime heap: this header, the animations, the frames,
// then the name table (capacity hashes, then capacity indices), each array
// starting on an 8-byte boundary.
struct anim_library_t {
  anim_t* anims;
  anim_frame_t* frames;
  u32* name_hashes;  // 0 = empty slot
  u32* name_indices;
  u32 anim_count;
  u32 frame_count;
  u32 table_capacity;  // the smallest power of two at least twice anim_capacity
  u32 block_size;
  u32 anim_capacity;   // what the block was sized for; loading never passes them
  u32 frame_capacity;
};

// ---- the library ------------------------------------------------------------------

// Builds a new library from "anims" (freeing the previous one) and keeps it as
// the global one; null, with no library kept, when the block cannot be had.
// The same as anims_finish(anims_decode()).
anim_library_t* anims_init();

// The reading half: lists, reads and parses every file under "anims" and lays
// out the library but for its sprites. It touches neither the global library,
// the sprite banks nor the log, so any thread may run it; null when the heap
// has no room for the record.
anims_decoded_t* anims_decode();

// The finishing half, on the thread that uses the library: frees the previous
// library, logs the files passed over, looks every frame's sprite up in the
// banks loaded now and keeps the library as the global one. Takes `decoded`
// (null gives null and no library); answers as anims_init.
anim_library_t* anims_finish(anims_decoded_t* decoded);

// Gives up a decoded record that will not be finished (null does nothing).
void anims_decoded_free(anims_decoded_t* decoded);

// Frees the global library; the queries then answer as for a missing animation.
void anims_free();

// The global library, or null.
anim_library_t* anims_library();

// The walk of anims_decode over `path`, recursive and depth first in listing
// order, for its counts alone: adds the animations and frames found below
// `path` to the counts; nothing is logged or kept.
void anims_scan_dir(const char* path, u32* anim_count, u32* frame_count);

// ---- queries ------------------------------------------------------------------------
//
// `anim` is an index from anim_find; every query answers as for a missing
// animation (null, 0, -1) for -1 or another index outside the library.

// The index of the animation loaded from "<name>.json", -1 when absent. Of
// two files of one name the later in listing order wins.
i32 anim_find(const char* name);

// The length in ticks at 60 per second: 60 / fps x length, truncated.
i64 anim_get_length(i32 anim);

// The sprite showing at `t`; null at or past the length or past the last frame.
sprite_t* anim_get_sprite(i32 anim, i64 t);

// Where frame n starts in own ticks: 0 for n <= 0, -1 when n is not below the frame count.
i32 anim_get_frame_start(i32 anim, i32 n);

// The number of markers of `kind` active at `t`; 0 for another kind, at or
// past the length or past the last frame.
u16 anim_count_markers(i32 anim, i64 t, i32 kind);
u16 anim_count_regions(i32 anim, i64 t);

// The n-th (from 0, in stored order) marker of that kind active at `t`, or null.
const anim_tag_t* anim_get_tag(i32 anim, i64 t, i32 n);
const anim_anchor_t* anim_get_anchor(i32 anim, i64 t, i32 n);
const anim_region_t* anim_get_region(i32 anim, i64 t, i32 n);

// The n-th active anchor's point, x in the low 32 bits and y in the high; 0 when none.
u64 anim_get_anchor_pos(i32 anim, i64 t, i32 n);

// The point of the first anchor active at `t` named exactly `name`, packed as
// above; 0 when none.
u64 anim_find_anchor(i32 anim, i64 t, const char* name);

// Fills out with the n-th active region's x, y, w, h (all 0 when none) and returns it.
i32* anim_find_region(i32 out[4], i32 anim, i64 t, i32 n);

// The first tick (60 per second) below the length at which a tag named `name`
// is active, or -1. Steps through the ticks of the animation, stopping at the
// end of its last frame.
i32 anim_find_tag(i32 anim, const char* name);
