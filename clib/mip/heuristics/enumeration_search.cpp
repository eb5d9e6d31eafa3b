// The enumeration search (see enumeration_search.h).
#include "mip/heuristics/enumeration_search.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/heuristic_family.h"
#include "mipdata/bblpdata_activity.h"
#include "model/callback_dispatch.h"
#include "model/solver_model.h"

namespace {

constexpr int kTriedLower = 2;
constexpr int kTriedUpper = 4;
constexpr int kNodesBetweenChecks = 100;
constexpr int kColLowerFree = 3;  // column class: lowering the column breaks no row
constexpr int kColUpperFree = 4;  // column class: raising the column breaks no row

int column_class(const BbLpData &lp, int j) {
  return lp.col_class.empty() ? 0 : lp.col_class[j];
}

bool row_passed_over(const BbLpData &lp, int i) {
  return lp.row_sense[i] == kSenseFree || (lp.row_flags[i] & (kRowIgnored | kRowNonlinear));
}

// A row's activity over its columns, the slack left out: F = b - minimal activity and
// G = b - maximal activity, each with whether its side is finite.
struct RowRange {
  bool min_finite, max_finite;
  double f, g;
};

RowRange range_of(int sense, const BbActivity &act) {
  const int slack_min = sense == kSenseGreater ? 1 : 0;
  const int slack_max = sense == kSenseLess ? 1 : 0;
  return RowRange{act.min_finite == act.terms - slack_min, act.max_finite == act.terms - slack_max,
                  act.min_residual, act.max_residual};
}

RowRange stored_range(const BbLpData &lp, int i) {
  BbActivity act;
  act.terms = lp.term_count[i];
  act.min_finite = lp.min_finite[i];
  act.max_finite = lp.max_finite[i];
  act.min_residual = lp.min_residual[i];
  act.max_residual = lp.max_residual[i];
  return range_of(lp.row_sense[i], act);
}

// The search's working state: its own bounds (told to BbLpData at every change), the candidates
// and the listed columns, and the running objective values in the minimising sense.
class EnumSearch {
 public:
  explicit EnumSearch(MipBnbContext *ctx)
      : ctx_(ctx),
        lp_(ctx->lpdata),
        ip_(ctx->ipdata),
        lower_(ctx->node.col_lower),
        upper_(ctx->node.col_upper),
        int_lower_(ctx->ipdata.int_lower),
        int_upper_(ctx->ipdata.int_upper) {}

  int run(const double *point, const double *weights, int *status, int stop_at_first,
          int private_mode, int *found, const double *rhs, double *best_objective, double *best_x);

  int collect_listed(int *count, int *list, int *row_count);

 private:
  MipBnbContext *ctx_;
  BbLpData &lp_;
  const BbIpData &ip_;
  std::vector<double> lower_, upper_;
  std::vector<int> int_lower_, int_upper_;
  std::vector<double> rhs_, x_;
  std::vector<int> candidates_, listed_;
  double sign_ = 1, base_ = 0, bound_ = 0, limit_ = 1e30;
  double feas_ = 1e-6;
  bool prune_ = true;
  // A leaf set an integer column beyond the int range, which the int bounds cannot hold: the
  // search cannot judge such leaves and leaves the model to the tree.
  bool beyond_int_range_ = false;

  int ncols() const { return lp_.col_count; }
  int nrows() const { return lp_.row_count; }
  double cost(int j) const { return sign_ * bblpdata_objective_coef(&lp_, j); }
  int index(int j) const { return bnb_int_index(ctx_, j); }
  bool fixed(int j) const {
    const int p = index(j);
    return p >= 0 ? int_lower_[p] == int_upper_[p] : lower_[j] >= upper_[j];
  }
  double lo(int j) const {
    const int p = index(j);
    return p < 0                                ? lower_[j]
           : int_lower_[p] <= kIntLowerInfinite ? -kStoredInfinity
                                                : int_lower_[p];
  }
  double up(int j) const {
    const int p = index(j);
    return p < 0 ? upper_[j] : int_upper_[p] >= kIntUpperInfinite ? kStoredInfinity : int_upper_[p];
  }
  // The cheaper end of a column's range in the minimising sense, +-1e30 when infinite.
  double cheaper(int j) const { return cost(j) >= 0 ? lo(j) : up(j); }

