// Feeds arbitrary bytes, as one NUL-terminated text, to the UTF-8 decoder and
// to the formatted-input scanner, so that a read past the text's end or a
// write past a word buffer's capacity shows under AddressSanitizer.
#include <stdlib.h>
#include <string.h>

#include "core/str.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  // An exact-size copy: the sanitizer catches any read past the NUL.
  char* text = (char*)malloc(size + 1);
  memcpy(text, data, size);
  text[size] = '\0';

  i32 offset = 0;
  while (text[offset] != '\0') utf8_decode(text, &offset);
  if (offset != (i32)strlen(text)) abort();

  i32 d = 0, n = 0;
  u32 x = 0;
  f32 f = 0;
  char word[4];
  str_scanf(text, "%d %x %f%n", &d, &x, &f, &n);
  str_scanf(text, "%s%n %d", word, (u32)sizeof word, &n, &d);
  str_scanf(text, "%*5lld,%hx%%%f", &d, &x, &f);
  str_scanf(text, "%s %s", word, 1u, word, 0u);
  str_scanf(text, "%f%%", &f);

  free(text);
  return 0;
}
