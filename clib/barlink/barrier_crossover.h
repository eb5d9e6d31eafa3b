// Crossover: from the interior-point optimum to an optimal basis that the simplex accepts.
#ifndef BARLINK_BARRIER_CROSSOVER_H
#define BARLINK_BARRIER_CROSSOVER_H

struct SolverModel;

// When a primal distance or a reduced cost counts as zero in the basis guess.
struct CrossoverTolerances {
  double tol_x;      // a column or row within this of a bound rests there
  double tol_s;      // a reduced cost or row dual below this in size counts as zero
  double rel_tol_s;  // ... or below this times the largest one
};

// Guesses a basis from the complementarity of the interior point in the barrier half of the
// model's LpSolution: the m variables (columns and row slacks) farthest from their bounds
// relative to their reduced costs are basic, the smallest reduced costs first among equals (the
// variables that fill up the basis of a degenerate optimum), passing over any whose column
// depends on those before it (basis_completion.h); every other variable nearer its bound
// than its reduced cost is large rests at the bound it is nearest, and the rest keep their interior
// values. The guess and that point are handed to the primal simplex (`cleanup`, reporting at
// location 3), whose basic optimum is the answer, normally after a few iterations. The barrier
// iteration count is kept. Returns as simplex_solve does.
#include "barlink/barrier_optimize.h"

int barrier_crossover(SolverModel *model, const CrossoverTolerances &tolerances,
                      CrossoverCleanup cleanup);

#endif
