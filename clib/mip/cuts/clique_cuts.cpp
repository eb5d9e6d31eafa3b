// The clique separator over the conflict graph: candidates in two passes (each binary column at
// 1, then at 0), the scan of each candidate's graph neighbours (fixings, pair cuts below depth 1,
// CLIQUE2 cuts, the selection of promising partners), the literals of its set-packing rows, the
// clique with one set-packing row and the growth of clique_growth.h.
#include "mip/cuts/clique_cuts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/context/cut_statistics.h"
#include "mip/context/cut_work_buffer.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/clique_growth.h"
#include "mip/cuts/clique_row_triples.h"
#include "mip/cuts/clique_rows.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"
#include "mip/propagation/context_implications.h"
#include "mipdata/conflict_graph.h"

namespace {

// At depth 2 and deeper a candidate is extended only from this literal value on.
constexpr double kDeepExtension = 0.25;
// A column whose range exceeds this is a general integer for the CLIQUE2 cuts.
constexpr double kGeneralRange = 1.5;
// The GUB-row cut wants a row violating by more than this (or the minimum violation).
constexpr double kRowCutViolation = 0.1;

// The thresholds of one call.
struct CliqueThresholds {
  double eps, promising, window, extend;
};

CliqueThresholds thresholds_of(const MipBnbContext *ctx, double min_violation) {
  CliqueThresholds t;
  t.eps = ctx->cuts.cut_small_tol;
  t.promising = std::max(0.01, t.eps);
  t.window = std::max(t.promising, 0.1);
  t.extend = std::max(min_violation, 0.1);
  return t;
}

class CliqueSeparator {
 public:
  CliqueSeparator(MipBnbContext *ctx, const ConflictGraph *graph, const double *lower,
                  const double *upper, int *cut_count, int cut_limit, double min_violation,
                  const double *x, CutCandidate *best, const CliqueCutBuffers &buf)
      : ctx_(ctx),
        graph_(graph),
        lower_(lower),
        upper_(upper),
        cut_count_(cut_count),
        cut_limit_(cut_limit),
        min_violation_(min_violation),
        x_(x),
        best_(best),
        buf_(buf),
        n_(ctx->lpdata.col_count),
        m_(ctx->lpdata.row_count),
        t_(thresholds_of(ctx, min_violation)),
        depth_(ctx->cuts.cut_node_depth) {}

  int run();

 private:
  int candidate_order(std::vector<int> *order) const;
  bool is_binary(int j) const {
    return bnb_int_index(ctx_, j) >= 0 && lower_[j] == 0 && upper_[j] == 1;
  }
  bool both_flagged(int c, int k) const {
    const auto &flags = ctx_->lpdata.col_flags;
    return (flags[c] & kColCliqueMember) && (flags[k] & kColCliqueMember);
  }
  void visit(int c, int pass);
  bool scan_neighbour(int c, int pass, int p, double v, int *selected);
  bool offer_fixing(int c, int pass);
  void pair_cut(int c, int pass, int u, double v, double w);
  int general_pair_cut(int c, int u, int k);

