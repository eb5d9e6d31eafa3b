// The variable-bound links of the root (see bound_links.h).
#include "mip/analysis/bound_links.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/analysis/objective_step.h"
#include "mip/context/bnb_context.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/column_classes.h"

namespace {

// A bound of this magnitude counts as infinite in least_term, and switch_row links no column whose
// upper bound reaches it.
constexpr double kLargeBound = 1e28;
// group_row asks for an upper bound below this, a stricter limit than the one switch_row applies.
constexpr double kLinkedUpperLimit = 1e8;
constexpr double kRatioLimit = 1e8;
// From this many columns with several literals on, store() gives col_partner its two-slot layout.
constexpr int kSingleArrayMulti = 11;

// Compares the node's current bounds exactly, with no tolerance. The row readers move such columns
// to the right-hand side as constants.
bool fixed(const MipBnbContext *ctx, int j) {
  return ctx->node.col_lower[j] == ctx->node.col_upper[j];
}

// Judged by the current bounds, so a general integer column tightened to 0..1 counts as binary,
// while a binary already fixed does not.
bool is_binary(const MipBnbContext *ctx, int j) {
  return bnb_int_index(ctx, j) >= 0 && ctx->node.col_lower[j] == 0 && ctx->node.col_upper[j] == 1;
}

// The cast gives a value from 0 to 255, so it compares cleanly with the kRow... constants whatever
// the signedness of the stored type.
int row_class(const MipBnbContext *ctx, int i) {
  return static_cast<unsigned char>(ctx->lpdata.row_class[i]);
}

// The node's own right-hand sides take precedence; the LP data's serve while the node has none.
double row_rhs(const MipBnbContext *ctx, int i) {
  return ctx->node.row_rhs.empty() ? ctx->lpdata.rhs[i] : ctx->node.row_rhs[i];
}

// The candidates of every column while the rows are read.
class LinkCandidates {
 public:
  LinkCandidates(const MipBnbContext *ctx, int n)
      : ctx_(ctx), n_(n), count_(n, 0), primary_(n, 0), secondary_(n, 0), ratio_(n, 0.0) {}

  // Offers stored literal `code` (literal + 1) to column x.
  void offer(int x, int code) {
    // A literal already in one of the two slots is not counted again, so rereading the same link
    // from another row leaves count_ alone.
    if (code == primary_[x] || code == secondary_[x]) return;
    ++count_[x];
    // An on/off literal displaces a ratio link: x <= d z is given up as soon as some literal
    // switches x off outright.
    if (primary_[x] == 0 || ratio_[x] != 0) {
      ratio_[x] = 0;
      primary_[x] = code;
    } else if (weight(primary_[x]) <= weight(code)) {
      if (secondary_[x] == 0) secondary_[x] = code;
    } else {
      // The first slot goes to the literal with the smaller relaxation value. With a stored weight
      // of 0.6 and a new one of 0.2, the new code becomes primary and the old primary moves to
      // secondary; a former secondary is dropped but stays in count_.
      secondary_[x] = primary_[x];
      primary_[x] = code;
    }
  }

  // Records x <= d z. An on/off literal already present wins, and among ratio links the smallest
  // d, the tightest bound, is kept. count_ is not touched, so a column with a ratio link has count
  // 0.
  void offer_ratio(int x, int z, double d) {
    if (primary_[x] != 0 && !(ratio_[x] != 0 && d < ratio_[x])) return;
    ratio_[x] = d;
    primary_[x] = z + 1;
  }

  // z inherits the literals of x, whose being 0 switches z off.
  void inherit(int z, int x) {
    // A ratio link on z is kept; inherited literals do not replace it, unlike those given to
    // offer().
    if (ratio_[z] != 0) return;
    // A column without a link copies both slots of x. The caller has checked on_off(x), so the
    // primary copied here is not 0.
    if (primary_[z] == 0) {
      primary_[z] = primary_[x];
      secondary_[z] = secondary_[x];
      count_[z] += secondary_[x] ? 2 : 1;
      return;
    }
    for (const int code : {primary_[x], secondary_[x]}) {
      if (code == 0 || code == primary_[z]) continue;
      if (secondary_[z] == 0) secondary_[z] = code;
      ++count_[z];
    }
  }

  // True for a column that a literal switches off, false for an unlinked one or one with a ratio
  // link.
  bool on_off(int x) const { return primary_[x] != 0 && ratio_[x] == 0; }
  int count(int x) const { return count_[x]; }
  int primary(int x) const { return primary_[x]; }
  int secondary(int x) const { return secondary_[x]; }
  double ratio(int x) const { return ratio_[x]; }

