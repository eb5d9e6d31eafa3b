// The instruction interpreter (see execute_instruct.h and INTERPRETER.md).
//
// One loop serves every evaluation kind; it is instantiated per kind so that the value pass, on
// the inner loop of the nonlinear solvers, carries no test of what it does not compute. Each
// operator computes its value and its partial derivatives in one place (numeric_unary and
// numeric_binary); the derivative pass applies the chain rule to them, the tape pass records
// them, the second-order pass extends them with higher partials (second_order_rules.h), and the
// structure pass uses them to fold constant operands. The stacks, the term pool and the used-opcode
// list live in the model and only grow, so a steady-state call allocates nothing.
#include "nlp/execute_instruct.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/param_blocks.h"
#include "model/handle_check.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/derivative_index.h"
#include "nlp/derivative_records.h"
#include "nlp/gradient_tape.h"
#include "nlp/interval_kernels.h"
#include "nlp/interval_ops.h"
#include "nlp/nlp_params.h"
#include "nlp/operator_curvature.h"
#include "nlp/opeval_special.h"
#include "nlp/row_structure.h"
#include "nlp/second_order.h"
#include "nlp/second_order_rules.h"
#include "nlp/term_chains.h"

namespace {

constexpr double kBig = 1e30;
constexpr double kHuge = 1e15;
constexpr double kEps = 5e-15;
constexpr double kDmax = 1.7976931348623157e308;
constexpr double kExpArgMax = 709.782712893384;
constexpr double kSigma = 0.05;
constexpr double kPi = 3.141592653589793;
constexpr double kLn10 = 2.302585092994046;
constexpr int32_t kVectorZero = -8;     // the word of EP_VPUSH_VAR that pushes the number 0
constexpr int32_t kMaxCombination = 7;  // slots of one combination in the second-order pass

// kTape is the derivative kind with the tape flag: the dense gradient by a backward sweep.
enum Kind {
  kStructure = 0,
  kValues = 1,
  kDerivative = 2,
  kSecondOrder = 3,
  kTape = 4,
  kBoundsOnly = -1
};

// What a domain fault does to the result's fault count.
enum class Fault { kNone, kAdd, kSetOne, kKeepFirst };

// Slope of the Gaussian bump in d = a - b, and the shifted slope of the order tests.
double bump_slope(double a, double b) {
  const double d = a - b;
  return d / (kSigma * kSigma) * std::exp(-d * d / (2 * kSigma * kSigma));
}
double shifted_slope(double a, double b) {
  const double t = std::fabs(a - b) + kSigma;
  return -(t / (kSigma * kSigma)) * std::exp(-t * t / (2 * kSigma * kSigma));
}

// a^b with its partials (pb null: the partial by the exponent, a logarithm, is not wanted); code
// 11 where the power is not defined (a negative base with a fractional exponent, a zero base
// with an exponent not above 0) or overflows.
int power(double a, double b, double *r, double *pa, double *pb) {
  if ((a < 0 && b != std::trunc(b)) || (a == 0 && b <= 0)) return 11;
  *r = opeval_power(a, b);
  if (!std::isfinite(*r)) return 11;
  *pa = b == 0 ? 0.0 : b * opeval_power(a, b - 1);
  if (pb) *pb = a > 0 ? *r * std::log(a) : 0.0;
  return 0;
}

// EP_POWER with its fault rule: an undefined power is 1e30 with partials 1e30.
Fault numeric_power(double a, double b, double *r, double *pa, double *pb) {
  if (power(a, b, r, pa, pb)) {
    *r = *pa = kBig;
    if (pb) *pb = kBig;
    return Fault::kAdd;
  }
  return Fault::kNone;
}

// The square, the hyperbolic functions and their inverses, and x log x.
Fault hyperbolic(int32_t op, double a, double *r, double *pa, int *stop) {
  switch (op) {
    case EP_SQR:
      *r = a * a;
      *pa = 2 * a;
      return Fault::kNone;
    case EP_SINH:
      *r = std::sinh(a);
      *pa = std::cosh(a);
      return Fault::kNone;
    case EP_COSH:
      *r = std::cosh(a);
      *pa = std::sinh(a);
      return Fault::kNone;
    case EP_TANH: {
      *r = std::tanh(a);
      const double c = std::cosh(a);
      *pa = 1 / (c * c);
      return Fault::kNone;
    }
    case EP_ASINH:
      *r = opeval_asinh(a);
      *pa = 1 / std::sqrt(a * a + 1);
      return Fault::kNone;
    case EP_ACOSH:
    case EP_ATANH: {
      const bool outside = op == EP_ACOSH ? a < 1 : std::fabs(a) > 1;
      if (outside) {
        *r = *pa = kBig;
        return Fault::kSetOne;
      }
      const bool edge = op == EP_ACOSH ? a == 1 : std::fabs(a) == 1;
      if (op == EP_ACOSH) *r = opeval_acosh(a);
      if (op == EP_ATANH) *r = edge ? std::copysign(kBig, a) : opeval_atanh(a);
      *pa = edge ? kBig : (op == EP_ACOSH ? 1 / std::sqrt(a * a - 1) : 1 / (1 - a * a));
      return Fault::kNone;
    }
    case EP_LOGX:
    case EP_LNX: {
      if (a < 0) {
        *r = *pa = kBig;
        return Fault::kSetOne;
      }
      const double scale = op == EP_LOGX ? 1 / kLn10 : 1.0;
      *r = a == 0 ? 0.0 : a * std::log(a) * scale;
      // The slope falls to minus infinity at 0.
      *pa = a == 0 ? -kHuge : (std::log(a) + 1) * scale;
      return Fault::kNone;
    }
    default:
      *stop = ZKERR_INTERNAL_ERROR;
      return Fault::kNone;
  }
}

// Value and derivative factor of a one-operand opcode. Returns the fault rule, or sets *stop to
// a code that ends the run.
Fault numeric_unary(int32_t op, double a, double *r, double *pa, int *stop) {
  *pa = 0.0;
  switch (op) {
    case EP_NOT:
      *r = a == 0.0 ? 1.0 : 0.0;
      return Fault::kNone;
    case EP_PERCENT:
      *r = a / 100;
      *pa = 0.01;
      return Fault::kNone;
    case EP_POSATE:
      *r = a;
      *pa = 1;
      return Fault::kNone;
    case EP_NEGATE:
      *r = -a;
      *pa = -1;
      return Fault::kNone;
    case EP_ABS:
      *r = std::fabs(a);
      *pa = a > 0 ? 1.0 : (a < 0 ? -1.0 : 0.0);
      return Fault::kNone;
    case EP_SQRT:
      if (a < 0) {
        *r = kBig;
        *pa = kBig;
        return Fault::kSetOne;
      }
      *r = std::sqrt(a);
      *pa = *r == 0 ? kHuge : 1 / (2 * *r);
      return Fault::kNone;
    case EP_LOG:
    case EP_LN:
      if (a < 0) {
        *r = kBig;
        *pa = kBig;
        return Fault::kSetOne;
      }
      if (a == 0) {
        *r = -kBig;
        *pa = kHuge;
        return Fault::kNone;
      }
      *r = op == EP_LOG ? std::log10(a) : std::log(a);
      *pa = op == EP_LOG ? 1 / (a * kLn10) : 1 / a;
      return Fault::kNone;
    case EP_SIN:
      *r = std::sin(a);
      *pa = std::cos(a);
      return Fault::kNone;
    case EP_COS:
      *r = std::cos(a);
      *pa = -std::sin(a);
      return Fault::kNone;
    case EP_TAN:
      *r = std::tan(a);
      *pa = 1 / (std::cos(a) * std::cos(a));
      return Fault::kNone;
    case EP_ATAN:
      *r = std::atan(a);
      *pa = 1 / (1 + a * a);
      return Fault::kNone;
    case EP_ASIN:
    case EP_ACOS: {
      const double sign = op == EP_ASIN ? 1.0 : -1.0;
      if (std::fabs(a) > 1) {
        *r = kBig;
        *pa = sign * kBig;
        return Fault::kSetOne;
      }
      *r = op == EP_ASIN ? std::asin(a) : std::acos(a);
      *pa = std::fabs(a) == 1 ? sign * kBig : sign / std::sqrt(1 - a * a);
      return Fault::kNone;
    }
    case EP_EXP:
      if (a > kExpArgMax) {
        *r = kDmax;
        *pa = kDmax;
        return Fault::kSetOne;
      }
      *r = std::exp(a);
      *pa = *r;
      return Fault::kNone;
    case EP_PSN:
    case EP_PSL:
    case EP_NORMDENS: {
      // The loss from the kernel: phi - a (1 - Phi) with 1 - Phi taken from its own tail, free
      // of the cancellation of 1 - Phi for a positive a.
      double phi = 0, cdf = 0, loss = 0;
      opeval_normal(a, &cdf, &phi, &loss);
      if (op == EP_PSN) *r = cdf, *pa = phi;
      if (op == EP_PSL) *r = loss, *pa = cdf - 1;
      if (op == EP_NORMDENS) *r = phi, *pa = -std::clamp(a, -8.0, 8.0) * phi;
      if (*r <= -kEps) {
        *r = 0;
        return Fault::kAdd;
      }
      return Fault::kNone;
    }
    case EP_SIGN:
      *r = a > 0 ? 1.0 : (a < 0 ? -1.0 : 0.0);
      *pa = 1;
      return Fault::kNone;
    case EP_FLOOR:
      *r = opeval_int_part(a);
      *pa = 1;
      return Fault::kNone;
    case EP_INT:
      *r = opeval_int_floor(a);
      *pa = 1;
      return Fault::kNone;
    case EP_RAND: {
      double copy = a;
      *r = opeval_rand(&copy);
      return Fault::kNone;
    }
    case EP_LGM:
      if (opeval_lgamma(2, a, 1.0, r, pa)) {
        *r = *pa = kBig;
        return Fault::kAdd;
      }
      return Fault::kNone;
    case EP_NORMSINV:
      if (a < 0 || a > 1) {
        *r = *pa = kBig;
        return Fault::kAdd;
      }
      opeval_norminv(2, a, 0.0, 1.0, 1.0, 0.0, 0.0, r, pa);
      return Fault::kNone;
    default:
      return hyperbolic(op, a, r, pa, stop);
  }
}

// Value and partials of FPA and FPL, including their domain rules.
Fault finance(int32_t op, double a, double b, double *r, double *pa, double *pb) {
  if (a < 0 || b < 0) {
    *r = kBig;
    *pa = *pb = kBig;
    return Fault::kAdd;
  }
  if (op == EP_FPA) {
    if (a == 0) {
      *r = b;
      *pa = kBig;
      *pb = 0;
      return Fault::kNone;
    }
    const double f = std::pow(1 + a, -b);
    *r = (1 - f) / a;
    *pa = b * std::pow(1 + a, -b - 1) / a - (1 - f) / (a * a);
    *pb = std::log(1 + a) * f / a;
  } else {
    if (a == 0 || b == 0) {
      *r = 1;
      *pa = *pb = kBig;
      return Fault::kNone;
    }
    const double f = std::pow(1 + a, -b);
    *r = f;
    *pa = -b * std::pow(1 + a, -b - 1);
    *pb = -std::log(1 + a) * f;
  }
  if (*r <= -kEps) {
    *r = kBig;
    *pa = *pb = kBig;
    return Fault::kAdd;
  }
  return Fault::kNone;
}

// The two-operand distribution kernel of `op` along the seeds (da, db).
int distribution_kernel(int32_t op, double a, double b, double da, double db, double *r,
                        double *d) {
  double loss = 0, dloss = 0;
  switch (op) {
    case EP_PEL:
      return opeval_pel(2, a, b, da, db, r, d);
    case EP_PEB:
      return opeval_peb(2, a, b, da, db, r, d);
    case EP_PPS:
      return opeval_pps_ppl(2, a, b, da, db, r, &loss, d, &dloss);
    case EP_PPL:
      opeval_pps_ppl(2, a, b, da, db, &loss, r, &dloss, d);
      return 0;
    case EP_PTD:
      return opeval_ptd(2, b, a, db, da, r, d);
    case EP_PCX:
      return opeval_pcx(2, b, a, db, da, r, d);
    case EP_EXPOINV:
      return opeval_expoinv(2, a, b, da, db, r, d);
    default:
      return ZKERR_INTERNAL_ERROR;
  }
}

// The queueing, Poisson, t, chi-square and inverse exponential functions with their domain
// rules: negative operands and negative results are faults with the value 1e30.
Fault distribution(int32_t op, double a, double b, double *r, double *pa, double *pb, int *stop) {
  const bool negative = op == EP_PTD ? a < 0 : (op != EP_EXPOINV && (a < 0 || b < 0));
  if (negative && op == EP_PCX) {
    *stop = 11;
    return Fault::kNone;
  }
  if (negative) {
    *r = *pa = *pb = kBig;
    return Fault::kAdd;
  }
  double unused = 0;
  const int code = distribution_kernel(op, a, b, 1.0, 0.0, r, pa);
  if (code == 0) distribution_kernel(op, a, b, 0.0, 1.0, &unused, pb);
  if (code == ZKERR_INTERNAL_ERROR || (code && op != EP_EXPOINV && op != EP_PTD)) {
    *stop = code == ZKERR_INTERNAL_ERROR ? code : 11;
    return Fault::kNone;
  }
  if (code || (op != EP_EXPOINV && *r <= -kEps)) {
    *r = *pa = *pb = kBig;
    return Fault::kAdd;
  }
  return Fault::kNone;
}

Fault numeric_binary(int32_t op, double a, double b, double *r, double *pa, double *pb, int *stop) {
  *pa = *pb = 0.0;
  switch (op) {
    case EP_PLUS:
      *r = a + b;
      *pa = 1;
      *pb = 1;
      return Fault::kNone;
    case EP_MINUS:
      *r = a - b;
      *pa = 1;
      *pb = -1;
      return Fault::kNone;
    case EP_MULTIPLY:
      *r = a * b;
      *pa = b;
      *pb = a;
      return Fault::kNone;
    case EP_DIVIDE:
      if (std::fabs(b) >= kEps) {
        *r = a / b;
        *pa = 1 / b;
        *pb = -a / (b * b);
      } else if (std::fabs(a) < kEps) {
        *r = kBig;
      } else {
        *r = ((a < 0) != (b < 0) ? -1.0 : 1.0) * kBig;
        *pa = b >= 0 ? kBig : -kBig;
        *pb = -a * kBig;
      }
      return std::fabs(b) < kEps ? Fault::kKeepFirst : Fault::kNone;
    case EP_POWER:
      return numeric_power(a, b, r, pa, pb);
    case EP_EQUAL:
      *r = b <= a + opeval_compare_tolerance(a, 0.5) && a <= b + opeval_compare_tolerance(b, 1.1);
      *pb = bump_slope(a, b);
      *pa = -*pb;
      return Fault::kNone;
    case EP_NOT_EQUAL:
      *r =
          !(b <= a + opeval_compare_tolerance(a, 1.1) && a <= b + opeval_compare_tolerance(b, 1.1));
      *pa = bump_slope(a, b);
      *pb = -*pa;
      return Fault::kNone;
    case EP_LTOREQ:
    case EP_LTHAN: {
      *r = op == EP_LTOREQ ? a <= b + opeval_compare_tolerance(b, 1.1)
                           : b >= a + opeval_compare_tolerance(a, 1.1);
      *pa = shifted_slope(a, b);
      *pb = -*pa;
      return Fault::kNone;
    }
    case EP_GTOREQ:
    case EP_GTHAN:
      *r = op == EP_GTOREQ ? b <= a + opeval_compare_tolerance(a, 0.5)
                           : a >= b + opeval_compare_tolerance(b, 1.1);
      *pb = shifted_slope(a, b);
      *pa = -*pb;
      return Fault::kNone;
    case EP_AND:
      *r = a > 0 && b > 0;
      *pa = b;
      *pb = a;
      return Fault::kNone;
    case EP_OR:
      *r = a > 0 || b > 0;
      *pa = 1;
      *pb = 1;
      return Fault::kNone;
    case EP_ATAN2: {
      if (a == 0 && b == 0) {
        *r = *pa = *pb = kBig;
        return Fault::kSetOne;
      }
      const double n = a * a + b * b;
      *r = std::atan2(b, a);
      *pa = -b / n;
      *pb = a / n;
      return Fault::kNone;
    }
    case EP_MOD:
    case EP_WRAP: {
      if (std::fabs(b) < kEps) {
        *r = *pa = *pb = kBig;
        return op == EP_MOD ? Fault::kSetOne : Fault::kAdd;
      }
      const double q = std::trunc((op == EP_MOD ? a : a - 1) / b);
      *r = a - b * q;
      *pa = 1;
      *pb = -q;
      return Fault::kNone;
    }
    case EP_FPA:
    case EP_FPL:
      return finance(op, a, b, r, pa, pb);
    case EP_LOGB: {
      if (a <= 0 || b <= 0 || b == 1) {
        *r = *pa = *pb = kBig;
        return Fault::kSetOne;
      }
      const double lb = std::log(b);
      *r = std::log(a) / lb;
      *pa = 1 / (a * lb);
      *pb = -std::log(a) / (b * lb * lb);
      return Fault::kNone;
    }
    case EP_TRUNC: {
      const double digits = opeval_int_part(std::clamp(b, -14.0, 14.0)),
                   scale = std::pow(10.0, digits);
      *r = opeval_int_part(scale * a) / scale;
      *pa = 1;
      *pb = (a - *r) * kLn10;
      return Fault::kNone;
    }
    default:
      return distribution(op, a, b, r, pa, pb, stop);
  }
}

bool is_unary(int32_t op) {
  return (op >= EP_NOT && op <= EP_ACOS && op != EP_PI && op != EP_ATAN2) || op == EP_EXP ||
         (op >= EP_PSN && op <= EP_FLOOR) || op == EP_NORMDENS || op == EP_NORMSINV ||
         (op >= EP_SQR && op <= EP_ATANH) || op == EP_LOGX || op == EP_LNX || op == EP_INT ||
         op == EP_RAND;
}

bool is_binary(int32_t op) {
  return (op >= EP_PLUS && op <= EP_OR) || op == EP_ATAN2 || op == EP_MOD ||
         (op >= EP_FPA && op <= EP_WRAP) || op == EP_EXPOINV || op == EP_LOGB || op == EP_TRUNC;
}

// The operators whose second and third partials come from differences of their exact first
// partials (their kernels give first derivatives only).
bool has_kernel_partials(int32_t op) {
  return op >= EP_PEL && op <= EP_PCX;
}

struct Frame {
  SolverModel *model;
  NlpCode *code;
  DerivTermPool *pool;
  const int32_t *words;
  int32_t end;
  int program;
  int kind;
  bool interval;
  bool quadchk;
  bool tighten_power;  // mode -3: EP_POWER of a relaxation's auxiliary variable tightens
  int opt_mode;        // ZK_IPARAM_GOP_OPT_MODE: saturation of the bounds at +-1e30
  int32_t begin = 0;   // the first word of the range
  int32_t pc = 0;      // the word of the operator being run
  int32_t extra;
  const double *point, *lower, *upper;
  double *val, *der, *lo, *up;
  int32_t *fault, *okind, *lin, *quad;
  // Only a code with a string table can push a string: without one every operand is a number
  // and the passes keep no operand kinds (kind_of, set_kind).
  bool strings = false;
  int32_t top = -1;
  int32_t nonlinear_seen = 0, quadratic_ok = 0, op_nonlinear = 0;
  int32_t tape_pos = -1;
  const int32_t *position = nullptr;  // second order: each variable's position in the row
  bool plain_records = false;         // second order over one to four positions without bounds
  // Read by every push: the code's variable count, and the stacks' capacity when last bound
  // (stacks only grow, so a push that finds room here has it).
  int32_t num_vars = 0, capacity = 0;

