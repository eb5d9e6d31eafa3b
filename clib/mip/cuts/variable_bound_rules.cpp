// The row rules of the variable-bound code shared by the root pass, its refresh and the node
// variant, the merge of the implied lower bounds, and the candidate row groups.
#include "mip/cuts/variable_bound_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/variable_bounds.h"
#include "mipdata/bblpdata_activity.h"

namespace {

constexpr double kHugeBound = 1e8;       // a bound at or beyond this gives no usable link
constexpr double kInfiniteBound = 1e28;  // a bound at or beyond this is infinite
constexpr double kNoCap = 1e300;

int row_begin(const VbPass &p, int r) {
  return p.lp->row_matrix->start[r];
}
int row_end(const VbPass &p, int r) {
  return p.lp->row_matrix->start[r + 1];
}
int entry_column(const VbPass &p, int e) {
  return lmatrix_plain_index(p.lp->row_matrix->index[e]);
}
double entry_value(const VbPass &p, int e) {
  return p.lp->row_matrix->value[e];
}
double row_sign(const VbPass &p, int r) {
  return p.lp->row_sense[r] == kSenseGreater ? -1.0 : 1.0;
}
int row_class(const VbPass &p, int r) {
  return static_cast<unsigned char>(p.lp->row_class[r]);
}
double lower(const VbPass &p, int j) {
  return p.ws->lower[j];
}
double upper(const VbPass &p, int j) {
  return p.ws->upper[j];
}
bool uses_marks(const VbPass &p) {
  return p.mode != VbMode::kNode;
}

// The column of a literal code (k + 1 or n + k + 1), -1 for a code that names none.
int literal_column(const VbPass &p, int code) {
  if (code <= 0 || code > 2 * p.n) return -1;
  return code <= p.n ? code - 1 : code - p.n - 1;
}

// The first two free columns of row r with their coefficients; second -1 when fewer.
struct TwoColumns {
  int first = -1, second = -1;
  double a_first = 0, a_second = 0;
};

TwoColumns first_two_free(const VbPass &p, int r) {
  TwoColumns t;
  for (int e = row_begin(p, r); e < row_end(p, r); ++e) {
    const int j = entry_column(p, e);
    if (!vb_is_free(p, j) || entry_value(p, e) == 0) continue;
    if (t.first < 0) {
      t.first = j, t.a_first = entry_value(p, e);
    } else {
      t.second = j, t.a_second = entry_value(p, e);
      break;
    }
  }
  return t;
}

void clear_scaled_lower(VbPass *p, int j) {
  if (uses_marks(*p)) p->ws->col_marks[j] &= ~kColMarkScaledLowerBound;
}

void set_explicit_lower(VbPass *p, int j, int code, double coef) {
  clear_scaled_lower(p, j);
  p->ws->vlb_link[j] = code;
  p->ws->vlb_coef[j] = coef;
  ++p->explicit_lower;
}

// The lone-binary rule: y occurs in this row only and its own cost pushes it down, so at every
// optimum y is 0 unless the integer x is positive, that is x >= y. The link holds at every
// optimum, not at every feasible point; its test reads the cost of y itself (the cost of x says
// nothing about where y goes).
void lone_binary_lower_bound(VbPass *p, int x, int y) {
  SeparationWorkspace *ws = p->ws;
  if (!ws->vlb_coef || ws->vlb_link[x] != 0 || !vb_is_integer(*p, x) || lower(*p, x) != 0) return;
  if (bblpdata_column_entries(p->lp, y).count != 1) return;
  if (!(p->lp->obj_sign * bblpdata_objective_coef(p->lp, y) > 0)) return;
  set_explicit_lower(p, x, y + 1, 1);
}

// The literal code of R12a (x <= u_x y: y + 1) or R12b (x <= u_x (1 - y): n + y + 1) for the
// row's y and x, 0 when neither holds.
int binary_upper_code(const VbPass &p, int r, int y, double ay, int x, double ax) {
  const double w = row_sign(p, r), b = p.rhs[r], ux = upper(p, x);
  const double u_limit = p.mode == VbMode::kRefresh ? kHugeBound : kInfiniteBound;
  if (std::fabs(b) <= p.rhs_tol && w * ay < 0 && w * ax > 0 && ux < u_limit &&
      ux + (ay - b) / ax < p.zero_tol)
    return y + 1;
  if (std::fabs(ay - b) <= p.rhs_tol && w * ay > 0 && w * ax > 0 && ux < kHugeBound &&
      ux - b / ax < p.zero_tol)
    return p.n + y + 1;
  return 0;
}

// A link x <= c y (or x <= c (1 - y)) with the capacity c that the row gives it.
struct CapacityLink {
  int code = 0;
  double capacity = 0;
};

// The link of a root switch row A x + B y <= R (read as <=, x at lower bound 0) whose column
// bound u_x is above the row's capacity c or infinite, where R12a and R12b, which read u_x,
// find none: x <= c y from B < 0 and R at most 0 (c = -B / A), x <= c (1 - y) from B > 0 and
// R at most B (c = R / A), R within rhs_tol of 0 or B. Both hold at every feasible point.
CapacityLink switch_row_capacity(const VbPass &p, int r, int y, double ay, int x, double ax) {
  if (p.mode != VbMode::kRoot || !p.ws->vub_coef || lower(p, x) != 0) return {};
  const bool any_capacity = p.ctx->settings.cut_level_top & kCutBitSwitchCapacity;
  const double w = row_sign(p, r), A = w * ax, B = w * ay, R = w * p.rhs[r];
  if (!(A > 0)) return {};
  CapacityLink link;
  if (B < 0 && R <= 0 && -R <= p.rhs_tol)
    link = {y + 1, -B / A};
  else if (B > 0 && R <= B && B - R <= p.rhs_tol)
    link = {p.n + y + 1, R / A};
  if (!(link.capacity > 0 && link.capacity < kHugeBound && link.capacity < upper(p, x))) return {};
  // Without the bit only the link of a column whose own bound the set-up lifted above the row's
  // capacity: the search's bound of x lies at or below c.
  const std::vector<double> &search_upper = p.ctx->node.col_upper;
  const bool lifted =
      x < static_cast<int>(search_upper.size()) && search_upper[x] - link.capacity < p.zero_tol;
  if (!any_capacity && !lifted) return {};
  return link;
}

// A switch row's link with its capacity kept as the link's coefficient.
bool capacity_upper_bound(VbPass *p, int r, int y, double ay, int x, double ax) {
  const CapacityLink link = switch_row_capacity(*p, r, y, ay, x, ax);
  if (link.code == 0) return false;
  const double v = vb_literal_value(*p, link.code);
  if (vb_offer_upper(p, x, link.code, v, kNoCap, 0)) {
    p->ws->vub_coef[x] = link.capacity;
    ++p->explicit_upper;
  }
  p->ws->row_link_c[r] = link.code;
  if (link.code == y + 1) lone_binary_lower_bound(p, x, y);
  return true;
}

// R12a and R12b: x <= u_x y and x <= u_x (1 - y), and the same links with the row's capacity c
// where c is below u_x. Returns whether one applied.
bool binary_upper_bound(VbPass *p, int r, int y, double ay, int x, double ax) {
  const int code = binary_upper_code(*p, r, y, ay, x, ax);
  if (code == 0) return capacity_upper_bound(p, r, y, ay, x, ax);
  const bool root = p->mode == VbMode::kRoot;
  if (code == y + 1) {
    vb_offer_upper(p, x, code, p->x[y], root ? kNoCap : kHugeBound, 0);
    if (root) {
      p->ws->row_link_c[r] = code;
      lone_binary_lower_bound(p, x, y);
    }
    return true;
  }
  vb_offer_upper(p, x, code, 1 - p->x[y], kHugeBound, 0);
  if (root) p->ws->row_link_c[r] = code;
  return true;
}

// R12c: x >= (-a_y / a_x) y. Returns whether it applied.
bool binary_lower_bound(VbPass *p, int r, int y, double ay, int x, double ax) {
  SeparationWorkspace *ws = p->ws;
  const double w = row_sign(*p, r), b = p->rhs[r], lx = lower(*p, x), ly = lower(*p, y);
  if (p->mode == VbMode::kNode) {
    if (!(b == 0 && w * ay > 0 && w * ax < 0 && ly > -kInfiniteBound && (b - ay * ly) / ax >= lx))
      return false;
    ws->vlb_link[x] = ly == 0 ? y + 1 : ~r;
    return true;
  }
  if (!(b == 0 && w * ay > 0 && w * ax < 0 && lx > -kInfiniteBound && lx <= (b - ay * ly) / ax))
    return false;
  const double c = -ay / ax;
  if (ly == 0 && ws->vlb_coef && (p->mode == VbMode::kRoot || c > ws->vlb_coef[x]))
    set_explicit_lower(p, x, y + 1, c);
  else if (ws->vlb_link[x] <= 0)
    ws->vlb_link[x] = ~r;
  return true;
}

// R12d, for a continuous x: row references, and x >= (a_y / a_x) (1 - y) from
// a_x x + a_y y <= a_y with both coefficients negative in the row's <= reading. The level is
// the positive a_y / a_x: the readers take a lower-bound coefficient as the level the column
// reaches when the literal is 1.
void continuous_row_links(VbPass *p, int r, int y, double ay, int x, double ax) {
  SeparationWorkspace *ws = p->ws;
  const double w = row_sign(*p, r), b = p->rhs[r];
  const bool node = p->mode == VbMode::kNode;
  if (w * ay < 0 && w * ax > 0) {
    if (ws->vub_link[x] <= 0) ws->vub_link[x] = ~r;
    return;
  }
  if (w * ay > 0 && w * ax < 0) {
    if (node || ws->vlb_link[x] <= 0) ws->vlb_link[x] = ~r;
    return;
  }
  if (!(w * ay < 0 && w * ax < 0 && upper(*p, x) == 1)) return;
  if (node) {
    if (lower(*p, y) == 0 && std::fabs(b - ay) < p->zero_tol) ws->vlb_link[x] = p->n + y + 1;
    return;
  }
  const bool may_store = p->mode == VbMode::kRoot ? lower(*p, x) == 0 : ws->vlb_link[x] <= 0;
  if (std::fabs(ay - b) < p->zero_tol && ws->vlb_coef && may_store)
    set_explicit_lower(p, x, p->n + y + 1, ay / ax);
}

// Whether every free column of the row other than y takes part on the side y switches: a
// positive coefficient in the row's <= reading and a lower bound of at least 0. Only then does
// the literal at 0 force all of them to 0 (classes 7, 19 and 27 are built so; a row of class 20
// or one whose class predates the current bounds need not be).
bool is_switch_shape(const VbPass &p, int r, int y) {
  const double w = row_sign(p, r);
  for (int e = row_begin(p, r); e < row_end(p, r); ++e) {
    const int j = entry_column(p, e);
    if (j == y || !vb_is_free(p, j)) continue;
    if (!(w * entry_value(p, e) > 0) || lower(p, j) < 0) return false;
  }
  return true;
}

}  // namespace

