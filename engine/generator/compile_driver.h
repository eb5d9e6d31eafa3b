// The compile road of every model action: the regeneration tests that say whether the model
// must be compiled or generated again, the driver COMPILE that compiles the whole model text a
// statement at a time (running each calculation section as soon as it is compiled), the
// duplicate-member check of the sets, the message of a failed calculation run, and the
// structural run of one compiled expression.
#ifndef ENGINE_GENERATOR_COMPILE_DRIVER_H
#define ENGINE_GENERATOR_COMPILE_DRIVER_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Logical results: true -1, false 0.
inline constexpr int32_t kTrue = -1;
inline constexpr int32_t kFalse = 0;

// The same test against the copy of the text taken at the last compilation.
int32_t NEEDTOCOMPILE(WORKAREA *work, TPOTYPE *tpo);

// Compiles the model text when it changed since the last compilation (*outline of 2 or more
// builds the model outline too). True when compiled or nothing was to do; false after the
// message that says why.
int32_t COMPILE(WORKAREA *work, TPOTYPE *tpo, const int32_t *outline);

// The duplicate-member check of every set: true after message 315 (or the internal-error
// message of a derived set without its sorted member block), false when all members differ.
int32_t CHKSETMEM(WORKAREA *work, TPOTYPE *tpo);

// Shows the engine message of run error *code of a calculation run.
void XECMSG(WORKAREA *work, TPOTYPE *tpo, const int32_t *code);
// The message that XECMSG shows for a run error code (172 outside the table).
int32_t runErrorMessage(int32_t code);

// The run error of a structural run while the engine's services have none (the statement
// executor's, engine/core/tpo_services.h).
inline constexpr int32_t kStructuralRunMissing = 108;

// Runs expression *expression of the instruction list through the structural run of the engine's
// services (in CALC mode when *calc is true): the per-row blocks are made to exist first (status
// 22 when they cannot), and afterwards the mark of every listed variable is cleared and the list
// emptied. A failed run sets *unfinished too.
void SYMXEC(WORKAREA *work, TPOTYPE *tpo, const int32_t *expression, const int32_t *calc,
            const int32_t *pass, int32_t *unfinished, int32_t *objective_row,
            int32_t *another_round, int32_t *row_name, int32_t *marks, int32_t *list,
            int32_t *listed, int32_t *status);

#endif
