// Dominated GUB literals and the dual fixing rounds of binaries.
#include "mippresolve/mip_gub_dual_fixing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_binary_rows.h"
#include "mippresolve/mip_gub_implications.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_gub_two_rows.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

// These values are compared with the magnitude of col_class. 3 and 4 mark a column as locked one
// way, a claim that literal_only_tightens checks against the rows before a fixing relies on it; 7
// is stored when that check fails.
constexpr short kLockedUp = 3, kLockedDown = 4, kFixedClass = 2, kEqualityOnly = 5;
constexpr short kLockedByEquation = 7;
// Splits the entries of an odd row into unit and big ones: a coefficient of 2 is big, one of 1 is
// not.
constexpr double kOddCoefficient = 1.5;
constexpr int kCandidateLimit = 100;
constexpr int kCandidateRows = 10;

// 0, 1 and 2 are outcomes the loops continue from; -1 (infeasible) and 3 (out of memory) must be
// handed straight up, so each pass result is tested here before it is compared with kPassNoChange.
bool final_result(int r) {
  return r < 0 || r > 2;
}

double zero_tol(const MipPresolveTolerances *settings) {
  return settings ? settings->zero_tol : MipPresolveTolerances{}.zero_tol;
}

// The sign of col_class carries separate information, so readers drop it here and dominate_row
// keeps it when it writes a new class.
int lock_class(const BbLpData *lp, int j) {
  return std::abs(lp->col_class[j]);
}

bool locked_one_way(const BbLpData *lp, int j) {
  const int c = lock_class(lp, j);
  return c == kLockedUp || c == kLockedDown;
}

// Column ranges can still hold zero entries and entries of deleted rows, so every loop over a
// column filters through this test.
bool live_column_entry(const BbLpData *lp, const SparseMatrix *cw, int p) {
  return cw->value[p] != 0.0 && !mippresl_row_deleted(lp, cw->index[p]);
}

// row_sense is positive for <= rows, negative for >= rows and 0 for equations. A nonnegative
// product means a larger x_j uses up room: true for x in x + y <= 1, false for x in -x + y <= 0.
// Equations also give true, so callers handle them first.
bool raising(const BbLpData *lp, int r, double a) {
  return a * lp->row_sense[r] >= 0;
}

// ---- Dominated GUB literals --------------------------------------------------------------

// The code of a binary and the GUB row it names: 1 (2) the literal x_j (1 - x_j) rises against
// that row only; 3 (4) j lies in the GUB equation as 1 - x_j (x_j) and every other row of j
// binds one way.
struct Code {
  // -1 means the column can serve neither as the dominating literal nor as the named kind of
  // dominated one.
  int code = -1;
  int row = -1;
};