VbPass vb_make_pass(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x, const double *rhs,
                    VbMode mode) {
  VbPass p{ctx,
           ws,
           x,
           &ctx->lpdata,
           rhs,
           mode,
           ctx->lpdata.col_count,
           ctx->lpdata.row_count,
           ctx->settings.zero_tol,
           ctx->cuts.bound_round_tol};
  return p;
}

bool vb_is_free(const VbPass &p, int j) {
  return lower(p, j) != upper(p, j);
}

bool vb_is_integer(const VbPass &p, int j) {
  return bnb_int_index(p.ctx, j) >= 0;
}

bool vb_is_free_binary(const VbPass &p, int j) {
  return vb_is_integer(p, j) && lower(p, j) == 0 && upper(p, j) == 1;
}

bool vb_has_scaled_upper(const VbPass &p, int j) {
  return uses_marks(p) && (p.ws->col_marks[j] & kColMarkScaledBound);
}

double vb_literal_value(const VbPass &p, int code) {
  const int k = literal_column(p, code);
  if (k < 0) return 0;
  return code <= p.n ? p.x[k] : 1 - p.x[k];
}

double vb_upper_link_value(const VbPass &p, int j, double cap) {
  const int code = p.ws->vub_link[j];
  if (vb_has_scaled_upper(p, j) && p.ws->vub_coef)
    return p.ws->vub_coef[j] * p.x[code - 1] / std::min(upper(p, j), cap);
  return vb_literal_value(p, code);
}

