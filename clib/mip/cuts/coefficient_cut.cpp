// The coefficient cut: relaxation, look-ahead, the roundings, coefficient reduction and the
// final cases.
#include "mip/cuts/coefficient_cut.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_arith.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/mir_cut.h"
#include "mip/cuts/rounding_cut_measures.h"

namespace {

// Derives at most one cut from a row by rewriting the row in place. The input is first brought to
// >= form, and relax copies the entries worth keeping into CoefRow, lowering or raising beta to
// match. The rules then work on that shared c and beta; a rule that returns false has left both
// unchanged, so the next one can start from the same row. reduce must come before the final cases,
// because they read the marks and sums it gathers. At the end the r - y forms are folded back into
// the right-hand side and the signs return to the input's direction.
constexpr double kInfinite = 1e30;
constexpr double kHuge = 1e8;
constexpr double kLookAheadMargin = 1e-4;
constexpr int kMaxCandidates = 10;
constexpr double kSmallBeta = 0.1;

// The row read as sum c_k y_k >= beta; a negative c_k stands for |c_k| (r_k - y_k).
struct CoefRow {
  RoundingRow row;  // a: the row's coefficients in >= form
  double *c;
  double beta;
  double theta;
  double delta;  // max(1e-6, bound_round_tol)
  // Limit on a single term |a| * range that relax may move into beta; a larger term would swamp
  // beta's digits. The rounding steps that drop entries also require beta itself to lie below it.
  double Bmax;
  int ncols;
};

[[gnu::always_inline]] inline bool is_integer(const CoefRow &r, int k) {
  return rounding_is_integer_like(r.row, k);
}

// Stricter than is_integer: only a column with a slot in the integer index map passes, so a row
// slack fails whatever its coefficient is.
bool is_int_column(const CoefRow &r, int k) {
  const int j = r.row.idx[k];
  const std::vector<int> &map = r.row.ctx->ipdata.int_map;
  return j < r.ncols && j < static_cast<int>(map.size()) && map[j] >= 0;
}

double value(const CoefRow &r, int k) {
  return rounding_plain_value(r.row, k);
}

// The link coefficient of a column entry (0: none).
double link(const CoefRow &r, int k) {
  const int j = r.row.idx[k];
  return j < r.ncols ? divbandb_column_link(r.row.ws, j) : 0;
}

// The multiplier of the scaled coefficient (0: the entry has none).
double scale_of(const CoefRow &r, int k) {
  // A link counts only for a positive coefficient and takes precedence over integrality. With c =
  // 4 and link 3 the scaled size is 12; an unlinked integer entry keeps |c|; an unlinked
  // continuous entry gets 0 and so fails the size tests.
  if (r.c[k] > 0) {
    const double w = link(r, k);
    if (w > 0) return w;
  }
  return is_integer(r, k) ? 1 : 0;
}

double scaled(const CoefRow &r, int k) {
  return std::fabs(r.c[k]) * scale_of(r, k);
}

double largest_scaled(const CoefRow &r) {
  double M = 0;
  for (int k = 0; k < r.row.n; ++k) M = std::max(M, scaled(r, k));
  return M;
}

// The distance from the end the entry is measured from.
double from_end(const CoefRow &r, int k) {
  const double u = value(r, k);
  return r.c[k] < 0 ? r.row.u[k] - u : u;
}

// The distance from the column's current bounds (|slack| for a slack).
double from_bounds(const CoefRow &r, int k) {
  const int j = r.row.idx[k];
  if (j >= r.ncols || !r.row.ws) return value(r, k);
  const SeparationWorkspace &ws = *r.row.ws;
  // A column without a finite lower bound is measured down from its upper bound instead.
  return ws.lower[j] > -kInfinite ? r.row.x[j] - ws.lower[j] : ws.upper[j] - r.row.x[j];
}

// Counts the entry at its full range, the most it can give, so the others must still cover beta -
// |c| * range. This holds for both signs, as r - y also ends at r: c = 3 with range 1 takes beta
// from 5 to 2. The caller makes sure beta stays positive.
void drop(CoefRow *r, int k) {
  r->beta -= std::fabs(r->c[k]) * r->row.u[k];
  r->c[k] = 0;
}

// Relaxation: entries at the end that helps the row go to the right-hand side; returns D, the
// slack the kept entries leave near their ends.
double relax(CoefRow *r) {
  // The caller only compares D with 1e-5: it shows whether some entry lay close to an end without
  // being exactly there, and gates the dropping steps.
  double D = 0;
  const double th = r->theta;
  for (int k = 0; k < r->row.n; ++k) {
    const double a = r->row.a[k], range = r->row.u[k], u = value(*r, k);
    r->c[k] = 0;
    if (a > 0) {
      // Since y <= range, replacing a * y by a * range only weakens the row, and near the upper
      // end it costs little violation. The term must stay below Bmax, otherwise the entry is kept.
      if (a * range < r->Bmax && u >= range - th) {
        r->beta -= a * range;
        if (range - u < 10 * th) D += range - u;
      } else {
        r->c[k] = a;
      }
    } else if (a < 0 && u >= th && range < kHuge && std::fabs(a * range) < r->Bmax) {
      r->c[k] = a;
      r->beta -= a * range;
      if (u < 10 * th) D += u;
    }
  }
  return D;
}

double beta_floor(double M) {
  // The floor grows with the coefficients: it is 1e-4 up to M = 1e4, and 0.01 for M = 1e6.
  return std::max(M, 1e4) * 1e-8;
}

// Drops the kept entries that stand at their ends while beta stays above its floor.
void drop_at_ends(CoefRow *r, double M) {
  for (int k = 0; k < r->row.n; ++k) {
    const double c = r->c[k];
    if (c == 0) continue;
    const double u = value(*r, k), range = r->row.u[k];
    const bool at_end = c > 0 ? u >= range - r->theta : u < r->theta;
    if (at_end && r->beta - std::fabs(c) * range > beta_floor(M)) drop(r, k);
  }
}

// The look-ahead: drops candidates near their far end whose loss the gain of the others' room
// exceeds.
void look_ahead(CoefRow *r, int *list) {
  double V = 0, W = 0;
  int listed = 0;
  const double last = r->row.a[r->row.n - 1];
  const bool any = r->beta - kLookAheadMargin > last;
  for (int k = 0; k < r->row.n; ++k) {
    if (r->c[k] == 0) continue;
    const double s = scaled(*r, k), v = from_end(*r, k);
    if (s > r->beta) V += v * r->beta;
    if (s > 0 && s <= r->beta) W += std::fabs(r->c[k]) * v;
    if (any && s > 0 && s < r->beta - kLookAheadMargin && v > r->row.u[k] - 10 * r->theta) {
      // An eleventh candidate abandons the whole step with the row unchanged, rather than working
      // on the first ten.
      if (listed == kMaxCandidates) return;
      list[listed++] = k;
    }
  }
  // V is what the entries larger than beta supply once capped at beta. With beta = 5 and two of
  // them at 0.3 and 0.4, V is 3.5; if V reached beta, these entries alone would satisfy the
  // reduced row at this point and dropping others could not help.
  if (listed == 0 || !(V < r->beta - kLookAheadMargin) || !(W > 1e-5)) return;
  for (int step = 0; step < listed; ++step) {
    int pick = -1;
    double best_loss = 0;
    for (int t = 0; t < listed; ++t) {
      const int k = list[t];
      // Beta is read afresh in each pass, so an earlier drop can rule out a candidate that was
      // small enough before. Entries set to -1 have had their turn, whether they were dropped or
      // not.
      if (k < 0 || !(std::fabs(r->c[k]) * r->row.u[k] < r->beta - kLookAheadMargin)) continue;
      const double d = from_bounds(*r, k);
      // The loss is the activity given away by counting the entry at full range instead of at its
      // present point.
      const double loss =
          r->c[k] > 0 ? std::fabs(r->c[k]) * (r->row.u[k] - d) : std::fabs(r->c[k]) * d;
      if (pick < 0 || loss < best_loss) pick = t, best_loss = loss;
    }
    if (pick < 0) return;
    const int k = list[pick];
    list[pick] = -1;
    const double b = r->beta - std::fabs(r->c[k]) * r->row.u[k];
    double gain = 0;
    for (int m = 0; m < r->row.n; ++m) {
      const double w = scale_of(*r, m);
      if (m == k || r->c[m] == 0 || w == 0) continue;
      const double s = std::fabs(r->c[m]) * w;
      // Only entries between the new and the old beta gain, because they become reducible through
      // the drop. If beta falls from 5 to 3, an unlinked integer entry with coefficient 4 could
      // shrink to 3 and gains 1 per unit of its distance.
      if (s > b && s <= r->beta) gain += from_end(*r, m) * (std::fabs(r->c[m]) - b / w);
    }
    if (gain > best_loss) drop(r, k);
  }
}

double signed_level(double c, double level) {
  return c < 0 ? -level : level;
}

// k-cover rounding of an all-integer row without links.
bool k_cover(CoefRow *r) {
  double m = 0;
  int nonzero = 0;
  for (int k = 0; k < r->row.n; ++k) {
    if (r->c[k] == 0) continue;
    if (!is_integer(*r, k) || (r->c[k] > 0 && link(*r, k) > 0)) return false;
    m = nonzero++ == 0 ? std::fabs(r->c[k]) : std::min(m, std::fabs(r->c[k]));
  }
  // Keeps beta / m below 1e4, which also bounds the integer coefficients produced.
  if (nonzero == 0 || !(kLookAheadMargin * r->beta < m)) return false;
  const double beta = r->beta, dl = r->delta;
  const double k0 = std::floor(beta / m + r->row.ctx->settings.inttol);
  const double K = m * k0 < beta ? k0 + 1 : k0;
  const double L = K < 2 ? kInfinite : beta / (K - 1), H = beta * (K - 1) / K;
  int small = 0, below = 0;
  bool changes = std::fabs(beta - k0) >
                 std::max(1e-5, r->row.ctx->cuts.bound_round_tol) * (std::fabs(beta) + 1);
  bool all_small_short = true;
  for (int k = 0; k < r->row.n; ++k) {
    const double a = std::fabs(r->c[k]);
    if (a == 0) continue;
    double level = 1;
    if (a >= L - dl) {
      // From L on, K - 1 such entries can already reach beta, so level 1 would cut off valid
      // points; between L and H the rule gives up instead of choosing a level.
      if (a < H) return false;
      level = a >= beta - dl ? K : K - 1;
      below += level == K - 1;
    } else {
      ++small;
      all_small_short = all_small_short && r->row.u[k] <= 1.5;
    }
    changes = changes || std::fabs(level - a) > (a + 1) * dl;
  }
  if (!(K > 2 && nonzero > 1 && (small > 0 || below > 0) && changes)) return false;
  // With range at most 1.5 an integer entry adds at most 1. Fewer than K of them never reach K, so
  // an entry of level K must be active and the small ones can go to 0.
  const bool drop_small = small < K && below == 0 && all_small_short;
  for (int k = 0; k < r->row.n; ++k) {
    const double a = std::fabs(r->c[k]);
    if (a == 0) continue;
    const double level = a >= L - dl ? (a >= beta - dl ? K : K - 1) : (drop_small ? 0 : 1);
    r->c[k] = signed_level(r->c[k], level);
  }
  r->beta = K;
  return true;
}

// Ceiling with the tolerance of the two-level rounding.
double ceil_delta(const CoefRow &r, double q) {
  const double whole = std::floor(r.row.ctx->settings.zero_tol + q);
  // Rounds up only when q exceeds the whole number by more than delta: 2.5 gives 3, while
  // 2.0000001 stays 2.
  return q - r.delta > whole ? whole + 1 : whole;
}

// Two-level rounding; only for rows whose nonzero entries are all integer (a continuous entry
// takes values between the roundings' steps).
bool two_level(CoefRow *r) {
  const double beta = r->beta;
  double S = 0, T = 0, c1 = 0, c2 = 0;
  int small = 0;
  const double large_at = beta - std::max(beta, 1.0) * r->delta;
  for (int k = 0; k < r->row.n; ++k) {
    const double a = std::fabs(r->c[k]);
    if (a == 0) continue;
    if (!is_integer(*r, k) || (r->c[k] > 0 && link(*r, k) > 0)) return false;
    const double v = from_end(*r, k);
    if (a >= large_at) {
      S += v;
      continue;
    }
    ++small;
    T += v;
    c1 = std::max(c1, a);
    if (v > r->theta) c2 = std::max(c2, a);
  }
  if (small == 0) return false;
  double K = ceil_delta(*r, beta / c1);
  bool two_step = false;
  if (c2 != 0 && ceil_delta(*r, beta / c2) != K) {
    K = ceil_delta(*r, beta / c2);
    two_step = true;
  }
  // At the current point the rounded row supplies about K * S + T. The cut is taken only if this
  // falls short of K by more than theta after division by K; entries raised above level 1 are
  // within theta of zero and count once in T.
  if (!(K > 1) || !(((1 - S) * K - T) / K > r->theta)) return false;
  for (int k = 0; k < r->row.n; ++k) {
    const double a = std::fabs(r->c[k]);
    if (a == 0) continue;
    const double level = a >= large_at ? K : (two_step && a > c2 ? ceil_delta(*r, a / c2) : 1);
    r->c[k] = signed_level(r->c[k], level);
  }
  r->beta = K;
  return true;
}

// Entry marks of the coefficient reduction.
enum ReductionMark : int { kMarkNone = 0, kMarkKept = 1, kMarkCapped = 2, kMarkScaled = 3 };

// What the coefficient reduction gathers for the final cases.
struct Reduction {
  double kept_sum = 0;  // the largest contribution of the entries that keep their coefficients
  bool kept_infinite = false;
  double cap_sum = 0, m_cap = 0, m_small = 0;
  int reduced = 0;
  double P = 0;  // the largest positive row coefficient of a dropped 0/1 column
};

bool is_zero_one_column(const CoefRow &r, int k) {
  return is_int_column(r, k) && r.row.u[k] == 1;
}

// Shrinks coefficients that more than cover beta and records what the rest can contribute. It
// writes a mark for every entry, so nothing remains of the candidate list look_ahead may have left
// in the same array.
Reduction reduce(CoefRow *r, double M, int *marks) {
  Reduction red;
  red.m_cap = red.m_small = M;
  const double beta = r->beta;
  const double tau = beta - (std::fabs(beta) + 1) * 1e-8;
  const double brt = r->row.ctx->cuts.bound_round_tol;
  for (int k = 0; k < r->row.n; ++k) {
    const double c = r->c[k];
    marks[k] = kMarkNone;
    if (c == 0) {
      if (is_zero_one_column(*r, k) && r->row.a[k] > 0) red.P = std::max(red.P, r->row.a[k]);
      continue;
    }
    const double w = link(*r, k);
    if (c > 0 && w > 0 && c * w >= tau) {
      // Brings the scaled size c * w down to just above beta: with beta = 6 and link 3, a
      // coefficient of 4 becomes about 2.
      r->c[k] = (beta + brt) / w;
      marks[k] = kMarkScaled;
      ++red.reduced;
    } else if (is_integer(*r, k) && std::fabs(c) >= tau) {
      // The sums take the coefficient before it is capped, since the lifting test needs what the
      // row can really supply. Capping loses no integer point: one unit of 8y already covers beta
      // = 5, and so does one unit of 5y.
      red.cap_sum += std::fabs(c) * r->row.u[k];
      red.m_cap = std::min(red.m_cap, std::fabs(c));
      r->c[k] = signed_level(c, beta);
      marks[k] = kMarkCapped;
    } else {
      marks[k] = kMarkKept;
      if (r->row.u[k] >= kInfinite)
        red.kept_infinite = true;
      else
        red.kept_sum += std::fabs(c) * r->row.u[k];
      // An unlinked continuous entry can fall short by any small amount, so it sets the least step
      // to 0, which makes the cover test below harder to pass.
      if (is_integer(*r, k))
        red.m_small = std::min(red.m_small, std::fabs(c));
      else if (!(c > 0 && w > 0))
        red.m_small = 0;
    }
  }
  return red;
}

// The entries that keep their coefficients cannot cover beta alone: they go.
bool drop_uncovering(CoefRow *r, const Reduction &red, const int *marks) {
  const double beta = r->beta;
  // If the kept entries at full range stay below beta, some capped or linked entry must be
  // nonzero. In 2y1 + 2y2 + 5y3 >= 5 the first two reach only 4, so y3 alone must cover and the
  // cut becomes 5y3 >= 5.
  if (red.kept_infinite ||
      !(red.kept_sum > 0 && red.kept_sum < beta - (std::fabs(beta) + 1) * 1e-5))
    return false;
  for (int k = 0; k < r->row.n; ++k) {
    if (marks[k] == kMarkKept) r->c[k] = 0;
  }
  return true;
}

// The cover with lifting of the dropped 0/1 entries.
bool cover_with_lifting(CoefRow *r, const Reduction &red) {
  const double beta = r->beta, eps = (std::fabs(beta) + 1) * 1e-5;
  const double lead = std::min(red.m_cap, red.m_small);
  if (red.kept_infinite || red.reduced != 0 ||
      !(red.cap_sum + red.kept_sum - lead + eps < beta + red.P))
    return false;
  const bool unit = red.kept_sum <= 0;
  const double S_cap = red.cap_sum, Ss = red.kept_sum, m_cap = red.m_cap;
  int chosen = -1, n_cap = 0;
  double best_t = 0;
  for (int k = 0; k < r->row.n; ++k) {
    const double a = r->row.a[k];
    if (r->c[k] == 0 && is_zero_one_column(*r, k) &&
        beta + std::fabs(a) >= S_cap - m_cap + Ss + eps) {
      const double d = from_bounds(*r, k);
      // Distance of the column from the value it was dropped at; the farthest one is lifted first,
      // and ties go to the larger coefficient.
      const double t = a > 0 ? 1 - d : d;
      if (chosen < 0 || t > best_t || (t == best_t && std::fabs(a) > std::fabs(r->row.a[chosen]))) {
        chosen = k;
        best_t = t;
      }
    }
    if (r->c[k] != 0 && is_integer(*r, k) && std::fabs(r->c[k]) >= beta) {
      ++n_cap;
      if (unit) r->c[k] = r->c[k] > 0 ? 1 : -1;
    }
  }
  double rhs = unit ? 1 : beta;
  if (chosen >= 0 && n_cap > 1) {
    const double K = n_cap - 1;
    double A = std::fabs(r->row.a[chosen]);
    for (int k = 0; k < r->row.n; ++k) {
      const double a = r->row.a[k], aa = std::fabs(a);
      if (r->c[k] != 0 || !is_zero_one_column(*r, k)) continue;
      // Further entries are lifted only if two of them leaving their values together would demand
      // more than all entries can supply. At most one can then leave, so each may carry the full
      // coefficient. A holds the smallest lifted coefficient, which covers every pair.
      const bool lift =
          k == chosen || (beta + aa > S_cap - m_cap + Ss + eps && beta + A + aa > S_cap + Ss + eps);
      if (!lift) continue;
      A = std::min(A, aa);
      double coef = unit ? K : K * beta;
      // Here losing even the smallest step of any entry would break the row, so the kept entries
      // are needed in full too and their sum is added.
      if (aa + beta > S_cap + Ss - std::min(m_cap, red.m_small) + eps) coef += Ss;
      // A dropped entry with a positive coefficient was taken at 1: the cut reads coef (y - 1);
      // one with a negative coefficient reads -coef y (its r - y form moves coef back).
      r->c[k] = a > 0 ? coef : -coef;
      rhs += coef;
    }
  }
  r->beta = rhs;
  return true;
}

// GUB groups: per column 0, or +-(g + 1) for group g with its orientation.
struct GubScan {
  int *count;     // member counters, by group
  double *A, *B;  // largest positive-orientation coefficient, sum of negative ones
  int *items;     // the groups touched
  int *item_count;
  int groups;  // groups the workspace has room for
};

// A member without range is left out: it may have been fixed when its row was classified, and
// then its term was not one of the literals that sum to at most 1.
int group_of(const int *col_gub, const CoefRow &r, int k, int groups) {
  const int j = r.row.idx[k];
  if (j < 0 || j >= r.ncols || col_gub[j] == 0 || !(r.row.u[k] > 0)) return -1;
  const int g = std::abs(col_gub[j]) - 1;
  return g < groups ? g : -1;
}

double orientation(const int *col_gub, const CoefRow &r, int k) {
  return col_gub[r.row.idx[k]] > 0 ? 1 : -1;
}

// Tightens the cut within GUB groups. True when it changed the cut.
bool gub_tighten(CoefRow *r, const int *col_gub) {
  SeparationWorkspace *ws = r->row.ws;
  if (!col_gub || !ws || ws->list_block.empty() || !ws->value_block_tail || !ws->items)
    return false;
  const int m = r->row.ctx->lpdata.row_count;
  GubScan g{ws->list_block.data(), ws->value_block.data(),
            ws->value_block_tail,  ws->items,
            &ws->item_count,       m};
  *g.item_count = 0;
  const double beta = r->beta;
  for (int k = 0; k < r->row.n; ++k) {
    const int q = group_of(col_gub, *r, k, g.groups);
    if (q < 0 || r->c[k] == 0) continue;
    // A group's sums are initialised on first touch, so the counters must be all zero on entry.
    if (g.count[q]++ == 0) {
      g.items[(*g.item_count)++] = q;
      g.A[q] = g.B[q] = 0;
    }
    // At most one literal of a group is 1, so entries running with the orientation are represented
    // by their maximum, while those running against it can all contribute at once and are summed.
    if (r->c[k] * orientation(col_gub, *r, k) > 0)
      g.A[q] = std::max(g.A[q], std::fabs(r->c[k]));
    else
      g.B[q] += std::fabs(r->c[k]);
  }
  bool changed = false;
  for (int k = 0; k<r->row.n && * g.item_count> 0; ++k) {
    const int q = group_of(col_gub, *r, k, g.groups);
    if (q < 0 || r->c[k] != 0 || g.count[q] == 0 || !(g.A[q] > 0) ||
        !(orientation(col_gub, *r, k) * r->row.a[k] > 0))
      continue;
    for (int p = 0; p < r->row.n; ++p) {
      if (group_of(col_gub, *r, p, g.groups) != q || r->c[p] == 0 ||
          !(r->c[p] * orientation(col_gub, *r, p) > 0))
        continue;
      const double xp = value(*r, p);
      if (!(xp > 0 && xp < 1)) continue;
      // Dropped entry k was counted at its full help, but when p is active k cannot be, so p's net
      // help is only the difference. With |a_p| = 6, |a_k| = 2 and beta = 5, the coefficient falls
      // from 5 to 4.
      const double t =
          std::max(0.0, std::min(beta, std::fabs(r->row.a[p]) - std::fabs(r->row.a[k])));
      if (r->c[p] > t || r->c[p] < -t) {
        r->c[p] = r->c[p] > 0 ? t : -t;
        changed = true;
      }
      break;
    }
  }
  bool reduce_big = false;
  for (int t = 0; t < *g.item_count; ++t) {
    const int q = g.items[t];
    reduce_big = reduce_big || (g.B[q] > 0 && g.A[q] >= beta);
  }
  for (int k = 0; k < r->row.n && reduce_big; ++k) {
    const int q = group_of(col_gub, *r, k, g.groups);
    if (q < 0 || r->c[k] == 0 || !(g.B[q] > 0)) continue;
    if (!(r->c[k] * orientation(col_gub, *r, k) > 0)) continue;
    if (!(std::fabs(r->c[k]) >= beta - (std::fabs(beta) + 1) * 1e-5)) continue;
    // When this member is active, the entries against the orientation are all at full and supply
    // B, so it needs to cover only the remainder: beta = 5 and B = 2 leave 3.
    r->c[k] = r->c[k] > 0 ? r->c[k] - g.B[q] : r->c[k] + g.B[q];
    changed = true;
  }
  // Only touched groups are reset, which restores the zero counters the next call relies on.
  for (int t = 0; t < *g.item_count; ++t) g.count[g.items[t]] = 0;
  *g.item_count = 0;
  return changed;
}

// All-integer rows whose uncapped entries share one coefficient.
bool shared_coefficient(CoefRow *r, const int *marks) {
  const double beta = r->beta;
  double e0 = 0, shared_range = 0;
  int nonzero = 0, shared = 0;
  for (int k = 0; k < r->row.n; ++k) {
    if (r->c[k] == 0) continue;
    if (!is_integer(*r, k)) return false;
    ++nonzero;
    if (marks[k] == kMarkCapped) continue;
    const double a = std::fabs(r->c[k]);
    if (shared == 0) e0 = a;
    if (a != e0) return false;
    ++shared;
    shared_range += r->row.u[k];
  }
  if (nonzero <= 2 || shared < 2) return false;
  double q = std::floor(beta / e0);
  if (e0 * q < beta - (beta + 1) * 1e-5) q += 1;
  const double z = shared_range * e0 >= beta - (std::fabs(beta) + 1) * 1e-5 ? 1 : 0;
  if (!(std::fabs(q - beta) > 1e-10)) return false;
  for (int k = 0; k < r->row.n; ++k) {
    if (r->c[k] == 0) continue;
    r->c[k] = signed_level(r->c[k], marks[k] == kMarkCapped ? q : z);
  }
  r->beta = q;
  return true;
}

// Two integer entries: the most violated facet of their integer hull, when it is violated.
bool two_variable_facet(CoefRow *r) {
  int first = -1, second = -1, nonzero = 0;
  for (int k = 0; k < r->row.n; ++k) {
    if (r->c[k] == 0) continue;
    if (!is_integer(*r, k)) return false;
    (nonzero++ == 0 ? first : second) = k;
  }
  if (nonzero != 2 || !(r->beta > 1e-5)) return false;
  double p = std::fabs(r->c[first]), q = std::fabs(r->c[second]);
  if (divbandb_real_gcd(p, q, 1e-7) != 0) return false;
  int ki = first, kj = second;
  // The smaller coefficient becomes p, and the positions swap with it so that beta_i and alpha go
  // back to the right entries.
  if (q < p) std::swap(p, q), std::swap(ki, kj);
  const double ui = from_end(*r, ki), uj = from_end(*r, kj);
  int i0 = 0, alpha = 0, beta_i = 0, gamma = 0;
  double best = 0;
  int best_alpha = 0, best_beta = 0, best_gamma = 0;
  // Each call moves i0 to the next hull corner, so the loop visits the facets in turn until none
  // is left; i0 must not be changed in between.
  while (divbandb_two_var_facet(p, q, r->beta, &i0, &alpha, &beta_i, &gamma, 1e-5)) {
    const double violation = gamma - beta_i * ui - alpha * uj;
    if (violation > best) {
      best = violation;
      best_alpha = alpha, best_beta = beta_i, best_gamma = gamma;
    }
  }
  if (!(best > 0)) return false;
  r->c[ki] = signed_level(r->c[ki], best_beta);
  r->c[kj] = signed_level(r->c[kj], best_alpha);
  r->beta = best_gamma;
  return true;
}

// The right-hand side over the entries themselves: the r - y form of the negative entries moves
// to it.
double plain_rhs(const CoefRow &r) {
  double rhs = r.beta;
  for (int k = 0; k < r.row.n; ++k) {
    if (r.c[k] < 0) rhs += r.c[k] * r.row.u[k];
  }
  return rhs;
}

void negate(double *v, int n) {
  for (int k = 0; k < n; ++k) v[k] = -v[k];
}

}  // namespace

