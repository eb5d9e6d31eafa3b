// The variable-bound code after the root pass: the propagation of upper-bound links through
// rows without binaries, the column scores, the refresh between cut-pool rounds and the node
// variant.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/variable_bound_rules.h"
#include "mip/cuts/variable_bounds.h"
#include "model/solver_model.h"

namespace {

constexpr double kHugeBound = 1e8;
constexpr double kInfiniteBound = 1e28;
constexpr double kNoScore = 1e30;
constexpr double kIntegralTol = 1e-5;
// How much larger a later row's literal may be and still take over a column's upper link.
constexpr double kReselectSlack = 1e-4;

int row_class(const VbPass &p, int r) {
  return static_cast<unsigned char>(p.lp->row_class[r]);
}

// The value of a link in the propagation: the literal's value, u_k - x_k for a complement.
double propagation_value(const VbPass &p, int code) {
  if (code > p.n) {
    const int k = code - p.n - 1;
    return p.ws->upper[k] - p.x[k];
  }
  return p.x[code - 1];
}

// A literal link of column k that the propagation may hand on.
bool is_source_link(const VbPass &p, int k) {
  const int code = p.ws->vub_link[k];
  return code > 0 && code <= 2 * p.n && !vb_has_scaled_upper(p, k);
}

// A column that may receive a link: free, continuous or of integer range at least 2.
bool is_target(const VbPass &p, int j) {
  if (!vb_is_free(p, j)) return false;
  const int q = bnb_int_index(p.ctx, j);
  if (q < 0) return true;
  return static_cast<double>(p.ctx->ipdata.int_upper[q]) - p.ctx->ipdata.int_lower[q] >= 2;
}

// Gives column j the link `code` of value h; returns 1 when it was j's first upper link.
int hand_on(VbPass *p, int j, int code, double h) {
  SeparationWorkspace *ws = p->ws;
  if (!is_target(*p, j) || !(ws->upper[j] < kHugeBound) || vb_has_scaled_upper(*p, j)) return 0;
  if (ws->vub_link[j] <= 0) {
    vb_set_upper(p, j, code, 0);
    return 1;
  }
  const double current = propagation_value(*p, ws->vub_link[j]);
  if (h < current || (h == current && ws->col_row_link[j] == 0)) vb_set_upper(p, j, code, 0);
  return 0;
}

// The free columns of a row split by the sign of their coefficient.
struct RowSides {
  bool usable = true;  // no free column with a negative lower bound
  int pos_count = 0, nonpos_count = 0;
  int pos_last = -1, nonpos_last = -1;
  double pos_last_coef = 0, nonpos_last_coef = 0;
  bool pos_common = true, nonpos_common = true;
  int pos_link = 0, nonpos_link = 0;
};

void add_to_side(const VbPass &p, int j, int *count, int *last, bool *common, int *link) {
  ++*count;
  *last = j;
  const int code = is_source_link(p, j) ? p.ws->vub_link[j] : 0;
  if (code == 0 || (*link != 0 && *link != code)) *common = false;
  *link = code;
}

RowSides split_row(const VbPass &p, int r) {
  RowSides s;
  const SparseMatrix &rows = *p.lp->row_matrix;
  for (int e = rows.start[r]; e < rows.start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows.index[e]);
    if (!vb_is_free(p, j)) continue;
    if (p.ws->lower[j] < 0) {
      s.usable = false;
      return s;
    }
    if (rows.value[e] > 0) {
      add_to_side(p, j, &s.pos_count, &s.pos_last, &s.pos_common, &s.pos_link);
      s.pos_last_coef = rows.value[e];
    } else {
      add_to_side(p, j, &s.nonpos_count, &s.nonpos_last, &s.nonpos_common, &s.nonpos_link);
      s.nonpos_last_coef = rows.value[e];
    }
  }
  s.pos_common = s.pos_common && s.pos_count > 0;
  s.nonpos_common = s.nonpos_common && s.nonpos_count > 0;
  return s;
}

