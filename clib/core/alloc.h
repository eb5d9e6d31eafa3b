// The solver library's allocation routines. Every member reports failure as 2001
// (ZKERR_OUT_OF_MEMORY) so that a caller passes the code straight on; blocks come from the
// process heap and their owner releases them with free(). There is no matching free routine.
//
// Counts are element counts; a count whose byte size does not fit the address space is refused
// like any other allocation the heap cannot satisfy. The file and line arguments name the call
// site for the reader of the code and have no effect.
#ifndef CORE_ALLOC_H
#define CORE_ALLOC_H

#include <cstddef>
#include <cstdint>

// The heap the allocation routines (and the checking allocator) draw from. Every routine must
// return memory that free() releases, so a replacement wraps malloc/calloc/realloc: tests
// install one that refuses chosen requests, because Linux overcommits and real refusals are
// rare. Each routine returns NULL when it refuses.
struct MemHeap {
  void *(*alloc)(size_t bytes);
  void *(*alloc_zeroed)(size_t count, size_t size);
  void *(*resize)(void *block, size_t bytes);
};

// Installs `heap` (NULL restores the process heap) and returns the heap it replaces. Meant for
// tests and for start-up, not for use while other threads allocate.
const MemHeap *mem_set_heap(const MemHeap *heap);
// The heap in use.
const MemHeap *mem_heap();

// Whether a new block is cleared to zero bytes.
enum class MemInit { kZeroed, kUninitialised };

// Stores a new block of `count` elements of `size` bytes in `*block` (NULL for a count of 0).
// Returns 0, or 2001 with NULL stored when the heap refuses.
int mem_new_block(void **block, uint64_t count, size_t size, MemInit init);
// Resizes `*block` to `count` elements of `size` bytes, keeping its contents up to the smaller
// size; a NULL block gets a new uninitialised one, a count of 0 frees it and stores NULL.
// Returns 0, or 2001 when the heap refuses; the old block then stays in `*block`, intact, so
// that nothing is lost and the owner still frees it.
int mem_resize_block(void **block, uint64_t count, size_t size);
// Whether `bytes` more of storage fit in the machine's physical memory. Linux overcommits, so a
// request far beyond it would be granted and then fail only when its pages are filled: callers
// that zero-fill room they grow ask this first and answer 2001 instead.
bool mem_fits_machine(uint64_t bytes);

// Blocks that one task grows by large steps and drops when it ends: a file reader's buffer, the
// nodes of a name table. From kMappedBlockBytes up they are mapped from the system instead of
// taken from the heap. glibc raises its mapping threshold to the size of every mapped block the
// heap frees, and from then on serves blocks up to that size from the heap, whose freed pages
// stay resident: a reader's dropped buffer would leave the caller's process holding more memory
// for the rest of its life. A mapped block gives its pages back when released and leaves the
// heap's settings alone. Smaller blocks, and every block while a replacement heap is installed
// (tests that refuse requests), come from the heap. Such a block is released only by
// mem_release_mapped, never by free().
constexpr uint64_t kMappedBlockBytes = 128 * 1024;
// Stores a new zeroed block of `bytes` bytes in `*block` (NULL for 0 bytes). Returns 0, or 2001
// with NULL stored.
int mem_new_mapped(void **block, uint64_t bytes);
// Resizes a block of mem_new_mapped to `bytes`, keeping its contents up to the smaller size; added
// bytes are zero, a NULL block gets a new one and 0 bytes release it. Returns 0, or 2001 with the
// old block left intact in `*block`.
int mem_resize_mapped(void **block, uint64_t bytes);
// Releases a block of mem_new_mapped or mem_resize_mapped; NULL is allowed.
void mem_release_mapped(void *block);

namespace mem_detail {
template <typename T>
int new_block(T **p, uint64_t count, MemInit init) {
  void *block = nullptr;
  int rc = mem_new_block(&block, count, sizeof(T), init);
  *p = static_cast<T *>(block);
  return rc;
}
template <typename T>
int resize_block(T **p, uint64_t count) {
  void *block = *p;
  int rc = mem_resize_block(&block, count, sizeof(T));
  *p = static_cast<T *>(block);
  return rc;
}
// The pointer family holds any 8-byte element: pointers and 64-bit words.
template <typename T>
constexpr void check_word() {
  static_assert(sizeof(T) == 8, "the pointer routines allocate 8-byte elements");
}
}  // namespace mem_detail

