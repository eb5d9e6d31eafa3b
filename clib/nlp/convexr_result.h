// The result protocol that the relaxation routines of MIN, MAX, the logical operators, IF, the
// comparisons and the probability functions share: the sub-expression [start, code_pos] of the
// walked code is stood for by one push, the variable of an earlier defining row of the same
// expression when one exists, else a number when its enclosure over the box is a point (or
// narrower than ten times the floating tolerance), else a new auxiliary variable bounded by that
// enclosure. At level 1 a new variable gets the exact defining row (expression - v = 0); at the
// other levels the operator writes its bounding rows for the variable, except at the reduced
// level 3, which bounds the variable only. A defining row met again in a later pass (the trailing
// flag) is emptied once the operator's rows are written.
#ifndef NLP_CONVEXR_RESULT_H
#define NLP_CONVEXR_RESULT_H

#include <cstdint>
#include <vector>

#include "nlp/convexr_dispatch.h"
#include "nlp/convexr_operand.h"

struct SolverModel;

// The walked sub-expression of one routine call.
struct RelaxSite {
  SolverModel *model;
  int list;          // the walked list (0 objective, 1 constraints)
  int32_t row;       // the walked row, -1 for a range
  int32_t start;     // where the first operand's code begins
  int32_t code_pos;  // the operator word (the count word of a counted operator)
  int level;
};

// One operand after its bounding (convexr_operand_var): a number (var -1, its value `point`) or
// a variable, with its enclosure over the box. Single-word constants (EP_PI, EP_FALSE, EP_TRUE)
// keep their word in the code, so every use of a constant reads the value kept here, never a
// number code after the operand.
struct RelaxOperand {
  int32_t begin = 0, end = 0;  // its code
  int32_t var = -1;
  double point = 0;
  double lo = 0, hi = 0;
  bool is_const = false;
  bool kept = true;  // not dropped by the operator
};

// Operand i of the n operands whose slots end at *top: its code runs from its slot's start to
// the next slot's start, the last one to `last_end`. Bounds it; 0 or the service's code.
int convexr_bound_operand(const RelaxSite &site, const RelaxStack &stack, int32_t top, int32_t n,
                          int32_t i, int32_t last_end, RelaxOperand *o);

// The domain row of operators defined for operands at or above zero: the first operand whose
// range lies wholly below zero gets the row operand >= 0 (its value when it is a number), which
// no point of the box satisfies; *written tells whether one was. 0 or the row writer's code.
int convexr_negative_operand_row(SolverModel *model, const RelaxOperand *operands, int n,
                                 bool *written);

// The level less 10 from 12 on: levels 3 and 13 bound the result and write no rows.
int convexr_reduced_level(int level);
// Whether a variable result gets the operator's bounding rows at this level.
bool convexr_writes_bounding_rows(int level);

// The special number codes of EP_PUSH_NUM that results use.
constexpr int32_t kNumberCodeHuge = -3;  // 1e30
constexpr int32_t kNumberCodeOne = -6;
constexpr int32_t kNumberCodeZero = -8;

// What stands for the sub-expression.
struct RelaxOutcome {
  RelaxResult kind = RelaxResult::kNumber;
  int32_t operand = 0;  // the number code or the variable
  bool created = false;
  bool trailing = false;  // the walked row is the defining row of the variable found
};

// A result that is the variable v, or the number of a number code.
inline RelaxOutcome convexr_variable_result(int32_t v) {
  RelaxOutcome out;
  out.kind = RelaxResult::kVariable;
  out.operand = v;
  return out;
}
inline RelaxOutcome convexr_number_result(int32_t code) {
  RelaxOutcome out;
  out.operand = code;
  return out;
}

// The tolerances of the routines, read from the model at each call.
struct RelaxTolerances {
  double flttol;
  double boxtol;
  double widtol;
  double deltatol;
  double bndlim;
  // (BOXTOL + 1) * BNDLIM: rows whose data reach it in magnitude are not written.
  double big() const { return (boxtol + 1) * bndlim; }
};
int convexr_tolerances(SolverModel *model, RelaxTolerances *tol);

// The variable, auxiliary, integer and constraint-row counts at a routine's entry, put back when
// the routine fails so that nothing it began stays in the model.
class RelaxCounts {
 public:
  explicit RelaxCounts(SolverModel *model);
  void restore() const;

 private:
  SolverModel *model_;
  int32_t vars_, aux_, intvars_, rows_, code_len_, blank_;
};

// Lookup and creation: the variable of an earlier defining row of the
// whole sub-expression, or a number or a new variable of type `type` bounded by the interpreter's
// enclosure over the box (a binary always between 0 and 1). An interpreter error is returned
// unless `wide_on_failure`; the enclosure is then, as for one with no numbers, [-1e30, 1e30].
// Writes no row.
int convexr_find_or_make_result(const RelaxSite &site, char type, RelaxOutcome *out,
                                bool wide_on_failure = false);
// The defining row of a variable result: the sub-expression, minus the variable, = 0.
int convexr_defining_row(const RelaxSite &site, int32_t var);

// Whether the variable result still needs the operator's rows: a created one, or a found one at
// a level other than 1.
bool convexr_result_needs_rows(const RelaxSite &site, const RelaxOutcome &out);

// The rows after the lookup: the defining row of a variable created at level 1, else, for a
// variable at a level that writes bounding rows, the operator's `rows(variable)`. A number, a
// variable found at level 1 and the bound-only levels write nothing.
template <typename Rows>
int convexr_result_rows(const RelaxSite &site, const RelaxOutcome &out, Rows &&rows) {
  if (!convexr_result_needs_rows(site, out)) return 0;
  if (site.level == 1) return convexr_defining_row(site, out.operand);
  return convexr_writes_bounding_rows(site.level) ? rows(out.operand) : 0;
}

// Types a variable result integral ('B' for bounds exactly [0, 1], else 'I') unless it is so.
void convexr_type_integer_result(SolverModel *model, int32_t var);

// Write-back: the sub-expression becomes the outcome's push (or, with the
// trailing flag, the walked defining row empties), the k operand slots become one slot holding
// the result's dependence.
void convexr_finish_result(const RelaxSite &site, const RelaxOutcome &out, int32_t k,
                           RelaxStack *stack, int32_t *top);
// The k operand slots become one slot of dependence `dependence`, the code left as it is.
void convexr_pop_operands(int32_t k, int32_t dependence, RelaxStack *stack, int32_t *top);

// A linear row sum coef_j x_j + constant, compared with 0 by its type, appended to the
// constraint list; coefficients 1 and -1 are written as plain sums and differences, every other
// number as a new NumberTable entry. A row never ends as a defining row does (a plain push of a
// variable subtracted last): such a last term is written with its coefficient.
class RelaxLinearRow {
 public:
  RelaxLinearRow &add(double coef, int32_t var) {
    terms_.push_back({coef, var});
    return *this;
  }
  RelaxLinearRow &add_constant(double value) {
    constant_ += value;
    return *this;
  }
  int write(SolverModel *model, char type) const;

 private:
  struct Term {
    double coef;
    int32_t var;
  };
  std::vector<Term> terms_;
  double constant_ = 0;
};

// Row words: the push of a variable or of a number value (a new NumberTable entry).
int convexr_push_var(SolverModel *model, int32_t var);
int convexr_push_value(SolverModel *model, double value);
int convexr_push_op(SolverModel *model, int32_t opcode);
int convexr_end_row(SolverModel *model, char type);

#endif
