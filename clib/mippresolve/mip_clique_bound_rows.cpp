// Aggregated bound rows against the cliques of the clique pass.
#include "mippresolve/mip_clique_bound_rows.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

constexpr double kBigCoefficient = 1.5;

double coefficient_tolerance(const MipPresolveContext *ctx) {
  return std::max(1e-9, ctx->tolerances ? ctx->tolerances->zero_tol : 0.0);
}

bool free_unit_binary(const MipPresolveContext *ctx, int j) {
  return mippresl_unit_binary(ctx, j) && ctx->lower[j] == 0.0 && ctx->upper[j] == 1.0;
}

// A term of an aggregated bound row: its column, its coefficient in the row's orientation.
struct BoundTerm {
  int col;
  double c;
};

// An aggregated bound row read as it stands: orientation h (-1 for a >= row), the big binary's
// term, the unit terms in stored order, and the complemented right-hand side Z (h rhs less the
// fixed columns' share, plus the magnitude of every negative free coefficient).
struct AggregatedRow {
  int h = 1;
  bool equation = false;
  BoundTerm y{-1, 0.0};
  std::vector<BoundTerm> units;
  double z = 0;
  double w() const { return std::fabs(y.c); }
};

// Reads row k as  sum_units L_j + w L_y <= Z (= for an equation) with Z = w <= the number of
// units: its free entries are binaries, all of magnitude 1 but the one of y above 1.5. The row
// class is not trusted, as other steps change rows after the classification.
bool read_aggregated_row(const MipPresolveContext *ctx, int k, AggregatedRow *out) {
  const BbLpData *lp = ctx->lp;
  if (mippresl_row_deleted(lp, k) || mippresl_row_excluded(lp, k)) return false;
  if (lp->row_sense[k] == kSenseFree) return false;
  const SparseMatrix *rw = lp->row_matrix;
  AggregatedRow r;
  r.h = lp->row_sense[k] == kSenseGreater ? -1 : 1;
  r.equation = lp->row_sense[k] == kSenseEqual;
  double rhs = r.h * ctx->rhs[k], negative = 0;
  for (int p = rw->start[k]; p < rw->start[k + 1]; ++p) {
    const int j = rw->index[p];
    const double c = r.h * rw->value[p];
    if (c == 0.0 || ctx->col_status[j] < 0) continue;
    if (ctx->lower[j] == ctx->upper[j]) {
      rhs -= c * ctx->lower[j];
      continue;
    }
    if (!free_unit_binary(ctx, j)) return false;
    if (c < 0) negative -= c;
    if (std::fabs(c) > kBigCoefficient) {
      if (r.y.col >= 0) return false;
      r.y = {j, c};
    } else if (std::fabs(c) == 1.0) {
      r.units.push_back({j, c});
    } else {
      return false;
    }
  }
  if (r.y.col < 0 || r.units.empty()) return false;
  r.z = rhs + negative;
  const double tol = coefficient_tolerance(ctx);
  if (std::fabs(r.z - r.w()) > tol || r.w() > static_cast<double>(r.units.size()) + tol)
    return false;
  *out = r;
  return true;
}

int sign_of(double v) {
  return v > 0 ? 1 : -1;
}

// The unit of the two-literal clique in `slot` of aggregated bound row k: its turn in the run of
// k's cliques counts k's units; the unit must still list the slot.
int pair_unit(const CliqueIndex &index, const AggregatedRow &r, int slot) {
  int first = slot;
  while (first > 0 && index.entries[first - 1] == index.entries[slot]) --first;
  const size_t turn = static_cast<size_t>(slot - first);
  if (turn >= r.units.size()) return -1;
  const int j = r.units[turn].col;
  const int *begin = index.col_slots.data() + index.col_start[j];
  const int *end = index.col_slots.data() + index.col_start[j + 1];
  return std::find(begin, end, slot) != end ? j : -1;
}

// ---- The confrontation of one row with one clique ------------------------------------------

