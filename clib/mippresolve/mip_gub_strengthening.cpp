// The GUB implication sub-step of the GUB list pass.
#include "mippresolve/mip_gub_strengthening.h"

#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_clique_rows.h"
#include "mippresolve/mip_gub_row_extension.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_pass_loop.h"
#include "model/callback_dispatch.h"
#include "presolve/lp_presolve.h"

namespace {

constexpr int kProgressInterval = 100;
constexpr int kLiftingLimit = 10;        // knapsack rows lifted per column
constexpr int kExtraTargets = 100;       // GUB rows extended per column beyond j's spare slots
constexpr double kSignificantGap = 0.5;  // a knapsack row's gap that counts
constexpr int kAverageWorkLimit = 100;
constexpr int kAverageWorkColumns = 1000;

enum RowState : unsigned char {
  kRowUnread = 0,
  kRowHoldsTested = 1,  // a GUB row that holds the tested literal
  kRowPassed = 2,       // expanded at the second level, or a knapsack row of j
  kRowRead = 3,         // read at the third level
};

struct Lifting {
  int row;
  double slack;  // the right-hand side less the decided activity
};

// The implications of one tested literal.
struct Walk {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  const MipGubStrengtheningArgs &args;
  std::vector<signed char> value;  // per column: the implied value, -1 none
  std::vector<unsigned char> row_state;
  std::vector<int> implied;  // the implied columns, j not among them
  std::vector<int> touched_rows, true_rows, targets;
  std::vector<Lifting> liftings;
  std::vector<GubLiteral> lits;
  int j = -1, vj = 0;  // the tested column and the value of x_j that makes t true
  bool contradiction = false;
};

GubLiteral tested_literal(const Walk &w) {
  return {w.j, w.vj == 1 ? 1 : -1};
}

// Whether literal l is true when its column takes value x.
int literal_value(GubLiteral l, int x) {
  return l.sign > 0 ? x : 1 - x;
}

// The value of column c under the assumption, -1 when open.
int value_of(const Walk &w, int c) {
  return c == w.j ? w.vj : w.value[c];
}

bool eligible(const Walk &w, int i) {
  const BbLpData *lp = w.ctx->lp;
  return !mippresl_row_deleted(lp, i) &&
         (i >= w.args.first_new_row || mipgub_live_count(lp, i) <= w.args.max_old_row_size);
}

void touch(Walk *w, int i, RowState state) {
  if (w->row_state[i] == kRowUnread) w->touched_rows.push_back(i);
  w->row_state[i] = state;
}

// Literal l is false under the assumption.
void imply_false(Walk *w, GubLiteral l) {
  const int x = l.sign > 0 ? 0 : 1;
  const int known = value_of(*w, l.col);
  if (known < 0) {
    w->value[l.col] = static_cast<signed char>(x);
    w->implied.push_back(l.col);
  } else if (known != x) {
    w->contradiction = true;
  }
}

// Every literal of the packing row read into w->lits other than column `own`'s is false.
void imply_others_false(Walk *w, int own) {
  for (const GubLiteral &l : w->lits)
    if (l.col != own) imply_false(w, l);
}

bool is_knapsack_class(int c) {
  return c == kRowUnitBinary || c == kRowSetCovering || c == kRowSetCoveringReversed;
}

// Live entries of column j: rows not deleted, coefficient not zero.
template <typename Visit>
void for_rows_of(const Walk &w, int j, Visit visit) {
  const BbLpData *lp = w.ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->value[p] != 0.0 && !mippresl_row_deleted(lp, cw->index[p])) visit(cw->index[p]);
}

// The sign of column c's literal in w->lits, 0 when it is not there.
int sign_of(const Walk &w, int c) {
  for (const GubLiteral &l : w.lits)
    if (l.col == c) return l.sign;
  return 0;
}

// The literal of j that is true in most of its eligible GUB rows, as the value of x_j; -1 when
// neither literal lies in two of them.
int preferred_value(const Walk &w, int j) {
  const BbLpData *lp = w.ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  int up = 0, down = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] == 0.0 || !mipgub_is_gub_row(lp, i) || !eligible(w, i)) continue;
    (cw->value[p] * mipgub_row_orientation(lp, i) > 0 ? up : down) += 1;
  }
  if (up < 2 && down < 2) return -1;
  return up >= down ? 1 : 0;
}

// Level 1: the GUB rows that hold t; j's knapsack rows are passed over later.
void first_level(Walk *w) {
  for_rows_of(*w, w->j, [&](int i) {
    if (w->contradiction || !eligible(*w, i) || w->row_state[i] != kRowUnread) return;
    if (is_knapsack_class(w->ctx->lp->row_class[i])) {
      touch(w, i, kRowPassed);
      return;
    }
    if (!mipgub_row_literals(w->ctx, i, false, &w->lits)) return;
    if (literal_value({w->j, sign_of(*w, w->j)}, w->vj) != 1) return;
    touch(w, i, kRowHoldsTested);
    w->true_rows.push_back(i);
    imply_others_false(w, w->j);
  });
}

