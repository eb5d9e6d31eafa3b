// Modulo and wrap in the convex relaxation (see convexr_modulo.h).
#include "nlp/convexr_modulo.h"

#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/convexr_operand.h"
#include "nlp/convexr_result.h"
#include "nlp/convexr_words.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_univariate.h"
#include "nlp/linearz_write.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

// A modulo or wrap expression is replaced in its row by a number or by a variable y that stands
// for its value. Both operands are first reduced to variables or numbers; y is then looked up
// among existing defining rows or created with the enclosure of the expression as its bounds. At
// level 1 a new y gets a defining row, while at other levels the operation is split into simpler
// rows over new variables, some of which are walked in turn. The caller of the class restores the
// model's counts on failure and pops both operands in either case.
constexpr double kHuge = 1e30;
constexpr int kDomainFault = 11;
constexpr int32_t kNumberCodeMinusOne = -7;

// An operand after its bounding: a variable, or a number with its operand code.
struct Piece {
  int32_t var = -1;
  int32_t code = 0;
  double lo = 0, hi = 0;
  bool is_const = false;
};

// Handles one operation. run fills a_ and b_ first, and the later steps build their rows from
// these two pieces instead of the original code.
class Modulo {
 public:
  // The top slot holds the second operand, so its start is also where the first operand ends.
  Modulo(const RelaxSite &site, int32_t opcode, RelaxStack *stack, int32_t *top)
      : site_(site), opcode_(opcode), second_(stack->code_start[*top]), stack_(stack), top_(top) {}

  int run(int32_t *flag) {
    int counter = 2;
    // The counter starts at the two operands and is passed through both calls; it is the flag
    // handed back when the code stays as it is.
    ZK_CALL(bound(site_.start, second_, &a_, &counter));
    ZK_CALL(bound(second_, site_.code_pos, &b_, &counter));
    *flag = counter;
    // Two constants need no variable: the expression is left in place, with the flag from the
    // counter.
    if (a_.is_const && b_.is_const) return 0;
    // For x = 5, MOD(5, 5) is 0, and wrap gives MOD(4, 5) + 1 = 5, which is x again.
    if (!a_.is_const && !b_.is_const && a_.var == b_.var) {
      return opcode_ == EP_MOD ? finish(RelaxResult::kNumber, kNumberCodeZero, flag)
                               : finish(RelaxResult::kVariable, a_.var, flag);
    }
    NlpCode *c = model()->nlp_code;
    int32_t y = -1;
    double lo = 0, hi = 0;
    int trailing = 0;
    // Looks for a variable already defined by this same expression, so that equal expressions can
    // share one y; y stays -1 when there is none.
    convexr_find_defined_var(model(), walked(), c->lists[1], &c->vars, site_.start,
                             site_.code_pos + 1, -1, &y, &lo, &hi, &trailing);
    const RelaxResult as_variable = trailing ? RelaxResult::kTrailing : RelaxResult::kVariable;
    if (y < 0) {
      bool number = false;
      int32_t code = 0;
      ZK_CALL(make_result(&y, &number, &code));
      if (number) return finish(RelaxResult::kNumber, code, flag);
      if (site_.level == 1) ZK_CALL(convexr_defining_row(site_, y));
    }
    // The pieces are also written for a y that was found rather than made, because its defining
    // row may not have been split yet.
    if (site_.level != 1) ZK_CALL(pieces(y));
    return finish(as_variable, y, flag);
  }

 private:
  SolverModel *model() const { return site_.model; }
  InstructionList *walked() const { return site_.model->nlp_code->lists[site_.list]; }
  InstructionList *rows() const { return site_.model->nlp_code->lists[1]; }
  NlpVarTable &vars() const { return site_.model->nlp_code->vars; }

