// A row of the MIP presolve's row-wise copy written anew in place, for the passes that replace a
// row's terms by fewer or merged ones and rebuild the column-wise copy from the rows afterwards
// (mippresl_compact_rows with its rebuild).
#ifndef PRESOLVE_MIP_ROW_REWRITE_H
#define PRESOLVE_MIP_ROW_REWRITE_H

#include <utility>
#include <vector>

#include "mipdata/bb_records.h"

// Writes `entries` (columns ascending, no more than row i's slots) as row i's entries and zeroes
// its other slots; the row is flagged stale and classed mixed until it is classified again, and
// loses its integral-coefficient mark when a coefficient is not whole. The caller keeps the
// columns' active-row counts and the nonzero counter.
void mippresl_rewrite_row(BbLpData *lp, int i, const std::vector<std::pair<int, double>> &entries);

#endif
