// The add-cut routine: the tag table, the scan of the offered row, the one-variable rule at the
// root, the row limit with its slot kept for the objective cut, the integral-slack entry and the
// store into the pool with flags and type code.
#include "mip/cuts/add_cut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/param_blocks.h"
#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/nodes/node_changes.h"
#include "mipdata/bbipdata.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

struct TagCode {
  const char *tag;
  CutTypeCode code;
};

constexpr TagCode kTagCodes[] = {
    {"IBOU", kCutTypeImpliedBound},
    {"FLOS", kCutTypeFlow},
    {"FLOW", kCutTypeFlow},
    {"FLOWC", kCutTypeFlow},
    {"FLOP", kCutTypeFlowPath},
    {"GMRY", kCutTypeGomory},
    {"GMRY RU", kCutTypeGomory},
    {"GMRY RD", kCutTypeGomory},
    {"MIGC", kCutTypeDisjunctive},
    {"LIFT", kCutTypeLift},
    {"CARD", kCutTypeCardinality},
    {"ENUM", kCutTypeCardinality},
    {"GLB", kCutTypeGlb},
    {"COV", kCutTypeCover},
    {"KCOVER", kCutTypeCover},
    {"COFR", kCutTypeCoefficient},
    {"GCDC", kCutTypeGcd},
    {"GUB", kCutTypeClique},
    {"CLIQUE", kCutTypeClique},
    {"CLIQUE2", kCutTypeClique},
    {"OBJCUT", kCutTypeObjective},
    {"BOBJ", kCutTypeObjective},
    {"OBJ", kCutTypeObjective},
    {"OBJCUT2", kCutTypeObjective},
    {"ONEBIN", kCutTypeOneBinary},
    {"BINROW", kCutTypeBinaryRow},
    {"PLANLOC", kCutTypePlantLocation},
    {"DISAGG", kCutTypeDisaggregation},
    {"BRANCH", kCutTypeBranch},
    {"SB", kCutTypeStrongBranch},
    {"HEU", kCutTypeHeuristic},
    {"WH", kCutTypeWh},
};

// An integral right-hand side stays below this magnitude.
constexpr double kIntegralRhsLimit = 1e8;
// An integral coefficient, and a one-variable bound that becomes an integer bound, lie strictly
// inside the integer bound range.
constexpr double kIntBoundLimit = 2147483644.0;

bool is_tag(const char *tag, const char *name) {
  return tag && std::strcmp(tag, name) == 0;
}

char sense_char(int sense) {
  return sense == 0 ? 'E' : (sense < 0 ? 'G' : 'L');
}

// |v| below `limit` and within zero_tol of a whole number, tested in doubles: a conversion of a
// value beyond the int range is undefined.
bool is_integral(double v, double zero_tol, double limit) {
  const double r = std::fabs(v);
  return r < limit && std::fabs(std::trunc(r + 0.5) - r) < zero_tol;
}

// What the scan of the offered row found (step 4 of the routine).
struct RowScan {
  int counted = 0;
  int binaries = 0;
  double min_abs = 1.0;
  bool all_integral = true;
  bool out_of_range = false;
  int last_col = -1;  // the last counted column: "the variable" of a one-entry cut
  double last_coef = 0;
};

RowScan scan_row(const MipBnbContext *ctx, int nnz, const int *cols, const double *coefs,
                 double drop_tol) {
  RowScan s;
  const int n = ctx->lpdata.col_count;
  double smallest = -1;
  for (int k = 0; k < nnz; ++k) {
    const int j = cols[k];
    if (j < 0 || j >= n) {
      s.out_of_range = true;
      return s;
    }
    const double a = coefs[k];
    if (!(std::fabs(a) > drop_tol)) continue;
    ++s.counted;
    s.last_col = j;
    s.last_coef = a;
    smallest = smallest < 0 ? std::fabs(a) : std::min(smallest, std::fabs(a));
    if (bnb_int_index(ctx, j) < 0) {
      s.all_integral = false;
      continue;
    }
    if (!is_integral(a, ctx->settings.zero_tol, kIntBoundLimit)) s.all_integral = false;
    if (ctx->model->lower[j] == 0 && ctx->model->upper[j] == 1) ++s.binaries;
  }
  if (smallest >= 0) s.min_abs = smallest;
  return s;
}

int pool_count(MipBnbContext *ctx) {
  int k = 0;
  cutpool_get_status(ctx->model, &k, nullptr);
  return k;
}

