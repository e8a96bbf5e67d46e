// The chunked transfer's object, its sending side and its per-tick update:
// starting transfers, pacing and resending fragments, the receiving slots'
// acknowledgement bitmaps, completions and the release of quiet slots. The
// handling of received messages is in net_transfer_messages.cpp.
#include "online/net_transfer.h"

#include <string.h>

#include "net/net.h"

// ---- the object ---------------------------------------------------------------------

net_transfer_t* net_transfer_create(i32 max_size, net_transfer_done_fn on_done, void* user, allocator_t* allocator) {
  if (max_size < 1) return nullptr;
  // The zeroed memory matters: it makes every slot NET_TRANSFER_FREE (0) with a null block, and
  // starts next_id at 0.
  net_transfer_t* t =
      (net_transfer_t*)allocator_alloc_zeroed(allocator, (i32)sizeof(net_transfer_t), alignof(net_transfer_t));
  if (!t) return nullptr;
  t->on_done = on_done;
  t->user = user;
  t->channel = NET_TRANSFER_CHANNEL;
  t->rate = NET_TRANSFER_RATE;
  t->slot_count = NET_TRANSFER_SLOTS;
  t->max_size = max_size;
  t->post = net_transfer_post_net;
  t->allocator = allocator;
  return t;
}

void net_transfer_destroy(net_transfer_t* transfer) {
  if (!transfer) return;
  // The blocks go before the object, since both the slots and the allocator pointer live inside
  // it.
  for (net_transfer_slot_t& slot : transfer->slots) {
    if (slot.state != NET_TRANSFER_FREE) net_transfer_release_slot(transfer, &slot);
  }
  allocator_free(transfer->allocator, transfer);
}

void net_transfer_release_slot(net_transfer_t* transfer, net_transfer_slot_t* slot) {
  if (slot->data) allocator_free(transfer->allocator, slot->data);
  // Clearing the pointer keeps a later release from freeing the block twice. The other fields keep
  // their old values, so whoever takes the slot next must set them.
  slot->data = nullptr;
  slot->state = NET_TRANSFER_FREE;
}

bool net_transfer_post_net(void* user, const net_id_t* to, u32 reliable, u8 channel, const u8* data, u32 size) {
  (void)user;
  // A false here reaches the callers through net_transfer_post: a fragment is then tried again on
  // a later turn, while a begin is not repeated.
  if (!s_net || s_net->net_state != NET_STATE_READY || s_net->lobby_state != NET_LOBBY_IN ||
      s_net->session_state != NET_SESSION_IN) {
    return false;
  }
  net_add_send(s_net, to, reliable, channel, data, size);
  return true;
}

bool net_transfer_post(net_transfer_t* transfer, const net_id_t* to, u32 reliable, u32 id, u8 kind, i32 extra) {
  // The caller has already written its payload at offset 9; this fills only the 9 bytes before it.
  // The next message reuses scratch, so a post function must not keep the pointer.
  u8* m = transfer->scratch;
  memcpy(m, &NET_TRANSFER_MAGIC, 4);
  memcpy(m + 4, &id, 4);
  m[8] = kind;
  return transfer->post(transfer->post_user, to, reliable, transfer->channel, m,
                        (u32)(NET_TRANSFER_HEADER_BYTES + extra));
}

// ---- the size rule ------------------------------------------------------------------

u32 net_transfer_chunk_bytes(i32 size, u32 chunk) {
  // 64-bit arithmetic, as a high chunk number times 262,144 overflows 32 bits. A block of 600,000
  // bytes has two full chunks and a third of 75,712; chunk 3 gives 0.
  const i64 rest = (i64)size - (i64)chunk * NET_TRANSFER_CHUNK_BYTES;
  if (rest <= 0) return 0;
  return rest < NET_TRANSFER_CHUNK_BYTES ? (u32)rest : (u32)NET_TRANSFER_CHUNK_BYTES;
}

u32 net_transfer_fragment_bytes(u32 chunk_size, u32 index) {
  // That chunk of 75,712 bytes makes 74 fragments: 73 full ones and index 73 with the last 960
  // bytes.
  const i64 rest = (i64)chunk_size - (i64)index * NET_TRANSFER_FRAGMENT_BYTES;
  if (rest <= 0) return 0;
  return rest < NET_TRANSFER_FRAGMENT_BYTES ? (u32)rest : (u32)NET_TRANSFER_FRAGMENT_BYTES;
}

