// The flow cuts of a row of a flow structure.
//
// Why they hold. The row reads sum_in a x - sum_out |a| x <= c over shifted entries, every one
// at least 0, and each entry is 0 when its key is off. At most one key of a path is on.
//  - FLOW, inflow k of capacity f (a_k u_k, or a_k for a binary inflow) on a two-sided row: with
//    k's key on every other inflow is 0, so sum_out |a| x = sum_in a x - c <= f - c and
//    x_h <= v = (f - c) / |a_h|; with k's key off x_h <= u_h = v + t; with h's key off x_h = 0.
//    So x_h <= v y_h + t (1 - z_k) when t >= 0 (the description let v exceed u_h, where the cut
//    would bound x_h below 0 with both keys off).
//  - The exchanged form, outflow h of capacity e on: the other outflows are 0, so
//    sum_in a x <= c + e and x_k <= (c + e) / a_k.
//  - FLOP, c < 0: with outflow j's key on the other outflows are 0, so |a_j| x_j >= -c.
//  - FLOP extended by inflows: an inflow k whose key z_k also gives it a least flow
//    x_k >= m_k z_k (its lower link by the same literal) adds a_k m_k (y_j + z_k - 1) to the
//    bound: with y_j on |a_j| x_j >= sum_in a x - c >= sum_k a_k m_k z_k - c; with y_j off
//    x_j = 0 and each added term is at most 0.
#include "mip/cuts/flow_cuts.h"

#include <cmath>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_state.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/link_cut_terms.h"