// Level 2: the GUB rows in which a flagged implied column's literal is true.
void second_level(Walk *w) {
  const std::vector<int> &flags = w->ctx->lp->col_flags;
  bool any = false;
  for (int c : w->implied) any = any || (flags[c] & kColGubBothLiterals);
  if (!any) return;
  for (size_t k = 0; k < w->implied.size() && !w->contradiction; ++k) {
    const int c = w->implied[k];
    if (!(flags[c] & kColGubBothLiterals)) continue;
    for_rows_of(*w, c, [&](int i) {
      if (w->contradiction || !eligible(*w, i) || w->row_state[i] == kRowPassed ||
          w->row_state[i] == kRowRead || !mipgub_row_literals(w->ctx, i, false, &w->lits))
        return;
      if (literal_value({c, sign_of(*w, c)}, w->value[c]) != 1) return;
      if (w->row_state[i] == kRowHoldsTested) {
        w->contradiction = true;
        return;
      }
      touch(w, i, kRowPassed);
      imply_others_false(w, c);
    });
  }
}

// A GUB row under the assumption.
void read_gub_row(Walk *w, int i) {
  if (!mipgub_row_literals(w->ctx, i, false, &w->lits)) return;
  int true_count = 0, open_count = 0;
  bool holds_j = false;
  GubLiteral open{-1, 0};
  for (const GubLiteral &l : w->lits) {
    holds_j = holds_j || l.col == w->j;
    const int x = value_of(*w, l.col);
    if (x < 0) {
      ++open_count;
      open = l;
    } else {
      true_count += literal_value(l, x);
    }
  }
  if (true_count >= 2) {
    w->contradiction = true;
    return;
  }
  if (true_count > 0) return;
  if (mipgub_row_is_equation(w->ctx->lp, i)) {
    if (open_count == 0) w->contradiction = true;
    ConflictGraph *g = w->ctx->graph;
    if (open_count == 1 && g && open.col < g->n)
      bnbgraph_add_edge(g, mipgub_literal_node(g, tested_literal(*w)),
                        mipgub_literal_node(g, {open.col, -open.sign}), 1,
                        6 * w->ctx->lp->col_count);
    return;
  }
  if (open_count == 0 && !holds_j) w->targets.push_back(i);
}

// A knapsack row without j whose columns are all decided: broken, or lifted by t.
void read_knapsack_row(Walk *w, int i) {
  const BbLpData *lp = w->ctx->lp;
  const int sense = lp->row_sense[i];
  if (sense == kSenseFree) return;
  const SparseMatrix *rw = lp->row_matrix;
  double activity = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int c = rw->index[p];
    if (rw->value[p] == 0.0 || w->ctx->col_status[c] < 0) continue;
    if (c == w->j || w->value[c] < 0) return;
    activity += rw->value[p] * w->value[c];
  }
  const double rhs = w->ctx->rhs[i];
  const bool broken = sense == kSenseEqual ? std::fabs(activity - rhs) > kSignificantGap
                                           : sense * (activity - rhs) > kSignificantGap;
  if (broken) {
    w->contradiction = true;
  } else if (sense != kSenseEqual && sense * (rhs - activity) > kSignificantGap &&
             static_cast<int>(w->liftings.size()) < kLiftingLimit) {
    w->liftings.push_back({i, rhs - activity});
  }
}

// Level 3: the rows of the implied columns. Returns the work it did.
long long third_level(Walk *w) {
  long long work = 0;
  const size_t count = w->implied.size();
  for (size_t k = 0; k < count && !w->contradiction; ++k) {
    const int c = w->implied[k];
    if (w->ctx->col_status[c] < 0) continue;
    work += w->ctx->col_status[w->j];
    for_rows_of(*w, c, [&](int i) {
      if (w->contradiction || !eligible(*w, i) || w->row_state[i] != kRowUnread) return;
      const int cls = w->ctx->lp->row_class[i];
      if (!mipgub_is_gub_class(cls) && !is_knapsack_class(cls)) return;
      touch(w, i, kRowRead);
      if (mipgub_is_gub_class(cls))
        read_gub_row(w, i);
      else
        read_knapsack_row(w, i);
    });
  }
  return work;
}

void reset(Walk *w) {
  for (int c : w->implied) w->value[c] = -1;
  for (int i : w->touched_rows) w->row_state[i] = kRowUnread;
  w->implied.clear();
  w->touched_rows.clear();
  w->true_rows.clear();
  w->targets.clear();
  w->liftings.clear();
  w->contradiction = false;
}

