// Loading the affine parts of instruction rows as a model's linear data (see linear_split.h).
#include "nlp/linear_split.h"

#include <cmath>
#include <cstdlib>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "model/load_linear.h"
#include "model/model_stats.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/structure_pass.h"
#include "zunka.h"

namespace {

constexpr double kInfinity = 1e30;

// The matrix column-wise, as ZKloadLPData takes it; each column's rows ascend.
struct ColumnMatrix {
  std::vector<int32_t> begin;
  std::vector<int32_t> rows;
  std::vector<double> values;
  std::vector<uint8_t> nonlinear;
};

int transpose(const LinearRows &r, ColumnMatrix *c) {
  const int64_t nnz = r.num_entries();
  if (nnz > INT32_MAX) return ZKERR_OUT_OF_MEMORY;
  c->begin.assign(static_cast<size_t>(r.num_cols) + 1, 0);
  for (int32_t col : r.cols) ++c->begin[col + 1];
  for (int32_t j = 0; j < r.num_cols; ++j) c->begin[j + 1] += c->begin[j];
  c->rows.resize(nnz);
  c->values.resize(nnz);
  if (!r.nonlinear.empty()) c->nonlinear.resize(nnz);
  std::vector<int32_t> next(c->begin.begin(), c->begin.end() - 1);
  for (int32_t i = 0; i < r.num_rows(); ++i) {
    for (int64_t k = r.row_start[i]; k < r.row_start[i + 1]; ++k) {
      const int32_t slot = next[r.cols[k]]++;
      c->rows[slot] = i;
      c->values[slot] = r.values[k];
      if (!r.nonlinear.empty()) c->nonlinear[slot] = r.nonlinear[k];
    }
  }
  return 0;
}

void note_coefficient(SolverModel *model, double value, int32_t var, int32_t con) {
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0) return;
  model->instr_coef_flag = 1;
  if (magnitude < model->instr_coef_min) {
    model->instr_coef_min = magnitude;
    model->instr_coef_min_var = var;
    model->instr_coef_min_con = con;
  }
  if (magnitude > model->instr_coef_max) {
    model->instr_coef_max = magnitude;
    model->instr_coef_max_var = var;
    model->instr_coef_max_con = con;
  }
}

// The smallest and largest affine coefficient with its variable and row (-1: the objective).
void record_coefficient_stats(SolverModel *model, const LinearRows &r) {
  for (int32_t j = 0; j < r.num_cols; ++j)
    if (r.obj_nonlinear.empty() || !r.obj_nonlinear[j]) note_coefficient(model, r.obj[j], j, -1);
  for (int32_t i = 0; i < r.num_rows(); ++i)
    for (int64_t k = r.row_start[i]; k < r.row_start[i + 1]; ++k)
      if (r.nonlinear.empty() || !r.nonlinear[k])
        note_coefficient(model, r.values[k], r.cols[k], i);
}

template <typename T>
int zeroed(T **field, int64_t count) {
  std::free(*field);
  return mem_detail::new_block(field, count, MemInit::kZeroed);
}

// The nonlinear entries as the model keeps them: per column its nonlinear rows (by the slot
// offset of each inside the column), per row its count of nonlinear entries, the nonlinear
// objective columns ascending with their rank in nlp_col_order.
//
// Stand-in: this is the index part of the nonlinear-structure loader (ZKloadNLPData), which is
// not built yet. Every nonlinear entry was loaded as a matrix entry, in row order inside its
// column, so an entry's slot offset is its place in the column and no entry is missing.
int store_nonlinear_entries(SolverModel *model, const LinearRows &r, const ColumnMatrix &c) {
  int32_t nobj = 0;
  for (uint8_t mark : r.obj_nonlinear) nobj += mark;
  const int64_t total = r.num_nonlinear;
  if (zeroed(&model->nlp_col_begin, model->col_capacity + 1) ||
      zeroed(&model->nlp_col_len, model->col_capacity) ||
      zeroed(&model->nlp_slot_pos, total + nobj + 1) ||
      zeroed(&model->nlp_obj_cols, model->col_capacity) ||
      zeroed(&model->nlp_col_order, model->col_capacity) ||
      zeroed(&model->nlp_row_count, model->row_capacity + 1))
    return ZKERR_OUT_OF_MEMORY;
  model->num_nlp_vars = model->num_nlp_cons = 0;
  int32_t t = 0;
  for (int32_t j = 0; j < r.num_cols; ++j) {
    const int32_t first = t;
    for (int32_t k = c.begin[j]; k < c.begin[j + 1] && !c.nonlinear.empty(); ++k) {
      if (!c.nonlinear[k]) continue;
      model->nlp_slot_pos[t++] = k - c.begin[j];
      if (model->nlp_row_count[c.rows[k]]++ == 0) ++model->num_nlp_cons;
    }
    model->nlp_col_len[j] = t - first;
    model->nlp_col_begin[j + 1] = t;
    if (t > first) ++model->num_nlp_vars;
  }
  int32_t rank = 0;
  for (int32_t j = 0; j < r.num_cols && nobj > 0; ++j) {
    if (!r.obj_nonlinear[j]) continue;
    model->nlp_obj_cols[rank] = j;
    model->nlp_col_order[j] = ++rank;
    if (model->nlp_col_len[j] == 0) ++model->num_nlp_vars;
  }
  if (nobj > 0) ++model->num_nlp_cons;
  model->nlp_nz = model->nlp_nz_capacity = t;
  model->nlp_obj_nz = nobj;
  if (model->lp_params) model->lp_params->nlp_convex = 0;
  return model_report_nlp_counts(model);
}