  // The operand as a variable, or as a number used by its value (a single-word constant has no
  // number code after it).
  int bound(int32_t begin, int32_t end, Piece *p, int *counter) {
    int is_const = 0;
    double point = 0;
    ZK_CALL(convexr_operand_var(model(), site_.list, site_.row, begin, end, &p->var, &point, &p->lo,
                                &p->hi, &is_const, counter));
    p->is_const = is_const != 0;
    // A constant is entered in the number table here, so that push can refer to it by code in
    // several rows.
    if (p->is_const) ZK_CALL(linearz_add_number(&model()->nlp_code->numbers, point, &p->code));
    return 0;
  }

  // y bounded by the operation's enclosure (an error when it has none), or a number when that
  // is one.
  int make_result(int32_t *y, bool *number, int32_t *code) {
    const NlpVarTable &v = vars();
    double value = 0, lo = 0, hi = 0;
    const int rc = executenlp_run(model(), 3, site_.list, -1, 0, site_.start, site_.code_pos + 1,
                                  v.start, v.lower, v.upper, &value, nullptr, &lo, &hi);
    // A domain fault is accepted as long as both bounds are real numbers; with a NaN bound there
    // is nothing to bound y by.
    if (rc != 0 && !(rc == kDomainFault && !std::isnan(lo) && !std::isnan(hi))) return rc;
    *number = true;
    // Exact 0, 1 and -1 use fixed codes. Other enclosures that are narrow to within the tolerance
    // become their midpoint, so [3, 3] gives the number 3, and only a wider one creates a
    // variable.
    if (lo == 0 && hi == 0) {
      *code = kNumberCodeZero;
    } else if (lo == 1 && hi == 1) {
      *code = kNumberCodeOne;
    } else if (lo == -1 && hi == -1) {
      *code = kNumberCodeMinusOne;
    } else if (gopbbman_reldiff(2, hi, lo, model()->nlp_params->gop_flttol) <
               10 * model()->nlp_params->gop_flttol) {
      return linearz_add_number(&model()->nlp_code->numbers, 0.5 * (lo + hi), code);
    } else {
      *number = false;
      ZK_CALL(linearz_add_variable(&vars(), lo, hi, 'C', y));
      // The start point is filled only after a run without a fault, and only if the table has
      // start values at all.
      if (vars().start && rc == 0 && std::isfinite(value)) vars().start[*y] = value;
    }
    return 0;
  }

  int finish(RelaxResult result, int32_t operand, int32_t *flag) {
    *flag = convexr_write_result(model(), site_.list, site_.row, site_.start, site_.code_pos,
                                 result, operand);
    return 0;
  }

  // The push of an operand.
  static RelaxWords &push(RelaxWords &w, const Piece &p) {
    return p.is_const ? w.code(p.code) : w.var(p.var);
  }

  // The words pushed since `begin` as the new variable v: v bounded by their enclosure, the row
  // words - v = 0, walked at once when `walked` (at the effective level).
  int piece(RelaxWords &w, int32_t begin, bool walk, int32_t *v) {
    // Errors from the pushes are collected in w, so they must be checked before the words are
    // evaluated. The evaluation in turn has to come before the row is closed, while the code from
    // begin to code_len is just the expression.
    ZK_CALL(w.status());
    const NlpVarTable &t = vars();
    double value = 0, lo = 0, hi = 0;
    const int rc = executenlp_run(model(), 3, 1, -1, 0, begin, rows()->code_len, t.start, t.lower,
                                  t.upper, &value, nullptr, &lo, &hi);
    if (rc != 0 && !(rc == kDomainFault && !std::isnan(lo) && !std::isnan(hi))) return rc;
    // Unlike the bounds of y, these are cut to 1e30 in size, since a quotient can have an
    // unbounded enclosure.
    ZK_CALL(linearz_add_variable(&vars(), std::clamp(lo, -kHuge, kHuge),
                                 std::clamp(hi, -kHuge, kHuge), 'C', v));
    if (vars().start && std::isfinite(value)) vars().start[*v] = value;
    ZK_CALL(w.var(*v).op(EP_MINUS).end('E'));
    if (!walk) return 0;
    // The walk starts from the current *top_, so the slots of the expression being relaxed stay
    // below it.
    return convexr_relax_expr(model(), 1, rows()->num_rows - 1, 0, 0, stack_, *top_, level_);
  }

