// The problem of one solve: hand-over, evaluation with its cache, Hessian assembly, measures.
#include "ext/nlpsolver/ipopt/nlp_problem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace {

// OPTION is asked until it answers a blank name; a caller that never does is cut off here.
constexpr int kMaxOptions = 1000;
// Doubling steps along a ray before it counts as bounded: 2^100 times the step of the iterates
// passes the unboundedness threshold from any step that is not lost in rounding.
constexpr int kRayDoublings = 100;
// Largest Hessian structure built from second derivatives along directions (pairs of a row's
// nonlinear columns summed over the rows).
constexpr int64_t kMaxDirectionPairs = 2000000;

bool is_blank(const char *name) {
  for (int i = 0; i < COI_OPTION_NAME_WIDTH && name[i] != '\0'; ++i)
    if (name[i] != ' ') return false;
  return true;
}

bool name_is(const char *name, const char *wanted) {
  const size_t len = std::strlen(wanted);
  if (std::strncmp(name, wanted, len) != 0) return false;
  for (size_t i = len; i < COI_OPTION_NAME_WIDTH && name[i] != '\0'; ++i)
    if (name[i] != ' ') return false;
  return true;
}

}  // namespace

int NlpProblem::load() {
  if (cb_.num_vars < 0 || cb_.num_cons < 1 || !cb_.readmatrix || !cb_.fdeval || !cb_.status ||
      !cb_.solution)
    return COI_ERR_DEFINITION;
  n_ = cb_.num_vars;
  m1_ = cb_.num_cons;
  if (read_matrix() != 0) return COI_ERR_DEFINITION;
  read_options();
  point_ = start_;
  value_stamp_.assign(m1_, -1);
  grad_stamp_.assign(m1_, -1);
  values_.assign(m1_, 0.0);
  grads_.assign(ent_col_.size(), 0.0);
  dense_.assign(n_, 0.0);
  if (cb_.lagr2d) {
    hessian_ = HessianSource::kLagrangian;
  } else if (cb_.dir2d && has_nonlinear_) {
    hessian_ = HessianSource::kDirections;
  } else if (!has_nonlinear_) {
    hessian_ = HessianSource::kLagrangian;  // the zero Hessian of a linear problem
  }
  const int rc = build_hessian_structure();
  if (rc != 0) return rc;
  if (hessian_ == HessianSource::kDirections && !probe_directions()) {
    hessian_ = HessianSource::kNone;
    h_row_.clear();
    h_col_.clear();
    approximation_reason_ = "the second-derivative routine gives none at the start point";
  }
  if (!approximation_reason_.empty())
    control_send_line(cb_,
                      "Exact second derivatives are not used (" + approximation_reason_ +
                          "): the solve approximates the Hessian by limited-memory updates.",
                      MessageKind::kNotice);
  return 0;
}

int NlpProblem::read_matrix() {
  lower_.assign(n_, -COI_INFINITY);
  upper_.assign(n_, COI_INFINITY);
  start_.assign(n_, 0.0);
  std::vector<int> vsta(n_, 0), esta(m1_, 0), colsta(n_ + 1, 0);
  type_.assign(m1_, COI_ROW_N);
  rhs_.assign(m1_, 0.0);
  std::vector<int> rowno(cb_.num_nz, 0), nlflag(cb_.num_nz, 0);
  std::vector<double> value(cb_.num_nz, 0.0);
  if (cb_.readmatrix(lower_.data(), start_.data(), upper_.data(), vsta.data(), type_.data(),
                     rhs_.data(), esta.data(), colsta.data(), rowno.data(), value.data(),
                     nlflag.data(), n_, m1_ - 1, cb_.num_nz, cb_.usrmem) != 0)
    return COI_ERR_DEFINITION;
  // The column starts must run from 0 to NUMNZ without going back, and every row index and
  // type must be one the layer knows: anything else would be read out of bounds.
  if (colsta[0] != 0 || colsta[n_] != cb_.num_nz) return COI_ERR_DEFINITION;
  for (int j = 0; j < n_; ++j)
    if (colsta[j + 1] < colsta[j]) return COI_ERR_DEFINITION;
  for (int k = 0; k < cb_.num_nz; ++k)
    if (rowno[k] < 0 || rowno[k] >= m1_) return COI_ERR_DEFINITION;
  for (int r = 0; r < m1_; ++r)
    if (type_[r] < COI_ROW_E || type_[r] > COI_ROW_N) return COI_ERR_DEFINITION;
  for (int j = 0; j < n_; ++j)
    if (std::isnan(lower_[j]) || std::isnan(upper_[j]) || std::isnan(start_[j]))
      return COI_ERR_DEFINITION;
  build_rows(colsta, rowno, value, nlflag);
  return 0;
}

