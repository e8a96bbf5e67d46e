// Feeds arbitrary bytes as a level event text to its readers: the command
// name, the argument count and every argument. Each must stay inside the
// 63 characters read: the name is the text's start up to the first "(", the
// arguments are non-empty, hold no comma or blank, and appear in the text in
// order; an index past the last leaves the output as it was.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "level/level_events.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // cut at an inner NUL by the readers
  const char* t = text.c_str();
  const size_t read = strnlen(t, EVENT_TEXT_CAPACITY - 1);

  char name[EVENT_TEXT_CAPACITY];
  event_name_get(t, name);
  const size_t name_length = strlen(name);
  if (name_length > read || memcmp(name, t, name_length) != 0 || strchr(name, '(')) abort();

  const i32 count = event_arg_count(t);
  if (count < 0 || count > (i32)EVENT_TEXT_CAPACITY / 2) abort();
  if (count > 0 && !memchr(t, '(', read)) abort();
  size_t from = name_length;
  for (i32 i = 0; i <= count; ++i) {
    char arg[EVENT_TEXT_CAPACITY];
    memset(arg, 0x5A, sizeof arg);
    event_arg_get(t, i, arg);
    if (i == count) {
      for (unsigned char c : arg) {
        if (c != 0x5A) abort();  // past the last argument: untouched
      }
      break;
    }
    const size_t length = strnlen(arg, sizeof arg);
    if (length == 0 || length >= sizeof arg || strpbrk(arg, ", ")) abort();
    const char* at = strstr(t + from, arg);
    if (!at || (size_t)(at - t) + length > read) abort();
    from = (size_t)(at - t) + length;
  }
  return 0;
}
