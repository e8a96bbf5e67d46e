// Render lists: creation, pushing and the radix sort of their keys.
#include "render2d/render_list.h"

#include <string.h>

#include <algorithm>

namespace {
u32 header_size() { return (u32)((sizeof(render_list_t) + 7) & ~(size_t)7); }
}  // namespace

render_list_t* render_list_create(u32 key_capacity, u32 data_capacity, allocator_t* allocator) {
  allocator = allocator_or_default(allocator);
  u64 size = (u64)header_size() + 16ull * key_capacity + data_capacity;
  if (size > 0x7FFFFFFF) {
    LOG_ERROR(g_log_render2d, "render list of %u commands and %u bytes is too large", key_capacity, data_capacity);
    return nullptr;
  }
  u8* block = (u8*)allocator_alloc(allocator, (i32)size, 8);
  if (!block) return nullptr;
  render_list_t* list = (render_list_t*)block;
  memset(list, 0, sizeof *list);
  list->key_capacity = key_capacity;
  list->data_capacity = data_capacity;
  list->sort_mode = RENDER_SORT_ASCENDING;
  list->keys = (u64*)(block + header_size());
  list->scratch = list->keys + key_capacity;
  list->data = block + header_size() + 16ull * key_capacity;
  list->allocator = allocator;
  return list;
}

void render_list_destroy(render_list_t* list) {
  if (list) allocator_free(list->allocator, list);
}

// The refusal of a push that does not fit: counted, and logged for the first
// after a clear.
void* render_list_refuse(render_list_t* list, u32 size) {
  if (list->refused++ == 0) {
    LOG_ERROR(g_log_render2d, "render list full: %u of %u commands, %u + %u of %u bytes", list->count,
              list->key_capacity, list->data_used, size, list->data_capacity);
  }
  return nullptr;
}

