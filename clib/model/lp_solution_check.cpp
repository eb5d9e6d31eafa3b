// Recomputing a continuous solution's quality from the model data.
//
// Sign conventions of the solution (the model's sense, minimising or maximising): y is the
// change of the objective per unit increase of a right-hand side and dj = c - A'y. In the
// minimised form (both multiplied by the sense) a column resting at its lower bound needs
// dj >= 0, at its upper bound dj <= 0, between its bounds dj = 0; a <= row that holds with
// equality needs y <= 0, a >= row y >= 0, a row that does not hold with equality y = 0. A column
// past a bound, or a row past its side, counts as resting on it.
//
// A row activity is a sum of terms a_ij x_j, and when the terms are large next to the right-hand
// side (values near bounds of 1e9, say) the sum carries a rounding error of their size, not of
// the right-hand side's: a row's side is measured against the larger of the two, and a reduced
// cost likewise against the larger of its cost and its terms a_ij y_i. Otherwise a correct
// optimum of such a model would measure as violated by its rounding alone.
//
// Those measures are relative to the data one at a time, and on a model whose entries span many
// orders a claimed optimum can pass them all and still be far from optimal: a cost of -1e-6 on a
// column of range 1000 left at its bound is a reduced cost of 1e-6 (within the tolerance), and a
// dual of -4e-14 on a >= row whose activity can rise by 2.5e10 is a wrong sign of 4e-14, yet each
// leaves 1e-3 of an objective of 2e-3. So the solution is also measured by the objective its
// multipliers say one move would gain: a reduced cost times the room its column has to the bound
// it favours, a row's multiplier times the row's slack, and a multiplier of the wrong sign times
// the room the row's activity has (from the column bounds), the largest of them relative to the
// objective, apart for multipliers beyond the optimality tolerance and within it. Unbounded rooms
// are left to the other measures. Each move is a first-order estimate that the rows may cut short:
// a multiplier within the tolerance is mostly the simplex's rounding, and over a wide room it
// promises far more than is there (pilot87: 4e-8 over a room of 3e4, 4.5e-6 of an objective that
// is 2.2e-7 above its optimum), so the optimizer holds those to a looser bound. A room is
// measured beyond the rounding of the sums it comes from (four steps of the doubles at a row's
// terms, a column's reach past its bound below): on rows of terms near 1e11 one step is 1.5e-5,
// and a tight row's multiplier over that much rounding left 2e-6 of an optimum of 6.
#include "model/lp_solution_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "core/alloc.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Whether `value` rests on a finite lower (upper) bound or lies beyond it: a point past a bound
// is measured as a primal violation, and for the dual side it counts as resting on the bound,
// so that a small primal error never shows again as a large dual one.
bool rests_on_lower(double value, double bound, double tolerance) {
  return bound > -kSolverInfinity && value - bound <= tolerance * (1.0 + std::fabs(bound));
}
bool rests_on_upper(double value, double bound, double tolerance) {
  return bound < kSolverInfinity && bound - value <= tolerance * (1.0 + std::fabs(bound));
}

struct Violations {
  double absolute = 0.0;
  double relative = 0.0;
  int32_t worst_row = -1;  // the row with the largest relative violation of its side
  double worst_row_relative = 0.0;
  void add(double amount, double scale) {
    if (amount <= 0) return;
    absolute = std::max(absolute, amount);
    relative = std::max(relative, amount / (1.0 + std::fabs(scale)));
  }
  void add_row(int32_t i, double amount, double scale) {
    add(amount, scale);
    if (amount > 0 && amount / (1.0 + std::fabs(scale)) > worst_row_relative) {
      worst_row_relative = amount / (1.0 + std::fabs(scale));
      worst_row = i;
    }
  }
};