void NlpProblem::build_rows(const std::vector<int> &colsta, const std::vector<int> &rowno,
                            const std::vector<double> &value, const std::vector<int> &nlflag) {
  const int nz = cb_.num_nz;
  row_begin_.assign(m1_ + 1, 0);
  for (int k = 0; k < nz; ++k) ++row_begin_[rowno[k] + 1];
  for (int r = 0; r < m1_; ++r) row_begin_[r + 1] += row_begin_[r];
  ent_col_.assign(nz, 0);
  ent_val_.assign(nz, 0.0);
  ent_nl_.assign(nz, 0);
  std::vector<int> fill(row_begin_.begin(), row_begin_.end() - 1);
  for (int j = 0; j < n_; ++j) {
    for (int k = colsta[j]; k < colsta[j + 1]; ++k) {
      const int at = fill[rowno[k]]++;
      ent_col_[at] = j;
      ent_val_[at] = value[k];
      ent_nl_[at] = nlflag[k] != 0;
    }
  }
  nl_begin_.assign(m1_ + 1, 0);
  nl_cols_.clear();
  for (int r = 0; r < m1_; ++r) {
    for (int k = row_begin_[r]; k < row_begin_[r + 1]; ++k)
      if (ent_nl_[k]) nl_cols_.push_back(ent_col_[k]);
    nl_begin_[r + 1] = static_cast<int>(nl_cols_.size());
  }
  has_nonlinear_ = !nl_cols_.empty();
  kept_.clear();
  for (int r = 1; r < m1_; ++r)
    if (type_[r] != COI_ROW_N && row_begin_[r + 1] > row_begin_[r]) kept_.push_back(r);
}

void NlpProblem::read_options() {
  if (!cb_.option) return;
  for (int call = 0; call < kMaxOptions; ++call) {
    double rval = 0.0;
    int ival = 0, lval = 0;
    char name[COI_OPTION_NAME_WIDTH + 1];
    std::memset(name, ' ', COI_OPTION_NAME_WIDTH);
    name[COI_OPTION_NAME_WIDTH] = '\0';
    cb_.option(&rval, &ival, &lval, name, cb_.usrmem);
    name[COI_OPTION_NAME_WIDTH] = '\0';
    if (is_blank(name)) return;
    if (name_is(name, "RTNWMI") && rval > 0) options_.feas_tol = rval;
    if (name_is(name, "RTNWMA") && rval > 0) options_.acceptable_feas_tol = rval;
    if (name_is(name, "RTREDG") && rval > 0) options_.dual_tol = rval;
    if (name_is(name, "RTOBJR") && rval > 0) options_.obj_change_tol = rval;
    if (name_is(name, "RTMAXV") && rval > 0) options_.max_value = rval;
    if (name_is(name, "LFILOG")) options_.log_frequency = std::max(1, ival);
    if (name_is(name, "LSSCAL")) options_.scaling = lval != 0;
    if (name_is(name, "LFSTAL")) options_.stall_limit = std::max(0, ival);
  }
}

void NlpProblem::set_point(const double *x, bool new_x) {
  if (!new_x && point_id_ > 0) return;
  std::copy(x, x + n_, point_.begin());
  ++point_id_;
}

void NlpProblem::go_to(const double *x) {
  const bool same =
      point_id_ > 0 &&
      (n_ == 0 || std::memcmp(x, point_.data(), sizeof(double) * static_cast<size_t>(n_)) == 0);
  set_point(x, !same);
}

bool NlpProblem::fdeval(int r, int mode, double *value) {
  const int begin = nl_begin_[r];
  const int count = nl_begin_[r + 1] - begin;
  int errcnt = 0;
  const int newpt = fde_point_id_ != point_id_ ? 1 : 0;
  fde_point_id_ = point_id_;
  double g = 0.0;
  cb_.fdeval(point_.data(), &g, dense_.data(), r, nl_cols_.data() + begin, mode, 0, &errcnt, newpt,
             n_, count, cb_.usrmem);
  if (errcnt > 0 || std::isnan(g)) {
    if (probing_) return false;
    ++eval_errors_;
    if (cb_.errmsg) {
      static const char kText[] = "Evaluation error.";
      cb_.errmsg(r, -1, -1, static_cast<int>(sizeof kText - 1), kText, cb_.usrmem);
    }
    return false;
  }
  *value = g;
  return true;
}

