// The shared steps of the cut rules and the rule of the convex and concave one-operand functions
// (see convexc_rule_aids.h).
#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/solver_model.h"
#include "nlp/convexc_rule_aids.h"
#include "nlp/convexr_dispatch.h"
#include "nlp/convexr_operand.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_chords.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_tangents.h"
#include "zunka.h"

namespace {

// Selects the constraint list of the model's code. The begin and end positions handed around here
// are offsets into the code of that list, so the evaluator and the cut writers must get the same
// list number with them.
constexpr int kConstraints = 1;
constexpr int kLevels = 3;
constexpr int kRelaxedRowsMode = 1;

const int32_t *code_of(const CutContext &c) {
  return c.relaxed->nlp_code->lists[kConstraints]->code;
}

// A bare variable is the push word and its index, so at least two words are needed; padding of
// EP_NO_OP after them is accepted, anything else makes the range a compound expression.
bool is_single_push(const int32_t *code, int32_t begin, int32_t end) {
  if (end - begin < 2 || code[begin] != EP_PUSH_VAR) return false;
  for (int32_t at = begin + 2; at < end; ++at)
    if (code[at] != EP_NO_OP) return false;
  return true;
}

// A convex function (sense 1) lies above its tangents, so the cut is y >= tangent, 'G'; a concave
// one gives 'L'.
char type_of(int sense) {
  return sense == 1 ? 'G' : 'L';
}

// The convex functions of the family and the concave ones.
int family_sense(int32_t op) {
  // Any operator not listed counts as convex. A concave operator newly routed to
  // convexc_cut_family must be added here, or its tangents would cut off valid points.
  switch (op) {
    case EP_SQRT:
    case EP_LOG:
    case EP_LN:
    case EP_ACOSH:
      return 0;
    default:
      return 1;
  }
}

// Log-gamma is convex only for a positive argument; the range of a variable may reach below.
bool convex_on_range(int32_t op, const CutOperand &a) {
  return op != EP_LGM || a.lo > 0;
}

}  // namespace

int convexc_operand(const CutContext &c, int32_t begin, int32_t end, CutOperand *out) {
  const NlpVarTable &vars = c.relaxed->nlp_code->vars;
  out->begin = begin;
  out->end = end;
  double value = 0;
  const int rc = executenlp_run(c.relaxed, 1, kConstraints, -1, 0, begin, end, vars.start,
                                vars.lower, vars.upper, &value, nullptr, &out->lo, &out->hi);
  // A domain fault somewhere in the box is tolerated and the range goes on into the tests below;
  // any other error is passed up.
  if (rc != 0 && rc != kEvalDomainFault) return rc;
  out->kind = OperandKind::kOther;
  out->var = -1;
  // The point test comes first, so a variable whose bounds coincide counts as a constant and gets
  // no cuts.
  if (convexr_interval_is_point(out->lo, out->hi, c.flttol)) {
    out->kind = OperandKind::kConstant;
  } else if (is_single_push(code_of(c), begin, end) && out->hi > out->lo) {
    out->kind = OperandKind::kVariable;
    out->var = code_of(c)[begin + 1];
    // For a bare variable the bounds of the table replace the evaluated interval.
    out->lo = vars.lower[out->var];
    out->hi = vars.upper[out->var];
  }
  out->mid = (out->lo + out->hi) * 0.5;
  return 0;
}

bool convexc_moved(const CutContext &c, int32_t v) {
  return std::fabs(gopbbman_reldiff(2, c.trial[v], c.previous[v], c.flttol)) >= c.boxtol;
}

int32_t convexc_defining_var(const CutContext &c, int32_t k) {
  const InstructionList *rows = c.relaxed->nlp_code->lists[kConstraints];
  const int32_t *w = rows->code;
  // The row must read f(x) - y with the operator at k as the last word of f. For code x at 0 and 1
  // and the operator at 2, y is pushed at 3 and 4, EP_MINUS is at 5 and row_end is 6, which is k +
  // 4. Testing row_end first keeps the other reads inside the row.
  if (rows->row_end[c.row] != k + 4 || w[k + 1] != EP_PUSH_VAR || w[k + 3] != EP_MINUS) return -1;
  const int32_t y = w[k + 2];
  return y >= 0 && y < c.relaxed->nlp_code->vars.count ? y : -1;
}

