// The cut rules of the two-operand operators: quotients (a tangent in the denominator over a
// constant numerator, or the gradient row of a convex underestimator of n / m), powers (x^c and
// c^x) and the Erlang delay probability (a chord over the server count between two whole
// numbers, or a tangent in the load).
#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/solver_model.h"
#include "nlp/convexc_rule_aids.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

constexpr int kConstraints = 1;
constexpr int kConcave = 0;
constexpr int kConvex = 1;
constexpr double kOffZero = 1e-10;

bool is_constant(const CutOperand &a) {
  return a.kind == OperandKind::kConstant;
}
bool is_variable(const CutOperand &a) {
  return a.kind == OperandKind::kVariable;
}

// The two operands of the operator at k: the first from the slot below the top to the second's
// slot, the second from its slot to k.
int operands_of(const CutContext &c, int32_t k, const RelaxStack *stack, int32_t top,
                CutOperand *first, CutOperand *second) {
  const int32_t split = convexc_slot_begin(stack, top);
  ZK_CALL(convexc_operand(c, convexc_slot_begin(stack, top - 1), split, first));
  return convexc_operand(c, split, k, second);
}

bool trial_value(const CutContext &c, int32_t begin, int32_t k, double *f) {
  return convexc_value_at(c, begin, k + 1, c.trial, 0, f, nullptr);
}

// ---- Quotients --------------------------------------------------------------------------

// The convex underestimator g = ((n + r) / s)^2 / m of n / m (negated for a negative numerator)
// as code after the end of the relaxed model's list, for the time of one gradient row. The row
// being written in that list (the model may be the LP model too) starts after it, and the words
// are blanked afterwards: dropped when no row followed them, left as blanks inside the code
// otherwise.
class TemporaryCode {
 public:
  explicit TemporaryCode(SolverModel *m)
      : list_(m->nlp_code->lists[kConstraints]),
        numbers_(&m->nlp_code->numbers),
        begin_(list_->code_len) {}
  ~TemporaryCode() {
    for (int32_t at = begin_; at < end_; ++at) list_->code[at] = EP_NO_OP;
    if (list_->code_len == end_) {
      list_->code_len = begin_;
      list_->row_begin[list_->num_rows] = begin_;
    } else {
      list_->num_blank += end_ - begin_;
    }
  }
  TemporaryCode(const TemporaryCode &) = delete;
  TemporaryCode &operator=(const TemporaryCode &) = delete;

  int write(const CutOperand &n, const CutOperand &m) {
    const double r = std::sqrt(std::fabs(n.lo)) * std::sqrt(std::fabs(n.hi));
    const double s = std::sqrt(std::fabs(n.lo)) + std::sqrt(std::fabs(n.hi));
    int rc = linearz_push_op(list_, EP_PUSH_VAR, n.var);
    if (rc == 0) rc = linearz_push_number(list_, numbers_, r);
    if (rc == 0) rc = linearz_push_op(list_, EP_PLUS, 0);
    if (rc == 0) rc = linearz_push_number(list_, numbers_, s);
    if (rc == 0) rc = linearz_push_op(list_, EP_DIVIDE, 0);
    if (rc == 0) rc = linearz_push_number(list_, numbers_, 2);
    if (rc == 0) rc = linearz_push_op(list_, EP_POWER, 0);
    if (rc == 0) rc = linearz_push_op(list_, EP_PUSH_VAR, m.var);
    if (rc == 0) rc = linearz_push_op(list_, EP_DIVIDE, 0);
    if (rc == 0 && n.hi <= 0) rc = linearz_push_op(list_, EP_NEGATE, 0);
    end_ = list_->code_len;
    list_->row_begin[list_->num_rows] = end_;
    return rc;
  }
  int32_t begin() const { return begin_; }
  int32_t end() const { return end_; }

 private:
  InstructionList *list_;
  NumberTable *numbers_;
  int32_t begin_;
  int32_t end_ = 0;
};

