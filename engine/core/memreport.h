// Reports on the work memory: the MEM command's usage report and a diagnostic block listing.
#ifndef ENGINE_CORE_MEMREPORT_H
#define ENGINE_CORE_MEMREPORT_H

#include "engine/core/tpotype.h"

// Writes the memory report (sizes, handles, moves, fragmentation) to OUTUNIT.
void MEMRPT(TPOTYPE *tpo);
// Writes one line per block in address order (" BLOCK: n SIZE: words") to OUTUNIT and flushes
// the host's output.
void BLKDUMP(TPOTYPE *tpo);

#endif
