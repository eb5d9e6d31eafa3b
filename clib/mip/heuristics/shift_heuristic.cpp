// Shift-and-propagate rounding (see shift_heuristic.h).
#include "mip/heuristics/shift_heuristic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_arith.h"
#include "mip/heuristics/heuristic_compare.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/rounding_offer.h"
#include "mip/heuristics/rounding_passes.h"
#include "mip/heuristics/shift_moves.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "mipdata/column_classes.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"

namespace {

constexpr double kNotRounded = 1e30;      // search value of an integer column not yet rounded
constexpr double kIntegralEnough = 1e-5;  // largest distance to an integer that needs no rounding
constexpr int kRepairPasses = 11;
constexpr int kImprovementSweeps = 100;  // one-unit moves per column at most
constexpr long kPropagationWork = 20;    // entry visits of the propagation per entry of the rows

bool is_one_sided(int cls) {
  return cls == kColLockedUp || cls == kColLockedDown;
}

double distance_to_integer(double v) {
  return std::fabs(v - std::round(v));
}

// The row's violation by its sense from residual r (right-hand side minus activity) beyond t.
double violation(int sense, double r, double t) {
  if (sense == kSenseEqual) return std::fabs(r) > t ? std::fabs(r) : 0;
  if (sense == kSenseLess) return r < -t ? -r : 0;
  if (sense == kSenseGreater) return r > t ? r : 0;
  return 0;
}

// Puts the integer entries of each of the m rows first, by decreasing absolute coefficient where
// they are not all +-1; restore_rows gives each row its column order back. Values move with
// their indices, never rounded.
class RowOrder {
 public:
  explicit RowOrder(MipBnbContext *ctx) : ctx_(ctx) {}

  void integers_first(int m, int *row_int_count) {
    SparseMatrix *rm = ctx_->lpdata.row_matrix;
    for (int i = 0; i < m; ++i) {
      load(rm, i);
      auto integer = [&](const std::pair<int, double> &e) {
        return bnb_int_index(ctx_, lmatrix_plain_index(e.first)) >= 0;
      };
      const auto mid = std::stable_partition(entries_.begin(), entries_.end(), integer);
      const int count = static_cast<int>(mid - entries_.begin());
      row_int_count[i] = count;
      const bool units = std::all_of(entries_.begin(), mid, [](const std::pair<int, double> &e) {
        return std::fabs(e.second) == 1;
      });
      if (count >= 2 && !units) sort_by_magnitude(count);
      store(rm, i);
    }
  }

  void restore_rows(int m) {
    SparseMatrix *rm = ctx_->lpdata.row_matrix;
    for (int i = 0; i < m; ++i) {
      load(rm, i);
      std::sort(entries_.begin(), entries_.end(), [](const auto &a, const auto &b) {
        return lmatrix_plain_index(a.first) < lmatrix_plain_index(b.first);
      });
      store(rm, i);
    }
  }

 private:
  void load(const SparseMatrix *rm, int i) {
    entries_.clear();
    for (int e = rm->start[i]; e < rm->start[i + 1]; ++e)
      entries_.emplace_back(rm->index[e], rm->value[e]);
  }
  void store(SparseMatrix *rm, int i) const {
    bblpdata_rows_changed(&ctx_->lpdata);
    int e = rm->start[i];
    for (const auto &p : entries_) rm->index[e] = p.first, rm->value[e++] = p.second;
  }
  void sort_by_magnitude(int count) {
    records_.resize(count);
    for (int k = 0; k < count; ++k)
      records_[k] = {k, static_cast<float>(entries_[k].second)};
    std::qsort(records_.data(), count, sizeof(HeuValueRecord), bnbheu_compare_abs_value_desc);
    sorted_.assign(entries_.begin(), entries_.end());
    for (int k = 0; k < count; ++k) entries_[k] = sorted_[records_[k].item];
  }