  MipBnbContext *ctx_;
  const ConflictGraph *graph_;
  const double *lower_, *upper_;
  int *cut_count_;
  int cut_limit_;
  double min_violation_;
  const double *x_;
  CutCandidate *best_;
  const CliqueCutBuffers &buf_;
  int n_, m_;
  CliqueThresholds t_;
  int depth_;
  int *exclusion_ = nullptr, *state_ = nullptr, *row_list_ = nullptr, *scratch_ = nullptr;
  int result_ = 0;
};

// The candidates in visiting order for pass 1 read backwards (pass 2 reads them forwards).
int CliqueSeparator::candidate_order(std::vector<int> *order) const {
  const BbIpData &ip = ctx_->ipdata;
  const int count = ip.int_col_count;
  order->clear();
  if (!buf_.order || buf_.order_capacity < count) {
    order->assign(ip.int_col_list.begin(), ip.int_col_list.begin() + count);
    return 0;
  }
  std::vector<CutFloatKey> keys;
  for (int p = 0; p < count; ++p) {
    const int j = ip.int_col_list[p];
    if (is_binary(j) && x_[j] > t_.window && x_[j] < 1 - t_.window)
      keys.push_back({j, static_cast<float>(std::fabs(x_[j]))});
  }
  // Equal keys keep the integer list's order, so that a run is reproducible.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const CutFloatKey &a, const CutFloatKey &b) { return a.key < b.key; });
  for (size_t p = 0; p < keys.size(); ++p) buf_.order[p] = keys[p].item;
  order->assign(buf_.order, buf_.order + keys.size());
  return 1;
}

// A neighbour fixed with its literal true: the candidate's literal must be false.
bool CliqueSeparator::offer_fixing(int c, int pass) {
  int col = c;
  double coef = pass == 1 ? 1 : -1, rhs = pass == 1 ? 0 : -1;
  cutgen_check_cut(best_, 1, 1, &col, &coef, rhs, "GUB", 1.0, min_violation_,
                   ctx_->settings.zero_tol, ctx_->settings.inttol, lower_, upper_, x_, nullptr, n_,
                   1, ctx_);
  return true;
}

// The two-literal clique of the candidate's node and neighbour node u (depth 2 and deeper).
void CliqueSeparator::pair_cut(int c, int pass, int u, double v, double w) {
  if (v + w - 1 < min_violation_) return;
  const int nodes[2] = {pass == 1 ? c : c + n_, u};
  buf_.used[c] = 1;
  buf_.used[clique_column(u, n_)] = 1;
  if (cutgen_clique_offer(ctx_, 2, nodes, x_, min_violation_, 1, 1, cut_count_, cut_limit_,
                          "CLIQUE") == 1)
    result_ = 1;
}

// The CLIQUE2 cut of binary c at 1 with the general integer k of node u; the add-cut result, or
// 1 when nothing was offered.
int CliqueSeparator::general_pair_cut(int c, int u, int k) {
  const double l = lower_[k], h = upper_[k], r = h - l;
  const bool at_one = u < n_;
  const double d = at_one ? x_[k] - l : h - x_[k];
  if (r * x_[c] + d < l + r + t_.eps) return 1;
  const int cols[2] = {c, k};
  const double coefs[2] = {r, at_one ? 1.0 : -1.0};
  const double rhs = at_one ? h : -l;
  if (!(coefs[0] * x_[c] + coefs[1] * x_[k] - rhs > min_violation_)) return 1;
  const int added = divbandb_add_cut(ctx_, cut_limit_, 1, ctx_->settings.zero_tol, rhs, 2, cols,
                                     coefs, cut_count_, 0, nullptr, 0, "CLIQUE2");
  if (added == 1) result_ = 1;
  return added;
}

// One neighbour of the scan at list position p; false ends the scan.
bool CliqueSeparator::scan_neighbour(int c, int pass, int p, double v, int *selected) {
  int *list = buf_.neighbours;
  const int u = list[p], k = clique_column(u, n_);
  const double l = lower_[k], h = upper_[k];
  if (l == h) {
    const double literal = u < n_ ? l : 1 - l;
    if (literal == 1 && best_) {
      offer_fixing(c, pass);
      *selected = 0;
      return false;
    }
    return true;
  }
  if (bnb_int_index(ctx_, k) < 0) return true;
  if (buf_.used[k] == 0 && l == 0 && h == 1 && !(pass == 1 && both_flagged(c, k))) {
    const int s = clique_node_sign(u, n_);
    const double w = cutgen_clique_literal_value(u, n_, x_);
    if (std::abs(state_[k]) != 2) state_[k] = s;
    if (depth_ <= 1) {
      if (w > t_.promising && std::abs(state_[k]) != 2) {
        state_[k] = 2 * s;
        std::swap(list[*selected], list[p]);
        ++*selected;
      }
    } else {
      pair_cut(c, pass, u, v, w);
    }
    return true;
  }
  if (h - l <= kGeneralRange || pass != 1) return true;
  return general_pair_cut(c, u, k) == 1;
}

void CliqueSeparator::visit(int c, int pass) {
  const int node = pass == 1 ? c : c + n_;
  const int degree =
      !graph_ || graph_->head.empty() ? 0 : bnbgraph_neighbors(graph_, node, nullptr, nullptr);
  // The list holds the node's neighbours and at most one row literal per column.
  if (static_cast<long long>(degree) + n_ > buf_.neighbour_capacity) return;
  if (degree > 0) bnbgraph_neighbors(graph_, node, nullptr, buf_.neighbours);
  const double v = cutgen_clique_literal_value(node, n_, x_);
  int selected = 0;
  for (int p = 0; p < degree; ++p)
    if (!scan_neighbour(c, pass, p, v, &selected)) break;
  int fill = degree;
  const bool shallow = depth_ <= 1;
  if (selected > 0 || (shallow && v > t_.extend) || v >= kDeepExtension) {
    cutgen_clique_row_literals(ctx_, c, pass - 1, state_, buf_.used, buf_.neighbours, &fill,
                               t_.promising, x_);
    bool row_cut = false;
    if (fill > 0 && (shallow || v >= kDeepExtension) &&
        cutgen_clique_gub_row_cut(ctx_, cut_count_, cut_limit_, min_violation_, lower_, upper_, x_,
                                  c, pass - 1, buf_.neighbours, fill, state_, buf_.used,
                                  buf_.used + n_ + m_, buf_.used + n_, row_list_, m_, buf_.row_sums,
                                  buf_.row_sum_capacity, t_.promising)) {
      result_ = 1;
      buf_.used[c] = 1;
      row_cut = true;
    }
    if (!row_cut && selected > 0 &&
        cutgen_clique_grow(ctx_, graph_, c, pass - 1, selected, buf_.neighbours, scratch_, state_,
                           x_, min_violation_, cut_count_, cut_limit_, buf_.used, buf_.used + n_,
                           t_.promising)) {
      result_ = 1;
      buf_.used[c] = 1;
    }
  }
  for (int p = 0; p < fill; ++p) state_[clique_column(buf_.neighbours[p], n_)] = 0;
}

int CliqueSeparator::run() {
  const long long n = n_, m = m_;
  const BbLpData &lp = ctx_->lpdata;
  if (!lp.row_matrix || !lp.col_matrix || lp.row_class.empty()) return 0;
  if (buf_.work_capacity < 3 * n + m || buf_.used_capacity < n + 2 * m ||
      buf_.row_sum_capacity < m || !buf_.neighbours || !buf_.coefs || !buf_.cols)
    return 0;
  exclusion_ = buf_.work;
  state_ = buf_.work + n_;
  row_list_ = state_ + n_;
  scratch_ = row_list_ + m_;
  if (depth_ == 0 && cutgen_clique_row_triples(ctx_, lower_, upper_, cut_count_, cut_limit_,
                                               min_violation_, x_, buf_) != 0) {
    result_ = 1;
  } else {
    std::fill(exclusion_, exclusion_ + n_, 0);
  }
  // When the search reads its conflicts for cuts but the presolve found no edge (no graph), the
  // set-packing rows alone give the conflicts: the row literals, the GUB-row cut and the
  // extension by rows need no edge (on a set-partitioning model the rows are all the conflicts
  // there are). Not by default: on air05 at 60 s the root's tableau cuts then took 14 s instead
  // of 0.6 s and the search fell from 5397 nodes to 24.
  const bool allowed = !ctx_->settings.is_submip || ctx_->settings.submip_mode >= 2;
  if (graph_ ? graph_->n != n_ : !ctx_->settings.conflict_graph_cuts) return result_;
  if (!allowed) return result_;
  std::fill(state_, state_ + n_, 0);
  std::fill(scratch_, scratch_ + n_, 0);
  std::fill(buf_.used, buf_.used + n_ + 2 * m_, 0);
  std::vector<int> order;
  candidate_order(&order);
  for (int pass = 1; pass <= 2; ++pass) {
    for (size_t q = 0; q < order.size(); ++q) {
      const int c = pass == 1 ? order[order.size() - 1 - q] : order[q];
      if (!is_binary(c) || buf_.used[c] != 0 || exclusion_[c] != 0) continue;
      if (pass == 1 ? !(x_[c] > t_.window) : !(x_[c] < 1 - t_.window)) continue;
      visit(c, pass);
    }
  }
  return result_;
}

}  // namespace

