// Second and third partials of the operators (see second_order_rules.h).
#include "nlp/second_order_rules.h"

#include <cmath>

#include "model/opcodes.h"
#include "nlp/opeval_special.h"
#include "zunka.h"

namespace {

// Width s of the smooth surrogates that comparison_partials differentiates. Their curvature grows
// with 1 / s^2, here 400, so a smaller width makes the second partials near a tie much larger.
constexpr double kSigma = 0.05;
constexpr double kLn10 = 2.302585092994046;

double normal_density(double x) {
  return 0.3989422804014327 * std::exp(-0.5 * x * x);
}

// coef * a^e, exactly 0 when coef is 0 (whatever a^e is).
double scaled_power(double coef, double a, double e) {
  // The test avoids 0 times infinity, which would be NaN. For a^2 at a = 0 the third derivative
  // has coefficient 2 * 1 * 0 = 0, so 0^-1 is not evaluated and the result is 0.
  return coef == 0.0 ? 0.0 : coef * opeval_power(a, e);
}

// Fills the partials of a function of d = a - b from its derivatives f1, f2, f3 by d.
void difference_partials(double f2, double f3, BinaryPartials *p) {
  // Each differentiation by b contributes a factor -1, so a partial with an odd number of b's has
  // its sign flipped. The first partials in p are left alone.
  p->aa = p->bb = f2;
  p->ab = -f2;
  p->aaa = p->abb = f3;
  p->aab = p->bbb = -f3;
}

// The equality tests use the Gaussian bump e(d) = exp(-d^2 / (2 s^2)) (1 - e for the
// inequality); the order tests the surrogate whose slope in a is sigma (t / s^2) exp(-t^2 /
// (2 s^2)) with t = |d| + s, sigma +1 for the greater-than tests and -1 for the less-than ones.
void comparison_partials(int32_t op, double a, double b, BinaryPartials *p) {
  const double d = a - b, s2 = kSigma * kSigma;
  if (op == EP_EQUAL || op == EP_NOT_EQUAL) {
    // The constant 1 of the inequality's 1 - e drops out on differentiation, so the two tests
    // differ only in sign. At d = 0 the equality gives f2 = -1 / s^2 = -400 and f3 = 0.
    const double e = std::exp(-d * d / (2 * s2)), sign = op == EP_EQUAL ? 1.0 : -1.0;
    difference_partials(sign * (d * d - s2) / (s2 * s2) * e,
                        sign * d * (3 * s2 - d * d) / (s2 * s2 * s2) * e, p);
    return;
  }
  const double sigma = op == EP_GTOREQ || op == EP_GTHAN ? 1.0 : -1.0;
  const double t = std::fabs(d) + kSigma, e = std::exp(-t * t / (2 * s2));
  // The derivative of t by d, taken as 0 at the kink d = 0. There q2 is not 0, since t = s, so the
  // factor slope * slope below is what makes the third partials 0 at a tie; elsewhere it is 1.
  const double slope = d > 0 ? 1.0 : (d < 0 ? -1.0 : 0.0);
  const double q1 = (1 / s2 - t * t / (s2 * s2)) * e;
  const double q2 = (t * t * t / (s2 * s2 * s2) - 3 * t / (s2 * s2)) * e;
  difference_partials(sigma * slope * q1, sigma * slope * slope * q2, p);
}

void power_base_partials(double a, double b, BinaryPartials *p) {
  p->aa = scaled_power(b * (b - 1), a, b - 2);
  p->aaa = scaled_power(b * (b - 1) * (b - 2), a, b - 3);
}

void power_partials(double a, double b, BinaryPartials *p) {
  // The local ab is the value a^b, not the mixed partial p->ab. For a negative base lambda is 0
  // instead of the logarithm's NaN, so the terms that carry it vanish.
  const double lambda = a > 0 ? std::log(a) : 0.0, ab = opeval_power(a, b);
  power_base_partials(a, b, p);
  p->ab = scaled_power(1 + b * lambda, a, b - 1);
  p->bb = ab * lambda * lambda;
  p->aab = scaled_power(2 * b - 1 + b * (b - 1) * lambda, a, b - 2);
  p->abb = scaled_power(lambda * (2 + b * lambda), a, b - 1);
  p->bbb = ab * lambda * lambda * lambda;
}

void atan2_partials(double a, double b, BinaryPartials *p) {
  // The signs are those of the angle whose tangent is b / a, so a is the abscissa. This function
  // is harmonic, which gives bb = -aa and, differentiated again, abb = -aaa and bbb = -aab. At (1,
  // 2), r = 5, aa = 4 / 25 and ab = 3 / 25.
  const double r = a * a + b * b, r2 = r * r, r3 = r2 * r;
  p->aa = 2 * a * b / r2;
  p->ab = (b * b - a * a) / r2;
  p->bb = -p->aa;
  p->aaa = 2 * b * (b * b - 3 * a * a) / r3;
  p->aab = 2 * a * (a * a - 3 * b * b) / r3;
  p->abb = -p->aaa;
  p->bbb = -p->aab;
}

// All partials of F = (1 + a)^-b, the value included in f.
void discount_partials(double a, double b, double *f, BinaryPartials *p) {
  // Every partial is F times a polynomial in b, u and s, because dF/da = -b s F and dF/db = -u F.
  // Needs 1 + a > 0. At a = 0, b = 2: u = 0, s = F = 1, hence a = -2, aa = 6 and ab = -1.
  const double u = std::log(1 + a), s = 1 / (1 + a);
  const double F = std::pow(1 + a, -b);
  *f = F;
  p->a = -b * s * F;
  p->b = -u * F;
  p->aa = b * (b + 1) * s * s * F;
  p->ab = (b * u - 1) * s * F;
  p->bb = u * u * F;
  p->aaa = -b * (b + 1) * (b + 2) * s * s * s * F;
  p->aab = (2 * b + 1 - b * (b + 1) * u) * s * s * F;
  p->abb = u * (2 - b * u) * s * F;
  p->bbb = -u * u * u * F;
}

// FPL is F itself; FPA is (1 - F) / a, whose partials follow from those of G = 1 - F by the
// quotient rule.
void finance_partials(int32_t op, double a, double b, BinaryPartials *p) {
  // The whole struct may be overwritten below, so the first partials from the operator's numeric
  // step are kept here and put back at the end.
  const double pa = p->a, pb = p->b;
  double f = 0.0;
  BinaryPartials g;
  discount_partials(a, b, &f, &g);
  if (op == EP_FPL) {
    *p = g;
  } else if (a != 0.0) {
    // The derivatives of G are those of F negated, hence the minus signs on the leading terms; G
    // itself appears only where the quotient is differentiated by a alone.
    const double G = 1 - f, a2 = a * a, a3 = a2 * a, a4 = a3 * a;
    p->aa = -g.aa / a + 2 * g.a / a2 + 2 * G / a3;
    p->ab = -g.ab / a + g.b / a2;
    p->bb = -g.bb / a;
    p->aaa = -g.aaa / a + 3 * g.aa / a2 - 6 * g.a / a3 - 6 * G / a4;
    p->aab = -g.aab / a + 2 * g.ab / a2 - 2 * g.b / a3;
    p->abb = -g.abb / a + g.bb / a2;
    p->bbb = -g.bbb / a;
  } else {
    *p = BinaryPartials{};
  }
  p->a = pa;
  p->b = pb;
}

// ln a / ln b with u = ln a, v = ln b.
void logb_partials(double a, double b, BinaryPartials *p) {
  // Needs a > 0, b > 0 and b != 1, since v is a divisor throughout.
  const double u = std::log(a), v = std::log(b), v2 = v * v;
  p->aa = -1 / (a * a * v);
  p->ab = -1 / (a * b * v2);
  p->bb = u * (v + 2) / (b * b * v2 * v);
  p->aaa = 2 / (a * a * a * v);
  p->aab = 1 / (a * a * b * v2);
  p->abb = (v + 2) / (a * b * b * v2 * v);
  p->bbb = -2 * u * (v2 + 3 * v + 3) / (b * b * b * v2 * v2);
}

}  // namespace

