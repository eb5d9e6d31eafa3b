// The work memory: one large array of 4-byte words (WORKAREA) in numbered blocks, mapped by the
// block table BLK of the state record. Engine code keeps block numbers, never addresses: blocks
// move when they grow and when the memory is compacted, so a block's address is read again
// after every call that may allocate. The small get/put helpers at the end do exactly that.
//
// SETBLK statuses: 0 granted, 1 only part granted, 2 out of memory, 3 no free block number,
// 4 a bad block number or type code (a programming error; nothing changes).
#ifndef ENGINE_CORE_WORKMEM_H
#define ENGINE_CORE_WORKMEM_H

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/tpotype.h"

// Type codes of SETBLK and SETHEAP, and their element sizes in bytes (ELEMSIZE).
enum BlockType : int32_t {
  kTypeChar = 1,    // characters
  kTypeInt = 2,     // 32-bit integers, the word type
  kTypeShort = 3,   // 2-byte elements
  kTypeWord4 = 4,   // 4-byte elements
  kTypeWord4b = 5,  // 4-byte elements
  kTypeDouble = 6,  // doubles
  kTypeName = 7,    // 8-byte units (a 64-character name is 8 units)
  kTypeWord8 = 8,   // 8-byte elements
};
inline constexpr int32_t ELEMSIZE[1 + 8] = {0, 1, 4, 2, 4, 4, 8, 8, 8};

enum SetblkStatus : int32_t {
  kBlkGranted = 0,
  kBlkPart = 1,
  kBlkNoMemory = 2,
  kBlkNoNumber = 3,
  kBlkBadCall = 4,
};

// Allocates (*blk 0), resizes (*blk > 0) or releases (*count < 1) a block of *count elements of
// the type. On status 0 or 1 *count holds the granted count, rounded up to whole 8-byte units,
// and a new block's number is in *blk. On status 2 or 3 nothing changes (*blk of a new request
// stays 0; a resize's *count holds the rounded request).
TPO_EXPORT void SETBLK(const int32_t *type, int32_t *count, WORKAREA *work, TPOTYPE *tpo,
                       int32_t *blk, int32_t *status);
// Builds an empty block table for a work memory of MEMTOTAL words (stored by the caller, e.g.
// through TARPHEAPSZ) and forgets every block of the model.
TPO_EXPORT void INTMEM(WORKAREA *work, TPOTYPE *tpo);
// Sets MEMTOTAL for a work memory of the given size in bytes.
TPO_EXPORT void TARPHEAPSZ(TPOTYPE *tpo, const int64_t *bytes);

// Slides all blocks down to close the gaps (nothing when COMPACTED is 1).
void COMPACT(WORKAREA *work, TPOTYPE *tpo);
// Copies n words in ascending order from word src to word dst (one-based, dst below src).
void WCOPYFWD(WORKAREA *work, const int64_t *dst_start, const int64_t *src_start, const int64_t *n);
// Copies n words in descending order so that the last word of the source (src_end) lands on
// dst_end (dst above src).
void WCOPYBWD(WORKAREA *work, const int64_t *dst_end, const int64_t *src_end, const int64_t *n);
// Allocates (*address null) or resizes a heap array of *count elements of the type; the count
// is rounded up to a multiple of 32 (at least 8 bytes are allocated). Status 0 with the rounded
// count, or 1 with count 0 and the old array intact.
void SETHEAP(const int32_t *type, int32_t *count, void **address, int32_t *status);
// Frees a heap array and sets its address to null.
void RLSHEAP(void **address);
// Doubles a capacity, capped at MAXINT.
void GROWSZ(int32_t *capacity);
// -1 when both numbers are non-zero and the blocks have the same length and words, else 0.
int32_t BLKSAME(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *a, const int32_t *b);

// One-based element access on an array (a block's first word) or, for the P variants, on the
// heap array whose address the variable holds. Bits are copied, nothing is checked.
int32_t GETI1(const void *array, const int32_t *index);
void PUTI1(void *array, const int32_t *index, const int32_t *value);
double GETD1(const void *array, const int32_t *index);
void PUTD1(void *array, const int32_t *index, const double *value);
char GETC1(const void *array, const int32_t *index);
void PUTC1(void *array, const int32_t *index, const char *value);
int32_t GETIP1(void *const *array, const int32_t *index);
void PUTIP1(void *const *array, const int32_t *index, const int32_t *value);
double GETDP1(void *const *array, const int32_t *index);
void PUTDP1(void *const *array, const int32_t *index, const double *value);
char GETCP1(void *const *array, const int32_t *index);
void PUTCP1(void *const *array, const int32_t *index, const char *value);

// Helpers for engine code: element i (one-based) of block blk, read through the block's current
// start. Doubles sit in two words, characters in bytes.
inline bool isLiveBlock(const TPOTYPE *tpo, int32_t blk) {
  return blk >= 1 && blk <= kSlotMax && tpo->BLK.BLKSTART[blk] > 0;
}
inline int64_t blkWords(const TPOTYPE *tpo, int32_t blk) {
  return tpo->BLK.BLKLEN[blk];
}
inline char *blkBytes(WORKAREA *work, const TPOTYPE *tpo, int32_t blk) {
  return reinterpret_cast<char *>(work + (tpo->BLK.BLKSTART[blk] - 1));
}
inline const char *blkBytes(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk) {
  return reinterpret_cast<const char *>(work + (tpo->BLK.BLKSTART[blk] - 1));
}
inline int32_t getBlkInt(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int64_t i) {
  return work[tpo->BLK.BLKSTART[blk] - 1 + (i - 1)];
}
inline void putBlkInt(WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int64_t i, int32_t v) {
  work[tpo->BLK.BLKSTART[blk] - 1 + (i - 1)] = v;
}
inline double getBlkDbl(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int64_t i) {
  double v;
  std::memcpy(&v, blkBytes(work, tpo, blk) + 8 * (i - 1), sizeof v);
  return v;
}
inline void putBlkDbl(WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int64_t i, double v) {
  std::memcpy(blkBytes(work, tpo, blk) + 8 * (i - 1), &v, sizeof v);
}
inline char getBlkChar(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int64_t i) {
  return blkBytes(work, tpo, blk)[i - 1];
}
inline void putBlkChar(WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int64_t i, char v) {
  blkBytes(work, tpo, blk)[i - 1] = v;
}

// Up to count characters of block blk from character start on (one-based), as many as the block
// holds; an empty text for a block that is not live or a start below 1.
inline std::string blockText(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int32_t start,
                             int64_t count) {
  if (!isLiveBlock(tpo, blk) || start < 1) return {};
  const int64_t available = blkWords(tpo, blk) * 4 - (start - 1);
  const int64_t n = count < available ? count : available;
  if (n <= 0) return {};
  return std::string(blkBytes(work, tpo, blk) + (start - 1), static_cast<size_t>(n));
}

// Convenience forms of SETBLK and RLSBLK for engine code with plain values.
inline int32_t setBlock(WORKAREA *work, TPOTYPE *tpo, int32_t type, int32_t count, int32_t *blk) {
  int32_t status = 0;
  SETBLK(&type, &count, work, tpo, blk, &status);
  return status;
}

#endif
