// The save-data service: operation lists, the worker's file jobs and the tick.
#include "save_data/save_data.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "core/allocator.h"
#include "core/str.h"
#include "fs/dir_device.h"
#include "platform/app_desc.h"
#include "platform/platform.h"

static const service_owner_t s_save_data_owner = {&g_log_save_data, "save_data"};

// ---- operation lists -------------------------------------------------------------

static void save_data_list_init(save_data_link_t* head) { head->prev = head->next = head; }

// The lists are circular and the head is a link without an operation, so a head that points at
// itself means empty.
static bool save_data_list_empty(const save_data_link_t* head) { return head->next == head; }

// The link's own pointers are left as they were, so the caller must insert it elsewhere or free
// its operation next.
static void save_data_list_unlink(save_data_link_t* link) {
  link->prev->next = link->next;
  link->next->prev = link->prev;
}

// Inserts `link` between `prev` and prev's successor.
static void save_data_list_insert(save_data_link_t* prev, save_data_link_t* link) {
  link->prev = prev;
  link->next = prev->next;
  prev->next->prev = link;
  prev->next = link;
}

// Steps back from the link to the operation that contains it. Never pass a list head, which is not
// inside an operation.
static save_data_op_t* save_data_op_of(save_data_link_t* link) {
  return (save_data_op_t*)((u8*)link - offsetof(save_data_op_t, link));
}

static void save_data_op_free(save_data_op_t* op) {
  if (op->data) allocator_free(&g_object_allocator, op->data);
  delete op;
}

// Each link is taken out before its operation is freed, because the link lies in that same memory.
// The head ends up empty and usable.
static void save_data_list_free(save_data_link_t* head) {
  while (!save_data_list_empty(head)) {
    save_data_link_t* link = head->next;
    save_data_list_unlink(link);
    save_data_op_free(save_data_op_of(link));
  }
}

// ---- worker jobs --------------------------------------------------------------------

// "<save path>/<name>" into `path`; false when it would not fit (a cut path names another file).
static bool save_data_path(const save_data_backend_t* backend, const char* name, char path[SAVE_DATA_PATH_CAPACITY]) {
  // snprintf returns the length the whole text needs, even when it cuts it. With 260 bytes, a
  // 195-character save path, the slash and a 63-character name make 259 and fit; one character
  // more is refused.
  int length = snprintf(path, SAVE_DATA_PATH_CAPACITY, "%s/%s", backend->save_path, name);
  return length >= 0 && length < (int)SAVE_DATA_PATH_CAPACITY;
}

static i32 save_data_write_file(save_data_backend_t* backend, save_data_op_t* op) {
  char path[SAVE_DATA_PATH_CAPACITY];
  // The data is null here when save_data_write could not copy the bytes.
  if (!op->data || !save_data_path(backend, op->name, path)) return SERVICE_FAILED;
  if (op->mode != SAVE_DATA_REPLACE) {
    u32 existing = fs_open(path, FS_READ);
    if (existing) {
      fs_close(existing);
      return SERVICE_EXISTS;
    }
  }
  // The replace goes to the save folder's own device, which the mount maps the save path onto.
  char sub_path[SAVE_DATA_NAME_CAPACITY];
  // The device takes paths relative to its own root, so the name goes in without the save path. A
  // name that normalizes to nothing names no file and fails.
  if (fs_normalize_path(sub_path, op->name) != 0 || !sub_path[0]) return SERVICE_FAILED;
  return fs_dir_replace_file(backend->mount, sub_path, op->data, op->size) == 0 ? SERVICE_OK : SERVICE_FAILED;
}

