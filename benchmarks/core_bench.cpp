// Core throughput: name hashing beside memcpy of the same bytes, and the
// module heap beside the runtime heap.
//
//     build/release/benchmarks/core_bench --benchmark_filter=Heap
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <vector>

#include "core/allocator.h"
#include "core/hash.h"

namespace {

// ---- Hashing against copying ------------------------------------------------

std::vector<u8> bench_bytes(size_t size) {
  std::vector<u8> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = (u8)(i * 131 + 7);
  return bytes;
}

void BM_HashBytes(benchmark::State& state) {
  const std::vector<u8> data = bench_bytes((size_t)state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(hash_bytes(0, data.data(), (u32)data.size()));
  }
  state.SetBytesProcessed((i64)state.iterations() * state.range(0));
}

void BM_Memcpy(benchmark::State& state) {
  const std::vector<u8> data = bench_bytes((size_t)state.range(0));
  std::vector<u8> copy(data.size());
  for (auto _ : state) {
    memcpy(copy.data(), data.data(), data.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((i64)state.iterations() * state.range(0));
}

BENCHMARK(BM_HashBytes)->Arg(64)->Arg(4 << 10)->Arg(1 << 20)->Arg(2 << 20);
BENCHMARK(BM_Memcpy)->Arg(64)->Arg(4 << 10)->Arg(1 << 20)->Arg(2 << 20);

// ---- Module heap against the runtime heap -------------------------------------

// Both heaps run the same work: a ring of live blocks in which each step frees
// the oldest block and allocates a new one, sizes drawn once from a fixed seed
// (mostly small, now and then up to 16 KiB).
const size_t MIXED_LIVE = 256;
const size_t MIXED_STEPS = 4096;  // sizes drawn; the pattern repeats after these
const u64 BENCH_HEAP_SIZE = 16 << 20;

std::vector<u32> mixed_sizes() {
  std::mt19937 rng(7);
  std::vector<u32> sizes(MIXED_STEPS);
  for (u32& size : sizes) {
    u32 limit = rng() % 8 == 0 ? 16384 : 256;
    size = 1 + rng() % limit;
  }
  return sizes;
}

// Runs the mixed pattern with `alloc` and `release` (each a lambda).
template <typename Alloc, typename Release>
void run_mixed(benchmark::State& state, Alloc alloc, Release release) {
  const std::vector<u32> sizes = mixed_sizes();
  std::vector<void*> live(MIXED_LIVE, nullptr);
  size_t step = 0;
  for (auto _ : state) {
    void*& slot = live[step % MIXED_LIVE];
    release(slot);
    slot = alloc(sizes[step % MIXED_STEPS]);
    benchmark::DoNotOptimize(slot);
    ++step;
  }
  for (void* p : live) release(p);
}

// A module heap on a block of its own for the length of one benchmark.
struct bench_heap_t {
  void* block = malloc(BENCH_HEAP_SIZE);
  heap_t* heap = heap_create(block, BENCH_HEAP_SIZE);
  ~bench_heap_t() {
    heap_destroy(heap);
    free(block);
  }
};

void BM_HeapMixed(benchmark::State& state) {
  bench_heap_t h;
  run_mixed(
      state, [&](u32 size) { return heap_alloc(h.heap, size, 16); }, [&](void* p) { heap_free(h.heap, p); });
}

void BM_MallocMixed(benchmark::State& state) {
  run_mixed(state, [](u32 size) { return malloc(size); }, [](void* p) { free(p); });
}

void BM_HeapPair(benchmark::State& state) {
  bench_heap_t h;
  for (auto _ : state) {
    void* p = heap_alloc(h.heap, 64, 16);
    benchmark::DoNotOptimize(p);
    heap_free(h.heap, p);
  }
}

void BM_MallocPair(benchmark::State& state) {
  for (auto _ : state) {
    void* p = malloc(64);
    benchmark::DoNotOptimize(p);
    free(p);
  }
}

BENCHMARK(BM_HeapMixed);
BENCHMARK(BM_MallocMixed);
BENCHMARK(BM_HeapPair);
BENCHMARK(BM_MallocPair);

}  // namespace
