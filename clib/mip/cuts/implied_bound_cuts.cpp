// The two-variable rounding cut.
//
// Why it holds. With u = c / l and v = -h / l the row reads x'_g <= u + v x'_f, and x'_g <= U
// by its bound. Let t = U - u, w = floor(t / v) and t_r = t - w v, so 0 <= t_r < v. The cut
// x'_g <= u + w v - (w - x'_f) t_r meets the row's line at x'_f = w (from below, where v >=
// t_r keeps it above the line at every integer x'_f <= w) and reaches U at x'_f = w + 1 (every
// integer x'_f above w leaves it at U or higher). So every point with integral x'_f satisfies
// it; a point whose x'_f lies strictly between w and w + 1 may not.
//
// The link-binary cuts. Without negative entries every term of the row is at least 0, so the
// group's sum is at most c; with y off each member is 0 by its link. A raising entry k takes at
// least G_k of c while its literal z_k is on, so with y on the group's sum is at most
// c - sum G_k z_k, and with y off the cut reads sum G_k z_k <= sum G_k.
//
// The single-binary cuts. With the literal l at 0 every negative entry is 0 (by its link, or
// as the binary itself), so the positive entries, each at least 0 in its shifted variable, sum
// to at most c = 0 and are all 0: x' <= r l. A candidate on the binary itself whose shifted
// value is not 0 at l = 0 shows that l = 0 admits no point.
//
// The truncation cuts. a_k x'_k <= a_k r_k = c + P, and the row gives a_k x'_k <= c + T with T
// the sum of the negative entries' terms X_j x'_j, so a_k x'_k <= c + min(P, T); every block of
// terms may be replaced by anything that is at least min(P, the block) at every feasible point,
// since min(P, A + B) <= min(P, A) + min(P, B): an integer entry by min(X_j, P) x'_j, entries
// that vanish with y off by P y, an entry in {0} or [m, u] by P / m x_j. With k switched by y_k,
// y_k off makes k's term 0, so c moves onto y_k.
//
// The disaggregation cuts say no more than the variable-bound link they state, within the
// bounds the row was normalized with.
#include "mip/cuts/implied_bound_cuts.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/analysis/context_rows.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_state.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/cuts/cut_strengthen.h"
#include "mip/cuts/disagg_cuts.h"
#include "mip/cuts/flow_cuts.h"
#include "mip/cuts/link_cut_terms.h"
#include "mip/cuts/rounding_cut_measures.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"
#include "mipdata/bb_records.h"
#include "model/callback_dispatch.h"

namespace {

constexpr double kFreeBound = 1e8;     // bounds at or beyond it are treated as infinite
constexpr double kLeastMargin = 0.01;  // the least distance of x'_f from the breaks

// An integral-valued column counts as integer only with whole bounds: the steps measure it from
// a bound in whole units.
bool is_integer_like(const ImpliedBoundCall &call, int j) {
  if (bnb_int_index(call.ctx, j) >= 0) return true;
  return cut_integral_valued_usable(call.ctx->lpdata.col_flags, j, call.lower[j], call.upper[j],
                                    call.ctx->settings.zero_tol);
}

// 1 when a cut that cutgen_hand_on_cut took went to the pool.
int pool_added(const ImpliedBoundCall &call, int taken) {
  return taken && !call.record ? 1 : 0;
}

}  // namespace

// Hands a formed cut sum coefs[k] x_cols[k] <= rhs to the record or the pool. Returns 1 when
// the record took it or the pool stored it, else 0.
int cutgen_hand_on_cut(const ImpliedBoundCall &call, int nnz, int *cols, double *coefs, double rhs,
                       double violation, const char *tag) {
  MipBnbContext *ctx = call.ctx;
  if (call.record)
    return cutgen_check_cut(call.record, 1, nnz, cols, coefs, rhs, tag, violation,
                            call.min_violation, ctx->settings.zero_tol, ctx->settings.inttol,
                            call.lower, call.upper, call.x, nullptr, ctx->lpdata.col_count, 1, ctx);
  const int stored = divbandb_add_cut(ctx, call.max_cuts - call.reserved, 1, ctx->settings.zero_tol,
                                      rhs, nnz, cols, coefs, call.cut_count, 0, nullptr, 0, tag);
  return stored == 1 ? 1 : 0;
}

int cutgen_two_var_mir_cut(const ImpliedBoundCall &call, const NormalizedRow &row) {
  if (row.len != 2 || row.cols[0] < 0 || row.cols[1] < 0) return -1;
  int kf = 0, kg = 1;
  if (row.coefs[0] > 0) std::swap(kf, kg);
  const int f = row.cols[kf], g = row.cols[kg];
  const double h = row.coefs[kf], l = row.coefs[kg];
  if (!(h < 0) || !(l > 0) || !is_integer_like(call, f)) return -1;
  const double *lo = call.lower, *hi = call.upper;
  if (lo[f] <= -kFreeBound || lo[g] <= -kFreeBound) return -1;
  const double big_u = hi[g] - lo[g];
  if (!(big_u < kFreeBound)) return -1;

  const double u = row.rhs / l, v = -h / l;
  const double t = big_u - u;
  if (!(t > call.ctx->cuts.bound_round_tol)) return -1;
  const double steps = std::floor(t / v);
  if (!(steps < 2147483647.0)) return -1;
  const double w = steps;
  const double xf = call.x[f] - lo[f], xg = call.x[g] - lo[g];
  const double mu = std::fmax(kLeastMargin, call.margin);
  if (!(xf > w + mu && xf < w + 1 - mu)) return -1;
  const double tr = t - w * v;
  const double violation = xg - u - w * v - (xf - w) * tr;
  if (!(violation > call.min_violation)) return -1;

  int cols[2] = {f, g};
  double coefs[2] = {-tr, 1};
  const double rhs = u + w * (v - tr) - tr * lo[f] + lo[g];
  const int added =
      pool_added(call, cutgen_hand_on_cut(call, 2, cols, coefs, rhs, violation, "IBOU"));
  if (added && call.stats) ++call.stats->pflow_cuts;
  return added;
}

