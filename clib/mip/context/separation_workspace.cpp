// The separation workspace: its build from the context, its release and the choice of the rows
// for flow-path cuts.
#include "mip/context/separation_workspace.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

// Row classes whose rows never carry a flow path: the pure-binary classes, the switch and
// reversed packing and covering classes.
constexpr int kNoFlowPathClasses[] = {1, 2, 3, 4, 5, 6, 7, 12, 13, 15, 17, 19, 22, 23, 26, 27};
// Both tests in is_path_row need two entries of one sign and one of the other, so a row with fewer
// than three entries can't qualify.
constexpr int kMinPathRowLength = 3;
constexpr int kMaxPathRowLength = 1000;
constexpr int kLongPathRowLength = 100;

// Rows, columns, integer columns and pool cuts, held in 64 bits so that sums over them are formed
// in 64 bits too.
struct Sizes {
  int64_t m, n, n_int, f;
};

// The block sizes, in 64 bits so that a large model cannot wrap them into a short block.
struct BlockSizes {
  int64_t cut_room, int_capacity, list, value;
};

BlockSizes block_sizes(const Sizes &s, int extra) {
  BlockSizes b;
  b.cut_room = extra + s.m + s.f + 1;
  const int64_t a = b.cut_room;
  // With m = 10, n = 20, n_int = 20, f = 5 and extra = 4, the cut room a is 20, the first size is
  // 20 + 20 + 50 + 80 = 170 and the second 121. row_used starts at 4n + 6m + 1 = 141 and gets the
  // last 29 entries, a + extra + f.
  b.int_capacity =
      std::max(std::max(s.m + 1, a) + a + 5 * s.m + 4 * s.n, 2 * s.n + 3 * s.n_int + a + 1);
  b.list = std::max(s.m, s.n) + s.m + 2 * s.n;
  b.value = std::max(2 * s.m, s.n);
  return b;
}

// Must pass before the sizes are narrowed to int for cut_room and int_capacity.
bool fits_int(const BlockSizes &b) {
  return b.cut_room <= INT_MAX && b.int_capacity <= INT_MAX && b.list <= INT_MAX &&
         b.value <= INT_MAX;
}

// The offsets depend on m and n alone, so a block that grows with both unchanged keeps each view's
// contents in place. The pointers themselves go stale when the vector reallocates, hence a new
// carve after each resize.
void carve_int_block(SeparationWorkspace *ws, int64_t m, int64_t n) {
  int *p = ws->int_block.data();
  ws->vlb_link = p;
  ws->vub_link = p + (n + m);
  ws->col_row_link = p + 2 * (n + m);
  ws->row_link_a = p + 3 * n + 2 * m;
  ws->row_link_b = p + 3 * n + 3 * m;
  ws->row_link_c = p + 3 * n + 4 * m;
  ws->col_scratch = p + 3 * n + 5 * m;
  ws->special_rows = p + 4 * n + 5 * m;
  ws->row_used = p + 4 * n + 6 * m + 1;
}

// Runs once all blocks have their final size; col_marks and col_values are derived from the views
// set just before them.
void carve_views(SeparationWorkspace *ws, int64_t m, int64_t n) {
  carve_int_block(ws, m, n);
  ws->row_marks = ws->mark_block.data();
  ws->col_marks = ws->row_marks + m;
  ws->row_rhs = ws->double_block.data();
  ws->col_values = ws->row_rhs + m;
  ws->vlb_coef = ws->vlb_coef_block.data();
  ws->vub_coef = ws->vub_coef_block.data();
  ws->col_list = ws->list_block.data() + m;
  ws->items = ws->list_block.data() + m + n;
  ws->value_block_tail = ws->value_block.data() + m;
}

bool is_flow_path_candidate(const BbLpData &lp, int r) {
  if (lp.row_flags[r] & (kRowIgnored | kRowNonlinear)) return false;
  const int cls = static_cast<unsigned char>(lp.row_class[r]);
  return std::find(std::begin(kNoFlowPathClasses), std::end(kNoFlowPathClasses), cls) ==
         std::end(kNoFlowPathClasses);
}

int row_length(const BbLpData &lp, int r) {
  return lp.row_matrix->start[r + 1] - lp.row_matrix->start[r];
}