  MipBnbContext *ctx_;
  std::vector<std::pair<int, double>> entries_, sorted_;
  std::vector<HeuValueRecord> records_;
};

class ShiftSearch {
 public:
  ShiftSearch(MipBnbContext *ctx, int m, double *x, const int *int_count, int *iwork, double *rc,
              double half_width, double tol, const double *lb, const double *ub)
      : ctx_(ctx),
        lp_(ctx->lpdata),
        m_(m),
        n_(ctx->lpdata.col_count),
        x_(x),
        int_count_(int_count),
        list_(iwork),
        rc_(rc),
        half_width_(half_width),
        tol_(tol),
        lb_(lb),
        ub_(ub) {
    q_.queued = iwork + n_;
    q_.queue = iwork + n_ + m;
    q_.scan = iwork + n_ + 2 * m;
    q_.int_count = int_count;
    value_.assign(n_, 0);
    score_.assign(n_, 0);
    res_.assign(m, 0);
    lo_.assign(m, 0);
    hi_.assign(m, 0);
  }

  int run() {
    scan();
    if (max_frac_ >= kIntegralEnough) {
      residuals(x_);
      bool changed = class12_rounding();
      changed = one_sided_premove() || changed;
      if (changed) scan();
    }
    if (max_frac_ < kIntegralEnough)
      std::copy(x_, x_ + n_, value_.begin());
    else
      round_all();
    residuals(value_.data());
    repair();
    if (!any_violated() && one_sided_count_ > 0) improve();
    if (any_violated()) return 0;
    int fractional = 0;
    if (!bbipdata_is_integral_count(&ctx_->ipdata, value_.data(), ctx_->settings.inttol,
                                    ctx_->settings.rel_int_tol, &fractional))
      return 0;
    std::copy(value_.begin(), value_.end(), x_);
    return 1;
  }

 private:
  int cls(int j) const { return bnbround_col_class(lp_, j); }
  bool integer(int j) const { return bnb_int_index(ctx_, j) >= 0; }
  bool fixed(int j) const { return lb_[j] == ub_[j]; }
  double rhs(int i) const { return ctx_->model->rhs[i]; }
  int sense(int i) const { return lp_.row_sense[i]; }

  // Step 1: the column list (integer columns first), the scores and the counts.
  void scan() {
    count_ = 0;
    num_int_ = 0;
    one_sided_count_ = 0;
    class12_count_ = 0;
    max_frac_ = 0;
    for (int pass = 0; pass < 2; ++pass) {
      for (int j = 0; j < n_; ++j) {
        if (integer(j) != (pass == 0)) continue;
        if (fixed(j)) {
          x_[j] = lb_[j];
          continue;
        }
        const double r = rc_[j] * lp_.obj_sign;
        if ((lb_[j] <= -kActivityInfinity && r > 0) || (ub_[j] >= kActivityInfinity && r < 0))
          rc_[j] = 0;
        list_[count_++] = j;
        if (integer(j)) {
          score_[j] = distance_to_integer(x_[j]);
          max_frac_ = std::max(max_frac_, score_[j]);
          num_int_ += 1;
        } else {
          score_[j] = std::fabs(rc_[j] * lp_.obj_sign) + 1;
        }
        if (is_one_sided(cls(j))) one_sided_count_ += 1;
        if (cls(j) == kColDominatedDown) class12_count_ += 1;
      }
    }
  }

  void residuals(const double *v) {
    for (int i = 0; i < m_; ++i) res_[i] = rhs(i);
    for (int j = 0; j < n_; ++j) {
      if (v[j] == 0) continue;
      bnbheu_shift_for_rows(ctx_, j, m_, [&](int i, double c) { res_[i] -= c * v[j]; });
    }
  }

  // Whether every other column of each row in which lowering j works against the row can always
  // take a bound that makes room: class 3 with a finite lower bound, class 4 with a finite upper
  // bound. *score receives the candidate's price of rounding up.
  bool class12_candidate(int j, float *score) const {
    const SparseMatrix *rm = lp_.row_matrix;
    const double sigma = lp_.obj_sign;
    double s = (x_[j] - std::trunc(x_[j])) * -bnbround_cost(ctx_, j);
    bool ok = true;
    bnbheu_shift_for_rows(ctx_, j, m_, [&](int i, double c) {
      if (!ok || sense(i) * c >= 0) return;
      for (int e = rm->start[i]; e < rm->start[i + 1]; ++e) {
        const int k = lmatrix_plain_index(rm->index[e]);
        if (k == j) continue;
        const double cost = -bnbround_cost(ctx_, k);
        if (cls(k) == kColLockedUp && lb_[k] > -kActivityInfinity) {
          s += cost * (x_[k] - lb_[k]);
        } else if (cls(k) == kColLockedDown && ub_[k] < kActivityInfinity) {
          s += cost * (ub_[k] - x_[k]);
        } else {
          ok = false;
          return;
        }
      }
    });
    *score = static_cast<float>(s * sigma);
    return ok;
  }