namespace {

// The disaggregation cut x_j - r y <= 0 (x_j + r y <= r for the link to 1 - y) of column j of
// lower bound 0 and its usable upper link, when the point violates it (mode -2: always).
// A link that carries its capacity from its switch row gives none: its cut is that row, or,
// with r the column's looser bound, weaker. Returns -1 when no cut is formed, else whether the
// pool stored it (1) or not (0).
int link_disagg_cut(const ImpliedBoundCall &call, const SeparationWorkspace &ws, int j, int mode) {
  MipBnbContext *ctx = call.ctx;
  if (call.lower[j] != 0 || link_cut_used(ctx, j) || sepwork_vub_coef(ws, j) > 0) return -1;
  bool complemented = false;
  const int y = link_upper_binary(ctx, ws, j, &complemented);
  if (y < 0) return -1;
  const double range = call.upper[j] - call.lower[j];
  if (!(range < kFreeBound)) return -1;
  const double literal = literal_value(call.x, y, complemented);
  const double violation = call.x[j] - call.lower[j] - literal * range;
  if (mode != kImpliedBoundModeUnchecked && !(violation > call.min_violation)) return -1;
  LinkCut cut = link_cut(j, y, complemented, range);
  if (!call.record) link_cut_mark(ctx, j);
  const int taken = cutgen_hand_on_cut(call, 2, cut.cols, cut.coefs, cut.rhs, violation, "DISAGG");
  if (taken) link_cut_mark(ctx, j);
  const int stored = pool_added(call, taken);
  if (stored && call.stats) ++call.stats->disagg_cuts;
  return stored;
}

}  // namespace

int cutgen_link_disagg_cuts(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                            const NormalizedRow &row, int mode, int *formed) {
  int added = 0, made = 0;
  for (int k = 0; k < row.len; ++k) {
    const int j = row.cols[k];
    if (j < 0 || !(row.coefs[k] < 0)) continue;
    const int result = link_disagg_cut(call, ws, j, mode);
    if (result < 0) continue;
    ++made;
    added += result;
  }
  if (formed) *formed = made;
  return added;
}

namespace {

constexpr double kAggregationLeastRhs = 1e-5;
constexpr int kRaiseCandidateLimit = 20;
constexpr double kRaiseLeastGain = 0.001;
constexpr int kModeAllGroups = 2;

struct LinkGroup {
  int y;
  bool complemented;
  std::vector<int> members;  // positions in the row
  double sum = 0;            // sum a_j x_j at the point
};

// An entry k that raises the group cuts: its literal z (column, complemented) and G_k.
struct RaiseCandidate {
  int k;
  int z;
  bool complemented;
  double gain;
  double value;  // the literal's value at the point
};

std::vector<LinkGroup> link_groups(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                                   const NormalizedRow &row) {
  std::vector<LinkGroup> groups;
  for (int k = 0; k < row.len; ++k) {
    const int j = row.cols[k];
    if (j < 0 || call.lower[j] != 0) continue;
    bool complemented = false;
    const int y = link_upper_binary(call.ctx, ws, j, &complemented);
    if (y < 0) continue;
    LinkGroup *g = nullptr;
    for (auto &group : groups)
      if (group.y == y) g = &group;
    if (!g) {
      groups.push_back({y, complemented, {}, 0});
      g = &groups.back();
    }
    if (g->complemented != complemented) continue;
    g->members.push_back(k);
    g->sum += row.coefs[k] * call.x[j];
  }
  return groups;
}

std::vector<RaiseCandidate> raise_candidates(const ImpliedBoundCall &call,
                                             const SeparationWorkspace &ws,
                                             const NormalizedRow &row, double mu) {
  std::vector<RaiseCandidate> list;
  for (int k = 0; k < row.len; ++k) {
    const int j = row.cols[k];
    if (j < 0 || call.lower[j] != 0) continue;
    bool complemented = false;
    const int z = link_lower_binary(call.ctx, ws, j, &complemented);
    if (z < 0 || !(ws.vlb_coef[j] > 0)) continue;
    const double value = literal_value(call.x, z, complemented);
    if (!(value > mu)) continue;
    const RaiseCandidate c{k, z, complemented, row.coefs[k] * ws.vlb_coef[j], value};
    if (static_cast<int>(list.size()) < kRaiseCandidateLimit) {
      list.push_back(c);
      continue;
    }
    for (auto &held : list)
      if (held.value < value) {
        held = c;
        break;
      }
  }
  return list;
}

// The cut of a group with the raising entries `raise` (none: the basic cut), in the row's
// columns; its violation at the point.
struct GroupCut {
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 0;
  double violation = 0;
  bool raised = false;
};

GroupCut group_cut(const ImpliedBoundCall &call, const NormalizedRow &row, const LinkGroup &g,
                   const std::vector<const RaiseCandidate *> &raise) {
  GroupCut cut;
  double gains = 0;
  for (const RaiseCandidate *c : raise) gains += c->gain;
  for (int k : g.members) {
    cut.cols.push_back(row.cols[k]);
    cut.coefs.push_back(row.coefs[k]);
  }
  const double share = row.rhs - gains;
  cut.cols.push_back(g.y);
  cut.coefs.push_back(g.complemented ? share : -share);
  cut.rhs = gains + (g.complemented ? share : 0);
  for (const RaiseCandidate *c : raise) {
    cut.cols.push_back(c->z);
    cut.coefs.push_back(c->complemented ? -c->gain : c->gain);
    if (c->complemented) cut.rhs -= c->gain;
  }
  // A binary that is also a member, or the literal of two raising entries, becomes one entry.
  merge_repeated_columns(&cut.cols, &cut.coefs);
  cut.violation = -cut.rhs;
  for (size_t i = 0; i < cut.cols.size(); ++i) cut.violation += cut.coefs[i] * call.x[cut.cols[i]];
  cut.raised = !raise.empty();
  return cut;
}

// The raised cut of several accumulated entries when it is violated enough, else that of the
// single best entry, else the basic cut.
GroupCut choose_group_cut(const ImpliedBoundCall &call, const NormalizedRow &row,
                          const LinkGroup &g, const std::vector<RaiseCandidate> &list, double mu) {
  const double a = literal_value(call.x, g.y, g.complemented);
  std::vector<const RaiseCandidate *> accumulated;
  const RaiseCandidate *best = nullptr;
  double best_value = 0, gains = 0;
  for (const auto &c : list) {
    if (c.z == g.y || !(row.rhs - c.gain > mu)) continue;
    bool member = false;
    for (int k : g.members) member = member || k == c.k;
    if (member) continue;
    const double off = 1 - c.value;
    if (a - off > kRaiseLeastGain && row.rhs - gains - c.gain > mu) {
      accumulated.push_back(&c);
      gains += c.gain;
    }
    const double v = g.sum - a * (row.rhs - c.gain) - off * c.gain;
    if (v > call.min_violation && a > off && (!best || v > best_value)) {
      best = &c;
      best_value = v;
    }
  }
  if (accumulated.size() >= 2) {
    GroupCut cut = group_cut(call, row, g, accumulated);
    if (cut.violation > call.min_violation) return cut;
  }
  if (best) return group_cut(call, row, g, {best});
  return group_cut(call, row, g, {});
}

// The reasons a group's cut is not offered although it is violated or asked for.
bool drop_group_cut(const ImpliedBoundCall &call, const NormalizedRow &row, const LinkGroup &g,
                    const GroupCut &cut, int mode, double mu) {
  bool member_used = false, reaches = false;
  int moving = 0;
  for (int k : g.members) {
    const int j = row.cols[k];
    member_used = member_used || link_cut_used(call.ctx, j);
    reaches = reaches || row.coefs[k] * call.upper[j] >= row.rhs;
    if (call.x[j] > mu) ++moving;
  }
  const bool raised_violated = cut.raised && cut.violation > call.min_violation;
  if (member_used && link_cut_used(call.ctx, g.y) && !raised_violated &&
      (mode == kModeAllGroups || (moving <= 1 && !reaches)))
    return true;
  return mode >= 1 && !reaches;
}

}  // namespace