int column_entry_count(const BbLpData &lp, const SolverModel *model, int j) {
  if (lp.col_matrix) return lp.col_matrix->start[j + 1] - lp.col_matrix->start[j];
  return model->col_len[j];
}

// Entries on free columns by the sign of the coefficient, for columns with a variable upper
// bound (b) and the others (o); `lonely` when a free column occurs in no other row.
struct PathCounts {
  int pb = 0, nb = 0, po = 0, no = 0;
  bool lonely = false;
};

// Reads the links and scaled-bound marks of the workspace, so these must be filled first: with the
// zeros of a fresh build, pb and nb stay 0 and is_path_row refuses every row.
PathCounts count_path_entries(const SeparationWorkspace &ws, const BbLpData &lp,
                              const SolverModel *model, int r) {
  PathCounts c;
  const SparseMatrix &rows = *lp.row_matrix;
  for (int e = rows.start[r]; e < rows.start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows.index[e]);
    if (ws.lower[j] == ws.upper[j]) continue;
    // One such column rules the row out, so the count stops here with partial numbers; the caller
    // tests `lonely` before it uses them.
    if (column_entry_count(lp, model, j) == 1) {
      c.lonely = true;
      return c;
    }
    const bool positive = rows.value[e] > 0;
    // A column whose upper link is scaled by a general integer counts among the others, since its
    // link is not binary.
    if (ws.vub_link[j] >= 1 && !(ws.col_marks[j] & kColMarkScaledBound))
      ++(positive ? c.pb : c.nb);
    else
      ++(positive ? c.po : c.no);
  }
  return c;
}

// The second test is the first for the row times -1; sense 0 may pass by either. For x1 + x2 - x3
// with only x1 linked, pb = po = no = 1: it passes with sense <= 0 and fails with sense > 0, as nb
// is 0.
bool is_path_row(const PathCounts &c, int sense) {
  return (c.pb >= 1 && c.no + c.nb >= 1 && c.pb + c.po >= 2 && sense <= 0) ||
         (c.nb >= 1 && c.pb + c.po >= 1 && c.no + c.nb >= 2 && sense >= 0);
}

}  // namespace

int divbandb_sepwork_init(SeparationWorkspace *ws, MipBnbContext *ctx, int extra) {
  ws->flow_path_rows.clear();
  ws->clique_cuts.clear();
  ws->clique_cut_nnz = 0;
  int f = 0;
  cutpool_get_status(ctx->model, &f, nullptr);
  const Sizes s{ctx->lpdata.row_count, ctx->lpdata.col_count, ctx->ipdata.int_col_count, f};
  ws->rows_plus_cols = static_cast<int>(s.m + s.n);
  const BlockSizes b = block_sizes(s, extra);
  if (!fits_int(b)) return 0;
  try {
    ws->int_block.assign(b.int_capacity, 0);
    ws->list_block.assign(b.list, 0);
    ws->value_block.assign(b.value, 0);
    ws->vlb_coef_block.assign(s.n, 0);
    ws->vub_coef_block.assign(s.n, 0);
    ws->mark_block.assign(s.m + s.n, 0);
    ws->double_block.assign(s.m + s.n, 0);
    ws->row_scratch.assign(s.m, 0);
    ws->row_pairs.assign(s.m, CutIntPair{});
    ws->row_scores.assign(s.m, CutRowScore{});
  } catch (const std::bad_alloc &) {
    return 0;
  }
  ws->int_capacity = static_cast<int>(b.int_capacity);
  ws->cut_room = static_cast<int>(b.cut_room);
  carve_views(ws, s.m, s.n);
  // Only the pointers are taken, so bounds changed in place are seen by the separators without a
  // refresh.
  ws->lower = ctx->model->lower;
  ws->upper = ctx->model->upper;
  return 1;
}

