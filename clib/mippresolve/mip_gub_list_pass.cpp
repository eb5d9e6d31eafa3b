// The GUB list pass.
#include "mippresolve/mip_gub_list_pass.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_binary_rows.h"
#include "mippresolve/mip_clique_rows.h"
#include "mippresolve/mip_gub_dual_fixing.h"
#include "mippresolve/mip_gub_strengthening.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_pass_loop.h"
#include "mippresolve/mip_removal.h"
#include "model/callback_dispatch.h"
#include "presolve/lp_presolve.h"

namespace {

constexpr int kProgressInterval = 200;
// A class-2 row is tightened again while it changes, at most this many times.
constexpr int kTighteningRepeats = 20;
// The neighbours of a centre that its greedy clique looks at.
constexpr size_t kCandidateLimit = 200;

bool final_result(int r) {
  return r < 0 || r > 2;
}

// ---- Step 2: rows over binaries ------------------------------------------------------------

int tighten_rows(MipPresolveContext *ctx, PresolveStack *stack,
                 const MipPresolveTolerances *settings, PresolveCounters *counters) {
  const BbLpData *lp = ctx->lp;
  std::vector<int> list(lp->col_count), work(lp->col_count + lp->row_count + 1);
  int outcome = kPassNoChange;
  for (int i = 0; i < lp->row_count; ++i) {
    if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i)) continue;
    int r = kPassNoChange;
    if (lp->row_class[i] == kRowOddBinary) {
      r = mipgub_tighten_big_coefficient(ctx, i, stack, settings, counters);
    } else if (lp->row_class[i] == kRowBinaryKnapsack) {
      for (int k = 0; k < kTighteningRepeats && !mippresl_row_deleted(lp, i); ++k) {
        MipFixedColumns fixed{list.data(), 0};
        const int t = mipgub_tighten_binary_row(ctx, i, stack, settings, counters, &fixed,
                                                work.data(), static_cast<int>(work.size()));
        if (final_result(t)) return t;
        if (t == kPassNoChange) break;
        r = kPassChanged;
      }
    }
    if (final_result(r)) return r;
    if (r != kPassNoChange) outcome = kPassChanged;
  }
  return outcome;
}

// ---- Step 4: pair rows into cliques ---------------------------------------------------------

// A literal as a node: column j at 1 is j, at 0 is j + n.
struct PairRow {
  int row;
  int node[2];
};

struct PairPass {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  MipGubListState *state;
  double time_limit;
  int n;
  std::vector<PairRow> rows;
  std::vector<std::vector<int>> of_column;  // per column: its pair rows (indices into rows)
  std::vector<int> centres;  // the columns of two or more pair rows, once they were counted
  bool changed = false;
};

int column_of(const PairPass &s, int node) {
  return node < s.n ? node : node - s.n;
}

int complement(const PairPass &s, int node) {
  return node < s.n ? node + s.n : node - s.n;
}

bool pair_live(const PairPass &s, const PairRow &p) {
  const BbLpData *lp = s.ctx->lp;
  return mipgub_is_gub_row(lp, p.row) && mipgub_live_count(lp, p.row) == 2 &&
         mipgub_column_live(s.ctx, column_of(s, p.node[0])) &&
         mipgub_column_live(s.ctx, column_of(s, p.node[1]));
}

// The two literals of pair row i, or false when it is not a pair row over untried binaries.
bool read_pair(const PairPass &s, int i, PairRow *out) {
  const BbLpData *lp = s.ctx->lp;
  if (!mipgub_is_gub_row(lp, i) || mipgub_live_count(lp, i) != 2) return false;
  const SparseMatrix *rw = lp->row_matrix;
  const double sign = mipgub_row_orientation(lp, i);
  int k = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || !mipgub_column_live(s.ctx, j)) continue;
    if (k == 2 || s.state->centre_tried[j] || !mippresl_unit_binary(s.ctx, j)) return false;
    out->node[k++] = rw->value[p] * sign > 0 ? j : j + s.n;
  }
  out->row = i;
  return k == 2;
}

