// The Steam stand-in: client start-up, callback queue, interfaces and the
// persisted statistics of the running game.
#include "steam_standin.h"

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#else
#include <sys/file.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>

#include "standin_internal.h"
#include "stats_file.h"

namespace stdfs = std::filesystem;

struct ISteamUserStats {
  uint8_t unused;
};
struct ISteamApps {
  uint8_t unused;
};
struct ISteamUtils {
  uint8_t unused;
};

static ISteamUserStats s_standin_user_stats;
static ISteamApps s_standin_apps;
static ISteamUtils s_standin_utils;

// The settings with their strings.
struct standin_config_t {
  AppId_t app_id;
  char language[STEAM_STANDIN_LANGUAGE_CAPACITY];
  char data_folder[STEAM_STANDIN_PATH_CAPACITY];
  uint8_t gamepad_text_overlay;
  char lobby_service[300];
  char persona[128];
  char faults[128];
  char lobby_password[256];
  char ice[512];
};

struct standin_queued_t {
  int32_t id;
  uint32_t size;
  SteamAPICall_t call;  // 0 for a callback, else the call whose result this is
  alignas(8) uint8_t data[STEAM_STANDIN_PAYLOAD_CAPACITY];
};

struct standin_t {
  // Settings: as configured, and as taken by the running client.
  standin_config_t configured = {0, STEAM_STANDIN_DEFAULT_LANGUAGE, "", 0, "", "", "", "", ""};
  standin_config_t active;
  char stats_path[STEAM_STANDIN_PATH_CAPACITY];

  // The client: running, and a counter that changes at every start and stop.
  bool running;
  uintptr_t generation = 1;

  // Callback objects in registration order, and the callbacks waiting for them.
  CCallbackBase* registered[STEAM_STANDIN_CALLBACK_CAPACITY];
  uint32_t registered_count;
  struct {
    CCallbackBase* object;
    SteamAPICall_t call;
  } results[STEAM_STANDIN_CALLBACK_CAPACITY];  // call-result objects with the call each waits for
  uint32_t result_count;
  standin_queued_t queue[STEAM_STANDIN_QUEUE_CAPACITY];
  uint32_t queue_head;
  uint32_t queue_count;

  // The user's statistics, once RequestCurrentStats has read them.
  bool stats_read;
  steam_stats_t stats;

  // The gamepad text entry: open, its byte limit, the initial text, and the text submitted last.
  bool text_open;
  uint32_t text_limit;
  char text_initial[STEAM_STANDIN_TEXT_CAPACITY];
  bool entered_valid;
  uint32_t entered_length;
  char entered[STEAM_STANDIN_TEXT_CAPACITY];
};

static standin_t s_standin;

// Copies `text` into `out` when it fits `capacity` bytes, else `fallback`.
static void standin_copy(char* out, size_t capacity, const char* text, const char* fallback) {
  if (!text || !text[0] || strlen(text) >= capacity) text = fallback;
  snprintf(out, capacity, "%s", text);
}

// ---- settings -------------------------------------------------------------------------

void steam_standin_configure(const steam_standin_settings_t* settings) {
  standin_config_t c = {};
  c.app_id = settings->app_id;
  standin_copy(c.language, sizeof c.language, settings->language, STEAM_STANDIN_DEFAULT_LANGUAGE);
  standin_copy(c.data_folder, sizeof c.data_folder, settings->data_folder, "");
  c.gamepad_text_overlay = settings->gamepad_text_overlay;
  standin_copy(c.lobby_service, sizeof c.lobby_service, settings->lobby_service, "");
  standin_copy(c.persona, sizeof c.persona, settings->persona, "");
  standin_copy(c.faults, sizeof c.faults, settings->faults, "");
  // A password too long to keep is kept cut, never dropped: the client
  // refuses one above its limit rather than make a lobby without it.
  if (settings->lobby_password) snprintf(c.lobby_password, sizeof c.lobby_password, "%s", settings->lobby_password);
  standin_copy(c.ice, sizeof c.ice, settings->ice, "");
  s_standin.configured = c;
}

void steam_standin_get_settings(steam_standin_settings_t* out) {
  const standin_config_t* c = &s_standin.configured;
  *out = {c->app_id, c->language, c->data_folder, c->gamepad_text_overlay, c->lobby_service, c->persona, c->faults,
          c->lobby_password, c->ice};
}

