// The clique separators' shared conventions and the greedy growth of one clique around a
// candidate literal: partners in order of value, their common neighbours, a clique grown from
// them with at most three misses in a row, the extension of a clique by set-packing rows, and a
// fall-back pair or triple when nothing grows.
#include "mip/cuts/clique_growth.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/cuts/add_cut.h"
#include "mip/cuts/clique_rows.h"
#include "mipdata/conflict_graph.h"
#include "model/solver_model.h"

namespace {

// Pair extension by rows: candidate and partner each at most this, together at least this.
constexpr double kPairExtension = 0.6;
// Growth stops after this many consecutive misses.
constexpr int kMaxMisses = 3;
// A row extension with fewer common candidates per chosen row than this takes them all.
constexpr int kWideExtension = 100;
// Class-6 rows: a coefficient above this in magnitude is the odd binary's.
constexpr double kOddCoefficient = 1.5;

int n_of(const MipBnbContext *ctx) {
  return ctx->lpdata.col_count;
}

// The class-6 pair test of rule A: both entries unit coefficients, so no conflict.
bool is_unit_pair(const MipBnbContext *ctx, int r, double a_own, double a_other) {
  return static_cast<unsigned char>(ctx->lpdata.row_class[r]) == kRowOddBinaryForcing &&
         std::fabs(a_own) == 1 && std::fabs(a_other) <= kOddCoefficient;
}

// The fall-back clique of a growth: a violated pair or triple kept by score.
struct FallBack {
  int size = 0;
  int nodes[3] = {};
  double score = 0;

  void offer(double s, int k, const int *members) {
    if (size != 0 && s <= score) return;
    size = k;
    score = s;
    std::copy(members, members + k, nodes);
  }
};

// The state of literal node u with magnitude m.
int signed_state(int u, int n, int m) {
  return clique_node_sign(u, n) * m;
}

class Growth {
 public:
  Growth(MipBnbContext *ctx, const ConflictGraph *graph, int *scratch, int *state, const double *x,
         double min_violation, int *cut_count, int cut_limit, int *used, int *row_used)
      : ctx_(ctx),
        graph_(graph),
        n_(n_of(ctx)),
        scratch_(scratch),
        state_(state),
        x_(x),
        min_violation_(min_violation),
        cut_count_(cut_count),
        cut_limit_(cut_limit),
        used_(used),
        row_used_(row_used) {}

  int run(int cand, int polarity, int selected, int *neighbours, double promising);

 private:
  int keep_distinct(int selected, int *neighbours);
  int pick_partner(int w, int count, int *neighbours) const;
  int grow_from(int cand_node, int partner_node, int best, const int *list, int count);
  int extend_check_add(int k);
  int check_add(int k);
  double value(int u) const { return cutgen_clique_literal_value(u, n_, x_); }

