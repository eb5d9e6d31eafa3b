// The row-wise builder (see row_wise_builder.h).
//
// Numbers take global indices: every ZKaddLRWNumbers call appends to one table, and the rows'
// EP_PUSH_NUM operands index that table (the caller keeps a running base). The builder refuses a
// row that is not affine or that uses a stochastic parameter with 2054 and stays open, so the
// caller can report the row and stop or go on. ZKbuildLRWModel loads the collected rows as an
// ordinary linear model; the model does not count as loaded from instruction lists.
#include "nlp/row_wise_builder.h"

#include <algorithm>
#include <new>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/code_loader.h"
#include "nlp/linear_split.h"
#include "nlp/loader_progress.h"
#include "nlp/structure_pass.h"
#include "zunka.h"

struct RowWiseBuilder {
  int32_t num_cons;
  int32_t rows_given = 0;
  bool objective_given = false;
  int sense = 1;
  bool start_given = false;
  LinearRows rows;
  StructurePass pass;
  RowAnalysis row;

  RowWiseBuilder(NlpCode *code, int32_t m)
      : num_cons(m), rows(code->vars.count), pass(code, false) {}
};

namespace {

// The open builder of `model`, or the refusal: 2010, 2030 (data loaded), 2031 (not open).
int open_builder(SolverModel *model, RowWiseBuilder **builder) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (model->num_rows > 0 || model->num_cols > 0 || model->instr_loaded)
    return ZKERR_MODEL_ALREADY_LOADED;
  if (!model->nlp_code || !model->nlp_code->row_builder) return ZKERR_MODEL_NOT_LOADED;
  *builder = model->nlp_code->row_builder;
  return 0;
}

// Replaces the model's NlpCode by a fresh one that keeps only its string list.
int fresh_code(SolverModel *model) {
  NlpCode *c = nullptr;
  if (loadnlp_create_code(model, &c)) return ZKERR_OUT_OF_MEMORY;
  if (model->nlp_code) loadnlp_move_strings(model->nlp_code, c);
  loadnlp_free_code(&model->nlp_code);
  model->nlp_code = c;
  return 0;
}

// Closes the builder, keeping the model's string list.
void close_builder(SolverModel *model) {
  if (fresh_code(model) == 0) return;
  lrw_free_builder(&model->nlp_code->row_builder);
}

// Ends the builder after a stop or a failure of the load: the model is left empty.
int abandon(SolverModel *model, int rc) {
  const int32_t built = model->string_values_built;
  NlpCode *strings = model->nlp_code;
  model->nlp_code = nullptr;
  model_clear(model, 1);
  model->nlp_code = strings;
  model->string_values_built = built;
  close_builder(model);
  return rc;
}

int report_rows(SolverModel *model, RowWiseBuilder *b) {
  const int64_t done = b->rows_given + (b->objective_given ? 1 : 0);
  loadnlp_set_progress(model, done, int64_t{b->num_cons} + 1, b->rows.num_entries(), 0);
  int rc = loadnlp_report_progress(model, kLocationLoadRows, 0);
  return rc ? abandon(model, rc) : 0;
}

// Runs the structure pass over a row; 2054 for a row that cannot be loaded as linear data.
int analyse(RowWiseBuilder *b, int program, int len, const int *code) {
  if (!code) return ZKERR_NULL_POINTER;
  if (len < 1) return ZKERR_INSTRUCT_TOO_SHORT;
  ZK_CALL(b->pass.run(program, code, 0, len, &b->row));
  if (b->row.nonlinear || b->row.uses_stoc_param) return ZKERR_MODEL_NOT_LINEAR;
  return 0;
}

int open_steps(SolverModel *model, const CodeArgs &a, int num_cons) {
  int rc = loadnlp_report_progress(model, kLocationLoadStart, 1);
  if (!rc) rc = fresh_code(model);
  if (!rc) rc = loadnlp_append_args(model->nlp_code, a);
  if (rc) return rc;
  RowWiseBuilder *b = new (std::nothrow) RowWiseBuilder(model->nlp_code, num_cons);
  if (!b) return ZKERR_OUT_OF_MEMORY;
  model->nlp_code->row_builder = b;
  model->nlp_code->release_row_builder = lrw_free_builder;
  b->start_given = a.start != nullptr;
  loadnlp_set_progress(model, 0, int64_t{num_cons} + 1, 0, 0);
  return 0;
}

int add_objective(SolverModel *model, int sense, int len, const int *code, int *output) {
  RowWiseBuilder *b = nullptr;
  ZK_CALL(open_builder(model, &b));
  if (sense != 1 && sense != -1) return ZKERR_BAD_OBJECTIVE_SENSE;
  if (b->objective_given) return ZKERR_INSTRUCT_WRONG_COUNTS;
  ZK_CALL(analyse(b, 0, len, code));
  b->rows.add_objective(b->row);
  b->objective_given = true;
  b->sense = sense;
  if (output) *output = -1;
  return report_rows(model, b);
}