static bool standin_stats_path_of(const standin_config_t* c, char* out, size_t capacity) {
  if (!c->data_folder[0]) return false;
  int n = snprintf(out, capacity, "%s/steam_standin/stats_%u.txt", c->data_folder, c->app_id);
  return n > 0 && (size_t)n < capacity;
}

bool steam_standin_stats_path(char* out, size_t capacity) {
  return standin_stats_path_of(&s_standin.configured, out, capacity);
}

// ---- callbacks ------------------------------------------------------------------------

static int32_t standin_registered_index(const CCallbackBase* callback) {
  for (uint32_t i = 0; i < s_standin.registered_count; ++i) {
    if (s_standin.registered[i] == callback) return (int32_t)i;
  }
  return -1;
}

void SteamAPI_RegisterCallback(CCallbackBase* callback, int32_t id) {
  if (!callback) return;
  if (standin_registered_index(callback) < 0) {
    if (s_standin.registered_count == STEAM_STANDIN_CALLBACK_CAPACITY) return;
    s_standin.registered[s_standin.registered_count++] = callback;
  }
  callback->m_nCallbackFlags |= k_ECallbackFlagsRegistered;
  callback->m_iCallback = id;
}

void SteamAPI_UnregisterCallback(CCallbackBase* callback) {
  int32_t index = callback ? standin_registered_index(callback) : -1;
  if (index < 0) return;
  uint32_t after = s_standin.registered_count - (uint32_t)index - 1;
  memmove(&s_standin.registered[index], &s_standin.registered[index + 1], after * sizeof(CCallbackBase*));
  --s_standin.registered_count;
  callback->m_nCallbackFlags &= (uint8_t)~k_ECallbackFlagsRegistered;
}

static bool standin_queue(int32_t id, SteamAPICall_t call, const void* data, uint32_t size) {
  if (!s_standin.running || size > STEAM_STANDIN_PAYLOAD_CAPACITY || (size && !data)) return false;
  if (s_standin.queue_count == STEAM_STANDIN_QUEUE_CAPACITY) {
    fprintf(stderr, "steam_standin: the callback queue is full; callback %d dropped\n", id);
    return false;
  }
  standin_queued_t* q = &s_standin.queue[(s_standin.queue_head + s_standin.queue_count) % STEAM_STANDIN_QUEUE_CAPACITY];
  q->id = id;
  q->size = size;
  q->call = call;
  memset(q->data, 0, sizeof q->data);
  if (size) memcpy(q->data, data, size);
  ++s_standin.queue_count;
  return true;
}

bool steam_standin_post_callback(int32_t id, const void* data, uint32_t size) { return standin_queue(id, 0, data, size); }

bool standin_post_call_result(SteamAPICall_t call, int32_t id, const void* data, uint32_t size) {
  return call != 0 && standin_queue(id, call, data, size);
}

static int32_t standin_result_index(const CCallbackBase* callback, SteamAPICall_t call) {
  for (uint32_t i = 0; i < s_standin.result_count; ++i) {
    if (s_standin.results[i].call == call && (!callback || s_standin.results[i].object == callback)) return (int32_t)i;
  }
  return -1;
}

static void standin_result_remove(int32_t index) {
  memmove(&s_standin.results[index], &s_standin.results[index + 1],
          (s_standin.result_count - (uint32_t)index - 1) * sizeof s_standin.results[0]);
  --s_standin.result_count;
}

void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
  if (!callback || call == 0) return;
  int32_t index = standin_result_index(nullptr, call);
  if (index >= 0) {
    s_standin.results[index].object = callback;
    return;
  }
  if (s_standin.result_count == STEAM_STANDIN_CALLBACK_CAPACITY) {
    fprintf(stderr, "steam_standin: too many call results waiting; call %llu is not followed\n", (unsigned long long)call);
    return;
  }
  s_standin.results[s_standin.result_count++] = {callback, call};
}

void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
  int32_t index = callback ? standin_result_index(callback, call) : -1;
  if (index >= 0) standin_result_remove(index);
}

// Hands a call's result to the object waiting for it, which then waits no more.
static void standin_deliver_result(standin_queued_t* q) {
  int32_t index = standin_result_index(nullptr, q->call);
  if (index < 0) return;
  CCallbackBase* object = s_standin.results[index].object;
  standin_result_remove(index);
  if (object->m_iCallback == q->id && object->run) object->run(object, q->data);
}

