#pragma once
#include <cstddef>

// Asks the kernel to map the pages of [begin, begin + bytes) writable now, on
// up to `threads` threads, instead of one page fault at a time when the
// memory is first written. Contents are untouched. Large arrays that one
// thread fills (a mesh of millions of facets) are then written at memory
// speed; where the kernel cannot do it, nothing happens.
void PrefaultForWriting(void* begin, size_t bytes, unsigned threads);