namespace {

constexpr int kNoPath = -1;

// The key of an entry: its binary (complemented for a link to 1 - y), -1 when it has none.
struct Key {
  int y = -1;
  bool complemented = false;
};

Key key_of(const ImpliedBoundCall &call, const SeparationWorkspace &ws, int j) {
  Key key;
  key.y = link_upper_binary(call.ctx, ws, j, &key.complemented);
  if (key.y >= 0 && call.lower[j] == 0) return key;
  if (bnb_int_index(call.ctx, j) >= 0 && call.lower[j] == 0 && call.upper[j] == 1)
    return {j, false};
  return {};
}

bool is_linked(const ImpliedBoundCall &call, const SeparationWorkspace &ws, int j) {
  bool complemented = false;
  return call.lower[j] == 0 && link_upper_binary(call.ctx, ws, j, &complemented) >= 0;
}

int path_of(const MipBnbContext *ctx, const Key &key) {
  const auto &pack = ctx->branch.col_pack_row;
  if (key.y < 0 || static_cast<size_t>(key.y) >= pack.size()) return kNoPath;
  const int code = pack[key.y];
  if (code > 0 && !key.complemented) return code - 1;
  if (code < 0 && key.complemented) return -code - 1;
  return kNoPath;
}

double key_value(const ImpliedBoundCall &call, const Key &key) {
  return literal_value(call.x, key.y, key.complemented);
}

struct Entry {
  int col;
  double a;  // |coefficient|
  Key key;
  bool linked;
  double capacity() const { return linked ? a * upper : a; }
  double upper;
};

struct Sides {
  std::vector<Entry> in, out;
};

// The common path of a side; kNoPath when an entry has none or two differ.
int side_path(const MipBnbContext *ctx, const std::vector<Entry> &side) {
  int path = kNoPath;
  for (const Entry &e : side) {
    const int p = path_of(ctx, e.key);
    if (p == kNoPath || (path != kNoPath && p != path)) return kNoPath;
    path = p;
  }
  return path;
}

bool distinct_keys(const std::vector<Entry> &side) {
  for (size_t i = 0; i < side.size(); ++i)
    for (size_t k = 0; k < i; ++k)
      if (side[i].key.y == side[k].key.y && side[i].key.complemented == side[k].key.complemented)
        return false;
  return true;
}

bool same_key(const Key &a, const Key &b) {
  return a.y == b.y && a.complemented == b.complemented;
}

bool key_among(const Key &key, const std::vector<Entry> &side) {
  for (const Entry &e : side)
    if (same_key(key, e.key)) return true;
  return false;
}

// Adds coef times the literal of key (y, or 1 - y) to the cut.
void add_literal(std::vector<int> *cols, std::vector<double> *coefs, double *rhs, const Key &key,
                 double coef) {
  cols->push_back(key.y);
  coefs->push_back(key.complemented ? -coef : coef);
  if (key.complemented) *rhs -= coef;
}

// x_b <= v key_b + t (1 - key_p) for entry b bounded through partner p; the pool result (1
// stored, 0 not stored), -1 when the pool refused it.
int bound_cut(const ImpliedBoundCall &call, const Entry &b, const Entry &p, double v, double t,
              double violation, int *added) {
  std::vector<int> cols = {b.col};
  std::vector<double> coefs = {1};
  double rhs = t;
  add_literal(&cols, &coefs, &rhs, b.key, -v);
  add_literal(&cols, &coefs, &rhs, p.key, t);
  merge_repeated_columns(&cols, &coefs);
  const int taken = cutgen_hand_on_cut(call, static_cast<int>(cols.size()), cols.data(),
                                       coefs.data(), rhs, violation, "FLOW");
  if (taken) link_cut_mark(call.ctx, b.col);
  if (!call.record) {
    if (!taken) return -1;
    ++*added;
    if (call.stats) ++call.stats->flow_cuts;
  }
  return taken;
}

// The largest capacity of a linked entry of `side` with a nearly tight link, else of one whose
// key is not nearly on.
double largest_capacity(const ImpliedBoundCall &call, const std::vector<Entry> &side, double mu) {
  double tight = 0, loose = 0;
  for (const Entry &e : side) {
    if (!e.linked) continue;
    const double value = key_value(call, e.key), x = call.x[e.col];
    if (x > call.min_violation && e.upper * value > x - mu) tight = std::fmax(tight, e.capacity());
    if (value < 1 - mu) loose = std::fmax(loose, e.capacity());
  }
  return tight > 0 ? tight : loose;
}

// The partner of the FLOW construction on `from`: key value above mu, capacity below cap - mu,
// the least (1 - key value) capacity; -1 when none.
int choose_partner(const ImpliedBoundCall &call, const std::vector<Entry> &from, double cap,
                   double mu) {
  int best = -1;
  double best_score = 0;
  for (int i = 0; i < static_cast<int>(from.size()); ++i) {
    const double value = key_value(call, from[i].key), f = from[i].capacity();
    if (!(value > mu) || !(f < cap - mu)) continue;
    const double score = (1 - value) * f;
    if (best < 0 || score < best_score) {
      best = i;
      best_score = score;
    }
  }
  return best;
}

// The FLOW cuts: each linked entry of `bounded` by the chosen partner of `partners`; `shift` is
// the right-hand side term (-c for inflow partners, +c for outflow partners).
int flow_step(const ImpliedBoundCall &call, const std::vector<Entry> &partners,
              const std::vector<Entry> &bounded, double shift, double mu) {
  const double cap = largest_capacity(call, bounded, mu);
  if (!(cap > 0)) return 0;
  const int k = choose_partner(call, partners, cap, mu);
  if (k < 0) return 0;
  const Entry &p = partners[k];
  const double f = p.capacity(), o = key_value(call, p.key);
  int added = 0;
  for (const Entry &h : bounded) {
    const double x = call.x[h.col];
    if (!h.linked || !(x > call.ctx->cuts.bound_round_tol) || !(h.capacity() - mu > f) ||
        key_among(h.key, partners))
      continue;
    const double v = (f + shift) / h.a, t = h.upper - v;
    if (!(v > 0) || t < 0) continue;
    const double violation = x - (1 - o) * t - key_value(call, h.key) * v;
    if (!(violation > call.min_violation)) continue;
    if (bound_cut(call, h, p, v, t, violation, &added) < 0) break;
  }
  return added;
}

// An inflow whose key also gives it a least flow: its lower link x_k >= m_k key_k is by the
// literal of its upper link, so with its key on it brings at least `least` = a_k m_k.
struct Candidate {
  Key key;
  double least;
};

// Up to kMaxCandidates linked inflows at lower bound 0 with a key value above 0.1 and such a
// lower link.
std::vector<Candidate> flop_candidates(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                                       const std::vector<Entry> &in) {
  constexpr size_t kMaxCandidates = 100;
  std::vector<Candidate> candidates;
  for (const Entry &k : in) {
    if (candidates.size() >= kMaxCandidates) break;
    if (!k.linked || call.lower[k.col] != 0 || !(key_value(call, k.key) > 0.1)) continue;
    bool complemented = false;
    if (link_lower_binary(call.ctx, ws, k.col, &complemented) != k.key.y ||
        complemented != k.key.complemented)
      continue;
    const double least = k.a * std::fmin(ws.vlb_coef[k.col], k.upper);
    if (least > 0) candidates.push_back({k.key, least});
  }
  return candidates;
}

// The FLOP cut of outflow j extended by the candidates whose keys are on together with j's:
// -|a_j| x_j - c y_j + sum_k least_k (y_j + z_k - 1) <= 0. With y_j on the other outflows are
// off, so |a_j| x_j >= sum_in a x - c >= sum_k least_k z_k - c; with y_j off x_j = 0 and every
// term is at most 0. Returns the cut's violation, the cut in cols, coefs and *rhs.
double extended_flop_cut(const ImpliedBoundCall &call, const Entry &j,
                         const std::vector<Candidate> &candidates, double c, double mu,
                         std::vector<int> *cols, std::vector<double> *coefs, double *rhs) {
  const double yj = key_value(call, j.key);
  double sum = 0, violation = -j.a * call.x[j.col] - c * yj;
  *cols = {j.col};
  *coefs = {-j.a};
  *rhs = 0;
  for (const Candidate &k : candidates) {
    const double zk = key_value(call, k.key);
    if (!(yj + zk > 1 + mu)) continue;
    sum += k.least;
    violation += k.least * (yj + zk - 1);
    add_literal(cols, coefs, rhs, k.key, k.least);
  }
  if (!(sum > 0)) return 0;
  *rhs += sum;
  add_literal(cols, coefs, rhs, j.key, sum - c);
  merge_repeated_columns(cols, coefs);
  return violation;
}

// The FLOP cuts of the linked outflows: |a_j| x_j >= -c key_j when the row has a deficit, else,
// with `candidates`, the extended cut; *formed counts the cuts formed.
int flop_step(const ImpliedBoundCall &call, const std::vector<Entry> &out,
              const std::vector<Candidate> &candidates, double c, double mu, int *formed) {
  int added = 0;
  if (!(c < -mu) && candidates.empty()) return 0;
  for (const Entry &j : out) {
    if (!j.linked) continue;
    std::vector<int> cols = {j.col};
    std::vector<double> coefs = {-j.a};
    double rhs = 0;
    double violation = c < -mu ? -c * key_value(call, j.key) - j.a * call.x[j.col] : 0;
    if (violation > call.min_violation) {
      add_literal(&cols, &coefs, &rhs, j.key, -c);
      merge_repeated_columns(&cols, &coefs);
    } else if (!candidates.empty() && key_value(call, j.key) > call.min_violation) {
      violation = extended_flop_cut(call, j, candidates, c, mu, &cols, &coefs, &rhs);
    }
    if (!(violation > call.min_violation)) continue;
    ++*formed;
    const int taken = cutgen_hand_on_cut(call, static_cast<int>(cols.size()), cols.data(),
                                         coefs.data(), rhs, violation, "FLOP");
    if (taken) link_cut_mark(call.ctx, j.col);
    if (call.record) continue;
    if (!taken) break;
    ++added;
    if (call.stats) ++call.stats->flow_cuts;
  }
  return added;
}

}  // namespace