Code code_of(const MipPresolveContext *ctx, int j, int *one_way) {
  const BbLpData *lp = ctx->lp;
  const int cls = lock_class(lp, j);
  // A binary with fewer than two rows, or of these two classes, gets no code.
  if (ctx->col_status[j] < 2 || cls == kFixedClass || cls == kEqualityOnly) return {};
  // Columns locked one way need no code because literals_of picks them up by class; they are only
  // counted, so that the sweep can stop early when no candidate for the dominated side exists.
  if (locked_one_way(lp, j)) {
    ++*one_way;
    return {};
  }
  const SparseMatrix *cw = lp->col_matrix;
  int eq = -1, up = 0, down = 0, last_up = -1, last_down = -1, entries = 0;
  double c = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    if (!live_column_entry(lp, cw, p)) continue;
    const int r = cw->index[p];
    ++entries;
    if (lp->row_sense[r] == kSenseEqual) {
      // Only a single equation is tolerated, and it must be a GUB row: a second equation or one of
      // another kind would also change when the literal moves.
      if (!mipgub_is_gub_row(lp, r) || eq >= 0) return {};
      eq = r;
      // The orientation makes the sign independent of how the row is written: c > 0 means the
      // equation holds x_j, c < 0 means it holds 1 - x_j.
      c = cw->value[p] * mipgub_row_orientation(lp, r);
    } else if (raising(lp, r, cw->value[p])) {
      ++up;
      last_up = r;
    } else {
      ++down;
      last_down = r;
    }
  }
  if (entries == 0) return {};
  // Without an equation, the one GUB inequality that tightens in a direction is the row named.
  // With x in x + y <= 1 and in -x + z <= 0, up is 1 and down is 1; if only the first is a GUB row
  // the result is {1, first row}.
  if (eq < 0) {
    if (down == 1 && mipgub_is_gub_row(lp, last_down)) return {2, last_down};
    if (up == 1 && mipgub_is_gub_row(lp, last_up)) return {1, last_up};
    return {};
  }
  // The equation holds 1 - x_j. If no inequality tightens when x_j falls, raising that literal is
  // felt by the equation alone (code 2). If instead all inequalities tighten on a fall, the result
  // is code 3; mixed directions give nothing.
  if (c < 0) {
    if (down == 0) return up == 0 ? Code{} : Code{2, eq};
    return up > 0 ? Code{} : Code{3, eq};
  }
  if (up == 0) return down == 0 ? Code{} : Code{1, eq};
  return down > 0 ? Code{} : Code{4, eq};
}

// Every row of literal f (sign sigma) is an inequality that f's literal only tightens.
bool literal_only_tightens(const BbLpData *lp, int f, double sigma) {
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[f]; p < cw->start[f + 1]; ++p) {
    if (!live_column_entry(lp, cw, p)) continue;
    const int r = cw->index[p];
    // Lowering the literal to 0 must never hurt a row. An equation could be broken by it, and a
    // negative product means that the row gains room when the literal rises, so either one ends
    // the proof.
    if (lp->row_sense[r] == kSenseEqual || cw->value[p] * sigma * lp->row_sense[r] < 0)
      return false;
  }
  return true;
}

struct Literal {
  int j;
  double sigma;  // +1 for x_j, -1 for 1 - x_j
  double cost;
};

struct DominationRow {
  std::vector<Literal> l1, l2;
};

DominationRow literals_of(const MipPresolveContext *ctx, int i, const std::vector<Code> &codes) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  const double s = mipgub_row_orientation(lp, i);
  DominationRow d;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || !mipgub_column_live(ctx, j)) continue;
    const double sigma = rw->value[p] * s > 0 ? 1.0 : -1.0;
    // The cost is that of raising the literal in a minimization: with obj_sense 1 and cost 4, x_j
    // costs 4 and 1 - x_j costs -4. This puts both kinds of literal on one scale.
    const Literal lit{j, sigma, sigma * lp->obj_sense * ctx->costs[j]};
    const Code &c = codes[j];
    // l1 holds the literals that may take over the row's 1, l2 those that may lose it. The class
    // is read now while the codes date from the start of the sweep, so a column can land in both
    // lists.
    if ((c.code == 1 || c.code == 2) && c.row == i) d.l1.push_back(lit);
    if (locked_one_way(lp, j) || ((c.code == 3 || c.code == 4) && c.row == i)) d.l2.push_back(lit);
  }
  return d;
}

