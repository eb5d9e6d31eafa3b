// The degree rules of the operators whose result degree is not the larger of their operands'
// (see molecule_degree_int.h). A rule rewrites the operation's code in place: words it no longer
// needs are blanked, never moved.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_write.h"
#include "nlp/molecule_degree_int.h"
#include "zunka.h"

namespace {

// Rewrites one operator of the walked row at a time so that its result has a known degree. A rule
// lets molecule_substitute_operand turn the operands that need it into numbers or single
// variables, writes any new code over the old range and leaves the degree in the first slot. Where
// a product or quotient has to be split, helpers create variables and append their defining rows
// to the constraints, each row closed before the next is begun. Powers and quotients that fit no
// simpler form go to molecule_substitute_result.
constexpr double kInfinity = 1e30;
constexpr double kEpsilon = 2.220446049250313e-16;

InstructionList *walked(const DegreeWalk &w) {
  return w.walked();
}

double number_of(const DegreeWalk &w, int32_t operand) {
  return linearz_model_number(w.model, operand);
}

// Writes `words` from `start` and blanks the rest of [start, end).
void write_words(InstructionList *l, int32_t start, int32_t end,
                 std::initializer_list<int32_t> words) {
  int32_t at = start;
  for (const int32_t word : words) l->code[at++] = word;
  if (end > at) linearz_blank_code(l, at, end);
}

int number_operand(const DegreeWalk &w, double value, int32_t *operand) {
  return linearz_add_number(&w.model->nlp_code->numbers, value, operand);
}

int substitute(const DegreeWalk &w, int32_t slot, int32_t p, Substituted *out) {
  return molecule_substitute_operand(w, &w.degree(slot), w.start(slot), w.end(slot, p), out);
}

// After its operand became a variable push at `start`, the square's EP_SQR moves next to it.
void square_next_to(InstructionList *l, int32_t start, int32_t p) {
  // The push takes start and start + 1, and the operand held at least two words, so start + 2 is
  // at most p. With start 4 and p 10, EP_SQR lands on 6 and words 7 to 10 are blanked.
  l->code[start + 2] = EP_SQR;
  if (p + 1 > start + 3) linearz_blank_code(l, start + 3, p + 1);
}

// A new variable w = a * b (bounds their interval product) defined by "a b * w - = 0".
int product_variable(const DegreeWalk &w, int32_t a, int32_t b, int32_t *out) {
  const NlpVarTable &vars = w.model->nlp_code->vars;
  double lo = 0, hi = 0;
  // Bounds [-2, 3] and [1, 4] give [-8, 12]. The start value is likewise the product of the two
  // start values, so the new row holds at the start point.
  opeval_ival_mult(vars.lower[a], vars.upper[a], vars.lower[b], vars.upper[b], &lo, &hi);
  const double start = vars.start ? vars.start[a] * vars.start[b] : 0;
  ZK_CALL(molecule_new_variable(w.model, lo, hi, start, out));
  InstructionList *con = w.constraints();
  ZK_CALL(linearz_push_op(con, EP_PUSH_VAR, a));
  ZK_CALL(linearz_push_op(con, EP_PUSH_VAR, b));
  ZK_CALL(linearz_push_op(con, EP_MULTIPLY, 0));
  return molecule_close_definition(con, *out, kRowKindQuadratic);
}

// A new variable t = factor * v defined by "factor v * t - = 0".
int scaled_variable(const DegreeWalk &w, double factor, int32_t v, int32_t *out) {
  const NlpVarTable &vars = w.model->nlp_code->vars;
  double lo = 0, hi = 0;
  // The factor goes in as an interval of one point, so a negative one swaps the ends: -2 times [1,
  // 3] gives [-6, -2].
  opeval_ival_mult(factor, factor, vars.lower[v], vars.upper[v], &lo, &hi);
  const double start = vars.start ? factor * vars.start[v] : 0;
  ZK_CALL(molecule_new_variable(w.model, lo, hi, start, out));
  int32_t operand = 0;
  ZK_CALL(number_operand(w, factor, &operand));
  InstructionList *con = w.constraints();
  ZK_CALL(linearz_push_op(con, EP_PUSH_NUM, operand));
  ZK_CALL(linearz_push_op(con, EP_PUSH_VAR, v));
  ZK_CALL(linearz_push_op(con, EP_MULTIPLY, 0));
  return molecule_close_definition(con, *out, kRowKindLinear);
}

// The variable of the only EP_PUSH_VAR of [start, end), -1 when there is none or more than one
// (`same` set: every push must name `same`, and then it is the answer).
int32_t lone_variable(const InstructionList *l, int32_t start, int32_t end, int32_t same) {
  int32_t found = -1, count = 0;
  // Steps by whole instructions, so an operand word that happens to equal EP_PUSH_VAR is not taken
  // for a push.
  for (int32_t at = start; at < end; at += linearz_instruction_words(l->code, at, end)) {
    if (l->code[at] != EP_PUSH_VAR || at + 1 >= end) continue;
    const int32_t v = l->code[at + 1];
    if (same >= 0 && v != same) return -1;
    found = v;
    ++count;
  }
  return same >= 0 ? found : count == 1 ? found : -1;
}

// The values of [start, end) at the start point with variable e at 0 and at 1.
bool affine_values(const DegreeWalk &w, int32_t e, int32_t start, int32_t end, double *at0,
                   double *at1) {
  const NlpVarTable &vars = w.model->nlp_code->vars;
  // Works on a copy, so the model's start point stays as it is. For 3 + 2e the two runs give 3 and
  // 5: the first is the constant term, the difference is the slope.
  std::vector<double> x(vars.start, vars.start + vars.count);
  double *value[2] = {at0, at1};
  for (int k = 0; k < 2; ++k) {
    x[static_cast<size_t>(e)] = k;
    if (executenlp_run(w.model, 1, w.list, -1, 0, start, end, x.data(), nullptr, nullptr, value[k],
                       nullptr, nullptr, nullptr) != 0 ||
        !std::isfinite(*value[k]))
      return false;
  }
  return true;
}

// (a + b e) / (c + d e) over the one variable e, as r + q / u with u = c + d e. Returns 0 with
// *done false when the division is no such quotient.
int divide_affine(const DegreeWalk &w, int32_t p, int32_t n, bool *done) {
  *done = false;
  const InstructionList *l = walked(w);
  const int32_t ns = w.start(n), ds = w.start(n + 1);
  const int32_t e = lone_variable(l, ns, ds, -1);
  // The numerator must push e exactly once; the denominator may push it several times but no other
  // variable. So (e + 1) / (e + e) qualifies and (e + e) / (e + 1) does not. Nothing has been
  // changed up to the next check, so the general path can still take the division as it stands.
  if (e < 0 || lone_variable(l, ds, p, e) != e || molecule_is_fixed(w.model, e)) return 0;
  double a = 0, a1 = 0, c = 0, c1 = 0;
  if (!affine_values(w, e, ns, ds, &a, &a1) || !affine_values(w, e, ds, p, &c, &c1)) return 0;
  *done = true;
  const double b = a1 - a, d = c1 - c;
  if (std::fabs(d) < kEpsilon) return molecule_write_number(w.model, walked(w), ds, p, c);
  // (5 + 6e) / (1 + 2e) has r = 6 / 2 = 3 and q = 5 - 1 * 3 = 2, so it equals 3 + 2 / u with u = 1
  // + 2e.
  const double r = b / d, q = a - c * r;
  // The numerator is a multiple of the denominator, as in (2 + 4e) / (1 + 2e), and the whole
  // operation becomes the number r, here 2.
  if (q == 0) {
    w.degree(n) = 0;
    return molecule_write_number(w.model, walked(w), ns, p + 1, r);
  }
  int32_t oc = 0, od = 0, oq = 0, orr = 0, u = 0, v = 0;
  ZK_CALL(number_operand(w, c, &oc));
  ZK_CALL(number_operand(w, d, &od));
  ZK_CALL(number_operand(w, q, &oq));
  ZK_CALL(number_operand(w, r, &orr));
  const NlpVarTable &vars = w.model->nlp_code->vars;
  const double u0 = vars.start ? c + d * vars.start[e] : 0;
  ZK_CALL(molecule_new_variable(w.model, -kInfinity, kInfinity, u0, &u));
  InstructionList *con = w.constraints();
  for (const auto &[op, operand] :
       {std::pair{EP_PUSH_NUM, oc}, std::pair{EP_PUSH_NUM, od}, std::pair{EP_PUSH_VAR, e},
        std::pair{EP_MULTIPLY, 0}, std::pair{EP_PLUS, 0}})
    ZK_CALL(linearz_push_op(con, op, operand));
  ZK_CALL(molecule_close_definition(con, u, kRowKindLinear));
  // The row of u comes first because the row of v names u. With u0 at 0 the quotient has no value,
  // so v then starts at 0.
  ZK_CALL(molecule_new_variable(w.model, -kInfinity, kInfinity, u0 != 0 ? q / u0 : 0, &v));
  ZK_CALL(linearz_push_op(con, EP_PUSH_NUM, oq));
  ZK_CALL(linearz_push_op(con, EP_PUSH_VAR, u));
  ZK_CALL(linearz_push_op(con, EP_DIVIDE, 0));
  ZK_CALL(molecule_close_definition(con, v, kRowKindNonlinear));
  // The five words fit: numerator and denominator each held a variable push of two words, and the
  // opcode is the fifth.
  write_words(walked(w), ns, p + 1, {EP_PUSH_NUM, orr, EP_PUSH_VAR, v, EP_PLUS});
  w.degree(n) = 1;
  return 0;
}

}  // namespace

