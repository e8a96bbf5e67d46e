// One transfer object whose posts are recorded, the transfer messages built
// byte by byte as another machine would send them, and a dump of the
// object's slots and blocks for comparing before and after a message.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "online/net_transfer.h"

// One post, copied whole. The readers take byte offsets into the message: the id sits at 4, the
// kind at 8, and the fields that depend on the kind start at 9.
struct posted_t {
  net_id_t to;
  u32 reliable;
  u8 channel;
  std::vector<u8> bytes;

  u8 kind() const { return bytes.size() > 8 ? bytes[8] : 0; }
  u32 id() const { return read(4); }
  // No bounds are checked, so the message must have at least at + 4 bytes. memcpy is used because
  // offsets such as 9 are not aligned.
  u32 read(size_t at) const {
    u32 v = 0;
    memcpy(&v, bytes.data() + at, 4);
    return v;
  }
  u16 read16(size_t at) const {
    u16 v = 0;
    memcpy(&v, bytes.data() + at, 2);
    return v;
  }
};

inline net_id_t machine(u64 n) { return net_id_make(NET_ID_STEAM, 0x0110000100000000ull | n); }

// ---- messages as another machine sends them ---------------------------------------

struct message_bytes_t {
  std::vector<u8> bytes;
  message_bytes_t& u8_(u8 v) {
    bytes.push_back(v);
    return *this;
  }
  // Values go in as they lie in memory, with no padding between them, the same layout
  // posted_t::read takes apart.
  message_bytes_t& u16_(u16 v) { return raw(&v, 2); }
  message_bytes_t& u32_(u32 v) { return raw(&v, 4); }
  message_bytes_t& raw(const void* p, size_t n) {
    bytes.insert(bytes.end(), (const u8*)p, (const u8*)p + n);
    return *this;
  }
};

inline message_bytes_t header(u32 id, u8 kind) { return message_bytes_t().u32_(NET_TRANSFER_MAGIC).u32_(id).u8_(kind); }
inline std::vector<u8> begin_message(u32 id, u32 size, u16 count) {
  return header(id, NET_TRANSFER_MSG_BEGIN).u32_(size).u16_(count).bytes;
}
// A fragment whose n data bytes are `data`, or a pattern when it is null.
inline std::vector<u8> fragment_message(u32 id, u16 chunk, u32 index, u32 count, u32 n, const u8* data = nullptr) {
  // The data starts at byte 23: 9 of header, 2 of chunk and three times 4. index and count are
  // written as given, so a test can send an index outside the count.
  message_bytes_t m = header(id, NET_TRANSFER_MSG_FRAGMENT).u16_(chunk).u32_(index).u32_(count).u32_(n);
  // The pattern differs between neighbouring fragments, so a misplaced one shows: index 2 starts
  // 14, 15, 16 and index 3 starts 21, 22, 23.
  for (u32 j = 0; j < n; ++j) m.u8_(data ? data[j] : (u8)(index * 7 + j));
  return m.bytes;
}
inline std::vector<u8> bitmap_message(u32 id, u16 chunk, u32 m, const std::vector<u8>& flags) {
  // m is not taken from flags.size(), so a message can claim more or fewer flags than it carries.
  return header(id, NET_TRANSFER_MSG_BITMAP).u16_(chunk).u32_(m).raw(flags.data(), flags.size()).bytes;
}
inline std::vector<u8> next_chunk_message(u32 id, u16 chunk, u32 count) {
  return header(id, NET_TRANSFER_MSG_NEXT_CHUNK).u16_(chunk).u32_(count).bytes;
}
inline std::vector<u8> next_chunk_ack_message(u32 id, u16 chunk) {
  return header(id, NET_TRANSFER_MSG_NEXT_CHUNK_ACK).u16_(chunk).bytes;
}
inline std::vector<u8> plain_message(u32 id, u8 kind) { return header(id, kind).bytes; }

// ---- the recorded object ------------------------------------------------------------

