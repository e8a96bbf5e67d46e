// Received rollback messages: the bytes are cut into messages and handed to a
// connection endpoint that synchronises, one that runs and one that is
// disconnected, or to a two-player backend through its transport while it
// plays the toy game. The first byte picks the target; then each message is
// a 16-bit little-endian length and its bytes, and the library's clock moves
// on between messages. No message may crash, read outside what it holds, or
// fail one of the library's checks (that would ask the game to quit).
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "../tests/rollnet/endpoint_helpers.h"
#include "../tests/rollnet/toy_game.h"
#include "platform/platform.h"
#include "rollnet/backends/p2p_vantric.h"

namespace {

u32 s_now;
u32 fuzz_clock() { return s_now; }
void fuzz_sleep(u32) {}

struct fuzz_reader_t {
  const uint8_t* data;
  size_t size;
  size_t at;

  // The next message, or false at the end.
  bool message(const u8** bytes, i32* length) {
    if (at + 2 > size) return false;
    size_t n = (size_t)data[at] | ((size_t)data[at + 1] << 8);
    at += 2;
    if (n > size - at) n = size - at;
    *bytes = data + at;
    *length = (i32)n;
    at += n;
    return true;
  }
};

// ---- an endpoint alone ----------------------------------------------------------------------

void fuzz_endpoint(fuzz_reader_t* r, u8 state) {
  sent_messages_t sent;
  ConnectStatus status[4] = {{0, -1}, {0, -1}, {0, -1}, {0, -1}};
  auto endpoint = std::make_unique<RollnetConnection>();
  endpoint_start(endpoint.get(), &sent, 28, status);
  endpoint->SetDisconnectTimeout(5000);
  endpoint->SetDisconnectNotifyStart(2000);
  if (state >= 1) endpoint_sync(endpoint.get(), &sent, PEER_MAGIC);
  if (state >= 2) endpoint->Disconnect();

  GameInput input;
  input.Init(nullptr, 28);
  input.frame = 0;
  const u8* bytes;
  i32 length;
  while (r->message(&bytes, &length)) {
    endpoint->OnMsg(bytes, length);
    s_now += 17;
    // An endpoint whose ring is full is cut, as the backend cuts its player.
    if (!endpoint->SendInput(input)) endpoint->Disconnect();
    input.frame++;
    input.bits[input.frame % 28] ^= 1;
    endpoint->OnLoopPoll();
    ConnectionEvent event;
    while (endpoint->GetEvent(&event)) {
      if (event.type == ConnectionEvent::Input && (event.u.input.size != 28 || event.u.input.frame < 0)) abort();
    }
    if (endpoint->_pending_output.Size() >= CONNECTION_RING) abort();
    sent.list.clear();
  }
}

// ---- a backend through its transport -------------------------------------------------------

struct fuzz_backend_t {
  toy_game_t toy;
  std::unique_ptr<Peer2PeerVantricBackend> session;
  const u8* message;
  i32 length;
  bool waiting;
};
fuzz_backend_t* s_backend;

bool fuzz_receive(const u8** message, u32* length, u64* sender, void*) {
  if (!s_backend->waiting) return false;
  s_backend->waiting = false;
  *message = s_backend->message;
  *length = (u32)s_backend->length;
  *sender = PEER_ADDR + 2;
  return true;
}
void fuzz_send(const u8*, i32, u64, void*) {}
bool fuzz_on_event(RollnetEvent*) { return true; }
bool fuzz_advance(i32) {
  u8 inputs[ROLLNET_MAX_INPUTS_SIZE];
  i32 flags = 0;
  s_backend->session->SyncInput(inputs, 56, &flags);
  toy_advance(&s_backend->toy, inputs, 56);
  s_backend->session->IncrementFrame();
  return true;
}

void fuzz_backend(fuzz_reader_t* r) {
  auto world = std::make_unique<fuzz_backend_t>();
  s_backend = world.get();
  toy_init(&world->toy, 2, 28);
  RollnetCallbacks cb = toy_sync_callbacks(&world->toy, nullptr);
  cb.advance_frame = fuzz_advance;
  cb.on_event = fuzz_on_event;
  RollnetTransport transport = {nullptr, fuzz_send, fuzz_receive};
  world->session = std::make_unique<Peer2PeerVantricBackend>(&cb, "ORRIN", 2, 28, 8, false, transport);
  Peer2PeerVantricBackend* session = world->session.get();
  world->toy.sync = &session->_sync;
  session->SetDisconnectTimeout(5000);
  session->SetDisconnectNotifyStart(2000);
  i32 handle;
  RollnetPlayerInfo local = {(i32)sizeof(RollnetPlayerInfo), ROLLNET_PLAYER_LOCAL, 1, 0};
  RollnetPlayerInfo remote = {(i32)sizeof(RollnetPlayerInfo), ROLLNET_PLAYER_REMOTE, 2, PEER_ADDR + 2};
  session->AddPlayer(&local, &handle);
  session->AddPlayer(&remote, &handle);
  RollnetConnection* endpoint = &session->_endpoints[1];
  for (i32 i = 0; i < CONNECTION_SYNC_ROUNDTRIPS; i++) {
    UdpMsg reply = message(UdpMsg::SyncReply, PEER_MAGIC);
    reply.u.sync_reply.random_reply = endpoint->_state_data.sync.random;
    deliver(endpoint, wire(reply));
  }
  session->DoPoll(0);

  u8 input[28] = {};
  while (r->message(&world->message, &world->length)) {
    world->waiting = true;
    input[world->toy.state.frame % 28] ^= 0x11;
    if (session->AddLocalInput(1, input, 28) == ROLLNET_OK) {
      u8 inputs[56];
      i32 flags = 0;
      session->SyncInput(inputs, 56, &flags);
      toy_advance(&world->toy, inputs, 56);
      session->IncrementFrame();
    }
    session->DoPoll(0);
    s_now += 17;
    if (world->toy.bad_loads) abort();
  }
  world->session.reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    Platform::SetTimeSource(fuzz_clock, fuzz_sleep);
    return true;
  }();
  (void)quiet;
  if (size < 1) return 0;
  s_now = 1000;
  s_platform.quit = 0;
  Platform::SeedRandom(1);
  fuzz_reader_t r = {data, size, 1};
  u8 target = data[0] % 4;
  if (target < 3) {
    fuzz_endpoint(&r, target);
  } else {
    fuzz_backend(&r);
  }
  // A failed check of the library on received data asks the game to quit.
  if (s_platform.quit) abort();
  return 0;
}
