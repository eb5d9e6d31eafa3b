/*
 * Finds out how much work memory can be had through a replaceable allocator. Each trial block is
 * released before the next attempt, so at most one is held, and the block finally granted belongs
 * to the caller.
 */
#include "gui/work_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr int64_t kProbeBytes = 64000;
constexpr int64_t kPrecision = 10000;
constexpr int64_t kHeadroom = 512000;

int64_t usableBytes() {
  const int64_t pages = sysconf(_SC_PHYS_PAGES);
  const int64_t page_size = sysconf(_SC_PAGESIZE);
  // An unknown memory size sets no ceiling of its own.
  int64_t bytes =
      pages > 0 && page_size > 0 ? pages * page_size : std::numeric_limits<int64_t>::max();
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    bytes = std::min<int64_t>(bytes, static_cast<int64_t>(limit.rlim_cur));
  }
  return bytes;
}

void *tryAllocate(const WorkMemoryAllocator &allocator, int64_t bytes) {
  if (bytes > allocator.ceiling) return nullptr;
  return allocator.allocate(bytes);
}

}  // namespace

WorkMemoryAllocator WorkMemoryAllocator::system() {
  return {[](int64_t bytes) { return std::malloc(static_cast<size_t>(bytes)); },
          [](void *block) { std::free(block); }, usableBytes()};
}

int64_t AllocateWorkMemory(int64_t request, void **address, const WorkMemoryAllocator &allocator) {
  *address = nullptr;
  void *probe = tryAllocate(allocator, kProbeBytes);
  if (!probe) return 0;
  allocator.release(probe);
  if (void *whole = tryAllocate(allocator, request)) {
    *address = whole;
    return request;
  }
  int64_t lo = kProbeBytes;
  int64_t hi = request;
  int64_t mid = lo;
  while (hi - lo > kPrecision) {
    // Halving before adding keeps the sum from overflowing.
    mid = lo / 2 + hi / 2;
    if (void *block = tryAllocate(allocator, mid)) {
      allocator.release(block);
      lo = mid;
    } else {
      hi = mid;
    }
  }
  // mid may be the last size that failed, but it lies within 10,000 bytes of lo, so taking off
  // 512,000 lands below a size that worked. If the loop never ran, mid is 64,000 and the result is
  // 0.
  int64_t size = mid - kHeadroom;
  if (size < kProbeBytes) return 0;
  size -= size % 8;
  *address = tryAllocate(allocator, size);
  return *address ? size : 0;
}
