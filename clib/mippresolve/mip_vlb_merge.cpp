// The merging of a continuous column's variable lower bounds (mippresolve/mip_vlb_merge.h).
#include "mippresolve/mip_vlb_merge.h"

#include <algorithm>
#include <cmath>

#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_vub_aggregation.h"

namespace {

constexpr double kCountSlack = 1e-9;     // a literal count this close below a whole number is it
constexpr double kUnitSpread = 1e-9;     // relative spread of the coefficients of a unit row
constexpr double kStrengthenGap = 1e-5;  // bounds this close to lb(P) are not rewritten
constexpr double kBaseFloor = 0.1;       // a smaller lb(P) is no base of the folded row
constexpr double kSmallestStep = 1e-8;   // the folded row needs its first step at least this
constexpr double kStepSpread = 1e-6;     // largest step times this above a small first: no fold
constexpr double kNearStep = 1e-5;       // a chain needs its ratios at least this far apart

struct Merge {
  MipPresolveContext *ctx;
  PresolveCounters *counters;
  const MipPresolveTolerances &tol;
  int P;
  std::vector<MipVlbRecord> &rec;
  std::vector<uint8_t> &done;
  MipVlbMergeWork &work;
};

// Row i over the records' literals: sum alpha_k l_k + F = beta (or <= / >=), F the terms of the
// other columns, with the least and greatest value they can take.
struct LiteralRow {
  std::vector<std::pair<int, double>> lits;  // record position, alpha
  double beta = 0;
  int foreign = 0;
  double f_lo = 0, f_up = 0;
  bool lo_finite = true, up_finite = true;
};

LiteralRow literal_row(const Merge &m, int i) {
  const MipPresolveContext *ctx = m.ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  LiteralRow out;
  out.beta = ctx->rhs[i];
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    const double v = rw->value[p];
    if (v == 0.0 || ctx->col_status[k] < 0) continue;
    const int pos = m.work.record_of[k] - 1;
    if (pos >= 0) {
      // v y = v - v (1 - y) for a complemented literal.
      const bool comp = m.rec[pos].complemented;
      out.lits.push_back({pos, comp ? -v : v});
      if (comp) out.beta -= v;
      continue;
    }
    ++out.foreign;
    const BbColumnBounds cb = mippresl_column_bounds(ctx, k);
    const bool low_finite = v > 0 ? cb.lo_finite : cb.up_finite;
    const bool high_finite = v > 0 ? cb.up_finite : cb.lo_finite;
    out.lo_finite = out.lo_finite && low_finite;
    out.up_finite = out.up_finite && high_finite;
    if (low_finite) out.f_lo += v * (v > 0 ? cb.lo : cb.up);
    if (high_finite) out.f_up += v * (v > 0 ? cb.up : cb.lo);
  }
  return out;
}

// The row read as o (sum alpha l + F) <= o beta and divided by the common |alpha|: the literals
// of positive and of negative sign and the right-hand side less the least value of o F.
struct UnitForm {
  std::vector<int> pos, neg;
  double beta = 0;
};

bool unit_form(const LiteralRow &row, int o, UnitForm *out) {
  if (row.lits.empty() || !(o > 0 ? row.lo_finite : row.up_finite)) return false;
  const double c = std::fabs(row.lits.front().second);
  for (const auto &[k, alpha] : row.lits) {
    if (std::fabs(std::fabs(alpha) - c) > kUnitSpread * c) return false;
    (o * alpha > 0 ? out->pos : out->neg).push_back(k);
  }
  const double least = o > 0 ? row.f_lo : -row.f_up;
  out->beta = (o * row.beta - least) / c;
  return true;
}

// The k-th smallest ratio of the records `list` (k from 1).
double kth_ratio(const Merge &m, const std::vector<int> &list, int k) {
  std::vector<double> r;
  for (int pos : list) r.push_back(m.rec[pos].ratio);
  std::nth_element(r.begin(), r.begin() + (k - 1), r.end());
  return r[static_cast<size_t>(k - 1)];
}