// Lowers the residual right-hand sides by the column's terms at its (fixed) lower bound.
void move_fixed_column(MipBnbContext *ctx, int j, double *row_residual) {
  const double value = ctx->model->lower[j];
  const int m = ctx->lpdata.row_count;
  const SparseMatrix *cm = ctx->lpdata.col_matrix;
  const int begin = cm ? cm->start[j] : ctx->model->col_begin[j];
  const int end = cm ? cm->start[j + 1] : begin + ctx->model->col_len[j];
  for (int e = begin; e < end; ++e) {
    const int r = cm ? lmatrix_plain_index(cm->index[e]) : ctx->model->a_rows[e];
    const double a = cm ? cm->value[e] : ctx->model->a_values[e];
    if (r < m) row_residual[r] -= a * value;
  }
}

bool is_fixed(const MipBnbContext *ctx, int p) {
  return ctx->ipdata.int_lower[p] == ctx->ipdata.int_upper[p];
}

// A cut in one integer column at the root as a bound change (valid in the whole tree, since the
// root's bounds are the global ones). Returns 2, -1 when the bound change failed, or 0 when the
// bound lies outside the integer range and the cut is to be stored instead.
int apply_one_variable_rule(MipBnbContext *ctx, int sense, double rhs, const RowScan &s,
                            double *row_residual) {
  const int j = s.last_col, p = bnb_int_index(ctx, j);
  const double a = s.last_coef, bound = rhs / a;
  if (!(std::fabs(bound) < kIntBoundLimit)) return 0;
  const double t = std::max(1e-6, ctx->cuts.bound_round_tol);
  const double lower = ctx->model->lower[j], upper = ctx->model->upper[j];
  const bool was_fixed = is_fixed(ctx, p);
  int rc = 0, infeasible = 0;
  if (sense * a > 0) {
    const double v = std::trunc(bound >= 0 ? bound + t : bound - t);
    if (upper > v && v >= lower) {
      BnbChangeRecord rec{static_cast<double>(ctx->ipdata.int_upper[p]), v, j, 0, kChangeIntUpper};
      rc = node_tighten_int_upper(&rec, ctx, 0, 0, &infeasible);
    }
  } else {
    const double v = std::trunc(bound > 0 ? bound + t : bound - t);
    if (v <= upper && v > lower) {
      BnbChangeRecord rec{static_cast<double>(ctx->ipdata.int_lower[p]), v, j, 0, kChangeIntLower};
      rc = node_tighten_int_lower(&rec, ctx, 0, 0, &infeasible);
    }
  }
  if (rc) return -1;
  // The bound holds for the whole solve, so the global bounds take it too: the root's separators
  // read them, and the residual right-hand sides below count the column fixed once it is.
  node_int_bounds_to_global(ctx, j, p);
  // The residual right-hand sides already hold every column that was fixed before this call.
  if (!was_fixed && is_fixed(ctx, p)) {
    ++ctx->cuts.fixings;
    move_fixed_column(ctx, j, row_residual);
  }
  return 2;
}

// The relaxation's row limit keeps its last slot for an objective cut tagged "OBJ".
bool is_over_row_limit(const MipBnbContext *ctx, int k, const char *tag) {
  const int limit = ctx->cuts.row_limit;
  if (limit == -1) return false;
  const int rows = ctx->lpdata.row_count + k;
  if (rows >= limit) return true;
  return rows >= limit - 1 && !is_tag(tag, "OBJ");
}

int write_slack_entry(MipBnbContext *ctx, int k, bool integral) {
  const int at = ctx->lpdata.col_count + ctx->lpdata.row_count + k;
  if (!bbipdata_grow_map(&ctx->ipdata, at + 1)) return -1;
  ctx->tree.pool.int_index = ctx->ipdata.int_map.data();
  ctx->ipdata.int_map[at] = integral ? k : -1;
  return 0;
}

uint8_t new_cut_flags(const RowScan &s, int counted, const char *tag, bool local) {
  uint8_t flags = 0;
  if (s.counted == s.binaries) flags |= kCutFlagBinaryOnly;
  if (counted) flags |= kCutFlagCounted;
  if (is_tag(tag, "CLIQUE")) flags |= kCutFlagClique;
  if (local) flags |= kCutFlagLocal | kCutFlagExcluded;
  return flags;
}

