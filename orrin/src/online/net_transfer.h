// The chunked transfer: whole saved states and other large blocks, carried
// between lobby members in messages of at most 8,192 bytes.
//
// One object serves both directions with 16 slots, each a transfer this
// machine sends or one it receives. A block is cut into chunks of 256 KiB and
// each chunk into fragments of 1 KiB. The fragments of one chunk go out
// unreliably, paced by a per-recipient credit and resent every 0.1 s until
// the receiver's acknowledgement bitmap confirms them; the next chunk starts
// once the whole chunk is confirmed. The control messages (begin, next chunk,
// their acknowledgements, complete) go reliably. Every message travels on one
// channel (6) as a send of the network module.
//
//     net_transfer_t* t = net_transfer_create(STATE_STREAM_LIMIT, on_done, session, nullptr);
//     net_transfer_request_t r = {bytes, size, peers, peer_count};
//     net_transfer_send(t, &r);            // copies the bytes; the caller may free them
//     // the session's listener, for each channel-6 message of event 16:
//     net_transfer_on_message(t, message);
//     // the session's per-tick step:
//     net_transfer_update(t, 1.0f / 60.0f); // paces, resends, acknowledges, completes
//     // a lobby member left:
//     net_transfer_forget_peer(t, &member);
//     net_transfer_destroy(t);
//
// Every transfer message comes from another machine, and any lobby member
// may send on the channel: a begin is taken only for a size from 1 to the
// object's maximum with the matching chunk count; a fragment is stored only
// with the exact length its place in the block gives it, so a block counts
// whole only when every byte of it arrived; receiving slots belong to their
// id and sender together, at most two to a sender; a slot that hears nothing
// for 10 s is released without completion. One update queues at most 74
// fragments (a recipient's credit is held to one grant), so a transfer never
// fills the network module's command buffer.
//
// Times are sums of the dt values given to the update; the object reads no
// clock. The completion callback runs inside the update and may read a
// received block during the call only. Main thread only; nothing locks.
#pragma once

#include "core/allocator.h"
#include "core/types.h"
#include "net/net_id.h"
#include "net/net_protocol.h"

enum : i32 {
  NET_TRANSFER_SLOTS = 16,
  NET_TRANSFER_CHUNK_BYTES = 262144,
  NET_TRANSFER_FRAGMENT_BYTES = 1024,
  NET_TRANSFER_CHUNK_FRAGMENTS = 256,
  NET_TRANSFER_MAX_PEERS = 7,
  NET_TRANSFER_PEER_RECORDS = 8,  // room in a slot; never more than NET_TRANSFER_MAX_PEERS are used
  NET_TRANSFER_SCRATCH_BYTES = 8192,
  NET_TRANSFER_FRAGMENT_CAP = 40,     // fragments queued in an update before no further recipient has a turn
  NET_TRANSFER_SLOTS_PER_SENDER = 2,  // receiving slots one sender may hold
  NET_TRANSFER_CHANNEL = 6,
};

// Seconds of summed dt.
const f64 NET_TRANSFER_RESEND_INTERVAL = 0.1;
const f64 NET_TRANSFER_BITMAP_INTERVAL = 0.2;
const f64 NET_TRANSFER_QUIET_LIMIT = 10.0;  // a slot that hears nothing this long is released
const f32 NET_TRANSFER_RATE = 256.0f;       // credit grant per second: rate × 8 × 1,024 bytes

// Slot states.
enum : u32 { NET_TRANSFER_FREE = 0, NET_TRANSFER_SENDING = 1, NET_TRANSFER_RECEIVING = 2 };

// States of a recipient record (sending) and of the receive record (receiving).
enum : u32 {
  NET_TRANSFER_PEER_BEGUN = 1,      // begin posted, waiting for its acknowledgement
  NET_TRANSFER_PEER_ANNOUNCED = 2,  // next chunk posted, waiting for its acknowledgement
  NET_TRANSFER_PEER_SENDING = 3,    // sending the current chunk's fragments
  NET_TRANSFER_RECV_RECEIVING = 4,
  NET_TRANSFER_PEER_DONE = 5,       // the recipient holds the block
  NET_TRANSFER_RECV_COMPLETE = 5,   // the whole block is stored; handed over in the next update
  NET_TRANSFER_PEER_CANCELLED = 6,  // the recipient left (net_transfer_forget_peer)
};

// Kinds of net_transfer_done_t.
enum : u32 { NET_TRANSFER_DONE_SENT = 0, NET_TRANSFER_DONE_RECEIVED = 2 };

