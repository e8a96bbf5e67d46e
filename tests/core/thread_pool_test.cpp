// Thread start and the worker pool: arguments, start blocks, ring limits,
// wake-ups and where and in which order completions run.
#include <gtest/gtest.h>
#include <pthread.h>

#include <latch>
#include <thread>
#include <vector>

#include "core/allocator.h"
#include "core/thread.h"
#include "core/thread_pool.h"

namespace {

// ---- Thread start ------------------------------------------------------------

struct start_probe_t {
  void* arg_seen = nullptr;
  i32 blocks_live_seen = -1;
  size_t stack_size_seen = 0;
};

// Runs on the new thread and writes plain fields with no lock. The test reads them only after
// thread_join, which orders these writes before its reads.
void start_probe(void* arg) {
  start_probe_t* probe = (start_probe_t*)arg;
  probe->arg_seen = arg;
  // Taken inside the entry function, so a count of 0 shows that the start block was released
  // before the entry function was called, not after it returned.
  probe->blocks_live_seen = thread_start_blocks_live();
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &probe->stack_size_seen);
    pthread_attr_destroy(&attr);
  }
}

TEST(ThreadStart, PassesItsArgumentAndFreesTheBlockFirst) {
  for (u32 stack_size : {(u32)THREAD_STACK_SIZE, 0u}) {
    SCOPED_TRACE(stack_size);
    start_probe_t probe;
    thread_t thread;
    ASSERT_EQ(thread_start(&thread, start_probe, &probe, stack_size), 0);
    EXPECT_TRUE(thread.joinable);
    thread_join(&thread);
    EXPECT_FALSE(thread.joinable);
    EXPECT_EQ(probe.arg_seen, &probe);
    EXPECT_EQ(probe.blocks_live_seen, 0);
    // With 0 the test names no size of its own, so there is nothing to compare and only the
    // argument, block and join checks apply.
    if (stack_size) {
      EXPECT_GE(probe.stack_size_seen, stack_size);
    }
  }
}

TEST(ThreadStart, FailureFreesTheBlockAndLeavesNothingToJoin) {
  start_probe_t probe;
  thread_t thread;
  EXPECT_LT(thread_start(&thread, start_probe, &probe, 1), 0);  // below any system's stack minimum
  EXPECT_FALSE(thread.joinable);
  EXPECT_EQ(thread_start_blocks_live(), 0);
  // Joining after a failed start has to return at once. The null arg_seen below then shows that
  // the entry function never ran.
  thread_join(&thread);
  EXPECT_EQ(probe.arg_seen, nullptr);
}

// ---- Worker pool -------------------------------------------------------------

// What ran where: jobs append on the worker, completions on the draining thread.
struct pool_log_t {
  // The vectors carry no lock. The worker appends to jobs and the tests read it after
  // thread_pool_wait_idle; completions and their thread ids are touched by whichever thread
  // drains.
  thread_pool_t* pool;
  std::vector<int> jobs;
  std::vector<int> completions;
  std::vector<std::thread::id> completion_threads;
};

struct task_t {
  pool_log_t* log;
  int id;
};

void record_job(void* arg) {
  task_t* task = (task_t*)arg;
  task->log->jobs.push_back(task->id);
}

void record_completion(void* arg) {
  task_t* task = (task_t*)arg;
  task->log->completions.push_back(task->id);
  task->log->completion_threads.push_back(std::this_thread::get_id());
}

// Records itself on the worker, then posts its completion.
void posting_job(void* arg) {
  record_job(arg);
  thread_pool_post_completion(((task_t*)arg)->log->pool, record_completion, arg);
}

// A pool that records what runs on it, destroyed with the test.
struct ThreadPool : testing::Test {
  // Built as a member initializer, so each test starts with a pool of its own and empty lists
  // before SetUp checks the pointer.
  pool_log_t log{thread_pool_create(nullptr), {}, {}, {}};
  ~ThreadPool() override { thread_pool_destroy(log.pool); }
  void SetUp() override { ASSERT_NE(log.pool, nullptr); }
};

TEST_F(ThreadPool, JobQueuedWhileWorkerSleepsRunsOnce) {
  task_t first{&log, 1}, second{&log, 2};
  thread_pool_submit(log.pool, record_job, &first);
  thread_pool_wait_idle(log.pool);  // the worker now sleeps on the work condition
  EXPECT_EQ(log.jobs, (std::vector<int>{1}));
  thread_pool_submit(log.pool, record_job, &second);
  thread_pool_wait_idle(log.pool);
  EXPECT_EQ(log.jobs, (std::vector<int>{1, 2}));
}

struct blocker_t {
  // Two one-shot gates: started tells the test that the worker has taken the job, release keeps
  // the worker inside it until the test lets go.
  std::latch started{1};
  std::latch release{1};
};

void blocking_job(void* arg) {
  blocker_t* blocker = (blocker_t*)arg;
  blocker->started.count_down();
  blocker->release.wait();
}

