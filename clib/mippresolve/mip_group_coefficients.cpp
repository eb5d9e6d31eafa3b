// Coefficient reduction on a row's clique cover.
#include "mippresolve/mip_group_coefficients.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_reduction_support.h"

namespace {

constexpr int kScanLimit = 100;
constexpr double kShare = 0.95;

struct CoefReduction {
  MipGroupWork *w;
  int enabled, mode;
  int *changed, *coefs_changed;
  double ztol, big_tol, small, feas;
};

CoefReduction reduction(MipGroupWork *w, int mode, int enabled, int *changed, int *coefs_changed) {
  const double f = mipgub_group_tolerances(w->ctx).feas;
  return {w,
          enabled,
          mode,
          changed,
          coefs_changed,
          mipgub_group_tolerances(w->ctx).zero,
          std::max(1e-4, f),
          std::max(1e-6, 10 * f),
          f};
}

double zeroed(double v, double ztol) {
  return std::fabs(v) < ztol ? 0.0 : v;
}

// The change of a coefficient's magnitude from j to k is worth writing.
bool significant(const CoefReduction &s, double j, double k) {
  const double d = std::fabs(j - k);
  if ((k < 1e8 || j > 10 * k) && d > (1 + k) * 1000 * s.feas) return true;
  return s.w->ctx->lp->row_class[s.w->cover->row] == kRowVariableBound &&
         d > (1 + k) * 100 * s.feas;
}

bool acceptable(const CoefReduction &s, double c) {
  return std::fabs(c) < s.ztol || std::fabs(c) >= s.small;
}

// Writes raw coefficient `value` of entry k and moves the right-hand side by `rhs_change`.
void write_coef(const CoefReduction &s, int k, double value, double rhs_change) {
  MipPresolveContext *ctx = s.w->ctx;
  const MipRowCover &c = *s.w->cover;
  const int r = c.row, j = mipgub_entry_column(ctx, c, k);
  value = std::fabs(value) < s.ztol ? 0.0 : value;
  mipgub_set_entry(ctx, s.w->counters, r, j, value);
  ctx->rhs[r] += rhs_change;
  bblpdata_mark_stale(ctx->lp, r);
  *s.coefs_changed = 1;
  if (value == 0.0) {
    *s.changed = 1;
    s.w->shared->position[j] = 0;
  }
}

// The literal coefficient of member k becomes lit (a complemented literal moves the constant).
void write_literal(const CoefReduction &s, int k, double lit) {
  const MipRowCover &c = *s.w->cover;
  const double z = mipgub_literal_coef(s.w->ctx, c, k);
  if (c.type[k] > 0)
    write_coef(s, k, lit, 0.0);
  else
    write_coef(s, k, -lit, z - lit);
}

// An equation's partition group whose literals share one coefficient always contributes it.
bool equal_partition(const CoefReduction &s, int g, const std::vector<int> &members) {
  const MipRowCover &c = *s.w->cover;
  MipPresolveContext *ctx = s.w->ctx;
  if (!s.enabled || !s.mode || !mipgub_partition_group(c, g)) return false;
  const double lo = mipgub_literal_coef(ctx, c, c.min_entry[g - 1]);
  const double hi = mipgub_literal_coef(ctx, c, c.max_entry[g - 1]);
  if (lo != hi) return false;
  int complemented = 0;
  for (int k : members) complemented += c.type[k] < 0;
  for (int k : members) write_coef(s, k, 0.0, 0.0);
  ctx->rhs[c.row] += -lo + lo * complemented;
  return true;
}

// Each member's literal coefficient toward what the rest of the row leaves: `room` is the slack
// of the bounding side without the group, `upper` tells an L row from a G row.
bool move_members(const CoefReduction &s, const std::vector<int> &members, double room,
                  bool upper) {
  MipPresolveContext *ctx = s.w->ctx;
  const MipRowCover &c = *s.w->cover;
  const double toward_zero = zeroed(upper ? std::min(room, 0.0) : std::max(room, 0.0), s.ztol);
  const double away = zeroed(upper ? std::max(room, 0.0) : std::min(room, 0.0), s.ztol);
  bool any = false;
  for (int k : members) {
    const double z = mipgub_literal_coef(ctx, c, k);
    double target = z;
    // On an L row a helping (negative) literal needs no more than the room's deficit and a
    // hurting one may take all the room; a G row mirrors it.
    const bool helps = upper ? z < 0 : z > 0;
    if (helps && (upper ? room > z : room < z) && kShare * std::fabs(z) > std::fabs(toward_zero))
      target = toward_zero;
    else if (!helps && away != 0.0 && std::fabs(z) < kShare * std::fabs(away))
      target = away;
    if (target == z || !significant(s, std::fabs(z), std::fabs(target))) continue;
    write_literal(s, k, target);
    any = true;
  }
  return any;
}

// A packing group on an L row whose rest never reaches the right-hand side by `room`: every
// literal coefficient and the literal right-hand side drop by it (a G row mirrors it).
bool shift_packing_group(const CoefReduction &s, const std::vector<int> &members, double room) {
  MipPresolveContext *ctx = s.w->ctx;
  const MipRowCover &c = *s.w->cover;
  std::vector<double> target;
  for (int k : members) {
    const double z = mipgub_literal_coef(ctx, c, k);
    const double t = zeroed(z - room, s.ztol);
    if (!significant(s, std::fabs(z), std::fabs(t)) || !acceptable(s, t)) return false;
    target.push_back(t);
  }
  for (size_t q = 0; q < members.size(); ++q) write_literal(s, members[q], target[q]);
  ctx->rhs[c.row] -= room;
  return true;
}

// Group g's rules; true when something changed (its extremes are stale then).
bool reduce_group(const CoefReduction &s, int g, const std::vector<int> &members) {
  MipPresolveContext *ctx = s.w->ctx;
  const MipRowCover &c = *s.w->cover;
  if (members.empty()) return false;
  if (equal_partition(s, g, members)) return true;
  const int sense = ctx->lp->row_sense[c.row], singletons = mipgub_singleton_count(c);
  const bool packing = c.type[members[0]] == 1 || c.type[members[0]] == -1;
  if (sense == kSenseLess && c.finite_max == singletons) {
    const double room = c.max_slack + mipgub_group_max_value(ctx, c, g);
    if (move_members(s, members, room, true)) return true;
    return packing && room > s.big_tol && shift_packing_group(s, members, room);
  }
  if (sense == kSenseGreater && c.finite_min == singletons) {
    const double room = c.min_slack + mipgub_group_min_value(ctx, c, g);
    if (move_members(s, members, room, false)) return true;
    return packing && room < -s.big_tol && shift_packing_group(s, members, room);
  }
  return false;
}

// The classical reduction of integer singleton k on an L row whose largest activity is finite.
bool reduce_singleton(const CoefReduction &s, int k) {
  MipPresolveContext *ctx = s.w->ctx;
  const MipRowCover &c = *s.w->cover;
  const int j = mipgub_entry_column(ctx, c, k);
  if (ctx->col_status[j] < 0 || mippresl_integer_index(ctx, j) < 0) return false;
  const double u = mipgub_entry_coef(ctx, c, k), l = ctx->lower[j], hi = ctx->upper[j];
  if (u == 0.0) return false;
  const double bound = u > 0 ? hi : l;
  if (std::fabs(bound) >= kActivityInfinity) return false;
  // The max slack without the column, and with its range shifted to start at l.
  const double w = c.max_slack + u * bound;
  if (u < 0) {
    const double t = zeroed(std::min(w - u * l, 0.0), s.ztol);
    if (kShare * std::fabs(u) > std::fabs(t) && significant(s, std::fabs(u), std::fabs(t)) &&
        acceptable(s, t)) {
      write_coef(s, k, t, (t - u) * l);
      return true;
    }
  } else if (std::fabs(l) < kActivityInfinity) {
    const double h = zeroed(std::max(u * hi - w, 0.0), s.ztol);
    if (h < kShare * u && significant(s, u, h) && acceptable(s, h)) {
      write_coef(s, k, h, (h - u) * hi);
      return true;
    }
  }
  const double shifted = w - l * u;
  if (hi - l != 1.0 || std::fabs(l) >= kActivityInfinity || shifted < s.big_tol) return false;
  const double v = zeroed(u - shifted, s.ztol);
  if (!significant(s, std::fabs(u), std::fabs(v)) || !acceptable(s, v)) return false;
  write_coef(s, k, v, -shifted * hi);
  return true;
}

// The singletons in order; the cover's activity is computed again after each change.
void reduce_singletons(const CoefReduction &s) {
  MipRowCover &c = *s.w->cover;
  const int sense = s.w->ctx->lp->row_sense[c.row];
  for (int k = 0; k < c.length; ++k) {
    if (sense != kSenseLess || c.finite_max != mipgub_singleton_count(c)) return;
    if (c.group[k] <= c.clique_groups) continue;
    if (s.w->held && std::count(s.w->held->begin(), s.w->held->end(), k) != 0) continue;
    if (reduce_singleton(s, k)) mipgub_cover_extremes(s.w->ctx, &c);
  }
}

template <typename Members>
void reduce_row(const CoefReduction &s, Members members_of) {
  MipRowCover &c = *s.w->cover;
  std::vector<int> members;
  for (int g = 1; g <= c.clique_groups; ++g) {
    members_of(g, &members);
    if (reduce_group(s, g, members)) {
      mippresl_refresh_row(s.w->ctx, c.row);
      return;
    }
  }
  reduce_singletons(s);
  mippresl_refresh_row(s.w->ctx, c.row);
}

}  // namespace