// How many of `count` literals the form needs at 1 when `needed` is the sum they must reach;
// 0 when none or more than there are.
int literals_needed(double needed, size_t count) {
  if (!(needed > kCountSlack) || needed > static_cast<double>(count) + 1) return 0;
  const int k = static_cast<int>(std::ceil(needed - kCountSlack));
  return k <= static_cast<int>(count) ? k : 0;
}

void drop_bound_row(const Merge &m, int pos) {
  mippresl_delete_row(m.rec[pos].row, m.ctx, m.counters, 0, 0, nullptr, nullptr, nullptr, 0);
  m.rec[pos].row = -1;
}

// Adds alpha l of record `pos` to a row as a coefficient of its binary, moving the constant of a
// complemented literal into *rhs.
double literal_coefficient(const Merge &m, int pos, double alpha, double *rhs) {
  if (!m.rec[pos].complemented) return alpha;
  *rhs -= alpha;
  return -alpha;
}

// Rewrites the bound row of record `pos` as P >= l + (r - l) lit, keeping P's coefficient b and
// the row's sense: b P - b (r - l) lit (sense) b l.
void strengthen(const Merge &m, int pos, double l) {
  MipPresolveContext *ctx = m.ctx;
  const MipVlbRecord &r = m.rec[pos];
  const SparseMatrix *rw = ctx->lp->row_matrix;
  double b = 0;
  for (int p = rw->start[r.row]; p < rw->start[r.row + 1]; ++p)
    if (rw->index[p] == m.P) b = rw->value[p];
  double rhs = b * l;
  const double coef = literal_coefficient(m, pos, -b * (r.ratio - l), &rhs);
  if (std::fabs(coef) < m.tol.zero_tol) return;
  mippre_set_row_entry(ctx->lp, r.row, r.col, coef);
  ctx->rhs[r.row] = rhs;
  bblpdata_mark_stale(ctx->lp, r.row);
}

// At least one literal of the row is 1 whenever `k` of `lits` are: lb(P) rises to the k-th
// smallest of their ratios, the bounds it covers lose their rows and the others are rewritten
// from the new bound.
bool raise_lower_bound(const Merge &m, const std::vector<int> &lits, int k) {
  MipPresolveContext *ctx = m.ctx;
  const double l = kth_ratio(m, lits, k);
  bool changed = false, raised = false;
  if (l > ctx->lower[m.P] + m.tol.feas_tol && l <= ctx->upper[m.P]) {
    mippresl_set_lower(ctx, m.P, l);
    changed = raised = true;
  }
  const double lb = ctx->lower[m.P];
  for (size_t pos = 0; pos < m.rec.size(); ++pos) {
    if (m.rec[pos].row < 0) continue;
    if (m.rec[pos].ratio <= lb + m.tol.zero_tol) {
      drop_bound_row(m, static_cast<int>(pos));
      changed = true;
    } else if (raised && m.rec[pos].ratio > lb + kStrengthenGap) {
      strengthen(m, static_cast<int>(pos), lb);
    }
  }
  return changed;
}

// A positive literal at 1 forces k of the negative ones to 1, and so P up to the k-th smallest of
// their ratios: the positive bounds below that say nothing more. The negative ones keep their
// rows from then on.
bool drop_implied_bounds(const Merge &m, const UnitForm &form, int k) {
  const double h = kth_ratio(m, form.neg, k);
  bool dropped = false;
  for (int pos : form.pos) {
    if (m.rec[pos].row < 0 || m.work.pinned[pos] || m.rec[pos].ratio > h + m.tol.zero_tol) continue;
    drop_bound_row(m, pos);
    dropped = true;
  }
  if (dropped)
    for (int pos : form.neg) m.work.pinned[pos] = 1;
  return dropped;
}

// The covers and implications that row i read as o (...) <= o beta gives.
bool use_orientation(const Merge &m, const LiteralRow &row, int o) {
  UnitForm form;
  if (!unit_form(row, o, &form)) return false;
  if (form.pos.empty()) {
    const int k = literals_needed(-form.beta, form.neg.size());
    return k > 0 && raise_lower_bound(m, form.neg, k);
  }
  if (form.neg.empty()) return false;
  const int k = literals_needed(1 - form.beta, form.neg.size());
  return k > 0 && drop_implied_bounds(m, form, k);
}