// The recomputed activities with the sizes their rounding is relative to. The reduced costs are
// computed column by column in the same pass over the matrix and measured there, so that the
// check's block holds rows only: it is taken while the engine still holds its arrays, at a
// solve's peak.
struct Products {
  double *activity;   // A x
  double *row_terms;  // sum over j of |a_ij x_j|
  double *lowest;     // the least activity the column bounds allow (-infinity when unbounded)
  double *highest;    // the largest
  // Per row, kRangeRow when the gap of its multiplier reads the activity's range (lowest and
  // highest are set and read for those rows only: a multiplier of the right sign on a one-sided
  // row, as nearly every row of an optimum has, measures its room to the row's side), kSkippedRow
  // for a row that is never measured, else kPlainRow. One byte a row, so that the test of each
  // entry stays in the nearest cache where the row arrays of a large model do not.
  uint8_t *row_mark;
  CheckColumns columns;  // the entries the passes over the columns read
};

// The gap the multipliers leave: the largest objective one move along a reduced cost or a dual
// would gain within the bounds, for rates beyond the optimality tolerance and within it.
struct Gap {
  double tolerance;  // the optimality tolerance
  double beyond = 0.0;
  double within = 0.0;
  // A gain of `rate` per unit over `room`, counted when both are positive and the room finite.
  void add(double rate, double room) {
    if (!(rate > 0 && room > 0 && room < kUnbounded)) return;
    double &largest = rate > tolerance ? beyond : within;
    largest = std::max(largest, rate * room);
  }
  // Whether a gain of `rate` over `room` or any smaller room could raise the gap: the room's
  // rounding (which only shrinks it) need not be measured otherwise.
  bool may_grow(double rate, double room) const {
    return rate > 0 && room > 0 && room < kUnbounded &&
           rate * room > (rate > tolerance ? beyond : within);
  }
  static constexpr double kUnbounded = std::numeric_limits<double>::infinity();
};

// A free row whose multiplier is zero: its activity is never measured and its entries add nothing
// to a reduced cost, so the pass over the columns may skip them (a search lends its inactive cuts
// as such rows, often the larger part of the matrix).
constexpr uint8_t kPlainRow = 0, kRangeRow = 1, kSkippedRow = 2;

// The measures kept for after the pass over the columns (ReachChecks): this many per row, and this
// many beside them. An optimum asks for about one per basic column whose reduced cost is rounding
// noise of the right sign for a gain, and for few others: the relaxations of a search ask for 0.2
// to 0.5 per row on average, 10teams's for 1.6 and at most 2.1. The list's pages are touched only
// as far as it is filled.
constexpr uint64_t kKeptPerRow = 4, kKeptLeast = 16;

double lower_of(const SolverModel *model, int32_t j) {
  return model->lower ? model->lower[j] : 0.0;
}
double upper_of(const SolverModel *model, int32_t j) {
  return model->upper ? model->upper[j] : kSolverInfinity;
}

// A bound at or beyond the solver's infinity as an infinite value.
double bound_value(double bound) {
  return std::fabs(bound) >= kSolverInfinity ? std::copysign(Gap::kUnbounded, bound) : bound;
}

// Adds the term a x_j over x_j's bounds to row i's activity range.
void add_activity_range(double a, double lower, double upper, const Products &p, int32_t i) {
  if (a == 0.0) return;
  const double at_lower = a * bound_value(lower), at_upper = a * bound_value(upper);
  p.lowest[i] += std::min(at_lower, at_upper);
  p.highest[i] += std::max(at_lower, at_upper);
}

// Whether the gap of row i's multiplier reads the range of its activity (check_rows): a
// multiplier that gains by lowering the activity of a row without a lower side, or by raising
// that of a row without an upper side.
bool wants_range(const SolverModel *model, const LpSolution *sol, int32_t i) {
  const char type = model->con_types ? model->con_types[i] : 'N';
  const double y = model->obj_sense * sol->y[i];
  return type != 'E' && ((type != 'G' && y > 0) || (type != 'L' && y < 0));
}

// The rows a check measures: every row, or a list of them (the others free, multipliers 0).
struct RowSet {
  const int32_t *list;  // NULL for rows 0 .. count - 1
  int32_t count;
  int32_t operator[](int32_t t) const { return list ? list[t] : t; }
};

