// Private to the coefficient pass (mip_coefficient_pass.cpp, mip_coefficient_integer_rows.cpp):
// the normal form of a row, its write-back and the fixing of one of its columns.
//
// Under an orientation s (+1 or -1) the row times s is written over nonnegative variables: a
// column of positive coefficient as y = x - l (weight a), one of negative coefficient as
// y = u - x (complemented, weight -a), so the row reads sum v y (rel) g with every v > 0 and y in
// [0, u - l]. A column without the bound it needs leaves the row out of normal form.
#ifndef PRESOLVE_MIP_COEFFICIENT_PASS_WORK_H
#define PRESOLVE_MIP_COEFFICIENT_PASS_WORK_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

struct CoefTolerances {
  double t, f, itol;  // feasibility, zero and integrality tolerances
  double tol1, tol5;  // max(1e-6, t), max(1e-5, t)
};

struct CoefPass {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  CoefTolerances tol;
  int pass_count;  // coefficient passes completed before this one
};

// The row relation after the multiplication by s.
enum CoefRelation { kCoefLess, kCoefGreater, kCoefEqual };

struct CoefRow {
  int row = -1;
  double s = 1;
  CoefRelation rel = kCoefLess;
  std::vector<int> cols;
  std::vector<char> comp;     // the column is complemented
  std::vector<double> v;      // weights, all positive
  std::vector<double> bound;  // the bound y starts from
  std::vector<double> range;  // u - l (1e30 when a bound is infinite)
  std::vector<char> integer;  // an integer column
  std::vector<char> unit01;   // bounds exactly [0, 1]
  std::vector<char> unit;     // range exactly 1
  std::vector<int> nrows;     // active rows of the column
  double g = 0;
  int size() const { return static_cast<int>(cols.size()); }
  bool all_integer() const;
  bool all_unit() const;
  bool all_unit01_bounds() const;
};

// The sorted records of a row's small entries: position in the row, its column's rows, weight.
struct CoefRecord {
  int pos;
  int nrows;
  double weight;
};
// Ascending by weight, then by the column's row count.
void coef_sort_records(std::vector<CoefRecord> *records);

// false when the row is not in normal form under s.
bool coef_normal_form(const CoefPass &P, int i, double s, CoefRow *out);

// Writes the weights w with normal right-hand side G and divisor D back into both copies: a
// weight 0 frees its entry; the row becomes stale and of class 9.
void coef_write_back(CoefPass &P, const CoefRow &r, const std::vector<double> &w, double G,
                     double D);

// Forces y of entry k to 0: the column is fixed at the bound its y starts from and removed.
// Returns 0, or 3 when the record could not be pushed.
int coef_fix_at_zero(CoefPass &P, const CoefRow &r, int k);

// The rules of integer rows and equations, tried after the knapsack and cover rules. 0, 1, -1
// (the equation cannot hold) or 3.
int mippre_coef_integer_row(CoefPass &P, int row, double s);

// The equation rule over the normal form of an equation: columns that no solution can take
// nonzero are fixed. 0, 1 columns fixed, -1 every column had to be 0, 3 out of memory.
int mippre_coef_equation_fix(CoefPass &P, const CoefRow &r);

#endif