struct completion_t {
  u32 kind;
  u32 id;
  net_id_t peer;
  // Filled for NET_TRANSFER_DONE_RECEIVED and left empty for other kinds.
  std::vector<u8> data;
};

// The object's own address is handed to the transfer as user and post_user, so it has to stay
// where it is until the destructor. A copy would also destroy t a second time.
struct recorded_transfer_t {
  net_transfer_t* t = nullptr;
  std::vector<posted_t> posted;
  std::vector<completion_t> done;
  bool ready = true;  // false: posts queue nothing

  explicit recorded_transfer_t(i32 max_size = 2097152, allocator_t* allocator = nullptr) {
    t = net_transfer_create(max_size, on_done, this, allocator);
    t->post = record;
    t->post_user = this;
  }
  ~recorded_transfer_t() { net_transfer_destroy(t); }
  recorded_transfer_t(const recorded_transfer_t&) = delete;
  recorded_transfer_t& operator=(const recorded_transfer_t&) = delete;

  static bool record(void* user, const net_id_t* to, u32 reliable, u8 channel, const u8* data, u32 size) {
    recorded_transfer_t* self = (recorded_transfer_t*)user;
    // Refusing before anything is stored lets a test see how the transfer copes with a post that
    // was not queued.
    if (!self->ready) return false;
    self->posted.push_back({*to, reliable, channel, std::vector<u8>(data, data + size)});
    return true;
  }
  static void on_done(net_transfer_t*, const net_transfer_done_t* done, void* user) {
    recorded_transfer_t* self = (recorded_transfer_t*)user;
    completion_t c = {done->kind, done->id, done->peer, {}};
    if (done->kind == NET_TRANSFER_DONE_RECEIVED) c.data.assign(done->data, done->data + done->size);
    self->done.push_back(c);
  }

  i32 deliver(const net_id_t& from, const std::vector<u8>& bytes, u8 channel = NET_TRANSFER_CHANNEL) {
    net_message_t m = {};
    m.sender = from;
    m.channel = channel;
    m.data = bytes.data();
    m.size = (u32)bytes.size();
    return net_transfer_on_message(t, &m);
  }
  void update(f32 dt = 1.0f / 60.0f) { net_transfer_update(t, dt); }

  // The posts of `kind`, and how many there are.
  std::vector<posted_t> of_kind(u8 kind) const {
    std::vector<posted_t> out;
    for (const posted_t& p : posted) {
      if (p.kind() == kind) out.push_back(p);
    }
    return out;
  }
  size_t count(u8 kind) const { return of_kind(kind).size(); }

  i32 busy_slots() const {
    i32 n = 0;
    for (const net_transfer_slot_t& slot : t->slots) n += slot.state != NET_TRANSFER_FREE;
    return n;
  }

  // The slots' bytes, each busy slot's block and the id counter.
  std::vector<u8> dump() const {
    // These are raw bytes, pointers included, so two dumps can be compared only when both come
    // from the same object.
    std::vector<u8> out((const u8*)t->slots, (const u8*)t->slots + sizeof t->slots);
    for (const net_transfer_slot_t& slot : t->slots) {
      if (slot.state != NET_TRANSFER_FREE && slot.data) out.insert(out.end(), slot.data, slot.data + slot.size);
    }
    out.insert(out.end(), (const u8*)&t->next_id, (const u8*)&t->next_id + 4);
    return out;
  }
};

// Hands every post of `from` addressed to `to_id` to `to`, then forgets them.
inline void hand_over(recorded_transfer_t* from, const net_id_t& from_id, recorded_transfer_t* to,
                      const net_id_t& to_id) {
  // Swapped out first, so the loop does not walk a list that a delivery could add to when from and
  // to are the same object. Posts addressed to another machine are dropped with the rest.
  std::vector<posted_t> posts;
  posts.swap(from->posted);
  for (const posted_t& p : posts) {
    if (net_id_equal(&p.to, &to_id)) to->deliver(from_id, p.bytes);
  }
}