void SteamAPI_RunCallbacks() {
  if (!s_standin.running) return;
  standin_lobby_pump();
  for (uint32_t due = s_standin.queue_count; due > 0 && s_standin.running; --due) {
    // Taken out first: a callback may queue more or stop the client.
    standin_queued_t q = s_standin.queue[s_standin.queue_head];
    s_standin.queue_head = (s_standin.queue_head + 1) % STEAM_STANDIN_QUEUE_CAPACITY;
    --s_standin.queue_count;
    if (q.call) {
      standin_deliver_result(&q);
      continue;
    }

    // A callback may (un)register objects; each of the objects registered now
    // runs if it is still registered when its turn comes.
    CCallbackBase* targets[STEAM_STANDIN_CALLBACK_CAPACITY];
    uint32_t count = s_standin.registered_count;
    memcpy(targets, s_standin.registered, count * sizeof(CCallbackBase*));
    for (uint32_t i = 0; i < count; ++i) {
      if (standin_registered_index(targets[i]) < 0 || targets[i]->m_iCallback != q.id) continue;
      if (targets[i]->run) targets[i]->run(targets[i], q.data);
    }
  }
}

// ---- start-up and interfaces ----------------------------------------------------------

static void standin_clear_session() {
  s_standin.queue_head = 0;
  s_standin.queue_count = 0;
  s_standin.stats_read = false;
  steam_stats_clear(&s_standin.stats, s_standin.active.app_id);
  s_standin.text_open = false;
  s_standin.entered_valid = false;
  s_standin.entered_length = 0;
}

bool SteamAPI_Init() {
  if (s_standin.running) return true;
  const standin_config_t* c = &s_standin.configured;
  if (c->app_id == 0 || !standin_stats_path_of(c, s_standin.stats_path, sizeof s_standin.stats_path)) return false;
  s_standin.active = *c;
  standin_clear_session();
  s_standin.running = true;
  ++s_standin.generation;
  standin_lobby_start(c->app_id, c->lobby_service, c->persona, c->faults, c->lobby_password, c->ice);
  return true;
}

void SteamAPI_Shutdown() {
  if (!s_standin.running) return;
  standin_lobby_stop();
  s_standin.running = false;
  ++s_standin.generation;
  standin_clear_session();
  s_standin.result_count = 0;
}

HSteamUser SteamAPI_GetHSteamUser() { return s_standin.running ? 1 : 0; }

void* SteamInternal_FindOrCreateUserInterface(HSteamUser user, const char* version) {
  if (!s_standin.running || user != 1 || !version) return nullptr;
  if (strcmp(version, STEAMUSERSTATS_INTERFACE_VERSION) == 0) return &s_standin_user_stats;
  if (strcmp(version, STEAMAPPS_INTERFACE_VERSION) == 0) return &s_standin_apps;
  if (strcmp(version, STEAMUTILS_INTERFACE_VERSION) == 0) return &s_standin_utils;
  return standin_lobby_interface(version);
}

void* SteamInternal_ContextInit(void* context_init_data) {
  SteamContextInitData_t* data = (SteamContextInitData_t*)context_init_data;
  if (data->counter != s_standin.generation) {
    data->counter = s_standin.generation;
    data->init(data->context);
  }
  return data->context;
}

// ---- ISteamUserStats ------------------------------------------------------------------

static bool standin_stats_ready(const ISteamUserStats* self) {
  return s_standin.running && self == &s_standin_user_stats && s_standin.stats_read;
}

// Reads the persisted file into `out`: true for a good file or none at all.
static bool standin_read_stats(steam_stats_t* out) {
  std::error_code ec;
  stdfs::file_status status = stdfs::status(s_standin.stats_path, ec);
  if (status.type() == stdfs::file_type::not_found) {
    steam_stats_clear(out, s_standin.active.app_id);
    return true;
  }
  if (ec || status.type() != stdfs::file_type::regular) return false;
  FILE* f = fopen(s_standin.stats_path, "rb");
  if (!f) return false;
  std::string text(STEAM_STATS_FILE_MAX + 1, '\0');
  size_t size = fread(text.data(), 1, text.size(), f);
  bool failed = ferror(f) != 0;
  fclose(f);
  return !failed && steam_stats_parse(text.data(), size, s_standin.active.app_id, out);
}

