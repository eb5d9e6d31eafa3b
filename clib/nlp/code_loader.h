// The common steps of the loaders that take a whole model as instruction lists (ZKloadNLPCode,
// ZKloadInstruct, ZKaddInstruct, ZKloadData2Inst): checking the arguments, filling an NlpCode
// from them, analysing every row, and installing the result in the model.
#ifndef NLP_CODE_LOADER_H
#define NLP_CODE_LOADER_H

#include <cstdint>

struct SolverModel;
struct NlpCode;
struct LinearRows;

// The arguments of ZKloadNLPCode, in its order.
struct CodeArgs {
  int num_cons;
  int num_objs;
  int num_vars;
  int num_nums;
  const int *obj_sense;
  const char *con_types;
  const char *var_types;
  const int *code;
  int code_len;
  const int *var_index_map;
  const double *numbers;
  const double *start;
  const int *obj_begin;
  const int *obj_len;
  const int *con_begin;
  const int *con_len;
  const double *lower;
  const double *upper;
};

// The work of ZKloadNLPCode and ZKloadInstruct without the exported boundary, with the handle
// check, for the library's own callers: loads the whole model from `args` and reports its
// statistics. Codes as the exports answer.
int loadnlp_load_code(SolverModel *model, const CodeArgs &args);

// The work of ZKaddInstruct without the exported boundary, for the library's own callers: appends
// `args` to a model loaded from instruction lists (a new objective joined to the old one by
// EP_PLUS) and reports its statistics. Codes as the export answers.
int loadnlp_add_code(SolverModel *model, const CodeArgs &args);

// Checks the arguments before anything changes: 2010 for a missing array, 2064 for the counts
// (`adding`: 0 or 1 objective and any number of rows and variables; else exactly one objective
// and at least one constraint, variable and code word), 2065 for a row that is empty or reaches
// past the code, 2066 for a lower bound above its upper bound, 2007, 2004 and 2041 for a bad
// sense, row type or variable type. Returns 0 or the code.
int loadnlp_check_args(const CodeArgs &a, bool adding);

// Appends the objective (when there is one), the constraints, the numbers and the variables of
// `a` to `code`. Variable operands are taken as they are; number operands that index the table
// are moved up by the count of numbers the code held before. Returns 0 or 2001.
int loadnlp_append_args(NlpCode *code, const CodeArgs &a);

// Loads `code` into the empty `model`: every row through the structure pass (each row's kind,
// nonlinear mark and right-hand side written in its list, progress reported at location 8 when
// `report` is set), then the linear data and the nonlinear entries; then the code replaces the
// model's NlpCode (`*code` is emptied). On failure *code is kept for the caller, who clears the
// model. Returns 0, the structure pass's error, 2023 or the load's error.
int loadnlp_install_code(SolverModel *model, NlpCode **code, bool report);

// Moves the string table of `from` to `to` (which must have none).
void loadnlp_move_strings(NlpCode *from, NlpCode *to);

#endif