  void bind() {
    num_vars = code->vars.count;
    capacity = code->value_stack.capacity;
    val = code->value_stack.data;
    der = code->deriv_stack.data;
    lo = code->lower_stack.data;
    up = code->upper_stack.data;
    fault = code->fault_count.data;
    okind = code->operand_kind.data;
    lin = code->linear_head.data;
    quad = code->quad_head.data;
  }
};

int combine(int32_t ka, int32_t kb, int32_t op) {
  return (ka | kb) == 0 ? 0 : loadnlp_combine_kinds(ka, kb, op);  // numbers give a number
}

// Slot s's operand kind (0 a number, 1 a string, -1 mixed).
int32_t kind_of(const Frame *f, int32_t s) {
  return f->strings ? f->okind[s] : 0;
}

void set_kind(Frame *f, int32_t s, int32_t kind) {
  if (f->strings) f->okind[s] = kind;
}

// Slot a takes the kind of a op b.
void combine_into(Frame *f, int32_t a, int32_t b, int32_t op) {
  if (f->strings) f->okind[a] = combine(f->okind[a], f->okind[b], op);
}

// Grows a stack to `capacity`; one that is larger already (a tape) keeps its size.
template <typename Stack>
int double_stack(Stack *s, int64_t capacity) {
  if (s->capacity >= capacity) return 0;
  ZK_CALL(mem_detail::resize_block(&s->data, static_cast<uint64_t>(capacity)));
  s->capacity = static_cast<int32_t>(capacity);
  return 0;
}

// Makes room for one more slot: every stack doubles when the top would come within two slots
// of its capacity; the second-order records follow the slots.
int grow_stacks(Frame *f) {
  NlpCode *c = f->code;
  if (f->kind == kSecondOrder && f->top + 2 > c->second_order->num_slots)
    ZK_CALL(devhescal_reserve_slots(c, 2 * (f->top + 2), 0));
  if (f->top + 2 < c->value_stack.capacity) return 0;
  const int64_t grown = 2 * static_cast<int64_t>(std::max(c->value_stack.capacity, 2));
  if (grown > INT32_MAX) return ZKERR_OUT_OF_MEMORY;
  ZK_CALL(double_stack(&c->deriv_stack, grown));
  ZK_CALL(double_stack(&c->lower_stack, grown));
  ZK_CALL(double_stack(&c->upper_stack, grown));
  ZK_CALL(double_stack(&c->fault_count, grown));
  ZK_CALL(double_stack(&c->operand_kind, grown));
  ZK_CALL(double_stack(&c->linear_head, grown));
  ZK_CALL(double_stack(&c->quad_head, grown));
  ZK_CALL(double_stack(&c->value_stack, grown));
  f->bind();
  return 0;
}

// Every push asks for room; it is there but for a few pushes of a pass, so the test is made
// where the push is and the stacks grow out of line.
template <int K>
[[gnu::always_inline]] inline int grow_for_push(Frame *f) {
  const NlpCode *c = f->code;
  const bool slots_ready = K != kSecondOrder || f->top + 2 <= c->second_order->num_slots;
  if (slots_ready && f->top + 2 < f->capacity) return 0;
  return grow_stacks(f);
}

// Pushes a constant; `infinite_fault` counts the value 1e30 as a fault (kind 1 without bounds).
template <int K>
[[gnu::always_inline]] inline int push_constant(Frame *f, double v, bool infinite_fault) {
  ZK_CALL(grow_for_push<K>(f));
  const int32_t s = ++f->top;
  if constexpr (K != kBoundsOnly) {
    f->val[s] = v;
    set_kind(f, s, 0);
    f->fault[s] = K == kValues && !f->interval && infinite_fault && std::fabs(v) >= kBig;
  }
  if constexpr (K == kStructure) f->lin[s] = f->quad[s] = -1;
  if constexpr (K == kDerivative) f->der[s] = 0.0;
  if constexpr (K == kTape) f->quad[s] = kTapeConstant;
  if constexpr (K == kSecondOrder) devhescal_push(f->code, s, -1);
  if (f->interval) f->lo[s] = f->up[s] = v;
  return 0;
}

// The operand word after the opcode at *pc (2067 when the range ends before it).
int operand_word(const Frame *f, int32_t *pc, int32_t *word) {
  if (++*pc >= f->end) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  *word = f->words[*pc];
  return 0;
}

// Numbers are pushed on every pass of most rows: an entry of the number table is read in place,
// the named constants through the table's reader.
template <int K>
[[gnu::always_inline]] inline int push_number(Frame *f, int32_t *pc) {
  int32_t c = 0;
  ZK_CALL(operand_word(f, pc, &c));
  const NumberTable &numbers = f->code->numbers;
  if (c >= 0 && c < numbers.count) return push_constant<K>(f, numbers.values[c], false);
  bool ok = false;
  const double v = loadnlp_number_value(f->code, c, &ok);
  if (!ok) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  return push_constant<K>(f, v, c == kNumInfinity);
}

// Pushes of variables and the products, sums and differences of their values make up most of
// a row's steps: they are inlined into the passes' loops.
template <int K>
[[gnu::always_inline]] inline int push_variable(Frame *f, int32_t *pc) {
  int32_t v = 0;
  ZK_CALL(operand_word(f, pc, &v));
  if (v < 0 || v >= f->num_vars) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  ZK_CALL(grow_for_push<K>(f));
  const int32_t s = ++f->top;
  if constexpr (K == kStructure) {
    int32_t node = -1;
    ZK_CALL(executenlp_new_term(f->pool, &node));
    f->pool->var[node] = v;
    f->pool->coef[node] = 1.0;
    f->pool->inner[node] = 0;
    f->val[s] = 0.0;
    f->lin[s] = node;
    f->quad[s] = -1;
  } else if constexpr (K != kBoundsOnly) {
    f->val[s] = f->point[v];
  }
  if constexpr (K != kBoundsOnly) {
    f->fault[s] = 0;
    set_kind(f, s, 0);
  }
  if constexpr (K == kDerivative) f->der[s] = v == f->extra ? 1.0 : 0.0;
  if constexpr (K == kTape) f->quad[s] = v;
  if constexpr (K == kSecondOrder) devhescal_push(f->code, s, f->position[v]);
  if (f->interval) {
    f->lo[s] = f->lower[v];
    f->up[s] = f->upper[v];
  }
  return 0;
}

template <int K>
int push_string(Frame *f, int32_t *pc) {
  const StringTable &strings = f->code->strings;
  if (!strings.values) return ZKERR_STRINGS_NOT_LOADED;
  int32_t s = 0;
  ZK_CALL(operand_word(f, pc, &s));
  if (s < 0 || s >= strings.count) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  ZK_CALL(push_constant<K>(f, strings.values[s], false));
  if constexpr (K != kBoundsOnly) set_kind(f, f->top, 1);
  return 0;
}

// The structure pass records where each stochastic parameter is pushed and pushes its stored
// value; every other pass pushes 0.
int stoc_param_value(Frame *f, int32_t p, int32_t position, double *value) {
  StocParamRefTable **table = &f->code->stoc_refs;
  int32_t entry = -1;
  if (*table)
    for (int32_t i = 0; i < (*table)->count; ++i)
      if ((*table)->entries[i].param == p) entry = i;
  if (entry < 0) {
    ZK_CALL(loadnlp_reserve_stoc_refs(table, f->program, -1));
    entry = (*table)->count++;
    StocParamRef &e = (*table)->entries[entry];
    e.param = p;
    e.stage = -1;
    e.value = 0.0;
  }
  ZK_CALL(loadnlp_reserve_stoc_refs(table, f->program, entry));
  StocParamRef &e = (*table)->entries[entry];
  e.positions[f->program][e.pos_count[f->program]++] = position;
  *value = e.value;
  return 0;
}

template <int K>
int push_stoc_param(Frame *f, int32_t *pc) {
  int32_t p = 0;
  ZK_CALL(operand_word(f, pc, &p));
  double v = 0.0;
  if constexpr (K == kStructure) ZK_CALL(stoc_param_value(f, p, *pc, &v));
  return push_constant<K>(f, v, false);
}

// The structure pass drops every quadratic chain at the first operation that is not quadratic.
void drop_quadratic(Frame *f) {
  if (f->quadchk && f->quadratic_ok) executenlp_release_slot_chains(f->quad, f->top, f->pool);
  f->quadratic_ok = 0;
}

// Applies a numeric result to slot a (b = -1 for one operand).
template <int K>
[[gnu::always_inline]] inline void store_numeric(Frame *f, int32_t op, int32_t a, int32_t b,
                                                 double r, double pa, double pb, Fault rule) {
  f->val[a] = r;
  if (b < 0) {
    if (rule == Fault::kSetOne) f->fault[a] = 1;
    if (rule == Fault::kAdd) f->fault[a] += 1;
    if constexpr (K == kDerivative) {
      const double d = pa * f->der[a];
      if (op == EP_EXP && std::fabs(d) > kDmax) f->fault[a] = 1;
      f->der[a] = d;
    }
    return;
  }
  if constexpr (K == kDerivative) f->der[a] = pa * f->der[a] + pb * f->der[b];
  if (rule == Fault::kKeepFirst) return;
  // A product with an exact zero factor is 0 whatever the other factor holds.
  if (op == EP_MULTIPLY && (pa == 0.0 || pb == 0.0)) {
    f->fault[a] = 0;
    set_kind(f, a, 0);
    return;
  }
  f->fault[a] = rule == Fault::kSetOne ? 1 : f->fault[a] + f->fault[b] + (rule == Fault::kAdd);
  combine_into(f, a, b, op);
}

// Appends the tape entry of the operand in `slot` with its partial; the operands of a record
// need not be adjacent on the stack.
int tape_put(Frame *f, int32_t slot, double partial) {
  ++f->tape_pos;
  ZK_CALL(devhescal_tape_put_double(&f->code->deriv_stack, f->tape_pos, partial));
  return devhescal_tape_put_int(&f->code->linear_head, f->tape_pos, f->quad[slot]);
}

// Closes the record of `count` operands whose result goes to `result`.
int tape_close(Frame *f, int32_t result, int32_t count) {
  ++f->tape_pos;
  ZK_CALL(devhescal_tape_put_double(&f->code->deriv_stack, f->tape_pos, 0.0));
  ZK_CALL(devhescal_tape_put_int(&f->code->linear_head, f->tape_pos, count));
  f->quad[result] = kTapeComputed;
  f->bind();
  return 0;
}

// Points where a one-operand function's value is a substitute (a logarithm at 0) or its slope
// is infinite: the second-order record carries no derivatives there.
bool at_singular_point(int32_t op, double x) {
  switch (op) {
    case EP_LOG:
    case EP_LN:
    case EP_LOGX:
    case EP_LNX:
      return x == 0.0;
    case EP_ACOSH:
      return x == 1.0;
    case EP_ATANH:
      return std::fabs(x) == 1.0;
    case EP_NORMSINV:
      return std::min(x, 1 - x) <= 1e-18;
    default:
      return false;
  }
}

bool binary_distribution_partials_at(const double *x, double *partials, void *data) {
  double r = 0;
  int stop = 0;
  const Fault fault = distribution(*static_cast<const int32_t *>(data), x[0], x[1], &r,
                                   &partials[0], &partials[1], &stop);
  return fault == Fault::kNone && stop == 0;
}

// Second and third partials of a distribution operator from differences of its exact first
// partials; all 0 where a step leaves the operator's domain.
void kernel_higher_partials(int32_t op, double a, double b, BinaryPartials *p) {
  const double x[2] = {a, b}, g[2] = {p->a, p->b};
  double h[4] = {}, t[8] = {};
  int32_t opcode = op;
  if (!curvature_from_partials(2, x, g, true, binary_distribution_partials_at, &opcode, h, t))
    return;
  p->aa = h[0];
  p->ab = h[1];
  p->bb = h[3];
  p->aaa = t[0];
  p->aab = t[1];
  p->abb = t[3];
  p->bbb = t[7];
}

// The second-order rule of a two-operand function of which one operand may be a constant: in
// the other operand alone it is a one-operand function (x^3, x / c), linear when its second and
// third partials by that operand vanish (c x), and the cross terms are never formed.
void constant_operand_step(NlpCode *c, int32_t a, int32_t b, const BinaryPartials &p) {
  const bool a_constant = devhescal_marker(c, a) == kMarkerConstant;
  const bool b_constant = devhescal_marker(c, b) == kMarkerConstant;
  const int32_t slots[2] = {a, b};
  const double w[2] = {p.a, p.b};
  if (b_constant && p.aa == 0.0 && p.aaa == 0.0)
    devhescal_linear(c, 2, slots, w);
  else if (b_constant)
    devhescal_unary(c, a, p.a, p.aa, p.aaa);
  else if (a_constant && p.bb == 0.0 && p.bbb == 0.0)
    devhescal_linear(c, 2, slots, w);
  else
    devhescal_binary(c, a, b, p);
}

// The tape and second-order passes of a one-operand (b = -1) or two-operand operator over the
// operand values x and y with result r, partials pa and pb and fault rule `rule`. A domain fault
// leaves the result's derivatives 0; so does a logarithm at 0, whose value is a substitute.
template <int K>
int derivative_step(Frame *f, int32_t op, int32_t a, int32_t b, double x, double y, double r,
                    double pa, double pb, Fault rule) {
  if constexpr (K == kTape)
    return devhescal_tape_record(f->code, b < 0 ? 1 : 2, a, &f->tape_pos, pa, pb);
  if constexpr (K == kSecondOrder) {
    NlpCode *c = f->code;
    if (rule != Fault::kNone || at_singular_point(op, x)) {
      devhescal_reset_slot(c, a);
    } else if (b < 0) {
      double d2 = 0, d3 = 0;
      if (devhescal_unary_partials(op, x, r, &d2, &d3) == UnaryRule::kChain)
        devhescal_unary(c, a, pa, d2, d3);
    } else if (devhescal_is_linear_op(op)) {
      const int32_t slots[2] = {a, b};
      const double w[2] = {pa, pb};
      devhescal_linear(c, 2, slots, w);
    } else {
      BinaryPartials p;
      p.a = pa;
      p.b = pb;
      if (has_kernel_partials(op))
        kernel_higher_partials(op, x, y, &p);
      else if (op == EP_POWER && devhescal_marker(c, b) == kMarkerConstant)
        devhescal_power_base_partials(x, y, &p);
      else
        devhescal_binary_partials(op, x, y, &p);
      constant_operand_step(c, a, b, p);
    }
  }
  return 0;
}

// The result of an operator over variable-dependent operands that is not affine in them.
int make_nonlinear(Frame *f, int32_t op, int32_t a, int32_t b) {
  f->nonlinear_seen = f->op_nonlinear = 1;
  if (b >= 0)
    ZK_CALL(executenlp_merge_terms(&f->op_nonlinear, &f->lin[b], &f->lin[a], &f->lin[a], f->pool));
  else
    executenlp_mark_nonlinear(kStructure, &f->nonlinear_seen, f->lin[a], f->pool);
  drop_quadratic(f);
  executenlp_note_opcode(f->model, op);
  f->val[a] = 0.0;
  if (b >= 0) {
    f->fault[a] += f->fault[b];
    combine_into(f, a, b, op);
  }
  return 0;
}

bool has_nonlinear_term(const DerivTermPool *pool, int32_t head) {
  for (int32_t n = head; n >= 0; n = pool->next[n])
    if (pool->inner[n]) return true;
  return false;
}

void scale_linear(DerivTermPool *pool, int32_t head, double factor, bool all) {
  for (int32_t n = head; n >= 0; n = pool->next[n])
    if (all || pool->inner[n] == 0) pool->coef[n] *= factor;
}

bool may_stay_quadratic(const Frame *f) {
  return f->quadchk && (f->nonlinear_seen == 0 || f->quadratic_ok);
}

int structure_sum(Frame *f, int32_t a, int32_t b, int32_t op) {
  if (op == EP_MINUS) {
    f->val[b] = -f->val[b];
    scale_linear(f->pool, f->lin[b], -1.0, true);
    if (f->quad[b] >= 0) executenlp_scale_quad_chain(-1.0, f->quad[b], f->pool);
  }
  if (may_stay_quadratic(f))
    ZK_CALL(executenlp_add_quad_chains(kStructure, f->nonlinear_seen, f->quadratic_ok, &f->quad[a],
                                       &f->quad[b], f->lin[a], f->lin[b], f->val[a], f->val[b],
                                       f->pool));
  const int32_t linear = 0;
  ZK_CALL(executenlp_merge_terms(&linear, &f->lin[b], &f->lin[a], &f->lin[a], f->pool));
  f->val[a] += f->val[b];
  f->fault[a] += f->fault[b];
  combine_into(f, a, b, op);
  return 0;
}

// A product with a zero constant factor is the constant 0; the row stays linear when nothing
// below still makes it quadratic or nonlinear.
void structure_zero_product(Frame *f, int32_t a, int32_t b) {
  executenlp_release_chain(f->lin[a], f->pool);
  executenlp_release_chain(f->lin[b], f->pool);
  f->lin[a] = -1;
  f->val[a] = 0.0;
  f->fault[a] = 0;
  set_kind(f, a, 0);
  f->op_nonlinear = 0;
  if (!f->quadchk) return;
  executenlp_release_quad_chain(&f->quad[a], f->pool);
  executenlp_release_quad_chain(&f->quad[b], f->pool);
  for (int32_t s = 0; s < a; ++s)
    if (f->quad[s] >= 0 || has_nonlinear_term(f->pool, f->lin[s])) return;
  f->quadratic_ok = f->nonlinear_seen = 0;
}

int structure_multiply(Frame *f, int32_t a, int32_t b) {
  const bool ca = f->lin[a] < 0, cb = f->lin[b] < 0;
  if ((ca && f->val[a] == 0.0) || (cb && f->val[b] == 0.0)) {
    structure_zero_product(f, a, b);
    return 0;
  }
  if (ca || cb) {
    const int32_t var_slot = ca ? b : a, const_slot = ca ? a : b;
    const double k = f->val[const_slot];
    scale_linear(f->pool, f->lin[var_slot], k, false);
    executenlp_release_quad_chain(&f->quad[const_slot], f->pool);
    if (f->quadratic_ok && f->quad[var_slot] >= 0)
      executenlp_scale_quad_chain(k, f->quad[var_slot], f->pool);
    f->lin[a] = f->lin[var_slot];
    f->quad[a] = f->quad[var_slot];
    f->val[a] *= f->val[b];
    f->fault[a] += f->fault[b];
    combine_into(f, a, b, EP_MULTIPLY);
    return 0;
  }
  if (may_stay_quadratic(f) && f->quad[a] < 0 && f->quad[b] < 0) {
    executenlp_note_opcode(f->model, EP_MULTIPLY);
    ZK_CALL(executenlp_multiply_linear(f->lin[a], f->lin[b], f->val[a], f->val[b], &f->quad[a],
                                       f->pool));
    f->quadratic_ok = 1;
    f->nonlinear_seen = f->op_nonlinear = 1;
    ZK_CALL(executenlp_merge_terms(&f->op_nonlinear, &f->lin[b], &f->lin[a], &f->lin[a], f->pool));
    f->val[a] = 0.0;
    f->fault[a] += f->fault[b];
    combine_into(f, a, b, EP_MULTIPLY);
    return 0;
  }
  return make_nonlinear(f, EP_MULTIPLY, a, b);
}

int structure_divide(Frame *f, int32_t a, int32_t b) {
  if (f->lin[b] >= 0) return make_nonlinear(f, EP_DIVIDE, a, b);
  const double d = f->val[b];
  const bool zero = std::fabs(d) < kEps;
  auto quotient = [&](double c) { return zero ? ((c < 0) != (d < 0) ? -kBig : kBig) : c / d; };
  if (f->quadratic_ok && f->quad[a] >= 0) {
    if (zero) return 11;
    executenlp_scale_quad_chain(1 / d, f->quad[a], f->pool);
  }
  if (zero) f->fault[a] += 1;
  if (f->lin[a] >= 0) {
    for (int32_t n = f->lin[a]; n >= 0; n = f->pool->next[n])
      if (f->pool->inner[n] < 1) f->pool->coef[n] = quotient(f->pool->coef[n]);
    f->val[a] = quotient(f->val[a]);
  } else if (f->val[a] == 0.0) {
    f->fault[a] = 0;
    set_kind(f, a, 0);
  } else {
    f->val[a] = std::fabs(f->val[a]) < kEps && zero ? kBig : quotient(f->val[a]);
  }
  return 0;
}

// The square of the affine expression in slot a (by EP_POWER with exponent 2 or EP_SQR) keeps
// the row quadratic while nothing before it was nonlinear otherwise.
bool may_square(const Frame *f, int32_t a) {
  return f->lin[a] >= 0 && f->quad[a] < 0 && (f->nonlinear_seen == 0 || f->quadratic_ok);
}

int structure_square(Frame *f, int32_t op, int32_t a) {
  executenlp_note_opcode(f->model, op);
  if (f->quadchk) {
    ZK_CALL(executenlp_multiply_linear(f->lin[a], f->lin[a], f->val[a], f->val[a], &f->quad[a],
                                       f->pool));
    f->quadratic_ok = 1;
  }
  f->nonlinear_seen = f->op_nonlinear = 1;
  for (int32_t n = f->lin[a]; n >= 0; n = f->pool->next[n]) f->pool->inner[n] = 1;
  f->val[a] = 0.0;
  return 0;
}

int structure_power(Frame *f, int32_t a, int32_t b) {
  if (f->lin[b] < 0 && f->val[b] == 1.0) return 0;
  if (f->lin[b] < 0 && f->val[b] == 2.0 && may_square(f, a)) {
    ZK_CALL(structure_square(f, EP_POWER, a));
    f->fault[a] += f->fault[b];
    combine_into(f, a, b, EP_POWER);
    return 0;
  }
  return make_nonlinear(f, EP_POWER, a, b);
}

// Structure pass of a two-operand opcode with at least one variable-dependent operand.
int structure_binary(Frame *f, int32_t op, int32_t a, int32_t b) {
  switch (op) {
    case EP_PLUS:
    case EP_MINUS:
      return structure_sum(f, a, b, op);
    case EP_MULTIPLY:
      return structure_multiply(f, a, b);
    case EP_DIVIDE:
      return structure_divide(f, a, b);
    case EP_POWER:
      return structure_power(f, a, b);
    default:
      return make_nonlinear(f, op, a, b);
  }
}

// Structure pass of a one-operand opcode over a variable-dependent operand.
int structure_unary(Frame *f, int32_t op, int32_t a) {
  switch (op) {
    case EP_POSATE:
      return 0;
    case EP_NEGATE:
    case EP_PERCENT: {
      const double k = op == EP_NEGATE ? -1.0 : 0.01;
      f->val[a] *= k;
      scale_linear(f->pool, f->lin[a], k, op == EP_PERCENT);
      if (f->quad[a] >= 0 && (f->nonlinear_seen != 1 || f->quadratic_ok))
        executenlp_scale_quad_chain(k, f->quad[a], f->pool);
      return 0;
    }
    case EP_SQR:
      if (may_square(f, a)) return structure_square(f, op, a);
      [[fallthrough]];
    default:
      executenlp_mark_nonlinear(kStructure, &f->nonlinear_seen, f->lin[a], f->pool);
      drop_quadratic(f);
      executenlp_note_opcode(f->model, op);
      f->val[a] = 0.0;
      if (op == EP_NOT) f->fault[a] = 0;
      return 0;
  }
}

template <int K>
int apply_unary(Frame *f, int32_t op) {
  if (f->top < 0) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t a = f->top;
  if constexpr (K == kStructure) {
    if (f->lin[a] >= 0) return structure_unary(f, op, a);
  }
  if constexpr (K != kBoundsOnly) {
    double r = 0, pa = 0;
    int stop = 0;
    const Fault rule = numeric_unary(op, f->val[a], &r, &pa, &stop);
    if (stop) return stop;
    if (K == kStructure && op == EP_EXP && rule != Fault::kNone) return 11;
    ZK_CALL(derivative_step<K>(f, op, a, -1, f->val[a], 0.0, r, pa, 0.0, rule));
    store_numeric<K>(f, op, a, -1, r, pa, 0.0, rule);
  }
  if (f->interval) {
    const double operand_up = f->up[a];
    executenlp_ival_unary(op, &f->lo[a], &f->up[a]);
    executenlp_ival_saturate(op, f->opt_mode, operand_up, 0.0, 0.0, &f->lo[a], &f->up[a]);
  }
  return 0;
}

// Bound tightening of mode -3: an auxiliary variable of the global optimizer's relaxation raised
// to the power 1 (EP_PUSH_VAR v, EP_PUSH_NUM 1, EP_POWER) gets its result's bounds from a relaxed
// sub-solve when they are wider than ZK_DPARAM_GOP_WIDTOL; the sub-solve runs without convex
// relaxation.
void tighten_power_bounds(Frame *f, int32_t a, int32_t b) {
  const InstructionList *constraints = f->code->lists[1];
  const VarBoundsSubsolve subsolve = executenlp_bounds_subsolve();
  if (!subsolve || !constraints || constraints->relax_first_aux == -1 ||
      constraints->relax_count == -1)
    return;
  if (f->lo[b] != 1.0 || f->up[b] != 1.0 || f->pc - 4 < f->begin) return;
  const int32_t *w = f->words + f->pc - 4;
  if (w[0] != EP_PUSH_VAR || w[2] != EP_PUSH_NUM || w[3] != kNumOne ||
      w[1] < constraints->relax_first_aux)
    return;
  NlpParamBlock *nlp = f->model->nlp_params;
  if (std::fabs(gopbbman_reldiff(2, f->up[a], f->lo[a], nlp->gop_flttol)) <= nlp->gop_widtol)
    return;
  const int32_t convexrelax = nlp->nlp_convexrelax;
  nlp->nlp_convexrelax = 0;
  double lower = f->lo[a], upper = f->up[a];
  if (subsolve(f->model, w[1], &lower, &upper) == 0) {
    f->lo[a] = lower;
    f->up[a] = upper;
  }
  nlp->nlp_convexrelax = convexrelax;
}

// Whether the pass uses a power's partial by its exponent in slot b: not for values alone, nor
// for an exponent that does not depend on the variables (the usual constant).
template <int K>
bool exponent_partial_used(const Frame *f, int32_t b) {
  if constexpr (K == kValues) return false;
  if constexpr (K == kTape) return f->quad[b] != kTapeConstant;
  if constexpr (K == kDerivative) return f->der[b] != 0.0;
  if constexpr (K == kSecondOrder) return devhescal_marker(f->code, b) != kMarkerConstant;
  return true;
}

// A two-operand step on the slots a and b; the result goes to a.
template <int K>
int binary_step(Frame *f, int32_t op, int32_t a, int32_t b) {
  if constexpr (K == kStructure) {
    if (f->lin[a] >= 0 || f->lin[b] >= 0) return structure_binary(f, op, a, b);
    if (op == EP_DIVIDE || op == EP_MULTIPLY) return structure_binary(f, op, a, b);
  }
  if constexpr (K != kBoundsOnly) {
    double r = 0, pa = 0, pb = 0;
    int stop = 0;
    const Fault rule = op == EP_POWER && !exponent_partial_used<K>(f, b)
                           ? numeric_power(f->val[a], f->val[b], &r, &pa, nullptr)
                           : numeric_binary(op, f->val[a], f->val[b], &r, &pa, &pb, &stop);
    if (stop) return stop;
    ZK_CALL(derivative_step<K>(f, op, a, b, f->val[a], f->val[b], r, pa, pb, rule));
    store_numeric<K>(f, op, a, b, r, pa, pb, rule);
  }
  if (f->interval) {
    const double base_up = f->up[a], exp_lo = f->lo[b], exp_up = f->up[b];
    executenlp_ival_binary(op, f->lo[a], f->up[a], f->lo[b], f->up[b], &f->lo[a], &f->up[a]);
    if (op == EP_POWER) {
      if (f->tighten_power) tighten_power_bounds(f, a, b);
      executenlp_ival_saturate(op, f->opt_mode, base_up, exp_lo, exp_up, &f->lo[a], &f->up[a]);
    }
  }
  return 0;
}

template <int K>
int apply_binary(Frame *f, int32_t op) {
  if (f->top < 1) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t b = f->top--, a = f->top;
  return binary_step<K>(f, op, a, b);
}

// The sum of the n top slots, joined from the top down, times `scale` (1/n for the average).
template <int K>
int sum_top(Frame *f, int32_t n, double scale) {
  const int32_t base = f->top - n + 1;
  if constexpr (K != kBoundsOnly) {
    double total = f->val[f->top], deriv = 0.0;
    if constexpr (K == kDerivative) deriv = f->der[f->top];
    int32_t faults = f->fault[f->top], kind = kind_of(f, f->top);
    for (int32_t s = f->top; s > base; --s) {
      if constexpr (K == kStructure) {
        if (f->quadchk && (f->quad[s - 1] >= 0 || f->quad[s] >= 0) &&
            (f->nonlinear_seen != 1 || f->quadratic_ok))
          ZK_CALL(executenlp_add_quad_chains(kStructure, f->nonlinear_seen, f->quadratic_ok,
                                             &f->quad[s - 1], &f->quad[s], f->lin[s - 1], f->lin[s],
                                             f->val[s - 1], total, f->pool));
        if (f->lin[s] != -1 || f->lin[s - 1] != -1) {
          const int32_t linear = 0;
          ZK_CALL(
              executenlp_merge_terms(&linear, &f->lin[s], &f->lin[s - 1], &f->lin[s - 1], f->pool));
        }
      }
      total += f->val[s - 1];
      if constexpr (K == kDerivative) deriv += f->der[s - 1];
      faults += f->fault[s - 1];
      kind = combine(kind_of(f, s - 1), kind, EP_SUM);
    }
    f->val[base] = total * scale;
    f->fault[base] = faults;
    set_kind(f, base, kind);
    if constexpr (K == kStructure) {
      if (scale != 1.0) {
        scale_linear(f->pool, f->lin[base], scale, true);
        if (f->quadchk && f->quadratic_ok && f->quad[base] >= 0)
          executenlp_scale_quad_chain(scale, f->quad[base], f->pool);
      }
    }
    if constexpr (K == kDerivative) f->der[base] = deriv * scale;
    if constexpr (K == kTape) {
      for (int32_t s = base; s <= f->top; ++s) ZK_CALL(tape_put(f, s, scale));
      ZK_CALL(tape_close(f, base, n));
    }
    if constexpr (K == kSecondOrder) {
      const double w[2] = {1.0, 1.0};
      for (int32_t i = 1; i < n; ++i) {
        const int32_t slots[2] = {base, base + i};
        devhescal_linear(f->code, 2, slots, w);
      }
      if (scale != 1.0) devhescal_unary(f->code, base, scale, 0.0, 0.0);
    }
  }
  if (f->interval)
    (scale == 1.0 ? opeval_ival_sum : opeval_ival_avg)(f->lo + base, f->up + base, n, &f->lo[base],
                                                       &f->up[base]);
  f->top = base;
  return 0;
}

// The inline count of an n-ary opcode over n stack operands (2067 when missing, below 1 or
// beyond the stack).
int operand_count(Frame *f, int32_t *pc, int32_t *n) {
  ZK_CALL(operand_word(f, pc, n));
  return *n < 1 || f->top < *n - 1 ? ZKERR_INSTRUCT_SYNTAX_ERROR : 0;
}

// EP_SUM and EP_AVG.
template <int K>
int apply_sum(Frame *f, int32_t *pc, bool average) {
  int32_t n = 0;
  ZK_CALL(operand_count(f, pc, &n));
  return sum_top<K>(f, n, average ? 1.0 / n : 1.0);
}

// The fault counts and operand kinds of slots base..top combined into base.
void combine_operands(Frame *f, int32_t op, int32_t base) {
  for (int32_t s = base + 1; s <= f->top; ++s) {
    f->fault[base] += f->fault[s];
    combine_into(f, base, s, op);
  }
}

bool any_variable(const Frame *f, int32_t base) {
  for (int32_t s = base; s <= f->top; ++s)
    if (f->lin[s] >= 0) return true;
  return false;
}

// The structure pass of an operator that is not affine in its n operands: their chains merge,
// marked nonlinear, into the first slot, whose value becomes 0.
int structure_top_merge(Frame *f, int32_t op, int32_t base) {
  drop_quadratic(f);
  f->nonlinear_seen = f->op_nonlinear = 1;
  executenlp_note_opcode(f->model, op);
  combine_operands(f, op, base);
  const int32_t n = f->top - base + 1;
  if (n == 1)
    executenlp_mark_nonlinear(kStructure, &f->nonlinear_seen, f->lin[base], f->pool);
  else
    ZK_CALL(executenlp_merge_top_chains(f->code->vars.count, n, &f->top, &f->op_nonlinear, f->lin,
                                        f->val, f->pool));
  f->top = base;
  f->val[base] = 0.0;
  return 0;
}

// The second-order record of slot `base` becomes the sum over i of weight(i) times the record
// of slot base + i (i = 0..n-1), taken in groups that the combination rule accepts.
template <typename Weight>
void second_order_combination(Frame *f, int32_t base, int32_t n, Weight weight) {
  int32_t slots[kMaxCombination];
  double w[kMaxCombination];
  slots[0] = base;
  w[0] = weight(0);
  if (n == 1) devhescal_unary(f->code, base, w[0], 0.0, 0.0);
  for (int32_t i = 1; i < n;) {
    int32_t used = 1;
    for (; i < n && used < kMaxCombination; ++i, ++used) {
      slots[used] = base + i;
      w[used] = weight(i);
    }
    devhescal_linear(f->code, used, slots, w);
    w[0] = 1.0;
  }
}

// EP_MIN and EP_MAX: the first operand holding the extreme, scanned against 1e99 (-1e99).
template <int K>
int apply_extreme(Frame *f, int32_t op, int32_t *pc) {
  int32_t n = 0;
  ZK_CALL(operand_count(f, pc, &n));
  const int32_t base = f->top - n + 1;
  if (n == 1) return 0;
  if constexpr (K == kStructure) {
    if (any_variable(f, base)) return structure_top_merge(f, op, base);
  }
  if constexpr (K != kBoundsOnly) {
    const double sign = op == EP_MIN ? 1.0 : -1.0;
    double best = 1e99;
    int32_t chosen = -1;
    for (int32_t s = base; s <= f->top; ++s)
      if (sign * f->val[s] < best) {
        best = sign * f->val[s];
        chosen = s;
      }
    combine_operands(f, op, base);
    if constexpr (K == kDerivative) f->der[base] = chosen >= 0 ? f->der[chosen] : 0.0;
    if constexpr (K == kTape) {
      for (int32_t s = base; s <= f->top; ++s) ZK_CALL(tape_put(f, s, s == chosen ? 1.0 : 0.0));
      ZK_CALL(tape_close(f, base, n));
    }
    if constexpr (K == kSecondOrder) {
      if (chosen < 0) {
        devhescal_reset_slot(f->code, base);
      } else if (chosen != base) {
        const int32_t slots[2] = {base, chosen};
        const double w[2] = {0.0, 1.0};
        devhescal_linear(f->code, 2, slots, w);
      }
    }
    f->val[base] = sign * best;
  }
  if (f->interval) {
    // The value never passes the scan's start, 1e99 (-1e99): neither do its bounds.
    (op == EP_MIN ? opeval_ival_min : opeval_ival_max)(f->lo + base, f->up + base, n, &f->lo[base],
                                                       &f->up[base]);
    const auto cap = [op](double x) {
      return op == EP_MIN ? std::min(x, 1e99) : std::max(x, -1e99);
    };
    f->lo[base] = cap(f->lo[base]);
    f->up[base] = cap(f->up[base]);
  }
  f->top = base;
  return 0;
}

// The partials of c (1 + r)^-t in (c, r) for the second-order pass.
BinaryPartials discounted_flow(double c, double r, int32_t t) {
  const double g = 1 + r, d = std::pow(g, -t), d1 = d / g, d2 = d1 / g, d3 = d2 / g;
  BinaryPartials p;
  p.a = d;
  p.b = -t * c * d1;
  p.ab = -t * d1;
  p.bb = t * (t + 1.0) * c * d2;
  p.abb = t * (t + 1.0) * d2;
  p.bbb = -t * (t + 1.0) * (t + 2.0) * c * d3;
  return p;
}

// EP_NPV: the rate r, then the flows c1..cm discounted by (1 + r)^-t.
template <int K>
int apply_npv(Frame *f, int32_t *pc) {
  int32_t n = 0;
  ZK_CALL(operand_count(f, pc, &n));
  const int32_t base = f->top - n + 1;
  if constexpr (K == kStructure) {
    if (f->lin[base] >= 0) return structure_top_merge(f, EP_NPV, base);
  }
  if constexpr (K != kBoundsOnly) {
    const double r = f->val[base], g = 1 + r;
    double value = 0.0, rate_partial = 0.0, deriv = 0.0;
    for (int32_t t = 1; t < n; ++t) {
      const int32_t s = base + t;
      const double d = std::pow(g, -t), c = f->val[s];
      value += d * c;
      rate_partial -= t * c * d / g;
      if constexpr (K == kDerivative) deriv += d * f->der[s];
      if constexpr (K == kStructure) {
        if (f->lin[s] >= 0) {
          // A flow's quadratic part would need the discount on its chain: the row is taken
          // as not quadratic instead.
          if (f->quad[s] >= 0) drop_quadratic(f);
          scale_linear(f->pool, f->lin[s], d, true);
          const int32_t linear = 0;
          ZK_CALL(
              executenlp_merge_terms(&linear, &f->lin[s], &f->lin[base], &f->lin[base], f->pool));
        }
      }
      if constexpr (K == kSecondOrder) devhescal_binary(f->code, s, base, discounted_flow(c, r, t));
    }
    if constexpr (K == kDerivative) f->der[base] = deriv + rate_partial * f->der[base];
    if constexpr (K == kTape) {
      ZK_CALL(tape_put(f, base, rate_partial));
      for (int32_t t = 1; t < n; ++t) ZK_CALL(tape_put(f, base + t, std::pow(g, -t)));
      ZK_CALL(tape_close(f, base, n));
    }
    if constexpr (K == kSecondOrder)
      second_order_combination(f, base, n, [](int32_t i) { return i == 0 ? 0.0 : 1.0; });
    combine_operands(f, EP_NPV, base);
    f->val[base] = value;
  }
  if (f->interval) {
    f->lo[base] = -kBig;
    f->up[base] = kBig;
  }
  f->top = base;
  return 0;
}

// EP_VAND, EP_VOR and EP_VMULT: the two-operand operator n - 1 times from the top.
template <int K>
int apply_chain(Frame *f, int32_t op, int32_t *pc) {
  int32_t n = 0;
  ZK_CALL(operand_count(f, pc, &n));
  for (int32_t i = 1; i < n; ++i) ZK_CALL(apply_binary<K>(f, op));
  return 0;
}

// EP_VPUSH_NUM, EP_VPUSH_VAR and EP_VPUSH_STR: a count, then one push per word.
template <int K>
int apply_vector_push(Frame *f, int32_t op, int32_t *pc) {
  int32_t n = 0;
  ZK_CALL(operand_word(f, pc, &n));
  if (n < 1) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  if (op == EP_VPUSH_STR && !f->code->strings.values) return ZKERR_STRINGS_NOT_LOADED;
  for (int32_t i = 0; i < n; ++i) {
    if (op == EP_VPUSH_NUM) ZK_CALL(push_number<K>(f, pc));
    if (op == EP_VPUSH_STR) ZK_CALL(push_string<K>(f, pc));
    if (op == EP_VPUSH_VAR) {
      if (*pc + 1 < f->end && f->words[*pc + 1] == kVectorZero) {
        ++*pc;
        ZK_CALL(push_constant<K>(f, 0.0, false));
      } else {
        ZK_CALL(push_variable<K>(f, pc));
      }
    }
  }
  return 0;
}

// EP_SUMPROD: k vectors of m values; the products of their i-th values, summed.
template <int K>
int apply_sumprod(Frame *f, int32_t *pc) {
  int32_t m = 0, k = 0;
  ZK_CALL(operand_word(f, pc, &m));
  ZK_CALL(operand_word(f, pc, &k));
  if (m < 1 || k < 1 || f->top < static_cast<int64_t>(m) * k - 1)
    return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t base = f->top - m * k + 1;
  if constexpr (K == kTape) {
    // The tape sweep reads computed operands in stack order: one record over all m k operands.
    double total = 0.0;
    for (int32_t i = 0; i < m; ++i) {
      double product = 1.0;
      for (int32_t j = 0; j < k; ++j) product *= f->val[base + i + j * m];
      total += product;
    }
    for (int32_t s = base; s <= f->top; ++s) {
      const int32_t i = (s - base) % m;
      double others = 1.0;
      for (int32_t t = base + i; t <= f->top; t += m)
        if (t != s) others *= f->val[t];
      ZK_CALL(tape_put(f, s, others));
    }
    ZK_CALL(tape_close(f, base, m * k));
    combine_operands(f, EP_MULTIPLY, base);
    f->val[base] = total;
    if (f->interval) {
      for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 1; j < k; ++j) {
          const int32_t a = base + i, b = base + i + j * m;
          opeval_ival_mult(f->lo[a], f->up[a], f->lo[b], f->up[b], &f->lo[a], &f->up[a]);
        }
      opeval_ival_sum(f->lo + base, f->up + base, m, &f->lo[base], &f->up[base]);
    }
    f->top = base;
    return 0;
  }
  for (int32_t i = 0; i < m; ++i)
    for (int32_t j = 1; j < k; ++j)
      ZK_CALL(binary_step<K>(f, EP_MULTIPLY, base + i, base + i + j * m));
  f->top = base + m - 1;
  return sum_top<K>(f, m, 1.0);
}