static i32 save_data_read_file(save_data_backend_t* backend, save_data_op_t* op) {
  char path[SAVE_DATA_PATH_CAPACITY];
  if (!save_data_path(backend, op->name, path)) return SERVICE_FAILED;
  u32 file = fs_open(path, FS_READ);
  // The failed open does not say why, so the device is asked what stands at the name: something
  // other than a regular file gets its own result, and everything else counts as missing.
  if (!file) {
    char sub_path[SAVE_DATA_NAME_CAPACITY];
    const bool named = fs_normalize_path(sub_path, op->name) == 0 && sub_path[0];
    return named && fs_dir_kind(backend->mount, sub_path) == FS_DIR_OTHER ? SERVICE_NOT_A_FILE : SERVICE_MISSING;
  }
  i64 size = fs_size(file);
  // The cap is tested before any memory is taken. With a cap of 100 and a file of 150 bytes, the
  // operation ends with size 150 and no data, so the listener learns how much room the file needs.
  if (op->size && size > (i64)op->size) {
    fs_close(file);
    op->size = size > (i64)UINT32_MAX ? UINT32_MAX : (u32)size;
    return SERVICE_TOO_LARGE;
  }
  // An empty file, a negative size and one above INT32_MAX, which the allocator's i32 size cannot
  // hold, all leave data null and end as a failure below.
  u8* data = size > 0 && size <= INT32_MAX ? (u8*)allocator_alloc(&g_object_allocator, (i32)size, 8) : nullptr;
  u64 got = 0;
  // One fs_read may give fewer bytes than asked for, so reading goes on until the size is reached
  // or a call gives none.
  while (data && got < (u64)size) {
    u64 n = fs_read(file, data + got, (u64)size - got);
    if (n == 0) break;
    got += n;
  }
  fs_close(file);
  // A file that ended early is refused whole. The partial buffer is freed here because op->data is
  // not set yet and nothing else would free it.
  if (!data || got != (u64)size) {
    if (data) allocator_free(&g_object_allocator, data);
    return SERVICE_FAILED;
  }
  op->data = data;
  op->size = (u32)size;
  return SERVICE_OK;
}

static i32 save_data_rename_file(save_data_backend_t* backend, save_data_op_t* op) {
  char from[SAVE_DATA_NAME_CAPACITY];
  char to[SAVE_DATA_NAME_CAPACITY];
  if (fs_normalize_path(from, op->name) != 0 || !from[0] || fs_normalize_path(to, op->new_name) != 0 || !to[0]) {
    return SERVICE_FAILED;
  }
  const i32 renamed = fs_dir_rename_file(backend->mount, from, to);
  // The device answers -2 when the new name is taken, the one failure that listeners can tell from
  // the rest.
  return renamed == 0 ? SERVICE_OK : renamed == -2 ? SERVICE_EXISTS : SERVICE_FAILED;
}

static void save_data_start_next(save_data_api_t* service);

// Main thread: the running operation has finished.
static void save_data_job_done(void* arg) {
  save_data_api_t* service = (save_data_api_t*)arg;
  save_data_backend_t* backend = service->backend_state;
  save_data_list_insert(service->finished.prev, &backend->running->link);  // reported in the order they finished
  // This must be cleared before the next start, since save_data_start_next does nothing while an
  // operation is running.
  backend->running = nullptr;
  save_data_start_next(service);
}

// Worker thread: performs the running operation.
static void save_data_job(void* arg) {
  save_data_api_t* service = (save_data_api_t*)arg;
  save_data_backend_t* backend = service->backend_state;
  save_data_op_t* op = backend->running;
  switch (op->mode) {
    case SAVE_DATA_READ: op->result = save_data_read_file(backend, op); break;
    case SAVE_DATA_RENAME: op->result = save_data_rename_file(backend, op); break;
    default: op->result = save_data_write_file(backend, op); break;
  }
  // The post comes last: once the completion can run, the main thread may report and free the
  // operation, so the worker must not touch it afterwards.
  thread_pool_post_completion(backend->pool, save_data_job_done, service);
}

// The operation queued last starts first, except that operations on one file
// keep their order: the oldest pending one on that file's name goes instead.
static void save_data_start_next(save_data_api_t* service) {
  save_data_backend_t* backend = service->backend_state;
  if (backend->running || save_data_list_empty(&service->pending)) return;
  // The front of pending is the newest operation, and the walk goes from the oldest end towards
  // it. If A1, B1 and A2 were queued in that order, A2 picks the name, A1 is found first and runs,
  // then A2, then B1. The walk always ends, at the latest on the newest operation itself.
  const char* name = save_data_op_of(service->pending.next)->name;
  save_data_link_t* link = service->pending.prev;
  while (strcmp(save_data_op_of(link)->name, name) != 0) link = link->prev;
  save_data_list_unlink(link);
  // The job gets only the service and finds its operation through running, so this is set before
  // the submit.
  backend->running = save_data_op_of(link);
  thread_pool_submit(backend->pool, save_data_job, service);
}

