// Waiting for the WebM player's decoding thread: settle returns once the
// thread has ended a pass with nothing left to do, so the next update finds
// every picture and sound block that is due decoded.
#pragma once

#include <gtest/gtest.h>

#include "video/webm_player.h"

inline void webm_settle(webm_t* player) {
  ASSERT_TRUE(webm_wait_decoded(player, 10.0)) << "the decoding thread did not catch up";
}