int underestimator_cut(const CutContext &c, const CutOperand &n, const CutOperand &m, int32_t y,
                       int sense) {
  TemporaryCode g(c.relaxed);
  ZK_CALL(g.write(n, m));
  double value = 0;
  if (convexc_value_at(c, g.begin(), g.end(), c.trial, 0, &value, nullptr) &&
      convexc_holds(c.trial[y], value, sense))
    return 0;
  const int32_t idx[2] = {n.var, m.var};
  const double lo[2] = {n.lo, m.lo}, hi[2] = {n.hi, m.hi};
  return linearz_add_gradient_cut_lp(*c.edits, c.lp, c.relaxed, kConstraints, g.begin(), g.end(),
                                     c.trial, y, 2, idx, lo, hi, sense);
}

// A numerator bound of exactly 0 moves off it, so that the sign tests see the side it lies on.
void off_zero(CutOperand *n) {
  if (n->lo == 0 && n->hi >= kOffZero) n->lo = kOffZero;
  if (n->hi == 0 && n->lo <= -kOffZero) n->hi = -kOffZero;
}

}  // namespace

int convexc_cut_divide(const CutContext &c, int32_t, int32_t k, const RelaxStack *stack,
                       int32_t top) {
  CutOperand n, m;
  ZK_CALL(operands_of(c, k, stack, top, &n, &m));
  off_zero(&n);
  if (is_constant(m) || !is_variable(m) || (!is_constant(n) && !is_variable(n))) return 0;
  const bool moved =
      is_constant(n) ? convexc_moved(c, m.var) : convexc_moved(c, n.var) || convexc_moved(c, m.var);
  if (!moved) return 0;
  const int32_t y = convexc_defining_var(c, k);
  if (y < 0) return 0;
  if (is_constant(n)) {
    if ((n.lo > 0 || n.hi < 0) && (m.lo >= 0 || m.hi <= 0)) {
      const int sense = (n.lo > 0 && m.lo >= 0) || (n.hi < 0 && m.hi <= 0) ? kConvex : kConcave;
      const double q = n.mid / c.trial[m.var];
      if (sense == kConvex ? q < c.trial[y] : c.trial[y] < q) return 0;
      return convexc_tangents(c, n.begin, k + 1, y, m.var, m.lo, m.mid, m.hi, sense);
    }
    return 0;
  }
  if ((n.lo <= 0 && 0 <= n.hi) || (m.lo <= 0 && 0 <= m.hi)) return 0;
  if (c.trial[n.var] == 0 || c.trial[m.var] == 0) return 0;
  const int sense = (n.lo > 0 && m.lo > 0) || (n.hi < 0 && m.hi < 0) ? kConvex : kConcave;
  return underestimator_cut(c, n, m, y, sense);
}

namespace {

// ---- Powers -----------------------------------------------------------------------------

// The sense of x^e over [lo, hi]: 0 concave, 1 convex, -1 neither.
int power_sense(double e, double lo, double hi) {
  const double whole = std::trunc(e);
  const bool fractional = e != whole;
  const bool even = !fractional && std::fabs(whole) * 0.5 == std::trunc(std::fabs(whole) * 0.5);
  const bool odd = !fractional && !even;
  if ((odd && hi <= 0) || (fractional && 0 < e && e < 1)) return kConcave;
  if (e > 0 || (e < 0 && (lo >= 0 || hi <= 0))) {
    if (even || ((odd || fractional) && lo >= 0)) return kConvex;
  }
  return -1;
}

// The cut of the operator in v over [lo, mid, hi] unless the trial point lies on the bounded
// side already (a failed evaluation adds it).
int value_mode_tangents(const CutContext &c, int32_t begin, int32_t k, int32_t y,
                        const CutOperand &v, int sense) {
  double f = 0;
  if (trial_value(c, begin, k, &f) && convexc_holds(c.trial[y], f, sense)) return 0;
  return convexc_tangents(c, begin, k + 1, y, v.var, v.lo, v.mid, v.hi, sense);
}

}  // namespace

int convexc_cut_power(const CutContext &c, int32_t, int32_t k, const RelaxStack *stack,
                      int32_t top) {
  CutOperand b, e;
  ZK_CALL(operands_of(c, k, stack, top, &b, &e));
  const bool base_power = is_variable(b) && is_constant(e);
  const bool exponential = is_constant(b) && is_variable(e);
  if (!base_power && !exponential) return 0;
  if (!convexc_moved(c, base_power ? b.var : e.var)) return 0;
  const int32_t y = convexc_defining_var(c, k);
  if (y < 0) return 0;
  if (base_power) {
    const int sense = power_sense(e.mid, b.lo, b.hi);
    return sense < 0 ? 0 : value_mode_tangents(c, b.begin, k, y, b, sense);
  }
  return b.lo > 0 ? value_mode_tangents(c, b.begin, k, y, e, kConvex) : 0;
}