  void recompute(int i) {
    bblpdata_recompute_row(&lp_, rhs_.data(), lower_.data(), upper_.data(), ip_.int_map.data(),
                           int_lower_.data(), int_upper_.data(), i, nullptr);
  }
  void set_bounds(int j, double new_lo, double new_up);
  RowRange fresh_range(int i) {
    if (lp_.row_flags[i] & kRowStale) recompute(i);
    return stored_range(lp_, i);
  }
  bool row_infeasible(int i);
  int check_column_rows(int j, int *room_row, double *room, bool raised = false);
  double largest_open_coefficient(int i) const;
  int check_all_rows();
  int choose_column(int level, const double *point);
  int first_value(int j, const double *point) const;
  bool set_listed_columns(double *objective, std::vector<double> *undo);
  int time_check();
  int leaf(int private_mode, int *found, double *best_objective, double *best_x, bool *stop);
};

// An integer bound as the int the integer bounds keep: the sentinels beyond their range.
int int_bound(double v) {
  if (v <= kIntLowerInfinite) return kIntMinusInfinity;
  if (v >= kIntUpperInfinite) return kIntPlusInfinity;
  return static_cast<int>(v);
}

void EnumSearch::set_bounds(int j, double new_lo, double new_up) {
  const int p = index(j);
  if (p >= 0) {
    const int l = int_bound(new_lo), u = int_bound(new_up);
    if (l != int_lower_[p]) bblpdata_int_lower_changed(&lp_, j, int_lower_[p], l);
    int_lower_[p] = l;
    if (u != int_upper_[p]) bblpdata_int_upper_changed(&lp_, j, int_upper_[p], u);
    int_upper_[p] = u;
    return;
  }
  if (new_lo != lower_[j]) bblpdata_lower_bound_changed(&lp_, j, lower_[j], new_lo);
  lower_[j] = new_lo;
  if (new_up != upper_[j]) bblpdata_upper_bound_changed(&lp_, j, upper_[j], new_up);
  upper_[j] = new_up;
}

bool EnumSearch::row_infeasible(int i) {
  const RowRange r = fresh_range(i);
  const int sense = lp_.row_sense[i];
  const bool below = r.min_finite && r.f < -feas_;  // the least activity is above b
  const bool above = r.max_finite && r.g > feas_;   // the largest activity is below b
  if (sense == kSenseLess) return below;
  if (sense == kSenseGreater) return above;
  return below || above || (r.min_finite && r.max_finite && r.f < r.g - feas_);
}

// The largest |coefficient| in row i of a candidate not fixed yet (0 without one): how far one
// fixing can still move the row's activity.
double EnumSearch::largest_open_coefficient(int i) const {
  const SparseMatrix *rm = lp_.row_matrix;
  double largest = 0;
  for (int p = rm->start[i]; p < rm->start[i + 1]; ++p) {
    const int k = lmatrix_plain_index(rm->index[p]);
    if (index(k) >= 0 && up(k) - lo(k) == 1) largest = std::max(largest, std::fabs(rm->value[p]));
  }
  return largest;
}

// ~row of the first row of column j that cannot hold; the number of its rows + 1 when every one
// is passed over or holds whatever the free columns do; else 0. *room_row and *room: the row
// with the largest room (G of a >= or equality row with a finite maximal side, -F of a <= or
// equality row with a finite minimal side), `raised` by the row's largest open candidate
// coefficient: a row whose room one fixing of a candidate can use up comes first.
int EnumSearch::check_column_rows(int j, int *room_row, double *room, bool raised) {
  const BbColumnEntries e = bblpdata_column_entries(&lp_, j);
  *room_row = -1;
  *room = -1e30;
  bool all_redundant = true;
  for (int k = 0; k < e.count; ++k) {
    const int i = lmatrix_plain_index(e.rows[k]);
    if (row_passed_over(lp_, i)) continue;
    if (row_infeasible(i)) return ~i;
    const RowRange r = stored_range(lp_, i);
    const int sense = lp_.row_sense[i];
    const double lift = raised ? largest_open_coefficient(i) : 0;
    if (sense != kSenseLess && r.max_finite && r.g + lift > *room)
      *room = r.g + lift, *room_row = i;
    if (sense != kSenseGreater && r.min_finite && lift - r.f > *room)
      *room = lift - r.f, *room_row = i;
    const bool redundant = (sense == kSenseLess && r.max_finite && r.g > -feas_ / 10) ||
                           (sense == kSenseGreater && r.min_finite && r.f < feas_ / 10);
    all_redundant = all_redundant && redundant;
  }
  return all_redundant ? e.count + 1 : 0;
}

int EnumSearch::check_all_rows() {
  for (int i = 0; i < nrows(); ++i)
    if (!row_passed_over(lp_, i) && row_infeasible(i)) return ~i;
  return 0;
}

int EnumSearch::time_check() {
  const double limit = ctx_->settings.has_time_limit ? ctx_->settings.timlim : -1;
  const int answer = callback_dispatch(ctx_->model, ctx_->stats.start_time, limit, kLocMip, 1);
  if (answer == 0) return 0;
  return answer > 0 ? ZKERR_TIME_LIMIT : ZKERR_USER_INTERRUPT;
}

int EnumSearch::collect_listed(int *count, int *list, int *row_count) {
  *count = 0;
  std::fill(row_count, row_count + nrows(), 0);
  auto row_nonlinear = [&](int i) {
    return !lp_.row_flags.empty() && (lp_.row_flags[i] & kRowNonlinear) != 0;
  };
  auto col_nonlinear = [&](int j) {
    return !lp_.col_flags.empty() && (lp_.col_flags[j] & kColNonlinear) != 0;
  };
  auto wide = [&](int j) { return index(j) < 0 || up(j) - lo(j) >= 2; };
  std::vector<int> single, multi;
  for (int j = 0; j < ncols(); ++j) {
    const BbColumnEntries e = bblpdata_column_entries(&lp_, j);
    if (fixed(j) || !wide(j)) {
      for (int k = 0; k < e.count; ++k) row_count[lmatrix_plain_index(e.rows[k])] += 1;
      continue;
    }
    if (e.count == 1) {
      if (row_nonlinear(lmatrix_plain_index(e.rows[0])) || col_nonlinear(j)) return 0;
      single.push_back(j);
    } else {
      multi.push_back(j);
    }
  }
  auto row_length = [&](int i) { return lp_.row_matrix->start[i + 1] - lp_.row_matrix->start[i]; };
  auto determine = [&](int j) {
    const BbColumnEntries e = bblpdata_column_entries(&lp_, j);
    for (int k = 0; k < e.count; ++k) row_count[lmatrix_plain_index(e.rows[k])] += 1;
  };
  size_t ordered = 0;
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t q = ordered; q < multi.size(); ++q) {
      const int j = multi[q];
      const BbColumnEntries e = bblpdata_column_entries(&lp_, j);
      bool sole = false;
      for (int k = 0; k < e.count && !sole; ++k) {
        const int i = lmatrix_plain_index(e.rows[k]);
        sole = lp_.row_sense[i] == kSenseEqual && !row_nonlinear(i) &&
               row_length(i) - row_count[i] == 1;
      }
      if (!sole) continue;
      std::swap(multi[ordered++], multi[q]);
      determine(j);
      moved = true;
    }
  }
  auto alone_in_rows = [&](int j, int own) {
    const BbColumnEntries e = bblpdata_column_entries(&lp_, j);
    for (int k = 0; k < e.count; ++k) {
      const int i = lmatrix_plain_index(e.rows[k]);
      if (row_nonlinear(i) || row_length(i) - row_count[i] > own) return false;
    }
    return true;
  };
  for (size_t q = ordered; q < multi.size(); ++q)
    if (!alone_in_rows(multi[q], 1)) return 0;
  for (int j : single)
    if (!alone_in_rows(j, 1)) return 0;
  if (lp_.obj_nonlinear_terms)
    for (int j : multi)
      if (col_nonlinear(j)) return 0;
  for (int j : multi) list[(*count)++] = ~j;
  for (int j : single) list[(*count)++] = j;
  return 1;
}

