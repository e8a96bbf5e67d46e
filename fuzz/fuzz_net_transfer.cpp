// Received transfer messages: a receiving object and a sending object that it
// answers, fed message sequences from three lobby members mixed with runs of
// 1/60 s updates, all decoded from the fuzzer's bytes. Between updates the
// two objects' own posts to each other are delivered (or dropped, as the
// input says), so real conversations run beside the hostile messages.
//
// The input is a list of operations, each a byte and its fields:
//
//     0 ticks       n: n % 32 + 1 updates of both objects
//     1 begin       member, id, u32 size, u8 mode, u16 count   (mode bit 0: the matching count)
//     2 fragment    member, id, u16 chunk, u16 index, u8 mode, u16 n, u8 cut
//                   (mode bit 0: the size rule's n, bit 1: the rule's count, bit 2: a
//                   negative index, bit 3: the message cut by `cut` bytes)
//     3 next chunk  member, id, u16 chunk, u8 mode, u16 count  (mode bit 0: the rule's count)
//     4 bitmap      member, id, u16 chunk, u16 m, u8 flags     (to the sender; flags 0 none,
//                   1 all, else a pattern; m bytes long, or cut when m > 300)
//     5 short       member, id, kind, u16 chunk                (a header with a chunk index,
//                   to either object)
//     6 raw         target, n, n bytes
//     7 control     what, u16 value: the sending object starts a block of `value` KiB + 1
//                   (0xFFFF: 2 MiB) to the receiver, a member is forgotten, or delivery is dropped or restored
//
// Members are 0 the sending object itself (as the receiver sees it), 1 and 2
// two others; the receiver's answers reach the sending object only. The
// seeds are valid conversations of 1, 262,145 and 2,097,152 bytes from
// member 1, with the sending object's own block of the same size beside them.
//
// It fails on a sanitizer report, a completion above the maximum, more than
// 16 busy slots, a slot out of its bounds, or an update queueing more than
// 74 fragments.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "online/net_transfer.h"

