// A model's instruction-list program (NlpCode) and the records it is made of: the objective and
// constraint instruction lists, the number, string and variable tables, the constant block of
// the special numbers, the stochastic-parameter reference table, and the evaluation records the
// interpreter keeps between calls.
//
// The model owns its NlpCode (field nlp_code); every array is a separate heap block released with
// free(). Other subsystems read and write these fields in place (the linearization rewrites
// code, the relaxations add auxiliary variables, the bound modifiers write the variable table),
// so the layout is part of the library's inner interface: counts are 32-bit, rows and variables
// are numbered from 0, and each per-row array holds row_capacity entries (row_begin one more).
#ifndef MODEL_NLP_CODE_H
#define MODEL_NLP_CODE_H

#include <cstdint>

#include "model/opcodes.h"
#include "zunka.h"

struct SolverModel;
struct RowWiseBuilder;
// Records of the derivative evaluation. The interpreter defines and fills them and registers
// release_deriv_records, which frees them with the code; a new NlpCode holds none.
struct SecondOrderStack;
struct RowDerivBlock;
struct QuadRowCache;
struct RowVarLists;
struct RowLinearLists;

// Row kinds written by the structure pass.
constexpr int32_t kRowKindLinear = 0;
constexpr int32_t kRowKindNonlinear = 1;  // nonlinear, not examined for a quadratic form
constexpr int32_t kRowKindQuadratic = 2;
constexpr int32_t kRowKindNotQuadratic = 3;

// One program list: the objective list (its rows are objectives) or the constraint list.
struct InstructionList {
  int32_t num_rows;
  int32_t row_capacity;
  int32_t rows_closed;  // raised by every row close, left alone by compaction
  int32_t code_len;     // words in use: the next free position
  int32_t code_capacity;
  int32_t num_blank;  // EP_NO_OP words inside the code
  int32_t *code;
  int32_t *row_begin;  // row_capacity + 1: entry num_rows holds code_len
  int32_t *row_end;    // one past the row's last word
  int32_t *row_len;
  char *row_type;  // 'E', 'G', 'L', 'N'; an objective 'L' minimized, 'G' maximized
  int32_t *row_kind;
  int32_t *row_nonlinear;  // non-zero for a row with nonlinear terms
  int32_t *row_flags;      // bits 0x2, 0x4, 0x8, 0x10, 0x20, 0x40 of the relaxation and search
  double *row_rhs;
  int32_t *row_origin;      // a row copied from row r holds r + 2; 0 otherwise
  int32_t first_def_row;    // -1 when unset
  int32_t first_def_var;    // -1 when unset
  int32_t *def_map;         // per variable its defining row, -1 none; NULL until made
  int32_t relax_first_aux;  // relaxation markers, -1 when the list is made
  int32_t relax_count;
  // The global search's analysis of the relaxation rows, per variable (NULL until made): the
  // operator of the row that defines it, its number of EP_PUSH_VAR words in the rows, and the
  // operator (EP_POWER, EP_LOGX, EP_LNX, EP_IF, EP_PEB) that takes it as a plain operand, 0 none.
  int32_t *aux_operator;
  int32_t *aux_uses;
  int32_t *var_op_kind;
  int32_t own_vars;  // the model's own variables and rows, before any relaxation added some
  int32_t own_rows;
};

struct NumberTable {
  int32_t count;
  int32_t capacity;
  int32_t count_added;  // numbers appended after the load
  double *values;
};

// The strings of EP_PUSH_STR: texts in one block, and one value per string once built.
struct StringTable {
  int32_t count;
  int32_t *text_offset;  // where string i starts in `text`
  char *text;
  double *values;  // rank among the distinct sorted strings; NULL until built
};

struct NlpVarTable {
  int32_t count;
  int32_t capacity;
  int32_t n_intvar;  // integer and binary variables
  int32_t num_aux;   // auxiliary variables appended after the model's own
  int32_t *index_map;
  double *lower;
  double *upper;
  double *start_lower;  // copies of the starting bounds; NULL unless the global search made them
  double *start_upper;
  double *start;  // start values (an auxiliary starts at the midpoint of its bounds)
  char *types;    // 'C', 'I', 'B'
};

// One stochastic parameter used by the programs: its index, stage and core value, and the code
// positions of its EP_PUSH_SVAR operands in program 0 (objective) and 1 (constraints).
struct StocParamRef {
  int32_t param;
  int32_t stage;  // -1 when the structure pass made the entry
  double value;
  int32_t pos_count[2];
  int32_t pos_capacity[2];
  int32_t *positions[2];
};

struct StocParamRefTable {
  int32_t count;
  int32_t capacity;
  StocParamRef *entries;
};

struct DoubleStack {
  int32_t capacity;
  double *data;
};
struct IntStack {
  int32_t capacity;
  int32_t *data;
};

// The linear term chains of the interpreter: nodes of (variable, coefficient, inner flag)
// linked by `next`, with a free list.
struct DerivTermPool {
  int32_t capacity;
  int32_t free_head;
  int32_t *var;
  double *coef;
  int32_t *inner;  // 1: the variable is marked nonlinear
  int32_t *next;
};

