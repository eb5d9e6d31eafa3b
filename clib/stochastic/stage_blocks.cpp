// The stage decomposition of a stochastic model's core: the core ordered by stage, its working
// copy and the stage blocks (v, m) of rows of stage v and columns of stage m <= v.
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "core/error_path.h"
#include "dispatch/model_copy.h"
#include "model/callback_dispatch.h"
#include "model/callback_info.h"
#include "model/info_items.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_params.h"
#include "model/stoc_record.h"
#include "model/stoc_sort.h"
#include "model/stoc_stages.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

// Lower limit for the room spex_block_start_capacity gives a block.
constexpr int kMinBlockCapacity = 100;

// Blocks are packed by rows of the lower triangle: 1 + 2 + ... + v blocks precede row v, so (2,1)
// is 3 + 1 = 4. This holds only for m <= v; (1,2) would give 3, the index of (2,0).
int block_index(int v, int m) {
  return v * (v + 1) / 2 + m;
}

bool is_integer_type(char type) {
  return type == 'B' || type == 'I';
}

// The first position of each stage 0 .. T in the ordered stage array (the array's size when no
// later position has that stage or more).
std::vector<int> stage_starts(const std::vector<int> &stage_of, int stages) {
  // One forward pass suffices because stage_of must already be ascending. With 3 stages, {0,0,2}
  // gives {0,2,2,3}: the empty stage 1 has equal neighbouring starts, and the extra last entry
  // closes the last stage.
  std::vector<int> starts(static_cast<size_t>(stages) + 1);
  size_t p = 0;
  for (int t = 0; t <= stages; ++t) {
    while (p < stage_of.size() && stage_of[p] < t) ++p;
    starts[t] = static_cast<int>(p);
  }
  return starts;
}

// The stage of every position from the starts.
std::vector<int> stages_from_starts(const std::vector<int> &starts) {
  // The reverse of stage_starts: {0,2,2,3} gives {0,0,2}. The last start is the number of
  // positions, so starts must not be empty.
  std::vector<int> stage_of(static_cast<size_t>(starts.back()));
  for (size_t t = 0; t + 1 < starts.size(); ++t)
    std::fill(stage_of.begin() + starts[t], stage_of.begin() + starts[t + 1], static_cast<int>(t));
  return stage_of;
}

// The number of positions of each stage from the starts.
std::vector<int> counts_from_starts(const std::vector<int> &starts) {
  // The starts hold one entry more than there are stages: {0,2,2,3} gives the counts {2,0,1}.
  std::vector<int> counts(starts.size() - 1);
  for (size_t t = 0; t < counts.size(); ++t) counts[t] = starts[t + 1] - starts[t];
  return counts;
}

// Sorts the stage array ascending and makes the two order maps that describe the sort. Rows and
// columns keep their order within a stage, so a core in stage order keeps its order.
void order_by_stage(std::vector<int> &stage_of, std::vector<int> &to_user,
                    std::vector<int> &from_user) {
  to_user.resize(stage_of.size());
  from_user.resize(stage_of.size());
  std::iota(to_user.begin(), to_user.end(), 0);
  // The comparison reads stage_of by old position, so stage_of itself may be sorted only
  // afterwards. For {1,0,1,0}, to_user becomes {1,3,0,2}, from_user {2,0,3,1} and stage_of
  // {0,0,1,1}.
  std::stable_sort(to_user.begin(), to_user.end(),
                   [&](int a, int b) { return stage_of[a] < stage_of[b]; });
  std::sort(stage_of.begin(), stage_of.end());
  spex_invert_order(to_user.data(), from_user.data(), static_cast<int>(to_user.size()));
}

