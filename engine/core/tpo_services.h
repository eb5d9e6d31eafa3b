// The engine's services record: the routines of higher layers that lower ones call where the
// engine's run goes upward by design, held per engine in the state record and filled by INIT
// (engine/commands/engine_entry.h), the engine's start-up. The set store evaluates membership
// conditions with the interpreter; the compile driver runs calculation sections, and the
// structural analysis runs the model's expressions, with the statement executor; the generation
// driver has the solve road load the solver model's parameters and follow its loading, and the
// displays take their copy of the loaded model.
//
// An entry left null (a record that INIT has not filled, or a test's) takes the stand-in that
// its caller names: an error status, or nothing. Tests put their own routines into their
// engine's record.
#ifndef ENGINE_CORE_TPO_SERVICES_H
#define ENGINE_CORE_TPO_SERVICES_H

#include <cstdint>

#include "engine/core/tpo_api.h"

struct TPOTYPE;

// EVALIL in the set store's shape (engine/language/set_store.h): the code in positions
// *first..*last of block *code_blk, run with the given index values (and, for PUSH ATX, the
// integer list). Returns a logical (bit 0 set) when the code used a decision variable. *status: 0
// with *value; 1 or 5 run errors; 2 subscript out of range (the attribute left in MSGINT(2)); 9 a
// derived set that is not built yet, its number in *value; 8 any other failure.
using ConditionEvaluator = int32_t (*)(WORKAREA *work, TPOTYPE *tpo, const int32_t *code_blk,
                                       const int32_t *first, const int32_t *last,
                                       const int32_t *indices, const int32_t *index_count,
                                       const int32_t *int_values, const int32_t *stop_flag,
                                       const int32_t *logical_option, int32_t *status,
                                       double *guide, double *value);

// XECUTES in the compile driver's shape (engine/generator/compile_driver.h): runs the
// instruction-list words *first to *last, in CALC mode when *calc is true (a calculation section:
// assignments and model actions) and otherwise in the structural mode of pass *pass, marking in
// *marks (one word per variable) and appending to *listed entries of block *list the variables of
// the row it is building. Outputs: *unfinished non-zero when a value was not known yet (the
// position in MSGINT(3)), *objective_row the row number when the code defines the objective,
// *another_round non-zero when the run must be repeated once every variable is fixed (a condition
// on a variable not fixed before this pass), *row_name the name operand of its last named row (0
// none), *status the run error code (0 none).
using StructuralRun = void (*)(WORKAREA *work, TPOTYPE *tpo, const int32_t *first,
                               const int32_t *last, const int32_t *calc, const int32_t *pass,
                               int32_t *marks, int32_t *list, int32_t *listed, int32_t *unfinished,
                               int32_t *objective_row, int32_t *another_round, int32_t *row_name,
                               int32_t *status);

struct EngineServices {
  // Membership conditions of sets. Stand-in: run error status 1.
  ConditionEvaluator evaluate_condition;
  // Calculation sections and the structural analysis. Stand-in: run error
  // kStructuralRunMissing (engine/generator/compile_driver.h).
  StructuralRun structural_run;
  // Loads the engine's solver-library settings and the parameter file into SOLVMODEL. Stand-in:
  // nothing (the solver model keeps the library's defaults).
  void (*load_solver_parameters)(WORKAREA *work, TPOTYPE *tpo);
  // Installs the progress callback of the generation on SOLVMODEL; the library's error code.
  // Stand-in: nothing (no progress while the model loads).
  int32_t (*install_generation_progress)(TPOTYPE *tpo);
  // Runs once the model is complete in the solver library: the engine's copy of it and the check
  // of its coefficient range. False ends the generation after the message that says why.
  // Stand-in: nothing.
  bool (*model_loaded)(WORKAREA *work, TPOTYPE *tpo);
};

struct TpoServices {
  EngineServices SERVICES;
};

#endif