namespace {

const i32 MAX_SIZE = 2097152;

struct object_t {
  net_transfer_t* t;
  std::vector<u8> outbox, delivering;  // posts since the last hand-over: {net_id_t to, u32 n, n bytes}
  u32 fragments;                       // posted in the current update
};

struct fuzz_world_t {
  object_t receiver, sender;
  net_id_t receiver_id;
  net_id_t members[3];
  u32 sizes[3][4];  // the last begin size per member and id, for the size rule
  bool drop_to_receiver, drop_to_sender;
};

void fail(const char* what) {
  fprintf(stderr, "fuzz_net_transfer: %s\n", what);
  abort();
}

bool post(void* user, const net_id_t* to, u32 reliable, u8 channel, const u8* data, u32 size) {
  (void)reliable, (void)channel;
  object_t* o = (object_t*)user;
  if (size > 8 && data[8] == NET_TRANSFER_MSG_FRAGMENT) o->fragments++;
  const size_t at = o->outbox.size();
  o->outbox.resize(at + sizeof(net_id_t) + 4 + size);
  memcpy(&o->outbox[at], to, sizeof(net_id_t));
  memcpy(&o->outbox[at + sizeof(net_id_t)], &size, 4);
  memcpy(&o->outbox[at + sizeof(net_id_t) + 4], data, size);
  return true;
}

void on_done(net_transfer_t*, const net_transfer_done_t* done, void*) {
  if (done->kind == NET_TRANSFER_DONE_RECEIVED && (done->size < 1 || done->size > MAX_SIZE || !done->data)) {
    fail("a completion outside 1 to the maximum");
  }
}

void check(const net_transfer_t* t) {
  i32 busy = 0;
  for (const net_transfer_slot_t& slot : t->slots) {
    if (slot.state == NET_TRANSFER_FREE) continue;
    busy++;
    if (slot.state == NET_TRANSFER_SENDING) {
      if (slot.peer_count < 1 || slot.peer_count > NET_TRANSFER_MAX_PEERS) fail("a sending slot's recipients");
      for (i32 r = 0; r < slot.peer_count; ++r) {
        const net_transfer_peer_t& p = slot.peers[r];
        if (p.frag_count > 256 || p.acked_count > p.frag_count) fail("a recipient record out of its bounds");
      }
    } else if (slot.state == NET_TRANSFER_RECEIVING) {
      const net_transfer_recv_t& r = slot.recv;
      if (slot.size < 1 || slot.size > MAX_SIZE || r.frag_count > 256 || r.received_count > r.frag_count ||
          slot.chunks_done > slot.chunk_count) {
        fail("a receive record out of its bounds");
      }
    } else {
      fail("a slot in an unknown state");
    }
  }
  if (busy > NET_TRANSFER_SLOTS) fail("more than 16 busy slots");
}

void deliver(object_t* to, const net_id_t& from, const u8* bytes, u32 size) {
  net_message_t m = {};
  m.sender = from;
  m.channel = NET_TRANSFER_CHANNEL;
  m.data = bytes;
  m.size = size;
  net_transfer_on_message(to->t, &m);
}

void update(object_t* o) {
  o->fragments = 0;
  net_transfer_update(o->t, 1.0f / 60.0f);
  if (o->fragments > 74 || o->t->sent_this_update > 74) fail("an update queued more than 74 fragments");
  check(o->t);
}

// The posts of `from` that are addressed to `to_id`, delivered to `to`; the others are dropped.
void hand_over(object_t* from, const net_id_t& from_id, object_t* to, const net_id_t& to_id, bool drop) {
  from->delivering.swap(from->outbox);
  from->outbox.clear();
  const std::vector<u8>& posts = from->delivering;
  for (size_t at = 0; !drop && at < posts.size();) {
    net_id_t target;
    u32 size;
    memcpy(&target, &posts[at], sizeof target);
    memcpy(&size, &posts[at + sizeof target], 4);
    if (net_id_equal(&target, &to_id)) deliver(to, from_id, &posts[at + sizeof target + 4], size);
    at += sizeof target + 4 + size;
  }
  from->delivering.clear();
}

struct reader_t {
  const u8* data;
  size_t size, at;
  bool more() const { return at < size; }
  u8 u8_() { return at < size ? data[at++] : 0; }
  u16 u16_() { return (u16)(u8_() | (u8_() << 8)); }
  u32 u32_() { return (u32)u16_() | ((u32)u16_() << 16); }
};

// Fragment data: bytes counting up, read from any offset below 256.
u8 s_pattern[256 + 1100];

// A message built in one buffer that every operation reuses.
struct builder_t {
  static inline std::vector<u8> bytes;
  builder_t(u32 id, u8 kind) {
    bytes.clear();
    raw(&NET_TRANSFER_MAGIC, 4);
    raw(&id, 4);
    bytes.push_back(kind);
  }
  void raw(const void* p, size_t n) { bytes.insert(bytes.end(), (const u8*)p, (const u8*)p + n); }
  void u16_(u16 v) { raw(&v, 2); }
  void u32_(u32 v) { raw(&v, 4); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz_world_t w;
  w = fuzz_world_t();
  builder_t::bytes.reserve(2048);
  for (size_t k = 0; k < sizeof s_pattern; ++k) s_pattern[k] = (u8)k;
  w.receiver_id = net_id_make(NET_ID_STEAM, 0x0110000100000010ull);
  for (i32 i = 0; i < 3; ++i) w.members[i] = net_id_make(NET_ID_STEAM, 0x0110000100000001ull + (u64)i);
  w.receiver.t = net_transfer_create(MAX_SIZE, on_done, nullptr, nullptr);
  w.sender.t = net_transfer_create(MAX_SIZE, on_done, nullptr, nullptr);
  for (object_t* o : {&w.receiver, &w.sender}) {
    o->t->post = post;
    o->t->post_user = o;
  }
  std::vector<u8> block;

  reader_t r = {data, size, 0};
  while (r.more()) {
    const u8 op = r.u8_() % 8;
    switch (op) {
      case 0: {
        const i32 n = r.u8_() % 32 + 1;
        for (i32 i = 0; i < n; ++i) {
          hand_over(&w.sender, w.members[0], &w.receiver, w.receiver_id, w.drop_to_receiver);
          update(&w.receiver);
          hand_over(&w.receiver, w.receiver_id, &w.sender, w.members[0], w.drop_to_sender);
          update(&w.sender);
        }
        break;
      }
      case 1: {
        const u8 member = r.u8_() % 3, id = r.u8_() % 4;
        const u32 block_size = r.u32_();
        const u8 mode = r.u8_();
        u16 count = r.u16_();
        if (mode & 1) count = (u16)net_transfer_chunks_of((i32)(block_size & 0x7FFFFFFF));
        w.sizes[member][id] = block_size;
        builder_t m(id, NET_TRANSFER_MSG_BEGIN);
        m.u32_(block_size);
        m.u16_(count);
        deliver(&w.receiver, w.members[member], m.bytes.data(), (u32)m.bytes.size());
        break;
      }
      case 2: {
        const u8 member = r.u8_() % 3, id = r.u8_() % 4;
        const u16 chunk = r.u16_();
        const u16 index = r.u16_();
        const u8 mode = r.u8_();
        u32 n = r.u16_() % 1100;
        const u8 cut = r.u8_();
        const i32 known = (i32)(w.sizes[member][id] & 0x7FFFFFFF);
        const u32 chunk_size = net_transfer_chunk_bytes(known, chunk);
        if (mode & 1) n = net_transfer_fragment_bytes(chunk_size, index);
        builder_t m(id, NET_TRANSFER_MSG_FRAGMENT);
        m.u16_(chunk);
        m.u32_((mode & 4) ? (u32) - (i32)index - 1 : index);
        m.u32_((mode & 2) ? net_transfer_fragments_of(chunk_size) : index);
        m.u32_(n);
        const size_t head = m.bytes.size();
        m.bytes.resize(head + n);
        memcpy(m.bytes.data() + head, s_pattern + ((index * 31 + id) & 0xFF), n);
        if ((mode & 8) && cut < m.bytes.size()) m.bytes.resize(m.bytes.size() - cut);
        deliver(&w.receiver, w.members[member], m.bytes.data(), (u32)m.bytes.size());
        break;
      }
      case 3: {
        const u8 member = r.u8_() % 3, id = r.u8_() % 4;
        const u16 chunk = r.u16_();
        const u8 mode = r.u8_();
        u32 count = r.u16_();
        if (mode & 1)
          count = net_transfer_fragments_of(net_transfer_chunk_bytes((i32)(w.sizes[member][id] & 0x7FFFFFFF), chunk));
        builder_t m(id, NET_TRANSFER_MSG_NEXT_CHUNK);
        m.u16_(chunk);
        m.u32_(count);
        deliver(&w.receiver, w.members[member], m.bytes.data(), (u32)m.bytes.size());
        break;
      }
      case 4: {
        // From the receiver (as member 0 stands for) or another member, to the sending object.
        const u8 member = r.u8_() % 3, id = r.u8_() % 4;
        const u16 chunk = r.u16_();
        const u16 count = r.u16_();
        const u8 flags = r.u8_();
        builder_t m(id, NET_TRANSFER_MSG_BITMAP);
        m.u16_(chunk);
        m.u32_(count);
        const u32 bytes = count > 300 ? count % 300 : count;
        for (u32 j = 0; j < bytes; ++j) m.bytes.push_back(flags == 0 ? 0 : flags == 1 ? 1 : (u8)((j * flags) & 3));
        const net_id_t& from = member == 0 ? w.receiver_id : w.members[member];
        deliver(&w.sender, from, m.bytes.data(), (u32)m.bytes.size());
        break;
      }
      case 5: {
        const u8 member = r.u8_() % 3, id = r.u8_() % 4, kind = r.u8_();
        const u16 chunk = r.u16_();
        builder_t m(id, (u8)(kind % 9));
        if (kind & 0x10) m.u16_(chunk);
        if (kind & 0x80) {
          deliver(&w.receiver, w.members[member], m.bytes.data(), (u32)m.bytes.size());
        } else {
          const net_id_t& from = member == 0 ? w.receiver_id : w.members[member];
          deliver(&w.sender, from, m.bytes.data(), (u32)m.bytes.size());
        }
        break;
      }
      case 6: {
        const u8 target = r.u8_();
        const size_t n = r.u8_();
        std::vector<u8> bytes;
        for (size_t j = 0; j < n && r.more(); ++j) bytes.push_back(r.u8_());
        if (bytes.size() >= 4 && (target & 2)) memcpy(bytes.data(), &NET_TRANSFER_MAGIC, 4);
        object_t* to = (target & 1) ? &w.sender : &w.receiver;
        const net_id_t& from = (target & 1) ? w.receiver_id : w.members[(target >> 2) % 3];
        deliver(to, from, bytes.data(), (u32)bytes.size());
        break;
      }
      case 7: {
        const u8 what = r.u8_() % 6;
        const u16 value = r.u16_();
        if (what == 0) {
          block.assign(value == 0xFFFF ? (size_t)MAX_SIZE : (size_t)(value % 2048) * 1024 + 1, (u8)value);
          const net_transfer_request_t request = {block.data(), (i32)block.size(), &w.receiver_id, 1};
          net_transfer_send(w.sender.t, &request);
        } else if (what == 1) {
          net_transfer_forget_peer(w.receiver.t, &w.members[value % 3]);
        } else if (what == 2) {
          net_transfer_forget_peer(w.sender.t, &w.receiver_id);
        } else if (what == 3) {
          w.drop_to_receiver = value & 1;
          w.drop_to_sender = (value >> 1) & 1;
        } else {
          w.sender.t->next_id = value;  // ids near a wrap, or repeated
        }
        break;
      }
    }
    check(w.receiver.t);
    check(w.sender.t);
  }
  net_transfer_destroy(w.receiver.t);
  net_transfer_destroy(w.sender.t);
  w = fuzz_world_t();
  return 0;
}