// Reached only when the record lacks row or column starts. Reordering needs the caller's consent
// through the parameter; a value of 0 is refused even if the core happens to be in stage order.
int order_core(StocStructure *s) {
  StocData *data = s->owner;
  int by_stage = 1;
  ZK_CALL(spex_get_int_param(data, ZK_IPARAM_CORE_ORDER_BY_STAGE, &by_stage));
  if (by_stage == 0) return ZKERR_STOC_BAD_TEMPORAL_ORDER;
  order_by_stage(s->row_stage, s->row_to_user, s->row_from_user);
  order_by_stage(s->col_stage, s->col_to_user, s->col_from_user);
  // The starts can be computed only now, since stage_starts relies on the sorted stage arrays.
  ZK_CALL(spex_set_stage_starts(s, 1));
  // Tells copy_core to permute the core with the two to_user maps.
  s->flags |= kStocReordered;
  return 0;
}

// The core's entries sorted by row within each column.
void sort_column_entries(SolverModel *model) {
  // fill_block keeps the order it finds, so sorting here also puts each block column's entries in
  // row order. The last index passed is inclusive, one below begin for a column without entries.
  for (int j = 0; j < model->num_cols; ++j) {
    const int begin = model->col_begin[j];
    spex_sort_doubles_by_int_key(model->a_values, model->a_rows, begin,
                                 begin + model->col_len[j] - 1);
  }
}

// The working copy: permuted into stage order, or a plain copy of a core already in it. The
// copy is the record's own and leaves the environment's list of models.
SolverModel *copy_core(StocStructure *s, SolverModel *core, int *error) {
  SolverModel *copy = nullptr;
  if (s->flags & kStocReordered)
    copy =
        model_copy_permuted(core, 0, s->row_to_user.data(), s->col_to_user.data(), error, nullptr);
  else
    copy = model_copy_whole(core, error);
  if (copy) {
    spex_detach_work_model(copy);
    sort_column_entries(copy);
  }
  return copy;
}

// The type and member columns of cone k.
int cone_columns(SolverModel *model, int k, char *type, std::vector<int> *cols) {
  // The nonzero count over all cones bounds the size of any one cone, so it serves as the buffer
  // size until the query reports the real count.
  int total = 0, count = 0;
  ZK_CALL(model_get_info(model, ZK_IINFO_NUM_CONE_NONZ, &total));
  cols->resize(static_cast<size_t>(total));
  ZK_CALL(query_cone_data(model, k, type, &count, cols->data()));
  cols->resize(static_cast<size_t>(count));
  return 0;
}

// Warns of every entry whose row lies in an earlier stage than its column; true when any does.
bool find_angularity_violations(StocStructure *s) {
  const SolverModel *copy = s->core_copy;
  bool violated = false;
  for (int c = 0; c < copy->num_cols; ++c)
    for (int k = copy->col_begin[c]; k < copy->col_begin[c] + copy->col_len[c]; ++k) {
      // Row and column numbers here are positions in the working copy, the same order row_stage
      // and col_stage are in. The warning therefore prints stage-order positions, not the user's
      // own indices.
      const int r = copy->a_rows[k];
      if (s->row_stage[r] >= s->col_stage[c]) continue;
      spex_log(s->owner, 2,
               "*** Warning: Block angularity of core matrix is violated by A(%d,%d), "
               "(rstg,cstg):(%d,%d).\n",
               r, c, s->row_stage[r], s->col_stage[c]);
      // The scan goes on so that every offending entry is logged. The failure itself comes later,
      // in report_totals, because such an entry belongs to no block (v, m) with m <= v.
      violated = true;
    }
  return violated;
}

int assign_cone_stages(StocStructure *s) {
  ZK_CALL(model_get_info(s->core_copy, ZK_IINFO_NUM_CONES, &s->cone_count));
  if (s->cone_count <= 0) return 0;
  // The -1 marks a cone without a single stage.
  s->cone_stage.assign(static_cast<size_t>(s->cone_count), -1);
  ZK_CALL(spex_cone_stages(s, s->cone_stage.data()));
  int rc = 0;
  for (int k = 0; k < s->cone_count; ++k) {
    std::printf("\nCone %d belongs to stage: %d", k, s->cone_stage[k]);
    // A cone that spans stages is not supported, but the loop finishes first so that the stage of
    // every cone is printed.
    if (s->cone_stage[k] == -1) rc = ZKERR_NOT_SUPPORTED;
  }
  std::fflush(stdout);
  return rc;
}

