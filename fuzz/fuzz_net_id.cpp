// Feeds arbitrary bytes, as two user identities (40 bytes each) and one lobby
// identity (72 bytes) in exact-size heap blocks, to the identity comparison
// and text forms, so that a read past a record or a write past an output
// buffer shows under AddressSanitizer. The first byte chooses the size of the
// lobby text's output buffer. Comparison must be symmetric and reflexive for
// every kind up to 7, and every text must end inside its buffer.
#include <stdlib.h>
#include <string.h>

#include "net/net_id.h"

template <typename T>
static T* fuzz_record(const u8* data, size_t size, size_t offset) {
  T* record = (T*)malloc(sizeof(T));
  memset(record, 0, sizeof(T));
  if (offset < size) memcpy(record, data + offset, size - offset < sizeof(T) ? size - offset : sizeof(T));
  return record;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size < 1) return 0;
  const i32 out_size = data[0] % (NET_ID_SHORT_TEXT_CAPACITY + 1);
  net_id_t* a = fuzz_record<net_id_t>(data, size, 1);
  net_id_t* b = fuzz_record<net_id_t>(data, size, 1 + sizeof(net_id_t));
  net_lobby_id_t* lobby = fuzz_record<net_lobby_id_t>(data, size, 1 + 2 * sizeof(net_id_t));

  if (net_id_equal(a, b) != net_id_equal(b, a)) abort();
  if (net_id_equal(a, a) != (a->kind <= NET_ID_KIND_LAST)) abort();

  char* short_text = (char*)malloc(NET_ID_SHORT_TEXT_CAPACITY);
  net_id_format_short(short_text, a);
  if (strnlen(short_text, NET_ID_SHORT_TEXT_CAPACITY) == NET_ID_SHORT_TEXT_CAPACITY) abort();

  // An output of exactly the chosen size, so that a write past it shows.
  char* lobby_text = (char*)malloc(out_size > 0 ? (size_t)out_size : 1);
  lobby_text[0] = 'x';
  net_id_format(lobby_text, out_size, lobby);
  if (out_size > 0 && strnlen(lobby_text, (size_t)out_size) == (size_t)out_size) abort();
  if (out_size == 0 && lobby_text[0] != 'x') abort();

  free(lobby_text);
  free(short_text);
  free(lobby);
  free(b);
  free(a);
  return 0;
}