void collect_pairs(PairPass *s) {
  const BbLpData *lp = s->ctx->lp;
  s->of_column.assign(s->n, {});
  for (int i = 0; i < lp->row_count; ++i) {
    PairRow p;
    if (!read_pair(*s, i, &p)) continue;
    const int idx = static_cast<int>(s->rows.size());
    s->rows.push_back(p);
    s->of_column[column_of(*s, p.node[0])].push_back(idx);
    s->of_column[column_of(*s, p.node[1])].push_back(idx);
  }
}

// The node of pair row p that is not a literal of column j.
int other_node(const PairPass &s, const PairRow &p, int j) {
  return column_of(s, p.node[0]) == j ? p.node[1] : p.node[0];
}

int own_node(const PairPass &s, const PairRow &p, int j) {
  return column_of(s, p.node[0]) == j ? p.node[0] : p.node[1];
}

int fix_node_false(PairPass *s, int node, int tag) {
  const int j = column_of(*s, node);
  if (!mipgub_column_live(s->ctx, j)) return kPassNoChange;
  if (!mipgub_fix_binary(s->ctx, s->stack, s->counters, j, node < s->n ? 0 : 1, 1, tag))
    return kPassNoMemory;
  s->changed = true;
  return kPassNoChange;
}

int delete_row(PairPass *s, int i) {
  s->changed = true;
  return mippresl_delete_row(i, s->ctx, s->counters, 0, 0, nullptr, nullptr, nullptr, 0);
}

// Two pair rows over the same two columns, with j's and o's literals in each. 0 or final.
int compare_pair(PairPass *s, const PairRow &a, const PairRow &b, int j) {
  const BbLpData *lp = s->ctx->lp;
  const bool same_j = own_node(*s, a, j) == own_node(*s, b, j);
  const bool same_o = other_node(*s, a, j) == other_node(*s, b, j);
  if (same_j && same_o) {
    if (lp->row_sense[b.row] == kSenseEqual) mipgub_make_equation(s->ctx, a.row);
    return delete_row(s, b.row);
  }
  if (same_o) return fix_node_false(s, other_node(*s, a, j), kPairRowFixingTag);
  if (same_j) return fix_node_false(s, own_node(*s, a, j), kPairRowFixingTag);
  // l_j + l_o <= 1 and their complements <= 1: exactly one of the two.
  mipgub_make_equation(s->ctx, a.row);
  return delete_row(s, b.row);
}

// The pair rows of column j compared by partner column.
int compare_column_pairs(PairPass *s, int j) {
  std::map<int, int> first_with;  // partner column -> pair row
  for (int idx : s->of_column[j]) {
    if (!mipgub_column_live(s->ctx, j)) return kPassNoChange;
    const PairRow &p = s->rows[idx];
    if (!pair_live(*s, p)) continue;
    const int o = column_of(*s, other_node(*s, p, j));
    auto it = first_with.find(o);
    if (it == first_with.end() || !pair_live(*s, s->rows[it->second])) {
      first_with[o] = idx;
      continue;
    }
    const int r = compare_pair(s, s->rows[it->second], p, j);
    if (final_result(r)) return r;
  }
  return kPassNoChange;
}

// The neighbour literals of j's literal `centre` through live pair rows, with the rows; false
// when j's pair rows hold both of its literals or fewer than two neighbours.
bool centre_neighbours(const PairPass &s, int j, int *centre, std::vector<int> *nodes,
                       std::vector<int> *rows) {
  nodes->clear();
  rows->clear();
  *centre = -1;
  for (int idx : s.of_column[j]) {
    const PairRow &p = s.rows[idx];
    if (!pair_live(s, p)) continue;
    const int own = own_node(s, p, j);
    if (*centre >= 0 && own != *centre) return false;
    *centre = own;
    nodes->push_back(other_node(s, p, j));
    rows->push_back(p.row);
  }
  return nodes->size() >= 2;
}