  // The value a class-12 column rounds down to: its integer part, one less at its upper bound.
  double class12_floor(int j) const {
    const double v = std::trunc(x_[j]);
    return v == ub_[j] ? v - 1 : v;
  }

  bool raises(int j) const {
    return bnbheu_shift_can_raise(ctx_, x_, res_.data(), j, m_, tol_, class12_floor(j)) != 0;
  }

  void move(int j, double v) {
    bnbheu_shift_move_column(ctx_, x_, res_.data(), j, v, m_, lb_, ub_);
  }

  // Step 4: the fractional class-12 columns rounded, cheapest first, raising the most expensive
  // ones while they fit.
  bool class12_rounding() {
    if (class12_count_ == 0) return false;
    records_.clear();
    const int cap = (n_ - 1) / 2;
    for (int k = 0; k < num_int_ && static_cast<int>(records_.size()) < cap; ++k) {
      const int j = list_[k];
      if (cls(j) != kColDominatedDown || distance_to_integer(x_[j]) <= tol_ / 1000) continue;
      float score = 0;
      if (class12_candidate(j, &score)) records_.push_back({j, score});
    }
    if (records_.empty()) return false;
    std::qsort(records_.data(), records_.size(), sizeof(HeuValueRecord), bnbheu_compare_value_asc);
    int first = 0, last = static_cast<int>(records_.size()) - 1;
    while (first <= last) {
      const int j = records_[first].item;
      const double v = class12_floor(j);
      if (!raises(j)) {
        move(j, v);
        first += 1;
        continue;
      }
      if (first == last) {
        move(j, v + 1);
        first += 1;
        continue;
      }
      int raised = 0;
      while (last > first && raises(records_[last].item)) {
        const int k = records_[last--].item;
        move(k, class12_floor(k) + 1);
        raised += 1;
      }
      if (raised == 0) {
        move(j, v + 1);
        first += 1;
      }
    }
    return true;
  }

  // Step 5: the fractional one-sided integer columns moved one unit, least safe first.
  bool one_sided_premove() {
    records_.clear();
    const double int_tol = ctx_->settings.inttol, rel_tol = ctx_->settings.rel_int_tol;
    for (int j = 0; j < n_; ++j) {
      if (!integer(j)) continue;
      const double d = distance_to_integer(x_[j]);
      if (!(d == 0.5 || (d > int_tol && d / (std::fabs(x_[j]) + 1) > rel_tol))) continue;
      const int c = cls(j);
      if (!is_one_sided(c)) break;
      const double frac = std::fabs(x_[j] - std::trunc(x_[j]));
      records_.push_back({j, static_cast<float>(c == kColLockedDown ? 1 - frac : frac)});
    }
    if (records_.size() < 2) return false;
    std::qsort(records_.data(), records_.size(), sizeof(HeuValueRecord),
               bnbheu_compare_abs_value_desc);
    bool changed = false;
    for (const HeuValueRecord &r : records_) {
      const double before = x_[r.item];
      bnbheu_shift_improve_column(ctx_, r.item, x_, res_.data(), m_);
      changed = changed || x_[r.item] != before;
    }
    return changed;
  }

  // Enters column j's box [a, b] into the ranges of its rows.
  void enter_box(int j, double a, double b) {
    bnbheu_shift_for_rows(ctx_, j, m_, [&](int i, double c) {
      const double top = c > 0 ? b : a, bottom = c > 0 ? a : b;
      if (lo_[i] != -kShiftUnbounded)
        lo_[i] = std::fabs(top) >= kActivityInfinity ? -kShiftUnbounded : lo_[i] - c * top;
      if (hi_[i] != kShiftUnbounded)
        hi_[i] = std::fabs(bottom) >= kActivityInfinity ? kShiftUnbounded : hi_[i] - c * bottom;
    });
  }