int EnumSearch::first_value(int j, const double *point) const {
  const int l = static_cast<int>(lo(j));
  if (point) return point[j] - l < 0.5 ? l : l + 1;
  const int cls = column_class(lp_, j);
  if (cls == kColUpperFree) return l + 1;
  if (cls == kColLowerFree) return l;
  return cost(j) > 0 ? l : l + 1;
}

// The column to fix at `level`: the level's own when its rows settle it; else a later one whose
// worse value alone reaches the cutoff; else, without a point, a column of the row with the
// largest room (raised by the row's largest open candidate coefficient), the one that covers the
// room with the largest cost.
int EnumSearch::choose_column(int level, const double *point) {
  int row = -1;
  double room = 0;
  if (check_column_rows(candidates_[level], &row, &room, point == nullptr) > 0) return 0;
  const int count = static_cast<int>(candidates_.size());
  if (prune_) {
    for (int q = level; q < count; ++q) {
      const int j = candidates_[q];
      const double c = cost(j);
      if (bound_ + std::fabs(c) >= limit_) {
        std::swap(candidates_[level], candidates_[q]);
        return 0;
      }
    }
  }
  if (row < 0 || point) return 0;
  const SparseMatrix *rm = lp_.row_matrix;
  int choice = -1;
  double a_choice = 0;
  for (int q = level; q < count; ++q) {
    const int j = candidates_[q];
    double a = 0;
    for (int k = rm->start[row]; k < rm->start[row + 1]; ++k)
      if (lmatrix_plain_index(rm->index[k]) == j) a = std::fabs(rm->value[k]);
    if (a == 0) continue;
    bool take = choice < 0;
    if (!take && room - a_choice >= feas_) {
      take = room - a < feas_ || a > a_choice + feas_ ||
             (std::fabs(a - a_choice) < feas_ &&
              std::fabs(cost(j)) > std::fabs(cost(candidates_[choice])));
    } else if (!take) {
      take = std::fabs(cost(j)) > std::fabs(cost(candidates_[choice]));
    }
    if (take) {
      choice = q;
      a_choice = a;
    }
  }
  if (choice >= 0) std::swap(candidates_[level], candidates_[choice]);
  return 0;
}