struct Confrontation {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  CliqueIndex *index;
  CliqueBoundRowWork *work;
  int k;
  AggregatedRow row;
};

// How the marked members of a clique agree with the row: a member agrees when its literal in
// the clique is the one that uses up the row's room.
struct Agreement {
  int y_agrees = 0, y_opposes = 0;
  int agree = 0, oppose = 0;
  int last_agreeing = -1;
};

// The row's coefficient (oriented) of a marked column: mark is 1 + unit position, or -1 for y.
double row_coefficient(const Confrontation &s, int j) {
  const int m = s.work->mark[j];
  return m < 0 ? s.row.y.c : s.row.units[static_cast<size_t>(m - 1)].c;
}

bool marked_free(const Confrontation &s, int j) {
  return s.work->mark[j] != 0 && s.ctx->col_status[j] >= 0 && s.ctx->lower[j] != s.ctx->upper[j];
}

Agreement agreement(const Confrontation &s, const std::vector<GubLiteral> &members) {
  Agreement a;
  for (const GubLiteral &l : members) {
    if (!marked_free(s, l.col)) continue;
    const bool agrees = l.sign == sign_of(row_coefficient(s, l.col));
    if (l.col == s.row.y.col) {
      (agrees ? a.y_agrees : a.y_opposes) = 1;
    } else if (agrees) {
      ++a.agree;
      a.last_agreeing = l.col;
    } else {
      ++a.oppose;
    }
  }
  return a;
}

// Sets the row literal of column j (the one that uses up room) to `value` and lists the column.
int set_row_literal(Confrontation *s, int j, int value) {
  const GubLiteral l{j, sign_of(row_coefficient(*s, j))};
  const int r =
      mipgub_fix_literal(s->ctx, s->stack, s->counters, l, value, 1, kAggregatedRowFixingTag);
  if (r == kPassChanged) s->work->fixed.push_back(j);
  return r;
}

int set_literal_false(Confrontation *s, GubLiteral l) {
  const int r = mipgub_fix_literal(s->ctx, s->stack, s->counters, l, 0, 1, kAggregatedRowFixingTag);
  if (r == kPassChanged) s->work->fixed.push_back(l.col);
  return r;
}

bool final_fix(int r) {
  return r < 0 || r == kPassNoMemory;
}

// Every member of the clique outside the row, y aside, has its clique literal false.
int clear_outside_members(Confrontation *s, const std::vector<GubLiteral> &members, int *fixed) {
  for (const GubLiteral &l : members) {
    if (l.col == s->row.y.col || s->work->mark[l.col] != 0) continue;
    const int r = set_literal_false(s, l);
    if (final_fix(r)) return r;
    if (r == kPassChanged) *fixed = 1;
  }
  return kPassNoChange;
}

int delete_row(Confrontation *s, int process) {
  CliqueBoundRowWork &w = *s->work;
  int count = 0;
  const int d =
      mippresl_delete_row(s->k, s->ctx, s->counters, process, static_cast<int>(w.row_work.size()),
                          w.row_work.data(), &count, w.queue.data(), 0);
  for (int t = 0; t < count; ++t) w.fixed.push_back(w.queue[static_cast<size_t>(t)]);
  return d < 0 || d > 2 ? d : kPassChanged;
}

// The clique holds L_y and `agree` unit literals of the row, at most one of which can be 1.
// With w the number of units the units of the clique leave the row, w drops by their number.
int reduce_coefficients(Confrontation *s, const std::vector<GubLiteral> &members, int agree) {
  const AggregatedRow &row = s->row;
  int dropped_positive = 0;
  for (const GubLiteral &l : members) {
    if (l.col == row.y.col || !marked_free(*s, l.col)) continue;
    const double c = row_coefficient(*s, l.col);
    if (l.sign != sign_of(c)) continue;
    if (c > 0) ++dropped_positive;
    mipgub_set_entry(s->ctx, s->counters, s->k, l.col, 0.0);
    s->work->mark[l.col] = 0;
  }
  const double new_w = row.w() - agree;
  const double cy = new_w < coefficient_tolerance(s->ctx) ? 0.0 : sign_of(row.y.c) * new_w;
  mipgub_set_entry(s->ctx, s->counters, s->k, row.y.col, row.h * cy);
  // In the row's orientation: a dropped positive unit takes 1 off the right-hand side, and a
  // negative y coefficient gives back what it lost.
  double rhs = row.h * s->ctx->rhs[s->k] - dropped_positive + (row.y.c < 0 ? agree : 0);
  s->ctx->rhs[s->k] = row.h * rhs;
  mippresl_refresh_row(s->ctx, s->k);
  return 2;
}