  MipBnbContext *ctx_;
  const ConflictGraph *graph_;
  int n_;
  int *scratch_, *state_;
  const double *x_;
  double min_violation_;
  int *cut_count_;
  int cut_limit_;
  int *used_, *row_used_;
  int members_[kCliqueListCap];
  int list_[kCliqueListCap];
  int found_[kCliqueListCap];
};

// Keeps the first literal of each column among the first min(selected, n), in order.
int Growth::keep_distinct(int selected, int *neighbours) {
  const int count = std::min(selected, n_);
  int kept = 0;
  for (int p = 0; p < count; ++p) {
    const int j = clique_column(neighbours[p], n_);
    if (scratch_[j]) continue;
    scratch_[j] = 1;
    neighbours[kept++] = neighbours[p];
  }
  for (int p = 0; p < kept; ++p) scratch_[clique_column(neighbours[p], n_)] = 0;
  return kept;
}

// The position (from w on) of the unvisited promising literal of largest value, -1 none.
int Growth::pick_partner(int w, int count, int *neighbours) const {
  int pick = -1;
  double best = 0;
  for (int p = w; p < count; ++p) {
    const int j = clique_column(neighbours[p], n_);
    if (used_[j] != 0 || std::abs(state_[j]) != 2) continue;
    const double v = value(neighbours[p]);
    if (pick < 0 || v > best) {
      pick = p;
      best = v;
    }
  }
  return pick;
}

// Marks the columns of the k members used and adds their clique when it is violated.
int Growth::check_add(int k) {
  for (int t = 0; t < k; ++t) used_[clique_column(members_[t], n_)] = 1;
  return cutgen_clique_offer(ctx_, k, members_, x_, min_violation_, 1, 1, cut_count_, cut_limit_,
                             "CLIQUE") == 1;
}

// The same after extending the members by rows.
int Growth::extend_check_add(int k) {
  cutgen_clique_extend_by_rows(ctx_, &k, members_, scratch_, row_used_, x_);
  return check_add(k);
}

// Grows the clique {candidate, partner, best} over the common neighbours; 1 when it was added.
int Growth::grow_from(int cand_node, int partner_node, int best, const int *list, int count) {
  std::copy(list, list + count, list_);
  int k = 3;
  members_[0] = cand_node;
  members_[1] = partner_node;
  members_[2] = best;
  for (int t = 0; t < 3; ++t)
    state_[clique_column(members_[t], n_)] = signed_state(members_[t], n_, 4);
  const int cand = clique_column(cand_node, n_);
  int misses = 0;
  for (int pos = 0; pos < count && misses < kMaxMisses && k < kCliqueListCap; ++pos) {
    int pick = -1;
    double top = 0;
    for (int p = pos; p < count; ++p) {
      const int j = clique_column(list_[p], n_);
      const double v = value(list_[p]);
      if (std::abs(state_[j]) == 3 && v > top) {
        pick = p;
        top = v;
      }
    }
    if (pick < 0) break;
    std::swap(list_[pos], list_[pick]);
    const int t = list_[pos];
    if (cutgen_clique_count_adjacent(ctx_, graph_, t, cand, t < n_ ? 0 : 1, state_, k, found_) ==
        k - 1) {
      state_[clique_column(t, n_)] = signed_state(t, n_, k + 2);
      members_[k++] = t;
      misses = 0;
    } else {
      ++misses;
    }
  }
  for (int p = 0; p < count; ++p)
    state_[clique_column(list_[p], n_)] = signed_state(list_[p], n_, 2);
  const int added = extend_check_add(k);
  state_[clique_column(partner_node, n_)] = 0;
  state_[cand] = 0;
  return added;
}

int Growth::run(int cand, int polarity, int selected, int *neighbours, double promising) {
  const int cand_node = polarity ? cand + n_ : cand;
  const double v = value(cand_node);
  const double target = 1 + min_violation_;
  const int count = keep_distinct(selected, neighbours);
  FallBack fall_back;
  int extension_added = 0;
  for (int w = 0; w < count; ++w) {
    const int pick = pick_partner(w, count, neighbours);
    if (pick < 0) break;
    std::swap(neighbours[w], neighbours[pick]);
    const int partner_node = neighbours[w];
    const int partner = clique_column(partner_node, n_);
    const double J = value(partner_node);
    int best = -1, common = 0;
    cutgen_clique_common_neighbours(ctx_, graph_, partner, cand, partner_node < n_ ? 0 : 1, x_,
                                    state_, used_, &best, list_, &common, promising);
    if (common == 0) {
      state_[partner] = 0;
      const int pair[2] = {cand_node, partner_node};
      if (v + J >= target) {
        fall_back.offer(v + J - 1, 2, pair);
      } else if (v <= kPairExtension && J <= kPairExtension && v + J >= kPairExtension) {
        int k = 2;
        std::copy(pair, pair + 2, members_);
        if (cutgen_clique_extend_by_rows(ctx_, &k, members_, scratch_, row_used_, x_) && k > 2)
          extension_added |= check_add(k);
      }
    } else if (common == 1) {
      state_[partner] = 0;
      state_[clique_column(best, n_)] = signed_state(best, n_, 2);
      const int triple[3] = {cand_node, partner_node, best};
      const double u = value(best);
      if (v + J + u >= target) fall_back.offer(v + J + u - 1, 3, triple);
    } else {
      if (grow_from(cand_node, partner_node, best, list_, common)) return 1;
      if (extension_added) return 1;
    }
  }
  if (extension_added) return 1;
  if (fall_back.size == 0) return 0;
  std::copy(fall_back.nodes, fall_back.nodes + fall_back.size, members_);
  return extend_check_add(fall_back.size);
}

}  // namespace

