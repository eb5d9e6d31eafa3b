// The small-rows dynamic programme (see small_rows_solver.h).
#include "mip/small_solvers/small_rows_solver.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mipdata/bblpdata_activity.h"
#include "model/callback_dispatch.h"
#include "model/solver_model.h"

namespace {

// Runs a forward pass over the integer columns that keeps a pool of partial solutions and extends
// each by every multiplicity of the next column. The entry point checks the model, orders its
// columns, tests the rows no integer column touches and then calls SmallRows::run(). Rows borrow
// slots in the state vectors, all stated so that larger values are better, which lets one
// comparison serve both for pruning and for dominance. A state stores just a history node, and the
// entry point rebuilds the point from that chain of parents before it computes the slacks. The
// first limit reached, in slots, states or nodes, ends the pass with a status.
constexpr int kMaxRange = 7;
constexpr int kDominanceStates = 1000;
constexpr int kLongColumn = 5;

bool fixed(const double *lower, const double *upper, int j) {
  return !(lower[j] < upper[j]);
}

// What the model check finds.
struct SmallRowsModel {
  std::vector<int> int_cols;     // the integer columns taking part, in the order of the programme
  std::vector<int> tag;          // per row: (row + 1) x sense, a slack marker, or 0 (equality)
  std::vector<int> slack_of;     // per row: the slack column, -1 none
  std::vector<double> rhs;       // reduced by the slacks' finite bounds
  std::vector<int> int_entries;  // per row: entries in integer columns
  std::vector<int> empty_cols;   // continuous columns in no row
  double constant = 0;           // objective of the fixed columns
};

bool row_free(const BbLpData &lp, int i) {
  return lp.row_sense[i] == kSenseFree;
}

// 1 when the model fits the programme (mode d: 1 below work factor 2, else 2).
int knapsolve_check_small_rows_model(MipBnbContext *ctx, const double *lower, const double *upper,
                                     const double *rhs, const double *costs, int mode,
                                     SmallRowsModel *out) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count, m = lp.row_count;
  const double zero_tol = ctx->settings.zero_tol;
  out->tag.resize(m);
  out->slack_of.assign(m, -1);
  out->rhs.assign(rhs, rhs + m);
  out->int_entries.assign(m, 0);
  for (int i = 0; i < m; ++i) out->tag[i] = (i + 1) * lp.row_sense[i];
  int long_columns = 0;
  for (int j = 0; j < n; ++j) {
    if (fixed(lower, upper, j)) {
      out->constant += costs[j] * lower[j];
      continue;
    }
    const BbColumnEntries e = bblpdata_column_entries(&lp, j);
    if (bnb_int_index(ctx, j) >= 0) {
      // A zero lower bound lets the multiplicity in the programme be the column's value itself,
      // with no shift.
      if (lower[j] != 0 || upper[j] - lower[j] > kMaxRange) return 0;
      for (int k = 0; k < e.count; ++k) out->int_entries[lmatrix_plain_index(e.rows[k])] += 1;
      // In mode 1 a column counts as long from 5 entries and the fourth such column is refused; in
      // mode 2 the limits are 10 entries and the seventh.
      if (e.count >= 5 * mode && ++long_columns > 3 * mode) return 0;
      out->int_cols.push_back(j);
      continue;
    }
    const bool lower_infinite = lower[j] <= -kActivityInfinity;
    const bool upper_infinite = upper[j] >= kActivityInfinity;
    // Exactly one bound must be finite, because that bound turns the equality row into a one-sided
    // row.
    if (!(lower_infinite || upper_infinite) || (lower_infinite && upper_infinite)) return 0;
    if (std::fabs(costs[j]) > zero_tol || e.count > 1) return 0;
    if (e.count == 0) {
      out->empty_cols.push_back(j);
      continue;
    }
    const int i = lmatrix_plain_index(e.rows[0]);
    // A nonzero tag means the row was an inequality or already has a slack, so this also refuses a
    // second slack in one row.
    if (row_free(lp, i) || out->tag[i] != 0) return 0;
    const double a = e.values[0];
    // The slack is measured from its finite bound. For 2x + 3s = 14 with s >= 2 the right-hand
    // side becomes 14 - 6 = 8, and the row then reads 2x <= 8.
    out->rhs[i] -= a * (upper_infinite ? lower[j] : upper[j]);
    // The slack term can only grow from its bound when the coefficient is positive and the upper
    // bound infinite, or when the coefficient is negative and the lower bound infinite; the
    // integer part is then at most the right-hand side. In the two other cases it is at least
    // that.
    const bool acts_less = (a > 0) == upper_infinite;
    out->tag[i] = (acts_less ? 1 : -1) * (m + j + 1);
    out->slack_of[i] = j;
  }
  if (out->int_cols.empty()) return 0;
  int dense_rows = 0;
  for (int i = 0; i < m; ++i)
    if (out->int_entries[i] > 12 * mode) ++dense_rows;
  return dense_rows > 4 * mode ? 0 : 1;
}

