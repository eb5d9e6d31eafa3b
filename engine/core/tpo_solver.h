// Fields of the state record that the engine's solver interface keeps: the solution of the last
// solve, its status and counters, and the stop flag of concurrent solves. Per-variable primal
// values and reduced costs and per-row slacks and dual prices live in the model families
// (tpo_model.h).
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
  int32_t SOLVESTOP;                 // 1 while a concurrent solve asks the other runs to stop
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
  int32_t SLVBLK[1 + 2];  // the solver interface's own blocks, released with the compiled model
  // ---- The solve road (engine/solve): solver choice, parameter hand-over, progress lines ----
  int32_t SOLVKIND;     // 1 global, 2 multistart, 3 integer, 4 continuous, 5 infeasibility analysis
  int32_t MSTARTCNT;    // multistart count handed to the library by the last SETAPIPARS
  int32_t SPSAMPFLAG;   // 1 while the sampling flag of @SPSAMPSIZE is on
  int32_t APIPARSHOWN;  // 1 once the current SOLVER call announced the library's parameter file
  int32_t PRTLASTHS;    // time of day (hundredths) of the last progress line
  int32_t PRTLINES;     // progress lines since the last header
  int32_t PRTFORCED;    // 1 once the current request printed a forced progress line
  int32_t PROGSTEPS;    // steps of the last progress refresh (SOLVPROGI field 4)
  int32_t SPFAILSCEN;   // failing scenario of a stochastic program (1-based; 0 none, -1 unknown)
  // The settings of the outermost SOLVER request, put back when it ends: the engine parameters'
  // integer and real values (blocks; 0 when no snapshot could be taken) and the custom
  // solver-library settings (count, -1 when no copy could be taken, and the copy's block).
  int32_t REQPARMBLK[1 + 2];
  int32_t REQAPICNT;
  int32_t REQAPIBLK;
  // ---- The model-action dispatcher and the solve driver ----
  int32_t SOLVDEPTH;    // nesting of SOLVER calls (1 = the outermost request)
  int32_t KBESTCNT;     // solutions found by the running K-best run (0 at every SOLVER call)
  int32_t OUTOPSDONE;   // the model's output-operation count after the last CALC action
  int32_t PRIMALAVAIL;  // -1 when the last solve left primal values, 0 when not
  int32_t DUALAVAIL;    // -1 when it left reduced costs and dual prices, 0 when not
};

#endif