int cutgen_link_binary_cuts(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                            const NormalizedRow &row, int mode, int candidates) {
  bool negative = false;
  for (int k = 0; k < row.len; ++k) negative = negative || row.coefs[k] < 0;
  const bool runs = !negative && row.rhs > kAggregationLeastRhs && mode >= 0 &&
                    (candidates >= 2 || mode == kModeAllGroups);
  if (!runs) return negative && mode < 1 ? -1 : 0;
  const double mu = std::fmax(kLeastMargin, call.margin);
  int added = 0;
  try {
    const auto groups = link_groups(call, ws, row);
    const auto list = raise_candidates(call, ws, row, mu);
    for (const auto &g : groups) {
      GroupCut cut = choose_group_cut(call, row, g, list, mu);
      const bool asked =
          cut.violation > call.min_violation || (mode == kModeAllGroups && g.members.size() > 1);
      if (!asked || drop_group_cut(call, row, g, cut, mode, mu)) continue;
      const int taken = cutgen_hand_on_cut(call, static_cast<int>(cut.cols.size()), cut.cols.data(),
                                           cut.coefs.data(), cut.rhs, cut.violation, "IBOU");
      if (taken)
        for (int j : cut.cols) link_cut_mark(call.ctx, j);
      const int stored = pool_added(call, taken);
      if (stored && call.stats) ++call.stats->disagg_cuts;
      added += stored;
      if (!call.record && !stored) break;
    }
  } catch (const std::bad_alloc &) {
    return added;
  }
  return added;
}

namespace {

// The one literal of a single-binary row: column y and whether it is 1 - y; y < 0 when the
// negative entries do not all vanish with one literal.
struct SingleLiteral {
  int y = -1;
  bool complemented = false;
};

bool is_binary_column(const ImpliedBoundCall &call, int j) {
  return bnb_int_index(call.ctx, j) >= 0 && call.lower[j] == 0 && call.upper[j] == 1;
}

SingleLiteral single_literal(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                             const NormalizedRow &row) {
  SingleLiteral one;
  bool met = false;
  for (int k = 0; k < row.len; ++k) {
    if (!(row.coefs[k] < 0)) continue;
    const int code = row.cols[k];
    const int j = code < 0 ? ~code : code;
    bool complemented = false;
    int y = -1;
    if (code >= 0 && call.lower[j] == 0) y = link_upper_binary(call.ctx, ws, j, &complemented);
    if (y < 0 && is_binary_column(call, j)) {
      y = j;
      complemented = code < 0;
    }
    if (y < 0 || (met && (y != one.y || complemented != one.complemented))) return {};
    one = {y, complemented};
    met = true;
  }
  return met ? one : SingleLiteral{};
}

// The cut of candidate k: x' <= r l in the columns, or the one-entry cut on the binary.
int single_binary_cut(const ImpliedBoundCall &call, const NormalizedRow &row, int k,
                      const SingleLiteral &one, double literal) {
  const int code = row.cols[k];
  const bool flipped = code < 0;
  const int j = flipped ? ~code : code;
  const double lo = call.lower[j], r = call.upper[j] - lo;
  const double shifted = flipped ? r - (call.x[j] - lo) : call.x[j] - lo;
  const double violation = shifted - literal * r;
  if (!(violation > call.min_violation)) return 0;
  if (link_cut_used(call.ctx, j) && link_cut_used(call.ctx, one.y)) return 0;
  int cols[2];
  double coefs[2], rhs;
  int nnz = 1;
  if (j == one.y) {
    // x' is 1 at l = 0 exactly when the entry's direction differs from the literal's.
    if (flipped == one.complemented) return 0;
    cols[0] = j;
    coefs[0] = flipped ? -1 : 1;  // l = 1 - y: y <= 0; l = y: -y <= -1
    rhs = flipped ? -1 : 0;
  } else {
    nnz = 2;
    cols[0] = j;
    coefs[0] = flipped ? -1 : 1;
    rhs = flipped ? -lo - r : lo;
    cols[1] = one.y;
    coefs[1] = one.complemented ? r : -r;
    if (one.complemented) rhs += r;
    if (cols[0] > cols[1]) {
      std::swap(cols[0], cols[1]);
      std::swap(coefs[0], coefs[1]);
    }
  }
  double cut_violation = -rhs;
  for (int i = 0; i < nnz; ++i) cut_violation += coefs[i] * call.x[cols[i]];
  if (!call.record)
    for (int i = 0; i < nnz; ++i) link_cut_mark(call.ctx, cols[i]);
  const int taken = cutgen_hand_on_cut(call, nnz, cols, coefs, rhs, cut_violation, "DISAGG");
  if (taken)
    for (int i = 0; i < nnz; ++i) link_cut_mark(call.ctx, cols[i]);
  return taken ? 1 : -1;
}

}  // namespace

