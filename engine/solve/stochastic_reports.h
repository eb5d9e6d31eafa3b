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

// The report of scenario *scenario (one-based): its solution is made the engine's current values
// (LOADSCENE, which also writes the scenario's SPSOL file at trace level 2 or more), then the
// heading with its probability and objective, the random variables' outcomes, the variables
// (nonzero ones in *mode 0, all in mode 1) and the rows after the fixed rows but the objective
// (those without slack in mode 0), names passing the solution report's filter (pattern,
// *pattern_length characters). A scenario whose solution the library gives only in part is
// reported with a warning and the sections it has. *status a ScenarioResult of LOADSCENE.
void SCENREPORT(WORKAREA *work, TPOTYPE *tpo, const int32_t *scenario, const int32_t *mode,
                const char *pattern, const int32_t *pattern_length, int32_t *status);

// The reports of all scenarios, in order; the first failure ends them. *status 0, a
// ScenarioResult, or the library's code when the number of scenarios cannot be had.
void SCENREPORTS(WORKAREA *work, TPOTYPE *tpo, const int32_t *mode, const char *pattern,
                 const int32_t *pattern_length, int32_t *status);

#endif
