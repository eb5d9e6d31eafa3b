// Coefficient strengthening of candidate cuts: the clean-up of small coefficients, the activity
// bounds of the cut in its >= orientation, the covering, packing and one-unit cover rewrites,
// coefficient reduction, bound tightening, divisor rounding, and the bound list it writes to.
#include "mip/cuts/cut_strengthen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/cuts/rounding_cut_measures.h"
#include "model/cut_pool.h"

namespace {

constexpr double kNegligible = 1e-10;   // coefficients at or below this do not count
constexpr double kInfiniteWidth = 1e8;  // a width at or beyond this is infinite
constexpr double kInfiniteBound = 1e30;
constexpr double kColumnLowerLimit = -1e8;  // a column at or below this stops the routine
// A bound becomes an integer only strictly inside the integer bound range.
constexpr double kIntBoundLimit = 2147483644.0;

// The cut as the steps see it.
struct Cut {
  MipBnbContext *ctx;
  SeparationWorkspace *ws;
  int n;
  double *a;
  const int *idx;
  const double *x;
  const double *row_values;
  const double *widths;
  double *rhs;
  int nc, nr;
  double e;  // max(1e-6, bound_round_tol)
  double delta;
  // The margin by which a coefficient is compared with a level of size `level`: never below the
  // feasibility tolerance, within which the solve accepts any row, and relative, as it accepts a
  // row within the precision of its largest term. With an absolute margin, three items of 1e12
  // against a shortfall one unit in the last place above 3e12 counted as short of a cover, and
  // the rewrite asked for a fourth: it cut off points the solve takes as feasible.
  double margin(double level) const {
    return std::max(e, ctx->settings.feas_tol) * (std::fabs(level) + 1);
  }
};

bool is_column(const Cut &c, int k) {
  return c.idx[k] < c.nc;
}

// The lower bound and the width of entry k's variable (a slack lies in [0, its width]).
double entry_lower(const Cut &c, int k) {
  return c.widths || !is_column(c, k) ? 0 : c.ws->lower[c.idx[k]];
}

double entry_width(const Cut &c, int k) {
  if (c.widths) return c.widths[k];
  const int i = c.idx[k];
  if (i < c.nc) {
    const double u = c.ws->upper[i];
    return u >= kInfiniteBound ? kInfiniteBound : u - c.ws->lower[i];
  }
  if (i < c.nc + c.nr) return cutgen_row_slack_width(c.ctx, i - c.nc);
  return cutpool_get_slack_bound(c.ctx->model, i - c.nc - c.nr);
}

bool is_infinite_width(double w) {
  return !(w < kInfiniteWidth);
}

bool is_integer_like(const Cut &c, int k) {
  const int i = c.idx[k];
  const std::vector<int> &map = c.ctx->ipdata.int_map;
  if (i >= 0 && i < static_cast<int>(map.size()) && map[i] >= 0) return true;
  return i < c.nc && cut_integral_valued_usable(c.ctx->lpdata.col_flags, i, c.ws->lower[i],
                                                c.ws->upper[i], c.ctx->settings.zero_tol);
}

// The level a column at lower bound 0 cannot take a positive value below: its semi-continuous
// level above 1, else the lower link of a column whose two links name the same literal.
double semicontinuous_level(const Cut &c, int k) {
  if (!is_column(c, k) || c.ws->lower[c.idx[k]] != 0) return 0;
  const int q = bnb_int_index(c.ctx, c.idx[k]);
  const std::vector<int> &level = c.ctx->ipdata.int_min_level;
  return q >= 0 && q < static_cast<int>(level.size()) && level[q] > 1 ? level[q] : 0;
}

double link_level(const Cut &c, int k) {
  if (!is_column(c, k)) return 0;
  const int j = c.idx[k];
  const SeparationWorkspace *ws = c.ws;
  if (ws->lower[j] != 0 || !ws->vlb_coef || !ws->vub_link || !ws->vlb_link) return 0;
  if (ws->vub_link[j] <= 0 || ws->vub_link[j] != ws->vlb_link[j]) return 0;
  if (ws->col_marks && (ws->col_marks[j] & kColMarkScaledBound)) return 0;
  return ws->vlb_coef[j];
}

double min_level(const Cut &c, int k) {
  const double s = semicontinuous_level(c, k);
  return s > 0 ? s : std::max(0.0, link_level(c, k));
}

// Step 2: coefficients too small to matter leave the cut, their worst contribution moving to
// the right-hand side where it is small. Returns whether a removal set the result.
bool clean_small_coefficients(Cut *c, int sense) {
  double f = std::fabs(*c->rhs), g = 1;
  for (int k = 0; k < c->n; ++k) {
    const double v = std::fabs(c->a[k]);
    f = std::max(f, v);
    if (v > 0) g = std::min(g, v);
  }
  if (!((g < 1e-6 && g < 1e-8 * f) || (g < 1e-5 && g < 1e-5 * f && f < 10))) return false;
  const double o = f < 10 ? std::max(1e-6, 1e-6 * f) : std::min(1e-6, 1e-8 * f);
  const double big = 100 * o, z = std::min(1e-9, 1e-10 * f), h = sense < 0 ? -1 : 1;
  bool changed = false;
  for (int k = 0; k < c->n; ++k) {
    double &a = c->a[k];
    if (!(a != 0 && std::fabs(a) < o)) continue;
    if (c->widths) {
      const double w = c->widths[k];
      if (h * a >= 0) {
        a = 0, changed = true;
      } else if (std::fabs(a) * w < big) {
        *c->rhs -= a * w, a = 0, changed = true;
      } else if (std::fabs(a) < z) {
        a = 0;
      }
      continue;
    }
    if (!is_column(*c, k)) continue;
    const int j = c->idx[k];
    const double bound = h * a < 0 ? c->ws->upper[j] : c->ws->lower[j];
    if (h * a < 0 ? bound < kInfiniteBound && std::fabs(a * bound) < big
                  : bound > -kInfiniteBound && (bound == 0 || std::fabs(a * bound) < big)) {
      *c->rhs -= a * bound, a = 0, changed = true;
    } else if (std::fabs(a) < z) {
      a = 0;
    }
  }
  return changed;
}

void negate_cut(Cut *c) {
  for (int k = 0; k < c->n; ++k) c->a[k] = -c->a[k];
  *c->rhs = -*c->rhs;
}

// Whether slack entry k belongs to a >= row (model row or pool cut).
bool is_greater_slack(const Cut &c, int k) {
  const int i = c.idx[k];
  if (i < c.nc + c.nr) return c.ctx->lpdata.row_sense[i - c.nc] == kSenseGreater;
  const int cut = i - c.nc - c.nr;
  char sense = 'L';
  cutpool_get_senses(c.ctx->model, 1, &cut, &sense);
  return sense == 'G';
}

// Step 4 and its undo: the slack of a >= row as a variable in [0, width].
void flip_greater_slacks(Cut *c) {
  for (int k = 0; k < c->n; ++k)
    if (!is_column(*c, k) && is_greater_slack(*c, k)) c->a[k] = -c->a[k];
}

// The cut's activity bounds in its >= orientation and the measures of its integer-like part.
struct Measures {
  double t = 0, u = 0;  // shortfall and slack range
  bool t_infinite = false, u_infinite = false;
  double smallest = 0, c = 0, d = 0;
  int n1 = 0, n2 = 0, n3 = 0;
  bool all_integer = false;
  double q = 0;
};

void add_entry(const Cut &c, int k, Measures *m) {
  const double a = c.a[k], l = entry_lower(c, k), w = entry_width(c, k);
  if (a > 0) {
    m->t -= a * l;
    if (is_infinite_width(w))
      m->u_infinite = true;
    else
      m->u += a * (l + w);
  } else {
    if (is_infinite_width(w))
      m->t_infinite = true;
    else
      m->t -= a * (l + w);
    m->u += a * l;
  }
}

bool stops_on_column(const Cut &c, int k) {
  return is_column(c, k) && entry_lower(c, k) <= kColumnLowerLimit;
}

// Steps 5 and 6; false when the routine stops.
bool measure(const Cut &c, Measures *m) {
  m->t = *c.rhs, m->u = -*c.rhs;
  for (int k = 0; k < c.n; ++k) {
    if (!(std::fabs(c.a[k]) > kNegligible) || is_integer_like(c, k)) continue;
    if (stops_on_column(c, k)) return false;
    add_entry(c, k, m);
  }
  if (m->t_infinite && m->u_infinite) return false;
  bool first = true;
  for (int k = 0; k < c.n; ++k) {
    const double v = std::fabs(c.a[k]);
    if (!(v > kNegligible) || !is_integer_like(c, k)) continue;
    if (stops_on_column(c, k)) return false;
    add_entry(c, k, m);
    m->smallest = first ? v : std::min(m->smallest, v);
    first = false;
    m->c = std::max(m->c, v);
    m->d = std::max(m->d, v * entry_width(c, k));
  }
  for (int k = 0; k < c.n; ++k) {
    const double s = min_level(c, k);
    if (c.a[k] > 0 && s > 0) m->c = std::max(m->c, c.a[k] * s);
  }
  for (int k = 0; k < c.n; ++k) {
    const double v = std::fabs(c.a[k]);
    if (!(v > kNegligible)) continue;
    ++m->n1;
    if (!is_integer_like(c, k)) continue;
    ++m->n2;
    const double ratio = v / m->smallest;
    if (std::fabs(ratio - std::round(ratio)) <= kNegligible) ++m->n3;
  }
  m->all_integer = m->n1 == m->n2;
  m->q = 1e-8 * std::max(std::fabs(m->c), 1e4);
  return true;
}

bool is_tag(const char *tag, const char *name) {
  return tag && std::strcmp(tag, name) == 0;
}

// The covering rewrite of step 7 when it applies: sum v_j y_j >= X in the covering variables.
bool covering_rounding(Cut *c, const Measures &m) {
  const double t = m.t, inttol = c->ctx->settings.inttol, e = c->e, margin = c->margin(t);
  double smallest = 0;
  int times_set = 0;
  for (int k = 0; k < c->n; ++k) {
    const double v = std::fabs(c->a[k]);
    if (v == 0) continue;
    if (times_set == 0 || v < smallest) smallest = v, ++times_set;
  }
  if (times_set < 2 || !(smallest > 1e-4 * t)) return false;
  const double whole = std::trunc(t / smallest + inttol);
  const double X = t > whole * smallest ? whole + 1 : whole;
  if (X < 3) return false;
  const double alpha = t / (X - 1), beta = t * (X - 1) / X;
  int small = 0, middle = 0, classed = 0;
  bool small_binary = true,
       changes =
           std::fabs(t - whole) > std::max(1e-5, c->ctx->cuts.bound_round_tol) * (std::fabs(t) + 1);
  for (int k = 0; k < c->n; ++k) {
    const double w = std::fabs(c->a[k]);
    if (w == 0) continue;
    if (w < alpha - margin) {
      ++small;
      if (!is_column(*c, k) || entry_width(*c, k) > 1.5) small_binary = false;
    } else if (w >= beta && w < t - margin) {
      ++middle;
    } else if (!(w >= t - margin)) {
      return false;
    }
    ++classed;
  }
  const bool drop_small = small < X && middle == 0 && small_binary;
  for (int k = 0; k < c->n && !changes; ++k) {
    const double w = std::fabs(c->a[k]);
    if (w == 0) continue;
    const double v = w < alpha - margin ? (drop_small ? 0 : 1) : (w >= t - margin ? X : X - 1);
    if (std::fabs(v - w) > (w + 1) * e) changes = true;
  }
  if (!changes || classed < 2) return false;
  double rhs = X;
  for (int k = 0; k < c->n; ++k) {
    const double w = std::fabs(c->a[k]);
    if (w == 0) continue;
    const double v = w < alpha - margin ? (drop_small ? 0 : 1) : (w >= t - margin ? X : X - 1);
    const double l = entry_lower(*c, k);
    if (c->a[k] > 0) {
      c->a[k] = v;
      rhs += v * l;
    } else {
      c->a[k] = -v;
      rhs -= v * (l + entry_width(*c, k));
    }
  }
  *c->rhs = rhs;
  return true;
}

// The packing rewrite of step 8 when it applies: sum weight_j z_j <= v in the packing
// variables; an entry too large for the slack range fixes its variable instead.
bool packing_rounding(Cut *c, const Measures &m) {
  const double u = m.u, inttol = c->ctx->settings.inttol, e = c->e;
  double smallest = 0;
  for (int k = 0; k < c->n; ++k) {
    const double w = std::fabs(c->a[k]);
    if (w != 0) smallest = smallest == 0 ? w : std::min(smallest, w);
  }
  if (!(smallest > 1e-4 * u) || !(u * m.c > 1e-6)) return false;
  double v = std::trunc(u / smallest + inttol);
  if (u >= (v + 1) * smallest) v += 1;
  if (v < 1) return false;
  const double u1 = u / v, u2 = u * (v - 1) / v;
  auto enlarge = [e](double g) { return g + (std::fabs(g) + 1) * e; };
  const double g1 = enlarge(u / (v + 1)), g2 = enlarge(std::max(u - 2 * smallest, u / 2)),
               g3 = enlarge(u - smallest);
  bool changes = u - v > std::max(1e-5, c->ctx->cuts.bound_round_tol) * (std::fabs(u) + 1);
  for (int k = 0; k < c->n; ++k) {
    const double w = std::fabs(c->a[k]);
    if (w == 0) continue;
    if (w > u + c->margin(u)) {
      if (is_column(*c, k)) {
        const int j = c->idx[k];
        if (c->a[k] < 0)
          cutgen_record_bound(c->ws, 1, j, c->ws->lower[j], c->ctx);
        else
          cutgen_record_bound(c->ws, -1, j, c->ws->upper[j], c->ctx);
      }
      return false;
    }
    const double weight = w <= u1 ? 1 : (w <= u2 ? v - 1 : v);
    if (w <= (w <= u1 ? g1 : (w <= u2 ? g2 : g3))) return false;
    if (std::fabs(weight - w) > e) changes = true;
  }
  if (!changes) return false;
  double rhs = v;
  for (int k = 0; k < c->n; ++k) {
    const double w = std::fabs(c->a[k]);
    if (w == 0) continue;
    const double weight = w <= u1 ? 1 : (w <= u2 ? v - 1 : v);
    const double l = entry_lower(*c, k);
    if (c->a[k] > 0) {
      c->a[k] = -weight;
      rhs -= weight * (l + entry_width(*c, k));
    } else {
      c->a[k] = weight;
      rhs += weight * l;
    }
  }
  // The <= cut in the >= orientation.
  for (int k = 0; k < c->n; ++k) c->a[k] = -c->a[k];
  *c->rhs = -rhs;
  return true;
}

// The covering variable of entry k at the point.
double covering_value(const Cut &c, int k) {
  double v;
  const int i = c.idx[k];
  if (i < c.nc) {
    v = c.x[i] - (c.widths ? c.ws->lower[i] : entry_lower(c, k));
  } else {
    const int r = i - c.nc;
    v = c.row_values && r < c.nr ? std::fabs(c.row_values[r]) : 0;
  }
  return c.a[k] > 0 ? v : entry_width(c, k) - v;
}

// Step 9: the one-unit cover when it applies.
bool one_unit_cover(Cut *c, const Measures &m) {
  if (m.n1 > 10) return false;
  const double t = m.t, limit = t - (t + 1) * 1e-5;
  double total = 0, activity = 0;
  for (int k = 0; k < c->n; ++k) {
    const double w = std::fabs(c->a[k]);
    if (w == 0) continue;
    if (!is_column(*c, k)) return false;
    if (w >= t) continue;
    if (w > limit) return false;
    const double act = covering_value(*c, k);
    if (!(act > 0.01)) return false;
    total += w * entry_width(*c, k);
    activity += act;
  }
  if (!(activity > 0.25) || !(total <= limit)) return false;
  cutgen_reduce_cover(c->n, c->a, c->x, c->row_values, c->widths, c->rhs, c->idx, c->ctx, c->ws, t,
                      limit, total, activity, 0.01);
  return true;
}

// Step 10: coefficients larger than the shortfall come down to it.
bool reduce_coefficients(Cut *c, const Measures &m) {
  const double t = m.t, R = t - 1e-10;
  bool changed = false;
  for (int k = 0; k < c->n; ++k) {
    double &a = c->a[k];
    if (a == 0) continue;
    const double sc = semicontinuous_level(*c, k), linked = link_level(*c, k);
    if (sc > 0 && a * sc > R) {
      a = t / sc, changed = true;
      continue;
    }
    if (linked > 0 && a * linked > R) {
      a = t / linked, changed = true;
      continue;
    }
    const double w = entry_width(*c, k);
    if (!is_integer_like(*c, k) || !(std::fabs(a) > kNegligible) || !(w > 0) ||
        !(std::fabs(a) > R + 1e-12))
      continue;
    const double l = entry_lower(*c, k), reduced = a > 0 ? t : -t;
    if (a < 0) *c->rhs -= w * (a + t);
    if (l != 0) *c->rhs -= l * (a - reduced);
    a = reduced, changed = true;
  }
  return changed;
}

// Step 11: what the slack range proves about single columns.
bool tighten_bounds(Cut *c, const Measures &m) {
  const double u = m.u, delta = c->delta, limit = u + delta * (std::fabs(u) + 1);
  bool fixed = false;
  for (int k = 0; k < c->n; ++k) {
    double &a = c->a[k];
    if (a == 0 || !is_column(*c, k)) continue;
    const int j = c->idx[k];
    const double s = min_level(*c, k);
    if (s > 0 && !(c->ws->col_marks && (c->ws->col_marks[j] & kColMarkScaledBound)) &&
        -a * s > delta + limit) {
      cutgen_record_bound(c->ws, 1, j, 0, c->ctx);
      continue;
    }
    const double w = entry_width(*c, k);
    const bool bounded = !c->widths || w < 1e28 || c->ws->upper[j] > 1e28;
    if (!is_integer_like(*c, k) || !bounded || !(w > 0) || !(w * std::fabs(a) > limit)) continue;
    const double l = c->ws->lower[j], rhs_l = c->widths ? 0 : l;
    if (std::fabs(a) <= limit) {
      const double steps = std::trunc(limit / std::fabs(a) + delta);
      if (a < 0)
        cutgen_record_bound(c->ws, 1, j, l + steps, c->ctx);
      else
        cutgen_record_bound(c->ws, -1, j, l + w - steps, c->ctx);
      continue;
    }
    if (a < 0) {
      cutgen_record_bound(c->ws, 1, j, l, c->ctx);
      *c->rhs -= a * rhs_l;
    } else {
      cutgen_record_bound(c->ws, -1, j, l + w, c->ctx);
      *c->rhs -= a * (rhs_l + w);
    }
    a = 0, fixed = true;
  }
  return fixed;
}

// Step 12: an all-integer cut over multiples of its smallest coefficient.
// The ratios of the coefficients to the divisor are whole only up to kNegligible; the cut over
// the whole ratios holds with its right-hand side lowered by the most that the remainders add over
// the entries' ranges. Over bounds near 3e5 a remainder of 6e-11 moves the right-hand side by
// 2e-5, which the rounding would otherwise read as a fraction and round up by a whole unit.
bool round_by_divisor(Cut *c, const Measures &m) {
  if (m.n3 == 0 || m.n1 != m.n3) return false;
  const double b = m.smallest, delta = c->delta;
  double remainders = 0;
  for (int k = 0; k < c->n; ++k) {
    if (!(std::fabs(c->a[k]) > kNegligible)) continue;
    const double ratio = c->a[k] / b, e = ratio - std::round(ratio);
    if (e == 0) continue;
    const double l = entry_lower(*c, k), w = entry_width(*c, k);
    if (is_infinite_width(w)) return false;
    remainders += std::max(e * l, e * (l + w));
  }
  const double q = *c->rhs / b - remainders;
  if (!(std::fabs(std::trunc(delta + std::fabs(q)) - std::fabs(q)) > delta)) return false;
  for (int k = 0; k < c->n; ++k)
    if (std::fabs(c->a[k]) > kNegligible) c->a[k] = std::round(c->a[k] / b);
  *c->rhs = q >= 0 ? std::trunc(q + 1 - delta) : std::max(q, std::trunc(q - delta));
  return true;
}

// Steps 5 to 12 on the >= cut; returns the result, starting from that of the clean-up.
int strengthen_oriented(Cut *c, const char *tag, int result) {
  Measures m;
  if (!measure(*c, &m)) return result;
  if (!m.t_infinite && m.all_integer && m.t > m.q && !is_tag(tag, "COFR") &&
      covering_rounding(c, m))
    return result;
  if (!m.u_infinite && m.all_integer && m.u > std::max(1e-5, m.q) && packing_rounding(c, m))
    return result;
  if (!m.t_infinite && m.all_integer && m.t > m.q && one_unit_cover(c, m)) return result;
  const double delta = c->delta, t = m.t;
  const bool reduce =
      t > std::max(delta, 1e-4) && !m.t_infinite &&
      (m.c > delta + t ||
       (std::fabs(t - std::trunc(t + 1e-5)) <= c->ctx->settings.zero_tol && m.c > t));
  if (reduce) {
    if (reduce_coefficients(c, m)) return 1;
  } else if (m.d > delta + m.u && m.u > delta && !m.u_infinite && c->n >= 1) {
    if (tighten_bounds(c, m)) return 1;
  }
  return result == 0 && round_by_divisor(c, m) ? 1 : result;
}

}  // namespace

