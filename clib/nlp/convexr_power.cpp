// Powers in the convex relaxation (see convexr_power.h).
#include "nlp/convexr_power.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/convexr_operand.h"
#include "nlp/convexr_result.h"
#include "nlp/convexr_words.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_tangents.h"
#include "nlp/linearz_univariate.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

constexpr double kHuge = 1e30;
constexpr double kSteep = 1e29;  // tangent ranges end where values or slopes pass this
constexpr int kDomainFault = 11;
constexpr int32_t kNumberCodeMinusOne = -7;
constexpr int32_t kNumberCodeZeroBand = -5;  // the interpreter's band of zero (5e-15)
constexpr int32_t kSplitAtPoint = 3;         // the branching request's type

// One operand after its bounding.
struct Operand {
  int32_t begin = 0, end = 0;
  double lo = 0, hi = 0, value = 0;
  int32_t var = -1;
  bool is_const = false;
  bool near_zero = false;
  double c = 0;  // the constant's value
};

bool is_whole(double x) {
  double whole = 0;
  return std::modf(x, &whole) == 0;
}
double whole_part(double x) {
  double whole = 0;
  std::modf(x, &whole);
  return whole;
}

class Power {
 public:
  Power(const RelaxSite &site, RelaxStack *stack, int32_t *top)
      : site_(site), stack_(stack), top_(top) {
    a_.begin = site.start;
    a_.end = b_.begin = stack->code_start[*top];
    b_.end = site.code_pos;
  }

  int run(int32_t *flag) {
    ZK_CALL(read_settings());
    ZK_CALL(enclose(site_.list, b_.begin, b_.end, &b_.value, &b_.lo, &b_.hi));
    ZK_CALL(enclose(site_.list, a_.begin, a_.end, &a_.value, &a_.lo, &a_.hi));
    if (about(a_.lo, a_.hi, 1) || about(b_.lo, b_.hi, 0))
      return finish(RelaxResult::kNumber, kNumberCodeOne, flag);
    if (about(a_.lo, a_.hi, 0)) return finish(RelaxResult::kNumber, kNumberCodeZero, flag);
    if (site_.level == 1) {
      bool rewritten = false;
      ZK_CALL(product_of_powers(&rewritten));
      if (rewritten) {
        *flag = 1;
        return 0;
      }
    }
    int counter = 2;
    ZK_CALL(bound(&a_, &counter));
    ZK_CALL(bound(&b_, &counter));
    if (a_.is_const && b_.is_const) return constant_power(flag);
    NlpCode *c = model()->nlp_code;
    int32_t y = -1;
    double lo = 0, hi = 0;
    int trailing = 0;
    convexr_find_defined_var(model(), walked(), c->lists[1], &c->vars, site_.start,
                             site_.code_pos + 1, -1, &y, &lo, &hi, &trailing);
    const RelaxResult as_variable = trailing ? RelaxResult::kTrailing : RelaxResult::kVariable;
    if (y >= 0 && site_.level == 1) return finish(as_variable, y, flag);
    if (y < 0) {
      bool number = false;
      int32_t code = 0;
      ZK_CALL(make_result(&y, &number, &code));
      if (number) return finish(RelaxResult::kNumber, code, flag);
    }
    type_integer_power(y);
    if (site_.level == 1) {
      ZK_CALL(defining_row(y));
    } else {
      ZK_CALL(bounding_rows(y));
    }
    return finish(as_variable, y, flag);
  }

 private:
  SolverModel *model() const { return site_.model; }
  InstructionList *walked() const { return site_.model->nlp_code->lists[site_.list]; }
  InstructionList *rows() const { return site_.model->nlp_code->lists[1]; }
  NlpVarTable &vars() const { return site_.model->nlp_code->vars; }
  const int32_t *code() const { return walked()->code; }

  int read_settings() {
    ZK_CALL(model_get_double_param(model(), ZK_DPARAM_GOP_FLTTOL, &flttol_));
    ZK_CALL(model_get_double_param(model(), ZK_DPARAM_GOP_BOXTOL, &boxtol_));
    ZK_CALL(model_get_double_param(model(), ZK_DPARAM_GOP_WIDTOL, &widtol_));
    double bndlim = 0;
    ZK_CALL(model_get_double_param(model(), ZK_DPARAM_GOP_BNDLIM, &bndlim));
    bound_limit_ = (1 + flttol_) * bndlim;
    result_limit_ = 100 * bound_limit_;
    zero_band_ = linearz_model_number(model(), kNumberCodeZeroBand);
    return 0;
  }

