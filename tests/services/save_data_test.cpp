// The save-data service: round trips through the worker, the order of queued
// operations, the results of each kind, its capacities, and writes killed
// half-way that must leave a whole file behind.
#include "save_data/save_data.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fatal_trap.h"
#include "fs/dir_device.h"
#include "platform/app_desc.h"
#include "platform/platform.h"
#include "temp_dir.h"

namespace {

void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The replace temporaries beside the host file `target` ("<target>.<pid>-<serial>.tmp").
std::vector<std::string> temporaries_of(const std::string& target) {
  std::vector<std::string> found;
  const std::string prefix = std::filesystem::path(target).filename().string() + ".";
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(target).parent_path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && e.path().extension() == ".tmp") found.push_back(e.path().string());
  }
  return found;
}

// What a listener saw of one event.
struct seen_t {
  u32 type;
  i32 result;
  std::string name;
  u32 kind;
  bool has_data;
  std::string data;  // copied during the call
  i32 tick;
  bool on_main_thread;
  u8 dispatching;
};

// Records every event and drives the service tick by tick.
struct recorder_t {
  save_data_api_t* service = nullptr;
  std::vector<seen_t> seen;
  i32 tick_number = 0;
  std::thread::id main_thread = std::this_thread::get_id();
  std::function<void(const seen_t&)> on_event;

  static void listen(void* service, const api_event_t* event, void* user) {
    recorder_t* self = (recorder_t*)user;
    seen_t s = {event->type, 0, "", 0, false, "", self->tick_number, std::this_thread::get_id() == self->main_thread,
                ((save_data_api_t*)service)->dispatching};
    if (event->type == SAVE_DATA_EVENT_READ) {
      const save_data_read_event_t* e = (const save_data_read_event_t*)event->data;
      s.result = e->result;
      s.name = e->name;
      s.kind = e->kind;
      s.has_data = e->data != nullptr;
      if (e->data) s.data.assign((const char*)e->data, e->size);
    } else {
      const save_data_write_event_t* e = (const save_data_write_event_t*)event->data;
      s.result = e->result;
      s.name = e->name;
      s.kind = e->kind;
    }
    self->seen.push_back(s);
    if (self->on_event) self->on_event(s);
  }

  void tick() {
    ++tick_number;
    save_data_update(service, 1.0f / 60.0f);
  }

  // Ticks, letting the worker finish between ticks, until `count` events arrived; false after 100 ticks.
  bool run_until(size_t count) {
    for (i32 i = 0; i < 100 && seen.size() < count; ++i) {
      tick();
      thread_pool_wait_idle(service->backend_state->pool);
    }
    return seen.size() >= count;
  }

  void write(const char* name, const std::string& data, u8 overwrite, u32 kind) {
    save_data_write_request_t request = {name, data.data(), (u32)data.size(), overwrite, kind};
    EXPECT_EQ(save_data_write(service, &request), 0);
  }

  void read(const char* name, u32 kind) {
    save_data_read_request_t request = {name, kind, 0};
    EXPECT_EQ(save_data_read(service, &request), 0);
  }
};

bool list_is_empty(const save_data_link_t* head) { return head->next == head; }

app_desc_t k_test_app = {"orrin-test", nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

class SaveData : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs_init());
    previous_app_ = s_app_desc;
    s_app_desc = &k_test_app;
    save_data_config_t config = {temp_.root.c_str(), nullptr, nullptr};
    rec_.service = save_data_create(&config);
    ASSERT_NE(rec_.service, nullptr);
    ASSERT_EQ(save_data_add_listener(rec_.service, recorder_t::listen, &rec_), 0);
  }

  void TearDown() override {
    g_fs_dir_replace_probe = nullptr;
    save_data_destroy(rec_.service);
    s_app_desc = previous_app_;
    fs_shutdown();
  }

  // The host file behind a save name: the host folder joined with the application title.
  std::string host_file(const std::string& name) const { return temp_.path("orrin-test/" + name); }

  bool idle() const {
    return !rec_.service->backend_state->running && list_is_empty(&rec_.service->pending) &&
           list_is_empty(&rec_.service->finished) && list_is_empty(&rec_.service->done);
  }

  temp_dir_t temp_;
  app_desc_t* previous_app_ = nullptr;
  recorder_t rec_;
};

// ---- round trip and order ---------------------------------------------------------

