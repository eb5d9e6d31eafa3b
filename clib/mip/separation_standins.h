// Named stand-ins for the services the cut rounds call before the work that builds them
// exists: each answers "nothing found" and changes nothing, so that a round runs as if the
// service had found nothing. The work that builds a service replaces its stand-in here.
#ifndef MIP_SEPARATION_STANDINS_H
#define MIP_SEPARATION_STANDINS_H

struct MipBnbContext;

// The shift-and-propagate repair heuristic on a relaxation point: 0 or an error code. Stand-in: 0.
int bnbheu_repair_heuristic(MipBnbContext *ctx, const double *x);

#endif
