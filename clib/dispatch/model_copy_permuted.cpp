// ZKcopyPermutedModel: a new model in the source's environment whose rows and columns are the
// source's in a new order (new row j is source row p[j], new column i source column q[i]).
// Coefficients, right-hand sides, types, bounds, names, quadratic terms, cone members, set
// members and semicontinuous columns follow their rows and columns; each new column's entries
// come out sorted by row. The result holds the parameter blocks and callbacks of a copy
// (model_copy.h), no start point and no solutions. It holds no nonlinear structure or
// instruction lists either: the evaluation routines it shares with the source number rows and
// columns in the source's order.
//
// The permutation is taken from an intermediate copy of the source (its types made all 'C'
// when it has none), which is always removed again. Both permutations are checked in full
// before anything is built from them.
#include <algorithm>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "dispatch/model_copy.h"
#include "model/handle_check.h"
#include "model/info_items.h"
#include "model/load_linear.h"
#include "model/load_parts.h"
#include "model/query_model.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "zunka.h"

namespace {

// Checks that `perm` holds each of 0..count-1 once and builds its inverse. Returns 0,
// `out_of_range` or 2032 for an index given twice.
int invert_permutation(const int *perm, int32_t count, int out_of_range,
                       std::vector<int32_t> *inverse) {
  inverse->assign(count, -1);
  for (int32_t k = 0; k < count; ++k) {
    if (perm[k] < 0 || perm[k] >= count) return out_of_range;
    if ((*inverse)[perm[k]] >= 0) return ZKERR_INDEX_DUPLICATE;
    (*inverse)[perm[k]] = k;
  }
  return 0;
}

// The linear data of the permuted model.
struct PermutedLp {
  std::vector<double> costs, rhs, lower, upper, values;
  std::string row_types, col_types;
  std::vector<int> begins, rows;
};

void permute_rows(const SolverModel *a, const int *p, PermutedLp *lp) {
  for (int32_t j = 0; j < a->num_rows; ++j) {
    lp->rhs.push_back(a->rhs[p[j]]);
    lp->row_types.push_back(a->con_types[p[j]]);
  }
}

// Appends column s of `a` as the next column, its rows renumbered and sorted.
void append_column(const SolverModel *a, int32_t s, const std::vector<int32_t> &row_new,
                   PermutedLp *lp) {
  lp->costs.push_back(a->obj_coef[s]);
  lp->lower.push_back(a->lower[s]);
  lp->upper.push_back(a->upper[s]);
  lp->col_types.push_back(a->var_types[s]);
  const int32_t first = a->col_begin[s], count = a->col_len[s];
  std::vector<int32_t> order(count);
  std::iota(order.begin(), order.end(), first);
  std::sort(order.begin(), order.end(),
            [&](int32_t x, int32_t y) { return row_new[a->a_rows[x]] < row_new[a->a_rows[y]]; });
  for (int32_t k : order) {
    lp->rows.push_back(row_new[a->a_rows[k]]);
    lp->values.push_back(a->a_values[k]);
  }
  lp->begins.push_back(static_cast<int>(lp->rows.size()));
}

int load_permuted_lp(const SolverModel *a, SolverModel *result, const PermutedLp &lp) {
  int rc = load_lp_data(result, a->num_rows, a->num_cols, a->obj_sense, a->obj_const,
                        lp.costs.data(), lp.rhs.data(), lp.row_types.data(),
                        static_cast<int>(lp.values.size()), lp.begins.data(), nullptr,
                        lp.values.data(), lp.rows.data(), lp.lower.data(), lp.upper.data());
  return rc != 0 ? rc : load_var_types(result, lp.col_types.data());
}

// Row and column names in the new order, with the title and vector names.
int load_permuted_names(SolverModel *a, SolverModel *result, const int *p, const int *q) {
  std::vector<char *> rows, cols;
  if (a->conname_text && a->conname_offsets)
    for (int32_t j = 0; j < a->num_rows; ++j)
      rows.push_back(a->conname_text + a->conname_offsets[p[j]]);
  if (a->varname_text && a->varname_offsets)
    for (int32_t i = 0; i < a->num_cols; ++i)
      cols.push_back(a->varname_text + a->varname_offsets[q[i]]);
  return load_name_data(result, a->title, a->obj_name, a->rhs_name, a->range_name, a->bound_name,
                        rows.empty() ? nullptr : rows.data(), cols.empty() ? nullptr : cols.data(),
                        nullptr);
}

// Quadratic terms with renumbered rows (the objective's -1 stays) and columns.
int load_permuted_terms(SolverModel *a, SolverModel *result, const std::vector<int32_t> &row_new,
                        const std::vector<int32_t> &col_new) {
  const int32_t count = a->qc_nz;
  if (count <= 0 || !a->qc_term_row) return 0;
  std::vector<int> rows(count), cols1(count), cols2(count);
  std::vector<double> values(count);
  ZK_CALL(query_qc_data(a, rows.data(), cols1.data(), cols2.data(), values.data()));
  for (int32_t t = 0; t < count; ++t) {
    if (rows[t] >= 0) rows[t] = row_new[rows[t]];
    cols1[t] = col_new[cols1[t]];
    cols2[t] = col_new[cols2[t]];
  }
  return load_qc_data(result, count, rows.data(), cols1.data(), cols2.data(), values.data());
}

int load_permuted_cones(const SolverModel *a, SolverModel *result,
                        const std::vector<int32_t> &col_new) {
  const int32_t cones = a->num_cones;
  if (cones <= 0 || !a->cone_begin) return 0;
  std::vector<int> begins(cones + 1, 0), cols;
  for (int32_t c = 0; c < cones; ++c) {
    const int32_t first = a->cone_begin[c];
    for (int32_t k = first; k < first + a->cone_len[c]; ++k)
      cols.push_back(col_new[a->cone_cols[k]]);
    begins[c + 1] = static_cast<int>(cols.size());
  }
  return load_cone_data(result, cones, a->cone_types, begins.data(), cols.data());
}

// Gives `a` the type 'C' for every column when it has no types.
int ensure_types(SolverModel *a) {
  if (a->var_types || a->num_cols == 0) return 0;
  return load_var_types(a, std::string(a->num_cols, 'C').c_str());
}

// The stochastic data of `source` with permuted indices, by the copy the stochastic core hangs
// on the data; 2009 when the source has none.
int model_copy_stoc_permuted(SolverModel *source, SolverModel *target, const int *p, const int *q) {
  const StocData *data = source->stoc_data;
  if (!data) return ZKERR_INFO_NOT_AVAILABLE;
  if (!data->copy_permuted) return ZKERR_NOT_SUPPORTED;
  return data->copy_permuted(source, target, p, q);
}

int build_permuted(SolverModel *source, SolverModel *a, SolverModel *result, int stoc_flag,
                   const int *p, const int *q) {
  std::vector<int32_t> row_new, col_new;
  int rc = invert_permutation(p, a->num_rows, ZKERR_ROW_INDEX_OUT_OF_RANGE, &row_new);
  if (rc == 0) rc = invert_permutation(q, a->num_cols, ZKERR_COLUMN_INDEX_OUT_OF_RANGE, &col_new);
  if (rc != 0) return rc;
  PermutedLp lp;
  lp.begins.push_back(0);
  permute_rows(a, p, &lp);
  for (int32_t i = 0; i < a->num_cols; ++i) append_column(a, q[i], row_new, &lp);
  if (static_cast<int64_t>(lp.values.size()) != a->num_nz) return ZKERR_INTERNAL_ERROR;
  rc = load_permuted_lp(a, result, lp);
  if (rc == 0) rc = load_permuted_names(a, result, p, q);
  if (rc == 0) rc = load_permuted_terms(a, result, row_new, col_new);
  if (rc == 0) rc = load_permuted_cones(a, result, col_new);
  if (rc == 0) rc = model_copy_sets_and_semicontinuous(a, result, col_new.data());
  if (rc == 0) rc = model_copy_cone_and_stage_names(a, result);
  if (rc == 0) rc = model_copy_callbacks(source, result);
  if (rc == 0 && stoc_flag) {
    rc = model_copy_stoc_permuted(source, result, p, q);
    if (rc == ZKERR_INFO_NOT_AVAILABLE) rc = 0;
  }
  return rc;
}

}  // namespace

