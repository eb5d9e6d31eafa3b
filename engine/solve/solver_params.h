// The hand-over of parameters to the solver library before every solve (and before the generator
// and the derived-model builders load a model): SETAPIPARS translates the engine parameters into
// the library's numbered parameters, READAPIPAR then applies the two override layers, the
// library's own parameter file "ZUNKA.PAR" of the current folder and the list of custom settings
// that APISET and @APISET fill (engine/settings/api_setting_list.h). Called in that order, the file
// overrides the translation and the list overrides both.
#ifndef ENGINE_SOLVE_SOLVER_PARAMS_H
#define ENGINE_SOLVE_SOLVER_PARAMS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Sets the translated parameters on the solver environment SOLVENV and the solver model
// SOLVMODEL (some on the model only; the model's setters pass the stochastic ones on),
// in the fixed order of the translation. Reads the working engine parameters, the model-class
// code (MODSTAT[kStatClass]), the stochastic indicator STOCIND, the generated model's counts, the
// trace level and the seconds elapsed since the request started; stores the multistart count in
// MSTARTCNT. A setter that fails does not stop the translation; the first failure of a call shows
// message 191 with "ZKsetParameter" and the library's code.
void SETAPIPARS(TPOTYPE *tpo);

// The override layers. When "ZUNKA.PAR" (or "zunka.par") exists in the current folder, the
// library reads it into the solver model every time; the line " Reading API parameters from:"
// with the name goes to the terminal at most once per SOLVER call (APIPARSHOWN, which SOLVER
// clears at every call) and only below output level 2. Then every entry of the custom settings,
// in list order, on the environment and the model (the model's setters reach the stochastic
// parameters too); an entry that no setter accepts shows message 231 and message 191
// ("ZKset*Parameter" with the library's code) and the next entry follows. The list is unchanged.
void READAPIPAR(WORKAREA *work, TPOTYPE *tpo);

// The multistart count for the generated model: 1 without nonlinear variables; otherwise MULTIS
// when it is not 0, else 5 for a model of at most 12 rows and variables together and 1 for a
// larger one.
int32_t multistartCount(const TPOTYPE *tpo);

// A parameter value as the 32-bit integer the library's integer setters take: truncated toward
// zero and held within the range of int32_t, NaN as 0. A plain conversion of a value outside the
// range is undefined, and values of any size reach the hand-over (a real setting's 1e10, a
// custom integer setting computed by the model).
int32_t wholeParameterValue(double value);

// Whole seconds left of the time limit TIMLIM in the current request, at least 1; -1 when
// TIMLIM is below 1 (no limit).
int32_t remainingSeconds(const TPOTYPE *tpo);

#endif