  double d(double hi, double lo) const { return gopbbman_reldiff(2, hi, lo, flttol_); }
  // [lo, hi] is v, or holds v and is at most 20 floating tolerances wide.
  bool about(double lo, double hi, double v) const {
    return (lo == v && hi == v) || (lo <= v && v <= hi && hi - lo <= 20 * flttol_);
  }

  int enclose(int list, int32_t begin, int32_t end, double *value, double *lo, double *hi) const {
    const NlpVarTable &v = vars();
    const int rc = executenlp_run(model(), 3, list, -1, 0, begin, end, v.start, v.lower, v.upper,
                                  value, nullptr, lo, hi);
    if (rc == kDomainFault && !std::isnan(*lo) && !std::isnan(*hi)) return 0;
    return rc;
  }
  // The power's enclosure, or the widest one when it has none.
  void enclose_or_widest(double *value, double *lo, double *hi, bool *evaluated) const {
    // An empty enclosure (the power has no value in the box) counts as none.
    *evaluated = enclose(site_.list, site_.start, site_.code_pos + 1, value, lo, hi) == 0 &&
                 !std::isnan(*lo) && !std::isnan(*hi) && *lo <= *hi;
    if (!*evaluated) {
      *lo = -kHuge;
      *hi = kHuge;
    }
  }

  int finish(RelaxResult result, int32_t operand, int32_t *flag) {
    *flag = convexr_write_result(model(), site_.list, site_.row, site_.start, site_.code_pos,
                                 result, operand);
    return 0;
  }

  bool single_push(const Operand &o) const {
    for (int32_t at = o.begin + 2; at < o.end; ++at)
      if (code()[at] != EP_NO_OP) return false;
    return o.end - o.begin >= 2;
  }

  // The operand as a number (its interval a point), a lone variable, a value near zero
  // (kept as it is), or the variable of an earlier or a new defining row.
  int bound(Operand *o, int *counter) {
    if (convexr_interval_is_point(o->lo, o->hi, flttol_)) {
      o->is_const = true;
      o->c = o->lo <= o->value && o->value <= o->hi ? o->value : 0.5 * (o->lo + o->hi);
      --*counter;
      return write_number(*o);
    }
    if (single_push(*o) && code()[o->begin] == EP_PUSH_VAR && o->hi > o->lo) {
      o->var = code()[o->begin + 1];
      o->lo = vars().lower[o->var];
      o->hi = vars().upper[o->var];
      o->value = vars().start ? vars().start[o->var] : o->value;
      return 0;
    }
    if ((0 <= o->lo && o->hi <= zero_band_) || (-zero_band_ <= o->lo && o->hi <= 0)) {
      o->near_zero = true;
      o->value = 0;
      return 0;
    }
    NlpCode *c = model()->nlp_code;
    convexr_find_defined_var(model(), walked(), c->lists[1], &c->vars, o->begin, o->end, -1,
                             &o->var, &o->lo, &o->hi, nullptr);
    if (o->var < 0) {
      ZK_CALL(enclose(site_.list, o->begin, o->end, &o->value, &o->lo, &o->hi));
      ZK_CALL(linearz_add_variable(&vars(), o->lo, o->hi, 'C', &o->var));
      if (vars().start && std::isfinite(o->value)) vars().start[o->var] = o->value;
      ZK_CALL(linearz_copy_code(walked(), rows(), o->begin, o->end));
      ZK_CALL(RelaxWords(model()).var(o->var).op(EP_MINUS).end('E'));
    }
    InstructionList *w = walked();  // the code may have moved while the row was written
    w->code[o->begin] = EP_PUSH_VAR;
    w->code[o->begin + 1] = o->var;
    if (o->begin + 2 < o->end) linearz_blank_code(w, o->begin + 2, o->end);
    return 0;
  }
  // The operand's code as EP_PUSH_NUM of its value (one push of a number, and a single-word
  // constant, stay as they are).
  int write_number(const Operand &o) {
    if (o.end - o.begin < 2 || (single_push(o) && code()[o.begin] == EP_PUSH_NUM)) return 0;
    int32_t operand = 0;
    ZK_CALL(linearz_add_number(&model()->nlp_code->numbers, o.c, &operand));
    InstructionList *w = walked();
    w->code[o.begin] = EP_PUSH_NUM;
    w->code[o.begin + 1] = operand;
    if (o.begin + 2 < o.end) linearz_blank_code(w, o.begin + 2, o.end);
    return 0;
  }