using Adjacency = std::map<std::pair<int, int>, std::vector<int>>;  // node pair -> pair rows

// Built once a call: a pair row that is no longer one is passed over where it is read.
Adjacency adjacency_of(const PairPass &s) {
  Adjacency adj;
  for (const PairRow &p : s.rows) {
    if (!pair_live(s, p)) continue;
    adj[{std::min(p.node[0], p.node[1]), std::max(p.node[0], p.node[1])}].push_back(p.row);
  }
  return adj;
}

bool still_pair_row(const PairPass &s, int i) {
  return mipgub_is_gub_row(s.ctx->lp, i) && mipgub_live_count(s.ctx->lp, i) == 2;
}

// The live pair rows of two literals.
std::vector<int> rows_between(const PairPass &s, const Adjacency &adj, int u, int v) {
  std::vector<int> out;
  auto it = adj.find({std::min(u, v), std::max(u, v)});
  if (it == adj.end()) return out;
  for (int i : it->second)
    if (still_pair_row(s, i)) out.push_back(i);
  return out;
}

bool adjacent(const PairPass &s, const Adjacency &adj, int u, int v) {
  return !rows_between(s, adj, u, v).empty();
}

// A greedy clique of the neighbours: the candidate adjacent to most other candidates first, the
// candidates not adjacent to it dropped.
std::vector<int> greedy_clique(const PairPass &s, const Adjacency &adj,
                               std::vector<int> candidates) {
  if (candidates.size() > kCandidateLimit) candidates.resize(kCandidateLimit);
  std::vector<int> clique;
  while (!candidates.empty()) {
    size_t best = 0;
    int best_degree = -1;
    for (size_t a = 0; a < candidates.size(); ++a) {
      int degree = 0;
      for (size_t b = 0; b < candidates.size(); ++b)
        degree += a != b && adjacent(s, adj, candidates[a], candidates[b]);
      if (degree > best_degree) best_degree = degree, best = a;
    }
    const int taken = candidates[best];
    clique.push_back(taken);
    std::vector<int> rest;
    for (int c : candidates)
      if (c != taken && adjacent(s, adj, c, taken)) rest.push_back(c);
    candidates.swap(rest);
  }
  return clique;
}

// The pair rows between members of the clique.
std::vector<int> rows_inside(const PairPass &s, const Adjacency &adj,
                             const std::vector<int> &members) {
  std::vector<int> out;
  for (size_t a = 0; a < members.size(); ++a) {
    for (size_t b = a + 1; b < members.size(); ++b) {
      const std::vector<int> rows = rows_between(s, adj, members[a], members[b]);
      out.insert(out.end(), rows.begin(), rows.end());
    }
  }
  return out;
}

// The two literals of pair row i, in ascending order.
std::pair<int, int> nodes_of_row(const PairPass &s, int i) {
  for (const PairRow &p : s.rows)
    if (p.row == i) return {std::min(p.node[0], p.node[1]), std::max(p.node[0], p.node[1])};
  return {-1, -1};
}

// A clique holding equation pair rows: at most one member can be true and each equation needs
// one of its two, so the members outside the equations go to 0; two different equations leave
// only their common literal, which goes to 1, and without one the model is infeasible. The
// other pair rows inside the clique go. 0 or a final result.
int clique_with_equations(PairPass *s, const std::vector<int> &members,
                          const std::vector<int> &inside, const std::vector<int> &equations) {
  std::vector<std::pair<int, int>> pairs;
  for (int e : equations) pairs.push_back(nodes_of_row(*s, e));
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  std::vector<int> keep;
  for (int node : members) {
    bool in_all = true;
    for (const auto &q : pairs) in_all = in_all && (q.first == node || q.second == node);
    if (in_all) keep.push_back(node);
  }
  if (keep.empty()) return kPassInfeasible;
  for (int node : members) {
    if (std::find(keep.begin(), keep.end(), node) != keep.end()) continue;
    const int r = fix_node_false(s, node, kPairCliqueFixingTag);
    if (final_result(r)) return r;
  }
  if (pairs.size() > 1) {
    const int r = fix_node_false(s, complement(*s, keep[0]), kPairCliqueFixingTag);
    if (final_result(r)) return r;
  }
  for (int i : inside) {
    if (mippresl_row_deleted(s->ctx->lp, i) || i == equations[0]) continue;
    const int r = delete_row(s, i);
    if (final_result(r)) return r;
  }
  return kPassNoChange;
}

