// The row variant separator: the row cut methods (row_cut_methods.h) on the forms of one row
// that substitute bounds for its columns, beside what the methods find on the row itself. A
// row whose continuous columns stand between their bounds often gives no rounding cut as it
// stands, while the same row with a column replaced by the variable upper bound through its
// binary, or by the bound it sits at, does. Each form is a valid row implied by the row and the
// current bounds, so its cuts are valid where those bounds hold. The cuts go to the caller's
// record, which keeps the best; nothing is added to the pool and nothing is allocated.
#ifndef MIP_ROW_VARIANT_CUTS_H
#define MIP_ROW_VARIANT_CUTS_H

#include "mip/context/cut_contract.h"

struct MipBnbContext;
struct SeparationWorkspace;
struct RowCutBuffers;

// The inputs of one call.
struct RowVariantCall {
  MipBnbContext *ctx = nullptr;
  SeparationWorkspace *ws = nullptr;  // its bounds and variable-bound links
  double *x = nullptr;                // the point by column (reflected columns during the call)
  double *lower = nullptr;            // ws->lower, the current lower bounds
  const double *slacks = nullptr;     // the rows' slack values, or null
  RowCutBuffers *buffers = nullptr;   // the methods' buffers
  int *cols = nullptr;                // room for the row: the form the methods get
  double *coefs = nullptr;            // the same
  int *positions = nullptr;           // one int per column, scratch of the substitutions
  int bits = 0;                       // the cut-level bits handed to the methods
  double min_score = 0;               // the least score of a cut the methods offer
  CutCandidate *record = nullptr;     // the best cut so far; kept unless a better one comes
};

// The methods on sum coefs_k v_idx[k] <= rhs (sense > 0) or >= rhs (sense < 0) over `count`
// entries (columns below n, slacks n + r), and with both_senses on the other reading too: per
// reading, the row itself unless skip_plain, the row with its variable upper bounds substituted,
// and the row with its tight bounds substituted in rounds 0 and 1. The inputs are not changed.
// Returns 1 when the record holds a cut whose score exceeds min_score, else -1.
int divbandb_row_variant_cuts(const RowVariantCall &call, int sense, int both_senses, int count,
                              const int *idx, const double *coefs, double rhs, int skip_plain);

#endif