void vb_set_upper(VbPass *p, int j, int code, int row_link) {
  SeparationWorkspace *ws = p->ws;
  ws->vub_link[j] = code;
  if (!uses_marks(*p)) return;
  ws->col_marks[j] &= ~kColMarkScaledBound;
  if (ws->vub_coef) ws->vub_coef[j] = 0;
  ws->col_row_link[j] = row_link;
}

bool vb_offer_upper(VbPass *p, int j, int code, double v, double cap, int row_link) {
  if (p->ws->vub_link[j] > 0 && !(v < vb_upper_link_value(*p, j, cap))) return false;
  vb_set_upper(p, j, code, row_link);
  return true;
}

void vb_count_free(const VbPass &p, int r, int *free_count, int *binary_count) {
  int f = 0, b = 0;
  for (int e = row_begin(p, r); e < row_end(p, r); ++e) {
    const int j = entry_column(p, e);
    if (!vb_is_free(p, j)) continue;
    ++f;
    if (vb_is_free_binary(p, j)) ++b;
  }
  *free_count = f;
  *binary_count = b;
}

namespace {

// The two free columns a rule of a two-column row reads: the binary (class 12) or the general
// integer (class 17) `s` and the other column x.
struct RulePair {
  int s = -1, x = -1;
  double as = 0, ax = 0;
};

// The binary y and the other column x of a class-12 row.
bool bound_row_pair(const VbPass &p, int r, RulePair *out) {
  const TwoColumns t = first_two_free(p, r);
  if (t.second < 0) return false;
  const bool first_is_binary = vb_is_free_binary(p, t.first);
  *out = first_is_binary ? RulePair{t.first, t.second, t.a_first, t.a_second}
                         : RulePair{t.second, t.first, t.a_second, t.a_first};
  return vb_is_free_binary(p, out->s) && !vb_is_free_binary(p, out->x);
}

// The general integer z and the continuous column x of a class-17 row.
bool integer_row_pair(const VbPass &p, int r, RulePair *out) {
  const TwoColumns t = first_two_free(p, r);
  if (t.second < 0 || vb_is_integer(p, t.first) == vb_is_integer(p, t.second)) return false;
  const bool first_is_integer = vb_is_integer(p, t.first);
  *out = first_is_integer ? RulePair{t.first, t.second, t.a_first, t.a_second}
                          : RulePair{t.second, t.first, t.a_second, t.a_first};
  return true;
}

// R17a's shape, x <= rho z with both columns at lower bound 0 (rho = |a_z / a_x|).
bool integer_upper_shape(const VbPass &p, int r, const RulePair &q) {
  const double w = row_sign(p, r);
  return p.rhs[r] == 0 && p.ws->vub_coef && w * q.as < 0 && w * q.ax > 0 && lower(p, q.s) == 0 &&
         lower(p, q.x) == 0;
}

// The literal a switch row of one free binary offers the other columns (y + 1, or n + y + 1 when
// the binary at 1 switches them off), 0 when the row is no switch; *y_out the binary, *pos_out
// its position in the row.
int switch_row_code(const VbPass &p, int r, int *y_out, int *pos_out) {
  const int sense = p.lp->row_sense[r];
  if (sense != kSenseLess && sense != kSenseGreater) return 0;
  int y = -1;
  double ay = 0;
  for (int e = row_begin(p, r); e < row_end(p, r); ++e) {
    if (vb_is_free_binary(p, entry_column(p, e))) {
      y = entry_column(p, e), ay = entry_value(p, e), *pos_out = e - row_begin(p, r);
      break;
    }
  }
  if (y < 0) return 0;
  const double w = row_sign(p, r), b = p.rhs[r], v = w * ay;
  bool complement;
  if (v <= 0 && std::fabs(b) < p.zero_tol)
    complement = false;
  else if (v > 0 && std::fabs(b - ay) < p.zero_tol)
    complement = true;
  else
    return 0;
  if (!is_switch_shape(p, r, y)) return 0;
  *y_out = y;
  return complement ? p.n + y + 1 : y + 1;
}

// Whether the switch row's literal may go to column j of the row.
bool switch_target(const VbPass &p, int j) {
  return vb_is_free(p, j) && upper(p, j) < kHugeBound;
}

}  // namespace