// The clique holds L_y and `a.agree` >= 1 unit literals of equation k: with them all 0 the rest
// of the units cannot fill the row, so one literal of the clique is 1.
int equation_with_agreeing_clique(Confrontation *s, const std::vector<GubLiteral> &members,
                                  const Agreement &a) {
  const AggregatedRow &row = s->row;
  const double e = static_cast<double>(row.units.size()) + 1, tol = coefficient_tolerance(s->ctx);
  if (a.agree > 1 && e - a.agree > 1 && row.z > e - a.agree + 1 + tol) {
    // L_y = 0 would leave at most 1 + (units outside the clique) < Z for the units.
    int r = set_row_literal(s, row.y.col, 1);
    if (final_fix(r)) return r;
    for (const BoundTerm &t : row.units) {
      r = set_row_literal(s, t.col, 0);
      if (final_fix(r)) return r;
    }
    int ignored = 0;
    r = clear_outside_members(s, members, &ignored);
    if (final_fix(r)) return r;
    return delete_row(s, 1);
  }
  if (row.z < e - a.agree - tol) return kPassNoChange;
  int fixed = 0;
  const int r = clear_outside_members(s, members, &fixed);
  if (final_fix(r)) return r;
  return fixed ? kPassChanged : kPassNoChange;
}

// The clique holds the opposite of L_y and of two or more units of equation k: L_y = 1 would
// set those units' opposites all to 1, so L_y = 0 and the units of the clique are 1.
int equation_with_opposing_clique(Confrontation *s, int slot,
                                  const std::vector<GubLiteral> &members) {
  const AggregatedRow &row = s->row;
  const bool exact =
      std::fabs(row.w() - static_cast<double>(row.units.size())) <= coefficient_tolerance(s->ctx);
  if (s->index->entries[slot] >= 0)
    s->index->kill(slot);
  else
    s->index->kill_pair_cliques(s->index->row_of(slot));
  std::vector<int> in_clique;
  for (const GubLiteral &l : members) in_clique.push_back(l.col);
  int r = set_row_literal(s, row.y.col, 0);
  if (final_fix(r)) return r;
  for (const BoundTerm &t : row.units) {
    if (!exact && std::find(in_clique.begin(), in_clique.end(), t.col) == in_clique.end()) continue;
    r = set_row_literal(s, t.col, 1);
    if (final_fix(r)) return r;
  }
  if (exact) return delete_row(s, 0);
  return kPassChanged;
}

// Steps of one clique; kPassNoChange moves on to the next clique.
int confront(Confrontation *s, int slot, const std::vector<GubLiteral> &members) {
  const Agreement a = agreement(*s, members);
  const AggregatedRow &row = s->row;
  // L_y = 1 leaves the units no room, so a unit literal in the clique beside the opposite of L_y
  // must be 0 ...
  if (a.y_opposes && a.agree >= 1) return set_row_literal(s, a.last_agreeing, 0);
  // ... and L_y in the clique beside the opposite of a unit literal must be 0.
  if (a.y_agrees && a.oppose >= 1) return set_row_literal(s, row.y.col, 0);
  if (a.y_agrees && a.agree >= 1) {
    if (row.equation) return equation_with_agreeing_clique(s, members, a);
    const double units = static_cast<double>(row.units.size());
    if (std::fabs(row.w() - units) <= coefficient_tolerance(s->ctx))
      return reduce_coefficients(s, members, a.agree);
    return kPassNoChange;
  }
  if (a.y_opposes && a.oppose >= 2 && a.agree == 0 && row.equation)
    return equation_with_opposing_clique(s, slot, members);
  return kPassNoChange;
}