// Hands k's link to every other target column of row r; with `sign` nonzero only to columns
// whose coefficient a has sign * a < 0. Returns the first links made.
int hand_to_row(VbPass *p, int r, int k, double sign) {
  const SparseMatrix &rows = *p->lp->row_matrix;
  const int code = p->ws->vub_link[k];
  const double h = propagation_value(*p, code);
  int first = 0;
  for (int e = rows.start[r]; e < rows.start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows.index[e]);
    if (j == k || (sign != 0 && !(sign * rows.value[e] < 0))) continue;
    first += hand_on(p, j, code, h);
  }
  return first;
}

bool is_propagation_row(const VbPass &p, int r) {
  const int cls = row_class(p, r);
  return (cls == kRowMixed || cls == kRowContinuous || cls == kRowContinuousUniform) &&
         p.lp->row_sense[r] >= kSenseGreater;
}

// Step 2 of the propagation for row r; returns the first links made.
int propagate_row(VbPass *p, int r, int *row_marks) {
  const RowSides s = split_row(*p, r);
  if (!s.usable || !(std::fabs(p->rhs[r]) <= p->zero_tol)) return 0;
  const int sense = p->lp->row_sense[r];
  const bool ge = sense == kSenseGreater || sense == kSenseEqual;
  const bool le = sense == kSenseLess || sense == kSenseEqual;
  int source = -1;
  double g = 0;
  if (s.pos_common && ge)
    source = s.pos_last, g = 1;
  else if (s.nonpos_common && le)
    source = s.nonpos_last, g = -1;
  if (source >= 0) {
    if (row_marks) row_marks[r] = ~source;
    return hand_to_row(p, r, source, g);
  }
  double a_k = 0;
  if (s.pos_count == 1 && s.nonpos_count == 1) {
    const bool positive = sense == kSenseGreater;
    source = positive ? s.pos_last : s.nonpos_last;
    a_k = positive ? s.pos_last_coef : s.nonpos_last_coef;
  } else if (s.pos_count == 1) {
    source = s.pos_last, a_k = s.pos_last_coef;
  } else if (s.nonpos_count == 1) {
    source = s.nonpos_last, a_k = s.nonpos_last_coef;
  } else {
    return 0;
  }
  const double h = sense == kSenseGreater ? -1 : (sense == kSenseLess ? 1 : (a_k > 0 ? -1 : 1));
  if (!(h * a_k < 0)) return 0;
  if (row_marks) row_marks[r] = source + 1;
  if (!is_source_link(*p, source)) return 0;
  if (row_marks) row_marks[r] = -(source + 1);
  p->ws->row_link_c[r] = p->ws->vub_link[source];
  return hand_to_row(p, r, source, 0);
}

// Step 3: rows whose source column got its link later.
void settle_pending_rows(VbPass *p, int *row_marks) {
  const SparseMatrix &rows = *p->lp->row_matrix;
  bool changed = true;
  while (changed) {
    changed = false;
    for (int r = 0; r < p->m; ++r) {
      if (row_marks[r] <= 0) continue;
      const int k = row_marks[r] - 1;
      if (!is_source_link(*p, k)) continue;
      row_marks[r] = -row_marks[r];
      const int code = p->ws->vub_link[k];
      for (int e = rows.start[r]; e < rows.start[r + 1]; ++e) {
        const int j = lmatrix_plain_index(rows.index[e]);
        if (j != k && p->ws->vub_link[j] <= 0) hand_on(p, j, code, propagation_value(*p, code));
      }
      changed = true;
    }
  }
}

// The score parts of a continuous column with links.
struct LinkScore {
  double upper = kNoScore, lower = kNoScore;
  bool row_integral = false;  // the upper part was a row reference whose column is integral
};

// The last free column of row r other than j, -1 when none.
int last_other_free(const VbPass &p, int r, int j) {
  const SparseMatrix &rows = *p.lp->row_matrix;
  int last = -1;
  for (int e = rows.start[r]; e < rows.start[r + 1]; ++e) {
    const int k = lmatrix_plain_index(rows.index[e]);
    if (k != j && vb_is_free(p, k)) last = k;
  }
  return last;
}