// Orders the integer columns: the special ones (entries in set rows or +-1 entries of forcing
// rows) first, then the others, each by the row of fewest integer entries among its rows; the
// columns of more than five entries last.
void knapsolve_order_integer_columns(MipBnbContext *ctx, SmallRowsModel *model) {
  const BbLpData &lp = ctx->lpdata;
  const int m = lp.row_count;
  std::vector<long long> key(lp.col_count, 0);
  std::vector<char> special(lp.col_count, 0);
  for (int j : model->int_cols) {
    const BbColumnEntries e = bblpdata_column_entries(&lp, j);
    int key_row = -1, extra = 0;
    for (int k = 0; k < e.count; ++k) {
      const int i = lmatrix_plain_index(e.rows[k]);
      // The lower row index breaks ties, so the choice does not depend on the order of the
      // column's entries.
      if (key_row < 0 || model->int_entries[i] < model->int_entries[key_row] ||
          (model->int_entries[i] == model->int_entries[key_row] && i < key_row))
        key_row = i;
      const int cls = lp.row_class.empty() ? 0 : static_cast<unsigned char>(lp.row_class[i]);
      const double a = std::fabs(e.values[k]);
      if (cls == kRowSetPacking || cls == kRowSetPackingReversed ||
          (cls == kRowOddBinaryForcing && a == 1))
        extra += 1;
      else if (cls == kRowOddBinaryForcing && a > 1)
        extra += e.count - 1;
    }
    // Columns with the same chosen row get neighbouring keys, which lets short rows open and close
    // quickly. With m = 10, row 4 and 3 integer entries the key is 3 * 10 + 4 + 1 = 35.
    key[j] =
        key_row < 0 ? 0 : static_cast<long long>(model->int_entries[key_row]) * m + key_row + 1;
    // The bonus moves a special column forward among the special ones; the sort puts those ahead
    // of the rest whatever their keys are.
    key[j] -= extra;
    special[j] = extra > 0;
  }
  std::vector<int> &cols = model->int_cols;
  int placed = static_cast<int>(cols.size());
  // Long columns are swapped behind placed and stay out of the sort. After a swap q does not
  // advance, since the column that came in has not been tested yet.
  for (int q = 0; q < placed;) {
    if (bblpdata_column_entries(&lp, cols[q]).count > kLongColumn)
      std::swap(cols[q], cols[--placed]);
    else
      ++q;
  }
  std::stable_sort(cols.begin(), cols.begin() + placed, [&](int a, int b) {
    if (special[a] != special[b]) return special[a] > special[b];
    return key[a] < key[b];
  });
}

