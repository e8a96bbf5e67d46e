// The stand-in's statistics file: parser and writer.
#include "stats_file.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char k_stats_magic[] = "steam_standin_stats";
static const uint32_t k_stats_version = 1;

bool steam_stats_name_valid(const char* name) {
  size_t n = 0;
  for (; name[n]; ++n) {
    if (n >= STEAM_STATS_NAME_CAPACITY - 1 || name[n] <= ' ' || name[n] > '~') return false;
  }
  return n > 0;
}

void steam_stats_clear(steam_stats_t* out, uint32_t app_id) {
  memset(out, 0, sizeof *out);
  out->app_id = app_id;
}

steam_stats_achievement_t* steam_stats_find_achievement(steam_stats_t* stats, const char* name) {
  for (uint32_t i = 0; i < stats->achievement_count; ++i) {
    if (strcmp(stats->achievements[i].name, name) == 0) return &stats->achievements[i];
  }
  return nullptr;
}

steam_stats_stat_t* steam_stats_find_stat(steam_stats_t* stats, const char* name) {
  for (uint32_t i = 0; i < stats->stat_count; ++i) {
    if (strcmp(stats->stats[i].name, name) == 0) return &stats->stats[i];
  }
  return nullptr;
}

// ---- parsing --------------------------------------------------------------------------

// One field of a line: a run of bytes, not NUL-terminated.
struct stats_field_t {
  const char* at;
  size_t length;
};

enum { STATS_FIELDS_MAX = 4 };

static bool stats_field_is(stats_field_t f, const char* word) {
  return f.length == strlen(word) && memcmp(f.at, word, f.length) == 0;
}

// Splits a line at single spaces; false for an empty field or too many.
static bool stats_split(const char* line, size_t length, stats_field_t* fields, uint32_t* count) {
  *count = 0;
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i < length && line[i] != ' ') continue;
    if (i == start || *count == STATS_FIELDS_MAX) return false;
    fields[(*count)++] = {line + start, i - start};
    start = i + 1;
  }
  return true;
}

// Copies a field into a NUL-terminated name; false when it is not a valid name.
static bool stats_name(stats_field_t f, char* out) {
  if (f.length == 0 || f.length >= STEAM_STATS_NAME_CAPACITY) return false;
  memcpy(out, f.at, f.length);
  out[f.length] = '\0';
  return steam_stats_name_valid(out);
}

// An optional '-' and 1-10 decimal digits, within [lowest, highest].
static bool stats_integer(stats_field_t f, int64_t lowest, int64_t highest, int64_t* out) {
  size_t i = f.length > 0 && f.at[0] == '-' ? 1 : 0;
  if (f.length == i || f.length - i > 10) return false;
  int64_t value = 0;
  for (; i < f.length; ++i) {
    if (f.at[i] < '0' || f.at[i] > '9') return false;
    value = value * 10 + (f.at[i] - '0');
  }
  if (f.at[0] == '-') value = -value;
  if (value < lowest || value > highest) return false;
  *out = value;
  return true;
}

// A finite decimal float: digits, sign, point and exponent characters only.
static bool stats_float(stats_field_t f, float* out) {
  char text[32];
  if (f.length == 0 || f.length >= sizeof text) return false;
  for (size_t i = 0; i < f.length; ++i) {
    if (!strchr("0123456789+-.eE", f.at[i])) return false;
  }
  memcpy(text, f.at, f.length);
  text[f.length] = '\0';
  char* end = nullptr;
  float value = strtof(text, &end);
  if (end != text + f.length || !isfinite(value)) return false;
  *out = value;
  return true;
}

