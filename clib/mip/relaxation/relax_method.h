// How each relaxation of a mixed-integer solve is solved: primal or dual simplex, barrier, or
// the nonlinear route, from the solve phase, the root or tree optimizer setting and the shape of
// the model; and the model parameters that go with the choice.
#ifndef MIP_RELAX_METHOD_H
#define MIP_RELAX_METHOD_H

struct MipBnbContext;

// The choice. The caller clears it before the call; use_barrier is also read (a caller's 1
// stays).
struct RelaxMethodChoice {
  int use_dual = 0;
  int use_barrier = 0;
  int barrier_copy = 0;  // the final use_barrier
  int solver_class = 0;  // 1 linear; for a nonlinear model 1, 2 or 4 (the nonlinear route)
  int nlp_route = 0;
};

// Solve phases 0, 1 and 5 take the root rules (ZK_IPARAM_MIP_TOPOPT with the automatic shape
// test), the others the tree rules (ZK_IPARAM_MIP_REOPT). barrier_ok: the barrier may be chosen
// (cones take it regardless). Restarts the working model's solve clock.
void bandb_choose_relaxation_method(MipBnbContext *ctx, int barrier_ok, RelaxMethodChoice *choice);

// Writes the settings of the chosen method into the relaxation's request: no concurrent solve,
// no LP presolve, the scaling state (switched off for good when too many solves were flagged),
// the restart for the root's first relaxation (phases 0 and 5), the pricing; *method 1 primal,
// 2 dual, 3 barrier; *not_root 1 below the root. Returns 0.
int bandb_set_relaxation_params(MipBnbContext *ctx, int use_dual, int use_barrier,
                                int dual_pricing_ok, int *method, int *not_root, int scale_off);

#endif
