// The choice of the solver for the generated model, made before every solve: the solver kind
// (kept in SOLVKIND and shown in the progress records) and, for a stochastic program, the method
// the stochastic solver uses for its subproblems.
#ifndef ENGINE_SOLVE_SOLVER_CHOICE_H
#define ENGINE_SOLVE_SOLVER_CHOICE_H

#include <cstdint>

#include "engine/core/tpotype.h"

enum SolverKind : int32_t {
  kSolverGlobal = 1,
  kSolverMultistart = 2,
  kSolverInteger = 3,
  kSolverContinuous = 4,
  kSolverInfeasibility = 5,  // the model debugger's analysis
};

// True for the quadratic model classes (the class in MODSTAT 4 to 6).
bool isQuadraticClass(const TPOTYPE *tpo);

// The kind for the generated model: integer with integer variables, else continuous. A model
// with nonlinear variables goes to the global solver when GLOBAL is 1 or more; otherwise MULTIS
// above 1 chooses multistart (integer models stay integer), MULTIS 0 chooses multistart for a
// small continuous model (at most 5 variables, not quadratic), and MULTIS 1 keeps the choice.
int32_t chooseSolverKind(const TPOTYPE *tpo);

// The stochastic solver's method for its subproblems by solver kind: 7 global, 6 multistart, 4
// continuous nonlinear, the working SOLVEL (0 to 3) for a continuous linear model, 0 integer.
int32_t stochasticSubproblemMethod(const TPOTYPE *tpo, int32_t kind);

#endif