bool SteamAPI_ISteamUserStats_RequestCurrentStats(ISteamUserStats* self) {
  if (!s_standin.running || self != &s_standin_user_stats) return false;
  // Statistics in memory are newer than the file: a second request keeps them.
  if (!s_standin.stats_read) s_standin.stats_read = standin_read_stats(&s_standin.stats);
  UserStatsReceived_t received = {};
  received.m_nGameID = s_standin.active.app_id;
  received.m_eResult = s_standin.stats_read ? k_EResultOK : k_EResultFail;
  received.m_steamIDUser = standin_lobby_own_id();
  steam_standin_post_callback(UserStatsReceived_t::k_iCallback, &received, sizeof received);
  return true;
}

bool SteamAPI_ISteamUserStats_GetAchievement(ISteamUserStats* self, const char* name, bool* achieved) {
  if (!standin_stats_ready(self) || !name || !achieved) return false;
  const steam_stats_achievement_t* a = steam_stats_find_achievement(&s_standin.stats, name);
  if (!a) return false;
  *achieved = a->achieved != 0;
  return true;
}

// The achievement `name`, added locked when it is new; null for a malformed name or a full table.
static steam_stats_achievement_t* standin_achievement(const char* name) {
  if (!name || !steam_stats_name_valid(name)) return nullptr;
  steam_stats_t* stats = &s_standin.stats;
  steam_stats_achievement_t* a = steam_stats_find_achievement(stats, name);
  if (a || stats->achievement_count == STEAM_STATS_ACHIEVEMENT_CAPACITY) return a;
  a = &stats->achievements[stats->achievement_count++];
  *a = {};
  snprintf(a->name, sizeof a->name, "%s", name);
  return a;
}

bool SteamAPI_ISteamUserStats_SetAchievement(ISteamUserStats* self, const char* name) {
  if (!standin_stats_ready(self)) return false;
  steam_stats_achievement_t* a = standin_achievement(name);
  if (!a) return false;
  if (!a->achieved) a->achieved = a->unstored = 1;
  return true;
}

bool SteamAPI_ISteamUserStats_ClearAchievement(ISteamUserStats* self, const char* name) {
  if (!standin_stats_ready(self)) return false;
  steam_stats_achievement_t* a = standin_achievement(name);
  if (!a) return false;
  a->achieved = a->unstored = 0;
  return true;
}

// The statistic `name` when it has `type`; a new one is added with that type.
static steam_stats_stat_t* standin_stat(const char* name, uint8_t type, bool create) {
  if (!name || !steam_stats_name_valid(name)) return nullptr;
  steam_stats_t* stats = &s_standin.stats;
  steam_stats_stat_t* s = steam_stats_find_stat(stats, name);
  if (s) return s->type == type ? s : nullptr;
  if (!create || stats->stat_count == STEAM_STATS_STAT_CAPACITY) return nullptr;
  s = &stats->stats[stats->stat_count++];
  *s = {};
  snprintf(s->name, sizeof s->name, "%s", name);
  s->type = type;
  return s;
}

bool SteamAPI_ISteamUserStats_GetStatInt32(ISteamUserStats* self, const char* name, int32_t* data) {
  steam_stats_stat_t* s = standin_stats_ready(self) && data ? standin_stat(name, STEAM_STAT_INT, false) : nullptr;
  if (s) *data = s->i;
  return s != nullptr;
}

bool SteamAPI_ISteamUserStats_GetStatFloat(ISteamUserStats* self, const char* name, float* data) {
  steam_stats_stat_t* s = standin_stats_ready(self) && data ? standin_stat(name, STEAM_STAT_FLOAT, false) : nullptr;
  if (s) *data = s->f;
  return s != nullptr;
}

bool SteamAPI_ISteamUserStats_SetStatInt32(ISteamUserStats* self, const char* name, int32_t data) {
  steam_stats_stat_t* s = standin_stats_ready(self) ? standin_stat(name, STEAM_STAT_INT, true) : nullptr;
  if (s) s->i = data;
  return s != nullptr;
}

bool SteamAPI_ISteamUserStats_SetStatFloat(ISteamUserStats* self, const char* name, float data) {
  if (!isfinite(data)) return false;
  steam_stats_stat_t* s = standin_stats_ready(self) ? standin_stat(name, STEAM_STAT_FLOAT, true) : nullptr;
  if (s) s->f = data;
  return s != nullptr;
}

