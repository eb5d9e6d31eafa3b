// Values of fixed variables: EVLROW evaluates one scalar row at the current variable values, and
// SECSLV finds the value of one variable that makes an equality row hold when every other
// variable of the row is known, by evaluating the row at trial values (the row's algebra is not
// used) and searching with the bracketing secant ROOTER. RNDNEAR, RNDUP and RNDDOWN round the
// bounds of integer variables.
#ifndef ENGINE_INTERPRETER_FIXED_VARIABLE_SOLVER_H
#define ENGINE_INTERPRETER_FIXED_VARIABLE_SOLVER_H

#include <cstdint>

#include "engine/core/tpotype.h"
#include "engine/interpreter/scalar_row.h"

// The value of the row at the current variable values. *status: 0, EVALIL's positive status
// (5, a domain error, leaves the error amount as the value), or 8 without evaluating when the
// index tuple is longer than 60 values. *guide is EVALIL's second result.
void EVLROW(WORKAREA *work, TPOTYPE *tpo, const ScalarRowCode *row, const int32_t *ilist,
            double *value, int32_t *status, double *guide);

// Statuses of SECSLV.
inline constexpr int32_t kSolveNotIsolated = -1;  // solved, but the row holds nearby as well
inline constexpr int32_t kSolveDone = 0;
inline constexpr int32_t kSolveFailed = 1;  // crossed bounds, no convergence, or not integral
// An integer variable that no integer value lets the row hold: its bounds hold no integer, or the
// row is linear in it near a root that is not integral (a linear row has no other root).
inline constexpr int32_t kSolveNotIntegral = 2;

// Solves the row for variable *variable (one-based): the variable's value (VARPRIMAL) is left at
// the root, or at the last trial value on failure (0 when its bounds cross), and *residual is
// the row's value there. *count is the number of evaluations that met a domain error.
void SECSLV(WORKAREA *work, TPOTYPE *tpo, const ScalarRowCode *row, const int32_t *ilist,
            const int32_t *variable, double *residual, int32_t *count, int32_t *status);

// One search point: abscissa, the row's value, the guide value and the sign of the value (0 for
// a point that cannot be used).
struct RootPoint {
  double x = 0.0;
  double f = 0.0;
  double g = 0.0;
  int32_t s = 0;
};
// Modes of ROOTER: 0 on the first call and, on return, done.
enum RootMode : int32_t {
  kRootStart = 0,
  kRootNoPoint = 1,
  kRootStepBack = 2,
  kRootOneSided = 3,
  kRootBracketed = 4,
};
// Points p[0] (newest), p[1] and p[2] and the mode, kept by the caller across the iterations.
struct RootSearch {
  RootPoint p[3];
  int32_t mode = kRootStart;
};
// Computes the next abscissa into p[0].x and updates the points and the mode.
void ROOTER(RootSearch *search);

// Nearest integer (halves away from zero), ceiling and floor, within +-2147483640.
double RNDNEAR(const double *x);
double RNDUP(const double *x);
double RNDDOWN(const double *x);

#endif
