// The allocation routines: zero counts, refusals by the heap, resizing, rebasing name pointers.
#include "core/alloc.h"

#include <gtest/gtest.h>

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