// r must be the operator's own value at x: many cases build on it instead of evaluating the
// function again. An opcode without a case yields zero second and third derivatives under the
// chain rule.
UnaryRule devhescal_unary_partials(int32_t op, double x, double r, double *d2, double *d3) {
  *d2 = *d3 = 0.0;
  switch (op) {
    case EP_SQRT:
      *d2 = -0.25 / (x * r);
      *d3 = 0.375 / (x * x * r);
      break;
    case EP_LOG:
    case EP_LN: {
      const double scale = op == EP_LOG ? 1 / kLn10 : 1.0;
      *d2 = -scale / (x * x);
      *d3 = 2 * scale / (x * x * x);
      break;
    }
    case EP_SIN:
    case EP_COS:
      *d2 = -r;
      *d3 = op == EP_SIN ? -std::cos(x) : std::sin(x);
      break;
    case EP_TAN: {
      const double sec2 = 1 + r * r;
      *d2 = 2 * r * sec2;
      *d3 = sec2 * (2 + 6 * r * r);
      break;
    }
    case EP_ATAN: {
      const double q = 1 + x * x;
      *d2 = -2 * x / (q * q);
      *d3 = (6 * x * x - 2) / (q * q * q);
      break;
    }
    case EP_ASIN:
    case EP_ACOS: {
      // The arccosine is a constant minus the arcsine, so only the sign differs. Both derivatives
      // divide by powers of 1 - x^2 and are finite only strictly inside (-1, 1).
      const double sign = op == EP_ASIN ? 1.0 : -1.0, q = 1 - x * x;
      *d2 = sign * x / (q * std::sqrt(q));
      *d3 = sign * (1 + 2 * x * x) / (q * q * std::sqrt(q));
      break;
    }
    case EP_EXP:
      *d2 = *d3 = r;
      break;
    case EP_PSN:
    case EP_PSL:
    case EP_NORMDENS: {
      const double phi = normal_density(x);
      if (op == EP_PSN) *d2 = -x * phi, *d3 = (x * x - 1) * phi;
      // The second derivative is the density itself, so the first is the normal distribution
      // function up to a constant.
      if (op == EP_PSL) *d2 = phi, *d3 = -x * phi;
      if (op == EP_NORMDENS) *d2 = (x * x - 1) * phi, *d3 = (3 * x - x * x * x) * phi;
      break;
    }
    case EP_SQR:
      *d2 = 2;
      break;
    case EP_SINH:
    case EP_COSH:
      *d2 = r;
      *d3 = op == EP_SINH ? std::cosh(x) : std::sinh(x);
      break;
    case EP_TANH: {
      const double sech2 = 1 - r * r;
      *d2 = -2 * r * sech2;
      *d3 = sech2 * (6 * r * r - 2);
      break;
    }
    case EP_ASINH:
    case EP_ACOSH: {
      // q is the square under the root of the first derivative 1 / sqrt(q), which lets both
      // inverses share the formulas below.
      const double q = x * x + (op == EP_ASINH ? 1 : -1);
      *d2 = -x / (q * std::sqrt(q));
      *d3 = (3 * x * x - q) / (q * q * std::sqrt(q));
      break;
    }
    case EP_ATANH: {
      const double q = 1 - x * x;
      *d2 = 2 * x / (q * q);
      *d3 = (2 + 6 * x * x) / (q * q * q);
      break;
    }
    case EP_LOGX:
    case EP_LNX: {
      const double scale = op == EP_LOGX ? 1 / kLn10 : 1.0;
      *d2 = scale / x;
      *d3 = -scale / (x * x);
      break;
    }
    case EP_LGM:
      opeval_polygamma(x, d2, d3);
      break;
    case EP_NORMSINV: {
      // The inverse of Phi: z' = 1 / phi(z), z'' = z z'^2, z''' = (1 + 2 z^2) z'^3.
      const double s = 1 / normal_density(r);
      *d2 = r * s * s;
      *d3 = (1 + 2 * r * r) * s * s * s;
      break;
    }
    case EP_POSATE:
    case EP_SIGN:
    case EP_FLOOR:
    case EP_INT:
      return UnaryRule::kIdentity;
    default:
      break;
  }
  return UnaryRule::kChain;
}

