// The reports of a stochastic program. After a solve the solution report appends the staging
// report (the stage of every random variable, variable and row, inferred stages marked), the
// random variable distribution report and one report per scenario (its probability, objective,
// random-variable outcomes and solution); at trace level 2 or more the solver library also writes
// each scenario's solution to a file SPSOL<n>.TXT in the trace folder.
//
// Every report does nothing for a model without stochastic part. Lines are written on the
// current output unit; list-style lines begin with one blank.
#ifndef ENGINE_SOLVE_STOCHASTIC_REPORTS_H
#define ENGINE_SOLVE_STOCHASTIC_REPORTS_H

#include <cstdint>
#include <string>

#include "engine/core/tpotype.h"

// The staging report: random variables, the other variables ("*" after an inferred stage) and
// the rows, names right-justified so that the stages end in column LINLEN - 9.
void STAGEREPORT(WORKAREA *work, TPOTYPE *tpo);

// The random variable distribution report: each random variable with its DISTTEXT.
void DISTREPORT(WORKAREA *work, TPOTYPE *tpo);

// The distribution text of random variable *j: "NORMAL,100,15" for a parametric distribution
// (a triangular one's stored parameters in the order first, third, second), the outcome table's
// and the instance's names (and the variable's position among the instance's random variables
// when it has more than one) for a table instance, the outcome and probability attributes'
// names for a distribution given by attributes; empty for a variable that no distribution holds.
std::string DISTTEXT(const WORKAREA *work, const TPOTYPE *tpo, int32_t j);

#endif
