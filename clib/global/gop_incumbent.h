// The incumbent of the global branch and bound: whether a box's candidate point (held in the
// records of Omodel and of the re-optimization model Rmodel, its objective in the search's
// minimization sense) becomes the new incumbent, and the update of every holder of the incumbent
// when it does: the search's bounds, the objective cutoff of the working models, the input
// model's solution records and global record, the user's global-solution callback and the box.
#ifndef GLOBAL_GOP_INCUMBENT_H
#define GLOBAL_GOP_INCUMBENT_H

struct GopSearchState;

// The measures of a candidate that passed the improvement test, against the incumbent.
struct GopAcceptanceMeasures {
  int om_feas;        // an incumbent exists
  double pfeas;       // the candidate's largest row violation
  double old_fes;     // the incumbent's
  double dnorm;       // distance of the two points
  double obj_improv;  // reldiff(incumbent objective, candidate objective)
};

struct GopAcceptanceTolerances {
  double opttol;   // ZK_DPARAM_GOP_OPTTOL
  double widtol;   // ZK_DPARAM_GOP_WIDTOL
  double nlpfeas;  // Omodel's ZK_DPARAM_NLP_FEASTOL
};

// The rule for a candidate that improves on the incumbent: the first one is taken as it is; a
// small improvement (below 10 x OPTTOL) of a point violating its rows by more than 10 x NLPFEAS
// is not; an improvement of at least WIDTOL is; between them the candidate must be less
// infeasible than the incumbent. A rejected point that is close to the incumbent and as
// infeasible raises *epsl (the diagnostic tolerance; may be NULL). Returns 1 to accept.
int gopbbman_acceptance_rule(const GopAcceptanceMeasures &m, const GopAcceptanceTolerances &t,
                             double *epsl);

// The acceptance test of the box's candidate (state->cand.objval; `box_mip` 1 when the box was
// solved as a MIP: the MIP records hold the point). A candidate that does not improve on the
// incumbent by the improvement test or lies below the global floor is rejected with pfeas 1e30.
// The point checked is Rmodel's: a candidate without a re-optimization model holding a point is
// rejected as unchecked, never read from a missing record. *better gets the result. Returns 0.
int gopbbman_acceptance_test(GopSearchState *state, int box_mip, int *better);

// The update after an acceptance: times, the callback (the point of Omodel's record, objective
// in the model's sense), the incumbent's values, the objective cutoff on the working models, the
// copy of Rmodel's point into the input model (status 1 stored as 8, local optimality; for a
// system of equations only a point within OPTTOL of the known limit), the incumbent point, the
// box widened to hold it and marked as the incumbent's, the best box, the status candidate, the
// global record's point and the progress update. Returns 0 or the code that ends the search.
int gopbbman_incumbent_update(GopSearchState *state, int box_mip);

// A rejected candidate of a system of equations still gives the box a point for branching when
// the box holds none of the incumbent's. Returns 0.
int gopbbman_keep_local_point(GopSearchState *state, int box_mip);

// The status candidate of an accepted point from the input model's record: MIP status 1 or 8,
// or continuous status 1, 2 or 8 give 8 (local optimum); 5 gives 5; anything else 12.
int gopbbman_incumbent_status(int status, int mip);

// The incumbent point from Rmodel's record (MIP or continuous), with the objective variable that
// Omodel appended set to Rmodel's objective value. Returns 0, or 2015 without a point.
int gopbbman_take_incumbent_point(GopSearchState *state, int mip);

// Rmodel's point into the input model's records: a status 1 stored as 8 (a local optimum); for
// an integer model its MIP record (made from the continuous one when the box was solved
// continuously), else its continuous record. The status candidate becomes the record's status.
// Returns 0 or the code of a record or a copy.
int gopbbman_copy_incumbent_into_input(GopSearchState *state, int box_mip);

// The progress update with the search's counters and the status candidate. Returns 0 or the
// code of a limit or of the user's interruption.
int gopbbman_incumbent_progress(GopSearchState *state);

#endif  // GLOBAL_GOP_INCUMBENT_H