int divbandb_sepwork_grow_cut_room(SeparationWorkspace *ws, MipBnbContext *ctx, int extra) {
  int f = 0;
  cutpool_get_status(ctx->model, &f, nullptr);
  const Sizes s{ctx->lpdata.row_count, ctx->lpdata.col_count, ctx->ipdata.int_col_count, f};
  // Equivalent to cut_room >= the room a build would give now. Built with m = 100, f = 10 and
  // extra = 50 it is 161; a call with f = 40 and extra = 20 needs 161 and returns, with f = 41 it
  // grows to 162.
  if (ws->cut_room > s.f + extra + s.m) return 1;
  const BlockSizes b = block_sizes(s, extra);
  if (!fits_int(b)) return 0;
  try {
    // The block never shrinks, and a failed resize leaves the vector and its views as they were;
    // the recorded sizes change only afterwards.
    ws->int_block.resize(std::max<int64_t>(b.int_capacity, ws->int_capacity), 0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  ws->int_capacity = static_cast<int>(ws->int_block.size());
  ws->cut_room = static_cast<int>(b.cut_room);
  carve_int_block(ws, s.m, s.n);
  std::fill(ws->col_scratch, ws->col_scratch + s.n, 0);
  return 1;
}

// Swapping with an empty vector gives the memory back, which clear() would not do.
void divbandb_sepwork_free(SeparationWorkspace *ws) {
  for (auto *block : {&ws->int_block, &ws->list_block, &ws->flow_path_rows, &ws->clique_cuts,
                      &ws->pool_binary_marks, &ws->row_scratch})
    std::vector<int>().swap(*block);
  for (auto *block :
       {&ws->value_block, &ws->vlb_coef_block, &ws->vub_coef_block, &ws->double_block})
    std::vector<double>().swap(*block);
  std::vector<uint8_t>().swap(ws->mark_block);
  std::vector<CutIntPair>().swap(ws->row_pairs);
  std::vector<CutRowScore>().swap(ws->row_scores);
  ws->row_marks = ws->col_marks = nullptr;
  ws->col_scratch = ws->vlb_link = ws->vub_link = ws->col_row_link = nullptr;
  ws->row_link_a = ws->row_link_b = ws->row_link_c = nullptr;
  ws->special_rows = ws->row_used = ws->col_list = ws->items = nullptr;
  ws->vlb_coef = ws->vub_coef = ws->row_rhs = ws->col_values = ws->value_block_tail = nullptr;
}

int divbandb_select_flow_path_rows(SeparationWorkspace *ws, MipBnbContext *ctx) {
  ws->flow_path_rows.clear();
  const BbLpData &lp = ctx->lpdata;
  if (!lp.row_matrix) return 0;
  const int m = lp.row_count;
  int candidates = 0;
  for (int r = 0; r < m; ++r) {
    const int len = row_length(lp, r);
    if (is_flow_path_candidate(lp, r) && len >= kMinPathRowLength && len <= kMaxPathRowLength)
      ++candidates;
  }
  if (candidates == 0) return 0;
  // Integer division: under 100 rows the limit is 0, so long rows stay out; 5000 rows allow up to
  // 50 candidates, 10000 or more up to 100.
  const bool long_rows_too = candidates <= std::min(m / 100, 100);
  // Borrows the first m entries of list_block, ahead of col_list; at most one entry per row is
  // written, so it can't run into that view.
  int *chosen = ws->list_block.data();
  int count = 0, mixed_equations = 0;
  for (int r = 0; r < m; ++r) {
    const int len = row_length(lp, r);
    if (!is_flow_path_candidate(lp, r) || len < kMinPathRowLength || len > kMaxPathRowLength ||
        (len > kLongPathRowLength && !long_rows_too))
      continue;
    const PathCounts c = count_path_entries(*ws, lp, ctx->model, r);
    if (c.lonely || !is_path_row(c, lp.row_sense[r])) continue;
    chosen[count++] = r;
    if (lp.row_sense[r] == kSenseEqual && ((c.pb > 0 && c.po > 0) || (c.nb > 0 && c.no > 0)))
      ++mixed_equations;
  }
  try {
    ws->flow_path_rows.assign(chosen, chosen + count);
  } catch (const std::bad_alloc &) {
    ws->flow_path_rows.clear();
  }
  // Or-ing keeps the other bits of the mark, such as kRowMarkExplicitBound.
  for (int r : ws->flow_path_rows) ws->row_marks[r] |= kRowMarkFlowPath;
  // Puts back the zeros the block had from the build for the next user of the row list.
  std::fill(chosen, chosen + count, 0);
  return mixed_equations;
}
