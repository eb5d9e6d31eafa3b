// Internals of the degree pass (molecule_degree.h): the walk's context, the substitution of an
// operand or of an operation's result, and the rules of the operators whose degree is not
// simply the larger of their operands' (product, square, power, division, products of many
// operands, sums of products).
#ifndef NLP_MOLECULE_DEGREE_INT_H
#define NLP_MOLECULE_DEGREE_INT_H

#include <cstdint>

#include "nlp/molecule_fold.h"
#include "nlp/molecule_rows.h"

struct SolverModel;
struct InstructionList;

// Degree of an operand beyond quadratic (only a sum of products of three or more vectors has
// it; the row then stays nonlinear).
constexpr int32_t kDegreeAboveTwo = 3;

// The row being walked: list 0 or 1, its index and the operand stack of the walk.
struct DegreeWalk {
  SolverModel *model;
  int list;
  int32_t row;
  OperandStack *stack;

  InstructionList *walked() const;
  InstructionList *constraints() const;
  int32_t &degree(int32_t slot) const { return stack->flag[static_cast<size_t>(slot)]; }
  int32_t start(int32_t slot) const { return stack->start[static_cast<size_t>(slot)]; }
  // The end of operand slot `slot` of an operation whose opcode stands at `p`.
  int32_t end(int32_t slot, int32_t p) const { return slot < stack->top ? start(slot + 1) : p; }
};

// What an operand became.
struct Substituted {
  bool is_const = false;
  int32_t value = 0;  // the EP_PUSH_NUM operand code of a number, else the variable
};

// Reduces the operand code [start, end) of the walked row: a number when its interval is a
// point, itself when it is a single variable with hi > lo, else the variable of an equal
// definition or of a new one (defining row of kind 2 for a quadratic operand, else 0; a new
// variable takes the integer type an integral definition implies). *degree becomes 0 or 1.
int molecule_substitute_operand(const DegreeWalk &w, int32_t *degree, int32_t start, int32_t end,
                                Substituted *out);
// Replaces the whole code of an operation, from the start of slot `slot` through its last word
// `last`, by a number or a variable (a new one with a defining row of kind 1), and sets the
// slot's degree.
int molecule_substitute_result(const DegreeWalk &w, int32_t last, int32_t slot);

// The rules; `p` is the opcode's position and `slot` the first operand slot. Each leaves the
// result's degree in `slot`; the caller sets the stack top to it.
int molecule_rule_product(const DegreeWalk &w, int32_t p, int32_t slot);
int molecule_rule_square(const DegreeWalk &w, int32_t p, int32_t slot);
int molecule_rule_power(const DegreeWalk &w, int32_t p, int32_t slot);
int molecule_rule_divide(const DegreeWalk &w, int32_t p, int32_t slot);
int molecule_rule_vmult(const DegreeWalk &w, int32_t p, int32_t slot, int32_t count);
int molecule_rule_sumprod(const DegreeWalk &w, int32_t p, int32_t slot);

#endif