// The row data of stage v's rows, the column data of stage v's columns and the cones of stage v
// into its diagonal block.
int fill_diagonal_data(StocStructure *s, int v, StageBlock &b) {
  SolverModel *copy = s->core_copy;
  // Half-open ranges of stage v in the copy; they are contiguous because the copy is in stage
  // order.
  const int r0 = s->row_stage_start[v], r1 = s->row_stage_start[v + 1];
  const int c0 = s->col_stage_start[v], c1 = s->col_stage_start[v + 1];
  b.rhs.assign(copy->rhs + r0, copy->rhs + r1);
  b.row_types.assign(copy->con_types + r0, copy->con_types + r1);
  b.lower.assign(copy->lower + c0, copy->lower + c1);
  b.upper.assign(copy->upper + c0, copy->upper + c1);
  b.cost.assign(copy->obj_coef + c0, copy->obj_coef + c1);
  // A copy without variable types has continuous columns only, so 'C' stands unless the types
  // below replace it.
  b.col_types.assign(static_cast<size_t>(c1 - c0), 'C');
  if (copy->var_types) b.col_types.assign(copy->var_types + c0, copy->var_types + c1);
  // cone_start holds one entry more than the block has cones: cones of 3 and 2 columns give
  // {0,3,5}.
  b.cone_start.assign(1, 0);
  b.cone_cols.clear();
  b.cone_types.clear();
  b.cone_count = 0;
  for (int k = 0; k < s->cone_count; ++k) {
    if (s->cone_stage[k] != v) continue;
    std::vector<int> cols;
    char type = 0;
    ZK_CALL(cone_columns(copy, k, &type, &cols));
    // Columns are renumbered from the stage's first column. The result lies within the block
    // because a cone assigned to stage v has all its columns there.
    for (int c : cols) b.cone_cols.push_back(c - c0);
    b.cone_types.push_back(type);
    b.cone_start.push_back(static_cast<int>(b.cone_cols.size()));
    ++b.cone_count;
  }
  b.cone_nonzeros = static_cast<int>(b.cone_cols.size());
  return 0;
}

int make_block_headers(StocStructure *s) {
  const int T = s->stage_count;
  for (int v = 0; v < T; ++v)
    for (int m = 0; m <= v; ++m) {
      StageBlock &b = s->blocks[block_index(v, m)];
      b.cols = s->cols_in_stage[m];
      b.rows = s->rows_in_stage[v];
      b.row_stage = v;
      b.col_stage = m;
      s->max_block_rows = std::max(s->max_block_rows, b.rows);
      s->max_block_cols = std::max(s->max_block_cols, b.cols);
      // Zeroed starts make a block without entries valid as it stands.
      b.col_start.assign(static_cast<size_t>(b.cols) + 1, 0);
      // Right-hand sides, bounds, costs and types belong to a stage, not to a pair of stages, so
      // they are kept just once, in the diagonal block.
      if (v == m) ZK_CALL(fill_diagonal_data(s, v, b));
    }
  return 0;
}

// The entries of rows of stage v in the columns of stage m.
int fill_block(StocStructure *s, int v, int m, StageBlock &b) {
  // Entries are appended, so filling a block twice would duplicate them. allocate_statistics
  // supplies fresh blocks for each decomposition.
  if (!b.values.empty()) return ZKERR_INTERNAL_ERROR;
  const SolverModel *copy = s->core_copy;
  // Only a first guess; the vectors grow past it if needed, and gather_statistics trims them
  // afterwards.
  b.capacity = std::max(b.capacity, spex_block_start_capacity(copy->num_nz, s->stage_count));
  b.values.reserve(static_cast<size_t>(b.capacity));
  b.nz_row.reserve(static_cast<size_t>(b.capacity));
  b.nz_col.reserve(static_cast<size_t>(b.capacity));
  const int r0 = s->row_stage_start[v], r1 = s->row_stage_start[v + 1];
  const int c0 = s->col_stage_start[m], c1 = s->col_stage_start[m + 1];
  for (int c = c0; c < c1; ++c) {
    b.col_start[c - c0] = static_cast<int>(b.values.size());
    for (int k = copy->col_begin[c]; k < copy->col_begin[c] + copy->col_len[c]; ++k) {
      const int r = copy->a_rows[k];
      // Entries of other stages' rows are skipped here and picked up when their own block is
      // filled. With r0 = 4 and c0 = 3, the entry at row 7, column 5 is stored as (3,2).
      if (r < r0 || r >= r1) continue;
      b.values.push_back(copy->a_values[k]);
      b.nz_row.push_back(r - r0);
      b.nz_col.push_back(c - c0);
    }
  }
  b.nonzeros = static_cast<int>(b.values.size());
  // Closes the last column, so column j spans col_start[j] up to col_start[j + 1];
  // gather_statistics checks this entry against the count.
  b.col_start[b.cols] = b.nonzeros;
  if (c1 - c0 != b.cols) return ZKERR_INTERNAL_ERROR;
  return 0;
}

