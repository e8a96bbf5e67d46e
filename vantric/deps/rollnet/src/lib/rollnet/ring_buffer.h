// A fixed ring of N slots stored inside its owner, holding at most N - 1
// entries by contract. Entries are copied in by value; what they point to
// belongs to the owner.
//
//     RingBuffer<QueueEntry, 64> queue;
//     queue.Push(entry);
//     while (!queue.Empty()) { use(queue.Front()); queue.Pop(); }
//
// A push onto N - 1 entries fails its check and still stores (the ring then
// holds N); a push onto N entries is refused, so no entry is ever lost
// unnoticed. Front and Pop on an empty ring are outside the contract: callers
// test Size or Empty first.
#pragma once

#include "core/types.h"
#include "rollnet/platform_vantric.h"

template <class T, i32 N>
class RingBuffer {
 public:
  RingBuffer() : _head(0), _tail(0), _size(0) {}

  T& Front() {
    ASSERT(_size != N);
    return _elements[_tail];
  }

  T& Item(i32 i) {
    ASSERT(i < _size);
    return _elements[(((_tail + i) % N) + N) % N];
  }

  void Pop() {
    ASSERT(_size != N);
    _tail = (_tail + 1) % N;
    _size--;
  }

  // True when the entry was stored.
  bool Push(const T& t) {
    ASSERT(_size != (N-1));
    if (_size == N) return false;
    _elements[_head] = t;
    _head = (_head + 1) % N;
    _size++;
    return true;
  }

  i32 Size() const { return _size; }
  bool Empty() const { return _size == 0; }

  T _elements[N];
  i32 _head;  // slot that the next push writes
  i32 _tail;  // slot of the oldest entry
  i32 _size;
};