// The row marks, and the ranges zeroed for the rows that read them. Answers whether any row reads
// its range.
bool mark_rows(const SolverModel *model, const LpSolution *sol, const Products &p,
               const RowSet &rows) {
  bool ranges = false;
  for (int32_t t = 0; t < rows.count; ++t) {
    const int32_t i = rows[t];
    p.activity[i] = 0.0;
    p.row_terms[i] = 0.0;
    p.row_mark[i] = lp_row_is_free(model, i) && sol->y[i] == 0.0 ? kSkippedRow
                    : wants_range(model, sol, i)              ? kRangeRow
                                                              : kPlainRow;
    // The ranges of the other rows are never read: their pages of the block stay untouched.
    if (p.row_mark[i] == kRangeRow) {
      p.lowest[i] = p.highest[i] = 0.0;
      ranges = true;
    }
  }
  return ranges;
}

// Column j's reduced cost c - A'y and the sum of its terms' sizes, which its rounding is relative
// to (a skipped row's multiplier is zero: its entries add nothing).
struct ColumnDual {
  double reduced = 0.0;
  double terms = 0.0;
};

// Column j's cost, where its reduced cost's sum starts.
double cost_of(const SolverModel *model, int32_t j) {
  return model->obj_coef ? model->obj_coef[j] : 0.0;
}

// Column j's reduced cost c - A'y and the sum of its terms' sizes over its entries from the
// `from`th on, added to `reduced` and `terms` in the entries' order.
void price_rest(const CheckColumns &a, const double *y, int32_t j, int32_t from, double *reduced,
                double *terms) {
  const int32_t *rows = a.rows;
  const double *values = a.values;
  double r = *reduced, t = *terms;
  for (int32_t k = a.begin[j] + from; k < a.begin[j] + a.len[j]; ++k) {
    const double dual_term = values[k] * y[rows[k]];
    r -= dual_term;
    t += std::fabs(dual_term);
  }
  *reduced = r;
  *terms = t;
}

// Column j's reduced cost over every entry (a skipped row's multiplier is zero).
void price_one_column(const SolverModel *model, const CheckColumns &a, const double *y, int32_t j,
                      ColumnDual *out) {
  double reduced = cost_of(model, j), terms = 0.0;
  price_rest(a, y, j, 0, &reduced, &terms);
  *out = ColumnDual{reduced, terms};
}

// Four steps of the doubles at row i's sum of terms: what its recomputed activity cannot tell.
double row_rounding(const Products &p, int32_t i) {
  return 4 * std::numeric_limits<double>::epsilon() * p.row_terms[i];
}

// How far column j may lie past a bound by the rounding of its rows alone: the least, over the
// rows that hold it, of four steps of the doubles at the row's sum of terms over the column's
// coefficient there. Moving the column back onto its bound then changes no row by more than
// four steps of its own rounding, so the point measured is as good as one that keeps the bound.
// A basic column solved from rows of terms near 4e10 lies within about 1e-5 of its bound and no
// closer (7.6e-6 is one step of the doubles there); one row of small terms keeps it exact.
double rounding_reach(const SolverModel *model, const Products &p, int32_t j) {
  double reach = std::numeric_limits<double>::infinity();
  const CheckColumns &c = p.columns;
  for (int32_t k = c.begin[j]; k < c.begin[j] + c.len[j]; ++k) {
    const int32_t i = c.rows[k];
    const double a = std::fabs(c.values[k]);
    if (a == 0.0 || lp_row_is_free(model, i)) continue;
    reach = std::min(reach, row_rounding(p, i) / a);
  }
  return std::isinf(reach) ? 0.0 : reach;
}

// Column j's rounding reach, measured the first time it is asked for: only a column past a
// bound, or one whose room could raise the gap, needs it (another pass over its entries).
class LazyReach {
 public:
  LazyReach(const SolverModel *model, const Products &p, int32_t j) : model_(model), p_(p), j_(j) {}
  double operator()() {
    if (reach_ < 0) reach_ = rounding_reach(model_, p_, j_);
    return reach_;
  }

