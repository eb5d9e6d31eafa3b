// XECUTES in the shape of the engine services' structural run (engine/core/tpo_services.h),
// through which the compiler runs calculation sections and the structural analysis runs the
// model's expressions. INIT puts it into every engine's services.
#ifndef ENGINE_CALC_STRUCTURAL_RUN_H
#define ENGINE_CALC_STRUCTURAL_RUN_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The executor counts new rows in the model's row count and leaves the position of an
// undetermined value in MSGINT(1); the compile driver's callers find it in MSGINT(3). A pending
// @WARN condition is what asks for another round: it is decided once every variable is fixed.
void structuralRun(WORKAREA *work, TPOTYPE *tpo, const int32_t *first, const int32_t *last,
                   const int32_t *calc, const int32_t *pass, int32_t *marks, int32_t *list,
                   int32_t *listed, int32_t *unfinished, int32_t *objective_row,
                   int32_t *another_round, int32_t *row_name, int32_t *status);

#endif