int fill_blocks(StocStructure *s, SolverModel *core) {
  spex_log(s->owner, 1, "\nGenerating block matrices\n");
  const double start = spex_clock_seconds();
  int filled = 0;
  for (int v = 0; v < s->stage_count; ++v)
    for (int m = 0; m <= v; ++m) {
      const int b = block_index(v, m);
      // Asked before each block, so a negative answer stops the work between blocks.
      if (callback_dispatch(core, s->owner->run_stamp, -1, kLocDeteqStep, 1) < 0)
        return ZKERR_USER_INTERRUPT;
      if (b % 100 == 0) spex_log(s->owner, 10, "\nGenerated %d block matrices", b + 1);
      ZK_CALL(fill_block(s, v, m, s->blocks[b]));
      ++filled;
    }
  spex_log(s->owner, 1, "\nDone generating %d block matrices, time: %.2f secs \n", filled,
           spex_clock_seconds() - start);
  return 0;
}

// The coupling table and the per-stage counts; the blocks' room shrinks to their entries.
// Returns the entries of all blocks in *total.
int gather_statistics(StocStructure *s, int *nonzero_blocks, int *total) {
  const int T = s->stage_count;
  *nonzero_blocks = *total = 0;
  for (int v = 0; v < T; ++v) {
    for (int m = 0; m <= v; ++m) {
      StageBlock &b = s->blocks[block_index(v, m)];
      // The two counts of a block's entries must agree before its numbers enter any total.
      if (b.nonzeros != b.col_start[b.cols]) return ZKERR_BAD_TOTAL_NONZEROS;
      if (b.nonzeros > 0) {
        s->block_pattern[v][m] = 1;
        // The extra column T counts the nonzero blocks in row v of the table.
        ++s->block_pattern[v][T];
        ++*nonzero_blocks;
        *total += b.nonzeros;
      }
      b.values.shrink_to_fit();
      b.nz_row.shrink_to_fit();
      b.nz_col.shrink_to_fit();
      b.capacity = b.nonzeros;
      s->nonzeros_in_stage[v] += b.nonzeros;
    }
    // One more than the largest stage count: a largest stage of 40 entries gives 41.
    s->max_stage_nonzeros = std::max(s->max_stage_nonzeros, s->nonzeros_in_stage[v] + 1);
    // Column types exist only in the diagonal block, which holds each column of the stage once.
    const std::vector<char> &types = s->blocks[block_index(v, v)].col_types;
    s->ints_in_stage[v] =
        static_cast<int>(std::count_if(types.begin(), types.end(), is_integer_type));
  }
  return 0;
}

