// The tableau cut driver: cuts from rows of the optimal simplex tableau of the current
// relaxation. For each promising basic column it takes the row of the basis inverse at the
// column's basis position (tableau_row_multipliers.h), hands the multipliers to the tableau row
// cuts (tableau_row_cuts.h), and keeps the work within limits on density and pool growth; one
// held cut is added at the end. The cut round loop calls it once per separation round.
#ifndef MIP_TABLEAU_CUTS_H
#define MIP_TABLEAU_CUTS_H

#include <cstdint>
#include <vector>

#include "mip/context/cut_contract.h"

struct CutStatistics;
struct CutWorkBuffer;
struct MipBnbContext;
struct MipView;
struct SeparationWorkspace;
struct SeparatorCall;

// A CutCandidate with arrays of its own that the driver grows.
struct TableauCutRecord {
  CutCandidate cut;
  std::vector<int32_t> cols;
  std::vector<double> coefs;
};

// The basis statuses of the factorized basis the tableau rows are read from: per column and per
// row (model rows, then the pool's cut rows) the basis position (0 or more, the positions of
// divbandb_tableau_row_multipliers), else a negative nonbasic code. Returns 0, or 2009 when the
// working model holds no factorized basis over its rows and the pool's cuts.
int divbandb_tableau_basis(MipBnbContext *ctx, int *col_status, int *row_status);

// The density gate of the driver's first step: at the root, the pool's counted cuts average
// more than 50 entries and hold more than 2/3 of the model's entries at set-up times the pool
// size factor. A call whose round mode is 0 or more then reads no tableau row.
bool divbandb_tableau_pool_too_dense(const MipBnbContext *ctx);

// Grows the record's arrays to at least `entries` (+1000 room when they must grow). Returns 0
// or 2001 (the record keeps its arrays).
int divbandb_grow_cut_record(TableauCutRecord *rec, int entries);

// What one call of the driver takes and gives back besides the context.
struct TableauCutsCall {
  SeparationWorkspace *ws = nullptr;
  int pool_limit = 0;               // the most cuts the pool may hold
  int pool_count_start = 0;         // pool cuts at the start of the round
  int *cut_count = nullptr;         // cuts added in this round (divbandb_add_cut raises it)
  CutWorkBuffer *buffer = nullptr;  // its first n ints are per-column marks
  double min_violation = 0;
  CutStatistics *stats = nullptr;
  int level_bits = 0;
  TableauCutRecord *scratch = nullptr;  // the round's scratch record; its bound list is kept
  int round_mode = 0;                   // the pool-density gate applies when it is 0 or more
  // In: the relaxation's basis is out of date (a fresh solve first); cleared by the call.
  int basis_out_of_date = 0;
  double resolve_seconds = 0;  // accumulated time of the driver's re-solves
  // Out: -1 the node has no integer point, else the outcome of the last candidate (0, 1, 2),
  // plus 1 when the held cut was added.
  int result = 0;
};

// A candidate column of the tableau rows with its score.
struct TableauCandidate {
  int column;
  double score;
};

// The candidates of the driver among the basic columns that are not fixed (and lie in the
// active block, when one is): integer columns, and continuous ones that take integer values,
// whose point is fractional by more than u = max(0.001, min(0.01, 100 inttol)), scored by the
// distance to the nearer integer; columns with a minimum level or a variable lower bound by the
// distance to 0 or that level, relative to it; continuous columns switched by a fractional
// binary by its distance. Sorted by score, the larger first, ties by column.
std::vector<TableauCandidate> divbandb_tableau_candidates(const MipBnbContext *ctx,
                                                          const SeparationWorkspace *ws,
                                                          const int *col_status, const double *x);

// Runs the driver. Returns 0 or an error: 2001 (a record could not grow), 2017 or 2023 (the
// time limit or a stop request seen between candidates or by a re-solve).
int divbandb_tableau_cuts(MipBnbContext *ctx, TableauCutsCall *call);

// The tableau cuts as a member of the separator family (separator_family.h) on call.tableau.
// Returns what divbandb_tableau_cuts returns.
int divbandb_tableau_run(const MipView &view, SeparatorCall &call);

#endif
