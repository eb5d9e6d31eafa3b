// Linearization of single operators: one operator application inside a row is replaced by an
// auxiliary result variable, and mixed-integer linear rows that tie that variable to the
// operator's value are appended to the constraint list. M is big M and d delta (the special
// number codes -1 and -2, read from the model's settings when the rows are evaluated); a value
// counts as true when it differs from 0 by at least d, and comparisons are strict by d. Operands
// beyond M, and values within d of a threshold, are outside what the rows represent.
//
// The routines are called by the operator walk of the linearization with the row's operand
// stack: per slot the code position where its expression starts. Each routine that applies
// writes EP_PUSH_VAR of its result at the start of its first operand and blanks every other word
// of the application (the slot keeps its start); the merging ones lower the stack top. A
// routine whose pattern does not apply returns 0 and changes nothing. On an error (2001, or
// 2067 for EP_SUMPROD or EP_VLOOKUP inside an operand) the variable table, the number table and
// the constraint list are put back as they were at entry and the row is not touched.
#ifndef NLP_LINEARZ_OPS_H
#define NLP_LINEARZ_OPS_H

#include <cstdint>

#include "nlp/linearz_terms.h"

struct SolverModel;
struct InstructionList;

// What every operator linearization reads and writes.
struct OperatorSite {
  SolverModel *model;  // its NlpCode holds the lists and tables
  int list;            // the list that holds the row: 0 objective, 1 constraints
  int32_t row;
  int32_t at;         // position of the operator word
  SlotOrigin *slots;  // start of each operand slot
  int32_t *top;       // the stack top, lowered by the merging routines
};

int linearz_lin_abs(const OperatorSite &site);
// EP_MIN (is_min 1) or EP_MAX with its count of operands.
int linearz_lin_min_max(const OperatorSite &site, int is_min);
// EP_FLOOR, which truncates toward zero.
int linearz_lin_floor(const OperatorSite &site);
int linearz_lin_sign(const OperatorSite &site);
// A product in which one operand is exactly a binary variable and the other depends on a
// variable.
int linearz_lin_binary_product(const OperatorSite &site);
// A binary variable to a positive constant power is the variable.
int linearz_lin_binary_power(const OperatorSite &site);
// A product of two variables in a constraint row that only states its sign: the whole row
// (x y compared with 0 by the row's type), or an equality with a variable w whose only use is
// that row (x y = w or x y = -w, w fixed at 0 or with bounds [0, infinity)). The product becomes
// a free variable and binary rows state the sign relation.
int linearz_lin_complementarity(const OperatorSite &site);
// A chain of products of single pushes is reordered: variables first (binary ones last among
// them), numbers last, so that each product with a binary variable can be linearized in turn.
int linearz_order_factor_chain(const OperatorSite &site);

// EP_AND (conjunction 1) or EP_OR over the top two slots, the second ending at `site.at`.
int linearz_lin_and_or(const OperatorSite &site, int conjunction);
int linearz_lin_not(const OperatorSite &site);
// EP_LTOREQ, EP_GTOREQ, EP_LTHAN, EP_GTHAN.
int linearz_lin_compare(const OperatorSite &site);
// EP_EQUAL, EP_NOT_EQUAL.
int linearz_lin_equal(const OperatorSite &site);
int linearz_lin_if(const OperatorSite &site);

#endif
