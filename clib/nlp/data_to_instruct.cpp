// ZKloadData2Inst: writes a model's linear and quadratic data as instruction lists, so that the
// routines that work on instruction lists (the global optimizer, the linearization) can take a
// model that was loaded as a matrix. The model's data stay as they are; the model then counts as
// loaded from instruction lists.
//
// Row i becomes sum(a_ij * x_j) + quadratic terms - rhs_i with the row's type; the objective
// sum(c_j * x_j) + quadratic terms + constant, 'L' to minimize and 'G' to maximize. A term is
// EP_PUSH_NUM coefficient, EP_PUSH_VAR j, EP_MULTIPLY, joined by EP_PLUS; a quadratic term (i, k,
// q) stands for q x_i x_k, and for q/2 x_i^2 when i = k, as the quadratic data mean it. Range
// constraints and cones have no single-row form and are refused with 2029.
#include "nlp/data_to_instruct.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/code_loader.h"
#include "zunka.h"

namespace {

// The programs of all rows being written: one code array, numbers, row starts.
struct Writer {
  std::vector<int32_t> code;
  std::vector<double> numbers;
  bool first = true;

  void push_number(double value) {
    code.insert(code.end(), {EP_PUSH_NUM, static_cast<int32_t>(numbers.size())});
    numbers.push_back(value);
  }
  void join() {
    if (!first) code.push_back(EP_PLUS);
    first = false;
  }
  void linear(double coef, int32_t var) {
    push_number(coef);
    code.insert(code.end(), {EP_PUSH_VAR, var, EP_MULTIPLY});
    join();
  }
  void quadratic(double coef, int32_t var1, int32_t var2) {
    push_number(var1 == var2 ? 0.5 * coef : coef);
    code.insert(code.end(), {EP_PUSH_VAR, var1, EP_PUSH_VAR, var2, EP_MULTIPLY, EP_MULTIPLY});
    join();
  }
  // Closes a row: adds `constant` (or, for an empty row, pushes it alone).
  void close(double constant) {
    if (first || constant != 0.0) {
      push_number(constant);
      join();
    }
    first = true;
  }
};

bool has_ranges(const SolverModel *model) {
  for (int32_t i = 0; model->ranges && i < model->num_rows; ++i)
    if (model->ranges[i] != 0.0) return true;
  return false;
}

// The matrix row by row: per row the (column, value) entries.
std::vector<std::vector<std::pair<int32_t, double>>> matrix_rows(const SolverModel *model) {
  std::vector<std::vector<std::pair<int32_t, double>>> rows(model->num_rows);
  for (int32_t j = 0; j < model->num_cols; ++j) {
    const int32_t begin = model->col_begin[j];
    const int32_t len = model->col_len ? model->col_len[j] : model->col_begin[j + 1] - begin;
    for (int32_t k = begin; k < begin + len; ++k)
      if (model->a_values[k] != 0.0) rows[model->a_rows[k]].push_back({j, model->a_values[k]});
  }
  return rows;
}

// Writes the objective (row -1) and every constraint row into `args` form.
void write_rows(const SolverModel *model, Writer *w, std::vector<int> *begins,
                std::vector<int> *lens) {
  const auto rows = matrix_rows(model);
  for (int32_t row = -1; row < model->num_rows; ++row) {
    const int32_t at = static_cast<int32_t>(w->code.size());
    if (row < 0) {
      for (int32_t j = 0; j < model->num_cols; ++j)
        if (model->obj_coef && model->obj_coef[j] != 0.0) w->linear(model->obj_coef[j], j);
    } else {
      for (const auto &[j, value] : rows[row]) w->linear(value, j);
    }
    for (int32_t t = 0; t < model->qc_nz; ++t)
      if (model->qc_term_row[t] == row && model->qc_term_coef[t] != 0.0)
        w->quadratic(model->qc_term_coef[t], model->qc_term_col1[t], model->qc_term_col2[t]);
    w->close(row < 0 ? model->obj_const : -model->rhs[row]);
    begins->push_back(at);
    lens->push_back(static_cast<int>(w->code.size()) - at);
  }
}

// Marks the quadratic rows nonlinear (not examined) and gives every row its right-hand side.
void mark_rows(const SolverModel *model, NlpCode *c) {
  for (int32_t t = 0; t < model->qc_nz; ++t) {
    const int32_t row = model->qc_term_row[t];
    InstructionList *list = c->lists[row < 0 ? 0 : 1];
    const int32_t i = row < 0 ? 0 : row;
    list->row_kind[i] = kRowKindNonlinear;
    list->row_nonlinear[i] = 1;
  }
  for (int32_t i = 0; i < model->num_rows; ++i) c->lists[1]->row_rhs[i] = model->rhs[i];
  c->lists[0]->row_rhs[0] = -model->obj_const;
}

int convert(SolverModel *model) {
  Writer w;
  std::vector<int> begins, lens;
  write_rows(model, &w, &begins, &lens);
  const int m = model->num_rows, n = model->num_cols;
  std::vector<char> types(model->con_types, model->con_types + m);
  const int sense = model->obj_sense == -1 ? -1 : 1;
  const CodeArgs args{m,
                      1,
                      n,
                      static_cast<int>(w.numbers.size()),
                      &sense,
                      types.data(),
                      model->var_types,
                      w.code.data(),
                      static_cast<int>(w.code.size()),
                      nullptr,
                      w.numbers.data(),
                      model->start_point,
                      begins.data(),
                      lens.data(),
                      begins.data() + 1,
                      lens.data() + 1,
                      model->lower,
                      model->upper};
  NlpCode *c = nullptr;
  if (loadnlp_create_code(model, &c)) return ZKERR_OUT_OF_MEMORY;
  if (loadnlp_append_args(c, args)) {
    loadnlp_free_code(&c);
    return ZKERR_OUT_OF_MEMORY;
  }
  mark_rows(model, c);
  if (model->nlp_code) loadnlp_move_strings(model->nlp_code, c);
  loadnlp_free_code(&model->nlp_code);
  model->nlp_code = c;
  model->instr_loaded = 1;
  return 0;
}

}  // namespace

int nlp_load_data_to_instruct(SolverModel *model) {
  if (model->instr_loaded) return ZKERR_MODEL_ALREADY_LOADED;
  if (model->num_cols < 1) return ZKERR_INFO_NOT_AVAILABLE;
  if (has_ranges(model) || model->num_cones > 0) return ZKERR_NOT_SUPPORTED;
  return convert(model);
}

extern "C" ZK_API int ZKloadData2Inst(SolverModel *model) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return nlp_load_data_to_instruct(model);
  });
}