  void enter_boxes() {
    for (int i = 0; i < m_; ++i) lo_[i] = hi_[i] = rhs(i);
    for (int j = 0; j < n_; ++j) {
      if (fixed(j)) {
        value_[j] = lb_[j];
        enter_box(j, lb_[j], lb_[j]);
      } else if (!integer(j)) {
        value_[j] = x_[j];
        enter_box(j, x_[j] - half_width_, x_[j] + half_width_);
      } else {
        value_[j] = kNotRounded;
        const int c = cls(j);
        const double f = std::floor(x_[j]);
        if (c == kColLockedUp)
          enter_box(j, lb_[j], lb_[j]);
        else if (c == kColLockedDown)
          enter_box(j, ub_[j], ub_[j]);
        else if (f <= lb_[j])
          enter_box(j, lb_[j], lb_[j] + 1);
        else if (f + 1 >= ub_[j])
          enter_box(j, ub_[j] - 1, ub_[j]);
        else
          enter_box(j, f, f + 1);
      }
    }
  }

  bool rounded(int j) const { return value_[j] != kNotRounded; }

  int rm_entries() const { return m_ > 0 ? lp_.row_matrix->start[m_] : 0; }

  void fix(int j, int up) {
    bnbheu_shift_fix_column(ctx_, m_, j, lo_.data(), hi_.data(), x_, value_.data(), up, &q_, tol_,
                            lb_, ub_);
  }

  // The first integer entry of row i whose column is not yet rounded, -1 when none.
  int first_open_entry(int i) const {
    const SparseMatrix *rm = lp_.row_matrix;
    for (int k = 0; k < int_count_[i]; ++k)
      if (!rounded(lmatrix_plain_index(rm->index[rm->start[i] + k]))) return k;
    return -1;
  }

  // The direction the rows of u ask for: 1 up, 0 down, -1 when no row tells. A side whose room
  // is less than the unit the rounding takes from it asks for the other direction, the more
  // strongly the less room is left.
  int direction(int u) const {
    double up = -1, down = -1;
    bnbheu_shift_for_rows(ctx_, u, m_, [&](int i, double c) {
      if (c == 0) return;
      const double a = std::fabs(c);
      if (sense(i) != kSenseGreater && hi_[i] != kShiftUnbounded) {
        const double room = hi_[i] / a;  // rounding up (c > 0) or down (c < 0) takes a
        if (room < 1 - tol_) (c > 0 ? down : up) = std::max(c > 0 ? down : up, 1 - room);
      }
      if (sense(i) != kSenseLess && lo_[i] != -kShiftUnbounded) {
        const double room = -lo_[i] / a;  // rounding down (c > 0) or up (c < 0) takes a
        if (room < 1 - tol_) (c > 0 ? up : down) = std::max(c > 0 ? up : down, 1 - room);
      }
    });
    if (up < 0 && down < 0) return -1;
    return up >= 0 && (down < 0 || up > down) ? 1 : 0;
  }

  // Works the queue until it is empty: the unrounded integer columns of each queued row that
  // its rows give a direction are rounded that way.
  // A queued row is walked again from its first entry, so on long rows the walks could grow with
  // the square of the entries: once they have visited kPropagationWork times the rows' entries,
  // no fixing queues a row any more.
  void propagate() {
    const SparseMatrix *rm = lp_.row_matrix;
    while (queued_rows() > 0) {
      const int i = q_.queue[q_.head];
      for (int k = std::max(q_.scan[i], 0); q_.scan[i] >= 0 && k < int_count_[i]; ++k) {
        const int u = lmatrix_plain_index(rm->index[rm->start[i] + k]);
        if (++work_ > work_limit_) q_.open = 0;
        if (rounded(u) || fixed(u) || is_one_sided(cls(u))) continue;
        work_ += bnbround_column(ctx_, u).count;
        const int d = direction(u);
        if (d >= 0) fix(u, d);
      }
      q_.scan[i] = -1;
      q_.queued[i] = 0;
      q_.head = q_.head + 1 == m_ ? 0 : q_.head + 1;
      in_queue_ -= 1;
    }
  }