// Fixes the dominated literals of GUB row i. 0, 1 or a final result.
int dominate_row(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                 double tol, int i, const std::vector<Code> &codes, MipFixedColumns *fixed) {
  BbLpData *lp = ctx->lp;
  const DominationRow d = literals_of(ctx, i, codes);
  if (d.l1.empty() || d.l2.empty()) return kPassNoChange;
  double min1 = d.l1[0].cost, max2 = d.l2[0].cost;
  for (const Literal &e : d.l1) min1 = std::min(min1, e.cost);
  for (const Literal &f : d.l2) max2 = std::max(max2, f.cost);
  // A pair needs an l2 cost of at least the l1 cost less tol, so if even the cheapest l1 literal
  // exceeds the dearest l2 literal no pair exists.
  if (min1 > max2 + tol) return kPassNoChange;
  int outcome = kPassNoChange;
  for (const Literal &e : d.l1) {
    if (!mipgub_column_live(ctx, e.j) || e.cost > max2 + tol) continue;
    // The row step after earlier fixings may have given e's column other rows.
    int unused = 0;
    // The codes were computed before the sweep's first fixing. Only if e still rises against row i
    // alone can it take over the 1 without hurting another row.
    const Code now = code_of(ctx, e.j, &unused);
    if ((now.code != 1 && now.code != 2) || now.row != i) continue;
    // At most one literal of the row is 1. A solution with f at 1 therefore has e at 0, and moving
    // the 1 from f to e keeps the row, loosens the other rows of f and costs no more. With costs 2
    // for e and 5 for f, f can be fixed to 0.
    for (const Literal &f : d.l2) {
      if (f.j == e.j || !mipgub_column_live(ctx, f.j) || !locked_one_way(lp, f.j) ||
          f.cost < e.cost - tol)
        continue;
      if (!literal_only_tightens(lp, f.j, f.sigma)) {
        short &cls = lp->col_class[f.j];
        // The rows contradict the one-way class, so it is replaced, sign kept; locked_one_way then
        // rejects this column for the remaining e without scanning its rows again.
        cls = cls < 0 ? -kLockedByEquation : kLockedByEquation;
        continue;
      }
      mippresl_declare_dual_move(ctx, f.j);
      // The literal goes to 0, which is x = 0 for x_j and x = 1 for 1 - x_j.
      if (!mipgub_fix_binary(ctx, stack, counters, f.j, f.sigma > 0 ? 0 : 1, 1, kGubDominatedTag))
        return kPassNoMemory;
      fixed->list[fixed->count++] = f.j;
      outcome = kPassChanged;
    }
  }
  return outcome;
}

// One sweep of the dominated literals: 0, 1 (the row step after the fixings changed something,
// which asks for another sweep), 2 fixings without a follow-up change, or a final result.
int dominated_sweep(MipPresolveContext *ctx, PresolveStack *stack,
                    const MipPresolveTolerances *settings, PresolveCounters *counters,
                    std::vector<int> *list, std::vector<int> *work) {
  const BbLpData *lp = ctx->lp;
  const BbIpData &ip = *ctx->ip;
  std::vector<Code> codes(lp->col_count);
  std::vector<int> row_count(lp->row_count, 0);
  int named = 0, one_way = 0;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int j = ip.int_col_list[q];
    if (!mippresl_unit_binary(ctx, j) || !mipgub_column_live(ctx, j)) continue;
    codes[j] = code_of(ctx, j, &one_way);
    if (codes[j].code == 1 || codes[j].code == 2) {
      ++row_count[codes[j].row];
      ++named;
    }
    if (codes[j].code >= 3) ++one_way;
  }
  // A domination needs a literal from each side, so a sweep with one side empty would scan the
  // rows for nothing.
  if (named == 0 || one_way == 0) return kPassNoChange;
  int outcome = kPassNoChange;
  for (int i = 0; i < lp->row_count; ++i) {
    // The count comes from the start of the sweep, while fixings on earlier rows may have changed
    // this row, hence the fresh test of its class.
    if (row_count[i] == 0 || !mipgub_is_gub_row(lp, i) || mippresl_row_excluded(lp, i)) continue;
    MipFixedColumns fixed{list->data(), 0};
    const int r = dominate_row(ctx, stack, counters, zero_tol(settings), i, codes, &fixed);
    if (final_result(r)) return r;
    if (r == kPassNoChange) continue;
    // Fixings alone give kPassRepeat; a follow-up change raises it to kPassChanged, and a later
    // row never lowers it again.
    if (outcome == kPassNoChange) outcome = kPassRepeat;
    const int f = mipgub_follow_fixings(ctx, stack, settings, counters, &fixed, 0, work->data(),
                                        static_cast<int>(work->size()));
    if (final_result(f)) return f;
    if (f != kPassNoChange) outcome = kPassChanged;
  }
  return outcome;
}

