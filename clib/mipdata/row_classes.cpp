// Row classification: the whole-record pass and the two single-row forms of node preprocessing
// share one scan of a row and one set of rules; the forms differ in where the effective
// right-hand side comes from, whether the activity data are tested, and what they write.
#include "mipdata/row_classes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata.h"
#include "mipdata/bblpdata_activity.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kBoundInfinity = 1e30;  // a bound at or beyond this is absent for the rules

enum class Form { kAll, kSingle, kBounded };
enum class RowStatus { kOpen, kInfeasible, kRedundant };

// |trunc(|a| + 1e-6) - |a|| above the coefficient tolerance.
bool is_non_integral(double a, double coef_tol) {
  const double m = std::fabs(a);
  return std::fabs(std::trunc(m + 1e-6) - m) > coef_tol;
}

// One classification run: its inputs and the outputs it keeps across rows.
struct Classifier {
  BbLpData *data;
  Form form;
  SolverModel *model = nullptr;
  double ft = 0, small = 0, match_tol = 0;
  bool with_implications = false;
  const int *int_map = nullptr;
  int *slack_map = nullptr;  // the same map, to mark integral slacks (whole-record form only)
  const int *int_lower = nullptr, *int_upper = nullptr;
  const double *lower = nullptr, *upper = nullptr, *rhs = nullptr;
  bool rhs_is_residual = false;
  const int *filter = nullptr;
  int *col_mark = nullptr, *col_row_link = nullptr;
  int packing_count = 0;

  bool uses_column(int j) const { return !filter || filter[j] >= 0; }
  bool is_binary(int j) const {
    return int_map && int_map[j] >= 0 && lower[j] == 0 && upper[j] == 1;
  }
  bool is_continuous(int j) const { return !int_map || int_map[j] < 0; }
  // The right-hand side rules may use: the given one, or (whole-record form) the model's.
  bool has_rhs() const { return rhs || (form == Form::kAll && model && model->rhs); }
  double effective_rhs(int i, double fixed) const {
    if (rhs) return rhs_is_residual ? rhs[i] : rhs[i] - fixed;
    return model->rhs[i] - fixed;
  }
};

// Counts of one row's scan, over the columns the filter leaves in.
struct RowScan {
  double fixed = 0;  // sum of a * l over the fixed columns
  int free = 0;
  int B = 0, N = 0, I = 0, C = 0, U = 0, BN = 0, P1 = 0, M1 = 0, CS = 0;
  double cs_ref = 0;
  bool non_integral = false;
  int bin_col = -1, odd_col = -1, other_col = -1;
  double bin_coef = 0, odd_coef = 0, other_coef = 0;
};

RowScan scan_row(const Classifier &c, int i) {
  const BbLpData *d = c.data;
  const SparseMatrix *rm = d->row_matrix;
  const double sigma = d->row_sense[i] == kSenseGreater ? -1.0 : 1.0;
  RowScan s;
  for (int k = rm->start[i]; k < rm->start[i + 1]; ++k) {
    const int j = lmatrix_plain_index(rm->index[k]);
    const double a = rm->value[k];
    if (a == 0 || !c.uses_column(j)) continue;
    const double l = c.lower[j], u = c.upper[j];
    if (l == u) {
      s.fixed += a * l;
      continue;
    }
    s.free += 1;
    if (std::fabs(a) == 1) s.U += 1;
    if (c.is_binary(j)) {
      s.B += 1;
      s.I += 1;
      s.P1 += a == 1;
      s.M1 += a == -1;
      s.bin_col = j;
      s.bin_coef = a;
      if (std::fabs(a) != 1) {
        s.BN += 1;
        s.odd_col = j;
        s.odd_coef = a;
        s.non_integral |= is_non_integral(a, d->coef_tol);
      }
      continue;
    }
    s.non_integral |= is_non_integral(a, d->coef_tol);
    if (c.is_continuous(j)) {
      s.C += 1;
      // Equal coefficients always match, also with a zero coefficient tolerance.
      const bool bounded =
          (sigma * a > 0 && l > -kBoundInfinity) || (sigma * a < 0 && u < kBoundInfinity);
      if (bounded && (s.CS == 0 || std::fabs(std::fabs(a) - s.cs_ref) <= d->coef_tol)) {
        if (s.CS == 0) s.cs_ref = std::fabs(a);
        s.CS += 1;
      }
    } else {
      s.I += 1;
    }
    if (s.N++ == 0) {
      s.other_col = j;
      s.other_coef = a;
    }
  }
  return s;
}

