/* A heap laid on a caller-supplied block of memory.
 *
 * Two-level segregated fit: free blocks sit in size classes (a first level per
 * power of two, a second level splitting each power into 16 steps), found with
 * two bit scans, so malloc and free take constant time whatever the heap holds.
 * Freed blocks merge with free neighbours at once, except small ones, which
 * wait in short bins of their exact size for the next request of that size
 * (until a request would fail, the largest free block is asked for or the
 * heap is empty). The heap's control record
 * (a few hundred bytes up to about 8 KiB, growing with the block's size) sits
 * at the start of the block, and every allocation carries a 16-byte header.
 *
 * The heap never asks the system for memory: everything lives inside the
 * block given to create_mspace_with_base, which stays the caller's to free
 * after destroy_mspace. There is no lock; callers that share a heap between
 * threads lock around every call.
 *
 *     mspace heap = create_mspace_with_base(block, size, 0);
 *     void* p = mspace_malloc(heap, 100);
 *     mspace_free(heap, p);
 *     destroy_mspace(heap);
 *     free(block);
 */
#ifndef VANTRIC_MSPACE_H
#define VANTRIC_MSPACE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* mspace;

/* Lays a heap on `capacity` bytes at `base`. Blocks of 1024 bytes or less are
 * refused (null). `locked` is accepted for compatibility and ignored. */
mspace create_mspace_with_base(void* base, size_t capacity, int locked);

/* Releases the heap; returns the number of bytes it obtained from the system,
 * which is always 0. The block itself is untouched. */
size_t destroy_mspace(mspace msp);

/* A block of at least `bytes` bytes aligned to 16, or null when none fits. */
void* mspace_malloc(mspace msp, size_t bytes);

/* A block of at least `bytes` bytes aligned to `alignment` (a power of two;
 * values under 16 mean 16, other values are rounded up to the next power of
 * two), or null. */
void* mspace_memalign(mspace msp, size_t alignment, size_t bytes);

/* Returns a block to the heap and merges it with free neighbours; null is
 * ignored. `mem` must come from this heap and not be freed yet. */
void mspace_free(mspace msp, void* mem);

/* Gives the tail of a block back to the heap, keeping at least `bytes` bytes
 * at `mem`; a tail too small to stand alone as a free block stays. */
void mspace_shrink(mspace msp, void* mem, size_t bytes);

/* The payload of the largest free block: the largest request mspace_malloc
 * can grant right now. */
size_t mspace_largest_free(mspace msp);

/* Bytes handed out and not yet freed: the usable sizes of the live blocks
 * (block headers excluded). A block's usable size is its request rounded up to
 * a multiple of 16, plus 16 where the space left over was too small to keep. */
size_t mspace_used(mspace msp);

#ifdef __cplusplus
}
#endif

#endif
