// Block transposition: a matrix of r rows and c columns stored row after row in a work-memory
// block is turned into the same matrix stored column after column, in a new block that takes the
// old one's place. The output routines use it to deal values to ranges or pointers: the values
// of one object (or one range) then lie together.
#ifndef ENGINE_DATALINKS_BLOCK_TRANSPOSE_H
#define ENGINE_DATALINKS_BLOCK_TRANSPOSE_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Each routine transposes the *rows x *columns elements of block *blk: element k = (i - 1) * c +
// j + 1 of the old block (row i, column j + 1, both one-based in the row-wise order) goes to
// position i + j * r of a new block; the old block is released and *blk names the new one,
// *status 0. When the new block cannot be had, *status is 1 and *blk is kept as it was. With
// one row or one column (or fewer) nothing is done and *status is left alone.
// TRNSPD: doubles (values).
void TRNSPD(WORKAREA *work, TPOTYPE *tpo, int32_t *blk, const int32_t *rows, const int32_t *columns,
            int32_t *status);
// TRNSPA: 8-byte entries (value addresses).
void TRNSPA(WORKAREA *work, TPOTYPE *tpo, int32_t *blk, const int32_t *rows, const int32_t *columns,
            int32_t *status);
// TRNSPI: 32-bit integers (item kinds).
void TRNSPI(WORKAREA *work, TPOTYPE *tpo, int32_t *blk, const int32_t *rows, const int32_t *columns,
            int32_t *status);

#endif
