// Thread start: the one way the engine starts a thread.
//
// A small heap block carries the thread function and its argument into a
// common entry routine, which frees the block before it calls the function, so
// a thread that never returns leaks nothing. The caller keeps the handle and
// joins it; a handle whose start failed is not joinable and joining it does
// nothing.
//
//     thread_t render;
//     if (thread_start(&render, render_main, ctx, THREAD_STACK_SIZE) < 0) ...;
//     thread_join(&render);
//
// There is no detaching, naming or priority here.
#pragma once

#include <pthread.h>

#include "core/types.h"

// The stack of the engine's long-lived threads (worker pool, render, mixing).
// A stack size of 0 asks for the system's default stack.
enum : u32 { THREAD_STACK_SIZE = 0x200000 };

typedef void (*thread_fn)(void* arg);

struct thread_t {
  pthread_t native;
  bool joinable;  // started and not yet joined
};

// Starts fn(arg) on a new thread with a stack of `stack_size` bytes (0 for the
// system default). Returns 0, or -1 when the thread could not be created (the
// stack size refused, or no memory); then `thread` is not joinable.
i32 thread_start(thread_t* thread, thread_fn fn, void* arg, u32 stack_size);

// Waits for the thread to end; does nothing for a handle that is not joinable.
void thread_join(thread_t* thread);

// Start blocks allocated and not yet freed. A thread's function sees its own
// block already freed.
i32 thread_start_blocks_live();
