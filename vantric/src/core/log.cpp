// Logging: line formatting, the system's channel table and the fatal path.
#include "core/log.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

// ---- channels -----------------------------------------------------------------

#define LOG_CHANNEL_(var, name, level) \
  const log_channel_t var = {name, level, LOG_PREFIX_FORMAT, log_sink_stderr}

// All initializers here are constants, so the channels are usable before any dynamic initializer
// runs. A message below the listed level is dropped: LOG_ERROR (4) on the gfx channel (minimum 5)
// prints nothing.
LOG_CHANNEL_(g_log_achievement, "achievement", LOG_LEVEL_TRACE);
LOG_CHANNEL_(g_log_audio, "audio", LOG_LEVEL_ERROR);
LOG_CHANNEL_(g_log_opengl, "opengl", LOG_LEVEL_ERROR);
LOG_CHANNEL_(g_log_dx12, "DX12", LOG_LEVEL_ERROR);
LOG_CHANNEL_(g_log_gfx, "gfx", LOG_LEVEL_FATAL);
LOG_CHANNEL_(g_log_ime, "ime", LOG_LEVEL_TRACE);
LOG_CHANNEL_(g_log_input, "input", LOG_LEVEL_TRACE);
LOG_CHANNEL_(g_log_default, "DEFAULT", LOG_LEVEL_FATAL);
LOG_CHANNEL_(g_log_locale, "locale", LOG_LEVEL_TRACE);
LOG_CHANNEL_(g_log_profanity_filter, "profanity_filter", LOG_LEVEL_TRACE);
LOG_CHANNEL_(g_log_steam, "steam", LOG_LEVEL_TRACE);
LOG_CHANNEL_(g_log_video, "video", LOG_LEVEL_TRACE);
LOG_CHANNEL_(g_log_webm, "webm", LOG_LEVEL_TRACE);
LOG_CHANNEL_(g_log_save_data, "save_data", LOG_LEVEL_TRACE);
LOG_CHANNEL_(g_log_user, "user", LOG_LEVEL_TRACE);
LOG_CHANNEL_(g_log_net, "net", LOG_LEVEL_ERROR);
LOG_CHANNEL_(g_log_rollnet, "rollnet", LOG_LEVEL_ERROR);
LOG_CHANNEL_(g_log_render2d, "render2d", LOG_LEVEL_ERROR);
LOG_CHANNEL_(g_log_text, "text", LOG_LEVEL_ERROR);
LOG_CHANNEL_(g_log_anim, "anim", LOG_LEVEL_ERROR);

LOG_CHANNEL_(g_log_gfx_frontend, "gfx_frontend", LOG_LEVEL_ERROR);
LOG_CHANNEL_(g_log_debug_ui, "debug_ui", LOG_LEVEL_ERROR);

void log_sink_stderr(const char* line) { fputs(line, stderr); }

const char* log_level_name(i32 level) {
  // Each name is exactly five characters, padded where needed, and so is the fallback: the `%s`
  // directive copies five bytes without measuring.
  static const char* const names[] = {"TRACE", "DEBUG", "INFO ", "WARN ", "ERROR", "FATAL", "OFF  "};
  return (level >= 0 && level <= LOG_LEVEL_OFF) ? names[level] : "?????";
}

// ---- line formatting ----------------------------------------------------------

// Room for the text of a line: the buffer less the final line break and the NUL.
enum { LOG_TEXT_LIMIT = LOG_LINE_CAPACITY - 2 };

// The finished line stays here only until the same thread formats its next one; a sink or fatal
// handler that needs it longer must copy it.
static thread_local char s_line[LOG_LINE_CAPACITY];

// Returns a pointer into `file` and the length apart, so nothing is copied. "src/core/log.cpp" (16
// bytes) gives start 9 and length 7; a path without separators comes back whole.
static const char* log_base_name(const char* file, i32 length, i32* base_length) {
  i32 start = 0;
  for (i32 i = 0; i < length; ++i) {
    if (file[i] == '/' || file[i] == '\\') start = i + 1;
  }
  *base_length = length - start;
  return file + start;
}

// Appends up to `length` bytes of `text` at *pos, never past the text limit.
static void log_put(u32* pos, const char* text, size_t length) {
  // `*pos` never exceeds the limit, which keeps this unsigned subtraction from wrapping. At 4090
  // of 4094, only 4 bytes of a 10-byte text are copied.
  size_t room = LOG_TEXT_LIMIT - *pos;
  if (length > room) length = room;
  memcpy(s_line + *pos, text, length);
  *pos += (u32)length;
}