// ---- the service ----------------------------------------------------------------------

static i32 save_data_ignore_command(void*, const api_command_t*) { return 0; }

static const save_data_backend_ops_t s_save_data_backend_ops = {save_data_backend_update, save_data_ignore_command,
                                                                nullptr};

save_data_api_t* save_data_create(const save_data_config_t* config) {
  save_data_config_t c = config ? *config : save_data_config_t{};
  const char* host_folder = c.host_folder ? c.host_folder : s_platform.app_data_folder;
  const char* mount_name = c.mount_name ? c.mount_name : "savedata";
  const char* save_path = c.save_path ? c.save_path : "savedata";

  char folder[FS_DIR_MAX_PATH];
  const char* title = s_app_desc ? s_app_desc->title : nullptr;
  int length = title ? snprintf(folder, sizeof folder, "%s/%s", host_folder, title)
                     : snprintf(folder, sizeof folder, "%s", host_folder);
  // A cut folder name would mount some other folder, so it is refused before anything has been
  // created.
  if (length < 0 || length >= (int)sizeof folder) return nullptr;

  thread_pool_t* pool = thread_pool_create(&g_default_allocator);
  if (!pool) return nullptr;
  fs_device_t* device = fs_mount_directory(folder, nullptr);
  if (!device || fs_mount(device, mount_name, save_path, FS_MOUNT_READ | FS_MOUNT_WRITE) != 0) {
    // The device is destroyed here only because no mount took it; after a successful mount it is
    // left alone, even by save_data_destroy.
    if (device) device->ops->destroy(device);
    thread_pool_destroy(pool);
    return nullptr;
  }

  save_data_backend_t* backend = new save_data_backend_t();
  backend->mount = device;
  str_copy(backend->save_path, save_path, sizeof backend->save_path);
  backend->pool = pool;

  save_data_api_t* service = new save_data_api_t();
  service->backend_state = backend;
  service->backend = &s_save_data_backend_ops;
  // Each head must point at itself before its first use: a head with null links would not test as
  // empty.
  save_data_list_init(&service->pending);
  save_data_list_init(&service->finished);
  save_data_list_init(&service->done);
  return service;
}

void save_data_destroy(save_data_api_t* service) {
  if (!service) return;
  save_data_backend_t* backend = service->backend_state;
  // The pool goes first, so that no worker still uses an operation when it is freed. The running
  // one is in none of the three lists and needs its own free.
  thread_pool_destroy(backend->pool);
  if (backend->running) save_data_op_free(backend->running);
  save_data_list_free(&service->pending);
  save_data_list_free(&service->finished);
  save_data_list_free(&service->done);
  delete backend;
  delete service;
}

// A new operation at the front of the pending list.
static save_data_op_t* save_data_queue(save_data_api_t* service, const char* name, u32 kind, u32 mode) {
  save_data_op_t* op = new save_data_op_t();
  // The name is copied, so the caller's string need not outlive the call.
  str_copy(op->name, name, sizeof op->name);
  op->kind = kind;
  op->mode = mode;
  save_data_list_insert(&service->pending, &op->link);
  return op;
}

i32 save_data_write(save_data_api_t* service, const save_data_write_request_t* request) {
  if (!request->name || !request->data || !request->size) return 0;
  u32 mode = request->overwrite ? SAVE_DATA_REPLACE : SAVE_DATA_WRITE_NEW;
  // The operation is already in pending while the rest is filled in. That works because the worker
  // sees only the running operation, and pending is taken from on the main thread; the lists have
  // no lock, so requests belong on that thread too.
  save_data_op_t* op = save_data_queue(service, request->name, request->kind, mode);
  // Without a copy (no memory) the write fails with -100 when it runs.
  if (request->size <= INT32_MAX) op->data = allocator_alloc(&g_object_allocator, (i32)request->size, 8);
  if (op->data) memcpy(op->data, request->data, request->size);
  op->size = request->size;
  return 0;
}