bool NlpProblem::row_value(int r, double *value) {
  if (value_stamp_[r] != point_id_) {
    double v = 0.0;
    if (nl_begin_[r + 1] > nl_begin_[r]) {
      if (!fdeval(r, 1, &v)) return false;
    } else {
      for (int k = row_begin_[r]; k < row_begin_[r + 1]; ++k)
        v += ent_val_[k] * point_[ent_col_[k]];
    }
    values_[r] = v;
    value_stamp_[r] = point_id_;
  }
  *value = values_[r];
  return true;
}

bool NlpProblem::objective(double *value) {
  double v = 0.0;
  if (!row_value(0, &v)) return false;
  *value = v - rhs_[0];
  return true;
}

bool NlpProblem::row_gradient(int r, const double **values) {
  if (grad_stamp_[r] != point_id_) {
    const bool nonlinear = nl_begin_[r + 1] > nl_begin_[r];
    if (nonlinear) {
      for (int k = nl_begin_[r]; k < nl_begin_[r + 1]; ++k) dense_[nl_cols_[k]] = 0.0;
      double ignored = 0.0;
      if (!fdeval(r, 2, &ignored)) return false;
    }
    for (int k = row_begin_[r]; k < row_begin_[r + 1]; ++k) {
      const double d = ent_nl_[k] ? dense_[ent_col_[k]] : ent_val_[k];
      if (std::isnan(d)) {
        ++eval_errors_;
        return false;
      }
      grads_[k] = d;
    }
    grad_stamp_[r] = point_id_;
  }
  *values = grads_.data() + row_begin_[r];
  return true;
}

int NlpProblem::build_hessian_structure() {
  h_row_.clear();
  h_col_.clear();
  if (hessian_ == HessianSource::kLagrangian && cb_.lagr2d) {
    int nhess = 0, nodrv = 0;
    cb_.lagr2d(point_.data(), nullptr, nullptr, nullptr, nullptr, &nodrv, n_, m1_ - 1, &nhess, 1,
               cb_.usrmem);
    if (nodrv != 0 || nhess < 0) {
      hessian_ = HessianSource::kNone;
      approximation_reason_ = "the Hessian routine gives no structure";
      return 0;
    }
    h_row_.assign(nhess, 0);
    h_col_.assign(nhess, 0);
    cb_.lagr2d(point_.data(), nullptr, h_row_.data(), h_col_.data(), nullptr, &nodrv, n_, m1_ - 1,
               &nhess, 2, cb_.usrmem);
    for (int k = 0; k < nhess; ++k)
      if (h_col_[k] < 0 || h_row_[k] < h_col_[k] || h_row_[k] >= n_) return COI_ERR_DEFINITION;
    if (nodrv != 0) {
      hessian_ = HessianSource::kNone;
      approximation_reason_ = "the Hessian routine gives no structure";
    }
    return 0;
  }
  if (hessian_ != HessianSource::kDirections) return 0;
  // The union over the rows of every pair of a row's FDEVAL columns. Wide rows make it dense
  // and each of their columns costs a call per evaluation: past a size the approximation is
  // the better choice (and the structure would not fit in memory).
  int64_t pairs = 0;
  for (int r = 0; r < m1_; ++r) {
    const int64_t k = nl_begin_[r + 1] - nl_begin_[r];
    pairs += k * (k + 1) / 2;
  }
  if (pairs > kMaxDirectionPairs) {
    hessian_ = HessianSource::kNone;
    approximation_reason_ = "the rows' nonlinear variables make " + std::to_string(pairs) +
                            " pairs, above the " + std::to_string(kMaxDirectionPairs) +
                            " the layer builds from directions";
    return 0;
  }
  std::map<std::pair<int, int>, int> position;
  h_pos_begin_.assign(m1_ + 1, 0);
  h_pos_.clear();
  for (int r = 0; r < m1_; ++r) {
    const int *cols = nl_cols_.data() + nl_begin_[r];
    const int k = nl_begin_[r + 1] - nl_begin_[r];
    for (int a = 0; a < k; ++a) {
      for (int b = 0; b <= a; ++b) {
        const std::pair<int, int> key{std::max(cols[a], cols[b]), std::min(cols[a], cols[b])};
        auto [it, added] = position.emplace(key, static_cast<int>(h_row_.size()));
        if (added) {
          h_row_.push_back(key.first);
          h_col_.push_back(key.second);
        }
        h_pos_.push_back(it->second);
      }
    }
    h_pos_begin_[r + 1] = static_cast<int>(h_pos_.size());
  }
  direction_.assign(n_, 0.0);
  second_.assign(n_, 0.0);
  return 0;
}

