// Pack-link bounds (see pack_link_tightening.h).
#include "mip/propagation/pack_link_tightening.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/analysis/bound_links.h"
#include "mip/context/bnb_context.h"
#include "mipdata/bblpdata_activity.h"

namespace {

constexpr double kLargeBound = 1e28;

// The rows with continuous or general integer columns whose sides the link marks describe.
bool selected_class(int c) {
  return c == kRowMixed || c == kRowContinuous || c == kRowContinuousUniform ||
         c == kRowInteger || c == kRowUnitInteger || c == kRowIntegerManyContinuous;
}

// The literal that alone switches column j off, -1 for none.
int pure_literal(const MipBnbContext *ctx, int j) {
  const BnbBranchState &br = ctx->branch;
  const int code = br.col_partner[j];
  if (code == 0 || (!br.col_partner_coef.empty() && br.col_partner_coef[j] != 0)) return -1;
  return std::abs(code) - 1;
}

// Per literal, the sum of a u of the side's columns it switches; `group` maps a literal to its
// slot (-1 none) and is left all -1 again.
struct Groups {
  std::vector<int> group;
  std::vector<int> literals;
  std::vector<double> sums;
};

struct PackLinkRun {
  MipBnbContext *ctx;
  double *lower, *upper;
  Groups groups;
};

// The largest sum of one literal's columns on row i's positive side (orient o), or false when
// the side is not switched by two or more literals of one set-packing row.
bool positive_side_bound(PackLinkRun *run, int i, double o, double *largest) {
  const MipBnbContext *ctx = run->ctx;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  Groups &g = run->groups;
  int pack = 0;
  bool ok = true;
  for (int e = rows->start[i]; e < rows->start[i + 1] && ok; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const double a = o * rows->value[e];
    if (run->lower[j] == run->upper[j]) continue;
    if (a <= 0) {
      ok = run->lower[j] >= -kLargeBound;
      continue;
    }
    const int literal = run->lower[j] == 0 ? pure_literal(ctx, j) : -1;
    const int p = literal >= 0 ? bandb_literal_pack_row(ctx, literal) : 0;
    ok = p != 0 && (pack == 0 || p == pack) && run->upper[j] <= kLargeBound;
    if (!ok) break;
    pack = p;
    if (g.group[literal] < 0) {
      g.group[literal] = static_cast<int>(g.literals.size());
      g.literals.push_back(literal), g.sums.push_back(0);
    }
    g.sums[g.group[literal]] += a * run->upper[j];
  }
  ok = ok && g.literals.size() >= 2;
  if (ok) *largest = std::max(0.0, *std::max_element(g.sums.begin(), g.sums.end()));
  for (const int l : g.literals) g.group[l] = -1;
  g.literals.clear(), g.sums.clear();
  return ok;
}

// Lowers the upper bound of column j to w when that is clearly lower and not below its lower
// bound; an integer column to the whole number at or below w.
bool lower_upper_to(PackLinkRun *run, int j, double w) {
  MipBnbContext *ctx = run->ctx;
  const double tol = std::max(1e-5, ctx->settings.feas_tol);
  if (!(run->upper[j] > w + tol) || w < run->lower[j]) return false;
  const int p = bnb_int_index(ctx, j);
  if (p < 0) {
    bblpdata_upper_bound_changed(&ctx->lpdata, j, run->upper[j], w);
    run->upper[j] = w;
    return true;
  }
  BbIpData &ip = ctx->ipdata;
  const double l = run->lower[j];
  const double u = l + std::trunc(w - l + ctx->settings.inttol);
  if (u >= ip.int_upper[p] || u >= kIntUpperInfinite) return false;
  bblpdata_int_upper_changed(&ctx->lpdata, j, ip.int_upper[p], static_cast<int>(u));
  ip.int_upper[p] = static_cast<int>(u);
  run->upper[j] = u;
  return true;
}

// Row i read as a >= row in orient o (1 its own, -1 negated).
bool tighten_side(PackLinkRun *run, int i, double o) {
  const SparseMatrix *rows = run->ctx->lpdata.row_matrix;
  double largest = 0;
  if (!positive_side_bound(run, i, o, &largest)) return false;
  double b = o * run->ctx->node.row_rhs[i];
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    b -= o * rows->value[e] * run->lower[j];
  }
  bool changed = false;
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const double a = o * rows->value[e];
    if (a >= 0 || run->lower[j] == run->upper[j]) continue;
    changed = lower_upper_to(run, j, run->lower[j] - (largest - b) / a) || changed;
  }
  return changed;
}

}  // namespace

int bandb_pack_link_tightening(MipBnbContext *ctx, double *lower, double *upper) {
  const BbLpData &lp = ctx->lpdata;
  const BnbBranchState &br = ctx->branch;
  const int n = lp.col_count;
  if (br.col_pack_row.empty() || br.col_partner.empty() || !lp.row_matrix) return 0;
  PackLinkRun run{ctx, lower, upper, {}};
  bool changed = false;
  for (int i = 0; i < lp.row_count; ++i) {
    const int sense = lp.row_sense[i];
    if (!(lp.row_flags[i] & kRowFlowStructure) ||
        !selected_class(static_cast<unsigned char>(lp.row_class[i])) || sense == kSenseFree)
      continue;
    if (run.groups.group.empty()) run.groups.group.assign(static_cast<size_t>(2 * n), -1);
    if (sense != kSenseLess) changed = tighten_side(&run, i, 1) || changed;
    if (sense != kSenseGreater) changed = tighten_side(&run, i, -1) || changed;
  }
  return changed ? 1 : 0;
}
