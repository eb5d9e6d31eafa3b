// The interval step of the interpreter's operators: which kernel of interval_kernels.h serves an
// opcode, the bounds of the opcodes without a kernel, and the saturation at the library's
// infinity that the global optimizer's modes ask for.
#ifndef NLP_INTERVAL_OPS_H
#define NLP_INTERVAL_OPS_H

#include <cstdint>

struct SolverModel;

// The bounds of a one-operand opcode over [*lo, *up], in place.
void executenlp_ival_unary(int32_t op, double *lo, double *up);

// The bounds of a two-operand opcode over [alo, aup] and [blo, bup] into *lo and *up (which may
// be the first operand's cells).
void executenlp_ival_binary(int32_t op, double alo, double aup, double blo, double bup, double *lo,
                            double *up);

// Saturation of the bounds of EP_SQRT, EP_LOG, EP_LN and EP_POWER at +-1e30 for the global
// optimizer's mode `opt_mode` (ZK_IPARAM_GOP_OPT_MODE; only 2 and -2 act). `operand_up` is the
// operand's upper bound before the kernel (for EP_POWER the base's), [exp_lo, exp_up] the
// exponent's bounds before the kernel (EP_POWER only).
void executenlp_ival_saturate(int32_t op, int opt_mode, double operand_up, double exp_lo,
                              double exp_up, double *lo, double *up);

// The relaxed sub-solve that improves one variable's bounds (the bound tightening of EP_POWER in
// mode -3): 0 with the improved pair in *lower and *upper, or an error code (the bounds are then
// left as they are). The global optimizer installs it for the process; while none is installed
// mode -3 tightens nothing. The sub-solve reads the other variables' bounds from the model's
// variable table: mode -3 evaluates over the table's bounds.
using VarBoundsSubsolve = int (*)(SolverModel *model, int variable, double *lower, double *upper);
void executenlp_set_bounds_subsolve(VarBoundsSubsolve subsolve);
VarBoundsSubsolve executenlp_bounds_subsolve();

#endif
