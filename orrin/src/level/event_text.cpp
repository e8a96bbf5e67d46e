// Reading an event text: the command name before the first "(", and the
// arguments between it and the next ")", split at every run of commas and
// blanks. Every reader works on a copy of the first 63 characters.
#include <string.h>

#include "level/level_events.h"

namespace {

const char* const SEPARATORS = ", ";

// The first 63 characters of `text` into `buffer`; the length copied.
u32 copy_cut(const char* text, char buffer[EVENT_TEXT_CAPACITY]) {
  u32 n = 0;
  while (n < EVENT_TEXT_CAPACITY - 1 && text[n]) buffer[n] = text[n], ++n;
  buffer[n] = 0;
  return n;
}

// The argument list of the copy: after the first "(", cut at the next ")"; null without a "(".
char* argument_list(char buffer[EVENT_TEXT_CAPACITY]) {
  char* open = strchr(buffer, '(');
  if (!open) return nullptr;
  char* list = open + 1;
  if (char* close = strchr(list, ')')) *close = 0;
  return list;
}

// Calls `each(start, length)` for the arguments of `list` in order until it answers false.
template <typename F>
void walk_arguments(const char* list, F&& each) {
  const char* at = list;
  for (;;) {
    at += strspn(at, SEPARATORS);
    if (!*at) return;
    const size_t length = strcspn(at, SEPARATORS);
    if (!each(at, (u32)length)) return;
    at += length;
  }
}

}  // namespace

void event_name_get(const char* text, char name[EVENT_TEXT_CAPACITY]) {
  name[0] = 0;
  if (!text) return;
  copy_cut(text, name);
  if (char* open = strchr(name, '(')) *open = 0;
}

i32 event_arg_count(const char* text) {
  if (!text) return 0;
  char buffer[EVENT_TEXT_CAPACITY];
  copy_cut(text, buffer);
  const char* list = argument_list(buffer);
  if (!list) return 0;
  i32 count = 0;
  walk_arguments(list, [&](const char*, u32) { return ++count, true; });
  return count;
}

void event_arg_get(const char* text, i32 index, char out[EVENT_TEXT_CAPACITY]) {
  if (!text || index < 0) return;
  char buffer[EVENT_TEXT_CAPACITY];
  copy_cut(text, buffer);
  const char* list = argument_list(buffer);
  if (!list) return;
  i32 i = 0;
  walk_arguments(list, [&](const char* start, u32 length) {
    if (i++ < index) return true;
    memcpy(out, start, length);  // an argument of the 63-character copy fits
    out[length] = 0;
    return false;
  });
}