double literal_rounding_part(const VbPass &p, int code, double *v_out, bool *integral) {
  const int k = code <= p.n ? code - 1 : code - p.n - 1;
  const double v = code <= p.n ? p.x[k] : 1 - p.x[k];
  const double r = std::trunc(v + 0.5);
  *v_out = v;
  *integral = std::fabs(r - v) < kIntegralTol;
  return std::fabs(p.x[k] - r);
}

LinkScore link_score(const VbPass &p, int j, double s) {
  const SeparationWorkspace *ws = p.ws;
  const double xj = p.x[j], lj = ws->lower[j], uj = ws->upper[j];
  LinkScore out;
  const int up = ws->vub_link[j], down = ws->vlb_link[j];
  if (up > 0) {
    double v = 0;
    bool integral = false;
    const double d = literal_rounding_part(p, up, &v, &integral);
    const double c =
        vb_has_scaled_upper(p, j) && ws->vub_coef ? ws->vub_coef[j] : sepwork_vub_capacity(*ws, j);
    out.upper = integral ? (v * c - s > xj ? 1 : 0) : d;
  } else if (up < 0) {
    const int k = last_other_free(p, ~up, j);
    if (k < 0) {
      out.upper = uj - xj;
    } else {
      const double r = std::trunc(p.x[k] + 0.999);
      out.row_integral = std::fabs(r - p.x[k]) < kIntegralTol;
      out.upper = out.row_integral ? 0 : std::fabs(p.x[k] - r);
    }
  } else if (uj < kInfiniteBound) {
    out.upper = uj - s > xj ? 1 : 0;
  }
  if (down > 0) {
    double v = 0;
    bool integral = false;
    const double d = literal_rounding_part(p, down, &v, &integral);
    const double level = ws->vlb_coef ? v * ws->vlb_coef[j] : lj;
    out.lower = integral ? (xj > level + s ? 1 : 0) : d;
  } else if (down < 0) {
    const int k = last_other_free(p, ~down, j);
    if (k < 0) {
      out.lower = xj - lj;
    } else {
      const double r = std::trunc(p.x[k] + 0.5);
      out.lower =
          std::fabs(r - p.x[k]) < kIntegralTol ? (xj > lj + s ? 1 : 0) : std::fabs(p.x[k] - r);
    }
  } else if (lj > -kInfiniteBound && out.row_integral) {
    out.lower = xj > lj + s ? 1 : 0;
  }
  return out;
}

double column_score(const VbPass &p, int j, double s) {
  const SeparationWorkspace *ws = p.ws;
  const double xj = p.x[j], lj = ws->lower[j], uj = ws->upper[j];
  if (lj == uj) return 0;
  if (vb_is_integer(p, j)) {
    double f = xj - std::trunc(xj + kIntegralTol);
    if (f < 0) f += 1;
    return f > 0.5 ? 1 - f : f;
  }
  if (ws->vub_link[j] == 0 && ws->vlb_link[j] == 0) {
    if (lj > -kInfiniteBound || uj < kInfiniteBound)
      return std::min(std::fabs(xj - lj), std::fabs(uj - xj));
    return kNoScore;
  }
  const LinkScore ls = link_score(p, j, s);
  return std::min(ls.upper, ls.lower);
}

bool is_fixed_literal_column(const VbPass &p, int code) {
  if (code <= 0) return false;
  const int k = code <= p.n ? code - 1 : (code <= 2 * p.n ? code - p.n - 1 : -1);
  return k >= 0 && !vb_is_free(p, k);
}

