// The families of parallel work-memory blocks of the compiled model (tpo_model.h): sizing and
// growth of the per-variable and per-row families and of the set table, with the defaults that
// new entries receive; copying one block into another; and the release of the per-set blocks.
// Statuses are those of SETBLK; a routine that sets several blocks reports the worst of them,
// and raises a capacity only when every block was granted in full.
#ifndef ENGINE_CORE_MODEL_BLOCKS_H
#define ENGINE_CORE_MODEL_BLOCKS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Sets every block of the per-variable family to the given number of entries (0 releases
// them). The indexed blocks take part only while the executor's indexed data are in use, the
// stage words (default MAXINT, mark 0) only while the model has stochastic stages.
void VARBLK(WORKAREA *work, TPOTYPE *tpo, const int32_t *entries, int32_t *status);
// Grows the per-variable family by max(256, entries) entries with their defaults and keeps the
// top-kept variables at the top end. Status 0, or 2 when the memory ran out (capacity unchanged).
void VARSPC(WORKAREA *work, TPOTYPE *tpo, const int32_t *entries, int32_t *status);
// Sets every block of the per-row family to the given number of entries.
void ROWBLK(WORKAREA *work, TPOTYPE *tpo, const int32_t *entries, int32_t *status);
// Sets the per-row capacity to max(256, entries), never below the rows in use, and gives the
// new entries their defaults.
void ROWSPC(WORKAREA *work, TPOTYPE *tpo, const int32_t *entries, int32_t *status);
// Grows the set table by 32 entries.
void SETSPC(WORKAREA *work, TPOTYPE *tpo, int32_t *status);
// Copies block a into block b (new when *b is 0, else resized) with a's length. Status 0 (also
// when a is 0, which copies nothing), or 1 when b could not be allocated (b released, 0).
void CPYBLK(WORKAREA *work, TPOTYPE *tpo, const int32_t *a, int32_t *b, int32_t *status);
// Releases the sorted member index of every set (a positive SETDNS) and sets its SETDNS to 0.
void RLSBLKTAB(WORKAREA *work, TPOTYPE *tpo);

#endif