SolverModel *model_copy_permuted(SolverModel *source, int stoc_flag, const int *row_perm,
                                 const int *col_perm, int *error, void *stoc_structure) {
  if (!error) return nullptr;
  *error = 0;
  if (!model_is_valid(source) || !source->env) {
    *error = ZKERR_NULL_POINTER;
    return nullptr;
  }
  SolverModel *result = model_create(source->env, error);
  if (!result) return nullptr;
  model_copy_parameter_blocks(source, result);
  int rc = 0;
  SolverModel *a = model_copy_whole(source, &rc);
  if (a && !row_perm && a->num_rows > 0) rc = ZKERR_NULL_POINTER;
  if (a && rc == 0 && !col_perm && a->num_cols > 0) rc = ZKERR_NULL_POINTER;
  // Applying a stochastic structure's deterministic changes belongs to the stochastic core.
  if (a && rc == 0 && stoc_structure) rc = ZKERR_NOT_SUPPORTED;
  if (a && rc == 0) rc = ensure_types(a);
  try {
    if (a && rc == 0) rc = build_permuted(source, a, result, stoc_flag, row_perm, col_perm);
  } catch (...) {
    rc = zk_exception_code();
  }
  model_copy_discard(&a);
  if (rc != 0) {
    *error = rc;
    model_copy_discard(&result);
  }
  return result;
}

extern "C" ZK_API SolverModel *ZKcopyPermutedModel(SolverModel *source, int stoc_flag,
                                                   const int *row_perm, const int *col_perm,
                                                   int *error, void *stoc_structure) {
  return zk_boundary(error, [&]() -> SolverModel * {
    return model_copy_permuted(source, stoc_flag, row_perm, col_perm, error, stoc_structure);
  });
}