// Infeasibility and redundancy from the activity data; l_margin and g_margin are the redundancy
// margins of L and G rows.
RowStatus row_status(const BbLpData *d, int i, double ft, double match_tol, double l_margin,
                     double g_margin) {
  const int nt = d->term_count[i], nmin = d->min_finite[i], nmax = d->max_finite[i];
  const double rmin = d->min_residual[i], rmax = d->max_residual[i];
  switch (d->row_sense[i]) {
    case kSenseEqual:
      if (nmin != nt || nmax != nt) return RowStatus::kOpen;
      if (rmin < rmax - ft || rmin < -ft || rmax > ft) return RowStatus::kInfeasible;
      return std::fabs(rmin - rmax) < match_tol ? RowStatus::kRedundant : RowStatus::kOpen;
    case kSenseLess:
      if ((nmin == nt && rmin < -ft) || (rmin < rmax - ft && nmin == nt && nmax == nt - 1))
        return RowStatus::kInfeasible;
      return nmax == nt - 1 && rmax > l_margin ? RowStatus::kRedundant : RowStatus::kOpen;
    case kSenseGreater:
      if ((nmax == nt && rmax > ft) || (rmin < rmax - ft && nmin == nt - 1 && nmax == nt))
        return RowStatus::kInfeasible;
      return nmin == nt - 1 && rmin < g_margin ? RowStatus::kRedundant : RowStatus::kOpen;
    default:
      return RowStatus::kOpen;
  }
}

// Recomputes a stale row, and a row whose sums took non-integral steps (outside the classes
// whose sums stay exact) when its stored data look infeasible or redundant. Without a model or
// right-hand sides a stale row stays stale.
void refresh_row(const Classifier &c, int i, int old_class) {
  BbLpData *d = c.data;
  const int flags = d->row_flags[i];
  bool needed = flags & kRowStale;
  if (!needed && c.form == Form::kAll && (flags & kRowInexact) &&
      !bblpdata_is_integral_update_class(old_class))
    needed = row_status(d, i, c.ft, c.match_tol, c.ft, -c.ft) != RowStatus::kOpen;
  if (!needed) return;
  if (c.form != Form::kAll) {
    bblpdata_recompute_row(d, c.rhs, c.lower, c.upper, c.int_map, c.int_lower, c.int_upper, i,
                           c.filter);
  } else if ((!c.rhs || c.rhs_is_residual) && c.model) {
    bblpdata_recompute_row_model(c.model, d, c.lower, c.upper, nullptr, c.int_map, c.int_lower,
                                 c.int_upper, i);
  } else if (c.rhs && !c.rhs_is_residual) {
    bblpdata_recompute_row(d, c.rhs, c.lower, c.upper, c.int_map, c.int_lower, c.int_upper, i,
                           nullptr);
  }
}

// The set-packing side effects: the row counts, and its binaries link to it.
void note_packing(Classifier &c, int i) {
  if (c.form != Form::kAll) return;
  c.packing_count += 1;
  const SparseMatrix *rm = c.data->row_matrix;
  for (int k = rm->start[i]; k < rm->start[i + 1]; ++k) {
    const int j = lmatrix_plain_index(rm->index[k]);
    if (rm->value[k] != 0 && c.uses_column(j) && c.is_binary(j)) c.col_row_link[j] = i + 1;
  }
}

