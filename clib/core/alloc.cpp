// The allocation routines over a replaceable heap. All size arithmetic is checked: a request
// whose byte size overflows is refused with 2001 instead of allocating a short block.
#include "core/alloc.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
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

namespace {

// Put in front of every block of the mapped family, so that a release or a resize knows where
// the block came from whatever heap is installed by then. 16 bytes keep the block's alignment.
struct MappedHeader {
  uint64_t total_bytes;  // the region's length, header included
  uint64_t mapped;       // 1: mapped from the system; 0: from the heap
};
constexpr uint64_t kHeaderBytes = sizeof(MappedHeader);

MappedHeader *header_of(void *block) {
  return static_cast<MappedHeader *>(block) - 1;
}

bool maps_from_system(uint64_t bytes) {
  return bytes >= kMappedBlockBytes && mem_heap() == &kProcessHeap;
}

// A zeroed region of `total` bytes (header included), or NULL.
MappedHeader *new_region(uint64_t total) {
  if (total > SIZE_MAX) return nullptr;
  if (!maps_from_system(total)) {
    auto *header =
        static_cast<MappedHeader *>(mem_heap()->alloc_zeroed(1, static_cast<size_t>(total)));
    if (header) *header = MappedHeader{total, 0};
    return header;
  }
  void *pages = mmap(nullptr, static_cast<size_t>(total), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return nullptr;
  auto *header = static_cast<MappedHeader *>(pages);
  *header = MappedHeader{total, 1};
  return header;
}

void release_region(MappedHeader *header) {
  if (header->mapped)
    munmap(header, static_cast<size_t>(header->total_bytes));
  else
    std::free(header);
}

}  // namespace

int mem_new_mapped(void **block, uint64_t bytes) {
  *block = nullptr;
  if (bytes == 0) return ZKERR_NO_ERROR;
  if (bytes > UINT64_MAX - kHeaderBytes) return ZKERR_OUT_OF_MEMORY;
  MappedHeader *header = new_region(bytes + kHeaderBytes);
  if (!header) return ZKERR_OUT_OF_MEMORY;
  *block = header + 1;
  return ZKERR_NO_ERROR;
}

int mem_resize_mapped(void **block, uint64_t bytes) {
  if (!*block) return mem_new_mapped(block, bytes);
  if (bytes == 0) {
    mem_release_mapped(*block);
    *block = nullptr;
    return ZKERR_NO_ERROR;
  }
  if (bytes > UINT64_MAX - kHeaderBytes || bytes + kHeaderBytes > SIZE_MAX)
    return ZKERR_OUT_OF_MEMORY;
  const uint64_t total = bytes + kHeaderBytes;
  MappedHeader *old = header_of(*block);
  if (old->mapped && maps_from_system(total)) {
    // The kernel moves the pages instead of copying them.
    const uint64_t old_total = old->total_bytes;
    void *moved =
        mremap(old, static_cast<size_t>(old_total), static_cast<size_t>(total), MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) return ZKERR_OUT_OF_MEMORY;
    auto *header = static_cast<MappedHeader *>(moved);
    header->total_bytes = total;
    // New pages come zeroed; the rest of the old last page may hold what a shrink cut off.
    if (total > old_total) {
      const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
      const uint64_t page_end = (old_total + page - 1) / page * page;
      std::memset(reinterpret_cast<char *>(header) + old_total, 0,
                  static_cast<size_t>(std::min(total, page_end) - old_total));
    }
    *block = header + 1;
    return ZKERR_NO_ERROR;
  }
  MappedHeader *header = new_region(total);
  if (!header) return ZKERR_OUT_OF_MEMORY;
  const uint64_t kept = std::min(old->total_bytes, total) - kHeaderBytes;
  std::memcpy(header + 1, old + 1, static_cast<size_t>(kept));
  release_region(old);
  *block = header + 1;
  return ZKERR_NO_ERROR;
}

void mem_release_mapped(void *block) {
  if (block) release_region(header_of(block));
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
