// The allocation routines: zero counts, refusals by the heap, resizing, rebasing name pointers,
// and the blocks mapped from the system.
#include "core/alloc.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

TEST(Alloc, ZeroCountStoresNullWithoutAllocating) {
  RefusingHeap heap(1, true);
  int32_t *ints = reinterpret_cast<int32_t *>(&heap);
  EXPECT_EQ(mem_calloc_ints(&ints, 0, __FILE__, __LINE__), ZKERR_NO_ERROR);
  EXPECT_EQ(ints, nullptr);
  double *doubles = reinterpret_cast<double *>(&heap);
  EXPECT_EQ(mem_alloc_doubles(&doubles, 0, __FILE__, __LINE__), ZKERR_NO_ERROR);
  EXPECT_EQ(doubles, nullptr);
  EXPECT_EQ(RefusingHeap::requests(), 0);
}

TEST(Alloc, ZeroedKindsAreZero) {
  int32_t *ints = nullptr;
  double *doubles = nullptr;
  char **ptrs = nullptr;
  void *bytes = nullptr;
  ASSERT_EQ(mem_calloc_ints(&ints, 7, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_doubles(&doubles, 7, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_ptrs(&ptrs, 7, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_bytes(&bytes, 7, __FILE__, __LINE__), 0);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(ints[i], 0);
    EXPECT_EQ(doubles[i], 0.0);
    EXPECT_EQ(ptrs[i], nullptr);
    EXPECT_EQ(static_cast<char *>(bytes)[i], 0);
  }
  std::free(ints);
  std::free(doubles);
  std::free(ptrs);
  std::free(bytes);
}

TEST(Alloc, RefusedRequestStoresNullAndReports2001) {
  RefusingHeap heap(1, true);
  int32_t *ints = reinterpret_cast<int32_t *>(&heap);
  EXPECT_EQ(mem_alloc_ints(&ints, 10, __FILE__, __LINE__), ZKERR_OUT_OF_MEMORY);
  EXPECT_EQ(ints, nullptr);
  char **ptrs = reinterpret_cast<char **>(&heap);
  EXPECT_EQ(mem_calloc_ptrs_bare(&ptrs, 10), ZKERR_OUT_OF_MEMORY);
  EXPECT_EQ(ptrs, nullptr);
}

TEST(Alloc, OverflowingByteSizeIsRefused) {
  double *doubles = nullptr;
  EXPECT_EQ(mem_alloc_doubles(&doubles, UINT64_MAX / 4, __FILE__, __LINE__), ZKERR_OUT_OF_MEMORY);
  EXPECT_EQ(doubles, nullptr);
  double *kept = nullptr;
  ASSERT_EQ(mem_alloc_doubles(&kept, 2, __FILE__, __LINE__), 0);
  EXPECT_EQ(mem_realloc_doubles(&kept, UINT64_MAX / 4, __FILE__, __LINE__), ZKERR_OUT_OF_MEMORY);
  EXPECT_NE(kept, nullptr);
  std::free(kept);
}

TEST(Alloc, ResizeKeepsContentsAndZeroCountFrees) {
  double *doubles = nullptr;
  ASSERT_EQ(mem_realloc_doubles(&doubles, 3, __FILE__, __LINE__), 0);  // NULL gets a new block
  for (int i = 0; i < 3; ++i) doubles[i] = i + 0.5;
  ASSERT_EQ(mem_realloc_doubles(&doubles, 1000, __FILE__, __LINE__), 0);
  EXPECT_EQ(doubles[2], 2.5);
  ASSERT_EQ(mem_realloc_doubles(&doubles, 2, __FILE__, __LINE__), 0);
  EXPECT_EQ(doubles[1], 1.5);
  EXPECT_EQ(mem_realloc_doubles(&doubles, 0, __FILE__, __LINE__), 0);
  EXPECT_EQ(doubles, nullptr);
  int32_t *none = nullptr;
  EXPECT_EQ(mem_realloc_ints(&none, 0, __FILE__, __LINE__), 0);
  EXPECT_EQ(none, nullptr);
}

// A refused resize reports 2001 and leaves the caller's block in place with its contents, so
// the owner loses nothing and still frees it.
TEST(Alloc, RefusedResizeLeavesTheBlockIntact) {
  int32_t *ints = nullptr;
  ASSERT_EQ(mem_alloc_ints(&ints, 4, __FILE__, __LINE__), 0);
  for (int i = 0; i < 4; ++i) ints[i] = 10 * i;
  int32_t *before = ints;
  {
    RefusingHeap heap(1);
    EXPECT_EQ(mem_realloc_ints(&ints, 1 << 20, __FILE__, __LINE__), ZKERR_OUT_OF_MEMORY);
  }
  ASSERT_EQ(ints, before);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ints[i], 10 * i);
  std::free(ints);
}

TEST(Alloc, RebaseKeepsOffsetsFromTheFirstEntry) {
  char old_buffer[16] = {};
  char new_buffer[16] = {};
  char **names = nullptr;
  ASSERT_EQ(mem_alloc_ptrs(&names, 3, __FILE__, __LINE__), 0);
  names[0] = old_buffer;
  names[1] = old_buffer + 5;
  names[2] = old_buffer + 9;
  ASSERT_EQ(mem_rebase_ptrs(&names, new_buffer, 3, 5), 0);
  EXPECT_EQ(names[0], new_buffer);
  EXPECT_EQ(names[1], new_buffer + 5);
  EXPECT_EQ(names[2], new_buffer + 9);
  ASSERT_EQ(mem_rebase_ptrs(&names, old_buffer, 5, 2), 0);
  EXPECT_EQ(names[0], old_buffer);
  EXPECT_EQ(names[1], old_buffer + 5);
  EXPECT_EQ(mem_rebase_ptrs(&names, old_buffer, 2, 0), 0);
  EXPECT_EQ(names, nullptr);
}

TEST(Alloc, RebaseOfNullArrayAllocatesAndRefusalKeepsTheOldArray) {
  char buffer[4] = {};
  char **names = nullptr;
  ASSERT_EQ(mem_rebase_ptrs(&names, buffer, 0, 2), 0);
  ASSERT_NE(names, nullptr);
  names[0] = buffer;
  names[1] = buffer + 3;
  char **before = names;
  {
    RefusingHeap heap(1);
    EXPECT_EQ(mem_rebase_ptrs(&names, buffer, 2, 4), ZKERR_OUT_OF_MEMORY);
  }
  EXPECT_EQ(names, before);
  EXPECT_EQ(names[1], buffer + 3);
  std::free(names);
  names = nullptr;
  RefusingHeap heap(1);
  EXPECT_EQ(mem_rebase_ptrs(&names, buffer, 0, 2), ZKERR_OUT_OF_MEMORY);
  EXPECT_EQ(names, nullptr);
}

}  // namespace

