/* Two-level segregated-fit heap on a caller-supplied block.
 *
 * Layout of the block (every address 16-aligned):
 *
 *     [control record][block][block]...[block][end marker]
 *
 * Each block starts with a 16-byte header: a pointer to the physically
 * previous block (meaningful only while that block is free) and the block's
 * size, which counts the header and is a multiple of 16, with two flags in its
 * low bits (this block free, previous block free). A free block keeps its two
 * free-list links in its payload, so the smallest block is 32 bytes. The end
 * marker is a header of size 0 that is never free, so merging stops there
 * without a bounds check; the first block is never marked "previous free".
 *
 * Free blocks are never adjacent: freeing merges with both neighbours at once.
 *
 * Size classes: blocks under 256 bytes sit in first level 0, one list per
 * 16-byte step; above that, first level i covers [2^(i+7), 2^(i+8)) in 16
 * equal steps. The control record holds only as many first levels as the
 * block's size needs, which keeps it small enough for a heap of 1025 bytes.
 * A request is rounded up to the next step boundary before the bit-scan
 * search, so any block found fits without walking a list.
 *
 * Quick bins: a freed block of at most 272 bytes with no free neighbour goes
 * on a short last-in first-out list of its exact size instead (while that
 * list holds fewer than 32), still marked used so nothing merges with it, and
 * a request of that size takes it straight back. The bins are emptied into the free lists, with
 * every merge, before a request is refused, before the largest free block is
 * measured and when the last live block is freed, so they never make a
 * request fail that would fit.
 */
#include "mspace.h"

#include <assert.h>
#include <stdint.h>

enum {
  MSPACE_ALIGN = 16,
  MSPACE_HEADER = 16,
  MSPACE_MIN_BLOCK = 32,
  MSPACE_SL_LOG2 = 4,
  MSPACE_SL_COUNT = 1 << MSPACE_SL_LOG2,
  MSPACE_SMALL_LOG2 = 8, /* log2(SL_COUNT * ALIGN): the first size outside level 0 */
  MSPACE_SMALL_LIMIT = 1 << MSPACE_SMALL_LOG2,
  MSPACE_MIN_CAPACITY = 1025,
  MSPACE_QUICK_LIMIT = 272, /* largest block size kept in a quick bin */
  MSPACE_QUICK_BINS = (MSPACE_QUICK_LIMIT - MSPACE_MIN_BLOCK) / MSPACE_ALIGN + 1,
  MSPACE_QUICK_DEPTH = 32,
};

#define MSPACE_FLAG_FREE ((size_t)1)
#define MSPACE_FLAG_PREV_FREE ((size_t)2)
#define MSPACE_FLAGS ((size_t)(MSPACE_ALIGN - 1))

typedef struct mspace_block_t {
  struct mspace_block_t* prev_phys; /* valid only while the previous block is free */
  size_t size_flags;
  /* Payload; while the block is free it starts with the list links. */
  struct mspace_block_t* next_free;
  struct mspace_block_t* prev_free;
} mspace_block_t;

typedef struct mspace_level_t {
  uint32_t sl_bitmap; /* bit s set: heads[s] is not empty */
  mspace_block_t* heads[MSPACE_SL_COUNT];
} mspace_level_t;

typedef struct mspace_control_t {
  size_t used;          /* payload bytes of the blocks handed out */
  mspace_block_t* quick[MSPACE_QUICK_BINS]; /* bin i: blocks of 32 + 16 i bytes, linked by next_free */
  unsigned char quick_count[MSPACE_QUICK_BINS];
  unsigned quick_held;  /* blocks in all bins */
  size_t largest_block; /* size of the initial block: nothing larger ever exists */
  uint64_t fl_bitmap;   /* bit f set: levels[f] has a non-empty list */
  unsigned fl_count;
  mspace_level_t levels[]; /* fl_count entries */
} mspace_control_t;

/* ---- Bits and size classes ---------------------------------------------- */

static unsigned mspace_msb(size_t x) { return 63u - (unsigned)__builtin_clzll((unsigned long long)x); }
static unsigned mspace_ctz32(uint32_t x) { return (unsigned)__builtin_ctz(x); }
static unsigned mspace_ctz64(uint64_t x) { return (unsigned)__builtin_ctzll(x); }
static uintptr_t mspace_align_up(uintptr_t x, uintptr_t alignment) { return (x + alignment - 1) & ~(alignment - 1); }

