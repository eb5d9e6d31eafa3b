// Comparisons in the convex relaxation (see convexr_compare.h).
#include "nlp/convexr_compare.h"

#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_result.h"
#include "nlp/linearz_univariate.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

// Ends that overshoot each other by no more than this (relative above magnitude 1) still meet.
constexpr double kMeetTolerance = 1e-10;

// [a, b] and [c, d] meet (ends within the tolerance count as touching); the common part.
bool ranges_meet(double a, double b, double c, double d, double *lo, double *hi) {
  // Up to magnitude 1 the slack is 1e-10; at magnitude 1e4 it is 1e-6.
  const auto slack = [](double x, double y) {
    return kMeetTolerance * std::max(1.0, std::max(std::fabs(x), std::fabs(y)));
  };
  if (a > d + slack(a, d) || c > b + slack(b, c)) return false;
  *lo = std::max(a, c);
  *hi = std::min(b, d);
  // Ranges that meet only through the slack give crossed ends: [0, 1] and [1 + 5e-11, 2] yield lo
  // = 1 + 5e-11 and hi = 1, which are swapped to keep lo <= hi.
  if (*lo > *hi) std::swap(*lo, *hi);
  return true;
}

RelaxOutcome truth_result(bool value) {
  return convexr_number_result(value ? kNumberCodeOne : kNumberCodeZero);
}

// Relaxes one comparison of the top two stack slots. bound must run first, since order and
// equality read the operands it fills; when it reports no relaxation it has already popped the
// slots and neither may follow. Otherwise finish replaces the two operands with the result.
class Comparison {
 public:
  Comparison(const RelaxSite &site, int32_t opcode, RelaxStack *stack, int32_t *top)
      : site_(site), opcode_(opcode), stack_(stack), top_(top) {}

  // Both operands bounded; false when both are numbers (the comparison then stays as it is).
  int bound(bool *relax) {
    ZK_CALL(convexr_bound_operand(site_, *stack_, *top_, 2, 0, site_.code_pos, &x_));
    ZK_CALL(convexr_bound_operand(site_, *stack_, *top_, 2, 1, site_.code_pos, &y_));
    *relax = !(x_.is_const && y_.is_const);
    if (!*relax) convexr_pop_operands(2, 0, stack_, top_);
    return 0;
  }
  bool same_variable() const { return !x_.is_const && !y_.is_const && x_.var == y_.var; }

  int order() {
    const NlpVarTable &vars = site_.model->nlp_code->vars;
    RelaxTolerances tol{};
    ZK_CALL(convexr_tolerances(site_.model, &tol));
    const bool strict = opcode_ == EP_LTHAN || opcode_ == EP_GTHAN;
    const bool at_least = opcode_ == EP_GTOREQ || opcode_ == EP_GTHAN;  // x >= y or x > y
    // A variable compared with itself is decided without rows: x <= x and x >= x are true, x < x
    // and x > x are false.
    if (same_variable()) return finish(truth_result(!strict));
    const auto integral = [&](const RelaxOperand &o) {
      return !o.is_const && vars.types[o.var] != 'C';
    };
    // The separation between the two outcomes is widtol as soon as one operand is an integer
    // variable, else deltatol.
    double eps = integral(x_) || integral(y_) ? tol.widtol : tol.deltatol;
    double p = 0, q = 0;
    if (!ranges_meet(x_.lo, x_.hi, y_.lo, y_.hi, &p, &q)) {
      const bool below = y_.lo > x_.hi;
      // Disjoint ranges decide the outcome. For x in [0, 1] and y in [2, 3], below is true, so x
      // <= y gives true and x >= y gives false; with the ranges exchanged both answers flip.
      return finish(truth_result(below != at_least));
    }
    // When the common range lies on one side of zero and reaches beyond 1, the separation scales
    // with it, replacing widtol too: for [100, 200] it is 200 * deltatol.
    if (p * q > 0 && std::max(std::fabs(p), std::fabs(q)) > 1)
      eps = tol.deltatol * std::max(std::fabs(p), std::fabs(q));
    RelaxOutcome out;
    ZK_CALL(convexr_find_or_make_result(site_, 'B', &out));
    ZK_CALL(convexr_result_rows(site_, out, [&](int32_t b) {
      // The rows need finite ranges for their switching coefficients. If an operand end reaches
      // big, no rows are written and b is not tied to the operands, which is weaker but still a
      // valid relaxation.
      return reaches(tol.big()) ? 0 : order_rows(b, eps, tol.big());
    }));
    return finish(out);
  }

  int equality() {
    const bool equal = opcode_ == EP_EQUAL;
    if (same_variable()) return finish(truth_result(equal));
    RelaxTolerances tol{};
    ZK_CALL(convexr_tolerances(site_.model, &tol));
    RelaxOutcome out;
    ZK_CALL(convexr_find_or_make_result(site_, 'B', &out));
    ZK_CALL(convexr_result_rows(site_, out, [&](int32_t z) {
      double p = 0, q = 0;
      // With an unbounded operand or disjoint ranges no linking rows are written; the result
      // variable is still made and returned.
      if (reaches(tol.big()) || !ranges_meet(x_.lo, x_.hi, y_.lo, y_.hi, &p, &q)) return 0;
      return equality_rows(z, equal, tol.deltatol, tol.big());
    }));
    return finish(out);
  }

