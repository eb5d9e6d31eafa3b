// The trace listings of a stochastic program: its stages after compilation, and all of its
// stochastic data after generation. Nothing for a model without stochastic declarations.
#ifndef ENGINE_GENERATOR_STOCHASTIC_LISTINGS_H
#define ENGINE_GENERATOR_STOCHASTIC_LISTINGS_H

#include "engine/core/tpotype.h"

// The listing on the current output unit: variable lines "   <j>)   <type>   <stage>   <name>"
// (type "RV" a random variable, "SP" a staged one, "??" one whose stage is still undetermined),
// then the rows numbered from 1 with their stages.
void SPSTAGELIST(WORKAREA *work, TPOTYPE *tpo);

// The trace listing of the whole stochastic data after the hand-over: the stage count, the core
// variables and the random variables, the rows, the distributions defined (parametric ones with
// their parameters, outcome tables with their outcomes, tables given by attributes), each random
// variable with the live distribution (distribution record) that holds it, the live
// distributions with their instances and random variables, and the correlations.
void SPDATALIST(WORKAREA *work, TPOTYPE *tpo);

#endif
