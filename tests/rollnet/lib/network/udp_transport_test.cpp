// The UDP transport on loopback: messages reach the peer of the table under
// its id hash, and a datagram from outside the table, or one larger than any
// rollback message, is dropped and counted.
#include "rollnet/network/udp_transport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct udp_fixture_t : testing::Test {
  rollnet_udp_t a, b, stranger;
  void SetUp() override {
    ASSERT_TRUE(rollnet_udp_open(&a, 0));
    ASSERT_TRUE(rollnet_udp_open(&b, 0));
    ASSERT_TRUE(rollnet_udp_open(&stranger, 0));
    ASSERT_TRUE(rollnet_udp_add_peer(&a, ROLLNET_UDP_LOOPBACK, b.port, 0xB));
    ASSERT_TRUE(rollnet_udp_add_peer(&b, ROLLNET_UDP_LOOPBACK, a.port, 0xA));
    ASSERT_TRUE(rollnet_udp_add_peer(&stranger, ROLLNET_UDP_LOOPBACK, a.port, 0xA));  // a does not know it
  }
  void TearDown() override {
    rollnet_udp_close(&a);
    rollnet_udp_close(&b);
    rollnet_udp_close(&stranger);
  }

  // What `a` receives next, waiting a bounded number of tries for loopback.
  bool receive(std::vector<u8>* bytes, u64* sender, u32 dropped_before) {
    for (i32 tries = 0; tries < 100000; tries++) {
      const u8* message;
      u32 length;
      if (rollnet_udp_receive(&a, &message, &length, sender)) {
        bytes->assign(message, message + length);
        return true;
      }
      if (a.dropped != dropped_before) return false;
    }
    return false;
  }
};

using RollnetUdpTransport = udp_fixture_t;

}  // namespace

TEST_F(RollnetUdpTransport, OnlyPeersOfTheTableAreHeard) {
  const u8 hello[5] = {1, 2, 3, 4, 6};
  std::vector<u8> bytes;
  u64 sender = 0;

  rollnet_udp_send(&stranger, hello, 5, 0xA);
  EXPECT_FALSE(receive(&bytes, &sender, 0));
  EXPECT_EQ(a.dropped, 1u);

  std::vector<u8> too_large(UDPMSG_MAX_BYTES + 1, 7);
  rollnet_udp_send(&b, too_large.data(), (i32)too_large.size(), 0xA);
  EXPECT_FALSE(receive(&bytes, &sender, 1));
  EXPECT_EQ(a.dropped, 2u);

  std::vector<u8> largest(UDPMSG_MAX_BYTES, 9);
  rollnet_udp_send(&b, largest.data(), (i32)largest.size(), 0xA);
  ASSERT_TRUE(receive(&bytes, &sender, 2));
  EXPECT_EQ(bytes, largest);
  EXPECT_EQ(sender, 0xBu);

  // Through the transport record, and to an id hash the table lacks.
  RollnetTransport transport = rollnet_udp_transport(&b);
  transport.send(hello, 5, 0xC, transport.context);
  transport.send(hello, 5, 0xA, transport.context);
  ASSERT_TRUE(receive(&bytes, &sender, 2));
  EXPECT_EQ(bytes, std::vector<u8>(hello, hello + 5));
  const u8* message;
  u32 length;
  EXPECT_FALSE(rollnet_udp_receive(&a, &message, &length, &sender));
}