 private:
  // The value of the literal in the relaxation snapshot: x_j for the column itself, 1 - x_j for
  // its complement. Without a snapshot entry both come to 0.5, and the tie leaves the earlier
  // candidate first.
  double weight(int code) const {
    const std::vector<double> &x = ctx_->relax.snapshot.x;
    const int literal = code - 1;
    const int j = literal < n_ ? literal : literal - n_;
    const double v = j < static_cast<int>(x.size()) ? x[j] : 0.5;
    return literal < n_ ? v : 1 - v;
  }

  const MipBnbContext *ctx_;
  int n_;
  // A slot holds literal + 1, so 0 means empty; literals below n_ are columns, those from n_ on
  // their complements. A nonzero ratio_ marks primary_ as the integer column z of x <= ratio * z
  // instead of an on/off literal.
  std::vector<int> count_, primary_, secondary_;
  std::vector<double> ratio_;
};

// The literal (+1) that switches the row's other columns off, from its binary y: y when the row
// reads s a_y y + ... <= 0, 1 - y when it reads s a_y y + ... <= s a_y with s a_y > 0; 0 none.
int off_literal(const MipBnbContext *ctx, int sense, int y, double a_y, double rest) {
  // Multiplying by the sense turns both kinds of inequality into <= form, so one pair of tests
  // covers them.
  const double z = ctx->settings.zero_tol, sy = sense * a_y, sr = sense * rest;
  // Example: x - 5y <= 0 has sy = -5 and sr = 0, so y = 0 forces x <= 0 and the code is y + 1.
  if (sy <= 0 && std::fabs(sr) < z) return y + 1;
  // Example: x + 5y <= 5 has sy = sr = 5, so y = 1 leaves no room for x. The literal is the
  // complement of y, code n + y + 1.
  if (sy > 0 && std::fabs(sr - sy) < z) return ctx->lpdata.col_count + y + 1;
  return 0;
}

// Reads a row with two open columns, a binary y and another column x, and offers x the literal of
// y that forces it to 0.
void switch_row(const MipBnbContext *ctx, int i, LinkCandidates *c) {
  const int sense = ctx->lpdata.row_sense[i];
  int y = -1, x = -1;
  double a_y = 0, a_x = 0, rest = 0;
  if (std::abs(sense) != 1 || !bandb_link_row_columns(ctx, i, &y, &x, &a_y, &a_x, &rest)) return;
  const int code = off_literal(ctx, sense, y, a_y, rest);
  // The row must press x down (s a_x > 0) onto a lower bound of exactly 0; otherwise the literal
  // would not fix x at 0.
  if (code == 0 || sense * a_x <= 0 || ctx->node.col_lower[x] != 0 ||
      ctx->node.col_upper[x] >= kLargeBound)
    return;
  c->offer(x, code);
}

// Reads a two-entry row between a continuous x and an integer z with right-hand side 0 as x <= d
// z. For 2x - 6z <= 0, d is 3.
void ratio_row(const MipBnbContext *ctx, int i, LinkCandidates *c) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int e0 = rows->start[i], sense = ctx->lpdata.row_sense[i];
  if (rows->start[i + 1] - e0 != 2 || std::abs(sense) != 1 || row_rhs(ctx, i) != 0) return;
  int x = lmatrix_plain_index(rows->index[e0]), z = lmatrix_plain_index(rows->index[e0 + 1]);
  double a_x = rows->value[e0], a_z = rows->value[e0 + 1];
  // Entry order is arbitrary, so the pair is swapped to put the integer column in z; the next test
  // then rejects pairs that are not one continuous and one integer.
  if (bnb_int_index(ctx, x) >= 0) {
    std::swap(x, z);
    std::swap(a_x, a_z);
  }
  if (fixed(ctx, x) || fixed(ctx, z) || bnb_int_index(ctx, x) >= 0 || bnb_int_index(ctx, z) < 0)
    return;
  const double d = std::fabs(a_z / a_x);
  // The signs must make the row an upper bound on x that grows with z.
  if (sense * a_z < 0 && sense * a_x > 0 && d < kRatioLimit) c->offer_ratio(x, z, d);
}

// The least of s a x over [lower, upper], or -inf.
double least_term(const MipBnbContext *ctx, int j, double sa) {
  // A positive coefficient has its least product at the lower bound, any other at the upper one.
  const double b = sa > 0 ? ctx->node.col_lower[j] : ctx->node.col_upper[j];
  return std::fabs(b) >= kLargeBound ? -HUGE_VAL : sa * b;
}

