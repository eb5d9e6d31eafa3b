// Models the solver library derives from the engine's generated model, written as modelling-
// language text and listed on the current output unit: MKDUAL the explicit dual of a linear
// program, MKSCENE one scenario and MKDETEQ the explicit deterministic equivalent of a
// stochastic program, VECMODEL the generated model itself in vector form (three sets and a DATA
// section). SHOWSIZES posts the sizes of the model SOLVMODEL points at to the host's status window.
//
// The dual, scenario and deterministic equivalent are listed through the model text store: its text
// is installed just long enough to be listed, then the user's text and the engine's solver model
// are put back, so the next solve generates the model again (installing a text releases the
// generated model).
#ifndef ENGINE_DISPLAY_DERIVED_MODELS_H
#define ENGINE_DISPLAY_DERIVED_MODELS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Posts the sizes and the class (1 LP ... 9 MINLP) of SOLVMODEL to the status window after
// resetting the solution values. *status 0, or 1 when a query failed (its code in MSGINT(1),
// its routine's name in MSGTEXT; nothing is shown).
void SHOWSIZES(TPOTYPE *tpo, int32_t *status);

// Lists the explicit dual of the generated linear program. A hidden model gives message 111, a
// model with integer variables or nonlinear terms or a stochastic model message 272, a library
// failure message 191. The model text and SOLVMODEL are those of before on every way out.
void MKDUAL(WORKAREA *work, TPOTYPE *tpo);

// Lists scenario *scenario (1 .. the number of scenarios) of the generated stochastic program.
// A model that is not stochastic (or has no scenarios) gives message 317, a hidden model 111, an
// index outside the scenarios 314, a failed build 321, a library failure 191.
void MKSCENE(WORKAREA *work, TPOTYPE *tpo, const int32_t *scenario);

// Lists the explicit deterministic equivalent of the generated stochastic program (one copy of
// the core per scenario, tied by non-anticipativity rows). Message 317 for a model that is not
// stochastic, 111 for a hidden model, 316 for a failed build, 191 for a library failure.
void MKDETEQ(WORKAREA *work, TPOTYPE *tpo);

// Writes the generated linear or integer model in vector form. Returns -1 when the text was
// written; 0 without a model, for an empty model or one with quadratic or nonlinear terms
// (quietly) and after a failure (message 0 or 191; lines written stay written).
int32_t VECMODEL(WORKAREA *work, TPOTYPE *tpo);

#endif