bool convexc_value_at(const CutContext &c, int32_t begin, int32_t end, const double *x, int32_t v,
                      double *f, double *d) {
  // A null d asks for the value only; otherwise mode 2 also yields the derivative by v.
  const int rc = executenlp_run(c.relaxed, d ? 2 : 1, kConstraints, -1, d ? v : 0, begin, end, x,
                                nullptr, nullptr, f, d, nullptr, nullptr);
  return rc == 0 && std::isfinite(*f) && (!d || std::isfinite(*d));
}

bool convexc_holds(double y, double f, int sense) {
  // Exact comparison without a tolerance: for a convex f with f = 4, y = 5 holds and y = 3 does
  // not.
  return sense == 1 ? y >= f : f >= y;
}

int convexc_tangents(const CutContext &c, int32_t begin, int32_t end, int32_t y, int32_t v,
                     double lo, double mid, double hi, int sense) {
  ZK_CALL(linearz_add_tangent_cut(*c.edits, c.lp, c.relaxed, kConstraints, begin, end, c.trial, y,
                                  v, lo, hi, sense));
  // The spread tangents over lo, mid and hi are optional extras. The cut at the trial point is
  // already added by then, so a domain fault among them does not fail the rule.
  if (c.extra <= 0) return 0;
  const int rc =
      linearz_add_multi_tangents(c.edits, c.relaxed, c.lp, y, lo, mid, hi, kConstraints, v, begin,
                                 end, type_of(sense), kLevels, kRelaxedRowsMode);
  return rc == kEvalDomainFault ? 0 : rc;
}

int32_t convexc_slot_begin(const RelaxStack *stack, int32_t slot) {
  return stack->code_start[slot];
}

int convexc_cut_family(const CutContext &c, int32_t op, int32_t k, const RelaxStack *stack,
                       int32_t top) {
  CutOperand a;
  const int32_t begin = convexc_slot_begin(stack, top);
  ZK_CALL(convexc_operand(c, begin, k, &a));
  if (a.kind != OperandKind::kVariable || !convex_on_range(op, a)) return 0;
  const int32_t v = a.var;
  // Without a sufficient move from the previous point no further tangent is added.
  if (!convexc_moved(c, v)) return 0;
  const int32_t y = convexc_defining_var(c, k);
  if (y < 0) return 0;
  const int sense = family_sense(op);
  double f_prev = 0, d_prev = 0, f = 0, d = 0;
  const bool both = convexc_value_at(c, begin, k + 1, c.previous, v, &f_prev, &d_prev) &&
                    convexc_value_at(c, begin, k + 1, c.trial, v, &f, &d);
  // A cut is skipped only when both points evaluated and the trial point already satisfies y
  // against f. If either evaluation failed, f may be unset, so it is not read and the tangent is
  // tried anyway.
  if (both && convexc_holds(c.trial[y], f, sense)) return 0;
  ZK_CALL(convexc_tangents(c, begin, k + 1, y, v, a.lo, a.mid, a.hi, sense));
  // A continuous variable stops at the tangents; only an integer one goes on to the secant and the
  // chords.
  if (!linearz_is_int_type(c.relaxed->nlp_code->vars.types[v])) return 0;
  ZK_CALL(linearz_add_integer_secant_cut(*c.edits, c.lp, c.relaxed, kConstraints, begin, k + 1,
                                         c.trial, y, v, a.lo, a.hi, sense));
  // The chords only strengthen the relaxation; a failure among them is not the walk's.
  if (c.extra > 0)
    (void)linearz_add_integer_chords(c.relaxed, y, a.lo, a.mid, a.hi, kConstraints, v, begin, k + 1,
                                     type_of(sense), kLevels, kRelaxedRowsMode);
  return 0;
}