int molecule_rule_product(const DegreeWalk &w, int32_t p, int32_t slot) {
  const int32_t l = w.degree(slot), r = w.degree(slot + 1);
  if (l + r <= 2) {
    w.degree(slot) = l + r;
    return 0;
  }
  Substituted out;
  // The left side is linear, so the right one has degree 2 or more and is the one to cut: x * y^2
  // becomes x * v.
  if (l == 1) {
    ZK_CALL(substitute(w, slot + 1, p, &out));
    w.degree(slot) = out.is_const ? 1 : 2;
    return 0;
  }
  // x^2 * y needs only the left side replaced, giving v * y, while x^2 * y^2 needs both. The
  // degree r was read beforehand and still describes the right operand, which this substitution
  // leaves alone.
  ZK_CALL(substitute(w, slot, p, &out));
  if (out.is_const) {
    w.degree(slot) = r;
  } else if (r == 1) {
    w.degree(slot) = 2;
  } else {
    ZK_CALL(substitute(w, slot + 1, p, &out));
    w.degree(slot) = out.is_const ? 1 : 2;
  }
  return 0;
}

int molecule_rule_square(const DegreeWalk &w, int32_t p, int32_t slot) {
  if (w.degree(slot) == 1) {
    w.degree(slot) = 2;
    return 0;
  }
  const int32_t start = w.start(slot);
  if (p - start < 2) return ZKERR_INTERNAL_ERROR;
  Substituted out;
  ZK_CALL(substitute(w, slot, p, &out));
  if (out.is_const) {
    const double c = number_of(w, out.value);
    w.degree(slot) = 0;
    return molecule_write_number(w.model, walked(w), start, p + 1, c * c);
  }
  square_next_to(walked(w), start, p);
  w.degree(slot) = 2;
  return 0;
}