int cutgen_clique_cuts(MipBnbContext *ctx, const ConflictGraph *graph, const double *lower,
                       const double *upper, int *cut_count, int cut_limit, double min_violation,
                       const double *x, CutCandidate *best, const CliqueCutBuffers &buf) {
  CliqueSeparator separator(ctx, graph, lower, upper, cut_count, cut_limit, min_violation, x, best,
                            buf);
  return separator.run();
}

void cutgen_clique_row_literals(MipBnbContext *ctx, int cand, int polarity, int *state,
                                const int *used, int *neighbours, int *fill, double promising,
                                const double *x) {
  const int n = ctx->lpdata.col_count, s = polarity ? -1 : 1;
  clique_for_column(ctx, cand, [&](int r, double a_c) {
    if (r >= ctx->lpdata.row_count) return;
    const int f = cutgen_clique_row_factor(ctx, r, CliqueRowRule::kA);
    if (f == 0 || !clique_literal_in_row(f, a_c, s)) return;
    const bool odd_row =
        static_cast<unsigned char>(ctx->lpdata.row_class[r]) == kRowOddBinaryForcing;
    clique_for_row(ctx, r, [&](int k, double a) {
      if (k == cand || cutgen_clique_is_fixed(ctx, k) || state[k] != 0 || used[k] != 0) return;
      if (odd_row && std::fabs(a_c) == 1 && std::fabs(a) <= kGeneralRange) return;
      const int u = clique_node(k, f * a >= 0 ? 1 : -1, n);
      const int sign = clique_node_sign(u, n);
      state[k] = cutgen_clique_literal_value(u, n, x) > promising ? 2 * sign : sign;
      neighbours[(*fill)++] = u;
    });
  });
}

