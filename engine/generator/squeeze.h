// SQZVAR: closes the gap that compilation leaves in the per-variable family between the scalar
// variables (numbered from 1 up) and the attribute variables (handed out from the top of the
// family down), so that the variables of the compiled model are numbered 1 to NVARS without
// holes before the model is generated, and shrinks the family to its content.
#ifndef ENGINE_GENERATOR_SQUEEZE_H
#define ENGINE_GENERATOR_SQUEEZE_H

#include "engine/core/tpotype.h"

// Moves the attribute variables down behind the scalar variables (value, status, second
// integer word and, in a stochastic model, stage word and mark; the other per-variable blocks
// keep their places), lowers every set's first variable and the variable numbers of the
// run-time input lists by the distance moved, then trims the scalar names block and the
// per-variable family to their content. A second call changes nothing. A block that cannot be
// shrunk keeps its size. Called by the generation driver before it generates and by the model
// request when a request ends.
void SQZVAR(WORKAREA *work, TPOTYPE *tpo);

#endif
