// The cuts of one tableau row. The tableau cut driver (tableau_cuts.h) hands over the multipliers
// of a row of the basis inverse (tableau_row_multipliers.h); combined with their model rows and
// pool cuts they give the tableau row of the basic column, written over the columns and the row
// slacks (entry n + r: the slack b_r - a_r x of model row r, or of pool cut r - m). Gomory cuts
// come first from two roundings of the multipliers, when every row has an integer slack; the
// combined row then goes to the cuts of combined_row_cuts.h. Nothing here allocates: the areas
// of the call record are the caller's.
#ifndef MIP_TABLEAU_ROW_CUTS_H
#define MIP_TABLEAU_ROW_CUTS_H

#include <cstdint>

#include "mip/context/cut_contract.h"

struct CutStatistics;
struct MipBnbContext;
struct SeparationWorkspace;

// Results of the tableau row routines.
constexpr int kTableauNoRoom = -2;      // the work areas are too small: the driver stops
constexpr int kTableauInfeasible = -1;  // the node has no integer point
constexpr int kTableauNothing = 0;
constexpr int kTableauCutAdded = 1;  // a cut went to the pool, or a Gomory cut is held
constexpr int kTableauTaken = 2;     // a cut or bound was taken directly

// A stretch of the caller's work areas.
struct TableauArea {
  int *ints = nullptr;
  int int_room = 0;
  double *doubles = nullptr;
  int double_room = 0;
};

// What the routines of one tableau row share: the driver's state for the candidate column and
// the work areas. x and lower are written during a call (reflected columns) and hold their
// values again on return.
struct TableauRowCall {
  MipBnbContext *ctx = nullptr;
  SeparationWorkspace *ws = nullptr;
  double *x = nullptr;                                     // the relaxation's point by column
  double *lower = nullptr;                                 // ws->lower, the current lower bounds
  const int *col_status = nullptr, *row_status = nullptr;  // basis statuses, >= 0 basic
  int *marks = nullptr;                                    // n ints, zero on entry and on return
  int *ints = nullptr;                                     // int work area
  int int_room = 0;
  double *doubles = nullptr;  // double work area
  int double_room = 0;
  double min_violation = 0;
  int *cut_count = nullptr;  // the round's cuts, raised by divbandb_add_cut
  int pool_limit = 0;
  CutStatistics *stats = nullptr;
  // The driver's held cut (its arrays hold n + m + S entries) and the round's scratch record
  // (the same room); the scratch record's bound list gathers the bounds the rows prove.
  CutCandidate *held = nullptr;
  CutCandidate *scratch = nullptr;
  double violation_sum = 0;  // over the cuts added to the pool
  int64_t nonzero_sum = 0;
  int column = -1;     // the candidate column G
  int tried = 0;       // candidates whose call returned 1 so far
  int level_bits = 0;  // the cut-level bits of the round
  int attempt = 0;     // 0 the plain combination, 1 the selective one
};

// A combined row: entries (columns ascending, then slacks), coefficients and right-hand side, and
// the total length of the rows combined.
struct TableauRow {
  double rhs = 0;
  int count = 0;
  int *idx = nullptr;
  double *coefs = nullptr;
  double density = 0;
};

// Combines the rows with their multipliers into *row (plainly for attempt 0, selectively for
// attempt 1; see below), in the call's work areas: sum_k coefs_k v_idx[k] = rhs, where v is a
// column or the raw slack b_r - a_r x of row r, holds at every point; for the multipliers of a
// basis inverse row it is the tableau row. Fixed columns leave their terms in the right-hand
// side. Returns the entry count, or kTableauNoRoom.
int divbandb_combine_tableau_row(TableauRowCall *call, int count, const int *rows,
                                 const double *multipliers, TableauRow *row);

// Combines the `count` rows (model row below m, pool cut r - m above) with their multipliers
// into the tableau row and derives cuts from it: attempt 0 combines every row and, when every
// row has an integer slack, tries the Gomory cuts first; attempt 1 takes only the rows that
// touch the candidate column, the short cuts and rows of large multipliers. Returns one of the
// kTableau codes.
int divbandb_tableau_row_cuts(TableauRowCall *call, int count, const int *rows,
                              const double *multipliers);

// The Gomory cuts of the rows: the multipliers rounded up and down to two greater-or-equal rows
// over the columns, each formed into a rounding cut, strengthened and added ("GMRY RU", "GMRY
// RD") or, when weak or when only the mixed-integer rounding of bit 0x4000 may add, offered to
// the held cut ("GMRY"). Leaves the plain combination of the rows over the columns in the
// scratch record (its slack entries aside). Returns kTableauTaken when a cut went to the pool,
// kTableauCutAdded when a strong cut was offered to the held cut, kTableauNoRoom when the areas
// are too small, else kTableauNothing.
int divbandb_gomory_cuts(TableauRowCall *call, int count, const int *rows,
                         const double *multipliers);

// The two variant multipliers of multiplier u on a row of direction `sense` (+1 <=, -1 >=, 0 an
// equation), rounding with tolerance t: u less its rounded-up and its rounded-down value, signed
// so that each variant combination of the rows is a >= row (an equation keeps u); a variant
// below zero_tol in magnitude becomes 0.
void divbandb_variant_multipliers(double u, int sense, double t, double zero_tol, double *alpha,
                                  double *beta);

// Raises the counter of the cut report that a tableau cut of this tag counts under; 0 for a
// tag without one.
int divbandb_count_tableau_cut(CutStatistics *stats, const char *tag);

#endif
