// The checking allocator and its process-wide block table. The table is a set of parallel
// arrays indexed by block number; the live list and the stack of released numbers share one
// int array of twice the table size (live list first, stack after it).
#include "core/dbgmem.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "zunka.h"

namespace {

// Each block is the rounded length plus 40. The front words take 8 bytes, the remainder lost by
// rounding takes at most 7, and the end words begin at rounded length + 16, so the caller's bytes
// always stop before them.
constexpr size_t kGuardBytes = 40;
constexpr int32_t kEndGuard = -1;
constexpr size_t kLargestRequest = 0x7fffffff;  // the guards hold -n in 32 bits

// Numbers below next_fresh have been handed out at least once, and a released one waits on the
// free stack. The stack begins at numbers[size], so its position depends on size, and the two must
// change together. live_bytes wraps modulo 2^32.
struct BlockTable {
  void **blocks = nullptr;  // block start per number, NULL for a free number
  uint64_t *sizes = nullptr;
  int64_t *lines = nullptr;
  char **files = nullptr;  // copies of the call sites' file texts
  int *numbers = nullptr;  // live list [0, size), then the free-number stack
  int size = 0;
  int next_fresh = 0;
  int live_count = 0;
  int free_depth = 0;
  uint32_t live_bytes = 0;  // sum of the live sizes, 32-bit as the peak
  uint32_t peak = 0;
  int faults = 0;
};

BlockTable table;
// The sink and its user pointer live outside the table, so dbgmem_release leaves them attached.
DbgmemReportSink report_sink = nullptr;
void *report_user = nullptr;

void report(const char *format, ...) __attribute__((format(printf, 1, 2)));
void report(const char *format, ...) {
  // Without a sink only the text is dropped; block_is_sound still counts the fault. Texts longer
  // than 1023 characters are cut.
  if (!report_sink) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  report_sink(text, report_user);
}

// Addresses appear in reports by their low 32 bits.
unsigned low_bits(const void *p) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
}

int32_t *words(void *block) {
  return static_cast<int32_t *>(block);
}
char *caller_area(void *block) {
  return static_cast<char *>(block) + 8;
}
// Undoes caller_area: the two front words occupy the 8 bytes below the caller's address.
void *block_of(const void *address) {
  return const_cast<char *>(static_cast<const char *>(address) - 8);
}
size_t rounded_length(size_t n) {
  return n & ~static_cast<size_t>(7);
}
// For n = 13 the rounded length is 8, so the end words sit at offsets 24 and 28 while the caller's
// bytes fill offsets 8 to 20.
int32_t *end_words(void *block, size_t n) {
  return reinterpret_cast<int32_t *>(static_cast<char *>(block) + rounded_length(n) + 16);
}

// Block number 4 with n = 13 gets -13 and -5 in front and -1 and -13 at the end. Adding 1 to the
// number before negating keeps the word nonzero for block 0.
void write_guards(void *block, size_t n, int number) {
  words(block)[0] = -static_cast<int32_t>(n);
  words(block)[1] = -(number + 1);
  end_words(block, n)[0] = kEndGuard;
  end_words(block, n)[1] = -static_cast<int32_t>(n);
}

void raise_peak() {
  if (table.live_count > 0 && table.live_bytes > table.peak) table.peak = table.live_bytes;
}