  int queued_rows() {
    // Rows the fixings queued since the last look: each raised the tail by one.
    in_queue_ += (q_.tail - last_tail_ + m_) % m_;
    last_tail_ = q_.tail;
    return in_queue_;
  }

  // The direction of a column that no row asks for: its reduced cost, else its place in its
  // bounds or the nearest integer, class 4 up and class 3 down; a nearly integral column keeps
  // its integer.
  int free_direction(int j) const {
    const double x = x_[j];
    if (distance_to_integer(x) <= ctx_->settings.inttol)
      return std::round(x) > bnbheu_shift_rounded_value(x, lb_[j], ub_[j], 0) ? 1 : 0;
    const double r = rc_[j] * lp_.obj_sign;
    if (r > 0) return 0;
    if (r < 0) return 1;
    int up;
    const double f = std::trunc(x);
    if (f <= lb_[j])
      up = 0;
    else if (f >= ub_[j])
      up = 1;
    else
      up = x - std::floor(x) > 0.5 || (x - std::floor(x) == 0.5 && x < 0) ? 1 : 0;
    if (cls(j) == kColLockedDown) up = 1;
    if (cls(j) == kColLockedUp) up = 0;
    return up;
  }

  // Step 6: every integer column rounded, by propagation first and in list order when the queue
  // runs dry.
  void round_all() {
    divbandb_sort_by_key(count_, list_, score_.data());
    enter_boxes();
    // Every row starts queued (and flagged, so that no fixing queues it a second time).
    for (int i = 0; i < m_; ++i) {
      q_.queue[i] = i;
      q_.queued[i] = 1;
      q_.scan[i] = first_open_entry(i);
    }
    q_.head = 0;
    q_.tail = m_ - 1;
    last_tail_ = q_.tail;
    in_queue_ = m_;
    q_.open = max_frac_;
    work_ = 0;
    work_limit_ = kPropagationWork * (static_cast<long>(rm_entries()) + m_);
    int next = 0;
    for (;;) {
      if (m_ > 0) propagate();
      while (next < count_ && (!integer(list_[next]) || rounded(list_[next]))) next += 1;
      if (next == count_) return;
      const int j = list_[next];
      fix(j, free_direction(j));
    }
  }

  bool any_violated() const {
    for (int i = 0; i < m_; ++i)
      if (violation(sense(i), res_[i], tol_) > 0) return true;
    return false;
  }

  // Moves column j by d in the search values; returns the rows it repaired.
  int shift(int j, double d) {
    int repaired = 0;
    bnbheu_shift_for_rows(ctx_, j, m_, [&](int i, double c) {
      const bool was = violation(sense(i), res_[i], tol_) > 0;
      res_[i] -= c * d;
      if (was && violation(sense(i), res_[i], tol_) == 0) repaired += 1;
    });
    value_[j] += d;
    return repaired;
  }

  int repair_class3(int j) {
    const double x = value_[j];
    if (x <= lb_[j]) return 0;
    double s = 0;
    bnbheu_shift_for_rows(ctx_, j, m_, [&](int i, double c) {
      const double r = res_[i] - s * c;
      if ((c > 0 && r < 0) || (c < 0 && r > 0))
        s = std::max(lb_[j] - x, -std::trunc(-res_[i] / c + 0.99));
    });
    return s != 0 ? shift(j, s) : 0;
  }

  int repair_class4(int j) {
    const double x = value_[j];
    if (x >= ub_[j]) return 0;
    double s = 0;
    bnbheu_shift_for_rows(ctx_, j, m_, [&](int i, double c) {
      const double r = res_[i] - s * c;
      if ((c > 0 && r > 0) || (c < 0 && r < 0))
        s = std::min(ub_[j] - x, std::trunc(res_[i] / c + 0.99));
    });
    return s != 0 ? shift(j, s) : 0;
  }

