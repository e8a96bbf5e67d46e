// Waiting for the WebM player's decoding thread: settle returns once the
// thread has done all it can with what was demultiplexed, so the next update
// finds every picture and sound block that is due decoded.
#pragma once

#include <gtest/gtest.h>

#include "video/webm_player.h"
#include "wait_until.h"

// No packet waits, or no room is left for another decoded entry.
inline bool webm_ring_settled(webm_ring_t* ring) {
  return !ring || webm_ring_count(&ring->packet_index) == 0 ||
         webm_ring_count(&ring->decoded_index) == ring->decoded_index.capacity;
}

inline void webm_settle(webm_t* player) {
  ASSERT_TRUE(wait_until([&] {
    return (!player->video_ok || webm_ring_settled(player->video_rings)) &&
           (!player->sound_ok || webm_ring_settled(player->sound_rings));
  })) << "the decoding thread did not catch up";
}