char *copy_text(const char *text) {
  if (!text) return nullptr;
  size_t bytes = std::strlen(text) + 1;
  auto *copy = static_cast<char *>(mem_heap()->alloc(bytes));
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

template <typename T>
bool resize_array(T **array, size_t count) {
  // The table's pointer is replaced only after a successful resize, so a refusal leaves the array
  // reachable through it.
  void *moved = mem_heap()->resize(*array, count * sizeof(T));
  if (!moved) return false;
  *array = static_cast<T *>(moved);
  return true;
}

bool set_up_table() {
  const MemHeap *heap = mem_heap();
  size_t n = kDbgmemInitialTableSize;
  // blocks and files must start as NULL: a NULL block marks a free number, and record_block frees
  // the old file text before it stores a new one. The other arrays are written before they are
  // read.
  table.blocks = static_cast<void **>(heap->alloc_zeroed(n, sizeof(void *)));
  table.files = static_cast<char **>(heap->alloc_zeroed(n, sizeof(char *)));
  table.sizes = static_cast<uint64_t *>(heap->alloc(n * sizeof(uint64_t)));
  table.lines = static_cast<int64_t *>(heap->alloc(n * sizeof(int64_t)));
  table.numbers = static_cast<int *>(heap->alloc(2 * n * sizeof(int)));
  if (table.blocks && table.files && table.sizes && table.lines && table.numbers) {
    table.size = kDbgmemInitialTableSize;
    return true;
  }
  // size is still 0 here, so the release skips the file texts and frees just the arrays that were
  // obtained.
  dbgmem_release();
  report("Cannot allocate memory for dbg\n");
  return false;
}

// Doubles every array. A refusal leaves the table usable at its old size: arrays already grown
// are merely larger than needed.
bool double_table() {
  // An empty table is first set up at 10000 entries and then doubled, so it leaves here with
  // 20000.
  if (table.size == 0 && !set_up_table()) return false;
  size_t old_size = table.size, new_size = 2 * old_size;
  bool grown = resize_array(&table.blocks, new_size) && resize_array(&table.files, new_size) &&
               resize_array(&table.sizes, new_size) && resize_array(&table.lines, new_size) &&
               resize_array(&table.numbers, 2 * new_size);
  if (!grown) {
    report("Cannot allocate memory for dbg\n");
    return false;
  }
  // The resize leaves the new half undefined, and record_block would pass a stray file pointer to
  // free.
  std::memset(table.blocks + old_size, 0, old_size * sizeof(void *));
  std::memset(table.files + old_size, 0, old_size * sizeof(char *));
  // The free stack follows the doubled live list.
  std::memmove(table.numbers + new_size, table.numbers + old_size,
               static_cast<size_t>(table.free_depth) * sizeof(int));
  // Stored last: until the free stack has moved, its entries are still found from the old size.
  table.size = static_cast<int>(new_size);
  return true;
}

// A number for a new block, growing the table when every number is in use; -1 on failure.
int take_number() {
  // Released numbers are reused first, the latest one first. A fresh number is drawn only when the
  // stack is empty, so the table grows only when every number is live.
  if (table.free_depth > 0) return table.numbers[table.size + --table.free_depth];
  if (table.next_fresh >= table.size && !double_table()) return -1;
  return table.next_fresh++;
}

void push_free_number(int number) {
  table.numbers[table.size + table.free_depth++] = number;
}

void record_block(int number, void *block, size_t n, const char *file, int line) {
  // For a new block this entry is NULL; for a resized one it holds the text of the earlier call
  // site.
  std::free(table.files[number]);
  table.blocks[number] = block;
  table.sizes[number] = n;
  table.lines[number] = line;
  table.files[number] = copy_text(file);
}

// Registers a freshly allocated block of n bytes; returns the caller's address or NULL.
void *register_block(void *block, size_t n, const char *file, int line) {
  // The number is taken before the block is written or counted, so on failure freeing the block is
  // all there is to undo.
  int number = take_number();
  if (number < 0) {
    std::free(block);
    return nullptr;
  }
  table.numbers[table.live_count++] = number;
  record_block(number, block, n, file, line);
  write_guards(block, n, number);
  table.live_bytes += static_cast<uint32_t>(n);
  raise_peak();
  return caller_area(block);
}

void *new_block(size_t n, bool zeroed, const char *file, int line) {
  if (n == 0 || n > kLargestRequest) return nullptr;
  size_t bytes = rounded_length(n) + kGuardBytes;
  // The zeroed request covers the guard area too; register_block writes the guards afterwards.
  void *block = zeroed ? mem_heap()->alloc_zeroed(1, bytes) : mem_heap()->alloc(bytes);
  if (!block) return nullptr;
  return register_block(block, n, file, line);
}

void report_call_site(const char *context, const char *where) {
  report("\n Function call:%s ", context);
  if (where) report("\n Where:%s ", where);
}

void report_recorded_site(int number) {
  if (table.files[number]) report("\n srcfile=%s ", table.files[number]);
  report("\n lineno=%u ", static_cast<unsigned>(table.lines[number]));
}

bool front_is_sound(void *block, const char *context, const char *where) {
  int32_t size = -words(block)[0];
  // Reverses write_guards: a stored -5 gives 4. A word overwritten with 0 gives -1, which the
  // range check rejects before the table is indexed.
  int number = -words(block)[1] - 1;
  bool in_range = number >= 0 && number < table.size;
  // Comparing the table's block start with this address rejects a pointer whose words merely look
  // plausible. The size is only tested for its sign here; end_is_sound compares its value.
  if (size > 0 && in_range && table.blocks[number] == block) return true;
  report_call_site(context, where);
  if (in_range) {
    report("\n MEM FAULT overwritten guard num=%d maxblock=%u size=%d %u %u", number,
           static_cast<unsigned>(table.size), size, low_bits(block),
           low_bits(table.blocks[number]));
    report_recorded_site(number);
  } else {
    report("\n MEM FAULT overwritten guard num=%d maxblock=%u size=%d %u ", number,
           static_cast<unsigned>(table.size), size, low_bits(block));
  }
  return false;
}

// Call it only after front_is_sound has passed, because the number read from the block indexes
// sizes without a check.
bool end_is_sound(void *block, const char *context, const char *where) {
  int32_t size = -words(block)[0];
  int number = -words(block)[1] - 1;
  // The end words are read where the recorded size puts them: a front size that was overwritten
  // must not send the check outside the block.
  const int32_t *end = end_words(block, table.sizes[number]);
  auto stored = static_cast<uint32_t>(table.sizes[number]);
  // Front size, end size and table size must all agree. If a 24-byte block's front word becomes
  // -16, the end word still holds -24 and the fault shows.
  if (end[0] == kEndGuard && end[1] == -size && static_cast<uint32_t>(size) == stored) return true;
  report_call_site(context, where);
  report("\n MEM FAULT overwritten end guard num=%d maxblock=%u size=%u stored_size=%u", number,
         static_cast<unsigned>(table.size), static_cast<unsigned>(size), stored);
  report("\n end_num=%d end_size=%d", end[0], end[1]);
  report_recorded_site(number);
  return false;
}

// Checks both guards of a block; a fault is reported and counted.
bool block_is_sound(void *block, const char *context, const char *where = nullptr) {
  if (front_is_sound(block, context, where) && end_is_sound(block, context, where)) return true;
  // Counts failed checks, not damaged blocks: a block that stays damaged adds one at each scan.
  ++table.faults;
  return false;
}

// Unregisters and frees a block that passed its check.
void release_block(void *block, const void *address) {
  // Read before the block is freed, since the number is stored inside it.
  int number = -words(block)[1] - 1;
  int i = 0;
  while (i < table.live_count && table.numbers[i] != number) ++i;
  if (i == table.live_count) {
    report("\n Function call:%s ", "free");
    report("\n MEM FAULT ptr=%u not found in list num=%d", low_bits(address), number);
  } else {
    // The last entry fills the gap, so the live list does not keep allocation order: releasing A
    // from A, B, C leaves C, B.
    table.numbers[i] = table.numbers[--table.live_count];
    table.live_bytes -= static_cast<uint32_t>(table.sizes[number]);
  }
  push_free_number(number);
  std::free(block);
  std::free(table.files[number]);
  table.files[number] = nullptr;
  table.blocks[number] = nullptr;
}

void free_checked(void *address, const char *file, int line) {
  void *block = block_of(address);
  char context[512];
  std::snprintf(context, sizeof context, "free in file=%s line=%u", file ? file : "",
                static_cast<unsigned>(line));
  if (block_is_sound(block, context)) release_block(block, address);
}

void *resize_registered(void *block, size_t n, const char *file, int line) {
  // Read before the resize, which may move the block. The block keeps its number and its place in
  // the live list.
  int number = -words(block)[1] - 1;
  if (n > kLargestRequest) return nullptr;
  void *moved = mem_heap()->resize(block, rounded_length(n) + kGuardBytes);
  if (!moved) return nullptr;
  // Must run before record_block overwrites the old size. Shrinking from 100 to 40 adds 2^32 - 60,
  // which wraps to subtracting 60.
  table.live_bytes += static_cast<uint32_t>(n) - static_cast<uint32_t>(table.sizes[number]);
  record_block(number, moved, n, file, line);
  // The end words belong at a new offset once the length changes, and both sizes must match the
  // new n.
  write_guards(moved, n, number);
  raise_peak();
  return caller_area(moved);
}

}  // namespace

