// The one-binary cuts: the tight-binary stage, the choice of the binary, the slack scan of the
// other entries and the cuts for rows whose other entries are bounded (variable-bound and
// covering cuts), have one unbounded entry or several.
//
// Why each cut holds. Read the row as sum a_j x_j <= b. With the binary's literal at 1 the other
// entries have the slack beta1 above their least activity, with it at 0 the slack beta2; an
// entry j that uses D_j t of that slack is t away from the bound of its least activity. Every
// cut below says no more than that, so it holds for every point within the given bounds. Entries
// with a coefficient not above zero_tol change nothing and are passed over.
#include "mip/cuts/one_binary_cuts.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_arith.h"
#include "mip/cuts/add_cut.h"

namespace {

constexpr double kBoundInfinity = 1e30;  // the tight-binary stage's infinite bounds
constexpr double kScanInfinity = 1e28;   // the slack scan's
constexpr double kLeastActivityLimit = 1e8;
constexpr int kTightListLimit = 1000;
constexpr double kSmallCoef = 1e-6;

struct OneBinRow {
  MipBnbContext *ctx;
  int n;
  const int *cols;
  const double *coefs;
  double *cut_coefs;
  double sign;  // the direction: entry k reads a_k = sign * coefs[k]
  double b;     // sign * rhs
  const double *lower, *upper, *x;
  double tau;
  int *cut_count;
  int max_cuts;
};

double coef(const OneBinRow &r, int k) {
  return r.sign * r.coefs[k];
}
double size(const OneBinRow &r, int k) {
  return std::fabs(r.coefs[k]);
}
double lo(const OneBinRow &r, int k) {
  return r.lower[r.cols[k]];
}
double hi(const OneBinRow &r, int k) {
  return r.upper[r.cols[k]];
}
double val(const OneBinRow &r, int k) {
  return r.x[r.cols[k]];
}
double range(const OneBinRow &r, int k) {
  return hi(r, k) - lo(r, k);
}
bool counts(const OneBinRow &r, int k) {
  return size(r, k) > r.ctx->settings.zero_tol;
}
bool is_binary(const OneBinRow &r, int k) {
  return counts(r, k) && bnb_int_index(r.ctx, r.cols[k]) >= 0 && lo(r, k) == 0 && hi(r, k) == 1;
}

bool is_used(const OneBinRow &r, int k) {
  const auto &flags = r.ctx->lpdata.col_flags;
  return !flags.empty() && (flags[r.cols[k]] & kColOneBinaryUsed);
}
void mark_used(const OneBinRow &r, int k) {
  auto &flags = r.ctx->lpdata.col_flags;
  if (!flags.empty()) flags[r.cols[k]] |= kColOneBinaryUsed;
}

int offer(const OneBinRow &r, int nnz, const int *cols, const double *coefs, double rhs) {
  return divbandb_add_cut(r.ctx, r.max_cuts, 1, r.ctx->settings.zero_tol, rhs, nnz, cols, coefs,
                          r.cut_count, 0, nullptr, 0, "ONEBIN");
}

// The two-entry cut c1 x_{k1} + c2 x_{k2} <= rhs, columns ascending.
int offer_pair(const OneBinRow &r, int k1, double c1, int k2, double c2, double rhs) {
  int cols[2] = {r.cols[k1], r.cols[k2]};
  double coefs[2] = {c1, c2};
  if (cols[0] > cols[1]) {
    std::swap(cols[0], cols[1]);
    std::swap(coefs[0], coefs[1]);
  }
  return offer(r, 2, cols, coefs, rhs);
}

double pair_violation(const OneBinRow &r, int k1, double c1, int k2, double c2, double rhs) {
  return c1 * val(r, k1) + c2 * val(r, k2) - rhs;
}

double full_violation(const OneBinRow &r, double rhs) {
  double sum = -rhs;
  for (int k = 0; k < r.n; ++k) sum += r.cut_coefs[k] * val(r, k);
  return sum;
}

void clear_cut(const OneBinRow &r) {
  std::fill(r.cut_coefs, r.cut_coefs + r.n, 0.0);
}

// ---- Tight binaries --------------------------------------------------------------------------

// How far a non-binary entry lies from the bound of its least activity, as a share of its range;
// -1 for a fixed or unbounded entry, which gets no cut.
double entry_score(const OneBinRow &r, int k) {
  const double w = range(r, k);
  if (!(w > 0) || w >= kScanInfinity) return -1;
  return coef(r, k) >= 0 ? (val(r, k) - lo(r, k)) / w : (hi(r, k) - val(r, k)) / w;
}

// The least activity of the row; false when a bound it needs is infinite or it is too large.
bool least_activity(const OneBinRow &r, double *least) {
  double sum = 0;
  for (int k = 0; k < r.n; ++k) {
    if (!counts(r, k)) continue;
    const double a = coef(r, k);
    const double bound = a >= 0 ? lo(r, k) : hi(r, k);
    if (bound <= -kBoundInfinity || bound >= kBoundInfinity) return false;
    sum += a * bound;
  }
  *least = sum;
  return std::fabs(sum) < kLeastActivityLimit;
}

// The binaries whose literal at 1 leaves the row tight at its least activity (position k, or ~k
// for the complement), their literal sum and the largest score of the other entries.
struct TightList {
  int count = 0;
  double sum = 0;
  double best_score = -INFINITY;
};

TightList list_tight_binaries(const OneBinRow &r, double least, int *list, int capacity) {
  TightList t;
  const double zt = r.ctx->settings.zero_tol;
  for (int k = 0; k < r.n && t.count < capacity; ++k) {
    if (!counts(r, k)) continue;
    const double a = coef(r, k);
    double score;
    if (!is_binary(r, k)) {
      score = entry_score(r, k);
      if (score < 0) continue;
    } else if (a > 0 && size(r, k) > kSmallCoef && std::fabs(r.b - least - a) < zt) {
      list[t.count++] = k;
      t.sum += val(r, k);
      continue;
    } else if (a < 0 && size(r, k) > kSmallCoef && std::fabs(r.b - (least - a)) < zt) {
      list[t.count++] = ~k;
      t.sum += 1 - val(r, k);
      continue;
    } else {
      score = a >= 0 ? val(r, k) : 1 - val(r, k);
    }
    t.best_score = std::max(t.best_score, score);
  }
  return t;
}

// x_m + r_m (sum of the listed literals) <= u_m, or its mirror for a_m < 0: a listed literal at
// 1 puts the row at its least activity, and m at the bound of it.
int offer_tight_cut(const OneBinRow &r, int m, const int *list, int count) {
  const double w = range(r, m);
  const double cm = coef(r, m) >= 0 ? 1.0 : -1.0;
  double rhs = coef(r, m) >= 0 ? hi(r, m) : -lo(r, m);
  if (count == 1) {
    const int k = list[0] >= 0 ? list[0] : ~list[0];
    const double ck = list[0] >= 0 ? w : -w;
    if (list[0] < 0) rhs -= w;
    return offer_pair(r, m, cm, k, ck, rhs);
  }
  clear_cut(r);
  r.cut_coefs[m] = cm;
  for (int i = 0; i < count; ++i) {
    if (list[i] >= 0) {
      r.cut_coefs[list[i]] = w;
    } else {
      r.cut_coefs[~list[i]] = -w;
      rhs -= w;
    }
  }
  return offer(r, r.n, r.cols, r.cut_coefs, rhs);
}

// The tight-binary stage; -1 when its test did not pass (the later stages run), else the number
// of cuts stored (0 also after a refused add).
int tight_binary_stage(const OneBinRow &r, int *list, int list_capacity) {
  double least = 0;
  if (!least_activity(r, &least)) return -1;
  const TightList t = list_tight_binaries(r, least, list, std::min(list_capacity, kTightListLimit));
  if (t.count == 0 || t.best_score == -INFINITY || !(r.tau < t.best_score - 1 + t.sum)) return -1;
  int stored = 0;
  for (int m = 0; m < r.n; ++m) {
    if (!counts(r, m) || is_binary(r, m) || is_used(r, m)) continue;
    const double p = entry_score(r, m);
    if (p < 0 || !(r.tau < p - 1 + t.sum)) continue;
    mark_used(r, m);
    if (offer_tight_cut(r, m, list, t.count) != 1) return 0;
    ++stored;
  }
  return stored;
}

// ---- The binary and the slack of the other entries -------------------------------------------

int choose_binary(const OneBinRow &r, int binaries) {
  int w = -1;
  double rho_w = 0;
  for (int k = 0; k < r.n; ++k) {
    if (!is_binary(r, k)) continue;
    if (binaries == 1) return k;
    const double rho = coef(r, k) > 0 ? 1 - val(r, k) : val(r, k);
    if (!(rho < 0.99)) continue;
    if (w < 0 || rho < 0.9 * rho_w || (std::fabs(rho - rho_w) < 0.1 && size(r, k) > size(r, w))) {
      w = k;
      rho_w = rho;
    }
  }
  return w;
}

struct SlackScan {
  double beta = 0;   // b less the least activity of the other entries (unbounded ones at l)
  double beta1 = 0;  // the slack with the binary's literal at 1
  double beta2 = 0;  // ... at 0
  int infinite_ranges = 0;
  int unbounded = 0;  // entries with a < 0 and no finite upper bound
  int last_unbounded = -1;
  double unbounded_sum = 0;  // sum of D_j (x_j - l_j) over them
  double largest = 0;        // the largest D_j r_j
};

bool scan_slack(const OneBinRow &r, int w, SlackScan *s) {
  s->beta = r.b;
  for (int k = 0; k < r.n; ++k) {
    if (k == w || !counts(r, k)) continue;
    const double a = coef(r, k), l = lo(r, k), u = hi(r, k);
    if (l <= -kScanInfinity) return false;
    s->beta -= a * l;
    if (a < 0 && u < kScanInfinity) s->beta -= a * (u - l);
    if (u - l > kScanInfinity) ++s->infinite_ranges;
    if (a < 0 && u >= kScanInfinity) {
      ++s->unbounded;
      s->last_unbounded = k;
      s->unbounded_sum += -a * (val(r, k) - l);
    }
    s->largest = std::max(s->largest, size(r, k) * (u - l));
  }
  const double aw = coef(r, w);
  s->beta2 = s->beta - std::min(aw, 0.0);
  s->beta1 = s->beta2 - std::fabs(aw);
  return true;
}

// What the later stages share: the binary, its literal's value and the slack threshold below
// which its literal at 1 forces something.
struct Binary {
  int w;
  double z;          // the value of w's literal
  double aw;         // |a_w|
  bool positive;     // a_w > 0: the literal is x_w
  double threshold;  // |a_w| - brt (|a_w| + 1)
};

double binary_coef(const Binary &bin, double h) {
  return bin.positive ? h : -h;
}

// ---- Rows whose other entries are bounded ----------------------------------------------------

// D_j (x_j - l_j) <= beta1 + c (1 - literal), c = D_j r_j - beta1 (mirrored for a_j < 0).
int variable_bound_cuts(const OneBinRow &r, const Binary &bin, const SlackScan &s) {
  const double brt = r.ctx->cuts.bound_round_tol;
  if (s.infinite_ranges != 0 || !(brt + r.tau + s.beta1 < s.largest)) return 0;
  bool stored = false;
  for (int k = 0; k < r.n; ++k) {
    if (k == bin.w || !counts(r, k) || is_used(r, k)) continue;
    const double d = size(r, k), w = range(r, k), a = coef(r, k);
    const double e = a >= 0 ? val(r, k) - lo(r, k) : hi(r, k) - val(r, k);
    if (!(s.beta1 < d * w)) continue;
    if (!(r.tau / d + (1 - bin.z) * (w - s.beta1 / d) < e - s.beta1 / d)) continue;
    const double ck = a >= 0 ? d : -d;
    const double c = d * w - s.beta1;
    const double rhs = (bin.positive ? c : 0) + s.beta1 + lo(r, k) * ck - (a < 0 ? d * w : 0);
    const double cw = binary_coef(bin, c);
    if (!(pair_violation(r, k, ck, bin.w, cw, rhs) > r.tau)) continue;
    mark_used(r, k);
    if (offer_pair(r, k, ck, bin.w, cw, rhs) != 1) return stored ? 1 : 0;
    stored = true;
  }
  return stored ? 1 : 0;
}

// With the literal at 0 entry j may take its whole range; at 1 it keeps H / D_j away from the
// far bound of its range: D_j (u_j - x_j) >= H literal (mirrored for a_j < 0).
int far_bound_cuts(const OneBinRow &r, const Binary &bin, const SlackScan &s) {
  bool stored = false;
  for (int k = 0; k < r.n; ++k) {
    if (k == bin.w || !counts(r, k) || is_used(r, k)) continue;
    const double d = size(r, k), w = range(r, k), a = coef(r, k);
    const double g = d * w - s.beta2;
    if (!(g <= 0 && -g < bin.threshold)) continue;
    const double e = a >= 0 ? hi(r, k) - val(r, k) : val(r, k) - lo(r, k);
    const double h = bin.aw + g;
    if (!(e < bin.z * h / d - r.tau)) continue;
    mark_used(r, k);
    const double ck = a > 0 ? d : -d;
    const double rhs = lo(r, k) * ck + (a > 0 ? d * w : 0) - (bin.positive ? 0 : h);
    const double cw = binary_coef(bin, h);
    if (!(pair_violation(r, k, ck, bin.w, cw, rhs) > r.tau)) continue;
    if (offer_pair(r, k, ck, bin.w, cw, rhs) != 1) break;
    stored = true;
  }
  return stored ? 1 : 0;
}

// The covering cut: a set J of entries with a_j < 0 whose ranges sum to beta2 - beta (beta >= 0
// the slack left) must together move (|a_w| - beta) literal away from their least activity:
// sum_J a_j x_j + (|a_w| - beta) literal <= sum_J a_j l_j.
struct Cover {
  double beta = 0;
  int joined = 0;
  double moved = 0;  // sum_J a_j (x_j - l_j)
  double rhs = 0;    // sum_J a_j l_j
};

void join(const OneBinRow &r, int k, Cover *c) {
  r.cut_coefs[k] = coef(r, k);
  c->beta -= size(r, k) * range(r, k);
  ++c->joined;
  c->moved += coef(r, k) * (val(r, k) - lo(r, k));
  c->rhs += coef(r, k) * lo(r, k);
}

bool cover_is_violated(const OneBinRow &r, const Binary &bin, const Cover &c) {
  return r.tau < bin.z * (bin.aw - c.beta) + c.moved;
}

// Joins the listed entries by ascending distance from their least-activity bound while they fit.
void complete_cover(const OneBinRow &r, const Binary &bin, CutKeyRecord *records, int count,
                    Cover *c) {
  // Listed in row order, so a stable sort keeps equal keys in row order on every platform.
  std::stable_sort(records, records + count,
                   [](const CutKeyRecord &a, const CutKeyRecord &b) { return a.key < b.key; });
  for (int i = 0; i < count; ++i) {
    const int k = records[i].index;
    if (!(c->beta - size(r, k) * range(r, k) >= 0)) break;
    join(r, k, c);
    if (c->beta < bin.threshold && cover_is_violated(r, bin, *c)) break;
  }
}

int covering_cut(const OneBinRow &r, const Binary &bin, const SlackScan &s, CutKeyRecord *records,
                 int record_capacity) {
  const double brt = r.ctx->cuts.bound_round_tol;
  const bool can_list = 2 * static_cast<long>(r.n) < record_capacity;
  clear_cut(r);
  Cover c;
  c.beta = s.beta2;
  int listed = 0;
  double last_gap = 0;
  for (int k = 0; k < r.n; ++k) {
    if (k == bin.w || !counts(r, k)) continue;
    const double g = size(r, k) * range(r, k) - c.beta;
    last_gap = g;
    if (!(coef(r, k) < 0 && size(r, k) > kSmallCoef)) continue;
    if (std::fabs(val(r, k) - lo(r, k)) < brt && g <= 0) {
      join(r, k, &c);
    } else if (can_list) {
      records[listed++] = CutKeyRecord{k, size(r, k) * (val(r, k) - lo(r, k))};
    }
  }
  if (last_gap < 0 && last_gap < -bin.threshold && listed > 0)
    complete_cover(r, bin, records, listed, &c);
  if (!(c.beta >= 0 && c.beta < bin.threshold && c.joined > 0 && cover_is_violated(r, bin, c)))
    return 0;
  const double h = bin.aw - c.beta;
  r.cut_coefs[bin.w] = binary_coef(bin, h);
  const double rhs = c.rhs - (bin.positive ? 0 : h);
  if (!(full_violation(r, rhs) > r.tau)) return 0;
  return offer(r, r.n, r.cols, r.cut_coefs, rhs) == 1 ? 1 : 0;
}

int bounded_row_cuts(const OneBinRow &r, const Binary &bin, const SlackScan &s,
                     CutKeyRecord *records, int record_capacity) {
  if (variable_bound_cuts(r, bin, s)) return 1;
  if (far_bound_cuts(r, bin, s)) return 1;
  return covering_cut(r, bin, s, records, record_capacity);
}

// ---- Rows with unbounded entries -------------------------------------------------------------

// The one unbounded entry e must move H literal / D_e above its lower bound.
int one_unbounded_cut(const OneBinRow &r, const Binary &bin, const SlackScan &s) {
  const int e = s.last_unbounded;
  const double d = size(r, e);
  if (!(0 <= s.beta2 && s.beta2 < bin.threshold && d > kSmallCoef)) return 0;
  const double h = bin.aw - s.beta2;
  if (!(val(r, e) - lo(r, e) < bin.z * h / d - r.tau)) return 0;
  const double cw = binary_coef(bin, h);
  const double rhs = -d * lo(r, e) - (bin.positive ? 0 : h);
  if (!(pair_violation(r, e, -d, bin.w, cw, rhs) > r.tau)) return 0;
  return offer_pair(r, e, -d, bin.w, cw, rhs) == 1 ? 1 : 0;
}

// The unbounded entries together must move H literal above their lower bounds.
int unbounded_cover_cut(const OneBinRow &r, const Binary &bin, const SlackScan &s) {
  if (!(0 <= s.beta2 && s.beta2 < bin.threshold)) return 0;
  if (!(bin.z * (bin.aw - s.beta2) - r.tau > s.unbounded_sum)) return 0;
  clear_cut(r);
  double rhs = 0;
  for (int k = 0; k < r.n; ++k) {
    if (k == bin.w || !counts(r, k) || !(coef(r, k) < 0 && hi(r, k) >= kScanInfinity)) continue;
    if (size(r, k) < kSmallCoef) return 0;
    r.cut_coefs[k] = -size(r, k);
    rhs -= size(r, k) * lo(r, k);
  }
  const double h = bin.aw - s.beta2;
  r.cut_coefs[bin.w] = binary_coef(bin, h);
  if (!bin.positive) rhs -= h;
  if (!(full_violation(r, rhs) > r.tau)) return 0;
  return offer(r, r.n, r.cols, r.cut_coefs, rhs) == 1 ? 1 : 0;
}

int count_binaries(const OneBinRow &r) {
  int k = 0;
  for (int j = 0; j < r.n; ++j)
    if (is_binary(r, j)) ++k;
  return k;
}

}  // namespace