inline int mem_calloc_bytes(void **p, uint64_t count, const char *, int) {
  return mem_new_block(p, count, 1, MemInit::kZeroed);
}
inline int mem_alloc_bytes(void **p, uint64_t count, const char *, int) {
  return mem_new_block(p, count, 1, MemInit::kUninitialised);
}
inline int mem_realloc_bytes(void **p, uint64_t count, const char *, int) {
  return mem_resize_block(p, count, 1);
}
// The byte routines also fill typed byte buffers (texts, flags).
template <typename T>
int mem_calloc_bytes(T **p, uint64_t count, const char *, int) {
  static_assert(sizeof(T) == 1, "the byte routines allocate 1-byte elements");
  return mem_detail::new_block(p, count, MemInit::kZeroed);
}
template <typename T>
int mem_alloc_bytes(T **p, uint64_t count, const char *, int) {
  static_assert(sizeof(T) == 1, "the byte routines allocate 1-byte elements");
  return mem_detail::new_block(p, count, MemInit::kUninitialised);
}
template <typename T>
int mem_realloc_bytes(T **p, uint64_t count, const char *, int) {
  static_assert(sizeof(T) == 1, "the byte routines allocate 1-byte elements");
  return mem_detail::resize_block(p, count);
}

template <typename T>
int mem_calloc_ptrs(T **p, uint64_t count, const char *, int) {
  mem_detail::check_word<T>();
  return mem_detail::new_block(p, count, MemInit::kZeroed);
}
template <typename T>
int mem_alloc_ptrs(T **p, uint64_t count, const char *, int) {
  mem_detail::check_word<T>();
  return mem_detail::new_block(p, count, MemInit::kUninitialised);
}
template <typename T>
int mem_realloc_ptrs(T **p, uint64_t count, const char *, int) {
  mem_detail::check_word<T>();
  return mem_detail::resize_block(p, count);
}

inline int mem_calloc_doubles(double **p, uint64_t count, const char *, int) {
  return mem_detail::new_block(p, count, MemInit::kZeroed);
}
inline int mem_alloc_doubles(double **p, uint64_t count, const char *, int) {
  return mem_detail::new_block(p, count, MemInit::kUninitialised);
}
inline int mem_realloc_doubles(double **p, uint64_t count, const char *, int) {
  return mem_detail::resize_block(p, count);
}

inline int mem_calloc_ints(int32_t **p, uint64_t count, const char *, int) {
  return mem_detail::new_block(p, count, MemInit::kZeroed);
}
inline int mem_alloc_ints(int32_t **p, uint64_t count, const char *, int) {
  return mem_detail::new_block(p, count, MemInit::kUninitialised);
}
inline int mem_realloc_ints(int32_t **p, uint64_t count, const char *, int) {
  return mem_detail::resize_block(p, count);
}

template <typename T>
int mem_calloc_ptrs_bare(T **p, uint64_t count) {
  return mem_calloc_ptrs(p, count, nullptr, 0);
}
template <typename T>
int mem_alloc_ptrs_bare(T **p, uint64_t count) {
  return mem_alloc_ptrs(p, count, nullptr, 0);
}
template <typename T>
int mem_realloc_ptrs_bare(T **p, uint64_t count) {
  return mem_realloc_ptrs(p, count, nullptr, 0);
}

// Rebuilds `*array`, pointers into a text buffer, after the buffer moved to `new_base`: entry 0
// becomes `new_base` and entry i (1 <= i < min(old_count, new_count)) keeps its offset from
// entry 0; later entries are left uninitialised. A NULL array gets a new uninitialised one of
// `new_count` entries; a new count of 0 (or less) frees the array and stores NULL. Returns 0, or
// 2001 when the heap refuses (the old array then stays in place; for a NULL array NULL is
// stored).
int mem_rebase_ptrs(char ***array, char *new_base, int64_t old_count, int64_t new_count);

// Frees the block *p points to (if any) and empties *p. Returns 0.
int mem_free_and_null(void **p);

// Stores a new zero-filled record in *field. Returns 0, or 2001 with NULL stored.
template <typename T>
int mem_calloc_record(T **field) {
  void *block = nullptr;
  int rc = mem_calloc_bytes(&block, sizeof(T), __FILE__, __LINE__);
  *field = static_cast<T *>(block);
  return rc;
}

// Typed form of mem_free_and_null.
template <typename T>
int mem_free_and_null(T **p) {
  void *block = *p;
  int rc = mem_free_and_null(&block);
  *p = nullptr;
  return rc;
}

#endif