int report_totals(StocStructure *s, int nonzero_blocks, int total, bool violated) {
  const int expected = s->core_copy->num_nz;
  // No entry can fall into two blocks, so a shortfall means entries that found none. With 120
  // entries, 2 of them in rows of an earlier stage, the total is 118. If no violation was seen,
  // the mismatch is an internal error.
  if (total != expected) {
    spex_log(s->owner, 1, "\nError: Expecting %d nonz, found %d...", expected, total);
    if (!violated) return ZKERR_INTERNAL_ERROR;
    spex_log(s->owner, 1, "\nError: Core matrix is not block angular.");
    return ZKERR_BAD_TOTAL_NONZEROS;
  }
  spex_log(s->owner, 2, "\nCore model (MPS) has %d time stages, %d blocks, %d of which are nzs.",
           s->stage_count, s->block_count, nonzero_blocks);
  if (!(s->flags & kStocCoreIsInstructions))
    for (int t = 0; t < s->stage_count; ++t)
      spex_log(s->owner, 3, "\nStage %d has %d cons, %d vars (%d ints).", t, s->rows_in_stage[t],
               s->cols_in_stage[t], s->ints_in_stage[t]);
  spex_log(s->owner, 1, "\n");
  return 0;
}

void allocate_statistics(StocStructure *s) {
  const size_t T = static_cast<size_t>(s->stage_count);
  s->blocks.assign(static_cast<size_t>(s->block_count), StageBlock{});
  s->block_pattern.assign(T, std::vector<int>(T + 1, 0));
  s->nonzeros_in_stage.assign(T, 0);
  s->ints_in_stage.assign(T, 0);
  s->branching.assign(T, 0.0);
  s->sample_sizes.assign(T, -1);
}

// Stages may be given in two forms. If both start arrays are present, each needs one entry per
// stage plus a last one equal to the core's size: 3 stages and 10 rows need 4 row starts ending in
// 10. Otherwise every row and column needs a stage, and every stage its counts.
bool stages_fit_core(const StocStructure *s, const SolverModel *core) {
  if (!s->row_stage_start.empty() && !s->col_stage_start.empty())
    return static_cast<int>(s->row_stage_start.size()) == s->stage_count + 1 &&
           static_cast<int>(s->col_stage_start.size()) == s->stage_count + 1 &&
           s->row_stage_start.back() == core->num_rows &&
           s->col_stage_start.back() == core->num_cols;
  return static_cast<int>(s->row_stage.size()) == core->num_rows &&
         static_cast<int>(s->col_stage.size()) == core->num_cols &&
         static_cast<int>(s->rows_in_stage.size()) == s->stage_count &&
         static_cast<int>(s->cols_in_stage.size()) == s->stage_count;
}

// Every step after the copy is set aside.
int decompose(StocStructure *s, SolverModel *core) {
  // Must precede the rest, as spex_block_start_capacity divides by the stage count.
  if (s->stage_count <= 0) return ZKERR_STOC_STAGES_NOT_SET;
  if (!stages_fit_core(s, core)) return ZKERR_STOC_CORE_TIME_MISMATCH;
  s->objective_sense = core->obj_sense;
  s->objective_constant = core->obj_const;
  s->row_count = core->num_rows;
  s->col_count = core->num_cols;
  s->block_count = s->stage_count * (s->stage_count + 1) / 2;
  // Given starts mean the core is taken to be in stage order already. The ordering has to come
  // before copy_core, which reads its flag and maps.
  if (s->row_stage_start.empty() || s->col_stage_start.empty()) ZK_CALL(order_core(s));
  int rc = 0;
  s->core_copy = copy_core(s, core, &rc);
  if (!s->core_copy) return rc ? rc : ZKERR_INTERNAL_ERROR;
  ZK_CALL(model_get_info(core, kInfoModelClass, &s->owner->core_class));
  s->owner->core_objsense = core->obj_sense;
  allocate_statistics(s);
  // Starts given without per-position stages are expanded here, since the angularity check and
  // spex_cone_stages look stages up by position.
  if (s->row_stage.empty()) s->row_stage = stages_from_starts(s->row_stage_start);
  if (s->col_stage.empty()) s->col_stage = stages_from_starts(s->col_stage_start);
  // Recounted from the starts, so that block sizes match the ranges fill_block walks.
  s->rows_in_stage = counts_from_starts(s->row_stage_start);
  s->cols_in_stage = counts_from_starts(s->col_stage_start);
  const bool violated = find_angularity_violations(s);
  // make_block_headers needs the cone stages, as it copies each cone into its stage's diagonal
  // block.
  ZK_CALL(assign_cone_stages(s));
  ZK_CALL(make_block_headers(s));
  ZK_CALL(fill_blocks(s, core));
  int nonzero_blocks = 0, total = 0;
  ZK_CALL(gather_statistics(s, &nonzero_blocks, &total));
  return report_totals(s, nonzero_blocks, total, violated);
}

}  // namespace

