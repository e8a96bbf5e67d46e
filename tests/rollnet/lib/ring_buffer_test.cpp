// The library's fixed rings.
#include "rollnet/ring_buffer.h"

#include <gtest/gtest.h>

#include "rollnet_capture.h"

TEST(RollnetRingBuffer, TakesNMinusOneCleanlyThenAssertsAndStoresThenRefuses) {
  RingBuffer<int, 64> ring;
  {
    // Each block has a capture of its own, so its counts cover only the pushes made inside it.
    stderr_capture_t err;
    for (int i = 0; i < 63; i++) EXPECT_TRUE(ring.Push(i));
    EXPECT_EQ(err.asserts(), 0);
    EXPECT_EQ(s_platform.quit, 0);
  }
  {
    stderr_capture_t err;
    // The 64th push finds 63 entries, which trips the check, yet the value is stored and the push
    // reports success.
    EXPECT_TRUE(ring.Push(63));
    EXPECT_TRUE(err.asserted("_size != (N-1)"));
    EXPECT_EQ(s_platform.quit, 1);
    EXPECT_EQ(ring.Size(), 64);
  }
  {
    stderr_capture_t err;
    EXPECT_FALSE(ring.Push(64));
    EXPECT_EQ(ring.Size(), 64);
    EXPECT_EQ(ring._head, 0);
    EXPECT_EQ(ring._elements[0], 0);  // the oldest entry is kept
  }
  {
    // Holding N entries, Front and Pop report and still work.
    stderr_capture_t err;
    EXPECT_EQ(ring.Front(), 0);
    ring.Pop();
    // One report from Front and one from Pop, both made while the ring held 64; after the Pop it
    // holds 63.
    EXPECT_EQ(err.count("_size != N"), 2);
    EXPECT_EQ(ring.Front(), 1);
  }
  s_platform.quit = 0;
}

TEST(RollnetRingBuffer, WrapsAndLeavesPoppedSlotsAlone) {
  stderr_capture_t err;
  RingBuffer<int, 64> ring;
  for (int i = 0; i < 64; i++) {
    ring.Push(100 + i);
    EXPECT_EQ(ring.Front(), 100 + i);
    ring.Pop();
  }
  EXPECT_TRUE(ring.Empty());
  EXPECT_EQ(ring._head, 0);
  EXPECT_EQ(ring._tail, 0);
  EXPECT_EQ(ring._elements[5], 105);  // kept until a push overwrites it
  EXPECT_EQ(err.asserts(), 0);

  ring.Push(1);
  ring.Push(2);
  EXPECT_EQ(&ring.Item(0), &ring.Front());
  EXPECT_EQ(ring.Item(1), 2);
  EXPECT_EQ(err.asserts(), 0);
}

TEST(RollnetRingBuffer, ItemPastTheSizeReportsAndStaysInTheRing) {
  RingBuffer<int, 32> ring;
  // Thirty-one pushes and pops move head and tail to slot 31 and leave the ring empty.
  for (int i = 0; i < 31; i++) {
    ring.Push(i);
    ring.Pop();
  }
  ring.Push(7);  // in slot 31; the next slots wrap to 0
  stderr_capture_t err;
  EXPECT_EQ(&ring.Item(1), &ring._elements[0]);
  EXPECT_EQ(&ring.Item(-1), &ring._elements[30]);
  // With one entry, index 1 fails the check and index -1 passes it, so there is one report; both
  // wrap, to (31 + 1) % 32 = 0 and to 30.
  EXPECT_EQ(err.count("[Assertion: i < _size @ "), 1);
  s_platform.quit = 0;
}