// Reads a row in which one binary may switch off several columns at once, and offers its literal
// to each column that the row then holds at 0.
void group_row(const MipBnbContext *ctx, int i, LinkCandidates *c) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int sense = ctx->lpdata.row_sense[i];
  if (std::abs(sense) != 1) return;
  int y = -1;
  double a_y = 0, rest = row_rhs(ctx, i);
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    // Fixed columns go into rest; the first open binary becomes y, and further binaries are
    // treated like the other columns.
    if (fixed(ctx, j))
      rest -= rows->value[e] * ctx->node.col_lower[j];
    else if (y < 0 && is_binary(ctx, j))
      y = j, a_y = rows->value[e];
  }
  const int code = y < 0 ? 0 : off_literal(ctx, sense, y, a_y, rest);
  if (code == 0) return;
  // With the literal at 0 the row reads sum s a_k x_k <= room over the other open columns.
  const double room = sense * (code == y + 1 ? rest : rest - a_y);
  // The sum of the least terms of all open columns but y. One unbounded term makes it -inf.
  double least = 0;
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    if (j != y && !fixed(ctx, j)) least += least_term(ctx, j, sense * rows->value[e]);
  }
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const double sa = sense * rows->value[e];
    if (j == y || fixed(ctx, j) || sa <= 0 || ctx->node.col_lower[j] != 0 ||
        ctx->node.col_upper[j] >= kLinkedUpperLimit)
      continue;
    // Taking out j's own least term leaves that of the others, so the left side is the most s a_j
    // x_j can reach. In 3u + 2v - 10y <= 0 with u, v >= 0, y = 0 gives both a limit of 0 and both
    // are linked. The term of j is finite here, as its lower bound is 0 and sa > 0, so -inf is not
    // subtracted from -inf; if another term is -inf the limit is infinite and j gets no link.
    if (room - (least - least_term(ctx, j, sa)) <= ctx->settings.zero_tol) c->offer(j, code);
  }
}

// Binaries do not inherit, being switches themselves. The 1.5 separates an integer range of 1 from
// one of 2 or more without an exact comparison.
bool inherits(const MipBnbContext *ctx, int z) {
  return !fixed(ctx, z) &&
         (bnb_int_index(ctx, z) < 0 || ctx->node.col_upper[z] - ctx->node.col_lower[z] > 1.5);
}

// A row s a_x x + sum s a_z z <= 0 with s a_x < 0 hands x's literals to its other columns.
void propagate(const MipBnbContext *ctx, LinkCandidates *c, std::vector<char> *visited) {
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rows = lp.row_matrix, *cols = lp.col_matrix;
  // One pass in column order: a column linked here passes its literals on in the same pass if its
  // index is above x, while earlier columns are not revisited.
  for (int x = 0; x < lp.col_count; ++x) {
    if (!c->on_off(x)) continue;
    for (int e = cols->start[x]; e < cols->start[x + 1]; ++e) {
      const int i = lmatrix_plain_index(cols->index[e]);
      // Entries from row_count on are not model rows. A visited row has already been taken up for
      // one column and is not read for a second.
      if (i >= lp.row_count || (*visited)[i]) continue;
      const int s = lp.row_sense[i];
      if (std::abs(s) != 1 || s * cols->value[e] >= 0 ||
          std::fabs(row_rhs(ctx, i)) >= ctx->settings.zero_tol)
        continue;
      (*visited)[i] = 1;
      // Every other column must have lower bound 0 and a coefficient that is non-negative in <=
      // form, unless its upper bound is 0 too. Then x = 0 forces them down: u + v - 4x <= 0 with x
      // = 0 gives u = v = 0.
      bool shape = true;
      for (int f = rows->start[i]; f < rows->start[i + 1] && shape; ++f) {
        const int z = lmatrix_plain_index(rows->index[f]);
        shape = z == x || (ctx->node.col_lower[z] == 0 &&
                           (s * rows->value[f] >= 0 || ctx->node.col_upper[z] == 0));
      }
      if (!shape) continue;
      for (int f = rows->start[i]; f < rows->start[i + 1]; ++f) {
        const int z = lmatrix_plain_index(rows->index[f]);
        if (z != x && inherits(ctx, z)) c->inherit(z, x);
      }
    }
  }
}