// Sets every listed column from its rows, in list order, each fixed before the next is set.
// False when some column has no value; *objective gains their costs. `undo` records each
// column's bounds before it was set.
bool EnumSearch::set_listed_columns(double *objective, std::vector<double> *undo) {
  for (int entry : listed_) {
    const int j = entry < 0 ? ~entry : entry;
    double l = lo(j), u = up(j);
    const BbColumnEntries e = bblpdata_column_entries(&lp_, j);
    for (int k = 0; k < e.count; ++k) {
      const int i = lmatrix_plain_index(e.rows[k]);
      if (row_passed_over(lp_, i)) continue;
      double a = 0;
      const BbActivity act = bblpdata_row_bounds_without(
          &lp_, rhs_.data(), lower_.data(), upper_.data(), ip_.int_map.data(), int_lower_.data(),
          int_upper_.data(), i, nullptr, j, &a);
      if (a == 0) continue;
      const int sense = lp_.row_sense[i];
      const RowRange r = range_of(sense, act);
      // a x <= F when the others are at their least, a x >= G when at their largest.
      if (sense != kSenseGreater && r.min_finite)
        (a > 0 ? u : l) = a > 0 ? std::min(u, r.f / a) : std::max(l, r.f / a);
      if (sense != kSenseLess && r.max_finite)
        (a > 0 ? l : u) = a > 0 ? std::max(l, r.g / a) : std::min(u, r.g / a);
    }
    if (u < l - feas_) return false;
    const double c = cost(j);
    double v = 0;
    if (index(j) < 0) {
      v = c >= 0 && l > -kActivityInfinity ? l : u;
    } else if (c >= 0 && l > kIntLowerInfinite) {
      v = std::ceil(l - feas_);
    } else {
      v = std::floor(u + feas_);
    }
    if (std::fabs(v) >= kActivityInfinity) return false;
    if (index(j) >= 0 && (v <= kIntLowerInfinite || v >= kIntUpperInfinite)) {
      beyond_int_range_ = true;
      return false;
    }
    if (v < l - (std::fabs(l) + 10) * feas_ || v > u + (std::fabs(u) + 10) * feas_) return false;
    undo->push_back(lo(j));
    undo->push_back(up(j));
    set_bounds(j, v, v);
    *objective += c * v;
  }
  return true;
}