namespace {

// ---- The Erlang delay probability ---------------------------------------------------------

// Puts a variable's bounds, stored value and trial value back on every exit.
class HeldVariable {
 public:
  HeldVariable(const CutContext &c, int32_t v) : c_(c), v_(v) {
    NlpVarTable &vars = c.relaxed->nlp_code->vars;
    lo_ = vars.lower[v];
    hi_ = vars.upper[v];
    start_ = vars.start[v];
    trial_ = c.trial[v];
  }
  ~HeldVariable() {
    NlpVarTable &vars = c_.relaxed->nlp_code->vars;
    vars.lower[v_] = lo_;
    vars.upper[v_] = hi_;
    vars.start[v_] = start_;
    c_.trial[v_] = trial_;
  }
  HeldVariable(const HeldVariable &) = delete;
  HeldVariable &operator=(const HeldVariable &) = delete;
  // The variable fixed at `value` in the relaxed model and in the trial point.
  void fix(double value) {
    NlpVarTable &vars = c_.relaxed->nlp_code->vars;
    vars.lower[v_] = vars.upper[v_] = vars.start[v_] = value;
    c_.trial[v_] = value;
  }

 private:
  const CutContext &c_;
  int32_t v_;
  double lo_ = 0, hi_ = 0, start_ = 0, trial_ = 0;
};

// The chord over the server count s through the whole numbers around its trial value, when the
// trial point lies below it by more than BOXTOL.
int server_chord(const CutContext &c, int32_t begin, int32_t k, int32_t y, int32_t s) {
  HeldVariable held(c, s);
  const double x0 = c.trial[s];
  const double k0 = linearz_round_tol(x0, c.flttol);
  double f0 = 0, f1 = 0;
  c.trial[s] = k0;
  const bool first = trial_value(c, begin, k, &f0);
  c.trial[s] = k0 + 1;
  const bool second = trial_value(c, begin, k, &f1);
  c.trial[s] = x0;
  if (!first || !second) return 0;
  const double h = (x0 - k0) * f1 + (k0 + 1 - x0) * f0;
  if (gopbbman_reldiff(2, h, c.trial[y], c.flttol) <= c.boxtol) return 0;
  InstructionList *rows = c.lp->nlp_code->lists[kConstraints];
  const int rc = linearz_push_secant_row(rows, &c.lp->nlp_code->numbers, c.boxtol, y, s, k0, f0,
                                         k0 + 1, f1, 'G');
  return rc == kEvalDomainFault ? 0 : rc;
}

}  // namespace

int convexc_cut_peb(const CutContext &c, int32_t, int32_t k, const RelaxStack *stack, int32_t top) {
  CutOperand a, s;
  ZK_CALL(operands_of(c, k, stack, top, &a, &s));
  const double *p = c.trial;
  // The probability is 1 up to a server count at the load and falls convexly beyond it, at whole
  // counts only (it is no straight line between them): chords over the count need a whole-number
  // server variable whose range lies beyond every load of the range.
  const bool servers_vary =
      is_variable(s) && linearz_is_int_type(c.relaxed->nlp_code->vars.types[s.var]) &&
      s.lo >= a.hi && convexc_moved(c, s.var) && s.lo + 1 < p[s.var] && p[s.var] < s.hi - 1;
  const bool constant_load = is_constant(a) && servers_vary;
  const bool both = is_variable(a) && servers_vary && a.var != s.var;
  // In the load it is convex only below the server count.
  const bool constant_servers =
      is_variable(a) && is_constant(s) && convexc_moved(c, a.var) && a.hi <= s.lo;
  if (!constant_load && !both && !constant_servers) return 0;
  const int32_t y = convexc_defining_var(c, k);
  if (y < 0) return 0;
  if (constant_servers) return value_mode_tangents(c, a.begin, k, y, a, kConvex);
  if (constant_load) return server_chord(c, a.begin, k, y, s.var);
  // The probability grows with the load: its chord at the load's lower end lies below it over
  // the whole load range.
  HeldVariable load(c, a.var);
  load.fix(a.lo);
  return server_chord(c, a.begin, k, y, s.var);
}
