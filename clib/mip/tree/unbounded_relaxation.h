// The verdict of a search whose relaxation is unbounded. A ray of the relaxation says only that
// the model is infeasible or unbounded: the model is unbounded when it has an integer point (the
// data are rational, so the ray of the relaxation is a ray of the integer hull too, and points of
// every objective value follow from that one), and infeasible when it has none. Whether there is
// one is settled by a sub-MIP whose own problem has a zero objective, so that its relaxation is
// never unbounded; the working model keeps its objective.
#ifndef MIP_UNBOUNDED_RELAXATION_H
#define MIP_UNBOUNDED_RELAXATION_H

struct MipBnbContext;

// MipSolution status of a model known to be infeasible or unbounded, and no more.
constexpr int kStatusInfeasibleOrUnbounded = 6;

// Settles a search that ended on an unbounded relaxation (outcome 1) by the sub-MIP for an
// integer point, within what is left of the search's time limit: outcome 1 stays when it finds
// one (the model's MipSolution keeps its objective and bound, and the point), outcome 2 when it
// proves there is none. When it decides nothing (a limit, a stop, a nesting too deep to start
// it) the outcome becomes 0, the end reason that of the stop (3 without one) and the
// MipSolution status kStatusInfeasibleOrUnbounded. The working model's objective and MIP
// parameters are only read. Returns 0 or the sub-MIP's stop or error code.
int bandb_settle_unbounded_relaxation(MipBnbContext *ctx);

#endif
