// The univariate polynomial rewrite (see linearz_poly.h).
#include "nlp/linearz_poly.h"

#include <cmath>
#include <cstdlib>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "zunka.h"

namespace {

constexpr int32_t kFirstDegrees = 12;
// A shifted power whose coefficient reaches this size is not written.
constexpr double kLargestShiftedCoefficient = 1e15;

// Which of 1, -1 and 0 a written number takes as its special code instead of a new entry.
enum Specials : int { kNoSpecial = 0, kOne = 1, kMinusOne = 2, kZero = 4, kAll = 7 };

// Per degree: the collected coefficients, and the decomposition (c_i at n - 2i, d_i at
// n - 2i - 1). Both grow together, new halves zeroed.
struct PolyWork {
  int32_t capacity = 0;
  double *coef = nullptr;
  double *shifts = nullptr;
  ~PolyWork() {
    std::free(coef);
    std::free(shifts);
  }
};

int make_work(PolyWork *w) {
  ZK_CALL(mem_calloc_doubles(&w->coef, kFirstDegrees, __FILE__, __LINE__));
  ZK_CALL(mem_calloc_doubles(&w->shifts, kFirstDegrees, __FILE__, __LINE__));
  w->capacity = kFirstDegrees;
  return 0;
}

int grow_doubles(double **array, int32_t from, int32_t to) {
  ZK_CALL(mem_realloc_doubles(array, static_cast<uint64_t>(to), __FILE__, __LINE__));
  for (int32_t k = from; k < to; ++k) (*array)[k] = 0.0;
  return 0;
}

// Room for degree `degree` (and one more entry).
int fit_degree(PolyWork *w, int32_t degree) {
  if (static_cast<int64_t>(degree) + 2 <= w->capacity) return 0;
  int64_t capacity = w->capacity;
  while (capacity < static_cast<int64_t>(degree) + 2) capacity *= 2;
  if (capacity > INT32_MAX) return ZKERR_OUT_OF_MEMORY;
  ZK_CALL(grow_doubles(&w->coef, w->capacity, static_cast<int32_t>(capacity)));
  ZK_CALL(grow_doubles(&w->shifts, w->capacity, static_cast<int32_t>(capacity)));
  w->capacity = static_cast<int32_t>(capacity);
  return 0;
}

// A term as a monomial coef * x^degree.
struct Monomial {
  int32_t degree = 0;
  double coef = 1.0;
};

// Reads term `term` as a monomial in *x (set by the first variable met when unset). False when a
// factor is not a single push of a number or of x, or when the term holds no variable.
bool read_monomial(const WorkCode *work, const TermCode *code, const TermTable *terms, int32_t term,
                   const NumberTable *numbers, const double *constants, int32_t *x, Monomial *out) {
  Monomial mono;
  int32_t var = *x;
  const int32_t end = linearz_term_end(terms, code, term);
  for (int32_t e = terms->first[term]; e < end; ++e) {
    const int32_t entry = code->entries[e];
    if (entry == kTermFactorEnd) continue;
    if (entry < 0 || (e + 1 < end && code->entries[e + 1] != kTermFactorEnd)) return false;
    const int32_t op = work->words[entry];
    if (op == EP_PUSH_NUM) {
      mono.coef *= linearz_table_number(numbers, constants, work->words[entry + 1]);
    } else if (op == EP_PUSH_VAR && (var < 0 || work->words[entry + 1] == var)) {
      var = work->words[entry + 1];
      ++mono.degree;
    } else {
      return false;
    }
  }
  if (mono.degree == 0) return false;
  *x = var;
  *out = mono;
  return true;
}

// The collected run: its variable, degree, number of terms and last term.
struct Run {
  int32_t x = -1;
  int32_t degree = 0;
  int32_t count = 0;
  int32_t last = -1;
};

int collect_run(const WorkCode *work, const TermCode *code, const TermTable *terms, int32_t start,
                int32_t end, const NumberTable *numbers, const double *constants, PolyWork *w,
                Run *run) {
  Monomial mono;
  for (int32_t k = start;
       k < end && read_monomial(work, code, terms, k, numbers, constants, &run->x, &mono); ++k) {
    ZK_CALL(fit_degree(w, mono.degree));
    w->coef[mono.degree] += terms->sign[k] == kTermSignMinus ? -mono.coef : mono.coef;
    ++run->count;
    if (mono.degree > run->degree) run->degree = mono.degree;
    run->last = k;
  }
  return 0;
}

double binomial(int32_t n, int32_t k) {
  double value = 1.0;
  for (int32_t j = 1; j <= k; ++j) value = value * (n - k + j) / j;
  return value;
}

double power_by_multiplication(double base, int32_t exponent) {
  double value = 1.0;
  for (int32_t j = 0; j < exponent; ++j) value *= base;
  return value;
}

// What the shifted powers of index below i contribute to the coefficient of degree
// n - 2i - extra (extra 0 or 1).
double shifted_share(const double *shifts, int32_t n, int32_t i, int32_t extra) {
  double share = 0.0;
  for (int32_t m = 0; m < i; ++m) {
    const int32_t drop = 2 * (i - m) + extra;
    share += shifts[n - 2 * m] * binomial(n - 2 * m, drop) *
             power_by_multiplication(shifts[n - 2 * m - 1], drop);
  }
  return share;
}

// a(x) = sum over i of c_i (x + d_i)^(n - 2i); false when no such c_i, d_i exist or a
// coefficient is too large.
bool decompose(const double *a, int32_t n, double *shifts) {
  for (int32_t i = 0; i <= n / 2; ++i) {
    const int32_t e = n - 2 * i;
    const double c = a[e] - shifted_share(shifts, n, i, 0);
    shifts[e] = c;
    if (!std::isfinite(c)) return false;
    if (e == 0) break;
    if (std::fabs(c) >= kLargestShiftedCoefficient) return false;
    const double r = a[e - 1] - shifted_share(shifts, n, i, 1);
    if (c == 0 && r != 0) return false;
    shifts[e - 1] = c != 0 ? r / (c * e) : 0.0;
    if (!std::isfinite(shifts[e - 1])) return false;
  }
  return true;
}

struct Writer {
  WorkCode *work;
  NumberTable *numbers;
  int32_t x;

