// Feeds arbitrary bytes to the credits reader as a loaded text file (a copy
// of exactly the input's size and its terminator, so AddressSanitizer sees a
// byte read past it), then walks every stored line.
#include <stdlib.h>
#include <string.h>

#include "credits/credits.h"

namespace {
credits_line_t g_lines[CREDITS_MAX_LINES];
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size > 1 << 20) return 0;
  char* text = (char*)malloc(size + 1);
  if (!text) return 0;
  memcpy(text, data, size);
  text[size] = 0;
  i32 count = credits_parse(text, size, CREDITS_FONT, 16, g_lines);
  volatile size_t total = 0;
  for (i32 i = 0; i < count; ++i) total += strlen(g_lines[i].text) + (size_t)g_lines[i].y;
  (void)total;
  free(text);
  return 0;
}
