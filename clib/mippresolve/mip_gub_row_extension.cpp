// The extension of a GUB row by the literals that conflict with all of it.
#include "mippresolve/mip_gub_row_extension.h"

#include <algorithm>

#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_clique_rows.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

// More true rows than this are not searched for common literals.
constexpr size_t kCoveringRowLimit = 10;

int delete_row(MipPresolveContext *ctx, PresolveCounters *counters, int i) {
  return mippresl_delete_row(i, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
}

// Equation r inside packing row p: p's literals outside r are 0, and p, which r then implies,
// goes. 1, 3 when a fixing cannot be recorded, -1 when a column was removed at the value that
// makes its literal 1.
int fix_outside_equation(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                         const std::vector<GubLiteral> &r_lits, int p,
                         const std::vector<GubLiteral> &p_lits, MipGubRowExtension *out) {
  for (const GubLiteral &l : p_lits) {
    if (mipgub_literal_sign(r_lits, l.col) != 0) continue;
    const int f = mipgub_fix_literal(ctx, stack, counters, l, 0, 1, kGubExtensionFixingTag);
    if (f < 0 || f == kPassNoMemory) return f;
    out->fixed += f;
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
    for (const Cover &c : covers) covered = covered || mipgub_holds_literal(c.lits, l);
    if (!covered) return {};
  }
  std::vector<GubLiteral> common;
  for (const GubLiteral &l : covers[0].lits) {
    if (l.col == t.col || mipgub_literal_sign(r_lits, l.col) != 0) continue;
    bool everywhere = true;
    for (size_t k = 1; k < covers.size() && everywhere; ++k)
      everywhere = mipgub_holds_literal(covers[k].lits, l);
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
  if (!mipgub_sorted_packing_literals(ctx, r, &r_lits) || r_lits.empty()) return kPassNoChange;
  std::vector<Cover> covers;
  for (int p : true_rows) {
    if (p == r || !mipgub_sorted_packing_literals(ctx, p, &p_lits) ||
        !mipgub_holds_literal(p_lits, t))
      continue;
    size_t shared = 0;
    for (const GubLiteral &l : r_lits) shared += mipgub_holds_literal(p_lits, l);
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
  if (!mipgub_sorted_packing_literals(ctx, r, &r_lits)) return kPassChanged;
  for (int p : ext.covering_rows) {
    if (mipgub_row_is_equation(ctx->lp, p) || !mipgub_sorted_packing_literals(ctx, p, &p_lits))
      continue;
    bool inside = true;
    for (const GubLiteral &l : p_lits) inside = inside && mipgub_holds_literal(r_lits, l);
    if (inside) delete_row(ctx, counters, p);
  }
  return kPassChanged;
}
