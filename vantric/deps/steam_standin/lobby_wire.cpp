// The lobby frames: writing, bounds-checked reading and splitting a stream.
#include "lobby_wire.h"

#include <string.h>

// ---- writing ----------------------------------------------------------------------------

void lobby_frame_begin(lobby_writer_t* w, uint8_t kind) {
  w->frame_start = w->bytes.size();
  lobby_put_u32(w, 0);
  lobby_put_u8(w, kind);
}

void lobby_frame_end(lobby_writer_t* w) {
  uint32_t length = (uint32_t)(w->bytes.size() - w->frame_start - 4);
  memcpy(&w->bytes[w->frame_start], &length, 4);
}

void lobby_put_u8(lobby_writer_t* w, uint8_t v) { w->bytes.push_back((char)v); }
void lobby_put_u32(lobby_writer_t* w, uint32_t v) { w->bytes.append((const char*)&v, 4); }
void lobby_put_u64(lobby_writer_t* w, uint64_t v) { w->bytes.append((const char*)&v, 8); }

void lobby_put_text(lobby_writer_t* w, const char* text, size_t n) {
  uint16_t length = (uint16_t)(n > 0xFFFF ? 0xFFFF : n);
  w->bytes.append((const char*)&length, 2);
  w->bytes.append(text, length);
}

void lobby_put_bytes(lobby_writer_t* w, const void* data, uint32_t n) {
  lobby_put_u32(w, n);
  if (n) w->bytes.append((const char*)data, n);
}

void lobby_put_snapshot(lobby_writer_t* w, const lobby_snapshot_t* s) {
  lobby_put_u64(w, s->id);
  lobby_put_u8(w, s->type);
  lobby_put_u8(w, s->joinable);
  lobby_put_u32(w, (uint32_t)s->limit);
  lobby_put_u64(w, s->owner);
  lobby_put_u32(w, s->member_count);
  for (uint32_t i = 0; i < s->member_count; ++i) lobby_put_u64(w, s->members[i]);
  lobby_put_u32(w, s->data_count);
  for (uint32_t i = 0; i < s->data_count; ++i) {
    lobby_put_text(w, s->keys[i].data(), s->keys[i].size());
    lobby_put_text(w, s->values[i].data(), s->values[i].size());
  }
}

// ---- reading ----------------------------------------------------------------------------

lobby_reader_t lobby_reader(const uint8_t* data, uint32_t size) { return {data, size, 0, false}; }

// The next n bytes, or null (and bad) when fewer are left.
static const uint8_t* lobby_take(lobby_reader_t* r, uint32_t n) {
  if (r->bad || r->size - r->at < n) {
    r->bad = true;
    return nullptr;
  }
  const uint8_t* p = r->data + r->at;
  r->at += n;
  return p;
}

uint8_t lobby_get_u8(lobby_reader_t* r) {
  const uint8_t* p = lobby_take(r, 1);
  return p ? *p : 0;
}

uint32_t lobby_get_u32(lobby_reader_t* r) {
  uint32_t v = 0;
  if (const uint8_t* p = lobby_take(r, 4)) memcpy(&v, p, 4);
  return v;
}

uint64_t lobby_get_u64(lobby_reader_t* r) {
  uint64_t v = 0;
  if (const uint8_t* p = lobby_take(r, 8)) memcpy(&v, p, 8);
  return v;
}

std::string lobby_get_text(lobby_reader_t* r, uint32_t max) {
  uint16_t n = 0;
  if (const uint8_t* p = lobby_take(r, 2)) memcpy(&n, p, 2);
  if (n > max) r->bad = true;
  const uint8_t* text = lobby_take(r, r->bad ? 0 : n);
  if (r->bad || (n && memchr(text, 0, n))) {
    r->bad = true;
    return std::string();
  }
  return std::string((const char*)text, n);
}