// ---- Dual fixing rounds --------------------------------------------------------------------

// What the rows of binary j say about it.
struct RowCounts {
  // comp counts the GUB rows holding 1 - x_j, plus the odd rows where a big entry gains room as
  // x_j rises. against counts the rows in which x_j stands complemented. q14 and pq split
  // implications into those a rise of x_j loosens and those it tightens; pq also takes odd rows of
  // either direction, and big is the part of them with a big entry.
  int gub_eq = 0, gub_ineq = 0, comp = 0, against = 0, covering = 0, q14 = 0, pq = 0, big = 0;
  // The last row seen on the complemented and on the plain side. Each identifies a unique row only
  // when its side has a count of exactly one, which apply_rules checks before using it.
  int row_c = -1, row_p = -1;
};

RowCounts counts_of(const MipPresolveContext *ctx, int j) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  RowCounts c;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    if (!live_column_entry(lp, cw, p)) continue;
    const int r = cw->index[p], cls = lp->row_class[r], sense = lp->row_sense[r];
    const double a = cw->value[p];
    if (mipgub_is_gub_class(cls)) {
      (sense == kSenseEqual ? c.gub_eq : c.gub_ineq) += 1;
      // A negative oriented coefficient means the row holds 1 - x_j, so it loosens as x_j rises.
      if (a * mipgub_row_orientation(lp, r) < 0) {
        ++c.comp;
        ++c.against;
        c.row_c = r;
      } else {
        c.row_p = r;
      }
    } else if (cls == kRowSetCoveringReversed || cls == kRowSetCovering) {
      if (sense != kSenseEqual) ++c.covering;
      if ((cls == kRowSetCoveringReversed && a > 0) || (cls == kRowSetCovering && a < 0))
        ++c.against;
    } else if (cls == kRowImplication && sense != kSenseEqual) {
      (a * sense < 0 ? c.q14 : c.pq) += 1;
    } else if (cls == kRowOddBinaryForcing && sense != kSenseEqual) {
      ++c.pq;
      const bool big = std::fabs(a) > kOddCoefficient;
      c.big += big;
      if (a * sense < 0) {
        ++c.against;
        if (big) {
          ++c.comp;
          c.row_c = r;
        }
      } else if (big) {
        c.row_p = r;
      }
    }
  }
  return c;
}

struct Rounds {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  const MipPresolveTolerances *settings;
  PresolveCounters *counters;
  int record_edges;
  int *row_marks;
  // Buffers reused for every binary: fixed_list backs the MipFixedColumns of the current one and
  // is refilled from its start, while substitutions and candidates collect columns over a whole
  // scan.
  std::vector<int> fixed_list, work, marks, substitutions, candidates;
  int round = 0;
  // round_flag asks for another round; changed only records that something happened and decides
  // the final return value.
  bool round_flag = false;
  bool changed = false;
};

// Deletes the live two-column implication rows of j in which it has the given direction.
int delete_implication_rows(Rounds *s, int j, bool raising_rows) {
  const BbLpData *lp = s->ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    if (!live_column_entry(lp, cw, p)) continue;
    const int r = cw->index[p];
    if (lp->row_class[r] != kRowImplication || lp->term_count[r] != 3) continue;
    // Only rows on the side that the caller's fixing satisfies are deleted: x - y <= 0 holds for
    // either y once x is 0, so a fixing at 0 passes raising_rows true.
    if ((cw->value[p] * lp->row_sense[r] > 0) != raising_rows) continue;
    const int d = mippresl_delete_row(r, s->ctx, s->counters, 0, 0, nullptr, nullptr, nullptr, 0);
    if (final_result(d)) return d;
  }
  return kPassNoChange;
}