// One line after the head: an achievement or a statistic.
static bool stats_entry(const stats_field_t* fields, uint32_t count, steam_stats_t* out) {
  char name[STEAM_STATS_NAME_CAPACITY] = {};
  if (count == 3 && stats_field_is(fields[0], "achievement")) {
    int64_t achieved = 0;
    if (!stats_name(fields[1], name) || !stats_integer(fields[2], 0, 1, &achieved)) return false;
    if (steam_stats_find_achievement(out, name) || out->achievement_count == STEAM_STATS_ACHIEVEMENT_CAPACITY) {
      return false;
    }
    steam_stats_achievement_t* a = &out->achievements[out->achievement_count++];
    memcpy(a->name, name, sizeof name);
    a->achieved = (uint8_t)achieved;
    return true;
  }
  if (count == 4 && stats_field_is(fields[0], "stat")) {
    steam_stats_stat_t s = {};
    if (!stats_name(fields[2], s.name)) return false;
    int64_t value = 0;
    if (stats_field_is(fields[1], "int") && stats_integer(fields[3], INT32_MIN, INT32_MAX, &value)) {
      s.type = STEAM_STAT_INT;
      s.i = (int32_t)value;
    } else if (stats_field_is(fields[1], "float") && stats_float(fields[3], &s.f)) {
      s.type = STEAM_STAT_FLOAT;
    } else {
      return false;
    }
    if (steam_stats_find_stat(out, s.name) || out->stat_count == STEAM_STATS_STAT_CAPACITY) return false;
    out->stats[out->stat_count++] = s;
    return true;
  }
  return false;
}

static bool stats_parse_lines(const char* text, size_t size, uint32_t app_id, steam_stats_t* out) {
  if (size > STEAM_STATS_FILE_MAX) return false;
  uint32_t line_number = 0;
  for (size_t start = 0; start < size;) {
    const char* newline = (const char*)memchr(text + start, '\n', size - start);
    size_t end = newline ? (size_t)(newline - text) : size;
    const char* line = text + start;
    size_t length = end - start;
    start = end + 1;
    if (length == 0) continue;

    stats_field_t fields[STATS_FIELDS_MAX];
    uint32_t count = 0;
    if (!stats_split(line, length, fields, &count)) return false;
    int64_t value = 0;
    switch (line_number++) {
      case 0:
        if (count != 2 || !stats_field_is(fields[0], k_stats_magic)) return false;
        if (!stats_integer(fields[1], 0, UINT32_MAX, &value) || value != k_stats_version) return false;
        break;
      case 1:
        if (count != 2 || !stats_field_is(fields[0], "app")) return false;
        if (!stats_integer(fields[1], 0, UINT32_MAX, &value) || value != app_id) return false;
        break;
      default:
        if (!stats_entry(fields, count, out)) return false;
        break;
    }
  }
  return line_number >= 2;
}

bool steam_stats_parse(const char* text, size_t size, uint32_t app_id, steam_stats_t* out) {
  steam_stats_clear(out, app_id);
  if (stats_parse_lines(text, size, app_id, out)) return true;
  steam_stats_clear(out, app_id);
  return false;
}

// ---- writing --------------------------------------------------------------------------

void steam_stats_format(const steam_stats_t* stats, std::string* out) {
  char line[STEAM_STATS_NAME_CAPACITY + 64];
  snprintf(line, sizeof line, "%s %u\napp %u\n", k_stats_magic, k_stats_version, stats->app_id);
  *out = line;
  for (uint32_t i = 0; i < stats->achievement_count; ++i) {
    const steam_stats_achievement_t* a = &stats->achievements[i];
    snprintf(line, sizeof line, "achievement %s %u\n", a->name, a->achieved ? 1u : 0u);
    *out += line;
  }
  for (uint32_t i = 0; i < stats->stat_count; ++i) {
    const steam_stats_stat_t* s = &stats->stats[i];
    if (s->type == STEAM_STAT_INT) {
      snprintf(line, sizeof line, "stat int %s %d\n", s->name, s->i);
    } else {
      snprintf(line, sizeof line, "stat float %s %.9g\n", s->name, (double)s->f);  // 9 digits round-trip a float
    }
    *out += line;
  }
}
