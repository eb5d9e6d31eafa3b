// The block sub-model route (see block_submodel.h).
#include "mip/blocks/block_submodel.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/context/mip_view.h"
#include "mip/context/search_stop.h"
#include "mip/context/work_clock.h"
#include "mipdata/bblpdata_activity.h"
#include "model/callback_dispatch.h"
#include "model/load_linear.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr int kStatusOptimal = 1;
constexpr int kStatusInfeasible = 3;
constexpr double kBlockInfinity = 1e20;
constexpr double kBlockOptimalityTolerance = 1e-8;
constexpr double kBlockTermsAtTolerance = 1e6;

// The block's optimality tolerance, relative as the sub-solve reads it. The block's optimum
// joins the others' in the whole model's, where its absolute gap counts whole: a block whose
// objective carries terms of 3e10 (a column beyond the int range at a cost of 1) would, at 1e-8
// relative, stop 300 short of its optimum although the whole model's objective is near 0 and the
// other blocks cancel those terms. Its terms of more than 1e6 shrink the tolerance in step, so
// that the gap it leaves stays within 1e-2.
double block_relative_tolerance(const std::vector<double> &costs, const std::vector<double> &lower,
                                const std::vector<double> &upper) {
  double largest = 1;
  for (size_t q = 0; q < costs.size(); ++q)
    for (double bound : {lower[q], upper[q]})
      if (std::fabs(bound) < kBlockInfinity)
        largest = std::max(largest, std::fabs(costs[q] * bound));
  return kBlockOptimalityTolerance * std::min(1.0, kBlockTermsAtTolerance / largest);
}

void set_quiet_tight_parameters(MipBnbContext *ctx, SolverModel *sub, double relative_tolerance) {
  for (int id : {ZK_IPARAM_MIP_PREPRINTLEVEL, ZK_IPARAM_NLP_PRINTLEVEL, ZK_IPARAM_LP_PRINTLEVEL,
                 ZK_IPARAM_MIP_PRINTLEVEL, ZK_IPARAM_GOP_PRINTLEVEL})
    model_set_int_param(sub, id, 0);
  model_set_int_param(sub, ZK_IPARAM_MIP_HEULEVEL, 1);
  if (ctx->settings.has_time_limit && ctx->settings.timlim >= 0) {
    // The budget is a deadline from the search's start; the sub-solve counts from its own.
    const PackedTimeStamp now = tstamp_now();
    const double elapsed = tstamp_seconds(tstamp_diff(&now, &ctx->stats.start_time));
    const double deadline = bandb_time_budget(ctx, ctx->settings.timlim, ctx->settings.timlim);
    model_set_double_param(sub, ZK_DPARAM_MIP_TIMLIM, std::max(0.0, deadline - elapsed));
  }
  model_set_double_param(sub, ZK_DPARAM_MIP_RELOPTTOL, relative_tolerance);
  model_set_double_param(sub, ZK_DPARAM_MIP_PEROPTTOL, relative_tolerance);
  model_set_double_param(sub, ZK_DPARAM_MIP_INTTOL, 1e-7);
  model_set_double_param(sub, ZK_DPARAM_MIP_RELINTTOL, 1e-8);
  model_set_int_param(sub, ZK_IPARAM_OBJSENSE, ctx->lpdata.obj_sign > 0 ? 1 : -1);
}

char row_type(int sense) {
  switch (sense) {
    case kSenseLess:
      return 'L';
    case kSenseGreater:
      return 'G';
    case kSenseFree:
      return 'N';
    default:
      return 'E';
  }
}

// The block as a model: its rows in ascending order, its columns in block order.
struct BlockModel {
  std::vector<double> costs, rhs, values, lower, upper;
  std::vector<int> begins, lengths, rows;
  std::string row_types, col_types;
};

void add_counters(MipBnbContext *ctx, const MipSolution &sub, int rows, int cols, int nonzeros) {
  // The block's work on the work clock at the block's own size (its solve does not hand its
  // work back): at this model's size a model of thousands of small blocks spent its heuristics'
  // budgets hundreds of times over.
  bnbwork_count_model_solves(ctx, rows, cols, nonzeros,
                             sub.sim_iters + sub.bar_iters + sub.nlp_iters, sub.lp_count);
  ctx->stats.lp_count += sub.lp_count;
  ctx->stats.branch_count += sub.branch_count;
  ctx->stats.sim_iters += sub.sim_iters;
  ctx->stats.bar_iters += sub.bar_iters;
  ctx->stats.nlp_iters += sub.nlp_iters;
  for (SolverModel *m : {ctx->model, ctx->orig_model}) {
    if (!m || !m->mip_solution) continue;
    m->mip_solution->lp_count = ctx->stats.lp_count;
    m->mip_solution->branch_count = ctx->stats.branch_count;
    m->mip_solution->sim_iters = ctx->stats.sim_iters;
    m->mip_solution->bar_iters = ctx->stats.bar_iters;
    m->mip_solution->nlp_iters = ctx->stats.nlp_iters;
  }
}

}  // namespace