// The clique becomes one row: j's pair row to the first member takes the other members'
// literals, the other pair rows inside it go. 1 when written, 0 when the room was short, or a
// final result.
int write_clique(PairPass *s, int host, const std::vector<int> &members,
                 const std::vector<int> &inside) {
  std::vector<int> literals;
  for (size_t k = 2; k < members.size(); ++k)
    literals.push_back(members[k] < s->n ? members[k] : ~(members[k] - s->n));
  if (!mipgub_extend_clique_row(s->ctx, host, nullptr, literals.data(),
                                static_cast<int>(literals.size()), s->counters, nullptr))
    return kPassNoChange;
  s->changed = true;
  for (int i : inside) {
    if (i == host || mippresl_row_deleted(s->ctx->lp, i)) continue;
    const int r = delete_row(s, i);
    if (final_result(r)) return r;
  }
  return kPassChanged;
}

// Centre j until it gives no more cliques; then it is not tried again. Returns 0, 1 when a clique
// was found, or a final result.
int merge_centre(PairPass *s, const Adjacency &adj, int j) {
  int found = kPassNoChange;
  for (;;) {
    int centre = -1;
    std::vector<int> nodes, rows;
    if (!mipgub_column_live(s->ctx, j) || !centre_neighbours(*s, j, &centre, &nodes, &rows)) break;
    std::vector<int> members = greedy_clique(*s, adj, nodes);
    if (members.size() < 2) break;
    members.insert(members.begin(), centre);
    const std::vector<int> inside = rows_inside(*s, adj, members);
    std::vector<int> equations;
    for (int i : inside)
      if (s->ctx->lp->row_sense[i] == kSenseEqual) equations.push_back(i);
    if (!equations.empty()) {
      const int r = clique_with_equations(s, members, inside, equations);
      if (final_result(r)) return r;
      found = kPassChanged;
      continue;
    }
    const int host = rows_between(*s, adj, centre, members[1]).front();
    const int r = write_clique(s, host, members, inside);
    if (final_result(r)) return r;
    if (r == kPassNoChange) break;
    found = kPassChanged;
  }
  s->state->centre_tried[j] = 1;
  return found;
}

