// Worker pool: one worker thread, a job ring and a completion ring.
//
// The owner submits jobs; the worker runs them in order, without any lock
// held. A job that has a result posts a completion, and the owner runs the
// completions, in the order they were posted, when it drains the completion
// ring. A job reaches its pool through its argument: whoever submits it puts
// the pool pointer where the job can find it.
//
//     thread_pool_t* pool = thread_pool_create(nullptr);
//     thread_pool_submit(pool, save_job, op);            // worker: save_job(op)
//     ...                                                // save_job posts save_done
//     thread_pool_drain_completions(pool);               // here: save_done(op)
//     thread_pool_destroy(pool);
//
// Both rings hold THREAD_POOL_RING_CAPACITY entries and refuse further entries
// silently, so callers must not queue more than that. A pool whose worker
// thread could not be started never runs its jobs. Jobs and completions must
// not destroy their pool.
#pragma once

#include "core/allocator.h"
#include "core/types.h"

enum : u32 { THREAD_POOL_RING_CAPACITY = 4 };

typedef void (*thread_pool_fn)(void* arg);

struct thread_pool_t;

// A pool on `allocator` (null for g_default_allocator) with its worker
// started; null when a record could not be allocated.
thread_pool_t* thread_pool_create(allocator_t* allocator);

// Stops the worker and frees the pool. A running job finishes first; queued
// jobs and undrained completions are dropped without running.
void thread_pool_destroy(thread_pool_t* pool);

// Whether the pool's worker thread started and has not ended.
bool thread_pool_has_worker(thread_pool_t* pool);

// Queues fn(arg) for the worker; dropped when the job ring is full.
void thread_pool_submit(thread_pool_t* pool, thread_pool_fn fn, void* arg);

// Queues fn(arg) for the next drain; dropped when the completion ring is full.
// Any thread may post, usually a job on the worker.
void thread_pool_post_completion(thread_pool_t* pool, thread_pool_fn fn, void* arg);

// Runs the queued completions on the calling thread, in the order posted,
// including those they post themselves. No lock is held while one runs, so a
// completion may submit jobs and post completions.
void thread_pool_drain_completions(thread_pool_t* pool);

// Waits until no job is queued or running. Called after a submit, it returns
// with the worker asleep waiting for more work. Returns at once when the pool
// has no worker.
void thread_pool_wait_idle(thread_pool_t* pool);
