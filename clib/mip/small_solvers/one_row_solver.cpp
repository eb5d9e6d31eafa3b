// The one-row reduction route (see one_row_solver.h).
#include "mip/small_solvers/one_row_solver.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/small_solvers/knapsack_solver.h"
#include "mipdata/bblpdata_activity.h"
#include "model/callback_dispatch.h"
#include "model/solver_model.h"

namespace {

// Builds one knapsack from the rows that hold unfixed columns and turns its answer back into a
// full point. The entry point creates a OneRow, whose solve() first calls shape() to classify rows
// and columns; the later steps rely on the members filled there, above all mark_, cost_col_ and
// the slack and linking indices. Weights, values and capacity are then signed so that the knapsack
// core can maximise over them. The way back restores complemented columns first, then the linking
// column, then the cost columns, and point_holds() has the last word on the status. Refusals
// return 0 and speak through *status; nonzero returns are errors or interruptions.
constexpr double kHuge = 1e28;
// A range this large is passed to the core as 2147483647 instead of being cast, because converting
// a double outside the range of int is undefined.
constexpr int kIntInfinite = 2147483645;

class OneRow {
 public:
  OneRow(MipBnbContext *ctx, const double *rhs, const double *lower, const double *upper,
         const double *costs)
      : ctx_(ctx),
        lp_(ctx->lpdata),
        rhs_(rhs),
        lower_(lower),
        upper_(upper),
        costs_(costs),
        n_(lp_.col_count),
        m_(lp_.row_count) {}

  int solve(double *x, double *objective, int work_factor, int *status, double time_limit);

 private:
  MipBnbContext *ctx_;
  const BbLpData &lp_;
  const double *rhs_, *lower_, *upper_, *costs_;
  int n_, m_;
  std::vector<char> active_row_;
  std::vector<int> cost_col_;     // per row: its cost column + 1, 0 none
  std::vector<double> row_cost_;  // per row: the cost column's cost times the sense
  std::vector<double> row_coef_;  // per row: the cost column's coefficient
  std::vector<int> mark_;         // per column: -1 cost column, 1 complemented, 0 otherwise
  int slack_row_ = -1, slack_col_ = -1, link_col_ = -1;