const uint8_t* lobby_get_bytes(lobby_reader_t* r, uint32_t max, uint32_t* n) {
  *n = lobby_get_u32(r);
  if (*n > max) r->bad = true;
  const uint8_t* p = lobby_take(r, r->bad ? 0 : *n);
  if (r->bad) *n = 0;
  return r->bad ? nullptr : p;
}

void lobby_get_snapshot(lobby_reader_t* r, lobby_snapshot_t* s) {
  s->id = lobby_get_u64(r);
  s->type = lobby_get_u8(r);
  s->joinable = lobby_get_u8(r);
  s->limit = (int32_t)lobby_get_u32(r);
  s->owner = lobby_get_u64(r);
  s->member_count = lobby_get_u32(r);
  if (!lobby_is_lobby_id(s->id) || s->type > LOBBY_TYPE_PUBLIC || s->joinable > 1 || s->limit < 1 ||
      s->limit > (int32_t)LOBBY_MEMBERS_MAX || s->member_count > LOBBY_MEMBERS_MAX) {
    r->bad = true;
  }
  for (uint32_t i = 0; i < s->member_count && !r->bad; ++i) {
    s->members[i] = lobby_get_u64(r);
    if (!lobby_is_user_id(s->members[i])) r->bad = true;
  }
  s->data_count = lobby_get_u32(r);
  if (s->data_count > LOBBY_DATA_KEYS_MAX) r->bad = true;
  for (uint32_t i = 0; i < s->data_count && !r->bad; ++i) {
    s->keys[i] = lobby_get_text(r, LOBBY_KEY_MAX);
    s->values[i] = lobby_get_text(r, LOBBY_VALUE_MAX);
    if (s->keys[i].empty()) r->bad = true;
  }
  if (r->bad) s->member_count = s->data_count = 0;
}

bool lobby_reader_done(const lobby_reader_t* r) { return !r->bad && r->at == r->size; }

int64_t lobby_frame_split(const uint8_t* stream, size_t size, const uint8_t** body, uint32_t* n) {
  if (size < 4) return 0;
  uint32_t length;
  memcpy(&length, stream, 4);
  if (length == 0 || length > LOBBY_FRAME_MAX) return -1;
  if (size - 4 < length) return 0;
  *body = stream + 4;
  *n = length;
  return (int64_t)length + 4;
}

bool lobby_is_user_id(uint64_t id) { return (id & 0xFFFFFFFF00000000ull) == LOBBY_USER_BASE && (uint32_t)id != 0; }
bool lobby_is_lobby_id(uint64_t id) { return (id & 0xFFFFFFFF00000000ull) == LOBBY_LOBBY_BASE && (uint32_t)id != 0; }

// ---- tokens and secrets -----------------------------------------------------------------

void lobby_frames_sign(const char* frames, size_t size, const uint8_t* token, std::string* out) {
  size_t at = 0;
  while (size - at >= 5) {
    uint32_t length;
    memcpy(&length, frames + at, 4);
    if (length == 0 || length > size - at - 4) break;
    const uint8_t kind = (uint8_t)frames[at + 4];
    if (kind == LOBBY_C_HELLO) {
      out->append(frames + at, 4 + (size_t)length);
    } else {
      const uint32_t signed_length = length + LOBBY_TOKEN_SIZE;
      out->append((const char*)&signed_length, 4);
      out->push_back((char)kind);
      out->append((const char*)token, LOBBY_TOKEN_SIZE);
      out->append(frames + at + 5, (size_t)length - 1);
    }
    at += 4 + (size_t)length;
  }
  out->append(frames + at, size - at);
}

bool lobby_secret_equal(const void* a, const void* b, size_t n) {
  const volatile uint8_t* x = (const volatile uint8_t*)a;
  const volatile uint8_t* y = (const volatile uint8_t*)b;
  uint8_t differ = 0;
  for (size_t i = 0; i < n; ++i) differ |= (uint8_t)(x[i] ^ y[i]);
  return differ == 0;
}
