// The search's own rows of the component statistics (MipFamily::kSearch): the relaxation
// solves, whoever asks for them (the tree, a separator or a heuristic through the view), timed
// once where every one of them passes, and the rest of the search, its tree and bookkeeping,
// which the search fills at its end with the wall time no other row holds, so that the rows of
// a solve add up to the search's time by construction.
#ifndef MIP_MIP_SEARCH_ROWS_H
#define MIP_MIP_SEARCH_ROWS_H

#include "mip/context/mip_components.h"

// The rows in table order.
enum class MipSearchRow {
  kRelaxation,
  kTree,
};

// The index of `row` for MipComponentCall and MipComponentStats::of.
constexpr int mip_search_row(MipSearchRow row) {
  return static_cast<int>(row);
}

// Declares the search's rows in `stats`.
void mip_search_rows_declare(MipComponentStats &stats);

// Gives the tree row one call and the part of `search_seconds`, the search's wall time, that
// the other rows of `stats` do not hold.
void mip_search_rows_close(MipComponentStats &stats, double search_seconds);

#endif
