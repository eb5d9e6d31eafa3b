// The allocation routines over a replaceable heap. All size arithmetic is checked: a request
// whose byte size overflows is refused with 2001 instead of allocating a short block.
#include "core/alloc.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "zunka.h"

namespace {

void *process_alloc(size_t bytes) {
  return std::malloc(bytes);
}
void *process_alloc_zeroed(size_t count, size_t size) {
  return std::calloc(count, size);
}
void *process_resize(void *block, size_t bytes) {
  return std::realloc(block, bytes);
}

constexpr MemHeap kProcessHeap = {process_alloc, process_alloc_zeroed, process_resize};

std::atomic<const MemHeap *> current_heap{&kProcessHeap};

// Byte size of `count` elements of `size` bytes; false when it does not fit a size_t.
bool byte_size(uint64_t count, size_t size, size_t *bytes) {
  uint64_t total = 0;
  if (__builtin_mul_overflow(count, static_cast<uint64_t>(size), &total)) return false;
  if (total > SIZE_MAX) return false;
  *bytes = static_cast<size_t>(total);
  return true;
}

}  // namespace

const MemHeap *mem_set_heap(const MemHeap *heap) {
  return current_heap.exchange(heap ? heap : &kProcessHeap);
}

const MemHeap *mem_heap() {
  return current_heap.load();
}

int mem_new_block(void **block, uint64_t count, size_t size, MemInit init) {
  *block = nullptr;
  if (count == 0) return ZKERR_NO_ERROR;
  size_t bytes = 0;
  if (!byte_size(count, size, &bytes)) return ZKERR_OUT_OF_MEMORY;
  const MemHeap *heap = mem_heap();
  *block = init == MemInit::kZeroed ? heap->alloc_zeroed(count, size) : heap->alloc(bytes);
  return *block ? ZKERR_NO_ERROR : ZKERR_OUT_OF_MEMORY;
}

int mem_resize_block(void **block, uint64_t count, size_t size) {
  if (count == 0) {
    std::free(*block);
    *block = nullptr;
    return ZKERR_NO_ERROR;
  }
  if (!*block) return mem_new_block(block, count, size, MemInit::kUninitialised);
  size_t bytes = 0;
  if (!byte_size(count, size, &bytes)) return ZKERR_OUT_OF_MEMORY;
  void *moved = mem_heap()->resize(*block, bytes);
  if (!moved) return ZKERR_OUT_OF_MEMORY;
  *block = moved;
  return ZKERR_NO_ERROR;
}

bool mem_fits_machine(uint64_t bytes) {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return true;
  return bytes / static_cast<uint64_t>(page_size) < static_cast<uint64_t>(pages);
}

int mem_rebase_ptrs(char ***array, char *new_base, int64_t old_count, int64_t new_count) {
  if (new_count <= 0) {
    std::free(*array);
    *array = nullptr;
    return ZKERR_NO_ERROR;
  }
  char **old_array = *array;
  char **rebuilt = nullptr;
  int rc = mem_alloc_ptrs(&rebuilt, static_cast<uint64_t>(new_count), __FILE__, __LINE__);
  if (rc != ZKERR_NO_ERROR) {
    if (!old_array) *array = nullptr;
    return rc;
  }
  if (old_array) {
    rebuilt[0] = new_base;
    int64_t kept = old_count < new_count ? old_count : new_count;
    // Offsets are taken at full width: a name buffer may exceed 2 GiB.
    for (int64_t i = 1; i < kept; ++i) rebuilt[i] = new_base + (old_array[i] - old_array[0]);
    std::free(old_array);
  }
  *array = rebuilt;
  return ZKERR_NO_ERROR;
}

int mem_free_and_null(void **p) {
  if (*p) {
    std::free(*p);
    *p = nullptr;
  }
  return 0;
}
