// The rewriting of rows as they are loaded: a row is written into an instruction list in a
// normal form for the solvers that follow, above all the convex relaxation. Zero terms go,
// products of an expression with (a multiple of) itself become EP_SQR, division by a constant
// becomes multiplication by its reciprocal, negation a product with -1, a comparison under
// EP_NOT its complement, x times its logarithm EP_LNX or EP_LOGX, fixed variables and strings
// numbers, and the operators the relaxation has no rule for are written in elementary code.
// Every rewrite keeps the row's value wherever the row has one.
//
// The row's code is evaluated by the interpreter on the model's own instruction lists, so the
// model's NlpCode must be the one being written; it counts as loaded during each evaluation
// and takes back its mark afterwards, whatever the result.
#ifndef NLP_LINEARZ_REWRITE_H
#define NLP_LINEARZ_REWRITE_H

#include <cstdint>
#include <utility>
#include <vector>

#include "model/solver_model.h"

// The model counts as having its lists loaded while the interpreter runs on a list being
// written, and takes back its own mark afterwards on every path.
class LoadedForEvaluation {
 public:
  explicit LoadedForEvaluation(SolverModel *model) : model_(model), saved_(model->instr_loaded) {
    model->instr_loaded = 1;
  }
  ~LoadedForEvaluation() { model_->instr_loaded = saved_; }
  LoadedForEvaluation(const LoadedForEvaluation &) = delete;
  LoadedForEvaluation &operator=(const LoadedForEvaluation &) = delete;

 private:
  SolverModel *model_;
  int32_t saved_;
};

// The linear terms (variable, coefficient) of the code words [begin, end) of `program` and its
// constant, by a structure pass at the start values; false when the range has a nonlinear part
// or does not evaluate.
bool linearz_linear_terms(SolverModel *model, int program, int32_t begin, int32_t end,
                          std::vector<std::pair<int32_t, double>> *terms, double *constant);

// The operand stack of a row walk: per slot the source position where its expression starts,
// its class (0 constant, 1 linear in variables, 2 otherwise depending on variables; the
// rewriting uses 0 and 1) and the output position where its code starts. Top starts at -1.
struct RowSlotStack {
  int32_t capacity;
  int32_t top;
  int32_t *source_pos;  // the three arrays are released with free()
  int32_t *slot_class;
  int32_t *out_pos;
};

// A scratch copy of operand code for the expansions.
struct RowScratch {
  int32_t capacity;
  int32_t *words;  // released with free()
};

// Makes a stack of `capacity` slots and a scratch of `words` words (both at least 1). Returns
// 0 or 2001 (nothing allocated).
int linearz_make_row_work(int32_t capacity, int32_t words, RowSlotStack *stack,
                          RowScratch *scratch);
void linearz_free_row_work(RowSlotStack *stack, RowScratch *scratch);
// Pushes a slot (the three arrays double together when the capacity is at most top + 4).
int linearz_push_slot(RowSlotStack *stack, int32_t source_pos, int32_t slot_class, int32_t out_pos);

// Writes the source words [begin, end) of `code` as row `row` of the model's list `list` (0
// objective, 1 constraints) in the normal form: row_begin[row] is the list's code length
// before, row_end[row] after. The row count is the caller's. Returns 0; 2001; 2067 for a word
// that is no opcode (row_end is still set); the error of an evaluation. On 2001 or an
// evaluation error the list and the number table are left as they were.
int linearz_rewrite_row(SolverModel *model, int32_t row, int list, const int32_t *code,
                        int32_t begin, int32_t end, RowSlotStack *stack, RowScratch *scratch);

// 1 when the code ranges A and B of the model's list `list` are linear expressions with
// proportional terms and constants (*ratio = B / A; 0 when one of them is the zero
// expression), else 0. Evaluates both with the interpreter's structure pass.
int linearz_proportional_linear(SolverModel *model, int list, int32_t begin_a, int32_t end_a,
                                int32_t begin_b, int32_t end_b, double *ratio);

#endif