int molecule_rule_power(const DegreeWalk &w, int32_t p, int32_t slot) {
  const int32_t base = w.start(slot), exponent = w.start(slot + 1);
  Substituted out;
  // The exponent goes first because its value decides about the base: with 1 the base is kept
  // whole, with 2 only a base that is not linear is substituted.
  ZK_CALL(substitute(w, slot + 1, p, &out));
  const double x = out.is_const ? number_of(w, out.value) : 0;
  if (out.is_const && x == 1) {
    linearz_blank_code(walked(w), exponent, p + 1);
    return 0;
  }
  if (out.is_const && x == 2) {
    if (w.degree(slot) == 1) {
      write_words(walked(w), exponent, p + 1, {EP_SQR});
      w.degree(slot) = 2;
      return 0;
    }
    ZK_CALL(substitute(w, slot, p, &out));
    if (out.is_const) {
      const double c = number_of(w, out.value);
      w.degree(slot) = 0;
      return molecule_write_number(w.model, walked(w), base, p + 1, c * c);
    }
    square_next_to(walked(w), base, p);
    w.degree(slot) = 2;
    return 0;
  }
  // With another exponent, fixed or varying, the whole power is replaced, so what follows sees x^3
  // as a number or a single variable.
  ZK_CALL(substitute(w, slot, p, &out));
  return molecule_substitute_result(w, p, slot);
}

int molecule_rule_divide(const DegreeWalk &w, int32_t p, int32_t slot) {
  // The quotient of affine forms is split only when both hold the same single variable: a
  // numerator in another variable would be read at that variable's start value.
  if (w.degree(slot) == 1 && w.degree(slot + 1) == 1) {
    bool done = false;
    ZK_CALL(divide_affine(w, p, slot, &done));
    if (done) return 0;
  }
  Substituted out;
  ZK_CALL(substitute(w, slot + 1, p, &out));
  // Dividing by a number does not change the degree, so the numerator is left whole.
  if (out.is_const) return 0;
  ZK_CALL(substitute(w, slot, p, &out));
  return molecule_substitute_result(w, p, slot);
}