int cutgen_single_binary_disagg_cuts(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                                     const NormalizedRow &row, const int *cand, int cand_count,
                                     int *ran) {
  if (!(std::fabs(row.rhs) < call.ctx->settings.zero_tol)) return 0;
  const SingleLiteral one = single_literal(call, ws, row);
  if (one.y < 0) return 0;
  if (ran) *ran = 1;
  const double literal = literal_value(call.x, one.y, one.complemented);
  int added = 0;
  for (int i = 0; i < cand_count; ++i) {
    const int k = cand[i];
    if (k < 0 || k >= row.len || !(row.coefs[k] > 0)) continue;
    const int result = single_binary_cut(call, row, k, one, literal);
    if (result < 0 && !call.record) break;
    const int stored = pool_added(call, result > 0);
    if (stored && call.stats) ++call.stats->disagg_cuts;
    added += stored;
  }
  return added;
}

namespace {

constexpr double kScaleLeastRange = 1;
constexpr double kScaleMostRange = 10000;

struct TruncationCut {
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 0;
  bool effect = false;
};

// Adds coef times the entry's shifted variable (x - l, or u - x for a complemented code).
void add_shifted(TruncationCut *cut, const ImpliedBoundCall &call, int code, double coef) {
  const int j = code < 0 ? ~code : code;
  if (code < 0) {
    cut->cols.push_back(j);
    cut->coefs.push_back(-coef);
    cut->rhs -= coef * call.upper[j];
  } else {
    cut->cols.push_back(j);
    cut->coefs.push_back(coef);
    cut->rhs += coef * call.lower[j];
  }
}

// Adds coef times the literal (y, or 1 - y).
void add_literal(TruncationCut *cut, int y, bool complemented, double coef) {
  cut->cols.push_back(y);
  cut->coefs.push_back(complemented ? -coef : coef);
  if (complemented) cut->rhs -= coef;
}

double shifted_value(const ImpliedBoundCall &call, int code) {
  const int j = code < 0 ? ~code : code;
  return code < 0 ? call.upper[j] - call.x[j] : call.x[j] - call.lower[j];
}

// The switch of a negative entry: its link binary when the entry is uncomplemented on a column
// of lower bound 0 with a finite range and a usable upper link to a binary that is not fixed.
struct EntrySwitch {
  int y = -1;
  bool complemented = false;
};

EntrySwitch entry_switch(const ImpliedBoundCall &call, const SeparationWorkspace &ws, int code) {
  EntrySwitch sw;
  if (code < 0 || call.lower[code] != 0 || !(call.upper[code] < kFreeBound)) return sw;
  const int y = link_upper_binary(call.ctx, ws, code, &sw.complemented);
  if (y >= 0 && call.lower[y] == 0 && call.upper[y] > call.lower[y]) sw.y = y;
  return sw;
}

// Whether the entry's links x >= m l and x <= u l share one literal, with m > 1.
double shared_link_floor(const ImpliedBoundCall &call, const SeparationWorkspace &ws, int code) {
  if (code < 0 || !ws.vlb_coef || ws.vlb_link[code] != ws.vub_link[code]) return 0;
  bool complemented = false;
  if (link_lower_binary(call.ctx, ws, code, &complemented) < 0) return 0;
  return ws.vlb_coef[code] > 1 ? ws.vlb_coef[code] : 0;
}

// The switches of the row's negative entries and their groups by literal (the first member
// holds the group's size and share). They depend on the row alone, so the candidates of one row
// share them.
struct RowSwitches {
  std::vector<EntrySwitch> sw;
  std::vector<int> group_size, group_first;
  std::vector<double> share;
  std::vector<char> replaced;  // per candidate: the group's first member was replaced
};

void find_row_switches(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                       const NormalizedRow &row, RowSwitches *links) {
  const int len = row.len;
  std::vector<EntrySwitch> &sw = links->sw;
  sw.assign(len, EntrySwitch{});
  links->group_size.assign(len, 0);
  links->group_first.assign(len, -1);
  links->share.assign(len, 0);
  for (int i = 0; i < len; ++i) {
    if (!(row.coefs[i] < 0)) continue;
    sw[i] = entry_switch(call, ws, row.cols[i]);
    if (sw[i].y < 0) continue;
    for (int h = 0; h <= i; ++h)
      if (sw[h].y == sw[i].y && sw[h].complemented == sw[i].complemented) {
        const int first = h;
        links->group_first[i] = first;
        ++links->group_size[first];
        links->share[first] += -row.coefs[i] * shifted_value(call, row.cols[i]);
        break;
      }
  }
}

// Writes candidate k's cut into *cut (its arrays reused from the row's previous candidate).
void truncation_cut(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                    const NormalizedRow &row, RowSwitches *links, int k, double p, double mu,
                    TruncationCut *out) {
  TruncationCut &cut = *out;
  cut.cols.clear();
  cut.coefs.clear();
  cut.effect = false;
  cut.rhs = row.rhs;
  add_shifted(&cut, call, row.cols[k], row.coefs[k]);
  const int len = row.len;
  const std::vector<EntrySwitch> &sw = links->sw;
  const std::vector<int> &group_size = links->group_size, &group_first = links->group_first;
  const std::vector<double> &share = links->share;
  std::vector<char> &replaced = links->replaced;
  replaced.assign(len, 0);
  for (int i = 0; i < len; ++i) {
    if (!(row.coefs[i] < 0)) continue;
    const int code = row.cols[i];
    const int j = code < 0 ? ~code : code;
    const double big_x = -row.coefs[i];
    const double w = shifted_value(call, code);
    const bool integer = is_integer_like(call, j);
    const double truncated = integer ? std::fmin(big_x, p) : big_x;
    const int first = group_first[i];
    const bool grouped = first >= 0 && group_size[first] >= 2;
    if (grouped && first != i && replaced[first]) continue;
    const bool first_member = grouped && first == i;
    if (!first_member && w <= mu) {
      const double m = shared_link_floor(call, ws, code);
      if (m > 0 && p < truncated * m) {
        add_shifted(&cut, call, code, -p / m);
        continue;
      }
    } else if (sw[i].y >= 0) {
      const double b = p * literal_value(call.x, sw[i].y, sw[i].complemented);
      const bool beats = p < (call.upper[j] - call.lower[j]) * truncated;
      const bool replace = first_member ? share[i] > b || (beats && share[i] + mu >= b)
                                        : beats && w * truncated + mu >= b;
      if (replace) {
        replaced[i] = first_member;
        add_literal(&cut, sw[i].y, sw[i].complemented, -p);
        cut.effect = true;
        continue;
      }
    }
    if (truncated < big_x - mu && w > 0) cut.effect = true;
    add_shifted(&cut, call, code, -truncated);
  }
  const EntrySwitch own = entry_switch(call, ws, row.cols[k]);
  if (own.y >= 0 && row.rhs > mu && call.lower[own.y] == 0 && call.upper[own.y] == 1) {
    // a_k x'_k - (the rest) <= c l_k: c leaves the right-hand side for the literal.
    add_literal(&cut, own.y, own.complemented, -row.rhs);
    cut.rhs -= row.rhs;
    if (literal_value(call.x, own.y, own.complemented) < 1 - mu) cut.effect = true;
  }
}

// Scales, strengthens and offers the cut of candidate k; -1 when the pool refused it.
int offer_truncation_cut(const ImpliedBoundCall &call, SeparationWorkspace *ws, int j, double a,
                         double range, TruncationCut *cut, int mode) {
  MipBnbContext *ctx = call.ctx;
  if (range >= kScaleLeastRange && range <= kScaleMostRange) {
    for (double &c : cut->coefs) c /= a;
    cut->rhs /= a;
  }
  const int nnz = static_cast<int>(cut->cols.size());
  cutgen_strengthen_cut(nnz, cut->coefs.data(), call.x, nullptr, nullptr, &cut->rhs,
                        cut->cols.data(), 1, ctx->cuts.cut_small_tol, "IBOU", ctx, ws, 0);
  double violation = 0;
  cutgen_scaled_violation(nnz, cut->coefs.data(), cut->rhs, call.x, call.lower, call.upper,
                          cut->cols.data(), &violation, 0);
  if (mode != kImpliedBoundModeUnchecked && !(violation > call.min_violation)) return 0;
  const int taken = cutgen_hand_on_cut(call, nnz, cut->cols.data(), cut->coefs.data(), cut->rhs,
                                       violation, "IBOU");
  if (taken) link_cut_mark(ctx, j);
  const int stored = pool_added(call, taken);
  if (stored && call.stats) ++call.stats->disagg_cuts;
  if (!call.record && !stored) return -1;
  return stored;
}

}  // namespace

