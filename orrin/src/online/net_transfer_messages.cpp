// The chunked transfer's received messages: the check of channel, magic and
// kind, and what each kind does to the slots of both directions. Every field
// is read with memcpy (little-endian, unaligned) after the message's length
// was checked for it; each message comes from another machine.
#include <string.h>

#include "online/net_transfer.h"
#include "state/state_stream.h"

namespace {

u32 read_u32(const u8* at) {
  u32 v;
  memcpy(&v, at, 4);
  return v;
}

u16 read_u16(const u8* at) {
  u16 v;
  memcpy(&v, at, 2);
  return v;
}

u32 message_id(const net_message_t* message) { return read_u32(message->data + 4); }

// The recipient record of a sending slot that a message answers: the slot
// sending `id`, and in it the record of the message's sender.
net_transfer_peer_t* find_sending(net_transfer_t* t, const net_message_t* message, net_transfer_slot_t** slot_out) {
  const u32 id = message_id(message);
  for (i32 i = 0; i < t->slot_count; ++i) {
    net_transfer_slot_t* slot = &t->slots[i];
    if (slot->state != NET_TRANSFER_SENDING || slot->id != id) continue;
    for (i32 r = 0; r < slot->peer_count; ++r) {
      if (!net_id_equal(&slot->peers[r].peer, &message->sender)) continue;
      *slot_out = slot;
      return &slot->peers[r];
    }
    return nullptr;
  }
  return nullptr;
}

// The receiving slot of `id` from `sender`: ids are the sender's own count,
// so two senders may use one id and each gets its own slot.
net_transfer_slot_t* find_receiving(net_transfer_t* t, u32 id, const net_id_t* sender) {
  for (i32 i = 0; i < t->slot_count; ++i) {
    net_transfer_slot_t* slot = &t->slots[i];
    if (slot->state == NET_TRANSFER_RECEIVING && slot->id == id && net_id_equal(&slot->recv.from, sender)) return slot;
  }
  return nullptr;
}

i32 receiving_slots_of(const net_transfer_t* t, const net_id_t* sender) {
  i32 n = 0;
  for (i32 i = 0; i < t->slot_count; ++i) {
    const net_transfer_slot_t* slot = &t->slots[i];
    if (slot->state == NET_TRANSFER_RECEIVING && net_id_equal(&slot->recv.from, sender)) n++;
  }
  return n;
}

// Opens chunk `chunk` of a receiving slot with its fragment count.
void recv_open_chunk(net_transfer_slot_t* slot, u16 chunk) {
  net_transfer_recv_t* r = &slot->recv;
  r->chunk = chunk;
  r->write_ptr = slot->data + (size_t)chunk * NET_TRANSFER_CHUNK_BYTES;
  r->chunk_size = net_transfer_chunk_bytes(slot->size, chunk);
  r->frag_count = net_transfer_fragments_of(r->chunk_size);
  r->received_count = 0;
  memset(r->received, 0, sizeof r->received);
}

}  // namespace

// ---- dispatch -------------------------------------------------------------------------

i32 net_transfer_on_message(net_transfer_t* transfer, const net_message_t* message) {
  if (message->channel != transfer->channel) return -1;
  if (message->size < 4 || read_u32(message->data) != NET_TRANSFER_MAGIC) return -1;
  if (message->size < (u32)NET_TRANSFER_HEADER_BYTES) return 0;
  net_transfer_slot_t* slot = nullptr;
  net_transfer_peer_t* p = nullptr;
  switch (message->data[8]) {
    case NET_TRANSFER_MSG_BEGIN:
      net_transfer_on_begin(transfer, message);
      break;
    case NET_TRANSFER_MSG_BEGIN_ACK:
      p = find_sending(transfer, message, &slot);
      if (p && p->state == NET_TRANSFER_PEER_BEGUN) {
        p->state = NET_TRANSFER_PEER_SENDING;
        slot->quiet = 0.0;
      }
      break;
    case NET_TRANSFER_MSG_FRAGMENT:
      net_transfer_on_fragment(transfer, message);
      break;
    case NET_TRANSFER_MSG_BITMAP:
      net_transfer_on_ack(transfer, message);
      break;
    case NET_TRANSFER_MSG_NEXT_CHUNK:
      net_transfer_on_next_chunk(transfer, message);
      break;
    case NET_TRANSFER_MSG_NEXT_CHUNK_ACK:
      p = find_sending(transfer, message, &slot);
      if (p && p->state == NET_TRANSFER_PEER_ANNOUNCED && message->size >= (u32)NET_TRANSFER_NEXT_CHUNK_ACK_BYTES &&
          read_u16(message->data + 9) == p->chunk) {
        p->state = NET_TRANSFER_PEER_SENDING;
        slot->quiet = 0.0;
      }
      break;
    case NET_TRANSFER_MSG_COMPLETE:
      p = find_sending(transfer, message, &slot);
      if (p && p->state == NET_TRANSFER_PEER_SENDING) {
        p->state = NET_TRANSFER_PEER_DONE;
        slot->quiet = 0.0;
      }
      break;
    default:
      break;
  }
  return 0;
}

// ---- the receiving side ---------------------------------------------------------------