// The records of an equation that says exactly one of their literals is 1, in record order; empty
// when it says anything else.
std::vector<int> exactly_one(const Merge &m, int i, const LiteralRow &row) {
  std::vector<int> lits;
  if (m.ctx->lp->row_sense[i] != kSenseEqual || row.foreign > 0) return lits;
  UnitForm form;
  const int o = row.lits.front().second > 0 ? 1 : -1;
  if (!unit_form(row, o, &form) || !form.neg.empty() || std::fabs(form.beta - 1) > m.tol.feas_tol)
    return lits;
  lits = form.pos;
  std::sort(lits.begin(), lits.end());
  return lits;
}

// Points the column-wise slot of column j in row `from` to row `to` with value v.
void move_slot(const Merge &m, int j, int from, int to, double v) {
  SparseMatrix *cw = m.ctx->lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    if (lmatrix_plain_index(cw->index[p]) != from) continue;
    cw->index[p] = to;
    cw->value[p] = v;
    ++m.ctx->col_status[j];
    ++m.counters->nnz;
    return;
  }
}

void finish_row(const Merge &m, int i, int sense, double rhs, char row_class) {
  BbLpData *lp = m.ctx->lp;
  lp->row_sense[i] = sense;
  m.ctx->rhs[i] = rhs;
  lp->row_class[i] = row_class;
  bblpdata_mark_stale(lp, i);
  m.done[i] = 1;
  m.work.rewritten = true;
}

// Exactly one literal of `lits` is 1: their bounds fold into the row of the first that still has
// one, -P / scale + sum (r - base) / scale l <= -base / scale.
bool fold_exactly_one(const Merge &m, const std::vector<int> &lits) {
  MipPresolveContext *ctx = m.ctx;
  std::vector<int> alive;
  for (int pos : lits)
    if (m.rec[pos].row >= 0) alive.push_back(pos);
  if (alive.size() < 2) return false;
  const double base = ctx->lower[m.P] >= kBaseFloor ? ctx->lower[m.P] : 0;
  const double emin = m.rec[alive.front()].ratio - base, emax = m.rec[alive.back()].ratio - base;
  if (emin < kSmallestStep || (emax * kStepSpread > emin && emin < 1)) return false;
  const double scale = std::min(emin, 1.0);
  const int r0 = m.rec[alive.front()].row;
  double rhs = -base / scale;
  for (size_t q = 1; q < alive.size(); ++q) {
    const int pos = alive[q];
    const int row = m.rec[pos].row;
    const double coef = literal_coefficient(m, pos, (m.rec[pos].ratio - base) / scale, &rhs);
    drop_bound_row(m, pos);
    move_slot(m, m.rec[pos].col, row, r0, coef);
  }
  const int first = alive.front();
  const double coef = literal_coefficient(m, first, emin / scale, &rhs);
  mippre_set_row_entry(ctx->lp, r0, m.P, -1 / scale);
  mippre_set_row_entry(ctx->lp, r0, m.rec[first].col, coef);
  finish_row(m, r0, kSenseLess, rhs, kRowMixed);
  return true;
}

// The rows of the records' binaries other than the bound rows, each once.
void collect_rows(const Merge &m) {
  const BbLpData *lp = m.ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  m.work.rows.clear();
  for (const MipVlbRecord &r : m.rec) {
    for (int p = cw->start[r.col]; p < cw->start[r.col + 1]; ++p) {
      const int i = lmatrix_plain_index(cw->index[p]);
      if (cw->value[p] == 0.0 || i == r.row || m.work.row_seen[i] || m.done[i] ||
          mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i))
        continue;
      m.work.row_seen[i] = 1;
      m.work.rows.push_back(i);
    }
  }
}

// The row steps over the collected rows; an exactly-one equation folds the bounds and ends them.
bool use_rows(const Merge &m) {
  bool changed = false;
  for (int i : m.work.rows) {
    if (mippresl_row_deleted(m.ctx->lp, i) || m.done[i]) continue;
    const LiteralRow row = literal_row(m, i);
    const int sense = m.ctx->lp->row_sense[i];
    if (sense == kSenseLess || sense == kSenseEqual)
      changed = use_orientation(m, row, 1) || changed;
    if (sense == kSenseGreater || sense == kSenseEqual)
      changed = use_orientation(m, row, -1) || changed;
    const std::vector<int> one = exactly_one(m, i, row);
    if (!one.empty() && fold_exactly_one(m, one)) return true;
  }
  return changed;
}

