// Binaries of two rows whose move other binaries can repair.
#include "mippresolve/mip_two_row_dual_fixing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_pass_loop.h"
#include "mippresolve/mip_reduction_support.h"
#include "presolve/lp_presolve.h"

namespace {

MipPresolveTolerances tolerances(const MipPresolveTolerances *settings) {
  return settings ? *settings : MipPresolveTolerances{};
}

// The objective's change (minimising) of moving binary j from 1 - to to `to`.
double move_cost(const MipPresolveContext *ctx, int j, int to) {
  const double c = ctx->lp->obj_sense * ctx->costs[j];
  return to == 1 ? c : -c;
}

bool free_to_move(const ColumnLocks &locks, int j, int to) {
  return (to == 1 ? locks.up[j] : locks.down[j]) == 0;
}

// A binary that is still in the model and may move.
bool movable_binary(const MipPresolveContext *ctx, int j) {
  return ctx->col_status[j] >= 0 && mippresl_unit_binary(ctx, j) &&
         !mippresl_column_nonlinear(ctx->lp, j);
}

// The two live rows of column j, or false.
bool two_rows(const MipPresolveContext *ctx, int j, int *rows) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  int count = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    if (cw->value[p] == 0.0 || mippresl_row_deleted(ctx->lp, cw->index[p])) continue;
    if (count == 2) return false;
    rows[count++] = cw->index[p];
  }
  return count == 2;
}

// Row i's sign in its less-or-equal form, 0 for a row the rule does not read.
int inequality_sign(const MipPresolveContext *ctx, int i) {
  const BbLpData *lp = ctx->lp;
  if (mippresl_row_excluded(lp, i)) return 0;
  const int s = lp->row_sense[i];
  return s == kSenseLess || s == kSenseGreater ? s : 0;
}

// A move of binary `col` to `to` and its cost (its gain counts as nothing).
struct Move {
  int col;
  int to;
  double cost;
};

// How one of x's rows can be repaired after x moves to its value.
struct RowRepair {
  bool readable = false;
  // The repair's cost without a stand-in, -1 when there is none: 0 when the move only loosens
  // the row, the dearest literal turned off when the move puts a literal of a packing row on.
  double direct = -1;
  std::vector<Move> stand_ins;  // any one of them repairs the row, cheapest first
};

// The largest term a * x_j (a in the row's sign s) of column j within its bounds; false when it
// is not finite.
bool largest_term(const MipPresolveContext *ctx, int j, double a, double *term) {
  const BbColumnBounds b = mippresl_column_bounds(ctx, j);
  if (a > 0 ? !b.up_finite : !b.lo_finite) return false;
  *term = a > 0 ? a * b.up : a * b.lo;
  return true;
}

// The largest activity of row i (sign s) with x at x_value and every other column anywhere
// within its bounds; false when it is not finite.
bool largest_activity(const MipPresolveContext *ctx, int i, int s, int x, int x_value,
                      double *activity) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  double sum = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[j] < 0) continue;
    const double a = s * rw->value[p];
    double term = a * x_value;
    if (j != x && !largest_term(ctx, j, a, &term)) return false;
    sum += term;
  }
  *activity = sum;
  return true;
}

// The binaries of row i (sign s) that make it hold alone with x at x_value, free to move. The
// row's largest activity is summed once; each candidate k trades its own largest term (finite:
// k is a binary) for its value after the move.
std::vector<Move> stand_ins(const MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                            const ColumnLocks &locks, int i, int s, int x, int x_value) {
  std::vector<Move> out;
  double largest = 0;
  if (!largest_activity(ctx, i, s, x, x_value, &largest)) return out;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const double rhs = s * ctx->rhs[i];
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (k == x || rw->value[p] == 0.0 || !movable_binary(ctx, k)) continue;
    const double a = s * rw->value[p];
    const int to = a < 0 ? 1 : 0;
    double term = 0;
    if (!free_to_move(locks, k, to) || !largest_term(ctx, k, a, &term)) continue;
    const double activity = largest - term + a * to;
    // Absolute: a room relative to a huge right-hand side would take a row the move breaks.
    if (activity > rhs + tol.feas_tol) continue;
    out.push_back({k, to, std::max(0.0, move_cost(ctx, k, to))});
  }
  std::sort(out.begin(), out.end(), [](const Move &a, const Move &b) { return a.cost < b.cost; });
  return out;
}