i32 save_data_read(save_data_api_t* service, const save_data_read_request_t* request) {
  if (!request->name) return 0;
  // The size field carries the cap until the read succeeds and puts the byte count there.
  save_data_queue(service, request->name, request->kind, SAVE_DATA_READ)->size = request->max_size;
  return 0;
}

i32 save_data_rename(save_data_api_t* service, const save_data_rename_request_t* request) {
  if (!request->name || !request->new_name) return 0;
  save_data_op_t* op = save_data_queue(service, request->name, request->kind, SAVE_DATA_RENAME);
  str_copy(op->new_name, request->new_name, sizeof op->new_name);
  return 0;
}

// The done list is not looked at, since its operations have already been turned into events.
bool save_data_idle(const save_data_api_t* service) {
  return save_data_list_empty(&service->pending) && !service->backend_state->running &&
         save_data_list_empty(&service->finished) && service->events.count == 0;
}

void save_data_backend_update(save_data_api_t* service) {
  // This starts an operation queued while the worker was idle. When one is running it does
  // nothing, and the completion drained below starts the next without waiting for another tick.
  save_data_start_next(service);
  thread_pool_drain_completions(service->backend_state->pool);
}

void* save_data_push_event(save_data_api_t* service, u32 type, i32 size) {
  return service_events_push(&s_save_data_owner, &service->events, type, size);
}

// Moves every finished operation to the done list and pushes its event.
static void save_data_report_finished(save_data_api_t* service) {
  while (!save_data_list_empty(&service->finished)) {
    save_data_link_t* link = service->finished.next;
    save_data_list_unlink(link);
    // The operation is kept rather than freed because a read's event points at its bytes, which
    // must last until the listeners have run.
    save_data_list_insert(service->done.prev, link);
    save_data_op_t* op = save_data_op_of(link);
    if (op->mode == SAVE_DATA_READ) {
      save_data_read_event_t* event =
          (save_data_read_event_t*)save_data_push_event(service, SAVE_DATA_EVENT_READ, sizeof(save_data_read_event_t));
      *event = {op->result, {}, op->kind, op->data, op->size};
      // Both arrays hold SAVE_DATA_NAME_CAPACITY bytes, so the whole array is copied with its
      // terminator.
      memcpy(event->name, op->name, sizeof event->name);
    } else {
      const bool renamed = op->mode == SAVE_DATA_RENAME;
      save_data_write_event_t* event = (save_data_write_event_t*)save_data_push_event(
          service, renamed ? SAVE_DATA_EVENT_RENAMED : SAVE_DATA_EVENT_WRITTEN, sizeof(save_data_write_event_t));
      *event = {op->result, {}, op->kind};
      memcpy(event->name, renamed ? op->new_name : op->name, sizeof event->name);
    }
  }
}

void save_data_update(save_data_api_t* service, f32) {
  service_commands_run(service, &service->commands, service->backend->command);
  if (service->backend->update) service->backend->update(service);
  save_data_report_finished(service);
  if (service->events.count > 0) {
    service->dispatching = 1;
    service_events_dispatch(service, &service->events, service->listeners, SERVICE_LISTENER_CAPACITY);
    service->dispatching = 0;
  }
  // Only now has every listener seen the events, so the bytes they point at can go. An operation
  // that a listener queued during the dispatch sits in pending, untouched by this, and starts in a
  // later update.
  save_data_list_free(&service->done);
}

i32 save_data_add_listener(save_data_api_t* service, api_listener_fn callback, void* user) {
  return service_listener_add(service->listeners, SERVICE_LISTENER_CAPACITY, callback, user);
}

void save_data_remove_listener(save_data_api_t* service, i32 slot) {
  // Clearing the slot moves no other listener, so the remaining slot numbers stay valid. A slot
  // out of range, such as the -1 of a failed add, is ignored.
  if (slot >= 0 && slot < SERVICE_LISTENER_CAPACITY) service->listeners[slot] = {};
}