namespace {

// Fills `count` bytes with a pattern that tells positions apart.
void fill_pattern(void *block, uint64_t count) {
  auto *bytes = static_cast<unsigned char *>(block);
  for (uint64_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
}
bool has_pattern(const void *block, uint64_t count) {
  const auto *bytes = static_cast<const unsigned char *>(block);
  for (uint64_t i = 0; i < count; ++i)
    if (bytes[i] != static_cast<unsigned char>(i * 7 + 1)) return false;
  return true;
}
bool all_zero(const void *block, uint64_t from, uint64_t to) {
  const auto *bytes = static_cast<const unsigned char *>(block);
  for (uint64_t i = from; i < to; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// A mapped block keeps its contents through every kind of move: within the heap, from the heap
// to a mapping and back, and from one mapping to a larger or smaller one; added bytes are zero.
TEST(MappedBlock, ResizingAcrossTheMappingSizeKeepsContentsAndZeroesTheRest) {
  const uint64_t small = 1000, large = 3 * kMappedBlockBytes, larger = 8 * kMappedBlockBytes;
  // A mapping shrunk within a page and grown again must not show what the shrink cut off.
  const uint64_t sizes[] = {small, 2 * small, large, larger, large + 100, larger, small};
  void *block = nullptr;
  ASSERT_EQ(mem_new_mapped(&block, small), ZKERR_NO_ERROR);
  ASSERT_TRUE(all_zero(block, 0, small));
  fill_pattern(block, small);
  uint64_t filled = small;
  for (uint64_t bytes : sizes) {
    ASSERT_EQ(mem_resize_mapped(&block, bytes), ZKERR_NO_ERROR) << bytes;
    uint64_t kept = std::min(filled, bytes);
    EXPECT_TRUE(has_pattern(block, kept)) << bytes;
    EXPECT_TRUE(all_zero(block, kept, bytes)) << bytes;
    fill_pattern(block, bytes);
    filled = bytes;
  }
  EXPECT_EQ(mem_resize_mapped(&block, 0), ZKERR_NO_ERROR);
  EXPECT_EQ(block, nullptr);
  mem_release_mapped(nullptr);
}

TEST(MappedBlock, ZeroBytesAndRefusalsStoreNullOrKeepTheBlock) {
  void *block = &block;
  EXPECT_EQ(mem_new_mapped(&block, 0), ZKERR_NO_ERROR);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(mem_new_mapped(&block, UINT64_MAX), ZKERR_OUT_OF_MEMORY);
  EXPECT_EQ(block, nullptr);
  // A block made while the process heap serves requests, resized while a refusing heap is
  // installed: the refusal leaves it intact, and it is released after the heap changed back.
  ASSERT_EQ(mem_new_mapped(&block, 2 * kMappedBlockBytes), ZKERR_NO_ERROR);
  fill_pattern(block, 2 * kMappedBlockBytes);
  void *before = block;
  {
    RefusingHeap heap(1, true);
    EXPECT_EQ(mem_resize_mapped(&block, 64), ZKERR_OUT_OF_MEMORY);
    void *refused = &block;
    EXPECT_EQ(mem_new_mapped(&refused, 4 * kMappedBlockBytes), ZKERR_OUT_OF_MEMORY);
    EXPECT_EQ(refused, nullptr);
    EXPECT_GE(RefusingHeap::requests(), 2);
  }
  EXPECT_EQ(block, before);
  EXPECT_TRUE(has_pattern(block, 2 * kMappedBlockBytes));
  mem_release_mapped(block);
}

// glibc raises its mapping threshold to the size of a mapped block the heap frees; a released
// mapped block must not, or the caller's later blocks of that size would stay in the heap.
TEST(MappedBlock, ReleasingALargeBlockLeavesTheHeapsMappingThresholdAlone) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps no glibc statistics";
#else
  const size_t probe = 20u << 20;
  auto heap_maps = [](size_t bytes) {
    size_t before = mallinfo2().hblks;
    // volatile: the compiler may otherwise drop a block that is only freed.
    void *volatile p = std::malloc(bytes);
    bool mapped = mallinfo2().hblks > before;
    std::free(p);
    return mapped;
  };
  if (!heap_maps(probe)) GTEST_SKIP() << "an earlier block already raised the threshold";
  void *block = nullptr;
  ASSERT_EQ(mem_new_mapped(&block, 28u << 20), ZKERR_NO_ERROR);
  ASSERT_EQ(mem_resize_mapped(&block, 30u << 20), ZKERR_NO_ERROR);
  mem_release_mapped(block);
  EXPECT_TRUE(heap_maps(probe + (4u << 20)));
#endif
}

}  // namespace
