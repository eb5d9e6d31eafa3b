// The trace listing of a stochastic program's stages after compilation: every variable with its
// type and stage, then every row after the rows that fix variables but the objective. Nothing
// for a model without stochastic declarations.
#ifndef ENGINE_GENERATOR_STOCHASTIC_LISTINGS_H
#define ENGINE_GENERATOR_STOCHASTIC_LISTINGS_H

#include "engine/core/tpotype.h"

// The listing on the current output unit: variable lines "   <j>)   <type>   <stage>   <name>"
// (type "RV" a random variable, "SP" a staged one, "??" one whose stage is still undetermined),
// then the rows numbered from 1 with their stages.
void SPSTAGELIST(WORKAREA *work, TPOTYPE *tpo);

#endif