// A recipient record set to the start of `chunk`; its state is the caller's.
static void peer_open_chunk(net_transfer_slot_t* slot, net_transfer_peer_t* p, u16 chunk) {
  p->chunk = chunk;
  p->chunk_size = net_transfer_chunk_bytes(slot->size, chunk);
  p->frag_count = net_transfer_fragments_of(p->chunk_size);
  p->acked_count = 0;
  // The clock and the sent_at stamps must be reset together, because the resend test subtracts one
  // from the other.
  p->clock = 0.0;
  p->credit = 0.0;
  memset(p->acked, 0, sizeof p->acked);
  memset(p->sent_at, 0, sizeof p->sent_at);
  p->chunk_data = slot->data + (size_t)chunk * NET_TRANSFER_CHUNK_BYTES;
}

// ---- sending ------------------------------------------------------------------------

net_transfer_slot_t* net_transfer_alloc_slot(net_transfer_t* transfer, u32 state, u32 id) {
  for (i32 i = 0; i < transfer->slot_count; ++i) {
    net_transfer_slot_t* slot = &transfer->slots[i];
    if (slot->state != NET_TRANSFER_FREE) continue;
    slot->state = state;
    slot->id = id;
    return slot;
  }
  return nullptr;
}

i32 net_transfer_send(net_transfer_t* transfer, const net_transfer_request_t* request) {
  if (!request || !request->data || request->size < 1 || request->size > transfer->max_size || !request->peers ||
      request->peer_count < 1 || request->peer_count > NET_TRANSFER_MAX_PEERS) {
    return -1;
  }
  // The id is spent from here on, even if a later step fails. After the counter wraps it could
  // match a transfer still being sent, which the loop below refuses; receiving slots don't count,
  // as their ids were chosen by other machines.
  const u32 id = transfer->next_id++;
  for (const net_transfer_slot_t& slot : transfer->slots) {
    if (slot.state == NET_TRANSFER_SENDING && slot.id == id) return -1;
  }
  net_transfer_slot_t* slot = net_transfer_alloc_slot(transfer, NET_TRANSFER_SENDING, id);
  if (!slot) return -1;
  slot->data = (u8*)allocator_alloc(transfer->allocator, request->size, 16);
  if (!slot->data) {
    slot->state = NET_TRANSFER_FREE;  // the slot goes back rather than stay busy for ever
    return -1;
  }
  // The largest i32 size makes 8,192 chunks, so the count fits its u16.
  slot->chunk_count = (u16)net_transfer_chunks_of(request->size);
  slot->chunks_done = 0;
  slot->size = request->size;
  slot->peer_count = request->peer_count;
  slot->quiet = 0.0;
  memcpy(slot->data, request->data, (size_t)request->size);

  for (i32 r = 0; r < request->peer_count; ++r) {
    net_transfer_peer_t* p = &slot->peers[r];
    // No fragment goes to a recipient in this state, as the update gives turns only to
    // NET_TRANSFER_PEER_SENDING.
    p->state = NET_TRANSFER_PEER_BEGUN;
    p->peer = request->peers[r];
    peer_open_chunk(slot, p, 0);
    u8* m = transfer->scratch + NET_TRANSFER_HEADER_BYTES;
    const u32 size = (u32)slot->size;
    memcpy(m, &size, 4);
    memcpy(m + 4, &slot->chunk_count, 2);
    // The result is not checked: a begin that could not be queued still returns 0 to the caller,
    // and the quiet limit later frees the slot.
    net_transfer_post(transfer, &p->peer, 1, id, NET_TRANSFER_MSG_BEGIN,
                      NET_TRANSFER_BEGIN_BYTES - NET_TRANSFER_HEADER_BYTES);
  }
  return 0;
}

void net_transfer_advance_peer(net_transfer_t* transfer, net_transfer_slot_t* slot, net_transfer_peer_t* p) {
  const u16 chunk = (u16)(p->chunk + 1);
  // With 3 chunks, finishing chunk 2 gives 3, which ends this recipient's work; the slot itself is
  // completed by the next update.
  if (chunk >= slot->chunk_count) {
    p->chunk = chunk;
    p->state = NET_TRANSFER_PEER_DONE;
    return;
  }
  peer_open_chunk(slot, p, chunk);
  // Leaving the sending state pauses the fragments, so none of the new chunk goes out before the
  // recipient has been told of it.
  p->state = NET_TRANSFER_PEER_ANNOUNCED;
  u8* m = transfer->scratch + NET_TRANSFER_HEADER_BYTES;
  memcpy(m, &p->chunk, 2);
  memcpy(m + 2, &p->frag_count, 4);
  net_transfer_post(transfer, &p->peer, 1, slot->id, NET_TRANSFER_MSG_NEXT_CHUNK,
                    NET_TRANSFER_NEXT_CHUNK_BYTES - NET_TRANSFER_HEADER_BYTES);
}