static void mspace_mapping(size_t size, unsigned* fl, unsigned* sl) {
  if (size < MSPACE_SMALL_LIMIT) {
    *fl = 0;
    *sl = (unsigned)(size / MSPACE_ALIGN);
  } else {
    unsigned m = mspace_msb(size);
    *fl = m - (MSPACE_SMALL_LOG2 - 1);
    *sl = (unsigned)(size >> (m - MSPACE_SL_LOG2)) & (MSPACE_SL_COUNT - 1);
  }
}

/* The class whose every block holds at least `size` bytes. */
static void mspace_mapping_search(size_t size, unsigned* fl, unsigned* sl) {
  if (size >= MSPACE_SMALL_LIMIT) size += ((size_t)1 << (mspace_msb(size) - MSPACE_SL_LOG2)) - 1;
  mspace_mapping(size, fl, sl);
}

/* ---- Blocks ------------------------------------------------------------- */

static size_t block_size(const mspace_block_t* b) { return b->size_flags & ~MSPACE_FLAGS; }
static int block_is_free(const mspace_block_t* b) { return (b->size_flags & MSPACE_FLAG_FREE) != 0; }
static int block_prev_is_free(const mspace_block_t* b) { return (b->size_flags & MSPACE_FLAG_PREV_FREE) != 0; }
static mspace_block_t* block_next(mspace_block_t* b) { return (mspace_block_t*)((char*)b + block_size(b)); }
static void* block_payload(mspace_block_t* b) { return (char*)b + MSPACE_HEADER; }
static mspace_block_t* block_of_payload(void* p) { return (mspace_block_t*)((char*)p - MSPACE_HEADER); }

static void block_set_size(mspace_block_t* b, size_t size) { b->size_flags = size | (b->size_flags & MSPACE_FLAGS); }

/* Marks `b` free and tells its successor. */
static void block_mark_free(mspace_block_t* b) {
  mspace_block_t* next = block_next(b);
  b->size_flags |= MSPACE_FLAG_FREE;
  next->size_flags |= MSPACE_FLAG_PREV_FREE;
  next->prev_phys = b;
}

static void block_mark_used(mspace_block_t* b) {
  b->size_flags &= ~MSPACE_FLAG_FREE;
  block_next(b)->size_flags &= ~MSPACE_FLAG_PREV_FREE;
}

/* ---- Free lists --------------------------------------------------------- */

static void list_insert(mspace_control_t* c, mspace_block_t* b) {
  unsigned fl, sl;
  mspace_mapping(block_size(b), &fl, &sl);
  mspace_level_t* level = &c->levels[fl];
  mspace_block_t* head = level->heads[sl];
  b->next_free = head;
  b->prev_free = NULL;
  if (head) head->prev_free = b;
  level->heads[sl] = b;
  level->sl_bitmap |= 1u << sl;
  c->fl_bitmap |= (uint64_t)1 << fl;
}

static void list_remove(mspace_control_t* c, mspace_block_t* b) {
  unsigned fl, sl;
  mspace_mapping(block_size(b), &fl, &sl);
  mspace_level_t* level = &c->levels[fl];
  if (b->next_free) b->next_free->prev_free = b->prev_free;
  if (b->prev_free) {
    b->prev_free->next_free = b->next_free;
  } else {
    level->heads[sl] = b->next_free;
    if (!b->next_free) {
      level->sl_bitmap &= ~(1u << sl);
      if (!level->sl_bitmap) c->fl_bitmap &= ~((uint64_t)1 << fl);
    }
  }
}

/* A free block of at least `size` bytes, taken off its list, or null. */
static mspace_block_t* list_take_fit(mspace_control_t* c, size_t size) {
  unsigned fl, sl;
  mspace_mapping_search(size, &fl, &sl);
  mspace_block_t* b = NULL;
  if (fl < c->fl_count) {
    uint32_t sl_map = c->levels[fl].sl_bitmap & (~0u << sl);
    if (!sl_map) {
      uint64_t fl_map = c->fl_bitmap & (~(uint64_t)0 << (fl + 1));
      if (fl_map) {
        fl = mspace_ctz64(fl_map);
        sl_map = c->levels[fl].sl_bitmap;
      }
    }
    if (sl_map) b = c->levels[fl].heads[mspace_ctz32(sl_map)];
  }
  if (!b) {
    /* Nothing in the rounded-up classes; the head of the request's own class
     * may still be large enough (it always is for the largest possible request). */
    mspace_mapping(size, &fl, &sl);
    if (fl < c->fl_count) b = c->levels[fl].heads[sl];
    if (b && block_size(b) < size) b = NULL;
  }
  if (b) list_remove(c, b);
  return b;
}

/* ---- Allocation --------------------------------------------------------- */

static void quick_drain(mspace_control_t* c);

