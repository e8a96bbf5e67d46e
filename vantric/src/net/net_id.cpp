// Network identities: making, comparing and formatting them.
#include "net/net_id.h"

#include <stdio.h>
#include <string.h>

net_id_t net_id_make(u32 kind, u64 value) {
  net_id_t id;
  // Clears the padding word and the 24 value bytes beyond the 64-bit number, so two identities
  // made from the same arguments match byte for byte.
  memset(&id, 0, sizeof id);
  id.kind = kind;
  id.value = value;
  return id;
}

net_lobby_id_t net_lobby_id_make(u32 kind, u64 value) {
  net_lobby_id_t id;
  memset(&id, 0, sizeof id);
  id.kind = kind;
  id.value = value;
  return id;
}

// Length of a text that fills at most `capacity` bytes: it ends at its NUL or
// at the end of its area.
static i32 net_text_length(const char* text, u32 capacity) { return (i32)strnlen(text, capacity); }

// The kind is settled first because it decides which union member is read. A kind above 7 equals
// nothing, not even itself.
bool net_id_equal(const net_id_t* a, const net_id_t* b) {
  if (a->kind != b->kind || a->kind > NET_ID_KIND_LAST) return false;
  switch (a->kind) {
    case 0:
      return true;
    case 2:
    case 4: {
      // Both lengths are capped at 32 and must agree before memcmp, so it reads inside both areas.
      // "ab" and "abc" differ by length, 2 against 3, and bytes after a NUL don't count.
      i32 length = net_text_length(a->text, NET_ID_VALUE_BYTES);
      return length == net_text_length(b->text, NET_ID_VALUE_BYTES) && memcmp(a->text, b->text, length) == 0;
    }
    default:
      return a->value == b->value;
  }
}

void net_id_format(char* out, i32 size, const net_lobby_id_t* id) {
  if (size < 1) return;
  switch (id->kind) {
    case 1:
    case 3:
    case 7:
      snprintf(out, size, "%016llx", (unsigned long long)id->value);
      break;
    case 2:
    case 4:
    case 5:
      // The precision stops the read after 64 bytes when the text has no NUL; `size` separately
      // limits what is written.
      snprintf(out, size, "%.*s", net_text_length(id->text, NET_LOBBY_ID_VALUE_BYTES), id->text);
      break;
    case 6: {
      // The fields lie at bytes 0, 4 and 6. Values 0x12, 3 and 4 print as "00000012:0003:0004".
      u32 first;
      u16 second, third;
      memcpy(&first, id->bytes, 4);
      memcpy(&second, id->bytes + 4, 2);
      memcpy(&third, id->bytes + 6, 2);
      snprintf(out, size, "%08x:%04x:%04x", first, second, third);
      break;
    }
    default:
      out[0] = '\0';
      break;
  }
}

// Kinds 5 and 6 are plain numbers here, but a text and a triple in net_id_format, so the two
// switches can't be merged.
void net_id_format_short(char* out, const net_id_t* id) {
  const i32 size = NET_ID_SHORT_TEXT_CAPACITY;
  switch (id->kind) {
    case 1:
    case 5:  // the whole 64-bit value, as the 64-bit "%016lx" prints it
    case 6:
    case 7:
      snprintf(out, size, "%016llx", (unsigned long long)id->value);
      break;
    case 2:
    case 4:
      snprintf(out, size, "%.*s", net_text_length(id->text, NET_ID_VALUE_BYTES), id->text);
      break;
    case 3: {
      u16 extra;
      memcpy(&extra, id->bytes + 8, 2);
      snprintf(out, size, "%016llx:%04x", (unsigned long long)id->value, extra);
      break;
    }
    default:
      out[0] = '\0';
      break;
  }
}