// Replaces the file at `path` with `text`: written and flushed to disk beside
// it in a temporary of this store's own ("<path>.<pid>-<serial>.tmp", created
// exclusively), then renamed over it, and the folder flushed after; so an
// interrupted store leaves the old file whole and two running games storing
// at once each rename a whole file. The temporary is locked while in use
// (on Windows an open file cannot be removed); one nobody holds is a stray of
// a store that died, removed by the next store.
static uint32_t s_standin_temporary_serial;

static int standin_flush_fd(int fd) {
#ifdef _WIN32
  return _commit(fd);
#else
  return fsync(fd);
#endif
}

// Flushes the folder's entries so the rename lasts (Windows has no such flush).
static void standin_flush_folder(const stdfs::path& folder) {
#ifndef _WIN32
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
#else
  (void)folder;
#endif
}

// Whether `name` is "<base>.<digits>-<digits>.tmp".
static bool standin_is_temporary_of(const std::string& name, const std::string& base) {
  if (name.compare(0, base.size() + 1, base + ".") != 0) return false;
  size_t at = base.size() + 1;
  static const char k_separators[] = {'-', '.'};  // behind the process id, behind the serial
  for (char separator : k_separators) {
    size_t digits = at;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
    if (at == digits || at >= name.size() || name[at] != separator) return false;
    ++at;
  }
  return name.compare(at, std::string::npos, "tmp") == 0;
}

static void standin_remove_stray_temporaries(const stdfs::path& path) {
  std::error_code ec;
  const std::string base = path.filename().string();
  for (stdfs::directory_iterator it(path.parent_path().empty() ? "." : path.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!standin_is_temporary_of(it->path().filename().string(), base)) continue;
    const std::string stray = it->path().string();
#ifdef _WIN32
    std::error_code ignored;
    stdfs::remove(stray, ignored);  // fails while its writer holds it open
#else
    int fd = open(stray.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat named, open_file;
    // Locked: its writer is gone; the name is checked again in case that writer renamed it meanwhile.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(stray.c_str(), &named) == 0 && fstat(fd, &open_file) == 0 &&
        named.st_ino == open_file.st_ino && named.st_dev == open_file.st_dev) {
      unlink(stray.c_str());
    }
    close(fd);
#endif
  }
}

// Creates (and on POSIX locks) a fresh temporary for `path`; its descriptor, or -1.
static int standin_create_temporary(const std::string& path, std::string* temporary) {
  for (uint32_t attempt = 0; attempt < 64; ++attempt) {
    uint32_t serial = __atomic_fetch_add(&s_standin_temporary_serial, 1, __ATOMIC_RELAXED);
    *temporary = path + "." + std::to_string((long)getpid()) + "-" + std::to_string(serial) + ".tmp";
#ifdef _WIN32
    int fd = _open(temporary->c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    int fd = open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
#ifndef _WIN32
    struct stat named, open_file;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || lstat(temporary->c_str(), &named) != 0 || fstat(fd, &open_file) != 0 ||
        named.st_ino != open_file.st_ino) {
      close(fd);  // another store's clean-up found it first
      continue;
    }
#endif
    return fd;
  }
  return -1;
}

static bool standin_write_all(int fd, const std::string& text) {
  for (size_t written = 0; written < text.size();) {
    auto n = write(fd, text.data() + written, (unsigned)std::min<size_t>(text.size() - written, (size_t)1 << 20));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += (size_t)n;
  }
  return true;
}

static bool standin_replace_file(const char* path, const std::string& text) {
  std::error_code ec;
  const stdfs::path target(path);
  stdfs::create_directories(target.parent_path(), ec);
  if (ec) return false;
  standin_remove_stray_temporaries(target);
  std::string temporary;
  int fd = standin_create_temporary(path, &temporary);
  if (fd < 0) return false;
  bool written = standin_write_all(fd, text) && standin_flush_fd(fd) == 0;
#ifdef _WIN32
  // Windows renames only closed files.
  written = close(fd) == 0 && written;
  if (written) stdfs::rename(temporary, target, ec);
#else
  // The descriptor (and its lock) is held through the rename, so no clean-up takes the temporary first.
  if (written) stdfs::rename(temporary, target, ec);
  close(fd);
#endif
  if (!written || ec) {
    std::error_code ignored;
    stdfs::remove(temporary, ignored);
    return false;
  }
  standin_flush_folder(target.parent_path());
  return true;
}