// The cost of making way in packing row i for x's literal that x's move turns on: at most one
// other literal was on, and it turns off; -1 when some literal may not turn off freely.
double make_way_cost(const MipPresolveContext *ctx, const ColumnLocks &locks,
                     const std::vector<GubLiteral> &literals, int x) {
  double dearest = 0;
  for (const GubLiteral &l : literals) {
    if (l.col == x) continue;
    const int to = l.sign > 0 ? 0 : 1;
    if (!free_to_move(locks, l.col, to) || mippresl_column_nonlinear(ctx->lp, l.col)) return -1;
    dearest = std::max(dearest, move_cost(ctx, l.col, to));
  }
  return dearest;
}

RowRepair row_repair(const MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                     const ColumnLocks &locks, int i, int x, int x_value,
                     std::vector<GubLiteral> *literals) {
  RowRepair repair;
  const int s = inequality_sign(ctx, i);
  if (s == 0) return repair;
  repair.readable = true;
  // The live entry: a removed entry keeps its place with the value 0 and may name any row.
  const double a_x = s * mipgub_row_coefficient(ctx, i, x);
  // The move's change of the row's activity in its less-or-equal form; when it rises in a
  // packing row, the literal of x that the move turns on is one of the row's.
  if (a_x * (2 * x_value - 1) <= 0) {
    repair.direct = 0;
    return repair;
  }
  repair.stand_ins = stand_ins(ctx, tol, locks, i, s, x, x_value);
  if (mipgub_row_literals(ctx, i, false, literals))
    repair.direct = make_way_cost(ctx, locks, *literals, x);
  return repair;
}

// The least cost of a stand-in for each of two rows: one binary moved for both, or one for each
// on two columns.
double two_stand_ins_cost(const std::vector<Move> &first, const std::vector<Move> &second) {
  double best = -1;
  const auto take = [&best](double c) { best = best < 0 ? c : std::min(best, c); };
  for (const Move &a : first) {
    for (const Move &b : second) {
      if (a.col == b.col) {
        if (a.to == b.to) take(a.cost);
        continue;
      }
      // Both lists are ordered by cost: the first pair of two columns is the cheapest for a.
      take(a.cost + b.cost);
      break;
    }
  }
  return best;
}

double cheaper(double a, double b) {
  return a < 0 ? b : b < 0 ? a : std::min(a, b);
}

double sum_or_none(double a, double b) {
  return a < 0 || b < 0 ? -1 : a + b;
}

// The least cost of repairing both rows, each directly or by a stand-in; -1 when they cannot be.
double repair_cost(const RowRepair &first, const RowRepair &second) {
  if (!first.readable || !second.readable) return -1;
  const double first_stand_in = first.stand_ins.empty() ? -1 : first.stand_ins.front().cost;
  const double second_stand_in = second.stand_ins.empty() ? -1 : second.stand_ins.front().cost;
  double best = sum_or_none(first.direct, cheaper(second.direct, second_stand_in));
  best = cheaper(best, sum_or_none(first_stand_in, second.direct));
  return cheaper(best, two_stand_ins_cost(first.stand_ins, second.stand_ins));
}

}  // namespace

int mipdup_fix_two_row_binaries(MipPresolveContext *ctx, PresolveStack *stack,
                                const MipPresolveTolerances *settings, PresolveCounters *counters,
                                const ColumnLocks &locks) {
  const BbIpData *ip = ctx->ip;
  const MipPresolveTolerances tol = tolerances(settings);
  std::vector<GubLiteral> literals;
  int outcome = kPassNoChange;
  for (int q = 0; q < ip->int_col_count; ++q) {
    if (const int stop = mippre_stop_check(counters->model, counters->start, counters->time_limit))
      return stop;
    const int x = ip->int_col_list[q];
    int rows[2];
    if (ctx->col_status[x] != 2 || !movable_binary(ctx, x) || !two_rows(ctx, x, rows)) continue;
    for (int value = 0; value <= 1; ++value) {
      const double saved = -move_cost(ctx, x, value);
      if (saved < -tol.zero_tol) continue;
      const double cost = repair_cost(row_repair(ctx, tol, locks, rows[0], x, value, &literals),
                                      row_repair(ctx, tol, locks, rows[1], x, value, &literals));
      if (cost < 0 || cost > saved + tol.zero_tol) continue;
      mippresl_declare_dual_move(ctx, x);
      if (!mipgub_fix_binary(ctx, stack, counters, x, value, 0, kTwoRowDualFixingTag))
        return kPassNoMemory;
      outcome = kPassChanged;
      break;
    }
  }
  return outcome;
}