int cutgen_clique_row_factor(const MipBnbContext *ctx, int r, CliqueRowRule rule) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.row_class.empty()) return 0;
  const int cls = static_cast<unsigned char>(lp.row_class[r]);
  const int negative_sense = lp.row_sense[r] < 0 ? -1 : 1;
  if (cls == kRowSetPackingReversed) return -1;
  if (cls == kRowSetPacking) return rule == CliqueRowRule::kB ? 1 : negative_sense;
  if (cls == kRowOddBinaryForcing && rule != CliqueRowRule::kB) return negative_sense;
  return 0;
}

bool cutgen_clique_is_binary(const MipBnbContext *ctx, int j) {
  return bnb_int_index(ctx, j) >= 0 && ctx->model->lower[j] == 0 && ctx->model->upper[j] == 1;
}

bool cutgen_clique_is_fixed(const MipBnbContext *ctx, int j) {
  return ctx->model->lower[j] == ctx->model->upper[j];
}

int cutgen_clique_offer(MipBnbContext *ctx, int k, const int *nodes, const double *x,
                        double min_violation, int check, int flag, int *cut_count, int cut_limit,
                        const char *tag) {
  const int n = n_of(ctx);
  std::vector<int> cols(k);
  std::vector<double> coefs(k);
  double rhs = 1, lhs = 0;
  for (int t = 0; t < k; ++t) {
    cols[t] = clique_column(nodes[t], n);
    coefs[t] = clique_node_sign(nodes[t], n);
    if (coefs[t] < 0) rhs -= 1;
    lhs += coefs[t] * x[cols[t]];
  }
  if (check && !(lhs - rhs > min_violation)) return 0;
  if (flag)
    for (int j : cols) ctx->lpdata.col_flags[j] |= kColCliqueMember;
  return divbandb_add_cut(ctx, cut_limit, 1, ctx->settings.zero_tol, rhs, k, cols.data(),
                          coefs.data(), cut_count, 0, nullptr, 0, tag);
}

int cutgen_clique_grow(MipBnbContext *ctx, const ConflictGraph *graph, int cand, int polarity,
                       int selected, int *neighbours, int *scratch, int *state, const double *x,
                       double min_violation, int *cut_count, int cut_limit, int *used,
                       int *row_used, double promising) {
  Growth growth(ctx, graph, scratch, state, x, min_violation, cut_count, cut_limit, used, row_used);
  return growth.run(cand, polarity, selected, neighbours, promising);
}

namespace {

// Appends literal node u to the common neighbours when it qualifies.
struct CommonList {
  const MipBnbContext *ctx;
  int n, cand;
  const double *x;
  int *state;
  const int *used;
  int *list, *best, count = 0;

  bool full() const { return count >= kCliqueListCap; }
  void consider(int u) {
    const int k = clique_column(u, n);
    if (k == cand || used[k] != 0 || state[k] != signed_state(u, n, 2) || full()) return;
    state[k] = signed_state(u, n, 3);
    list[count++] = u;
    const double v = cutgen_clique_literal_value(u, n, x);
    if (*best < 0 || v > cutgen_clique_literal_value(*best, n, x)) *best = u;
  }
};

}  // namespace

int cutgen_clique_common_neighbours(MipBnbContext *ctx, const ConflictGraph *graph, int partner,
                                    int cand, int polarity, const double *x, int *state,
                                    const int *used, int *best, int *list, int *count,
                                    double promising) {
  const int n = n_of(ctx);
  const int partner_node = polarity ? partner + n : partner;
  const int s = polarity ? -1 : 1;
  state[partner] = 3 * s;
  *best = -1;
  CommonList common{ctx, n, cand, x, state, used, list, best};
  if (graph)
    for (int e = graph->head[partner_node]; e >= 0 && !common.full(); e = graph->next[e])
      common.consider(graph->target[e]);
  if (cutgen_clique_literal_value(partner_node, n, x) <= 1 - std::min(100 * promising, 0.01)) {
    clique_for_column(ctx, partner, [&](int r, double a_p) {
      const int f =
          r < ctx->lpdata.row_count ? cutgen_clique_row_factor(ctx, r, CliqueRowRule::kA) : 0;
      if (f == 0 || !clique_literal_in_row(f, a_p, s)) return;
      clique_for_row(ctx, r, [&](int k, double a) {
        if (k == partner || cutgen_clique_is_fixed(ctx, k) || is_unit_pair(ctx, r, a_p, a)) return;
        common.consider(clique_node(k, f * a >= 0 ? 1 : -1, n));
      });
    });
  }
  *count = common.count;
  return common.count;
}

