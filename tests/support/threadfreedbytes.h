#pragma once

#include <QtGlobal>

#include <malloc.h>

// The memory the calling thread has given back to the allocator since it began: every
// block let go through free (also through operator delete, which frees), counted as the
// allocator holds it, with its size word. What a step lets go on this thread, whatever
// else the machine runs meanwhile; a block that realloc moves is not counted.
//
// Counting replaces free for the whole test program, which hands each block on to glibc's
// own: include this header in one source of the program only.
//
//     const qint64 before = threadFreedBytes();
//     step();
//     const qint64 freedHere = threadFreedBytes() - before;

extern "C" void __libc_free(void *block) noexcept;

namespace threadfreed {

// A plain integer in the program's own thread-local block: counting takes no lock and
// allocates nothing, as free itself must not.
static thread_local qint64 bytes = 0;

} // namespace threadfreed

extern "C" void free(void *block) noexcept
{
    if (block)
        threadfreed::bytes += qint64(malloc_usable_size(block) + sizeof(size_t));
    __libc_free(block);
}

inline qint64 threadFreedBytes()
{
    return threadfreed::bytes;
}
