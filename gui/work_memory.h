// The engine's work memory for the graphical program: the whole request when it can be had,
// else the largest block found by bisection less the program's headroom.
//
// Linux grants almost any allocation and fails only when the pages are touched, so a trial
// allocation proves nothing by itself: a request above the memory the process can really use
// (physical memory, or the address-space limit when lower) counts as one that fails.
#ifndef GUI_WORK_MEMORY_H
#define GUI_WORK_MEMORY_H

#include <cstdint>
#include <functional>

struct WorkMemoryAllocator {
  std::function<void *(int64_t bytes)> allocate;  // null when the block cannot be had
  std::function<void(void *block)> release;
  int64_t ceiling = 0;  // bytes the process can use; above it an allocation counts as failed

  // malloc and free, with the ceiling of this machine and process.
  static WorkMemoryAllocator system();
};

// Grants the request (bytes) or the largest block found: probes 64,000 bytes, tries the request,
// else bisects down to within 10,000 bytes and keeps 512,000 bytes free for the program.
// Returns the granted size (a multiple of 8) with the block in *address, or 0 with a null
// address when not even 576,000 bytes can be had.
int64_t AllocateWorkMemory(int64_t request, void **address, const WorkMemoryAllocator &allocator);

#endif