void dbgmem_set_report_sink(DbgmemReportSink sink, void *user) {
  report_sink = sink;
  report_user = user;
}

int dbgmem_fault_count() {
  return table.faults;
}

int dbgmem_init() {
  if (table.size > 0) return table.size;
  return set_up_table() ? 0 : ZKERR_OUT_OF_MEMORY;
}

void *dbgmem_malloc(size_t n, const char *file, int line) {
  return new_block(n, false, file, line);
}

void *dbgmem_calloc(size_t count, size_t size, const char *file, int line) {
  size_t n = 0;
  // A wrapped product could pass for a small request: with 64-bit sizes, (2^62 + 2) * 4 comes out
  // as 8.
  if (__builtin_mul_overflow(count, size, &n)) return nullptr;
  return new_block(n, true, file, line);
}

void *dbgmem_realloc(void *address, size_t n, const char *file, int line) {
  if (!address) return dbgmem_malloc(n, file, line);
  void *block = block_of(address);
  if (!block_is_sound(block, "realloc")) return nullptr;
  if (n == 0) {
    // Checks the block a second time, but a damaged one has already returned above, so no fault is
    // counted twice.
    free_checked(address, file, line);
    return nullptr;
  }
  return resize_registered(block, n, file, line);
}

void dbgmem_free(void *address, const char *file, int line) {
  if (address) free_checked(address, file, line);
}

