// The work-memory allocator: block table, first-fit allocation, growth in place, by moving
// into a gap or after compaction, release, compaction and heap arrays (see workmem.h).
//
// The table keeps every live block on one chain in address order between two sentinels, block
// 1 (start 1, length 0) and block 2 (start MEMTOTAL + 1, length 0); free block numbers form a
// second chain from SLOTHEAD. Lengths are whole 8-byte units (even numbers of words), so a double
// in a block is always 8-byte aligned relative to the work memory.
#include "engine/core/workmem.h"

#include <algorithm>
#include <cstring>

#include "engine/core/heap_alloc.h"
#include "engine/core/host_unit.h"
#include "engine/core/model_blocks.h"
#include "engine/core/model_release.h"

namespace {

constexpr int32_t kBottom = 1;  // bottom sentinel
constexpr int32_t kTop = 2;     // top sentinel

bool isTypeCode(int32_t type) {
  return type >= 1 && type <= 8;
}

// The count rounded up to whole 8-byte units and capped at MAXINT (itself whole units for every
// element size).
int64_t roundedCount(int64_t count, int32_t type) {
  int64_t unit = 8 / ELEMSIZE[type];
  int64_t rounded = (count + unit - 1) / unit * unit;
  return std::min<int64_t>(rounded, MAXINT);
}

int64_t wordsOf(int64_t count, int32_t type) {
  return count * ELEMSIZE[type] / 4;
}

void tellHost(const BLKTABLE &t) {
  STSMEM(&t.MEMFREE, &t.MEMTOTAL);
}

// Links block b into the address chain right after block lower.
void linkAfter(BLKTABLE &t, int32_t lower, int32_t b) {
  int32_t upper = t.BLKNEXT[lower];
  t.BLKNEXT[b] = upper;
  t.BLKPREV[b] = lower;
  t.BLKNEXT[lower] = b;
  if (upper != 0) t.BLKPREV[upper] = b;
}

void unlink(BLKTABLE &t, int32_t b) {
  int32_t prev = t.BLKPREV[b];
  int32_t next = t.BLKNEXT[b];
  if (prev != 0) {
    t.BLKNEXT[prev] = next;
  } else {
    t.BLKFIRST = next;
  }
  if (next != 0) t.BLKPREV[next] = prev;
}

int64_t endOf(const BLKTABLE &t, int32_t b) {
  return t.BLKSTART[b] + t.BLKLEN[b];
}

// First fit from the bottom: places block b of the given words in the first gap that holds it.
// While the memory is compacted the only gap lies above the last block, so the walk is skipped.
bool placeFirstFit(BLKTABLE &t, int32_t b, int64_t words) {
  int32_t from = (t.COMPACTED == 1) ? t.BLKPREV[kTop] : t.BLKFIRST;
  for (int32_t lower = from; lower != kTop && lower != 0; lower = t.BLKNEXT[lower]) {
    int32_t upper = t.BLKNEXT[lower];
    if (t.BLKSTART[upper] - endOf(t, lower) >= words) {
      t.BLKSTART[b] = endOf(t, lower);
      t.BLKLEN[b] = words;
      linkAfter(t, lower, b);
      t.MEMFREE -= words;
      return true;
    }
  }
  return false;
}

void takeFreeNumber(BLKTABLE &t, int32_t b) {
  t.SLOTHEAD = t.BLKNEXT[b];
  if (t.SLOTHEAD != 0) t.BLKPREV[t.SLOTHEAD] = 0;
  t.SLOTFREE -= 1;
  t.SLOTMIN = std::min(t.SLOTMIN, t.SLOTFREE);
}

// SETBLK for block number 0.
void NEWBLK(int32_t type, int32_t *count, WORKAREA *work, TPOTYPE *tpo, int32_t *blk,
            int32_t *status) {
  BLKTABLE &t = tpo->BLK;
  *blk = 0;
  if (t.MEMFREE < 2) {
    *status = kBlkNoMemory;
    return;
  }
  if (t.SLOTHEAD == 0) {
    *status = kBlkNoNumber;
    return;
  }
  int32_t b = t.SLOTHEAD;
  takeFreeNumber(t, b);
  int64_t n = roundedCount(*count, type);
  *status = (n < *count) ? kBlkPart : kBlkGranted;
  int64_t words = wordsOf(n, type);
  if (words > t.MEMFREE || !placeFirstFit(t, b, words)) {
    COMPACT(work, tpo);
    if (words > t.MEMFREE) {
      n = std::min<int64_t>(t.MEMFREE * 4 / 8 * 8 / ELEMSIZE[type], MAXINT);
      words = wordsOf(n, type);
      *status = kBlkPart;
    }
    placeFirstFit(t, b, words);
  }
  *count = static_cast<int32_t>(n);
  *blk = b;
  t.MEMMINFREE = std::min(t.MEMMINFREE, t.MEMFREE);
  tellHost(t);
}

// Grow by moving: the first gap from the top down that is strictly larger than the new length
// receives the block. Returns false when there is none.
bool growByMoving(WORKAREA *work, BLKTABLE &t, int32_t b, int64_t new_words) {
  for (int32_t upper = kTop; upper != kBottom; upper = t.BLKPREV[upper]) {
    int32_t lower = t.BLKPREV[upper];
    if (lower == 0) break;
    if (t.BLKSTART[upper] - endOf(t, lower) <= new_words) continue;
    int64_t dst = endOf(t, lower);
    int64_t src = t.BLKSTART[b];
    int64_t old_words = t.BLKLEN[b];
    WCOPYFWD(work, &dst, &src, &old_words);
    t.BLKSTART[b] = dst;
    if (upper != b) {
      unlink(t, b);
      linkAfter(t, lower, b);
    }
    t.NMOVES += 1;
    t.MEMMOVED += old_words;
    t.MEMFREE -= new_words - old_words;
    t.BLKLEN[b] = new_words;
    t.COMPACTED = 0;
    return true;
  }
  return false;
}

// Grow after compaction: the blocks above move up by the growth (the memory stays compacted).
// Returns the status.
int32_t growAfterCompaction(WORKAREA *work, TPOTYPE *tpo, int32_t b, int64_t new_words,
                            int32_t type, int32_t *count) {
  BLKTABLE &t = tpo->BLK;
  COMPACT(work, tpo);
  if (t.MEMFREE == 0) return kBlkNoMemory;
  int64_t diff = new_words - t.BLKLEN[b];
  int64_t growth = std::min(diff, t.MEMFREE);
  int32_t status = kBlkGranted;
  int64_t length = t.BLKLEN[b] + growth;
  if (growth < diff) {
    status = kBlkPart;
    *count = static_cast<int32_t>(std::min<int64_t>(length * 4 / ELEMSIZE[type], MAXINT));
  }
  int32_t next = t.BLKNEXT[b];
  if (next != kTop) {
    int32_t last = t.BLKPREV[kTop];
    int64_t words = endOf(t, last) - t.BLKSTART[next];
    int64_t src_end = endOf(t, last) - 1;
    int64_t dst_end = src_end + growth;
    WCOPYBWD(work, &dst_end, &src_end, &words);
    t.MEMMOVED += words;
    for (int32_t k = next; k != kTop; k = t.BLKNEXT[k]) {
      t.BLKSTART[k] += growth;
      t.NMOVES += 1;
    }
  }
  t.BLKLEN[b] = length;
  t.MEMFREE -= growth;
  return status;
}

void resizeBlock(int32_t type, int32_t *count, WORKAREA *work, TPOTYPE *tpo, int32_t b,
                 int32_t *status) {
  BLKTABLE &t = tpo->BLK;
  int64_t n = roundedCount(*count, type);
  int32_t capped = (n < *count) ? kBlkPart : kBlkGranted;
  *count = static_cast<int32_t>(n);
  int64_t new_words = wordsOf(n, type);
  int64_t diff = new_words - t.BLKLEN[b];
  *status = capped;
  if (diff == 0) return;
  if (diff < 0) {
    t.BLKLEN[b] = new_words;
    t.MEMFREE -= diff;
    if (t.BLKNEXT[b] != kTop) t.COMPACTED = 0;
  } else if (t.BLKSTART[t.BLKNEXT[b]] - t.BLKSTART[b] >= new_words) {
    t.BLKLEN[b] = new_words;
    t.MEMFREE -= diff;
  } else if (!growByMoving(work, t, b, new_words)) {
    int32_t grown = growAfterCompaction(work, tpo, b, new_words, type, count);
    if (grown == kBlkNoMemory) {
      *status = kBlkNoMemory;
      return;
    }
    *status = std::max(*status, grown);
  }
  t.MEMMINFREE = std::min(t.MEMMINFREE, t.MEMFREE);
  tellHost(t);
}

// A block number that the caller may resize or release: a live block other than the sentinels.
bool isCallerBlock(const TPOTYPE *tpo, int32_t blk) {
  return blk > kTop && blk <= tpo->BLK.SLOTMAX && blk <= kSlotMax && tpo->BLK.BLKSTART[blk] > 0;
}

}  // namespace