  int op(int32_t opcode) { return linearz_push_op_vector(work, opcode, 0); }
  int var() { return linearz_push_op_vector(work, EP_PUSH_VAR, x); }
  int special(int32_t code) { return linearz_push_op_vector(work, EP_PUSH_NUM, code); }
  // EP_PUSH_NUM of `value`: a special code when `specials` allows it, else a new entry.
  int number(double value, int specials) {
    if ((specials & kOne) && value == 1.0) return special(kNumOne);
    if ((specials & kMinusOne) && value == -1.0) return special(kNumMinusOne);
    if ((specials & kZero) && value == 0.0) return special(kNumZero);
    const int32_t operand = numbers->count;
    ZK_CALL(linearz_add_number(numbers, value, nullptr));
    return special(operand);
  }
  // x, or x^exponent.
  int power_of_x(double exponent, int specials) {
    ZK_CALL(var());
    if (exponent == 1.0) return 0;
    ZK_CALL(number(exponent, specials));
    return op(EP_POWER);
  }
  // The whole expression raised to the power 1, which marks it as one unit.
  int unit_power() {
    ZK_CALL(special(kNumOne));
    return op(EP_POWER);
  }
};

// Writes sum over i of c_i (x + d_i)^(n - 2i).
int write_shifted_powers(Writer *out, const double *shifts, int32_t n) {
  const bool even = n % 2 == 0;
  const int32_t last = even ? n / 2 - 1 : n / 2;
  int written = 0, positive = 0;
  for (int32_t i = 0; i <= last; ++i) {
    const int32_t e = n - 2 * i;
    const double c = shifts[e], d = shifts[e - 1];
    if (c == 0) continue;
    ZK_CALL(out->number(c, kOne | kMinusOne));
    ZK_CALL(out->var());
    if (d != 0) {
      ZK_CALL(out->number(std::fabs(d), kOne));
      ZK_CALL(out->op(d > 0 ? EP_PLUS : EP_MINUS));
    }
    if (e != 1) {
      ZK_CALL(out->number(e, kNoSpecial));
      ZK_CALL(out->op(EP_POWER));
    }
    ZK_CALL(out->op(EP_MULTIPLY));
    if (written > 0) ZK_CALL(out->op(EP_PLUS));
    ++written;
    positive += c > 0;
  }
  if (even && written == 0) {
    ZK_CALL(out->number(shifts[0], kAll));
  } else if (even && shifts[0] != 0) {
    ZK_CALL(out->number(std::fabs(shifts[0]), kAll));
    ZK_CALL(out->op(shifts[0] > 0 ? EP_PLUS : EP_MINUS));
  } else if (written == 0) {
    ZK_CALL(out->special(kNumZero));  // every coefficient cancelled
  }
  const bool agree = written > 0 && (positive == 0 || positive == written);
  return even && agree ? 0 : out->unit_power();
}

// The highest degree below `below` with a non-zero coefficient, or 0.
int32_t next_degree(const double *a, int32_t below) {
  int32_t k = below - 1;
  while (k >= 1 && a[k] == 0) --k;
  return k > 0 ? k : 0;
}

// The completed squares over the pairs of non-zero coefficients,
// p x^m + q x^k = p x^(2k - m) ((x^(m - k) + h)^2 - h^2): whether there is a pair, whether every
// h^2 is finite, and whether every pair keeps its value over x's box. A negative power of x
// (2k < m) has no value at 0, where the polynomial has one, and near 0 it magnifies the digits
// the difference of squares loses while x^(m - k) is small against h: such a pair is written
// only when |x|^(m - k) >= 2 |h| over the whole box (`least_magnitude` is the smallest |x|).
struct SquarePairs {
  bool any = false;
  bool finite = true;
  bool sound = true;
};

SquarePairs square_pairs(const double *a, int32_t n, double least_magnitude) {
  SquarePairs pairs;
  for (int32_t m = a[n] != 0 ? n : next_degree(a, n); m >= 2;) {
    const int32_t k = next_degree(a, m);
    if (k == 0) break;
    const double h = (a[k] * 0.5) / a[m];
    pairs.any = true;
    pairs.finite = pairs.finite && std::isfinite(h * h);
    pairs.sound =
        pairs.sound && (2 * k >= m || std::pow(least_magnitude, m - k) >= 2 * std::fabs(h));
    m = next_degree(a, k);
  }
  return pairs;
}

// coef * x^degree.
int write_monomial(Writer *out, double coef, int32_t degree) {
  ZK_CALL(out->var());
  ZK_CALL(out->number(degree, kOne));
  ZK_CALL(out->op(EP_POWER));
  ZK_CALL(out->number(coef, kAll));
  return out->op(EP_MULTIPLY);
}

// p x^(2k - m) ((x^(m - k) + h)^2 - h^2), which is p x^m + q x^k.
int write_square_group(Writer *out, double p, double q, int32_t m, int32_t k) {
  const double h = (q * 0.5) / p;
  bool prefactor = false;
  if (p != 1.0) {
    ZK_CALL(p == -1.0 ? out->special(kNumMinusOne) : out->number(p, kNoSpecial));
    prefactor = true;
  }
  if (2 * k - m != 0) {
    ZK_CALL(out->power_of_x(2 * k - m, kMinusOne));
    if (prefactor) ZK_CALL(out->op(EP_MULTIPLY));
    prefactor = true;
  }
  ZK_CALL(out->power_of_x(m - k, kNoSpecial));
  ZK_CALL(out->number(h, kAll));
  ZK_CALL(out->op(EP_PLUS));
  ZK_CALL(out->op(EP_SQR));
  ZK_CALL(out->number(h * h, kAll));
  ZK_CALL(out->op(EP_MINUS));
  return prefactor ? out->op(EP_MULTIPLY) : 0;
}

// Completed squares over pairs of non-zero coefficients, from the top down; a coefficient left
// without a partner is written as its monomial.
int write_completed_squares(Writer *out, const double *a, int32_t n) {
  int pieces = 0;
  for (int32_t m = a[n] != 0 ? n : next_degree(a, n); m >= 1;) {
    const int32_t k = next_degree(a, m);
    if (k == 0) {
      ZK_CALL(write_monomial(out, a[m], m));
    } else {
      ZK_CALL(write_square_group(out, a[m], a[k], m, k));
    }
    if (pieces++ > 0) ZK_CALL(out->op(EP_PLUS));
    m = k == 0 ? 0 : next_degree(a, k);
  }
  return n >= 3 ? out->unit_power() : 0;
}

// sum over g of a[g] x^g, raised to the power 1 * 1.
int write_plain(Writer *out, const double *a, int32_t n) {
  for (int32_t g = n; g >= 1; --g) {
    ZK_CALL(write_monomial(out, a[g], g));
    if (g < n) ZK_CALL(out->op(EP_PLUS));
  }
  ZK_CALL(out->special(kNumOne));
  ZK_CALL(out->special(kNumOne));
  ZK_CALL(out->op(EP_MULTIPLY));
  return out->op(EP_POWER);
}

// The smallest |x| over x's bounds; 0 for a temporary, numbered past the model's variables,
// which may be anything.
double least_magnitude(const NlpVarTable *vars, int32_t x) {
  if (x >= vars->count) return 0.0;
  const double lo = vars->lower[x], up = vars->upper[x];
  return lo > 0 ? lo : up < 0 ? -up : 0.0;
}

int write_polynomial(Writer *out, PolyWork *w, int32_t n, const NlpVarTable *vars) {
  if (decompose(w->coef, n, w->shifts)) return write_shifted_powers(out, w->shifts, n);
  const SquarePairs pairs = square_pairs(w->coef, n, least_magnitude(vars, out->x));
  if (!pairs.any || !pairs.finite || !pairs.sound) return write_plain(out, w->coef, n);
  return write_completed_squares(out, w->coef, n);
}

}  // namespace

int linearz_rewrite_univariate_poly(WorkCode *work, const TermCode *code, TermTable *terms,
                                    int32_t start, int32_t end, NumberTable *numbers,
                                    const double *constants, const NlpVarTable *vars,
                                    int *rewritten, int32_t *next_term) {
  *rewritten = 0;
  *next_term = start;
  PolyWork w;
  ZK_CALL(make_work(&w));
  Run run;
  ZK_CALL(collect_run(work, code, terms, start, end, numbers, constants, &w, &run));
  if (run.degree < 2 || run.count < 2) return 0;
  for (int32_t k = start; k <= run.last; ++k) terms->sign[k] = kTermSignPlus;
  *rewritten = 1;
  *next_term = run.last + 1;
  Writer out{work, numbers, run.x};
  return write_polynomial(&out, &w, run.degree, vars);
}