// The n-ary derivative steps of a selection over the slots base..top: the result is the sum of
// weight(s) times slot s, the weights being fixed by the operand values (the selection itself
// is piecewise constant, its derivative 0 wherever it is defined).
template <int K, typename Weight>
int selection_derivatives(Frame *f, int32_t base, Weight weight) {
  const int32_t n = f->top - base + 1;
  if constexpr (K == kDerivative) {
    double d = 0.0;
    for (int32_t s = base; s <= f->top; ++s) d += weight(s) * f->der[s];
    f->der[base] = d;
  }
  if constexpr (K == kTape) {
    for (int32_t s = base; s <= f->top; ++s) ZK_CALL(tape_put(f, s, weight(s)));
    ZK_CALL(tape_close(f, base, n));
  }
  if constexpr (K == kSecondOrder)
    second_order_combination(f, base, n, [&](int32_t i) { return weight(base + i); });
  return 0;
}

// Value and partials of a distribution opcode of three or four operands x; true for a fault
// (value 1e30), *stop set for a code that ends the run.
bool distribution_partials(int32_t op, const double *x, double *r, double *partials, int *stop) {
  const double unit[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  double value = 0.0;
  int code = 0;
  switch (op) {
    case EP_NORMCDF:
    case EP_NORMPDF: {
      const double sd = x[2], z = (x[0] - x[1]) / sd;
      double cdf = 0, phi = 0;
      opeval_normal(z, &cdf, &phi, nullptr);
      if (op == EP_NORMCDF) {
        *r = cdf;
        partials[0] = phi / sd;
        partials[1] = -phi / sd;
        partials[2] = -z * phi / sd;
      } else {
        const double c = std::clamp(z, -8.0, 8.0), sd2 = sd * sd;
        *r = phi / sd;
        partials[0] = -c * phi / sd2;
        partials[1] = c * phi / sd2;
        partials[2] = (c * z * phi - phi) / sd2;
      }
      return false;
    }
    case EP_NORMINV:
      if (x[0] < 0 || x[0] > 1 || x[2] < 0) return true;
      for (int i = 0; i < 3; ++i)
        opeval_norminv(2, x[0], x[1], x[2], unit[i][0], unit[i][1], unit[i][2], r, &partials[i]);
      return false;
    case EP_UNIFINV:
      for (int i = 0; i < 3 && code == 0; ++i)
        code = opeval_unifinv(2, x[0], x[1], x[2], unit[i], &value, &partials[i]);
      break;
    case EP_TRIAINV:
      for (int i = 0; i < 4 && code == 0; ++i)
        code = opeval_triainv(2, x[0], x[1], x[2], x[3], unit[i], &value, &partials[i]);
      break;
    case EP_PBN:
      if (x[0] < 0 || x[1] < 0) {
        *stop = 11;
        return false;
      }
      for (int i = 0; i < 3; ++i) opeval_pbn(2, x[0], x[1], x[2], unit[i], &value, &partials[i]);
      break;
    case EP_PFS:
      if (x[0] < 0 || x[1] < 1 || x[2] < 0) return true;
      for (int i = 0; i < 3; ++i) opeval_pfs(2, x[0], x[1], x[2], unit[i], &value, &partials[i]);
      break;
    case EP_PFD:
      if (x[0] < 1 || x[1] < 1) return true;
      for (int i = 0; i < 3; ++i) opeval_pfd(2, x[0], x[1], x[2], unit[i], &value, &partials[i]);
      break;
    case EP_PHG:
      if (x[0] < 0 || x[1] < 1 || x[2] < 0) {
        *stop = 11;
        return false;
      }
      for (int i = 0; i < 4 && code == 0; ++i)
        code = opeval_phg(2, x[0], x[1], x[2], x[3], unit[i], &value, &partials[i]);
      break;
    default:
      *stop = ZKERR_INTERNAL_ERROR;
      return false;
  }
  if (code && code != 11) *stop = code;
  *r = value;
  return code != 0;
}

// The second-order records of the normal and uniform distribution opcodes, composed from the
// rules of their elementary steps in place over the operand slots. False for the others, whose
// records take their first partials only.
bool distribution_second_order(Frame *f, int32_t op, int32_t base) {
  NlpCode *c = f->code;
  const double x = f->val[base], a = f->val[base + 1], b = f->val[base + 2];
  const int32_t pair[2] = {base, base + 1};
  const double plus[2] = {1.0, 1.0}, minus[2] = {1.0, -1.0};
  auto binary = [&](int32_t op2, int32_t slot_b, double u, double v) {
    BinaryPartials p;
    double r = 0;
    int stop = 0;
    numeric_binary(op2, u, v, &r, &p.a, &p.b, &stop);
    devhescal_binary_partials(op2, u, v, &p);
    devhescal_binary(c, base, slot_b, p);
    return r;
  };
  auto unary = [&](int32_t op1, double u) {
    double r = 0, d1 = 0, d2 = 0, d3 = 0;
    int stop = 0;
    numeric_unary(op1, u, &r, &d1, &stop);
    devhescal_unary_partials(op1, u, r, &d2, &d3);
    devhescal_unary(c, base, d1, d2, d3);
    return r;
  };
  switch (op) {
    case EP_NORMCDF:
    case EP_NORMPDF: {
      devhescal_linear(c, 2, pair, minus);
      const double z = binary(EP_DIVIDE, base + 2, x - a, b);
      if (op == EP_NORMCDF) {
        unary(EP_PSN, z);
      } else {
        binary(EP_DIVIDE, base + 2, unary(EP_NORMDENS, z), b);
      }
      return true;
    }
    case EP_NORMINV:
      binary(EP_MULTIPLY, base + 2, unary(EP_NORMSINV, x), b);
      devhescal_linear(c, 2, pair, plus);
      return true;
    case EP_UNIFINV: {
      const int32_t width[2] = {base + 2, base + 1};
      devhescal_linear(c, 2, width, minus);
      binary(EP_MULTIPLY, base + 2, x, b - a);
      devhescal_linear(c, 2, pair, plus);
      return true;
    }
    default:
      return false;
  }
}

bool distribution_partials_at(const double *x, double *partials, void *data) {
  double r = 0.0;
  int stop = 0;
  const bool fault =
      distribution_partials(*static_cast<const int32_t *>(data), x, &r, partials, &stop);
  return !fault && stop == 0;
}

// The second-order record of an operator of n operand slots from its partials g at the operands
// and its own curvature from `curvature` (false: not measurable there, the partials alone carry
// the operands' derivatives).
template <typename Curvature>
void second_order_with_curvature(Frame *f, int32_t base, int32_t n, const double *g,
                                 Curvature curvature) {
  const bool third = f->code->second_order->order >= 3;
  double hessian[kMaxCurvatureOperands * kMaxCurvatureOperands];
  double third_partials[kMaxCurvatureOperands * kMaxCurvatureOperands * kMaxCurvatureOperands];
  if (n > kMaxCurvatureOperands || !curvature(third, hessian, third_partials)) {
    second_order_combination(f, base, n, [g](int32_t i) { return g[i]; });
    return;
  }
  int32_t slots[kMaxCurvatureOperands];
  for (int32_t i = 0; i < n; ++i) slots[i] = base + i;
  devhescal_nary(f->code, n, slots, g, hessian, third ? third_partials : nullptr);
}

// The distribution opcodes of three operands (EP_NORMCDF, EP_NORMPDF, EP_NORMINV, EP_UNIFINV,
// EP_PBN, EP_PFS, EP_PFD) and of four (EP_TRIAINV, EP_PHG).
template <int K>
int apply_distribution(Frame *f, int32_t op) {
  const int32_t n = op == EP_TRIAINV || op == EP_PHG ? 4 : 3;
  if (f->top < n - 1) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t base = f->top - n + 1;
  if constexpr (K == kStructure) {
    if (any_variable(f, base)) return structure_top_merge(f, op, base);
  }
  if constexpr (K != kBoundsOnly) {
    double r = 0.0, partials[4] = {0, 0, 0, 0};
    int stop = 0;
    const bool fault = distribution_partials(op, f->val + base, &r, partials, &stop);
    if (stop) return stop;
    if (fault) {
      r = kBig;
      std::fill(partials, partials + n, kBig);
    }
    if constexpr (K == kSecondOrder) {
      if (fault) {
        second_order_combination(f, base, n, [](int32_t) { return 0.0; });
      } else if (!distribution_second_order(f, op, base)) {
        // The kernels give first partials only: their own curvature comes from differences.
        int32_t opcode = op;
        second_order_with_curvature(f, base, n, partials, [&](bool third, double *h, double *t) {
          return curvature_from_partials(n, f->val + base, partials, third,
                                         distribution_partials_at, &opcode, h, t);
        });
      }
    } else {
      ZK_CALL(selection_derivatives<K>(f, base, [&](int32_t s) { return partials[s - base]; }));
    }
    combine_operands(f, op, base);
    if (fault) f->fault[base] += 1;
    f->val[base] = r;
  }
  if (f->interval) {
    const double *lo = f->lo + base, *up = f->up + base;
    if (op == EP_NORMPDF) {
      opeval_ival_normpdf(lo[0], up[0], lo[1], up[1], lo[2], up[2], &f->lo[base], &f->up[base]);
    } else if (op == EP_NORMCDF) {
      opeval_ival_normcdf(lo[0], up[0], lo[1], up[1], lo[2], up[2], &f->lo[base], &f->up[base]);
    } else {
      f->lo[base] = -kBig;
      f->up[base] = kBig;
    }
  }
  f->top = base;
  return 0;
}

// EP_MULTINV: p, probabilities q1..qk, values y1..yk; the yi where q1 + ... + qi first reaches p,
// with the slope of the piecewise linear interpolation as derivative in p.
template <int K>
int apply_multinv(Frame *f, int32_t *pc) {
  int32_t n = 0;
  ZK_CALL(operand_count(f, pc, &n));
  if (n < 5 || n % 2 == 0) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t base = f->top - n + 1, k = (n - 1) / 2;
  if constexpr (K == kStructure) {
    if (any_variable(f, base)) return structure_top_merge(f, EP_MULTINV, base);
  }
  if constexpr (K != kBoundsOnly) {
    const double p = f->val[base];
    const double *q = f->val + base + 1, *y = f->val + base + 1 + k;
    double value = kBig, slope = kBig;
    const bool fault = p < 0 || p > 1;
    if (!fault) {
      double sum = 0.0;
      for (int32_t i = 0; i < k; ++i) {
        sum += q[i];
        value = y[i];
        slope = i > 0 ? (y[i] - y[i - 1]) / q[i] : (y[1] - y[0]) / q[1];
        if (sum >= p) break;
      }
    }
    ZK_CALL(selection_derivatives<K>(f, base, [&](int32_t s) { return s == base ? slope : 0.0; }));
    combine_operands(f, EP_MULTINV, base);
    if (fault) f->fault[base] += 1;
    f->val[base] = value;
  }
  if (f->interval) {
    f->lo[base] = -kBig;
    f->up[base] = kBig;
  }
  f->top = base;
  return 0;
}

// Releases the chains of slot s in the structure pass.
void release_slot(Frame *f, int32_t s) {
  executenlp_release_chain(f->lin[s], f->pool);
  executenlp_release_quad_chain(&f->quad[s], f->pool);
  f->lin[s] = -1;
}

// The bounds of EP_SUMIF as its value pass defines it: (ri = c) times si, summed. The range
// slots take the products; their values are used up already.
void sumif_bounds(Frame *f, int32_t base, int32_t m) {
  double *lo = f->lo, *up = f->up;
  for (int32_t j = 1; j <= m; ++j) {
    const int32_t r = base + j, s = base + m + j;
    opeval_ival_equal(lo[r], up[r], lo[base], up[base], &lo[r], &up[r]);
    opeval_ival_mult(lo[r], up[r], lo[s], up[s], &lo[r], &up[r]);
  }
  opeval_ival_sum(lo + base + 1, up + base + 1, m, &lo[base], &up[base]);
}

// The bounds of EP_VLOOKUP as a chain of choices from the last entry to the first, each between
// the entry's result and the choice after it (the default 1e30 beyond the ends).
void vlookup_bounds(Frame *f, int32_t base, int32_t m, int32_t flag) {
  const double *lo = f->lo, *up = f->up;
  auto y_lo = [&](int32_t i) { return i >= 1 && i <= m ? lo[base + m + i] : kBig; };
  auto y_up = [&](int32_t i) { return i >= 1 && i <= m ? up[base + m + i] : kBig; };
  double chosen_lo = kBig, chosen_up = kBig;
  for (int32_t i = m; i >= 1; --i) {
    double c_lo = 0, c_up = 0;
    (flag == 0 ? opeval_ival_equal : opeval_ival_lthan)(lo[base], up[base], lo[base + i],
                                                        up[base + i], &c_lo, &c_up);
    const int32_t then = flag == 0 ? i : i - 1;
    const int32_t other = i == m && flag == 1 ? m : -1;
    const double e_lo = i == m ? y_lo(other) : chosen_lo, e_up = i == m ? y_up(other) : chosen_up;
    opeval_ival_if(c_lo, c_up, y_lo(then), y_up(then), e_lo, e_up, &chosen_lo, &chosen_up);
  }
  f->lo[base] = chosen_lo;
  f->up[base] = chosen_up;
}

// EP_SUMIF: criterion c, range r1..rm, values s1..sm; the sum of the si whose ri equals c.
template <int K>
int apply_sumif(Frame *f, int32_t *pc) {
  int32_t m = 0;
  ZK_CALL(operand_word(f, pc, &m));
  if (m < 1 || f->top < 2 * static_cast<int64_t>(m)) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t base = f->top - 2 * m;
  // Each range slot is done with once compared: it keeps 1 when its value is summed, else 0.
  auto selected = [&](int32_t j) { return f->val[base + j] != 0.0; };
  if constexpr (K == kStructure) {
    bool variable_test = false;
    for (int32_t s = base; s <= base + m; ++s) variable_test = variable_test || f->lin[s] >= 0;
    if (variable_test) return structure_top_merge(f, EP_SUMIF, base);
  }
  if constexpr (K != kBoundsOnly) {
    for (int32_t j = 1; j <= m; ++j) {
      double r = 0, pa = 0, pb = 0;
      int stop = 0;
      numeric_binary(EP_EQUAL, f->val[base + j], f->val[base], &r, &pa, &pb, &stop);
      f->val[base + j] = r;
    }
    int32_t faults = 0, kind = 0;
    double total = 0.0;
    for (int32_t j = 1; j <= m; ++j) {
      const int32_t v = base + m + j;
      if (!selected(j)) {
        if constexpr (K == kStructure) release_slot(f, v);
        continue;
      }
      total += f->val[v];
      faults += f->fault[base] + f->fault[base + j] + f->fault[v];
      kind = combine(kind, kind_of(f, v), EP_MULTIPLY);
    }
    if constexpr (K == kStructure) {
      // The selected values' chains add up as in a sum.
      for (int32_t j = 1; j <= m; ++j) {
        const int32_t v = base + m + j, to = base + j - 1;
        if (!selected(j)) f->val[v] = 0.0;
        f->val[to] = f->val[v];
        f->lin[to] = f->lin[v];
        f->quad[to] = selected(j) ? f->quad[v] : -1;
        f->fault[to] = 0;
        set_kind(f, to, 0);
      }
      f->top = base + m - 1;
      ZK_CALL(sum_top<K>(f, m, 1.0));
    } else {
      ZK_CALL(selection_derivatives<K>(
          f, base, [&](int32_t s) { return s > base + m && selected(s - base - m) ? 1.0 : 0.0; }));
    }
    f->val[base] = total;
    f->fault[base] = faults;
    set_kind(f, base, kind);
  }
  if (f->interval) sumif_bounds(f, base, m);
  f->top = base;
  return 0;
}

// EP_VLOOKUP: key, entries t1..tm, results y1..ym. Match flag 0: the yi of the first ti equal to
// the key; 1 (entries ascending): the y(i-1) before the first ti above the key, ym when none is
// above it; otherwise the default 1e30.
template <int K>
int apply_vlookup(Frame *f, int32_t *pc) {
  int32_t m = 0, flag = 0;
  ZK_CALL(operand_word(f, pc, &m));
  ZK_CALL(operand_word(f, pc, &flag));
  if (m < 1 || (flag != 0 && flag != 1) || f->top < 2 * static_cast<int64_t>(m))
    return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t base = f->top - 2 * m;
  if constexpr (K == kStructure) {
    bool variable_test = false;
    for (int32_t s = base; s <= base + m; ++s) variable_test = variable_test || f->lin[s] >= 0;
    if (variable_test) return structure_top_merge(f, EP_VLOOKUP, base);
  }
  if constexpr (K != kBoundsOnly) {
    // The first entry that matches (flag 0) or lies above the key (flag 1), m + 1 for none.
    int32_t first = m + 1;
    for (int32_t i = 1; i <= m && first > m; ++i) {
      double r = 0, pa = 0, pb = 0;
      int stop = 0;
      numeric_binary(flag == 0 ? EP_EQUAL : EP_LTHAN, f->val[base], f->val[base + i], &r, &pa, &pb,
                     &stop);
      if (r != 0.0) first = i;
    }
    const int32_t result = flag == 0 ? (first <= m ? first : 0) : first - 1;
    const int32_t chosen = result >= 1 ? base + m + result : -1;
    if constexpr (K == kStructure) {
      for (int32_t s = base; s <= f->top; ++s)
        if (s != chosen) release_slot(f, s);
      if (chosen >= 0) {
        f->lin[base] = f->lin[chosen];
        f->quad[base] = f->quad[chosen];
      }
    } else {
      ZK_CALL(
          selection_derivatives<K>(f, base, [&](int32_t s) { return s == chosen ? 1.0 : 0.0; }));
    }
    if (chosen >= 0) {
      f->val[base] = f->val[chosen];
      f->fault[base] = f->fault[chosen];
      set_kind(f, base, kind_of(f, chosen));
    } else {
      f->val[base] = kBig;
      f->fault[base] = K == kValues && !f->interval;
      set_kind(f, base, 0);
    }
  }
  if (f->interval) vlookup_bounds(f, base, m, flag);
  f->top = base;
  return 0;
}

struct UserCall {
  UsercalcRoutine fn;
  SolverModel *model;
  void *data;
  int32_t n;
};

bool user_value_at(const double *x, double *value, void *data) {
  const auto *call = static_cast<const UserCall *>(data);
  double args[kMaxCurvatureOperands];
  std::copy(x, x + call->n, args);
  return call->fn(call->model, call->n, args, call->data, value) == 0;
}

// EP_USER: the model's user function of the n top slots; its derivatives by central differences
// (one-sided where a neighbouring call fails). The structure pass never calls it.
template <int K>
int apply_user(Frame *f, int32_t *pc) {
  const auto fn = reinterpret_cast<UsercalcRoutine>(f->model->usercalc_cb);
  if (!fn) return ZKERR_USER_FUNCTION_MISSING;
  int32_t n = 0;
  ZK_CALL(operand_count(f, pc, &n));
  const int32_t base = f->top - n + 1;
  if constexpr (K == kStructure) {
    if (any_variable(f, base)) {
      ZK_CALL(structure_top_merge(f, EP_USER, base));
    } else {
      combine_operands(f, EP_USER, base);
      f->top = base;
      f->val[base] = 0.0;
    }
    set_kind(f, base, 0);
    return 0;
  }
  if constexpr (K != kBoundsOnly) {
    void *data = f->model->usercalc_cb_data;
    double *args = f->val + base;
    double f0 = 0.0;
    const int rc = fn(f->model, n, args, data, &f0);
    if constexpr (K == kDerivative || K == kTape || K == kSecondOrder) {
      const double h = f->model->nlp_params->nlp_pstep_finitediff;
      double deriv = 0.0;
      for (int32_t i = 0; i < n; ++i) {
        double partial = 0.0;
        if (K != kDerivative || f->der[base + i] != 0.0) {
          const double x = args[i];
          double up = 0.0, down = 0.0;
          args[i] = x + h;
          const int rc_up = fn(f->model, n, args, data, &up);
          args[i] = x - h;
          const int rc_down = fn(f->model, n, args, data, &down);
          args[i] = x;
          if (rc_up == 0 && rc_down == 0)
            partial = (up - down) * 0.5 / h;
          else if (rc_up == 0)
            partial = (up - f0) / h;
          else if (rc_down == 0)
            partial = (f0 - down) / h;
        }
        if constexpr (K == kDerivative) deriv += partial * f->der[base + i];
        if constexpr (K == kTape) ZK_CALL(tape_put(f, base + i, partial));
        if constexpr (K == kSecondOrder) f->der[base + i] = partial;
      }
      if constexpr (K == kDerivative) f->der[base] = deriv;
      if constexpr (K == kTape) ZK_CALL(tape_close(f, base, n));
      if constexpr (K == kSecondOrder) {
        // The function's own second partials from differences of its values (its third ones
        // are taken as 0); the first partials are those of the gradient passes.
        UserCall call{fn, f->model, data, n};
        second_order_with_curvature(f, base, n, f->der + base, [&](bool, double *h, double *) {
          return rc == 0 && curvature_from_values(n, args, f0, user_value_at, &call, h);
        });
      }
    }
    combine_operands(f, EP_USER, base);
    f->val[base] = rc == 0 ? f0 : kBig;
    if (rc) f->fault[base] = 1;
    set_kind(f, base, 0);
  }
  if (f->interval) {
    f->lo[base] = -kBig;
    f->up[base] = kBig;
  }
  f->top = base;
  return 0;
}

// EP_IF over condition c0, then-value c1 and else-value c2; the result goes to c0.
template <int K>
int apply_if(Frame *f) {
  if (f->top < 2) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t c0 = f->top - 2, c1 = f->top - 1, c2 = f->top;
  f->top = c0;
  int rc = 0;
  if constexpr (K == kStructure) {
    if (f->lin[c0] >= 0) {
      f->nonlinear_seen = f->op_nonlinear = 1;
      for (int32_t branch : {c1, c2}) {
        if (f->lin[branch] < -1) {
          rc = 1;
          continue;
        }
        ZK_CALL(executenlp_merge_terms(&f->op_nonlinear, &f->lin[branch], &f->lin[c0], &f->lin[c0],
                                       f->pool));
      }
      if (f->quadchk && f->quadratic_ok) {
        for (int32_t s : {c2, c1, c0}) executenlp_release_slot_chains(f->quad, s, f->pool);
      }
      f->quadratic_ok = 0;
      executenlp_note_opcode(f->model, EP_IF);
      f->val[c0] = 0.0;
      if (f->fault[c1] && f->fault[c2]) f->fault[c0] += f->fault[c1] + f->fault[c2];
      const int32_t k0 = kind_of(f, c0), k1 = kind_of(f, c1), k2 = kind_of(f, c2);
      const bool numbers = k0 == 0 && k1 == 0 && k2 == 0;
      const bool strings = k0 == 0 && k1 == 1 && k2 == 1;
      set_kind(f, c0, numbers ? 0 : (strings ? 1 : -1));
      return rc;
    }
  }
  if constexpr (K != kBoundsOnly) {
    const double cond = f->val[c0];
    const int32_t chosen = std::fabs(cond) == 0.0 ? c2 : c1, dropped = chosen == c1 ? c2 : c1;
    if constexpr (K == kStructure) {
      f->lin[c0] = f->lin[chosen];
      executenlp_release_chain(f->lin[dropped], f->pool);
      if (f->quadchk) {
        f->quad[c0] = f->quad[chosen];
        executenlp_release_quad_chain(&f->quad[dropped], f->pool);
      }
    }
    if constexpr (K == kDerivative || K == kTape || K == kSecondOrder) {
      // The condition's derivative is a surrogate H of width 0.05 around 0.5; the branches
      // enter weighted by the condition's value, in every derivative pass alike.
      const double o = std::fabs(cond - 0.5) + kSigma;
      const double h = (f->val[c1] - f->val[c2]) * (o / (kSigma * kSigma)) *
                       std::exp(-o * o / (2 * kSigma * kSigma));
      const double w[3] = {h, cond, 1 - cond};
      if constexpr (K == kDerivative)
        f->der[c0] = cond * f->der[c1] + h * f->der[c0] + (1 - cond) * f->der[c2];
      if constexpr (K == kTape)
        ZK_CALL(devhescal_tape_record_many(f->code, c0, 3, w, &f->tape_pos));
      if constexpr (K == kSecondOrder) {
        const int32_t slots[3] = {c0, c1, c2};
        devhescal_linear(f->code, 3, slots, w);
      }
    }
    f->val[c0] = f->val[chosen];
    f->fault[c0] += f->fault[chosen];
    set_kind(f, c0, kind_of(f, c0) == 0 ? kind_of(f, chosen) : -1);
  }
  if (f->interval)
    opeval_ival_if(f->lo[c0], f->up[c0], f->lo[c1], f->up[c1], f->lo[c2], f->up[c2], &f->lo[c0],
                   &f->up[c0]);
  return rc;
}

template <int K>
int step(Frame *f, int32_t op, int32_t *pc) {
  switch (op) {
    case EP_PUSH_NUM:
      return push_number<K>(f, pc);
    case EP_PUSH_VAR:
      return push_variable<K>(f, pc);
    case EP_PUSH_STR:
      return push_string<K>(f, pc);
    case EP_PUSH_SVAR:
      return push_stoc_param<K>(f, pc);
    case EP_PI:
      return push_constant<K>(f, kPi, false);
    case EP_FALSE:
      return push_constant<K>(f, 0.0, false);
    case EP_TRUE:
      return push_constant<K>(f, 1.0, false);
    case EP_SUM:
    case EP_AVG:
      return apply_sum<K>(f, pc, op == EP_AVG);
    case EP_MIN:
    case EP_MAX:
      return apply_extreme<K>(f, op, pc);
    case EP_NPV:
      return apply_npv<K>(f, pc);
    case EP_VAND:
    case EP_VOR:
    case EP_VMULT:
      return apply_chain<K>(f, op == EP_VAND ? EP_AND : (op == EP_VOR ? EP_OR : EP_MULTIPLY), pc);
    case EP_VPUSH_NUM:
    case EP_VPUSH_VAR:
    case EP_VPUSH_STR:
      return apply_vector_push<K>(f, op, pc);
    case EP_SUMPROD:
      return apply_sumprod<K>(f, pc);
    case EP_USER:
      return apply_user<K>(f, pc);
    case EP_SUMIF:
      return apply_sumif<K>(f, pc);
    case EP_NORMCDF:
    case EP_NORMPDF:
    case EP_NORMINV:
    case EP_UNIFINV:
    case EP_TRIAINV:
    case EP_PBN:
    case EP_PFS:
    case EP_PFD:
    case EP_PHG:
      return apply_distribution<K>(f, op);
    case EP_MULTINV:
      return apply_multinv<K>(f, pc);
    case EP_VLOOKUP:
      return apply_vlookup<K>(f, pc);
    case EP_USRCOD: {
      int32_t word = 0;
      return operand_word(f, pc, &word);
    }
    case EP_IF:
      return apply_if<K>(f);
    default:
      if (is_binary(op)) return apply_binary<K>(f, op);
      if (is_unary(op)) return apply_unary<K>(f, op);
      return ZKERR_INTERNAL_ERROR;
  }
}

// Sums, differences, products and squares make up most rows; the value and tape passes without
// bounds, and the second-order passes over one to four positions (the terms of a separable or
// chained sum, rows of a few variables), run them in the loop, past the operator tables and
// their tests, with the results, faults, tape and second-order records of binary_step. Whether
// a pass does is fixed for its run.
template <int K>
bool takes_plain_arithmetic(const Frame *f) {
  if constexpr (K == kSecondOrder) return f->plain_records;
  if constexpr (K != kValues && K != kTape) return false;
  return !f->interval;
}

// The passes in which a plain step stores, besides its records, only its result's value, faults
// and kind.
template <int K>
constexpr bool takes_clean_results() {
  return K == kValues || K == kTape || K == kSecondOrder;
}

// One of +, - and * (Op), with its partials fixed at compile time. While the run is `clean`
// (no step that can leave a fault or a string has run), every slot holds a number without
// faults, and so does the result: only its value is stored.
template <int K, int32_t Op>
int arithmetic_step(Frame *f, bool clean) {
  if (f->top < 1) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t b = f->top--, a = f->top;
  const double x = f->val[a], y = f->val[b];
  double r = x * y, pa = y, pb = x;
  if constexpr (Op == EP_PLUS) r = x + y, pa = 1.0, pb = 1.0;
  if constexpr (Op == EP_MINUS) r = x - y, pa = 1.0, pb = -1.0;
  if constexpr (K == kTape) ZK_CALL(devhescal_tape_record(f->code, 2, a, &f->tape_pos, pa, pb));
  if constexpr (K == kSecondOrder) devhescal_arithmetic(f->code, Op, a, b, pa, pb);
  if (takes_clean_results<K>() && clean) {
    f->val[a] = r;
    return 0;
  }
  store_numeric<K>(f, Op, a, b, r, pa, pb, Fault::kNone);
  return 0;
}

// x^2 by its own operator, as common as the products in the same passes.
template <int K>
int square_step(Frame *f, bool clean) {
  if (f->top < 0) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t a = f->top;
  const double x = f->val[a], r = x * x, pa = 2 * x;
  if constexpr (K == kTape) ZK_CALL(devhescal_tape_record(f->code, 1, a, &f->tape_pos, pa, 0.0));
  if constexpr (K == kSecondOrder) devhescal_unary(f->code, a, pa, 2.0, 0.0);
  if (takes_clean_results<K>() && clean) {
    f->val[a] = r;
    return 0;
  }
  store_numeric<K>(f, EP_SQR, a, -1, r, pa, 0.0, Fault::kNone);
  return 0;
}

// The operator at words[*pc] through the operator tables.
template <int K>
int table_step(Frame *f, int32_t op, int32_t *pc) {
  if (op < kFirstOpcode || op > kLastOpcode) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  // What the operator tables' steps read of the operator being run.
  f->op_nonlinear = 0;
  f->pc = *pc;
  return step<K>(f, op, pc);
}

// The most common words are told apart by one switch; the plain steps of +, -, * and x^2 are
// instantiated per operator, so that each tests only what its operator needs.
template <int K>
int run_loop(Frame *f, int32_t pc) {
  const int32_t *words = f->words;
  const int32_t end = f->end;  // the steps' stores of int32 values could alias f->end
  const bool plain = takes_plain_arithmetic<K>(f);
  // Pushes of variables and numbers and the plain steps leave no faults and no strings; the
  // first other step, or a pushed 1e30 counted as a fault, ends the clean part of the run.
  bool clean = true;
  int rc = 0;
  for (; pc < end; ++pc) {
    const int32_t op = words[pc];
    int code = 0;
    switch (op) {
      case EP_NO_OP:
        continue;
      case EP_PUSH_VAR:
        code = push_variable<K>(f, &pc);
        break;
      case EP_PUSH_NUM:
        code = push_number<K>(f, &pc);
        if constexpr (K == kValues) clean = clean && code == 0 && f->fault[f->top] == 0;
        break;
      case EP_PLUS:
        code = plain ? arithmetic_step<K, EP_PLUS>(f, clean) : table_step<K>(f, op, &pc);
        break;
      case EP_MINUS:
        code = plain ? arithmetic_step<K, EP_MINUS>(f, clean) : table_step<K>(f, op, &pc);
        break;
      case EP_MULTIPLY:
        code = plain ? arithmetic_step<K, EP_MULTIPLY>(f, clean) : table_step<K>(f, op, &pc);
        break;
      case EP_SQR:
        code = plain ? square_step<K>(f, clean) : table_step<K>(f, op, &pc);
        break;
      default:
        clean = false;
        code = table_step<K>(f, op, &pc);
        break;
    }
    if (code == 1) {
      rc = 1;
    } else if (code) {
      return code;
    }
  }
  return f->top == 0 ? rc : ZKERR_INSTRUCT_SYNTAX_ERROR;
}

int run_kind(Frame *f, int32_t begin) {
  switch (f->kind) {
    case kStructure:
      return run_loop<kStructure>(f, begin);
    case kValues:
      return run_loop<kValues>(f, begin);
    case kDerivative:
      return run_loop<kDerivative>(f, begin);
    case kSecondOrder:
      return run_loop<kSecondOrder>(f, begin);
    case kTape:
      return run_loop<kTape>(f, begin);
    default:
      return run_loop<kBoundsOnly>(f, begin);
  }
}

int select_range(const SolverModel *model, int program, int row, int start, int end,
                 const InstructionList **list, int32_t *begin, int32_t *stop) {
  if (!model->instr_loaded || !model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  if (program != 0 && program != 1) return ZKERR_ERROR_IN_INPUT;
  *list = model->nlp_code->lists[program];
  if (!*list || row < -1 || row >= (*list)->num_rows) return ZKERR_ERROR_IN_INPUT;
  if (row >= 0) {
    *begin = (*list)->row_begin[row];
    *stop = (*list)->row_end[row];
  } else {
    if (start < 0 || start > end || end > (*list)->code_len) return ZKERR_ERROR_IN_INPUT;
    *begin = start;
    *stop = end;
  }
  return 0;
}

// The evaluation kind of a call (2025 for a mode-4 order outside 0 to 3).
int decode_kind(Frame *f, int mode, int extra, const double *point, const double *grad_out,
                const double *value_out) {
  if (mode == 0) {
    f->kind = kStructure;
  } else if (mode == 4) {
    if (extra < 0 || extra > 3) return ZKERR_ERROR_IN_INPUT;
    f->kind = point ? kSecondOrder : kBoundsOnly;
  } else if (mode > 0 || mode == -3) {
    f->kind = point && grad_out ? kDerivative : (point && value_out ? kValues : kBoundsOnly);
  } else {
    f->kind = mode == -2 && point && grad_out ? kTape : kBoundsOnly;
  }
  if (f->kind == kBoundsOnly && !f->interval) return ZKERR_NULL_POINTER;
  if ((f->kind == kDerivative || f->kind == kTape) && (extra < 0 || extra >= f->code->vars.count))
    return ZKERR_ERROR_IN_INPUT;
  return 0;
}

// The row variable list of a second-order call, rebuilt when the call names another row than
// the list held. A code range is taken as held only when its list was given for it
// (devhescal_set_range_varlist); its key would be the objective's.
int select_row_variables(Frame *f, int row, int start, int end, int32_t *n) {
  NlpCode *c = f->code;
  RowVarLists &lists = devhescal_row_lists(c);
  const int32_t key = row < 0 ? kRowListKeyNone : (f->program == 0 ? 0 : row + 1);
  const bool given = row < 0 && c->row_list_key == kRowListKeyNone && lists.range_begin >= 0 &&
                     lists.range_program == f->program && lists.range_begin == start &&
                     lists.range_end == end;
  if (given || (key != kRowListKeyNone && key == c->row_list_key)) {
    *n = lists.count;
    return 0;
  }
  for (int32_t p = 0; p < lists.count; ++p) lists.map[lists.list[p]] = -1;
  lists.count = 0;
  c->row_list_key = kRowListKeyNone;
  int count = 0;
  ZK_CALL(devhescal_row_varlist(f->model, row, f->program, start, end, f->point, &count));
  c->row_list_key = key;
  *n = count;
  return 0;
}

// Set-up of the second-order pass: positions, record length and slots; a quadratic row's result
// comes from its cached Hessian (*done).
int second_order_setup(Frame *f, int row, int start, int end, bool *done) {
  NlpCode *c = f->code;
  int32_t n = 0;
  ZK_CALL(select_row_variables(f, row, start, end, &n));
  const int order = f->extra;
  const int64_t len = deriv_record_length(n, order);
  ZK_CALL(devhescal_reserve_slots(c, 10, len));
  devhescal_begin_pass(c, n, order);
  f->position = c->row_var_lists->map.data();
  f->plain_records = !f->interval && devhescal_takes_arithmetic(c);
  if (order >= 2 && row >= 0 && c->lists[f->program]->row_kind[row] != kRowKindLinear) {
    int quadratic = 0;
    ZK_CALL(devhescal_row_quadratic(f->model, row, f->program, len, &quadratic));
    *done = quadratic != 0;
  }
  return 0;
}

// The dense gradient of a tape pass, or with `touched` the gradient added into grad_out (see
// executenlp_row_gradient_add). A row whose result is a lone variable recorded nothing.
int tape_result(Frame *f, double *grad_out, std::vector<int32_t> *touched) {
  NlpCode *c = f->code;
  const int32_t root = f->quad[0];
  if (root >= 0) {
    if (touched) {
      touched->push_back(root);
      grad_out[root] += 1.0;
    } else {
      std::fill(grad_out, grad_out + c->vars.count, 0.0);
      grad_out[root] = 1.0;
    }
    return 0;
  }
  const double value = f->val[0];
  const int32_t end = root == kTapeComputed ? f->tape_pos : -1;
  const int rc = touched ? devhescal_tape_gradient_add(c, end, grad_out, touched)
                         : devhescal_tape_gradient(c, end, grad_out);
  f->bind();
  f->val[0] = value;
  return rc;
}

int run_checked(SolverModel *model, int mode, int program, int row, int extra, int start, int end,
                const double *point, const double *lower, const double *upper, double *value_out,
                double *grad_out, double *lower_out, double *upper_out,
                std::vector<int32_t> *touched = nullptr) {
  const InstructionList *list = nullptr;
  int32_t begin = 0, stop = 0;
  ZK_CALL(select_range(model, program, row, start, end, &list, &begin, &stop));
  NlpCode *code = model->nlp_code;
  Frame f{};
  f.model = model;
  f.code = code;
  f.pool = &code->term_pool;
  f.words = list->code;
  f.end = stop;
  f.program = program;
  f.extra = extra;
  f.point = point;
  f.lower = lower;
  f.upper = upper;
  f.quadchk = model->nlp_params->nlp_quadchk == 1;
  f.interval = mode != 0 && lower && upper && (lower_out || upper_out);
  f.begin = begin;
  f.tighten_power = mode == -3;
  f.opt_mode = model->nlp_params->gop_opt_mode;
  f.strings = code->strings.values != nullptr;
  ZK_CALL(decode_kind(&f, mode, extra, point, grad_out, value_out));
  if (f.kind == kStructure && code->term_pool.capacity == 0)
    ZK_CALL(executenlp_reserve_term_pool(&code->term_pool, code->vars.count));
  if (f.kind == kSecondOrder) {
    bool done = false;
    ZK_CALL(second_order_setup(&f, row, start, end, &done));
    if (done) return 0;
  }
  f.bind();
  int rc = run_kind(&f, begin);
  if (rc && rc != 11 && rc != 1) return rc;
  const bool report = !f.interval || value_out;
  if (report && f.fault[0] > 0 && f.kind != kBoundsOnly) rc = 11;
  if (report && kind_of(&f, 0) != 0 && f.kind != kBoundsOnly) rc = ZKERR_BAD_STRING_OPERATION;
  if (f.kind == kStructure && row >= 0) {
    int32_t *kinds = model->nlp_code->lists[program]->row_kind;
    kinds[row] = f.quadchk
                     ? (f.quadratic_ok ? kRowKindQuadratic : kRowKindNotQuadratic)
                     : (f.nonlinear_seen || f.quadratic_ok ? kRowKindNonlinear : kRowKindLinear);
  }
  if (f.kind == kTape) {
    const int sweep = tape_result(&f, grad_out, touched);
    if (sweep && sweep != 11) return sweep;
    if (sweep) rc = sweep;
  }
  if (f.kind == kSecondOrder) {
    devhescal_store_result(code, f.val[0]);
    if (extra == 1 && grad_out) ZK_CALL(devhescal_scatter_gradient(model, program, row, grad_out));
  }
  if (f.kind == kDerivative && grad_out) *grad_out = f.der[0];
  if (value_out && f.kind != kBoundsOnly) *value_out = f.val[0];
  if (f.interval) {
    if (lower_out) *lower_out = f.lo[0];
    if (upper_out) *upper_out = f.up[0];
  }
  return rc;
}

}  // namespace

void executenlp_note_opcode(SolverModel *model, int32_t opcode) {
  if (!model->used_opcodes) return;
  for (int32_t i = 0; i < model->num_used_opcodes; ++i)
    if (model->used_opcodes[i] == opcode) return;
  if (model->num_used_opcodes >= model->used_opcode_capacity) {
    const int64_t grown = 2 * static_cast<int64_t>(std::max(model->used_opcode_capacity, 50));
    if (mem_detail::resize_block(&model->used_opcodes, static_cast<uint64_t>(grown))) return;
    model->used_opcode_capacity = static_cast<int32_t>(grown);
  }
  model->used_opcodes[model->num_used_opcodes++] = opcode;
}

int executenlp_run(SolverModel *model, int mode, int program, int row, int extra, int start,
                   int end, const double *point, const double *lower, const double *upper,
                   double *value_out, double *grad_out, double *lower_out, double *upper_out) {
  try {
    return run_checked(model, mode, program, row, extra, start, end, point, lower, upper, value_out,
                       grad_out, lower_out, upper_out);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}

int executenlp_row_gradient_add(SolverModel *model, int program, int row, const double *point,
                                double *grad, std::vector<int32_t> *touched) {
  try {
    return run_checked(model, -2, program, row, 0, 0, 0, point, nullptr, nullptr, nullptr, grad,
                       nullptr, nullptr, touched);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}

extern "C" ZK_API int ZKexecuteInstruct(SolverModel *model, int mode, int program, int row,
                                        int extra, int start, int end, const double *point,
                                        const double *lower, const double *upper, double *value_out,
                                        double *grad_out, double *lower_out, double *upper_out) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return executenlp_run(model, mode, program, row, extra, start, end, point, lower, upper,
                          value_out, grad_out, lower_out, upper_out);
  });
}