  // Two constant operands: the power's value at the start point (after a domain fault the end
  // of its enclosure of the larger magnitude, within 1e30).
  int constant_power(int32_t *flag) {
    const NlpVarTable &v = vars();
    double value = 0;
    int rc = executenlp_run(model(), 1, site_.list, -1, 0, site_.start, site_.code_pos + 1, v.start,
                            nullptr, nullptr, &value, nullptr, nullptr, nullptr);
    if (rc == kDomainFault) {
      double lo = 0, hi = 0, at = 0;
      rc = enclose(site_.list, site_.start, site_.code_pos + 1, &at, &lo, &hi);
      value = std::fabs(lo) > std::fabs(hi) ? std::max(lo, -kHuge) : std::min(hi, kHuge);
    }
    ZK_CALL(rc);
    int32_t operand = 0;
    ZK_CALL(linearz_add_number(&model()->nlp_code->numbers, value, &operand));
    return finish(RelaxResult::kNumber, operand, flag);
  }

  int make_result(int32_t *y, bool *number, int32_t *code) {
    double value = 0, lo = 0, hi = 0;
    bool evaluated = false;
    enclose_or_widest(&value, &lo, &hi, &evaluated);
    *number = true;
    if (lo == 0 && hi == 0) {
      *code = kNumberCodeZero;
    } else if (lo == 1 && hi == 1) {
      *code = kNumberCodeOne;
    } else if (lo == -1 && hi == -1) {
      *code = kNumberCodeMinusOne;
    } else if (convexr_interval_is_point(lo, hi, flttol_)) {
      return linearz_add_number(&model()->nlp_code->numbers, 0.5 * (lo + hi), code);
    } else {
      *number = false;
      ZK_CALL(linearz_add_variable(&vars(), lo, hi, 'C', y));
      if (vars().start && evaluated && std::isfinite(value)) vars().start[*y] = value;
    }
    return 0;
  }

  bool is_int_var(const Operand &o) const {
    return o.var >= 0 && !o.is_const && linearz_is_int_type(vars().types[o.var]);
  }
  // An integer base to a whole constant power, integer base and exponent, or a whole constant
  // base to an integer exponent: an integral power.
  void type_integer_power(int32_t y) const {
    if (b_.lo < 0 || b_.near_zero || a_.near_zero) return;
    const bool integral = (is_int_var(a_) && b_.is_const && is_whole(b_.c)) ||
                          (is_int_var(a_) && is_int_var(b_)) ||
                          (a_.is_const && is_whole(a_.c) && is_int_var(b_));
    if (integral) convexr_type_integer_result(model(), y);
  }

  // a ^ b - y = 0, or 1 / a - y = 0 for an exponent of -1.
  int defining_row(int32_t y) {
    RelaxWords w(model());
    const bool reciprocal = a_.var >= 0 && !a_.near_zero && b_.is_const &&
                            (b_.c == -1 || (d(b_.hi, -1) <= flttol_ && d(-1, b_.lo) <= flttol_));
    if (reciprocal)
      return w.code(kNumberCodeOne).var(a_.var).op(EP_DIVIDE).var(y).op(EP_MINUS).end('E');
    ZK_CALL(linearz_copy_code(walked(), rows(), site_.start, site_.code_pos + 1));
    return w.var(y).op(EP_MINUS).end('E');
  }

  void request_split(int32_t var) const {
    model()->branch_request_var = var;
    model()->branch_request_type = kSplitAtPoint;
    model()->branch_request_point = 0.0;
  }