int divbandb_two_var_facet(double p, double q, double d, int *i0, int *alpha, int *beta_out,
                           int *gamma, double eps) {
  // Smallest j that satisfies the row for a given i; adding 1 - eps before floor gives a ceiling
  // that leaves near-whole quotients alone.
  const auto least_j = [&](int i) { return std::floor((d - i * p) / q + 1 - eps); };
  const int start = *i0;
  const int last = static_cast<int>(std::floor(d / p + 1 - eps));
  int chosen = -1;
  double steepest = 0;
  for (int i = start + 1; i <= last; ++i) {
    const double slope = (least_j(start) - least_j(i)) / (i - start);
    // Taking >= lets the farthest point of equal slope win, so one step spans the whole facet. For
    // 2i + 3j >= 5 the walk gives i + j >= 2 from i = 0 to 1, then i + 2j >= 3 from 1 to 3.
    if (chosen < 0 || slope >= steepest) chosen = i, steepest = slope;
  }
  if (chosen < 0) {
    *i0 = 0;
    return 0;
  }
  int a = chosen - start;
  int b = static_cast<int>(least_j(start) - least_j(chosen));
  int g = start * b + static_cast<int>(least_j(start)) * a;
  const int h = static_cast<int>(divbandb_gcd(std::abs(b), std::abs(a)));
  if (h > 1) a /= h, b /= h, g /= h;
  *i0 = chosen;
  *alpha = a;
  *beta_out = b;
  *gamma = g;
  return 1;
}

