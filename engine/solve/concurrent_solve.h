// The concurrent solve of a linear model: with LCORES above 1, copies of the solver model are
// solved at the same time, each by the method of its core (LCORE1 .. LCORE4: 1 primal simplex,
// 2 dual simplex, 3 barrier, 4 the second primal simplex, which runs inside the barrier core's
// copy through the library's concurrent option). The first copy that finishes without error wins
// and stops the others; it becomes the engine's solver model and the others are deleted.
//
// Core 1's copy is solved on the calling thread and reports progress to the host through
// SOLVCBK; the other cores each run on a thread of their own and only watch the stop flag
// (COPYCBK). The host is called from the calling thread only: the other threads set the
// concurrent-stop flag, which every copy's callback reads, and nothing else of the state. When no
// thread can be started the cores are solved one after the other on the calling thread.
#ifndef ENGINE_SOLVE_CONCURRENT_SOLVE_H
#define ENGINE_SOLVE_CONCURRENT_SOLVE_H

#include <cstdint>
#include <string>

#include "engine/core/tpotype.h"

// Whether SOLVEIT solves the generated model concurrently: LCORES above 1 and a continuous model
// without nonlinear variables.
bool wantsConcurrentSolve(const TPOTYPE *tpo);

struct ConcurrentOutcome {
  int32_t code = 0;  // the library's code of the winning copy (of core 1 when none succeeded)
  // Primal2 was asked for without a barrier core: message 276 was shown and nothing solved.
  bool refused = false;
  // The winner's method, when a copy succeeded and TERSEO is below 2; empty otherwise.
  std::string first_returning;
};

// Solves SOLVMODEL concurrently and leaves the winning copy in SOLVMODEL, with its iteration
// count in the progress records.
ConcurrentOutcome solveConcurrently(TPOTYPE *tpo);

#endif