void net_transfer_forget_peer(net_transfer_t* transfer, const net_id_t* peer) {
  for (i32 i = 0; i < transfer->slot_count; ++i) {
    net_transfer_slot_t* slot = &transfer->slots[i];
    // recv and peers share storage in a union, so the state must be tested before either is read.
    if (slot->state == NET_TRANSFER_RECEIVING && net_id_equal(&slot->recv.from, peer)) {
      net_transfer_release_slot(transfer, slot);
    } else if (slot->state == NET_TRANSFER_SENDING) {
      for (i32 r = 0; r < slot->peer_count; ++r) {
        net_transfer_peer_t* p = &slot->peers[r];
        // A recipient already done stays done, so its leaving doesn't cost the transfer its
        // completion.
        if (p->state != NET_TRANSFER_PEER_DONE && net_id_equal(&p->peer, peer)) p->state = NET_TRANSFER_PEER_CANCELLED;
      }
    }
  }
}

// ---- the update ---------------------------------------------------------------------

void net_transfer_update_budget(net_transfer_t* transfer, f32 dt) {
  transfer->budget = 0.0;
  for (i32 i = 0; i < transfer->slot_count; ++i) {
    const net_transfer_slot_t* slot = &transfer->slots[i];
    if (slot->state != NET_TRANSFER_SENDING) continue;
    for (i32 r = 0; r < slot->peer_count; ++r) {
      if (slot->peers[r].state == NET_TRANSFER_PEER_SENDING) {
        // Each recipient gets this whole grant; it isn't divided among them. At 256 and a dt of
        // 1/60 it is about 34,952 bytes, a little over 34 fragments.
        transfer->budget = (f64)transfer->rate * 8.0 * 1024.0 * (f64)dt;
        return;
      }
    }
  }
}

// One recipient's turn: its fragments of the current chunk in index order,
// each not yet acknowledged and not sent in the last 0.1 s of its clock,
// while its credit lasts.
static void peer_turn(net_transfer_t* transfer, net_transfer_slot_t* slot, net_transfer_peer_t* p, f32 dt) {
  // The clock moves before anything is stamped, so with a positive dt a sent fragment never gets
  // the stamp 0, which means never sent.
  p->clock += (f64)dt;
  // The credit is held to one grant, so a recipient that could not send for
  // a while (network not ready, fragments waiting for their resend) never
  // bursts a whole chunk into one update.
  p->credit += transfer->budget;
  if (p->credit > transfer->budget) p->credit = transfer->budget;

  u8* m = transfer->scratch + NET_TRANSFER_HEADER_BYTES;
  for (u32 i = 0; i < p->frag_count; ++i) {
    // Tested before each fragment, so the credit may go below zero by less than one fragment. A
    // grant of 34,952.5 pays for 34 full ones, leaves 136.5, lets a 35th go and ends at -887.5,
    // which the next grant makes up.
    if (p->credit < 0.0) return;
    if (p->acked[i]) continue;
    if (p->sent_at[i] != 0.0 && p->clock - p->sent_at[i] < NET_TRANSFER_RESEND_INTERVAL) continue;
    const u32 n = net_transfer_fragment_bytes(p->chunk_size, i);
    memcpy(m, &p->chunk, 2);
    memcpy(m + 2, &i, 4);
    memcpy(m + 6, &p->frag_count, 4);
    memcpy(m + 10, &n, 4);
    memcpy(m + 14, p->chunk_data + (size_t)i * NET_TRANSFER_FRAGMENT_BYTES, n);
    if (!net_transfer_post(transfer, &p->peer, 0, slot->id, NET_TRANSFER_MSG_FRAGMENT,
                           NET_TRANSFER_FRAGMENT_HEAD_BYTES - NET_TRANSFER_HEADER_BYTES + (i32)n)) {
      // Neither the stamp nor the credit has changed, so the fragment stays due for the next turn.
      continue;
    }
    p->sent_at[i] = p->clock;
    p->credit -= (f64)n;
    transfer->sent_this_update++;
  }
}

