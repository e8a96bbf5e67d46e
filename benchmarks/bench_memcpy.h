// The plain copy that the state benchmarks compare their writes and reads with.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "core/types.h"

// Copies `bytes` each iteration between two buffers that both start on a
// 64-byte line: glibc's copy takes a slow path for buffers whose addresses
// differ by 16 bytes modulo 64, which two vectors of this size may well get,
// and would make the anchor read several times slower than a plain copy.
inline void bench_memcpy_aligned(benchmark::State& state, const std::vector<u8>& bytes) {
  const size_t size = (bytes.size() + 63) & ~(size_t)63;
  u8* from = (u8*)aligned_alloc(64, size);
  u8* to = (u8*)aligned_alloc(64, size);
  if (!from || !to) abort();
  memcpy(from, bytes.data(), bytes.size());
  for (auto _ : state) {
    memcpy(to, from, bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((i64)state.iterations() * (i64)bytes.size());
  free(from);
  free(to);
}
