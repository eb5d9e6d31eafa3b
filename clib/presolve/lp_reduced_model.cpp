// The reduced-model builder of the LP presolve.
#include "presolve/lp_reduced_model.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/alloc.h"
#include "core/param_blocks.h"
#include "core/param_index.h"
#include "model/load_linear.h"
#include "model/load_parts.h"
#include "model/model_stats.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "model/start_point.h"
#include "presolve/lp_nonlinear_solution.h"
#include "presolve/lp_pass_support.h"
#include "presolve/lp_quadratic_terms.h"
#include "presolve/lp_reduced_eval.h"
#include "presolve/lp_start_point.h"
#include "presolve/presolve_stack.h"

namespace {

// Data the reduced model cannot carry: cones, and a nonlinear part without a routine that
// evaluates it. Quadratic terms it folds; nonlinear rows and objectives, those of instruction
// lists among them, it evaluates through the original's routine.
bool carries_unfolded_data(const SolverModel *m) {
  return m->num_cones > 0 || (genpre_has_nonlinear_part(m) && !genpre_can_evaluate(m));
}

struct ColumnEntry {
  int row;
  double value;
};

// The entries of kept column j in the new row numbering, the folded linear entries of the
// column (`folded` sorted by column, `next` its first unread entry) added in; a column with such
// entries is put in row order, the others keep the working copy's order.
std::vector<ColumnEntry> column_entries(const LpPresolveContext *ctx, int j,
                                        const std::vector<int> &row_new,
                                        const std::vector<FoldedEntry> &folded, size_t *next) {
  std::vector<ColumnEntry> entries;
  lp_pass::for_column(ctx, j, [&](int i, double v) { entries.push_back({row_new[i], v}); });
  if (*next == folded.size() || folded[*next].col != j) return entries;
  for (; *next < folded.size() && folded[*next].col == j; ++*next) {
    const FoldedEntry &f = folded[*next];
    const auto same = std::find_if(entries.begin(), entries.end(),
                                   [&](const ColumnEntry &e) { return e.row == row_new[f.row]; });
    if (same != entries.end())
      same->value += f.value;
    else
      entries.push_back({row_new[f.row], f.value});
  }
  std::sort(entries.begin(), entries.end(),
            [](const ColumnEntry &a, const ColumnEntry &b) { return a.row < b.row; });
  return entries;
}

}  // namespace

char genpre_row_type(int sense) {
  switch (sense) {
    case kSenseEqual:
      return 'E';
    case kSenseLess:
      return 'L';
    case kSenseFree:
      return 'N';
    default:
      return 'G';
  }
}

void genpre_inherit_settings(SolverModel *original, SolverModel *reduced) {
  *reduced->lp_params = *original->lp_params;
  model_copy_solve_marks(*original, reduced);
  const ParamIndex &index = *original->env->params;
  param_block_assign(index, ParamHolder::kSimplex, reduced->simplex_params,
                     original->simplex_params);
  param_block_assign(index, ParamHolder::kBarrier, reduced->barrier_params,
                     original->barrier_params);
  param_block_assign(index, ParamHolder::kMip, reduced->mip_params, original->mip_params);
  param_block_assign(index, ParamHolder::kNlp, reduced->nlp_params, original->nlp_params);
  param_block_assign(index, ParamHolder::kGop, reduced->gop_params, original->gop_params);
  reduced->parent_model = original;
  // The reduced model solves in the original's place: the user's routines get the original's
  // handle.
  reduced->hands_parent_handle = 1;
  reduced->progress_cb = original->progress_cb;
  reduced->progress_cb_data = original->progress_cb_data;
  reduced->mip_cb = original->mip_cb;
  reduced->mip_cb_data = original->mip_cb_data;
  reduced->log_cb = original->log_cb;
  reduced->user_log_cb = original->user_log_cb;
  reduced->log_cb_data = original->log_cb_data;
  reduced->obj_print_mul = original->obj_print_mul;
}

