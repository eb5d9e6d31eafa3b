// Class rules for a pattern group of rows: set rows against knapsack rows, variable-bound rows
// against the other rows of their binary, and pairs of two-term variable-bound rows.
#include "mippresolve/mip_pattern_rows.h"

#include <algorithm>
#include <cmath>

#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

// The call site of the literal fixings, for the stack's records.
constexpr int kPatternFixTag = 126;
// The least tolerance on a count of literals a knapsack row allows or needs.
constexpr double kCountTolFloor = 1e-5;

struct Entry {
  int col;
  double value;
};

// The nonzero entries of row i over live columns, by column.
std::vector<Entry> active_entries(const MipPresolveContext *ctx, int i) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  std::vector<Entry> out;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = lmatrix_plain_index(rw->index[p]);
    if (rw->value[p] != 0.0 && ctx->col_status[j] >= 0) out.push_back({j, rw->value[p]});
  }
  std::sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) { return a.col < b.col; });
  return out;
}

bool same_columns(const std::vector<Entry> &a, const std::vector<Entry> &b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].col != b[k].col) return false;
  return true;
}

bool inequality(const BbLpData *lp, int i) {
  return lp->row_sense[i] == kSenseLess || lp->row_sense[i] == kSenseGreater;
}

bool primary_set_class(int cls) {
  return cls == kRowSetPacking || cls == kRowSetCovering || cls == kRowSetPackingReversed ||
         cls == kRowSetCoveringReversed;
}
bool secondary_set_class(int cls) {
  return cls == kRowUnitBinary || cls == kRowImplication;
}
bool knapsack_class(int cls) {
  return cls == kRowBinaryKnapsack || cls == kRowOddBinaryForcing || cls == kRowOddBinary;
}
bool switch_class(int cls) {
  return cls == kRowBinarySwitch || cls == kRowBinarySwitchTight || cls == kRowBinarySwitchWeak;
}

int row_class(const BbLpData *lp, int i) {
  return static_cast<unsigned char>(lp->row_class[i]);
}

