// A small binary model classified as the clique pass sees it, with the pass's clique index over
// its rows (every packing row one clique, every class-6 row its two-literal cliques) and the
// arrays the pass lends the clique row extension: the tests of the extension and of its stages.
#ifndef TESTS_PRESOLVE_CLIQUE_EXTENSION_FIXTURE_H
#define TESTS_PRESOLVE_CLIQUE_EXTENSION_FIXTURE_H

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "mippresolve/mip_clique_extension.h"
#include "mippresolve/mip_clique_extension_state.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_gub_lists.h"
#include "mippresolve/mip_gub_support.h"
#include "tests/presolve/gub_pass_fixture.h"

struct CliqueExtensionFixture : GubPassFixture {
  void build_index() {
    const int n = lp().col_count, m = lp().row_count;
    entries.assign(static_cast<size_t>(m + lp().nonzero_count + 1), 0);
    col_start.assign(static_cast<size_t>(n + 1), 0);
    int total = 0;
    const int lists = mipgub_count_list_incidence(&lp(), ctx().ip, &total, entries.data(),
                                                  col_start.data(), ctx().lower, ctx().upper);
    entries.resize(static_cast<size_t>(lists));
    col_slots.assign(static_cast<size_t>(total + 1), 0);
    mipgub_fill_list_incidence(&lp(), ctx().ip, lists, col_slots.data(), entries.data(),
                               col_start.data(), ctx().lower, ctx().upper);
    slot_of_row.assign(static_cast<size_t>(m), 0);
    for (int s = 0; s < lists; ++s)
      if (entries[s] >= 0) slot_of_row[entries[s]] = s + 1;
    work_room = 2 * n + 4 * m + 8 * lp().nonzero_count + 16;
  }
  // The pass's arrays for the current model, zero; the fixed list keeps its contents.
  void extend_arrays() {
    const int n = lp().col_count, m = lp().row_count;
    lit_mark.assign(static_cast<size_t>(n), 0);
    share_count.assign(std::max(entries.size(), static_cast<size_t>(m)), 0);
    col_scratch.assign(static_cast<size_t>(n), 0);
    row_scratch.assign(static_cast<size_t>(m), 0);
    work.assign(static_cast<size_t>(work_room), 0);
    fixed.resize(static_cast<size_t>(n + m), 0);
  }
  MipCliqueIndexView index_view() {
    MipCliqueIndexView v;
    v.slot_count = static_cast<int>(entries.size());
    v.entries = entries.data();
    v.slot_of_row = slot_of_row.data();
    v.col_start = col_start.data();
    v.col_slots = col_slots.data();
    return v;
  }
  // Sizes the pass's arrays (the fixed list keeps its contents) and runs the extension on row i,
  // building the index first when `build`.
  int extend(int i, int use_matrix = 0, int deferred = 0, bool build = true) {
    if (build) build_index();
    extend_arrays();
    MipCliqueExtensionArgs a;
    a.row = i;
    a.index = index_view();
    a.lit_mark = lit_mark.data();
    a.share_count = share_count.data();
    a.col_scratch = col_scratch.data();
    a.row_scratch = row_scratch.data();
    a.work = work.data();
    a.work_room = work_room;
    a.deferred = deferred;
    a.use_matrix = use_matrix;
    a.fixed_list = fixed.data();
    a.fixed_count = &fixed_count;
    a.rewrite_flag = &rewrite;
    a.merged_flag = &merged;
    return mipgub_extend_clique_by_neighbours(&ctx(), &stack(), &counters(), a);
  }
  // Runs the finales and the tail on row i as a covering would leave it: covers[t] the row of
  // cover step t + 1, step[j] the step that covered column j of row i (0: uncovered), and the
  // best step for the tail; with alternatives, covers[1] on are the second rows.
  int finales(int i, const std::vector<int> &covers, const std::vector<int> &step,
              CliqueCoverStep best = {}, int alternatives = 0) {
    build_index();
    const int n = lp().col_count, m = lp().row_count;
    extend_arrays();
    const SparseMatrix *rw = lp().row_matrix;
    CliqueExtensionState st;
    st.ctx = &ctx();
    st.stack = &stack();
    st.counters = &counters();
    st.row = i;
    st.sign = mipgub_row_orientation(&lp(), i);
    st.start = rw->start[i];
    st.len = rw->start[i + 1] - st.start;
    st.slot_count = static_cast<int>(entries.size());
    st.entries = entries.data();
    st.slot_of_row = slot_of_row.data();
    st.col_start = col_start.data();
    st.col_slots = col_slots.data();
    st.lit_mark = lit_mark.data();
    st.share_count = share_count.data();
    st.col_scratch = col_scratch.data();
    st.row_scratch = row_scratch.data();
    st.entry_info = work.data();
    st.work = work.data() + st.len;
    st.work_room = work_room - st.len;
    st.fixed_list = fixed.data();
    st.fixed_count = &fixed_count;
    st.cover_rows = fixed.data() + n;
    st.cover_room = m;
    st.merged_flag = &merged;
    st.rewrite_flag = &rewrite;
    st.selection_cap = n + 1;
    for (int k = 0; k < st.len; ++k) {
      const int j = rw->index[st.start + k];
      if (rw->value[st.start + k] == 0.0 || ctx().col_status[j] < 0) continue;
      ++st.active_entries;
      const int t = step[j];
      lit_mark[j] = t > 0 ? t : ~k;
      if (t > 0) {
        const int r = covers[t - 1];
        work[k] =
            mipgub_row_coefficient(&ctx(), r, j) * mipgub_row_orientation(&lp(), r) > 0 ? 1 : -1;
      }
    }
    st.steps = alternatives > 0 ? 2 : static_cast<int>(covers.size());
    std::copy(covers.begin(), covers.end(), st.cover_rows);
    st.alternatives = alternatives;
    st.best = best;
    fixed_count = merged = rewrite = 0;
    return mipgub_clique_extension_finales(&st);
  }
  int *fixed_list() {
    fixed.resize(static_cast<size_t>(lp().col_count + lp().row_count), 0);
    return fixed.data();
  }
  std::vector<int> fixed_columns() { return {fixed.begin(), fixed.begin() + fixed_count}; }
  // "" when every mark the pass lent is zero again.
  std::string marks_left() {
    auto zero = [](const std::vector<int> &v) {
      return std::all_of(v.begin(), v.end(), [](int x) { return x == 0; });
    };
    if (!zero(lit_mark)) return "lit_mark";
    if (!zero(share_count)) return "share_count";
    if (!zero(col_scratch)) return "col_scratch";
    if (!zero(row_scratch)) return "row_scratch";
    return "";
  }
  bool removed_at(int j, double v) { return ctx().col_status[j] < 0 && ctx().upper[j] == v; }
  // Makes the fixings the deferred mode listed, as the clique pass does after its second look:
  // 1, or -1 when a listed value lies outside its column's bounds.
  int apply_deferred() {
    for (int k = 0; k < fixed_count; ++k) {
      const int j = std::abs(fixed[k]) - 1, value = fixed[k] > 0 ? 1 : 0;
      if (value < ctx().lower[j] || value > ctx().upper[j]) return -1;
      if (ctx().col_status[j] >= 0 &&
          !mipgub_fix_binary(&ctx(), &stack(), &counters(), j, value, 0, 1))
        return 3;
    }
    return 1;
  }
  std::vector<int> entries, slot_of_row, col_start, col_slots;
  std::vector<int> lit_mark, share_count, col_scratch, row_scratch, work, fixed;
  int work_room = 0, fixed_count = 0, rewrite = 0, merged = 0;
};

#endif