namespace {

// Room for the values and statuses the postsolve gives the appended slack columns.
int allocate_appended(PresolveStack *stack, int count) {
  std::free(stack->appended_values);
  std::free(stack->appended_basis);
  stack->appended_values = nullptr;
  stack->appended_basis = nullptr;
  stack->appended_count = 0;
  if (count <= 0) return 0;
  if (mem_detail::new_block(&stack->appended_values, 2 * static_cast<uint64_t>(count),
                            MemInit::kZeroed) != 0 ||
      mem_detail::new_block(&stack->appended_basis, static_cast<uint64_t>(count),
                            MemInit::kZeroed) != 0)
    return ZKERR_OUT_OF_MEMORY;
  stack->appended_count = count;
  return 0;
}

// The carried basis becomes the reduced model's loaded basis.
int load_carried_basis(SolverModel *reduced, const LpPresolveContext *ctx,
                       const std::vector<int> &col_orig, const std::vector<int> &row_orig) {
  if (!ctx->col_basis || !ctx->row_basis) return 0;
  const int rc =
      reduced->lp_solution ? model_resize_lpsolution(reduced) : model_alloc_lpsolution(reduced);
  if (rc != 0) return rc;
  LpSolution *sol = reduced->lp_solution;
  int basics = 0;
  for (size_t k = 0; k < col_orig.size(); ++k) {
    const int s = ctx->col_basis[col_orig[k]];
    sol->col_basis[k] = s < 0 ? s : 0;
    basics += s >= 0;
  }
  for (size_t k = 0; k < row_orig.size(); ++k) {
    const int s = ctx->row_basis[row_orig[k]];
    sol->row_basis[k] = s < 0 ? s : 0;
    basics += s >= 0;
  }
  // A basis with the wrong number of basic entries is no start; the solver starts afresh.
  sol->basis_status =
      basics == static_cast<int>(row_orig.size()) ? kSolStatusDataChanged : kSolStatusNone;
  return 0;
}

// The quadratic substitution's new objective terms join the kept terms. False when a term
// names a removed column: a reduced model without it would have another objective, so the
// original is solved instead.
bool merge_new_terms(const LpPresolveContext *ctx, const std::vector<int> &col_new,
                     QuadEntries *kept) {
  const QuadTermList *terms = ctx->new_quadratic_terms;
  if (!terms || terms->value.empty()) return true;
  std::vector<size_t> order(kept->count());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_partition(order.begin(), order.end(), [&](size_t k) { return kept->rows[k] < 0; });
  QuadEntries sorted;
  for (size_t k : order) sorted.add(kept->rows[k], kept->cols1[k], kept->cols2[k], kept->values[k]);
  if (!genpre_merge_quadratic_terms(&sorted, *terms, col_new.data())) return false;
  *kept = std::move(sorted);
  return true;
}

// The original's start point (for instruction lists without one, their start values) carried
// through the records (the slacks of its rows at the point give the appended slack columns their
// values), or, when the records cannot be walked, the kept columns' start values in their new
// order. A failed load leaves the reduced model without a start point, which the solver then
// makes itself.
void load_start_point_forward(SolverModel *reduced, const SolverModel *original,
                              const PresolveStack *stack, const std::vector<int> &col_orig) {
  const double *x = model_start_values(original);
  const int n = original->num_cols, m = original->num_rows;
  std::vector<double> s(original->rhs, original->rhs + m);
  for (int j = 0; j < n; ++j) {
    const int begin = original->col_begin[j];
    const int end = original->col_len ? begin + original->col_len[j] : original->col_begin[j + 1];
    for (int p = begin; p < end; ++p) s[original->a_rows[p]] -= original->a_values[p] * x[j];
  }
  genpre_subtract_quadratic_activity(original, x, s.data());
  const int capacity = stack->int_top;
  std::vector<int32_t> positions(std::max(capacity, 1));
  std::vector<double> full(n + stack->appended_count), mapped(col_orig.size());
  int records = 0;
  if (!genpre_map_start_point(stack, mapped.data(), x, s.data(), positions.data(), capacity,
                              full.data(), &records)) {
    for (size_t k = 0; k < col_orig.size(); ++k) mapped[k] = col_orig[k] < n ? x[col_orig[k]] : 0.0;
  }
  load_start_point(reduced, mapped.data());
}

// The reduced model's matrix and vectors, built where the model takes them over at its load
// instead of being copied there: heap blocks sized once. Whatever the load did not take is
// freed with the holder.
struct ReducedArrays {
  int32_t *begins = nullptr, *lengths = nullptr, *rows = nullptr;
  double *values = nullptr, *costs = nullptr, *rhs = nullptr, *lower = nullptr, *upper = nullptr;
  char *types = nullptr;

