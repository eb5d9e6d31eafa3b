// The linear simplifications of the quadratic sub-problem, before its quadratic terms are
// judged: equality rows with a one-signed slack become inequalities, rows of one entry bound
// their column, columns are solved from equality rows into the objective and into inequality
// rows, and the linear part of the sub-model is written as triplets.
//
// A column is eliminated through an equality row that holds quadratic terms only when it is
// free and occurs in no other row of the sub-model: that row leaves the sub-model (its terms move
// to the row the column was folded into), so nothing else would keep the column's bounds or tie
// its value to the other rows. Through a linear equality, which stays in the sub-model, any
// continuous column may go. An equality row serves one folding at most. A semicontinuous column
// or a set member never leaves through a quadratic equality nor as a dropped slack: the
// sub-model states its condition on the column, which its row would then no longer define.
#ifndef GLOBAL_GOPQSUB_FOLD_H
#define GLOBAL_GOPQSUB_FOLD_H

struct QsubWork;

// Copies the model's data into the work (model and log set) and runs the steps through the
// triplets of the linear part. Returns 0, 2001, or 2023 / 2017 when the user interrupts or the
// time limit passes.
int gopqsub_linear_part(QsubWork *work);

// The model's quadratic terms of `row` (-1 the objective): the first term and the count.
void gopqsub_model_terms(const QsubWork &work, int row, int *first, int *count);

#endif  // GLOBAL_GOPQSUB_FOLD_H