// Averages the entries over a stages by stages grid: 90000 entries in 10 stages give 900, while
// 5000 give 50 and are raised to 100. Dividing twice avoids the product of the stages; stages must
// not be 0.
int spex_block_start_capacity(int nonzeros, int stages) {
  return std::max(kMinBlockCapacity, (nonzeros / stages) / stages);
}

// order must be a permutation of 0 .. n-1, and inverse a separate array, since order is still read
// while inverse is written.
void spex_invert_order(const int *order, int *inverse, int n) {
  for (int i = 0; i < n; ++i) inverse[order[i]] = i;
}

// With recompute set, the stage arrays must be sorted ascending; with 0 the starts stay and only
// the checks run. The checks use the per-stage counts rather than the starts, and an empty count
// array is skipped.
int spex_set_stage_starts(StocStructure *s, int recompute) {
  if (recompute) {
    s->row_stage_start = stage_starts(s->row_stage, s->stage_count);
    s->col_stage_start = stage_starts(s->col_stage, s->stage_count);
  }
  for (int i = 0; i < s->stage_count; ++i) {
    if (!s->rows_in_stage.empty() && s->rows_in_stage[i] == 0) {
      spex_log(s->owner, 1, "\n***Warning: No rows were assigned to stage %d.\n", i);
      // Stage 0 may go without rows and gets only the warning; any later stage may not. Columns
      // are required in every stage.
      if (i > 0) return ZKERR_STOC_STAGE_NO_ROWS;
    }
    if (!s->cols_in_stage.empty() && s->cols_in_stage[i] == 0) {
      spex_log(s->owner, 1, "\n***Error: No columns were assigned to stage %d.", i);
      return ZKERR_STOC_STAGE_NO_COLUMNS;
    }
  }
  return 0;
}

// cone_stage needs room for every cone of the working copy, and col_stage must be in the copy's
// column order.
int spex_cone_stages(StocStructure *s, int *cone_stage) {
  if (!s || !s->core_copy || s->col_stage.empty()) return ZKERR_NULL_POINTER;
  int cones = 0;
  ZK_CALL(model_get_info(s->core_copy, ZK_IINFO_NUM_CONES, &cones));
  std::vector<int> count(static_cast<size_t>(s->stage_count));
  for (int k = 0; k < cones; ++k) {
    std::vector<int> cols;
    char type = 0;
    ZK_CALL(cone_columns(s->core_copy, k, &type, &cols));
    const int size = static_cast<int>(cols.size());
    std::fill(count.begin(), count.end(), 0);
    for (int c : cols) ++count[s->col_stage[c]];
    cone_stage[k] = -1;
    for (int t = 0; t < s->stage_count; ++t)
      if (count[t] == size) cone_stage[k] = t;
  }
  return 0;
}

int spex_decompose_core_matrix(StocStructure *s, SolverModel *core) {
  if (!s || !core) return ZKERR_NULL_POINTER;
  // A repeated call on a decomposed record does nothing.
  if (s->flags & kStocDecomposed) return 0;
  // The earlier copy is held back until the outcome is known: a failure frees the new copy and
  // puts the old one back, a success frees the old one.
  SolverModel *saved = s->core_copy;
  s->core_copy = nullptr;
  const int rc = decompose(s, core);
  if (rc != 0) {
    if (saved) {
      spex_free_work_model(&s->core_copy);
      s->core_copy = saved;
    }
    return rc;
  }
  spex_free_work_model(&saved);
  // Cleared only after decompose, because report_totals still reads this flag to leave out the
  // per-stage lines.
  s->flags &= ~kStocCoreIsInstructions;
  s->flags |= kStocDecomposed;
  return 0;
}