int fix_column(Rounds *s, MipFixedColumns *fixed, int j, int value, bool raising_rows, int tag) {
  const int d = delete_implication_rows(s, j, raising_rows);
  if (final_result(d)) return d;
  if (!mipgub_fix_binary(s->ctx, s->stack, s->counters, j, value, 1, tag)) return kPassNoMemory;
  fixed->list[fixed->count++] = j;
  s->changed = true;
  return kPassNoChange;
}

// Cost-free j in one GUB equation of three columns and one other row joins the substitutions.
void substitution_test(Rounds *s, int j, const RowCounts &c) {
  const BbLpData *lp = s->ctx->lp;
  // Expressing j through the other columns of the equation moves no cost only when its own cost is
  // zero, and needs exactly one GUB equation to read it from.
  if (std::fabs(s->ctx->costs[j]) >= zero_tol(s->settings) || c.gub_eq != 1) return;
  const SparseMatrix *cw = lp->col_matrix;
  int eq = -1, other = -1;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    if (!live_column_entry(lp, cw, p)) continue;
    const int r = cw->index[p];
    (mipgub_is_gub_row(lp, r) && lp->row_sense[r] == kSenseEqual ? eq : other) = r;
  }
  // Both rows must have been found; the callers make sure that j has two rows, so other is then
  // unique. The substitution itself waits until the scan is over.
  if (eq >= 0 && other >= 0 && lp->term_count[eq] == 3) s->substitutions.push_back(j);
}

int implications(Rounds *s, MipFixedColumns *fixed, int j, int count, const int *rows) {
  MipGubImplicationArgs args;
  args.x = j;
  args.row_count = count;
  args.rows = rows;
  args.literal_marks = s->marks.data();
  args.row_marks = s->row_marks;
  args.record_edges = s->record_edges;
  const int r = mipgub_gub_implications(s->ctx, s->stack, s->settings, s->counters, args, fixed);
  if (r == kPassChanged) s->changed = true;
  return r;
}

// The rules for binary j, the first that applies. 0 or a final result.
int apply_rules(Rounds *s, MipFixedColumns *fixed, int j, const RowCounts &c) {
  const int rc = s->ctx->col_status[j];
  // Cost is turned into minimization form, so a negative value always favours x_j = 1.
  const double cost = s->ctx->lp->obj_sense * s->ctx->costs[j], tol = zero_tol(s->settings);
  const int gub_all = c.gub_ineq + c.gub_eq + c.big;
  // Each rule compares the row count rc with the counted kinds, so one row of an uncounted kind
  // makes it fail. Here every row gains room as x_j rises: 3 covering rows and 1 such implication
  // with rc 4 and cost at most 0 fix x_j at 1.
  if (rc == c.covering + c.q14 && c.against == 0)
    return cost <= tol ? fix_column(s, fixed, j, 1, false, kGubFixAtOneTag) : kPassNoChange;
  // Without equations, all rows tighten as x_j rises (against is 0) or all loosen (against equals
  // rc). The first fixes x_j at 0 unless its cost is negative, the second at 1 unless it is
  // positive.
  if (rc == c.gub_ineq + c.pq && (c.against == 0 || c.against == rc)) {
    if (c.against == 0 && cost >= -tol) return fix_column(s, fixed, j, 0, true, kGubDominatedTag);
    if (c.against == rc && cost <= tol) return fix_column(s, fixed, j, 1, true, kGubDominatedTag);
    return kPassNoChange;
  }
  if (c.comp >= gub_all) {
    if (rc == 2) substitution_test(s, j, c);
    return kPassNoChange;
  }
  if (c.comp > 0) {
    // The implication work on binaries with both literals in GUB rows is done in the first round
    // only; later rounds keep just the cheap substitution test.
    if (s->round > 0) {
      if (rc == 2) substitution_test(s, j, c);
      return kPassNoChange;
    }
    // t is the number of plain rows. With gub_all 4 and comp 3, t is 1 and row_p is that single
    // row, so one row represents the whole side.
    const int t = gub_all - c.comp;
    if (c.comp == 1) return implications(s, fixed, j, 1, &c.row_c);
    if (t == 1) return implications(s, fixed, j, 1, &c.row_p);
    // Neither side is a single row. The smaller one is remembered by the sign: ~j for the
    // complemented side, j for the plain one. Complementing instead of negating keeps column 0
    // distinguishable.
    if (static_cast<int>(s->candidates.size()) < kCandidateLimit && std::min(c.comp, t) <= 10)
      s->candidates.push_back(c.comp < t ? ~j : j);
    return kPassNoChange;
  }
  if (rc == 2) substitution_test(s, j, c);
  return kPassNoChange;
}