int knapsolve_submodel_callback(SolverModel *, int, void *parent) {
  auto *ctx = static_cast<MipBnbContext *>(parent);
  return callback_dispatch(ctx->model, ctx->stats.start_time, -1, kLocMip, 1);
}

int knapsolve_solve_block_submodel(MipBnbContext *ctx, int block, const int *block_begin,
                                   const int *block_columns, const int *column_label,
                                   const double *lower, const double *upper, double *x, int *result,
                                   int *row_mark, int *row_list, double *buffer) {
  *result = kBlockNothingLearned;
  const BbLpData &lp = ctx->lpdata;
  const int first = block_begin[block], last = block_begin[block + 1];
  int nrows = 0;
  for (int q = first; q < last; ++q) {
    const BbColumnEntries e = bblpdata_column_entries(&lp, block_columns[q]);
    for (int k = 0; k < e.count; ++k) {
      const int i = lmatrix_plain_index(e.rows[k]);
      if (row_mark[i] || lp.row_sense[i] == kSenseFree) continue;
      row_mark[i] = 1;
      row_list[nrows++] = i;
    }
  }
  std::sort(row_list, row_list + nrows);
  for (int r = 0; r < nrows; ++r) row_mark[row_list[r]] = r + 1;
  auto clear_marks = [&] {
    for (int r = 0; r < nrows; ++r) row_mark[row_list[r]] = 0;
  };
  int rc = 0;
  SolverModel *sub = nullptr;
  try {
    BlockModel b;
    const SparseMatrix *rm = lp.row_matrix;
    for (int r = 0; r < nrows; ++r) {
      const int i = row_list[r];
      double rhs = ctx->node.row_rhs[i];
      for (int k = rm->start[i]; k < rm->start[i + 1]; ++k) {
        const int j = lmatrix_plain_index(rm->index[k]);
        if (column_label[j] < 0) rhs -= rm->value[k] * lower[j];
      }
      b.rhs.push_back(rhs);
      b.row_types += row_type(lp.row_sense[i]);
    }
    for (int q = first; q < last; ++q) {
      const int j = block_columns[q];
      b.begins.push_back(static_cast<int>(b.rows.size()));
      const BbColumnEntries e = bblpdata_column_entries(&lp, j);
      for (int k = 0; k < e.count; ++k) {
        const int i = lmatrix_plain_index(e.rows[k]);
        if (row_mark[i] == 0) continue;
        b.rows.push_back(row_mark[i] - 1);
        b.values.push_back(e.values[k]);
      }
      b.lengths.push_back(static_cast<int>(b.rows.size()) - b.begins.back());
      b.costs.push_back(bblpdata_objective_coef(&lp, j));
      b.lower.push_back(lower[j]);
      b.upper.push_back(upper[j]);
      b.col_types += bnb_int_index(ctx, j) >= 0 ? 'I' : 'C';
    }
    b.begins.push_back(static_cast<int>(b.rows.size()));
    int error = 0;
    sub = model_create(ctx->model->env, &error);
    if (sub) {
      set_quiet_tight_parameters(ctx, sub, block_relative_tolerance(b.costs, b.lower, b.upper));
      sub->progress_cb = knapsolve_submodel_callback;
      sub->progress_cb_data = ctx;
      const int n = last - first;
      const bool loaded =
          load_lp_data(sub, nrows, n, ctx->lpdata.obj_sign > 0 ? 1 : -1, 0, b.costs.data(),
                       b.rhs.data(), b.row_types.data(), static_cast<int>(b.rows.size()),
                       b.begins.data(), b.lengths.data(), b.values.data(), b.rows.data(),
                       b.lower.data(), b.upper.data()) == 0 &&
          load_var_types(sub, b.col_types.c_str()) == 0;
      model_set_double_param(sub, ZK_DPARAM_MIP_OBJ_THRESHOLD, -1e30);
      int status = 0;
      const int solve_rc = loaded ? ctx->services->solve_model(ctx, sub, &status) : -1;
      if (solve_rc == ZKERR_USER_INTERRUPT) {
        rc = ZKERR_USER_INTERRUPT;
      } else if (solve_rc == 0 && sub->mip_solution) {
        const MipSolution &s = *sub->mip_solution;
        if (s.status == kStatusOptimal && s.x) {
          std::copy(s.x, s.x + n, buffer);
          for (int q = 0; q < n; ++q) x[block_columns[first + q]] = buffer[q];
          *result = kBlockSolved;
        } else if (s.status == kStatusInfeasible) {
          *result = kBlockInfeasible;
        }
        add_counters(ctx, s, nrows, n, static_cast<int>(b.rows.size()));
      }
    }
  } catch (const std::bad_alloc &) {
    *result = kBlockNothingLearned;
  }
  if (sub) model_delete(&sub);
  clear_marks();
  return rc;
}