// Only partials that are not identically zero are written in the short cases, so p must arrive
// with its higher partials at 0; the default case adds nothing.
void devhescal_binary_partials(int32_t op, double a, double b, BinaryPartials *p) {
  switch (op) {
    case EP_MULTIPLY:
    case EP_AND:
      p->ab = 1.0;
      return;
    case EP_DIVIDE: {
      // At a = 3, b = 2: ab = -0.25, bb = 0.75, abb = 0.25, bbb = -1.125. The quotient is linear
      // in a, so aa, aaa and aab stay as they were.
      const double b2 = b * b, b3 = b2 * b;
      p->ab = -1 / b2;
      p->bb = 2 * a / b3;
      p->abb = 2 / b3;
      p->bbb = -6 * a / (b3 * b);
      return;
    }
    case EP_POWER:
      power_partials(a, b, p);
      return;
    case EP_EQUAL:
    case EP_NOT_EQUAL:
    case EP_LTOREQ:
    case EP_GTOREQ:
    case EP_LTHAN:
    case EP_GTHAN:
      comparison_partials(op, a, b, p);
      return;
    case EP_ATAN2:
      atan2_partials(a, b, p);
      return;
    case EP_FPA:
    case EP_FPL:
      finance_partials(op, a, b, p);
      return;
    case EP_LOGB:
      logb_partials(a, b, p);
      return;
    case EP_EXPOINV: {
      // -m ln(1 - p) in p and m.
      const double q = 1 / (1 - a);
      // Linear in b, so bb, abb and bbb are not written.
      p->aa = b * q * q;
      p->ab = q;
      p->aaa = 2 * b * q * q * q;
      p->aab = q * q;
      return;
    }
    default:
      return;
  }
}

void devhescal_power_base_partials(double a, double b, BinaryPartials *p) {
  // Takes no logarithm; the partials that involve b keep whatever p held.
  power_base_partials(a, b, p);
}

bool devhescal_is_linear_op(int32_t op) {
  // None of these opcodes has a case in devhescal_binary_partials: their first partials serve as
  // the weights and no higher ones exist to add.
  return op == EP_PLUS || op == EP_MINUS || op == EP_OR || op == EP_MOD || op == EP_WRAP ||
         op == EP_TRUNC;
}