bool SteamAPI_ISteamUserStats_StoreStats(ISteamUserStats* self) {
  if (!standin_stats_ready(self)) return false;
  std::string text;
  steam_stats_format(&s_standin.stats, &text);
  if (!standin_replace_file(s_standin.stats_path, text)) return false;

  UserStatsStored_t stored = {s_standin.active.app_id, k_EResultOK};
  steam_standin_post_callback(UserStatsStored_t::k_iCallback, &stored, sizeof stored);
  for (uint32_t i = 0; i < s_standin.stats.achievement_count; ++i) {
    steam_stats_achievement_t* a = &s_standin.stats.achievements[i];
    if (!a->unstored) continue;
    a->unstored = 0;
    UserAchievementStored_t unlocked = {};
    unlocked.m_nGameID = s_standin.active.app_id;
    snprintf(unlocked.m_rgchAchievementName, sizeof unlocked.m_rgchAchievementName, "%s", a->name);
    steam_standin_post_callback(UserAchievementStored_t::k_iCallback, &unlocked, sizeof unlocked);
  }
  return true;
}

// ---- ISteamApps -----------------------------------------------------------------------

const char* SteamAPI_ISteamApps_GetCurrentGameLanguage(ISteamApps* self) {
  return s_standin.running && self == &s_standin_apps ? s_standin.active.language : "";
}

// ---- ISteamUtils ----------------------------------------------------------------------

static bool standin_utils_ok(const ISteamUtils* self) { return s_standin.running && self == &s_standin_utils; }

AppId_t SteamAPI_ISteamUtils_GetAppID(ISteamUtils* self) {
  return standin_utils_ok(self) ? s_standin.active.app_id : 0;
}

bool SteamAPI_ISteamUtils_ShowGamepadTextInput(ISteamUtils* self, EGamepadTextInputMode mode,
                                               EGamepadTextInputLineMode line_mode, const char* description,
                                               uint32_t char_max, const char* existing_text) {
  (void)mode, (void)line_mode, (void)description;
  if (!standin_utils_ok(self) || !s_standin.active.gamepad_text_overlay || s_standin.text_open) return false;
  s_standin.text_open = true;
  s_standin.text_limit = char_max < STEAM_STANDIN_TEXT_CAPACITY - 1 ? char_max : STEAM_STANDIN_TEXT_CAPACITY - 1;
  standin_copy(s_standin.text_initial, sizeof s_standin.text_initial, existing_text, "");
  return true;
}

bool steam_standin_dismiss_gamepad_text_input(bool submitted, const char* text) {
  if (!s_standin.running || !s_standin.text_open) return false;
  s_standin.text_open = false;
  s_standin.entered_valid = submitted;
  s_standin.entered_length = 0;
  s_standin.entered[0] = '\0';
  if (submitted) {
    if (!text) text = s_standin.text_initial;
    size_t n = strnlen(text, s_standin.text_limit + 1);
    if (n > s_standin.text_limit) {
      n = s_standin.text_limit;
      while (n > 0 && ((uint8_t)text[n] & 0xC0) == 0x80) --n;  // not inside a UTF-8 sequence
    }
    memcpy(s_standin.entered, text, n);
    s_standin.entered[n] = '\0';
    s_standin.entered_length = (uint32_t)n;
  }
  GamepadTextInputDismissed_t dismissed = {submitted, s_standin.entered_length, s_standin.active.app_id};
  steam_standin_post_callback(GamepadTextInputDismissed_t::k_iCallback, &dismissed, sizeof dismissed);
  return true;
}

uint32_t SteamAPI_ISteamUtils_GetEnteredGamepadTextLength(ISteamUtils* self) {
  return standin_utils_ok(self) && s_standin.entered_valid ? s_standin.entered_length : 0;
}

bool SteamAPI_ISteamUtils_GetEnteredGamepadTextInput(ISteamUtils* self, char* text, uint32_t size) {
  if (!standin_utils_ok(self) || !s_standin.entered_valid || !text || size <= s_standin.entered_length) return false;
  memcpy(text, s_standin.entered, s_standin.entered_length + 1);
  return true;
}
