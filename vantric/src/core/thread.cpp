// Thread start over pthreads: a malloc'd block carries {fn, arg} to the entry routine.
#include "core/thread.h"

#include <stdlib.h>

#include <atomic>

struct thread_start_block_t {
  thread_fn fn;
  void* arg;
};

static std::atomic<i32> s_thread_start_blocks_live{0};

static void thread_start_block_free(thread_start_block_t* block) {
  free(block);
  s_thread_start_blocks_live.fetch_sub(1);
}

// Takes fn and arg out of the block and frees it before the function runs.
static void* thread_start_trampoline(void* param) {
  thread_start_block_t* block = (thread_start_block_t*)param;
  thread_fn fn = block->fn;
  void* arg = block->arg;
  thread_start_block_free(block);
  fn(arg);
  return nullptr;
}

i32 thread_start(thread_t* thread, thread_fn fn, void* arg, u32 stack_size) {
  thread->joinable = false;
  thread_start_block_t* block = (thread_start_block_t*)malloc(sizeof(thread_start_block_t));
  if (!block) return -1;
  s_thread_start_blocks_live.fetch_add(1);
  block->fn = fn;
  block->arg = arg;

  pthread_attr_t attr;
  int err = pthread_attr_init(&attr);
  if (err == 0) {
    if (stack_size) err = pthread_attr_setstacksize(&attr, stack_size);
    if (err == 0) err = pthread_create(&thread->native, &attr, thread_start_trampoline, block);
    pthread_attr_destroy(&attr);
  }
  if (err != 0) {
    thread_start_block_free(block);
    return -1;
  }
  thread->joinable = true;
  return 0;
}

void thread_join(thread_t* thread) {
  if (!thread->joinable) return;
  pthread_join(thread->native, nullptr);
  thread->joinable = false;
}

i32 thread_start_blocks_live() { return s_thread_start_blocks_live.load(); }