// A leaf: the listed columns set, the rows checked, the point kept or offered. *stop when the
// search must end.
int EnumSearch::leaf(int private_mode, int *found, double *best_objective, double *best_x,
                     bool *stop) {
  double value = base_;
  for (int j : candidates_) value += cost(j) * lo(j);
  std::vector<double> undo;
  bool ok = set_listed_columns(&value, &undo);
  const double objective = sign_ * value;
  if (ok && !private_mode) ok = value < sign_ * ctx_->incumbent.incumbent_user_obj;
  if (ok) ok = check_all_rows() == 0;
  int rc = 0;
  if (ok) {
    for (int j = 0; j < ncols(); ++j) x_[j] = lo(j);
    if (private_mode) {
      if (!*found || value < sign_ * *best_objective) {
        std::copy(x_.begin(), x_.end(), best_x);
        *best_objective = objective;
        *found = 1;
        limit_ = value;
      }
    } else {
      int error = 0;
      const double limit = ctx_->settings.has_time_limit ? ctx_->settings.timlim : -1;
      MipPointOffer offer = heuristic_point(x_.data(), objective, kFoundByEnumeration);
      offer.time_limit = limit;
      heuristic_offer_point(ctx_, offer, &error);
      limit_ = ctx_->incumbent.incumbent_obj;
      rc = error;
    }
  }
  for (size_t q = undo.size() / 2; q-- > 0;) {
    const int j = listed_[q] < 0 ? ~listed_[q] : listed_[q];
    set_bounds(j, undo[2 * q], undo[2 * q + 1]);
  }
  *stop = rc != 0;
  return ok ? (rc ? rc : 1) : 0;
}

int EnumSearch::run(const double *point, const double *weights, int *status, int stop_at_first,
                    int private_mode, int *found, const double *rhs, double *best_objective,
                    double *best_x) {
  sign_ = lp_.obj_sign;
  feas_ = ctx_->settings.feas_tol;
  x_.assign(ncols(), 0);
  if (rhs)
    rhs_.assign(rhs, rhs + nrows());
  else
    rhs_ = ctx_->node.row_rhs;
  std::vector<int> list(ncols()), row_count(nrows());
  int count = 0;
  *status = kEnumerationNotRun;
  if (!collect_listed(&count, list.data(), row_count.data())) return 0;
  listed_.assign(list.begin(), list.begin() + count);

  base_ = sign_ * lp_.obj_constant;
  std::vector<double> priority(ncols(), 0);
  for (int j = 0; j < ncols(); ++j) {
    if (fixed(j)) {
      base_ += cost(j) * lo(j);
      continue;
    }
    if (index(j) < 0 || up(j) - lo(j) != 1) continue;
    candidates_.push_back(j);
    const double c = std::fabs(bblpdata_objective_coef(&lp_, j));
    if (point) {
      const double f = point[j] - lo(j) - std::floor(point[j] - lo(j));
      double r = f <= 0.5 ? f : 1 - f;
      const int cls = column_class(lp_, j);
      if ((cls == kColLowerFree && point[j] == 1) || (cls == kColUpperFree && point[j] == 0)) r = 1;
      priority[j] = weights ? std::fabs(weights[j]) * std::max(r, 1e-8) + r + r * c / ncols()
                            : r + c / ncols();
    } else {
      priority[j] = bblpdata_column_entries(&lp_, j).count + c;
    }
  }
  bound_ = base_;
  for (int j : candidates_) bound_ += cost(j) * cheaper(j);
  for (int entry : listed_) {
    const int j = entry < 0 ? ~entry : entry;
    const double end = cheaper(j);
    if (cost(j) != 0 && std::fabs(end) >= kActivityInfinity) return 0;
    bound_ += cost(j) * end;
  }
  prune_ = lp_.obj_nonlinear_terms == 0;
  if (candidates_.empty()) return 0;
  std::stable_sort(candidates_.begin(), candidates_.end(),
                   [&](int a, int b) { return priority[a] > priority[b]; });
  limit_ = private_mode ? 1e30 : ctx_->incumbent.incumbent_obj;
  *status = 0;
  if (check_all_rows() != 0) return 0;

  const long node_limit = ctx_->settings.enumeration_node_limit;
  const int depth = static_cast<int>(candidates_.size());
  std::vector<int> tried(depth, 0), first(depth, 0);
  std::vector<int> start_lo(depth);
  int level = 0, nodes = 0, rc = 0;
  bool any = false, stopped = false;
  auto fix = [&](int j, double v) {
    bound_ += cost(j) * (v - cheaper(j));
    set_bounds(j, v, v);
  };
  auto release = [&](int q) {
    const int j = candidates_[q];
    const double v = lo(j);
    set_bounds(j, start_lo[q], start_lo[q] + 1);
    bound_ -= cost(j) * (v - cheaper(j));
  };
  while (true) {
    if (ctx_->stats.enumeration_steps++ % kNodesBetweenChecks == 0 && (rc = time_check()) != 0)
      break;
    if (node_limit > 0 && nodes >= node_limit) {
      rc = ZKERR_TIME_LIMIT;
      break;
    }
    ++nodes;
    if (tried[level] == (kTriedLower | kTriedUpper)) {
      release(level);
      tried[level] = 0;
      if (level == 0) break;
      --level;
      continue;
    }
    if (tried[level] == 0) {
      choose_column(level, point);
      start_lo[level] = static_cast<int>(lo(candidates_[level]));
      first[level] = first_value(candidates_[level], point);
    } else {
      release(level);
    }
    const int j = candidates_[level];
    const int v = tried[level] == 0 ? first[level] : 2 * start_lo[level] + 1 - first[level];
    tried[level] |= v == start_lo[level] ? kTriedLower : kTriedUpper;
    fix(j, v);
    const int cls = column_class(lp_, j);
    const bool safe = (cls == kColUpperFree && v > start_lo[level]) ||
                      (cls == kColLowerFree && v == start_lo[level]);
    int row = -1;
    double room = 0;
    if ((prune_ && bound_ >= limit_) || (!safe && check_column_rows(j, &row, &room) < 0)) continue;
    if (level + 1 < depth) {
      ++level;
      continue;
    }
    bool stop = false;
    const int outcome = leaf(private_mode, found, best_objective, best_x, &stop);
    if (outcome > 1) rc = outcome;
    if (outcome > 0) any = true;
    if (stop || (outcome == 1 && stop_at_first) || beyond_int_range_) {
      stopped = true;
      break;
    }
  }
  for (int q = level; q >= 0; --q)
    if (tried[q] != 0) release(q);
  *status = beyond_int_range_ ? kEnumerationNotRun : any && !stopped && rc == 0 ? 1 : 0;
  return rc;
}