int cutgen_truncation_cuts(const ImpliedBoundCall &call, SeparationWorkspace *ws,
                           const NormalizedRow &row, const int *cand, int cand_count, int mode) {
  int added = 0;
  try {
    RowSwitches links;
    bool links_found = false;
    TruncationCut cut;
    MergeScratch merge;
    for (int i = 0; i < cand_count; ++i) {
      const int k = cand[i];
      if (k < 0 || k >= row.len || !(row.coefs[k] > 0)) continue;
      const int code = row.cols[k];
      const int j = code < 0 ? ~code : code;
      if (code >= 0) {
        const int disagg = link_disagg_cut(call, *ws, j, mode);
        if (disagg >= 0) {
          added += disagg;
          continue;
        }
      }
      const double range = call.upper[j] - call.lower[j];
      const double p = row.coefs[k] * range - row.rhs;
      if (!(p > call.margin) || !(range < kFreeBound)) continue;
      if (!links_found) find_row_switches(call, *ws, row, &links);
      links_found = true;
      truncation_cut(call, *ws, row, &links, k, p, call.margin, &cut);
      if (!cut.effect) continue;
      merge_repeated_columns(&cut.cols, &cut.coefs, &merge);
      const int result = offer_truncation_cut(call, ws, j, row.coefs[k], range, &cut, mode);
      if (result < 0) break;
      added += result;
    }
  } catch (const std::bad_alloc &) {
    return added;
  }
  return added;
}

namespace {

constexpr double kNearBound = 0.01;  // an entry this close to its bound is complemented
constexpr double kKeptRoom = 0.1;    // the room a complement must leave the right-hand side
constexpr int kGreedyRounds = 10;

// The row in shifted variables with its counts and candidate list (positions).
struct ShiftedRow {
  std::vector<int> cols;
  std::vector<double> coefs;
  double c = 0;
  std::vector<int> cand;
  int integers = 0, linked = 0;

