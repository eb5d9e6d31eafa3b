// Releasing a model: RLSMOD drops the generated model so that the next solve generates it
// again; RECOVR drops everything the compiled model holds and brings the state record back to
// an empty model, keeping the model text, the parameters, open files and units, the solver
// environment and the work-memory statistics. Both can be called on an empty model: releasing a
// field that is already 0 does nothing. INTMEM uses forgetModelBlocks when it discards the whole
// block table.
//
// Beside them stand the release and reset routines of the neighbouring subsystems that these
// call (generator, solver interface, model input/output), over the fields those keep.
#ifndef ENGINE_CORE_MODEL_RELEASE_H
#define ENGINE_CORE_MODEL_RELEASE_H

#include "engine/core/tpotype.h"

// Releases the generated model and with it the solution of its last solve. Cannot fail.
TPO_EXPORT void RLSMOD(TPOTYPE *tpo);
// Sets every count and block-number field of the model to 0 without releasing anything (the
// block table they refer to is being discarded). The model text goes with it, and so does the
// hidden mark of that text.
void forgetModelBlocks(TPOTYPE *tpo);

// Releases the arrays built for loading the model into the solver library (heap arrays and
// blocks) and sets their counts, the scalar model's capacities and its number index base to 0.
void RLSLPDAT(TPOTYPE *tpo);
// Sets the generator's three counts to 0 and releases its four blocks.
void GENRESET(WORKAREA *work, TPOTYPE *tpo);
// Releases the executor's indexed data, marks them unused and sets six objective values to
// minus BIGNUM.
void RLSIDX(TPOTYPE *tpo);
// Releases the blocks of a model pulled back from the solver library.
void RLSPULL(TPOTYPE *tpo);
// Releases the four blocks of SOS and cardinality sets built for loading (BLDSOSDATA,
// engine/generator/sos_data.h).
void RLSSOSDATA(TPOTYPE *tpo);
// Ends the stochastic life of the generated model, so that the reports treat it as an ordinary
// one until the next stochastic generation: STOCIND -1, the scenario count, the failing scenario
// and the sizes of the deterministic equivalent 0, the expected-value results undefined (minus
// BIGNUM). Called by RLSMOD.
void RLSSTOCH(TPOTYPE *tpo);
// Releases the stochastic declarations of the compiled model (stage words of variables and rows,
// outcome tables and their names, distributions and their instances, correlations, sample sizes)
// and the scenario solutions, so that a new structural analysis records the declarations anew;
// ends the stochastic life of the generated model as RLSSTOCH does.
void RLSSTOCDECL(TPOTYPE *tpo);
// Makes the solution of the last solve unavailable (no held variables or rows, no dual or range
// values): its model is released or replaced, so the reports must not show it for another.
void forgetSolution(TPOTYPE *tpo);
// Resets the solution-status values before every solve (and at INIT): objective values to minus
// BIGNUM, counters to 0, and the progress records to their start values (status, iterations and
// the host's interrupt request 0, steps and active count -1, the values minus BIGNUM and the
// generation percent 0; the generator's counts stay).
void CLRSOLSTAT(TPOTYPE *tpo);
// Releases the blocks of the output list (engine/state/interpreter_state.h, OUTITEMBLK ...) that a
// WRITE of an instruction list fills, and empties it.
void releaseOutputItems(TPOTYPE *tpo);

#endif