// Whether the int bounds, which the search reads and changes, hold every integer column's
// bounds: a finite bound beyond the int range counts as infinite there, so the search would set
// the column from its rows alone, past that bound, and a walk that found no point would claim
// the model infeasible.
bool int_bounds_hold_columns(const MipBnbContext *ctx) {
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    if (ip.int_lower[p] <= kIntLowerInfinite && ctx->node.col_lower[j] > -kStoredInfinity)
      return false;
    if (ip.int_upper[p] >= kIntUpperInfinite && ctx->node.col_upper[j] < kStoredInfinity)
      return false;
  }
  return true;
}

}  // namespace

int knapsolve_collect_continuous_columns(MipBnbContext *ctx, int *count, int *list,
                                         int *row_count) {
  EnumSearch search(ctx);
  return search.collect_listed(count, list, row_count);
}

int knapsolve_enumerate(MipBnbContext *ctx, const double *point, const double *weights, int *status,
                        int *iwork, double *dwork, int iwork_len, int dwork_len, int stop_at_first,
                        int private_mode, int *found, const double *rhs, double *best_objective,
                        double *best_x) {
  *status = kEnumerationNotRun;
  if (found) *found = 0;
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  const int nint = ctx->ipdata.int_col_count;
  if (!iwork || !dwork || iwork_len < n + m || dwork_len < n + std::max(m, 2 * nint)) return 0;
  if (ctx->lpdata.has_nonlinear || ctx->lpdata.nonlinear_rows > 0 || !ctx->lpdata.row_matrix ||
      !int_bounds_hold_columns(ctx))
    return 0;
  int found_here = 0;
  try {
    EnumSearch search(ctx);
    return search.run(point, weights, status, stop_at_first, private_mode,
                      found ? found : &found_here, rhs, best_objective, best_x);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}

int knapsolve_enumeration_run(const MipView &view, HeuristicCall &call) {
  MipBnbContext *ctx = view.records;
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  std::vector<double> dwork(static_cast<size_t>(n + std::max(m, 2 * ctx->ipdata.int_col_count)));
  std::vector<int> iwork(static_cast<size_t>(n + m));
  int status = kEnumerationNotRun;
  double unused_objective = 0;
  const int rc = knapsolve_enumerate(ctx, view.x, call.costs, &status, iwork.data(), dwork.data(),
                                     static_cast<int>(iwork.size()), static_cast<int>(dwork.size()),
                                     0, 0, nullptr, nullptr, &unused_objective, nullptr);
  call.result = status != kEnumerationNotRun ? 1 : 0;
  return rc;
}