namespace {

std::atomic<bool> s_writer_release;
std::atomic<bool> s_writer_started;
std::atomic<bool> s_writer_on_main;
std::thread::id s_main_thread;

// Holds the writer until the test releases it, and notes the thread it runs on.
void hold_writer(u32 stage, u64) {
  if (stage != FS_DIR_REPLACE_WRITING) return;
  if (std::this_thread::get_id() == s_main_thread) s_writer_on_main = true;
  s_writer_started = true;
  while (!s_writer_release) std::this_thread::yield();
}

}  // namespace

TEST_F(SaveData, RoundTripThroughTheWorkerReportsOnTheMainThreadInTickOrder) {
  s_main_thread = std::this_thread::get_id();
  s_writer_release = false;
  s_writer_started = false;
  s_writer_on_main = false;
  g_fs_dir_replace_probe = hold_writer;
  // As the game does with its settings: a good write is followed by a write of the backup.
  rec_.on_event = [&](const seen_t& s) {
    if (s.type == SAVE_DATA_EVENT_WRITTEN && s.name == "slot.json" && s.result == 0) rec_.write("slot.bak", "{}", 1, 9);
  };

  rec_.write("slot.json", "{\"level\":3}", 1, 7);
  rec_.read("slot.json", 8);  // same file, queued later: it reads what the write left

  rec_.tick();  // tick 1 starts the write; the worker holds in the middle of it
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!s_writer_started && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_TRUE(rec_.seen.empty());
  EXPECT_NE(rec_.service->backend_state->running, nullptr);
  s_writer_release = true;
  ASSERT_TRUE(s_writer_started) << "tick 1 did not start the write";
  thread_pool_wait_idle(rec_.service->backend_state->pool);

  rec_.tick();  // tick 2 drains the write's completion, reports it and starts the read
  ASSERT_GE(rec_.seen.size(), 1u);
  EXPECT_EQ(rec_.seen[0].tick, 2);

  ASSERT_TRUE(rec_.run_until(3));
  struct expected_t {
    u32 type;
    const char* name;
    u32 kind;
    const char* data;
  };
  const expected_t expected[] = {
      {SAVE_DATA_EVENT_WRITTEN, "slot.json", 7, nullptr},
      {SAVE_DATA_EVENT_READ, "slot.json", 8, "{\"level\":3}"},
      {SAVE_DATA_EVENT_WRITTEN, "slot.bak", 9, nullptr},
  };
  ASSERT_EQ(rec_.seen.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const seen_t& s = rec_.seen[i];
    EXPECT_EQ(s.type, expected[i].type);
    EXPECT_EQ(s.name, expected[i].name);
    EXPECT_EQ(s.kind, expected[i].kind);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.data, expected[i].data ? expected[i].data : "");
    EXPECT_TRUE(s.on_main_thread);
    EXPECT_EQ(s.dispatching, 1);
  }
  EXPECT_GE(rec_.seen[1].tick, 2);
  EXPECT_GT(rec_.seen[2].tick, rec_.seen[0].tick);  // queued during tick 2's delivery
  EXPECT_FALSE(s_writer_on_main);
  EXPECT_EQ(rec_.service->dispatching, 0);
  EXPECT_TRUE(idle());  // every reported operation was freed with its data
  EXPECT_EQ(host_file_text(host_file("slot.json")), "{\"level\":3}");
  EXPECT_EQ(host_file_text(host_file("slot.bak")), "{}");
}

TEST_F(SaveData, OneFileKeepsQueueOrderOtherwiseTheNewestStartsFirst) {
  // One tick's requests: the two on a.json and the read of it run in queue order
  // although the read of b.json was queued after the first write.
  rec_.write("a.json", "a1", 1, 1);
  rec_.read("b.json", 2);
  rec_.write("a.json", "a2", 1, 3);
  rec_.read("a.json", 4);
  ASSERT_TRUE(rec_.run_until(4));
  std::vector<u32> kinds;
  for (const seen_t& s : rec_.seen) kinds.push_back(s.kind);
  EXPECT_EQ(kinds, (std::vector<u32>{1, 3, 4, 2}));
  EXPECT_EQ(rec_.seen[2].data, "a2");
  EXPECT_EQ(rec_.seen[3].result, SERVICE_MISSING);

  // Reads of different files queued in one tick: the newest runs first, each with its event.
  rec_.seen.clear();
  rec_.read("x.json", 5);
  rec_.read("y.json", 6);
  ASSERT_TRUE(rec_.run_until(2));
  EXPECT_EQ(rec_.seen[0].kind, 6u);
  EXPECT_EQ(rec_.seen[1].kind, 5u);
}

