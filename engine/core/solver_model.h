// The solver model object around a generation: CRTMODEL gives the engine a fresh, empty solver
// model, LDNAMES loads the names of a loaded one. Both stand on the engine's call layer
// (solver_calls.h) and serve the compiler, the generation driver, the model-file loader and the
// reports.
//
// They read the generated model as the generation routes leave it: the fixed count F (GENOFFSET:
// positions 1..F of both orders hold the rows the structural analyzer solved and the variables
// they fix), the solver variables N (NGENCOLS, positions F+1..F+N of the variable order), the
// row count NROWS, the objective row OBJROW and the dummy flag SCLDUMMY.
#ifndef ENGINE_CORE_SOLVER_MODEL_H
#define ENGINE_CORE_SOLVER_MODEL_H

#include <cstdint>
#include <string_view>

#include "engine/core/model_tables.h"
#include "engine/core/tpotype.h"

// Creates an empty solver model on the engine's environment in SOLVMODEL, deleting the one held
// (whose deletion failing is returned at once, the handle kept). The creation's error code.
int32_t CRTMODEL(TPOTYPE *tpo);

// Statuses of LDNAMES.
inline constexpr int32_t kNamesNoMemory = 1;
inline constexpr int32_t kNamesSolverFailed = 2;

// Loads the title and the variable, objective and constraint names of the loaded solver model:
// generic names ("C" and "R" with running numbers, "ROBJ") when *generic is 1, else the printable
// names without blanks and ")". 0, kNamesNoMemory or kNamesSolverFailed (the library's code in
// SCLSOLVERR; "ZKgetDimensions" or "ZKloadNameData" in SCLFAILTXT).
int32_t LDNAMES(WORKAREA *work, TPOTYPE *tpo, const int32_t *generic);

// Stores a routine's name (or a row's name) for the caller's message.
void setFailedRoutine(TPOTYPE *tpo, std::string_view name);

// ---- The generated model, as the generation routes read it ----
// The orders are written by the structural analyzer (ANABLK) and the generation driver: the
// variable (row) at position p of the variable (row) order, and the position of variable j (row r).

inline int32_t variableAtPosition(const WORKAREA *work, const TPOTYPE *tpo, int32_t p) {
  return blockIntAt(work, tpo, tpo->ANABLK[kColOrder], p);
}
inline int32_t rowAtPosition(const WORKAREA *work, const TPOTYPE *tpo, int32_t p) {
  return blockIntAt(work, tpo, tpo->ANABLK[kRowOrder], p);
}
inline int32_t variablePosition(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  return blockIntAt(work, tpo, tpo->GENPOSBLK, j);
}

// The start of row r's code in the instruction list.
inline int32_t rowCodeStart(const WORKAREA *work, const TPOTYPE *tpo, int32_t r) {
  return blockIntAt(work, tpo, tpo->ROWIBLK[kRowInt5], r);
}
inline int32_t rowPosition(const WORKAREA *work, const TPOTYPE *tpo, int32_t r) {
  return blockIntAt(work, tpo, tpo->ROWIBLK[kRowGenPos], r);
}

#endif