 private:
  const SolverModel *model_;
  const Products &p_;
  int32_t j_;
  double reach_ = -1.0;
};

// The gain of `rate` over `room` less the column's rounding reach.
void add_column_gain(Gap *gap, double rate, double room, LazyReach &reach) {
  if (gap->may_grow(rate, room)) gap->add(rate, room - reach());
}

// A measure of a column that reads its rounding reach, which only the sums of every row's terms
// give: kept until the pass over the columns has them. A primal excess `amount` past the bound
// `value`, or a gain at the rate `value` over the room `amount`.
struct ReachCheck {
  int32_t j;
  int32_t gain;
  double value, amount;
};
// The list is carved from the block of doubles in whole doubles.
static_assert(sizeof(ReachCheck) % sizeof(double) == 0 && alignof(ReachCheck) <= alignof(double));

// The measures kept for after the pass, in a list of the work block as long as a few times the
// rows: a solution whose columns ask for more (most columns basic with reduced costs of rounding
// noise, say) leaves the columns from the first that found the list full to a second pass of
// their own (check_column). Every measure is a largest value, so the order and a measure taken
// twice change nothing.
struct ReachChecks {
  ReachCheck *items;
  int64_t capacity;
  int64_t count = 0;
  int32_t full_from = -1;  // the first column left to the second pass, -1 none
  // Room for the four measures a column may keep.
  bool room_for_a_column() const { return count + 4 <= capacity; }
  void keep(int32_t j, bool gain, double value, double amount) {
    items[count++] = ReachCheck{j, gain ? 1 : 0, value, amount};
  }
};

// The measures of a column that read no rounding reach: whether its reduced cost has the sign its
// bounds want.
void check_column_dual(const SolverModel *model, int32_t j, double x, double lower, double upper,
                       const ColumnDual &column, double tolerance, Violations *dual) {
  const double d = model->obj_sense * column.reduced;
  const bool at_lower = rests_on_lower(x, lower, tolerance);
  const bool at_upper = rests_on_upper(x, upper, tolerance);
  const double cost = cost_of(model, j);
  if (at_lower && at_upper) return;
  const double wrong_way = at_lower ? -d : at_upper ? d : std::fabs(d);
  dual->add(wrong_way, std::max(std::fabs(cost), column.terms));
}

// Every measure of column j, its reduced cost computed anew: the columns the list had no room for.
void check_column(const SolverModel *model, const LpSolution *sol, const Products &p,
                  double tolerance, int32_t j, Violations *primal, Violations *dual, Gap *gap) {
  const double x = sol->x[j], lower = lower_of(model, j), upper = upper_of(model, j);
  LazyReach reach(model, p, j);
  if (lower > -kSolverInfinity && x < lower) primal->add(std::max(0.0, lower - x - reach()), lower);
  if (upper < kSolverInfinity && x > upper) primal->add(std::max(0.0, x - upper - reach()), upper);
  ColumnDual column;
  price_one_column(model, p.columns, sol->y, j, &column);
  const double d = model->obj_sense * column.reduced;
  add_column_gain(gap, d, x - bound_value(lower), reach);
  add_column_gain(gap, -d, bound_value(upper) - x, reach);
  check_column_dual(model, j, x, lower, upper, column, tolerance, dual);
}

// Whether a gain of `rate` over `room` may count at all (Gap::add): then it waits for the reach.
bool may_gain(double rate, double room) {
  return rate > 0 && room > 0 && room < Gap::kUnbounded;
}