// The row step after the fixings of one binary, then the odd coefficients of their rows.
int follow_up(Rounds *s, MipFixedColumns *fixed) {
  if (fixed->count == 0) return kPassNoChange;
  const int r = mipgub_follow_fixings(s->ctx, s->stack, s->settings, s->counters, fixed, 0,
                                      s->work.data(), static_cast<int>(s->work.size()));
  if (final_result(r)) return r;
  if (r != kPassNoChange) s->round_flag = true;
  const BbLpData *lp = s->ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  for (int t = 0; t < fixed->count; ++t) {
    const int j = fixed->list[t];
    // The fixed column's range is still walked to find the odd rows it touched, since losing a
    // column may allow their big coefficient to shrink.
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
      const int i = cw->index[p];
      if (!live_column_entry(lp, cw, p)) continue;
      if (lp->row_class[i] != kRowOddBinary && lp->row_class[i] != kRowOddBinaryForcing) continue;
      if (mipgub_tighten_big_coefficient(s->ctx, i, s->stack, s->settings, s->counters))
        s->round_flag = true;
    }
  }
  return kPassNoChange;
}

int scan(Rounds *s) {
  const BbIpData &ip = *s->ctx->ip;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int j = ip.int_col_list[q];
    if (s->ctx->lower[j] != 0 || s->ctx->upper[j] != 1 || s->ctx->col_status[j] <= 0 ||
        mippresl_column_nonlinear(s->ctx->lp, j) || !mippresl_unit_binary(s->ctx, j))
      continue;
    MipFixedColumns fixed{s->fixed_list.data(), 0};
    // The counts are taken before the rules run, and the flag below is decided from these same
    // counts even when the rules changed rows of j.
    const RowCounts c = counts_of(s->ctx, j);
    int &flags = s->ctx->lp->col_flags[j];
    flags &= ~kColGubBothLiterals;
    const int r = apply_rules(s, &fixed, j, c);
    if (final_result(r)) return r;
    if (c.comp > 0 && c.comp < c.gub_ineq + c.gub_eq + c.pq) flags |= kColGubBothLiterals;
    // Run after each binary, so that the next one is counted on rows that already reflect these
    // fixings.
    const int f = follow_up(s, &fixed);
    if (final_result(f)) return f;
  }
  return kPassNoChange;
}