TEST_F(ThreadPool, FifthQueuedJobIsRefused) {
  blocker_t blocker;
  thread_pool_submit(log.pool, blocking_job, &blocker);
  // Without this wait the blocking job could still hold one of the four slots; tasks 1 to 3 would
  // then fit and task 4 would be refused, so the result would depend on timing.
  blocker.started.wait();  // the worker is busy and the ring is empty
  task_t tasks[5] = {{&log, 1}, {&log, 2}, {&log, 3}, {&log, 4}, {&log, 5}};
  for (task_t& task : tasks) thread_pool_submit(log.pool, record_job, &task);
  // Has to come before the idle wait: the worker is stuck in blocking_job until the latch opens,
  // and the pool could not become idle.
  blocker.release.count_down();
  thread_pool_wait_idle(log.pool);
  EXPECT_EQ(log.jobs, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ThreadPool, CompletionsRunOnTheDrainingThreadInPostedOrder) {
  thread_pool_drain_completions(log.pool);  // empty: returns without running anything
  EXPECT_TRUE(log.completions.empty());

  // Three tasks stay below the limit of four in both the job ring and the completion ring, so none
  // can be refused however the worker is scheduled.
  task_t tasks[3] = {{&log, 1}, {&log, 2}, {&log, 3}};
  for (task_t& task : tasks) thread_pool_submit(log.pool, posting_job, &task);
  thread_pool_wait_idle(log.pool);
  EXPECT_TRUE(log.completions.empty()) << "completions wait for the drain";

  thread_pool_drain_completions(log.pool);
  EXPECT_EQ(log.completions, (std::vector<int>{1, 2, 3}));
  for (std::thread::id id : log.completion_threads) EXPECT_EQ(id, std::this_thread::get_id());
  thread_pool_drain_completions(log.pool);
  EXPECT_EQ(log.completions.size(), 3u);
}

TEST_F(ThreadPool, FullCompletionRingDropsFurtherPosts) {
  task_t tasks[5] = {{&log, 1}, {&log, 2}, {&log, 3}, {&log, 4}, {&log, 5}};
  // Posted straight from the test thread with no job involved, so the ring fills in a known order:
  // tasks 1 to 4 take the slots and task 5 is dropped.
  for (task_t& task : tasks) thread_pool_post_completion(log.pool, record_completion, &task);
  thread_pool_drain_completions(log.pool);
  EXPECT_EQ(log.completions, (std::vector<int>{1, 2, 3, 4}));
}

// A completion that submits job 2 and posts completion 3.
struct chain_t {
  task_t self, job, completion;
};

// Calls back into the pool from inside a drain. A drain that held a non-recursive lock needed by
// submit or post while running completions would hang here.
void chaining_completion(void* arg) {
  chain_t* chain = (chain_t*)arg;
  record_completion(&chain->self);
  thread_pool_submit(chain->self.log->pool, record_job, &chain->job);
  thread_pool_post_completion(chain->self.log->pool, record_completion, &chain->completion);
}

TEST_F(ThreadPool, CompletionMaySubmitAndPost) {
  // Lives on the test's stack and is used by the worker through job 2, so it must stay in scope
  // until the idle wait has returned.
  chain_t chain{{&log, 1}, {&log, 2}, {&log, 3}};
  thread_pool_post_completion(log.pool, chaining_completion, &chain);
  thread_pool_drain_completions(log.pool);  // runs 1, and 3 which 1 posted
  EXPECT_EQ(log.completions, (std::vector<int>{1, 3}));
  thread_pool_wait_idle(log.pool);
  EXPECT_EQ(log.jobs, (std::vector<int>{2}));
}

// Counts live blocks and refuses the allocation numbered `fail_at` (1-based; 0 never).
struct counting_allocator_t {
  allocator_t base;
  int fail_at;
  int calls = 0;
  int live = 0;
};

void* counting_alloc(void* user, i32 size, i32) {
  counting_allocator_t* a = (counting_allocator_t*)user;
  // The count rises before the test, so the first request is number 1 and a fail_at of 0 never
  // matches. A refused request counts as a call but not as a live block.
  if (++a->calls == a->fail_at) return nullptr;
  ++a->live;
  return malloc((size_t)size);
}

void counting_free(void* user, void* block) {
  --((counting_allocator_t*)user)->live;
  free(block);
}

TEST(ThreadPoolCreate, UsesItsAllocatorAndFreesEverything) {
  // With 1 nothing is ever granted. With 2 the first block is granted and the second refused, so
  // creation has to hand the first one back for live to end at 0.
  for (int fail_at : {0, 1, 2}) {
    SCOPED_TRACE(fail_at);
    counting_allocator_t counter{{}, fail_at};
    // Set in a second step because the user pointer is the address of the counter itself; the two
    // callbacks cast it back.
    counter.base = {&counter, counting_alloc, counting_free};
    thread_pool_t* pool = thread_pool_create(&counter.base);
    EXPECT_EQ(pool != nullptr, fail_at == 0);
    if (pool) {
      EXPECT_EQ(counter.live, 2);
      EXPECT_TRUE(thread_pool_has_worker(pool));
      thread_pool_destroy(pool);
    }
    EXPECT_EQ(counter.live, 0);
  }
}

}  // namespace
