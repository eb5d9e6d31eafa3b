// Fixing of the MIP presolve for a model shrunk to one inequality over integer columns. The row
// is written as a knapsack sum w_k y_k <= g with positive weights over counts 0 <= y_k <= R_k
// (a column whose weight has the wrong sign is complemented) and each item's value per unit
// v_k is what one more unit gains in the objective. The linear relaxation S (items by value per
// weight, the first one that does not fit taken in part: the critical item, of ratio beta) and
// the greedy integer point T bound what a unit more or less of an item can give: an item the
// relaxation packs whole is fixed at its whole range when dropping one unit leaves at most
// S - v + beta w < T, and an item the greedy point leaves empty is fixed at 0 when taking one
// unit leaves at most S + v - beta w < T. Only points strictly worse than the greedy one go.
// Items that lose value per unit never enter the relaxation (its bound would be too low).
#ifndef PRESOLVE_MIP_KNAPSACK_FIXING_H
#define PRESOLVE_MIP_KNAPSACK_FIXING_H

#include <cstdint>
#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// One item of the knapsack, kept between calls so that a call allocates once.
struct MipKnapsackItem {
  int col;
  bool complemented;  // y = U - x rather than x - L
  double weight;      // positive
  double value;       // objective gain per unit of y
  double range;       // R = U - L
};

// Reason codes of the fixings, as the removal records them.
constexpr int kKnapsackPackedTag = 106;
constexpr int kKnapsackEmptyTag = 107;

// Fixes the columns of the model's one live row when it qualifies: a linear model, one live row
// (`counters->rows` is 1), an inequality, every column of it integer with a finite lower bound
// (and a finite upper bound where it is complemented). `items` is the caller's scratch.
// Returns 1 when a column was fixed and removed, 0 when none was or the model does not qualify,
// 3 when a removal could not be recorded.
int mippre_single_row_knapsack(MipPresolveContext *ctx, PresolveStack *stack,
                               PresolveCounters *counters, std::vector<MipKnapsackItem> *items);

#endif