void vb_variable_bound_row(VbPass *p, int r) {
  RulePair q;
  if (!bound_row_pair(*p, r, &q)) return;
  const int y = q.s, x = q.x;
  const double ay = q.as, ax = q.ax;
  if (binary_upper_bound(p, r, y, ay, x, ax) || binary_lower_bound(p, r, y, ay, x, ax)) return;
  if (!vb_is_integer(*p, x)) continuous_row_links(p, r, y, ay, x, ax);
}

void vb_integer_continuous_row(VbPass *p, int r) {
  RulePair q;
  if (!integer_row_pair(*p, r, &q)) return;
  const int z = q.s, x = q.x;
  const double az = q.as, ax = q.ax;
  SeparationWorkspace *ws = p->ws;
  const double w = row_sign(*p, r), b = p->rhs[r], rho = std::fabs(az / ax);
  const double lz = lower(*p, z), lx = lower(*p, x), ux = upper(*p, x), uz = upper(*p, z);
  if (p->mode == VbMode::kNode) {
    const double rho_signed = az / ax;
    if (w * az < 0 && w * ax > 0 && uz < kHugeBound && b / ax - rho_signed * uz <= ux) {
      if (b == 0 && std::fabs(ux + rho_signed * uz) <= p->zero_tol)
        ws->vub_link[x] = z + 1;
      else if (ws->vub_link[x] <= 0)
        ws->vub_link[x] = ~r;
    } else if (w * az > 0 && w * ax < 0 && lz > -kInfiniteBound && (b - lz * az) / ax >= lx) {
      ws->vlb_link[x] = ~r;
    }
    return;
  }
  const double new_value = p->x[z] * rho / std::min(ux, kHugeBound);
  const bool upper_shape = integer_upper_shape(*p, r, q);
  if (p->mode == VbMode::kRoot && upper_shape && rho < kHugeBound) {
    ws->row_marks[r] |= kRowMarkExplicitBound;
    if (ws->vub_link[x] > 0 && vb_upper_link_value(*p, x, kHugeBound) <= new_value) return;
    vb_set_upper(p, x, z + 1, 0);
    ws->vub_coef[x] = rho;
    ws->col_marks[x] |= kColMarkScaledBound;
    ++p->explicit_upper;
    return;
  }
  if (p->mode == VbMode::kRefresh && upper_shape && std::fabs(az) < std::fabs(ax) * ux) {
    if (ws->vub_link[x] > 0 && vb_upper_link_value(*p, x, kHugeBound) > new_value) {
      vb_set_upper(p, x, z + 1, 0);
      ws->vub_coef[x] = rho;
      ws->col_marks[x] |= kColMarkScaledBound;
    }
    return;
  }
  if (p->mode == VbMode::kRefresh) {
    if (w * az > 0 && w * ax < 0 && lz == 0 && lx == 0 && b == 0 && ws->vlb_coef &&
        ws->vlb_link[x] <= 0) {
      ws->vlb_link[x] = z + 1;
      ws->col_marks[x] |= kColMarkScaledLowerBound;
      ws->vlb_coef[x] = rho;
    }
    return;
  }
  if (w * az > 0 && w * ax < 0 && rho < kHugeBound && lx > -kInfiniteBound &&
      lx <= (b - lz * az) / ax && ws->vlb_link[x] <= 0)
    ws->vlb_link[x] = ~r;
}

