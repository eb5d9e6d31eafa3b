// The interval step of the interpreter's operators (see interval_ops.h and INTERVALS.md).
#include "nlp/interval_ops.h"

#include <atomic>
#include <cmath>

#include "nlp/interval_kernels.h"
#include "zunka.h"

namespace {

// The kernels mark an unbounded end with 1e300, so their results can lie beyond this threshold;
// tests against it therefore use >= and <=, not equality.
constexpr double kBig = 1e30;

// One pointer for the whole process, shared by all threads and models; it stays null until a
// sub-solve is installed.
std::atomic<VarBoundsSubsolve> bounds_subsolve{nullptr};

using Unary = void (*)(double, double, double *, double *);
using Binary = void (*)(double, double, double, double, double *, double *);

// Null means the opcode has no kernel here, and the caller then answers with the whole range
// [-1e30, 1e30].
Unary unary_kernel(int32_t op) {
  switch (op) {
    case EP_NOT:
      return opeval_ival_not;
    case EP_NEGATE:
      return opeval_ival_negate;
    case EP_ABS:
      return opeval_ival_abs;
    case EP_SQRT:
      return opeval_ival_sqrt;
    case EP_LOG:
      return opeval_ival_log;
    case EP_LN:
      return opeval_ival_ln;
    case EP_SIN:
      return opeval_ival_sin;
    case EP_COS:
      return opeval_ival_cos;
    case EP_TAN:
      return opeval_ival_tan;
    case EP_ATAN:
      return opeval_ival_atan;
    case EP_ASIN:
      return opeval_ival_asin;
    case EP_ACOS:
      return opeval_ival_acos;
    case EP_EXP:
      return opeval_ival_exp;
    case EP_PSN:
      return opeval_ival_psn;
    case EP_PSL:
      return opeval_ival_psl;
    case EP_LGM:
      return opeval_ival_lgm;
    case EP_SIGN:
      return opeval_ival_sign;
    case EP_FLOOR:
      return opeval_ival_floor;
    case EP_NORMDENS:
      return opeval_ival_normdens;
    case EP_NORMSINV:
      return opeval_ival_normsinv;
    case EP_SQR:
      return opeval_ival_sqr;
    case EP_SINH:
      return opeval_ival_sinh;
    case EP_COSH:
      return opeval_ival_cosh;
    case EP_TANH:
      return opeval_ival_tanh;
    case EP_ASINH:
      return opeval_ival_asinh;
    case EP_ACOSH:
      return opeval_ival_acosh;
    case EP_ATANH:
      return opeval_ival_atanh;
    case EP_LOGX:
      return opeval_ival_logx;
    case EP_LNX:
      return opeval_ival_lnx;
    case EP_INT:
      return opeval_ival_int;
    default:
      return nullptr;
  }
}

Binary binary_kernel(int32_t op) {
  switch (op) {
    case EP_PLUS:
      return opeval_ival_plus;
    case EP_MINUS:
      return opeval_ival_minus;
    case EP_MULTIPLY:
      return opeval_ival_mult;
    case EP_DIVIDE:
      return opeval_ival_divide;
    case EP_POWER:
      return opeval_ival_power;
    case EP_EQUAL:
      return opeval_ival_equal;
    case EP_NOT_EQUAL:
      return opeval_ival_not_equal;
    case EP_LTOREQ:
      return opeval_ival_ltoreq;
    case EP_GTOREQ:
      return opeval_ival_gtoreq;
    case EP_LTHAN:
      return opeval_ival_lthan;
    case EP_GTHAN:
      return opeval_ival_gthan;
    case EP_AND:
      return opeval_ival_and2;
    case EP_OR:
      return opeval_ival_or2;
    case EP_ATAN2:
      return opeval_ival_atan2;
    case EP_MOD:
      return opeval_ival_mod;
    case EP_WRAP:
      return opeval_ival_wrap;
    case EP_FPA:
      return opeval_ival_fpa;
    case EP_FPL:
      return opeval_ival_fpl;
    case EP_PEL:
      return opeval_ival_pel;
    case EP_PEB:
      return opeval_ival_peb;
    case EP_PPS:
      return opeval_ival_pps;
    case EP_LOGB:
      return opeval_ival_logb;
    case EP_TRUNC:
      return opeval_ival_trunc;
    default:
      return nullptr;
  }
}

// Both bounds at one infinity when the interval lies beyond it.
void collapse(double *lo, double *up) {
  // An interval that only reaches an infinity keeps its finite end: [5, 1e300] is unchanged, while
  // [1e300, 1e300] becomes [1e30, 1e30].
  if (*lo >= kBig)
    *lo = *up = kBig;
  else if (*up <= -kBig)
    *lo = *up = -kBig;
}

}  // namespace