  // Columns that fail this test take no part in shape() or in the items, and solve() leaves them
  // at their lower bound.
  bool unfixed(int j) const { return lower_[j] < upper_[j]; }
  bool integer(int j) const { return bnb_int_index(ctx_, j) >= 0; }
  BbColumnEntries entries(int j) const { return bblpdata_column_entries(&lp_, j); }
  int shape();
  bool point_holds(const double *x) const;
};

// Steps 1 to 4: the rows that take part, the slack, the linking column and the cost columns.
int OneRow::shape() {
  active_row_.assign(m_, 0);
  cost_col_.assign(m_, 0);
  row_cost_.assign(m_, 0);
  row_coef_.assign(m_, 0);
  mark_.assign(n_, 0);
  for (int j = 0; j < n_; ++j) {
    // A row becomes active through an unfixed column alone, so rows made up of fixed columns are
    // neither counted nor tested in point_holds().
    if (!unfixed(j)) continue;
    const BbColumnEntries e = entries(j);
    for (int k = 0; k < e.count; ++k) {
      const int i = lmatrix_plain_index(e.rows[k]);
      if (lp_.row_sense[i] != kSenseFree) active_row_[i] = 1;
    }
  }
  int rows = 0;
  for (int i = 0; i < m_; ++i) {
    if (!active_row_[i]) continue;
    ++rows;
    if (lp_.row_sense[i] == kSenseEqual) continue;
    // One inequality row is the most the route accepts, as its implied slack is the only one the
    // knapsack can absorb. This loop has to finish before the columns are classified, since the
    // slack column test reads slack_row_.
    if (slack_row_ >= 0) return kOneRowWrongShape;
    slack_row_ = i;
  }
  const double zero_tol = ctx_->settings.zero_tol;
  int cost_rows = 0;
  for (int j = 0; j < n_; ++j) {
    if (!unfixed(j) || integer(j)) continue;
    const BbColumnEntries e = entries(j);
    int in_rows = 0, row = -1;
    for (int k = 0; k < e.count; ++k) {
      const int i = lmatrix_plain_index(e.rows[k]);
      // Zero coefficients and inactive rows do not count; row ends as the last counted row, which
      // is the only one when in_rows is 1.
      if (active_row_[i] && e.values[k] != 0) ++in_rows, row = i;
    }
    const bool has_cost = std::fabs(costs_[j]) > zero_tol;
    // The sum of active rows and cost decides the role: two rows without cost make the linking
    // column, one row without cost the slack, one row with cost a cost column. Cost alone, or cost
    // with two or more rows, is refused.
    const int k = in_rows + (has_cost ? 1 : 0);
    if (k > 2) return kOneRowNotHandled;
    if (k == 0) continue;
    if (!has_cost && in_rows == 2) {
      if (link_col_ >= 0) return kOneRowWrongShape;
      link_col_ = j;
    } else if (!has_cost && in_rows == 1) {
      if (slack_col_ >= 0 || slack_row_ >= 0) return kOneRowWrongShape;
      slack_col_ = j;
    } else if (has_cost && in_rows == 1) {
      // The elimination treats the column as free to grow, hence the demand for an infinite upper
      // bound. A finite lower bound is not enforced during the reduction, so a point that breaks
      // it is caught by point_holds().
      if (cost_col_[row] != 0 || upper_[j] < 1e30 || lower_[j] > 1e30) return kOneRowWrongShape;
      cost_col_[row] = j + 1;
      row_cost_[row] = costs_[j] * lp_.obj_sign;
      for (int q = 0; q < e.count; ++q)
        if (lmatrix_plain_index(e.rows[q]) == row) row_coef_[row] = e.values[q];
      mark_[j] = -1;
      ++cost_rows;
    } else {
      return kOneRowWrongShape;
    }
  }
  // Each cost column uses up one row, and one row must be left for the knapsack, or two when a
  // linking column joins them. With 5 active rows and 4 cost columns the count fits without a
  // linking column; with 3 cost columns it fits only with one.
  const int needed = cost_rows + (link_col_ >= 0 ? 2 : 1);
  return rows == needed ? kOneRowSolved : kOneRowNotHandled;
}

// Every row that takes part and every bound hold at x.
bool OneRow::point_holds(const double *x) const {
  // The floor keeps the test usable when the feasibility tolerance is set to zero or to a very
  // small value.
  const double tol = std::max(ctx_->settings.feas_tol, 1e-9);
  for (int j = 0; j < n_; ++j)
    if (x[j] < lower_[j] - tol * (1 + std::fabs(lower_[j])) ||
        x[j] > upper_[j] + tol * (1 + std::fabs(upper_[j])))
      return false;
  std::vector<double> activity(m_, 0.0);
  for (int j = 0; j < n_; ++j) {
    if (x[j] == 0) continue;
    const BbColumnEntries e = entries(j);
    for (int k = 0; k < e.count; ++k)
      activity[lmatrix_plain_index(e.rows[k])] += e.values[k] * x[j];
  }
  for (int i = 0; i < m_; ++i) {
    if (!active_row_[i]) continue;
    // The room grows with the right-hand side: at a tolerance of 1e-6 and a right-hand side of
    // 1000 it is about 0.001.
    const double d = activity[i] - rhs_[i], room = tol * (1 + std::fabs(rhs_[i]));
    const int sense = lp_.row_sense[i];
    // Too much activity breaks every sense but greater, too little every sense but less, so an
    // equality is tested on both sides.
    if ((sense != kSenseGreater && d > room) || (sense != kSenseLess && d < -room)) return false;
  }
  return true;
}

int OneRow::solve(double *x, double *objective, int work_factor, int *status, double time_limit) {
  if ((*status = shape()) != kOneRowSolved) return 0;
  // Step 5: the knapsack row t with the slack's coefficient u and sign v.
  int t = -1;
  // v = -1 turns a greater row into a less row. With neither slack nor linking column t stays -1,
  // and the capacity test of step 7 refuses the model.
  double u = 1, v = 1;
  if (slack_row_ >= 0) {
    t = slack_row_;
    v = lp_.row_sense[t] == kSenseGreater ? -1 : 1;
  } else if (slack_col_ >= 0) {
    const BbColumnEntries e = entries(slack_col_);
    for (int k = 0; k < e.count; ++k)
      if (active_row_[lmatrix_plain_index(e.rows[k])])
        t = lmatrix_plain_index(e.rows[k]), u = e.values[k];
    if (lower_[slack_col_] <= 0) {
      *status = kOneRowSlackAtZero;
      return 0;
    }
  }
  // Step 6: the capacity.
  double w = 0;
  int link_source = -1;
  if (link_col_ >= 0) {
    if (upper_[link_col_] < kHuge || (slack_col_ >= 0 && upper_[slack_col_] < kHuge)) {
      *status = kOneRowNotHandled;
      return 0;
    }
    const BbColumnEntries e = entries(link_col_);
    int r[2] = {-1, -1};
    double d[2] = {0, 0};
    for (int k = 0, q = 0; k < e.count && q < 2; ++k)
      if (active_row_[lmatrix_plain_index(e.rows[k])])
        r[q] = lmatrix_plain_index(e.rows[k]), d[q++] = e.values[k];
    // The row with a nonzero right-hand side gives the value of the linking column y, which is put
    // into the other row. From 2y = 10 and 3x - 4y + s = 0 the code gets f = -10 * (-4) / 2 = 20,
    // which stands for 3x + s = 20.
    const int from = rhs_[r[0]] != 0 ? 0 : 1, to = 1 - from;
    const double f = -rhs_[r[from]] * d[to] / d[from];
    // When the slack sits in the source row, the substitution carries it over too: 2y + s = 10 put
    // into 3x - 4y = 0 gives 3x + 2s = 20, so u becomes -1 * (-4) / 2 = 2.
    if (t != r[to]) u = -u * d[to] / d[from];
    t = r[to];
    link_source = r[from];
    w = u < 0 ? -f : f;
  } else if (slack_col_ >= 0 && upper_[slack_col_] < kHuge) {
    if (rhs_[t] != 0) {
      *status = kOneRowNotHandled;
      return 0;
    }
    w = u > 0 ? -upper_[slack_col_] : upper_[slack_col_];
    u = -u;
  } else {
    w = t >= 0 ? v * rhs_[t] : 0;
    if (u < 0) w = -w;
  }
  // Step 7: complement the columns of row t that make room.
  if (w <= 0) {
    if (t < 0) {
      *status = kOneRowNotHandled;
      return 0;
    }
    const SparseMatrix *rm = lp_.row_matrix;
    // Replacing x by its upper bound minus x' turns a negative weight into a positive one and
    // raises the capacity. For 5x - 3y >= 2 with x <= 4, v is -1 and w starts at -2; x has v * a =
    // -5, so w grows by 20 to 18. All columns that qualify are complemented, even if fewer would
    // do.
    for (int k = rm->start[t]; k < rm->start[t + 1]; ++k) {
      const int j = lmatrix_plain_index(rm->index[k]);
      const double a = rm->value[k];
      if (!unfixed(j) || !integer(j) || j == link_col_ || mark_[j] < 0) continue;
      if (lower_[j] != 0 || upper_[j] >= 1e30 || v * a >= 0) continue;
      mark_[j] = 1;
      w += std::fabs(v * a) * upper_[j];
    }
    if (w <= 0) {
      *status = kOneRowNotHandled;
      return 0;
    }
  }
  // Step 8: the items.
  const double zero_tol = ctx_->settings.zero_tol, sign = lp_.obj_sign;
  const double d_sign = u < 0 ? -1 : 1;
  std::vector<int> items;
  std::vector<double> weight(n_, 0), value(n_, 0);
  // Columns that no later step sets, the fixed ones among them, keep this value.
  for (int j = 0; j < n_; ++j) x[j] = lower_[j];
  for (int j = 0; j < n_; ++j) {
    if (!unfixed(j) || !integer(j) || j == link_col_ || mark_[j] < 0) continue;
    const double h = mark_[j] == 1 ? -1 : 1;
    if (std::fabs(costs_[j]) > zero_tol) value[j] = -sign * costs_[j] * h;
    const BbColumnEntries e = entries(j);
    for (int k = 0; k < e.count; ++k) {
      const int i = lmatrix_plain_index(e.rows[k]);
      if (!active_row_[i]) continue;
      if (cost_col_[i]) {
        // The cost column z of row i equals (rhs - activity) / coefficient, so each unit of x
        // changes the cost through z. With cost 2, coefficient 4 and an entry of 6, one unit of x
        // saves 2 * 6 / 4 = 3. The constant part is dropped here, as the objective is summed
        // afresh at the end.
        value[j] += h * row_cost_[i] * e.values[k] / row_coef_[i];
      } else if (i == t) {
        // The factor h follows a complemented column, so weight and value both refer to x' once
        // mark_ is 1.
        weight[j] += v * d_sign * h * e.values[k];
      } else {
        *status = kOneRowNotHandled;
        return 0;
      }
    }
    items.push_back(j);
  }
  // Step 9: fix what needs no choice, turn the rest into positive items.
  double capacity = w;
  std::vector<double> level(n_, 0);
  std::vector<int> bound(n_, 0), active;
  std::vector<char> flipped(n_, 0);
  auto item_lower = [&](int j) { return mark_[j] == 1 ? 0.0 : lower_[j]; };
  auto item_upper = [&](int j) { return mark_[j] == 1 ? upper_[j] - lower_[j] : upper_[j]; };
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const int j = *it;
    double &a = weight[j], &c = value[j];
    const double lo = item_lower(j), up = item_upper(j);
    // Equal signs mean a real trade between value and capacity, so these items go to the core; all
    // others have a best end of their range and are fixed there.
    if (a * c > 0) {
      bound[j] =
          up >= kIntInfinite || up - lo >= kIntInfinite ? 2147483647 : static_cast<int>(up - lo);
      // Counting down from the upper bound makes both signs positive. With a = -2, c = -3, upper
      // bound 5 and capacity 4, the item gets weight 2 and value 3, and the capacity rises to 14.
      // The references write through to weight and value, which step 12 has to undo.
      if (a < 0) {
        if (up >= kHuge) {
          *status = kOneRowUnbounded;
          return 0;
        }
        flipped[j] = 1;
        capacity -= up * a;
        a = -a;
        c = -c;
      } else {
        capacity -= lo * a;
      }
      active.push_back(j);
      continue;
    }
    double fix = 0;
    // More of such an item uses capacity and gains nothing, so the lower end is best; the other
    // branch holds items that free capacity or add value at no expense, which go to the upper end.
    if (a >= 0 && c <= 0) {
      if (c < 0 && lo <= -kHuge) {
        *status = kOneRowUnbounded;
        return 0;
      }
      fix = lo;
    } else {
      if (c > 0 && up >= kHuge) {
        *status = kOneRowNotHandled;
        return 0;
      }
      fix = up;
    }
    if (std::fabs(fix) > kKnapsackLevelLimit) {
      *status = kOneRowViolated;
      return 0;
    }
    level[j] = fix;
    capacity -= a * fix;
  }
  // Steps 10 and 11: the knapsack.
  {
    const int answer =
        callback_dispatch(ctx_->model, ctx_->stats.start_time, time_limit, kLocMip, 1);
    if (answer != 0) return answer > 0 ? ZKERR_TIME_LIMIT : ZKERR_USER_INTERRUPT;
  }
  // For work factor 1 this is 75000 states plus half the rows and columns; both work arrays hold
  // two entries per state.
  const int states = (150000 * work_factor + n_ + m_) / 2;
  std::vector<double> dwork(2 * static_cast<size_t>(states));
  std::vector<int> iwork(2 * static_cast<size_t>(states)), counts(n_, 0);
  double best = 0, relaxation = 0;
  const int rc = knapsolve_knapsack_core(ctx_->model, static_cast<int>(active.size()), capacity,
                                         weight.data(), value.data(), bound.data(), active.data(),
                                         counts.data(), &best, &relaxation, states, dwork.data(),
                                         iwork.data(), ctx_->stats.start_time, time_limit,
                                         ctx_->settings.feas_tol, ctx_->settings.inttol);
  if (rc != 0) return rc;
  if (best == -1) {
    *status = kOneRowGaveUp;
    return 0;
  }
  // Step 12: the point.
  std::vector<char> chosen(n_, 0);
  for (int j : active) chosen[j] = 1;
  double s = 0;
  for (int j : items) {
    double item = level[j];
    if (chosen[j]) item = flipped[j] ? item_upper(j) - counts[j] : item_lower(j) + counts[j];
    // The sum is compared with w, not with capacity, which has already lost the fixed levels and
    // lower ends. Flipped items therefore need their earlier sign back.
    const double original = flipped[j] ? -weight[j] : weight[j];
    s += original * item;
    x[j] = item;
  }
  // The allowance is capped at 1e-4, reached when w is 49 in size; for w = 20 it is 4.2e-5. It
  // matters where no slack exists and the knapsack row must be met as an equality.
  const double tol = std::min(1e-4, 2e-6 * (std::fabs(w) + 1));
  const double r = w - s;
  if (slack_col_ >= 0) {
    x[slack_col_] = r / u;
  } else if (slack_row_ < 0 && std::fabs(r) > tol) {
    *status = kOneRowViolated;
    return 0;
  }
  std::vector<double> activity(m_, 0.0);
  for (int j : items) {
    // x still holds the item's level here, so complemented columns are converted on the fly; the
    // loop that rewrites x must come after this one.
    const double real = mark_[j] == 1 ? upper_[j] - x[j] : x[j];
    const BbColumnEntries e = entries(j);
    for (int k = 0; k < e.count; ++k)
      activity[lmatrix_plain_index(e.rows[k])] += e.values[k] * real;
  }
  for (int j : items)
    if (mark_[j] == 1) x[j] = upper_[j] - x[j];
  if (link_source >= 0) {
    // The linking column from the row it came from, whose other entries are now known.
    const BbColumnEntries e = entries(link_col_);
    for (int k = 0; k < e.count; ++k)
      if (lmatrix_plain_index(e.rows[k]) == link_source)
        x[link_col_] = (rhs_[link_source] - activity[link_source]) / e.values[k];
    // The cost columns read activity next, so the linking column has to be added before them.
    const BbColumnEntries f = entries(link_col_);
    for (int k = 0; k < f.count; ++k)
      activity[lmatrix_plain_index(f.rows[k])] += f.values[k] * x[link_col_];
  }
  for (int i = 0; i < m_; ++i)
    if (cost_col_[i]) x[cost_col_[i] - 1] = (rhs_[i] - activity[i]) / row_coef_[i];
  *objective = 0;
  for (int j = 0; j < n_; ++j) *objective += costs_[j] * x[j];
  // The reduction leaves some bounds and right-hand sides untested, so a failed check here
  // withdraws the answer even though x and *objective are already written.
  if (!point_holds(x)) *status = kOneRowNotHandled;
  return 0;
}

}  // namespace

int knapsolve_solve_one_row(MipBnbContext *ctx, const double *rhs, const double *lower,
                            const double *upper, const double *costs, double *x, double *objective,
                            int work_factor, int *status, double time_limit) {
  *status = kOneRowSolved;
  // Step 7 walks the knapsack row through row_matrix, and the substitutions hold for linear rows
  // only.
  if (!ctx->lpdata.row_matrix || ctx->lpdata.has_nonlinear) {
    *status = kOneRowNotHandled;
    return 0;
  }
  // The work arrays are vectors owned by this call, so a failed allocation unwinds them before it
  // becomes a return code.
  try {
    OneRow route(ctx, rhs, lower, upper, costs);
    return route.solve(x, objective, work_factor, status, time_limit);
  } catch (const std::bad_alloc &) {
    *status = kOneRowNoMemory;
    return ZKERR_OUT_OF_MEMORY;
  }
}