void note_implication(Classifier &c, int i) {
  if (c.form != Form::kAll) return;
  c.packing_count += 1;
  if (!c.col_mark) return;
  const SparseMatrix *rm = c.data->row_matrix;
  const int sense = c.data->row_sense[i];
  for (int k = rm->start[i]; k < rm->start[i + 1]; ++k) {
    const int j = lmatrix_plain_index(rm->index[k]);
    if (c.uses_column(j) && c.is_binary(j) && sense * rm->value[k] < 0) c.col_mark[j] = 1;
  }
}

// Only binaries, every coefficient +-1: packing, covering, implication or none of them. A
// packing reads the literals (columns with a -1 complemented) as summing to at most 1, in the
// row's orientation or, for an equality, the reversed one; a covering as summing to at least 1.
int unit_binary_class(Classifier &c, int i, const RowScan &s, double e) {
  const BbLpData *d = c.data;
  const int sense = d->row_sense[i];
  const bool equality = sense == kSenseEqual;
  double sign = sense == kSenseGreater ? -1 : 1;
  const double r = sign * e;
  double t = r + (sign > 0 ? s.M1 : s.P1) - 1;
  if (equality && std::fabs(t) > c.match_tol) {
    sign = -sign;
    t = -r + s.P1 - 1;
  }
  if (std::fabs(t) <= c.match_tol) {
    note_packing(c, i);
    return sign > 0 ? kRowSetPacking : kRowSetPackingReversed;
  }
  double sign2 = sense == kSenseLess ? -1 : 1;
  const double r2 = sign2 * e;
  double t2 = std::fabs(r2 + (sign2 > 0 ? s.M1 : s.P1) - 1);
  if (equality && t2 > c.match_tol) {
    sign2 = -sign2;
    t2 = std::fabs(-r2 + s.P1 - 1);
  }
  if (t2 < c.match_tol) return sign2 > 0 ? kRowSetCovering : kRowSetCoveringReversed;
  // Implication rows need e = 0 with every bound finite, read off the activity data exactly.
  if (c.with_implications && c.form != Form::kBounded && s.P1 > 0 && s.M1 > 0 && !equality &&
      d->min_residual[i] == s.M1 && d->max_residual[i] == -s.P1) {
    note_implication(c, i);
    return kRowImplication;
  }
  return kRowUnitBinary;
}

// Only binaries, all +-1 but the odd one w: 6 (26 reversed) when the others force it.
int odd_binary_class(Classifier &c, int i, const RowScan &s, double e) {
  const int sense = c.data->row_sense[i];
  const double w = s.odd_coef, tol = c.match_tol;
  const double sign = sense == kSenseGreater ? -1 : 1;
  const double q = (sign > 0 ? s.M1 : s.P1) + sign * e + std::max(-sign * w, 0.0);
  const bool small_w = std::fabs(w) - (s.B - 1) < tol;
  int code = kRowOddBinary;
  if (std::fabs(q - std::fabs(w)) < tol && small_w) {
    code = kRowOddBinaryForcing;
  } else if (sense == kSenseEqual) {
    const double q3 = s.P1 - e + std::max(w, 0.0);
    if (std::fabs(q3 - std::fabs(w)) < tol && small_w) code = kRowOddBinaryForcingReversed;
  }
  if (code != kRowOddBinary && c.form == Form::kAll && c.col_mark)
    c.col_mark[s.odd_col] = std::max(1, s.B / 10);
  return code;
}

int integer_class(const RowScan &s) {
  return s.U == s.I ? kRowUnitInteger : kRowInteger;
}