// The message kinds.
enum : u8 {
  NET_TRANSFER_MSG_BEGIN = 1,
  NET_TRANSFER_MSG_BEGIN_ACK = 2,
  NET_TRANSFER_MSG_FRAGMENT = 3,
  NET_TRANSFER_MSG_BITMAP = 4,
  NET_TRANSFER_MSG_NEXT_CHUNK = 5,
  NET_TRANSFER_MSG_NEXT_CHUNK_ACK = 6,
  NET_TRANSFER_MSG_COMPLETE = 7,
};

const u32 NET_TRANSFER_MAGIC = 0xDEAFABBAu;

// Message lengths: every message opens with {u32 magic, u32 id, u8 kind}.
enum : i32 {
  NET_TRANSFER_HEADER_BYTES = 9,
  NET_TRANSFER_BEGIN_BYTES = 15,           // + u32 size, u16 chunk count
  NET_TRANSFER_FRAGMENT_HEAD_BYTES = 23,   // + u16 chunk, u32 index, u32 count, u32 n; then n bytes
  NET_TRANSFER_BITMAP_HEAD_BYTES = 15,     // + u16 chunk, u32 m; then m bytes
  NET_TRANSFER_NEXT_CHUNK_BYTES = 15,      // + u16 chunk, u32 fragment count
  NET_TRANSFER_NEXT_CHUNK_ACK_BYTES = 11,  // + u16 chunk
};

// One recipient of a sending slot; each advances through the chunks on its own.
struct net_transfer_peer_t {
  u32 state;  // NET_TRANSFER_PEER_*
  net_id_t peer;
  u16 chunk;  // the current chunk
  u32 chunk_size;
  u32 frag_count;
  u32 acked_count;
  f64 clock;   // seconds of this recipient's turns while sending the current chunk
  f64 credit;  // bytes that may still go to this recipient; may fall below 0
  u8 acked[NET_TRANSFER_CHUNK_FRAGMENTS];
  f64 sent_at[NET_TRANSFER_CHUNK_FRAGMENTS];  // `clock` at the last send; 0 never sent
  const u8* chunk_data;                       // the current chunk's first byte in the slot's data
};

// The receive record of a receiving slot.
struct net_transfer_recv_t {
  f64 ack_timer;  // seconds until the next acknowledgement bitmap
  u32 state;      // NET_TRANSFER_RECV_*
  net_id_t from;  // the sender
  u16 chunk;      // the chunk being received
  u32 chunk_size;
  u32 frag_count;
  u32 received_count;
  u8 received[NET_TRANSFER_CHUNK_FRAGMENTS];
  u8* write_ptr;  // the chunk's first byte in the slot's data
};

struct net_transfer_slot_t {
  u32 state;  // NET_TRANSFER_FREE, _SENDING or _RECEIVING
  u32 id;
  u16 chunk_count;
  u16 chunks_done;  // receiving: chunks stored whole
  u8* data;         // the slot's own copy (sending) or the receive buffer; owned by the slot
  i32 size;
  i32 peer_count;  // sending: recipients, 1 to 7
  f64 quiet;       // seconds since the slot last heard a message it took
  union {
    net_transfer_peer_t peers[NET_TRANSFER_PEER_RECORDS];
    net_transfer_recv_t recv;
  };
};

struct net_transfer_request_t {
  const u8* data;
  i32 size;
  const net_id_t* peers;
  i32 peer_count;
};

// For kind NET_TRANSFER_DONE_SENT only `kind` and `id` are filled in.
struct net_transfer_done_t {
  u32 kind;  // NET_TRANSFER_DONE_*
  u32 id;
  net_id_t peer;   // received: the sender
  const u8* data;  // received: the block, valid during the callback only
  i32 size;
};

struct net_transfer_t;

// Runs inside net_transfer_update; the record lives for the call only.
typedef void (*net_transfer_done_fn)(net_transfer_t* transfer, const net_transfer_done_t* done, void* user);

// Hands one message to the network; false when nothing was queued.
typedef bool (*net_transfer_post_fn)(void* user, const net_id_t* to, u32 reliable, u8 channel, const u8* data,
                                     u32 size);

struct net_transfer_t {
  net_transfer_done_fn on_done;  // may be null
  void* user;                    // passed to on_done
  u8 channel;                    // of every message sent; received messages of other channels are not ours
  f32 rate;                      // pacing rate
  f64 budget;                    // credit grant of the current update, in bytes
  u32 next_id;                   // id of the next outgoing transfer; wraps
  u32 sent_this_update;          // fragments queued in the current update
  i32 slot_count;
  i32 max_size;               // the largest block sent or taken
  net_transfer_post_fn post;  // net_transfer_post_net, or a test's network
  void* post_user;
  allocator_t* allocator;  // of the blocks; null is the default allocator
  u8 scratch[NET_TRANSFER_SCRATCH_BYTES];
  net_transfer_slot_t slots[NET_TRANSFER_SLOTS];
};

