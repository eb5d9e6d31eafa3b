// The greedy 0/1 rounding of covering-structured models: every row (free rows aside) a set
// packing inequality of row class 3 or 15, every free column one-sided (class 3 or 4). A class-4
// column is read through its complement (1 - x, cost -c), so that for every candidate the value 1
// of the column or its complement is the one that uses up its rows. The fractional candidates are
// scored by their cost against the weight of their rows and chosen greedily: a chosen column takes
// the value that uses its rows, every other open candidate of those rows its safe value; rows left
// open are completed by columns all of whose rows are open, and the point is offered.
#ifndef MIP_COVERING_ROUNDING_H
#define MIP_COVERING_ROUNDING_H

struct MipBnbContext;

// Whether the model has the structure the pass needs: some row, every non-free row an inequality
// of row class 3 or 15, every free column of class 3 or 4.
bool bnbround_covering_structure(const MipBnbContext *ctx);

// Rounds `point` (objective z in the model's sense; `point_slacks` may be null) over the
// num_candidates `candidates` and offers the result through the driver's offer, whose acceptance
// tolerance is acc_tol. num_tail and tail_count2 are not used. Costs are read in the minimising
// sense (obj_sign x cost), so a model and its maximisation twin round alike. *improved is 1 when
// the offer became the incumbent. Work arrays below n + 2m + num_candidates doubles or 3 x the
// integer columns ints leave the point untouched. Uses work.col_mark and work.row_mark, left zero.
// Returns 0 unless the incumbent update reported an error.
int bnbround_round_covering_model(MipBnbContext *ctx, const double *point,
                                  const double *point_slacks, double z, int num_candidates,
                                  int num_tail, int tail_count2, const int *candidates,
                                  int *improved, int *int_work, double *dbl_work, int int_work_size,
                                  int dbl_work_size, double acc_tol);

#endif