namespace {

// Step 1 of the GUB-row cut: the candidate's own rows can never be chosen.
void block_candidate_rows(MipBnbContext *ctx, int cand, int s, int *counters) {
  const int n = ctx->lpdata.col_count;
  clique_for_column(ctx, cand, [&](int r, double a) {
    if (r >= ctx->lpdata.row_count) return;
    const int f = cutgen_clique_row_factor(ctx, r, CliqueRowRule::kB);
    counters[r] = f != 0 && clique_literal_in_row(f, a, s) ? -1 : -2 * n;
  });
}

}  // namespace

int cutgen_clique_gub_row_cut(MipBnbContext *ctx, int *cut_count, int cut_limit,
                              double min_violation, const double *lower, const double *upper,
                              const double *x, int cand, int polarity, const int *neighbours,
                              int count, const int *state, int *used, int *counters, int *row_used,
                              int *row_list, int row_list_capacity, double *row_sums,
                              int row_sum_capacity, double promising) {
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  if (row_list_capacity < m || row_sum_capacity < m) return 0;
  const int s = polarity ? -1 : 1;
  const double v = cutgen_clique_literal_value(polarity ? cand + n : cand, n, x);
  block_candidate_rows(ctx, cand, s, counters);
  int listed = 0;
  for (int p = 0; p < count; ++p) {
    const int u = neighbours[p], k = clique_column(u, n);
    if (!(x[k] > promising && x[k] < 1 - promising)) continue;
    const double value = cutgen_clique_literal_value(u, n, x);
    clique_for_column(ctx, k, [&](int r, double a) {
      if (r >= m || counters[r] < 0 || row_used[r] != 0) return;
      const int f = cutgen_clique_row_factor(ctx, r, CliqueRowRule::kB);
      if (f == 0 || !clique_literal_in_row(f, a, clique_node_sign(u, n))) return;
      if (counters[r] == 0) {
        row_sums[r] = 0;
        row_list[listed++] = r;
      }
      row_sums[r] += value;
      ++counters[r];
    });
  }
  int chosen = -1;
  double top = std::max(kRowCutViolation, min_violation);
  for (int t = 0; t < listed; ++t) {
    const int r = row_list[t];
    if (counters[r] >= 2 && row_sums[r] + v - 1 > top) {
      chosen = r;
      top = row_sums[r] + v - 1;
    }
  }
  int added = 0;
  if (chosen >= 0) {
    const int f = cutgen_clique_row_factor(ctx, chosen, CliqueRowRule::kB);
    std::vector<int> nodes;
    bool placed = false;
    clique_for_row(ctx, chosen, [&](int k, double a) {
      if (!placed && k >= cand) {
        nodes.push_back(polarity ? cand + n : cand);
        placed = true;
      }
      if (k == cand || lower[k] != 0 || upper[k] != 1 || bnb_int_index(ctx, k) < 0) return;
      if (state[k] == 0 || clique_sign(state[k]) != clique_sign(f * a)) return;
      nodes.push_back(clique_node(k, f * a >= 0 ? 1 : -1, n));
    });
    if (!placed) nodes.push_back(polarity ? cand + n : cand);
    added = cutgen_clique_offer(ctx, static_cast<int>(nodes.size()), nodes.data(), x, min_violation,
                                0, 0, cut_count, cut_limit, "CLIQUE") == 1;
    if (added) {
      row_used[chosen] = 1;
      for (int u : nodes) used[clique_column(u, n)] = 1;
    }
  }
  for (int t = 0; t < listed; ++t) counters[row_list[t]] = 0;
  clique_for_column(ctx, cand, [&](int r, double) {
    if (r < m) counters[r] = 0;
  });
  return added;
}

int cutgen_clique_run(const MipView &view, SeparatorCall &call) {
  const SeparationCall &c = *call.pass;
  MipBnbContext *ctx = view.records;
  const int before = *c.round_cuts;
  call.clique_cuts = 0;
  if (cutgen_clique_cuts(ctx, bandb_cut_graph(ctx), c.ws->lower, c.ws->upper, c.round_cuts, *c.room,
                         c.sep_tol, c.x, c.bound_cands, c.scratch->clique) != 0) {
    c.stats->clique_cuts += *c.round_cuts - before;
    call.clique_cuts = *c.round_cuts - before;
  }
  return 0;
}
