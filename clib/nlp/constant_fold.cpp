// Values of operators on constant operands, as the interpreter computes them, for the operators
// whose value needs no kernel of the interpreter. A domain fault (a negative square root, a
// divisor below the zero threshold, ...) is not folded: the interpreter substitutes a fault
// value there, which is not the expression's value.
#include "nlp/constant_fold.h"

#include <cmath>

#include "zunka.h"

namespace {

constexpr double kEps = 5e-15;
constexpr double kExpArgMax = 709.782712893384;
constexpr double kPi = 3.141592653589793;

// The comparison tolerance: f times 10 to the power (e - 14), e the integer part (toward zero)
// of log10 |x|, or 0 when |x| is at most the zero threshold.
double tolerance(double x, double f) {
  double e = std::fabs(x) <= kEps ? 0.0 : std::trunc(std::log10(std::fabs(x)));
  return f * std::pow(10.0, e - 14.0);
}

double truth(bool b) {
  return b ? 1.0 : 0.0;
}

bool compare(int32_t op, double a, double b, double *out) {
  switch (op) {
    case EP_EQUAL:
      *out = truth(b <= a + tolerance(a, 0.5) && a <= b + tolerance(b, 1.1));
      return true;
    case EP_NOT_EQUAL:
      *out = truth(!(b <= a + tolerance(a, 1.1) && a <= b + tolerance(b, 1.1)));
      return true;
    case EP_LTOREQ:
      *out = truth(a <= b + tolerance(b, 1.1));
      return true;
    case EP_GTOREQ:
      *out = truth(b <= a + tolerance(a, 0.5));
      return true;
    case EP_LTHAN:
      *out = truth(b >= a + tolerance(a, 1.1));
      return true;
    case EP_GTHAN:
      *out = truth(a >= b + tolerance(b, 1.1));
      return true;
    default:
      return false;
  }
}

bool two_operands(int32_t op, double a, double b, double *out) {
  switch (op) {
    case EP_PLUS:
      *out = a + b;
      return true;
    case EP_MINUS:
      *out = a - b;
      return true;
    case EP_MULTIPLY:
      *out = a * b;
      return true;
    case EP_DIVIDE:
      if (std::fabs(b) < kEps) return false;
      *out = a / b;
      return true;
    case EP_POWER:
      *out = std::pow(a, b);
      return std::isfinite(*out);
    case EP_AND:
      *out = truth(a > 0 && b > 0);
      return true;
    case EP_OR:
      *out = truth(a > 0 || b > 0);
      return true;
    case EP_ATAN2:
      if (a == 0.0 && b == 0.0) return false;
      *out = std::atan2(b, a);
      return true;
    case EP_MOD:
      if (std::fabs(b) < kEps) return false;
      *out = a - b * std::trunc(a / b);
      return true;
    default:
      return compare(op, a, b, out);
  }
}

bool elementary(int32_t op, double a, double *out) {
  switch (op) {
    case EP_NOT:
      *out = truth(a == 0.0);
      return true;
    case EP_PERCENT:
      *out = a / 100.0;
      return true;
    case EP_POSATE:
      *out = a;
      return true;
    case EP_NEGATE:
      *out = -a;
      return true;
    case EP_ABS:
      *out = std::fabs(a);
      return true;
    case EP_SQRT:
      if (a < 0) return false;
      *out = std::sqrt(a);
      return true;
    case EP_LOG:
    case EP_LN:
      if (a <= 0) return false;
      *out = op == EP_LOG ? std::log10(a) : std::log(a);
      return true;
    case EP_SIN:
      *out = std::sin(a);
      return true;
    case EP_COS:
      *out = std::cos(a);
      return true;
    case EP_TAN:
      *out = std::tan(a);
      return true;
    case EP_ATAN:
      *out = std::atan(a);
      return true;
    case EP_ASIN:
    case EP_ACOS:
      if (std::fabs(a) > 1) return false;
      *out = op == EP_ASIN ? std::asin(a) : std::acos(a);
      return true;
    case EP_EXP:
      if (a > kExpArgMax) return false;
      *out = std::exp(a);
      return true;
    case EP_SIGN:
      *out = a > 0 ? 1.0 : (a < 0 ? -1.0 : 0.0);
      return true;
    case EP_SQR:
      *out = a * a;
      return true;
    case EP_SINH:
      *out = std::sinh(a);
      return std::isfinite(*out);
    case EP_COSH:
      *out = std::cosh(a);
      return std::isfinite(*out);
    case EP_TANH:
      *out = std::tanh(a);
      return true;
    case EP_ASINH:
      *out = std::asinh(a);
      return true;
    default:
      return false;
  }
}

// EP_MIN and EP_MAX scan from a start of 1e99 (-1e99) with strict comparison.
double extreme(int32_t op, const double *a, int32_t n) {
  double best = op == EP_MIN ? 1e99 : -1e99;
  for (int32_t i = 0; i < n; ++i)
    if (op == EP_MIN ? a[i] < best : a[i] > best) best = a[i];
  return best;
}

// EP_NPV: the rate first, then the cash flows of periods 1, 2, ...
double net_present_value(const double *a, int32_t n) {
  double total = 0.0;
  for (int32_t t = 1; t < n; ++t) total += a[t] * std::pow(1.0 + a[0], -t);
  return total;
}

// EP_MULTINV: p, k probabilities, k values: the value whose running probability reaches p.
double discrete_inverse(const double *a, int32_t n) {
  const int32_t k = (n - 1) / 2;
  double sum = 0.0;
  for (int32_t i = 1; i <= k; ++i) {
    sum += a[i];
    if (sum >= a[0]) return a[k + i];
  }
  return a[2 * k];
}

// Applies a two-operand logical operator n - 1 times from the top.
double fold_from_top(int32_t op, const double *a, int32_t n) {
  double value = a[n - 1];
  for (int32_t i = n - 2; i >= 0; --i) two_operands(op, a[i], value, &value);
  return value;
}

bool counted(int32_t op, const double *a, int32_t n, double *out) {
  switch (op) {
    case EP_MIN:
    case EP_MAX:
      *out = extreme(op, a, n);
      return true;
    case EP_NPV:
      *out = net_present_value(a, n);
      return std::isfinite(*out);
    case EP_VAND:
      *out = fold_from_top(EP_AND, a, n);
      return true;
    case EP_VOR:
      *out = fold_from_top(EP_OR, a, n);
      return true;
    case EP_MULTINV:
      *out = discrete_inverse(a, n);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool loadnlp_fold_constant(int32_t op, const double *args, int32_t n, double *out) {
  if (op == EP_PI) {
    *out = kPi;
    return true;
  }
  if (op == EP_FALSE || op == EP_TRUE) {
    *out = op == EP_TRUE ? 1.0 : 0.0;
    return true;
  }
  if (op == EP_MIN || op == EP_MAX || op == EP_NPV || op == EP_VAND || op == EP_VOR ||
      op == EP_MULTINV)
    return counted(op, args, n, out);
  if (n == 1) return elementary(op, args[0], out);
  if (n == 2) return two_operands(op, args[0], args[1], out);
  return false;
}

bool loadnlp_constants_equal(double a, double b) {
  double equal = 0.0;
  compare(EP_EQUAL, a, b, &equal);
  return equal != 0.0;
}

bool loadnlp_constant_less(double a, double b) {
  double less = 0.0;
  compare(EP_LTHAN, a, b, &less);
  return less != 0.0;
}