int cutgen_clique_count_adjacent(MipBnbContext *ctx, const ConflictGraph *graph, int t, int cand,
                                 int polarity, int *state, int k, int *found) {
  const int n = n_of(ctx);
  const int want = k - 1;
  int hits = 0;
  auto count = [&](int u) {
    const int j = clique_column(u, n);
    if (hits >= want || j == cand || state[j] != signed_state(u, n, k + 1)) return;
    state[j] += clique_node_sign(u, n);
    found[hits++] = j;
  };
  if (graph)
    for (int e = graph->head[t]; e >= 0 && hits < want; e = graph->next[e]) count(graph->target[e]);
  const int tc = clique_column(t, n), s = polarity ? -1 : 1;
  if (hits < want) {
    clique_for_column(ctx, tc, [&](int r, double a_t) {
      const int f =
          r < ctx->lpdata.row_count ? cutgen_clique_row_factor(ctx, r, CliqueRowRule::kC) : 0;
      if (f == 0 || !clique_literal_in_row(f, a_t, s) || hits >= want) return;
      if (static_cast<unsigned char>(ctx->lpdata.row_class[r]) == kRowOddBinaryForcing &&
          std::fabs(a_t) <= kOddCoefficient)
        return;
      clique_for_row(ctx, r, [&](int j, double a) {
        if (j != tc && !cutgen_clique_is_fixed(ctx, j))
          count(clique_node(j, f * a >= 0 ? 1 : -1, n));
      });
    });
  }
  if (hits > 0 && hits < want)
    for (int p = 0; p < hits; ++p) state[found[p]] -= clique_sign(state[found[p]]);
  return hits;
}

namespace {

// The row extension of one clique: the rows through its members, the levels of the columns met.
class RowExtension {
 public:
  RowExtension(MipBnbContext *ctx, int k, int *nodes, int *level, int *stamps, const double *x)
      : ctx_(ctx), n_(n_of(ctx)), k_(k), nodes_(nodes), level_(level), stamps_(stamps), x_(x) {}

  int run();
  int size() const { return k_; }

 private:
  bool stamp_rows();
  int member_factor(int i, int r, double a) const;
  void count_levels(const int *rows, bool chosen);
  int choose_rows();
  int join_common(int e);
  void clear();