// The history of the states: a node per (column position, multiplicity) step with its parent
// and a reference count; freed nodes are reused.
class History {
 public:
  // Indices below kFirst are never handed out or counted: 0 means both the empty history of the
  // first state and the failure of make().
  explicit History(int capacity)
      : parent_(capacity + kFirst),
        position_(capacity + kFirst),
        units_(capacity + kFirst),
        refs_(capacity + kFirst) {
    // Pushing from the top down makes the lowest index the first to be handed out.
    for (int k = capacity + kFirst - 1; k >= kFirst; --k) free_.push_back(k);
  }
  // A new node, 0 when none is left.
  int make(int parent, int position, int units) {
    if (free_.empty()) return 0;
    const int k = free_.back();
    free_.pop_back();
    parent_[k] = parent;
    position_[k] = position;
    units_[k] = units;
    refs_[k] = 1;
    // A node is held once by the state that owns it and once by each child, so a chain survives
    // the removal of the state it passed through.
    if (parent >= kFirst) refs_[parent] += 1;
    return k;
  }
  void knapsolve_release_node(int k) {
    // When the last holder goes, the node's own hold on its parent goes too, so the walk continues
    // upwards until it meets a node still in use or the root. The parent is read after the push,
    // which leaves parent_ untouched.
    while (k >= kFirst && --refs_[k] == 0) {
      free_.push_back(k);
      k = parent_[k];
    }
  }
  int parent(int k) const { return parent_[k]; }
  int position(int k) const { return position_[k]; }
  int units(int k) const { return units_[k]; }
  static constexpr int kFirst = 3;

 private:
  std::vector<int> parent_, position_, units_, refs_, free_;
};

// The states of the programme: a vector of `slots` partial activities, an objective to maximise
// and a history node each.
struct StatePool {
  int slots, capacity, count = 0;
  std::vector<double> vec, obj;
  std::vector<int> node;
  StatePool(int s, int c)
      : slots(s), capacity(c), vec(static_cast<size_t>(s) * c), obj(c), node(c) {}
  // States lie one after another in a single array of fixed size, so pointers from this call stay
  // valid while states are added.
  double *at(int p) { return vec.data() + static_cast<size_t>(p) * slots; }
  void move(int from, int to) {
    std::copy(at(from), at(from) + slots, at(to));
    obj[to] = obj[from];
    node[to] = node[from];
  }
};

class SmallRows {
 public:
  // Work factor 1 gives 16 slots, 15000 states and 25000 nodes; work factor 10 gives 80 slots,
  // 150000 states and 250000 nodes.
  SmallRows(MipBnbContext *ctx, SmallRowsModel &model, int work_factor, double time_limit)
      : ctx_(ctx),
        lp_(ctx->lpdata),
        model_(model),
        time_limit_(time_limit),
        slots_(16 * std::clamp(work_factor / 2, 1, 10)),
        pool_(slots_, 15000 * work_factor),
        history_(25000 * work_factor) {}

  int run(const double *upper, const double *costs, int *status, int *best);
  const StatePool &pool() const { return pool_; }
  const History &history() const { return history_; }

 private:
  MipBnbContext *ctx_;
  const BbLpData &lp_;
  SmallRowsModel &model_;
  double time_limit_;
  int slots_;
  StatePool pool_;
  History history_;
  std::vector<int> plus_slot_, minus_slot_;  // per row, 0 closed (slot numbers from 1)
  std::vector<int> free_slots_;
  std::vector<double> low_, cap_;  // per slot + 1
  int top_slot_ = 0;

  int take_slot() {
    if (free_slots_.empty()) return 0;
    // Taking the smallest number keeps top_slot_ low, which shortens the scans in check_and_cap()
    // and in the dominance test.
    const auto smallest = std::min_element(free_slots_.begin(), free_slots_.end());
    const int s = *smallest;
    free_slots_.erase(smallest);
    top_slot_ = std::max(top_slot_, s);
    return s;
  }
  // A row with a lower limit stores its activity, a row with an upper limit its negated activity,
  // and an equality stores both and so needs two slots. In each slot the value must reach a
  // minimum.
  bool keeps_plus(int i) const { return model_.tag[i] <= 0; }
  bool keeps_minus(int i) const { return model_.tag[i] >= 0; }
  // Below low_ not even the best later columns can repair the row, so the state is dropped. Above
  // cap_ the surplus can no longer matter; cutting it off makes states alike that differ only
  // there, and dominance can then remove more.
  bool check_and_cap(double *v) const {
    for (int s = 1; s <= top_slot_; ++s) {
      if (v[s - 1] < low_[s]) return false;
      v[s - 1] = std::min(v[s - 1], cap_[s]);
    }
    return true;
  }
  void knapsolve_partition_states();
  int time_check() const {
    const int answer =
        callback_dispatch(ctx_->model, ctx_->stats.start_time, time_limit_, kLocMip, 1);
    if (answer == 0) return 0;
    return answer > 0 ? ZKERR_TIME_LIMIT : ZKERR_USER_INTERRUPT;
  }
};

