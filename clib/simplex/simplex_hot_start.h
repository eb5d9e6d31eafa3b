// A hot start of a model's simplex record for a series of solves that each start from one state,
// as the children of a strong-branching node do from the node's solve (lpi_mark_hot_start):
// while it is marked, a solve whose start basis has the marked basic variables starts from the
// marked factorization instead of factorizing it again. Solves that start elsewhere run as
// before, and so does everything once the mark no longer holds (a rebuilt record, a new engine
// matrix or scaling).
#ifndef SIMPLEX_SIMPLEX_HOT_START_H
#define SIMPLEX_SIMPLEX_HOT_START_H

struct SolverModel;

// Marks the state the model's last simplex run left, when its record holds the factorization of
// it. Returns whether it marked.
bool simplex_mark_hot_start(SolverModel *model);
// Ends the hot start: the engine and the record's statuses and basis order go back to the
// marked ones when a solve moved them and the mark still holds, so that the next solve from the
// marked basis starts from its factorization too. Nothing when none is marked.
void simplex_unmark_hot_start(SolverModel *model);

#endif
