// The explicit dual of a linear model (ZKgetDualModel, declared in zunka.h) and the layout that
// ties the two together, which the explicit-dual route of the optimizer uses to take a solution
// back.
//
// For the model   opt  c x + k   s.t.  a_i x (type_i) b_i,  l <= x <= u   the dual is
//
//   opt'  b y + sum_j l_j w_j + sum_j u_j v_j + k   s.t.  A' y + w + v = c   (one 'E' row per
//   column)
//
// with opt' the opposite sense. Its columns come in this order: y_i for every row i, in row
// order; then, column by column, w_j when l_j is finite and v_j when u_j is finite (a bound at
// or beyond ZK_DPARAM_LP_BNDINF counts as infinite, as it does for the simplex). Each dual
// variable is the change of the model's optimal objective per unit increase of its datum, so
// its sign follows from the sense:
//
//   minimising:  'L' row y <= 0,  'G' row y >= 0,  'E' row free,  'N' row y = 0;  w >= 0, v <= 0
//   maximising:  the opposite signs.
//
// At optimality both objectives agree, x_j is the dual of the dual's row j, and the reduced cost
// of column j is w_j + v_j. Names are carried when the model has row and column names: a dual
// column takes its row's name, a bound column the column's name followed by "_LB" or "_UB", a
// dual row its column's name. Integer types are not carried (the dual is that of the continuous
// relaxation).
#ifndef DISPATCH_DUAL_MODEL_H
#define DISPATCH_DUAL_MODEL_H

#include <cstdint>
#include <vector>

struct SolverModel;

struct DualLayout {
  int32_t num_rows;                // the model's rows: the dual's first columns
  int32_t num_cols;                // the model's columns: the dual's rows
  int32_t num_bound_cols;          // the dual's columns after the first num_rows
  std::vector<int32_t> lower_col;  // per model column: the dual column of its lower bound, or -1
  std::vector<int32_t> upper_col;  // the same for its upper bound
};

// The layout of the dual of `model` (which holds linear data).
DualLayout dual_layout(const SolverModel *model);

// Builds the dual of `model` into `dual`, which must hold no data. Returns 0; 2009 when the
// model holds no data or may not be read now; 2029 for a model with quadratic, conic or
// nonlinear parts; 2030 when `dual` holds data; 2001.
int model_build_dual(const SolverModel *model, SolverModel *dual);

#endif
