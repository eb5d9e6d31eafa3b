// Building the explicit dual of a linear model (dual_model.h) and its export.
#include "dispatch/dual_model.h"

#include <new>
#include <string>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "dispatch/optimize.h"
#include "model/handle_check.h"
#include "model/load_linear.h"
#include "model/query_model.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// The dual written column-wise, as ZKloadLPData takes it.
struct DualData {
  // `cost`, `lower` and `upper` get one entry per dual column, `rhs` and `types` one per dual row,
  // `values` and `rows` one per nonzero. `begin` holds one entry more than there are columns, the
  // last being the nonzero count.
  std::vector<double> cost, lower, upper, rhs, values;
  std::vector<int> begin, rows;
  std::string types;
};

// A model without bound arrays is read as having every column in [0, infinity), so each column
// then has a finite lower bound and no upper one.
double column_lower(const SolverModel *model, int32_t j) {
  return model->lower ? model->lower[j] : 0.0;
}
double column_upper(const SolverModel *model, int32_t j) {
  return model->upper ? model->upper[j] : kSolverInfinity;
}

// The bounds of the multiplier of a row of `type` for a model of sense `sense` (1 minimise).
void row_multiplier_bounds(char type, int32_t sense, double *lower, double *upper) {
  *lower = -kSolverInfinity;
  *upper = kSolverInfinity;
  if (type == 'N') {
    *lower = *upper = 0.0;
  } else if (type != 'E') {
    // Minimising, a 'G' row gives true == true and the range [0, infinity), while an 'L' row gives
    // (-infinity, 0]. Maximising flips both.
    const bool nonnegative = (type == 'G') == (sense > 0);
    *(nonnegative ? lower : upper) = 0.0;
  }
}

// Column i of the dual, for each row i: the row of A, gathered from the columns.
void add_row_columns(const SolverModel *model, DualData *d) {
  const int32_t m = model->num_rows, n = model->num_cols;
  // Entries of row i are counted at i + 1, so that the running sum below leaves each row's start
  // at i: rows with 2, 0 and 3 entries give 0, 2, 0, 3 and then 0, 2, 2, 5.
  std::vector<int> count(m + 1, 0);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
      ++count[model->a_rows[k] + 1];
  for (int32_t i = 0; i < m; ++i) count[i + 1] += count[i];
  // The starts are copied before the fill loop, which advances `count` as it places entries. The
  // closing entry is also where the first bound column will start.
  d->begin.assign(count.begin(), count.end());
  d->rows.resize(count[m]);
  d->values.resize(count[m]);
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k) {
      // Columns are visited in ascending order, so the row indices within each dual column ascend
      // too.
      int slot = count[model->a_rows[k]]++;
      d->rows[slot] = j;
      d->values[slot] = model->a_values[k];
    }
  }
  const double infinity = model->env ? model->env->infinity : kSolverInfinity;
  for (int32_t i = 0; i < m; ++i) {
    const char type = model->con_types ? model->con_types[i] : 'N';
    const double rhs = model->rhs ? model->rhs[i] : 0.0;
    // A row whose only side lies at infinity constrains nothing: its multiplier is 0, as a free
    // row's, and an infinite cost never reaches the dual.
    const bool free_row =
        type == 'N' || (type == 'L' && rhs >= infinity) || (type == 'G' && rhs <= -infinity);
    double lower, upper;
    row_multiplier_bounds(free_row ? 'N' : type, model->obj_sense, &lower, &upper);
    // A free row still gets its column, fixed at 0, because the layout identifies dual column i
    // with row i.
    d->cost.push_back(free_row ? 0.0 : rhs);
    d->lower.push_back(lower);
    d->upper.push_back(upper);
  }
}

// The multiplier column of one finite bound of column j: one entry 1 in dual row j.
void add_bound_column(DualData *d, int32_t j, double bound, bool nonnegative) {
  d->rows.push_back(j);
  d->values.push_back(1.0);
  // Pushed after the entry, this is the end of the new column and the start of the next one.
  d->begin.push_back(static_cast<int>(d->rows.size()));
  d->cost.push_back(bound);
  d->lower.push_back(nonnegative ? 0.0 : -kSolverInfinity);
  d->upper.push_back(nonnegative ? kSolverInfinity : 0.0);
}