void cutgen_record_bound(SeparationWorkspace *ws, int direction, int j, double value,
                         MipBnbContext *ctx) {
  if (j >= ctx->lpdata.col_count || !ws->bound_record) return;
  if (!(std::fabs(value) < kIntBoundLimit)) return;
  const double m =
      std::max(1e-5, std::min(0.1, std::max(10 * ctx->cuts.bound_round_tol, ctx->settings.inttol)));
  const double lo = ws->lower[j], up = ws->upper[j];
  if (direction > 0) {
    const double r = std::round(value);
    const double f = value < r - m ? r - 1 : r;
    if (lo <= f && f < up) cutgen_list_bound(ws->bound_record, j, f);
  } else {
    const double r = value >= 0 ? std::trunc(value) : std::trunc(value - m);
    const double f = value > r + m ? r + 1 : r;
    if (lo < f && f <= up) cutgen_list_bound(ws->bound_record, ~j, f);
  }
}

int cutgen_reduce_cover(int n, double *coefs, const double *x, const double *row_values,
                        const double *widths, double *rhs, const int *idx, MipBnbContext *ctx,
                        SeparationWorkspace *ws, double t, double big_limit, double small_total,
                        double activity_total, double threshold) {
  (void)t, (void)small_total, (void)activity_total;
  Cut c{ctx,
        ws,
        n,
        coefs,
        idx,
        x,
        row_values,
        widths,
        rhs,
        ctx->lpdata.col_count,
        ctx->lpdata.row_count,
        0,
        0};
  const bool linear = ctx->lpdata.has_nonlinear == 0;
  const std::vector<double> &dj = ctx->relax.snapshot.dj;
  double reach = 0;
  auto drop = [&](int k, double add, bool strict) {
    if (strict ? reach + add < big_limit : reach + add <= big_limit) {
      reach += add;
      coefs[k] = 0;
    }
  };
  for (int k = 0; k < n; ++k) {
    const double w = std::fabs(coefs[k]);
    if (w != 0 && w <= big_limit && covering_value(c, k) > threshold)
      drop(k, w * entry_width(c, k), false);
  }
  for (int k = 0; k < n; ++k) {
    const double w = std::fabs(coefs[k]);
    if (w == 0 || w > big_limit) continue;
    const int i = idx[k];
    const bool low_cost = linear && i < static_cast<int>(dj.size()) && dj[i] <= 1e-6;
    if (!is_column(c, k) || covering_value(c, k) > 0 || low_cost)
      drop(k, w * entry_width(c, k), true);
  }
  for (int k = 0; k < n; ++k) {
    const double w = std::fabs(coefs[k]);
    if (w != 0 && w <= big_limit && is_column(c, k) && entry_width(c, k) == 1) drop(k, w, false);
  }
  double r = 1;
  for (int k = 0; k < n; ++k) {
    if (coefs[k] == 0) continue;
    if (coefs[k] > 0) {
      r += entry_lower(c, k);
      coefs[k] = 1;
    } else {
      r -= entry_lower(c, k) + entry_width(c, k);
      coefs[k] = -1;
    }
  }
  *rhs = r;
  return 1;
}

