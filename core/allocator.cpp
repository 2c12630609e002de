#include "core/allocator.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Read by jemalloc, where a program links it (the game's do), before its first allocation: a
// thread of its own gives back pages left unused for about two seconds, so what a busy place
// took is returned soon after the view leaves it, without the frame's thread doing the work.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "background_thread:true,dirty_decay_ms:2000";
}

namespace brennic {

void tune_allocator() {
#if defined(__GLIBC__)
    // Blocks from 64 KiB get a mapping of their own, given back whole when freed. A chunk's cells
    // and its cave's fields are of that size and live as long as the chunk, among small blocks
    // that live on: in the heap each left a hole the next rebuild's blocks did not fit, and a
    // flight's memory crept up by a few percent in its first minutes (none with 64 KiB).
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    // 8 MiB spares a rebuild's page faults as well as 32 did; what a heap keeps is kept for good.
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
    mallopt(M_TOP_PAD, 8 * 1024 * 1024);
    // Threads other than the frame's share one more heap. Each heap keeps its own free space, and
    // by default a heap is made for every thread that allocates (chunk workers, the renderer's,
    // the sound's), up to eight a core: over a long session each kept its high-water mark, and the
    // process grew by a tenth in its first minutes.
    mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace brennic
