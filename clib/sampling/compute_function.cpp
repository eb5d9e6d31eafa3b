// ZKcomputeFunction: the special and distribution functions of the instruction lists for outside
// callers. The values come from the interpreter's own kernels, called in their value-only mode;
// the finance functions and the discrete inverse are computed here.
#include <climits>
#include <cmath>

#include "core/error_path.h"
#include "nlp/opeval_special.h"
#include "sampling/distr_family.h"

namespace {

constexpr int kValueOnly = 1;

// The kernels read their seed array and write their derivative slot even when they compute the
// value only, so they get zero seeds and a scratch slot of their own, never the caller's memory.
struct KernelScratch {
  double seeds[4] = {0.0, 0.0, 0.0, 0.0};
  double deriv = 0.0;
};

// The outcome of a kernel whose failure the caller sees as numerical instability.
int kernel_code(int rc) {
  return rc != 0 ? ZKERR_NUMERIC_INSTABILITY : 0;
}

// Refuses the argument at `position`: its position goes back as the result.
int refuse(int position, double *result) {
  *result = position;
  return ZKERR_ERROR_IN_INPUT;
}

// The count at position 0 of the array-sized opcodes as an int, or -1 when it is no count at all
// (negative, not a number, or beyond any array a caller can pass).
int leading_count(double x) {
  const double c = std::trunc(x);
  return c >= 0 && c <= INT_MAX ? static_cast<int>(c) : -1;
}

// Σ cash[j]/(1 + r)^j for j = 1 .. c - 1 (cash[j] at args[j + 1]), from the last flow backwards.
int net_present_value(const double *args, double *result) {
  const int c = leading_count(args[0]);
  if (c < 1) return refuse(0, result);
  const double r = args[1];
  // At r = -1 every discount factor is infinite.
  if (r == -1.0) return refuse(1, result);
  double factor = c == 2 ? 1.0 / (1.0 + r) : std::pow(1.0 / (1.0 + r), c - 1);
  double sum = 0.0;
  for (int j = c - 1; j >= 1; --j) {
    sum += args[j + 1] * factor;
    factor *= 1.0 + r;
  }
  *result = sum;
  return 0;
}

// The value Xi whose cumulative probability P1 + ... + Pi first reaches p (the last value when p
// exceeds the total; the first when p is 0). p outside [0, 1] gives 1e30.
int discrete_inverse(const double *args, double *result) {
  const int c = leading_count(args[0]);
  if (c < 5 || c % 2 == 0) return refuse(0, result);
  const double p = args[1];
  if (p < 0 || p > 1) {
    *result = kDistrInfinity;
    return 0;
  }
  const int h = (c - 1) / 2;
  const double *probabilities = args + 2, *values = args + 2 + h;
  double value = values[0], cumulative = 0.0;
  for (int i = 0; i < h && p > cumulative; ++i) {
    cumulative += probabilities[i];
    value = values[i];
  }
  *result = value;
  return 0;
}

// Normal density and distribution value of mean and sd; sd = 0 is the point mass at the mean.
int normal_value(int opcode, const double *args, double *result) {
  const double x = args[0], mean = args[1], sd = args[2];
  if (sd < 0) return refuse(2, result);
  if (sd == 0) {
    if (opcode == EP_NORMPDF)
      *result = x == mean ? kDistrInfinity : 0.0;
    else
      *result = x < mean ? 0.0 : 1.0;
    return 0;
  }
  double cdf = 0.0, density = 0.0;
  opeval_normal((x - mean) / sd, &cdf, &density, nullptr);
  *result = opcode == EP_NORMPDF ? density / sd : cdf;
  return 0;
}

bool is_probability(double p) {
  return p >= 0 && p <= 1;
}

// One opcode of the table: its code and the function that checks its arguments and computes its
// value into *v.
struct OpcodeRow {
  int opcode;
  int (*compute)(double *args, double *v);
};

// The kernel answers a negative mean with a penalty, not a failure: refused here, as a caller
// would read the penalty as a probability.
int pps_or_ppl(bool loss_asked, const double *args, double *v) {
  if (args[0] < 0) return refuse(0, v);
  double other = 0.0, deriv = 0.0, other_deriv = 0.0;
  double *prob = loss_asked ? &other : v, *loss = loss_asked ? v : &other;
  return kernel_code(
      opeval_pps_ppl(kValueOnly, args[0], args[1], 0.0, 0.0, prob, loss, &deriv, &other_deriv));
}

const OpcodeRow kOpcodes[] = {
    {EP_PSN,
     [](double *args, double *v) {
       opeval_normal(args[0], v, nullptr, nullptr);
       return 0;
     }},
    {EP_PSL,
     [](double *args, double *v) {
       opeval_normal(args[0], nullptr, nullptr, v);
       return 0;
     }},
    {EP_LGM,
     [](double *args, double *v) {
       return kernel_code(opeval_lgamma(kValueOnly, args[0], 0.0, v, nullptr));
     }},
    {EP_FPA,
     [](double *args, double *v) {
       const double r = args[0], n = args[1];
       if (r < 0) return refuse(0, v);
       if (n < 0) return refuse(1, v);
       *v = r == 0 ? n : (1.0 - std::pow(1.0 + r, -n)) / r;
       return 0;
     }},
    {EP_FPL,
     [](double *args, double *v) {
       const double r = args[0], n = args[1];
       if (r < 0) return refuse(0, v);
       if (n < 0) return refuse(1, v);
       *v = r == 0 || n == 0 ? 1.0 : std::pow(1.0 + r, -n);
       return 0;
     }},
    {EP_PEL,
     [](double *args, double *v) {
       return kernel_code(opeval_pel(kValueOnly, args[0], args[1], 0.0, 0.0, v, nullptr));
     }},
    {EP_PEB,
     [](double *args, double *v) {
       return kernel_code(opeval_peb(kValueOnly, args[0], args[1], 0.0, 0.0, v, nullptr));
     }},
    {EP_PPS, [](double *args, double *v) { return pps_or_ppl(false, args, v); }},
    {EP_PPL, [](double *args, double *v) { return pps_or_ppl(true, args, v); }},
    // The kernels of the t and chi-square distributions take x first, the degrees second, and
    // answer degrees below 1 with a penalty (degrees - 1) instead of a failure: those are refused.
    {EP_PTD,
     [](double *args, double *v) {
       if (args[0] < 1) return refuse(0, v);
       return kernel_code(opeval_ptd(kValueOnly, args[1], args[0], 0.0, 0.0, v, nullptr));
     }},
    {EP_PCX,
     [](double *args, double *v) {
       if (args[0] < 1) return refuse(0, v);
       if (args[1] < 0) return refuse(1, v);
       return kernel_code(opeval_pcx(kValueOnly, args[1], args[0], 0.0, 0.0, v, nullptr));
     }},
    {EP_PBN,
     [](double *args, double *v) {
       if (args[0] < 0) return refuse(0, v);
       if (args[1] < 0) return refuse(1, v);
       KernelScratch k;
       return kernel_code(opeval_pbn(kValueOnly, args[0], args[1], args[2], k.seeds, v, &k.deriv));
     }},
    {EP_PFS,
     [](double *args, double *v) {
       if (args[0] < 0) return refuse(0, v);
       if (args[1] < 1) return refuse(1, v);
       if (args[2] < 0) return refuse(2, v);
       KernelScratch k;
       return kernel_code(opeval_pfs(kValueOnly, args[0], args[1], args[2], k.seeds, v, &k.deriv));
     }},
    {EP_PFD,
     [](double *args, double *v) {
       if (args[0] < 1) return refuse(0, v);
       if (args[1] < 1) return refuse(1, v);
       KernelScratch k;
       return kernel_code(opeval_pfd(kValueOnly, args[0], args[1], args[2], k.seeds, v, &k.deriv));
     }},
    {EP_PHG,
     [](double *args, double *v) {
       if (args[0] < 0) return refuse(0, v);
       if (args[1] < 1) return refuse(1, v);
       if (args[2] < 0) return refuse(2, v);
       KernelScratch k;
       return kernel_code(
           opeval_phg(kValueOnly, args[0], args[1], args[2], args[3], k.seeds, v, &k.deriv));
     }},
    {EP_RAND,
     [](double *args, double *v) {
       *v = opeval_rand(&args[0]);
       return 0;
     }},
    {EP_NPV, [](double *args, double *v) { return net_present_value(args, v); }},
    {EP_NORMDENS,
     [](double *args, double *v) {
       opeval_normal(args[0], nullptr, v, nullptr);
       return 0;
     }},
    {EP_NORMINV,
     [](double *args, double *v) {
       if (!is_probability(args[0])) return refuse(0, v);
       if (args[2] < 0) return refuse(2, v);
       opeval_norminv(kValueOnly, args[0], args[1], args[2], 0.0, 0.0, 0.0, v, nullptr);
       return 0;
     }},
    {EP_TRIAINV,
     [](double *args, double *v) {
       KernelScratch k;
       return kernel_code(
           opeval_triainv(kValueOnly, args[0], args[1], args[2], args[3], k.seeds, v, &k.deriv));
     }},
    {EP_EXPOINV,
     [](double *args, double *v) {
       double deriv = 0.0;
       return kernel_code(opeval_expoinv(kValueOnly, args[0], args[1], 0.0, 0.0, v, &deriv));
     }},
    {EP_UNIFINV,
     [](double *args, double *v) {
       KernelScratch k;
       return kernel_code(
           opeval_unifinv(kValueOnly, args[0], args[1], args[2], k.seeds, v, &k.deriv));
     }},
    {EP_MULTINV, [](double *args, double *v) { return discrete_inverse(args, v); }},
    {EP_NORMSINV,
     [](double *args, double *v) {
       if (!is_probability(args[0])) return refuse(0, v);
       opeval_norminv(kValueOnly, args[0], 0.0, 1.0, 0.0, 0.0, 0.0, v, nullptr);
       return 0;
     }},
    {EP_NORMPDF, [](double *args, double *v) { return normal_value(EP_NORMPDF, args, v); }},
    {EP_NORMCDF, [](double *args, double *v) { return normal_value(EP_NORMCDF, args, v); }},
};

}  // namespace

extern "C" ZK_API int ZKcomputeFunction(int opcode, double *args, double *result) {
  return zk_boundary([&] {
    if (!result) return ZKERR_NULL_POINTER;
    for (const OpcodeRow &row : kOpcodes) {
      if (row.opcode != opcode) continue;
      if (!args) {
        *result = 0.0;
        return ZKERR_ERROR_IN_INPUT;
      }
      return row.compute(args, result);
    }
    return ZKERR_NOT_SUPPORTED;
  });
}
