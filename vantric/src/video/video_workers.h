// Decoding threads kept for the program's life.
//
// A player runs its decoding loop as one long job on a worker taken from
// here, and gives the worker back once the job has ended. A worker given back
// waits for the next player, so starting and ending a video starts and joins
// no thread once there have been as many workers as videos playing at once.
//
//     thread_pool_t* worker = video_worker_take();  // null: no thread
//     thread_pool_submit(worker, decode_loop, player);
//     ...tell the loop to end...
//     video_worker_give_back(worker);               // waits for the loop to end
//
// Any thread may take and give back. The workers are never destroyed.
#pragma once

#include "core/thread_pool.h"

// An idle worker, or a new one when every worker is busy; null when none can be started.
thread_pool_t* video_worker_take();

// Waits until the worker's job has ended, then keeps it for the next player.
// Null does nothing.
void video_worker_give_back(thread_pool_t* worker);

// Workers started so far, busy or idle.
u32 video_workers_started();