void vb_switch_row(VbPass *p, int r) {
  int y = -1, pos = 0;
  const int code = switch_row_code(*p, r, &y, &pos);
  if (code == 0) return;
  const double w = row_sign(*p, r);
  const double value = vb_literal_value(*p, code);
  const int row_link = row_class(*p, r) == kRowBinarySwitchWeak ? r + 1 : 0;
  bool all_unit = true;
  for (int e = row_begin(*p, r); e < row_end(*p, r); ++e) {
    const int j = entry_column(*p, e);
    if (j == y) continue;
    if (entry_value(*p, e) * w != 1) all_unit = false;
    if (switch_target(*p, j)) vb_offer_upper(p, j, code, value, kHugeBound, row_link);
  }
  if (p->mode != VbMode::kRoot) return;
  p->ws->row_link_c[r] = y + 1;
  p->ws->row_link_b[r] = all_unit ? -(pos + 1) : pos + 1;
}

void vb_row_upper_offers(const VbPass &p, int r, std::vector<VbUpperOffer> *out) {
  out->clear();
  const int cls = row_class(p, r);
  RulePair q;
  if (cls == kRowVariableBound) {
    if (!bound_row_pair(p, r, &q)) return;
    const int code = binary_upper_code(p, r, q.s, q.as, q.x, q.ax);
    if (code != 0) out->push_back({q.x, code, vb_literal_value(p, code), 0});
  } else if (cls == kRowIntegerContinuous) {
    if (!integer_row_pair(p, r, &q) || !integer_upper_shape(p, r, q)) return;
    const double rho = std::fabs(q.as / q.ax);
    if (!(rho < kHugeBound)) return;
    out->push_back({q.x, q.s + 1, p.x[q.s] * rho / std::min(upper(p, q.x), kHugeBound), rho});
  } else if (cls == kRowBinarySwitchTight || cls == kRowOneBinaryTight ||
             cls == kRowBinarySwitchWeak) {
    int y = -1, pos = 0;
    const int code = switch_row_code(p, r, &y, &pos);
    if (code == 0) return;
    for (int e = row_begin(p, r); e < row_end(p, r); ++e) {
      const int j = entry_column(p, e);
      if (j != y && switch_target(p, j)) out->push_back({j, code, vb_literal_value(p, code), 0});
    }
  }
}