// Steps 10 to 15: the row limit, the integral-slack entry, the pool row, its flags and type.
int store_cut(MipBnbContext *ctx, char sense, double rhs, int nnz, const int *cols,
              const double *coefs, int keep_small, int counted, const char *tag, const RowScan &s,
              bool integral, bool local, int holder) {
  if (local && holder < 0) return -1;
  const int k = pool_count(ctx);
  if (is_over_row_limit(ctx, k, tag)) return -1;
  if (write_slack_entry(ctx, k, integral)) return -1;
  try {
    if (local) ctx->cuts.local_cuts.reserve(ctx->cuts.local_cuts.size() + 1);
  } catch (const std::bad_alloc &) {
    return -1;
  }
  const int begin[] = {0, nnz};
  // An attached pool takes no edit and answers 0: the count tells whether the cut went in.
  if (cutpool_add_cuts(ctx->model, 1, nullptr, &sense, begin, coefs, cols, &rhs, keep_small) ||
      pool_count(ctx) != k + 1)
    return -1;
  const uint8_t flags = new_cut_flags(s, counted, tag, local);
  if (flags) cutpool_set_flags(ctx->model, 1, &k, &flags);
  const uint8_t code = divbandb_cut_type_code(tag);
  if (code != kCutTypeNone) cutpool_set_types(ctx->model, 1, &k, &code);
  if (local) {
    // The node's entry takes the cut out of the relaxation whenever the search leaves the
    // subtree; a cut that cannot get one is not kept.
    if (node_bind_local_cut(ctx, holder, k)) {
      cutpool_delete_cuts(ctx->model, 1, &k);
      return -1;
    }
    ctx->cuts.local_cuts.push_back({k, holder});
  }
  return 1;
}

}  // namespace

CutTypeCode divbandb_cut_type_code(const char *tag) {
  for (const TagCode &entry : kTagCodes)
    if (is_tag(tag, entry.tag)) return entry.code;
  return kCutTypeNone;
}

int divbandb_add_cut(MipBnbContext *ctx, int max_cuts, int sense, double drop_tol, double rhs,
                     int nnz, const int *cols, const double *coefs, int *cut_count, int keep_small,
                     double *row_residual, int counted, const char *tag) {
  cutpool_reserve_nonzeros(ctx->model, nnz);
  if (max_cuts <= *cut_count) return -1;
  const RowScan s = scan_row(ctx, nnz, cols, coefs, drop_tol);
  if (s.out_of_range) return -1;
  if (s.min_abs * ctx->settings.zero_tol > std::fabs(rhs)) rhs = 0;
  mipdebug_check_cut(ctx, sense, rhs, nnz, cols, coefs, tag);
  if (counted) {
    ++ctx->cuts.counted_cuts;
    ctx->cuts.counted_cut_nnz += s.counted;
  }
  const bool integral =
      s.all_integral && is_integral(rhs, ctx->settings.zero_tol, kIntegralRhsLimit);
  if (s.counted == 1 && ctx->cuts.cut_node_depth == 0 && bnb_int_index(ctx, s.last_col) >= 0 &&
      row_residual) {
    const int rc = apply_one_variable_rule(ctx, sense, rhs, s, row_residual);
    if (rc != 0) return rc;
  } else if (s.counted == 0) {
    return 2;
  }
  const int rc = store_cut(ctx, sense_char(sense), rhs, nnz, cols, coefs, keep_small, counted, tag,
                           s, integral, ctx->cuts.cut_node_depth > 0, ctx->tree.cur_node);
  if (rc == 1) ++*cut_count;
  return rc;
}

int divbandb_add_subtree_cut(MipBnbContext *ctx, int node, int sense, double rhs, int nnz,
                             const int *cols, const double *coefs, const char *tag) {
  cutpool_reserve_nonzeros(ctx->model, nnz);
  const RowScan s = scan_row(ctx, nnz, cols, coefs, 0);
  if (s.out_of_range || s.counted == 0) return -1;
  // A subtree below another node holds a box this one does not know.
  if (node == ctx->tree.cur_node) mipdebug_check_cut(ctx, sense, rhs, nnz, cols, coefs, tag);
  const bool integral =
      s.all_integral && is_integral(rhs, ctx->settings.zero_tol, kIntegralRhsLimit);
  const int rc =
      store_cut(ctx, sense_char(sense), rhs, nnz, cols, coefs, 0, 0, tag, s, integral, true, node);
  if (rc != 1) return rc;
  // The subtree relies on the row: the pool's rows are in every relaxation from here on (without
  // root cut rounds they were not, and the subtree would search the node's box again).
  ctx->model->cut_rows_flag = 1;
  if (node == ctx->tree.cur_node) return rc;
  const int k = pool_count(ctx) - 1;
  cutpool_deactivate_cuts(ctx->model, 1, &k);
  return 1;
}
