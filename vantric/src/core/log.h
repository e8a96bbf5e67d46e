// Logging: one function, log_write, and a static channel record per module.
//
// A channel decides which levels pass (its minimum level) and how a line is
// prefixed; its sink receives the finished, NUL-terminated line. Lines are
// built in a 4096-byte buffer per thread, so any thread may log without a lock.
//
// log_write never stops the program, not even at FATAL. Code that cannot go on
// uses LOG_FATAL, which writes the line and then runs the fatal handler; the
// default handler ends the process with exit code 1 (LOG_FATAL_ABORT aborts
// instead). Tests install a handler that throws, so that a fatal condition
// can be asserted.
//
//     LOG_ERROR(g_log_audio, "voice %d lost", id);
//     LOG_FATAL(g_log_default, "Failed to load achievements!");
#pragma once

#include "core/types.h"

enum log_level_t : i32 {
  LOG_LEVEL_TRACE = 0,
  LOG_LEVEL_DEBUG = 1,
  LOG_LEVEL_INFO = 2,
  LOG_LEVEL_WARN = 3,
  LOG_LEVEL_ERROR = 4,
  LOG_LEVEL_FATAL = 5,
  LOG_LEVEL_OFF = 6,
};

enum { LOG_LINE_CAPACITY = 4096 };

typedef void (*log_sink_fn)(const char* line);

struct log_channel_t {
  const char* name;
  i32 min_level;
  const char* prefix;  // "%c" name, "%t" local time, "%s" level, "%f" file base name, "%l" line
  log_sink_fn sink;    // null drops every line
};

// The prefix format every channel of the system uses.
#define LOG_PREFIX_FORMAT "[%c] %t %s %f:%l:"

// The system's channels.
extern const log_channel_t g_log_achievement;
extern const log_channel_t g_log_audio;
extern const log_channel_t g_log_opengl;
extern const log_channel_t g_log_dx12;
extern const log_channel_t g_log_gfx;
extern const log_channel_t g_log_ime;
extern const log_channel_t g_log_input;
extern const log_channel_t g_log_default;
extern const log_channel_t g_log_locale;
extern const log_channel_t g_log_profanity_filter;
extern const log_channel_t g_log_steam;
extern const log_channel_t g_log_video;
extern const log_channel_t g_log_webm;
extern const log_channel_t g_log_save_data;
extern const log_channel_t g_log_user;
extern const log_channel_t g_log_net;
extern const log_channel_t g_log_rollnet;
extern const log_channel_t g_log_render2d;  // refusals of the 2D renderer (the "gfx" channel passes only FATAL)
extern const log_channel_t g_log_text;      // fonts that do not load
extern const log_channel_t g_log_anim;      // animation files that do not load

extern const log_channel_t g_log_gfx_frontend;  // refusals of the graphics front end, for the same reason
extern const log_channel_t g_log_debug_ui;      // frames the debug UI drops ("DEFAULT" passes only FATAL)

// Writes `line` to standard error: the sink of every channel of the system.
void log_sink_stderr(const char* line);

// Formats and emits one line on `channel` when `level` reaches the channel's
// minimum. `file` is the caller's source path with its length in bytes.
void log_write(const log_channel_t* channel, i32 level, const char* file, i32 file_length, i32 line,
               const char* format, ...) __attribute__((format(printf, 6, 7)));

// The level's five-character name ("INFO ", "FATAL", ...); "?????" when out of range.
const char* log_level_name(i32 level);

// Called with the finished FATAL line (prefix included) after it was emitted.
// A handler either ends the process or leaves by throwing; if it returns, the
// process ends anyway.
typedef void (*log_fatal_handler_fn)(const char* line);

// Installs `handler` (null restores the default, which exits with code 1) and
// returns the previous one.
log_fatal_handler_fn log_set_fatal_handler(log_fatal_handler_fn handler);

// Emits a FATAL line on `channel` and stops the program through the fatal handler.
[[noreturn]] void log_fatal(const log_channel_t* channel, const char* file, i32 file_length, i32 line,
                            const char* format, ...) __attribute__((format(printf, 5, 6)));

// Like log_fatal, but the program ends by abort() instead of exit code 1, for
// the conditions whose design is to abort. An installed handler still runs
// first (a test's handler leaves by throwing); the default exit does not.
[[noreturn]] void log_fatal_abort(const log_channel_t* channel, const char* file, i32 file_length, i32 line,
                                  const char* format, ...) __attribute__((format(printf, 5, 6)));

#define LOG_AT_(channel, level, ...) \
  log_write(&(channel), (level), __FILE__, (i32)(sizeof(__FILE__) - 1), __LINE__, __VA_ARGS__)
#define LOG_TRACE(channel, ...) LOG_AT_(channel, LOG_LEVEL_TRACE, __VA_ARGS__)
#define LOG_DEBUG(channel, ...) LOG_AT_(channel, LOG_LEVEL_DEBUG, __VA_ARGS__)
#define LOG_INFO(channel, ...) LOG_AT_(channel, LOG_LEVEL_INFO, __VA_ARGS__)
#define LOG_WARN(channel, ...) LOG_AT_(channel, LOG_LEVEL_WARN, __VA_ARGS__)
#define LOG_ERROR(channel, ...) LOG_AT_(channel, LOG_LEVEL_ERROR, __VA_ARGS__)
#define LOG_FATAL(channel, ...) \
  log_fatal(&(channel), __FILE__, (i32)(sizeof(__FILE__) - 1), __LINE__, __VA_ARGS__)
#define LOG_FATAL_ABORT(channel, ...) \
  log_fatal_abort(&(channel), __FILE__, (i32)(sizeof(__FILE__) - 1), __LINE__, __VA_ARGS__)
