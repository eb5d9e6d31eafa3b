// The frame of the two-operand routines whose rows need only the two bounded operands (ATAN2,
// LOGB, TRUNC, the present-value and the queueing operators): both operands bounded, two numbers
// left as they are (the operator applied to them, dependence 0), the operator's own shortcuts,
// else the result protocol of convexr_result.h (an earlier definition, a number or a new
// variable bounded by the enclosure), the defining row of a new variable at level 1 and the
// operator's rows at the other levels. A routine that fails puts the counts back and leaves one
// slot of dependence 1.
#ifndef NLP_CONVEXR_TWO_OPERAND_H
#define NLP_CONVEXR_TWO_OPERAND_H

#include <cstdint>

#include "nlp/convexr_dispatch.h"
#include "nlp/convexr_result.h"

struct TwoOperandShape {
  // An enclosure the interpreter cannot give is [-1e30, 1e30] rather than an error.
  bool wide_on_failure;
  // What the operands settle without the enclosure (a number code, or a variable); false when
  // they settle nothing.
  bool (*shortcut)(int32_t opcode, const RelaxOperand (&operands)[2], RelaxOutcome *out);
  // The rows of the result variable y at a level other than 1 (the level itself is tested by the
  // routine: domain rows are written at every such level). The operands are the routine's own
  // copies. 0 or an error code.
  int (*rows)(const RelaxSite &site, int32_t opcode, RelaxOperand (&operands)[2], int32_t y);
};

int convexr_relax_two_operands(const TwoOperandShape &shape, SolverModel *model, int32_t opcode,
                               int list, int32_t row, int32_t code_pos, RelaxStack *stack,
                               int32_t *top, int level);

// The domain step of operators defined for operands at or above zero: the row operand >= 0 of
// convexr_negative_operand_row for a range wholly below zero (*infeasible then), else every
// range reaching below zero is used from 0 on.
int convexr_clip_to_nonnegative(SolverModel *model, RelaxOperand (&operands)[2], bool *infeasible);

// The start value of a variable moved into [lo, hi] (to its middle) for the life of the guard,
// and put back after (by index: the rows written meanwhile may move the table).
class StartValueInside {
 public:
  StartValueInside(SolverModel *model, int32_t var, double lo, double hi);
  ~StartValueInside();
  StartValueInside(const StartValueInside &) = delete;
  StartValueInside &operator=(const StartValueInside &) = delete;

 private:
  SolverModel *model_;
  int32_t var_;
  double saved_;
};

// A variable's bounds and start value held at [lo, hi] and `at` while rows over that range are
// written (the row writers read the variable's bounds and evaluate at its start value); put back
// after, by index (the rows written meanwhile may move the table). Nothing for var -1.
class HeldVariable {
 public:
  HeldVariable(SolverModel *model, int32_t var, double lo, double hi, double at);
  ~HeldVariable();
  HeldVariable(const HeldVariable &) = delete;
  HeldVariable &operator=(const HeldVariable &) = delete;

 private:
  SolverModel *model_;
  int32_t var_;
  double saved_[3] = {0, 0, 0};
};

#endif