// Counts the live cliques of column j other than k's own, listing each once.
void count_cliques(Confrontation *s, int j) {
  const CliqueIndex &index = *s->index;
  CliqueBoundRowWork &w = *s->work;
  for (int t = index.col_start[j]; t < index.col_start[j + 1]; ++t) {
    const int slot = index.col_slots[t];
    if (!index.live(slot) || index.row_of(slot) == s->k) continue;
    if (mippresl_row_deleted(s->ctx->lp, index.row_of(slot))) continue;
    if (w.slot_count[slot]++ == 0) w.slot_list.push_back(slot);
  }
}

void clear_work(Confrontation *s) {
  CliqueBoundRowWork &w = *s->work;
  for (int slot : w.slot_list) w.slot_count[slot] = 0;
  w.slot_list.clear();
  const SparseMatrix *rw = s->ctx->lp->row_matrix;
  for (int p = rw->start[s->k]; p < rw->start[s->k + 1]; ++p) w.mark[rw->index[p]] = 0;
}

}  // namespace

void CliqueIndex::kill_pair_cliques(int k) {
  const int first = slot_of_row[k] - 1;
  if (first < 0 || entries[first] != ~k) return;
  for (int s = first; s < static_cast<int>(entries.size()) && entries[s] == ~k; ++s) kill(s);
}

bool mipgub_clique_literals(const MipPresolveContext *ctx, const CliqueIndex &index, int slot,
                            std::vector<GubLiteral> *out) {
  out->clear();
  if (!index.live(slot)) return false;
  const int e = index.entries[slot];
  if (e >= 0) return mipgub_row_literals(ctx, e, false, out);
  AggregatedRow r;
  if (!read_aggregated_row(ctx, ~e, &r)) return false;
  const int j = pair_unit(index, r, slot);
  if (j < 0) return false;
  const auto unit =
      std::find_if(r.units.begin(), r.units.end(), [j](const BoundTerm &t) { return t.col == j; });
  out->push_back({r.y.col, sign_of(r.y.c)});
  out->push_back({j, sign_of(unit->c)});
  return true;
}

void mipgub_clique_bound_work_setup(const MipPresolveContext *ctx, const CliqueIndex &index,
                                    CliqueBoundRowWork *work) {
  const size_t n = static_cast<size_t>(ctx->lp->col_count);
  work->mark.assign(n, 0);
  work->slot_count.assign(index.entries.size(), 0);
  work->slot_list.clear();
  work->fixed.clear();
  work->queue.assign(n, 0);
  work->row_work.assign(n, 0);
}

int mipgub_tighten_aggregated_row(MipPresolveContext *ctx, PresolveStack *stack,
                                  PresolveCounters *counters, CliqueIndex *index, int k,
                                  CliqueBoundRowWork *work) {
  work->fixed.clear();
  Confrontation s{ctx, stack, counters, index, work, k, {}};
  if (!read_aggregated_row(ctx, k, &s.row)) return kPassNoChange;
  work->mark[s.row.y.col] = -1;
  for (size_t t = 0; t < s.row.units.size(); ++t)
    work->mark[s.row.units[t].col] = static_cast<int>(t) + 1;
  count_cliques(&s, s.row.y.col);
  const size_t y_cliques = work->slot_list.size();
  for (const BoundTerm &t : s.row.units) count_cliques(&s, t.col);
  int result = kPassNoChange;
  std::vector<GubLiteral> members;
  for (size_t t = 0; t < y_cliques && result == kPassNoChange; ++t) {
    const int slot = work->slot_list[t];
    if (work->slot_count[slot] < 2 || !mipgub_clique_literals(ctx, *index, slot, &members))
      continue;
    result = confront(&s, slot, members);
  }
  clear_work(&s);
  return result;
}