// The columns of at least two pair rows, by ascending count.
std::vector<int> centre_order(const PairPass &s) {
  std::vector<std::pair<int, int>> keyed;
  for (int j = 0; j < s.n; ++j) {
    int live = 0;
    for (int idx : s.of_column[j]) live += pair_live(s, s.rows[idx]);
    if (live >= 2) keyed.push_back({live, j});
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<int> out;
  for (auto [count, j] : keyed) out.push_back(j);
  return out;
}

int pair_cliques(PairPass *s) {
  collect_pairs(s);
  if (s->rows.size() < 3) return kPassNoChange;
  std::vector<int> order = centre_order(*s);
  s->centres = order;
  if (order.size() < 2) {
    s->state->pair_merge_enabled = 0;
    return kPassNoChange;
  }
  for (int j : order) {
    const int r = compare_column_pairs(s, j);
    if (final_result(r)) return r;
  }
  order = centre_order(*s);
  const Adjacency adj = adjacency_of(*s);
  bool any_clique = false;
  for (size_t k = 0; k < order.size(); ++k) {
    if (k % kProgressInterval == 0) {
      const int answer =
          callback_dispatch(s->counters->model, s->counters->start, s->time_limit, kLocMip, 0);
      if (answer < 0) return kPassStopped;
      if (answer > 0) break;
    }
    const int r = merge_centre(s, adj, order[k]);
    if (final_result(r)) return r;
    any_clique = any_clique || r == kPassChanged;
  }
  if (!any_clique) s->state->pair_merge_enabled = 0;
  return kPassNoChange;
}

// ---- Steps 4 and 5: the GUB implication sub-step ------------------------------------------

// GUB rows of at most this many literals are short: step 5 runs when there are enough of them.
constexpr int kShortGubRow = 10;
constexpr int kShortGubRowsWanted = 10;
// The binaries of many rows that step 5 also walks, without a limit on the rows' length.
constexpr int kManyRows = 50;
constexpr int kManyGubRows = 24;
constexpr int kLongGubRow = 3;
constexpr int kOldRowSize = 100;
constexpr int kWorkPerNonzero = 10;

// The columns by descending weight, ties by ascending column, so that the sub-step, which takes
// its list from the end, starts from the lightest.
std::vector<int> heaviest_first(std::vector<std::pair<int, int>> weighted) {
  std::stable_sort(weighted.begin(), weighted.end(),
                   [](const auto &a, const auto &b) { return a.second > b.second; });
  std::vector<int> out;
  for (const auto &[j, weight] : weighted) out.push_back(j);
  return out;
}

// The live GUB rows of column j, each counted by `weigh`.
template <typename Weigh>
int gub_row_weight(const MipPresolveContext *ctx, int j, Weigh weigh) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  int weight = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->value[p] != 0.0 && mipgub_is_gub_row(lp, cw->index[p])) weight += weigh(cw->index[p]);
  return weight;
}

int strengthen(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
               const MipGubListState &state, double time_limit, const std::vector<int> &columns,
               int max_old_row_size, long long work_limit) {
  if (columns.size() < 2) return kPassNoChange;
  MipGubStrengtheningArgs args;
  args.count = static_cast<int>(columns.size());
  args.columns = columns.data();
  args.max_old_row_size = max_old_row_size;
  args.first_new_row = ctx->lp->row_count;
  args.work_limit = work_limit;
  args.no_average_stop = state.no_average_stop;
  args.time_limit = time_limit;
  return mipgub_strengthen_by_implications(ctx, stack, counters, args);
}

// The centres of step 4 weighed by the live literals of their GUB rows.
int strengthen_centres(PairPass *s) {
  std::vector<std::pair<int, int>> weighted;
  for (int j : s->centres) {
    if (!mipgub_column_live(s->ctx, j)) continue;
    const BbLpData *lp = s->ctx->lp;
    weighted.push_back(
        {j, gub_row_weight(s->ctx, j, [&](int i) { return mipgub_live_count(lp, i); })});
  }
  const int r = strengthen(s->ctx, s->stack, s->counters, *s->state, s->time_limit,
                           heaviest_first(weighted), kOldRowSize, -1);
  if (r == kPassChanged) s->changed = true;
  return r;
}

// Step 4; *collected tells whether it met three pair rows or more.
int merge_pair_rows(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                    MipGubListState *state, double time_limit, bool *changed, bool *collected) {
  PairPass s{ctx, stack, counters, state, time_limit, ctx->lp->col_count, {}, {}, {}};
  int r = pair_cliques(&s);
  *collected = s.rows.size() >= 3;
  if (!final_result(r) && s.centres.size() >= 2) r = strengthen_centres(&s);
  *changed = s.changed;
  return r;
}

// The columns of the live GUB rows of 2 to 10 literals, by their number of such rows.
std::vector<int> short_row_columns(const MipPresolveContext *ctx) {
  const BbLpData *lp = ctx->lp;
  std::vector<int> count(lp->col_count, 0), order;
  const SparseMatrix *rw = lp->row_matrix;
  for (int i = 0; i < lp->row_count; ++i) {
    const int len = mipgub_live_count(lp, i);
    if (!mipgub_is_gub_row(lp, i) || len < 2 || len > kShortGubRow) continue;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
      const int j = rw->index[p];
      if (rw->value[p] == 0.0 || !mipgub_column_live(ctx, j)) continue;
      if (count[j]++ == 0) order.push_back(j);
    }
  }
  std::sort(order.begin(), order.end());
  std::vector<std::pair<int, int>> weighted;
  for (int j : order) weighted.push_back({j, count[j]});
  return heaviest_first(weighted);
}