  int bounding_rows(int32_t y) {
    if (a_.near_zero || b_.near_zero) return 0;
    if (b_.is_const && b_.c < 0 && a_.lo <= 0 && 0 <= a_.hi) {
      request_split(a_.var);
      return 0;
    }
    double value = 0, elo = 0, ehi = 0;
    bool evaluated = false;
    enclose_or_widest(&value, &elo, &ehi, &evaluated);
    const bool too_large = std::fabs(elo) >= result_limit_ || std::fabs(ehi) >= result_limit_;
    level_ = site_.level;
    if (level_ >= 12) {
      if (d(a_.hi, a_.lo) < widtol_ && d(b_.hi, b_.lo) < widtol_) return 0;
      level_ -= 10;
    }
    if (level_ == 3 || level_ == 5) return 0;
    for (double bound : {a_.lo, a_.hi, b_.lo, b_.hi})
      if (std::fabs(bound) >= bound_limit_) return 0;
    // A negative base where the power has no value for most exponents: the enclosure is then
    // unbounded or empty, yet the domain's rows and bounds hold.
    if (b_.is_const && !is_whole(b_.c) && a_.hi < 0)
      return RelaxWords(model()).var(a_.var).end('G');
    const bool negative_variable_base = !a_.is_const && a_.hi < 0;
    const bool negative_number_base = a_.is_const && a_.lo < -zero_band_;
    if (!b_.is_const && (negative_variable_base || negative_number_base)) return negative_base();
    if (too_large) return 0;
    if (b_.is_const) return constant_exponent(y, b_.c);
    if (a_.is_const) return constant_base(y);
    return variable_base_and_exponent(y);
  }

  int end_tangents(int32_t y, int32_t x, double lo, double hi, double xlo, double xhi, int side) {
    const int chord = lo == xlo && hi == xhi ? 1 : 0;
    const int rc = linearz_add_end_tangents(model(), y, site_.list, boxtol_, x, lo, hi, site_.start,
                                            site_.code_pos + 1, chord, side, 1);
    return rc == kDomainFault && side == 1 ? 0 : rc;
  }

  // a ^ c over the base's range by the exponent's kind and the base's sign.
  int constant_exponent(int32_t y, double c) {
    const int32_t a = a_.var;
    double lo = a_.lo;
    const double hi = a_.hi;
    const bool whole = is_whole(c);
    const bool even = whole && is_whole(whole_part(c) / 2);
    if (!whole && lo < 0) lo = 0;  // the negative part has no value
    // A power of 0 over an exponent interval that is not a point: a ^ 0 is 1, which y's bounds
    // hold; no case bounds it further.
    if (c == 0) return 0;
    const double p = std::pow(kSteep, 1 / c);
    const auto inside = [](double t, double from, double to) { return from < t && t < to; };
    if (!whole && c > 0 && c < 1) {
      const double s1 = std::pow(kSteep / c, 1 / (c - 1)), s2 = std::pow(flttol_ / c, 1 / (c - 1));
      const double tlo = inside(s1, lo, hi) ? s1 : lo;
      const double thi = inside(s2, tlo, hi) ? s2 : hi;
      return end_tangents(y, a, tlo, thi, lo, hi, 0);
    }
    if ((!whole && c > 1) || (even && c >= 2) || (whole && c >= 1 && lo >= 0))
      return end_tangents(y, a, lo, inside(p, lo, hi) ? p : hi, lo, hi, 1);
    const double s3 = std::pow(-kSteep / c, 1 / (c - 1));
    if (c < 0 && lo > 0) {
      const double first = inside(p, lo, hi) ? p : lo;
      return end_tangents(y, a, inside(s3, first, hi) ? s3 : first, hi, lo, hi, 1);
    }
    if (whole && c <= -2 && hi < 0) {
      const double first = inside(-p, lo, hi) ? -p : hi;
      return end_tangents(y, a, lo, inside(-s3, lo, first) ? -s3 : first, lo, hi, even ? 1 : 0);
    }
    if (whole && c >= 3 && hi <= 0)
      return end_tangents(y, a, inside(-p, lo, hi) ? -p : lo, hi, lo, hi, 0);
    if ((c == 1 && hi <= 0) || (c == -1 && hi < 0)) return end_tangents(y, a, lo, hi, lo, hi, 0);
    if (whole && c >= 1 && lo < 0 && 0 < hi) {
      const int rc = linearz_relax_univariate(model(), y, site_.list, a, lo, hi, 0.0, site_.start,
                                              site_.code_pos + 1, 1, 0);
      return rc == kDomainFault ? 0 : rc;
    }
    return 0;
  }

