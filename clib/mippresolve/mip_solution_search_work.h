// The private side of the presolve's solution search (mippresolve/mip_solution_search.h): the point
// under construction with its row residuals, the columns as the search reads them, and the bound
// and repair heuristic that both the search over every column and the set partitioning
// construction (mip_partition_search.cpp) use.
#ifndef PRESOLVE_MIP_SOLUTION_SEARCH_WORK_H
#define PRESOLVE_MIP_SOLUTION_SEARCH_WORK_H

#include <vector>

#include "mipdata/mip_presolve_context.h"

// The side a column's rows leave safe: kLowSafe when every row that holds it limits it from
// above (its lower bound never hurts them), kHighSafe when every row limits it from below.
enum class MipSearchSide { kFixed, kLowSafe, kHighSafe, kBoth };

struct MipSearchColumn {
  MipSearchSide side = MipSearchSide::kFixed;
  double lo = 0, up = 0;  // integer bounds for an integer column, +-kSearchInfinity when infinite
  bool integer = false;
};

// Column j as the search reads it.
MipSearchColumn mippre_search_column(const MipPresolveContext *ctx, int j);

// The point under construction and its row residuals r = b - activity.
struct MipSearchPoint {
  const MipPresolveContext *ctx;
  std::vector<double> x, r;
  double objective;

  // x at 0 and r at the right-hand sides; the objective starts at the working copy's constant.
  explicit MipSearchPoint(const MipPresolveContext *c);
  // Row i blocks the move d of a column with coefficient a there (free and deleted rows never do).
  bool blocks(int i, double a, double d, double feas_tol) const;
  // Column j takes the value v; the residuals and the objective follow.
  void move(int j, double v);
};

// The cost of column j in minimisation form.
double mippre_search_cost(const MipPresolveContext *ctx, int j);

// Bound and repair over the listed columns (the others keep their values): each starts at its
// safe bound and, when its cost favours the other one, moves towards it as far as its rows allow,
// best gain first. With `listed` a column without cost stays at its safe bound, a column without
// a finite safe bound is placed as near 0 as its rows allow but does not move on, and a column
// locked both ways counts as one whose upper bound is safe. False when a column would have to go
// to an infinite bound or a column without a finite safe bound has a cost that pushes it there.
bool mippre_bound_and_repair(const MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                             const std::vector<int> &list, bool listed, MipSearchPoint *pt);

// The set partitioning construction over a model whose rows are all set partitioning or set
// packing rows, rows of one free column, skipped or free rows. Returns 1 with the point in *pt.
int mippre_partition_search(const MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                            MipSearchPoint *pt);

#endif