void delete_row(MipPresolveContext *ctx, PresolveCounters *counters, int i) {
  mippresl_delete_row(i, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
}

void drop_member(std::vector<int> *members, int i) {
  members->erase(std::remove(members->begin(), members->end(), i), members->end());
}

// What the group holds: the rows without single-row entries in list order, the set row P (the
// first of classes 3, 4, 15, 22, an equation among them preferred) and its stand-in S (classes 1,
// 14), and the count of each family.
struct Census {
  std::vector<int> plain;
  int set_row = -1, stand_in = -1;
  int set_rows = 0, knapsacks = 0, switches = 0, variable_bounds = 0;
};

void choose(const BbLpData *lp, int i, int *slot) {
  if (*slot < 0 || (lp->row_sense[*slot] != kSenseEqual && lp->row_sense[i] == kSenseEqual))
    *slot = i;
}

Census take_census(const BbLpData *lp, const std::vector<int> &tail,
                   const std::vector<int> &members) {
  Census c;
  for (int i : members) {
    const int cls = row_class(lp, i);
    const bool plain = tail[i] == 0;
    if (plain) c.plain.push_back(i);
    if (primary_set_class(cls) || secondary_set_class(cls)) ++c.set_rows;
    if (plain && primary_set_class(cls)) choose(lp, i, &c.set_row);
    if (plain && secondary_set_class(cls)) choose(lp, i, &c.stand_in);
    c.knapsacks += knapsack_class(cls);
    c.switches += switch_class(cls);
    c.variable_bounds += cls == kRowVariableBound;
  }
  return c;
}

// ---- Set rows against knapsack rows ----------------------------------------------------------

// A set row read as "at most e of its literals are 1": oriented by J (its sense, or for an
// equation +1 unless every entry is -1), literal j where J a_j > 0 and 1 - x_j otherwise.
struct SetRow {
  int row = -1;
  bool inequality = false;
  int orient = 1;
  double e = 0;
  int k = 0;  // the whole count e allows
  bool whole = false;
  std::vector<Entry> entries;
};

bool read_set_row(const MipPresolveContext *ctx, int i, const MipPresolveTolerances &tol,
                  SetRow *out) {
  const BbLpData *lp = ctx->lp;
  out->row = i;
  out->entries = active_entries(ctx, i);
  if (out->entries.size() < 2 || lp->row_sense[i] == kSenseFree) return false;
  bool all_negative = true;
  for (const Entry &t : out->entries) {
    if (!mippresl_unit_binary(ctx, t.col) || std::fabs(std::fabs(t.value) - 1) > tol.zero_tol)
      return false;
    all_negative = all_negative && t.value < 0;
  }
  out->inequality = inequality(lp, i);
  out->orient = out->inequality ? lp->row_sense[i] : (all_negative ? -1 : 1);
  out->e = out->orient * ctx->rhs[i];
  for (const Entry &t : out->entries) out->e += out->orient * t.value < 0;
  out->k = static_cast<int>(std::floor(out->e + tol.rounding_slack));
  out->whole = std::fabs(out->e - out->k) <= tol.zero_tol;
  return out->k >= 1;
}

// A knapsack row over the set row's literals: sum w l (sense) I with every weight positive, the
// weights ascending.
struct Literal {
  double weight;
  int col;
  bool complemented;
};

struct Knapsack {
  std::vector<Literal> items;
  double capacity = 0;  // I
  int sense = 0;        // of the weighted sum: 1 at most I, -1 at least I, 0 exactly I
};

bool read_knapsack(const MipPresolveContext *ctx, const SetRow &p, int r, Knapsack *out) {
  const std::vector<Entry> entries = active_entries(ctx, r);
  if (!same_columns(entries, p.entries)) return false;
  size_t agree = 0;
  for (size_t k = 0; k < entries.size(); ++k) {
    if (!mippresl_unit_binary(ctx, entries[k].col)) return false;
    agree += entries[k].value * p.entries[k].value > 0;
  }
  if (agree != 0 && agree != entries.size()) return false;
  // K orients the row so that its literals are the set row's.
  const int orient = agree == entries.size() ? p.orient : -p.orient;
  out->capacity = orient * ctx->rhs[r];
  out->items.clear();
  for (const Entry &t : entries) {
    const double c = orient * t.value;
    if (c < 0) out->capacity -= c;
    out->items.push_back({std::fabs(c), t.col, c < 0});
  }
  out->sense = orient * ctx->lp->row_sense[r];
  std::sort(out->items.begin(), out->items.end(), [](const Literal &a, const Literal &b) {
    return a.weight < b.weight || (a.weight == b.weight && a.col < b.col);
  });
  return true;
}

// The sum of the c largest weights (all of them when there are fewer).
double largest_sum(const Knapsack &r, int c) {
  double s = 0;
  const int n = static_cast<int>(r.items.size());
  for (int t = n - 1; t >= std::max(0, n - c); --t) s += r.items[t].weight;
  return s;
}

// The most literals the weighted sum allows within I + tol.
int allowed_count(const Knapsack &r, double tol) {
  double s = 0;
  int c = 0;
  for (const Literal &l : r.items) {
    s += l.weight;
    if (s > r.capacity + tol) break;
    ++c;
  }
  return c;
}

// The most of the largest weights whose sum stays within I + tol, or -1 when all of them do.
int largest_within(const Knapsack &r, double tol) {
  double s = 0;
  int c = 0;
  for (auto l = r.items.rbegin(); l != r.items.rend(); ++l, ++c) {
    s += l->weight;
    if (s > r.capacity + tol) return c;
  }
  return -1;
}

// The tolerance on the knapsack row's level.
double level_tol(const Knapsack &r, const MipPresolveTolerances &tol) {
  return (std::fabs(r.capacity) + 1) * std::max(tol.feas_tol, kCountTolFloor);
}

// The tolerance on whether the largest weights stay within the knapsack row's level.
double within_tol(const Knapsack &r, const MipPresolveTolerances &tol) {
  return std::max((std::fabs(r.capacity) + 1) * tol.feas_tol,
                  std::max(tol.feas_tol, kCountTolFloor));
}

// A knapsack row sum w l <= I whose o + 1 largest weights exceed I lets no o + 1 literals of the
// cover they form be 1, nor of the cover extended by smaller literals while any o + 1 of it
// still exceed I + t: the extended cover, the largest weights first (o + 1 of them or more).
int extended_cover_size(const Knapsack &r, int o, double t) {
  const int n = static_cast<int>(r.items.size());
  const auto largest = [&r, n](int q) { return r.items[n - 1 - q].weight; };
  // The sum of the o + 1 smallest weights of the cover.
  double least = 0;
  for (int q = 0; q <= o; ++q) least += largest(q);
  int size = o + 1;
  while (size < n && least + largest(size) - largest(size - o - 1) > r.capacity + t) {
    least += largest(size) - largest(size - o - 1);
    ++size;
  }
  return size;
}

// The count o (2 or more) and the size of the extended cover a set row the knapsack row implies
// can become; false when that row would hold no point the set row does not (then it just goes).
bool stronger_cover(const SetRow &p, const Knapsack &r, const MipPresolveTolerances &tol, int *o,
                    int *size) {
  *o = largest_within(r, within_tol(r, tol));
  if (*o < 2) return false;
  *size = extended_cover_size(r, *o, level_tol(r, tol));
  return *o < p.k || *size < static_cast<int>(r.items.size());
}

// The set row becomes "at most o of the extended cover's literals are 1": the knapsack row
// implies it over whole points, as it implies the set row it replaces; the literals outside the
// cover leave the row.
void make_cover_row(MipPresolveContext *ctx, PresolveCounters *counters, const SetRow &p,
                    const Knapsack &r, int o, int size) {
  const int n = static_cast<int>(r.items.size());
  double level = o;
  for (int q = 0; q < n; ++q) {
    const Literal &l = r.items[n - 1 - q];
    const double value = q >= size ? 0.0 : l.complemented ? -1.0 : 1.0;
    mipgub_set_entry(ctx, counters, p.row, l.col, value);
    level -= value < 0;
  }
  ctx->rhs[p.row] = level;
  ctx->lp->row_sense[p.row] = kSenseLess;
  mippresl_refresh_row(ctx, p.row);
}

enum class SetAction {
  kNone,
  kDeleteKnapsack,
  kDeleteSet,
  kSetCover,
  kSetEquation,
  kSetSlack,
  kKnapsackSlack,
  kFixed,
  kNoMemory
};

// Fixes literal l at 0: its column at 0, or at 1 when complemented.
bool fix_literal(MipPresolveContext *ctx, PresolveCounters *counters, const Literal &l) {
  const int j = l.col, k = mippresl_integer_index(ctx, j);
  // An earlier fixing may have taken the column along already.
  if (ctx->col_status[j] < 0 || !mippresl_unit_binary(ctx, j)) return true;
  mippresl_touch_row_columns(ctx, j);
  if (l.complemented)
    mippresl_set_int_lower(ctx, j, k, 1);
  else
    mippresl_set_int_upper(ctx, j, k, 0);
  return mippresl_remove_fixed_column(ctx, ctx->stack, j, counters, 1, kPatternFixTag) != 0;
}

// The fewest literals whose weights reach I less the tolerance: the largest ones (more than all
// of them when even every weight does not).
int needed_count(const Knapsack &r, double tol) {
  double s = 0;
  int c = 0;
  for (auto l = r.items.rbegin(); l != r.items.rend() && s < r.capacity - tol; ++l) {
    s += l->weight;
    ++c;
  }
  return s < r.capacity - tol ? c + 1 : c;
}

// The knapsack row over the set row's k + 1 literals as l_1 + ... + l_k + w l_0 >= I (unit
// weights but the largest, w): the set row only forbids all k + 1 literals at 1, so the sum of
// every other point lies within [I, k - 1 + w], and that range alone implies the set row. The
// range's width, or -1 when the rows are not of this kind (or leave no point). The weights and
// the level are taken as they are written, so that the range holds every point the rows did.
double one_heavy_literal_width(const SetRow &p, const Knapsack &r) {
  constexpr double kSameValue = 1e-9;
  const int n = static_cast<int>(r.items.size());
  if (p.k < 1 || n != p.k + 1 || r.capacity <= 0) return -1;
  for (int q = 0; q + 1 < n; ++q)
    if (std::fabs(r.items[q].weight - 1) > kSameValue) return -1;
  const double width = p.k - 1 + r.items[n - 1].weight - r.capacity;
  return width >= 0 ? width : -1;
}

// The weighted sum needs at least I: a literal that even the k - 1 largest other weights cannot
// lift to I is fixed at 0 (the set row lets at most k literals be 1); when k - 1 literals never
// reach I but k can, the set row must take exactly k; when fewer than k can, an inequality
// knapsack row gives the set row the least count it needs, as a slack bounded by k less that.
SetAction needs_at_least(MipPresolveContext *ctx, PresolveCounters *counters, const SetRow &p,
                         const Knapsack &r, double t) {
  const int n = static_cast<int>(r.items.size());
  if (!p.inequality || n < p.k) return SetAction::kNone;
  const double top1 = largest_sum(r, p.k - 1);
  if (r.sense < 0 && top1 + r.items[0].weight < r.capacity - t) {
    int fixed = 0;
    for (int q = 0; q <= n - p.k && top1 + r.items[q].weight < r.capacity - t; ++q) {
      if (!fix_literal(ctx, counters, r.items[q])) return SetAction::kNoMemory;
      ++fixed;
    }
    return fixed ? SetAction::kFixed : SetAction::kNone;
  }
  if (p.whole && largest_sum(r, p.k) >= r.capacity - t && top1 < r.capacity - t)
    return SetAction::kSetEquation;
  if (p.whole && r.sense < 0 && one_heavy_literal_width(p, r) >= 0)
    return SetAction::kKnapsackSlack;
  const int needed = needed_count(r, t);
  if (p.whole && r.sense < 0 && needed > 0 && needed < p.k) return SetAction::kSetSlack;
  return SetAction::kNone;
}

SetAction set_knapsack_rule(MipPresolveContext *ctx, PresolveCounters *counters, const SetRow &p,
                            const Knapsack &r, const MipPresolveTolerances &tol) {
  const double t = level_tol(r, tol);
  if (r.sense > 0 && largest_sum(r, p.k) <= r.capacity) return SetAction::kDeleteKnapsack;
  if (r.sense >= 0 && p.inequality && p.k >= allowed_count(r, t)) {
    // Where the problem holds few integers besides these, the redundant set row just goes.
    const int n = static_cast<int>(r.items.size());
    const bool many_integers = counters && counters->int_cols >= 2 * n;
    int o = 0, size = 0;
    if (r.sense > 0 && many_integers && stronger_cover(p, r, tol, &o, &size))
      return SetAction::kSetCover;
    return SetAction::kDeleteSet;
  }
  if (r.sense <= 0) return needs_at_least(ctx, counters, p, r, t);
  return SetAction::kNone;
}

// The set row P (or its stand-in) against every knapsack row of the group in list order.
int set_knapsack_rules(MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                       PresolveCounters *counters, const Census &c, std::vector<int> *members,
                       std::vector<MipRowSlackRequest> *slacks) {
  const BbLpData *lp = ctx->lp;
  SetRow p;
  if (!read_set_row(ctx, c.set_row >= 0 ? c.set_row : c.stand_in, tol, &p)) return kPassNoChange;
  int outcome = kPassNoChange;
  Knapsack r;
  for (int i : c.plain) {
    if (!knapsack_class(row_class(lp, i)) || mippresl_row_deleted(lp, i)) continue;
    if (!read_knapsack(ctx, p, i, &r)) continue;
    switch (set_knapsack_rule(ctx, counters, p, r, tol)) {
      case SetAction::kNone:
        break;
      case SetAction::kDeleteKnapsack:
        delete_row(ctx, counters, i);
        drop_member(members, i);
        outcome = kPassChanged;
        break;
      case SetAction::kDeleteSet:
        delete_row(ctx, counters, p.row);
        drop_member(members, p.row);
        return kPassChanged;
      case SetAction::kSetCover: {
        int o = 0, size = 0;
        stronger_cover(p, r, tol, &o, &size);
        make_cover_row(ctx, counters, p, r, o, size);
        drop_member(members, p.row);
        return kPassChanged;
      }
      case SetAction::kSetEquation:
        mipgub_make_equation(ctx, p.row);
        drop_member(members, p.row);
        return kPassChanged;
      case SetAction::kSetSlack: {
        const double upper = p.k - needed_count(r, level_tol(r, tol));
        slacks->push_back({p.row, -1, lp->row_sense[p.row], ctx->rhs[p.row], 0.0, upper});
        drop_member(members, p.row);
        drop_member(members, i);
        return outcome;
      }
      case SetAction::kKnapsackSlack:
        slacks->push_back({i, p.row, lp->row_sense[i], ctx->rhs[i], ctx->rhs[p.row],
                           one_heavy_literal_width(p, r)});
        drop_member(members, p.row);
        drop_member(members, i);
        return outcome;
      case SetAction::kFixed:
        members->clear();
        return kPassChanged;
      case SetAction::kNoMemory:
        return kPassNoMemory;
    }
  }
  return outcome;
}

// ---- Variable-bound rows against the rows of their binary ------------------------------------

// A row read in a <= form (by its sense; an equation as written) as G(x) + c y <= r over one
// binary y, with the other entries `others` oriented alike; at y = v it bounds G by r - c v.
struct BinaryRow {
  int row = -1;
  int y = -1;
  int orient = 1;
  double c = 0;
  double r = 0;
  std::vector<Entry> others;
  double bound_at(int v) const { return r - c * v; }
};

bool read_binary_row(const MipPresolveContext *ctx, int i, int y, BinaryRow *out) {
  const BbLpData *lp = ctx->lp;
  out->row = i;
  out->y = y;
  out->orient = inequality(lp, i) ? lp->row_sense[i] : 1;
  out->r = out->orient * ctx->rhs[i];
  out->c = 0;
  out->others.clear();
  for (const Entry &t : active_entries(ctx, i)) {
    if (t.col == y)
      out->c = out->orient * t.value;
    else
      out->others.push_back({t.col, out->orient * t.value});
  }
  return out->c != 0 && !out->others.empty();
}

// Whether G >= 0 holds with G = 0 only where every other column sits at its lower bound 0.
bool zero_at_lower(const MipPresolveContext *ctx, const BinaryRow &b) {
  for (const Entry &t : b.others)
    if (t.value <= 0 || ctx->lower[t.col] != 0) return false;
  return true;
}

// The largest value of G over the column bounds (HUGE_VAL when unbounded).
double largest_activity(const MipPresolveContext *ctx, const BinaryRow &b) {
  double s = 0;
  for (const Entry &t : b.others) {
    const double bound = t.value > 0 ? ctx->upper[t.col] : ctx->lower[t.col];
    if (std::fabs(bound) >= kActivityInfinity) return HUGE_VAL;
    s += t.value * bound;
  }
  return s;
}

double row_tol(double v, const MipPresolveTolerances &tol) {
  return (std::fabs(v) + 1) * tol.feas_tol;
}

// The binary of switch row q: its first live 0-1 column.
int switch_binary(const MipPresolveContext *ctx, int q) {
  for (const Entry &t : active_entries(ctx, q))
    if (mippresl_unit_binary(ctx, t.col)) return t.col;
  return -1;
}

// The value v0 of y at which switch row q holds its other columns at 0, or -1.
int holding_value(const BinaryRow &q, const MipPresolveTolerances &tol) {
  const bool at0 = std::fabs(q.bound_at(0)) <= tol.zero_tol;
  const bool at1 = std::fabs(q.bound_at(1)) <= tol.zero_tol;
  if (at0 == at1) return -1;
  return at0 ? 0 : 1;
}

// Row o of y's group given q holds the columns at 0 at y = v0: 1 when o went (x = 0 meets it at
// v0 and it is redundant at 1 - v0), 2 when q went (o holds the columns at 0 at v0 too, its
// coefficient of y set so when it did not, and q is redundant at 1 - v0; o is rewritten then),
// else 0.
int against_switch(MipPresolveContext *ctx, PresolveCounters *counters, const BinaryRow &q, int v0,
                   const BinaryRow &o, const MipPresolveTolerances &tol) {
  const BbLpData *lp = ctx->lp;
  if (!same_columns(q.others, o.others)) return 0;
  const bool o_inequality = inequality(lp, o.row);
  const int cls = row_class(lp, o.row);
  if (o_inequality && (cls == kRowBinarySwitch || cls == kRowBinarySwitchTight) &&
      o.bound_at(v0) >= -row_tol(o.r, tol) && largest_activity(ctx, o) <= o.bound_at(1 - v0)) {
    delete_row(ctx, counters, o.row);
    return 1;
  }
  if (row_class(lp, q.row) == kRowBinarySwitchWeak || !zero_at_lower(ctx, o) ||
      largest_activity(ctx, q) > q.bound_at(1 - v0) + row_tol(q.r, tol))
    return 0;
  if (o.bound_at(v0) > tol.zero_tol) {
    if (!o_inequality) return 0;
    // G + c' y <= r' with r' - c' v0 = 0 and the bound at 1 - v0 unchanged.
    const double kept = o.bound_at(1 - v0);
    const double c = v0 == 0 ? -kept : kept, r = v0 == 0 ? 0 : kept;
    mipgub_set_entry(ctx, counters, o.row, o.y, std::fabs(c) < tol.zero_tol ? 0.0 : o.orient * c);
    ctx->rhs[o.row] = o.orient * r;
  }
  delete_row(ctx, counters, q.row);
  return 2;
}

// Every inequality q of a switch class against the other plain rows of its binary.
int variable_bound_rules(MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                         PresolveCounters *counters, const Census &c, std::vector<int> *members) {
  const BbLpData *lp = ctx->lp;
  int outcome = kPassNoChange;
  BinaryRow q, o;
  for (int qi : c.plain) {
    if (!switch_class(row_class(lp, qi)) || !inequality(lp, qi) || mippresl_row_deleted(lp, qi))
      continue;
    const int y = switch_binary(ctx, qi);
    if (y < 0 || !read_binary_row(ctx, qi, y, &q) || !zero_at_lower(ctx, q)) continue;
    const int v0 = holding_value(q, tol);
    if (v0 < 0) continue;
    for (int oi : c.plain) {
      if (oi == qi || mippresl_row_deleted(lp, oi) || !read_binary_row(ctx, oi, y, &o)) continue;
      const int r = against_switch(ctx, counters, q, v0, o, tol);
      if (r == 0) continue;
      outcome = kPassChanged;
      drop_member(members, r == 1 ? oi : qi);
      if (r == 2) {
        drop_member(members, oi);
        break;
      }
    }
  }
  return outcome;
}

// ---- Pairs of two-term variable-bound rows ---------------------------------------------------

// An inequality of one 0-1 column y and one other column x (both in two rows or more), read in
// its <= form as f x + e y <= r.
struct BoundPair {
  int row = -1;
  int x = -1, y = -1;
  double f = 0, e = 0, r = 0;
  // The bound on x at y = v: from above when f > 0, from below otherwise.
  double bound_at(int v) const { return (r - e * v) / f; }
};

bool read_bound_pair(const MipPresolveContext *ctx, int i, BoundPair *out) {
  const BbLpData *lp = ctx->lp;
  if (!inequality(lp, i) || row_class(lp, i) != kRowVariableBound) return false;
  const std::vector<Entry> t = active_entries(ctx, i);
  if (t.size() != 2 || ctx->col_status[t[0].col] < 2 || ctx->col_status[t[1].col] < 2) return false;
  const int b = mippresl_unit_binary(ctx, t[0].col) ? 0 : 1;
  if (!mippresl_unit_binary(ctx, t[b].col)) return false;
  const int sense = lp->row_sense[i];
  *out = {
      i, t[1 - b].col, t[b].col, sense * t[1 - b].value, sense * t[b].value, sense * ctx->rhs[i]};
  return true;
}

// Row a takes the tighter of both rows' bounds on x at y = 0 and at y = 1: x + (b0 - b1) y
// against b0, <= for bounds from above, >= from below.
void merge_bound_pair(MipPresolveContext *ctx, PresolveCounters *counters, const BoundPair &a,
                      const BoundPair &b, const MipPresolveTolerances &tol) {
  const bool above = a.f > 0;
  const auto tighter = [above](double u, double v) {
    return above ? std::min(u, v) : std::max(u, v);
  };
  const double b0 = tighter(a.bound_at(0), b.bound_at(0));
  const double b1 = tighter(a.bound_at(1), b.bound_at(1));
  const double w = b0 - b1;
  mipgub_set_entry(ctx, counters, a.row, a.x, 1.0);
  mipgub_set_entry(ctx, counters, a.row, a.y, std::fabs(w) < tol.zero_tol ? 0.0 : w);
  ctx->rhs[a.row] = b0;
  ctx->lp->row_sense[a.row] = above ? kSenseLess : kSenseGreater;
  bblpdata_mark_stale(ctx->lp, a.row);
  delete_row(ctx, counters, b.row);
}

int bound_pair_merges(MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                      PresolveCounters *counters, const Census &c, std::vector<int> *members) {
  const BbLpData *lp = ctx->lp;
  int outcome = kPassNoChange;
  BoundPair a, b;
  for (size_t s = 0; s + 1 < c.plain.size(); ++s) {
    if (mippresl_row_deleted(lp, c.plain[s]) || !read_bound_pair(ctx, c.plain[s], &a)) continue;
    for (size_t t = s + 1; t < c.plain.size(); ++t) {
      const int bi = c.plain[t];
      if (mippresl_row_deleted(lp, bi) || !read_bound_pair(ctx, bi, &b)) continue;
      if (b.x != a.x || b.y != a.y || a.f * b.f <= 0) continue;
      merge_bound_pair(ctx, counters, a, b, tol);
      drop_member(members, a.row);
      drop_member(members, bi);
      outcome = kPassChanged;
      if (!read_bound_pair(ctx, a.row, &a)) break;
    }
  }
  return outcome;
}

}  // namespace

int mipdup_row_group_rules(MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                           PresolveCounters *counters, const std::vector<int> &tail,
                           std::vector<int> *members, std::vector<MipRowSlackRequest> *slacks) {
  const Census c = take_census(ctx->lp, tail, *members);
  if (c.set_rows > 0 && c.knapsacks > 0 && (c.set_row >= 0 || c.stand_in >= 0))
    return set_knapsack_rules(ctx, tol, counters, c, members, slacks);
  if (c.variable_bounds <= 1 && c.switches > 0)
    return variable_bound_rules(ctx, tol, counters, c, members);
  if (c.variable_bounds >= 2 && c.plain.size() > 1)
    return bound_pair_merges(ctx, tol, counters, c, members);
  return kPassNoChange;
}