namespace {

// Stable LSD radix sort of keys[0 .. n) on DIGITS digits of BITS bits of
// (key >> shift), each digit xored with `flip`, using `scratch` (n words);
// the sorted keys end in whichever of the two the last pass wrote.
// One read of the keys counts every digit; a digit that all keys share would
// move nothing, so its pass is skipped.
template <u32 BITS, u32 DIGITS>
u64* radix_sort(u64* keys, u64* scratch, u32 n, u32 shift, u32 flip) {
  constexpr u32 RADIX = 1u << BITS, MASK = RADIX - 1;
  u32 counters[DIGITS][RADIX] = {};
  for (u32 i = 0; i < n; ++i) {
    const u64 k = keys[i] >> shift;
    for (u32 d = 0; d < DIGITS; ++d) ++counters[d][((k >> (BITS * d)) & MASK) ^ flip];
  }
  u64* source = keys;
  u64* target = scratch;
  for (u32 d = 0; d < DIGITS; ++d) {
    u32* c = counters[d];
    const u32 digit_shift = shift + BITS * d;
    if (c[((source[0] >> digit_shift) & MASK) ^ flip] == n) continue;
    for (u32 v = 1; v < RADIX; ++v) c[v] += c[v - 1];
    // Backwards into decremented run ends: equal digits keep their order.
    // Draw lists come in long runs of one digit, so the current digit's end
    // stays in a register until the digit changes, rather than every key
    // waiting on the previous key's store to the same counter.
    u32 run = ((source[n - 1] >> digit_shift) & MASK) ^ flip;
    u32 end = c[run];
    for (u32 i = n; i-- > 0;) {
      const u32 digit = ((source[i] >> digit_shift) & MASK) ^ flip;
      if (digit != run) {
        c[run] = end;
        run = digit;
        end = c[digit];
      }
      target[--end] = source[i];
    }
    u64* t = source;
    source = target;
    target = t;
  }
  return source;
}

// Pushed keys whose upper 44 bits take at most RANK_CAPACITY values: a
// frame's draws share their depths, materials and textures (the busiest
// brawler frame's 44,000 commands take about 1,400 values). Each key's
// value gets a small id (a hash table, looked up again only where the value
// changes from the key before), the distinct values are sorted, and one
// stable pass puts every key after the keys of all smaller values: two
// passes over the keys where the radix sort of the 44 bits takes a count
// and four moves. The ranking pass also checks that the offsets rise, so
// that the keys, which have left the caches since they were pushed, are read
// once for both. It writes each key with its id in place of its value into
// `scratch`, in order; the placing pass reads them back in order and writes
// each key to its place in `keys`, whose lines the ranking has just brought
// in: scattered stores into cold memory would wait on every line. The keys
// are then sorted in place (RANK_SORTED); otherwise they are untouched, and
// the result says whether the values were too many or the keys are not in
// pushed order. The table, values and counts take 56 KiB of stack.
enum : u32 { RANK_CAPACITY = 2048, RANK_ID_BITS = 11, RANK_SLOTS = 2 * RANK_CAPACITY };
static_assert(RANK_CAPACITY <= 1u << RANK_ID_BITS, "an id for every value");

enum rank_result_t : u32 { RANK_SORTED, RANK_TOO_MANY_VALUES, RANK_NOT_PUSHED_ORDER };

rank_result_t sort_by_rank(u64* keys, u64* scratch, u32 n) {
  u32 slots = 64;
  while (slots < 2 * n && slots < RANK_SLOTS) slots *= 2;
  const u32 slot_mask = slots - 1, id_mask = (1u << RANK_ID_BITS) - 1;
  // A slot holds value << RANK_ID_BITS | id; values have 44 bits, so no
  // slot in use is all ones. The slots hold the sorted values afterwards.
  u64 table[RANK_SLOTS];
  u64 values[RANK_CAPACITY];
  u32 counts[RANK_CAPACITY];
  memset(table, 0xFF, sizeof(u64) * slots);
  u32 distinct = 0, id = 0, repeats = 0;  // keys of the current id since it began
  u64 previous = ~0ull;
  for (u32 i = 0, offset = 0; i < n; ++i) {
    const u64 value = keys[i] >> 20;
    const u32 next_offset = (u32)keys[i] & 0xFFFFF;
    if (i > 0 && next_offset <= offset) return RANK_NOT_PUSHED_ORDER;
    offset = next_offset;
    if (value != previous) {
      if (repeats) counts[id] += repeats;
      repeats = 0;
      u32 h = (u32)((value * 0x9E3779B97F4A7C15ull) >> 40) & slot_mask;
      while (table[h] != ~0ull && table[h] >> RANK_ID_BITS != value) h = (h + 1) & slot_mask;
      if (table[h] == ~0ull) {
        if (distinct == RANK_CAPACITY) {
          // The keys after this one have not been checked yet.
          for (u32 j = i + 1; j < n; ++j) {
            if ((keys[j] & 0xFFFFF) <= (keys[j - 1] & 0xFFFFF)) return RANK_NOT_PUSHED_ORDER;
          }
          return RANK_TOO_MANY_VALUES;
        }
        table[h] = value << RANK_ID_BITS | distinct;
        values[distinct] = value;
        counts[distinct] = 0;
        ++distinct;
      }
      id = (u32)(table[h] & id_mask);
      previous = value;
    }
    ++repeats;  // counted in a register: a run of one id would wait on each store
    scratch[i] = (u64)id << 20 | next_offset;
  }
  counts[id] += repeats;
  u64* order = table;
  for (u32 d = 0; d < distinct; ++d) order[d] = values[d] << RANK_ID_BITS | d;
  std::sort(order, order + distinct);
  u32* start = counts;  // each id's count becomes its first place
  for (u32 r = 0, sum = 0; r < distinct; ++r) {
    const u32 d = (u32)(order[r] & id_mask), count = start[d];
    start[d] = sum;
    sum += count;
  }
  // As in radix_sort, the current id's next place stays in a register while
  // the id repeats.
  u32 run = (u32)(scratch[0] >> 20), at = start[run];
  u64 upper = values[run] << 20;
  for (u32 i = 0; i < n; ++i) {
    const u64 ranked = scratch[i];
    const u32 d = (u32)(ranked >> 20);
    if (d != run) {
      start[run] = at;
      run = d;
      at = start[d];
      upper = values[d] << 20;
    }
    keys[at++] = upper | (ranked & 0xFFFFF);
  }
  return RANK_SORTED;
}

}  // namespace

void render_list_sort(render_list_t* list) {
  const u32 n = list->count;
  if (n == 0) return;
  if (list->sort_mode != RENDER_SORT_ASCENDING && list->sort_mode != RENDER_SORT_DESCENDING) return;
  u64* keys = list->keys;
  u64* scratch = list->scratch;
  // Keys as pushed carry rising offsets in their low 20 bits. Then the
  // offsets already are the stable order of keys whose upper bits tie, and
  // a stable sort of the upper 44 bits alone gives the whole keys' order;
  // the keys differ, so descending is its exact reverse. Few distinct values
  // sort by rank; many as four 11-bit digits, a pass fewer than bytes take,
  // where the texture and material digits are often shared and skipped.
  const rank_result_t ranked = sort_by_rank(keys, scratch, n);
  u64* sorted;
  if (ranked == RANK_NOT_PUSHED_ORDER) {
    sorted = radix_sort<8, 8>(keys, scratch, n, 0, list->sort_mode == RENDER_SORT_DESCENDING ? 0xFF : 0);
  } else {
    sorted = ranked == RANK_SORTED ? keys : radix_sort<11, 4>(keys, scratch, n, 20, 0);
    if (list->sort_mode == RENDER_SORT_DESCENDING) {
      for (u32 i = 0, j = n - 1; i < j; ++i, --j) {
        const u64 t = sorted[i];
        sorted[i] = sorted[j];
        sorted[j] = t;
      }
    }
  }
  // The sorted keys stay where the sort left them: the other area becomes the scratch.
  if (sorted != keys) {
    list->keys = sorted;
    list->scratch = keys;
  }
}