  int repair_integer(int j) {
    const double x = value_[j];
    double worst = 0, up = std::max(ub_[j] - x, 0.0), down = std::max(x - lb_[j], 0.0);
    bnbheu_shift_for_rows(ctx_, j, m_, [&](int i, double c) {
      if (c == 0) return;
      const int t = sense(i);
      worst = std::max(worst, violation(t, res_[i], tol_));
      if ((t == kSenseLess && c > 0) || (t == kSenseGreater && c < 0) || t == kSenseEqual)
        up = std::min(up, std::max(res_[i] / c, 0.0));
      if ((t == kSenseLess && c < 0) || (t == kSenseGreater && c > 0) || t == kSenseEqual)
        down = std::min(down, std::max(-res_[i] / c, 0.0));
    });
    if (worst == 0) return 0;
    if (up > down) return std::trunc(up) != 0 ? shift(j, std::trunc(up)) : 0;
    const double d = std::min(std::trunc(down), x - lb_[j]);
    return d != 0 ? shift(j, -d) : 0;
  }

  // A continuous column moves as far as its rows let it while they hold exactly (not to the edge
  // of the tolerance: the incumbent check measures the same rows again); a direction no row
  // limits is not taken.
  int repair_continuous(int j) {
    const double x = value_[j];
    double up = std::max(ub_[j] - x, 0.0), down = std::max(x - lb_[j], 0.0), worst = 0;
    bool up_limited = false, down_limited = false;
    auto limit_up = [&](double v) { up = std::min(up, std::max(v, 0.0)), up_limited = true; };
    auto limit_down = [&](double v) {
      down = std::min(down, std::max(v, 0.0)), down_limited = true;
    };
    bnbheu_shift_for_rows(ctx_, j, m_, [&](int i, double c) {
      if (c == 0) return;
      const int s = sense(i);
      const double r = res_[i];
      worst = std::max(worst, violation(s, r, tol_));
      // Moving up by d leaves r - c d: a <= row with c > 0 and a >= row with c < 0 limit it.
      if (s == kSenseEqual || (s == kSenseLess && c > 0) || (s == kSenseGreater && c < 0))
        limit_up(r / c);
      if (s == kSenseEqual || (s == kSenseLess && c < 0) || (s == kSenseGreater && c > 0))
        limit_down(-r / c);
    });
    if (!up_limited) up = 0;
    if (!down_limited) down = 0;
    if (worst == 0 || std::max(up, down) <= 0) return 0;
    return up > down ? shift(j, up) : shift(j, -down);
  }

  // Step 8: sweeps of the integer columns, then of the continuous ones, while they repair rows.
  void repair() {
    for (int pass = 0; pass < kRepairPasses; ++pass) {
      int repaired = 0;
      for (int k = 0; k < count_; ++k) {
        const int j = list_[k];
        if (!integer(j)) continue;
        const int c = cls(j);
        repaired += c == kColLockedUp     ? repair_class3(j)
                    : c == kColLockedDown ? repair_class4(j)
                                          : repair_integer(j);
      }
      if (repaired == 0) {
        for (int k = count_ - 1; k >= 0; --k)
          if (!integer(list_[k])) repaired += repair_continuous(list_[k]);
      }
      if (repaired == 0) return;
    }
  }

  bool keeps_rows(int j, double d) const {
    bool fits = true;
    bnbheu_shift_for_rows(ctx_, j, m_, [&](int i, double c) {
      if (violation(sense(i), res_[i] - c * d, tol_) > 0) fits = false;
    });
    return fits;
  }

  // Step 9: one-unit moves of the one-sided columns toward their cheaper side while no row
  // breaks, cheapest first.
  void improve() {
    for (int k = 0; k < count_; ++k) {
      const int j = list_[k];
      const double v = bnbround_cost(ctx_, j) * lp_.obj_sign;
      score_[j] = cls(j) == kColLockedDown ? -v : v;
    }
    divbandb_sort_by_key(count_, list_, score_.data());
    for (int sweep = 0; sweep < kImprovementSweeps; ++sweep) {
      bool changed = false;
      for (int k = 0; k < count_; ++k) {
        const int j = list_[k];
        if (score_[j] >= 0) continue;
        double d = 0;
        if (cls(j) == kColLockedUp) d = std::min(1.0, ub_[j] - value_[j]);
        if (cls(j) == kColLockedDown) d = -std::min(1.0, value_[j] - lb_[j]);
        if (d == 0 || !keeps_rows(j, d)) continue;
        shift(j, d);
        changed = true;
      }
      if (!changed) return;
    }
  }

