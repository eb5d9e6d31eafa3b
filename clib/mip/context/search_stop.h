// Whether the search must stop now, asked the same way by every step of a solve that runs long:
// the solve's time limit (ZK_IPARAM_MIP_TIMLIM, seconds from the solve's start) and the user's
// progress callback, run when it is due. A step asks at least every tenth of a second and returns
// at once with what it has when the answer is not 0; a step that hands a deadline of its own to a
// relaxation or a sub-solve keeps it within the solve's time limit.
#ifndef MIP_SEARCH_STOP_H
#define MIP_SEARCH_STOP_H

struct MipBnbContext;

// 0 to go on, 2017 when the solve's time limit has run out, 2023 when the progress callback
// asked to stop (a console break counts as a callback stop).
int bandb_check_stop(MipBnbContext *ctx);

// A step's deadline (seconds from the solve's start, -1 none) held to the solve's time limit.
double bandb_deadline_within_limit(const MipBnbContext *ctx, double deadline);

// The deadline of a sub-step with allowance A under the time limit L (seconds, -1 none), in
// seconds since the start of the solve: now plus A without a limit, else now plus
// max(0.1, min(L / 2, A)).
double bandb_time_budget(const MipBnbContext *ctx, double limit, double allowance);

#endif