int molecule_rule_vmult(const DegreeWalk &w, int32_t p, int32_t slot, int32_t count) {
  double factor = 1;
  std::vector<int32_t> f;
  for (int32_t s = slot; s < slot + count; ++s) {
    Substituted out;
    ZK_CALL(substitute(w, s, p, &out));
    if (out.is_const)
      factor *= number_of(w, out.value);
    else
      f.push_back(out.value);
  }
  const size_t k = f.size();
  int32_t v = k > 0 ? f[0] : -1;
  // The products are chained: x, y, z give v1 = x * y and v2 = v1 * z, two rows, and v ends as v2.
  if (k > 2)
    for (size_t i = 1; i < k; ++i) ZK_CALL(product_variable(w, v, f[i], &v));
  // The opcode is followed by one more word, hence p + 2. New code may fill the operands' words,
  // counted by room, and these two.
  const int32_t start = w.start(slot), end = p + 2, room = p - start;
  InstructionList *l = walked(w);
  if (k == 0) {
    w.degree(slot) = 0;
    return molecule_write_number(w.model, l, start, end, factor);
  }
  int32_t num = 0, t = 0, pair = 0;
  if (factor != 1) ZK_CALL(number_operand(w, factor, &num));
  if (k != 2) {
    w.degree(slot) = 1;
    if (factor == 1) {
      write_words(l, start, end, {EP_PUSH_VAR, v});
    } else if (room < 4) {
      ZK_CALL(scaled_variable(w, factor, v, &t));
      write_words(walked(w), start, end, {EP_PUSH_VAR, t});
    } else {
      write_words(l, start, end, {EP_PUSH_NUM, num, EP_PUSH_VAR, v, EP_MULTIPLY});
    }
    return 0;
  }
  if (factor == 1 && room >= 4) {
    write_words(l, start, end, {EP_PUSH_VAR, f[0], EP_PUSH_VAR, f[1], EP_MULTIPLY});
    w.degree(slot) = 2;
    return 0;
  }
  // Three bare pushes, as for 2 * x * y, make a room of 6, which is below 7; that case goes on to
  // the pair variable and ends as 2 * pair with degree 1.
  if (factor != 1 && room >= 7) {
    write_words(l, start, end,
                {EP_PUSH_NUM, num, EP_PUSH_VAR, f[0], EP_MULTIPLY, EP_PUSH_VAR, f[1], EP_MULTIPLY});
    w.degree(slot) = 2;
    return 0;
  }
  ZK_CALL(product_variable(w, f[0], f[1], &pair));
  w.degree(slot) = 1;
  if (factor == 1) {
    write_words(walked(w), start, end, {EP_PUSH_VAR, pair});
  } else if (room < 4) {
    ZK_CALL(scaled_variable(w, factor, pair, &t));
    write_words(walked(w), start, end, {EP_PUSH_VAR, t});
  } else {
    write_words(walked(w), start, end, {EP_PUSH_NUM, num, EP_PUSH_VAR, pair, EP_MULTIPLY});
  }
  return 0;
}

int molecule_rule_sumprod(const DegreeWalk &w, int32_t p, int32_t slot) {
  const int32_t length = walked(w)->code[p + 1], vectors = walked(w)->code[p + 2];
  if (length < 1 || vectors < 1) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  for (int32_t s = slot; s <= w.stack->top; ++s) {
    Substituted out;
    ZK_CALL(substitute(w, s, p, &out));
  }
  // Each term multiplies one element of every vector: its degree is their sum.
  int32_t degree = 0;
  for (int32_t i = 0; i < length; ++i) {
    int32_t term = 0;
    // The elements of one vector lie in neighbouring slots. With length 2 and 2 vectors the terms
    // pair slots 0 with 2 and 1 with 3, counted from the first operand slot.
    for (int32_t j = 0; j < vectors; ++j) term += w.degree(slot + i + j * length);
    degree = std::max(degree, term);
  }
  // Each element has degree 0 or 1 after the substitution, so only three or more vectors can pass
  // 2. Four variables in one term give 4, stored as 3, which is enough to mark the result as
  // beyond quadratic.
  w.degree(slot) = std::min(degree, kDegreeAboveTwo);
  return 0;
}