int add_constraint(SolverModel *model, char type, int len, const int *code, int *row_index) {
  RowWiseBuilder *b = nullptr;
  ZK_CALL(open_builder(model, &b));
  if (type != 'E' && type != 'G' && type != 'L' && type != 'N') return ZKERR_BAD_CONSTRAINT_TYPE;
  if (b->rows_given >= b->num_cons) return ZKERR_INSTRUCT_WRONG_COUNTS;
  ZK_CALL(analyse(b, 1, len, code));
  b->rows.add_row(type, b->row);
  if (row_index) *row_index = b->rows_given;
  ++b->rows_given;
  return report_rows(model, b);
}

// The start values go to the model's start point, which has room for every column.
int store_start(SolverModel *model, const NlpVarTable &v, bool given) {
  if (!given) return 0;
  mem_free_and_null(&model->start_point);
  if (mem_calloc_doubles(&model->start_point, model->col_capacity, nullptr, 0))
    return ZKERR_OUT_OF_MEMORY;
  for (int32_t j = 0; j < v.count; ++j) model->start_point[j] = v.start[j];
  return 0;
}

int build(SolverModel *model) {
  RowWiseBuilder *b = nullptr;
  ZK_CALL(open_builder(model, &b));
  if (!b->objective_given || b->rows_given != b->num_cons) return ZKERR_INSTRUCT_WRONG_COUNTS;
  const NlpVarTable &v = model->nlp_code->vars;
  // The rows hold their coefficients now; the numbers are not needed any more.
  NumberTable &numbers = model->nlp_code->numbers;
  mem_free_and_null(&numbers.values);
  numbers.count = numbers.capacity = 0;
  int rc = loadnlp_load_linear_rows(model, &b->rows, b->sense, v.lower, v.upper,
                                    v.n_intvar > 0 ? v.types : nullptr);
  if (rc) return abandon(model, rc);
  if ((rc = store_start(model, v, b->start_given)) != 0) return abandon(model, rc);
  close_builder(model);
  rc = loadnlp_report_progress(model, kLocationLoadEnd, 1);
  return rc ? abandon(model, rc) : 0;
}

}  // namespace

void lrw_free_builder(RowWiseBuilder **builder) {
  delete *builder;
  *builder = nullptr;
}

extern "C" ZK_API int ZKloadLPInstRowWise(SolverModel *model, int nCons, int nObjs, int nVars,
                                          const char *types, const int *varIndexMap,
                                          const double *start, const double *lower,
                                          const double *upper) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (model->num_rows > 0 || model->num_cols > 0 || model->instr_loaded)
      return ZKERR_MODEL_ALREADY_LOADED;
    if (nCons < 1 || nObjs != 1 || nVars < 1) return ZKERR_INSTRUCT_WRONG_COUNTS;
    const CodeArgs args{0,       0,       nVars,   0,           nullptr, nullptr,
                        types,   nullptr, 0,       varIndexMap, nullptr, start,
                        nullptr, nullptr, nullptr, nullptr,     lower,   upper};
    ZK_CALL(loadnlp_check_args(args, true));
    model->instr_loading = 1;
    int rc = 0;
    try {
      const int code = open_steps(model, args, nCons);
      rc = code ? abandon(model, code) : 0;
    } catch (...) {
      rc = zk_exception_code();  // caught here, so that the loading mark is still cleared
    }
    model->instr_loading = 0;
    return rc;
  });
}

extern "C" ZK_API int ZKaddLRWNumbers(SolverModel *model, int count, const double *numbers,
                                      int *indices) {
  return zk_boundary([&]() -> int {
    RowWiseBuilder *b = nullptr;
    ZK_CALL(open_builder(model, &b));
    if (count < 1) return ZKERR_INSTRUCT_WRONG_COUNTS;
    if (!numbers) return ZKERR_NULL_POINTER;
    NumberTable &t = model->nlp_code->numbers;
    const int64_t total = static_cast<int64_t>(t.count) + count;
    if (total > INT32_MAX) return ZKERR_OUT_OF_MEMORY;
    if (total > t.capacity) {
      const int64_t capacity =
          std::max<int64_t>(total, std::min<int64_t>(2 * int64_t{t.capacity}, INT32_MAX));
      if (mem_realloc_doubles(&t.values, capacity, nullptr, 0)) return ZKERR_OUT_OF_MEMORY;
      t.capacity = static_cast<int32_t>(capacity);
    }
    for (int k = 0; k < count; ++k) {
      t.values[t.count + k] = numbers[k];
      if (indices) indices[k] = t.count + k;
    }
    t.count = static_cast<int32_t>(total);
    return 0;
  });
}

extern "C" ZK_API int ZKaddLRWobjective(SolverModel *model, int sense, int codeLen, const int *code,
                                        int *output) {
  return zk_boundary([&]() -> int { return add_objective(model, sense, codeLen, code, output); });
}

extern "C" ZK_API int ZKaddLRWconstraint(SolverModel *model, char type, int codeLen,
                                         const int *code, int *rowIndex) {
  return zk_boundary([&]() -> int { return add_constraint(model, type, codeLen, code, rowIndex); });
}

extern "C" ZK_API int ZKbuildLRWModel(SolverModel *model) {
  return zk_boundary([&]() -> int { return build(model); });
}