// One binary (coefficient w) with two or more other free columns.
int one_binary_class(Classifier &c, int i, const RowScan &s) {
  const BbLpData *d = c.data;
  const SparseMatrix *rm = d->row_matrix;
  const int sense = d->row_sense[i];
  const bool equality = sense == kSenseEqual;
  const double sigma = sense == kSenseGreater ? -1 : 1, w = s.bin_coef, tol = c.match_tol;
  double smin = 0, acc = 0;
  bool bad = false;
  for (int k = rm->start[i]; k < rm->start[i + 1]; ++k) {
    const int j = lmatrix_plain_index(rm->index[k]);
    const double a = rm->value[k];
    if (a == 0 || j == s.bin_col || !c.uses_column(j)) continue;
    const double l = c.lower[j], u = c.upper[j];
    if (l == u) continue;
    if (a > 0 && l > -kActivityInfinity) smin += a * l;
    if (a <= 0 && u < kActivityInfinity) smin += a * u;
    const double z = sigma * a;
    if (l == 0 && u < kActivityInfinity && (z == 1 || (z > 0 && c.is_continuous(j))))
      acc += u * z;
    else
      bad = true;
  }
  if (!bad && !equality) {
    const bool at_hand = c.form == Form::kBounded || c.has_rhs();
    const double rr = at_hand ? sigma * c.effective_rhs(i, s.fixed) : 0;
    const double dd = rr - std::max(sigma * w, 0.0);
    if (at_hand && std::fabs(acc - std::fabs(w)) < tol && std::fabs(dd) < tol)
      return kRowBinarySwitchTight;
    if (at_hand && dd <= 0) return std::fabs(w) < acc ? kRowBinarySwitchWeak : kRowBinarySwitch;
    return s.C == 0 ? integer_class(s) : kRowOneBinaryMixed;
  }
  const int nt = d->term_count[i], nmin = d->min_finite[i], nmax = d->max_finite[i];
  const bool le_side = equality || sense == kSenseLess;
  const bool ge_side = equality || sense == kSenseGreater;
  int code;
  if (c.form != Form::kBounded && s.I == 1 &&
      ((nmax == nt && ge_side) || (nmin == nt && le_side))) {
    code = kRowOneBinaryMixed;
    // Adding and removing smin rounds the residual to the precision of the row's minimal
    // activity, so a remainder below that precision counts as tight.
    const double rest = (d->min_residual[i] + std::min(w, 0.0)) + smin;
    if (nmin == nt && le_side && std::fabs(rest - smin) <= tol) code = kRowOneBinaryTight;
  } else {
    code = s.C == 0 ? integer_class(s) : kRowOneBinaryMixed;
  }
  if (code == kRowOneBinaryMixed && equality && c.form == Form::kAll && c.col_mark)
    c.col_mark[s.bin_col] = 1;
  return code;
}

// A variable-bound row x + w y over a binary y links x to y when the row pins its effective
// right-hand side at 0; a binary that links the same column twice is marked -1.
void link_variable_bound(Classifier &c, int i, const RowScan &s) {
  const BbLpData *d = c.data;
  const int m = d->row_count, o = s.other_col, j = s.bin_col, sense = d->row_sense[i];
  const double a = s.other_coef, w = s.bin_coef;
  const double t = a <= 0 ? a * c.lower[o] + d->max_residual[i] + std::max(w, 0.0)
                          : a * c.lower[o] + d->min_residual[i] + std::min(w, 0.0);
  if (!(sense == kSenseEqual || w * a * sense > 0) || t != 0) return;
  int &link = c.col_row_link[o];
  if (link != 0 && link <= m) return;
  if (link == m + 1 + j)
    c.col_mark[j] = -1;
  else
    link = m + 1 + j;
}

// The effective right-hand side of a pure binary row: the given or model value, or else read
// off the activity data (every binary and fixed column has a finite minimal contribution).
double binary_row_rhs(const Classifier &c, int i, const RowScan &s) {
  if (c.form != Form::kAll || c.rhs) return c.effective_rhs(i, s.fixed);
  double e = c.data->min_residual[i] - s.M1;
  if (s.BN == 1 && s.odd_coef < 0) e += s.odd_coef;
  return e;
}

int choose_class(Classifier &c, int i, const RowScan &s, bool stale) {
  if (s.I == 1 && s.N == 2 && s.B == 0) return kRowIntegerContinuous;
  if (s.B + s.N == 0) return kRowSkipped;
  if (s.B + s.N == 1) return kRowSingleColumn;
  if (s.B == 1 && s.N == 1) {
    if (c.form == Form::kAll && !stale && c.col_mark) link_variable_bound(c, i, s);
    return kRowVariableBound;
  }
  if (s.B == 1 && !stale) return one_binary_class(c, i, s);
  if (s.N == 0) {
    if (stale || s.BN > 1) return kRowBinaryKnapsack;
    const double e = binary_row_rhs(c, i, s);
    return s.BN == 0 ? unit_binary_class(c, i, s, e) : odd_binary_class(c, i, s, e);
  }
  if (s.I == 0) return s.CS == s.C ? kRowContinuousUniform : kRowContinuous;
  if (s.I == 1 && s.B == 0 && s.N >= 3) return kRowIntegerManyContinuous;
  if (s.C == 0) return integer_class(s);
  return kRowMixed;
}