/* Turns the free block `b`, already off its list, into a used block of `size`
 * bytes, returning the tail to the free lists when it can stand alone. */
static void* block_use(mspace_control_t* c, mspace_block_t* b, size_t size) {
  size_t total = block_size(b);
  if (total - size >= MSPACE_MIN_BLOCK) {
    mspace_block_t* rest = (mspace_block_t*)((char*)b + size);
    block_set_size(b, size);
    rest->size_flags = total - size; /* the previous block (b) is about to be used */
    block_mark_free(rest);
    list_insert(c, rest);
  }
  block_mark_used(b);
  c->used += block_size(b) - MSPACE_HEADER;
  return block_payload(b);
}

/* The block size for a request of `bytes`, or 0 when no block can be that large. */
static size_t block_size_for(const mspace_control_t* c, size_t bytes) {
  if (bytes > c->largest_block) return 0;
  size_t size = mspace_align_up(bytes + MSPACE_HEADER, MSPACE_ALIGN);
  return size < MSPACE_MIN_BLOCK ? MSPACE_MIN_BLOCK : size;
}

mspace create_mspace_with_base(void* base, size_t capacity, int locked) {
  (void)locked;
  if (!base || capacity < MSPACE_MIN_CAPACITY) return NULL;
  uintptr_t start = (uintptr_t)base;
  if (capacity > UINTPTR_MAX - start) return NULL;
  uintptr_t end = (start + capacity) & ~(uintptr_t)(MSPACE_ALIGN - 1);
  start = mspace_align_up(start, MSPACE_ALIGN);

  unsigned fl_top, sl_top;
  mspace_mapping(capacity, &fl_top, &sl_top);
  unsigned fl_count = fl_top + 1;
  size_t control_size = sizeof(mspace_control_t) + fl_count * sizeof(mspace_level_t);
  control_size = mspace_align_up(control_size, MSPACE_ALIGN);
  if (end - start < control_size + MSPACE_MIN_BLOCK + MSPACE_HEADER) return NULL;

  mspace_control_t* c = (mspace_control_t*)start;
  c->used = 0;
  for (unsigned i = 0; i < MSPACE_QUICK_BINS; ++i) {
    c->quick[i] = NULL;
    c->quick_count[i] = 0;
  }
  c->quick_held = 0;
  c->fl_bitmap = 0;
  c->fl_count = fl_count;
  for (unsigned f = 0; f < fl_count; ++f) {
    c->levels[f].sl_bitmap = 0;
    for (unsigned s = 0; s < MSPACE_SL_COUNT; ++s) c->levels[f].heads[s] = NULL;
  }

  mspace_block_t* first = (mspace_block_t*)(start + control_size);
  mspace_block_t* marker = (mspace_block_t*)(end - MSPACE_HEADER);
  first->prev_phys = NULL;
  first->size_flags = (size_t)((uintptr_t)marker - (uintptr_t)first);
  marker->size_flags = 0;
  block_mark_free(first);
  list_insert(c, first);
  c->largest_block = block_size(first);
  return c;
}

size_t destroy_mspace(mspace msp) {
  (void)msp;
  return 0;
}

void* mspace_malloc(mspace msp, size_t bytes) {
  mspace_control_t* c = (mspace_control_t*)msp;
  size_t size = block_size_for(c, bytes);
  if (!size) return NULL;
  if (size <= MSPACE_QUICK_LIMIT) {
    unsigned i = (unsigned)(size - MSPACE_MIN_BLOCK) / MSPACE_ALIGN;
    mspace_block_t* b = c->quick[i];
    if (b) {
      c->quick[i] = b->next_free;
      c->quick_count[i]--;
      c->quick_held--;
      c->used += size - MSPACE_HEADER;
      return block_payload(b);
    }
  }
  mspace_block_t* b = list_take_fit(c, size);
  if (!b && c->quick_held) {
    quick_drain(c);
    b = list_take_fit(c, size);
  }
  return b ? block_use(c, b, size) : NULL;
}