// A binary whose literal at 1 only costs its bound row: every other row of it is an inequality
// the literal relaxes, and its cost does not rise with the literal.
bool only_bounded(const Merge &m, const MipVlbRecord &r) {
  const MipPresolveContext *ctx = m.ctx;
  const BbLpData *lp = ctx->lp;
  if (r.row < 0 || m.done[r.row] || mippresl_column_nonlinear(lp, r.col)) return false;
  const double sign = r.complemented ? -1 : 1;
  if (sign * lp->obj_sense * ctx->costs[r.col] > m.tol.zero_tol) return false;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[r.col]; p < cw->start[r.col + 1]; ++p) {
    const int i = lmatrix_plain_index(cw->index[p]);
    if (cw->value[p] == 0.0 || i == r.row || mippresl_row_deleted(lp, i)) continue;
    const int s = lp->row_sense[i];
    if (m.done[i] || mippresl_row_excluded(lp, i) || (s != kSenseLess && s != kSenseGreater))
      return false;
    if (sign * s * cw->value[p] >= 0) return false;
  }
  return true;
}

bool free_slot(const MipPresolveContext *ctx, int p) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  return cw->value[p] == 0.0 || mippresl_row_deleted(ctx->lp, lmatrix_plain_index(cw->index[p]));
}

int free_slots(const MipPresolveContext *ctx, int j) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  int n = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) n += free_slot(ctx, p);
  return n;
}

// Writes (row i, value v) into a free slot of column j.
void add_entry(const Merge &m, int j, int i, double v) {
  SparseMatrix *cw = m.ctx->lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    if (!free_slot(m.ctx, p)) continue;
    cw->index[p] = i;
    cw->value[p] = v;
    ++m.ctx->col_status[j];
    ++m.counters->nnz;
    return;
  }
}

void remove_P(const Merge &m, int i) {
  mippre_set_row_entry(m.ctx->lp, i, m.P, 0.0);
  --m.ctx->col_status[m.P];
  --m.counters->nnz;
}

// Groups of equal ratio (their first the representative) over the selected records.
struct Groups {
  std::vector<int> reps;
  std::vector<std::vector<int>> members;
  int near = 0;
};

Groups group_ratios(const Merge &m, const std::vector<int> &selected) {
  Groups g;
  for (int pos : selected) {
    if (!g.reps.empty() && m.rec[pos].ratio - m.rec[g.reps.back()].ratio <= m.tol.zero_tol) {
      g.members.back().push_back(pos);
      continue;
    }
    if (!g.reps.empty() && m.rec[pos].ratio - m.rec[g.reps.back()].ratio < kNearStep) ++g.near;
    g.reps.push_back(pos);
    g.members.emplace_back();
  }
  return g;
}

// The free slots each binary needs: one per member of its group, and along the chain one for
// the first and the last representative and two for each between.
std::vector<int> slots_needed(const Groups &g, bool chain) {
  std::vector<int> need(g.reps.size(), 0);
  for (size_t q = 0; q < g.reps.size(); ++q) {
    need[q] = static_cast<int>(g.members[q].size());
    if (chain) need[q] += q == 0 || q + 1 == g.reps.size() ? 1 : 2;
  }
  return need;
}

// Asks for the slots the columns lack; true when none lacks any.
bool room_for(const Merge &m, const Groups &g, const std::vector<int> &need) {
  MipPresolveContext *ctx = m.ctx;
  bool enough = true;
  for (size_t q = 0; q < g.reps.size(); ++q) {
    const int j = m.rec[g.reps[q]].col;
    const int missing = need[q] - free_slots(ctx, j);
    if (missing <= 0) continue;
    enough = false;
    if (!ctx->col_requests) continue;
    ctx->col_requests[j] += missing;
    ctx->space_pending += missing;
  }
  return enough;
}