 private:
  SolverModel *model() const { return site_.model; }
  int finish(const RelaxOutcome &out) {
    convexr_finish_result(site_, out, 2, stack_, top_);
    return 0;
  }
  bool reaches(double big) const {
    for (double v : {x_.lo, x_.hi, y_.lo, y_.hi})
      if (std::fabs(v) >= big) return true;
    return false;
  }
  // x - y as the start of a row.
  RelaxLinearRow difference() const {
    RelaxLinearRow row;
    for (const auto &[o, sign] : {std::pair{&x_, 1.0}, std::pair{&y_, -1.0}}) {
      if (o->is_const) {
        // A number operand goes into the row's constant, so the row keeps only variable terms.
        row.add_constant(sign * o->point);
      } else {
        row.add(sign, o->var);
      }
    }
    return row;
  }
  // Writes p + q = 1, so exactly one of the two binaries is on.
  int one_of(int32_t p, int32_t q) {
    RelaxLinearRow row;
    return row.add(1, p).add(1, q).add_constant(-1).write(model(), 'E');
  }

  // b = 1 forces the comparison and b' = 1 its opposite, by eps for the strict side.
  int order_rows(int32_t b, double eps, double big) {
    int32_t b_off = -1;
    ZK_CALL(linearz_add_variable(&model()->nlp_code->vars, 0, 1, 'B', &b_off));
    const bool at_least = opcode_ == EP_GTOREQ || opcode_ == EP_GTHAN;
    // P switches x - y <= 0 off (x above y), Q switches x - y >= 0 off (x below y).
    const int32_t p = at_least ? b : b_off, q = at_least ? b_off : b;
    ZK_CALL(one_of(p, q));
    // Whether the separation lies on the upper row (x - y <= -eps when P = 0).
    const bool upper_strict = opcode_ == EP_GTOREQ || opcode_ == EP_LTHAN;
    // The coefficient is just large enough to release the row. For x >= y with x in [0, 4], y in
    // [1, 3] and eps 0.01, m1 is 3.01: b = 1 leaves x - y <= 3, the largest possible difference,
    // and b = 0 forces x - y <= -0.01.
    const double m1 = x_.hi - y_.lo + (upper_strict ? eps : 0);
    const double m2 = x_.lo - y_.hi - (upper_strict ? 0 : eps);
    if (std::fabs(m1) < big) {
      RelaxLinearRow upper = difference();
      ZK_CALL(upper.add(-m1, p).add_constant(upper_strict ? eps : 0).write(model(), 'L'));
    }
    if (std::fabs(m2) < big) {
      RelaxLinearRow lower = difference();
      ZK_CALL(lower.add(-m2, q).add_constant(upper_strict ? 0 : -eps).write(model(), 'G'));
    }
    return 0;
  }

  // P = 1 gives |x - y| <= eps, u = 1 gives x - y >= eps and v = 1 gives x - y <= -eps.
  int equality_rows(int32_t z, bool equal, double eps, double big) {
    NlpVarTable &vars = model()->nlp_code->vars;
    int32_t w = -1, u = -1, v = -1;
    ZK_CALL(linearz_add_variable(&vars, 0, 1, 'B', &w));
    ZK_CALL(linearz_add_variable(&model()->nlp_code->vars, 0, 1, 'B', &u));
    ZK_CALL(linearz_add_variable(&model()->nlp_code->vars, 0, 1, 'B', &v));
    // For the unequal operator the roles swap, so z = 1 then means that the operands are apart.
    const int32_t p = equal ? z : w, q = equal ? w : z;
    ZK_CALL(one_of(p, q));
    RelaxLinearRow split;
    // u + v = q: when the operands count as equal both are 0, otherwise exactly one side, above or
    // below, is chosen.
    ZK_CALL(split.add(1, u).add(1, v).add(-1, q).write(model(), 'E'));
    // Largest and smallest possible x - y. With x in [0, 4] and y in [1, 3] they are 3 and -3, so
    // u = 1 leaves eps <= x - y <= 3 and v = 1 leaves -3 <= x - y <= -eps.
    const double m1 = x_.hi - y_.lo, m2 = x_.lo - y_.hi;
    if (std::fabs(m1) < big) {
      RelaxLinearRow upper = difference();
      ZK_CALL(upper.add(-m1, u).add(-eps, p).add(eps, v).write(model(), 'L'));
    }
    if (std::fabs(m2) < big) {
      RelaxLinearRow lower = difference();
      ZK_CALL(lower.add(-m2, v).add(eps, p).add(-eps, u).write(model(), 'G'));
    }
    return 0;
  }

  RelaxSite site_;
  int32_t opcode_;
  RelaxStack *stack_;
  int32_t *top_;
  RelaxOperand x_, y_;
};

int relax_comparison(bool equality, SolverModel *model, int32_t opcode, int list, int32_t row,
                     int32_t code_pos, RelaxStack *stack, int32_t *top, int level) {
  // The expression starts where the first operand's code does, one slot below the top, so two
  // operands must be on the stack.
  const RelaxSite site{model, list, row, stack->code_start[*top - 1], code_pos, level};
  // The counts are captured before anything is added, so that a failure can take back variables
  // and rows already written.
  const RelaxCounts counts(model);
  Comparison comparison(site, opcode, stack, top);
  const int rc = linearz_guard_alloc([&] {
    bool relax = false;
    ZK_CALL(comparison.bound(&relax));
    if (!relax) return 0;
    return equality ? comparison.equality() : comparison.order();
  });
  if (rc != 0) {
    counts.restore();
    // The operands leave the stack once on each path: in bound for two numbers, in finish on
    // success, and here on an error.
    convexr_pop_operands(2, 1, stack, top);
  }
  return rc;
}

}  // namespace

int convexr_relax_compare(SolverModel *model, int32_t opcode, int list, int32_t row,
                          int32_t code_pos, int32_t, RelaxStack *stack, int32_t *top, int level) {
  return relax_comparison(false, model, opcode, list, row, code_pos, stack, top, level);
}

int convexr_relax_equal(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                        int32_t, RelaxStack *stack, int32_t *top, int level) {
  return relax_comparison(true, model, opcode, list, row, code_pos, stack, top, level);
}