// ---- results ------------------------------------------------------------------------

TEST_F(SaveData, ResultsOfEachKind) {
  struct case_t {
    const char* name;
    const char* existing;  // null: no file before
    u32 mode;
    const char* payload;
    i32 result;
    const char* after;  // the file afterwards (for a read: the bytes read); null: still missing
  };
  const case_t cases[] = {
      {"read_missing", nullptr, SAVE_DATA_READ, nullptr, SERVICE_MISSING, nullptr},
      {"read_empty", "", SAVE_DATA_READ, nullptr, SERVICE_FAILED, ""},
      {"read", "saved", SAVE_DATA_READ, nullptr, SERVICE_OK, "saved"},
      {"new_over_existing", "old", SAVE_DATA_WRITE_NEW, "new", SERVICE_EXISTS, "old"},
      {"replace_existing", "old", SAVE_DATA_REPLACE, "new", SERVICE_OK, "new"},
      {"new", nullptr, SAVE_DATA_WRITE_NEW, "new", SERVICE_OK, "new"},
      {"deep/folder/new", nullptr, SAVE_DATA_WRITE_NEW, "nested", SERVICE_OK, "nested"},
  };
  std::filesystem::create_directories(host_file(""));
  for (const case_t& c : cases) {
    if (c.existing) write_text(host_file(c.name), c.existing);
    if (c.mode == SAVE_DATA_READ) {
      rec_.read(c.name, 0);
    } else {
      rec_.write(c.name, c.payload, c.mode == SAVE_DATA_REPLACE, 0);
    }
  }
  ASSERT_TRUE(rec_.run_until(std::size(cases)));
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    const seen_t* s = nullptr;
    for (const seen_t& e : rec_.seen) {
      if (e.name == c.name) s = &e;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, c.mode == SAVE_DATA_READ ? SAVE_DATA_EVENT_READ : SAVE_DATA_EVENT_WRITTEN);
    EXPECT_EQ(s->result, c.result);
    if (c.mode == SAVE_DATA_READ) {
      EXPECT_EQ(s->has_data, c.result == SERVICE_OK);
      EXPECT_EQ(s->data, c.result == SERVICE_OK ? c.after : "");
    }
    if (c.after) {
      EXPECT_EQ(host_file_text(host_file(c.name)), c.after);
    } else {
      EXPECT_FALSE(std::filesystem::exists(host_file(c.name)));
    }
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(host_file(""))) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

// A capped read refuses a larger file before reading it, telling its size; a
// rename moves a file to a free name only, never over another file.
TEST_F(SaveData, ACappedReadRefusesALargerFileAndARenameNeverReplaces) {
  std::filesystem::create_directories(host_file(""));
  write_text(host_file("big"), "12345");
  write_text(host_file("kept"), "old");
  for (u32 cap : {4u, 5u}) {
    save_data_read_request_t read = {"big", cap, cap};
    save_data_read(rec_.service, &read);
  }
  const save_data_rename_request_t renames[] = {
      {"big", "kept", 1}, {"big", "moved", 2}, {"missing", "elsewhere", 3}};
  for (const save_data_rename_request_t& r : renames) save_data_rename(rec_.service, &r);
  ASSERT_TRUE(rec_.run_until(5));
  const struct {
    u32 type;
    const char* name;
    i32 result;
  } expected[] = {{SAVE_DATA_EVENT_READ, "big", SERVICE_TOO_LARGE}, {SAVE_DATA_EVENT_READ, "big", SERVICE_OK},
                  {SAVE_DATA_EVENT_RENAMED, "kept", SERVICE_EXISTS}, {SAVE_DATA_EVENT_RENAMED, "moved", SERVICE_OK},
                  {SAVE_DATA_EVENT_RENAMED, "elsewhere", SERVICE_FAILED}};
  for (const auto& e : expected) {
    bool found = false;
    for (const seen_t& s : rec_.seen) found = found || (s.type == e.type && s.name == e.name && s.result == e.result);
    EXPECT_TRUE(found) << e.name << " " << e.result;
  }
  for (const seen_t& s : rec_.seen) {
    if (s.type != SAVE_DATA_EVENT_READ) continue;
    EXPECT_EQ(s.data, s.result == SERVICE_OK ? "12345" : "") << s.kind;
  }
  EXPECT_EQ(host_file_text(host_file("kept")), "old");
  EXPECT_EQ(host_file_text(host_file("moved")), "12345");
  EXPECT_FALSE(std::filesystem::exists(host_file("big")));
}

