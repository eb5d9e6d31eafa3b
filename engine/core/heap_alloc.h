// The process-heap allocator behind the engine's heap arrays (and, later, the sizing of its
// work memory). On Linux an allocation rarely fails (memory is overcommitted), so tests replace
// the allocator to see the failure paths.
#ifndef ENGINE_CORE_HEAP_ALLOC_H
#define ENGINE_CORE_HEAP_ALLOC_H

#include <cstddef>

struct EngineAllocator {
  // Allocates (address null) or resizes an array; null on failure, the old array intact.
  void *(*resize)(void *address, size_t bytes);
  // Frees an array (null is ignored).
  void (*release)(void *address);
};

// The allocator in use: the C library's, unless a test installed another.
const EngineAllocator &engineAllocator();
// Installs an allocator (null restores the C library's). For tests; not thread-safe.
void setEngineAllocator(const EngineAllocator *allocator);

// Allocate-or-resize and free through the allocator in use.
void *HEAPRESIZE(void *address, size_t bytes);
void HEAPFREE(void *address);

#endif
