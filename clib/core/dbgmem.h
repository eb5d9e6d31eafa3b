// The checking allocator: allocate, allocate zeroed, resize and free, each naming its call site.
// Every block carries guard words before and after the caller's bytes and is registered in one
// process-wide block table with its size and call site, so that an overwritten guard, a foreign
// pointer or a leak is reported with the place that allocated the block. A scan checks every
// live block at once, the leak check lists the live blocks, and a peak counter keeps the largest
// total of live bytes. It stands apart from the library's allocation routines (core/alloc.h)
// and draws from the same replaceable heap.
//
// Block layout for a request of n bytes, len = n rounded down to a multiple of 8, block of
// len + 40 bytes (32-bit words):
//   offset 0        front guard: -n
//   offset 4        block number, complemented: -(number + 1)
//   offset 8        the caller's n bytes (the caller gets this address)
//   offset len + 16 end guard: -1
//   offset len + 20 end size: -n
// The bytes between the caller's area and the end guard are unused, so a write just past the
// caller's area may go unnoticed; one that reaches the end guard is found by the next check.
//
// Reports are texts sent to a sink the host attaches (none by default). A guard fault never ends
// the process: it is reported, counted, and the block concerned is left as it is (a free does
// not release it, a resize returns NULL). Not thread-safe: one thread at a time.
#ifndef CORE_DBGMEM_H
#define CORE_DBGMEM_H

#include <cstddef>
#include <cstdint>

// Entries of a new block table; each growth doubles it.
constexpr int kDbgmemInitialTableSize = 10000;

// Receives each report text.
typedef void (*DbgmemReportSink)(const char *text, void *user);

// Sends later reports to `sink` (NULL drops them), with `user` passed back.
void dbgmem_set_report_sink(DbgmemReportSink sink, void *user);
// Guard faults found since the table was last released.
int dbgmem_fault_count();

// Sets the table up. Returns 0, the table size when it was set up already, or 2001 (reported as
// "Cannot allocate memory for dbg\n") when it cannot be allocated.
int dbgmem_init();
// A block of n bytes; NULL for n = 0, for n above 2^31 - 1, or when it cannot be allocated or
// registered (nothing is registered then).
void *dbgmem_malloc(size_t n, const char *file, int line);
// As dbgmem_malloc for count * size bytes, the whole block zeroed.
void *dbgmem_calloc(size_t count, size_t size, const char *file, int line);
// Resizes a block (NULL: as dbgmem_malloc; n = 0: frees it and returns NULL). Returns the new
// address, or NULL with the old block still registered and intact.
void *dbgmem_realloc(void *address, size_t n, const char *file, int line);
// Checks and frees a block; NULL does nothing.
void dbgmem_free(void *address, const char *file, int line);
// Checks every live block; `where` (or NULL) names the caller in fault reports.
void dbgmem_scan(const char *where);
// Checks every live block and reports each as a leak.
void dbgmem_leak_check();
// The largest total of live bytes seen (32-bit).
uint32_t dbgmem_peak();
// The number of the block at `address`; 0 when no block is live.
int dbgmem_block_number(const void *address);
// Reports entry i of the live list (the first argument is ignored).
void dbgmem_print_block(const void *unused, int i);
// Sets the table up if needed and doubles it.
void dbgmem_grow();
// Frees the table and zeroes every counter. Returns 0.
int dbgmem_release();

// The current table size (0 before set-up) and live block count.
int dbgmem_table_size();
int dbgmem_live_count();

#endif