int cutgen_flow_cuts(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                     const NormalizedRow &row, bool two_sided) {
  if (call.ctx->branch.col_pack_row.empty()) return 0;
  Sides sides;
  for (int k = 0; k < row.len; ++k) {
    const int j = row.cols[k];
    if (j < 0) return 0;
    const Entry e{j, std::fabs(row.coefs[k]), key_of(call, ws, j), is_linked(call, ws, j),
                  std::min(call.upper[j], sepwork_vub_capacity(ws, j))};
    (row.coefs[k] > 0 ? sides.in : sides.out).push_back(e);
  }
  const double mu = std::fmax(0.01, call.margin);
  const int in_path = side_path(call.ctx, sides.in), out_path = side_path(call.ctx, sides.out);
  if (in_path == out_path) return 0;
  if (in_path != kNoPath) {
    if (!two_sided || !distinct_keys(sides.in)) return 0;
    return flow_step(call, sides.in, sides.out, -row.rhs, mu);
  }
  if (sides.out.size() < 2 || !distinct_keys(sides.out)) return 0;
  int formed = 0;
  const std::vector<Candidate> candidates = (call.cut_level & kCutBitFlopInflows)
                                                ? flop_candidates(call, ws, sides.in)
                                                : std::vector<Candidate>();
  const int added = flop_step(call, sides.out, candidates, row.rhs, mu, &formed);
  if (formed > 0) return added;
  return flow_step(call, sides.out, sides.in, row.rhs, mu);
}