  NormalizedRow view() const {
    return {static_cast<int>(cols.size()), cols.data(), coefs.data(), c};
  }
  int negatives() const {
    int count = 0;
    for (double a : coefs) count += a < 0;
    return count;
  }
};

int column_of(int code) {
  return code < 0 ? ~code : code;
}

double entry_range(const ImpliedBoundCall &call, int code) {
  const int j = column_of(code);
  return call.upper[j] - call.lower[j];
}

// Turns entry i into its complement (or back): a x' = a r - a x''.
void flip(ShiftedRow *row, const ImpliedBoundCall &call, int i) {
  row->c -= row->coefs[i] * entry_range(call, row->cols[i]);
  row->coefs[i] = -row->coefs[i];
  row->cols[i] = ~row->cols[i];
}

void drop_candidate(ShiftedRow *row, int i) {
  for (size_t at = 0; at < row->cand.size(); ++at)
    if (row->cand[at] == i) {
      row->cand.erase(row->cand.begin() + static_cast<long>(at));
      return;
    }
}

bool has_link(const ImpliedBoundCall &call, const SeparationWorkspace &ws, int code) {
  bool complemented = false;
  return code >= 0 && link_upper_binary(call.ctx, ws, code, &complemented) >= 0;
}

// Step 2: false when a free column ends the row.
bool shift_row(const ImpliedBoundCall &call, const SeparationWorkspace &ws, int sense, int len,
               const int *cols, const double *coefs, double rhs, double mu, ShiftedRow *row) {
  const double s = sense < 0 ? -1 : 1;
  row->c = s * rhs;
  for (int k = 0; k < len; ++k) {
    const int j = cols[k];
    const double lo = call.lower[j], hi = call.upper[j];
    if (lo == hi) {
      row->c -= s * coefs[k] * lo;
      continue;
    }
    if (coefs[k] == 0) continue;
    const double a = s * coefs[k];
    if (lo <= -kFreeBound && hi > kFreeBound) return false;
    const int at = static_cast<int>(row->cols.size());
    if (lo > -kFreeBound) {
      row->cols.push_back(j);
      row->coefs.push_back(a);
      row->c -= a * lo;
      if (a > 0 && hi < kFreeBound && call.x[j] - lo > mu) row->cand.push_back(at);
    } else {
      row->cols.push_back(~j);
      row->coefs.push_back(-a);
      row->c -= a * hi;
    }
    if (is_integer_like(call, j)) ++row->integers;
    if (row->cols[at] >= 0 && has_link(call, ws, j)) ++row->linked;
  }
  return true;
}

double plain_shifted(const ImpliedBoundCall &call, int code) {
  const int j = column_of(code);
  return call.x[j] - call.lower[j];
}

// Step 6: negative entries at their upper end, then positive candidates at theirs.
void complement_near_bounds(ShiftedRow *row, const ImpliedBoundCall &call) {
  for (size_t i = 0; i < row->cols.size(); ++i) {
    const int code = row->cols[i];
    if (!(row->coefs[i] < 0) || code < 0) continue;
    const double r = entry_range(call, code);
    if (!(r < kFreeBound) || plain_shifted(call, code) < r - kNearBound) continue;
    flip(row, call, static_cast<int>(i));
    row->cand.push_back(static_cast<int>(i));
    if (row->negatives() == 1) break;
  }
  const std::vector<int> listed = row->cand;
  for (int i : listed) {
    const int code = row->cols[i];
    if (!(row->coefs[i] > 0) || code < 0) continue;
    const double r = entry_range(call, code);
    if (plain_shifted(call, code) < r - kNearBound || !(row->c - row->coefs[i] * r > kKeptRoom))
      continue;
    flip(row, call, i);
    drop_candidate(row, i);
  }
}

// Step 7: with few candidates or in modes 1 and 2, negative entries become candidates.
void complement_negatives(ShiftedRow *row, const ImpliedBoundCall &call, int mode, double mu) {
  if (!(row->cand.size() < 2 || mode >= 1)) return;
  const int negatives = row->negatives();
  if (!((row->c < 0 && negatives > 1) || (negatives > 0 && mode >= 1))) return;
  for (size_t i = 0; i < row->cols.size() && row->negatives() > 1; ++i) {
    const int code = row->cols[i];
    if (!(row->coefs[i] < 0) || code < 0 || !(call.upper[code] < kFreeBound)) continue;
    const double r = entry_range(call, code);
    if (mode < 1 && !(plain_shifted(call, code) < r / 2 && row->c - row->coefs[i] * r < mu))
      continue;
    flip(row, call, static_cast<int>(i));
    row->cand.push_back(static_cast<int>(i));
  }
}

// Step 9: positive candidates in the upper half of their range are complemented while no
// linked candidate already shows a violated link.
void complement_greedily(ShiftedRow *row, const ImpliedBoundCall &call,
                         const SeparationWorkspace &ws) {
  double largest = 0;
  for (int i : row->cand) {
    const int code = row->cols[i];
    if (row->coefs[i] > 0 && code >= 0 && has_link(call, ws, code) &&
        plain_shifted(call, code) > kNearBound)
      largest = std::fmax(largest, row->coefs[i] * entry_range(call, code));
  }
  if (!(largest < row->c + kNearBound)) return;
  double given_up = 0;
  for (int round = 0; round < kGreedyRounds; ++round) {
    int pick = -1;
    double best = 0;
    bool link_shows = false;
    for (int i : row->cand) {
      const int code = row->cols[i];
      if (!(row->coefs[i] > 0) || code < 0) continue;
      const double r = entry_range(call, code), w = plain_shifted(call, code);
      bool complemented = false;
      const int y = link_upper_binary(call.ctx, ws, code, &complemented);
      if (y >= 0 && call.upper[code] > row->c + kNearBound &&
          w > call.min_violation + given_up + literal_value(call.x, y, complemented) * row->c)
        link_shows = true;
      if (r <= 2 * w && row->c - row->coefs[i] * r > kKeptRoom && (pick < 0 || w / r > best)) {
        pick = i;
        best = w / r;
      }
    }
    if (pick < 0 || link_shows) return;
    const double r = entry_range(call, row->cols[pick]);
    given_up += (r - plain_shifted(call, row->cols[pick])) * row->coefs[pick];
    flip(row, call, pick);
    drop_candidate(row, pick);
  }
}

}  // namespace

namespace {

// Whether the generator hands the row to the flow cuts.
bool flow_structure_row(const ImpliedBoundCall &call, const SeparationWorkspace &ws,
                        const ShiftedRow &row, int sense) {
  const MipBnbContext *ctx = call.ctx;
  const auto &flags = ctx->lpdata.row_flags;
  if (!(call.cut_level & kCutLevelFlowCuts) || ctx->branch.col_pack_row.empty() || call.row < 0 ||
      static_cast<size_t>(call.row) >= flags.size() || !(flags[call.row] & kRowFlowStructure) ||
      (sense < 0 && call.two_sided))
    return false;
  int positive = 0, negative = 0, positive_linked = 0, negative_linked = 0;
  for (size_t i = 0; i < row.cols.size(); ++i) {
    if (row.cols[i] < 0) return false;
    const bool linked = has_link(call, ws, row.cols[i]);
    if (row.coefs[i] > 0) {
      ++positive;
      positive_linked += linked;
    } else {
      ++negative;
      negative_linked += linked;
    }
  }
  return (positive > 0 && positive_linked == positive) ||
         (negative > 0 && negative_linked == negative);
}

}  // namespace