void divbandb_coefficient_cut(MipBnbContext *ctx, int count, double *coefs, const double *x,
                              const double *slacks, const double *lower, double rhs, int direction,
                              const double *ranges, double *cut, double *cut_rhs, const int *cols,
                              int *sense, SeparationWorkspace *ws, double theta, int *marks,
                              int room, const int *col_gub) {
  *sense = 0;
  if (count < 1 || room < count) return;
  const bool less = direction >= 0;
  if (less) negate(coefs, count);
  double smallest = 0;
  for (int k = 0; k < count; ++k) {
    const double a = std::fabs(coefs[k]);
    if (a != 0 && ranges[k] != 0) smallest = smallest == 0 ? a : std::min(smallest, a);
  }
  CoefRow r{rounding_row(ctx, ws, count, const_cast<int *>(cols), coefs, ranges, x, slacks, lower),
            cut,
            less ? -rhs : rhs,
            theta,
            std::max(1e-6, ctx->cuts.bound_round_tol),
            kHuge * std::max(1.0, smallest),
            ctx->lpdata.col_count};
  const double D = relax(&r);
  double M = largest_scaled(r);
  bool made = false, divide = true;
  // With beta at or below zero the covering row holds for all y, so there is nothing to
  // strengthen.
  if (r.beta > beta_floor(M)) {
    if (r.beta + 1e-5 > M && r.beta < r.Bmax && M > theta && D > 1e-5) {
      drop_at_ends(&r, M);
      M = largest_scaled(r);
    } else if (M > r.beta + 1e-5 && r.beta < r.Bmax && D > 1e-5) {
      look_ahead(&r, marks);
    }
    if (k_cover(&r) || two_level(&r)) {
      made = true;
      divide = false;
    } else if (M > r.beta + 1e-5 && r.beta < kHuge) {
      made = true;
      const Reduction red = reduce(&r, M, marks);
      // Success of either step ends the chain: the sums and marks from reduce describe the row
      // before the change and no longer fit it.
      if (!gub_tighten(&r, col_gub) && !drop_uncovering(&r, red, marks)) {
        if (cover_with_lifting(&r, red) || shared_coefficient(&r, marks) || two_variable_facet(&r))
          divide = false;
      }
    }
  }
  // Must stand before the early return, so the caller's coefs are restored even when no cut was
  // made.
  if (less) negate(coefs, count);
  if (!made) return;
  double out = plain_rhs(r);
  const double beta = r.beta;
  *sense = -1;
  if (less) {
    negate(cut, count);
    out = -out;
    *sense = 1;
  }
  if (divide && beta < kSmallBeta) {
    double largest = 0;
    for (int k = 0; k < count; ++k) largest = std::max(largest, std::fabs(cut[k]));
    // Exact comparison works because capped entries were assigned beta itself. Coefficients 0.05
    // and 0.02 with beta 0.05 become 1 and 0.4.
    if (largest == beta && beta > 0) {
      for (int k = 0; k < count; ++k) cut[k] /= beta;
      out /= beta;
    }
  }
  *cut_rhs = out;
}
