// Fields of the state record that hold the solution of the last solve, its status and counters.
// Per-variable primal values and reduced costs and per-row slacks and dual prices live in the
// model families (tpo_model.h). The record stays in core because several layers write it: the
// solve road the solution, the model exchange of io a solution read back from a file, and the
// generator the range blocks and the rows with non-unique roots; the interpreter's @functions and
// the CALC statements read it. What the solve road alone keeps is its own record
// (engine/state/solve_state.h).
#ifndef ENGINE_CORE_TPO_SOLVER_H
#define ENGINE_CORE_TPO_SOLVER_H

#include <cstdint>

// Solution statuses of the engine (SOLVSTAT, tpo_core.h) that the reports read too.
inline constexpr int32_t kStatusOptimal = 1;
inline constexpr int32_t kStatusFeasible = 5;
inline constexpr int32_t kStatusLocallyInfeasible = 9;
inline constexpr int32_t kStatusUnknown = 12;

inline constexpr int32_t kSolObjValues = 6;
// Entries of SOLOBJ that the solve road keeps.
inline constexpr int32_t kSolObjective = 1;      // objective value
inline constexpr int32_t kSolInfeasibility = 2;  // infeasibility
inline constexpr int32_t kSolBound = 3;          // objective bound

struct TpoSolver {
  int32_t NEXTBEST;                  // next-best solutions kept by the last solve
  int32_t MODSTATUS;                 // the solver library's model status of the last solve
  int32_t SOLINDIC;                  // > 0 dual values exist, 2 range values too
  int32_t SLACKSIGN;                 // slack sign flag
  int32_t NSOLVARS;                  // variables of the held solution (0 = none)
  int32_t NSOLROWS;                  // rows of the held solution (0 = none)
  int32_t NSOLINT;                   // integer variables in it
  int32_t NQUADROWS;                 // quadratic rows of the model
  int32_t ITERS;                     // iteration count of the last solve
  int32_t VRNGLOBLK;                 // per column lower range value (doubles)
  int32_t VRNGUPBLK;                 // per column upper range value (doubles)
  int32_t RRNGLOBLK;                 // per row lower range (doubles)
  int32_t RRNGUPBLK;                 // per row upper range (doubles)
  int32_t RNGTHRESH;                 // generated-row numbers at or below it have no range values
  int32_t NNONUNIQ;                  // fixed rows with non-unique roots (message 66)
  int32_t NONUNIQBLK;                // (row, variable) pairs of those rows
  double SOLOBJ[1 + kSolObjValues];  // objective values of the last solve (-BIGNUM = none)
  double GENOBJ[1 + kSolObjValues];  // objective and bound values kept with the generation
  int32_t SOLCNT[1 + 8];             // status counters of the solve
  int32_t SOLIVAL[1 + 8];            // solver-interface integers reset by a new model
  int32_t SLVBLK[1 + 2];    // the solver interface's own blocks, released with the compiled model
  int32_t EXSOLBLK[1 + 5];  // solution-side blocks (released with the generated model)
  int32_t EXSOLCNT[1 + 5];
};

#endif