  MipBnbContext *ctx_;
  int n_, k_;
  int *nodes_, *level_, *stamps_;
  const double *x_;
  int remembered_[kCliqueListCap];
  int remembered_count_ = 0;
  int chosen_[kCliqueListCap];
};

// The rule-B factor of row r when member i's literal occurs in it, else 0.
int RowExtension::member_factor(int i, int r, double a) const {
  if (r >= ctx_->lpdata.row_count || stamps_[r] == 0) return 0;
  const int f = cutgen_clique_row_factor(ctx_, r, CliqueRowRule::kB);
  return f != 0 && clique_literal_in_row(f, a, clique_node_sign(nodes_[i], n_)) ? f : 0;
}

// Step 1: stamps the rule-B rows of every member; false when a member has none.
bool RowExtension::stamp_rows() {
  for (int i = 0; i < k_; ++i) {
    const int j = clique_column(nodes_[i], n_);
    const int s = clique_node_sign(nodes_[i], n_);
    bool examined = false;
    clique_for_column(ctx_, j, [&](int r, double a) {
      if (remembered_count_ >= kCliqueListCap || r >= ctx_->lpdata.row_count) return;
      const int f = cutgen_clique_row_factor(ctx_, r, CliqueRowRule::kB);
      if (f == 0 || !clique_literal_in_row(f, a, s)) return;
      examined = true;
      if (stamps_[r] == 0) {
        stamps_[r] = j + 1;
        remembered_[remembered_count_++] = r;
      } else if (stamps_[r] > 0) {
        stamps_[r] = -stamps_[r];
      }
    });
    if (!examined) return false;
  }
  return true;
}

// Raises the level of the free columns met in member i's rows (all of them, or chosen row i)
// when their level magnitude is i: a column at level magnitude k after the last member lies,
// with one polarity, in a row with every member.
void RowExtension::count_levels(const int *rows, bool chosen) {
  for (int i = 0; i < k_; ++i) {
    const int j = clique_column(nodes_[i], n_);
    clique_for_column(ctx_, j, [&](int r, double a) {
      if (chosen && r != rows[i]) return;
      const int f = member_factor(i, r, a);
      if (f == 0) return;
      clique_for_row(ctx_, r, [&](int c, double b) {
        if (std::abs(level_[c]) >= k_ + 1 || std::abs(level_[c]) != i) return;
        if (!cutgen_clique_is_binary(ctx_, c)) return;
        level_[c] += f * b > 0 ? 1 : -1;
      });
    });
  }
}

// Step 3: per member the row holding the most columns of full level; the smallest such count.
int RowExtension::choose_rows() {
  int e = -1;
  for (int i = 0; i < k_; ++i) {
    const int j = clique_column(nodes_[i], n_);
    int pick = -1, most = 0;
    clique_for_column(ctx_, j, [&](int r, double a) {
      const int f = member_factor(i, r, a);
      if (f == 0) return;
      int held = 0;
      clique_for_row(ctx_, r, [&](int c, double b) {
        if (std::abs(level_[c]) == k_ && clique_sign(level_[c]) == clique_sign(f * b)) ++held;
      });
      if (held > most) {
        pick = r;
        most = held;
      }
    });
    if (pick < 0) return -1;
    chosen_[i] = pick;
    e = e < 0 ? most : std::min(e, most);
  }
  return e;
}

// Step 4: recounts over the chosen rows and takes the columns in all of them.
int RowExtension::join_common(int e) {
  for (int i = 0; i < k_; ++i)
    clique_for_row(ctx_, chosen_[i], [&](int c, double) {
      if (std::abs(level_[c]) != k_ + 1) level_[c] = 0;
    });
  count_levels(chosen_, true);
  const int k0 = k_;
  int joined = 0;
  clique_for_row(ctx_, chosen_[k0 - 1], [&](int c, double) {
    if (std::abs(level_[c]) != k0 || k_ >= kCliqueListCap) return;
    const int u = clique_node(c, level_[c], n_);
    if (e >= kWideExtension && !(cutgen_clique_literal_value(u, n_, x_) > 0)) return;
    level_[c] = 0;
    nodes_[k_++] = u;
    joined = 1;
  });
  return joined;
}

// Every level back to 0 and every stamp of step 1 removed.
void RowExtension::clear() {
  for (int t = 0; t < remembered_count_; ++t) {
    clique_for_row(ctx_, remembered_[t], [&](int c, double) { level_[c] = 0; });
    stamps_[remembered_[t]] = 0;
  }
  for (int i = 0; i < k_; ++i) level_[clique_column(nodes_[i], n_)] = 0;
}

int RowExtension::run() {
  int joined = 0;
  if (stamp_rows()) {
    for (int i = 0; i < k_; ++i)
      level_[clique_column(nodes_[i], n_)] = clique_node_sign(nodes_[i], n_) * (k_ + 1);
    count_levels(nullptr, false);
    const int e = choose_rows();
    if (e > 0) joined = join_common(e);
  }
  clear();
  return joined;
}

}  // namespace

int cutgen_clique_extend_by_rows(MipBnbContext *ctx, int *k, int *nodes, int *level,
                                 int *row_stamps, const double *x) {
  for (int i = 0; i < *k; ++i)
    if (clique_column_length(ctx, clique_column(nodes[i], n_of(ctx))) == 0) return 0;
  RowExtension extension(ctx, *k, nodes, level, row_stamps, x);
  const int joined = extension.run();
  *k = extension.size();
  return joined;
}
