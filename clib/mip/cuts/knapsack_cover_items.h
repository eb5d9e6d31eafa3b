// The knapsack items of one row, as the knapsack cover separator (knapsack_cover_cuts.h) builds
// them and hands them to its cover extension and lifting (knapsack_cover_lifting.h) and to its
// weight, configuration and packing-row steps (knapsack_cover_variants.h): the items, where they
// live in the round's scratch, the tolerances and the quantities the separator computes once per
// row. Nothing here outlives one call of the separator on one row.
#ifndef MIP_KNAPSACK_COVER_ITEMS_H
#define MIP_KNAPSACK_COVER_ITEMS_H

#include <cstdint>

#include "mip/context/cut_work_buffer.h"
#include "zunka.h"

struct CutCandidate;
struct CutStatistics;
struct MipBnbContext;
struct SeparationWorkspace;
struct SolverModel;

// Every binary column of the row is an item: the row, times its sense sign, reads
// sum a_i y_i <= X over the items' 0/1 variables y_i (the column's x_j - l_j for code j, its
// complement 1 - (x_j - l_j) for code ~j), with every other entry moved into X. The fractional
// items come first; the items at one and at zero (the tail) follow them.
struct KnapsackItems {
  int count = 0;                   // items
  int front = 0;                   // items [0, front) are fractional, [front, count) the tail
  int32_t *code = nullptr;         // column j, or ~j for the complement of its 0/1 variable
  int32_t *row_pos = nullptr;      // the item's entry in the row
  int32_t *in_cover = nullptr;     // 1 for a member of the current cover, else 0
  int32_t *marks = nullptr;        // 0 plain; 1 in the cut but not a plain member; -alpha lifted
  double *weight = nullptr;        // a >= 0 (0 while a stage has set the item aside)
  double *cost = nullptr;          // t: 1 - the value of y_i at the point, in [0, 1]
  double *saved_weight = nullptr;  // the weight of an item set aside, else 0
};

// The cover inequalities' way straight to the pool: each one the separator derives is stored at
// once (divbandb_add_column_cut with `limit` on *added, counted in `stats` by its tag) instead of
// competing for the caller's record.
struct CoverDirectAdd {
  int *added = nullptr;
  int limit = 0;
  CutStatistics *stats = nullptr;
};

// The tolerances of one row: Y = max(1e-5, rhs_tol) and eps = min(1e-8, rhs_tol) from the
// context's bound rounding tolerance, the context's zero and integrality tolerances, and the
// caller's cut tolerance delta and minimum violation mu.
struct KnapsackTolerances {
  double y = 1e-5, eps = 1e-8;
  double rhs_tol = 1e-7, zero_tol = 1e-10, int_tol = 1e-6;
  double delta = 1e-6, min_violation = 0;
};

// What the separator computes once per row and the later steps read.
struct KnapsackRowMeasures {
  double capacity = 0;         // X: the right-hand side once every other entry is moved into it
  double capacity_left = 0;    // U: X less the weights of the items at one
  double min_weight = 0;       // V: the smallest item weight
  double max_weight = 0;       // the largest item weight
  double frac_weight = 0;      // Sf: the total weight of the fractional items
  int frac_count = 0;          // fractional items
  int largest_frac = -1;       // z: the fractional item of largest weight, -1 none
  double target = 0;           // v: the weight a set of fractional items must reach to be a cover
  double margin = 0;           // g = v - U
  double cover_cost = 0;       // I: the sum of t over the cover's fractional members
  double violation = 0;        // phi: the estimated violation of the cover inequality
  bool strong = false;         // more than 3 fractional items and every item a true 0/1 binary
  bool true_binaries = false;  // every item's column has bounds exactly [0, 1]
};

// The knapsack routine the cover search and the configuration step call: knapsolve_knapsack of
// knapsack_solver.h, whose argument list this is.
using CoverKnapsackSolve = int (*)(SolverModel *model, int sense, int n, double *weights,
                                   double capacity, const double *costs, const int *upper,
                                   double *x, double *dwork, int *iwork, int dwork_len,
                                   int iwork_len, double *objective, int *status, double time_limit,
                                   double cost_zero_tol, double feas_tol, double int_tol,
                                   PackedTimeStamp start);

// The separator's arrays, carved out of the round's CutWorkBuffer for one row of n entries: the
// items, sort records, the cut being written and a saved copy of it (cut_capacity = n + 100
// entries each: the cover cut and the rows that improve it add at most 100),
// with a work array of the same length, and the knapsack routine's work space (everything left).
struct KnapsackScratch {
  KnapsackItems items;
  CutFloatDoubleKey *records = nullptr;                                    // [n]
  CutFloatKey *keys = nullptr;                                             // [n]
  double *knap_weight = nullptr, *knap_cost = nullptr, *knap_x = nullptr;  // [n] each
  int32_t *cut_idx = nullptr, *saved_idx = nullptr;
  double *cut_coef = nullptr, *saved_coef = nullptr, *cut_work = nullptr;
  int cut_capacity = 0;
  double *dwork = nullptr;
  int32_t *iwork = nullptr;
  int dwork_len = 0, iwork_len = 0;
  CoverKnapsackSolve solve = nullptr;
  const CoverDirectAdd *direct = nullptr;  // null: the cuts go to the record
};

// Carves the scratch of a row of n entries out of buf. Returns 0 when the buffer is too small
// (the knapsack routine needs 100 entries of each kind behind its 2n), else 1.
int knapsack_scratch_carve(KnapsackScratch *s, CutWorkBuffer *buf, int n);

KnapsackTolerances knapsack_tolerances(const MipBnbContext *ctx, double delta,
                                       double min_violation);

// The value of the 0/1 variable of the item with `code` at the point x, clamped to [0, 1].
double knapsack_item_value(int code, const double *x, const double *lower);

// Whether tail item i is at one (its cost is near 0), not at zero.
inline bool knapsack_item_at_one(const KnapsackItems &it, int i) {
  return i >= it.front && it.cost[i] < 0.5;
}

// Whether item i counts as a plain member: in the cover and without a mark.
inline bool knapsack_plain_member(const KnapsackItems &it, int i) {
  return it.in_cover[i] != 0 && it.marks[i] == 0;
}

// Gives every fractional item that a stage set aside its weight back and recomputes its cost at
// the point.
void knapsack_restore_weights(KnapsackItems *it, const double *x, const double *lower);

// Sets item i aside: its weight is saved and becomes 0, its cost 1.
void knapsack_set_aside(KnapsackItems *it, int i);

// Offers the cut sum coef_k x_idx[k] <= rhs on columns under the tag "COV" when `violation`
// exceeds the minimum violation: to rec through cutgen_check_cut (drop tolerance zero_tol, the
// workspace's bounds, no widths), or with `direct` straight to the pool. Returns 1 when it
// became the record's cut or was stored, else 0.
int knapsack_offer_cut(MipBnbContext *ctx, const SeparationWorkspace *ws, CutCandidate *rec,
                       const CoverDirectAdd *direct, const double *x, const KnapsackTolerances &tol,
                       int nnz, const int *idx, double *coef, double rhs, double violation);

#endif
