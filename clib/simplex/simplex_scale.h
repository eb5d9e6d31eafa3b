// The LP scaling report of the simplex (see simplex_scale.cpp).
#ifndef SIMPLEX_SIMPLEX_SCALE_H
#define SIMPLEX_SIMPLEX_SCALE_H

#include <cstdint>

struct SolverModel;

// Sets the model's wide-objective flag (1 when its nonzero costs span more than 1e7 and the
// largest is below 1000) and measures the model's data as the simplex scaled it in its last run
// (unscaled when the run was not scaled): unless the model is a solver's working copy or has no
// statistics record, writes the ranges into the record's scaled ranges, adds their bad-scale
// flags to its scaled bad-scale word and, at LP print level 2 or more, sends a table of them to
// the log routine (`print_level`, the run's ZK_IPARAM_LP_PRINTLEVEL).
void simplex_scale_lp(SolverModel *model, int32_t print_level);

#endif