void* mspace_memalign(mspace msp, size_t alignment, size_t bytes) {
  mspace_control_t* c = (mspace_control_t*)msp;
  if (alignment <= MSPACE_ALIGN) return mspace_malloc(msp, bytes);
  if (alignment > c->largest_block) return NULL;
  if (alignment & (alignment - 1)) alignment = (size_t)1 << (mspace_msb(alignment) + 1); /* next power of two */
  size_t size = block_size_for(c, bytes);
  if (!size) return NULL;

  /* Room for the block plus the worst gap before an aligned payload; a gap
   * must be able to stand alone as a free block. */
  mspace_block_t* b = list_take_fit(c, size + alignment + MSPACE_MIN_BLOCK);
  if (!b && c->quick_held) {
    quick_drain(c);
    b = list_take_fit(c, size + alignment + MSPACE_MIN_BLOCK);
  }
  if (!b) return NULL;
  uintptr_t payload = (uintptr_t)block_payload(b);
  uintptr_t aligned = mspace_align_up(payload, alignment);
  if (aligned != payload && aligned - payload < MSPACE_MIN_BLOCK) {
    aligned = mspace_align_up(payload + MSPACE_MIN_BLOCK, alignment);
  }
  size_t gap = (size_t)(aligned - payload);
  if (gap) {
    /* The gap becomes a free block of its own. Its predecessor is in use,
     * since `b` was free and free blocks are never adjacent. */
    mspace_block_t* rest = (mspace_block_t*)((char*)b + gap);
    rest->size_flags = block_size(b) - gap;
    b->size_flags = gap; /* clears "previous free", which did not hold anyway */
    block_mark_free(b);
    list_insert(c, b);
    b = rest;
  }
  return block_use(c, b, size);
}

/* Returns the used block `b` to the free lists, merged with free neighbours. */
static void block_release(mspace_control_t* c, mspace_block_t* b) {

  mspace_block_t* next = block_next(b);
  if (block_is_free(next)) {
    list_remove(c, next);
    block_set_size(b, block_size(b) + block_size(next));
  }
  if (block_prev_is_free(b)) {
    mspace_block_t* prev = b->prev_phys;
    list_remove(c, prev);
    block_set_size(prev, block_size(prev) + block_size(b));
    b = prev;
  }
  block_mark_free(b);
  list_insert(c, b);
}

/* Empties every quick bin into the free lists. */
static void quick_drain(mspace_control_t* c) {
  if (!c->quick_held) return;
  for (unsigned i = 0; i < MSPACE_QUICK_BINS; ++i) {
    mspace_block_t* b = c->quick[i];
    while (b) {
      mspace_block_t* next = b->next_free;
      block_release(c, b);
      b = next;
    }
    c->quick[i] = NULL;
    c->quick_count[i] = 0;
  }
  c->quick_held = 0;
}

void mspace_free(mspace msp, void* mem) {
  if (!mem) return;
  mspace_control_t* c = (mspace_control_t*)msp;
  mspace_block_t* b = block_of_payload(mem);
  assert(!block_is_free(b) && "block freed twice");
  size_t size = block_size(b);
  c->used -= size - MSPACE_HEADER;
  /* Only a block with no free neighbour waits in a bin: it would not merge now anyway. */
  if (size <= MSPACE_QUICK_LIMIT && !block_prev_is_free(b) && !block_is_free(block_next(b))) {
    unsigned i = (unsigned)(size - MSPACE_MIN_BLOCK) / MSPACE_ALIGN;
    if (c->quick_count[i] < MSPACE_QUICK_DEPTH) {
      b->next_free = c->quick[i];
      c->quick[i] = b;
      c->quick_count[i]++;
      c->quick_held++;
      if (c->used == 0) quick_drain(c);  /* an empty heap is one free block again */
      return;
    }
  }
  block_release(c, b);
}

void mspace_shrink(mspace msp, void* mem, size_t bytes) {
  if (!mem) return;
  mspace_control_t* c = (mspace_control_t*)msp;
  mspace_block_t* b = block_of_payload(mem);
  size_t size = block_size_for(c, bytes);
  size_t total = block_size(b);
  if (!size || total < size || total - size < MSPACE_MIN_BLOCK) return;

  /* The tail becomes a free block, merged with a free successor. */
  mspace_block_t* rest = (mspace_block_t*)((char*)b + size);
  mspace_block_t* next = block_next(b);
  size_t rest_size = total - size;
  if (block_is_free(next)) {
    list_remove(c, next);
    rest_size += block_size(next);
  }
  block_set_size(b, size);
  rest->size_flags = rest_size; /* its predecessor (b) is in use */
  block_mark_free(rest);
  list_insert(c, rest);
  c->used -= total - size;
}

size_t mspace_largest_free(mspace msp) {
  /* The head of the highest non-empty class: a request of its size rounds
   * past every class and falls back to that head, which it fits. */
  mspace_control_t* c = (mspace_control_t*)msp;
  quick_drain(c);
  if (!c->fl_bitmap) return 0;
  const mspace_level_t* level = &c->levels[mspace_msb((size_t)c->fl_bitmap)];
  return block_size(level->heads[mspace_msb(level->sl_bitmap)]) - MSPACE_HEADER;
}

size_t mspace_used(mspace msp) { return ((mspace_control_t*)msp)->used; }
