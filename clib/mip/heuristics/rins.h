// The relaxation-induced neighbourhood search: the binaries on which the current relaxation and
// the incumbent agree are fixed at their common value, and the rest of the model is solved as a
// short restricted sub-MIP (submip_restricted.h) in search of a better incumbent. The fixing
// heuristic driver calls it at the root once an incumbent exists. The integer bounds, the model's
// bounds, the heuristic level parameter and the relaxation basis are as they were after the
// call, whatever way it ends.
#ifndef MIP_RINS_H
#define MIP_RINS_H

#include "mip/heuristics/fixing_bookkeeping.h"

struct MipBnbContext;

// The length an int work array must exceed for the search: the pool's cuts, the rows, three
// times the integer columns and the columns.
long long bnbheu_rins_work_need(const MipBnbContext *ctx);

// Runs the search. records (record_count of them, the driver's; not read) must number at least
// the integer columns; int_work (int_work_len) must be longer than bnbheu_rins_work_need: the
// fixing list, the saved integer bounds and the basis statuses live in it. The relaxation point
// is the snapshot's, the incumbent the model's MIP solution. *error receives what the sub-MIP
// reports (2016, 2023, 2037, an interrupt; see bnbheu_solve_restricted_submip). Returns 1 when
// the incumbent's objective changed during the call, else 0 (also when nothing ran: no
// incumbent, short arrays, no binary on which both points agree).
int bnbheu_rins(MipBnbContext *ctx, const FixingCandidate *records, int record_count, int *int_work,
                int int_work_len, int time_factor, int *error);

#endif