// Refresh step 2: links of free binaries and links through columns that became fixed go.
void drop_stale_links(VbPass *p) {
  SeparationWorkspace *ws = p->ws;
  for (int j = 0; j < p->n; ++j) {
    if (vb_is_free_binary(*p, j)) {
      ws->vub_link[j] = ws->vlb_link[j] = 0;
      continue;
    }
    if (is_fixed_literal_column(*p, ws->vub_link[j])) {
      ws->vub_link[j] = 0;
      if (ws->vub_coef) ws->vub_coef[j] = 0;
      ws->col_marks[j] &= ~kColMarkScaledBound;
    }
    if (is_fixed_literal_column(*p, ws->vlb_link[j])) {
      ws->vlb_link[j] = 0;
      if (ws->vlb_coef) ws->vlb_coef[j] = 0;
      ws->col_marks[j] &= ~kColMarkScaledLowerBound;
    }
  }
}

// The rules of the refresh (step 3) and of the node variant (step 3) by class. The node variant
// keeps no coefficients, so its links are literal codes read as binaries: a row of a general
// integer and a continuous column takes part only where the node left the integer binary.
void apply_row_rules(VbPass *p, int r, bool require_one_binary) {
  const int cls = row_class(*p, r);
  int f = 0, b = 0;
  vb_count_free(*p, r, &f, &b);
  if (f < 2 || (require_one_binary && b != 1)) return;
  if (cls == kRowIntegerContinuous) {
    if (f == 2) vb_integer_continuous_row(p, r);
    return;
  }
  if (cls == kRowVariableBound && f == 2)
    vb_variable_bound_row(p, r);
  else if (cls == kRowBinarySwitchTight || cls == kRowOneBinaryTight || cls == kRowBinarySwitchWeak)
    vb_switch_row(p, r);
}

// The rows whose upper links the re-selection compares, with the counts the root pass asks.
bool reselection_row(const VbPass &p, int r) {
  const int cls = row_class(p, r);
  int f = 0, b = 0;
  vb_count_free(p, r, &f, &b);
  if (cls == kRowIntegerContinuous) return f == 2;
  if (cls == kRowVariableBound) return f == 2 && b == 1;
  return (cls == kRowBinarySwitchTight || cls == kRowOneBinaryTight ||
          cls == kRowBinarySwitchWeak) &&
         f >= 2 && b == 1;
}

// Offers of class 17 carry the coefficient of their general integer.
bool is_current_link(const VbPass &p, const VbUpperOffer &o) {
  return p.ws->vub_link[o.col] == o.code && vb_has_scaled_upper(p, o.col) == (o.coef > 0);
}

void take_link(VbPass *p, const VbUpperOffer &o) {
  vb_set_upper(p, o.col, o.code, 0);
  if (!(o.coef > 0)) return;
  p->ws->vub_coef[o.col] = o.coef;
  p->ws->col_marks[o.col] |= kColMarkScaledBound;
}

}  // namespace

int cutgen_reselect_variable_bounds(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                                    int *given_by) {
  if (!ctx->lpdata.row_matrix) return 0;
  VbPass p = vb_make_pass(ctx, ws, x, ws->row_rhs, VbMode::kRoot);
  std::fill(given_by, given_by + p.n, -1);
  std::vector<VbUpperOffer> offers;
  int changed = 0;
  for (int r = 0; r < p.m; ++r) {
    if (!reselection_row(p, r)) continue;
    const int cls = row_class(p, r);
    const bool may_take = cls == kRowVariableBound || cls == kRowIntegerContinuous;
    vb_row_upper_offers(p, r, &offers);
    for (const VbUpperOffer &o : offers) {
      const int j = o.col;
      if (ws->vub_link[j] <= 0) continue;
      if (given_by[j] < 0) {
        if (is_current_link(p, o)) given_by[j] = r;
        continue;
      }
      if (!may_take || is_current_link(p, o) ||
          !(o.value <= vb_upper_link_value(p, j, kHugeBound) + kReselectSlack))
        continue;
      take_link(&p, o);
      given_by[j] = r;
      changed = 1;
    }
  }
  if (changed) cutgen_column_scores(ctx, ws, x);
  cutgen_clear_binary_links(ctx, ws);
  vb_clear_lower_bounded(&p);
  return changed;
}