bool NlpProblem::probe_directions() {
  for (int r = 0; r < m1_; ++r) {
    const int begin = nl_begin_[r];
    if (nl_begin_[r + 1] == begin) continue;
    const int col = nl_cols_[begin];
    direction_[col] = 1.0;
    int nodrv = 0;
    cb_.dir2d(point_.data(), direction_.data(), second_.data(), r, nl_cols_.data() + begin, 1,
              &nodrv, n_, nl_begin_[r + 1] - begin, cb_.usrmem);
    direction_[col] = 0.0;
    return nodrv == 0;
  }
  return false;
}

bool NlpProblem::hessian_values(const double *u, double *values) {
  const int nh = hessian_size();
  std::fill(values, values + nh, 0.0);
  int nodrv = 0;
  if (hessian_ == HessianSource::kLagrangian) {
    if (nh == 0) return true;
    int nhess = nh;
    cb_.lagr2d(point_.data(), u, h_row_.data(), h_col_.data(), values, &nodrv, n_, m1_ - 1, &nhess,
               3, cb_.usrmem);
    return nodrv == 0;
  }
  const int newpt_base = fde_point_id_ != point_id_ ? 1 : 0;
  int newpt = newpt_base;
  for (int r = 0; r < m1_; ++r) {
    const int begin = nl_begin_[r];
    const int k = nl_begin_[r + 1] - begin;
    if (k == 0 || u[r] == 0.0) continue;
    const int *cols = nl_cols_.data() + begin;
    const int *pos = h_pos_.data() + h_pos_begin_[r];
    for (int b = 0; b < k; ++b) {
      direction_[cols[b]] = 1.0;
      for (int a = 0; a < k; ++a) second_[cols[a]] = 0.0;
      cb_.dir2d(point_.data(), direction_.data(), second_.data(), r, cols, newpt, &nodrv, n_, k,
                cb_.usrmem);
      newpt = 0;
      direction_[cols[b]] = 0.0;
      if (nodrv != 0) return false;
      // Column b of the row's Hessian: its entries at rows a >= b.
      for (int a = b; a < k; ++a) {
        const double h = second_[cols[a]];
        if (std::isnan(h)) return false;
        values[pos[a * (a + 1) / 2 + b]] += u[r] * h;
      }
    }
  }
  fde_point_id_ = point_id_;
  return true;
}

double NlpProblem::row_violation(int r, double value) const {
  switch (type_[r]) {
    case COI_ROW_E:
      return std::fabs(value - rhs_[r]);
    case COI_ROW_G:
      return std::max(0.0, rhs_[r] - value);
    case COI_ROW_L:
      return std::max(0.0, value - rhs_[r]);
    default:
      return 0.0;
  }
}

void NlpProblem::violation_from_cache(int *count, double *sum) const {
  *count = 0;
  *sum = 0.0;
  for (int r : kept_) {
    if (value_stamp_[r] < 0) continue;
    const double v = row_violation(r, values_[r]);
    if (v > options_.feas_tol) {
      ++*count;
      *sum += v;
    }
  }
}

double NlpProblem::max_violation_at(const double *x) {
  go_to(x);
  double worst = 0.0;
  for (int r = 1; r < m1_; ++r) {
    double v = 0.0;
    if (!row_value(r, &v)) return -1.0;
    worst = std::max(worst, row_violation(r, v));
  }
  return worst;
}

bool NlpProblem::has_violated_empty_row() const {
  for (int r = 1; r < m1_; ++r)
    if (row_begin_[r + 1] == row_begin_[r] && row_violation(r, 0.0) > options_.feas_tol)
      return true;
  return false;
}

bool NlpProblem::ray_is_unbounded(const double *from, const double *through,
                                  std::vector<double> *reached) {
  const std::vector<double> saved = point_;
  probing_ = true;
  const bool unbounded = falls_without_bound(from, through, reached);
  probing_ = false;
  set_point(saved.data(), true);
  return unbounded;
}

bool NlpProblem::falls_without_bound(const double *from, const double *through,
                                     std::vector<double> *reached) {
  std::vector<double> y(through, through + n_);
  double last = 0.0;
  set_point(y.data(), true);
  if (!row_value(0, &last)) return false;
  double step = 1.0;
  for (int k = 0; k < kRayDoublings; ++k, step *= 2.0) {
    for (int j = 0; j < n_; ++j)
      y[j] = std::min(std::max(through[j] + step * (through[j] - from[j]), lower_[j]), upper_[j]);
    const double violation = max_violation_at(y.data());
    double value = 0.0;
    if (violation < 0.0 || violation > options_.feas_tol || !row_value(0, &value)) return false;
    if (!(sense() * value < sense() * last)) return false;
    if (-sense() * value >= options_.max_value) {
      *reached = y;
      return true;
    }
    last = value;
  }
  return false;
}

void NlpProblem::send_message(const std::string &line, bool detail) const {
  control_send_message(cb_, line, detail);
}