  // c ^ b: convex in b for a positive base; a zero base needs b >= 0; a negative base an
  // integral exponent.
  int constant_base(int32_t y) {
    const double ca = a_.c;
    if (a_.lo > 0) {
      const double q = std::log(kSteep) / std::log(ca);
      const double hi = b_.lo < q && q < b_.hi ? q : b_.hi;
      const int32_t b = b_.var;
      const int chord = hi == b_.hi ? 1 : 0;
      return linearz_add_end_tangents(model(), y, site_.list, boxtol_, b, b_.lo, hi, site_.start,
                                      site_.code_pos + 1, chord, 1, 1);
    }
    if (std::fabs(a_.lo) <= zero_band_) {
      if (b_.lo > 0) return 0;
      ZK_CALL(RelaxWords(model()).var(b_.var).end('G'));
      if (b_.hi >= 0) raise_lower_to_zero(b_.var);
      return 0;
    }
    return negative_base();
  }

  void raise_lower_to_zero(int32_t v) const {
    NlpVarTable &t = vars();
    t.lower[v] = 0;
    if (t.start && (t.start[v] < t.lower[v] || t.start[v] > t.upper[v]))
      t.start[v] = 0.5 * (t.lower[v] + t.upper[v]);
  }

  int variable_base_and_exponent(int32_t y) {
    if (a_.lo >= 0) return logarithmic_rewrite(y);
    if (a_.hi >= 0) {
      request_split(a_.var);
      return 0;
    }
    return negative_base();
  }

  // The words pushed since `begin` as the new variable v (bounded by their enclosure within
  // 1e30, starting at their value) in the row words - v = 0, walked at once.
  int nested_piece(RelaxWords &w, int32_t begin, int32_t *v) {
    ZK_CALL(w.status());
    double value = 0, lo = 0, hi = 0;
    ZK_CALL(enclose(1, begin, rows()->code_len, &value, &lo, &hi));
    ZK_CALL(linearz_add_variable(&vars(), std::clamp(lo, -kHuge, kHuge),
                                 std::clamp(hi, -kHuge, kHuge), 'C', v));
    if (vars().start && std::isfinite(value)) vars().start[*v] = value;
    ZK_CALL(w.var(*v).op(EP_MINUS).end('E'));
    return walk_last_row();
  }
  int walk_last_row() {
    return convexr_relax_expr(model(), 1, rows()->num_rows - 1, 0, 0, stack_, *top_, level_);
  }

  // a ^ b = exp(b ln a): ln a - u = 0, b u - v = 0, exp v - y = 0.
  int logarithmic_rewrite(int32_t y) {
    RelaxWords w(model());
    int32_t u = -1, v = -1;
    int32_t begin = rows()->code_len;
    w.var(a_.var).op(EP_LN);
    ZK_CALL(nested_piece(w, begin, &u));
    begin = rows()->code_len;
    w.var(b_.var).var(u).op(EP_MULTIPLY);
    ZK_CALL(nested_piece(w, begin, &v));
    ZK_CALL(w.var(v).op(EP_EXP).var(y).op(EP_MINUS).end('E'));
    return walk_last_row();
  }

  // A negative base has a value for whole exponents only: the exponent becomes an integer
  // variable, or is fixed at its one whole value, or the box (holding none) is made infeasible.
  int negative_base() {
    NlpVarTable &t = vars();
    const int32_t b = b_.var;
    const double bl = b_.lo, bu = b_.hi;
    if (bu - bl >= 1) {
      double lower = whole_part(bl);
      if (lower < bl) lower += 1;
      double upper = whole_part(bu);
      if (upper > bu || upper < lower) upper -= 1;
      t.lower[b] = lower;
      t.upper[b] = upper;
      if (t.start && (t.start[b] < lower || t.start[b] > upper)) t.start[b] = 0.5 * (lower + upper);
      if (!linearz_is_int_type(t.types[b])) {
        t.types[b] = 'I';
        ++t.n_intvar;
      }
      return 0;
    }
    const auto within = [&](double k) { return bl <= k && k <= bu; };
    const double k = within(whole_part(bl)) ? whole_part(bl) : whole_part(bu);
    RelaxWords w(model());
    if (within(k)) {
      ZK_CALL(w.var(b).value(k).op(EP_MINUS).end('E'));
      t.lower[b] = t.upper[b] = k;
      if (t.start) t.start[b] = k;
      return 0;
    }
    if (a_.is_const || a_.lo == a_.hi) return w.var(b).value(whole_part(bl)).op(EP_MINUS).end('E');
    ZK_CALL(w.var(a_.var).end('G'));
    raise_lower_to_zero(a_.var);
    return 0;
  }

