// Two processes play the toy game through the glue over UDP on loopback and
// print "<frame> <checksum>" for every confirmed frame, the checksum being
// that of the state the frame leaves. Run as a pair:
//
//     udp_demo --free-ports                  -> "<port 1> <port 2>"
//     udp_demo 1 <port 1> <port 2> 3000 &    // player 1
//     udp_demo 2 <port 2> <port 1> 3000      // player 2
//
// Each process runs until it has printed the frames asked for, then goes on
// playing for a moment so that its peer gets the inputs it still needs. It
// exits 1 when the session broke (a disconnection, a failed check) or took
// longer than a minute.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "platform/platform.h"
#include "rollnet/network/udp_transport.h"
#include "rollnet/rollnet.h"
#include "demo_loop.h"
#include "toy_game.h"

namespace {

enum { INPUT_SIZE = 28, LINGER_MS = 1500, GIVE_UP_MS = 60000 };
const u64 IDS[2] = {0xA1A1, 0xB2B2};

struct demo_t {
  toy_game_t toy;  // first: the game's user pointer
  rollnet_udp_t udp;
  rollnet_callbacks_t toy_callbacks;
  u8 input[INPUT_SIZE];
  u64 random;
  i32 input_frame;
  std::vector<u32> state_at;  // checksum of the state at the start of each frame
  i32 confirmed = -1;
  i32 frames_ahead = 0;
  bool disconnected = false;
} s_demo;

void demo_send(const u8* message, i32 length, u64 destination, void*) {
  rollnet_udp_send(&s_demo.udp, message, length, destination);
}

void demo_read_local_input(i32, u8* out, i32 size, void*) {
  while (s_demo.input_frame < s_demo.toy.state.frame) {
    s_demo.random = s_demo.random * 6364136223846793005ull + 1442695040888963407ull;
    u32 bit = (u32)(s_demo.random >> 33) % (INPUT_SIZE * 8);
    s_demo.input[bit / 8] ^= (u8)(1u << (bit % 8));
    s_demo.input_frame++;
  }
  memcpy(out, s_demo.input, (size_t)(size < INPUT_SIZE ? size : INPUT_SIZE));
}

void demo_advance(const u8* inputs, i32 length, i32 flags, bool in_rollback, void* user) {
  s_demo.toy_callbacks.advance_frame(inputs, length, flags, in_rollback, user);
  size_t frame = (size_t)s_demo.toy.state.frame;
  if (s_demo.state_at.size() <= frame) s_demo.state_at.resize(frame + 1);
  s_demo.state_at[frame] = (u32)toy_checksum(&s_demo.toy.state);
}

void demo_on_event(const rollnet_event_t* event, void*) {
  if (event->type != ROLLNET_EVENT_CONFIRMED_FRAME) {
    fprintf(stderr, "udp_demo: event %d (%d %d %d) at %u ms\n", event->type, event->player, event->count,
            event->total, (u32)(platform_clock() * 1000.0));
  }
  if (event->type == ROLLNET_EVENT_CONFIRMED_FRAME) s_demo.confirmed = event->frame;
  if (event->type == ROLLNET_EVENT_TIMESYNC) s_demo.frames_ahead = event->frames_ahead;
  if (event->type == ROLLNET_EVENT_DISCONNECTED) s_demo.disconnected = true;
}

// Two ports that were free a moment ago.
int print_free_ports() {
  rollnet_udp_t a, b;
  if (!rollnet_udp_open(&a, 0) || !rollnet_udp_open(&b, 0)) return 1;
  printf("%u %u\n", a.port, b.port);
  rollnet_udp_close(&a);
  rollnet_udp_close(&b);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--free-ports") == 0) return print_free_ports();
  if (argc != 5) {
    fprintf(stderr, "usage: udp_demo --free-ports | udp_demo <player 1|2> <port> <peer port> <frames>\n");
    return 2;
  }
  i32 player = atoi(argv[1]);
  u16 port = (u16)atoi(argv[2]);
  u16 peer_port = (u16)atoi(argv[3]);
  i32 frames = atoi(argv[4]);
  if ((player != 1 && player != 2) || frames < 1) return 2;

  platform_init();
  // The library's timers read a send time of 0 as "never sent": a sync
  // request sent in the clock's first millisecond would never be retried.
  while (platform_clock() < 0.002) platform_sleep(1);
  if (!rollnet_udp_open(&s_demo.udp, port)) {
    fprintf(stderr, "udp_demo: cannot bind 127.0.0.1:%u\n", port);
    return 1;
  }
  rollnet_udp_add_peer(&s_demo.udp, ROLLNET_UDP_LOOPBACK, peer_port, IDS[2 - player]);

  toy_init(&s_demo.toy, 2, INPUT_SIZE);
  s_demo.random = 1000 + (u64)player;
  s_demo.toy_callbacks = toy_game_callbacks(&s_demo.toy);
  rollnet_callbacks_t cb = s_demo.toy_callbacks;
  cb.send = demo_send;
  cb.read_local_input = demo_read_local_input;
  cb.advance_frame = demo_advance;
  cb.on_event = demo_on_event;

  rollnet_init();
  rollnet_start_params_t params = {};
  params.game_name = "ORRIN";
  params.num_players = 2;
  params.input_size = INPUT_SIZE;
  params.num_entries = 2;
  params.id_hashes = IDS;
  params.local_id_hash = IDS[player - 1];
  params.max_prediction = 8;
  params.frame_delay = 2;
  params.disconnect_timeout = 5000;
  params.disconnect_notify_start = 2000;
  rollnet_start(params, cb);

  u32 start = (u32)(platform_clock() * 1000.0);
  u32 done_at = 0;
  i32 next_print = 0;
  i32 wait_counter = 0;
  for (;;) {
    u32 now = (u32)(platform_clock() * 1000.0);
    if (now - start > GIVE_UP_MS || s_demo.disconnected || s_platform.quit) break;
    if (done_at && now - done_at > LINGER_MS) break;

    rollnet_udp_pump_inbox(&s_demo.udp);
    if (demo_time_sync_step(&s_demo.frames_ahead, &wait_counter)) {
      toy_tick(&s_demo.toy);
    } else {
      platform_sleep(1);
    }

    // Frame f is final once confirmed.
    next_print = demo_print_confirmed(next_print, frames, s_demo.confirmed, s_demo.state_at);
    if (next_print == frames && !done_at) done_at = now;
  }
  fflush(stdout);

  rollnet_shutdown();
  rollnet_udp_close(&s_demo.udp);
  bool ok = next_print == frames && !s_platform.quit && !(s_demo.disconnected && !done_at);
  if (!ok) fprintf(stderr, "udp_demo %d: %d of %d frames confirmed%s\n", player, next_print, frames,
                   s_demo.disconnected ? ", peer disconnected" : "");
  return ok ? 0 : 1;
}
