// The replaceable process-heap allocator of the engine (see heap_alloc.h).
#include "engine/core/heap_alloc.h"

#include <cstdlib>

namespace {

void *systemResize(void *address, size_t bytes) {
  return std::realloc(address, bytes);
}
void systemRelease(void *address) {
  std::free(address);
}

const EngineAllocator kSystemAllocator{systemResize, systemRelease};
const EngineAllocator *g_allocator = &kSystemAllocator;

}  // namespace

const EngineAllocator &engineAllocator() {
  return *g_allocator;
}

void setEngineAllocator(const EngineAllocator *allocator) {
  g_allocator = (allocator != nullptr) ? allocator : &kSystemAllocator;
}

void *HEAPRESIZE(void *address, size_t bytes) {
  return g_allocator->resize(address, bytes);
}

void HEAPFREE(void *address) {
  if (address != nullptr) g_allocator->release(address);
}