// The binaries of more than 50 rows in more than 24 GUB rows of more than three literals.
std::vector<int> crowded_binaries(const MipPresolveContext *ctx) {
  const BbLpData *lp = ctx->lp;
  std::vector<std::pair<int, int>> weighted;
  for (int j = 0; j < lp->col_count; ++j) {
    if (ctx->col_status[j] <= kManyRows || !mippresl_unit_binary(ctx, j)) continue;
    const int gubs =
        gub_row_weight(ctx, j, [&](int i) { return mipgub_live_count(lp, i) > kLongGubRow; });
    if (gubs > kManyGubRows) weighted.push_back({j, gubs});
  }
  return heaviest_first(weighted);
}

int count_short_gub_rows(const BbLpData *lp) {
  int count = 0;
  for (int i = 0; i < lp->row_count; ++i)
    count += mipgub_is_gub_row(lp, i) && mipgub_live_count(lp, i) <= kShortGubRow;
  return count;
}

// Step 5. Returns 0, 1, or a final result.
int extension_lists(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                    MipGubListState *state, double time_limit) {
  state->extension_state = 0;
  const long long limit = static_cast<long long>(kWorkPerNonzero) * counters->nnz;
  int outcome = kPassNoChange;
  if (count_short_gub_rows(ctx->lp) >= kShortGubRowsWanted) {
    const int r = strengthen(ctx, stack, counters, *state, time_limit, short_row_columns(ctx),
                             kOldRowSize, limit);
    if (final_result(r)) return r;
    if (r != kPassNoChange) outcome = kPassChanged;
  }
  const int r = strengthen(ctx, stack, counters, *state, time_limit, crowded_binaries(ctx),
                           ctx->lp->row_count, limit);
  if (final_result(r)) return r;
  if (r != kPassNoChange) outcome = kPassChanged;
  if (outcome != kPassNoChange) state->extension_state = -1;
  return outcome;
}

}  // namespace

int mipgub_gub_list_pass(MipPresolveContext *ctx, PresolveStack *stack,
                         const MipPresolveTolerances *settings, PresolveCounters *counters,
                         MipGubListState *state, double time_limit) {
  const int n = ctx->lp->col_count;
  if (static_cast<int>(state->centre_tried.size()) < n) state->centre_tried.resize(n, 0);
  bool changed = false;
  int r = mipgub_dominated_gub_literals(ctx, stack, settings, counters);
  if (final_result(r)) return r;
  changed = changed || r != kPassNoChange;
  r = tighten_rows(ctx, stack, settings, counters);
  if (final_result(r)) return r;
  changed = changed || r != kPassNoChange;
  std::vector<int> row_marks(ctx->lp->row_count, 0);
  r = mipgub_dual_fixing_rounds(ctx, stack, settings, counters, state->gub_implication_edges,
                                row_marks.data());
  if (final_result(r)) return r;
  changed = changed || r != kPassNoChange;
  bool collected = false;
  if (state->pair_merge_enabled) {
    bool merged = false;
    r = merge_pair_rows(ctx, stack, counters, state, time_limit, &merged, &collected);
    if (final_result(r)) return r;
    changed = changed || merged;
  }
  if (state->extension_state < 0) state->extension_state = 1;
  if (!collected && state->extension_state >= 1) {
    r = extension_lists(ctx, stack, counters, state, time_limit);
    if (final_result(r)) return r;
    changed = changed || r != kPassNoChange;
  }
  state->gub_implication_edges = 0;
  return changed ? kPassChanged : kPassNoChange;
}