void SETBLK(const int32_t *type, int32_t *count, WORKAREA *work, TPOTYPE *tpo, int32_t *blk,
            int32_t *status) {
  *status = kBlkGranted;
  if (*count < 1) {
    RLSBLK(tpo, blk);
    return;
  }
  if (!isTypeCode(*type)) {
    *status = kBlkBadCall;
    return;
  }
  if (*blk == 0) {
    NEWBLK(*type, count, work, tpo, blk, status);
  } else if (isCallerBlock(tpo, *blk)) {
    resizeBlock(*type, count, work, tpo, *blk, status);
  } else {
    // A number that names no live block is a programming error of the caller; nothing changes.
    *status = kBlkBadCall;
  }
}

void RLSBLK(TPOTYPE *tpo, int32_t *blk) {
  if (*blk < 1) return;
  if (!isCallerBlock(tpo, *blk)) {
    // Releasing a free number or a sentinel would break the chains; the caller's field is
    // cleared so that it names no block.
    *blk = 0;
    return;
  }
  BLKTABLE &t = tpo->BLK;
  int32_t b = *blk;
  if (!(t.COMPACTED == 1 && t.BLKNEXT[b] == kTop)) t.COMPACTED = 0;
  t.MEMFREE += t.BLKLEN[b];
  t.BLKLEN[b] = 0;
  t.BLKSTART[b] = 0;
  unlink(t, b);
  t.BLKNEXT[b] = t.SLOTHEAD;
  t.BLKPREV[b] = 0;
  if (t.SLOTHEAD != 0) t.BLKPREV[t.SLOTHEAD] = b;
  t.SLOTHEAD = b;
  *blk = 0;
  t.SLOTFREE += 1;
  tellHost(t);
}

