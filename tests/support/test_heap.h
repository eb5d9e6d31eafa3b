// A heap for the allocation tests: forwards to the process heap until a chosen request, which it
// refuses (once or from then on), so that the refusal paths can be driven on demand.
#ifndef TESTS_SUPPORT_TEST_HEAP_H
#define TESTS_SUPPORT_TEST_HEAP_H

#include <cstdlib>

#include "core/alloc.h"

class RefusingHeap {
 public:
  // Refuses request number `nth` (1 = the next one); with `persistent` every later one too.
  explicit RefusingHeap(int nth, bool persistent = false) {
    passes_ = nth - 1;
    persistent_ = persistent;
    armed_ = true;
    requests_ = 0;
    previous_ = mem_set_heap(&kHeap);
  }
  ~RefusingHeap() { mem_set_heap(previous_); }
  RefusingHeap(const RefusingHeap &) = delete;
  RefusingHeap &operator=(const RefusingHeap &) = delete;

  // Requests seen so far, refused ones included.
  static int requests() { return requests_; }

 private:
  static bool refuse() {
    ++requests_;
    if (!armed_) return false;
    if (passes_ > 0) {
      --passes_;
      return false;
    }
    armed_ = persistent_;
    return true;
  }
  static void *alloc(size_t bytes) { return refuse() ? nullptr : std::malloc(bytes); }
  static void *alloc_zeroed(size_t n, size_t size) {
    return refuse() ? nullptr : std::calloc(n, size);
  }
  static void *resize(void *block, size_t bytes) {
    return refuse() ? nullptr : std::realloc(block, bytes);
  }

  static inline int passes_ = 0;
  static inline bool persistent_ = false;
  static inline bool armed_ = false;
  static inline int requests_ = 0;
  static constexpr MemHeap kHeap = {alloc, alloc_zeroed, resize};
  const MemHeap *previous_;
};

#endif