  MipBnbContext *ctx_;
  const BbLpData &lp_;
  const int m_, n_;
  double *x_;
  const int *int_count_;
  int *list_;
  double *rc_;
  const double half_width_, tol_;
  const double *lb_, *ub_;
  ShiftRowQueue q_;
  std::vector<double> value_, score_, res_, lo_, hi_;
  std::vector<HeuValueRecord> records_;
  int count_ = 0, num_int_ = 0, one_sided_count_ = 0, class12_count_ = 0;
  double max_frac_ = 0;
  int in_queue_ = 0, last_tail_ = 0;
  long work_ = 0, work_limit_ = 0;
};

// Whether a point of objective z (model sense) may be offered: it beats the incumbent and the
// user's cutoff.
bool worth_offering(const MipBnbContext *ctx, double z) {
  const double s = ctx->lpdata.obj_sign;
  const BnbIncumbentState &inc = ctx->incumbent;
  const int state = ctx->outcome.mip_status;
  const bool beats = state == 0 || (state == 3 && s * z < s * inc.incumbent_user_obj);
  return beats && (inc.usecutoffobj <= 0 || s * z < s * inc.cutoffobj);
}

}  // namespace

int bnbheu_shift_int_work(int num_cols, int m) {
  return 3 * m + num_cols;
}

int bnbheu_shift_search(MipBnbContext *ctx, int m, double *point, const int *row_int_count,
                        int *iwork, double *rc, double half_width, double tol, const double *col_lb,
                        const double *col_ub) {
  ShiftSearch search(ctx, m, point, row_int_count, iwork, rc, half_width, tol, col_lb, col_ub);
  return search.run();
}

int bnbheu_shift_heuristic(MipBnbContext *ctx, int *iwork, int iwork_len, int m, double tol,
                           int *row_int_count, const double *col_lb, const double *col_ub,
                           const double *point, const double *rc, int *error) {
  *error = 0;
  BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count;
  if (iwork_len < bnbheu_shift_int_work(n, m) || lp.nonlinear_rows > 0 || lp.cone_count > 0)
    return 0;
  if (m > lp.row_count || !bblpdata_ensure_rowwise(&lp)) return 0;
  std::vector<double> x(point, point + n), costs(rc, rc + n);
  RowOrder order(ctx);
  order.integers_first(m, row_int_count);
  const int found = bnbheu_shift_search(ctx, m, x.data(), row_int_count, iwork, costs.data(), 0,
                                        tol, col_lb, col_ub);
  order.restore_rows(m);
  if (!found) return 0;
  int failures = 0;
  const double z = nlpeval_objective(ctx->model, x.data(), &failures);
  if (failures > 0 || !worth_offering(ctx, z)) return 1;
  const double before = ctx->incumbent.incumbent_obj;
  heuristic_offer_point(ctx, heuristic_point(x.data(), z, kFoundByRounding), error);
  return ctx->incumbent.incumbent_obj < before ? 2 : 1;
}

int bnbheu_shift_relaxation_point(MipBnbContext *ctx, int *error) {
  *error = 0;
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  const RelaxationSnapshot &snap = ctx->relax.snapshot;
  if (static_cast<int>(snap.x.size()) < n || static_cast<int>(snap.dj.size()) < n) return 0;
  std::vector<int> iwork(bnbheu_shift_int_work(n, m)), counts(m);
  return bnbheu_shift_heuristic(ctx, iwork.data(), static_cast<int>(iwork.size()), m,
                                ctx->settings.feas_tol, counts.data(), ctx->node.col_lower.data(),
                                ctx->node.col_upper.data(), snap.x.data(), snap.dj.data(), error);
}

int bnbheu_shift_run(const MipView &view, HeuristicCall &call) {
  call.result = bnbheu_shift_relaxation_point(view.records, &call.error);
  return call.error;
}
