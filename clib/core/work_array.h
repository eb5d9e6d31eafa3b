// A scratch array drawn from the library's allocation routines and given back when it goes out
// of scope, for the work arrays that loaders and modifiers size by the model and drop on every
// way out. Drawing from the same heap as every model array lets the allocation-failure tests
// refuse these requests too.
#ifndef CORE_WORK_ARRAY_H
#define CORE_WORK_ARRAY_H

#include <cstdint>
#include <cstdlib>

#include "core/alloc.h"
#include "zunka.h"

template <typename T>
class WorkArray {
 public:
  WorkArray() = default;
  ~WorkArray() { std::free(data_); }
  WorkArray(const WorkArray &) = delete;
  WorkArray &operator=(const WorkArray &) = delete;

  // Replaces the array by `count` elements (zero-filled unless asked otherwise). Returns 0, or
  // 2001 with no array held.
  int allocate(uint64_t count, MemInit init = MemInit::kZeroed) {
    std::free(data_);
    data_ = nullptr;
    // A count of 0 still gets a block, so that a held array is never mistaken for a failure.
    return mem_detail::new_block(&data_, count > 0 ? count : 1, init) != 0 ? ZKERR_OUT_OF_MEMORY
                                                                           : 0;
  }
  // Hands the array to a new owner, who frees it with free().
  T *release() {
    T *data = data_;
    data_ = nullptr;
    return data;
  }
  T *get() const { return data_; }
  T &operator[](int64_t k) const { return data_[k]; }

 private:
  T *data_ = nullptr;
};

#endif