// The outcome of classifying one row.
struct RowOutcome {
  int code = 0;
  bool infeasible = false;
  bool integral = false;  // every free coefficient integral (rows that reach the rules)
};

// A row whose columns are all fixed, judged on its right-hand side.
bool fixed_row_violated(int sense, double v, double ft) {
  if (sense == kSenseEqual) return std::fabs(v) > ft;
  if (sense == kSenseLess) return v < -ft;
  return v > ft;
}

RowOutcome classify_one(Classifier &c, int i, int old_class) {
  BbLpData *d = c.data;
  RowOutcome out;
  const int flags = d->row_flags[i];
  if (d->row_sense[i] == kSenseFree) {
    out.code = kRowSkipped;
  } else if (flags & (kRowIgnored | kRowNonlinear)) {
    out.code = (flags & kRowNonlinear) ? kRowNonlinearTerms : kRowSkipped;
  }
  if (out.code != 0) return out;
  if (c.form != Form::kBounded) refresh_row(c, i, old_class);
  const bool stale = c.form != Form::kBounded && (d->row_flags[i] & kRowStale);
  const RowScan s = scan_row(c, i);
  if (s.free == 0 && (c.form != Form::kAll || c.has_rhs())) {
    if (c.form == Form::kAll)
      out.infeasible = fixed_row_violated(d->row_sense[i], c.effective_rhs(i, s.fixed), c.ft);
    out.code = kRowSkipped;
    return out;
  }
  if (!stale && c.form != Form::kBounded) {
    const double l_margin = c.form == Form::kAll ? -c.small : -c.ft / 100;
    const RowStatus status = row_status(d, i, c.ft, c.match_tol, l_margin, -l_margin);
    if (status == RowStatus::kInfeasible) {
      out.infeasible = true;
      if (c.form == Form::kAll) return out;
    } else if (status == RowStatus::kRedundant) {
      out.code = kRowSkipped;
      return out;
    }
  }
  out.integral = !s.non_integral;
  if (out.integral && c.model && c.slack_map && c.slack_map[d->col_count + i] < 0 && s.C == 0) {
    const double v = std::fabs(c.effective_rhs(i, s.fixed));
    if (std::fabs(v - std::trunc(v + 0.5)) <= d->coef_tol) c.slack_map[d->col_count + i] = i;
  }
  out.code = choose_class(c, i, s, stale);
  return out;
}

bool takes_part_in_gub_count(int row_class) {
  switch (row_class) {
    case kRowBinaryKnapsack:
    case kRowMixed:
    case kRowSetPackingReversed:
    case kRowOddBinary:
    case kRowInteger:
    case kRowIntegerManyContinuous:
      return true;
    default:
      return false;
  }
}

// Rows with more than three columns of set-packing rows are flagged; the longest such count (or
// the longest class 3 row) is the largest generalised-upper-bound count.
int count_packing_columns(BbLpData *d, const char *classes, const int *col_row_link, int end) {
  const SparseMatrix *rm = d->row_matrix;
  int max_gub = 0;
  for (int i = 0; i < end; ++i) {
    const int cls = static_cast<unsigned char>(classes[i]);
    int count = 0, length = 0;
    for (int k = rm->start[i]; k < rm->start[i + 1]; ++k) {
      if (rm->value[k] == 0) continue;
      const int link = col_row_link[lmatrix_plain_index(rm->index[k])];
      length += 1;
      count += link >= 1 && link <= d->row_count;
    }
    if (takes_part_in_gub_count(cls) && count > 3) {
      d->row_flags[i] |= kRowManyPackingColumns;
      max_gub = std::max(max_gub, count);
    }
    if (cls == kRowSetPacking) max_gub = std::max(max_gub, length);
  }
  return max_gub;
}

