// The linearization of a model held as instruction lists: the nonsmooth and logical operators of
// its nonlinear rows become auxiliary variables tied to their values by mixed-integer linear
// rows (linearz_ops.h), so that a model whose nonlinearity is only of that kind is solved by the
// linear and mixed-integer solvers. Products of a binary-dependent expression with a sum are
// first multiplied out (linearz_expand.h) so that each product of a binary variable with one term
// is linearized by itself.
//
// The loader calls it for a model with a nonlinear row when ZK_IPARAM_NLP_LINEARZ asks for it:
// values 2 and 3 give modes 1 and 2, and the value 0 gives mode 2 for a model of fewer than 13
// variables (linearz_load_mode).
#ifndef NLP_LINEARZ_MODEL_H
#define NLP_LINEARZ_MODEL_H

#include <cstdint>

#include "nlp/linearz_terms.h"

struct SolverModel;
struct InstructionList;
struct NlpVarTable;

// Modes of ZKlinearizeModel.
constexpr int kLinearizeMath = 1;   // EP_ABS, EP_MIN, EP_MAX, products and powers
constexpr int kLinearizeLogic = 2;  // also floor, sign, logic, comparisons and EP_IF

// Rewrites the model's instruction lists (model->nlp_code) in place: auxiliary variables are
// appended to its variable table, their rows to the constraint list (kind 0, flags 0), and each
// row whose linearization added rows is recorded in the model's linearization lists. The work is
// transactional: on any error the lists, the number and variable tables and the linearization
// lists are exactly as before the call. Returns 0; 2010 without a model; 2033 when the model
// holds no instruction lists; 2001; 2067 for a nonlinear row that cannot be read; an error of
// an evaluation.
int ZKlinearizeModel(SolverModel *model, int mode);

// The mode the load uses for the model's setting and `num_vars` variables, 0 for none. Returns 0
// or the settings query's error.
int linearz_load_mode(SolverModel *model, int32_t num_vars, int *mode);

// Flags of linearz_scan_row.
constexpr int kScanExpand = 6;       // multiply the row's products out (kExpandNegateAsFunction |
                                     // kExpandProducts)
constexpr int kScanIntegerSum = 64;  // mode 0: sums and products over an integer variable

// Whether the row [begin, end) of `code` must be expanded: scan mode 1 flags a product of which
// one operand depends on a binary variable and one operand is a sum (the last operator of at
// least three words is EP_PLUS or EP_MINUS); mode 0 flags such a product of two operands that
// depend on variables, and adds kScanIntegerSum when the whole row is built by sums and products
// from variables of which one is not continuous. The scan's stack is the term model's.
// Returns 0 or 2001; a word that is no opcode ends the scan with *flags 0.
int linearz_scan_row(const int32_t *code, int32_t begin, int32_t end, int mode,
                     const NlpVarTable *vars, TermModel *work, int *flags);

#endif
