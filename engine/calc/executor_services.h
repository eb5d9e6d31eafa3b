// The installation of the interpreter as the set store's condition evaluator and of the statement
// executor as the compile driver's structural run.
#ifndef ENGINE_CALC_EXECUTOR_SERVICES_H
#define ENGINE_CALC_EXECUTOR_SERVICES_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Makes EVALIL the evaluator of the sets' membership conditions (set_store.h).
void installConditionEvaluator();

// Makes XECUTES the structural run of the compile driver (compile_driver.h), through which the
// compiler runs calculation sections and the structural analysis runs the model's expressions.
void installStructuralRun();

#endif