// The listed literals, each through up to ten of its rows on the side it is read from.
int candidate_pass(Rounds *s) {
  const int count = static_cast<int>(s->candidates.size());
  // Only worthwhile when candidates are under 2% of the columns: of 1000 columns, 19 candidates
  // pass (950 < 1000) and 20 do not.
  if (s->round > 0 || count == 0 || 50 * count >= s->ctx->lp->col_count) return kPassNoChange;
  const BbLpData *lp = s->ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  for (int literal : s->candidates) {
    const int j = literal < 0 ? ~literal : literal;
    // Fixings made since the scan listed this column may have removed it or moved its bounds.
    if (s->ctx->col_status[j] <= 0 || s->ctx->lower[j] != 0 || s->ctx->upper[j] != 1) continue;
    // With ~j the coefficients are read as they are and negative packing entries match, the
    // complemented side; with j they are negated, so the plain side matches.
    const double sigma = literal < 0 ? 1.0 : -1.0;
    int rows[kCandidateRows], n = 0;
    for (int p = cw->start[j]; p < cw->start[j + 1] && n < kCandidateRows; ++p) {
      if (!live_column_entry(lp, cw, p)) continue;
      const int r = cw->index[p], cls = lp->row_class[r];
      const double a = sigma * cw->value[p];
      if ((cls == kRowSetPacking && a < 0) || (cls == kRowSetPackingReversed && a > 0) ||
          (cls == kRowOddBinaryForcing && lp->row_sense[r] != kSenseEqual &&
           std::fabs(cw->value[p]) > kOddCoefficient && a * lp->row_sense[r] < 0))
        rows[n++] = r;
    }
    if (n == 0) continue;
    MipFixedColumns fixed{s->fixed_list.data(), 0};
    const int r = implications(s, &fixed, j, n, rows);
    if (final_result(r)) return r;
    if (r != kPassNoChange) {
      const int f = follow_up(s, &fixed);
      if (final_result(f)) return f;
    }
  }
  return kPassNoChange;
}

}  // namespace

int mipgub_dominated_gub_literals(MipPresolveContext *ctx, PresolveStack *stack,
                                  const MipPresolveTolerances *settings,
                                  PresolveCounters *counters) {
  std::vector<int> list(ctx->lp->col_count), work(ctx->lp->col_count + ctx->lp->row_count + 1);
  int outcome = kPassNoChange;
  for (;;) {
    const int r = dominated_sweep(ctx, stack, settings, counters, &list, &work);
    if (final_result(r)) return r;
    if (r != kPassNoChange) outcome = kPassChanged;
    // Only a follow-up change can open new dominations, so a sweep that merely fixed literals ends
    // the loop, but is still reported as kPassChanged through outcome.
    if (r != kPassChanged) return outcome;
  }
}

int mipgub_dual_fixing_rounds(MipPresolveContext *ctx, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              int record_edges, int *row_marks) {
  const int n = ctx->lp->col_count, m = ctx->lp->row_count;
  // Positional initialization: the order must match the fields of Rounds, and the empty braces
  // stand for its five vectors.
  Rounds s{ctx, stack, settings, counters, record_edges, row_marks, {}, {}, {}, {}, {}};
  s.fixed_list.assign(n, 0);
  s.work.assign(n + m + 1, 0);
  s.marks.assign(n, 0);
  for (;;) {
    int r = scan(&s);
    if (final_result(r)) return r;
    r = candidate_pass(&s);
    if (final_result(r)) return r;
    // A successful substitution ends the routine at once, leaving the remaining work to a later
    // call on the rewritten rows.
    if (!s.substitutions.empty() &&
        mipgub_substitute_by_gub_equality(ctx, counters, static_cast<int>(s.substitutions.size()),
                                          s.substitutions.data()) > 0)
      return kPassChanged;
    // The two-row comparison runs only when the cheaper rules have settled; if it finds something,
    // both flags are set and the rules get another round.
    if (!s.round_flag) {
      r = mipgub_two_row_equalities(ctx, stack, settings, counters, s.work.data(),
                                    static_cast<int>(s.work.size()));
      if (final_result(r)) return r;
      if (r != kPassNoChange) s.round_flag = s.changed = true;
    }
    ++s.round;
    if (!s.round_flag) return s.changed ? kPassChanged : kPassNoChange;
    s.round_flag = false;
    // Candidates are dropped because they are used in the first round only.
    s.candidates.clear();
  }
}
