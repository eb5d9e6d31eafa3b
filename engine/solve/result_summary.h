// The result summary that follows every solve: a status line chosen by the solver status of the
// last solve (SOLVSTAT), the objective value, objective bound and infeasibility, the solver's
// step and iteration counts, the warning when dual values were asked for but do not exist, and
// for a stochastic program the expected-value block.
//
// Layout: the labels of the objective, bound and infeasibility lines start in column 3 and take
// a FMTNUM field of 28 with alignment, so fixed-notation numbers end in column 56; the step and
// iteration lines are 38-character labels with a count right-aligned in 18 columns (ending in
// column 56 too). A value equal to minus the engine's infinity is undefined: its line is left
// out, or shows "N/A" in the expected-value block.
#ifndef ENGINE_SOLVE_RESULT_SUMMARY_H
#define ENGINE_SOLVE_RESULT_SUMMARY_H

#include "engine/core/tpotype.h"

#endif