// The mixed and integer row classes that bandb_mark_forcing_rows and bandb_mark_flow_rows examine
// through the column links.
bool forcing_class(int c) {
  return c == kRowOneBinaryMixed || c == kRowMixed || c == kRowContinuous ||
         c == kRowContinuousUniform || c == kRowInteger || c == kRowUnitInteger ||
         c == kRowIntegerManyContinuous;
}

// With nothing but binaries open there is no column worth linking, and bandb_build_bound_links
// stops early.
bool open_columns_all_binary(const MipBnbContext *ctx) {
  for (int j = 0; j < ctx->lpdata.col_count; ++j)
    if (!fixed(ctx, j) && !is_binary(ctx, j)) return false;
  return true;
}

// Copies the candidates into the branching state. Without any link the arrays stay empty, which
// callers read as no links.
void store(MipBnbContext *ctx, const LinkCandidates &c) {
  const int n = ctx->lpdata.col_count;
  int k = 0, k1 = 0, k2 = 0, kv = 0;
  for (int j = 0; j < n; ++j) {
    if (c.primary(j) == 0) continue;
    ++k;
    k1 += c.count(j) == 1;
    k2 += c.count(j) > 1;
    // Counts ratio links; col_partner_coef is allocated only when there is one, so an empty array
    // means that all links are on/off.
    kv += c.ratio(j) != 0;
  }
  BnbBranchState &br = ctx->branch;
  if (k == 0) return;
  // One slot per column suffices while columns with several literals are few. With k = 30, k2 = 10
  // keeps n slots and k2 = 11 takes 2n; with k = 15, k2 = 8 takes 2n because 16 > 15.
  const bool single = k2 < kSingleArrayMulti && 2 * k2 <= k;
  br.col_partner.assign(single ? n : 2 * static_cast<size_t>(n), 0);
  if (kv > 0) br.col_partner_coef.assign(n, 0.0);
  for (int j = 0; j < n; ++j) {
    if (c.primary(j) == 0) continue;
    // A minus sign says that more literals exist than this slot shows, so readers must take the
    // absolute value before subtracting 1. The sign is set in the single layout too, where the
    // second literal is not stored.
    br.col_partner[j] = c.count(j) > 1 ? -c.primary(j) : c.primary(j);
    if (kv > 0) br.col_partner_coef[j] = c.ratio(j);
    if (!single && c.secondary(j) != 0)
      br.col_partner[n + j] = c.count(j) > 2 ? -c.secondary(j) : c.secondary(j);
  }
  // Set when every linked column has exactly one on/off literal. A ratio link has count 0 and so
  // clears it.
  br.col_links_single = k == k1 ? 1 : 0;
}

// Whether integer x, switched off by the literal `plain` (y) or its complement, has its cost
// pulling it towards 0 and exactly one row, no equality, holding it up from 0.
bool reverse_target(const MipBnbContext *ctx, int x, bool plain) {
  const BbLpData &lp = ctx->lpdata;
  const double c = lp.obj_sign * bblpdata_objective_coef(&lp, x);
  if (bnb_int_index(ctx, x) < 0 || (plain ? c < 0 : c > 0)) return false;
  const SparseMatrix *cols = lp.col_matrix;
  int blocking = 0;
  for (int e = cols->start[x]; e < cols->start[x + 1]; ++e) {
    const int i = lmatrix_plain_index(cols->index[e]);
    // Entries from row_count on are treated as free rows and do not count.
    const int sense = i < lp.row_count ? lp.row_sense[i] : kSenseFree;
    if (sense == kSenseFree) continue;
    if (sense == kSenseEqual) return false;
    blocking += plain ? sense * cols->value[e] <= 0 : sense * cols->value[e] > 0;
  }
  return blocking == 1;
}

// Whether binary y can leave the literal's value for free wherever x is 0: the switching row is
// its only lock in that direction, no equality holds it, and its cost does not pull it towards
// the literal.
bool reverse_switch(const MipBnbContext *ctx, int y, bool plain) {
  const BbLpData &lp = ctx->lpdata;
  const double c = lp.obj_sign * bblpdata_objective_coef(&lp, y);
  // In the plain case y would move from 1 to 0, so its down locks matter; for the complement it
  // moves from 0 to 1 and the up locks do.
  const int locks = plain ? lp.col_down_locks[y] : lp.col_up_locks[y];
  return (lp.col_flags[y] & kColSingleLock) && locks == 1 && (plain ? c >= 0 : c <= 0);
}