int cutgen_propagate_variable_bounds(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                                     int *row_marks) {
  if (!ctx->lpdata.row_matrix) return 0;
  VbPass p = vb_make_pass(ctx, ws, x, ws->row_rhs, VbMode::kRoot);
  int first = 0;
  for (int r = 0; r < p.m; ++r) {
    if (row_marks) row_marks[r] = 0;
    if (is_propagation_row(p, r)) first += propagate_row(&p, r, row_marks);
  }
  if (row_marks) settle_pending_rows(&p, row_marks);
  return first;
}

void cutgen_clear_binary_links(MipBnbContext *ctx, SeparationWorkspace *ws) {
  const VbPass p = vb_make_pass(ctx, ws, nullptr, ws->row_rhs, VbMode::kRoot);
  for (int j = 0; j < p.n; ++j)
    if (vb_is_free_binary(p, j)) ws->vub_link[j] = ws->vlb_link[j] = 0;
}

void cutgen_column_scores(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x) {
  const VbPass p = vb_make_pass(ctx, ws, x, ws->row_rhs, VbMode::kRoot);
  const double s = std::max(1e-5, p.rhs_tol);
  for (int j = 0; j < p.n; ++j) ws->col_values[j] = column_score(p, j, s);
}

void cutgen_update_variable_bounds(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x) {
  if (!ctx->lpdata.row_matrix) return;
  VbPass p = vb_make_pass(ctx, ws, x, ws->row_rhs, VbMode::kRefresh);
  const std::vector<double> &dual = ctx->relax.snapshot.dual;
  double sum = 0;
  for (int r = 0; r < std::min(p.m, static_cast<int>(dual.size())); ++r) sum += dual[r] * dual[r];
  ws->dual_norm = std::max(1.0, std::sqrt(sum));
  drop_stale_links(&p);
  for (int r = 0; r < p.m; ++r) apply_row_rules(&p, r, false);
  vb_merge_implied_lower_bounds(&p);
  while (cutgen_propagate_variable_bounds(ctx, ws, x, ws->row_scratch.data()) > 0) {
  }
  cutgen_clear_binary_links(ctx, ws);
  cutgen_column_scores(ctx, ws, x);
  vb_resort_candidate_groups(&p);
  vb_clear_lower_bounded(&p);
}

void cutgen_find_variable_bounds_local(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                                       double *row_scratch) {
  if (!ctx->lpdata.row_matrix) return;
  VbPass p = vb_make_pass(ctx, ws, x, row_scratch, VbMode::kNode);
  std::fill(ws->vlb_link, ws->vlb_link + p.n, 0);
  std::fill(ws->vub_link, ws->vub_link + p.n, 0);
  if (ws->vlb_coef) std::fill(ws->vlb_coef, ws->vlb_coef + p.n, 0.0);
  if (ws->vub_coef) std::fill(ws->vub_coef, ws->vub_coef + p.n, 0.0);
  if (ws->col_marks)
    for (int j = 0; j < p.n; ++j)
      ws->col_marks[j] &= ~(kColMarkScaledBound | kColMarkScaledLowerBound);
  const SparseMatrix &rows = *ctx->lpdata.row_matrix;
  for (int r = 0; r < p.m; ++r) {
    double e_r = ctx->model->rhs[r];
    for (int e = rows.start[r]; e < rows.start[r + 1]; ++e) {
      const int j = lmatrix_plain_index(rows.index[e]);
      if (!vb_is_free(p, j)) e_r -= rows.value[e] * ws->lower[j];
    }
    row_scratch[r] = e_r;
  }
  for (int r = 0; r < p.m; ++r) apply_row_rules(&p, r, true);
  vb_two_entry_rows(&p);
  cutgen_clear_binary_links(ctx, ws);
  // The propagation reads the node's right-hand sides in place of the residual ones.
  double *residual = ws->row_rhs;
  ws->row_rhs = row_scratch;
  while (cutgen_propagate_variable_bounds(ctx, ws, x, ws->row_scratch.data()) > 0) {
  }
  ws->row_rhs = residual;
  vb_clear_lower_bounded(&p);
}
