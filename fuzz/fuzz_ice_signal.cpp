// Feeds an arbitrary ICE signal (a peer's credentials and candidates, as the
// lobby service carries them) to the Steam stand-in's agent for that peer:
// the text is split into lines, each candidate parsed by libnice and taken
// only at the address the service saw the peer at; whatever the text, the
// agent takes it or refuses it, and goes when the peer does.
#include <stdint.h>
#include <stdlib.h>

#include "standin_internal.h"

static void fuzz_signal(uint64_t, const void*, uint32_t) {}
static void fuzz_receive(uint64_t, const uint8_t*, uint32_t) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = standin_ice_start("stun=127.0.0.1:9", 0x0110000100000001ull, fuzz_signal, fuzz_receive);
  if (!started) abort();
  const uint64_t peer = 0x0110000100000002ull;
  standin_ice_remote(peer, "127.0.0.1", data, (uint32_t)(size > UINT32_MAX ? UINT32_MAX : size));
  standin_ice_pump();
  standin_ice_close(peer);
  return 0;
}
