// What the fixing heuristics read of the row structure: the orientation of the rows whose
// structure makes a fixing's consequence plain, the structure analysis's row list behind its
// full-integer rows, and the per-column mark array they borrow.
#ifndef MIP_FIXING_ROWS_H
#define MIP_FIXING_ROWS_H

#include <vector>

#include "mip/context/bnb_context.h"

// The orientation of a set-packing row (class 3: +1, class 15: -1), 0 for any other row.
inline int bnbheu_packing_sign(const BbLpData &lp, int r) {
  const auto cls = static_cast<unsigned char>(lp.row_class[r]);
  if (cls == kRowSetPacking) return 1;
  return cls == kRowSetPackingReversed ? -1 : 0;
}

// The orientation of a forcing row (class 6: -1 for a >= row, else +1; class 26: -1), 0 for any
// other row.
inline int bnbheu_forcing_sign(const BbLpData &lp, int r) {
  const auto cls = static_cast<unsigned char>(lp.row_class[r]);
  if (cls == kRowOddBinaryForcingReversed) return -1;
  if (cls != kRowOddBinaryForcing) return 0;
  return lp.row_sense[r] < 0 ? -1 : 1;
}

// Calls visit(row) for each row of the structure list behind its full-integer rows
// (full_rows false), or for each of those full-integer rows (full_rows true).
template <class Visit>
void bnbheu_for_each_listed_row(const MipBnbContext *ctx, bool full_rows, Visit visit) {
  const BnbBranchState &br = ctx->branch;
  const size_t first = full_rows ? 0 : static_cast<size_t>(br.special_rows_pack_first);
  const size_t end =
      full_rows ? static_cast<size_t>(br.special_rows_pack_first) : br.special_rows.size();
  for (size_t t = first; t < end && t < br.special_rows.size(); ++t) {
    const int r = br.special_rows[t];
    if (r >= 0 && r < ctx->lpdata.row_count) visit(r);
  }
}

// The per-column mark array, sized for every column; zero between uses.
inline std::vector<int> &bnbheu_column_marks(MipBnbContext *ctx) {
  std::vector<int> &marks = ctx->work.col_mark;
  if (static_cast<int>(marks.size()) < ctx->lpdata.col_count)
    marks.resize(ctx->lpdata.col_count, 0);
  return marks;
}

#endif
