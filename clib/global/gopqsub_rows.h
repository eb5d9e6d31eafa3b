// The quadratic stage of the quadratic sub-problem: the terms of the objective and of every row
// left after the foldings (a folded equality's terms multiplied by minus the fold's ratio join
// the row it was folded into), split into connected blocks, judged by their eigenvalues and
// rewritten into the sub-model's terms, new columns and linking rows. It sets the work's
// is_convex and is_cone and records a cone group per row that produced terms.
#ifndef GLOBAL_GOPQSUB_ROWS_H
#define GLOBAL_GOPQSUB_ROWS_H

struct QsubWork;

// Blocks of more variables than this are not judged.
constexpr int kQsubMaxBlock = 200;

// Checks and rewrites the objective's terms. *too_large becomes true (and the stage stops,
// returning 0) at a block of more than kQsubMaxBlock variables. Returns 0, 2001, 2015, or 2023 /
// 2017 from the interrupt and time check before each block.
int gopqsub_check_objective(QsubWork *work, bool *too_large);
// The same for the rows, in index order.
int gopqsub_check_rows(QsubWork *work, bool *too_large);

// Whether the cone groups can be cones as they stand: every term of an 'R' group a square of the
// sign its row allows, every 'Q' group with a head (a term of the sign opposite to the row's) on a
// column that cannot be negative, its other terms squares of the row's sign. A group that fails
// would turn into a cone that is not the row, so the model is then no cone model.
bool gopqsub_groups_are_cones(const QsubWork &work);

#endif  // GLOBAL_GOPQSUB_ROWS_H