constexpr int32_t kEvalStackCapacity = 100;
constexpr int32_t kIntervalStackCapacity = 1000;
constexpr int32_t kRowListKeyNone = -2;

struct NlpCode {
  InstructionList *lists[2];  // 0 objective, 1 constraints
  NumberTable numbers;
  double constants[kConstantBlockSize];  // big M, delta, 1e30, 1e15, 5e-15
  StringTable strings;
  NlpVarTable vars;
  StocParamRefTable *stoc_refs;  // NULL: the programs use no stochastic parameter
  double zero_threshold;

  // Evaluation stacks of the interpreter.
  DoubleStack value_stack, deriv_stack, lower_stack, upper_stack;
  IntStack fault_count, operand_kind, linear_head, quad_head;
  DoubleStack interval_lower, interval_upper;
  DerivTermPool term_pool;
  int32_t row_list_key;
  SecondOrderStack *second_order;
  RowDerivBlock *row_deriv;
  QuadRowCache *quad_cache;
  RowVarLists *row_var_lists;
  RowLinearLists *row_linear_lists;
  void (*release_deriv_records)(NlpCode *code);  // registered with the first record made
  // Installs or removes the automatic gradient (id ZK_IPARAM_NLP_AUTODERIV) or Hessian
  // (ZK_IPARAM_NLP_AUTOHESS) routine for a new setting, before it is stored; registered by the
  // loader. Returns 0 or the setter's code.
  int (*set_auto_derivative)(SolverModel *model, int id, int value);

  // Counters and what the loader leaves for the derivative routines.
  int32_t hessian_evals;
  int32_t eval_counts[3];  // function, derivative and Hessian evaluations
  PackedTimeStamp load_stamp;
  int32_t obj_nl_vars;     // variables in the objective's nonlinear part
  int32_t con_nl_entries;  // (row, variable) pairs of the constraints' nonlinear parts
  int32_t total_nl;
  int32_t *obj_nl_mark;      // per variable: 1 when nonlinear in the objective
  int32_t *con_entry_count;  // per constraint: its entries in con_entry_var
  int32_t *con_entry_var;    // in row order: the variables a row uses
  int32_t *con_entry_mark;   // and 1 for a nonlinear use
  int32_t fault_row;         // after a load refused with 2019: the row at fault, -1 objective

  RowWiseBuilder *row_builder;  // the open row-wise builder; NULL otherwise
  void (*release_row_builder)(RowWiseBuilder **builder);  // registered by the builder
};

// Creates or re-initialises *list with row capacity n and code capacity 10 n (a list for 0 rows
// has 0 capacities) and no rows. Returns 0, or 2001 with the list freed and *list NULL.
int loadnlp_init_instruction_list(InstructionList **list, int n);
// Frees the list with all its arrays and empties *list; nothing for NULL.
void loadnlp_free_instruction_list(InstructionList **list);
// Makes room in `list` for `rows` rows and `words` code words in all (capacities only grow,
// by at least doubling). Returns 0 or 2001 (the list is unchanged).
int loadnlp_reserve_list(InstructionList *list, int64_t rows, int64_t words);
// Appends a row of `len` words of `code` with type letter `type`, kind and flags 0 and no origin.
// The room must have been reserved.
void loadnlp_append_row(InstructionList *list, char type, const int32_t *code, int32_t len);

// Creates an empty NlpCode for `model`: both lists without rows, empty tables, the constant
// block from the model's big M and delta, the evaluation stacks at their first capacities, the
// row-list key -2. Returns 0 or 2001 (nothing is left allocated, *code NULL).
int loadnlp_create_code(const SolverModel *model, NlpCode **code);
// Frees *code with all its lists, tables and stacks and empties the field; nothing when it is
// empty.
void loadnlp_free_code(NlpCode **code);

// Makes room in the stochastic-parameter reference table *table for `program` (0 or 1) and
// `entry`: a table with no entries gets 10 empty ones (parameter -1, stage -1, value 0, both
// position lists of capacity 2); for entry -1 the table doubles when fewer than two free entries
// remain; otherwise the entry's position list of the program doubles when fewer than two free
// places remain. New entries are initialised the same way. Returns 0 or 2001 (unchanged).
int loadnlp_reserve_stoc_refs(StocParamRefTable **table, int program, int entry);
void loadnlp_free_stoc_refs(StocParamRefTable **table);

// The value of a number operand: a table index or a special code. `ok` is false for any other.
double loadnlp_number_value(const NlpCode *code, int32_t operand, bool *ok);

// True when the model was loaded as instruction lists that its linear data do not describe in
// full: a row of either list is not linear, the lists use a stochastic parameter (whose values
// change the rows after the load), or the lists are missing. A model whose lists are all linear
// holds the whole of every row in its matrix, costs and right-hand sides, so that the linear
// solvers see the complete model. False for a model not loaded as instruction lists.
bool model_has_nonlinear_code(const SolverModel *model);

#endif