// Row i takes slack * t: coefficient slack for t = x_j, -slack with the right-hand side lowered
// by slack for t = 1 - x_j (before the insertion, which recomputes the row's residuals). The row
// is no unit row any more.
bool lift_row(Walk *w, const Lifting &l) {
  const double coef = w->vj == 1 ? l.slack : -l.slack;
  const double rhs = w->ctx->rhs[l.row];
  if (w->vj == 0) w->ctx->rhs[l.row] -= l.slack;
  if (!mipgub_insert_row_entries(w->ctx, w->counters, l.row, 1, &w->j, &coef)) {
    w->ctx->rhs[l.row] = rhs;
    return false;
  }
  w->ctx->lp->row_class[l.row] = kRowBinaryKnapsack;
  return true;
}

// The GUB rows whose literals t makes false, compared with t's own rows first, take t.
// Returns 0, 1 when something changed, or a final result.
int extend_targets(Walk *w) {
  const GubLiteral t = tested_literal(*w);
  const SparseMatrix *cw = w->ctx->lp->col_matrix;
  const int spare = cw->start[w->j + 1] - cw->start[w->j] - w->ctx->col_status[w->j];
  const size_t limit = static_cast<size_t>(spare + kExtraTargets);
  if (w->targets.size() > limit) w->targets.resize(limit);
  int outcome = kPassNoChange;
  std::vector<int> plain;
  for (int r : w->targets) {
    MipGubRowExtension ext;
    const int p =
        mipgub_prepare_row_extension(w->ctx, w->stack, w->counters, r, t, w->true_rows, &ext);
    if (p < 0 || p > 2) return p;
    if (p != kPassNoChange) outcome = kPassChanged;
    if (mippresl_row_deleted(w->ctx->lp, r) || w->ctx->col_status[w->j] < 0) continue;
    if (!ext.common.empty() &&
        mipgub_extend_gub_row(w->ctx, w->counters, r, t, ext) == kPassChanged) {
      outcome = kPassChanged;
      continue;
    }
    plain.push_back(w->vj == 1 ? r : ~r);
  }
  if (w->ctx->col_status[w->j] < 0) return outcome;
  if (!plain.empty() &&
      mipgub_add_column_to_clique_rows(w->ctx, w->counters, w->j, static_cast<int>(plain.size()),
                                       plain.data()))
    outcome = kPassChanged;
  return outcome;
}

// The reductions of column j's walk. Returns 0, 1, or a final result.
int apply(Walk *w) {
  if (w->contradiction) {
    if (!mipgub_fix_binary(w->ctx, w->stack, w->counters, w->j, 1 - w->vj, 1, kGubImpliedFixingTag))
      return kPassNoMemory;
    return kPassChanged;
  }
  const int r = extend_targets(w);
  if (r < 0 || r > 2) return r;
  int outcome = r;
  for (const Lifting &l : w->liftings) {
    if (w->ctx->col_status[w->j] < 0 || mippresl_row_deleted(w->ctx->lp, l.row)) break;
    if (lift_row(w, l)) outcome = kPassChanged;
  }
  return outcome;
}

// The walk of column j; *work receives its work and *idle whether it found nothing to do.
int walk_column(Walk *w, int j, long long *work, bool *idle) {
  *work = 0;
  *idle = true;
  const int vj = preferred_value(*w, j);
  if (vj < 0) return kPassNoChange;
  w->j = j;
  w->vj = vj;
  first_level(w);
  if (!w->contradiction) second_level(w);
  if (!w->contradiction && !w->implied.empty()) *work = third_level(w);
  *idle = !w->contradiction && w->targets.empty() && w->liftings.empty();
  const int r = *idle ? kPassNoChange : apply(w);
  reset(w);
  return r;
}

}  // namespace

int mipgub_strengthen_by_implications(MipPresolveContext *ctx, PresolveStack *stack,
                                      PresolveCounters *counters,
                                      const MipGubStrengtheningArgs &args) {
  Walk w{ctx, stack, counters, args, {}, {}, {}, {}, {}, {}, {}, {}};
  w.value.assign(ctx->lp->col_count, -1);
  w.row_state.assign(ctx->lp->row_count, kRowUnread);
  int outcome = kPassNoChange;
  long long total = 0, idle_work = 0, processed = 0;
  for (int e = args.count - 1; e >= 0; --e) {
    if (e % kProgressInterval == 0) {
      const int answer =
          callback_dispatch(counters->model, counters->start, args.time_limit, kLocMip, 0);
      if (answer < 0) return kPassStopped;
      if (answer > 0) return outcome;
    }
    const int j = args.columns[e];
    if (ctx->col_status[j] < 0) continue;
    long long work = 0;
    bool idle = true;
    const int r = walk_column(&w, j, &work, &idle);
    if (r < 0 || r > 2) return r;
    if (r != kPassNoChange) outcome = kPassChanged;
    total += work;
    if (idle) idle_work += work;
    if (args.work_limit > 0 && (idle_work > args.work_limit ||
                                (processed > kAverageWorkColumns &&
                                 total / processed > kAverageWorkLimit && !args.no_average_stop)))
      return outcome;
    ++processed;
  }
  return outcome;
}