int cutgen_strengthen_cut(int n, double *coefs, const double *x, const double *row_values,
                          const double *widths, double *rhs, const int *idx, int sense,
                          double delta, const char *tag, MipBnbContext *ctx,
                          SeparationWorkspace *ws, int raw_slacks) {
  if (sense == 0) return 0;
  Cut c{ctx,
        ws,
        n,
        coefs,
        idx,
        x,
        row_values,
        widths,
        rhs,
        ctx->lpdata.col_count,
        ctx->lpdata.row_count,
        std::max(1e-6, ctx->cuts.bound_round_tol),
        delta};
  int result = clean_small_coefficients(&c, sense) ? 1 : 0;
  if (sense > 0) negate_cut(&c);
  bool has_slack = false;
  for (int k = 0; k < n; ++k) has_slack = has_slack || !is_column(c, k);
  const bool flip = raw_slacks == 1 && !widths && has_slack;
  if (flip) flip_greater_slacks(&c);
  result = strengthen_oriented(&c, tag, result);
  if (flip) flip_greater_slacks(&c);
  if (sense > 0) negate_cut(&c);
  return result;
}

double cutgen_row_slack_width(const MipBnbContext *ctx, int r) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.row_sense[r] == kSenseEqual || (lp.row_flags[r] & kRowTight)) return 0;
  const std::vector<double> &cap = ctx->structure.row_slack_cap;
  return r < static_cast<int>(cap.size()) ? cap[r] : kInfiniteBound;
}