void INTMEM(WORKAREA *work, TPOTYPE *tpo) {
  RLSBLKTAB(work, tpo);
  BLKTABLE &t = tpo->BLK;
  t.SLOTMAX = std::clamp(t.SLOTMAX, kTop + 1, kSlotMax);
  t.MEMTOTAL = std::max<int64_t>(t.MEMTOTAL, 0) / 2 * 2;
  // Taken after the rounding, so that the peak usage of the report is never negative.
  t.MEMMINFREE = t.MEMTOTAL;
  t.BLKSTART[kBottom] = 1;
  t.BLKLEN[kBottom] = 0;
  t.BLKNEXT[kBottom] = kTop;
  t.BLKPREV[kBottom] = 0;
  t.BLKSTART[kTop] = t.MEMTOTAL + 1;
  t.BLKLEN[kTop] = 0;
  t.BLKNEXT[kTop] = 0;
  t.BLKPREV[kTop] = kBottom;
  t.BLKFIRST = kBottom;
  for (int32_t b = kTop + 1; b <= t.SLOTMAX; ++b) {
    t.BLKSTART[b] = 0;
    t.BLKLEN[b] = 0;
    t.BLKNEXT[b] = (b < t.SLOTMAX) ? b + 1 : 0;
    t.BLKPREV[b] = (b > kTop + 1) ? b - 1 : 0;
  }
  t.SLOTHEAD = kTop + 1;
  t.SLOTFREE = t.SLOTMAX - 2;
  t.SLOTMIN = t.SLOTFREE;
  t.MEMFREE = t.MEMTOTAL;
  t.MEMMOVED = 0;
  t.NMOVES = 0;
  t.NCOMPACT = 0;
  t.COMPACTED = 1;
  forgetModelBlocks(tpo);
}

void TARPHEAPSZ(TPOTYPE *tpo, const int64_t *bytes) {
  tpo->BLK.MEMTOTAL = std::max<int64_t>(*bytes, 0) / 8 * 8 / 4;
}

void GETBLKADDR(WORKAREA *work, TPOTYPE *tpo, const int32_t *blk, WORKAREA **address) {
  *address = isLiveBlock(tpo, *blk) ? work + (tpo->BLK.BLKSTART[*blk] - 1) : nullptr;
}

