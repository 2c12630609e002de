#pragma once
// How the process's allocator treats large blocks; set once at start, before the first frame.

namespace brennic {

// Blocks of 64 KiB and more (tables, chunk cells and fields, command bursts) are taken from and
// given back to the system directly, and the heap keeps up to 8 MiB of free space at its top. By default
// the allocator raises the first threshold to the largest block freed so far (up to 32 MiB), after
// which such blocks come from the heap, and a burst of thousands of actors leaves the heap at its
// peak for the rest of the session; the default trimming of its top (128 KiB) gives back and takes
// again pages that the next frame needs. All threads but the first share a second heap rather than
// one each. Does nothing where the C library has no such settings, and touches nothing but the
// C library's own allocator: the game's programs link jemalloc, which takes its place; the
// settings serve builds without it (sanitizer builds).
void tune_allocator();

}  // namespace brennic
