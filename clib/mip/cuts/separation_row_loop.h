// The row loop of the separation pass: the structure families of each usable row, the flow
// covers and the rounding family, as a member of the separator family.
#ifndef MIP_SEPARATION_ROW_LOOP_H
#define MIP_SEPARATION_ROW_LOOP_H

#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"

// The row loop over the first section of the workspace's special rows: for each usable row the
// structure families in their order of preference, then the flow covers and the rounding
// family, whose best cut is added here. gub_result is the GUB cover separator's result (-1 when
// it did not run), clique_cuts the clique cuts of this call. *first_integer receives the first
// list position that holds a row of class 25 or 28 (m when none). Returns the outcome of the
// last row that passed the filters: the result of its add (-1 refused, 1, 2), 2 when it had no
// qualifying candidate, 0 when it ended in a family that stores its own cuts, or when no row
// passed them. Before each row it asks whether the solve must stop (search_stop.h): then *err
// takes 2017 or 2023 and the loop returns -1.
int divbandb_separation_row_loop(const SeparationCall &call, int gub_result, int clique_cuts,
                                 int *first_integer);

// The row loop as a member of the separator family: the loop with the GUB covers' result and
// the clique cuts handed on, then the binary-row clique marks cleared. Returns *err.
int divbandb_row_loop_run(const MipView &view, SeparatorCall &call);

#endif