// The reduced costs of columns j and j + 1. Each column's sums run in its entries' order, one
// chain of additions whose every step waits for the one before: the two columns' chains run side
// by side over the entries both have, so that the additions of one fill the waits of the other.
// A skipped row's multiplier is zero, so its entries add nothing (a zero) to these sums and every
// entry is read without a test.
void price_two_columns(const SolverModel *model, const CheckColumns &a, const double *y, int32_t j,
                       ColumnDual *out) {
  const int32_t *a_rows = a.rows + a.begin[j], *b_rows = a.rows + a.begin[j + 1];
  const double *a_values = a.values + a.begin[j];
  const double *b_values = a.values + a.begin[j + 1];
  const int32_t common = std::min(a.len[j], a.len[j + 1]);
  double a_reduced = cost_of(model, j), b_reduced = cost_of(model, j + 1);
  double a_terms = 0.0, b_terms = 0.0;
  for (int32_t t = 0; t < common; ++t) {
    const double a_term = a_values[t] * y[a_rows[t]];
    const double b_term = b_values[t] * y[b_rows[t]];
    a_reduced -= a_term;
    b_reduced -= b_term;
    a_terms += std::fabs(a_term);
    b_terms += std::fabs(b_term);
  }
  price_rest(a, y, j, common, &a_reduced, &a_terms);
  price_rest(a, y, j + 1, common, &b_reduced, &b_terms);
  out[0] = ColumnDual{a_reduced, a_terms};
  out[1] = ColumnDual{b_reduced, b_terms};
}

// Column j's terms a x_j in the activities and their sizes, and, when some row reads its range,
// its span over its bounds in those rows. Without ranges no entry is tested: a skipped row's
// activity is never read.
template <bool ranges>
void add_column_terms(const Products &p, int32_t j, double x, double lower, double upper) {
  const int32_t *rows = p.columns.rows;
  const double *values = p.columns.values;
  const int32_t begin = p.columns.begin[j], end = begin + p.columns.len[j];
  for (int32_t k = begin; k < end; ++k) {
    const int32_t i = rows[k];
    if (ranges && p.row_mark[i] == kSkippedRow) continue;
    const double term = values[k] * x;
    p.activity[i] += term;
    p.row_terms[i] += std::fabs(term);
    if (ranges && p.row_mark[i] == kRangeRow) add_activity_range(values[k], lower, upper, p, i);
  }
}

// Column j's terms in the activities, its span in the ranges read and its reduced cost with the
// sizes of its terms, in one pass over its entries: for a solution whose columns mostly lie off
// zero, whose activities read nearly every entry anyway.
ColumnDual add_and_price(const SolverModel *model, const LpSolution *sol, const Products &p,
                         int32_t j, double x, double lower, double upper) {
  ColumnDual column{cost_of(model, j), 0.0};
  const CheckColumns &c = p.columns;
  for (int32_t k = c.begin[j]; k < c.begin[j] + c.len[j]; ++k) {
    const int32_t i = c.rows[k];
    const uint8_t mark = p.row_mark[i];
    if (mark == kSkippedRow) continue;
    const double term = c.values[k] * x;
    p.activity[i] += term;
    p.row_terms[i] += std::fabs(term);
    if (mark == kRangeRow) add_activity_range(c.values[k], lower, upper, p, i);
    const double dual_term = c.values[k] * sol->y[i];
    column.reduced -= dual_term;
    column.terms += std::fabs(dual_term);
  }
  return column;
}

// The measures of column j that read its reduced cost, those that read its reach kept in `later`.
void measure_column(const SolverModel *model, int32_t j, double x, double lower, double upper,
                    const ColumnDual &column, double tolerance, Violations *dual,
                    ReachChecks *later) {
  check_column_dual(model, j, x, lower, upper, column, tolerance, dual);
  if (later->full_from >= 0) return;
  if (!later->room_for_a_column()) {
    later->full_from = j;
    return;
  }
  if (lower > -kSolverInfinity && x < lower) later->keep(j, false, lower, lower - x);
  if (upper < kSolverInfinity && x > upper) later->keep(j, false, upper, x - upper);
  const double d = model->obj_sense * column.reduced;
  if (may_gain(d, x - bound_value(lower))) later->keep(j, true, d, x - bound_value(lower));
  if (may_gain(-d, bound_value(upper) - x)) later->keep(j, true, -d, bound_value(upper) - x);
}