void SmallRows::knapsolve_partition_states() {
  auto dominates = [&](int a, int b) {
    if (pool_.obj[a] < pool_.obj[b]) return false;
    const double *va = pool_.at(a), *vb = pool_.at(b);
    for (int s = 0; s < top_slot_; ++s)
      if (va[s] < vb[s]) return false;
    return true;
  };
  // A state goes when another is at least as good in the objective and in every slot used so far.
  // Removal is immediate, so of two equal states one remains. The last state fills the gap, and
  // stepping p back has it examined in its turn.
  for (int p = 0; p < pool_.count; ++p) {
    for (int q = 0; q < pool_.count; ++q) {
      if (q == p || !dominates(q, p)) continue;
      history_.knapsolve_release_node(pool_.node[p]);
      pool_.move(--pool_.count, p);
      --p;
      break;
    }
  }
}

int SmallRows::run(const double *upper, const double *costs, int *status, int *best) {
  const int m = lp_.row_count;
  const std::vector<int> &cols = model_.int_cols;
  const int ncols = static_cast<int>(cols.size());
  plus_slot_.assign(m, 0);
  minus_slot_.assign(m, 0);
  // A slot that no open row holds accepts any value (it stays 0).
  low_.assign(slots_ + 1, -kStoredInfinity);
  cap_.assign(slots_ + 1, kStoredInfinity);
  for (int s = slots_; s >= 1; --s) free_slots_.push_back(s);
  // Each row's integer entries by position in the order.
  std::vector<int> position(lp_.col_count, -1);
  for (int q = 0; q < ncols; ++q) position[cols[q]] = q;
  std::vector<int> last_position(m, -1);
  for (int q = 0; q < ncols; ++q) {
    const BbColumnEntries e = bblpdata_column_entries(&lp_, cols[q]);
    // Positions are visited in rising order, so the value that remains is that of the row's last
    // column.
    for (int k = 0; k < e.count; ++k) last_position[lmatrix_plain_index(e.rows[k])] = q;
  }
  pool_.count = 1;
  std::fill(pool_.at(0), pool_.at(0) + slots_, 0.0);
  pool_.obj[0] = 0;
  pool_.node[0] = 0;
  const double eps = ctx_->settings.feas_tol, s = lp_.obj_sign;
  std::vector<double> column(slots_);
  for (int q = 0; q < ncols; ++q) {
    const int j = cols[q];
    const BbColumnEntries e = bblpdata_column_entries(&lp_, j);
    for (int k = 0; k < e.count; ++k) {
      const int i = lmatrix_plain_index(e.rows[k]);
      if (row_free(lp_, i)) continue;
      // The row's slot starts at 0 in every state, which is right because no earlier column has an
      // entry in this row.
      if (keeps_plus(i) && plus_slot_[i] == 0 && (plus_slot_[i] = take_slot()) == 0) {
        *status = kSmallRowsTooManyOpen;
        return 0;
      }
      if (keeps_minus(i) && minus_slot_[i] == 0 && (minus_slot_[i] = take_slot()) == 0) {
        *status = kSmallRowsTooManyOpen;
        return 0;
      }
    }
    // Windows of the open rows, widened by what the later columns can still add.
    for (int i = 0; i < m; ++i) {
      // The windows narrow with each column, so they are computed again for all open rows,
      // including those the current column does not touch.
      if (plus_slot_[i] == 0 && minus_slot_[i] == 0) continue;
      const double b = model_.rhs[i];
      double rise = 0, fall = 0;
      const SparseMatrix *rm = lp_.row_matrix;
      for (int k = rm->start[i]; k < rm->start[i + 1]; ++k) {
        const int c = lmatrix_plain_index(rm->index[k]);
        if (position[c] <= q) continue;
        const double d = rm->value[k] * upper[c];
        (d > 0 ? rise : fall) += std::fabs(d);
      }
      // With b = 5 and later columns that can add 4 or take away 1, the stored activity must be at
      // least 1 and is cut at 6, tolerance aside. At the row's last column both sums are 0, so
      // this becomes the final test of the row.
      if (const int p = plus_slot_[i]) {
        low_[p] = b - eps - rise;
        cap_[p] = b + eps + fall;
      }
      // Here the activity is negated, so what later columns take away lowers the minimum and what
      // they add raises the cap.
      if (const int p = minus_slot_[i]) {
        low_[p] = -b - eps - fall;
        cap_[p] = -b + eps + rise;
      }
    }
    std::fill(column.begin(), column.end(), 0.0);
    for (int k = 0; k < e.count; ++k) {
      const int i = lmatrix_plain_index(e.rows[k]);
      if (plus_slot_[i]) column[plus_slot_[i] - 1] += e.values[k];
      if (minus_slot_[i]) column[minus_slot_[i] - 1] -= e.values[k];
    }
    // The sign turns the objective round, so that a larger value is better for states just as for
    // slots.
    const double value = -s * costs[j];
    if (const int rc = time_check()) return rc;
    const int units = static_cast<int>(upper[j]);
    const int before = pool_.count;
    // New states are appended behind the old ones, and p runs downwards so that whatever state is
    // moved into a freed place has already been extended by this column.
    for (int p = before - 1; p >= 0; --p) {
      for (int k = 1; k <= units; ++k) {
        // The test comes before the window check, so a full pool ends the pass even if the next
        // candidate would have been dropped.
        if (pool_.count >= pool_.capacity) {
          *status = kSmallRowsPoolFull;
          return 0;
        }
        double *v = pool_.at(pool_.count);
        const double *from = pool_.at(p);
        for (int t = 0; t < slots_; ++t) v[t] = from[t] + k * column[t];
        if (!check_and_cap(v)) continue;
        // The node is made only for candidates that pass the window, which saves history for
        // states that live on.
        const int node = history_.make(pool_.node[p], q, k);
        if (node == 0) {
          *status = kSmallRowsRefused;
          return 0;
        }
        pool_.obj[pool_.count] = pool_.obj[p] + k * value;
        pool_.node[pool_.count++] = node;
      }
      // Multiplicity 0 is the state itself and needs no new node. It must come after the others,
      // since they are built from its vector and the cap changes that vector in place.
      if (!check_and_cap(pool_.at(p))) {
        history_.knapsolve_release_node(pool_.node[p]);
        pool_.move(--pool_.count, p);
      }
    }
    // The comparison is quadratic in the number of states, at most about a million pairs here;
    // larger pools skip it, which costs space but loses no solution.
    if (pool_.count <= kDominanceStates) knapsolve_partition_states();
    for (int k = 0; k < e.count; ++k) {
      const int i = lmatrix_plain_index(e.rows[k]);
      // This was the row's last column, and its final window has just been applied, so the slot
      // carries no more information.
      if (last_position[i] != q) continue;
      for (int *slot : {&plus_slot_[i], &minus_slot_[i]}) {
        if (*slot == 0) continue;
        // The next row to take this slot relies on starting from 0, and the open window set below
        // keeps the unused slot from rejecting or cutting any state.
        for (int p = 0; p < pool_.count; ++p) pool_.at(p)[*slot - 1] = 0;
        free_slots_.push_back(*slot);
        low_[*slot] = -kStoredInfinity;
        cap_[*slot] = kStoredInfinity;
        *slot = 0;
      }
    }
  }
  if (pool_.count == 0) {
    *status = kSmallRowsInfeasible;
    return 0;
  }
  *best = 0;
  // The strict comparison keeps the first of several equal states.
  for (int p = 1; p < pool_.count; ++p)
    if (pool_.obj[p] > pool_.obj[*best]) *best = p;
  *status = kSmallRowsSolved;
  return 0;
}