void executenlp_ival_unary(int32_t op, double *lo, double *up) {
  if (op == EP_POSATE) return;
  if (op == EP_PERCENT) {
    *lo /= 100;
    *up /= 100;
    return;
  }
  if (const Unary kernel = unary_kernel(op)) {
    // The operand ends are passed by value, so the kernel may overwrite the cells they came from.
    kernel(*lo, *up, lo, up);
    return;
  }
  *lo = -kBig;
  *up = kBig;
}

void executenlp_ival_binary(int32_t op, double alo, double aup, double blo, double bup, double *lo,
                            double *up) {
  if (const Binary kernel = binary_kernel(op)) {
    kernel(alo, aup, blo, bup, lo, up);
    return;
  }
  *lo = -kBig;
  *up = kBig;
}

// Runs after the kernel. Because the kernel may have overwritten the operand's cells in place, the
// caller has to save operand_up and the exponent's bounds beforehand.
void executenlp_ival_saturate(int32_t op, int opt_mode, double operand_up, double exp_lo,
                              double exp_up, double *lo, double *up) {
  if (opt_mode != 2 && opt_mode != -2) return;
  if (op != EP_SQRT && op != EP_LOG && op != EP_LN && op != EP_POWER) return;
  if (op == EP_POWER) {
    // A root of the library's infinity looks finite: 1e30 to the power 0.5 is 1e15. With an
    // unbounded base and an exponent within [0, 1] the upper end is therefore raised back to 1e30,
    // in both modes.
    if (operand_up >= kBig && exp_lo >= 0 && exp_up <= 1) *up = kBig;
    if (opt_mode == -2) {
      collapse(lo, up);
      return;
    }
  } else if (opt_mode == 2 && operand_up >= kBig) {
    *up = kBig;
  }
  if (opt_mode == 2) {
    // Collapsing has to precede the clamps: clamping [1e300, 1e300] alone would lower only the
    // upper end and leave the lower end above it.
    collapse(lo, up);
    if (*up > kBig) *up = kBig;
    if (*lo < -kBig) *lo = -kBig;
    return;
  }
  // In mode -2 a square root keeps the kernel's bounds unchanged.
  if (op == EP_SQRT) return;
  // Mode -2 keeps logarithms above the logarithm of 1e-30.
  const double floor = op == EP_LOG ? -30.0 : std::log(1e-30);
  if (*lo >= kBig) *lo = *up = kBig;
  if (*up > kBig) *up = kBig;
  // With the floor of -30 for EP_LOG, [-50, -40] becomes [-30, -30] and [-50, 3] becomes [-30, 3].
  // For EP_LN the floor is about -69.08.
  if (*up <= floor) *lo = *up = floor;
  if (*lo <= floor) *lo = floor;
}

void executenlp_set_bounds_subsolve(VarBoundsSubsolve subsolve) {
  bounds_subsolve.store(subsolve);
}

// May return null, so test the result before calling it. Keep it in a local variable for both
// steps, since another thread can replace the pointer between two loads.
VarBoundsSubsolve executenlp_bounds_subsolve() {
  return bounds_subsolve.load();
}
