// Decoding threads kept for the program's life: a stack of idle workers.
#include "video/video_workers.h"

#include <mutex>

namespace {

enum : u32 { VIDEO_WORKERS_KEPT = 16 };

struct video_workers_t {
  std::mutex lock;
  thread_pool_t* idle[VIDEO_WORKERS_KEPT];
  u32 idle_count;
  u32 started;
};

video_workers_t& workers() {
  // Never destroyed: players may end while static objects are torn down.
  static video_workers_t* w = new video_workers_t{};
  return *w;
}

}  // namespace

thread_pool_t* video_worker_take() {
  video_workers_t& w = workers();
  {
    std::lock_guard<std::mutex> guard(w.lock);
    if (w.idle_count > 0) return w.idle[--w.idle_count];
  }
  thread_pool_t* worker = thread_pool_create(nullptr);
  if (worker && !thread_pool_has_worker(worker)) {
    // A pool without its thread would never run the decoding loop, nor take its quit.
    thread_pool_destroy(worker);
    return nullptr;
  }
  if (worker) {
    std::lock_guard<std::mutex> guard(w.lock);
    ++w.started;
  }
  return worker;
}

void video_worker_give_back(thread_pool_t* worker) {
  if (!worker) return;
  thread_pool_wait_idle(worker);
  video_workers_t& w = workers();
  {
    std::lock_guard<std::mutex> guard(w.lock);
    if (w.idle_count < VIDEO_WORKERS_KEPT) {
      w.idle[w.idle_count++] = worker;
      return;
    }
  }
  thread_pool_destroy(worker);  // more videos at once than are kept: this one ends
}

u32 video_workers_started() {
  video_workers_t& w = workers();
  std::lock_guard<std::mutex> guard(w.lock);
  return w.started;
}