void vb_two_entry_rows(VbPass *p) {
  SeparationWorkspace *ws = p->ws;
  const BbLpData &lp = *p->lp;
  for (int j = 0; j < p->n; ++j) {
    if (vb_is_integer(*p, j) || !(upper(*p, j) < kHugeBound) || vb_has_scaled_upper(*p, j))
      continue;
    if (!lp.col_flags.empty() && (lp.col_flags[j] & kColNonlinear)) continue;
    const BbColumnEntries col = bblpdata_column_entries(&lp, j);
    for (int t = 0; t < col.count; ++t) {
      const int r = lmatrix_plain_index(col.rows[t]);
      if (r >= p->m || row_end(*p, r) - row_begin(*p, r) != 2) continue;
      const int cls = row_class(*p, r);
      if ((cls != kRowContinuous && cls != kRowContinuousUniform) ||
          (lp.row_flags[r] & (kRowIgnored | kRowNonlinear)))
        continue;
      const int e0 = row_begin(*p, r);
      const bool j_first = entry_column(*p, e0) == j;
      const int k = entry_column(*p, j_first ? e0 + 1 : e0);
      const double aj = entry_value(*p, j_first ? e0 : e0 + 1);
      const double ak = entry_value(*p, j_first ? e0 + 1 : e0);
      const double w = row_sign(*p, r);
      const int link = ws->vub_link[k];
      if (!vb_is_free(*p, k) || (link == 0 && ws->vlb_link[k] == 0) || !(w * aj > 0) ||
          !(w * ak < 0) || !(std::fabs(p->rhs[r]) < p->zero_tol) || link <= 0 ||
          vb_has_scaled_upper(*p, k))
        continue;
      if (p->mode == VbMode::kRoot) ws->row_link_c[r] = link;
      vb_offer_upper(p, j, link, vb_literal_value(*p, link), kHugeBound, 0);
    }
  }
}

