// Sensitivity ranges at the optimal basis a model keeps factorized after a solve. The exports
// ZKgetObjectiveRanges, ZKgetConstraintRanges, ZKgetBoundRanges and ZKgetNLPRanges (zunka.h)
// read them.
//
// Each range is an allowable decrease and an allowable increase (both 0 or more; 1e30 means no
// limit) of one datum, the others fixed, within which the basis stays optimal:
// - the objective coefficient of a column, in the model's sense: for a nonbasic column the
//   amount that makes it attractive (its reduced cost) on one side and no limit on the other (no
//   limit on either side for a fixed column, none at all for a free one resting at zero); for a
//   basic column the ratio test of its tableau row against the reduced costs;
// - the right-hand side of a row: the basic variables, slacks included, stay within their
//   bounds (a row that does not hold with equality may move until it does, and without limit
//   the other way);
// - the bound at which a nonbasic column rests: the column moves with it and the basic variables
//   stay within their bounds; the bound may not pass the column's other bound. A basic column
//   rests at no bound, and a free column at zero has none: both read 1e30.
#ifndef SIMPLEX_SIMPLEX_RANGES_H
#define SIMPLEX_SIMPLEX_RANGES_H

struct SolverModel;

enum class RangeKind { kObjective, kRightHandSide, kBound };

// Writes the ranges of `kind` into `decrease` and `increase` (n entries for the objective and
// the bounds, one per basis row for the right-hand sides). Returns 0; 2009 unless the model's
// continuous solution is basic optimal with its basis still factorized; 2001 or 2015.
int simplex_ranges(SolverModel *model, RangeKind kind, double *decrease, double *increase);

// The work of ZKgetObjectiveRanges, ZKgetConstraintRanges and ZKgetBoundRanges without the
// exported boundary, with their checks (2010 for no model or a NULL output), for the library's
// own callers.
int simplex_get_ranges(SolverModel *model, RangeKind kind, double *decrease, double *increase);

#endif