void mipgub_group_coef_reduce(MipGroupWork *w, int mode, int enabled, int *changed,
                              int *coefs_changed) {
  MipRowCover &c = *w->cover;
  if (c.clique_groups > kScanLimit && c.length > kScanLimit) return;
  const CoefReduction s = reduction(w, mode, enabled, changed, coefs_changed);
  reduce_row(s, [&](int g, std::vector<int> *out) {
    out->clear();
    for (int k = 0; k < c.length; ++k)
      if (c.group[k] == g && w->ctx->col_status[mipgub_entry_column(w->ctx, c, k)] >= 0)
        out->push_back(k);
  });
}

void mipgub_group_coef_reduce_listed(MipGroupWork *w, int enabled, int *changed,
                                     int *coefs_changed) {
  MipRowCover &c = *w->cover;
  const CoefReduction s = reduction(w, 1, enabled, changed, coefs_changed);
  size_t visited = 0;
  reduce_row(s, [&](int g, std::vector<int> *out) {
    out->clear();
    // The tail's positions of group g move to its front, in place.
    for (size_t q = visited; q < c.positions.size(); ++q) {
      if (c.group[c.positions[q]] != g) continue;
      std::swap(c.positions[q], c.positions[visited]);
      const int k = c.positions[visited++];
      if (w->ctx->col_status[mipgub_entry_column(w->ctx, c, k)] >= 0) out->push_back(k);
    }
  });
}