DualData dual_data(const SolverModel *model, const DualLayout &layout) {
  DualData d;
  add_row_columns(model, &d);
  const bool minimising = model->obj_sense > 0;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    // The lower bound's column goes before the upper's, column by column, as `dual_layout`
    // numbered them; changing the order in one place only would break the mapping. Minimising,
    // raising a lower bound can only raise the optimum, hence the nonnegative multiplier.
    if (layout.lower_col[j] >= 0) add_bound_column(&d, j, column_lower(model, j), minimising);
    if (layout.upper_col[j] >= 0) add_bound_column(&d, j, column_upper(model, j), !minimising);
    d.rhs.push_back(model->obj_coef ? model->obj_coef[j] : 0.0);
  }
  d.types.assign(model->num_cols, 'E');
  return d;
}

bool has_row_and_column_names(const SolverModel *model) {
  return model->conname_text && model->conname_offsets && model->varname_text &&
         model->varname_offsets;
}

// Names of the dual from the model's (see dual_model.h).
int load_dual_names(const SolverModel *model, const DualLayout &layout, SolverModel *dual) {
  std::vector<std::string> texts;
  texts.reserve(layout.num_rows + layout.num_bound_cols);
  for (int32_t i = 0; i < layout.num_rows; ++i)
    texts.emplace_back(model->conname_text + model->conname_offsets[i]);
  for (int32_t j = 0; j < layout.num_cols; ++j) {
    const std::string name = model->varname_text + model->varname_offsets[j];
    if (layout.lower_col[j] >= 0) texts.push_back(name + "_LB");
    if (layout.upper_col[j] >= 0) texts.push_back(name + "_UB");
  }
  // The pointers are taken only once `texts` is complete, since a reallocation could invalidate
  // them. They stay good until this function returns, when `texts` is destroyed.
  std::vector<char *> col_names, row_names;
  for (std::string &text : texts) col_names.push_back(text.data());
  for (int32_t j = 0; j < layout.num_cols; ++j)
    row_names.push_back(model->varname_text + model->varname_offsets[j]);
  return load_name_data(dual, nullptr, nullptr, nullptr, nullptr, nullptr, row_names.data(),
                        col_names.data(), nullptr);
}

}  // namespace

// Two rows and columns bounded [0, inf), (-inf, 4] and [1, 5] give `lower_col` 2, -1, 4,
// `upper_col` -1, 3, 5 and four bound columns.
DualLayout dual_layout(const SolverModel *model) {
  DualLayout layout{model->num_rows, model->num_cols, 0, {}, {}};
  layout.lower_col.assign(model->num_cols, -1);
  layout.upper_col.assign(model->num_cols, -1);
  const double infinite = model->lp_params->lp_bndinf;
  int32_t next = model->num_rows;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    if (column_lower(model, j) > -infinite) layout.lower_col[j] = next++;
    if (column_upper(model, j) < infinite) layout.upper_col[j] = next++;
  }
  layout.num_bound_cols = next - model->num_rows;
  return layout;
}

int model_build_dual(const SolverModel *model, SolverModel *dual) {
  if (query_data_readable(model) != 0) return ZKERR_INFO_NOT_AVAILABLE;
  if (!model_is_linear(model)) return ZKERR_NOT_SUPPORTED;
  if (dual->num_rows != 0 || dual->num_cols != 0) return ZKERR_MODEL_ALREADY_LOADED;
  const DualLayout layout = dual_layout(model);
  DualData d = dual_data(model, layout);
  const int num_dual_cols = layout.num_rows + layout.num_bound_cols;
  // Rows and columns trade places: the model's column count becomes the row count, its right-hand
  // sides the costs and its costs the right-hand sides. The constant keeps its sign although the
  // sense is reversed.
  int rc = load_lp_data(dual, layout.num_cols, num_dual_cols, -model->obj_sense, model->obj_const,
                        d.cost.data(), d.rhs.data(), d.types.data(),
                        static_cast<int>(d.values.size()), d.begin.data(), nullptr, d.values.data(),
                        d.rows.data(), d.lower.data(), d.upper.data());
  if (rc == 0 && has_row_and_column_names(model)) rc = load_dual_names(model, layout, dual);
  return rc;
}

extern "C" ZK_API int ZKgetDualModel(SolverModel *model, SolverModel *dual) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !model_is_valid(dual)) return ZKERR_NULL_POINTER;
    return model_build_dual(model, dual);
  });
}