int load_steps(SolverModel *model, const LinearRows &r, const ColumnMatrix &c, int sense,
               const double *lower, const double *upper, const char *types) {
  std::vector<double> lo(r.num_cols, -kInfinity), up(r.num_cols, kInfinity);
  for (int32_t j = 0; j < r.num_cols; ++j) {
    if (lower) lo[j] = lower[j];
    if (upper) up[j] = upper[j];
  }
  ZK_CALL(load_lp_data(model, r.num_rows(), r.num_cols, sense, r.obj_const, r.obj.data(),
                       r.rhs.data(), r.types.data(), static_cast<int>(c.rows.size()),
                       c.begin.data(), nullptr, c.values.data(), c.rows.data(), lo.data(),
                       up.data()));
  if (types) ZK_CALL(load_var_types(model, types));
  if (r.num_nonlinear > 0 || !r.obj_nonlinear.empty()) return store_nonlinear_entries(model, r, c);
  return 0;
}

}  // namespace

void LinearRows::add_row(char type, const RowAnalysis &row) {
  cols.insert(cols.end(), row.lin_vars.begin(), row.lin_vars.end());
  values.insert(values.end(), row.lin_coefs.begin(), row.lin_coefs.end());
  if (!row.nl_vars.empty()) {
    if (nonlinear.empty()) nonlinear.assign(cols.size() - row.lin_vars.size(), 0);
    nonlinear.resize(cols.size(), 0);
    cols.insert(cols.end(), row.nl_vars.begin(), row.nl_vars.end());
    values.insert(values.end(), row.nl_coefs.begin(), row.nl_coefs.end());
    nonlinear.resize(cols.size(), 1);
    num_nonlinear += static_cast<int64_t>(row.nl_vars.size());
  } else if (!nonlinear.empty()) {
    nonlinear.resize(cols.size(), 0);
  }
  row_start.push_back(static_cast<int64_t>(cols.size()));
  rhs.push_back(row.constant == 0.0 ? 0.0 : -row.constant);
  types.push_back(type);
}

void LinearRows::add_objective(const RowAnalysis &row) {
  obj_const += row.constant;
  for (size_t k = 0; k < row.lin_vars.size(); ++k) obj[row.lin_vars[k]] += row.lin_coefs[k];
  if (row.nl_vars.empty()) return;
  if (obj_nonlinear.empty()) obj_nonlinear.assign(num_cols, 0);
  for (size_t k = 0; k < row.nl_vars.size(); ++k) {
    obj[row.nl_vars[k]] += row.nl_coefs[k];
    obj_nonlinear[row.nl_vars[k]] = 1;
  }
}

int loadnlp_load_linear_rows(SolverModel *model, LinearRows *rows, int sense, const double *lower,
                             const double *upper, const char *types) {
  ColumnMatrix columns;
  record_coefficient_stats(model, *rows);
  int rc = transpose(*rows, &columns);
  if (!rc) {
    // The row-wise entries are not needed once transposed; dropping them lowers the peak.
    rows->cols = std::vector<int32_t>();
    rows->values = std::vector<double>();
    rows->nonlinear = std::vector<uint8_t>();
    rc = load_steps(model, *rows, columns, sense, lower, upper, types);
  }
  if (rc) model_clear(model, 1);
  return rc;
}
