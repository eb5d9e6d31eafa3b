// Shortening a packing row R with an equation E of the same kind (mippresolve/mip_gub_rows.h): the
// literals of E sum to exactly 1, so the literals R shares with E can be replaced by 1 minus the
// sum of E's other literals. R becomes R - E in the rows' orientations: R's own literals, minus
// the literals of E that R lacks, at most 0. The clique builder calls it once it has matched R,
// the row that shares the most literals with E, against E.
//
// The caller's marks: every column of R it matched with E carries the mark value e, columns other
// rows matched carry other positive values. The routine reads E's literals outside R from its
// live entries that do not carry e, whatever their mark, so that R - E is written whole.
#ifndef PRESOLVE_MIP_CLIQUE_SUBSTITUTION_H
#define PRESOLVE_MIP_CLIQUE_SUBSTITUTION_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

struct MipEqualityClique {
  int e_row = -1;                 // the equation E
  int r_row = -1;                 // the packing row R
  int shared = 0;                 // a: E's literals that R holds with the same sign
  int live = 0;                   // f: E's live entries
  int count = 0;                  // E's stored entries...
  const int *cols = nullptr;      // ...their columns
  const double *coefs = nullptr;  // ...and coefficients in the row-wise copy
  const int *signs = nullptr;     // per stored position of E: the sign of its literal in R
  int *marks = nullptr;           // per column, zero on return for R's and E's columns
  int mark = 0;                   // e
  int *candidate_rows = nullptr;  // the caller's candidate-to-row map (unless direct)
  int candidate = -1;             // R's candidate id
  int direct = 0;                 // candidates are rows: no map
  int *work = nullptr;            // room for E's stored positions
  int row_only = 0;               // only the row-wise copy is rewritten
};

// What the call found.
struct MipEqualityCliqueOutcome {
  int matched = 0;    // the pattern holds
  int rewritten = 0;  // R was rewritten
  int code = 0;       // 3 when it was
};

// The row class and the code a rewritten row gets.
constexpr int kSubstitutedCliqueCode = 3;

// Looks for the pattern and rewrites R when it holds with exactly one literal of E outside R
// (any number in row-only mode), R stores at most a + 1 entries and the column-wise copy has room
// for the new entry. A rewritten R gets class 25 and is flagged stale; its entries stay ordered by
// column. Nothing is tried unless E is an equation with few literals outside R (f - a below
// max(2, a / 2)), stored entries and a > 2.
void mipgub_substitute_equality_clique(MipPresolveContext *ctx, PresolveCounters *counters,
                                       const MipEqualityClique &in, MipEqualityCliqueOutcome *out);

#endif