int divbandb_onebin_cut(MipBnbContext *ctx, int n, const int *cols, const double *coefs,
                        double *cut_coefs, double rhs, int direction, const double *lower,
                        const double *upper, const double *x, double tau, int *cut_count,
                        int max_cuts, int *int_list, int list_capacity, CutKeyRecord *records,
                        int record_capacity) {
  const double sign = direction < 0 ? -1.0 : 1.0;
  const OneBinRow r{ctx,   n,     cols, coefs, cut_coefs, sign,    sign * rhs,
                    lower, upper, x,    tau,   cut_count, max_cuts};
  const int binaries = count_binaries(r);
  if (binaries == 0) return 0;
  if (binaries >= 2) {
    const int stored = tight_binary_stage(r, int_list, list_capacity);
    if (stored >= 0) return stored;
  }
  const int w = choose_binary(r, binaries);
  if (w < 0) return 0;
  const double t = std::clamp(ctx->settings.inttol, 1e-5, 1e-3);
  if (!(t <= val(r, w) && val(r, w) <= 1 - t)) return 0;
  SlackScan s;
  if (!scan_slack(r, w, &s)) return 0;
  const double aw = std::fabs(coef(r, w));
  const bool positive = coef(r, w) > 0;
  const Binary bin{w, positive ? val(r, w) : 1 - val(r, w), aw, positive,
                   aw - ctx->cuts.bound_round_tol * (aw + 1)};
  if (s.unbounded == 0) return bounded_row_cuts(r, bin, s, records, record_capacity);
  if (s.unbounded == 1) return one_unbounded_cut(r, bin, s);
  return unbounded_cover_cut(r, bin, s);
}