  // The product of powers at level 1 (see product_factor): *rewritten when it applied.
  int product_of_powers(bool *rewritten);
  int product_factor(int32_t at, int32_t *w);

  RelaxSite site_;
  RelaxStack *stack_;
  int32_t *top_;
  Operand a_, b_;
  double flttol_ = 0, boxtol_ = 0, widtol_ = 0, zero_band_ = 0;
  double bound_limit_ = 0, result_limit_ = 0;
  int level_ = 2;
};

bool is_push(int32_t word) {
  return word == EP_PUSH_NUM || word == EP_PUSH_VAR;
}

// The factor of base push `at` and exponent push `at + 2` of the walked code as its logarithmic
// term w = b ln a in a new variable, with its rows (x LNX for x ^ x; ln x - u = 0 and then
// e u - w = 0 or n u - w = 0 for a variable base; ln c e - w = 0 or the number n ln c for a number
// base).
int Power::product_factor(int32_t at, int32_t *w) {
  NlpCode *c = model()->nlp_code;
  NlpVarTable &t = vars();
  const int32_t base_word = code()[at], base = code()[at + 1];
  const int32_t exp_word = code()[at + 2], exponent = code()[at + 3];
  RelaxWords words(model());
  double lo = 0, hi = 0;
  if (base_word == EP_PUSH_VAR && exp_word == EP_PUSH_VAR && base == exponent) {
    opeval_ival_lnx(t.lower[base], t.upper[base], &lo, &hi);
    ZK_CALL(linearz_add_variable(&t, lo, hi, 'C', w));
    return words.var(base).op(EP_LNX).var(*w).op(EP_MINUS).end('E');
  }
  if (base_word == EP_PUSH_VAR) {
    double ulo = 0, uhi = 0;
    opeval_ival_ln(t.lower[base], t.upper[base], &ulo, &uhi);
    int32_t u = -1;
    ZK_CALL(linearz_add_variable(&t, ulo, uhi, 'C', &u));
    ZK_CALL(words.var(base).op(EP_LN).var(u).op(EP_MINUS).end('E'));
    if (exp_word == EP_PUSH_VAR) {
      opeval_ival_mult(t.lower[exponent], t.upper[exponent], ulo, uhi, &lo, &hi);
      ZK_CALL(linearz_add_variable(&vars(), lo, hi, 'C', w));
      return words.var(exponent).var(u).op(EP_MULTIPLY).var(*w).op(EP_MINUS).end('E');
    }
    const double n = linearz_table_number(&c->numbers, c->constants, exponent);
    opeval_ival_mult(n, n, ulo, uhi, &lo, &hi);
    ZK_CALL(linearz_add_variable(&vars(), lo, hi, 'C', w));
    return words.code(exponent).var(u).op(EP_MULTIPLY).var(*w).op(EP_MINUS).end('E');
  }
  const double ln_c = std::log(linearz_table_number(&c->numbers, c->constants, base));
  if (exp_word == EP_PUSH_VAR) {
    opeval_ival_mult(ln_c, ln_c, t.lower[exponent], t.upper[exponent], &lo, &hi);
    ZK_CALL(linearz_add_variable(&t, lo, hi, 'C', w));
    int32_t ln_code = 0;
    ZK_CALL(linearz_add_number(&c->numbers, ln_c, &ln_code));
    return words.code(ln_code).var(exponent).op(EP_MULTIPLY).var(*w).op(EP_MINUS).end('E');
  }
  const double value = linearz_table_number(&c->numbers, c->constants, exponent) * ln_c;
  ZK_CALL(linearz_add_variable(&t, value, value, 'C', w));
  int32_t value_code = 0;
  ZK_CALL(linearz_add_number(&c->numbers, value, &value_code));
  return words.code(value_code).var(*w).op(EP_MINUS).end('E');
}

