// The barrier library's simplex offered to an environment as its external LP solver.
#ifndef BARLINK_SIMPLEX_TASK_H
#define BARLINK_SIMPLEX_TASK_H

struct SolverEnv;

// Builds an external solver table over the barrier library's simplex and installs it in `env`.
// Returns 0 or an error code; 2029 while the barrier layer offers no simplex of its own.
int barlink_install_simplex_task(SolverEnv *env);

#endif