TEST_F(SaveData, IncompleteRequestsAreDroppedWithoutAnEvent) {
  const char bytes[] = "x";
  const save_data_write_request_t writes[] = {
      {"zero.json", bytes, 0, 1, 0},
      {"null.json", nullptr, 1, 1, 0},
      {nullptr, bytes, 1, 1, 0},
  };
  for (const save_data_write_request_t& w : writes) EXPECT_EQ(save_data_write(rec_.service, &w), 0);
  save_data_read_request_t read = {nullptr, 0, 0};
  EXPECT_EQ(save_data_read(rec_.service, &read), 0);
  EXPECT_TRUE(idle());
  EXPECT_FALSE(rec_.run_until(1));
  EXPECT_FALSE(std::filesystem::exists(host_file("zero.json")));
}

// ---- capacities ------------------------------------------------------------------------

TEST_F(SaveData, EventAndListenerCapacities) {
  for (i32 i = 0; i < SERVICE_EVENT_CAPACITY; ++i) save_data_push_event(rec_.service, 0, 1);
  EXPECT_FATAL(save_data_push_event(rec_.service, 0, 1), "save_data_push_event(): too many events!");
  service_events_reset(&rec_.service->events);
  save_data_push_event(rec_.service, 0, SERVICE_EVENT_DATA_BYTES);
  EXPECT_FATAL(save_data_push_event(rec_.service, 0, 1), "save_data_push_event(): too much data used for events!");
  service_events_reset(&rec_.service->events);

  for (i32 slot = 1; slot < SERVICE_LISTENER_CAPACITY; ++slot) {
    EXPECT_EQ(save_data_add_listener(rec_.service, recorder_t::listen, &rec_), slot);
  }
  EXPECT_EQ(save_data_add_listener(rec_.service, recorder_t::listen, &rec_), -1);
  save_data_remove_listener(rec_.service, 3);
  EXPECT_EQ(save_data_add_listener(rec_.service, recorder_t::listen, &rec_), 3);
}

// ---- a write killed half-way ------------------------------------------------------------

namespace {

int s_stop_signal_fd = -1;
u32 s_stop_stage;
u64 s_stop_after;

// In the child: at the chosen point of the write, tell the parent and wait to be killed.
void stop_and_wait(u32 stage, u64 written) {
  if (stage != s_stop_stage || written < s_stop_after) return;
  char c = 's';
  if (write(s_stop_signal_fd, &c, 1) != 1) _exit(20);
  for (;;) pause();
}

// The child: a save-data service of its own writes `text` over slot.json and is stopped by the probe.
[[noreturn]] void crash_child(const std::string& host, const std::string& text) {
  if (!fs_init()) _exit(10);
  save_data_config_t config = {host.c_str(), "crash", "crash"};
  save_data_api_t* service = save_data_create(&config);
  if (!service) _exit(11);
  g_fs_dir_replace_probe = stop_and_wait;
  save_data_write_request_t request = {"slot.json", text.data(), (u32)text.size(), 1, 0};
  save_data_write(service, &request);
  for (int i = 0; i < 30000; ++i) {
    save_data_update(service, 0.0f);
    usleep(1000);
  }
  _exit(12);  // the probe was never reached
}

}  // namespace

