// Feeds an arbitrary client stream to the lobby authority of the Steam
// stand-in's lobby service. Frames are handled up to the first one refused,
// which closes the connection; the private lobby of another user, with its
// data, must be exactly as it was whatever the stream did.
#include <stdlib.h>

#include <string>

#include "lobby_core.h"
#include "lobby_wire.h"

static void fuzz_emit(void*, int32_t, const uint8_t*, uint32_t) {}
static double fuzz_clock() { return 0; }  // no refill: a stream's budget is what a second holds

static bool fuzz_feed(lobby_core_t* core, int32_t slot, const std::string& stream) {
  const uint8_t* at = (const uint8_t*)stream.data();
  size_t left = stream.size();
  while (left > 0) {
    const uint8_t* body;
    uint32_t n;
    int64_t taken = lobby_frame_split(at, left, &body, &n);
    if (taken <= 0) return taken == 0;
    if (!lobby_core_receive(core, slot, body, n)) return false;
    at += taken;
    left -= (size_t)taken;
  }
  return true;
}

// The dump's first lobby: the owner's, made before anything else.
static std::string fuzz_first_lobby(lobby_core_t* core) {
  std::string all;
  lobby_core_dump(core, &all);
  size_t next = all.find("\nlobby ");
  return next == std::string::npos ? all : all.substr(0, next + 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lobby_core_t* core = lobby_core_create(fuzz_emit, nullptr, fuzz_clock);
  int32_t owner = lobby_core_connect(core);
  lobby_writer_t w = {};
  lobby_frame_begin(&w, LOBBY_C_HELLO);
  lobby_put_u32(&w, 700010);
  lobby_put_text(&w, "owner", 5);
  lobby_frame_end(&w);
  lobby_frame_begin(&w, LOBBY_C_CREATE);
  lobby_put_u64(&w, 1);
  lobby_put_u32(&w, LOBBY_TYPE_PRIVATE);
  lobby_put_u32(&w, 4);
  lobby_put_text(&w, "", 0);
  lobby_frame_end(&w);
  lobby_frame_begin(&w, LOBBY_C_SET_DATA);
  lobby_put_u64(&w, LOBBY_LOBBY_BASE | 1);
  lobby_put_text(&w, "_owner_name", 11);
  lobby_put_text(&w, "owner", 5);
  lobby_frame_end(&w);
  std::string owner_frames;
  lobby_frames_sign(w.bytes.data(), w.bytes.size(), lobby_core_token(core, owner), &owner_frames);
  if (!fuzz_feed(core, owner, owner_frames)) abort();
  const std::string before = fuzz_first_lobby(core);

  // The hostile user's frames carry its token, so that they reach the rules
  // behind the token's check.
  int32_t hostile = lobby_core_connect(core);
  std::string hostile_frames;
  lobby_frames_sign((const char*)data, size, lobby_core_token(core, hostile), &hostile_frames);
  if (!fuzz_feed(core, hostile, hostile_frames)) lobby_core_disconnect(core, hostile);
  if (fuzz_first_lobby(core) != before) abort();
  lobby_core_disconnect(core, hostile);
  lobby_core_disconnect(core, owner);
  lobby_core_destroy(core);
  return 0;
}
