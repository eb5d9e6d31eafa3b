// TPOTYPE: the engine's one state record. A host allocates SIZEOFTPOTYPE() bytes, calls INIT
// once and passes the record, beside the work memory, to every engine routine. Two engines in one
// process are two records.
//
// The record joins one member record per owning subsystem, so that each subsystem adds its
// fields in its own header without touching the others. Field names are unique across the
// member records, so code reads them as plain members: tpo->OUTUNIT, tpo->LINLEN, tpo->BLK.
// The record is plain data: no constructors, no pointers into itself; block numbers in it
// refer to the block table BLK.
#ifndef ENGINE_CORE_TPOTYPE_H
#define ENGINE_CORE_TPOTYPE_H

#include <cstdint>
#include <type_traits>

#include "engine/core/tpo_api.h"
#include "engine/core/tpo_command.h"
#include "engine/core/tpo_compiler.h"
#include "engine/core/tpo_core.h"
#include "engine/core/tpo_datalink.h"
#include "engine/core/tpo_executor.h"
#include "engine/core/tpo_generator.h"
#include "engine/core/tpo_model.h"
#include "engine/core/tpo_modelio.h"
#include "engine/core/tpo_params.h"
#include "engine/core/tpo_services.h"
#include "engine/core/tpo_solver.h"
#include "engine/core/tpo_stochastic.h"

struct TPOTYPE : TpoModelHeader,
                 TpoWorkMem,
                 TpoTerminal,
                 TpoFiles,
                 TpoCompileBuffer,
                 TpoParams,
                 TpoModelFamilies,
                 TpoConstants,
                 TpoHandles,
                 TpoHostExchange,
                 TpoDbLogin,
                 TpoText,
                 TpoFlags,
                 TpoCompiler,
                 TpoGenerator,
                 TpoExecutor,
                 TpoSolver,
                 TpoModelIO,
                 TpoDataLink,
                 TpoCommand,
                 TpoStochastic,
                 TpoServices {};

// A host may allocate the record as raw bytes and hand it to INIT.
static_assert(std::is_trivially_default_constructible_v<TPOTYPE>);
static_assert(std::is_trivially_copyable_v<TPOTYPE>);

// The size in bytes that a host allocates for one engine state.
TPO_EXPORT int64_t SIZEOFTPOTYPE();

#endif