// The reverse links of the switching rows: y's slot holds 2n + 1 + x (negated for the
// complement) when every optimum with the literal on and x at 0 has an equally good twin with
// the literal off, so the branch that turns the literal on may ask x >= 1.
void build_reverse_links(MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  std::vector<int> &reverse = ctx->root_analysis.reverse_links;
  const int n = lp.col_count;
  reverse.clear();
  // The locks and column flags are indexed below, so without them the links stay empty.
  if (static_cast<int>(lp.col_down_locks.size()) < n || lp.col_flags.empty()) return;
  for (int i = 0; i < lp.row_count; ++i) {
    const int sense = lp.row_sense[i];
    int y = -1, x = -1;
    double a_y = 0, a_x = 0, rest = 0;
    if (row_class(ctx, i) != kRowVariableBound || std::abs(sense) != 1 ||
        !bandb_link_row_columns(ctx, i, &y, &x, &a_y, &a_x, &rest))
      continue;
    const int code = off_literal(ctx, sense, y, a_y, rest);
    const bool plain = code == y + 1;
    if (code == 0 || sense * a_x <= 0 || ctx->node.col_lower[x] != 0 ||
        !reverse_target(ctx, x, plain) || !reverse_switch(ctx, y, plain))
      continue;
    // Allocated at the first link found, so an empty vector means there are none.
    if (reverse.empty()) reverse.assign(n, 0);
    // The offset 2n + 1 keeps these codes above the on/off codes 1..2n. With n = 10 and x = 3 the
    // slot holds 24, or -24 for the complement.
    reverse[y] = plain ? 2 * n + 1 + x : -(2 * n + 1 + x);
  }
}

// The row classes whose own columns are tested against the set-packing rows, without going through
// the links.
bool is_flow_gub_class(int c) {
  return c == kRowUnitBinary || c == kRowBinaryKnapsack || c == kRowSetCovering ||
         c == kRowSetCoveringReversed;
}

// Whether the open columns of row i on one side (s a > 0 when positive, else s a <= 0), at least
// two, all lie in one set-packing row as themselves.
bool side_in_one_gub(const MipBnbContext *ctx, int i, double s, bool positive) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const std::vector<int> &pack = ctx->branch.col_pack_row;
  int common = 0, count = 0;
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    if (fixed(ctx, j) || (s * rows->value[e] > 0) != positive) continue;
    // A positive pack entry names the set-packing row (+ 1) that holds the column itself; a
    // negative one stands for its complement and disqualifies the side, as does 0.
    if (pack[j] <= 0 || (common != 0 && pack[j] != common)) return false;
    common = pack[j];
    ++count;
  }
  return count >= 2;
}

// Tests both sides of a pure binary row for a group of two or more columns from one set-packing
// row.
bool gub_row_flows(const MipBnbContext *ctx, int i) {
  const int sense = ctx->lpdata.row_sense[i];
  for (const double s :
       {sense == kSenseGreater ? -1.0 : 1.0, sense == kSenseGreater ? 1.0 : -1.0}) {
    if (side_in_one_gub(ctx, i, s, false) || side_in_one_gub(ctx, i, s, true)) return true;
    // An inequality is read in its own orientation alone; an equality is tried with the signs
    // reversed as well.
    if (sense != kSenseEqual) break;
  }
  return false;
}

// One side of a mixed row (a > 0 or a < 0): its open columns, each switched off by a pure on/off
// literal or itself a binary, with their literals.
struct FlowSide {
  std::vector<int> cols, literals;
  int gub = 0;  // the set-packing row (+ 1) all literals share, 0 none
  bool qualifies = false;
  bool distinct = false;  // no literal twice
  int binaries = 0;       // distinct binaries named
};