int cutgen_implied_bound_cuts(const ImpliedBoundCall &call, SeparationWorkspace *ws, int sense,
                              int len, const int *cols, const double *coefs, double rhs, int mode,
                              int *ran) {
  const double mu = std::fmax(kLeastMargin, call.margin);
  try {
    ShiftedRow row;
    if (!shift_row(call, *ws, sense, len, cols, coefs, rhs, mu, &row)) return 0;
    if (row.integers > 0) {
      const int two_var = cutgen_two_var_mir_cut(call, row.view());
      if (two_var >= 0) return two_var;
    }
    if (row.integers == 0 && row.linked == 0) return 0;
    if (flow_structure_row(call, *ws, row, sense)) {
      const int held = call.record ? call.record->nnz : 0;
      const int flow = cutgen_flow_cuts(call, *ws, row.view(), call.two_sided);
      if (flow > 0 || (call.record && call.record->nnz > held)) return flow;
    }
    if (row.linked > 0) complement_near_bounds(&row, call);
    complement_negatives(&row, call, mode, call.margin);
    if (row.cand.empty()) return 0;
    const int aggregated =
        cutgen_link_binary_cuts(call, *ws, row.view(), mode, static_cast<int>(row.cand.size()));
    if (aggregated >= 0) return aggregated;
    complement_greedily(&row, call, *ws);
    int one_literal = 0;
    int added = cutgen_single_binary_disagg_cuts(call, *ws, row.view(), row.cand.data(),
                                                 static_cast<int>(row.cand.size()), &one_literal);
    if (one_literal) {
      if (ran) *ran = 1;
      return added;
    }
    int formed = 0;
    added += cutgen_link_disagg_cuts(call, *ws, row.view(), mode, &formed);
    if (formed > 0 || row.cand.empty()) return added;
    return added + cutgen_truncation_cuts(call, ws, row.view(), row.cand.data(),
                                          static_cast<int>(row.cand.size()), mode);
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

namespace {

constexpr int kPollEvery = 100;

// Polls the callbacks and the time limit; 0 to go on, else the pass's status.
int poll_callbacks(const MipBnbContext *ctx) {
  const double limit = ctx->settings.has_time_limit ? ctx->settings.timlim : -1;
  const int answer = callback_dispatch(ctx->model, ctx->stats.start_time, limit, kLocMip, 0);
  if (answer > 0) return kImpliedBoundTimeLimit;
  if (answer < 0) return kImpliedBoundInterrupted;
  return 0;
}

bool class_taken(int cls, bool listed) {
  if (cls == kRowSkipped || cls == kRowSingleColumn || cls == kRowVariableBound ||
      cls == kRowNonlinearTerms)
    return false;
  if (listed) return true;
  return cls == kRowBinaryKnapsack || cls == kRowMixed || cls == kRowContinuous ||
         cls == kRowIntegerContinuous || cls == kRowContinuousUniform || cls == kRowInteger ||
         cls == kRowIntegerManyContinuous;
}

bool slack_linked(const MipBnbContext *ctx, const SeparationWorkspace &ws, int h) {
  const int at = ctx->lpdata.col_count + h;
  return ws.vub_link[at] != 0 || ws.vlb_link[at] != 0;
}

// Row h's entries on columns that are not fixed.
void free_entries(const ImpliedBoundCall &call, int h, std::vector<int> *cols,
                  std::vector<double> *coefs) {
  const SparseMatrix *rows = call.ctx->lpdata.row_matrix;
  cols->clear();
  coefs->clear();
  for (int p = rows->start[h]; p < rows->start[h + 1]; ++p) {
    const int j = lmatrix_plain_index(rows->index[p]);
    if (call.lower[j] == call.upper[j]) continue;
    cols->push_back(j);
    coefs->push_back(rows->value[p]);
  }
}

bool both_sides(const MipBnbContext *ctx, int h) {
  const auto &flags = ctx->lpdata.row_flags;
  const bool tight = static_cast<size_t>(h) < flags.size() && (flags[h] & kRowTight);
  return ctx->lpdata.row_sense[h] == kSenseEqual || tight;
}

constexpr int kPartnerMostEntries = 50;
constexpr double kPartnerSlackFactor = 10;

double orientation(const MipBnbContext *ctx, int r) {
  return ctx->lpdata.row_sense[r] == kSenseGreater ? -1 : 1;
}

int row_length(const MipBnbContext *ctx, int r) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  return rows->start[r + 1] - rows->start[r];
}

// Column j's coefficient in row r (0 when the row has none).
double coefficient_in(const MipBnbContext *ctx, int r, int j) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  for (int p = rows->start[r]; p < rows->start[r + 1]; ++p)
    if (lmatrix_plain_index(rows->index[p]) == j) return rows->value[p];
  return 0;
}

// The oriented slack of row r at the point, over its non-fixed entries and residual rhs.
double oriented_slack(const ImpliedBoundCall &call, const SeparationWorkspace &ws, int r) {
  const SparseMatrix *rows = call.ctx->lpdata.row_matrix;
  double activity = 0;
  for (int p = rows->start[r]; p < rows->start[r + 1]; ++p) {
    const int j = lmatrix_plain_index(rows->index[p]);
    if (call.lower[j] != call.upper[j]) activity += rows->value[p] * call.x[j];
  }
  return orientation(call.ctx, r) * (ws.row_rhs[r] - activity);
}

// The partner row of column j (coefficient a in row h, in its <= reading) for the pair step:
// an unused row other than h and `other`, not of class 12, an equation or holding j with the
// opposite sign in its <= reading, tight at the point, of fewer than 50 entries, the shortest
// (the first on ties); -1 when none.
int partner_row(const ImpliedBoundCall &call, const SeparationWorkspace &ws, int h, int j, double a,
                int other) {
  const MipBnbContext *ctx = call.ctx;
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  const double tight = kPartnerSlackFactor * ctx->cuts.bound_round_tol;
  int best = -1;
  for (int p = cols->start[j]; p < cols->start[j + 1]; ++p) {
    const int r = lmatrix_plain_index(cols->index[p]);
    if (r == h || r == other || ws.row_used[r] || mip_row_class(ctx, r) == kRowVariableBound)
      continue;
    const int sense = ctx->lpdata.row_sense[r];
    if (sense == kSenseFree) continue;
    const double e = orientation(ctx, r) * coefficient_in(ctx, r, j);
    if (e == 0 || (sense != kSenseEqual && !(a * e < 0))) continue;
    if (!(std::fabs(oriented_slack(call, ws, r)) < tight)) continue;
    const int length = row_length(ctx, r);
    if (length < kPartnerMostEntries && (best < 0 || length < row_length(ctx, best))) best = r;
  }
  return best;
}

// Adds factor times row r's non-fixed entries other than column `skip` to the merged row.
// New entries carry `mark` in *marks.
void add_scaled_row(const ImpliedBoundCall &call, int r, int skip, double factor, bool mark,
                    std::vector<int> *cols, std::vector<double> *coefs, std::vector<bool> *marks) {
  const SparseMatrix *rows = call.ctx->lpdata.row_matrix;
  const double orient = orientation(call.ctx, r);
  const size_t before = cols->size();
  for (int p = rows->start[r]; p < rows->start[r + 1]; ++p) {
    const int j = lmatrix_plain_index(rows->index[p]);
    if (j == skip || call.lower[j] == call.upper[j]) continue;
    const double value = factor * orient * rows->value[p];
    size_t at = 0;
    while (at < before && (*cols)[at] != j) ++at;
    if (at < before) {
      (*coefs)[at] += value;
      continue;
    }
    cols->push_back(j);
    coefs->push_back(value);
    marks->push_back(mark);
  }
}

// The pair step of a variable-bound row h with entries G (a binary) and F: partner rows N of G
// and P of F, tight at the point, cancel both, and the aggregated row goes to the generator.
int pair_step(const ImpliedBoundCall &call, SeparationWorkspace *ws, int h, int mode) {
  MipBnbContext *ctx = call.ctx;
  if (!ctx->lpdata.col_matrix) return 0;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const double oh = orientation(ctx, h);
  int g = -1, f = -1;
  double d = 0, gf = 0;
  for (int p = rows->start[h]; p < rows->start[h + 1]; ++p) {
    const int j = lmatrix_plain_index(rows->index[p]);
    if (call.lower[j] == call.upper[j]) continue;
    if (g < 0) {
      g = j;
      d = oh * rows->value[p];
    } else if (f < 0) {
      f = j;
      gf = oh * rows->value[p];
    } else {
      return 0;
    }
  }
  if (f < 0) return 0;
  auto binary = [&](int j) {
    return bnb_int_index(ctx, j) >= 0 && call.lower[j] == 0 && call.upper[j] == 1;
  };
  if (!binary(g)) {
    if (!binary(f)) return 0;
    std::swap(g, f);
    std::swap(d, gf);
  }
  const double sign = ctx->lpdata.row_sense[h] == kSenseEqual ? 0 : 1;
  if (!(sign * oriented_slack(call, *ws, h) < ctx->cuts.bound_round_tol)) return 0;
  const int n_row = partner_row(call, *ws, h, g, d, -1);
  if (n_row < 0) return 0;
  const int p_row = partner_row(call, *ws, h, f, gf, n_row);
  if (p_row < 0) return 0;
  const double e = orientation(ctx, n_row) * coefficient_in(ctx, n_row, g);
  const double fp = orientation(ctx, p_row) * coefficient_in(ctx, p_row, f);
  std::vector<int> cols;
  std::vector<double> coefs;
  std::vector<bool> from_n;
  add_scaled_row(call, n_row, g, -d / e, true, &cols, &coefs, &from_n);
  add_scaled_row(call, p_row, f, -gf / fp, false, &cols, &coefs, &from_n);
  size_t kept = 0;
  for (size_t k = 0; k < cols.size(); ++k) {
    if (from_n[k] && !(std::fabs(coefs[k]) > ctx->settings.zero_tol)) continue;
    cols[kept] = cols[k];
    coefs[kept++] = coefs[k];
  }
  cols.resize(kept);
  coefs.resize(kept);
  const double rhs = oh * ws->row_rhs[h] - d * orientation(ctx, n_row) * ws->row_rhs[n_row] / e -
                     gf * orientation(ctx, p_row) * ws->row_rhs[p_row] / fp;
  const int cuts = cutgen_implied_bound_cuts(call, ws, 1, static_cast<int>(kept), cols.data(),
                                             coefs.data(), rhs, mode, nullptr);
  if (cuts > 0) ws->row_used[n_row] = ws->row_used[p_row] = 1;
  return cuts;
}

}  // namespace