// Formats the whole line for `channel` into this thread's buffer and returns it.
static const char* log_format_line(const log_channel_t* channel, i32 level, const char* file, i32 file_length,
                                   i32 line, const char* format, va_list args) {
  u32 pos = 0;
  char number[32];
  for (const char* p = channel->prefix ? channel->prefix : ""; *p; ++p) {
    if (*p != '%') {
      log_put(&pos, p, 1);
      continue;
    }
    // A '%' at the very end stops here; stepping over it would let the loop's own increment pass
    // the terminator.
    if (p[1] == '\0') break;
    switch (*++p) {
      case 'c':
        log_put(&pos, channel->name, strlen(channel->name));
        break;
      case 't': {
        time_t now = time(nullptr);
        // The reentrant conversions fill this local struct because several threads may log at
        // once; the two platforms take the arguments in opposite order.
        struct tm local = {};
#ifdef _WIN32
        localtime_s(&local, &now);
#else
        localtime_r(&now, &local);
#endif
        int n = snprintf(number, sizeof number, "%02u:%02u:%02u", (unsigned)local.tm_hour,
                         (unsigned)local.tm_min, (unsigned)local.tm_sec);
        log_put(&pos, number, (size_t)n);
        break;
      }
      case 's':
        log_put(&pos, log_level_name(level), 5);
        break;
      case 'f': {
        i32 base_length = 0;
        const char* base = log_base_name(file ? file : "", file ? file_length : 0, &base_length);
        log_put(&pos, base, (size_t)base_length);
        break;
      }
      case 'l': {
        int n = snprintf(number, sizeof number, "%d", line);
        log_put(&pos, number, (size_t)n);
        break;
      }
      default:
        break;  // unknown directives write nothing
    }
  }

  // The message takes what is left; vsnprintf cuts it and terminates.
  int n = vsnprintf(s_line + pos, LOG_TEXT_LIMIT - pos + 1, format, args);
  // vsnprintf reports the length the uncut message would have, hence the clamp: at pos 4000, a
  // 200-byte message leaves pos at 4094, not 4200. A negative result keeps just the prefix.
  if (n > 0) pos += (u32)n > LOG_TEXT_LIMIT - pos ? LOG_TEXT_LIMIT - pos : (u32)n;

  // A message that already ends in a line break gets no second one. With pos at 4094, the break
  // and the NUL take the buffer's last two bytes.
  if (pos == 0 || s_line[pos - 1] != '\n') s_line[pos++] = '\n';
  s_line[pos] = '\0';
  return s_line;
}

void log_write(const log_channel_t* channel, i32 level, const char* file, i32 file_length, i32 line,
               const char* format, ...) {
  if (level < channel->min_level || channel->sink == nullptr) return;
  va_list args;
  va_start(args, format);
  const char* text = log_format_line(channel, level, file, file_length, line, format, args);
  va_end(args);
  channel->sink(text);
}

// ---- fatal path ---------------------------------------------------------------

[[noreturn]] static void log_fatal_exit(const char*) {
  // _Exit runs no atexit handlers or static destructors and need not flush streams, so the flush
  // comes first.
  fflush(stderr);
  _Exit(1);
}

static log_fatal_handler_fn s_fatal_handler = log_fatal_exit;

log_fatal_handler_fn log_set_fatal_handler(log_fatal_handler_fn handler) {
  log_fatal_handler_fn previous = s_fatal_handler;
  s_fatal_handler = handler ? handler : log_fatal_exit;
  return previous;
}

void log_fatal(const log_channel_t* channel, const char* file, i32 file_length, i32 line, const char* format,
               ...) {
  va_list args;
  va_start(args, format);
  const char* text = log_format_line(channel, LOG_LEVEL_FATAL, file, file_length, line, format, args);
  va_end(args);
  // The line is built even when the channel drops it, because the fatal handler receives it
  // regardless.
  if (LOG_LEVEL_FATAL >= channel->min_level && channel->sink) channel->sink(text);
  s_fatal_handler(text);
  // Reached only when an installed handler returns; it keeps the noreturn promise.
  log_fatal_exit(text);
}

void log_fatal_abort(const log_channel_t* channel, const char* file, i32 file_length, i32 line, const char* format,
                     ...) {
  va_list args;
  va_start(args, format);
  const char* text = log_format_line(channel, LOG_LEVEL_FATAL, file, file_length, line, format, args);
  va_end(args);
  if (LOG_LEVEL_FATAL >= channel->min_level && channel->sink) channel->sink(text);
  // The default handler would end the process with code 1 before abort() could run, so only an
  // installed one is called.
  if (s_fatal_handler != log_fatal_exit) s_fatal_handler(text);
  fflush(stderr);
  abort();
}