// Collects one side of row i and the literal behind each of its columns. It indexes col_partner,
// so the links must have been built.
FlowSide flow_side(const MipBnbContext *ctx, int i, bool positive) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const BnbBranchState &br = ctx->branch;
  const int n = ctx->lpdata.col_count;
  FlowSide side;
  bool linked = true;
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    if (fixed(ctx, j) || rows->value[e] == 0 || (rows->value[e] > 0) != positive) continue;
    const bool pure =
        br.col_partner[j] != 0 && (br.col_partner_coef.empty() || br.col_partner_coef[j] == 0);
    linked = linked && (pure || is_binary(ctx, j));
    side.cols.push_back(j);
    // The stored sign marks further literals and is stripped here. A column without an on/off link
    // stands as its own literal, which is valid for a binary and otherwise leaves the side
    // unqualified.
    side.literals.push_back(pure ? std::abs(br.col_partner[j]) - 1 : j);
  }
  side.qualifies = linked && side.cols.size() >= 2;
  if (!side.qualifies) return side;
  for (const int l : side.literals) {
    const int g = bandb_literal_pack_row(ctx, l);
    // One literal outside the common set-packing row ends the test with gub 0; distinct and
    // binaries then keep their defaults.
    if (g == 0 || (side.gub != 0 && g != side.gub)) {
      side.gub = 0;
      return side;
    }
    side.gub = g;
  }
  std::vector<int> binaries;
  // A literal and its complement map to the same binary. Literals 4, 4 and 7 give binaries = 2 and
  // distinct = false.
  for (const int l : side.literals) binaries.push_back(l < n ? l : l - n);
  std::sort(binaries.begin(), binaries.end());
  side.binaries =
      static_cast<int>(std::unique(binaries.begin(), binaries.end()) - binaries.begin());
  std::vector<int> sorted = side.literals;
  std::sort(sorted.begin(), sorted.end());
  side.distinct = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
  return side;
}

// The records of a side whose literals are distinct members of one set-packing row: with the
// literal of column x on, every other column of the side is off, so x alone covers rest / a.
// Only literals of a binary at 1 make records; a column that is its own literal makes none.
void prepare_records(const MipBnbContext *ctx, int i, const FlowSide &side, double rest,
                     std::vector<ImpliedLowerRecord> *records, std::vector<char> *used) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int n = ctx->lpdata.col_count;
  for (size_t k = 0; k < side.cols.size(); ++k) {
    const int x = side.cols[k], y = side.literals[k];
    // used spans all rows of the scan, so a column enters at most one prepared record, as trigger
    // or as target.
    if (y >= n || y == x || (*used)[x] || (*used)[y] || ctx->node.col_lower[x] != 0) continue;
    double a = 0;
    for (int e = rows->start[i]; e < rows->start[i + 1]; ++e)
      if (lmatrix_plain_index(rows->index[e]) == x) a = rows->value[e];
    (*used)[x] = (*used)[y] = 1;
    // For rest = 12 and a = 4, y at 1 asks x >= 3. On the negative side both numbers are negative,
    // so the quotient is again positive.
    records->push_back({y, x, -1, -1, rest / a});
  }
}

// The mixed rows' test and records; true when the row is marked.
bool mixed_row_flows(const MipBnbContext *ctx, int i, std::vector<ImpliedLowerRecord> *records,
                     std::vector<char> *used) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int sense = ctx->lpdata.row_sense[i];
  double rest = row_rhs(ctx, i);
  bool unbounded = false;
  // Leaves in rest what the columns must contribute beyond their lower bounds. An open column
  // without a finite lower bound rules out records but not the mark.
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    if (ctx->node.col_lower[j] < -kLargeBound && !fixed(ctx, j))
      unbounded = true;
    else
      rest -= rows->value[e] * ctx->node.col_lower[j];
  }
  const FlowSide pos = flow_side(ctx, i, true), neg = flow_side(ctx, i, false);
  const bool p = pos.qualifies && pos.gub != 0 && pos.binaries >= 2;
  const bool nq = neg.qualifies && neg.gub != 0;
  // Here the positive side must carry at least rest, as the negative terms can only lower the
  // activity; the next test is the mirror case for the negative side.
  if (!unbounded && p && pos.distinct && rest > 1e-4 && sense <= 0)
    prepare_records(ctx, i, pos, rest, records, used);
  if (!unbounded && nq && neg.distinct && -rest > 1e-4 && sense >= 0)
    prepare_records(ctx, i, neg, rest, records, used);
  // A qualifying negative side marks a row with sense <= 0 at once; otherwise the positive side
  // must qualify too, with at least two binaries behind the negative one.
  if (nq) return sense <= 0 || (p && neg.binaries >= 2);
  return p && sense >= 0;
}

// Appends the prepared records whose two columns have none yet; an integer target's value is
// rounded up (to within 0.01).
void append_records(MipBnbContext *ctx, const std::vector<ImpliedLowerRecord> &records) {
  BnbBranchState &br = ctx->branch;
  const int n = ctx->lpdata.col_count;
  if (records.empty()) return;
  if (br.implied_lower_of.empty()) br.implied_lower_of.assign(n, 0);
  std::vector<char> taken(n, 0);
  // Columns in existing records are taken first, so a column has one role in one record over the
  // whole list.
  for (const ImpliedLowerRecord &r : br.implied_lower_list) {
    taken[r.trigger] = 1;
    taken[r.target] = 1;
  }
  for (ImpliedLowerRecord r : records) {
    if (taken[r.trigger] || taken[r.target]) continue;
    // 2.3 becomes trunc(3.29) = 3, while 2.005 becomes trunc(2.995) = 2, so slight numerical
    // excess does not raise the bound by a whole unit.
    if (bnb_int_index(ctx, r.target) >= 0) r.value = std::trunc(r.value + 0.99);
    br.implied_lower_list.push_back(r);
    // Stores the position in the list plus 1, leaving 0 for a column without a record.
    br.implied_lower_of[r.target] = static_cast<int>(br.implied_lower_list.size());
    taken[r.trigger] = taken[r.target] = 1;
  }
}

}  // namespace

