// The render thread and the frame handover: one frame in flight, handed over
// under the handover lock with the ready, work and done condition variables.
#include <string.h>

#include <new>

#include "core/log.h"
#include "core/thread.h"
#include "gfx/gfx_context.h"

typedef std::unique_lock<std::mutex> gfx_handover_t;

// One frame of the executing buffer, in the order the backend expects.
static void gfx_execute_frame(gfx_context_t* ctx) {
  gfx_command_buffer_t* buffer = ctx->executing;
  const gfx_backend_t* be = &ctx->backend;
  be->begin_frame();
  gfx_execute_commands(&buffer->pre_draw);
  be->submit_draws(buffer->draws, (i32)buffer->draw_count);
  gfx_execute_commands(&buffer->post_draw);
  be->end_frame();
  gfx_release_handles(buffer);
}

// Holds the handover lock except while it sleeps on work, so a frame runs
// whole before the next handover can start.
void gfx_render_thread(void* context) {
  gfx_context_t* ctx = (gfx_context_t*)context;
  gfx_handover_t lock(ctx->handover_lock);
  ctx->backend.thread_attach();
  ctx->render_thread_running = 1;
  ctx->render_thread_starting = 0;
  ctx->ready.notify_all();
  for (;;) {
    ctx->work.wait(lock, [ctx] { return ctx->frame_pending || !ctx->render_thread_running; });
    if (!ctx->render_thread_running) break;
    gfx_execute_frame(ctx);
    ctx->frame_pending = 0;
    ctx->done.notify_all();
  }
  ctx->backend.thread_detach();
}

void gfx_render_thread_start() {
  gfx_context_t* ctx = s_gfx;
  new (&ctx->ready) std::condition_variable();
  if (thread_start(&ctx->render_thread, gfx_render_thread, ctx, THREAD_STACK_SIZE) < 0) {
    LOG_FATAL(g_log_gfx, "the render thread could not be started");
  }
  gfx_handover_t lock(ctx->handover_lock);
  ctx->ready.wait(lock, [ctx] { return ctx->render_thread_starting == 0; });
}

void gfx_submit_frame() {
  gfx_context_t* ctx = s_gfx;
  gfx_handover_t lock(ctx->handover_lock);
  ctx->done.wait(lock, [ctx] { return ctx->frame_pending == 0; });

  {
    // Other threads may be recording: they reach the buffer through the
    // pointer this swaps, under the recording lock.
    std::lock_guard<std::mutex> record(ctx->record_lock);
    gfx_command_buffer_t* next = ctx->executing;
    ctx->executing = ctx->recording;
    ctx->recording = next;
    next->pre_draw.written = next->pre_draw.read = 0;
    next->post_draw.written = next->post_draw.read = 0;
    next->draw_count = 0;
    next->draws_refused = 0;
  }
  static_assert(sizeof ctx->views == sizeof ctx->executing->views, "view tables match");
  static_assert(sizeof ctx->scissors == sizeof ctx->executing->scissors, "scissor tables match");
  memcpy(ctx->executing->views, ctx->views, sizeof ctx->views);
  memcpy(ctx->executing->scissors, ctx->scissors, sizeof ctx->scissors);

  {
    std::lock_guard<std::mutex> arena_lock(ctx->arena_lock);
    gfx_frame_arena_t* arena = &ctx->arena;
    arena->limit = arena->current;
    arena->current = arena->direction == 1 ? arena->base : arena->end;
    arena->direction = 1 - arena->direction;
  }

  ctx->frame_pending = 1;
  ctx->work.notify_one();
}

void gfx_wait_idle() {
  gfx_context_t* ctx = s_gfx;
  gfx_handover_t lock(ctx->handover_lock);
  ctx->done.wait(lock, [ctx] { return ctx->frame_pending == 0; });
}

void gfx_shutdown() {
  gfx_context_t* ctx = s_gfx;
  {
    gfx_handover_t lock(ctx->handover_lock);
    ctx->done.wait(lock, [ctx] { return ctx->frame_pending == 0; });
    ctx->render_thread_running = 0;
    ctx->work.notify_one();
  }
  thread_join(&ctx->render_thread);
  gfx_context_destroy();
}