// The rows that no integer column touches must hold as they stand.
bool empty_rows_hold(const BbLpData &lp, const SmallRowsModel &model, double eps) {
  for (int i = 0; i < lp.row_count; ++i) {
    if (row_free(lp, i) || model.int_entries[i] > 0) continue;
    const double b = model.rhs[i];
    const int tag = model.tag[i];
    // The activity of such a row is 0, so b must be nonnegative for an upper limit, nonpositive
    // for a lower one and zero for an equality, within eps. The programme would not notice a
    // breach, because it opens slots only for rows that its columns touch.
    if ((tag >= 0 && b < -eps) || (tag <= 0 && b > eps)) return false;
  }
  return true;
}

}  // namespace

int knapsolve_solve_small_rows(MipBnbContext *ctx, const double *lower, const double *upper,
                               const double *rhs, const double *costs, double *x, double *objective,
                               int work_factor, int *status, double time_limit) {
  *status = kSmallRowsRefused;
  const BbLpData &lp = ctx->lpdata;
  if (!lp.row_matrix || lp.has_nonlinear) return 0;
  try {
    SmallRowsModel model;
    // This call also fills the model, with slacks already folded into tags and right-hand sides,
    // so the ordering and the empty row test have to follow it.
    if (!knapsolve_check_small_rows_model(ctx, lower, upper, rhs, costs, work_factor < 2 ? 1 : 2,
                                          &model))
      return 0;
    knapsolve_order_integer_columns(ctx, &model);
    if (!empty_rows_hold(lp, model, ctx->settings.feas_tol)) {
      *status = kSmallRowsInfeasible;
      return 0;
    }
    SmallRows dp(ctx, model, work_factor, time_limit);
    int best = -1;
    if (const int rc = dp.run(upper, costs, status, &best)) return rc;
    if (*status != kSmallRowsSolved) return 0;
    const int n = lp.col_count;
    // Integer columns start at 0 because the history holds no node for a multiplicity of 0.
    for (int j = 0; j < n; ++j) x[j] = fixed(lower, upper, j) ? lower[j] : 0;
    // These columns have no entries and no cost to speak of, so the feasible value nearest to 0
    // will do.
    for (int j : model.empty_cols) x[j] = std::clamp(0.0, lower[j], upper[j]);
    // The chain runs from the last column with a nonzero multiplicity back to the first and ends
    // at the root, whose index is below kFirst.
    for (int k = dp.pool().node[best]; k >= History::kFirst; k = dp.history().parent(k))
      x[model.int_cols[dp.history().position(k)]] = dp.history().units(k);
    std::vector<double> activity(lp.row_count, 0.0);
    for (int j : model.int_cols) {
      const BbColumnEntries e = bblpdata_column_entries(&lp, j);
      for (int k = 0; k < e.count; ++k)
        activity[lmatrix_plain_index(e.rows[k])] += e.values[k] * x[j];
    }
    for (int i = 0; i < lp.row_count; ++i) {
      const int j = model.slack_of[i];
      if (j < 0) continue;
      const BbColumnEntries e = bblpdata_column_entries(&lp, j);
      const double bound = upper[j] >= kActivityInfinity ? lower[j] : upper[j];
      // This reverses the shift made in the model check: for 2x + 3s = 14 with s >= 2 and x = 1 it
      // gives (8 - 2) / 3 + 2 = 4, and 2 + 12 is 14 again.
      x[j] = (model.rhs[i] - activity[i]) / e.values[0] + bound;
    }
    *objective = 0;
    for (int j = 0; j < n; ++j) *objective += costs[j] * x[j];
    return 0;
  } catch (const std::bad_alloc &) {
    *status = kSmallRowsRefused;
    return ZKERR_OUT_OF_MEMORY;
  }
}