// Returns the set-packing row (+ 1) that holds this literal, or 0. With n = 10 and pack[3] = -5,
// literal 13 gives 5 and literal 3 gives 0.
int bandb_literal_pack_row(const MipBnbContext *ctx, int literal) {
  const int n = ctx->lpdata.col_count;
  const std::vector<int> &pack = ctx->branch.col_pack_row;
  if (literal < n) return pack[literal] > 0 ? pack[literal] : 0;
  return pack[literal - n] < 0 ? -pack[literal - n] : 0;
}

// Flags rows whose open columns all have on/off links and coefficients of one sign. It indexes
// col_partner without a check, so that array must not be empty.
void bandb_mark_forcing_rows(MipBnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rows = lp.row_matrix;
  const std::vector<int> &partner = ctx->branch.col_partner;
  const std::vector<double> &coef = ctx->branch.col_partner_coef;
  for (int i = 0; i < lp.row_count; ++i) {
    if (!forcing_class(row_class(ctx, i)) || std::fabs(row_rhs(ctx, i)) <= ctx->settings.feas_tol)
      continue;
    bool positive = true, non_positive = true;
    for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
      const int j = lmatrix_plain_index(rows->index[e]);
      if (fixed(ctx, j)) continue;
      const bool pure = partner[j] != 0 && (coef.empty() || coef[j] == 0);
      positive = positive && pure && rows->value[e] > 0;
      non_positive = non_positive && pure && rows->value[e] <= 0;
    }
    // The sense must ask the side for a minimum amount: positive coefficients in a >= row, or
    // negative ones in a <= row. The flag is added to those already set.
    const int s = lp.row_sense[i];
    if ((positive && s <= 0) || (non_positive && s >= 0)) lp.row_flags[i] |= kRowForcingLinks;
  }
}

// Splits a row into a binary y, one other open column x and the constant rest. Returns false if
// either is absent or a third open column appears; the outputs may then be partly filled. Of two
// open binaries the first in entry order becomes y and the second x.
bool bandb_link_row_columns(const MipBnbContext *ctx, int i, int *y, int *x, double *a_y,
                            double *a_x, double *rest) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  *y = *x = -1;
  *rest = row_rhs(ctx, i);
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const double a = rows->value[e];
    if (fixed(ctx, j)) {
      *rest -= a * ctx->node.col_lower[j];
    } else if (*y < 0 && is_binary(ctx, j)) {
      *y = j;
      *a_y = a;
    } else if (*x < 0) {
      *x = j;
      *a_x = a;
    } else {
      return false;
    }
  }
  return *x >= 0 && *y >= 0;
}

// Rebuilds the links in a fixed order: candidates from the rows, propagation, storage, then the
// forcing marks that read the stored links, and last the reverse links. Returns 0 or
// ZKERR_OUT_OF_MEMORY.
int bandb_build_bound_links(MipBnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  BnbBranchState &br = ctx->branch;
  br.col_partner.clear();
  br.col_partner_coef.clear();
  br.col_links_single = 0;
  if (!lp.row_matrix || !lp.col_matrix || lp.row_class.empty() || open_columns_all_binary(ctx))
    return 0;
  try {
    LinkCandidates c(ctx, lp.col_count);
    std::vector<char> visited(lp.row_count, 0);
    for (int i = 0; i < lp.row_count; ++i) {
      switch (row_class(ctx, i)) {
        case kRowVariableBound:
          switch_row(ctx, i, &c);
          break;
        case kRowIntegerContinuous:
          ratio_row(ctx, i, &c);
          break;
        case kRowBinarySwitch:
        case kRowBinarySwitchTight:
        case kRowOneBinaryTight:
        case kRowBinarySwitchWeak:
          group_row(ctx, i, &c);
          break;
        default:
          break;
      }
    }
    // Propagation needs the candidates of all rows, so it follows the scan.
    propagate(ctx, &c, &visited);
    store(ctx, c);
  } catch (const std::bad_alloc &) {
    // The arrays are dropped together, so a failure cannot leave ratio links looking like on/off
    // literals.
    br.col_partner.clear();
    br.col_partner_coef.clear();
    return ZKERR_OUT_OF_MEMORY;
  }
  if (!br.col_partner.empty()) bandb_mark_forcing_rows(ctx);
  try {
    build_reverse_links(ctx);
  } catch (const std::bad_alloc &) {
    ctx->root_analysis.reverse_links.clear();
    return ZKERR_OUT_OF_MEMORY;
  }
  return 0;
}