TEST(SaveDataCrash, AWriteKilledAnywhereLeavesTheOldOrTheNewFileWhole) {
  const std::string old_text(100 * 1024, 'o');
  std::string new_text(4 * FS_DIR_REPLACE_PIECE, '\0');
  for (size_t i = 0; i < new_text.size(); ++i) new_text[i] = (char)('a' + i % 26);
  ASSERT_EQ(s_app_desc, nullptr);  // the save folder is the host folder itself

  struct case_t {
    const char* what;
    u32 stage;
    u64 after;
    bool new_file;
  };
  const case_t cases[] = {
      {"half written", FS_DIR_REPLACE_WRITING, 2 * FS_DIR_REPLACE_PIECE, false},
      {"flushed, not yet renamed", FS_DIR_REPLACE_FLUSHED, 0, false},
      {"renamed", FS_DIR_REPLACE_RENAMED, 0, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir_t temp;
    const std::string target = temp.path("slot.json");
    write_text(target, old_text);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    s_stop_signal_fd = fds[1];
    s_stop_stage = c.stage;
    s_stop_after = c.after;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      crash_child(temp.root, new_text);
    }
    close(fds[1]);

    pollfd stopped = {fds[0], POLLIN, 0};
    char c_read = 0;
    bool reached = poll(&stopped, 1, 30000) == 1 && read(fds[0], &c_read, 1) == 1;
    close(fds[0]);
    if (reached && c.stage == FS_DIR_REPLACE_WRITING) {
      // Really in the middle: part of the new bytes are on disk, beside the untouched old file.
      const std::vector<std::string> temporaries = temporaries_of(target);
      ASSERT_EQ(temporaries.size(), 1u);
      EXPECT_EQ(host_file_text(temporaries[0]).size(), c.after);
      EXPECT_EQ(host_file_text(target), old_text);
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(reached) << "the child ended before the stop point, status " << status;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const std::string after = host_file_text(target);
    EXPECT_EQ(after.size(), c.new_file ? new_text.size() : old_text.size());
    EXPECT_TRUE(after == (c.new_file ? new_text : old_text));

    // The next write goes through, over any temporary file the killed one left.
    ASSERT_TRUE(fs_init());
    recorder_t rec;
    save_data_config_t config = {temp.root.c_str(), nullptr, nullptr};
    rec.service = save_data_create(&config);
    ASSERT_NE(rec.service, nullptr);
    save_data_add_listener(rec.service, recorder_t::listen, &rec);
    rec.write("slot.json", "recovered", 1, 0);
    EXPECT_TRUE(rec.run_until(1));
    EXPECT_EQ(rec.seen.empty() ? 1 : rec.seen[0].result, 0);
    save_data_destroy(rec.service);
    fs_shutdown();
    EXPECT_EQ(host_file_text(target), "recovered");
    EXPECT_EQ(temporaries_of(target), std::vector<std::string>());  // the killed write's stray is gone
  }
}

namespace {

// One saved text of `writer`'s `round`: a head, a body whose length varies, and a checksum of both.
std::string two_writers_text(u32 writer, u32 round) {
  std::string text = "writer " + std::to_string(writer) + " round " + std::to_string(round) + "\n";
  text.append(1000 + (round * 7919 + writer * 104729) % 60000, (char)('a' + (round + writer) % 26));
  u32 sum = 0;
  for (char c : text) sum = sum * 31 + (u8)c;
  return text + "\n" + std::to_string(sum);
}

// Whether `text` is one whole text of two_writers_text.
bool two_writers_text_is_whole(const std::string& text) {
  u32 writer = 0, round = 0;
  if (sscanf(text.c_str(), "writer %u round %u", &writer, &round) != 2) return false;
  return text == two_writers_text(writer, round);
}

}  // namespace

// Two running games saving one file: each replace goes through a temporary of
// its own, so every read in between and afterwards finds one whole save.
TEST(SaveDataTwoProcesses, SavingOneFileLeavesItWholeEveryTime) {
  temp_dir_t temp;
  const std::string target = temp.path("slot.json");
  enum : u32 { WRITERS = 2, ROUNDS = 150 };
  pid_t children[WRITERS];
  for (u32 w = 0; w < WRITERS; ++w) {
    children[w] = fork();
    ASSERT_GE(children[w], 0);
    if (children[w] == 0) {
      if (!fs_init()) _exit(10);
      fs_device_t* device = fs_mount_directory(temp.root.c_str(), nullptr);
      if (!device) _exit(11);
      for (u32 round = 0; round < ROUNDS; ++round) {
        const std::string text = two_writers_text(w, round);
        if (fs_dir_replace_file(device, "slot.json", text.data(), text.size()) != 0) _exit(12);
      }
      _exit(0);
    }
  }
  // Read while they write: a file, once there, is always one whole save.
  u32 reads = 0;
  for (u32 running = WRITERS; running > 0;) {
    const std::string text = host_file_text(target);
    if (!text.empty()) {
      EXPECT_TRUE(two_writers_text_is_whole(text)) << "a torn save of " << text.size() << " bytes";
      ++reads;
    }
    running = 0;
    for (u32 w = 0; w < WRITERS; ++w) {
      if (children[w] < 0) continue;
      int status = 0;
      if (waitpid(children[w], &status, WNOHANG) == children[w]) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << w << " status " << status;
        children[w] = -1;
      } else {
        ++running;
      }
    }
  }
  EXPECT_GT(reads, 0u);
  EXPECT_TRUE(two_writers_text_is_whole(host_file_text(target)));
  EXPECT_EQ(temporaries_of(target), std::vector<std::string>());
}
