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
// Core's own records are the tpo_*.h headers beside this one; a layer above core declares its
// records in a tpo_*.h header of its own folder. Those member-record headers are data only: they
// include standard headers and engine/core/tpo_api.h and nothing else, and this header is the
// only one that includes them, so the state record can hold them while core uses no routine of a
// higher layer (the build lets core reach exactly these headers; scripts/check_includes.py keeps
// them data only). Every other file reads the fields through this header.
#ifndef ENGINE_CORE_TPOTYPE_H
#define ENGINE_CORE_TPOTYPE_H

#include <cstdint>
#include <type_traits>

#include "engine/calc/tpo_calc.h"
#include "engine/commands/tpo_command.h"
#include "engine/core/tpo_api.h"
#include "engine/core/tpo_core.h"
#include "engine/core/tpo_model.h"
#include "engine/core/tpo_params.h"
#include "engine/core/tpo_services.h"
#include "engine/core/tpo_solver.h"
#include "engine/display/tpo_modelio.h"
#include "engine/generator/tpo_generator.h"
#include "engine/generator/tpo_stochastic.h"
#include "engine/interpreter/tpo_interpreter.h"
#include "engine/language/tpo_compiler.h"
#include "engine/language/tpo_datalink.h"
#include "engine/settings/tpo_settings.h"
#include "engine/solve/tpo_solve.h"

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

// The size in bytes that a host allocates for one engine state.
TPO_EXPORT int64_t SIZEOFTPOTYPE();

#endif
