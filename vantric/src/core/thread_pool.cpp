// Worker pool: the owner and worker records, the worker loop and both rings.
#include "core/thread_pool.h"

#include <condition_variable>
#include <mutex>
#include <new>

#include "core/thread.h"

enum : u32 { THREAD_POOL_WORKER_THREADS = 1 };

struct thread_pool_entry_t {
  thread_pool_fn fn;
  void* arg;
};

struct thread_pool_worker_t {
  allocator_t* allocator;
  u32 thread_count;
  u32 job_capacity;
  u32 job_count;
  u32 job_read;
  u32 job_write;
  u32 running_jobs;  // taken from the ring and not yet finished
  u32 live_threads;  // worker threads started and not yet ended
  u32 stop;
  thread_pool_entry_t* jobs;
  thread_t* threads;
  std::mutex lock;                // guards the counts, indices and stop flag
  std::condition_variable work;   // a job was queued, or stop was set
  std::condition_variable idle;   // the worker became idle, or ended
  thread_pool_entry_t job_storage[THREAD_POOL_RING_CAPACITY];
  thread_t thread_storage[THREAD_POOL_WORKER_THREADS];
};

struct thread_pool_t {
  allocator_t* allocator;
  thread_pool_entry_t* completions;
  u32 completion_count;
  u32 completion_capacity;
  u32 completion_read;
  u32 completion_write;
  std::mutex completion_lock;  // guards the completion ring
  thread_pool_worker_t* worker;
  thread_pool_entry_t completion_storage[THREAD_POOL_RING_CAPACITY];
};

static_assert(alignof(thread_pool_worker_t) <= 8 && alignof(thread_pool_t) <= 8, "records are allocated 8-aligned");

// ---- Rings -------------------------------------------------------------------

// Stores {fn, arg} at the write index; false, storing nothing, when the ring is full.
static bool thread_pool_ring_push(thread_pool_entry_t* entries, u32 capacity, u32* count, u32* write,
                                  thread_pool_fn fn, void* arg) {
  if (*count == capacity) return false;
  entries[*write] = {fn, arg};
  *write = (*write + 1) % capacity;
  ++*count;
  return true;
}

// Takes the entry at the read index of a ring that holds at least one.
static thread_pool_entry_t thread_pool_ring_pop(const thread_pool_entry_t* entries, u32 capacity, u32* count,
                                                u32* read) {
  thread_pool_entry_t entry = entries[*read];
  *read = (*read + 1) % capacity;
  --*count;
  return entry;
}

// ---- Worker ------------------------------------------------------------------

// Runs queued jobs until the stop flag is set; queued jobs left then are not run.
// The lock is held from the end of one job until the worker sleeps, so a thread
// that sees the worker idle under the lock finds it asleep.
static void thread_pool_worker(void* arg) {
  thread_pool_worker_t* worker = (thread_pool_worker_t*)arg;
  std::unique_lock<std::mutex> lock(worker->lock);
  for (;;) {
    while (worker->job_count == 0 && !worker->stop) worker->work.wait(lock);
    if (worker->stop) break;
    ++worker->running_jobs;
    thread_pool_entry_t job = thread_pool_ring_pop(worker->jobs, worker->job_capacity, &worker->job_count,
                                                   &worker->job_read);
    lock.unlock();
    job.fn(job.arg);
    lock.lock();
    --worker->running_jobs;
    if (!worker->stop && worker->running_jobs == 0 && worker->job_count == 0) worker->idle.notify_all();
  }
  --worker->live_threads;
  worker->idle.notify_all();
}

// ---- Pool --------------------------------------------------------------------

thread_pool_t* thread_pool_create(allocator_t* allocator) {
  allocator = allocator_or_default(allocator);
  void* owner_block = allocator_alloc(allocator, (i32)sizeof(thread_pool_t), 8);
  if (!owner_block) return nullptr;
  void* worker_block = allocator_alloc(allocator, (i32)sizeof(thread_pool_worker_t), 8);
  if (!worker_block) {
    allocator_free(allocator, owner_block);
    return nullptr;
  }

  thread_pool_worker_t* worker = new (worker_block) thread_pool_worker_t();
  worker->allocator = allocator;
  worker->thread_count = THREAD_POOL_WORKER_THREADS;
  worker->job_capacity = THREAD_POOL_RING_CAPACITY;
  worker->live_threads = THREAD_POOL_WORKER_THREADS;
  worker->jobs = worker->job_storage;
  worker->threads = worker->thread_storage;
  // Without its thread the pool still works as a record; its jobs never run.
  if (thread_start(&worker->threads[0], thread_pool_worker, worker, THREAD_STACK_SIZE) < 0) worker->live_threads = 0;

  thread_pool_t* pool = new (owner_block) thread_pool_t();
  pool->allocator = allocator;
  pool->completions = pool->completion_storage;
  pool->completion_capacity = THREAD_POOL_RING_CAPACITY;
  pool->worker = worker;
  return pool;
}

void thread_pool_destroy(thread_pool_t* pool) {
  if (!pool) return;
  thread_pool_worker_t* worker = pool->worker;
  {
    std::lock_guard<std::mutex> lock(worker->lock);
    worker->stop = 1;
    worker->work.notify_all();
  }
  for (u32 i = 0; i < worker->thread_count; ++i) thread_join(&worker->threads[i]);

  allocator_t* allocator = pool->allocator;
  worker->~thread_pool_worker_t();
  allocator_free(allocator, worker);
  pool->~thread_pool_t();
  allocator_free(allocator, pool);
}

void thread_pool_submit(thread_pool_t* pool, thread_pool_fn fn, void* arg) {
  thread_pool_worker_t* worker = pool->worker;
  std::lock_guard<std::mutex> lock(worker->lock);
  if (thread_pool_ring_push(worker->jobs, worker->job_capacity, &worker->job_count, &worker->job_write, fn, arg)) {
    worker->work.notify_all();
  }
}

void thread_pool_post_completion(thread_pool_t* pool, thread_pool_fn fn, void* arg) {
  std::lock_guard<std::mutex> lock(pool->completion_lock);
  thread_pool_ring_push(pool->completions, pool->completion_capacity, &pool->completion_count,
                        &pool->completion_write, fn, arg);
}

void thread_pool_drain_completions(thread_pool_t* pool) {
  std::unique_lock<std::mutex> lock(pool->completion_lock);
  while (pool->completion_count > 0) {
    thread_pool_entry_t completion = thread_pool_ring_pop(pool->completions, pool->completion_capacity,
                                                          &pool->completion_count, &pool->completion_read);
    lock.unlock();
    completion.fn(completion.arg);
    lock.lock();
  }
}

bool thread_pool_has_worker(thread_pool_t* pool) {
  thread_pool_worker_t* worker = pool->worker;
  std::lock_guard<std::mutex> lock(worker->lock);
  return worker->live_threads > 0;
}

void thread_pool_wait_idle(thread_pool_t* pool) {
  thread_pool_worker_t* worker = pool->worker;
  std::unique_lock<std::mutex> lock(worker->lock);
  worker->idle.wait(lock, [worker] {
    return worker->live_threads == 0 || (worker->job_count == 0 && worker->running_jobs == 0);
  });
}
