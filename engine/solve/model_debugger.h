// DODEBUG, the model debugger: explains why the generated model has no solution. For an
// infeasible model it lists a set of rows and variable bounds that cannot hold together (an
// irreducible infeasible set, ZKfindIIS); for an unbounded continuous one the variables that make
// it unbounded (an irreducible unbounded set, ZKfindIUS). Each list has its sufficient members
// first (dropping any one of them makes the model feasible or bounded), then the necessary ones.
// The DEBUG command, the graphical program's Debug command and the CALC debugging statement call
// it.
//
// The set's library indices are mapped back to the engine's rows and variables through the
// generator's orders: library row q is the row at position q + F + O - D + 1 of the row order and
// library column q the variable at position q + F + 1 of the variable order (F the fixed count
// GENOFFSET, O 1 with an objective row, D 1 when a dummy row was added).
#ifndef ENGINE_SOLVE_MODEL_DEBUGGER_H
#define ENGINE_SOLVE_MODEL_DEBUGGER_H

#include <cstdint>

#include "engine/core/tpotype.h"

#endif