// A member's bound row becomes l_member = l_rep.
void tie_member(const Merge &m, int member, int rep) {
  const int i = m.rec[member].row;
  double rhs = 0;
  remove_P(m, i);
  mippre_set_row_entry(m.ctx->lp, i, m.rec[member].col, literal_coefficient(m, member, 1, &rhs));
  add_entry(m, m.rec[rep].col, i, literal_coefficient(m, rep, -1, &rhs));
  finish_row(m, i, kSenseEqual, rhs, kRowSetPacking);
}

// The representatives' bound rows become P - r1 l1 - sum (rk - r(k-1)) lk >= 0 (the first one)
// and lk - l(k-1) <= 0.
void build_chain(const Merge &m, const std::vector<int> &reps) {
  const int first = reps.front(), r1 = m.rec[first].row;
  double rhs1 = 0;
  mippre_set_row_entry(m.ctx->lp, r1, m.P, 1.0);
  mippre_set_row_entry(m.ctx->lp, r1, m.rec[first].col,
                       literal_coefficient(m, first, -m.rec[first].ratio, &rhs1));
  for (size_t q = 1; q < reps.size(); ++q) {
    const int pos = reps[q], prev = reps[q - 1], i = m.rec[pos].row;
    const double step = m.rec[pos].ratio - m.rec[prev].ratio;
    add_entry(m, m.rec[pos].col, r1, literal_coefficient(m, pos, -step, &rhs1));
    double rhs = 0;
    remove_P(m, i);
    mippre_set_row_entry(m.ctx->lp, i, m.rec[pos].col, literal_coefficient(m, pos, 1, &rhs));
    add_entry(m, m.rec[prev].col, i, literal_coefficient(m, prev, -1, &rhs));
    finish_row(m, i, kSenseLess, rhs, kRowSetPacking);
  }
  finish_row(m, r1, kSenseGreater, rhs1, kRowMixed);
}

// Ties the selected binaries of equal ratio and chains the others, when their columns have room.
bool chain_selected(const Merge &m) {
  std::vector<int> selected;
  for (size_t pos = 0; pos < m.rec.size(); ++pos)
    if (only_bounded(m, m.rec[pos])) selected.push_back(static_cast<int>(pos));
  if (selected.size() < 2) return false;
  const Groups g = group_ratios(m, selected);
  const bool chain = g.reps.size() >= 2 && g.near == 0;
  bool members = false;
  for (const auto &list : g.members) members = members || !list.empty();
  if (!chain && !members) return false;
  if (!room_for(m, g, slots_needed(g, chain))) return false;
  for (size_t q = 0; q < g.reps.size(); ++q)
    for (int member : g.members[q]) tie_member(m, member, g.reps[q]);
  if (chain) build_chain(m, g.reps);
  return true;
}

bool by_ratio(const MipVlbRecord &a, const MipVlbRecord &b) {
  if (a.ratio != b.ratio) return a.ratio < b.ratio;
  return a.col < b.col;
}

}  // namespace

void mippre_vlb_merge_begin(const MipPresolveContext *ctx, MipVlbMergeWork *work) {
  work->record_of.assign(static_cast<size_t>(ctx->lp->col_count), 0);
  work->row_seen.assign(static_cast<size_t>(ctx->lp->row_count), 0);
  work->rewritten = false;
}

int mippre_merge_variable_lower_bounds(MipPresolveContext *ctx, PresolveCounters *counters,
                                       const MipPresolveTolerances &tol, int P,
                                       std::vector<MipVlbRecord> *records,
                                       std::vector<uint8_t> *row_done, MipVlbMergeWork *work) {
  if (records->size() < 2) return 0;
  std::sort(records->begin(), records->end(), by_ratio);
  work->pinned.assign(records->size(), 0);
  for (size_t pos = 0; pos < records->size(); ++pos)
    work->record_of[(*records)[pos].col] = static_cast<int>(pos) + 1;
  const Merge m{ctx, counters, tol, P, *records, *row_done, *work};
  collect_rows(m);
  const bool changed = use_rows(m) || chain_selected(m);
  for (const MipVlbRecord &r : *records) work->record_of[r.col] = 0;
  for (int i : work->rows) work->row_seen[i] = 0;
  return changed ? 1 : 0;
}