void net_transfer_on_begin(net_transfer_t* transfer, const net_message_t* message) {
  if (message->size < (u32)NET_TRANSFER_BEGIN_BYTES) return;
  const u32 id = message_id(message);
  const u32 size = read_u32(message->data + 9);
  const u16 chunk_count = read_u16(message->data + 13);
  if (find_receiving(transfer, id, &message->sender)) return;  // a repeated begin
  // The size and count decide every later bound of the slot: a block of a
  // size it cannot take, or a count that does not match, is not answered.
  if (size < 1 || size > (u32)transfer->max_size || chunk_count != net_transfer_chunks_of((i32)size)) return;
  if (receiving_slots_of(transfer, &message->sender) >= NET_TRANSFER_SLOTS_PER_SENDER) return;
  net_transfer_slot_t* slot = net_transfer_alloc_slot(transfer, NET_TRANSFER_RECEIVING, id);
  if (!slot) return;
  slot->data = (u8*)allocator_alloc(transfer->allocator, (i32)size, 16);
  if (!slot->data) {
    slot->state = NET_TRANSFER_FREE;
    return;
  }
  slot->size = (i32)size;
  slot->chunk_count = chunk_count;
  slot->chunks_done = 0;
  slot->peer_count = 0;
  slot->quiet = 0.0;
  net_transfer_recv_t* r = &slot->recv;
  r->ack_timer = 0.0;
  r->state = NET_TRANSFER_RECV_RECEIVING;
  r->from = message->sender;
  recv_open_chunk(slot, 0);
  net_transfer_post(transfer, &message->sender, 1, id, NET_TRANSFER_MSG_BEGIN_ACK, 0);
}

void net_transfer_on_fragment(net_transfer_t* transfer, const net_message_t* message) {
  net_transfer_slot_t* slot = find_receiving(transfer, message_id(message), &message->sender);
  if (!slot || slot->recv.state != NET_TRANSFER_RECV_RECEIVING) return;
  if (message->size < (u32)NET_TRANSFER_FRAGMENT_HEAD_BYTES) return;
  net_transfer_recv_t* r = &slot->recv;
  const u16 chunk = read_u16(message->data + 9);
  const i32 index = (i32)read_u32(message->data + 11);
  const u32 n = read_u32(message->data + 19);
  if (chunk != r->chunk) return;
  if (index < 0 || (u32)index >= r->frag_count) return;
  if (r->received[index]) return;
  // Only the exact length of its place counts the fragment as stored, so a
  // chunk counted whole has every one of its bytes written.
  if (n != net_transfer_fragment_bytes(r->chunk_size, (u32)index)) return;
  if (message->size < (u32)NET_TRANSFER_FRAGMENT_HEAD_BYTES + n) return;
  if ((u64)chunk * NET_TRANSFER_CHUNK_BYTES + (u64)index * NET_TRANSFER_FRAGMENT_BYTES + n > (u64)slot->size) return;
  r->received[index] = 1;
  r->ack_timer = 0.0;
  slot->quiet = 0.0;
  memcpy(r->write_ptr + (size_t)index * NET_TRANSFER_FRAGMENT_BYTES, message->data + NET_TRANSFER_FRAGMENT_HEAD_BYTES,
         n);
  if (++r->received_count < r->frag_count) return;
  if (++slot->chunks_done < slot->chunk_count) return;
  r->state = NET_TRANSFER_RECV_COMPLETE;
  net_transfer_post(transfer, &message->sender, 1, slot->id, NET_TRANSFER_MSG_COMPLETE, 0);
}

void net_transfer_on_next_chunk(net_transfer_t* transfer, const net_message_t* message) {
  net_transfer_slot_t* slot = find_receiving(transfer, message_id(message), &message->sender);
  if (!slot || slot->recv.state != NET_TRANSFER_RECV_RECEIVING) return;
  if (message->size < (u32)NET_TRANSFER_NEXT_CHUNK_BYTES) return;
  const u16 chunk = read_u16(message->data + 9);
  const u32 frag_count = read_u32(message->data + 11);
  if (chunk != slot->chunks_done || chunk >= slot->chunk_count) return;
  if (frag_count != net_transfer_fragments_of(net_transfer_chunk_bytes(slot->size, chunk))) return;
  recv_open_chunk(slot, chunk);
  slot->quiet = 0.0;
  memcpy(transfer->scratch + NET_TRANSFER_HEADER_BYTES, &chunk, 2);
  net_transfer_post(transfer, &message->sender, 1, slot->id, NET_TRANSFER_MSG_NEXT_CHUNK_ACK,
                    NET_TRANSFER_NEXT_CHUNK_ACK_BYTES - NET_TRANSFER_HEADER_BYTES);
}

// ---- the sending side -----------------------------------------------------------------

void net_transfer_on_ack(net_transfer_t* transfer, const net_message_t* message) {
  net_transfer_slot_t* slot = nullptr;
  net_transfer_peer_t* p = find_sending(transfer, message, &slot);
  if (!p || p->state != NET_TRANSFER_PEER_SENDING) return;
  if (message->size < (u32)NET_TRANSFER_BITMAP_HEAD_BYTES) return;
  const u16 chunk = read_u16(message->data + 9);
  const u32 m = read_u32(message->data + 11);
  if (chunk != p->chunk || m != p->frag_count || m < 1) return;
  slot->quiet = 0.0;
  // Flag bytes past the end of the message read as 0.
  state_stream_t s = state_stream_reader(message->data, (i32)message->size);
  s.position = NET_TRANSFER_BITMAP_HEAD_BYTES;
  for (u32 i = 0; i < m; ++i) {
    u8 flag = 0;
    state_sync(&s, &flag, 1);
    if (flag && !p->acked[i]) {
      p->acked[i] = 1;
      p->acked_count++;
    }
  }
  if (p->acked_count == p->frag_count) net_transfer_advance_peer(transfer, slot, p);
}