void net_transfer_send_fragments(net_transfer_t* transfer, net_transfer_slot_t* slot, f32 dt) {
  bool finished = true, all_done = true;
  for (i32 r = 0; r < slot->peer_count; ++r) {
    const u32 state = slot->peers[r].state;
    if (state != NET_TRANSFER_PEER_DONE) all_done = false;
    // Cancelled recipients count as finished but not as done: with one done and one cancelled, the
    // slot is released without a callback.
    if (state != NET_TRANSFER_PEER_DONE && state != NET_TRANSFER_PEER_CANCELLED) finished = false;
  }
  if (finished) {
    if (all_done && transfer->on_done) {
      net_transfer_done_t done = {};
      done.kind = NET_TRANSFER_DONE_SENT;
      done.id = slot->id;
      // The slot is still busy during the callback, so a transfer started from there takes another
      // slot.
      transfer->on_done(transfer, &done, transfer->user);
    }
    net_transfer_release_slot(transfer, slot);
    return;
  }
  for (i32 r = 0; r < slot->peer_count; ++r) {
    net_transfer_peer_t* p = &slot->peers[r];
    if (p->state != NET_TRANSFER_PEER_SENDING) continue;
    // The count covers all slots of this update but is tested only between turns. With 35
    // fragments a turn, a second recipient still gets its turn and a third waits; a waiting
    // recipient gains neither clock nor credit.
    if (transfer->sent_this_update >= NET_TRANSFER_FRAGMENT_CAP) return;
    peer_turn(transfer, slot, p, dt);
  }
}

// A receiving slot's acknowledgement bitmap of its current chunk.
static void post_bitmap(net_transfer_t* transfer, net_transfer_slot_t* slot) {
  net_transfer_recv_t* r = &slot->recv;
  u8* m = transfer->scratch + NET_TRANSFER_HEADER_BYTES;
  memcpy(m, &r->chunk, 2);
  memcpy(m + 2, &r->frag_count, 4);
  // One byte for each fragment, so at most 256 bytes. The message carries the chunk's full state,
  // so the next one makes up for one that was lost.
  memcpy(m + 6, r->received, r->frag_count);
  net_transfer_post(transfer, &r->from, 0, slot->id, NET_TRANSFER_MSG_BITMAP,
                    NET_TRANSFER_BITMAP_HEAD_BYTES - NET_TRANSFER_HEADER_BYTES + (i32)r->frag_count);
}

void net_transfer_update(net_transfer_t* transfer, f32 dt) {
  // The count and the budget must be set before the loop, as the turns of every sending slot draw
  // on them.
  transfer->sent_this_update = 0;
  net_transfer_update_budget(transfer, dt);
  for (i32 i = 0; i < transfer->slot_count; ++i) {
    net_transfer_slot_t* slot = &transfer->slots[i];
    if (slot->state == NET_TRANSFER_SENDING) {
      net_transfer_send_fragments(transfer, slot, dt);
    } else if (slot->state == NET_TRANSFER_RECEIVING) {
      net_transfer_recv_t* r = &slot->recv;
      if (r->state == NET_TRANSFER_RECV_COMPLETE) {
        net_transfer_done_t done = {};
        done.kind = NET_TRANSFER_DONE_RECEIVED;
        done.id = slot->id;
        done.peer = r->from;
        done.data = slot->data;
        done.size = slot->size;
        if (transfer->on_done) transfer->on_done(transfer, &done, transfer->user);
        // The release follows the callback because done.data points into the slot's block. It
        // happens without a callback too, and the received block is then dropped.
        net_transfer_release_slot(transfer, slot);
        continue;
      }
      r->ack_timer -= (f64)dt;
      if (r->ack_timer <= 0.0) {
        post_bitmap(transfer, slot);
        r->ack_timer = NET_TRANSFER_BITMAP_INTERVAL;
      }
    } else {
      continue;
    }
    // A sender or recipient that went silent (gone, or its begin never
    // queued) would otherwise hold the slot and its block for ever.
    if (slot->state == NET_TRANSFER_FREE) continue;
    slot->quiet += (f64)dt;
    // Sending slots are released here too, whatever state their recipients are in, and on_done
    // isn't called. At a dt of 1/60 the limit is about 600 updates.
    if (slot->quiet >= NET_TRANSFER_QUIET_LIMIT) net_transfer_release_slot(transfer, slot);
  }
}