// The one pass over the columns: the activities and, column by column, the reduced cost with its
// measures, and the objective c x, all in column order. A zero term (a column at zero, a skipped
// row's, whose multiplier is zero) may be left out of a sum or added: every activity and every
// sum of sizes starts at +0 and adding a zero changes none that is not -0, and a reduced cost at
// most in the sign of a zero, which no measure reads. (The coefficients are finite: the number
// check refuses others before any solve.) So when at most half the columns lie off zero, as at
// most relaxations of a search, the reduced costs are summed two columns at a time and the
// activities read the entries of the columns off zero alone (of every column when a row reads
// its range); otherwise one pass over each column's entries makes both.
double multiply_and_price(const SolverModel *model, const LpSolution *sol, const Products &p,
                          bool ranges, double tolerance, Violations *dual, ReachChecks *later) {
  const int32_t n = model->num_cols;
  int32_t moving = 0;
  for (int32_t j = 0; j < n; ++j) moving += sol->x[j] != 0.0 ? 1 : 0;
  const bool paired = 2 * static_cast<int64_t>(moving) <= n;
  double objective = model->obj_const;
  ColumnDual duals[2];
  for (int32_t first = 0; first < n; first += paired ? 2 : 1) {
    const int count = paired && first + 1 < n ? 2 : 1;
    if (paired && count == 2)
      price_two_columns(model, p.columns, sol->y, first, duals);
    else if (paired)
      price_one_column(model, p.columns, sol->y, first, duals);
    for (int c = 0; c < count; ++c) {
      const int32_t j = first + c;
      const double x = sol->x[j], lower = lower_of(model, j), upper = upper_of(model, j);
      objective += cost_of(model, j) * x;
      if (!paired)
        duals[c] = add_and_price(model, sol, p, j, x, lower, upper);
      else if (ranges)
        add_column_terms<true>(p, j, x, lower, upper);
      else if (x != 0.0)
        add_column_terms<false>(p, j, x, lower, upper);
      measure_column(model, j, x, lower, upper, duals[c], tolerance, dual, later);
    }
  }
  return objective;
}

// The kept measures, each column's reach measured once at most, then the columns left over.
void check_columns(const SolverModel *model, const LpSolution *sol, const Products &p,
                   double tolerance, const ReachChecks &later, Violations *primal, Violations *dual,
                   Gap *gap) {
  for (int64_t q = 0; q < later.count;) {
    const int32_t j = later.items[q].j;
    LazyReach reach(model, p, j);
    for (; q < later.count && later.items[q].j == j; ++q) {
      const ReachCheck &c = later.items[q];
      if (c.gain)
        add_column_gain(gap, c.value, c.amount, reach);
      else
        primal->add(std::max(0.0, c.amount - reach()), c.value);
    }
  }
  if (later.full_from < 0) return;
  for (int32_t j = later.full_from; j < model->num_cols; ++j)
    check_column(model, sol, p, tolerance, j, primal, dual, gap);
}

