// A GUB row of a small binary model set up as the clique row extension hands it to its greedy
// covering: the clique index of the packing rows and class-6 pair lists, the row's literal
// marks, and the census of its neighbours (index mode over the index, matrix mode over the
// column-wise copy), with the work arrays of the state. Also the check that a reduction kept
// exactly the integer points of the model.
#ifndef TESTS_PRESOLVE_CLIQUE_COVER_FIXTURE_H
#define TESTS_PRESOLVE_CLIQUE_COVER_FIXTURE_H

#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_cover_greedy.h"
#include "mippresolve/mip_gub_lists.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_reduction_support.h"
#include "tests/presolve/gub_pass_fixture.h"

struct CliqueCoverFixture : GubPassFixture {
  // Builds the index and the census of GUB row `row` (no neighbour checks beyond the classes:
  // those are the census's own).
  void census(int row, bool matrix = false) {
    const BbLpData &l = lp();
    const int n = l.col_count, m = l.row_count;
    st = CliqueExtensionState{};
    st.ctx = &ctx();
    st.stack = &stack();
    st.counters = &counters();
    st.row = row;
    st.sign = l.row_class[row] == kRowSetPackingReversed ? -1 : 1;
    const SparseMatrix *rw = l.row_matrix;
    st.len = rw->start[row + 1] - rw->start[row];
    st.start = rw->start[row];
    col_start.assign(n + 1, 0);
    int total = 0;
    entries.assign(2 * m * n + 1, 0);
    const int lists = mipgub_count_list_incidence(&l, &mip.ip, &total, entries.data(),
                                                  col_start.data(), ctx().lower, ctx().upper);
    entries.resize(lists);
    col_slots.assign(total + 1, 0);
    mipgub_fill_list_incidence(&l, &mip.ip, lists, col_slots.data(), entries.data(),
                               col_start.data(), ctx().lower, ctx().upper);
    lit_mark.assign(n, 0);
    col_scratch.assign(n, 0);
    share_count.assign(std::max(lists, m) + 1, 0);
    entry_info.assign(st.len, 0);
    covered.assign(st.len, 0);
    fixed_list.assign(n, 0);
    fixed_count = 0;
    touched.clear();
    for (int k = 0; k < st.len; ++k) {
      const int j = rw->index[rw->start[row] + k];
      if (rw->value[rw->start[row] + k] != 0.0 && ctx().col_status[j] >= 0) lit_mark[j] = ~k;
    }
    for (int k = 0; k < st.len; ++k) {
      const int j = rw->index[rw->start[row] + k];
      if (rw->value[rw->start[row] + k] == 0.0 || ctx().col_status[j] < 0 ||
          ctx().lower[j] == ctx().upper[j])
        continue;
      if (matrix) {
        const SparseMatrix *cw = l.col_matrix;
        for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
          const int r = cw->index[p];
          if (r != row && cw->value[p] != 0.0 && packing(r)) touch(r);
        }
        continue;
      }
      for (int q = col_start[j]; q < col_start[j + 1]; ++q) {
        const int slot = col_slots[q];
        const int v = entries[slot];
        const int r = v >= 0 ? v : ~v;
        if (r == row || mippresl_row_deleted(&l, r)) continue;
        const int cls = l.row_class[r];
        if (packing(r) || cls == kRowOddBinaryForcing || cls == kRowOddBinaryForcingReversed)
          touch(slot);
      }
    }
    cover_rows.assign(touched.size() + 1, -1);
    st.entries = entries.data();
    st.col_start = col_start.data();
    st.col_slots = col_slots.data();
    st.use_matrix = matrix;
    st.touched = touched.data();
    st.touched_count = static_cast<int>(touched.size());
    st.lit_mark = lit_mark.data();
    st.share_count = share_count.data();
    st.col_scratch = col_scratch.data();
    st.entry_info = entry_info.data();
    st.covered_entries = covered.data();
    st.cover_rows = cover_rows.data();
    st.cover_room = static_cast<int>(cover_rows.size());
    st.fixed_list = fixed_list.data();
    st.fixed_count = &fixed_count;
    st.selection_cap = n + 1;
  }
  int cover() { return mipgub_cover_clique_row(&st); }
  // The marks the finales would clear after the covering handed over.
  void clear_finale_marks() {
    const SparseMatrix *rw = lp().row_matrix;
    for (int k = 0; k < st.len; ++k) lit_mark[rw->index[rw->start[st.row] + k]] = 0;
    for (int e : touched) share_count[e] = 0;
    std::fill(entry_info.begin(), entry_info.end(), 0);
  }
  // "" when every mark of the state is zero.
  std::string marks_left() const {
    for (int v : lit_mark)
      if (v) return "lit_mark left";
    for (int v : col_scratch)
      if (v) return "col_scratch left";
    for (int v : share_count)
      if (v) return "share_count left";
    return "";
  }
  int mark_of(int j) const { return lit_mark[j]; }
  bool packing(int r) {
    const int cls = lp().row_class[r];
    return (cls == kRowSetPacking || cls == kRowSetPackingReversed) &&
           !mippresl_row_deleted(&lp(), r);
  }
  bool removed_at(int j, double v) { return ctx().col_status[j] < 0 && ctx().upper[j] == v; }

  CliqueExtensionState st;
  std::vector<int> entries, col_start, col_slots, lit_mark, col_scratch, share_count, entry_info,
      covered, cover_rows, fixed_list, touched;
  int fixed_count = 0;

 private:
  void touch(int e) {
    if (share_count[e]++ == 0) touched.push_back(e);
  }
};

// "" when the integer points of the reduced model the context describes are exactly those of
// `original` (the removed columns at their fixed values); else the first point gained or lost.
inline std::string same_integer_points(const MipPresolveContext &ctx, const DenseLp &original) {
  double constant = 0;
  const DenseLp reduced = reduced_dense_model(ctx, original, &constant);
  const int n = static_cast<int>(original.costs.size());
  std::vector<int> all(n);
  for (int j = 0; j < n; ++j) all[j] = j;
  std::string failure;
  enumerate_box(std::vector<double>(n, 0.0), all, original.lower, original.upper,
                [&](const std::vector<double> &x) {
                  if (!failure.empty()) return;
                  bool fits_removed = true;
                  std::vector<double> y = x;
                  for (int j = 0; j < n; ++j) {
                    if (ctx.col_status[j] >= 0) continue;
                    fits_removed = fits_removed && x[j] == ctx.lower[j];
                    y[j] = 0.0;
                  }
                  const bool before = mip_point_violation(original, x).empty();
                  const bool after = fits_removed && mip_point_violation(reduced, y).empty();
                  if (before != after) {
                    failure = before ? "point lost:" : "point gained:";
                    for (double v : x) failure += " " + std::to_string(static_cast<int>(v));
                  }
                });
  return failure;
}

#endif