void COMPACT(WORKAREA *work, TPOTYPE *tpo) {
  BLKTABLE &t = tpo->BLK;
  if (t.COMPACTED == 1) return;
  t.NCOMPACT += 1;
  int64_t last_used = 0;
  for (int32_t b = t.BLKFIRST; b != kTop && b != 0; b = t.BLKNEXT[b]) {
    if (t.BLKLEN[b] > 0 && t.BLKSTART[b] != last_used + 1) {
      int64_t dst = last_used + 1;
      WCOPYFWD(work, &dst, &t.BLKSTART[b], &t.BLKLEN[b]);
      t.BLKSTART[b] = dst;
      t.MEMMOVED += t.BLKLEN[b];
      t.NMOVES += 1;
    }
    last_used += t.BLKLEN[b];
  }
  t.COMPACTED = 1;
}

void WCOPYFWD(WORKAREA *work, const int64_t *dst_start, const int64_t *src_start,
              const int64_t *n) {
  if (*n > 0) std::memmove(work + (*dst_start - 1), work + (*src_start - 1), *n * 4);
}

void WCOPYBWD(WORKAREA *work, const int64_t *dst_end, const int64_t *src_end, const int64_t *n) {
  if (*n > 0) std::memmove(work + (*dst_end - *n), work + (*src_end - *n), *n * 4);
}

void SETHEAP(const int32_t *type, int32_t *count, void **address, int32_t *status) {
  if (!isTypeCode(*type)) {
    *count = 0;
    *status = 1;
    return;
  }
  int64_t n = (std::max<int64_t>(*count, 0) + 31) / 32 * 32;
  int64_t bytes = std::max<int64_t>(n * ELEMSIZE[*type], 8);
  void *array = HEAPRESIZE(*address, static_cast<size_t>(bytes));
  if (array == nullptr) {
    *count = 0;
    *status = 1;
    return;
  }
  *address = array;
  *count = static_cast<int32_t>(std::min<int64_t>(n, MAXINT));
  *status = 0;
}

void RLSHEAP(void **address) {
  HEAPFREE(*address);
  *address = nullptr;
}

void GROWSZ(int32_t *capacity) {
  *capacity = (*capacity > MAXINT / 2) ? MAXINT : *capacity * 2;
}

int32_t BLKSAME(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *a, const int32_t *b) {
  if (*a == 0 || *b == 0 || !isLiveBlock(tpo, *a) || !isLiveBlock(tpo, *b)) return 0;
  int64_t len = tpo->BLK.BLKLEN[*a];
  if (len != tpo->BLK.BLKLEN[*b]) return 0;
  return std::memcmp(blkBytes(work, tpo, *a), blkBytes(work, tpo, *b), len * 4) == 0 ? -1 : 0;
}

int32_t GETI1(const void *array, const int32_t *index) {
  int32_t v;
  std::memcpy(&v, static_cast<const char *>(array) + 4 * (int64_t{*index} - 1), sizeof v);
  return v;
}
void PUTI1(void *array, const int32_t *index, const int32_t *value) {
  std::memcpy(static_cast<char *>(array) + 4 * (int64_t{*index} - 1), value, sizeof *value);
}
double GETD1(const void *array, const int32_t *index) {
  double v;
  std::memcpy(&v, static_cast<const char *>(array) + 8 * (int64_t{*index} - 1), sizeof v);
  return v;
}
void PUTD1(void *array, const int32_t *index, const double *value) {
  std::memcpy(static_cast<char *>(array) + 8 * (int64_t{*index} - 1), value, sizeof *value);
}
char GETC1(const void *array, const int32_t *index) {
  return static_cast<const char *>(array)[*index - 1];
}
void PUTC1(void *array, const int32_t *index, const char *value) {
  static_cast<char *>(array)[*index - 1] = *value;
}
int32_t GETIP1(void *const *array, const int32_t *index) {
  return GETI1(*array, index);
}
void PUTIP1(void *const *array, const int32_t *index, const int32_t *value) {
  PUTI1(*array, index, value);
}
double GETDP1(void *const *array, const int32_t *index) {
  return GETD1(*array, index);
}
void PUTDP1(void *const *array, const int32_t *index, const double *value) {
  PUTD1(*array, index, value);
}
char GETCP1(void *const *array, const int32_t *index) {
  return GETC1(*array, index);
}
void PUTCP1(void *const *array, const int32_t *index, const char *value) {
  PUTC1(*array, index, value);
}
