// Waiting for the WebM player's decoding thread: settle returns once the
// thread has done all it can with what was demultiplexed, so the next update
// finds every picture and sound block that is due decoded.
#pragma once

#include <gtest/gtest.h>

#include "video/webm_player.h"
#include "wait_until.h"

inline void webm_settle(webm_t* player) {
  ASSERT_TRUE(wait_until([&] { return webm_decoder_settled(player); })) << "the decoding thread did not catch up";
}