int Power::product_of_powers(bool *rewritten) {
  const int32_t pos = site_.code_pos;
  const InstructionList *list = walked();
  const int32_t end = site_.row >= 0 ? list->row_end[site_.row] : list->code_len;
  const auto word = [&](int32_t at) { return at < end ? code()[at] : EP_NO_OP; };
  if (a_.end - a_.begin != 2 || b_.end - b_.begin != 2 || !is_push(word(a_.begin)) ||
      !is_push(word(b_.begin)))
    return 0;
  int form = 0;
  int32_t scan = pos;
  if (word(pos + 1) == EP_MULTIPLY) {
    form = 1;
    scan = pos + 1;
  } else if (is_push(word(pos + 1)) && word(pos + 3) == EP_MULTIPLY) {
    form = word(pos + 1) == EP_PUSH_VAR ? 2 : 3;
    scan = pos + 3;
  }
  std::vector<int32_t> factors{a_.begin};
  for (int32_t j = scan; is_push(word(j + 1)) && is_push(word(j + 3)) && word(j + 5) == EP_POWER &&
                         word(j + 6) == EP_MULTIPLY;
       j += 6)
    factors.push_back(j + 1);
  if (factors.size() < 2) return 0;
  // The logarithms hold the powers only where every base is positive: a variable base of no
  // positive lower bound (x ^ 2 at x < 0) or a number base at or below zero keeps its powers.
  const NlpCode *c = model()->nlp_code;
  for (int32_t at : factors) {
    const double lower = word(at) == EP_PUSH_VAR
                             ? vars().lower[code()[at + 1]]
                             : linearz_table_number(&c->numbers, c->constants, code()[at + 1]);
    if (!(lower > 0)) return 0;
  }
  const int32_t last = factors.back() + 5;  // the chain's last EP_MULTIPLY
  std::vector<int32_t> terms(factors.size());
  for (size_t k = 0; k < factors.size(); ++k) ZK_CALL(product_factor(factors[k], &terms[k]));
  RelaxWords w(model());
  w.var(terms[0]);
  for (size_t k = 1; k < terms.size(); ++k) w.var(terms[k]).op(EP_PLUS);
  int32_t s = -1, t = -1;
  ZK_CALL(w.status());
  ZK_CALL(linearz_add_variable(&vars(), -kHuge, kHuge, 'C', &s));
  ZK_CALL(w.var(s).op(EP_MINUS).end('E'));
  ZK_CALL(linearz_add_variable(&vars(), 0, kHuge, 'C', &t));
  ZK_CALL(w.var(s).op(EP_EXP).var(t).op(EP_MINUS).end('E'));
  InstructionList *walked_list = walked();
  const int32_t kept[3] = {walked_list->code[pos + 1], walked_list->code[pos + 2],
                           walked_list->code[pos + 3]};
  walked_list->code[a_.begin] = EP_PUSH_VAR;
  walked_list->code[a_.begin + 1] = t;
  linearz_blank_code(walked_list, a_.begin + 2, last + 1);
  if (form == 1) {
    walked_list->code[pos + 1] = EP_MULTIPLY;
    --walked_list->num_blank;
  } else if (form >= 2) {
    for (int k = 0; k < 3; ++k) walked_list->code[pos + 1 + k] = kept[k];
    walked_list->num_blank -= 3;
  }
  convexr_pop_operands(2, 1, stack_, top_);
  *rewritten = true;
  return 0;
}

}  // namespace

int convexr_relax_power(SolverModel *model, int32_t, int list, int32_t row, int32_t code_pos,
                        int32_t, RelaxStack *stack, int32_t *top, int level) {
  const RelaxSite site{model, list, row, stack->code_start[*top - 1], code_pos, level};
  const RelaxCounts counts(model);
  Power power(site, stack, top);
  int32_t flag = 2;
  bool popped = false;
  const int rc = linearz_guard_alloc([&] {
    const int32_t before = *top;
    const int result = power.run(&flag);
    popped = *top != before;
    return result;
  });
  if (rc != 0) counts.restore();
  if (!popped) convexr_pop_operands(2, flag, stack, top);
  return rc;
}