  int pieces(int32_t y) {
    level_ = convexr_reduced_level(site_.level);
    // At level 3 no pieces are written, and y is held only by its bounds and by rows that exist
    // already.
    if (level_ == 3) return 0;
    double bndlim = 0;
    ZK_CALL(model_get_double_param(model(), ZK_DPARAM_GOP_BNDLIM, &bndlim));
    // One operand bound at or beyond this limit drops all the pieces, not just the one it enters.
    const double limit = (1 + model()->nlp_params->gop_flttol) * bndlim;
    for (double bound : {a_.lo, a_.hi, b_.lo, b_.hi})
      if (std::fabs(bound) >= limit) return 0;
    return opcode_ == EP_MOD ? mod_pieces(y) : wrap_pieces(y);
  }

  // a / b - q = 0, FLOOR(q) - f = 0, b f - p = 0, a - p - y = 0.
  int mod_pieces(int32_t y) {
    // For a = 7 and b = 3: q = 2.33, f = 2, p = 6 and y = 1.
    RelaxWords w(model());
    int32_t q = -1, f = -1, p = -1;
    // begin is read again before each piece, because closing a row and walking it both add code.
    int32_t begin = rows()->code_len;
    push(push(w, a_), b_).op(EP_DIVIDE);
    ZK_CALL(piece(w, begin, true, &q));
    begin = rows()->code_len;
    w.var(q).op(EP_FLOOR);
    ZK_CALL(piece(w, begin, true, &f));
    begin = rows()->code_len;
    push(w, b_).var(f).op(EP_MULTIPLY);
    // With a constant b the product b f is linear, so its row needs no walk. The closing row a - p
    // - y = 0 is linear as well.
    ZK_CALL(piece(w, begin, !b_.is_const, &p));
    return push(w, a_).var(p).op(EP_MINUS).var(y).op(EP_MINUS).end('E');
  }

  // (a - 1) - d = 0, MOD(d, b) - m = 0, m + 1 - y = 0.
  int wrap_pieces(int32_t y) {
    // For a = 7 and b = 3: d = 6, m = 0 and y = 1. Only the MOD row is walked; the other two are
    // linear.
    RelaxWords w(model());
    int32_t d = -1, m = -1;
    int32_t begin = rows()->code_len;
    push(w, a_).code(kNumberCodeOne).op(EP_MINUS);
    ZK_CALL(piece(w, begin, false, &d));
    begin = rows()->code_len;
    push(w.var(d), b_).op(EP_MOD);
    ZK_CALL(piece(w, begin, true, &m));
    return w.var(m).code(kNumberCodeOne).op(EP_PLUS).var(y).op(EP_MINUS).end('E');
  }

  RelaxSite site_;
  int32_t opcode_;
  int32_t second_;
  RelaxStack *stack_;
  int32_t *top_;
  Piece a_, b_;
  int level_ = 2;
};

int relax_modulo(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                 RelaxStack *stack, int32_t *top, int level) {
  const RelaxSite site{model, list, row, stack->code_start[*top - 1], code_pos, level};
  const RelaxCounts counts(model);
  Modulo modulo(site, opcode, stack, top);
  // The flag keeps the value 2 when run fails before setting it, so the pop below has a defined
  // value on that path as well.
  int32_t flag = 2;
  const int rc = linearz_guard_alloc([&] { return modulo.run(&flag); });
  if (rc != 0) counts.restore();
  // Unlike the logical operators, the pop happens here on success too, so run must not pop the
  // operands itself.
  convexr_pop_operands(2, flag, stack, top);
  return rc;
}

}  // namespace

// The operand count is ignored, as the operation takes two; opcode alone tells this routine from
// the wrap one further on.
int convexr_relax_mod(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  return relax_modulo(model, opcode, list, row, code_pos, stack, top, level);
}

int convexr_relax_wrap(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                       int32_t, RelaxStack *stack, int32_t *top, int level) {
  return relax_modulo(model, opcode, list, row, code_pos, stack, top, level);
}