bool has_row_data(BbLpData *d) {
  return bblpdata_ensure_rowwise(d) && static_cast<int>(d->term_count.size()) >= d->row_count;
}

Classifier single_row_classifier(BbLpData *data, const BbSingleRowInput &in, Form form) {
  Classifier c{data, form};
  c.ft = in.feas_tol;
  c.match_tol = in.match_tol;
  c.with_implications = in.with_implications != 0;
  c.int_map = in.int_map;
  c.int_lower = in.int_lower;
  c.int_upper = in.int_upper;
  c.lower = in.lower;
  c.upper = in.upper;
  c.rhs = in.rhs;
  c.filter = in.col_filter;
  return c;
}

int classify_single(BbLpData *data, int row, const BbSingleRowInput &in, Form form, int *infeasible,
                    int *integral_coefs) {
  Classifier c = single_row_classifier(data, in, form);
  const RowOutcome out = classify_one(c, row, static_cast<unsigned char>(data->row_class[row]));
  if (infeasible) *infeasible = out.infeasible ? ~row : 0;
  if (integral_coefs) *integral_coefs = out.integral ? 1 : 0;
  return out.code;
}

}  // namespace

int bblpdata_classify_rows(BbLpData *data, char *classes, const BbRowClassInput &in,
                           BbRowClassResult *out) {
  *out = BbRowClassResult{};
  const int n = data->col_count, m = data->row_count;
  Classifier c{data, Form::kAll};
  c.model = in.model;
  c.ft = in.feas_tol;
  c.small = std::min(in.feas_tol / 100, 1e-6);
  c.match_tol = in.match_tol;
  c.with_implications = in.with_implications != 0;
  c.int_map = in.int_map;
  c.slack_map = in.int_map;
  c.int_lower = in.int_lower;
  c.int_upper = in.int_upper;
  c.lower = in.lower;
  c.upper = in.upper;
  c.rhs = in.rhs;
  c.rhs_is_residual = in.rhs_is_residual != 0;
  c.col_mark = in.col_mark;
  std::vector<int> own_links;
  if (!in.col_row_link) own_links.resize(n);
  c.col_row_link = in.col_row_link ? in.col_row_link : own_links.data();
  if (!c.lower) {
    if (!in.model || !in.bound_work ||
        query_lp_data(in.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, in.bound_work, in.bound_work + n) != 0)
      return ZKERR_INTERNAL_ERROR;
    c.lower = in.bound_work;
    c.upper = in.bound_work + n;
  }
  if (!has_row_data(data)) return ZKERR_INTERNAL_ERROR;
  if (c.col_mark) std::fill(c.col_mark, c.col_mark + n, 0);
  std::fill(c.col_row_link, c.col_row_link + n, 0);
  int end = m;
  for (int i = 0; i < m; ++i) {
    data->row_flags[i] &= ~(kRowIntegralCoefs | kRowManyPackingColumns);
    const RowOutcome row = classify_one(c, i, static_cast<unsigned char>(classes[i]));
    if (row.infeasible) {
      out->infeasible_row = ~i;
      end = i;
      break;
    }
    if (row.integral) data->row_flags[i] |= kRowIntegralCoefs;
    classes[i] = static_cast<char>(row.code);
  }
  out->packing_count = c.packing_count;
  out->max_gub_count = count_packing_columns(data, classes, c.col_row_link, end);
  return 0;
}

int bblpdata_classify_row(BbLpData *data, int row, const BbSingleRowInput &in, int *infeasible,
                          int *integral_coefs) {
  return classify_single(data, row, in, Form::kSingle, infeasible, integral_coefs);
}

int bblpdata_classify_row_bounded(BbLpData *data, int row, const BbSingleRowInput &in,
                                  int *integral_coefs) {
  return classify_single(data, row, in, Form::kBounded, nullptr, integral_coefs);
}