// Marks the rows with flow structure and returns their number. It reads the set-packing rows and
// the column links, so both have to be in place before the call.
int bandb_mark_flow_rows(MipBnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  if (ctx->branch.col_pack_row.empty() || ctx->root_analysis.gub_count == 0 || !lp.row_matrix)
    return 0;
  int marked = 0;
  try {
    std::vector<ImpliedLowerRecord> records;
    std::vector<char> used(lp.col_count, 0);
    // flow_side indexes col_partner, so mixed rows are skipped when no links were stored.
    const bool links = !ctx->branch.col_partner.empty();
    for (int i = 0; i < lp.row_count; ++i) {
      const int c = row_class(ctx, i);
      bool flows = false;
      if (is_flow_gub_class(c))
        flows = gub_row_flows(ctx, i);
      else if (forcing_class(c) && links)
        flows = mixed_row_flows(ctx, i, &records, &used);
      if (!flows) continue;
      lp.row_flags[i] |= kRowFlowStructure;
      ++marked;
    }
    // Records are appended after the scan, against the list as it stood before.
    append_records(ctx, records);
  } catch (const std::bad_alloc &) {
    // Rows already flagged keep their marks when memory runs out, and the count returned covers
    // them.
    return marked;
  }
  return marked;
}

// Finds binaries whose single entry is a switching row and whose cost opposes turning the literal
// on; an optimum then turns it on just where x is positive. Returns 1, or 0 when memory ran out.
int bandb_singleton_column_links(MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count;
  BnbRootAnalysis &ra = ctx->root_analysis;
  const double z = ctx->settings.zero_tol;
  if (!lp.col_matrix || !lp.row_matrix) return 1;
  for (int p = 0; p < ctx->ipdata.int_col_count; ++p) {
    const int j = ctx->ipdata.int_col_list[p];
    const SparseMatrix *cols = lp.col_matrix;
    if (cols->start[j + 1] - cols->start[j] != 1) continue;
    const int i = lmatrix_plain_index(cols->index[cols->start[j]]);
    int y = -1, x = -1;
    double a_y = 0, a_x = 0, rest = 0;
    if (i >= lp.row_count || row_class(ctx, i) != kRowVariableBound ||
        std::abs(lp.row_sense[i]) != 1 ||
        !bandb_link_row_columns(ctx, i, &y, &x, &a_y, &a_x, &rest) || y != j)
      continue;
    // x must take whole values, since that is what lifts x > 0 to x >= 1.
    const bool whole = bnb_int_index(ctx, x) >= 0 || (lp.col_flags[x] & kColIntegralValued);
    const double c = bblpdata_objective_coef(&lp, j);
    // The same two patterns as in off_literal: rest 0 with a negative a_y, or rest equal to a
    // positive a_y.
    const bool off = (a_y < 0 && std::fabs(rest) < z) || (a_y > 0 && std::fabs(rest - a_y) < z);
    if (!whole || a_x <= 0 || ctx->node.col_lower[x] != 0 || lp.obj_sign * a_y * c >= 0 || !off)
      continue;
    try {
      // Both arrays are created together at the first link and cleared together on failure.
      if (ra.implied_lb_value.empty()) {
        ra.implied_lb_value.assign(n, 0.0);
        ra.implied_lb_literal.assign(n, 0);
      }
    } catch (const std::bad_alloc &) {
      ra.implied_lb_value.clear();
      ra.implied_lb_literal.clear();
      return 0;
    }
    // Uses the literal + 1 code: j + 1 for the binary itself, n + 1 + j for its complement. With n
    // = 10 and j = 2 these are 3 and 13. A later binary for the same x overwrites the entry.
    ra.implied_lb_literal[x] = a_y < 0 ? j + 1 : n + 1 + j;
    ra.implied_lb_value[x] = 1;
  }
  return 1;
}