// The implied bound is taken with its own literal or not at all: its coefficient belongs to its
// literal, and the bound found for another literal says nothing about it.
void vb_merge_implied_lower_bounds(VbPass *p) {
  const BnbVariableBoundStore &store = p->ctx->cuts.var_bounds;
  SeparationWorkspace *ws = p->ws;
  if (!ws->vlb_coef || store.implied_vlb_coef.size() < static_cast<size_t>(p->n) ||
      store.implied_vlb_link.size() < static_cast<size_t>(p->n))
    return;
  for (int j = 0; j < p->n; ++j) {
    const double c = store.implied_vlb_coef[j];
    const int code = store.implied_vlb_link[j];
    const int k = literal_column(*p, code);
    if (!(c > ws->vlb_coef[j]) || k < 0 || !vb_is_free_binary(*p, k)) continue;
    set_explicit_lower(p, j, code, c);
  }
}

void vb_clear_lower_bounded(VbPass *p) {
  SeparationWorkspace *ws = p->ws;
  for (int j = 0; j < p->n; ++j) {
    if (lower(*p, j) == 0) continue;
    ws->vub_link[j] = ws->vlb_link[j] = 0;
    if (ws->vub_coef) ws->vub_coef[j] = 0;
    if (ws->vlb_coef) ws->vlb_coef[j] = 0;
  }
}

