// Block transposition (block_transpose.h).
#include "engine/datalinks/block_transpose.h"

#include <cstring>

#include "engine/core/workmem.h"

namespace {

void transpose(WORKAREA *work, TPOTYPE *tpo, int32_t type, size_t width, int32_t *blk,
               const int32_t *rows, const int32_t *columns, int32_t *status) {
  const int32_t r = *rows;
  const int32_t c = *columns;
  // A single row or column has the same layout either way, so the block and *status are left as
  // they are.
  if (r <= 1 || c <= 1) return;
  const int64_t total = int64_t{r} * c;
  int32_t fresh = 0;
  // A partial grant counts as failure too, and its block is released; after an outright refusal
  // fresh is 0 and RLSBLK does nothing. The source block keeps its number and contents.
  if (total > MAXINT ||
      setBlock(work, tpo, type, static_cast<int32_t>(total), &fresh) != kBlkGranted) {
    RLSBLK(tpo, &fresh);
    *status = 1;
    return;
  }
  // Both addresses are taken after setBlock, which may compact the memory and move the source.
  const char *from = blkBytes(work, tpo, *blk);
  char *to = blkBytes(work, tpo, fresh);
  int64_t k = 0;
  for (int64_t i = 0; i < r; ++i) {
    for (int64_t j = 0; j < c; ++j, ++k) {
      // With r = 2 and c = 3, source element k = 2 (i = 0, j = 2) lands at 0 + 2 * 2 = 4.
      std::memcpy(to + static_cast<size_t>(i + j * r) * width,
                  from + static_cast<size_t>(k) * width, width);
    }
  }
  // The caller's block number changes here, so a copy of the old number no longer names this data.
  RLSBLK(tpo, blk);
  *blk = fresh;
  *status = 0;
}

}  // namespace

void TRNSPD(WORKAREA *work, TPOTYPE *tpo, int32_t *blk, const int32_t *rows, const int32_t *columns,
            int32_t *status) {
  transpose(work, tpo, kTypeDouble, sizeof(double), blk, rows, columns, status);
}

void TRNSPA(WORKAREA *work, TPOTYPE *tpo, int32_t *blk, const int32_t *rows, const int32_t *columns,
            int32_t *status) {
  transpose(work, tpo, kTypeWord8, sizeof(int64_t), blk, rows, columns, status);
}

void TRNSPI(WORKAREA *work, TPOTYPE *tpo, int32_t *blk, const int32_t *rows, const int32_t *columns,
            int32_t *status) {
  transpose(work, tpo, kTypeInt, sizeof(int32_t), blk, rows, columns, status);
}