void dbgmem_scan(const char *where) {
  for (int i = 0; i < table.live_count; ++i) {
    void *block = table.blocks[table.numbers[i]];
    if (!block)
      report("\n SCAN MEM NULL POINTER in list \n");
    else
      block_is_sound(block, "scan mem", where);
  }
}

void dbgmem_leak_check() {
  for (int i = 0; i < table.live_count; ++i) {
    int number = table.numbers[i];
    void *block = table.blocks[number];
    if (!block) {
      report("\n NULL pointer in MEM list");
      continue;
    }
    block_is_sound(block, "LeakCheck");
    // Size and call site come from the table, so a block with overwritten guards is still listed.
    // The pointer printed is the block start, 8 below the caller's address.
    report("Leaked %d bytes in pointer %p from %s::%d\n", static_cast<int>(table.sizes[number]),
           block, table.files[number] ? table.files[number] : "(null)",
           static_cast<int>(table.lines[number]));
  }
}

uint32_t dbgmem_peak() {
  raise_peak();
  return table.peak;
}

// Reads the guard word unchecked, so the address must belong to a live block. The first block
// registered also has number 0.
int dbgmem_block_number(const void *address) {
  if (table.live_count == 0) return 0;
  return -words(block_of(address))[1] - 1;
}

void dbgmem_print_block(const void * /*unused*/, int i) {
  // i is a position in the live list, not a block number, and a release can put another block
  // there.
  if (table.live_count == 0 || i < 0 || i >= table.live_count) return;
  int number = table.numbers[i];
  void *block = table.blocks[number];
  if (!block) return;
  // The file's last component: after the last backslash, or on this platform the last slash.
  const char *file = table.files[number];
  const char *tail = file ? std::strrchr(file, '\\') : nullptr;
  if (file && !tail) tail = std::strrchr(file, '/');
  report("block=%d (0x%x), bytes=%d, lineno=%d, srcfile=%s, ibuf[0]=%d, ibuf[1]=%d\n", number,
         low_bits(block), static_cast<int>(table.sizes[number]),
         static_cast<int>(table.lines[number]), tail ? tail : "(null)", words(block)[0],
         words(block)[1]);
}

// The one path that can double the table while the free stack holds entries; take_number grows it
// only when the stack is empty.
void dbgmem_grow() {
  double_table();
}

// Live blocks are not freed, only forgotten: while the table is empty, checking one finds its
// number out of range and reports a fault.
int dbgmem_release() {
  for (int number = 0; table.files && number < table.size; ++number) std::free(table.files[number]);
  std::free(table.blocks);
  std::free(table.sizes);
  std::free(table.lines);
  std::free(table.files);
  std::free(table.numbers);
  table = BlockTable{};
  return 0;
}

int dbgmem_table_size() {
  return table.size;
}
int dbgmem_live_count() {
  return table.live_count;
}