namespace {

// The weights and keys that order the candidate rows, from the column scores.
double score_tolerance(const VbPass &p) {
  return p.ctx->settings.inttol;
}

int mixed_weight(const VbPass &p, int r) {
  if (p.lp->row_sense[r] == kSenseFree) return 0;
  int weight = 0;
  for (int e = row_begin(p, r); e < row_end(p, r); ++e) {
    const int j = entry_column(p, e);
    const double s = p.ws->col_values[j];
    if (vb_is_free(p, j) && s > score_tolerance(p)) weight += s > 0.1 ? 2 : 1;
  }
  return weight;
}

int group_weight(const VbPass &p, int r) {
  int weight = 0;
  for (int e = row_begin(p, r); e < row_end(p, r); ++e) {
    const int j = entry_column(p, e);
    const double s = p.ws->col_values[j];
    if (!vb_is_free(p, j) || !(s > score_tolerance(p))) continue;
    weight += vb_is_integer(p, j) ? 1 + (s > 0.01) + (s > 0.25) : 1;
  }
  return weight;
}

float group_key(const VbPass &p, int r, int weight) {
  const RelaxationSnapshot &snap = p.ctx->relax.snapshot;
  double key = static_cast<double>(weight / 10 + row_end(p, r) - row_begin(p, r)) / p.n;
  const double dual = r < static_cast<int>(snap.dual.size()) ? std::fabs(snap.dual[r]) : 0;
  if (dual > std::max(1e-5, p.rhs_tol)) {
    key -= dual / p.ws->dual_norm * 0.1;
  } else {
    key += 1;
    if (r < static_cast<int>(snap.slack.size())) key += 0.5 * std::fabs(snap.slack[r]);
  }
  return static_cast<float>(key);
}

bool is_integer_class(const VbPass &p, int r) {
  const int cls = row_class(p, r);
  return cls == kRowInteger || cls == kRowUnitInteger;
}

// Counts into the per-row counters of row r the free columns linked on each side of the row.
void count_linked_entries(VbPass *p, int r) {
  SeparationWorkspace *ws = p->ws;
  const int sense = p->lp->row_sense[r];
  for (int e = row_begin(*p, r); e < row_end(*p, r); ++e) {
    const int j = entry_column(*p, e);
    if (!vb_is_free(*p, j)) continue;
    const double a = entry_value(*p, e);
    const bool up = ws->vub_link[j] != 0, down = ws->vlb_link[j] != 0;
    if ((sense == kSenseGreater || sense == kSenseEqual) && ((up && a > 0) || (down && a < 0)))
      ++ws->vlb_link[p->n + r];
    if ((sense == kSenseLess || sense == kSenseEqual) && ((up && a < 0) || (down && a > 0)))
      ++ws->vub_link[p->n + r];
  }
}

// Moves the rows of classes 25 and 28 of list[0..count) behind the others, both in order.
void move_integer_rows_last(const VbPass &p, int *list, int count, int *scratch) {
  int front = 0, back = 0;
  for (int t = 0; t < count; ++t) {
    if (is_integer_class(p, list[t]))
      scratch[back++] = list[t];
    else
      list[front++] = list[t];
  }
  std::copy(scratch, scratch + back, list + front);
}

void sort_mixed_group(VbPass *p, int *list, int count) {
  if (count < 2) return;
  CutIntPair *pairs = p->ws->row_pairs.data();
  for (int t = 0; t < count; ++t) pairs[t] = {list[t], mixed_weight(*p, list[t])};
  std::qsort(pairs, count, sizeof(CutIntPair), cutgen_cmp_pair_second);
  for (int t = 0; t < count; ++t) list[t] = pairs[t].first;
  move_integer_rows_last(*p, list, count, p->ws->row_scratch.data());
}

void sort_scored_group(VbPass *p, int *list, int count) {
  if (count < 2) return;
  CutRowScore *scores = p->ws->row_scores.data();
  for (int t = 0; t < count; ++t) {
    const int weight = group_weight(*p, list[t]);
    scores[t] = {list[t], weight, group_key(*p, list[t], weight)};
  }
  std::qsort(scores, count, sizeof(CutRowScore), cutgen_cmp_row_score);
  for (int t = 0; t < count; ++t) list[t] = scores[t].row;
}

}  // namespace

void vb_build_candidate_groups(VbPass *p, const int *kinds, bool continuous_group) {
  SeparationWorkspace *ws = p->ws;
  int *list = ws->special_rows;
  int mixed = 0, continuous = 0, switches = 0;
  for (int r = 0; r < p->m; ++r) {
    const int kind = kinds[r];
    if (kind == 1 || (kind == 2 && is_integer_class(*p, r))) count_linked_entries(p, r);
    if (kind == 2) list[mixed++] = r;
  }
  sort_mixed_group(p, list, mixed);
  if (continuous_group)
    for (int r = 0; r < p->m; ++r)
      if (kinds[r] == 1) list[mixed + continuous++] = r;
  for (int r = 0; r < p->m; ++r)
    if (kinds[r] == 3) list[mixed + continuous + switches++] = r;
  sort_scored_group(p, list + mixed, continuous);
  sort_scored_group(p, list + mixed + continuous, switches);
  ws->special_rows_a = mixed;
  ws->special_rows_b = continuous;
  ws->special_rows_c = switches;
}

void vb_resort_candidate_groups(VbPass *p) {
  SeparationWorkspace *ws = p->ws;
  int *list = ws->special_rows;
  const int mixed = ws->special_rows_a, continuous = ws->special_rows_b;
  if (mixed > 1) sort_mixed_group(p, list, mixed);
  if (continuous > 1) sort_scored_group(p, list + mixed, continuous);
  if (ws->special_rows_c > 1) sort_scored_group(p, list + mixed + continuous, ws->special_rows_c);
}
