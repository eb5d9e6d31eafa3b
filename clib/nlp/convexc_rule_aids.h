// The shared steps of the outer-approximation cut rules (convexc_cuts.h): the operand's range,
// its kind (a constant, a single variable or neither), whether a variable moved since the last
// pass, the defining row of the operator, evaluations at a point, and the tangent rows a rule
// adds in one variable.
#ifndef NLP_CONVEXC_RULE_AIDS_H
#define NLP_CONVEXC_RULE_AIDS_H

#include <cstdint>

struct NlpRowEdits;
struct RelaxStack;
struct SolverModel;

// What one walk hands to its rules.
struct CutContext {
  const NlpRowEdits *edits;
  SolverModel *lp;
  SolverModel *relaxed;
  double *trial;
  const double *previous;
  int32_t row;  // the walked row of the constraint list
  int extra;
  double flttol;  // ZK_DPARAM_GOP_FLTTOL of the relaxed model
  double boxtol;  // ZK_DPARAM_GOP_BOXTOL
};

enum class OperandKind { kConstant, kVariable, kOther };

// An operand: its code [begin, end), its range and kind; for a single variable its index, and
// the range is the variable's bounds.
struct CutOperand {
  int32_t begin = 0, end = 0;
  OperandKind kind = OperandKind::kOther;
  double lo = 0, hi = 0, mid = 0;
  int32_t var = -1;
};

// A cut rule: the operator at code position k, its operands the top slots of the stack (the last
// one at `top`). The walk merges the operands' slots into the result's afterwards.
using CutRule = int (*)(const CutContext &c, int32_t op, int32_t k, const RelaxStack *stack,
                        int32_t top);

// The operand [begin, end): range over the relaxed model's bounds, constant only when that range
// is one number up to rounding (mid its middle), else a single variable when its code is one
// push of it. A narrow operand held at one value would give cuts that miss the graph at its
// other values.
// Returns 0 or the interpreter's error (a domain fault still gives a range).
int convexc_operand(const CutContext &c, int32_t begin, int32_t end, CutOperand *out);
// Whether v moved by BOXTOL (relative difference, floor FLTTOL) since the previous pass.
bool convexc_moved(const CutContext &c, int32_t v);
// The auxiliary y of the walked row when it is a defining row of the operator at k (the row
// ends k + 4 with EP_PUSH_VAR y EP_MINUS, y a variable); -1 otherwise.
int32_t convexc_defining_var(const CutContext &c, int32_t k);
// The value (and with d the derivative by v) of the code [begin, end) at x; false when the
// evaluation failed, was outside the function's domain or gave no finite number.
bool convexc_value_at(const CutContext &c, int32_t begin, int32_t end, const double *x, int32_t v,
                      double *f, double *d);
// Whether the trial point already lies on the bounded side: sense 1 y >= f, sense 0 y <= f.
bool convexc_holds(double y, double f, int sense);
// The tangent in v at the trial point over [lo, hi] with `sense`, then with extra the spread
// tangents over (lo, mid, hi). 0 or the first error (11 of the spread tangents counts as 0).
int convexc_tangents(const CutContext &c, int32_t begin, int32_t end, int32_t y, int32_t v,
                     double lo, double mid, double hi, int sense);
// Where the sub-expression of a stack slot begins in the code.
int32_t convexc_slot_begin(const RelaxStack *stack, int32_t slot);

// The rules of the trigonometric functions, quotients, powers and the Erlang loss function.
int convexc_cut_sin(const CutContext &c, int32_t op, int32_t k, const RelaxStack *stack,
                    int32_t top);
int convexc_cut_cos(const CutContext &c, int32_t op, int32_t k, const RelaxStack *stack,
                    int32_t top);
int convexc_cut_tan(const CutContext &c, int32_t op, int32_t k, const RelaxStack *stack,
                    int32_t top);
int convexc_cut_divide(const CutContext &c, int32_t op, int32_t k, const RelaxStack *stack,
                       int32_t top);
int convexc_cut_power(const CutContext &c, int32_t op, int32_t k, const RelaxStack *stack,
                      int32_t top);
int convexc_cut_peb(const CutContext &c, int32_t op, int32_t k, const RelaxStack *stack,
                    int32_t top);
// The rule of the convex and concave one-operand functions.
int convexc_cut_family(const CutContext &c, int32_t op, int32_t k, const RelaxStack *stack,
                       int32_t top);

#endif