void check_rows(const SolverModel *model, const LpSolution *sol, const Products &p,
                const RowSet &rows, double tolerance, Violations *primal, Violations *dual,
                Gap *gap) {
  for (int32_t t = 0; t < rows.count; ++t) {
    const int32_t i = rows[t];
    const char type = model->con_types ? model->con_types[i] : 'N';
    const double b = model->rhs ? model->rhs[i] : 0.0, a = p.activity[i];
    const double size = std::max(std::fabs(b), p.row_terms[i]);
    const double y = model->obj_sense * sol->y[i];
    // A row holds with equality when its activity reaches its side or passes it (the primal
    // side measures how far).
    const double allowance = tolerance * (1.0 + size);
    // A multiplier y > 0 gains by lowering the activity: down to the right-hand side of a >= row
    // (its slack), to the least activity otherwise; y < 0 by raising it.
    if (type != 'E' && p.row_mark[i] != kSkippedRow) {
      // Off a range row the multiplier gains nothing toward the side without a right-hand side,
      // so the activity stands for the range there.
      const bool range = p.row_mark[i] == kRangeRow;
      const double lowest = range ? p.lowest[i] : a, highest = range ? p.highest[i] : a;
      const double rounding = row_rounding(p, i);
      gap->add(y, a - (type == 'G' ? b : lowest) - rounding);
      gap->add(-y, (type == 'L' ? b : highest) - a - rounding);
    }
    switch (type) {
      case 'L':
        primal->add_row(i, a - b, size);
        dual->add(b - a <= allowance ? y : std::fabs(y), 0.0);
        break;
      case 'G':
        primal->add_row(i, b - a, size);
        dual->add(a - b <= allowance ? -y : std::fabs(y), 0.0);
        break;
      case 'E':
        primal->add_row(i, std::fabs(a - b), size);
        break;
      default:
        dual->add(std::fabs(y), 0.0);
        break;
    }
  }
}

// Whether every row `columns` leaves out has multiplier 0 in `y`.
bool left_out_rows_unused(const CheckColumns &columns, const double *y) {
  for (int32_t t = 0; t < columns.free_count; ++t)
    if (y[columns.free_rows[t]] != 0.0) return false;
  return true;
}

}  // namespace

bool lp_row_is_free(const SolverModel *model, int32_t i) {
  const char type = model->con_types ? model->con_types[i] : 'N';
  return type != 'L' && type != 'G' && type != 'E';
}

int lp_check_solution(const SolverModel *model, const LpSolution *sol, double tolerance,
                      LpCheck *check, const CheckColumns *without_free_rows) {
  const int32_t m = model->num_rows;
  double *work = nullptr;
  // The kept measures and the row marks, one byte each, behind the row doubles.
  const uint64_t doubles = 4 * static_cast<uint64_t>(m);
  const uint64_t capacity = kKeptPerRow * static_cast<uint64_t>(m) + kKeptLeast;
  const uint64_t kept_doubles = capacity * (sizeof(ReachCheck) / sizeof(double));
  const uint64_t mark_doubles = (static_cast<uint64_t>(m) + sizeof(double) - 1) / sizeof(double);
  if (mem_alloc_doubles(&work, doubles + kept_doubles + mark_doubles + 1, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  Products products{work,
                    work + m,
                    work + 2 * m,
                    work + 3 * m,
                    reinterpret_cast<uint8_t *>(work + doubles + kept_doubles),
                    {model->col_begin, model->col_len, model->a_rows, model->a_values, nullptr, 0,
                     nullptr, 0}};
  ReachChecks later{reinterpret_cast<ReachCheck *>(work + doubles), static_cast<int64_t>(capacity)};
  // Every row and entry left out is then a skipped row's, which adds nothing to any measure.
  RowSet rows{nullptr, m};
  if (without_free_rows && left_out_rows_unused(*without_free_rows, sol->y)) {
    products.columns = *without_free_rows;
    rows = RowSet{without_free_rows->kept_rows, without_free_rows->kept_count};
  }
  const bool ranges = mark_rows(model, sol, products, rows);
  Violations primal, dual;
  Gap gap{model->lp_params ? model->lp_params->solver_opttol : 0.0};
  const double objective =
      multiply_and_price(model, sol, products, ranges, tolerance, &dual, &later);
  check_columns(model, sol, products, tolerance, later, &primal, &dual, &gap);
  check_rows(model, sol, products, rows, tolerance, &primal, &dual, &gap);
  std::free(work);
  check->objective = objective;
  check->primal_violation = primal.absolute;
  check->relative_primal_violation = primal.relative;
  check->dual_violation = dual.absolute;
  check->relative_dual_violation = dual.relative;
  check->relative_gap = gap.beyond / (1.0 + std::fabs(objective));
  check->relative_tolerated_gap = gap.within / (1.0 + std::fabs(objective));
  check->worst_row = primal.worst_row;
  return 0;
}
