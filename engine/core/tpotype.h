// TPOTYPE: the engine's one state record. A host allocates SIZEOFTPOTYPE() bytes, calls INIT
// once and passes the record, beside the work memory, to every engine routine. Two engines in one
// process are two records.
//
// The record joins one member record per owning subsystem, so that each subsystem adds its
// fields in its own header without touching the others. Field names are unique across the
// member records, so code reads them as plain members: tpo->OUTUNIT, tpo->LINLEN, tpo->BLK.
// The record is plain data: no constructors, no pointers into itself; block numbers in it
// refer to the block table BLK.
//
// Core's own records are the tpo_*.h headers beside this one; the records that a layer above core
// owns are declared in engine/state, the lowest engine layer, one header per owning layer. Those
// headers are data only: they include standard headers and each other and nothing else
// (scripts/check_includes.py keeps them so), so the state record in core holds them by a downward
// include. Code reads the fields through this header.
#ifndef ENGINE_CORE_TPOTYPE_H
#define ENGINE_CORE_TPOTYPE_H

#include <cstdint>
#include <type_traits>

#include "engine/core/tpo_api.h"
#include "engine/core/tpo_core.h"
#include "engine/core/tpo_model.h"
#include "engine/core/tpo_params.h"
#include "engine/core/tpo_services.h"
#include "engine/core/tpo_solver.h"
#include "engine/state/calc_state.h"
#include "engine/state/commands_state.h"
#include "engine/state/display_state.h"
#include "engine/state/generator_state.h"
#include "engine/state/interpreter_state.h"
#include "engine/state/language_state.h"
#include "engine/state/settings_state.h"
#include "engine/state/solve_state.h"

struct TPOTYPE : TpoModelHeader,
                 TpoWorkMem,
                 TpoTerminal,
                 TpoFiles,
                 TpoCompileBuffer,
                 TpoParmWork,
                 TpoModelFamilies,
                 TpoConstants,
                 TpoHandles,
                 TpoHostExchange,
                 TpoDbLogin,
                 TpoText,
                 TpoFlags,
                 TpoOutline,
                 TpoTextSource,
                 TpoRunInputs,
                 TpoSolver,
                 TpoServices,
                 TpoParmStore,
                 TpoCompiler,
                 TpoDataLink,
                 TpoInterpreter,
                 TpoGenerator,
                 TpoStochastic,
                 TpoModelIO,
                 TpoSolveRoad,
                 TpoCalc,
                 TpoCommand {};

// A host may allocate the record as raw bytes and hand it to INIT.
static_assert(std::is_trivially_default_constructible_v<TPOTYPE>);
static_assert(std::is_trivially_copyable_v<TPOTYPE>);

#endif
