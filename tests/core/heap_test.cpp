// Module heaps laid on caller blocks, and the default allocator.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/allocator.h"
#include "mspace.h"

namespace {

// A heap on a block of its own; the heap goes before the block.
struct test_heap_t {
  std::vector<u8> block;
  heap_t* heap;
  explicit test_heap_t(size_t size) : block(size), heap(heap_create(block.data(), size)) {}
  ~test_heap_t() { heap_destroy(heap); }
};

// Allocates `size`-byte blocks until the heap refuses one.
std::vector<void*> fill(heap_t* heap, u64 size) {
  std::vector<void*> blocks;
  while (void* p = heap_alloc(heap, size, 16)) blocks.push_back(p);
  return blocks;
}

bool is_aligned(const void* p, u64 alignment) { return ((uintptr_t)p & (alignment - 1)) == 0; }

bool holds_only(const u8* p, size_t size, u8 value) {
  return std::all_of(p, p + size, [value](u8 b) { return b == value; });
}

// What mspace_used counts for a request, at the least: its size rounded up to 16, at least 16.
size_t usable_size(size_t bytes) { return bytes <= 16 ? 16 : (bytes + 15) & ~(size_t)15; }

TEST(HeapCreate, RefusesBlocksOf1024BytesOrLess) {
  const struct {
    size_t size;
    bool created;
  } cases[] = {{0, false}, {512, false}, {1024, false}, {1025, true}, {4096, true}, {1 << 20, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<u8> block(c.size + 1);
    heap_t* heap = heap_create(block.data(), c.size);
    EXPECT_EQ(heap != nullptr, c.created);
    if (!heap) continue;
    u8* p = (u8*)heap_alloc(heap, 100, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p >= block.data() && p + 100 <= block.data() + c.size);
    heap_free(heap, p);
    heap_destroy(heap);
  }
}

TEST(HeapCreate, DestroyThenFreeBlock) {
  void* block = malloc(8192);
  mspace heap = create_mspace_with_base(block, 8192, 0);
  ASSERT_NE(heap, nullptr);
  void* a = mspace_malloc(heap, 100);
  void* b = mspace_memalign(heap, 256, 100);
  EXPECT_TRUE(a && b);

  // A missing heap refuses allocations and ignores the rest.
  EXPECT_EQ(heap_alloc(nullptr, 16, 16), nullptr);
  heap_free(nullptr, a);
  heap_destroy(nullptr);

  EXPECT_EQ(destroy_mspace(heap), 0u);  // nothing came from the system
  free(block);                          // live blocks go with it; the leak checker sees nothing left
}

TEST(Heap, RefusesWhatDoesNotFitAndReusesFreedSpace) {
  test_heap_t h(64 * 1024);
  ASSERT_NE(h.heap, nullptr);

  const struct {
    u64 size;
    u64 alignment;
  } too_large[] = {
      {64 * 1024, 16},     {SIZE_MAX, 16},         {SIZE_MAX - 15, 16},         {SIZE_MAX, 64},
      {100, (u64)1 << 63}, {SIZE_MAX / 2 + 1, 16}, {64 * 1024 - 2048, 64 * 1024},
  };
  for (const auto& c : too_large) {
    SCOPED_TRACE(testing::Message() << c.size << " aligned " << c.alignment);
    EXPECT_EQ(heap_alloc(h.heap, c.size, c.alignment), nullptr);
  }
  EXPECT_EQ(mspace_used(h.heap), 0u);

  std::vector<void*> first = fill(h.heap, 1000);
  ASSERT_GT(first.size(), 50u);
  EXPECT_EQ(mspace_used(h.heap), first.size() * usable_size(1000));

  // Evens then odds: the second pass merges each block with both neighbours.
  for (size_t i = 0; i < first.size(); i += 2) heap_free(h.heap, first[i]);
  for (size_t i = 1; i < first.size(); i += 2) heap_free(h.heap, first[i]);
  EXPECT_EQ(mspace_used(h.heap), 0u);

  std::vector<void*> second = fill(h.heap, 1000);
  EXPECT_EQ(second.size(), first.size());
  for (void* p : second) heap_free(h.heap, p);

  // All of it merged back into one block.
  void* whole = heap_alloc(h.heap, first.size() * 1000, 16);
  EXPECT_NE(whole, nullptr);
  heap_free(h.heap, whole);
}

TEST(Heap, FreeMergesWithNeighbours) {
  const u64 size = 256;
  const struct {
    const char* name;
    std::vector<int> frees;  // indices into a full heap of `size`-byte blocks; the last free merges
    int merged;
  } cases[] = {
      {"with the next block", {5, 4}, 2},
      {"with the previous block", {4, 5}, 2},
      {"with both neighbours", {4, 6, 5}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_heap_t h(16 * 1024);
    std::vector<void*> blocks = fill(h.heap, size);
    ASSERT_GT(blocks.size(), 8u);

    for (size_t i = 0; i + 1 < c.frees.size(); ++i) heap_free(h.heap, blocks[c.frees[i]]);
    EXPECT_EQ(heap_alloc(h.heap, c.merged * size, 16), nullptr) << "nothing free is that large yet";
    heap_free(h.heap, blocks[c.frees.back()]);

    void* merged = heap_alloc(h.heap, c.merged * size, 16);
    int lowest = *std::min_element(c.frees.begin(), c.frees.end());
    EXPECT_EQ(merged, blocks[lowest]);
  }
}

// Small freed blocks wait for a request of their own size, which takes the
// newest back; a request they stand in the way of still gets their merged space.
TEST(Heap, SmallFreedBlocksAreReusedFirstAndNeverMakeARequestFail) {
  test_heap_t h(64 * 1024);
  std::vector<void*> small;
  for (int i = 0; i < 20; ++i) small.push_back(heap_alloc(h.heap, 100, 16));
  std::vector<void*> rest = fill(h.heap, 1000);
  ASSERT_FALSE(rest.empty());
  for (void* p : small) heap_free(h.heap, p);
  EXPECT_EQ(mspace_used(h.heap), rest.size() * usable_size(1000));

  void* again = heap_alloc(h.heap, 100, 16);
  EXPECT_EQ(again, small.back());
  heap_free(h.heap, again);

  // No free block is that large until the twenty small ones merge.
  void* merged = heap_alloc(h.heap, 1500, 16);
  EXPECT_EQ(merged, small.front());
  heap_free(h.heap, merged);
  for (void* p : rest) heap_free(h.heap, p);
  EXPECT_EQ(mspace_used(h.heap), 0u);
}

TEST(Heap, LargestFreeIsGrantedAndShrinkReturnsTheTail) {
  test_heap_t h(64 * 1024);
  u64 largest = heap_largest_free(h.heap);
  EXPECT_GT(largest, 60u * 1024);
  EXPECT_LT(largest, 64u * 1024);

  u8* whole = (u8*)heap_alloc(h.heap, largest, 16);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(heap_largest_free(h.heap), 0u);
  memset(whole, 0x5a, 1000);
  heap_shrink(h.heap, whole, 1000);
  EXPECT_TRUE(holds_only(whole, 1000, 0x5a));
  EXPECT_EQ(mspace_used(h.heap), usable_size(1000));
  void* tail = heap_alloc(h.heap, largest - 2048, 16);  // the tail merged into one free block
  EXPECT_NE(tail, nullptr);
  heap_free(h.heap, tail);

  // A tail too small to stand alone stays with its block; a free successor takes the tail in.
  heap_shrink(h.heap, whole, 990);
  EXPECT_EQ(mspace_used(h.heap), usable_size(1000));
  heap_shrink(h.heap, whole, 100);
  EXPECT_EQ(mspace_used(h.heap), usable_size(100));
  heap_free(h.heap, whole);
  EXPECT_EQ(heap_largest_free(h.heap), largest);
  EXPECT_EQ(mspace_used(h.heap), 0u);
}

TEST(Heap, MemalignHonoursEveryAlignment) {
  test_heap_t h(512 * 1024);
  std::vector<void*> before = fill(h.heap, 1000);
  for (void* p : before) heap_free(h.heap, p);

  // An odd-sized first block leaves the next free address badly aligned.
  void* skew = heap_alloc(h.heap, 24, 16);
  struct live_t {
    u8* p;
    size_t size;
    u8 tag;
  };
  std::vector<live_t> live;
  for (u64 alignment = 16; alignment <= 4096; alignment *= 2) {
    for (size_t size : {(size_t)1, (size_t)100, (size_t)3000}) {
      SCOPED_TRACE(testing::Message() << size << " aligned " << alignment);
      u8* p = (u8*)heap_alloc(h.heap, size, alignment);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(is_aligned(p, alignment));
      live.push_back({p, size, (u8)live.size()});
      memset(p, live.back().tag, size);
    }
  }
  u8* odd = (u8*)mspace_memalign(h.heap, 48, 10);  // not a power of two: the next one up
  EXPECT_TRUE(is_aligned(odd, 64));

  for (const live_t& l : live) {
    ASSERT_TRUE(holds_only(l.p, l.size, l.tag)) << "blocks overlap";
    heap_free(h.heap, l.p);
  }
  heap_free(h.heap, odd);
  heap_free(h.heap, skew);
  EXPECT_EQ(mspace_used(h.heap), 0u);
  // The gaps in front of aligned blocks went back to the heap too.
  EXPECT_EQ(fill(h.heap, 1000).size(), before.size());
}

// Random allocations and frees on a block that is deliberately misaligned and
// fenced by guard bytes: the guards and every live block's contents survive.
TEST(Heap, StressStaysInsideTheBlockAndKeepsContents) {
  const size_t guard = 64, capacity = 128 * 1024, skew = 3;
  const u8 guard_byte = 0xA5;
  std::vector<u8> buffer(guard + skew + capacity + guard, guard_byte);
  u8* base = buffer.data() + guard + skew;
  heap_t* heap = heap_create(base, capacity);
  ASSERT_NE(heap, nullptr);

  struct live_t {
    u8* p;
    size_t size;
    u8 tag;
  };
  std::vector<live_t> live;
  size_t expected_used = 0;
  auto release = [&](size_t index) {
    live_t l = live[index];
    ASSERT_TRUE(holds_only(l.p, l.size, l.tag)) << "block contents corrupted";
    heap_free(heap, l.p);
    expected_used -= usable_size(l.size);
    live[index] = live.back();
    live.pop_back();
  };

  std::mt19937 rng(20240611);
  for (int step = 0; step < 20000; ++step) {
    if (!live.empty() && rng() % 2 == 0) {
      release(rng() % live.size());
    } else {
      const size_t limits[] = {64, 2048, 16384};
      size_t size = rng() % limits[rng() % 3];
      u64 alignment = rng() % 4 == 0 ? (u64)32 << (rng() % 8) : 16;
      u8* p = (u8*)heap_alloc(heap, size, alignment);
      if (p) {
        ASSERT_TRUE(is_aligned(p, alignment));
        ASSERT_TRUE(p >= base && p + size <= base + capacity);
        live.push_back({p, size, (u8)step});
        memset(p, (u8)step, size);
        expected_used += usable_size(size);
      } else if (!live.empty()) {
        release(rng() % live.size());
      }
    }
    // A block keeps a leftover too small to stand alone, 16 bytes at most.
    ASSERT_GE(mspace_used(heap), expected_used);
    ASSERT_LE(mspace_used(heap), expected_used + 16 * live.size());
  }
  while (!live.empty()) release(live.size() - 1);
  EXPECT_EQ(mspace_used(heap), 0u);

  // Everything merged back: one block takes nearly all of the heap.
  void* whole = heap_alloc(heap, capacity - 4096, 16);
  EXPECT_NE(whole, nullptr);
  heap_free(heap, whole);
  heap_destroy(heap);

  EXPECT_TRUE(holds_only(buffer.data(), guard + skew, guard_byte)) << "guard before the block";
  EXPECT_TRUE(holds_only(base + capacity, guard, guard_byte)) << "guard after the block";
}

TEST(Allocator, DefaultAllocatorAlignsTo16) {
  for (allocator_t* allocator : {&g_default_allocator, (allocator_t*)nullptr}) {
    for (i32 size : {1, 24, 100, 4096, 1 << 20}) {
      SCOPED_TRACE(size);
      void* p = allocator_alloc(allocator, size, 16);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(is_aligned(p, 16));
      memset(p, 0x5A, (size_t)size);
      allocator_free(allocator, p);
    }
  }
}

// Zeroed blocks from the runtime heap and from an allocator of the caller's,
// each after a block of the same size was dirtied and freed before it.
TEST(Allocator, ZeroedBlocksAreZeroFromEveryAllocator) {
  std::vector<u8> area(1 << 22);
  heap_t* heap = heap_create(area.data(), area.size());
  ASSERT_NE(heap, nullptr);
  allocator_t on_heap = {heap, [](void* h, i32 size, i32 alignment) { return heap_alloc(h, (u64)size, (u64)alignment); },
                         [](void* h, void* block) { heap_free(h, block); }};
  for (allocator_t* allocator : {&g_default_allocator, &on_heap}) {
    for (i32 size : {24, 4096, 1 << 20}) {
      SCOPED_TRACE(size);
      void* dirty = allocator_alloc(allocator, size, 16);
      ASSERT_NE(dirty, nullptr);
      memset(dirty, 0x5A, (size_t)size);
      allocator_free(allocator, dirty);
      u8* p = (u8*)allocator_alloc_zeroed(allocator, size, 16);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(is_aligned(p, 16));
      EXPECT_TRUE(std::all_of(p, p + size, [](u8 b) { return b == 0; }));
      allocator_free(allocator, p);
    }
  }
  heap_destroy(heap);
}

}  // namespace