// ---- the object -----------------------------------------------------------------

// A new object from `allocator` (null: the default allocator, which also
// serves the blocks): every slot free, channel 6, rate 256, ids from 0,
// posting through net_transfer_post_net. Null when it cannot be allocated or
// max_size is below 1.
net_transfer_t* net_transfer_create(i32 max_size, net_transfer_done_fn on_done, void* user, allocator_t* allocator);

// Frees every busy slot's block and the object; no completion is called.
void net_transfer_destroy(net_transfer_t* transfer);

// The default post: net_add_send on s_net, only while net_state is 4,
// lobby_state 5 and session_state 5; otherwise nothing is queued.
bool net_transfer_post_net(void* user, const net_id_t* to, u32 reliable, u8 channel, const u8* data, u32 size);

// ---- sending --------------------------------------------------------------------

// Starts sending a copy of the request's bytes to its 1 to 7 peers: 0, or -1
// when it did not start (no data, a size below 1 or above the maximum, no
// peers or a count outside 1 to 7; no free slot, an id still in use or no
// memory for the copy, each of which uses up the id).
i32 net_transfer_send(net_transfer_t* transfer, const net_transfer_request_t* request);

// Takes the first free slot for `state` and `id`; null when all are busy.
// Nothing else of the slot is touched.
net_transfer_slot_t* net_transfer_alloc_slot(net_transfer_t* transfer, u32 state, u32 id);

// One tick: fragments paced and resent, acknowledgement bitmaps of the
// receiving slots, completions (the callback, then the block is freed), and
// the release of slots that stayed quiet for 10 s.
void net_transfer_update(net_transfer_t* transfer, f32 dt);

// The credit grant of the update: rate × 8 × 1,024 × dt while a recipient
// sends fragments, else 0. Called by net_transfer_update.
void net_transfer_update_budget(net_transfer_t* transfer, f32 dt);

// The update's work on one sending slot. Called by net_transfer_update.
void net_transfer_send_fragments(net_transfer_t* transfer, net_transfer_slot_t* slot, f32 dt);

// Moves a recipient whose current chunk is acknowledged whole to the next
// chunk (state 2, next chunk posted) or, after the last, to done.
void net_transfer_advance_peer(net_transfer_t* transfer, net_transfer_slot_t* slot, net_transfer_peer_t* p);

// A member left: its receiving slots are released (blocks freed, no
// completion) and it is cancelled as a recipient. A sending slot whose
// recipients are all done or cancelled is released in the next update,
// completing only when all are done.
void net_transfer_forget_peer(net_transfer_t* transfer, const net_id_t* peer);

// Puts a slot back to free with its block released.
void net_transfer_release_slot(net_transfer_t* transfer, net_transfer_slot_t* slot);

// The size rule: bytes in chunk `chunk` of a block of `size` bytes, and
// bytes in fragment `index` of a chunk of `chunk_size` bytes.
u32 net_transfer_chunk_bytes(i32 size, u32 chunk);
u32 net_transfer_fragment_bytes(u32 chunk_size, u32 index);
static inline u32 net_transfer_fragments_of(u32 chunk_size) {
  return (chunk_size + NET_TRANSFER_FRAGMENT_BYTES - 1) / NET_TRANSFER_FRAGMENT_BYTES;
}
static inline u32 net_transfer_chunks_of(i32 size) {
  return (u32)(((i64)size + NET_TRANSFER_CHUNK_BYTES - 1) / NET_TRANSFER_CHUNK_BYTES);
}

// ---- messages ---------------------------------------------------------------------

// Handles one received message: -1 when it is not one of this object's
// transfer messages (another channel, or no magic), else 0, whether or not it
// changed anything.
i32 net_transfer_on_message(net_transfer_t* transfer, const net_message_t* message);

// The handlers of kinds 1, 3, 4 and 5, called by net_transfer_on_message.
void net_transfer_on_begin(net_transfer_t* transfer, const net_message_t* message);
void net_transfer_on_fragment(net_transfer_t* transfer, const net_message_t* message);
void net_transfer_on_ack(net_transfer_t* transfer, const net_message_t* message);
void net_transfer_on_next_chunk(net_transfer_t* transfer, const net_message_t* message);

// Builds the 9-byte header in `scratch` and posts it, with `extra` bytes of
// scratch behind it already written by the caller.
bool net_transfer_post(net_transfer_t* transfer, const net_id_t* to, u32 reliable, u32 id, u8 kind, i32 extra);