  ReducedArrays() = default;
  ReducedArrays(const ReducedArrays &) = delete;
  ReducedArrays &operator=(const ReducedArrays &) = delete;
  ~ReducedArrays() {
    std::free(begins);
    std::free(rows);
    std::free(values);
    std::free(costs);
    std::free(rhs);
    std::free(lower);
    std::free(upper);
    std::free(types);
  }

  // Room for m rows, n columns and up to `slots` entries, each block of the size the model's
  // load gives it (one more row and one more entry), so that the load resizes none of them.
  bool allocate(int m, int n, uint64_t slots) {
    const uint64_t rows_room = static_cast<uint64_t>(m) + 1;
    const uint64_t cols_room = static_cast<uint64_t>(std::max(n, 1));
    return room(&begins, cols_room + 1) && room(&rows, slots + 1) && room(&values, slots + 1) &&
           room(&costs, cols_room) && room(&lower, cols_room) && room(&upper, cols_room) &&
           room(&rhs, rows_room) && room(&types, rows_room);
  }

  template <typename T>
  static bool room(T **block, uint64_t count) {
    return mem_detail::new_block(block, count, MemInit::kUninitialised) == 0;
  }

  // Loads the arrays into the empty model `reduced`, which takes them, and reports the sizes as
  // every load of a whole matrix does.
  int hand_to(SolverModel *reduced, int m, int n, int sense, double constant, int nnz) {
    const LpVectorHandover vectors = {&costs, &rhs, &types, &lower, &upper};
    const LpMatrixHandover matrix = {&begins, &lengths, &rows, &values};
    const int rc = load_lp_handing_over(reduced, m, n, sense, constant, nnz, vectors, matrix);
    return rc != 0 ? rc : model_report_sizes(reduced);
  }
};

// An upper bound of the kept columns' entries: their slots in the working copy and the folded
// entries.
uint64_t slot_room(const LpPresolveContext *ctx, const std::vector<int> &col_orig, size_t folded) {
  const SparseMatrix *cw = ctx->lp.col_matrix;
  uint64_t room = folded;
  for (int j : col_orig) room += static_cast<uint64_t>(cw->start[j + 1] - cw->start[j]);
  return room;
}

// Writes the matrix, costs and bounds of the kept columns, in their order, into `arrays`;
// returns the number of entries written. A column without folded entries goes straight from the
// working copy.
int fill_columns(const LpPresolveContext *ctx, const std::vector<int> &col_orig,
                 const std::vector<int> &row_new, const std::vector<FoldedEntry> &folded,
                 ReducedArrays *arrays) {
  int nnz = 0;
  size_t next_folded = 0;
  arrays->begins[0] = 0;
  for (size_t k = 0; k < col_orig.size(); ++k) {
    const int j = col_orig[k];
    while (next_folded < folded.size() && folded[next_folded].col < j) ++next_folded;
    const auto put = [&](int row, double value) {
      arrays->rows[nnz] = row;
      arrays->values[nnz++] = value;
    };
    if (next_folded < folded.size() && folded[next_folded].col == j) {
      for (const ColumnEntry &e : column_entries(ctx, j, row_new, folded, &next_folded))
        put(e.row, e.value);
    } else {
      lp_pass::for_column(ctx, j, [&](int i, double v) { put(row_new[i], v); });
    }
    arrays->begins[k + 1] = nnz;
    arrays->costs[k] = ctx->costs[j];
    arrays->lower[k] = ctx->lower[j];
    arrays->upper[k] = ctx->upper[j];
  }
  return nnz;
}

int build(SolverModel **reduced, SolverModel *original, PresolveStack *stack,
          LpPresolveContext *ctx, int *outcome) {
  const BbLpData &lp = ctx->lp;
  *outcome = kReducedNothingRemoved;
  const bool quadratic = !stack->linear_only && original->qc_nz > 0;
  const bool nonlinear = !stack->linear_only && genpre_has_nonlinear_part(original);
  if (!stack->linear_only && carries_unfolded_data(original)) return 0;
  std::vector<int> row_new(lp.row_count, -1), row_orig, col_orig;
  for (int i = 0; i < lp.row_count; ++i) {
    if (lp_pass::row_dead(ctx, i)) continue;
    row_new[i] = static_cast<int>(row_orig.size());
    row_orig.push_back(i);
  }
  for (int j = 0; j < lp.col_count; ++j)
    if (ctx->col_status[j] >= 0) col_orig.push_back(j);
  const int m = static_cast<int>(row_orig.size()), n = static_cast<int>(col_orig.size());
  if (m == lp.row_count && n == lp.col_count && lp.col_count == stack->orig_ncols) return 0;
  stack->reduced_ncols = lp.col_count;
  std::vector<int> col_new(lp.col_count, -1);
  for (size_t k = 0; k < col_orig.size(); ++k) col_new[col_orig[k]] = static_cast<int>(k);
  QuadEntries kept;
  std::vector<FoldedEntry> folded;
  int rc =
      quadratic ? genpre_fold_quadratic_terms(original, ctx, row_new, col_new, &kept, &folded) : 0;
  if (rc != 0) return rc;
  if (!merge_new_terms(ctx, col_new, &kept)) return 0;
  std::stable_sort(folded.begin(), folded.end(),
                   [](const FoldedEntry &a, const FoldedEntry &b) { return a.col < b.col; });
  rc = allocate_appended(stack, lp.col_count - stack->orig_ncols);
  if (rc != 0) return rc;
  if (n == 0) {
    for (int i : row_orig)
      if (!geneli_record_row_removal(i, ctx, stack, nullptr, 0)) return ZKERR_OUT_OF_MEMORY;
    *outcome = kReducedAllRemoved;
    return 0;
  }
  double constant = lp.obj_constant;
  if (nonlinear && !genpre_fold_nonlinear_objective(original, ctx->lower, col_new, &constant)) {
    *outcome = kReducedNotEvaluable;
    return 0;
  }
  ReducedArrays arrays;
  if (!arrays.allocate(m, n, slot_room(ctx, col_orig, folded.size()))) return ZKERR_OUT_OF_MEMORY;
  for (int k = 0; k < m; ++k) {
    arrays.rhs[k] = ctx->rhs[row_orig[k]];
    arrays.types[k] = genpre_row_type(lp.row_sense[row_orig[k]]);
  }
  const int nnz = fill_columns(ctx, col_orig, row_new, folded, &arrays);
  int32_t *maps = mippresl_stack_push_ints(stack, n + m + 4);
  if (!maps) return ZKERR_OUT_OF_MEMORY;
  std::copy(col_orig.begin(), col_orig.end(), maps);
  maps[n] = n;
  maps[n + 1] = kRecColumnMap;
  std::copy(row_orig.begin(), row_orig.end(), maps + n + 2);
  maps[n + m + 2] = m;
  maps[n + m + 3] = kRecRowMap;
  for (int k = 0; k < n; ++k) ctx->col_status[col_orig[k]] = k;
  stack->reduced_ncols = n;

  int error = 0;
  *reduced = model_create(original->env, &error);
  if (!*reduced) return ZKERR_OUT_OF_MEMORY;
  genpre_inherit_settings(original, *reduced);
  rc = arrays.hand_to(*reduced, m, n, lp.obj_sense, constant, nnz);
  if (rc == 0 && kept.count() > 0)
    rc = load_qc_data(*reduced, kept.count(), kept.rows.data(), kept.cols1.data(),
                      kept.cols2.data(), kept.values.data());
  if (rc == 0 && nonlinear)
    rc = genpre_install_evaluation(*reduced, original, stack, row_new, row_orig, col_orig);
  if (rc == 0 && (quadratic || nonlinear) && model_start_values(original))
    load_start_point_forward(*reduced, original, stack, col_orig);
  if (rc == 0) rc = load_carried_basis(*reduced, ctx, col_orig, row_orig);
  if (rc == 0) *outcome = kReducedBuilt;
  return rc;
}

}  // namespace

int genpre_build_reduced_model(SolverModel **reduced, SolverModel *original, PresolveStack *stack,
                               LpPresolveContext *ctx, int *outcome) {
  *reduced = nullptr;
  try {
    return build(reduced, original, stack, ctx, outcome);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}