int cutgen_implied_bound_pass(const ImpliedBoundCall &call, SeparationWorkspace *ws, int start,
                              int len, int mode, int *status) {
  MipBnbContext *ctx = call.ctx;
  if (!ctx->lpdata.row_matrix || !ws->row_rhs) return 0;
  const bool listed = start >= 0;
  int added = 0, visited = 0;
  try {
    std::vector<int> cols;
    std::vector<double> coefs;
    for (int pos = std::max(start, 0); pos < len; ++pos) {
      const int h = listed ? ws->special_rows[pos] : pos;
      if (ctx->lpdata.row_sense[h] == kSenseFree) continue;
      ++visited;
      if (visited > kPollEvery && visited % kPollEvery == 0) {
        const int stop = poll_callbacks(ctx);
        if (stop) {
          if (status) *status = stop;
          return 0;
        }
      }
      const int cls = mip_row_class(ctx, h);
      if (cls == kRowVariableBound && listed) {
        added += pair_step(call, ws, h, mode);
        continue;
      }
      if (!class_taken(cls, listed) || ws->row_used[h]) continue;
      if ((cls == kRowContinuous || cls == kRowContinuousUniform) && !slack_linked(ctx, *ws, h))
        continue;
      if (call.max_cuts - *call.cut_count - call.reserved <= 0) return added;
      free_entries(call, h, &cols, &coefs);
      const int n = static_cast<int>(cols.size());
      const int first = ctx->lpdata.row_sense[h] == kSenseGreater ? -1 : 1;
      ImpliedBoundCall row_call = call;
      row_call.row = h;
      row_call.two_sided = both_sides(ctx, h);
      int ran = 0;
      int cuts = cutgen_implied_bound_cuts(row_call, ws, first, n, cols.data(), coefs.data(),
                                           ws->row_rhs[h], mode, &ran);
      if (cuts > 0) ws->row_used[h] = 1;
      if (row_call.two_sided && (!ws->row_used[h] || ran)) {
        const int other = cutgen_implied_bound_cuts(row_call, ws, -first, n, cols.data(),
                                                    coefs.data(), ws->row_rhs[h], mode, nullptr);
        if (other > 0) ws->row_used[h] = 1;
        cuts += other;
      }
      added += cuts;
    }
  } catch (const std::bad_alloc &) {
    return added;
  }
  return added;
}

namespace {

void implied_bound_rows(const SeparationCall &c, int start, int end, int mode) {
  const ImpliedBoundCall ib = divbandb_implied_bound_call(c);
  const int before = *c.round_cuts;
  if (cutgen_implied_bound_pass(ib, c.ws, start, end, mode, c.err) > 0)
    divbandb_charge_reserve(c, before);
}

}  // namespace

int cutgen_implied_bound_wide_run(const MipView &, SeparatorCall &call) {
  const SeparationCall &c = *call.pass;
  const SeparationWorkspace *ws = c.ws;
  const int listed = ws->special_rows_a + ws->special_rows_b + ws->special_rows_c;
  implied_bound_rows(c, std::min(ws->special_rows_a, call.first_integer), listed, 1);
  return *c.err;
}

int cutgen_implied_bound_run(const MipView &, SeparatorCall &call) {
  const SeparationCall &c = *call.pass;
  const SeparationWorkspace *ws = c.ws;
  implied_bound_rows(c, ws->special_rows_a, ws->special_rows_a + ws->special_rows_b, 0);
  return *c.err;
}
