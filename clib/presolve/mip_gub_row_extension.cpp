// The extension of a GUB row by the literals that conflict with all of it.
#include "presolve/mip_gub_row_extension.h"

#include <algorithm>

#include "presolve/lp_presolve.h"
#include "presolve/mip_clique_fixing.h"
#include "presolve/mip_clique_rows.h"
#include "presolve/mip_reduction_support.h"
#include "presolve/mip_removal.h"

namespace {

// More true rows than this are not searched for common literals.
constexpr size_t kCoveringRowLimit = 10;

bool by_column(const GubLiteral &a, const GubLiteral &b) {
  return a.col < b.col;
}

// The sign of column c's literal in `sorted` (ordered by column), or 0 when c is not there.
int sign_in(const std::vector<GubLiteral> &sorted, int c) {
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), GubLiteral{c, 0}, by_column);
  return it != sorted.end() && it->col == c ? it->sign : 0;
}

bool holds(const std::vector<GubLiteral> &sorted, GubLiteral l) {
  return sign_in(sorted, l.col) == l.sign;
}

// Row i's packing literals ordered by column; false when it is no packing row as it stands.
bool sorted_literals(const MipPresolveContext *ctx, int i, std::vector<GubLiteral> *out) {
  if (!mipgub_row_literals(ctx, i, false, out)) return false;
  std::sort(out->begin(), out->end(), by_column);
  return true;
}

int delete_row(MipPresolveContext *ctx, PresolveCounters *counters, int i) {
  return mippresl_delete_row(i, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
}

// Equation r inside packing row p: p's literals outside r are 0, and p, which r then implies,
// goes. 1, or 3 when a fixing cannot be recorded.
int fix_outside_equation(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                         const std::vector<GubLiteral> &r_lits, int p,
                         const std::vector<GubLiteral> &p_lits, MipGubRowExtension *out) {
  for (const GubLiteral &l : p_lits) {
    if (sign_in(r_lits, l.col) != 0 || ctx->col_status[l.col] < 0) continue;
    if (!mipgub_fix_binary(ctx, stack, counters, l.col, l.sign > 0 ? 0 : 1, 1,
                           kGubExtensionFixingTag))
      return kPassNoMemory;
    ++out->fixed;
  }
  if (!mippresl_row_deleted(ctx->lp, p)) {
    const int d = delete_row(ctx, counters, p);
    if (d != 0) return d;
    ++out->deleted;
  }
  return kPassChanged;
}

// A true row that shares literals with r.
struct Cover {
  int row;
  std::vector<GubLiteral> lits;
};

// The literals (other than t, over columns outside r) that every cover holds, when the covers
// hold every literal of r together; empty otherwise.
std::vector<GubLiteral> common_literals(const std::vector<GubLiteral> &r_lits, GubLiteral t,
                                        const std::vector<Cover> &covers) {
  for (const GubLiteral &l : r_lits) {
    bool covered = false;
    for (const Cover &c : covers) covered = covered || holds(c.lits, l);
    if (!covered) return {};
  }
  std::vector<GubLiteral> common;
  for (const GubLiteral &l : covers[0].lits) {
    if (l.col == t.col || sign_in(r_lits, l.col) != 0) continue;
    bool everywhere = true;
    for (size_t k = 1; k < covers.size() && everywhere; ++k) everywhere = holds(covers[k].lits, l);
    if (everywhere) common.push_back(l);
  }
  return common;
}

}  // namespace

int mipgub_prepare_row_extension(MipPresolveContext *ctx, PresolveStack *stack,
                                 PresolveCounters *counters, int r, GubLiteral t,
                                 const std::vector<int> &true_rows, MipGubRowExtension *out) {
  *out = MipGubRowExtension{};
  std::vector<GubLiteral> r_lits, p_lits;
  if (!sorted_literals(ctx, r, &r_lits) || r_lits.empty()) return kPassNoChange;
  std::vector<Cover> covers;
  for (int p : true_rows) {
    if (p == r || !sorted_literals(ctx, p, &p_lits) || !holds(p_lits, t)) continue;
    size_t shared = 0;
    for (const GubLiteral &l : r_lits) shared += holds(p_lits, l);
    if (shared == 0) continue;
    if (shared == r_lits.size()) {
      if (mipgub_row_is_equation(ctx->lp, r))
        return fix_outside_equation(ctx, stack, counters, r_lits, p, p_lits, out);
      const int d = delete_row(ctx, counters, r);
      if (d != 0) return d;
      out->deleted = 1;
      return kPassChanged;
    }
    covers.push_back({p, p_lits});
  }
  if (covers.size() < 2 || covers.size() > kCoveringRowLimit) return kPassNoChange;
  out->common = common_literals(r_lits, t, covers);
  if (!out->common.empty())
    for (const Cover &c : covers) out->covering_rows.push_back(c.row);
  return kPassNoChange;
}

int mipgub_extend_gub_row(MipPresolveContext *ctx, PresolveCounters *counters, int r, GubLiteral t,
                          const MipGubRowExtension &ext) {
  if (mipgub_row_is_equation(ctx->lp, r)) return kPassNoChange;
  std::vector<int> literals;
  for (const GubLiteral &l : ext.common) literals.push_back(l.sign > 0 ? l.col : ~l.col);
  literals.push_back(t.sign > 0 ? t.col : ~t.col);
  if (!mipgub_extend_clique_row(ctx, r, nullptr, literals.data(), static_cast<int>(literals.size()),
                                counters, nullptr))
    return kPassNoChange;
  std::vector<GubLiteral> r_lits, p_lits;
  if (!sorted_literals(ctx, r, &r_lits)) return kPassChanged;
  for (int p : ext.covering_rows) {
    if (mipgub_row_is_equation(ctx->lp, p) || !sorted_literals(ctx, p, &p_lits)) continue;
    bool inside = true;
    for (const GubLiteral &l : p_lits) inside = inside && holds(r_lits, l);
    if (inside) delete_row(ctx, counters, p);
  }
  return kPassChanged;
}
